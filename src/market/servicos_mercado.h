#pragma once

#include <QString>

// Where the market data comes from and whether it may be fetched at all: the
// hosts of the three online services, the CA bundle their certificates are
// checked against, and the person's consent to online searches. A plain value
// read on the caller's thread and handed to the fetches, so that a worker
// thread never reads a settings file or the finance store.
namespace ourivel {

struct ServicosMercado {
    // "host" or "host:porta" of each service; requests go over https only and
    // only to these hosts.
    QString host_bcb;
    QString host_cotacoes;
    QString host_cotacoes_secundario;
    QString host_tesouro;
    // A PEM bundle trusted instead of the system's store; empty, or a file
    // that is not there, means the system's store.
    QString ca_bundle;
    // The person accepted online searches (the login's "investimentos_termo_aceito"
    // is "1"). Without it no request goes out and every fetch says why.
    bool busca_autorizada = false;

    // The public hosts, the system's trust store, no consent.
    ServicosMercado();
};

// The hosts and CA bundle of the installation settings (absent keys give the
// public hosts; without a configured bundle, the one shipped in the assets
// folder when it is there), with the consent the caller read from the login's
// settings. Reads the settings file: call it on the thread that starts the
// fetch, never on a worker.
ServicosMercado servicos_mercado_instalacao(bool busca_autorizada);

// The sentence every fetch returns or throws when online searches were not
// accepted.
QString texto_busca_nao_autorizada();

// "https://" + host + caminho (+ "?" + consulta when not empty). The path and
// query must already be encoded. Throws ErroRede when the host setting is not
// a host name or address with an optional port.
QString url_servico(const QString& host, const QString& caminho, const QString& consulta = QString());

// The host and port an address points at, lower case, without the default
// https port: the form in which addresses and settings are compared. Empty
// when the text is not an address or host setting of that shape.
QString autoridade_de_url(const QString& url);
QString autoridade_de_host(const QString& host);

}  // namespace ourivel
