#include "pacote/pacote_conta.h"

#include "auth/senha_admin.h"
#include "common/erro.h"
#include "common/sqlite.h"
#include "common/valores.h"
#include "importadores/leitor_zip.h"
#include "local/caminhos.h"
#include "local/privacidade.h"
#include "startup/core/bancos_legados.h"
#include "startup/core/caminho_fs.h"
#include "store/banco.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <zip.h>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

#include <algorithm>

namespace ourivel {

namespace {

using importadores::ErroZip;
using importadores::LeitorZip;
using importadores::OpcoesZip;

const QString MSG_NAO_PARECE_BACKUP =
    QStringLiteral("Esse arquivo não parece ser um backup válido do Ourivel (.zip/.ovk).");
const QString MSG_MESMA_CONTA = QStringLiteral(
    "Esse backup é da MESMA conta em que você está logado agora -- não dá pra substituir o banco enquanto está em "
    "uso. Saia (\"Sair para login\") e importe de novo.");
const QString MSG_FINANCEIRO_INVALIDO =
    QStringLiteral("O financeiro.db desse backup não é um banco de dados financeiro do Ourivel -- arquivo corrompido.");

// The tables of which a finance file made by any version of the program has
// at least one; an unrelated database has none.
const QString TABELAS_FINANCEIRAS[] = {QStringLiteral("saldos"), QStringLiteral("despesas"), QStringLiteral("cartoes"),
                                       QStringLiteral("historico")};

// The fastest deflate level: on a five-year finance file it takes half the
// time of the default level for a package about a quarter larger.
constexpr int NIVEL_COMPRESSAO = 1;

QString nativo(const QString& caminho) {
    return QDir::toNativeSeparators(caminho);
}

QString megabytes(qint64 bytes) {
    return QStringLiteral("%1 MB").arg(bytes / (1024 * 1024));
}

[[noreturn]] void falha_leitura(const QString& motivo) {
    throw Erro(QStringLiteral("Não consegui ler esse backup: ") + motivo + QStringLiteral("."));
}

// Two names of one file, once both exist.
bool mesmo_arquivo_existente(const QString& a, const QString& b) {
    const QString ca = QFileInfo(a).canonicalFilePath();
    return !ca.isEmpty() && ca == QFileInfo(b).canonicalFilePath();
}

void remover_banco(const QString& caminho) {
    QFile::remove(caminho + QStringLiteral("-journal"));
    QFile::remove(caminho);
}

// The file is a finance database and opens as the store opens it: checked
// on the engine's own terms, then opened by the store, whose opening brings
// an older shape up to date and refuses what it cannot.
void verificar_banco_financeiro(const QString& caminho) {
    try {
        {
            db::Conexao conexao(caminho);
            if (conexao.escalar(QStringLiteral("PRAGMA quick_check")).toString() != QLatin1String("ok"))
                throw Erro(MSG_FINANCEIRO_INVALIDO);
            if (std::none_of(std::begin(TABELAS_FINANCEIRAS), std::end(TABELAS_FINANCEIRAS),
                             [&](const QString& t) { return conexao.tabela_existe(t); }))
                throw Erro(MSG_FINANCEIRO_INVALIDO);
        }
        Banco banco(caminho);
    } catch (const Erro& e) {
        if (e.mensagem() == MSG_FINANCEIRO_INVALIDO) throw;
        throw Erro(MSG_FINANCEIRO_INVALIDO.chopped(1) + QStringLiteral(" (") + e.mensagem() + QStringLiteral(")"));
    }
}

// A copy of the local file in the backup folder, under a dated name that
// never overwrites an earlier one. A database is copied through the engine
// (one committed state even if another program writes it); a file that is
// not a database at all is kept byte for byte, since it may be all that is
// left of someone's data. A file another program holds is not replaced.
QString guardar_copia(const QString& local) {
    const auto recusar = [&](const QString& motivo) {
        return Erro(QStringLiteral("Não consegui guardar uma cópia do arquivo atual dessa conta (%1) antes de "
                                   "substituí-lo: %2. Nada foi alterado.")
                        .arg(nativo(local), motivo));
    };
    if (!criar_pasta_privada(pasta_backups()))
        throw recusar(QStringLiteral("não consegui criar a pasta ") + nativo(pasta_backups()));
    const QString copia = nome_backup(QDir(pasta_backups()).filePath(QFileInfo(local).fileName()));
    const LeituraBanco leitura = ler_registros_financeiro(local, true, db::espera_por_trava_ms());
    if (leitura.estado == LeituraBanco::Estado::Danificado) {
        QString erro;
        if (!copiar_arquivo_com_datas(local, copia, &erro)) throw recusar(erro);
        return copia;
    }
    // Gone since the caller looked: nothing to keep.
    if (leitura.estado == LeituraBanco::Estado::Ausente && leitura.erro.isEmpty()) return QString();
    if (leitura.estado != LeituraBanco::Estado::Lido) throw recusar(leitura.erro);
    try {
        copiar_banco(local, copia, db::espera_por_trava_ms());
    } catch (const Erro& e) {
        throw recusar(e.mensagem());
    }
    return copia;
}

// After a failed commit: the file that was replaced comes back from its copy,
// or the new file goes when there was none.
void desfazer_substituicao(const QString& local, const QString& copia, const Erro& causa) {
    if (copia.isEmpty()) {
        remover_banco(local);
        return;
    }
    QString erro;
    if (!copiar_arquivo_com_datas(copia, local, &erro))
        throw Erro(causa.mensagem() + QStringLiteral(" O arquivo anterior da conta ficou guardado em: ") +
                   nativo(copia));
}

// The zip under construction; discarded (the destination untouched) unless closed.
class EscritorZip {
public:
    explicit EscritorZip(const QString& destino) : m_destino(destino) {
        int codigo = 0;
        m_zip = zip_open(QFile::encodeName(destino).constData(), ZIP_CREATE | ZIP_TRUNCATE, &codigo);
        if (!m_zip) {
            zip_error_t erro;
            zip_error_init_with_code(&erro, codigo);
            const QString texto = QString::fromUtf8(zip_error_strerror(&erro));
            zip_error_fini(&erro);
            throw falha(texto);
        }
    }
    ~EscritorZip() {
        if (m_zip) zip_discard(m_zip);
    }
    EscritorZip(const EscritorZip&) = delete;
    EscritorZip& operator=(const EscritorZip&) = delete;

    // `dados` must live until fechar().
    void adicionar_bytes(const char* nome, const QByteArray& dados) {
        adicionar(nome, zip_source_buffer(m_zip, dados.constData(), zip_uint64_t(dados.size()), 0));
    }
    void adicionar_arquivo(const char* nome, const QString& caminho) {
        adicionar(nome, zip_source_file(m_zip, QFile::encodeName(caminho).constData(), 0, -1));
    }
    // libzip writes everything here, into a temporary file it renames over
    // the destination: a failure leaves an older file as it was.
    void fechar() {
        if (zip_close(m_zip) != 0) throw falha(QString::fromUtf8(zip_strerror(m_zip)));
        m_zip = nullptr;
    }

private:
    void adicionar(const char* nome, zip_source_t* fonte) {
        if (!fonte) throw falha(QString::fromUtf8(zip_strerror(m_zip)));
        const zip_int64_t i = zip_file_add(m_zip, nome, fonte, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
        if (i < 0) {
            zip_source_free(fonte);
            throw falha(QString::fromUtf8(zip_strerror(m_zip)));
        }
        if (zip_set_file_compression(m_zip, zip_uint64_t(i), ZIP_CM_DEFLATE, NIVEL_COMPRESSAO) != 0)
            throw falha(QString::fromUtf8(zip_strerror(m_zip)));
    }
    Erro falha(const QString& motivo) const {
        return Erro(QStringLiteral("Não consegui gravar o backup em:\n") + nativo(m_destino) +
                    QStringLiteral("\n\nErro: ") + motivo);
    }

    QString m_destino;
    zip_t* m_zip = nullptr;
};

}  // namespace

QString pasta_backups() {
    return QDir(pasta_dados_app()).filePath(QStringLiteral("backups"));
}

RegistroConta conta_para_exportar(AuthManager& auth, qint64 conta_id) {
    if (conta_id == 0) throw Erro(QStringLiteral("Não consegui identificar a conta atual."));
    const std::optional<RegistroConta> conta = auth.obter_conta(conta_id);
    if (!conta) throw Erro(QStringLiteral("Conta não encontrada."));
    if (!QFileInfo(conta->db_path).isFile()) throw Erro(QStringLiteral("Arquivo de dados financeiros não encontrado."));
    return *conta;
}

ManifestoPacote manifesto_da_conta(AuthManager& auth, qint64 conta_id) {
    const RegistroConta conta = conta_para_exportar(auth, conta_id);
    ManifestoPacote m;
    m.nome_login = conta.nome_login;
    m.limite_acessos = conta.limite_acessos;
    m.gerado_em = agora_iso();
    m.acessos = auth.acessos_para_pacote(conta_id);
    return m;
}

void exportar_conta(AuthManager& auth, qint64 conta_id, const QString& destino) {
    const ManifestoPacote manifesto = manifesto_da_conta(auth, conta_id);
    const QString db_path = conta_para_exportar(auth, conta_id).db_path;
    if (na_pasta_dados(destino))
        throw Erro(QStringLiteral("Escolha uma pasta fora da pasta de dados do Ourivel para salvar o backup."));

    // The copy waits in a private folder of the data folder, never beside
    // the destination, which may be a shared or synchronised folder.
    criar_pasta_privada(pasta_dados_app());
    QTemporaryDir temporaria(QDir(pasta_dados_app()).filePath(QStringLiteral("exportacao_XXXXXX")));
    if (!temporaria.isValid())
        throw Erro(QStringLiteral("Não consegui criar uma pasta temporária em ") + nativo(pasta_dados_app()) +
                   QStringLiteral(": ") + temporaria.errorString());
    const QString copia = temporaria.filePath(QLatin1String(ENTRADA_FINANCEIRO));
    try {
        copiar_banco(db_path, copia, db::espera_por_trava_ms());
    } catch (const Erro& e) {
        throw Erro(QStringLiteral("Não consegui copiar os dados financeiros da conta: ") + e.mensagem() +
                   QStringLiteral("."));
    }

    const QByteArray json = escrever_manifesto(manifesto);
    EscritorZip zip(destino);
    zip.adicionar_bytes(ENTRADA_MANIFESTO, json);
    zip.adicionar_arquivo(ENTRADA_FINANCEIRO, copia);
    zip.fechar();
}

// ---- reading a package ----

struct PacoteConta::Zip {
    std::unique_ptr<LeitorZip> leitor;
};

PacoteConta::PacoteConta(const QString& caminho, const LimitesPacote& limites)
    : m_zip(std::make_unique<Zip>()), m_limites(limites) {
    OpcoesZip opcoes;
    opcoes.recusar_nomes_inseguros = true;
    opcoes.maximo_por_entrada = std::max(limites.maximo_manifesto, limites.maximo_financeiro);
    opcoes.maximo_total = limites.maximo_manifesto + limites.maximo_financeiro;
    try {
        m_zip->leitor = std::make_unique<LeitorZip>(caminho, opcoes);
    } catch (const ErroZip& e) {
        falha_leitura(e.mensagem());
    }
    LeitorZip& zip = *m_zip->leitor;
    const QString manifesto = QLatin1String(ENTRADA_MANIFESTO);
    const QString financeiro = QLatin1String(ENTRADA_FINANCEIRO);
    if (!zip.contem(manifesto) || !zip.contem(financeiro)) throw Erro(MSG_NAO_PARECE_BACKUP);
    // The declared sizes refuse an honest oversized archive at once; the
    // bytes actually inflated are capped below whatever they declare.
    const auto declarado = [&](const QString& nome) {
        return zip.entradas()[size_t(*zip.indice(nome))].tamanho_declarado;
    };
    if (declarado(manifesto) > limites.maximo_manifesto)
        falha_leitura(QStringLiteral("o manifest.json passa de %1 -- recusado por segurança")
                          .arg(megabytes(limites.maximo_manifesto)));
    if (declarado(financeiro) > limites.maximo_financeiro)
        falha_leitura(QStringLiteral("o financeiro.db passa de %1 -- recusado por segurança")
                          .arg(megabytes(limites.maximo_financeiro)));

    QByteArray json;
    try {
        std::unique_ptr<importadores::EntradaZip> entrada = zip.abrir(manifesto);
        json = entrada->read(limites.maximo_manifesto + 1);
        entrada->verificar();
    } catch (const ErroZip& e) {
        falha_leitura(e.mensagem());
    }
    if (json.size() > limites.maximo_manifesto)
        falha_leitura(QStringLiteral("o manifest.json descomprime para mais de %1 -- recusado por segurança "
                                     "(possível zip bomb)")
                          .arg(megabytes(limites.maximo_manifesto)));
    m_manifesto = ler_manifesto(json);
    m_arquivo_local = caminho_banco_usuario(m_manifesto.nome_login);
}

PacoteConta::~PacoteConta() {
    if (!m_extraido.isEmpty()) remover_banco(m_extraido);
}

void PacoteConta::extrair_financeiro() {
    if (!m_extraido.isEmpty()) return;
    const QString pasta = QFileInfo(m_arquivo_local).absolutePath();
    criar_pasta_privada(pasta);
    // Beside the file it will become, so that putting it in place is one rename.
    QTemporaryFile arquivo(m_arquivo_local + QStringLiteral(".importacao_XXXXXX"));
    arquivo.setAutoRemove(false);
    if (!arquivo.open())
        throw Erro(QStringLiteral("Não consegui criar um arquivo temporário em ") + nativo(pasta) +
                   QStringLiteral(": ") + arquivo.errorString());
    const QString caminho = arquivo.fileName();
    try {
        try {
            m_zip->leitor->copiar(QLatin1String(ENTRADA_FINANCEIRO), arquivo);
        } catch (const ErroZip& e) {
            falha_leitura(e.mensagem());
        }
        if (!arquivo.flush())
            throw Erro(QStringLiteral("Não consegui gravar em ") + nativo(caminho) + QStringLiteral(": ") +
                       arquivo.errorString());
#ifdef Q_OS_UNIX
        // On disk before it can replace anything: a crash after the rename
        // must not leave an empty finance file.
        ::fsync(arquivo.handle());
#endif
        arquivo.close();
        verificar_banco_financeiro(caminho);
    } catch (...) {
        arquivo.close();
        remover_banco(caminho);
        throw;
    }
    m_extraido = caminho;
}

// ---- importing ----

QString momento_arquivo(const QString& caminho) {
    const QDateTime m = QFileInfo(caminho).lastModified();
    if (!m.isValid()) return QString();
    return m.toString(m.time().msec() ? QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")
                                      : QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
}

SituacaoImportacao situacao_importacao(AuthManager& auth, const ManifestoPacote& manifesto,
                                       const RegistroAcesso& atual) {
    SituacaoImportacao s;
    s.nome_login = manifesto.nome_login.trimmed();
    s.arquivo_local = caminho_banco_usuario(s.nome_login);
    const QFileInfo info(s.arquivo_local);
    s.arquivo_local_existe = info.exists() || info.isSymLink();
    s.conta_existente = auth.conta_por_nome_login(s.nome_login);
    s.mesma_conta_atual =
        (!atual.nome_login.trimmed().isEmpty() && atual.nome_login.trimmed().toLower() == s.nome_login.toLower()) ||
        (atual.conta_id != 0 && s.conta_existente && s.conta_existente->id == atual.conta_id) ||
        (!atual.db_path.isEmpty() && mesmo_arquivo_existente(atual.db_path, s.arquivo_local));
    s.nada_a_atualizar = s.arquivo_local_existe && !manifesto.gerado_em.isEmpty() &&
                         !(manifesto.gerado_em > momento_arquivo(s.arquivo_local));
    return s;
}

void recusar_mesma_conta(const SituacaoImportacao& situacao) {
    if (situacao.mesma_conta_atual) throw Erro(MSG_MESMA_CONTA);
}

qint64 importar_conta(AuthManager& auth, PacoteConta& pacote, const RegistroAcesso& atual, const QString& senha) {
    const ManifestoPacote& m = pacote.manifesto();
    const SituacaoImportacao s = situacao_importacao(auth, m, atual);
    recusar_mesma_conta(s);
    // Without this anyone logged in to one family could overwrite another
    // family's data and passwords on a shared computer.
    if (s.conta_existente && (senha.isEmpty() || !(auth._senha_em_uso_na_conta(s.conta_existente->id, senha) ||
                                                   conferir_senha_admin(senha))))
        throw Erro(QStringLiteral("Senha incorreta. Para substituir a conta \"%1\" deste computador, digite a senha "
                                  "de uma pessoa dessa conta ou a senha ADM. Nada foi alterado.")
                       .arg(s.conta_existente->nome_login));

    pacote.extrair_financeiro();
    ContaPacote conta;
    conta.nome_login = s.nome_login;
    conta.limite_acessos = m.limite_acessos;
    conta.db_path = s.arquivo_local;
    conta.acessos = m.acessos;
    if (s.conta_existente) conta.conta_substituida = s.conta_existente->id;
    auth.verificar_conta_de_pacote(conta);

    const QString copia = s.arquivo_local_existe ? guardar_copia(s.arquivo_local) : QString();
    conta.copia_anterior = copia;
    bool no_lugar = false;
    qint64 conta_id = 0;
    try {
        conta_id = auth.gravar_conta_de_pacote(conta, [&] {
            // A journal beside the file means another program is writing it
            // right now; the engine would later play that journal back into
            // the new file.
            if (QFileInfo::exists(s.arquivo_local + QStringLiteral("-journal")))
                throw Erro(
                    QStringLiteral("O arquivo de dados dessa conta está sendo gravado por outra janela ou "
                                   "programa. Feche-o e importe de novo. Nada foi alterado."));
            const QString falha = renomear_sobre(pacote.arquivo_extraido(), s.arquivo_local);
            if (!falha.isEmpty())
                throw Erro(QStringLiteral("Não consegui pôr os dados do backup no lugar de %1: %2. Nada foi alterado.")
                               .arg(nativo(s.arquivo_local), falha));
            no_lugar = true;
            pacote.entregar();
        });
    } catch (const Erro& e) {
        // The copy stays only when the old file could not be put back.
        if (no_lugar) desfazer_substituicao(s.arquivo_local, copia, e);
        if (!copia.isEmpty()) remover_banco(copia);
        throw;
    }
    tornar_privado(s.arquivo_local);
    return conta_id;
}

}  // namespace ourivel
