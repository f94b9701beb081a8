// Opening a finance file: the shape a new file gets, what a second opening
// leaves alone, how old files are brought up to date, and which files refuse.
#include "apoio/somente_leitura.h"
#include "apoio_banco.h"

#include "common/erro.h"
#include "common/sqlite.h"
#include "common/valores.h"

#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <map>

using namespace ourivel;
using namespace ourivel::teste;

namespace {

using Colunas = std::vector<QString>;

// Every table of a current file with its columns in table order.
const std::map<QString, Colunas>& esquema_esperado() {
    // Built once, on the first call. The map sorts by key, so walking it gives table names in the
    // same order as ORDER BY name in SQLite: saldo_historico comes before saldos in both, because
    // '_' sorts below 's'. The first test relies on this to compare the two lists directly.
    static const std::map<QString, Colunas> esquema = {
        {"saldos",
         {"id", "nome", "titular_nome", "banco_nome", "tipo", "valor", "criado_em", "atualizado_em",
          "proximo_pagamento_ativo", "proximo_pagamento_valor", "proximo_pagamento_data", "proximo_pagamento_descricao",
          "criado_por", "atualizado_por"}},
        {"despesas",
         {"id",
          "nome",
          "categoria",
          "valor_total",
          "valor_pago",
          "vencimento",
          "status",
          "prioridade",
          "juros_dia",
          "cartao_nome",
          "permanente",
          "data_pagamento",
          "parcelado",
          "parcelas_total",
          "parcela_atual",
          "grupo_parcelamento",
          "juros_parcelado_mes",
          "criado_em",
          "atualizado_em",
          "estimado",
          "conta_vinculada",
          "criado_por",
          "atualizado_por",
          "formula",
          "quem_pagou",
          "confirmado",
          "confirmado_em",
          "origem_import_id",
          "importacao_id"}},
        {"cartoes",
         {"id", "nome", "limite_total", "juros_mes", "juros_parcelado_mes", "fechamento", "vencimento",
          "banco_vinculado", "criado_em", "atualizado_em", "ultimos_digitos", "tipo", "criado_por", "atualizado_por"}},
        {"relatorios_gerados", {"id", "tipo", "caminho", "periodo_inicio", "periodo_fim", "criado_em"}},
        {"proventos",
         {"id", "ticker", "nome", "data_com", "data_pagamento", "valor", "status", "fonte", "conta_destino",
          "creditado_saldo", "criado_em", "atualizado_em", "criado_por", "atualizado_por"}},
        {"investimentos",
         {"id",
          "tipo",
          "nome",
          "ticker",
          "quantidade",
          "preco_medio",
          "valor_aplicado",
          "taxa_anual",
          "vencimento",
          "data_aplicacao",
          "conta_vinculada",
          "cotacao_atual",
          "atualizado_em",
          "criado_em",
          "rentabilidade_tipo",
          "rentabilidade_valor",
          "preco_atual",
          "valor_atual",
          "rendimento_bruto_estimado",
          "rendimento_liquido_estimado",
          "imposto_estimado",
          "iof_estimado",
          "observacao",
          "fonte_atualizacao",
          "classe_tributaria",
          "selic_comparacao",
          "taxa_atual",
          "criado_por",
          "atualizado_por"}},
        {"config", {"chave", "valor"}},
        {"indicadores", {"chave", "valor", "texto", "atualizado_em"}},
        {"tesouro_titulos", {"id", "nome", "vencimento", "taxa", "preco", "data_base", "fonte", "atualizado_em"}},
        {"movimentacoes",
         {"id", "tipo", "descricao", "valor", "origem", "destino", "referencia", "data_movimento", "criado_em",
          "observacao", "criado_por", "atualizado_por", "origem_import_id", "importacao_id"}},
        {"historico",
         {"data", "saldo_total", "divida_total", "investimento_total", "limite_total", "limite_disponivel",
          "situacao_liquida"}},
        {"saldo_historico", {"id", "saldo_id", "data", "valor", "fonte", "criado_em"}},
        {"importacoes",
         {"id", "fonte", "arquivo_nome", "quantidade_despesas", "quantidade_movimentacoes", "quantidade_duplicadas",
          "executado_em", "executado_por", "desfeito", "quantidade_investimentos"}},
    };
    return esquema;
}

// Leaves out the tables SQLite keeps for itself, such as sqlite_sequence, so the result can be
// compared with the expected schema. The sort makes that comparison independent of creation order.
std::vector<QString> tabelas_do_usuario(db::Conexao& c) {
    std::vector<QString> nomes;
    for (const db::Linha& l : c.consultar(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' "
                                                         "AND name NOT LIKE 'sqlite_%' ORDER BY name")))
        nomes.push_back(l.texto(QStringLiteral("name")));
    return nomes;
}

// Every row of every table (schema text included) as text, to compare two
// states of a file.
std::map<QString, QStringList> conteudo(db::Conexao& c) {
    // Tables without rows get no key, since an entry is only created when a row is appended. Two
    // results of different size therefore mean that some table went from empty to filled, or the
    // reverse.
    std::map<QString, QStringList> saida;
    // The schema text goes under a key that none of the expected tables has, so a changed or
    // recreated table or index shows up like any other difference.
    for (const db::Linha& t : c.consultar(QStringLiteral("SELECT name, sql FROM sqlite_master ORDER BY name")))
        saida[QStringLiteral("#schema")] << t.texto(QStringLiteral("name")) + u'=' + t.texto(QStringLiteral("sql"));
    std::vector<QString> tabelas = tabelas_do_usuario(c);
    // Added by hand because the list above filters it out. It holds the AUTOINCREMENT counters,
    // and SQLite only creates it once a table using AUTOINCREMENT exists, so this function needs a
    // file that already has its schema.
    tabelas.push_back(QStringLiteral("sqlite_sequence"));
    for (const QString& tabela : tabelas) {
        // A table name cannot be a bound parameter, hence the concatenation; the names come from
        // the file's own schema. There is no ORDER BY, so callers that index into the rows depend
        // on SQLite's scan order.
        for (const db::Linha& l : c.consultar(QStringLiteral("SELECT * FROM ") + tabela)) {
            QStringList campos;
            // The fallback text keeps a NULL distinct from an empty string: nome=<null> against
            // nome=. Without it, a change from one to the other would go unnoticed.
            for (const QString& col : l.colunas()) campos << col + u'=' + l.texto(col, QStringLiteral("<null>"));
            saida[tabela] << campos.join(u'|');
        }
    }
    return saida;
}

}  // namespace

TEST_F(BancoTeste, ArquivoNovoTemTodasAsTabelasComAsColunasEmOrdem) {
    std::vector<QString> esperadas;
    // Column order counts here, because cols is compared as a whole vector. The tests on old files
    // that check every table sort first, since migrated columns land at the end.
    for (const auto& [tabela, colunas] : esquema_esperado()) {
        esperadas.push_back(tabela);
        EXPECT_EQ(b().cols(tabela), colunas) << tabela.toStdString();
    }
    // The loop above cannot notice a table that is in the file but not in the expected schema;
    // comparing the full lists does.
    EXPECT_EQ(tabelas_do_usuario(conn()), esperadas);
    // Uniqueness rules are only the stated ones (automatic indexes); the indexes
    // of our own are for speed and must never refuse a row.
    EXPECT_EQ(
        escalar(QStringLiteral("SELECT group_concat(name) FROM (SELECT name FROM sqlite_master "
                               "WHERE type = 'index' AND name NOT LIKE 'sqlite_autoindex_%' ORDER BY name)"))
            .toString(),
        QStringLiteral("idx_despesas_abertas,idx_despesas_cartao,idx_despesas_formula,idx_despesas_status_legado,idx_despesas_vencimento"));
    // The word unique is quoted because it is an SQL keyword. Automatic indexes would be counted
    // too, so this also rules out a UNIQUE constraint on any column of despesas; an INTEGER
    // PRIMARY KEY creates no index.
    EXPECT_EQ(
        escalar(QStringLiteral("SELECT count(*) FROM pragma_index_list('despesas') WHERE \"unique\" = 1")).toLongLong(),
        0);
    // No test step has written anything yet, so this row comes from the opening itself, dated with
    // the fixture's day.
    EXPECT_EQ(contar(QStringLiteral("historico")), 1);
    EXPECT_EQ(escalar(QStringLiteral("SELECT data FROM historico")).toString(), QStringLiteral("2026-06-20"));
}

TEST_F(BancoTeste, SegundaAberturaSoCreditaOProgramadoEGravaODia) {
    // Owner and bank are joined into the account name, so this one is later found as 'Ana -
    // Nubank'. Insertion order matters as well: Ana is row 0 and Bia row 1 in the checks below.
    b().adicionar_saldo(QStringLiteral("Ana"), QStringLiteral("Nubank"), QStringLiteral("Banco"), 100);
    b().adicionar_saldo(QStringLiteral("Bia"), QStringLiteral("Inter"), QStringLiteral("Banco"), 50);
    // The payment falls due one day after the fixture's day, so nothing is owed until the clock
    // moves.
    conn().executar(
        QStringLiteral("UPDATE saldos SET proximo_pagamento_ativo = 1, proximo_pagamento_valor = 10, "
                       "proximo_pagamento_data = '2026-06-21' WHERE nome = 'Bia - Inter'"));
    // The 'x' timestamps are markers: an opening that rewrote this row and stamped it would
    // replace them and fail the comparison.
    conn().executar(
        QStringLiteral("INSERT INTO cartoes (nome, vencimento, banco_vinculado, criado_em, atualizado_em) "
                       "VALUES ('Nubank Físico', '10', 'Ana - Nubank', 'x', 'x')"));
    conn().executar(
        QStringLiteral("INSERT INTO despesas (nome, categoria, valor_total, vencimento, status, "
                       "prioridade, cartao_nome, criado_em, atualizado_em) VALUES ('Mercado', 'Cartão', "
                       "30, '2026-07-10', 'Pendente', 'Média', 'Nubank Físico', 'x', 'x')"));
    // Has to be taken before the clock moves and the file is reopened, as it is the state the
    // second opening is measured against.
    auto antes = conteudo(conn());

    // The clock is moved first because the opening reads the day to decide which payments are due
    // and which historico row to write.
    relogio::fixar(QDateTime(QDate(2026, 6, 21), QTime(9, 0, 0)));
    reabrir();
    auto depois = conteudo(conn());

    // Equal sizes also require that movimentacoes had rows before the reopening: had it been
    // empty, the credit's movement would add a key.
    ASSERT_EQ(depois.size(), antes.size());
    // The schema entry is not skipped, so the second opening may not alter a table or an index. Of
    // the skipped tables, sqlite_sequence has no check of its own below; its counter moves along
    // with the new movement.
    for (const auto& [tabela, linhas] : antes) {
        if (tabela == "historico" || tabela == "saldos" || tabela == "movimentacoes" || tabela == "sqlite_sequence")
            continue;
        EXPECT_EQ(depois[tabela], linhas) << tabela.toStdString();
    }
    // Only the account with the payment due and the new day differ.
    ASSERT_EQ(depois["saldos"].size(), 2u);
    EXPECT_EQ(depois["saldos"][0], antes["saldos"][0]);
    EXPECT_NE(depois["saldos"][1], antes["saldos"][1]);
    ASSERT_EQ(depois["historico"].size(), 2u);
    EXPECT_EQ(depois["historico"][0], antes["historico"][0]);
    // One credit leaves exactly one movement, so a balance raised without a record, or recorded
    // twice, fails here.
    EXPECT_EQ(depois["movimentacoes"].size(), antes["movimentacoes"].size() + 1);
    EXPECT_EQ(contar(QStringLiteral("historico")), 2);
    EXPECT_DOUBLE_EQ(b().saldo_disponivel(QStringLiteral("Ana - Nubank")), 100);
    EXPECT_DOUBLE_EQ(b().saldo_disponivel(QStringLiteral("Bia - Inter")), 60);
    // 100 for Ana plus 60 for Bia. A total of 150 would mean the day's row was written before the
    // payment was credited, so this fixes the order of the two steps inside the opening.
    EXPECT_DOUBLE_EQ(escalar(QStringLiteral("SELECT saldo_total FROM historico WHERE data = '2026-06-21'")).toDouble(),
                     160);
}

TEST_F(BancoTeste, SnapshotSomaSaldosDividasAbertasEInvestimentos) {
    b().adicionar_saldo(QStringLiteral("Ana"), QStringLiteral("Nubank"), QStringLiteral("Banco"), 1000);
    // Parameters are name, total, amount paid and status, so each row below varies only what
    // decides its share of the debt.
    const QString despesa = QStringLiteral(
        "INSERT INTO despesas (nome, categoria, valor_total, valor_pago, vencimento, status, prioridade, "
        "criado_em, atualizado_em) VALUES (?, 'Boleto', ?, ?, '2026-07-01', ?, 'Média', 'x', 'x')");
    // Only the unpaid part counts: 200 - 50 = 150. With the 80 of the next row, which is still
    // open under its status, the debt is 230.
    conn().executar(despesa, {QStringLiteral("Luz"), 200.0, 50.0, QStringLiteral("Pendente")});
    conn().executar(despesa, {QStringLiteral("Água"), 80.0, 0.0, QStringLiteral("Parcelar Cartão")});
    // The closed rows carry 999 and nothing paid, so counting either by mistake would move the
    // total far from 230.
    conn().executar(despesa, {QStringLiteral("Paga"), 999.0, 0.0, QStringLiteral("Pago no Dinheiro")});
    conn().executar(despesa, {QStringLiteral("Desistida"), 999.0, 0.0, QStringLiteral("Não vou pagar")});
    const QString lote = QStringLiteral(
        "INSERT INTO investimentos (tipo, nome, valor_aplicado, valor_atual, "
        "criado_em) VALUES ('CDB', ?, ?, ?, 'x')");
    conn().executar(lote, {QStringLiteral("Avaliado"), 100.0, 130.0});
    // A current value of 0 is taken as not known, not as a total loss, so this lot enters at its
    // cost of 70: 123.25 + 70 = 193.25.
    conn().executar(lote, {QStringLiteral("Sem valor atual"), 70.0, 0.0});

    b().snapshot();
    b().snapshot();  // the same day is replaced, not repeated

    ASSERT_EQ(contar(QStringLiteral("historico")), 1);
    const auto dia = conn().consultar_um(QStringLiteral("SELECT * FROM historico"));
    EXPECT_DOUBLE_EQ(dia->real("saldo_total"), 1000);
    EXPECT_DOUBLE_EQ(dia->real("divida_total"), 230);
    // At net value: the CDB worth 130 without an application date pays 22.5 %
    // IR on its 30 of gain (123.25); the one without a value stays at cost.
    EXPECT_DOUBLE_EQ(dia->real("investimento_total"), 193.25);
    // No card was registered, so both limits come out as 0.
    EXPECT_DOUBLE_EQ(dia->real("limite_total"), 0);
    EXPECT_DOUBLE_EQ(dia->real("limite_disponivel"), 0);
    // Balance less debt, 1000 - 230 = 770. Investments stay out of it; with them it would be
    // 963.25.
    EXPECT_DOUBLE_EQ(dia->real("situacao_liquida"), 770);
}

// ---------------------------------------------------------------- old files

class ArquivoAntigoTeste : public PastaTeste {
protected:
    // Lays down the old file through a bare connection, so none of the store's own schema work
    // runs on it. Call it before abrir(); the connection is local and is gone by the time the
    // store opens the file.
    void preparar(const QString& script) {
        db::Conexao antigo(caminho());
        antigo.executar_script(script);
    }
};

TEST_F(ArquivoAntigoTeste, SaldosSoComNomeEValorGanhamTipoTitularEBanco) {
    preparar(
        QStringLiteral("CREATE TABLE saldos (id INTEGER PRIMARY KEY AUTOINCREMENT, nome TEXT UNIQUE NOT NULL, "
                       "valor REAL DEFAULT 0);"
                       "INSERT INTO saldos (nome, valor) VALUES ('Nubank', 10), ('Caixa', 20.5);"));
    abrir();

    const auto contas = conn().consultar(QStringLiteral("SELECT * FROM saldos ORDER BY id"));
    ASSERT_EQ(contas.size(), 2u);
    for (const db::Linha& c : contas) {
        const std::string nome = c.texto("nome").toStdString();
        EXPECT_EQ(c.texto("tipo"), QStringLiteral("Banco")) << nome;
        EXPECT_EQ(c.valor("titular_nome"), QVariant(QString())) << nome;
        // The old shape had one name for the account, so the migration copies it into banco_nome
        // and leaves the owner empty.
        EXPECT_EQ(c.texto("banco_nome"), c.texto("nome")) << nome;
        // The fallback of -1 differs from the expected 0, so a missing value cannot pass for a
        // payment switched off.
        EXPECT_EQ(c.inteiro("proximo_pagamento_ativo", -1), 0) << nome;
    }
    EXPECT_DOUBLE_EQ(contas[1].real("valor"), 20.5);
    // Migrated columns come after the old ones, but every column is there.
    const Colunas esperadas = {"id",
                               "nome",
                               "valor",
                               "tipo",
                               "titular_nome",
                               "banco_nome",
                               "proximo_pagamento_ativo",
                               "proximo_pagamento_valor",
                               "proximo_pagamento_data",
                               "proximo_pagamento_descricao",
                               "criado_em",
                               "atualizado_em",
                               "criado_por",
                               "atualizado_por"};
    // ALTER TABLE ADD COLUMN appends, so valor stays third and the rest follow in the order the
    // migration adds them. Changing that order breaks this check even though the data would be the
    // same.
    EXPECT_EQ(banco->cols(QStringLiteral("saldos")), esperadas);
}

TEST_F(ArquivoAntigoTeste, TabelasAntigasRecebemTodasAsColunasEStatusLegadosSaoTraduzidos) {
    // The oldest shape of each table: only what the migration cannot add.
    preparar(QStringLiteral(
        "CREATE TABLE despesas (id INTEGER PRIMARY KEY AUTOINCREMENT, nome TEXT, categoria TEXT, "
        "valor_total REAL, valor_pago REAL DEFAULT 0, vencimento TEXT, status TEXT, prioridade TEXT, "
        "juros_dia REAL DEFAULT 0, cartao_nome TEXT);"
        "CREATE TABLE cartoes (id INTEGER PRIMARY KEY AUTOINCREMENT, nome TEXT UNIQUE, limite_total REAL, "
        "juros_mes REAL, fechamento TEXT, vencimento TEXT);"
        "CREATE TABLE investimentos (id INTEGER PRIMARY KEY AUTOINCREMENT, tipo TEXT, nome TEXT, ticker TEXT, "
        "quantidade REAL, preco_medio REAL, valor_aplicado REAL, taxa_anual REAL, vencimento TEXT, "
        "cotacao_atual REAL, atualizado_em TEXT, criado_em TEXT);"
        "CREATE TABLE proventos (id INTEGER PRIMARY KEY AUTOINCREMENT, ticker TEXT, nome TEXT, data_com TEXT, "
        "data_pagamento TEXT, valor REAL, status TEXT, fonte TEXT, criado_em TEXT, atualizado_em TEXT);"
        "CREATE TABLE historico (data TEXT PRIMARY KEY, saldo_total REAL, divida_total REAL, "
        "situacao_liquida REAL);"
        "CREATE TABLE movimentacoes (id INTEGER PRIMARY KEY AUTOINCREMENT, tipo TEXT, descricao TEXT, "
        "valor REAL, origem TEXT, destino TEXT, referencia TEXT, data_movimento TEXT, criado_em TEXT, "
        "observacao TEXT);"
        "INSERT INTO historico VALUES ('2020-01-01', 1, 2, -1);"
        "INSERT INTO despesas (nome, categoria, valor_total, status, prioridade) VALUES "
        "('paga', 'Boleto', 1, 'Paga', 'Média'), ('quitada', 'Boleto', 1, 'Quitada', 'Média'),"
        "('parcial', 'Boleto', 1, 'Parcial', 'Média'), ('atrasada', 'Boleto', 1, 'Atrasada', 'Média'),"
        "('vazia', 'Boleto', 1, '', 'Média'), ('nula', 'Boleto', 1, NULL, 'Média'),"
        "('atual', 'Boleto', 1, 'Não vou pagar', 'Média'), ('estranha', 'Boleto', 1, 'Outra', 'Média');"));
    abrir();

    // Sorted on both sides because added columns go to the end. The loop also covers tables the
    // script never created, such as config and indicadores, which the opening has to create in
    // full.
    for (const auto& [tabela, colunas] : esquema_esperado()) {
        std::vector<QString> lidas = banco->cols(tabela);
        std::vector<QString> esperadas = colunas;
        std::sort(lidas.begin(), lidas.end());
        std::sort(esperadas.begin(), esperadas.end());
        EXPECT_EQ(lidas, esperadas) << tabela.toStdString();
    }
    EXPECT_DOUBLE_EQ(
        escalar(QStringLiteral("SELECT investimento_total FROM historico WHERE data = '2020-01-01'")).toDouble(), 0);

    // Paid words become a cash payment; partial, late, empty and NULL become pending. A current
    // status and an unknown one ('Outra') stay as they are, so the translation touches only the
    // values it knows.
    const struct {
        const char* nome;
        const char* status;
    } casos[] = {
        {"paga", "Pago no Dinheiro"}, {"quitada", "Pago no Dinheiro"}, {"parcial", "Pendente"},
        {"atrasada", "Pendente"},     {"vazia", "Pendente"},           {"nula", "Pendente"},
        {"atual", "Não vou pagar"},   {"estranha", "Outra"},
    };
    for (const auto& caso : casos)
        EXPECT_EQ(
            escalar(QStringLiteral("SELECT status FROM despesas WHERE nome = ?"), {QString(caso.nome)}).toString(),
            QString::fromUtf8(caso.status))
            << caso.nome;
}

// ---------------------------------------------------------------- unusable files

class ArquivoInutilTeste : public PastaTeste {
protected:
    // A valid, closed store file to spoil.
    void SetUp() override {
        PastaTeste::SetUp();
        // A fatal assertion in the base SetUp returns only from that function, so without this
        // check the code would go on to open a file that was never prepared.
        if (HasFatalFailure()) return;
        abrir();
        // Closes the store so that the tests can copy, lock or overwrite the file with no
        // connection of their own in the way.
        banco.reset();
    }
};

TEST_F(ArquivoInutilTeste, TravadoOuQueNaoEBancoNaoAbre) {
    const struct {
        const char* nome;
        // Returns the connection that must stay open for the damage to last, or null when the
        // damage is in the file itself.
        std::function<std::unique_ptr<db::Conexao>(const QString&)> estragar;
    } casos[] = {
        {"travado por outra conexão",
         [](const QString& arquivo) {
             // The exclusive transaction ends with its connection, so the connection is handed to
             // the caller instead of being destroyed here.
             auto outra = std::make_unique<db::Conexao>(arquivo);
             outra->executar_script(QStringLiteral("BEGIN EXCLUSIVE"));
             return outra;
         }},
        {"não é um banco de dados",
         [](const QString& arquivo) {
             QFile f(arquivo);
             EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
             // Bytes without the SQLite header, so the content cannot be taken for a database. The
             // file object closes on return, which flushes them before the opening is tried.
             f.write(QByteArray(4096, 'x'));
             return std::unique_ptr<db::Conexao>();
         }},
    };
    for (const auto& caso : casos) {
        // Each case spoils its own copy, so a lock or an overwrite in one cannot decide the result
        // of the next.
        const QString arquivo = pasta() + u'/' + QString::fromUtf8(caso.nome) + QStringLiteral(".db");
        ASSERT_TRUE(QFile::copy(caminho(), arquivo)) << caso.nome;
        // Held in a variable until the end of the iteration; dropping the result would release the
        // lock before the opening below.
        const auto trava = caso.estragar(arquivo);
        EXPECT_THROW(Banco b(arquivo), ErroBanco) << caso.nome;
    }
}

// ---------------------------------------------------------------- another window writing

const QString MSG_EM_USO =
    QStringLiteral("O arquivo de dados está em uso por outra janela. Tente de novo em instantes.");

// Another window (or program) holds the write lock while it saves: an opening
// with nothing to write goes on reading; one with something to write waits and,
// past the wait, says so in Portuguese.
TEST_F(ArquivoInutilTeste, OutraJanelaGravandoSoAtrasaQuemPrecisaGravar) {
    {
        // A first opening today: the file is up to date and has today's totals.
        Banco& primeiro = abrir();
        primeiro.adicionar_saldo(QStringLiteral("Ana"), QStringLiteral("Nubank"), QStringLiteral("Banco"), 500);
        primeiro.adicionar_despesa(QStringLiteral("Luz"), QStringLiteral("Luz"), 80, 0, QStringLiteral("2026-06-25"));
        // Closing here means the next abrir() is a real second opening. The block also ends the
        // life of the reference, which would otherwise outlast the store it points to.
        banco.reset();
    }
    db::Conexao outra(caminho());
    // Takes the write lock but still lets others read, unlike the BEGIN EXCLUSIVE used above. That
    // difference is what separates an opening that only reads from one that has to write.
    outra.executar_script(QStringLiteral("BEGIN IMMEDIATE"));
    try {
        // Runs while the lock is held, so any write during the opening would throw and end in the
        // outer catch. The reads that follow show the store is usable, not merely open.
        Banco& b = abrir();
        EXPECT_EQ(b.listar_despesas().size(), 1u);
        EXPECT_DOUBLE_EQ(b.totais().saldo, 500);
        EXPECT_FALSE(b.serie_historica(30).empty());
        // A write of this window has to wait for the other, and past the wait it fails whole.
        try {
            // The inner try keeps this expected failure away from the outer catch, which reports
            // an opening that was blocked.
            b.adicionar_despesa(QStringLiteral("Água"), QStringLiteral("Água"), 40, 0, QString());
            ADD_FAILURE() << "gravou com a trava de outra janela";
        } catch (const ErroBanco& e) {
            EXPECT_EQ(e.tipo(), ErroBanco::Tipo::EmUso);
            EXPECT_EQ(e.mensagem(), MSG_EM_USO);
        }
    } catch (const ErroBanco& e) {
        ADD_FAILURE() << "abrir um arquivo em dia esperou a trava: " << e.detalhe().toStdString();
    }
    banco.reset();
    // The other connection changed nothing, so this only frees the lock. It must come before the
    // UPDATE below, which then commits on its own and is visible to the next opening.
    outra.executar_script(QStringLiteral("ROLLBACK"));

    // A scheduled payment due today is something to write.
    outra.executar(
        QStringLiteral("UPDATE saldos SET proximo_pagamento_ativo = 1, proximo_pagamento_valor = 10, "
                       "proximo_pagamento_data = '2026-06-20'"));
    outra.executar_script(QStringLiteral("BEGIN IMMEDIATE"));
    try {
        // Same file and same lock as before; the only difference is the payment now due, so the
        // failure comes from having to write the credit.
        abrir();
        ADD_FAILURE() << "abriu creditando com a trava de outra janela";
    } catch (const ErroBanco& e) {
        EXPECT_EQ(e.tipo(), ErroBanco::Tipo::EmUso);
        EXPECT_EQ(e.mensagem(), MSG_EM_USO);
    }
    outra.executar_script(QStringLiteral("ROLLBACK"));
    // 500 + 10 = 510. This also shows the refused opening left nothing behind: a credit kept from
    // that attempt would make it 520, or leave the payment marked as done.
    EXPECT_DOUBLE_EQ(abrir().totais().saldo, 510) << "livre a trava, a abertura credita";
}

// A file of an older version (here: a missing index and an older form of
// another) is brought up to date once; the next opening has nothing to write.
TEST_F(ArquivoInutilTeste, IndiceAntigoRefeitoComOMesmoNomeUmaVez) {
    {
        db::Conexao antigo(caminho());
        // Takes an up-to-date file back to an older state: one index missing, the other present
        // under its current name but with a different condition.
        antigo.executar_script(
            QStringLiteral("DROP INDEX idx_despesas_abertas; DROP INDEX idx_despesas_formula; "
                           "CREATE INDEX idx_despesas_abertas ON despesas(id) WHERE status NOT IN "
                           "('Pago no Cartão','Pago no Dinheiro','Não vou pagar')"));
    }
    abrir();
    // SQLite keeps the statement's text in sqlite_master, so the wording of the condition can be
    // compared exactly. An index that does not exist gives an empty string.
    const auto definicao = [&](const char* nome) {
        return escalar(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = ?"), {QString::fromLatin1(nome)})
            .toString();
    };
    // A CREATE INDEX IF NOT EXISTS alone would keep the old index, since the name is already
    // taken; the definition has to be compared and the index rebuilt.
    EXPECT_EQ(definicao("idx_despesas_abertas"),
              QStringLiteral("CREATE INDEX idx_despesas_abertas ON despesas(id) WHERE status <> 'Pago no Cartão' AND "
                             "status <> 'Pago no Dinheiro' AND status <> 'Não vou pagar'"));
    EXPECT_FALSE(definicao("idx_despesas_formula").isEmpty());
    // The queries of the open expenses read through it.
    QString plano;
    // SQLite uses a partial index only when the query's condition implies the index's own.
    // SQL_STATUS_ABERTO and the index definition therefore have to change together, or these
    // queries stop using it.
    for (const db::Linha& l :
         conn().consultar(QStringLiteral("EXPLAIN QUERY PLAN SELECT id FROM despesas WHERE ") + SQL_STATUS_ABERTO))
        plano += l.texto(QStringLiteral("detail")) + u';';
    // The plan is already in a string, so the store can close before the check, and the file is
    // free for the lock below.
    banco.reset();
    EXPECT_TRUE(plano.contains(QStringLiteral("idx_despesas_abertas"))) << plano.toStdString();

    db::Conexao outra(caminho());
    // The lock serves as a detector: with it held, any write by the next opening fails. The day's
    // row was already written by earlier openings, so only a repeated index rebuild could still
    // need one.
    outra.executar_script(QStringLiteral("BEGIN IMMEDIATE"));
    EXPECT_NO_THROW(abrir()) << "a segunda abertura ainda tinha o que gravar";
    outra.executar_script(QStringLiteral("ROLLBACK"));
}

TEST_F(ArquivoInutilTeste, SomenteLeituraNaoAbre) {
    const teste::SomenteLeitura somente_leitura(caminho());
    // Where the file cannot be made read-only the opening would prove nothing, so the test is
    // skipped instead of failing.
    if (!somente_leitura.ok()) GTEST_SKIP() << "sem como tornar o arquivo só para leitura aqui";
    // The file is current and has its row for the day, so nothing needs writing; it is refused for
    // being read-only, unlike a file another window has merely locked for writing.
    EXPECT_THROW(Banco b(caminho()), ErroBanco);
}
