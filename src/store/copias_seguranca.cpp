/*
 * Makes, checks, lists, thins out and restores dated copies of a finance file. The name of a copy
 * is its only index: one function writes the moment into it, another reads it back, and listing
 * and thinning trust nothing else to tell whose copy a file is. A new copy is built under a
 * temporary name, checked there when asked, and renamed last, so a half-made one is not taken for
 * a copy. Restoring goes the other way, but first stores the current file through the same copying
 * path. The queue at the end holds jobs as a chain of threads, each joining the one before.
 */
#include "store/copias_seguranca.h"

#include "common/erro.h"
#include "common/sqlite.h"
#include "local/caminhos.h"
#include "local/privacidade.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QThread>

#include <algorithm>
#include <map>
#include <set>
#include <utility>

namespace ourivel {

namespace {

// Shared by the writing and the reading of names, and tied to the digit pattern in
// momento_da_copia. If it changed, copies already in the folder would no longer be recognised, so
// they would be neither listed nor thinned out.
const QString FORMATO_MOMENTO = QStringLiteral("yyyyMMdd_HHmmss");
// Added after the final ".db", so a temporary name does not end in ".db" and momento_da_copia
// refuses it; listing and thinning pass over it.
const QString SUFIXO_TEMPORARIO = QStringLiteral(".parcial");

// These three count periods that have copies, not calendar time: seven copies made a month apart
// fill the seven days just as well as a week of daily ones.
constexpr int DIAS_MANTIDOS = 7;
constexpr int SEMANAS_MANTIDAS = 4;
constexpr int MESES_MANTIDOS = 12;

// A copy is taken under one read lock of the file; a window committing at
// that instant holds it back for a few milliseconds at most.
constexpr int TENTATIVAS_EM_USO = 20;
// Twenty attempts have 19 pauses between them, so the pauses add at most 950 ms to a copy.
constexpr unsigned long PAUSA_EM_USO_MS = 50;

QString nativo(const QString& caminho) {
    return QDir::toNativeSeparators(caminho);
}

QString nome_de(const QString& arquivo) {
    return QFileInfo(arquivo).fileName();
}

// Tables every finance file has had since its first opening, each with the
// columns the oldest versions already wrote; later columns come by migration
// when the copy is opened as a store again.
struct TabelaExigida {
    // Both the name and the columns point at string literals, which live as long as the program,
    // so nothing here owns or frees them.
    const char* nome;
    std::vector<const char*> colunas;
};
// Built on the first call; the language makes that safe when several threads arrive at once. A
// column added here makes copies that lack it count as damaged, so one that came by migration does
// not belong in the list.
const std::vector<TabelaExigida>& tabelas_exigidas() {
    static const std::vector<TabelaExigida> tabelas = {
        {"saldos", {"id", "nome", "valor"}},
        {"despesas", {"id", "nome", "categoria", "valor_total", "valor_pago", "vencimento", "status", "prioridade"}},
        {"cartoes", {"id", "nome", "limite_total"}},
        {"investimentos", {"id", "tipo", "nome"}},
        {"config", {"chave", "valor"}},
        {"movimentacoes", {"id", "tipo", "descricao", "valor", "data_movimento"}},
        {"historico", {"data", "saldo_total", "divida_total", "situacao_liquida"}},
    };
    return tabelas;
}

// An empty answer means the shape is right; otherwise it names the first table or column found
// lacking. Extra tables and columns are ignored, so copies from later versions still pass.
QString motivo_de_forma(db::Conexao& c) {
    for (const TabelaExigida& t : tabelas_exigidas()) {
        const QString tabela = QString::fromLatin1(t.nome);
        const std::vector<QString> colunas = c.colunas(tabela);
        // A table without columns is how an absent table shows itself here.
        if (colunas.empty()) return QStringLiteral("não tem a tabela %1 de um arquivo do Ourivel").arg(tabela);
        for (const char* coluna : t.colunas) {
            if (std::find(colunas.begin(), colunas.end(), QString::fromLatin1(coluna)) == colunas.end())
                return QStringLiteral("a tabela %1 não tem a coluna %2").arg(tabela, QString::fromLatin1(coluna));
        }
    }
    return {};
}

bool e_em_uso(const ErroBanco& e) {
    return e.tipo() == ErroBanco::Tipo::EmUso;
}

// Runs `f`, trying again while another connection holds the file for a moment.
template <typename F>
void repetindo_em_uso(F&& f) {
    // The loop has no condition of its own: it ends by the return after a success or by the
    // rethrow below. Each attempt runs `f` from its start, so `f` must open its own connections
    // and be fit to run again after stopping halfway.
    for (int tentativa = 1;; ++tentativa) {
        try {
            f();
            return;
        } catch (const ErroBanco& e) {
            // Errors other than a busy file leave at once, and the twentieth busy one leaves too.
            // The bare throw keeps the ErroBanco as it is, since callers choose their answer by
            // its tipo().
            if (!e_em_uso(e) || tentativa >= TENTATIVAS_EM_USO) throw;
        }
        QThread::msleep(PAUSA_EM_USO_MS);
    }
}

void remover_temporario(const QString& caminho) {
    QFile::remove(caminho);
    // A connection writing to the file may have left its rollback journal beside it. Either file
    // may be absent; the results are ignored.
    QFile::remove(caminho + QStringLiteral("-journal"));
}

Erro erro_gravacao(const QString& pasta, const QString& motivo) {
    return Erro(QStringLiteral("Não consegui gravar a cópia de segurança em %1: %2.").arg(nativo(pasta), motivo));
}

Erro erro_danificado(const QString& arquivo) {
    return Erro(QStringLiteral("O arquivo %1 está danificado; a cópia de segurança não foi feita para não "
                               "ocupar o lugar de uma cópia boa.")
                    .arg(nome_de(arquivo)));
}

// Turns an engine failure into a sentence for the person. `arquivo` is named where the finance
// file is at issue, `pasta` where the writing is.
Erro erro_de_banco(const ErroBanco& e, const QString& arquivo, const QString& pasta) {
    switch (e.tipo()) {
        case ErroBanco::Tipo::DiscoCheio:
            return erro_gravacao(pasta, QStringLiteral("o disco está cheio"));
        // A write the disk refuses past a size limit is one more way of being full.
        case ErroBanco::Tipo::Disco:
            return erro_gravacao(pasta, QStringLiteral("o disco está cheio ou não aceitou a gravação"));
        case ErroBanco::Tipo::SomenteLeitura:
        case ErroBanco::Tipo::SemAcesso:
            return erro_gravacao(pasta, QStringLiteral("a pasta ou o arquivo está protegido contra gravação"));
        case ErroBanco::Tipo::Danificado:
            return erro_danificado(arquivo);
        case ErroBanco::Tipo::EmUso:
            return Erro(QStringLiteral("O arquivo %1 ficou em uso por outro programa e a cópia de segurança não "
                                       "pôde ser feita agora.")
                            .arg(nome_de(arquivo)));
        default:
            // erro_gravacao closes its sentence with a full stop, so one at the end of the
            // engine's message is cut to avoid two.
            return erro_gravacao(pasta, e.mensagem().chopped(e.mensagem().endsWith(QLatin1Char('.')) ? 1 : 0));
    }
}

// A free name for a copy of `momento`: a later second while one exists.
QString caminho_livre(const QString& arquivo, QDateTime momento, const QString& pasta) {
    const QDir dir(pasta);
    for (;;) {
        const QString caminho = dir.filePath(nome_copia_seguranca(arquivo, momento));
        // The temporary name counts as taken too, since another copy may be in the making under
        // it. With 103005 taken by either name, 103006 is tried next.
        if (!QFileInfo::exists(caminho) && !QFileInfo::exists(caminho + SUFIXO_TEMPORARIO)) return caminho;
        momento = momento.addSecs(1);
    }
}

// The engine copies the file into `temporario`; false when the engine cannot
// read the origin as a database at all (the caller may then keep its bytes).
bool copiar_pelo_motor(const QString& arquivo, const QString& temporario, const QString& pasta) {
    try {
        repetindo_em_uso([&] {
            // Both connections are opened inside the repeated part, so each attempt starts with
            // fresh ones. The origin is opened for reading, as a backup has no reason to change
            // it.
            db::Conexao origem(arquivo, db::Conexao::Modo::leitura);
            db::Conexao destino(temporario);
            // The temporary file is ours alone until it is renamed: no journal
            // needed; a crash leaves only a ".parcial" file behind.
            destino.executar_script(QStringLiteral("PRAGMA journal_mode = OFF"));
            db::copiar_conteudo(origem, destino);
        });
        return true;
    } catch (const ErroBanco& e) {
        // Damage is the one failure reported by value, because the caller decides between refusing
        // the file and keeping its raw bytes. Other engine failures become an Erro here.
        if (e.tipo() == ErroBanco::Tipo::Danificado) return false;
        throw erro_de_banco(e, arquivo, pasta);
    }
}

// Copies in blocks of 1 MiB, so memory use does not grow with the file. QSaveFile puts the new
// content in place only at commit(): each early return leaves `destino` as it was.
bool copiar_bytes(const QString& origem, const QString& destino) {
    QFile entrada(origem);
    if (!entrada.open(QIODevice::ReadOnly)) return false;
    QSaveFile saida(destino);
    if (!saida.open(QIODevice::WriteOnly)) return false;
    QByteArray bloco(1 << 20, Qt::Uninitialized);
    for (;;) {
        const qint64 lidos = entrada.read(bloco.data(), bloco.size());
        // A negative count is a read error and zero is the end of the file; confusing them would
        // pass a cut-off copy as complete.
        if (lidos < 0) return false;
        if (lidos == 0) break;
        if (saida.write(bloco.constData(), lidos) != lidos) return false;
    }
    return saida.commit();
}

}  // namespace

QString pasta_copias_seguranca() {
    return QDir(pasta_dados_app()).filePath(QStringLiteral("backups"));
}

QString nome_copia_seguranca(const QString& arquivo_financeiro, const QDateTime& momento) {
    return nome_de(arquivo_financeiro) + QLatin1Char('.') + momento.toString(FORMATO_MOMENTO) + QStringLiteral(".db");
}

std::optional<QDateTime> momento_da_copia(const QString& nome_copia, const QString& arquivo_financeiro) {
    // The dot belongs to the prefix, so a file whose name merely begins like this one does not
    // match.
    const QString prefixo = nome_de(arquivo_financeiro) + QLatin1Char('.');
    const QString nome = nome_de(nome_copia);
    // A prefix of one character is the dot alone, from a path without a file name; it would match
    // names of no particular finance file.
    if (prefixo.size() == 1 || !nome.startsWith(prefixo) || !nome.endsWith(QStringLiteral(".db"))) return std::nullopt;
    // For "financeiro_maria.db.20260620_103005.db" the prefix has 20 characters and the name 38,
    // so 38 - 20 - 3 leaves the 15 of the moment. Prefix and ending may share the dot: for a file
    // "x", the name "x.db" gives a length of -1, mid() returns "db", and the pattern refuses it.
    const QString meio = nome.mid(prefixo.size(), nome.size() - prefixo.size() - 3);
    static const QRegularExpression forma(QStringLiteral("^\\d{8}_\\d{6}$"));
    if (!forma.match(meio).hasMatch()) return std::nullopt;
    // The right digits may still name no real moment, as 20260230_250000 does.
    const QDateTime momento = QDateTime::fromString(meio, FORMATO_MOMENTO);
    // fromString accepts nothing it cannot read back to the same text.
    if (!momento.isValid() || momento.toString(FORMATO_MOMENTO) != meio) return std::nullopt;
    return momento;
}

// Settles what the file system can tell before opening a connection, and reports engine failures
// as a state instead of throwing them.
VerificacaoArquivo verificar_arquivo(const QString& caminho) {
    using E = VerificacaoArquivo::Estado;
    const QFileInfo info(caminho);
    if (!info.exists()) return {E::ausente, {}};
    if (!info.isFile()) return {E::danificado, QStringLiteral("não é um arquivo")};
    // SQLite takes a file of 0 bytes for a valid empty database and would answer "ok", so this
    // case has to be caught before the check.
    if (info.size() == 0) return {E::vazio, {}};
    try {
        db::Conexao c(caminho, db::Conexao::Modo::leitura);
        // quick_check lists up to 100 problems, one row each; "ok" alone is a sound file.
        const std::vector<db::Linha> linhas = c.consultar(QStringLiteral("PRAGMA quick_check"));
        QStringList respostas;
        for (const db::Linha& l : linhas) respostas << l.valor(l.colunas().front()).toString();
        // The whole list is compared, so an "ok" among other rows, or no rows, does not pass.
        if (respostas == QStringList{QStringLiteral("ok")}) return {E::bom, {}};
        return {E::danificado, respostas.join(QStringLiteral("; "))};
    } catch (const ErroBanco& e) {
        // Only an error that speaks of damage condemns the file. A lock or a refused opening says
        // nothing of its content, so it becomes indeterminado.
        if (e.tipo() == ErroBanco::Tipo::Danificado) return {E::danificado, e.detalhe()};
        return {E::indeterminado, e.mensagem() + QStringLiteral(" ") + e.detalhe()};
    }
}

// Returns true exactly when no reason was found. `motivo`, when given, is written either way and
// is empty on success; a failure to open the file becomes the reason.
bool forma_de_banco_financeiro(const QString& caminho, QString* motivo) {
    QString m;
    try {
        db::Conexao c(caminho, db::Conexao::Modo::leitura);
        m = motivo_de_forma(c);
    } catch (const Erro& e) {
        m = e.mensagem();
    }
    if (motivo) *motivo = m;
    return m.isEmpty();
}

std::vector<CopiaSeguranca> listar_copias(const QString& arquivo_financeiro, const QString& pasta) {
    std::vector<CopiaSeguranca> copias;
    // A folder that does not exist yields no entries, so the result is simply an empty list.
    const QFileInfoList arquivos = QDir(pasta).entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& info : arquivos) {
        const std::optional<QDateTime> momento = momento_da_copia(info.fileName(), arquivo_financeiro);
        if (!momento) continue;
        CopiaSeguranca c;
        c.caminho = info.absoluteFilePath();
        c.momento = *momento;
        c.tamanho = info.size();
        const VerificacaoArquivo v = verificar_arquivo(c.caminho);
        // Tested before the general case because bom() is false for an empty file too, and it has
        // its own wording.
        if (v.estado == VerificacaoArquivo::Estado::vazio) {
            c.danificada = true;
            c.motivo = QStringLiteral("o arquivo está vazio");
        } else if (!v.bom()) {
            c.danificada = true;
            // A copy that could not be checked is marked damaged as well, which keeps
            // copia_boa_mais_recente from offering it.
            c.motivo = v.estado == VerificacaoArquivo::Estado::indeterminado
                           ? QStringLiteral("não consegui lê-lo")
                           : QStringLiteral("partes do arquivo estão estragadas");
        } else {
            try {
                db::Conexao conexao(c.caminho, db::Conexao::Modo::leitura);
                // The shape is checked before counting on the same connection, so the two counts
                // run on tables known to exist. An Erro here marks this one copy and the listing
                // goes on.
                c.motivo = motivo_de_forma(conexao);
                c.danificada = !c.motivo.isEmpty();
                if (!c.danificada) {
                    c.despesas = conexao.escalar(QStringLiteral("SELECT count(*) FROM despesas")).toLongLong();
                    c.contas = conexao.escalar(QStringLiteral("SELECT count(*) FROM saldos")).toLongLong();
                }
            } catch (const Erro& e) {
                c.danificada = true;
                c.motivo = e.mensagem();
            }
        }
        copias.push_back(std::move(c));
    }
    std::sort(copias.begin(), copias.end(),
              [](const CopiaSeguranca& a, const CopiaSeguranca& b) { return a.momento > b.momento; });
    return copias;
}

std::optional<CopiaSeguranca> copia_boa_mais_recente(const std::vector<CopiaSeguranca>& copias) {
    std::optional<CopiaSeguranca> melhor;
    // Compares moments itself, so the list may come in any order. No copies, or none fit, gives an
    // absent result.
    for (const CopiaSeguranca& c : copias)
        if (!c.danificada && (!melhor || c.momento > melhor->momento)) melhor = c;
    return melhor;
}

// Gathers the union of several rules: a moment stays if a day, a week, a month or the newest day
// claims it. Periods become whole numbers to compare; for a week, Saturday 2026-06-20 has
// dayOfWeek 6, so adding 1 - 6 days gives Monday 2026-06-15, shared by that whole week.
std::vector<QDateTime> copias_mantidas(std::vector<QDateTime> momentos) {
    std::sort(momentos.begin(), momentos.end(), std::greater<>());
    // unique() removes only neighbours that are equal, so it needs the sort before it.
    momentos.erase(std::unique(momentos.begin(), momentos.end()), momentos.end());
    std::set<QDateTime> mantidos;
    // Newest first, so the first copy seen in a period is the one it keeps.
    const auto manter_por = [&](int quantos, auto periodo) {
        std::set<qint64> vistos;
        for (const QDateTime& m : momentos) {
            const qint64 chave = periodo(m.date());
            // This test must come before the limit: further copies of a period already counted are
            // passed over, and only a new period beyond `quantos` ends the walk. With the order
            // newest first, whatever follows is older still.
            if (vistos.count(chave)) continue;
            if (static_cast<int>(vistos.size()) == quantos) break;
            vistos.insert(chave);
            mantidos.insert(m);
        }
    };
    manter_por(DIAS_MANTIDOS, [](const QDate& d) { return d.toJulianDay(); });
    // The newest day keeps every copy until a later day has one: the copy
    // kept before a restore must outlive the closing copy of that same day,
    // or the restore could not be undone.
    for (const QDateTime& m : momentos) {
        // front() is read only inside the loop, so an empty list is no problem.
        if (m.date() != momentos.front().date()) break;
        mantidos.insert(m);
    }
    // The Monday that starts the week names it.
    manter_por(SEMANAS_MANTIDAS, [](const QDate& d) { return d.addDays(1 - d.dayOfWeek()).toJulianDay(); });
    // Numbers months without a gap at the new year: December 2025 is 2025 * 12 + 12 = 24312 and
    // January 2026 is 24313.
    manter_por(MESES_MANTIDOS, [](const QDate& d) { return qint64(d.year()) * 12 + d.month(); });
    // The set runs from oldest to newest, so it is read backwards.
    return {mantidos.rbegin(), mantidos.rend()};
}

// Works from names alone and opens no copy. The moments go to copias_mantidas, and files whose
// moment does not come back are deleted.
QStringList aplicar_retencao(const QString& arquivo_financeiro, const QString& pasta) {
    std::vector<std::pair<QDateTime, QString>> copias;
    for (const QFileInfo& info : QDir(pasta).entryInfoList(QDir::Files | QDir::NoDotAndDotDot)) {
        if (const std::optional<QDateTime> m = momento_da_copia(info.fileName(), arquivo_financeiro))
            copias.emplace_back(*m, info.absoluteFilePath());
    }
    std::vector<QDateTime> momentos;
    for (const auto& c : copias) momentos.push_back(c.first);
    const std::vector<QDateTime> mantidos = copias_mantidas(momentos);
    const std::set<QDateTime> ficam(mantidos.begin(), mantidos.end());
    QStringList removidos;
    for (const auto& [momento, caminho] : copias) {
        if (ficam.count(momento)) continue;
        if (QFile::remove(caminho)) removidos << caminho;
    }
    return removidos;
}

QString copiar_para_seguranca(const QString& arquivo_financeiro, const QDateTime& momento, bool so_se_integro,
                              const QString& pasta) {
    const QFileInfo origem(arquivo_financeiro);
    // Checked before the folder is made, so a missing finance file does not leave a new folder
    // behind.
    if (!origem.isFile())
        throw Erro(
            QStringLiteral("O arquivo %1 não foi encontrado; não há o que copiar.").arg(nome_de(arquivo_financeiro)));
    if (!criar_pasta_privada(pasta)) throw erro_gravacao(pasta, QStringLiteral("não consegui criar a pasta"));
    const QString destino = caminho_livre(arquivo_financeiro, momento, pasta);
    // Beside the final name, so the rename stays within one folder and does not have to move data
    // between disks.
    const QString temporario = destino + SUFIXO_TEMPORARIO;
    if (!preparar_arquivo_privado(temporario))
        throw erro_gravacao(pasta, QStringLiteral("a pasta está protegida contra gravação ou o disco está cheio"));
    try {
        // An empty file skips the engine, which would treat it as an empty database, and takes the
        // path of the unreadable ones: refused with `so_se_integro`, kept as it is without it.
        const bool pelo_motor = origem.size() > 0 && copiar_pelo_motor(arquivo_financeiro, temporario, pasta);
        if (!pelo_motor) {
            // An empty file, or one the engine cannot read: its bytes as they are.
            if (so_se_integro) throw erro_danificado(arquivo_financeiro);
            if (!copiar_bytes(arquivo_financeiro, temporario))
                throw erro_gravacao(pasta,
                                    QStringLiteral("a pasta está protegida contra gravação ou o disco está cheio"));
        } else if (so_se_integro && !verificar_arquivo(temporario).bom()) {
            // The check reads the copy, not the original. The backup carries pages over as they
            // are, so damage in the original shows here, and so does a fault in the copying.
            throw erro_danificado(arquivo_financeiro);
        }
        // Done before the rename, so the copy already has its permissions when it appears under
        // its final name.
        tornar_privado(temporario);
        // QFile::rename does not overwrite an existing file; should the name have been taken
        // meanwhile, this fails and the other copy stays.
        if (!QFile::rename(temporario, destino))
            throw erro_gravacao(pasta, QStringLiteral("não consegui dar o nome final à cópia"));
    } catch (...) {
        // The half-made copy is ours; the failure goes on to the caller.
        remover_temporario(temporario);
        throw;
    }
    return destino;
}

QString copia_automatica(const QString& arquivo_financeiro, const QDateTime& momento, const QString& pasta) {
    const QString copia = copiar_para_seguranca(arquivo_financeiro, momento, true, pasta);
    // Reached only when the copy succeeded, since a failure throws past it. A run of failed copies
    // therefore never thins out the older ones.
    aplicar_retencao(arquivo_financeiro, pasta);
    return copia;
}

QString restaurar_copia(const QString& copia, const QString& arquivo_financeiro, const QDateTime& momento,
                        const QString& pasta) {
    // Both the content and the shape are checked before anything is written, so a refused copy
    // leaves the current file as it was.
    const VerificacaoArquivo v = verificar_arquivo(copia);
    QString motivo;
    if (!v.bom() || !forma_de_banco_financeiro(copia, &motivo))
        throw Erro(QStringLiteral("A cópia %1 está danificada e não pode ser restaurada.").arg(nome_de(copia)));
    // Stays empty when there is no current file to keep, and the caller then gets an empty path.
    QString guardada;
    if (QFileInfo(arquivo_financeiro).isFile()) {
        try {
            // Passes false so that even a damaged current file is kept. The name is always a free
            // one, so this cannot overwrite the copy being restored.
            guardada = copiar_para_seguranca(arquivo_financeiro, momento, false, pasta);
        } catch (const Erro& e) {
            throw Erro(QStringLiteral("Não consegui guardar uma cópia do arquivo atual antes de restaurar; nada foi "
                                      "alterado. ") +
                       e.mensagem());
        }
    }
    try {
        repetindo_em_uso([&] {
            db::Conexao origem(copia, db::Conexao::Modo::leitura);
            // Writes into the existing file instead of swapping it, so connections already open on
            // it stay on the same file.
            db::Conexao destino(arquivo_financeiro);
            db::copiar_conteudo(origem, destino);
        });
    } catch (const ErroBanco& e) {
        // A current file the engine cannot even open as a database is replaced
        // whole, through a file beside it: its bytes are kept in `guardada`.
        if (e.tipo() != ErroBanco::Tipo::Danificado)
            throw Erro(QStringLiteral("Não consegui restaurar a cópia: ") + e.mensagem());
        const QString novo = arquivo_financeiro + QStringLiteral(".restaurando");
        // Clears what an interrupted restore may have left, so the new database starts from
        // nothing.
        remover_temporario(novo);
        try {
            db::Conexao origem(copia, db::Conexao::Modo::leitura);
            // The new file is finished before the current one is touched; a failure up to here
            // removes only the new one.
            db::Conexao destino(novo);
            db::copiar_conteudo(origem, destino);
        } catch (const ErroBanco& falha) {
            remover_temporario(novo);
            throw Erro(QStringLiteral("Não consegui restaurar a cópia: ") + falha.mensagem());
        }
        tornar_privado(novo);
        // A journal belongs to the file by name. Left here, SQLite could take it for an unfinished
        // transaction of the new file and write old pages back into it.
        QFile::remove(arquivo_financeiro + QStringLiteral("-journal"));
        // The removal comes first because QFile::rename does not replace a file. If it fails, the
        // rename is not tried and the current file stays in place.
        if (!QFile::remove(arquivo_financeiro) || !QFile::rename(novo, arquivo_financeiro)) {
            remover_temporario(novo);
            throw Erro(QStringLiteral("Não consegui restaurar a cópia: o arquivo %1 não pôde ser substituído.")
                           .arg(nome_de(arquivo_financeiro)));
        }
    }
    return guardada;
}

FilaCopias::~FilaCopias() {
    // Destroying a std::thread that is still joinable ends the program, so the last one must be
    // joined first.
    aguardar();
}

void FilaCopias::enfileirar(std::function<void()> tarefa) {
    // The previous thread moves into the new one before the assignment, which leaves m_ultima
    // empty; assigning over a joinable thread would end the program. The lambda is mutable because
    // join() changes the captured thread.
    m_ultima = std::thread([anterior = std::move(m_ultima), tarefa = std::move(tarefa)]() mutable {
        // The first job, or one queued after aguardar(), has no thread to wait for.
        if (anterior.joinable()) anterior.join();
        // An exception leaving a thread's function ends the program, so both handlers stop it here
        // and the next job still runs.
        try {
            tarefa();
        } catch (const std::exception& e) {
            qWarning("Ourivel: uma tarefa de cópia de segurança falhou: %s", e.what());
        } catch (...) {
            qWarning("Ourivel: uma tarefa de cópia de segurança falhou sem dizer por quê.");
        }
    });
}

void FilaCopias::aguardar() {
    // Joining the last thread is enough: with jobs A, B and C queued, C ends after joining B,
    // which joined A. A second call finds nothing to join and returns at once.
    if (m_ultima.joinable()) m_ultima.join();
}

FilaCopias& FilaCopias::global() {
    // Created on first use and destroyed at normal program exit, where the destructor waits for
    // jobs still queued.
    static FilaCopias fila;
    return fila;
}

}  // namespace ourivel
