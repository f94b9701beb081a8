#pragma once

#include "startup/core/bancos_legados.h"
#include "startup/core/busca_legado.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>

// Brings the databases of older installations into the data folder. Runs once
// at start, on the interface thread, before any window exists. Files outside
// the data folder are only ever read; a file of the data folder is replaced
// only when it is missing or empty, and only after a backup of it.
namespace ourivel {

// Runs the deep search `busca` once and returns when it has ended. Whoever
// runs it may set `parar`, from any thread, to end it early (what it found so
// far is still used). The start passes one that shows a waiting window with a
// "Pular" button; with none, the search runs on the calling thread.
using ExecutorBusca = std::function<void(const std::function<void()>& busca, std::atomic<bool>& parar)>;

struct OpcoesMigracao {
    LimitesBusca limites;
    int espera_leitura_ms = ESPERA_LEITURA_LEGADO_MS;
    ExecutorBusca executor;
};

// The whole migration: creates the data, recovery and profile folders, looks
// for older databases (the deep search only when _precisa_busca_profunda),
// copies the users database and the finance databases in, points the legacy
// users' finance paths at the data folder, and writes the paths report to
// both places. Everything it does goes to the migration log; it never
// throws: a failure is logged and the start goes on. An exception thrown by
// the executor itself ends the migration like any other failure.
void preparar_dados_locais(const OpcoesMigracao& opcoes = {});

// True when the data folder's users database has no users, when a finance
// file of its accounts (or, for a database with only legacy users, of its
// users) is missing or holds no records, or when it cannot be read.
bool _precisa_busca_profunda(int espera_leitura_ms = ESPERA_LEITURA_LEGADO_MS);

// The quick folders, and with `profundidade` the folder of every database the
// deep search (over _raizes_busca_profunda) finds after them, once each. Logs
// the search's lines.
QStringList _pastas_busca_legado(bool profundidade, const OpcoesMigracao& opcoes = {});

// Copies `origem` over `destino` (in the data folder) when the destination is
// missing or empty, backing it up first; true when the destination now holds
// the origin or is the origin. An origin that cannot be read as a database is
// never copied: logged as a copy failure.
bool _copiar_banco_financeiro_melhor(const QString& origem, const QString& destino,
                                     int espera_leitura_ms = ESPERA_LEITURA_LEGADO_MS);

}  // namespace ourivel
