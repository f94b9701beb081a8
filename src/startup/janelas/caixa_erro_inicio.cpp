/*
 * Reports a failed start in a message box or, when none can be shown, on standard output.
 * caixa_possivel decides first; a box that was closed ends the call, while an exception raised by
 * the box goes to standard error and control falls through to the standard output line.
 */
#include "startup/janelas/caixa_erro_inicio.h"

#include "startup/janelas/janelas.h"

#include <QApplication>
#include <QDir>
#include <QMessageBox>

#include <cstdio>
#include <exception>

namespace ourivel {

namespace {

bool caixa_possivel() {
    // Only the exact value 1 turns the box off.
    if (qEnvironmentVariable("OURIVEL_SEM_CAIXA_ERRO") == QLatin1String("1")) return false;
    // A widget needs a QApplication: with no application object, or a plain QCoreApplication, the
    // cast gives null.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return false;
    return QGuiApplication::platformName() != QLatin1String("offscreen");
}

void escrever_linha(const QString& texto) {
    const QByteArray linha = (texto + QLatin1Char('\n')).toUtf8();
    std::fwrite(linha.constData(), 1, static_cast<size_t>(linha.size()), stdout);
    // Redirected output is buffered, so without the flush the line could wait until exit.
    std::fflush(stdout);
}

}  // namespace

void avisar_falha_inicio(const FalhaInicio& falha) {
    try {
        if (caixa_possivel()) {
            QMessageBox caixa(QMessageBox::Critical, QStringLiteral("Erro ao abrir o Ourivel"),
                              texto_falha_inicio(falha), QMessageBox::Ok);
            // The cause and the paths come from files and the engine: never markup.
            caixa.setTextFormat(Qt::PlainText);
            configurar_icone_janela(&caixa);
            caixa.exec();
            return;
        }
    } catch (...) {
        // The line below still says where to look.
        std::fprintf(stderr, "Ourivel: a caixa de erro não pôde ser mostrada: %s\n",
                     qUtf8Printable(mensagem_da_excecao(std::current_exception())));
    }
    if (!falha.caminho_arquivo_erro.isEmpty())
        escrever_linha(QStringLiteral("Erro ao abrir. Veja: ") + QDir::toNativeSeparators(falha.caminho_arquivo_erro));
    else
        escrever_linha(QStringLiteral("Erro ao abrir: ") + causa_da_falha(falha.diagnostico, falha.arquivo));
}

}  // namespace ourivel
