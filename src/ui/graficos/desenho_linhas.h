#pragma once

#include "store/banco.h"
#include "ui/graficos/geometria_linhas.h"
#include "ui/graficos/grafico_widget.h"

#include <QString>

#include <optional>
#include <vector>

namespace ourivel {

// The line chart of the daily history: four series revealed from the left,
// then a short wave, and a click on a line or a legend entry highlighting its
// series with its last value above the plot.
class DesenhoLinhas final : public DesenhoGrafico {
public:
    // `serie` is the daily series as read; it is thinned here. `animar` is
    // whether the chart animates (the wave only moves the lines then).
    DesenhoLinhas(const std::vector<PontoSerie>& serie, bool animar);

    const std::vector<PontoSerie>& pontos() const { return m_pontos; }
    std::optional<int> destaque() const { return m_destaque; }
    const QString& texto_topo() const { return m_texto_topo; }
    double progresso() const { return m_progresso; }
    int onda() const { return m_onda; }
    GeometriaLinhas geometria(QSizeF tamanho) const;

    QSize tamanho_minimo() const override;
    void pintar(QPainter& p, QSizeF tamanho) const override;
    std::vector<int> animacao_de_entrada() const override;
    void ir_para_quadro(int quadro) override;
    void terminar_animacao() override;
    RespostaClique clicar(QPointF ponto, QSizeF tamanho) override;
    bool clicavel_em(QPointF ponto, QSizeF tamanho) const override;

private:
    std::vector<PontoSerie> m_pontos;
    bool m_animar = false;
    std::optional<int> m_destaque;
    QString m_texto_topo;
    double m_progresso = 1;
    int m_onda = 0;
};

}  // namespace ourivel
