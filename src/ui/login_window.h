#pragma once

#include <QWidget>

namespace ourivel {

// The first window of the program. Placeholder until the login exists.
class LoginWindow : public QWidget {
    Q_OBJECT
public:
    explicit LoginWindow(bool usar_fade = true, QWidget* parent = nullptr);
};

}  // namespace ourivel
