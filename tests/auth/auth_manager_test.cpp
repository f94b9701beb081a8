/*
 * Checks AuthManager against real SQLite files: creating accounts, logging in, re-hashing old
 * passwords, migrating older users files and reporting database failures. Most tests seed rows
 * through the fixture or criar_usuario, call the manager, then read the tables with plain SQL, so
 * that what was stored is judged apart from what the manager returns. The manager is opened by the
 * first auth() or conn() call, so a file that must look old has to be written before that.
 * Migration runs on opening, which is why some tests change rows and then call abrir() again. Case
 * tables put refusals before successes, because a success rewrites a cheap hash at 600000
 * iterations and slows later checks.
 */
#include "auth/auth_manager.h"

#include "auth_apoio.h"
#include "common/erro.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <optional>

namespace ourivel {
namespace {

using teste::AuthTeste;
using teste::hash_com_iteracoes;
using teste::hash_legado;
using teste::mensagem_de_erro;

// The user-visible texts are compared in full, so rewording one in the manager means changing it
// here too.
const QString MSG_SENHA_INCORRETA = QStringLiteral("Senha incorreta.");
const QString MSG_NAO_ENCONTRADO = QStringLiteral("Usuário não encontrado.");
const QString MSG_PREENCHA = QStringLiteral("Preencha o nome da conta e a senha.");

// ---- account creation ----

TEST_F(AuthTeste, CriarContaGuardaNomeEmMinusculasEEntraComOutraCaixa) {
    // Both names carry outer spaces and mixed case on purpose. The account name is trimmed and
    // lowered, so "  FAMILIA Silva " becomes "familia silva", while the display name is only
    // trimmed and "Papai" keeps its capital.
    const qint64 conta = auth().criar_usuario(QStringLiteral("  Papai "), QStringLiteral("  FAMILIA Silva "),
                                              QStringLiteral("senha1"), QStringLiteral("senha1"), 3);

    // The row is read straight from the table, so a mistake made alike when writing and reading
    // through the manager would still show.
    const auto c = conn().consultar_um(QStringLiteral("SELECT * FROM contas WHERE id = ?"), {conta});
    ASSERT_TRUE(c);
    EXPECT_EQ(c->texto(QStringLiteral("nome_login")), QStringLiteral("familia silva"));
    EXPECT_EQ(c->texto(QStringLiteral("db_path")), caminho_banco_usuario(QStringLiteral("familia silva")));
    EXPECT_EQ(c->inteiro(QStringLiteral("limite_acessos")), 3);
    // An exact time can be expected because SetUp fixes the clock at momento_padrao().
    EXPECT_EQ(c->texto(QStringLiteral("criado_em")), QStringLiteral("2026-06-20T10:30:00"));

    const auto a = conn().consultar_um(QStringLiteral("SELECT * FROM acessos WHERE conta_id = ?"), {conta});
    ASSERT_TRUE(a);
    // The internal user name is generated, not typed, so only its shape can be checked: the prefix
    // and 16 lowercase hex digits. It must not be taken from the account or display name.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^acesso_[0-9a-f]{16}$"))
                    .match(a->texto(QStringLiteral("username")))
                    .hasMatch());
    // 32 hex digits are 16 bytes of salt.
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^[0-9a-f]{32}$")).match(a->texto(QStringLiteral("salt"))).hasMatch());
    // The prefix fixes both the algorithm and the iteration count of new hashes. Raising the count
    // in the manager means changing this text and the one in LoginReescreveHashAntigoComOMesmoSal.
    EXPECT_TRUE(a->texto(QStringLiteral("password_hash")).startsWith(QStringLiteral("pbkdf2_sha256$600000$")));
    EXPECT_EQ(a->texto(QStringLiteral("nome_identificacao")), QStringLiteral("Papai"));
    EXPECT_EQ(contar(QStringLiteral("acessos")), 1);

    // Only the account name and the password are typed: the password picks the person.
    const RegistroAcesso r = auth().login_por_senha(QStringLiteral(" Familia SILVA "), QStringLiteral("senha1"));
    EXPECT_EQ(r.id, a->inteiro(QStringLiteral("id")));
    EXPECT_EQ(r.username, a->texto(QStringLiteral("username")));
    EXPECT_EQ(r.nome_identificacao, QStringLiteral("Papai"));
    EXPECT_EQ(r.display_name, QStringLiteral("Papai"));
    EXPECT_EQ(r.profile_photo, QString());
    EXPECT_EQ(r.conta_id, conta);
    EXPECT_EQ(r.db_path, c->texto(QStringLiteral("db_path")));
    EXPECT_EQ(r.limite_acessos, 3);
    EXPECT_EQ(r.nome_login, QStringLiteral("familia silva"));

    // The lookup trims and lowers its argument too, so the upper-case name with spaces around it
    // finds the same access. An unknown name gives an empty result here instead of an error.
    const auto mesmo = auth().obter_usuario(QStringLiteral("  ") + r.username.toUpper() + QStringLiteral(" "));
    ASSERT_TRUE(mesmo);
    EXPECT_EQ(mesmo->id, r.id);
    EXPECT_FALSE(auth().obter_usuario(QStringLiteral("ninguem")));
}

// Most rows break several rules at once, which fixes the order of the checks: display name,
// account name length, password length, confirmation, limit, name already taken, data file already
// taken. For example, "limite zero" also uses the taken name "joão", yet the limit message must
// win.
TEST_F(AuthTeste, CriarContaRecusaComAMensagemDaPrimeiraRegraQuebrada) {
    // inserir_conta derives the data file from the name, so this account holds the path that
    // "jo_o" and "Jo!!o" would also be given. Neither seeded account has an access, which lets the
    // final count of `acessos` be zero.
    inserir_conta(QStringLiteral("joão"));
    inserir_conta(QStringLiteral("maria"));
    // Exactly the minimum of 4 characters, so it passes the length rule and lets the later rules
    // be reached.
    const QString ok = QStringLiteral("1234");
    // Lengths count characters, not QString units. Each emoji takes two UTF-16 units, so "😀😀" has
    // size() 4 and would pass a minimum of 3 if units were counted, and three emojis have size() 6
    // against a minimum of 4. Both must be refused.
    const struct {
        const char* nome;
        QString exibicao, conta, senha, confirmacao;
        QVariant limite;
        QString mensagem;
    } casos[] = {
        {"exibição vazia vem antes de tudo", QStringLiteral("   "), QStringLiteral("a"), QStringLiteral("1"),
         QStringLiteral("2"), 0, QStringLiteral("Digite o nome de exibição.")},
        {"conta curta depois de aparada", QStringLiteral("Ana"), QStringLiteral("  ab  "), QStringLiteral("1"), ok, 0,
         QStringLiteral("O nome da conta precisa ter pelo menos 3 caracteres.")},
        {"dois emojis são dois caracteres", QStringLiteral("Ana"), QStringLiteral("😀😀"), ok, ok, 5,
         QStringLiteral("O nome da conta precisa ter pelo menos 3 caracteres.")},
        {"senha curta", QStringLiteral("Ana"), QStringLiteral("anaconta"), QStringLiteral("abc"), QStringLiteral("abd"),
         0, QStringLiteral("A senha precisa ter pelo menos 4 caracteres.")},
        {"três emojis são três caracteres", QStringLiteral("Ana"), QStringLiteral("anaconta"), QStringLiteral("😀😀😀"),
         QStringLiteral("😀😀😀"), 5, QStringLiteral("A senha precisa ter pelo menos 4 caracteres.")},
        {"confirmação diferente", QStringLiteral("Ana"), QStringLiteral("anaconta"), ok, QStringLiteral("12345"), 0,
         QStringLiteral("As senhas não coincidem.")},
        {"limite zero", QStringLiteral("Ana"), QStringLiteral("joão"), ok, ok, 0,
         QStringLiteral("O número de acessos da conta precisa ser entre 1 e 10.")},
        {"limite onze em texto", QStringLiteral("Ana"), QStringLiteral("anaconta"), ok, ok, QStringLiteral("11"),
         QStringLiteral("O número de acessos da conta precisa ser entre 1 e 10.")},
        {"nome usado, em maiúsculas acentuadas", QStringLiteral("Ana"), QStringLiteral("JOÃO"), ok, ok, 5,
         QStringLiteral("Esse nome de conta já existe.")},
        {"nome usado, em maiúsculas", QStringLiteral("Ana"), QStringLiteral(" MaRiA "), ok, ok, 5,
         QStringLiteral("Esse nome de conta já existe.")},
        {"outro nome, mesmo arquivo de dados", QStringLiteral("Ana"), QStringLiteral("jo_o"), ok, ok, 5,
         QStringLiteral("Esse nome de conta usaria o mesmo arquivo de dados de outra conta. Escolha outro nome.")},
        {"outro nome com símbolos, mesmo arquivo", QStringLiteral("Ana"), QStringLiteral("Jo!!o"), ok, ok, 5,
         QStringLiteral("Esse nome de conta usaria o mesmo arquivo de dados de outra conta. Escolha outro nome.")},
    };
    for (const auto& caso : casos) {
        EXPECT_EQ(mensagem_de_erro([&] {
                      auth().criar_usuario(caso.exibicao, caso.conta, caso.senha, caso.confirmacao, caso.limite);
                  }),
                  caso.mensagem)
            << caso.nome;
    }
    // A refused creation must leave nothing behind: only the two seeded accounts remain, and no
    // access was written.
    EXPECT_EQ(contar(QStringLiteral("contas")), 2);
    EXPECT_EQ(contar(QStringLiteral("acessos")), 0);
}

TEST_F(AuthTeste, CriarContaLeOLimiteComoNumeroInteiroEAceitaTextoEstranho) {
    // The explicit length of 6 bytes keeps the text after the NUL. Without it the string would end
    // at "a'b", which has 3 characters and would be refused as too short.
    const QString nul = QString::fromUtf8("a'b\0\"c", 6);
    // The limit arrives as a QVariant and is read leniently: "muitos" becomes 5, " 7 " becomes 7
    // and 3.9 becomes 3. The third row also puts a lone surrogate in the account name and another
    // in the password, which are not valid Unicode text but must not stop the creation.
    const struct {
        const char* nome;
        QString exibicao, conta, senha;
        QVariant limite;
        qint64 limite_guardado;
    } casos[] = {
        {"limite que não é número vale 5", QStringLiteral("Ana"), QStringLiteral("conta um"), QStringLiteral("senha1"),
         QStringLiteral("muitos"), 5},
        {"limite em texto com espaços", QStringLiteral("Robert'); DROP TABLE contas;--"),
         QStringLiteral("x' OR '1'='1"), nul, QStringLiteral(" 7 "), 7},
        {"limite fracionário é truncado", QStringLiteral("  Zé "), QStringLiteral("conta ") + QChar(0xDC00),
         QString(QChar(0xDBFF)) + QStringLiteral("1234"), 3.9, 3},
    };
    for (const auto& caso : casos) {
        const qint64 conta = auth().criar_usuario(caso.exibicao, caso.conta, caso.senha, caso.senha, caso.limite);
        EXPECT_EQ(escalar(QStringLiteral("SELECT limite_acessos FROM contas WHERE id = ?"), {conta}).toLongLong(),
                  caso.limite_guardado)
            << caso.nome;
        // Apart from the outer spaces the display name is stored untouched: "  Zé " becomes "Zé",
        // and the quotes and semicolons of the second row stay.
        EXPECT_EQ(
            escalar(QStringLiteral("SELECT nome_identificacao FROM acessos WHERE conta_id = ?"), {conta}).toString(),
            caso.exibicao.trimmed())
            << caso.nome;
    }
    EXPECT_EQ(contar(QStringLiteral("contas")), 3);
    // The odd texts are stored and found again as typed, not run as SQL.
    EXPECT_EQ(auth().login_por_senha(QStringLiteral("X' or '1'='1"), nul).nome_identificacao,
              QStringLiteral("Robert'); DROP TABLE contas;--"));
}

// ---- login ----

// An account "familia" with Papai and Mamãe and a broken hash between them,
// an account without a name reachable only by its internal user name, and an
// unnamed account whose internal user name equals the name "familia".
class LoginTeste : public AuthTeste {
protected:
    void SetUp() override {
        AuthTeste::SetUp();
        // An ASSERT that fails inside the base SetUp returns only from that function, so without
        // this check the seeding would go on with a fixture that is not ready.
        if (HasFatalFailure()) return;
        familia = inserir_conta(QStringLiteral("familia"));
        papai = inserir_acesso(familia, QStringLiteral("papai"), QStringLiteral("pai123"));
        // The hash stops after the iteration count and has no digest, so no password can match it.
        // Its id lies between those of papai and mamae, so a login as mamae shows that a broken
        // row does not end the search.
        inserir_acesso(familia, QStringLiteral("quebrado"), QString(), QStringLiteral("pbkdf2_sha256$1000"));
        mamae = inserir_acesso(familia, QStringLiteral("mamae"), QStringLiteral("mae456"));
        // The path is given explicitly because inserir_conta would otherwise derive it from the
        // missing name, and both unnamed accounts would get the same one.
        inserir_acesso(inserir_conta(QString(), QStringLiteral("/dados/avulso.db")), QStringLiteral("avulso"),
                       QStringLiteral("avulsa1"));
        inserir_acesso(inserir_conta(QString(), QStringLiteral("/dados/outro.db")), QStringLiteral("familia"),
                       QStringLiteral("outra1"));
    }
    // Row ids filled by SetUp, for tests that must name an account or an access by id. Case tables
    // may use them because they are built in the test body, after SetUp.
    qint64 familia = 0, papai = 0, mamae = 0;
};

// The account name is looked up first, and internal user names are tried only when no account has
// that name. "familia" with "outra1" is therefore refused, although an internal user "familia"
// with that password exists in another account. Names are trimmed but passwords are not: " pai123"
// differs from "pai123".
TEST_F(LoginTeste, LoginPorSenhaEscolheAPessoaSoPelaSenha) {
    const struct {
        const char* nome;
        QString conta, senha;
        QString username;  // empty when a refusal is expected
        QString mensagem;
    } casos[] = {
        {"senha errada", QStringLiteral("familia"), QStringLiteral("pai1234"), {}, MSG_SENHA_INCORRETA},
        {"conta achada não cai no usuário interno",
         QStringLiteral("familia"),
         QStringLiteral("outra1"),
         {},
         MSG_SENHA_INCORRETA},
        {"senha de outra pessoa da conta com espaço",
         QStringLiteral("familia"),
         QStringLiteral(" pai123"),
         {},
         MSG_SENHA_INCORRETA},
        {"nome vazio", QStringLiteral("   "), QStringLiteral("pai123"), {}, MSG_PREENCHA},
        {"senha vazia", QStringLiteral("familia"), QString(), {}, MSG_PREENCHA},
        {"conta desconhecida", QStringLiteral("ninguem"), QStringLiteral("pai123"), {}, MSG_NAO_ENCONTRADO},
        {"nome com aspas", QStringLiteral("x' OR '1'='1"), QStringLiteral("pai123"), {}, MSG_NAO_ENCONTRADO},
        {"nome de 1 MB", QString(1 << 20, QLatin1Char('f')), QStringLiteral("pai123"), {}, MSG_NAO_ENCONTRADO},
        {"senha com aspas e NUL",
         QStringLiteral("familia"),
         QString::fromUtf8("'; DROP TABLE acessos;--\0", 25),
         {},
         MSG_SENHA_INCORRETA},
        {"senha com surrogate solto", QStringLiteral("familia"), QString(QChar(0xDC00)), {}, MSG_SENHA_INCORRETA},
        {"senha de 1 MB", QStringLiteral("familia"), QString(1 << 20, QLatin1Char('p')), {}, MSG_SENHA_INCORRETA},
        // Successes last: they rewrite the cheap hashes at the real count,
        // which would make every later refusal slow.
        {"conta em maiúsculas, primeira pessoa",
         QStringLiteral("FAMILIA"),
         QStringLiteral("pai123"),
         QStringLiteral("papai"),
         {}},
        {"segunda pessoa pela senha, depois de um hash quebrado",
         QStringLiteral("  Familia "),
         QStringLiteral("mae456"),
         QStringLiteral("mamae"),
         {}},
        {"conta sem nome, pelo usuário interno",
         QStringLiteral("AVULSO"),
         QStringLiteral("avulsa1"),
         QStringLiteral("avulso"),
         {}},
    };
    for (const auto& caso : casos) {
        // An empty expected user name marks a refusal, so the row is checked by its message;
        // otherwise the name of the access that logged in is compared.
        if (caso.username.isEmpty()) {
            EXPECT_EQ(mensagem_de_erro([&] { auth().login_por_senha(caso.conta, caso.senha); }), caso.mensagem)
                << caso.nome;
        } else {
            EXPECT_EQ(auth().login_por_senha(caso.conta, caso.senha).username, caso.username) << caso.nome;
        }
    }
    // Three accesses in "familia" plus one in each unnamed account make 5. No login, refused or
    // accepted, may add or remove one, and the DROP TABLE text used as a password must do no harm.
    EXPECT_EQ(contar(QStringLiteral("acessos")), 5);
}

// login and validar_senha take the internal user name and are held to the same messages and the
// same trimming and lowering. Accents count: "Família" becomes "família", which is not the stored
// "familia", so it is not found.
TEST_F(LoginTeste, LoginEValidarSenhaPorUsuarioInterno) {
    const struct {
        const char* nome;
        bool validar;  // validar_senha instead of login
        QString usuario, senha;
        QString mensagem;  // empty on success
    } casos[] = {
        {"senha de outra pessoa", true, QStringLiteral("mamae"), QStringLiteral("pai123"), MSG_SENHA_INCORRETA},
        {"hash quebrado não confere nem lança", false, QStringLiteral("quebrado"), QStringLiteral("x"),
         MSG_SENHA_INCORRETA},
        {"desconhecido", false, QStringLiteral("titia"), QStringLiteral("pai123"), MSG_NAO_ENCONTRADO},
        {"nome da conta não é usuário interno", true, QStringLiteral("Família"), QStringLiteral("pai123"),
         MSG_NAO_ENCONTRADO},
        {"login em maiúsculas e com espaços", false, QStringLiteral(" PAPAI "), QStringLiteral("pai123"), {}},
        {"validar", true, QStringLiteral("mamae"), QStringLiteral("mae456"), {}},
    };
    for (const auto& caso : casos) {
        // One callable serves both outcomes: its result is read on success, and mensagem_de_erro
        // drops the result and looks only at the exception.
        auto entrar = [&] {
            return caso.validar ? auth().validar_senha(caso.usuario, caso.senha)
                                : auth().login(caso.usuario, caso.senha);
        };
        if (caso.mensagem.isEmpty())
            EXPECT_EQ(entrar().username, caso.usuario.trimmed().toLower()) << caso.nome;
        else
            EXPECT_EQ(mensagem_de_erro(entrar), caso.mensagem) << caso.nome;
    }
}

// Two people of one account never share a password, but an older file or a
// hand edit may break that rule: the lower id must still win, even when its
// check is much slower than the later one's.
TEST_F(LoginTeste, SenhaRepetidaNaContaEntraNoMenorId) {
    // The account gets ten accesses although its limit is 5; rows inserted directly do not pass
    // through the manager's limit.
    const qint64 conta = inserir_conta(QStringLiteral("repetida"));
    for (int i = 0; i < 3; ++i) inserir_acesso(conta, QStringLiteral("pessoa%1").arg(i), QStringLiteral("p%1").arg(i));
    // The password is left empty because inserir_acesso uses it only when no hash is given. At
    // 300000 iterations this check costs about 300 times one of the 1000-iteration rows after it,
    // so a search that took whichever match finished first would return one of those instead.
    const qint64 primeiro =
        inserir_acesso(conta, QStringLiteral("lento"), QString(),
                       hash_com_iteracoes(QStringLiteral("igual"), QStringLiteral("lento"), 300000));
    // Six later rows with the same password, so there are many quicker matches with higher ids.
    for (int i = 3; i < 9; ++i) inserir_acesso(conta, QStringLiteral("pessoa%1").arg(i), QStringLiteral("igual"));
    EXPECT_EQ(auth().login_por_senha(QStringLiteral("repetida"), QStringLiteral("igual")).id, primeiro);
}

// The search stays inside the given account: "avulsa1" is in use elsewhere but does not count
// here. The optional id removes one access from the comparison, so mamae's own password is free
// when she is the one ignored and still taken when papai is.
TEST_F(LoginTeste, SenhaEmUsoNaContaIgnoraOAcessoDado) {
    const struct {
        const char* nome;
        QString senha;
        std::optional<qint64> ignorar;
        bool em_uso;
    } casos[] = {
        {"de outra pessoa", QStringLiteral("mae456"), std::nullopt, true},
        {"da própria pessoa ignorada", QStringLiteral("mae456"), mamae, false},
        {"de outra, ignorando uma terceira", QStringLiteral("mae456"), papai, true},
        {"ninguém usa", QStringLiteral("nova123"), std::nullopt, false},
        {"só outra conta usa", QStringLiteral("avulsa1"), std::nullopt, false},
    };
    for (const auto& caso : casos)
        EXPECT_EQ(auth()._senha_em_uso_na_conta(familia, caso.senha, caso.ignorar), caso.em_uso) << caso.nome;
    // Checking writes nothing: the cheap hashes are still there.
    EXPECT_TRUE(hash_guardado(QStringLiteral("mamae")).startsWith(QStringLiteral("pbkdf2_sha256$1000$")));
}

// A successful check of an old hash rewrites it at the current count with the
// same salt; the rewritten hash then needs no re-hash.
TEST_F(AuthTeste, LoginReescreveHashAntigoComOMesmoSal) {
    // All three people share one account, and inserir_acesso uses the user name as salt, so each
    // hash in the table must be computed with the user name of its row.
    const qint64 conta = inserir_conta(QStringLiteral("antigos"));
    const struct {
        const char* nome;
        QString username, senha, hash;
        int operacao;  // 0 login_por_senha, 1 login, 2 validar_senha
    } casos[] = {
        {"legado, por senha", QStringLiteral("legado"), QStringLiteral("velha1"),
         hash_legado(QStringLiteral("velha1"), QStringLiteral("legado")), 0},
        {"100000 iterações, pelo usuário interno", QStringLiteral("cemmil"), QStringLiteral("cem123"),
         hash_com_iteracoes(QStringLiteral("cem123"), QStringLiteral("cemmil"), 100000), 1},
        {"1000 iterações, ao trocar de pessoa", QStringLiteral("mil"), QStringLiteral("mil123"),
         hash_com_iteracoes(QStringLiteral("mil123"), QStringLiteral("mil"), 1000), 2},
    };
    // All rows go in before the first login, so login_por_senha has to pick "legado" out of three
    // people whose hashes are in different formats or counts.
    for (const auto& caso : casos) inserir_acesso(conta, caso.username, caso.senha, caso.hash);
    for (const auto& caso : casos) {
        // The rewrite must happen through each of the three entry points, not only through the
        // login by account name.
        const RegistroAcesso r = caso.operacao == 0   ? auth().login_por_senha(QStringLiteral("antigos"), caso.senha)
                                 : caso.operacao == 1 ? auth().login(caso.username, caso.senha)
                                                      : auth().validar_senha(caso.username, caso.senha);
        EXPECT_EQ(r.username, caso.username) << caso.nome;
        const QString novo = hash_guardado(caso.username);
        EXPECT_TRUE(novo.startsWith(QStringLiteral("pbkdf2_sha256$600000$"))) << caso.nome;
        // The salt still equals the user name, as inserted. A new salt stored without a matching
        // hash would lock the person out.
        EXPECT_EQ(escalar(QStringLiteral("SELECT salt FROM acessos WHERE username = ?"), {caso.username}).toString(),
                  caso.username)
            << caso.nome;
        // The pair tells whether the password matches and whether the hash needs rewriting. The
        // false keeps the next login from paying for another derivation and write.
        EXPECT_EQ(AuthManager::verificar_senha(caso.senha, caso.username, novo), std::make_pair(true, false))
            << caso.nome;
    }
}

// ---- schema and migrations ----

// The users file of an older version: only `usuarios`, without the photo column.
void criar_arquivo_legado(const QString& caminho) {
    // Must run before the first auth() or conn() call of a test: opening the manager creates its
    // own `usuarios`, and this CREATE TABLE would then fail. The connection ends with the
    // function, before the manager opens the file.
    db::Conexao c(caminho);
    c.executar_script(QStringLiteral(
        "CREATE TABLE usuarios (id INTEGER PRIMARY KEY AUTOINCREMENT, username TEXT UNIQUE NOT NULL,"
        " display_name TEXT NOT NULL, salt TEXT NOT NULL, password_hash TEXT NOT NULL, db_path TEXT NOT NULL,"
        " criado_em TEXT NOT NULL)"));
    // One user has the legacy hash and the other a current-format hash with few iterations, so the
    // migration meets both kinds.
    const QString inserir = QStringLiteral(
        "INSERT INTO usuarios (username, display_name, salt, password_hash, db_path, criado_em) VALUES (?,?,?,?,?,?)");
    c.executar(inserir, {QStringLiteral("ana"), QStringLiteral("Ana Maria"), QStringLiteral("s1"),
                         hash_legado(QStringLiteral("velha1"), QStringLiteral("s1")),
                         QStringLiteral("/dados/financeiro_ana.db"), QStringLiteral("2023-02-01T08:00:00")});
    c.executar(inserir, {QStringLiteral("bruno"), QStringLiteral("Bruno"), QStringLiteral("s2"),
                         hash_com_iteracoes(QStringLiteral("velha2"), QStringLiteral("s2"), 1000),
                         QStringLiteral("/dados/financeiro_bruno.db"), QStringLiteral("2023-03-01T08:00:00")});
}

TEST_F(AuthTeste, ArquivoLegadoViraUmaContaPorUsuarioUmaSoVez) {
    criar_arquivo_legado(caminho());
    // The second opening finds the old `usuarios` rows still there and must not migrate them
    // again; the counts would otherwise grow beyond 2.
    for (int abertura = 1; abertura <= 2; ++abertura) {
        abrir();
        EXPECT_EQ(contar(QStringLiteral("contas")), 2) << abertura;
        EXPECT_EQ(contar(QStringLiteral("acessos")), 2) << abertura;
    }
    // Both tables have a criado_em column, so the account's one is renamed to keep the two dates
    // apart in the result.
    const auto linhas = conn().consultar(QStringLiteral(
        "SELECT c.nome_login, c.db_path, c.limite_acessos, c.criado_em AS conta_criada, a.username,"
        " a.nome_identificacao, a.salt, a.profile_photo, a.criado_em FROM acessos a JOIN contas c ON c.id = a.conta_id"
        " ORDER BY a.id"));
    // Stops the test here when rows are missing, because the lines below index into the list.
    ASSERT_EQ(linhas.size(), 2u);
    EXPECT_EQ(linhas[0].texto(QStringLiteral("nome_login")), QStringLiteral("ana"));
    EXPECT_EQ(linhas[0].texto(QStringLiteral("db_path")), QStringLiteral("/dados/financeiro_ana.db"));
    // The old table has no limit column, so the migration has to supply the 5.
    EXPECT_EQ(linhas[0].inteiro(QStringLiteral("limite_acessos")), 5);
    EXPECT_EQ(linhas[0].texto(QStringLiteral("conta_criada")), QStringLiteral("2023-02-01T08:00:00"));
    EXPECT_EQ(linhas[0].texto(QStringLiteral("criado_em")), QStringLiteral("2023-02-01T08:00:00"));
    EXPECT_EQ(linhas[0].texto(QStringLiteral("nome_identificacao")), QStringLiteral("Ana Maria"));
    EXPECT_EQ(linhas[0].texto(QStringLiteral("salt")), QStringLiteral("s1"));
    EXPECT_EQ(linhas[0].texto(QStringLiteral("profile_photo")), QString());
    EXPECT_EQ(linhas[1].texto(QStringLiteral("nome_login")), QStringLiteral("bruno"));
    // Opening also adds the photo column to the old table itself, which criar_arquivo_legado
    // creates without it.
    const std::vector<QString> colunas = conn().colunas(QStringLiteral("usuarios"));
    EXPECT_NE(std::find(colunas.begin(), colunas.end(), QStringLiteral("profile_photo")), colunas.end());

    // The old user name and password still log in; the legacy hash is then
    // rewritten in the current format with the same salt, in `acessos` only.
    const RegistroAcesso r = auth().login_por_senha(QStringLiteral("ANA"), QStringLiteral("velha1"));
    EXPECT_EQ(r.username, QStringLiteral("ana"));
    EXPECT_EQ(r.display_name, QStringLiteral("Ana Maria"));
    EXPECT_EQ(r.db_path, QStringLiteral("/dados/financeiro_ana.db"));
    EXPECT_EQ(AuthManager::verificar_senha(QStringLiteral("velha1"), QStringLiteral("s1"),
                                           hash_guardado(QStringLiteral("ana"))),
              std::make_pair(true, false));
    EXPECT_EQ(escalar(QStringLiteral("SELECT password_hash FROM usuarios WHERE username = 'ana'")).toString(),
              hash_legado(QStringLiteral("velha1"), QStringLiteral("s1")));
}

TEST_F(AuthTeste, ContaSemNomeTomaONomeDoAcessoMaisAntigoSeEstiverLivre) {
    // This account holds the name "maria" while its only access has another internal user name.
    // The legacy user "maria" therefore clashes over the account name only, not over the user
    // name.
    const qint64 maria = inserir_conta(QStringLiteral("maria"));
    inserir_acesso(maria, QStringLiteral("acesso_0000000000000001"), QStringLiteral("atual1"));
    // Older by date although newer by id: the date decides.
    const qint64 dupla = inserir_conta(QString(), QStringLiteral("/dados/dupla.db"));
    inserir_acesso(dupla, QStringLiteral("zeca"), QStringLiteral("zeca1"), QString(),
                   QStringLiteral("2024-05-01T00:00:00"));
    inserir_acesso(dupla, QStringLiteral("alice"), QStringLiteral("alice1"), QString(),
                   QStringLiteral("2023-01-01T00:00:00"));
    // A legacy user whose name another account already holds.
    conn().executar(
        QStringLiteral(
            "INSERT INTO usuarios (username, display_name, salt, password_hash, db_path, criado_em)"
            " VALUES ('maria', 'Maria', 'sm', ?, '/dados/financeiro_maria_velha.db', '2022-01-01T00:00:00')"),
        {hash_legado(QStringLiteral("velha3"), QStringLiteral("sm"))});
    // Naming and migration happen on opening, so the rows above must already be in place. The old
    // manager is destroyed here, and references taken earlier from auth() or conn() are no longer
    // valid.
    abrir();

    EXPECT_EQ(escalar(QStringLiteral("SELECT nome_login FROM contas WHERE id = ?"), {dupla}).toString(),
              QStringLiteral("alice"));
    const auto migrada = conn().consultar_um(QStringLiteral(
        "SELECT c.nome_login FROM contas c JOIN acessos a ON a.conta_id = c.id WHERE a.username = 'maria'"));
    ASSERT_TRUE(migrada);
    // The clash leaves the migrated account without a name; the migration neither fails nor takes
    // the name from its holder.
    EXPECT_EQ(migrada->texto(QStringLiteral("nome_login")), QString());
    // Typing "maria" finds the account that holds the name; the migrated one
    // stays reachable by its internal user name.
    EXPECT_EQ(mensagem_de_erro([&] { auth().login_por_senha(QStringLiteral("maria"), QStringLiteral("velha3")); }),
              MSG_SENHA_INCORRETA);
    // login goes by the internal user name, so it reaches the migrated person and the old data
    // file even though the account name belongs to someone else.
    const RegistroAcesso r = auth().login(QStringLiteral("maria"), QStringLiteral("velha3"));
    EXPECT_EQ(r.db_path, QStringLiteral("/dados/financeiro_maria_velha.db"));
    EXPECT_EQ(r.nome_login, QString());
}

// A legacy `usuarios` that cannot take the photo column (here a view): the
// failed addition is ignored and the users migrate without a photo.
TEST_F(AuthTeste, ColunaQueNaoPodeSerAdicionadaEIgnorada) {
    {
        // The inner block ends this connection before the manager opens the same file.
        db::Conexao c(caminho());
        c.executar_script(QStringLiteral(
            "CREATE TABLE antigos (id INTEGER PRIMARY KEY, username TEXT, display_name TEXT, salt TEXT,"
            " password_hash TEXT, db_path TEXT, criado_em TEXT);"
            "INSERT INTO antigos VALUES (1, 'caio', 'Caio', 's', 'h', '/dados/caio.db', '2022-01-01T00:00:00');"
            "CREATE VIEW usuarios AS SELECT * FROM antigos;"));
    }
    abrir();
    const auto r = auth().obter_usuario(QStringLiteral("caio"));
    // Finding the user at all shows that the migration went on after the failed column.
    ASSERT_TRUE(r);
    EXPECT_EQ(r->nome_login, QStringLiteral("caio"));
    EXPECT_EQ(r->profile_photo, QString());
}

TEST_F(AuthTeste, FalhasDoBancoChegamAoConstrutor) {
    const QString lixo = pasta() + QStringLiteral("/lixo.db");
    {
        // The inner block closes the file, so the 4096 bytes are on disk before SQLite reads them.
        // They do not begin with an SQLite header, so the file is no database.
        QFile f(lixo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4096, 'x'));
    }
    // Another program holds the write lock: reading works, creating the schema
    // cannot, and that must not be swallowed.
    const QString travado = pasta() + QStringLiteral("/travado.db");
    db::Conexao outra(travado);
    // CREATE TABLE commits by itself and makes this a valid database file; BEGIN IMMEDIATE then
    // takes the write lock and the open transaction keeps it. The connection has to outlive the
    // loop below, or the lock would be gone.
    outra.executar_script(QStringLiteral("CREATE TABLE t (x); BEGIN IMMEDIATE; INSERT INTO t VALUES (1);"));

    const struct {
        const char* nome;
        QString caminho;
    } casos[] = {
        {"arquivo que não é banco", lixo},
        {"pasta que não existe", pasta() + QStringLiteral("/nao/existe/usuarios.db")},
        {"travado para escrita", travado},
    };
    // The locked case waits only the 300 ms set in SetUp before it throws.
    for (const auto& caso : casos) EXPECT_THROW(AuthManager a(caso.caminho), ErroBanco) << caso.nome;
    outra.executar_script(QStringLiteral("ROLLBACK"));
}

// The login window opens the users file at every start; while another
// window saves in it (holding the write lock), an up-to-date file opens and
// logs in at once, and one that still needs its schema waits and then says why
// in Portuguese.
TEST_F(AuthTeste, OutraJanelaGravandoSoAtrasaAAberturaQuePrecisaGravar) {
    {
        // Leaves a file with its schema complete and a hash already at the current count. Both
        // matter below: an old hash would make the login write, and it would then meet the lock.
        AuthManager primeiro(caminho());
        primeiro.criar_usuario(QStringLiteral("Ana"), QStringLiteral("familia"), QStringLiteral("senha1"),
                               QStringLiteral("senha1"));
    }
    {
        db::Conexao outra(caminho());
        // Holds the write lock with no change made. Readers can still work, so an opening that
        // only reads must succeed meanwhile.
        outra.executar_script(QStringLiteral("BEGIN IMMEDIATE"));
        try {
            AuthManager a(caminho());
            EXPECT_EQ(a.login_por_senha(QStringLiteral("familia"), QStringLiteral("senha1")).nome_identificacao,
                      QStringLiteral("Ana"));
        } catch (const Erro& e) {
            ADD_FAILURE() << "abrir o arquivo em dia esperou a trava: " << e.what();
        }
        outra.executar_script(QStringLiteral("ROLLBACK"));
    }

    // A separate file that has only the table `t`, so the constructor has to create its schema and
    // cannot do without the write lock.
    const QString legado = pasta() + QStringLiteral("/legado.db");
    db::Conexao outra(legado);
    outra.executar_script(QStringLiteral("CREATE TABLE t (x); BEGIN IMMEDIATE; INSERT INTO t VALUES (1);"));
    try {
        AuthManager a(legado);
        // Reached only if the constructor did not throw, which would mean it went ahead without
        // its tables or wrote past the lock.
        ADD_FAILURE() << "criou as tabelas com a trava de outra janela";
    } catch (const ErroBanco& e) {
        // The type lets callers tell a busy file from other database failures without comparing
        // texts, so it is checked as well as the message.
        EXPECT_EQ(e.tipo(), ErroBanco::Tipo::EmUso);
        EXPECT_EQ(e.mensagem(),
                  QStringLiteral("O arquivo de dados está em uso por outra janela. Tente de novo em instantes."));
    }
    outra.executar_script(QStringLiteral("ROLLBACK"));
}

TEST_F(AuthTeste, ConstrutorPadraoAbreOArquivoDaPastaDeDados) {
    // Built directly instead of through abrir(), because the fixture always passes its own path
    // and would not exercise the default one.
    AuthManager padrao;
    EXPECT_EQ(AcessoDiretoAuth::conexao(padrao).caminho(), caminho_usuarios_db());
    EXPECT_TRUE(QFileInfo::exists(caminho_usuarios_db()));
    // Construction alone must leave a usable schema; no account or login is needed first.
    EXPECT_TRUE(AcessoDiretoAuth::conexao(padrao).tabela_existe(QStringLiteral("acessos")));
}

}  // namespace
}  // namespace ourivel
