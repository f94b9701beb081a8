// The expense dialog's rules without a window: the card order of the typing,
// the limit line, the instalment estimate, the OK line, the initial fields
// and what "Salvar despesa" asks of the store.
#include "ui/screens/despesa_logica.h"
#include "common/relogio.h"
#include "common/valores.h"

#include <gtest/gtest.h>

using namespace ourivel;

namespace {

// Listed out of name order on purpose: sorted by name the indexes read 2, 0, 1, 3, so a function
// that returned its input untouched would fail. Tests refer to cards by index, so inserting or
// moving an entry changes what they expect.
const QStringList CARTOES = {
    QStringLiteral("Ana - Nubank - Físico 0113"),
    QStringLiteral("Bruno - Inter - Virtual"),
    QStringLiteral("Ana - Inter - Físico"),
    QStringLiteral("Nubank PJ"),
};

// Closes on day 8 and falls due on day 15, which the dates below depend on: a purchase on 10/09
// has missed the September closing and is due on 15/10, while one on 05/09 is still due on 15/09.
// The 2.5 is the monthly instalment rate that an edit carries into juros_parcelado_mes.
CartaoEscolha cartao_8_15() {
    return {QStringLiteral("Ana - Nubank - Físico 0113"), QStringLiteral("8"), QStringLiteral("15"), 2.5};
}

}  // namespace

// Cards fall into three groups, those that start with the term, those that contain it and the
// rest, with name order inside a group. No card is dropped: "nubank" puts "Nubank PJ" first, then
// the card with Nubank in the middle, then the two Inter cards.
TEST(DespesaCartoes, OrdemPeloTermoDigitado) {
    struct {
        const char* nome;
        const char* termo;
        QStringList esperado;
    } casos[] = {
        {"sem termo: pelo nome normalizado", "", {CARTOES[2], CARTOES[0], CARTOES[1], CARTOES[3]}},
        {"comeca antes de contem", "nubank", {CARTOES[3], CARTOES[0], CARTOES[2], CARTOES[1]}},
        {"acentos e caixa nao contam", "FISICO", {CARTOES[2], CARTOES[0], CARTOES[1], CARTOES[3]}},
        {"comeca com: pelo nome dentro do grupo", "ana", {CARTOES[2], CARTOES[0], CARTOES[1], CARTOES[3]}},
    };
    // The terms are narrow UTF-8 literals, so they go through fromUtf8 before the comparison; the
    // case name after << tells which row of the table failed.
    for (const auto& caso : casos)
        EXPECT_EQ(ordenar_cartoes(CARTOES, QString::fromUtf8(caso.termo)), caso.esperado) << caso.nome;
}

// The list gets its search term from the card box when it has text and from the expense name
// otherwise. The blank entry stays in front in either case, so cards start at index 1.
TEST(DespesaCartoes, OpcoesComecamVaziasESeguemONomeSemCartao) {
    const QStringList pelo_nome = opcoes_cartoes(CARTOES, QString(), QStringLiteral("Nubank"));
    // Four cards plus the blank entry. This one is an ASSERT because the next lines index into the
    // list and would read past its end if it came back short.
    ASSERT_EQ(pelo_nome.size(), 5);
    EXPECT_TRUE(pelo_nome.front().isEmpty());
    EXPECT_EQ(pelo_nome[1], CARTOES[3]) << "the expense name is the term while the card box is empty";
    // Both terms match some card here, "bruno" the second and "Nubank" the fourth, so the entry at
    // index 1 shows which of the two was used.
    const QStringList pelo_cartao = opcoes_cartoes(CARTOES, QStringLiteral("bruno"), QStringLiteral("Nubank"));
    EXPECT_EQ(pelo_cartao[1], CARTOES[1]) << "the card text wins over the name";
}

// Covers the text and colour of the limit line in its three forms: no card chosen, a limit that
// could not be worked out, and the sum of free limit, amount to post and what remains.
TEST(DespesaLimite, LinhaDoLimite) {
    // Pins today to 10/09/2026 so that the result can't depend on the day the tests run.
    relogio::fixar(QDate(2026, 9, 10));
    // The last number is the free amount, 1000 - 400 = 600, and it is the one the line prints as
    // "Limite livre".
    const LimiteCartao livre{1000, 400, 600};
    // Leaves just 50 free, enough to test both sides of zero: 50 - 80,50 = -30,50 is red and still
    // allowed, 50 - 50 = 0 is green.
    const LimiteCartao estourado{1000, 950, 50};
    struct {
        const char* nome;
        // In order: card text, whether the category is Cartão, whether the expense is new, the
        // card found, the date, the typed total and the amount already paid. When editing, the
        // paid part is taken off first: 300 - 120 = 180 to post, and 600 - 180 = 420 left.
        EntradaLimite entrada;
        // Empty means the calculation failed, which gets its own red sentence. The rows without a
        // card pass a valid limit and still get the "choose a card" text, so the card is checked
        // before the limit.
        std::optional<LimiteCartao> limite;
        // The bill part appears for a new expense in the Cartão category with a known card and a
        // complete date. Drop one of these and the line starts at "Limite livre": "10/09" has no
        // year yet, so no bill is named, while "12," already reads as R$ 12,00.
        const char* texto;
        const char* cor;
    } casos[] = {
        {"sem cartao, categoria Cartao",
         {QString(), true, true, std::nullopt, QStringLiteral("10/09/2026"), QStringLiteral("100"), 0},
         livre,
         "Categoria Cartão: escolha um cartão relacionado ou clique em '+ Criar cartão'.",
         "vermelho"},
        {"sem cartao, outra categoria",
         {QStringLiteral("  "), false, true, std::nullopt, QString(), QString(), 0},
         livre,
         "Escolha um cartão para ver o limite disponível.",
         "texto_fraco"},
        {"limite que falhou",
         {QStringLiteral("Sumiu"), true, true, std::nullopt, QString(), QStringLiteral("10"), 0},
         std::nullopt,
         "Não consegui calcular o limite deste cartão.",
         "vermelho"},
        {"compra nova cai na fatura seguinte",
         {CARTOES[0], true, true, cartao_8_15(), QStringLiteral("10/09/2026"), QStringLiteral("100"), 0},
         livre,
         "Cai na fatura que vence 15/10/2026 | Limite livre: R$ 600,00 | A lançar: R$ 100,00 | Após salvar: R$ 500,00",
         "verde"},
        {"editando: sem fatura e o pago guardado sai do que lanca",
         {CARTOES[0], true, false, cartao_8_15(), QStringLiteral("10/09/2026"), QStringLiteral("300"), 120},
         livre,
         "Limite livre: R$ 600,00 | A lançar: R$ 180,00 | Após salvar: R$ 420,00",
         "verde"},
        {"outra categoria com cartao nao fala de fatura",
         {CARTOES[0], false, true, cartao_8_15(), QStringLiteral("10/09/2026"), QStringLiteral("10"), 0},
         livre,
         "Limite livre: R$ 600,00 | A lançar: R$ 10,00 | Após salvar: R$ 590,00",
         "verde"},
        {"fica negativo",
         {CARTOES[0], true, true, std::nullopt, QStringLiteral("10/09/2026"), QStringLiteral("80,50"), 0},
         estourado,
         "Limite livre: R$ 50,00 | A lançar: R$ 80,50 | Após salvar: R$ -30,50  (fica negativo -- pode salvar assim "
         "mesmo)",
         "vermelho"},
        {"exatamente zero fica verde",
         {CARTOES[0], true, true, std::nullopt, QString(), QStringLiteral("50"), 0},
         estourado,
         "Limite livre: R$ 50,00 | A lançar: R$ 50,00 | Após salvar: R$ 0,00",
         "verde"},
        {"total ainda sendo digitado conta como zero",
         {CARTOES[0], true, true, cartao_8_15(), QStringLiteral("10/09"), QStringLiteral("12,"), 0},
         livre,
         "Limite livre: R$ 600,00 | A lançar: R$ 12,00 | Após salvar: R$ 588,00",
         "verde"},
    };
    // EXPECT lets the loop carry on after a mismatch, so one run reports the failing rows together
    // and still reaches the line that releases the clock.
    for (const auto& caso : casos) {
        const LinhaInformativa l = linha_limite(caso.entrada, caso.limite);
        EXPECT_EQ(l.texto, QString::fromUtf8(caso.texto)) << caso.nome;
        EXPECT_EQ(l.cor, QString::fromUtf8(caso.cor)) << caso.nome;
    }
    // The pinned date is shared by the whole process; left in place it would leak into the tests
    // that run after this one.
    relogio::liberar();
}

// The count is read leniently while the user types: blank, unreadable, zero or negative text
// becomes 1 and "3,9" is cut down to 3. Saving is stricter and refuses text such as "tres" with a
// message.
TEST(DespesaParcelas, QuantidadeEEstimativa) {
    struct {
        const char* texto;
        int esperado;
    } quantidades[] = {{"", 1}, {"0", 1}, {"abc", 1}, {"-3", 1}, {"1", 1}, {"3", 3}, {"3,9", 3}, {"12", 12}};
    // The raw text goes in the failure message, since these rows have no name of their own.
    for (const auto& q : quantidades) EXPECT_EQ(quantidade_parcelas(QString::fromUtf8(q.texto)), q.esperado) << q.texto;

    // Three instalments are given but the box is not ticked, so the hint is shown instead of a
    // sum.
    EXPECT_EQ(texto_estimativa(QStringLiteral("300"), 3, 0, false),
              QStringLiteral("Marque parcelado pra dividir o valor total automaticamente entre as parcelas."));
    // Ticked this time, but with a single instalment there is nothing to divide, so the same hint
    // comes back and the 2% rate is ignored.
    EXPECT_EQ(texto_estimativa(QStringLiteral("300"), 1, 2, true),
              QStringLiteral("Marque parcelado pra dividir o valor total automaticamente entre as parcelas."));
    // Without interest the total is split evenly, 300 / 3 = 100. Money is written with a decimal
    // comma but the rate with a dot, and the expected text holds both.
    EXPECT_EQ(texto_estimativa(QStringLiteral("300"), 3, 0, true),
              QStringLiteral("Estimativa: 3x de R$ 100,00 | Total com juros: R$ 300,00 | Juros parcelado: 0.00% a.m."));
    // 1.000 x 1.1^2 = 1.210, a third of which is 403,33.
    EXPECT_EQ(
        texto_estimativa(QStringLiteral("1.000,00"), 3, 10, true),
        QStringLiteral("Estimativa: 3x de R$ 403,33 | Total com juros: R$ 1.210,00 | Juros parcelado: 10.00% a.m."));
}

// The arguments are the box as it stands now, whether the stored expense was already confirmed,
// and its stored date. A date is shown when the box is ticked and there is a stored one; a ticked
// box without it says the confirmation happens on saving, even for an expense stored as confirmed.
TEST(DespesaOk, LinhaDoOk) {
    EXPECT_EQ(texto_ok(false, true, QStringLiteral("2026-09-01")), QStringLiteral("Ainda não confirmado."));
    EXPECT_EQ(texto_ok(true, true, QStringLiteral("2026-09-01")), QStringLiteral("Confirmado em 01/09/2026"));
    EXPECT_EQ(texto_ok(true, false, QString()), QStringLiteral("Confirmado agora, ao salvar."));
    EXPECT_EQ(texto_ok(true, true, QString()), QStringLiteral("Confirmado agora, ao salvar."));
}

// The preview functions take the evaluator as a parameter, so these cases run without a database:
// the lambda decides whether a formula works or fails.
TEST(DespesaFormula, Previas) {
    // Returns 200 for whatever it is given, except that text with "abc" throws Erro, the way a bad
    // formula is reported.
    const auto avaliar = [](const QString& f) -> std::optional<double> {
        if (f.contains(QLatin1String("abc"))) throw Erro(QStringLiteral("Não reconheci 'abc' na fórmula."));
        return 200.0;
    };
    // Spaces alone count as no formula. The value stays empty, which tells the caller to keep the
    // typed total and not to overwrite it with zero.
    const PreviaFormula vazia = previa_formula(QStringLiteral("  "), avaliar);
    EXPECT_EQ(vazia.linha.texto, QStringLiteral("Sem fórmula: usa o valor total digitado."));
    EXPECT_FALSE(vazia.valor);
    // The leading "=" is part of the text handed over. A result fills both the line and the value,
    // here 200.
    const PreviaFormula ok = previa_formula(QStringLiteral("=saldo*10%"), avaliar);
    EXPECT_EQ(ok.linha.texto, QStringLiteral("Valor calculado: R$ 200,00"));
    EXPECT_EQ(ok.linha.cor, QStringLiteral("verde"));
    EXPECT_EQ(ok.valor, 200.0);
    // The exception stops inside the preview: its message becomes the red line and no value is
    // returned, so half-typed formulas don't interrupt the dialog.
    const PreviaFormula ruim = previa_formula(QStringLiteral("=abc"), avaliar);
    EXPECT_EQ(ruim.linha.texto, QStringLiteral("Não reconheci 'abc' na fórmula."));
    EXPECT_EQ(ruim.linha.cor, QStringLiteral("vermelho"));
    EXPECT_FALSE(ruim.valor);

    // The second preview follows the same three outcomes with shorter texts and returns just the
    // line, without a value.
    EXPECT_EQ(previa_formula_despesa(QString(), avaliar).texto, QStringLiteral("Sem fórmula - valor fixo."));
    EXPECT_EQ(previa_formula_despesa(QStringLiteral("=1"), avaliar).texto, QStringLiteral("= R$ 200,00"));
    EXPECT_EQ(previa_formula_despesa(QStringLiteral("=abc"), avaliar).cor, QStringLiteral("vermelho"));

    // Text meant for an input box has no currency sign or thousands dot, so 1234.5 gives
    // "1234,50".
    EXPECT_EQ(valor_no_campo(200), QStringLiteral("200,00"));
    EXPECT_EQ(valor_no_campo(1234.5), QStringLiteral("1234,50"));
    // Rounding to cents leaves a negative zero here; the sign must go, or the field would show
    // "-0,00".
    EXPECT_EQ(valor_no_campo(-0.001), QStringLiteral("0,00"));
}

// Names are trimmed, blanks dropped and the rest sorted. "Cartão" comes out once although the
// stored names contain it too.
TEST(DespesaQuemPagou, OpcoesSemRepetidosComCartao) {
    EXPECT_EQ(opcoes_quem_pagou({QStringLiteral("Mamãe"), QStringLiteral(" Papai "), QStringLiteral(""),
                                 QStringLiteral("Cartão"), QStringLiteral("Ana")}),
              (QStringList{QStringLiteral("Ana"), QStringLiteral("Cartão"), QStringLiteral("Mamãe"),
                           QStringLiteral("Papai")}));
}

// ---- saving ----

namespace {

// The lookup that the save plan calls to turn the card's name into its closing day, due day and
// rate. It knows one card by its exact name and returns nothing for others.
std::optional<CartaoEscolha> achar_cartao(const QString& nome) {
    if (nome == cartao_8_15().nome) return cartao_8_15();
    return std::nullopt;
}

// A valid new expense outside the Cartão category, from which tests change one or two fields. The
// spaces around the name are deliberate, since the plan has to trim them, and the status keeps the
// struct's default.
CamposDespesa campos_basicos() {
    CamposDespesa c;
    c.nome = QStringLiteral("  Mercado ");
    c.categoria = QStringLiteral("Diversos");
    c.total = QStringLiteral("250,40");
    c.data = QStringLiteral("20/09/2026");
    return c;
}

// The expense as stored before an edit. Priority, instalment number and group hold unusual values
// so that a plan which filled in defaults instead of carrying them over would be noticed.
DespesaGuardada guardada(double pago, const QString& status, bool confirmado = false) {
    DespesaGuardada g;
    g.impressao = {7, QStringLiteral("2026-01-01T10:00:00"), QStringLiteral("Mercado")};
    g.pago = pago;
    g.status = status;
    g.prioridade = QStringLiteral("Alta");
    g.parcela_atual = 2;
    g.grupo_parcelamento = QStringLiteral("abc123abc123");
    g.confirmado = confirmado;
    // The date goes with the mark: an expense that isn't confirmed has an empty one.
    g.confirmado_em = confirmado ? QStringLiteral("2026-08-01") : QString();
    return g;
}

}  // namespace

// A plan turns the dialog's texts into typed data and picks which store operation to run. No
// stored expense is passed, so this is a new one, and without instalments it is a single row.
TEST(DespesaSalvar, NovaUnicaComQuemPagouEOk) {
    CamposDespesa c = campos_basicos();
    c.status = QStringLiteral("Pago no Dinheiro");
    c.quem_pagou = QStringLiteral(" Mamãe ");
    c.confirmado = true;
    c.formula = QStringLiteral(" =saldo*10% ");
    c.juros = QStringLiteral("0,5");
    const PlanoDespesa p = plano_salvar_despesa(c, std::nullopt, achar_cartao);
    EXPECT_EQ(p.caminho, CaminhoDespesa::unica);
    EXPECT_EQ(p.dados.nome, QStringLiteral("Mercado"));
    EXPECT_DOUBLE_EQ(p.dados.total, 250.40);
    EXPECT_DOUBLE_EQ(p.dados.pago, 250.40) << "a paid status pays the total";
    EXPECT_EQ(p.dados.venc, QStringLiteral("2026-09-20"));
    // The form has not set a priority, so a new expense gets "Média"; an edit keeps the stored
    // one.
    EXPECT_EQ(p.dados.prio, QStringLiteral("Média"));
    EXPECT_DOUBLE_EQ(p.dados.juros, 0.5);
    EXPECT_EQ(p.dados.quem_pagou, QStringLiteral("Mamãe"));
    EXPECT_EQ(p.dados.confirmado, true);
    // The formula travels beside the data, trimmed, and not inside it. The total stays at the
    // typed 250,40, as the plan does not evaluate formulas.
    EXPECT_EQ(p.formula, QStringLiteral("=saldo*10%"));
}

// The typed date means two things: for a new card purchase it is the day of purchase, from which
// the due date is worked out, and for an edit it is the due date itself.
TEST(DespesaSalvar, CompraNovaNoCartaoVaiParaOVencimentoDaFatura) {
    CamposDespesa c = campos_basicos();
    c.categoria = QStringLiteral("Cartão");
    c.cartao = cartao_8_15().nome;
    c.data = QStringLiteral("10/09/2026");
    PlanoDespesa p = plano_salvar_despesa(c, std::nullopt, achar_cartao);
    // Day 10 is past the closing day 8, so the purchase goes to the bill due on the 15th of the
    // next month.
    EXPECT_EQ(p.dados.venc, QStringLiteral("2026-10-15"));
    EXPECT_DOUBLE_EQ(p.dados.pago, 0);

    // Editing the same purchase keeps the typed date as its due date.
    p = plano_salvar_despesa(c, guardada(0, QStringLiteral("Pendente")), achar_cartao);
    // Were the bill rule applied again on an edit, saving an expense due on 15/10 would push it to
    // 15/11, and further on with another save.
    EXPECT_EQ(p.dados.venc, QStringLiteral("2026-09-10"));
    EXPECT_DOUBLE_EQ(p.dados.juros_parcelado_mes, 2.5) << "the card's instalment rate goes with the edit";
}

// With the box ticked and more than one instalment the plan asks for a series. The card rule still
// sets the first due date: day 5 comes before the closing day 8, so it is 15/09.
TEST(DespesaSalvar, SerieDeParcelas) {
    CamposDespesa c = campos_basicos();
    c.categoria = QStringLiteral("Cartão");
    c.cartao = cartao_8_15().nome;
    c.data = QStringLiteral("05/09/2026");
    c.status = QStringLiteral("Pago no Dinheiro");
    c.parcelado = true;
    c.parcelas = QStringLiteral("3");
    c.quem_pagou = QStringLiteral("Ana");
    c.confirmado = true;
    const PlanoDespesa p = plano_salvar_despesa(c, std::nullopt, achar_cartao);
    EXPECT_EQ(p.caminho, CaminhoDespesa::serie);
    EXPECT_EQ(p.dados.parcelas, 3);
    // A paid status pays the whole total, not one instalment's share of it.
    EXPECT_DOUBLE_EQ(p.dados.pago, 250.40);
    EXPECT_EQ(p.dados.venc, QStringLiteral("2026-09-15"));
    EXPECT_FALSE(p.dados.quem_pagou) << "who paid and the OK mark are not the series'";
    EXPECT_FALSE(p.dados.confirmado);

    // The box is still ticked, so the count alone decides here.
    c.parcelas = QStringLiteral("1");
    EXPECT_EQ(plano_salvar_despesa(c, std::nullopt, achar_cartao).caminho, CaminhoDespesa::unica)
        << "one instalment is one expense";
}

// Statuses form two groups, paid (cash or card) and open (pending, to be split on the card, won't
// pay). Moving inside a group keeps the stored payment, so a partial 80 survives; open to paid
// raises it to the total 250,40, and paid to open clears it to 0.
TEST(DespesaSalvar, EdicaoGuardaOPagoSalvoQuandoNaoTrocaDeGrupo) {
    struct {
        const char* nome;
        double pago_guardado;
        const char* status_guardado;
        const char* status_novo;
        double pago_esperado;
    } casos[] = {
        {"pagamento de fatura aplicado fica", 80, "Pendente", "Pendente", 80},
        {"aberto para outro aberto fica", 80, "Pendente", "Parcelar Cartão", 80},
        {"aberto para nao vou pagar fica", 80, "Pendente", "Não vou pagar", 80},
        {"aberto para pago paga tudo", 80, "Pendente", "Pago no Cartão", 250.40},
        {"pago para aberto zera", 250.40, "Pago no Dinheiro", "Pendente", 0},
        {"pago para outro pago fica", 250.40, "Pago no Dinheiro", "Pago no Cartão", 250.40},
    };
    for (const auto& caso : casos) {
        CamposDespesa c = campos_basicos();
        c.status = QString::fromUtf8(caso.status_novo);
        // Passing a stored expense is what makes the plan an edit. Its old status is compared with
        // the new one to decide on the paid amount.
        const PlanoDespesa p = plano_salvar_despesa(
            c, guardada(caso.pago_guardado, QString::fromUtf8(caso.status_guardado)), achar_cartao);
        EXPECT_EQ(p.caminho, CaminhoDespesa::edicao) << caso.nome;
        EXPECT_DOUBLE_EQ(p.dados.pago, caso.pago_esperado) << caso.nome;
        // The dialog's fields set none of these three here, so they must come from the stored row;
        // losing the group would detach the instalment from its series.
        EXPECT_EQ(p.dados.prio, QStringLiteral("Alta")) << caso.nome;
        EXPECT_EQ(p.dados.parcela_atual, 2) << caso.nome;
        EXPECT_EQ(p.dados.grupo_parcelamento, QStringLiteral("abc123abc123")) << caso.nome;
    }
}

// An empty value means "leave the mark alone", which differs from false, "remove it". Sending true
// for an expense already confirmed would ask for a new confirmation and put its original date at
// risk.
TEST(DespesaSalvar, EdicaoSoMandaOOkQuandoEleMuda) {
    struct {
        const char* nome;
        bool guardado;
        bool marcado;
        std::optional<bool> esperado;
    } casos[] = {
        {"marcado continua marcado: a data fica", true, true, std::nullopt},
        {"desmarcado continua desmarcado", false, false, std::nullopt},
        {"marcou agora", false, true, true},
        {"desmarcou", true, false, false},
    };
    for (const auto& caso : casos) {
        CamposDespesa c = campos_basicos();
        c.confirmado = caso.marcado;
        const PlanoDespesa p =
            plano_salvar_despesa(c, guardada(0, QStringLiteral("Pendente"), caso.guardado), achar_cartao);
        EXPECT_EQ(p.dados.confirmado, caso.esperado) << caso.nome;
    }
}

// Each row spoils one field of an otherwise valid form and expects the exact sentence for it. The
// date has two sentences, as it is a due date or a purchase date depending on the category, and
// the huge total is readable but out of range, so it isn't called invalid.
TEST(DespesaSalvar, RecusasComAFraseDoCampo) {
    struct {
        const char* nome;
        const char* campo;
        const char* valor;
        const char* categoria;
        const char* frase;
    } casos[] = {
        {"total que nao le", "total", "doze", "Diversos",
         "Valor total inválido. Digite um valor em reais, como 1.234,56."},
        {"total enorme", "total", "9.999.999.999.999,00", "Diversos", "Valor fora do limite aceito."},
        {"vencimento", "data", "31/02/2026", "Diversos", "Vencimento inválido. Use o formato DD/MM/AAAA."},
        {"data da compra", "data", "2026-09-10", "Cartão", "Data da compra inválida. Use o formato DD/MM/AAAA."},
        {"cartao exigido", "cartao", "  ", "Cartão",
         "Categoria Cartão exige um cartão relacionado. Escolha um cartão ou clique em '+ Criar cartão'."},
        {"juros", "juros", "x", "Diversos", "Juros ao dia inválido. Digite um número, como 0,33."},
        {"parcelas demais", "parcelas", "5000", "Diversos",
         "Quantidade de parcelas inválida. Digite um número inteiro de 1 a 420."},
        {"parcelas que nao leem", "parcelas", "tres", "Diversos",
         "Quantidade de parcelas inválida. Digite um número inteiro de 1 a 420."},
    };
    for (const auto& caso : casos) {
        CamposDespesa c = campos_basicos();
        c.categoria = QString::fromUtf8(caso.categoria);
        // A known card and two instalments keep the form valid in the Cartão category and with the
        // box ticked, so the refusal comes from the spoiled field.
        c.cartao = cartao_8_15().nome;
        c.parcelado = true;
        c.parcelas = QStringLiteral("2");
        const QString campo = QString::fromUtf8(caso.campo);
        const QString valor = QString::fromUtf8(caso.valor);
        if (campo == QLatin1String("total")) c.total = valor;
        if (campo == QLatin1String("data")) c.data = valor;
        if (campo == QLatin1String("cartao")) c.cartao = valor;
        if (campo == QLatin1String("juros")) c.juros = valor;
        if (campo == QLatin1String("parcelas")) c.parcelas = valor;
        // Written out instead of EXPECT_THROW because the message has to be compared too. Reaching
        // the line after the call means the bad value was accepted.
        try {
            plano_salvar_despesa(c, std::nullopt, achar_cartao);
            ADD_FAILURE() << caso.nome << ": accepted";
        } catch (const Erro& e) {
            EXPECT_EQ(e.mensagem(), QString::fromUtf8(caso.frase)) << caso.nome;
        }
    }
}
