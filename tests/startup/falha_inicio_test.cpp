// What a failed start tells the person: the cause in Portuguese, the file
// concerned, and the crash file only where this start wrote it (the
// application folder, else the data folder, else the temporary folder).
#include "startup/core/falha_inicio.h"

#include "common/erro.h"
#include "local/caminhos.h"

#include "apoio/impressao_qt.h"
#include "startup/sem_gravacao.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <stdexcept>

using namespace ourivel;
using ourivel::teste::SemGravacao;

namespace {

DiagnosticoFalha diagnostico(const QString& tipo, const QString& mensagem) {
    return {tipo, mensagem, {QStringLiteral("main")}};
}

// Gives each test its own temporary tree with separate application, data and temporary folders,
// then points the process at it through the environment and inicializar_caminhos. These settings
// outlive the fixture, so TearDown must put them back or later tests would use paths inside a
// deleted tree.
class FalhaInicioTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(raiz.isValid());
        for (const char* p : {"app", "AppData", "tmp"}) ASSERT_TRUE(QDir(raiz.path()).mkpath(QString::fromLatin1(p)));
        // Read before the qputenv calls overwrite them. qgetenv returns a null array for a
        // variable that is not set, which lets TearDown unset TMPDIR again instead of leaving it
        // defined but empty.
        m_appdata = qgetenv("APPDATA");
        m_tmpdir = qgetenv("TMPDIR");
        qputenv("APPDATA", raiz.filePath(QStringLiteral("AppData")).toUtf8());
        qputenv("TMPDIR", raiz.filePath(QStringLiteral("tmp")).toUtf8());
        // Runs after the environment is changed, so nothing it takes from APPDATA or TMPDIR can
        // lead to the real user's folders.
        inicializar_caminhos(raiz.filePath(QStringLiteral("app")));
        ASSERT_TRUE(QDir().mkpath(pasta_dados_app()));
    }
    void TearDown() override {
        qputenv("APPDATA", m_appdata);
        if (m_tmpdir.isNull())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", m_tmpdir);
        inicializar_caminhos();
    }

    QString arquivo(const QString& nome, const QByteArray& conteudo) {
        const QString caminho = raiz.filePath(nome);
        QFile f(caminho);
        if (f.open(QIODevice::WriteOnly)) f.write(conteudo);
        return caminho;
    }

    QTemporaryDir raiz;

private:
    QByteArray m_appdata;
    QByteArray m_tmpdir;
};

}  // namespace

// The guards are nested, so each inner block still has the outer folders closed. With none closed
// the file goes to app, without app to the data folder, without both to tmp, and without the three
// the returned path is empty.
TEST_F(FalhaInicioTest, ArquivoDeErroVaiParaAPrimeiraPastaQueAceitaGravar) {
    const DiagnosticoFalha falha = diagnostico(QStringLiteral("ourivel::ErroBanco"), QStringLiteral("falhou"));
    const QString nome = QStringLiteral("/erro_ourivel.txt");
    const QString app = raiz.filePath(QStringLiteral("app"));
    const QString dados = pasta_dados_app();
    const QString tmp = raiz.filePath(QStringLiteral("tmp"));

    EXPECT_EQ(escrever_arquivo_erro(falha), app + nome);
    // A file left by this first call would make it impossible to tell whether the next call had
    // written here.
    QFile::remove(app + nome);
    {
        SemGravacao sem_app(app);
        if (!sem_app.ok()) GTEST_SKIP() << "sem como proibir a gravação numa pasta aqui";
        EXPECT_EQ(escrever_arquivo_erro(falha), dados + nome);
        EXPECT_FALSE(QFile::exists(app + nome));
        {
            SemGravacao sem_dados(dados);
            EXPECT_EQ(escrever_arquivo_erro(falha), tmp + nome);
            QFile::remove(tmp + nome);
            {
                SemGravacao sem_tmp(tmp);
                EXPECT_TRUE(escrever_arquivo_erro(falha).isEmpty());
                EXPECT_FALSE(QFile::exists(tmp + nome));
            }
        }
    }
    QFile f(dados + nome);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(f.readAll()).contains(QStringLiteral("Mensagem: falhou")));
}

TEST_F(FalhaInicioTest, CaixaDizACausaEmPortuguesOArquivoEOndeFicaramOsDetalhes) {
    QByteArray cabecalho("SQLite format 3");
    // The literal gives 15 bytes and this adds the zero byte that completes SQLite's 16-byte
    // signature. It is appended separately because the constructor stops at a zero. With the 100
    // filler bytes the file has 116 and begins like a database.
    cabecalho.append('\0');
    cabecalho.append(QByteArray(100, '\1'));
    const QString lixo = arquivo(QStringLiteral("lixo.db"), QByteArray(4096, 'Z'));
    const QString banco = arquivo(QStringLiteral("banco.db"), cabecalho);
    const QString vazio = arquivo(QStringLiteral("vazio.db"), QByteArray());
    const QString protegido = arquivo(QStringLiteral("protegido.db"), cabecalho);
    // This file has the same bytes as banco.db, so write protection is the difference between
    // them. The guard lives to the end of the test and therefore covers the loop below.
    const SemGravacao sem_gravar(protegido);
    // Several rows share this text with different files, so the cause has to come from the file
    // itself: lixo.db, protegido.db and the folder give three different answers, while the empty
    // file keeps this sentence.
    const QString engine = QStringLiteral("Não consegui abrir o banco de dados: file is not a database");

    const struct {
        const char* nome;
        DiagnosticoFalha falha;
        QString arquivo;
        const char* causa;  // the start of the cause
    } casos[] = {
        {"arquivo que não é banco", diagnostico(QStringLiteral("ourivel::ErroBanco"), engine), lixo,
         "O arquivo não é um banco de dados do Ourivel"},
        {"arquivo só para leitura", diagnostico(QStringLiteral("ourivel::ErroBanco"), engine), protegido,
         "O arquivo está protegido contra gravação (somente leitura)."},
        {"banco sem defeito à vista (travado): a frase do programa",
         diagnostico(QStringLiteral("ourivel::ErroBanco"),
                     QStringLiteral("O arquivo de dados está em uso por outra janela. Tente de novo em instantes.")),
         banco, "O arquivo de dados está em uso por outra janela."},
        {"banco novo e vazio não é defeito", diagnostico(QStringLiteral("ourivel::ErroBanco"), engine), vazio,
         "Não consegui abrir o banco de dados"},
        {"pasta no lugar do arquivo", diagnostico(QStringLiteral("ourivel::ErroBanco"), engine),
         raiz.filePath(QStringLiteral("AppData")) + QStringLiteral("/../tmp.db"), nullptr},
        {"recusa do programa fica com a sua frase",
         diagnostico(QStringLiteral("ourivel::Erro"), QStringLiteral("Não foi possível criar a pasta X.")), lixo,
         "Não foi possível criar a pasta X."},
        {"falha de fora do programa", diagnostico(QStringLiteral("std::runtime_error"), QStringLiteral("boom")),
         QString(), "Falha inesperada (std::runtime_error): boom"},
        {"memória", diagnostico(QStringLiteral("std::bad_alloc"), QStringLiteral("std::bad_alloc")), QString(),
         "Faltou memória para abrir o programa."},
    };
    // The table spells this path as AppData/../tmp.db, which resolves to this folder. The row
    // stores only text, so creating the folder before the loop is early enough.
    ASSERT_TRUE(QDir().mkpath(raiz.filePath(QStringLiteral("tmp.db"))));
    for (const auto& caso : casos) {
        if (QString::fromUtf8(caso.nome).contains(QStringLiteral("leitura")) && !sem_gravar.ok()) continue;
        const QString causa = causa_da_falha(caso.falha, caso.arquivo);
        // A null cause marks the folder row, where the whole sentence is compared. The other rows
        // fix only the beginning and leave the rest free.
        if (caso.causa)
            EXPECT_TRUE(causa.startsWith(QString::fromUtf8(caso.causa))) << caso.nome << ": " << causa.toStdString();
        else
            EXPECT_EQ(causa, QStringLiteral("No lugar do arquivo de dados existe uma pasta com o mesmo nome."))
                << caso.nome;
    }

    // The empty third member means that no crash file was written, so the text must end by
    // admitting it.
    FalhaInicio falha{diagnostico(QStringLiteral("ourivel::ErroBanco"), engine), lixo, QString()};
    QString texto = texto_falha_inicio(falha);
    EXPECT_TRUE(texto.startsWith(QStringLiteral("O app encontrou um erro ao iniciar.\n\nO arquivo não é um banco")))
        << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("\n\nArquivo: ") + QDir::toNativeSeparators(lixo)));
    EXPECT_FALSE(texto.contains(QStringLiteral("Detalhes salvos em")));
    EXPECT_TRUE(
        texto.endsWith(QStringLiteral("Não consegui salvar os detalhes do erro em nenhuma pasta (nem na do "
                                      "aplicativo, nem na dos dados, nem na temporária).")));

    falha.caminho_arquivo_erro = pasta_dados_app() + QStringLiteral("/erro_ourivel.txt");
    texto = texto_falha_inicio(falha);
    EXPECT_TRUE(texto.endsWith(QStringLiteral("\n\nDetalhes salvos em:\n") +
                               QDir::toNativeSeparators(falha.caminho_arquivo_erro)))
        << texto.toStdString();
}
