// The built program started for real, from a copy in a temporary application
// folder, so that its paths report and crash file never land in the build tree.
#include "apoio/somente_leitura.h"
#include "common/sqlite.h"
#include "startup/sem_gravacao.h"

#include "apoio/impressao_qt.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <functional>
#include <map>
#include <memory>
#include <optional>

#include <unistd.h>

using namespace ourivel;

namespace {

struct Execucao {
    int codigo = -1;
    QString saida;
    QString erros;  // standard error
};

QString ler(const QString& caminho) {
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

class InicioTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(raiz.isValid());
        ASSERT_TRUE(QDir().mkpath(raiz.filePath(QStringLiteral("app"))));
        ASSERT_TRUE(QDir().mkpath(dados()));
        ASSERT_TRUE(QDir().mkpath(raiz.filePath(QStringLiteral("casa"))));
        ASSERT_TRUE(QFile::copy(QStringLiteral(OURIVEL_EXECUTAVEL), executavel()));
    }

    // The program resolves its own folder through the real path of the executable.
    QString app() const { return QDir(raiz.filePath(QStringLiteral("app"))).canonicalPath(); }
    QString executavel() const { return raiz.filePath(QStringLiteral("app/ourivel")); }
    QString dados() const { return raiz.filePath(QStringLiteral("AppData/Ourivel")); }
    QString usuarios_db() const { return dados() + QStringLiteral("/usuarios.db"); }
    QString arquivo_erro() const { return app() + QStringLiteral("/erro_ourivel.txt"); }

    void preparar(QProcess& processo) {
        QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
        ambiente.insert(QStringLiteral("APPDATA"), raiz.filePath(QStringLiteral("AppData")));
        ambiente.insert(QStringLiteral("HOME"), raiz.filePath(QStringLiteral("casa")));
        // No box can be answered on the offscreen platform: the program must
        // say where the crash file is and end by itself.
        ambiente.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        ambiente.remove(QStringLiteral("OURIVEL_SEM_CAIXA_ERRO"));
        ambiente.remove(QStringLiteral("OURIVEL_MEDIR_TEMPOS"));
        for (const auto& [nome, valor] : ambiente_extra) ambiente.insert(nome, valor);
        processo.setProcessEnvironment(ambiente);
        processo.setProcessChannelMode(QProcess::SeparateChannels);
    }

    Execucao executar() {
        QProcess processo;
        preparar(processo);
        processo.start(executavel(), {});
        if (!processo.waitForFinished(60000)) {
            processo.kill();
            processo.waitForFinished();
            return {};
        }
        return {processo.exitStatus() == QProcess::NormalExit ? processo.exitCode() : -1,
                QString::fromUtf8(processo.readAllStandardOutput()),
                QString::fromUtf8(processo.readAllStandardError())};
    }

    // A start that succeeds ends in the login window's event loop, which only
    // a person ends: the output is read until `esperado` appears (or the
    // program ends), then the program is stopped. `codigo` is -1 while it ran.
    Execucao executar_ate(const QString& esperado) {
        QProcess processo;
        preparar(processo);
        processo.start(executavel(), {});
        QString saida;
        while (!saida.contains(esperado) && processo.state() != QProcess::NotRunning &&
               processo.waitForReadyRead(60000))
            saida += QString::fromUtf8(processo.readAllStandardOutput());
        saida += QString::fromUtf8(processo.readAllStandardOutput());
        const bool terminou = processo.state() == QProcess::NotRunning;
        const int codigo = terminou && processo.exitStatus() == QProcess::NormalExit ? processo.exitCode() : -1;
        if (!terminou) {
            processo.kill();
            processo.waitForFinished();
        }
        return {codigo, saida, QString::fromUtf8(processo.readAllStandardError())};
    }

    void estragar_usuarios_db() {
        QFile f(usuarios_db());
        if (f.open(QIODevice::WriteOnly)) f.write(QByteArray(4096, '\x5a'));
    }

    QTemporaryDir raiz;
    std::map<QString, QString> ambiente_extra;
};

}  // namespace

TEST_F(InicioTest, SemBancoDeUsuariosIniciaEEscreveORelatorioDeCaminhos) {
    // The data folder is printed once the login window exists.
    const Execucao r = executar_ate(QStringLiteral("Pasta dos dados: ") + dados());
    EXPECT_EQ(r.codigo, -1) << "o programa terminou sozinho: " << r.saida.toStdString();
    EXPECT_TRUE(r.saida.contains(QStringLiteral("Pasta dos dados: ") + dados())) << r.saida.toStdString();
    EXPECT_TRUE(QFile::exists(usuarios_db()));
    EXPECT_FALSE(QFile::exists(arquivo_erro()));
    const QString relatorio = ler(dados() + QStringLiteral("/CAMINHO_DADOS_OURIVEL.txt"));
    EXPECT_TRUE(relatorio.contains(QStringLiteral("Pasta oficial dos dados: ") + dados())) << relatorio.toStdString();
    EXPECT_EQ(ler(app() + QStringLiteral("/CAMINHO_DADOS_OURIVEL.txt")), relatorio);
    EXPECT_TRUE(ler(dados() + QStringLiteral("/ourivel_migracao.log"))
                    .contains(QStringLiteral("Migração/verificação finalizada.")));
}

TEST_F(InicioTest, BancoDeUsuariosInutilizavelCaiNoArquivoDeErro) {
    const struct {
        const char* nome;
        std::function<std::shared_ptr<void>(const QString& caminho)> preparar;  // keeps its state alive during the run
        bool precisa_estado;
    } casos[] = {
        {"arquivo que não é banco",
         [](const QString& caminho) {
             QFile f(caminho);
             if (f.open(QIODevice::WriteOnly)) f.write(QByteArray(4096, '\x5a'));
             return std::shared_ptr<void>();
         },
         false},
        {"banco travado por outro programa",
         [](const QString& caminho) {
             auto trava = std::make_shared<db::Conexao>(caminho);
             trava->executar_script(QStringLiteral("CREATE TABLE t (a INTEGER)"));
             trava->executar_script(QStringLiteral("BEGIN EXCLUSIVE"));
             return std::static_pointer_cast<void>(trava);
         },
         false},
        {"banco só para leitura",
         [](const QString& caminho) {
             { db::Conexao(caminho).executar_script(QStringLiteral("CREATE TABLE t (a INTEGER)")); }
             auto guarda = std::make_shared<teste::SomenteLeitura>(caminho);
             return guarda->ok() ? std::static_pointer_cast<void>(guarda) : nullptr;
         },
         true},
    };
    for (const auto& caso : casos) {
        QFile::remove(usuarios_db());
        QFile::remove(arquivo_erro());
        const std::shared_ptr<void> estado = caso.preparar(usuarios_db());
        // Read-only needs a way to stop even root from writing; without one the case is skipped.
        if (caso.precisa_estado && !estado) continue;

        const Execucao r = executar();
        EXPECT_EQ(r.codigo, 1) << caso.nome;
        EXPECT_TRUE(r.saida.contains(QStringLiteral("Erro ao abrir. Veja: ") + arquivo_erro()))
            << caso.nome << ": " << r.saida.toStdString();
        const QString erro = ler(arquivo_erro());
        // ErroBanco, or the users store's own Erro built from it.
        EXPECT_TRUE(erro.contains(QStringLiteral("Tipo: ourivel::Erro"))) << caso.nome << ": " << erro.toStdString();
        EXPECT_TRUE(erro.contains(QStringLiteral("Rastro de chamadas"))) << caso.nome;
        QFile::setPermissions(usuarios_db(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
}

TEST_F(InicioTest, SemGravarNaPastaDoAppOArquivoDeErroVaiParaADosDadosEACaixaDizOnde) {
    estragar_usuarios_db();
    const QString tmp = raiz.filePath(QStringLiteral("tmp"));
    ASSERT_TRUE(QDir().mkpath(tmp));
    ambiente_extra[QStringLiteral("TMPDIR")] = tmp;
    teste::SemGravacao sem_app(app());
    if (!sem_app.ok()) GTEST_SKIP() << "sem como proibir a gravação numa pasta aqui";

    const QString no_dados = dados() + QStringLiteral("/erro_ourivel.txt");
    Execucao r = executar();
    EXPECT_EQ(r.codigo, 1);
    EXPECT_FALSE(QFile::exists(arquivo_erro()));
    EXPECT_TRUE(ler(no_dados).contains(QStringLiteral("Rastro de chamadas")));
    EXPECT_TRUE(r.saida.contains(QStringLiteral("Erro ao abrir. Veja: ") + no_dados)) << r.saida.toStdString();
    // The box's text, also written to the terminal: the cause in Portuguese and the file.
    EXPECT_TRUE(r.erros.contains(QStringLiteral("O arquivo não é um banco de dados do Ourivel")))
        << r.erros.toStdString();
    EXPECT_TRUE(r.erros.contains(QStringLiteral("Arquivo: ") + usuarios_db())) << r.erros.toStdString();
    EXPECT_TRUE(r.erros.contains(QStringLiteral("Detalhes salvos em:\n") + no_dados)) << r.erros.toStdString();

    // Neither folder takes it: the temporary folder does.
    QFile::remove(no_dados);
    teste::SemGravacao sem_dados(dados());
    r = executar();
    EXPECT_EQ(r.codigo, 1);
    EXPECT_TRUE(r.saida.contains(QStringLiteral("Erro ao abrir. Veja: ") + tmp + QStringLiteral("/erro_ourivel.txt")))
        << r.saida.toStdString();
}

TEST_F(InicioTest, SonsSoSaoPreparadosDepoisDaJanelaDeLoginDesenhada) {
    // The media back-end's first set-up is slow in a fresh home folder: it
    // must never delay the login window's first paint.
    ambiente_extra[QStringLiteral("OURIVEL_MEDIR_TEMPOS")] = QStringLiteral("1");
    const QString sons = QStringLiteral("Tempo até o preparo dos sons");
    const Execucao r = executar_ate(sons);
    const qsizetype desenho = r.saida.indexOf(QStringLiteral("Tempo até a janela de login desenhada"));
    const qsizetype preparo = r.saida.indexOf(sons);
    ASSERT_GE(desenho, 0) << r.saida.toStdString();
    EXPECT_GT(preparo, desenho) << r.saida.toStdString();
}
