/*
 * Gives the application its look through four parts that aplicar_estilo_aplicacao installs
 * together: a proxy style, a palette, a font and one style sheet. The sheet's rules match dynamic
 * properties such as papel, cor and fundo, so a widget changes its look when definir_estilo stores
 * a value and polishes it again. Colours are matched by name: nome_da_cor turns a colour value
 * into the name that the generated rules use. The sheet is assembled from templates whose @ marks
 * are replaced in a fixed order.
 */
#include "ui/estilo.h"

#include <QApplication>
#include <QColor>
#include <QFont>
#include <QFontDatabase>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QProxyStyle>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOption>
#include <QVariant>
#include <QWidget>

#include <utility>

namespace ourivel {

// Picks the font family once and keeps it for the life of the process. The first call needs a
// running application object, because the font database depends on it.
QString familia_fonte() {
    static const QString familia = [] {
        const QStringList instaladas = QFontDatabase::families();
        // The order is the preference: with DejaVu Sans and Noto Sans both installed and no Segoe
        // UI, DejaVu Sans is taken.
        for (const char* candidata : {"Segoe UI", "DejaVu Sans", "Noto Sans"}) {
            const QString nome = QString::fromLatin1(candidata);
            if (instaladas.contains(nome)) return nome;
        }
        // A generic name that Qt resolves to some installed font when no candidate is present.
        return QStringLiteral("Sans Serif");
    }();
    return familia;
}

// Sizes are in points, so they scale with the screen's logical resolution. The builders and the
// application font share the family through this function.
QFont fonte(int pontos, bool negrito) {
    QFont f(familia_fonte(), pontos);
    f.setBold(negrito);
    return f;
}

namespace {

// The same 31 appears in the sheet as min-height of the table items and in the minimum height of
// the people table; change all of them together.
constexpr int ALTURA_LINHA_TABELA = 31;

// Table rows take their height from the vertical header's default section
// size, which the style gives; a style sheet cannot set it.
class EstiloOurivel final : public QProxyStyle {
public:
    // QProxyStyle takes ownership of base, so the caller must not delete it or give it to anything
    // else.
    explicit EstiloOurivel(QStyle* base) : QProxyStyle(base) {}
    int pixelMetric(PixelMetric metrica, const QStyleOption* opcao, const QWidget* widget) const override {
        // Just this metric is replaced; the others go to the base style with their arguments
        // unchanged.
        if (metrica == PM_HeaderDefaultSectionSizeVertical) return ALTURA_LINHA_TABELA;
        return QProxyStyle::pixelMetric(metrica, opcao, widget);
    }
    // A check box's box in the palette's gold. Under the style sheet the base
    // style's box takes the sheet's transparent background and vanishes on
    // the dark windows, leaving a lone tick, and nothing at all unticked.
    void drawPrimitive(PrimitiveElement elemento, const QStyleOption* opcao, QPainter* p,
                       const QWidget* widget) const override {
        // Other primitives go to the base style untouched. From here on the whole box is painted
        // by hand, so nothing of the base style's box remains.
        if (elemento != PE_IndicatorCheckBox) return QProxyStyle::drawPrimitive(elemento, opcao, p, widget);
        const bool ativa = opcao->state & State_Enabled;
        // The partly ticked state gets the same fill as the ticked one; the mark drawn further
        // down tells them apart.
        const bool marcada = opcao->state & (State_On | State_NoChange);
        const QColor cinza(0x6b, 0x72, 0x80);
        QColor borda = ativa ? QColor(QLatin1String(COR_DOURADO)) : cinza;
        // The hover colour asks for an enabled box, so a disabled one stays grey under the
        // pointer.
        if (ativa && (opcao->state & State_MouseOver)) borda = QColor(QLatin1String(COR_DOURADO_CLARO));
        // A pen 1 pixel wide is centred on its path. For a box from 0 to 16 the outline runs from
        // 0.5 to 15.5 and its stroke covers exactly 0 to 16, which keeps it sharp and inside the
        // rectangle.
        const QRectF caixa = QRectF(opcao->rect).adjusted(0.5, 0.5, -0.5, -0.5);
        // The painter belongs to the caller, so pen, brush and antialiasing must be put back by
        // the restore at the end. An early return in between would leak them into whatever is
        // drawn next.
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        p->setPen(QPen(borda, 1));
        p->setBrush(marcada ? (ativa ? QColor(QLatin1String(COR_DOURADO)) : cinza) : QColor(QLatin1String(COR_CARD_2)));
        p->drawRoundedRect(caixa, 3, 3);
        p->setPen(QPen(QColor(0x06, 0x10, 0x1d), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        if (opcao->state & State_On) {
            // The points are fractions of the box, so the tick scales with it. In a box 15 wide
            // and high it runs from (3.3, 7.8) through (6.3, 10.8) to (11.7, 4.5).
            QPainterPath v;
            v.moveTo(caixa.left() + caixa.width() * 0.22, caixa.top() + caixa.height() * 0.52);
            v.lineTo(caixa.left() + caixa.width() * 0.42, caixa.top() + caixa.height() * 0.72);
            v.lineTo(caixa.left() + caixa.width() * 0.78, caixa.top() + caixa.height() * 0.30);
            // The brush still holds the box's fill, and drawPath would use it to fill the open
            // path as if it were closed.
            p->setBrush(Qt::NoBrush);
            p->drawPath(v);
        } else if (opcao->state & State_NoChange) {
            // The dash for the partly ticked state keeps 3.5 pixels from each side, a fixed
            // distance unlike the tick's fractions.
            const double y = caixa.center().y();
            p->drawLine(QPointF(caixa.left() + 3.5, y), QPointF(caixa.right() - 3.5, y));
        }
        p->restore();
    }
};

// Supplies colours where the sheet has no rule, such as links and placeholder text. Roles that the
// sheet covers as well use the same constants, so both sources agree.
QPalette paleta_do_programa() {
    QPalette p;
    const QColor fundo{QLatin1String(COR_FUNDO)};
    const QColor texto{QLatin1String(COR_TEXTO)};
    const QColor campo{QLatin1String(COR_CARD_2)};
    p.setColor(QPalette::Window, fundo);
    p.setColor(QPalette::WindowText, texto);
    p.setColor(QPalette::Base, campo);
    // This dark alternate colour does not reach the tables that the sheet styles, which set a
    // light alternate-background-color of their own.
    p.setColor(QPalette::AlternateBase, QColor(QLatin1String(COR_CARD)));
    p.setColor(QPalette::Text, texto);
    p.setColor(QPalette::PlaceholderText, QColor(QLatin1String(COR_CINZA)));
    p.setColor(QPalette::Button, campo);
    p.setColor(QPalette::ButtonText, texto);
    p.setColor(QPalette::BrightText, QColor(QLatin1String(COR_DOURADO_CLARO)));
    p.setColor(QPalette::Highlight, QColor(QLatin1String(COR_DOURADO)));
    p.setColor(QPalette::HighlightedText, QColor(0x06, 0x10, 0x1d));
    p.setColor(QPalette::ToolTipBase, QColor(QLatin1String(COR_CARD)));
    p.setColor(QPalette::ToolTipText, texto);
    p.setColor(QPalette::Link, QColor(QLatin1String(COR_AZUL)));
    // These come after the general entries on purpose: setColor without a group writes all groups,
    // so a later general call would wipe out the disabled grey.
    p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x6b, 0x72, 0x80));
    p.setColor(QPalette::Disabled, QPalette::Text, QColor(0x6b, 0x72, 0x80));
    p.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0x6b, 0x72, 0x80));
    return p;
}

}  // namespace

// Accepts a colour value in either letter case or a name in its exact spelling, and returns the
// name. If two names share a value, the earlier entry of CORES_NOMEADAS wins. An unknown colour
// gives an empty string, which definir_estilo takes as "no name".
QString nome_da_cor(const QString& cor) {
    for (const CorNomeada& c : CORES_NOMEADAS) {
        if (cor.compare(QLatin1String(c.valor), Qt::CaseInsensitive) == 0 || cor == QLatin1String(c.nome))
            return QLatin1String(c.nome);
    }
    return {};
}

// Sets a dynamic property that the sheet selects on and makes the change visible. A bare
// setProperty on a widget already shown would store the value but leave the old look.
void definir_estilo(QWidget* w, const char* propriedade, const QVariant& valor) {
    if (!w) return;
    QVariant v = valor;
    // Only strings that start with "#" are translated; role names, booleans and an invalid value
    // pass as they are. A "#" colour without a name is stored unchanged, and then no rule
    // generated per colour matches it.
    if (valor.typeId() == QMetaType::QString && valor.toString().startsWith(QLatin1Char('#'))) {
        const QString nome = nome_da_cor(valor.toString());
        if (!nome.isEmpty()) v = nome;
    }
    // Compared after the translation, so a colour given once by value and once by name counts as
    // unchanged. This spares frequent callers, such as hover handling, a needless polish.
    if (w->property(propriedade) == v) return;
    w->setProperty(propriedade, v);
    // Qt matches property selectors when it polishes a widget; a widget not
    // polished yet takes the new value at its first polish anyway.
    if (w->testAttribute(Qt::WA_WState_Polished)) {
        // unpolish drops what was matched for the old value before polish matches again; update
        // then repaints, since a new colour alone need not trigger that.
        w->style()->unpolish(w);
        w->style()->polish(w);
        w->update();
    }
}

namespace {

// The rules that are the same for every named colour, with @N for the
// colour's name, @V for its value and @L / @M for its value lightened by 15 %
// and 35 % (the hover of painted buttons and of the user menu's entries).
constexpr const char* REGRAS_POR_COR = R"(
QLabel[cor="@N"] { color: @V; }
QFrame[fundo="@N"] { background-color: @V; }
QPushButton[papel="acao"][hover="@N"]:hover { background-color: @V; color: #07101f; }
QPushButton[papel="colorido"][fundo="@N"] { background-color: @V; }
QPushButton[papel="colorido"][fundo="@N"]:hover { background-color: @L; }
QPushButton[papel="colorido"][texto="@N"] { color: @V; }
QPushButton[papel="entrada_menu_usuario"][fundo="@N"] { background-color: @V; }
QPushButton[papel="entrada_menu_usuario"][fundo="@N"]:hover { background-color: @M; }
)";

// Rules that must come after the per-colour ones to win over them at equal
// specificity (an active button keeps its gold under the pointer; a disabled
// painted button greys its text whatever its colour).
constexpr const char* REGRAS_FINAIS = R"(
QPushButton[papel="acao"][ativo="true"], QPushButton[papel="acao"][ativo="true"]:hover {
    background-color: @DOURADO; color: #06101d; }
QPushButton[papel="acao"]:disabled, QPushButton[papel="colorido"]:disabled,
QPushButton[papel="entrada_menu_usuario"]:disabled { color: #6b7280; }
)";

}  // namespace

// Builds the sheet in three layers: the fixed rules, one set per named colour, then the final
// rules. At equal specificity the later rule wins, so their order is part of the result. The
// colour marks are replaced only once all layers are joined, because the final rules hold marks
// too.
QString folha_de_estilo_aplicacao() {
    // No font-family here: a style sheet font would override every setFont of
    // the builders. The family comes from QApplication::setFont.
    QString css = QStringLiteral(R"(
QMainWindow, QDialog, QMessageBox, QInputDialog { background-color: @FUNDO; }
QLabel { color: @TEXTO; background: transparent; }
QToolTip { background-color: @CARD; color: @TEXTO; border: 1px solid @DOURADO; padding: 4px; }
QLineEdit, QComboBox, QPlainTextEdit, QTextEdit, QSpinBox, QDoubleSpinBox, QDateEdit {
    background-color: @CARD_2; color: @TEXTO; border: 1px solid @BORDA; border-radius: 4px; padding: 5px 7px;
    selection-background-color: @DOURADO; selection-color: #06101d; }
QLineEdit:focus, QComboBox:focus, QPlainTextEdit:focus, QTextEdit:focus { border: 1px solid @DOURADO; }
QLineEdit:disabled, QComboBox:disabled { color: #6b7280; }
QComboBox QAbstractItemView { background-color: @CARD_2; color: @TEXTO; border: 1px solid @BORDA;
    selection-background-color: @HOVER; selection-color: @DOURADO_CLARO; }
QPushButton { background-color: @CARD_2; color: @TEXTO; border: 1px solid @BORDA; border-radius: 6px;
    padding: 6px 16px; }
QPushButton:hover { background-color: @HOVER; color: @DOURADO_CLARO; }
QPushButton:disabled { color: #6b7280; }
QCheckBox, QRadioButton { color: @TEXTO; background: transparent; }
QScrollArea { background: transparent; border: none; }
QScrollBar:vertical { background: @MENU; width: 12px; margin: 0; }
QScrollBar:horizontal { background: @MENU; height: 12px; margin: 0; }
QScrollBar::handle { background: @CARD_2; border: 1px solid @BORDA; border-radius: 5px; min-height: 24px; min-width: 24px; }
QScrollBar::handle:hover { background: @HOVER; }
QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; }
QScrollBar::add-page, QScrollBar::sub-page { background: none; }
QTableView, QTreeView, QListView#tabela {
    background-color: @TABELA; alternate-background-color: #eef2f7; color: #0f172a; gridline-color: #cbd5e1;
    font-size: 10pt; border: 1px solid @BORDA;
    selection-background-color: @AZUL; selection-color: #0f172a; }
/* No colour on the items: a model's own text colours (ForegroundRole) would lose to it. */
QTableView::item, QTreeView::item { min-height: 31px; }
QTableView::item:selected, QTreeView::item:selected { background-color: @AZUL; color: #0f172a; }
QTableView QTableCornerButton::section { background-color: #cbd5e1; border: none; }
QHeaderView { background-color: #cbd5e1; }
QHeaderView::section { background-color: #cbd5e1; color: #0f172a; font-weight: bold; font-size: 10pt;
    padding: 5px 6px; border: none; border-right: 1px solid #94a3b8; border-bottom: 1px solid #94a3b8; }
QMenu { background-color: @CARD; color: @TEXTO; border: 1px solid @DOURADO; }
QMenu::item:selected { background-color: @HOVER; color: @DOURADO_CLARO; }

QDialog[papel="janela"] { background-color: @CARD; }
QWidget[papel="transparente"] { background: transparent; }
QWidget#central, QWidget#conteudo { background-color: @FUNDO; }
QFrame#menu_lateral { background-color: @MENU; }

QPushButton[papel="acao"] { background-color: @CARD_2; color: @TEXTO; font-weight: bold; font-size: 10pt;
    padding: 10px 18px; border: none; border-radius: 6px; }
QPushButton[papel="colorido"] { font-weight: bold; font-size: 10pt; padding: 10px 18px; border: none;
    border-radius: 6px; }
QPushButton#botao_interrogacao { padding: 0px; }

QLineEdit[papel="campo"] { background-color: @CARD_2; color: @TEXTO; border: 1px solid @BORDA; border-radius: 6px;
    padding: 7px 9px; font-size: 11pt; selection-background-color: @DOURADO; selection-color: #06101d;
    lineedit-password-character: 8226; }
QComboBox[papel="campo"] { background-color: @CARD_2; color: @TEXTO; border: 1px solid @BORDA; border-radius: 6px;
    padding: 6px 9px; font-size: 11pt; }
QLineEdit[papel="campo"]:focus, QComboBox[papel="campo"]:focus { border: 1px solid @DOURADO; }
QComboBox[papel="campo"] QAbstractItemView { background-color: @CARD_2; color: @TEXTO;
    selection-background-color: @DOURADO; selection-color: #06101d; }

QFrame[papel="caixa"] { background-color: @CARD; border: 1px solid @BORDA; border-radius: 14px; }
QFrame[papel="bloco"] { background-color: @CARD_PREMIUM; border: 1px solid @BORDA; border-radius: 8px; }
QFrame[papel="cartao"] { border: 1px solid @BORDA; }
QFrame[papel="cartao"][sobre="true"] { background-color: @CARD_PREMIUM; border: 1px solid @DOURADO; }
QLabel[sobre="true"] { background-color: @CARD_PREMIUM; }

QPushButton[papel="menu"] { background-color: @MENU; color: @TEXTO; font-size: 11pt; text-align: left;
    padding: 12px 20px; border: none; border-radius: 0; }
QPushButton[papel="menu"]:hover { background-color: @HOVER; color: @DOURADO_CLARO; }
QPushButton[papel="menu"][ativo="true"], QPushButton[papel="menu"][ativo="true"]:hover {
    background-color: @ATIVO; color: @DOURADO_CLARO; }
QPushButton[papel="menu"]:disabled { color: #5b6475; }
QPushButton#link_autor { color: @AZUL; text-decoration: underline; font-size: 8pt; background: transparent;
    border: none; padding: 2px 0; text-align: left; }
QPushButton#botao_versao { background-color: @CARD_2; color: @TEXTO_FRACO; font-size: 8pt; padding: 3px 8px;
    border: 1px solid @BORDA; border-radius: 4px; }
QFrame#cartao_usuario { background-color: @CARD_PREMIUM; border: 1px solid @BORDA; border-radius: 10px; }
QFrame#cartao_usuario:hover { background-color: @HOVER; border: 1px solid @DOURADO; }
QLabel[papel="avatar"] { background-color: @DOURADO; color: #06101d; border-radius: 17px; }

QFrame#caixa_menu_usuario { background-color: @CARD; border: 2px solid @DOURADO; border-radius: 10px; }
QPushButton[papel="entrada_menu_usuario"] { color: @TEXTO; font-weight: bold; font-size: 10pt; text-align: left;
    padding: 9px 12px; border: none; border-radius: 6px; }

QPushButton[papel="dia"] { background-color: @CARD_2; color: @TEXTO; border: none; border-radius: 4px; padding: 0; }
QPushButton[papel="dia"]:hover { background-color: @HOVER; color: @DOURADO_CLARO; }
QPushButton[papel="dia_hoje"] { background-color: @DOURADO; color: #000000; font-weight: bold; border: none;
    border-radius: 4px; padding: 0; }
QPushButton[papel="dia_hoje"]:hover { background-color: @DOURADO_CLARO; }
QToolButton#botao_calendario { background-color: @CARD_2; border: 1px solid @BORDA; border-radius: 4px;
    padding: 4px; }
QToolButton#botao_calendario:hover { background-color: @HOVER; }
)");
    for (const CorNomeada& c : CORES_NOMEADAS) {
        const QColor cor{QLatin1String(c.valor)};
        // The short marks are replaced inside this fragment before it joins the sheet; run over
        // the whole text, "@M" would also hit the start of "@MENU". lighter(115) multiplies the
        // HSV value by 1.15, so 200 becomes 230, and name() writes the result as #rrggbb.
        css += QString::fromLatin1(REGRAS_POR_COR)
                   .replace(QLatin1String("@N"), QLatin1String(c.nome))
                   .replace(QLatin1String("@V"), QLatin1String(c.valor))
                   .replace(QLatin1String("@L"), cor.lighter(115).name())
                   .replace(QLatin1String("@M"), cor.lighter(135).name());
    }
    // Must be appended before the replacement below, which turns its @DOURADO into a colour.
    css += QLatin1String(REGRAS_FINAIS);
    // The order of this table matters. With @DOURADO ahead of @DOURADO_CLARO, the longer mark
    // would become a colour value followed by "_CLARO", which is not a valid colour. A new mark
    // that begins with an existing one has to stand above it, and a mark missing here stays in the
    // sheet as plain text.
    const std::pair<const char*, const char*> cores[] = {
        {"@FUNDO", COR_FUNDO},
        {"@MENU", COR_MENU},
        {"@CARD_PREMIUM", COR_CARD_PREMIUM},
        {"@CARD_2", COR_CARD_2},
        {"@CARD", COR_CARD},
        {"@BORDA", COR_BORDA},
        {"@DOURADO_CLARO", COR_DOURADO_CLARO},
        {"@DOURADO", COR_DOURADO},
        {"@TEXTO_FRACO", COR_TEXTO_FRACO},
        {"@TEXTO", COR_TEXTO},
        {"@AZUL", COR_AZUL},
        {"@TABELA", COR_TABELA},
        {"@HOVER", COR_HOVER},
        {"@ATIVO", COR_ATIVO},
    };
    // Longer marks first, so that @CARD never eats the start of @CARD_2.
    for (const auto& [marca, cor] : cores) css.replace(QLatin1String(marca), QLatin1String(cor));
    return css;
}

// Safe to call repeatedly: the flag lives on the application object and not in a static, so a
// second QApplication in the same process is styled again.
void aplicar_estilo_aplicacao(QApplication& app) {
    if (app.property("ourivel_estilo_aplicado").toBool()) return;
    app.setProperty("ourivel_estilo_aplicado", true);
    // create returns null when the style is not available; the current style then stays, while
    // palette, font and sheet are still applied. The application takes ownership of the new style,
    // which in turn owns fusion.
    if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion"))) app.setStyle(new EstiloOurivel(fusion));
    app.setPalette(paleta_do_programa());
    // The default for widgets that set no font; the sheet's font-size rules still override its
    // size where they match.
    app.setFont(fonte(10));
    app.setStyleSheet(folha_de_estilo_aplicacao());
}

}  // namespace ourivel
