/*
 * Builds a modal form that gathers an account name and the people who will share it, then hands
 * everything typed to a listener through a signal. The combo box drives _montar_blocos, which
 * swaps the content of the scroll area and refills m_blocos, the list of field pointers that
 * _confirmar reads later. The widgets and m_blocos must change together, because those pointers
 * are good only while the current content widget lives. Emitting does not close the dialog, so a
 * refusal leaves what was typed in place.
 */
#include "ui/dialogo_criar_conta.h"

#include "ui/construtores.h"
#include "ui/estilo.h"
#include "ui/login_window.h"
#include "ui/servicos.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace ourivel {

DialogoCriarConta::DialogoCriarConta(QWidget* pai)
    : JanelaModal(pai, QStringLiteral("janela_criar_conta"), QStringLiteral("Criar conta"), 560, 700, 520, 480) {
    QVBoxLayout* v = corpo();
    v->addWidget(rotulo(this, QStringLiteral("Criar conta"), 20, true, COR_DOURADO_CLARO));

    // input hands the new line edit back through m_nome, which is null until this call; the name
    // and the initial focus have to be set after it.
    LoginWindow::input(this, QStringLiteral("Nome da conta (compartilhado pela família)"), m_nome);
    m_nome->setObjectName(QStringLiteral("campo_nome_conta"));
    m_foco_inicial = m_nome;

    v->addSpacing(6);
    v->addWidget(rotulo(this, QStringLiteral("Quantas pessoas vão usar (1 a 10)"), 10, false, COR_TEXTO_FRACO));
    QLabel* dica = rotulo(this,
                          QStringLiteral("Todo mundo entra com o mesmo nome de conta -- é a SENHA que identifica quem "
                                         "é quem. Preencha uma senha diferente para cada pessoa abaixo. Dá pra "
                                         "adicionar mais gente depois, na tela de perfil, até esse limite."),
                          8, false, COR_TEXTO_FRACO);
    dica->setWordWrap(true);
    v->addWidget(dica);
    m_quantas = new QComboBox(this);
    m_quantas->setObjectName(QStringLiteral("combo_pessoas"));
    m_quantas->setProperty(PROP_PAPEL, QStringLiteral("campo"));
    // Item text is index + 1, so the connection below adds 1: choosing "4" reports index 3 and
    // builds 4 blocks. The upper limit is repeated in the label above.
    for (int i = 1; i <= 10; ++i) m_quantas->addItem(QString::number(i));
    m_quantas->setEditable(false);
    m_quantas->setMaximumWidth(120);
    v->addWidget(m_quantas);

    // The people's blocks scroll; the mouse wheel over any of them scrolls
    // the area, since the fields inside do not use the wheel.
    m_area = new QScrollArea(this);
    m_area->setObjectName(QStringLiteral("area_pessoas"));
    m_area->setWidgetResizable(true);
    m_area->setFrameShape(QFrame::NoFrame);
    v->addWidget(m_area, 1);
    // The first block is built by hand: adding the first item already selected index 0, before the
    // connection existed, so no signal will ask for it. m_area must exist by now.
    _montar_blocos(1);
    connect(m_quantas, &QComboBox::currentIndexChanged, this, [this](int indice) { _montar_blocos(indice + 1); });

    auto* botoes = new QHBoxLayout;
    QPushButton* cancelar = botao(
        this, QStringLiteral("Cancelar"), [this] { close(); }, COR_CINZA);
    cancelar->setObjectName(QStringLiteral("botao_cancelar"));
    QPushButton* ok = botao_colorido(
        this, QStringLiteral("Confirmar criação"), [this] { _confirmar(); }, QLatin1String(COR_VERDE));
    ok->setObjectName(QStringLiteral("botao_confirmar_criacao"));
    botoes->addWidget(cancelar);
    botoes->addStretch(1);
    botoes->addWidget(ok);
    v->addLayout(botoes);
}

void DialogoCriarConta::_montar_blocos(int quantas) {
    // Only the pointers are dropped here; the old fields stay alive until setWidget below.
    m_blocos.clear();
    auto* conteudo = new QWidget;
    conteudo->setObjectName(QStringLiteral("pessoas"));
    conteudo->setProperty(PROP_PAPEL, QStringLiteral("transparente"));
    auto* lv = new QVBoxLayout(conteudo);
    lv->setContentsMargins(0, 4, 8, 4);
    lv->setSpacing(10);
    // Object names count from 1 while m_blocos counts from 0: "senha_pessoa_3" is
    // m_blocos[2].senha.
    for (int i = 1; i <= quantas; ++i) {
        auto* bloco = new QFrame(conteudo);
        bloco->setObjectName(QStringLiteral("bloco_pessoa_%1").arg(i));
        bloco->setProperty(PROP_PAPEL, QStringLiteral("bloco"));
        auto* bv = new QVBoxLayout(bloco);
        bv->setContentsMargins(14, 10, 14, 12);
        bv->setSpacing(4);
        bv->addWidget(rotulo(bloco, QStringLiteral("Pessoa %1").arg(i), 11, true, COR_DOURADO_CLARO));
        BlocoPessoa b;
        LoginWindow::input(bloco, QStringLiteral("Nome de identificação (ex.: Papai, Mamãe)"), b.nome);
        LoginWindow::input(bloco, QStringLiteral("Senha"), b.senha, QChar(0x2022));
        LoginWindow::input(bloco, QStringLiteral("Confirmar senha"), b.confirmar, QChar(0x2022));
        b.nome->setObjectName(QStringLiteral("nome_pessoa_%1").arg(i));
        b.senha->setObjectName(QStringLiteral("senha_pessoa_%1").arg(i));
        b.confirmar->setObjectName(QStringLiteral("confirmar_pessoa_%1").arg(i));
        m_blocos.push_back(b);
        lv->addWidget(bloco);
    }
    // Keeps a few blocks at the top of the area instead of spreading them over its height.
    lv->addStretch(1);
    // The old blocks go with the widget that setWidget replaces.
    m_area->setWidget(conteudo);
}

void DialogoCriarConta::_confirmar() {
    // An index of -1 from the combo (nothing selected) would build 0 blocks and end up here.
    if (m_blocos.empty()) {
        mostrar_erro(this, QStringLiteral("Escolha quantas pessoas vão usar a conta."));
        return;
    }
    DadosCriarConta dados;
    dados.nome_login = m_nome->text().trimmed();
    dados.pessoas.reserve(m_blocos.size());
    // Keeps the order of the blocks. Names and passwords are passed untrimmed, so a space at
    // either end of a password counts as part of it.
    for (const BlocoPessoa& b : m_blocos)
        dados.pessoas.push_back({b.nome->text(), b.senha->text(), b.confirmar->text()});
    // dados is a local passed by reference; a receiver that needs it after its slot returns must
    // copy it.
    emit confirmado(dados);
}

}  // namespace ourivel
