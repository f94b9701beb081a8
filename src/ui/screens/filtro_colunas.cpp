/*
 * Adds value filters to the columns of a table view, from the click on a heading to the hidden
 * rows. instalar_filtro_colunas puts a proxy between the view and its model and attaches an object
 * that opens a drop-down with the column's distinct texts. The confirmed choice goes to
 * FiltroColunas::aplicar, which stores it in the filter state and rebuilds the proxy's rows. Each
 * column's texts are turned into integer codes and cached, and changes in the source model discard
 * that cache. The choices themselves outlive such changes, until reduzir_aos_presentes drops texts
 * that the rows no longer hold.
 */
#include "ui/screens/filtro_colunas.h"

#include "common/valores.h"
#include "ui/construtores.h"
#include "ui/estilo.h"
#include "ui/servicos.h"
#include "ui/tabelas.h"

#include <QApplication>
#include <QCursor>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QScreen>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace ourivel {

// ---------------------------------------------------------------- plain logic

QString titulo_coluna_filtro(const QString& titulo, bool filtravel, bool filtrada) {
    if (!filtravel) return titulo;
    // For a title "Conta" this gives "Conta ▾" while the column is unfiltered and "Conta ▼" once
    // it has a filter.
    return titulo + (filtrada ? QStringLiteral(" ▼") : QStringLiteral(" ▾"));
}

QStringList valores_distintos(const std::vector<QString>& textos) {
    QSet<QString> vistos;
    QStringList saida;
    for (const QString& t : textos) {
        if (vistos.contains(t)) continue;
        vistos.insert(t);
        saida.append(t);
    }
    // Plain QString order compares character codes, so "Zeta" comes before "alfa".
    std::sort(saida.begin(), saida.end());
    return saida;
}

// Only for display: an empty text and one made of spaces look the same here, yet they remain two
// separate values in the filter.
QString texto_valor_filtro(const QString& valor) {
    return valor.trimmed().isEmpty() ? QStringLiteral("(vazio)") : valor;
}

// Searches the text as shown, so a blank value is looked up as "(vazio)". A search that is empty
// after normalising matches every value.
bool valor_casa_busca(const QString& valor, const QString& busca) {
    const QString termo = normalizar_texto_busca(busca);
    return termo.isEmpty() || normalizar_texto_busca(texto_valor_filtro(valor)).contains(termo);
}

// Places the panel near the pointer, 8 pixels clear of the screen edges. With the pointer at
// (1900, 1000), a 230 x 400 panel and a 1920 x 1080 screen at the origin, the limits are 1682 and
// 672, and the panel lands there instead of at (1860, 1012).
QPoint posicao_dropdown_filtro(QPoint ponteiro, QSize tamanho, const QRect& tela) {
    constexpr int MARGEM = 8;
    const int direita = tela.x() + tela.width() - MARGEM - tamanho.width();
    const int baixo = tela.y() + tela.height() - MARGEM - tamanho.height();
    int x = std::min(ponteiro.x() - 40, direita);
    int y = std::min(ponteiro.y() + 12, baixo);
    // The left and top limits are applied last, so a panel larger than the screen keeps its upper
    // left corner in view and runs over on the other sides.
    x = std::max(x, tela.x() + MARGEM);
    y = std::max(y, tela.y() + MARGEM);
    return {x, y};
}

// Sorts the marks into three cases. For the values A, B and C, marking all three means no filter,
// marking A and C gives a set, and marking none is reported as such. Marks that are not among the
// values are ignored.
EscolhaFiltro escolha_do_filtro(const QStringList& valores, const QSet<QString>& marcados) {
    EscolhaFiltro e;
    for (const QString& v : valores)
        if (marcados.contains(v)) e.aceitos.insert(v);
    // Tested first because with no values at all the sizes below would both be 0 and pass for "no
    // filter". That size comparison also needs the values to be distinct, as valores_distintos
    // delivers them.
    if (e.aceitos.isEmpty())
        e.tipo = EscolhaFiltro::Tipo::nada_marcado;
    else if (e.aceitos.size() == valores.size())
        e.tipo = EscolhaFiltro::Tipo::sem_filtro;
    else
        e.tipo = EscolhaFiltro::Tipo::conjunto;
    // The set is filled only for the case that uses it.
    if (e.tipo != EscolhaFiltro::Tipo::conjunto) e.aceitos.clear();
    return e;
}

// Null means that the column has no filter. The pointer leads into the stored state, so it has to
// be fetched again after that column's filter changes.
const EstadoFiltroColunas::Aceitos* EstadoFiltroColunas::aceitos(int coluna) const {
    auto it = m_filtros.find(coluna);
    return it == m_filtros.end() ? nullptr : &it->second;
}

// Without a set the filter is removed. An empty set is something else: it is stored and accepts no
// text at all.
void EstadoFiltroColunas::definir(int coluna, std::optional<Aceitos> aceitos) {
    if (aceitos)
        m_filtros[coluna] = std::move(*aceitos);
    else
        m_filtros.erase(coluna);
}

// Returns a copy of the column numbers, which lets callers remove filters while they go through
// the list.
std::vector<int> EstadoFiltroColunas::colunas_filtradas() const {
    std::vector<int> r;
    for (const auto& [coluna, aceitos] : m_filtros) r.push_back(coluna);
    return r;
}

// Keeps only the accepted texts that still occur. {A, B} against {B, C} leaves {B}; against {C}
// nothing is left, and the filter is removed instead of hiding every row.
void EstadoFiltroColunas::reduzir(int coluna, const QSet<QString>& presentes) {
    auto it = m_filtros.find(coluna);
    if (it == m_filtros.end()) return;
    it->second.intersect(presentes);
    if (it->second.isEmpty()) m_filtros.erase(it);
}

bool EstadoFiltroColunas::aceita(int coluna, const QString& texto) const {
    const Aceitos* a = aceitos(coluna);
    return !a || a->contains(texto);
}

// ---------------------------------------------------------------- proxy

FiltroColunas::FiltroColunas(std::map<int, QString> filtraveis, QObject* pai)
    : QSortFilterProxyModel(pai), m_filtraveis(std::move(filtraveis)) {}

void FiltroColunas::definir_valor_coluna(ValorColuna valor_coluna) {
    m_valor_coluna = std::move(valor_coluna);
    // The cached texts came from the former function and must go before invalidate makes the proxy
    // filter again.
    esquecer_textos();
    invalidate();
}

void FiltroColunas::setSourceModel(QAbstractItemModel* fonte) {
    // Without this, a change in the former model would still discard the texts read from the new
    // one.
    if (QAbstractItemModel* antiga = sourceModel()) disconnect(antiga, nullptr, this, nullptr);
    esquecer_textos();
    // Connected before the base class connects its own handlers, so the
    // texts are forgotten before the proxy filters the new rows.
    if (fonte) {
        const auto esquecer = [this] { esquecer_textos(); };
        connect(fonte, &QAbstractItemModel::modelReset, this, esquecer);
        connect(fonte, &QAbstractItemModel::rowsInserted, this, esquecer);
        connect(fonte, &QAbstractItemModel::rowsRemoved, this, esquecer);
        connect(fonte, &QAbstractItemModel::rowsMoved, this, esquecer);
        // Changed cells leave the number of rows as it was, so the size check in textos_da_coluna
        // would not notice them.
        connect(fonte, &QAbstractItemModel::dataChanged, this, esquecer);
        connect(fonte, &QAbstractItemModel::layoutChanged, this, esquecer);
    }
    QSortFilterProxyModel::setSourceModel(fonte);
}

// Takes a row of the source model, not of the proxy. A value function, when set, replaces the
// displayed text for filtering and for the drop-down.
QString FiltroColunas::valor(int linha_fonte, int coluna) const {
    if (m_valor_coluna) return m_valor_coluna(linha_fonte, coluna);
    const QAbstractItemModel* fonte = sourceModel();
    return fonte ? fonte->index(linha_fonte, coluna).data(Qt::DisplayRole).toString() : QString();
}

// Gives each distinct text of the column a code, in order of first appearance: "A", "B", "A"
// become the values {A, B} and the codes {0, 1, 0}. The result is cached and rebuilt when the
// number of codes differs from the number of rows.
const FiltroColunas::TextosDaColuna& FiltroColunas::textos_da_coluna(int coluna) const {
    const int linhas = sourceModel() ? sourceModel()->rowCount() : 0;
    TextosDaColuna& t = m_textos[coluna];
    if (static_cast<int>(t.codigos.size()) != linhas) {
        t = {};
        t.codigos.reserve(static_cast<std::size_t>(linhas));
        QHash<QString, int> codigo_do_texto;
        for (int r = 0; r < linhas; ++r) {
            const QString texto = valor(r, coluna);
            auto it = codigo_do_texto.find(texto);
            if (it == codigo_do_texto.end()) {
                // The size before the append is the position the text is about to take in the
                // list, and so its code.
                it = codigo_do_texto.insert(texto, static_cast<int>(t.valores.size()));
                t.valores.push_back(texto);
            }
            t.codigos.push_back(*it);
        }
        // The prepared filters are indexed by the former codes and have to be made again.
        m_ativos_prontos = false;
    }
    return t;
}

// The prepared filters point into the cached codes, so both are cleared together.
void FiltroColunas::esquecer_textos() {
    m_textos.clear();
    m_ativos.clear();
    m_ativos_prontos = false;
}

// Decides once per distinct text whether it is accepted. A row then costs two array lookups per
// filtered column instead of a search among strings.
void FiltroColunas::preparar_ativos() const {
    m_ativos.clear();
    for (int coluna : m_estado.colunas_filtradas()) {
        const TextosDaColuna& t = textos_da_coluna(coluna);
        FiltroAtivo a{&t.codigos, {}};
        a.aceito.reserve(t.valores.size());
        for (const QString& v : t.valores) a.aceito.push_back(m_estado.aceita(coluna, v) ? 1 : 0);
        m_ativos.push_back(std::move(a));
    }
    // Set only at the end, because textos_da_coluna clears the flag whenever it has to read a
    // column.
    m_ativos_prontos = true;
}

// A row stays only if every filtered column accepts its text. With the codes {0, 1, 0} and the
// acceptance {1, 0}, rows 0 and 2 stay and row 1 goes.
bool FiltroColunas::filterAcceptsRow(int linha_fonte, const QModelIndex& pai) const {
    if (pai.isValid() || m_estado.vazio()) return true;
    if (!m_ativos_prontos) preparar_ativos();
    for (const FiltroAtivo& a : m_ativos) {
        // A row without a code is refused rather than read outside the array.
        if (linha_fonte < 0 || linha_fonte >= static_cast<int>(a.codigos->size())) return false;
        if (!a.aceito[static_cast<std::size_t>((*a.codigos)[static_cast<std::size_t>(linha_fonte)])]) return false;
    }
    return true;
}

// Built from all source rows, so texts hidden by this filter or by another column's filter are
// still offered.
QStringList FiltroColunas::valores_da_coluna(int coluna) const {
    return valores_distintos(textos_da_coluna(coluna).valores);
}

// Lists source row numbers in the order the proxy shows them, with its sorting and filters
// applied.
std::vector<int> FiltroColunas::linhas_visiveis() const {
    std::vector<int> r;
    const int n = rowCount();
    r.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) r.push_back(mapToSource(index(i, 0)).row());
    return r;
}

void FiltroColunas::depois_de_mudar(const std::vector<int>& colunas) {
    // A whole new mapping and one layout change: refiltering in place tells
    // the view of every run of rows that went or came, and a filter over a
    // five-year sheet makes thousands of runs, each costing the view a pass
    // over all its rows.
    m_ativos_prontos = false;
    invalidate();
    // The heading text depends on whether the column is filtered, so the view has to read it
    // again.
    for (int c : colunas) emit headerDataChanged(Qt::Horizontal, c, c);
    // Emitted last, so that a listener asking for linhas_visiveis gets the new rows.
    emit filtro_alterado();
}

void FiltroColunas::aplicar(int coluna, std::optional<QSet<QString>> aceitos) {
    if (!filtravel(coluna)) return;
    m_estado.definir(coluna, std::move(aceitos));
    depois_de_mudar({coluna});
}

void FiltroColunas::limpar_filtros() {
    // Taken before the state is cleared; afterwards no column would be left to name for the
    // heading update.
    const std::vector<int> colunas = m_estado.colunas_filtradas();
    m_estado.limpar();
    depois_de_mudar(colunas);
}

// Drops accepted texts that no longer occur in the source. The proxy is rebuilt and
// filtro_alterado emitted only if some filter really shrank or vanished.
void FiltroColunas::reduzir_aos_presentes() {
    bool mudou = false;
    std::vector<int> colunas;
    for (int coluna : m_estado.colunas_filtradas()) {
        const std::vector<QString>& textos = textos_da_coluna(coluna).valores;
        const QSet<QString> presentes(textos.begin(), textos.end());
        // Not null here, since the column comes from the list of filtered ones. The size is noted
        // now because reduzir may remove the whole entry.
        const qsizetype antes = m_estado.aceitos(coluna)->size();
        m_estado.reduzir(coluna, presentes);
        const EstadoFiltroColunas::Aceitos* depois = m_estado.aceitos(coluna);
        // An intersection can only take texts away, so an equal size means an unchanged set.
        if (!depois || depois->size() != antes) {
            mudou = true;
            colunas.push_back(coluna);
        }
    }
    if (mudou) depois_de_mudar(colunas);
}

// Adds the filter mark to the displayed title only; the remaining roles and the vertical headings
// go to the base class.
QVariant FiltroColunas::headerData(int secao, Qt::Orientation orientacao, int papel) const {
    if (orientacao == Qt::Horizontal && sourceModel()) {
        // The bare title, for whoever copies or exports the headings.
        if (papel == Qt::UserRole) return sourceModel()->headerData(secao, orientacao, Qt::DisplayRole);
        if (papel == Qt::DisplayRole && filtravel(secao))
            return titulo_coluna_filtro(sourceModel()->headerData(secao, orientacao, Qt::DisplayRole).toString(), true,
                                        m_estado.filtrada(secao));
    }
    return QSortFilterProxyModel::headerData(secao, orientacao, papel);
}

// ---------------------------------------------------------------- drop-down

namespace {

constexpr int LARGURA_MINIMA_DROPDOWN = 230;
constexpr int LINHAS_LISTA = 11;
// Keeps the raw value beside the shown text, because "(vazio)" alone does not tell which blank
// value was meant.
constexpr int PAPEL_VALOR = Qt::UserRole;
constexpr int PAPEL_NORMALIZADO = Qt::UserRole + 1;

// The search of the drop-down: shown texts that contain the typed text, both
// normalised (precomputed per value in PAPEL_NORMALIZADO).
class BuscaValores final : public QSortFilterProxyModel {
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;
    // The typed text is normalised once here, not again for each line that is tested.
    void definir_busca(const QString& busca) {
        m_termo = normalizar_texto_busca(busca);
        invalidateFilter();
    }

protected:
    bool filterAcceptsRow(int linha, const QModelIndex& pai) const override {
        if (m_termo.isEmpty()) return true;
        return sourceModel()->index(linha, 0, pai).data(PAPEL_NORMALIZADO).toString().contains(m_termo);
    }

private:
    QString m_termo;
};

// Qt reports the main key as Key_Return and the one on the keypad as Key_Enter.
bool eh_enter(int tecla) {
    return tecla == Qt::Key_Return || tecla == Qt::Key_Enter;
}

}  // namespace

DropdownFiltroColuna::DropdownFiltroColuna(QWidget* pai, const QString& titulo, const QStringList& valores,
                                           const std::optional<QSet<QString>>& selecionados)
    : QWidget(pai, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), m_valores(valores) {
    setObjectName(QStringLiteral("dropdown_filtro"));
    // Closing destroys the panel, so whoever keeps a pointer to it needs one that turns null.
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_TranslucentBackground);

    auto* fora = new QVBoxLayout(this);
    fora->setContentsMargins(0, 0, 0, 0);
    auto* caixa = new QFrame(this);
    caixa->setObjectName(QStringLiteral("caixa_dropdown_filtro"));
    caixa->setProperty(PROP_PAPEL, QStringLiteral("caixa"));
    fora->addWidget(caixa);
    auto* v = new QVBoxLayout(caixa);
    v->setContentsMargins(12, 10, 12, 12);
    v->setSpacing(8);

    QLabel* t = rotulo(caixa, titulo, 10, true, COR_DOURADO_CLARO);
    t->setObjectName(QStringLiteral("titulo_filtro"));
    v->addWidget(t);

    m_busca = new QLineEdit(caixa);
    m_busca->setObjectName(QStringLiteral("busca_filtro"));
    m_busca->setPlaceholderText(QStringLiteral("Buscar..."));
    m_busca->setClearButtonEnabled(true);
    v->addWidget(m_busca);

    m_itens = new QStandardItemModel(this);
    for (const QString& valor : m_valores) {
        auto* item = new QStandardItem(texto_valor_filtro(valor));
        item->setData(valor, PAPEL_VALOR);
        item->setData(normalizar_texto_busca(texto_valor_filtro(valor)), PAPEL_NORMALIZADO);
        // Marked by our own click handler, on the whole line and not only on
        // the small box: the view must not toggle it a second time.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        // Without a current selection the column is unfiltered, and every value starts ticked.
        item->setData(!selecionados || selecionados->contains(valor) ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
        m_itens->appendRow(item);
    }
    auto* busca = new BuscaValores(this);
    busca->setSourceModel(m_itens);
    m_busca_proxy = busca;

    m_lista = new QListView(caixa);
    m_lista->setObjectName(QStringLiteral("lista_filtro"));
    m_lista->setModel(m_busca_proxy);
    m_lista->setUniformItemSizes(true);
    m_lista->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_lista->setSelectionMode(QAbstractItemView::SingleSelection);
    m_lista->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_lista->setTextElideMode(Qt::ElideRight);
    // An empty list has no row to measure and reports -1, so 22 pixels is the least a line may
    // count. At that height the list takes 11 * 22 = 242 pixels plus its frame.
    const int linha = std::max(22, m_lista->sizeHintForRow(0));
    m_lista->setFixedHeight(LINHAS_LISTA * linha + 2 * m_lista->frameWidth());
    v->addWidget(m_lista);

    auto* botoes = new QHBoxLayout;
    botoes->setSpacing(6);
    QPushButton* tudo = botao(caixa, QStringLiteral("Tudo"), [this] { marcar_todos(true); });
    tudo->setObjectName(QStringLiteral("botao_filtro_tudo"));
    QPushButton* nada = botao(caixa, QStringLiteral("Nada"), [this] { marcar_todos(false); });
    nada->setObjectName(QStringLiteral("botao_filtro_nada"));
    QPushButton* ok = botao(
        caixa, QStringLiteral("OK"), [this] { confirmar(); }, QLatin1String(COR_VERDE));
    ok->setObjectName(QStringLiteral("botao_filtro_ok"));
    botoes->addWidget(tudo);
    botoes->addWidget(nada);
    botoes->addStretch(1);
    botoes->addWidget(ok);
    v->addLayout(botoes);

    connect(m_busca, &QLineEdit::textChanged, this, [busca](const QString& texto) { busca->definir_busca(texto); });
    connect(m_lista, &QListView::clicked, this, [this](const QModelIndex& i) { alternar(i); });
    // The first click of the pair has already toggled the line, so it is set to ticked here, not
    // toggled again. Everything else that is ticked is applied along with it.
    connect(m_lista, &QListView::doubleClicked, this, [this](const QModelIndex& i) {
        const QModelIndex fonte = m_busca_proxy->mapToSource(i);
        if (fonte.isValid()) m_itens->setData(fonte, Qt::Checked, Qt::CheckStateRole);
        confirmar();
    });
    // Keys of the panel's own fields, and a press anywhere else in the
    // program, which closes the panel.
    qApp->installEventFilter(this);

    // Adds 80 pixels to the widest text and keeps the result between 230 and 520: a text of 100
    // pixels gives 230, one of 300 gives 380 and one of 600 gives 520.
    int largura = LARGURA_MINIMA_DROPDOWN;
    const QFontMetrics medida(m_lista->font());
    for (const QString& valor : m_valores)
        largura = std::max(largura, std::min(520, medida.horizontalAdvance(texto_valor_filtro(valor)) + 80));
    resize(largura, sizeHint().height());
}

// Qt drops an event filter by itself when the filtering object is destroyed, so nothing has to be
// removed from qApp here.
DropdownFiltroColuna::~DropdownFiltroColuna() = default;

void DropdownFiltroColuna::abrir_em(QPoint ponteiro) {
    QScreen* s = QGuiApplication::screenAt(ponteiro);
    // The point may lie on no screen at all; the parent's screen is used then, or the primary one
    // without a parent.
    if (!s) s = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    if (s) move(posicao_dropdown_filtro(ponteiro, size(), s->availableGeometry()));
    show();
    raise();
    activateWindow();
    m_busca->setFocus();
}

// Goes through all values, including those the search currently hides, and returns them raw rather
// than as shown.
QStringList DropdownFiltroColuna::marcados() const {
    QStringList r;
    for (int i = 0; i < m_itens->rowCount(); ++i)
        if (m_itens->item(i)->checkState() == Qt::Checked) r.append(m_itens->item(i)->data(PAPEL_VALOR).toString());
    return r;
}

// Unlike marcados, returns only the lines the search lets through, ticked or not.
QStringList DropdownFiltroColuna::listados() const {
    QStringList r;
    for (int i = 0; i < m_busca_proxy->rowCount(); ++i)
        r.append(m_busca_proxy->index(i, 0).data(PAPEL_VALOR).toString());
    return r;
}

// Acts on the whole list: with a search typed, "Nada" also unticks the values that are not in
// view.
void DropdownFiltroColuna::marcar_todos(bool marcado) {
    for (int i = 0; i < m_itens->rowCount(); ++i)
        m_itens->item(i)->setCheckState(marcado ? Qt::Checked : Qt::Unchecked);
}

// The index belongs to the search proxy and is mapped back first. An invalid one, such as Space
// with no current line, finds no item and changes nothing.
void DropdownFiltroColuna::alternar(const QModelIndex& indice_listado) {
    const QModelIndex fonte = m_busca_proxy->mapToSource(indice_listado);
    if (QStandardItem* item = m_itens->itemFromIndex(fonte))
        item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
}

void DropdownFiltroColuna::confirmar() {
    const QStringList m = marcados();
    const EscolhaFiltro escolha = escolha_do_filtro(m_valores, QSet<QString>(m.begin(), m.end()));
    if (escolha.tipo == EscolhaFiltro::Tipo::nada_marcado) {
        // Presses on the warning land outside the panel, and without this flag eventFilter would
        // close the panel because of them.
        m_avisando = true;
        dialogos().avisar(this, QStringLiteral("Atenção"), QStringLiteral("Marque pelo menos um valor."));
        m_avisando = false;
        m_busca->setFocus();
        return;
    }
    if (escolha.tipo == EscolhaFiltro::Tipo::sem_filtro)
        emit aplicado(std::nullopt);
    else
        emit aplicado(escolha.aceitos);
    // Comes after the signal, since closing the panel also destroys it.
    close();
}

// Installed on qApp, so it sees the events of the whole program and has to narrow them down
// itself: first presses outside the panel, then keys pressed in the panel's own fields.
bool DropdownFiltroColuna::eventFilter(QObject* obj, QEvent* e) {
    // Presses also pass through window objects that are not widgets; these cannot be cast below
    // and are left out.
    if (e->type() == QEvent::MouseButtonPress && !m_avisando && obj->isWidgetType()) {
        auto* w = static_cast<QWidget*>(obj);
        if (w != this && !isAncestorOf(w) && isVisible()) {
            close();
            return false;  // the click still does what it does where it landed
        }
    }
    // Keys sent to the panel itself are left to keyPressEvent. For an object that is not a widget
    // the cast gives null, which isAncestorOf answers with false.
    if (e->type() == QEvent::KeyPress && obj != this && (obj == m_lista || isAncestorOf(qobject_cast<QWidget*>(obj)))) {
        auto* tecla = static_cast<QKeyEvent*>(e);
        if (tecla->key() == Qt::Key_Escape) {
            close();
            return true;
        }
        // Holds for every field of the panel: with the focus on "Nada", Enter still confirms and
        // does not press that button.
        if (eh_enter(tecla->key())) {
            confirmar();
            return true;
        }
        // The items are not user-checkable, so the view would not toggle the tick on Space by
        // itself.
        if (obj == m_lista && tecla->key() == Qt::Key_Space) {
            alternar(m_lista->currentIndex());
            return true;
        }
        if (obj == m_busca && tecla->key() == Qt::Key_Down && m_busca_proxy->rowCount() > 0) {
            m_lista->setFocus();
            m_lista->setCurrentIndex(m_busca_proxy->index(0, 0));
            return true;
        }
    }
    return QWidget::eventFilter(obj, e);
}

// Handles Escape and Enter when the panel itself receives the key, the case eventFilter passes
// over.
void DropdownFiltroColuna::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape) {
        close();
        return;
    }
    if (eh_enter(e->key())) {
        confirmar();
        return;
    }
    QWidget::keyPressEvent(e);
}

// The connection uses the panel as its context and ends with it. The returned pointer is valid
// only until the panel closes.
DropdownFiltroColuna* dropdown_filtro_coluna(QWidget* pai, const QString& titulo, const QStringList& valores,
                                             const std::optional<QSet<QString>>& selecionados,
                                             std::function<void(const std::optional<QSet<QString>>&)> aplicar,
                                             QPoint ponteiro) {
    auto* d = new DropdownFiltroColuna(pai, titulo, valores, selecionados);
    if (aplicar) QObject::connect(d, &DropdownFiltroColuna::aplicado, d, std::move(aplicar));
    d->abrir_em(ponteiro);
    return d;
}

// ---------------------------------------------------------------- installation

namespace {

// The name by which an installation is found again among the view's children.
constexpr char NOME_INSTALACAO[] = "ourivel_filtro_colunas";

// Lives with the view: remembers where the heading was pressed (the pointer
// of the click that opens the panel) and which panel is open.
class InstalacaoFiltro final : public QObject {
public:
    // Becomes a child of the view and is destroyed with it. The filter sits on the heading's
    // viewport, because that is the widget that receives the mouse presses.
    InstalacaoFiltro(QTableView* vista, FiltroColunas* filtro) : QObject(vista), m_vista(vista), m_filtro(filtro) {
        setObjectName(QLatin1String(NOME_INSTALACAO));
        vista->horizontalHeader()->viewport()->installEventFilter(this);
        connect(vista->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int secao) { abrir(secao); });
    }
    // The panel is a child of the window, not of this object, so it has to be closed explicitly.
    ~InstalacaoFiltro() override {
        if (m_aberto) m_aberto->close();
    }

    DropdownFiltroColuna* aberto() const { return m_aberto; }

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::MouseButtonPress) m_ponto = static_cast<QMouseEvent*>(e)->globalPosition().toPoint();
        // Only the position is noted; the heading must still get the press, or sectionClicked
        // would not follow.
        return false;
    }

private:
    // Opens the panel for one column with its current choice ticked, replacing a panel that is
    // still open. A column that is not filterable, or has no rows to take texts from, opens
    // nothing.
    void abrir(int coluna) {
        if (!m_filtro->filtravel(coluna)) return;
        if (m_aberto) m_aberto->close();
        const QStringList valores = m_filtro->valores_da_coluna(coluna);
        if (valores.isEmpty()) return;
        std::optional<QSet<QString>> selecionados;
        if (const auto* a = m_filtro->estado().aceitos(coluna)) selecionados = *a;
        // The panel belongs to the window and may outlast the filter, so its callback checks this
        // pointer before applying.
        QPointer<FiltroColunas> filtro = m_filtro;
        // The noted press is used once and then cleared. If none was seen, the current cursor
        // position stands in.
        const QPoint ponto = m_ponto ? *m_ponto : QCursor::pos();
        m_ponto.reset();
        m_aberto = dropdown_filtro_coluna(
            m_vista->window(), m_filtro->filtraveis().at(coluna), valores, selecionados,
            [filtro, coluna](const std::optional<QSet<QString>>& aceitos) {
                if (filtro) filtro->aplicar(coluna, aceitos);
            },
            ponto);
    }

    QTableView* m_vista;
    QPointer<FiltroColunas> m_filtro;
    QPointer<DropdownFiltroColuna> m_aberto;
    std::optional<QPoint> m_ponto;
};

}  // namespace

FiltroColunas* instalar_filtro_colunas(QTableView* vista, std::map<int, QString> filtraveis,
                                       FiltroColunas::ValorColuna valor_coluna) {
    if (!vista) return nullptr;
    // Read before the proxy takes the model's place in the view. For a model of another class this
    // is null, and the column widths are not set again.
    auto* fonte = qobject_cast<ModeloTabelaBase*>(vista->model());
    auto* filtro = new FiltroColunas(std::move(filtraveis), vista);
    if (valor_coluna) filtro->definir_valor_coluna(std::move(valor_coluna));
    filtro->setSourceModel(vista->model());
    vista->setModel(filtro);
    // A new model resets the heading's sections: the widths come back here.
    if (fonte) configurar_tabela(vista, fonte->colunas());
    vista->horizontalHeader()->setSectionsClickable(true);
    vista->horizontalHeader()->setCursor(Qt::PointingHandCursor);
    // Removes a former installation, which would otherwise react to the same click and open a
    // second panel.
    delete vista->findChild<QObject*>(QLatin1String(NOME_INSTALACAO), Qt::FindDirectChildrenOnly);
    new InstalacaoFiltro(vista, filtro);
    return filtro;
}

// The installation class declares no Q_OBJECT, so it is looked up by object name and cast. No
// other direct child of the view may therefore carry that name.
DropdownFiltroColuna* dropdown_aberto(const QTableView* vista) {
    if (!vista) return nullptr;
    auto* i = static_cast<InstalacaoFiltro*>(
        vista->findChild<QObject*>(QLatin1String(NOME_INSTALACAO), Qt::FindDirectChildrenOnly));
    return i ? i->aberto() : nullptr;
}

}  // namespace ourivel
