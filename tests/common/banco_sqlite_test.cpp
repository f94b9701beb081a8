#include "common/erro.h"
#include "common/sqlite.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <functional>

using namespace ourivel;

namespace {

class SqliteTest : public ::testing::Test {
protected:
    QTemporaryDir pasta;
    QString caminho() const { return pasta.filePath(QStringLiteral("teste.db")); }
};

qint64 contar(db::Conexao& c) {
    return c.escalar(QStringLiteral("SELECT count(*) FROM t")).toLongLong();
}

}  // namespace

TEST_F(SqliteTest, LinhaLidaPorNomeComPadroesParaColunasAusentes) {
    db::Conexao c(caminho());
    c.executar_script(QStringLiteral("CREATE TABLE t (a INTEGER, b TEXT, c REAL)"));
    c.executar(QStringLiteral("INSERT INTO t VALUES (?, ?, ?)"), {7, QStringLiteral("João's \"x\""), 2.5});
    const auto l = c.consultar_um(QStringLiteral("SELECT * FROM t"));
    ASSERT_TRUE(l.has_value());
    EXPECT_EQ(l->inteiro(QStringLiteral("a")), 7);
    EXPECT_EQ(l->texto(QStringLiteral("b")), QStringLiteral("João's \"x\""));
    EXPECT_DOUBLE_EQ(l->real(QStringLiteral("c")), 2.5);
    EXPECT_FALSE(l->tem(QStringLiteral("d")));
    EXPECT_EQ(l->texto_se_existir(QStringLiteral("d"), QStringLiteral("padrão")), QStringLiteral("padrão"));
    EXPECT_EQ(l->inteiro_se_existir(QStringLiteral("d"), 4), 4);
    EXPECT_DOUBLE_EQ(l->real_se_existir(QStringLiteral("d"), 1.5), 1.5);
    EXPECT_TRUE(l->valor_se_existir(QStringLiteral("d")).isNull());
    // Present columns read the same through both forms.
    EXPECT_EQ(l->inteiro_se_existir(QStringLiteral("a"), 4), 7);
    EXPECT_EQ(c.colunas(QStringLiteral("t")), (std::vector<QString>{"a", "b", "c"}));
    EXPECT_TRUE(c.colunas(QStringLiteral("nao_existe")).empty());
    // "No row" reads every name as its default.
    EXPECT_EQ(db::Linha().texto(QStringLiteral("a"), QStringLiteral("x")), QStringLiteral("x"));
}

TEST_F(SqliteTest, LeituraDeColunaQueNaoEstaNoResultadoFalhaNaBuildDeTestes) {
    if (!db::leitura_estrita()) GTEST_SKIP() << "build sem OURIVEL_LEITURA_ESTRITA";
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
    for (const auto& caso : casos) EXPECT_DEATH(caso.ler(), "valor_totl.*valor_total, nome") << caso.nome;
}

TEST_F(SqliteTest, TransacaoInternaFalhaSemDesfazerAExterna) {
    db::Conexao c(caminho());
    c.executar_script(QStringLiteral("CREATE TABLE t (a INTEGER)"));
    {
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

TEST_F(SqliteTest, ArquivoQueNaoEBancoOuTravadoFalhaAoAbrir) {
    {
        QFile f(caminho());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4096, 'x'));
    }
    EXPECT_THROW(db::Conexao{caminho()}, ErroBanco);

    const QString outro = pasta.filePath(QStringLiteral("travado.db"));
    db::Conexao dono(outro);
    dono.executar_script(QStringLiteral("CREATE TABLE t (a INTEGER); BEGIN EXCLUSIVE; INSERT INTO t VALUES (1);"));
    EXPECT_THROW(db::Conexao{outro}, ErroBanco);
    dono.executar_script(QStringLiteral("COMMIT"));
}
