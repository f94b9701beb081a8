// The expenses sheet inside the main window, driven as a person drives it:
// the menu, the filter bar, clicks on headings, cells and cards, the keys,
// the questions answered through the scripted dialog service.
#include "common/relogio.h"
#include "common/valores.h"
#include "store/banco.h"
#include "store/colunas_banco.h"
#include "ui/ourivel_app.h"
#include "ui/screens/despesas_planilha.h"
#include "ui/screens/dialogo_despesa.h"
#include "ui/screens/dialogo_fatura.h"
#include "ui/screens/dialogo_formula.h"
#include "ui/screens/filtro_colunas.h"
#include "ui/screens/tela_despesas.h"

#include "ui/apoio_ui.h"

#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

using namespace ourivel;

namespace {

// The account labels join holder and bank with " - ", matching the balances created in SetUp from
// the separate parts "Ana" and "Nubank" or "Inter". FATURA_NUBANK is the description expected on
// the grouped invoice row, so it must keep NUBANK's exact text at its end.
const QString NUBANK = QStringLiteral("Ana - Nubank");
const QString INTER = QStringLiteral("Ana - Inter");
const QString FATURA_NUBANK = QStringLiteral("Fatura referente a Ana - Nubank");

// Each test gets a fresh database file in a temporary folder, a clock stopped on 20/09/2026 and a
// real main window. The helpers act on widgets found by object name and read results from two
// places: the table's model, for what the sheet shows, and the database, for what was written.
// Expected totals across the tests derive from the balances and expenses inserted in SetUp, so a
// changed amount there changes many assertions.
class TelaDeDespesas : public ::testing::Test {
protected:
    void SetUp() override {
        // The clock is fixed before the window exists, because the screen takes its default
        // period, 01/09 to 30/09/2026, from the current month. The same date appears later in the
        // confirmation text "✓ 20/09/2026".
        relogio::fixar(QDate(2026, 9, 20));
        RegistroAcesso u;
        u.id = 1;
        u.username = QStringLiteral("acesso_teste");
        u.display_name = QStringLiteral("Ana");
        u.nome_identificacao = u.display_name;
        u.conta_id = 1;
        u.db_path = pasta.filePath(QStringLiteral("financeiro_teste.db"));
        // The window is created on the heap without an owner, so TearDown must delete it. Its
        // database is then filled directly, before the expenses screen is first opened, so the
        // screen finds the rows on its first load.
        app = new OurivelApp(u);
        Banco& db = app->db();
        // The balances of 1000 and 500 give the 1500 of the "NA CONTA" card. Choosing only Inter
        // leaves 500.
        db.adicionar_saldo(QStringLiteral("Ana"), QStringLiteral("Nubank"), QStringLiteral("Banco"), 1000);
        db.adicionar_saldo(QStringLiteral("Ana"), QStringLiteral("Inter"), QStringLiteral("Banco"), 500);
        // Both cards belong to the Nubank account. Purchases made on either one must therefore
        // fall into a single invoice row when grouping by account is on.
        fisico = db.adicionar_cartao(QString(), 5000, 0, 0, QStringLiteral("8"), QStringLiteral("14"), NUBANK,
                                     QStringLiteral("0113"), QStringLiteral("Físico"));
        virtual_ = db.adicionar_cartao(QString(), 5000, 0, 0, QStringLiteral("8"), QStringLiteral("14"), NUBANK,
                                       QStringLiteral("7788"), QStringLiteral("Virtual"));
        // The rows cover the distinct cases: purchases on two cards of one account, a recurring
        // expense, expenses paid from an account, expenses with neither card nor account, and one
        // due date in the month before and one in the month after. Card purchases leave the
        // account empty, so the account shown for them has to come from the card.
        struct {
            const char* nome;
            const char* categoria;
            double total;
            const char* venc;
            const char* status;
            int permanente;
            QString cartao;
            QString conta;
        } despesas[] = {
            {"Mercado", "Cartão", 300, "2026-09-14", "Pendente", 0, fisico, {}},
            {"Farmácia", "Cartão", 120, "2026-09-14", "Pendente", 0, virtual_, {}},
            {"Livraria", "Cartão", 80, "2026-09-14", "Pago no Cartão", 0, fisico, {}},
            {"Aluguel", "Moradia", 1500, "2026-09-05", "Pendente", 1, {}, INTER},
            {"Luz", "Moradia", 200, "2026-09-10", "Pago no Dinheiro", 0, {}, NUBANK},
            {"Internet", "Serviços", 100, "2026-09-25", "Pendente", 0, {}, {}},
            {"Condomínio", "Moradia", 700, "2026-08-10", "Pendente", 0, {}, {}},
            {"Escola", "Educação", 900, "2026-10-05", "Pago no Dinheiro", 0, {}, {}},
        };
        for (const auto& d : despesas) {
            // A status starting with "Pago" is stored with the whole total as the amount paid, so
            // Livraria gets 80 of 80, while the pending Mercado gets 0 of 300. The names go
            // through UTF-8 because they carry accents.
            const QString status = QString::fromUtf8(d.status);
            db.adicionar_despesa(QString::fromUtf8(d.nome), QString::fromUtf8(d.categoria), d.total,
                                 status.startsWith(QStringLiteral("Pago")) ? d.total : 0, QString::fromUtf8(d.venc),
                                 status, QStringLiteral("Média"), 0, d.cartao, d.permanente, 0, 1, 1, QString(), 0,
                                 d.conta);
        }
        // At this width the eight total cards and the row of buttons each fit on one line, which
        // the narrow window test uses as its starting point.
        app->resize(1920, 1080);
        app->show();
        // Clicks and grabs need a window that is really on screen. A fatal failure here skips the
        // test body, but TearDown still runs.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(app));
    }
    // The order matters: the window goes first, while the services and the temporary folder still
    // exist as fixture members. Events left behind are handled next, and only then are the hook
    // and the clock restored.
    void TearDown() override {
        delete app.data();
        teste::processar();
        // Objects released with deleteLater wait for a DeferredDelete event, which ordinary event
        // processing may leave queued. Sending them here keeps leftovers of one test from living
        // into the next.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The hook is static, so a replacement made during one test would outlive its fixture. The
        // default of quitting the application is put back for the next one.
        OurivelApp::encerrar_programa = [] { QApplication::quit(); };
        relogio::liberar();
    }

    template <typename T = QWidget>
    T* filho(const QString& nome) {
        // The search goes through all descendants of the window and gives null when none has both
        // this name and type T. Helpers that read text straight from the result therefore need the
        // screen to be open already.
        return app->findChild<T*>(nome);
    }
    QPushButton* botao(const char* nome) { return filho<QPushButton>(QLatin1String(nome)); }
    QLabel* rotulo(const QString& nome) { return filho<QLabel>(nome); }
    // The cards are numbered 0 to 7 from left to right: 0 is the account balance, 1 the total, 2
    // to 6 the statuses and 7 the difference.
    QString valor_cartao(int i) { return rotulo(QStringLiteral("valor_total_%1").arg(i))->text(); }
    QString titulo_cartao(int i) { return rotulo(QStringLiteral("titulo_total_%1").arg(i))->text(); }
    QString linha_periodo() { return rotulo(QStringLiteral("linha_periodo"))->text(); }

    // Opens the screen from its menu entry, as a person does.
    TelaDespesas* abrir() {
        // A missing or disabled menu entry gives null instead of a click, so the ASSERT_TRUE
        // around abrir() stops the test before any helper touches the table.
        QPushButton* entrada = botao("menu_Despesas");
        if (!entrada || !entrada->isEnabled()) return nullptr;
        QTest::mouseClick(entrada, Qt::LeftButton);
        teste::processar();
        return filho<TelaDespesas>(QStringLiteral("tela_despesas"));
    }
    QTableView* tabela() { return filho<QTableView>(QStringLiteral("tabela_despesas")); }
    // The count comes from the model attached to the view, so it reflects the rows left by the
    // column filters, not the number of expenses stored.
    int linhas() { return tabela()->model()->rowCount(); }
    QString celula(int linha, ColunaDespesas coluna) {
        QAbstractItemModel* m = tabela()->model();
        // The text is what the model returns for display, so amounts arrive formatted as money and
        // dates as DD/MM/AAAA, unlike the ISO dates read through despesa().
        return m->data(m->index(linha, static_cast<int>(coluna))).toString();
    }
    // The view row whose description is `descricao` (a formula's "ƒ " aside); -1 when none.
    int linha_de(const QString& descricao) {
        // The first row from the top whose text ends this way wins. A bare account name would
        // therefore also find its invoice, as "Ana - Nubank" ends "Fatura referente a Ana -
        // Nubank". The result holds only until the sheet reloads or is filtered, so the tests look
        // the row up again after each change.
        for (int r = 0; r < linhas(); ++r)
            if (celula(r, ColunaDespesas::descricao).endsWith(descricao)) return r;
        return -1;
    }
    // Descriptions come in view order, so comparing the whole list checks the sorting as well as
    // the contents.
    QStringList descricoes() {
        QStringList r;
        for (int i = 0; i < linhas(); ++i) r << celula(i, ColunaDespesas::descricao);
        return r;
    }
    void clicar_celula(int linha, ColunaDespesas coluna, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QTableView* t = tabela();
        const QModelIndex i = t->model()->index(linha, static_cast<int>(coluna));
        // The cell is scrolled into view first, because visualRect gives coordinates relative to
        // the visible area and a click outside the viewport would miss. A Control modifier adds
        // the row to the selection instead of replacing it.
        t->scrollTo(i);
        QTest::mouseClick(t->viewport(), Qt::LeftButton, mods, t->visualRect(i).center());
        teste::processar();
    }
    // Whether the painted row shows any pixel of `cor` (its text, for a text colour).
    bool linha_pintada_com(int linha, const QColor& cor) {
        QTableView* t = tabela();
        const QModelIndex i = t->model()->index(linha, static_cast<int>(ColunaDespesas::descricao));
        // Only the description cell is grabbed, at its current position. Nothing is scrolled here,
        // so the row must already be visible.
        const QImage quadro = t->viewport()->grab(t->visualRect(i)).toImage();
        // The colour must match exactly, and one pixel is enough. Smoothed glyph edges blend with
        // the background and do not count, but the solid inside of a stroke does.
        for (int y = 0; y < quadro.height(); ++y)
            for (int x = 0; x < quadro.width(); ++x)
                if (quadro.pixelColor(x, y).rgb() == cor.rgb()) return true;
        return false;
    }
    QMenu* menu_aberto(const char* nome) {
        // Only the popup now in front counts. Null means that no popup is open, that it is not a
        // menu, or that it is a menu of another name, so a click that opened the wrong menu fails
        // the test.
        auto* m = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        return m && m->objectName() == QLatin1String(nome) ? m : nullptr;
    }
    // Chooses an entry of an open menu with the arrow keys and Enter.
    void escolher_no_menu(QMenu* menu, const QString& entrada) {
        const QList<QAction*> acoes = menu->actions();
        // The first Down lands on the first entry, so after press i + 1 the highlight is on entry
        // i. That holds while the menu opens with nothing highlighted and has no separators, which
        // the arrow keys skip. If no text matches, the menu stays open and the failure is
        // recorded.
        for (int i = 0; i < acoes.size(); ++i) {
            QTest::keyClick(menu, Qt::Key_Down);
            if (acoes[i]->text() == entrada) {
                QTest::keyClick(menu, Qt::Key_Return);
                teste::processar();
                return;
            }
        }
        ADD_FAILURE() << "sem a entrada " << qPrintable(entrada);
    }
    DropdownFiltroColuna* clicar_titulo(ColunaDespesas coluna) {
        QHeaderView* h = tabela()->horizontalHeader();
        const int c = static_cast<int>(coluna);
        // The click goes to the middle of the heading. sectionViewportPosition already takes
        // horizontal scrolling into account, but nothing is scrolled here, so the column must be
        // in sight.
        QTest::mouseClick(h->viewport(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(h->sectionViewportPosition(c) + h->sectionSize(c) / 2, h->height() / 2));
        teste::processar();
        return dropdown_aberto(tabela());
    }
    // Marks only `valores` in an open drop-down ("Nada", then a click on each) and confirms.
    void filtrar_so(DropdownFiltroColuna* d, const QStringList& valores) {
        // The ASSERT macros in this helper leave only the helper, not the test that called it. The
        // failure is recorded and the test goes on with its next line.
        ASSERT_TRUE(d);
        // Everything is unmarked first, because a click on a value toggles it. Without this step,
        // clicking a value that is already marked would take it out of the filter.
        QTest::mouseClick(d->findChild<QPushButton*>(QStringLiteral("botao_filtro_nada")), Qt::LeftButton);
        auto* lista = d->findChild<QListView*>(QStringLiteral("lista_filtro"));
        for (const QString& v : valores) {
            // The search starts at the top and wants the whole text to match, with at most one
            // hit. A value the list does not offer fails with its name instead of clicking an
            // invalid position.
            const QModelIndexList achados =
                lista->model()->match(lista->model()->index(0, 0), Qt::DisplayRole, v, 1, Qt::MatchExactly);
            ASSERT_EQ(achados.size(), 1) << qPrintable(v);
            QTest::mouseClick(lista->viewport(), Qt::LeftButton, Qt::NoModifier,
                              lista->visualRect(achados[0]).center());
        }
        QTest::mouseClick(d->findChild<QPushButton*>(QStringLiteral("botao_filtro_ok")), Qt::LeftButton);
        teste::processar();
    }
    // This reads the database rather than the sheet, so it shows what was really stored, including
    // rows outside the period. It returns the first expense of that name, which is ambiguous once
    // a recurring one has spawned its next month; quantas() is for that case.
    db::Linha despesa(const QString& nome) {
        for (const db::Linha& l : app->db().listar_despesas())
            if (l.texto(col_despesas::NOME) == nome) return l;
        ADD_FAILURE() << "sem a despesa " << qPrintable(nome);
        return {};
    }
    int quantas(const QString& nome) {
        int n = 0;
        // The comparison adds 1 or 0 for each stored expense, so deleted rows show as 0 and a
        // recurring expense with its spawned successor as 2.
        for (const db::Linha& l : app->db().listar_despesas()) n += l.texto(col_despesas::NOME) == nome;
        return n;
    }
    // A picture of the whole window for a person to look at, only when asked.
    void foto(const char* nome) {
        // With the environment variable unset or empty nothing is saved and no time is spent.
        // Otherwise its value is the folder that receives the PNG files.
        const QByteArray pasta_png = qgetenv("OURIVEL_DESPESAS_PNG");
        if (pasta_png.isEmpty()) return;
        teste::processar(200);
        app->grab().save(QString::fromLocal8Bit(pasta_png) + u'/' + QLatin1String(nome) + QStringLiteral(".png"));
    }
    void digitar_periodo(const QString& de, const QString& ate) {
        // Both fields come filled with the current period, so they are cleared before typing. The
        // dates take effect with the click on "Filtrar" below, after both have been entered, so a
        // half-changed period is never loaded.
        for (auto [campo, texto] : {std::pair{"periodo_de", de}, std::pair{"periodo_ate", ate}}) {
            QLineEdit* e = filho<QLineEdit>(QLatin1String(campo));
            e->clear();
            teste::digitar(e, texto);
        }
        QTest::mouseClick(botao("botao_filtrar"), Qt::LeftButton);
        teste::processar();
    }

    // The folder is removed when the fixture is destroyed. That happens after TearDown has deleted
    // the window, so the database file is no longer in use by it.
    QTemporaryDir pasta;
    // Members are built before SetUp runs, so the scripted dialogs and counted sounds exist before
    // the window does, and they outlive it.
    teste::ServicosDeTeste servicos;
    // A QPointer turns null if the window is destroyed on its own, and then the delete in TearDown
    // does nothing.
    QPointer<OurivelApp> app;
    // The card identifiers are known only after the cards are inserted. The expenses refer to them
    // to land on the right card.
    QString fisico;
    QString virtual_;
};

}  // namespace

TEST_F(TelaDeDespesas, MenuAbreOMesCorrenteComFaturaPorContaETotais) {
    TelaDespesas* tela = abrir();
    ASSERT_TRUE(tela) << "the menu entry opens the screen";
    EXPECT_EQ(app->menu_ativo(), QStringLiteral("Despesas"));
    EXPECT_EQ(rotulo(QStringLiteral("titulo_tela"))->text(), QStringLiteral("Painel de despesas"));
    EXPECT_EQ(filho<QLineEdit>(QStringLiteral("periodo_de"))->text(), QStringLiteral("01/09/2026"));
    EXPECT_EQ(filho<QLineEdit>(QStringLiteral("periodo_ate"))->text(), QStringLiteral("30/09/2026"));
    EXPECT_TRUE(filho<QCheckBox>(QStringLiteral("fatura_por_conta"))->isChecked());

    // The invoice's three purchases on both Nubank cards, one of them paid, are one pending row.
    EXPECT_EQ(descricoes(), (QStringList{QStringLiteral("Aluguel"), QStringLiteral("Luz"), FATURA_NUBANK,
                                         QStringLiteral("Internet")}));
    const int fatura = linha_de(FATURA_NUBANK);
    // 300 + 120 + 80 = 500. The purchase of 80 is already paid, yet the row still shows the whole
    // invoice and stays pending.
    EXPECT_EQ(celula(fatura, ColunaDespesas::valor), dinheiro(500));
    EXPECT_EQ(celula(fatura, ColunaDespesas::status), QStringLiteral("Pendente"));
    EXPECT_EQ(celula(fatura, ColunaDespesas::categoria), QStringLiteral("Fatura"));
    EXPECT_EQ(celula(fatura, ColunaDespesas::mes), QStringLiteral("Setembro 2026"));
    EXPECT_EQ(celula(fatura, ColunaDespesas::venc), QStringLiteral("14/09/2026"));
    const int internet = linha_de(QStringLiteral("Internet"));
    // Internet has neither card nor account, nor a payer or a confirmation, and such gaps show as
    // a dash rather than as an empty cell.
    EXPECT_EQ(celula(internet, ColunaDespesas::conta), QStringLiteral("-"));
    EXPECT_EQ(celula(internet, ColunaDespesas::quem_pagou), QStringLiteral("-"));
    EXPECT_EQ(celula(internet, ColunaDespesas::ok), QStringLiteral("-"));
    QAbstractItemModel* m = tabela()->model();
    // This checks the colour the model offers for a paid row. The pixel checks after it make sure
    // that the table's own painting really uses the status colours.
    EXPECT_EQ(m->data(m->index(linha_de(QStringLiteral("Luz")), 0), Qt::BackgroundRole).value<QColor>(),
              QColor(0xdc, 0xfc, 0xe7));
    // The rows are painted in their status colours, text included.
    EXPECT_TRUE(linha_pintada_com(linha_de(QStringLiteral("Luz")), QColor(0x14, 0x53, 0x2d)));
    EXPECT_TRUE(linha_pintada_com(linha_de(QStringLiteral("Internet")), QColor(0x71, 0x3f, 0x12)));

    const QStringList titulos = {QStringLiteral("NA CONTA  ▾"),    QStringLiteral("TOTAL GERAL"),
                                 QStringLiteral("PAGO NO CARTÃO"), QStringLiteral("PAGO NO DINHEIRO"),
                                 QStringLiteral("NÃO VOU PAGAR"),  QStringLiteral("PARCELAR CARTÃO"),
                                 QStringLiteral("PENDENTE"),       QStringLiteral("DIFERENÇA")};
    // Total: 500 + 1500 + 200 + 100 = 2300. Pending: 500 + 1500 + 100 = 2100. The paid 80 of
    // Livraria counts as pending with its invoice, so "PAGO NO CARTÃO" is 0. The difference is the
    // balance less what was paid in money, 1500 - 200 = 1300.
    const double valores[] = {1500, 2300, 0, 200, 0, 0, 2100, 1300};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(titulo_cartao(i), titulos[i]) << i;
        EXPECT_EQ(valor_cartao(i), dinheiro(valores[i])) << i;
    }
    EXPECT_EQ(linha_periodo(),
              QStringLiteral("01/09/2026 a 30/09/2026  •  4 linha(s)  •  clique no título da coluna pra filtrar"));
    // The arrow marks a heading without an active filter. The due date heading carries no arrow at
    // all.
    EXPECT_EQ(m->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Mês ▾"));
    EXPECT_EQ(m->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Data Venc."));

    foto("despesas_mes");
}

TEST_F(TelaDeDespesas, FaturaPorContaDesligadaMostraCadaCompraEDescartaOsFiltros) {
    ASSERT_TRUE(abrir());
    filtrar_so(clicar_titulo(ColunaDespesas::status), {QStringLiteral("Pendente")});
    // Aluguel, the invoice and Internet are pending; only Luz drops out.
    ASSERT_EQ(linhas(), 3);
    QTest::mouseClick(filho<QCheckBox>(QStringLiteral("fatura_por_conta")), Qt::LeftButton);
    teste::processar();
    // The invoice gives way to its three purchases, next to Aluguel, Luz and Internet. Had the
    // filter survived, the paid Livraria and Luz would be hidden and four rows would be left.
    EXPECT_EQ(linhas(), 6) << "the purchases one by one, and the status filter gone";
    EXPECT_EQ(tabela()->model()->headerData(6, Qt::Horizontal).toString(), QStringLiteral("Status ▾"));
    for (const char* compra : {"Mercado", "Farmácia", "Livraria"}) {
        const int r = linha_de(QString::fromUtf8(compra));
        ASSERT_GE(r, 0) << compra;
        // These purchases were stored without an account, so the label can only have come from the
        // card they were made on.
        EXPECT_EQ(celula(r, ColunaDespesas::conta), NUBANK) << compra;
    }
    EXPECT_EQ(celula(linha_de(QStringLiteral("Livraria")), ColunaDespesas::status), QStringLiteral("Pago no Cartão"));
    EXPECT_EQ(valor_cartao(1), dinheiro(2300)) << "the same total either way";
}

TEST_F(TelaDeDespesas, FiltroDeContaContaSoAsContasVisiveisNoSaldo) {
    ASSERT_TRUE(abrir());
    DropdownFiltroColuna* d = clicar_titulo(ColunaDespesas::conta);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->findChild<QLabel*>(QStringLiteral("titulo_filtro"))->text(), QStringLiteral("Conta"));
    // The values offered come from the rows of the sheet. Internet has no account and is listed as
    // "(sem conta)", so such rows can be filtered too.
    EXPECT_EQ(d->listados(), (QStringList{QStringLiteral("(sem conta)"), INTER, NUBANK}));
    foto("despesas_filtro_aberto");
    filtrar_so(d, {INTER});
    foto("despesas_filtrada");
    EXPECT_EQ(descricoes(), QStringList{QStringLiteral("Aluguel")});
    EXPECT_EQ(tabela()->model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Conta ▼"));
    // The filter on the account column also narrows the balance: one account of two is counted,
    // 500 instead of 1500. The difference is 500 as well, because Luz, the expense paid in money,
    // is hidden.
    EXPECT_EQ(titulo_cartao(0), QStringLiteral("NA CONTA (1 de 2)  ▼"));
    EXPECT_EQ(valor_cartao(0), dinheiro(500));
    EXPECT_EQ(valor_cartao(1), dinheiro(1500));
    EXPECT_EQ(valor_cartao(7), dinheiro(500));
    EXPECT_EQ(linha_periodo(),
              QStringLiteral("01/09/2026 a 30/09/2026  •  1 linha(s)  •  clique no título da coluna pra filtrar"));

    // "Filtrar" reloads and keeps the filter.
    QTest::mouseClick(botao("botao_filtrar"), Qt::LeftButton);
    // The click is delivered before mouseClick returns, so the reloaded sheet can be read at once.
    EXPECT_EQ(descricoes(), QStringList{QStringLiteral("Aluguel")});

    // Every value marked again: the column has no filter any more.
    DropdownFiltroColuna* tudo = clicar_titulo(ColunaDespesas::conta);
    ASSERT_TRUE(tudo);
    QTest::mouseClick(tudo->findChild<QPushButton*>(QStringLiteral("botao_filtro_tudo")), Qt::LeftButton);
    QTest::mouseClick(tudo->findChild<QPushButton*>(QStringLiteral("botao_filtro_ok")), Qt::LeftButton);
    teste::processar();
    EXPECT_EQ(linhas(), 4);
    EXPECT_EQ(tabela()->model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Conta ▾"));
    EXPECT_EQ(titulo_cartao(0), QStringLiteral("NA CONTA  ▾"));
    // The filter is set again so that "Limpar filtros" has something to clear. Otherwise the
    // checks after it would pass without the button doing anything.
    filtrar_so(clicar_titulo(ColunaDespesas::conta), {INTER});

    QTest::mouseClick(botao("botao_limpar_filtros"), Qt::LeftButton);
    EXPECT_EQ(linhas(), 4);
    EXPECT_EQ(titulo_cartao(0), QStringLiteral("NA CONTA  ▾"));
    EXPECT_EQ(valor_cartao(0), dinheiro(1500));
    EXPECT_EQ(tabela()->model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Conta ▾"));
}

TEST_F(TelaDeDespesas, FiltrosQueNaoDeixamNenhumaLinhaDizemComoVoltar) {
    ASSERT_TRUE(abrir());
    // The two filters add up: Aluguel is the one Inter row and it is pending, so asking for "Pago
    // no Dinheiro" as well leaves nothing.
    filtrar_so(clicar_titulo(ColunaDespesas::conta), {INTER});
    filtrar_so(clicar_titulo(ColunaDespesas::status), {QStringLiteral("Pago no Dinheiro")});
    EXPECT_EQ(linhas(), 0);
    EXPECT_EQ(linha_periodo(), QStringLiteral("01/09/2026 a 30/09/2026  •  nenhuma linha bate com o filtro das "
                                              "colunas. Use \"Limpar filtros\"."));
    // Cards 1 to 6 sum the visible rows and drop to zero. Cards 0 and 7 are left out because they
    // depend on the account balance, which does not vanish with the rows.
    for (int i = 1; i < 7; ++i) EXPECT_EQ(valor_cartao(i), dinheiro(0)) << i;

    // A period without any expense says so, with the profile's name.
    digitar_periodo(QStringLiteral("01/01/2020"), QStringLiteral("31/01/2020"));
    EXPECT_EQ(linhas(), 0);
    EXPECT_EQ(linha_periodo(), QStringLiteral("01/01/2020 a 31/01/2020  •  nenhuma despesa neste período no perfil "
                                              "\"teste\". Mude o período, ou troque de perfil no menu do usuário."));
}

// The card chooses which accounts count in the balance and leaves the rows alone, while the filter
// on the account column changes both. The difference shows it: 300 here, with Luz still visible
// and subtracted, against 500 when the column filter hides Luz.
TEST_F(TelaDeDespesas, CartaoNaContaEscolheAsContasDoSaldo) {
    ASSERT_TRUE(abrir());
    auto* cartao = filho<QFrame>(QStringLiteral("cartao_total_0"));
    ASSERT_TRUE(cartao);
    QTest::mouseClick(cartao, Qt::LeftButton, Qt::NoModifier, cartao->rect().center());
    teste::processar();
    auto* d = app->findChild<DropdownFiltroColuna*>(QStringLiteral("dropdown_filtro"));
    ASSERT_TRUE(d);
    EXPECT_EQ(d->findChild<QLabel*>(QStringLiteral("titulo_filtro"))->text(), QStringLiteral("Contas no saldo"));
    // Both accounts start marked, the state in which the card shows the full 1500.
    EXPECT_EQ(d->marcados(), (QStringList{INTER, NUBANK}));
    filtrar_so(d, {INTER});
    EXPECT_EQ(titulo_cartao(0), QStringLiteral("NA CONTA (1 de 2)  ▼"));
    EXPECT_EQ(valor_cartao(0), dinheiro(500));
    EXPECT_EQ(valor_cartao(7), dinheiro(300)) << "500 in the account less 200 paid in money";
    EXPECT_EQ(linhas(), 4) << "the rows stay";

    QTest::mouseClick(botao("botao_limpar_filtros"), Qt::LeftButton);
    EXPECT_EQ(valor_cartao(0), dinheiro(1500));
    EXPECT_EQ(valor_cartao(7), dinheiro(1300));
}

TEST_F(TelaDeDespesas, MenuDeStatusMantemAVariasLinhasEscolhidas) {
    ASSERT_TRUE(abrir());
    clicar_celula(linha_de(QStringLiteral("Luz")), ColunaDespesas::descricao);
    clicar_celula(linha_de(QStringLiteral("Internet")), ColunaDespesas::descricao, Qt::ControlModifier);
    ASSERT_EQ(tabela()->selectionModel()->selectedRows().size(), 2);

    // This click carries no Control key. On an ordinary cell it would reduce the selection to this
    // row, but on the status of a row already chosen it must keep both, so that the menu acts on
    // the two.
    clicar_celula(linha_de(QStringLiteral("Internet")), ColunaDespesas::status);
    QMenu* menu = menu_aberto("menu_status");
    ASSERT_TRUE(menu);
    EXPECT_EQ(tabela()->selectionModel()->selectedRows().size(), 2) << "the click on a chosen row keeps the others";
    foto("despesas_menu_status");
    QStringList entradas;
    for (QAction* a : menu->actions()) entradas << a->text();
    // The menu has to offer the statuses in the order of the shared list, with nothing added.
    // escolher_no_menu() also counts on entries and key presses matching one to one.
    EXPECT_EQ(entradas, STATUS_DESPESA);
    escolher_no_menu(menu, QStringLiteral("Pago no Cartão"));

    EXPECT_EQ(despesa(QStringLiteral("Luz")).texto(col_despesas::STATUS), QStringLiteral("Pago no Cartão"));
    EXPECT_EQ(despesa(QStringLiteral("Internet")).texto(col_despesas::STATUS), QStringLiteral("Pago no Cartão"));
    // Internet was stored with nothing paid, so the change of status must also fill in the whole
    // amount of 100.
    EXPECT_DOUBLE_EQ(despesa(QStringLiteral("Internet")).real(col_despesas::VALOR_PAGO), 100);
    // One choice in the menu plays one sound, even though it changed two expenses.
    EXPECT_EQ(servicos.sons->vezes(Som::sucesso), 1);
    EXPECT_EQ(celula(linha_de(QStringLiteral("Internet")), ColunaDespesas::status), QStringLiteral("Pago no Cartão"));
    // Luz with 200 and Internet with 100 make 300. The paid Livraria is still hidden inside the
    // pending invoice and adds nothing.
    EXPECT_EQ(valor_cartao(2), dinheiro(300));

    // A click on the status of a row that is not chosen chooses it alone.
    clicar_celula(linha_de(QStringLiteral("Luz")), ColunaDespesas::descricao);
    clicar_celula(linha_de(QStringLiteral("Aluguel")), ColunaDespesas::status);
    menu = menu_aberto("menu_status");
    ASSERT_TRUE(menu);
    const QModelIndexList escolhidas = tabela()->selectionModel()->selectedRows();
    ASSERT_EQ(escolhidas.size(), 1);
    EXPECT_EQ(escolhidas.front().row(), linha_de(QStringLiteral("Aluguel")));
    // Escape closes the menu without a choice. Opening it has already changed the selection, but
    // the status stored for Aluguel must stay as it was.
    QTest::keyClick(menu, Qt::Key_Escape);
    teste::processar();
    EXPECT_EQ(despesa(QStringLiteral("Aluguel")).texto(col_despesas::STATUS), QStringLiteral("Pendente"));
}

TEST_F(TelaDeDespesas, NaoVouPagarPerguntaSeVaiProMesQueVem) {
    ASSERT_TRUE(abrir());
    auto* marcar = filho<QComboBox>(QStringLiteral("marcar_como"));
    EXPECT_EQ(marcar->currentText(), QStringLiteral("Pago no Dinheiro"));
    marcar->setCurrentText(QStringLiteral("Não vou pagar"));

    // Yes: next month, pending again, out of this month's sheet.
    clicar_celula(linha_de(QStringLiteral("Internet")), ColunaDespesas::descricao);
    // The answer has to be in place before the click, because the question is asked and answered
    // while the click is being handled.
    servicos.dialogos->respostas_sim_nao = {true};
    QTest::mouseClick(botao("botao_aplicar_status"), Qt::LeftButton);
    const teste::MensagemMostrada* pergunta = servicos.dialogos->ultima();
    ASSERT_TRUE(pergunta);
    EXPECT_EQ(pergunta->tipo, QStringLiteral("perguntar"));
    EXPECT_EQ(pergunta->titulo, QStringLiteral("Passar para o mês seguinte?"));
    EXPECT_EQ(pergunta->texto, texto_pergunta_nao_vou_pagar());
    // The due date moves from 25/09 to 25/10, which is outside the period shown, so the row leaves
    // the sheet although the expense still exists.
    EXPECT_EQ(despesa(QStringLiteral("Internet")).texto(col_despesas::VENCIMENTO), QStringLiteral("2026-10-25"));
    EXPECT_EQ(despesa(QStringLiteral("Internet")).texto(col_despesas::STATUS), QStringLiteral("Pendente"));
    EXPECT_EQ(linha_de(QStringLiteral("Internet")), -1);

    // No: marked "Não vou pagar" this month; the recurring rent spawns October's.
    clicar_celula(linha_de(QStringLiteral("Aluguel")), ColunaDespesas::descricao);
    servicos.dialogos->respostas_sim_nao = {false};
    QTest::mouseClick(botao("botao_aplicar_status"), Qt::LeftButton);
    EXPECT_EQ(celula(linha_de(QStringLiteral("Aluguel")), ColunaDespesas::status), QStringLiteral("Não vou pagar"));
    // Aluguel was stored as recurring, so there are now two: the one of September, marked "Não vou
    // pagar", and the next. The sheet shows only September, and card 4 therefore holds 1500 and
    // not 3000.
    EXPECT_EQ(quantas(QStringLiteral("Aluguel")), 2);
    EXPECT_EQ(valor_cartao(4), dinheiro(1500));
    // One sound for each answer: moving the expense to the next month counts as a success just as
    // marking it does.
    EXPECT_EQ(servicos.sons->vezes(Som::sucesso), 2);
}

TEST_F(TelaDeDespesas, OkPeloMenuDaCelulaEBotoes) {
    ASSERT_TRUE(abrir());
    clicar_celula(linha_de(QStringLiteral("Luz")), ColunaDespesas::ok);
    QMenu* menu = menu_aberto("menu_ok");
    ASSERT_TRUE(menu);
    escolher_no_menu(menu, QStringLiteral("Marcar OK"));
    EXPECT_EQ(celula(linha_de(QStringLiteral("Luz")), ColunaDespesas::ok), QStringLiteral("✓ 20/09/2026"));

    // The invoice is confirmed only when all its purchases are.
    clicar_celula(linha_de(FATURA_NUBANK), ColunaDespesas::descricao);
    QTest::mouseClick(botao("botao_marcar_ok"), Qt::LeftButton);
    EXPECT_EQ(celula(linha_de(FATURA_NUBANK), ColunaDespesas::ok), QStringLiteral("✓ 20/09/2026"));
    // Farmácia was bought on the virtual card. Finding it confirmed shows that the action reached
    // the purchases of both cards behind the one row.
    EXPECT_EQ(despesa(QStringLiteral("Farmácia")).inteiro(col_despesas::CONFIRMADO), 1);

    clicar_celula(linha_de(QStringLiteral("Luz")), ColunaDespesas::descricao);
    QTest::mouseClick(botao("botao_desmarcar_ok"), Qt::LeftButton);
    EXPECT_EQ(celula(linha_de(QStringLiteral("Luz")), ColunaDespesas::ok), QStringLiteral("-"));

    // Nothing chosen: a warning and nothing written.
    tabela()->clearSelection();
    QTest::mouseClick(botao("botao_marcar_ok"), Qt::LeftButton);
    ASSERT_TRUE(servicos.dialogos->ultima());
    EXPECT_EQ(servicos.dialogos->ultima()->titulo, QStringLiteral("Atenção"));
    EXPECT_EQ(servicos.dialogos->ultima()->texto, QStringLiteral("Selecione ao menos uma linha."));
}

TEST_F(TelaDeDespesas, DeleteNaFaturaApagaTodasAsCompras) {
    ASSERT_TRUE(abrir());
    clicar_celula(linha_de(FATURA_NUBANK), ColunaDespesas::descricao);
    servicos.dialogos->respostas_sim_nao = {true};
    // The key goes to the table itself, whose selection is the invoice. One selected row stands
    // for three stored expenses, and the question must count those three.
    QTest::keyClick(tabela(), Qt::Key_Delete);
    teste::processar();
    ASSERT_TRUE(servicos.dialogos->ultima());
    EXPECT_EQ(servicos.dialogos->ultima()->titulo, QStringLiteral("Confirmar"));
    EXPECT_EQ(servicos.dialogos->ultima()->texto,
              QStringLiteral("Excluir 3 lançamentos? (as faturas agrupadas apagam todas as compras dentro delas)"));
    EXPECT_EQ(
        quantas(QStringLiteral("Mercado")) + quantas(QStringLiteral("Farmácia")) + quantas(QStringLiteral("Livraria")),
        0);
    // Eight expenses less the three purchases leave five. The sheet shows three of them, as
    // Condomínio and Escola lie outside the period.
    EXPECT_EQ(app->db().listar_despesas().size(), 5u);
    EXPECT_EQ(descricoes(),
              (QStringList{QStringLiteral("Aluguel"), QStringLiteral("Luz"), QStringLiteral("Internet")}));

    // One row: the shorter question; answering no keeps it.
    clicar_celula(linha_de(QStringLiteral("Luz")), ColunaDespesas::descricao);
    servicos.dialogos->respostas_sim_nao = {false};
    QTest::mouseClick(botao("botao_excluir"), Qt::LeftButton);
    EXPECT_EQ(servicos.dialogos->ultima()->texto, QStringLiteral("Excluir esta linha?"));
    EXPECT_EQ(quantas(QStringLiteral("Luz")), 1);
}

// The sheet remembers expenses by id, and ids shift when another window deletes a row. The action
// must notice that the chosen id now belongs to another expense and refuse before writing
// anything.
TEST_F(TelaDeDespesas, LinhaMudadaEmOutraJanelaERecusadaERecarrega) {
    ASSERT_TRUE(abrir());
    clicar_celula(linha_de(QStringLiteral("Internet")), ColunaDespesas::descricao);
    {
        // Another window on the same file deletes the rent: the ids after it move down.
        Banco outra(app->db().caminho());
        outra.excluir_despesa(despesa(QStringLiteral("Aluguel")).inteiro(col_despesas::ID));
    }
    QTest::mouseClick(botao("botao_aplicar_status"), Qt::LeftButton);
    ASSERT_TRUE(servicos.dialogos->ultima());
    EXPECT_EQ(servicos.dialogos->ultima()->tipo, QStringLiteral("erro"));
    EXPECT_EQ(servicos.dialogos->ultima()->titulo, QStringLiteral("Erro"));
    EXPECT_EQ(servicos.dialogos->ultima()->texto,
              QStringLiteral("Essa linha mudou em outra janela. A lista foi recarregada; escolha de novo."));
    EXPECT_EQ(servicos.sons->vezes(Som::erro), 1);
    EXPECT_EQ(despesa(QStringLiteral("Internet")).texto(col_despesas::STATUS), QStringLiteral("Pendente"));
    // Condomínio was inserted right after Internet, so it now holds the id that Internet had. A
    // write by the old id alone would have marked Condomínio as paid.
    EXPECT_EQ(despesa(QStringLiteral("Condomínio")).texto(col_despesas::STATUS), QStringLiteral("Pendente"));
    EXPECT_EQ(linha_de(QStringLiteral("Aluguel")), -1) << "the sheet was reloaded";
}

TEST_F(TelaDeDespesas, EmAbertoDeMesFechadoFicaVermelhoAteSerPago) {
    ASSERT_TRUE(abrir());
    // The period is widened to take in August. The clock stands in September, so August is a
    // closed month and Condomínio, due on 10/08, is still open in it.
    digitar_periodo(QStringLiteral("01/08/2026"), QStringLiteral("30/09/2026"));
    const int r = linha_de(QStringLiteral("Condomínio"));
    ASSERT_GE(r, 0);
    EXPECT_EQ(celula(r, ColunaDespesas::mes), QStringLiteral("⚠ Agosto 2026"));
    QAbstractItemModel* m = tabela()->model();
    EXPECT_EQ(m->data(m->index(r, 4), Qt::BackgroundRole).value<QColor>(), QColor(0xfe, 0xe2, 0xe2));
    EXPECT_EQ(m->data(m->index(r, 4), Qt::ForegroundRole).value<QColor>(), QColor(0x7f, 0x1d, 0x1d));
    // The count is 1 although Aluguel, due on 05/09, is past its date too. What matters is that
    // the month has closed, not that the day has gone by.
    EXPECT_TRUE(linha_periodo().endsWith(QStringLiteral("  •  ⚠ 1 em aberto de mês já fechado")))
        << qPrintable(linha_periodo());

    clicar_celula(r, ColunaDespesas::descricao);
    QTest::mouseClick(botao("botao_aplicar_status"), Qt::LeftButton);  // "Pago no Dinheiro"
    // The row is looked up again because applying the status reloads the sheet. The model pointer
    // taken earlier stays in use, so the table must keep the same model object across that reload.
    const int depois = linha_de(QStringLiteral("Condomínio"));
    EXPECT_EQ(celula(depois, ColunaDespesas::mes), QStringLiteral("Agosto 2026"));
    EXPECT_EQ(m->data(m->index(depois, 4), Qt::BackgroundRole).value<QColor>(), QColor(0xdc, 0xfc, 0xe7));
    EXPECT_FALSE(linha_periodo().contains(QStringLiteral("⚠")));
}

TEST_F(TelaDeDespesas, BuscaComEnterEDataErradaNoPeriodo) {
    ASSERT_TRUE(abrir());
    auto* busca = filho<QLineEdit>(QStringLiteral("busca_despesas"));
    busca->setFocus();
    // Capitals and the missing cedilla are deliberate: "SERVICOS" must find the category
    // "Serviços". Internet is the one expense in it, and its description does not contain the
    // word.
    teste::digitar(busca, QStringLiteral("SERVICOS"));
    QTest::keyClick(busca, Qt::Key_Return);
    EXPECT_EQ(descricoes(), QStringList{QStringLiteral("Internet")}) << "category searched without accents";

    // The date has the right shape but February has no day 31, so it must be rejected as a
    // calendar date. The refusal leaves the period and the search as they were, without a reload.
    digitar_periodo(QStringLiteral("31/02/2026"), QStringLiteral("30/09/2026"));
    ASSERT_TRUE(servicos.dialogos->ultima());
    EXPECT_EQ(servicos.dialogos->ultima()->titulo, QStringLiteral("Erro"));
    EXPECT_EQ(servicos.dialogos->ultima()->texto,
              QStringLiteral("A data de \"Período de:\" não é válida: 31/02/2026. Digite como DD/MM/AAAA, por exemplo "
                             "01/06/2026."));
    EXPECT_EQ(filho<QLineEdit>(QStringLiteral("periodo_de"))->text(), QStringLiteral("31/02/2026"))
        << "what the person typed stays";
    EXPECT_EQ(descricoes(), QStringList{QStringLiteral("Internet")}) << "the sheet stays as it was";
}

TEST_F(TelaDeDespesas, ExportarExcelSalvaAsLinhasVisiveis) {
    ASSERT_TRUE(abrir());
    filtrar_so(clicar_titulo(ColunaDespesas::status), {QStringLiteral("Pendente")});
    // The path is given without an extension, and the export has to add ".xlsx" both to the file
    // and to the path in the message.
    const QString arquivo = pasta.filePath(QStringLiteral("painel"));
    servicos.dialogos->arquivos = {arquivo};
    QTest::mouseClick(botao("botao_exportar"), Qt::LeftButton);
    const QString salvo = arquivo + QStringLiteral(".xlsx");
    EXPECT_TRUE(QFileInfo::exists(salvo));
    ASSERT_TRUE(servicos.dialogos->ultima());
    EXPECT_EQ(servicos.dialogos->ultima()->titulo, QStringLiteral("Pronto"));
    EXPECT_EQ(servicos.dialogos->ultima()->texto, QStringLiteral("Planilha salva:\n") + salvo);
    EXPECT_EQ(servicos.sons->vezes(Som::sucesso), 1);

    // Cancelling the file choice writes nothing and says nothing.
    const size_t mostradas = servicos.dialogos->mostradas.size();
    QTest::mouseClick(botao("botao_exportar"), Qt::LeftButton);
    EXPECT_EQ(servicos.dialogos->mostradas.size(), mostradas);
}

TEST_F(TelaDeDespesas, JanelaEstreitaQuebraCartoesEBotoesEmDuasLinhas) {
    ASSERT_TRUE(abrir());
    const auto mesma_linha = [&](const char* a, const char* b) {
        // The widgets may have different parents, so their own y values cannot be compared.
        // Mapping both origins to the main window puts them in the same coordinates.
        return filho(QLatin1String(a))->mapTo(app, QPoint()).y() == filho(QLatin1String(b))->mapTo(app, QPoint()).y();
    };
    EXPECT_TRUE(mesma_linha("cartao_total_0", "cartao_total_7"));
    EXPECT_TRUE(mesma_linha("botao_aplicar_status", "botao_exportar"));

    // The smallest main window, as on a small laptop.
    teste::processar(400);  // the window maximises itself as it fades in, 180 ms after it is made
    // The window has to leave the maximised state before a new size can take hold, and the wait
    // above keeps the delayed maximising from undoing this.
    app->showNormal();
    app->resize(app->minimumSize());
    // The cards move to two lines once the layout has handled the new size, so the test waits for
    // that for up to two seconds. On a timeout it simply goes on, and the checks below report the
    // failure.
    QTest::qWaitFor([&] { return !mesma_linha("cartao_total_3", "cartao_total_4"); }, 2000);
    // If the window did not really get down to its minimum width, the checks on wrapping would say
    // nothing about the narrow case, so the test stops here.
    ASSERT_EQ(app->width(), app->minimumSize().width());
    EXPECT_TRUE(mesma_linha("cartao_total_0", "cartao_total_3"));
    EXPECT_FALSE(mesma_linha("cartao_total_3", "cartao_total_4"));
    EXPECT_FALSE(mesma_linha("botao_desmarcar_ok", "botao_nova_despesa"));
    // Narrower cards must still show the whole amount. The width of the text in the label's own
    // font is compared with the room inside the label, for all eight cards.
    for (int i = 0; i < 8; ++i) {
        QLabel* valor = rotulo(QStringLiteral("valor_total_%1").arg(i));
        EXPECT_LE(QFontMetrics(valor->font()).horizontalAdvance(valor->text()), valor->contentsRect().width()) << i;
    }
}

TEST_F(TelaDeDespesas, BotoesAbremOsDialogosDaDespesaDaFaturaEDaFormula) {
    ASSERT_TRUE(abrir());
    // The dialog is closed and its deferred deletion carried out at once. Otherwise a later
    // findChild could still find the closed dialog and report it as newly opened. The lookup after
    // each click also depends on the dialogs not blocking, since the click must return while they
    // are open.
    const auto fechar = [&](QDialog* d) {
        ASSERT_TRUE(d);
        d->close();
        teste::processar();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    QTest::mouseClick(botao("botao_nova_despesa"), Qt::LeftButton);
    fechar(app->findChild<DialogoDespesa*>());

    // An invoice of several purchases opens its detail; its formula is refused with the reason.
    clicar_celula(linha_de(FATURA_NUBANK), ColunaDespesas::descricao);
    QTest::mouseClick(botao("botao_editar"), Qt::LeftButton);
    fechar(app->findChild<DialogoFatura*>());
    // The invoice is still selected after its detail has closed, so the same row is used for the
    // formula button.
    QTest::mouseClick(botao("botao_formula"), Qt::LeftButton);
    ASSERT_TRUE(servicos.dialogos->ultima());
    EXPECT_EQ(servicos.dialogos->ultima()->titulo, QStringLiteral("Fórmula"));
    EXPECT_EQ(servicos.dialogos->ultima()->texto,
              QStringLiteral("Fatura agrupada não aceita fórmula -- ela é a soma das compras.\n"
                             "Abra a fatura (Editar) e coloque a fórmula na compra que precisar."));
    EXPECT_FALSE(app->findChild<DialogoFormula*>());

    // A plain row: its formula dialog, and a double click edits it.
    clicar_celula(linha_de(QStringLiteral("Luz")), ColunaDespesas::descricao);
    QTest::mouseClick(botao("botao_formula"), Qt::LeftButton);
    fechar(app->findChild<DialogoFormula*>());
    QTableView* t = tabela();
    // The point is computed once, so the single and the double click fall on the same cell of the
    // same row.
    const QPoint meio = t->visualRect(t->model()->index(linha_de(QStringLiteral("Luz")), 4)).center();
    QTest::mouseClick(t->viewport(), Qt::LeftButton, Qt::NoModifier, meio);
    QTest::mouseDClick(t->viewport(), Qt::LeftButton, Qt::NoModifier, meio);
    fechar(app->findChild<DialogoDespesa*>());

    // Two rows chosen: "Editar" needs exactly one.
    clicar_celula(linha_de(QStringLiteral("Aluguel")), ColunaDespesas::descricao, Qt::ControlModifier);
    QTest::mouseClick(botao("botao_editar"), Qt::LeftButton);
    EXPECT_EQ(servicos.dialogos->ultima()->texto, QStringLiteral("Selecione uma linha."));
    EXPECT_FALSE(app->findChild<DialogoDespesa*>());

    // The chosen row renumbered by another window: no dialog for the wrong expense.
    clicar_celula(linha_de(QStringLiteral("Internet")), ColunaDespesas::descricao);
    {
        Banco outra(app->db().caminho());
        // Deleting Luz moves the ids after it down by one, so the id remembered for Internet now
        // belongs to Condomínio. Opening the dialog by that id would edit the wrong expense.
        outra.excluir_despesa(despesa(QStringLiteral("Luz")).inteiro(col_despesas::ID));
    }
    QTest::mouseClick(botao("botao_editar"), Qt::LeftButton);
    EXPECT_EQ(servicos.dialogos->ultima()->titulo, QStringLiteral("Erro"));
    EXPECT_EQ(servicos.dialogos->ultima()->texto,
              QStringLiteral("Essa linha mudou em outra janela. A lista foi recarregada; escolha de novo."));
    EXPECT_FALSE(app->findChild<DialogoDespesa*>());
    // Luz is gone from the sheet, so the refusal also reloaded it and the next choice works with
    // current ids.
    EXPECT_EQ(linha_de(QStringLiteral("Luz")), -1);
}
