// The chart surface driven as a person would: clicks on the ring and the
// legend, the remembered selection, one animation chain per surface, and a
// look at each chart painted into an image.
#include "apoio/impressao_qt.h"
#include "ui/estilo.h"
#include "ui/graficos/cores_grafico.h"
#include "ui/graficos/desenho_evolucao.h"
#include "ui/graficos/desenho_linhas.h"
#include "ui/graficos/desenho_pizza.h"
#include "ui/graficos/grafico_widget.h"
#include "ui/graficos/graficos.h"

#include "ui/apoio_ui.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPointer>
#include <QTest>

#include <cmath>
#include <numbers>

using namespace ourivel;

namespace {

// Values drop by 90 from one account to the next, so three accounts hold 1000, 910 and 820 and add
// up to 2730. The twelfth still holds 10 and the thirteenth is at -80, so the picture with 16 bars
// also has negative values. Colours start over after the eighth account.
std::vector<ItemSerie> contas(int n) {
    std::vector<ItemSerie> r;
    for (int i = 0; i < n; ++i)
        r.push_back(
            {QStringLiteral("Conta %1").arg(i + 1), 1000.0 - 90 * i, QString::fromLatin1(PALETA_SALDOS[i % 8])});
    return r;
}

// One point a day from 2025-01-01, shaped by sines and cosines rather than random numbers, so two
// runs get the same data. The net position is kept equal to balance minus debt; change either
// formula and it follows.
std::vector<PontoSerie> serie(int n) {
    std::vector<PontoSerie> r;
    const QDate inicio(2025, 1, 1);
    for (int i = 0; i < n; ++i) {
        PontoSerie p;
        p.data = inicio.addDays(i).toString(Qt::ISODate);
        p.saldo_total = 8000 + 1500 * std::sin(i / 9.0) + 12 * i;
        p.divida_total = 3200 + 900 * std::cos(i / 13.0);
        p.limite_total = 6000 - 1200 * std::sin(i / 17.0);
        p.investimento_total = 2000 + 15 * i;
        p.situacao_liquida = p.saldo_total - p.divida_total;
        r.push_back(p);
    }
    return r;
}

class SuperficieGrafico : public ::testing::Test {
protected:
    // The style goes on before the widget is built, and the test waits until the window is exposed
    // because hiding the surface ends its animation. A failed wait stops the test here, before its
    // body runs.
    void SetUp() override {
        if (auto* a = qobject_cast<QApplication*>(QCoreApplication::instance())) aplicar_estilo_aplicacao(*a);
        canvas = new GraficoWidget;
        canvas->resize(520, 300);
        canvas->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(canvas.data()));
    }
    // A test may delete the widget itself. The guarded pointer is then null, and deleting null
    // does nothing.
    void TearDown() override { delete canvas.data(); }

    DesenhoPizza* pizza() const { return canvas->desenho_como<DesenhoPizza>(); }
    GeometriaPizza geometria_pizza() const { return pizza()->geometria(canvas->tamanho_desenho()); }
    // Gives a window point halfway between the hole's edge and the outer edge. Degrees run
    // clockwise from the top: 90 lies to the right of the centre and 180 right below it. The
    // cosine is negated because y grows downwards on the screen.
    QPoint no_anel(double graus) const {
        const GeometriaPizza g = geometria_pizza();
        const double raio = (g.raio_furo + g.raio_externo) / 2;
        const double rad = graus * std::numbers::pi / 180.0;
        return (g.centro + QPointF(std::sin(rad) * raio, -std::cos(rad) * raio)).toPoint();
    }
    // Keeps the event loop running while it waits, so the animation's timers can fire. It returns
    // false when a chain is still alive after 3 seconds.
    bool esperar_fim_da_animacao() {
        return QTest::qWaitFor([this] { return !canvas->animando(); }, 3000);
    }

    // Outlives the canvas, which TearDown deletes before the fixture's members are destroyed.
    teste::ServicosDeTeste servicos;
    // Turns null by itself when the widget is destroyed, which the deletion test checks at its
    // end.
    QPointer<GraficoWidget> canvas;
};

// Pictures of the charts for a person to look at, written only when asked.
void guardar(const QImage& imagem, const char* nome) {
    // An unset variable and an empty one both mean that no picture is written. The folder has to
    // exist already, since saving an image does not create it.
    const QByteArray pasta = qgetenv("OURIVEL_GRAFICOS_PNG");
    if (!pasta.isEmpty()) imagem.save(QString::fromLocal8Bit(pasta) + QLatin1Char('/') + QLatin1String(nome));
}

}  // namespace

TEST_F(SuperficieGrafico, CliqueNoAnelEscolheAFatiaELembraAEscolha) {
    grafico_pizza_animado(canvas, QStringLiteral("Saldo por conta/local"), contas(3));
    ASSERT_TRUE(pizza());
    // A newly drawn ring starts on slice 0 and does not glow; the glow belongs to a click.
    EXPECT_EQ(pizza()->selecionada(), 0);
    EXPECT_FALSE(canvas->animando());

    // Slices: 1000, 910, 820 of 2730; the middle of the second is near 180 degrees.
    QTest::mouseClick(canvas, Qt::LeftButton, {}, no_anel(180));
    // The first slice takes 1000/2730 of the circle, about 132 degrees, and the second another
    // 120. So the second runs from about 132 to 252, and 180 falls well inside it.
    EXPECT_EQ(pizza()->selecionada(), 1);
    EXPECT_EQ(servicos.sons->vezes(Som::clique), 1);
    EXPECT_TRUE(canvas->animando()) << "the glow runs after a choice";
    EXPECT_EQ(pizza()->quadro_brilho(), 0);
    ASSERT_TRUE(esperar_fim_da_animacao());
    EXPECT_EQ(pizza()->quadro_brilho(), -1) << "the glow is removed after its last frame";
    // No other animation ran on this canvas, so the counter holds the frames of this one glow and
    // nothing else.
    EXPECT_EQ(canvas->quadros_por_timer(), PIZZA_QUADROS_BRILHO);

    // New data on the same surface keeps the choice.
    grafico_pizza_animado(canvas, QStringLiteral("Saldo por conta/local"), contas(4));
    EXPECT_EQ(pizza()->selecionada(), 1);

    // A legend row chooses its slice.
    QTest::mouseClick(canvas, Qt::LeftButton, {}, geometria_pizza().legenda[3].fundo.center().toPoint());
    // Row 3 exists because the redraw brought a fourth account. Legend rows and slices share the
    // same index.
    EXPECT_EQ(pizza()->selecionada(), 3);
    // Two clicks, two sounds: the redraw that kept the choice made none.
    EXPECT_EQ(servicos.sons->vezes(Som::clique), 2);
}

TEST_F(SuperficieGrafico, SelecaoQueDeixouDeExistirVoltaParaAPrimeira) {
    grafico_pizza_animado(canvas, QStringLiteral("Contas"), contas(7));
    QTest::mouseClick(canvas, Qt::LeftButton, {}, geometria_pizza().legenda[5].fundo.center().toPoint());
    // Checked before the redraw, because a choice that had not been stored would make the zeros
    // below prove nothing.
    ASSERT_EQ(canvas->selecao_lembrada(), 5);
    grafico_pizza_animado(canvas, QStringLiteral("Contas"), contas(3));
    // Three accounts leave the indices 0 to 2, so 5 has no slice. The drawing and the memory in
    // the widget must both go back to 0, or the next redraw would bring the old choice back.
    EXPECT_EQ(pizza()->selecionada(), 0);
    EXPECT_EQ(canvas->selecao_lembrada(), 0);
}

TEST_F(SuperficieGrafico, CliqueNoFuroOuForaNaoMudaNada) {
    grafico_pizza_animado(canvas, QStringLiteral("Contas"), contas(3));
    const GeometriaPizza g = geometria_pizza();
    // The first point is the middle of the hole. The second is near the bottom left corner of the
    // 520 by 300 surface, outside the ring and the legend.
    for (QPoint ponto : {g.centro.toPoint(), QPoint(5, 290)}) {
        QTest::mouseClick(canvas, Qt::LeftButton, {}, ponto);
        EXPECT_EQ(pizza()->selecionada(), 0);
        EXPECT_FALSE(canvas->animando());
    }
    EXPECT_EQ(servicos.sons->vezes(Som::clique), 0);
}

TEST_F(SuperficieGrafico, MaoSobreOAnelEALegenda) {
    grafico_pizza_animado(canvas, QStringLiteral("Contas"), contas(3));
    // 90 degrees is inside the first slice, which ends near 132.
    QTest::mouseMove(canvas, no_anel(90));
    EXPECT_EQ(canvas->cursor().shape(), Qt::PointingHandCursor);
    // Moving into the hole has to give the arrow back, not just leave the hand from the ring.
    QTest::mouseMove(canvas, geometria_pizza().centro.toPoint());
    EXPECT_EQ(canvas->cursor().shape(), Qt::ArrowCursor);
}

TEST_F(SuperficieGrafico, NovoDesenhoReiniciaAAnimacaoUmaSoVez) {
    canvas->resize(900, 360);
    grafico_linha_historico(canvas, serie(60), true);
    ASSERT_TRUE(canvas->animando());
    // The number goes up by one when a new chain starts, which shows that the second chart
    // replaced the first chain and did not join it.
    const int primeira = canvas->geracao_animacao();
    QTest::qWait(40);  // a few frames of the first chain have run
    // Taken in the middle of the first chain. How many frames ran by then depends on the machine,
    // so the checks below use the difference and not the total.
    const int quadros_antes = canvas->quadros_por_timer();
    grafico_linha_historico(canvas, serie(90), true);
    EXPECT_EQ(canvas->geracao_animacao(), primeira + 1);
    ASSERT_TRUE(esperar_fim_da_animacao());
    // Only the second chain ran to its end: 17 more reveal frames and 9 wave frames.
    EXPECT_EQ(canvas->quadros_por_timer() - quadros_antes, LINHAS_QUADROS_REVELACAO - 1 + LINHAS_QUADROS_ONDA);
    auto* linhas = canvas->desenho_como<DesenhoLinhas>();
    ASSERT_TRUE(linhas);
    EXPECT_EQ(linhas->pontos().size(), 90u);
    EXPECT_DOUBLE_EQ(linhas->progresso(), 1);
    EXPECT_EQ(linhas->onda(), LINHAS_QUADROS_ONDA - 1) << "the last wave frame stays";
    // Time for a leftover timer of the first chain to fire, if there were one; a single extra
    // frame would break the equality below.
    QTest::qWait(80);
    EXPECT_EQ(canvas->quadros_por_timer() - quadros_antes, LINHAS_QUADROS_REVELACAO - 1 + LINHAS_QUADROS_ONDA)
        << "no frame of the first chain arrives late";
}

TEST_F(SuperficieGrafico, SemAnimacaoDesenhaOFinalDeUmaVez) {
    canvas->resize(900, 360);
    grafico_barras_inicio(canvas, serie(30), 30, QStringLiteral("1 mês"), false);
    EXPECT_FALSE(canvas->animando());
    // The frame count itself, one past the last frame index, stands for the finished drawing.
    EXPECT_EQ(canvas->desenho_como<DesenhoEvolucao>()->quadro(), EVOLUCAO_QUADROS);
    grafico_linha_historico(canvas, serie(30), false);
    EXPECT_FALSE(canvas->animando());
    // Without animation the wave rests at frame 0, while an animated chart ends on its last wave
    // frame.
    EXPECT_EQ(canvas->desenho_como<DesenhoLinhas>()->onda(), 0);
    QTest::qWait(60);
    EXPECT_EQ(canvas->quadros_por_timer(), 0);
}

TEST_F(SuperficieGrafico, EsconderOuApagarAcabaComACadeia) {
    canvas->resize(900, 360);
    grafico_barras_inicio(canvas, serie(30), 30, QStringLiteral("1 mês"), true);
    ASSERT_TRUE(canvas->animando());
    canvas->hide();
    EXPECT_FALSE(canvas->animando());
    // Hiding jumps to the finished drawing, so a chart shown again is not stuck halfway.
    EXPECT_EQ(canvas->desenho_como<DesenhoEvolucao>()->quadro(), EVOLUCAO_QUADROS);
    const int quadros = canvas->quadros_por_timer();
    QTest::qWait(60);
    EXPECT_EQ(canvas->quadros_por_timer(), quadros);

    canvas->show();
    grafico_linha_historico(canvas, serie(30), true);
    ASSERT_TRUE(canvas->animando());
    // Deleted in the middle of a chain on purpose.
    delete canvas.data();
    // The pending frames went with the widget; waiting past them must be harmless.
    QTest::qWait(80);
    EXPECT_TRUE(canvas.isNull());
}

TEST_F(SuperficieGrafico, CliqueNaLinhaDestacaECliqueNoSlotDetalha) {
    canvas->resize(900, 360);
    std::vector<PontoSerie> pontos = serie(30);
    grafico_linha_historico(canvas, pontos, true);
    auto* linhas = canvas->desenho_como<DesenhoLinhas>();
    // Asked for while the reveal still runs: the legend's positions can be used before the
    // animation ends.
    const GeometriaLinhas g = linhas->geometria(canvas->tamanho_desenho());
    // A click during the reveal ends it and highlights at wave frame 0.
    QTest::mouseClick(canvas, Qt::LeftButton, {}, g.legenda[1].pos_rotulo.toPoint());
    EXPECT_FALSE(canvas->animando());
    EXPECT_EQ(linhas->destaque(), 1);
    EXPECT_EQ(linhas->onda(), 0);
    EXPECT_EQ(linhas->texto_topo(), texto_destaque_linha(1, pontos));

    grafico_barras_inicio(canvas, pontos, 30, QStringLiteral("1 mês"), false);
    // The surface now holds another kind of drawing, so it is asked for again and the earlier
    // pointer is not used from here on.
    auto* evolucao = canvas->desenho_como<DesenhoEvolucao>();
    const GeometriaEvolucao ge = evolucao->geometria(canvas->tamanho_desenho());
    // The middle of the third column, at half the height of the plot area, so the click does not
    // depend on how tall the bars are.
    QTest::mouseClick(canvas, Qt::LeftButton, {}, QPointF(ge.colunas[2].centro, ge.area.center().y()).toPoint());
    EXPECT_EQ(evolucao->texto_topo(), texto_detalhe_evolucao(evolucao->pontos()[2]));
}

TEST_F(SuperficieGrafico, PinturaDoAnelComAFatiaEscolhidaAcesa) {
    // With 7000 and 3000 the green slice covers 0 to 252 degrees and the red one the rest. The
    // probes at 120 and 310 are therefore near the middle of each, and green is lit because a new
    // ring starts on slice 0.
    grafico_pizza_animado(canvas, QStringLiteral("Saldo x dívida - 1 mês"),
                          {{QStringLiteral("Saldo em conta"), 7000, QString::fromLatin1(COR_VERDE)},
                           {QStringLiteral("Dívidas abertas"), 3000, QString::fromLatin1(COR_VERMELHO)}});
    const QImage imagem = canvas->grab().toImage();
    guardar(imagem, "pizza_saldo_divida.png");
    // The chosen slice is lightened by 1.08, the other darkened by 0.88; probe
    // the middle of the ring away from the separators and the selection arc.
    const GeometriaPizza g = geometria_pizza();
    auto amostra = [&](double graus) {
        // Four tenths of the way from the hole to the outer edge.
        const double raio = g.raio_furo + (g.raio_externo - g.raio_furo) * 0.4;
        const double rad = graus * std::numbers::pi / 180.0;
        return imagem.pixelColor((g.centro + QPointF(std::sin(rad) * raio, -std::cos(rad) * raio)).toPoint());
    };
    EXPECT_EQ(amostra(120).name(), clarear(QString::fromLatin1(COR_VERDE), 1.08));
    EXPECT_EQ(amostra(310).name(), escurecer(QString::fromLatin1(COR_VERMELHO), 0.88));
    // The hole, under its texts.
    EXPECT_EQ(imagem.pixelColor((g.centro + QPointF(0, g.raio_furo - 8)).toPoint()).name(),
              QString::fromLatin1(COR_CARD));
}

TEST_F(SuperficieGrafico, ImagensDeCadaGrafico) {
    // Sizes and data cover the narrow, the wide and the empty case. Charts that take an animation
    // flag get false, so the grabbed image shows the finished drawing.
    struct {
        const char* nome;
        QSize tamanho;
        std::function<void(GraficoWidget*)> desenhar;
    } casos[] = {
        {"pizza_minima.png", QSize(390, 220),
         [](GraficoWidget* c) { grafico_pizza_animado(c, QStringLiteral("Dívidas por conta"), contas(9)); }},
        {"pizza_larga.png", QSize(560, 280),
         [](GraficoWidget* c) { grafico_pizza_animado(c, QStringLiteral("Limite por conta"), contas(5)); }},
        {"pizza_vazia.png", QSize(390, 220),
         [](GraficoWidget* c) { grafico_pizza_animado(c, QStringLiteral("Investimentos por conta"), {}); }},
        {"barras.png", QSize(520, 240),
         [](GraficoWidget* c) {
             grafico_barras_animado(c, QStringLiteral("Aplicado x Atual"),
                                    {{QStringLiteral("Aplicado"), 12500, QString::fromLatin1(COR_DOURADO_CLARO)},
                                     {QStringLiteral("Atual"), 13120.5, QString::fromLatin1(COR_VERDE)}});
         }},
        {"barras_estreitas.png", QSize(420, 220),
         [](GraficoWidget* c) { grafico_barras_animado(c, QStringLiteral("Muitas contas"), contas(16)); }},
        {"evolucao_mes.png", QSize(1200, 315),
         [](GraficoWidget* c) { grafico_barras_inicio(c, serie(30), 30, QStringLiteral("1 mês"), false); }},
        {"evolucao_ano.png", QSize(1200, 315),
         [](GraficoWidget* c) { grafico_barras_inicio(c, serie(365), 365, QStringLiteral("1 ano"), false); }},
        {"evolucao_vazia.png", QSize(820, 315),
         [](GraficoWidget* c) { grafico_barras_inicio(c, {}, 30, QStringLiteral("1 mês"), false); }},
        {"linhas.png", QSize(1080, 388), [](GraficoWidget* c) { grafico_linha_historico(c, serie(180), false); }},
        {"linhas_vazias.png", QSize(820, 340), [](GraficoWidget* c) { grafico_linha_historico(c, {}, false); }},
    };
    // One canvas serves all the cases, so each chart also has to replace the one before it
    // completely.
    for (const auto& caso : casos) {
        canvas->resize(caso.tamanho);
        caso.desenhar(canvas);
        const QImage imagem = canvas->grab().toImage();
        // A grabbed picture is measured in device pixels, so this equality needs a screen scale of
        // 1.
        EXPECT_EQ(imagem.size(), caso.tamanho) << caso.nome;
        // Something besides the card's background was painted.
        int diferentes = 0;
        // One pixel in sixteen is read; at 390 by 220 that makes 98 by 55, or 5390 samples. More
        // than 20 must differ, so the charts without data also have to paint something.
        for (int y = 0; y < imagem.height(); y += 4)
            for (int x = 0; x < imagem.width(); x += 4)
                if (imagem.pixelColor(x, y) != QColor(QLatin1String(COR_CARD))) ++diferentes;
        EXPECT_GT(diferentes, 20) << caso.nome;
        guardar(imagem, caso.nome);
    }
}
