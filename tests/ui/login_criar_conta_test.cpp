// "Criar conta" driven as a person would: the name, how many people, every
// block, "Confirmar criação".
#include "ui/login_apoio.h"

#include <QComboBox>
#include <QFile>
#include <QFileInfo>

using namespace ourivel;
using namespace ourivel::teste;

namespace {

// Drives the account creation window with key presses and mouse clicks, then compares what the
// person sees with what reached the users file. A test opens the window through the login window,
// finds its fields by objectName and submits or closes it; the outcome is read from the scripted
// dialogs and sounds in servicos and from the contas and acessos tables through conn(). Besides
// the typed text, the result depends on rows already in contas and on data files already on disk,
// so tests that need those prepare them before calling abrir().
class CriarConta : public LoginTeste {
protected:
    // Opens the window from the login window's button.
    QWidget* abrir() {
        login = abrir_login();
        clicar(login, QStringLiteral("botao_criar_conta"));
        esvaziar();
        // Null when the window did not open, which lets a test assert on the result before using
        // it.
        return janela_aberta(QStringLiteral("janela_criar_conta"));
    }

    // Chooses the number of people with the keyboard, as a person would.
    void escolher_pessoas(QWidget* janela, int n) {
        auto* combo = achar<QComboBox>(janela, QStringLiteral("combo_pessoas"));
        ASSERT_NE(combo, nullptr);
        // The index counts from 0, so n people sit at index n - 1: for n = 3 from index 0, Down is
        // pressed twice. n must be one of the offered numbers, because a key press at either end
        // of the list leaves the index where it is and the loop would not finish.
        combo->setFocus();
        while (combo->currentIndex() + 1 < n) QTest::keyClick(combo, Qt::Key_Down);
        while (combo->currentIndex() + 1 > n) QTest::keyClick(combo, Qt::Key_Up);
        // Runs pending deletions too, so a replaced block cannot be found by an objectName that
        // the new blocks use again.
        esvaziar();
    }

    // i counts from 1, as the objectNames do. A null confirmacao repeats senha; an empty string
    // that is not null leaves the confirmation blank.
    void preencher_pessoa(QWidget* janela, int i, const QString& nome, const QString& senha,
                          const QString& confirmacao = QString()) {
        preencher(janela, QStringLiteral("nome_pessoa_%1").arg(i), nome);
        preencher(janela, QStringLiteral("senha_pessoa_%1").arg(i), senha);
        preencher(janela, QStringLiteral("confirmar_pessoa_%1").arg(i), confirmacao.isNull() ? senha : confirmacao);
    }

    // After a successful creation the window closes, so callers look it up again by name instead
    // of going on with janela.
    void confirmar(QWidget* janela) {
        clicar(janela, QStringLiteral("botao_confirmar_criacao"));
        esvaziar();
    }

    QPointer<LoginWindow> login;
};

TEST_F(CriarConta, TresPessoasNumaContaSoComOLimiteEscolhido) {
    QWidget* janela = abrir();
    ASSERT_NE(janela, nullptr);
    EXPECT_EQ(janela->windowTitle(), QStringLiteral("Criar conta"));
    EXPECT_EQ(janela->size(), QSize(560, 700));
    EXPECT_EQ(janela->minimumSize(), QSize(520, 480));
    // Modal, yet opened without exec(): the login window is blocked for the person while control
    // returns to the test.
    EXPECT_TRUE(janela->isModal());

    // Outer spaces and capitals are typed on purpose: both the login field and nome_login must end
    // up as "família souza", accent included.
    preencher(janela, QStringLiteral("campo_nome_conta"), QStringLiteral("  Família Souza "));
    escolher_pessoas(janela, 3);
    preencher_pessoa(janela, 1, QStringLiteral("Papai"), QStringLiteral("pai123"));
    preencher_pessoa(janela, 2, QStringLiteral("Mamãe"), QStringLiteral("mãe123"));
    preencher_pessoa(janela, 3, QStringLiteral("Júnior"), QStringLiteral("filho123"));
    // Enter in a field presses "Confirmar criação".
    QTest::keyClick(achar(janela, QStringLiteral("confirmar_pessoa_3")), Qt::Key_Return);
    esvaziar();

    ASSERT_NE(servicos.dialogos->ultima(), nullptr);
    EXPECT_EQ(servicos.dialogos->ultima()->titulo, QStringLiteral("Sucesso"));
    EXPECT_EQ(servicos.dialogos->ultima()->texto, QStringLiteral("Conta criada com sucesso."));
    EXPECT_EQ(servicos.sons->vezes(Som::sucesso), 1);
    EXPECT_EQ(janela_aberta(QStringLiteral("janela_criar_conta")), nullptr);
    EXPECT_EQ(login->campo_usuario()->text(), QStringLiteral("família souza"));

    // Fatal because the queries below have no WHERE and rely on there being a single account.
    ASSERT_EQ(contar(QStringLiteral("contas")), 1);
    EXPECT_EQ(conn().escalar(QStringLiteral("SELECT limite_acessos FROM contas")).toInt(), 3);
    EXPECT_EQ(conn().escalar(QStringLiteral("SELECT nome_login FROM contas")).toString(),
              QStringLiteral("família souza"));
    QStringList nomes;
    // Ordering by id gives the order of insertion, so the comparison also checks that the blocks
    // are saved from first to last.
    for (const db::Linha& l : conn().consultar(QStringLiteral("SELECT nome_identificacao FROM acessos ORDER BY id")))
        nomes << l.texto(QStringLiteral("nome_identificacao"));
    EXPECT_EQ(nomes, (QStringList{QStringLiteral("Papai"), QStringLiteral("Mamãe"), QStringLiteral("Júnior")}));
}

// The third person repeats the first one's password, so the refusal concerns the last block while
// the two before it are acceptable. Neither the account nor those two accesses may remain in the
// users file.
TEST_F(CriarConta, UmaRecusaNaoDeixaContaPelaMetadeECorrigidaCria) {
    QWidget* janela = abrir();
    preencher(janela, QStringLiteral("campo_nome_conta"), QStringLiteral("silva"));
    escolher_pessoas(janela, 3);
    preencher_pessoa(janela, 1, QStringLiteral("Papai"), QStringLiteral("pai123"));
    preencher_pessoa(janela, 2, QStringLiteral("Mamãe"), QStringLiteral("mae123"));
    preencher_pessoa(janela, 3, QStringLiteral("Júnior"), QStringLiteral("pai123"));
    confirmar(janela);

    ASSERT_NE(servicos.dialogos->ultima(), nullptr);
    EXPECT_EQ(servicos.dialogos->ultima()->titulo, QStringLiteral("Erro"));
    EXPECT_EQ(servicos.dialogos->ultima()->texto,
              QStringLiteral("Essa senha já está em uso por outro acesso desta conta. Escolha uma senha diferente."));
    EXPECT_EQ(servicos.sons->vezes(Som::erro), 1);
    EXPECT_EQ(contar(QStringLiteral("contas")), 0);
    EXPECT_EQ(contar(QStringLiteral("acessos")), 0);
    EXPECT_EQ(janela_aberta(QStringLiteral("janela_criar_conta")), janela);

    // Just the third block is typed again; success therefore also shows that the account name and
    // the other two blocks kept their contents after the refusal.
    preencher_pessoa(janela, 3, QStringLiteral("Júnior"), QStringLiteral("filho123"));
    confirmar(janela);
    EXPECT_EQ(servicos.dialogos->ultima()->titulo, QStringLiteral("Sucesso"));
    EXPECT_EQ(contar(QStringLiteral("contas")), 1);
    EXPECT_EQ(contar(QStringLiteral("acessos")), 3);
}

// Changing the number rebuilds the blocks instead of adding to them: "Papai", typed while there
// was one block, must be gone once there are two.
TEST_F(CriarConta, OutroNumeroDePessoasRefazOsBlocosVazios) {
    QWidget* janela = abrir();
    preencher(janela, QStringLiteral("nome_pessoa_1"), QStringLiteral("Papai"));
    EXPECT_EQ(achar(janela, QStringLiteral("nome_pessoa_2")), nullptr);
    escolher_pessoas(janela, 2);
    esvaziar();
    ASSERT_NE(achar<QLineEdit>(janela, QStringLiteral("nome_pessoa_1")), nullptr);
    EXPECT_TRUE(achar<QLineEdit>(janela, QStringLiteral("nome_pessoa_1"))->text().isEmpty());
    EXPECT_NE(achar(janela, QStringLiteral("nome_pessoa_2")), nullptr);
    EXPECT_EQ(achar(janela, QStringLiteral("nome_pessoa_3")), nullptr);
    // One account name plus three fields for each of two people makes 7. A leftover block from
    // before the change would raise it to 10.
    EXPECT_EQ(janela->findChildren<QLineEdit*>().size(), 1 + 2 * 3);
}

TEST_F(CriarConta, ArquivoAntigoSemDonoPerguntaAntesDeReaproveitar) {
    // An empty file with no row in contas is enough to bring up the question. The name typed
    // below, " Velha ", has to lead to this same path.
    const QString arquivo = caminho_banco_usuario(QStringLiteral("velha"));
    {
        QFile f(arquivo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    QWidget* janela = abrir();
    preencher(janela, QStringLiteral("campo_nome_conta"), QStringLiteral(" Velha "));
    // The number of people is left alone, since the window starts with a single block.
    preencher_pessoa(janela, 1, QStringLiteral("Vovó"), QStringLiteral("vovo123"));

    // "Não" (the scripted default): nothing is created and the window stays.
    confirmar(janela);
    ASSERT_EQ(servicos.dialogos->mostradas.size(), 1u);
    const MensagemMostrada pergunta = servicos.dialogos->mostradas[0];
    EXPECT_EQ(pergunta.tipo, QStringLiteral("perguntar"));
    EXPECT_EQ(pergunta.titulo, QStringLiteral("Já existem dados salvos com esse nome"));
    // The question shows the name trimmed but with its capital, unlike the lower-case form kept
    // for login.
    EXPECT_TRUE(pergunta.texto.startsWith(
        QStringLiteral("Já existe um banco de dados financeiro salvo com o nome \"Velha\" -- provavelmente")));
    EXPECT_TRUE(pergunta.texto.endsWith(QStringLiteral("Escolha \"Não\" pra cancelar e usar outro nome de conta.")));
    EXPECT_EQ(pergunta.texto.count(QStringLiteral("\n\n")), 2);
    EXPECT_EQ(contar(QStringLiteral("contas")), 0);
    EXPECT_EQ(janela_aberta(QStringLiteral("janela_criar_conta")), janela);

    // "Sim": the new account takes the old file.
    servicos.dialogos->respostas_sim_nao.push_back(true);
    // Nothing is typed again: the fields survived the "Não", and the queued answer is used by this
    // second question.
    confirmar(janela);
    EXPECT_EQ(servicos.dialogos->ultima()->titulo, QStringLiteral("Sucesso"));
    EXPECT_EQ(conn().escalar(QStringLiteral("SELECT db_path FROM contas")).toString(), arquivo);
    EXPECT_TRUE(QFileInfo::exists(arquivo));
}

TEST_F(CriarConta, ArquivoDeOutraContaNuncaEOferecido) {
    // "jo_o" owns financeiro_jo_o.db; "João" cleans to the same file name.
    criar_conta(QStringLiteral("jo_o"), {{QStringLiteral("Ana"), QStringLiteral("ana123")}});
    {
        // The file exists on disk, as in the test above, but here an account owns it. Ownership
        // has to be settled before the question about reuse is asked.
        QFile f(caminho_banco_usuario(QStringLiteral("jo_o")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // "João" is a different login name that collides on the file, so the message names the file.
    // "JO_O" equals the existing name once case is ignored, and the message about the name must
    // win although the file collides as well.
    const struct {
        const char* nome;
        const char* conta;
        const char* mensagem_comeca;
    } casos[] = {
        {"outro nome, mesmo arquivo", "João",
         "Já existe outra conta que guarda os dados no arquivo \"financeiro_jo_o.db\"."},
        {"o mesmo nome em outra caixa", "JO_O", "Esse nome de conta já existe."},
    };
    QWidget* janela = abrir();
    for (const auto& caso : casos) {
        // Marks where this case's messages begin, because the same window and the same list of
        // messages serve both cases.
        const std::size_t antes = servicos.dialogos->mostradas.size();
        preencher(janela, QStringLiteral("campo_nome_conta"), QString::fromUtf8(caso.conta));
        preencher_pessoa(janela, 1, QStringLiteral("Bia"), QStringLiteral("bia123"));
        confirmar(janela);
        const auto novas = mostradas_desde(antes);
        ASSERT_EQ(novas.size(), 1u) << caso.nome;  // no question first
        EXPECT_EQ(novas[0].tipo, QStringLiteral("erro")) << caso.nome;
        EXPECT_TRUE(novas[0].texto.startsWith(QString::fromUtf8(caso.mensagem_comeca)))
            << caso.nome << ": " << novas[0].texto.toStdString();
        // The one account is "jo_o", written by criar_conta above.
        EXPECT_EQ(contar(QStringLiteral("contas")), 1) << caso.nome;
    }
}

TEST_F(CriarConta, EscapeECancelarFecham) {
    for (const bool por_escape : {true, false}) {
        QWidget* janela = abrir();
        ASSERT_NE(janela, nullptr);
        // Escape goes to a field inside the window, so the key has to travel from there up to the
        // window to close it.
        if (por_escape)
            QTest::keyClick(achar(janela, QStringLiteral("campo_nome_conta")), Qt::Key_Escape);
        else
            clicar(janela, QStringLiteral("botao_cancelar"));
        esvaziar();
        EXPECT_EQ(janela_aberta(QStringLiteral("janela_criar_conta")), nullptr) << por_escape;
    }
    EXPECT_EQ(contar(QStringLiteral("contas")), 0);
}

}  // namespace
