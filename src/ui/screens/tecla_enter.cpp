/*
 * Sees key presses before the widget they are sent to, through a filter on the whole application,
 * and runs the action for an Enter whose receiver is the target or lies inside it. The filter
 * object is a child of the target.
 */
#include "ui/screens/tecla_enter.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

namespace ourivel {

namespace {

class EnterLocal final : public QObject {
public:
    EnterLocal(QWidget* alvo, std::function<void()> acao) : QObject(alvo), m_alvo(alvo), m_acao(std::move(acao)) {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* obj, QEvent* e) override {
        if (e->type() != QEvent::KeyPress || !obj->isWidgetType() || !m_alvo) return false;
        auto* tecla = static_cast<QKeyEvent*>(e);
        if (tecla->key() != Qt::Key_Return && tecla->key() != Qt::Key_Enter) return false;
        // Keypad Enter carries KeypadModifier, so that bit is masked out; Ctrl+Enter and
        // Shift+Enter still pass through.
        if ((tecla->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return false;
        auto* w = static_cast<QWidget*>(obj);
        if (w != m_alvo && !m_alvo->isAncestorOf(w)) return false;
        if (m_acao) m_acao();
        return true;
    }

private:
    QPointer<QWidget> m_alvo;
    std::function<void()> m_acao;
};

}  // namespace

void ao_pressionar_enter(QWidget* alvo, std::function<void()> acao) {
    if (alvo) new EnterLocal(alvo, std::move(acao));
}

}  // namespace ourivel
