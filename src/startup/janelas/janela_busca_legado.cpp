/*
 * Keeps the interface alive during a blocking search by running it on a worker thread while a
 * local event loop turns here. The end of the search travels one way: the worker sets terminou and
 * queues the loop's quit, then the thread is joined, the window destroyed and any exception thrown
 * again. The request to skip travels the other way: button, close and Esc meet in
 * pedir_para_pular, whose signal sets parar. That flag is only a request, so the window stays
 * until the search itself returns.
 */
#include "startup/janelas/janela_busca_legado.h"

#include "local/caminhos.h"
#include "startup/core/arquivo_erro.h"
#include "startup/janelas/janelas.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>
#include <memory>
#include <thread>
#include <utility>

namespace ourivel {

JanelaBuscaLegado::JanelaBuscaLegado(QWidget* pai) : QDialog(pai) {
    setObjectName(QStringLiteral("janela_busca_legado"));
    // The look comes from the application style sheet, by these properties.
    setProperty("papel", "janela");
    setWindowTitle(APP_TITLE);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    configurar_icone_janela(this);

    auto* titulo = new QLabel(QStringLiteral("Procurando dados de versões anteriores…"), this);
    titulo->setObjectName(QStringLiteral("titulo_busca_legado"));
    titulo->setProperty("cor", "dourado_claro");
    QFont fonte_titulo = titulo->font();
    fonte_titulo.setPointSize(13);
    fonte_titulo.setBold(true);
    titulo->setFont(fonte_titulo);

    auto* detalhe = new QLabel(QStringLiteral("O Ourivel procura neste computador as contas e os lançamentos "
                                              "guardados por versões antigas, para trazê-los para cá."),
                               this);
    detalhe->setObjectName(QStringLiteral("detalhe_busca_legado"));
    detalhe->setProperty("cor", "texto_fraco");
    detalhe->setWordWrap(true);

    auto* barra = new QProgressBar(this);
    barra->setRange(0, 0);  // how long it takes is not known in advance
    barra->setTextVisible(false);
    barra->setFixedHeight(8);

    m_pular = new QPushButton(QStringLiteral("Pular"), this);
    m_pular->setObjectName(QStringLiteral("botao_pular"));
    m_pular->setProperty("papel", "acao");
    m_pular->setProperty("hover", "dourado");
    // Buttons in a QDialog are auto-default, so without these two calls Enter would press this one
    // and skip the search.
    m_pular->setAutoDefault(false);
    m_pular->setDefault(false);
    m_pular->setCursor(Qt::PointingHandCursor);
    connect(m_pular, &QPushButton::clicked, this, &JanelaBuscaLegado::pedir_para_pular);

    auto* botoes = new QHBoxLayout;
    botoes->addStretch(1);
    botoes->addWidget(m_pular);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(28, 24, 28, 22);
    layout->setSpacing(14);
    layout->addWidget(titulo);
    layout->addWidget(detalhe);
    layout->addWidget(barra);
    layout->addLayout(botoes);
    setFixedWidth(480);
}

void JanelaBuscaLegado::pedir_para_pular() {
    // Closing the window again after the button was pressed stops here, so pular is emitted once
    // per window.
    if (m_pedido) return;
    m_pedido = true;
    m_pular->setEnabled(false);
    m_pular->setText(QStringLiteral("Pulando…"));
    emit pular();
}

void JanelaBuscaLegado::closeEvent(QCloseEvent* evento) {
    // Closing is "Pular": the search ends, and then its runner closes the window.
    pedir_para_pular();
    // Accepting the event would hide the window while the search is still running.
    evento->ignore();
}

// QDialog turns Esc into reject; the base version is not called because it would hide the dialog.
void JanelaBuscaLegado::reject() {
    pedir_para_pular();
}

void executar_busca_com_janela(const std::function<void()>& busca, std::atomic<bool>& parar, int atraso_ms,
                               const std::function<void()>& antes_de_mostrar) {
    // Without an application there is no event loop to keep a window alive.
    if (!QCoreApplication::instance()) {
        busca();
        return;
    }
    QEventLoop laco;
    std::exception_ptr falha;
    std::atomic<bool> terminou{false};
    std::thread trabalho([&] {
        try {
            busca();
        } catch (...) {
            // Carried over to the interface thread and thrown again there.
            falha = std::current_exception();
        }
        // Set before the quit is queued, so a timer that fires between the two builds no window.
        terminou = true;
        // Queued so that quit runs on the interface thread and is not lost when the search ends
        // before exec starts: the event then waits for the loop.
        QMetaObject::invokeMethod(&laco, &QEventLoop::quit, Qt::QueuedConnection);
    });

    std::unique_ptr<JanelaBuscaLegado> janela;
    // The loop is the timer's context: with a delay of 400 ms and a search of 150 ms, laco is
    // destroyed on return and the pending timer goes with it, so the lambda never touches dead
    // locals.
    QTimer::singleShot(std::max(0, atraso_ms), &laco, [&] {
        if (terminou) return;
        try {
            if (antes_de_mostrar) antes_de_mostrar();
            janela = std::make_unique<JanelaBuscaLegado>();
            QObject::connect(janela.get(), &JanelaBuscaLegado::pular, janela.get(), [&parar] { parar = true; });
            janela->show();
        } catch (...) {
            // The search goes on without its window; nothing may leave a
            // handler of the event loop.
            janela.reset();
            _log_migracao(QStringLiteral("A janela da busca não pôde ser mostrada: ") +
                          mensagem_da_excecao(std::current_exception()));
        }
    });
    laco.exec();
    // The join also makes the worker's write to falha visible here, and must come before the
    // locals the thread refers to are destroyed.
    trabalho.join();
    janela.reset();
    if (falha) std::rethrow_exception(falha);
}

ExecutorBusca executor_busca_com_janela(std::function<void()> antes_de_mostrar) {
    // The callback is moved into the returned executor, which can therefore outlive the caller's
    // own copy.
    return [antes = std::move(antes_de_mostrar)](const std::function<void()>& busca, std::atomic<bool>& parar) {
        executar_busca_com_janela(busca, parar, ATRASO_JANELA_BUSCA_MS, antes);
    };
}

}  // namespace ourivel
