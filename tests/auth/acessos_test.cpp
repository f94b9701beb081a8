/*
 * Drives the account, person and recovery-code operations of auth() against a database the fixture
 * fills before each test. Most tests run a table of refusals first, comparing the text from
 * mensagem_de_erro with the exact Portuguese message, where an empty text means the call was
 * accepted. They then read the tables directly through escalar, contar and conn(), so a refusal
 * that still wrote something is noticed. Many tables run in order on the same rows, which makes
 * the position of an accepted case matter. The clock is fixed, so creation times and code expiry
 * can be checked to the second.
 */
#include "auth/auth_manager.h"

#include "auth_apoio.h"
#include "common/erro.h"
#include "common/relogio.h"
#include "local/caminhos.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <optional>
#include <vector>

namespace ourivel {
namespace {

using teste::mensagem_de_erro;

// Expected from four operations: adding a person, redeeming a code, the administrator reset and
// creating an account with several people. Sharing the constant holds all four to the same
// wording.
const QString MSG_EM_USO =
    QStringLiteral("Essa senha já está em uso por outro acesso desta conta. Escolha uma senha diferente.");
// A code that was never issued and one already spent must give this same text, so a caller cannot
// tell the two apart by the message.
const QString MSG_CODIGO_INVALIDO = QStringLiteral("Código inválido ou já usado.");
// Also expected when the stored creation time cannot be read as a date, not just when the 30
// minutes have passed.
const QString MSG_EXPIRADO = QStringLiteral("Código expirado. Peça um novo -- ele vale por 30 minutos.");

// Every test gets its own data folder, so recovery files and finance files
// of one test never meet another's. The account "familia" holds Papai
// (pai123) and Mamãe (mae456) with cheap hashes; "vizinhos" holds one person
// (viz789).
class AcessosTeste : public teste::AuthTeste {
protected:
    void SetUp() override {
        // The base comes first because pasta(), conn() and the insert helpers are used below. A
        // fatal assertion inside it leaves that function and not this one, so the next line has to
        // stop the setup by hand.
        AuthTeste::SetUp();
        if (HasFatalFailure()) return;
        // The old value must be read before it is overwritten. The paths are then recomputed from
        // the new APPDATA, and the folders are created before a test writes files there. The
        // accounts are inserted last because tests expect their db_path to equal
        // caminho_banco_usuario() under this new folder.
        m_appdata_antigo = qgetenv("APPDATA");
        qputenv("APPDATA", (pasta() + QStringLiteral("/AppData")).toUtf8());
        inicializar_caminhos();
        criar_pastas_app();
        familia = inserir_conta(QStringLiteral("familia"));
        papai = inserir_acesso(familia, QStringLiteral("papai"), QStringLiteral("pai123"));
        mamae = inserir_acesso(familia, QStringLiteral("mamae"), QStringLiteral("mae456"), QString(),
                               QStringLiteral("2025-01-02T00:00:00"));
        // The helper leaves the username in capitals as the person's name, as the expected PAPAI
        // and VIZINHO show. Giving this person an accented name while her username stays mamae
        // lets tests tell which of the two a lookup or a message uses.
        conn().executar(QStringLiteral("UPDATE acessos SET nome_identificacao = 'Mamãe' WHERE id = ?"), {mamae});
        vizinhos = inserir_conta(QStringLiteral("vizinhos"));
        vizinho = inserir_acesso(vizinhos, QStringLiteral("vizinho"), QStringLiteral("viz789"));
    }
    void TearDown() override {
        // The base is taken down while the paths still point at this test's folder. Afterwards
        // both steps are needed: restoring the variable alone would leave the program's paths on
        // the old test folder.
        AuthTeste::TearDown();
        qputenv("APPDATA", m_appdata_antigo);
        inicializar_caminhos();
    }

    qint64 acessos_de(qint64 conta) {
        return escalar(QStringLiteral("SELECT count(*) FROM acessos WHERE conta_id = ?"), {conta}).toLongLong();
    }
    // The code written in a recovery file (its last line).
    static QString codigo_do_arquivo(const QString& caminho) {
        QFile f(caminho);
        if (!f.open(QIODevice::ReadOnly)) return QString();
        // The file ends in a line break, so skipping empty parts is what makes last() the code
        // line and not an empty piece. The section after the first ": " is the code: "Código de
        // recuperação: 1A2B3C4D" gives "1A2B3C4D". A file that is missing or empty gives an empty
        // text.
        const QStringList linhas = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        return linhas.isEmpty() ? QString() : linhas.last().section(QStringLiteral(": "), 1);
    }
    // Counts from the standard moment and not from the current fixed time, so calls do not add up.
    // With the standard moment at 10:30, 31 gives 11:01, and a later call with 30 moves the clock
    // back to 11:00.
    void fixar_minutos_depois(int minutos) { relogio::fixar(teste::momento_padrao().addSecs(minutos * 60)); }

    // Row ids, filled by SetUp. Tests use 9999 as an id that no row has.
    qint64 familia = 0, papai = 0, mamae = 0, vizinhos = 0, vizinho = 0;

private:
    QByteArray m_appdata_antigo;
};

// ---- people of an account ----

TEST_F(AcessosTeste, AdicionarAcessoRecusaNaOrdemENaoGravaNada) {
    const qint64 cheia = inserir_conta(QStringLiteral("cheia"));
    // Five people bring this account exactly to the limit of 5 that a new test account has, so one
    // more must be refused for the limit and for nothing else.
    for (int i = 1; i <= 5; ++i) inserir_acesso(cheia, QStringLiteral("p%1").arg(i), QStringLiteral("senha%1").arg(i));
    const QString ok = QStringLiteral("nova1");
    // The first row breaks three rules at once: blank name, one-character password and a
    // confirmation that differs. Only the message about the name may come back, which fixes that
    // check as the first. The other rows break a single rule each, so each message is tied to its
    // own cause.
    const struct {
        const char* nome;
        qint64 conta;
        QString pessoa, senha, confirmacao, mensagem;
    } casos[] = {
        {"nome vazio vem antes da senha curta", familia, QStringLiteral("   "), QStringLiteral("1"),
         QStringLiteral("2"), QStringLiteral("Digite o nome de identificação do acesso (ex.: Papai, Mamãe...).")},
        {"senha curta", familia, QStringLiteral("Filho"), QStringLiteral("abc"), QStringLiteral("abc"),
         QStringLiteral("A senha precisa ter pelo menos 4 caracteres.")},
        {"confirmação diferente", familia, QStringLiteral("Filho"), ok, QStringLiteral("nova2"),
         QStringLiteral("As senhas não coincidem.")},
        {"conta inexistente", 9999, QStringLiteral("Filho"), ok, ok, QStringLiteral("Conta não encontrada.")},
        {"sexta pessoa num limite de 5", cheia, QStringLiteral("Sexto"), ok, ok,
         QStringLiteral("Essa conta já atingiu o limite de 5 acessos.")},
        {"senha de outra pessoa da conta", familia, QStringLiteral("Filho"), QStringLiteral("mae456"),
         QStringLiteral("mae456"), MSG_EM_USO},
    };
    for (const auto& caso : casos)
        EXPECT_EQ(
            mensagem_de_erro([&] { auth().adicionar_acesso(caso.conta, caso.pessoa, caso.senha, caso.confirmacao); }),
            caso.mensagem)
            << caso.nome;
    // Three people from SetUp plus the five of the full account make 8; a refused call that had
    // inserted its row would raise the count.
    EXPECT_EQ(contar(QStringLiteral("acessos")), 8);

    // A password of another account is no obstacle; the name may repeat.
    const qint64 id = auth().adicionar_acesso(familia, QStringLiteral("  Papai "), QStringLiteral("viz789"),
                                              QStringLiteral("viz789"));
    // The neighbour's password, used under familia, must find the new person and not the
    // neighbour, which shows that the search stays inside the named account.
    const RegistroAcesso r = auth().login_por_senha(QStringLiteral("familia"), QStringLiteral("viz789"));
    EXPECT_EQ(r.id, id);
    EXPECT_EQ(r.nome_identificacao, QStringLiteral("Papai"));
    // The username is generated and not taken from the name, which is what allows a second Papai
    // in the same account: the prefix acesso_ followed by 16 lower-case hexadecimal digits.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^acesso_[0-9a-f]{16}$")).match(r.username).hasMatch());
    EXPECT_EQ(r.criado_em, QStringLiteral("2026-06-20T10:30:00"));
}

TEST_F(AcessosTeste, ListarAcessosPorCriacaoComOsCamposDaLinha) {
    // Moving Mamãe to 2024-12-31 makes creation order and id order disagree: her id is the higher
    // one, yet she must be listed first. The photo is set to NULL to check that the list gives it
    // back as an empty text.
    conn().executar(QStringLiteral("UPDATE acessos SET criado_em = '2024-12-31T00:00:00', profile_photo = NULL"
                                   " WHERE id = ?"),
                    {mamae});
    const std::vector<db::Linha> linhas = auth().listar_acessos(familia);
    ASSERT_EQ(linhas.size(), 2u);
    EXPECT_EQ(linhas[0].inteiro(QStringLiteral("id")), mamae);
    EXPECT_EQ(linhas[0].texto(QStringLiteral("nome_identificacao")), QStringLiteral("Mamãe"));
    EXPECT_EQ(linhas[0].texto(QStringLiteral("display_name")), QStringLiteral("Mamãe"));
    EXPECT_EQ(linhas[0].valor(QStringLiteral("profile_photo")), QVariant(QStringLiteral("")));
    EXPECT_EQ(linhas[0].texto(QStringLiteral("username")), QStringLiteral("mamae"));
    EXPECT_EQ(linhas[1].inteiro(QStringLiteral("id")), papai);
    EXPECT_TRUE(auth().listar_acessos(9999).empty());
}

TEST_F(AcessosTeste, NomesDasPessoasDaContaPorIdSemOsEmBranco) {
    // A name made of spaces must be left out altogether, not replaced by the username, so four
    // people give three names. The name ' Júlia ' is stored with spaces around it and must come
    // back trimmed.
    const qint64 branco = inserir_acesso(familia, QStringLiteral("sem_nome"), QStringLiteral("sem123"));
    conn().executar(QStringLiteral("UPDATE acessos SET nome_identificacao = '  ' WHERE id = ?"), {branco});
    const qint64 julia = inserir_acesso(familia, QStringLiteral("julia"), QStringLiteral("ju1234"));
    conn().executar(QStringLiteral("UPDATE acessos SET nome_identificacao = ' Júlia ' WHERE id = ?"), {julia});
    // Mamãe was created earlier than Papai but has the higher id: the order is by id.
    EXPECT_EQ(auth().nomes_pessoas_da_conta(familia),
              (QStringList{QStringLiteral("PAPAI"), QStringLiteral("Mamãe"), QStringLiteral("Júlia")}));
    EXPECT_EQ(auth().nomes_pessoas_da_conta(vizinhos), QStringList{QStringLiteral("VIZINHO")});
    EXPECT_TRUE(auth().nomes_pessoas_da_conta(9999).isEmpty());
}

TEST_F(AcessosTeste, RemoverAcessoLevaSeusCodigosENuncaOUltimo) {
    // One code for each of the two people, so that after the removal the count by username shows
    // both that Papai's codes went with him and that Mamãe's stayed.
    auth().pedir_recuperacao_por_identificacao(QStringLiteral("familia"), QStringLiteral("papai"));
    auth().pedir_recuperacao_por_identificacao(QStringLiteral("familia"), QStringLiteral("mamãe"));
    EXPECT_EQ(mensagem_de_erro([&] { auth().remover_acesso(9999); }), QStringLiteral("Acesso não encontrado."));
    EXPECT_EQ(mensagem_de_erro([&] { auth().remover_acesso(vizinho); }),
              QStringLiteral("Não é possível remover o último acesso da conta."));

    auth().remover_acesso(papai);
    EXPECT_EQ(acessos_de(familia), 1);
    EXPECT_EQ(escalar(QStringLiteral("SELECT count(*) FROM recuperacao WHERE username = 'papai'")).toLongLong(), 0);
    EXPECT_EQ(escalar(QStringLiteral("SELECT count(*) FROM recuperacao WHERE username = 'mamae'")).toLongLong(), 1);
    // The same person could have been removed while Papai was there. Now she is the last one, so
    // the rule depends on how many people are left at the time of the call.
    EXPECT_EQ(mensagem_de_erro([&] { auth().remover_acesso(mamae); }),
              QStringLiteral("Não é possível remover o último acesso da conta."));
}

TEST_F(AcessosTeste, AlterarLimiteAceitaSoInteirosDentroDoQueExiste) {
    // With three people the lowest limit allowed is 3, which is why 2 is refused below although it
    // lies between 1 and 10, and why 3.0 is accepted as the last case.
    inserir_acesso(familia, QStringLiteral("filho"), QStringLiteral("filho1"));  // three people now
    const QString invalido = QStringLiteral("Limite inválido.");
    const QString fora = QStringLiteral("O limite precisa ser entre 1 e 10.");
    // The limit arrives as a QVariant, so its type matters as well as its value. Text is accepted
    // when it holds a whole number, even with spaces around it, and a real is accepted when it has
    // no fraction: " 4 " and 3.0 pass, while "4.5" and 4.5 do not. They must be refused and not
    // rounded.
    const struct {
        const char* nome;
        qint64 conta;
        QVariant limite;
        QString mensagem;  // empty: accepted
        qint64 guardado;
    } casos[] = {
        {"texto", familia, QStringLiteral("dez"), invalido, 5},
        {"fração em texto", familia, QStringLiteral("4.5"), invalido, 5},
        {"fração", familia, 4.5, invalido, 5},
        {"nada", familia, QVariant(), invalido, 5},
        {"zero", familia, 0, fora, 5},
        {"onze", familia, QStringLiteral("11"), fora, 5},
        {"abaixo das três pessoas", familia, 2,
         QStringLiteral("Não é possível reduzir abaixo dos 3 acessos que já existem nessa conta."), 5},
        {"conta inexistente", 9999, 4, QStringLiteral("Conta não encontrada."), 5},
        {"dez", familia, 10, {}, 10},
        {"texto com espaços", familia, QStringLiteral(" 4 "), {}, 4},
        {"inteiro em real", familia, 3.0, {}, 3},
    };
    // The cases share one row of contas. The refusals run first and expect the initial 5 to
    // remain; the accepted ones then take it to 10, 4 and 3. The stored value is read from familia
    // even for the unknown account, to show that its request did not land there.
    for (const auto& caso : casos) {
        EXPECT_EQ(mensagem_de_erro([&] { auth().alterar_limite_acessos(caso.conta, caso.limite); }), caso.mensagem)
            << caso.nome;
        EXPECT_EQ(escalar(QStringLiteral("SELECT limite_acessos FROM contas WHERE id = ?"), {familia}).toLongLong(),
                  caso.guardado)
            << caso.nome;
    }
}

// ---- recovery codes ----

TEST_F(AcessosTeste, PedirRecuperacaoEscreveOArquivoEGuardaSoODigest) {
    const QString caminho =
        auth().pedir_recuperacao_por_identificacao(QStringLiteral("  FAMILIA "), QStringLiteral(" MAMÃE "));
    // The file name joins the account and the person's name, not the username, in lower case and
    // with the accented letter replaced by an underscore: Mamãe becomes mam_e. The request was
    // typed as " MAMÃE ", so the lookup has to ignore spaces at the ends and fold the case of
    // accented letters too.
    EXPECT_EQ(caminho, QDir(pasta_recuperacao()).filePath(QStringLiteral("recuperar_familia_mam_e.txt")));

    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString texto = QString::fromUtf8(f.readAll());
    const QString codigo = codigo_do_arquivo(caminho);
    ASSERT_TRUE(QRegularExpression(QStringLiteral("^[0-9A-F]{8}$")).match(codigo).hasMatch()) << codigo.toStdString();
    // The whole text is compared because codigo_do_arquivo relies on the code being on the last
    // line. The account appears as FAMILIA although it is stored in lower case, while the person
    // appears in the stored spelling.
    EXPECT_EQ(texto, QStringLiteral("OURIVEL - RECUPERAÇÃO DE SENHA\n"
                                    "==========================================\n"
                                    "\n"
                                    "Nome da conta: FAMILIA\n"
                                    "Nome de identificação: Mamãe\n"
                                    "Código de recuperação: ") +
                         codigo + QStringLiteral("\n"));

    const auto linha = conn().consultar_um(QStringLiteral("SELECT * FROM recuperacao"));
    ASSERT_TRUE(linha);
    EXPECT_EQ(linha->texto(QStringLiteral("username")), QStringLiteral("mamae"));
    // The column holds the SHA-256 of the code as lower-case hexadecimal, taken over the eight
    // upper-case characters written in the file. The readable code is therefore in the file and
    // not in the table, and a typed code has to be brought to the same form before it is hashed.
    EXPECT_EQ(linha->texto(QStringLiteral("codigo")),
              QString::fromLatin1(QCryptographicHash::hash(codigo.toUtf8(), QCryptographicHash::Sha256).toHex()));
    EXPECT_EQ(linha->inteiro(QStringLiteral("usado")), 0);
    EXPECT_EQ(linha->texto(QStringLiteral("criado_em")), QStringLiteral("2026-06-20T10:30:00"));

    // A second request replaces the file; the first code stays valid.
    auth().pedir_recuperacao_por_identificacao(QStringLiteral("familia"), QStringLiteral("mamãe"));
    EXPECT_NE(codigo_do_arquivo(caminho), codigo);
    // The second request adds a row of its own and leaves the earlier one in place.
    EXPECT_EQ(contar(QStringLiteral("recuperacao")), 2);
}

TEST_F(AcessosTeste, PedirRecuperacaoRecusaNomesDesconhecidos) {
    // This account has no login name. A blank search trims down to nothing and must not match it.
    // The table asks for SEMNOME, a person who does exist there, so the refusal can come from the
    // account check alone.
    inserir_acesso(inserir_conta(QString(), QStringLiteral("/dados/sem_nome.db")), QStringLiteral("semnome"),
                   QStringLiteral("x12345"));
    const struct {
        const char* nome;
        QString conta, pessoa, mensagem;
    } casos[] = {
        {"conta desconhecida", QStringLiteral("ninguem"), QStringLiteral("Papai"),
         QStringLiteral("Não encontrei essa conta.")},
        {"nome vazio não acha a conta sem nome", QStringLiteral("  "), QStringLiteral("SEMNOME"),
         QStringLiteral("Não encontrei essa conta.")},
        {"pessoa de outra conta", QStringLiteral("familia"), QStringLiteral("Vizinho"),
         QStringLiteral("Não encontrei esse nome de identificação nesta conta.")},
        {"pessoa vazia", QStringLiteral("familia"), QStringLiteral(""),
         QStringLiteral("Não encontrei esse nome de identificação nesta conta.")},
    };
    for (const auto& caso : casos)
        EXPECT_EQ(mensagem_de_erro([&] { auth().pedir_recuperacao_por_identificacao(caso.conta, caso.pessoa); }),
                  caso.mensagem)
            << caso.nome;
    EXPECT_EQ(contar(QStringLiteral("recuperacao")), 0);
}

TEST_F(AcessosTeste, CodigoEmMinusculasComEspacosRedefineUmaVezEApagaOArquivo) {
    const QString caminho =
        auth().pedir_recuperacao_por_identificacao(QStringLiteral("familia"), QStringLiteral("Papai"));
    // Lower case, leading spaces and a trailing tab imitate careless typing. The stored digest is
    // that of the upper-case code, so redefinir has to trim and raise the case before comparing.
    const QString digitado = QStringLiteral("  ") + codigo_do_arquivo(caminho).toLower() + QStringLiteral(" \t");

    // All four refusals run before the success and three of them use the real code. None may spend
    // it or delete the file, or the accepted call further down would fail.
    const struct {
        const char* nome;
        QString codigo, senha, confirmacao, mensagem;
    } recusas[] = {
        {"nova senha curta", digitado, QStringLiteral("abc"), QStringLiteral("abc"),
         QStringLiteral("A nova senha precisa ter pelo menos 4 caracteres.")},
        {"confirmação diferente", digitado, QStringLiteral("nova1"), QStringLiteral("nova2"),
         QStringLiteral("As senhas não coincidem.")},
        {"código errado", QStringLiteral("00000000"), QStringLiteral("nova1"), QStringLiteral("nova1"),
         MSG_CODIGO_INVALIDO},
        {"senha da Mamãe", digitado, QStringLiteral("mae456"), QStringLiteral("mae456"), MSG_EM_USO},
    };
    for (const auto& caso : recusas)
        EXPECT_EQ(mensagem_de_erro([&] { auth().redefinir(caso.codigo, caso.senha, caso.confirmacao); }), caso.mensagem)
            << caso.nome;
    EXPECT_EQ(escalar(QStringLiteral("SELECT usado FROM recuperacao")).toLongLong(), 0);
    EXPECT_TRUE(QFile::exists(caminho));

    // The person's own current password is no conflict.
    auth().redefinir(digitado, QStringLiteral("pai123"), QStringLiteral("pai123"));
    EXPECT_EQ(escalar(QStringLiteral("SELECT usado FROM recuperacao")).toLongLong(), 1);
    EXPECT_FALSE(QFile::exists(caminho));
    // The people from SetUp have hashes of 1000 rounds. The password set here is the same as
    // before, so the 600000 rounds in the prefix are what proves that a new hash was really
    // written.
    EXPECT_TRUE(hash_guardado(QStringLiteral("papai")).startsWith(QStringLiteral("pbkdf2_sha256$600000$")));
    EXPECT_NE(escalar(QStringLiteral("SELECT salt FROM acessos WHERE id = ?"), {papai}).toString(),
              QStringLiteral("papai"));
    EXPECT_EQ(auth().login_por_senha(QStringLiteral("familia"), QStringLiteral("pai123")).id, papai);

    // The code was right a moment ago and is now marked as used, so it must be refused exactly
    // like an unknown one.
    EXPECT_EQ(mensagem_de_erro([&] { auth().redefinir(digitado, QStringLiteral("outra1"), QStringLiteral("outra1")); }),
              MSG_CODIGO_INVALIDO);
}

TEST_F(AcessosTeste, CodigoVelhoExpiraSemSerGastoEAcessoRemovidoERecusado) {
    const QString codigo = codigo_do_arquivo(
        auth().pedir_recuperacao_por_identificacao(QStringLiteral("familia"), QStringLiteral("Papai")));
    // The code was issued at 10:30, so at 11:01 it is 31 minutes old. The refusal must leave usado
    // at 0, because the same code is tried again below with the clock set back to 11:00.
    fixar_minutos_depois(31);
    EXPECT_EQ(mensagem_de_erro([&] { auth().redefinir(codigo, QStringLiteral("nova1"), QStringLiteral("nova1")); }),
              MSG_EXPIRADO);
    EXPECT_EQ(escalar(QStringLiteral("SELECT usado FROM recuperacao")).toLongLong(), 0);

    // Exactly 30 minutes is still within the validity.
    fixar_minutos_depois(30);
    EXPECT_EQ(mensagem_de_erro([&] { auth().redefinir(codigo, QStringLiteral("nova1"), QStringLiteral("nova1")); }),
              QString());

    const QString outro = codigo_do_arquivo(
        auth().pedir_recuperacao_por_identificacao(QStringLiteral("familia"), QStringLiteral("Papai")));
    // A creation time that is not a date must count as expired, not as valid without limit. The
    // first code has been spent by now, so usado = 0 picks the second one alone.
    conn().executar(QStringLiteral("UPDATE recuperacao SET criado_em = 'ontem' WHERE usado = 0"));
    EXPECT_EQ(mensagem_de_erro([&] { auth().redefinir(outro, QStringLiteral("nova2"), QStringLiteral("nova2")); }),
              MSG_EXPIRADO);
    // The clock stands at 11:00, so this makes the code 20 minutes old and valid again. Without it
    // the expiry message would come first and the check for a missing person would not be reached.
    conn().executar(QStringLiteral("UPDATE recuperacao SET criado_em = '2026-06-20T10:40:00' WHERE usado = 0"));
    // Deleted by SQL on purpose: remover_acesso would take the person's codes along, and the call
    // below would report an invalid code instead of a person who is gone.
    conn().executar(QStringLiteral("DELETE FROM acessos WHERE id = ?"), {papai});
    EXPECT_EQ(mensagem_de_erro([&] { auth().redefinir(outro, QStringLiteral("nova2"), QStringLiteral("nova2")); }),
              QStringLiteral("Esse acesso não existe mais."));
}

// ---- profile and administrator reset ----

TEST_F(AcessosTeste, AtualizarPerfilMudaSoOQueFoiDado) {
    // An absent value leaves the field as it is, while an empty text is a value and clears it.
    // Here the name is absent and stays PAPAI; further down an empty photo removes the stored
    // path. The username is found despite the spaces and capitals.
    const RegistroAcesso com_foto =
        auth().atualizar_perfil(QStringLiteral(" PAPAI "), std::nullopt, QStringLiteral("/fotos/papai.png"));
    EXPECT_EQ(com_foto.profile_photo, QStringLiteral("/fotos/papai.png"));
    EXPECT_EQ(com_foto.nome_identificacao, QStringLiteral("PAPAI"));

    // A single new name must reach both nome_identificacao and display_name, trimmed, and the
    // photo set by the previous call must survive.
    const RegistroAcesso r = auth().atualizar_perfil(QStringLiteral("papai"), QStringLiteral("  Pai "), std::nullopt);
    EXPECT_EQ(r.nome_identificacao, QStringLiteral("Pai"));
    EXPECT_EQ(r.display_name, QStringLiteral("Pai"));
    EXPECT_EQ(r.profile_photo, QStringLiteral("/fotos/papai.png"));
    EXPECT_EQ(auth().atualizar_perfil(QStringLiteral("papai"), std::nullopt, QStringLiteral("")).profile_photo,
              QString());

    EXPECT_EQ(mensagem_de_erro([&] { auth().atualizar_perfil(QStringLiteral("ninguem"), QStringLiteral("X"), {}); }),
              QStringLiteral("Usuário não encontrado."));
    EXPECT_EQ(mensagem_de_erro([&] { auth().atualizar_perfil(QStringLiteral("papai"), QStringLiteral("  "), {}); }),
              QStringLiteral("Digite o nome de exibição."));
    // Read again after the two refusals: the blank name must not have replaced Pai.
    EXPECT_EQ(auth().obter_usuario(QStringLiteral("papai"))->nome_identificacao, QStringLiteral("Pai"));
}

TEST_F(AcessosTeste, RedefinirAdminRecusaSenhaDeOutraPessoaEAceitaAPropria) {
    // The accepted case is last, so that the stored hashes checked afterwards come from it. It
    // gives Papai his own current password, which must not count as a conflict, whereas Mamãe's
    // does.
    const struct {
        const char* nome;
        QString username, senha, confirmacao, mensagem;
    } casos[] = {
        {"senha curta", QStringLiteral("papai"), QStringLiteral("abc"), QStringLiteral("abc"),
         QStringLiteral("A nova senha precisa ter pelo menos 4 caracteres.")},
        {"confirmação diferente", QStringLiteral("papai"), QStringLiteral("nova1"), QStringLiteral("nova2"),
         QStringLiteral("As senhas não coincidem.")},
        {"pessoa inexistente", QStringLiteral("ninguem"), QStringLiteral("nova1"), QStringLiteral("nova1"),
         QStringLiteral("Usuário não encontrado.")},
        {"senha da Mamãe", QStringLiteral("papai"), QStringLiteral("mae456"), QStringLiteral("mae456"), MSG_EM_USO},
        {"a própria senha", QStringLiteral(" PAPAI "), QStringLiteral("pai123"), QStringLiteral("pai123"), {}},
    };
    for (const auto& caso : casos)
        EXPECT_EQ(mensagem_de_erro([&] { auth().redefinir_admin(caso.username, caso.senha, caso.confirmacao); }),
                  caso.mensagem)
            << caso.nome;
    // SetUp stores hashes of 1000 rounds and a reset writes 600000, so the two prefixes show that
    // Papai's row was rewritten and Mamãe's was left alone.
    EXPECT_TRUE(hash_guardado(QStringLiteral("papai")).startsWith(QStringLiteral("pbkdf2_sha256$600000$")));
    EXPECT_TRUE(hash_guardado(QStringLiteral("mamae")).startsWith(QStringLiteral("pbkdf2_sha256$1000$")));
}

// ---- accounts ----

TEST_F(AcessosTeste, ListarContasPorNomeComQuantasPessoas) {
    // An account with neither name nor people. It must sort before the named ones and still be
    // listed with a count of 0, which a count that starts from the people would miss.
    const qint64 sem_nome = inserir_conta(QString(), QStringLiteral("/dados/sem_nome.db"));
    const std::vector<db::Linha> linhas = auth().listar_contas();
    ASSERT_EQ(linhas.size(), 3u);
    EXPECT_EQ(linhas[0].inteiro(QStringLiteral("id")), sem_nome);
    EXPECT_EQ(linhas[0].inteiro(QStringLiteral("qtd_acessos")), 0);
    EXPECT_EQ(linhas[1].texto(QStringLiteral("nome_login")), QStringLiteral("familia"));
    EXPECT_EQ(linhas[1].inteiro(QStringLiteral("qtd_acessos")), 2);
    EXPECT_EQ(linhas[1].inteiro(QStringLiteral("limite_acessos")), 5);
    EXPECT_EQ(linhas[1].texto(QStringLiteral("db_path")), caminho_banco_usuario(QStringLiteral("familia")));
    EXPECT_EQ(linhas[1].texto(QStringLiteral("criado_em")), QStringLiteral("2025-01-01T00:00:00"));
    EXPECT_EQ(linhas[2].texto(QStringLiteral("nome_login")), QStringLiteral("vizinhos"));
}

TEST_F(AcessosTeste, RenomearContaGuardaACaixaERecusaNomeDeOutra) {
    // The stored name is in capitals with an accent, so the clash with " João " is found only if
    // the comparison folds accented letters as well.
    conn().executar(QStringLiteral("UPDATE contas SET nome_login = 'JOÃO' WHERE id = ?"), {vizinhos});
    // The cases build on one another. The fourth gives familia a new name, kept with its capitals
    // and accent but trimmed. The fifth repeats that name in capitals, which must be accepted
    // because the clash is looked for in other accounts, and the new case is stored.
    const struct {
        const char* nome;
        qint64 conta;
        QString novo, mensagem, guardado;
    } casos[] = {
        {"curto", familia, QStringLiteral("  ab "),
         QStringLiteral("O nome da conta precisa ter pelo menos 3 caracteres."), QStringLiteral("familia")},
        {"conta inexistente", 9999, QStringLiteral("qualquer"), QStringLiteral("Conta não encontrada."),
         QStringLiteral("familia")},
        {"nome de outra em outra caixa", familia, QStringLiteral(" João "),
         QStringLiteral("Já existe outra conta com o nome de login \"João\"."), QStringLiteral("familia")},
        {"o próprio nome em outra caixa",
         familia,
         QStringLiteral(" Família Silva "),
         {},
         QStringLiteral("Família Silva")},
        {"de novo o próprio nome", familia, QStringLiteral("FAMÍLIA SILVA"), {}, QStringLiteral("FAMÍLIA SILVA")},
    };
    for (const auto& caso : casos) {
        EXPECT_EQ(mensagem_de_erro([&] { auth().renomear_conta_login(caso.conta, caso.novo); }), caso.mensagem)
            << caso.nome;
        EXPECT_EQ(escalar(QStringLiteral("SELECT nome_login FROM contas WHERE id = ?"), {familia}).toString(),
                  caso.guardado)
            << caso.nome;
    }
    EXPECT_EQ(auth().renomear_conta_login(vizinhos, QStringLiteral(" Vizinhos ")), QStringLiteral("Vizinhos"));
    // The finance file keeps its path; the new name logs in in any case.
    EXPECT_EQ(escalar(QStringLiteral("SELECT db_path FROM contas WHERE id = ?"), {familia}).toString(),
              caminho_banco_usuario(QStringLiteral("familia")));
    // The login name is stored as FAMÍLIA SILVA at this point, so typing it in lower case has to
    // match across the accented letter.
    EXPECT_EQ(auth().login_por_senha(QStringLiteral("família silva"), QStringLiteral("pai123")).id, papai);
}

TEST_F(AcessosTeste, ExcluirContaLevaPessoasCodigosEOArquivo) {
    const QString arquivo = caminho_banco_usuario(QStringLiteral("familia"));
    {
        // Opening for writing creates an empty file, and the block closes it before the deletion
        // is tried.
        QFile f(arquivo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // One code in each account, so the single row left after the deletion shows that the
    // neighbour's code was not swept away with the others.
    auth().pedir_recuperacao_por_identificacao(QStringLiteral("familia"), QStringLiteral("papai"));
    auth().pedir_recuperacao_por_identificacao(QStringLiteral("vizinhos"), QStringLiteral("vizinho"));

    EXPECT_EQ(mensagem_de_erro([&] { auth().excluir_conta_admin(9999, true); }),
              QStringLiteral("Conta não encontrada."));
    EXPECT_EQ(auth().excluir_conta_admin(familia, true), arquivo);
    EXPECT_FALSE(QFileInfo::exists(arquivo));
    EXPECT_EQ(contar(QStringLiteral("contas")), 1);
    EXPECT_EQ(acessos_de(familia), 0);
    EXPECT_EQ(contar(QStringLiteral("recuperacao")), 1);

    // Without apagar_banco the file stays.
    const QString do_vizinho = caminho_banco_usuario(QStringLiteral("vizinhos"));
    {
        QFile f(do_vizinho);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // The path is returned here too, although the file is kept, so the return value does not tell
    // whether anything was deleted.
    EXPECT_EQ(auth().excluir_conta_admin(vizinhos, false), do_vizinho);
    EXPECT_TRUE(QFileInfo::exists(do_vizinho));
    EXPECT_EQ(contar(QStringLiteral("contas")), 0);
    EXPECT_EQ(contar(QStringLiteral("recuperacao")), 0);
}

TEST_F(AcessosTeste, ExcluirContaCujoArquivoNaoSaiAvisaComAContaJaApagada) {
    // A folder where the finance file should be cannot be deleted as a file,
    // by root too.
    const QString arquivo = caminho_banco_usuario(QStringLiteral("familia"));
    // The inner folder also keeps the path from being an empty directory.
    ASSERT_TRUE(QDir().mkpath(arquivo + QStringLiteral("/dentro")));
    const QString prefixo = QStringLiteral("Conta removida, mas não consegui apagar o banco de dados:\n") + arquivo +
                            QStringLiteral("\n\nErro: ");
    const QString mensagem = mensagem_de_erro([&] { auth().excluir_conta_admin(familia, true); });
    // The text after "Erro: " comes from the failed deletion and may vary with the system, so only
    // the fixed part is compared; the next check asks that some reason follows it.
    EXPECT_TRUE(mensagem.startsWith(prefixo)) << mensagem.toStdString();
    EXPECT_GT(mensagem.size(), prefixo.size());
    // The error is a warning about the file and must not undo the removal: the account and its
    // people are already gone when it is raised.
    EXPECT_FALSE(escalar(QStringLiteral("SELECT 1 FROM contas WHERE id = ?"), {familia}).isValid());
    EXPECT_EQ(acessos_de(familia), 0);

    // A file another account still uses is kept, with the same warning.
    const QString comum = pasta() + QStringLiteral("/comum.db");
    {
        QFile f(comum);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const qint64 a = inserir_conta(QStringLiteral("conta_a"), comum);
    // The same file written with "/./" in its path. Comparing the two stored texts would find them
    // different and delete a file that conta_b still needs, so the paths have to be normalised
    // first.
    inserir_conta(QStringLiteral("conta_b"), pasta() + QStringLiteral("/./comum.db"));
    EXPECT_EQ(mensagem_de_erro([&] { auth().excluir_conta_admin(a, true); }),
              QStringLiteral("Conta removida, mas não consegui apagar o banco de dados:\n") + comum +
                  QStringLiteral("\n\nErro: o arquivo também é usado por outra conta."));
    EXPECT_TRUE(QFileInfo::exists(comum));
}

// ---- operations of the login windows ----

TEST_F(AcessosTeste, CriarContaComPessoasRecusaUmBlocoSemGravarNada) {
    auto pessoas = [](std::initializer_list<PessoaNova> lista) { return std::vector<PessoaNova>(lista); };
    const PessoaNova pai{QStringLiteral("Pai"), QStringLiteral("pai111"), QStringLiteral("pai111")};
    const PessoaNova mae{QStringLiteral("Mãe"), QStringLiteral("mae222"), QStringLiteral("mae222")};
    // Eleven people, each valid and with a different password, so the count above 10 is the one
    // reason to refuse them.
    std::vector<PessoaNova> onze;
    for (int i = 0; i < 11; ++i)
        onze.push_back(
            {QStringLiteral("P%1").arg(i), QStringLiteral("senha%1").arg(i), QStringLiteral("senha%1").arg(i)});
    // A blank name has two messages: the first person is asked for the display name and later ones
    // for the identification name. Where a person has both a blank name and a one-character
    // password, the name is reported. The password clash is between people of the same list, none
    // of whom is stored yet, so the list has to be compared with itself.
    const struct {
        const char* nome;
        QString conta;
        std::vector<PessoaNova> pessoas;
        QString mensagem;
    } casos[] = {
        {"ninguém",
         QStringLiteral("casa"),
         {},
         QStringLiteral("O número de acessos da conta precisa ser entre 1 e 10.")},
        {"pessoa 1 sem nome", QStringLiteral("casa"), pessoas({{QStringLiteral(" "), QStringLiteral("x"), {}}, mae}),
         QStringLiteral("Digite o nome de exibição.")},
        {"conta curta", QStringLiteral(" ca "), pessoas({pai, mae}),
         QStringLiteral("O nome da conta precisa ter pelo menos 3 caracteres.")},
        {"pessoa 1 com senha curta", QStringLiteral("casa"),
         pessoas({{QStringLiteral("Pai"), QStringLiteral("abc"), QStringLiteral("abc")}}),
         QStringLiteral("A senha precisa ter pelo menos 4 caracteres.")},
        {"pessoa 1 sem confirmação", QStringLiteral("casa"),
         pessoas({{QStringLiteral("Pai"), QStringLiteral("pai111"), QStringLiteral("pai112")}}),
         QStringLiteral("As senhas não coincidem.")},
        {"onze pessoas", QStringLiteral("casa"), onze,
         QStringLiteral("O número de acessos da conta precisa ser entre 1 e 10.")},
        {"pessoa 2 sem nome", QStringLiteral("casa"), pessoas({pai, {QStringLiteral(""), QStringLiteral("x"), {}}}),
         QStringLiteral("Digite o nome de identificação do acesso (ex.: Papai, Mamãe...).")},
        {"pessoa 3 com senha curta", QStringLiteral("casa"),
         pessoas({pai, mae, {QStringLiteral("Filho"), QStringLiteral("f1"), QStringLiteral("f1")}}),
         QStringLiteral("A senha precisa ter pelo menos 4 caracteres.")},
        {"pessoa 3 repete a senha da pessoa 1", QStringLiteral("casa"),
         pessoas({pai, mae, {QStringLiteral("Filho"), QStringLiteral("pai111"), QStringLiteral("pai111")}}),
         MSG_EM_USO},
        {"nome de conta usado, em outra caixa", QStringLiteral(" FAMILIA "), pessoas({pai, mae}),
         QStringLiteral("Esse nome de conta já existe.")},
    };
    for (const auto& caso : casos)
        EXPECT_EQ(mensagem_de_erro([&] { auth().criar_conta_com_pessoas(caso.conta, caso.pessoas); }), caso.mensagem)
            << caso.nome;
    // Still the two accounts and three people of SetUp. Some refusals are caused by the second or
    // third person, and by then nothing of the account or of the people before them may remain.
    EXPECT_EQ(contar(QStringLiteral("contas")), 2);
    EXPECT_EQ(contar(QStringLiteral("acessos")), 3);
}

TEST_F(AcessosTeste, CriarContaComPessoasGravaTodasDeUmaVez) {
    const std::vector<PessoaNova> pessoas = {
        {QStringLiteral(" Pai "), QStringLiteral("pai111"), QStringLiteral("pai111")},
        {QStringLiteral("Mãe"), QStringLiteral("mae222"), QStringLiteral("mae222")},
        {QStringLiteral("Filho"), QStringLiteral("fil333"), QStringLiteral("fil333")},
    };
    // The record returned is that of the first person in the list. The account name is trimmed and
    // put in lower case here, unlike a rename, which keeps the case typed, and the limit becomes
    // the number of people given, 3.
    const RegistroAcesso r = auth().criar_conta_com_pessoas(QStringLiteral("  Casa Nova "), pessoas);
    EXPECT_EQ(r.nome_identificacao, QStringLiteral("Pai"));
    EXPECT_EQ(r.nome_login, QStringLiteral("casa nova"));
    EXPECT_EQ(r.limite_acessos, 3);
    EXPECT_EQ(r.db_path, caminho_banco_usuario(QStringLiteral("casa nova")));

    const std::vector<db::Linha> linhas = auth().listar_acessos(r.conta_id);
    ASSERT_EQ(linhas.size(), 3u);
    EXPECT_EQ(linhas[0].inteiro(QStringLiteral("id")), r.id);
    EXPECT_EQ(linhas[2].texto(QStringLiteral("nome_identificacao")), QStringLiteral("Filho"));
    const auto salts =
        conn().consultar(QStringLiteral("SELECT DISTINCT salt FROM acessos WHERE conta_id = ?"), {r.conta_id});
    // Each person needs a salt of their own; a salt shared by the whole account would give a
    // single distinct value.
    EXPECT_EQ(salts.size(), 3u);
    for (const db::Linha& l : linhas)
        EXPECT_TRUE(
            hash_guardado(l.texto(QStringLiteral("username"))).startsWith(QStringLiteral("pbkdf2_sha256$600000$")));
    // Logging in as the last person shows that the stored hashes belong to the right rows and not
    // just to the first one.
    EXPECT_EQ(auth().login_por_senha(QStringLiteral("CASA NOVA"), QStringLiteral("fil333")).id,
              linhas[2].inteiro(QStringLiteral("id")));
}

TEST_F(AcessosTeste, SenhaConfereOutraPessoaSoComASenhaDeOutroDaMesmaConta) {
    // The answer is true when the password belongs to somebody else in the same account, so a
    // person cannot confirm with their own. The person named must also exist there: the last row
    // gives the real password of vizinho but names papai, who is not in that account, and gets
    // false.
    const struct {
        const char* nome;
        QString conta, pessoa, senha;
        bool esperado;
    } casos[] = {
        {"senha da Mamãe para o Papai", QStringLiteral(" FAMILIA "), QStringLiteral(" papai "),
         QStringLiteral("mae456"), true},
        {"senha do Papai para a Mamãe", QStringLiteral("familia"), QStringLiteral("MAMÃE"), QStringLiteral("pai123"),
         true},
        {"a própria senha não vale", QStringLiteral("familia"), QStringLiteral("papai"), QStringLiteral("pai123"),
         false},
        {"senha de outra família", QStringLiteral("familia"), QStringLiteral("papai"), QStringLiteral("viz789"), false},
        {"senha errada", QStringLiteral("familia"), QStringLiteral("papai"), QStringLiteral("errada"), false},
        {"senha vazia", QStringLiteral("familia"), QStringLiteral("papai"), QString(), false},
        {"conta desconhecida", QStringLiteral("ninguem"), QStringLiteral("papai"), QStringLiteral("mae456"), false},
        {"pessoa desconhecida", QStringLiteral("familia"), QStringLiteral("tio"), QStringLiteral("mae456"), false},
        {"pessoa de outra conta", QStringLiteral("vizinhos"), QStringLiteral("papai"), QStringLiteral("viz789"), false},
    };
    for (const auto& caso : casos)
        EXPECT_EQ(auth().senha_confere_outra_pessoa(caso.conta, caso.pessoa, caso.senha), caso.esperado) << caso.nome;
}

TEST_F(AcessosTeste, ContaDonaDoArquivoComparaCaminhosCanonicos) {
    const QString arquivo = caminho_banco_usuario(QStringLiteral("familia"));
    {
        QFile f(arquivo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const QString atalho = pasta() + QStringLiteral("/atalho.db");
    ASSERT_TRUE(QFile::link(arquivo, atalho));
    const QString pasta_atalho = pasta() + QStringLiteral("/dados_atalho");
    // A link to the whole data folder, so that a file which does not exist can still be reached by
    // a second route.
    ASSERT_TRUE(QFile::link(pasta_dados_app(), pasta_atalho));
    // QFileInfo::canonicalFilePath() gives an empty text for a file that is not there, so for this
    // account the comparison has to resolve the folder and then add the file name.
    const QString vizinho_db = caminho_banco_usuario(QStringLiteral("vizinhos"));  // not on disk
    const QString dados = pasta_dados_app();

    // The form with "./x/../" passes through a folder x that the test does not create, so such
    // steps must be removed from the text of the path. An empty path must match no account.
    const struct {
        const char* nome;
        QString caminho;
        std::optional<qint64> dona;
    } casos[] = {
        {"o próprio caminho", arquivo, familia},
        {"link simbólico para o arquivo", atalho, familia},
        {"forma com ./ e ..", dados + QStringLiteral("/./x/../") + QFileInfo(arquivo).fileName(), familia},
        {"arquivo ausente, forma com ./", dados + QStringLiteral("/./") + QFileInfo(vizinho_db).fileName(), vizinhos},
        {"arquivo ausente por pasta com link", pasta_atalho + QLatin1Char('/') + QFileInfo(vizinho_db).fileName(),
         vizinhos},
        {"arquivo de ninguém", dados + QStringLiteral("/financeiro_outro.db"), std::nullopt},
        {"vazio", QString(), std::nullopt},
    };
    for (const auto& caso : casos) {
        const std::optional<RegistroConta> dona = auth().conta_dona_do_arquivo(caso.caminho);
        EXPECT_EQ(dona ? std::optional<qint64>(dona->id) : std::nullopt, caso.dona) << caso.nome;
    }
    const std::optional<RegistroConta> c = auth().conta_dona_do_arquivo(atalho);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->nome_login, QStringLiteral("familia"));
    // The record carries the path stored in the account, not the link that was asked about.
    EXPECT_EQ(c->db_path, arquivo);
}

}  // namespace
}  // namespace ourivel
