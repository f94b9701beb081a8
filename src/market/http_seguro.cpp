/*
 * Performs blocking HTTPS GETs with libcurl and hands back the body as bytes, parsed JSON or text.
 * The JSON and text fetchers both go through http_get_bytes, which checks consent and host first,
 * then runs one request per hop on a single curl handle until a 2xx answer arrives. The write
 * callback collects the body under a size cap, and a failed transfer is turned into an ErroRede by
 * one translator. Apart from the one-time libcurl set-up, state lives in the call, so calls from
 * several threads don't meet.
 */
#include "market/http_seguro.h"

#include "common/csv.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonParseError>
#include <QUrl>

#include <curl/curl.h>

#include <chrono>
#include <memory>
#include <mutex>

namespace ourivel {

namespace {

constexpr int MAXIMO_REDIRECIONAMENTOS = 5;
constexpr const char* AGENTE = "Mozilla/5.0 Ourivel/1.0";

// Must run before curl_easy_init, which would otherwise do the global set-up itself, outside this
// guard. Threads arriving during the first call wait until it has finished.
void iniciar_curl() {
    // curl_global_init is not safe to race with other threads' first use.
    static std::once_flag feito;
    std::call_once(feito, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// What the write callback fills during a transfer. `estourou` tells a stop caused by the cap from
// other write errors, which share the same curl code.
struct Corpo {
    QByteArray bytes;
    qint64 limite = 0;
    bool estourou = false;
};

// Takes a block whole or not at all, so `bytes` never exceeds `limite`. With a cap of 4194304 and
// 4194300 bytes held, a block of 4 still fits and one of 5 ends the transfer.
size_t escrever(char* dados, size_t tamanho, size_t n, void* alvo) {
    auto* corpo = static_cast<Corpo*>(alvo);
    const qint64 total = static_cast<qint64>(tamanho * n);
    if (corpo->bytes.size() + total > corpo->limite) {
        corpo->estourou = true;
        return 0;  // makes curl stop the transfer with CURLE_WRITE_ERROR
    }
    corpo->bytes.append(dados, total);
    return static_cast<size_t>(total);
}

struct LiberarCurl {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct LiberarLista {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

// Whole MiB for messages, rounded down: 4194304 gives "4", and a cap below 1 MiB would read "0".
QString mib(qint64 bytes) {
    return QString::number(bytes / (1024 * 1024));
}

// The codes that get the certificate message and set ErroRede::certificado(). A code left out here
// is reported as an ordinary network failure.
bool erro_de_tls(CURLcode c) {
    switch (c) {
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CIPHER:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_ENGINE_NOTFOUND:
        case CURLE_SSL_ENGINE_SETFAILED:
        case CURLE_SSL_ENGINE_INITFAILED:
        case CURLE_SSL_SHUTDOWN_FAILED:
        case CURLE_SSL_CRL_BADFILE:
        case CURLE_SSL_ISSUER_ERROR:
        case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        case CURLE_SSL_INVALIDCERTSTATUS:
        case CURLE_SSL_CLIENTCERT:
            return true;
        default:
            return false;
    }
}

[[noreturn]] void falhar_transferencia(CURLcode codigo, const char* detalhe_curl, const QString& host,
                                       const Corpo& corpo) {
    // curl doesn't fill the error buffer for every failure, so an empty one falls back to the
    // generic text for the code. This relies on the buffer being emptied before each hop.
    const QString detalhe = QString::fromUtf8(*detalhe_curl ? detalhe_curl : curl_easy_strerror(codigo)).trimmed();
    if (erro_de_tls(codigo))
        throw ErroRede(QStringLiteral("Falha de certificado SSL ao acessar a internet. Instale ou atualize os "
                                      "certificados de segurança do sistema (pacote ca-certificates) ou indique "
                                      "um arquivo de certificados nas configurações da instalação. Detalhe "
                                      "técnico: %1")
                           .arg(detalhe),
                       true);
    // The cap is hit in two ways: the callback refused a block, or curl itself gave up because of
    // the size limit set on the handle.
    if ((codigo == CURLE_WRITE_ERROR && corpo.estourou) || codigo == CURLE_FILESIZE_EXCEEDED)
        throw ErroRede(QStringLiteral("A resposta de %1 passou do limite de %2 MiB e foi descartada.")
                           .arg(host, mib(corpo.limite)));
    switch (codigo) {
        case CURLE_COULDNT_RESOLVE_HOST:
            throw ErroRede(QStringLiteral("Não foi possível encontrar o servidor %1. Verifique a conexão com a "
                                          "internet.")
                               .arg(host));
        case CURLE_COULDNT_CONNECT:
            throw ErroRede(QStringLiteral("Não foi possível conectar ao servidor %1. Verifique a conexão com a "
                                          "internet.")
                               .arg(host));
        case CURLE_OPERATION_TIMEDOUT:
            throw ErroRede(
                QStringLiteral("O servidor %1 não respondeu a tempo. Tente novamente mais tarde.").arg(host));
        case CURLE_PARTIAL_FILE:
        case CURLE_RECV_ERROR:
        case CURLE_GOT_NOTHING:
        case CURLE_BAD_CONTENT_ENCODING:
            throw ErroRede(QStringLiteral("A resposta de %1 chegou incompleta. Tente novamente mais tarde.").arg(host));
        default:
            throw ErroRede(QStringLiteral("Falha ao acessar %1. Detalhe técnico: %2").arg(host, detalhe));
    }
}

// The address and its host, checked against the configured services.
QString autoridade_permitida(const ServicosMercado& servicos, const QString& url) {
    const QString a = autoridade_de_url(url);
    // An address without an authority is refused before the comparison; otherwise it would match a
    // configured host whose authority is empty too.
    if (!a.isEmpty())
        for (const QString* h :
             {&servicos.host_bcb, &servicos.host_cotacoes, &servicos.host_cotacoes_secundario, &servicos.host_tesouro})
            if (autoridade_de_host(*h) == a) return a;
    throw ErroRede(QStringLiteral("Endereço recusado: só são consultados endereços https dos serviços "
                                  "configurados (%1).")
                       .arg(url.left(200)));
}

}  // namespace

// A configured path that isn't an existing file is dropped, so requests use the default trust
// store instead of failing on a bad bundle.
ContextoTls ssl_contexto_seguro(const ServicosMercado& servicos) {
    ContextoTls c;
    if (!servicos.ca_bundle.isEmpty() && QFileInfo(servicos.ca_bundle).isFile()) c.ca_bundle = servicos.ca_bundle;
    return c;
}

QByteArray http_get_bytes(const ServicosMercado& servicos, const QString& url, const char* accept, qint64 limite,
                          int timeout, int prazo_total) {
    if (!servicos.busca_autorizada) throw ErroRede(texto_busca_nao_autorizada());
    const QString host = autoridade_permitida(servicos, url);
    // To curl, a connect time-out of 0 means its own long default and a low-speed time of 0
    // switches that check off, so the value is raised to 1. This comes before the total is
    // derived: 0 becomes 1, giving 5 seconds in all.
    if (timeout <= 0) timeout = 1;
    if (prazo_total <= 0) prazo_total = prazo_total_padrao(timeout);
    iniciar_curl();

    std::unique_ptr<CURL, LiberarCurl> curl(curl_easy_init());
    if (!curl) throw ErroRede(QStringLiteral("Falha ao preparar a conexão com a internet."));
    std::unique_ptr<curl_slist, LiberarLista> cabecalhos(
        curl_slist_append(nullptr, (QByteArray("Accept: ") + accept).constData()));

    const ContextoTls tls = ssl_contexto_seguro(servicos);
    const QByteArray ca = QFile::encodeName(tls.ca_bundle);
    char detalhe[CURL_ERROR_SIZE];
    Corpo corpo;
    corpo.limite = limite;

    CURL* c = curl.get();
    // Without this curl may use signals for time-outs, which act on the whole process and are
    // unsafe with several threads.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    // Redirects are followed here, one by one, so that each target's host can
    // be checked before anything is sent to it.
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!ca.isEmpty()) curl_easy_setopt(c, CURLOPT_CAINFO, ca.constData());
    curl_easy_setopt(c, CURLOPT_USERAGENT, AGENTE);
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, cabecalhos.get());
    curl_easy_setopt(c, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, static_cast<long>(timeout));
    // Gives up when the answer stays below 1 byte per second for `timeout` seconds. A slow trickle
    // passes this test; the total deadline stops it.
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, static_cast<long>(timeout));
    // Lets curl refuse early when the server declares too large a size; the callback covers
    // answers that declare none.
    curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limite));
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, escrever);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &corpo);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, detalhe);

    using relogio_mono = std::chrono::steady_clock;
    // Fixed once, before the loop, so all hops share it: with 60 seconds in total, a first hop
    // taking 10 leaves 50000 ms for the next. The steady clock ignores changes to the system time.
    const auto fim = relogio_mono::now() + std::chrono::seconds(prazo_total);
    QByteArray endereco = url.toUtf8();
    for (int salto = 0;; ++salto) {
        const auto resta = std::chrono::duration_cast<std::chrono::milliseconds>(fim - relogio_mono::now()).count();
        // Must stop here, because a CURLOPT_TIMEOUT_MS of 0 means no limit at all.
        if (resta <= 0)
            throw ErroRede(
                QStringLiteral("O servidor %1 não respondeu a tempo. Tente novamente mais tarde.").arg(host));
        curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(resta));
        curl_easy_setopt(c, CURLOPT_URL, endereco.constData());
        // A redirect answer can have a body of its own, which must not end up in front of the
        // final one.
        corpo.bytes.clear();
        corpo.estourou = false;
        detalhe[0] = '\0';
        const CURLcode codigo = curl_easy_perform(c);
        if (codigo != CURLE_OK) falhar_transferencia(codigo, detalhe, host, corpo);

        long status = 0;
        curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
        if (status >= 300 && status < 400) {
            // curl gives the target as an absolute URL in memory owned by the handle, so it is
            // copied before the next transfer.
            char* destino = nullptr;
            curl_easy_getinfo(c, CURLINFO_REDIRECT_URL, &destino);
            const QString alvo = destino ? QString::fromUtf8(destino) : QString();
            if (alvo.isEmpty())
                throw ErroRede(QStringLiteral("O servidor %1 respondeu com o código HTTP %2 sem indicar o novo "
                                              "endereço.")
                                   .arg(host)
                                   .arg(status));
            // Compared with the first host, not the whole list: a redirect from one configured
            // service to another is refused too. That keeps `host` right in every later message.
            if (autoridade_de_url(alvo) != host)
                throw ErroRede(QStringLiteral("O servidor %1 redirecionou para um endereço não permitido (%2); só "
                                              "endereços https do mesmo serviço são seguidos.")
                                   .arg(host, alvo.left(200)));
            // Five redirects are followed, so at most six requests go out; the sixth redirect
            // arrives with `salto` at 5 and throws.
            if (salto + 1 > MAXIMO_REDIRECIONAMENTOS)
                throw ErroRede(QStringLiteral("O servidor %1 redirecionou vezes demais.").arg(host));
            endereco = alvo.toUtf8();
            continue;
        }
        if (status >= 400 || status < 200)
            throw ErroRede(QStringLiteral("O servidor %1 respondeu com erro HTTP %2.").arg(host).arg(status));
        return corpo.bytes;
    }
}

QJsonDocument http_get_json(const ServicosMercado& servicos, const QString& url, int timeout, int prazo_total) {
    return json_da_resposta(
        http_get_bytes(servicos, url, "application/json,text/plain,*/*", LIMITE_JSON_BYTES, timeout, prazo_total),
        url);
}

QJsonDocument json_da_resposta(const QByteArray& bytes, const QString& url) {
    // Invalid bytes are dropped rather than failing the whole answer: a
    // stray byte in a company name must not cost the quote beside it.
    QString texto = QString::fromUtf8(bytes);
    // fromUtf8 has turned invalid bytes into this character; a genuine one in the answer is
    // dropped as well.
    texto.remove(QChar::ReplacementCharacter);
    QJsonParseError erro;
    const QJsonDocument doc = QJsonDocument::fromJson(texto.toUtf8(), &erro);
    // The reported position counts bytes of the cleaned text, so it can differ from the position
    // in the raw answer.
    if (erro.error != QJsonParseError::NoError)
        throw ErroRede(QStringLiteral("A resposta de %1 não é um JSON válido (%2 na posição %3).")
                           .arg(autoridade_de_url(url), erro.errorString())
                           .arg(erro.offset));
    return doc;
}

QString http_get_text(const ServicosMercado& servicos, const QString& url, int timeout, int prazo_total) {
    const QByteArray bytes =
        http_get_bytes(servicos, url, "text/csv,text/plain,*/*", LIMITE_TEXTO_BYTES, timeout, prazo_total);
    return csv::decodificar_utf8_ou_latin1(bytes);
}

}  // namespace ourivel
