/*
 * Draws the line chart of the daily history and holds the state that changes its look: reveal
 * progress, wave frame, highlighted series and the text above the plot. Painting and both hit
 * tests get their positions from geometria(), which combines that state with a size, so a click is
 * judged against the lines as they stand at that moment. Animation steps and clicks change the
 * state, and pintar draws from it without altering it.
 */
#include "ui/graficos/desenho_linhas.h"

#include "ui/estilo.h"
#include "ui/graficos/cores_grafico.h"
#include "ui/graficos/pintura.h"

#include <QPainter>

namespace ourivel {

DesenhoLinhas::DesenhoLinhas(const std::vector<PontoSerie>& serie, bool animar)
    : m_animar(animar), m_texto_topo(QString::fromUtf8(DICA_LINHAS)) {
    // Thinning keeps the last index, so m_pontos.back() is still the last point read; the
    // highlight text and the right-hand date depend on that.
    for (int i : afinar_indices_linha(static_cast<int>(serie.size())))
        m_pontos.push_back(serie[static_cast<size_t>(i)]);
}

GeometriaLinhas DesenhoLinhas::geometria(QSizeF tamanho) const {
    return calcular_linhas(m_pontos, tamanho, m_progresso, m_onda, m_destaque, m_animar);
}

QSize DesenhoLinhas::tamanho_minimo() const {
    return QSize(static_cast<int>(LINHAS_LARGURA_MINIMA), static_cast<int>(LINHAS_ALTURA_MINIMA));
}

void DesenhoLinhas::pintar(QPainter& p, QSizeF tamanho) const {
    const GeometriaLinhas g = geometria(tamanho);
    pintar_titulo(p, QStringLiteral("Evolução financeira"));
    if (m_pontos.empty()) {
        // At the centre of the surface, wherever the panel has made it wide.
        pintar_sem_dados(p, QPointF(g.tamanho.width() / 2, g.tamanho.height() / 2), QStringLiteral("Sem histórico"));
        return;
    }
    texto_ancorado(p, g.pos_dica, m_texto_topo, fonte(9, true), cor_de(COR_DOURADO_CLARO),
                   Qt::AlignRight | Qt::AlignVCenter, g.area.right() - 200);
    pintar_grade_e_eixos(p, g.grade, g.area, g.x_rotulo_grade);
    const QFont f_data = fonte(8);
    const double y_data = g.area.bottom() + 18;
    texto_ancorado(p, QPointF(g.area.left(), y_data), g.data_inicio, f_data, cor_de(COR_TEXTO_FRACO),
                   Qt::AlignLeft | Qt::AlignVCenter);
    texto_ancorado(p, QPointF(g.area.right(), y_data), g.data_fim, f_data, cor_de(COR_TEXTO_FRACO),
                   Qt::AlignRight | Qt::AlignVCenter);

    // The highlighted series is drawn last, over the others.
    std::vector<size_t> ordem;
    // With series 1 highlighted the order is 0, 2, 3, 1; with none highlighted the second pass
    // adds nothing.
    for (size_t s = 0; s < g.tracos.size(); ++s)
        if (!g.tracos[s].destacada) ordem.push_back(s);
    for (size_t s = 0; s < g.tracos.size(); ++s)
        if (g.tracos[s].destacada) ordem.push_back(s);
    for (size_t s : ordem) {
        const TracoSerie& t = g.tracos[s];
        const QColor cor = cor_de(t.cor);
        QPen caneta(cor, t.largura);
        caneta.setCapStyle(Qt::RoundCap);
        caneta.setJoinStyle(Qt::RoundJoin);
        p.setPen(caneta);
        p.setBrush(Qt::NoBrush);
        p.drawPath(caminho_suave(t.pontos));
        p.setPen(Qt::NoPen);
        p.setBrush(cor);
        for (int i : t.com_marcador) p.drawEllipse(t.pontos[static_cast<size_t>(i)], t.raio_marcador, t.raio_marcador);
    }

    const QFont f_legenda = fonte(9);
    for (const LegendaLinhas& l : g.legenda) {
        p.setPen(l.destacada ? QPen(Qt::black, 2) : QPen(Qt::NoPen));
        p.setBrush(cor_de(l.cor));
        p.drawRect(l.quadrado);
        texto_ancorado(p, l.pos_rotulo, l.rotulo, l.destacada ? fonte(9, true) : f_legenda, cor_de(COR_TEXTO),
                       Qt::AlignLeft | Qt::AlignVCenter);
    }
}

std::vector<int> DesenhoLinhas::animacao_de_entrada() const {
    if (m_pontos.empty()) return {};
    // The reveal's frames 2..18 follow its first, then the nine wave frames.
    std::vector<int> atrasos(LINHAS_QUADROS_REVELACAO - 1, LINHAS_INTERVALO_REVELACAO_MS);
    // 17 reveal delays plus 9 wave delays give 26, one for each frame from 1 to 26 after frame 0.
    atrasos.insert(atrasos.end(), LINHAS_QUADROS_ONDA, LINHAS_INTERVALO_ONDA_MS);
    return atrasos;
}

// Frame 0 shows 1/18 of the points and frame 17 all of them; frames 18 to 26 are wave frames 0 to
// 8. The wave also runs during the reveal, and at 18 its phase (0.35 x 18 = 6.3) is almost a full
// turn, so restarting at 0 makes no visible jump.
void DesenhoLinhas::ir_para_quadro(int quadro) {
    if (quadro < LINHAS_QUADROS_REVELACAO) {
        const int k = quadro + 1;
        m_progresso = static_cast<double>(k) / LINHAS_QUADROS_REVELACAO;
        m_onda = k;
    } else {
        m_progresso = 1;
        m_onda = quadro - LINHAS_QUADROS_REVELACAO;
    }
}

void DesenhoLinhas::terminar_animacao() {
    // The last wave frame stays on screen.
    m_progresso = 1;
    // Wave frame 8 is also what ir_para_quadro sets for frame 26, so both ways of ending leave the
    // same picture.
    m_onda = m_animar ? LINHAS_QUADROS_ONDA - 1 : 0;
}

RespostaClique DesenhoLinhas::clicar(QPointF ponto, QSizeF tamanho) {
    // Tested before m_progresso becomes 1, so during the reveal only the visible part of a line
    // can be hit. A miss leaves the highlight as it was.
    const auto serie = serie_no_ponto(geometria(tamanho), ponto);
    if (!serie) return {};
    m_destaque = serie;
    m_texto_topo = texto_destaque_linha(*serie, m_pontos);
    m_progresso = 1;
    m_onda = 0;
    RespostaClique r;
    r.redesenhar = true;
    return r;
}

bool DesenhoLinhas::clicavel_em(QPointF ponto, QSizeF tamanho) const {
    return serie_no_ponto(geometria(tamanho), ponto).has_value();
}

}  // namespace ourivel
