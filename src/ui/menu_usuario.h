#pragma once

#include <QPoint>
#include <QRect>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

class QWidget;

// The user menu opened from the person's card: a borderless window with a
// gold-bordered box and one entry per action. Interface thread only.
namespace ourivel {

inline constexpr int LARGURA_MENU_USUARIO = 260;
inline constexpr int ALTURA_MENU_USUARIO = 350;

struct EntradaMenuUsuario {
    QString texto;
    QString fundo;               // background colour of the entry (a palette colour)
    std::function<void()> acao;  // empty: shown disabled
    QString dica;                // tooltip (for the disabled ones)
};

// Where a menu `largura` pixels wide goes: its right edge at the anchor's
// right edge and its top 6 pixels under the anchor; with no anchor, 12 pixels
// inside the window's right edge and 80 under its top. Then clamped into the
// screen so that 8 <= x <= width - (largura + 8) and 8 <= y <= height - 398
// (relative to the screen's corner). All rectangles in global coordinates.
QPoint posicao_menu_usuario(const std::optional<QRect>& ancora, const QRect& janela, const QRect& tela,
                            int largura = LARGURA_MENU_USUARIO);

// The menu is LARGURA_MENU_USUARIO x ALTURA_MENU_USUARIO, wider only when an
// entry's text would not fit (the substitute font of systems without Segoe UI
// is wider than it).
// Opens the menu over `janela` (anchored to `ancora` when given) and returns
// it (objectName "menu_usuario"; entries are QPushButtons named
// "menu_usuario_<n>" from 0). It fades in over nine steps 18 ms apart and
// closes, deleting itself, as soon as it loses the focus; choosing an entry
// first closes the menu, then plays the click sound and runs the action.
QWidget* abrir_menu_usuario(QWidget* janela, QWidget* ancora, const std::vector<EntradaMenuUsuario>& entradas);

}  // namespace ourivel
