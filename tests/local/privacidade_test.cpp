#include "local/privacidade.h"

#include "common/sqlite.h"
#include "local/arquivos.h"
#include "local/caminhos.h"
#include "local/config_instalacao.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

#include "apoio/pasta_dados.h"

using namespace ourivel;

namespace {

// The mode bits of a path itself (a link is not followed); -1 when absent.
int modo(const QString& caminho) {
    struct stat estado {};
    if (::lstat(QFile::encodeName(caminho).constData(), &estado) != 0) return -1;
    return static_cast<int>(estado.st_mode & 07777);
}

void escrever(const QString& caminho, int modo_inicial) {
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << caminho.toStdString();
    f.write("conteúdo");
    f.close();
    ASSERT_EQ(::chmod(QFile::encodeName(caminho).constData(), static_cast<mode_t>(modo_inicial)), 0);
}

// A fresh data folder per test, under the most permissive file-creation mask a
// person could have: whatever is private afterwards is so by the program's own
// doing. The test process's mask is put back afterwards.
class Privacidade : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_raiz.isValid());
        m_mascara_anterior = ::umask(0);
    }
    void TearDown() override { ::umask(m_mascara_anterior); }

    QString nos_dados(const QString& nome) const { return QDir(pasta_dados_app()).filePath(nome); }
    QString fora() const { return m_raiz.filePath(QStringLiteral("fora")); }
    QString pasta_fora() const { return m_raiz.filePath(QStringLiteral("pasta_fora")); }

private:
    QTemporaryDir m_raiz;
    teste::DadosEmPastaPropria m_dados{m_raiz.path()};
    mode_t m_mascara_anterior = 0;
};

TEST_F(Privacidade, ArquivosDoProgramaNascemPrivadosQualquerQueSejaAMascara) {
    // No start-up call here: the program's own writers do not rely on the mask.
    criar_pastas_app();
    ASSERT_TRUE(gravar_arquivo_atomico(nos_dados(QStringLiteral("recuperacao_senha/codigo.txt")), "ABCD1234"));
    ASSERT_TRUE(gravar_valor_instalacao(QStringLiteral("geral/x"), QStringLiteral("1")));
    _log_migracao(QStringLiteral("linha"));
    escrever_relatorio_caminhos();

    const struct {
        const char* nome;
        QString caminho;
        int esperado;
    } casos[] = {
        {"pasta dos dados", pasta_dados_app(), 0700},
        {"pasta de recuperação", pasta_recuperacao(), 0700},
        {"pasta de fotos", pasta_perfis(), 0700},
        {"código de recuperação", nos_dados(QStringLiteral("recuperacao_senha/codigo.txt")), 0600},
        {"configurações", caminho_config_instalacao(), 0600},
        {"log de migração", caminho_log_migracao(), 0600},
        {"relatório de caminhos", caminho_relatorio_caminhos_dados(), 0600},
    };
    for (const auto& caso : casos) EXPECT_EQ(modo(caso.caminho), caso.esperado) << caso.nome;

    // A file rewritten keeps being private, and one outside the data folder
    // keeps the mode the person's system gives it.
    ASSERT_TRUE(gravar_arquivo_atomico(caminho_config_instalacao(), "[geral]\n"));
    EXPECT_EQ(modo(caminho_config_instalacao()), 0600);
    ASSERT_TRUE(gravar_arquivo_atomico(fora(), "x"));
    EXPECT_EQ(modo(fora()), 0666);
}

TEST_F(Privacidade, BancosEDiariosCriadosDepoisDaPartidaSaoPrivados) {
    proteger_dados_locais();
    criar_pastas_app();
    const QString usuarios = caminho_usuarios_db();
    const QString financeiro = caminho_banco_usuario(QStringLiteral("Família Silva"));
    {
        db::Conexao conn(usuarios);
        conn.executar_script(QStringLiteral("CREATE TABLE t (x)"));
    }
    db::Conexao conn(financeiro);
    // A journal that stays after the commit, and a write-ahead log with its
    // shared-memory file on the other file: every journal the engine makes.
    conn.executar_script(QStringLiteral("PRAGMA journal_mode = PERSIST; CREATE TABLE t (x); INSERT INTO t VALUES (1)"));
    db::Conexao wal(usuarios);
    wal.executar_script(QStringLiteral("PRAGMA journal_mode = WAL; INSERT INTO t VALUES (1)"));
    ASSERT_TRUE(gravar_arquivo_atomico(nos_dados(QStringLiteral("perfis/foto.png")), "png"));

    const struct {
        const char* nome;
        QString caminho;
        int esperado;
    } casos[] = {
        {"banco de usuários", usuarios, 0600},
        {"diário WAL", usuarios + QStringLiteral("-wal"), 0600},
        {"memória compartilhada do WAL", usuarios + QStringLiteral("-shm"), 0600},
        {"banco financeiro", financeiro, 0600},
        {"diário de reversão", financeiro + QStringLiteral("-journal"), 0600},
        {"foto", nos_dados(QStringLiteral("perfis/foto.png")), 0600},
        {"pasta criada depois", pasta_perfis(), 0700},
    };
    for (const auto& caso : casos) EXPECT_EQ(modo(caso.caminho), caso.esperado) << caso.nome;
}

TEST_F(Privacidade, ExistentesApertadosNaPartidaSemSeguirAtalhos) {
    // An older installation's folder, as its system's usual mask left it.
    const QString dados = pasta_dados_app();
    ASSERT_TRUE(QDir().mkpath(nos_dados(QStringLiteral("perfis/antigas"))));
    for (const QString& pasta :
         {dados, nos_dados(QStringLiteral("perfis")), nos_dados(QStringLiteral("perfis/antigas"))})
        ASSERT_EQ(::chmod(QFile::encodeName(pasta).constData(), 0755), 0);
    escrever(nos_dados(QStringLiteral("usuarios.db")), 0644);
    escrever(nos_dados(QStringLiteral("financeiro_ana.db-journal")), 0666);
    escrever(nos_dados(QStringLiteral(".oculto")), 0644);
    escrever(nos_dados(QStringLiteral("perfis/antigas/ana.png")), 0664);
    escrever(nos_dados(QStringLiteral("so_leitura.txt")), 0444);
    // Links into the folder lead elsewhere: neither they nor their targets change.
    escrever(fora(), 0644);
    ASSERT_TRUE(QFile::link(fora(), nos_dados(QStringLiteral("atalho.db"))));
    ASSERT_TRUE(QDir().mkpath(pasta_fora()));
    ASSERT_EQ(::chmod(QFile::encodeName(pasta_fora()).constData(), 0755), 0);
    ASSERT_TRUE(QFile::link(pasta_fora(), nos_dados(QStringLiteral("pasta_atalho"))));
    escrever(pasta_fora() + QStringLiteral("/dentro.txt"), 0644);

    proteger_dados_locais();

    const struct {
        const char* nome;
        QString caminho;
        int esperado;
    } casos[] = {
        {"pasta dos dados", dados, 0700},
        {"subpasta", nos_dados(QStringLiteral("perfis")), 0700},
        {"subpasta da subpasta", nos_dados(QStringLiteral("perfis/antigas")), 0700},
        {"banco", nos_dados(QStringLiteral("usuarios.db")), 0600},
        {"diário", nos_dados(QStringLiteral("financeiro_ana.db-journal")), 0600},
        {"arquivo oculto", nos_dados(QStringLiteral(".oculto")), 0600},
        {"foto numa subpasta", nos_dados(QStringLiteral("perfis/antigas/ana.png")), 0600},
        {"só leitura fica só leitura para o dono", nos_dados(QStringLiteral("so_leitura.txt")), 0400},
        {"alvo de um atalho", fora(), 0644},
        {"pasta alvo de um atalho", pasta_fora(), 0755},
        {"arquivo na pasta alvo", pasta_fora() + QStringLiteral("/dentro.txt"), 0644},
    };
    for (const auto& caso : casos) EXPECT_EQ(modo(caso.caminho), caso.esperado) << caso.nome;
    EXPECT_EQ(modo(nos_dados(QStringLiteral("atalho.db"))) & 0777, 0777) << "o atalho em si";
}

TEST_F(Privacidade, PastaDosDadosQueEUmAtalhoFicaPrivadaOndeEsta) {
    // Data moved to another disk and linked back into place.
    const QString real = fora();
    ASSERT_TRUE(QDir().mkpath(real));
    ASSERT_EQ(::chmod(QFile::encodeName(real).constData(), 0755), 0);
    escrever(real + QStringLiteral("/usuarios.db"), 0644);
    ASSERT_TRUE(QDir().mkpath(QFileInfo(pasta_dados_app()).absolutePath()));
    ASSERT_TRUE(QFile::link(real, pasta_dados_app()));

    proteger_dados_locais();
    EXPECT_EQ(modo(real), 0700);
    EXPECT_EQ(modo(real + QStringLiteral("/usuarios.db")), 0600);
}

}  // namespace
