#include "ui/estilo.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QPalette>
#include <QProxyStyle>
#include <QStyleFactory>

#include <utility>

namespace ourivel {

QString familia_fonte() {
    static const QString familia = [] {
        const QStringList instaladas = QFontDatabase::families();
        for (const char* candidata : {"Segoe UI", "DejaVu Sans", "Noto Sans"}) {
            const QString nome = QString::fromLatin1(candidata);
            if (instaladas.contains(nome)) return nome;
        }
        return QStringLiteral("Sans Serif");
    }();
    return familia;
}

QFont fonte(int pontos, bool negrito) {
    QFont f(familia_fonte(), pontos);
    f.setBold(negrito);
    return f;
}

namespace {

constexpr int ALTURA_LINHA_TABELA = 31;

// Table rows take their height from the vertical header's default section
// size, which the style gives; a style sheet cannot set it.
class EstiloOurivel final : public QProxyStyle {
public:
    explicit EstiloOurivel(QStyle* base) : QProxyStyle(base) {}
    int pixelMetric(PixelMetric metrica, const QStyleOption* opcao, const QWidget* widget) const override {
        if (metrica == PM_HeaderDefaultSectionSizeVertical) return ALTURA_LINHA_TABELA;
        return QProxyStyle::pixelMetric(metrica, opcao, widget);
    }
};

QPalette paleta_do_programa() {
    QPalette p;
    const QColor fundo{QLatin1String(COR_FUNDO)};
    const QColor texto{QLatin1String(COR_TEXTO)};
    const QColor campo{QLatin1String(COR_CARD_2)};
    p.setColor(QPalette::Window, fundo);
    p.setColor(QPalette::WindowText, texto);
    p.setColor(QPalette::Base, campo);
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
    p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x6b, 0x72, 0x80));
    p.setColor(QPalette::Disabled, QPalette::Text, QColor(0x6b, 0x72, 0x80));
    p.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0x6b, 0x72, 0x80));
    return p;
}

}  // namespace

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
QTableView::item, QTreeView::item { min-height: 31px; color: #0f172a; }
QTableView::item:selected, QTreeView::item:selected { background-color: @AZUL; color: #0f172a; }
QTableView QTableCornerButton::section { background-color: #cbd5e1; border: none; }
QHeaderView { background-color: #cbd5e1; }
QHeaderView::section { background-color: #cbd5e1; color: #0f172a; font-weight: bold; font-size: 10pt;
    padding: 5px 6px; border: none; border-right: 1px solid #94a3b8; border-bottom: 1px solid #94a3b8; }
QMenu { background-color: @CARD; color: @TEXTO; border: 1px solid @DOURADO; }
QMenu::item:selected { background-color: @HOVER; color: @DOURADO_CLARO; }
)");
    const std::pair<const char*, const char*> cores[] = {
        {"@FUNDO", COR_FUNDO},     {"@MENU", COR_MENU},   {"@CARD_2", COR_CARD_2},
        {"@CARD", COR_CARD},       {"@BORDA", COR_BORDA}, {"@DOURADO_CLARO", COR_DOURADO_CLARO},
        {"@DOURADO", COR_DOURADO}, {"@TEXTO", COR_TEXTO}, {"@AZUL", COR_AZUL},
        {"@TABELA", COR_TABELA},   {"@HOVER", COR_HOVER},
    };
    for (const auto& [marca, cor] : cores) css.replace(QLatin1String(marca), QLatin1String(cor));
    return css;
}

void aplicar_estilo_aplicacao(QApplication& app) {
    if (app.property("ourivel_estilo_aplicado").toBool()) return;
    app.setProperty("ourivel_estilo_aplicado", true);
    if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion"))) app.setStyle(new EstiloOurivel(fusion));
    app.setPalette(paleta_do_programa());
    app.setFont(fonte(10));
    app.setStyleSheet(folha_de_estilo_aplicacao());
}

}  // namespace ourivel
