/*
 * Keeps dividend events and the money they bring. A stored event whose day has come is multiplied
 * by the units held on that day and added to the balance of each linked account, with a movement
 * written beside it; one with a later day waits in proventos until creditar_proventos_devidos
 * finds it due. What an account holds in dividends is not stored anywhere: it is worked out from
 * the movements, by their type, so every change to a balance here goes with a movement in the same
 * transaction. Transfers and withdrawals check both that derived figure and the real balance
 * before they write.
 */
#include "store/banco.h"

#include "common/datas.h"
#include "common/erro.h"
#include "common/relogio.h"
#include "common/valores.h"
#include "local/caminhos.h"
#include "market/cotacoes.h"
#include "store/colunas_banco.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <map>

namespace ourivel {

namespace {

namespace cp = col_proventos;

// These four texts are data as well as labels: they are written to the tipo of a movement and
// matched exactly when dividend balances are summed. Rewording one would leave the rows already
// stored under the old text out of the sums.
const QString PROVENTO_RECEBIDO = QStringLiteral("Provento recebido");
const QString TRANSFERENCIA_PROVENTOS = QStringLiteral("Transferência de proventos");
const QString RETIRADA_PROVENTOS = QStringLiteral("Retirada de proventos");
const QString INVESTIMENTO_COM_PROVENTOS = QStringLiteral("Investimento com proventos");

// Two events of one ticker and day whose amounts differ by less than this are one.
constexpr double MESMO_PROVENTO = 0.0001;

// The day an event counts from: its payment date, else its record date.
const QString SQL_DATA_DO_EVENTO =
    QStringLiteral("coalesce(nullif(data_pagamento, ''), nullif(data_com, ''), substr(criado_em, 1, 10))");

// A lot held on the event's day: a lot without a date is held since today, and
// one whose date cannot be read is not left out.
bool lote_tinha_na_data(const db::Linha& lote, const QDate& evento) {
    // The comparison is inclusive: a lot bought on the event's own day counts, and one bought the
    // day after does not. An undated lot, taken as held since today, therefore gets nothing from
    // an event of yesterday.
    const QString guardada = lote.texto(col_investimentos::DATA_APLICACAO).trimmed();
    const QDate aplicacao = guardada.isEmpty() ? relogio::hoje() : ler_data_iso(guardada);
    return !aplicacao.isValid() || aplicacao <= evento;
}

// The lots whose ticker or name is the event's ticker, ignoring case.
std::vector<db::Linha> lotes_do_ticker(db::Conexao& conn, const QString& ticker) {
    // The ticker must arrive trimmed and in upper case, since only the column side is normalised
    // here. The three columns are the ones creditar_provento reads from a lot; a new use of a lot
    // there needs its column added to this SELECT.
    return conn.consultar(
        QStringLiteral("SELECT quantidade, data_aplicacao, conta_vinculada FROM investimentos "
                       "WHERE upper(trim(coalesce(ticker, ''))) = ?1 OR upper(trim(coalesce(nome, ''))) = ?1"),
        {ticker});
}

// An event as registrar_provento reads its arguments; invalid when there is
// nothing to store.
struct EventoLido {
    QString ticker;
    QString nome;
    QString data_com;
    QString pagamento;
    double valor = 0;
    QString status;
    QString fonte;
    // The finite test comes with the sign test because an infinite value would pass `valor > 0`
    // and then reach a balance.
    bool valido() const { return !ticker.isEmpty() && std::isfinite(valor) && valor > 0; }
};

// Normalises the fields before they are compared or stored, so that " abcd11 " and "ABCD11" are
// one ticker.
EventoLido ler_evento(const ProventoOnline& e) {
    EventoLido l{
        e.ticker.trimmed().toUpper(), e.nome.trimmed(), e.data_com.trimmed(), e.data_pagamento.trimmed(), e.valor,
        e.status.trimmed(),           e.fonte.trimmed()};
    // The payment date is half of the duplicate key, so it is filled in before the comparison.
    // With no payment date and a record date of 2024-03-10 the event is stored as paid on
    // 2024-03-10; with neither date it is paid today.
    if (l.pagamento.isEmpty()) l.pagamento = l.data_com.isEmpty() ? hoje_iso() : l.data_com;
    return l;
}

}  // namespace

// ---------------------------------------------------------------- crediting

QStringList Banco::creditar_provento(const QString& ticker, const QString& data_evento, double valor,
                                     const std::vector<db::Linha>& lotes) {
    // Opens no transaction of its own: the callers hold one, so that the balance, its movement and
    // the event's credited mark stand or fall together. The names returned become conta_destino,
    // and an empty list, which a date that cannot be read also gives, means that nothing was
    // credited.
    const QDate evento = ler_data_iso(data_evento);
    if (!evento.isValid()) return {};
    std::map<QString, double> por_conta;  // sorted by name, as conta_destino lists them
    // Lots are added up per account first, so an account gets one update and one movement per
    // event. Lots of 10 and 5 units in one account, at 0.50 a unit, give a single credit of 7.50.
    for (const db::Linha& lote : lotes) {
        const QString conta = lote.texto(col_investimentos::CONTA_VINCULADA).trimmed();
        if (conta.isEmpty() || !lote_tinha_na_data(lote, evento)) continue;
        // A missing, negative or non-finite quantity adds nothing, so it can neither lower the
        // account's total nor turn it into NaN.
        const double quantidade = lote.real(col_investimentos::QUANTIDADE);
        if (std::isfinite(quantidade) && quantidade > 0) por_conta[conta] += quantidade * valor;
    }
    QStringList creditadas;
    const QString agora = agora_iso();
    for (const auto& [conta, total] : por_conta) {
        // A total too small for passa_de_meio_centavo, or a linked account that no longer exists,
        // is passed over without a movement and without its name in the result.
        if (!passa_de_meio_centavo(total) || !conta_existe(conta)) continue;
        // coalesce matters because NULL plus a number is NULL in SQL: an account with no balance
        // yet would stay without one.
        m_conn.executar(QStringLiteral("UPDATE saldos SET valor = coalesce(valor, 0) + ?, atualizado_em = ? "
                                       "WHERE nome = ?"),
                        {total, agora, conta});
        // The ticker goes in as the origin and the account as the destination. The sums of
        // dividends per account rely on this and must not read the origin of a received dividend
        // as an account.
        registrar_movimentacao(PROVENTO_RECEBIDO, QStringLiteral("Provento de ") + ticker, total, ticker, conta, ticker,
                               QStringLiteral("Provento creditado automaticamente em %1. Valor por cota/ação: %2 | "
                                              "Data: %3")
                                   .arg(conta, dinheiro(valor), iso_para_br(data_evento)));
        creditadas << conta;
    }
    return creditadas;
}

// False covers both an event already known and one with nothing to store, such as an empty ticker
// or a value of zero.
bool Banco::registrar_provento(const QString& ticker, const QString& nome, const QString& data_com,
                               const QString& data_pagamento, double valor, const QString& status,
                               const QString& fonte) {
    return registrar_proventos({ProventoOnline{ticker, nome, data_com, data_pagamento, valor, status, fonte}}) > 0;
}

// Stores the events not yet known and credits those whose day has come, all under one outer
// transaction. Returns how many were stored, credited or not; invalid and repeated events are
// skipped without an error.
int Banco::registrar_proventos(const std::vector<ProventoOnline>& eventos) {
    // A fetch brings five years of events per asset, mostly known already:
    // what is known and the lots of each ticker are read once per ticker.
    struct DoTicker {
        std::vector<std::pair<QString, double>> conhecidos;  // (payment date, value)
        std::vector<db::Linha> lotes;
    };
    QHash<QString, DoTicker> por_ticker;
    db::Transacao transacao(m_conn);
    db::Comando conhecidos =
        m_conn.preparar(QStringLiteral("SELECT data_pagamento, valor FROM proventos WHERE ticker = ?"));
    db::Comando inserir = m_conn.preparar(
        QStringLiteral("INSERT INTO proventos (ticker, nome, data_com, data_pagamento, valor, status, fonte, "
                       "conta_destino, creditado_saldo, criado_em, atualizado_em, criado_por, atualizado_por) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    const QDate hoje = relogio::hoje();
    int novos = 0;
    bool creditou = false;
    for (const ProventoOnline& bruto : eventos) {
        const EventoLido e = ler_evento(bruto);
        if (!e.valido()) continue;
        auto it = por_ticker.find(e.ticker);
        if (it == por_ticker.end()) {
            DoTicker d;
            conhecidos.vincular(1, e.ticker);
            while (conhecidos.proxima())
                d.conhecidos.emplace_back(conhecidos.coluna(0).toString(), conhecidos.coluna(1).toDouble());
            // The same prepared statement serves the next ticker, so it is reset once its rows
            // have been read.
            conhecidos.reiniciar();
            d.lotes = lotes_do_ticker(m_conn, e.ticker);
            it = por_ticker.insert(e.ticker, std::move(d));
        }
        // Same payment date, compared as text, and nearly the same amount. For one day, 0.35 and
        // 0.35004 differ by 0.00004 and are one event; 0.35 and 0.3502 differ by 0.0002 and are
        // two.
        const bool conhecido = std::any_of(it->conhecidos.begin(), it->conhecidos.end(), [&](const auto& c) {
            return c.first == e.pagamento && std::fabs(c.second - e.valor) < MESMO_PROVENTO;
        });
        if (conhecido) continue;

        QStringList creditadas;
        const QDate dia = ler_data_iso(e.pagamento);
        // An event with a later day is stored with creditado_saldo 0, which together with today's
        // atualizado_em is what lets creditar_proventos_devidos pick it up later. A date that
        // cannot be read is stored without a credit too.
        if (dia.isValid() && dia <= hoje) {
            try {
                // The credit has a transaction of its own inside the outer one: a database error
                // leaves before confirmar, and the outer transaction can still go on to store the
                // event.
                db::Transacao credito(m_conn);
                creditadas = creditar_provento(e.ticker, e.pagamento, e.valor, it->lotes);
                credito.confirmar();
            } catch (const ErroBanco& erro) {
                // The event is still recorded: a dividend the store knows of is
                // never fetched again, so its record must not be lost with it.
                creditadas.clear();
                _log_migracao(QStringLiteral("Falha ao creditar provento %1: %2").arg(e.ticker, erro.detalhe()));
            }
        }
        const QString agora = agora_iso();
        inserir.vincular_todos({e.ticker, e.nome, e.data_com, e.pagamento, e.valor, e.status, e.fonte,
                                creditadas.join(QStringLiteral(", ")), creditadas.isEmpty() ? 0 : 1, agora, agora,
                                usuario_atual, usuario_atual});
        inserir.executar();
        inserir.reiniciar();
        // The new event joins the known ones at once, so a repeat further on in the same batch is
        // skipped and not credited twice.
        it->conhecidos.emplace_back(e.pagamento, e.valor);
        ++novos;
        creditou = creditou || !creditadas.isEmpty();
    }
    concluir(transacao, creditou);
    return novos;
}

// Credits the events whose day has come since they were stored. One stored on 2024-05-02 and
// payable on 2024-05-10 is due from the 10th, as its update day is before its event day; one
// stored on the 12th for the 10th is not, since its credit was tried on arrival. The dates are
// compared as ISO text, which sorts in date order. Returns the number of events that credited at
// least one account.
int Banco::creditar_proventos_devidos() {
    // An event stored before its day was never credited; once that day has
    // come it is, once: afterwards its atualizado_em is no longer before it.
    const QString sql = QStringLiteral(
                            "SELECT id, ticker, valor, %1 AS dia FROM proventos WHERE coalesce(creditado_saldo, 0) = 0 "
                            "AND %1 <= ?1 AND substr(coalesce(atualizado_em, ''), 1, 10) < %1 ORDER BY id")
                            .arg(SQL_DATA_DO_EVENTO);
    const auto devidos = [&] { return m_conn.consultar(sql, {hoje_iso()}); };
    if (devidos().empty()) return 0;

    int creditados = 0;
    for (const db::Linha& evento : devidos()) {
        const QString ticker = evento.texto(cp::TICKER).trimmed().toUpper();
        try {
            db::Transacao t(m_conn);
            // Read again under the write lock: another window may have credited it.
            const auto ainda = m_conn.consultar_um(
                QStringLiteral("SELECT id FROM proventos WHERE id = ? AND coalesce(creditado_saldo, 0) = 0 "
                               "AND substr(coalesce(atualizado_em, ''), 1, 10) < %1")
                    .arg(SQL_DATA_DO_EVENTO),
                {evento.inteiro(cp::ID)});
            // Nothing has been written for this event, so its transaction is simply closed and the
            // loop moves on.
            if (!ainda) {
                t.confirmar();
                continue;
            }
            const double valor = evento.real(cp::VALOR);
            // An event with an unusable value or no ticker gets an empty list and still goes
            // through the update below, which keeps it from coming up as due on each call.
            const QStringList creditadas = std::isfinite(valor) && valor > 0 && !ticker.isEmpty()
                                               ? creditar_provento(ticker, evento.texto(QStringLiteral("dia")), valor,
                                                                   lotes_do_ticker(m_conn, ticker))
                                               : QStringList();
            // Written even when no account was credited. The new atualizado_em is what settles the
            // event: without it, one whose ticker has no matching lot would be tried again every
            // time, and a lot added later with an old date would set off a late credit.
            m_conn.executar(QStringLiteral("UPDATE proventos SET conta_destino = ?, creditado_saldo = ?, "
                                           "atualizado_em = ? WHERE id = ?"),
                            {creditadas.join(QStringLiteral(", ")), creditadas.isEmpty() ? 0 : 1, agora_iso(),
                             evento.inteiro(cp::ID)});
            concluir(t, false);
            if (!creditadas.isEmpty()) ++creditados;
        } catch (const ErroBanco& e) {
            // One event's database error does not stop the others. Its atualizado_em was not moved
            // forward, so it is due again on the next call.
            _log_migracao(QStringLiteral("Falha ao creditar provento %1: %2").arg(ticker, e.detalhe()));
        }
    }
    // One snapshot stands for the whole run, where each event's concluir was told false. It is
    // left out while a transaction of the caller's is still open.
    if (creditados > 0 && m_conn.profundidade() == 0) snapshot();
    return creditados;
}

// ---------------------------------------------------------------- reads

std::vector<db::Linha> Banco::listar_proventos(int limite) {
    // Newest first by payment date, or by record date where there is none, with the later id first
    // on a tie. A limit of zero or less means 200, and a database error gives an empty list.
    try {
        return m_conn.consultar(QStringLiteral("SELECT * FROM proventos ORDER BY coalesce(nullif(data_pagamento, ''), "
                                               "data_com) DESC, id DESC LIMIT ?"),
                                {limite > 0 ? limite : 200});
    } catch (const ErroBanco& e) {
        qWarning("Ourivel: não consegui listar os proventos: %s", qUtf8Printable(e.detalhe()));
        return {};
    }
}

// Works from the events and the lots as they are now, not from the credits made: lots with no
// linked account count, and editing or deleting a lot changes the total. With 10 units since
// 2024-01-05 and 5 since 2024-03-01, an event of 0.50 on 2024-02-01 adds 5.00.
double Banco::total_proventos_recebidos() {
    try {
        // The lots by code (ticker, or name without one), read once.
        QHash<QString, std::vector<std::pair<QDate, double>>> por_codigo;
        for (const db::Linha& lote :
             m_conn.consultar(QStringLiteral("SELECT ticker, nome, quantidade, data_aplicacao FROM investimentos"))) {
            QString codigo = lote.texto(col_investimentos::TICKER).trimmed().toUpper();
            // The name stands in only when there is no ticker, so each lot is filed under a single
            // code and counted once per event.
            if (codigo.isEmpty()) codigo = lote.texto(col_investimentos::NOME).trimmed().toUpper();
            const QString guardada = lote.texto(col_investimentos::DATA_APLICACAO).trimmed();
            const QDate data = guardada.isEmpty() ? relogio::hoje() : ler_data_iso(guardada);
            const double q = lote.real(col_investimentos::QUANTIDADE);
            por_codigo[codigo].emplace_back(data, std::isfinite(q) ? q : 0.0);
        }
        double total = 0;
        for (const db::Linha& evento : m_conn.consultar(
                 QStringLiteral("SELECT ticker, valor, %1 AS dia FROM proventos WHERE trim(coalesce(ticker, '')) <> '' "
                                "AND %1 <= ?")
                     .arg(SQL_DATA_DO_EVENTO),
                 {hoje_iso()})) {
            const QDate dia = ler_data_iso(evento.texto(QStringLiteral("dia")));
            const double valor = evento.real(cp::VALOR);
            // A single NaN would spoil the whole sum, so such an event is left out; quantities are
            // guarded in the same way above by turning them into 0.
            if (!std::isfinite(valor)) continue;
            double quantidade = 0;
            for (const auto& [data, q] : por_codigo.value(evento.texto(cp::TICKER).trimmed().toUpper()))
                if (!data.isValid() || !dia.isValid() || data <= dia) quantidade += q;
            total += valor * quantidade;
        }
        return total;
    } catch (const ErroBanco& e) {
        qWarning("Ourivel: não consegui somar os proventos: %s", qUtf8Printable(e.detalhe()));
        return 0.0;
    }
}

double Banco::total_proventos_estimado() {
    return total_proventos_recebidos();
}

// Received dividends and transfers in, less transfers out, withdrawals and investments made with
// dividends. An account that received 100, passed on 30 and withdrew 20 holds 50. A transfer's
// type is in both lists because the same row is money in for its destination and money out for its
// origin.
double Banco::saldo_proventos_conta(const QString& conta) {
    try {
        const double v =
            m_conn
                .escalar(QStringLiteral("SELECT coalesce(sum(CASE WHEN destino = ?1 AND tipo IN (?2, ?3) THEN valor "
                                        "ELSE 0 END), 0) - coalesce(sum(CASE WHEN origem = ?1 AND tipo IN (?3, ?4, "
                                        "?5) THEN valor ELSE 0 END), 0) FROM movimentacoes "
                                        "WHERE tipo IN (?2, ?3, ?4, ?5)"),
                         {conta.trimmed(), PROVENTO_RECEBIDO, TRANSFERENCIA_PROVENTOS, RETIRADA_PROVENTOS,
                          INVESTIMENTO_COM_PROVENTOS})
                .toDouble();
        // Never below zero. A database error also reads as 0, which makes a transfer or withdrawal
        // refuse for lack of dividends instead of going ahead on an unknown figure.
        return std::isfinite(v) ? std::max(0.0, v) : 0.0;
    } catch (const ErroBanco& e) {
        qWarning("Ourivel: não consegui ler os proventos da conta: %s", qUtf8Printable(e.detalhe()));
        return 0.0;
    }
}

// The same reckoning as saldo_proventos_conta, done for all accounts in one pass and returned in
// name order. Accounts left with 0.0001 or less are dropped, which also hides the rounding residue
// of one that was emptied. The two must change together if a movement type is added.
ValoresPorConta Banco::contas_com_proventos_recebidos() {
    try {
        std::map<QString, double> por_conta;
        for (const db::Linha& m : m_conn.consultar(
                 QStringLiteral("SELECT tipo, origem, destino, valor FROM movimentacoes WHERE tipo IN (?, ?, ?, ?)"),
                 {PROVENTO_RECEBIDO, TRANSFERENCIA_PROVENTOS, RETIRADA_PROVENTOS, INVESTIMENTO_COM_PROVENTOS})) {
            const QString tipo = m.texto(col_movimentacoes::TIPO);
            const double valor = m.real(col_movimentacoes::VALOR);
            const QString origem = m.texto(col_movimentacoes::ORIGEM).trimmed();
            const QString destino = m.texto(col_movimentacoes::DESTINO).trimmed();
            if ((tipo == PROVENTO_RECEBIDO || tipo == TRANSFERENCIA_PROVENTOS) && !destino.isEmpty())
                por_conta[destino] += valor;
            // Received dividends are excluded because their origin is the ticker, which would
            // otherwise show up as an account with a negative amount.
            if (tipo != PROVENTO_RECEBIDO && !origem.isEmpty()) por_conta[origem] -= valor;
        }
        ValoresPorConta contas;
        for (const auto& [conta, valor] : por_conta)
            if (valor > MESMO_PROVENTO) contas.emplace_back(conta, valor);
        return contas;
    } catch (const ErroBanco& e) {
        qWarning("Ourivel: não consegui listar as contas com proventos: %s", qUtf8Printable(e.detalhe()));
        return {};
    }
}

// ---------------------------------------------------------------- moving dividend money

namespace {

// The checks of a move of dividend money that come before the accounts are
// looked up: the origin, the amount, and what the origin holds in dividends.
void conferir_proventos(Banco& banco, const QString& origem, double valor) {
    // Checked before the balance because a comparison with NaN is false: such a value could get
    // past the limit test that follows.
    if (!std::isfinite(valor) || !(valor > 0)) throw Erro(QStringLiteral("Valor precisa ser maior que zero."));
    const double disponivel = banco.saldo_proventos_conta(origem);
    if (excede(valor, disponivel, FOLGA_TRANSFERENCIA))
        throw Erro(
            QStringLiteral("Saldo de proventos insuficiente em %1. Disponível: %2").arg(origem, dinheiro(disponivel)));
}

// The dividend figure counts only its own kinds of movement, so other spending can bring the real
// balance below it. With 100 in dividends on record and 40 left in the account, a move of 60
// passes conferir_proventos and is refused here.
void conferir_saldo_real(const db::Linha& conta, const QString& origem, double valor) {
    const double saldo = conta.real(col_saldos::VALOR);
    if (excede(valor, saldo, FOLGA_TRANSFERENCIA))
        throw Erro(QStringLiteral("A conta %1 tem proventos registrados, mas o saldo real atual é menor. Disponível "
                                  "na conta: %2")
                       .arg(origem, dinheiro(saldo)));
}

}  // namespace

void Banco::transferir_proventos(const QString& origem, const QString& destino, double valor,
                                 const QString& observacao) {
    const QString de = origem.trimmed();
    const QString para = destino.trimmed();
    if (de.isEmpty()) throw Erro(QStringLiteral("Escolha a conta de origem dos proventos."));
    if (para.isEmpty()) throw Erro(QStringLiteral("Escolha a conta de destino."));
    // Compared in normalised form, so two spellings that normalizar_texto_busca makes equal are
    // refused as the same account.
    if (normalizar_texto_busca(de) == normalizar_texto_busca(para))
        throw Erro(QStringLiteral("Não é possível transferir proventos para a mesma conta."));

    // The checks run inside the transaction that writes, so the balances they read are the ones
    // the updates act on. A refusal throws before concluir, with nothing written yet.
    db::Transacao t(m_conn);
    conferir_proventos(*this, de, valor);
    const auto conta_origem = obter_saldo_por_nome(de);
    if (!conta_origem || !conta_existe(para)) throw Erro(QStringLiteral("Conta de origem ou destino não encontrada."));
    conferir_saldo_real(*conta_origem, de, valor);

    const QString agora = agora_iso();
    m_conn.executar(
        QStringLiteral("UPDATE saldos SET valor = coalesce(valor, 0) - ?, atualizado_em = ? WHERE nome = ?"),
        {valor, agora, de});
    m_conn.executar(
        QStringLiteral("UPDATE saldos SET valor = coalesce(valor, 0) + ?, atualizado_em = ? WHERE nome = ?"),
        {valor, agora, para});
    QString nota = observacao.trimmed();
    if (nota.isEmpty())
        nota = QStringLiteral("Transferência de proventos realizada em ") +
               relogio::agora().toString(QStringLiteral("dd/MM/yyyy 'às' HH:mm"));
    // The two updates move the real money; this row is what moves the dividend amount from one
    // account to the other. Without it the origin would still count those dividends as its own.
    registrar_movimentacao(TRANSFERENCIA_PROVENTOS,
                           QStringLiteral("Transferência de proventos de %1 para %2").arg(de, para), valor, de, para,
                           QString(), nota);
    concluir(t);
}

// Lowers one balance with no matching increase, since the money leaves the accounts kept here. The
// checks come in the same order as in transferir_proventos, inside the transaction.
void Banco::sacar_proventos_em_dinheiro(const QString& origem, double valor, const QString& observacao) {
    const QString de = origem.trimmed();
    if (de.isEmpty()) throw Erro(QStringLiteral("Escolha a conta de origem dos proventos."));

    db::Transacao t(m_conn);
    conferir_proventos(*this, de, valor);
    const auto conta = obter_saldo_por_nome(de);
    if (!conta) throw Erro(QStringLiteral("Conta de origem não encontrada."));
    conferir_saldo_real(*conta, de, valor);

    m_conn.executar(
        QStringLiteral("UPDATE saldos SET valor = coalesce(valor, 0) - ?, atualizado_em = ? WHERE nome = ?"),
        {valor, agora_iso(), de});
    const QString nota = observacao.trimmed();
    // The destination is a plain text, not an account. It does not appear among the accounts with
    // dividends because a withdrawal is counted only on its origin.
    registrar_movimentacao(RETIRADA_PROVENTOS, QStringLiteral("Retirada em dinheiro de proventos de ") + de, valor, de,
                           QStringLiteral("Fora do aplicativo"), QString(),
                           QStringLiteral("Retirada de proventos em dinheiro para: ") +
                               (nota.isEmpty() ? QStringLiteral("sem observação") : nota));
    concluir(t);
}

}  // namespace ourivel
