#include "startup/janelas/janelas.h"

#include "local/caminhos.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFileInfo>
#include <QIcon>
#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <algorithm>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace ourivel {

namespace {

void passo_fade(QPointer<QWidget> janela, int i, int passos, int delay) {
    if (!janela) return;
    janela->setWindowOpacity(passos > 0 ? std::min(1.0, static_cast<double>(i) / passos) : 1.0);
    if (i < passos) {
        // The window is the timer's context: a window closed and destroyed
        // mid-fade takes its pending step with it.
        QTimer::singleShot(delay, janela.data(),
                           [janela, i, passos, delay] { passo_fade(janela, i + 1, passos, delay); });
    } else {
        janela->setWindowOpacity(1.0);
    }
}

}  // namespace

void configurar_icone_janela(QWidget* janela) {
    if (!janela) return;
#ifdef Q_OS_WIN
    if (QFileInfo::exists(icon_path())) {
        const QIcon ico(icon_path());
        if (!ico.isNull()) janela->setWindowIcon(ico);
    }
#endif
    if (QFileInfo::exists(logo_path())) {
        // QIcon keeps its own copy of the image, so it lives as long as the window.
        QPixmap logo;
        if (logo.load(logo_path())) janela->setWindowIcon(QIcon(logo));
    }
}

void configurar_app_id_windows() {
#ifdef Q_OS_WIN
    // Looked up at run time: the call only exists from Windows 7 on, and a
    // missing function must not stop the program from loading.
    using Definir = HRESULT(WINAPI*)(PCWSTR);
    if (HMODULE shell = LoadLibraryW(L"shell32.dll")) {
        if (auto definir = reinterpret_cast<Definir>(GetProcAddress(shell, "SetCurrentProcessExplicitAppUserModelID")))
            definir(L"Brisomar.Ourivel");
    }
#endif
}

void fade_in_janela(QWidget* janela, bool zoom, int passos, int delay) {
    if (!janela) return;
    try {
        // Lay the window out before it appears, so the first visible frame is final.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        janela->setWindowOpacity(0.0);
        janela->show();
        if (zoom) janela->showMaximized();
        passo_fade(janela, 0, passos, delay);
    } catch (...) {
        janela->setWindowOpacity(1.0);
        janela->show();
    }
}

}  // namespace ourivel
