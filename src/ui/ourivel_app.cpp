#include "ui/ourivel_app.h"

namespace ourivel {

OurivelApp::OurivelApp(const RegistroAcesso& user, QWidget* parent) : QMainWindow(parent), m_user(user) {
    setAttribute(Qt::WA_DeleteOnClose);
}

}  // namespace ourivel
