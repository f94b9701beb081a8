#include "ui/screens/rolagem_tela.h"

#include <QFrame>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QWidget>

namespace ourivel {

QVBoxLayout* corpo_rolavel(QWidget* tela, const QString& nome) {
    auto* fora = new QVBoxLayout(tela);
    fora->setContentsMargins(0, 0, 0, 0);
    auto* rolagem = new QScrollArea(tela);
    rolagem->setObjectName(nome + QStringLiteral("_rolagem"));
    rolagem->setWidgetResizable(true);
    rolagem->setFrameShape(QFrame::NoFrame);
    auto* miolo = new QWidget(rolagem);
    miolo->setObjectName(nome);
    rolagem->setWidget(miolo);
    // After setWidget, which turns the widget's own fill on.
    miolo->setAutoFillBackground(false);
    rolagem->viewport()->setAutoFillBackground(false);
    fora->addWidget(rolagem);
    auto* v = new QVBoxLayout(miolo);
    // Clear of the vertical scroll bar when it shows.
    v->setContentsMargins(0, 0, 4, 0);
    return v;
}

}  // namespace ourivel
