#include "auth/auth_manager.h"

#include "common/erro.h"

namespace ourivel {

namespace {
[[noreturn]] void ainda_nao() { throw Erro(QStringLiteral("Operação ainda não disponível.")); }
}  // namespace

qint64 AuthManager::adicionar_acesso(qint64, const QString&, const QString&, const QString&) { ainda_nao(); }
std::vector<db::Linha> AuthManager::listar_acessos(qint64) { return {}; }
void AuthManager::remover_acesso(qint64) { ainda_nao(); }
void AuthManager::alterar_limite_acessos(qint64, const QVariant&) { ainda_nao(); }
QString AuthManager::pedir_recuperacao_por_identificacao(const QString&, const QString&) { ainda_nao(); }
void AuthManager::redefinir(const QString&, const QString&, const QString&) { ainda_nao(); }
QString AuthManager::caminho_arquivo_recuperacao(const QString&, const QString&) { return {}; }
RegistroAcesso AuthManager::atualizar_perfil(const QString&, std::optional<QString>, std::optional<QString>) {
    ainda_nao();
}
void AuthManager::redefinir_admin(const QString&, const QString&, const QString&) { ainda_nao(); }
std::vector<db::Linha> AuthManager::listar_contas() { return {}; }
QString AuthManager::renomear_conta_login(qint64, const QString&) { ainda_nao(); }
QString AuthManager::excluir_conta_admin(qint64, bool) { ainda_nao(); }
RegistroAcesso AuthManager::criar_conta_com_pessoas(const QString&, const std::vector<PessoaNova>&) { ainda_nao(); }
bool AuthManager::senha_confere_outra_pessoa(const QString&, const QString&, const QString&) { return false; }
std::optional<RegistroConta> AuthManager::conta_dona_do_arquivo(const QString&) { return std::nullopt; }

}  // namespace ourivel
