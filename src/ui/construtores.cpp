/*
 * Builds the themed buttons, labels, labelled fields and card hover of the interface, and attaches
 * typing masks to line edits. Looks are not set as colours here: each builder writes dynamic
 * properties naming a role or palette colour, and the style sheet reads them. Field builders share
 * one path: make the widget, set its font, derive its minimum width from that font, then place it
 * under a label in the parent's grid. Hover and masks are event filters created as children of the
 * widget they watch, so they need no separate cleanup.
 */
#include "ui/construtores.h"

#include "common/datas.h"
#include "startup/janelas/janelas.h"
#include "ui/calendario.h"
#include "ui/dialogo.h"
#include "ui/servicos.h"
#include "ui/teclado.h"

#include <QColor>
#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariant>

#include <algorithm>

namespace ourivel {

namespace {

// The click handler shared by both kinds of button. The button is also the connection's context
// object, so the command is released with it and cannot run afterwards. An empty `cmd` is allowed:
// the click then only plays the sound.
void preparar(QPushButton* b, std::function<void()> cmd) {
    b->setAutoDefault(false);
    b->setDefault(false);
    b->setCursor(Qt::PointingHandCursor);
    QObject::connect(b, &QPushButton::clicked, b, [cmd = std::move(cmd)] {
        click();
        if (cmd) cmd();
    });
}

// A colour outside the named palette keeps the nearest look the sheet has:
// the default hover, a card-coloured button.
QString nome_ou(const QString& cor, const char* padrao) {
    const QString nome = nome_da_cor(cor);
    return nome.isEmpty() ? QLatin1String(padrao) : nome;
}

}  // namespace

QPushButton* botao(QWidget* pai, const QString& texto, std::function<void()> cmd, const QString& cor) {
    auto* b = new QPushButton(texto, pai);
    b->setProperty(PROP_PAPEL, QStringLiteral("acao"));
    b->setProperty(PROP_HOVER, nome_ou(cor, "azul"));
    preparar(b, std::move(cmd));
    return b;
}

QPushButton* botao_colorido(QWidget* pai, const QString& texto, std::function<void()> cmd, const QString& fundo,
                            const QString& cor_texto) {
    auto* b = new QPushButton(texto, pai);
    b->setProperty(PROP_PAPEL, QStringLiteral("colorido"));
    b->setProperty(PROP_FUNDO, nome_ou(fundo, "card_2"));
    b->setProperty(PROP_TEXTO, nome_ou(cor_texto, "escuro"));
    preparar(b, std::move(cmd));
    return b;
}

QLabel* rotulo(QWidget* pai, const QString& texto, int pontos, bool negrito, const char* cor) {
    auto* l = new QLabel(texto, pai);
    l->setTextFormat(Qt::PlainText);
    l->setFont(fonte(pontos, negrito));
    l->setProperty(PROP_COR, nome_ou(QLatin1String(cor), "texto"));
    return l;
}

// Every button of the group is rewritten, not just the one that changes, so at most one distinct
// button stays active whatever the earlier state was. A null `selecionado` clears the whole group,
// and null entries are skipped.
void ativar_botao_periodo(const std::vector<QPushButton*>& botoes, QPushButton* selecionado) {
    for (QPushButton* b : botoes)
        if (b) definir_estilo(b, PROP_ATIVO, b == selecionado);
}

// ---- Cards, labelled fields, date fields and dialogs ----

namespace {

// Marks a card (and its labels) while the pointer is over it; the sheet's
// rules for PROP_SOBRE give them COR_CARD_PREMIUM and the gold border, and
// their own look comes back with the mark's removal.
class HoverCard final : public QObject {
public:
    // The card owns the filter as its QObject parent. A role the card already carries is kept;
    // "cartao" is given only to a card without one, so set a special role before calling
    // aplicar_hover_card.
    HoverCard(QFrame* card, const std::vector<QLabel*>& labels) : QObject(card), m_card(card), m_objeto(card) {
        if (!card->property(PROP_PAPEL).isValid()) card->setProperty(PROP_PAPEL, QStringLiteral("cartao"));
        for (QLabel* l : labels)
            if (l) m_labels.emplace_back(l);
        card->setAttribute(Qt::WA_Hover);
        card->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* obj, QEvent* e) override {
        // Compared as a plain address: while the card is being destroyed its
        // events still come here, and reading m_card would cast a QWidget
        // that is no longer a QFrame.
        if (obj == m_objeto) {
            if (e->type() == QEvent::Enter)
                marcar(true);
            else if (e->type() == QEvent::Leave)
                marcar(false);
        }
        // The filter only observes: the card still receives its own Enter and Leave.
        return false;
    }

private:
    void marcar(bool sobre) {
        definir_estilo(m_card, PROP_SOBRE, sobre);
        for (const QPointer<QLabel>& l : m_labels)
            if (l) definir_estilo(l, PROP_SOBRE, sobre);
    }

    QPointer<QFrame> m_card;
    const QObject* m_objeto;
    // Labels may be deleted or rebuilt while the card lives; a deleted one turns null here and
    // marcar passes over it.
    std::vector<QPointer<QLabel>> m_labels;
};

// The date mask on key release, the slash rule on Backspace.
class MascaraCampo final : public QObject {
public:
    enum class Tipo { data, dia };
    // The object name is the mark that ligar_campo_data and ligar_campo_dia search for to avoid a
    // second mask, so the strings must stay the same in both places.
    MascaraCampo(QLineEdit* campo, Tipo tipo) : QObject(campo), m_campo(campo), m_tipo(tipo) {
        setObjectName(tipo == Tipo::data ? QStringLiteral("ourivel_mascara_data")
                                         : QStringLiteral("ourivel_mascara_dia"));
        campo->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* obj, QEvent* e) override {
        if (obj != m_campo) return false;
        // Backspace has to be caught on the press, before the line edit deletes anything. The mask
        // waits for the release, when the typed character is already in the text.
        if (m_tipo == Tipo::data && e->type() == QEvent::KeyPress &&
            static_cast<QKeyEvent*>(e)->key() == Qt::Key_Backspace) {
            EstadoCampo estado = estado_atual();
            if (backspace_data(estado)) {
                // The key is consumed, so nothing else moves the caret afterwards.
                m_campo->setCursorPosition(estado.cursor);
                return true;
            }
            // Away from the case backspace_data handles, the line edit deletes as usual, and the
            // mask sees the result on release.
            return false;
        }
        if (e->type() == QEvent::KeyRelease) {
            const EstadoCampo atual = estado_atual();
            // The masks work on a plain copy of the field's state and return a new one. The text
            // is written back only when it differs, so releasing an arrow key over text the mask
            // leaves alone moves neither caret nor selection.
            const EstadoCampo novo = m_tipo == Tipo::data ? mascara_data(atual) : mascara_dia(atual);
            // setText leaves the caret at the end of the new text.
            if (novo.texto != atual.texto) m_campo->setText(novo.texto);
        }
        return false;
    }

private:
    EstadoCampo estado_atual() const {
        EstadoCampo e;
        e.texto = m_campo->text();
        e.cursor = m_campo->cursorPosition();
        e.tem_selecao = m_campo->hasSelectedText();
        return e;
    }
    QLineEdit* m_campo;
    Tipo m_tipo;
};

// Finds or makes the grid for a field's cell. Null means that `pai` already has a layout of
// another kind, which must not be replaced; celula_rotulada then appends to that layout, and row
// and column have no effect.
QGridLayout* grade_de(QWidget* pai) {
    if (auto* g = qobject_cast<QGridLayout*>(pai->layout())) return g;
    if (pai->layout()) return nullptr;
    auto* g = new QGridLayout(pai);
    g->setContentsMargins(0, 0, 0, 0);
    g->setHorizontalSpacing(14);
    g->setVerticalSpacing(8);
    return g;
}

// The cell of a labelled field: a label above `campo` (and an optional button beside it).
QWidget* celula_rotulada(QWidget* pai, const QString& rotulo, QWidget* campo, QWidget* ao_lado, int linha, int coluna) {
    auto* celula = new QWidget(pai);
    // A field cell never grows taller: extra height stays below the fields.
    celula->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    auto* v = new QVBoxLayout(celula);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(4);
    // Qualified because the parameter `rotulo` hides the function of the same name.
    v->addWidget(ourivel::rotulo(celula, rotulo, 9, false, COR_TEXTO_FRACO));
    // The field arrives as a child of `pai` and moves into the cell, so `pai` now owns it through
    // the cell. Deleting or hiding the cell takes label, field and button together.
    campo->setParent(celula);
    if (ao_lado) {
        auto* h = new QHBoxLayout;
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(4);
        // The stretch of 1 gives spare width to the field; the button beside it keeps its own
        // size.
        h->addWidget(campo, 1);
        ao_lado->setParent(celula);
        h->addWidget(ao_lado);
        v->addLayout(h);
    } else {
        v->addWidget(campo);
    }
    if (QGridLayout* g = grade_de(pai))
        g->addWidget(celula, linha, coluna);
    else if (pai->layout())
        pai->layout()->addWidget(celula);
    return celula;
}

// Measures with the widget's current font, so callers set the font first. With an average
// character of 7 pixels, 22 characters give 7 * 22 + 16 = 170 pixels.
int largura_em_caracteres(const QWidget* w, int caracteres) {
    return QFontMetrics(w->font()).averageCharWidth() * caracteres + 16;
}

}  // namespace

void aplicar_hover_card(QFrame* card, const std::vector<QLabel*>& labels) {
    if (!card) return;
    new HoverCard(card, labels);
}

// Only direct children are searched, which is where the mask's constructor puts it. A null field
// is passed straight back.
QLineEdit* ligar_campo_data(QLineEdit* campo) {
    if (campo && !campo->findChild<QObject*>(QStringLiteral("ourivel_mascara_data"), Qt::FindDirectChildrenOnly))
        new MascaraCampo(campo, MascaraCampo::Tipo::data);
    return campo;
}

QLineEdit* ligar_campo_dia(QLineEdit* campo) {
    if (campo && !campo->findChild<QObject*>(QStringLiteral("ourivel_mascara_dia"), Qt::FindDirectChildrenOnly))
        new MascaraCampo(campo, MascaraCampo::Tipo::dia);
    return campo;
}

// All coordinates are fractions of the doubled side `s`, so the drawing scales with `tamanho`. For
// 16, `s` is 32 and the body starts at (2.56, 5.12), measuring 26.88 by 24.32. Later shapes paint
// over earlier ones, so the order of the steps matters.
QIcon icone_calendario(int tamanho) {
    QPixmap p(tamanho * 2, tamanho * 2);  // drawn at twice the size for crisp edges when scaled
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    const qreal s = tamanho * 2;
    const QRectF corpo(s * 0.08, s * 0.16, s * 0.84, s * 0.76);
    g.setPen(Qt::NoPen);
    g.setBrush(QColor(QLatin1String(COR_TEXTO)));
    g.drawRoundedRect(corpo, s * 0.1, s * 0.1);
    QPainterPath topo;
    topo.addRoundedRect(QRectF(corpo.left(), corpo.top(), corpo.width(), s * 0.24), s * 0.1, s * 0.1);
    g.setBrush(QColor(QLatin1String(COR_DOURADO)));
    g.drawPath(topo);
    // The path above rounds all four corners of the gold strip; this rectangle covers its lower
    // half, so only the top corners stay round.
    g.drawRect(QRectF(corpo.left(), corpo.top() + s * 0.12, corpo.width(), s * 0.12));
    // The two rings of the binding.
    g.setBrush(QColor(QLatin1String(COR_CARD_2)));
    g.drawRoundedRect(QRectF(s * 0.26, s * 0.06, s * 0.1, s * 0.2), s * 0.04, s * 0.04);
    g.drawRoundedRect(QRectF(s * 0.64, s * 0.06, s * 0.1, s * 0.2), s * 0.04, s * 0.04);
    // Days: a 3 x 2 grid of squares.
    g.setBrush(QColor(QLatin1String(COR_CINZA)));
    // Columns start at 0.20, 0.42 and 0.64 and rows at 0.50 and 0.70 of the side. The last square
    // ends at 0.78 across and 0.82 down, inside the body, whose edges are at 0.92.
    for (int linha = 0; linha < 2; ++linha)
        for (int coluna = 0; coluna < 3; ++coluna)
            g.drawRect(QRectF(s * (0.2 + coluna * 0.22), s * (0.5 + linha * 0.2), s * 0.14, s * 0.12));
    // Painting must end before the pixmap is copied into the icon.
    g.end();
    return QIcon(p);
}

// `texto` is put in as given: the mask runs on key release, not on text set by code, so a date
// passed here should already be DD/MM/YYYY.
QLineEdit* entry(QWidget* pai, const QString& rotulo, int linha, int coluna, int largura, bool data,
                 const QString& texto) {
    auto* campo = new QLineEdit(texto, pai);
    campo->setFont(fonte(10));
    campo->setMinimumWidth(largura_em_caracteres(campo, largura));
    QToolButton* calendario = nullptr;
    if (data) {
        ligar_campo_data(campo);
        calendario = new QToolButton(pai);
        calendario->setObjectName(QStringLiteral("botao_calendario"));
        calendario->setIcon(icone_calendario(16));
        calendario->setIconSize(QSize(16, 16));
        calendario->setToolTip(QStringLiteral("Escolher data"));
        calendario->setCursor(Qt::PointingHandCursor);
        // Clicking the button leaves the keyboard focus where it was, and Tab goes from field to
        // field without stopping on it.
        calendario->setFocusPolicy(Qt::NoFocus);
        QPointer<QLineEdit> alvo = campo;
        QObject::connect(calendario, &QToolButton::clicked, campo, [alvo] {
            click();
            if (alvo) abrir_calendario(alvo);
        });
    }
    celula_rotulada(pai, rotulo, campo, calendario, linha, coluna);
    return campo;
}

QComboBox* combo(QWidget* pai, const QString& rotulo, const QStringList& valores, int linha, int coluna, int largura,
                 bool normal) {
    auto* c = new QComboBox(pai);
    c->setFont(fonte(10));
    // An editable combo also accepts text outside `valores`, so callers that pass `normal` must
    // expect values that are not in the list.
    c->setEditable(normal);
    c->addItems(valores);
    c->setMinimumWidth(largura_em_caracteres(c, largura));
    celula_rotulada(pai, rotulo, c, nullptr, linha, coluna);
    return c;
}

QLineEdit* entry_dia(QWidget* pai, const QString& rotulo, int linha, int coluna, int largura, const QString& texto) {
    auto* campo = new QLineEdit(texto, pai);
    campo->setFont(fonte(10));
    campo->setMinimumWidth(largura_em_caracteres(campo, largura));
    ligar_campo_dia(campo);
    celula_rotulada(pai, rotulo, campo, nullptr, linha, coluna);
    return campo;
}

// The caller adds its content and does not call show(): the popup shows itself shortly after
// control returns to the event loop. It deletes itself on close, so a pointer kept longer should
// be a QPointer.
QDialog* popup_base(QWidget* janela, const QString& titulo, int largura, int altura) {
    return new DialogoPopup(janela, titulo, largura, altura);
}

}  // namespace ourivel
