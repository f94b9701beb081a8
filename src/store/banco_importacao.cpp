/*
 * Records the entries read from a bank or card file as expenses and movements, looks up which
 * import keys are already stored, and undoes or forgets a recording. A recording is one
 * transaction: the importacoes row goes in first so that its id can stamp the rows that follow,
 * the instalment series involved are loaded into memory, the entries are written in order, and
 * invoice credits come last. Undoing finds expenses and movements by that stamp. The duplicate
 * lookup stands apart: the recording does not call it, so entries to be left out must be removed
 * by the caller beforehand.
 */
#include "store/banco.h"

#include "common/datas.h"
#include "common/erro.h"
#include "common/valores.h"
#include "importadores/base.h"
#include "store/colunas_banco.h"
#include "store/creditos_fatura.h"

#include <sqlite3.h>

#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <cmath>
#include <utility>

namespace ourivel {

namespace {

using importadores::Lancamento;

const QString STATUS_PENDENTE = QStringLiteral("Pendente");
const QString STATUS_PAGO_DINHEIRO = QStringLiteral("Pago no Dinheiro");
const QString CATEGORIA_CARTAO = QStringLiteral("Cartão");
const QString CATEGORIA_ESTORNO = QStringLiteral("Crédito/estorno");
// The RDB and refund categories are compared with an entry's category by exact equality, so these
// texts must match what the importers write, accents included.
const QString CATEGORIA_APLICACAO_RDB = QStringLiteral("Aplicação RDB");
const QString CATEGORIA_RESGATE_RDB = QStringLiteral("Resgate RDB");
const QString CONTA_EXTERNA = QStringLiteral("Externo");
const QString MSG_NAO_ENCONTRADA = QStringLiteral("Importação não encontrada.");

// Keys go to the engine as bound parameters, as many per statement as this
// SQLite build allows (some allow only 999) and never more than this: without
// an index on the keys every statement reads the table once, so fewer and
// larger batches are faster, and the statement's text stays small.
constexpr int CHAVES_POR_CONSULTA = 10000;

// Passing -1 makes sqlite3_limit report the limit without changing it. A limit of 999 gives
// batches of 999 and one of 250000 gives 10000; the lower bound of 1 keeps the loop in em_lotes
// advancing.
int chaves_por_consulta(db::Conexao& conn) {
    const int limite = sqlite3_limit(conn.bruto(), SQLITE_LIMIT_VARIABLE_NUMBER, -1);
    return std::clamp(limite, 1, CHAVES_POR_CONSULTA);
}

// Runs `consulta` once per batch of texts, with the batch's placeholders
// "?, ?, ..." and the texts as its parameters.
template <typename F>
void em_lotes(db::Conexao& conn, const QStringList& textos, F&& consulta) {
    // With 25000 texts and 10000 per batch the callback runs for 10000, 10000 and 5000; an empty
    // list never calls it.
    const qsizetype por_lote = chaves_por_consulta(conn);
    for (qsizetype inicio = 0; inicio < textos.size(); inicio += por_lote) {
        const qsizetype n = std::min(por_lote, textos.size() - inicio);
        QString marcadores;
        // A placeholder takes at most three characters with its separator: three of them make "?,
        // ?, ?", 7 characters out of the 9 reserved.
        marcadores.reserve(n * 3);
        db::Parametros parametros;
        parametros.reserve(static_cast<size_t>(n));
        for (qsizetype i = 0; i < n; ++i) {
            marcadores += i == 0 ? QStringLiteral("?") : QStringLiteral(", ?");
            parametros.push_back(textos[inicio + i]);
        }
        // The last batch may be shorter than the others, so the callback has to build its SQL from
        // the placeholders of this turn.
        consulta(marcadores, parametros);
    }
}

// Only a blank category is replaced; another one is returned as received, outer blanks included.
QString categoria_despesa(const QString& categoria) {
    return categoria.trimmed().isEmpty() ? CATEGORIA_CARTAO : categoria;
}

// An instalment already in the store, as the recording needs to know it.
struct ParcelaGuardada {
    qint64 id = 0;
    int numero = 0;
    // True while the row is a projection and not an instalment read from a file. Only such a row
    // may be overwritten by a later entry.
    bool estimada = false;
    // Taken from the status. A closed projection keeps its amount when a newer instalment brings
    // another value.
    bool encerrada = false;
};

// The rows of the instalment series a file touches, read once at the start of
// its recording and kept up to date as the file's own rows are written, so that
// thousands of instalments are looked up in memory instead of one query each.
class ParcelasDosGrupos {
public:
    // Appends to what is already loaded, so call it once, with distinct groups: IN ignores a
    // repeat inside one batch, but a group repeated across two batches would have its rows loaded
    // twice. The order by id is what lets parcela() return the lowest id first.
    void carregar(db::Conexao& conn, const QStringList& grupos) {
        em_lotes(conn, grupos, [&](const QString& marcadores, const db::Parametros& parametros) {
            db::Comando c = conn.preparar(
                QStringLiteral("SELECT id, grupo_parcelamento, parcela_atual, estimado, status FROM despesas "
                               "WHERE grupo_parcelamento <> '' AND grupo_parcelamento IN (") +
                marcadores + QStringLiteral(") ORDER BY id"));
            c.vincular_todos(parametros);
            while (c.proxima()) {
                const db::Linha l = c.linha();
                m_grupos[l.texto(col_despesas::GRUPO_PARCELAMENTO)].push_back(
                    {l.inteiro(col_despesas::ID), static_cast<int>(l.inteiro(col_despesas::PARCELA_ATUAL, 1)),
                     l.inteiro(col_despesas::ESTIMADO) == 1, status_encerrado(l.valor(col_despesas::STATUS))});
            }
        });
    }

    // The first row (by id) of the series with that number, as
    // buscar_parcela_por_grupo finds it.
    ParcelaGuardada* parcela(const QString& grupo, int numero) {
        // Uses find so that a miss creates no empty series. The pointer returned goes into the
        // series' vector and dies when a row is appended to it, so use it before inserting.
        auto it = m_grupos.find(grupo);
        if (it == m_grupos.end()) return nullptr;
        for (ParcelaGuardada& p : *it)
            if (p.numero == numero) return &p;
        return nullptr;
    }
    // Creates the series when it is absent, so the first row of a new group can be appended
    // directly. Don't keep the reference while another group may be added.
    std::vector<ParcelaGuardada>& do_grupo(const QString& grupo) { return m_grupos[grupo]; }

private:
    QHash<QString, std::vector<ParcelaGuardada>> m_grupos;
};

}  // namespace

// Returns the subset of the given keys found in either table. Repeats are sent once and empty keys
// are dropped, so entries without a key are never reported as duplicates: "a", "", "a", "b" asks
// only for "a" and "b".
QSet<QString> Banco::verificar_duplicatas_import(const QStringList& origem_import_ids) {
    QSet<QString> pedidas;
    QStringList chaves;
    for (const QString& k : origem_import_ids)
        if (!k.isEmpty() && !pedidas.contains(k)) {
            pedidas.insert(k);
            chaves.append(k);
        }
    QSet<QString> existentes;
    if (chaves.isEmpty()) return existentes;
    // A table name cannot be a bound parameter, so it is joined to the SQL from the column
    // constants; only the keys are bound. A key present in both tables enters the set once.
    for (const QString& tabela : {col_despesas::TABELA, col_movimentacoes::TABELA})
        em_lotes(m_conn, chaves, [&](const QString& marcadores, const db::Parametros& parametros) {
            db::Comando c = m_conn.preparar(QStringLiteral("SELECT DISTINCT origem_import_id FROM ") + tabela +
                                            QStringLiteral(" WHERE origem_import_id <> '' AND origem_import_id IN (") +
                                            marcadores + u')');
            c.vincular_todos(parametros);
            while (c.proxima()) existentes.insert(c.coluna(0).toString());
        });
    return existentes;
}

// An empty group marks an expense outside any series and matches nothing. The SQL excludes it as
// well, so the early return just saves the query.
std::optional<db::Linha> Banco::buscar_parcela_por_grupo(const QString& grupo_parcelamento, int parcela_atual) {
    if (grupo_parcelamento.isEmpty()) return std::nullopt;
    return m_conn.consultar_um(QStringLiteral("SELECT * FROM despesas WHERE grupo_parcelamento <> '' AND "
                                              "grupo_parcelamento = ? AND parcela_atual = ? ORDER BY id LIMIT 1"),
                               {grupo_parcelamento, parcela_atual});
}

// Each entry becomes a movement or an expense. An expense in a series first tries to take over its
// own projection, then updates the open projections, then fills the missing numbers. Instalment 3
// of 5 in an unknown series writes 3, then 2 and 1 backwards, then 4 and 5.
Banco::ResumoImportacao Banco::gravar_importacao(const std::vector<importadores::Lancamento>& lancamentos,
                                                 const QString& fonte, const QString& arquivo_nome) {
    // One file is one unit: should any row fail, nothing of the file stays, and
    // the screen can say truthfully that the file was not recorded.
    db::Transacao transacao(m_conn);
    // The moment and the day are read once, so the rows of one file share a timestamp and a
    // recording that crosses midnight judges due dates by a single day.
    const QString agora = agora_iso();
    const QString hoje = hoje_iso();
    const QString arquivo = QFileInfo(arquivo_nome).fileName();

    // Inserted before any entry because its id is needed by them. The counts are unknown until the
    // loop ends, so they start at 0 and are filled by the closing UPDATE.
    m_conn.executar(QStringLiteral("INSERT INTO importacoes (fonte, arquivo_nome, quantidade_despesas, "
                                   "quantidade_movimentacoes, quantidade_duplicadas, executado_em, executado_por, "
                                   "desfeito, quantidade_investimentos) VALUES (?, ?, 0, 0, 0, ?, ?, 0, 0)"),
                    {fonte, arquivo, agora, usuario_atual});
    ResumoImportacao resumo;
    // Read before another INSERT runs, which would replace the last id.
    resumo.importacao_id = m_conn.ultimo_id();

    QStringList grupos;
    {
        // The set removes repeated groups, as carregar requires.
        QSet<QString> vistos;
        for (const Lancamento& l : lancamentos)
            if (l.tipo == importadores::TIPO_DESPESA && l.parcelado && !l.grupo_parcelamento.isEmpty() &&
                !vistos.contains(l.grupo_parcelamento)) {
                vistos.insert(l.grupo_parcelamento);
                grupos.append(l.grupo_parcelamento);
            }
    }
    ParcelasDosGrupos parcelas;
    parcelas.carregar(m_conn, grupos);

    // ?13 and ?14 (the moment and the person) fill both audit pairs: every
    // parameter is bound anew for each of the thousands of rows.
    db::Comando inserir_despesa = m_conn.preparar(QStringLiteral(
        "INSERT INTO despesas (nome, categoria, valor_total, valor_pago, vencimento, status, prioridade, juros_dia, "
        "cartao_nome, permanente, data_pagamento, parcelado, parcelas_total, parcela_atual, grupo_parcelamento, "
        "juros_parcelado_mes, criado_em, atualizado_em, criado_por, atualizado_por, origem_import_id, importacao_id, "
        "estimado) VALUES (?1, ?2, ?3, ?4, ?5, ?6, 'Média', 0, ?7, 0, ?8, ?9, ?10, ?11, ?12, 0, ?13, ?13, ?14, ?14, "
        "?15, ?16, ?17)"));
    // Turns a projection into the real instalment. Number, group and creation data stay; the
    // projection's key gives way to the entry's own, so a later duplicate lookup finds it, and
    // importacao_id passes to this file.
    db::Comando reconciliar = m_conn.preparar(QStringLiteral(
        "UPDATE despesas SET nome = ?, categoria = ?, valor_total = ?, valor_pago = ?, vencimento = ?, status = ?, "
        "cartao_nome = ?, data_pagamento = ?, estimado = 0, origem_import_id = ?, importacao_id = ?, "
        "atualizado_em = ?, atualizado_por = ? WHERE id = ?"));
    db::Comando novo_valor =
        m_conn.preparar(QStringLiteral("UPDATE despesas SET valor_total = ?, atualizado_em = ? WHERE id = ?"));
    db::Comando inserir_movimento = m_conn.preparar(
        QStringLiteral("INSERT INTO movimentacoes (tipo, descricao, valor, origem, destino, referencia, "
                       "data_movimento, criado_em, observacao, criado_por, origem_import_id, importacao_id) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    // The reset after each run leaves the prepared statement ready to be bound for the next row.
    const auto executar = [](db::Comando& c, const db::Parametros& p) {
        c.vincular_todos(p);
        c.executar();
        c.reiniciar();
    };

    // A new expense of the record `l`: its own row, or one of its projections.
    struct NovaDespesa {
        double pago;
        QString vencimento;
        QString status;
        // A null QVariant for an expense not yet paid.
        QVariant data_pagamento;
        int parcela;
        // The entry's own key, or that key with a suffix for a projection.
        QString chave;
        bool estimada;
    };
    const auto inserir = [&](const Lancamento& l, const QString& categoria, const NovaDespesa& d) {
        executar(inserir_despesa,
                 {l.descricao, categoria, l.valor, d.pago, d.vencimento, d.status, l.cartao_nome, d.data_pagamento,
                  l.parcelado ? 1 : 0, l.parcelas_total > 0 ? l.parcelas_total : 1, d.parcela, l.grupo_parcelamento,
                  agora, usuario_atual, d.chave, resumo.importacao_id, d.estimada ? 1 : 0});
        // Mirrors the new row in memory, so that a later entry of the same file finds it and
        // reconciles it instead of projecting it again.
        if (l.parcelado && !l.grupo_parcelamento.isEmpty())
            parcelas.do_grupo(l.grupo_parcelamento)
                .push_back({m_conn.ultimo_id(), d.parcela, d.estimada, status_encerrado(d.status)});
    };
    // Projection n of the record's series, due on `venc`. Earlier ones already
    // due were paid, as the invoices before this one show.
    const auto projetar = [&](const Lancamento& l, const QString& categoria, int n, const QString& venc,
                              bool anterior) {
        // ISO dates compare as text in calendar order. A due date equal to today is still pending,
        // and a paid projection takes its due date as payment date.
        const bool paga = anterior && venc < hoje;
        // The suffix keeps a projection's key apart from the real entry's: key "X" gives "X_ant2"
        // for earlier instalment 2 and "X_est4" for later instalment 4.
        inserir(l, categoria,
                {paga ? l.valor : 0.0, venc, paga ? STATUS_PAGO_DINHEIRO : STATUS_PENDENTE,
                 paga ? QVariant(venc) : QVariant(), n,
                 l.origem_import_id + (anterior ? QStringLiteral("_ant") : QStringLiteral("_est")) + QString::number(n),
                 true});
        ++resumo.quantidade_estimadas;
    };

    std::vector<CreditoFatura> creditos;
    int novas = 0;
    for (const Lancamento& l : lancamentos) {
        if (l.tipo != importadores::TIPO_DESPESA) {
            const QString categoria =
                l.categoria.trimmed().isEmpty() ? QStringLiteral("Pagamento de fatura") : l.categoria;
            executar(inserir_movimento, {QStringLiteral("Importação - ") + categoria, l.descricao, l.valor, l.origem,
                                         l.destino, l.fonte, l.data, agora, QStringLiteral("Importado de ") + arquivo,
                                         usuario_atual, l.origem_import_id, resumo.importacao_id});
            ++resumo.quantidade_movimentacoes;
            // An application raises the position of the account the money left; a redemption
            // lowers that of the account it reached. Taking the absolute value first makes the
            // result independent of the file's sign: 500 and -500 both add 500 on an application.
            if (categoria == CATEGORIA_APLICACAO_RDB || categoria == CATEGORIA_RESGATE_RDB) {
                const bool aplicacao = categoria == CATEGORIA_APLICACAO_RDB;
                const QString conta = (aplicacao ? l.origem : l.destino).trimmed();
                if (!conta.isEmpty() && conta != CONTA_EXTERNA)
                    ajustar_investimento_rdb(conta, aplicacao ? std::fabs(l.valor) : -std::fabs(l.valor), l.data);
            }
            // Only queued here. The last value is false for a refund and true for any other
            // category.
            if (l.abate_fatura && !l.cartao_nome.trimmed().isEmpty())
                creditos.push_back({l.cartao_nome, l.valor, l.vencimento_fatura, categoria != CATEGORIA_ESTORNO});
            continue;
        }

        const QString venc = l.vencimento_fatura.isEmpty() ? l.data : l.vencimento_fatura;
        const QString categoria = categoria_despesa(l.categoria);
        const QString status = l.pago ? STATUS_PAGO_DINHEIRO : STATUS_PENDENTE;
        const double valor_pago = l.pago ? l.valor : 0.0;
        const QVariant data_pagamento = l.pago ? QVariant(l.data) : QVariant();
        // Without a group the sibling instalments cannot be found, so the entry is handled as a
        // single expense even when flagged as an instalment.
        const bool em_serie = l.parcelado && !l.grupo_parcelamento.isEmpty();
        const int atual = l.parcela_atual > 0 ? l.parcela_atual : 1;
        const int total = l.parcelas_total > 0 ? l.parcelas_total : 1;

        ParcelaGuardada* projetada = em_serie ? parcelas.parcela(l.grupo_parcelamento, atual) : nullptr;
        // A stored instalment that is already real is not overwritten; the entry then gets a row
        // of its own.
        if (projetada && projetada->estimada) {
            executar(reconciliar,
                     {l.descricao, categoria, l.valor, valor_pago, venc, status, l.cartao_nome, data_pagamento,
                      l.origem_import_id, resumo.importacao_id, agora, usuario_atual, projetada->id});
            // The in-memory copy must follow the UPDATE, or the loop below and later entries would
            // still see a projection.
            projetada->estimada = false;
            projetada->encerrada = status_encerrado(status);
            ++resumo.quantidade_reconciliadas;
        } else {
            inserir(l, categoria, {valor_pago, venc, status, data_pagamento, atual, l.origem_import_id, false});
            ++novas;
        }
        if (!em_serie) continue;

        // The latest real instalment sets the amount of the projections still open.
        for (const ParcelaGuardada& p : parcelas.do_grupo(l.grupo_parcelamento))
            if (p.estimada && !p.encerrada && p.numero != atual) executar(novo_valor, {l.valor, agora, p.id});

        // The date steps back on each turn, even when the instalment exists, so that one after a
        // gap still lands in its own month: from 3, number 2 is one month earlier and number 1
        // two.
        QString data = venc;
        for (int n = atual - 1; n >= 1; --n) {
            data = subtrair_um_mes(data);
            if (!parcelas.parcela(l.grupo_parcelamento, n)) projetar(l, categoria, n, data, true);
        }
        data = venc;
        for (int n = atual + 1; n <= total; ++n) {
            data = somar_um_mes(data);
            if (!parcelas.parcela(l.grupo_parcelamento, n)) projetar(l, categoria, n, data, false);
        }
    }

    // After every expense of the file, so that a refund reaches purchases
    // listed below it.
    aplicar_creditos_fatura(m_conn, usuario_atual, creditos);

    // The summary counts new and reconciled expenses apart, while the stored count joins them: 4
    // new and 2 reconciled are saved as 6. Projections enter neither figure.
    resumo.quantidade_despesas = novas;
    m_conn.executar(QStringLiteral("UPDATE importacoes SET quantidade_despesas = ?, quantidade_movimentacoes = ?, "
                                   "quantidade_investimentos = 0 WHERE id = ?"),
                    {novas + resumo.quantidade_reconciliadas, resumo.quantidade_movimentacoes, resumo.importacao_id});
    concluir(transacao);
    return resumo;
}

void Banco::desfazer_importacao(qint64 importacao_id) {
    db::Transacao transacao(m_conn);
    // The coalesce separates two cases: a NULL flag reads as 0, not undone, while an invalid
    // result means there is no such import.
    const QVariant desfeito =
        m_conn.escalar(QStringLiteral("SELECT coalesce(desfeito, 0) FROM importacoes WHERE id = ?"), {importacao_id});
    if (!desfeito.isValid()) throw Erro(MSG_NAO_ENCONTRADA);
    if (desfeito.toLongLong() == 1) throw Erro(QStringLiteral("Essa importação já foi desfeita antes."));

    m_conn.executar(QStringLiteral("DELETE FROM despesas WHERE importacao_id = ?"), {importacao_id});
    // Must be read before the next DELETE, which replaces the change count.
    const bool apagou_despesas = m_conn.alteracoes() > 0;
    m_conn.executar(QStringLiteral("DELETE FROM movimentacoes WHERE importacao_id = ?"), {importacao_id});
    // The history row stays, flagged, and that flag is what refuses a second undo.
    m_conn.executar(QStringLiteral("UPDATE importacoes SET desfeito = 1 WHERE id = ?"), {importacao_id});
    // Expense ids stay dense after deletions, as after any other.
    if (apagou_despesas) renumerar(col_despesas::TABELA);
    concluir(transacao);
}

std::vector<db::Linha> Banco::listar_importacoes(int limite) {
    // In SQLite a negative LIMIT means no limit, so zero and negative values are turned into 10.
    return m_conn.consultar(QStringLiteral("SELECT * FROM importacoes ORDER BY id DESC LIMIT ?"),
                            {limite > 0 ? limite : 10});
}

// Forgets the import but keeps what it recorded. The rows lose their stamp before the history row
// goes, so none points to a missing import; afterwards the import can no longer be undone.
void Banco::excluir_importacao_historico(qint64 importacao_id) {
    db::Transacao transacao(m_conn);
    if (!m_conn.escalar(QStringLiteral("SELECT 1 FROM importacoes WHERE id = ?"), {importacao_id}).isValid())
        throw Erro(MSG_NAO_ENCONTRADA);
    for (const QString& tabela : {col_despesas::TABELA, col_movimentacoes::TABELA})
        m_conn.executar(
            QStringLiteral("UPDATE ") + tabela + QStringLiteral(" SET importacao_id = NULL WHERE importacao_id = ?"),
            {importacao_id});
    m_conn.executar(QStringLiteral("DELETE FROM importacoes WHERE id = ?"), {importacao_id});
    concluir(transacao);
}

}  // namespace ourivel
