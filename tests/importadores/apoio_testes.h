#pragma once

#include "importadores/base.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <string>

// Helpers of the importer tests: files written into a temporary folder and the
// message of the ArquivoInvalido an operation throws.
namespace ourivel::importadores::testes {

inline QString escrever(const QTemporaryDir& dir, const QString& nome, const QByteArray& conteudo) {
    const QString caminho = dir.filePath(nome);
    QFile f(caminho);
    if (!f.open(QIODevice::WriteOnly) || f.write(conteudo) != conteudo.size()) return QString();
    return caminho;
}

inline QString escrever(const QTemporaryDir& dir, const QString& nome, const char* conteudo) {
    return escrever(dir, nome, QByteArray(conteudo));
}

// The message of the ArquivoInvalido `f` throws; a marker text when it throws
// nothing or something else, so the comparison fails with a readable value.
inline std::string mensagem_de(const std::function<void()>& f) {
    try {
        f();
    } catch (const ArquivoInvalido& e) {
        return e.mensagem().toStdString();
    } catch (const std::exception& e) {
        return std::string("<outra exceção: ") + e.what() + ">";
    }
    return "<nenhuma exceção>";
}

// Folder of the committed test files.
inline QString pasta_dados() {
    return QStringLiteral(OURIVEL_FONTE "/tests/importadores/dados");
}

}  // namespace ourivel::importadores::testes
