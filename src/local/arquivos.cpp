#include "local/arquivos.h"

#include "local/privacidade.h"

#include <QSaveFile>

namespace ourivel {

bool gravar_arquivo_atomico(const QString& caminho, const QByteArray& conteudo) {
    QSaveFile arquivo(caminho);
    // Unbuffered, so a short write (a full disk, a file size limit) shows in
    // write()'s count: Qt's buffered flush takes a partial write for success,
    // and commit() would then rename a cut file into place.
    if (!arquivo.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return false;
    // Set on the temporary file before any byte is in it; the rename keeps it.
    if (na_pasta_dados(caminho) && !arquivo.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        arquivo.cancelWriting();
        return false;
    }
    if (arquivo.write(conteudo) != conteudo.size()) {
        arquivo.cancelWriting();
        return false;
    }
    return arquivo.commit();
}

}  // namespace ourivel
