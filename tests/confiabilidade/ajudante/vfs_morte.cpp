/*
 * Registers a copy of SQLite's default VFS in which only opening and deleting files are replaced.
 * Opening gives SQLite a handle whose methods forward to the system handle stored behind it.
 * Writes, truncations, syncs and deletions go through `passo` first, which counts them and raises
 * SIGKILL at the chosen one. Counter, target and armed flag are shared by the whole process,
 * whatever file a step belongs to. Install the layer before opening the connections to watch, and
 * arm it once the steps that matter are about to begin.
 */
#include "vfs_morte.h"

#include <sqlite3.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstring>

namespace ourivel::confiabilidade {

namespace {

sqlite3_vfs* g_base = nullptr;
sqlite3_vfs g_vfs;
std::atomic<bool> g_armado{false};
std::atomic<long> g_passos{0};
std::atomic<long> g_alvo{0};

// One step that changes the disk: the process dies right before the chosen one.
void passo() {
    if (!g_armado.load()) return;
    // Numbering starts at 1: with a target of 3, steps 1 and 2 are passed on and the third never
    // is. A target of 0 matches no step, so the run is only counted.
    const long n = ++g_passos;
    if (n == g_alvo.load()) std::raise(SIGKILL);
}

// Our file handle: the system layer's handle lives right after it.
struct Arquivo {
    // Must stay the first member: SQLite passes the address of this header, and the casts here
    // take it for the address of the whole Arquivo.
    sqlite3_file cabecalho;
    sqlite3_file* real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
};

sqlite3_file* real(sqlite3_file* f) {
    return reinterpret_cast<Arquivo*>(f)->real();
}

int fechar(sqlite3_file* f) {
    sqlite3_file* r = real(f);
    return r->pMethods ? r->pMethods->xClose(r) : SQLITE_OK;
}
int ler(sqlite3_file* f, void* dados, int n, sqlite3_int64 pos) {
    return real(f)->pMethods->xRead(real(f), dados, n, pos);
}
int escrever(sqlite3_file* f, const void* dados, int n, sqlite3_int64 pos) {
    passo();
    return real(f)->pMethods->xWrite(real(f), dados, n, pos);
}
int truncar(sqlite3_file* f, sqlite3_int64 tamanho) {
    passo();
    return real(f)->pMethods->xTruncate(real(f), tamanho);
}
int sincronizar(sqlite3_file* f, int flags) {
    passo();
    return real(f)->pMethods->xSync(real(f), flags);
}
int tamanho(sqlite3_file* f, sqlite3_int64* t) {
    return real(f)->pMethods->xFileSize(real(f), t);
}
int travar(sqlite3_file* f, int nivel) {
    return real(f)->pMethods->xLock(real(f), nivel);
}
int destravar(sqlite3_file* f, int nivel) {
    return real(f)->pMethods->xUnlock(real(f), nivel);
}
int reservada(sqlite3_file* f, int* r) {
    return real(f)->pMethods->xCheckReservedLock(real(f), r);
}
int controle(sqlite3_file* f, int op, void* arg) {
    return real(f)->pMethods->xFileControl(real(f), op, arg);
}
int setor(sqlite3_file* f) {
    return real(f)->pMethods->xSectorSize(real(f));
}
int caracteristicas(sqlite3_file* f) {
    return real(f)->pMethods->xDeviceCharacteristics(real(f));
}
int shm_map(sqlite3_file* f, int pg, int tam, int estender, void volatile** p) {
    return real(f)->pMethods->xShmMap(real(f), pg, tam, estender, p);
}
int shm_lock(sqlite3_file* f, int pos, int n, int flags) {
    return real(f)->pMethods->xShmLock(real(f), pos, n, flags);
}
void shm_barreira(sqlite3_file* f) {
    real(f)->pMethods->xShmBarrier(real(f));
}
int shm_unmap(sqlite3_file* f, int apagar) {
    return real(f)->pMethods->xShmUnmap(real(f), apagar);
}
int buscar(sqlite3_file* f, sqlite3_int64 pos, int n, void** p) {
    return real(f)->pMethods->xFetch(real(f), pos, n, p);
}
int soltar(sqlite3_file* f, sqlite3_int64 pos, void* p) {
    return real(f)->pMethods->xUnfetch(real(f), pos, p);
}

sqlite3_io_methods g_metodos = {3,        fechar,       ler,       escrever, truncar, sincronizar,     tamanho,
                                travar,   destravar,    reservada, controle, setor,   caracteristicas, shm_map,
                                shm_lock, shm_barreira, shm_unmap, buscar,   soltar};
// The same for a system handle of an older interface version, which lacks the
// later methods: the engine then never asks for them.
sqlite3_io_methods g_metodos_v1 = {1,       fechar,    ler,       escrever, truncar, sincronizar,     tamanho,
                                   travar,  destravar, reservada, controle, setor,   caracteristicas, nullptr,
                                   nullptr, nullptr,   nullptr,   nullptr,  nullptr};

int abrir(sqlite3_vfs*, const char* nome, sqlite3_file* f, int flags, int* saida) {
    auto* a = reinterpret_cast<Arquivo*>(f);
    // SQLite closes only handles that have methods, so null marks the file as not open until the
    // system layer has succeeded.
    a->cabecalho.pMethods = nullptr;
    const int rc = g_base->xOpen(g_base, nome, a->real(), flags, saida);
    // A version 2 handle also gets the version 1 table, which hides its shared-memory calls from
    // the engine.
    if (rc == SQLITE_OK && a->real()->pMethods)
        a->cabecalho.pMethods = a->real()->pMethods->iVersion >= 3 ? &g_metodos : &g_metodos_v1;
    return rc;
}

// Deleting the rollback journal is what makes a commit final.
int apagar(sqlite3_vfs*, const char* nome, int sincronizar_pasta) {
    passo();
    return g_base->xDelete(g_base, nome, sincronizar_pasta);
}

}  // namespace

void instalar_vfs_morte() {
    // Call this once: a second call would find this layer as the default and make it forward to
    // itself.
    g_base = sqlite3_vfs_find(nullptr);
    if (!g_base) std::abort();
    g_vfs = *g_base;
    g_vfs.zName = "ourivel_morte";
    // SQLite allocates this many bytes per handle, so the size must cover our header and the
    // system handle behind it.
    g_vfs.szOsFile = static_cast<int>(sizeof(Arquivo)) + g_base->szOsFile;
    g_vfs.pNext = nullptr;
    g_vfs.xOpen = abrir;
    g_vfs.xDelete = apagar;
    if (sqlite3_vfs_register(&g_vfs, 1) != SQLITE_OK) std::abort();
}

void armar_vfs_morte(long alvo) {
    // Counter and target are set before the flag, so a step that sees the layer armed also sees
    // the new target.
    g_passos.store(0);
    g_alvo.store(alvo);
    g_armado.store(true);
}

long passos_vfs_morte() {
    return g_passos.load();
}

}  // namespace ourivel::confiabilidade
