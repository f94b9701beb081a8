#pragma once

#include <QString>
#include <QStringList>

#include <atomic>
#include <chrono>

// Where older installations may have left their databases: the quick list of
// likely folders, and the deep search that walks the local drives when the
// data folder looks empty.
namespace ourivel {

// Bounds of the deep search: the whole search ends when `tempo` has passed,
// and no folder deeper than `profundidade` levels below a root is entered
// (the files of a folder at that level are still read). Tests shorten them.
struct LimitesBusca {
    std::chrono::milliseconds tempo{14000};
    int profundidade = 7;
};

// What the deep search found, with what it could not read. It does not log:
// it may run on a worker thread, and the caller logs once it is back.
struct ResultadoBusca {
    QStringList arquivos;         // each file once, in the order found
    QStringList falhas;           // "path: reason" of unreadable folders, the first MAX_FALHAS_BUSCA
    int falhas_omitidas = 0;      // the others, only counted
    bool tempo_esgotado = false;  // it stopped at the deadline
    bool interrompida = false;    // it stopped because it was asked to
};

inline constexpr int MAX_FALHAS_BUSCA = 20;

// True for a file name that, in lower case, is usuarios.db or matches
// financeiro_*.db.
bool nome_banco_legado(const QString& nome);
// True for financeiro_*.db (in lower case) alone.
bool nome_banco_financeiro(const QString& nome);

// True when the deep search skips `pasta`, a folder below the root `raiz`:
// one of the skipped texts (".git", "dist", "build", "node_modules",
// "AppData\Local\Temp", ...) occurs in its path with every "/" turned into a
// backslash, and that occurrence reaches below the root. The root's own path
// never counts, so a home folder named /home/builder or a person called
// distefano is still searched, while a "build" folder inside it is not.
bool pasta_ignorada_na_busca(const QString& pasta, const QString& raiz);

// The roots of the local drives: on Windows every existing C: to Z:, on other
// systems the home folder alone.
QStringList _drives_windows();

// The quick folders, each an existing folder as an absolute path, once, in
// this order: the data folder, the application folder, the working folder;
// the eight folders above the application folder, nearest first; the home
// folder's Desktop, Área de Trabalho, Downloads, Documents, Documentos,
// OneDrive and its Desktop, Área de Trabalho, Documentos and Documents; each
// of APPDATA, LOCALAPPDATA and USERPROFILE that is set, then it + Ourivel;
// each drive's ControleFinanceiro, Ourivel, Projetos and Downloads.
QStringList _pastas_busca_basicas();

// The roots of the deep search: the quick folders followed by the local
// drives. On systems other than Windows only those inside the home folder
// (or the home itself): the drive there is the home alone, and a folder above
// it ("/", "/tmp", "/home") would walk the whole system, other people's
// folders and other programs' temporary files, whose databases are not this
// person's to bring in.
QStringList _raizes_busca_profunda(const QStringList& pastas_basicas);

// Walks each existing root (once each, as absolute paths, in order) top-down
// for files named as nome_banco_legado says, within `limites`; a root that
// is itself a link is walked where it points, but no link below a root is
// followed (neither folders nor files), no other file system mounted below a
// root is entered, and a folder already walked at least as deep is not
// walked again. Ends early, keeping what it found, as soon as `parar` (when
// given) becomes true. Safe on any thread: it touches no shared state.
ResultadoBusca _buscar_dbs_recursivo(const QStringList& raizes, const LimitesBusca& limites = {},
                                     const std::atomic<bool>* parar = nullptr);

}  // namespace ourivel
