#include "local/arquivos.h"

#include <QSaveFile>

namespace ourivel {

bool gravar_arquivo_atomico(const QString& caminho, const QByteArray& conteudo) {
    QSaveFile arquivo(caminho);
    if (!arquivo.open(QIODevice::WriteOnly)) return false;
    if (arquivo.write(conteudo) != conteudo.size()) {
        arquivo.cancelWriting();
        return false;
    }
    return arquivo.commit();
}

}  // namespace ourivel
