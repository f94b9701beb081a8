#pragma once

class QString;
class QVBoxLayout;
class QWidget;

namespace ourivel {

// Gives a screen a body that scrolls: a frameless scroll area filling `tela`,
// see-through (the content area's background picture shows behind it), whose
// inner widget (objectName `nome`) takes the returned layout. On a laptop's
// screen, or in the smallest main window, a screen taller or wider than the
// window then scrolls instead of squeezing its tables and buttons over one
// another. Interface thread only.
QVBoxLayout* corpo_rolavel(QWidget* tela, const QString& nome);

}  // namespace ourivel
