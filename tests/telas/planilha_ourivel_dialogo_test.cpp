// The workbook re-import driven as a person drives it: the file chooser, the
// review with one box per account that exists here, unticking one with the
// keyboard, the confirmation and its summary; a cancel, a refused file and a
// merge that fails (the review stays open, nothing written). With
// OURIVEL_TELAS_PNG set, the review is also saved as a picture there.
#include "../tools/planilha_ourivel/planilha_sintetica.h"
#include "store/acesso_direto.h"
#include "ui/screens/dialogo_planilha_ourivel.h"
#include "ui/screens/tela_importacao.h"

#include "telas/saldos_apoio.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

using namespace ourivel;

namespace {

// Every test starts with two accounts that the sample workbook also holds, so the review always
// has repeated accounts to show. File choices and messages go through the fakes in servicos: a
// test queues the chooser's answer, acts, then reads what was shown.
class RevisaoDaPlanilha : public teste::JanelaDeSaldos {
protected:
    void SetUp() override {
        JanelaDeSaldos::SetUp();
        // A failed ASSERT in the base SetUp only returns from that function. Without this check
        // the lines below would use a database that may not be ready.
        if (HasFatalFailure()) return;
        // These two balances are the reference for the confirmation test, which expects 1000 and
        // 500 to survive the import.
        db().adicionar_saldo(QStringLiteral("Ana"), QStringLiteral("Nubank"), QStringLiteral("Banco"), 1000);
        db().adicionar_saldo(QStringLiteral("Bia"), QStringLiteral("Inter"), QStringLiteral("Banco"), 500);
        planilha = pasta.filePath(QStringLiteral("familia_2025.xlsx"));
        ASSERT_TRUE(sintetico::escrever_planilha(planilha, sintetico::planilha_de_exemplo()));
    }

    // Opens the review as if the person had picked caminho; an empty path stands for a cancelled
    // chooser. Returns null when no review opens. A caller that goes on to close the dialog keeps
    // the result in a QPointer, since it may be deleted by then.
    DialogoPlanilhaOurivel* abrir(const QString& caminho) {
        // Must be queued before the popup call, because the choice is already made when that call
        // returns the dialog or null.
        servicos.dialogos->arquivos.push_back(caminho);
        DialogoPlanilhaOurivel* d = popup_importar_planilha_ourivel(*app);
        esperar_dialogo();
        return d;
    }
    template <typename T = QWidget>
    static T* em(QWidget* d, const char* nome) {
        // The search is recursive and goes by object name, so renaming a widget breaks these
        // tests. EXPECT is used because ASSERT only compiles in functions returning void; a miss
        // logs the name and hands null to the caller.
        T* w = d->findChild<T*>(QLatin1String(nome));
        EXPECT_TRUE(w) << nome;
        return w;
    }
    // Counts rows straight from the database, independent of what the screen shows. A table name
    // cannot be a bound parameter in SQL, so it is joined in and callers pass literals.
    qint64 contar(const char* tabela) {
        return AcessoDiretoBanco::conexao(db())
            .escalar(QStringLiteral("SELECT count(*) FROM ") + QLatin1String(tabela))
            .toLongLong();
    }

    QString planilha;
};

TEST_F(RevisaoDaPlanilha, RevisaDesmarcaUmaContaEConfirma) {
    // QPointer turns null if the dialog is destroyed, which lets the check after confirming accept
    // both a deleted and a hidden dialog.
    QPointer<DialogoPlanilhaOurivel> d = abrir(planilha);
    ASSERT_TRUE(d && d->isVisible());
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Importar planilha Ourivel"));
    EXPECT_EQ(em<QLabel>(d, "arquivo_planilha")->text(), QStringLiteral("Arquivo: familia_2025.xlsx"));
    // The new account is Carlos - Caixa; Ana's and Bia's are the two repeated ones. The 5, 2 and 2
    // count everything in the workbook, before duplicates or unticked accounts are taken out.
    EXPECT_EQ(em<QLabel>(d, "resumo_planilha")->text(),
              QStringLiteral("1 conta(s) nova(s) serão criadas automaticamente.\n"
                             "2 conta(s) já existem aqui (revise abaixo).\n"
                             "5 despesa(s), 2 investimento(s) e 2 movimentação(ões) na planilha -- o que já existir "
                             "igualzinho aqui é ignorado automaticamente, não duplica."));
    const QList<QCheckBox*> marcas = d->findChildren<QCheckBox*>(QStringLiteral("check_conta_repetida"));
    // Fatal, because the checks below index both boxes.
    ASSERT_EQ(marcas.size(), 2);
    EXPECT_EQ(marcas[0]->text(), QStringLiteral("Ana - Nubank"));
    EXPECT_EQ(marcas[1]->text(), QStringLiteral("Bia - Inter"));
    EXPECT_TRUE(marcas[0]->isChecked() && marcas[1]->isChecked());
    EXPECT_TRUE(em<QLabel>(d, "nota_contas_repetidas")->text().startsWith(QStringLiteral("O saldo atual")));

    // Taken before any box is unticked, so the picture shows the review in its initial state.
    if (const QString png = qEnvironmentVariable("OURIVEL_TELAS_PNG"); !png.isEmpty())
        d->grab().save(QDir(png).filePath(QStringLiteral("planilha_ourivel_revisao.png")));

    // Ana's box has the focus; Tab to Bia's and Space unticks it.
    d->activateWindow();
    // A widget only reports focus while its window is active, so the focus checks below depend on
    // this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(d.data()));
    EXPECT_TRUE(marcas[0]->hasFocus());
    QTest::keyClick(marcas[0], Qt::Key_Tab);
    // keyClick delivers to whichever widget it is given. This check is what proves that a person
    // pressing Tab would really land on Bia's box.
    ASSERT_TRUE(marcas[1]->hasFocus());
    QTest::keyClick(marcas[1], Qt::Key_Space);
    EXPECT_FALSE(marcas[1]->isChecked());

    QTest::mouseClick(em<QPushButton>(d, "botao_confirmar_planilha"), Qt::LeftButton);
    descartar_antigos();
    EXPECT_TRUE(!d || !d->isVisible());
    ASSERT_TRUE(ultima());
    EXPECT_EQ(ultima()->tipo, QStringLiteral("informar"));
    EXPECT_EQ(ultima()->titulo, QStringLiteral("Importação concluída"));
    // New and skipped rows add up to the review's totals: 4 + 1 = 5 expenses, 1 + 1 = 2
    // investments, 2 + 0 = 2 movements. Rows left out by unticking share one figure with those
    // that already existed.
    EXPECT_EQ(ultima()->texto, QStringLiteral("1 conta(s) e 1 cartão(ões) criado(s).\n"
                                              "4 despesa(s) nova(s) (1 já existiam ou foram puladas).\n"
                                              "1 investimento(s) novo(s) (1 já existiam ou foram pulados).\n"
                                              "2 movimentação(ões) nova(s) (0 já existiam)."));
    EXPECT_EQ(servicos.sons->vezes(Som::sucesso), 1);
    // Existing accounts keep their balance whether ticked (Ana) or unticked (Bia); only the newly
    // created account takes its balance from the import.
    EXPECT_EQ(db().saldo_disponivel(QStringLiteral("Ana - Nubank")), 1000);
    EXPECT_EQ(db().saldo_disponivel(QStringLiteral("Bia - Inter")), 500);
    EXPECT_EQ(db().saldo_disponivel(QStringLiteral("Carlos - Caixa")), 8000);
}

TEST_F(RevisaoDaPlanilha, BotaoDaTelaDeImportacaoAbreARevisao) {
    mostrar_importacao(*app);
    descartar_antigos();
    auto* botao = app->findChild<QPushButton*>(QStringLiteral("botao_planilha_ourivel"));
    ASSERT_TRUE(botao);
    EXPECT_EQ(botao->text(), QStringLiteral("Importar planilha Ourivel (.xlsx)"));
    // Queued before the click, since the button's handler asks for the file.
    servicos.dialogos->arquivos.push_back(planilha);
    QTest::mouseClick(botao, Qt::LeftButton);
    esperar_dialogo();
    // The click returns no pointer, so the dialog is looked up under the main window; exactly one
    // shows that a click does not open two.
    const QList<DialogoPlanilhaOurivel*> abertos = app->findChildren<DialogoPlanilhaOurivel*>();
    ASSERT_EQ(abertos.size(), 1);
    EXPECT_TRUE(abertos.front()->isVisible());
}

TEST_F(RevisaoDaPlanilha, SemArquivoOuComArquivoRuimNadaAbre) {
    EXPECT_EQ(abrir(QString()), nullptr) << "escolha cancelada";
    // A cancel is silent. This has to be checked before the refused file below adds its own
    // message.
    EXPECT_TRUE(servicos.dialogos->mostradas.empty());

    // The file exists and has content, so the refusal comes from its extension and not from a
    // missing or empty file.
    const QString csv = pasta.filePath(QStringLiteral("fatura.csv"));
    QFile f(csv);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("Data;Valor\n");
    f.close();
    EXPECT_EQ(abrir(csv), nullptr);
    ASSERT_TRUE(ultima());
    EXPECT_EQ(ultima()->tipo, QStringLiteral("erro"));
    EXPECT_EQ(ultima()->titulo, QStringLiteral("Erro"));
    EXPECT_EQ(ultima()->texto,
              QStringLiteral("Extensão '.csv' não é aceita para este tipo de importação (esperado: .xlsx)."));
    EXPECT_EQ(servicos.sons->vezes(Som::erro), 1);
    EXPECT_TRUE(app->findChildren<DialogoPlanilhaOurivel*>().isEmpty());
}

TEST_F(RevisaoDaPlanilha, FalhaAoGravarDeixaARevisaoAberta) {
    // Only the row with this description fails; other movements still go in. RAISE(ABORT) undoes
    // just the failing statement, so rows the merge wrote earlier would remain unless it rolls
    // back as a whole.
    AcessoDiretoBanco::conexao(db()).executar_script(
        QStringLiteral("CREATE TRIGGER falha BEFORE INSERT ON movimentacoes WHEN NEW.descricao = 'Salário de junho' "
                       "BEGIN SELECT RAISE(ABORT, 'falha do disco'); END;"));
    // Taken before the import and compared afterwards, because the fixture has already put
    // accounts in saldos.
    const qint64 despesas = contar("despesas"), contas = contar("saldos");
    QPointer<DialogoPlanilhaOurivel> d = abrir(planilha);
    ASSERT_TRUE(d);
    QTest::mouseClick(em<QPushButton>(d, "botao_confirmar_planilha"), Qt::LeftButton);
    teste::processar();
    // Unlike a successful confirmation, a failure must leave the dialog both alive and visible, so
    // the choices made in it are not lost.
    ASSERT_TRUE(d && d->isVisible());
    ASSERT_TRUE(ultima());
    EXPECT_EQ(ultima()->titulo, QStringLiteral("Erro"));
    EXPECT_EQ(servicos.sons->vezes(Som::erro), 1);
    EXPECT_EQ(contar("despesas"), despesas);
    EXPECT_EQ(contar("saldos"), contas);
}

}  // namespace
