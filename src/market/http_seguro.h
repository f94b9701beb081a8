#pragma once

#include "common/erro.h"
#include "market/servicos_mercado.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QString>

// HTTPS GET for the market data, on libcurl: blocking, safe from any thread
// (no event loop, no shared state), certificate and host-name verification
// always on. A request goes out only when online searches were accepted, only
// over https and only to one of the configured service hosts; a redirect is
// followed only to https on the same host.
//
// Each call has two limits of time: `timeout` seconds for connecting and for
// any pause of the answer (the time-outs the callers name), and a total
// deadline for the whole call, redirects included, so that a server trickling
// bytes cannot hold a refresh forever. Bodies are capped.
//
// Every failure throws ErroRede carrying a complete Portuguese sentence.
namespace ourivel {

class ErroRede : public Erro {
public:
    explicit ErroRede(QString mensagem, bool certificado = false)
        : Erro(std::move(mensagem)), m_certificado(certificado) {}
    // The failure was the TLS handshake or the server's certificate.
    bool certificado() const noexcept { return m_certificado; }

private:
    bool m_certificado;
};

inline constexpr qint64 LIMITE_JSON_BYTES = 4LL * 1024 * 1024;
inline constexpr qint64 LIMITE_TEXTO_BYTES = 64LL * 1024 * 1024;

// The total deadline of a call whose caller gave only `timeout`.
inline int prazo_total_padrao(int timeout) {
    return 5 * timeout;
}

// The trust settings of every request: a CA bundle file, or the system's
// store when `ca_bundle` is empty. Verification is on in both cases.
struct ContextoTls {
    QString ca_bundle;
};
ContextoTls ssl_contexto_seguro(const ServicosMercado& servicos);

// The body parsed as JSON (UTF-8, invalid bytes dropped), at most 4 MiB.
// `prazo_total` 0 means prazo_total_padrao(timeout).
QJsonDocument http_get_json(const ServicosMercado& servicos, const QString& url, int timeout = 12, int prazo_total = 0);

// The bytes of an answer parsed as http_get_json parses them; throws ErroRede
// naming the host of `url` when they are not JSON.
QJsonDocument json_da_resposta(const QByteArray& bytes, const QString& url);

// The body as text: UTF-8 (a byte-order mark removed) when valid, else
// Latin-1. At most 64 MiB.
QString http_get_text(const ServicosMercado& servicos, const QString& url, int timeout = 18, int prazo_total = 0);

// The raw body, for the two above: `accept` is the Accept header.
QByteArray http_get_bytes(const ServicosMercado& servicos, const QString& url, const char* accept, qint64 limite,
                          int timeout, int prazo_total);

}  // namespace ourivel
