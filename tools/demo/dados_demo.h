#pragma once

#include <QString>

#include <cstdint>

// Demo data for screenshots, manual trials and the store benchmarks: a household
// and small-business finance file as a Brazilian user would have after some years
// of use. The same parameters (the random numbers' `semente` included) and the
// same "today" give the same data on every machine, because every draw goes
// through std::mt19937 and our own mapping of its output (the standard
// distributions differ between libraries).
namespace ourivel {

class Banco;

struct ParametrosDemo {
    int despesas = 50000;
    int contas = 300;
    int formulas = 100;  // expenses whose amount comes from a formula; part of `despesas`
    int cartoes = 20;    // credit cards on the accounts; their purchases are part of `despesas`
    int anos = 5;        // the expenses start this many years before today
    // Investment lots (fixed income, shares, funds, crypto) over 50 symbols,
    // with the indicators and a Treasury cache; none unless asked for.
    int investimentos = 0;
    std::uint32_t semente = 42;
};

// What the fill wrote, counted back from the file.
struct ResumoDemo {
    int contas = 0;
    int contas_dinheiro = 0;
    int pagamentos_programados = 0;
    double saldo_total = 0;
    int despesas = 0;
    int despesas_pela_loja = 0;  // written through Banco's own operations
    int pagas = 0;
    int nao_vou_pagar = 0;
    int abertas = 0;
    int vencidas = 0;  // open and due before today
    int recorrentes = 0;
    int parcelas = 0;       // rows of instalment series
    int parcelamentos = 0;  // distinct series
    int formulas = 0;
    int cartoes = 0;
    int contas_com_cartao = 0;
    int compras_cartao = 0;  // expenses charged to a card
    double limite_total = 0;
    int movimentacoes = 0;
    int investimentos = 0;
    int dias_historico = 0;
    QString primeiro_vencimento;  // ISO
    QString ultimo_vencimento;    // ISO
};

// Fills an open store, normally a new one, with accounts, cards, expenses (card
// purchases among them), formulas, a ledger and past daily totals. Accounts,
// cards, transfers, formulas and a sample of the
// most recent expenses go through Banco's own operations, so they follow the
// store's rules exactly; the bulk of the older expenses is written with one
// prepared statement, column by column as those operations would have left them.
// Everything is one transaction: a failure leaves the file as it was.
//
// Throws Erro for parameters out of range (with the Portuguese sentence) and
// ErroBanco for engine failures. `banco.usuario_atual` names the person in the
// audit columns; "Ana" is used while it is empty.
ResumoDemo preencher_dados_demo(Banco& banco, const ParametrosDemo& parametros);

}  // namespace ourivel
