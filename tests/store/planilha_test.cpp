// The expenses sheet's rows: invoice grouping and its combined fields, the
// period, account, status and search filters, the order, and the totals with
// the balances they count.

#include "store/cartoes_apoio.h"

#include "store/planilha.h"

namespace ourivel::teste {
namespace {

// These tests add expenses and cards through the repository b(), build the sheet with
// linhas_planilha and compare its rows and totals with literals. Because they check whole lists
// and exact row counts, an extra expense in a test's database breaks them. Grouped reading is the
// default, so card purchases come back as an invoice row unless a test turns grouping off. Dates
// of confirmation come from the clock that relogio::fixar sets, so the order of moving the clock
// and giving an OK matters.
const QString CARTAO = QStringLiteral("Cartão");

// Adds short ways to write expenses and read rows on top of the card fixture, which supplies
// cartao, compra and the database. The rows are read afresh on each call of linhas, so a test can
// change data and look again.
class PlanilhaTeste : public CartoesTeste {
protected:
    // A purchase with its own description, so rows can be told apart.
    qint64 compra_nomeada(const QString& nome, const QString& cartao_nome, double total, const QString& venc,
                          const QString& status = QStringLiteral("Pendente")) {
        // The card name comes last here and no linked account is given, so the row's account has
        // to come from the card.
        return b().adicionar_despesa(nome, CARTAO, total, 0, venc, status, QStringLiteral("Média"), 0, cartao_nome);
    }
    qint64 boleto(const QString& nome, double total, const QString& venc, const QString& conta = QString(),
                  const QString& status = QStringLiteral("Pendente")) {
        // The card name is left empty so that conta, the last argument, decides the row's account.
        // An empty conta gives a row without account.
        return b().adicionar_despesa(nome, QStringLiteral("Boleto"), total, 0, venc, status, QStringLiteral("Média"), 0,
                                     QString(), 0, 0, 1, 1, QString(), 0, conta);
    }
    // Empty dates leave that side of the period open. With agrupar false, card purchases stay one
    // row apiece instead of merging into invoices.
    std::vector<LinhaPlanilha> linhas(const QString& inicio = QString(), const QString& fim = QString(),
                                      bool agrupar = true) {
        return linhas_planilha(b(), inicio, fim, QStringLiteral("Todas"), QStringLiteral("Todos"), QString(), agrupar)
            .linhas;
    }
    // Keeps the order of the rows, so comparing this list checks the sorting as well as which rows
    // passed.
    static QStringList descricoes(const std::vector<LinhaPlanilha>& ls) {
        QStringList d;
        for (const LinhaPlanilha& l : ls) d << l.descricao;
        return d;
    }
};

// Grouping goes by account and due date, not by card: two cards of Ana's account share the
// September invoice, and the October purchase makes a second one.
TEST_F(PlanilhaTeste, ComprasDosCartoesDeUmaContaNoMesmoVencimentoViramUmaFatura) {
    const QString fisico = cartao(5000, QStringLiteral("0113"));
    const QString virtual_ = cartao(5000, QString(), QStringLiteral("Virtual"));
    const qint64 a = compra_nomeada(QStringLiteral("Mercado"), fisico, 100.10, QStringLiteral("2026-09-14"));
    const qint64 c = compra_nomeada(QStringLiteral("Farmácia"), virtual_, 20.25, QStringLiteral("2026-09-14"));
    const qint64 d = compra_nomeada(QStringLiteral("Posto"), fisico, 200, QStringLiteral("2026-09-14"));
    compra_nomeada(QStringLiteral("Outubro"), fisico, 50, QStringLiteral("2026-10-14"));

    const std::vector<LinhaPlanilha> agrupadas = linhas();
    ASSERT_EQ(agrupadas.size(), 2u);
    // A reference is enough here because agrupadas stays alive to the end of the test.
    const LinhaPlanilha& f = agrupadas[0];
    EXPECT_TRUE(f.fatura);
    EXPECT_EQ(f.venc, QStringLiteral("2026-09-14"));
    EXPECT_EQ(f.conta, ANA);
    EXPECT_EQ(f.categoria, QStringLiteral("Fatura"));
    EXPECT_EQ(f.descricao, QStringLiteral("Fatura referente a Ana - Nubank"));
    // 100.10 + 20.25 + 200 = 320.35. The tolerance absorbs the rounding of binary fractions.
    EXPECT_NEAR(f.valor, 320.35, 1e-9);
    // The ids follow the order in which the purchases were added, not the alphabetical order that
    // the loose rows show below.
    EXPECT_EQ(f.ids, (std::vector<qint64>{a, c, d}));
    // criado_em runs parallel to ids, one entry per purchase, so index 0 belongs to the first id.
    // The fatal assertion guards the indexing that follows.
    ASSERT_EQ(f.criado_em.size(), 3u);
    EXPECT_EQ(f.criado_em[0], b().obter_despesa(a)->texto(QStringLiteral("criado_em")));
    // Three purchases but two names: a card used twice is listed once.
    EXPECT_EQ(f.cartoes, (QStringList{fisico, virtual_}));
    EXPECT_TRUE(f.formula.isEmpty());

    const std::vector<LinhaPlanilha> soltas = linhas(QString(), QString(), false);
    // The three September rows tie on date and account, so the description decides: Farmácia comes
    // first although Mercado was added before it.
    EXPECT_EQ(descricoes(soltas), (QStringList{QStringLiteral("Farmácia"), QStringLiteral("Mercado"),
                                               QStringLiteral("Posto"), QStringLiteral("Outubro")}));
    for (const LinhaPlanilha& l : soltas) {
        EXPECT_FALSE(l.fatura) << l.descricao.toStdString();
        // Without grouping a purchase still shows its card's account, and its list of cards holds
        // just its own card.
        EXPECT_EQ(l.conta, ANA) << l.descricao.toStdString();
        EXPECT_EQ(l.cartoes.size(), 1) << l.descricao.toStdString();
    }
}

TEST_F(PlanilhaTeste, StatusDaFaturaVemDasCompras) {
    const QString c = cartao(5000);
    // The order of precedence: one Pendente makes the invoice pending, otherwise one Parcelar
    // Cartão wins, otherwise a status shared by the purchases is kept. A mixture of closed
    // statuses reads Pago no Dinheiro, even when no purchase in it has that status.
    struct {
        const char* nome;
        QStringList status;
        const char* esperado;
    } casos[] = {
        {"uma pendente", {"Pago no Cartão", "Pendente"}, "Pendente"},
        {"parcelar sem pendente", {"Pago no Dinheiro", "Parcelar Cartão"}, "Parcelar Cartão"},
        {"pendente vence parcelar", {"Parcelar Cartão", "Pendente"}, "Pendente"},
        {"todas iguais", {"Pago no Cartão", "Pago no Cartão"}, "Pago no Cartão"},
        {"mistura de encerradas", {"Pago no Cartão", "Não vou pagar"}, "Pago no Dinheiro"},
    };
    int mes = 1;
    for (const auto& caso : casos) {
        // Pads the month to two digits, giving 2027-01-10, 2027-02-10 and so on. A month per case
        // keeps the purchases of one case out of the invoice of the next, since they all use the
        // same card.
        const QString venc = QStringLiteral("2027-%1-10").arg(mes++, 2, 10, QLatin1Char('0'));
        for (const QString& st : caso.status) compra(c, 10, venc, st);
        // The same date as start and end narrows the sheet to this case's invoice.
        const std::vector<LinhaPlanilha> ls = linhas(venc, venc);
        ASSERT_EQ(ls.size(), 1u) << caso.nome;
        EXPECT_EQ(ls[0].status, QString::fromUtf8(caso.esperado)) << caso.nome;
    }
}

TEST_F(PlanilhaTeste, IdsDaFaturaNaOrdemDaListagemComAbertasAntes) {
    const QString c = cartao(5000);
    // The paid purchase is added first on purpose: ordering by creation alone would then give the
    // wrong list.
    const qint64 paga = compra(c, 10, QStringLiteral("2026-09-14"), QStringLiteral("Pago no Cartão"));
    const qint64 aberta = compra(c, 10, QStringLiteral("2026-09-14"));
    const std::vector<LinhaPlanilha> ls = linhas();
    ASSERT_EQ(ls.size(), 1u);
    // Code that walks an invoice's purchases through ids meets the open ones first.
    EXPECT_EQ(ls[0].ids, (std::vector<qint64>{aberta, paga}));
    EXPECT_EQ(ls[0].criado_em.size(), 2u);
}

// The invoice combines who paid and the OK of its purchases, and the two follow different rules:
// one name is enough to show a payer, but the OK needs both purchases.
TEST_F(PlanilhaTeste, QuemPagouEOkDaFatura) {
    const QString c = cartao(5000);
    const QString venc = QStringLiteral("2026-09-14");
    const qint64 a = compra(c, 10, venc);
    const qint64 d = compra(c, 10, venc);

    EXPECT_TRUE(linhas()[0].quem_pagou.isEmpty());
    EXPECT_FALSE(linhas()[0].confirmado);

    b().definir_quem_pagou(a, QStringLiteral("Ana"));
    b().definir_ok_despesa(a);
    // The other purchase has no payer yet. A blank does not count as a second name, so the row
    // shows Ana and not Vários.
    EXPECT_EQ(linhas()[0].quem_pagou, QStringLiteral("Ana"));
    EXPECT_FALSE(linhas()[0].confirmado) << "só uma das compras tem OK";
    EXPECT_TRUE(linhas()[0].confirmado_em.isEmpty());

    b().definir_quem_pagou(d, QStringLiteral("Bia"));
    // The clock must move between the two OKs. With both given on the same day, the test could not
    // tell the latest date from the first.
    relogio::fixar(QDate(2026, 6, 25));
    b().definir_ok_despesa(d);
    // Copies the row, because the vector returned by linhas is gone at the end of this statement.
    const LinhaPlanilha f = linhas()[0];
    // Two different names collapse into the fixed word Vários.
    EXPECT_EQ(f.quem_pagou, QStringLiteral("Vários"));
    EXPECT_TRUE(f.confirmado);
    EXPECT_EQ(f.confirmado_em, QStringLiteral("2026-06-25")) << "a data mais recente das compras";

    const std::vector<LinhaPlanilha> soltas = linhas(QString(), QString(), false);
    // Grouping only combines for display: the first purchase keeps its own date, 2026-06-20, while
    // the invoice showed 2026-06-25.
    EXPECT_EQ(soltas[0].confirmado_em, QStringLiteral("2026-06-20"));
    EXPECT_EQ(soltas[1].quem_pagou, QStringLiteral("Bia"));
}

// With no account to group by, the card's name stands in, both as the row's account and in the
// description. The two purchases, 30 + 70, still become one row of 100.
TEST_F(PlanilhaTeste, CartaoSemContaAgrupaPeloNomeDoCartao) {
    cartao_bruto(QStringLiteral("Loja Renner"), 800, QString());
    compra(QStringLiteral("Loja Renner"), 30, QStringLiteral("2026-09-05"));
    compra(QStringLiteral("Loja Renner"), 70, QStringLiteral("2026-09-05"));
    const std::vector<LinhaPlanilha> ls = linhas();
    ASSERT_EQ(ls.size(), 1u);
    EXPECT_EQ(ls[0].conta, QStringLiteral("Loja Renner"));
    EXPECT_EQ(ls[0].descricao, QStringLiteral("Fatura referente a Loja Renner"));
    EXPECT_DOUBLE_EQ(ls[0].valor, 100);
}

TEST_F(PlanilhaTeste, ContaEfetivaEFiltroDeConta) {
    const QString c = cartao(5000);
    // The purchase's own linked account gives way to its card's account.
    b().adicionar_despesa(QStringLiteral("Compra"), CARTAO, 10, 0, QStringLiteral("2026-09-14"),
                          QStringLiteral("Pendente"), QStringLiteral("Média"), 0, c, 0, 0, 1, 1, QString(), 0, BIA);
    // A boleto has no card, so its own linked account is the one that counts.
    boleto(QStringLiteral("Luz"), 90, QStringLiteral("2026-09-10"), BIA);
    boleto(QStringLiteral("Sem conta"), 5, QStringLiteral("2026-09-11"));

    // The purchase linked to Bia must appear under Ana only, so Bia's filter finds Luz alone. An
    // unknown account gives an empty list, not an error.
    struct {
        const char* nome;
        const char* conta;
        QStringList esperado;
    } casos[] = {
        {"conta do cartão", "Ana - Nubank", {QStringLiteral("Fatura referente a Ana - Nubank")}},
        {"conta própria", "Bia - Inter", {QStringLiteral("Luz")}},
        {"conta inexistente", "Ninguém", {}},
    };
    for (const auto& caso : casos) {
        const ResultadoPlanilha r = linhas_planilha(b(), QString(), QString(), QString::fromUtf8(caso.conta));
        EXPECT_EQ(descricoes(r.linhas), caso.esperado) << caso.nome;
    }
    // By due date the rows are Luz on the 10th, Sem conta on the 11th and the invoice on the 14th,
    // so index 1 is the one without account.
    const std::vector<LinhaPlanilha> todas = linhas();
    ASSERT_EQ(todas.size(), 3u);
    EXPECT_TRUE(todas[1].conta.isEmpty());
}

// Both ends of the period are inclusive, and either can be left open. An expense without due date
// shows only when both are open.
TEST_F(PlanilhaTeste, PeriodoIncluiOsExtremosEDeixaDeForaAsSemData) {
    boleto(QStringLiteral("Antes"), 1, QStringLiteral("2026-08-31"));
    boleto(QStringLiteral("Início"), 1, QStringLiteral("2026-09-01"));
    boleto(QStringLiteral("Fim"), 1, QStringLiteral("2026-09-30"));
    boleto(QStringLiteral("Depois"), 1, QStringLiteral("2026-10-01"));
    boleto(QStringLiteral("Sem data"), 1, QString());
    // An older version stored moments, not dates; the day is what counts.
    conn().executar(QStringLiteral("UPDATE despesas SET vencimento = '2026-09-30T23:10:00' WHERE nome = 'Fim'"));

    // As text, 2026-09-30T23:10:00 sorts after 2026-09-30, so a plain comparison would drop Fim
    // from the month. The month case holds only if the time is cut off first.
    struct {
        const char* nome;
        const char* inicio;
        const char* fim;
        QStringList esperado;
    } casos[] = {
        {"mês", "2026-09-01", "2026-09-30", {QStringLiteral("Início"), QStringLiteral("Fim")}},
        {"só início", "2026-09-30", "", {QStringLiteral("Fim"), QStringLiteral("Depois")}},
        {"só fim", "", "2026-08-31", {QStringLiteral("Antes")}},
        {"todo o período",
         "",
         "",
         {QStringLiteral("Antes"), QStringLiteral("Início"), QStringLiteral("Fim"), QStringLiteral("Depois"),
          QStringLiteral("Sem data")}},
    };
    for (const auto& caso : casos)
        EXPECT_EQ(descricoes(linhas(QString::fromUtf8(caso.inicio), QString::fromUtf8(caso.fim))), caso.esperado)
            << caso.nome;
    // The row carries the bare day too, so code that reads venc does not meet the stored time.
    EXPECT_EQ(linhas(QStringLiteral("2026-09-30"), QStringLiteral("2026-09-30"))[0].venc, QStringLiteral("2026-09-30"));
}

// Z comes before A because the account is compared before the description, and Ana - Nubank
// precedes Bia - Inter. The row without date goes last, although an empty text would sort first.
TEST_F(PlanilhaTeste, OrdemPorVencimentoContaEDescricao) {
    boleto(QStringLiteral("B"), 1, QStringLiteral("2026-09-10"), BIA);
    boleto(QStringLiteral("Z"), 1, QStringLiteral("2026-09-10"), ANA);
    boleto(QStringLiteral("A"), 1, QStringLiteral("2026-09-10"), BIA);
    boleto(QStringLiteral("Primeiro"), 1, QStringLiteral("2026-09-01"), BIA);
    boleto(QStringLiteral("Sem data"), 1, QString(), ANA);
    EXPECT_EQ(descricoes(linhas()), (QStringList{QStringLiteral("Primeiro"), QStringLiteral("Z"), QStringLiteral("A"),
                                                 QStringLiteral("B"), QStringLiteral("Sem data")}));
}

TEST_F(PlanilhaTeste, FiltrosDeStatusEBusca) {
    const QString c = cartao(5000);
    compra(c, 10, QStringLiteral("2026-09-14"));
    boleto(QStringLiteral("Conta de Água"), 80, QStringLiteral("2026-09-10"), BIA, QStringLiteral("Pago no Dinheiro"));
    boleto(QStringLiteral("Internet"), 100, QStringLiteral("2026-09-12"));
    // Quitada is not one of the statuses the sheet totals. The row is inserted raw, and the first
    // case expects it to be read as Pago no Dinheiro before the filter is applied.
    inserir_bruta(QStringLiteral("Legado"), QStringLiteral("Quitada"), QStringLiteral("2026-09-13"));

    // The search ignores accents, case and outer spaces, and looks at the account as well as the
    // description: BIA finds Conta de Água through its account.
    struct {
        const char* nome;
        const char* status;
        const char* busca;
        QStringList esperado;
    } casos[] = {
        {"status pago", "Pago no Dinheiro", "", {QStringLiteral("Conta de Água"), QStringLiteral("Legado")}},
        {"status pendente",
         "Pendente",
         "",
         {QStringLiteral("Internet"), QStringLiteral("Fatura referente a Ana - Nubank")}},
        {"busca sem acento", "Todos", "agua", {QStringLiteral("Conta de Água")}},
        {"busca pela conta", "Todos", "  BIA  ", {QStringLiteral("Conta de Água")}},
        {"busca pela categoria da fatura", "Todos", "fatura", {QStringLiteral("Fatura referente a Ana - Nubank")}},
        {"busca sem resultado", "Todos", "aluguel", {}},
    };
    for (const auto& caso : casos) {
        const ResultadoPlanilha r = linhas_planilha(b(), QString(), QString(), QStringLiteral("Todas"),
                                                    QString::fromUtf8(caso.status), QString::fromUtf8(caso.busca));
        EXPECT_EQ(descricoes(r.linhas), caso.esperado) << caso.nome;
    }
}

// The balances are 1000 for Ana and 500 for Bia. The sums by status come from the rows, while the
// money in the accounts depends on which balances are chosen.
TEST_F(PlanilhaTeste, TotaisContamOsSaldosEscolhidos) {
    b().adicionar_saldo(QStringLiteral("Ana"), QStringLiteral("Nubank"), QStringLiteral("Banco"), 1000);
    b().adicionar_saldo(QStringLiteral("Bia"), QStringLiteral("Inter"), QStringLiteral("Banco"), 500);
    boleto(QStringLiteral("Aluguel"), 300, QStringLiteral("2026-09-10"), ANA, QStringLiteral("Pago no Dinheiro"));
    boleto(QStringLiteral("Luz"), 120.5, QStringLiteral("2026-09-11"), BIA);
    boleto(QStringLiteral("Academia"), 99.9, QStringLiteral("2026-09-12"), BIA, QStringLiteral("Não vou pagar"));

    const ResultadoPlanilha r = linhas_planilha(b());
    // The total takes in what will not be paid: 300 + 120.5 + 99.9 = 520.4. The difference
    // subtracts only what was paid in cash, 1500 - 300 = 1200, and leaves pending rows out.
    struct {
        const char* nome;
        const char* rotulo;
        double esperado;
    } casos[] = {
        {"na conta", "Na conta", 1500},
        {"total", "TOTAL GERAL", 520.4},
        {"pago no dinheiro", "Pago no Dinheiro", 300},
        {"pendente", "Pendente", 120.5},
        {"não vou pagar", "Não vou pagar", 99.9},
        {"pago no cartão", "Pago no Cartão", 0},
        {"parcelar", "Parcelar Cartão", 0},
        {"diferença", "Diferença", 1200},
    };
    for (const auto& caso : casos)
        EXPECT_NEAR(r.totais.valor(QString::fromUtf8(caso.rotulo)), caso.esperado, 1e-9) << caso.nome;
    // The table above names eight labels, so a label added to the sheet fails here until it gets a
    // case.
    EXPECT_EQ(TotaisPlanilha::rotulos().size(), 8);

    // The rows stay the same and only the balances change: 500 - 300 = 200, though the 300 was
    // paid from Ana's account.
    const TotaisPlanilha so_bia = totais_das_linhas(b(), r.linhas, QStringLiteral("Todas"), QSet<QString>{BIA});
    EXPECT_DOUBLE_EQ(so_bia.na_conta, 500);
    EXPECT_DOUBLE_EQ(so_bia.diferenca, 200);
    EXPECT_DOUBLE_EQ(totais_das_linhas(b(), r.linhas, ANA).na_conta, 1000);
    // An empty set means no balance is chosen and gives 0. Leaving the argument out, as the line
    // above does, is different: the account filter then decides.
    EXPECT_DOUBLE_EQ(totais_das_linhas(b(), r.linhas, QStringLiteral("Todas"), QSet<QString>{}).na_conta, 0);
    // The account filter of the sheet counts that account's balance only.
    EXPECT_DOUBLE_EQ(linhas_planilha(b(), QString(), QString(), BIA).totais.na_conta, 500);
}

// The label needs no database, hence no fixture. A stored moment is accepted like a date, while
// month 13 or an empty text gives an empty label.
TEST(RotuloMesPlanilha, NomeDoMesEAno) {
    EXPECT_EQ(rotulo_mes_planilha(QStringLiteral("2026-09-14")), QStringLiteral("Setembro 2026"));
    EXPECT_EQ(rotulo_mes_planilha(QStringLiteral("2026-03-01T10:00:00")), QStringLiteral("Março 2026"));
    EXPECT_TRUE(rotulo_mes_planilha(QStringLiteral("2026-13-01")).isEmpty());
    EXPECT_TRUE(rotulo_mes_planilha(QString()).isEmpty());
}

}  // namespace
}  // namespace ourivel::teste
