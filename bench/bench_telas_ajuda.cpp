// Speed of the guide windows over the main window on the demo data (50,000
// expenses over five years, 300 accounts, 20 cards), as a person meets them:
// the help from the menu entry "Ajuda" to its first frame painted, the
// release notes from the footer's version button, and the notes of the
// update check of a start after an update (the version read and stored,
// then the window painted).
#include "apoio_telas.h"
#include "demo/dados_demo.h"
#include "local/caminhos.h"
#include "store/banco.h"
#include "ui/estilo.h"
#include "ui/notas_atualizacao.h"
#include "ui/ourivel_app.h"
#include "ui/tutoriais.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextStream>

#include <chrono>
#include <clocale>
#include <cstdlib>
#include <memory>

namespace {

using namespace ourivel;

QString g_arquivo;

using bench::assentar;
using bench::segundos_desde;

std::unique_ptr<OurivelApp> nova_janela() {
    return bench::nova_janela(g_arquivo);
}

// The guide window on top (the newest visible one with this objectName).
QWidget* janela_aberta(const char* nome) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String(nome) && w->isVisible()) return w;
    return nullptr;
}

void salvar_retrato(QWidget* w, const char* arquivo) {
    const QString pasta = qEnvironmentVariable("OURIVEL_TELAS_PNG");
    if (!pasta.isEmpty() && w) w->grab().save(pasta + QLatin1Char('/') + QLatin1String(arquivo));
}

// Runs `preparar` untimed, then `abrir` (which shows the window `nome`),
// timed up to the window's first frame painted; the window is closed
// between runs.
template <typename P, typename F>
void medir_abertura(benchmark::State& state, const char* nome, const char* retrato, P&& preparar, F&& abrir) {
    auto janela = nova_janela();
    bool salvo = false;
    for (auto _ : state) {
        preparar(*janela);
        const auto inicio = std::chrono::steady_clock::now();
        abrir(*janela);
        QWidget* guia = janela_aberta(nome);
        const QPixmap quadro = guia ? guia->grab() : QPixmap();
        state.SetIterationTime(segundos_desde(inicio));
        if (!guia) {
            state.SkipWithError("a janela não abriu");
            break;
        }
        benchmark::DoNotOptimize(quadro.cacheKey());
        if (!salvo) salvar_retrato(guia, retrato);
        salvo = true;
        guia->close();
        assentar();
    }
}

void nada(OurivelApp&) {}

void BM_ajuda_pelo_menu(benchmark::State& state) {
    medir_abertura(state, "janela_ajuda", "ajuda.png", nada,
                   [](OurivelApp& app) { app.escolher_menu(QStringLiteral("Ajuda")); });
}
BENCHMARK(BM_ajuda_pelo_menu)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);

void BM_notas_pelo_rodape(benchmark::State& state) {
    medir_abertura(state, "janela_notas_atualizacao", "notas_rodape.png", nada,
                   [](OurivelApp& app) { app.findChild<QPushButton*>(QStringLiteral("botao_versao"))->click(); });
}
BENCHMARK(BM_notas_pelo_rodape)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);

// The store holds an older version before each run.
void BM_notas_depois_de_atualizar(benchmark::State& state) {
    medir_abertura(
        state, "janela_notas_atualizacao", "notas_atualizacao.png",
        [](OurivelApp& app) {
            app.db().set_config(QString::fromLatin1(CHAVE_VERSAO_INSTALADA), QStringLiteral("1.9"));
        },
        [](OurivelApp& app) { mostrar_status_atualizacao_se_necessario(app); });
}
BENCHMARK(BM_notas_depois_de_atualizar)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);

// Pictures of one step of each tutorial, when asked for (not timed).
void BM_retratos_dos_tutoriais(benchmark::State& state) {
    auto janela = nova_janela();
    for (auto _ : state) {
        for (const char* c : {CHAVE_TUTORIAL_INICIAL, CHAVE_TUTORIAL_INVESTIMENTOS, CHAVE_TUTORIAL_RELATORIOS})
            janela->db().set_config(QString::fromLatin1(c), QStringLiteral("0"));
        if (JanelaTutorial* t = mostrar_tutorial_inicial(*janela)) {
            t->avancar();
            t->avancar();
            assentar(300);
            salvar_retrato(t, "tutorial_inicial.png");
            salvar_retrato(janela.get(), "tutorial_inicial_janela.png");
            t->close();
        }
        assentar(200);
        if (JanelaTutorial* t = mostrar_tutorial_investimentos_contextual(*janela)) {
            salvar_retrato(t, "tutorial_investimentos.png");
            t->close();
        }
        if (JanelaTutorial* t = mostrar_tutorial_relatorios_contextual(*janela)) {
            t->avancar();
            t->avancar();
            t->avancar();
            salvar_retrato(t, "tutorial_relatorios.png");
            t->close();
        }
        assentar(200);
    }
}
BENCHMARK(BM_retratos_dos_tutoriais)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

    QTemporaryDir casa;
    if (!casa.isValid()) return 2;
    setenv("HOME", casa.path().toUtf8().constData(), 1);
    setenv("APPDATA", (casa.path() + QStringLiteral("/AppData")).toUtf8().constData(), 1);
    // Painted off screen, on one 1920 x 1080 screen like the window tests.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + OURIVEL_FONTE "/tests/apoio/tela_1920.json");
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    aplicar_estilo_aplicacao(app);
    // The source tree's assets: the notes load the real logo, the main window its background.
    inicializar_caminhos(QStringLiteral(OURIVEL_FONTE));

    g_arquivo = casa.filePath(QStringLiteral("financeiro_demo.db"));
    QElapsedTimer gerar;
    gerar.start();
    {
        Banco banco(g_arquivo);
        banco.usuario_atual = QStringLiteral("Ana");
        const ResumoDemo r = preencher_dados_demo(banco, ParametrosDemo{});
        QTextStream(stderr) << "dados de demonstração: " << r.despesas << " despesas, " << r.contas << " contas, "
                            << r.cartoes << " cartões, gerados em " << gerar.elapsed() << " ms\n";
    }

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
