// Exporting and importing the account package without a window: what a
// package holds, who may replace an account, and that a refused or failed
// import leaves the users store and the finance files exactly as they were.
#include "pacote/pacote_conta.h"

#include "apoio_pacote.h"
#include "common/relogio.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <zip.h>

#include <QDirIterator>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace ourivel;
using teste::criar_zip;
using teste::erro_de;
using teste::ler_zip;
using teste::PessoaTeste;
using teste::saldos_do_arquivo;

namespace {

// manifesto() stores this salt and also hashes the password with it. The two uses must stay the
// same value, or the password "ana1" would not match its hash.
const QString SALT = QStringLiteral("0123456789abcdef0123456789abcdef");

// Adds to the common fixture what these tests need: packages built from chosen parts, an import in
// one call, and a look at the files an import or export leaves behind. The base class supplies the
// users store, the accounts made in it and the estado() snapshot, which most refusal tests compare
// before and after.
class Pacote : public teste::PacoteTeste {
protected:
    // The clock and the lock wait are set through free functions and would carry over into the
    // next test. They are put back here because a failed ASSERT leaves the test body before its
    // own liberar(). The base class then closes the users store before dropping the data folder.
    void TearDown() override {
        relogio::liberar();
        db::definir_espera_por_trava_ms(db::ESPERA_POR_TRAVA_PADRAO_MS);
        teste::PacoteTeste::TearDown();
    }

    // The bytes of a finance file made by the store, holding one account.
    QByteArray banco_financeiro(const QString& conta = QStringLiteral("Modelo")) {
        // The counter gives each call a new file. With a repeated name the store would open the
        // earlier file and add a second account to it.
        const QString p = caminho(QStringLiteral("modelo_%1.db").arg(++m_modelos));
        {
            // The block closes the store before the file is read. While it is open, some of what
            // was saved might not be in the main file yet.
            Banco banco(p);
            banco.adicionar_saldo(conta, QStringLiteral("Banco X"), QStringLiteral("Banco"), 10);
        }
        QFile f(p);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }

    // A valid manifest with one person, used as it is or with one field spoiled. Its hash uses the
    // cheap iteration count, so building many packages stays quick.
    ManifestoPacote manifesto(const QString& nome_login) {
        ManifestoPacote m;
        m.nome_login = nome_login;
        m.limite_acessos = 3;
        m.gerado_em = QStringLiteral("2030-01-01T00:00:00");
        m.acessos = {{QStringLiteral("acesso_00000000000000aa"), QStringLiteral("Ana"), SALT,
                      hash_barato(QStringLiteral("ana1"), SALT), QStringLiteral("2025-01-01T00:00:00")}};
        return m;
    }

    // A package written entry by entry, so that any part of it can be wrong.
    QString montar(const QString& nome, const QByteArray& json, const QByteArray& financeiro,
                   const std::vector<std::pair<QString, QByteArray>>& extras = {}) {
        // The manifest goes first and the finance file second, as in an exported package; the
        // extras follow, so a bad entry name sits behind two good entries.
        std::vector<std::pair<QString, QByteArray>> entradas = {{QStringLiteral("manifest.json"), json},
                                                                {QStringLiteral("financeiro.db"), financeiro}};
        entradas.insert(entradas.end(), extras.begin(), extras.end());
        const QString p = caminho(nome);
        // EXPECT and not ASSERT, because ASSERT returns without a value and does not compile in a
        // function that returns one.
        EXPECT_TRUE(criar_zip(p, entradas));
        return p;
    }

    // Opening the package and importing it happen in the same call, so a refusal from either step
    // reaches the caller's erro_de. The defaults stand for nobody logged in, no password typed and
    // the normal size limits.
    qint64 importar(const QString& pacote, const RegistroAcesso& atual = {}, const QString& senha = QString(),
                    const LimitesPacote& limites = {}) {
        PacoteConta p(pacote, limites);
        return importar_conta(auth(), p, atual, senha);
    }

    // No temporary file of an import is left anywhere in the data folder.
    QStringList sobras() {
        QStringList r;
        // Hidden files are asked for explicitly, since on Unix a name that starts with a dot is
        // otherwise left out of the listing. The second pattern below covers the temporary files
        // of an export as well.
        QDirIterator it(pasta_dados_app(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString f = it.next();
            if (f.contains(QLatin1String(".importacao_")) || f.contains(QLatin1String("exportacao_"))) r << f;
        }
        return r;
    }

    // The dated copies of replaced finance files land in this folder, so an empty list means that
    // nothing was replaced.
    QStringList copias_guardadas() { return QDir(pasta_backups()).entryList(QDir::Files); }

    int m_modelos = 0;
};

// The compression method of one entry, by its position in the archive.
int metodo_compressao(const QString& zip, int indice) {
    int codigo = 0;
    zip_t* z = zip_open(QFile::encodeName(zip).constData(), ZIP_RDONLY, &codigo);
    zip_stat_t st;
    zip_stat_index(z, zip_uint64_t(indice), 0, &st);
    // Discarding closes the archive without writing. The method was already copied into st, so it
    // can still be read afterwards; the name pointer in st could not.
    zip_discard(z);
    return st.comp_method;
}

// SQLite opens files by path, so the extracted bytes are first written to `onde`. The file stays
// there afterwards, and the busy-export test relies on that to open it again for its own queries.
QStringList saldos_de_bytes(const QByteArray& bytes, const QString& onde) {
    QFile f(onde);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    // Closing flushes the bytes; without it the database connection could open a file that is
    // still incomplete.
    f.close();
    return teste::saldos_do_arquivo(onde);
}

}  // namespace

// ---- export ----

TEST_F(Pacote, ExportaManifestoPrimeiroEOBancoDaConta) {
    // The clock is fixed because the manifest records the time of export, and the test compares
    // that text to the second.
    relogio::fixar(QDateTime(QDate(2026, 3, 15), QTime(10, 20, 30)));
    const qint64 id = criar_conta(QStringLiteral("família silva"), {{QStringLiteral("Mamãe"), QStringLiteral("m1")},
                                                                    {QStringLiteral("Papai"), QStringLiteral("p2")}});
    const QString destino = caminho(QStringLiteral("familia_silva.zip"));
    exportar_conta(auth(), id, destino);

    const auto entradas = ler_zip(destino);
    // The entries come back in archive order, so the checks on positions 0 and 1 also fix which
    // one is written first.
    ASSERT_EQ(entradas.size(), 2u);
    EXPECT_EQ(entradas[0].first, QStringLiteral("manifest.json"));
    EXPECT_EQ(entradas[1].first, QStringLiteral("financeiro.db"));
    EXPECT_EQ(metodo_compressao(destino, 0), ZIP_CM_DEFLATE);
    EXPECT_EQ(metodo_compressao(destino, 1), ZIP_CM_DEFLATE);

    const QJsonObject m = QJsonDocument::fromJson(entradas[0].second).object();
    // Exactly the six keys read below; a new key in the manifest has to be added here as well.
    EXPECT_EQ(m.keys().size(), 6);
    EXPECT_EQ(m[QStringLiteral("formato")].toString(), QStringLiteral("ourivel_ovk"));
    EXPECT_EQ(m[QStringLiteral("versao")].toInt(), 1);
    EXPECT_EQ(m[QStringLiteral("nome_login")].toString(), QStringLiteral("família silva"));
    // criar_conta writes a limit of 5 into the account's row, and the package must carry that
    // value.
    EXPECT_EQ(m[QStringLiteral("limite_acessos")].toInt(), 5);
    EXPECT_EQ(m[QStringLiteral("gerado_em")].toString(), QStringLiteral("2026-03-15T10:20:30"));
    const QJsonArray acessos = m[QStringLiteral("acessos")].toArray();
    ASSERT_EQ(acessos.size(), 2);
    // The rows of the users store are the expected values. Salt and hash must travel unchanged,
    // because a password typed on the other computer is checked against them.
    const std::vector<AcessoPacote> guardados = auth().acessos_para_pacote(id);
    for (int i = 0; i < 2; ++i) {
        const QJsonObject a = acessos[i].toObject();
        EXPECT_EQ(a[QStringLiteral("username")].toString(), guardados[size_t(i)].username);
        EXPECT_EQ(a[QStringLiteral("nome_identificacao")].toString(),
                  i == 0 ? QStringLiteral("Mamãe") : QStringLiteral("Papai"));
        EXPECT_EQ(a[QStringLiteral("salt")].toString(), guardados[size_t(i)].salt);
        EXPECT_EQ(a[QStringLiteral("password_hash")].toString(), guardados[size_t(i)].password_hash);
        EXPECT_EQ(a[QStringLiteral("criado_em")].toString(), guardados[size_t(i)].criado_em);
    }
    // The accounts inside the two files are compared, not their bytes, since a copy made by the
    // database engine need not repeat the file byte for byte.
    EXPECT_EQ(saldos_de_bytes(entradas[1].second, caminho(QStringLiteral("copia.db"))),
              saldos_do_arquivo(caminho_banco_usuario(QStringLiteral("família silva"))));
    EXPECT_TRUE(sobras().isEmpty()) << sobras().join(u' ').toStdString();
}

TEST_F(Pacote, ExportacaoRecusada) {
    const qint64 id = criar_conta(QStringLiteral("sem arquivo"), {{QStringLiteral("Ana"), QStringLiteral("a1")}});
    // Only the file goes; the account's row stays in the users store, so the export finds the
    // account and then misses its data.
    QFile::remove(caminho_banco_usuario(QStringLiteral("sem arquivo")));
    // Id 0 stands for no account at all. Id 999 matches no row, as this test creates a single
    // account in a new store.
    const struct {
        const char* nome;
        qint64 conta_id;
        const char* frase;
    } casos[] = {
        {"sem conta na janela", 0, "Não consegui identificar a conta atual."},
        {"conta apagada", 999, "Conta não encontrada."},
        {"arquivo sumiu", id, "Arquivo de dados financeiros não encontrado."},
    };
    for (const auto& caso : casos) {
        const QString destino = caminho(QStringLiteral("x.zip"));
        EXPECT_EQ(erro_de([&] { exportar_conta(auth(), caso.conta_id, destino); }), caso.frase) << caso.nome;
        // A refused export must not leave an empty or partial package where the user asked for
        // one.
        EXPECT_FALSE(QFileInfo::exists(destino)) << caso.nome;
    }
}

// Another window is in the middle of a big save: its uncommitted pages are
// already in the file. A byte copy would carry them (or a torn file); the
// engine's backup waits for a committed state, and here gives up saying so.
TEST_F(Pacote, ExportacaoNuncaLevaUmaGravacaoPelaMetade) {
    const qint64 id = criar_conta(QStringLiteral("ocupada"), {{QStringLiteral("Ana"), QStringLiteral("a1")}});
    const QString db_path = caminho_banco_usuario(QStringLiteral("ocupada"));
    // The export may have to wait for the lock held below, so the wait is cut to 200 ms to keep
    // the test short.
    db::definir_espera_por_trava_ms(200);
    // A raw connection, so that the transaction can stay open while the export runs on connections
    // of its own.
    sqlite3* outra = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(db_path).constData(), &outra), SQLITE_OK);
    // The 3000 rows of 600 random bytes, about 1.8 MB, are committed first. The UPDATE then turns
    // them all into zeros inside a transaction that stays open, which makes committed and
    // uncommitted rows easy to tell apart.
    ASSERT_EQ(sqlite3_exec(outra,
                           "CREATE TABLE lixo(x);"
                           " WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000)"
                           " INSERT INTO lixo SELECT randomblob(600) FROM n;"
                           // A small cache makes the engine write changed pages into the file
                           // long before the commit.
                           "PRAGMA cache_size = 4; BEGIN; UPDATE lixo SET x = zeroblob(600);",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);

    const QString destino = caminho(QStringLiteral("ocupada.zip"));
    const std::string erro = erro_de([&] { exportar_conta(auth(), id, destino); });
    // The transaction is undone and the connection closed before any check, so that a failing
    // ASSERT cannot leave the file locked.
    sqlite3_exec(outra, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(outra);
    // Both outcomes are accepted. If the export got through, its copy must hold the last committed
    // state; if it gave up, it must say that the file is in use and leave no package.
    if (erro == "<nenhuma exceção>") {
        const auto entradas = ler_zip(destino);
        ASSERT_EQ(entradas.size(), 2u);
        const QString copia = caminho(QStringLiteral("copia.db"));
        // Called only to write the extracted database to disk; the names it returns are not needed
        // here.
        saldos_de_bytes(entradas[1].second, copia);
        db::Conexao c(copia);
        // quick_check answers "ok" for a database whose structure is whole, which a copy mixing
        // old and new pages would hardly pass.
        EXPECT_EQ(c.escalar(QStringLiteral("PRAGMA quick_check")).toString(), QStringLiteral("ok"));
        // A row of 600 zeros can only come from the unfinished UPDATE, since the committed rows
        // hold random bytes. One such row is enough to fail.
        EXPECT_EQ(c.escalar(QStringLiteral("SELECT count(*) FROM lixo WHERE x = zeroblob(600)")).toLongLong(), 0);
    } else {
        EXPECT_NE(erro.find("Não consegui copiar os dados financeiros da conta: o arquivo está em uso"),
                  std::string::npos)
            << erro;
        EXPECT_FALSE(QFileInfo::exists(destino));
    }
    EXPECT_TRUE(sobras().isEmpty());
}

// ---- import of an account not known here ----

TEST_F(Pacote, ContaDeOutroComputadorChegaComSuasPessoas) {
    for (const char* nome_arquivo : {"casa.zip", "casa.ovk"}) {
        // The last three letters of the file name make "casa zip" and "casa ovk". With one name
        // for both, the second round would meet the account imported by the first and become a
        // replacement.
        const QString nome = QStringLiteral("casa ") + QString::fromLatin1(nome_arquivo).right(3);
        const QString pacote = pacote_de_outro_computador(
            nome, {{QStringLiteral("Ana"), QStringLiteral("ana1")}, {QStringLiteral("Bia"), QStringLiteral("bia2")}},
            QStringLiteral("De fora"), QString::fromLatin1(nome_arquivo));
        PacoteConta p(pacote);
        // The empty third argument means that nobody is logged in, which is the state of the login
        // screen.
        const SituacaoImportacao s = situacao_importacao(auth(), p.manifesto(), {});
        EXPECT_FALSE(s.substitui()) << nome_arquivo;
        EXPECT_FALSE(s.pede_senha()) << nome_arquivo;
        const qint64 id = importar_conta(auth(), p, {});

        const std::optional<RegistroConta> conta = auth().obter_conta(id);
        ASSERT_TRUE(conta) << nome_arquivo;
        EXPECT_EQ(conta->nome_login, nome);
        EXPECT_EQ(conta->limite_acessos, 5);
        // The path is worked out anew from the login name on this computer; the folder of the
        // computer that made the package plays no part.
        EXPECT_EQ(conta->db_path, caminho_banco_usuario(nome));
        EXPECT_EQ(saldos_do_arquivo(conta->db_path).size(), 1);
        EXPECT_TRUE(saldos_do_arquivo(conta->db_path).first().contains(QStringLiteral("De fora")));
        // The people enter with the passwords they had there.
        EXPECT_EQ(auth().login_por_senha(nome.toUpper(), QStringLiteral("bia2")).nome_identificacao,
                  QStringLiteral("Bia"));
        // Nothing was replaced, so no dated copy may have been made.
        EXPECT_TRUE(copias_guardadas().isEmpty());
    }
    EXPECT_TRUE(sobras().isEmpty()) << sobras().join(u' ').toStdString();
}

TEST_F(Pacote, ContaEmQueEstouLogadoRecusadaAntesDeGravarQualquerCoisa) {
    const qint64 id = criar_conta(QStringLiteral("nossa casa"), {{QStringLiteral("Ana"), QStringLiteral("a1")}});
    // The name differs from the local one only in case, so the account has to be recognised
    // without regard to case.
    const QString pacote =
        pacote_de_outro_computador(QStringLiteral("NOSSA CASA"), {{QStringLiteral("Bia"), QStringLiteral("b2")}});
    // Stands for the person logged in; the id, the login name and the path all point to the local
    // account.
    RegistroAcesso atual;
    atual.conta_id = id;
    atual.nome_login = QStringLiteral("nossa casa");
    atual.db_path = caminho_banco_usuario(QStringLiteral("nossa casa"));
    // Taken after the package is built, so that any difference found later can only come from the
    // import.
    const auto antes = estado();
    PacoteConta p(pacote);
    EXPECT_TRUE(situacao_importacao(auth(), p.manifesto(), atual).mesma_conta_atual);
    // The password given is the right one for this account. The refusal therefore comes from the
    // account being in use and not from the password.
    EXPECT_EQ(erro_de([&] { importar_conta(auth(), p, atual, QStringLiteral("a1")); }),
              "Esse backup é da MESMA conta em que você está logado agora -- não dá pra substituir o banco enquanto "
              "está em uso. Saia (\"Sair para login\") e importe de novo.");
    EXPECT_EQ(estado(), antes);
}

TEST_F(Pacote, BackupMaisAntigoQueOArquivoLocalNadaAAtualizar) {
    criar_conta(QStringLiteral("datas"), {{QStringLiteral("Ana"), QStringLiteral("a1")}});
    // The local file is created at the real time of the run, which lies between the two dates of
    // the table.
    const struct {
        const char* nome;
        QDateTime gerado;
        bool nada;
    } casos[] = {
        {"mais antigo", QDateTime(QDate(2020, 1, 1), QTime(8, 0)), true},
        {"mais novo", QDateTime(QDate(2100, 1, 1), QTime(8, 0)), false},
    };
    for (const auto& caso : casos) {
        // The clock is fixed only while the package is written, so the chosen date ends up in its
        // manifest, and it is released before the situation is worked out.
        relogio::fixar(caso.gerado);
        const QString pacote =
            pacote_de_outro_computador(QStringLiteral("datas"), {{QStringLiteral("Bia"), QStringLiteral("b2")}});
        relogio::liberar();
        PacoteConta p(pacote);
        const SituacaoImportacao s = situacao_importacao(auth(), p.manifesto(), {});
        EXPECT_EQ(s.nada_a_atualizar, caso.nada) << caso.nome;
        // A package with nothing newer still counts as a replacement. The two answers are
        // independent, and the caller has to look at both.
        EXPECT_TRUE(s.substitui()) << caso.nome;
    }
}

// ---- replacing an account that exists here ----

TEST_F(Pacote, SubstituirContaExistentePedeASenhaDeAlguemDelaOuADM) {
    definir_senha_admin_barata(QStringLiteral("admin123"));
    // This neighbour exists so that "z3" is a valid password on this computer, but of another
    // account. It must not open "família silva".
    criar_conta(QStringLiteral("vizinhos"), {{QStringLiteral("Zé"), QStringLiteral("z3")}});
    const qint64 id = criar_conta(QStringLiteral("família silva"), {{QStringLiteral("Mamãe"), QStringLiteral("m1")},
                                                                    {QStringLiteral("Papai"), QStringLiteral("p2")}});
    const QString pacote =
        pacote_de_outro_computador(QStringLiteral("Família Silva"), {{QStringLiteral("Tio"), QStringLiteral("t4")}});
    const auto antes = estado();
    // Each password fails for a different reason: blank, unknown, belonging to another account,
    // and "admin12", one character short of the ADM password.
    const struct {
        const char* nome;
        const char* senha;
    } recusas[] = {
        {"sem senha", ""}, {"senha errada", "errada"}, {"senha de outra família", "z3"}, {"ADM errada", "admin12"}};
    for (const auto& caso : recusas) {
        const std::string erro = erro_de([&] { importar(pacote, {}, QString::fromUtf8(caso.senha)); });
        // The sentence quotes the name as stored here, "família silva", and not the capitals of
        // the package.
        EXPECT_EQ(erro,
                  "Senha incorreta. Para substituir a conta \"família silva\" deste computador, digite a senha "
                  "de uma pessoa dessa conta ou a senha ADM. Nada foi alterado.")
            << caso.nome;
        EXPECT_EQ(estado(), antes) << caso.nome;
    }
    // After four refusals the account still answers under its old id and name.
    EXPECT_EQ(auth().obter_conta(id)->nome_login, QStringLiteral("família silva"));
}

TEST_F(Pacote, SubstituicaoGuardaCopiaDatadaETrocaAsPessoas) {
    definir_senha_admin_barata(QStringLiteral("admin123"));
    // The first case uses the second person's password, which shows that any person of the account
    // will do and not just the first. The second uses the ADM password, which belongs to nobody in
    // the account.
    const struct {
        const char* nome;
        const char* conta;
        const char* senha;
    } casos[] = {{"senha do Papai", "silva", "p2"}, {"senha ADM", "souza", "admin123"}};
    for (const auto& caso : casos) {
        const QString nome = QString::fromUtf8(caso.conta);
        const qint64 id = criar_conta(
            nome, {{QStringLiteral("Mamãe"), QStringLiteral("m1")}, {QStringLiteral("Papai"), QStringLiteral("p2")}},
            QStringLiteral("Antiga"));
        // The username is kept now because the import deletes this person's row, and it is the
        // only link to the recovery code inserted next.
        const QString mamae = auth().acessos_para_pacote(id)[0].username;
        conn().executar(QStringLiteral("INSERT INTO recuperacao (username, codigo, usado, criado_em) VALUES (?, 'x', "
                                       "0, '2025-01-01T00:00:00')"),
                        {mamae});
        // Read before the import, to be compared with the dated copy at the end.
        const QStringList antigos = saldos_do_arquivo(caminho_banco_usuario(nome));
        // A package dated 2100 is newer than the local file, so nada_a_atualizar has to be false.
        relogio::fixar(QDateTime(QDate(2100, 1, 1), QTime(8, 0)));
        const QString pacote = pacote_de_outro_computador(
            nome.toUpper(), {{QStringLiteral("Tio"), QStringLiteral("t4")}}, QStringLiteral("Nova"));
        // The second setting fixes the moment of the import, which goes into the name of the copy:
        // 5 April 2026, 06:07:08 gives ".backup_20260405_060708". Both cases share that moment,
        // but their finance files differ in name, so the copies do not collide.
        relogio::fixar(QDateTime(QDate(2026, 4, 5), QTime(6, 7, 8)));

        PacoteConta p(pacote);
        const SituacaoImportacao s = situacao_importacao(auth(), p.manifesto(), {});
        ASSERT_TRUE(s.pede_senha()) << caso.nome;
        EXPECT_FALSE(s.nada_a_atualizar) << caso.nome;
        // The id returned is the old one: the account's row is kept and only its people and its
        // finance file change.
        EXPECT_EQ(importar_conta(auth(), p, {}, QString::fromUtf8(caso.senha)), id) << caso.nome;
        relogio::liberar();

        const std::vector<AcessoPacote> pessoas = auth().acessos_para_pacote(id);
        // The people of the package take the place of the old ones and are not added to them, so
        // only Tio is left.
        ASSERT_EQ(pessoas.size(), 1u) << caso.nome;
        EXPECT_EQ(pessoas[0].nome_identificacao, QStringLiteral("Tio"));
        // A recovery code refers to a person by username. Left behind, it would point to someone
        // who no longer exists.
        EXPECT_EQ(
            conn().escalar(QStringLiteral("SELECT count(*) FROM recuperacao WHERE username = ?"), {mamae}).toLongLong(),
            0)
            << caso.nome;
        EXPECT_TRUE(saldos_do_arquivo(caminho_banco_usuario(nome)).first().contains(QStringLiteral("Nova")))
            << caso.nome;
        const QString copia = QDir(pasta_backups())
                                  .filePath(QFileInfo(caminho_banco_usuario(nome)).fileName() +
                                            QStringLiteral(".backup_20260405_060708"));
        ASSERT_TRUE(QFileInfo::exists(copia)) << caso.nome << " " << copias_guardadas().join(u' ').toStdString();
        // The copy has to hold the accounts from before the import, which shows that it was made
        // before the new file took the old one's place.
        EXPECT_EQ(saldos_do_arquivo(copia), antigos) << caso.nome;
        EXPECT_EQ(auth().login_por_senha(nome, QStringLiteral("t4")).nome_identificacao, QStringLiteral("Tio"));
    }
    EXPECT_TRUE(sobras().isEmpty());
}

// The login finds "FAMÍLIA ÁGUA" when "família água" is typed; the import
// must find the same account, or it would bypass the password question.
TEST_F(Pacote, NomeComparadoEmMinusculasCompletas) {
    // Í and Á lie outside ASCII, and SQLite's built-in case folding leaves such letters alone. A
    // comparison resting on it would take the two names for different accounts.
    const qint64 id = criar_conta(QStringLiteral("FAMÍLIA ÁGUA"), {{QStringLiteral("Ana"), QStringLiteral("a1")}});
    const QString pacote =
        pacote_de_outro_computador(QStringLiteral("família água"), {{QStringLiteral("Bia"), QStringLiteral("b2")}});
    const auto antes = estado();
    PacoteConta p(pacote);
    const SituacaoImportacao s = situacao_importacao(auth(), p.manifesto(), {});
    ASSERT_TRUE(s.conta_existente);
    EXPECT_EQ(s.conta_existente->id, id);
    // No password is given. An account that was not matched would be imported without a question,
    // so this very refusal proves that the match was made.
    EXPECT_NE(erro_de([&] { importar_conta(auth(), p, {}); }).find("Senha incorreta."), std::string::npos);
    EXPECT_EQ(estado(), antes);
}

TEST_F(Pacote, RecusasDoBancoDeUsuariosAntesDeGravar) {
    criar_conta(QStringLiteral("jo_o"), {{QStringLiteral("Ana"), QStringLiteral("a1")}});
    // The internal identifier of the person who already exists here, to be claimed by a package of
    // another account.
    const QString vizinho =
        auth().acessos_para_pacote(auth().conta_por_nome_login(QStringLiteral("jo_o"))->id)[0].username;
    ManifestoPacote com_vizinho = manifesto(QStringLiteral("casa nova"));
    // Written in capitals, so the clash is only found by a comparison that ignores case.
    com_vizinho.acessos[0].username = vizinho.toUpper();
    // Neither "casa nova" nor "joão" is the login name of an account here, so no password is
    // asked. Both imports get past the name and are stopped by a clash on something else that must
    // be unique: a person's identifier, or the file that the name leads to.
    const struct {
        const char* nome;
        QString pacote;
        const char* frase;
    } casos[] = {
        {"identificador de outra conta",
         montar(QStringLiteral("a.zip"), escrever_manifesto(com_vizinho), banco_financeiro()),
         "já pertence a outra conta deste computador. Nada foi alterado."},
        // "joão" cleans to the file name of the account "jo_o".
        {"arquivo de outra conta",
         montar(QStringLiteral("b.zip"), escrever_manifesto(manifesto(QStringLiteral("joão"))), banco_financeiro()),
         "já é usado por outra conta deste computador. Nada foi alterado."},
    };
    for (const auto& caso : casos) {
        // Each case takes its own snapshot, so a change is blamed on the case that made it.
        const auto antes = estado();
        const std::string erro = erro_de([&] { importar(caso.pacote); });
        EXPECT_NE(erro.find(caso.frase), std::string::npos) << caso.nome << ": " << erro;
        EXPECT_EQ(estado(), antes) << caso.nome;
        EXPECT_TRUE(sobras().isEmpty()) << caso.nome;
    }
}

// ---- the finance file and the users store change together ----

TEST_F(Pacote, FalhaNoBancoDeUsuariosDeixaOsDoisComoEstavam) {
    criar_conta(QStringLiteral("existente"), {{QStringLiteral("Ana"), QStringLiteral("a1")}});
    // The engine refuses the second person's row, after the account's rows
    // were already written in the transaction.
    conn().executar(
        QStringLiteral("CREATE TRIGGER falha BEFORE INSERT ON acessos WHEN NEW.nome_identificacao = 'Falha'"
                       " BEGIN SELECT RAISE(ABORT, 'recusado'); END"));
    // The new account would have to be created and the existing one replaced, so the two cases
    // undo different work: a row and a file that must vanish again, and old people and an old file
    // that must come back.
    const struct {
        const char* nome;
        const char* conta;
        const char* senha;
    } casos[] = {{"conta nova", "nova", ""}, {"conta existente", "existente", "a1"}};
    for (const auto& caso : casos) {
        relogio::fixar(QDateTime(QDate(2100, 1, 1), QTime(8, 0)));
        // The package is made in a users store of its own, without the trigger, so "Falha" can be
        // created there. Bia comes first and is accepted here, which puts the failure in the
        // middle of the people.
        const QString pacote = pacote_de_outro_computador(
            QString::fromUtf8(caso.conta),
            {{QStringLiteral("Bia"), QStringLiteral("b2")}, {QStringLiteral("Falha"), QStringLiteral("f5")}});
        relogio::liberar();
        const auto antes = estado();
        // Just the fact of an error is checked, since part of its text may come from the database
        // engine.
        EXPECT_NE(erro_de([&] { importar(pacote, {}, QString::fromUtf8(caso.senha)); }), "<nenhuma exceção>")
            << caso.nome;
        // The snapshot covers rows and files together, so this fails if either side kept a piece
        // of the import.
        EXPECT_EQ(estado(), antes) << caso.nome;
        EXPECT_TRUE(sobras().isEmpty()) << caso.nome;
    }
}

// The commit itself fails (another program reads the users file and does not
// let go): the finance file already renamed into place goes back.
TEST_F(Pacote, FalhaAoConfirmarDevolveOArquivoAntigo) {
    criar_conta(QStringLiteral("existente"), {{QStringLiteral("Ana"), QStringLiteral("a1")}}, QStringLiteral("Antiga"));
    const QString local = caminho_banco_usuario(QStringLiteral("existente"));
    const QStringList antigos = saldos_do_arquivo(local);
    relogio::fixar(QDateTime(QDate(2100, 1, 1), QTime(8, 0)));
    const QString pacote = pacote_de_outro_computador(
        QStringLiteral("existente"), {{QStringLiteral("Bia"), QStringLiteral("b2")}}, QStringLiteral("Nova"));
    relogio::liberar();

    // Shortened before the next two connections are opened. The fixture's own users store was
    // opened earlier, under the default wait, so the import runs through a second AuthManager.
    db::definir_espera_por_trava_ms(100);
    AuthManager apressado(caminho_usuarios_db());
    db::Conexao leitor(caminho_usuarios_db());
    // A plain BEGIN takes no lock yet. The SELECT after it takes a shared one, which lasts until
    // the ROLLBACK: others can still read and prepare changes, but a commit that has to write into
    // the file is held off.
    leitor.executar_script(QStringLiteral("BEGIN"));
    leitor.escalar(QStringLiteral("SELECT count(*) FROM contas"));
    auto antes = estado();
    // The finance file is left out of both snapshots and checked by its accounts further down, so
    // the test asks for the old data and not for identical bytes. The other files still have to
    // match exactly.
    antes.erase(QDir(pasta_dados_app()).relativeFilePath(local).toStdString());

    PacoteConta p(pacote);
    const std::string erro = erro_de([&] { importar_conta(apressado, p, {}, QStringLiteral("a1")); });
    // The reader lets go before the second snapshot, so the checks see the users store with no
    // lock in the way.
    leitor.executar_script(QStringLiteral("ROLLBACK"));
    EXPECT_NE(erro, "<nenhuma exceção>");
    auto depois = estado();
    depois.erase(QDir(pasta_dados_app()).relativeFilePath(local).toStdString());
    EXPECT_EQ(depois, antes);
    // The old accounts are back under the original name, although the new file had already taken
    // that place when the commit failed.
    EXPECT_EQ(saldos_do_arquivo(local), antigos);
    // The person in the users store must match the file that came back. Bia beside the old data,
    // or Ana beside the new, would be half an import.
    EXPECT_EQ(
        auth().acessos_para_pacote(auth().conta_por_nome_login(QStringLiteral("existente"))->id)[0].nome_identificacao,
        QStringLiteral("Ana"));
    EXPECT_TRUE(sobras().isEmpty());
}

// ---- hostile and broken packages ----

TEST_F(Pacote, PacotesRuinsRecusadosSemNadaPelaMetade) {
    // An account that none of the packages names, present so that the snapshots have rows and a
    // finance file that a bad import could damage.
    criar_conta(QStringLiteral("existente"), {{QStringLiteral("Ana"), QStringLiteral("a1")}});
    // The good manifest and the good database below are the base for the cases. Most replace just
    // one of them, so the expected sentence can be tied to that one part.
    const QByteArray bom = escrever_manifesto(manifesto(QStringLiteral("casa nova")));
    const QByteArray banco = banco_financeiro();
    // Sets the limit in the JSON text itself, so the value reaches the reader just as a package
    // from outside would bring it.
    const auto com_limite = [&](int limite) {
        QJsonObject o = QJsonDocument::fromJson(bom).object();
        o[QStringLiteral("limite_acessos")] = limite;
        return QJsonDocument(o).toJson();
    };
    ManifestoPacote hash_ruim = manifesto(QStringLiteral("casa nova"));
    // The prefix and count are well formed and only the key is wrong, so the refusal depends on
    // the key being checked.
    hash_ruim.acessos[0].password_hash = QStringLiteral("pbkdf2_sha256$600000$naoehex");
    // 2 MiB of zeros shrink to a few KB when deflated, so the package is small on disk but twice
    // the 1 MiB limit once inflated.
    const QByteArray zeros(2 * 1024 * 1024, '\0');
    const LimitesPacote pequenos{1024 * 1024, 1024 * 1024};
    const QString mentiroso = montar(QStringLiteral("mentiroso.zip"), bom, zeros);
    // The entry now declares 1000 bytes while still inflating to 2,097,152. The declared size
    // passes the limit of 1,048,576, so the excess can only be noticed by counting during the
    // inflation.
    EXPECT_TRUE(teste::mentir_tamanho(mentiroso, "financeiro.db", 1000));
    const QString sem_tabelas = caminho(QStringLiteral("vazio.db"));
    {
        // A real SQLite file that lacks the finance tables. It opens without error, so it has to
        // be refused for its contents and not for its format. The block closes the connection
        // before the bytes are read.
        db::Conexao c(sem_tabelas);
        c.executar(QStringLiteral("CREATE TABLE outra_coisa (x)"));
    }
    QFile f(sem_tabelas);
    f.open(QIODevice::ReadOnly);
    const QByteArray banco_sem_tabelas = f.readAll();

    // The packages are written while this table is being initialised, so they all exist before the
    // loop takes its first snapshot.
    const struct {
        const char* nome;
        QString pacote;
        LimitesPacote limites;
        const char* frase;
    } casos[] = {
        {"entrada ../x",
         montar(QStringLiteral("trav.zip"), bom, banco, {{QStringLiteral("../x"), "oi"}}),
         {},
         "Não consegui ler esse backup: o zip tem uma entrada com nome inseguro (\"../x\")."},
        {"sem financeiro.db",
         [&] {
             // montar() would add a finance file, so this package is written directly with the
             // manifest alone.
             const QString p = caminho(QStringLiteral("so_manifesto.zip"));
             criar_zip(p, {{QStringLiteral("manifest.json"), bom}});
             return p;
         }(),
         {},
         "Esse arquivo não parece ser um backup válido do Ourivel (.zip/.ovk)."},
        {"não é zip",
         [&] {
             // Plain text under a .zip name: the contents decide, not the extension. The file is
             // flushed when t goes out of scope at the end of the lambda, before the table is
             // used.
             const QString p = caminho(QStringLiteral("texto.zip"));
             QFile t(p);
             t.open(QIODevice::WriteOnly);
             t.write("isso não é um zip");
             return p;
         }(),
         {},
         "Não consegui ler esse backup: o arquivo não é um zip."},
        {"bomba com tamanho declarado", montar(QStringLiteral("bomba.zip"), bom, zeros), pequenos,
         "Não consegui ler esse backup: o financeiro.db passa de 1 MB -- recusado por segurança."},
        {"bomba com tamanho mentiroso", mentiroso, pequenos,
         "descomprime para mais de 1 MB -- recusado por segurança (possível zip bomb)."},
        {"manifesto que não é JSON",
         montar(QStringLiteral("json.zip"), "{ nome_login: casa", banco),
         {},
         "O manifest.json desse backup não é um JSON válido -- arquivo corrompido."},
        {"manifesto sem acessos",
         montar(QStringLiteral("chaves.zip"), "{\"formato\": \"ourivel_ovk\", \"nome_login\": \"casa nova\"}", banco),
         {},
         "Falta a lista de acessos no manifest.json desse backup -- arquivo corrompido."},
        {"financeiro.db que não é banco",
         montar(QStringLiteral("naobanco.zip"), bom, QByteArray(8192, 'x')),
         {},
         "O financeiro.db desse backup não é um banco de dados financeiro do Ourivel -- arquivo corrompido"},
        {"banco sem as tabelas financeiras",
         montar(QStringLiteral("semtabelas.zip"), bom, banco_sem_tabelas),
         {},
         "O financeiro.db desse backup não é um banco de dados financeiro do Ourivel -- arquivo corrompido."},
        {"hash malformado",
         montar(QStringLiteral("hash.zip"), escrever_manifesto(hash_ruim), banco),
         {},
         "O acesso 1 do manifest.json desse backup guarda a senha num formato inválido -- arquivo corrompido."},
        {"limite 0",
         montar(QStringLiteral("l0.zip"), com_limite(0), banco),
         {},
         "entre 1 e 10 (veio 0) -- arquivo corrompido."},
        {"limite 50",
         montar(QStringLiteral("l50.zip"), com_limite(50), banco),
         {},
         "entre 1 e 10 (veio 50) -- arquivo corrompido."},
    };
    for (const auto& caso : casos) {
        const auto antes = estado();
        // No password is passed: the package names no account that exists here, so that question
        // cannot hide the expected refusal.
        const std::string erro = erro_de([&] { importar(caso.pacote, {}, QString(), caso.limites); });
        EXPECT_NE(erro.find(caso.frase), std::string::npos) << caso.nome << ": " << erro;
        EXPECT_EQ(estado(), antes) << caso.nome;
        // The account named in the good manifest must not have appeared, not even without its
        // finance file.
        EXPECT_FALSE(auth().conta_por_nome_login(QStringLiteral("casa nova"))) << caso.nome;
        EXPECT_TRUE(sobras().isEmpty()) << caso.nome;
    }
}
