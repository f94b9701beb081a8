#include "auth/senha.h"

#include "common/erro.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <climits>
#include <exception>
#include <memory>
#include <system_error>
#include <thread>

namespace ourivel::senha {

namespace {

constexpr int TAMANHO_CHAVE = 32;
const QByteArray PREFIXO = QByteArrayLiteral("pbkdf2_sha256$");

// The derived key as 64 lower-case hex digits; empty when OpenSSL refuses.
QByteArray derivar_hex(const QByteArray& senha, const QByteArray& salt, int iteracoes) {
    if (senha.size() > INT_MAX || salt.size() > INT_MAX || iteracoes <= 0) return {};
    unsigned char chave[TAMANHO_CHAVE];
    // The length is always given, so a password with a NUL inside is derived
    // whole instead of being cut at the first zero byte.
    if (PKCS5_PBKDF2_HMAC(senha.constData(), static_cast<int>(senha.size()),
                          reinterpret_cast<const unsigned char*>(salt.constData()), static_cast<int>(salt.size()),
                          iteracoes, EVP_sha256(), TAMANHO_CHAVE, chave) != 1)
        return {};
    const QByteArray hex = QByteArray(reinterpret_cast<const char*>(chave), TAMANHO_CHAVE).toHex();
    OPENSSL_cleanse(chave, sizeof chave);
    return hex;
}

QByteArray sha256_hex(const QByteArray& primeiro, const QByteArray& segundo) {
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int tamanho = 0;
    if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr) != 1 ||
        EVP_DigestUpdate(ctx.get(), primeiro.constData(), static_cast<size_t>(primeiro.size())) != 1 ||
        EVP_DigestUpdate(ctx.get(), segundo.constData(), static_cast<size_t>(segundo.size())) != 1 ||
        EVP_DigestFinal_ex(ctx.get(), digest, &tamanho) != 1)
        return {};
    return QByteArray(reinterpret_cast<const char*>(digest), static_cast<int>(tamanho)).toHex();
}

// Equal-length texts are compared without an early exit, so the time taken
// tells nothing about how many leading characters were right. A stored text of
// another length can never match; only that length, not its content, shows.
bool iguais_em_tempo_constante(const QByteArray& calculado, const QByteArray& guardado) {
    if (calculado.isEmpty() || calculado.size() != guardado.size()) return false;
    return CRYPTO_memcmp(calculado.constData(), guardado.constData(), static_cast<size_t>(calculado.size())) == 0;
}

// The stored count, when it is a whole number we are willing to derive with.
std::optional<int> ler_iteracoes(const char* inicio, const char* fim) {
    long long n = 0;
    const auto [resto, erro] = std::from_chars(inicio, fim, n);
    if (erro != std::errc() || resto != fim || inicio == fim) return std::nullopt;
    if (n <= 0 || n > ITERACOES_MAXIMAS) return std::nullopt;
    return static_cast<int>(n);
}

// Runs passo(i) for i = 0..n-1 on up to one thread per core, the caller's
// among them, handing positions out in ascending order; passo returns false to
// stop its own thread (every later position would be skipped too). Each key
// derivation is indivisible and slow, so this is where the cores help. The
// first failure stops every thread and is rethrown here, once all have ended.
template <typename Passo>
void em_paralelo(std::size_t n, Passo passo) {
    if (n == 0) return;
    std::atomic<std::size_t> proximo{0};
    std::atomic<bool> falhou{false};
    std::exception_ptr erro;
    auto trabalhar = [&]() noexcept {
        try {
            for (;;) {
                const std::size_t i = proximo.fetch_add(1);
                if (i >= n || falhou.load() || !passo(i)) return;
            }
        } catch (...) {
            // Only the first failure is kept; the joins publish it to the caller.
            if (!falhou.exchange(true)) erro = std::current_exception();
        }
    };
    {
        const std::size_t nucleos = std::max(1u, std::thread::hardware_concurrency());
        const std::size_t ajudantes = std::min(n, nucleos) - 1;
        std::vector<std::jthread> threads;
        threads.reserve(ajudantes);
        for (std::size_t k = 0; k < ajudantes; ++k) {
            try {
                threads.emplace_back(trabalhar);
            } catch (const std::system_error& e) {
                // Fewer threads only make it slower; the caller still works.
                qWarning("Ourivel: conferência de senhas com menos linhas de execução: %s", e.what());
                break;
            }
        }
        trabalhar();
    }  // the jthreads join here
    if (erro) std::rethrow_exception(erro);
}

}  // namespace

QByteArray hash_pbkdf2(const QByteArray& senha_utf8, const QByteArray& salt_utf8, int iteracoes) {
    const QByteArray hex = derivar_hex(senha_utf8, salt_utf8, iteracoes);
    if (hex.isEmpty()) throw Erro(QStringLiteral("Não consegui proteger a senha. Tente de novo."));
    return PREFIXO + QByteArray::number(iteracoes) + '$' + hex;
}

std::vector<QByteArray> hash_pbkdf2_varios(const std::vector<PedidoHash>& pedidos, int iteracoes) {
    std::vector<QByteArray> hashes(pedidos.size());
    em_paralelo(pedidos.size(), [&](std::size_t i) {
        hashes[i] = hash_pbkdf2(pedidos[i].senha_utf8, pedidos[i].salt_utf8, iteracoes);
        return true;
    });
    return hashes;
}

Resultado conferir(const QByteArray& senha_utf8, const QByteArray& salt_utf8, const QByteArray& password_hash) {
    if (!password_hash.startsWith(PREFIXO)) {
        const bool confere = iguais_em_tempo_constante(sha256_hex(salt_utf8, senha_utf8), password_hash);
        return {confere, confere};
    }
    // Split at the first two '$': prefix, count, key (the key keeps any later '$').
    const qsizetype inicio_contagem = PREFIXO.size();
    const qsizetype fim_contagem = password_hash.indexOf('$', inicio_contagem);
    if (fim_contagem < 0) return {};
    const char* base = password_hash.constData();
    const std::optional<int> iteracoes = ler_iteracoes(base + inicio_contagem, base + fim_contagem);
    if (!iteracoes) return {};
    const QByteArray chave_guardada = password_hash.mid(fim_contagem + 1);
    const bool confere = iguais_em_tempo_constante(derivar_hex(senha_utf8, salt_utf8, *iteracoes), chave_guardada);
    return {confere, confere && *iteracoes < PBKDF2_ITERACOES};
}

std::optional<Acerto> primeira_que_confere(const QByteArray& senha_utf8, const std::vector<Credencial>& credenciais) {
    const std::size_t n = credenciais.size();
    if (n == 0) return std::nullopt;

    std::vector<Resultado> resultados(n);
    // Lowest matching position found so far (n = none). Positions are handed
    // out in ascending order and only those above a known match are skipped, so
    // every position below the final answer has been checked: the answer is the
    // one a sequential loop would give.
    std::atomic<std::size_t> melhor{n};
    em_paralelo(n, [&](std::size_t i) {
        if (i >= melhor.load()) return false;
        resultados[i] = conferir(senha_utf8, credenciais[i].salt, credenciais[i].password_hash);
        if (resultados[i].confere) {
            std::size_t atual = melhor.load();
            while (i < atual && !melhor.compare_exchange_weak(atual, i)) {
            }
        }
        return true;
    });

    const std::size_t i = melhor.load();
    if (i >= n) return std::nullopt;
    return Acerto{i, resultados[i].precisa_rehash};
}

}  // namespace ourivel::senha
