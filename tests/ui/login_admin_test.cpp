// "Ver usuários": the administrator password (created on first use), the
// accounts window and the people window.
#include "ui/login_apoio.h"

#include "auth/senha_admin.h"

#include <QDir>
#include <QFile>
#include <QTableView>

using namespace ourivel;
using namespace ourivel::teste;

namespace {

// Works on two accounts, alfa with two people and beta with one, so a wrong count or a mixed-up
// row shows. The login window stays open, and the administrator's windows are reached from its
// button.
class Administracao : public LoginTeste {
protected:
    void SetUp() override {
        LoginTeste::SetUp();
        alfa = criar_conta(QStringLiteral("alfa"), {{QStringLiteral("Ana"), QStringLiteral("ana-123")},
                                                    {QStringLiteral("Beto"), QStringLiteral("beto-123")}});
        beta = criar_conta(QStringLiteral("beta"), {{QStringLiteral("Caio"), QStringLiteral("caio-123")}});
        login = abrir_login();
    }

    // "Ver usuários" with the given prompt answers.
    QWidget* abrir_contas(std::initializer_list<QString> respostas) {
        // The answers are used in the order the prompts appear, and one left over would be taken
        // by a later prompt. The result is nullptr when the accounts window did not open, which
        // the refusal of a password also gives.
        for (const QString& r : respostas) servicos.dialogos->respostas_texto.push_back(r);
        clicar(login, QStringLiteral("botao_ver_usuarios"));
        esvaziar();
        return janela_aberta(QStringLiteral("janela_contas_cadastradas"));
    }
    QWidget* abrir_contas_com_senha() {
        // With the password already set, the click leads to one prompt for it instead of the two
        // that create it.
        definir_senha_admin_barata(QStringLiteral("admin-123"));
        return abrir_contas({QStringLiteral("admin-123")});
    }

    static QTableView* tabela(QWidget* janela, const char* nome) {
        return achar<QTableView>(janela, QString::fromLatin1(nome));
    }
    static int linhas(QTableView* t) { return t->model()->rowCount(); }
    // The texts of one column as shown, top to bottom.
    static QStringList coluna(QTableView* t, int c) {
        QStringList r;
        for (int i = 0; i < linhas(t); ++i) r << t->model()->index(i, c).data().toString();
        return r;
    }
    // Finds the row by its shown text, since rows move when the table reloads. Column 1 has the
    // name in both the accounts and the people table. A missing name marks the test as failed but
    // does not stop it.
    static void selecionar(QTableView* t, const QString& texto, int c = 1) {
        for (int i = 0; i < linhas(t); ++i)
            if (t->model()->index(i, c).data().toString() == texto) {
                t->setFocus();
                t->selectRow(i);
                return;
            }
        ADD_FAILURE() << "linha não encontrada: " << texto.toStdString();
    }

    // Becomes null if the login window is destroyed during a test, instead of pointing at freed
    // memory.
    QPointer<LoginWindow> login;
    qint64 alfa = 0;
    qint64 beta = 0;
};

TEST_F(Administracao, PrimeiroUsoCriaASenhaADMEAbreAsContasSemPedirMais) {
    // The rest depends on starting with no administrator password: that is what makes the button
    // ask for a new one.
    ASSERT_FALSE(senha_admin_definida());
    // The first answer is the new password and the second its confirmation. They have to be equal
    // for the password to be accepted.
    QWidget* janela = abrir_contas({QStringLiteral("segredo-adm"), QStringLiteral("segredo-adm")});
    ASSERT_NE(janela, nullptr);
    // A reference to the live record, so it includes what was shown by the click above. Exactly
    // two entries mean the new password was not asked for a third time before the accounts opened.
    const auto& m = servicos.dialogos->mostradas;
    ASSERT_EQ(m.size(), 2u);
    EXPECT_EQ(m[0].tipo, QStringLiteral("pedir_texto"));
    EXPECT_EQ(m[0].titulo, QStringLiteral("Criar senha ADM"));
    EXPECT_TRUE(m[0].texto.contains(QStringLiteral("6 caracteres")));
    EXPECT_TRUE(m[0].texto.contains(QStringLiteral("todas as contas deste computador")));
    EXPECT_EQ(m[1].titulo, QStringLiteral("Confirmar senha ADM"));
    EXPECT_TRUE(senha_admin_definida());
    EXPECT_TRUE(conferir_senha_admin(QStringLiteral("segredo-adm")));
    EXPECT_EQ(janela->windowTitle(), QStringLiteral("Contas cadastradas"));
    EXPECT_EQ(janela->size(), QSize(920, 560));
}

TEST_F(Administracao, SenhaADMRecusadaOuCanceladaNuncaAbreAsContas) {
    // A null QString cancels a prompt, while other text is typed and confirmed. The case "ãéíõü"
    // has 5 characters but 10 bytes in UTF-8, so it would pass the minimum of 6 if bytes were
    // counted. The password with a space at the end is refused because it is compared as typed,
    // without trimming.
    const struct {
        const char* nome;
        bool ja_definida;
        std::vector<QString> respostas;
        const char* titulo_erro;  // nullptr: nothing but the prompts
        const char* texto_erro;
    } casos[] = {
        {"senha errada", true, {QStringLiteral("admin-124")}, "Acesso negado", "Senha ADM incorreta."},
        {"a mesma com espaço", true, {QStringLiteral("admin-123 ")}, "Acesso negado", "Senha ADM incorreta."},
        {"cancelada", true, {QString()}, nullptr, nullptr},
        // Refused as soon as it is typed: no confirmation is asked for it.
        {"criação curta", false, {QStringLiteral("12345")}, "Erro", "A senha ADM precisa ter pelo menos 6 caracteres."},
        {"criação curta em caracteres, longa em bytes",
         false,
         {QStringLiteral("ãéíõü")},
         "Erro",
         "A senha ADM precisa ter pelo menos 6 caracteres."},
        {"criação que não confere",
         false,
         {QStringLiteral("segredo-1"), QStringLiteral("segredo-2")},
         "Erro",
         "As senhas não coincidem."},
        {"criação cancelada na confirmação", false, {QStringLiteral("segredo-1"), QString()}, nullptr, nullptr},
    };
    for (const auto& caso : casos) {
        // Emptying the stored hash means no password is set, so each case starts the same whatever
        // the one before it did. The cases that need a password set it again right after.
        gravar_valor_instalacao(QString::fromLatin1(CHAVE_SENHA_ADMIN_HASH), QString());
        if (caso.ja_definida) definir_senha_admin_barata(QStringLiteral("admin-123"));
        servicos.dialogos->mostradas.clear();
        // The count runs over the whole test, so each case compares with its own starting value.
        const int erros = servicos.sons->vezes(Som::erro);
        for (const QString& r : caso.respostas) servicos.dialogos->respostas_texto.push_back(r);
        clicar(login, QStringLiteral("botao_ver_usuarios"));
        esvaziar();
        EXPECT_EQ(janela_aberta(QStringLiteral("janela_contas_cadastradas")), nullptr) << caso.nome;
        // An answer left in the queue would mean that fewer prompts appeared than the case
        // expects, and it would also spill into the next case.
        EXPECT_TRUE(servicos.dialogos->respostas_texto.empty()) << caso.nome;
        const MensagemMostrada* ultima = servicos.dialogos->ultima();
        ASSERT_NE(ultima, nullptr) << caso.nome;
        // A refusal ends with an error box and one error sound. In the short-password cases, an
        // extra confirmation prompt would find the queue empty and cancel, so the last entry would
        // be a prompt and not the error.
        if (caso.titulo_erro) {
            EXPECT_EQ(ultima->tipo, QStringLiteral("erro")) << caso.nome;
            EXPECT_EQ(ultima->titulo, QString::fromUtf8(caso.titulo_erro)) << caso.nome;
            EXPECT_EQ(ultima->texto, QString::fromUtf8(caso.texto_erro)) << caso.nome;
            EXPECT_EQ(servicos.sons->vezes(Som::erro), erros + 1) << caso.nome;
        } else {
            // After a cancel nothing else is shown, so the last entry is still the prompt itself.
            EXPECT_EQ(ultima->tipo, QStringLiteral("pedir_texto")) << caso.nome;
        }
        if (caso.ja_definida) {
            EXPECT_EQ(servicos.dialogos->mostradas.front().titulo, QStringLiteral("Senha ADM")) << caso.nome;
            EXPECT_EQ(servicos.dialogos->mostradas.front().texto, QStringLiteral("Digite a senha ADM:")) << caso.nome;
        } else {
            // Creation that is refused or given up halfway stores nothing, so the next click on
            // the button starts creating again.
            EXPECT_FALSE(senha_admin_definida()) << caso.nome;
        }
    }
}

TEST_F(Administracao, TabelaDeContasEAcoesSemSelecao) {
    QWidget* janela = abrir_contas_com_senha();
    ASSERT_NE(janela, nullptr);
    QTableView* t = tabela(janela, "tabela_contas");
    ASSERT_NE(t, nullptr);
    QStringList cabecalhos;
    for (int c = 0; c < t->model()->columnCount(); ++c)
        cabecalhos << t->model()->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(cabecalhos, (QStringList{QStringLiteral("ID"), QStringLiteral("Nome da conta"), QStringLiteral("Pessoas"),
                                       QStringLiteral("Banco de dados"), QStringLiteral("Criado em")}));
    // The rows come in the order alfa, beta, and the checks on the other columns below rely on it:
    // 2 people for alfa and 1 for beta.
    EXPECT_EQ(coluna(t, 1), (QStringList{QStringLiteral("alfa"), QStringLiteral("beta")}));
    EXPECT_EQ(coluna(t, 2), (QStringList{QStringLiteral("2"), QStringLiteral("1")}));
    // The path is shown with the separators of the system, so the expected one is converted in the
    // same way.
    EXPECT_EQ(coluna(t, 3)[0], QDir::toNativeSeparators(caminho_banco_usuario(QStringLiteral("alfa"))));
    // Moments as a person reads them, not as they are stored.
    EXPECT_EQ(coluna(t, 4), (QStringList{QStringLiteral("01/01/2025 00:00"), QStringLiteral("01/01/2025 00:00")}));

    // Nothing has been selected yet. Each of the three actions must answer with one warning, and
    // not act on some row by default.
    for (const char* nome : {"botao_gerenciar_pessoas", "botao_renomear_conta", "botao_apagar_conta"}) {
        // Marks where the record stands before the click, so that only the boxes of this button
        // are examined.
        const std::size_t antes = servicos.dialogos->mostradas.size();
        clicar(janela, QString::fromLatin1(nome));
        esvaziar();
        const auto novas = mostradas_desde(antes);
        ASSERT_EQ(novas.size(), 1u) << nome;
        EXPECT_EQ(novas[0].tipo, QStringLiteral("avisar")) << nome;
        EXPECT_EQ(novas[0].titulo, QStringLiteral("Atenção")) << nome;
        EXPECT_EQ(novas[0].texto, QStringLiteral("Selecione uma conta.")) << nome;
    }
    // Ctrl+A selects every row.
    t->setFocus();
    QTest::keyClick(t, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(t->selectionModel()->selectedRows().size(), 2);
}

TEST_F(Administracao, RenomearParaONomeDeOutraContaMantemOAntigo) {
    QWidget* janela = abrir_contas_com_senha();
    QTableView* t = tabela(janela, "tabela_contas");
    selecionar(t, QStringLiteral("alfa"));

    // The spaces and the capitals are there on purpose: the name is trimmed, as the message quotes
    // "BETA", and it still clashes with beta because case is ignored.
    servicos.dialogos->respostas_texto.push_back(QStringLiteral(" BETA "));
    clicar(janela, QStringLiteral("botao_renomear_conta"));
    esvaziar();
    // A reference and not a copy: m.back() further down sees the messages of the second rename
    // too.
    const auto& m = servicos.dialogos->mostradas;
    ASSERT_GE(m.size(), 2u);
    // The last two entries are the prompt and then its error, so the prompt is counted from the
    // end; the password prompt came before them.
    EXPECT_EQ(m[m.size() - 2].titulo, QStringLiteral("Renomear conta de login"));
    EXPECT_TRUE(m[m.size() - 2].texto.endsWith(QStringLiteral("\n\nNome atual: alfa")));
    EXPECT_EQ(m.back().titulo, QStringLiteral("Erro"));
    EXPECT_EQ(m.back().texto, QStringLiteral("Já existe outra conta com o nome de login \"BETA\"."));
    EXPECT_EQ(coluna(t, 1), (QStringList{QStringLiteral("alfa"), QStringLiteral("beta")}));
    // The table could show the old name while the store holds the new one, so the stored name is
    // read directly as well.
    EXPECT_EQ(conn().escalar(QStringLiteral("SELECT nome_login FROM contas WHERE id = ?"), {alfa}).toString(),
              QStringLiteral("alfa"));

    selecionar(t, QStringLiteral("alfa"));
    // The surrounding spaces are dropped, but the capital letter is kept: the account becomes
    // "Gama".
    servicos.dialogos->respostas_texto.push_back(QStringLiteral(" Gama "));
    clicar(janela, QStringLiteral("botao_renomear_conta"));
    esvaziar();
    EXPECT_EQ(m.back().titulo, QStringLiteral("Conta renomeada"));
    EXPECT_EQ(m.back().texto,
              QStringLiteral("Agora entre com o nome \"Gama\" (a senha de cada pessoa continua a mesma)."));
    EXPECT_TRUE(coluna(t, 1).contains(QStringLiteral("Gama")));
    EXPECT_FALSE(coluna(t, 1).contains(QStringLiteral("alfa")));
}

TEST_F(Administracao, ApagarContaRecarregaATabelaMesmoQuandoOArquivoFica) {
    // beta's finance file exists and goes with it; gama's "file" is a folder
    // with something in it, which cannot be removed as a file.
    {
        // Opening for writing creates an empty file, and the inner block closes it again. Windows
        // does not normally delete a file that is still open.
        QFile f(caminho_banco_usuario(QStringLiteral("beta")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const QString pasta_gama = pasta() + QStringLiteral("/gama.db");
    // The inner folder keeps gama.db from being empty, so removing it as an empty folder would
    // fail too.
    ASSERT_TRUE(QDir().mkpath(pasta_gama + QStringLiteral("/dentro")));
    criar_conta(QStringLiteral("gama"), {{QStringLiteral("Gil"), QStringLiteral("gil-123")}}, pasta_gama);

    QWidget* janela = abrir_contas_com_senha();
    QTableView* t = tabela(janela, "tabela_contas");
    ASSERT_EQ(linhas(t), 3);

    // "Não" keeps everything.
    selecionar(t, QStringLiteral("beta"));
    // No answer is queued, so the question gets "Não".
    clicar(janela, QStringLiteral("botao_apagar_conta"));
    esvaziar();
    EXPECT_EQ(servicos.dialogos->ultima()->titulo, QStringLiteral("Apagar conta e todos os dados?"));
    EXPECT_TRUE(servicos.dialogos->ultima()->texto.startsWith(QStringLiteral("Apagar a conta 'beta' (todas")));
    EXPECT_EQ(linhas(t), 3);

    // The Delete key on the table, answered "Sim".
    selecionar(t, QStringLiteral("beta"));
    // The answer is queued before the key press, because the question is asked and answered while
    // the key event is handled.
    servicos.dialogos->respostas_sim_nao.push_back(true);
    QTest::keyClick(t, Qt::Key_Delete);
    esvaziar();
    EXPECT_EQ(servicos.dialogos->ultima()->titulo, QStringLiteral("Conta apagada"));
    EXPECT_EQ(servicos.dialogos->ultima()->texto,
              QStringLiteral("Conta 'beta' e seu banco de dados foram apagados.\n(") +
                  QDir::toNativeSeparators(caminho_banco_usuario(QStringLiteral("beta"))) + QStringLiteral(")"));
    // Deleting the account also removes its finance file from the disk, not just the row from the
    // table.
    EXPECT_FALSE(QFile::exists(caminho_banco_usuario(QStringLiteral("beta"))));
    EXPECT_EQ(coluna(t, 1), (QStringList{QStringLiteral("alfa"), QStringLiteral("gama")}));

    selecionar(t, QStringLiteral("gama"));
    servicos.dialogos->respostas_sim_nao.push_back(true);
    // Taken before the click, so the check below counts just the error sound of this failure.
    const int erros = servicos.sons->vezes(Som::erro);
    clicar(janela, QStringLiteral("botao_apagar_conta"));
    esvaziar();
    EXPECT_EQ(servicos.dialogos->ultima()->titulo, QStringLiteral("Erro"));
    EXPECT_TRUE(servicos.dialogos->ultima()->texto.startsWith(
        QStringLiteral("Conta removida, mas não consegui apagar o banco de dados:")));
    EXPECT_EQ(servicos.sons->vezes(Som::erro), erros + 1);
    // The account is already removed when deleting its file fails, so the row has to go even
    // though the box reports an error. If it stayed, the table would list an account that no
    // longer exists.
    EXPECT_EQ(coluna(t, 1), (QStringList{QStringLiteral("alfa")}));
}

TEST_F(Administracao, PessoasDaContaRedefinirERemover) {
    QWidget* contas = abrir_contas_com_senha();
    QTableView* t = tabela(contas, "tabela_contas");
    selecionar(t, QStringLiteral("alfa"));
    // A double click on the row opens the people of the account.
    const QRect celula = t->visualRect(t->model()->index(0, 1));
    // As the window system delivers it: a click, then the second press as a double click.
    QTest::mouseClick(t->viewport(), Qt::LeftButton, Qt::NoModifier, celula.center());
    QTest::mouseDClick(t->viewport(), Qt::LeftButton, Qt::NoModifier, celula.center());
    esvaziar();
    QWidget* pessoas = janela_aberta(QStringLiteral("janela_gerenciar_pessoas"));
    ASSERT_NE(pessoas, nullptr);
    // A double click arrives as two presses, and a window opened for each of them would make this
    // count 2.
    EXPECT_EQ(contar_janelas_abertas(QStringLiteral("janela_gerenciar_pessoas")), 1);
    EXPECT_EQ(pessoas->windowTitle(), QStringLiteral("Gerenciar pessoas"));
    QTableView* tp = tabela(pessoas, "tabela_pessoas");
    EXPECT_EQ(coluna(tp, 1), (QStringList{QStringLiteral("Ana"), QStringLiteral("Beto")}));
    EXPECT_EQ(coluna(tp, 2), (QStringList{QStringLiteral("01/01/2025 00:00"), QStringLiteral("01/01/2025 00:00")}));

    // No person is selected yet, so the button warns and asks for no password.
    clicar(pessoas, QStringLiteral("botao_redefinir_pessoa"));
    esvaziar();
    EXPECT_EQ(servicos.dialogos->ultima()->texto, QStringLiteral("Selecione uma pessoa."));

    // A reset to the other person's password is the store's refusal; then a new one.
    selecionar(tp, QStringLiteral("Ana"));
    // The same text answers both prompts, so the refusal cannot come from a mismatch. It comes
    // from the rule that two people of one account may not share a password, and this one is
    // Beto's.
    servicos.dialogos->respostas_texto.push_back(QStringLiteral("beto-123"));
    servicos.dialogos->respostas_texto.push_back(QStringLiteral("beto-123"));
    clicar(pessoas, QStringLiteral("botao_redefinir_pessoa"));
    esvaziar();
    EXPECT_EQ(servicos.dialogos->ultima()->titulo, QStringLiteral("Erro"));
    EXPECT_EQ(servicos.dialogos->ultima()->texto,
              QStringLiteral("Essa senha já está em uso por outro acesso desta conta. Escolha uma senha diferente."));
    // The selection is made again, so this step does not depend on what the refused reset left
    // selected.
    selecionar(tp, QStringLiteral("Ana"));
    servicos.dialogos->respostas_texto.push_back(QStringLiteral("ana-nova"));
    servicos.dialogos->respostas_texto.push_back(QStringLiteral("ana-nova"));
    clicar(pessoas, QStringLiteral("botao_redefinir_pessoa"));
    esvaziar();
    EXPECT_EQ(servicos.dialogos->ultima()->titulo, QStringLiteral("Sucesso"));
    EXPECT_EQ(servicos.dialogos->ultima()->texto, QStringLiteral("Senha de Ana redefinida."));
    const auto& m = servicos.dialogos->mostradas;
    // A successful reset adds three entries: the new password, its confirmation and the success
    // box. Counted from the end, the two prompts are therefore at size - 3 and size - 2.
    EXPECT_EQ(m[m.size() - 3].texto, QStringLiteral("Nova senha para Ana:"));
    EXPECT_EQ(m[m.size() - 2].texto, QStringLiteral("Confirme a nova senha:"));

    // Remove Beto with the Delete key: both tables follow.
    selecionar(tp, QStringLiteral("Beto"));
    servicos.dialogos->respostas_sim_nao.push_back(true);
    QTest::keyClick(tp, Qt::Key_Delete);
    esvaziar();
    EXPECT_EQ(servicos.dialogos->ultima()->titulo, QStringLiteral("Confirmar"));
    EXPECT_EQ(servicos.dialogos->ultima()->texto, QStringLiteral("Remover 'Beto' desta conta?"));
    EXPECT_EQ(coluna(tp, 1), (QStringList{QStringLiteral("Ana")}));
    // Row 0 is alfa. Its count drops from 2 to 1 in the accounts table behind this window, which
    // has to refresh when a person is removed from here.
    EXPECT_EQ(coluna(t, 2)[0], QStringLiteral("1"));

    // The last person stays.
    selecionar(tp, QStringLiteral("Ana"));
    // The answer is yes, so if Ana stays it is because of the rule about the last person and not
    // because the question was declined.
    servicos.dialogos->respostas_sim_nao.push_back(true);
    clicar(pessoas, QStringLiteral("botao_remover_pessoa"));
    esvaziar();
    EXPECT_EQ(servicos.dialogos->ultima()->titulo, QStringLiteral("Erro"));
    EXPECT_EQ(servicos.dialogos->ultima()->texto, QStringLiteral("Não é possível remover o último acesso da conta."));
    EXPECT_EQ(coluna(tp, 1), (QStringList{QStringLiteral("Ana")}));

    // Escape must close just the people window. The accounts window under it stays open, ready for
    // the next action.
    QTest::keyClick(tp, Qt::Key_Escape);
    esvaziar();
    EXPECT_EQ(janela_aberta(QStringLiteral("janela_gerenciar_pessoas")), nullptr);
    EXPECT_NE(janela_aberta(QStringLiteral("janela_contas_cadastradas")), nullptr);
}

}  // namespace
