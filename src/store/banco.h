#pragma once

#include "common/sqlite.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

// The finance store of one login: one SQLite file, one connection, and every
// operation on accounts, the ledger, expenses and formulas. The operations are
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
namespace ourivel {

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

    // From how many expenses on the listing reads the table with several
    // connections at once (see listar_despesas); tests lower it.
    qint64 linhas_para_leitura_paralela = 20000;

    db::Conexao& conn() { return m_conn; }
    const QString& caminho() const { return m_caminho; }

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

    void adicionar_saldo(const QString& titular_nome, const QString& banco_nome, const QString& tipo, double valor);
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

    void registrar_movimentacao(const QString& tipo, const QString& descricao, double valor = 0,
                                const QString& origem = QString(), const QString& destino = QString(),
                                const QString& referencia = QString(), const QString& observacao = QString());
    std::vector<db::Linha> listar_movimentacoes(int limite = 120, const QString& filtro = QString(),
                                                const std::optional<QString>& inicio_iso = std::nullopt,
                                                const std::optional<QString>& fim_iso = std::nullopt);
    std::vector<db::Linha> listar_movimentacoes_investimentos(int limite = 120);

    // ---- expenses (banco_despesas.cpp) ----
    DespesaCalculada calcular_despesa(const db::Linha& despesa);
    double juros_dia_despesa(const db::Linha& despesa);
    QString status_calculado(double total, double pago, const QString& venc, const QString& status);
    std::vector<db::Linha> listar_despesas(const QString& busca = QString(),
                                           const QString& categoria = QStringLiteral("Todas"),
                                           const QString& status = QStringLiteral("Todos"));
    std::optional<db::Linha> obter_despesa(qint64 did);
    // Returns the id of the row inserted.
    qint64 adicionar_despesa(const QString& nome, const QString& categoria, double total, double pago,
                             const QString& venc, const QString& status = QStringLiteral("Pendente"),
                             const QString& prio = QStringLiteral("Média"), double juros = 0,
                             const QString& cartao = QString(), int permanente = 0, int parcelado = 0,
                             int parcelas_total = 1, int parcela_atual = 1,
                             const QString& grupo_parcelamento = QString(), double juros_parcelado_mes = 0,
                             const QString& conta_vinculada = QString());
    // Returns the ids of the rows inserted, in order.
    std::vector<qint64> adicionar_despesa_parcelada_cartao(const QString& nome, const QString& categoria, double total,
                                                           double pago, const QString& venc, const QString& prio,
                                                           const QString& cartao, int parcelas, int permanente = 0,
                                                           const QString& conta_vinculada = QString());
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

    // ---- formulas (banco_formulas.cpp) ----
    ContextoFormulas contexto_formulas();
    std::optional<double> avaliar_formula(const QString& formula,
                                          const std::optional<ContextoFormulas>& contexto = std::nullopt);
    bool recalcular_formulas();
    void definir_formula_despesa(qint64 did, const QString& formula);

    // ---- totals (banco_totais.cpp) ----
    // Writes today's row of historico with the current totals.
    void snapshot();

private:
    // Commits a public write, taking the day's snapshot first when it is the
    // outermost operation.
    void concluir(db::Transacao& transacao, bool com_snapshot = true);
    bool renumerar_por_blocos(const QString& tabela, const std::vector<qint64>& ids);
    // Extra connections to this file for reading large listings in parallel,
    // opened on first use (empty when none can be opened or one core only).
    std::vector<db::Conexao*> conexoes_de_leitura();

    QString m_caminho;
    db::Conexao m_conn;
    std::vector<std::unique_ptr<db::Conexao>> m_leitores;
    bool m_leitores_tentados = false;
    bool m_status_normalizados = false;
};

}  // namespace ourivel
