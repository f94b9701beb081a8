#pragma once

// Brings the databases of older installations into the data folder. Runs once
// at start, on the interface thread, before any window exists.
namespace ourivel {

// Creates the data, recovery and profile folders, does the migration and writes
// the paths report to both places. Everything it does goes to the migration
// log; it never throws: a failure is logged and the start goes on.
void preparar_dados_locais();

}  // namespace ourivel
