/*
 * Builds the popup as a column of buttons, widens it to the longest entry text, places it and
 * fades it in through a chain of timers. The order matters: the entries are built first because
 * they settle the width, the width is needed for the position, and the window is shown at zero
 * opacity before the first fade step. The fade steps and the click handlers run later and hold a
 * QPointer to the menu, since it deletes itself on closing and may be gone by then.
 */
#include "ui/menu_usuario.h"

#include "startup/janelas/janelas.h"
#include "ui/estilo.h"
#include "ui/servicos.h"

#include <QCursor>
#include <QEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QGuiApplication>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>

namespace ourivel {

namespace {

// Closes itself when another window takes the focus.
class MenuUsuario final : public QWidget {
public:
    explicit MenuUsuario(QWidget* janela) : QWidget(janela, Qt::Popup | Qt::FramelessWindowHint) {
        setObjectName(QStringLiteral("menu_usuario"));
        setAttribute(Qt::WA_DeleteOnClose);
        setAttribute(Qt::WA_TranslucentBackground);
    }

protected:
    bool event(QEvent* e) override {
        if (e->type() == QEvent::WindowDeactivate && isVisible()) {
            // Closing waits for the next turn of the event loop, so the menu is not closed from
            // inside its own event delivery. With the menu as the timer's context, the call is
            // dropped if it is deleted first.
            QTimer::singleShot(0, this, [this] { close(); });
        }
        return QWidget::event(e);
    }
};

// Step i sets the opacity to i/8: 0 is invisible, 4 is half, 8 is opaque and ends the chain, 144
// ms after the first step. A menu closed halfway leaves a null pointer and the chain stops.
void passo_fade(QPointer<QWidget> menu, int i) {
    if (!menu) return;
    menu->setWindowOpacity(static_cast<double>(i) / 8.0);
    if (i < 8) QTimer::singleShot(18, menu.data(), [menu, i] { passo_fade(menu, i + 1); });
}

}  // namespace

QPoint posicao_menu_usuario(const std::optional<QRect>& ancora, const QRect& janela, const QRect& tela, int largura) {
    int x = 0;
    int y = 0;
    if (ancora) {
        // An anchor at x 1700 and 180 wide, with a menu of 260, gives 1700 + 180 - 260 = 1620.
        x = ancora->x() + ancora->width() - largura;
        y = ancora->y() + ancora->height() + 6;
    } else {
        x = janela.x() + janela.width() - largura - 12;
        y = janela.y() + 80;
    }
    const int x_max = tela.x() + tela.width() - (largura + 8);
    const int y_max = tela.y() + tela.height() - (ALTURA_MENU_USUARIO + 48);
    // On a 1920 x 1080 screen at the origin the limits are 1652 and 682 for a width of 260. The
    // lower bound is applied last, so on a screen too small for the menu the left and top margins
    // win.
    x = std::max(tela.x() + 8, std::min(x, x_max));
    y = std::max(tela.y() + 8, std::min(y, y_max));
    return {x, y};
}

QWidget* abrir_menu_usuario(QWidget* janela, QWidget* ancora, const std::vector<EntradaMenuUsuario>& entradas) {
    auto* menu = new MenuUsuario(janela);
    configurar_icone_janela(menu);

    auto* fora = new QVBoxLayout(menu);
    fora->setContentsMargins(0, 0, 0, 0);
    auto* caixa = new QFrame(menu);
    caixa->setObjectName(QStringLiteral("caixa_menu_usuario"));
    fora->addWidget(caixa);
    auto* v = new QVBoxLayout(caixa);
    v->setContentsMargins(12, 12, 12, 12);
    v->setSpacing(7);

    QPointer<QWidget> ptr = menu;
    int n = 0;
    int largura = LARGURA_MENU_USUARIO;
    const QFontMetrics medida(fonte(10, true));
    for (const EntradaMenuUsuario& e : entradas) {
        auto* b = new QPushButton(e.texto, caixa);
        b->setObjectName(QStringLiteral("menu_usuario_%1").arg(n++));
        b->setAutoDefault(false);
        b->setCursor(Qt::PointingHandCursor);
        // The fixed part adds up to 58 pixels, so a text wider than 202 pixels makes the menu grow
        // beyond 260. The measuring font must stay the same as the button's.
        b->setFont(fonte(10, true));
        // Box margins, border and the entry's own padding around the text.
        largura = std::max(largura, medida.horizontalAdvance(e.texto) + 2 * 12 + 2 * 2 + 2 * 12 + 6);
        b->setProperty(PROP_PAPEL, QStringLiteral("entrada_menu_usuario"));
        const QString fundo = nome_da_cor(e.fundo);
        b->setProperty(PROP_FUNDO, fundo.isEmpty() ? QStringLiteral("card_2") : fundo);
        if (!e.dica.isEmpty()) b->setToolTip(e.dica);
        if (!e.acao) {
            b->setEnabled(false);
        } else {
            // The action is copied into the handler because the entries belong to the caller and
            // may be gone when the click comes. With the window behind as context, nothing runs
            // once that window is destroyed.
            QObject::connect(b, &QPushButton::clicked, janela ? static_cast<QObject*>(janela) : b,
                             [ptr, acao = e.acao] {
                                 if (ptr) ptr->close();
                                 click();
                                 acao();
                             });
        }
        v->addWidget(b);
    }
    v->addStretch(1);
    menu->setFixedSize(largura, ALTURA_MENU_USUARIO);

    QRect tela;
    // The anchor's screen comes first, then the window's, then the primary one. With no screen the
    // rectangle stays invalid and the menu opens at the mouse pointer.
    QScreen* s = ancora ? ancora->screen() : (janela ? janela->screen() : QGuiApplication::primaryScreen());
    if (s) tela = s->geometry();
    if (tela.isValid()) {
        std::optional<QRect> r;
        if (ancora) r = QRect(ancora->mapToGlobal(QPoint(0, 0)), ancora->size());
        const QRect j = janela ? janela->frameGeometry() : tela;
        menu->move(posicao_menu_usuario(r, j, tela, largura));
    } else {
        menu->move(QCursor::pos());
    }

    menu->setWindowOpacity(0.0);
    menu->show();
    menu->raise();
    menu->activateWindow();
    passo_fade(ptr, 0);
    return menu;
}

}  // namespace ourivel
