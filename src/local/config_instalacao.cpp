#include "local/config_instalacao.h"

#include "local/caminhos.h"
#include "local/privacidade.h"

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

namespace {

GanchoGravacaoInstalacao& gancho_gravacao() {
    static GanchoGravacaoInstalacao gancho;
    return gancho;
}

}  // namespace

void definir_gancho_gravacao_instalacao(GanchoGravacaoInstalacao gancho) {
    gancho_gravacao() = std::move(gancho);
}

bool gravar_valor_instalacao(const QString& chave, const QString& valor) {
    return gravar_valores_instalacao({{chave, valor}});
}

bool gravar_valores_instalacao(const std::vector<std::pair<QString, QString>>& valores) {
    // Asked before QSettings holds any change: a change it held would be
    // written by its destructor anyway.
    if (gancho_gravacao() && !gancho_gravacao()()) return false;
    if (!criar_pasta_privada(pasta_dados_app())) return false;
    // QSettings replaces the file through a temporary one that takes the mode
    // of the file it replaces, so the file exists private before the first
    // write, and its secrets are never readable by others, not even briefly.
    if (!preparar_arquivo_privado(caminho_config_instalacao())) return false;
    QSettings config(caminho_config_instalacao(), QSettings::IniFormat);
    if (!config.isWritable()) return false;
    for (const auto& [chave, valor] : valores) {
        if (valor.isEmpty())
            config.remove(chave);
        else
            config.setValue(chave, valor);
    }
    // One sync, one replacement of the whole file.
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
