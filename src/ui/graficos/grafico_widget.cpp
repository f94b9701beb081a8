/*
 * Shows one replaceable drawing in a widget, forwards painting and mouse input to it, and steps
 * its animation with a chain of single-shot timers. A new drawing ends the running chain, replaces
 * the old drawing and may start a chain of its own; a click on an active point does the same
 * without replacing the drawing. The generation counter and the animating flag together decide
 * whether a timer that fires late may still act.
 */
#include "ui/graficos/grafico_widget.h"

#include "ui/estilo.h"
#include "ui/graficos/pintura.h"
#include "ui/servicos.h"

#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

#include <algorithm>

namespace ourivel {

GraficoWidget::GraficoWidget(QWidget* pai) : QWidget(pai) {
    // Without tracking, move events arrive only while a button is held, and the hand cursor would
    // not follow a plain hover.
    setMouseTracking(true);
    // Qt no longer clears the background under this attribute, so paintEvent must fill the whole
    // widget itself, even with no drawing set.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

GraficoWidget::~GraficoWidget() = default;

QSizeF GraficoWidget::tamanho_desenho() const {
    const QSize minimo = m_desenho ? m_desenho->tamanho_minimo() : QSize();
    return QSizeF(std::max(width(), minimo.width()), std::max(height(), minimo.height()));
}

QSize GraficoWidget::minimumSizeHint() const {
    return m_desenho ? m_desenho->tamanho_minimo() : QWidget::minimumSizeHint();
}

QSize GraficoWidget::sizeHint() const {
    return minimumSizeHint();
}

void GraficoWidget::desenhar(std::unique_ptr<DesenhoGrafico> desenho, bool animar) {
    // This comes before the replacement so that the old drawing, not the new one, receives the end
    // of its animation.
    encerrar_animacao();
    m_desenho = std::move(desenho);
    updateGeometry();
    if (m_desenho) {
        if (const auto s = m_desenho->selecao()) m_selecao = *s;
        std::vector<int> atrasos = animar ? m_desenho->animacao_de_entrada() : std::vector<int>{};
        if (atrasos.empty()) {
            // The number also moves when nothing is animated, so a timer left from an earlier
            // chain cannot match it.
            ++m_geracao;
            m_desenho->terminar_animacao();
        } else {
            iniciar_animacao(std::move(atrasos));
        }
    }
    update();
}

void GraficoWidget::iniciar_animacao(std::vector<int> atrasos) {
    ++m_geracao;
    m_atrasos = std::move(atrasos);
    m_animando = true;
    m_desenho->ir_para_quadro(0);
    agendar_quadro(m_geracao, 1);
}

void GraficoWidget::agendar_quadro(int geracao, int quadro) {
    // The delay at index k - 1 precedes frame k: with {28, 28}, frame 0 shows at once, frame 1
    // after 28 ms and frame 2 about 28 ms later. The list must not be empty, which both callers of
    // iniciar_animacao check.
    const int atraso = m_atrasos[static_cast<size_t>(quadro - 1)];
    QTimer::singleShot(atraso, this, [this, geracao, quadro] {
        // A newer drawing or an interruption started another generation.
        if (geracao != m_geracao || !m_animando || !m_desenho) return;
        ++m_quadros_por_timer;
        m_desenho->ir_para_quadro(quadro);
        update();
        if (quadro < static_cast<int>(m_atrasos.size()))
            agendar_quadro(geracao, quadro + 1);
        else
            m_animando = false;
    });
}

void GraficoWidget::encerrar_animacao() {
    if (!m_animando) return;
    // Pending frames of the chain see this and stop; a new chain also moves
    // to a new generation.
    m_animando = false;
    if (m_desenho) m_desenho->terminar_animacao();
    update();
}

void GraficoWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), cor_de(COR_CARD));
    if (!m_desenho) return;
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    m_desenho->pintar(p, tamanho_desenho());
}

void GraficoWidget::mousePressEvent(QMouseEvent* e) {
    if (!m_desenho || e->button() != Qt::LeftButton) return QWidget::mousePressEvent(e);
    // A press elsewhere leaves a running animation alone. The size passed here is the one
    // paintEvent uses, so hits match what is on screen.
    if (!m_desenho->clicavel_em(e->position(), tamanho_desenho())) return;
    // The running chain ends first, so the click acts on the final drawing.
    encerrar_animacao();
    RespostaClique r = m_desenho->clicar(e->position(), tamanho_desenho());
    if (!r.redesenhar) return;
    if (const auto s = m_desenho->selecao()) m_selecao = *s;
    if (r.tocar_clique) click();
    if (!r.animacao.empty()) iniciar_animacao(std::move(r.animacao));
    update();
}

void GraficoWidget::mouseMoveEvent(QMouseEvent* e) {
    const bool mao = m_desenho && m_desenho->clicavel_em(e->position(), tamanho_desenho());
    if (mao)
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
    QWidget::mouseMoveEvent(e);
}

void GraficoWidget::hideEvent(QHideEvent* e) {
    // Leaving the screen hides its charts before deleting them: no frame of
    // theirs runs after that.
    encerrar_animacao();
    QWidget::hideEvent(e);
}

}  // namespace ourivel
