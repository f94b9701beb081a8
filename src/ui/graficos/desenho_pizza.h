#pragma once

#include "ui/graficos/geometria_pizza.h"
#include "ui/graficos/grafico_widget.h"

#include <QString>

#include <vector>

namespace ourivel {

// The donut with its legend: the selected slice lit, its share and money in
// the hole, a click on the ring or on a legend row choosing a slice, and the
// gold-to-white glow after each choice.
class DesenhoPizza final : public DesenhoGrafico {
public:
    // `dados` as the caller has them (itens_da_pizza keeps what is shown);
    // `selecionada` falls back to the first slice when it no longer exists.
    DesenhoPizza(QString titulo, const std::vector<ItemSerie>& dados, int selecionada);

    const QString& titulo() const { return m_titulo; }
    const std::vector<ItemSerie>& itens() const { return m_itens; }
    int selecionada() const { return m_selecionada; }
    // The glow's frame, or -1 when none is drawn.
    int quadro_brilho() const { return m_brilho; }
    GeometriaPizza geometria(QSizeF tamanho) const;

    QSize tamanho_minimo() const override;
    void pintar(QPainter& p, QSizeF tamanho) const override;
    std::vector<int> animacao_de_entrada() const override;
    void ir_para_quadro(int quadro) override;
    void terminar_animacao() override;
    RespostaClique clicar(QPointF ponto, QSizeF tamanho) override;
    std::optional<int> selecao() const override;
    bool clicavel_em(QPointF ponto, QSizeF tamanho) const override;

private:
    QString m_titulo;
    std::vector<ItemSerie> m_itens;
    int m_selecionada = 0;
    int m_brilho = -1;
};

}  // namespace ourivel
