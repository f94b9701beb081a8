#pragma once

#include <QByteArray>

#include <cstddef>
#include <optional>
#include <vector>

// The pure password checks of the users store, on UTF-8 bytes only, so that
// they can run on worker threads without touching the database or any object
// shared with the calling thread. AuthManager converts its texts and rows into
// these bytes on the calling thread.
//
// Hash string: "pbkdf2_sha256$" + iterations + "$" + 64 lower-case hex digits
// of PBKDF2-HMAC-SHA256 (32-byte key). Any other string is a legacy hash: the
// lower-case hex SHA-256 of salt followed by password.
namespace ourivel {

// The iteration count of every hash written now; stored hashes with fewer are
// rewritten after a successful check.
inline constexpr int PBKDF2_ITERACOES = 600000;

}  // namespace ourivel

namespace ourivel::senha {

// Above this a stored count is treated as malformed (see conferir).
inline constexpr long long ITERACOES_MAXIMAS = 10'000'000;

// The hash string for these bytes. Throws ourivel::Erro when the derivation
// cannot be done (a password beyond the library's length limit, no memory).
QByteArray hash_pbkdf2(const QByteArray& senha_utf8, const QByteArray& salt_utf8, int iteracoes);

// One hash string per (password, salt) pair, in the order given, derived on up
// to std::thread::hardware_concurrency() threads: creating an account for ten
// people otherwise costs ten derivations one after the other. Throws as
// hash_pbkdf2 does.
struct PedidoHash {
    QByteArray senha_utf8;
    QByteArray salt_utf8;
};
std::vector<QByteArray> hash_pbkdf2_varios(const std::vector<PedidoHash>& pedidos, int iteracoes);

struct Resultado {
    bool confere = false;
    bool precisa_rehash = false;
};

// Checks a password against a stored hash string. Never throws on a malformed
// hash: it simply does not match. The iteration count is read from the hash
// itself, which an attacker who can write the users file controls, so counts
// outside 1..ITERACOES_MAXIMAS are refused instead of derived.
// A match asks for a re-hash when the stored count is below PBKDF2_ITERACOES or
// the hash is legacy.
Resultado conferir(const QByteArray& senha_utf8, const QByteArray& salt_utf8, const QByteArray& password_hash);

struct Credencial {
    QByteArray salt;
    QByteArray password_hash;
};

struct Acerto {
    std::size_t indice = 0;  // position in the list given
    bool precisa_rehash = false;
};

// The first credential (lowest position) that accepts the password, as a
// sequential check in list order would find it. The derivations run on up to
// std::thread::hardware_concurrency() threads, the caller's included, because a
// wrong password otherwise costs one full derivation per person of the account.
std::optional<Acerto> primeira_que_confere(const QByteArray& senha_utf8, const std::vector<Credencial>& credenciais);

}  // namespace ourivel::senha
