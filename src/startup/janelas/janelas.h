#pragma once

#include <functional>

class QWidget;

// Helpers every top-level window and dialog of the program uses. Interface
// thread only.
namespace ourivel {

// Gives the window the program's icon: on Windows first the .ico asset, then
// logo.png, which the window's dialogs and child windows inherit through their
// parent. A missing or unreadable file leaves the platform's default icon.
void configurar_icone_janela(QWidget* janela);

// On Windows, the explicit process identity "Brisomar.Ourivel", so that the
// taskbar groups the windows under the program's icon. Elsewhere nothing;
// failures are ignored.
void configurar_app_id_windows();

// Shows a window that was built hidden, fading it in: opacity 0, shown (and
// maximised when `zoom`), then min(1, i / passos) for i = 0..passos, one step
// every `delay` ms, ending at full opacity. The steps stop by themselves when
// the window is destroyed first.
void fade_in_janela(QWidget* janela, bool zoom = false, int passos = 14, int delay = 18);

// Runs `acao` once, `atraso_ms` after the first paint event of `janela` or of
// any widget inside it (a central widget may cover the window itself). Work
// that would delay what the person first sees waits here. Nothing runs when
// the window is destroyed before it is painted.
void depois_do_primeiro_desenho(QWidget* janela, int atraso_ms, std::function<void()> acao);

}  // namespace ourivel
