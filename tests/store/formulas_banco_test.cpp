/*
 * Checks formulas as the store keeps them on expenses: built from the saldos rows, saved with
 * their amount, and worked out again when balances change. The fixture stores three accounts that
 * add up to 4000, and the expected amounts follow from them. Balances change either by plain SQL,
 * after which a test calls recalcular_formulas itself, or through transferir_saldo, after which it
 * reads the listing. Where a time of change matters, the clock is fixed after the row is made, so
 * that the new time can only come from the call under test.
 */
#include "store/despesas_apoio.h"

#include "common/relogio.h"

using namespace ourivel;
using namespace ourivel::teste;

namespace {

class FormulasTeste : public DespesasTeste {
protected:
    void SetUp() override {
        DespesasTeste::SetUp();
        // A fatal assertion in the base SetUp only leaves that function, so this one has to stop
        // by itself before using a store that may not be ready.
        if (HasFatalFailure()) return;
        // Stored in this order on purpose: the listing order of accounts puts Ana
        // first, but formulas follow the storage order.
        b().adicionar_saldo(QStringLiteral("Bruno"), QStringLiteral("Nubank"), QStringLiteral("Banco"), 500);
        b().adicionar_saldo(QStringLiteral("Ana"), QStringLiteral("Nubank"), QStringLiteral("Banco"), 2000);
        // With no holder the account is called just "Poupança"; the other two are named "holder -
        // bank".
        b().adicionar_saldo(QString(), QStringLiteral("Poupança"), QStringLiteral("Banco"), 1500);
    }

    double valor(qint64 id) { return linha(id).real(QStringLiteral("valor_total")); }

    // Puts a formula and an amount straight into the row, as an earlier listing
    // (or another window) may have left them.
    void gravar_bruta(qint64 id, const QString& formula, double valor_total) {
        conn().executar(QStringLiteral("UPDATE despesas SET formula = ?, valor_total = ? WHERE id = ?"),
                        {formula, valor_total, id});
    }

    // A bare UPDATE, so no formula follows it until the test asks. nome must be the full stored
    // name, such as "Ana - Nubank"; any other matches no row and changes nothing.
    void mudar_saldo(const QString& nome, double valor) {
        conn().executar(QStringLiteral("UPDATE saldos SET valor = ? WHERE nome = ?"), {valor, nome});
    }
};

}  // namespace

TEST_F(FormulasTeste, ContextoSegueAOrdemDeArmazenamento) {
    const ContextoFormulas esperado{{"bruno - nubank", 500.0}, {"ana - nubank", 2000.0}, {"poupanca", 1500.0},
                                    {"saldo", 4000.0},         {"saldos", 4000.0},      {"naconta", 4000.0}};
    EXPECT_EQ(b().contexto_formulas(), esperado);
    // Bruno's 500 was stored first; following the listing order would give Ana's 2000.
    EXPECT_EQ(b().avaliar_formula(QStringLiteral("=conta('nubank')")), 500.0);
    EXPECT_EQ(b().avaliar_formula(QStringLiteral("=saldo*15,5%")), 620.0);
    // A context given by the caller is used as it is, without reading the accounts.
    EXPECT_EQ(b().avaliar_formula(QStringLiteral("=saldo"), ContextoFormulas{{"saldo", 7.0}}), 7.0);
    EXPECT_FALSE(b().avaliar_formula(QStringLiteral("  ")).has_value());
}

TEST_F(FormulasTeste, DefinirGuardaTextoAparadoValorEMomento) {
    const qint64 id = nova(QStringLiteral("Imposto"), QStringLiteral("2026-07-10"));
    relogio::fixar(QDateTime(QDate(2026, 6, 21), QTime(9, 15, 0)));

    // Only the outer blanks go; the accent stays in the stored text although the lookup ignores
    // it. 10% of 1500 is 150.
    b().definir_formula_despesa(id, QStringLiteral("  =poupança*10%  "));
    EXPECT_EQ(texto(id, "formula"), QStringLiteral("=poupança*10%"));
    EXPECT_DOUBLE_EQ(valor(id), 150.0);
    EXPECT_EQ(texto(id, "atualizado_em"), QStringLiteral("2026-06-21T09:15:00"));
}

TEST_F(FormulasTeste, FormulaRecusadaNaoGravaNada) {
    const qint64 id = nova(QStringLiteral("Imposto"), QStringLiteral("2026-07-10"));
    b().definir_formula_despesa(id, QStringLiteral("=saldo*1%"));
    // Read before the clock is moved, so a write by either refused call would show as a different
    // time.
    const QString antes = texto(id, "atualizado_em");
    relogio::fixar(QDateTime(QDate(2026, 6, 21), QTime(9, 15, 0)));

    espera_erro([&] { b().definir_formula_despesa(id, QStringLiteral("=abc")); },
                QStringLiteral("Não reconheci 'abc' na fórmula."), "palavra desconhecida");
    espera_erro([&] { b().definir_formula_despesa(id, QStringLiteral("=")); },
                QStringLiteral("Fórmula inválida: use apenas números, contas, + - * / ( ) e %."), "igual sozinho");
    EXPECT_EQ(texto(id, "formula"), QStringLiteral("=saldo*1%"));
    EXPECT_DOUBLE_EQ(valor(id), 40.0);
    EXPECT_EQ(texto(id, "atualizado_em"), antes);
}

TEST_F(FormulasTeste, FormulaVaziaRemoveEMantemOValor) {
    const qint64 id = nova(QStringLiteral("Imposto"), QStringLiteral("2026-07-10"));
    b().definir_formula_despesa(id, QStringLiteral("=saldo*1%"));
    relogio::fixar(QDateTime(QDate(2026, 6, 21), QTime(9, 15, 0)));

    // Removing the formula still counts as a change and sets the time, while the last computed
    // amount, 1% of 4000, stays as a fixed one.
    b().definir_formula_despesa(id, QStringLiteral("   "));
    EXPECT_EQ(texto(id, "formula"), QString());
    EXPECT_DOUBLE_EQ(valor(id), 40.0);
    EXPECT_EQ(texto(id, "atualizado_em"), QStringLiteral("2026-06-21T09:15:00"));

    // Without the formula, a change of balance no longer moves the amount.
    mudar_saldo(QStringLiteral("Poupança"), 0);
    // The total is now 2500, so a formula still in place would have turned 40 into 25.
    EXPECT_FALSE(b().recalcular_formulas());
    EXPECT_DOUBLE_EQ(valor(id), 40.0);
}

TEST_F(FormulasTeste, RecalcularAtualizaSoOQueMudouEPulaFormulasQuebradas) {
    const qint64 segue = nova(QStringLiteral("Segue a Ana"), QStringLiteral("2026-07-10"));
    const qint64 quebrada = nova(QStringLiteral("Quebrada"), QStringLiteral("2026-07-10"));
    const qint64 quase = nova(QStringLiteral("Meio centavo"), QStringLiteral("2026-07-10"));
    const qint64 fixa = nova(QStringLiteral("Sem fórmula"), QStringLiteral("2026-07-10"), QStringLiteral("Pendente"), 33);
    // Already right, since 2000 / 2 is 1000, so the first run has nothing to report.
    gravar_bruta(segue, QStringLiteral("=conta('Ana - Nubank')/2"), 1000);
    // No account matches, so evaluating it fails; the row has to keep 77 without stopping the
    // others from being updated.
    gravar_bruta(quebrada, QStringLiteral("=conta('Itaú')"), 77);
    // Differs from its result by 0.004, under half a cent, and so must not count as changed.
    gravar_bruta(quase, QStringLiteral("=300"), 300.004);
    EXPECT_FALSE(b().recalcular_formulas()) << "nada mudou";

    mudar_saldo(QStringLiteral("Ana - Nubank"), 3000);
    relogio::fixar(QDateTime(QDate(2026, 6, 22), QTime(8, 0, 0)));
    EXPECT_TRUE(b().recalcular_formulas());
    EXPECT_DOUBLE_EQ(valor(segue), 1500.0);
    EXPECT_EQ(texto(segue, "atualizado_em"), QStringLiteral("2026-06-22T08:00:00"));
    EXPECT_DOUBLE_EQ(valor(quebrada), 77.0);
    EXPECT_DOUBLE_EQ(valor(quase), 300.004) << "menos de meio centavo de diferença";
    // The amount alone would not reveal a needless write, so the time is checked too.
    EXPECT_NE(texto(quase, "atualizado_em"), QStringLiteral("2026-06-22T08:00:00"));
    EXPECT_DOUBLE_EQ(valor(fixa), 33.0);
    EXPECT_FALSE(b().recalcular_formulas());
}

TEST_F(FormulasTeste, RecalcularNaoConfirmaPorSiMesmo) {
    const qint64 id = nova(QStringLiteral("Imposto"), QStringLiteral("2026-07-10"));
    gravar_bruta(id, QStringLiteral("=saldo"), 1);
    {
        db::Transacao externa(conn());
        // The new amount is visible inside the open transaction but must not be committed here, or
        // the caller could not bring back the 1.
        EXPECT_TRUE(b().recalcular_formulas());
        EXPECT_DOUBLE_EQ(valor(id), 4000.0);
    }  // the caller gives up: the new amount goes with it
    EXPECT_DOUBLE_EQ(valor(id), 1.0);
}

// A failed read has to end as "nothing changed" rather than as an exception.
TEST_F(FormulasTeste, RecalcularSemTabelaLegivelNaoMudaNada) {
    conn().executar(QStringLiteral("DROP TABLE despesas"));
    EXPECT_FALSE(b().recalcular_formulas());
}

TEST_F(FormulasTeste, FormulaSegueAContaDepoisDeUmaTransferencia) {
    const qint64 id = nova(QStringLiteral("Dízimo da Ana"), QStringLiteral("2026-07-10"));
    b().definir_formula_despesa(id, QStringLiteral("=conta(\"Ana - Nubank\")*10%"));
    ASSERT_DOUBLE_EQ(valor(id), 200.0);

    b().transferir_saldo(QStringLiteral("Ana - Nubank"), QStringLiteral("Bruno - Nubank"), 1250);
    // Starts at an amount no case expects, so an expense absent from the listing fails the check.
    double listado = -1;
    for (const db::Linha& l : b().listar_despesas())
        if (l.inteiro(QStringLiteral("id")) == id) listado = l.real(QStringLiteral("valor_total"));
    EXPECT_DOUBLE_EQ(listado, 75.0);
    // Ana keeps 2000 - 1250 = 750, and 10% of it is 75. The row is read after the listing, so this
    // shows that the new amount was stored and not just displayed, without telling which of the
    // two calls stored it.
    EXPECT_DOUBLE_EQ(valor(id), 75.0);
}
