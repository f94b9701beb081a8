/*
 * Checks how a startup failure becomes a diagnosis and then a text file in the application folder.
 * The first test throws through a helper that diagnoses the exception while it is still being
 * handled; the second writes two diagnoses in a row and compares the whole file with the expected
 * text. Paths and clock are state shared by the process, so they are set before writing and put
 * back at the end.
 */
#include "startup/core/arquivo_erro.h"

#include "common/erro.h"
#include "common/relogio.h"
#include "local/caminhos.h"

#include "apoio/impressao_qt.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <stdexcept>

using namespace ourivel;

namespace {

DiagnosticoFalha diagnosticar(const std::function<void()>& lancar) {
    try {
        lancar();
    } catch (...) {
        // Must be called inside the handler: it works on the exception being handled, which is
        // gone once the block is left.
        return diagnosticar_excecao_atual();
    }
    // Reached when nothing was thrown; the empty type then fails the test's comparison.
    return {};
}

}  // namespace

TEST(ArquivoErroTest, DiagnosticoTrazTipoMensagemERastro) {
    const struct {
        const char* nome;
        std::function<void()> lancar;
        QString tipo;
        // A thrown int carries no text, so its case expects a fixed placeholder.
        QString mensagem;
    } casos[] = {
        {"erro de banco do programa",
         [] { throw ErroBanco(QStringLiteral("Não consegui abrir o banco de dados: file is not a database")); },
         QStringLiteral("ourivel::ErroBanco"),
         QStringLiteral("Não consegui abrir o banco de dados: file is not a database")},
        {"exceção da biblioteca padrão", [] { throw std::runtime_error("falhou"); },
         QStringLiteral("std::runtime_error"), QStringLiteral("falhou")},
        {"valor que não é exceção", [] { throw 7; }, QStringLiteral("int"), QStringLiteral("(exceção sem mensagem)")},
    };
    for (const auto& caso : casos) {
        const DiagnosticoFalha d = diagnosticar(caso.lancar);
        EXPECT_EQ(d.tipo, caso.tipo) << caso.nome;
        EXPECT_EQ(d.mensagem, caso.mensagem) << caso.nome;
        // Frames vary with build and platform, so only their presence is checked.
        EXPECT_FALSE(d.rastro.isEmpty()) << caso.nome;
    }
}

TEST(ArquivoErroTest, ArquivoEmUtf8SubstituiOAnterior) {
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    inicializar_caminhos(pasta.path());
    relogio::fixar(QDateTime(QDate(2026, 9, 15), QTime(14, 30, 5)));

    const DiagnosticoFalha primeira{QStringLiteral("std::runtime_error"),
                                    QStringLiteral("primeira falha, bem mais longa"),
                                    {QStringLiteral("quadro antigo")}};
    // Type, message and frames all differ from the first diagnosis, so appending instead of
    // replacing would break the full comparison.
    const DiagnosticoFalha segunda{QStringLiteral("ourivel::ErroBanco"),
                                   QStringLiteral("Banco de usuários inválido."),
                                   {QStringLiteral("main"), QStringLiteral("__libc_start_main")}};
    ASSERT_EQ(escrever_arquivo_erro(primeira), pasta.filePath(QStringLiteral("erro_ourivel.txt")));
    ASSERT_EQ(escrever_arquivo_erro(segunda), pasta.filePath(QStringLiteral("erro_ourivel.txt")));

    QFile f(pasta.filePath(QStringLiteral("erro_ourivel.txt")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString texto = QString::fromUtf8(f.readAll());
    // The data folder is asked of pasta_dados_app() because this test leaves the environment
    // alone.
    EXPECT_EQ(texto, QStringLiteral("Ourivel 2.0 BETA - erro ao iniciar\n"
                                    "Momento: 2026-09-15 14:30:05\n"
                                    "Tipo: ourivel::ErroBanco\n"
                                    "Mensagem: Banco de usuários inválido.\n"
                                    "Pasta do aplicativo: %1\n"
                                    "Pasta dos dados: %2\n"
                                    "\n"
                                    "Rastro de chamadas (no ponto em que o erro foi tratado):\n"
                                    "  main\n"
                                    "  __libc_start_main\n")
                         .arg(pasta.path(), pasta_dados_app()));

    relogio::liberar();
    inicializar_caminhos();
}
