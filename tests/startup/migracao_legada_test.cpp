/*
 * Checks the start's search for and copy of data left by an older installation, against real
 * SQLite files in a home folder made for each test. A test lays out old and live databases, calls
 * migrar(), then compares three things: the log lines, the contents of the data folder, and
 * pictures of the rest of the home taken before and after. Since the clock is fixed, log lines are
 * compared as exact text, and their order shows the order of the steps. Tests that loop over a
 * table of cases share one home, so each pass wipes what the last one left before building its own
 * files.
 */
#include "startup/core/migracao_legada.h"

#include "startup/migracao_casa_falsa.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>

#include <stdexcept>

using namespace ourivel;
using namespace ourivel::teste;

namespace {

// Adds to the false home the ways these tests run the migration and read back its result. The
// readers open the users database directly, so what they return does not depend on the migration's
// own reading code.
class MigracaoLegadaTest : public CasaFalsaTest {
protected:
    // The whole start's migration with short waits for locks.
    void migrar(ExecutorBusca executor = {}) {
        OpcoesMigracao opcoes;
        // A database held by another connection is given up on after a short wait, so the test
        // with a locked file does not stall.
        opcoes.espera_leitura_ms = 50;
        // With no argument this is an empty std::function; the last two tests pass their own, to
        // stop the search or to make it fail.
        opcoes.executor = std::move(executor);
        preparar_dados_locais(opcoes);
    }

    // Everything under the home except the data folder and the paths report
    // beside the program, the only files the migration may write. The folders
    // above the data folder are the program's own at every start: they are
    // made before the picture.
    Retrato fora_dos_dados() const {
        QDir().mkpath(appdata());
        // retratar() leaves out an excluded path and what lies below it with a slash between, so a
        // sibling such as "Ourivel2" would still be in the picture and show up as a change.
        return retratar(casa(), {dados(), app() + QStringLiteral("/CAMINHO_DADOS_OURIVEL.txt")});
    }

    // Lists the legacy `usuarios` table in id order, which is the order of insertion here; tests
    // rely on that when they look at the first row. A database made by criar_usuarios_atual has
    // this table but with no rows, so it gives an empty list rather than its people.
    static std::vector<std::pair<QString, QString>> usuarios_com_caminho(const QString& caminho) {
        std::vector<std::pair<QString, QString>> r;
        db::Conexao c(caminho);
        for (const db::Linha& l : c.consultar(QStringLiteral("SELECT username, db_path FROM usuarios ORDER BY id")))
            r.emplace_back(l.texto(QStringLiteral("username")), l.texto(QStringLiteral("db_path")));
        return r;
    }

    // Drops the paths and keeps the order. The size of the result tells a copied legacy database
    // (its users) from a live one of the current format (zero).
    static QStringList nomes_usuarios(const QString& caminho) {
        QStringList r;
        for (const auto& [nome, db_path] : usuarios_com_caminho(caminho)) r << nome;
        return r;
    }

    // Builds the summary line whole: 12 and false give "[2026-09-15 14:30:05] Pastas verificadas:
    // 12 | busca profunda: False". The words True and False are part of the expected text, hence
    // the explicit choice.
    QString pastas_verificadas(int n, bool profunda) const {
        return linha(QStringLiteral("Pastas verificadas: %1 | busca profunda: %2")
                         .arg(n)
                         .arg(profunda ? QStringLiteral("True") : QStringLiteral("False")));
    }
};

// The data folder, the program's folder, the working folder (the home), the
// eight folders above the program and APPDATA: what every test here has.
constexpr int PASTAS_DE_SEMPRE = 12;

}  // namespace

// A healthy installation must come through a start untouched. Both accounts have a finance file
// with records, so the deep search is not called for, and the old files beside the program serve
// as bait.
TEST_F(MigracaoLegadaTest, InstalacaoComDadosNaoProcuraNemCopia) {
    criar_financeiro(no_dados(QStringLiteral("financeiro_familia.db")), 30);
    criar_financeiro(no_dados(QStringLiteral("financeiro_loja.db")), 1);
    criar_usuarios_atual(
        no_dados(QStringLiteral("usuarios.db")),
        {{no_dados(QStringLiteral("financeiro_familia.db")), 2}, {no_dados(QStringLiteral("financeiro_loja.db")), 1}});
    // An old copy beside the program, smaller than the live one: left alone.
    criar_usuarios_legado(app() + QStringLiteral("/usuarios.db"), {{QStringLiteral("familia"), QString()}});
    // 3 records against the 30 of the live file with the same name: a copy made by mistake would
    // change the size or the time in the picture.
    criar_financeiro(app() + QStringLiteral("/financeiro_familia.db"), 3);
    EXPECT_FALSE(_precisa_busca_profunda());
    // Both pictures are taken after the files are built and just before the run, so a difference
    // can come only from migrar().
    const Retrato dados_antes = retratar(dados());
    const Retrato antes = fora_dos_dados();

    migrar();

    // Three lines and no more: one about a copy, a backup or a recursive search would make the
    // lists differ.
    EXPECT_EQ(linhas_log(), (QStringList{linha(QStringLiteral("Iniciando verificação/migração de dados.")),
                                         pastas_verificadas(PASTAS_DE_SEMPRE, false),
                                         linha(QStringLiteral("Migração/verificação finalizada."))}));
    // What a start writes in the data folder even with nothing to migrate. These are left out of
    // the second picture because the first was taken before they existed.
    const QStringList escritos = {no_dados(QStringLiteral("ourivel_migracao.log")),
                                  no_dados(QStringLiteral("CAMINHO_DADOS_OURIVEL.txt")), pasta_recuperacao(),
                                  pasta_perfis()};
    EXPECT_EQ(retratar(dados(), escritos), dados_antes);
    EXPECT_EQ(fora_dos_dados(), antes);
    // The report beside the program is excluded from fora_dos_dados(), so its presence needs a
    // check of its own.
    EXPECT_TRUE(QFileInfo::exists(app() + QStringLiteral("/CAMINHO_DADOS_OURIVEL.txt")));
}

// Decides case by case when the data folder is too poor to be trusted as complete. A case builds
// its files in an emptied folder, and the answer depends on whether some user there has a finance
// file with at least one counted record.
TEST_F(MigracaoLegadaTest, PrecisaDeBuscaProfunda) {
    const QString fin = no_dados(QStringLiteral("financeiro_a.db"));
    const QString usuarios = no_dados(QStringLiteral("usuarios.db"));
    const struct {
        const char* nome;
        std::function<void()> montar;
        bool precisa;
    } casos[] = {
        {"sem banco de usuários", [] {}, true},
        {"banco de usuários que não é banco", [&] { criar_arquivo(usuarios, "texto"); }, true},
        {"sem usuários", [&] { criar_usuarios_atual(usuarios, {}); }, true},
        {"conta sem arquivo",
         [&] {
             // The account names financeiro_a.db, but nobody creates it: a path in the table is
             // not enough.
             criar_usuarios_atual(usuarios, {{fin, 1}});
         },
         true},
        {"conta com arquivo vazio",
         [&] {
             // The file has its tables and the one row in `config`, which is not a counted table,
             // so it still has 0 records.
             criar_financeiro(fin, 0);
             criar_usuarios_atual(usuarios, {{fin, 1}});
         },
         true},
        {"conta com dados",
         [&] {
             // With one record the loop in criar_financeiro runs for i = 0 and fills `saldos`
             // alone; one row in one counted table is enough.
             criar_financeiro(fin, 1);
             criar_usuarios_atual(usuarios, {{fin, 1}});
         },
         false},
        {"usuário legado com dados no arquivo do seu nome",
         [&] {
             // For a legacy user the file is found from the name, "Ana Paula" giving
             // financeiro_ana_paula.db. The stored path leads nowhere and does not matter.
             criar_financeiro(no_dados(QStringLiteral("financeiro_ana_paula.db")), 2);
             criar_usuarios_legado(usuarios, {{QStringLiteral("Ana Paula"), QStringLiteral("/outro/lugar.db")}});
         },
         false},
        {"usuário legado sem o arquivo do seu nome",
         [&] {
             // The reverse of the case above: the stored path leads to 2 records, but there is no
             // financeiro_bia.db, so the search is still needed.
             criar_financeiro(fin, 2);
             criar_usuarios_legado(usuarios, {{QStringLiteral("bia"), fin}});
         },
         true},
        {"usuários sem nenhuma das duas tabelas",
         [&] {
             // A valid database with a row in it, but in a table that says nothing about users.
             // The connection is opened without making the folder first, so it relies on the loop
             // having created it.
             db::Conexao c(usuarios);
             c.executar_script(QStringLiteral("CREATE TABLE outra (x); INSERT INTO outra VALUES (1);"));
         },
         true},
    };
    for (const auto& caso : casos) {
        // The cases reuse the same file names, and CREATE TABLE would fail on a database left by
        // the case before.
        QDir(dados()).removeRecursively();
        criar_pasta(dados());
        caso.montar();
        EXPECT_EQ(_precisa_busca_profunda(50), caso.precisa) << caso.nome;
    }
}

// A full migration from start to finish, then a second start over its result. It covers a file
// beside the program, one that is not where its path says, and a user name with letters that
// cannot stay in a file name.
TEST_F(MigracaoLegadaTest, InstalacaoAntigaAoLadoDoExecutavel) {
    // The oldest shape: legacy users only, each with the path of their file.
    // João's path was written on Windows; his file was later moved to Downloads.
    const QString usuarios_velho = app() + QStringLiteral("/usuarios.db");
    criar_usuarios_legado(usuarios_velho,
                          {{QStringLiteral("maria"), app() + QStringLiteral("/financeiro_maria.db")},
                           {QStringLiteral("João Silva"), QStringLiteral("C:\\Ourivel\\financeiro_joao_silva.db")}});
    criar_financeiro(app() + QStringLiteral("/financeiro_maria.db"), 12);
    const QDateTime antiga(QDate(2022, 5, 6), QTime(7, 8, 9));
    // Set after the file is complete, since writing to it again would move the time forward; the
    // check on the copy's time needs this exact value.
    definir_modificacao(app() + QStringLiteral("/financeiro_maria.db"), antiga);
    criar_financeiro(downloads() + QStringLiteral("/financeiro_joao_silva.db"), 5);
    const Retrato antes = fora_dos_dados();

    migrar();

    const QString maria = no_dados(QStringLiteral("financeiro_maria.db"));
    const QString joao_antigo = no_dados(QStringLiteral("financeiro_joao_silva.db"));
    // In the name made from "João Silva" both the ã and the space become underscores, giving
    // jo_o_silva. The old file is spelled joao_silva, so the two names never meet and the data
    // needs a second copy.
    const QString joao = no_dados(QStringLiteral("financeiro_jo_o_silva.db"));
    // The 3 files found are usuarios.db, Maria's and João's. The users database comes first, then
    // the finance files under their own names, and last João's 5 records are copied again inside
    // the data folder to the name his user gives.
    EXPECT_EQ(linhas_log(),
              (QStringList{
                  linha(QStringLiteral("Iniciando verificação/migração de dados.")),
                  linha(QStringLiteral("Busca recursiva encontrou 3 arquivo(s) de banco.")),
                  pastas_verificadas(PASTAS_DE_SEMPRE + 1, true),  // + Downloads
                  linha(QStringLiteral("usuarios.db migrado: %1 -> %2").arg(usuarios_velho, caminho_usuarios_db())),
                  linha(QStringLiteral("Banco financeiro migrado: %1 -> %2 | registros 12")
                            .arg(app() + QStringLiteral("/financeiro_maria.db"), maria)),
                  linha(QStringLiteral("Banco financeiro migrado: %1 -> %2 | registros 5")
                            .arg(downloads() + QStringLiteral("/financeiro_joao_silva.db"), joao_antigo)),
                  linha(QStringLiteral("Banco financeiro migrado: %1 -> %2 | registros 5").arg(joao_antigo, joao)),
                  linha(QStringLiteral("Migração/verificação finalizada.")),
              }));
    // Both stored paths now lead into the data folder, João's to the second copy and not to the
    // one that kept the old spelling.
    EXPECT_EQ(usuarios_com_caminho(caminho_usuarios_db()),
              (std::vector<std::pair<QString, QString>>{{QStringLiteral("maria"), maria},
                                                        {QStringLiteral("João Silva"), joao}}));
    EXPECT_EQ(QFileInfo(maria).lastModified(), antiga) << "the copy keeps the file's times";
    EXPECT_EQ(_contar_registros_financeiro(joao), 5);
    EXPECT_EQ(fora_dos_dados(), antes) << "the old installation stays exactly as it was";
    EXPECT_TRUE(QFileInfo::exists(no_dados(QStringLiteral("CAMINHO_DADOS_OURIVEL.txt"))));

    // The next start finds everything in place and neither searches nor copies.
    QFile::remove(caminho_log_migracao());
    migrar();
    // The count is still 13, because Downloads exists and is looked at even without the deep
    // search; what changes is the False and the missing copy lines.
    EXPECT_EQ(linhas_log(), (QStringList{linha(QStringLiteral("Iniciando verificação/migração de dados.")),
                                         pastas_verificadas(PASTAS_DE_SEMPRE + 1, false),
                                         linha(QStringLiteral("Migração/verificação finalizada."))}));
}

// Pins the limits of the walk from both sides: a database at the last level allowed is found,
// while richer ones one level deeper or inside skipped folders are not. The baits hold more users
// or records, so they would win if they were seen.
TEST_F(MigracaoLegadaTest, BuscaProfundaAteOSetimoNivelForaDasPastasIgnoradas) {
    const QString setimo = casa() + QStringLiteral("/Backup/antigo/a/b/c/d/e");  // 7 levels below the home
    // The user's path and the finance file agree here, so the folder name is the only thing under
    // test.
    criar_usuarios_legado(setimo + QStringLiteral("/usuarios.db"),
                          {{QStringLiteral("ana"), setimo + QStringLiteral("/financeiro_ana.db")}});
    criar_financeiro(setimo + QStringLiteral("/financeiro_ana.db"), 4);
    // More users and records, but too deep or where nobody keeps data.
    criar_usuarios_legado(setimo + QStringLiteral("/f/usuarios.db"),
                          {{QStringLiteral("x1"), QString()}, {QStringLiteral("x2"), QString()}});
    // The folders build, dist and node_modules sit at level 2, well within the depth, so it is
    // their names that keep them out.
    criar_usuarios_legado(casa() + QStringLiteral("/projeto/build/usuarios.db"),
                          {{QStringLiteral("y1"), QString()}, {QStringLiteral("y2"), QString()}});
    criar_financeiro(casa() + QStringLiteral("/projeto/dist/financeiro_ana.db"), 50);
    criar_financeiro(casa() + QStringLiteral("/projeto/node_modules/financeiro_ana.db"), 60);

    migrar();

    // 2 files, not 6: the four baits are missing from the count. The record count of 4 also shows
    // that neither the 50 nor the 60 was taken. One more folder than usual is checked although
    // this home has no Downloads.
    EXPECT_EQ(linhas_log(),
              (QStringList{
                  linha(QStringLiteral("Iniciando verificação/migração de dados.")),
                  linha(QStringLiteral("Busca recursiva encontrou 2 arquivo(s) de banco.")),
                  pastas_verificadas(PASTAS_DE_SEMPRE + 1, true),
                  linha(QStringLiteral("usuarios.db migrado: %1/usuarios.db -> %2").arg(setimo, caminho_usuarios_db())),
                  linha(QStringLiteral("Banco financeiro migrado: %1/financeiro_ana.db -> %2 | registros 4")
                            .arg(setimo, no_dados(QStringLiteral("financeiro_ana.db")))),
                  linha(QStringLiteral("Migração/verificação finalizada.")),
              }));
    EXPECT_EQ(nomes_usuarios(caminho_usuarios_db()), QStringList{QStringLiteral("ana")});
}

// The same bait of five users is offered to three states of the live database; having one person
// in it is enough to refuse the bait.
TEST_F(MigracaoLegadaTest, BancoDeUsuariosComPessoasNuncaEhSubstituido) {
    // A copy elsewhere with more people (an old backup in Downloads) must not
    // bring deleted people and old passwords back over a live database; one
    // without people is replaced, after its backup.
    const QString fin = no_dados(QStringLiteral("financeiro_casa.db"));
    const QString proprio = caminho_usuarios_db();
    const struct {
        const char* nome;
        int pessoas;  // -1: no users database in the data folder
        bool substituido;
    } casos[] = {
        {"sem banco de usuários", -1, true},
        {"banco sem pessoas", 0, true},
        {"banco com uma pessoa", 1, false},
    };
    for (const auto& caso : casos) {
        // This also removes the log of the case before, so that its lines cannot satisfy the
        // checks of this one.
        QDir(dados()).removeRecursively();
        criar_pasta(dados());
        QFile::remove(downloads() + QStringLiteral("/usuarios.db"));
        criar_usuarios_legado(downloads() + QStringLiteral("/usuarios.db"), {{QStringLiteral("a"), QString()},
                                                                             {QStringLiteral("b"), QString()},
                                                                             {QStringLiteral("c"), QString()},
                                                                             {QStringLiteral("d"), QString()},
                                                                             {QStringLiteral("e"), QString()}});
        // Gives the account of the last case a file with records, so its database counts as one in
        // real use.
        criar_financeiro(fin, 7);
        if (caso.pessoas == 0) criar_usuarios_atual(proprio, {});
        if (caso.pessoas > 0) criar_usuarios_atual(proprio, {{fin, caso.pessoas}});
        // When the file does not exist this holds the text "<ausente>", but that case never
        // compares it.
        const QByteArray antes = ler_bytes(proprio);

        migrar();

        const QStringList log = linhas_log();
        const QString migrado =
            linha(QStringLiteral("usuarios.db migrado: %1/usuarios.db -> %2").arg(downloads(), proprio));
        EXPECT_EQ(log.contains(migrado), caso.substituido) << caso.nome;
        // 5 means the legacy copy came in. 0 is right for the kept database, whose person is in
        // `acessos` while its `usuarios` table is empty.
        EXPECT_EQ(nomes_usuarios(proprio).size(), caso.substituido ? 5 : 0) << caso.nome;
        // The backup is expected in the middle case alone: with no database there was nothing to
        // save, and a database with people is not replaced. Its name ends in the fixed time,
        // .backup_20260915_143005.
        EXPECT_EQ(log.contains(linha(QStringLiteral("Backup criado: ") + backup(proprio))), caso.pessoas == 0)
            << caso.nome;
        if (caso.pessoas == 0) {
            EXPECT_EQ(ler_bytes(backup(proprio)), antes) << caso.nome;
        }
        if (!caso.substituido) {
            // Compares the file byte by byte, so even a rewrite that kept the same rows would be
            // noticed.
            EXPECT_EQ(ler_bytes(proprio), antes) << caso.nome;
        }
    }
}

// Both candidates have three users, so the number of users cannot decide and the modification time
// must. When that ties too, Desktop wins over Downloads by its place in the list of folders.
TEST_F(MigracaoLegadaTest, EntreBancosDeUsuariosIguaisVenceOMaisRecente) {
    const std::vector<std::pair<QString, QString>> tres_a = {
        {QStringLiteral("a1"), QString()}, {QStringLiteral("a2"), QString()}, {QStringLiteral("a3"), QString()}};
    const std::vector<std::pair<QString, QString>> tres_b = {
        {QStringLiteral("b1"), QString()}, {QStringLiteral("b2"), QString()}, {QStringLiteral("b3"), QString()}};
    const QString desktop = casa() + QStringLiteral("/Desktop/usuarios.db");
    const QString baixados = downloads() + QStringLiteral("/usuarios.db");
    const struct {
        const char* nome;
        QDateTime desktop, downloads;
        const char* vencedor;
    } casos[] = {
        {"Downloads mais recente", QDateTime(QDate(2024, 1, 1), QTime(8, 0)), QDateTime(QDate(2025, 1, 1), QTime(8, 0)),
         "b1"},
        {"Desktop mais recente", QDateTime(QDate(2025, 6, 1), QTime(8, 0)), QDateTime(QDate(2025, 1, 1), QTime(8, 0)),
         "a1"},
        {"mesma hora: a pasta que vem antes", QDateTime(QDate(2025, 1, 1), QTime(8, 0)),
         QDateTime(QDate(2025, 1, 1), QTime(8, 0)), "a1"},
    };
    for (const auto& caso : casos) {
        QDir(dados()).removeRecursively();
        QFile::remove(desktop);
        QFile::remove(baixados);
        criar_usuarios_legado(desktop, tres_a);
        criar_usuarios_legado(baixados, tres_b);
        // The times must be set after both databases are written, or creating them would give each
        // the present time.
        definir_modificacao(desktop, caso.desktop);
        definir_modificacao(baixados, caso.downloads);
        migrar();
        // value(0) gives an empty string when nothing was migrated, so a failed case is reported
        // by name instead of ending the run.
        EXPECT_EQ(nomes_usuarios(caminho_usuarios_db()).value(0), QLatin1String(caso.vencedor)) << caso.nome;
    }
}

// Two files named dados_rui.db compete to become Rui's finance file: the one his stored path leads
// to and one in Downloads. The larger record count wins, unless the destination already has a
// record.
TEST_F(MigracaoLegadaTest, FinanceiroDoUsuarioLegadoVemDoMelhorCandidato) {
    const QString destino = no_dados(QStringLiteral("financeiro_rui.db"));
    const struct {
        const char* nome;
        int no_destino;  // -1: none
        int em_downloads;
        int no_guardado;
        int esperado;
    } casos[] = {
        {"o guardado tem mais", -1, 3, 9, 9},
        {"um da lista tem mais", -1, 9, 3, 9},
        {"destino vazio é substituído", 0, 2, 6, 6},
        {"destino com dados fica", 1, 2, 6, 1},
    };
    // Neither the folder nor the file name follows the program's pattern, so the stored path is
    // what connects this file to the user.
    const QString guardado = casa() + QStringLiteral("/velho/dados_rui.db");
    for (const auto& caso : casos) {
        QDir(dados()).removeRecursively();
        QDir(casa() + QStringLiteral("/velho")).removeRecursively();
        QDir(downloads()).removeRecursively();
        criar_usuarios_legado(caminho_usuarios_db(), {{QStringLiteral("Rui"), guardado}});
        // 0 makes a file with empty tables, which may be replaced; -1 makes no file at all.
        if (caso.no_destino >= 0) criar_financeiro(destino, caso.no_destino);
        criar_financeiro(downloads() + QStringLiteral("/dados_rui.db"), caso.em_downloads);
        criar_financeiro(guardado, caso.no_guardado);

        migrar();

        // Within a case the candidates have different counts, so the number alone tells which one
        // was copied. In the last case 1 stays although 2 and 6 were on offer.
        EXPECT_EQ(_contar_registros_financeiro(destino), caso.esperado) << caso.nome;
        // The stored path is moved to the destination in the last case too, where no file was
        // copied over it.
        EXPECT_EQ(usuarios_com_caminho(caminho_usuarios_db()).at(0).second, destino) << caso.nome;
        EXPECT_EQ(linhas_log().last(), linha(QStringLiteral("Migração/verificação finalizada."))) << caso.nome;
    }
}

// Puts several kinds of bad file in a single run, to show that one failure neither stops the
// others from being handled nor the good files from being copied. Each bad file must leave a line
// saying what happened to it.
TEST_F(MigracaoLegadaTest, ArquivosRuinsSaoPuladosComSuaLinhaEOInicioSegue) {
    // An old installation beside the program, and next to it everything that
    // goes wrong on real computers.
    criar_usuarios_legado(app() + QStringLiteral("/usuarios.db"),
                          {{QStringLiteral("rui"), downloads() + QStringLiteral("/financeiro_trancado.db")}});
    criar_arquivo(downloads() + QStringLiteral("/usuarios.db"), "não sou um banco de dados, sou uma lista de compras");
    criar_arquivo(downloads() + QStringLiteral("/financeiro_texto.db"), "também não sou um banco de dados de verdade");
    // The target is never created, so the link is broken from the start.
    ASSERT_TRUE(QFile::link(downloads() + QStringLiteral("/apagado.db"),
                            downloads() + QStringLiteral("/financeiro_quebrado.db")));
    criar_financeiro(downloads() + QStringLiteral("/financeiro_trancado.db"), 8);
    criar_financeiro(downloads() + QStringLiteral("/financeiro_so_leitura.db"), 2);
    // Without write permission the file can still be read, so it belongs with the ones that are
    // copied.
    ASSERT_TRUE(QFile::setPermissions(downloads() + QStringLiteral("/financeiro_so_leitura.db"),
                                      QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    const QString fechada = casa() + QStringLiteral("/fechada");
    criar_usuarios_legado(fechada + QStringLiteral("/usuarios.db"), {{QStringLiteral("z"), QString()}});
    // Taken while the folder can still be listed. Its permissions are kept next and given back
    // before the second picture, because the picture records modes and what is inside.
    const Retrato antes = fora_dos_dados();
    const QFileDevice::Permissions permissoes = QFileInfo(fechada).permissions();
    ASSERT_TRUE(QFile::setPermissions(fechada, QFileDevice::Permissions()));

    bool feito = false;
    {
        // The lock lasts exactly as long as this block. The migration's thread is joined before
        // the block ends, so the file is in use during the whole run and free again for the checks
        // below.
        const TravaDeEscrita trava(downloads() + QStringLiteral("/financeiro_trancado.db"));
        feito = sem_privilegios_de_leitura([&] { migrar(); });
    }
    // Comes before the skip, so that the temporary folder can be removed whichever way the test
    // ends.
    QFile::setPermissions(fechada, permissoes);
    if (!feito) GTEST_SKIP() << "no way here to make a folder unreadable";

    const QStringList log = linhas_log();
    // Compares the beginning of a line, time included, and leaves the rest open: after the
    // folder's name comes a reason whose wording this test does not fix.
    const auto com_prefixo = [&](const QString& inicio) {
        for (const QString& l : log)
            if (l.startsWith(linha(inicio))) return true;
        return false;
    };
    const QString d = downloads();
    EXPECT_TRUE(com_prefixo(QStringLiteral("Falha ao ler pasta %1: ").arg(fechada)));
    EXPECT_TRUE(
        com_prefixo(QStringLiteral("Falha ao ler banco %1/usuarios.db: não é um banco de dados válido").arg(d)));
    EXPECT_TRUE(
        com_prefixo(QStringLiteral("Falha ao ler banco %1/financeiro_quebrado.db: link simbólico quebrado").arg(d)));
    EXPECT_TRUE(com_prefixo(QStringLiteral("Falha ao copiar banco financeiro %1/financeiro_texto.db -> %2: não é um "
                                           "banco de dados válido")
                                .arg(d, no_dados(QStringLiteral("financeiro_texto.db")))));
    // A locked file fails as "in use", unlike the text file above, which fails as not being a
    // database.
    EXPECT_TRUE(com_prefixo(QStringLiteral("Falha ao copiar banco financeiro %1/financeiro_trancado.db -> %2: o "
                                           "arquivo está em uso por outro programa")
                                .arg(d, no_dados(QStringLiteral("financeiro_trancado.db")))));
    EXPECT_TRUE(log.contains(linha(QStringLiteral("Banco financeiro migrado: %1/financeiro_so_leitura.db -> %2 | "
                                                  "registros 2")
                                       .arg(d, no_dados(QStringLiteral("financeiro_so_leitura.db"))))));
    EXPECT_TRUE(log.contains(
        linha(QStringLiteral("usuarios.db migrado: %1/usuarios.db -> %2").arg(app(), caminho_usuarios_db()))));
    EXPECT_EQ(log.last(), linha(QStringLiteral("Migração/verificação finalizada.")));

    // Nothing unusable came in, and Rui's file, in use during the copy, is
    // still where his path leads: pointing it at an empty new file would
    // have hidden his data from him.
    for (const char* nome : {"financeiro_texto.db", "financeiro_trancado.db", "financeiro_quebrado.db"})
        EXPECT_FALSE(QFileInfo::exists(no_dados(QLatin1String(nome)))) << nome;
    EXPECT_EQ(usuarios_com_caminho(caminho_usuarios_db()).at(0).second, d + QStringLiteral("/financeiro_trancado.db"));
    // With the permissions restored and the lock released, the old files must match the first
    // picture, the broken link and the modes included.
    EXPECT_EQ(fora_dos_dados(), antes);
}

TEST_F(MigracaoLegadaTest, ProgramaForaDaCasaTemSuaPastaOlhadaMasNaoPercorrida) {
    // Unpacked in a shared folder: its own folder and the ones above it are
    // looked at, but only the home is walked.
    const QString programa = raiz() + QStringLiteral("/opt/ourivel");
    criar_usuarios_legado(programa + QStringLiteral("/usuarios.db"), {{QStringLiteral("ana"), QString()}});
    // Two users against one: if the walk reached this sibling folder, its database would win over
    // the program's own.
    criar_usuarios_legado(raiz() + QStringLiteral("/opt/outra_pessoa/usuarios.db"),
                          {{QStringLiteral("x1"), QString()}, {QStringLiteral("x2"), QString()}});
    // Replaces the program folder chosen in SetUp; TearDown sets the paths again, so the next test
    // is not affected.
    inicializar_caminhos(programa);

    migrar();

    EXPECT_EQ(nomes_usuarios(caminho_usuarios_db()), QStringList{QStringLiteral("ana")});
    // The search did run, but the home holds no database for it to find. Ana's came from the
    // program's folder, which is looked at without a walk.
    EXPECT_TRUE(linhas_log().contains(linha(QStringLiteral("Busca recursiva encontrou 0 arquivo(s) de banco."))));
}

TEST_F(MigracaoLegadaTest, PularEncerraABuscaEOQueJaSeConheceAindaEhCopiado) {
    criar_usuarios_legado(app() + QStringLiteral("/usuarios.db"), {{QStringLiteral("ana"), QString()}});
    criar_financeiro(casa() + QStringLiteral("/guardado/financeiro_ana.db"), 3);
    int chamadas = 0;

    // Stands in for the window that runs the search. It receives the work and the stop flag, and
    // raises the flag before starting the work, so the result does not depend on timing.
    migrar([&](const std::function<void()>& busca, std::atomic<bool>& parar) {
        ++chamadas;
        parar = true;  // "Pular" pressed at once
        busca();
    });

    EXPECT_EQ(chamadas, 1);
    // The file in "guardado" is reachable only by walking, so it is not found and has no copy
    // line. The users database beside the program is in the usual 12 folders and is still
    // migrated.
    EXPECT_EQ(linhas_log(),
              (QStringList{
                  linha(QStringLiteral("Iniciando verificação/migração de dados.")),
                  linha(QStringLiteral("Busca recursiva interrompida com \"Pular\".")),
                  linha(QStringLiteral("Busca recursiva encontrou 0 arquivo(s) de banco.")),
                  pastas_verificadas(PASTAS_DE_SEMPRE, true),
                  linha(QStringLiteral("usuarios.db migrado: %1/usuarios.db -> %2").arg(app(), caminho_usuarios_db())),
                  linha(QStringLiteral("Migração/verificação finalizada.")),
              }));
}

// The executor throws without ever running the search. The exception must end inside the
// migration, since one that escaped would keep the program from starting.
TEST_F(MigracaoLegadaTest, FalhaDaBuscaFicaNoLogENaoSai) {
    EXPECT_NO_THROW(migrar([](const std::function<void()>&, std::atomic<bool>&) {
        throw std::runtime_error("sem memória para a janela");
    }));
    // The message of the exception is kept in the log. The closing "finalizada" line is absent, so
    // an aborted run can be told from a complete one.
    EXPECT_EQ(linhas_log(), (QStringList{linha(QStringLiteral("Iniciando verificação/migração de dados.")),
                                         linha(QStringLiteral("Erro geral na migração: sem memória para a janela"))}));
}
