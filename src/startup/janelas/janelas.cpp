#include "startup/janelas/janelas.h"

#include "local/caminhos.h"
#include "startup/core/arquivo_erro.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFileInfo>
#include <QIcon>
#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <exception>
#include <utility>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace ourivel {

namespace {

// Watches every event of the application until the first paint of one window.
class VigiaPrimeiroDesenho final : public QObject {
public:
    VigiaPrimeiroDesenho(QWidget* janela, int atraso_ms, std::function<void()> acao)
        : QObject(janela), m_janela(janela), m_atraso_ms(atraso_ms), m_acao(std::move(acao)) {
        QCoreApplication::instance()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* alvo, QEvent* evento) override {
        if (evento->type() != QEvent::Paint || !m_janela || !m_acao) return false;
        auto* w = qobject_cast<QWidget*>(alvo);
        if (!w || w->window() != m_janela) return false;
        QCoreApplication::instance()->removeEventFilter(this);
        // After the paint itself: the action never runs inside a paint event.
        QTimer::singleShot(std::max(0, m_atraso_ms), m_janela.data(), std::exchange(m_acao, {}));
        deleteLater();
        return false;
    }

private:
    QPointer<QWidget> m_janela;
    int m_atraso_ms;
    std::function<void()> m_acao;
};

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

void depois_do_primeiro_desenho(QWidget* janela, int atraso_ms, std::function<void()> acao) {
    if (!janela || !acao || !QCoreApplication::instance()) return;
    new VigiaPrimeiroDesenho(janela, atraso_ms, std::move(acao));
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
        // The window is still shown, without the effect.
        qWarning("Ourivel: a janela apareceu sem o efeito de entrada: %s",
                 qUtf8Printable(mensagem_da_excecao(std::current_exception())));
        janela->setWindowOpacity(1.0);
        janela->show();
    }
}

}  // namespace ourivel
