/*
 * Checks where the program keeps its files and what happens when those places are prepared, logged
 * to or blocked. A fixture points HOME, APPDATA and the application folder into one temporary
 * tree, then initialises the paths; tests that change a variable initialise them again before
 * asking for a path. Some tests compare only the composed paths, while others create folders, logs
 * and reports on disk and read them back. The environment, the path settings and the fixed clock
 * are shared by the process, so the fixture restores them after each test.
 */
#include "local/caminhos.h"

#include "common/relogio.h"
#include "startup/core/migracao_legada.h"

#include "apoio/impressao_qt.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdlib>
#include <optional>

using namespace ourivel;

namespace {

// Gives a marker instead of an empty string when the file cannot be opened, so a failed comparison
// tells a missing file from an empty one.
QString ler(const QString& caminho) {
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly)) return QStringLiteral("<ausente>");
    return QString::fromUtf8(f.readAll());
}

// Opening for writing truncates what was there but does not create parent folders, so callers make
// those first. A short write counts as failure.
bool criar_arquivo(const QString& caminho, const QByteArray& conteudo = "x") {
    QFile f(caminho);
    return f.open(QIODevice::WriteOnly) && f.write(conteudo) == conteudo.size();
}

// Each test gets a fresh application folder, HOME and APPDATA, and leaves the
// process environment and the folders as it found them.
class CaminhosTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(raiz.isValid());
        m_home = qgetenv("HOME");
        // An unset variable and an empty one both read as an empty array, so being set is tested
        // separately.
        if (qEnvironmentVariableIsSet("APPDATA")) m_appdata = qgetenv("APPDATA");
        // Only the HOME folder is made here; tests that need the application or data folder on
        // disk create it themselves or let the tested code do it.
        QDir().mkpath(casa());
        qputenv("HOME", casa().toUtf8());
        qputenv("APPDATA", appdata().toUtf8());
        // Comes after both variables are set, so anything derived from them here already lies
        // inside the temporary tree.
        inicializar_caminhos(app());
    }

    void TearDown() override {
        qputenv("HOME", m_home);
        if (m_appdata)
            qputenv("APPDATA", *m_appdata);
        else
            qunsetenv("APPDATA");
        relogio::liberar();
        // Runs after the variables are restored, so later tests do not inherit paths into a tree
        // about to be deleted.
        inicializar_caminhos();
    }

    QString app() const { return raiz.filePath(QStringLiteral("app")); }
    QString casa() const { return raiz.filePath(QStringLiteral("casa")); }
    QString appdata() const { return raiz.filePath(QStringLiteral("AppData")); }
    QString dados() const { return appdata() + QStringLiteral("/Ourivel"); }

    QTemporaryDir raiz;

private:
    QByteArray m_home;
    // Holds no value when APPDATA was unset at the start; TearDown then removes the variable
    // instead of leaving it empty.
    std::optional<QByteArray> m_appdata;
};

}  // namespace

// An empty APPDATA must count as absent: both cases expect the hidden folder under HOME, not a
// path starting at the root such as /Ourivel.
TEST_F(CaminhosTest, PastaDeDadosSegueAppdataOuPastaOcultaNaCasa) {
    enum class Appdata { definido, vazio, ausente };
    const struct {
        const char* nome;
        Appdata appdata;
        QString esperado;
    } casos[] = {
        {"APPDATA definido", Appdata::definido, dados()},
        {"APPDATA vazio", Appdata::vazio, casa() + QStringLiteral("/.ourivel")},
        {"APPDATA ausente", Appdata::ausente, casa() + QStringLiteral("/.ourivel")},
    };
    for (const auto& caso : casos) {
        if (caso.appdata == Appdata::definido)
            qputenv("APPDATA", appdata().toUtf8());
        else if (caso.appdata == Appdata::vazio)
            qputenv("APPDATA", QByteArray());
        else
            qunsetenv("APPDATA");
        // Initialised again because the variable has just changed; the paths below must reflect
        // the current case, not the one before.
        inicializar_caminhos(app());

        EXPECT_EQ(pasta_dados_app(), caso.esperado) << caso.nome;
        EXPECT_EQ(caminho_usuarios_db(), caso.esperado + QStringLiteral("/usuarios.db")) << caso.nome;
        EXPECT_EQ(caminho_log_migracao(), caso.esperado + QStringLiteral("/ourivel_migracao.log")) << caso.nome;
        EXPECT_EQ(pasta_recuperacao(), caso.esperado + QStringLiteral("/recuperacao_senha")) << caso.nome;
        EXPECT_EQ(pasta_perfis(), caso.esperado + QStringLiteral("/perfis")) << caso.nome;
        EXPECT_EQ(caminho_relatorio_caminhos_dados(), caso.esperado + QStringLiteral("/CAMINHO_DADOS_OURIVEL.txt"))
            << caso.nome;
    }
}

// No assets folder is created first, so these paths must come from the folder given at
// initialisation, whether or not the files exist.
TEST_F(CaminhosTest, ArquivosDoAplicativoFicamNaPastaDoApp) {
    EXPECT_EQ(pasta_do_app(), app());
    EXPECT_EQ(caminho_arquivo_erro(), app() + QStringLiteral("/erro_ourivel.txt"));
    EXPECT_EQ(caminho_relatorio_caminhos_app(), app() + QStringLiteral("/CAMINHO_DADOS_OURIVEL.txt"));
    EXPECT_EQ(logo_path(), app() + QStringLiteral("/assets/logo.png"));
    EXPECT_EQ(icon_path(), app() + QStringLiteral("/assets/icone_ov.ico"));
    EXPECT_EQ(error_sound(), app() + QStringLiteral("/assets/error.mp3"));
}

// The assets folder decides the result: one beside the executable wins, then one in share/ourivel,
// and without either the executable's own folder is returned. A plain file named assets does not
// count.
TEST_F(CaminhosTest, ProgramaInstaladoAchaOsRecursosEmShare) {
    // A prefix with bin/ourivel: the folders (and files) each case creates under it.
    const QString prefixo = raiz.filePath(QStringLiteral("prefixo"));
    const QString bin = prefixo + QStringLiteral("/bin");
    const QString share = prefixo + QStringLiteral("/share/ourivel");
    const struct {
        const char* nome;
        QStringList pastas;
        QString arquivo;
        QString esperado;
    } casos[] = {
        {"assets ao lado do executável", {QStringLiteral("bin/assets")}, QString(), bin},
        {"instalado: assets em share/ourivel", {QStringLiteral("share/ourivel/assets")}, QString(), share},
        {"os dois: valem os de ao lado",
         {QStringLiteral("bin/assets"), QStringLiteral("share/ourivel/assets")},
         QString(),
         bin},
        {"share/ourivel sem assets", {QStringLiteral("share/ourivel")}, QString(), bin},
        {"assets em share é um arquivo",
         {QStringLiteral("share/ourivel")},
         QStringLiteral("share/ourivel/assets"),
         bin},
        {"nada: a pasta do executável", {}, QString(), bin},
    };
    for (const auto& caso : casos) {
        // Clears what the previous case created; a leftover bin/assets would win over share in the
        // next case and hide its result.
        QDir(prefixo).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(bin)) << caso.nome;
        for (const QString& pasta : caso.pastas) ASSERT_TRUE(QDir().mkpath(prefixo + QLatin1Char('/') + pasta));
        if (!caso.arquivo.isEmpty()) ASSERT_TRUE(criar_arquivo(prefixo + QLatin1Char('/') + caso.arquivo));

        EXPECT_EQ(pasta_recursos_do_executavel(bin), caso.esperado) << caso.nome;
        // The trailing slash must change neither the step up to the prefix nor the result:
        // prefixo/bin/ still gives prefixo/share/ourivel or prefixo/bin, without a slash at the
        // end.
        EXPECT_EQ(pasta_recursos_do_executavel(bin + QLatin1Char('/')), caso.esperado) << caso.nome << " (barra final)";
    }
}

// Letters are lowered, each run of characters other than ASCII letters, digits and hyphens becomes
// one underscore, and underscores at the ends are dropped. In "Ana & Bia!" the three characters
// between the words give one underscore and the final one is stripped, leaving ana_bia. When
// nothing remains, the result is usuario.
TEST_F(CaminhosTest, LimparNomeArquivo) {
    const struct {
        const char* nome;
        QString entrada;
        QString esperado;
    } casos[] = {
        {"brancos em volta e no meio", QStringLiteral("  Maria Silva  "), QStringLiteral("maria_silva")},
        {"letra acentuada vira sublinhado", QStringLiteral("João"), QStringLiteral("jo_o")},
        {"hífens ficam, sublinhados se juntam", QStringLiteral("A--B__C"), QStringLiteral("a--b_c")},
        {"sequência de símbolos vira um sublinhado", QStringLiteral("Ana & Bia!"), QStringLiteral("ana_bia")},
        {"sublinhados das pontas saem", QStringLiteral("__x__"), QStringLiteral("x")},
        {"hífens das pontas ficam", QStringLiteral("-x-"), QStringLiteral("-x-")},
        {"tabulação e quebra de linha", QStringLiteral("a\tb\nc"), QStringLiteral("a_b_c")},
        {"vazio", QString(), QStringLiteral("usuario")},
        {"só brancos", QStringLiteral("   "), QStringLiteral("usuario")},
        {"só símbolos", QStringLiteral("!@#$%"), QStringLiteral("usuario")},
        {"só letras acentuadas", QStringLiteral("çãé"), QStringLiteral("usuario")},
        {"dígitos e hífen", QStringLiteral("Loja-2026"), QStringLiteral("loja-2026")},
    };
    for (const auto& caso : casos) EXPECT_EQ(limpar_nome_arquivo(caso.entrada), caso.esperado) << caso.nome;
}

TEST_F(CaminhosTest, BancoDoUsuarioNaPastaDeDadosComNomeLimpo) {
    EXPECT_EQ(caminho_banco_usuario(QStringLiteral("João Silva")),
              dados() + QStringLiteral("/financeiro_jo_o_silva.db"));
    // Cleaning leaves nothing of the three asterisks, so the fallback name ends up in the file
    // name.
    EXPECT_EQ(caminho_banco_usuario(QStringLiteral("***")), dados() + QStringLiteral("/financeiro_usuario.db"));
}

// The data folder does not exist after SetUp, so its parents have to be created along with it.
TEST_F(CaminhosTest, CriarPastasDoApp) {
    criar_pastas_app();
    for (const QString& pasta : {pasta_assets(), pasta_dados_app(), pasta_recuperacao(), pasta_perfis()})
        EXPECT_TRUE(QFileInfo(pasta).isDir()) << pasta.toStdString();
}

TEST_F(CaminhosTest, LogDeMigracaoAcrescentaLinhasComDataEHora) {
    // Confirms the starting point: the first log call has to create the folder as well as the
    // file.
    ASSERT_FALSE(QFileInfo::exists(dados()));
    // Single-digit month, day and time parts show that the stamp pads with zeros: 2026-03-05
    // 04:07:09.
    relogio::fixar(QDateTime(QDate(2026, 3, 5), QTime(4, 7, 9)));
    _log_migracao(QStringLiteral("Olá, migração"));
    relogio::fixar(QDateTime(QDate(2026, 12, 31), QTime(23, 59, 58)));
    _log_migracao(QStringLiteral("Segunda"));
    // Both lines must be there in call order, so the second call appends and each line carries the
    // time of its own call.
    EXPECT_EQ(ler(caminho_log_migracao()),
              QStringLiteral("[2026-03-05 04:07:09] Olá, migração\n[2026-12-31 23:59:58] Segunda\n"));
}

TEST_F(CaminhosTest, LogQueNaoPodeSerEscritoEhIgnorado) {
    // APPDATA/Ourivel is a file: neither the folder nor the log can exist.
    QDir().mkpath(appdata());
    ASSERT_TRUE(criar_arquivo(dados()));
    EXPECT_NO_THROW(_log_migracao(QStringLiteral("perdida")));
    // The failed attempt must also leave the blocking file in place rather than swap it for a
    // folder.
    EXPECT_TRUE(QFileInfo(dados()).isFile());
}

TEST_F(CaminhosTest, PrepararDadosLocaisSemBancoDeUsuariosEscreveRelatorioNosDoisLugares) {
    // With the clock fixed, all four log lines carry the same stamp and can be compared literally.
    relogio::fixar(QDateTime(QDate(2026, 9, 15), QTime(14, 30, 5)));
    QDir().mkpath(app());
    preparar_dados_locais();

    // The %2 marker appears three times and one argument fills them all, so the users store and
    // the log are both expected directly under the data folder.
    const QString esperado = QStringLiteral(
                                 "OURIVEL - CAMINHOS DE DADOS\n"
                                 "================================\n"
                                 "\n"
                                 "Pasta do aplicativo: %1\n"
                                 "Pasta oficial dos dados: %2\n"
                                 "Banco de usuários: %2/usuarios.db\n"
                                 "Log de migração: %2/ourivel_migracao.log\n"
                                 "\n"
                                 "Se precisar recuperar dados antigos, procure por usuarios.db e financeiro_*.db.\n")
                                 .arg(app(), dados());
    EXPECT_EQ(ler(app() + QStringLiteral("/CAMINHO_DADOS_OURIVEL.txt")), esperado);
    EXPECT_EQ(ler(dados() + QStringLiteral("/CAMINHO_DADOS_OURIVEL.txt")), esperado);
    // The exact text also fixes the order of the steps. The number of folders is taken from
    // _pastas_busca_basicas() instead of being written out, so the test does not depend on a set
    // list length.
    EXPECT_EQ(ler(caminho_log_migracao()),
              QStringLiteral("[2026-09-15 14:30:05] Iniciando verificação/migração de dados.\n"
                             "[2026-09-15 14:30:05] Busca recursiva encontrou 0 arquivo(s) de banco.\n"
                             "[2026-09-15 14:30:05] Pastas verificadas: %1 | busca profunda: True\n"
                             "[2026-09-15 14:30:05] Migração/verificação finalizada.\n")
                  .arg(_pastas_busca_basicas().size()));
    EXPECT_TRUE(QFileInfo(pasta_recuperacao()).isDir());
    EXPECT_TRUE(QFileInfo(pasta_perfis()).isDir());
    EXPECT_FALSE(QFileInfo::exists(caminho_usuarios_db())) << "preparing the folder must not create the users store";
}

TEST_F(CaminhosTest, RelatorioSubstituiOAnterior) {
    QDir().mkpath(app());
    // The old content is longer than the report, so writing over it without truncating would leave
    // a tail of z behind.
    ASSERT_TRUE(criar_arquivo(caminho_relatorio_caminhos_app(), QByteArray(5000, 'z')));
    escrever_relatorio_caminhos();
    const QString texto = ler(caminho_relatorio_caminhos_app());
    EXPECT_TRUE(texto.startsWith(QStringLiteral("OURIVEL - CAMINHOS DE DADOS\n")));
    // Temporary folder names may hold a z of their own; the old content was a long run of them.
    EXPECT_FALSE(texto.contains(QString(20, QLatin1Char('z'))));
}

TEST_F(CaminhosTest, FalhaDaPreparacaoFicaNoLogENaoSai) {
    // A file where the profile folder should be: the folders cannot all be made.
    QDir().mkpath(dados());
    // The data folder itself exists, so the log can still be written while creating the profile
    // folder fails.
    ASSERT_TRUE(criar_arquivo(pasta_perfis()));
    // With the application folder present, a missing report at the end can only mean that
    // preparation stopped before writing it.
    QDir().mkpath(app());
    relogio::fixar(QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5)));

    EXPECT_NO_THROW(preparar_dados_locais());
    // This is the whole log: the usual starting line is absent, so the folders are created before
    // it is written.
    EXPECT_EQ(ler(caminho_log_migracao()), QStringLiteral("[2026-01-02 03:04:05] Erro geral na migração: "
                                                          "Não foi possível criar a pasta %1.\n")
                                               .arg(pasta_perfis()));
    EXPECT_FALSE(QFileInfo::exists(caminho_relatorio_caminhos_app()));
}

// Asking for the path also creates the folder. When that cannot be done, the call falls back to
// the home folder instead of failing.
TEST_F(CaminhosTest, PastaDeRelatoriosCriadaOuCasaQuandoImpossivel) {
    const QString esperada = casa() + QStringLiteral("/Documents/Ourivel Relatórios");
    EXPECT_EQ(pasta_relatorios_app(), esperada);
    EXPECT_TRUE(QFileInfo(esperada).isDir());

    // The first call left a folder inside Documents, so the removal has to be recursive before a
    // file can take that name and block the path.
    QDir(casa() + QStringLiteral("/Documents")).removeRecursively();
    ASSERT_TRUE(criar_arquivo(casa() + QStringLiteral("/Documents")));
    EXPECT_EQ(pasta_relatorios_app(), QDir::homePath());
}
