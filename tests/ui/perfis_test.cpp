// The profile actions of the user menu, driven by clicks and keys: editing
// the shown name and photo, the people of the account, switching person, and
// the account package's questions.
#include "ui/login_apoio.h"

#include "common/relogio.h"
#include "pacote/pacote_conta.h"
#include "store/banco.h"
#include "ui/dialogo_perfil.h"
#include "ui/perfis.h"

#include <QImage>
#include <QLabel>
#include <QTableView>

using namespace ourivel;
using namespace ourivel::teste;

namespace {

// These are the texts shown on the menu buttons, by which the tests find them. A label changed in
// the menu has to be changed here and in the calls of escolher().
const char* const ENTRADAS_PERFIL[] = {"Editar usuário", "Gerenciar acessos da família", "Trocar de perfil",
                                       "Exportar conta completa (.zip)", "Importar conta completa (.zip/.ovk)"};

// Opens the main window as Mamãe, in an account she shares with Papai, and drives the profile
// windows from its user menu. Answers to file, text and yes/no questions are queued in
// servicos.dialogos before the click that asks for them. Results are checked both on the screen
// and in the stored accounts.
class Perfis : public LoginTeste {
protected:
    void SetUp() override {
        LoginTeste::SetUp();
        conta = criar_conta(QStringLiteral("família silva"), {{QStringLiteral("Mamãe"), QStringLiteral("m-123")},
                                                              {QStringLiteral("Papai"), QStringLiteral("p-123")}});
        // This hook is static and outlives the test. It is replaced before the window opens, so a
        // main window that asks to end the program only raises a counter and the test process goes
        // on.
        OurivelApp::encerrar_programa = [this] { ++encerrou; };
        app = abrir_como(QStringLiteral("Mamãe"));
    }
    void TearDown() override {
        // Releases the clock here too, for a test that stops at a failed assertion while the date
        // is still fixed.
        relogio::liberar();
        // The lambda set in SetUp holds this fixture's address, so it has to be replaced before
        // the fixture is destroyed.
        OurivelApp::encerrar_programa = [] { QApplication::quit(); };
        LoginTeste::TearDown();
    }

    // The tests know people by their shown name, while obter_usuario() wants the username. Only
    // the account made in SetUp is searched, and an unknown name gives an empty string.
    QString username_de(const QString& nome) {
        for (const db::Linha& a : auth().listar_acessos(conta))
            if (a.texto(QStringLiteral("nome_identificacao")) == nome) return a.texto(QStringLiteral("username"));
        return {};
    }
    OurivelApp* abrir_como(const QString& nome) {
        // nome must belong to someone in the account, because the result of the lookup is
        // dereferenced at once. The window is not freed here, and the fixture follows it through a
        // QPointer.
        auto* janela = new OurivelApp(*auth().obter_usuario(username_de(nome)));
        esvaziar(20);
        return janela;
    }

    // Chooses an entry of the user menu as a person does and waits for the
    // window it opens to appear.
    void escolher(const char* entrada) {
        // A failed ASSERT in this helper returns only from the helper and not from the test. That
        // is why the tests check the window they expect once more.
        QPointer<QWidget> menu = app->mostrar_menu_usuario(achar(app, QStringLiteral("cartao_usuario")));
        ASSERT_TRUE(menu);
        QPushButton* b = nullptr;
        for (QPushButton* p : menu->findChildren<QPushButton*>())
            if (p->text() == QString::fromUtf8(entrada)) b = p;
        ASSERT_NE(b, nullptr) << entrada;
        QTest::mouseClick(b, Qt::LeftButton);
        // The 80 ms are longer than the 45 ms a dialog takes to show itself, with some margin.
        esvaziar(80);
    }

    // The dialogs of the main window show themselves 45 ms after they are built.
    static QWidget* esperar_janela(const QString& nome) {
        QWidget* w = nullptr;
        // The condition stores the window while it tests for it, so w holds the result as soon as
        // the wait ends. After three seconds without it the function returns null, which callers
        // must check.
        QTest::qWaitFor([&] { return (w = janela_aberta(nome)) != nullptr; }, 3000);
        return w;
    }

    static int linhas(QWidget* janela) {
        return achar<QTableView>(janela, QStringLiteral("tabela_acessos"))->model()->rowCount();
    }
    static void selecionar(QWidget* janela, const QString& nome) {
        auto* t = achar<QTableView>(janela, QStringLiteral("tabela_acessos"));
        // Column 1 of the table holds the person's name. The table gets the focus before the row
        // is selected, as it would from a person about to press a key such as Delete.
        for (int i = 0; i < t->model()->rowCount(); ++i)
            if (t->model()->index(i, 1).data().toString() == nome) {
                t->setFocus();
                t->selectRow(i);
                return;
            }
        // Records the failure without stopping the test, which then goes on with whatever
        // selection there was.
        ADD_FAILURE() << "linha não encontrada: " << nome.toStdString();
    }
    static QString usados(QWidget* janela) { return achar<QLabel>(janela, QStringLiteral("acessos_usados"))->text(); }

    // Counts the people in the stored account and not the rows of the table, so a list that was
    // not refreshed cannot hide a wrong result.
    qint64 pessoas() { return qint64(auth().listar_acessos(conta).size()); }

    qint64 conta = 0;
    // Counts requests to end the program. It must stay at 0 when one person's window is replaced
    // by another's.
    int encerrou = 0;
    // Turns null when the main window is destroyed, which the profile switch waits for.
    QPointer<OurivelApp> app;
};

}  // namespace

TEST_F(Perfis, AsCincoEntradasDoPerfilEstaoLigadas) {
    // The menu is opened directly and nothing is clicked, so all the entries can be checked in the
    // same open menu.
    QWidget* menu = app->mostrar_menu_usuario();
    for (const char* entrada : ENTRADAS_PERFIL) {
        QPushButton* b = nullptr;
        for (QPushButton* p : menu->findChildren<QPushButton*>())
            if (p->text() == QString::fromUtf8(entrada)) b = p;
        ASSERT_NE(b, nullptr) << entrada;
        EXPECT_TRUE(b->isEnabled()) << entrada;
        EXPECT_TRUE(b->toolTip().isEmpty()) << entrada;
    }
}

// The chosen picture reaches the profiles folder only when the person saves;
// the card in the header then shows the new name and the photo.
TEST_F(Perfis, EditarPerfilCopiaAFotoSoAoSalvar) {
    // The accent and the capital extension are deliberate: the copy is named after the username
    // and gets a lower case ".png".
    const QString foto = QDir(pasta()).filePath(QStringLiteral("Férias.PNG"));
    QImage imagem(240, 120, QImage::Format_RGB32);
    imagem.fill(Qt::darkCyan);
    ASSERT_TRUE(imagem.save(foto, "PNG"));
    const QString username = app->user().username;
    // This only works out the path. The checks below expect no file there until a save succeeds.
    const QString copia = caminho_foto_perfil(username, foto);
    EXPECT_EQ(QFileInfo(copia).fileName(), username + QStringLiteral("_perfil.png"));

    // Two ways to leave without saving: going back, and a name of only blanks. A null erro means
    // that no message is expected and that the button itself closes the window.
    const struct {
        const char* nome;
        const char* nome_digitado;
        bool salvar;
        const char* erro;
    } desistencias[] = {
        {"escolheu e voltou", "Mamãe", false, nullptr},
        {"nome em branco", "   ", true, "Digite o nome de exibição."},
    };
    for (const auto& caso : desistencias) {
        escolher("Editar usuário");
        QWidget* janela = esperar_janela(QStringLiteral("janela_editar_perfil"));
        ASSERT_NE(janela, nullptr) << caso.nome;
        // With no photo the preview shows the initial of the name. Seeing "M" again in the second
        // case also proves that the picture given up in the first was not kept.
        EXPECT_EQ(achar<QLabel>(janela, QStringLiteral("previa_foto"))->text(), QStringLiteral("M")) << caso.nome;
        // Queues the answer for the file dialog, which the next click uses up. Each choice of a
        // picture needs its own entry.
        servicos.dialogos->arquivos.push_back(foto);
        clicar(janela, QStringLiteral("botao_escolher_foto"));
        EXPECT_FALSE(achar<QLabel>(janela, QStringLiteral("previa_foto"))->pixmap().isNull()) << caso.nome;
        preencher(janela, QStringLiteral("campo_nome_exibicao"), QString::fromUtf8(caso.nome_digitado));
        clicar(janela, caso.salvar ? QStringLiteral("botao_salvar_perfil") : QStringLiteral("botao_voltar"));
        esvaziar();
        if (caso.erro) {
            // A refused save leaves the window open, so it is closed by hand before the menu is
            // used again.
            EXPECT_EQ(servicos.dialogos->ultima()->texto, QString::fromUtf8(caso.erro)) << caso.nome;
            janela->close();
            esvaziar();
        }
        EXPECT_FALSE(QFileInfo::exists(copia)) << caso.nome;
        EXPECT_EQ(auth().obter_usuario(username)->nome_identificacao, QStringLiteral("Mamãe")) << caso.nome;
    }

    escolher("Editar usuário");
    QWidget* janela = esperar_janela(QStringLiteral("janela_editar_perfil"));
    ASSERT_NE(janela, nullptr);
    servicos.dialogos->arquivos.push_back(foto);
    clicar(janela, QStringLiteral("botao_escolher_foto"));
    // The picture is chosen but not yet copied. This separates choosing from saving in the run
    // that does succeed.
    EXPECT_FALSE(QFileInfo::exists(copia));
    preencher(janela, QStringLiteral("campo_nome_exibicao"), QStringLiteral("Mãe Silva"));
    const int sucessos = servicos.sons->vezes(Som::sucesso);
    clicar(janela, QStringLiteral("botao_salvar_perfil"));
    esvaziar(20);

    EXPECT_TRUE(QFileInfo::exists(copia));
    // The new name has to reach three places: the stored access read here, the user held by the
    // open main window, and the title and header widgets that show it.
    const RegistroAcesso guardado = *auth().obter_usuario(username);
    EXPECT_EQ(guardado.nome_identificacao, QStringLiteral("Mãe Silva"));
    EXPECT_EQ(guardado.profile_photo, copia);
    EXPECT_EQ(app->user().display_name, QStringLiteral("Mãe Silva"));
    EXPECT_EQ(app->windowTitle(), QStringLiteral("Ourivel - Mãe Silva"));
    EXPECT_EQ(achar<QLabel>(app, QStringLiteral("nome_usuario"))->text(), QStringLiteral("Mãe Silva"));
    EXPECT_FALSE(achar<QLabel>(app, QStringLiteral("avatar_usuario"))->pixmap().isNull());
    // Compared with the count taken before the click, because sounds add up over the whole test.
    EXPECT_EQ(servicos.sons->vezes(Som::sucesso), sucessos + 1);
    EXPECT_EQ(janela_aberta(QStringLiteral("janela_editar_perfil")), nullptr);
}

// The steps build on each other. The account goes from 2 people to 3, the limit from 5 to 3, and
// one removal brings it back to 2 people, so moving a step changes the numbers expected after it.
TEST_F(Perfis, GerenciarAcessosAdicionarRemoverELimite) {
    escolher("Gerenciar acessos da família");
    QWidget* janela = esperar_janela(QStringLiteral("janela_acessos"));
    ASSERT_NE(janela, nullptr);
    EXPECT_EQ(usados(janela), QStringLiteral("2 de 5 acessos usados"));
    EXPECT_EQ(linhas(janela), 2);

    // Nothing is selected yet, so the button can only ask for a selection.
    clicar(janela, QStringLiteral("botao_remover_acesso"));
    EXPECT_EQ(servicos.dialogos->ultima()->titulo, QStringLiteral("Atenção"));
    EXPECT_EQ(servicos.dialogos->ultima()->texto, QStringLiteral("Selecione um acesso."));

    // The access this window runs under is refused before any question.
    selecionar(janela, QStringLiteral("Mamãe"));
    const std::size_t antes = servicos.dialogos->mostradas.size();
    const int erros = servicos.sons->vezes(Som::erro);
    // The Delete key on the table has to do the same as the remove button, so this refusal is
    // reached through the keyboard.
    QTest::keyClick(achar<QTableView>(janela, QStringLiteral("tabela_acessos")), Qt::Key_Delete);
    // Exactly one message, the refusal itself: a confirmation asked first would make two.
    ASSERT_EQ(mostradas_desde(antes).size(), 1u);
    EXPECT_EQ(mostradas_desde(antes)[0].texto,
              QStringLiteral("Você está usando este acesso agora. Para removê-lo, entre com outro acesso da família."));
    EXPECT_EQ(servicos.sons->vezes(Som::erro), erros + 1);
    EXPECT_EQ(pessoas(), 2);

    // A person added, typed and confirmed with Enter; a repeated password is
    // refused in the same window, which stays open for a correction.
    clicar(janela, QStringLiteral("botao_adicionar_acesso"));
    esvaziar(20);
    QWidget* novo = janela_aberta(QStringLiteral("janela_novo_acesso"));
    ASSERT_NE(novo, nullptr);
    preencher(novo, QStringLiteral("campo_nome_acesso"), QStringLiteral("Vovó"));
    // This is Papai's password. The password alone tells the people of an account apart at login,
    // so two of them may not share one.
    preencher(novo, QStringLiteral("campo_senha_acesso"), QStringLiteral("p-123"));
    preencher(novo, QStringLiteral("campo_confirmar_acesso"), QStringLiteral("p-123"));
    QTest::keyClick(achar(novo, QStringLiteral("campo_confirmar_acesso")), Qt::Key_Return);
    EXPECT_EQ(servicos.dialogos->ultima()->texto,
              QStringLiteral("Essa senha já está em uso por outro acesso desta conta. Escolha uma senha diferente."));
    EXPECT_NE(janela_aberta(QStringLiteral("janela_novo_acesso")), nullptr);
    // Only the two passwords are typed again. The name is still in its field after the refusal,
    // and the second Enter succeeds with it.
    preencher(novo, QStringLiteral("campo_senha_acesso"), QStringLiteral("v-123"));
    preencher(novo, QStringLiteral("campo_confirmar_acesso"), QStringLiteral("v-123"));
    QTest::keyClick(achar(novo, QStringLiteral("campo_confirmar_acesso")), Qt::Key_Return);
    esvaziar();
    EXPECT_EQ(servicos.dialogos->ultima()->titulo, QStringLiteral("Sucesso"));
    EXPECT_EQ(servicos.dialogos->ultima()->texto, QStringLiteral("Acesso adicionado."));
    EXPECT_EQ(janela_aberta(QStringLiteral("janela_novo_acesso")), nullptr);
    EXPECT_EQ(pessoas(), 3);
    EXPECT_EQ(linhas(janela), 3);
    EXPECT_EQ(usados(janela), QStringLiteral("3 de 5 acessos usados"));

    // The limit: below the people there are refused, then lowered to them.
    servicos.dialogos->respostas_texto = {QStringLiteral("2"), QStringLiteral("3")};
    clicar(janela, QStringLiteral("botao_limite_acessos"));
    // The question is recorded like any other message, so after the refusal it is the last but
    // one. It still names 5, the limit in force when it was asked.
    EXPECT_EQ(servicos.dialogos->mostradas[servicos.dialogos->mostradas.size() - 2].texto,
              QStringLiteral("Limite atual: 5. Novo limite (1 a 10):"));
    EXPECT_EQ(servicos.dialogos->ultima()->texto,
              QStringLiteral("Não é possível reduzir abaixo dos 3 acessos que já existem nessa conta."));
    clicar(janela, QStringLiteral("botao_limite_acessos"));
    EXPECT_EQ(usados(janela), QStringLiteral("3 de 3 acessos usados"));

    // A full account warns before any window opens.
    clicar(janela, QStringLiteral("botao_adicionar_acesso"));
    esvaziar(20);
    EXPECT_EQ(servicos.dialogos->ultima()->titulo, QStringLiteral("Limite atingido"));
    EXPECT_EQ(servicos.dialogos->ultima()->texto,
              QStringLiteral("Essa conta já tem 3 acessos (o máximo escolhido na criação). Aumente o limite abaixo "
                             "antes de adicionar mais."));
    EXPECT_EQ(janela_aberta(QStringLiteral("janela_novo_acesso")), nullptr);

    selecionar(janela, QStringLiteral("Papai"));
    // The confirmation is answered from this queue, so the yes has to be there before the click.
    servicos.dialogos->respostas_sim_nao = {true};
    clicar(janela, QStringLiteral("botao_remover_acesso"));
    // The question is still the last message after the removal, so a removal that worked shows no
    // message of its own.
    EXPECT_EQ(servicos.dialogos->ultima()->texto,
              QStringLiteral("Remover este acesso? A pessoa não vai mais conseguir entrar com ele."));
    EXPECT_EQ(pessoas(), 2);
    // Removing a person frees a place but leaves the limit alone: 2 of 3, not 2 of 2.
    EXPECT_EQ(usados(janela), QStringLiteral("2 de 3 acessos usados"));
}

TEST_F(Perfis, TrocarDePerfilComSenhaErradaFicaECertaTroca) {
    escolher("Trocar de perfil");
    QWidget* janela = esperar_janela(QStringLiteral("janela_trocar_perfil"));
    ASSERT_NE(janela, nullptr);
    // The cards are numbered from 0 over the people one can switch to. With Mamãe in use that
    // leaves only Papai, on card 0.
    EXPECT_NE(achar(janela, QStringLiteral("cartao_perfil_0")), nullptr);
    EXPECT_EQ(achar(janela, QStringLiteral("cartao_perfil_1")), nullptr);  // not the person in use

    servicos.dialogos->respostas_texto = {QStringLiteral("errada")};
    QTest::mouseClick(achar(janela, QStringLiteral("cartao_perfil_0")), Qt::LeftButton);
    esvaziar(20);
    EXPECT_EQ(servicos.dialogos->ultima()->titulo, QStringLiteral("Erro"));
    EXPECT_EQ(servicos.dialogos->ultima()->texto, QStringLiteral("Senha incorreta."));
    // The transition window may appear only once the password has been accepted. After a wrong one
    // the same main window goes on with the same person.
    EXPECT_EQ(janela_aberta(QStringLiteral("transicao_perfil")), nullptr);
    ASSERT_TRUE(app);
    EXPECT_EQ(app->user().nome_identificacao, QStringLiteral("Mamãe"));

    // The second attempt starts again from the menu and fetches the window anew, so it does not
    // rely on the pointer from the first.
    escolher("Trocar de perfil");
    janela = esperar_janela(QStringLiteral("janela_trocar_perfil"));
    ASSERT_NE(janela, nullptr);
    servicos.dialogos->respostas_texto = {QStringLiteral("p-123")};
    QTest::mouseClick(achar(janela, QStringLiteral("cartao_perfil_0")), Qt::LeftButton);
    esvaziar(20);
    EXPECT_NE(janela_aberta(QStringLiteral("transicao_perfil")), nullptr);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            // Deferred deletions are delivered by hand on each poll, so a main window released
            // with deleteLater() is really destroyed and app turns null within the five seconds.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return app.isNull();
        },
        5000));
    const std::vector<OurivelApp*> principais = janelas_principais();
    // After the switch there is one main window, Papai's. The counter at 0 shows that closing the
    // old one was not taken for the end of the program.
    ASSERT_EQ(principais.size(), 1u);
    EXPECT_EQ(principais[0]->user().nome_identificacao, QStringLiteral("Papai"));
    EXPECT_EQ(encerrou, 0);
    EXPECT_EQ(janela_aberta(QStringLiteral("transicao_perfil")), nullptr);
}

TEST_F(Perfis, TrocarSemOutroPerfilDizQueNaoHa) {
    // A second account with a single person, the only case in which there is nobody to switch to.
    criar_conta(QStringLiteral("sozinha"), {{QStringLiteral("Ana"), QStringLiteral("a-123")}});
    app->close();
    esvaziar();
    // Ana comes in through the password login because abrir_como() searches only the account made
    // in SetUp.
    const std::optional<RegistroAcesso> ana =
        auth().login_por_senha(QStringLiteral("sozinha"), QStringLiteral("a-123"));
    ASSERT_TRUE(ana);
    // The fixture's pointer now follows Ana's window, so escolher() below works on her menu.
    app = new OurivelApp(*ana);
    escolher("Trocar de perfil");
    QWidget* janela = esperar_janela(QStringLiteral("janela_trocar_perfil"));
    ASSERT_NE(janela, nullptr);
    EXPECT_EQ(achar<QLabel>(janela, QStringLiteral("sem_outro_perfil"))->text(),
              QStringLiteral("Não há outro perfil cadastrado para trocar."));
}

// The package's questions in their order, with the password that replacing
// another account here asks for.
TEST_F(Perfis, ExportarEImportarPelaJanela) {
    // The name is given without an extension. The export adds ".zip", as the message and the file
    // on disk confirm.
    const QString saida = QDir(pasta()).filePath(QStringLiteral("nossa_conta"));
    servicos.dialogos->arquivos.push_back(saida);
    servicos.dialogos->respostas_sim_nao = {true};
    escolher("Exportar conta completa (.zip)");
    // Protects the access to the last but one message below: first comes the question, then the
    // result.
    ASSERT_GE(servicos.dialogos->mostradas.size(), 2u);
    EXPECT_EQ(servicos.dialogos->mostradas.end()[-2].titulo, QStringLiteral("Exportar conta completa"));
    EXPECT_EQ(servicos.dialogos->ultima()->titulo, QStringLiteral("Pronto"));
    EXPECT_EQ(servicos.dialogos->ultima()->texto, QStringLiteral("Conta exportada com sucesso:\n") +
                                                      QDir::toNativeSeparators(saida + QStringLiteral(".zip")));
    EXPECT_TRUE(QFileInfo::exists(saida + QStringLiteral(".zip")));

    // The package just exported belongs to the account in use. It is refused outright, so no
    // answer is queued for this import.
    servicos.dialogos->arquivos.push_back(saida + QStringLiteral(".zip"));
    escolher("Importar conta completa (.zip/.ovk)");
    EXPECT_EQ(servicos.dialogos->ultima()->texto,
              QStringLiteral("Esse backup é da MESMA conta em que você está logado agora -- não dá pra substituir o "
                             "banco enquanto está em uso. Saia (\"Sair para login\") e importe de novo."));

    // Another family of this computer, packaged newer and older than its file.
    const qint64 vizinhos = criar_conta(QStringLiteral("vizinhos"), {{QStringLiteral("Zé"), QStringLiteral("z-123")}});
    { Banco criar(caminho_banco_usuario(QStringLiteral("vizinhos"))); }
    // Two packages of the same neighbouring account, which differ in the date they are made under.
    // One leads to the refusal and the other to the replacement.
    const QString antigo = QDir(pasta()).filePath(QStringLiteral("antigo.ovk"));
    const QString novo = QDir(pasta()).filePath(QStringLiteral("novo.zip"));
    // The neighbours' file was written under the real date, which lies between the two fixed ones.
    // A package made in 2020 is therefore older than the file, and one made in 2100 is newer.
    relogio::fixar(QDate(2020, 1, 1));
    exportar_conta(auth(), vizinhos, antigo);
    relogio::fixar(QDate(2100, 1, 1));
    exportar_conta(auth(), vizinhos, novo);
    // The clock returns to the real date before the imports, so only the packages carry the fixed
    // ones.
    relogio::liberar();

    // An older package is turned down before any question, so again only the file is queued.
    servicos.dialogos->arquivos.push_back(antigo);
    escolher("Importar conta completa (.zip/.ovk)");
    EXPECT_EQ(servicos.dialogos->ultima()->titulo, QStringLiteral("Nada a atualizar"));
    EXPECT_EQ(servicos.dialogos->ultima()->texto,
              QStringLiteral("Já existe uma conta \"vizinhos\" aqui, com dados iguais ou mais recentes do que esse "
                             "backup. Nada foi alterado."));

    // "m-123" is the valid password of the person logged in, but not of the account to be
    // replaced, so it must fail. "z-123" belongs to that account and lets the import go ahead.
    const struct {
        const char* nome;
        const char* senha;
        const char* titulo;
    } tentativas[] = {{"senha de outra família", "m-123", "Erro"}, {"senha do Zé", "z-123", "Pronto"}};
    for (const auto& caso : tentativas) {
        // Both passes need the full set of answers, the file, the yes and the password, because
        // each import asks everything again.
        servicos.dialogos->arquivos.push_back(novo);
        servicos.dialogos->respostas_sim_nao = {true};
        servicos.dialogos->respostas_texto = {QString::fromUtf8(caso.senha)};
        const std::size_t antes = servicos.dialogos->mostradas.size();
        escolher("Importar conta completa (.zip/.ovk)");
        const std::vector<MensagemMostrada> m = mostradas_desde(antes);
        // Both attempts give three messages: the question, the password prompt and the result. The
        // exact count makes the indexes below valid and would show any extra prompt.
        ASSERT_EQ(m.size(), 3u) << caso.nome;
        EXPECT_EQ(m[0].titulo, QStringLiteral("Conta já existe aqui")) << caso.nome;
        EXPECT_EQ(m[1].titulo, QStringLiteral("Senha para substituir a conta")) << caso.nome;
        EXPECT_EQ(m[2].titulo, QString::fromUtf8(caso.titulo)) << caso.nome;
    }
    // Read after the loop, so this is the result of the second attempt, the one with the right
    // password.
    EXPECT_EQ(servicos.dialogos->ultima()->texto,
              QStringLiteral("Conta \"vizinhos\" importada com sucesso. Saia (\"Sair para login\") e entre com um dos "
                             "acessos dela pra ver os dados."));
}
