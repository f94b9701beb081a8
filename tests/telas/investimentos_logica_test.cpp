// What the investments screen and its dialogs compute, without a window:
// the asset table's grouping, order and texts, the form's look and reading
// per type, the ticker rules, the apply, redeem and invest-from-balance
// readings, the redeem header and preview on a real store, the charts' data.
#include "ui/screens/investimentos_logica.h"
#include "common/relogio.h"
#include "common/valores.h"
#include "market/tesouro.h"
#include "store/acesso_direto.h"
#include "store/colunas_banco.h"
#include "ui/estilo.h"

#include "apoio/impressao_qt.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <memory>

using namespace ourivel;

namespace ci = ourivel::col_investimentos;

namespace {

// One row of input for the asset table. The tests fill it by position inside braces, so the field
// order is part of every row below and a new field belongs at the end. The defaults let a row stop
// early: {"FII", "Fundo", "abcd11.sa", "", "", ANA} leaves the amounts and rates at zero.
struct Lote {
    QString tipo = QString();
    QString nome = QString();
    QString ticker = QString();
    QString vencimento = QString();
    QString data = QString();
    QString conta = QString();
    double aplicado = 0;
    double quantidade = 0;
    double bruto = 0;
    double liquido = 0;
    double rentabilidade = 0;
    double taxa_atual = 0;
};

// Builds the valued lot straight from the row, with gross and net as given instead of computed, so
// the expected totals can be added up by hand from the tables in the tests.
InvestimentoValorado valorado(const Lote& l, qint64 id) {
    InvestimentoValorado v;
    v.lote.definir(ci::ID, id);
    // The id becomes the seconds of the creation time, padded to two digits, so lot 3 is created
    // at 10:00:03. Creation order and id order then agree, and the text stays a valid time up to
    // id 59.
    v.lote.definir(ci::CRIADO_EM, QStringLiteral("2026-01-01T10:00:%1").arg(id, 2, 10, QLatin1Char('0')));
    v.lote.definir(ci::TIPO, l.tipo);
    v.lote.definir(ci::NOME, l.nome);
    v.lote.definir(ci::TICKER, l.ticker);
    v.lote.definir(ci::VENCIMENTO, l.vencimento);
    v.lote.definir(ci::DATA_APLICACAO, l.data);
    v.lote.definir(ci::CONTA_VINCULADA, l.conta);
    v.lote.definir(ci::VALOR_APLICADO, l.aplicado);
    v.lote.definir(ci::QUANTIDADE, l.quantidade);
    // The same rate goes to the yield value and to the annual rate, so a test doesn't depend on
    // which of the two columns the code under test reads.
    v.lote.definir(ci::RENTABILIDADE_VALOR, l.rentabilidade);
    v.lote.definir(ci::TAXA_ANUAL, l.rentabilidade);
    v.lote.definir(ci::TAXA_ATUAL, l.taxa_atual);
    // Tax is the same for every lot: 1.00 of IR and 0.50 of IOF. A total therefore tells how many
    // lots were summed, as six lots must give 6.00 and 3.00.
    v.lote.definir(ci::IMPOSTO_ESTIMADO, 1.0);
    v.lote.definir(ci::IOF_ESTIMADO, 0.5);
    v.bruto = l.bruto;
    v.liquido = l.liquido;
    return v;
}

// Ids start at 1 and follow the order of the rows, which is how a test can expect id_base() to be
// 3 for the third row.
std::vector<InvestimentoValorado> valorados(const std::vector<Lote>& lotes) {
    std::vector<InvestimentoValorado> r;
    qint64 id = 1;
    for (const Lote& l : lotes) r.push_back(valorado(l, id++));
    return r;
}

// Pins the clock to 20 June 2026, 10:30, so "today" and "future" mean the same on every run:
// 21/06/2026 is refused and an empty date becomes 2026-06-20. The clock is shared by the whole
// program, so TearDown must release it for the tests that follow. The aliases below reuse this
// fixture under a suite name of their own.
class ComRelogio : public ::testing::Test {
protected:
    void SetUp() override { relogio::fixar(QDateTime(QDate(2026, 6, 20), QTime(10, 30))); }
    void TearDown() override { relogio::liberar(); }
};

using TabelaDeAtivos = ComRelogio;
using Formulario = ComRelogio;
using Aplicacao = ComRelogio;
using InvestirSaldo = ComRelogio;

// Account labels written as holder, " - ", bank. ResgateNoBanco registers the holder and bank of
// ANA in its store, so the two spellings have to stay in step.
const QString ANA = QStringLiteral("Ana - Nubank");
const QString BIA = QStringLiteral("Bia - Inter");

// Fields as a person fills them, in the order of the form.
CamposInvestimento formulario(const char* tipo, const char* nome, const char* ticker, const char* data,
                              const char* quantidade, const char* valor, const char* rentabilidade = "% do CDI",
                              const char* taxa = "100", const char* vencimento = "", const QString& conta = QString()) {
    // The defaults describe a plain lot at 100 "% do CDI" with no maturity and no account. A row
    // that wants to be accepted has to pass the account, since ler_formulario refuses a lot
    // without one.
    CamposInvestimento c;
    c.tipo = QString::fromUtf8(tipo);
    c.nome = QString::fromUtf8(nome);
    c.ticker = QString::fromUtf8(ticker);
    c.data = QString::fromUtf8(data);
    c.quantidade = QString::fromUtf8(quantidade);
    c.valor = QString::fromUtf8(valor);
    c.rentabilidade_tipo = QString::fromUtf8(rentabilidade);
    c.taxa = QString::fromUtf8(taxa);
    c.vencimento = QString::fromUtf8(vencimento);
    c.conta = conta;
    return c;
}

// The origin comes first because ler_aplicacao looks it up in the list of accounts and balances.
// An empty date stands for today and quantity "0" for not filled in.
CamposAplicacao aplicacao(const QString& origem, const char* tipo, const char* nome, const char* ticker,
                          const char* valor, const char* data = "", const char* quantidade = "0",
                          const char* rentabilidade = "% do CDI", const char* taxa = "100",
                          const char* vencimento = "") {
    CamposAplicacao c;
    c.origem = origem;
    c.tipo = QString::fromUtf8(tipo);
    c.nome = QString::fromUtf8(nome);
    c.ticker = QString::fromUtf8(ticker);
    c.valor = QString::fromUtf8(valor);
    c.data = QString::fromUtf8(data);
    c.quantidade = QString::fromUtf8(quantidade);
    c.rentabilidade_tipo = QString::fromUtf8(rentabilidade);
    c.taxa = QString::fromUtf8(taxa);
    c.vencimento = QString::fromUtf8(vencimento);
    return c;
}

// Has neither an origin nor a yield kind: the account and its balance are handed to
// ler_investir_saldo as arguments, and the kind is settled from the type of the investment.
CamposInvestirSaldo investir(const char* tipo, const char* nome, const char* ticker, const char* valor,
                             const char* data = "", const char* quantidade = "0", const char* taxa = "100",
                             const char* vencimento = "") {
    CamposInvestirSaldo c;
    c.tipo = QString::fromUtf8(tipo);
    c.nome = QString::fromUtf8(nome);
    c.ticker = QString::fromUtf8(ticker);
    c.valor = QString::fromUtf8(valor);
    c.data = QString::fromUtf8(data);
    c.quantidade = QString::fromUtf8(quantidade);
    c.taxa = QString::fromUtf8(taxa);
    c.vencimento = QString::fromUtf8(vencimento);
    return c;
}

}  // namespace

TEST_F(TabelaDeAtivos, LotesDeUmAtivoFormamUmaLinha) {
    // Lots of one asset are kept apart on purpose, so grouping can't rely on neighbours. The CDB
    // lots 1, 3 and 5 share name and maturity, lot 6 differs in maturity alone, and lots 2 and 4
    // are the same share under two names and two spellings of the ticker.
    const auto lotes = valorados({
        {"CDB", "CDB Banco X", "", "2028-01-10", "2026-01-05", ANA, 1000, 0, 1100, 1080, 110},
        {"Ação BR", "PETR4", "petr4.sa", "2027-01-01", "2026-02-01", ANA, 300, 10, 350, 340},
        {"CDB", "CDB Banco X", "", "2028-01-10", "2026-03-05", BIA, 1000, 0, 1050, 1040, 100},
        {"Ação BR", "Petrobras", "PETR4", "", "2026-02-01", ANA, 600, 20, 700, 680},
        {"CDB", "CDB Banco X", "", "2028-01-10", "2026-02-05", ANA, 2000, 0, 2100, 2090, 120},
        {"CDB", "CDB Banco X", "", "2030-01-10", "2026-02-05", ANA, 500, 0, 510, 505, 100},
    });
    // "Todas" is the choice that filters no account. The order test below passes an empty string
    // to the same effect.
    const std::vector<LinhaAtivo> linhas = agrupar_ativos(lotes, QStringLiteral("Todas"));
    // Six lots give three rows: CDB 2028 with three lots, CDB 2030 with one and PETR4 with two.
    // The check is an ASSERT because the code below indexes the rows.
    ASSERT_EQ(linhas.size(), 3u);

    const LinhaAtivo& cdb = linhas[0];
    EXPECT_EQ(texto_nome_ativo(cdb), QStringLiteral("CDB Banco X (3 lotes)"));
    // Three different dates are shown as a count. The PETR4 row has one date shared by its two
    // lots, so there the date itself is shown.
    EXPECT_EQ(texto_data_ativo(cdb), QStringLiteral("3 aplicações"));
    EXPECT_EQ(texto_contas_ativo(cdb), ANA + QStringLiteral(", ") + BIA);
    EXPECT_EQ(cdb.id_base(), 1) << "the first lot in the store's order";
    EXPECT_EQ(cdb.lotes.size(), 3u);
    EXPECT_DOUBLE_EQ(cdb.aplicado, 4000);
    // 1080 + 1040 + 2090, the net amounts of lots 1, 3 and 5. The applied total above is 1000 +
    // 1000 + 2000 in the same way.
    EXPECT_DOUBLE_EQ(cdb.liquido, 4210);
    EXPECT_DOUBLE_EQ(cdb.ir, 3.0);
    // Weighted by the amounts: (110x1000 + 100x1000 + 120x2000) / 4000.
    EXPECT_DOUBLE_EQ(cdb.taxa, 112.5);
    // The net result over the amount applied: (4210 - 4000) / 4000 = 0.0525, written with a
    // decimal comma.
    EXPECT_EQ(texto_percentual(rentabilidade_percentual(cdb.aplicado, cdb.liquido)), QStringLiteral("5,25%"));

    EXPECT_EQ(linhas[1].vencimento, QStringLiteral("2030-01-10")) << "another maturity, another asset";
    const LinhaAtivo& petr = linhas[2];
    EXPECT_EQ(petr.tipo, QStringLiteral("Ação BR"));
    EXPECT_EQ(petr.lotes.size(), 2u) << "shares ignore the maturities typed in";
    EXPECT_EQ(texto_data_ativo(petr), QStringLiteral("01/02/2026")) << "one distinct date";
    // 10 + 20 shares. A whole quantity is shown without decimals in the table, while the redeem
    // header writes eight of them.
    EXPECT_EQ(texto_quantidade(petr.quantidade), QStringLiteral("30"));
    // The footer adds up the rows, not one asset. Applied is 4000 + 500 + 900 = 5400, net is 4210
    // + 505 + 1020 = 5735, and the result is the difference, 335. IR and IOF are the fixed 1.00
    // and 0.50 over six lots.
    EXPECT_EQ(texto_resumo_ativos(linhas),
              QStringLiteral("Aplicado: R$ 5.400,00 | Bruto: R$ 5.810,00 | Líquido estimado: R$ 5.735,00 | "
                             "Resultado líquido: R$ 335,00 | IR: R$ 6,00 | IOF: R$ 3,00"));

    // The account filter works on lots before they are grouped. BIA holds just lot 3, so the CDB
    // row shrinks to that lot, loses the "(3 lotes)" suffix and takes id 3 as its base.
    const std::vector<LinhaAtivo> so_bia = agrupar_ativos(lotes, BIA);
    ASSERT_EQ(so_bia.size(), 1u);
    EXPECT_EQ(texto_nome_ativo(so_bia[0]), QStringLiteral("CDB Banco X"));
    EXPECT_EQ(so_bia[0].id_base(), 3);
    // The first 25 characters end just after the separator, so this compares the applied amount
    // alone: 1000 for the filtered lot, not the 4000 of the whole asset.
    EXPECT_EQ(texto_resumo_ativos(so_bia).left(25), QStringLiteral("Aplicado: R$ 1.000,00 | B"));
}

TEST_F(TabelaDeAtivos, OrdemPorTipoNomeVencimentoEData) {
    // No two of these lots group together, so eight lots give eight rows and the list below shows
    // the order alone. They are entered far from that order, with the type that must come last
    // placed first.
    const auto lotes = valorados({
        {"Outro", "Consórcio", "", "", "2026-01-01", "", 10},
        {"Cripto", "BTC", "BTC", "", "2026-01-01", ANA, 10},
        {"FII", "MXRF11", "MXRF11", "", "2026-01-01", ANA, 10},
        {"Tesouro IPCA+ / Híbrido", "IPCA 2035", "", "2035-05-15", "2026-01-01", ANA, 10},
        {"CDB", "cdb b", "", "2027-01-01", "2026-01-01", ANA, 10},
        {"CDB", "CDB a", "", "2028-01-01", "2026-01-01", ANA, 10},
        {"CDB", "CDB a", "", "2027-01-01", "2026-03-01", ANA, 10},
        {"FIIs", "HGLG11", "HGLG11", "", "", ANA, 10},
    });
    QStringList ordem;
    for (const LinhaAtivo& l : agrupar_ativos(lotes, QString())) ordem << l.nome + u'@' + l.vencimento;
    // Type ranks first: CDB, Treasury, FII, crypto, then "Outro". Inside a type the name decides,
    // then the maturity, so "CDB a" of 2027 precedes "CDB a" of 2028. HGLG11 was saved as "FIIs"
    // and still sorts among the "FII" rows by its name.
    EXPECT_EQ(ordem, (QStringList{"CDB a@2027-01-01", "CDB a@2028-01-01", "cdb b@2027-01-01", "IPCA 2035@2035-05-15",
                                  "HGLG11@", "MXRF11@", "BTC@", "Consórcio@"}));
    const auto linhas = agrupar_ativos(lotes, QString());
    // The last row is the lot saved without an account. Its cell invites the person to link one
    // instead of staying blank.
    EXPECT_EQ(texto_contas_ativo(linhas.back()), QStringLiteral("Vincular conta"));
    EXPECT_EQ(texto_data_ativo(linhas[4]), QString()) << "a lot without a date";
    // The older spelling "FIIs" has a background of its type too. QColor::name() gives lower-case
    // "#rrggbb", so the expected texts must be written in lower case.
    EXPECT_EQ(fundo_do_tipo(QStringLiteral("FIIs")).name(), QStringLiteral("#dffaf0"));
    EXPECT_EQ(fundo_do_tipo(QStringLiteral("Tesouro Selic / Pós-fixado")).name(), QStringLiteral("#f7e7a8"));
    EXPECT_EQ(fundo_do_tipo(QStringLiteral("Outro")).name(), QStringLiteral("#fff7d1"));
}

TEST_F(TabelaDeAtivos, AvisoDeRendaFixaSemRentabilidade) {
    std::vector<Lote> sem;
    // Six lots without a rate, entered out of alphabetical order. The warning sorts the names,
    // lists four and counts the others, hence "A, B, C, D e mais 2".
    for (const char* nome : {"F", "B", "E", "A", "D", "C"}) sem.push_back({"CDB", nome, "", "", "2026-01-01", ANA, 10});
    // Two lots that must stay out of the warning: a share, which isn't fixed income, and a CDB
    // that already has a rate. If either were counted, the text would end in "e mais 3".
    sem.push_back({"Ação BR", "PETR4", "PETR4", "", "2026-01-01", ANA, 10});
    sem.push_back({"CDB", "Com taxa", "", "", "2026-01-01", ANA, 10, 0, 0, 0, 100});
    EXPECT_EQ(texto_aviso_sem_rentabilidade(valorados(sem)),
              QStringLiteral("Defina a rentabilidade destes investimentos de renda fixa para eles renderem "
                             "automaticamente (estão com 0%): A, B, C, D e mais 2.  →  selecione e clique em "
                             "\"Editar\"."));
    // With nothing to warn about the text is empty, which a caller can test before showing the
    // notice.
    EXPECT_EQ(texto_aviso_sem_rentabilidade(valorados({{"CDB", "X", "", "", "", ANA, 1, 0, 0, 0, 100}})), QString());
    // The empty last argument is a Treasury Selic rate that was never fetched. It is spelled out
    // as "não buscado" instead of leaving a gap in the line.
    EXPECT_EQ(texto_indicadores(14.9, 14.8, QString()),
              QStringLiteral("Selic: 14,90% a.a. | CDI: 14,80% a.a. | Tesouro Selic: não buscado"));
    EXPECT_EQ(pergunta_excluir_lotes(2), QStringLiteral("Excluir 2 lote(s)/aplicação(ões) selecionado(s)?"));
}

TEST_F(Formulario, AparenciaEValoresPorTipo) {
    // Each row gives the look of the form for one type, then the yield kind and rate a new lot
    // ends with. The five flags say which fields are shown, in the order ticker, quantity, yield
    // kind, rate, maturity.
    struct {
        const char* nome;
        const char* tipo;
        const char* rotulo_nome;
        bool ticker, quantidade, rentabilidade, taxa, vencimento;
        const char* rentabilidade_final;
        const char* taxa_final;
        const char* dica_comeca;
    } casos[] = {
        {"CDB", "CDB", "Nome do CDB", false, false, true, true, true, "% do CDI", "100", "CDB: informe"},
        {"Tesouro", "Tesouro Prefixado / Pré-fixado", "Nome/ano do título", false, false, false, true, true,
         "Tesouro Direto online", "0", "Tesouro: informe"},
        {"ação", "Ação BR", "Nome do ativo", true, true, false, false, false, "Cotação online", "0", "Bolsa/B3:"},
        {"exterior", "Ação exterior", "Nome do ativo", true, true, false, false, false, "Cotação online", "0",
         "Ação exterior:"},
        {"cripto", "Cripto", "Nome do ativo", true, true, false, false, false, "Cotação online", "0", "Cripto:"},
        {"outro", "Outro", "Nome do investimento", true, true, true, true, true, "Cotação online", "100",
         "Controle manual"},
    };
    for (const auto& caso : casos) {
        const FormaInvestimento f = forma_do_tipo(QString::fromUtf8(caso.tipo));
        EXPECT_EQ(f.rotulo_nome, QString::fromUtf8(caso.rotulo_nome)) << caso.nome;
        EXPECT_EQ(f.ticker, caso.ticker) << caso.nome;
        EXPECT_EQ(f.quantidade, caso.quantidade) << caso.nome;
        EXPECT_EQ(f.rentabilidade, caso.rentabilidade) << caso.nome;
        EXPECT_EQ(f.taxa, caso.taxa) << caso.nome;
        EXPECT_EQ(f.vencimento, caso.vencimento) << caso.nome;
        EXPECT_TRUE(f.dica.startsWith(QString::fromUtf8(caso.dica_comeca))) << caso.nome;

        // Every type starts from the same filled fields, so the results show what the type itself
        // changes. "Cotação online" doesn't suit a CDB or a Treasury bond and must be replaced
        // there, while "Outro" keeps it.
        CamposInvestimento c;
        c.tipo = QString::fromUtf8(caso.tipo);
        c.ticker = QStringLiteral("PETR4");
        c.quantidade = QStringLiteral("7");
        c.rentabilidade_tipo = QStringLiteral("Cotação online");
        // The second argument tells a new lot from one being edited. For a new lot, what was typed
        // in a field the type hides is dropped: the CDB loses "PETR4" and its quantity goes back
        // to "0".
        const CamposInvestimento novo = ajustar_ao_tipo(c, true);
        EXPECT_EQ(novo.rentabilidade_tipo, QString::fromUtf8(caso.rentabilidade_final)) << caso.nome;
        EXPECT_EQ(novo.taxa, QString::fromUtf8(caso.taxa_final)) << caso.nome;
        // Compares two yes/no answers: the ticker must be empty exactly when the type hides that
        // field. The next line does the same for the quantity, whose unfilled value is the text
        // "0" and not an empty one.
        EXPECT_EQ(novo.ticker.isEmpty(), !caso.ticker) << caso.nome;
        EXPECT_EQ(novo.quantidade == QLatin1String("0"), !caso.quantidade) << caso.nome;
        // Editing keeps what the lot has, except the yield kinds a type always sets.
        const CamposInvestimento edicao = ajustar_ao_tipo(c, false);
        EXPECT_EQ(edicao.ticker, c.ticker) << caso.nome;
        EXPECT_EQ(edicao.taxa, c.taxa) << caso.nome;
    }
    // Labels change with the type as well: a Treasury bond asks for the contracted yearly rate,
    // and an FII says its amount may be left out because a quote can supply it.
    EXPECT_EQ(forma_do_tipo(QStringLiteral("Tesouro IPCA+ / Híbrido")).rotulo_taxa,
              QStringLiteral("Taxa contratada % a.a."));
    EXPECT_EQ(forma_do_tipo(QStringLiteral("FII")).rotulo_valor,
              QStringLiteral("Valor aplicado (opcional se buscar cotação)"));
}

TEST_F(Formulario, SugestoesERegraDoTickerENome) {
    // Codes the person already holds are merged with those built in for the type, sorted and
    // without repeats. ABCD11 comes from the argument, and MXRF11 appears once.
    EXPECT_EQ(sugestoes_ticker(QStringLiteral("FII"), {QStringLiteral("ABCD11"), QStringLiteral("MXRF11")}),
              (QStringList{"ABCD11", "HGLG11", "KNRI11", "MXRF11", "VISC11", "XPML11"}));
    // A type without tickers gets no suggestions, even when codes are handed in.
    EXPECT_TRUE(sugestoes_ticker(QStringLiteral("CDB"), {QStringLiteral("X")}).isEmpty());
    // The three ways a lot can stand towards this list: a ticker to clean up, no ticker but a name
    // that is itself a code, and a lot of another type, which is left out.
    const auto lotes = valorados({{"FII", "Fundo", "abcd11.sa", "", "", ANA},
                                  {"FII", "kisu11", "", "", "", ANA},
                                  {"CDB", "CDB", "", "", "", ANA}});
    // Asking for "FIIs" finds lots saved as "FII". "abcd11.sa" loses its suffix and both codes
    // come back in capitals.
    EXPECT_EQ(codigos_do_tipo(lotes, QStringLiteral("FIIs")), (QStringList{"ABCD11", "KISU11"}));

    // The rule runs both ways. A ticker is cleaned and fills an empty name, but a name already
    // written stays. A name shaped like a ticker fills an empty ticker, while "Petrobras" and the
    // digitless "btc" don't. Outside the ticker types nothing changes, not even the case of "xx".
    struct {
        const char* nome;
        const char* tipo;
        const char* ticker;
        const char* nome_lote;
        const char* ticker_final;
        const char* nome_final;
    } casos[] = {
        {"ticker em código", "FII", "mxrf11.sa", "", "MXRF11", "MXRF11"},
        {"nome mantido", "FII", "mxrf11", "Maxi Renda", "MXRF11", "Maxi Renda"},
        {"nome que parece ticker", "Ação BR", "", "petr4.SA", "PETR4", "PETR4"},
        {"nome que não parece", "Ação BR", "", "Petrobras", "", "Petrobras"},
        {"cripto sem dígitos", "Cripto", "", "btc", "", "btc"},
        {"outro tipo não muda", "CDB", "xx", "", "xx", ""},
    };
    for (const auto& caso : casos) {
        const TickerNome r = regra_ticker_nome(QString::fromUtf8(caso.tipo), QString::fromUtf8(caso.ticker),
                                               QString::fromUtf8(caso.nome_lote));
        EXPECT_EQ(r.ticker, QString::fromUtf8(caso.ticker_final)) << caso.nome;
        EXPECT_EQ(r.nome, QString::fromUtf8(caso.nome_final)) << caso.nome;
    }
}

TEST_F(Formulario, TickerENomeSeguemEnquantoSeDigita) {
    const QString fii = QStringLiteral("FII");
    // Typing a ticker one key at a time: the name follows it whole.
    SeguimentoTickerNome s;
    // The result of one call is the input of the next, as keystrokes in the form would be. The
    // last argument tells which field was just edited: true for the ticker, false for the name. If
    // the name froze after the first key it would stay at "M".
    for (const QString& t : {QStringLiteral("m"), QStringLiteral("mx"), QStringLiteral("mxrf11")}) {
        s.ticker = t;
        s = seguir_ticker_nome(fii, s, true);
    }
    EXPECT_EQ(s.ticker, QStringLiteral("MXRF11"));
    EXPECT_EQ(s.nome, QStringLiteral("MXRF11"));
    // The person writes a name of their own: it stays while the ticker changes.
    s.nome = QStringLiteral("Maxi Renda");
    // The edit of the name is passed on before the ticker changes, in the order a person would do
    // it. Skipping this call would test a sequence the form doesn't go through.
    s = seguir_ticker_nome(fii, s, false);
    s.ticker = QStringLiteral("MXRF12");
    s = seguir_ticker_nome(fii, s, true);
    EXPECT_EQ(s.nome, QStringLiteral("Maxi Renda"));

    // A name typed like a ticker fills the ticker, which then follows it.
    SeguimentoTickerNome n;
    // The steps pass through "hglg1", which is already letters followed by a digit. The ticker
    // must end as HGLG11 and not stay at a shorter reading, and the trailing blank of the last
    // step must not reach it.
    for (const QString& t :
         {QStringLiteral("hg"), QStringLiteral("hglg1"), QStringLiteral("HGLG11"), QStringLiteral("HGLG11 ")}) {
        n.nome = t;
        n = seguir_ticker_nome(fii, n, false);
    }
    EXPECT_EQ(n.ticker, QStringLiteral("HGLG11"));
    EXPECT_EQ(n.nome, QStringLiteral("HGLG11 ")) << "a blank being typed is left alone";
    // Clearing the ticker the name came with clears that name.
    s = SeguimentoTickerNome{};
    s.ticker = QStringLiteral("BBAS3");
    s = seguir_ticker_nome(QStringLiteral("Ação BR"), s, true);
    s.ticker.clear();
    // The ticker is now empty and was the last field edited, so the name it had supplied goes too.
    // A name kept here would describe a share the person has just removed.
    s = seguir_ticker_nome(QStringLiteral("Ação BR"), s, true);
    EXPECT_EQ(s.nome, QString());
}

TEST_F(Formulario, LeituraParaSalvar) {
    // All rows but the last fail a check that comes before the account: none of them passes one,
    // yet each expects its own message. Moving the account check forward would break them. The
    // bare year "2029" is refused for a CDB, while a Treasury bond accepts it.
    struct {
        const char* nome;
        CamposInvestimento campos;
        const char* erro;
    } recusas[] = {
        {"data futura", formulario("CDB", "X", "", "21/06/2026", "0", "100"),
         "A data da aplicação não pode ser maior que hoje."},
        {"data ilegível", formulario("CDB", "X", "", "31/02/2026", "0", "100"),
         "Data da aplicação inválida. Use o formato DD/MM/AAAA."},
        {"valor ilegível", formulario("CDB", "X", "", "", "0", "12,3,4"),
         "Valor aplicado inválido. Digite um valor em reais, como 1.234,56."},
        {"taxa ilegível", formulario("CDB", "X", "", "", "0", "100", "% do CDI", "cem"),
         "Taxa/percentual inválida. Digite um número, como 100 ou 14,5."},
        {"vencimento ilegível", formulario("CDB", "X", "", "", "0", "100", "% do CDI", "100", "2029"),
         "Vencimento inválido. Use o formato DD/MM/AAAA."},
        {"bolsa sem ticker nem nome", formulario("Ação BR", "", "", "01/06/2026", "10", "0"),
         "Informe ou selecione o ticker/código do ativo. Ex.: MXRF11, PETR4, IVVB11, AAPL34."},
        {"bolsa sem data", formulario("Ação BR", "", "PETR4", "", "10", "0"), "Informe a data da aplicação."},
        {"bolsa sem quantidade", formulario("FII", "", "MXRF11", "01/06/2026", "0", "100"),
         "Para FII, ações, ETF, BDR ou cripto, informe a quantidade/cotas. O valor aplicado pode ficar vazio para o "
         "app tentar buscar a cotação."},
        {"bolsa com quantidade ilegível", formulario("FII", "", "MXRF11", "01/06/2026", "dez", "100"),
         "Quantidade inválida. Digite um número, como 10 ou 0,5."},
        {"sem conta", formulario("CDB", "X", "", "", "0", "100"),
         "Escolha a conta vinculada/origem do investimento. Isso deixa relatórios e proventos corretos."},
    };
    for (const auto& caso : recusas) {
        // ADD_FAILURE records the failure and goes on, so the remaining rows still run. Only Erro
        // is caught: any other exception fails the test.
        try {
            ler_formulario(caso.campos);
            ADD_FAILURE() << caso.nome << ": aceito";
        } catch (const Erro& e) {
            EXPECT_EQ(e.mensagem(), QString::fromUtf8(caso.erro)) << caso.nome;
        }
    }

    // A maturity typed in any form the date fields read is stored as ISO.
    for (const char* vencimento : {"15/09/2029", "15092029", "15-09-2029", "15.09.2029", "2029-09-15"}) {
        // The ticker "PETR4", the quantity "7" and the blanks around the name are there to be
        // dropped, as when the type is changed after those fields were filled. The amount uses the
        // Brazilian form, a point for thousands and a comma for decimals.
        const CamposInvestimento c =
            formulario("CDB", " CDB Banco X ", "PETR4", "", "7", "1.234,50", "% do CDI", "114,5", vencimento, ANA);
        const LeituraLote l = ler_formulario(c);
        EXPECT_EQ(l.dados.vencimento, QStringLiteral("2029-09-15")) << vencimento;
        EXPECT_EQ(l.dados.data_aplicacao, QStringLiteral("2026-06-20")) << "empty is today";
        EXPECT_EQ(l.dados.nome, QStringLiteral("CDB Banco X"));
        EXPECT_EQ(l.dados.ticker, QString()) << "fixed income keeps no ticker";
        EXPECT_EQ(l.dados.quantidade, 0);
        EXPECT_DOUBLE_EQ(l.dados.valor_aplicado, 1234.5);
        EXPECT_DOUBLE_EQ(l.dados.taxa_anual, 114.5);
        // A CDB never asks for the Treasury search, so its reading is complete as it stands.
        EXPECT_FALSE(l.buscar_tesouro);
    }

    // For a share the empty yield kind and rate are accepted: the kind becomes "Cotação online".
    // The average price is derived, 300 / 10 = 30, and the empty name takes the cleaned ticker.
    LeituraLote l = ler_formulario(formulario("Ação BR", "", "petr4.sa", "02/01/2026", "10", "300", "", "", "", ANA));
    EXPECT_EQ(l.dados.ticker, QStringLiteral("PETR4"));
    EXPECT_EQ(l.dados.nome, QStringLiteral("PETR4"));
    EXPECT_DOUBLE_EQ(l.dados.preco_medio, 30);
    EXPECT_EQ(l.dados.rentabilidade_tipo, QStringLiteral("Cotação online"));
}

TEST_F(Formulario, TesouroCompletadoPelaBusca) {
    // The bond as a search returns it: dates written DD/MM/AAAA and the rate in percent a year.
    // completar_tesouro has to turn that maturity into ISO before it is stored.
    TituloTesouro titulo;
    titulo.nome = QStringLiteral("Tesouro Prefixado");
    titulo.vencimento = QStringLiteral("01/01/2029");
    titulo.data_base = QStringLiteral("19/06/2026");
    titulo.taxa = 13.25;

    // Both the name and the maturity are just a year, and the rate "0" counts as none. The "% do
    // CDI" kind doesn't belong to a bond and must be replaced by the reading.
    CamposInvestimento c =
        formulario("Tesouro Prefixado / Pré-fixado", "2029", "", "", "0", "1000", "% do CDI", "0", "2029", ANA);
    LeituraLote l = ler_formulario(c);
    // Reading and searching are separate steps: ler_formulario marks the lot as needing a bond and
    // keeps the maturity as typed, and completar_tesouro then fills in the same lot. The remaining
    // checks mean nothing without that mark, hence the ASSERT.
    ASSERT_TRUE(l.buscar_tesouro);
    EXPECT_EQ(l.dados.rentabilidade_tipo, QStringLiteral("Tesouro Direto online"));
    EXPECT_EQ(l.vencimento_digitado, QStringLiteral("2029"));
    completar_tesouro(l, titulo, sem_taxa_tesouro_formulario(), true);
    // The typed name "2029" gives way to the title's name followed by its maturity, which tells
    // apart bonds of the same kind.
    EXPECT_EQ(l.dados.nome, QStringLiteral("Tesouro Prefixado 01/01/2029"));
    EXPECT_EQ(l.dados.vencimento, QStringLiteral("2029-01-01")) << "the bond's maturity, as ISO";
    EXPECT_DOUBLE_EQ(l.dados.taxa_anual, 13.25);
    // The note keeps where the rate came from and its base date, so a rate filled in by the search
    // can be told from one typed by hand.
    EXPECT_EQ(l.dados.observacao,
              QStringLiteral("Taxa contratada localizada no Tesouro Transparente em 19/06/2026: 13,25% a.a."));

    // Nothing found: the rate typed is used, or the person is asked for one.
    LeituraLote sem = ler_formulario(c);
    try {
        // No title and a rate of zero leave nothing to accrue with, so the lot is refused with the
        // message the caller handed in.
        completar_tesouro(sem, std::nullopt, sem_taxa_tesouro_formulario(), true);
        ADD_FAILURE() << "sem taxa aceito";
    } catch (const Erro& e) {
        EXPECT_EQ(e.mensagem(), sem_taxa_tesouro_formulario());
    }
    c.taxa = QStringLiteral("12,5");
    c.vencimento = QStringLiteral("01/01/2029");
    LeituraLote manual = ler_formulario(c);
    // With a typed rate and a full maturity the search is no longer essential. The lot keeps 12.5
    // and, as no title was found, its name stays as typed.
    completar_tesouro(manual, std::nullopt, sem_taxa_tesouro_formulario(), true);
    EXPECT_DOUBLE_EQ(manual.dados.taxa_anual, 12.5);
    EXPECT_EQ(manual.dados.nome, QStringLiteral("2029"));
    EXPECT_EQ(manual.dados.vencimento, QStringLiteral("2029-01-01"));
}

TEST_F(Aplicacao, LeituraDoDialogo) {
    // The balances sit on both sides of 1000: one a cent short, to be refused, and one exact, to
    // be accepted in full.
    const std::vector<std::pair<QString, double>> contas = {{ANA, 999.99}, {BIA, 1000.0}};
    // An unreadable amount gives the same message as a zero one, unlike the main form, which
    // explains the number format. The rows that aren't about the balance ask for no more than the
    // account holds, so the balance check can't hide the error they expect.
    struct {
        const char* nome;
        CamposAplicacao campos;
        const char* erro;
    } recusas[] = {
        {"conta desconhecida", aplicacao(QStringLiteral("Zé - Caixa"), "CDB", "", "", "10"),
         "Banco de origem não encontrado."},
        {"sem valor", aplicacao(ANA, "CDB", "", "", "0"), "Digite o valor aplicado para descontar do saldo."},
        {"valor ilegível", aplicacao(ANA, "CDB", "", "", "dez"), "Digite o valor aplicado para descontar do saldo."},
        {"acima do saldo", aplicacao(ANA, "CDB", "", "", "1000,00"),
         "Saldo insuficiente em Ana - Nubank. Disponível: R$ 999,99"},
        {"bolsa sem quantidade", aplicacao(BIA, "FII", "", "MXRF11", "100", "", "0"),
         "Para bolsa/FII/ETF/BDR/cripto, informe a quantidade/cotas."},
        {"bolsa sem ticker", aplicacao(BIA, "ETF", "", "", "100", "", "3"),
         "Selecione ou digite o ticker/código do ativo."},
        {"data futura", aplicacao(BIA, "CDB", "", "", "100", "01/07/2026"),
         "A data da aplicação não pode ser maior que hoje."},
    };
    // Same pattern as the form's refusals: a reading that returns is the failure, and the label
    // tells which row it was.
    for (const auto& caso : recusas) {
        try {
            ler_aplicacao(caso.campos, contas);
            ADD_FAILURE() << caso.nome << ": aceito";
        } catch (const Erro& e) {
            EXPECT_EQ(e.mensagem(), QString::fromUtf8(caso.erro)) << caso.nome;
        }
    }

    // The whole balance of an account; a CDB without a name.
    LeituraLote cdb = ler_aplicacao(aplicacao(QStringLiteral("bia - inter"), "CDB", "", "MXRF11", "1000,00"), contas);
    EXPECT_EQ(cdb.dados.conta_vinculada, BIA) << "the account as stored";
    // With no name typed, the lot is named after its type.
    EXPECT_EQ(cdb.dados.nome, QStringLiteral("CDB"));
    // Here a CDB counts as one unit, so its average price equals the whole amount, 1000 / 1. The
    // main form stores quantity 0 for the same kind of lot.
    EXPECT_EQ(cdb.dados.quantidade, 1);
    EXPECT_DOUBLE_EQ(cdb.dados.preco_medio, 1000);
    EXPECT_EQ(cdb.dados.ticker, QString()) << "a CDB never keeps a share's ticker";
    EXPECT_EQ(cdb.dados.rentabilidade_tipo, QStringLiteral("% do CDI"));
    EXPECT_DOUBLE_EQ(cdb.dados.taxa_anual, 100);

    // A Treasury bond is entered by amount, as the main form enters it.
    LeituraLote tesouro = ler_aplicacao(
        aplicacao(BIA, "Tesouro IPCA+ / Híbrido", "", "", "500", "", "3", "Manual", "6,5", "2035"), contas);
    // The typed quantity "3" is ignored for a bond, and so no average price is derived from it.
    EXPECT_EQ(tesouro.dados.quantidade, 0);
    EXPECT_EQ(tesouro.dados.preco_medio, 0);
    EXPECT_EQ(tesouro.dados.nome, QStringLiteral("2035")) << "the maturity as typed";
    EXPECT_TRUE(tesouro.buscar_tesouro);
    // Marks that the maturity is a bare year. "2035" isn't a full date to store, so the completion
    // has to tell it from one.
    EXPECT_TRUE(tesouro.vencimento_ano);
    EXPECT_EQ(tesouro.dados.rentabilidade_tipo, QStringLiteral("Tesouro Direto online"));

    LeituraLote fii = ler_aplicacao(aplicacao(BIA, "FII", "", "mxrf11.sa", "100", "10/06/2026", "10"), contas);
    EXPECT_EQ(fii.dados.ticker, QStringLiteral("MXRF11"));
    EXPECT_EQ(fii.dados.nome, QStringLiteral("MXRF11"));
    // 100 / 10 units. The typed default rate of "100" becomes 0 on the next line, because a share
    // yields by its quote and not by a rate.
    EXPECT_DOUBLE_EQ(fii.dados.preco_medio, 10);
    EXPECT_EQ(fii.dados.taxa_anual, 0);
    EXPECT_EQ(fii.dados.data_aplicacao, QStringLiteral("2026-06-10"));

    // The dialog's first values and what each type sets.
    CamposInvestimento formulario;
    // A main form filled with values the dialog must tidy: an older type spelling, a raw ticker
    // and no rate. The dialog opens with "FII", "MXRF11", "100" and today's date as DD/MM/AAAA.
    formulario.tipo = QStringLiteral("FIIs");
    formulario.ticker = QStringLiteral("mxrf11.sa");
    formulario.taxa.clear();
    const CamposAplicacao inicio = campos_aplicacao_iniciais(formulario, ANA);
    EXPECT_EQ(inicio.tipo, QStringLiteral("FII"));
    EXPECT_EQ(inicio.ticker, QStringLiteral("MXRF11"));
    EXPECT_EQ(inicio.taxa, QStringLiteral("100"));
    EXPECT_EQ(inicio.data, QStringLiteral("20/06/2026"));
    // A fresh set of fields reused for several types. With no ticker typed, an exchange type takes
    // the code offered in the list.
    CamposAplicacao vazio;
    vazio.tipo = QStringLiteral("ETF");
    EXPECT_EQ(ajustar_aplicacao_ao_tipo(vazio, {QStringLiteral("BOVA11")}).ticker, QStringLiteral("BOVA11"));
    // The CDB's starting "100" is no Treasury rate: the search, or the person, gives one.
    vazio.tipo = QStringLiteral("Tesouro Selic / Pós-fixado");
    EXPECT_EQ(ajustar_aplicacao_ao_tipo(vazio, {}).taxa, QStringLiteral("0"));
    vazio.taxa = QStringLiteral("6,2");
    // A rate that isn't the starting "100" was typed by the person, so switching to a Treasury
    // type must leave it alone.
    EXPECT_EQ(ajustar_aplicacao_ao_tipo(vazio, {}).taxa, QStringLiteral("6,2"));
    vazio.tipo = QStringLiteral("Outro");
    EXPECT_EQ(ajustar_aplicacao_ao_tipo(vazio, {}).rentabilidade_tipo, QStringLiteral("Manual"));
    // A bond shows the rate but not the yield kind, since the kind is fixed by the type. A CDB
    // lets the person choose it.
    EXPECT_FALSE(forma_aplicacao(QStringLiteral("Tesouro Selic / Pós-fixado")).rentabilidade);
    EXPECT_TRUE(forma_aplicacao(QStringLiteral("Tesouro Selic / Pós-fixado")).taxa);
    EXPECT_TRUE(forma_aplicacao(QStringLiteral("CDB")).rentabilidade);
    // A balance of 0.004 is less than a cent and would show as R$ 0,00, so that account isn't
    // offered. One cent is enough to be listed.
    EXPECT_EQ(contas_com_saldo_positivo({{ANA, 0.004}, {BIA, 0.01}}).size(), 1u);
}

TEST_F(InvestirSaldo, LeituraDoDialogoDoSaldo) {
    // The title handed in as the cache. Its name carries no year, so "IPCA+ 2035" must be matched
    // through the maturity as well.
    TituloTesouro ipca;
    ipca.nome = QStringLiteral("Tesouro IPCA+");
    ipca.vencimento = QStringLiteral("15/05/2035");
    ipca.taxa = 7.12;
    const std::vector<TituloTesouro> cache = {ipca};

    // Each row brings its own balance. The second asks for 0,81 out of 0.80 and must fail, which
    // sets the limit for the tolerance tested further down: less than a cent over is residue, a
    // full cent is not.
    struct {
        const char* nome;
        CamposInvestirSaldo campos;
        double saldo;
        const char* erro;
    } recusas[] = {
        {"zero", investir("CDB", "X", "", "0"), 100, "Valor precisa ser maior que zero."},
        {"um centavo a mais", investir("CDB", "X", "", "0,81"), 0.8, "Saldo insuficiente. Disponível: R$ 0,80"},
        {"bolsa sem quantidade", investir("FII", "mxrf11", "", "10", "", "0"), 100,
         "Para bolsa/FII/ETF/BDR/cripto, informe a quantidade/cotas."},
        {"bolsa sem ticker", investir("Ação BR", "Petrobras", "", "10", "", "1"), 100,
         "Informe ou selecione o ticker/código do ativo. Ex.: MXRF11, PETR4, IVVB11, AAPL34."},
        {"data futura", investir("CDB", "X", "", "10", "21/06/2026"), 100,
         "A data da aplicação não pode ser maior que hoje."},
        {"vencimento ilegível", investir("CDB", "X", "", "10", "", "0", "100", "32/01/2030"), 100,
         "Vencimento inválido. Use o formato DD/MM/AAAA."},
    };
    for (const auto& caso : recusas) {
        try {
            ler_investir_saldo(caso.campos, ANA, caso.saldo, cache);
            ADD_FAILURE() << caso.nome << ": aceito";
        } catch (const Erro& e) {
            EXPECT_EQ(e.mensagem(), QString::fromUtf8(caso.erro)) << caso.nome;
        }
    }

    // A balance left with residue of its sums: all of it can still be invested.
    const AplicacaoComSaldo tudo = ler_investir_saldo(investir("CDB", "Reserva", "", "0,80"), ANA, 0.7999999, cache);
    // The typed 0,80 is above the stored 0.7999999 by far less than a cent. The lot takes what the
    // account holds and not what was typed, so the withdrawal leaves zero instead of a tiny
    // negative balance.
    EXPECT_DOUBLE_EQ(tudo.investimento.valor_aplicado, 0.7999999);
    EXPECT_EQ(tudo.conta, ANA);
    // One reading yields both halves of the operation, the lot and the movement that takes the
    // money out. The movement names the lot as its destination and the lot's note names the
    // account, so each can be traced to the other.
    EXPECT_EQ(tudo.movimento.tipo, QStringLiteral("Aplicação em investimento"));
    EXPECT_EQ(tudo.movimento.descricao, QStringLiteral("Aplicação em Reserva"));
    EXPECT_EQ(tudo.movimento.destino, QStringLiteral("Reserva"));
    EXPECT_EQ(tudo.movimento.observacao, QStringLiteral("Valor saiu do saldo e foi lançado em investimentos."));
    EXPECT_EQ(tudo.investimento.observacao, QStringLiteral("Investido a partir do saldo Ana - Nubank."));
    EXPECT_DOUBLE_EQ(tudo.investimento.taxa_anual, 100);

    // No ticker is typed: the name "mxrf11" has the shape of one and supplies it. The name itself
    // stays as typed, while regra_ticker_nome would put it in capitals. Investing exactly the
    // whole balance is allowed.
    const AplicacaoComSaldo fii = ler_investir_saldo(investir("FII", "mxrf11", "", "100", "", "10"), ANA, 100, cache);
    EXPECT_EQ(fii.investimento.ticker, QStringLiteral("MXRF11"));
    EXPECT_EQ(fii.investimento.nome, QStringLiteral("mxrf11"));
    EXPECT_DOUBLE_EQ(fii.investimento.preco_medio, 10);
    EXPECT_EQ(fii.investimento.rentabilidade_tipo, QStringLiteral("Cotação online"));

    // A Treasury lot never takes the field's "100" as 100% a year.
    const AplicacaoComSaldo achado =
        ler_investir_saldo(investir("Tesouro IPCA+ / Híbrido", "IPCA+ 2035", "", "100"), ANA, 100, cache);
    // The rate comes from the cached title, replacing the "100" that the field starts with. At
    // 100% a year the lot would double in its first year.
    EXPECT_DOUBLE_EQ(achado.investimento.taxa_anual, 7.12);
    // The rate must reach both columns. value_or(-1) turns a missing value into a plain mismatch
    // instead of an exception.
    EXPECT_DOUBLE_EQ(achado.investimento.rentabilidade_valor.value_or(-1), 7.12);
    EXPECT_EQ(achado.investimento.rentabilidade_tipo, QStringLiteral("Tesouro Direto online"));
    const AplicacaoComSaldo sem_cache =
        ler_investir_saldo(investir("Tesouro Selic / Pós-fixado", "Selic 2031", "", "100"), ANA, 100, {});
    // With nothing in the cache the rate is left at zero and the lot is still accepted. This
    // differs from completar_tesouro, which refuses a bond without a rate.
    EXPECT_EQ(sem_cache.investimento.taxa_anual, 0);
    const AplicacaoComSaldo cdb_com_ticker =
        ler_investir_saldo(investir("CDB", "CDB X", "PETR4", "10"), ANA, 100, cache);
    EXPECT_EQ(cdb_com_ticker.investimento.ticker, QString()) << "only shares are credited dividends by ticker";

    // One lot has just a ticker and the other just a name, to show that each can supply a
    // suggestion when the other column was never set.
    std::vector<db::Linha> lotes(2);
    lotes[0].definir(ci::TICKER, QStringLiteral("itsa4"));
    lotes[1].definir(ci::NOME, QStringLiteral("CDB Banco X"));
    // The person's own entries join the built-in codes in one sorted list, in capitals, so "itsa4"
    // and "CDB Banco X" both change case.
    EXPECT_EQ(sugestoes_investir_saldo(lotes),
              (QStringList{"AAPL34", "BTC", "CDB BANCO X", "ITSA4", "IVVB11", "M1TA34", "MXRF11", "PETR4", "VALE3"}));
}

// Plain TEST without the fixed clock: this reading takes no date.
TEST(LeituraDoResgate, UmDosDoisEUmaContaDaLista) {
    const QStringList contas = {ANA, BIA};
    // A destination with one letter missing is refused, not matched to the nearest account, since
    // the money would be credited there. An empty one gets the same message.
    struct {
        const char* nome;
        const char* valor;
        const char* quantidade;
        const char* destino;
        const char* erro;
    } casos[] = {
        {"os dois", "10", "1", "Ana - Nubank", "Preencha apenas valor OU quantidade, não os dois ao mesmo tempo."},
        {"conta digitada errada", "10", "", "Ana - Nubak",
         "Banco de destino não encontrado. Escolha na lista uma das contas cadastradas para receber o resgate."},
        {"sem conta", "10", "", "",
         "Banco de destino não encontrado. Escolha na lista uma das contas cadastradas para receber o resgate."},
        {"valor ilegível", "1,2,3", "", "Ana - Nubank",
         "Valor líquido inválido. Digite um valor em reais, como 1.234,56."},
    };
    for (const auto& caso : casos) {
        try {
            ler_resgate(QString::fromUtf8(caso.valor), QString::fromUtf8(caso.quantidade),
                        QString::fromUtf8(caso.destino), QString(), contas);
            ADD_FAILURE() << caso.nome << ": aceito";
        } catch (const Erro& e) {
            EXPECT_EQ(e.mensagem(), QString::fromUtf8(caso.erro)) << caso.nome;
        }
    }
    // Differences in case and outer blanks are forgiven, and the account comes back as the list
    // spells it. Otherwise the credit would go to a label that no stored balance has.
    const PedidoResgate p = ler_resgate(QStringLiteral("1.000,50"), QString(), QStringLiteral(" bia - INTER "),
                                        QStringLiteral(" nota "), contas);
    EXPECT_DOUBLE_EQ(p.liquido, 1000.5);
    EXPECT_EQ(p.destino, BIA);
    EXPECT_EQ(p.observacao, QStringLiteral("nota"));
    // The amounts fit together: 110 gross less 100 applied is a gain of 10, and 110 less 2.25 of
    // IR leaves 107.75. IOF isn't set and must print as R$ 0,00.
    ResultadoResgate r;
    r.bruto = 110;
    r.aplicado = 100;
    r.rendimento = 10;
    r.ir = 2.25;
    r.liquido = 107.75;
    EXPECT_EQ(texto_resgate_concluido(r),
              QStringLiteral("Resgate registrado com sucesso.\n\nBruto: R$ 110,00\nCapital/aplicado consumido: R$ "
                             "100,00\nRendimento tributável estimado: R$ 10,00\nIR estimado: R$ 2,25\nIOF estimado: R$ "
                             "0,00\nLíquido creditado: R$ 107,75\n\nRevise com o informe oficial da corretora/contador "
                             "antes de declarar."));
}

namespace {

// The redeem header and preview read a real store.
class ResgateNoBanco : public ComRelogio {
protected:
    // The base SetUp goes first so the clock is already fixed when the store is created and lots
    // are added. The ASSERT stops the test if the temporary folder couldn't be made, as there
    // would be nowhere to put the store.
    void SetUp() override {
        ComRelogio::SetUp();
        ASSERT_TRUE(pasta.isValid());
        banco = std::make_unique<Banco>(pasta.filePath(QStringLiteral("financeiro.db")));
        banco->adicionar_saldo(QStringLiteral("Ana"), QStringLiteral("Nubank"), QStringLiteral("Banco"), 1000);
        // Fixed rates for the CDI and the Selic, so what a lot at 100% of the CDI has gained
        // depends on these numbers and the pinned date.
        banco->set_indicador(QStringLiteral("cdi_anual"), 12.0);
        banco->set_indicador(QStringLiteral("selic_anual"), 12.1);
    }
    // Adds a lot to the ANA account and returns the id the store gave it. A quantity of 0 means a
    // lot entered by amount.
    qint64 lote(const QString& tipo, const QString& nome, const QString& ticker, double qtd, double aplicado,
                const QString& data, double taxa = 0) {
        DadosInvestimento d;
        d.tipo = tipo;
        d.nome = nome;
        d.ticker = ticker;
        d.quantidade = qtd;
        // The price per unit is derived from the total. The guard avoids dividing by zero for lots
        // entered by amount, which get a price of 0.
        d.preco_medio = qtd > 0 ? aplicado / qtd : 0;
        d.valor_aplicado = aplicado;
        d.taxa_anual = taxa;
        d.data_aplicacao = data;
        d.conta_vinculada = ANA;
        return banco->adicionar_investimento(d);
    }
    // The folder must be declared before the store: members are destroyed in reverse order, so the
    // database closes before its folder is removed.
    QTemporaryDir pasta;
    std::unique_ptr<Banco> banco;
};

}  // namespace

TEST_F(ResgateNoBanco, CabecalhoNuncaDaOBrutoComoLiquido) {
    // A CDB entered by amount, two years old at 100% of the CDI: it has
    // gained, so its net is below its gross.
    const qint64 cdb = lote(QStringLiteral("CDB"), QStringLiteral("CDB Banco X"), QString(), 0, 1000,
                            QStringLiteral("2024-06-20"), 100);
    // A second lot of the same asset, a year younger. The header is asked for the first id alone
    // and must still cover both.
    lote(QStringLiteral("CDB"), QStringLiteral("CDB Banco X"), QString(), 0, 500, QStringLiteral("2025-06-20"), 100);
    const CabecalhoResgate c = cabecalho_resgate(*banco, cdb);
    // The store starts empty, so these two lots have ids 1 and 2. The expected sums come from the
    // store's own valuation, lot by lot, which keeps tax rules out of the test.
    const double bruto = banco->investimento_valor_bruto(banco->obter_investimento(1).value()) +
                         banco->investimento_valor_bruto(banco->obter_investimento(2).value());
    const double liquido = banco->investimento_valor_atual(banco->obter_investimento(1).value()) +
                           banco->investimento_valor_atual(banco->obter_investimento(2).value());
    EXPECT_NEAR(c.bruto, bruto, 1e-9);
    EXPECT_NEAR(c.liquido, liquido, 1e-9);
    // The margin of one real makes the difference a real tax and not a rounding residue.
    EXPECT_LT(c.liquido, c.bruto - 1) << "the IR of the gain is taken from the net";
    EXPECT_EQ(c.ativo, QStringLiteral("Ativo: CDB Banco X • Tipo: CDB"));
    // A lot entered by amount has no units, so the header shows zero with its eight decimals.
    EXPECT_TRUE(c.disponivel.endsWith(QStringLiteral("| Qtd/cotas: 0,00000000")));

    // Shares: the estimate of redeeming every unit.
    const qint64 petr =
        lote(QStringLiteral("Ação BR"), QStringLiteral("PETR4"), QStringLiteral("PETR4"), 10, 300, "2026-01-10");
    // Another name but the same ticker, so the header joins it to the first: 10 + 5 = 15 units.
    lote(QStringLiteral("Ação BR"), QStringLiteral("Petrobras"), QStringLiteral("PETR4"), 5, 200, "2026-02-10");
    const CabecalhoResgate a = cabecalho_resgate(*banco, petr);
    // The two numbers are the net amount and the quantity. One of them is 0 to say which way the
    // redemption is asked for, here by quantity.
    const EstimativaResgate e = banco->estimar_resgate_investimento_fifo(petr, 0, 15);
    EXPECT_DOUBLE_EQ(a.quantidade, 15);
    EXPECT_DOUBLE_EQ(a.bruto, e.bruto);
    EXPECT_DOUBLE_EQ(a.liquido, e.liquido);
    EXPECT_EQ(a.ativo, QStringLiteral("Ativo: PETR4 • Tipo: Ação BR"));

    try {
        // An id that isn't in the store raises an error instead of giving a header full of zeros.
        cabecalho_resgate(*banco, 99);
        ADD_FAILURE() << "lote inexistente";
    } catch (const Erro& erro) {
        EXPECT_EQ(erro.mensagem(), QStringLiteral("Investimento não encontrado."));
    }
}

TEST_F(ResgateNoBanco, PreviaSegueOQueSeDigita) {
    const qint64 petr =
        lote(QStringLiteral("Ação BR"), QStringLiteral("PETR4"), QStringLiteral("PETR4"), 10, 300, "2026-01-10");
    // The expected previews are written from these estimates. The test therefore checks which
    // figure goes into which place of the sentence, not the tax itself.
    const EstimativaResgate por_qtd = banco->estimar_resgate_investimento_fifo(petr, 0, 4);
    const EstimativaResgate por_valor = banco->estimar_resgate_investimento_fifo(petr, 100, 0);
    // A "0" counts as not filled in: value "0" with quantity "4" is a request by quantity and not
    // a clash of the two. Wrong input, a negative amount and too many units come back as text,
    // because the preview is refreshed while the person is still typing.
    struct {
        const char* nome;
        const char* valor;
        const char* quantidade;
        QString previa;
    } casos[] = {
        {"nada", "", "", QStringLiteral("Digite o valor líquido desejado ou a quantidade para simular.")},
        {"os dois", "10", "2", QStringLiteral("Preencha valor líquido OU quantidade, não os dois ao mesmo tempo.")},
        {"quantidade", "0", "4",
         QStringLiteral("Estimativa FIFO: bruto %1 → IR %2 + IOF %3 → líquido %4.")
             .arg(dinheiro(por_qtd.bruto), dinheiro(por_qtd.ir), dinheiro(por_qtd.iof), dinheiro(por_qtd.liquido))},
        {"valor", "100", "",
         QStringLiteral("Para cair líquido %1, o app estima consumir bruto %2. Desse bruto, capital/aplicado "
                        "consumido %3 e rendimento tributável %4. IR %5 e IOF %6 são calculados somente sobre "
                        "rendimento positivo. FIFO por lote.")
             .arg(dinheiro(por_valor.liquido), dinheiro(por_valor.bruto), dinheiro(por_valor.aplicado),
                  dinheiro(por_valor.rendimento), dinheiro(por_valor.ir), dinheiro(por_valor.iof))},
        {"acima do que há", "0", "11", QStringLiteral("Quantidade insuficiente. Disponível: 10.00000000")},
        {"ilegível", "abc", "", QStringLiteral("Valor líquido inválido. Digite um valor em reais, como 1.234,56.")},
        {"negativo", "-5", "", QStringLiteral("O valor e a quantidade do resgate não podem ser negativos.")},
    };
    // There is no try here on purpose: previa_resgate must answer with a text in every case, and
    // an exception leaving it fails the test.
    for (const auto& caso : casos)
        EXPECT_EQ(previa_resgate(*banco, petr, QString::fromUtf8(caso.valor), QString::fromUtf8(caso.quantidade)),
                  caso.previa)
            << caso.nome;
}

TEST(GraficosDaCarteira, DadosDasCincoAreas) {
    // In each row the first amount is what was applied and the second is the current value. The
    // third row has no ticker, and the second and third use two spellings of the same type.
    const std::vector<ResumoInvestimento> grupos = {
        {"CDB", "CDB Banco X", "", 1000, 1100, 0},
        {"FIIs", "Fundo", "MXRF11", 500, 400, 50},
        {"FII", "HGLG11", "", 300, 350, 3},
        {"Poupança", "Poupança", "", 200, 200, 0},
        {"Tesouro IPCA+ / Híbrido", "IPCA 2035", "", 100, 120, 0},
    };
    const GraficosInvestimentos g = dados_graficos_investimentos(grupos, {{ANA, 12.5}});
    // Five groups make four slices, since "FIIs" and "FII" are one type. The sizes are ASSERTs
    // because the elements are indexed next.
    ASSERT_EQ(g.por_tipo.size(), 4u);
    EXPECT_EQ(g.por_tipo[0].rotulo, QStringLiteral("CDB"));
    EXPECT_EQ(g.por_tipo[0].cor, QStringLiteral("#4de1c1"));
    EXPECT_EQ(g.por_tipo[1].rotulo, QStringLiteral("FII"));
    // 400 + 350, the current values. The slices show what the holdings are worth now, not the 800
    // that was applied.
    EXPECT_DOUBLE_EQ(g.por_tipo[1].valor, 750) << "older spellings join their type";
    EXPECT_EQ(g.por_tipo[2].rotulo, QStringLiteral("Poupança"));
    EXPECT_EQ(g.por_tipo[2].cor, QString::fromLatin1(PALETA_LIMITES[2])) << "unlisted: by its position";
    ASSERT_EQ(g.renda_fixa.size(), 2u);
    EXPECT_EQ(g.renda_fixa[1].rotulo, QStringLiteral("IPCA 2035"));
    // Colours in this chart go by position, so the second slice takes the second colour of its
    // palette, whatever its type.
    EXPECT_EQ(g.renda_fixa[1].cor, QString::fromLatin1(PALETA_LIVRES[1]));
    ASSERT_EQ(g.bolsa.size(), 3u);
    EXPECT_EQ(g.bolsa[0].rotulo, QStringLiteral("MXRF11"));
    EXPECT_EQ(g.bolsa[1].rotulo, QStringLiteral("HGLG11")) << "the name without a ticker";
    ASSERT_EQ(g.aplicado_atual.size(), 2u);
    // 1000 + 500 + 300 + 200 + 100 applied, against 1100 + 400 + 350 + 200 + 120 = 2170 now.
    EXPECT_DOUBLE_EQ(g.aplicado_atual[0].valor, 2100);
    EXPECT_DOUBLE_EQ(g.aplicado_atual[1].valor, 2170);
    EXPECT_EQ(g.aplicado_atual[1].cor, QString::fromLatin1(COR_VERDE));
    // The bar of the current value is green when it is above the amount applied, 2170 over 2100,
    // and red when below, 90 under 100.
    EXPECT_EQ(dados_graficos_investimentos({{"CDB", "X", "", 100, 90, 0}}, {}).aplicado_atual[1].cor,
              QString::fromLatin1(COR_VERMELHO));
    // The dividends chart is built from the pairs handed in as the second argument, one slice per
    // account, and not from the groups.
    ASSERT_EQ(g.proventos.size(), 1u);
    EXPECT_EQ(g.proventos[0].cor, QString::fromLatin1(PALETA_SALDOS[0]));
}

TEST(RelatoriosDaAtualizacao, TextosDosDoisBotoes) {
    // One result feeds both reports. The Treasury text shows the messages and the number of titles
    // cached, while the full one opens with the counts of investments and dividends.
    ResultadoAtualizacaoOnline r;
    r.atualizados = 3;
    r.proventos = 12;
    r.titulos_tesouro = 2;
    r.mensagens = {QStringLiteral("Selic: 14,90% a.a."), QStringLiteral("CDI: 14,80% a.a.")};
    EXPECT_EQ(texto_conclusao_tesouro(r),
              QStringLiteral("Selic: 14,90% a.a.\nCDI: 14,80% a.a.\nTítulos do Tesouro salvos em cache: 2"));
    // Added after the Treasury text was checked, so that one is seen without failures. Fourteen
    // are two more than the report lists: it runs from "falha 0" to "falha 11" and ends there,
    // which keeps the message box to a readable height.
    for (int i = 0; i < 14; ++i) r.erros << QStringLiteral("falha %1").arg(i);
    const QString tudo = texto_conclusao_tudo(r);
    EXPECT_TRUE(tudo.startsWith(QStringLiteral(
        "Investimentos atualizados: 3. Proventos encontrados/atualizados: 12.\n\nSelic: 14,90% a.a.\nCDI: 14,80% "
        "a.a.\n\nFalhas:\nfalha 0\n")));
    EXPECT_TRUE(tudo.endsWith(QStringLiteral("falha 11"))) << "the first twelve failures";
}
