#pragma once

#include "store/banco.h"
#include "store/planilha.h"
#include "ui/tabelas.h"

#include <QColor>
#include <QDate>
#include <QSet>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <vector>

// What the expenses screen computes, apart from the widgets: the columns and
// the texts and colours of its cells, the column filters' texts, the period
// and its line, the total cards, and which rows an action acts on. Plain
// functions of the sheet rows (store/planilha.h), tested without a window.
namespace ourivel {

// The columns of the sheet, in order.
enum class ColunaDespesas { mes, venc, conta, categoria, descricao, valor, status, quem_pagou, ok };
inline constexpr int QUANTIDADE_COLUNAS_DESPESAS = 9;

// Headings, widths and alignments of the nine columns.
const std::vector<ColunaTabela>& colunas_despesas();
// The columns a person can filter from their heading ("Mês", "Conta",
// "Categoria", "Status"), each with the title of its drop-down.
struct ColunaFiltravel {
    ColunaDespesas coluna;
    QString titulo;
};
const std::vector<ColunaFiltravel>& colunas_filtraveis_despesas();

// A row whose status is open ("Pendente", "Parcelar Cartão") and whose due
// month is before the month of `hoje`: a bill left behind.
bool aberta_de_mes_fechado(const LinhaPlanilha& linha, const QDate& hoje);

// A row as the table shows it, with what its cells and filters need computed
// once when the rows are loaded.
struct LinhaDespesaTela {
    LinhaPlanilha linha;
    QString mes;            // rotulo_mes_planilha of the due date; empty without one
    QString data;           // the due date as DD/MM/YYYY; empty without one
    QString ok;             // "✓ " + the OK date as DD/MM/YYYY when confirmed, else "-"
    bool atrasada = false;  // aberta_de_mes_fechado
    QColor fundo;
    QColor texto;
};
// The rows of linhas_planilha as the table shows them, in the same order.
std::vector<LinhaDespesaTela> linhas_despesas_tela(std::vector<LinhaPlanilha> linhas, const QDate& hoje);

// The text of a cell: the month label (with "⚠ " for a bill left behind, "-"
// without due date), the due date DD/MM/YYYY, the account or "-", the category
// or "-", the description (with "ƒ " when it has a formula), the amount as
// money, the status, who paid or "-", and "✓ " + the OK date or "-".
QString texto_celula_despesa(const LinhaDespesaTela& linha, ColunaDespesas coluna);
// The text a column filter compares: the month label or "(sem data)", the
// account or "(sem conta)", the category or "(sem categoria)", the status; the
// cell text in any other column.
QString texto_filtro_despesa(const LinhaDespesaTela& linha, ColunaDespesas coluna);

// Background and text of a row by its status; a bill left behind is red
// whatever its status.
struct CoresLinhaDespesa {
    QColor fundo;
    QColor texto;
};
CoresLinhaDespesa cores_linha_despesa(const QString& status, bool atrasada);

// ---- period ----

// The filter bar's initial period: the first and the last day of the month of
// `hoje`, as DD/MM/YYYY.
std::pair<QString, QString> periodo_padrao(const QDate& hoje);

struct PeriodoPlanilha {
    QString inicio_iso;  // empty: unbounded
    QString fim_iso;
    QString descricao;  // "01/06/2026 a 30/06/2026", "a partir de ...", "até ...", "Todo o período"
};
// The period typed in "Período de:" and "até:" (DD/MM/YYYY, blank for none).
// Throws Erro naming the box when a text is not a date.
PeriodoPlanilha ler_periodo(const QString& de_br, const QString& ate_br);
QString descricao_periodo(const QString& inicio_iso, const QString& fim_iso);

// The name of the open profile for messages: the finance file's name without
// "financeiro_" at its start and without a final ".db", ".sqlite" or
// ".sqlite3" (case ignored); "atual" when nothing is left.
QString nome_perfil_atual(const QString& caminho_banco);

// The gold line above the table.
struct ContagemLinhas {
    int linhas_periodo = 0;  // rows of the period, before the column filters
    int visiveis = 0;        // rows the column filters let through
    int atrasadas = 0;       // visible bills left behind
};
QString texto_linha_periodo(const QString& descricao, const ContagemLinhas& contagem, const QString& perfil);

// ---- total cards ----

// The accounts "Na conta" adds: the set chosen on its card, if any; else,
// while the "Conta" column is filtered, the non-empty accounts of the visible
// rows; else every account (absent).
std::optional<QSet<QString>> contas_contadas(const std::optional<QSet<QString>>& escolha_cartao, bool conta_filtrada,
                                             const std::vector<const LinhaPlanilha*>& visiveis);

// One of the eight cards: its title and the amount it shows.
struct CartaoTotal {
    QString rotulo;   // the label of TotaisPlanilha::rotulos()
    QString titulo;   // upper-cased; "Na conta" carries its chooser's arrow
    QString valor;    // as money
    const char* cor;  // palette colour of the amount
};
// The cards in screen order. `contadas` is how many of the `total` accounts
// "Na conta" adds; fewer than all shows "NA CONTA (n de total)  ▼".
std::array<CartaoTotal, 8> cartoes_totais(const TotaisPlanilha& totais, int contadas, int total);
// How many of `todas` the counted set holds (all of them when absent).
int quantidade_contadas(const std::optional<QSet<QString>>& contadas, const QStringList& todas);

// ---- actions ----

// The rows a click on a Status or OK cell acts on: the selected rows when the
// clicked one is among them (a multi-selection is kept), otherwise the clicked
// row alone, which the screen then selects.
struct AlvoDoClique {
    bool selecionar_so_a_clicada = false;
    std::vector<int> linhas;  // rows of the model, ascending
};
AlvoDoClique alvo_do_clique(const std::vector<int>& selecionadas, int clicada);

// The union of the expenses behind the chosen rows, as fingerprints for the
// store's bulk changes (an invoice contributes all its purchases, each by
// creation moment; a plain row also by name). An id that two rows share
// counts once.
std::vector<Banco::ImpressaoDespesa> impressoes_das_linhas(const std::vector<LinhaPlanilha>& linhas);

// The question before "Não vou pagar" and the one before deleting.
QString titulo_pergunta_nao_vou_pagar();
QString texto_pergunta_nao_vou_pagar();
QString texto_pergunta_excluir(std::size_t quantidade_ids);

}  // namespace ourivel
