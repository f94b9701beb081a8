#pragma once

#include <QString>

// The administrator password of the login window ("Ver usuários"). There is no
// built-in one: the person who first opens the administration sets it. It is
// kept in the installation settings (config_instalacao.h) as a PBKDF2 hash in
// the users-store format with its own salt, never as the clear text: one value,
// salt + "$" + hash, under CHAVE_SENHA_ADMIN. Files of the earlier form, salt
// and hash under two keys, are still read while that value is absent.
namespace ourivel {

// True when an administrator password is configured.
bool senha_admin_definida();

// Sets the administrator password. Throws ourivel::Erro with
// "A senha ADM precisa ter pelo menos 6 caracteres." or
// "As senhas não coincidem.", or when the settings file cannot be written.
// It replaces any existing password without asking for it: callers that let
// someone change an existing password check conferir_senha_admin first (or
// use alterar_senha_admin).
void definir_senha_admin(const QString& senha, const QString& confirmacao);

// Changes an existing password after checking the current one
// ("Senha ADM incorreta." when it does not match).
void alterar_senha_admin(const QString& senha_atual, const QString& nova, const QString& confirmacao);

// The typed text compared exactly (no trimming) with the configured password,
// through the hash check in constant time. False when none is configured.
bool conferir_senha_admin(const QString& texto);

}  // namespace ourivel
