// "Ver usuários": the administration of every account of this computer,
// behind the administrator password, and the people of one account; what the
// login window does with the two dialogs' requests.
#include "ui/login_window.h"

#include "auth/auth_manager.h"
#include "auth/senha_admin.h"
#include "common/erro.h"
#include "ui/dialogo_contas.h"
#include "ui/dialogo_pessoas.h"
#include "ui/servicos.h"

#include <QDir>
#include <QPointer>

#include <exception>

namespace ourivel {

namespace {

// The same rule the store applies when it saves the password, checked as
// soon as the password is typed, so that nobody types a confirmation of a
// password that will be refused anyway. Characters as the person sees them,
// not UTF-16 units.
constexpr int MINIMO_SENHA_ADM = 6;
// The number 6 is written out here and in the text that asks for a new password, so a change of
// MINIMO_SENHA_ADM has to be made in all three places.
const QString SENHA_ADM_CURTA = QStringLiteral("A senha ADM precisa ter pelo menos 6 caracteres.");

// Turns the store's rows into the table's rows, reading each column by its name. The values are
// given by position, so their order must match what LinhaConta expects: id, login name, number of
// people, database path, creation date.
std::vector<LinhaConta> linhas_contas(const std::vector<db::Linha>& contas) {
    std::vector<LinhaConta> r;
    r.reserve(contas.size());
    for (const db::Linha& c : contas)
        r.push_back({c.inteiro(QStringLiteral("id")), c.texto(QStringLiteral("nome_login")),
                     c.inteiro(QStringLiteral("qtd_acessos")), c.texto(QStringLiteral("db_path")),
                     c.texto(QStringLiteral("criado_em"))});
    return r;
}

// Carries over the id, the shown name and the date, but not the `username` column. That is why
// _redefinir_senha_pessoa has to read the list again before it can reset a password.
std::vector<LinhaPessoa> linhas_pessoas(const std::vector<db::Linha>& acessos) {
    std::vector<LinhaPessoa> r;
    r.reserve(acessos.size());
    for (const db::Linha& a : acessos)
        r.push_back({a.inteiro(QStringLiteral("id")), a.texto(QStringLiteral("nome_identificacao")),
                     a.texto(QStringLiteral("criado_em"))});
    return r;
}

}  // namespace

// The gate before the accounts dialog. It returns true on two paths: a password was just created
// and saved, or the typed one matched. Cancelling any prompt returns false without a message. No
// success is remembered here, so each call asks again.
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
        // toUcs4() counts code points. Three emoji of one code point each have a QString size() of
        // 6 but count as 3 here, so they are refused.
        if (senha->toUcs4().size() < MINIMO_SENHA_ADM) {
            mostrar_erro(this, SENHA_ADM_CURTA);
            return false;
        }
        const std::optional<QString> confirmacao =
            dialogos().pedir_texto(this, QStringLiteral("Confirmar senha ADM"),
                                   QStringLiteral("Digite a senha ADM de novo:"), QString(), true);
        if (!confirmacao) return false;
        // The two texts are not compared here; both go to definir_senha_admin, and if it throws,
        // tentar gives false and the administration stays closed.
        if (!tentar(this, [&] { definir_senha_admin(*senha, *confirmacao); })) return false;
        positivo();
        return true;
    }
    const std::optional<QString> senha = dialogos().pedir_texto(this, QStringLiteral("Senha ADM"),
                                                                QStringLiteral("Digite a senha ADM:"), QString(), true);
    if (!senha) return false;
    // One attempt per call: after a wrong password the person has to press the button again.
    if (!conferir_senha_admin(*senha)) {
        mostrar_erro(this, QStringLiteral("Senha ADM incorreta."), QStringLiteral("Acesso negado"));
        return false;
    }
    return true;
}

// Returns nullptr when the gate refuses, so a caller must test the result. Otherwise it connects
// the dialog's requests to the methods below, fills the table and opens the dialog. The lambdas
// can hold `janela` as a plain pointer because it is also the sender: once it is destroyed, none
// of these signals arrives.
DialogoContas* LoginWindow::admin_usuarios() {
    if (!_liberar_administracao()) return nullptr;
    auto* janela = new DialogoContas(this);
    connect(janela, &DialogoContas::pedido_atualizar, this, [this, janela] { _recarregar_contas(janela); });
    connect(janela, &DialogoContas::pedido_gerenciar_pessoas, this, [this, janela](const LinhaConta& conta) {
        // This callback is kept by the people dialog's connection, not by the accounts dialog, so
        // it can outlive `janela`. The QPointer turns null when the accounts dialog is destroyed,
        // and the reload is then skipped.
        QPointer<DialogoContas> contas = janela;
        _popup_admin_gerenciar_pessoas(janela, conta.id, [this, contas] {
            if (contas) _recarregar_contas(contas);
        });
    });
    connect(janela, &DialogoContas::pedido_renomear, this,
            [this, janela](const LinhaConta& conta) { _renomear_conta(janela, conta); });
    connect(janela, &DialogoContas::pedido_apagar, this,
            [this, janela](const LinhaConta& conta) { _apagar_conta(janela, conta); });
    // Filled before it opens, so the first thing seen is the list. If the reading fails the dialog
    // opens all the same, without rows from this call.
    _recarregar_contas(janela);
    janela->abrir();
    return janela;
}

// Reads into a local list first and hands it to the dialog only when the reading succeeded, so a
// failure leaves the table with the rows it had.
void LoginWindow::_recarregar_contas(DialogoContas* janela) {
    std::vector<db::Linha> contas;
    if (!tentar(janela, [&] { contas = m_auth->listar_contas(); })) return;
    janela->carregar(linhas_contas(contas));
}

void LoginWindow::_renomear_conta(DialogoContas* janela, const LinhaConta& conta) {
    const std::optional<QString> resposta = dialogos().pedir_texto(
        janela, QStringLiteral("Renomear conta de login"),
        QStringLiteral("Novo nome de login desta conta (é o que todo mundo da família digita pra entrar).\n"
                       "As senhas continuam identificando cada pessoa, e nenhum dado é perdido.\n\n"
                       "Nome atual: ") +
            conta.nome_login,
        conta.nome_login);
    // Cancelled, blank and unchanged answers end here silently. With the current name "silva", the
    // answer " silva " counts as unchanged, but "Silva" goes on to the store because the
    // comparison is case-sensitive.
    if (!resposta || resposta->trimmed().isEmpty() || resposta->trimmed() == conta.nome_login) return;
    QString novo;
    // The message below quotes the name that the store returns, which need not be spelled as it
    // was typed.
    if (!tentar(janela, [&] { novo = m_auth->renomear_conta_login(conta.id, *resposta); })) return;
    _recarregar_contas(janela);
    positivo();
    dialogos().informar(
        janela, QStringLiteral("Conta renomeada"),
        QStringLiteral("Agora entre com o nome \"%1\" (a senha de cada pessoa continua a mesma).").arg(novo.trimmed()));
}

// Asks, deletes, reloads the table whatever the outcome, and then reports either the error or the
// path that was deleted.
void LoginWindow::_apagar_conta(DialogoContas* janela, const LinhaConta& conta) {
    // Used in the texts only; the deletion goes by `conta.id`.
    const QString nome = nome_mostrado_da_conta(conta.nome_login);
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
    // Caught by hand instead of through tentar, because the table has to be reloaded between the
    // failure and its message. The text is taken inside the handler, the one place where
    // current_exception() still holds the error.
    try {
        caminho = m_auth->excluir_conta_admin(conta.id, true);
    } catch (...) {
        // Shown below, once the table shows what is left.
        falha = mensagem_da_excecao(std::current_exception());
    }
    // When only the file could not be deleted the account is gone all the
    // same: the table shows that before the error is read.
    _recarregar_contas(janela);
    if (falha) {
        mostrar_erro(janela, *falha);
        return;
    }
    positivo();
    dialogos().informar(janela, QStringLiteral("Conta apagada"),
                        QStringLiteral("Conta '%1' e seu banco de dados foram apagados.\n(%2)")
                            .arg(nome, QDir::toNativeSeparators(caminho)));
}

// Opens the people of one account over `win_pai`. The account id is stored in the dialog, and the
// methods below read it back with conta_id(). `callback_atualizar_lista` runs after a successful
// removal, not after a password reset, and may be empty.
DialogoPessoas* LoginWindow::_popup_admin_gerenciar_pessoas(QWidget* win_pai, qint64 conta_id,
                                                            std::function<void()> callback_atualizar_lista) {
    auto* janela = new DialogoPessoas(win_pai, conta_id);
    connect(janela, &DialogoPessoas::pedido_redefinir_senha, this,
            [this, janela](const LinhaPessoa& pessoa) { _redefinir_senha_pessoa(janela, pessoa); });
    connect(janela, &DialogoPessoas::pedido_remover, this,
            [this, janela, depois = std::move(callback_atualizar_lista)](const LinhaPessoa& pessoa) {
                _remover_pessoa(janela, pessoa, depois);
            });
    _recarregar_pessoas(janela);
    janela->abrir();
    return janela;
}

// Like _recarregar_contas, this keeps the rows already shown when the reading fails.
void LoginWindow::_recarregar_pessoas(DialogoPessoas* janela) {
    std::vector<db::Linha> acessos;
    if (!tentar(janela, [&] { acessos = m_auth->listar_acessos(janela->conta_id()); })) return;
    janela->carregar(linhas_pessoas(acessos));
}

// Asks for the new password twice, then finds the person's username by id, because redefinir_admin
// takes a username and the table row has none.
void LoginWindow::_redefinir_senha_pessoa(DialogoPessoas* janela, const LinhaPessoa& pessoa) {
    const std::optional<QString> nova = dialogos().pedir_texto(
        janela, QStringLiteral("Nova senha"), QStringLiteral("Nova senha para %1:").arg(pessoa.nome), QString(), true);
    if (!nova || nova->isEmpty()) return;
    // Cancelling the confirmation does not stop the method: it goes on as an empty text, which
    // cannot equal `nova`, known to be non-empty by now.
    const QString confirmacao = dialogos()
                                    .pedir_texto(janela, QStringLiteral("Confirmar senha"),
                                                 QStringLiteral("Confirme a nova senha:"), QString(), true)
                                    .value_or(QString());
    // The success sound and message are inside the same block, so an exception from the lookup or
    // the reset skips them.
    tentar(janela, [&] {
        // Looked up now, by id: the person may have been removed meanwhile.
        QString username;
        for (const db::Linha& a : m_auth->listar_acessos(janela->conta_id()))
            if (a.inteiro(QStringLiteral("id")) == pessoa.id) username = a.texto(QStringLiteral("username"));
        // Covers both an id that is no longer in the list and a row whose username is empty.
        if (username.isEmpty()) throw Erro(QStringLiteral("Pessoa não encontrada."));
        m_auth->redefinir_admin(username, *nova, confirmacao);
        positivo();
        dialogos().informar(janela, QStringLiteral("Sucesso"),
                            QStringLiteral("Senha de %1 redefinida.").arg(pessoa.nome));
    });
}

// After a removal both lists are out of date: the people shown here, and the number of people per
// account in the dialog behind, which `depois` reloads.
void LoginWindow::_remover_pessoa(DialogoPessoas* janela, const LinhaPessoa& pessoa,
                                  const std::function<void()>& depois) {
    if (!dialogos().perguntar(janela, QStringLiteral("Confirmar"),
                              QStringLiteral("Remover '%1' desta conta?").arg(pessoa.nome)))
        return;
    // A failed removal returns before any reload, as nothing was reported as changed.
    if (!tentar(janela, [&] { m_auth->remover_acesso(pessoa.id); })) return;
    _recarregar_pessoas(janela);
    // Calling an empty std::function throws, hence the test.
    if (depois) depois();
}

}  // namespace ourivel
