#include "ui/screens/tela_inicio.h"

#include "common/relogio.h"
#include "common/valores.h"
#include "ui/construtores.h"
#include "ui/estilo.h"
#include "ui/graficos/geometria_evolucao.h"
#include "ui/graficos/graficos.h"
#include "ui/ourivel_app.h"
#include "ui/screens/dialogo_cartao.h"
#include "ui/screens/dialogo_despesa.h"
#include "ui/screens/dialogo_saldo.h"
#include "ui/screens/rolagem_tela.h"
#include "ui/servicos.h"

#include <QBoxLayout>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QTimer>
#include <QVBoxLayout>

namespace ourivel {

namespace {

constexpr int ALTURA_CARTAO = 112;
constexpr int ALTURA_GRAFICOS = 315;
constexpr int LARGURA_MINIMA_PIZZA = 460;
constexpr int LARGURA_MINIMA_EVOLUCAO = 430;
constexpr int LARGURA_CINCO_CARTOES = 1240;
constexpr int LARGURA_TOPO_LADO_A_LADO = 1000;
constexpr int ESPACO_ENTRE_GRAFICOS = 14;
constexpr int MARGENS_PAINEL_GRAFICOS = 16 + 16;
// Side by side, the evolution chart keeps the width its drawing is laid out
// on beside the donut's frame, within the panel's margins and beside the
// body's scroll bar (about 20 px); a narrower screen would clip the chart's
// right part behind the donut, so the charts go one above the other.
constexpr int LARGURA_GRAFICOS_LADO_A_LADO = static_cast<int>(EVOLUCAO_LARGURA_MINIMA) + ESPACO_ENTRE_GRAFICOS +
                                             LARGURA_MINIMA_PIZZA + 2 + MARGENS_PAINEL_GRAFICOS + 20;

// The dividends received so far come with the investments; until the store
// has them there are none.
template <typename B>
double proventos_recebidos(B& db) {
    if constexpr (requires { db.total_proventos_recebidos(); })
        return db.total_proventos_recebidos();
    else
        return 0.0;
}

// The screen a menu entry opens, when it has one.
bool entrada_disponivel(const OurivelApp& app, const QString& entrada) {
    for (const QPushButton* b : app.menu_botoes())
        if (b->text() == entrada) return b->isEnabled();
    return false;
}

// A shortcut of the home screen; shown only while `disponivel` says so.
struct Atalho {
    const char* texto;
    const char* nome;
    const char* cor;
    bool (*disponivel)(const OurivelApp&);
    void (*abrir)(OurivelApp&);
};

const Atalho ATALHOS[] = {
    {"+ Adicionar saldo", "atalho_adicionar_saldo", COR_VERDE, [](const OurivelApp&) { return true; },
     [](OurivelApp& app) { popup_saldo(app); }},
    {"+ Adicionar despesa", "atalho_adicionar_despesa", COR_LARANJA, [](const OurivelApp&) { return true; },
     [](OurivelApp& app) { popup_despesa(app); }},
    {"+ Adicionar cartão", "atalho_adicionar_cartao", COR_AZUL, [](const OurivelApp&) { return true; },
     [](OurivelApp& app) { popup_cartao(app); }},
    {"Detalhes dos cartões", "atalho_detalhes_cartoes", COR_ROXO,
     [](const OurivelApp& app) { return entrada_disponivel(app, QStringLiteral("Limites")); },
     [](OurivelApp& app) { app.escolher_menu(QStringLiteral("Limites")); }},
};

}  // namespace

TelaInicio::TelaInicio(OurivelApp& app, QWidget* pai)
    : QWidget(pai),
      m_app(app),
      m_totais(app.db().totais()),
      m_cartoes(cartoes_inicio(m_totais, proventos_recebidos(app.db()))),
      m_periodos(periodos_inicio(relogio::hoje())) {
    setObjectName(QStringLiteral("tela_inicio"));
    QVBoxLayout* v = corpo_rolavel(this, QStringLiteral("miolo_inicio"));
    v->setSpacing(16);
    v->addWidget(montar_cartoes());
    v->addWidget(montar_atalhos());
    v->addWidget(montar_graficos());
    v->addStretch(1);

    // The cards and the donut come from the totals read above; the evolution
    // chart needs the daily series, which reads every expense, so it is drawn
    // right after the screen first shows instead of delaying it.
    const PeriodoInicio primeiro = m_periodos.front();
    marcar_periodo(primeiro.dias, primeiro.rotulo);
    grafico_pizza_saldo_divida_periodo(m_pizza, m_totais, primeiro.rotulo, m_app.animar_graficos());
    QPointer<OurivelApp> janela = &m_app;
    QTimer::singleShot(0, this, [this, janela, primeiro] {
        // The screen may be gone from the content area by then (a menu choice
        // at once, the window closing), and a period chosen meanwhile has drawn
        // its own chart.
        if (!janela || !parentWidget() || m_evolucao->desenho()) return;
        grafico_barras_inicio(m_evolucao, janela->db(), primeiro.dias, primeiro.rotulo, janela->animar_graficos());
    });
}

void TelaInicio::marcar_periodo(int dias, const QString& rotulo) {
    m_dias = dias;
    for (std::size_t i = 0; i < m_periodos.size(); ++i)
        if (m_periodos[i].rotulo == rotulo) ativar_botao_periodo(m_botoes_periodo, m_botoes_periodo[i]);
}

TelaInicio::~TelaInicio() = default;

QWidget* TelaInicio::montar_cartoes() {
    auto* linha = new QWidget(this);
    m_grade_cartoes = new QGridLayout(linha);
    m_grade_cartoes->setContentsMargins(0, 0, 0, 0);
    m_grade_cartoes->setSpacing(14);
    for (int i = 0; i < static_cast<int>(m_cartoes.size()); ++i) {
        const CartaoInicio& c = m_cartoes[static_cast<std::size_t>(i)];
        auto* cartao = new QFrame(linha);
        cartao->setObjectName(QStringLiteral("cartao_inicio_%1").arg(i));
        cartao->setProperty(PROP_PAPEL, QStringLiteral("cartao"));
        cartao->setProperty(PROP_FUNDO, QStringLiteral("card"));
        cartao->setFixedHeight(ALTURA_CARTAO);
        auto* cv = new QVBoxLayout(cartao);
        cv->setContentsMargins(14, 10, 12, 10);
        cv->setSpacing(4);

        auto* topo = new QHBoxLayout;
        topo->setSpacing(6);
        QLabel* titulo = rotulo(cartao, c.titulo, 10, false, COR_TEXTO_FRACO);
        topo->addWidget(titulo, 1);
        auto* mostrar = new QPushButton(QStringLiteral("Mostrar"), cartao);
        mostrar->setObjectName(QStringLiteral("botao_mostrar_%1").arg(i));
        mostrar->setFont(fonte(8, true));
        mostrar->setAutoDefault(false);
        mostrar->setCursor(Qt::PointingHandCursor);
        connect(mostrar, &QPushButton::clicked, this, [this, i] {
            ourivel::click();
            alternar_cartao(i);
        });
        topo->addWidget(mostrar, 0, Qt::AlignTop);
        cv->addLayout(topo);

        QLabel* valor = rotulo(cartao, QString::fromUtf8(VALOR_OCULTO), 19, true, c.cor);
        valor->setObjectName(QStringLiteral("valor_cartao_%1").arg(i));
        cv->addWidget(valor);
        QLabel* detalhe = rotulo(cartao, c.detalhe, 8, false, "cinza_claro");
        detalhe->setObjectName(QStringLiteral("detalhe_cartao_%1").arg(i));
        detalhe->setWordWrap(true);
        cv->addWidget(detalhe);
        cv->addStretch(1);

        aplicar_hover_card(cartao, {titulo, valor, detalhe});
        m_valores[static_cast<std::size_t>(i)] = valor;
        m_botoes_mostrar[static_cast<std::size_t>(i)] = mostrar;
        m_frames_cartoes[static_cast<std::size_t>(i)] = cartao;
    }
    dispor_cartoes(5);
    return linha;
}

void TelaInicio::dispor_cartoes(int colunas) {
    if (colunas == m_colunas_cartoes) return;
    m_colunas_cartoes = colunas;
    for (QFrame* c : m_frames_cartoes) m_grade_cartoes->removeWidget(c);
    for (int i = 0; i < static_cast<int>(m_frames_cartoes.size()); ++i)
        m_grade_cartoes->addWidget(m_frames_cartoes[static_cast<std::size_t>(i)], i / colunas, i % colunas);
    for (int c = 0; c < 5; ++c) m_grade_cartoes->setColumnStretch(c, c < colunas ? 1 : 0);
}

void TelaInicio::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // Five cards in a row need about 250 px each; a laptop's screen gets two
    // rows of three and two. The charts go one above the other, and the
    // period buttons under the panel's title, where they cannot stand side
    // by side.
    const int largura = e->size().width();
    dispor_cartoes(largura >= LARGURA_CINCO_CARTOES ? 5 : 3);
    m_linha_graficos->setDirection(largura >= LARGURA_GRAFICOS_LADO_A_LADO ? QBoxLayout::LeftToRight
                                                                           : QBoxLayout::TopToBottom);
    m_topo_graficos->setDirection(largura >= LARGURA_TOPO_LADO_A_LADO ? QBoxLayout::LeftToRight
                                                                      : QBoxLayout::TopToBottom);
}

void TelaInicio::alternar_cartao(int cartao) {
    const auto i = static_cast<std::size_t>(cartao);
    if (i >= m_visivel.size()) return;
    m_visivel[i] = !m_visivel[i];
    m_valores[i]->setText(m_visivel[i] ? dinheiro(m_cartoes[i].valor) : QString::fromUtf8(VALOR_OCULTO));
    m_botoes_mostrar[i]->setText(m_visivel[i] ? QStringLiteral("Ocultar") : QStringLiteral("Mostrar"));
}

QWidget* TelaInicio::montar_atalhos() {
    auto* linha = new QWidget(this);
    auto* h = new QHBoxLayout(linha);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(10);
    for (const Atalho& a : ATALHOS) {
        if (!a.disponivel(m_app)) continue;
        const auto abrir = a.abrir;
        QPushButton* b = botao(
            linha, QString::fromUtf8(a.texto), [this, abrir] { abrir(m_app); }, QLatin1String(a.cor));
        b->setObjectName(QLatin1String(a.nome));
        h->addWidget(b);
    }
    h->addStretch(1);
    return linha;
}

QWidget* TelaInicio::montar_graficos() {
    auto* painel = new QFrame(this);
    painel->setObjectName(QStringLiteral("painel_graficos_inicio"));
    painel->setProperty(PROP_PAPEL, QStringLiteral("caixa"));
    auto* v = new QVBoxLayout(painel);
    v->setContentsMargins(16, 12, 16, 16);
    v->setSpacing(10);

    m_topo_graficos = new QBoxLayout(QBoxLayout::LeftToRight);
    m_topo_graficos->setSpacing(8);
    m_topo_graficos->addWidget(
        rotulo(painel, QStringLiteral("Receitas, despesas e resultado por período"), 12, true, COR_TEXTO), 1);
    auto* topo = new QHBoxLayout;
    topo->setSpacing(6);
    m_topo_graficos->addLayout(topo);
    for (std::size_t i = 0; i < m_periodos.size(); ++i) {
        const PeriodoInicio p = m_periodos[i];
        QPushButton* b = botao(
            painel, p.rotulo, [this, p] { trocar_periodo_inicio(p.dias, p.rotulo, false); },
            QLatin1String(COR_DOURADO));
        b->setObjectName(QStringLiteral("periodo_inicio_%1").arg(i));
        m_botoes_periodo.push_back(b);
        topo->addWidget(b);
    }
    topo->addStretch(1);
    v->addLayout(m_topo_graficos);

    auto* graficos = new QBoxLayout(QBoxLayout::LeftToRight);
    m_linha_graficos = graficos;
    graficos->setSpacing(ESPACO_ENTRE_GRAFICOS);
    m_evolucao = new GraficoWidget(painel);
    m_evolucao->setObjectName(QStringLiteral("grafico_evolucao_inicio"));
    // Narrower windows clip the chart's right edge instead of growing the
    // main window past the screen.
    m_evolucao->setMinimumSize(LARGURA_MINIMA_EVOLUCAO, ALTURA_GRAFICOS);
    m_evolucao->setFixedHeight(ALTURA_GRAFICOS);
    graficos->addWidget(m_evolucao, 3);

    auto* borda = new QFrame(painel);
    borda->setObjectName(QStringLiteral("borda_grafico_saldo_divida"));
    borda->setProperty(PROP_PAPEL, QStringLiteral("cartao"));
    auto* bv = new QVBoxLayout(borda);
    bv->setContentsMargins(1, 1, 1, 1);
    m_pizza = new GraficoWidget(borda);
    m_pizza->setObjectName(QStringLiteral("grafico_saldo_divida"));
    m_pizza->setMinimumSize(LARGURA_MINIMA_PIZZA, ALTURA_GRAFICOS);
    m_pizza->setFixedHeight(ALTURA_GRAFICOS);
    bv->addWidget(m_pizza);
    borda->setMinimumWidth(LARGURA_MINIMA_PIZZA + 2);
    graficos->addWidget(borda, 1);
    v->addLayout(graficos);
    return painel;
}

void TelaInicio::trocar_periodo_inicio(int dias, const QString& rotulo, bool animar) {
    marcar_periodo(dias, rotulo);
    grafico_barras_inicio(m_evolucao, m_app.db(), dias, rotulo, animar);
    grafico_pizza_saldo_divida_periodo(m_pizza, m_totais, rotulo, animar);
}

void mostrar_inicio(OurivelApp& app) {
    app.set_menu(QStringLiteral("Início"));
    app.limpar();
    app.titulo(QStringLiteral("Painel Ourivel"),
               QStringLiteral("Resumo do saldo, dívidas e limite disponível dos cartões."));
    app.layout_conteudo()->addWidget(new TelaInicio(app, app.conteudo()), 1);
}

}  // namespace ourivel
