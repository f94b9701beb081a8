#include "store/banco.h"

#include "common/erro.h"
#include "common/valores.h"
#include "store/colunas_banco.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <exception>

namespace ourivel {

namespace {

const QString MSG_LINHA_MUDOU =
    QStringLiteral("Essa linha mudou em outra janela. A lista foi recarregada; escolha de novo.");
const QString STATUS_NAO_VOU_PAGAR = QStringLiteral("Não vou pagar");

// SQLite accepts far more, but short lists keep every statement's text small
// and the batches few.
constexpr int TAMANHO_LOTE = 500;

// What the bulk changes need of each expense, read while its fingerprint is checked.
struct DespesaConferida {
    qint64 id = 0;
    double valor_total = 0;
    bool permanente = false;
    QString status;  // as stored
};

QString marcadores(qsizetype n) {
    QString s;
    s.reserve(n * 2);
    for (qsizetype i = 0; i < n; ++i) s += i == 0 ? QStringLiteral("?") : QStringLiteral(",?");
    return s;
}

// The distinct ids of the fingerprints, in their first order.
std::vector<qint64> ids_distintos(const std::vector<Banco::ImpressaoDespesa>& linhas) {
    std::vector<qint64> ids;
    ids.reserve(linhas.size());
    QSet<qint64> vistos;
    for (const Banco::ImpressaoDespesa& l : linhas)
        if (!vistos.contains(l.id)) {
            vistos.insert(l.id);
            ids.push_back(l.id);
        }
    return ids;
}

// Reads the expenses the fingerprints name, in their order and each once, and
// refuses the whole change when one of them is gone or is now another expense.
// Runs inside the caller's transaction, so nothing can change between the check
// and the writes.
std::vector<DespesaConferida> conferir_impressoes(db::Conexao& conn,
                                                  const std::vector<Banco::ImpressaoDespesa>& linhas) {
    struct Lida {
        DespesaConferida despesa;
        QString criado_em;
        QString nome;
    };
    const std::vector<qint64> ids = ids_distintos(linhas);
    QHash<qint64, Lida> lidas;
    lidas.reserve(static_cast<qsizetype>(ids.size()));
    for (size_t inicio = 0; inicio < ids.size(); inicio += TAMANHO_LOTE) {
        const size_t fim = std::min(ids.size(), inicio + TAMANHO_LOTE);
        db::Parametros parametros(ids.begin() + static_cast<std::ptrdiff_t>(inicio),
                                  ids.begin() + static_cast<std::ptrdiff_t>(fim));
        db::Comando cmd = conn.preparar(QStringLiteral("SELECT id, coalesce(criado_em, ''), coalesce(nome, ''), "
                                                       "coalesce(valor_total, 0), coalesce(permanente, 0), "
                                                       "coalesce(status, '') FROM ") +
                                        col_despesas::TABELA + QStringLiteral(" WHERE id IN (") +
                                        marcadores(static_cast<qsizetype>(fim - inicio)) + u')');
        cmd.vincular_todos(parametros);
        while (cmd.proxima()) {
            Lida l;
            l.despesa.id = cmd.coluna(0).toLongLong();
            l.criado_em = cmd.coluna(1).toString();
            l.nome = cmd.coluna(2).toString();
            l.despesa.valor_total = cmd.coluna(3).toDouble();
            l.despesa.permanente = cmd.coluna(4).toLongLong() == 1;
            l.despesa.status = cmd.coluna(5).toString();
            lidas.insert(l.despesa.id, std::move(l));
        }
    }

    std::vector<DespesaConferida> r;
    r.reserve(ids.size());
    QSet<qint64> vistos;
    for (const Banco::ImpressaoDespesa& impressao : linhas) {
        if (vistos.contains(impressao.id)) continue;
        vistos.insert(impressao.id);
        const auto it = lidas.constFind(impressao.id);
        if (it == lidas.cend() || it->criado_em != impressao.criado_em ||
            (!impressao.nome.isEmpty() && it->nome != impressao.nome))
            throw Erro(MSG_LINHA_MUDOU);
        r.push_back(it->despesa);
    }
    return r;
}

}  // namespace

void Banco::definir_status_linhas(const std::vector<ImpressaoDespesa>& linhas, const QString& novo_status) {
    const QString st = status_planilha(novo_status);
    const bool pago = status_pago(st);
    db::Transacao transacao(m_conn);
    const std::vector<DespesaConferida> despesas = conferir_impressoes(m_conn, linhas);
    // The same columns and values as definir_status_despesa, one prepared
    // statement for all rows instead of a savepoint and a re-read per row.
    db::Comando upd = m_conn.preparar(
        QStringLiteral("UPDATE despesas SET status = ?, valor_pago = ?, data_pagamento = ?, atualizado_em = ?, "
                       "atualizado_por = ? WHERE id = ?"));
    const QString agora = agora_iso();
    const QVariant data_pagamento = pago ? QVariant(hoje_iso()) : QVariant();
    for (const DespesaConferida& d : despesas) {
        upd.vincular_todos({st, pago ? d.valor_total : 0.0, data_pagamento, agora, usuario_atual, d.id});
        upd.executar();
        upd.reiniciar();
    }
    invalidar_cache_status();
    // A status change touches neither the columns that decide whether a next
    // occurrence exists already nor any row an occurrence is made from, so the
    // occurrences made after all the changes, in the same order, are those the
    // one-at-a-time changes make between them.
    if (st == STATUS_NAO_VOU_PAGAR)
        for (const DespesaConferida& d : despesas)
            if (d.permanente) gerar_proxima_ocorrencia_recorrente(d.id);
    concluir(transacao);
}

void Banco::definir_ok_linhas(const std::vector<ImpressaoDespesa>& linhas, bool ok) {
    db::Transacao transacao(m_conn);
    const std::vector<DespesaConferida> despesas = conferir_impressoes(m_conn, linhas);
    db::Comando upd = m_conn.preparar(
        QStringLiteral("UPDATE despesas SET confirmado = ?, confirmado_em = ?, atualizado_em = ?, atualizado_por = ? "
                       "WHERE id = ?"));
    const QString agora = agora_iso();
    const QVariant confirmado_em = ok ? QVariant(hoje_iso()) : QVariant();
    for (const DespesaConferida& d : despesas) {
        upd.vincular_todos({ok ? 1 : 0, confirmado_em, agora, usuario_atual, d.id});
        upd.executar();
        upd.reiniciar();
    }
    // Checking a paid recurring bill is what moves it on to next month; the
    // status is the one read before the change, as definir_ok_despesa reads it.
    if (ok)
        for (const DespesaConferida& d : despesas)
            if (d.permanente && status_pago(d.status)) gerar_proxima_ocorrencia_recorrente(d.id);
    concluir(transacao);
}

void Banco::adiar_linhas_um_mes(const std::vector<ImpressaoDespesa>& linhas) {
    db::Transacao transacao(m_conn);
    conferir_impressoes(m_conn, linhas);
    adiar_despesas_um_mes(ids_distintos(linhas));
    concluir(transacao);
}

std::vector<qint64> Banco::copiar_linhas(const std::vector<ImpressaoDespesa>& linhas, bool proximo_mes) {
    db::Transacao transacao(m_conn);
    const std::vector<DespesaConferida> despesas = conferir_impressoes(m_conn, linhas);
    std::vector<qint64> copias;
    std::exception_ptr falha;
    for (const DespesaConferida& d : despesas) {
        try {
            copias.push_back(copiar_despesa(d.id, proximo_mes));
        } catch (const ErroBanco&) {
            // An engine failure is no refused copy: nothing of the change stays.
            throw;
        } catch (const Erro&) {
            // The copies before the refused one stay, as when copied one at a time.
            falha = std::current_exception();
            break;
        }
    }
    concluir(transacao);
    if (falha) std::rethrow_exception(falha);
    return copias;
}

void Banco::excluir_linhas(const std::vector<ImpressaoDespesa>& linhas) {
    db::Transacao transacao(m_conn);
    conferir_impressoes(m_conn, linhas);
    const std::vector<qint64> ids = ids_distintos(linhas);
    for (size_t inicio = 0; inicio < ids.size(); inicio += TAMANHO_LOTE) {
        const size_t fim = std::min(ids.size(), inicio + TAMANHO_LOTE);
        m_conn.executar(QStringLiteral("DELETE FROM ") + col_despesas::TABELA + QStringLiteral(" WHERE id IN (") +
                            marcadores(static_cast<qsizetype>(fim - inicio)) + u')',
                        db::Parametros(ids.begin() + static_cast<std::ptrdiff_t>(inicio),
                                       ids.begin() + static_cast<std::ptrdiff_t>(fim)));
    }
    // Deleting from the highest id down, each deletion moves the rows after it
    // down by one: the rows left keep their order and end up numbered 1..n,
    // which is what one renumbering of the whole table gives.
    if (!ids.empty()) renumerar(col_despesas::TABELA);
    concluir(transacao);
}

}  // namespace ourivel
