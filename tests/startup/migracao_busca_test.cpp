/*
 * Checks which folders are searched for old databases, which files the search finds there, and
 * what makes it stop or pass over a folder. The tests build trees inside a fake home, pass one or
 * more roots to _buscar_dbs_recursivo, and compare the returned files along with the flags for
 * timeout, interruption and failures. The quick list of usual folders, the test for skipped
 * folders and the choice of deep roots are called directly. Most files contain a single letter,
 * since a match depends on the name and place of a file and not on its contents.
 */
#include "startup/core/busca_legado.h"

#include "startup/migracao_casa_falsa.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSet>

using namespace ourivel;
using namespace ourivel::teste;

namespace {

// A small file system mounted inside the home for the life of the guard.
class Montagem {
public:
    // The folder must exist before mount can use it. QProcess::execute returns a negative number
    // when the program cannot start and the exit code otherwise, so a missing command and a
    // refused mount both leave m_ok false.
    explicit Montagem(const QString& pasta) : m_pasta(pasta) {
        QDir().mkpath(pasta);
        m_ok = QProcess::execute(QStringLiteral("mount"),
                                 {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("tmpfs"), pasta}) == 0;
    }
    ~Montagem() {
        // Without a successful mount there is nothing of this guard's to undo.
        if (m_ok) QProcess::execute(QStringLiteral("umount"), {m_pasta});
    }
    bool ok() const { return m_ok; }

private:
    QString m_pasta;
    bool m_ok = false;
};

class BuscaLegadoTest : public CasaFalsaTest {
protected:
    ResultadoBusca buscar(const QStringList& raizes, LimitesBusca limites = {}) {
        return _buscar_dbs_recursivo(raizes, limites);
    }
    // Sorting frees the comparisons from the order in which the walk meets the files, and relative
    // paths free them from the location of the temporary home.
    QStringList relativos(const QStringList& arquivos) const {
        QStringList r;
        for (const QString& a : arquivos) r << QDir(casa()).relativeFilePath(a);
        r.sort();
        return r;
    }
};

}  // namespace

TEST_F(BuscaLegadoTest, PastasRapidasNaOrdemSoAsQueExistemUmaVezCada) {
    qputenv("LOCALAPPDATA", (casa() + QStringLiteral("/AppData/Local")).toUtf8());
    // A few parents come into being with these folders: OneDrive/Documentos also creates OneDrive,
    // and AppData/Local/Ourivel creates AppData/Local. That is why both parents appear in the
    // expected list.
    const QStringList existentes = {
        casa() + QStringLiteral("/Desktop"),
        casa() + QStringLiteral("/Área de Trabalho"),
        downloads(),
        casa() + QStringLiteral("/OneDrive/Documentos"),
        casa() + QStringLiteral("/AppData/Local/Ourivel"),
        casa() + QStringLiteral("/ControleFinanceiro"),
        casa() + QStringLiteral("/Projetos"),
        dados(),
    };
    for (const QString& p : existentes) criar_pasta(p);

    const QString p = casa() + QStringLiteral("/Programas/Ourivel/v2");
    // The comparison is sensitive to order. After the data, application and working folders come
    // eight folders climbing from the one ending in 5 up to Programas, nearest first, and then the
    // usual places. A folder reached by two routes keeps its first position.
    const QStringList esperadas = {
        dados(),
        app(),
        casa(),  // the working folder
        p + QStringLiteral("/1/2/3/4/5"),
        p + QStringLiteral("/1/2/3/4"),
        p + QStringLiteral("/1/2/3"),
        p + QStringLiteral("/1/2"),
        p + QStringLiteral("/1"),
        p,
        casa() + QStringLiteral("/Programas/Ourivel"),
        casa() + QStringLiteral("/Programas"),
        casa() + QStringLiteral("/Desktop"),
        casa() + QStringLiteral("/Área de Trabalho"),
        downloads(),
        casa() + QStringLiteral("/OneDrive"),
        casa() + QStringLiteral("/OneDrive/Documentos"),
        appdata(),  // APPDATA; its Ourivel is the data folder, already listed
        casa() + QStringLiteral("/AppData/Local"),
        casa() + QStringLiteral("/AppData/Local/Ourivel"),
        casa() + QStringLiteral("/ControleFinanceiro"),
        casa() + QStringLiteral("/Projetos"),
    };
    EXPECT_EQ(_pastas_busca_basicas(), esperadas);
    EXPECT_EQ(_drives_windows(), QStringList{casa()});
}

// One walk over a shared tree answers all the rows. A name matches without regard to case when it
// is usuarios.db or starts with financeiro_ and ends in .db, so financeiro_.db counts but
// financeiro.db does not. Folders down to level 7 are read and level 8 is not. Skipped texts match
// inside longer names too: distribuidora contains dist, and buildings contains build.
TEST_F(BuscaLegadoTest, ProfundidadeNomesEPastasIgnoradas) {
    const struct {
        const char* nome;
        const char* caminho;  // below the home folder, the only root
        bool achado;
    } casos[] = {
        {"na raiz", "usuarios.db", true},
        {"nome em maiúsculas", "USUARIOS.DB", true},
        {"financeiro com nome", "guardados/Financeiro_Maria.DB", true},
        {"financeiro sem nome", "guardados/financeiro_.db", true},
        {"outro banco", "guardados/financeiro.db", false},
        {"um backup", "guardados/usuarios.db.backup_20250101_101010", false},
        {"pasta do nível 7", "n1/n2/n3/n4/n5/n6/n7/financeiro_sete.db", true},
        {"pasta do nível 8", "n1/n2/n3/n4/n5/n6/n7/n8/financeiro_oito.db", false},
        {"dist", "projeto/dist/usuarios.db", false},
        {"dist no meio de um nome", "projeto/distribuidora/financeiro_d.db", false},
        {"buildings", "fotos/buildings/financeiro_b.db", false},
        {"build abaixo", "projeto/x/build/y/financeiro_b2.db", false},
        {"node_modules", "web/node_modules/pacote/usuarios.db", false},
        {".git", "codigo/.git/financeiro_git.db", false},
        {"__pycache__", "codigo/__pycache__/financeiro_py.db", false},
        {"temporários do Windows", "AppData/Local/Temp/financeiro_tmp.db", false},
        {"site-packages", "venv/lib/site-packages/usuarios.db", false},
        {"uma pasta com nome parecido", "Projetos antigos/Windows7/financeiro_w.db", false},
        {"uma pasta qualquer", "Documentos pessoais/velho/financeiro_ok.db", true},
    };
    for (const auto& caso : casos) criar_arquivo(casa() + QLatin1Char('/') + QLatin1String(caso.caminho), "x");
    criar_pasta(casa() + QStringLiteral("/guardados/financeiro_pasta.db"));  // a folder, not a file

    const ResultadoBusca r = buscar({casa()});
    const QStringList achados = relativos(r.arquivos);
    for (const auto& caso : casos) EXPECT_EQ(achados.contains(QLatin1String(caso.caminho)), caso.achado) << caso.nome;
    // A set drops duplicates, so equal sizes mean that no path was returned twice.
    EXPECT_EQ(r.arquivos.size(), QSet<QString>(r.arquivos.begin(), r.arquivos.end()).size()) << "each file once";
    EXPECT_FALSE(r.tempo_esgotado);
    EXPECT_FALSE(r.interrompida);
    EXPECT_TRUE(r.falhas.isEmpty());
}

// These paths are only text and need not exist. Below the root /home/builder, Documentos contains
// no skipped text but build does, while the build inside builder is ignored. A text of several
// parts may begin in the root: with AppData/Local as root, Temp below it is still skipped. Case
// matters here, so Build is kept.
TEST_F(BuscaLegadoTest, TextosIgnoradosContamSoAbaixoDaRaiz) {
    const struct {
        const char* nome;
        const char* raiz;
        const char* pasta;
        bool ignorada;
    } casos[] = {
        {"casa chamada builder", "/home/builder", "/home/builder/Documentos", false},
        {"pessoa chamada distefano", "/home/distefano", "/home/distefano/velho", false},
        {"build dentro da casa de builder", "/home/builder", "/home/builder/build", true},
        {"dist abaixo", "/home/ana", "/home/ana/projeto/dist", true},
        {"raiz dentro de dist", "/home/ana/dist/Ourivel", "/home/ana/dist/Ourivel/dados", false},
        {"temporários a partir de Local", "C:/Users/ana/AppData/Local", "C:/Users/ana/AppData/Local/Temp", true},
        {"temporários a partir da casa", "C:/Users/ana", "C:/Users/ana/AppData/Local/Temp/x", true},
        {"Local sem Temp", "C:/Users/ana", "C:/Users/ana/AppData/Local/Programs2", false},
        {"Program Files abaixo de C:", "C:/", "C:/Program Files (x86)/Velho", true},
        {"maiúsculas diferentes contam como outro texto", "/home/ana", "/home/ana/Build", false},
    };
    for (const auto& caso : casos)
        EXPECT_EQ(pasta_ignorada_na_busca(QString::fromUtf8(caso.pasta), QString::fromUtf8(caso.raiz)), caso.ignorada)
            << caso.nome;

    // A real root whose own name holds skipped texts is walked.
    const QString nomeada = raiz() + QStringLiteral("/builder_distefano");
    criar_arquivo(nomeada + QStringLiteral("/dados/usuarios.db"), "x");
    EXPECT_EQ(buscar({nomeada}).arquivos, QStringList{nomeada + QStringLiteral("/dados/usuarios.db")});
}

TEST_F(BuscaLegadoTest, NenhumLinkSimbolicoEhSeguido) {
    const QString fora = raiz() + QStringLiteral("/fora");
    criar_arquivo(fora + QStringLiteral("/usuarios.db"), "x");
    criar_arquivo(fora + QStringLiteral("/financeiro_fora.db"), "x");
    criar_pasta(casa() + QStringLiteral("/links"));
    ASSERT_TRUE(QFile::link(fora, casa() + QStringLiteral("/links/pasta_de_fora")));
    ASSERT_TRUE(QFile::link(fora + QStringLiteral("/usuarios.db"), casa() + QStringLiteral("/links/usuarios.db")));
    // Following this link would lead back to the home and walk the same tree again from inside
    // itself.
    ASSERT_TRUE(QFile::link(casa(), casa() + QStringLiteral("/links/volta_para_casa")));
    ASSERT_TRUE(QFile::link(casa() + QStringLiteral("/nada"), casa() + QStringLiteral("/links/financeiro_q.db")));
    criar_arquivo(casa() + QStringLiteral("/links/real/financeiro_real.db"), "x");

    EXPECT_EQ(relativos(buscar({casa()}).arquivos), QStringList{QStringLiteral("links/real/financeiro_real.db")});

    // A root that is itself a link is walked where it points.
    const QString raiz_link = casa() + QStringLiteral("/links/pasta_de_fora");
    EXPECT_EQ(buscar({raiz_link}).arquivos.size(), 2);
}

TEST_F(BuscaLegadoTest, PastaSemPermissaoFicaNasFalhasEAsOutrasSaoLidas) {
    const QString fechada = casa() + QStringLiteral("/fechada");
    criar_arquivo(fechada + QStringLiteral("/usuarios.db"), "x");
    criar_arquivo(casa() + QStringLiteral("/aberta/usuarios.db"), "x");
    ASSERT_TRUE(QFile::setPermissions(fechada, QFileDevice::Permissions()));

    ResultadoBusca r;
    // The search runs inside the helper because an account with full privileges could read the
    // folder despite its permissions. A false result means that this could not be arranged, and r
    // then says nothing useful.
    const bool feito = sem_privilegios_de_leitura([&] { r = buscar({casa()}); });
    // Restored before the skip and the checks, which may leave the test early, so that the folder
    // can be opened again when the temporary tree is removed.
    QFile::setPermissions(fechada, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    if (!feito) GTEST_SKIP() << "no way here to make a folder unreadable";

    EXPECT_EQ(relativos(r.arquivos), QStringList{QStringLiteral("aberta/usuarios.db")});
    ASSERT_EQ(r.falhas.size(), 1);
    EXPECT_TRUE(r.falhas[0].startsWith(fechada + QStringLiteral(": "))) << r.falhas[0].toStdString();
}

TEST_F(BuscaLegadoTest, OutroSistemaDeArquivosNaoEhEntrado) {
    const QString montada = casa() + QStringLiteral("/pendrive");
    // Mounted before the file is created, so that the file lands on the mounted system and not in
    // the plain folder beneath it.
    const Montagem montagem(montada);
    if (!montagem.ok()) GTEST_SKIP() << "cannot mount a file system here";
    criar_arquivo(montada + QStringLiteral("/usuarios.db"), "x");
    criar_arquivo(casa() + QStringLiteral("/local/usuarios.db"), "x");

    EXPECT_EQ(relativos(buscar({casa()}).arquivos), QStringList{QStringLiteral("local/usuarios.db")});
    // As a root of its own, it is searched.
    EXPECT_EQ(buscar({montada}).arquivos.size(), 1);
}

TEST_F(BuscaLegadoTest, RaizesAninhadasERepetidasNaoRepetemArquivos) {
    criar_arquivo(downloads() + QStringLiteral("/a/usuarios.db"), "x");
    criar_arquivo(casa() + QStringLiteral("/usuarios.db"), "x");
    // Downloads is given as a root and also lies inside the home, so its file can be reached
    // twice. The home itself is repeated, and the root that does not exist must not disturb the
    // rest.
    const ResultadoBusca r = buscar({casa(), downloads(), casa(), casa() + QStringLiteral("/nao_existe")});
    EXPECT_EQ(relativos(r.arquivos),
              (QStringList{QStringLiteral("Downloads/a/usuarios.db"), QStringLiteral("usuarios.db")}));

    // A root deeper than the first one reaches further below it.
    const QString fundo = casa() + QStringLiteral("/n1/n2/n3/n4/n5/n6/n7/n8/financeiro_fundo.db");
    criar_arquivo(fundo, "x");
    EXPECT_FALSE(buscar({casa()}).arquivos.contains(fundo));
    EXPECT_TRUE(buscar({casa(), casa() + QStringLiteral("/n1")}).arquivos.contains(fundo));
}

TEST_F(BuscaLegadoTest, PrazoEPedidoDeParadaEncerramABusca) {
    criar_arquivo(casa() + QStringLiteral("/usuarios.db"), "x");

    LimitesBusca sem_tempo;
    // A limit of zero has run out before the first folder is read, so even the file directly in
    // the root is missing from the result.
    sem_tempo.tempo = std::chrono::milliseconds(0);
    const ResultadoBusca esgotada = buscar({casa()}, sem_tempo);
    EXPECT_TRUE(esgotada.tempo_esgotado);
    EXPECT_TRUE(esgotada.arquivos.isEmpty());

    // The request is already set when the search begins. It is reported by its own flag, so a
    // caller can tell a stop that was asked for from a search that ran out of time.
    const std::atomic<bool> parar{true};
    const ResultadoBusca parada = _buscar_dbs_recursivo({casa()}, {}, &parar);
    EXPECT_TRUE(parada.interrompida);
    EXPECT_FALSE(parada.tempo_esgotado);
    EXPECT_TRUE(parada.arquivos.isEmpty());
}

TEST_F(BuscaLegadoTest, BuscaProfundaSoAndaDentroDaCasa) {
    // Above the home lie the whole system, other people's folders and other
    // programs' temporary files: their databases are not this person's.
    const QString fora = raiz() + QStringLiteral("/opt/ourivel");
    criar_pasta(fora);
    criar_pasta(casa() + QStringLiteral("/Documentos"));
    ASSERT_TRUE(QFile::link(casa(), raiz() + QStringLiteral("/atalho_da_casa")));
    // Of these, the folders outside or above the home are dropped. The path through atalho_da_casa
    // looks outside but resolves to Documentos in the home, so it stays, spelled as given. Desktop
    // stays although it was not created. The home itself is added at the end, after the more
    // specific folders.
    const QStringList basicas = {dados(),
                                 fora,
                                 raiz(),
                                 QStringLiteral("/"),
                                 casa() + QStringLiteral("/Desktop"),
                                 raiz() + QStringLiteral("/atalho_da_casa/Documentos"),
                                 raiz() + QStringLiteral("/casa2")};
    EXPECT_EQ(_raizes_busca_profunda(basicas),
              (QStringList{dados(), casa() + QStringLiteral("/Desktop"),
                           raiz() + QStringLiteral("/atalho_da_casa/Documentos"), casa()}));
}
