/*
 * Builds the form for investing money from an account balance, keeps its fields consistent while
 * the person types, and emits the parsed result on confirmation. The constructor creates the
 * fields, writes the initial values, runs aplicar_tipo once and connects the signals last. From
 * then on a type change goes through aplicar_tipo, while ticker and name edits go through seguir,
 * which keeps those two in step. Both share m_seguimento, m_ticker_sugerido and the m_escrevendo
 * flag, which keeps the dialog's own writes from being handled as typing. _confirmar reads the
 * fields through campos().
 */
#include "ui/screens/dialogo_aplicar.h"

#include "market/tipos_investimento.h"
#include "ui/construtores.h"
#include "ui/estilo.h"
#include "ui/screens/campos_dialogo.h"
#include "ui/servicos.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>

namespace ourivel {

DialogoAplicar::DialogoAplicar(QWidget* janela, const CamposAplicacao& iniciais,
                               std::vector<std::pair<QString, double>> contas,
                               std::function<QStringList(const QString&)> codigos)
    : DialogoPopup(janela, QStringLiteral("Aplicar usando saldo"), 1120, 620),
      m_contas(std::move(contas)),
      m_codigos(std::move(codigos)) {
    setObjectName(QStringLiteral("dialogo_aplicar"));
    QVBoxLayout* v = corpo();
    QLabel* linha = rotulo(this,
                           QStringLiteral("Escolha primeiro o tipo. A tela libera apenas os campos necessários para "
                                          "evitar erro de cadastro."),
                           10, false, COR_TEXTO_FRACO);
    linha->setWordWrap(true);
    v->addWidget(linha);

    QStringList nomes;
    // The combo gets just the names; the balances stay in m_contas, which ler_aplicacao receives
    // on confirmation.
    for (const auto& [nome, saldo] : m_contas) nomes << nome;
    auto* grade = new QWidget(this);
    m_origem = combo(grade, QStringLiteral("Banco de origem"), nomes, 0, 0, 26, true);
    m_tipo = combo(grade, QStringLiteral("Tipo de investimento"), TIPOS_INVESTIMENTO, 0, 1, 24);
    m_nome = entry(grade, QStringLiteral("Nome / descrição"), 0, 2, 24);
    m_ticker = combo(grade, QStringLiteral("Ativo / ticker"), {}, 0, 3, 16, true);
    m_valor = entry(grade, QStringLiteral("Valor aplicado"), 1, 0, 16);
    m_data = entry(grade, QStringLiteral("Data da aplicação"), 1, 1, 14, true);
    m_quantidade = entry(grade, QStringLiteral("Quantidade/cotas"), 1, 2, 14);
    m_rentabilidade = combo(grade, QStringLiteral("Rentabilidade"), RENTABILIDADE_TIPOS, 2, 0, 20);
    m_taxa = entry(grade, QStringLiteral("Taxa/percentual"), 2, 1, 12);
    m_vencimento = entry(grade, QStringLiteral("Vencimento"), 2, 2, 14, true);
    m_observacao = entry(grade, QStringLiteral("Observação"), 2, 3, 24);
    // The column stretch gives the four columns equal shares of the spare width; the cast skips
    // this if the container has no grid layout.
    if (auto* g = qobject_cast<QGridLayout*>(grade->layout())) {
        g->setHorizontalSpacing(14);
        g->setVerticalSpacing(10);
        for (int c = 0; c < 4; ++c) g->setColumnStretch(c, 1);
    }
    const std::pair<QWidget*, const char*> nomes_objeto[] = {
        {m_origem, "campo_origem_aplicacao"},
        {m_tipo, "campo_tipo_aplicacao"},
        {m_nome, "campo_nome_aplicacao"},
        {m_ticker, "campo_ticker_aplicacao"},
        {m_valor, "campo_valor_aplicacao"},
        {m_data, "campo_data_aplicacao"},
        {m_quantidade, "campo_quantidade_aplicacao"},
        {m_rentabilidade, "campo_rentabilidade_aplicacao"},
        {m_taxa, "campo_taxa_aplicacao"},
        {m_vencimento, "campo_vencimento_aplicacao"},
        {m_observacao, "campo_observacao_aplicacao"},
    };
    for (const auto& [w, nome] : nomes_objeto) w->setObjectName(QLatin1String(nome));
    v->addWidget(grade);

    auto* moldura = new QFrame(this);
    moldura->setProperty(PROP_PAPEL, QStringLiteral("bloco"));
    auto* mv = new QVBoxLayout(moldura);
    mv->setContentsMargins(14, 10, 14, 10);
    m_dica = rotulo(moldura, QString(), 10, false, COR_DOURADO_CLARO);
    m_dica->setObjectName(QStringLiteral("dica_aplicacao"));
    m_dica->setWordWrap(true);
    mv->addWidget(m_dica);
    v->addWidget(moldura);
    v->addStretch(1);

    auto* botoes = new QHBoxLayout;
    botoes->addStretch(1);
    QPushButton* ok = botao(
        this, QStringLiteral("Confirmar aplicação com saldo"), [this] { _confirmar(); }, QLatin1String(COR_VERDE));
    ok->setObjectName(QStringLiteral("botao_confirmar_aplicacao"));
    botoes->addWidget(ok);
    v->addLayout(botoes);

    // Written while no change signal is connected to this dialog's handlers, so setting the type
    // or ticker here does not start a half-filled adjustment. aplicar_tipo below then does that
    // work once, with the fields complete.
    escrever(m_origem, iniciais.origem);
    escrever(m_tipo, normalizar_tipo_investimento(iniciais.tipo));
    escrever(m_nome, iniciais.nome);
    escrever(m_ticker, iniciais.ticker);
    escrever(m_valor, iniciais.valor);
    escrever(m_data, iniciais.data);
    escrever(m_quantidade, iniciais.quantidade);
    escrever(m_rentabilidade, iniciais.rentabilidade_tipo);
    escrever(m_taxa, iniciais.taxa);
    escrever(m_vencimento, iniciais.vencimento);
    escrever(m_observacao, iniciais.observacao);
    m_seguimento.ticker = iniciais.ticker;
    m_seguimento.nome = iniciais.nome;
    aplicar_tipo();

    connect(m_tipo, &QComboBox::currentTextChanged, this, [this] { aplicar_tipo(); });
    // editTextChanged also fires for changes made by code, hence the m_escrevendo guard in seguir;
    // textEdited on the name fires for the person's edits alone.
    connect(m_ticker, &QComboBox::editTextChanged, this, [this] { seguir(true); });
    connect(m_nome, &QLineEdit::textEdited, this, [this] { seguir(false); });

    m_foco_inicial = m_valor;
    QPointer<QLineEdit> foco = m_valor;
    // The short delay lets the event loop run before the focus moves. Using this as context drops
    // the call if the dialog is destroyed first, and the QPointer covers the field itself being
    // gone.
    QTimer::singleShot(60, this, [foco] {
        if (!foco) return;
        foco->setFocus();
        foco->selectAll();
    });
}

// Returns the texts as they stand, including what was typed into the editable combos; nothing is
// parsed or checked here.
CamposAplicacao DialogoAplicar::campos() const {
    CamposAplicacao c;
    c.origem = m_origem->currentText();
    c.tipo = m_tipo->currentText();
    c.nome = m_nome->text();
    c.ticker = m_ticker->currentText();
    c.valor = m_valor->text();
    c.data = m_data->text();
    c.quantidade = m_quantidade->text();
    c.rentabilidade_tipo = m_rentabilidade->currentText();
    c.taxa = m_taxa->text();
    c.vencimento = m_vencimento->text();
    c.observacao = m_observacao->text();
    return c;
}

void DialogoAplicar::aplicar_tipo() {
    const QString tipo = m_tipo->currentText();
    const FormaAplicacao f = forma_aplicacao(tipo);
    const QStringList sugestoes =
        f.ticker ? sugestoes_ticker(tipo, m_codigos ? m_codigos(tipo) : QStringList()) : QStringList();
    trocar_opcoes(m_ticker, sugestoes);
    CamposAplicacao atual = campos();
    // A ticker this dialog suggested for the type left behind (and the name
    // that followed it) gives way to the new type's suggestion: stepping
    // through the types must not leave a share's ticker on a fund.
    if (f.ticker && !m_ticker_sugerido.isEmpty() && atual.ticker == m_ticker_sugerido) {
        if (atual.nome == m_ticker_sugerido) atual.nome.clear();
        atual.ticker.clear();
    }
    const CamposAplicacao c = ajustar_aplicacao_ao_tipo(atual, sugestoes);
    // A ticker counts as suggested just when the field was empty going in. Say the dialog filled
    // in "AAA": on the next ticker type it is cleared above and the replacement is remembered
    // here. A typed "BBB" is not empty, so it is kept and nothing is remembered.
    m_ticker_sugerido = f.ticker && atual.ticker.isEmpty() ? c.ticker : QString();
    m_escrevendo = true;
    escrever(m_ticker, c.ticker);
    escrever(m_nome, c.nome);
    escrever(m_rentabilidade, c.rentabilidade_tipo);
    escrever(m_taxa, c.taxa);
    m_escrevendo = false;
    m_seguimento.ticker = c.ticker;
    m_seguimento.nome = c.nome;
    // The record of a written name belongs to the previous type, so following starts afresh from
    // the values just set.
    m_seguimento.nome_escrito.clear();
    habilitar(m_ticker, f.ticker);
    habilitar(m_quantidade, f.quantidade);
    habilitar(m_rentabilidade, f.rentabilidade);
    habilitar(m_taxa, f.taxa);
    habilitar(m_vencimento, f.vencimento);
    m_dica->setText(f.dica);
    // Has to come after m_escrevendo is lowered, or seguir would return at once. Passing false for
    // pela_pessoa keeps m_ticker_sugerido, so the next type change can still replace the
    // suggestion.
    if (f.ticker && !c.ticker.isEmpty()) seguir(true, false);
}

void DialogoAplicar::seguir(bool mudou_ticker, bool pela_pessoa) {
    if (m_escrevendo) return;
    // Once the person changes the ticker it is theirs, even if the text ends up equal to the
    // suggestion, and a later type change leaves it in place.
    if (mudou_ticker && pela_pessoa) m_ticker_sugerido.clear();
    m_seguimento.ticker = m_ticker->currentText();
    m_seguimento.nome = m_nome->text();
    // The state goes in with both current texts and comes back with what they should be;
    // mudou_ticker tells which of the two was edited.
    m_seguimento = seguir_ticker_nome(m_tipo->currentText(), m_seguimento, mudou_ticker);
    m_escrevendo = true;
    // Writing only on a difference leaves the field alone during ordinary typing. Replacing the
    // text moves the cursor, so its position is put back, capped at the new length: position 5 in
    // a text cut to 3 characters becomes 3.
    if (m_ticker->currentText() != m_seguimento.ticker) {
        QLineEdit* linha = m_ticker->lineEdit();
        const int cursor = linha ? linha->cursorPosition() : 0;
        escrever(m_ticker, m_seguimento.ticker);
        if (linha) linha->setCursorPosition(std::min(cursor, static_cast<int>(m_seguimento.ticker.size())));
    }
    if (m_nome->text() != m_seguimento.nome) {
        const int cursor = m_nome->cursorPosition();
        escrever(m_nome, m_seguimento.nome);
        m_nome->setCursorPosition(std::min(cursor, static_cast<int>(m_seguimento.nome.size())));
    }
    // An early return added between raising and lowering this flag would leave seguir ignoring
    // later edits.
    m_escrevendo = false;
}

void DialogoAplicar::_confirmar() {
    LeituraLote leitura;
    // When the reading fails nothing is emitted and the fields keep their texts for correction. On
    // success the signal carries the parsed result; this method does not close the dialog itself.
    if (!tentar(this, [&] { leitura = ler_aplicacao(campos(), m_contas); })) return;
    emit confirmar(leitura);
}

}  // namespace ourivel
