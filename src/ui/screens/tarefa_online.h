#pragma once

#include "ui/dialogo.h"

#include <QString>

#include <functional>
#include <memory>

class QObject;
class QProgressBar;

// The two waiting windows of the investments screen: the progress window of
// an online refresh whose network part runs on a worker thread, and the
// small busy window shown while a short lookup blocks the interface thread.
// Interface thread only (the worker runs only the function it is given).
namespace ourivel {

// 500 x 210, fixed size, modal over the main window: the title as heading,
// "Buscando dados online em segundo plano. Você pode cancelar a espera sem
// fechar o app.", a running bar and the red "Cancelar atualização". The
// button, Escape and closing the window all cancel: the window closes at
// once and the work's result will not be delivered. objectNames:
// "janela_progresso_online", "barra_progresso_online", "botao_cancelar_atualizacao".
class JanelaProgressoOnline : public Dialogo {
    Q_OBJECT
public:
    JanelaProgressoOnline(QWidget* janela, const QString& titulo, std::function<void()> ao_cancelar);

    // Closes the window when the work ended (not a cancel).
    void encerrar();

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    std::function<void()> m_ao_cancelar;
    QProgressBar* m_barra = nullptr;
    bool m_encerrando = false;
};

// Runs `trabalho` on a new thread behind a JanelaProgressoOnline over
// `janela`. `trabalho` must touch nothing but what it captured (no store, no
// widget). When it returns, `conclusao` runs on the interface thread with
// the error's sentence (empty when it ended well), after the window closed;
// it never runs after a cancel, nor once `contexto` (the screen that asked)
// is gone: then the window closes as cancelled. The thread is not waited for
// at exit. Returns the progress window.
JanelaProgressoOnline* executar_online_em_thread(QWidget* janela, QObject* contexto, const QString& titulo,
                                                 std::function<void()> trabalho,
                                                 std::function<void(const QString& erro)> conclusao);

// A small modal window (`largura` x 180) titled `titulo`, with `cabecalho`,
// `texto` and a running bar, shown over `pai` while `trabalho` runs on this
// thread; it closes afterwards whatever happens (an exception goes on to the
// caller). objectName "janela_ocupada".
void com_janela_ocupada(QWidget* pai, const QString& titulo, int largura, const QString& cabecalho,
                        const QString& texto, const std::function<void()>& trabalho);

}  // namespace ourivel
