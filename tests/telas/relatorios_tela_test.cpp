// The reports screen in the main window, driven by the menu, clicks, typing
// and keys: both modes, the receipt generated through the save dialog and read
// back with pdftotext, the workbook of a period read back with openpyxl, the
// register with open and delete, the help box, and what happens when a file
// cannot be written.
#include "ui/screens/tela_relatorios.h"

#include "common/valores.h"
#include "ui/estilo.h"

#include "apoio/somente_leitura.h"
#include "reports/apoio_relatorios.h"
#include "telas/saldos_apoio.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <sys/resource.h>
#include <csignal>

using namespace ourivel;
using teste::MensagemMostrada;

namespace {

// These labels are holder, a dash and account name, built from the two balances SetUp adds. They
// serve both as the account argument of adicionar_despesa and as the text expected in the account
// chooser, so a change to SetUp has to be made here too.
const QString ANA = QStringLiteral("Ana - Nubank");
const QString BIA = QStringLiteral("Bia - Inter");

// The workbook's sheets as openpyxl reads them.
QJsonArray abas_da_planilha(const QString& caminho) {
    // The Python script prints JSON on its standard output. Output that does not parse gives an
    // empty array rather than an error here, and the failure then shows up in celulas as a missing
    // sheet.
    const QString json = teste::rodar(QStringLiteral("/usr/bin/python3"),
                                      {QStringLiteral(OURIVEL_FONTE "/tests/reports/ler_planilha.py"), caminho});
    return QJsonDocument::fromJson(json.toUtf8()).array();
}
// Searches the sheets by name. A sheet that is not there is recorded as a failure without stopping
// the test, and the empty object returned makes the cell reads that follow come out empty instead
// of crashing.
QJsonObject celulas(const QJsonArray& abas, const QString& aba) {
    for (const QJsonValue& a : abas)
        if (a[QStringLiteral("nome")].toString() == aba) return a[QStringLiteral("celulas")].toObject();
    ADD_FAILURE() << "sem a aba " << aba.toStdString();
    return {};
}
QString texto_celula(const QJsonArray& abas, const QString& aba, const char* ref) {
    return celulas(abas, aba)[QLatin1String(ref)][QStringLiteral("valor")].toString();
}

// The base fixture brings the window, the database and the scripted services. This one adds two
// accounts, a folder for generated files and helpers that act through real mouse and key events,
// so the tests exercise the same handlers as a person does.
class TelaDeRelatorios : public teste::JanelaDeSaldos {
protected:
    void SetUp() override {
        // The base goes first because db() is used below. A fatal assertion inside it returns from
        // that call alone, hence the check on the next line before going on.
        JanelaDeSaldos::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(saida.isValid());
        db().adicionar_saldo(QStringLiteral("Ana"), QStringLiteral("Nubank"), QStringLiteral("Banco"), 1000);
        db().adicionar_saldo(QStringLiteral("Bia"), QStringLiteral("Inter"), QStringLiteral("Banco"), 500);
    }
    void TearDown() override {
        // The tutorial hook is global and outlives a test. The first test stores in it a lambda
        // that refers to its local variables, so it is emptied here before another screen could
        // call it.
        tutorial_relatorios_contextual() = {};
        JanelaDeSaldos::TearDown();
    }

    // Rows a test wants in the list or in the month and account choosers are put in the database
    // before this call. The screen is looked up by object name after the click, and the pointer is
    // null if it did not come up.
    TelaRelatorios* abrir_pelo_menu() {
        QTest::mouseClick(filho<QPushButton>(QStringLiteral("menu_Relatórios BETA")), Qt::LeftButton);
        descartar_antigos();
        return filho<TelaRelatorios>(QStringLiteral("tela_relatorios"));
    }
    QPushButton* botao(const char* nome) { return filho<QPushButton>(QLatin1String(nome)); }
    // ASSERT_TRUE needs a void function and leaves this helper alone, so a missing button marks
    // the test as failed while the test body goes on. The events are processed after the click so
    // that queued work is done before the caller looks at the result.
    void clicar(const char* nome) {
        QPushButton* b = botao(nome);
        ASSERT_TRUE(b) << nome;
        QTest::mouseClick(b, Qt::LeftButton);
        teste::processar();
    }
    QLineEdit* campo(const char* nome) {
        return filho<QLineEdit>(QStringLiteral("campo_recibo_") + QLatin1String(nome));
    }
    // Clears the field with selection and Backspace before typing, so old text such as the
    // discount's initial "0" does not mix with the new one. An empty texto therefore leaves the
    // field empty, which the "vazio" case uses.
    void preencher(const char* nome, const QString& texto) {
        QLineEdit* c = campo(nome);
        ASSERT_TRUE(c) << nome;
        c->setFocus();
        c->selectAll();
        QTest::keyClick(c, Qt::Key_Backspace);
        teste::digitar(c, texto);
    }
    // Picks a choice with the keys, as a person moves through a drop-down.
    void escolher(const char* nome, const QString& texto) {
        auto* c = filho<QComboBox>(QLatin1String(nome));
        ASSERT_TRUE(c) << nome;
        // Checked before moving, so that a choice the list does not offer fails with its own text
        // instead of looking like a problem with the keys.
        ASSERT_GE(c->findText(texto), 0) << texto.toStdString();
        c->setFocus();
        QTest::keyClick(c, Qt::Key_Home);
        // Starts from the first item and goes down one at a time. With "Todas", Ana and Bia in the
        // list, choosing Bia takes Home and two presses of Down. The bound on i ends the loop even
        // if the keys have no effect, and the assertion below then reports it.
        for (int i = 0; i < c->count() && c->currentText() != texto; ++i) QTest::keyClick(c, Qt::Key_Down);
        ASSERT_EQ(c->currentText(), texto);
    }
    QString combo(const char* nome) { return filho<QComboBox>(QLatin1String(nome))->currentText(); }

    int linhas_historico(TelaRelatorios* t) { return t->tabela()->model()->rowCount(); }
    // Reads the text the model gives for display. Column 1 is the type, 2 the moment of
    // generation, 3 and 4 the start and end of the period, 5 the path. An invalid index reads as
    // empty text, so the tests assert the row count before they compare cells.
    QString celula(TelaRelatorios* t, int linha, int coluna) {
        return t->tabela()->model()->index(linha, coluna).data().toString();
    }
    // Writes to the register directly, without the screen, and returns the row's id. The file does
    // not have to exist, which is how a test gets an entry whose file is gone.
    qint64 registrar(const QString& caminho, const QString& tipo = QStringLiteral("Recibo - Ana")) {
        return db().registrar_relatorio(tipo, caminho, QStringLiteral("2026-06-20"), QStringLiteral("2026-06-20"));
    }
    // Writes the same PDF header whatever the name, so a file called instalar.sh has the beginning
    // of a PDF inside. What the screen accepts or refuses in these tests thus depends on the name
    // and not on the content.
    QString criar_arquivo(const QString& nome) {
        const QString c = saida.filePath(nome);
        // The destructor closes the file when the function returns, so the content is on disk
        // before the caller uses the path.
        QFile f(c);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("%PDF-1.4\n");
        return c;
    }

    // A receipt as a person fills it: company and receiver with accents,
    // amounts in the Brazilian way, one copy.
    void preencher_recibo() {
        // The amounts are chosen to give a round net value: 1.234,56 less 34,56 is 1.200,00, which
        // the receipt test looks for in the PDF. The observation field is not filled in.
        preencher("empresa", QStringLiteral("Padaria São João Ltda"));
        preencher("referente", QStringLiteral("Distribuição de lucros de maio"));
        preencher("valor", QStringLiteral("1.234,56"));
        preencher("desconto", QStringLiteral("34,56"));
        preencher("favorecido", QStringLiteral("Conceição Araújo"));
        preencher("localidade", QStringLiteral("São Paulo"));
        escolher("combo_recibo_vias", QStringLiteral("1"));
    }
    // Nothing at `caminho` and nothing left beside it.
    void sem_arquivo(const QString& caminho, const char* caso) {
        EXPECT_FALSE(QFileInfo::exists(caminho)) << caso;
        // Hidden files are counted too, so a temporary file with a leading dot is caught. As it
        // counts what is in the whole folder, caminho has to be in a folder of its own, not
        // directly in saida where other files may be.
        EXPECT_EQ(QDir(QFileInfo(caminho).path()).entryList(QDir::Files | QDir::Hidden).size(), 0) << caso;
    }

    // Removed with its contents when the fixture is destroyed. Each test has its own fixture
    // object, so files do not pass from one test to the next.
    QTemporaryDir saida;
};

}  // namespace

TEST_F(TelaDeRelatorios, MenuAbreNoReciboETrocaDeModoGuardandoOsCampos) {
    int ofertas = 0;
    // Set before the screen is opened, since the opening is what leads to the offer. It checks
    // that the hook receives this window's application object and counts the calls.
    tutorial_relatorios_contextual() = [&](OurivelApp& a) {
        EXPECT_EQ(&a, app.data());
        ++ofertas;
    };
    ASSERT_TRUE(filho<QPushButton>(QStringLiteral("menu_Relatórios BETA"))->isEnabled());
    TelaRelatorios* tela = abrir_pelo_menu();
    ASSERT_TRUE(tela);
    EXPECT_EQ(app->menu_ativo(), QStringLiteral("Relatórios BETA"));
    EXPECT_EQ(filho<QLabel>(QStringLiteral("titulo_tela"))->text(), QStringLiteral("Relatórios • BETA"));
    EXPECT_EQ(filho<QLabel>(QStringLiteral("subtitulo_tela"))->text(),
              QStringLiteral("Recibo em PDF; dívidas, investimentos, faturas e exportação geral em Excel, por "
                             "período de mês a mês e por conta."));
    EXPECT_EQ(tela->modo(), TelaRelatorios::Modo::recibo);
    EXPECT_FALSE(filho(QStringLiteral("caixa_periodo_relatorios"))->isVisible()) << "no period for the receipt";
    EXPECT_TRUE(filho(QStringLiteral("cartao_recibo"))->isVisible());
    EXPECT_FALSE(filho(QStringLiteral("cartao_excel"))->isVisible());
    EXPECT_EQ(botao("botao_modo_recibo")->property(PROP_FUNDO).toString(), QStringLiteral("ativo"));
    EXPECT_EQ(botao("botao_modo_recibo")->property(PROP_TEXTO).toString(), QStringLiteral("dourado_claro"));
    EXPECT_EQ(botao("botao_modo_excel")->property(PROP_FUNDO).toString(), QStringLiteral("card_2"));
    // The form's starting values: no discount and two copies. Tests that want a single copy have
    // to choose it.
    EXPECT_EQ(campo("desconto")->text(), QStringLiteral("0"));
    EXPECT_EQ(combo("combo_recibo_vias"), QStringLiteral("2"));
    EXPECT_EQ(linhas_historico(tela), 0);
    EXPECT_EQ(tela->tabela()->model()->headerData(5, Qt::Horizontal).toString(), QStringLiteral("CAMINHO"));
    // The offer comes some time after the screen appears, so the events are run for longer than
    // usual here. A second offer within that time would also be counted and fail the check.
    teste::processar(500);
    EXPECT_EQ(ofertas, 1) << "the tutorial is offered once, after the screen is up";

    // Any text different from the starting value would do; it is compared again at the end of the
    // test, after going to the Excel mode and back.
    preencher("empresa", QStringLiteral("Oficina do Zé"));
    clicar("botao_modo_excel");
    EXPECT_EQ(tela->modo(), TelaRelatorios::Modo::excel);
    EXPECT_TRUE(filho(QStringLiteral("caixa_periodo_relatorios"))->isVisible());
    EXPECT_TRUE(filho(QStringLiteral("cartao_excel"))->isVisible());
    EXPECT_FALSE(filho(QStringLiteral("cartao_recibo"))->isVisible());
    // The selected mode is read from the style properties of the buttons, not from pixels. Each
    // switch has to update both buttons, which is why one is checked for its background and the
    // other for its text.
    EXPECT_EQ(botao("botao_modo_excel")->property(PROP_FUNDO).toString(), QStringLiteral("ativo"));
    EXPECT_EQ(botao("botao_modo_recibo")->property(PROP_TEXTO).toString(), QStringLiteral("texto"));
    // The period box sits above the mode buttons.
    EXPECT_LT(filho(QStringLiteral("caixa_periodo_relatorios"))->mapTo(tela, QPoint()).y(),
              botao("botao_modo_recibo")->mapTo(tela, QPoint()).y());
    // Only today's opening movements: this month on both sides.
    EXPECT_EQ(combo("combo_mes_de"), QStringLiteral("Junho 2026"));
    EXPECT_EQ(combo("combo_mes_ate"), QStringLiteral("Junho 2026"));
    auto* contas = filho<QComboBox>(QStringLiteral("combo_conta_relatorio"));
    // An assertion, because the items are read by position below: "Todas" first, then one entry
    // for each of the two accounts of SetUp.
    ASSERT_EQ(contas->count(), 3);
    EXPECT_EQ(contas->itemText(0), QStringLiteral("Todas"));
    EXPECT_EQ(contas->itemText(1), ANA);
    EXPECT_EQ(contas->itemText(2), BIA);

    // Going back does not build an empty form: the text typed before the switch must still be in
    // the field.
    clicar("botao_modo_recibo");
    EXPECT_EQ(campo("empresa")->text(), QStringLiteral("Oficina do Zé")) << "typed fields survive the switch";
}

TEST_F(TelaDeRelatorios, AteSugeridoEstaSempreEntreAsEscolhas) {
    // The last instalment falls beyond the 18 months the chooser offers.
    db().adicionar_despesa(QStringLiteral("Consórcio"), QStringLiteral("Outros"), 300, 0, QStringLiteral("2030-09-15"));
    // An expense earlier than the test's current month moves the suggested start back, so the two
    // expenses together check both ends of the period.
    db().adicionar_despesa(QStringLiteral("Carro"), QStringLiteral("Outros"), 300, 0, QStringLiteral("2025-02-15"));
    abrir_pelo_menu();
    clicar("botao_modo_excel");
    auto* ate = filho<QComboBox>(QStringLiteral("combo_mes_ate"));
    EXPECT_EQ(ate->currentText(), QStringLiteral("Setembro 2030"));
    // September 2030 is 51 months after June 2026, the month the tests run in. The suggested month
    // has to be an item of the list, here its last one, and not merely text shown in the box.
    EXPECT_EQ(ate->itemText(ate->count() - 1), QStringLiteral("Setembro 2030"));
    EXPECT_EQ(combo("combo_mes_de"), QStringLiteral("Fevereiro 2025"));
}

TEST_F(TelaDeRelatorios, GeraReciboPeloDialogoDeSalvarERegistra) {
    TelaRelatorios* tela = abrir_pelo_menu();
    preencher_recibo();
    const QString arquivo = saida.filePath(QStringLiteral("recibo_padaria.pdf"));
    // The save dialog is scripted: each request takes one path from this list. An empty list
    // answers like a cancelled dialog, and a path still in the list afterwards shows that no file
    // was asked for.
    servicos.dialogos->arquivos = {arquivo};
    clicar("botao_gerar_recibo");

    ASSERT_TRUE(QFileInfo::exists(arquivo));
    ASSERT_TRUE(ultima());
    EXPECT_EQ(ultima()->tipo, QStringLiteral("informar"));
    EXPECT_EQ(ultima()->titulo, QStringLiteral("Pronto"));
    EXPECT_EQ(ultima()->texto, QStringLiteral("Recibo salvo com sucesso:\n") + arquivo);
    EXPECT_EQ(servicos.sons->vezes(Som::sucesso), 1);

    // The "-" makes pdftotext write to standard output, so the text is read back without another
    // file in the folder. The program has to be installed where the tests run.
    const QString texto = teste::rodar(QStringLiteral("pdftotext"), {arquivo, QStringLiteral("-")});
    // The net value is 1.234,56 less 34,56, that is 1.200,00, while the amount in words is that of
    // the gross value. The search is for pieces of text, so the layout of the page may change
    // without breaking this.
    for (const char* esperado :
         {"RECIBO - Padaria São João Ltda", "Distribuição de lucros de maio", "R$ 1.234,56", "R$ 34,56", "R$ 1.200,00",
          "Mil duzentos e trinta e quatro reais e cinquenta e seis centavos", "Conceição Araújo", "São Paulo",
          "20/06/2026 10:30", "Via 1", "Gerado por: Ana"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(esperado))) << esperado << "\n" << texto.toStdString();
    EXPECT_FALSE(texto.contains(QStringLiteral("Via 2"))) << "one copy when Vias is 1";

    // The list has to show the new entry without the screen being opened again.
    ASSERT_EQ(linhas_historico(tela), 1);
    EXPECT_EQ(celula(tela, 0, 1), QStringLiteral("Recibo - Padaria São João Ltda"));
    EXPECT_EQ(celula(tela, 0, 2), QStringLiteral("20/06/2026 10:30"));
    // A receipt's entry has the day of generation as both start and end of its period; the
    // workbook's entry leaves the period blank.
    EXPECT_EQ(celula(tela, 0, 3), QStringLiteral("20/06/2026"));
    EXPECT_EQ(celula(tela, 0, 4), QStringLiteral("20/06/2026"));
    EXPECT_EQ(celula(tela, 0, 5), arquivo);
    EXPECT_EQ(campo("empresa")->text(), QStringLiteral("Padaria São João Ltda")) << "the form stays filled";

    // Enter in a field generates again, newest entry first; a cancelled
    // choice ends silently.
    const QString outro = saida.filePath(QStringLiteral("outro"));
    // The name is given without an extension to check that the saved file and the registered path
    // both get ".pdf". Return is pressed in a field other than the ones filled in, with the form
    // as the first receipt left it.
    servicos.dialogos->arquivos = {outro};
    QTest::keyClick(campo("observacao"), Qt::Key_Return);
    teste::processar();
    ASSERT_EQ(linhas_historico(tela), 2);
    EXPECT_EQ(celula(tela, 0, 5), outro + QStringLiteral(".pdf")) << "the extension is added";
    EXPECT_TRUE(QFileInfo::exists(outro + QStringLiteral(".pdf")));
    // The list of paths is now empty, so the next click meets a cancelled dialog. Comparing the
    // number of messages before and after proves that neither an error nor a success box appears.
    const size_t mostradas = servicos.dialogos->mostradas.size();
    clicar("botao_gerar_recibo");
    EXPECT_EQ(servicos.dialogos->mostradas.size(), mostradas);
    EXPECT_EQ(linhas_historico(tela), 2);
}

TEST_F(TelaDeRelatorios, ValoresErradosDaoUmaFraseEGuardamOFormulario) {
    TelaRelatorios* tela = abrir_pelo_menu();
    preencher("empresa", QStringLiteral("Loja"));
    // Each case breaks one rule. Text that is not a number gets a message quoting what was typed,
    // whereas an empty gross value counts as not greater than zero and gets the same message as
    // -10. The discount is compared with the gross value: 1500,00 against 1000,00 is refused.
    struct {
        const char* nome;
        const char* valor;
        const char* desconto;
        const char* mensagem;
    } casos[] = {
        {"letras", "mil reais", "0",
         "Valor bruto inválido: \"mil reais\". Digite o valor em reais, por exemplo 1.234,56."},
        {"vazio", "", "0", "Informe um valor bruto maior que zero para gerar o recibo."},
        {"negativo", "-10", "0", "Informe um valor bruto maior que zero para gerar o recibo."},
        {"desconto com letras", "100", "dez",
         "Desconto inválido: \"dez\". Digite o valor em reais, por exemplo 1.234,56."},
        {"desconto negativo", "100", "-5", "O desconto não pode ser negativo."},
        {"desconto acima do bruto", "1000,00", "1500,00", "O desconto não pode ser maior que o valor bruto."},
    };
    for (const auto& caso : casos) {
        preencher("valor", QString::fromUtf8(caso.valor));
        preencher("desconto", QString::fromUtf8(caso.desconto));
        // The list is set again in each round, and one path must still be there after the click:
        // the amounts are checked before the save dialog opens.
        servicos.dialogos->arquivos = {saida.filePath(QStringLiteral("nao.pdf"))};
        // The sound counter adds up over the whole test, so each case compares with the value read
        // just before its click.
        const int erros = servicos.sons->vezes(Som::erro);
        clicar("botao_gerar_recibo");
        ASSERT_TRUE(ultima()) << caso.nome;
        EXPECT_EQ(ultima()->tipo, QStringLiteral("erro")) << caso.nome;
        EXPECT_EQ(ultima()->titulo, QStringLiteral("Erro")) << caso.nome;
        EXPECT_EQ(ultima()->texto, QString::fromUtf8(caso.mensagem)) << caso.nome;
        EXPECT_EQ(servicos.sons->vezes(Som::erro), erros + 1) << caso.nome;
        EXPECT_EQ(servicos.dialogos->arquivos.size(), 1u) << caso.nome << ": no file asked for";
        // The wrong text stays exactly as typed, so the person can correct it rather than type it
        // again.
        EXPECT_EQ(campo("valor")->text(), QString::fromUtf8(caso.valor)) << caso.nome;
        EXPECT_EQ(campo("empresa")->text(), QStringLiteral("Loja")) << caso.nome;
    }
    // Checked once after the loop, as an entry or a file left by any of the cases would still be
    // here.
    EXPECT_EQ(linhas_historico(tela), 0);
    EXPECT_FALSE(QFileInfo::exists(saida.filePath(QStringLiteral("nao.pdf"))));
}

TEST_F(TelaDeRelatorios, ArquivoQueNaoPodeSerGravadoDaUmaFraseENaoDeixaNadaPelaMetade) {
    TelaRelatorios* tela = abrir_pelo_menu();
    preencher_recibo();

    // A folder that does not take new files.
    const QString pasta = saida.filePath(QStringLiteral("somente_leitura"));
    ASSERT_TRUE(QDir().mkpath(pasta));
    {
        // The lock lasts until the closing brace, so the folder is writable again before the
        // second half of the test and before saida is removed.
        teste::SomenteLeitura trava(pasta);
        // When the folder cannot be locked, the writes below would succeed and the checks would
        // mean nothing. The skip leaves the whole test, including the part about the full disk.
        if (!trava.ok()) GTEST_SKIP() << "sem como travar a pasta aqui";
        const QString recibo = QDir(pasta).filePath(QStringLiteral("recibo.pdf"));
        servicos.dialogos->arquivos = {recibo};
        clicar("botao_gerar_recibo");
        ASSERT_TRUE(ultima());
        EXPECT_EQ(ultima()->tipo, QStringLiteral("erro"));
        EXPECT_EQ(ultima()->texto, QStringLiteral("Não consegui salvar o recibo em %1. Verifique se a pasta existe e "
                                                  "se você pode gravar nela.")
                                       .arg(recibo));
        sem_arquivo(recibo, "recibo na pasta travada");

        // The workbook goes through the same locked folder. The receipt mode is restored at the
        // end of the block because the second half clicks the receipt button again.
        clicar("botao_modo_excel");
        const QString planilha = QDir(pasta).filePath(QStringLiteral("painel.xlsx"));
        servicos.dialogos->arquivos = {planilha};
        clicar("botao_exportar_excel");
        ASSERT_TRUE(ultima());
        EXPECT_EQ(ultima()->tipo, QStringLiteral("erro"));
        // The path has to be in the message, so that the person knows which file was not written.
        EXPECT_TRUE(ultima()->texto.contains(planilha)) << ultima()->texto.toStdString();
        sem_arquivo(planilha, "planilha na pasta travada");
        clicar("botao_modo_recibo");
    }
    EXPECT_EQ(linhas_historico(tela), 0) << "nothing registered";

    // A full disk: every write beyond a few hundred bytes fails.
    const QString cheio = saida.filePath(QStringLiteral("disco_cheio"));
    // The folder is made before the size limit is set, and it is separate from the locked one so
    // that sem_arquivo counts nothing but what these attempts leave behind.
    ASSERT_TRUE(QDir().mkpath(cheio));
    const QString recibo = QDir(cheio).filePath(QStringLiteral("recibo.pdf"));
    servicos.dialogos->arquivos = {recibo};
    const QString planilha = QDir(cheio).filePath(QStringLiteral("painel.xlsx"));
    rlimit antes{};
    // RLIMIT_FSIZE caps the size of the files this process writes, which stands in for a disk
    // without room. The old limit is kept so that it can be put back exactly.
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &antes), 0);
    // A write past the limit raises SIGXFSZ, which by default ends the process. With the signal
    // ignored, the write fails with an error the program can handle. It has to be in place before
    // the limit is lowered.
    const auto sinal_antes = std::signal(SIGXFSZ, SIG_IGN);
    rlimit pouco = antes;
    // Lowers the soft limit alone. The hard limit stays as it was, so the process can raise the
    // soft one again without special rights.
    pouco.rlim_cur = 512;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &pouco), 0);
    clicar("botao_gerar_recibo");
    // The message is copied and checked later, after the limit is lifted: a failed assertion here
    // would leave the test with the limit still on for the tests that follow. With no message at
    // all, the empty copy fails the check on its type instead of crashing.
    const MensagemMostrada erro_recibo = ultima() ? *ultima() : MensagemMostrada{};
    clicar("botao_modo_excel");
    // Set after the receipt's attempt, so each dialog gets its own path and the two failures can
    // be told apart.
    servicos.dialogos->arquivos = {planilha};
    clicar("botao_exportar_excel");
    const MensagemMostrada erro_planilha = ultima() ? *ultima() : MensagemMostrada{};
    clicar("botao_modo_recibo");
    // The limit is lifted before the signal's old handling comes back, so there is no moment in
    // which a large write could end the process.
    setrlimit(RLIMIT_FSIZE, &antes);
    std::signal(SIGXFSZ, sinal_antes);
    EXPECT_EQ(erro_recibo.tipo, QStringLiteral("erro"));
    EXPECT_TRUE(erro_recibo.texto.startsWith(QStringLiteral("Não consegui salvar o recibo em ") + recibo))
        << erro_recibo.texto.toStdString();
    EXPECT_EQ(erro_planilha.tipo, QStringLiteral("erro"));
    EXPECT_TRUE(erro_planilha.texto.startsWith(QStringLiteral("Não consegui"))) << erro_planilha.texto.toStdString();
    sem_arquivo(recibo, "disco cheio");
    EXPECT_EQ(linhas_historico(tela), 0);
    // The failure leaves the form as it was, and the attempt below generates the receipt without
    // filling in anything again.
    EXPECT_EQ(campo("valor")->text(), QStringLiteral("1.234,56")) << "the form is kept for another try";

    // The same receipt, with room, is bigger than what the full disk took.
    servicos.dialogos->arquivos = {recibo};
    clicar("botao_gerar_recibo");
    ASSERT_TRUE(QFileInfo::exists(recibo));
    // This supports the part above: a receipt of 512 bytes or less would have fitted under the
    // limit, and the failure would have proved nothing about a full disk.
    EXPECT_GT(QFileInfo(recibo).size(), 512);
}

TEST_F(TelaDeRelatorios, ExportaOPeriodoDeUmaContaELeComoOExcelLe) {
    // Of the four expenses, Luz in May and Água in June belong to Ana and fall in the period.
    // Mercado is in June but is Bia's, and Aluguel is Ana's but falls in July, so each filter has
    // one row to leave out. The long run of arguments is there to reach the account, which is the
    // last one.
    db().adicionar_despesa(QStringLiteral("Luz"), QStringLiteral("Luz"), 120.5, 0, QStringLiteral("2026-05-05"),
                           QStringLiteral("Pendente"), QStringLiteral("Média"), 0, QString(), 0, 0, 1, 1, QString(), 0,
                           ANA);
    // This one is already paid, unlike the others: the export keeps paid expenses and adds them to
    // the total.
    db().adicionar_despesa(QStringLiteral("Água"), QStringLiteral("Água"), 80, 0, QStringLiteral("2026-06-10"),
                           QStringLiteral("Pago no Dinheiro"), QStringLiteral("Média"), 0, QString(), 0, 0, 1, 1,
                           QString(), 0, ANA);
    db().adicionar_despesa(QStringLiteral("Mercado"), QStringLiteral("Mercado"), 300, 0, QStringLiteral("2026-06-12"),
                           QStringLiteral("Pendente"), QStringLiteral("Média"), 0, QString(), 0, 0, 1, 1, QString(), 0,
                           BIA);
    db().adicionar_despesa(QStringLiteral("Aluguel"), QStringLiteral("Moradia"), 900, 0, QStringLiteral("2026-07-05"),
                           QStringLiteral("Pendente"), QStringLiteral("Média"), 0, QString(), 0, 0, 1, 1, QString(), 0,
                           ANA);
    TelaRelatorios* tela = abrir_pelo_menu();
    clicar("botao_modo_excel");
    // The months and the account are chosen before the export, which takes them from the choosers
    // at the moment of the click.
    escolher("combo_mes_de", QStringLiteral("Maio 2026"));
    escolher("combo_mes_ate", QStringLiteral("Junho 2026"));
    escolher("combo_conta_relatorio", ANA);
    const QString arquivo = saida.filePath(QStringLiteral("periodo.xlsx"));
    servicos.dialogos->arquivos = {arquivo};
    clicar("botao_exportar_excel");

    ASSERT_TRUE(QFileInfo::exists(arquivo));
    ASSERT_TRUE(ultima());
    EXPECT_EQ(ultima()->titulo, QStringLiteral("Pronto"));
    EXPECT_EQ(ultima()->texto, QStringLiteral("Planilha salva:\n") + arquivo);
    const QJsonArray abas = abas_da_planilha(arquivo);
    QStringList nomes;
    for (const QJsonValue& a : abas) nomes << a[QStringLiteral("nome")].toString();
    // Comparing the whole list checks the order of the sheets as well as their names, and fails if
    // a sheet is added or lost.
    EXPECT_EQ(nomes, (QStringList{QStringLiteral("Resumo"), QStringLiteral("Painel de Despesas"),
                                  QStringLiteral("Saldo por contas"), QStringLiteral("Limites"),
                                  QStringLiteral("Investimentos"), QStringLiteral("Histórico mensal")}));
    const QString painel = QStringLiteral("Painel de Despesas");
    EXPECT_EQ(texto_celula(abas, painel, "A1"), QStringLiteral("PAINEL DE DESPESAS: MAIO 2026 A JUNHO 2026"));
    // Only that account's rows of those two months, in date order.
    EXPECT_EQ(texto_celula(abas, painel, "E11"), QStringLiteral("Luz"));
    // The first expense is in row 11, so two expenses end at row 12 and row 13 must be empty. A
    // row that got past a filter would turn up there or change the order.
    EXPECT_EQ(texto_celula(abas, painel, "E12"), QStringLiteral("Água"));
    EXPECT_TRUE(texto_celula(abas, painel, "E13").isEmpty());
    // The range in the formula follows the number of rows written, here 11 to 12.
    EXPECT_EQ(texto_celula(abas, painel, "C3"), QStringLiteral("=SUM(F11:F12)"));
    // The result stored with the formula is checked too: 120.5 plus 80 is 200.5. With Mercado
    // included it would be 500.5, and with Aluguel 1100.5.
    EXPECT_DOUBLE_EQ(celulas(abas, painel)[QStringLiteral("C3")][QStringLiteral("resultado")].toDouble(), 200.5);
    // The balances sheet shows that account alone.
    EXPECT_EQ(texto_celula(abas, QStringLiteral("Saldo por contas"), "C4"), ANA);
    EXPECT_TRUE(texto_celula(abas, QStringLiteral("Saldo por contas"), "C5").isEmpty());

    ASSERT_EQ(linhas_historico(tela), 1);
    EXPECT_EQ(celula(tela, 0, 1), QStringLiteral("Planilha do período (Excel)"));
    EXPECT_TRUE(celula(tela, 0, 3).isEmpty()) << "the workbook's entry has no period dates";
    EXPECT_EQ(celula(tela, 0, 5), arquivo);
}

TEST_F(TelaDeRelatorios, PeriodoVazioOuContaSemLinhasDaAPlanilhaComOsAvisos) {
    db().adicionar_despesa(QStringLiteral("Mercado"), QStringLiteral("Mercado"), 300, 0, QStringLiteral("2026-06-12"),
                           QStringLiteral("Pendente"), QStringLiteral("Média"), 0, QString(), 0, 0, 1, 1, QString(), 0,
                           BIA);
    abrir_pelo_menu();
    clicar("botao_modo_excel");
    // Two ways to get an empty sheet: a month with no expense in any account, and a month whose
    // one expense belongs to Bia while Ana is chosen. Both must still give a workbook, not an
    // error.
    struct {
        const char* nome;
        QString de;
        QString ate;
        QString conta;
    } casos[] = {
        {"mês sem nada", QStringLiteral("Janeiro 2027"), QStringLiteral("Janeiro 2027"), QStringLiteral("Todas")},
        {"conta sem linhas", QStringLiteral("Junho 2026"), QStringLiteral("Junho 2026"), ANA},
    };
    int n = 0;
    for (const auto& caso : casos) {
        escolher("combo_mes_de", caso.de);
        escolher("combo_mes_ate", caso.ate);
        escolher("combo_conta_relatorio", caso.conta);
        // Each case gets its own name, vazio_1.xlsx and then vazio_2.xlsx, so the second cannot
        // pass by reading the workbook of the first.
        const QString arquivo = saida.filePath(QStringLiteral("vazio_%1.xlsx").arg(++n));
        servicos.dialogos->arquivos = {arquivo};
        clicar("botao_exportar_excel");
        ASSERT_TRUE(ultima()) << caso.nome;
        EXPECT_EQ(ultima()->titulo, QStringLiteral("Pronto")) << caso.nome;
        const QJsonArray abas = abas_da_planilha(arquivo);
        // The notice takes the row where the first expense would be, A11. The investments sheet
        // has its own notice in A4.
        EXPECT_EQ(texto_celula(abas, QStringLiteral("Painel de Despesas"), "A11"),
                  QStringLiteral("Nada neste período."))
            << caso.nome;
        EXPECT_EQ(texto_celula(abas, QStringLiteral("Investimentos"), "A4"),
                  QStringLiteral("Nenhum investimento cadastrado."))
            << caso.nome;
    }

    // A start after the end is refused before any file is asked for.
    escolher("combo_mes_de", QStringLiteral("Março 2026"));
    escolher("combo_mes_ate", QStringLiteral("Fevereiro 2026"));
    servicos.dialogos->arquivos = {saida.filePath(QStringLiteral("nunca.xlsx"))};
    clicar("botao_exportar_excel");
    ASSERT_TRUE(ultima());
    EXPECT_EQ(ultima()->tipo, QStringLiteral("erro"));
    EXPECT_EQ(ultima()->texto, QStringLiteral("O mês inicial não pode ser depois do mês final."));
    // The path is still waiting in the list, which shows that the order of the months was checked
    // before the save dialog.
    EXPECT_EQ(servicos.dialogos->arquivos.size(), 1u);
}

TEST_F(TelaDeRelatorios, AbreOArquivoPeloProgramaPadraoSoSeForUmRelatorio) {
    const QString pdf = criar_arquivo(QStringLiteral("recibo.pdf"));
    const QString script = criar_arquivo(QStringLiteral("instalar.sh"));
    // The list shows the newest entry first, so the order here decides the rows used below:
    // recibo.pdf is row 0, instalar.sh row 1 and sumiu.pdf, which has no file, row 2.
    registrar(saida.filePath(QStringLiteral("sumiu.pdf")));
    registrar(script);
    registrar(pdf);
    TelaRelatorios* tela = abrir_pelo_menu();
    ASSERT_EQ(linhas_historico(tela), 3);

    clicar("botao_abrir_relatorio");
    EXPECT_TRUE(servicos.dialogos->abertos_externamente.empty()) << "nothing chosen, nothing opened";
    EXPECT_TRUE(servicos.dialogos->mostradas.empty());

    const QModelIndex primeira = tela->tabela()->model()->index(0, 1);
    clicar_linha(tela->tabela(), 0);
    // The event goes to the viewport because that is the widget that receives the mouse in an item
    // view, and visualRect gives its coordinates relative to it.
    QTest::mouseDClick(tela->tabela()->viewport(), Qt::LeftButton, Qt::NoModifier,
                       tela->tabela()->visualRect(primeira).center());
    teste::processar();
    ASSERT_EQ(servicos.dialogos->abertos_externamente.size(), 1u);
    EXPECT_EQ(servicos.dialogos->abertos_externamente[0], QUrl::fromLocalFile(pdf));

    // The message joins the path and the reason, so each case is checked against the complete
    // text. instalar.sh does exist, so its refusal comes from the extension.
    struct {
        const char* nome;
        int linha;
        QString caminho;
        const char* motivo;
    } casos[] = {
        {"não é relatório", 1, script, "Por segurança, o Ourivel só abre por aqui arquivos .pdf e .xlsx."},
        {"sumiu", 2, saida.filePath(QStringLiteral("sumiu.pdf")), "O arquivo não existe mais nesse caminho."},
    };
    for (const auto& caso : casos) {
        clicar_linha(tela->tabela(), caso.linha);
        clicar("botao_abrir_relatorio");
        ASSERT_TRUE(ultima()) << caso.nome;
        EXPECT_EQ(ultima()->tipo, QStringLiteral("erro")) << caso.nome;
        EXPECT_EQ(
            ultima()->texto,
            QStringLiteral("Não consegui abrir o arquivo:\n%1\n\n%2").arg(caso.caminho, QString::fromUtf8(caso.motivo)))
            << caso.nome;
    }
    // Still the one file opened by the double click: the two refused entries did not reach the
    // system's opener.
    EXPECT_EQ(servicos.dialogos->abertos_externamente.size(), 1u);
}

TEST_F(TelaDeRelatorios, ExcluiORelatorioEOArquivo) {
    const QString fica = criar_arquivo(QStringLiteral("fica.pdf"));
    const QString apaga = criar_arquivo(QStringLiteral("apaga.pdf"));
    // The last one registered comes first in the list, so row 0 is apaga.pdf and row 1 is
    // fica.pdf.
    registrar(fica);
    registrar(apaga);
    TelaRelatorios* tela = abrir_pelo_menu();

    // With no row chosen there is a notice and no question. The Abrir button, in the same
    // situation, says nothing.
    clicar("botao_excluir_relatorio");
    ASSERT_TRUE(ultima());
    EXPECT_EQ(ultima()->tipo, QStringLiteral("avisar"));
    EXPECT_EQ(ultima()->titulo, QStringLiteral("Selecione um relatório"));
    EXPECT_EQ(ultima()->texto, QStringLiteral("Selecione um PDF no histórico primeiro."));

    clicar_linha(tela->tabela(), 0);
    // No answer is scripted yet, and the question then counts as refused. Both the file and the
    // entry have to stay.
    clicar("botao_excluir_relatorio");  // answered "Não"
    EXPECT_EQ(ultima()->titulo, QStringLiteral("Confirmar exclusão"));
    EXPECT_EQ(ultima()->texto,
              QStringLiteral("Apagar este relatório do histórico E o arquivo do computador?\n\nArquivo:\n") + apaga);
    EXPECT_TRUE(QFileInfo::exists(apaga));
    EXPECT_EQ(linhas_historico(tela), 2);

    // The Delete key asks the same; a second press finds nothing chosen.
    servicos.dialogos->respostas_sim_nao = {true, true};
    clicar_linha(tela->tabela(), 0);
    // The key is sent to the table, which has to handle it itself; the button takes no part.
    QTest::keyClick(tela->tabela(), Qt::Key_Delete);
    teste::processar();
    EXPECT_FALSE(QFileInfo::exists(apaga));
    EXPECT_EQ(ultima()->titulo, QStringLiteral("Pronto"));
    EXPECT_EQ(ultima()->texto, QStringLiteral("Relatório removido com sucesso."));
    EXPECT_EQ(servicos.sons->vezes(Som::sucesso), 1);
    ASSERT_EQ(linhas_historico(tela), 1);
    EXPECT_EQ(celula(tela, 0, 5), fica);
    // The deletion leaves no row selected, so a key pressed once more by mistake does not go on to
    // fica.pdf, which has moved up to row 0. The second scripted yes is there in case a question
    // were asked after all.
    QTest::keyClick(tela->tabela(), Qt::Key_Delete);
    teste::processar();
    EXPECT_EQ(ultima()->titulo, QStringLiteral("Selecione um relatório"));
    EXPECT_TRUE(QFileInfo::exists(fica));
    EXPECT_EQ(linhas_historico(tela), 1);

    // A file already removed by hand: the entry goes, and that is a success.
    QFile::remove(fica);
    // Assigning replaces the list, so the answer left over from the step above does not count
    // here.
    servicos.dialogos->respostas_sim_nao = {true};
    clicar_linha(tela->tabela(), 0);
    clicar("botao_excluir_relatorio");
    EXPECT_EQ(ultima()->texto, QStringLiteral("Relatório removido com sucesso."));
    EXPECT_EQ(linhas_historico(tela), 0);
}

TEST_F(TelaDeRelatorios, ArquivoQueFicaDizPorque) {
    const QString script = criar_arquivo(QStringLiteral("instalar.sh"));
    const QString pasta = saida.filePath(QStringLiteral("travada"));
    ASSERT_TRUE(QDir().mkpath(pasta));
    QFile f(QDir(pasta).filePath(QStringLiteral("preso.pdf")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The file has to be created and closed before its folder is locked. f is kept afterwards for
    // its path.
    f.close();
    registrar(script);
    registrar(f.fileName());
    TelaRelatorios* tela = abrir_pelo_menu();
    // Removing a file needs write permission on its folder, not on the file, so locking the folder
    // is enough to make the deletion fail. The lock goes away at the end of the test body, before
    // the fixture removes saida.
    teste::SomenteLeitura trava(pasta);
    if (!trava.ok()) GTEST_SKIP() << "sem como travar a pasta aqui";

    // The cases follow the list, newest first. preso.pdf is in row 0, and once its entry is gone
    // instalar.sh moves up to row 0, which is why both rounds click the same row.
    struct {
        const char* nome;
        QString caminho;
        const char* motivo;
    } casos[] = {
        {"pasta que não deixa apagar", f.fileName(), "o sistema não deixou apagar o arquivo"},
        {"não é relatório", script, "só apaga arquivos .pdf e .xlsx"},
    };
    for (const auto& caso : casos) {
        servicos.dialogos->respostas_sim_nao = {true};
        clicar_linha(tela->tabela(), 0);
        clicar("botao_excluir_relatorio");
        ASSERT_TRUE(ultima()) << caso.nome;
        // A warning and not an error, because half of the request was done: the entry has left the
        // register although the file stays.
        EXPECT_EQ(ultima()->tipo, QStringLiteral("avisar")) << caso.nome;
        EXPECT_EQ(ultima()->titulo, QStringLiteral("Histórico removido")) << caso.nome;
        EXPECT_TRUE(ultima()->texto.startsWith(
            QStringLiteral("O registro foi removido, mas não consegui apagar o PDF.\n\nMotivo: ")))
            << caso.nome;
        EXPECT_TRUE(ultima()->texto.contains(QString::fromUtf8(caso.motivo))) << caso.nome;
        EXPECT_TRUE(QFileInfo::exists(caso.caminho)) << caso.nome;
    }
    EXPECT_EQ(linhas_historico(tela), 0);
}

// A register row deleted elsewhere since the list was read, whose path now
// holds the newer report written there: the stale row deletes nothing.
TEST_F(TelaDeRelatorios, LinhaVelhaDoHistoricoNaoApagaOArquivoDeOutro) {
    const QString caminho = criar_arquivo(QStringLiteral("recibo.pdf"));
    const qint64 velho = registrar(caminho);
    TelaRelatorios* tela = abrir_pelo_menu();
    // The false keeps the file on disk while the entry goes. The screen is not told, so its list
    // still shows the old row.
    db().excluir_relatorio(velho, false);
    // A new row with the same path. The path alone therefore cannot tell whether the chosen entry
    // still exists.
    registrar(caminho, QStringLiteral("Recibo - novo"));

    servicos.dialogos->respostas_sim_nao = {true};
    // Row 0 on the screen is still the deleted entry, so the yes scripted above confirms the
    // deletion of something that is no longer in the register.
    clicar_linha(tela->tabela(), 0);
    clicar("botao_excluir_relatorio");
    ASSERT_TRUE(ultima());
    EXPECT_EQ(ultima()->tipo, QStringLiteral("avisar"));
    EXPECT_TRUE(ultima()->texto.contains(QStringLiteral("Nada foi apagado."))) << ultima()->texto.toStdString();
    EXPECT_TRUE(QFileInfo::exists(caminho)) << "the newer report's file stays";
    ASSERT_EQ(linhas_historico(tela), 1) << "the list shows the register as it is now";
    // The type tells the two entries apart, as their paths are equal: the list was read again and
    // now shows the newer one.
    EXPECT_EQ(celula(tela, 0, 1), QStringLiteral("Recibo - novo"));
}

namespace {

// The scripted boxes, where the question of a deletion lets one more press of
// the same button through before it is answered, as a quick second click that
// reaches the screen while the first one's question is up.
class SegundoCliqueNaPergunta final : public ServicoDialogos {
public:
    // The scripted service is used but not owned. Calls are passed on to it, so its messages and
    // answers can be read in servicos.dialogos as in the other tests.
    explicit SegundoCliqueNaPergunta(teste::DialogosRoteirizados* roteiro) : m_roteiro(roteiro) {}
    // While this is null, the questions are passed on without the extra press.
    QPushButton* botao = nullptr;
    int perguntas = 0;

    void informar(QWidget* p, const QString& t, const QString& x) override { m_roteiro->informar(p, t, x); }
    void avisar(QWidget* p, const QString& t, const QString& x) override { m_roteiro->avisar(p, t, x); }
    void erro(QWidget* p, const QString& t, const QString& x) override { m_roteiro->erro(p, t, x); }
    bool perguntar(QWidget* p, const QString& t, const QString& x) override {
        // The count goes up before the press, so a question opened by that press arrives as number
        // two and does not press again; otherwise it would repeat without end. click() runs the
        // button's handlers before it returns, that is, while the first question is still waiting
        // for its answer. On a disabled button it does nothing.
        if (++perguntas == 1 && botao) botao->click();
        return m_roteiro->perguntar(p, t, x);
    }
    std::optional<QString> pedir_texto(QWidget* p, const QString& t, const QString& x, const QString& i,
                                       bool m) override {
        return m_roteiro->pedir_texto(p, t, x, i, m);
    }
    QString escolher_arquivo_para_abrir(QWidget* p, const QString& t, const QString& d, const QString& f) override {
        return m_roteiro->escolher_arquivo_para_abrir(p, t, d, f);
    }
    QString escolher_arquivo_para_salvar(QWidget* p, const QString& t, const QString& d, const QString& f) override {
        return m_roteiro->escolher_arquivo_para_salvar(p, t, d, f);
    }
    void abrir_externo(const QUrl& u) override { m_roteiro->abrir_externo(u); }

private:
    teste::DialogosRoteirizados* m_roteiro;
};

}  // namespace

TEST_F(TelaDeRelatorios, ExcluirApertadoDuasVezesExcluiUmaVez) {
    const QString a = criar_arquivo(QStringLiteral("a.pdf"));
    const QString b = criar_arquivo(QStringLiteral("b.pdf"));
    registrar(a);
    registrar(b);
    TelaRelatorios* tela = abrir_pelo_menu();
    auto servico = std::make_unique<SegundoCliqueNaPergunta>(servicos.dialogos);
    SegundoCliqueNaPergunta* duplo = servico.get();
    duplo->botao = botao("botao_excluir_relatorio");
    auto anterior = definir_dialogos(std::move(servico));
    // Two answers, so that a second question would also be confirmed and show up below as a second
    // success or a second missing file.
    servicos.dialogos->respostas_sim_nao = {true, true};

    clicar_linha(tela->tabela(), 0);
    clicar("botao_excluir_relatorio");
    definir_dialogos(std::move(anterior));

    EXPECT_EQ(duplo->perguntas, 1) << "the second press waits for nothing";
    int prontos = 0;
    // Counts the success boxes among the messages shown; each comparison adds 0 or 1.
    for (const teste::MensagemMostrada& m : servicos.dialogos->mostradas)
        prontos += m.titulo == QStringLiteral("Pronto");
    EXPECT_EQ(prontos, 1);
    EXPECT_EQ(servicos.sons->vezes(Som::sucesso), 1);
    // b.pdf was registered last and is row 0, the chosen one. a.pdf would move into its place
    // after the first deletion and is the file a repeated deletion could take.
    EXPECT_FALSE(QFileInfo::exists(b));
    EXPECT_TRUE(QFileInfo::exists(a));
    ASSERT_EQ(linhas_historico(tela), 1);
    EXPECT_EQ(celula(tela, 0, 5), a);
}

TEST_F(TelaDeRelatorios, InterrogacaoAbreAAjuda) {
    TelaRelatorios* tela = abrir_pelo_menu();
    // Searched from the screen and not from the window, so a button of the same name elsewhere
    // does not count.
    auto* ajuda = tela->findChild<QPushButton*>(QStringLiteral("botao_interrogacao"));
    ASSERT_TRUE(ajuda);
    EXPECT_EQ(ajuda->text(), QStringLiteral("?"));
    QTest::mouseClick(ajuda, Qt::LeftButton);
    ASSERT_TRUE(ultima());
    EXPECT_EQ(ultima()->tipo, QStringLiteral("informar"));
    EXPECT_EQ(ultima()->titulo, QStringLiteral("Ajuda dos relatórios"));
    // Compared with the function that supplies the text, so the wording of the help can change
    // without touching this test.
    EXPECT_EQ(ultima()->texto, texto_ajuda_relatorios());
    // The reports screen is still the one shown after the help box.
    EXPECT_EQ(filho<QLabel>(QStringLiteral("titulo_tela"))->text(), QStringLiteral("Relatórios • BETA"));
}
