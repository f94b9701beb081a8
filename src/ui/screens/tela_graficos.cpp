/*
 * Draws the charts screen: a row of period buttons over a scroll area with five charts and the
 * monthly history table. The constructor first builds the widgets through the montar_ methods,
 * which fill the member pointers, and then reads the store, since the drawing code uses those
 * pointers unchecked. Three charts are drawn once there; the debts chart and the line chart go
 * through escolher_periodo and the table through escolher_historico, on entry and on each click.
 * Both find the button to mark by an object name made from its number.
 */
#include "ui/screens/tela_graficos.h"

#include "common/valores.h"
#include "store/colunas_banco.h"
#include "ui/construtores.h"
#include "ui/estilo.h"
#include "ui/graficos/graficos.h"
#include "ui/ourivel_app.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTableView>
#include <QVBoxLayout>

namespace ourivel {

namespace {

constexpr int ALTURA_LINHA_1 = 280;
constexpr int ALTURA_LINHA_2 = 400;
// The table's height is worked out from these two, 8 x 31 = 248 pixels of rows, and not asked of
// the view; rows of another height would leave a gap or a cut row.
constexpr int LINHAS_VISIVEIS_TABELA = 8;
constexpr int ALTURA_LINHA_TABELA = 31;

QString cor(const char* c) {
    return QString::fromLatin1(c);
}

// The store gains its per-account investment totals together with the
// investments themselves; a store without them has no investment to show.
template <typename B>
std::vector<std::pair<QString, double>> investimentos_por_conta_de(B& db) {
    std::vector<std::pair<QString, double>> pares;
    // The test works only because this is a template: the type of db depends on B, so a missing
    // member makes the requires false and the loop is dropped. In a plain function the same
    // missing member would be a compile error.
    if constexpr (requires { db.investimentos_por_conta(); }) {
        for (const auto& [conta, valor] : db.investimentos_por_conta()) pares.emplace_back(conta, valor);
    }
    return pares;
}

// tem_dado decides between dash and amount, not the optional: a month with data but an empty
// amount shows as zero money, and a month without data shows the dash even if an amount is there.
QString texto_ou_traco(const std::optional<double>& valor, bool tem_dado) {
    return tem_dado ? dinheiro(valor.value_or(0.0)) : QStringLiteral("-");
}

}  // namespace

// Months count from 1 and the name table from 0, so month 3 reads index 2. A month outside 1 to 12
// gives the year alone, which also keeps at() from being called with a bad index.
QString rotulo_mes_historico(int ano, int mes) {
    if (mes < 1 || mes > 12) return QString::number(ano);
    return MESES_PT_RELATORIO.at(mes - 1).left(3) + QLatin1Char('/') + QString::number(ano);
}

// The switch has no default, so a compiler that warns about unhandled enumerators points here when
// a column is added. The empty text at the end is for a value outside the enum, which a cast from
// an index could produce.
QString texto_historico_mensal(const MesHistorico& m, ColunaHistorico coluna) {
    switch (coluna) {
        case ColunaHistorico::mes:
            return rotulo_mes_historico(m.ano, m.mes);
        case ColunaHistorico::saldo:
            return texto_ou_traco(m.saldo_total, m.tem_dado);
        case ColunaHistorico::investimentos:
            return texto_ou_traco(m.investimento_total, m.tem_dado);
        case ColunaHistorico::dividas:
            return texto_ou_traco(m.divida_total, m.tem_dado);
        case ColunaHistorico::limite_disponivel:
            return texto_ou_traco(m.limite_disponivel, m.tem_dado);
        case ColunaHistorico::situacao_liquida:
            return texto_ou_traco(m.situacao_liquida, m.tem_dado);
    }
    return QString();
}

// Days are plain counts, 30 to a month and 365 to a year, so "5 anos" is 5 x 365 = 1825 with no
// leap days. The first entry is the one the screen opens with, and dias must differ between
// entries because it names the button.
const std::array<PeriodoGraficos, 5>& periodos_graficos() {
    static const std::array<PeriodoGraficos, 5> periodos = {{
        {"1 mês", 30},
        {"3 meses", 90},
        {"6 meses", 180},
        {"1 ano", 365},
        {"5 anos", 1825},
    }};
    return periodos;
}

const std::array<int, 3>& meses_historico_graficos() {
    static const std::array<int, 3> meses = {6, 12, 24};
    return meses;
}

TelaGraficos::TelaGraficos(OurivelApp& app, QWidget* pai) : QWidget(pai), m_app(app) {
    setObjectName(QStringLiteral("tela_graficos"));
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(12);
    v->addWidget(montar_topo());

    // Only what sits in miolo scrolls; the period row is in the outer layout, so it stays in view
    // above the charts.
    auto* rolagem = new QScrollArea(this);
    rolagem->setObjectName(QStringLiteral("rolagem_graficos"));
    rolagem->setWidgetResizable(true);
    rolagem->setFrameShape(QFrame::NoFrame);
    rolagem->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    auto* miolo = new QWidget(rolagem);
    miolo->setObjectName(QStringLiteral("miolo_graficos"));
    miolo->setAutoFillBackground(false);
    auto* mv = new QVBoxLayout(miolo);
    mv->setContentsMargins(0, 0, 14, 6);
    mv->setSpacing(16);
    mv->addWidget(montar_graficos());
    mv->addWidget(montar_historico());
    mv->addStretch(1);
    rolagem->setWidget(miolo);
    // The scroll area shows the content area's background picture through it.
    rolagem->viewport()->setAutoFillBackground(false);
    v->addWidget(rolagem, 1);

    // Charts that do not depend on the period are drawn once per visit.
    Banco& db = m_app.db();
    // Read once, so the four donuts and the line chart drawn on entry all get the same answer.
    const bool animar = m_app.animar_graficos();
    std::vector<std::pair<QString, double>> saldos;
    for (const db::Linha& conta : db.listar_saldos())
        saldos.emplace_back(conta.texto(col_saldos::NOME), conta.real(col_saldos::VALOR));
    grafico_pizza_animado(m_saldos, QStringLiteral("Saldo por conta/local"), itens_com_paleta(saldos, PALETA_SALDOS),
                          animar);
    std::vector<std::pair<QString, double>> limites;
    for (const LimiteConta& l : db.limite_por_conta()) limites.emplace_back(l.conta, l.limite);
    grafico_pizza_animado(m_limites, QStringLiteral("Limite por conta"), itens_com_paleta(limites, PALETA_LIMITES),
                          animar);
    grafico_pizza_animado(m_investimentos, QStringLiteral("Investimentos por conta"),
                          itens_com_paleta(investimentos_por_conta_de(db), PALETA_SALDOS), animar);

    const PeriodoGraficos& primeiro = periodos_graficos().front();
    escolher_periodo(primeiro.dias, QString::fromUtf8(primeiro.rotulo), animar);
    escolher_historico(12);
}

TelaGraficos::~TelaGraficos() = default;

QWidget* TelaGraficos::montar_topo() {
    auto* topo = new QWidget(this);
    auto* h = new QHBoxLayout(topo);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(8);
    m_rotulo_periodo = new QLabel(topo);
    m_rotulo_periodo->setObjectName(QStringLiteral("rotulo_periodo"));
    m_rotulo_periodo->setFont(fonte(10, true));
    m_rotulo_periodo->setProperty(PROP_COR, QStringLiteral("dourado_claro"));
    m_rotulo_periodo->setMinimumWidth(150);
    h->addWidget(m_rotulo_periodo);
    for (const PeriodoGraficos& p : periodos_graficos()) {
        const QString rotulo = QString::fromUtf8(p.rotulo);
        // dias and rotulo are captured by value, so each button keeps its own pair after the loop
        // has ended. Clicks pass false for animar: only the drawing on entry can animate.
        const int dias = p.dias;
        QPushButton* b = botao(
            topo, rotulo, [this, dias, rotulo] { escolher_periodo(dias, rotulo, false); }, cor(COR_DOURADO));
        b->setObjectName(QStringLiteral("periodo_%1").arg(dias));
        m_botoes_periodo.push_back(b);
        h->addWidget(b);
    }
    h->addStretch(1);
    return topo;
}

// Returns the chart and not its box. montar_graficos reaches the box with parentWidget(), so the
// chart has to stay a direct child of cartao; with a wrapper in between, the wrong widget would be
// sized and placed.
GraficoWidget* TelaGraficos::cartao_grafico(QWidget* pai, const QString& nome) {
    auto* cartao = new QFrame(pai);
    cartao->setObjectName(QStringLiteral("cartao_grafico"));
    cartao->setProperty(PROP_PAPEL, QStringLiteral("caixa"));
    auto* v = new QVBoxLayout(cartao);
    // Clear of the rounded corners, so the chart's own background meets the box cleanly.
    v->setContentsMargins(8, 8, 8, 8);
    auto* g = new GraficoWidget(cartao);
    g->setObjectName(nome);
    v->addWidget(g);
    return g;
}

QWidget* TelaGraficos::montar_graficos() {
    auto* grade = new QWidget(this);
    auto* g = new QGridLayout(grade);
    g->setContentsMargins(0, 0, 0, 0);
    g->setHorizontalSpacing(14);
    g->setVerticalSpacing(14);
    // Three equal columns: the first row gives one to each donut, while in the second the line
    // chart spans columns 0 and 1 and the debts donut takes column 2.
    for (int c = 0; c < 3; ++c) g->setColumnStretch(c, 1);
    g->setRowMinimumHeight(0, ALTURA_LINHA_1);
    g->setRowMinimumHeight(1, ALTURA_LINHA_2);

    m_saldos = cartao_grafico(grade, QStringLiteral("grafico_saldos"));
    m_limites = cartao_grafico(grade, QStringLiteral("grafico_limites"));
    m_investimentos = cartao_grafico(grade, QStringLiteral("grafico_investimentos"));
    m_linhas = cartao_grafico(grade, QStringLiteral("grafico_linhas"));
    m_dividas = cartao_grafico(grade, QStringLiteral("grafico_dividas"));
    const std::pair<GraficoWidget*, int> linha_1[] = {{m_saldos, 0}, {m_limites, 1}, {m_investimentos, 2}};
    for (const auto& [grafico, coluna] : linha_1) {
        QWidget* cartao = grafico->parentWidget();
        cartao->setFixedHeight(ALTURA_LINHA_1);
        g->addWidget(cartao, 0, coluna);
    }
    m_linhas->parentWidget()->setFixedHeight(ALTURA_LINHA_2);
    m_dividas->parentWidget()->setFixedHeight(ALTURA_LINHA_2);
    g->addWidget(m_linhas->parentWidget(), 1, 0, 1, 2);
    g->addWidget(m_dividas->parentWidget(), 1, 2);
    return grade;
}

QWidget* TelaGraficos::montar_historico() {
    auto* caixa = new QFrame(this);
    caixa->setObjectName(QStringLiteral("caixa_historico"));
    caixa->setProperty(PROP_PAPEL, QStringLiteral("caixa"));
    auto* v = new QVBoxLayout(caixa);
    v->setContentsMargins(16, 12, 16, 16);
    v->setSpacing(10);
    auto* topo = new QHBoxLayout;
    topo->setSpacing(8);
    auto* titulo = new QLabel(QStringLiteral("Histórico mensal"), caixa);
    titulo->setObjectName(QStringLiteral("titulo_historico"));
    titulo->setFont(fonte(12, true));
    titulo->setProperty(PROP_COR, QStringLiteral("dourado_claro"));
    topo->addWidget(titulo);
    topo->addSpacing(16);
    auto* ver = new QLabel(QStringLiteral("Ver:"), caixa);
    ver->setObjectName(QStringLiteral("rotulo_ver"));
    ver->setFont(fonte(10, true));
    ver->setProperty(PROP_COR, QStringLiteral("texto_fraco"));
    topo->addWidget(ver);
    for (int meses : meses_historico_graficos()) {
        QPushButton* b =
            botao(caixa, QStringLiteral("%1 meses").arg(meses), [this, meses] { escolher_historico(meses); });
        b->setObjectName(QStringLiteral("historico_%1").arg(meses));
        m_botoes_historico.push_back(b);
        topo->addWidget(b);
    }
    topo->addStretch(1);
    v->addLayout(topo);

    // The position is the column: index i is cast to ColunaHistorico below, so this list must keep
    // the enum's order. Index 4, for instance, pairs "Limite disponível" with limite_disponivel; a
    // heading out of place would sit over another column's amounts.
    const std::pair<const char*, int> cabecalhos[] = {
        {"Mês", 90},
        {"Saldo", 130},
        {"Investimentos", 130},
        {"Dívidas", 130},
        {"Limite disponível", 140},
        {"Situação líquida", 140},
    };
    std::vector<Coluna<MesHistorico>> colunas;
    for (size_t i = 0; i < std::size(cabecalhos); ++i) {
        const auto coluna = static_cast<ColunaHistorico>(i);
        colunas.push_back({QString::fromUtf8(cabecalhos[i].first), cabecalhos[i].second,
                           [coluna](const MesHistorico& m) { return texto_historico_mensal(m, coluna); }});
    }
    m_modelo = new ModeloTabela<MesHistorico>(std::move(colunas), {}, this);
    m_tabela = nova_tabela(caixa, QStringLiteral("tabela_historico"), m_modelo);
    m_tabela->verticalHeader()->hide();
    m_tabela->horizontalHeader()->setStretchLastSection(false);
    m_tabela->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Summed from the model, because colunas was moved into it and its content can no longer be
    // relied on. The widths listed above add up to 90 + 3 x 130 + 2 x 140 = 760 pixels.
    int largura = 0;
    for (const ColunaTabela& c : m_modelo->colunas()) largura += c.largura;
    const int cabecalho = m_tabela->horizontalHeader()->sizeHint().height();
    m_tabela->setFixedHeight(cabecalho + LINHAS_VISIVEIS_TABELA * ALTURA_LINHA_TABELA + 2 * m_tabela->frameWidth());
    // Room for the scroll bar when 12 or 24 months overflow the eight rows.
    m_tabela->setFixedWidth(largura + 2 * m_tabela->frameWidth() + 14);
    v->addWidget(m_tabela, 0, Qt::AlignLeft);
    return caixa;
}

// A dias with no button of its own still sets the label and redraws both charts, but leaves the
// earlier button marked, since the loop acts only on a matching name such as "periodo_90".
void TelaGraficos::escolher_periodo(int dias, const QString& rotulo, bool animar) {
    m_dias = dias;
    for (QPushButton* b : m_botoes_periodo)
        if (b->objectName() == QStringLiteral("periodo_%1").arg(dias)) ativar_botao_periodo(m_botoes_periodo, b);
    m_rotulo_periodo->setText(QStringLiteral("Período: ") + rotulo);
    Banco& db = m_app.db();
    grafico_pizza_animado(m_dividas, QStringLiteral("Dívidas por conta"),
                          itens_com_paleta(db.dividas_agrupadas(dias), PALETA_DIVIDAS), animar);
    grafico_linha_historico(m_linhas, db.serie_historica(dias), animar);
}

void TelaGraficos::escolher_historico(int meses) {
    m_meses = meses;
    for (QPushButton* b : m_botoes_historico)
        if (b->objectName() == QStringLiteral("historico_%1").arg(meses)) ativar_botao_periodo(m_botoes_historico, b);
    m_modelo->carregar(m_app.db().historico_mensal(meses));
}

void mostrar_graficos(OurivelApp& app) {
    app.set_menu(QStringLiteral("Gráficos"));
    app.limpar();
    app.titulo(QStringLiteral("Gráficos Ourivel"),
               QStringLiteral("Gráficos de saldos, cartões, dívidas e evolução financeira por período."));
    // The content area becomes the screen's parent and so its owner. The constructor already reads
    // the store, so the charts have their data before the screen enters the layout.
    app.layout_conteudo()->addWidget(new TelaGraficos(app, app.conteudo()), 1);
}

}  // namespace ourivel
