#pragma once

#include <QString>

// Owner-only access to the data folder. Everything in it (the users store, the
// finance files and their journals, recovery codes, settings, photos, backups)
// is private to the person who runs the program: folders 0700, files 0600, on
// every system that has POSIX permissions. Elsewhere (Windows, where the
// per-user application-data folder is already private) these calls do nothing
// and report success.
//
// Two layers make this hold. The program's own writers (atomic writes, the
// settings file and the log) create their files private whatever the umask.
// Files that others create, above all the database engine's main files and
// journals, are covered by the process's file-creation mask, which
// proteger_dados_locais sets at start before any file exists; the engine gives
// each journal the mode of its database file. A file copied in with
// QFile::copy keeps its source's mode: whoever copies one into the data folder
// calls tornar_privado on it.
//
// Used from the interface thread at start, before other threads exist (the
// file-creation mask belongs to the whole process).
namespace ourivel {

// Sets the process's file-creation mask to 077, so that every file and folder
// created afterwards has no access for group and others, then removes group
// and other access from the data folder and everything below it that already
// exists (older installations wrote them 0644). Symbolic links are neither
// followed nor changed. A file that cannot be changed is noted in the
// migration log; the start goes on.
void proteger_dados_locais();

// Removes group and other access from one file or folder, without following a
// symbolic link. False when the path is a link, is neither a file nor a
// folder, or cannot be changed.
bool tornar_privado(const QString& caminho);

// Creates `caminho` (and missing parents) and makes the folder itself private.
// False only when the folder does not exist afterwards: a folder that cannot
// be changed (another owner's) is still used, as before.
bool criar_pasta_privada(const QString& caminho);

// Creates an empty file with mode 0600 when it does not exist yet, so that a
// writer that keeps an existing file's mode (QSaveFile, QSettings, QFile in
// append mode) starts from a private file. True when the file exists afterwards.
bool preparar_arquivo_privado(const QString& caminho);

// True when `caminho` lies inside the data folder (lexically, after cleaning).
bool na_pasta_dados(const QString& caminho);

}  // namespace ourivel
