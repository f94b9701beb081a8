#pragma once

#include <QByteArray>
#include <QString>

namespace ourivel {

// Writes a whole file through a temporary file beside it that is then renamed
// over the old one, so a reader never sees half a file and a failed write keeps
// the previous content. A file inside the data folder is written with access
// for its owner only (0600) whatever the umask, already while it is a
// temporary file; elsewhere an existing file keeps its mode. Returns false when
// the file could not be written.
bool gravar_arquivo_atomico(const QString& caminho, const QByteArray& conteudo);

}  // namespace ourivel
