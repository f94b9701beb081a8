#pragma once

#include "store/banco.h"
#include "ui/screens/despesa_logica.h"

#include <QHash>
#include <QPointF>
#include <QRectF>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

// What the limits screen and its dialogs compute outside the widgets: the
// account rows built from the cards, their colours, the totals of the rows in
// view, the empty-state line, the bar chart's geometry and the previews of the
// limit dialogs. Plain values in, plain values out; no state.
namespace ourivel {

// The row of the cards whose account does not exist (or that name none).
inline const QString SEM_CONTA_VINCULADA_LIMITES = QStringLiteral("Sem conta vinculada");

// A card as the limits screen lists it under its account.
struct CartaoDaConta {
    Banco::ImpressaoCartao impressao;  // id, criado_em and full name
    QString nome_curto;                // the text after the last " - " of the name
    QString tipo;
    double usado = 0;  // this card's own usage
};

// One row of the limits screen: an account with cards, or the cards without one.
struct ContaLimite {
    QString conta;  // the account, or SEM_CONTA_VINCULADA_LIMITES
    bool vinculado = false;
    double limite = 0;
    double usado = 0;
    double disponivel = 0;
    double disponivel_proximo = 0;
    QString fechamento;  // of the group's first card; digits or empty
    QString vencimento;
    std::vector<CartaoDaConta> cartoes;
    std::vector<qint64> ids;
};

// The text after the last " - " of a card's name, or the whole name.
QString nome_curto_cartao(const QString& nome);

// The rows, linked accounts first, then by lower-cased account name.
// `limites_proprios` maps each card id to its own stored limit (the rows of
// cards without account add those up); `contas_existentes` holds the names of
// the stored accounts; `disponivel_proximo` gives next month's available
// amount of a linked account (absent when it could not be computed: the row
// then repeats its available amount).
std::vector<ContaLimite> agrupar_por_conta(
    const std::vector<ResumoCartao>& cartoes, const QHash<qint64, double>& limites_proprios,
    const QSet<QString>& contas_existentes,
    const std::function<std::optional<double>(const QString&)>& disponivel_proximo);

// Reads the cards, the accounts and next month's figures from the store and
// groups them (agrupar_por_conta).
std::vector<ContaLimite> linhas_limites(Banco& db);

// The percentage used, rounded to a whole number, with "%"; 0 without a limit.
QString texto_percentual(double usado, double limite);
// "Dia " + day, or "-".
QString texto_dia(const QString& dia);
// The number of cards, ": " and the short names joined by ", ".
QString texto_cartoes_referencia(const ContaLimite& linha);

// A row's colours (background, text), checked in this order: without
// account; available below 0; at least 80 percent used; otherwise.
struct CoresLinhaConta {
    QString fundo;
    QString texto;
};
CoresLinhaConta cores_linha_conta(const ContaLimite& linha);

// The totals of the rows in view.
struct TotaisLimites {
    double limite = 0;
    double usado = 0;
    double disponivel = 0;
    double disponivel_proximo = 0;
    QString percentual;  // "-" without a total limit
};
TotaisLimites totais_limites(const std::vector<ContaLimite>& visiveis);

// The line under the table (empty when there is nothing to say): without any
// card, the invitation to add one naming the profile; with cards but none in
// view, the hint to clear the filters.
QString aviso_limites(bool ha_cartoes, std::size_t visiveis, const QString& perfil);

// ---- The bar chart ----

inline constexpr double ALTURA_GRAFICO_LIMITES = 150;
inline constexpr double LARGURA_MINIMA_GRAFICO_LIMITES = 900;
inline constexpr int PASSOS_GRAFICO_LIMITES = 14;
inline constexpr int INTERVALO_GRAFICO_LIMITES_MS = 16;

struct BarraLimite {
    QString nome;  // the first 22 characters of the account
    QPointF pos_nome;
    QRectF usado;  // red
    QRectF livre;  // green, right after the red one
    QString texto_usado;
    QPointF pos_usado;
    QString texto_livre;
    QPointF pos_livre;
    bool livre_negativo = false;  // over the limit
};

struct GeometriaLimites {
    bool vazio = true;  // no row in view has a limit above 0
    double largura = LARGURA_MINIMA_GRAFICO_LIMITES;
    double passo = 0;
    double comprimento = 0;  // the full bar length
    std::vector<BarraLimite> barras;
};

// The chart over the rows in view with a limit above 0, on a surface
// `largura` wide (taken as at least 900), with the bars at `fracao` (0 to 1)
// of their length. The largest limit (at least 1) is the scale; the step
// between bars is (width - 40) / rows, kept between 150 and 215; the full
// length is the step less 45; bars start at x = 24. A usage beyond the
// scale stops at the full length, so a bar never runs into its neighbour.
GeometriaLimites geometria_grafico_limites(const std::vector<ContaLimite>& visiveis, double largura, double fracao);
// The width the rows need: enough for the smallest step, never below 900.
double largura_grafico_limites(const std::vector<ContaLimite>& visiveis);

// ---- Dialog previews ----

// "Disponível fica em " + (limit - used), green when 0 or more, red
// otherwise; `invalido` in red when the text does not read.
LinhaInformativa previa_disponivel(const QString& limite_texto, double usado, const QString& invalido);
// "Usado hoje: " + used + "   •   Disponível fica em " + (limit - used), or
// "Valor de limite inválido." in red.
LinhaInformativa previa_cartao_conta(const QString& limite_texto, double usado);

// The sibling-card line of the card dialog.
QString texto_irmaos(std::size_t quantidade, double limite_conta);
QString texto_sem_irmaos();

}  // namespace ourivel
