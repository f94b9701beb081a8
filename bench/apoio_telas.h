#pragma once

// What the screen benchmarks share: a main window over a demo file, shown on
// the offscreen screen, and the wait that lets deleted screens and queued
// events go before the next timed run.

#include "auth/auth_manager.h"
#include "ui/ourivel_app.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>

#include <chrono>
#include <memory>

namespace ourivel::bench {

inline double segundos_desde(std::chrono::steady_clock::time_point inicio) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
}

inline void assentar(int ms = 0) {
    QElapsedTimer t;
    t.start();
    do {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    } while (t.elapsed() < ms);
}

// The login of the demo person "Ana" over `arquivo`. A benchmark's window
// closing must not end the benchmark, so the program's exit is switched off.
inline RegistroAcesso acesso_demo(const QString& arquivo) {
    RegistroAcesso u;
    u.id = 1;
    u.username = QStringLiteral("ana");
    u.display_name = QStringLiteral("Ana");
    u.conta_id = 1;
    u.db_path = arquivo;
    OurivelApp::encerrar_programa = [] {};
    return u;
}

// The main window of the demo person "Ana" over `arquivo`, 1920 x 1080.
inline std::unique_ptr<OurivelApp> nova_janela(const QString& arquivo) {
    auto janela = std::make_unique<OurivelApp>(acesso_demo(arquivo));
    janela->setAttribute(Qt::WA_DeleteOnClose, false);
    janela->resize(1920, 1080);
    janela->show();
    assentar();
    return janela;
}

}  // namespace ourivel::bench
