#pragma once

// What every fuzz target shares: the input as text in the two ways outside
// text reaches the program, a private folder for the targets that read files,
// silence for the warnings the readers log on bad input, and the one kind of
// failure a reader may answer with.
//
// A target may let only ourivel::Erro (the refusal with a Portuguese sentence)
// out of the code it drives; any other exception, a crash, a sanitizer report
// or a broken property (abort) is a finding.
#include "common/erro.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <QtGlobal>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace ourivel::fuzz {

// Bad input makes the readers log a line per refusal; at tens of thousands of
// runs a second those lines would be all the fuzzer does.
inline void silenciar_qt() {
    static const bool feito = [] {
        qInstallMessageHandler([](QtMsgType tipo, const QMessageLogContext&, const QString& texto) {
            if (tipo == QtFatalMsg) {
                std::fprintf(stderr, "%s\n", qUtf8Printable(texto));
                std::abort();
            }
        });
        return true;
    }();
    (void)feito;
}

inline QByteArray bytes_de(const uint8_t* dados, size_t tamanho) {
    return QByteArray(reinterpret_cast<const char*>(dados), static_cast<qsizetype>(tamanho));
}

// Text typed or read from a file arrives as UTF-8 (invalid sequences become
// replacement characters) or, from other toolkits and the clipboard, as raw
// UTF-16 with lone surrogates possible. The first byte picks which; the rest is
// the text.
inline QString texto_de(const uint8_t* dados, size_t tamanho) {
    if (tamanho == 0) return QString();
    const char* resto = reinterpret_cast<const char*>(dados + 1);
    const qsizetype n = static_cast<qsizetype>(tamanho - 1);
    if (dados[0] & 1) return QString(reinterpret_cast<const QChar*>(resto), n / 2);
    return QString::fromUtf8(resto, n);
}

// A broken property: reported as a crash with the reason, so the input that
// broke it is kept as a reproducer.
[[noreturn]] inline void violacao(const char* regra, const QString& detalhe = QString()) {
    std::fprintf(stderr, "propriedade violada: %s %s\n", regra, qUtf8Printable(detalhe));
    std::abort();
}

// A folder of this process for the files the readers open by name, removed at
// exit. TMPDIR decides where (the run script points it at a memory file system).
inline const QTemporaryDir& pasta() {
    static QTemporaryDir p;
    if (!p.isValid()) violacao("pasta temporária", p.errorString());
    return p;
}

// Writes the bytes to `nome` in the private folder and returns its path.
inline QString gravar(const QString& nome, const QByteArray& bytes) {
    const QString caminho = pasta().filePath(nome);
    QFile f(caminho);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        violacao("gravar o arquivo de entrada", f.errorString());
    return caminho;
}

}  // namespace ourivel::fuzz
