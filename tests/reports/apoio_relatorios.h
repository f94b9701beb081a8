#pragma once

// Shared helpers of the report tests: the programs a user's tools would read
// our files with (poppler's pdftotext/pdfinfo/pdffonts, Python's openpyxl).

#include <gtest/gtest.h>

#include <QProcess>
#include <QString>
#include <QStringList>

namespace ourivel::teste {

// Runs a program to its end and returns what it wrote on its output; a failure
// to run or a non-zero exit is a test failure.
inline QString rodar(const QString& programa, const QStringList& argumentos, const QByteArray& entrada = {}) {
    QProcess p;
    p.start(programa, argumentos);
    if (!p.waitForStarted(10000)) {
        ADD_FAILURE() << "não consegui rodar " << programa.toStdString();
        return QString();
    }
    if (!entrada.isEmpty()) p.write(entrada);
    p.closeWriteChannel();
    p.waitForFinished(60000);
    const QString saida = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_EQ(p.exitCode(), 0) << programa.toStdString() << ": " << p.readAllStandardError().toStdString();
    return saida;
}

}  // namespace ourivel::teste
