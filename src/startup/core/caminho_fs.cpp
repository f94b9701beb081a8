/*
 * Converts paths between Qt strings and the system's own form, renames over existing files and
 * lists folders without following links. de_caminho_fs goes through de_nome_fs, so whole paths and
 * single names are decoded alike. listar_pasta has two bodies chosen at compile time, readdir on
 * Unix and std::filesystem elsewhere, and both hand each entry to the callback as a view that the
 * next entry invalidates. Failures come back as text, with empty meaning success.
 */
#include "startup/core/caminho_fs.h"

#include <QFile>

#include <system_error>

#ifdef Q_OS_UNIX
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#endif

namespace ourivel {

std::filesystem::path para_caminho_fs(const QString& caminho) {
#ifdef Q_OS_WIN
    return std::filesystem::path(caminho.toStdWString());
#else
    // encodeName gives the bytes Qt itself uses to open files, so a path reaches the same file
    // through either library.
    return std::filesystem::path(QFile::encodeName(caminho).toStdString());
#endif
}

QString de_caminho_fs(const std::filesystem::path& caminho) {
    return de_nome_fs(caminho.native());
}

QString de_nome_fs(NomeFs nome) {
#ifdef Q_OS_WIN
    return QString::fromWCharArray(nome.data(), static_cast<qsizetype>(nome.size()));
#else
    return QFile::decodeName(QByteArray(nome.data(), static_cast<qsizetype>(nome.size())));
#endif
}

QString renomear_sobre(const QString& origem, const QString& destino) {
    std::error_code erro;
    // With the error_code overload a refused rename comes back as a value instead of an exception.
    std::filesystem::rename(para_caminho_fs(origem), para_caminho_fs(destino), erro);
    return erro ? QString::fromLocal8Bit(erro.message()) : QString();
}

bool termina_em_db(NomeFs nome) {
    const size_t n = nome.size();
    // Lowers ASCII letters only, and works on both char and wchar_t names: "A.DB" passes because
    // 'D' becomes 'd' and 'B' becomes 'b'. The length test comes first, so n - 3 cannot wrap below
    // zero on short names.
    const auto baixo = [](auto c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; };
    return n >= 3 && nome[n - 3] == '.' && baixo(nome[n - 2]) == 'd' && baixo(nome[n - 1]) == 'b';
}

#ifdef Q_OS_UNIX

QString listar_pasta(const QString& pasta, const std::function<void(const EntradaPasta&)>& visitar) {
    DIR* dir = ::opendir(QFile::encodeName(pasta).constData());
    if (!dir) return QString::fromLocal8Bit(std::strerror(errno));
    const int fd = ::dirfd(dir);
    QString falha;
    for (;;) {
        // readdir returns null both at the end and on failure; only errno tells them apart, so it
        // is cleared before each call, also of what the callback may have left in it.
        errno = 0;
        const dirent* e = ::readdir(dir);
        if (!e) {
            if (errno != 0) falha = QString::fromLocal8Bit(std::strerror(errno));
            break;
        }
        const NomeFs nome(e->d_name);
        if (nome == "." || nome == "..") continue;
        unsigned char tipo = e->d_type;
        if (tipo == DT_UNKNOWN) {
            // Some file systems do not say in the listing: asked about the
            // entry itself, never about what a link points to.
            struct stat estado {};
            // An entry that cannot be asked about, such as one deleted meanwhile, is passed over
            // without failing the folder.
            if (::fstatat(fd, e->d_name, &estado, AT_SYMLINK_NOFOLLOW) != 0) continue;
            tipo = S_ISDIR(estado.st_mode)   ? DT_DIR
                   : S_ISREG(estado.st_mode) ? DT_REG
                   : S_ISLNK(estado.st_mode) ? DT_LNK
                                             : DT_UNKNOWN;
        }
        const EntradaPasta::Tipo t = tipo == DT_DIR   ? EntradaPasta::Tipo::Pasta
                                     : tipo == DT_REG ? EntradaPasta::Tipo::Arquivo
                                     : tipo == DT_LNK ? EntradaPasta::Tipo::Link
                                                      : EntradaPasta::Tipo::Outro;
        visitar(EntradaPasta{nome, t});
    }
    ::closedir(dir);
    return falha;
}

#else

QString listar_pasta(const QString& pasta, const std::function<void(const EntradaPasta&)>& visitar) {
    namespace fs = std::filesystem;
    std::error_code erro;
    fs::directory_iterator entrada(para_caminho_fs(pasta), erro);
    for (const fs::directory_iterator fim; !erro && entrada != fim; entrada.increment(erro)) {
        // Kept apart from `erro`, so an entry whose type cannot be read is visited as Outro and
        // the listing goes on.
        std::error_code erro_tipo;
        const fs::file_type tipo = entrada->symlink_status(erro_tipo).type();
        const EntradaPasta::Tipo t = tipo == fs::file_type::directory ? EntradaPasta::Tipo::Pasta
                                     : tipo == fs::file_type::regular ? EntradaPasta::Tipo::Arquivo
                                     : tipo == fs::file_type::symlink ? EntradaPasta::Tipo::Link
                                                                      : EntradaPasta::Tipo::Outro;
        // filename() returns a new path; this variable keeps it alive while the callback reads the
        // view into it.
        const auto nome = entrada->path().filename();
        visitar(EntradaPasta{NomeFs(nome.native()), t});
    }
    return erro ? QString::fromLocal8Bit(erro.message()) : QString();
}

#endif

}  // namespace ourivel
