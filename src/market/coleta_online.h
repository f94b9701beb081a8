#pragma once

#include "market/bcb.h"
#include "market/cotacoes.h"
#include "market/servicos_mercado.h"
#include "market/tesouro.h"

#include <QString>

#include <optional>
#include <vector>

// The network half of an online refresh of the investments: everything the
// refresh needs from the three services, fetched at once and returned as
// plain values for the store to apply later, in one transaction, on its own
// thread. Nothing here reads or writes the store or a settings file, so the
// whole call may run on a worker thread. Requests run concurrently, at most
// MAXIMO_PEDIDOS_SIMULTANEOS at a time; each symbol is asked once however
// many lots share it.
//
// Never throws for a network failure: each part of the result carries its
// own Portuguese sentence instead, and nothing goes out without consent.
namespace ourivel {

inline constexpr int MAXIMO_PEDIDOS_SIMULTANEOS = 4;

// An asset whose quote or dividends a refresh asks for.
struct AtivoOnline {
    QString ticker;
    QString nome;  // for the dividend events' name; may be empty
    QString tipo;
};

struct PedidoAtualizacaoOnline {
    bool indicadores = false;  // Selic and CDI
    bool tesouro = false;      // the Treasury table of the latest date
    std::vector<AtivoOnline> cotacoes;
    std::vector<AtivoOnline> proventos;
};

struct CotacaoColetada {
    QString ticker;   // as first asked
    QString tipo;     // as first asked
    QString simbolo;  // the service's symbol; empty for a refused ticker
    ResultadoCotacao cotacao;
    QString chave;  // what merged the requests (the symbol, or the refused ticker)
};

struct ProventosColetados {
    QString ticker;
    QString simbolo;
    std::vector<ProventoOnline> eventos;
    QString erro;  // set when the events could not be fetched
    QString chave;
};

struct TesouroColetado {
    std::vector<TituloTesouro> titulos;
    QString erro;  // set when the table could not be fetched (then no titles)
};

struct ColetaOnline {
    // Present when asked for.
    std::optional<IndicadorOnline> selic;
    std::optional<IndicadorOnline> cdi;
    std::optional<TesouroColetado> tesouro;
    // One per distinct symbol, in the order first asked.
    std::vector<CotacaoColetada> cotacoes;
    std::vector<ProventosColetados> proventos;

    // The quote fetched for a lot's ticker and type; nullptr when not asked.
    const CotacaoColetada* cotacao(const QString& ticker, const QString& tipo) const;
    const ProventosColetados* proventos_de(const QString& ticker, const QString& tipo) const;
};

// Fetches what `pedido` asks for. Blocks until every request has ended
// (each bounded by its time-outs and deadline).
ColetaOnline coletar_dados_online(const ServicosMercado& servicos, const PedidoAtualizacaoOnline& pedido);

}  // namespace ourivel
