#include "ui/login_window.h"

namespace ourivel {

LoginWindow::LoginWindow(bool usar_fade, QWidget* parent) : QWidget(parent) {
    Q_UNUSED(usar_fade);
    setAttribute(Qt::WA_DeleteOnClose);
}

}  // namespace ourivel
