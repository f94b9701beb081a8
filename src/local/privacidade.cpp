#include "local/privacidade.h"

#include "local/caminhos.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>
#endif

namespace ourivel {

namespace {

#ifdef Q_OS_UNIX
constexpr mode_t GRUPO_E_OUTROS = S_IRWXG | S_IRWXO;

QString texto_erro_sistema(int numero) {
    return QString::fromLocal8Bit(std::strerror(numero));
}
#endif

// One entry of the walk at start; a failure goes to the log so that a file
// left readable by others is never a silent surprise.
void apertar_ou_anotar(const QString& caminho) {
#ifdef Q_OS_UNIX
    errno = 0;
    if (tornar_privado(caminho)) return;
    const int numero = errno;
    _log_migracao(QStringLiteral("Não consegui restringir o acesso a %1: %2")
                      .arg(QDir::toNativeSeparators(caminho), texto_erro_sistema(numero)));
#else
    Q_UNUSED(caminho);
#endif
}

}  // namespace

bool tornar_privado(const QString& caminho) {
#ifdef Q_OS_UNIX
    const QByteArray nativo = QFile::encodeName(caminho);
    struct stat estado {};
    if (::lstat(nativo.constData(), &estado) != 0) return false;
    if (!S_ISREG(estado.st_mode) && !S_ISDIR(estado.st_mode)) {
        errno = EINVAL;
        return false;
    }
    if ((estado.st_mode & GRUPO_E_OUTROS) == 0) return true;
    // Between the check and the change someone able to write the folder could
    // put a link in the entry's place; the change only ever removes access, so
    // the worst that race can do is make some other file of ours private too.
    return ::chmod(nativo.constData(), estado.st_mode & 07777 & ~GRUPO_E_OUTROS) == 0;
#else
    Q_UNUSED(caminho);
    return true;
#endif
}

bool criar_pasta_privada(const QString& caminho) {
    if (!QDir().mkpath(caminho)) return false;
    // A data folder that is itself a link (moved to another disk) is private
    // where it really lies.
    const QString real = QFileInfo(caminho).canonicalFilePath();
    if (!real.isEmpty()) tornar_privado(real);
    return true;
}

bool preparar_arquivo_privado(const QString& caminho) {
#ifdef Q_OS_UNIX
    const QByteArray nativo = QFile::encodeName(caminho);
    const int fd = ::open(nativo.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) {
        ::close(fd);
        return true;
    }
    if (errno != EEXIST) return false;
    return tornar_privado(caminho);
#else
    Q_UNUSED(caminho);
    return true;
#endif
}

bool na_pasta_dados(const QString& caminho) {
    const QString pasta = QDir::cleanPath(pasta_dados_app()) + QLatin1Char('/');
    return QDir::cleanPath(QFileInfo(caminho).absoluteFilePath()).startsWith(pasta);
}

void proteger_dados_locais() {
#ifdef Q_OS_UNIX
    ::umask(GRUPO_E_OUTROS);
    const QString raiz = QFileInfo(pasta_dados_app()).canonicalFilePath();
    // A folder that does not exist yet is created under the new mask.
    if (raiz.isEmpty()) return;
    apertar_ou_anotar(raiz);
    // Links are not followed: what they point to lies outside the data folder.
    QDirIterator entradas(raiz, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                          QDirIterator::Subdirectories);
    while (entradas.hasNext()) {
        entradas.next();
        const QFileInfo info = entradas.fileInfo();
        if (info.isSymLink() || !(info.isFile() || info.isDir())) continue;
        apertar_ou_anotar(info.filePath());
    }
#endif
}

}  // namespace ourivel
