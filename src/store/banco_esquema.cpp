#include "store/banco.h"

#include "common/datas.h"
#include "common/erro.h"
#include "common/valores.h"
#include "store/colunas_banco.h"

#include <QDate>
#include <QHash>

#include <algorithm>
#include <initializer_list>
#include <set>
#include <thread>

#ifdef __linux__
#include <sched.h>
#endif

namespace ourivel {

namespace {

// Tables as a new file creates them. Each one stops at the first column that
// only the migration adds, so that a new file and a migrated old file end up
// with the same columns in the same order.
const QString SQL_CRIAR_SALDOS = QStringLiteral(
    "CREATE TABLE IF NOT EXISTS saldos ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " nome TEXT UNIQUE NOT NULL,"
    " titular_nome TEXT DEFAULT '',"
    " banco_nome TEXT DEFAULT '',"
    " tipo TEXT DEFAULT 'Banco',"
    " valor REAL DEFAULT 0,"
    " criado_em TEXT NOT NULL,"
    " atualizado_em TEXT NOT NULL)");

const QString SQL_CRIAR_DESPESAS = QStringLiteral(
    "CREATE TABLE IF NOT EXISTS despesas ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " nome TEXT NOT NULL,"
    " categoria TEXT NOT NULL,"
    " valor_total REAL NOT NULL,"
    " valor_pago REAL DEFAULT 0,"
    " vencimento TEXT,"
    " status TEXT NOT NULL,"
    " prioridade TEXT NOT NULL,"
    " juros_dia REAL DEFAULT 0,"
    " cartao_nome TEXT,"
    " permanente INTEGER DEFAULT 0,"
    " data_pagamento TEXT,"
    " parcelado INTEGER DEFAULT 0,"
    " parcelas_total INTEGER DEFAULT 1,"
    " parcela_atual INTEGER DEFAULT 1,"
    " grupo_parcelamento TEXT,"
    " juros_parcelado_mes REAL DEFAULT 0,"
    " criado_em TEXT NOT NULL,"
    " atualizado_em TEXT NOT NULL)");

const QString SQL_CRIAR_CARTOES = QStringLiteral(
    "CREATE TABLE IF NOT EXISTS cartoes ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " nome TEXT UNIQUE NOT NULL,"
    " limite_total REAL DEFAULT 0,"
    " juros_mes REAL DEFAULT 0,"
    " juros_parcelado_mes REAL DEFAULT 0,"
    " fechamento TEXT,"
    " vencimento TEXT,"
    " banco_vinculado TEXT DEFAULT '',"
    " criado_em TEXT NOT NULL,"
    " atualizado_em TEXT NOT NULL)");

const QString SQL_CRIAR_RELATORIOS = QStringLiteral(
    "CREATE TABLE IF NOT EXISTS relatorios_gerados ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " tipo TEXT NOT NULL,"
    " caminho TEXT NOT NULL,"
    " periodo_inicio TEXT,"
    " periodo_fim TEXT,"
    " criado_em TEXT NOT NULL)");

const QString SQL_CRIAR_PROVENTOS = QStringLiteral(
    "CREATE TABLE IF NOT EXISTS proventos ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " ticker TEXT NOT NULL,"
    " nome TEXT,"
    " data_com TEXT,"
    " data_pagamento TEXT,"
    " valor REAL DEFAULT 0,"
    " status TEXT DEFAULT 'Previsto',"
    " fonte TEXT DEFAULT '',"
    " conta_destino TEXT DEFAULT '',"
    " creditado_saldo INTEGER DEFAULT 0,"
    " criado_em TEXT NOT NULL,"
    " atualizado_em TEXT NOT NULL)");

const QString SQL_CRIAR_INVESTIMENTOS = QStringLiteral(
    "CREATE TABLE IF NOT EXISTS investimentos ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " tipo TEXT NOT NULL,"
    " nome TEXT NOT NULL,"
    " ticker TEXT,"
    " quantidade REAL DEFAULT 0,"
    " preco_medio REAL DEFAULT 0,"
    " valor_aplicado REAL DEFAULT 0,"
    " taxa_anual REAL DEFAULT 0,"
    " vencimento TEXT,"
    " data_aplicacao TEXT,"
    " conta_vinculada TEXT DEFAULT '',"
    " cotacao_atual REAL DEFAULT 0,"
    " atualizado_em TEXT,"
    " criado_em TEXT NOT NULL)");

const QString SQL_CRIAR_CONFIG = QStringLiteral(
    "CREATE TABLE IF NOT EXISTS config ("
    " chave TEXT PRIMARY KEY,"
    " valor TEXT)");

const QString SQL_CRIAR_INDICADORES = QStringLiteral(
    "CREATE TABLE IF NOT EXISTS indicadores ("
    " chave TEXT PRIMARY KEY,"
    " valor REAL DEFAULT 0,"
    " texto TEXT DEFAULT '',"
    " atualizado_em TEXT)");

const QString SQL_CRIAR_TESOURO = QStringLiteral(
    "CREATE TABLE IF NOT EXISTS tesouro_titulos ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " nome TEXT NOT NULL,"
    " vencimento TEXT,"
    " taxa REAL DEFAULT 0,"
    " preco REAL DEFAULT 0,"
    " data_base TEXT,"
    " fonte TEXT DEFAULT '',"
    " atualizado_em TEXT NOT NULL)");

const QString SQL_CRIAR_MOVIMENTACOES = QStringLiteral(
    "CREATE TABLE IF NOT EXISTS movimentacoes ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " tipo TEXT NOT NULL,"
    " descricao TEXT NOT NULL,"
    " valor REAL DEFAULT 0,"
    " origem TEXT DEFAULT '',"
    " destino TEXT DEFAULT '',"
    " referencia TEXT DEFAULT '',"
    " data_movimento TEXT NOT NULL,"
    " criado_em TEXT NOT NULL,"
    " observacao TEXT DEFAULT '')");

const QString SQL_CRIAR_HISTORICO = QStringLiteral(
    "CREATE TABLE IF NOT EXISTS historico ("
    " data TEXT PRIMARY KEY,"
    " saldo_total REAL NOT NULL,"
    " divida_total REAL NOT NULL,"
    " investimento_total REAL DEFAULT 0,"
    " limite_total REAL DEFAULT 0,"
    " limite_disponivel REAL DEFAULT 0,"
    " situacao_liquida REAL NOT NULL)");

const QString SQL_CRIAR_SALDO_HISTORICO = QStringLiteral(
    "CREATE TABLE IF NOT EXISTS saldo_historico ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " saldo_id INTEGER NOT NULL REFERENCES saldos(id),"
    " data TEXT NOT NULL,"
    " valor REAL NOT NULL,"
    " fonte TEXT DEFAULT '',"
    " criado_em TEXT NOT NULL,"
    " UNIQUE(saldo_id, data))");

// quantidade_investimentos came later and is always added by the migration.
const QString SQL_CRIAR_IMPORTACOES = QStringLiteral(
    "CREATE TABLE IF NOT EXISTS importacoes ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " fonte TEXT NOT NULL,"
    " arquivo_nome TEXT NOT NULL,"
    " quantidade_despesas INTEGER DEFAULT 0,"
    " quantidade_movimentacoes INTEGER DEFAULT 0,"
    " quantidade_duplicadas INTEGER DEFAULT 0,"
    " executado_em TEXT NOT NULL,"
    " executado_por TEXT DEFAULT '',"
    " desfeito INTEGER DEFAULT 0)");

struct Coluna {
    const char* nome;
    const char* definicao;  // type and default, exactly as ADD COLUMN receives them
};

const QString TEXTO_VAZIO = QStringLiteral("TEXT DEFAULT ''");

// Opening an up-to-date file must write nothing: another window may hold the
// write lock while it saves, and an opening that only reads must not wait for
// it (nor block that window). So creation and migration run their steps twice:
// first as a check that stops at the first step with something to write, then,
// only when there is one, for real in one transaction under the write lock.
class Migracao {
public:
    // Thrown by the check at the first step that would write.
    struct Pendente {};

    Migracao(db::Conexao& conn, bool conferir) : m_conn(conn), m_conferir(conferir) {}

    // CREATE TABLE IF NOT EXISTS of our own DDL.
    void tabela(const QString& nome, const QString& ddl) {
        if (m_conn.tabela_existe(nome)) return;
        escrever();
        m_conn.executar_script(ddl);
    }

    // Adds each missing column in the order given. The column list is read
    // once and kept up to date here, so a column named twice in one step is
    // added once.
    void colunas(const QString& tabela, std::initializer_list<Coluna> colunas) {
        const std::vector<QString> lidas = m_conn.colunas(tabela);
        std::set<QString> existentes(lidas.begin(), lidas.end());
        for (const Coluna& c : colunas) {
            const QString nome = QString::fromUtf8(c.nome);
            if (existentes.count(nome)) continue;
            escrever();
            m_conn.executar_script(
                QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3").arg(tabela, nome, QString::fromUtf8(c.definicao)));
            existentes.insert(nome);
        }
    }

    // A non-unique index "CREATE INDEX <nome> <definicao>". One stored with
    // another definition (an older version's) is dropped and made again under
    // the same name.
    void indice(const QString& nome, const QString& definicao) {
        const QString esperado = QStringLiteral("CREATE INDEX ") + nome + u' ' + definicao;
        const QVariant guardado =
            m_conn.escalar(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'index' AND name = ?"), {nome});
        if (guardado.toString() == esperado) return;
        escrever();
        if (guardado.isValid()) m_conn.executar_script(QStringLiteral("DROP INDEX IF EXISTS ") + nome);
        m_conn.executar_script(QStringLiteral("CREATE INDEX IF NOT EXISTS ") + nome + u' ' + definicao);
    }

    // UPDATE <tabela> SET <atribuicoes> WHERE <condicao>, for rows older files
    // may hold. Those rewrites are conveniences: old files may hold data a
    // rewrite cannot handle, so a failure is logged and the opening goes on.
    // The savepoint keeps the failure from spoiling the migration's own
    // transaction.
    void reescrever(const QString& tabela, const QString& atribuicoes, const db::Parametros& valores,
                    const QString& condicao, const db::Parametros& parametros_condicao = {}) {
        try {
            if (!m_conn
                     .escalar(QStringLiteral("SELECT 1 FROM %1 WHERE %2 LIMIT 1").arg(tabela, condicao),
                              parametros_condicao)
                     .isValid())
                return;
        } catch (const ErroBanco& e) {
            // The rewrite itself would fail the same way and be skipped.
            qWarning("Ourivel: migração: não consegui conferir %s: %s", qUtf8Printable(tabela),
                     qUtf8Printable(e.detalhe()));
            return;
        }
        escrever();
        db::Parametros todos = valores;
        todos.insert(todos.end(), parametros_condicao.begin(), parametros_condicao.end());
        try {
            db::Transacao t(m_conn);
            m_conn.executar(QStringLiteral("UPDATE %1 SET %2 WHERE %3").arg(tabela, atribuicoes, condicao), todos);
            t.confirmar();
        } catch (const ErroBanco& e) {
            qWarning("Ourivel: migração: reescrita de %s ignorada: %s", qUtf8Printable(tabela),
                     qUtf8Printable(e.detalhe()));
        }
    }

private:
    void escrever() {
        if (m_conferir) throw Pendente{};
    }

    db::Conexao& m_conn;
    bool m_conferir;
};

// Runs the steps as a check and, when one of them would write, for real in
// one transaction.
template <typename Passos>
void aplicar_migracao(db::Conexao& conn, Passos&& passos) {
    try {
        Migracao conferencia(conn, true);
        passos(conferencia);
        return;
    } catch (const Migracao::Pendente&) {
        // Something to write: the same steps again, under the write lock.
    }
    db::Transacao t(conn);
    Migracao migracao(conn, false);
    passos(migracao);
    t.confirmar();
}

const QStringList TABELAS_RENUMERAVEIS = {col_despesas::TABELA, col_cartoes::TABELA, col_investimentos::TABELA};

}  // namespace

Banco::Banco(const QString& db_path) : m_caminho(db_path), m_conn(db_path) {
    usuario_atual.clear();
    criar();
    migrar();
    verificar_proximos_pagamentos();
    // Dividends whose day came while the program was closed; a failure is
    // logged per event and must not keep the store from opening.
    try {
        creditar_proventos_devidos();
    } catch (const ErroBanco& e) {
        qWarning("Ourivel: os proventos devidos não foram creditados: %s", qUtf8Printable(e.detalhe()));
    }
    snapshot();
}

Banco::~Banco() = default;

namespace {

// The cores this process may run on: fewer than the machine has when it was
// started with an affinity mask (taskset, containers).
unsigned nucleos_disponiveis() {
#ifdef __linux__
    cpu_set_t conjunto;
    if (sched_getaffinity(0, sizeof(conjunto), &conjunto) == 0) return static_cast<unsigned>(CPU_COUNT(&conjunto));
#endif
    return std::thread::hardware_concurrency();
}

}  // namespace

std::vector<db::Conexao*> Banco::conexoes_de_leitura() {
    if (!m_leitores_tentados) {
        m_leitores_tentados = true;
        const unsigned nucleos = nucleos_disponiveis();
        const unsigned quantidade = nucleos < 2 ? 0 : std::min(nucleos, 4u) - 1;
        try {
            for (unsigned i = 0; i < quantidade; ++i) {
                m_leitores.push_back(std::make_unique<db::Conexao>(m_caminho));
                // Every write of this store makes the readers drop their page cache;
                // mapped pages are read again from the system's cache without copies.
                m_leitores.back()->executar_script(QStringLiteral("PRAGMA mmap_size = 268435456"));
            }
        } catch (const ErroBanco& e) {
            // Readers only speed listings up; this connection reads on its own.
            qWarning("Ourivel: leitura em paralelo desligada: %s", qUtf8Printable(e.detalhe()));
            m_leitores.clear();
        }
    }
    std::vector<db::Conexao*> leitores;
    for (const auto& l : m_leitores) leitores.push_back(l.get());
    return leitores;
}

std::vector<QString> Banco::cols(const QString& tabela) {
    return m_conn.colunas(tabela);
}

void Banco::criar() {
    aplicar_migracao(m_conn, [](Migracao& m) {
        m.tabela(col_saldos::TABELA, SQL_CRIAR_SALDOS);
        m.tabela(col_despesas::TABELA, SQL_CRIAR_DESPESAS);
        m.tabela(col_cartoes::TABELA, SQL_CRIAR_CARTOES);
        m.tabela(col_relatorios_gerados::TABELA, SQL_CRIAR_RELATORIOS);
        m.tabela(col_proventos::TABELA, SQL_CRIAR_PROVENTOS);
        m.tabela(col_investimentos::TABELA, SQL_CRIAR_INVESTIMENTOS);
        // An investimentos table from an older version may predate these two.
        m.colunas(col_investimentos::TABELA, {{"data_aplicacao", "TEXT"}, {"conta_vinculada", "TEXT DEFAULT ''"}});
        m.tabela(col_config::TABELA, SQL_CRIAR_CONFIG);
        m.tabela(col_indicadores::TABELA, SQL_CRIAR_INDICADORES);
        m.tabela(col_tesouro_titulos::TABELA, SQL_CRIAR_TESOURO);
        m.tabela(col_movimentacoes::TABELA, SQL_CRIAR_MOVIMENTACOES);
        m.tabela(col_historico::TABELA, SQL_CRIAR_HISTORICO);
        m.tabela(col_saldo_historico::TABELA, SQL_CRIAR_SALDO_HISTORICO);
    });
}

void Banco::migrar() {
    const QString& saldos = col_saldos::TABELA;
    const QString& despesas = col_despesas::TABELA;
    const QString& cartoes = col_cartoes::TABELA;
    const QString& proventos = col_proventos::TABELA;
    const QString& investimentos = col_investimentos::TABELA;
    const QString& movimentacoes = col_movimentacoes::TABELA;

    aplicar_migracao(m_conn, [&](Migracao& m) {
        m.colunas(
            saldos,
            {{"tipo", "TEXT DEFAULT 'Banco'"}, {"titular_nome", "TEXT DEFAULT ''"}, {"banco_nome", "TEXT DEFAULT ''"}});

        // Accounts of the first versions had only a name, which was the bank.
        m.reescrever(saldos, QStringLiteral("banco_nome = nome"), {},
                     QStringLiteral("banco_nome IS NULL OR banco_nome = ''"));

        m.colunas(saldos, {{"proximo_pagamento_ativo", "INTEGER DEFAULT 0"},
                           {"proximo_pagamento_valor", "REAL DEFAULT 0"},
                           {"proximo_pagamento_data", "TEXT"},
                           {"proximo_pagamento_descricao", "TEXT DEFAULT ''"}});

        m.colunas(despesas, {{"permanente", "INTEGER DEFAULT 0"},
                             {"data_pagamento", "TEXT"},
                             {"parcelado", "INTEGER DEFAULT 0"},
                             {"parcelas_total", "INTEGER DEFAULT 1"},
                             {"parcela_atual", "INTEGER DEFAULT 1"},
                             {"grupo_parcelamento", "TEXT"},
                             {"juros_parcelado_mes", "REAL DEFAULT 0"},
                             {"estimado", "INTEGER DEFAULT 0"},
                             {"conta_vinculada", "TEXT DEFAULT ''"}});

        m.colunas(cartoes, {{"banco_vinculado", "TEXT DEFAULT ''"},
                            {"juros_parcelado_mes", "REAL DEFAULT 0"},
                            {"ultimos_digitos", "TEXT DEFAULT ''"},
                            {"tipo", "TEXT DEFAULT 'Físico'"}});

        m.colunas(proventos, {{"conta_destino", "TEXT DEFAULT ''"}, {"creditado_saldo", "INTEGER DEFAULT 0"}});

        m.colunas(investimentos, {{"conta_vinculada", "TEXT DEFAULT ''"}});

        m.colunas(investimentos, {{"rentabilidade_tipo", "TEXT DEFAULT ''"},
                                  {"rentabilidade_valor", "REAL DEFAULT 0"},
                                  {"preco_atual", "REAL DEFAULT 0"},
                                  {"valor_atual", "REAL DEFAULT 0"},
                                  {"rendimento_bruto_estimado", "REAL DEFAULT 0"},
                                  {"rendimento_liquido_estimado", "REAL DEFAULT 0"},
                                  {"imposto_estimado", "REAL DEFAULT 0"},
                                  {"iof_estimado", "REAL DEFAULT 0"},
                                  {"observacao", "TEXT DEFAULT ''"},
                                  {"fonte_atualizacao", "TEXT DEFAULT ''"},
                                  {"classe_tributaria", "TEXT DEFAULT ''"},
                                  {"selic_comparacao", "REAL DEFAULT 0"},
                                  {"taxa_atual", "REAL DEFAULT 0"},
                                  {"conta_vinculada", "TEXT DEFAULT ''"}});

        m.colunas(col_historico::TABELA, {{"investimento_total", "REAL DEFAULT 0"},
                                          {"limite_total", "REAL DEFAULT 0"},
                                          {"limite_disponivel", "REAL DEFAULT 0"}});

        // Very old files lack the timestamps; added columns cannot be NOT NULL.
        for (const QString& tabela : {saldos, despesas, cartoes})
            m.colunas(tabela, {{"criado_em", "TEXT DEFAULT ''"}, {"atualizado_em", "TEXT DEFAULT ''"}});

        for (const QString& tabela : {despesas, investimentos, proventos, movimentacoes, saldos, cartoes})
            m.colunas(tabela, {{"criado_por", "TEXT DEFAULT ''"}, {"atualizado_por", "TEXT DEFAULT ''"}});

        m.colunas(despesas, {{"formula", "TEXT DEFAULT ''"},
                             {"quem_pagou", "TEXT DEFAULT ''"},
                             {"confirmado", "INTEGER DEFAULT 0"},
                             {"confirmado_em", "TEXT"}});

        // Statuses of older versions; anything else unknown is mapped on the first
        // expense listing, where the full vocabulary is applied.
        const QString pago_dinheiro = QStringLiteral("Pago no Dinheiro");
        const QString pendente = QStringLiteral("Pendente");
        m.reescrever(despesas, QStringLiteral("status = ?"), {pago_dinheiro}, QStringLiteral("status IN (?, ?)"),
                     {QStringLiteral("Quitada"), QStringLiteral("Paga")});
        m.reescrever(despesas, QStringLiteral("status = ?"), {pendente}, QStringLiteral("status IN (?, ?, ?)"),
                     {QStringLiteral("Parcial"), QStringLiteral("Atrasada"), QStringLiteral("")});
        m.reescrever(despesas, QStringLiteral("status = ?"), {pendente}, QStringLiteral("status IS NULL"));

        const std::initializer_list<Coluna> origem_importacao = {{"origem_import_id", "TEXT DEFAULT ''"},
                                                                 {"importacao_id", "INTEGER"}};
        m.colunas(despesas, origem_importacao);
        m.colunas(movimentacoes, origem_importacao);

        m.tabela(col_importacoes::TABELA, SQL_CRIAR_IMPORTACOES);
        m.colunas(col_importacoes::TABELA, {{"quantidade_investimentos", "INTEGER DEFAULT 0"}});

        // Every change records the day's totals, which sum the expenses still owed:
        // on a file with years of settled bills this index keeps that read to the
        // open rows. Its condition is the very text the queries use, or the engine
        // would not pick it; written as a chain of comparisons (older versions
        // wrote NOT IN, whose upkeep made renumbering several times dearer), so
        // files that have the older one get it made again.
        m.indice(QStringLiteral("idx_despesas_abertas"), QStringLiteral("ON despesas(id) WHERE ") + SQL_STATUS_ABERTO);
        // After every status change the next listing looks for statuses of older
        // versions, which are almost never there.
        m.indice(QStringLiteral("idx_despesas_status_legado"),
                 QStringLiteral("ON despesas(id) WHERE ") + SQL_STATUS_FORA_DO_VOCABULARIO);
        // Card purchases are a small part of the expenses: opening aligns their due
        // days with their cards', and card usage reads them card by card. Rows
        // without a card stay out of the index, so writes and renumbering of the
        // other expenses do not pay for it.
        m.indice(QStringLiteral("idx_despesas_cartao"),
                 QStringLiteral("ON despesas(cartao_nome, vencimento) WHERE cartao_nome <> ''"));
        // The sheet of a period reads that period's rows: without this index it
        // would read every expense of every year to keep one year's.
        m.indice(QStringLiteral("idx_despesas_vencimento"), QStringLiteral("ON despesas(vencimento)"));
        // Every listing re-evaluates the formulas, which are a few rows among many.
        m.indice(QStringLiteral("idx_despesas_formula"),
                 QStringLiteral("ON despesas(id) WHERE coalesce(formula, '') <> ''"));
    });

    // A convenience for files written by older importers: it must never keep
    // the store from opening.
    try {
        normalizar_vencimento_faturas();
    } catch (const Erro& e) {
        qWarning("Ourivel: o acerto dos vencimentos das faturas foi ignorado: %s", qUtf8Printable(e.mensagem()));
    }
}

// After a deletion the rows behind the gap form runs of consecutive ids, each
// of which only moves down by a constant. Moving a whole run with one statement
// that goes through it in ascending order rewrites each row once instead of twice
// and never lands on an occupied id; the engine walks a rowid range in ascending
// order, and should it ever not, the uniqueness check refuses the statement,
// the savepoint undoes it and the caller falls back to the two-pass move.
bool Banco::renumerar_por_blocos(const QString& tabela, const std::vector<qint64>& ids) {
    db::Transacao t(m_conn);
    try {
        db::Comando mover =
            m_conn.preparar(QStringLiteral("UPDATE %1 SET id = id - ? WHERE id BETWEEN ? AND ?").arg(tabela));
        size_t i = 0;
        while (i < ids.size()) {
            const qint64 deslocamento = ids[i] - static_cast<qint64>(i + 1);
            size_t fim = i;
            while (fim + 1 < ids.size() && ids[fim + 1] == ids[fim] + 1) ++fim;
            if (deslocamento != 0) {
                mover.vincular(1, deslocamento).vincular(2, ids[i]).vincular(3, ids[fim]);
                mover.executar();
                mover.reiniciar();
            }
            i = fim + 1;
        }
    } catch (const ErroBanco& e) {
        qWarning("Ourivel: renumeração de %s em blocos refeita em duas passagens: %s", qUtf8Printable(tabela),
                 qUtf8Printable(e.detalhe()));
        return false;
    }
    t.confirmar();
    return true;
}

Banco::Densidade Banco::densidade(const QString& tabela) {
    // Three queries, not one: alone, count(*) is answered from the smallest
    // b-tree and min(id) and max(id) from the ends of the table's own, while
    // one query asking all three reads every row (11 ms at 50,000 expenses).
    Densidade d;
    d.quantidade = m_conn.escalar(QStringLiteral("SELECT count(*) FROM %1").arg(tabela)).toLongLong();
    if (d.quantidade == 0) return d;
    d.menor = m_conn.escalar(QStringLiteral("SELECT min(id) FROM %1").arg(tabela)).toLongLong();
    d.maior = m_conn.escalar(QStringLiteral("SELECT max(id) FROM %1").arg(tabela)).toLongLong();
    return d;
}

bool Banco::deslocar_depois_de(const QString& tabela, qint64 id, qint64 quantidade) {
    if (!TABELAS_RENUMERAVEIS.contains(tabela))
        throw Erro(QStringLiteral("A tabela %1 não pode ser renumerada.").arg(tabela));
    db::Transacao t(m_conn);
    try {
        m_conn.executar(QStringLiteral("UPDATE %1 SET id = id - 1 WHERE id > ?").arg(tabela), {id});
        // The next insert must receive n + 1.
        m_conn.executar(QStringLiteral("DELETE FROM sqlite_sequence WHERE name = ?"), {tabela});
        if (quantidade > 0)
            m_conn.executar(QStringLiteral("INSERT INTO sqlite_sequence (name, seq) VALUES (?, ?)"),
                            {tabela, quantidade});
    } catch (const ErroBanco& e) {
        // The savepoint undoes the attempt; the caller renumbers in full.
        qWarning("Ourivel: deslocamento dos ids de %s refeito por inteiro: %s", qUtf8Printable(tabela),
                 qUtf8Printable(e.detalhe()));
        return false;
    }
    t.confirmar();
    return true;
}

void Banco::renumerar(const QString& tabela) {
    // The name is pasted into SQL, so only our own tables are accepted.
    if (!TABELAS_RENUMERAVEIS.contains(tabela))
        throw Erro(QStringLiteral("A tabela %1 não pode ser renumerada.").arg(tabela));

    db::Transacao t(m_conn);
    // A table whose highest id equals its row count is already dense (ids are
    // positive and unique), which is the usual case after deleting the newest
    // row; counting is far cheaper than reading every id.
    const Densidade d = densidade(tabela);
    const qint64 quantidade = d.quantidade;
    std::vector<qint64> ids;
    if (!d.densa()) {
        db::Comando c = m_conn.preparar(QStringLiteral("SELECT id FROM %1 ORDER BY id").arg(tabela));
        while (c.proxima()) ids.push_back(c.coluna(0).toLongLong());
    }

    if (!ids.empty() && !renumerar_por_blocos(tabela, ids)) {
        // Two passes so that no two rows ever share an id: first to the negative
        // of the new id, then back to positive. Ids are ascending, so the rows
        // already in place form a prefix and are left alone.
        db::Comando mover = m_conn.preparar(QStringLiteral("UPDATE %1 SET id = ? WHERE id = ?").arg(tabela));
        bool moveu = false;
        for (size_t i = 0; i < ids.size(); ++i) {
            const qint64 novo = static_cast<qint64>(i) + 1;
            if (ids[i] == novo) continue;
            mover.vincular(1, -novo).vincular(2, ids[i]);
            mover.executar();
            mover.reiniciar();
            moveu = true;
        }
        if (moveu) m_conn.executar(QStringLiteral("UPDATE %1 SET id = -id WHERE id < 0").arg(tabela));
    }

    // The next insert must receive n + 1.
    m_conn.executar(QStringLiteral("DELETE FROM sqlite_sequence WHERE name = ?"), {tabela});
    if (quantidade > 0)
        m_conn.executar(QStringLiteral("INSERT INTO sqlite_sequence (name, seq) VALUES (?, ?)"), {tabela, quantidade});
    t.confirmar();
}

namespace {

struct NovoVencimento {
    qint64 id;
    QString vencimento;
};

// The card purchases whose due day is not their card's, with the date each
// must move to; absent when the cards cannot be read.
std::optional<std::vector<NovoVencimento>> vencimentos_a_alinhar(db::Conexao& conn) {
    QHash<QString, int> dia_por_cartao;
    try {
        for (const db::Linha& cartao : conn.consultar(QStringLiteral("SELECT nome, vencimento FROM cartoes"))) {
            bool ok = false;
            int dia = cartao.texto(col_cartoes::VENCIMENTO).trimmed().toInt(&ok);
            if (!ok) dia = 0;
            if (dia < 1 || dia > 31) continue;
            dia_por_cartao.insert(cartao.texto(col_cartoes::NOME), dia);
        }
    } catch (const ErroBanco& e) {
        qWarning("Ourivel: não consegui ler os cartões para acertar os vencimentos: %s", qUtf8Printable(e.detalhe()));
        return std::nullopt;
    }
    std::vector<NovoVencimento> novos;
    if (dia_por_cartao.isEmpty()) return novos;

    // Opening a file with years of card purchases must not read each of them:
    // the engine leaves out, through the card purchases' index, every row
    // already on its card's day. What it returns is checked below in full.
    const std::vector<db::Linha> compras = conn.consultar(
        QStringLiteral("SELECT d.id, d.cartao_nome, d.vencimento FROM despesas d JOIN cartoes c "
                       "ON c.nome = d.cartao_nome "
                       "WHERE d.cartao_nome IS NOT NULL AND d.cartao_nome <> '' "
                       "AND d.vencimento IS NOT NULL AND d.vencimento <> '' "
                       "AND (length(d.vencimento) <> 10 "
                       "OR CAST(substr(d.vencimento, 9, 2) AS INTEGER) IS NOT CAST(trim(c.vencimento) AS INTEGER))"));
    for (const db::Linha& compra : compras) {
        const auto cartao = dia_por_cartao.constFind(compra.texto(col_despesas::CARTAO_NOME));
        if (cartao == dia_por_cartao.cend()) continue;
        const QString guardado = compra.texto(col_despesas::VENCIMENTO);
        const QString dez = guardado.left(10);
        if (dez.size() != 10) continue;
        const QDate data = ler_data_iso(dez);
        if (!data.isValid()) continue;
        const int dia = std::min(cartao.value(), data.daysInMonth());
        // A date read from exactly ten characters is already in the stored
        // form, so a row on the right day needs no text built: opening a file
        // with years of card purchases checks thousands of them.
        if (guardado.size() == 10 && data.day() == dia) continue;
        const QString novo = data_para_iso(QDate(data.year(), data.month(), dia));
        if (novo == guardado) continue;
        novos.push_back({compra.inteiro(col_despesas::ID), novo});
    }
    return novos;
}

}  // namespace

int Banco::normalizar_vencimento_faturas() {
    // Most openings find nothing to move and must not take the write lock;
    // when something is, it is read again under the lock.
    const auto antes = vencimentos_a_alinhar(m_conn);
    if (!antes || antes->empty()) return 0;

    db::Transacao t(m_conn);
    const auto novos = vencimentos_a_alinhar(m_conn);
    if (!novos || novos->empty()) return 0;
    db::Comando gravar =
        m_conn.preparar(QStringLiteral("UPDATE despesas SET vencimento = ?, atualizado_em = ? WHERE id = ?"));
    const QString agora = agora_iso();
    for (const NovoVencimento& n : *novos) {
        gravar.vincular(1, n.vencimento).vincular(2, agora).vincular(3, n.id);
        gravar.executar();
        gravar.reiniciar();
    }
    t.confirmar();
    return static_cast<int>(novos->size());
}

}  // namespace ourivel
