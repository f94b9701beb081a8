#include "startup/janelas/caixa_erro_inicio.h"

#include "startup/janelas/janelas.h"

#include <QApplication>
#include <QMessageBox>

#include <cstdio>

namespace ourivel {

namespace {

bool caixa_possivel() {
    if (qEnvironmentVariable("OURIVEL_SEM_CAIXA_ERRO") == QLatin1String("1")) return false;
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return false;
    return QGuiApplication::platformName() != QLatin1String("offscreen");
}

}  // namespace

void avisar_falha_inicio(const QString& caminho_arquivo_erro) {
    try {
        if (caixa_possivel()) {
            QMessageBox caixa(QMessageBox::Critical, QStringLiteral("Erro ao abrir o Ourivel"),
                              QStringLiteral("O app encontrou um erro ao iniciar.") + QStringLiteral("\n\n") +
                                  QStringLiteral("Detalhes salvos em:") + QStringLiteral("\n") + caminho_arquivo_erro,
                              QMessageBox::Ok);
            configurar_icone_janela(&caixa);
            caixa.exec();
            return;
        }
    } catch (...) {
    }
    const QByteArray linha =
        (QStringLiteral("Erro ao abrir. Veja: ") + caminho_arquivo_erro + QLatin1Char('\n')).toUtf8();
    std::fwrite(linha.constData(), 1, static_cast<size_t>(linha.size()), stdout);
    std::fflush(stdout);
}

}  // namespace ourivel
