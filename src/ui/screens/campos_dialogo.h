#pragma once

#include <QString>
#include <QStringList>

class QComboBox;
class QLabel;
class QLineEdit;
class QWidget;

// Small pieces the expense and card dialogs share over their fields.
// Interface thread only.
namespace ourivel {

struct LinhaInformativa;

// Replaces an editable drop-down's choices while the person types in it:
// the text, the caret and the selection stay as they were, and no signal of
// the box fires for the change.
void trocar_opcoes(QComboBox* caixa, const QStringList& opcoes);

// Shows a line of information: its text, and its colour through the style
// sheet's colour property.
void mostrar_linha(QLabel* rotulo, const LinhaInformativa& linha);

// The cell a builder of construtores.h made for `campo`: the field with its
// label, to hide or show together.
QWidget* celula_do_campo(QWidget* campo);
// The label of that cell.
QLabel* rotulo_do_campo(QWidget* campo);

// Puts a text in a field without any of its signals firing, so that a form
// that fills itself does not run its own reactions to typing.
void escrever(QComboBox* caixa, const QString& texto);
void escrever(QLineEdit* campo, const QString& texto);

// Turns a field and its label on or off together.
void habilitar(QWidget* campo, bool sim);

}  // namespace ourivel
