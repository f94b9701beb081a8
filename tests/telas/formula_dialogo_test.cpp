// The formula dialog: the live preview, saving and removing a formula, and a
// refusal that keeps the dialog.
#include "store/colunas_banco.h"
#include "ui/screens/dialogo_formula.h"

#include "telas/despesa_cartao_apoio.h"

using namespace ourivel;
using namespace ourivel::teste;

namespace {

// Seeds one account holding 2000 and one expense of 50 before each test. The tests reach that
// expense as id 1, so it has to stay the first one added.
class DialogoDeFormula : public JanelaDeDialogos {
protected:
    void SetUp() override {
        JanelaDeDialogos::SetUp();
        db().adicionar_saldo(QStringLiteral("TREVALO"), QStringLiteral("Inter empresas"), QStringLiteral("Empresa"),
                             2000);
        db().adicionar_despesa(QStringLiteral("Imposto"), QStringLiteral("Imposto PJ"), 50, 0,
                               QStringLiteral("2026-09-20"));
    }
    // Counts runs of the callback passed to the dialog, which shows whether a save told the caller
    // to reload.
    int recarregou = 0;
};

}  // namespace

TEST_F(DialogoDeFormula, PreviaSalvaERemove) {
    DialogoFormula* d = aberto(popup_formula(*app, 1, [this] { ++recarregou; }));
    ASSERT_TRUE(d);
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Fórmula da despesa"));
    EXPECT_EQ(campo<QLabel>(d, "nome_despesa_formula")->text(), QStringLiteral("Imposto"));
    EXPECT_EQ(d->previa(), QStringLiteral("Sem fórmula - valor fixo."));
    auto* f = campo<QLineEdit>(d, "campo_formula_despesa");
    // The comma is the decimal mark here: 2000 * 0,155 gives 310.
    digitar(f, QStringLiteral("=conta(\"TREVALO - Inter empresas\")*0,155"));
    EXPECT_EQ(d->previa(), QStringLiteral("= R$ 310,00"));
    redigitar(f, QStringLiteral("=10/0"));
    EXPECT_EQ(d->previa(), QStringLiteral("Divisão por zero na fórmula."));

    // Saving a formula that fails must show the same text as the preview, leave the dialog open
    // and store nothing.
    clicar(d, "botao_salvar_formula");
    ASSERT_TRUE(ultima());
    EXPECT_EQ(ultima()->titulo, QStringLiteral("Erro"));
    EXPECT_EQ(ultima()->texto, QStringLiteral("Divisão por zero na fórmula."));
    EXPECT_EQ(erros(), 1);
    EXPECT_TRUE(d->isVisible());
    EXPECT_TRUE(db().obter_despesa(1)->texto(col_despesas::FORMULA).isEmpty());

    // Ten percent of 2000 is 200, which replaces the seeded 50 as the stored amount. One reload
    // and one success sound prove that the refused attempt triggered neither.
    redigitar(f, QStringLiteral("=saldo*10%"));
    clicar(d, "botao_salvar_formula");
    EXPECT_EQ(db().obter_despesa(1)->texto(col_despesas::FORMULA), QStringLiteral("=saldo*10%"));
    EXPECT_DOUBLE_EQ(db().obter_despesa(1)->real(col_despesas::VALOR_TOTAL), 200);
    EXPECT_EQ(recarregou, 1);
    EXPECT_EQ(servicos.sons->vezes(Som::sucesso), 1);

    // Blank again: the formula goes, the amount stays.
    DialogoFormula* e = aberto(popup_formula(*app, 1, {}));
    ASSERT_TRUE(e);
    EXPECT_EQ(campo<QLineEdit>(e, "campo_formula_despesa")->text(), QStringLiteral("=saldo*10%"));
    // An empty field is a valid save: it clears the formula, while the last computed 200 stays as
    // a fixed value.
    redigitar(campo<QLineEdit>(e, "campo_formula_despesa"), QString());
    EXPECT_EQ(e->previa(), QStringLiteral("Sem fórmula - valor fixo."));
    clicar(e, "botao_salvar_formula");
    EXPECT_TRUE(db().obter_despesa(1)->texto(col_despesas::FORMULA).isEmpty());
    EXPECT_DOUBLE_EQ(db().obter_despesa(1)->real(col_despesas::VALOR_TOTAL), 200);
}

// Only expense 1 exists, so id 9 must give null instead of an empty dialog.
TEST_F(DialogoDeFormula, DespesaQueNaoExisteNaoAbre) {
    EXPECT_FALSE(popup_formula(*app, 9, {}));
}
