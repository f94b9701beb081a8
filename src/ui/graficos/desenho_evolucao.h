#pragma once

#include "store/banco.h"
#include "ui/graficos/geometria_evolucao.h"
#include "ui/graficos/grafico_widget.h"

#include <QString>

#include <vector>

namespace ourivel {

// The home screen's evolution chart: balance and debt bars per slot, the net
// result as a gold line, and the details of a clicked slot above the plot.
class DesenhoEvolucao final : public DesenhoGrafico {
public:
    // `serie` is the daily series as read; it is thinned here.
    DesenhoEvolucao(const std::vector<PontoSerie>& serie, int dias, QString rotulo_periodo);

    // The points drawn, after thinning.
    const std::vector<PontoSerie>& pontos() const { return m_pontos; }
    int dias() const { return m_dias; }
    const QString& rotulo_periodo() const { return m_rotulo; }
    // The hint, or the details of the clicked slot.
    const QString& texto_topo() const { return m_texto_topo; }
    int quadro() const { return m_quadro; }
    GeometriaEvolucao geometria(QSizeF tamanho) const;

    QSize tamanho_minimo() const override;
    void pintar(QPainter& p, QSizeF tamanho) const override;
    std::vector<int> animacao_de_entrada() const override;
    void ir_para_quadro(int quadro) override;
    void terminar_animacao() override;
    RespostaClique clicar(QPointF ponto, QSizeF tamanho) override;
    bool clicavel_em(QPointF ponto, QSizeF tamanho) const override;

private:
    std::vector<PontoSerie> m_pontos;
    int m_dias = 0;
    QString m_rotulo;
    QString m_texto_topo;
    int m_quadro = EVOLUCAO_QUADROS;
};

}  // namespace ourivel
