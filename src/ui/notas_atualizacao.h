#pragma once

#include "ui/dialogo.h"

#include <QString>

// The release notes of this version: shown once after an update (the first
// start of a login on a new version) and on demand from the version button
// of the menu footer. Interface thread only.
namespace ourivel {

class OurivelApp;

// The notes, paragraphs separated by an empty line, lines by a line feed.
QString texto_notas_atualizacao();

// The line under the heading: "Atualização instalada com sucesso" (with
// " • versão anterior: " and the old version when known) when shown after an
// update, "Notas da versão" when opened from the footer.
QString subtitulo_notas(bool automatico, const QString& versao_anterior);

// What the update check does with the version this login last ran.
struct DecisaoNotas {
    bool gravar_versao = false;  // store APP_VERSION
    bool mostrar = false;        // then show the notes
};
// The same version: nothing. Another one: store the running version, and
// show the notes unless there was none (a new installation or a login's
// first run).
DecisaoNotas decidir_notas(const QString& versao_instalada, const QString& versao_atual);

// The notes window ("Notas da atualização - Ourivel " + APP_VERSION, objectName
// "janela_notas_atualizacao"), modal over the main window, deleted when closed.
// objectNames: "logo_notas", "titulo_notas", "subtitulo_notas", "texto_notas",
// "botao_fechar_notas".
class JanelaNotasAtualizacao : public JanelaModal {
    Q_OBJECT
public:
    JanelaNotasAtualizacao(QWidget* pai, bool automatico, const QString& versao_anterior);
};

// Opens the notes, already shown and centred over `app`. When the window
// cannot be built, an information box "Notas da atualização" says so and
// nullptr is returned.
JanelaNotasAtualizacao* mostrar_notas_atualizacao(OurivelApp& app, bool automatico,
                                                  const QString& versao_anterior = QString());

// The update check of a new main window (decidir_notas over the login's
// app_version_instalada). A store that cannot be read or written stops it
// quietly (logged): no notes. Returns the notes window when it showed them.
JanelaNotasAtualizacao* mostrar_status_atualizacao_se_necessario(OurivelApp& app);

}  // namespace ourivel
