// "Ver usuários": the administration of every account of this computer,
// behind the administrator password, and the people of one account.
#include "ui/login_window.h"

#include "auth/auth_manager.h"
#include "auth/senha_admin.h"
#include "common/erro.h"
#include "ui/construtores.h"
#include "ui/estilo.h"
#include "ui/login_interno.h"
#include "ui/servicos.h"
#include "ui/teclado.h"

#include <QDialog>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <exception>

namespace ourivel {

using namespace login_interno;

namespace {

constexpr int COLUNA_ID = 0;
constexpr int COLUNA_NOME = 1;

QString nome_mostrado(const QString& nome_login) {
    return nome_login.isEmpty() ? QStringLiteral("(sem nome)") : nome_login;
}

}  // namespace

bool LoginWindow::_liberar_administracao() {
    if (!senha_admin_definida()) {
        // No password ships with the program: whoever first opens the
        // administration of this computer chooses it.
        const std::optional<QString> senha =
            dialogos().pedir_texto(this, QStringLiteral("Criar senha ADM"),
                                   QStringLiteral("Ainda não existe senha ADM neste computador.\n"
                                                  "Crie uma agora, com pelo menos 6 caracteres.\n\n"
                                                  "Ela protege todas as contas deste computador: sem ela ninguém\n"
                                                  "vê, renomeia ou apaga contas, nem redefine a senha de ninguém."),
                                   QString(), true);
        if (!senha) return false;
        const std::optional<QString> confirmacao =
            dialogos().pedir_texto(this, QStringLiteral("Confirmar senha ADM"),
                                   QStringLiteral("Digite a senha ADM de novo:"), QString(), true);
        if (!confirmacao) return false;
        if (!tentar(this, [&] { definir_senha_admin(*senha, *confirmacao); })) return false;
        positivo();
        return true;
    }
    const std::optional<QString> senha = dialogos().pedir_texto(this, QStringLiteral("Senha ADM"),
                                                                QStringLiteral("Digite a senha ADM:"), QString(), true);
    if (!senha) return false;
    if (!conferir_senha_admin(*senha)) {
        mostrar_erro(this, QStringLiteral("Senha ADM incorreta."), QStringLiteral("Acesso negado"));
        return false;
    }
    return true;
}

void LoginWindow::_recarregar_tabela_contas(QTableWidget* tabela) {
    std::vector<db::Linha> contas;
    if (!tentar(tabela->window(), [&] { contas = m_auth->listar_contas(); })) return;
    std::vector<QStringList> linhas;
    linhas.reserve(contas.size());
    for (const db::Linha& c : contas)
        linhas.push_back(
            {QString::number(c.inteiro(QStringLiteral("id"))), nome_mostrado(c.texto(QStringLiteral("nome_login"))),
             QString::number(c.inteiro(QStringLiteral("qtd_acessos"))),
             QDir::toNativeSeparators(c.texto(QStringLiteral("db_path"))), c.texto(QStringLiteral("criado_em"))});
    preencher_tabela(tabela, linhas);
    // The stored name, which "(sem nome)" stands for on screen.
    for (int r = 0; r < static_cast<int>(contas.size()); ++r)
        tabela->item(r, COLUNA_NOME)->setData(Qt::UserRole, contas[r].texto(QStringLiteral("nome_login")));
}

QDialog* LoginWindow::admin_usuarios() {
    if (!_liberar_administracao()) return nullptr;

    QDialog* janela = nova_janela_modal(this, QStringLiteral("janela_contas_cadastradas"),
                                        QStringLiteral("Contas cadastradas"), 920, 560, 760, 420);
    QVBoxLayout* v = layout_de(janela);
    v->addWidget(rotulo(janela, QStringLiteral("Contas cadastradas"), 22, true, COR_DOURADO_CLARO));
    QLabel* explicacao =
        rotulo(janela,
               QStringLiteral("Cada linha é uma conta/família (o nome que se digita no login) -- não uma pessoa. "
                              "Selecione uma conta e clique em \"Gerenciar pessoas\" pra ver, redefinir senha ou "
                              "remover cada pessoa dentro dela. Por segurança, as senhas não aparecem: ficam "
                              "criptografadas."),
               10, false, COR_TEXTO_FRACO);
    explicacao->setWordWrap(true);
    v->addWidget(explicacao);

    QTableWidget* tabela = nova_tabela(janela, QStringLiteral("tabela_contas"),
                                       {{QStringLiteral("ID"), 55},
                                        {QStringLiteral("Nome da conta"), 180},
                                        {QStringLiteral("Pessoas"), 70},
                                        {QStringLiteral("Banco de dados"), 380},
                                        {QStringLiteral("Criado em"), 160}});
    v->addWidget(tabela, 1);
    _recarregar_tabela_contas(tabela);

    // The selected account, or nullopt after the "Atenção" warning.
    struct Selecionada {
        qint64 id;
        QString nome_login;
    };
    auto selecionada = [janela, tabela]() -> std::optional<Selecionada> {
        const std::optional<int> r = linha_escolhida(janela, tabela, QStringLiteral("Selecione uma conta."));
        if (!r) return std::nullopt;
        return Selecionada{tabela->item(*r, COLUNA_ID)->text().toLongLong(),
                           tabela->item(*r, COLUNA_NOME)->data(Qt::UserRole).toString()};
    };

    auto gerenciar = [this, janela, tabela, selecionada] {
        const auto conta = selecionada();
        if (!conta) return;
        _popup_admin_gerenciar_pessoas(janela, conta->id, [this, tabela] { _recarregar_tabela_contas(tabela); });
    };

    auto renomear = [this, janela, tabela, selecionada] {
        const auto conta = selecionada();
        if (!conta) return;
        const std::optional<QString> resposta = dialogos().pedir_texto(
            janela, QStringLiteral("Renomear conta de login"),
            QStringLiteral("Novo nome de login desta conta (é o que todo mundo da família digita pra entrar).\n"
                           "As senhas continuam identificando cada pessoa, e nenhum dado é perdido.\n\n"
                           "Nome atual: ") +
                conta->nome_login,
            conta->nome_login);
        if (!resposta || resposta->trimmed().isEmpty() || resposta->trimmed() == conta->nome_login) return;
        QString novo;
        if (!tentar(janela, [&] { novo = m_auth->renomear_conta_login(conta->id, *resposta); })) return;
        _recarregar_tabela_contas(tabela);
        positivo();
        dialogos().informar(janela, QStringLiteral("Conta renomeada"),
                            QStringLiteral("Agora entre com o nome \"%1\" (a senha de cada pessoa continua a mesma).")
                                .arg(novo.trimmed()));
    };

    auto apagar = [this, janela, tabela, selecionada] {
        const auto conta = selecionada();
        if (!conta) return;
        const QString nome = nome_mostrado(conta->nome_login);
        if (!dialogos().perguntar(
                janela, QStringLiteral("Apagar conta e todos os dados?"),
                QStringLiteral("Apagar a conta '%1' (todas as pessoas dela) e TODO o banco de dados financeiro dela "
                               "(saldos, despesas, investimentos, movimentações)?\n\n"
                               "Essa ação é PERMANENTE e não pode ser desfeita pelo app. Se quiser manter uma cópia, "
                               "faça backup antes.")
                    .arg(nome)))
            return;
        QString caminho;
        std::optional<QString> falha;
        try {
            caminho = m_auth->excluir_conta_admin(conta->id, true);
        } catch (...) {
            falha = mensagem_da_excecao(std::current_exception());
        }
        // When only the file could not be deleted the account is gone all the
        // same: the table shows that before the error is read.
        _recarregar_tabela_contas(tabela);
        if (falha) {
            mostrar_erro(janela, *falha);
            return;
        }
        positivo();
        dialogos().informar(janela, QStringLiteral("Conta apagada"),
                            QStringLiteral("Conta '%1' e seu banco de dados foram apagados.\n(%2)")
                                .arg(nome, QDir::toNativeSeparators(caminho)));
    };

    auto* botoes = new QHBoxLayout;
    auto adicionar = [&](const QString& texto, const QString& nome_objeto, std::function<void()> acao,
                         const char* fundo = nullptr) {
        QPushButton* b = fundo ? botao_colorido(janela, texto, std::move(acao), QLatin1String(fundo))
                               : botao(janela, texto, std::move(acao));
        b->setObjectName(nome_objeto);
        botoes->addWidget(b);
        return b;
    };
    adicionar(QStringLiteral("Atualizar lista"), QStringLiteral("botao_atualizar_lista"),
              [this, tabela] { _recarregar_tabela_contas(tabela); });
    adicionar(QStringLiteral("Gerenciar pessoas"), QStringLiteral("botao_gerenciar_pessoas"), gerenciar);
    adicionar(QStringLiteral("Renomear conta"), QStringLiteral("botao_renomear_conta"), renomear);
    adicionar(QStringLiteral("Apagar conta"), QStringLiteral("botao_apagar_conta"), apagar, COR_VERMELHO);
    botoes->addStretch(1);
    adicionar(QStringLiteral("Fechar"), QStringLiteral("botao_fechar_contas"), [janela] { janela->close(); });
    v->addLayout(botoes);

    definir_acao_apagar(tabela, apagar);
    QObject::connect(tabela, &QTableWidget::cellDoubleClicked, janela, [gerenciar](int, int) { gerenciar(); });

    OpcoesTeclado teclas;
    teclas.ao_escape = [janela] { janela->close(); };
    teclas.editar_somente_leitura = true;
    instalar_teclado(janela, std::move(teclas));

    janela->show();
    tabela->setFocus();
    return janela;
}

void LoginWindow::_recarregar_tabela_pessoas(QTableWidget* tabela, qint64 conta_id) {
    std::vector<db::Linha> acessos;
    if (!tentar(tabela->window(), [&] { acessos = m_auth->listar_acessos(conta_id); })) return;
    std::vector<QStringList> linhas;
    linhas.reserve(acessos.size());
    for (const db::Linha& a : acessos)
        linhas.push_back({QString::number(a.inteiro(QStringLiteral("id"))),
                          a.texto(QStringLiteral("nome_identificacao")), a.texto(QStringLiteral("criado_em"))});
    preencher_tabela(tabela, linhas);
}

QDialog* LoginWindow::_popup_admin_gerenciar_pessoas(QWidget* win_pai, qint64 conta_id,
                                                     std::function<void()> callback_atualizar_lista) {
    QDialog* janela = nova_janela_modal(win_pai, QStringLiteral("janela_gerenciar_pessoas"),
                                        QStringLiteral("Gerenciar pessoas"), 640, 440, 560, 380);
    QVBoxLayout* v = layout_de(janela);
    v->addWidget(rotulo(janela, QStringLiteral("Pessoas desta conta"), 16, true, COR_DOURADO_CLARO));
    QTableWidget* tabela = nova_tabela(janela, QStringLiteral("tabela_pessoas"),
                                       {{QStringLiteral("ID"), 55},
                                        {QStringLiteral("Nome de identificação"), 280},
                                        {QStringLiteral("Criado em"), 200}});
    // Eight rows high, below the headings.
    tabela->setMinimumHeight(tabela->horizontalHeader()->sizeHint().height() + 8 * 31 + 4);
    v->addWidget(tabela, 1);
    _recarregar_tabela_pessoas(tabela, conta_id);

    struct Pessoa {
        qint64 id;
        QString nome;
    };
    auto selecionada = [janela, tabela]() -> std::optional<Pessoa> {
        const std::optional<int> r = linha_escolhida(janela, tabela, QStringLiteral("Selecione uma pessoa."));
        if (!r) return std::nullopt;
        return Pessoa{tabela->item(*r, 0)->text().toLongLong(), tabela->item(*r, 1)->text()};
    };

    auto redefinir = [this, janela, conta_id, selecionada] {
        const auto pessoa = selecionada();
        if (!pessoa) return;
        const std::optional<QString> nova =
            dialogos().pedir_texto(janela, QStringLiteral("Nova senha"),
                                   QStringLiteral("Nova senha para %1:").arg(pessoa->nome), QString(), true);
        if (!nova || nova->isEmpty()) return;
        const QString confirmacao = dialogos()
                                        .pedir_texto(janela, QStringLiteral("Confirmar senha"),
                                                     QStringLiteral("Confirme a nova senha:"), QString(), true)
                                        .value_or(QString());
        tentar(janela, [&] {
            QString username;
            for (const db::Linha& a : m_auth->listar_acessos(conta_id))
                if (a.inteiro(QStringLiteral("id")) == pessoa->id) username = a.texto(QStringLiteral("username"));
            if (username.isEmpty()) throw Erro(QStringLiteral("Pessoa não encontrada."));
            m_auth->redefinir_admin(username, *nova, confirmacao);
            positivo();
            dialogos().informar(janela, QStringLiteral("Sucesso"),
                                QStringLiteral("Senha de %1 redefinida.").arg(pessoa->nome));
        });
    };

    auto remover = [this, janela, tabela, conta_id, selecionada, callback_atualizar_lista] {
        const auto pessoa = selecionada();
        if (!pessoa) return;
        if (!dialogos().perguntar(janela, QStringLiteral("Confirmar"),
                                  QStringLiteral("Remover '%1' desta conta?").arg(pessoa->nome)))
            return;
        if (!tentar(janela, [&] { m_auth->remover_acesso(pessoa->id); })) return;
        _recarregar_tabela_pessoas(tabela, conta_id);
        if (callback_atualizar_lista) callback_atualizar_lista();
    };

    auto* botoes = new QHBoxLayout;
    QPushButton* b_redefinir =
        botao_colorido(janela, QStringLiteral("Redefinir senha"), redefinir, QLatin1String(COR_DOURADO));
    b_redefinir->setObjectName(QStringLiteral("botao_redefinir_pessoa"));
    QPushButton* b_remover =
        botao_colorido(janela, QStringLiteral("Remover pessoa"), remover, QLatin1String(COR_VERMELHO));
    b_remover->setObjectName(QStringLiteral("botao_remover_pessoa"));
    QPushButton* b_fechar = botao(janela, QStringLiteral("Fechar"), [janela] { janela->close(); });
    b_fechar->setObjectName(QStringLiteral("botao_fechar_pessoas"));
    botoes->addWidget(b_redefinir);
    botoes->addWidget(b_remover);
    botoes->addStretch(1);
    botoes->addWidget(b_fechar);
    v->addLayout(botoes);

    definir_acao_apagar(tabela, remover);

    OpcoesTeclado teclas;
    teclas.ao_escape = [janela] { janela->close(); };
    teclas.editar_somente_leitura = true;
    instalar_teclado(janela, std::move(teclas));

    janela->show();
    tabela->setFocus();
    return janela;
}

}  // namespace ourivel
