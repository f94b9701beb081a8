// Storage faults on real files: a finance or users file that is read-only,
// locked by another connection past the busy wait, truncated or with bytes
// changed, and a data folder on a full disk. Each must end in a Portuguese
// sentence saying what happened, with the file as it was: nothing written
// half-way, a good file never replaced by a broken one.
#include "apoio_confiabilidade.h"

#include "auth/auth_manager.h"
#include "common/erro.h"
#include "common/sqlite.h"
#include "demo/dados_demo.h"
#include "local/arquivos.h"
#include "store/banco.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <linux/capability.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <csignal>
#include <functional>
#include <iostream>

using namespace ourivel;
using namespace ourivel::teste;

namespace {

QByteArray resumo_bytes(const QString& caminho) {
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

void abrir(const QString& caminho, bool usuarios) {
    if (usuarios)
        AuthManager{caminho};
    else
        Banco{caminho};
}

// The error an action ends in, or nothing when it returned.
std::optional<Erro> erro_de(const std::function<void()>& acao) {
    try {
        acao();
    } catch (const ErroBanco& e) {
        if (qEnvironmentVariableIsSet("OURIVEL_DETALHE")) std::cerr << "detalhe: " << e.detalhe().toStdString() << "\n";
        return e;
    } catch (const Erro& e) {
        return e;
    }
    return std::nullopt;
}

// Root writes any file whatever its mode: while this lives, the calling thread
// (the one the store runs on) has no override of file permissions, as any
// person's program would. Capabilities are per thread and are given back at
// the end.
class SemSobreposicaoDePermissoes {
public:
    SemSobreposicaoDePermissoes() {
        if (geteuid() != 0) return;
        m_cabecalho.version = _LINUX_CAPABILITY_VERSION_3;
        m_cabecalho.pid = 0;
        if (syscall(SYS_capget, &m_cabecalho, m_antes) != 0) return;
        __user_cap_data_struct agora[2] = {m_antes[0], m_antes[1]};
        agora[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER));
        m_ativo = syscall(SYS_capset, &m_cabecalho, agora) == 0;
    }
    ~SemSobreposicaoDePermissoes() {
        if (m_ativo) syscall(SYS_capset, &m_cabecalho, m_antes);
    }
    // False when root could not give up the override (the mode then means nothing).
    bool valido() const { return geteuid() != 0 || m_ativo; }

private:
    __user_cap_header_struct m_cabecalho{};
    __user_cap_data_struct m_antes[2]{};
    bool m_ativo = false;
};

class Armazenamento : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_pasta.isValid());
        db::definir_espera_por_trava_ms(300);
        m_financeiro = m_pasta.filePath(QStringLiteral("financeiro.db"));
        m_usuarios = m_pasta.filePath(QStringLiteral("usuarios.db"));
        {
            Banco b(m_financeiro);
            b.usuario_atual = QStringLiteral("Ana");
            ParametrosDemo p;
            p.despesas = 1500;
            p.contas = 8;
            p.formulas = 5;
            p.cartoes = 3;
            p.anos = 1;
            preencher_dados_demo(b, p);
        }
        Banco{m_financeiro};
        AuthManager(m_usuarios)
            .criar_conta_com_pessoas(QStringLiteral("Casa"), {{QStringLiteral("Rita"), QStringLiteral("rita1234"),
                                                               QStringLiteral("rita1234")}});
    }
    void TearDown() override {
        QFile::setPermissions(m_pasta.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        db::definir_espera_por_trava_ms(db::ESPERA_POR_TRAVA_PADRAO_MS);
    }

    // Writes that reach many pages, so that a full disk or a lock stops them
    // midway: every open expense paid, and a transfer with its ledger entry.
    static void gravar_financeiro(const QString& caminho) {
        Banco b(caminho);
        b.usuario_atual = QStringLiteral("Bruno");
        std::vector<qint64> ids;
        for (const db::Linha& d : b.listar_despesas()) ids.push_back(d.inteiro(QStringLiteral("id")));
        b.definir_status_varias(ids, QStringLiteral("Pago no Dinheiro"));
        const std::vector<db::Linha> contas = b.listar_saldos();
        b.transferir_saldo(contas[0].texto(QStringLiteral("nome")), contas[1].texto(QStringLiteral("nome")), 0.01);
    }
    static void gravar_usuarios(const QString& caminho) {
        AuthManager(caminho).criar_conta_com_pessoas(
            QStringLiteral("Outra Casa"),
            {{QStringLiteral("Zé"), QStringLiteral("ze123456"), QStringLiteral("ze123456")},
             {QStringLiteral("Lia"), QStringLiteral("lia12345"), QStringLiteral("lia12345")}});
    }

    QTemporaryDir m_pasta;
    QString m_financeiro;
    QString m_usuarios;
};

struct Alvo {
    const char* nome;
    bool usuarios;
};
const Alvo ALVOS[] = {{"financeiro", false}, {"usuarios", true}};

// The file as it was, byte for byte, and its rules kept.
#define ESPERAR_INTACTO(caminho, usuarios, resumo, contexto)                                              \
    do {                                                                                                  \
        EXPECT_EQ(resumo_bytes(caminho), resumo) << contexto;                                             \
        const QStringList f = usuarios ? invariantes_usuarios(caminho) : invariantes_financeiro(caminho); \
        EXPECT_TRUE(f.isEmpty()) << contexto << ": " << f.join(u'\n').toStdString();                      \
    } while (0)

TEST_F(Armazenamento, SomenteLeituraRecusaComAFraseENaoMudaNada) {
    for (const Alvo& alvo : ALVOS) {
        const QString caminho = alvo.usuarios ? m_usuarios : m_financeiro;
        const QByteArray antes = resumo_bytes(caminho);
        ASSERT_TRUE(QFile::setPermissions(caminho, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
        std::optional<Erro> e;
        {
            SemSobreposicaoDePermissoes sem;
            ASSERT_TRUE(sem.valido()) << "não consegui deixar de ser root para o teste";
            e = erro_de([&] { abrir(caminho, alvo.usuarios); });
        }
        QFile::setPermissions(caminho, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        ASSERT_TRUE(e) << alvo.nome;
        EXPECT_TRUE(e->mensagem().contains(QStringLiteral("somente leitura"))) << alvo.nome << ": " << e->what();
        EXPECT_TRUE(frase_em_portugues(e->mensagem())) << e->what();
        ESPERAR_INTACTO(caminho, alvo.usuarios, antes, alvo.nome);
    }
}

// A folder where no journal can be made: the file opens, its first write is
// refused whole.
TEST_F(Armazenamento, PastaSomenteLeituraRecusaAGravacaoInteira) {
    for (const Alvo& alvo : ALVOS) {
        const QString caminho = alvo.usuarios ? m_usuarios : m_financeiro;
        const QByteArray antes = resumo_bytes(caminho);
        ASSERT_TRUE(QFile::setPermissions(m_pasta.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        std::optional<Erro> e;
        {
            SemSobreposicaoDePermissoes sem;
            ASSERT_TRUE(sem.valido());
            e = erro_de([&] { alvo.usuarios ? gravar_usuarios(caminho) : gravar_financeiro(caminho); });
        }
        QFile::setPermissions(m_pasta.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        ASSERT_TRUE(e) << alvo.nome;
        EXPECT_TRUE(frase_em_portugues(e->mensagem())) << alvo.nome << ": " << e->what();
        ESPERAR_INTACTO(caminho, alvo.usuarios, antes, alvo.nome);
    }
}

// Another program holds the file past the wait: for reading and writing
// (an exclusive lock), or for writing only (a write of its own under way).
TEST_F(Armazenamento, TravadoAlemDaEsperaRecusaComAFrase) {
    struct {
        const char* nome;
        const char* trava;
        bool ja_aberto;  // the store opened before the lock was taken
    } casos[] = {
        {"exclusiva na abertura", "BEGIN EXCLUSIVE", false},
        {"gravação de outro na gravação", "BEGIN IMMEDIATE", true},
    };
    for (const Alvo& alvo : ALVOS)
        for (const auto& caso : casos) {
            const QString caminho = alvo.usuarios ? m_usuarios : m_financeiro;
            const QString nome = QString::fromLatin1(alvo.nome) + QStringLiteral(", ") + QString::fromLatin1(caso.nome);
            const Retrato antes = retratar(caminho);
            std::optional<Erro> e;
            {
                std::unique_ptr<Banco> banco;
                std::unique_ptr<AuthManager> auth;
                if (caso.ja_aberto) {
                    if (alvo.usuarios)
                        auth = std::make_unique<AuthManager>(caminho);
                    else
                        banco = std::make_unique<Banco>(caminho);
                }
                db::Conexao outro(caminho);
                outro.executar_script(QString::fromLatin1(caso.trava));
                e = erro_de([&] {
                    if (alvo.usuarios && auth)
                        auth->criar_conta_com_pessoas(
                            QStringLiteral("Outra Casa"),
                            {{QStringLiteral("Zé"), QStringLiteral("ze123456"), QStringLiteral("ze123456")}});
                    else if (banco)
                        banco->transferir_saldo(banco->listar_saldos()[0].texto(QStringLiteral("nome")),
                                                banco->listar_saldos()[1].texto(QStringLiteral("nome")), 0.01);
                    else
                        abrir(caminho, alvo.usuarios);
                });
                outro.executar_script(QStringLiteral("ROLLBACK"));
            }
            ASSERT_TRUE(e) << nome.toStdString();
            EXPECT_EQ(e->mensagem(), QStringLiteral("O arquivo de dados está em uso por outra janela. Tente de novo "
                                                    "em instantes."))
                << nome.toStdString();
            EXPECT_TRUE(retratar(caminho) == antes) << nome.toStdString();
        }
}

// A damaged file is refused with the damage named, or its damage stays
// visible to the engine's check; it is never emptied nor started afresh.
TEST_F(Armazenamento, ArquivoDanificadoNaoEhRefeitoNemGravado) {
    struct {
        const char* nome;
        std::function<void(QByteArray&)> estragar;
    } casos[] = {
        {"truncado na metade", [](QByteArray& b) { b.truncate(b.size() / 2); }},
        {"truncado no cabeçalho", [](QByteArray& b) { b.truncate(60); }},
        {"cabeçalho trocado", [](QByteArray& b) { b.replace(0, 16, QByteArray(16, 'x')); }},
        {"bytes trocados no meio",
         [](QByteArray& b) {
             for (qsizetype i = b.size() / 3; i < b.size() * 2 / 3; i += 509) b[i] = char(b[i] ^ 0x5a);
         }},
        {"páginas de zeros", [](QByteArray& b) { b.replace(8192, 16384, QByteArray(16384, '\0')); }},
    };
    for (const Alvo& alvo : ALVOS)
        for (const auto& caso : casos) {
            const QString nome = QString::fromLatin1(alvo.nome) + QStringLiteral(", ") + QString::fromUtf8(caso.nome);
            const QString original = alvo.usuarios ? m_usuarios : m_financeiro;
            const QString caminho = m_pasta.filePath(QStringLiteral("danificado.db"));
            QFile::remove(caminho);
            QFile f(original);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            QByteArray bytes = f.readAll();
            caso.estragar(bytes);
            ASSERT_TRUE(gravar_arquivo_atomico(caminho, bytes));
            const QByteArray antes = resumo_bytes(caminho);
            // The opening, then what the first screens read.
            std::optional<Erro> e = erro_de([&] { abrir(caminho, alvo.usuarios); });
            const bool abriu = !e;
            if (abriu) {
                e = erro_de([&] {
                    if (alvo.usuarios) {
                        (void)AuthManager(caminho).login_por_senha(QStringLiteral("casa"), QStringLiteral("rita1234"));
                    } else {
                        Banco b(caminho);
                        (void)b.listar_despesas();
                        (void)b.totais();
                    }
                });
            }
            if (e) EXPECT_TRUE(frase_em_portugues(e->mensagem())) << nome.toStdString() << ": " << e->what();
            // A refused opening leaves the file exactly as it was, for whoever
            // rescues it.
            if (!abriu) EXPECT_EQ(resumo_bytes(caminho), antes) << nome.toStdString();
            // Damage that the reads happen not to reach may go unseen here
            // (the check of the whole file finds it), but the engine's own
            // check must not be fooled by what was written since.
            if (!e) {
                db::Conexao c(caminho);
                EXPECT_NE(c.escalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"))
                    << nome.toStdString() << ": aberto sem erro e dado como íntegro";
            }
            // Never emptied nor started afresh.
            EXPECT_GE(QFileInfo(caminho).size(), bytes.size()) << nome.toStdString();
        }
}

// A data folder on a full disk: a small file system of its own where the
// machine lets the test mount one (in a mount namespace of this process, gone
// when it ends), else a file-size limit on this process.
class DiscoCheio : public Armazenamento {
protected:
    void SetUp() override {
        Armazenamento::SetUp();
        m_montagem = m_pasta.filePath(QStringLiteral("disco"));
        QDir().mkpath(m_montagem);
        // OURIVEL_DISCO_CHEIO_POR_LIMITE tries the limit where a mount works too.
        m_tmpfs = !qEnvironmentVariableIsSet("OURIVEL_DISCO_CHEIO_POR_LIMITE") && unshare(CLONE_NEWNS) == 0 &&
                  mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
                  mount("tmpfs", QFile::encodeName(m_montagem).constData(), "tmpfs", 0, "size=4m") == 0;
        for (const QString& n : {QStringLiteral("financeiro.db"), QStringLiteral("usuarios.db")})
            ASSERT_TRUE(QFile::copy(m_pasta.filePath(n), m_montagem + u'/' + n));
        if (m_tmpfs) {
            // Fill what is left but a few pages.
            QFile enchimento(m_montagem + QStringLiteral("/enchimento"));
            ASSERT_TRUE(enchimento.open(QIODevice::WriteOnly));
            const QByteArray bloco(4096, 'x');
            while (enchimento.write(bloco) == bloco.size()) {
            }
            enchimento.close();
            enchimento.resize(enchimento.size() - 3 * 4096);
        }
        std::cout << "[disco cheio] " << (m_tmpfs ? "tmpfs de 4 MiB" : "RLIMIT_FSIZE de 8 KiB") << "\n";
    }
    void TearDown() override {
        if (m_tmpfs) umount2(QFile::encodeName(m_montagem).constData(), MNT_DETACH);
        Armazenamento::TearDown();
    }

    // Runs `acao` with the disk full.
    std::optional<Erro> cheio(const std::function<void()>& acao) {
        if (m_tmpfs) return erro_de(acao);
        getrlimit(RLIMIT_FSIZE, &m_sem_limite);
        const auto sinal = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limite = m_sem_limite;
        limite.rlim_cur = 8 * 1024;
        setrlimit(RLIMIT_FSIZE, &limite);
        std::optional<Erro> e = erro_de(acao);
        setrlimit(RLIMIT_FSIZE, &m_sem_limite);
        std::signal(SIGXFSZ, sinal);
        return e;
    }
    // Inside cheio(): room again, as when another program frees some.
    void liberar_espaco() {
        if (m_tmpfs)
            QFile::resize(m_montagem + QStringLiteral("/enchimento"), 0);
        else
            setrlimit(RLIMIT_FSIZE, &m_sem_limite);
    }

    rlimit m_sem_limite{};

    QString m_montagem;
    bool m_tmpfs = false;
};

TEST_F(DiscoCheio, GravacaoRecusadaInteiraComAFrase) {
    for (const Alvo& alvo : ALVOS) {
        const QString caminho = m_montagem + (alvo.usuarios ? QStringLiteral("/usuarios.db") : "/financeiro.db");
        const Retrato antes = retratar(caminho);
        const std::optional<Erro> e =
            cheio([&] { alvo.usuarios ? gravar_usuarios(caminho) : gravar_financeiro(caminho); });
        ASSERT_TRUE(e) << alvo.nome << ": a gravação passou com o disco cheio";
        EXPECT_TRUE(frase_em_portugues(e->mensagem())) << alvo.nome << ": " << e->what();
        EXPECT_TRUE(e->mensagem().contains(QStringLiteral("disco"))) << alvo.nome << ": " << e->what();
        EXPECT_TRUE(retratar(caminho) == antes) << alvo.nome;
        const QStringList f = alvo.usuarios ? invariantes_usuarios(caminho) : invariantes_financeiro(caminho);
        EXPECT_TRUE(f.isEmpty()) << alvo.nome << ": " << f.join(u'\n').toStdString();
    }
}

// The engine rolls a whole transaction back by itself when the disk fills
// mid-way. A caller that catches that failure and goes on (one lot of many, a
// dividend still recorded) must not then write in autocommit, where every
// statement would commit alone: half of the operation.
TEST_F(DiscoCheio, DepoisDeODiscoDesfazerATransacaoNadaGravaSozinho) {
    const QString caminho = m_montagem + QStringLiteral("/financeiro.db");
    db::Conexao c(caminho);
    const QString inserir = QStringLiteral(
        "INSERT INTO movimentacoes (tipo, descricao, data_movimento, criado_em) VALUES ('t', ?, 'd', 'c')");
    const qint64 antes = c.escalar(QStringLiteral("SELECT count(*) FROM movimentacoes")).toLongLong();
    bool desfeita = false;
    std::optional<Erro> depois;
    const std::optional<Erro> fim = cheio([&] {
        db::Transacao t(c);
        c.executar(inserir, {QStringLiteral("antes")});
        try {
            for (int i = 0; i < 64; ++i) c.executar(inserir, {QString(64 * 1024, QChar(u'a' + i % 26))});
        } catch (const ErroBanco&) {
            // As the callers that go on do.
        }
        desfeita = sqlite3_get_autocommit(c.bruto()) != 0;
        // The small writes that follow would fit now.
        liberar_espaco();
        depois = erro_de([&] {
            db::Transacao lote(c);
            c.executar(inserir, {QStringLiteral("depois")});
            lote.confirmar();
            c.executar(inserir, {QStringLiteral("fim")});
        });
        t.confirmar();
    });
    if (!desfeita) GTEST_SKIP() << "o motor não desfez a transação neste disco";
    EXPECT_TRUE(depois) << "gravou depois de a transação ter sido desfeita";
    ASSERT_TRUE(fim);
    EXPECT_TRUE(frase_em_portugues(fim->mensagem())) << fim->what();
    if (depois) EXPECT_TRUE(frase_em_portugues(depois->mensagem())) << depois->what();
    EXPECT_EQ(c.escalar(QStringLiteral("SELECT count(*) FROM movimentacoes")).toLongLong(), antes);
}

// A file written whole (settings, recovery codes) keeps its old content when
// the new one does not fit.
TEST_F(DiscoCheio, ArquivoGravadoInteiroGuardaOAnterior) {
    const QString caminho = m_montagem + QStringLiteral("/config.ini");
    ASSERT_TRUE(gravar_arquivo_atomico(caminho, "[geral]\nvalor=1\n"));
    const QByteArray grande(1024 * 1024, 'y');
    bool gravou = true;
    EXPECT_FALSE(cheio([&] { gravou = gravar_arquivo_atomico(caminho, grande); }));
    EXPECT_FALSE(gravou);
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("[geral]\nvalor=1\n"));
    const QStringList restos = QDir(m_montagem).entryList({QStringLiteral("config.ini*")}, QDir::Files | QDir::Hidden);
    EXPECT_EQ(restos, QStringList{QStringLiteral("config.ini")}) << "um arquivo temporário ficou para trás";
}

}  // namespace
