#pragma once

#include <QPointF>
#include <QSize>
#include <QSizeF>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

class QPainter;

namespace ourivel {

// What a click on a chart asks of its surface.
struct RespostaClique {
    bool redesenhar = false;
    bool tocar_clique = false;
    // Delays of the frames after the first of an animation to run now (the
    // donut's glow); empty for none.
    std::vector<int> animacao;
};

// One chart as the surface shows it: its data, its state of animation and the
// geometry it computes from them. Built by the chart routines (graficos.h),
// owned by its GraficoWidget. Interface thread only.
class DesenhoGrafico {
public:
    virtual ~DesenhoGrafico() = default;

    // The surface's size is never taken below this.
    virtual QSize tamanho_minimo() const = 0;
    virtual void pintar(QPainter& p, QSizeF tamanho) const = 0;

    // The delays, in milliseconds, before each frame after the first of the
    // animation played when the chart appears with animation on; empty when it
    // appears at once.
    virtual std::vector<int> animacao_de_entrada() const { return {}; }
    // Frame `quadro` of the running animation (0 is shown at once).
    virtual void ir_para_quadro(int quadro) { (void)quadro; }
    // The state after the last frame; also where a cut-short animation lands.
    virtual void terminar_animacao() {}

    virtual RespostaClique clicar(QPointF ponto, QSizeF tamanho) {
        (void)ponto;
        (void)tamanho;
        return {};
    }
    // The donut's chosen slice, which its surface remembers for the next
    // drawing; absent for charts that keep no choice across drawings.
    virtual std::optional<int> selecao() const { return std::nullopt; }

    // Whether the pointer becomes a hand over this point.
    virtual bool clicavel_em(QPointF ponto, QSizeF tamanho) const {
        (void)ponto;
        (void)tamanho;
        return false;
    }
};

// The one drawing surface of every chart. It paints what it was given with
// QPainter and advances animations with single-shot timers whose context is
// the widget itself, so a deleted surface takes its pending frames with it.
// Each drawing starts a new animation generation: a newer drawing, a click
// that redraws, or the surface being hidden (the screen left) ends the earlier
// chain, so two chains never draw on one surface.
//
// The surface also keeps the donut's selected slice across drawings, so a
// redraw with new data keeps the person's choice. Interface thread only.
class GraficoWidget : public QWidget {
    Q_OBJECT
public:
    explicit GraficoWidget(QWidget* pai = nullptr);
    ~GraficoWidget() override;

    // Replaces what the surface shows and repaints it. With `animar` the
    // drawing's entry animation runs; otherwise its final state is shown.
    void desenhar(std::unique_ptr<DesenhoGrafico> desenho, bool animar);

    DesenhoGrafico* desenho() const { return m_desenho.get(); }
    template <typename T>
    T* desenho_como() const {
        return dynamic_cast<T*>(m_desenho.get());
    }

    int selecao_lembrada() const { return m_selecao; }

    bool animando() const { return m_animando; }
    // Grows by one with every drawing and with every animation a click starts.
    int geracao_animacao() const { return m_geracao; }
    // Frames applied by timers since the surface was made (for tests).
    int quadros_por_timer() const { return m_quadros_por_timer; }

    // The size the drawing is laid out on: the widget's, never below the
    // drawing's minimum.
    QSizeF tamanho_desenho() const;

    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void hideEvent(QHideEvent* e) override;

private:
    void iniciar_animacao(std::vector<int> atrasos);
    void encerrar_animacao();
    void agendar_quadro(int geracao, int quadro);

    std::unique_ptr<DesenhoGrafico> m_desenho;
    std::vector<int> m_atrasos;
    int m_selecao = 0;
    int m_geracao = 0;
    int m_quadros_por_timer = 0;
    bool m_animando = false;
};

}  // namespace ourivel
