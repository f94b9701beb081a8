// Entry of every test executable. Each test process gets its own temporary HOME
// and APPDATA, so nothing touches real data and the legacy search never walks a
// real home folder.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <clocale>
#include <cstdlib>

#ifdef OURIVEL_TESTES_GUI
#include <QApplication>
using Aplicacao = QApplication;
#else
#include <QCoreApplication>
using Aplicacao = QCoreApplication;
#endif

int main(int argc, char** argv) {
    QTemporaryDir casa;
    if (!casa.isValid()) return 2;
    const QByteArray home = casa.path().toUtf8();
    const QByteArray appdata = (casa.path() + QStringLiteral("/AppData")).toUtf8();
    setenv("HOME", home.constData(), 1);
    setenv("APPDATA", appdata.constData(), 1);
    Aplicacao app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
#ifdef OURIVEL_TESTES_GUI
    // As in the program: windows come and go (the login window closes before
    // the main window has faded in), and the windows themselves end the program.
    QApplication::setQuitOnLastWindowClosed(false);
#endif
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
