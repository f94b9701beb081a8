/*
 * Turns Ctrl+A, Ctrl+C, Enter, Escape and Delete into commands for a window, through an event
 * filter placed on the whole application. The filter decides whether a key concerns its window and
 * which option covers it, then calls the same public functions that other code can call directly.
 * A true result means the key is consumed; false lets the focused widget handle it as usual. A
 * table's delete action is kept as a named child of the view, so the filter needs no list of
 * tables.
 */
#include "ui/teclado.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTableView>
#include <QTextEdit>
#include <QTreeView>

#include <set>

namespace ourivel {

namespace {

constexpr char NOME_ACAO_APAGAR[] = "ourivel_acao_apagar";

// Holds the delete action of one view. As a child of that view it is destroyed with it, and its
// object name is what acao_de looks for.
class AcaoApagar final : public QObject {
public:
    AcaoApagar(QObject* dono, std::function<void()> acao) : QObject(dono), m_acao(std::move(acao)) {
        setObjectName(QLatin1String(NOME_ACAO_APAGAR));
    }
    void executar() const {
        if (m_acao) m_acao();
    }

private:
    std::function<void()> m_acao;
};

AcaoApagar* acao_de(const QWidget* w) {
    if (!w) return nullptr;
    // Direct children only, so the action of a table nested deeper inside the widget is not
    // mistaken for this one's.
    return w->findChild<AcaoApagar*>(QLatin1String(NOME_ACAO_APAGAR), Qt::FindDirectChildrenOnly);
}

QAbstractItemView* tabela_de(QWidget* w) {
    // A table's keys reach its viewport's parent, the view itself; accept either.
    if (auto* v = qobject_cast<QAbstractItemView*>(w)) return v;
    // The viewport comparison keeps other children of a view from being taken for the table
    // itself.
    if (w && w->parentWidget())
        if (auto* v = qobject_cast<QAbstractItemView*>(w->parentWidget()); v && v->viewport() == w) return v;
    return nullptr;
}

// The mnemonic mark is removed first, so "Con&firmar" is compared as "confirmar". The comparison
// is case-sensitive on lowered text, so the words in PALAVRAS_CONFIRMAR must be lower case; a word
// may appear anywhere in the label.
bool tem_palavra_de_confirmar(const QAbstractButton* b) {
    QString texto = b->text().toLower();
    texto.remove(QLatin1Char('&'));
    for (const char* palavra : PALAVRAS_CONFIRMAR)
        if (texto.contains(QLatin1String(palavra))) return true;
    return false;
}

// Climbs from the focused widget to its window, looking at each level's direct children, so the
// button nearest to the focus wins over one further out. Within a level the first match in child
// order is taken. A button inside a sibling container is not found, because the search never
// descends.
QAbstractButton* botao_de_confirmar_perto(QWidget* focado) {
    for (QWidget* nivel = focado; nivel; nivel = nivel->parentWidget()) {
        for (QObject* filho : nivel->children()) {
            auto* b = qobject_cast<QAbstractButton*>(filho);
            if (b && b->isVisibleTo(b->window()) && b->isEnabled() && tem_palavra_de_confirmar(b)) return b;
        }
        if (nivel->isWindow()) break;
    }
    return nullptr;
}

bool eh_enter(int tecla) {
    return tecla == Qt::Key_Return || tecla == Qt::Key_Enter;
}

class FiltroTeclado final : public QObject {
public:
    FiltroTeclado(QWidget* janela, OpcoesTeclado opcoes)
        : QObject(janela), m_janela(janela), m_opcoes(std::move(opcoes)) {
        // Installed on the application because keys go to the focused child, not to the window,
        // and copying may also have to work in other windows. The window owns the filter, so both
        // end together.
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* obj, QEvent* evento) override {
        // Objects that are not widgets, such as the QWindow that receives a key first, are passed
        // over.
        if (evento->type() != QEvent::KeyPress || !obj->isWidgetType() || !m_janela) return false;
        auto* w = static_cast<QWidget*>(obj);
        auto* tecla = static_cast<QKeyEvent*>(evento);
        const bool nesta_janela = w->window() == m_janela;
        // Keypad Enter carries KeypadModifier and must count as plain Enter. Dropping Shift makes
        // Shift+Enter act as Enter and Ctrl+Shift+C as Ctrl+C, while Ctrl+Enter still fails the
        // no-modifier test below.
        const Qt::KeyboardModifiers mods = tecla->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);

        if (m_opcoes.selecionar_e_copiar && mods == Qt::ControlModifier &&
            (nesta_janela || m_opcoes.copiar_em_todo_o_programa)) {
            if (tecla->key() == Qt::Key_A) return comando_ctrl_a(w, m_opcoes.editar_somente_leitura);
            // False for anything but a table, which leaves text fields their own copy.
            if (tecla->key() == Qt::Key_C) return comando_copiar(w);
        }
        if (!nesta_janela || mods != Qt::NoModifier) return false;

        switch (tecla->key()) {
            case Qt::Key_Return:
            case Qt::Key_Enter:
                return tratar_enter(w, tecla->key());
            case Qt::Key_Escape:
                // Without a handler the key goes on, so a dialog can still close itself on Escape.
                if (!m_opcoes.ao_escape) return false;
                m_opcoes.ao_escape();
                return true;
            case Qt::Key_Delete:
                // Without a registered action the key passes through, so Delete keeps working
                // inside text fields.
                return m_opcoes.apagar && apagar_selecionado(w);
            default:
                return false;
        }
    }

private:
    bool tratar_enter(QWidget* w, int tecla) {
        // Multi-line texts keep Enter for their line breaks.
        if (auto* t = qobject_cast<QPlainTextEdit*>(w); t && !t->isReadOnly()) return false;
        if (auto* t = qobject_cast<QTextEdit*>(w); t && !t->isReadOnly()) return false;
        // A custom handler takes precedence over the search for a button, even when the focus is
        // on a button.
        if (m_opcoes.ao_enter) {
            m_opcoes.ao_enter();
            return true;
        }
        if (!m_opcoes.confirmar) return false;
        confirmar_acao(w, tecla);
        // Consumed even when nothing was pressed: the field's own Enter would
        // otherwise reach a default button behind our back.
        return true;
    }

    QPointer<QWidget> m_janela;
    OpcoesTeclado m_opcoes;
};

}  // namespace

// Enter on a focused button clicks that button whatever its label, so Enter on "Cancelar" does not
// confirm. If it is disabled, nothing else is tried. The search by label is only for focus on
// other widgets. Returns true only when a button was clicked.
bool confirmar_acao(QWidget* focado, int tecla) {
    if (!focado) return false;
    if (auto* b = qobject_cast<QAbstractButton*>(focado)) {
        if (!eh_enter(tecla)) return false;  // Space: the button clicks by itself
        if (!b->isEnabled()) return false;
        b->click();
        return true;
    }
    if (!eh_enter(tecla)) return false;
    QAbstractButton* b = botao_de_confirmar_perto(focado);
    if (!b) return false;
    b->click();
    return true;
}

void definir_acao_apagar(QAbstractItemView* tabela, std::function<void()> acao) {
    if (!tabela) return;
    // The old action goes first, so a view has at most one; passing an empty function just removes
    // it.
    delete acao_de(tabela);
    if (acao) new AcaoApagar(tabela, std::move(acao));
}

bool tem_acao_apagar(const QWidget* widget) {
    auto* v = tabela_de(const_cast<QWidget*>(widget));
    return acao_de(v) != nullptr;
}

// True means an action was registered and called, not that something was deleted; checking the
// selection is left to the action.
bool apagar_selecionado(QWidget* focado) {
    AcaoApagar* acao = acao_de(tabela_de(focado));
    if (!acao) return false;
    acao->executar();
    return true;
}

bool comando_ctrl_a(QWidget* focado, bool editar_somente_leitura) {
    if (auto* v = tabela_de(focado)) {
        v->selectAll();
        return true;
    }
    if (auto* t = qobject_cast<QPlainTextEdit*>(focado)) {
        // The field stays editable afterwards; nothing here restores the read-only state.
        if (editar_somente_leitura && t->isReadOnly()) t->setReadOnly(false);
        t->selectAll();
        return true;
    }
    if (auto* t = qobject_cast<QTextEdit*>(focado)) {
        if (editar_somente_leitura && t->isReadOnly()) t->setReadOnly(false);
        t->selectAll();
        return true;
    }
    QLineEdit* campo = qobject_cast<QLineEdit*>(focado);
    if (!campo)
        if (auto* c = qobject_cast<QComboBox*>(focado)) campo = c->lineEdit();
    if (campo) {
        campo->selectAll();  // leaves the caret at the end
        return true;
    }
    return false;
}

// Builds tab-separated lines, headings first, with one line per row that has any selected cell.
// Rows are numbered by the view's own model, proxy included, so they come out in the order shown.
QString texto_das_linhas_selecionadas(const QAbstractItemView* tabela) {
    if (!tabela || !tabela->model() || !tabela->selectionModel()) return {};
    const QAbstractItemModel* modelo = tabela->model();
    std::set<int> linhas;
    QModelIndex pai;
    for (const QModelIndex& i : tabela->selectionModel()->selectedIndexes()) {
        // In a tree, row numbers repeat under different parents, so only rows sharing the first
        // index's parent are taken.
        if (linhas.empty()) pai = i.parent();
        if (i.parent() == pai) linhas.insert(i.row());
    }
    if (linhas.empty()) return {};

    // Visible columns in the order the user sees them.
    std::vector<int> colunas;
    const QHeaderView* cabecalho = nullptr;
    if (auto* t = qobject_cast<const QTableView*>(tabela)) cabecalho = t->horizontalHeader();
    if (auto* t = qobject_cast<const QTreeView*>(tabela)) cabecalho = t->header();
    const int n = modelo->columnCount(pai);
    for (int visual = 0; visual < n; ++visual) {
        // If the third of three columns was dragged to the front, visual positions 0, 1, 2 give
        // logical columns 2, 0, 1, and headings and cells both follow that order.
        const int c = cabecalho ? cabecalho->logicalIndex(visual) : visual;
        if (c < 0 || (cabecalho && cabecalho->isSectionHidden(c))) continue;
        colunas.push_back(c);
    }

    QStringList saida;
    QStringList campos;
    for (int c : colunas) campos << modelo->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    saida << campos.join(QLatin1Char('\t'));
    for (int r : linhas) {
        campos.clear();
        for (int c : colunas) campos << modelo->index(r, c, pai).data(Qt::DisplayRole).toString();
        saida << campos.join(QLatin1Char('\t'));
    }
    return saida.join(QLatin1Char('\n'));
}

// With no row selected the clipboard keeps its content, yet the result is still true so that the
// caller consumes the key.
bool comando_copiar(QWidget* focado) {
    QAbstractItemView* v = tabela_de(focado);
    if (!v) return false;
    const QString texto = texto_das_linhas_selecionadas(v);
    if (!texto.isEmpty()) QApplication::clipboard()->setText(texto);
    return true;
}

// The window owns the returned filter; deleting it earlier ends the handling. Each call adds
// another filter.
QObject* instalar_teclado(QWidget* janela, OpcoesTeclado opcoes) {
    if (!janela) return nullptr;
    return new FiltroTeclado(janela, std::move(opcoes));
}

}  // namespace ourivel
