#pragma once

#include "common/sqlite.h"

#include <QDate>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

// The finance store of one login: one SQLite file, one connection, and every
// operation on accounts, the ledger, expenses, cards, formulas, totals,
// settings, investments and dividends. The operations are
// split by area over banco_*.cpp files.
//
// Contract shared by every operation:
// - A refused input throws ourivel::Erro with the Portuguese sentence the
//   windows show unchanged; nothing is written then.
// - Every public operation that writes is one transaction (db::Transacao): all
//   of it or nothing. An operation called inside another joins its transaction.
//   Building blocks (somar_saldo, registrar_movimentacao, recalcular_formulas)
//   never commit on their own.
// - Database failures propagate as ourivel::ErroBanco.
// - "Today" and "now" come from ourivel::relogio.
// - Rows are db::Linha, read by column name.
// - A store is used from one thread at a time. Internally, a listing of many
//   expenses also reads through extra connections of its own on short-lived
//   threads, all joined before it returns.
// - The connection is the store's own: windows, reports and importers go
//   through the operations, which keep these rules. Tests, the demo-data
//   generator and the benchmarks reach it through AcessoDiretoBanco
//   (store/acesso_direto.h).
namespace ourivel {

// Market data (market/): the screens that refresh include coleta_online.h.
struct ColetaOnline;
struct IndicadorOnline;
struct PedidoAtualizacaoOnline;
struct ProventoOnline;
struct ResultadoCotacao;
struct ResultadoTaxaTesouro;
struct ServicosMercado;
struct TituloTesouro;

// The workbook merge (store/planilha_ourivel.h).
struct GravacaoPlanilhaOurivel;
struct ResumoPlanilhaOurivel;

namespace importadores {
struct Lancamento;
}

// Computed view of an expense.
struct DespesaCalculada {
    double base_aberta = 0;
    std::optional<int> dias;  // due date minus today; absent when unreadable
    int dias_atraso = 0;
    double juros_dia = 0;
    double juros = 0;
    double a_pagar = 0;
    QString status;
};

struct ContaDoTitular {
    QString banco;  // the bank, or the account name when the bank is empty
    double valor = 0;
    QString tipo;
};

struct ResumoTitular {
    QString titular;  // "Sem titular" for an empty holder
    double total = 0;
    std::vector<ContaDoTitular> contas;
};

// Names (normalised) and values usable in formulas, in context order.
using ContextoFormulas = std::vector<std::pair<QString, double>>;

// Limit, usage and what is left of a card's (or an account's) shared limit.
// `disponivel` is negative when purchases went over the limit.
struct LimiteCartao {
    double limite = 0;
    double usado = 0;
    double disponivel = 0;
};

// One account's shared limit; the last entry of limite_por_conta may be
// "Sem conta vinculada", the sum of the own limits of cards without account.
struct LimiteConta {
    QString conta;
    double limite = 0;
};

// A card as the limits screen shows it.
struct ResumoCartao {
    qint64 id = 0;
    QString nome;
    QString criado_em;  // with id and nome, the card's fingerprint (Banco::ImpressaoCartao)
    QString tipo;       // "Físico" when stored empty
    double limite = 0;
    double usado = 0;       // the account's usage (or the card's, without account)
    double disponivel = 0;  // limite - usado
    double usado_no_cartao = 0;
    double juros = 0;
    double juros_parcelado = 0;
    QString fechamento;  // digits only, at most two
    QString vencimento;
    QString banco_vinculado;
};

// Where the household stands now; the daily row of historico holds the same.
struct Totais {
    double saldo = 0;
    double dividas = 0;
    double investimentos = 0;
    double limite_total = 0;
    double limite_disponivel = 0;
    double liquido = 0;  // saldo - dividas
};

// One point of the daily series. `limite_total` carries the limit still
// available on that date, as the charts read it.
struct PontoSerie {
    QString data;
    double saldo_total = 0;
    double divida_total = 0;
    double limite_total = 0;
    double investimento_total = 0;
    double situacao_liquida = 0;
};

// One month of the monthly history; the values are absent when no snapshot
// was taken in the month.
struct MesHistorico {
    int ano = 0;
    int mes = 0;
    std::optional<QString> data_ref;
    std::optional<double> saldo_total;
    std::optional<double> divida_total;
    std::optional<double> investimento_total;
    std::optional<double> limite_disponivel;
    std::optional<double> situacao_liquida;
    bool tem_dado = false;
};

// (group name, amount owed), largest first.
using DividasAgrupadas = std::vector<std::pair<QString, double>>;

// An account as the account dialog collects it (adicionar_saldo,
// atualizar_saldo). Fields carry the operations' parameter names.
struct DadosConta {
    QString titular_nome;
    QString banco_nome;
    QString tipo = QStringLiteral("Banco");
    // adicionar_saldo: the amount to add (or the opening balance);
    // atualizar_saldo: the new balance (`valor_atual`).
    double valor = 0;
};

// A ledger entry (registrar_movimentacao).
struct DadosMovimentacao {
    QString tipo;
    QString descricao;
    double valor = 0;
    QString origem;
    QString destino;
    QString referencia;
    QString observacao;
};

// An expense as the expense dialog collects it (adicionar_despesa,
// atualizar_despesa, adicionar_despesa_parcelada_cartao). Fields carry the
// operations' parameter names; the column each one fills is noted.
struct DadosDespesa {
    QString nome;
    QString categoria;
    double total = 0;  // valor_total
    double pago = 0;   // valor_pago
    QString venc;      // vencimento, ISO date or empty
    QString status = QStringLiteral("Pendente");
    QString prio = QStringLiteral("Média");  // prioridade
    double juros = 0;                        // juros_dia, percent per day
    QString cartao;                          // cartao_nome
    bool permanente = false;                 // recurring every month
    bool parcelado = false;
    int parcelas_total = 1;
    int parcela_atual = 1;
    QString grupo_parcelamento;
    double juros_parcelado_mes = 0;
    QString conta_vinculada;
    // atualizar_despesa only: absent keeps the stored who-paid text and leaves
    // the OK mark alone.
    std::optional<QString> quem_pagou;
    std::optional<bool> confirmado;
    // adicionar_despesa_parcelada_cartao only: how many instalments. A series
    // takes nome, categoria, total, pago, venc, prio, cartao, permanente and
    // conta_vinculada; its rows are "Pendente" without interest.
    int parcelas = 1;
};

// A card as the card dialog collects it (adicionar_cartao, atualizar_cartao).
struct DadosCartao {
    QString nome;                // empty: generated from account, type and digits
    QVariant limite;             // as typed (text, or a number); empty is 0
    double juros = 0;            // juros_mes
    double juros_parcelado = 0;  // juros_parcelado_mes
    QString fechamento;          // day of month or empty
    QString vencimento;          // day of month or empty
    QString banco_vinculado;     // the account, as typed: resolved to its name
    QString ultimos_digitos;     // four digits or empty
    QString tipo = QStringLiteral("Físico");
};

// ---- settings, investments and dividends ----

// A lot as the investment form, the apply dialogs and the workbook import
// collect it (adicionar_investimento, atualizar_investimento). Fields carry
// the columns' names; every amount is in reais.
struct DadosInvestimento {
    QString tipo;  // normalised on saving; empty is "Outro"
    QString nome;
    QString ticker;  // trimmed and upper-cased on saving
    double quantidade = 0;
    double preco_medio = 0;
    double valor_aplicado = 0;
    double taxa_anual = 0;
    QString vencimento;          // ISO date or empty
    QString data_aplicacao;      // ISO date; empty is today
    QString rentabilidade_tipo;  // empty: the type's default
    // Absent takes taxa_anual (both columns hold the same typed number).
    std::optional<double> rentabilidade_valor;
    QString observacao;
    QString conta_vinculada;
    // False for lots brought from elsewhere: a share lot without an amount or
    // a price is then kept as it came instead of having its quote looked up.
    bool buscar_cotacao = true;
};

// Money taken from an account's balance into a new lot, in one unit: the
// balance goes down, the lot is added with that account as its linked account
// and the application is written to the ledger.
struct AplicacaoComSaldo {
    QString conta;                   // the origin account
    DadosInvestimento investimento;  // valor_aplicado is the amount taken
    // The money is the account's dividend money (saldo_proventos_conta): it
    // must cover the amount too, and the ledger entry counts as spending it.
    bool com_proventos = false;
    // The ledger entry. With an empty `tipo` the store writes its own
    // "Aplicação em investimento" (or "Investimento com proventos") with the
    // asset, the date and the balances before and after.
    DadosMovimentacao movimento;
};

// One lot with the value it is worth now (gross) and after the estimated
// taxes of a redemption (net, the figure every total uses).
struct InvestimentoValorado {
    db::Linha lote;
    double bruto = 0;
    double liquido = 0;
};

// One asset of investimentos_agrupados: the first lot's texts and the sums of
// its lots (`atual` at net value).
struct ResumoInvestimento {
    QString tipo;
    QString nome;
    QString ticker;
    double aplicado = 0;
    double atual = 0;
    double quantidade = 0;
};

// (account, amount) pairs: investimentos_por_conta, contas_com_proventos_recebidos.
using ValoresPorConta = std::vector<std::pair<QString, double>>;

// One lot's share of a FIFO redemption; the last six amounts are those of the
// fraction taken.
struct ParteResgate {
    qint64 id = 0;
    db::Linha lote;
    QString data;  // the lot's application date (ISO)
    double frac = 0;
    double qtd_lote = 0;
    double qtd_parte = 0;
    double aplicado_lote = 0;
    double bruto_lote = 0;
    double aplicado = 0;
    double rendimento = 0;
    double bruto = 0;
    double liquido = 0;
    double ir = 0;
    double iof = 0;
};

// What a FIFO redemption would take, oldest lot first. `liquido` is the
// amount to credit; `liquido_calculado` the sum of the parts' net values.
struct EstimativaResgate {
    double bruto = 0;
    double aplicado = 0;
    double rendimento = 0;
    double liquido = 0;
    double liquido_calculado = 0;
    double ir = 0;
    double iof = 0;
    double qtd = 0;
    std::vector<ParteResgate> partes;
    double disponivel_bruto = 0;
    double disponivel_liquido = 0;
    double disponivel_qtd = 0;
};

// A redemption done: its totals and one description per lot consumed.
struct ResultadoResgate {
    double bruto = 0;
    double aplicado = 0;
    double liquido = 0;  // credited to the account
    double rendimento = 0;
    double ir = 0;
    double iof = 0;
    QStringList lotes;
};

// What an online refresh fetches and applies.
enum class AlcanceOnline {
    // "Buscar Tesouro/Selic/CDI": the Selic and CDI and the Treasury bonds.
    TesouroSelicCdi,
    // "Atualizar tudo online": those, every lot's quote or rate, and the
    // dividends of the B3-listed assets.
    Tudo,
};

// The outcome of applying a refresh.
struct ResultadoAtualizacaoOnline {
    int atualizados = 0;      // lots revalued
    QStringList mensagens;    // one line per indicator and the Treasury cache
    QStringList erros;        // one line per failure
    int titulos_tesouro = 0;  // bonds stored in the cache; 0 when the table did not come
    int proventos = 0;        // dividend events handed to registrar_provento
};

class Banco {
public:
    // Opens or creates the file and runs the opening sequence: creation,
    // migration, invoice due-day normalisation, due scheduled payments, snapshot.
    explicit Banco(const QString& db_path);
    ~Banco();
    Banco(const Banco&) = delete;
    Banco& operator=(const Banco&) = delete;

    // The acting person's name, written to criado_por / atualizado_por.
    QString usuario_atual;

    // The file this store has open.
    const QString& caminho() const { return m_caminho; }

    // `aviso` runs after every transaction this store's connection commits
    // (banco_copias.cpp), on the thread that wrote and from inside the commit,
    // so it may only take note: the main window posts itself a queued call to
    // back the file up. Empty stops it.
    void ao_gravar(std::function<void()> aviso);

    // ---- schema (banco_esquema.cpp) ----
    std::vector<QString> cols(const QString& tabela);
    void criar();
    void migrar();
    // Dense ids 1..n for despesas, cartoes or investimentos; joins the caller's transaction.
    void renumerar(const QString& tabela);
    int normalizar_vencimento_faturas();

    // ---- accounts and ledger (banco_contas.cpp) ----
    std::vector<db::Linha> listar_saldos();
    std::vector<db::Linha> listar_saldos_ordenados(const QString& busca = QString());
    QStringList opcoes_contas_para_cartao(const QString& busca = QString());
    bool conta_existe(const QString& nome);
    QString resolver_nome_saldo(const QString& texto);
    std::optional<db::Linha> obter_saldo_por_nome(const QString& nome);
    std::optional<db::Linha> obter_saldo_por_id(qint64 sid);
    double saldo_disponivel(const QString& nome);
    std::vector<ResumoTitular> resumo_saldos_por_titular();
    QStringList listar_titulares_contas();
    QStringList listar_bancos_contas();
    QStringList listar_bancos_por_titular(const QString& titular);

    void adicionar_saldo(const DadosConta& dados);
    void adicionar_saldo(const QString& titular_nome, const QString& banco_nome, const QString& tipo, double valor);
    void atualizar_saldo(qint64 sid, const DadosConta& dados);
    void atualizar_saldo(qint64 sid, const QString& titular_nome, const QString& banco_nome, const QString& tipo,
                         double valor_atual);
    void excluir_saldo(qint64 sid);
    void somar_saldo(const QString& nome, double valor, const QString& tipo_padrao = QStringLiteral("Banco"));
    void transferir_saldo(const QString& origem, const QString& destino, double valor,
                          const QString& observacao = QString());
    void sacar_em_dinheiro(const QString& origem, double valor, const QString& observacao = QString());

    // (value, anchor date) or (current balance, absent).
    std::pair<double, std::optional<QString>> saldo_na_data(qint64 saldo_id, const QString& data_iso);
    std::vector<db::Linha> listar_saldo_historico(qint64 saldo_id);
    void verificar_proximos_pagamentos();

    void registrar_movimentacao(const DadosMovimentacao& dados);
    void registrar_movimentacao(const QString& tipo, const QString& descricao, double valor = 0,
                                const QString& origem = QString(), const QString& destino = QString(),
                                const QString& referencia = QString(), const QString& observacao = QString());
    std::vector<db::Linha> listar_movimentacoes(int limite = 120, const QString& filtro = QString(),
                                                const std::optional<QString>& inicio_iso = std::nullopt,
                                                const std::optional<QString>& fim_iso = std::nullopt);
    std::vector<db::Linha> listar_movimentacoes_investimentos(int limite = 120);

    // ---- the balances screens' dialogs (banco_contas_telas.cpp) ----
    // The scheduled incoming payment of an account, as the account dialog
    // collects it: an amount credited by itself on `data` (ISO) and then a
    // month later, until switched off.
    struct DadosPagamentoProgramado {
        bool ativo = false;
        double valor = 0;
        QString data;       // ISO date
        QString descricao;  // trimmed; empty becomes "Pagamento programado"
    };
    // Saves what the account dialog collected, all of it or nothing: the
    // account (created, or topped up when the name exists, without `sid`;
    // edited with it, as adicionar_saldo / atualizar_saldo do) and its
    // scheduled payment. An active payment needs an amount above half a
    // centavo and a readable date; it is checked before anything is written.
    // An inactive one switches the account's off and keeps its amount, date
    // and label. Returns the saved account's name.
    QString salvar_conta_com_pagamento(const std::optional<qint64>& sid, const DadosConta& conta,
                                       const DadosPagamentoProgramado& pagamento);
    // Deletes the accounts, as excluir_saldo does each, in one transaction
    // with one snapshot.
    void excluir_saldos(const std::vector<qint64>& ids);
    // The ledger of one account: the entries whose origin or destination is
    // exactly `nome`, or whose description or details contain it; newest
    // first by criado_em, then id. Empty for an empty name.
    std::vector<db::Linha> listar_movimentacoes_da_conta(const QString& nome);

    // ---- expenses (banco_despesas.cpp) ----
    DespesaCalculada calcular_despesa(const db::Linha& despesa);
    double juros_dia_despesa(const db::Linha& despesa);
    QString status_calculado(double total, double pago, const QString& venc, const QString& status);
    std::vector<db::Linha> listar_despesas(const QString& busca = QString(),
                                           const QString& categoria = QStringLiteral("Todas"),
                                           const QString& status = QStringLiteral("Todos"));
    std::optional<db::Linha> obter_despesa(qint64 did);
    // Returns the id of the row inserted.
    qint64 adicionar_despesa(const DadosDespesa& dados);
    qint64 adicionar_despesa(const QString& nome, const QString& categoria, double total, double pago,
                             const QString& venc, const QString& status = QStringLiteral("Pendente"),
                             const QString& prio = QStringLiteral("Média"), double juros = 0,
                             const QString& cartao = QString(), int permanente = 0, int parcelado = 0,
                             int parcelas_total = 1, int parcela_atual = 1,
                             const QString& grupo_parcelamento = QString(), double juros_parcelado_mes = 0,
                             const QString& conta_vinculada = QString());
    // Returns the ids of the rows inserted, in order.
    std::vector<qint64> adicionar_despesa_parcelada_cartao(const DadosDespesa& dados);
    std::vector<qint64> adicionar_despesa_parcelada_cartao(const QString& nome, const QString& categoria, double total,
                                                           double pago, const QString& venc, const QString& prio,
                                                           const QString& cartao, int parcelas, int permanente = 0,
                                                           const QString& conta_vinculada = QString());
    void atualizar_despesa(qint64 did, const DadosDespesa& dados);
    void atualizar_despesa(qint64 did, const QString& nome, const QString& categoria, double total, double pago,
                           const QString& venc, const QString& status, const QString& prio, double juros,
                           const QString& cartao, int permanente, int parcelado, int parcelas_total, int parcela_atual,
                           const QString& grupo_parcelamento, double juros_parcelado_mes,
                           const QString& conta_vinculada, const std::optional<QString>& quem_pagou = std::nullopt,
                           const std::optional<bool>& confirmado = std::nullopt);
    void excluir_despesa(qint64 did);
    // Returns the id of the copy.
    qint64 copiar_despesa(qint64 did, bool proximo_mes = true);
    // Returns the id of the new occurrence, or absent when none was created.
    std::optional<qint64> gerar_proxima_ocorrencia_recorrente(qint64 did);
    void definir_status_despesa(qint64 did, const QString& novo_status);
    void definir_status_varias(const std::vector<qint64>& ids, const QString& novo_status);
    void definir_quem_pagou(qint64 did, const QString& quem);
    void definir_ok_despesa(qint64 did, bool ok = true);
    void definir_ok_varias(const std::vector<qint64>& ids, bool ok = true);
    void adiar_despesas_um_mes(const std::vector<qint64>& ids);
    void atualizar_status(bool forcar = false);
    void invalidar_cache_status();
    std::optional<qint64> despesa_existe_similar(const QString& nome, const QString& categoria, double valor_total,
                                                 const QString& vencimento, const QString& cartao_nome);
    std::optional<qint64> investimento_existe_similar(const QString& nome, const QString& tipo, const QString& ticker,
                                                      double valor_aplicado, const QString& data_aplicacao);
    std::optional<qint64> movimentacao_existe_similar(const QString& descricao, double valor,
                                                      const QString& data_movimento, const QString& tipo);

    // ---- chosen rows ----
    // What a window read with a row it shows. Ids are renumbered after every
    // deletion, by this window or by another one open on the same file, so an
    // id alone may name another expense by the time the person acts on it.
    struct ImpressaoDespesa {
        qint64 id = 0;
        QString criado_em;  // as stored; empty when none is
        QString nome;       // empty: not compared (an invoice row shows no purchase's name)
    };
    // ---- bulk changes of the expenses sheet (banco_despesas_lote.cpp) ----
    // The sheet's actions on the rows a person chose. Each is one transaction
    // with one snapshot at the end, and leaves exactly the rows and ids that the
    // one-at-a-time operations would (definir_status_despesa, definir_ok_despesa,
    // adiar_despesas_um_mes, copiar_despesa, excluir_despesa) applied in the
    // given order, repeated ids counted once. When a fingerprint's id no longer
    // names that expense the whole change is refused with "Essa linha mudou em
    // outra janela. A lista foi recarregada; escolha de novo." and nothing is
    // written.
    void definir_status_linhas(const std::vector<ImpressaoDespesa>& linhas, const QString& novo_status);
    void definir_ok_linhas(const std::vector<ImpressaoDespesa>& linhas, bool ok = true);
    void adiar_linhas_um_mes(const std::vector<ImpressaoDespesa>& linhas);
    // Returns the ids of the copies. The first copy refused stops the others;
    // the copies made before it stay, and its sentence is thrown.
    std::vector<qint64> copiar_linhas(const std::vector<ImpressaoDespesa>& linhas, bool proximo_mes = true);
    // Deletes them all and renumbers once: the ids left are those of deleting
    // them one at a time from the highest down.
    void excluir_linhas(const std::vector<ImpressaoDespesa>& linhas);

    // ---- one chosen expense, with its fingerprint (banco_despesas.cpp) ----
    // The one-row operations as the windows call them: the fingerprint the
    // window read with the row is checked inside the operation's transaction,
    // and when its id now names another expense, or none, the operation is
    // refused with "Essa linha mudou em outra janela. A lista foi recarregada;
    // escolha de novo." and writes nothing. Otherwise each is exactly its id
    // form. A fingerprint's nome is compared unless empty; criado_em always.
    static ImpressaoDespesa impressao_despesa(const db::Linha& despesa);
    void atualizar_despesa(const ImpressaoDespesa& linha, const DadosDespesa& dados);
    void definir_status_despesa(const ImpressaoDespesa& linha, const QString& novo_status);
    void definir_ok_despesa(const ImpressaoDespesa& linha, bool ok = true);
    void definir_quem_pagou(const ImpressaoDespesa& linha, const QString& quem);
    // Returns the id of the copy.
    qint64 copiar_despesa(const ImpressaoDespesa& linha, bool proximo_mes = true);
    void excluir_despesa(const ImpressaoDespesa& linha);
    void definir_formula_despesa(const ImpressaoDespesa& linha, const QString& formula);

    // ---- formulas (banco_formulas.cpp) ----
    ContextoFormulas contexto_formulas();
    std::optional<double> avaliar_formula(const QString& formula,
                                          const std::optional<ContextoFormulas>& contexto = std::nullopt);
    bool recalcular_formulas();
    void definir_formula_despesa(qint64 did, const QString& formula);

    // ---- cards, shared limits and invoices (banco_cartoes.cpp) ----
    // All cards of one account share its limit (the largest limite_total among
    // them) and its invoice days. Usage counts the amount still to pay, late
    // interest included, of the open expenses charged to the cards; the limit is
    // never enforced on an expense. Card ids are renumbered after a card is added
    // or deleted: re-read them after every change.
    std::vector<db::Linha> listar_cartoes();
    std::optional<db::Linha> obter_cartao(qint64 cid);
    std::vector<db::Linha> cartoes_da_conta(const QString& conta);
    // "Ana - Nubank - Físico 0113", then "... (2)", "... (3)" while taken by
    // another card than `ignorar_id`.
    QString gerar_nome_cartao(const QString& banco_vinculado, const QString& tipo = QStringLiteral("Físico"),
                              const QString& ultimos_digitos = QString(),
                              const std::optional<qint64>& ignorar_id = std::nullopt);
    std::optional<db::Linha> buscar_cartao_por_digitos(const QString& ultimos_digitos);
    double gasto_cartao(const QString& nome, const std::optional<qint64>& ignorar_despesa_id = std::nullopt);
    double gasto_conta_cartoes(const QString& conta, const std::optional<qint64>& ignorar_despesa_id = std::nullopt);
    double limite_da_conta(const QString& conta);
    // Throws Erro "Cartão não encontrado." for an unknown card.
    LimiteCartao limite_cartao(const QString& nome, const std::optional<qint64>& ignorar_despesa_id = std::nullopt);
    std::vector<LimiteConta> limite_por_conta();
    double limite_total_compartilhado();
    // Sum of valor_total of the account's card expenses due in the month
    // ("YYYY-MM"), paid ones included, "Não vou pagar" left out.
    double usado_por_conta_no_mes(const QString& conta, const QString& ano_mes);
    // (limit, usage of next month, limit - that usage).
    LimiteCartao disponivel_proximo_mes_por_conta(const QString& conta);
    // One record per card by id, from one read of the open card expenses.
    std::vector<ResumoCartao> resumo_cartoes();

    // Limits are given as typed (text, or a number) and read with parse_valor;
    // empty is 0. Days are day-of-month texts; empty keeps no day.
    void definir_dados_da_conta(const QString& conta, const QVariant& limite,
                                const std::optional<QString>& fechamento = std::nullopt,
                                const std::optional<QString>& vencimento = std::nullopt);
    void definir_limite_da_conta(const QString& conta, const QVariant& limite);
    // Returns the card's name (generated when `nome` is empty). A card added
    // without a limit to an account that has one takes the account's limit.
    QString adicionar_cartao(const DadosCartao& dados);
    QString adicionar_cartao(const QString& nome, const QVariant& limite, double juros, double juros_parcelado = 0,
                             const QString& fechamento = QString(), const QString& vencimento = QString(),
                             const QString& banco_vinculado = QString(), const QString& ultimos_digitos = QString(),
                             const QString& tipo = QStringLiteral("Físico"));
    // Returns the card's name after the edit; the card's expenses follow a new
    // name. Editing a card that no longer exists writes nothing.
    QString atualizar_cartao(qint64 cid, const DadosCartao& dados);
    QString atualizar_cartao(qint64 cid, const QString& nome, const QVariant& limite, double juros,
                             double juros_parcelado = 0, const QString& fechamento = QString(),
                             const QString& vencimento = QString(), const QString& banco_vinculado = QString(),
                             const QString& ultimos_digitos = QString(),
                             const QString& tipo = QStringLiteral("Físico"));
    // Refuses while the card has anything open on it.
    void excluir_cartao(qint64 cid);
    // What a window read with a card it shows: card ids are renumbered too, so
    // the edit and the deletion of a chosen card take it and are refused, as
    // the expenses' are (see ImpressaoDespesa), when the id now names another
    // card or none.
    struct ImpressaoCartao {
        qint64 id = 0;
        QString criado_em;  // as stored; empty when none is
        QString nome;
    };
    static ImpressaoCartao impressao_cartao(const db::Linha& cartao);
    static ImpressaoCartao impressao_cartao(const ResumoCartao& cartao);
    QString atualizar_cartao(const ImpressaoCartao& cartao, const DadosCartao& dados);
    void excluir_cartao(const ImpressaoCartao& cartao);
    // Spreads a payment or refund found in a card statement over the card's
    // open expenses and returns the amount applied; the rest is dropped. A
    // payment settles the invoices due before `vencimento_fatura`; a refund
    // belongs to that invoice. `data_iso`, the credit's own date, does not
    // change the order.
    double aplicar_credito_fatura(const QString& cartao_nome, double valor_credito, const QString& data_iso,
                                  const QString& vencimento_fatura = QString(), bool eh_pagamento = true);

    // ---- the expense and card dialogs' saves (banco_dialogos.cpp) ----
    // A new expense of the expense dialog with its formula, who paid and OK
    // mark, all of it or nothing. The formula is evaluated before anything is
    // written (its sentence is thrown); formula, who paid (`dados.quem_pagou`)
    // and the mark (`dados.confirmado`) go to the row this insert made, never
    // to the newest row (a recurring "Não vou pagar" expense adds its next
    // occurrence in the same call). Returns the new expense's id.
    qint64 salvar_despesa_nova(const DadosDespesa& dados, const QString& formula);
    // The edit of the expense dialog: atualizar_despesa and then the formula
    // (set, or removed when blank), in one transaction; the formula is
    // evaluated first. Refused as the fingerprinted operations are when the
    // row is no longer the one the dialog read.
    void salvar_edicao_despesa(const ImpressaoDespesa& linha, const DadosDespesa& dados, const QString& formula);
    // Every distinct non-blank who-paid text stored, trimmed, by text.
    QStringList listar_quem_pagou();
    // The cards without an existing account share one row of the limits
    // screen, whose limit is the sum of their own limits: typing a limit
    // there gives it once, to the first of them by id, and 0 to the others.
    // A negative or unreadable limit is refused as definir_limite_da_conta
    // refuses it; nothing is written then.
    void definir_limite_sem_conta_vinculada(const QVariant& limite);
    // The account an account box's text names, as resolver_nome_saldo
    // resolves it, or empty when the text is blank or no account's holder,
    // bank or name starts with it or contains it (resolver_nome_saldo would
    // still answer the first account then).
    QString resolver_conta_digitada(const QString& texto);

    // ---- import recording (banco_importacao.cpp) ----
    // A bank file's records go in only through gravar_importacao, one history
    // row (importacoes) per file; every row it writes carries the record's
    // duplicate key (origem_import_id) and the history row's id
    // (importacao_id), by which desfazer_importacao removes them again.
    struct ResumoImportacao {
        qint64 importacao_id = 0;
        int quantidade_despesas = 0;  // new expense rows
        int quantidade_movimentacoes = 0;
        int quantidade_reconciliadas = 0;  // projected instalments now holding the real data
        int quantidade_estimadas = 0;      // instalments projected, earlier and later ones
        int quantidade_investimentos = 0;  // always 0: no importer makes investment records
    };
    // The given keys (empty ones ignored) already standing in despesas or
    // movimentacoes, looked up in batches of bound parameters (any number of
    // keys). Keys of an undone import are gone; those of a dropped history
    // row still count.
    QSet<QString> verificar_duplicatas_import(const QStringList& origem_import_ids);
    // The first expense (by id) of that series with that number; nothing for
    // an empty group.
    std::optional<db::Linha> buscar_parcela_por_grupo(const QString& grupo_parcelamento, int parcela_atual);
    // Records one file's new records (duplicates already left out, card names
    // and accounts already resolved by the caller) in one transaction with one
    // snapshot: the history row, the expenses due on their invoice's date
    // (reconciling a projected instalment in place), the missing earlier and
    // later instalments as projections, the movements with any RDB position
    // change, and last the invoice credits over the card's open expenses. Any
    // failure leaves nothing of the file and propagates. `arquivo_nome` is
    // stored without its folders.
    ResumoImportacao gravar_importacao(const std::vector<importadores::Lancamento>& lancamentos,
                                       const QString& fonte, const QString& arquivo_nome);
    // Deletes every expense and movement the import wrote (the instalments it
    // reconciled too) and marks it undone. Credits applied to other expenses,
    // amounts set on other projections, RDB changes and balances stay. Throws
    // "Importação não encontrada." / "Essa importação já foi desfeita antes.".
    void desfazer_importacao(qint64 importacao_id);
    // The newest history rows, at most `limite` (0 or less means 10).
    std::vector<db::Linha> listar_importacoes(int limite = 10);
    // Drops the history row; its expenses and movements stay, tied to no
    // import. Throws "Importação não encontrada.".
    void excluir_importacao_historico(qint64 importacao_id);

    // ---- workbook merge (banco_planilha_ourivel.cpp) ----
    // Writes what a workbook of another login or installation brought, all of
    // it or nothing, with one snapshot: the new accounts (one that exists by
    // then is left as it is: no balance here is ever changed), the expenses
    // (on the card found by the row's last digits or name, or on a card made
    // for the row's account when that exists here), the lots (never looked up
    // online) and the movements, each skipped when one with the same key
    // fields exists here or was written earlier in the same merge. A refused
    // account or card is left out, a refused lot counts as skipped; a failure
    // of the file undoes everything and propagates.
    ResumoPlanilhaOurivel gravar_planilha_ourivel(const GravacaoPlanilhaOurivel& gravacao);

    // ---- totals, snapshots and history (banco_totais.cpp) ----
    Totais totais();
    // Writes today's row of historico with the current totals.
    void snapshot();
    // Points over the last `dias` days (weekly beyond 370 days) on the dates
    // that have a snapshot; debts recomputed from the expenses.
    std::vector<PontoSerie> serie_historica(int dias);
    // `meses` months up to the current one, oldest first.
    std::vector<MesHistorico> historico_mensal(int meses = 12);
    // What was owed on a past date (0 for an unreadable date).
    double dividas_na_data(const QString& data_ref, bool apenas_cartao = false);
    double limite_disponivel_na_data(const QString& data_ref);
    // Without `dias`, every open debt; with it, those of the period up to today.
    DividasAgrupadas dividas_agrupadas(const std::optional<int>& dias = std::nullopt);
    // No past balances or limits are kept: both give today's figure.
    double saldo_na_data_aproximado(const QString& data_ref);
    double limite_total_na_data(const QString& data_ref);
    // The date in a text column of a row (cut at a T), or `fallback` when the
    // column is missing, blank or not a date.
    static QDate _data_row(const db::Linha& row, const QString& campo, const QDate& fallback = QDate());

    // ---- settings, indicators, report register, Treasury cache (banco_config.cpp) ----
    // Settings and indicators are per login. Reads give the default for a key
    // that is absent; the indicator reads also on any failure of the file.
    QString get_config(const QString& chave, const QString& padrao = QString());
    // Stored as text ("1" for 1 or true, "0" for false).
    void set_config(const QString& chave, const QVariant& valor);
    // A value that is not a finite number is stored as 0.
    void set_indicador(const QString& chave, double valor = 0, const QString& texto = QString());
    double get_indicador(const QString& chave, double padrao = 0);
    QString get_indicador_texto(const QString& chave, const QString& padrao = QString());
    // The online services of this installation, allowed only when the login
    // accepted online searches (investimentos_termo_aceito = "1"). Reads the
    // installation settings: call it on this store's thread and hand the value
    // to a worker.
    ServicosMercado servicos_mercado();
    // Fetches the Selic and CDI on this thread and stores each value that
    // came; returns the report's lines, Selic first. A failed half is a line,
    // the other half still stored; an answer without a value never replaces
    // the cached one.
    QStringList atualizar_indicadores_online();

    // The register of report files written. Returns the entry's id.
    qint64 registrar_relatorio(const QString& tipo, const QString& caminho,
                               const std::optional<QString>& inicio = std::nullopt,
                               const std::optional<QString>& fim = std::nullopt);
    // The newest `limite` entries, newest first.
    std::vector<db::Linha> listar_relatorios(int limite = 80);
    // Removes the entry and then, when asked, its file: only an existing
    // regular .pdf or .xlsx file (never a link, a folder or another kind of
    // file; the register may come from another computer's package). Returns
    // the path deleted, or empty when no file was.
    QString excluir_relatorio(qint64 relatorio_id, bool apagar_arquivo = true);

    // Replaces the Treasury cache in one transaction and points the
    // tesouro_selic_* indicators at its first Selic bond; returns how many
    // bonds were stored. No bonds leave the cache as it was.
    int salvar_tesouro_cache(const std::vector<TituloTesouro>& titulos);
    // Fetches the bonds of the latest date on this thread and stores them.
    // Throws ErroRede before the cache is touched.
    int buscar_tesouro_online_e_salvar();
    std::vector<TituloTesouro> listar_tesouro_cache();
    // The cached bond that best matches a Treasury lot, or nothing.
    std::optional<TituloTesouro> _tesouro_cache_para_investimento(const db::Linha& investimento);
    // The contracted-rate search of the market data, with this login's
    // consent. Blocks for its requests; never throws.
    ResultadoTaxaTesouro buscar_taxa_tesouro_contratada(const QString& tipo, const QString& nome_digitado,
                                                        const QString& vencimento_digitado,
                                                        const QString& data_aplicacao);

    // ---- investments (banco_investimentos.cpp) ----
    // A lot is one row of investimentos; the lots of one asset share its type
    // and ticker (or name without a ticker). Every lot keeps a cached
    // valuation (gross, IR, IOF, net) that recalculation rewrites; the totals
    // value lots at net. Lot ids are renumbered after a deletion or a
    // redemption: re-read them after every change.
    //
    // Adding or editing a share lot with a quantity but neither an amount nor
    // a price looks its quote up online on this thread (with consent only).
    // Returns the new lot's id.
    qint64 adicionar_investimento(const DadosInvestimento& dados);
    qint64 adicionar_investimento(const QString& tipo, const QString& nome, const QString& ticker, double quantidade,
                                  double preco_medio, double valor_aplicado, double taxa_anual = 0,
                                  const QString& vencimento = QString(), const QString& data_aplicacao = QString(),
                                  const QString& rentabilidade_tipo = QString(),
                                  const std::optional<double>& rentabilidade_valor = std::nullopt,
                                  const QString& observacao = QString(), const QString& conta_vinculada = QString());
    // Throws "Investimento não encontrado." for an id without a lot.
    void atualizar_investimento(qint64 iid, const DadosInvestimento& dados);
    std::optional<db::Linha> obter_investimento(qint64 iid);
    void excluir_investimento(qint64 iid);
    // What a window read with a lot it shows (see ImpressaoDespesa): lot ids
    // are renumbered too, so the edit, the deletion and the redemption of a
    // chosen lot take it and are refused with "Essa linha mudou em outra
    // janela. A lista foi recarregada; escolha de novo.", writing nothing,
    // when the id now names another lot or none. Otherwise each is its id form.
    struct ImpressaoInvestimento {
        qint64 id = 0;
        QString criado_em;  // as stored; empty when none is
        QString nome;
    };
    static ImpressaoInvestimento impressao_investimento(const db::Linha& investimento);
    void atualizar_investimento(const ImpressaoInvestimento& lote, const DadosInvestimento& dados);
    void excluir_investimento(const ImpressaoInvestimento& lote);
    // The lots of the chosen rows at once, in one transaction: every
    // fingerprint is checked before anything is deleted.
    void excluir_investimentos(const std::vector<ImpressaoInvestimento>& lotes);
    // Every lot in display order: type rank, ticker, name, maturity,
    // application date, id.
    std::vector<db::Linha> listar_investimentos();
    // The same lots with their values, for the reports.
    std::vector<InvestimentoValorado> listar_investimentos_valorados();
    // Adds the amount to an account's balance, adds the lot and writes the
    // ledger entry as one unit. Refuses with "Banco de origem não encontrado.",
    // "Digite o valor aplicado para descontar do saldo." and "Saldo
    // insuficiente em {conta}. Disponível: {saldo}" (and the same for dividend
    // money), besides the lot's own refusals. Returns the new lot's id.
    qint64 aplicar_investimento_com_saldo(const AplicacaoComSaldo& aplicacao);
    // The one aggregate position of an account's automatic bank deposit.
    void ajustar_investimento_rdb(const QString& conta, double delta, const QString& data_iso);

    // A lot's value now, and after the estimated taxes of a redemption. Any
    // row of investimentos (or one with some of its columns); unreadable
    // numbers and dates count as 0.
    double investimento_valor_bruto(const db::Linha& investimento);
    double investimento_valor_atual(const db::Linha& investimento);
    // Rewrites the stored lot's cached valuation (the row is read again by its
    // id); true for the lots of the two income groups, whose valuation is
    // then current. Writes only what changed.
    bool recalcular_investimento(const db::Linha& investimento);
    // Every lot, in one transaction; returns how many are valued. Takes no
    // write lock when every valuation is already current.
    int recalcular_investimentos();
    void atualizar_cotacao_investimento(qint64 iid, double cotacao, const QString& fonte);

    // Online refresh in three steps, so that only the network runs on a
    // worker thread: on this store's thread make the request, on the worker
    // call coletar_dados_online(servicos_mercado(), pedido), and back on this
    // thread apply what came, in one transaction with one snapshot.
    PedidoAtualizacaoOnline pedido_atualizacao_online(AlcanceOnline alcance);
    ResultadoAtualizacaoOnline aplicar_atualizacao_online(const ColetaOnline& coleta, AlcanceOnline alcance);
    // The three steps of AlcanceOnline::Tudo on this thread (it blocks).
    ResultadoAtualizacaoOnline atualizar_investimentos_online();

    // The lots of a position (same normalised type; same ticker, or same name
    // without a ticker, ignoring case), oldest first.
    std::vector<db::Linha> lotes_investimento_fifo(const QString& tipo, const QString& ticker, const QString& nome);
    // The same for the history window; without a ticker the name must match
    // as stored.
    std::vector<db::Linha> aplicacoes_investimento(const QString& tipo, const QString& ticker, const QString& nome);
    // `liquido` is the net amount that is to reach the account; with a
    // quantity, the quantity rules. Changes nothing; throws the refusals.
    EstimativaResgate estimar_resgate_investimento_fifo(qint64 base_id, double liquido = 0, double quantidade = 0);
    // Takes the estimate from the oldest lots, credits the net amount to
    // `destino` (created as a "Banco" account when there is none of that name)
    // and writes the ledger entry: one transaction.
    ResultadoResgate resgatar_investimento_fifo(qint64 base_id, double liquido, double quantidade,
                                                const QString& destino, const QString& observacao = QString());
    ResultadoResgate resgatar_investimento_fifo(const ImpressaoInvestimento& base, double liquido, double quantidade,
                                                const QString& destino, const QString& observacao = QString());

    std::vector<ResumoInvestimento> investimentos_agrupados(const QString& tipo = QString());
    // Sum of the net values; a lot that cannot be valued counts at cost.
    double total_investimentos_atual();
    // Net values per linked account ("Sem conta vinculada" without one), largest first.
    ValoresPorConta investimentos_por_conta();

    // ---- dividends (banco_proventos.cpp) ----
    // An event is stored per share or quota. Once its date has come, every
    // lot held on that date with a linked account that exists is credited
    // (quantity x value) to that account, with a "Provento recebido" ledger
    // entry; each event's crediting is one transaction. Returns true when the
    // event was new. A value of 0 or less or an empty ticker stores nothing.
    bool registrar_provento(const QString& ticker, const QString& nome, const QString& data_com,
                            const QString& data_pagamento, double valor,
                            const QString& status = QStringLiteral("Previsto"),
                            const QString& fonte = QStringLiteral("online"));
    // The same for many events (a fetch's five years) in one transaction;
    // returns how many were new.
    int registrar_proventos(const std::vector<ProventoOnline>& eventos);
    // Credits the events stored before their date that has come since; runs at
    // every opening and refresh. Returns how many events were credited.
    int creditar_proventos_devidos();
    // Newest first (payment date, then id); empty on a failure of the file.
    std::vector<db::Linha> listar_proventos(int limite = 200);
    // Estimated total received over the events whose date has come; 0 on a failure.
    double total_proventos_recebidos();
    double total_proventos_estimado();
    // The dividend money still in an account: what it received as dividends
    // (credits and transfers in) minus what it sent on; never negative.
    double saldo_proventos_conta(const QString& conta);
    // The accounts that hold dividend money, by name.
    ValoresPorConta contas_com_proventos_recebidos();
    void transferir_proventos(const QString& origem, const QString& destino, double valor,
                              const QString& observacao = QString());
    void sacar_proventos_em_dinheiro(const QString& origem, double valor, const QString& observacao = QString());

    // The Treasury cache's matching rule over a cache already read (score of
    // kind, year, name and maturity; at least 70 to match).
    static std::optional<TituloTesouro> tesouro_do_cache(const db::Linha& investimento,
                                                         const std::vector<TituloTesouro>& cache);

private:
    friend struct AcessoDiretoBanco;

    // Investments and dividends: building blocks that join the caller's
    // transaction and never commit.
    QStringList gravar_indicadores(const IndicadorOnline* selic, const IndicadorOnline* cdi);
    // Nothing without consent to online searches.
    std::optional<ResultadoCotacao> cotacao_para_lote(const QString& ticker, const QString& tipo,
                                                      const QString& data_iso);
    bool recalcular_lote(qint64 iid);
    int recalcular_todos(bool ignorar_falhas);
    void aplicar_cotacao(const db::Linha& lote, double cotacao, const QString& fonte);
    // Credits an event to the accounts of `lotes` (those of its ticker) held
    // on its day; returns the accounts credited, by name.
    QStringList creditar_provento(const QString& ticker, const QString& data_evento, double valor,
                                  const std::vector<db::Linha>& lotes);

    // The stored formulas whose computed amount differs from valor_total.
    struct FormulaDesatualizada {
        qint64 id;
        double valor;
    };
    std::vector<FormulaDesatualizada> formulas_desatualizadas();
    // True when today's historico row holds exactly the current totals.
    bool snapshot_em_dia();
    // Commits a public write, taking the day's snapshot first when it is the
    // outermost operation.
    void concluir(db::Transacao& transacao, bool com_snapshot = true);
    bool renumerar_por_blocos(const QString& tabela, const std::vector<qint64>& ids);
    // Refuses with "Essa linha mudou em outra janela..." unless the row `id` of
    // the table (our own table names only) still has this criado_em and, when
    // `nome` is not empty, this nome.
    void conferir_impressao(const QString& tabela, qint64 id, const QString& criado_em, const QString& nome);
    // Runs `operacao` (an id form of a public operation) in one transaction
    // after checking the fingerprint of the row it acts on, taking the day's
    // snapshot as the outermost operation does.
    template <typename Impressao, typename Operacao>
    auto conferida(const QString& tabela, const Impressao& linha, Operacao&& operacao) {
        db::Transacao transacao(m_conn);
        conferir_impressao(tabela, linha.id, linha.criado_em, linha.nome);
        if constexpr (std::is_void_v<decltype(operacao())>) {
            operacao();
            concluir(transacao);
        } else {
            auto resultado = operacao();
            concluir(transacao);
            return resultado;
        }
    }
    // A status change; true when it spawned a next occurrence.
    bool mudar_status_despesa(qint64 did, const QString& novo_status);
    // Row count and id range of a renumbered table (our own table names only).
    struct Densidade {
        qint64 quantidade = 0;
        qint64 menor = 1;
        qint64 maior = 0;
        // Ids exactly 1..n: positive, unique, and as many as the highest.
        bool densa() const { return maior == quantidade && menor >= 1; }
    };
    Densidade densidade(const QString& tabela);
    // After deleting `id` from a dense table, moves every later row down by
    // one and leaves the autoincrement at `quantidade` (the rows left). False,
    // with nothing changed, when the engine refuses the move.
    bool deslocar_depois_de(const QString& tabela, qint64 id, qint64 quantidade);
    // What the open expenses still owe (a_pagar), read once: in all, per card
    // name, and per account of those cards.
    struct GastosAbertos {
        double dividas = 0;
        QHash<QString, double> por_cartao;
        QHash<QString, double> por_conta;  // banco_vinculado of the card
        double cartoes = 0;                // everything charged to an existing card
    };
    GastosAbertos gastos_abertos();
    // Sum of a_pagar of the open card purchases matching an SQL condition of
    // our own with bound parameters.
    double soma_a_pagar(const QString& condicao, const db::Parametros& parametros,
                        const std::optional<qint64>& ignorar_despesa_id);
    double valor_investimentos();
    // Extra connections to this file for reading large listings in parallel,
    // opened on first use (empty when none can be opened or one core only).
    std::vector<db::Conexao*> conexoes_de_leitura();

    // Declared before the connection, so that it outlives it.
    std::function<void()> m_ao_gravar;
    QString m_caminho;
    db::Conexao m_conn;
    // From how many expenses on the listing reads the table with several
    // connections at once (see listar_despesas); tests change it.
    qint64 m_linhas_para_leitura_paralela = 20000;
    std::vector<std::unique_ptr<db::Conexao>> m_leitores;
    bool m_leitores_tentados = false;
    bool m_status_normalizados = false;
};

}  // namespace ourivel
