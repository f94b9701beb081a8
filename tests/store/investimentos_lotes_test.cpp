// Investment lots: adding and editing with their rules, valuation, the cached
// recalculation, the RDB position, investing from a balance and the summaries.
#include "store/investimentos_apoio.h"

#include "market/coleta_online.h"
#include "market/tesouro.h"
#include "market/tipos_investimento.h"

#include <cmath>

using namespace ourivel;
using namespace ourivel::teste;

namespace ci = ourivel::col_investimentos;

namespace {

// Taken from the function itself, so a change in the wording of the tax notice reaches the
// expected texts too, and only the notes after it are spelled out in the tests.
const QString AVISO_RENDA_FIXA = aviso_tributario_investimento(QStringLiteral("CDB"));

// A lot row as a caller may hold it: some columns, values as texts or numbers.
db::Linha linha_de(const std::vector<std::pair<QString, QVariant>>& campos) {
    // Names and values travel in two parallel vectors, so both must be filled in the same pass:
    // the value at position i belongs to the name at position i. A column not given is absent from
    // the row, which is how the valuation test leaves out dates, quotes or quantities.
    std::vector<QString> nomes;
    std::vector<QVariant> valores;
    for (const auto& [nome, valor] : campos) {
        nomes.push_back(nome);
        valores.push_back(valor);
    }
    // The row takes its column names through a shared pointer to a constant vector, so this local
    // list is copied into one that outlives the function.
    return db::Linha(std::make_shared<const std::vector<QString>>(nomes), valores);
}

// Runs on the fixture's two accounts, Ana with 1000 and Bia with 500, and on its user Ana. The
// tests name lots by literal ids, so they rely on numbering from 1 in the order of insertion and
// on no test seeing the lots of another.
class LotesTeste : public InvestimentosTeste {
protected:
    // Lots are valued as they are added, so this has to run before the lot is created. A 0 counts
    // as an indicator that is not there: with Selic at 0 and CDI at 14.8, a lot without a rate is
    // estimated by the CDI.
    void indicadores(double selic, double cdi) {
        b().set_indicador(QStringLiteral("selic_anual"), selic);
        b().set_indicador(QStringLiteral("cdi_anual"), cdi);
    }
    // A fixed-income lot of 1000 with a typed yield.
    qint64 renda_fixa(const QString& tipo, const QString& nome, const QString& data, const QString& rentabilidade,
                      double taxa, double quantidade = 0, const QString& vencimento = QString()) {
        // Average price is left unset and the amount is fixed at 1000, so an expected value reads
        // directly as the growth: 12 % over one year gives 1120. Leaving out the maturity makes
        // the lot's name the only place that tells its year.
        DadosInvestimento d;
        d.tipo = tipo;
        d.nome = nome;
        d.quantidade = quantidade;
        d.valor_aplicado = 1000;
        d.taxa_anual = taxa;
        d.data_aplicacao = data;
        d.rentabilidade_tipo = rentabilidade;
        d.vencimento = vencimento;
        d.conta_vinculada = CONTA_ANA;
        return b().adicionar_investimento(d);
    }
};

}  // namespace

TEST_F(LotesTeste, RegrasDoCadastro) {
    // Input and stored form side by side. A yield kind that does not suit the type is replaced: a
    // CDB given the Tesouro kind falls back to "% do CDI", and a Tesouro or FII gets its online
    // kind whatever was asked. Type and ticker are trimmed and brought to one spelling, " FIIs "
    // to "FII" and " mxrf11 " to "MXRF11", and an empty type becomes "Outro".
    const struct {
        const char* nome;
        const char* tipo;
        const char* ticker;
        const char* rentabilidade;
        const char* tipo_guardado;
        const char* ticker_guardado;
        const char* rentabilidade_guardada;
    } casos[] = {
        {"CDB sem rentabilidade", "CDB", "", "", "CDB", "", "% do CDI"},
        {"CDB com rentabilidade de Tesouro", "CDB", "", "Tesouro Direto online", "CDB", "", "% do CDI"},
        {"CDB ao ano", "CDB", "", "% ao ano", "CDB", "", "% ao ano"},
        {"Tesouro é sempre online", "Tesouro IPCA+ / Híbrido", "", "% ao ano", "Tesouro IPCA+ / Híbrido", "",
         "Tesouro Direto online"},
        {"FII da grafia antiga", " FIIs ", " mxrf11 ", "% do CDI", "FII", "MXRF11", "Cotação online"},
        {"outro tipo", "", "", "", "Outro", "", "Manual"},
    };
    for (const auto& caso : casos) {
        // Applied amount and date are left out on purpose, so that the defaults have to fill them:
        // 10 units at 10 give 100, and the date becomes the test clock's day, 2026-06-20.
        DadosInvestimento d;
        d.tipo = QString::fromUtf8(caso.tipo);
        d.nome = QStringLiteral("  Lote  ");
        d.ticker = QString::fromUtf8(caso.ticker);
        d.quantidade = 10;
        d.preco_medio = 10;
        d.taxa_anual = 11;
        d.rentabilidade_tipo = QString::fromUtf8(caso.rentabilidade);
        const db::Linha l = lido(b().adicionar_investimento(d));
        EXPECT_EQ(l.texto(ci::TIPO), QString::fromUtf8(caso.tipo_guardado)) << caso.nome;
        EXPECT_EQ(l.texto(ci::TICKER), QString::fromUtf8(caso.ticker_guardado)) << caso.nome;
        EXPECT_EQ(l.texto(ci::RENTABILIDADE_TIPO), QString::fromUtf8(caso.rentabilidade_guardada)) << caso.nome;
        EXPECT_EQ(l.texto(ci::NOME), QStringLiteral("Lote")) << caso.nome;
        EXPECT_EQ(l.real(ci::VALOR_APLICADO), 100) << caso.nome << ": quantidade x preço médio";
        EXPECT_EQ(l.real(ci::RENTABILIDADE_VALOR), 11) << caso.nome;
        EXPECT_EQ(l.texto(ci::DATA_APLICACAO), QStringLiteral("2026-06-20")) << caso.nome;
        // Tax class and notice are derived from the stored type, not from the typed one, so " FIIs
        // " is expected to get what "FII" gets.
        EXPECT_EQ(l.texto(ci::CLASSE_TRIBUTARIA), tributacao_padrao_por_tipo(l.texto(ci::TIPO))) << caso.nome;
        EXPECT_EQ(l.texto(ci::OBSERVACAO), aviso_tributario_investimento(l.texto(ci::TIPO))) << caso.nome;
        EXPECT_EQ(l.texto(ci::CRIADO_POR), QStringLiteral("Ana")) << caso.nome;
    }

    // Editing: an empty yield kind is "% ao ano" outside variable income.
    const qint64 id = renda_fixa(QStringLiteral("CDB"), QStringLiteral("CDB X"), QStringLiteral("2026-01-10"),
                                 QStringLiteral("% do CDI"), 100);
    // No yield kind is given here. The same gap gives "% do CDI" when a CDB is added, so the two
    // paths have different defaults and must not be merged without care.
    DadosInvestimento d;
    d.tipo = QStringLiteral("CDB");
    d.nome = QStringLiteral("CDB X");
    d.valor_aplicado = 1500;
    d.taxa_anual = 13;
    d.conta_vinculada = CONTA_BIA;
    // Changing the user between adding and editing lets the two author columns be told apart: the
    // edit must write Bia as the last editor and keep Ana as the creator.
    b().usuario_atual = QStringLiteral("Bia");
    b().atualizar_investimento(id, d);
    const db::Linha e = lido(id);
    EXPECT_EQ(e.texto(ci::RENTABILIDADE_TIPO), QStringLiteral("% ao ano"));
    EXPECT_EQ(e.real(ci::VALOR_APLICADO), 1500);
    EXPECT_EQ(e.texto(ci::CONTA_VINCULADA), CONTA_BIA);
    EXPECT_EQ(e.texto(ci::ATUALIZADO_POR), QStringLiteral("Bia"));
    EXPECT_EQ(e.texto(ci::CRIADO_POR), QStringLiteral("Ana"));
}

TEST_F(LotesTeste, CadastroRecusadoNaoGravaNada) {
    // Gives the edits below an existing lot, id 1, to aim at. Without it they would be refused for
    // a missing lot and the rule under test would not be reached.
    lote(QStringLiteral("CDB"), QStringLiteral("CDB X"), QString(), 0, 1000, QStringLiteral("2026-01-10"));
    // Starts from data that would be accepted, a CDB of 100, and lets the caller spoil one thing,
    // so each refusal can only come from the rule its case names.
    const auto com = [](auto ajuste) {
        DadosInvestimento d;
        d.tipo = QStringLiteral("CDB");
        d.nome = QStringLiteral("CDB Y");
        d.valor_aplicado = 100;
        ajuste(d);
        return d;
    };
    // The sentences are compared whole, so they are part of the contract with the screens. NaN
    // needs a rule of its own: any "less than zero" comparison with it is false, so the checks for
    // negative numbers would let it through.
    const struct {
        const char* nome;
        DadosInvestimento dados;
        const char* mensagem;
    } casos[] = {
        {"sem nome", com([](DadosInvestimento& d) { d.nome = QStringLiteral("   "); }),
         "Informe o nome do investimento."},
        {"bolsa sem ticker", com([](DadosInvestimento& d) { d.tipo = QStringLiteral("FII"); }),
         "Para bolsa/cripto, informe o ticker/código. Ex: PETR4, MXRF11, AAPL34, AAPL, BTC."},
        {"renda fixa sem valor", com([](DadosInvestimento& d) { d.valor_aplicado = 0; }),
         "Informe o valor aplicado em renda fixa/Tesouro."},
        {"valor negativo", com([](DadosInvestimento& d) { d.valor_aplicado = -100; }),
         "O valor aplicado não pode ser negativo."},
        {"quantidade negativa", com([](DadosInvestimento& d) { d.quantidade = -1; }),
         "A quantidade não pode ser negativa."},
        {"preço negativo", com([](DadosInvestimento& d) { d.preco_medio = -1; }),
         "O preço médio não pode ser negativo."},
        {"valor que não é número", com([](DadosInvestimento& d) { d.valor_aplicado = std::nan(""); }),
         "Quantidade, preço, valor e taxa precisam ser números."},
    };
    for (const auto& caso : casos) {
        espera_recusa([&] { b().adicionar_investimento(caso.dados); }, QString::fromUtf8(caso.mensagem), caso.nome);
        // Only adding is held to the amount rule here; the edit is left out of this case, so the
        // test says nothing about saving a fixed-income lot with amount 0.
        if (QByteArray(caso.nome) != "renda fixa sem valor")
            espera_recusa([&] { b().atualizar_investimento(1, caso.dados); }, QString::fromUtf8(caso.mensagem),
                          caso.nome);
    }
    // The data is valid and only lot 1 exists, so id 7 is the sole reason to refuse.
    espera_recusa([&] { b().atualizar_investimento(7, com([](DadosInvestimento&) {})); },
                  QStringLiteral("Investimento não encontrado."), "editar um lote que não existe");
}

TEST_F(LotesTeste, ValorBrutoELiquidoPorGrupo) {
    using L = std::vector<std::pair<QString, QVariant>>;
    // Worked through for the first case: the gain is 10, IOF takes 66 % of it, 6.60, and income
    // tax takes 22.5 % of the remaining 3.40, 0.765, which leaves 1002.635. IOF comes off before
    // income tax; the other order would give another net value. A loss pays no tax, so gross and
    // net are equal, as with 980 and 900.
    const struct {
        const char* nome;
        L campos;
        double bruto;
        double liquido;
    } casos[] = {
        {"CDB de 10 dias valendo 1010: IOF 66 % e IR 22,5 %",
         {{ci::TIPO, "CDB"},
          {ci::VALOR_APLICADO, 1000.0},
          {ci::VALOR_ATUAL, 1010.0},
          {ci::DATA_APLICACAO, "2026-06-10"}},
         1010,
         1002.635},
        {"Tesouro marcado abaixo do aplicado",
         {{ci::TIPO, "Tesouro Prefixado / Pré-fixado"},
          {ci::VALOR_APLICADO, 1000.0},
          {ci::VALOR_ATUAL, 980.0},
          {ci::DATA_APLICACAO, "2025-01-10"}},
         980,
         980},
        {"FII com cotação: IR 20 %",
         {{ci::TIPO, "FII"}, {ci::VALOR_APLICADO, 1000.0}, {ci::QUANTIDADE, 10.0}, {ci::PRECO_ATUAL, 120.0}},
         1200,
         1160},
        {"ação: IR 15 %",
         {{ci::TIPO, "Ação BR"}, {ci::VALOR_APLICADO, 1000.0}, {ci::QUANTIDADE, 10.0}, {ci::PRECO_ATUAL, 120.0}},
         1200,
         1170},
        {"ação em queda, pela cotação",
         {{ci::TIPO, "Ação BR"}, {ci::VALOR_APLICADO, 1000.0}, {ci::QUANTIDADE, 10.0}, {ci::COTACAO_ATUAL, 90.0}},
         900,
         900},
        {"outro tipo sem valor atual", {{ci::TIPO, "Outro"}, {ci::VALOR_APLICADO, 500.0}}, 500, 500},
        {"números ilegíveis contam 0",
         {{ci::TIPO, "Outro"}, {ci::VALOR_APLICADO, "abc"}, {ci::VALOR_ATUAL, "nan"}, {ci::QUANTIDADE, "n/d"}},
         0,
         0},
        {"data ilegível conta 0 dias",
         {{ci::TIPO, "CDB"}, {ci::VALOR_APLICADO, 1000.0}, {ci::VALOR_ATUAL, 1100.0}, {ci::DATA_APLICACAO, "ontem"}},
         1100,
         1077.5},
        {"ação sem nada além do aplicado", {{ci::TIPO, "ETF"}, {ci::VALOR_APLICADO, 300.0}}, 300, 300},
    };
    for (const auto& caso : casos) {
        // These rows are built in memory and not saved, so both methods must work from the columns
        // they are handed, missing or unreadable ones included. An unreadable date counts as 0
        // days and charges no IOF: a gain of 100 loses only 22.5 % and gives 1077.5.
        const db::Linha l = linha_de(caso.campos);
        // Gross value comes from the current amount or from quantity times price, as in 10 x 120 =
        // 1200, and falls back to the applied amount when there is neither. For an FII the gain of
        // 200 then pays 20 %, 40, and for a share 15 %, 30.
        EXPECT_NEAR(b().investimento_valor_bruto(l), caso.bruto, 1e-9) << caso.nome;
        EXPECT_NEAR(b().investimento_valor_atual(l), caso.liquido, 1e-9) << caso.nome;
    }
}

TEST_F(LotesTeste, RecalculoDaRendaFixa) {
    // All lots run from 2025-06-20 to the test clock's 2026-06-20, 365 days, which puts them in
    // the 17.5 % band: at 12 % the gain is 120 and the tax 21. A rate of 0 means none was typed,
    // and the estimate then tries the Selic first, the CDI second, and otherwise stays at the
    // applied 1000.
    const struct {
        const char* nome;
        double selic, cdi;
        const char* rentabilidade;
        double taxa;
        double bruto;
        double imposto;
        double taxa_usada;
        const char* nota;  // empty: no note beyond the tax notice
    } casos[] = {
        {"12 % ao ano por um ano: IR 17,5 %", 14.9, 14.8, "% ao ano", 12, 1120, 21, 12, ""},
        {"100 % do CDI", 14.9, 14.8, "% do CDI", 100, 1148, 25.9, 14.8, ""},
        {"sem rentabilidade, pela Selic", 14.9, 14.8, "% do CDI", 0, 1149, 26.075, 14.9,
         " ATENÇÃO: este investimento está sem rentabilidade cadastrada, então o valor está sendo estimado pela SELIC "
         "(14.90% a.a.) só para não ficar parado. Edite e informe a taxa real (ex.: 100% do CDI) para o cálculo ficar "
         "correto."},
        {"sem rentabilidade nem Selic, pelo CDI", 0, 14.8, "% ao ano", 0, 1148, 25.9, 14.8,
         " ATENÇÃO: este investimento está sem rentabilidade cadastrada, então o valor está sendo estimado pelo CDI "
         "(14.80% a.a.) só para não ficar parado. Edite e informe a taxa real (ex.: 100% do CDI) para o cálculo ficar "
         "correto."},
        {"sem nenhum indicador buscado fica no aplicado", 0, 0, "% do CDI", 0, 1000, 0, 0, ""},
    };
    for (const auto& caso : casos) {
        indicadores(caso.selic, caso.cdi);
        const qint64 id = renda_fixa(QStringLiteral("CDB"), QStringLiteral("CDB X"), QStringLiteral("2025-06-20"),
                                     QString::fromUtf8(caso.rentabilidade), caso.taxa);
        // No recalculation is asked for: adding the lot must already have stored the estimates
        // read here.
        const db::Linha l = lido(id);
        EXPECT_NEAR(l.real(ci::VALOR_ATUAL), caso.bruto, 1e-6) << caso.nome;
        EXPECT_NEAR(l.real(ci::IMPOSTO_ESTIMADO), caso.imposto, 1e-6) << caso.nome;
        // IOF only touches gains redeemed within the first 30 days, so after a year it has to be
        // exactly 0.
        EXPECT_EQ(l.real(ci::IOF_ESTIMADO), 0) << caso.nome;
        EXPECT_NEAR(l.real(ci::RENDIMENTO_BRUTO_ESTIMADO), caso.bruto - 1000, 1e-6) << caso.nome;
        EXPECT_NEAR(l.real(ci::RENDIMENTO_LIQUIDO_ESTIMADO), caso.bruto - 1000 - caso.imposto, 1e-6) << caso.nome;
        EXPECT_NEAR(l.real(ci::TAXA_ATUAL), caso.taxa_usada, 1e-9) << caso.nome;
        // The comparison is in percentage points, the rate used less the Selic: 12 - 14.9 = -2.9.
        // For a lot valued by the Selic itself it is 0.
        EXPECT_NEAR(l.real(ci::SELIC_COMPARACAO), caso.taxa_usada - caso.selic, 1e-9) << caso.nome;
        EXPECT_EQ(l.texto(ci::OBSERVACAO), AVISO_RENDA_FIXA + QString::fromUtf8(caso.nota)) << caso.nome;
        // Computing the net value from the saved row has to agree with the stored gross less the
        // stored tax, or the lists and the lot's own columns would show different amounts.
        EXPECT_NEAR(b().investimento_valor_atual(l), caso.bruto - caso.imposto, 1e-6) << caso.nome;
        // Removes the lot before the next case changes the indicators, so each case starts without
        // lots from the ones before.
        b().excluir_investimento(id);
    }
}

// The recalculation writes the tax notice once and keeps every note that is
// not its own: an automatic price, a contracted rate found, money invested
// from a balance, the RDB warning, what the person typed.
TEST_F(LotesTeste, RecalculoGuardaAsNotasEAvisaUmaVez) {
    // Only the Selic is set and the lot below has no rate, which is what brings out the estimate's
    // warning that a later edit must clear.
    b().set_indicador(QStringLiteral("selic_anual"), 14.9);
    const QString notas = QStringLiteral(
        "Corretora XP, conta 123. Investido a partir do saldo Ana - Nubank. Taxa contratada localizada no Tesouro "
        "Transparente em 19/06/2026: 7.12% a.a.");
    DadosInvestimento d;
    d.tipo = QStringLiteral("CDB");
    d.nome = QStringLiteral("CDB sem taxa");
    d.valor_aplicado = 1000;
    d.data_aplicacao = QStringLiteral("2026-01-10");
    d.observacao = notas;
    const qint64 id = b().adicionar_investimento(d);
    // Expected order in the field: tax notice, then the person's notes unchanged, then the
    // estimate's warning. The recalculation has to recognise its own sentences inside this text,
    // so their wording is what it can find again later.
    const QString primeira = lido(id).texto(ci::OBSERVACAO);
    EXPECT_TRUE(primeira.startsWith(AVISO_RENDA_FIXA + u' ' + notas + QStringLiteral(" ATENÇÃO: este investimento")))
        << qPrintable(primeira);

    // Again, with the rate typed in and another type: its notice replaces the
    // old one, the estimate's note goes, the person's notes stay.
    d.observacao = primeira;
    // The whole text goes back in as an edit form would send it, notice and warning included. If
    // the recalculation simply added to it, each save would make the field longer.
    d.rentabilidade_tipo = QStringLiteral("% ao ano");
    d.taxa_anual = 12;
    d.tipo = QStringLiteral("Outro");
    // Saving as "Outro" and then again as "CDB" makes the notice change twice. A notice of either
    // type left behind would show up in the exact comparison at the end.
    b().atualizar_investimento(id, d);
    d.tipo = QStringLiteral("CDB");
    d.observacao = lido(id).texto(ci::OBSERVACAO);
    b().atualizar_investimento(id, d);
    // One more pass over a lot that is already up to date: it still reports the lot as revalued,
    // and it must not repeat the notice.
    EXPECT_TRUE(b().recalcular_investimento(lido(id)));
    EXPECT_EQ(lido(id).texto(ci::OBSERVACAO), AVISO_RENDA_FIXA + u' ' + notas);
}

TEST_F(LotesTeste, TesouroPeloCacheEPelaSelicMaisOSpread) {
    // Base for the post-fixed bonds: a contracted spread is added to it, so 15 + 0.1 = 15.1 and
    // 1000 becomes 1151 in a year.
    b().set_indicador(QStringLiteral("selic_anual"), 15);
    // The lots carry no maturity date, so the year in their name has to lead to the bond: "Tesouro
    // Selic 2031" finds the one due 01/03/2031, while 2045 finds none.
    b().salvar_tesouro_cache({
        TituloTesouro{QStringLiteral("Tesouro Selic"), QStringLiteral("01/03/2031"), QStringLiteral("19/06/2026"), 0.09,
                      17654.32, QStringLiteral("Tesouro Transparente")},
        TituloTesouro{QStringLiteral("Tesouro IPCA+"), QStringLiteral("15/05/2035"), QStringLiteral("19/06/2026"), 7.12,
                      2345.67, QStringLiteral("Tesouro Transparente")},
    });
    const QString um_ano = QStringLiteral("2025-06-20");
    const QString selic = QStringLiteral("Tesouro Selic / Pós-fixado");
    const QString ipca = QStringLiteral("Tesouro IPCA+ / Híbrido");
    // The typed rate of a Selic bond is read by its size: 0.1 is a spread over the Selic, but 13.5
    // is taken as the full yearly rate and gives 1135, not 15 + 13.5. An IPCA+ lot with a quantity
    // is valued at the cached price, 0.5 x 2345.67 = 1172.835; without one it grows by its
    // contracted 6.5 % to 1065.
    const struct {
        const char* nome;
        QString tipo;
        const char* lote;
        double taxa;
        double quantidade;
        double bruto;
        double taxa_usada;
        double preco;
        const char* contratada;  // the cache note's end, or empty without a cached bond
    } casos[] = {
        {"Selic com spread contratado", selic, "Tesouro Selic 2031", 0.1, 0, 1151, 15.1, 17654.32, "SELIC + 0.10"},
        {"Selic sem taxa contratada: a do cache", selic, "Tesouro Selic 2031", 0, 0, 1150.9, 15.09, 17654.32,
         "SELIC + 0.00"},
        {"Selic sem título no cache", selic, "Tesouro Selic 2045", 0.1, 0, 1151, 15.1, 0, ""},
        {"taxa anual de versão antiga num Selic", selic, "Tesouro Selic 2045", 13.5, 0, 1135, 13.5, 0, ""},
        {"IPCA+ com quantidade, pelo preço do cache", ipca, "Tesouro IPCA+ 2035", 6.5, 0.5, 1172.835, 7.12, 2345.67,
         "6.50"},
        {"IPCA+ sem quantidade, pela taxa contratada", ipca, "Tesouro IPCA+ 2035", 6.5, 0, 1065, 6.5, 2345.67, "6.50"},
    };
    for (const auto& caso : casos) {
        const qint64 id =
            renda_fixa(caso.tipo, QString::fromUtf8(caso.lote), um_ano, QString(), caso.taxa, caso.quantidade);
        const db::Linha l = lido(id);
        EXPECT_NEAR(l.real(ci::VALOR_ATUAL), caso.bruto, 1e-6) << caso.nome;
        EXPECT_NEAR(l.real(ci::TAXA_ATUAL), caso.taxa_usada, 1e-9) << caso.nome;
        // The cached price is stored even where it does not set the value, as for the IPCA+ lot
        // without a quantity. With no matching bond it stays 0.
        EXPECT_EQ(l.real(ci::PRECO_ATUAL), caso.preco) << caso.nome;
        const QString obs = l.texto(ci::OBSERVACAO);
        // The note shows what was contracted, not what was used: without a typed rate it ends in
        // "SELIC + 0.00" although the value was worked out with the cached 0.09. A lot with no
        // bond in the cache must not carry the cache note at all.
        if (*caso.contratada)
            EXPECT_TRUE(
                obs.endsWith(QStringLiteral("Taxa contratada: %1% a.a.").arg(QString::fromUtf8(caso.contratada))))
                << caso.nome << ": " << qPrintable(obs);
        else
            EXPECT_FALSE(obs.contains(QStringLiteral("Tesouro atual em cache"))) << caso.nome;
        // A Tesouro lot without a typed rate still has a source for its rate, the Selic plus the
        // cached spread, so the missing-rate warning must stay out.
        EXPECT_FALSE(obs.contains(QStringLiteral("ATENÇÃO"))) << caso.nome;
        b().excluir_investimento(id);
    }
}

TEST_F(LotesTeste, OrdemDeExibicaoEExclusaoRenumerada) {
    // Inserted out of display order on purpose, so neither the order of ids nor the dates alone
    // could pass. The two "CDB A" lots go in with the later date first, to show that the date
    // decides between equal names.
    lote(QStringLiteral("Cripto"), QStringLiteral("BTC"), QStringLiteral("BTC"), 0.1, 30000,
         QStringLiteral("2025-01-01"));
    lote(QStringLiteral("FIIs"), QStringLiteral("MXRF11"), QStringLiteral("MXRF11"), 100, 1000,
         QStringLiteral("2025-02-01"));
    lote(QStringLiteral("Outro"), QStringLiteral("Consórcio"), QString(), 0, 500, QStringLiteral("2025-01-01"));
    lote(QStringLiteral("CDB"), QStringLiteral("CDB B"), QString(), 0, 1000, QStringLiteral("2025-03-01"));
    lote(QStringLiteral("Tesouro IPCA+ / Híbrido"), QStringLiteral("Tesouro IPCA+ 2035"), QString(), 0, 1000,
         QStringLiteral("2025-01-01"));
    lote(QStringLiteral("CDB"), QStringLiteral("CDB A"), QString(), 0, 1000, QStringLiteral("2025-05-01"));
    lote(QStringLiteral("CDB"), QStringLiteral("CDB A"), QString(), 0, 1000, QStringLiteral("2025-04-01"));
    lote(QStringLiteral("Ação BR"), QStringLiteral("PETR4"), QStringLiteral("PETR4"), 10, 300,
         QStringLiteral("2025-01-01"));

    // Only name and month are kept, enough to tell all eight lots apart. Fixed income and Tesouro
    // come first, then FII, shares, crypto and the rest.
    QStringList ordem;
    for (const db::Linha& l : b().listar_investimentos())
        ordem << l.texto(ci::NOME) + u'@' + l.texto(ci::DATA_APLICACAO).left(7);
    EXPECT_EQ(ordem, (QStringList{"CDB A@2025-04", "CDB A@2025-05", "CDB B@2025-03", "Tesouro IPCA+ 2035@2025-01",
                                  "MXRF11@2025-02", "PETR4@2025-01", "BTC@2025-01", "Consórcio@2025-01"}));

    // Id 3 is "Consórcio", from the middle of the table. The lots after it move down by one, so
    // ids 1 to 8 become 1 to 7 without a gap and the next lot gets 8. An id held from before a
    // deletion may therefore point to another lot.
    b().excluir_investimento(3);
    EXPECT_EQ(contar(QStringLiteral("investimentos")), 7);
    EXPECT_EQ(escalar(QStringLiteral("SELECT max(id) FROM investimentos")).toLongLong(), 7);
    EXPECT_FALSE(escalar(QStringLiteral("SELECT 1 FROM investimentos WHERE nome = 'Consórcio'")).isValid());
    EXPECT_EQ(lote(QStringLiteral("CDB"), QStringLiteral("CDB C"), QString(), 0, 10, QString()), 8);
}

TEST_F(LotesTeste, PosicaoRdbDaConta) {
    // A negative amount is a redemption. With no position to take from, it must neither fail nor
    // create an empty or negative lot.
    b().ajustar_investimento_rdb(CONTA_ANA, -50, QStringLiteral("2026-06-01"));
    EXPECT_EQ(contar(QStringLiteral("investimentos")), 0) << "resgate sem posição não faz nada";

    // Each account has one RDB lot: the first deposit creates it and the next adds to it, 300 +
    // 200 = 500, keeping the first date. Bia's deposit must open a second lot and leave Ana's
    // alone.
    b().ajustar_investimento_rdb(CONTA_ANA, 300, QStringLiteral("2026-06-01"));
    b().ajustar_investimento_rdb(CONTA_ANA, 200, QStringLiteral("2026-06-10"));
    b().ajustar_investimento_rdb(CONTA_BIA, 80, QStringLiteral("2026-06-10"));
    ASSERT_EQ(contar(QStringLiteral("investimentos")), 2);
    const db::Linha ana = lido(1);
    EXPECT_EQ(ana.texto(ci::NOME), QStringLiteral("RDB - Ana - Nubank"));
    EXPECT_EQ(ana.texto(ci::TIPO), QStringLiteral("CDB"));
    EXPECT_EQ(ana.texto(ci::CONTA_VINCULADA), CONTA_ANA);
    EXPECT_EQ(ana.texto(ci::DATA_APLICACAO), QStringLiteral("2026-06-01"));
    EXPECT_EQ(ana.real(ci::VALOR_APLICADO), 500);
    // The position counts as a single unit, so average price and applied amount have to move
    // together.
    EXPECT_EQ(ana.real(ci::PRECO_MEDIO), 500);
    EXPECT_EQ(ana.real(ci::QUANTIDADE), 1);
    EXPECT_TRUE(ana.texto(ci::OBSERVACAO).contains(QStringLiteral("ATENÇÃO: defina a rentabilidade (% do CDI)")));

    // Takes out more than the 500 held. The amount stops at 0 and the lot stays in the table with
    // its id.
    b().ajustar_investimento_rdb(CONTA_ANA, -800, QStringLiteral("2026-06-15"));
    EXPECT_EQ(lido(1).real(ci::VALOR_APLICADO), 0) << "nunca negativo";
    EXPECT_EQ(lido(1).real(ci::PRECO_MEDIO), 0);
}

TEST_F(LotesTeste, AplicarComSaldoEmUmaUnidade) {
    // The account is given only here and not in the lot's own data; the linked account checked
    // further down has to come from this field.
    AplicacaoComSaldo a;
    a.conta = CONTA_ANA;
    a.investimento.tipo = QStringLiteral("CDB");
    a.investimento.nome = QStringLiteral("CDB Banco X");
    a.investimento.quantidade = 1;
    a.investimento.preco_medio = 1000;
    a.investimento.valor_aplicado = 1000;
    a.investimento.taxa_anual = 100;
    a.investimento.data_aplicacao = QStringLiteral("2026-06-19");

    // Each refusal starts from a fresh copy with one thing wrong. The comparison covers all
    // tables, so a balance already reduced when the lot is refused would be caught.
    auto recusada = a;
    recusada.investimento.nome.clear();
    espera_recusa([&] { b().aplicar_investimento_com_saldo(recusada); },
                  QStringLiteral("Informe o nome do investimento."), "lote recusado devolve o saldo");
    recusada = a;
    // Quantity times price still gives 1000, so the refusal proves that the typed amount is the
    // one checked against the balance, down to the cent.
    recusada.investimento.valor_aplicado = 1000.01;
    espera_recusa([&] { b().aplicar_investimento_com_saldo(recusada); },
                  QStringLiteral("Saldo insuficiente em Ana - Nubank. Disponível: R$ 1.000,00"), "um centavo a mais");
    recusada = a;
    recusada.conta = QStringLiteral("Conta que não existe");
    espera_recusa([&] { b().aplicar_investimento_com_saldo(recusada); },
                  QStringLiteral("Banco de origem não encontrado."), "conta de origem inexistente");
    recusada = a;
    recusada.investimento.valor_aplicado = -5;
    espera_recusa([&] { b().aplicar_investimento_com_saldo(recusada); },
                  QStringLiteral("Digite o valor aplicado para descontar do saldo."), "valor negativo");
    recusada = a;
    // Earnings are a separate balance: the account holds 1000, but none of it came from dividends,
    // so nothing is available.
    recusada.com_proventos = true;
    espera_recusa([&] { b().aplicar_investimento_com_saldo(recusada); },
                  QStringLiteral("Saldo de proventos insuficiente em Ana - Nubank. Disponível: R$ 0,00"),
                  "sem proventos na conta");

    // Takes exactly the whole balance, the limit that must still pass. All the refusals before it
    // left the 1000 untouched, and the lot, the balance and the ledger entry have to follow from
    // this one call.
    const qint64 id = b().aplicar_investimento_com_saldo(a);
    EXPECT_EQ(saldo(CONTA_ANA), 0);
    const db::Linha l = lido(id);
    EXPECT_EQ(l.texto(ci::CONTA_VINCULADA), CONTA_ANA);
    EXPECT_EQ(l.real(ci::VALOR_APLICADO), 1000);
    // The newest row by id is this operation's entry, whatever was logged before it.
    const auto m = conn().consultar_um(QStringLiteral("SELECT * FROM movimentacoes ORDER BY id DESC LIMIT 1"));
    EXPECT_EQ(m->texto(col_movimentacoes::TIPO), QStringLiteral("Aplicação em investimento"));
    EXPECT_EQ(m->texto(col_movimentacoes::DESCRICAO), QStringLiteral("Aplicação em CDB Banco X"));
    EXPECT_EQ(m->texto(col_movimentacoes::ORIGEM), CONTA_ANA);
    EXPECT_EQ(m->texto(col_movimentacoes::DESTINO), QStringLiteral("CDB Banco X"));
    EXPECT_EQ(m->real(col_movimentacoes::VALOR), 1000);
    EXPECT_EQ(m->texto(col_movimentacoes::OBSERVACAO),
              QStringLiteral("Data da aplicação: 19/06/2026 | Tipo: CDB | Valor bruto aplicado: R$ 1.000,00 | Saldo "
                             "anterior: R$ 1.000,00 | Saldo após aplicação: R$ 0,00"));
    // The day's snapshot must already count the withdrawal: Ana's 0 plus Bia's 500.
    EXPECT_EQ(escalar(QStringLiteral("SELECT saldo_total FROM historico WHERE data = '2026-06-20'")).toDouble(), 500);

    // The balances screen writes its own ledger entry.
    a.conta = CONTA_BIA;
    a.investimento.valor_aplicado = 200;
    // Filled by position, so the order has to follow the declaration of the struct. When a
    // movement is supplied it replaces the generated one; the ledger must then hold this note and
    // not the text with dates and balances.
    a.movimento = DadosMovimentacao{QStringLiteral("Aplicação em investimento"),
                                    QStringLiteral("Aplicação em CDB"),
                                    200,
                                    CONTA_BIA,
                                    QStringLiteral("CDB"),
                                    QString(),
                                    QStringLiteral("Valor saiu do saldo e foi lançado em investimentos.")};
    b().aplicar_investimento_com_saldo(a);
    EXPECT_EQ(saldo(CONTA_BIA), 300);
    EXPECT_EQ(escalar(QStringLiteral("SELECT observacao FROM movimentacoes ORDER BY id DESC LIMIT 1")).toString(),
              QStringLiteral("Valor saiu do saldo e foi lançado em investimentos."));
}

TEST_F(LotesTeste, ResumosETotais) {
    lote(QStringLiteral("FII"), QStringLiteral("MXRF11"), QStringLiteral("MXRF11"), 100, 1000,
         QStringLiteral("2025-01-10"));
    lote(QStringLiteral("FII"), QStringLiteral("Maxi Renda"), QStringLiteral("mxrf11"), 50, 500,
         QStringLiteral("2025-03-05"), CONTA_BIA);
    lote(QStringLiteral("Outro"), QStringLiteral("Consórcio"), QString(), 0, 300, QStringLiteral("2025-01-01"),
         QString());
    // Only Ana's lot gets the quote, although Bia's has the same ticker: 100 x 12 = 1200, a gain
    // of 200, and 20 % of it, 40, leaves 1160. Bia's stays at its applied 500.
    b().atualizar_cotacao_investimento(1, 12, QStringLiteral("Yahoo MXRF11.SA BRL"));  // 1200, IR 40

    // Lots with one ticker are joined across accounts, names and letter case, so 100 and 50 units
    // become one line of 150. The group's current value is the sum of the net values, not of the
    // gross ones.
    const std::vector<ResumoInvestimento> grupos = b().investimentos_agrupados();
    ASSERT_EQ(grupos.size(), 2u);
    EXPECT_EQ(grupos[0].nome, QStringLiteral("MXRF11"));
    EXPECT_EQ(grupos[0].quantidade, 150);
    EXPECT_EQ(grupos[0].aplicado, 1500);
    EXPECT_NEAR(grupos[0].atual, 1160 + 500, 1e-9);
    EXPECT_EQ(grupos[1].tipo, QStringLiteral("Outro"));
    // The filter has to accept the other spelling of the type as well, since the lots are stored
    // as "FII".
    EXPECT_EQ(b().investimentos_agrupados(QStringLiteral("FIIs")).size(), 1u);

    EXPECT_NEAR(b().total_investimentos_atual(), 1160 + 500 + 300, 1e-9);
    // A lot without an account must not drop out of the sum, so it gets a line of its own: 1160 +
    // 500 + 300 is the same 1960 as the total. Ana comes before Bia here although Bia's lot is
    // first in display order.
    const ValoresPorConta contas = b().investimentos_por_conta();
    ASSERT_EQ(contas.size(), 3u);
    EXPECT_EQ(contas[0], std::make_pair(CONTA_ANA, 1160.0));
    EXPECT_EQ(contas[1], std::make_pair(CONTA_BIA, 500.0));
    EXPECT_EQ(contas[2], std::make_pair(QStringLiteral("Sem conta vinculada"), 300.0));

    // Every write takes the day's snapshot with the lots at net value.
    EXPECT_NEAR(
        escalar(QStringLiteral("SELECT investimento_total FROM historico WHERE data = '2026-06-20'")).toDouble(), 1960,
        1e-9);
    // In display order: "MAXI RENDA" before "MXRF11" among the lots of MXRF11.
    const std::vector<InvestimentoValorado> valorados = b().listar_investimentos_valorados();
    ASSERT_EQ(valorados.size(), 3u);
    EXPECT_EQ(valorados[0].lote.texto(ci::NOME), QStringLiteral("Maxi Renda"));
    EXPECT_EQ(valorados[1].bruto, 1200);
    EXPECT_EQ(valorados[1].liquido, 1160);
    EXPECT_EQ(valorados[2].liquido, 300);
}

TEST_F(LotesTeste, CotacaoDeBdrForaDeEscala) {
    // Average price is 1060 / 10 = 106, the yardstick against which the quote below looks about
    // four times too high.
    lote(QStringLiteral("BDR"), QStringLiteral("AAPL34"), QStringLiteral("AAPL34"), 10, 1060,
         QStringLiteral("2025-01-10"));
    b().atualizar_cotacao_investimento(1, 435, QStringLiteral("Yahoo AAPL34.SA BRL"));
    db::Linha l = lido(1);
    // 435 / 4 = 108.75, close to the average price, and 10 units of it give 1087.50. The source
    // text is kept as received; the correction is told only in the note.
    EXPECT_EQ(l.real(ci::COTACAO_ATUAL), 108.75);
    EXPECT_EQ(l.real(ci::VALOR_ATUAL), 1087.5);
    EXPECT_EQ(l.texto(ci::FONTE_ATUALIZACAO), QStringLiteral("Yahoo AAPL34.SA BRL"));
    EXPECT_TRUE(l.texto(ci::OBSERVACAO).endsWith(QStringLiteral("ajustada por fator 4.")))
        << qPrintable(l.texto(ci::OBSERVACAO));
    // A quote in scale takes the note away.
    b().atualizar_cotacao_investimento(1, 110, QStringLiteral("Yahoo AAPL34.SA BRL"));
    l = lido(1);
    EXPECT_EQ(l.real(ci::VALOR_ATUAL), 1100);
    EXPECT_EQ(l.texto(ci::OBSERVACAO), aviso_tributario_investimento(QStringLiteral("BDR")));
    // A negative quote is refused with an error and not stored as a value.
    EXPECT_THROW(b().atualizar_cotacao_investimento(1, -1, QString()), Erro);
}

// Opening the screen revalues every lot; when nothing changed since, that
// must not wait for another window that is saving.
TEST_F(LotesTeste, RecalculoEmDiaNaoPedeATrava) {
    b().set_indicador(QStringLiteral("selic_anual"), 14.9);
    renda_fixa(QStringLiteral("CDB"), QStringLiteral("CDB X"), QStringLiteral("2025-06-20"), QStringLiteral("% ao ano"),
               12);
    lote(QStringLiteral("Ação BR"), QStringLiteral("PETR4"), QStringLiteral("PETR4"), 10, 300,
         QStringLiteral("2025-01-01"));
    lote(QStringLiteral("Outro"), QStringLiteral("Consórcio"), QString(), 0, 500, QStringLiteral("2025-01-01"));

    // A second connection holds the write lock, as a window in the middle of saving would. SQLite
    // still lets others read, so the calls below succeed only if they find nothing to write before
    // asking for the lock.
    db::Conexao outra(caminho());
    outra.executar_script(QStringLiteral("BEGIN IMMEDIATE"));
    // Counts the lots that were revalued, not the rows written: the CDB and the share make 2 even
    // when nothing has changed, and "Outro" is left out.
    EXPECT_EQ(b().recalcular_investimentos(), 2);
    EXPECT_TRUE(b().recalcular_investimento(lido(1)));
    EXPECT_FALSE(b().recalcular_investimento(lido(3))) << "outro tipo não é reavaliado";
    // Has to come before the clock moves on, because the next recalculation does write and would
    // otherwise meet the lock.
    outra.executar_script(QStringLiteral("ROLLBACK"));

    // A day later the CDB is worth more, and that is written.
    relogio::fixar(QDateTime(QDate(2026, 6, 21), QTime(9, 0)));
    const double antes = lido(1).real(ci::VALOR_ATUAL);
    EXPECT_EQ(b().recalcular_investimentos(), 2);
    EXPECT_GT(lido(1).real(ci::VALOR_ATUAL), antes);
    // The recalculation also has to take the new day's snapshot, with the total after the change
    // and not the one before.
    EXPECT_NEAR(
        escalar(QStringLiteral("SELECT investimento_total FROM historico WHERE data = '2026-06-21'")).toDouble(),
        b().total_investimentos_atual(), 1e-9);
}

// Two windows on one file: a lot chosen in this one, renumbered by the other.
TEST_F(LotesTeste, LoteEscolhidoQueMudouEmOutraJanela) {
    for (const char* nome : {"CDB A", "CDB B", "CDB C", "CDB D", "CDB E"})
        lote(QStringLiteral("CDB"), QString::fromUtf8(nome), QString(), 0, 100, QStringLiteral("2026-01-10"));
    // Taken before the other window acts, as the list on screen would hold them: lots 3 and 5 as
    // they look now. The id alone is not enough, since after the deletion 3 is "CDB D" and 5 no
    // longer exists.
    const Banco::ImpressaoInvestimento c = Banco::impressao_investimento(lido(3));
    const Banco::ImpressaoInvestimento e = Banco::impressao_investimento(lido(5));
    {
        // A second instance on the same file, closed at the end of the block. Deleting lot 1 turns
        // B, C, D and E into lots 1 to 4.
        Banco outra(caminho());
        outra.excluir_investimento(1);
    }
    DadosInvestimento d;
    d.tipo = QStringLiteral("CDB");
    d.nome = QStringLiteral("CDB C editado");
    d.valor_aplicado = 100;
    const QString mudou = QStringLiteral("Essa linha mudou em outra janela. A lista foi recarregada; escolha de novo.");
    // The three calls must compare the lot with what was seen before touching it. Going by the id,
    // each would have hit "CDB D".
    espera_recusa([&] { b().atualizar_investimento(c, d); }, mudou, "editar");
    espera_recusa([&] { b().excluir_investimento(c); }, mudou, "excluir");
    espera_recusa([&] { b().resgatar_investimento_fifo(c, 10, 0, CONTA_ANA); }, mudou, "resgatar");
    espera_recusa(
        [&] {
            // The first lot is read afresh and valid, the second is stale. Both have to be checked
            // before or within one unit of work, because the valid one must not be deleted alone.
            b().excluir_investimentos({Banco::impressao_investimento(lido(1)), e});
        },
        mudou, "excluir vários com um deles mudado");

    // Read again: the rows of one table row (lots "CDB C" and "CDB E", ids 2
    // and 4 now) are deleted exactly, whatever the renumbering.
    b().excluir_investimentos({Banco::impressao_investimento(lido(2)), Banco::impressao_investimento(lido(4))});
    QStringList nomes;
    for (const db::Linha& l : b().listar_investimentos()) nomes << l.texto(ci::NOME);
    EXPECT_EQ(nomes, (QStringList{"CDB B", "CDB D"}));
    // With a fresh reading the edit goes through. Lot 1 is "CDB B" by now, so the new name lands
    // on that one.
    b().atualizar_investimento(Banco::impressao_investimento(lido(1)), d);
    EXPECT_EQ(lido(1).texto(ci::NOME), QStringLiteral("CDB C editado"));
}

// The apply half of a refresh with what a worker would have fetched: one
// transaction in which a lot that fails is a line of its own and the others
// are written.
TEST_F(LotesTeste, AplicarOQueOTrabalhadorTrouxe) {
    lote(QStringLiteral("Ação BR"), QStringLiteral("PETR4"), QStringLiteral("PETR4"), 10, 300,
         QStringLiteral("2025-01-01"));
    lote(QStringLiteral("Ação BR"), QStringLiteral("VALE3"), QStringLiteral("VALE3"), 10, 600,
         QStringLiteral("2025-01-01"));
    lote(QStringLiteral("CDB"), QStringLiteral("CDB X"), QString(), 0, 1000, QStringLiteral("2025-06-20"));
    // Two shares give two quotes and two dividend lookups. The CDB asks for neither, as its value
    // depends on the indicators.
    const PedidoAtualizacaoOnline pedido = b().pedido_atualizacao_online(AlcanceOnline::Tudo);
    ASSERT_EQ(pedido.cotacoes.size(), 2u);
    ASSERT_EQ(pedido.proventos.size(), 2u);
    EXPECT_TRUE(pedido.indicadores && pedido.tesouro);

    // A mixed result put together by hand, with no network: a Selic that arrived, a CDI without a
    // value, a Tesouro fetch with no bonds, and a quote of 40 for each share.
    ColetaOnline c;
    c.selic = IndicadorOnline{14.9, QStringLiteral("BCB SGS - 19/06/2026"), QStringLiteral("Selic: 14.90% a.a.")};
    c.cdi = IndicadorOnline{std::nullopt, QString(), QStringLiteral("CDI não atualizado: sem resposta.")};
    c.tesouro = TesouroColetado{{}, QStringLiteral("sem resposta.")};
    for (const char* t : {"PETR4", "VALE3"})
        c.cotacoes.push_back({QString::fromLatin1(t), QStringLiteral("Ação BR"), QString::fromLatin1(t) + ".SA",
                              ResultadoCotacao{40.0, QStringLiteral("Yahoo ") + t + ".SA BRL"},
                              QString::fromLatin1(t) + ".SA"});
    // Makes the write of one lot fail inside the database. ABORT undoes only the failing statement
    // and leaves the transaction open, which is what allows the other lots to be saved. It is
    // created after the lots, so that adding them is not disturbed.
    conn().executar_script(
        QStringLiteral("CREATE TRIGGER recusar_vale BEFORE UPDATE ON investimentos "
                       "WHEN NEW.ticker = 'VALE3' BEGIN SELECT RAISE(ABORT, 'recusado'); END"));
    const ResultadoAtualizacaoOnline r = b().aplicar_atualizacao_online(c, AlcanceOnline::Tudo);
    // The indicators report through the messages even when one fails, so the CDI's failure is
    // expected here and not among the errors.
    EXPECT_EQ(r.mensagens, (QStringList{"Selic: 14.90% a.a.", "CDI não atualizado: sem resposta."}));
    ASSERT_EQ(r.erros.size(), 2);
    EXPECT_EQ(r.erros[0], QStringLiteral("Tesouro Direto: sem resposta."));
    EXPECT_TRUE(r.erros[1].startsWith(QStringLiteral("VALE3: "))) << qPrintable(r.erros[1]);
    // PETR4 and the CDB. The refused VALE3 is not counted and keeps its 600, where the quote would
    // have made it 10 x 40 = 400.
    EXPECT_EQ(r.atualizados, 2);
    EXPECT_EQ(lido(1).real(ci::VALOR_ATUAL), 400);
    EXPECT_EQ(lido(2).real(ci::VALOR_ATUAL), 600);
    // Proves the order inside the call: the indicators are saved before the fixed-income lots are
    // recalculated, or this lot would have had no rate to use.
    EXPECT_NEAR(lido(3).real(ci::TAXA_ATUAL), 14.9, 1e-9) << "o CDB sem taxa, pela Selic que acabou de chegar";
    // The snapshot has to include the refused lot at its old value, so that it matches what the
    // lots add up to now.
    EXPECT_NEAR(
        escalar(QStringLiteral("SELECT investimento_total FROM historico WHERE data = '2026-06-20'")).toDouble(),
        b().total_investimentos_atual(), 1e-9);
}
