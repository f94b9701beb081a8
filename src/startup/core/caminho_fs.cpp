#include "startup/core/caminho_fs.h"

#include <QFile>

#include <system_error>

namespace ourivel {

std::filesystem::path para_caminho_fs(const QString& caminho) {
#ifdef Q_OS_WIN
    return std::filesystem::path(caminho.toStdWString());
#else
    return std::filesystem::path(QFile::encodeName(caminho).toStdString());
#endif
}

QString de_caminho_fs(const std::filesystem::path& caminho) {
#ifdef Q_OS_WIN
    return QString::fromStdWString(caminho.native());
#else
    return QFile::decodeName(QByteArray::fromStdString(caminho.native()));
#endif
}

QString renomear_sobre(const QString& origem, const QString& destino) {
    std::error_code erro;
    std::filesystem::rename(para_caminho_fs(origem), para_caminho_fs(destino), erro);
    return erro ? QString::fromLocal8Bit(erro.message()) : QString();
}

}  // namespace ourivel
