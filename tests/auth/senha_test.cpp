/*
 * Checks how passwords are hashed, how a stored hash is verified, and which entry of a credential
 * list a password opens. The first test pins a new hash to a key derived outside the program. The
 * second holds password, salt and stored text against the two answers of verificar_senha: does it
 * match, and should it be hashed again. The third sends whole lists through primeira_que_confere
 * and compares the index that comes back. A stored hash reads prefix$count$key and carries its own
 * iteration count, so most rows use a cheap count of 1000.
 */
#include "auth/senha.h"

#include "auth/auth_manager.h"
#include "auth_apoio.h"

#include <gtest/gtest.h>

#include <vector>

namespace ourivel {
namespace {

using teste::hash_com_iteracoes;
using teste::hash_legado;

// What `openssl kdf -keylen 32 -kdfopt digest:SHA256 -kdfopt pass:senha123
// -kdfopt salt:0123456789abcdef0123456789abcdef -kdfopt iter:600000 PBKDF2`
// prints, without the colons and in lower case.
constexpr const char* CHAVE_OPENSSL = "5a4ac03cac08be0b46933a9659cb1efeba3f906f3547bd1a1016fbb9f027634c";

TEST(HashSenha, IgualAoDerivadoPeloOpensslEAceitoSemRehash) {
    // The 32 characters go in as text, as the openssl salt: option takes them. Decoding them from
    // hex into 16 bytes first would give another key.
    const QString salt = QStringLiteral("0123456789abcdef0123456789abcdef");
    const QString hash = AuthManager::hash_senha(QStringLiteral("senha123"), salt);
    EXPECT_EQ(hash, QStringLiteral("pbkdf2_sha256$600000$") + QLatin1String(CHAVE_OPENSSL));
    // The pair is (matches, needs rehash). A hash made at the current count must not ask to be
    // made again.
    EXPECT_EQ(AuthManager::verificar_senha(QStringLiteral("senha123"), salt, hash), std::make_pair(true, false));
}

TEST(VerificarSenha, FormatosAtualLegadoEMalformados) {
    const QString salt = QStringLiteral("sal");
    const QString senha = QStringLiteral("segredo");
    const QString atual = hash_com_iteracoes(senha, salt, 1000);
    // Field 2 onwards is the key: "pbkdf2_sha256$1000$<key>" splits into prefix, count and key.
    // The rows with a bad count reuse this correct key, so the count alone has to get them
    // refused.
    const QString chave = atual.section(QLatin1Char('$'), 2);
    // The explicit length 5 keeps the NUL and the "cd" after it; without it the conversion would
    // stop at "ab".
    const QString nul = QString::fromUtf8("ab\0cd", 5);
    const QString mega = QString(1 << 20, QLatin1Char('x'));
    // The "x" keeps the high and low surrogates from forming a valid pair, so each stands alone.
    const QString surrogate = QString(QChar(0xD800)) + QStringLiteral("x") + QChar(0xDC00);

    // A refused hash expects rehash false in every row. The counts show that rehash means "below
    // the current count", not "different from it": 1000 asks for it, 600001 does not. The legacy
    // form asks for it whenever the password is right.
    const struct {
        const char* nome;
        QString senha;
        QString hash;
        bool confere;
        bool rehash;
    } casos[] = {
        {"atual com menos iterações pede rehash", senha, atual, true, true},
        {"atual com senha errada", QStringLiteral("Segredo"), atual, false, false},
        {"atual com outro sal", senha, hash_com_iteracoes(senha, QStringLiteral("sal2"), 1000), false, false},
        {"acima da contagem atual não pede rehash", senha, hash_com_iteracoes(senha, salt, 600001), true, false},
        {"legado certo sempre pede rehash", senha, hash_legado(senha, salt), true, true},
        {"legado errado", QStringLiteral("outra"), hash_legado(senha, salt), false, false},
        {"hash vazio", senha, QString(), false, false},
        {"só o prefixo", senha, QStringLiteral("pbkdf2_sha256$"), false, false},
        {"prefixo sem o último $", senha, QStringLiteral("pbkdf2_sha256$1000"), false, false},
        {"contagem que não é número", senha, QStringLiteral("pbkdf2_sha256$mil$") + chave, false, false},
        {"contagem vazia", senha, QStringLiteral("pbkdf2_sha256$$") + chave, false, false},
        {"contagem com espaço", senha, QStringLiteral("pbkdf2_sha256$ 1000$") + chave, false, false},
        {"contagem zero", senha, QStringLiteral("pbkdf2_sha256$0$") + chave, false, false},
        {"contagem negativa", senha, QStringLiteral("pbkdf2_sha256$-1000$") + chave, false, false},
        {"contagem que estoura", senha, QStringLiteral("pbkdf2_sha256$99999999999999999999999$") + chave, false, false},
        // Deriving this would hang the login for minutes.
        {"contagem absurda", senha, QStringLiteral("pbkdf2_sha256$2000000000$") + chave, false, false},
        {"chave vazia", senha, QStringLiteral("pbkdf2_sha256$1000$"), false, false},
        {"chave cortada", senha, atual.chopped(1), false, false},
        {"chave com sobra depois de outro $", senha, atual + QStringLiteral("$00"), false, false},
        {"chave em maiúsculas", senha, QStringLiteral("pbkdf2_sha256$1000$") + chave.toUpper(), false, false},
        {"senha com NUL inteira", nul, hash_com_iteracoes(nul, salt, 1000), true, true},
        {"senha cortada no NUL não serve", QStringLiteral("ab"), hash_com_iteracoes(nul, salt, 1000), false, false},
        {"senha de 1 MB", mega, hash_com_iteracoes(mega, salt, 1000), true, true},
        {"senha de 1 MB errada no fim", mega.chopped(1) + QLatin1Char('y'), hash_com_iteracoes(mega, salt, 1000),
         false, false},
        {"surrogates soltos", surrogate, hash_com_iteracoes(surrogate, salt, 1000), true, true},
        {"senha vazia", QString(), hash_com_iteracoes(QString(), salt, 1000), true, true},
    };
    for (const auto& caso : casos) {
        // The same salt goes in for each row, so the "outro sal" row has a hash made with "sal2"
        // but checked with "sal".
        const auto [confere, rehash] = AuthManager::verificar_senha(caso.senha, salt, caso.hash);
        EXPECT_EQ(confere, caso.confere) << caso.nome;
        EXPECT_EQ(rehash, caso.rehash) << caso.nome;
    }
}

// The derivations run on several threads; the answer must still be the first
// matching position, even when a later match finishes long before it.
TEST(PrimeiraQueConfere, PrimeiraPosicaoVenceComoNumLaco) {
    const QByteArray salt = QByteArrayLiteral("sal");
    // The count is a parameter so that entries of one list can differ in how long they take to
    // check.
    auto credencial = [&](const char* senha, int iteracoes) {
        return senha::Credencial{salt, senha::hash_pbkdf2(QByteArray(senha), salt, iteracoes)};
    };
    // com_a_senha must be in ascending order, because its front() is taken as the first match. For
    // ({2, 7}, 10, 200000), position 2 is derived at 200000 iterations and position 7 and all the
    // others at 1000. With an empty list iteracoes_lentas is not used, which is why those rows
    // pass 0.
    auto lista = [&](std::vector<int> com_a_senha, std::size_t tamanho, int iteracoes_lentas) {
        std::vector<senha::Credencial> cs;
        for (std::size_t i = 0; i < tamanho; ++i) {
            const bool tem = std::find(com_a_senha.begin(), com_a_senha.end(), static_cast<int>(i)) != com_a_senha.end();
            // The first match is the slowest to derive, so a worker that took a
            // later position finishes first.
            const bool primeira = !com_a_senha.empty() && static_cast<int>(i) == com_a_senha.front();
            cs.push_back(credencial(tem ? "certa" : "outra", primeira ? iteracoes_lentas : 1000));
        }
        return cs;
    };
    const struct {
        const char* nome;
        std::vector<senha::Credencial> credenciais;
        std::optional<std::size_t> esperado;
    } casos[] = {
        {"lista vazia", {}, std::nullopt},
        {"uma só, errada", lista({}, 1, 0), std::nullopt},
        {"dez, nenhuma", lista({}, 10, 0), std::nullopt},
        {"dez, a primeira", lista({0}, 10, 1000), 0},
        {"dez, a última", lista({9}, 10, 1000), 9},
        {"duas iguais: a mais lenta vem antes", lista({2, 7}, 10, 200000), 2},
        {"malformadas no meio", [&] {
             // The broken entries sit at 3 and 5, before the match at 8, so the search has to pass
             // over them instead of stopping or throwing. The count 9000000000 does not fit in 32
             // bits.
             auto cs = lista({8}, 10, 1000);
             cs[3].password_hash = "pbkdf2_sha256$abc$";
             cs[5].password_hash = "pbkdf2_sha256$9000000000$00";
             return cs;
         }(), 8},
    };
    for (const auto& caso : casos) {
        const std::optional<senha::Acerto> acerto = senha::primeira_que_confere("certa", caso.credenciais);
        // Must come before the comparison below: with both sides known to agree, *caso.esperado is
        // read only when it holds a value.
        ASSERT_EQ(acerto.has_value(), caso.esperado.has_value()) << caso.nome;
        if (acerto) {
            EXPECT_EQ(acerto->indice, *caso.esperado) << caso.nome;
            // The matching entries use 1000 or 200000 iterations, both below the current 600000,
            // so each one has to ask for a rehash.
            EXPECT_TRUE(acerto->precisa_rehash) << caso.nome;
        }
    }
}

}  // namespace
}  // namespace ourivel
