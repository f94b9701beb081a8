/*
 * Checks how old databases are counted, copied into the data folder and backed up, and above all
 * when a copy must be refused. Each test builds its files inside a fake home, usually with the
 * origin in downloads() and the destination in dados(), makes its calls, and then compares
 * contents, dates, permissions or log lines. Failures are provoked with plain text files, missing
 * files, write locks and an unfinished save. The destination's bytes are read before a risky call
 * and again afterwards, so even a small change to it shows.
 */
#include "startup/core/bancos_legados.h"

#include "common/erro.h"
#include "startup/core/migracao_legada.h"

#include "startup/migracao_casa_falsa.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>

#include <functional>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

using namespace ourivel;
using namespace ourivel::teste;

namespace {

// Passed to the functions under test as their waiting time, so the cases that meet a locked
// database give up quickly instead of slowing the suite.
constexpr int ESPERA_CURTA_MS = 50;

using Estado = LeituraBanco::Estado;

// Returns the permission bits alone, without the file type, or -1 when the file cannot be
// examined, which no expected mode equals. Outside Unix there are no such bits to read, so it
// returns the 0600 that the tests expect and their comparison passes.
int modo(const QString& caminho) {
#ifdef Q_OS_UNIX
    struct stat e {};
    return ::stat(QFile::encodeName(caminho).constData(), &e) == 0 ? static_cast<int>(e.st_mode & 0777) : -1;
#else
    Q_UNUSED(caminho);
    return 0600;
#endif
}

class BancosLegadosTest : public CasaFalsaTest {
protected:
    void SetUp() override {
        CasaFalsaTest::SetUp();
        criar_pasta(dados());
    }
};

}  // namespace

TEST_F(BancosLegadosTest, ContagensDeUsuariosERegistros) {
    const QString pasta = downloads();
    criar_usuarios_legado(
        pasta + QStringLiteral("/legado.db"),
        {{QStringLiteral("ana"), QString()}, {QStringLiteral("bia"), QString()}, {QStringLiteral("caio"), QString()}});
    criar_usuarios_atual(pasta + QStringLiteral("/atual.db"), {{QStringLiteral("x.db"), 2}});
    criar_financeiro(pasta + QStringLiteral("/fin13.db"), 13);
    criar_financeiro(pasta + QStringLiteral("/fin0.db"), 0);
    {
        // The block closes this connection before the file is read. Just one of the financial
        // tables exists here, so counting must skip the others instead of failing: the expected
        // result is 2.
        db::Conexao c(pasta + QStringLiteral("/so_despesas.db"));
        c.executar_script(
            QStringLiteral("CREATE TABLE despesas (id INTEGER PRIMARY KEY);"
                           "INSERT INTO despesas DEFAULT VALUES; INSERT INTO despesas DEFAULT VALUES;"));
    }
    criar_arquivo(pasta + QStringLiteral("/texto.db"), "isto não é um banco de dados, só um texto qualquer");
    criar_arquivo(pasta + QStringLiteral("/vazio.db"), QByteArray());
    // The target does not exist, so the link is there but leads nowhere. It must be reported as
    // Ausente with an error, whereas nada.db, which has no entry at all, is Ausente without one.
    ASSERT_TRUE(QFile::link(pasta + QStringLiteral("/sumiu.db"), pasta + QStringLiteral("/quebrado.db")));
    criar_pasta(pasta + QStringLiteral("/pasta.db"));
    criar_financeiro(pasta + QStringLiteral("/trancado.db"), 4);
    // Held until the test ends, because the last row of the table needs the database to be still
    // locked when the loop reaches it.
    const TravaDeEscrita trava(pasta + QStringLiteral("/trancado.db"));

    // Each row carries its own reader because the two functions take different arguments. The flag
    // of ler_registros_financeiro changes what is counted: fin13.db gives 13 with false, one for
    // each record, and 4 with true, one for each table that has records.
    const struct {
        const char* nome;
        const char* arquivo;
        std::function<LeituraBanco(const QString&)> ler;
        Estado estado;
        qint64 quantidade;
        bool com_erro;
    } casos[] = {
        {"usuarios só legado", "legado.db", [](const QString& c) { return ler_usuarios_db(c, ESPERA_CURTA_MS); },
         Estado::Lido, 3, false},
        {"acessos antes de usuarios", "atual.db", [](const QString& c) { return ler_usuarios_db(c, ESPERA_CURTA_MS); },
         Estado::Lido, 2, false},
        {"usuários de um banco financeiro", "fin13.db",
         [](const QString& c) { return ler_usuarios_db(c, ESPERA_CURTA_MS); }, Estado::Lido, 0, false},
        {"registros das quatro tabelas", "fin13.db",
         [](const QString& c) { return ler_registros_financeiro(c, false, ESPERA_CURTA_MS); }, Estado::Lido, 13, false},
        {"existência por tabela", "fin13.db",
         [](const QString& c) { return ler_registros_financeiro(c, true, ESPERA_CURTA_MS); }, Estado::Lido, 4, false},
        {"só as tabelas que existem", "so_despesas.db",
         [](const QString& c) { return ler_registros_financeiro(c, false, ESPERA_CURTA_MS); }, Estado::Lido, 2, false},
        {"banco sem registros", "fin0.db",
         [](const QString& c) { return ler_registros_financeiro(c, false, ESPERA_CURTA_MS); }, Estado::Lido, 0, false},
        {"arquivo vazio é um banco vazio", "vazio.db",
         [](const QString& c) { return ler_registros_financeiro(c, false, ESPERA_CURTA_MS); }, Estado::Lido, 0, false},
        {"texto", "texto.db", [](const QString& c) { return ler_usuarios_db(c, ESPERA_CURTA_MS); }, Estado::Danificado,
         0, true},
        {"ausente", "nada.db", [](const QString& c) { return ler_usuarios_db(c, ESPERA_CURTA_MS); }, Estado::Ausente, 0,
         false},
        {"link quebrado", "quebrado.db", [](const QString& c) { return ler_usuarios_db(c, ESPERA_CURTA_MS); },
         Estado::Ausente, 0, true},
        {"uma pasta", "pasta.db", [](const QString& c) { return ler_usuarios_db(c, ESPERA_CURTA_MS); }, Estado::Ausente,
         0, true},
        {"em uso por outro programa", "trancado.db",
         [](const QString& c) { return ler_registros_financeiro(c, false, ESPERA_CURTA_MS); }, Estado::Inacessivel, 0,
         true},
    };
    for (const auto& caso : casos) {
        const QString caminho = pasta + QLatin1Char('/') + QLatin1String(caso.arquivo);
        const LeituraBanco l = caso.ler(caminho);
        EXPECT_EQ(l.estado, caso.estado) << caso.nome << ": " << l.erro.toStdString();
        EXPECT_EQ(l.quantidade, caso.quantidade) << caso.nome;
        EXPECT_EQ(!l.erro.isEmpty(), caso.com_erro) << caso.nome << ": " << l.erro.toStdString();
    }
    // These forms return only a number, so a damaged file and a missing one both give 0. Code that
    // must tell them from an empty database needs the state in LeituraBanco.
    EXPECT_EQ(_contar_usuarios_db(pasta + QStringLiteral("/texto.db")), 0);
    EXPECT_EQ(_contar_registros_financeiro(pasta + QStringLiteral("/nada.db")), 0);
    EXPECT_FALSE(QFileInfo::exists(pasta + QStringLiteral("/nada.db"))) << "reading must never create a file";
}

TEST_F(BancosLegadosTest, CopiaGuardaDatasFicaPrivadaENaoMexeNaOrigem) {
    const QString origem = downloads() + QStringLiteral("/financeiro_ana.db");
    criar_financeiro(origem, 12);
    // The origin's 0444 differs from the 0600 expected of the copy, so the test fails if the
    // permissions are carried over along with the contents.
    ASSERT_TRUE(QFile::setPermissions(
        origem, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));  // read-only, 0444
    const QDateTime antiga(QDate(2023, 3, 4), QTime(5, 6, 7));
    // Set after the last write to the file, since writing would move the date again, and before
    // the snapshot, so that the later comparison starts from the final state.
    definir_modificacao(origem, antiga);
    const Retrato antes = retratar(downloads());

    const QString destino = no_dados(QStringLiteral("financeiro_ana.db"));
    copiar_banco(origem, destino, ESPERA_CURTA_MS);

    EXPECT_EQ(_contar_registros_financeiro(destino), 12);
    EXPECT_EQ(QFileInfo(destino).lastModified(), antiga);
    EXPECT_EQ(modo(destino), 0600);
    EXPECT_EQ(retratar(downloads()), antes) << "the origin and its folder stay as they were";
    // The temporary name beside the destination must be gone after a success. The next test asks
    // the same after each failure.
    EXPECT_FALSE(QFileInfo::exists(destino + QStringLiteral(".migracao_tmp")));
}

TEST_F(BancosLegadosTest, CopiaDeOrigemQueNaoServeDeixaODestino) {
    criar_arquivo(downloads() + QStringLiteral("/texto.db"), "nada de banco aqui, apenas umas palavras soltas");
    criar_financeiro(downloads() + QStringLiteral("/trancado.db"), 3);
    const TravaDeEscrita trava(downloads() + QStringLiteral("/trancado.db"));
    const QString destino = no_dados(QStringLiteral("financeiro_x.db"));
    // These bytes are not a database, so a partial copy, a truncation or a deletion would be
    // noticed. The three origins fail for different reasons, namely contents, a lock and absence,
    // and each must throw Erro before the destination is touched.
    criar_arquivo(destino, "o que estava antes");
    for (const char* nome : {"texto.db", "trancado.db", "ausente.db"}) {
        EXPECT_THROW(copiar_banco(downloads() + QLatin1Char('/') + QLatin1String(nome), destino, ESPERA_CURTA_MS), Erro)
            << nome;
        EXPECT_EQ(ler_bytes(destino), QByteArray("o que estava antes")) << nome;
        EXPECT_FALSE(QFileInfo::exists(destino + QStringLiteral(".migracao_tmp"))) << nome;
    }
}

TEST_F(BancosLegadosTest, BackupComDatasENomeQueNuncaSobrescreve) {
    const QString arquivo = no_dados(QStringLiteral("usuarios.db"));
    criar_arquivo(arquivo, "primeiro");
    const QDateTime antiga(QDate(2024, 12, 31), QTime(23, 59, 58));
    definir_modificacao(arquivo, antiga);

    EXPECT_EQ(_fazer_backup(arquivo), backup(arquivo));
    // New contents under the same name let the later checks tell the two backups apart. The base
    // name is already taken by then, so the second backup gets the suffix _2 and the first keeps
    // its bytes and date.
    criar_arquivo(arquivo, "segundo");
    EXPECT_EQ(_fazer_backup(arquivo), backup(arquivo) + QStringLiteral("_2"));

    EXPECT_EQ(ler_bytes(backup(arquivo)), QByteArray("primeiro"));
    EXPECT_EQ(QFileInfo(backup(arquivo)).lastModified(), antiga);
    EXPECT_EQ(modo(backup(arquivo)), 0600);
    EXPECT_EQ(ler_bytes(backup(arquivo) + QStringLiteral("_2")), QByteArray("segundo"));
    EXPECT_EQ(linhas_log(), (QStringList{linha(QStringLiteral("Backup criado: ") + backup(arquivo)),
                                         linha(QStringLiteral("Backup criado: ") + backup(arquivo) + "_2")}));

    // A failed backup is reported by an empty path and a log line, not by an exception, so a
    // caller has to test the result before replacing the file.
    EXPECT_EQ(_fazer_backup(no_dados(QStringLiteral("nao_existe.db"))), QString());
    EXPECT_TRUE(linhas_log().last().startsWith(
        linha(QStringLiteral("Falha ao criar backup de ") + no_dados(QStringLiteral("nao_existe.db")) + ": ")));
}

// The origin has 12 records and is copied when the destination is missing or has 0. A single
// record in the destination is enough to keep it, even though 12 is more than 1.
TEST_F(BancosLegadosTest, CopiarBancoFinanceiroMelhor) {
    const QString origem = downloads() + QStringLiteral("/financeiro_ana.db");
    criar_financeiro(origem, 12);
    const QString destino = no_dados(QStringLiteral("financeiro_ana.db"));
    const struct {
        const char* nome;
        int registros_no_destino;  // -1: no destination
        bool copiado;
    } casos[] = {
        {"sem destino", -1, true},
        {"destino vazio", 0, true},
        {"destino com um registro", 1, false},
    };
    for (const auto& caso : casos) {
        // Each row starts without the previous row's destination, backup and log. A remaining
        // backup would push the next one to the _2 name, and old log lines would break the exact
        // comparison.
        QFile::remove(destino);
        QFile::remove(backup(destino));
        QFile::remove(caminho_log_migracao());
        if (caso.registros_no_destino >= 0) criar_financeiro(destino, caso.registros_no_destino);
        const QByteArray antes = ler_bytes(destino);

        EXPECT_EQ(_copiar_banco_financeiro_melhor(origem, destino, ESPERA_CURTA_MS), caso.copiado) << caso.nome;
        // The order is part of the check: the backup is logged before the migration that replaces
        // the file. A missing destination gives the migration line alone, and a refusal that keeps
        // existing records logs nothing.
        QStringList esperado;
        if (caso.copiado && caso.registros_no_destino >= 0)
            esperado << linha(QStringLiteral("Backup criado: ") + backup(destino));
        if (caso.copiado)
            esperado << linha(QStringLiteral("Banco financeiro migrado: %1 -> %2 | registros 12").arg(origem, destino));
        EXPECT_EQ(linhas_log(), esperado) << caso.nome;
        EXPECT_EQ(_contar_registros_financeiro(destino), caso.copiado ? 12 : caso.registros_no_destino) << caso.nome;
        if (caso.copiado && caso.registros_no_destino >= 0) {
            EXPECT_EQ(ler_bytes(backup(destino)), antes) << caso.nome;
        }
    }
    // Origin and destination being the same path counts as success, although the destination holds
    // a record at this point and would otherwise be kept.
    EXPECT_TRUE(_copiar_banco_financeiro_melhor(destino, destino, ESPERA_CURTA_MS)) << "the same file";
    EXPECT_FALSE(_copiar_banco_financeiro_melhor(downloads() + QStringLiteral("/nada.db"), destino, ESPERA_CURTA_MS));
}

TEST_F(BancosLegadosTest, OrigemQueNaoEhBancoNuncaEntraNaPastaDeDados) {
    // As written, a destination missing or empty takes any file of the right
    // name: a text file would have become the login's finance file.
    const QString origem = downloads() + QStringLiteral("/financeiro_ana.db");
    criar_arquivo(origem, "um texto que alguém salvou com este nome");
    const QString destino = no_dados(QStringLiteral("financeiro_ana.db"));

    EXPECT_FALSE(_copiar_banco_financeiro_melhor(origem, destino, ESPERA_CURTA_MS));
    EXPECT_FALSE(QFileInfo::exists(destino));
    // Stops the test here if the log is empty, since the next line reads its first entry.
    ASSERT_EQ(linhas_log().size(), 1);
    EXPECT_TRUE(linhas_log()[0].startsWith(
        linha(QStringLiteral("Falha ao copiar banco financeiro %1 -> %2: não é um banco de dados válido")
                  .arg(origem, destino))))
        << linhas_log()[0].toStdString();
}

TEST_F(BancosLegadosTest, DestinoEmUsoNuncaEhSubstituido) {
    // A file another window holds is live data even while it cannot be
    // counted: it must not be taken for empty and replaced.
    const QString origem = downloads() + QStringLiteral("/financeiro_ana.db");
    criar_financeiro(origem, 12);
    const QString destino = no_dados(QStringLiteral("financeiro_ana.db"));
    // With 0 records this destination would be replaced if it were free, as the earlier table
    // shows, so the lock is the reason for the refusal.
    criar_financeiro(destino, 0);
    const QByteArray antes = ler_bytes(destino);
    {
        const TravaDeEscrita trava(destino);
        EXPECT_FALSE(_copiar_banco_financeiro_melhor(origem, destino, ESPERA_CURTA_MS));
    }
    EXPECT_EQ(ler_bytes(destino), antes);
    // The refusal has to come before the backup step, so no backup may appear.
    EXPECT_FALSE(QFileInfo::exists(backup(destino)));
    ASSERT_EQ(linhas_log().size(), 1);
    EXPECT_TRUE(linhas_log()[0].startsWith(
        linha(QStringLiteral("Falha ao copiar banco financeiro %1 -> %2: o arquivo atual").arg(origem, destino))));
}

TEST_F(BancosLegadosTest, GravacaoInterrompidaNaOrigemOuNoDestinoNaoEhDesfeitaNemCopiada) {
    // A file caught in the middle of a save: its journal holds the pages to
    // put back. Only the program that owns it may roll that back; a copy of
    // the file alone would be damaged data, and replacing it would throw the
    // journal's owner away.
    criar_pasta(downloads());
    const QString viva = raiz() + QStringLiteral("/viva.db");
    criar_financeiro(viva, 40);
    const QString origem = downloads() + QStringLiteral("/financeiro_ana.db");
    const QString destino = no_dados(QStringLiteral("financeiro_bia.db"));
    {
        db::Conexao c(viva);
        // A one-page cache makes SQLite write changed pages to the file before the transaction
        // ends, after saving the old ones in the journal. The update below turns each description
        // into 4000 hex characters, far more than the cache holds, so the file on disk is left
        // half changed.
        c.executar_script(QStringLiteral("PRAGMA cache_size = 1; BEGIN;"));
        c.executar(QStringLiteral("UPDATE despesas SET descricao = hex(randomblob(2000))"));
        // Both files are copied while the transaction is open, because the rollback below removes
        // the journal. SQLite looks for it under the database's name plus -journal, so the suffix
        // must follow each copy's new name.
        for (const QString& copia : {origem, destino}) {
            ASSERT_TRUE(QFile::copy(viva, copia));
            ASSERT_TRUE(QFile::copy(viva + QStringLiteral("-journal"), copia + QStringLiteral("-journal")));
        }
        // Returns viva.db to a complete state, so it can serve as a good origin for the second
        // call. The two copies stay interrupted.
        c.executar(QStringLiteral("ROLLBACK"));
    }
    const Retrato antes = retratar(downloads());
    const QByteArray destino_antes = ler_bytes(destino);

    EXPECT_FALSE(
        _copiar_banco_financeiro_melhor(origem, no_dados(QStringLiteral("financeiro_ana.db")), ESPERA_CURTA_MS));
    EXPECT_FALSE(QFileInfo::exists(no_dados(QStringLiteral("financeiro_ana.db"))));
    // Here the origin is sound and the destination is the interrupted one. Its journal must also
    // survive: opening the file in a way that recovers it would delete the journal and change the
    // bytes.
    EXPECT_FALSE(_copiar_banco_financeiro_melhor(viva, destino, ESPERA_CURTA_MS));
    EXPECT_EQ(ler_bytes(destino), destino_antes);
    EXPECT_TRUE(QFileInfo::exists(destino + QStringLiteral("-journal")));
    EXPECT_EQ(retratar(downloads()), antes);
    const QStringList log = linhas_log();
    ASSERT_EQ(log.size(), 2);
    EXPECT_TRUE(log[0].contains(QStringLiteral("gravação interrompida"))) << log[0].toStdString();
    EXPECT_TRUE(log[1].startsWith(
        linha(QStringLiteral("Falha ao copiar banco financeiro %1 -> %2: o arquivo atual").arg(viva, destino))))
        << log[1].toStdString();
}
