#pragma once

#include "store/banco.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

// What the expense dialog computes outside its widgets: the card choices in
// the order the typing asks for, the limit line, the instalment estimate, the
// OK line, the values the fields start with and what "Salvar despesa" hands to
// the store. Plain values in, plain values out; no state. The dialog
// (dialogo_despesa.h) only shows these.
namespace ourivel {

// A card as the expense dialog needs it: its name, its invoice days and its
// instalment interest.
struct CartaoEscolha {
    QString nome;
    QString fechamento;  // day of month or empty
    QString vencimento;
    double juros_parcelado = 0;
};
// From the stored card rows (listar_cartoes).
std::vector<CartaoEscolha> cartoes_escolha(const std::vector<db::Linha>& cartoes);

// The card names ordered for `termo`: those starting with it (normalised),
// then those containing it, then the rest, each group by normalised name. An
// empty term orders by normalised name alone.
QStringList ordenar_cartoes(const QStringList& nomes, const QString& termo);

// The card box's choices: an empty entry, then the names ordered for the
// card text, or for the expense name while the card box is empty.
QStringList opcoes_cartoes(const QStringList& nomes, const QString& cartao, const QString& nome_despesa);

// A line of information under a field and the palette colour it is drawn in
// (a name of CORES_NOMEADAS).
struct LinhaInformativa {
    QString texto;
    QString cor;
};

// What the limit line is computed from.
struct EntradaLimite {
    QString cartao;                                  // the card box's text
    bool categoria_cartao = false;                   // category "Cartão"
    bool criando = true;                             // a new expense
    std::optional<CartaoEscolha> cartao_cadastrado;  // the stored card of that exact name
    QString data;                                    // the date as typed
    QString total;                                   // the total as typed
    double pago_guardado = 0;                        // the edited expense's stored paid amount
};

// The limit line under the card box. `limite` is what the store gives for the
// card (its account's shared limit, the edited expense left out); absent when
// it could not be computed. A total that does not read yet counts as 0.
LinhaInformativa linha_limite(const EntradaLimite& entrada, const std::optional<LimiteCartao>& limite);

// The due date of the invoice a new card purchase falls into (ISO), when the
// category is "Cartão", the card exists with both days and the typed date
// reads; absent otherwise, and then the typed date is the due date.
std::optional<QString> vencimento_da_compra(bool criando, bool categoria_cartao,
                                            const std::optional<CartaoEscolha>& cartao, const QString& data_digitada);

// The instalment count typed: its whole part, at least 1 (empty, zero or a
// text that does not read count as 1).
int quantidade_parcelas(const QString& texto);

// The estimate line of the instalment box. `total_texto` as typed (0 when it
// does not read), `juros_parcelado` the card's monthly instalment rate (0
// without card).
QString texto_estimativa(const QString& total_texto, int parcelas, double juros_parcelado, bool parcelado);

// The line beside the OK mark: "Confirmado em DD/MM/YYYY" for a mark already
// stored with its date, "Confirmado agora, ao salvar." for a new one,
// "Ainda não confirmado." without the mark.
QString texto_ok(bool marcado, bool confirmado_guardado, const QString& confirmado_em_guardado);

// The formula's preview line and, when it computed, the value that goes to
// the total box. `avaliar` is the store's evaluation (throws its sentence).
struct PreviaFormula {
    LinhaInformativa linha;
    std::optional<double> valor;
};
PreviaFormula previa_formula(const QString& formula,
                             const std::function<std::optional<double>(const QString&)>& avaliar);

// The formula dialog's preview: "Sem fórmula - valor fixo." for a blank
// formula; otherwise "= " + the value as money, or the evaluation's sentence.
LinhaInformativa previa_formula_despesa(const QString& formula,
                                        const std::function<std::optional<double>(const QString&)>& avaliar);

// An amount as a field shows it for editing: two decimals with a comma, no
// thousands separator ("1234,50").
QString valor_no_campo(double valor);

// ---- What the fields start with ----

// What editing keeps of the stored expense besides what the fields show.
struct DespesaGuardada {
    Banco::ImpressaoDespesa impressao;
    double pago = 0;
    QString status;
    QString prioridade;
    int parcela_atual = 1;
    QString grupo_parcelamento;
    bool confirmado = false;
    QString confirmado_em;
};

// The texts and marks of the dialog's fields.
struct CamposDespesa {
    QString nome;
    QString categoria = QStringLiteral("Boleto");
    QString total;
    QString status = QStringLiteral("Pendente");
    QString data;  // DD/MM/YYYY
    QString cartao;
    QString juros = QStringLiteral("0");
    QString formula;
    bool parcelado = false;
    QString parcelas = QStringLiteral("1");
    bool permanente = false;
    QString conta_vinculada;
    QString quem_pagou;
    bool confirmado = false;
    // "Linha digitável (opcional)" as typed; only checked, never stored.
    QString linha_digitavel;
};

// A new expense's fields: today's date, everything else as CamposDespesa.
CamposDespesa campos_nova_despesa();
// An edited expense's fields, from its stored row; a category outside
// TIPOS_DESPESA shows as "Boleto".
CamposDespesa campos_da_despesa(const db::Linha& despesa);
DespesaGuardada despesa_guardada(const db::Linha& despesa);

// The "Quem pagou?" choices: the stored texts and "Cartão", without blanks or
// repeats, sorted.
QStringList opcoes_quem_pagou(const QStringList& guardados);

// ---- The boleto line ----

// What the "Linha digitável (opcional)" field does as the person types or
// pastes: the line under it and, once the line reads, what it puts into the
// other fields (absent: leave that field alone).
struct EfeitoLinhaDigitavel {
    LinhaInformativa linha;
    std::optional<QString> total;  // the amount as the total field shows it
    std::optional<QString> data;   // the due date, DD/MM/YYYY
    std::optional<QString> nome;   // a bank boleto's bank, for an empty name
};
// `terminou`: the person left the field, so a line still short is judged as
// it stands; while typing, a short line only counts its digits. `nome_atual`
// is the name field's text. `hoje` places the due factor (ler_linha_digitavel).
EfeitoLinhaDigitavel efeito_linha_digitavel(const QString& texto, bool terminou, const QString& nome_atual,
                                            const QDate& hoje);

// ---- Saving ----

// Which store operation "Salvar despesa" runs.
enum class CaminhoDespesa {
    serie,   // a new expense in instalments: adicionar_despesa_parcelada_cartao
    edicao,  // the edited expense: salvar_edicao_despesa
    unica,   // one new expense: salvar_despesa_nova
};

struct PlanoDespesa {
    CaminhoDespesa caminho = CaminhoDespesa::unica;
    DadosDespesa dados;
    QString formula;  // trimmed
};

// What the fields ask the store to do. `guardada` is the edited expense
// (absent when creating); `cartao` finds a stored card by its exact name.
// Throws Erro with the sentence for the person when the boleto line is typed
// and does not read (LINHA_DIGITAVEL_INVALIDA), when the total, the date, the
// interest or the instalment count do not read, or when category "Cartão"
// has no card.
//
// The paid amount: a new expense has the total paid for a paid status and
// nothing otherwise; an edited one keeps what it had paid (invoice payments
// an import spread over it included) unless the edit moves it between a paid
// and an unpaid status. The OK mark of an edited expense is handed over only
// when it changed, so its date stays.
PlanoDespesa plano_salvar_despesa(const CamposDespesa& campos, const std::optional<DespesaGuardada>& guardada,
                                  const std::function<std::optional<CartaoEscolha>(const QString&)>& cartao);

// The most instalments one series may have (35 years of months).
inline constexpr int MAXIMO_PARCELAS = 420;

}  // namespace ourivel
