#pragma once

#include "store/banco.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

// What the balances screen and its dialogs compute, outside the widgets: the
// rows of the tables, the banner and total texts, the account name the
// dialog will save, the transfer preview, the balance on a date and the
// summary by holder. Plain values in, plain values out; the widgets only
// show them. Interface thread only (they are used there), no state.
namespace ourivel {

// ---- Rows ----

// An account as the balances screen shows it.
struct LinhaSaldo {
    qint64 id = 0;
    QString nome;
    QString titular;  // empty when none
    QString banco;    // as stored (may be empty)
    QString tipo;
    double valor = 0;
    bool pagamento_ativo = false;
    double pagamento_valor = 0;
    QString pagamento_data;  // ISO, as stored
    QString pagamento_descricao;
};
LinhaSaldo linha_saldo(const db::Linha& conta);
std::vector<LinhaSaldo> linhas_saldos(const std::vector<db::Linha>& contas);
// The "Banco" column: the bank, or the account name when the bank is empty.
QString banco_mostrado(const LinhaSaldo& s);

// A ledger entry as the history tables show it.
struct LinhaMovimento {
    qint64 id = 0;
    QString criado_em;  // as stored
    QString tipo;
    QString descricao;
    double valor = 0;
    QString origem;
    QString destino;
    QString observacao;
};
std::vector<LinhaMovimento> linhas_movimentos(const std::vector<db::Linha>& movimentos);

// A balance anchor as the details dialog shows it.
struct LinhaAncora {
    QString data;  // ISO
    double valor = 0;
    QString origem;  // "-" when the anchor names none
};
std::vector<LinhaAncora> linhas_ancoras(const std::vector<db::Linha>& ancoras);

// ---- Balances screen ----

// The scheduled-payment banner: "Próximo pagamento programado: " and one
// entry per account whose payment is active with a date, in date order
// (equal dates keep the accounts' order), joined by "  •  "; each entry
// label (or "Pagamento") + ": " + amount + " em " + DD/MM/YYYY + " (" +
// account + ")". Empty when no account has one: the banner is hidden then.
QString texto_banner_pagamentos(const std::vector<LinhaSaldo>& contas);

// "Total das contas visíveis: " + money + "  (" + visible + " de " + total + ")".
QString texto_total_visiveis(double soma, int visiveis, int total);

// "Excluir saldo selecionado?" for one, "Excluir N saldos selecionados?".
QString pergunta_excluir_saldos(int quantidade);

// ---- Account dialog ----

// The account types the dialog offers: TIPOS_CONTA and the cash type.
QStringList tipos_conta_dialogo();

// The holder suggestions: the holders already used and the people of the
// login, without repeats (normalised), sorted by normalised text.
QStringList sugestoes_titulares(const QStringList& titulares, const QStringList& pessoas);

// The bank choices for a holder: `bancos` (the store's for that holder), with
// "Dinheiro físico" first and not repeated when the type is the cash type.
QStringList sugestoes_bancos(const QStringList& bancos, const QString& tipo);

// Whether `texto` is among `opcoes` (normalised comparison).
bool entre_as_opcoes(const QString& texto, const QStringList& opcoes);

// The live line under the account fields: the name that will be saved (the
// naming rule, "Dinheiro físico" as bank for the cash type without one),
// " • ", the type, " • " and the value as money, or "valor inválido" when
// it does not read (empty counts as 0). Empty when no name can be built.
QString texto_resumo_conta(const QString& tipo, const QString& titular, const QString& banco,
                           const QString& valor_texto);

// An amount in a field as the person edits it: two decimals with a comma
// ("1234,50"); `vazio_se_zero` leaves 0 as an empty text.
QString valor_para_campo(double valor, bool vazio_se_zero = false);

// ---- Transfer and withdrawal dialog ----

inline constexpr char ORIGEM_SALDO_CONTA[] = "Saldo em conta";
inline constexpr char ORIGEM_SALDO_PROVENTOS[] = "Saldo de proventos";
inline constexpr char ACAO_TRANSFERIR[] = "Transferir para outra conta";
inline constexpr char ACAO_SACAR[] = "Sacar em dinheiro";
inline constexpr char ACAO_INVESTIR[] = "Investir este saldo";

// What the preview reads: the choices of the dialog at this moment.
struct EntradaTransferencia {
    QString origem_tipo = QString::fromUtf8(ORIGEM_SALDO_CONTA);
    QString acao = QString::fromUtf8(ACAO_TRANSFERIR);
    QString origem;  // as in the box
    QString destino;
    QString valor_texto;
    // The origin choices for this kind, with what each holds (its balance,
    // or its dividend balance).
    std::vector<std::pair<QString, double>> origens;
    // Every account name, for the destinations.
    QStringList contas;
};

struct PreviaTransferencia {
    enum class Cor { normal, vermelho, amarelo };
    // No origin to choose for this kind (the yellow notice): both boxes empty.
    bool sem_origens = false;
    QStringList origens;
    // The origin the text typed names (exactly, or by normalised text); empty
    // when it names none.
    QString origem;
    QStringList destinos;  // every account but the origin
    bool destino_habilitado = false;
    double disponivel = 0;
    double restante = 0;
    QString texto;
    Cor cor = Cor::normal;
};
PreviaTransferencia previa_transferencia(const EntradaTransferencia& e);

// The name among `opcoes` that `texto` means: the exact one, else the one
// equal by normalised text; empty when none is.
QString nome_escolhido(const QString& texto, const QStringList& opcoes);

// The destination after the origin or the action changed: kept unless it is
// empty or the origin itself, then the first choice (empty without choices).
QString destino_ajustado(const QString& destino, const QString& origem, const QStringList& destinos);

// The information shown after the operation went through.
QString confirmacao_transferencia(double valor, const QString& origem, const QString& destino);
QString confirmacao_retirada(double valor, const QString& origem);

// ---- Details dialog ----

// "Titular: ... • Banco/descrição: ... • Tipo: ... • Saldo atual: ...".
QString texto_cabecalho_conta(const LinhaSaldo& conta);

// The answer to "Quanto tinha nessa conta em uma data:" for the typed date:
// "Data inválida." when it does not read, otherwise the store's balance on
// that date with the anchor's date, or the current balance said to be an
// estimate.
QString texto_saldo_na_data(Banco& db, qint64 saldo_id, const QString& data_br);
QString texto_saldo_na_data(double valor, const std::optional<QString>& data_ancora);

// ---- Summary by holder ----

struct LinhaResumoPessoa {
    QString titular;  // on the holder's total row only
    QString banco;    // "TOTAL" on the total row
    QString tipo;
    QString saldo;  // money text
    bool total = false;
};
// For each holder in normalised order: its total row, then one row per account.
std::vector<LinhaResumoPessoa> linhas_resumo_por_pessoa(const std::vector<ResumoTitular>& resumo);

}  // namespace ourivel
