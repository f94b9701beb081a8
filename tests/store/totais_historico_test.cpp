// Totals, the daily snapshot, the daily series, the monthly history, debts on a
// past date and debts grouped for the chart.

#include "store/cartoes_apoio.h"

#include "common/datas.h"

namespace ourivel::teste {
namespace {

// Checks the totals and history queries of the store against figures worked out by hand, with the
// clock standing on 2026-06-20. The tests write through the store where its own bookkeeping
// matters, and straight into despesas and historico where they need dates, states or empty columns
// of their choosing. Changes made through the store also write the historico row of the current
// day, while rows for earlier days come from dia(). The results are then read back as a series, as
// months, as debts on a date or as groups, and compared with the expected amounts.
class HistoricoTeste : public CartoesTeste {
protected:
    // One row of despesas in the order of the initialisers below. Text is kept as plain literals
    // and turned into QString on insertion, so that a table of cases stays readable.
    struct Bruta {
        const char* nome;
        const char* categoria;
        double total;
        double pago;
        const char* vencimento;
        const char* status;
        double juros;
        const char* cartao;
        const char* criado_em;
        const char* atualizado_em;
        const char* data_pagamento;  // nullptr: absent
    };

    // An expense as any version of the program may have left it, dates included.
    void despesa_bruta(const Bruta& d) {
        // The insert goes past the store, so the three dates are stored as given; going through
        // adicionar_despesa would leave the test without a say over creation and change dates. A
        // null data_pagamento is bound as an empty QVariant and becomes SQL NULL, which is
        // different from an empty text.
        conn().executar(
            QStringLiteral("INSERT INTO despesas (nome, categoria, valor_total, valor_pago, vencimento, status, "
                           "prioridade, juros_dia, cartao_nome, criado_em, atualizado_em, data_pagamento) "
                           "VALUES (?, ?, ?, ?, ?, ?, 'Média', ?, ?, ?, ?, ?)"),
            {QString::fromUtf8(d.nome), QString::fromUtf8(d.categoria), d.total, d.pago,
             QString::fromLatin1(d.vencimento), QString::fromUtf8(d.status), d.juros, QString::fromUtf8(d.cartao),
             QString::fromLatin1(d.criado_em), QString::fromLatin1(d.atualizado_em),
             d.data_pagamento ? QVariant(QString::fromLatin1(d.data_pagamento)) : QVariant()});
    }

    // Writes the stored row of one day. Passing QVariant() for the investment or the available
    // limit leaves that column NULL, which the series and the months treat in their own ways.
    // limite_total is fixed at 0 here, and the net position is derived as balance minus debt, e.g.
    // 425 - 25 = 400.
    void dia(const QString& data, double saldo, double divida = 0, const QVariant& investimento = 0.0,
             const QVariant& limite_disponivel = 0.0) {
        // OR REPLACE lets a test overwrite a day that already has a row instead of failing on the
        // conflict.
        conn().executar(QStringLiteral("INSERT OR REPLACE INTO historico (data, saldo_total, divida_total, "
                                       "investimento_total, limite_total, limite_disponivel, situacao_liquida) "
                                       "VALUES (?, ?, ?, ?, 0, ?, ?)"),
                        {data, saldo, divida, investimento, limite_disponivel, saldo - divida});
    }
};

QString iso(const QDate& d) {
    return data_para_iso(d);
}

// Must stay equal to the day the fixture's clock is fixed on, since the expected dates below are
// counted from it.
const QDate HOJE(2026, 6, 20);

TEST_F(BancoTeste, ArquivoNovoTemSoALinhaDeHojeEUmPontoNaSerie) {
    ASSERT_EQ(contar(QStringLiteral("historico")), 1);
    // Zero and negative periods still give today's point rather than an empty series.
    for (int dias : {30, 1, 0, -5}) {
        const std::vector<PontoSerie> serie = b().serie_historica(dias);
        ASSERT_EQ(serie.size(), 1u) << dias;
        EXPECT_EQ(serie[0].data, QStringLiteral("2026-06-20")) << dias;
    }
    // Reading the series four times must not have added rows.
    EXPECT_EQ(contar(QStringLiteral("historico")), 1);
}

TEST_F(HistoricoTeste, DuasMudancasNoMesmoDiaDeixamUmaLinhaComOFinal) {
    const QString a = cartao(1000);
    // The second change of the day rewrites the row left by the first: available 1000 - 300 = 700,
    // and net 0 - 300 = -300 because no balance was added.
    compra(a, 300, QStringLiteral("2026-07-14"));
    ASSERT_EQ(contar(QStringLiteral("historico")), 1);
    const auto hoje = conn().consultar_um(QStringLiteral("SELECT * FROM historico"));
    EXPECT_DOUBLE_EQ(hoje->real("limite_total"), 1000);
    EXPECT_DOUBLE_EQ(hoje->real("limite_disponivel"), 700);
    EXPECT_DOUBLE_EQ(hoje->real("divida_total"), 300);
    EXPECT_DOUBLE_EQ(hoje->real("situacao_liquida"), -300);

    // Moving the clock to the next day makes the following change open a new row instead of
    // rewriting the one of the 20th.
    relogio::fixar(QDateTime(HOJE.addDays(1), QTime(8, 0, 0)));
    b().definir_limite_da_conta(ANA, 2000);
    EXPECT_EQ(contar(QStringLiteral("historico")), 2);
    // The closed day keeps the old limit of 1000; the raised limit shows only from the 21st, where
    // 2000 - 300 leaves 1700 available.
    EXPECT_DOUBLE_EQ(escalar(QStringLiteral("SELECT limite_total FROM historico WHERE data = '2026-06-20'")).toDouble(),
                     1000);
    EXPECT_DOUBLE_EQ(
        escalar(QStringLiteral("SELECT limite_disponivel FROM historico WHERE data = '2026-06-21'")).toDouble(), 1700);
}

// A long period is thinned to one point every seven days counted from its first day, and today is
// added when the grid misses it. For 400 days the first day is 399 days back, and 399 = 57 * 7, so
// the grid has 58 dates ending today; one has no row, leaving 57. For 402 days the span is 401 =
// 57 * 7 + 2, so 57 grid points remain after the gap and today makes 58. At 370 days every day
// still counts: 370 - 1 = 369.
TEST_F(HistoricoTeste, SerieLongaSegueAGradeSemanalMaisHoje) {
    struct {
        const char* nome;
        int dias;
        int passo;
        int lacuna;  // days after the first date whose row is missing
        size_t pontos;
        bool hoje_na_grade;
    } casos[] = {
        {"400 dias: a grade cai em hoje", 400, 7, 7, 57, true},
        {"402 dias: hoje vem no fim", 402, 7, 7, 58, false},
        {"370 dias ainda é diário", 370, 1, 1, 369, true},
    };
    for (const auto& caso : casos) {
        // Each case starts from an empty table, otherwise rows of the previous case would fill the
        // gap. This removes today's row as well, yet the series must still end on today.
        conn().executar(QStringLiteral("DELETE FROM historico"));
        const QDate primeiro = HOJE.addDays(-(caso.dias - 1));
        // Rows start three days before the period, so a series that reached too far back would
        // fail the check on its first date. Today gets no row here.
        for (QDate d = primeiro.addDays(-3); d < HOJE; d = d.addDays(1))
            if (d != primeiro.addDays(caso.lacuna)) dia(iso(d), 10);

        const std::vector<PontoSerie> serie = b().serie_historica(caso.dias);
        ASSERT_EQ(serie.size(), caso.pontos) << caso.nome;
        EXPECT_EQ(serie.front().data, iso(primeiro)) << caso.nome;
        // The missing row sits on the second grid date, so the second point must be two steps from
        // the start. Neither a neighbouring day nor an invented value may stand in for it.
        EXPECT_EQ(serie[1].data, iso(primeiro.addDays(2 * caso.passo))) << caso.nome << ": a lacuna não vira ponto";
        EXPECT_EQ(serie.back().data, iso(HOJE)) << caso.nome;
        const QDate penultimo = ler_data_iso(serie[serie.size() - 2].data);
        // With today off the grid the last grid date is two days back, from 401 = 57 * 7 + 2;
        // otherwise it is one full step back.
        EXPECT_EQ(penultimo.daysTo(HOJE), caso.hoje_na_grade ? caso.passo : 2) << caso.nome;
        // The last point is left out because today may lie off the grid.
        for (size_t i = 1; i + 1 < serie.size(); ++i)
            EXPECT_EQ(primeiro.daysTo(ler_data_iso(serie[i].data)) % caso.passo, 0) << caso.nome << " " << i;
    }
}

// Rebuilds what was owed on a past date from the expenses alone. An expense enters on the earlier
// of its due date and its creation date, and leaves on the day it was paid or refused, that day
// included. Until then it weighs its full amount, even if valor_pago is filled in by now.
TEST_F(HistoricoTeste, DividasNoPassadoCortamNaDataDePagamento) {
    cartao(1000);
    // Each row covers one way out of the debts: a stored payment date, none at all, a refusal
    // dated by its last change, a payment without a date that falls back to its last change, and a
    // due date earlier than the creation date.
    const Bruta despesas[] = {
        {"Luz paga em 10/03", "Luz", 100, 100, "2026-03-05", "Pago no Dinheiro", 0, "", "2026-03-01T08:00:00",
         "2026-03-10T09:00:00", "2026-03-10"},
        {"Água em aberto com juros", "Água", 100, 0, "2026-03-05", "Pendente", 2, "", "2026-03-01T08:00:00",
         "2026-03-01T08:00:00", nullptr},
        {"Recusada em 02/04", "Boleto", 50, 0, "2026-03-20", "Não vou pagar", 0, "", "2026-03-01T08:00:00",
         "2026-04-02T09:00:00", nullptr},
        {"Paga sem data guardada", "Cartão", 30, 30, "2026-03-20", "Pago no Cartão", 0, "X", "2026-03-01T08:00:00",
         "2026-05-01T10:00:00", nullptr},
        {"Vence antes de ser lançada", "Cartão", 10, 0, "2026-02-20", "Pendente", 0, "X", "2026-03-01T08:00:00",
         "2026-03-01T08:00:00", nullptr},
    };
    for (const Bruta& d : despesas) despesa_bruta(d);

    // Interest on the open bill is 2 a day on 100 from its due date, 2026-03-05: four days later
    // it is 108, on 2026-04-01 (27 days) 154, and on 2026-05-01 (57 days) 214. The other terms of
    // each sum are the expenses still open on that date. The card-only case keeps 30 + 10, and an
    // unreadable date gives 0 instead of an error.
    struct {
        const char* nome;
        const char* data;
        bool apenas_cartao;
        double esperado;
    } casos[] = {
        {"antes de tudo", "2026-02-19", false, 0},
        {"no vencimento anterior ao lançamento", "2026-02-20", false, 10},
        {"véspera do pagamento conta o total", "2026-03-09", false, 100 + 108 + 50 + 30 + 10},
        {"no dia do pagamento já não conta", "2026-03-10", false, 110 + 50 + 30 + 10},
        {"véspera da recusa", "2026-04-01", false, 154 + 50 + 30 + 10},
        {"no dia da recusa", "2026-04-02", false, 156 + 30 + 10},
        {"paga sem data sai na última alteração", "2026-05-01", false, 214 + 10},
        {"só cartões", "2026-03-09", true, 40},
        {"data ilegível", "ontem", false, 0},
    };
    for (const auto& caso : casos)
        EXPECT_NEAR(b().dividas_na_data(QString::fromLatin1(caso.data), caso.apenas_cartao), caso.esperado, 1e-9)
            << caso.nome;
    // Only card expenses use up the limit, so the other debts of that day do not lower it.
    EXPECT_NEAR(b().limite_disponivel_na_data(QStringLiteral("2026-03-09")), 1000 - 40, 1e-9);
    // A date long before any data gets the limit the card has now, and a balance of 0 as no
    // account was added.
    EXPECT_DOUBLE_EQ(b().limite_total_na_data(QStringLiteral("2020-01-01")), 1000);
    EXPECT_DOUBLE_EQ(b().saldo_na_data_aproximado(QStringLiteral("2020-01-01")), 0);
}

// The series and totais() reach today's figures by separate calls and must agree on them, whatever
// odd expenses exist. The mix below brings fractions, partial payments, interest, a shared account
// and rows with unusual states or dates, so that a difference in filtering or rounding between the
// two would show.
TEST_F(HistoricoTeste, PontoDeHojeIgualAosTotaisEPassadosRecalculados) {
    b().adicionar_saldo(QStringLiteral("Ana"), QStringLiteral("Nubank"), QStringLiteral("Banco"), 1234.56);
    const QString a = cartao(5000);
    // A second card of the same account with limit 0, so the account's limit stays 5000 in the
    // check for yesterday.
    const QString v = cartao(0, QString(), QStringLiteral("Virtual"));
    compra(a, 333.33, QStringLiteral("2026-06-01"), QStringLiteral("Pendente"), 0, 0.33);
    compra(v, 100.1, QStringLiteral("2026-05-11"), QStringLiteral("Parcelar Cartão"), 12.34, 0.2);
    compra(v, 80, QStringLiteral("2026-07-14"), QStringLiteral("Pago no Cartão"), 80);
    nova(QStringLiteral("Aluguel"), QStringLiteral("2026-06-05"), QStringLiteral("Pendente"), 1500.75);
    // Leaves 0.004 unpaid, less than half a cent, a remainder that both calculations must treat
    // alike.
    nova(QStringLiteral("Resto"), QStringLiteral("2026-06-01"), QStringLiteral("Pendente"), 100, 0, 99.996);
    nova(QStringLiteral("Recusada"), QStringLiteral("2026-06-01"), QStringLiteral("Não vou pagar"), 70);
    // A state outside the usual ones, empty creation and change dates, and a payment dated after
    // today. The test does not fix what each of them contributes, only that both sides reach the
    // same sum.
    const Bruta estranhas[] = {
        {"Status antigo", "Luz", 45.5, 0, "2026-06-02", "Atrasada", 0.1, "", "2026-05-20T10:00:00",
         "2026-05-20T10:00:00", nullptr},
        {"Sem data de criação", "Boleto", 60, 0, "2026-07-10", "Pendente", 0, "", "", "", nullptr},
        {"Paga com data futura", "Boleto", 90, 90, "2026-06-10", "Pago no Dinheiro", 0, "", "2026-06-01T10:00:00",
         "2026-06-01T10:00:00", "2026-06-25"},
    };
    for (const Bruta& d : estranhas) despesa_bruta(d);
    dia(iso(HOJE.addDays(-2)), 900, 1, 77.0, 4000.0);
    // 9999 is deliberately far from the real debts, so a series that trusted the stored value
    // would be noticed. The two empty columns make the series find those values elsewhere.
    dia(iso(HOJE.addDays(-1)), 1000, 9999, QVariant(), QVariant());

    const std::vector<PontoSerie> serie = b().serie_historica(30);
    const Totais t = b().totais();
    // Three days have rows, so the 30-day period gives three points; days without a row are not
    // filled in.
    ASSERT_EQ(serie.size(), 3u);
    const PontoSerie& hoje = serie.back();
    EXPECT_EQ(hoje.data, iso(HOJE));
    EXPECT_DOUBLE_EQ(hoje.divida_total, t.dividas);
    // In a point of the series limite_total carries the available limit, not the full one.
    EXPECT_DOUBLE_EQ(hoje.limite_total, t.limite_disponivel);
    EXPECT_DOUBLE_EQ(hoje.saldo_total, t.saldo);
    EXPECT_DOUBLE_EQ(hoje.investimento_total, t.investimentos);
    EXPECT_DOUBLE_EQ(hoje.situacao_liquida, t.liquido);

    // Yesterday: debts recomputed, not the stored 9999; empty limit and
    // investments from the expenses and from the day before.
    const PontoSerie& ontem = serie[1];
    const QString data_ontem = iso(HOJE.addDays(-1));
    EXPECT_DOUBLE_EQ(ontem.divida_total, b().dividas_na_data(data_ontem));
    EXPECT_DOUBLE_EQ(ontem.limite_total, 5000 - b().dividas_na_data(data_ontem, true));
    // The empty investment takes the 77 of the day before.
    EXPECT_DOUBLE_EQ(ontem.investimento_total, 77);
    EXPECT_DOUBLE_EQ(ontem.situacao_liquida, 1000 - ontem.divida_total);
    // A stored available limit is used as it is; only an empty one is worked out again.
    EXPECT_DOUBLE_EQ(serie[0].limite_total, 4000);
}

// Cards of one account share its limit, so the two cards of Ana count as 5000 and not 8000; with
// the 2000 of Bia that makes 7000.
TEST_F(HistoricoTeste, TotaisContamOLimiteUmaVezPorConta) {
    b().adicionar_saldo(QStringLiteral("Ana"), QStringLiteral("Nubank"), QStringLiteral("Banco"), 1000);
    cartao_bruto(QStringLiteral("Ana 1"), 5000, ANA);
    cartao_bruto(QStringLiteral("Ana 2"), 3000, ANA);
    cartao_bruto(QStringLiteral("Bia 1"), 2000, BIA);
    compra(QStringLiteral("Ana 2"), 700, QStringLiteral("2026-07-14"));
    compra(QStringLiteral("Bia 1"), 300, QStringLiteral("2026-07-14"));
    // This purchase adds 50 to the debts but lowers no limit, because no card or account of that
    // name has one.
    compra(QStringLiteral("Apagado"), 50, QStringLiteral("2026-07-14"));  // a card that is gone
    nova(QStringLiteral("Luz"), QStringLiteral("2026-07-01"), QStringLiteral("Pendente"), 200);
    const Totais t = b().totais();
    EXPECT_DOUBLE_EQ(t.saldo, 1000);
    // 700 + 300 + 50 + 200 = 1250 owed, while the available limit is 7000 - 700 - 300 = 6000. The
    // net position, 1000 - 1250, leaves limits out.
    EXPECT_DOUBLE_EQ(t.dividas, 1250);
    EXPECT_DOUBLE_EQ(t.limite_total, 7000);
    EXPECT_DOUBLE_EQ(t.limite_disponivel, 6000);
    EXPECT_DOUBLE_EQ(t.liquido, -250);

    // The stored row must carry the same figures that totais() returned.
    b().snapshot();
    const auto linha = conn().consultar_um(QStringLiteral("SELECT * FROM historico WHERE data = '2026-06-20'"));
    EXPECT_DOUBLE_EQ(linha->real("limite_total"), t.limite_total);
    EXPECT_DOUBLE_EQ(linha->real("limite_disponivel"), t.limite_disponivel);
    EXPECT_DOUBLE_EQ(linha->real("divida_total"), t.dividas);
}

// Each month is represented by its last stored day, and the current month by today. A month
// without rows keeps its place in the list but has no values, so that "no data" is not mistaken
// for zero.
TEST_F(HistoricoTeste, HistoricoMensalComMesSemDados) {
    dia(QStringLiteral("2026-03-31"), 300);
    dia(QStringLiteral("2026-04-10"), 410);
    // The later of two April rows, with the investment left NULL: the month must come from this
    // row and read the empty column as 0, unlike the series, which looks at the day before.
    dia(QStringLiteral("2026-04-25"), 425, 25, QVariant(), 1000.0);
    b().adicionar_saldo(QStringLiteral("Ana"), QStringLiteral("Nubank"), QStringLiteral("Banco"), 620);

    const std::vector<MesHistorico> meses = b().historico_mensal(4);
    // Also guards the loop below, which uses the same index for casos.
    ASSERT_EQ(meses.size(), 4u);
    struct {
        const char* nome;
        int mes;
        bool tem;
        const char* data_ref;
        double saldo;
    } casos[] = {
        {"março", 3, true, "2026-03-31", 300},
        {"abril usa a última linha", 4, true, "2026-04-25", 425},
        {"maio sem instantâneo", 5, false, nullptr, 0},
        {"junho é hoje", 6, true, "2026-06-20", 620},
    };
    for (size_t i = 0; i < meses.size(); ++i) {
        const auto& caso = casos[i];
        const MesHistorico& m = meses[i];
        EXPECT_EQ(m.ano, 2026) << caso.nome;
        EXPECT_EQ(m.mes, caso.mes) << caso.nome;
        EXPECT_EQ(m.tem_dado, caso.tem) << caso.nome;
        if (!caso.tem) {
            // These fields are optionals, so the test is for presence: even a stored 0 would make
            // it fail.
            EXPECT_FALSE(m.data_ref || m.saldo_total || m.divida_total || m.investimento_total || m.limite_disponivel ||
                         m.situacao_liquida)
                << caso.nome;
            continue;
        }
        EXPECT_EQ(m.data_ref.value_or(QString()), QString::fromLatin1(caso.data_ref)) << caso.nome;
        // -1 stands for a missing value, since none of the expected amounts is negative.
        EXPECT_DOUBLE_EQ(m.saldo_total.value_or(-1), caso.saldo) << caso.nome;
    }
    EXPECT_DOUBLE_EQ(meses[1].investimento_total.value_or(-1), 0) << "vazio lido como 0";
    EXPECT_DOUBLE_EQ(meses[1].limite_disponivel.value_or(-1), 1000);
    EXPECT_DOUBLE_EQ(meses[1].situacao_liquida.value_or(-1), 400);

    // Asking for zero months still gives the current one.
    const std::vector<MesHistorico> um = b().historico_mensal(0);
    ASSERT_EQ(um.size(), 1u);
    EXPECT_EQ(um[0].mes, 6);
    // Seven months ending in June 2026 start in December 2025, so the count has to cross the year.
    const std::vector<MesHistorico> sete = b().historico_mensal(7);
    EXPECT_EQ(sete.front().ano, 2025);
    EXPECT_EQ(sete.front().mes, 12);
}

// Open debts are summed per account for cards that have one, per card name for the others, and per
// category for the rest, with the largest group first. Both cards of Ana fall together, 100 + 150
// = 250. The order of equal amounts is part of the expectation, because the groups are compared by
// position.
TEST_F(HistoricoTeste, DividasAgrupadasPorContaDoCartaoECategoria) {
    const QString a = cartao(1000);
    const QString v = cartao(1000, QString(), QStringLiteral("Virtual"));
    cartao_bruto(QStringLiteral("Loja"), 300, QString());
    compra(a, 100, QStringLiteral("2026-07-14"));
    compra(v, 150, QStringLiteral("2026-07-14"));
    compra(QStringLiteral("Loja"), 250, QStringLiteral("2026-07-14"));
    // No card of this name exists, so the group takes the name written on the purchase.
    compra(QStringLiteral("Antigo"), 40, QStringLiteral("2026-07-14"));
    // Already paid, so its 999 must not appear in any group.
    compra(v, 999, QStringLiteral("2026-07-14"), QStringLiteral("Pago no Cartão"), 999);
    b().adicionar_despesa(QStringLiteral("Luz"), QStringLiteral("Luz"), 200, 0, QStringLiteral("2026-07-01"));
    b().adicionar_despesa(QStringLiteral("Luz 2"), QStringLiteral("Luz"), 50, 0, QStringLiteral("2026-07-01"));
    // An empty category gets a label of its own. The other two rows are due on the same day as the
    // Luz bills but were created tomorrow and in January, so the period must be judged by creation
    // and not by due date. The old payment date on a pending expense does not remove it from the
    // debts.
    const Bruta estranhas[] = {
        {"Sem categoria", "", 250, 0, "2026-07-01", "Pendente", 0, "", "2026-06-01T10:00:00", "2026-06-01T10:00:00",
         nullptr},
        {"Lançada amanhã", "Luz", 1000, 0, "2026-07-01", "Pendente", 0, "", "2026-06-21T10:00:00",
         "2026-06-21T10:00:00", nullptr},
        {"Pagamento antigo guardado", "IPTU", 5000, 0, "2026-07-01", "Pendente", 0, "", "2026-01-01T10:00:00",
         "2026-01-01T10:00:00", "2026-01-02"},
    };
    for (const Bruta& d : estranhas) despesa_bruta(d);

    using Grupos = std::vector<std::pair<QString, double>>;
    // With 30 days the bill created tomorrow and the January one are out, leaving Luz at 200 + 50.
    // Without a period both count, so Luz grows to 1250 and IPTU leads with 5000.
    struct {
        const char* nome;
        std::optional<int> dias;
        Grupos esperado;
    } casos[] = {
        {"período de 30 dias",
         30,
         {{QStringLiteral("Cartão - Ana - Nubank"), 250},
          {QStringLiteral("Cartão - Loja"), 250},
          {QStringLiteral("Luz"), 250},
          {QStringLiteral("Sem categoria"), 250},
          {QStringLiteral("Cartão - Antigo"), 40}}},
        {"sem período",
         std::nullopt,
         {{QStringLiteral("IPTU"), 5000},
          {QStringLiteral("Luz"), 1250},
          {QStringLiteral("Cartão - Ana - Nubank"), 250},
          {QStringLiteral("Cartão - Loja"), 250},
          {QStringLiteral("Sem categoria"), 250},
          {QStringLiteral("Cartão - Antigo"), 40}}},
    };
    for (const auto& caso : casos) {
        const DividasAgrupadas grupos = b().dividas_agrupadas(caso.dias);
        ASSERT_EQ(grupos.size(), caso.esperado.size()) << caso.nome;
        for (size_t i = 0; i < grupos.size(); ++i) {
            EXPECT_EQ(grupos[i].first, caso.esperado[i].first) << caso.nome << " " << i;
            EXPECT_DOUBLE_EQ(grupos[i].second, caso.esperado[i].second) << caso.nome << " " << i;
        }
    }
}

// Reads a date from a text column and returns the given default for blank, NULL, malformed or
// impossible dates and for a column the row lacks. The default, 2000-01-01, appears nowhere in the
// row, so a fallback cannot be confused with a parsed value.
TEST(DataDaLinha, LeOTextoDaColunaOuDevolveOPadrao) {
    const QDate padrao(2000, 1, 1);
    // Column names and values are matched by position, so both lists must have the same length and
    // order.
    const db::Linha linha(std::make_shared<const std::vector<QString>>(std::vector<QString>{"a", "b", "c", "d", "e"}),
                          {QStringLiteral("2026-03-10T08:00:00"), QStringLiteral("  "), QStringLiteral("31/12/2025"),
                           QVariant(), QStringLiteral(" 2026-02-30 ")});
    struct {
        const char* nome;
        const char* campo;
        QDate esperado;
    } casos[] = {
        {"momento cortado no T", "a", QDate(2026, 3, 10)},
        {"em branco", "b", padrao},
        {"outra forma", "c", padrao},
        {"nulo", "d", padrao},
        {"dia que não existe", "e", padrao},
        {"coluna ausente", "z", padrao},
    };
    for (const auto& caso : casos)
        EXPECT_EQ(Banco::_data_row(linha, QString::fromLatin1(caso.campo), padrao), caso.esperado) << caso.nome;
}

}  // namespace
}  // namespace ourivel::teste
