// Cost of the network half of an online refresh against the loopback HTTPS
// test server (tests/market/servidor_https.py): 50 distinct symbols, at most
// four requests at a time, each a fresh TLS connection as in the program.
//
// - coleta_50_simbolos: today's quotes of 50 B3 symbols.
// - coleta_50_simbolos_com_proventos: the same plus five years of dividend
//   events of each, as "Atualizar tudo online" asks for FIIs and stocks.
//
// Times are wall-clock (UseRealTime): the work is threads waiting on sockets.
#include "market/coleta_online.h"

#include "../tests/market/servidor_teste.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>

#include <memory>

namespace {

using namespace ourivel;

std::unique_ptr<teste::ServidorHttpsTeste> g_servidor;

// A chart of five trading days with a year of monthly dividends, about the
// size of the service's own answers.
QString grafico_realista() {
    QJsonArray tempos, closes;
    const qint64 inicio = QDateTime(QDate(2026, 3, 9), QTime(13, 0)).toSecsSinceEpoch();
    for (int i = 0; i < 5; ++i) {
        tempos.append(inicio + i * 86400);
        closes.append(10.0 + i * 0.1);
    }
    QJsonObject dividendos;
    for (int m = 0; m < 60; ++m) {
        const qint64 t = QDateTime(QDate(2021, 4, 14).addMonths(m), QTime(13, 0)).toSecsSinceEpoch();
        dividendos.insert(QString::number(t), QJsonObject{{"amount", 0.1}, {"date", t}});
    }
    const QJsonObject meta{{"currency", "BRL"},          {"symbol", "XXXX11.SA"},      {"exchangeName", "SAO"},
                           {"instrumentType", "EQUITY"}, {"regularMarketPrice", 10.4}, {"previousClose", 10.3},
                           {"chartPreviousClose", 10.1}, {"timezone", "BRT"},          {"dataGranularity", "1d"}};
    const QJsonObject elemento{
        {"meta", meta},
        {"timestamp", tempos},
        {"events", QJsonObject{{"dividends", dividendos}}},
        {"indicators", QJsonObject{{"quote", QJsonArray{QJsonObject{{"close", closes}, {"open", closes}}}}}}};
    return QString::fromUtf8(
        QJsonDocument(QJsonObject{{"chart", QJsonObject{{"result", QJsonArray{elemento}}, {"error", QJsonValue()}}}})
            .toJson(QJsonDocument::Compact));
}

ServicosMercado servicos() {
    ServicosMercado s;
    s.host_bcb = s.host_cotacoes = s.host_tesouro = g_servidor->host("bom1");
    s.host_cotacoes_secundario = g_servidor->host("bom2");
    s.ca_bundle = g_servidor->ca();
    s.busca_autorizada = true;
    return s;
}

std::vector<AtivoOnline> cinquenta_ativos() {
    std::vector<AtivoOnline> ativos;
    for (int i = 0; i < 50; ++i) ativos.push_back({QStringLiteral("ATIV%1").arg(i + 10), QString(), "FII"});
    return ativos;
}

void coletar(benchmark::State& state, bool com_proventos) {
    const ServicosMercado s = servicos();
    PedidoAtualizacaoOnline pedido;
    pedido.cotacoes = cinquenta_ativos();
    if (com_proventos) pedido.proventos = pedido.cotacoes;
    for (auto _ : state) {
        const ColetaOnline c = coletar_dados_online(s, pedido);
        for (const CotacaoColetada& q : c.cotacoes)
            if (!q.cotacao.preco) state.SkipWithError(q.cotacao.fonte.toStdString().c_str());
        for (const ProventosColetados& p : c.proventos)
            if (!p.erro.isEmpty()) state.SkipWithError(p.erro.toStdString().c_str());
        benchmark::DoNotOptimize(c);
    }
}

void coleta_50_simbolos(benchmark::State& state) {
    coletar(state, false);
}
void coleta_50_simbolos_com_proventos(benchmark::State& state) {
    coletar(state, true);
}

BENCHMARK(coleta_50_simbolos)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3)->Repetitions(5);
BENCHMARK(coleta_50_simbolos_com_proventos)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3)
    ->Repetitions(5);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    g_servidor = std::make_unique<teste::ServidorHttpsTeste>();
    g_servidor->definir_rotas(
        {QJsonObject{{"caminho", "/v8/finance/chart/"}, {"prefixo", true}, {"corpo", grafico_realista()}}});
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_servidor.reset();
    return 0;
}
