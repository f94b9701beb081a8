/*
 * Builds the common pieces of the login dialogs: labels, style sheets, modal windows and tables. A
 * dialog starts with nova_janela_modal, gets its content through the layout that layout_de
 * returns, and is shown by the caller. A table is created empty with fixed columns, filled by
 * preencher_tabela, and read back by linha_escolhida as a row number. That number is also the
 * index in the list last given to preencher_tabela, as long as sorting stays off. Nothing is kept
 * between calls; the widgets belong to their Qt parents.
 */
#include "ui/login_interno.h"

#include "startup/janelas/janelas.h"
#include "ui/estilo.h"
#include "ui/servicos.h"

#include <QDialog>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace ourivel::login_interno {

// `cor` is pasted into a style sheet, so it must be a colour that Qt style sheets accept. The
// transparent background lets the parent's own colour show through.
QLabel* rotulo(QWidget* pai, const QString& texto, int pontos, bool negrito, const char* cor) {
    auto* l = new QLabel(texto, pai);
    l->setTextFormat(Qt::PlainText);
    l->setFont(fonte(pontos, negrito));
    l->setStyleSheet(QStringLiteral("QLabel { color: %1; background: transparent; }").arg(QLatin1String(cor)));
    return l;
}

// %4 appears twice, as the selection colour and as the border of the focused field; one argument
// fills both. The border is 1 px in both states, so the text does not shift when the field gains
// focus.
QString estilo_campo() {
    return QStringLiteral(
               "QLineEdit { background: %1; color: %2; border: 1px solid %3; border-radius: 6px;"
               " padding: 7px 9px; font-size: 11pt; selection-background-color: %4;"
               " selection-color: #06101d; }"
               " QLineEdit:focus { border: 1px solid %4; }")
        .arg(QLatin1String(COR_CARD_2), QLatin1String(COR_TEXTO), QLatin1String(COR_BORDA), QLatin1String(COR_DOURADO));
}

// The list that drops down is a view of its own, so it gets a separate rule that repeats the
// colours %1, %2 and %4.
QString estilo_combo() {
    return QStringLiteral(
               "QComboBox { background: %1; color: %2; border: 1px solid %3; border-radius: 6px;"
               " padding: 6px 9px; font-size: 11pt; }"
               " QComboBox:focus { border: 1px solid %4; }"
               " QComboBox QAbstractItemView { background: %1; color: %2;"
               " selection-background-color: %4; selection-color: #06101d; }")
        .arg(QLatin1String(COR_CARD_2), QLatin1String(COR_TEXTO), QLatin1String(COR_BORDA), QLatin1String(COR_DOURADO));
}

QDialog* nova_janela_modal(QWidget* pai, const QString& nome_objeto, const QString& titulo, int largura, int altura,
                           int largura_min, int altura_min) {
    auto* d = new QDialog(pai);
    d->setObjectName(nome_objeto);
    // The pointer dangles once the window closes; code that may run later needs a QPointer.
    d->setAttribute(Qt::WA_DeleteOnClose);
    // Modal through show(): the opening operation returns at once, and the
    // window still keeps the input to itself until it closes.
    d->setWindowModality(Qt::ApplicationModal);
    d->setWindowTitle(titulo);
    configurar_icone_janela(d);
    // Selected by name: a message box opened over this window must keep its
    // own look, and child style sheets would otherwise reach it.
    d->setStyleSheet(QStringLiteral("QDialog#%1 { background: %2; }").arg(nome_objeto, QLatin1String(COR_CARD)));
    // Qt holds resize() to the minimum: a width of 300 with a minimum of 400 opens at 400.
    d->setMinimumSize(largura_min, altura_min);
    d->resize(largura, altura);
    auto* layout = new QVBoxLayout(d);
    layout->setContentsMargins(22, 18, 22, 18);
    layout->setSpacing(8);
    return d;
}

// Gives nullptr when the window has no layout or one of another type, so it suits windows made by
// nova_janela_modal.
QVBoxLayout* layout_de(QWidget* janela) {
    return qobject_cast<QVBoxLayout*>(janela->layout());
}

QTableWidget* nova_tabela(QWidget* pai, const QString& nome_objeto,
                          const std::vector<std::pair<QString, int>>& colunas) {
    auto* t = new QTableWidget(0, static_cast<int>(colunas.size()), pai);
    t->setObjectName(nome_objeto);
    QStringList titulos;
    for (const auto& [texto, largura] : colunas) titulos << texto;
    t->setHorizontalHeaderLabels(titulos);
    for (int i = 0; i < static_cast<int>(colunas.size()); ++i) t->setColumnWidth(i, colunas[i].second);
    // The last column takes whatever width is left, so its number in `colunas` does not decide its
    // size.
    t->horizontalHeader()->setStretchLastSection(true);
    t->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    t->horizontalHeader()->setFont(fonte(10, true));
    t->verticalHeader()->setVisible(false);
    t->verticalHeader()->setDefaultSectionSize(31);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->setSelectionMode(QAbstractItemView::ExtendedSelection);
    t->setAlternatingRowColors(false);
    t->setFont(fonte(10));
    t->setStyleSheet(QStringLiteral("QTableWidget { background: %1; color: #0f172a; gridline-color: #cbd5e1;"
                                    " selection-background-color: %2; selection-color: #0f172a; }"
                                    " QHeaderView::section { background: #cbd5e1; color: #0f172a;"
                                    " font-weight: bold; border: none; border-right: 1px solid #94a3b8;"
                                    " padding: 4px; }")
                         .arg(QLatin1String(COR_TABELA), QLatin1String(COR_AZUL)));
    return t;
}

// Headings survive, because clearContents() removes only the cells. With 5 columns, a row of 3
// texts leaves two cells without an item and a row of 7 loses its last two texts. The table owns
// the items once they are set.
void preencher_tabela(QTableWidget* tabela, const std::vector<QStringList>& linhas) {
    tabela->clearContents();
    tabela->setRowCount(static_cast<int>(linhas.size()));
    for (int r = 0; r < static_cast<int>(linhas.size()); ++r) {
        for (int c = 0; c < linhas[r].size() && c < tabela->columnCount(); ++c) {
            auto* item = new QTableWidgetItem(linhas[r][c]);
            item->setTextAlignment(Qt::AlignCenter);
            tabela->setItem(r, c, item);
        }
    }
}

// selectedItems() gives one entry per selected cell, in no promised order, so the smallest row is
// searched for: with rows 4 and 2 selected the result is 2. The warning has already been shown
// when nullopt comes back, so the caller can just return.
std::optional<int> linha_escolhida(QWidget* janela, QTableWidget* tabela, const QString& aviso) {
    std::optional<int> primeira;
    for (const QTableWidgetItem* item : tabela->selectedItems())
        if (!primeira || item->row() < *primeira) primeira = item->row();
    if (!primeira) dialogos().avisar(janela, QStringLiteral("Atenção"), aviso);
    return primeira;
}

}  // namespace ourivel::login_interno
