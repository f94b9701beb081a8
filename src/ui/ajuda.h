#pragma once

#include "ui/dialogo.h"

#include <QPointer>
#include <QString>

class QPlainTextEdit;

// The help of the program, over the login window ("Ajuda e suporte", "?")
// or over the main window (its menu entry "Ajuda"). Interface thread only.
namespace ourivel {

// The help text, paragraphs separated by an empty line, lines by a line feed.
QString texto_ajuda();

// A read-only text of the guide windows: plain text wrapped by words at
// `pontos` points, at least `linhas` lines high (0: no minimum).
QPlainTextEdit* texto_de_leitura(QWidget* pai, const QString& texto, int pontos, int linhas = 0);
// Moves a guide window to the middle of `base` (nothing when `base` is null).
void centralizar_sobre(QWidget* janela, const QWidget* base);

// "Ajuda - Ourivel" (objectName "janela_ajuda"), modal, 680 x 540 (at least
// 620 x 500), deleted when closed. "Abrir site oficial" opens the maker's web
// page of this installation (disabled when none is set); "Repetir tutorial"
// over the main window marks the tutorials as not seen, closes the help and
// opens the first-run tutorial 150 ms later on the main window's timer; over
// the login window it only closes the help.
// objectNames: "titulo_ajuda", "texto_ajuda", "botao_site_oficial",
// "botao_repetir_tutorial", "botao_fechar_ajuda".
class JanelaAjuda : public JanelaModal {
    Q_OBJECT
public:
    explicit JanelaAjuda(QWidget* master);

    void repetir_tutorial();

private:
    QPointer<QWidget> m_master;
};

// Opens the help over `master` (the login window or the main window), shown.
JanelaAjuda* abrir_janela_ajuda(QWidget* master);

}  // namespace ourivel
