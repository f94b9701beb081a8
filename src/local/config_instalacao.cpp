#include "local/config_instalacao.h"

#include "local/caminhos.h"

#include <QDir>
#include <QSettings>
#include <QUrl>

namespace ourivel {

QString caminho_config_instalacao() {
    return QDir(pasta_dados_app()).filePath(QStringLiteral("ourivel.ini"));
}

QString valor_instalacao(const QString& chave, const QString& padrao) {
    const QSettings config(caminho_config_instalacao(), QSettings::IniFormat);
    return config.value(chave, padrao).toString();
}

bool gravar_valor_instalacao(const QString& chave, const QString& valor) {
    if (!QDir().mkpath(pasta_dados_app())) return false;
    QSettings config(caminho_config_instalacao(), QSettings::IniFormat);
    if (!config.isWritable()) return false;
    if (valor.isEmpty())
        config.remove(chave);
    else
        config.setValue(chave, valor);
    // QSettings writes through a temporary file that replaces the old one.
    config.sync();
    return config.status() == QSettings::NoError;
}

QString pagina_autor() {
    const QString texto = valor_instalacao(QString::fromLatin1(CHAVE_PAGINA_AUTOR)).trimmed();
    if (texto.isEmpty()) return QString();
    const QUrl url(texto, QUrl::StrictMode);
    const QString esquema = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() ||
        (esquema != QLatin1String("http") && esquema != QLatin1String("https")))
        return QString();
    return texto;
}

QString host_servico(const QString& servico, const QString& padrao) {
    const QString host = valor_instalacao(QString::fromLatin1(GRUPO_SERVICOS) + QLatin1Char('/') + servico).trimmed();
    return host.isEmpty() ? padrao : host;
}

}  // namespace ourivel
