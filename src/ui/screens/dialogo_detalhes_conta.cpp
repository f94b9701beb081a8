/*
 * Shows one account's history: its header, the balance it had on a chosen date, the balances
 * recorded from statements and the ledger of movements. The constructor reads both tables once, so
 * they stay as they were at opening, while consultar() asks the store again for each date.
 * popup_detalhes_conta() finds the account by name and opens the dialog only when it exists.
 */
#include "ui/screens/dialogo_detalhes_conta.h"

#include "common/relogio.h"
#include "common/valores.h"
#include "store/banco.h"
#include "ui/construtores.h"
#include "ui/estilo.h"
#include "ui/ourivel_app.h"
#include "ui/screens/tecla_enter.h"
#include "ui/screens/tela_saldos.h"
#include "ui/servicos.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace ourivel {

namespace {

// A titled box around a table.
QFrame* caixa_com_titulo(QWidget* pai, const QString& titulo, QTableView* tabela) {
    auto* caixa = new QFrame(pai);
    caixa->setProperty(PROP_PAPEL, QStringLiteral("caixa"));
    auto* v = new QVBoxLayout(caixa);
    v->setContentsMargins(16, 12, 16, 16);
    v->setSpacing(8);
    v->addWidget(rotulo(caixa, titulo, 11, true, COR_DOURADO_CLARO));
    // The table was created with the dialog as its parent; from here on the box owns it and
    // deletes it.
    tabela->setParent(caixa);
    v->addWidget(tabela, 1);
    return caixa;
}

}  // namespace

// Only the store and the account's id are kept for later queries; `conta` itself is used during
// construction alone. The recorded balances are looked up by id, but the movements by the
// account's name.
DialogoDetalhesConta::DialogoDetalhesConta(QWidget* janela, Banco& db, const LinhaSaldo& conta)
    : DialogoPopup(janela, QStringLiteral("Detalhes da conta - ") + conta.nome), m_db(db), m_id(conta.id) {
    QVBoxLayout* v = corpo();
    QLabel* nome = rotulo(this, conta.nome, 20, true, COR_TEXTO);
    nome->setObjectName(QStringLiteral("nome_conta_detalhes"));
    v->addWidget(nome);
    QLabel* cabecalho = rotulo(this, texto_cabecalho_conta(conta), 10, false, COR_DOURADO_CLARO);
    cabecalho->setObjectName(QStringLiteral("cabecalho_conta_detalhes"));
    cabecalho->setWordWrap(true);
    v->addWidget(cabecalho);
    QLabel* ajuda = rotulo(this,
                           QStringLiteral("Histórico detalhado da conta. Aqui aparecem saldos adicionados, "
                                          "transferências, retiradas, aplicações, resgates e proventos vinculados."),
                           9, false, COR_TEXTO_FRACO);
    ajuda->setWordWrap(true);
    v->addWidget(ajuda);

    auto* consulta = new QWidget(this);
    m_data = entry(consulta, QStringLiteral("Quanto tinha nessa conta em uma data:"), 0, 0, 14, true,
                   relogio::hoje().toString(QStringLiteral("dd/MM/yyyy")));
    m_data->setObjectName(QStringLiteral("campo_data_consulta"));
    // entry() has put the date field on a grid in `consulta`, and the button and the result join
    // it in columns 1 and 2. The last column takes the spare width, so the field and button stay
    // together on the left.
    auto* grade = qobject_cast<QGridLayout*>(consulta->layout());
    QPushButton* consultar_b = botao(consulta, QStringLiteral("Consultar"), [this] { consultar(); });
    consultar_b->setObjectName(QStringLiteral("botao_consultar"));
    grade->addWidget(consultar_b, 0, 1, Qt::AlignBottom);
    m_resultado = rotulo(consulta, QString(), 11, true, COR_VERDE);
    m_resultado->setObjectName(QStringLiteral("resultado_saldo_na_data"));
    grade->addWidget(m_resultado, 0, 2, Qt::AlignBottom | Qt::AlignLeft);
    grade->setColumnStretch(2, 1);
    v->addWidget(consulta);
    ao_pressionar_enter(m_data, [this] { consultar(); });

    const std::vector<LinhaAncora> ancoras = linhas_ancoras(db.listar_saldo_historico(conta.id));
    // An account with no recorded balances gets no box at all, rather than an empty table.
    if (!ancoras.empty()) {
        auto* modelo = new ModeloTabela<LinhaAncora>(
            {
                {QStringLiteral("Data"), 130, [](const LinhaAncora& a) { return texto_data(a.data); }},
                {QStringLiteral("Saldo naquela data"),
                 180,
                 [](const LinhaAncora& a) { return dinheiro(a.valor); },
                 {},
                 {},
                 Qt::AlignRight},
                {QStringLiteral("Origem"), 300, [](const LinhaAncora& a) { return a.origem; }},
            },
            {}, this);
        modelo->carregar(ancoras);
        QTableView* tabela = nova_tabela(this, QStringLiteral("tabela_ancoras"), modelo);
        fixar_linhas_visiveis(tabela, 4);
        v->addWidget(caixa_com_titulo(this, QStringLiteral("Evolução do saldo (por extratos importados)"), tabela));
    }

    // Created outside the try block so the table below has a model even when the read fails. The
    // rows are built before carregar() is called, so a failed read leaves no partial list.
    ModeloTabela<LinhaMovimento>* movimentos = novo_modelo_movimentos(this);
    try {
        movimentos->carregar(linhas_movimentos(db.listar_movimentacoes_da_conta(conta.nome)));
    } catch (const Erro&) {
        // The ledger is a record to read: a failure leaves it empty, the
        // rest of the account's details still show.
    }
    QTableView* tabela = nova_tabela(this, QStringLiteral("tabela_movimentos_conta"), movimentos);
    QFrame* caixa = caixa_com_titulo(this, QStringLiteral("Movimentações da conta"), tabela);
    // This box has the stretch and the one above does not, so extra height goes to the ledger.
    v->addWidget(caixa, 1);

    auto* botoes = new QHBoxLayout;
    botoes->addStretch(1);
    QPushButton* fechar = botao_colorido(
        this, QStringLiteral("Fechar"), [this] { close(); }, QLatin1String(COR_CINZA), QLatin1String(COR_TEXTO));
    fechar->setObjectName(QStringLiteral("botao_fechar_detalhes"));
    botoes->addWidget(fechar);
    v->addLayout(botoes);

    // The field already holds today's date, so the dialog opens with an answer in place. It must
    // come after m_data and m_resultado are created, since consultar() uses both.
    consultar();
    m_foco_inicial = m_data;
}

// When the query fails, tentar() reports it and the previous answer stays on screen with its
// colour.
void DialogoDetalhesConta::consultar() {
    QString texto;
    if (!tentar(this, [&] { texto = texto_saldo_na_data(m_db, m_id, m_data->text()); })) return;
    m_resultado->setText(texto);
    // The colour is decided by comparing the whole message, so this text must match the one
    // texto_saldo_na_data() returns for an unreadable date, final full stop included. Any other
    // text is shown in green.
    definir_estilo(m_resultado, PROP_COR,
                   texto == QStringLiteral("Data inválida.") ? QStringLiteral("vermelho") : QStringLiteral("verde"));
}

// A blank name, such as no row being chosen, returns null silently; a name the store does not know
// shows an error and also returns null. Callers must therefore test the result before using it.
DialogoDetalhesConta* popup_detalhes_conta(OurivelApp& app, const QString& saldo_nome) {
    if (saldo_nome.trimmed().isEmpty()) return nullptr;
    const auto conta = app.db().obter_saldo_por_nome(saldo_nome);
    if (!conta) {
        mostrar_erro(&app, QStringLiteral("Conta não encontrada."));
        return nullptr;
    }
    return new DialogoDetalhesConta(&app, app.db(), linha_saldo(*conta));
}

}  // namespace ourivel
