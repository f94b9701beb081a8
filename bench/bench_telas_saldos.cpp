// Speed of the home dashboard and the balances screen on the demo data
// (50,000 expenses over five years, 300 accounts, 20 cards), as a person
// meets them: the menu choice that builds and paints each screen (the home
// screen's evolution chart also on its own, since it follows the first
// frame), a column
// filter applied on the accounts, and the column filter itself on a table of
// 50,000 rows (applied, and removed again).
#include "apoio_telas.h"
#include "demo/dados_demo.h"
#include "store/banco.h"
#include "ui/estilo.h"
#include "ui/graficos/grafico_widget.h"
#include "ui/ourivel_app.h"
#include "ui/screens/filtro_colunas.h"
#include "ui/screens/tela_saldos.h"
#include "ui/tabelas.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTableView>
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

// A menu choice, timed from the click to the screen's first frame painted
// (grab paints every widget of the content area).
void escolher_e_pintar(benchmark::State& state, const QString& entrada) {
    auto janela = nova_janela();
    for (auto _ : state) {
        const auto inicio = std::chrono::steady_clock::now();
        janela->escolher_menu(entrada);
        const QPixmap quadro = janela->conteudo()->grab();
        state.SetIterationTime(segundos_desde(inicio));
        benchmark::DoNotOptimize(quadro.cacheKey());
        assentar();
    }
    // Pictures for a person to look at, only when asked.
    const QString pasta = qEnvironmentVariable("OURIVEL_TELAS_PNG");
    if (!pasta.isEmpty()) {
        assentar(1300);
        janela->grab().save(pasta + QStringLiteral("/tela_") + entrada.toLower().replace(u'í', u'i') +
                            QStringLiteral("_demo.png"));
    }
}

void BM_tela_inicio_demo(benchmark::State& state) {
    escolher_e_pintar(state, QStringLiteral("Início"));
}
BENCHMARK(BM_tela_inicio_demo)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

// The same choice until the evolution chart, drawn once the screen has shown,
// is painted too.
void BM_tela_inicio_com_grafico_demo(benchmark::State& state) {
    auto janela = nova_janela();
    for (auto _ : state) {
        const auto inicio = std::chrono::steady_clock::now();
        janela->escolher_menu(QStringLiteral("Início"));
        auto* evolucao = janela->findChild<GraficoWidget*>(QStringLiteral("grafico_evolucao_inicio"));
        while (evolucao && !evolucao->desenho()) QApplication::processEvents();
        const QPixmap quadro = janela->conteudo()->grab();
        state.SetIterationTime(segundos_desde(inicio));
        benchmark::DoNotOptimize(quadro.cacheKey());
        assentar();
    }
}
BENCHMARK(BM_tela_inicio_com_grafico_demo)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

void BM_tela_saldos_demo(benchmark::State& state) {
    escolher_e_pintar(state, QStringLiteral("Saldos"));
}
BENCHMARK(BM_tela_saldos_demo)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

// One holder's accounts chosen in the drop-down of "Usuário da conta", and
// the total recomputed, on the 300 demo accounts.
void BM_filtro_contas_demo(benchmark::State& state) {
    auto janela = nova_janela();
    janela->escolher_menu(QStringLiteral("Saldos"));
    assentar();
    auto* tela = janela->findChild<TelaSaldos*>(QStringLiteral("tela_saldos"));
    FiltroColunas* filtro = tela->filtro();
    const QStringList titulares = filtro->valores_da_coluna(1);
    const QSet<QString> um{titulares.value(titulares.size() / 2)};
    for (auto _ : state) {
        const auto inicio = std::chrono::steady_clock::now();
        filtro->aplicar(1, um);
        QApplication::processEvents();
        state.SetIterationTime(segundos_desde(inicio));
        filtro->limpar_filtros();
    }
}
BENCHMARK(BM_filtro_contas_demo)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);

struct LinhaGrande {
    int id;
    QString mes;
    QString conta;
    QString status;
};

// The filter alone on a table as big as the five-year sheet: one month of
// sixty kept in one column, then all the months back.
void BM_filtro_50000_linhas(benchmark::State& state) {
    QWidget janela;
    auto* modelo = new ModeloTabela<LinhaGrande>(
        {
            {QStringLiteral("ID"), 60, [](const LinhaGrande& l) { return QString::number(l.id); }},
            {QStringLiteral("Mês"), 120, [](const LinhaGrande& l) { return l.mes; }},
            {QStringLiteral("Conta"), 200, [](const LinhaGrande& l) { return l.conta; }},
            {QStringLiteral("Status"), 150, [](const LinhaGrande& l) { return l.status; }},
        },
        [](const LinhaGrande& l) { return QVariant(l.id); }, &janela);
    std::vector<LinhaGrande> linhas;
    linhas.reserve(50000);
    for (int i = 0; i < 50000; ++i)
        linhas.push_back({i, QStringLiteral("Mês %1").arg(i % 60), QStringLiteral("Conta %1").arg(i % 300),
                          i % 3 ? QStringLiteral("Pendente") : QStringLiteral("Pago no Cartão")});
    modelo->carregar(std::move(linhas));
    QTableView* vista = nova_tabela(&janela, QStringLiteral("tabela"), modelo);
    FiltroColunas* filtro = instalar_filtro_colunas(vista, {{1, QStringLiteral("Mês")}, {3, QStringLiteral("Status")}});
    janela.resize(1200, 800);
    janela.show();
    assentar();
    const QSet<QString> um_mes{QStringLiteral("Mês 7")};
    const bool remover = state.range(0) == 1;
    for (auto _ : state) {
        if (remover) filtro->aplicar(1, um_mes);
        const auto inicio = std::chrono::steady_clock::now();
        filtro->aplicar(1, remover ? std::nullopt : std::optional<QSet<QString>>(um_mes));
        vista->viewport()->repaint();
        state.SetIterationTime(segundos_desde(inicio));
        if (!remover) filtro->limpar_filtros();
    }
    state.SetLabel(remover ? "removido" : "aplicado");
}
BENCHMARK(BM_filtro_50000_linhas)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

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
                            << r.cartoes << " cartões, gerados em " << gerar.elapsed() << " ms\n";
    }

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
