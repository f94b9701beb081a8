#pragma once

#include "auth/auth_manager.h"

#include <QMainWindow>

namespace ourivel {

// The main window of a logged-in person. Placeholder until the shell exists.
class OurivelApp : public QMainWindow {
    Q_OBJECT
public:
    // Opens the person's finance store; throws Erro when it cannot be opened.
    explicit OurivelApp(const RegistroAcesso& user, QWidget* parent = nullptr);

    const RegistroAcesso& user() const { return m_user; }

private:
    RegistroAcesso m_user;
};

}  // namespace ourivel
