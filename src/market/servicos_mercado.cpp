/*
 * Settles which hosts and certificates a fetch uses and builds the addresses it requests. A value
 * starts with the public hosts, the installation settings then replace what they name, and
 * url_servico turns one host and a path into an https address. Host settings and full addresses go
 * through the same reduction to a lower-case host and port, so the two can be compared as plain
 * text. An empty result means the text was refused, and has to be tested for before comparing.
 */
#include "market/servicos_mercado.h"

#include "local/caminhos.h"
#include "local/config_instalacao.h"
#include "market/http_seguro.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace ourivel {

ServicosMercado::ServicosMercado()
    : host_bcb(QString::fromLatin1(HOST_PADRAO_BCB)),
      host_cotacoes(QString::fromLatin1(HOST_PADRAO_COTACOES)),
      host_cotacoes_secundario(QString::fromLatin1(HOST_PADRAO_COTACOES_SECUNDARIO)),
      host_tesouro(QString::fromLatin1(HOST_PADRAO_TESOURO)) {}

ServicosMercado servicos_mercado_instalacao(bool busca_autorizada) {
    ServicosMercado s;
    const auto host = [](const char* servico, const QString& padrao) {
        return host_servico(QString::fromLatin1(servico), padrao);
    };
    s.host_bcb = host(SERVICO_BCB, s.host_bcb);
    s.host_cotacoes = host(SERVICO_COTACOES, s.host_cotacoes);
    s.host_cotacoes_secundario = host(SERVICO_COTACOES_SECUNDARIO, s.host_cotacoes_secundario);
    s.host_tesouro = host(SERVICO_TESOURO, s.host_tesouro);
    s.ca_bundle = valor_instalacao(QString::fromLatin1(CHAVE_CA_SERVICOS)).trimmed();
    // A configured bundle is kept even when its file is not there; only a blank setting lets the
    // shipped one in.
    if (s.ca_bundle.isEmpty()) {
        const QString enviado = QDir(pasta_assets()).filePath(QStringLiteral("certificados/cacert.pem"));
        if (QFileInfo(enviado).isFile()) s.ca_bundle = enviado;
    }
    s.busca_autorizada = busca_autorizada;
    return s;
}

QString texto_busca_nao_autorizada() {
    return QStringLiteral(
        "Busca online não autorizada: aceite o termo da aba Investimentos para liberar as consultas pela "
        "internet.");
}

namespace {

QString autoridade(const QUrl& url) {
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty()) return QString();
    QString a = url.host(QUrl::FullyEncoded).toLower();
    // QUrl gives the address without brackets, and without them the port's colon could not be told
    // from the address's own.
    if (a.contains(u':')) a = u'[' + a + u']';  // an IPv6 address
    const int porta = url.port();
    // The default port is dropped so that "Exemplo:443" and "exemplo" both give "exemplo", while
    // "Exemplo:8443" gives "exemplo:8443".
    if (porta != -1 && porta != 443) a += u':' + QString::number(porta);
    return a;
}

}  // namespace

QString autoridade_de_url(const QString& url) {
    const QUrl u(url, QUrl::StrictMode);
    if (u.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0) return QString();
    return autoridade(u);
}

QString autoridade_de_host(const QString& host) {
    const QString h = host.trimmed();
    // Only a host with an optional port: a path, a query, credentials or a
    // scheme in the setting would change where requests go in ways the
    // setting's name does not say.
    for (const QChar c : h)
        if (c == u'/' || c == u'?' || c == u'#' || c == u'@' || c == u'\\' || c.isSpace()) return QString();
    if (h.isEmpty()) return QString();
    const QUrl u(QStringLiteral("https://") + h, QUrl::StrictMode);
    if (!u.path().isEmpty()) return QString();
    return autoridade(u);
}

// Nothing is put between host and path, so caminho has to begin with "/".
QString url_servico(const QString& host, const QString& caminho, const QString& consulta) {
    const QString a = autoridade_de_host(host);
    if (a.isEmpty())
        throw ErroRede(QStringLiteral("O endereço configurado para o serviço online não é válido: \"%1\". "
                                      "Corrija-o nas configurações da instalação.")
                           .arg(host));
    QString url = QStringLiteral("https://") + a + caminho;
    if (!consulta.isEmpty()) url += u'?' + consulta;
    return url;
}

}  // namespace ourivel
