#pragma once

#include "store/banco.h"
#include "ui/screens/inicio_logica.h"

#include <QWidget>

#include <array>
#include <vector>

class QBoxLayout;
class QFrame;
class QGridLayout;
class QLabel;
class QPushButton;

namespace ourivel {

class GraficoWidget;
class OurivelApp;

// The home dashboard ("Painel Ourivel"): five summary cards whose amounts
// stay hidden ("••••••••") until each card's "Mostrar" is pressed, the
// shortcuts to the dialogs that exist, and the chart panel with the
// evolution of balance, debts and net result over a chosen period beside the
// balance-versus-debt donut. The totals are read once per build; every visit
// builds it again with all amounts hidden. Interface thread only.
//
// The shortcuts: "+ Adicionar saldo" (the account dialog), "+ Adicionar
// despesa" (the expense dialog), "+ Adicionar cartão" (the card dialog) and
// "Detalhes dos cartões" (the "Limites" menu entry's screen, shown once that
// screen exists); each is one line of the shortcut table in tela_inicio.cpp.
//
// objectNames: "tela_inicio", the cards "cartao_inicio_0" to "_4" with their
// "valor_cartao_N", "botao_mostrar_N" and "detalhe_cartao_N", the shortcuts
// "atalho_adicionar_saldo", "atalho_adicionar_despesa", "atalho_adicionar_cartao"
// and "atalho_detalhes_cartoes", the period buttons
// "periodo_inicio_0" to "_5" (in the order of periodos_inicio), the charts "grafico_evolucao_inicio" and
// "grafico_saldo_divida".
class TelaInicio : public QWidget {
    Q_OBJECT
public:
    explicit TelaInicio(OurivelApp& app, QWidget* pai = nullptr);
    ~TelaInicio() override;

    // Marks the period's button and redraws both charts for it; `animar` is
    // the charts' animation for this drawing (the period buttons pass false).
    void trocar_periodo_inicio(int dias, const QString& rotulo, bool animar);

    int dias() const { return m_dias; }
    bool valor_visivel(int cartao) const { return m_visivel.at(static_cast<std::size_t>(cartao)); }
    void alternar_cartao(int cartao);

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void marcar_periodo(int dias, const QString& rotulo);
    void dispor_cartoes(int colunas);
    QWidget* montar_cartoes();
    QWidget* montar_atalhos();
    QWidget* montar_graficos();

    OurivelApp& m_app;
    Totais m_totais;
    std::array<CartaoInicio, 5> m_cartoes;
    std::array<bool, 5> m_visivel{};
    std::array<QLabel*, 5> m_valores{};
    std::array<QPushButton*, 5> m_botoes_mostrar{};
    std::array<QFrame*, 5> m_frames_cartoes{};
    QGridLayout* m_grade_cartoes = nullptr;
    int m_colunas_cartoes = 0;
    QBoxLayout* m_topo_graficos = nullptr;
    QBoxLayout* m_linha_graficos = nullptr;
    std::vector<PeriodoInicio> m_periodos;
    std::vector<QPushButton*> m_botoes_periodo;
    GraficoWidget* m_evolucao = nullptr;
    GraficoWidget* m_pizza = nullptr;
    int m_dias = 0;
};

// The screen in the main window's content area: "Início" marked, the area
// cleared, the header "Painel Ourivel", then the screen, with "Mês atual"
// chosen (animated while the main window's chart flag is on). The evolution
// chart, which reads the daily series, is drawn as soon as the event loop
// runs again, after the screen's first frame.
void mostrar_inicio(OurivelApp& app);

}  // namespace ourivel
