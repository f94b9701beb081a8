#include "auth/senha_admin.h"

#include "auth/senha.h"
#include "common/aleatorio.h"
#include "common/erro.h"
#include "local/config_instalacao.h"

namespace ourivel {

namespace {

const QString CHAVE_HASH = QString::fromLatin1(CHAVE_SENHA_ADMIN_HASH);
const QString CHAVE_SALT = QString::fromLatin1(CHAVE_SENHA_ADMIN_SALT);

}  // namespace

bool senha_admin_definida() {
    return !valor_instalacao(CHAVE_HASH).isEmpty();
}

void definir_senha_admin(const QString& senha, const QString& confirmacao) {
    // Characters as the person sees them, not UTF-16 units.
    if (senha.toUcs4().size() < 6) throw Erro(QStringLiteral("A senha ADM precisa ter pelo menos 6 caracteres."));
    if (senha != confirmacao) throw Erro(QStringLiteral("As senhas não coincidem."));
    const QString salt = hex_aleatorio(16);
    const QString hash = QString::fromLatin1(senha::hash_pbkdf2(senha.toUtf8(), salt.toUtf8(), PBKDF2_ITERACOES));
    // The salt goes first: a hash never sits beside a salt it was not made with
    // for longer than one write.
    if (!gravar_valor_instalacao(CHAVE_SALT, salt) || !gravar_valor_instalacao(CHAVE_HASH, hash))
        throw Erro(QStringLiteral("Não consegui salvar a senha ADM."));
}

void alterar_senha_admin(const QString& senha_atual, const QString& nova, const QString& confirmacao) {
    if (senha_admin_definida() && !conferir_senha_admin(senha_atual))
        throw Erro(QStringLiteral("Senha ADM incorreta."));
    definir_senha_admin(nova, confirmacao);
}

bool conferir_senha_admin(const QString& texto) {
    const QString hash = valor_instalacao(CHAVE_HASH);
    if (hash.isEmpty() || texto.isEmpty()) return false;
    return senha::conferir(texto.toUtf8(), valor_instalacao(CHAVE_SALT).toUtf8(), hash.toUtf8()).confere;
}

}  // namespace ourivel
