// Chart geometry without a window: colours, the donut's items, layout and
// ring hit-testing, the bars, the home chart's thinning and slots, the line
// chart's thinning, reveal, wave and line hit-testing.
#include "apoio/impressao_qt.h"
#include "ui/graficos/cores_grafico.h"
#include "ui/graficos/geometria_barras.h"
#include "ui/graficos/geometria_evolucao.h"
#include "ui/graficos/geometria_linhas.h"
#include "ui/graficos/geometria_pizza.h"
#include "ui/graficos/suavizacao.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace ourivel;

namespace {

// Labels follow the input order, starting at "Item 1", so a test can still tell which value is
// which after the code under test has sorted or merged them.
std::vector<ItemSerie> itens(std::initializer_list<double> valores) {
    std::vector<ItemSerie> r;
    int i = 0;
    for (double v : valores) r.push_back({QStringLiteral("Item %1").arg(++i), v, QStringLiteral("#22c55e")});
    return r;
}

// A point at `graus` clockwise from 12 o'clock, `raio` from the donut's centre.
QPointF no_anel(const GeometriaPizza& g, double graus, double raio) {
    // Screen y grows downwards, hence the minus on the cosine: 0 degrees gives (0, -raio),
    // straight up, and 90 degrees gives (raio, 0), to the right.
    const double rad = graus * std::numbers::pi / 180.0;
    return g.centro + QPointF(std::sin(rad) * raio, -std::cos(rad) * raio);
}

// Builds n consecutive days. Only the balance rises, by 1 a day, and the net value follows it;
// debts, limit and investments stay flat. The default first point is 1000 in balance, 300 in debts
// and 700 net.
std::vector<PontoSerie> serie(int n, double saldo = 1000, double divida = 300) {
    std::vector<PontoSerie> r;
    const QDate inicio(2025, 1, 1);
    for (int i = 0; i < n; ++i) {
        PontoSerie p;
        p.data = inicio.addDays(i).toString(Qt::ISODate);
        p.saldo_total = saldo + i;
        p.divida_total = divida;
        p.limite_total = 500;
        p.investimento_total = 200;
        p.situacao_liquida = p.saldo_total - p.divida_total;
        r.push_back(p);
    }
    return r;
}

}  // namespace

TEST(CoresGrafico, ClarearEscurecerEsmaecer) {
    struct {
        const char* nome;
        QString obtida;
        const char* esperada;
    } casos[] = {
        {"clarear trunca", clarear(QStringLiteral("#808080"), 1.08), "#8a8a8a"},
        {"clarear para em 255", clarear(QStringLiteral("#f0e0d0"), 1.45), "#ffffff"},
        {"escurecer trunca", escurecer(QStringLiteral("#ffffff"), 0.88), "#e0e0e0"},
        {"maiusculas lidas", escurecer(QStringLiteral("#FF0000"), 0.5), "#7f0000"},
        {"esmaecer a 0.4", esmaecer(QStringLiteral("#ff8000")), "#663300"},
        {"clarear sem # fica igual", clarear(QStringLiteral("22c55e"), 1.2), "22c55e"},
        {"escurecer com digito invalido fica igual", escurecer(QStringLiteral("#12345g"), 0.5), "#12345g"},
        {"clarear com sinal fica igual", clarear(QStringLiteral("#-12345"), 1.5), "#-12345"},
        {"esmaecer ilegivel", esmaecer(QStringLiteral("vermelho")), "#334155"},
    };
    for (const auto& caso : casos) EXPECT_EQ(caso.obtida, QString::fromLatin1(caso.esperada)) << caso.nome;
}

// The axis text uses a comma for decimals and a dot for thousands, but the percentage keeps a
// decimal point. The second argument of texto_percentual is the number of decimals.
TEST(CoresGrafico, TextosDeEixoEPercentual) {
    EXPECT_EQ(texto_eixo(-1234.5), QStringLiteral("-1.234,50"));
    EXPECT_EQ(texto_eixo(0), QStringLiteral("0,00"));
    EXPECT_EQ(texto_percentual(0.125, 1), QStringLiteral("12.5%"));
    EXPECT_EQ(texto_percentual(1.0 / 3.0, 2), QStringLiteral("33.33%"));
}

TEST(GeometriaPizza, NoveItensViramSeteFatiasComOutrosMenores) {
    // Eleven values go in; the zero and the negative are dropped, which leaves nine. The six
    // largest keep their own slices, and 30, 20 and 10 merge into a seventh worth 60.
    std::vector<ItemSerie> dados = itens({10, 0, 90, 80, -5, 70, 60, 50, 40, 30, 20});
    const std::vector<ItemSerie> r = itens_da_pizza(dados);
    ASSERT_EQ(r.size(), 7u);
    const double esperados[] = {90, 80, 70, 60, 50, 40};
    for (int i = 0; i < 6; ++i) EXPECT_DOUBLE_EQ(r[static_cast<size_t>(i)].valor, esperados[i]) << i;
    EXPECT_EQ(r[6].rotulo, QStringLiteral("Outros menores"));
    EXPECT_DOUBLE_EQ(r[6].valor, 30 + 20 + 10);
    EXPECT_EQ(r[6].cor, QStringLiteral("#94a3b8"));
}

TEST(GeometriaPizza, ValoresIguaisMantemAOrdemESeteNaoAgrupam) {
    // Exactly seven positive values fit without a merged slice. The 7 comes first, and the three
    // equal 5s must keep their input order (items 1, 3, 4), which an unstable sort would not
    // guarantee.
    std::vector<ItemSerie> dados = itens({5, 7, 5, 5, 1, 2, 3});
    const std::vector<ItemSerie> r = itens_da_pizza(dados);
    ASSERT_EQ(r.size(), 7u);
    EXPECT_EQ(r[0].rotulo, QStringLiteral("Item 2"));
    EXPECT_EQ(r[1].rotulo, QStringLiteral("Item 1"));
    EXPECT_EQ(r[2].rotulo, QStringLiteral("Item 3"));
    EXPECT_EQ(r[3].rotulo, QStringLiteral("Item 4"));
}

TEST(GeometriaPizza, FatiasDoTopoNoSentidoHorarioEMedidasDoDesenho) {
    const GeometriaPizza g = calcular_pizza(itens({75, 25}), QSizeF(600, 300), 0);
    ASSERT_FALSE(g.vazio);
    // size = min(300 - 78, 600 * 0.4, 205) = 205.
    EXPECT_EQ(g.caixa, QRectF(28, 48, 205, 205));
    EXPECT_DOUBLE_EQ(g.raio_externo, 102.5);
    EXPECT_DOUBLE_EQ(g.raio_furo, 205 * 0.48 / 2);
    // The legend wants 52% of the width, at least 30 px right of the ring and at least 225 px
    // before the edge. Here max(263, 312) = 312 is below 375, so it starts at 312.
    EXPECT_DOUBLE_EQ(g.x_legenda, std::floor(std::min(600.0 - 225, std::max(233.0 + 30, 600 * 0.52))));
    ASSERT_EQ(g.fatias.size(), 2u);
    EXPECT_DOUBLE_EQ(g.fatias[0].inicio, 0);
    // The 75 of 100 takes 270 of the 360 degrees, and the second slice starts where the first
    // ends.
    EXPECT_DOUBLE_EQ(g.fatias[0].extensao, 270);
    EXPECT_DOUBLE_EQ(g.fatias[1].inicio, 270);
    // The hole shows the selected slice's share with one decimal; the footer and the legend show
    // two.
    EXPECT_EQ(g.texto_parte_furo, QStringLiteral("75.0%"));
    EXPECT_EQ(g.texto_valor_furo, QStringLiteral("R$ 75,00"));
    EXPECT_EQ(g.texto_rodape, QStringLiteral("Item 1: R$ 75,00 • 75.00%"));
    EXPECT_EQ(g.legenda[1].texto_percentual, QStringLiteral("25.00%"));
}

// Both routes to an empty chart are covered: a list that becomes empty once non-positive values
// are filtered out, and a list that was empty from the start.
TEST(GeometriaPizza, SemValorPositivoFicaSemDados) {
    EXPECT_TRUE(calcular_pizza(itens_da_pizza(itens({0, -3})), QSizeF(500, 300), 0).vazio);
    EXPECT_TRUE(calcular_pizza({}, QSizeF(500, 300), 0).vazio);
}

// With three items, 2 is the last valid index. Both 5 and -1 fall back to 0, so a selection kept
// from a longer list cannot index past the slices.
TEST(GeometriaPizza, SelecaoQueNaoExisteVoltaParaAPrimeira) {
    EXPECT_EQ(calcular_pizza(itens({3, 2, 1}), QSizeF(500, 300), 5).selecionada, 0);
    EXPECT_EQ(calcular_pizza(itens({3, 2, 1}), QSizeF(500, 300), 2).selecionada, 2);
    EXPECT_EQ(calcular_pizza(itens({3, 2, 1}), QSizeF(500, 300), -1).selecionada, 0);
}

TEST(GeometriaPizza, LegendaNuncaSobreOAnel) {
    struct {
        const char* nome;
        QSizeF tamanho;
    } casos[] = {
        {"tamanho minimo", QSizeF(390, 220)},   {"menor que o minimo", QSizeF(200, 100)},
        {"painel do inicio", QSizeF(360, 315)}, {"alto e estreito", QSizeF(390, 600)},
        {"largo", QSizeF(1200, 400)},
    };
    // Seven rows is the longest legend itens_da_pizza yields, so it is the tightest fit. The
    // limits are taken from g.tamanho, the size the layout reports, and not from the requested
    // size, which matters for the case below the minimum.
    for (const auto& caso : casos) {
        const GeometriaPizza g = calcular_pizza(itens({9, 8, 7, 6, 5, 4, 3}), caso.tamanho, 0);
        ASSERT_EQ(g.legenda.size(), 7u) << caso.nome;
        const double fim_do_anel = g.caixa.right();
        for (const LinhaLegendaPizza& l : g.legenda) {
            EXPECT_GT(l.fundo.left(), fim_do_anel) << caso.nome;
            EXPECT_LE(l.fundo.right(), g.tamanho.width()) << caso.nome;
            // A label must end before its percentage starts, or the two texts would overlap.
            EXPECT_LT(l.rotulo.right(), l.percentual.x()) << caso.nome;
        }
        // The last row stays above the line under the donut.
        EXPECT_LT(g.legenda.back().fundo.bottom(), g.tamanho.height() - 17 - 6) << caso.nome;
    }
}

TEST(GeometriaPizza, CliqueNoAnelEscolheAFatiaDoAngulo) {
    // The shares 50, 25 and 25 put the slice borders at 0, 180 and 270 degrees. The clicks at 1,
    // 179 and 359 degrees sit just inside a border, so a wrong zero angle or turning direction
    // would pick another slice.
    const GeometriaPizza g = calcular_pizza(itens({50, 25, 25}), QSizeF(600, 300), 0);
    // Halfway between hole and rim, so the angle alone decides these cases.
    const double meio_anel = (g.raio_furo + g.raio_externo) / 2;
    struct {
        const char* nome;
        QPointF ponto;
        std::optional<int> esperada;
    } casos[] = {
        {"logo depois do topo", no_anel(g, 1, meio_anel), 0},
        {"perto das 6 horas ainda a primeira", no_anel(g, 179, meio_anel), 0},
        {"segunda fatia", no_anel(g, 200, meio_anel), 1},
        {"antes do topo e a ultima", no_anel(g, 359, meio_anel), 2},
        {"bem no centro do furo", g.centro, std::nullopt},
        {"dentro do furo perto da borda", no_anel(g, 200, g.raio_furo - 1), std::nullopt},
        {"fora do anel ate 10 px conta", no_anel(g, 200, g.raio_externo + 9), 1},
        {"alem dos 10 px nada", no_anel(g, 200, g.raio_externo + 11), std::nullopt},
    };
    // The tolerance is one-sided: a click up to 10 px outside the rim still counts, but one pixel
    // inside the hole selects nothing.
    for (const auto& caso : casos) EXPECT_EQ(fatia_no_ponto(g, caso.ponto), caso.esperada) << caso.nome;
    // Legend rows have their own hit test. It finds the row under the point and gives no value
    // over the ring's centre.
    EXPECT_EQ(legenda_no_ponto(g, g.legenda[2].fundo.center()), 2);
    EXPECT_EQ(legenda_no_ponto(g, g.centro), std::nullopt);
}

// The halo widens with the step, from 2 px around the ring at step 0 to 18 px at step 10. The
// colour does not blend: it is gold up to step 5 and switches to white at step 6.
TEST(GeometriaPizza, BrilhoCresceEPassaDeDouradoABranco) {
    const GeometriaPizza g = calcular_pizza(itens({1}), QSizeF(600, 300), 0);
    EXPECT_EQ(caixa_brilho(g, 0), g.caixa.adjusted(-2, -2, 2, 2));
    EXPECT_EQ(caixa_brilho(g, 10), g.caixa.adjusted(-18, -18, 18, 18));
    EXPECT_EQ(cor_brilho(5), QStringLiteral("#f5d76e"));
    EXPECT_EQ(cor_brilho(6), QStringLiteral("#ffffff"));
}

TEST(GeometriaBarras, LarguraDaBarraNoSlot) {
    struct {
        const char* nome;
        double slot;
        double esperada;
    } casos[] = {
        {"48 por cento", 100, 48},
        {"no maximo 82", 400, 82},
        {"pelo menos 34", 50, 34},
        {"slot estreito deixa folga", 30, 24},
        {"slot minusculo ainda desenha", 4, 1},
    };
    // The bar takes 48% of the slot, held between 34 and 82: 100 gives 48, 400 would give 192 and
    // is capped, 50 would give 24 and is raised. In a slot of 30 the minimum of 34 would overlap
    // the neighbour, so the bar gives way to 24 and leaves 6 px free. A slot of 4 still gets 1 px.
    for (const auto& caso : casos) EXPECT_DOUBLE_EQ(largura_barra(caso.slot), caso.esperada) << caso.nome;
}

TEST(GeometriaBarras, BarrasSeparadasEmSlotsEstreitos) {
    std::vector<ItemSerie> muitos;
    // Thirty bars in 420 px leave each slot at most 14 px, far below the usual minimum bar width.
    // This is where neighbours would overlap if the gap did not take priority over that minimum.
    for (int i = 0; i < 30; ++i) muitos.push_back({QStringLiteral("C%1").arg(i), 10.0 + i, QStringLiteral("#22c55e")});
    const GeometriaBarras g = calcular_barras(muitos, QSizeF(420, 220));
    ASSERT_EQ(g.barras.size(), 30u);
    for (size_t i = 0; i + 1 < g.barras.size(); ++i)
        EXPECT_GE(g.barras[i + 1].barra.left() - g.barras[i].barra.right(), BARRAS_FOLGA_MINIMA - 1e-9) << i;
}

// Height comes from the magnitude and the sign survives only in the text. The 118 px area divided
// by 1.18 makes this bar 100 px high, standing on the baseline like a positive one.
TEST(GeometriaBarras, UmValorNegativoTemAlturaESinal) {
    const GeometriaBarras g =
        calcular_barras({{QStringLiteral("Prejuízo"), -500, QStringLiteral("#ef4444")}}, QSizeF(420, 220));
    ASSERT_FALSE(g.vazio);
    ASSERT_EQ(g.barras.size(), 1u);
    const BarraGrafico& b = g.barras[0];
    // Area 54..172: the scale top is 500 x 1.18.
    EXPECT_NEAR(b.barra.height(), (172 - 54) / 1.18, 1e-9);
    EXPECT_DOUBLE_EQ(b.barra.bottom(), 172);
    EXPECT_EQ(b.texto_valor, QStringLiteral("-500,00"));
    EXPECT_DOUBLE_EQ(b.pos_valor.y(), b.barra.top() - 12);
    EXPECT_DOUBLE_EQ(b.pos_rotulo.y(), 172 + 18);
    EXPECT_DOUBLE_EQ(b.brilho.height(), 10);
    // Grid lines run from the bottom up, so index 2 is the top of the scale: 500 * 1.18 = 590.
    ASSERT_EQ(g.grade.size(), 3u);
    EXPECT_EQ(g.grade[2].texto, QStringLiteral("590,00"));
}

// When every value is zero there is no magnitude to scale the bars by, so the chart counts as
// empty, just like one without items.
TEST(GeometriaBarras, VazioOuTudoZero) {
    EXPECT_TRUE(calcular_barras({}, QSizeF(500, 300)).vazio);
    EXPECT_TRUE(calcular_barras(itens({0, 0}), QSizeF(500, 300)).vazio);
}

TEST(GeometriaEvolucao, AfinamentoDosPontos) {
    std::vector<int> ano;
    // Steps of 30 reach 360, and the last index of the year, 364, is added by hand because it is
    // not a multiple of 30.
    for (int i = 0; i <= 360; i += 30) ano.push_back(i);
    ano.push_back(364);
    std::vector<int> vinte;
    for (int i = 0; i < 20; ++i) vinte.push_back(i);
    // The step depends on the period as well as on the number of points. For 30 and 90 days it is
    // the count divided by 7, rounded down: 30 / 7 = 4 and 90 / 7 = 12. The final index is
    // appended when the step misses it (28 then 29, 84 then 89), so the newest point is never
    // lost. Twenty points in a year are few enough to stay whole.
    struct {
        const char* nome;
        int quantidade;
        int dias;
        std::vector<int> esperados;
    } casos[] = {
        {"365 pontos num ano: a cada 30 e o ultimo", 365, 365, ano},
        {"20 pontos num ano: todos", 20, 365, vinte},
        {"30 dias: a cada 4 e o ultimo", 30, 30, {0, 4, 8, 12, 16, 20, 24, 28, 29}},
        {"90 dias ainda mira 7", 90, 90, {0, 12, 24, 36, 48, 60, 72, 84, 89}},
        {"um ponto", 1, 30, {0}},
        {"nenhum", 0, 30, {}},
    };
    for (const auto& caso : casos)
        EXPECT_EQ(afinar_indices_inicio(caso.quantidade, caso.dias), caso.esperados) << caso.nome;
}

TEST(GeometriaEvolucao, EscalaBarrasLinhaEAnimacao) {
    std::vector<PontoSerie> pontos = serie(3);
    pontos[1].saldo_total = -200;  // a bar below zero
    // This -500 is the lowest value of all the series, so it sets the bottom of the scale, and the
    // first grid line must carry it at y 247.
    pontos[1].situacao_liquida = -500;
    const GeometriaEvolucao g = calcular_evolucao(pontos, 30, QSizeF(820, 315));
    EXPECT_EQ(g.area, QRectF(QPointF(78, 62), QPointF(786, 247)));
    ASSERT_EQ(g.colunas.size(), 3u);
    ASSERT_EQ(g.grade.size(), 3u);
    EXPECT_EQ(g.grade[0].texto, QStringLiteral("-500,00"));
    EXPECT_DOUBLE_EQ(g.grade[0].y, 247);
    const double slot = (786 - 78) / 3.0;
    // The slot is 708 / 3 = 236 px, and 22% of that is 51.92, so the 32 px cap applies. The lower
    // bound of 10 would only matter in narrow slots.
    const double largura = std::max(10.0, std::min(32.0, slot * 0.22));
    const SlotEvolucao& s = g.colunas[1];
    EXPECT_DOUBLE_EQ(s.centro, 78 + slot * 1.5);
    // The two bars stand on either side of the slot's centre, 3 px each, so 6 px separate balance
    // from debts.
    EXPECT_DOUBLE_EQ(s.barra_saldo.right(), s.centro - 3);
    EXPECT_DOUBLE_EQ(s.barra_saldo.width(), largura);
    EXPECT_DOUBLE_EQ(s.barra_divida.left(), s.centro + 3);
    // Below zero the balance bar hangs from the zero line.
    EXPECT_DOUBLE_EQ(s.barra_saldo.top(), g.y_zero);
    // Debts are positive here, so this bar stands on the same zero line from which the negative
    // balance hangs.
    EXPECT_DOUBLE_EQ(s.barra_divida.bottom(), g.y_zero);
    EXPECT_EQ(s.texto_data, QStringLiteral("02/01"));
    // The same second point is labelled day/month for a 30-day period and month/year for a year,
    // where days would say little.
    EXPECT_EQ(calcular_evolucao(pontos, 365, QSizeF(820, 315)).colunas[1].texto_data, QStringLiteral("01/25"));

    // Frame 0 draws every value at the minimum of the scale: bars hang from the
    // zero line down to the bottom, the line lies on the bottom.
    const GeometriaEvolucao inicio = calcular_evolucao(pontos, 30, QSizeF(820, 315), 0);
    for (const QPointF& p : inicio.linha_liquido) EXPECT_DOUBLE_EQ(p.y(), 247);
    EXPECT_DOUBLE_EQ(inicio.colunas[0].barra_saldo.bottom(), 247);
    const GeometriaEvolucao meio = calcular_evolucao(pontos, 30, QSizeF(820, 315), 8);
    // Frame 8 is the halfway point. Values map to y linearly, so each line point lies midway
    // between the bottom and its final place in g, which was computed without a frame and
    // therefore holds the finished drawing.
    EXPECT_NEAR(meio.linha_liquido[0].y(), (247 + g.linha_liquido[0].y()) / 2, 1e-9);
}

TEST(GeometriaEvolucao, CliqueNaAreaDoSlot) {
    const GeometriaEvolucao g = calcular_evolucao(serie(4), 30, QSizeF(900, 315));
    // Each slot accepts clicks around its centre but not up to its border: 0.4 of a slot away
    // still hits, while the exact border between two slots, 0.5 away, hits neither. Vertically the
    // zone extends below the axis (27 px still counts) but not above the area.
    const double slot = g.area.width() / 4;
    struct {
        const char* nome;
        QPointF ponto;
        std::optional<int> esperado;
    } casos[] = {
        {"centro do primeiro", QPointF(g.colunas[0].centro, g.area.center().y()), 0},
        {"0.4 slot a direita do terceiro", QPointF(g.colunas[2].centro + 0.4 * slot, g.area.top() + 1), 2},
        {"entre dois slots", QPointF(g.area.left() + slot * 2, g.area.center().y()), std::nullopt},
        {"27 px sob o eixo", QPointF(g.colunas[3].centro, g.area.bottom() + 27), 3},
        {"acima da area", QPointF(g.colunas[3].centro, g.area.top() - 2), std::nullopt},
    };
    for (const auto& caso : casos) EXPECT_EQ(slot_no_ponto(g, caso.ponto), caso.esperado) << caso.nome;
    PontoSerie p = serie(1).front();
    // The detail text takes its net figure from the point itself, here 1000 - 300 = 700.
    EXPECT_EQ(texto_detalhe_evolucao(p),
              QStringLiteral("01/01/2025 • Saldo R$ 1.000,00 • Dívidas R$ 300,00 • Líquido R$ 700,00"));
}

TEST(GeometriaLinhas, AfinamentoAte220) {
    struct {
        const char* nome;
        int quantidade;
        size_t esperados;
        int segundo;
    } casos[] = {
        {"100 ficam", 100, 100, 1},
        {"221: passo 1", 221, 221, 1},
        {"440: passo 2 e o ultimo", 440, 221, 2},
        {"1825: passo 8 ja acaba no ultimo", 1825, 229, 8},
    };
    // The step is the count divided by 220, rounded down, and at least 1, so the result can
    // slightly exceed 220. With 440 points, step 2 yields 220 indices up to 438, and 439 is
    // appended for 221. With 1825, step 8 ends exactly on 1824, so the last index must not appear
    // twice: 229 in all.
    for (const auto& caso : casos) {
        const std::vector<int> r = afinar_indices_linha(caso.quantidade);
        EXPECT_EQ(r.size(), caso.esperados) << caso.nome;
        // The first index is 0, so the second one equals the step.
        EXPECT_EQ(r[1], caso.segundo) << caso.nome;
        EXPECT_EQ(r.back(), caso.quantidade - 1) << caso.nome;
    }
    EXPECT_TRUE(afinar_indices_linha(0).empty());
}

// One point has no distance to spread over, so a spacing divided by count minus one would fail. It
// must land on the left edge at 70, and both date labels show its day.
TEST(GeometriaLinhas, UmPontoFicaNaBordaEsquerda) {
    const GeometriaLinhas g = calcular_linhas(serie(1), QSizeF(820, 340), 1, 0, std::nullopt, false);
    for (const TracoSerie& t : g.tracos) {
        ASSERT_EQ(t.pontos.size(), 1u);
        EXPECT_DOUBLE_EQ(t.pontos[0].x(), 70);
    }
    EXPECT_EQ(g.data_inicio, QStringLiteral("01/01/2025"));
    EXPECT_EQ(g.data_fim, QStringLiteral("01/01/2025"));
}

TEST(GeometriaLinhas, RevelacaoOndaEDestaque) {
    const std::vector<PontoSerie> pontos = serie(10);
    // Still reference: fully revealed, no highlight, animation off. The other layouts are measured
    // against it.
    const GeometriaLinhas parado = calcular_linhas(pontos, QSizeF(820, 340), 1, 0, std::nullopt, false);
    const GeometriaLinhas metade = calcular_linhas(pontos, QSizeF(820, 340), 0.5, 3, std::nullopt, true);
    // Half of ten points is five. The 0.01 reveal below would round down to none, yet one point
    // must remain.
    EXPECT_EQ(metade.tracos[0].pontos.size(), 5u);
    EXPECT_EQ(calcular_linhas(pontos, QSizeF(820, 340), 0.01, 0, std::nullopt, true).tracos[0].pontos.size(), 1u);
    EXPECT_EQ(parado.tracos[0].pontos.back().x(), 786);
    // The wave moves point i by sin(0.55 i + 0.35 t) x 1.35 when animating.
    EXPECT_NEAR(metade.tracos[0].pontos[2].y() - parado.tracos[0].pontos[2].y(), std::sin(0.55 * 2 + 0.35 * 3) * 1.35,
                1e-9);

    // Series 1, the debts, is highlighted: it keeps its full colour with a thicker line and larger
    // markers, and its legend entry is marked too. The balance line is dimmed through esmaecer.
    const GeometriaLinhas destaque = calcular_linhas(pontos, QSizeF(820, 340), 1, 3, 1, true);
    EXPECT_TRUE(destaque.tracos[1].destacada);
    EXPECT_DOUBLE_EQ(destaque.tracos[1].largura, 5);
    EXPECT_DOUBLE_EQ(destaque.tracos[1].raio_marcador, 4);
    EXPECT_EQ(destaque.tracos[1].cor, QStringLiteral("#ef4444"));
    EXPECT_EQ(destaque.tracos[0].cor, esmaecer(QStringLiteral("#22c55e")));
    // Only the highlighted series waves.
    EXPECT_DOUBLE_EQ(destaque.tracos[0].pontos[2].y(), parado.tracos[0].pontos[2].y());
    EXPECT_NE(destaque.tracos[1].pontos[2].y(), parado.tracos[1].pontos[2].y());
    EXPECT_TRUE(destaque.legenda[1].destacada);
}

TEST(GeometriaLinhas, MarcadoresACadaKEUltimo) {
    const GeometriaLinhas g = calcular_linhas(serie(100), QSizeF(820, 340), 1, 0, std::nullopt, false);
    // k = 100 / 28 = 3.
    const std::vector<int>& m = g.tracos[0].com_marcador;
    EXPECT_EQ(m[1], 3);
    EXPECT_EQ(m.back(), 99);
    // Indices 0, 3, ..., 99 make 34 markers. Point 99 is both a multiple of 3 and the last one, so
    // it must be listed once.
    EXPECT_EQ(m.size(), 34u);
}

TEST(GeometriaLinhas, CliqueNaLinhaOuNaLegenda) {
    std::vector<PontoSerie> pontos = serie(5);
    // Four flat, well-separated lines make the vertical distance to each one the same everywhere
    // along the chart.
    for (PontoSerie& p : pontos) {
        p.saldo_total = 4000;
        p.divida_total = 3000;
        p.limite_total = 2000;
        p.investimento_total = 1000;
    }
    const GeometriaLinhas g = calcular_linhas(pontos, QSizeF(820, 340), 1, 0, std::nullopt, false);
    // This point is 4 px off the debts line and midway between two data points, about 90 px from
    // either. It only hits if the distance is measured to the segment, not to the points.
    const QPointF sobre_dividas = (g.tracos[1].pontos[1] + g.tracos[1].pontos[2]) / 2 + QPointF(0, 4);
    EXPECT_EQ(serie_no_ponto(g, sobre_dividas), 1);
    EXPECT_EQ(serie_no_ponto(g, g.legenda[3].pos_rotulo), 3);
    // Midway between two lines both are out of reach, so nothing is chosen instead of the nearer
    // one.
    const QPointF entre = (g.tracos[0].pontos[2] + g.tracos[1].pontos[2]) / 2;
    EXPECT_EQ(serie_no_ponto(g, entre), std::nullopt);
    // The text names the series by index and reads the value and the date from the last point.
    EXPECT_EQ(texto_destaque_linha(2, pontos), QStringLiteral("Limite disponível: R$ 2.000,00 em 05/01/2025"));
}

TEST(Suavizacao, PassaPelosPontosSemPassarDosVizinhos) {
    // The flat stretch at 50 followed by a drop to 0 is where a plain smooth curve would bulge
    // above 50 or dip below 0, showing amounts that never existed.
    const std::vector<QPointF> pontos = {{0, 10}, {10, 50}, {20, 50}, {30, 0}, {40, 20}};
    const std::vector<SegmentoCubico> curva = curva_suave(pontos);
    ASSERT_EQ(curva.size(), 4u);
    // Five points give four segments, each starting where the previous one ended, so the curve is
    // continuous and meets every data point.
    for (size_t i = 0; i < curva.size(); ++i) {
        EXPECT_EQ(curva[i].inicio, pontos[i]) << i;
        EXPECT_EQ(curva[i].fim, pontos[i + 1]) << i;
    }
    const std::vector<QPointF> amostras = amostrar_curva(curva, 16);
    // The samples are held to the overall range of 0 to 50, with a small allowance for
    // floating-point error.
    for (const QPointF& a : amostras) {
        EXPECT_GE(a.y(), 0 - 1e-9);
        EXPECT_LE(a.y(), 50 + 1e-9);
    }
    // A single point has no segment, so the result is empty and callers must not assume a first
    // element.
    EXPECT_TRUE(curva_suave({{1, 1}}).empty());
}
