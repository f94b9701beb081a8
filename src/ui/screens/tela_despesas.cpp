/*
 * Shows a period's expenses as a filterable sheet with totals, and runs the actions on its
 * selected rows. A load reads the typed period and search, queries the store and fills the model;
 * a redraw then works out the totals, cards and period line from the rows the column filters let
 * through. Changes turn the selected rows into fingerprints for the store and end in a reload,
 * while dialogs are opened only after the row is compared with the store again. Row numbers from
 * the filter and the selection are rows of the model, not of the view. While a load resets the
 * filters, a flag holds back the redraw they would trigger.
 */
#include "ui/screens/tela_despesas.h"

#include "common/relogio.h"
#include "common/valores.h"
#include "store/banco.h"
#include "store/colunas_banco.h"
#include "ui/construtores.h"
#include "ui/estilo.h"
#include "ui/ourivel_app.h"
#include "ui/screens/dialogo_despesa.h"
#include "ui/screens/dialogo_fatura.h"
#include "ui/screens/dialogo_formula.h"
#include "ui/screens/exportar_planilha.h"
#include "ui/screens/filtro_colunas.h"
#include "ui/screens/modelo_despesas.h"
#include "ui/screens/tecla_enter.h"
#include "ui/servicos.h"
#include "ui/teclado.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace ourivel {

namespace {

const QString LINHA_MUDOU =
    QStringLiteral("Essa linha mudou em outra janela. A lista foi recarregada; escolha de novo.");
const QString SELECIONE_AO_MENOS_UMA = QStringLiteral("Selecione ao menos uma linha.");
const QString SELECIONE_UMA = QStringLiteral("Selecione uma linha.");
// Compared with the chosen status in aplicar_status, so it must equal the entry of STATUS_DESPESA
// letter for letter; with any difference the status would be set without the question.
const QString NAO_VOU_PAGAR = QStringLiteral("Não vou pagar");

// The row a dialog is opened for must still be the expense the sheet showed:
// another window may have deleted a row before it, renumbering the ids.
bool ainda_e_a_mesma(Banco& db, const Banco::ImpressaoDespesa& lida) {
    // criado_em must always agree, the name only when the sheet had read one. If row 3 is deleted
    // and the ids move down, asking for 8 finds what used to be 9: another criado_em or another
    // name gives it away. An id past the new end finds nothing and also counts as changed.
    const std::optional<db::Linha> atual = db.obter_despesa(lida.id);
    if (!atual) return false;
    const Banco::ImpressaoDespesa agora = Banco::impressao_despesa(*atual);
    return agora.criado_em == lida.criado_em && (lida.nome.isEmpty() || agora.nome == lida.nome);
}

// Holds back the redraws a filter change asks for while a reload changes the
// filters itself (the proxy's own signals must still reach the view).
class SemRedesenho {
public:
    // The flag is lifted by the destructor, so an exception during the load cannot leave redraws
    // switched off. It is set to false, not back to its former value: two of these must not be
    // nested on one flag, or the inner one would end the outer one's hold.
    explicit SemRedesenho(bool& suspenso) : m_suspenso(suspenso) { m_suspenso = true; }
    ~SemRedesenho() { m_suspenso = false; }
    SemRedesenho(const SemRedesenho&) = delete;
    SemRedesenho& operator=(const SemRedesenho&) = delete;

private:
    bool& m_suspenso;
};

// Five years of a household come to amounts such as "R$ 38.732.085,33",
// wider than one of eight cards on a 1920-pixel screen at the cards' size:
// the font steps down until every text of the row fits its card, the same
// size for all of them so that the row still reads as one.
void caber_nos_cartoes(const std::array<QLabel*, 8>& rotulos, int maximo, int minimo) {
    // The size carries over from label to label and only goes down, so the tightest text decides
    // for all. From 15, a first label that needs 13 and a second that needs 11 leave 11, even if a
    // third would fit at 14. Starting from the maximum on each call, not from the current font,
    // lets the texts grow again when the window widens.
    int p = maximo;
    for (QLabel* l : rotulos) {
        const int largura = l->contentsRect().width();
        // A label without width has not been laid out yet; every font stays as it is until a later
        // call.
        if (largura <= 0) return;
        while (p > minimo && QFontMetrics(fonte(p, true)).horizontalAdvance(l->text()) > largura) --p;
    }
    // A font already at that size is not set again, so a call that changes nothing asks for no new
    // layout.
    for (QLabel* l : rotulos)
        if (l->font().pointSize() != p) l->setFont(fonte(p, true));
}

// A row of widgets that breaks into two rows, at a fixed place, when it is
// narrower than one row needs: eight cards or eleven buttons fit one row of a
// 1920-pixel screen, not of a 1366-pixel laptop's.
class FaixaQueQuebra final : public QWidget {
public:
    // A widget with its stretch, or a gap of `espaco` pixels (widget null;
    // a negative gap is a stretch).
    struct Item {
        QWidget* widget = nullptr;
        int esticar = 0;
        int espaco = 0;
        // The width the widget needs to read well, when more than its size hint says.
        int largura = 0;
    };

    FaixaQueQuebra(QWidget* pai, int espacamento) : QWidget(pai), m_espacamento(espacamento) {}

    // The first row's items and the second's; in one row, the second follow the first.
    void definir(std::vector<Item> primeira, std::vector<Item> segunda) {
        m_primeira = std::move(primeira);
        m_segunda = std::move(segunda);
        // No real state equals -1, so montar cannot return early and builds from the new lists. It
        // starts with one row; the next resize decides by the true width.
        m_duas = -1;
        montar(false);
    }

protected:
    void resizeEvent(QResizeEvent* e) override {
        QWidget::resizeEvent(e);
        // Called on every resize, but montar rebuilds only when the answer changes, that is, when
        // the width crosses the limit.
        montar(width() < largura_em_uma());
    }

private:
    // Each item counts with one gap after it, the last one too, so the row breaks slightly before
    // it is really full. Eight cards of 185 with gaps of 10, their hints being no wider, give 8 x
    // 195 = 1560: a width of 1559 breaks, 1560 stays in one row. A stretch adds only its gap.
    int largura_em_uma() const {
        int w = 0;
        for (const auto* itens : {&m_primeira, &m_segunda})
            for (const Item& i : *itens)
                w += (i.widget ? std::max(i.largura, i.widget->sizeHint().width()) : std::max(0, i.espaco)) +
                     m_espacamento;
        return w;
    }
    void por(QHBoxLayout* linha, const std::vector<Item>& itens) const {
        for (const Item& i : itens) {
            if (i.widget)
                linha->addWidget(i.widget, i.esticar);
            else if (i.espaco < 0)
                linha->addStretch(1);
            else
                linha->addSpacing(i.espaco);
        }
    }
    void montar(bool duas) {
        if (m_duas == static_cast<int>(duas)) return;
        m_duas = duas;
        // The widgets stay children of this row; only their layout is made again.
        delete layout();
        // Qt does not replace a widget's existing layout with a new one, which is why the old one
        // is deleted first; its nested rows go with it.
        auto* v = new QVBoxLayout(this);
        v->setContentsMargins(0, 0, 0, 0);
        v->setSpacing(m_espacamento);
        auto* primeira = new QHBoxLayout;
        primeira->setSpacing(m_espacamento);
        v->addLayout(primeira);
        por(primeira, m_primeira);
        if (!duas) {
            por(primeira, m_segunda);
            return;
        }
        // A first row that nothing widens keeps its widgets at the left.
        if (std::none_of(m_primeira.begin(), m_primeira.end(), [](const Item& i) { return i.esticar > 0; }))
            primeira->addStretch(1);
        auto* segunda = new QHBoxLayout;
        segunda->setSpacing(m_espacamento);
        v->addLayout(segunda);
        por(segunda, m_segunda);
    }

    int m_espacamento;
    std::vector<Item> m_primeira;
    std::vector<Item> m_segunda;
    // -1 before any layout exists, 0 for one row, 1 for two.
    int m_duas = -1;
};

}  // namespace

TelaDespesas::TelaDespesas(OurivelApp& app, QWidget* pai) : QWidget(pai), m_app(app) {
    setObjectName(QStringLiteral("tela_despesas"));
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(10);
    v->addWidget(montar_filtros());
    v->addWidget(montar_cartoes());

    m_linha_periodo = rotulo(this, QString(), 10, true, COR_DOURADO);
    m_linha_periodo->setObjectName(QStringLiteral("linha_periodo"));
    v->addWidget(m_linha_periodo);

    m_modelo = new ModeloDespesas(this);
    m_tabela = nova_tabela(this, QStringLiteral("tabela_despesas"), m_modelo);
    std::map<int, QString> filtraveis;
    for (const ColunaFiltravel& f : colunas_filtraveis_despesas()) filtraveis[static_cast<int>(f.coluna)] = f.titulo;
    // The filter calls this with a row of the model, so the text it compares comes straight from
    // the model whatever the view is hiding.
    m_filtro = instalar_filtro_colunas(m_tabela, std::move(filtraveis), [this](int linha, int coluna) {
        return texto_filtro_despesa(m_modelo->linha(linha), static_cast<ColunaDespesas>(coluna));
    });
    connect(m_filtro, &FiltroColunas::filtro_alterado, this, [this] {
        if (!m_redesenho_suspenso) redesenhar();
    });
    // Mouse presses on cells reach the viewport, not the table itself, so the filter has to sit
    // there.
    m_tabela->viewport()->installEventFilter(this);
    // A double click on the Status or OK column never gets this far: eventFilter consumes it, and
    // the edit dialog opens only from the other columns.
    connect(m_tabela, &QTableView::doubleClicked, this, [this] { editar(); });
    definir_acao_apagar(m_tabela, [this] { excluir(); });
    v->addWidget(m_tabela, 1);
    v->addWidget(montar_botoes());

    // Must come last: the load reads the fields and fills the model, the filter, the cards and the
    // period line, all of which have to exist by now.
    carregar(false);
}

TelaDespesas::~TelaDespesas() = default;

QWidget* TelaDespesas::montar_filtros() {
    auto* barra = new QFrame(this);
    barra->setObjectName(QStringLiteral("barra_filtros_despesas"));
    auto* g = new QGridLayout(barra);
    g->setContentsMargins(0, 0, 0, 0);
    g->setHorizontalSpacing(12);
    const auto [de, ate] = periodo_padrao(relogio::hoje());
    m_busca = entry(barra, QStringLiteral("Buscar:"), 0, 0, 30);
    m_busca->setObjectName(QStringLiteral("busca_despesas"));
    m_busca->setPlaceholderText(QStringLiteral("descrição, conta ou categoria"));
    m_de = entry(barra, QStringLiteral("Período de:"), 0, 1, 11, true, de);
    m_de->setObjectName(QStringLiteral("periodo_de"));
    m_ate = entry(barra, QStringLiteral("até:"), 0, 2, 11, true, ate);
    m_ate->setObjectName(QStringLiteral("periodo_ate"));
    // Enter in any of the three fields does the same as the "Filtrar" button: a new read that
    // keeps the column filters.
    for (QLineEdit* campo : {m_busca, m_de, m_ate}) ao_pressionar_enter(campo, [this] { carregar(true); });

    m_agrupar = new QCheckBox(QStringLiteral("Fatura por conta"), barra);
    m_agrupar->setObjectName(QStringLiteral("fatura_por_conta"));
    // Set before the signal is connected below. Otherwise this change would start a load while the
    // model and the filter are still null.
    m_agrupar->setChecked(true);
    m_agrupar->setToolTip(
        QStringLiteral("Junta numa linha as compras dos cartões de uma conta que vencem no mesmo dia."));
    // Unlike "Filtrar", switching the grouping drops the column filters.
    connect(m_agrupar, &QCheckBox::toggled, this, [this] { carregar(false); });
    g->addWidget(m_agrupar, 0, 3, Qt::AlignBottom);

    QPushButton* filtrar = botao(
        barra, QStringLiteral("Filtrar"), [this] { carregar(true); }, COR_AZUL);
    filtrar->setObjectName(QStringLiteral("botao_filtrar"));
    g->addWidget(filtrar, 0, 4, Qt::AlignBottom);
    QPushButton* limpar = botao(
        barra, QStringLiteral("Limpar filtros"), [this] { limpar_filtros(); }, COR_CINZA);
    limpar->setObjectName(QStringLiteral("botao_limpar_filtros"));
    g->addWidget(limpar, 0, 5, Qt::AlignBottom);
    g->setColumnStretch(6, 1);
    return barra;
}

QWidget* TelaDespesas::montar_cartoes() {
    auto* faixa = new FaixaQueQuebra(this, 10);
    faixa->setObjectName(QStringLiteral("cartoes_totais"));
    std::vector<FaixaQueQuebra::Item> itens;
    // Empty totals supply the titles, the colours and the first values. Later redraws replace only
    // the texts, so a card keeps the colour it gets here.
    const std::array<CartaoTotal, 8> iniciais = cartoes_totais(TotaisPlanilha(), 0, 0);
    for (int i = 0; i < 8; ++i) {
        const CartaoTotal& c = iniciais[static_cast<size_t>(i)];
        auto* cartao = new QFrame(faixa);
        cartao->setObjectName(QStringLiteral("cartao_total_%1").arg(i));
        cartao->setProperty(PROP_FUNDO, QStringLiteral("card"));
        auto* v = new QVBoxLayout(cartao);
        v->setContentsMargins(14, 10, 14, 10);
        v->setSpacing(4);
        QLabel* titulo = rotulo(cartao, c.titulo, 9, true, COR_TEXTO_FRACO);
        titulo->setObjectName(QStringLiteral("titulo_total_%1").arg(i));
        QLabel* valor = rotulo(cartao, c.valor, 15, true, c.cor);
        valor->setObjectName(QStringLiteral("valor_total_%1").arg(i));
        // The cards share the row equally; a long amount shrinks instead of widening its card.
        for (QLabel* l : {titulo, valor}) l->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        v->addWidget(titulo);
        v->addWidget(valor);
        aplicar_hover_card(cartao, {titulo, valor});
        // The three arrays share the index of cartoes_totais, and redesenhar writes by that index;
        // the order of the cards must be the same in both places.
        m_titulos[static_cast<size_t>(i)] = titulo;
        m_valores[static_cast<size_t>(i)] = valor;
        m_cartoes[static_cast<size_t>(i)] = cartao;
        cartao->installEventFilter(this);
        // A card shows a five-year amount at a readable size from about this width.
        itens.push_back({cartao, 1, 0, 185});
    }
    // The row breaks after the fourth card, which gives two rows of four.
    faixa->definir({itens.begin(), itens.begin() + 4}, {itens.begin() + 4, itens.end()});
    // The first entry of cartoes_totais has to remain the account balance: this card gets the hand
    // cursor, and eventFilter opens the account choice from it.
    m_cartao_na_conta = m_cartoes[0];
    m_cartao_na_conta->setCursor(Qt::PointingHandCursor);
    m_cartao_na_conta->setToolTip(QStringLiteral("Clique para escolher quais contas entram no saldo."));
    return faixa;
}

QWidget* TelaDespesas::montar_botoes() {
    auto* faixa = new FaixaQueQuebra(this, 8);
    faixa->setObjectName(QStringLiteral("botoes_despesas"));
    m_marcar_como = new QComboBox(faixa);
    m_marcar_como->setObjectName(QStringLiteral("marcar_como"));
    m_marcar_como->addItems(STATUS_DESPESA);
    m_marcar_como->setCurrentText(QStringLiteral("Pago no Dinheiro"));
    m_marcar_como->setMinimumWidth(170);

    const auto novo = [&](const char* nome, const QString& texto, std::function<void()> cmd, const char* cor) {
        QPushButton* b = botao(faixa, texto, std::move(cmd), QLatin1String(cor));
        b->setObjectName(QLatin1String(nome));
        return b;
    };
    // The status is read from the combo box at the moment of the click, not when the button is
    // built.
    QPushButton* aplicar = novo(
        "botao_aplicar_status", QStringLiteral("Aplicar"), [this] { aplicar_status(m_marcar_como->currentText()); },
        COR_VERDE);
    QPushButton* marcar = novo(
        "botao_marcar_ok", QStringLiteral("Marcar OK"), [this] { marcar_ok(true); }, COR_VERDE);
    QPushButton* desmarcar = novo(
        "botao_desmarcar_ok", QStringLiteral("Desmarcar OK"), [this] { marcar_ok(false); }, COR_CINZA);
    QPushButton* nova = novo(
        "botao_nova_despesa", QStringLiteral("+ Nova despesa"), [this] { nova_despesa(); }, COR_LARANJA);
    QPushButton* editar_ = novo(
        "botao_editar", QStringLiteral("Editar"), [this] { editar(); }, COR_AZUL);
    QPushButton* formula_ = novo(
        "botao_formula", QStringLiteral("Fórmula"), [this] { formula(); }, COR_DOURADO);
    QPushButton* copiar = novo(
        "botao_copiar", QStringLiteral("Copiar p/ próximo mês"), [this] { copiar_proximo_mes(); }, COR_ROXO);
    QPushButton* excluir_ = novo(
        "botao_excluir", QStringLiteral("Excluir"), [this] { excluir(); }, COR_VERMELHO);
    QPushButton* exportar_ = novo(
        "botao_exportar", QStringLiteral("Exportar Excel"), [this] { exportar(); }, COR_DOURADO);
    // The gap that ends the first list separates "Desmarcar OK" from "+ Nova despesa" when both
    // lists share one row. The negative gap in the second is a stretch, which pushes "Exportar
    // Excel" to the right edge in either arrangement.
    faixa->definir(
        {
            {rotulo(faixa, QStringLiteral("Marcar como:"), 10, true, COR_TEXTO_FRACO)},
            {m_marcar_como},
            {aplicar},
            {nullptr, 0, 10},
            {marcar},
            {desmarcar},
            {nullptr, 0, 10},
        },
        {{nova}, {editar_}, {formula_}, {copiar}, {excluir_}, {nullptr, 0, -1}, {exportar_}});
    return faixa;
}

// ---- loading and drawing ----

void TelaDespesas::carregar(bool manter_filtros) {
    PeriodoPlanilha periodo;
    try {
        periodo = ler_periodo(m_de->text(), m_ate->text());
    } catch (const Erro& e) {
        mostrar_erro(this, e.mensagem());
        return;
    }
    // The rows and accounts are read into locals and replace the members only when both reads have
    // worked. After a failed read the sheet, its period and its totals still belong together, as
    // they did before.
    Banco& db = m_app.db();
    ResultadoPlanilha r;
    QStringList contas;
    const bool leu = tentar(this, [&] {
        r = linhas_planilha(db, periodo.inicio_iso, periodo.fim_iso, QStringLiteral("Todas"), QStringLiteral("Todos"),
                            m_busca->text(), m_agrupar->isChecked());
        for (const db::Linha& s : db.listar_saldos()) contas << s.texto(col_saldos::NOME);
    });
    if (!leu) return;
    m_periodo = std::move(periodo);
    m_todas_contas = std::move(contas);
    if (m_escolha_na_conta) {
        // An account deleted meanwhile can no longer be counted.
        QSet<QString> ainda;
        for (const QString& c : m_todas_contas)
            if (m_escolha_na_conta->contains(c)) ainda.insert(c);
        // A choice that covers every remaining account turns back into no choice. With A and B
        // chosen out of A, B and C, deleting C leaves 2 of 2, so the choice is dropped. If the
        // chosen accounts are all gone but others remain, the set stays, empty.
        m_escolha_na_conta = ainda.size() == m_todas_contas.size() ? std::nullopt : std::optional(ainda);
    }

    {
        // A change of the filters redraws; here one redraw at the end is enough.
        const SemRedesenho sem_redesenho(m_redesenho_suspenso);
        m_modelo->carregar(linhas_despesas_tela(std::move(r.linhas), relogio::hoje()));
        if (manter_filtros)
            m_filtro->reduzir_aos_presentes();
        else
            m_filtro->limpar_filtros();
    }
    // The model and the filters are both final here, and the flag is already lifted, so the next
    // filter change made by the user redraws by itself.
    redesenhar();
}

std::vector<LinhaPlanilha> TelaDespesas::linhas_visiveis() const {
    std::vector<LinhaPlanilha> r;
    // These are model rows, as m_modelo->linha expects. Whole rows are copied because the export
    // needs more than the amount and status that the totals use.
    const std::vector<int> visiveis = m_filtro->linhas_visiveis();
    r.reserve(visiveis.size());
    for (int i : visiveis) r.push_back(m_modelo->linha(i).linha);
    return r;
}

const std::vector<LinhaDespesaTela>& TelaDespesas::linhas() const {
    return m_modelo->linhas();
}

void TelaDespesas::redesenhar() {
    const std::vector<int> fontes = m_filtro->linhas_visiveis();
    // The totals read only each row's amount and status: copying whole rows
    // (their ids and cards) of five years would cost more than the sums.
    std::vector<LinhaPlanilha> para_totais(fontes.size());
    // These point into the model's own rows, so they are good only until its next load and must
    // not be kept beyond this function.
    std::vector<const LinhaPlanilha*> visiveis;
    visiveis.reserve(fontes.size());
    ContagemLinhas contagem;
    for (size_t k = 0; k < fontes.size(); ++k) {
        const LinhaDespesaTela& l = m_modelo->linha(fontes[k]);
        para_totais[k].valor = l.linha.valor;
        para_totais[k].status = l.linha.status;
        visiveis.push_back(&l.linha);
        if (l.atrasada) ++contagem.atrasadas;
    }
    // Settled again on each redraw, since the choice on the card, the filter on "Conta" and the
    // visible rows may all have changed. The result is stored so that the export uses the same
    // accounts as the card.
    m_contas_contadas = contas_contadas(m_escolha_na_conta,
                                        m_filtro->estado().filtrada(static_cast<int>(ColunaDespesas::conta)), visiveis);
    const bool somou = tentar(this, [&] {
        m_totais = totais_das_linhas(m_app.db(), para_totais, QStringLiteral("Todas"), m_contas_contadas);
    });
    // Without this, a failed sum would leave the amounts of the previous filter above the new
    // rows.
    if (!somou) m_totais = TotaisPlanilha();

    const std::array<CartaoTotal, 8> cartoes = cartoes_totais(
        m_totais, quantidade_contadas(m_contas_contadas, m_todas_contas), static_cast<int>(m_todas_contas.size()));
    for (size_t i = 0; i < cartoes.size(); ++i) {
        m_titulos[i]->setText(cartoes[i].titulo);
        m_valores[i]->setText(cartoes[i].valor);
    }
    // After the texts, because a new amount may need a smaller font or allow a larger one.
    ajustar_cartoes();

    // The whole period against what passes the filters: with 120 rows loaded and 30 let through,
    // the line gets 120 and 30. Late rows were counted among the visible ones only.
    contagem.linhas_periodo = m_modelo->rowCount();
    contagem.visiveis = static_cast<int>(visiveis.size());
    m_linha_periodo->setText(
        texto_linha_periodo(m_periodo.descricao, contagem, nome_perfil_atual(m_app.db().caminho())));
}

// ---- actions ----

std::vector<LinhaPlanilha> TelaDespesas::escolhidas() const {
    std::vector<LinhaPlanilha> r;
    // Rows outside the model are skipped, so a stale selection cannot read past its end.
    for (int i : linhas_escolhidas(m_tabela))
        if (i >= 0 && i < m_modelo->rowCount()) r.push_back(m_modelo->linha(i).linha);
    return r;
}

void TelaDespesas::executar_nas_escolhidas(
    const std::function<void(Banco&, const std::vector<Banco::ImpressaoDespesa>&)>& acao, const QString& aviso) {
    // Made before the change runs, from what the sheet showed, so that the store can compare them
    // with what it holds now. A grouped invoice may yield several, one for each purchase.
    const std::vector<Banco::ImpressaoDespesa> impressoes = impressoes_das_linhas(escolhidas());
    if (impressoes.empty()) {
        dialogos().avisar(this, QStringLiteral("Atenção"), aviso);
        return;
    }
    if (tentar(this, [&] { acao(m_app.db(), impressoes); })) positivo();
    carregar(true);
}

void TelaDespesas::aplicar_status(const QString& status) {
    // Checked here as well as in executar_nas_escolhidas, so that the question below is not asked
    // when nothing is selected.
    if (escolhidas().empty()) {
        dialogos().avisar(this, QStringLiteral("Atenção"), SELECIONE_AO_MENOS_UMA);
        return;
    }
    // Yes moves the rows on by a month through adiar_linhas_um_mes and stops there. No does not
    // cancel: the code goes on and sets the status like any other.
    if (status == NAO_VOU_PAGAR &&
        dialogos().perguntar(this, titulo_pergunta_nao_vou_pagar(), texto_pergunta_nao_vou_pagar())) {
        executar_nas_escolhidas([](Banco& db, const auto& linhas) { db.adiar_linhas_um_mes(linhas); });
        return;
    }
    executar_nas_escolhidas([status](Banco& db, const auto& linhas) { db.definir_status_linhas(linhas, status); });
}

void TelaDespesas::marcar_ok(bool ok) {
    executar_nas_escolhidas([ok](Banco& db, const auto& linhas) { db.definir_ok_linhas(linhas, ok); });
}

void TelaDespesas::copiar_proximo_mes() {
    executar_nas_escolhidas([](Banco& db, const auto& linhas) { db.copiar_linhas(linhas); });
}

void TelaDespesas::excluir() {
    const std::vector<Banco::ImpressaoDespesa> impressoes = impressoes_das_linhas(escolhidas());
    if (impressoes.empty()) {
        dialogos().avisar(this, QStringLiteral("Atenção"), SELECIONE_AO_MENOS_UMA);
        return;
    }
    // The number in the question is that of fingerprints, not of selected rows, so a grouped
    // invoice can count for more than one.
    if (!dialogos().perguntar(this, QStringLiteral("Confirmar"), texto_pergunta_excluir(impressoes.size()))) return;
    // The selection is read again for the change itself; the list above served the check and the
    // question.
    executar_nas_escolhidas([](Banco& db, const auto& linhas) { db.excluir_linhas(linhas); });
}

void TelaDespesas::nova_despesa() {
    // No id means a new expense; editar passes one to the same dialog.
    popup_despesa(m_app, std::nullopt, recarregador());
}

std::function<void()> TelaDespesas::recarregador() {
    // A dialog may call this after the screen has been replaced; the guarded pointer is then null
    // and nothing happens.
    QPointer<TelaDespesas> eu(this);
    return [eu] {
        if (eu) eu->carregar(true);
    };
}

std::optional<LinhaPlanilha> TelaDespesas::uma_escolhida() {
    std::vector<LinhaPlanilha> linhas = escolhidas();
    if (linhas.size() != 1) {
        dialogos().avisar(this, QStringLiteral("Atenção"), SELECIONE_UMA);
        return std::nullopt;
    }
    return std::move(linhas.front());
}

bool TelaDespesas::conferir_antes_de_abrir(const LinhaPlanilha& linha) {
    const std::vector<Banco::ImpressaoDespesa> impressoes = impressoes_das_linhas({linha});
    // A row without fingerprints counts as changed from the start. With several purchases, one
    // that differs is enough, and the && stops asking the store after it.
    bool mesma = !impressoes.empty();
    const bool leu = tentar(this, [&] {
        for (const Banco::ImpressaoDespesa& i : impressoes) mesma = mesma && ainda_e_a_mesma(m_app.db(), i);
    });
    if (leu && mesma) return true;
    // Shown only when the read worked and found a difference. The reload below happens in both
    // cases, so the user chooses from current rows.
    if (leu) mostrar_erro(this, LINHA_MUDOU);
    carregar(true);
    return false;
}

void TelaDespesas::editar() {
    const std::optional<LinhaPlanilha> l = uma_escolhida();
    if (!l || !conferir_antes_de_abrir(*l)) return;
    // An invoice with a single purchase opens as a plain expense, since there is no list to
    // detail. ids.front() relies on the check above, which refuses a row that yields no
    // fingerprint.
    if (l->fatura && l->ids.size() > 1)
        popup_detalhe_fatura(m_app, *l, recarregador());
    else
        popup_despesa(m_app, l->ids.front(), recarregador());
}

void TelaDespesas::formula() {
    const std::optional<LinhaPlanilha> l = uma_escolhida();
    if (!l) return;
    // Tested before the store is asked, because no dialog will open on the row.
    if (l->fatura && l->ids.size() > 1) {
        dialogos().informar(this, QStringLiteral("Fórmula"),
                            QStringLiteral("Fatura agrupada não aceita fórmula -- ela é a soma das compras.\n"
                                           "Abra a fatura (Editar) e coloque a fórmula na compra que precisar."));
        return;
    }
    if (conferir_antes_de_abrir(*l)) popup_formula(m_app, l->ids.front(), recarregador());
}

void TelaDespesas::exportar() {
    // m_totais and m_contas_contadas come from the last redraw, which follows each load and filter
    // change, so they match the visible rows passed along with them.
    comando_exportar_planilha(m_app, linhas_visiveis(), m_totais, m_periodo.descricao, m_contas_contadas);
}

void TelaDespesas::limpar_filtros() {
    // Clears the account choice and the column filters but leaves the search, the period and the
    // grouping alone. The rows already loaded are enough, so they are not read again.
    m_escolha_na_conta.reset();
    {
        const SemRedesenho sem_redesenho(m_redesenho_suspenso);
        m_filtro->limpar_filtros();
    }
    redesenhar();
}

void TelaDespesas::escolher_contas_na_conta(std::optional<QPoint> ponteiro) {
    if (m_todas_contas.isEmpty()) return;
    std::vector<QString> contas(m_todas_contas.begin(), m_todas_contas.end());
    // Without a pointer position the list opens at the card's lower left corner.
    const QPoint onde = ponteiro.value_or(m_cartao_na_conta->mapToGlobal(m_cartao_na_conta->rect().bottomLeft()));
    QPointer<TelaDespesas> eu(this);
    dropdown_filtro_coluna(
        this, QStringLiteral("Contas no saldo"), valores_distintos(contas), m_escolha_na_conta,
        [eu](const std::optional<QSet<QString>>& escolha) {
            if (!eu) return;
            // Replaces the former choice, and an absent one clears it. Only the totals depend on
            // it, so a redraw is enough.
            eu->m_escolha_na_conta = escolha;
            eu->redesenhar();
        },
        onde);
}

void TelaDespesas::abrir_menu_celula(const QModelIndex& indice, const QPoint& global) {
    // The click gives an index of the view, while linhas_escolhidas returns model rows; the two
    // can be compared only after this mapping. The selection below takes the view's index again.
    const QModelIndex fonte = m_filtro->mapToSource(indice);
    const AlvoDoClique alvo = alvo_do_clique(linhas_escolhidas(m_tabela), fonte.row());
    if (alvo.selecionar_so_a_clicada) {
        // Has to happen before the menu opens: its entries carry no row and act on whatever is
        // selected when they run.
        m_tabela->selectionModel()->setCurrentIndex(indice,
                                                    QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    auto* menu = new QMenu(m_tabela);
    // popup returns at once, so the menu cannot be a local object; it deletes itself when it
    // closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<TelaDespesas> eu(this);
    if (static_cast<ColunaDespesas>(indice.column()) == ColunaDespesas::status) {
        menu->setObjectName(QStringLiteral("menu_status"));
        for (const QString& st : STATUS_DESPESA)
            menu->addAction(st, this, [eu, st] {
                if (eu) eu->aplicar_status(st);
            });
    } else {
        menu->setObjectName(QStringLiteral("menu_ok"));
        menu->addAction(QStringLiteral("Marcar OK"), this, [eu] {
            if (eu) eu->marcar_ok(true);
        });
        menu->addAction(QStringLiteral("Desmarcar OK"), this, [eu] {
            if (eu) eu->marcar_ok(false);
        });
    }
    menu->popup(global);
}

void TelaDespesas::ajustar_cartoes() {
    // Cards resized while the row is still being built wait for the others.
    if (std::find(m_valores.begin(), m_valores.end(), nullptr) != m_valores.end()) return;
    // Each card's title is stored before its value, so once no value is null the titles are
    // complete too. Titles and amounts are fitted apart: long amounts do not shrink the titles.
    caber_nos_cartoes(m_titulos, 9, 7);
    caber_nos_cartoes(m_valores, 15, 9);
}

bool TelaDespesas::eventFilter(QObject* obj, QEvent* e) {
    if (e->type() == QEvent::Resize && std::find(m_cartoes.begin(), m_cartoes.end(), obj) != m_cartoes.end())
        ajustar_cartoes();
    // Acts on release, and only inside the card: pressing and then dragging out does nothing.
    if (obj == m_cartao_na_conta && e->type() == QEvent::MouseButtonRelease) {
        auto* m = static_cast<QMouseEvent*>(e);
        if (m->button() == Qt::LeftButton && m_cartao_na_conta->rect().contains(m->position().toPoint())) {
            click();
            escolher_contas_na_conta(m->globalPosition().toPoint());
            return true;
        }
    }
    // The cards send events here while the screen is still being built, before the table exists,
    // hence the null test.
    if (m_tabela && obj == m_tabela->viewport() &&
        (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonDblClick)) {
        auto* m = static_cast<QMouseEvent*>(e);
        // With Ctrl or Shift the click extends the selection, as on any other cell.
        if (m->button() != Qt::LeftButton || (m->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier))) return false;
        const QModelIndex indice = m_tabela->indexAt(m->position().toPoint());
        const auto coluna = static_cast<ColunaDespesas>(indice.column());
        if (!indice.isValid() || (coluna != ColunaDespesas::status && coluna != ColunaDespesas::ok)) return false;
        // The second click of a double click belongs to the menu already open.
        if (e->type() == QEvent::MouseButtonDblClick) return true;
        // The press is consumed below, so the table neither takes the focus nor selects the row by
        // itself; the focus is given here and the selection is made in abrir_menu_celula.
        m_tabela->setFocus(Qt::MouseFocusReason);
        abrir_menu_celula(indice, m->globalPosition().toPoint());
        return true;
    }
    return QWidget::eventFilter(obj, e);
}

// ---- the menu entry ----

void mostrar_despesas(OurivelApp& app) {
    app.set_menu(QStringLiteral("Despesas"));
    app.limpar();
    app.titulo(
        QStringLiteral("Painel de despesas"),
        QStringLiteral("Clique no título de qualquer coluna pra filtrar como no Excel: marque um, vários ou todos."));
    // The constructor has already loaded the sheet, so no further call is needed. The content area
    // becomes its parent and owns it; the stretch gives it the height left under the header.
    app.layout_conteudo()->addWidget(new TelaDespesas(app, app.conteudo()), 1);
}

}  // namespace ourivel
