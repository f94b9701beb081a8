/*
 * Shows one row per account with its limit and keeps the totals, the notice line and the bar chart
 * in step with the rows the filter leaves in view. The constructor reads the accounts once into
 * the model; a filter change then goes through redesenhar, which recomputes everything from the
 * visible rows without reading the accounts again. The row actions take the chosen account and
 * open a dialog or delete a card. After a change nothing is patched in place: mostrar_cartoes
 * clears the area and builds a new screen, so a method must not touch its members after calling
 * it.
 */
#include "ui/screens/tela_limites.h"

#include "common/valores.h"
#include "ui/construtores.h"
#include "ui/estilo.h"
#include "ui/graficos/grafico_widget.h"
#include "ui/ourivel_app.h"
#include "ui/screens/desenho_limites.h"
#include "ui/screens/despesas_planilha.h"
#include "ui/screens/dialogo_cartao.h"
#include "ui/screens/dialogo_cartao_conta.h"
#include "ui/screens/dialogo_cartoes_conta.h"
#include "ui/screens/dialogo_limite.h"
#include "ui/screens/filtro_colunas.h"
#include "ui/servicos.h"

#include <QAbstractItemView>
#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace ourivel {

namespace {

const QString SELECIONE_UMA_CONTA = QStringLiteral("Selecione uma conta.");
// Point sizes for encaixar: the amounts start at 15 and may shrink to 9, the titles start at 9 and
// may shrink to 7. The two rows are fitted apart, so a long amount does not shrink the titles.
constexpr int TAMANHO_TOTAL = 15;
constexpr int TAMANHO_TOTAL_MINIMO = 9;
constexpr int TAMANHO_TITULO_TOTAL = 9;
constexpr int TAMANHO_TITULO_TOTAL_MINIMO = 7;

// One bold size for a row of labels, the largest at which each fits its width.
void encaixar(const std::array<QLabel*, 5>& rotulos, int maximo, int minimo) {
    // The size carries over from label to label and only goes down, so after the loop it suits the
    // tightest one. If the first amount needs 12 points and the second would fit at 13, both end
    // at 12. At the minimum the search stops even when the text is still too wide.
    int pontos = maximo;
    for (QLabel* l : rotulos) {
        const int largura = l->width();
        // A label not laid out yet has no width to fit; counting it would push the whole row down
        // to the minimum.
        if (largura <= 0) continue;
        while (pontos > minimo && QFontMetrics(fonte(pontos, true)).horizontalAdvance(l->text()) > largura) --pontos;
    }
    // The font is set only when the size differs, because a new font makes the label ask for
    // layout again, and this code also runs from the resize events that layout causes.
    for (QLabel* l : rotulos)
        if (l->font().pointSize() != pontos) l->setFont(fonte(pontos, true));
}

// The order must follow the push_back calls in the constructor: the filter names its column by
// C_CONTA, so position 0 has to stay the account.
enum ColunaLimites { C_CONTA, C_LIMITE, C_USADO, C_DISPONIVEL, C_PROXIMO, C_PERCENTUAL, C_FECHA, C_VENCE, C_CARTOES };

struct Total {
    const char* titulo;
    const char* cor;
};
// The position ties each entry to its amount: montar_totais puts entry i in m_totais[i], and
// redesenhar writes limit, used, available, next month and percentage to places 0 to 4. A
// reordered entry would head the wrong number, and the loop reads one entry for each place in
// m_totais, so five are needed.
constexpr Total TOTAIS[] = {
    {"Limite total", COR_DOURADO},      {"Usado total", COR_VERMELHO}, {"Disponível total", COR_VERDE},
    {"Disponível próx. mês", COR_AZUL}, {"% usado", COR_AZUL},
};

Coluna<ContaLimite> coluna_dinheiro(const char* titulo, int largura, double ContaLimite::*campo) {
    return {
        QString::fromUtf8(titulo),        largura, [campo](const ContaLimite& l) { return dinheiro(l.*campo); }, {}, {},
        Qt::AlignRight | Qt::AlignVCenter};
}

// Reloads the screen, unless the main window went meanwhile.
std::function<void()> recarregar(OurivelApp& app) {
    // The callback may outlive the window; the QPointer is then null and the call does nothing. It
    // holds the window and not the screen, since the screen is what a reload replaces.
    QPointer<OurivelApp> janela = &app;
    return [janela] {
        if (janela) mostrar_cartoes(*janela);
    };
}

}  // namespace

// Builds the screen from top to bottom and leaves the connections and the first redraw for the
// end: redesenhar reads the filter and writes to the totals, the notice and the chart, so all of
// them must exist by then.
TelaLimites::TelaLimites(OurivelApp& app, QWidget* pai) : QWidget(pai), m_app(app) {
    setObjectName(QStringLiteral("tela_limites"));
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(12);

    auto* topo = new QHBoxLayout;
    QPushButton* adicionar = botao(
        this, QStringLiteral("+ Adicionar cartão"), [this] { popup_cartao(m_app); }, QLatin1String(COR_AZUL));
    adicionar->setObjectName(QStringLiteral("botao_adicionar_cartao"));
    topo->addWidget(adicionar);
    topo->addStretch(1);
    v->addLayout(topo);
    v->addWidget(montar_totais());

    std::vector<Coluna<ContaLimite>> colunas;
    const auto fundo = [](const ContaLimite& l) { return QColor(cores_linha_conta(l).fundo); };
    const auto tinta = [](const ContaLimite& l) { return QColor(cores_linha_conta(l).texto); };
    colunas.push_back({QStringLiteral("Conta"),
                       230,
                       [](const ContaLimite& l) { return l.conta; },
                       {},
                       {},
                       Qt::AlignLeft | Qt::AlignVCenter});
    colunas.push_back(coluna_dinheiro("Limite", 130, &ContaLimite::limite));
    colunas.push_back(coluna_dinheiro("Usado", 130, &ContaLimite::usado));
    colunas.push_back(coluna_dinheiro("Disponível", 130, &ContaLimite::disponivel));
    colunas.push_back(coluna_dinheiro("Disp. próx. mês", 140, &ContaLimite::disponivel_proximo));
    colunas.push_back({QStringLiteral("% usado"),
                       90,
                       [](const ContaLimite& l) { return texto_percentual(l.usado, l.limite); },
                       {},
                       {},
                       Qt::AlignRight | Qt::AlignVCenter});
    colunas.push_back({QStringLiteral("Fecha"), 80, [](const ContaLimite& l) { return texto_dia(l.fechamento); }});
    colunas.push_back({QStringLiteral("Vence"), 80, [](const ContaLimite& l) { return texto_dia(l.vencimento); }});
    colunas.push_back({QStringLiteral("Cartões (referência)"),
                       330,
                       [](const ContaLimite& l) { return texto_cartoes_referencia(l); },
                       {},
                       {},
                       Qt::AlignLeft | Qt::AlignVCenter});
    // Every column gets the same pair of colour functions, which look at the account and not at
    // the cell, so a row is painted alike from end to end.
    for (Coluna<ContaLimite>& c : colunas) {
        c.cor = tinta;
        c.fundo = fundo;
    }
    m_modelo = new ModeloTabela<ContaLimite>(
        std::move(colunas), [](const ContaLimite& l) { return QVariant(l.conta); }, this);
    const std::vector<ContaLimite> linhas = linhas_limites(m_app.db());
    // Taken before any filter applies, so aviso_limites can tell a store without cards from a
    // filter that hides every row.
    m_ha_cartoes = !linhas.empty();
    m_modelo->carregar(linhas);
    m_tabela = nova_tabela(this, QStringLiteral("tabela_limites"), m_modelo);
    m_tabela->setSelectionMode(QAbstractItemView::SingleSelection);
    m_filtro = instalar_filtro_colunas(m_tabela, {{C_CONTA, QStringLiteral("Conta")}});
    v->addWidget(m_tabela, 1);

    m_aviso = rotulo(this, QString(), 10, true, COR_AMARELO);
    m_aviso->setObjectName(QStringLiteral("aviso_limites"));
    m_aviso->setWordWrap(true);
    v->addWidget(m_aviso);

    auto* rolagem = new QScrollArea(this);
    rolagem->setObjectName(QStringLiteral("rolagem_grafico_limites"));
    // The chart fills the width there is but does not go below its own minimum width; past that
    // point the horizontal bar appears. The vertical bar can stay off because the fixed height set
    // below covers the chart.
    rolagem->setWidgetResizable(true);
    rolagem->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    rolagem->setFrameShape(QFrame::NoFrame);
    m_grafico = new GraficoWidget(rolagem);
    m_grafico->setObjectName(QStringLiteral("grafico_limites"));
    rolagem->setWidget(m_grafico);
    // The chart's height and room for a scroll bar when many accounts need more width.
    rolagem->setFixedHeight(static_cast<int>(ALTURA_GRAFICO_LIMITES) + 14);
    v->addWidget(rolagem);

    v->addWidget(montar_botoes());
    QLabel* ajuda = rotulo(this,
                           QStringLiteral("Duplo clique na linha edita o limite. Disponível negativo é permitido -- o "
                                          "app registra o gasto que já existe."),
                           9, false, COR_TEXTO_FRACO);
    ajuda->setObjectName(QStringLiteral("ajuda_limites"));
    v->addWidget(ajuda);

    // A filter change redraws without animation; the first drawing, at the end of the constructor,
    // follows the app's setting.
    connect(m_filtro, &FiltroColunas::filtro_alterado, this, [this] { redesenhar(false); });
    // editar_limite finds its account through the table and not through this index, so the clicked
    // row is selected first.
    connect(m_tabela, &QTableView::doubleClicked, this, [this](const QModelIndex& i) {
        m_tabela->selectRow(i.row());
        editar_limite();
    });
    redesenhar(m_app.animar_graficos());
}

// Nothing is freed by hand: the widgets and the model were created with a parent, and Qt deletes
// them along with it.
TelaLimites::~TelaLimites() = default;

// Builds the five cards and keeps their labels in the two arrays that ajustar_totais and
// eventFilter go through. The amounts start at zero and get their values from redesenhar.
QWidget* TelaLimites::montar_totais() {
    auto* faixa = new QWidget(this);
    faixa->setObjectName(QStringLiteral("totais_limites"));
    auto* h = new QHBoxLayout(faixa);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(10);
    for (int i = 0; i < static_cast<int>(m_totais.size()); ++i) {
        const Total& t = TOTAIS[i];
        auto* cartao = new QFrame(faixa);
        cartao->setObjectName(QStringLiteral("total_limites_%1").arg(i));
        cartao->setProperty(PROP_PAPEL, QStringLiteral("cartao"));
        cartao->setProperty(PROP_FUNDO, QStringLiteral("card"));
        auto* cv = new QVBoxLayout(cartao);
        cv->setContentsMargins(14, 10, 14, 10);
        cv->setSpacing(4);
        QLabel* titulo =
            rotulo(cartao, QString::fromUtf8(t.titulo).toUpper(), TAMANHO_TITULO_TOTAL, true, COR_TEXTO_FRACO);
        titulo->setObjectName(QStringLiteral("titulo_total_limites_%1").arg(i));
        QLabel* valor = rotulo(cartao, dinheiro(0.0), TAMANHO_TOTAL, true, t.cor);
        valor->setObjectName(QStringLiteral("valor_total_limites_%1").arg(i));
        // The cards share the row equally; the amounts shrink to fit them.
        valor->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        // With its width hint ignored, a long text cannot widen its card, so the width that
        // encaixar measures does not depend on the text or on the font it is about to set.
        titulo->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        titulo->installEventFilter(this);
        valor->installEventFilter(this);
        cv->addWidget(titulo);
        cv->addWidget(valor);
        aplicar_hover_card(cartao, {titulo, valor});
        m_totais[static_cast<std::size_t>(i)] = valor;
        m_titulos_totais[static_cast<std::size_t>(i)] = titulo;
        h->addWidget(cartao, 1);
    }
    return faixa;
}

QWidget* TelaLimites::montar_botoes() {
    auto* faixa = new QWidget(this);
    auto* h = new QHBoxLayout(faixa);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(8);
    // One table drives the row of buttons. A new action needs an entry here and a method that
    // takes no arguments and returns nothing.
    struct Acao {
        const char* texto;
        const char* nome;
        const char* cor;
        void (TelaLimites::*fazer)();
    };
    constexpr Acao acoes[] = {
        {"Editar limite", "botao_editar_limite", COR_VERDE, &TelaLimites::editar_limite},
        {"Editar cartão", "botao_editar_cartao_conta", COR_AZUL, &TelaLimites::editar_cartao},
        {"Excluir cartão", "botao_excluir_cartao", COR_VERMELHO, &TelaLimites::excluir_cartao},
        {"Ver cartões da conta", "botao_ver_cartoes", COR_ROXO, &TelaLimites::ver_cartoes},
        {"Limpar filtros", "botao_limpar_filtros_limites", COR_CINZA, &TelaLimites::limpar_filtros},
    };
    for (const Acao& a : acoes) {
        // Copied so that the click handler has its own pointer: the table is local and gone by the
        // time a button is pressed.
        const auto fazer = a.fazer;
        QPushButton* b = botao(
            faixa, QString::fromUtf8(a.texto), [this, fazer] { (this->*fazer)(); }, QLatin1String(a.cor));
        b->setObjectName(QLatin1String(a.nome));
        h->addWidget(b);
    }
    h->addStretch(1);
    return faixa;
}

// The filter gives row numbers of the model; they are turned into copies of the accounts, in the
// filter's order.
std::vector<ContaLimite> TelaLimites::linhas_visiveis() const {
    std::vector<ContaLimite> r;
    for (int linha : m_filtro->linhas_visiveis()) r.push_back(m_modelo->linha(linha));
    return r;
}

// Totals, notice and chart are all computed from one list of visible rows, so they cannot disagree
// with each other.
void TelaLimites::redesenhar(bool animar) {
    const std::vector<ContaLimite> visiveis = linhas_visiveis();
    const TotaisLimites t = totais_limites(visiveis);
    m_totais[0]->setText(dinheiro(t.limite));
    m_totais[1]->setText(dinheiro(t.usado));
    m_totais[2]->setText(dinheiro(t.disponivel));
    m_totais[3]->setText(dinheiro(t.disponivel_proximo));
    m_totais[4]->setText(t.percentual);
    // A new amount can be longer or shorter without its label being resized, so no resize event
    // would fit it again.
    ajustar_totais();
    const QString aviso = aviso_limites(m_ha_cartoes, visiveis.size(), nome_perfil_atual(m_app.db().caminho()));
    m_aviso->setText(aviso);
    // An empty notice is hidden, which also takes its space out of the layout.
    m_aviso->setVisible(!aviso.isEmpty());
    m_grafico->desenhar(std::make_unique<DesenhoLimites>(visiveis), animar);
}

void TelaLimites::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    ajustar_totais();
}

// The event is only observed: the base class returns false, so the label still handles its own
// resize. A change in one title or amount fits both rows again, because each row has a common
// size.
bool TelaLimites::eventFilter(QObject* obj, QEvent* e) {
    if (e->type() == QEvent::Resize) {
        const auto eh = [obj](const std::array<QLabel*, 5>& rotulos) {
            return std::find(rotulos.begin(), rotulos.end(), obj) != rotulos.end();
        };
        if (eh(m_totais) || eh(m_titulos_totais)) ajustar_totais();
    }
    return QWidget::eventFilter(obj, e);
}

void TelaLimites::ajustar_totais() {
    encaixar(m_totais, TAMANHO_TOTAL, TAMANHO_TOTAL_MINIMO);
    encaixar(m_titulos_totais, TAMANHO_TITULO_TOTAL, TAMANHO_TITULO_TOTAL_MINIMO);
}

// The qualified name is needed, since plain escolhida would find this member and hide the shared
// function. When the result is empty the calling actions stop without doing anything more.
std::optional<ContaLimite> TelaLimites::escolhida() {
    return ourivel::escolhida(&m_app, m_tabela, *m_modelo, SELECIONE_UMA_CONTA);
}

// Like the two actions below, it hands the dialog the account and a callback that rebuilds the
// whole screen, so the totals, the colours and the chart come from freshly read rows.
void TelaLimites::editar_limite() {
    if (const auto l = escolhida()) popup_editar_limite(m_app, *l, recarregar(m_app));
}

void TelaLimites::editar_cartao() {
    if (const auto l = escolhida()) popup_editar_cartao_conta(m_app, *l, recarregar(m_app));
}

void TelaLimites::ver_cartoes() {
    if (const auto l = escolhida()) popup_cartoes_da_conta(m_app, *l, recarregar(m_app));
}

// A row stands for an account, not for a card, so it deletes directly only when the account has
// exactly one. With none, or with two or more, the row does not say which card is meant and the
// account's list of cards opens instead.
void TelaLimites::excluir_cartao() {
    const auto l = escolhida();
    if (!l) return;
    if (l->cartoes.size() != 1) {
        popup_cartoes_da_conta(m_app, *l, recarregar(m_app));
        return;
    }
    // Refers into l, which is local to this method, so it stays valid while the question is open.
    const CartaoDaConta& c = l->cartoes.front();
    if (!dialogos().perguntar(&m_app, QStringLiteral("Confirmar"),
                              QStringLiteral("Excluir o cartão ") + c.impressao.nome + QStringLiteral("?")))
        return;
    // A failed delete leaves the screen as it was. After a successful one the rebuild comes last,
    // because it clears the area that holds this very screen.
    if (!tentar(&m_app, [&] { m_app.db().excluir_cartao(c.impressao); })) return;
    positivo();
    mostrar_cartoes(m_app);
}

// There is no redraw here; that is left to the filtro_alterado connection made in the constructor.
void TelaLimites::limpar_filtros() {
    m_filtro->limpar_filtros();
}

// This is both the way in from the menu and the reload after a change. The area is cleared before
// the new screen is added, or the two would share the layout. The content area is the new screen's
// parent and so owns it.
void mostrar_cartoes(OurivelApp& app) {
    app.set_menu(QStringLiteral("Limites"));
    app.limpar();
    app.titulo(QStringLiteral("Limites por conta"),
               QStringLiteral("Uma linha por conta -- o limite é da conta, não do cartão. Os cartões aparecem só como "
                              "referência."));
    app.layout_conteudo()->addWidget(new TelaLimites(app, app.conteudo()), 1);
}

}  // namespace ourivel
