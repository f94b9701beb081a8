#pragma once

// A database file layer (SQLite VFS) for the crash tests' helper program: it
// passes every call to the system's layer and counts the steps that change
// the disk (writes, truncations, syncs, deletions of a journal). Once armed, it
// kills the process with SIGKILL right before step number `alvo`, which lands
// the kill exactly inside a write: between a journal's pages, before or after
// its sync, or before the deletion of the journal that makes a commit final.
namespace ourivel::confiabilidade {

// Installs the layer as the default for connections opened afterwards.
void instalar_vfs_morte();

// Starts counting; with `alvo` above zero, the process dies right before that
// step.
void armar_vfs_morte(long alvo);

// Steps counted since armar_vfs_morte.
long passos_vfs_morte();

}  // namespace ourivel::confiabilidade
