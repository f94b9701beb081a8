#pragma once

#include <functional>

class QWidget;

namespace ourivel {

// Enter or keypad Enter on `alvo` (or on any widget inside it: a drop-down's
// text, a table's viewport) runs `acao` and goes no further. Windows give
// Enter to the nearest "Salvar"-like button (confirmar_acao); a table whose
// Enter opens the chosen row, or a field whose Enter runs its own button
// ("Consultar"), takes it here first: the handler is an application event
// filter installed after the window's, so it is asked first. It lives and
// dies with `alvo`. Interface thread only.
void ao_pressionar_enter(QWidget* alvo, std::function<void()> acao);

}  // namespace ourivel
