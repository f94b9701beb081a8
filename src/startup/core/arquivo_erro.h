#pragma once

#include <QString>
#include <QStringList>

#include <exception>

// The crash file of a failed start: what failed and where, for whoever has to
// find out why the program did not open.
namespace ourivel {

struct DiagnosticoFalha {
    QString tipo;        // the exception's own type, demangled ("ourivel::ErroBanco")
    QString mensagem;    // its message; for ourivel::Erro the Portuguese sentence
    QStringList rastro;  // call trace at the catching point, innermost frame first
};

// Describes the exception being handled. Call it inside the catch block that
// stops the failure: the type comes from the C++ runtime's record of that
// exception and the trace from the catching point.
DiagnosticoFalha diagnosticar_excecao_atual();

// The message alone of a stored exception; "" for a null pointer.
QString mensagem_da_excecao(std::exception_ptr falha);

// The crash file's text: program and version, moment, type, message, the two
// folders and the trace.
QString texto_arquivo_erro(const DiagnosticoFalha& falha);

// Where the crash file may go, in order of preference: the application
// folder (caminho_arquivo_erro), the data folder, the temporary folder.
QStringList locais_arquivo_erro();

// Writes that text in UTF-8 to the first place of locais_arquivo_erro() that
// takes it, replacing an older file there, and returns its path; empty when
// no place took it.
QString escrever_arquivo_erro(const DiagnosticoFalha& falha);

}  // namespace ourivel
