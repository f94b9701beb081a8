#include "store/banco.h"

#include "common/valores.h"

namespace ourivel {

// The day's snapshot belongs to the operation the user asked for, inside its
// transaction. An operation running inside another one (a row of an instalment
// series, one id of a bulk change, the occurrence spawned by a status change, an
// import) leaves it to the outer one, so each user action records exactly one.
void Banco::concluir(db::Transacao& transacao, bool com_snapshot) {
    if (com_snapshot && m_conn.profundidade() == 1) snapshot();
    transacao.confirmar();
}

void Banco::snapshot() {
    db::Transacao t(m_conn);

    const double saldo = m_conn.escalar(QStringLiteral("SELECT coalesce(sum(valor), 0) FROM saldos")).toDouble();

    // A snapshot follows every change, so it reads only the columns the amount
    // still owed depends on, in one pass over the open expenses.
    double dividas = 0;
    {
        db::Comando abertas = m_conn.preparar(
            QStringLiteral("SELECT id, valor_total, valor_pago, vencimento, juros_dia, status FROM despesas WHERE ") +
            SQL_STATUS_ABERTO);
        while (abertas.proxima()) dividas += calcular_despesa(abertas.linha()).a_pagar;
    }

    // Until lots are valued, a lot without a current value counts at cost.
    const double investimentos =
        m_conn
            .escalar(QStringLiteral("SELECT coalesce(sum(CASE WHEN valor_atual > 0 THEN valor_atual "
                                    "ELSE coalesce(valor_aplicado, 0) END), 0) FROM investimentos"))
            .toDouble();

    // Card limits are not valued yet.
    const double limite_total = 0;
    const double limite_disponivel = 0;

    m_conn.executar(QStringLiteral("INSERT INTO historico (data, saldo_total, divida_total, investimento_total, "
                                   "limite_total, limite_disponivel, situacao_liquida) VALUES (?, ?, ?, ?, ?, ?, ?) "
                                   "ON CONFLICT(data) DO UPDATE SET saldo_total = excluded.saldo_total, "
                                   "divida_total = excluded.divida_total, "
                                   "investimento_total = excluded.investimento_total, "
                                   "limite_total = excluded.limite_total, "
                                   "limite_disponivel = excluded.limite_disponivel, "
                                   "situacao_liquida = excluded.situacao_liquida"),
                    {hoje_iso(), saldo, dividas, investimentos, limite_total, limite_disponivel, saldo - dividas});
    t.confirmar();
}

}  // namespace ourivel
