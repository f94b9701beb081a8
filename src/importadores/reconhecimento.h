#pragma once

#include "importadores/base.h"

#include <vector>

// The import screen's recognition of a bank file: the importers in the fixed
// order they are asked, and the choice of the one that reads a file. The user
// never picks a bank or a format.
namespace ourivel::importadores {

// The dedicated importers in the order they are asked (Nubank invoice, Nubank
// statement, Inter invoice, Porto Seguro workbook, OFX statements), and last
// the generic table importer, which claims no file and reads whatever none of the others
// recognised. An importer added later goes before that last entry.
std::vector<Importador> importadores_na_ordem();

// The first importer of `ordem` whose detectar answers true, a failure of
// detectar counting as false; when none does, the last importer of `ordem`
// (the fall-back). `ordem` must not be empty.
const Importador& reconhecer(const std::vector<Importador>& ordem, const QString& caminho);

// Whether `importador` is the fall-back of the order (the generic table
// importer), for the screen's notice that a file was read by its columns only.
bool eh_reconhecimento_generico(const Importador& importador);

}  // namespace ourivel::importadores
