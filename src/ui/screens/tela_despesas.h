#pragma once

#include "store/planilha.h"
#include "ui/screens/despesas_planilha.h"
#include "ui/tabelas.h"

#include <QPoint>
#include <QSet>
#include <QString>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>
#include <vector>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTableView;

namespace ourivel {

class FiltroColunas;
class ModeloDespesas;
class OurivelApp;

// The expenses sheet ("Painel de despesas"): the filter bar, the eight total
// cards, the period line, the table of the period's rows (one per expense, one
// per card invoice) with spreadsheet-like filters on "Mês", "Conta",
// "Categoria" and "Status", and the actions on the chosen rows. It reads the
// store when built and on each reload, and holds nothing between visits: the
// column filters and the "Na conta" choice live only while it is shown.
// Interface thread only.
//
// "+ Nova despesa", "Editar" (or a double click) and "Fórmula" open the
// expense dialog, the invoice detail of an invoice of several purchases and
// the formula dialog; their saves reload the sheet keeping its filters.
//
// objectNames a test drives: "busca_despesas", "periodo_de", "periodo_ate",
// "fatura_por_conta", "botao_filtrar", "botao_limpar_filtros", the cards
// "cartao_total_0".."cartao_total_7" with "titulo_total_N" / "valor_total_N",
// "linha_periodo", "tabela_despesas", "marcar_como", "botao_aplicar_status",
// "botao_marcar_ok", "botao_desmarcar_ok", "botao_nova_despesa",
// "botao_editar", "botao_formula", "botao_copiar", "botao_excluir",
// "botao_exportar"; the cell menus "menu_status" and "menu_ok".
class TelaDespesas : public QWidget {
    Q_OBJECT
public:
    explicit TelaDespesas(OurivelApp& app, QWidget* pai = nullptr);
    ~TelaDespesas() override;

    // Reads the period and search typed and loads the sheet. Keeping the
    // filters, each column's accepted texts shrink to those still present;
    // otherwise they are all dropped. An unreadable date is reported ("Erro")
    // and nothing is loaded.
    void carregar(bool manter_filtros);
    // Totals, cards and the period line from the rows the filters let through.
    void redesenhar();

    // The actions of the buttons and cell menus, on the chosen rows.
    void aplicar_status(const QString& status);
    void marcar_ok(bool ok);
    void nova_despesa();
    void editar();
    void formula();
    void copiar_proximo_mes();
    void excluir();
    void exportar();
    void limpar_filtros();
    // Opens "Contas no saldo" to choose the accounts "Na conta" adds.
    // At `ponteiro` (global), or below the card when absent.
    void escolher_contas_na_conta(std::optional<QPoint> ponteiro = std::nullopt);

    // What is loaded, for the reports and for tests.
    const std::vector<LinhaDespesaTela>& linhas() const;
    std::vector<LinhaPlanilha> linhas_visiveis() const;
    const PeriodoPlanilha& periodo() const { return m_periodo; }
    const TotaisPlanilha& totais() const { return m_totais; }
    const std::optional<QSet<QString>>& contas_na_conta() const { return m_contas_contadas; }

protected:
    bool eventFilter(QObject* obj, QEvent* e) override;

private:
    QWidget* montar_filtros();
    QWidget* montar_cartoes();
    QWidget* montar_botoes();
    std::vector<LinhaPlanilha> escolhidas() const;
    // The one chosen row; with none or several, the warning "Selecione uma linha.".
    std::optional<LinhaPlanilha> uma_escolhida();
    // Whether the expenses of the row are still those the sheet read; if not,
    // the store's "Essa linha mudou..." sentence in "Erro" and a reload.
    bool conferir_antes_de_abrir(const LinhaPlanilha& linha);
    // What a dialog runs after its save: the reload that keeps the filters.
    std::function<void()> recarregador();
    // The cards' texts at the largest size that fits their width.
    void ajustar_cartoes();
    // Runs a change on the chosen rows' fingerprints: the success sound, or
    // the store's sentence in "Erro"; the sheet is reloaded either way (a row
    // another window changed is refused, and the reload shows what it is now).
    void executar_nas_escolhidas(const std::function<void(Banco&, const std::vector<Banco::ImpressaoDespesa>&)>& acao,
                                 const QString& aviso_sem_escolha = QStringLiteral("Selecione ao menos uma linha."));
    void abrir_menu_celula(const QModelIndex& indice_vista, const QPoint& global);

    OurivelApp& m_app;
    QLineEdit* m_busca = nullptr;
    QLineEdit* m_de = nullptr;
    QLineEdit* m_ate = nullptr;
    QCheckBox* m_agrupar = nullptr;
    std::array<QFrame*, 8> m_cartoes{};
    QFrame* m_cartao_na_conta = nullptr;
    std::array<QLabel*, 8> m_titulos{};
    std::array<QLabel*, 8> m_valores{};
    QLabel* m_linha_periodo = nullptr;
    QTableView* m_tabela = nullptr;
    ModeloDespesas* m_modelo = nullptr;
    FiltroColunas* m_filtro = nullptr;
    QComboBox* m_marcar_como = nullptr;

    PeriodoPlanilha m_periodo;
    TotaisPlanilha m_totais;
    QStringList m_todas_contas;
    // The accounts chosen on the "Na conta" card; absent: none chosen.
    std::optional<QSet<QString>> m_escolha_na_conta;
    // What "Na conta" adds now (absent: every account).
    std::optional<QSet<QString>> m_contas_contadas;
    bool m_redesenho_suspenso = false;
};

// The screen in the main window's content area: the menu entry "Despesas"
// marked, the area cleared, the header, then the screen loaded for the
// current month.
void mostrar_despesas(OurivelApp& app);

}  // namespace ourivel
