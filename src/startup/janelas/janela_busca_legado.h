#pragma once

#include "startup/core/migracao_legada.h"

#include <QDialog>

#include <atomic>
#include <functional>

class QCloseEvent;
class QPushButton;

// The small window of the deep search for older installations' databases,
// which runs before the login window exists and can take up to 14 seconds.
// Interface thread only.
namespace ourivel {

// "Procurando dados de versões anteriores…" with a "Pular" button. Pressing
// it, closing the window or Esc asks once for the search to end (pular); the
// window stays, saying so, until whoever runs the search closes it.
class JanelaBuscaLegado : public QDialog {
    Q_OBJECT
public:
    explicit JanelaBuscaLegado(QWidget* pai = nullptr);

signals:
    void pular();

protected:
    void closeEvent(QCloseEvent* evento) override;
    void reject() override;

private:
    void pedir_para_pular();

    QPushButton* m_pular = nullptr;
    bool m_pedido = false;
};

// How long a search may run before the window appears: a search that ends
// sooner (the usual case) shows nothing, instead of a window that flashes.
inline constexpr int ATRASO_JANELA_BUSCA_MS = 400;

// Runs `busca` on a worker thread while the interface thread waits in a local
// event loop; if it is still running after `atraso_ms`, shows a
// JanelaBuscaLegado, whose "Pular" sets `parar`. Returns once `busca` has
// ended and its thread is joined; an exception thrown by `busca` is thrown
// again here. `antes_de_mostrar` runs on the interface thread right before
// the window is built (the start gives the program its look there).
void executar_busca_com_janela(const std::function<void()>& busca, std::atomic<bool>& parar,
                               int atraso_ms = ATRASO_JANELA_BUSCA_MS,
                               const std::function<void()>& antes_de_mostrar = {});

// The executor preparar_dados_locais takes at start.
ExecutorBusca executor_busca_com_janela(std::function<void()> antes_de_mostrar = {});

}  // namespace ourivel
