#pragma once

#include "ui/screens/limites_logica.h"
#include "ui/tabelas.h"

#include <QWidget>

#include <array>
#include <optional>
#include <vector>

class QLabel;
class QTableView;

namespace ourivel {

class FiltroColunas;
class GraficoWidget;
class OurivelApp;

// The "Limites por conta" screen: one row per account with cards, because the
// limit belongs to the account and all its cards share it; the cards appear
// only as a reference column. Five totals over the rows in view, the table
// with its colours by usage and a filter on "Conta", the empty-state line, the
// animated bar chart and the actions on the chosen row. It reads the store
// once when built and holds nothing between visits: every change rebuilds it
// (mostrar_cartoes). Interface thread only.
//
// A double click on a row opens "Editar limite".
//
// objectNames: "tela_limites", "botao_adicionar_cartao", the totals
// "total_limites_0".."total_limites_4" with "titulo_total_limites_N" and
// "valor_total_limites_N", "tabela_limites", "aviso_limites",
// "grafico_limites", "botao_editar_limite", "botao_editar_cartao_conta",
// "botao_excluir_cartao", "botao_ver_cartoes", "botao_limpar_filtros_limites".
class TelaLimites : public QWidget {
    Q_OBJECT
public:
    explicit TelaLimites(OurivelApp& app, QWidget* pai = nullptr);
    ~TelaLimites() override;

    QTableView* tabela() const { return m_tabela; }
    FiltroColunas* filtro() const { return m_filtro; }
    const ModeloTabela<ContaLimite>& modelo() const { return *m_modelo; }
    GraficoWidget* grafico() const { return m_grafico; }
    std::vector<ContaLimite> linhas_visiveis() const;

    void editar_limite();
    void editar_cartao();
    void excluir_cartao();
    void ver_cartoes();
    void limpar_filtros();

protected:
    void resizeEvent(QResizeEvent* e) override;
    // The totals' cards are laid out after the screen is built, and later on
    // their own when the screen's layout changes: every resize of one of their
    // texts fits the texts again.
    bool eventFilter(QObject* obj, QEvent* e) override;

private:
    QWidget* montar_totais();
    // The totals' titles and amounts at the largest size that fits their cards.
    void ajustar_totais();
    QWidget* montar_botoes();
    // Totals, the empty-state line and the chart over the rows in view.
    void redesenhar(bool animar);
    std::optional<ContaLimite> escolhida();

    OurivelApp& m_app;
    ModeloTabela<ContaLimite>* m_modelo = nullptr;
    FiltroColunas* m_filtro = nullptr;
    QTableView* m_tabela = nullptr;
    std::array<QLabel*, 5> m_totais{};
    std::array<QLabel*, 5> m_titulos_totais{};
    QLabel* m_aviso = nullptr;
    GraficoWidget* m_grafico = nullptr;
    bool m_ha_cartoes = false;
};

// The screen in the main window's content area: "Limites" marked in the menu,
// the area cleared, the header "Limites por conta", then the screen.
void mostrar_cartoes(OurivelApp& app);

}  // namespace ourivel
