#pragma once

#include <QString>
#include <QStringList>

class QComboBox;
class QLabel;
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

}  // namespace ourivel
