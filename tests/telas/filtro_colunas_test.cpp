// The column filter of the work screens' tables: its plain rules, the
// filtering proxy over a table model, and the drop-down panel driven from a
// table's headings with clicks and keys.
#include "ui/screens/filtro_colunas.h"
#include "ui/tabelas.h"

#include "ui/apoio_ui.h"

#include <gtest/gtest.h>

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>

using namespace ourivel;

namespace {

// The tests run from pure functions, through a filtering proxy, to a real table clicked and typed
// into, with this row type feeding the last two. Rows are loaded into a table model, FiltroColunas
// sits on top and hides those whose text is outside a column's accepted set, and the drop-down
// panel edits that set. The proxy reports visible rows as source row numbers, which the fixtures
// turn into ids. Panels open and close through posted events, so the table tests have to process
// events before they look at the result.
struct LinhaTeste {
    int id;
    QString conta;
    QString status;
    double valor;
};

// Column numbers in the tests follow this order: 0 is ID, 1 Conta, 2 Status and 3 Valor. Given no
// parent, the caller owns the model and has to delete it.
ModeloTabela<LinhaTeste>* novo_modelo(QObject* pai = nullptr) {
    return new ModeloTabela<LinhaTeste>(
        {
            {QStringLiteral("ID"), 55, [](const LinhaTeste& l) { return QString::number(l.id); }},
            {QStringLiteral("Conta"), 200, [](const LinhaTeste& l) { return l.conta; }},
            {QStringLiteral("Status"), 150, [](const LinhaTeste& l) { return l.status; }},
            {QStringLiteral("Valor"), 120, [](const LinhaTeste& l) { return QString::number(l.valor); }},
        },
        [](const LinhaTeste& l) { return QVariant(l.id); }, pai);
}

// Expected ids below depend on these rows: "Ana - Nubank" appears twice (1 and 3), row 4 has a
// blank account, and "Pendente" covers 1, 4 and 5. Changing a text here changes the results of
// several tests.
std::vector<LinhaTeste> linhas_base() {
    return {
        {1, QStringLiteral("Ana - Nubank"), QStringLiteral("Pendente"), 10},
        {2, QStringLiteral("Bruno - Inter"), QStringLiteral("Pago no Cartão"), 20},
        {3, QStringLiteral("Ana - Nubank"), QStringLiteral("Pago no Dinheiro"), 30},
        {4, QString(), QStringLiteral("Pendente"), 40},
        {5, QStringLiteral("Carla - Itaú"), QStringLiteral("Pendente"), 50},
    };
}

// An empty literal gives an empty string that equals a default QString, so "" in a set matches the
// blank account of row 4.
QSet<QString> conjunto(std::initializer_list<const char*> textos) {
    QSet<QString> s;
    for (const char* t : textos) s.insert(QString::fromUtf8(t));
    return s;
}

}  // namespace

TEST(FiltroColunasRegras, TitulosComMarca) {
    // The filtered but not filterable pair is left out because the proxy refuses a filter on such
    // a column.
    struct {
        const char* nome;
        bool filtravel;
        bool filtrada;
        const char* esperado;
    } casos[] = {
        {"sem filtro possível: título puro", false, false, "Valor"},
        {"filtrável sem filtro", true, false, "Valor ▾"},
        {"filtrada", true, true, "Valor ▼"},
    };
    for (const auto& caso : casos)
        EXPECT_EQ(titulo_coluna_filtro(QStringLiteral("Valor"), caso.filtravel, caso.filtrada),
                  QString::fromUtf8(caso.esperado))
            << caso.nome;
}

TEST(FiltroColunasRegras, ValoresDistintosEmOrdemDeTextoSimples) {
    // Six texts reduce to four. The order is by character code, not by language rules: the empty
    // text comes first, then "A" (65), "a" (97) and "b" (98).
    const QStringList r = valores_distintos({QStringLiteral("b"), QStringLiteral("A"), QStringLiteral("b"), QString(),
                                             QStringLiteral("a"), QStringLiteral("A")});
    EXPECT_EQ(r, (QStringList{QString(), QStringLiteral("A"), QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_EQ(texto_valor_filtro(QString()), QStringLiteral("(vazio)"));
    // Text made of spaces is shown like an empty one, though only the label changes here.
    EXPECT_EQ(texto_valor_filtro(QStringLiteral("  ")), QStringLiteral("(vazio)"));
    EXPECT_EQ(texto_valor_filtro(QStringLiteral("Banco")), QStringLiteral("Banco"));
}

TEST(FiltroColunasRegras, BuscaNormalizada) {
    // Both sides are normalised, as the fourth case shows: the doubled spaces are in the value and
    // the outer ones in the search. The last case matches because a blank value is compared by its
    // label "(vazio)".
    struct {
        const char* nome;
        const char* valor;
        const char* busca;
        bool casa;
    } casos[] = {
        {"busca vazia mantém tudo", "Itaú", "", true},
        {"sem acento nem caixa", "Carla - Itaú", "itau", true},
        {"acento na busca", "Dinheiro fisico", "FÍSICO", true},
        {"espaços da busca contam como um", "Ana  -  Nubank", " ana - nubank ", true},
        {"não contém", "Bruno - Inter", "nubank", false},
        {"vazio se acha pelo que mostra", "", "vazio", true},
    };
    for (const auto& caso : casos)
        EXPECT_EQ(valor_casa_busca(QString::fromUtf8(caso.valor), QString::fromUtf8(caso.busca)), caso.casa)
            << caso.nome;
}

TEST(FiltroColunasRegras, PosicaoDoPainelFicaNaTela) {
    // The panel goes to x - 40, y + 12 and is then held 8 px inside the screen. A pointer at x =
    // 20 would give -20, so 8 is used; at x = 1900 it would give 1860, beyond the limit of 1652;
    // at y = 900 it would give 912, beyond 672. The limits count from the screen's own corner: on
    // the screen starting at 1920, a pointer at 1930 gives 1890, raised to 1928.
    const QRect tela(0, 0, 1920, 1080);
    const QSize painel(260, 400);
    struct {
        const char* nome;
        QPoint ponteiro;
        QPoint esperado;
    } casos[] = {
        {"40 à esquerda e 12 abaixo do ponteiro", {500, 200}, {460, 212}},
        {"perto da borda esquerda: 8 px", {20, 200}, {8, 212}},
        {"perto da borda direita: 8 px", {1900, 200}, {1920 - 8 - 260, 212}},
        {"perto do pé da tela: 8 px acima dele", {500, 900}, {460, 1080 - 8 - 400}},
    };
    for (const auto& caso : casos)
        EXPECT_EQ(posicao_dropdown_filtro(caso.ponteiro, painel, tela), caso.esperado) << caso.nome;
    // A screen that does not start at the origin.
    EXPECT_EQ(posicao_dropdown_filtro({1930, 50}, painel, QRect(1920, 0, 1280, 1024)), QPoint(1928, 62));
}

TEST(FiltroColunasRegras, EscolhaAoConfirmar) {
    // Marks count only if their value is still in this list, so {"Z"} ends up the same as no
    // marks. Marking all three gives no filter instead of a set of three, since a fixed set would
    // hide a new value "D" arriving with a later reload.
    const QStringList valores = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};
    struct {
        const char* nome;
        QSet<QString> marcados;
        EscolhaFiltro::Tipo tipo;
        QSet<QString> aceitos;
    } casos[] = {
        {"nada marcado é recusado", {}, EscolhaFiltro::Tipo::nada_marcado, {}},
        {"tudo marcado tira o filtro", conjunto({"A", "B", "C"}), EscolhaFiltro::Tipo::sem_filtro, {}},
        {"alguns viram o filtro", conjunto({"A", "C"}), EscolhaFiltro::Tipo::conjunto, conjunto({"A", "C"})},
        {"marca de valor que não existe mais não conta", conjunto({"Z"}), EscolhaFiltro::Tipo::nada_marcado, {}},
    };
    for (const auto& caso : casos) {
        const EscolhaFiltro e = escolha_do_filtro(valores, caso.marcados);
        EXPECT_EQ(e.tipo, caso.tipo) << caso.nome;
        // The accepted set is filled only for a real subset; the other two outcomes leave it
        // empty, so the type has to be looked at first.
        EXPECT_EQ(e.aceitos, caso.aceitos) << caso.nome;
    }
}

TEST(FiltroColunasRegras, EstadoReduzidoAosTextosPresentes) {
    EstadoFiltroColunas e;
    e.definir(1, conjunto({"A", "B"}));
    e.definir(2, conjunto({"X"}));
    EXPECT_TRUE(e.aceita(1, QStringLiteral("A")));
    EXPECT_FALSE(e.aceita(1, QStringLiteral("C")));
    EXPECT_TRUE(e.aceita(3, QStringLiteral("qualquer"))) << "a column without filter accepts everything";
    // Reducing keeps the texts found in both sets: {A, B} with {B, C} leaves {B}. For column 2,
    // {X} with {Y} leaves nothing, and the filter is dropped because an empty set would hide every
    // row.
    e.reduzir(1, conjunto({"B", "C"}));
    // A column without a filter has no set to return, so this has to hold before the result is
    // dereferenced.
    ASSERT_TRUE(e.aceitos(1));
    EXPECT_EQ(*e.aceitos(1), conjunto({"B"}));
    e.reduzir(2, conjunto({"Y"}));
    EXPECT_FALSE(e.filtrada(2)) << "an emptied set removes the column's filter";
    // Passing no set removes the column's filter. Column 2 already lost its own in the reduction,
    // so the state is now empty.
    e.definir(1, std::nullopt);
    EXPECT_TRUE(e.vazio());
}

// ---------------------------------------------------------------- proxy

class ProxyFiltro : public ::testing::Test {
protected:
    void SetUp() override {
        modelo = novo_modelo();
        modelo->carregar(linhas_base());
        filtro = new FiltroColunas({{1, QStringLiteral("Conta")}, {2, QStringLiteral("Status")}});
        filtro->setSourceModel(modelo);
    }
    // Neither object has a parent, so both are deleted by hand, the proxy first so that it does
    // not outlive the source it reads.
    void TearDown() override {
        delete filtro;
        delete modelo;
    }
    // The proxy hands out source row numbers, so they index modelo directly with no mapping.
    std::vector<int> ids_visiveis() const {
        std::vector<int> ids;
        for (int r : filtro->linhas_visiveis()) ids.push_back(modelo->linha(r).id);
        return ids;
    }

    ModeloTabela<LinhaTeste>* modelo = nullptr;
    FiltroColunas* filtro = nullptr;
};

TEST_F(ProxyFiltro, FiltraPorTodasAsColunasFiltradasEMarcaOsTitulos) {
    // Counts the change signals, so that the refused filter further down can be told from those
    // that took effect.
    int avisos = 0;
    QObject::connect(filtro, &FiltroColunas::filtro_alterado, [&] { ++avisos; });
    EXPECT_EQ(filtro->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Conta ▾"));
    EXPECT_EQ(filtro->headerData(0, Qt::Horizontal).toString(), QStringLiteral("ID"));
    // The user role returns the title without its mark, for code that needs the plain name.
    EXPECT_EQ(filtro->headerData(1, Qt::Horizontal, Qt::UserRole).toString(), QStringLiteral("Conta"));
    EXPECT_EQ(filtro->valores_da_coluna(1),
              (QStringList{QString(), QStringLiteral("Ana - Nubank"), QStringLiteral("Bruno - Inter"),
                           QStringLiteral("Carla - Itaú")}));

    filtro->aplicar(2, conjunto({"Pendente"}));
    EXPECT_EQ(ids_visiveis(), (std::vector<int>{1, 4, 5}));
    EXPECT_EQ(filtro->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Status ▼"));
    // Filters on different columns are combined with "and": the accounts allow 1, 3 and 4, the
    // status allows 1, 4 and 5, and both leave 1 and 4.
    filtro->aplicar(1, conjunto({"Ana - Nubank", ""}));
    EXPECT_EQ(ids_visiveis(), (std::vector<int>{1, 4})) << "a blank cell is a value like any other";
    // Only "Pendente" is visible now, yet all three statuses are listed; otherwise a filtered
    // column could not be widened again from its own panel.
    EXPECT_EQ(filtro->valores_da_coluna(2).size(), 3) << "the drop-down lists the values of all rows";

    filtro->aplicar(0, conjunto({"1"}));
    EXPECT_FALSE(filtro->estado().filtrada(0)) << "a column that is not filterable takes no filter";

    filtro->limpar_filtros();
    EXPECT_EQ(filtro->rowCount(), 5);
    EXPECT_EQ(filtro->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Status ▾"));
    // Two accepted filters and the clearing make three signals.
    EXPECT_EQ(avisos, 3) << "the refused column changes nothing";
}

TEST_F(ProxyFiltro, RecargaMantemOFiltroEReduzAosPresentes) {
    filtro->aplicar(1, conjunto({"Ana - Nubank", "Carla - Itaú"}));
    ASSERT_EQ(ids_visiveis(), (std::vector<int>{1, 3, 5}));
    // The reload brings rows whose texts changed: Carla's account is gone.
    std::vector<LinhaTeste> novas = linhas_base();
    // Removes row 5, the only one with Carla's account, while the filter still accepts that text.
    novas.pop_back();
    novas.push_back({6, QStringLiteral("Ana - Nubank"), QStringLiteral("Pendente"), 60});
    modelo->carregar(novas);
    EXPECT_EQ(ids_visiveis(), (std::vector<int>{1, 3, 6})) << "the filter survives the reload, on the new texts";
    filtro->reduzir_aos_presentes();
    EXPECT_EQ(*filtro->estado().aceitos(1), conjunto({"Ana - Nubank"}));

    // The filter still accepts only Ana's account, so this load leaves no visible row. Reloading
    // by itself does not drop the filter; the explicit reduction below does, and row 7 then
    // appears.
    modelo->carregar({{7, QStringLiteral("Bruno - Inter"), QStringLiteral("Pendente"), 1}});
    EXPECT_EQ(filtro->rowCount(), 0);
    filtro->reduzir_aos_presentes();
    EXPECT_FALSE(filtro->estado().filtrada(1)) << "no accepted text left: the column's filter goes";
    EXPECT_EQ(filtro->rowCount(), 1);
}

TEST_F(ProxyFiltro, TextoComparadoPodeSerOutroQueODaCelula) {
    // The function receives a source row, so it reads from the model or from sourceModel(); the
    // same number in the proxy could be a different row. It answers for every column, so those it
    // does not replace have to return the cell's own text.
    filtro->definir_valor_coluna([this](int linha, int coluna) {
        const QString conta = modelo->linha(linha).conta;
        if (coluna == 1) return conta.isEmpty() ? QStringLiteral("(sem conta)") : conta;
        return filtro->sourceModel()->index(linha, coluna).data().toString();
    });
    // The replaced text also drives the list's order: "(" sorts before letters, which puts it at
    // the front.
    EXPECT_EQ(filtro->valores_da_coluna(1).front(), QStringLiteral("(sem conta)"));
    filtro->aplicar(1, conjunto({"(sem conta)"}));
    EXPECT_EQ(ids_visiveis(), (std::vector<int>{4}));
}

// ---------------------------------------------------------------- drop-down in a table

namespace {

// Puts the model in a shown window, because the panel is reached through real mouse and key events
// that need laid-out headings and cells.
class TabelaComFiltro : public ::testing::Test {
protected:
    void SetUp() override {
        janela = new QWidget;
        janela->resize(900, 600);
        auto* v = new QVBoxLayout(janela);
        modelo = novo_modelo(janela);
        modelo->carregar(linhas_base());
        // The table is built on the plain model first, and installing the filter then puts the
        // proxy in its place. From here on the table's rows are proxy rows, while modelo still
        // counts source rows.
        tabela = nova_tabela(janela, QStringLiteral("tabela"), modelo);
        v->addWidget(tabela);
        filtro = instalar_filtro_colunas(tabela, {{1, QStringLiteral("Conta")}, {2, QStringLiteral("Status")}});
        janela->show();
        // Clicks are aimed by the geometry of the headings and lists, so the window has to be on
        // screen before a test starts.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(janela));
    }
    void TearDown() override {
        // The model and the table belong to the window and go with it. Deferred deletions are then
        // flushed so that a closing panel does not linger into the next test.
        delete janela.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // A click on the middle of a heading, as a person clicks it.
    DropdownFiltroColuna* clicar_titulo(int coluna) {
        QHeaderView* h = tabela->horizontalHeader();
        // Positions are relative to the header's viewport, which is also the widget clicked. The
        // middle keeps clear of the section's edges, where a press can start a resize instead.
        const QPoint meio(h->sectionViewportPosition(coluna) + h->sectionSize(coluna) / 2, h->height() / 2);
        QTest::mouseClick(h->viewport(), Qt::LeftButton, Qt::NoModifier, meio);
        teste::processar();
        // Gives null when no panel is open, which tests use to check that a heading opens nothing.
        return dropdown_aberto(tabela);
    }
    // A click on a value of the open panel's list (toggles its mark).
    void clicar_valor(DropdownFiltroColuna* d, const QString& valor_mostrado) {
        auto* lista = d->findChild<QListView*>(QStringLiteral("lista_filtro"));
        // The search is by the text shown, so a blank value has to be asked for as "(vazio)".
        const QModelIndexList achados =
            lista->model()->match(lista->model()->index(0, 0), Qt::DisplayRole, valor_mostrado, 1, Qt::MatchExactly);
        // A fatal assertion leaves only this helper: the click is skipped, but the calling test
        // carries on.
        ASSERT_EQ(achados.size(), 1) << qPrintable(valor_mostrado);
        QTest::mouseClick(lista->viewport(), Qt::LeftButton, Qt::NoModifier, lista->visualRect(achados[0]).center());
    }
    QPushButton* botao_de(DropdownFiltroColuna* d, const char* nome) {
        return d->findChild<QPushButton*>(QLatin1String(nome));
    }
    std::vector<int> ids_visiveis() const {
        std::vector<int> ids;
        for (int r : filtro->linhas_visiveis()) ids.push_back(modelo->linha(r).id);
        return ids;
    }

    teste::ServicosDeTeste servicos;
    QPointer<QWidget> janela;
    ModeloTabela<LinhaTeste>* modelo = nullptr;
    QTableView* tabela = nullptr;
    FiltroColunas* filtro = nullptr;
};

}  // namespace

TEST_F(TabelaComFiltro, CliqueNoTituloAbreOPainelComOsValoresMarcados) {
    EXPECT_EQ(tabela->model(), filtro);
    // The 200 comes from the column's definition in novo_modelo; a header can lose its section
    // sizes when its model is replaced.
    EXPECT_EQ(tabela->horizontalHeader()->sectionSize(1), 200) << "the widths survive the new model";
    EXPECT_EQ(clicar_titulo(0), nullptr) << "a column that is not filterable opens nothing";
    DropdownFiltroColuna* d = clicar_titulo(2);
    ASSERT_TRUE(d);
    EXPECT_TRUE(d->isVisible());
    EXPECT_GE(d->width(), 230);
    EXPECT_EQ(d->findChild<QLabel*>(QStringLiteral("titulo_filtro"))->text(), QStringLiteral("Status"));
    // With no filter on the column, every value starts marked.
    EXPECT_EQ(d->marcados(), (QStringList{QStringLiteral("Pago no Cartão"), QStringLiteral("Pago no Dinheiro"),
                                          QStringLiteral("Pendente")}));
    EXPECT_EQ(QApplication::focusWidget(), d->findChild<QLineEdit*>(QStringLiteral("busca_filtro")));
}

TEST_F(TabelaComFiltro, DesmarcarEConfirmarFiltraATabela) {
    DropdownFiltroColuna* d = clicar_titulo(2);
    ASSERT_TRUE(d);
    // The guarded pointer turns null once the panel is destroyed, which d itself could not show.
    QPointer<DropdownFiltroColuna> vivo = d;
    // Everything starts marked, so this click removes a mark and leaves the two paid statuses,
    // rows 2 and 3.
    clicar_valor(d, QStringLiteral("Pendente"));
    EXPECT_EQ(d->marcados().size(), 2);
    QTest::mouseClick(botao_de(d, "botao_filtro_ok"), Qt::LeftButton);
    teste::processar();
    // Ordinary event processing can leave deferred deletions in the queue, so they are sent
    // explicitly before checking that the panel is gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(vivo) << "the panel closes on confirmation";
    EXPECT_EQ(ids_visiveis(), (std::vector<int>{2, 3}));
    EXPECT_EQ(tabela->model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Status ▼"));

    // Opened again: the current filter is what is marked; "Tudo" + Enter removes it.
    d = clicar_titulo(2);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->marcados(), (QStringList{QStringLiteral("Pago no Cartão"), QStringLiteral("Pago no Dinheiro")}));
    // With all three values marked, confirming removes the filter instead of storing a full set.
    // Enter in the search box confirms just as the OK button does.
    QTest::mouseClick(botao_de(d, "botao_filtro_tudo"), Qt::LeftButton);
    QTest::keyClick(d->findChild<QLineEdit*>(QStringLiteral("busca_filtro")), Qt::Key_Return);
    teste::processar();
    EXPECT_FALSE(filtro->estado().filtrada(2));
    EXPECT_EQ(tabela->model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Status ▾"));
    EXPECT_EQ(filtro->rowCount(), 5);
}

TEST_F(TabelaComFiltro, BuscaEscondeValoresSemPerderMarcas) {
    DropdownFiltroColuna* d = clicar_titulo(1);
    ASSERT_TRUE(d);
    auto* busca = d->findChild<QLineEdit*>(QStringLiteral("busca_filtro"));
    // Starts from no marks, so what is marked at the end comes only from the clicks made below.
    QTest::mouseClick(botao_de(d, "botao_filtro_nada"), Qt::LeftButton);
    teste::digitar(busca, QStringLiteral("itau"));
    EXPECT_EQ(d->listados(), (QStringList{QStringLiteral("Carla - Itaú")}));
    clicar_valor(d, QStringLiteral("Carla - Itaú"));
    busca->clear();
    EXPECT_EQ(d->listados().size(), 4) << "clearing the search lists every value again";
    clicar_valor(d, QStringLiteral("(vazio)"));
    // Carla's mark was set while the search hid the other values, and it outlives the clearing.
    // marcados() returns the values themselves, so the blank one is an empty string, not
    // "(vazio)".
    EXPECT_EQ(d->marcados(), (QStringList{QString(), QStringLiteral("Carla - Itaú")}));
    // A double click confirms, keeping the value it landed on marked.
    auto* lista = d->findChild<QListView*>(QStringLiteral("lista_filtro"));
    // Index 0 is the blank value, which sorts first, so Ana's account is at 1.
    const QModelIndex ana = lista->model()->index(1, 0);
    ASSERT_EQ(ana.data().toString(), QStringLiteral("Ana - Nubank"));
    const QPoint ponto = lista->visualRect(ana).center();
    // This click marks the value, and the double click on the same spot must not toggle it off
    // again. Ana (1 and 3), blank (4) and Carla (5) stay visible; only Bruno's row 2 is hidden.
    QTest::mouseClick(lista->viewport(), Qt::LeftButton, Qt::NoModifier, ponto);
    QTest::mouseDClick(lista->viewport(), Qt::LeftButton, Qt::NoModifier, ponto);
    teste::processar();
    EXPECT_EQ(ids_visiveis(), (std::vector<int>{1, 3, 4, 5}));
}

TEST_F(TabelaComFiltro, NadaMarcadoAvisaEFicaAberto) {
    DropdownFiltroColuna* d = clicar_titulo(2);
    ASSERT_TRUE(d);
    QPointer<DropdownFiltroColuna> vivo = d;
    QTest::mouseClick(botao_de(d, "botao_filtro_nada"), Qt::LeftButton);
    QTest::mouseClick(botao_de(d, "botao_filtro_ok"), Qt::LeftButton);
    teste::processar();
    ASSERT_TRUE(servicos.dialogos->ultima());
    EXPECT_EQ(servicos.dialogos->ultima()->tipo, QStringLiteral("avisar"));
    EXPECT_EQ(servicos.dialogos->ultima()->titulo, QStringLiteral("Atenção"));
    EXPECT_EQ(servicos.dialogos->ultima()->texto, QStringLiteral("Marque pelo menos um valor."));
    // An empty choice is refused with a warning and the panel stays open, so the marks can be
    // corrected without starting again.
    EXPECT_TRUE(vivo && vivo->isVisible());
    EXPECT_FALSE(filtro->estado().filtrada(2));
}

TEST_F(TabelaComFiltro, EscapeOuCliqueForaFechaSemAplicar) {
    struct {
        const char* nome;
        bool escape;
    } casos[] = {{"Escape", true}, {"clique fora", false}};
    // Both ways of closing run on the same window. The second round also shows that the first left
    // nothing behind, since it has to open and close from an unfiltered table.
    for (const auto& caso : casos) {
        DropdownFiltroColuna* d = clicar_titulo(2);
        ASSERT_TRUE(d) << caso.nome;
        QPointer<DropdownFiltroColuna> vivo = d;
        QTest::mouseClick(botao_de(d, "botao_filtro_nada"), Qt::LeftButton);
        // Leaves a pending choice that would show just three rows if it were applied, so the five
        // rows checked below prove it was dropped.
        clicar_valor(d, QStringLiteral("Pendente"));
        if (caso.escape)
            QTest::keyClick(d->findChild<QLineEdit*>(QStringLiteral("busca_filtro")), Qt::Key_Escape);
        else
            QTest::mouseClick(tabela->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
        teste::processar();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(vivo) << caso.nome;
        EXPECT_FALSE(filtro->estado().filtrada(2)) << caso.nome;
        EXPECT_EQ(filtro->rowCount(), 5) << caso.nome;
    }
}

TEST_F(TabelaComFiltro, EspacoNaListaAlternaEColunaVaziaNaoAbre) {
    DropdownFiltroColuna* d = clicar_titulo(2);
    ASSERT_TRUE(d);
    auto* busca = d->findChild<QLineEdit*>(QStringLiteral("busca_filtro"));
    // Down moves the focus from the search box to the list, where Space and Enter act on the
    // values.
    QTest::keyClick(busca, Qt::Key_Down);
    auto* lista = d->findChild<QListView*>(QStringLiteral("lista_filtro"));
    EXPECT_EQ(QApplication::focusWidget(), lista);
    // The first value is "Pago no Cartão", found only in row 2, so confirming without it leaves 1,
    // 3, 4 and 5.
    QTest::keyClick(lista, Qt::Key_Space);
    EXPECT_EQ(d->marcados().size(), 2) << "Space unmarks the first value";
    QTest::keyClick(lista, Qt::Key_Return);
    teste::processar();
    EXPECT_EQ(ids_visiveis(), (std::vector<int>{1, 3, 4, 5}));

    // The status filter is still set, but it is the lack of rows that matters: the values come
    // from all source rows, and there are none.
    modelo->carregar({});
    EXPECT_EQ(clicar_titulo(1), nullptr) << "a column with no values opens nothing";
}
