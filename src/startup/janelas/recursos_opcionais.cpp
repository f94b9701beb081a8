/*
 * Probes the PNG decoder, the pictures and the sounds, and returns the result as independent
 * flags.
 */
#include "startup/janelas/recursos_opcionais.h"

#include "local/caminhos.h"

#include <QFileInfo>
#include <QImageReader>

namespace ourivel {

namespace {

bool imagem_legivel(const QString& caminho) {
    return QFileInfo::exists(caminho) && QImageReader(caminho).canRead();
}

}  // namespace

RecursosOpcionais sondar_recursos_opcionais() {
    RecursosOpcionais r;
    r.leitor_imagens = QImageReader::supportedImageFormats().contains("png");
    // Without a PNG decoder the && stops first, so logo and fundo stay false whatever the files
    // hold.
    r.logo = r.leitor_imagens && imagem_legivel(logo_path());
    r.fundo = r.leitor_imagens && imagem_legivel(background_path());
    r.sons = QFileInfo::exists(click_sound()) && QFileInfo::exists(success_sound()) && QFileInfo::exists(error_sound());
    return r;
}

}  // namespace ourivel
