#include "auth/senha_admin.h"

#include "auth/senha.h"
#include "common/aleatorio.h"
#include "common/erro.h"
#include "local/config_instalacao.h"

namespace ourivel {

namespace {

const QString CHAVE = QString::fromLatin1(CHAVE_SENHA_ADMIN);
const QString CHAVE_HASH_ANTIGA = QString::fromLatin1(CHAVE_SENHA_ADMIN_HASH);
const QString CHAVE_SALT_ANTIGA = QString::fromLatin1(CHAVE_SENHA_ADMIN_SALT);

struct SenhaGuardada {
    QString salt;
    QString hash;
};

// The one value is the salt, "$" and the hash: salts are hexadecimal, so the
// first "$" always ends the salt, and the hash keeps its users-store form.
SenhaGuardada ler_senha_guardada() {
    const QString valor = valor_instalacao(CHAVE);
    if (valor.isEmpty()) return {valor_instalacao(CHAVE_SALT_ANTIGA), valor_instalacao(CHAVE_HASH_ANTIGA)};
    const qsizetype separador = valor.indexOf(u'$');
    if (separador < 0) return {};
    return {valor.left(separador), valor.mid(separador + 1)};
}

}  // namespace

bool senha_admin_definida() {
    return !ler_senha_guardada().hash.isEmpty();
}

void definir_senha_admin(const QString& senha, const QString& confirmacao) {
    // Characters as the person sees them, not UTF-16 units.
    if (senha.toUcs4().size() < 6) throw Erro(QStringLiteral("A senha ADM precisa ter pelo menos 6 caracteres."));
    if (senha != confirmacao) throw Erro(QStringLiteral("As senhas não coincidem."));
    const QString salt = hex_aleatorio(16);
    const QString hash = QString::fromLatin1(senha::hash_pbkdf2(senha.toUtf8(), salt.toUtf8(), PBKDF2_ITERACOES));
    // Salt and hash travel in one value of one replacement of the file: a
    // crash leaves the old pair or the new one, never a salt beside a hash it
    // was not made with, which would lock the administration for good. The
    // keys of the earlier two-key form go in the same replacement.
    if (!gravar_valores_instalacao(
            {{CHAVE, salt + u'$' + hash}, {CHAVE_SALT_ANTIGA, QString()}, {CHAVE_HASH_ANTIGA, QString()}}))
        throw Erro(QStringLiteral("Não consegui salvar a senha ADM."));
}

void alterar_senha_admin(const QString& senha_atual, const QString& nova, const QString& confirmacao) {
    if (senha_admin_definida() && !conferir_senha_admin(senha_atual))
        throw Erro(QStringLiteral("Senha ADM incorreta."));
    definir_senha_admin(nova, confirmacao);
}

bool conferir_senha_admin(const QString& texto) {
    const SenhaGuardada guardada = ler_senha_guardada();
    if (guardada.hash.isEmpty() || texto.isEmpty()) return false;
    return senha::conferir(texto.toUtf8(), guardada.salt.toUtf8(), guardada.hash.toUtf8()).confere;
}

}  // namespace ourivel
