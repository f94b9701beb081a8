/*
 * Shows the accounts in a table and turns each action on the chosen row into a signal for the
 * opener. Buttons, Delete and double click that need a row meet in _com_escolhida(), which looks
 * the row up and emits the signal it was given; refreshing needs no row and is emitted directly.
 * The rows come in through carregar(), which the opener calls again after a change.
 */
#include "ui/dialogo_contas.h"

#include "ui/construtores.h"
#include "ui/estilo.h"
#include "ui/teclado.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace ourivel {

// Changes only what is displayed: the row keeps its empty nome_login, and that is what the signals
// carry. A null string counts as empty too, while a name made of spaces is shown as it is.
QString nome_mostrado_da_conta(const QString& nome_login) {
    return nome_login.isEmpty() ? QStringLiteral("(sem nome)") : nome_login;
}

DialogoContas::DialogoContas(QWidget* pai)
    : JanelaModal(pai, QStringLiteral("janela_contas_cadastradas"), QStringLiteral("Contas cadastradas"), 920, 560, 760,
                  420) {
    QVBoxLayout* v = corpo();
    v->addWidget(rotulo(this, QStringLiteral("Contas cadastradas"), 22, true, COR_DOURADO_CLARO));
    QLabel* explicacao =
        rotulo(this,
               QStringLiteral("Cada linha é uma conta/família (o nome que se digita no login) -- não uma pessoa. "
                              "Selecione uma conta e clique em \"Gerenciar pessoas\" pra ver, redefinir senha ou "
                              "remover cada pessoa dentro dela. Por segurança, as senhas não aparecem: ficam "
                              "criptografadas."),
               10, false, COR_TEXTO_FRACO);
    explicacao->setWordWrap(true);
    v->addWidget(explicacao);

    // The columns add up to 845 pixels, which fits the opening width of 920 but not the minimum of
    // 760. The path gets the system's separators for display only; on Windows "C:/dados/a.db"
    // reads "C:\dados\a.db" while db_path stays unchanged. The account id is the row's identity.
    m_modelo = new ModeloTabela<LinhaConta>(
        {
            {QStringLiteral("ID"), 55, [](const LinhaConta& c) { return QString::number(c.id); }},
            {QStringLiteral("Nome da conta"), 180,
             [](const LinhaConta& c) { return nome_mostrado_da_conta(c.nome_login); }},
            {QStringLiteral("Pessoas"), 70, [](const LinhaConta& c) { return QString::number(c.pessoas); }},
            {QStringLiteral("Banco de dados"), 380,
             [](const LinhaConta& c) { return QDir::toNativeSeparators(c.db_path); }},
            {QStringLiteral("Criado em"), 160, [](const LinhaConta& c) { return texto_momento(c.criado_em); }},
        },
        [](const LinhaConta& c) { return QVariant(c.id); }, this);
    m_tabela = nova_tabela(this, QStringLiteral("tabela_contas"), m_modelo);
    v->addWidget(m_tabela, 1);
    m_foco_inicial = m_tabela;

    auto* botoes = new QHBoxLayout;
    // Without `fundo` the button gets the default look; only the delete button passes a colour.
    // The layout is captured by reference, so this helper must not be kept beyond the constructor.
    auto adicionar = [&](const QString& texto, const QString& nome_objeto, std::function<void()> acao,
                         const char* fundo = nullptr) {
        QPushButton* b = fundo ? botao_colorido(this, texto, std::move(acao), QLatin1String(fundo))
                               : botao(this, texto, std::move(acao));
        b->setObjectName(nome_objeto);
        botoes->addWidget(b);
    };
    adicionar(QStringLiteral("Atualizar lista"), QStringLiteral("botao_atualizar_lista"),
              [this] { emit pedido_atualizar(); });
    adicionar(QStringLiteral("Gerenciar pessoas"), QStringLiteral("botao_gerenciar_pessoas"),
              [this] { _com_escolhida(&DialogoContas::pedido_gerenciar_pessoas); });
    adicionar(QStringLiteral("Renomear conta"), QStringLiteral("botao_renomear_conta"),
              [this] { _com_escolhida(&DialogoContas::pedido_renomear); });
    adicionar(
        QStringLiteral("Apagar conta"), QStringLiteral("botao_apagar_conta"),
        [this] { _com_escolhida(&DialogoContas::pedido_apagar); }, COR_VERMELHO);
    // The stretch sits between the actions and "Fechar", which pushes the latter to the right
    // edge; the order of these calls is the order on screen.
    botoes->addStretch(1);
    adicionar(QStringLiteral("Fechar"), QStringLiteral("botao_fechar_contas"), [this] { close(); });
    v->addLayout(botoes);

    definir_acao_apagar(m_tabela, [this] { _com_escolhida(&DialogoContas::pedido_apagar); });
    // The index that comes with the signal is ignored: the action works on the table's selection,
    // as the button does.
    connect(m_tabela, &QTableView::doubleClicked, this,
            [this] { _com_escolhida(&DialogoContas::pedido_gerenciar_pessoas); });
}

void DialogoContas::carregar(std::vector<LinhaConta> contas) {
    m_modelo->carregar(std::move(contas));
}

// Signals are ordinary public member functions, so one can be passed as a pointer and called
// through `this`. Only signals that take a LinhaConta fit this type. `conta` is a copy, so it
// outlives a reload made by the receiver during the emission.
void DialogoContas::_com_escolhida(void (DialogoContas::*sinal)(const LinhaConta&)) {
    const std::optional<LinhaConta> conta =
        escolhida(this, m_tabela, *m_modelo, QStringLiteral("Selecione uma conta."));
    if (conta) emit(this->*sinal)(*conta);
}

}  // namespace ourivel
