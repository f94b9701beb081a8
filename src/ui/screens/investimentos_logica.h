#pragma once

#include "market/tesouro.h"
#include "store/banco.h"
#include "ui/graficos/geometria_pizza.h"

#include <QColor>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

// What the investments screen and its dialogs compute, outside the widgets:
// the asset table grouped by asset, its texts and order, the summary and
// warning lines, the form's look per type and how it is read for saving, the
// ticker suggestions, the apply and redeem dialogs' rules and previews, the
// charts' data and the refresh reports. Plain values in, plain values out;
// the functions that take a Banco only read it. Interface thread only.
//
// Reading functions (ler_*) throw Erro with the sentence for the person and
// never write anything.
namespace ourivel {

// ---- Texts of the screen ----

QString texto_termo_investimentos();
QString texto_ajuda_investimentos();

// ---- Asset table ----

// One row of the asset table: every lot of one asset (same type, code and,
// outside variable income, maturity), with the first lot's texts.
struct LinhaAtivo {
    // The lots the row stands for, first lot first (the store's display order).
    std::vector<Banco::ImpressaoInvestimento> lotes;
    QString tipo;  // normalised
    QString nome;  // the first lot's, as stored
    QString ticker;
    QString vencimento;     // ISO or as stored
    QStringList contas;     // distinct linked accounts, sorted
    QStringList datas;      // distinct application dates (ISO), sorted
    QString primeira_data;  // the earliest, "9999-12-31" without any
    double quantidade = 0;
    double aplicado = 0;
    double bruto = 0;
    double liquido = 0;
    double ir = 0;
    double iof = 0;
    double taxa = 0;  // average weighted by max(applied, 1)

    qint64 id_base() const { return lotes.empty() ? 0 : lotes.front().id; }
    double resultado() const { return liquido - aplicado; }
};

// The rank of a type in the table's order: "CDB" 1 ... "Cripto" 10, others 99.
int ordem_do_tipo(const QString& tipo);

// A ticker or name as a code: upper case, trimmed, every ".SA" removed.
QString codigo_ativo(const QString& texto);

// The rows of the table from the store's valued lots (in its display order),
// keeping only the lots linked to `conta` unless it is "Todas" or empty.
std::vector<LinhaAtivo> agrupar_ativos(const std::vector<InvestimentoValorado>& lotes, const QString& conta);

// Cell texts.
QString texto_nome_ativo(const LinhaAtivo& l);    // name + " (n lotes)"
QString texto_contas_ativo(const LinhaAtivo& l);  // sorted, ", ", or "Vincular conta"
QString texto_data_ativo(const LinhaAtivo& l);    // dd/mm/yyyy, "n aplicações" or empty
// Up to eight significant digits, decimal comma, no thousands separator.
QString texto_quantidade(double quantidade);
// Two decimals with a decimal comma and "%".
QString texto_percentual(double valor);
// (net - applied) / applied x 100; 0 without an applied amount.
double rentabilidade_percentual(double aplicado, double liquido);

// The row colour of a type.
QColor fundo_do_tipo(const QString& tipo);

// "Aplicado: ... | Bruto: ... | Líquido estimado: ... | Resultado líquido: ... | IR: ... | IOF: ..."
QString texto_resumo_ativos(const std::vector<LinhaAtivo>& linhas);

// The yellow warning about fixed-income lots without any rate (yield value
// and annual rate both 0); empty when there are none.
QString texto_aviso_sem_rentabilidade(const std::vector<InvestimentoValorado>& lotes);

// "Selic: 14,90% a.a. | CDI: 14,80% a.a. | Tesouro Selic: {texto or "não buscado"}".
QString texto_indicadores(double selic, double cdi, const QString& tesouro_selic);

// "Excluir {n} lote(s)/aplicação(ões) selecionado(s)?"
QString pergunta_excluir_lotes(int lotes);

// ---- The form ----

// The form's fields as texts, in the order of the grid.
struct CamposInvestimento {
    QString tipo = QStringLiteral("CDB");
    QString nome;
    QString ticker;
    QString data;  // dd/mm/yyyy
    QString quantidade = QStringLiteral("0");
    QString valor = QStringLiteral("0");
    QString rentabilidade_tipo = QStringLiteral("% do CDI");
    QString taxa = QStringLiteral("100");
    QString vencimento;
    QString observacao;
    QString conta;
};
// The defaults: today's date and the first account (empty without accounts).
CamposInvestimento campos_investimento_padrao(const QStringList& contas);

// A lot loaded for editing: its fields as the form shows them ("% ao ano"
// when it has no yield kind; dates as dd/mm/yyyy).
CamposInvestimento campos_do_lote(const db::Linha& lote);

// How the form looks for a type: the labels, which fields take input and the hint.
struct FormaInvestimento {
    QString rotulo_nome;
    QString rotulo_ticker;
    QString rotulo_quantidade;
    QString rotulo_valor;
    QString rotulo_rentabilidade;
    QString rotulo_taxa;
    QString rotulo_vencimento;
    bool ticker = true;
    bool quantidade = true;
    bool rentabilidade = true;
    bool taxa = true;
    bool vencimento = true;
    QString dica;
};
FormaInvestimento forma_do_tipo(const QString& tipo);

// The values the type sets: for a new lot (`novo`) all of its values,
// otherwise only those it always sets (the Treasury's and variable income's
// yield kind).
CamposInvestimento ajustar_ao_tipo(CamposInvestimento campos, bool novo);

// The fixed ticker suggestions of a type (none outside variable income).
QStringList sugestoes_fixas_ticker(const QString& tipo);
// The codes (ticker, else name, as codigo_ativo) of the stored lots of a type.
QStringList codigos_do_tipo(const std::vector<InvestimentoValorado>& lotes, const QString& tipo);
// The sorted union of both, without repeats.
QStringList sugestoes_ticker(const QString& tipo, const QStringList& codigos);

// The rule that keeps ticker and name together for variable income, as the
// person types: a ticker is written as a code and copied into an empty
// name; without one, a name that looks like a ticker (2 to 6 letters, 1 to 3
// digits, an optional letter; ".SA" ignored) goes, as a code, into both.
// Other types come back unchanged.
struct TickerNome {
    QString ticker;
    QString nome;
};
TickerNome regra_ticker_nome(const QString& tipo, const QString& ticker, const QString& nome);
bool parece_ticker(const QString& texto);

// The same rule applied at every change of one of the two fields while the
// person types. A field the rule filled keeps following the other one until
// the person types in it (so a name copied from "P" becomes "PETR4" with the
// ticker, instead of staying "P"), a name with blanks around it is being
// typed and is not rewritten, and clearing a ticker clears the name it gave.
struct SeguimentoTickerNome {
    QString ticker;
    QString nome;
    QString ticker_escrito;  // what the rule last wrote into each field
    QString nome_escrito;
};
SeguimentoTickerNome seguir_ticker_nome(const QString& tipo, SeguimentoTickerNome s, bool mudou_ticker);

// What reading a form or a dialog gave for saving a lot. A Treasury lot still
// needs the contracted-rate search (`buscar_tesouro`) with the name and the
// maturity as typed; a maturity typed as a year alone ("2029") is kept for it
// and becomes the bond's maturity when one is found.
struct LeituraLote {
    DadosInvestimento dados;
    bool buscar_tesouro = false;
    QString nome_digitado;
    QString vencimento_digitado;
    bool vencimento_ano = false;
};

// The form read for "Salvar": dates to ISO (empty application date is
// today), amounts and quantities, the type's rules. Throws the sentence of
// the first problem.
LeituraLote ler_formulario(const CamposInvestimento& campos);

// How the contracted-rate search completes a Treasury lot: a bond found
// gives its rate (the typed one when the bond's is 0), a maturity (an empty
// or year-only one takes the bond's, as ISO) and a name (an empty or
// year-only one becomes "{bond} {maturity}"); with `anotar`, the
// observation says where the rate came from. Without a bond and without a
// typed rate above 0 it throws `sem_taxa`; a year-only maturity left
// without a bond throws the maturity's sentence.
void completar_tesouro(LeituraLote& leitura, const std::optional<TituloTesouro>& titulo, const QString& sem_taxa,
                       bool anotar);
// The sentences of a Treasury without a rate, main form and apply dialog.
QString sem_taxa_tesouro_formulario();
QString sem_taxa_tesouro_aplicacao();

// ---- Apply dialog ("Aplicar usando saldo") ----

struct CamposAplicacao {
    QString origem;
    QString tipo = QStringLiteral("CDB");
    QString nome;
    QString ticker;
    QString valor = QStringLiteral("0");
    QString data;  // dd/mm/yyyy
    QString quantidade = QStringLiteral("0");
    QString rentabilidade_tipo = QStringLiteral("% do CDI");
    QString taxa = QStringLiteral("100");
    QString vencimento;
    QString observacao;
};
// The dialog's first values, from the main form's contents and the first
// account with a positive balance.
CamposAplicacao campos_aplicacao_iniciais(const CamposInvestimento& formulario, const QString& origem);

// The accounts the apply dialog offers: those with a balance above half a centavo.
std::vector<std::pair<QString, double>> contas_com_saldo_positivo(
    const std::vector<std::pair<QString, double>>& contas);

struct FormaAplicacao {
    bool ticker = false;
    bool quantidade = false;
    bool rentabilidade = false;
    bool taxa = false;
    bool vencimento = false;
    QString dica;
};
FormaAplicacao forma_aplicacao(const QString& tipo);
// The values a type sets in the dialog; `sugestoes` is what the ticker
// chooser offers (an empty ticker of variable income takes the first).
CamposAplicacao ajustar_aplicacao_ao_tipo(CamposAplicacao campos, const QStringList& sugestoes);

// The dialog read for "Confirmar aplicação com saldo" against the accounts
// it offers (name, balance). The lot's linked account is the origin; a
// Treasury lot is stored without a quantity, like the main form stores it,
// and a lot outside variable income keeps no ticker. The origin account is
// the lot's conta_vinculada.
LeituraLote ler_aplicacao(const CamposAplicacao& campos, const std::vector<std::pair<QString, double>>& contas);

// ---- Redeem dialog ("Resgatar investimento") ----

struct CabecalhoResgate {
    QString ativo;       // "Ativo: {ticker or name} • Tipo: {type}"
    QString disponivel;  // "Disponível bruto estimado: ... | Líquido estimado: ... | Qtd/cotas: ..."
    double bruto = 0;
    double liquido = 0;
    double quantidade = 0;
};
// The position of the row's first lot (throws "Investimento não encontrado."
// when it is gone): an estimate that redeems every unit, or, when that
// cannot be made (fixed income without quantities), the sums of the lots'
// own gross and net values, never the gross given as the net.
CabecalhoResgate cabecalho_resgate(Banco& db, qint64 base_id);

// The preview line for the typed amount and quantity.
QString previa_resgate(Banco& db, qint64 base_id, const QString& valor, const QString& quantidade);

// What "Confirmar resgate" sends: amount or quantity, and the destination
// as chosen from the list.
struct PedidoResgate {
    double liquido = 0;
    double quantidade = 0;
    QString destino;
    QString observacao;
};
// Throws when both are filled, a number does not read or the destination
// is not one of `contas` (a mistyped name would otherwise become a new
// account).
PedidoResgate ler_resgate(const QString& valor, const QString& quantidade, const QString& destino,
                          const QString& observacao, const QStringList& contas);
QString texto_resgate_concluido(const ResultadoResgate& r);

// ---- Investing from a balance (the balances screen) ----

struct CamposInvestirSaldo {
    QString tipo = QStringLiteral("CDB");
    QString nome;
    QString ticker;
    QString valor = QStringLiteral("0");
    QString data;  // dd/mm/yyyy
    QString quantidade = QStringLiteral("0");
    QString rentabilidade_tipo = QStringLiteral("% do CDI");
    QString taxa = QStringLiteral("100");
    QString vencimento;
};
// The ticker choices: every stored lot's code and a few common ones, sorted.
QStringList sugestoes_investir_saldo(const std::vector<db::Linha>& lotes);
// The dialog read for "Investir este saldo" from `conta` holding `saldo`;
// `cache` is the stored Treasury table, the only source of a Treasury lot's
// rate here (none found leaves it at 0, valued at the Selic).
AplicacaoComSaldo ler_investir_saldo(const CamposInvestirSaldo& campos, const QString& conta, double saldo,
                                     const std::vector<TituloTesouro>& cache);

// ---- Charts ----

struct GraficosInvestimentos {
    std::vector<ItemSerie> por_tipo;
    std::vector<ItemSerie> renda_fixa;
    std::vector<ItemSerie> bolsa;
    std::vector<ItemSerie> aplicado_atual;
    std::vector<ItemSerie> proventos;
};
QString cor_do_tipo_grafico(const QString& tipo, int posicao);
GraficosInvestimentos dados_graficos_investimentos(const std::vector<ResumoInvestimento>& grupos,
                                                   const ValoresPorConta& proventos);

// ---- Other tables ----

struct LinhaProvento {
    qint64 id = 0;
    QString ticker;
    QString pagamento;  // ISO
    double valor = 0;
    QString status;
    QString fonte;
};
std::vector<LinhaProvento> linhas_proventos(const std::vector<db::Linha>& proventos);

// A lot of the asset history window.
struct LinhaHistoricoLote {
    qint64 id = 0;
    QString data;  // ISO
    QString quantidade;
    double aplicado = 0;
    double bruto = 0;
    double liquido = 0;
    double ir = 0;
    double iof = 0;
    QString aviso;
};
std::vector<LinhaHistoricoLote> linhas_historico_ativo(Banco& db, const std::vector<db::Linha>& lotes);

// ---- Online refresh reports ----

QString texto_conclusao_tesouro(const ResultadoAtualizacaoOnline& r);
QString texto_conclusao_tudo(const ResultadoAtualizacaoOnline& r);

}  // namespace ourivel
