/*
 * Looks for old database files by name under a set of root folders, within a depth and a time
 * limit. _pastas_busca_basicas gathers the likely folders and _raizes_busca_profunda extends them
 * into the wider set. _buscar_dbs_recursivo drops missing and repeated roots and feeds the others
 * in order to a single Busca, which walks each one depth first. That object's deadline, visited
 * folders and found files are shared by all the roots, so earlier roots get the time first and
 * later ones skip what is already covered. Files are matched by name alone and never opened here.
 */
#include "startup/core/busca_legado.h"

#include "local/caminhos.h"
#include "startup/core/caminho_fs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <functional>
#include <unordered_map>
#include <vector>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace ourivel {

namespace {

// Folders that hold programs, system files, caches or build output, never a
// person's old database; with everything under them they cost most of the
// walk's time.
const QString TEXTOS_IGNORADOS[] = {
    QStringLiteral(".git"),
    QStringLiteral("$Recycle.Bin"),
    QStringLiteral("Program Files"),
    QStringLiteral("site-packages"),
    QStringLiteral("AppData\\Local\\Temp"),
    QStringLiteral("Program Files (x86)"),
    QStringLiteral("System Volume Information"),
    QStringLiteral("dist"),
    QStringLiteral("build"),
    QStringLiteral("Windows"),
    QStringLiteral("_internal"),
    QStringLiteral("ProgramData"),
    QStringLiteral("__pycache__"),
    QStringLiteral("node_modules"),
};

// Relative to the home folder, in Portuguese and English spellings alike. Names that do not exist
// cost one test each, as ListaPastas drops them.
const QStringList PASTAS_DA_CASA = {
    QStringLiteral("Desktop"),
    QStringLiteral("Área de Trabalho"),
    QStringLiteral("Downloads"),
    QStringLiteral("Documents"),
    QStringLiteral("Documentos"),
    QStringLiteral("OneDrive"),
    QStringLiteral("OneDrive/Desktop"),
    QStringLiteral("OneDrive/Área de Trabalho"),
    QStringLiteral("OneDrive/Documentos"),
    QStringLiteral("OneDrive/Documents"),
};

const QStringList PASTAS_DOS_DRIVES = {
    QStringLiteral("ControleFinanceiro"),
    QStringLiteral("Ourivel"),
    QStringLiteral("Projetos"),
    QStringLiteral("Downloads"),
};

constexpr const char* VARIAVEIS_DE_PASTA[] = {"APPDATA", "LOCALAPPDATA", "USERPROFILE"};

constexpr int PAIS_DO_APP = 8;

QString juntar(const QString& pasta, const QString& nome) {
    return QDir::cleanPath(pasta + QLatin1Char('/') + nome);
}

// A list of existing folders, each once, as clean absolute paths.
class ListaPastas {
public:
    void tomar(const QString& caminho) {
        if (caminho.isEmpty()) return;
        const QFileInfo info(caminho);
        if (!info.isDir()) return;
        // Made absolute without resolving links, so a link and its target stay two entries. On
        // Unix the walk recognises them as one folder by its identity.
        const QString absoluto = QDir::cleanPath(info.absoluteFilePath());
        if (m_vistas.contains(absoluto)) return;
        m_vistas.insert(absoluto);
        m_pastas << absoluto;
    }
    const QStringList& pastas() const { return m_pastas; }

private:
    QStringList m_pastas;
    QSet<QString> m_vistas;
};

// A folder's identity, so that a folder reached again from a later root (or
// through a bind mount) is not walked twice.
struct Identidade {
    unsigned long long dispositivo = 0;
    unsigned long long no = 0;
    QString caminho;  // where the system gives no inode numbers
    bool operator==(const Identidade& outra) const {
        return dispositivo == outra.dispositivo && no == outra.no && caminho == outra.caminho;
    }
};

struct HashIdentidade {
    size_t operator()(const Identidade& id) const {
        return std::hash<unsigned long long>()(id.dispositivo * 1000003ULL ^ id.no) ^ qHash(id.caminho);
    }
};

// The identity of an existing folder; false when it is gone or is no folder.
// `seguir_link` only for a root: below one, links are never followed.
bool identificar(const QString& caminho, bool seguir_link, Identidade* id) {
#ifdef Q_OS_UNIX
    struct stat estado {};
    const QByteArray nativo = QFile::encodeName(caminho);
    // lstat describes the link itself, which is not a directory, so a link below a root fails the
    // next test and is not entered.
    const int rc = seguir_link ? ::stat(nativo.constData(), &estado) : ::lstat(nativo.constData(), &estado);
    if (rc != 0 || !S_ISDIR(estado.st_mode)) return false;
    id->dispositivo = static_cast<unsigned long long>(estado.st_dev);
    id->no = static_cast<unsigned long long>(estado.st_ino);
    return true;
#else
    const QFileInfo info(caminho);
    if (!info.isDir() || (!seguir_link && info.isSymLink())) return false;
    // Lowered so that two spellings of one path differing only in case count as the same folder.
    id->caminho = QDir::cleanPath(info.absoluteFilePath()).toLower();
    return true;
#endif
}

// One search over several roots. m_raiz and m_dispositivo change with each root; the deadline, the
// visits and the results carry over from one to the next.
class Busca {
public:
    Busca(const LimitesBusca& limites, const std::atomic<bool>* parar)
        : m_prazo(std::chrono::steady_clock::now() + limites.tempo),
          m_profundidade(limites.profundidade),
          m_parar(parar) {}

    void andar_raiz(const QString& raiz) {
        Identidade id;
        if (!identificar(raiz, true, &id)) return;
        m_raiz = raiz;
        // Folders on another device are skipped below this root, so a mounted disk is not entered
        // by way of its mount point. It is walked only if it is a root itself.
        m_dispositivo = id.dispositivo;
        andar(raiz, id, 0);
    }

    bool deve_parar() {
        // Both flags stay set once raised, which lets every level of the recursion return on its
        // next check. Relaxed order is enough because the flag publishes no other data. `m_parar`
        // may be null.
        if (m_parar && m_parar->load(std::memory_order_relaxed)) m_resultado.interrompida = true;
        if (!m_resultado.interrompida && std::chrono::steady_clock::now() >= m_prazo) m_resultado.tempo_esgotado = true;
        return m_resultado.interrompida || m_resultado.tempo_esgotado;
    }

    // Moves the result out, so it can be called only on a Busca that is being given up.
    ResultadoBusca resultado() && { return std::move(m_resultado); }

private:
    void anotar_falha(const QString& pasta, const QString& motivo) {
        // The list is capped to keep the report short when many folders refuse to be read; the
        // others are only counted.
        if (m_resultado.falhas.size() < MAX_FALHAS_BUSCA)
            m_resultado.falhas << QDir::toNativeSeparators(pasta) + QStringLiteral(": ") + motivo;
        else
            ++m_resultado.falhas_omitidas;
    }

    void andar(const QString& pasta, const Identidade& id, int nivel) {
        if (deve_parar()) return;
        const int restante = m_profundidade - nivel;
        // A folder is skipped only if it was already walked with at least as many levels left.
        // With a depth of 5, one first met at level 4 had 1 level left; met again as a root it has
        // 5 and is walked again, because the first pass stopped short of its deeper folders.
        const auto visto = m_visitas.find(id);
        if (visto != m_visitas.end() && visto->second >= restante) return;
        m_visitas[id] = restante;

        // Pre-order, as a walk from the top: this folder's files first.
        const QString prefixo = pasta.endsWith(QLatin1Char('/')) ? pasta : pasta + QLatin1Char('/');
        QStringList subpastas;
        const QString falha = listar_pasta(pasta, [&](const EntradaPasta& entrada) {
            if (entrada.tipo == EntradaPasta::Tipo::Pasta) {
                // At the last level subfolders are dropped but files still count, so a depth of 0
                // reads just the root's own files. Subfolders are gathered here and walked after
                // the listing has ended.
                if (nivel < m_profundidade) subpastas << prefixo + de_nome_fs(entrada.nome);
            } else if (entrada.tipo == EntradaPasta::Tipo::Arquivo && termina_em_db(entrada.nome)) {
                const QString arquivo = prefixo + de_nome_fs(entrada.nome);
                if (nome_banco_legado(QFileInfo(arquivo).fileName()) && !m_achados.contains(arquivo)) {
                    // A folder may be walked twice with different depths left, so this set keeps
                    // its files from being reported twice.
                    m_achados.insert(arquivo);
                    m_resultado.arquivos << arquivo;
                }
            }
        });
        // A folder that cannot be listed is noted and the walk goes on with whatever entries it
        // gave.
        if (!falha.isEmpty()) anotar_falha(pasta, falha);

        for (const QString& sub : std::as_const(subpastas)) {
            if (deve_parar()) return;
            // Tested on the path alone, before the system is asked about the folder, so an ignored
            // tree costs no further access.
            if (pasta_ignorada_na_busca(sub, m_raiz)) continue;
            Identidade id_sub;
            // Gone since the listing, or replaced by something else: nothing to read.
            if (!identificar(sub, false, &id_sub)) continue;
            // Has an effect only on Unix; elsewhere both numbers are 0.
            if (id_sub.dispositivo != m_dispositivo) continue;
            andar(sub, id_sub, nivel + 1);
        }
    }

    const std::chrono::steady_clock::time_point m_prazo;
    const int m_profundidade;
    // Not owned: the flag must outlive the search.
    const std::atomic<bool>* m_parar;
    QString m_raiz;
    unsigned long long m_dispositivo = 0;
    // The most levels that were left at any visit to each folder, kept across roots.
    std::unordered_map<Identidade, int, HashIdentidade> m_visitas;
    QSet<QString> m_achados;
    ResultadoBusca m_resultado;
};

}  // namespace

bool nome_banco_financeiro(const QString& nome) {
    // Most names end otherwise; only these are lowered.
    if (!nome.endsWith(QLatin1String(".db"), Qt::CaseInsensitive)) return false;
    // "Financeiro_Ana.DB" passes, "meu_financeiro_ana.db" does not: the prefix must open the name.
    return nome.toLower().startsWith(QLatin1String("financeiro_"));
}

bool nome_banco_legado(const QString& nome) {
    if (!nome.endsWith(QLatin1String(".db"), Qt::CaseInsensitive)) return false;
    const QString baixo = nome.toLower();
    // The users file must match as a whole, so "usuarios_antigo.db" is not taken, while anything
    // may follow "financeiro_".
    return baixo == QLatin1String("usuarios.db") || baixo.startsWith(QLatin1String("financeiro_"));
}

// The texts are matched as case-sensitive substrings, not as whole folder names, so a new entry
// excludes every folder whose path contains it below the root.
bool pasta_ignorada_na_busca(const QString& pasta, const QString& raiz) {
    QString texto = pasta;
    // One character replaces one character, so the root's length still marks the same place in the
    // changed text.
    texto.replace(QLatin1Char('/'), QLatin1Char('\\'));
    const qsizetype tamanho_raiz = pasta.startsWith(raiz) ? raiz.size() : 0;
    for (const QString& ignorado : TEXTOS_IGNORADOS) {
        // Only an occurrence that ends past the root's own path counts.
        const qsizetype inicio = std::max<qsizetype>(0, tamanho_raiz - ignorado.size() + 1);
        // With root "C:/dist" (7 characters) and "dist" (4) the search starts at 4, past the
        // root's own "dist" at 3, so a root with an ignored name is still walked. A match may
        // straddle the border: root "C:/Users/x/AppData/Local" still ignores its Temp folder.
        if (texto.indexOf(ignorado, inicio) >= 0) return true;
    }
    return false;
}

QStringList _drives_windows() {
#ifdef Q_OS_WIN
    QStringList drives;
    // A: and B: are floppy letters: probing an empty one can stall.
    for (char letra = 'C'; letra <= 'Z'; ++letra) {
        const QString raiz = QString(QLatin1Char(letra)) + QStringLiteral(":/");
        if (QFileInfo(raiz).isDir()) drives << raiz;
    }
    return drives;
#else
    return {QDir::homePath()};
#endif
}

// The order is the search order: data folder, application folder, current folder, the
// application's parents, the home folders, the environment's folders, then the drives.
QStringList _pastas_busca_basicas() {
    ListaPastas lista;
    lista.tomar(pasta_dados_app());
    const QString app = QFileInfo(pasta_do_app()).absoluteFilePath();
    lista.tomar(app);
    lista.tomar(QDir::currentPath());
    QDir acima(app);
    // cdUp fails at the top of the file system, which ends the climb before the eighth parent when
    // the path is short.
    for (int i = 0; i < PAIS_DO_APP && acima.cdUp(); ++i) lista.tomar(acima.absolutePath());
    const QString casa = QDir::homePath();
    for (const QString& nome : PASTAS_DA_CASA) lista.tomar(juntar(casa, nome));
    for (const char* variavel : VARIAVEIS_DE_PASTA) {
        if (!qEnvironmentVariableIsSet(variavel)) continue;
        const QString pasta = qEnvironmentVariable(variavel);
        // Joined to a name, an empty value would point at the root of the file system.
        if (pasta.isEmpty()) continue;
        lista.tomar(pasta);
        lista.tomar(juntar(pasta, QStringLiteral("Ourivel")));
    }
    for (const QString& drive : _drives_windows())
        for (const QString& nome : PASTAS_DOS_DRIVES) lista.tomar(juntar(drive, nome));
    return lista.pastas();
}

QStringList _raizes_busca_profunda(const QStringList& pastas_basicas) {
    const QStringList todas = pastas_basicas + _drives_windows();
#ifdef Q_OS_WIN
    return todas;
#else
    // Both sides are compared with links resolved, or a home reached through a link would not
    // match its own folders. The canonical path is empty for a missing one, hence the fallback.
    const auto real = [](const QString& caminho) {
        const QFileInfo info(caminho);
        const QString canonico = info.canonicalFilePath();
        return canonico.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonico;
    };
    const QString casa = real(QDir::homePath());
    QStringList raizes;
    for (const QString& pasta : todas) {
        const QString p = real(pasta);
        // The added slash keeps "/home/ana" from accepting "/home/anabela". Parents such as
        // "/home" are dropped too, so outside Windows the deep search stays within the home
        // folder.
        if (p == casa || p.startsWith(casa + QLatin1Char('/'))) raizes << pasta;
    }
    return raizes;
#endif
}

ResultadoBusca _buscar_dbs_recursivo(const QStringList& raizes, const LimitesBusca& limites,
                                     const std::atomic<bool>* parar) {
    ListaPastas existentes;
    for (const QString& raiz : raizes) existentes.tomar(raiz);
    // Built once, outside the loop: a new one per root would restart the clock and forget the
    // visited folders.
    Busca busca(limites, parar);
    for (const QString& raiz : existentes.pastas()) {
        if (busca.deve_parar()) break;
        busca.andar_raiz(raiz);
    }
    return std::move(busca).resultado();
}

}  // namespace ourivel
