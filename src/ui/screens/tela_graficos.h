#pragma once

#include "store/banco.h"
#include "ui/tabelas.h"

#include <QString>
#include <QWidget>

#include <array>
#include <vector>

class QLabel;
class QPushButton;
class QTableView;

namespace ourivel {

class GraficoWidget;
class OurivelApp;

// The columns of the "Histórico mensal" table, in order.
enum class ColunaHistorico { mes, saldo, investimentos, dividas, limite_disponivel, situacao_liquida };

// A cell of the table: the month as rotulo_mes_historico, the five amounts as
// money texts; a month without a snapshot shows "-" in every amount column.
QString texto_historico_mensal(const MesHistorico& mes, ColunaHistorico coluna);

// The three first letters of the month's name, "/" and the year: "Mar/2026".
QString rotulo_mes_historico(int ano, int mes);

struct PeriodoGraficos {
    const char* rotulo;
    int dias;
};
// "1 mês" (30 days), "3 meses", "6 meses", "1 ano", "5 anos".
const std::array<PeriodoGraficos, 5>& periodos_graficos();
// The history lengths offered: 6, 12 and 24 months.
const std::array<int, 3>& meses_historico_graficos();

// The "Gráficos" screen: balances, limits and investments per account, debts
// per group and the daily evolution over a chosen period, and the monthly
// history table. It reads the store when built and on each choice, and holds
// nothing between visits. Interface thread only.
class TelaGraficos : public QWidget {
    Q_OBJECT
public:
    // Builds the screen and makes the entry choices: "1 mês" (animated when
    // the main window's chart flag is on) and "12 meses".
    explicit TelaGraficos(OurivelApp& app, QWidget* pai = nullptr);
    ~TelaGraficos() override;

    // Marks the period's button and redraws the charts that depend on the
    // period: the debts donut and the line chart.
    void escolher_periodo(int dias, const QString& rotulo, bool animar);
    // Marks the length's button and refills the table.
    void escolher_historico(int meses);

    int dias() const { return m_dias; }
    int meses() const { return m_meses; }

private:
    QWidget* montar_topo();
    QWidget* montar_graficos();
    QWidget* montar_historico();
    GraficoWidget* cartao_grafico(QWidget* pai, const QString& nome);

    OurivelApp& m_app;
    int m_dias = 0;
    int m_meses = 0;
    QLabel* m_rotulo_periodo = nullptr;
    std::vector<QPushButton*> m_botoes_periodo;
    std::vector<QPushButton*> m_botoes_historico;
    GraficoWidget* m_saldos = nullptr;
    GraficoWidget* m_limites = nullptr;
    GraficoWidget* m_investimentos = nullptr;
    GraficoWidget* m_dividas = nullptr;
    GraficoWidget* m_linhas = nullptr;
    QTableView* m_tabela = nullptr;
    ModeloTabela<MesHistorico>* m_modelo = nullptr;
};

// The screen in the main window's content area: the menu entry marked, the
// area cleared, the header, then the screen.
void mostrar_graficos(OurivelApp& app);

}  // namespace ourivel
