#pragma once

#include "ui/graficos/grafico_widget.h"
#include "ui/screens/limites_logica.h"

#include <vector>

namespace ourivel {

// The limits screen's chart: one slot per account in view with a limit, its
// name on top, a red bar for what is used followed by a green one for what is
// free, and both amounts under them. With animation the bars grow from zero in
// PASSOS_GRAFICO_LIMITES equal steps INTERVALO_GRAFICO_LIMITES_MS apart.
class DesenhoLimites final : public DesenhoGrafico {
public:
    explicit DesenhoLimites(std::vector<ContaLimite> linhas);

    double fracao() const { return m_fracao; }
    GeometriaLimites geometria(QSizeF tamanho) const;

    QSize tamanho_minimo() const override;
    void pintar(QPainter& p, QSizeF tamanho) const override;
    std::vector<int> animacao_de_entrada() const override;
    void ir_para_quadro(int quadro) override;
    void terminar_animacao() override { m_fracao = 1.0; }

private:
    std::vector<ContaLimite> m_linhas;
    double m_fracao = 1.0;
};

}  // namespace ourivel
