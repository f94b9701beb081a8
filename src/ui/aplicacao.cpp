#include "ui/aplicacao.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <clocale>

namespace ourivel {

void preparar_aplicacao(QApplication& app) {
    // Qt has just set the process locale from the environment; under pt_BR the
    // C library would then write and read numbers with a decimal comma.
    std::setlocale(LC_NUMERIC, "C");
    // Windows come and go while the program runs (the login window closes before
    // the main window is shown, "Sair para login" swaps them back), so the program
    // decides itself when it ends instead of at the first moment no window shows.
    QApplication::setQuitOnLastWindowClosed(false);
    auto* traducao_qt = new QTranslator(&app);
    if (traducao_qt->load(QStringLiteral("qtbase_pt_BR"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(traducao_qt);
}

}  // namespace ourivel
