#include "ui/construtores.h"

#include "ui/servicos.h"

#include <QColor>
#include <QPushButton>
#include <QVariant>

namespace ourivel {

namespace {

constexpr char PROPRIEDADE_COR_HOVER[] = "ourivel_cor_hover";
constexpr char PROPRIEDADE_ATIVO[] = "ourivel_ativo";

QString estilo_normal(const QString& cor_hover) {
    return QStringLiteral("QPushButton { background: %1; color: %2; font-weight: bold; font-size: 10pt;"
                          " padding: 10px 18px; border: none; border-radius: 6px; }"
                          " QPushButton:hover { background: %3; color: #07101f; }"
                          " QPushButton:disabled { color: #6b7280; }")
        .arg(QLatin1String(COR_CARD_2), QLatin1String(COR_TEXTO), cor_hover);
}

QString estilo_ativo() {
    return QStringLiteral("QPushButton { background: %1; color: #06101d; font-weight: bold; font-size: 10pt;"
                          " padding: 10px 18px; border: none; border-radius: 6px; }")
        .arg(QLatin1String(COR_DOURADO));
}

void preparar(QPushButton* b, std::function<void()> cmd) {
    b->setAutoDefault(false);
    b->setDefault(false);
    b->setCursor(Qt::PointingHandCursor);
    QObject::connect(b, &QPushButton::clicked, b, [cmd = std::move(cmd)] {
        click();
        if (cmd) cmd();
    });
}

}  // namespace

QPushButton* botao(QWidget* pai, const QString& texto, std::function<void()> cmd, const QString& cor) {
    auto* b = new QPushButton(texto, pai);
    b->setProperty(PROPRIEDADE_COR_HOVER, cor);
    b->setStyleSheet(estilo_normal(cor));
    preparar(b, std::move(cmd));
    return b;
}

QPushButton* botao_colorido(QWidget* pai, const QString& texto, std::function<void()> cmd, const QString& fundo,
                            const QString& cor_texto) {
    auto* b = new QPushButton(texto, pai);
    const QString claro = QColor(fundo).lighter(115).name();
    b->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; font-weight: bold; font-size: 10pt;"
                                    " padding: 10px 18px; border: none; border-radius: 6px; }"
                                    " QPushButton:hover { background: %3; }"
                                    " QPushButton:disabled { color: #6b7280; }")
                         .arg(fundo, cor_texto, claro));
    preparar(b, std::move(cmd));
    return b;
}

void ativar_botao_periodo(const std::vector<QPushButton*>& botoes, QPushButton* selecionado) {
    for (QPushButton* b : botoes) {
        if (!b) continue;
        const bool ativo = b == selecionado;
        b->setProperty(PROPRIEDADE_ATIVO, ativo);
        QString cor = b->property(PROPRIEDADE_COR_HOVER).toString();
        if (cor.isEmpty()) cor = QLatin1String(COR_AZUL);
        b->setStyleSheet(ativo ? estilo_ativo() : estilo_normal(cor));
    }
}

}  // namespace ourivel
