#pragma once

#include "auth/auth_manager.h"
#include "pacote/manifesto.h"

#include <QString>

#include <memory>
#include <optional>

// The account package: one zip archive (".zip", or the older ".ovk" with the
// same content) holding manifest.json and financeiro.db, which moves a whole
// account, its finance file and every person with their password hash, to
// another computer.
//
// Contract:
// - Interface thread; nothing here keeps a connection beyond one call, except
//   that a PacoteConta keeps its archive open while it lives.
// - Refusals and failures throw ourivel::Erro with a complete Portuguese
//   sentence that the windows show unchanged.
// - Reading checks the whole package before anything of this computer's data
//   changes: entry names and sizes under caps (bytes actually inflated are
//   counted, whatever the archive declares), the manifest (manifesto.h), and
//   the finance file opening as a finance store.
// - An import changes the finance file and the users store together or not
//   at all, and keeps the file it replaces as a dated copy in the backup
//   folder first.
namespace ourivel {

inline constexpr char ENTRADA_MANIFESTO[] = "manifest.json";
inline constexpr char ENTRADA_FINANCEIRO[] = "financeiro.db";

// What one package may inflate to. A finance file of many years of a busy
// household is tens of megabytes; the caps leave ample room and still stop
// an archive built to fill the disk.
struct LimitesPacote {
    qint64 maximo_manifesto = qint64(4) * 1024 * 1024;
    qint64 maximo_financeiro = qint64(2) * 1024 * 1024 * 1024;
};

// The backup folder of the data folder, where an import keeps the files it
// replaces ("backups"); created (private) when missing.
QString pasta_backups();

// The account an export would write, after the checks an export starts
// with: an id of 0 ("Não consegui identificar a conta atual."), an unknown
// account ("Conta não encontrada."), a missing finance file ("Arquivo de
// dados financeiros não encontrado.").
RegistroConta conta_para_exportar(AuthManager& auth, qint64 conta_id);

// The manifest of account `conta_id` as an export writes it now (the
// checks of conta_para_exportar first).
ManifestoPacote manifesto_da_conta(AuthManager& auth, qint64 conta_id);

// Writes the package of account `conta_id` to `destino` (replaced as a whole,
// never left half-written): the manifest, then a copy of the finance file
// taken through the database engine's backup, so that a copy taken while
// another window writes is one committed state of it. Refuses what
// conta_para_exportar refuses, and a destination inside the data folder,
// where the package could take the place of a live database.
void exportar_conta(AuthManager& auth, qint64 conta_id, const QString& destino);

// A package being imported: its archive, its manifest and, once extracted,
// its finance file under a temporary name beside the file it will become.
// The temporary file is removed when the object goes, unless the import put
// it in place.
class PacoteConta {
public:
    // Opens the archive and reads and checks the manifest; writes nothing.
    explicit PacoteConta(const QString& caminho, const LimitesPacote& limites = {});
    ~PacoteConta();
    PacoteConta(const PacoteConta&) = delete;
    PacoteConta& operator=(const PacoteConta&) = delete;

    const ManifestoPacote& manifesto() const { return m_manifesto; }
    // caminho_banco_usuario of the package's login name: the file the import writes.
    const QString& arquivo_local() const { return m_arquivo_local; }

    // Extracts financeiro.db beside arquivo_local() under a temporary name
    // and checks that it is a finance database that opens as the store opens
    // it (which brings an older file's shape up to date). Done once; later
    // calls do nothing.
    void extrair_financeiro();
    // The extracted file; empty before extrair_financeiro.
    const QString& arquivo_extraido() const { return m_extraido; }
    // After the import put the extracted file in place: nothing to remove.
    void entregar() { m_extraido.clear(); }

private:
    struct Zip;
    std::unique_ptr<Zip> m_zip;
    LimitesPacote m_limites;
    ManifestoPacote m_manifesto;
    QString m_arquivo_local;
    QString m_extraido;
};

// Where the package stands against this computer, for the questions the
// window asks before importing.
struct SituacaoImportacao {
    QString nome_login;     // the package's
    QString arquivo_local;  // caminho_banco_usuario(nome_login)
    bool arquivo_local_existe = false;
    // The account of this computer whose name is the package's, in full
    // lower case, as the login finds it.
    std::optional<RegistroConta> conta_existente;
    // The package is the account the window is logged in to (by name, by
    // account or by finance file): its file cannot be replaced while in use.
    bool mesma_conta_atual = false;
    // The local file exists and the package's gerado_em is present and not
    // later than the file's modification time (both as local ISO texts).
    bool nada_a_atualizar = false;

    // Replacing an account that exists here needs the password of one of its
    // people or the administrator password.
    bool pede_senha() const { return conta_existente.has_value(); }
    // Something of this computer would be replaced.
    bool substitui() const { return arquivo_local_existe || conta_existente.has_value(); }
};

SituacaoImportacao situacao_importacao(AuthManager& auth, const ManifestoPacote& manifesto,
                                       const RegistroAcesso& atual);
// Throws the sentence that refuses the account the window is logged in to
// when `situacao` is that account.
void recusar_mesma_conta(const SituacaoImportacao& situacao);

// The local file's modification time as the comparison with gerado_em reads
// it: local ISO to the second, with the milliseconds when it has some.
QString momento_arquivo(const QString& caminho);

// Imports the package: refuses the account the window is logged in to;
// when the package's account exists here, refuses unless `senha` is the
// password of one of its people or the administrator password; extracts and
// checks the finance file; checks the users store (internal user names free
// or the replaced account's, the finance file no other account's); keeps a
// dated copy of the local file in the backup folder; then one users-store
// transaction writes the account and its people, the extracted file is
// renamed over the local one, and the transaction commits. A failed commit
// puts the old file back from its copy. Returns the account id.
qint64 importar_conta(AuthManager& auth, PacoteConta& pacote, const RegistroAcesso& atual,
                      const QString& senha = QString());

}  // namespace ourivel
