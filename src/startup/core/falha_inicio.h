#pragma once

#include "startup/core/arquivo_erro.h"

#include <QString>

// What a person is told when the start fails: the cause in Portuguese, the
// file the start was working on, and where the crash file went (only when it
// was written by this start).
namespace ourivel {

struct FalhaInicio {
    DiagnosticoFalha diagnostico;
    QString arquivo;               // the file or folder the failing step was working on; may be empty
    QString caminho_arquivo_erro;  // where this start wrote the crash file; empty when it could not
};

// The cause in Portuguese. For a failure of the database engine the file
// itself is looked at first (not a database, read-only, a folder in its place,
// a folder that takes no new file), since the engine's text says less; when
// the file shows nothing wrong (a lock), and for any other refusal of the
// program, its own sentence; a failure from outside the program says what
// kind it was.
QString causa_da_falha(const DiagnosticoFalha& falha, const QString& arquivo);

// The text of the box "Erro ao abrir o Ourivel": "O app encontrou um erro ao
// iniciar.", an empty line, the cause, the file, and then either "Detalhes
// salvos em:" with the crash file's path or a line saying no folder took it.
QString texto_falha_inicio(const FalhaInicio& falha);

}  // namespace ourivel
