// "Criar conta": an account name, how many people, and one block per person.
#include "ui/login_window.h"

#include "auth/auth_manager.h"
#include "common/erro.h"
#include "local/caminhos.h"
#include "ui/construtores.h"
#include "ui/estilo.h"
#include "ui/login_interno.h"
#include "ui/servicos.h"
#include "ui/teclado.h"

#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <memory>
#include <vector>

namespace ourivel {

using namespace login_interno;

namespace {

struct BlocoPessoa {
    QLineEdit* nome = nullptr;
    QLineEdit* senha = nullptr;
    QLineEdit* confirmar = nullptr;
};

QString texto_reaproveitar(const QString& nome) {
    return QStringLiteral(
               "Já existe um banco de dados financeiro salvo com o nome \"%1\" -- provavelmente de uma "
               "conta apagada antes (o app mantém o arquivo por segurança ao apagar uma conta, pra dar "
               "pra recuperar).\n\n"
               "Se continuar, a conta nova vai REAPROVEITAR todos os dados antigos (saldos, despesas, "
               "investimentos, movimentações) em vez de começar do zero.\n\n"
               "Quer continuar e reaproveitar esses dados? Escolha \"Não\" pra cancelar e usar outro nome "
               "de conta.")
        .arg(nome);
}

}  // namespace

QDialog* LoginWindow::criar_conta() {
    QDialog* janela = nova_janela_modal(this, QStringLiteral("janela_criar_conta"), QStringLiteral("Criar conta"), 560,
                                        700, 520, 480);
    QVBoxLayout* v = layout_de(janela);
    v->addWidget(rotulo(janela, QStringLiteral("Criar conta"), 20, true, COR_DOURADO_CLARO));

    QLineEdit* campo_nome = nullptr;
    input(janela, QStringLiteral("Nome da conta (compartilhado pela família)"), campo_nome);
    campo_nome->setObjectName(QStringLiteral("campo_nome_conta"));

    v->addSpacing(6);
    v->addWidget(rotulo(janela, QStringLiteral("Quantas pessoas vão usar (1 a 10)"), 10, false, COR_TEXTO_FRACO));
    QLabel* dica = rotulo(janela,
                          QStringLiteral("Todo mundo entra com o mesmo nome de conta -- é a SENHA que identifica quem "
                                         "é quem. Preencha uma senha diferente para cada pessoa abaixo. Dá pra "
                                         "adicionar mais gente depois, na tela de perfil, até esse limite."),
                          8, false, COR_TEXTO_FRACO);
    dica->setWordWrap(true);
    v->addWidget(dica);
    auto* quantas = new QComboBox(janela);
    quantas->setObjectName(QStringLiteral("combo_pessoas"));
    quantas->setStyleSheet(estilo_combo());
    for (int i = 1; i <= 10; ++i) quantas->addItem(QString::number(i));
    quantas->setEditable(false);
    quantas->setMaximumWidth(120);
    v->addWidget(quantas);

    // The people's blocks scroll; the mouse wheel over any of them scrolls
    // the area, since the fields inside do not use the wheel.
    auto* area = new QScrollArea(janela);
    area->setObjectName(QStringLiteral("area_pessoas"));
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    v->addWidget(area, 1);

    auto blocos = std::make_shared<std::vector<BlocoPessoa>>();
    auto reconstruir = [area, blocos](int n) {
        blocos->clear();
        auto* conteudo = new QWidget;
        conteudo->setObjectName(QStringLiteral("pessoas"));
        conteudo->setStyleSheet(QStringLiteral("QWidget#pessoas { background: transparent; }"));
        auto* lv = new QVBoxLayout(conteudo);
        lv->setContentsMargins(0, 4, 8, 4);
        lv->setSpacing(10);
        for (int i = 1; i <= n; ++i) {
            auto* bloco = new QFrame(conteudo);
            bloco->setObjectName(QStringLiteral("bloco_pessoa_%1").arg(i));
            bloco->setStyleSheet(QStringLiteral("QFrame#bloco_pessoa_%1 { background: %2; border: 1px solid %3;"
                                                " border-radius: 8px; }")
                                     .arg(i)
                                     .arg(QLatin1String(COR_CARD_PREMIUM), QLatin1String(COR_BORDA)));
            auto* bv = new QVBoxLayout(bloco);
            bv->setContentsMargins(14, 10, 14, 12);
            bv->setSpacing(4);
            bv->addWidget(rotulo(bloco, QStringLiteral("Pessoa %1").arg(i), 11, true, COR_DOURADO_CLARO));
            BlocoPessoa b;
            input(bloco, QStringLiteral("Nome de identificação (ex.: Papai, Mamãe)"), b.nome);
            input(bloco, QStringLiteral("Senha"), b.senha, QChar(0x2022));
            input(bloco, QStringLiteral("Confirmar senha"), b.confirmar, QChar(0x2022));
            b.nome->setObjectName(QStringLiteral("nome_pessoa_%1").arg(i));
            b.senha->setObjectName(QStringLiteral("senha_pessoa_%1").arg(i));
            b.confirmar->setObjectName(QStringLiteral("confirmar_pessoa_%1").arg(i));
            blocos->push_back(b);
            lv->addWidget(bloco);
        }
        lv->addStretch(1);
        // The old blocks go with the widget that setWidget replaces.
        area->setWidget(conteudo);
    };
    reconstruir(1);
    QObject::connect(quantas, &QComboBox::currentIndexChanged, janela,
                     [reconstruir](int indice) { reconstruir(indice + 1); });

    auto confirmar = [this, janela, campo_nome, blocos] {
        const QString nome = campo_nome->text().trimmed();
        if (blocos->empty()) {
            mostrar_erro(janela, QStringLiteral("Escolha quantas pessoas vão usar a conta."));
            return;
        }
        // A name the store refuses anyway never gets the question.
        if (nome.size() >= 3) {
            const QString caminho = caminho_banco_usuario(nome);
            const std::optional<RegistroConta> dona = m_auth->conta_dona_do_arquivo(caminho);
            if (dona) {
                // The same name is refused by the store with its own sentence;
                // a file that an account of another name uses is never shared.
                if (dona->nome_login.compare(nome, Qt::CaseInsensitive) != 0) {
                    mostrar_erro(janela,
                                 QStringLiteral("Já existe outra conta que guarda os dados no arquivo \"%1\". Escolha "
                                                "outro nome de conta pra não misturar os dados das duas.")
                                     .arg(QFileInfo(caminho).fileName()));
                    return;
                }
            } else if (QFileInfo::exists(caminho)) {
                if (!dialogos().perguntar(janela, QStringLiteral("Já existem dados salvos com esse nome"),
                                          texto_reaproveitar(nome)))
                    return;
            }
        }
        std::vector<PessoaNova> pessoas;
        pessoas.reserve(blocos->size());
        for (const BlocoPessoa& b : *blocos) pessoas.push_back({b.nome->text(), b.senha->text(), b.confirmar->text()});
        // Every block is checked first and everyone is written at once: a
        // refusal leaves no half-made account behind.
        if (!tentar(janela, [&] { m_auth->criar_conta_com_pessoas(nome, pessoas); })) return;
        positivo();
        dialogos().informar(janela, QStringLiteral("Sucesso"), QStringLiteral("Conta criada com sucesso."));
        m_var_user->setText(nome.toLower());
        m_var_pass->setFocus();
        janela->close();
    };

    auto* botoes = new QHBoxLayout;
    QPushButton* cancelar = botao(
        janela, QStringLiteral("Cancelar"), [janela] { janela->close(); }, COR_CINZA);
    cancelar->setObjectName(QStringLiteral("botao_cancelar"));
    QPushButton* ok = botao_colorido(janela, QStringLiteral("Confirmar criação"), confirmar, QLatin1String(COR_VERDE));
    ok->setObjectName(QStringLiteral("botao_confirmar_criacao"));
    botoes->addWidget(cancelar);
    botoes->addStretch(1);
    botoes->addWidget(ok);
    v->addLayout(botoes);

    OpcoesTeclado teclas;
    teclas.ao_escape = [janela] { janela->close(); };
    teclas.apagar = false;
    teclas.editar_somente_leitura = true;
    instalar_teclado(janela, std::move(teclas));

    janela->show();
    campo_nome->setFocus();
    return janela;
}

}  // namespace ourivel
