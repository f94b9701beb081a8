// Speed of the charts: one frame of each chart (its thinning and geometry
// included) painted into an image at 1,825 daily points, and the charts
// screen built and painted on the demo data set (50,000 expenses over five
// years, 300 accounts, 20 cards) as a menu choice builds it.
#include "apoio_telas.h"
#include "demo/dados_demo.h"
#include "store/banco.h"
#include "ui/estilo.h"
#include "ui/graficos/desenho_evolucao.h"
#include "ui/graficos/desenho_linhas.h"
#include "ui/graficos/desenho_pizza.h"
#include "ui/graficos/graficos.h"
#include "ui/ourivel_app.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextStream>

#include <chrono>
#include <clocale>
#include <cmath>
#include <cstdlib>

namespace {

using namespace ourivel;

QString g_arquivo;

std::vector<PontoSerie> serie_diaria(int n) {
    std::vector<PontoSerie> r;
    r.reserve(static_cast<size_t>(n));
    const QDate inicio = QDate(2021, 1, 1);
    for (int i = 0; i < n; ++i) {
        PontoSerie p;
        p.data = inicio.addDays(i).toString(Qt::ISODate);
        p.saldo_total = 20000 + 6000 * std::sin(i / 40.0) + 3 * i;
        p.divida_total = 8000 + 2500 * std::cos(i / 25.0);
        p.limite_total = 15000 - 4000 * std::sin(i / 60.0);
        p.investimento_total = 5000 + 11 * i;
        p.situacao_liquida = p.saldo_total - p.divida_total;
        r.push_back(p);
    }
    return r;
}

// Lets the event loop run (timers, animations) for `ms` milliseconds.
void esperar(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 10);
}

// One frame as the surface draws it: the drawing made from the data (the
// thinning happens there), then painted with antialiasing on the card.
template <typename Fazer>
void quadro(benchmark::State& state, QSize tamanho, Fazer&& fazer) {
    QImage imagem(tamanho, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        std::unique_ptr<DesenhoGrafico> d = fazer();
        QPainter p(&imagem);
        p.fillRect(imagem.rect(), QColor(QLatin1String(COR_CARD)));
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        d->pintar(p, QSizeF(tamanho));
        p.end();
        benchmark::DoNotOptimize(imagem.constBits());
    }
}

void BM_quadro_evolucao_1825(benchmark::State& state) {
    const std::vector<PontoSerie> s = serie_diaria(1825);
    quadro(state, QSize(1240, 315), [&] {
        auto d = std::make_unique<DesenhoEvolucao>(s, 1825, QStringLiteral("5 anos"));
        d->ir_para_quadro(7);  // mid-animation: every bar and point still drawn
        return d;
    });
}
BENCHMARK(BM_quadro_evolucao_1825)->Unit(benchmark::kMillisecond);

void BM_quadro_linhas_1825(benchmark::State& state) {
    const std::vector<PontoSerie> s = serie_diaria(1825);
    quadro(state, QSize(1080, 388), [&] {
        auto d = std::make_unique<DesenhoLinhas>(s, true);
        d->ir_para_quadro(20);  // a wave frame: all points revealed
        return d;
    });
}
BENCHMARK(BM_quadro_linhas_1825)->Unit(benchmark::kMillisecond);

void BM_quadro_pizza(benchmark::State& state) {
    std::vector<ItemSerie> itens;
    for (int i = 0; i < 300; ++i)
        itens.push_back({QStringLiteral("Conta %1").arg(i), 100.0 + i, QString::fromLatin1(PALETA_SALDOS[i % 8])});
    quadro(state, QSize(540, 268), [&] {
        auto d = std::make_unique<DesenhoPizza>(QStringLiteral("Saldo por conta/local"), itens, 2);
        d->ir_para_quadro(4);  // with the glow
        return d;
    });
}
BENCHMARK(BM_quadro_pizza)->Unit(benchmark::kMillisecond);

// A menu choice of "Gráficos" on the demo data: the store reads, the screen
// built, and its first frame painted (grab paints every widget of it).
void BM_tela_graficos_demo(benchmark::State& state) {
    const RegistroAcesso u = bench::acesso_demo(g_arquivo);
    auto* janela = new OurivelApp(u);
    janela->resize(1920, 1080);
    janela->show();
    QApplication::processEvents();
    for (auto _ : state) {
        const auto inicio = std::chrono::steady_clock::now();
        janela->escolher_menu(QStringLiteral("Gráficos"));
        const QPixmap quadro = janela->conteudo()->grab();
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count());
        benchmark::DoNotOptimize(quadro.cacheKey());
        // The previous screen is deleted later, outside the timed part.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }
    // Pictures of the screen on the demo data, for a person to look at.
    const QString pasta = qEnvironmentVariable("OURIVEL_GRAFICOS_PNG");
    if (!pasta.isEmpty()) {
        esperar(1300);
        janela->grab().save(pasta + QStringLiteral("/tela_graficos_demo.png"));
        if (auto* b = janela->findChild<QPushButton*>(QStringLiteral("periodo_1825"))) {
            b->click();
            esperar(100);
            janela->grab().save(pasta + QStringLiteral("/tela_graficos_demo_5_anos.png"));
        }
    }
    delete janela;
}
BENCHMARK(BM_tela_graficos_demo)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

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

    g_arquivo = casa.filePath(QStringLiteral("financeiro_demo.db"));
    QElapsedTimer gerar;
    gerar.start();
    {
        Banco banco(g_arquivo);
        banco.usuario_atual = QStringLiteral("Ana");
        const ResumoDemo r = preencher_dados_demo(banco, ParametrosDemo{});
        QTextStream(stderr) << "dados de demonstração: " << r.despesas << " despesas, " << r.contas << " contas, "
                            << r.cartoes << " cartões, " << r.dias_historico << " dias de histórico, gerados em "
                            << gerar.elapsed() << " ms\n";
    }

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
