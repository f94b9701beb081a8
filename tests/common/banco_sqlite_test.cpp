/*
 * Exercises the database layer against real SQLite files in a temporary folder. The tests cover
 * reading rows by column name, nested transactions, the translation of engine errors into
 * ErroBanco, and waiting for a lock held by another connection. The lock tests open two
 * connections to one file and let the first hold a transaction while the second tries to work. The
 * lock wait is a setting shared by the whole process, so a test that shortens it has to put it
 * back before the next one runs.
 */
#include "common/erro.h"
#include "common/sqlite.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <chrono>
#include <functional>
#include <thread>

using namespace ourivel;

namespace {

// Each test gets its own folder, so its database file starts absent. The folder outlives the
// connections, which are locals of the test body and close before the fixture is destroyed.
class SqliteTest : public ::testing::Test {
protected:
    QTemporaryDir pasta;
    QString caminho() const { return pasta.filePath(QStringLiteral("teste.db")); }
};

// Expects a table named t to exist. The count is read through the given connection, so it includes
// rows that connection has not committed yet.
qint64 contar(db::Conexao& c) {
    return c.escalar(QStringLiteral("SELECT count(*) FROM t")).toLongLong();
}

}  // namespace

TEST_F(SqliteTest, LinhaLidaPorNomeComPadroesParaColunasAusentes) {
    db::Conexao c(caminho());
    c.executar_script(QStringLiteral("CREATE TABLE t (a INTEGER, b TEXT, c REAL)"));
    // The text goes in as a bound parameter, so its quotes need no escaping and must come back
    // unchanged.
    c.executar(QStringLiteral("INSERT INTO t VALUES (?, ?, ?)"), {7, QStringLiteral("João's \"x\""), 2.5});
    const auto l = c.consultar_um(QStringLiteral("SELECT * FROM t"));
    ASSERT_TRUE(l.has_value());
    EXPECT_EQ(l->inteiro(QStringLiteral("a")), 7);
    EXPECT_EQ(l->texto(QStringLiteral("b")), QStringLiteral("João's \"x\""));
    EXPECT_DOUBLE_EQ(l->real(QStringLiteral("c")), 2.5);
    // Column "d" is not in the result. The _se_existir readers give back the caller's default for
    // it, or a null value where no default is passed.
    EXPECT_FALSE(l->tem(QStringLiteral("d")));
    EXPECT_EQ(l->texto_se_existir(QStringLiteral("d"), QStringLiteral("padrão")), QStringLiteral("padrão"));
    EXPECT_EQ(l->inteiro_se_existir(QStringLiteral("d"), 4), 4);
    EXPECT_DOUBLE_EQ(l->real_se_existir(QStringLiteral("d"), 1.5), 1.5);
    EXPECT_TRUE(l->valor_se_existir(QStringLiteral("d")).isNull());
    // Present columns read the same through both forms.
    EXPECT_EQ(l->inteiro_se_existir(QStringLiteral("a"), 4), 7);
    // Names come in the order of the CREATE TABLE. An unknown table gives an empty list, not an
    // error.
    EXPECT_EQ(c.colunas(QStringLiteral("t")), (std::vector<QString>{"a", "b", "c"}));
    EXPECT_TRUE(c.colunas(QStringLiteral("nao_existe")).empty());
    // "No row" reads every name as its default.
    EXPECT_EQ(db::Linha().texto(QStringLiteral("a"), QStringLiteral("x")), QStringLiteral("x"));
}

TEST_F(SqliteTest, LeituraDeColunaQueNaoEstaNoResultadoFalhaNaBuildDeTestes) {
    if (!db::leitura_estrita()) GTEST_SKIP() << "build sem OURIVEL_LEITURA_ESTRITA";
    // In this style each death check starts the test program again and runs this test from the top
    // in the child, so the table and row below are built anew in a folder of the child's own.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    db::Conexao c(caminho());
    c.executar_script(QStringLiteral("CREATE TABLE t (valor_total REAL, nome TEXT)"));
    c.executar(QStringLiteral("INSERT INTO t VALUES (10.5, 'x')"));
    const db::Linha l = *c.consultar_um(QStringLiteral("SELECT * FROM t"));
    struct {
        const char* nome;
        std::function<void()> ler;
    } casos[] = {
        {"real", [&] { (void)l.real(QStringLiteral("valor_totl")); }},
        {"texto", [&] { (void)l.texto(QStringLiteral("valor_totl")); }},
        {"inteiro", [&] { (void)l.inteiro(QStringLiteral("valor_totl")); }},
        {"valor", [&] { (void)l.valor(QStringLiteral("valor_totl")); }},
        {"nulo", [&] { (void)l.nulo(QStringLiteral("valor_totl")); }},
    };
    // The message must name the missing column first and then list the ones the row has. The
    // misspelt "valor_totl" is not a part of "valor_total", so the first half of the pattern can't
    // match the real name by accident.
    for (const auto& caso : casos) EXPECT_DEATH(caso.ler(), "valor_totl.*valor_total, nome") << caso.nome;
}

TEST_F(SqliteTest, TransacaoInternaFalhaSemDesfazerAExterna) {
    db::Conexao c(caminho());
    c.executar_script(QStringLiteral("CREATE TABLE t (a INTEGER)"));
    {
        // The outer transaction spans both inner ones. Leaving a block without confirmar undoes
        // that level, so row 2 goes while rows 1 and 3 stay.
        db::Transacao externa(c);
        c.executar(QStringLiteral("INSERT INTO t VALUES (1)"));
        {
            db::Transacao interna(c);
            c.executar(QStringLiteral("INSERT INTO t VALUES (2)"));
            // not confirmed: only its own insert is undone
        }
        {
            db::Transacao interna(c);
            c.executar(QStringLiteral("INSERT INTO t VALUES (3)"));
            interna.confirmar();
        }
        externa.confirmar();
    }
    EXPECT_EQ(contar(c), 2);
    // The inner transaction that was undone must count its level down as well, or the connection
    // would still believe it is inside a transaction.
    EXPECT_EQ(c.profundidade(), 0);
}

TEST_F(SqliteTest, TransacaoExternaSemConfirmarDesfazTudo) {
    db::Conexao c(caminho());
    c.executar_script(QStringLiteral("CREATE TABLE t (a INTEGER)"));
    try {
        db::Transacao externa(c);
        c.executar(QStringLiteral("INSERT INTO t VALUES (1)"));
        db::Transacao interna(c);
        c.executar(QStringLiteral("INSERT INTO t VALUES (2)"));
        interna.confirmar();
        // Unwinding destroys interna first, already confirmed, and then externa, which was not.
        // Confirming the inner level is not final: row 2 has to vanish along with row 1.
        throw Erro(QStringLiteral("falhou no meio"));
    } catch (const Erro&) {
    }
    EXPECT_EQ(contar(c), 0);
    // The connection is usable again afterwards.
    db::Transacao t(c);
    c.executar(QStringLiteral("INSERT INTO t VALUES (9)"));
    t.confirmar();
    EXPECT_EQ(contar(c), 1);
}

const QString MSG_EM_USO =
    QStringLiteral("O arquivo de dados está em uso por outra janela. Tente de novo em instantes.");

// Engine failures reach a person as a Portuguese sentence of their own kind;
// the engine's English text stays in the detail, with the file.
TEST_F(SqliteTest, FalhasDoMotorViramFrasesEmPortugues) {
    using T = ErroBanco::Tipo;
    // A file apart from caminho(), because the first case fills that one with bytes that are not a
    // database.
    const QString travado = pasta.filePath(QStringLiteral("travado.db"));
    db::Conexao dono(travado);
    dono.executar_script(QStringLiteral("CREATE TABLE t (a INTEGER UNIQUE NOT NULL, b BLOB)"));

    struct {
        const char* nome;
        std::function<void()> falhar;
        T tipo;
        QString mensagem;
        const char* no_detalhe;
    } casos[] = {
        {"arquivo que não é banco",
         [&] {
             // 4096 bytes of 'x' have no SQLite header. Nothing runs on the connection after it is
             // built, so the constructor itself has to report the damage.
             QFile f(caminho());
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             f.write(QByteArray(4096, 'x'));
             f.close();
             db::Conexao c(caminho());
         },
         T::Danificado, QStringLiteral("O arquivo de dados está danificado ou não é um banco de dados do Ourivel."),
         "file is not a database"},
        {"travado por outra conexão além da espera",
         [&] {
             // The lock is taken before the second connection opens, so here too the constructor
             // is what must fail.
             dono.executar_script(QStringLiteral("BEGIN EXCLUSIVE"));
             // Releases the lock while the exception unwinds; otherwise the later cases, which use
             // the same file, would run into it.
             const auto soltar = qScopeGuard([&] { dono.executar_script(QStringLiteral("COMMIT")); });
             db::Conexao c(travado);
         },
         T::EmUso, MSG_EM_USO, "locked"},
        {"gravação com a outra conexão escrevendo",
         [&] {
             // Opened before the lock is taken, so that the error comes from the INSERT and not
             // from opening.
             db::Conexao c(travado);
             dono.executar_script(QStringLiteral("BEGIN IMMEDIATE"));
             const auto soltar = qScopeGuard([&] { dono.executar_script(QStringLiteral("COMMIT")); });
             c.executar(QStringLiteral("INSERT INTO t (a) VALUES (1)"));
         },
         T::EmUso, MSG_EM_USO, "locked"},
        {"somente leitura",
         [&] {
             db::Conexao c(travado);
             // This setting belongs to the connection and ends with it, so the next cases can
             // write to the file again.
             c.executar_script(QStringLiteral("PRAGMA query_only = 1"));
             c.executar(QStringLiteral("INSERT INTO t (a) VALUES (2)"));
         },
         T::SomenteLeitura,
         QStringLiteral("O arquivo de dados está protegido contra gravação (somente leitura). Libere a gravação "
                        "dele e tente de novo."),
         "readonly"},
        {"disco cheio",
         [&] {
             db::Conexao c(travado);
             c.executar_script(QStringLiteral("PRAGMA max_page_count = 8"));
             // Ninety rows of 4000 bytes need about 360000 bytes, while eight pages of the usual
             // 4096 bytes hold 32768, so the limit is hit within the loop. Starting at 10 keeps
             // the rows that did get in clear of the 3 inserted by the next case.
             for (int i = 10; i < 100; ++i)
                 c.executar(QStringLiteral("INSERT INTO t (a, b) VALUES (?, ?)"), {i, QByteArray(4000, 'z')});
         },
         T::DiscoCheio,
         QStringLiteral("O disco está cheio e não consegui gravar no arquivo de dados. Libere espaço no disco e "
                        "tente de novo."),
         "full"},
        {"gravação recusada por uma regra",
         [&] {
             db::Conexao c(travado);
             // This insert has to succeed; the next one repeats the value in the UNIQUE column.
             c.executar(QStringLiteral("INSERT INTO t (a) VALUES (3)"));
             c.executar(QStringLiteral("INSERT INTO t (a) VALUES (3)"));
         },
         T::Recusado,
         QStringLiteral("O banco de dados recusou a gravação: ela repetiria um registro que já existe ou deixaria "
                        "vazio um campo obrigatório."),
         "UNIQUE constraint failed"},
    };
    // The lock cases sit out the whole wait before failing, so the default of 10000 ms would make
    // each of them take ten seconds.
    db::definir_espera_por_trava_ms(100);
    const auto restaurar = qScopeGuard([] { db::definir_espera_por_trava_ms(db::ESPERA_POR_TRAVA_PADRAO_MS); });
    for (const auto& caso : casos) {
        try {
            caso.falhar();
            ADD_FAILURE() << caso.nome << ": nenhum erro";
        } catch (const ErroBanco& e) {
            EXPECT_EQ(e.tipo(), caso.tipo) << caso.nome;
            EXPECT_EQ(e.mensagem(), caso.mensagem) << caso.nome;
            EXPECT_TRUE(e.detalhe().contains(QString::fromLatin1(caso.no_detalhe)))
                << caso.nome << ": " << e.detalhe().toStdString();
        }
    }
}

// A lock another window holds only while it saves is waited for, not failed on.
TEST_F(SqliteTest, TravaCurtaDeOutraConexaoEsperadaSemFalhar) {
    EXPECT_EQ(db::ESPERA_POR_TRAVA_PADRAO_MS, 10000);
    EXPECT_EQ(db::espera_por_trava_ms(), db::ESPERA_POR_TRAVA_PADRAO_MS);
    {
        // In a block of its own, so this connection is closed before the exclusive lock is
        // requested.
        db::Conexao c(caminho());
        c.executar_script(QStringLiteral("CREATE TABLE t (a INTEGER)"));
    }
    db::Conexao dono(caminho());
    // The lock is held before the thread starts, so the connection opened below is sure to meet it
    // unless the 400 ms have already passed.
    dono.executar_script(QStringLiteral("BEGIN EXCLUSIVE; INSERT INTO t VALUES (1);"));
    std::thread soltar([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        dono.executar_script(QStringLiteral("COMMIT"));
    });
    QElapsedTimer relogio;
    relogio.start();
    // A database error must not leave the test before join(): destroying a thread that is still
    // joinable ends the program.
    try {
        db::Conexao c(caminho());
        c.executar(QStringLiteral("INSERT INTO t VALUES (2)"));
        EXPECT_EQ(contar(c), 2);
    } catch (const ErroBanco& e) {
        ADD_FAILURE() << e.detalhe().toStdString();
    }
    // The thread uses dono by reference, so it must finish before dono is destroyed.
    soltar.join();
    EXPECT_GE(relogio.elapsed(), 300);
}
