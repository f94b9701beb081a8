#include "market/coleta_online.h"

#include "common/erro.h"

#include <QHash>

#include <algorithm>
#include <atomic>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

namespace ourivel {

namespace {

// The key under which a ticker's requests are merged: its symbol, or for a
// refused ticker the text itself, so that each refusal still gets its answer.
QString chave_ativo(const QString& ticker, const QString& tipo, QString* simbolo) {
    *simbolo = normalizar_ticker_yahoo(ticker, tipo);
    return simbolo->isEmpty() ? u'\x1f' + ticker.trimmed().toUpper() : *simbolo;
}

// Runs the tasks on at most MAXIMO_PEDIDOS_SIMULTANEOS threads. Each task
// writes only its own slot of the result. An exception other than the
// network's own sentences (which the tasks keep) is rethrown here after every
// thread has ended, rather than ending the program from a worker.
void executar(std::vector<std::function<void()>>& tarefas) {
    std::atomic<std::size_t> proxima{0};
    std::exception_ptr falha;
    std::mutex trava_falha;
    const auto trabalhar = [&] {
        for (std::size_t i = proxima++; i < tarefas.size(); i = proxima++) {
            try {
                tarefas[i]();
            } catch (...) {
                const std::lock_guard<std::mutex> l(trava_falha);
                if (!falha) falha = std::current_exception();
            }
        }
    };
    const std::size_t n = std::min<std::size_t>(MAXIMO_PEDIDOS_SIMULTANEOS, tarefas.size());
    std::vector<std::thread> threads;
    threads.reserve(n);
    for (std::size_t i = 0; i < n; ++i) threads.emplace_back(trabalhar);
    for (std::thread& t : threads) t.join();
    if (falha) std::rethrow_exception(falha);
}

// The entry of `lista` fetched for a ticker and type.
template <typename T>
const T* procurar(const std::vector<T>& lista, const QString& ticker, const QString& tipo) {
    QString simbolo;
    const QString chave = chave_ativo(ticker, tipo, &simbolo);
    for (const T& item : lista)
        if (item.chave == chave) return &item;
    return nullptr;
}

}  // namespace

const CotacaoColetada* ColetaOnline::cotacao(const QString& ticker, const QString& tipo) const {
    return procurar(cotacoes, ticker, tipo);
}

const ProventosColetados* ColetaOnline::proventos_de(const QString& ticker, const QString& tipo) const {
    return procurar(proventos, ticker, tipo);
}

ColetaOnline coletar_dados_online(const ServicosMercado& servicos, const PedidoAtualizacaoOnline& pedido) {
    ColetaOnline r;
    std::vector<std::function<void()>> tarefas;

    if (pedido.indicadores) {
        r.selic.emplace();
        r.cdi.emplace();
        tarefas.emplace_back([&] { *r.selic = buscar_selic_online(servicos); });
        tarefas.emplace_back([&] { *r.cdi = buscar_cdi_online(servicos); });
    }
    if (pedido.tesouro) {
        r.tesouro.emplace();
        tarefas.emplace_back([&] {
            try {
                r.tesouro->titulos = buscar_titulos_tesouro_direto(servicos, true);
            } catch (const Erro& e) {
                r.tesouro->erro = e.mensagem();
            }
        });
    }

    // The slots are all made before any task starts, so no task sees the
    // vectors move.
    QHash<QString, bool> vistos;
    for (const AtivoOnline& a : pedido.cotacoes) {
        QString simbolo;
        const QString chave = chave_ativo(a.ticker, a.tipo, &simbolo);
        if (vistos.contains(chave)) continue;
        vistos.insert(chave, true);
        r.cotacoes.push_back({a.ticker, a.tipo, simbolo, {}, chave});
    }
    vistos.clear();
    std::vector<const AtivoOnline*> origem_proventos;
    for (const AtivoOnline& a : pedido.proventos) {
        QString simbolo;
        const QString chave = chave_ativo(a.ticker, a.tipo, &simbolo);
        if (a.ticker.trimmed().isEmpty() || vistos.contains(chave)) continue;
        vistos.insert(chave, true);
        r.proventos.push_back({a.ticker.trimmed().toUpper(), simbolo, {}, {}, chave});
        origem_proventos.push_back(&a);
    }

    CambioDoDia cambio(servicos);
    for (CotacaoColetada& c : r.cotacoes)
        tarefas.emplace_back([&] { c.cotacao = obter_cotacao_yahoo(servicos, c.ticker, c.tipo, &cambio); });
    for (std::size_t i = 0; i < r.proventos.size(); ++i)
        tarefas.emplace_back([&, i] {
            const AtivoOnline& a = *origem_proventos[i];
            try {
                r.proventos[i].eventos = buscar_proventos_yahoo(servicos, a.ticker, a.nome, a.tipo);
            } catch (const Erro& e) {
                r.proventos[i].erro = e.mensagem();
            }
        });

    executar(tarefas);
    return r;
}

}  // namespace ourivel
