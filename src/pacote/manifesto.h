#pragma once

#include "auth/auth_manager.h"

#include <QByteArray>
#include <QString>

#include <vector>

// The manifest of an account package (manifest.json): which account the
// package holds and every person of it with their stored password hash.
// Pure text in and out; no file, no store.
namespace ourivel {

inline constexpr char FORMATO_PACOTE[] = "ourivel_ovk";
inline constexpr int VERSAO_PACOTE = 1;
inline constexpr int MAXIMO_ACESSOS_PACOTE = 10;

struct ManifestoPacote {
    QString formato = QLatin1String(FORMATO_PACOTE);
    int versao = VERSAO_PACOTE;
    QString nome_login;
    qint64 limite_acessos = 1;
    QString gerado_em;  // local ISO moment; empty when the package has none
    std::vector<AcessoPacote> acessos;
};

// UTF-8 JSON, non-ASCII characters as they are, indented by 2 spaces, the
// keys in this fixed order: formato, versao, nome_login, limite_acessos,
// gerado_em, acessos; each access username, nome_identificacao, salt,
// password_hash, criado_em. Other installations read the keys by name, but
// the order is part of the format people look at.
QByteArray escrever_manifesto(const ManifestoPacote& manifesto);

// Reads and checks a manifest; throws ourivel::Erro with the sentence for
// the first problem found. Packages of older installations may lack
// `versao`, `limite_acessos` (read as 1), `gerado_em`, and per access
// `username` (left empty: the store draws one), `nome_identificacao` and
// `criado_em`; everything else must be there with its type. The limit must
// be a whole number from 1 to 10, every hash in a format the users store
// checks (formato_hash_valido), and no internal user name may repeat
// (compared in full lower case). Texts are trimmed where the store trims
// them: the login name and the user names.
ManifestoPacote ler_manifesto(const QByteArray& json);

// True for "pbkdf2_sha256$" + an iteration count from 1 to the users
// store's maximum + "$" + 64 lower-case hex digits, and for a legacy hash of
// 64 lower-case hex digits. Anything else could never match a password, or
// would make the login derive an attacker's count.
bool formato_hash_valido(const QString& hash);

}  // namespace ourivel
