/*
 * Moves money from one account's balance into a new investment. The opening function checks the
 * account, reads its balance and the ticker suggestions, and builds the form; the form hands back
 * raw text through a signal. On confirmation the handler reads the balance again, has the text
 * checked against it and writes, then rebuilds the balances screen and finishes the dialog.
 */
#include "ui/screens/dialogo_investir_saldo.h"

#include "common/datas.h"
#include "common/valores.h"
#include "market/tesouro.h"
#include "market/tipos_investimento.h"
#include "store/banco.h"
#include "store/colunas_banco.h"
#include "ui/construtores.h"
#include "ui/estilo.h"
#include "ui/ourivel_app.h"
#include "ui/screens/tela_saldos.h"
#include "ui/servicos.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace ourivel {

// The balance passed in is used for the header text alone. It may be out of date by the time the
// user confirms, so nothing is checked against it here.
DialogoInvestirSaldo::DialogoInvestirSaldo(QWidget* janela, const QString& conta, double saldo,
                                           const QStringList& sugestoes)
    : DialogoPopup(janela, QStringLiteral("Investir saldo selecionado"), 980, 470) {
    setObjectName(QStringLiteral("dialogo_investir_saldo"));
    QVBoxLayout* v = corpo();
    QLabel* origem =
        rotulo(this, QStringLiteral("Origem: %1 | Disponível: %2").arg(conta, dinheiro(saldo)), 12, true, COR_TEXTO);
    origem->setObjectName(QStringLiteral("texto_origem_investir"));
    v->addWidget(origem);

    // A default-constructed set of fields supplies the starting values, so the form's defaults are
    // defined in one place, together with the type that carries the answers.
    const CamposInvestirSaldo c;
    auto* grade = new QWidget(this);
    m_tipo = combo(grade, QStringLiteral("Tipo"), TIPOS_INVESTIMENTO, 0, 0, 24);
    m_nome = entry(grade, QStringLiteral("Nome"), 0, 1, 22);
    m_ticker = combo(grade, QStringLiteral("Ticker/código"), sugestoes, 0, 2, 14, true);
    m_valor = entry(grade, QStringLiteral("Valor a investir"), 1, 0, 16, false, c.valor);
    m_data = entry(grade, QStringLiteral("Data da aplicação"), 1, 1, 14, true, iso_para_br(hoje_iso()));
    m_quantidade = entry(grade, QStringLiteral("Quantidade/cotas"), 1, 2, 12, false, c.quantidade);
    m_rentabilidade = combo(grade, QStringLiteral("Rentabilidade"), RENTABILIDADE_TIPOS, 2, 0, 20);
    m_taxa = entry(grade, QStringLiteral("Taxa/percentual"), 2, 1, 12, false, c.taxa);
    m_vencimento = entry(grade, QStringLiteral("Vencimento"), 2, 2, 14, true);
    // The helpers above placed the fields in a grid of three columns; equal stretch keeps them the
    // same width. The cast skips this step if the layout is of another kind.
    if (auto* g = qobject_cast<QGridLayout*>(grade->layout())) {
        g->setHorizontalSpacing(14);
        g->setVerticalSpacing(10);
        for (int col = 0; col < 3; ++col) g->setColumnStretch(col, 1);
    }
    m_tipo->setCurrentText(c.tipo);
    // A combo box filled with items selects the first one by itself. Clearing both the index and
    // the text makes an untouched ticker read as empty instead of as the first suggestion.
    m_ticker->setCurrentIndex(-1);
    m_ticker->setEditText(QString());
    m_rentabilidade->setCurrentText(c.rentabilidade_tipo);
    const std::pair<QWidget*, const char*> nomes[] = {
        {m_tipo, "campo_tipo_investir"},
        {m_nome, "campo_nome_investir"},
        {m_ticker, "campo_ticker_investir"},
        {m_valor, "campo_valor_investir"},
        {m_data, "campo_data_investir"},
        {m_quantidade, "campo_quantidade_investir"},
        {m_rentabilidade, "campo_rentabilidade_investir"},
        {m_taxa, "campo_taxa_investir"},
        {m_vencimento, "campo_vencimento_investir"},
    };
    for (const auto& [w, nome] : nomes) w->setObjectName(QLatin1String(nome));
    v->addWidget(grade);

    QLabel* dica = rotulo(this,
                          QStringLiteral("O valor será descontado do saldo e lançado em Investimentos. Para CDB: 100 "
                                         "= 100% CDI. Para Tesouro, use o tipo correto e o ano no nome/vencimento."),
                          9, false, COR_DOURADO_CLARO);
    dica->setWordWrap(true);
    v->addWidget(dica);
    v->addStretch(1);

    auto* botoes = new QHBoxLayout;
    botoes->addStretch(1);
    QPushButton* ok = botao(
        this, QStringLiteral("Investir este saldo"), [this] { emit confirmar(campos()); }, QLatin1String(COR_VERDE));
    ok->setObjectName(QStringLiteral("botao_investir_saldo"));
    botoes->addWidget(ok);
    v->addLayout(botoes);

    m_foco_inicial = m_valor;
    QPointer<QLineEdit> foco = m_valor;
    // The delay lets the dialog appear first. Selecting the whole amount means that typing
    // replaces the default value instead of adding to it.
    QTimer::singleShot(60, this, [foco] {
        if (!foco) return;
        foco->setFocus();
        foco->selectAll();
    });
}

// Returns the texts exactly as typed, with no parsing or checks; ler_investir_saldo does that when
// the user confirms.
CamposInvestirSaldo DialogoInvestirSaldo::campos() const {
    CamposInvestirSaldo c;
    c.tipo = m_tipo->currentText();
    c.nome = m_nome->text();
    c.ticker = m_ticker->currentText();
    c.valor = m_valor->text();
    c.data = m_data->text();
    c.quantidade = m_quantidade->text();
    c.rentabilidade_tipo = m_rentabilidade->currentText();
    c.taxa = m_taxa->text();
    c.vencimento = m_vencimento->text();
    return c;
}

// A blank name is answered with a warning before the store is touched, and names made only of
// spaces count as blank.
DialogoInvestirSaldo* investir_saldo_selecionado(OurivelApp& app, const QString& conta) {
    if (conta.trimmed().isEmpty()) {
        dialogos().avisar(&app, QStringLiteral("Atenção"),
                          QStringLiteral("Selecione a conta de onde sairá o investimento."));
        return nullptr;
    }
    Banco& db = app.db();
    std::optional<db::Linha> saldo;
    QStringList sugestoes;
    // Both reads share one guard, so a failure in either ends the function before a dialog exists.
    if (!tentar(&app, [&] {
            saldo = db.obter_saldo_por_nome(conta);
            sugestoes = sugestoes_investir_saldo(db.listar_investimentos());
        }))
        return nullptr;
    // Reached when the read itself worked but no balance has that name, for example after the
    // account was removed while still selected on the screen.
    if (!saldo) {
        mostrar_erro(&app, QStringLiteral("Saldo selecionado não encontrado."));
        return nullptr;
    }
    auto* d = new DialogoInvestirSaldo(&app, conta, saldo->real(col_saldos::VALOR), sugestoes);
    QPointer<OurivelApp> janela = &app;
    // The dialog is the sender of this signal, so it exists when the handler starts; the window is
    // held through a guarded pointer and checked.
    QObject::connect(d, &DialogoInvestirSaldo::confirmar, &app, [janela, d, conta](const CamposInvestirSaldo& c) {
        if (!janela) return;
        Banco& db = janela->db();
        // Everything that can fail sits inside this guard. An account that has disappeared is
        // thrown as an error, so it is handled the same way as a refused field or a failed write.
        const bool ok = tentar(d, [&] {
            // The balance as it is now, not as the dialog was opened with.
            const std::optional<db::Linha> agora = db.obter_saldo_por_nome(conta);
            if (!agora) throw Erro(QStringLiteral("Saldo selecionado não encontrado."));
            // If the dialog opened with 1.000,00 and the balance has since dropped to 400,00, a
            // typed 600 is checked against 400,00. The arguments are evaluated first, so text that
            // is refused with an error never reaches the write.
            db.aplicar_investimento_com_saldo(
                ler_investir_saldo(c, conta, agora->real(col_saldos::VALOR), db.listar_tesouro_cache()));
        });
        // The dialog stays open with the typed fields, so the user can correct them and confirm
        // again.
        if (!ok) return;
        // The screen is rebuilt before the closing message, so the new balance is already in place
        // when the user reads it.
        mostrar_saldos(*janela);
        d->concluir(QStringLiteral("Pronto"), QStringLiteral("Saldo investido e lançado em investimentos."));
    });
    return d;
}

}  // namespace ourivel
