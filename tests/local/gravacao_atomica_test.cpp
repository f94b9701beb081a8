// An atomic write that runs out of room (a full disk, a file size limit)
// reports the failure and leaves the file as it was: the bytes that did fit
// are never renamed into place as if they were the whole file.
#include "local/arquivos.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/resource.h>
#include <csignal>

namespace {

// Every file of the process is limited to `bytes` while this lives; a write
// past it fails with EFBIG instead of raising SIGXFSZ.
class LimiteDeArquivo {
public:
    explicit LimiteDeArquivo(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &m_antes);
        m_sinal = std::signal(SIGXFSZ, SIG_IGN);
        rlimit pouco = m_antes;
        pouco.rlim_cur = bytes;
        m_ok = setrlimit(RLIMIT_FSIZE, &pouco) == 0;
    }
    ~LimiteDeArquivo() {
        setrlimit(RLIMIT_FSIZE, &m_antes);
        std::signal(SIGXFSZ, m_sinal);
    }
    bool ok() const { return m_ok; }

private:
    rlimit m_antes{};
    void (*m_sinal)(int) = nullptr;
    bool m_ok = false;
};

QByteArray ler(const QString& caminho) {
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

TEST(GravacaoAtomica, SemEspacoFalhaEGuardaOArquivoAnterior) {
    QTemporaryDir pasta;
    const QString caminho = pasta.filePath(QStringLiteral("relatorio.pdf"));
    ASSERT_TRUE(ourivel::gravar_arquivo_atomico(caminho, "anterior"));
    // Below the buffer of a buffered write, and above it.
    for (const qsizetype tamanho : {5000, 100000}) {
        bool gravou = true;
        {
            LimiteDeArquivo limite(512);
            ASSERT_TRUE(limite.ok());
            gravou = ourivel::gravar_arquivo_atomico(caminho, QByteArray(tamanho, 'x'));
        }
        EXPECT_FALSE(gravou) << tamanho;
        EXPECT_EQ(ler(caminho), QByteArray("anterior")) << tamanho;
        EXPECT_EQ(QDir(pasta.path()).entryList(QDir::Files | QDir::Hidden).size(), 1)
            << tamanho << ": no temporary left";
    }
    ASSERT_TRUE(ourivel::gravar_arquivo_atomico(caminho, QByteArray(5000, 'y')));
    EXPECT_EQ(QFileInfo(caminho).size(), 5000);
}
