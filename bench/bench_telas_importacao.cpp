// Speed of the import screen on the demo data (50,000 expenses over five
// years, 20 cards), as a person meets it: a generated Nubank invoice chosen
// and its analysis shown (recognition, reading, the duplicate lookup, the
// records table, the card panel, painted), for the usual 10,000-line file and
// for one at the importers' 50,000-row limit; and the confirmation of that
// largest file, with its recording and the closing message.
#include "apoio_telas.h"
#include "demo/dados_demo.h"
#include "importacao/arquivos_sinteticos.h"
#include "store/banco.h"
#include "ui/estilo.h"
#include "ui/ourivel_app.h"
#include "ui/screens/tela_importacao.h"
#include "ui/servicos.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextStream>

#include <chrono>
#include <clocale>
#include <cstdlib>
#include <memory>

namespace {

using namespace ourivel;

QTemporaryDir* g_casa = nullptr;
QString g_demo;

using bench::segundos_desde;

void assentar() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
}

// Every box answered at once: "Sim" to the questions, nothing shown.
class DialogosDaMedicao final : public ServicoDialogos {
public:
    void informar(QWidget*, const QString&, const QString&) override {}
    void avisar(QWidget*, const QString&, const QString&) override {}
    void erro(QWidget*, const QString&, const QString&) override {}
    bool perguntar(QWidget*, const QString&, const QString&) override { return true; }
    std::optional<QString> pedir_texto(QWidget*, const QString&, const QString&, const QString&, bool) override {
        return std::nullopt;
    }
    QString escolher_arquivo_para_abrir(QWidget*, const QString&, const QString&, const QString&) override {
        return {};
    }
    QString escolher_arquivo_para_salvar(QWidget*, const QString&, const QString&, const QString&) override {
        return {};
    }
    void abrir_externo(const QUrl&) override {}
};

QString fatura(int linhas) {
    const QString caminho = g_casa->filePath(QStringLiteral("%1/Nubank_2027-01-08.csv").arg(linhas));
    if (!QFile::exists(caminho)) {
        QDir().mkpath(QFileInfo(caminho).path());
        QFile f(caminho);
        if (!f.open(QIODevice::WriteOnly)) std::abort();
        f.write(sinteticos::fatura_nubank(linhas));
    }
    return caminho;
}

// The main window over a fresh copy of the demo file, on the import screen.
struct Janela {
    std::unique_ptr<OurivelApp> app;
    TelaImportacao* tela = nullptr;
};
Janela nova_janela() {
    const QString caminho = g_casa->filePath(QStringLiteral("trabalho.db"));
    QFile::remove(caminho);
    if (!QFile::copy(g_demo, caminho)) std::abort();
    const RegistroAcesso u = bench::acesso_demo(caminho);
    Janela j;
    j.app = std::make_unique<OurivelApp>(u);
    j.app->setAttribute(Qt::WA_DeleteOnClose, false);
    j.app->resize(1920, 1080);
    j.app->show();
    j.app->escolher_menu(QStringLiteral("Importar fatura"));
    assentar();
    j.tela = j.app->findChild<TelaImportacao*>(QStringLiteral("tela_importacao"));
    if (!j.tela) std::abort();
    return j;
}

// From the file chosen to the analysis painted.
void BM_analise_na_tela(benchmark::State& state) {
    const QString caminho = fatura(static_cast<int>(state.range(0)));
    Janela j = nova_janela();
    for (auto _ : state) {
        const auto inicio = std::chrono::steady_clock::now();
        j.tela->abrir_arquivos({caminho});
        const QPixmap quadro = j.app->conteudo()->grab();
        state.SetIterationTime(segundos_desde(inicio));
        benchmark::DoNotOptimize(quadro.cacheKey());
        assentar();
    }
    state.counters["linhas"] = double(j.tela->analise().quantidade_lancamentos());
}
BENCHMARK(BM_analise_na_tela)
    ->Arg(10000)
    ->Arg(50000)
    ->ArgName("linhas")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);

// "Confirmar importação" on a file at the limit, until the closing message.
void BM_confirmar_na_tela(benchmark::State& state) {
    const QString caminho = fatura(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        Janela j = nova_janela();
        j.tela->abrir_arquivos({caminho});
        auto* digitos = j.tela->findChild<QLineEdit*>(QStringLiteral("digitos_cartao_0"));
        const QString cartao = j.app->db().listar_cartoes().front().texto(QStringLiteral("ultimos_digitos"));
        digitos->setText(cartao);
        emit digitos->textEdited(cartao);
        auto* confirmar = j.tela->findChild<QPushButton*>(QStringLiteral("botao_confirmar_importacao"));
        const auto inicio = std::chrono::steady_clock::now();
        confirmar->click();
        state.SetIterationTime(segundos_desde(inicio));
        if (j.app->db().listar_importacoes().empty()) state.SkipWithError("nada foi gravado");
    }
}
BENCHMARK(BM_confirmar_na_tela)
    ->Arg(10000)
    ->Arg(50000)
    ->ArgName("linhas")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

    QTemporaryDir casa;
    if (!casa.isValid()) return 2;
    g_casa = &casa;
    setenv("HOME", casa.path().toUtf8().constData(), 1);
    setenv("APPDATA", (casa.path() + QStringLiteral("/AppData")).toUtf8().constData(), 1);
    // Painted off screen, on one 1920 x 1080 screen like the window tests.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + OURIVEL_FONTE "/tests/apoio/tela_1920.json");
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    aplicar_estilo_aplicacao(app);
    definir_dialogos(std::make_unique<DialogosDaMedicao>());

    g_demo = casa.filePath(QStringLiteral("financeiro_demo.db"));
    {
        Banco banco(g_demo);
        banco.usuario_atual = QStringLiteral("Ana");
        const ResumoDemo r = preencher_dados_demo(banco, ParametrosDemo{});
        QTextStream(stderr) << "dados de demonstração: " << r.despesas << " despesas, " << r.cartoes << " cartões\n";
    }

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
