// The charts screen and the investments screen with its dialogs, on the demo
// data (and demo lots) of the tour's login.
#include "tour_apoio.h"

#include "ui/graficos/desenho_linhas.h"
#include "ui/graficos/desenho_pizza.h"
#include "ui/graficos/grafico_widget.h"
#include "ui/ourivel_app.h"
#include "ui/screens/dialogo_aplicar.h"
#include "ui/screens/dialogo_historico_ativo.h"
#include "ui/screens/dialogo_resgatar.h"
#include "ui/screens/tela_graficos.h"
#include "ui/screens/tela_investimentos.h"

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace ourivel::tour {

namespace {

// The line chart's series, in the order series_historico gives them.
constexpr int SERIE_DIVIDAS = 1;

// A click where a person clicks on a chart: the surface's own coordinates.
void clicar_no_grafico(GraficoWidget* g, QPointF ponto) {
    QTest::mouseClick(g, Qt::LeftButton, Qt::NoModifier, ponto.toPoint());
    esperar(100);
}

}  // namespace

void fotografar_graficos(OurivelApp& principal) {
    escolher(principal, QStringLiteral("Gráficos"), 1500);
    if (!principal.findChild<TelaGraficos*>(QStringLiteral("tela_graficos"))) {
        console() << "a tela de gráficos não abriu" << Qt::endl;
        return;
    }
    fotografar(&principal, QStringLiteral("graficos"));

    if (auto* cinco_anos = principal.findChild<QPushButton*>(QStringLiteral("periodo_1825"))) {
        cinco_anos->click();
        esperar(1400);
    }
    // The debts line highlighted from its legend entry.
    if (auto* g = principal.findChild<GraficoWidget*>(QStringLiteral("grafico_linhas"))) {
        if (auto* linhas = g->desenho_como<DesenhoLinhas>()) {
            const GeometriaLinhas geo = linhas->geometria(g->tamanho_desenho());
            clicar_no_grafico(g, geo.legenda[SERIE_DIVIDAS].area_clique.center());
        }
    }
    // Each donut with its second slice chosen (the glow ends within a second).
    for (GraficoWidget* g : principal.findChildren<GraficoWidget*>())
        if (auto* pizza = g->desenho_como<DesenhoPizza>(); pizza && g->isVisible()) {
            const GeometriaPizza geo = pizza->geometria(g->tamanho_desenho());
            if (geo.legenda.size() > 1) clicar_no_grafico(g, geo.legenda[1].fundo.center());
        }
    esperar(1200);
    fotografar(&principal, QStringLiteral("graficos_5_anos_dividas_destacadas"));

    fotografar_no_tamanho(principal, QStringLiteral("graficos"));
}

void fotografar_investimentos(OurivelApp& principal, DialogosDoTour& roteiro) {
    // The terms question, pictured and accepted.
    roteiro.sim_nao.push_back(true);
    escolher(principal, QStringLiteral("Investimentos BETA"), 400);
    auto* tela = principal.findChild<TelaInvestimentos*>(QStringLiteral("tela_investimentos"));
    if (!tela) {
        console() << "a tela de investimentos não abriu" << Qt::endl;
        return;
    }
    fotografar(&principal, QStringLiteral("investimentos"));
    tela->mudar_modo(TelaInvestimentos::Modo::graficos);
    esperar(1300);
    fotografar(&principal, QStringLiteral("investimentos_graficos"));
    fotografar_no_tamanho(principal, QStringLiteral("investimentos_graficos"));
    tela->mudar_modo(TelaInvestimentos::Modo::operacoes);
    fotografar_no_tamanho(principal, QStringLiteral("investimentos"));
    if (QDialog* d = tela->abrir_aplicar()) {
        esperar(400);
        fotografar(d, QStringLiteral("investimentos_aplicar"));
        fechar(d);
    }
    if (tela->modelo().rowCount() > 0) {
        tela->tabela()->selectRow(0);
        if (QDialog* d = tela->abrir_resgatar()) {
            esperar(400);
            fotografar(d, QStringLiteral("investimentos_resgatar"));
            // An amount typed: the FIFO estimate with its taxes.
            if (auto* v = achar<QLineEdit>(d, "campo_valor_resgate")) {
                v->setFocus();
                QTest::keyClicks(v, QStringLiteral("5000"));
                esperar(400);
                fotografar(d, QStringLiteral("investimentos_resgatar_previa"));
            }
            fechar(d);
        }
        // The lots of the chosen asset.
        if (QDialog* d = tela->ver_historico()) {
            esperar(400);
            fotografar(d, QStringLiteral("investimentos_historico_do_ativo"));
            fechar(d);
        }
    }
}

}  // namespace ourivel::tour
