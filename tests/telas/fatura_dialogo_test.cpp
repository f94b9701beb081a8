// The invoice detail: the purchases behind one invoice row, edited and
// deleted from it.
#include "store/colunas_banco.h"
#include "store/planilha.h"
#include "ui/screens/dialogo_despesa.h"
#include "ui/screens/dialogo_fatura.h"

#include "telas/despesa_cartao_apoio.h"

using namespace ourivel;
using namespace ourivel::teste;

namespace {

// The fixture seeds one account, two cards on that account, an ordinary expense and three card
// purchases, which the sheet gathers into a single invoice row. A test takes that row from
// fatura(), opens the detail dialog on it, presses its buttons and checks both the dialog's table
// and the database. Expense ids follow row position, so deleting one renumbers those after it, and
// a row read earlier may then carry ids that name other expenses.
class DetalheDaFatura : public JanelaDeDialogos {
protected:
    void SetUp() override {
        JanelaDeDialogos::SetUp();
        db().adicionar_saldo(QStringLiteral("Ana"), QStringLiteral("Nubank"), QStringLiteral("Banco"), 1500);
        fisico = db().adicionar_cartao(QString(), 2000, 0, 0, QStringLiteral("8"), QStringLiteral("15"),
                                       QStringLiteral("Ana - Nubank"));
        virtual_ = db().adicionar_cartao(QString(), 2000, 0, 0, QStringLiteral("8"), QStringLiteral("15"),
                                         QStringLiteral("Ana - Nubank"), QString(), QStringLiteral("Virtual"));
        // An expense before them, so the purchases' ids move when one goes.
        db().adicionar_despesa(QStringLiteral("Aluguel"), QStringLiteral("Boleto"), 900, 0,
                               QStringLiteral("2026-09-20"));
        // The rent takes id 1, so these become ids 2, 3 and 4, worth 100, 200 and 300. "Farmácia"
        // (i == 1) goes on the virtual card and the other two on the physical one, so the invoice
        // has to join both cards.
        const char* compras[] = {"Mercado", "Farmácia", "Posto"};
        for (int i = 0; i < 3; ++i) {
            // A second apart, as a person types them.
            relogio::fixar(QDateTime(QDate(2026, 9, 10), QTime(12, 0, i + 1)));
            db().adicionar_despesa(QString::fromUtf8(compras[i]), QStringLiteral("Cartão"), 100.0 * (i + 1), 0,
                                   QStringLiteral("2026-09-15"), QStringLiteral("Pendente"), QStringLiteral("Média"), 0,
                                   i == 1 ? virtual_ : fisico);
        }
    }

    // Reads the sheet anew on each call, so the result reflects the database at that moment.
    // Without an invoice row it records a failure but still returns an empty row, and the test
    // goes on.
    LinhaPlanilha fatura() {
        for (const LinhaPlanilha& l : linhas_planilha(db()).linhas)
            if (l.fatura) return l;
        ADD_FAILURE() << "no invoice row";
        return {};
    }

    QString fisico;
    QString virtual_;
    int recarregou = 0;
};

}  // namespace

TEST_F(DetalheDaFatura, CabecalhoTabelaEExclusao) {
    DialogoFatura* d = aberto(popup_detalhe_fatura(*app, fatura(), [this] { ++recarregou; }));
    ASSERT_TRUE(d);
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Fatura - Ana - Nubank"));
    EXPECT_EQ(d->cabecalho(), QStringLiteral("Ana - Nubank  •  vence 15/09/2026  •  R$ 600,00"));
    EXPECT_EQ(campo<QLabel>(d, "cartoes_fatura")->text(),
              QStringLiteral("Cartões: ") + fisico + QStringLiteral(", ") + virtual_);
    // The same model pointer is read again after the deletion, so the dialog has to refresh this
    // model rather than swap it for another.
    QAbstractItemModel* m = d->tabela()->model();
    ASSERT_EQ(m->rowCount(), 3);
    EXPECT_EQ(m->data(m->index(0, 0)).toString(), fisico);
    EXPECT_EQ(m->data(m->index(0, 1)).toString(), QStringLiteral("Mercado"));
    EXPECT_EQ(m->data(m->index(0, 2)).toString(), QStringLiteral("R$ 100,00"));
    EXPECT_EQ(m->data(m->index(0, 3)).toString(), QStringLiteral("1/1"));
    EXPECT_EQ(m->data(m->index(0, 4)).toString(), QStringLiteral("Pendente"));

    // Without a chosen purchase both buttons warn.
    clicar(d, "botao_excluir_compra");
    ASSERT_TRUE(ultima());
    EXPECT_EQ(ultima()->tipo, QStringLiteral("avisar"));
    EXPECT_EQ(ultima()->texto, QStringLiteral("Selecione uma compra."));

    // "Não" keeps it; "Sim" deletes the first and lists the other two.
    selecionar_linha(d->tabela(), 0);
    // No answer is queued for this question, which counts as "Não"; the true pushed below answers
    // the next one.
    clicar(d, "botao_excluir_compra");
    EXPECT_EQ(ultima()->texto, QStringLiteral("Excluir esta compra da fatura?"));
    EXPECT_EQ(m->rowCount(), 3);
    servicos.dialogos->respostas_sim_nao.push_back(true);
    selecionar_linha(d->tabela(), 0);
    clicar(d, "botao_excluir_compra");
    ASSERT_EQ(m->rowCount(), 2);
    EXPECT_EQ(m->data(m->index(0, 1)).toString(), QStringLiteral("Farmácia"));
    EXPECT_EQ(m->data(m->index(1, 1)).toString(), QStringLiteral("Posto"));
    // 600 less the deleted 100 leaves 500.
    EXPECT_EQ(d->cabecalho(), QStringLiteral("Ana - Nubank  •  vence 15/09/2026  •  R$ 500,00"));
    EXPECT_EQ(recarregou, 1);
    // Rent keeps id 1, "Farmácia" moves from 3 to 2 and "Posto" from 4 to 3, so nothing is left at
    // 4.
    EXPECT_FALSE(db().obter_despesa(4)) << "one row fewer";

    // The remaining ones still open: "Posto" is now id 3.
    selecionar_linha(d->tabela(), 1);
    // Closing may destroy the dialog, so d can't be used after the click; the guarded pointer lets
    // the check accept either a destroyed or a hidden dialog.
    QPointer<DialogoFatura> detalhe = d;
    clicar(d, "botao_editar_compra");
    processar(20);
    EXPECT_TRUE(!detalhe || !detalhe->isVisible()) << "the detail closes";
    DialogoDespesa* e = aberto(ultimo_aberto<DialogoDespesa>());
    ASSERT_TRUE(e);
    EXPECT_EQ(campo<QLineEdit>(e, "campo_nome_despesa")->text(), QStringLiteral("Posto"));
    redigitar(campo<QLineEdit>(e, "campo_valor_total"), QStringLiteral("310"));
    clicar(e, "botao_salvar_despesa");
    // Finding 310 under id 3 shows that the edit reached "Posto" by its new id, not by the 4 it
    // had at first.
    EXPECT_DOUBLE_EQ(db().obter_despesa(3)->real(col_despesas::VALOR_TOTAL), 310);
    EXPECT_EQ(recarregou, 2) << "the expense dialog's save reloads the sheet";
}

TEST_F(DetalheDaFatura, CompraQueSumiuNaoApareceNemOutraNoLugar) {
    // This copy keeps ids 2, 3 and 4. After the deletion, 2 is "Farmácia", 3 is "Posto" and 4
    // names nothing.
    const LinhaPlanilha linha = fatura();
    // Another window deleted "Mercado": "Farmácia" now has its id.
    db().excluir_despesa(linha.ids.front());
    // The reload callback can be empty because nothing is saved or deleted through this dialog.
    DialogoFatura* d = aberto(popup_detalhe_fatura(*app, linha, {}));
    ASSERT_TRUE(d);
    QAbstractItemModel* m = d->tabela()->model();
    EXPECT_EQ(m->rowCount(), 0) << "every id now names another row than the sheet read";
}
