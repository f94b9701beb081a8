/*
 * Runs executar_busca_com_janela with a slow search, a quick one and one that throws, and checks
 * what happens to the window, the stop flag and the caller. The call blocks the test until the
 * search ends, so whatever is done to the window has to be scheduled beforehand on a timer. The
 * test owns the stop flag; in the slow case the window sets it and the search, on its own thread,
 * polls it.
 */
#include "startup/janelas/janela_busca_legado.h"

#include "apoio/impressao_qt.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <stdexcept>
#include <thread>

using namespace ourivel;

namespace {

// Looks the window up among the application's widgets, since the call under test hands out no
// pointer. Hidden windows are skipped, so null also serves as the check that it has gone.
JanelaBuscaLegado* janela_visivel() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("janela_busca_legado") && w->isVisible())
            return qobject_cast<JanelaBuscaLegado*>(w);
    return nullptr;
}

// A search that only ends when asked to, or after a long safety limit.
struct BuscaLenta {
    // Has to be set before the search runs, as operator() dereferences it unchecked.
    std::atomic<bool>* parar = nullptr;
    // A plain bool is enough: the search's thread writes it and the test reads it only after
    // executar_busca_com_janela has returned.
    bool viu_o_pedido = false;
    void operator()() {
        const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!parar->load() && std::chrono::steady_clock::now() < limite)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        // Read again because the loop also ends at the 20 s limit; then this stays false and the
        // case fails instead of hanging.
        viu_o_pedido = parar->load();
    }
};

// Once the window is on screen, does `acao` to it; polls from the event loop
// the search runs.
void quando_a_janela_aparecer(QObject* contexto, std::function<void(JanelaBuscaLegado*)> acao) {
    // Owned by `contexto`, so a timer that never found the window dies with its case and cannot
    // act on the next one's.
    auto* relogio = new QTimer(contexto);
    QObject::connect(relogio, &QTimer::timeout, contexto, [relogio, acao] {
        if (JanelaBuscaLegado* janela = janela_visivel()) {
            // Stopped before `acao`, which may process events and would otherwise be entered
            // twice. Deletion is deferred because this lambda is running from the timer's own
            // signal.
            relogio->stop();
            relogio->deleteLater();
            acao(janela);
        }
    });
    relogio->start(5);
}

}  // namespace

TEST(JanelaBuscaLegadoTest, PularEncerraABuscaEFechaAJanela) {
    const struct {
        const char* nome;
        std::function<void(JanelaBuscaLegado*)> pular;
    } casos[] = {
        {"botão Pular",
         [](JanelaBuscaLegado* j) {
             auto* botao = j->findChild<QPushButton*>(QStringLiteral("botao_pular"));
             // Leaves only this lambda on failure; the case then goes on to its own checks.
             ASSERT_NE(botao, nullptr);
             QTest::mouseClick(botao, Qt::LeftButton);
         }},
        {"fechar a janela", [](JanelaBuscaLegado* j) { j->close(); }},
        {"Esc", [](JanelaBuscaLegado* j) { QTest::keyClick(j, Qt::Key_Escape); }},
    };
    for (const auto& caso : casos) {
        std::atomic<bool> parar{false};
        BuscaLenta busca{&parar};
        QObject contexto;
        QString titulo, botao_depois;
        bool vista = false;
        quando_a_janela_aparecer(&contexto, [&](JanelaBuscaLegado* j) {
            vista = true;
            titulo = j->findChild<QLabel*>(QStringLiteral("titulo_busca_legado"))->text();
            caso.pular(j);
            // Read right after skipping, while the search is still winding down: the window object
            // has to outlive its own closing.
            botao_depois = j->findChild<QPushButton*>(QStringLiteral("botao_pular"))->text();
        });

        // The lambda refers to `busca` itself; a copy would keep viu_o_pedido to itself and the
        // check below would see false.
        executar_busca_com_janela([&] { busca(); }, parar, 0);

        EXPECT_TRUE(vista) << caso.nome;
        EXPECT_EQ(titulo, QStringLiteral("Procurando dados de versões anteriores…")) << caso.nome;
        EXPECT_EQ(botao_depois, QStringLiteral("Pulando…")) << caso.nome;
        EXPECT_TRUE(busca.viu_o_pedido) << caso.nome;
        EXPECT_EQ(janela_visivel(), nullptr) << caso.nome << ": the window goes with the search";
    }
}

TEST(JanelaBuscaLegadoTest, BuscaCurtaNaoMostraJanela) {
    std::atomic<bool> parar{false};
    int antes_de_mostrar = 0;
    bool rodou_em_outra_thread = false;
    const auto thread_da_interface = std::this_thread::get_id();
    executar_busca_com_janela([&] { rodou_em_outra_thread = std::this_thread::get_id() != thread_da_interface; }, parar,
                              2000, [&] { ++antes_de_mostrar; });
    EXPECT_TRUE(rodou_em_outra_thread);
    EXPECT_EQ(antes_de_mostrar, 0);
    // A search that ends by itself must not look like one that was skipped.
    EXPECT_FALSE(parar.load());
    // A timer left behind would show the window later, during the login.
    QTest::qWait(50);
    EXPECT_EQ(janela_visivel(), nullptr);
}

// The exception starts on the search's thread and has to be carried over to the calling one, with
// the window gone on this path too.
TEST(JanelaBuscaLegadoTest, FalhaDaBuscaVoltaParaQuemChamou) {
    std::atomic<bool> parar{false};
    EXPECT_THROW(executar_busca_com_janela([] { throw std::runtime_error("disco sumiu"); }, parar, 0),
                 std::runtime_error);
    EXPECT_EQ(janela_visivel(), nullptr);
}
