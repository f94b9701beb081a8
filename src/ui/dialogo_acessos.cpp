/*
 * Builds the two windows used to manage the people of an account: a table with the requests on its
 * chosen row, and a small form for a new person. Neither runs a store operation. A button, Delete
 * or Enter ends in a signal that carries what was chosen or typed, and the opener acts on it and
 * refills the table through carregar(). Until the first carregar() the usage line is blank.
 */
#include "ui/dialogo_acessos.h"

#include "ui/construtores.h"
#include "ui/estilo.h"
#include "ui/login_window.h"
#include "ui/teclado.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace ourivel {

// Three people with a limit of 5 give "3 de 5 acessos usados". The two numbers are not compared,
// so a count above the limit is shown as it is.
QString texto_acessos_usados(std::size_t n, std::optional<qint64> limite) {
    return QStringLiteral("%1 de %2 acessos usados")
        .arg(n)
        .arg(limite ? QString::number(*limite) : QStringLiteral("?"));
}

DialogoAcessos::DialogoAcessos(QWidget* janela) : DialogoPopup(janela, QStringLiteral("Gerenciar acessos da família")) {
    // The popup base takes no object name, so it has to be set here.
    setObjectName(QStringLiteral("janela_acessos"));
    QVBoxLayout* v = corpo();
    v->addWidget(rotulo(this, QStringLiteral("Acessos da família"), 22, true, COR_DOURADO_CLARO));
    QLabel* texto = rotulo(this,
                           QStringLiteral("Cada acesso é um nome + senha próprios. Todos compartilham os mesmos "
                                          "dados financeiros -- não existe área privada por acesso."),
                           10, false, COR_TEXTO_FRACO);
    texto->setWordWrap(true);
    v->addWidget(texto);
    m_usados = rotulo(this, QString(), 11, true, COR_TEXTO);
    m_usados->setObjectName(QStringLiteral("acessos_usados"));
    v->addWidget(m_usados);

    // Each column joins a heading and a width to the function that makes the cell's text from the
    // row. The separate function at the end gives the row's identity, the access id.
    m_modelo = new ModeloTabela<LinhaAcesso>(
        {
            {QStringLiteral("ID"), 55, [](const LinhaAcesso& a) { return QString::number(a.id); }},
            {QStringLiteral("Nome de identificação"), 300, [](const LinhaAcesso& a) { return a.nome; }},
            {QStringLiteral("Criado em"), 220, [](const LinhaAcesso& a) { return texto_momento(a.criado_em); }},
        },
        [](const LinhaAcesso& a) { return QVariant(a.id); }, this);
    m_tabela = nova_tabela(this, QStringLiteral("tabela_acessos"), m_modelo);
    // Eight rows high below the headings, as wide as its columns: the
    // dialog is maximised and a stretched last column would look empty.
    m_tabela->setFixedHeight(m_tabela->horizontalHeader()->sizeHint().height() + 8 * 31 + 4);
    // An equal maximum and minimum fix the width at 579 pixels: the three column widths above plus
    // 4. A change to a column's width has to be repeated in both sums.
    m_tabela->setMaximumWidth(55 + 300 + 220 + 4);
    m_tabela->setMinimumWidth(55 + 300 + 220 + 4);
    v->addWidget(m_tabela, 0, Qt::AlignLeft);
    m_foco_inicial = m_tabela;

    auto* botoes = new QHBoxLayout;
    // Captures `botoes` by reference, so it can be called only while the constructor runs. The
    // actions handed to it outlive that and therefore capture nothing but `this`.
    const auto adicionar = [&](const QString& texto_botao, const QString& nome, const char* cor,
                               std::function<void()> acao) {
        QPushButton* b = botao_colorido(this, texto_botao, std::move(acao), QLatin1String(cor));
        b->setObjectName(nome);
        botoes->addWidget(b);
    };
    adicionar(QStringLiteral("Adicionar acesso"), QStringLiteral("botao_adicionar_acesso"), COR_VERDE,
              [this] { emit pedido_adicionar(); });
    adicionar(QStringLiteral("Remover selecionado"), QStringLiteral("botao_remover_acesso"), COR_VERMELHO,
              [this] { _remover_escolhido(); });
    adicionar(QStringLiteral("Alterar limite de acessos"), QStringLiteral("botao_limite_acessos"), COR_DOURADO,
              [this] { emit pedido_limite(); });
    botoes->addStretch(1);
    QPushButton* fechar = botao(this, QStringLiteral("Fechar"), [this] { close(); });
    fechar->setObjectName(QStringLiteral("botao_fechar_acessos"));
    botoes->addWidget(fechar);
    v->addLayout(botoes);
    // Takes the spare height of the maximised window, so the table of fixed height and its buttons
    // stay together at the top.
    v->addStretch(1);

    // Delete goes through the same function as the remove button, so both warn alike when no row
    // is chosen.
    definir_acao_apagar(m_tabela, [this] { _remover_escolhido(); });
}

void DialogoAcessos::carregar(std::vector<LinhaAcesso> acessos, std::optional<qint64> limite) {
    // The count is read before the vector is moved into the model; after the move its size could
    // no longer be relied on.
    m_usados->setText(texto_acessos_usados(acessos.size(), limite));
    m_modelo->carregar(std::move(acessos));
}

void DialogoAcessos::_remover_escolhido() {
    // `acesso` holds its own copy of the row, so the reference sent with the signal stays valid
    // even if the opener reloads the table while handling it.
    const std::optional<LinhaAcesso> acesso =
        escolhida(this, m_tabela, *m_modelo, QStringLiteral("Selecione um acesso."));
    if (acesso) emit pedido_remover(*acesso);
}

DialogoNovoAcesso::DialogoNovoAcesso(QWidget* pai)
    : JanelaModal(pai, QStringLiteral("janela_novo_acesso"), QStringLiteral("Adicionar acesso"), 420, 420, 400, 400) {
    QVBoxLayout* v = corpo();
    v->addWidget(rotulo(this, QStringLiteral("Novo acesso"), 16, true, COR_DOURADO_CLARO));
    LoginWindow::input(this, QStringLiteral("Nome de identificação (ex.: Papai, Mamãe)"), m_nome);
    LoginWindow::input(this, QStringLiteral("Senha (diferente das outras já cadastradas)"), m_senha, QChar(0x2022));
    LoginWindow::input(this, QStringLiteral("Confirmar senha"), m_confirmar, QChar(0x2022));
    m_nome->setObjectName(QStringLiteral("campo_nome_acesso"));
    m_senha->setObjectName(QStringLiteral("campo_senha_acesso"));
    m_confirmar->setObjectName(QStringLiteral("campo_confirmar_acesso"));
    m_foco_inicial = m_nome;
    v->addSpacing(6);
    // Shared by the button and by Enter. It captures only `this`, so the texts are read when it
    // runs, not now. They go out as typed; comparing the two passwords is left to the receiver.
    const auto confirmar = [this] { emit adicionar({m_nome->text(), m_senha->text(), m_confirmar->text()}); };
    QPushButton* b = botao(this, QStringLiteral("Adicionar"), confirmar, QLatin1String(COR_VERDE));
    b->setObjectName(QStringLiteral("botao_confirmar_acesso"));
    v->addWidget(b);
    v->addStretch(1);

    // The window has one action, so Enter in a field adds, as "Confirmar
    // criação" does in the account window (a focused button is still pressed).
    OpcoesTeclado teclas;
    teclas.apagar = false;
    teclas.selecionar_e_copiar = false;
    // QAbstractButton covers check boxes and tool buttons too. When nothing has the focus the cast
    // gives null and Enter adds the person.
    teclas.ao_enter = [confirmar] {
        if (auto* focado = qobject_cast<QAbstractButton*>(QApplication::focusWidget()))
            focado->click();
        else
            confirmar();
    };
    instalar_teclado(this, std::move(teclas));
}

}  // namespace ourivel
