#pragma once

#include "store/banco.h"
#include "ui/dialogo.h"
#include "ui/screens/despesa_logica.h"

#include <functional>
#include <optional>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

namespace ourivel {

class OurivelApp;

// "Adicionar despesa" or "Editar despesa": name, category, total, status, the
// due date (or, for a new card purchase, the purchase date), the card with the
// live limit line and "+ Criar cartão", the daily interest, the formula with
// its preview, the instalments with their estimate, the recurring mark, the
// linked account, who paid and the OK mark. Above them all, the optional
// boleto line: as it is typed or pasted, a line that reads fills the total,
// the due date when it carries one and, for a bank boleto, the bank's name
// into an empty name; the line under it counts the digits, says what the
// line holds, or gives the refusal once the line is as long as its kind's or
// the person leaves the field. Saving with a line that does not read is
// refused like any other field. The line itself is not stored.
//
// It reads the store only to show things (cards, limits, the formula's value,
// the accounts and who-paid texts): "Salvar despesa" hands what the fields ask
// for to the opener through `salvar` (plano_salvar_despesa), and a field that
// does not read is refused over the dialog first (error sound, "Erro").
// `criar_cartao` asks the opener for the card dialog; recarregar_cartoes()
// then brings the new card in. The limit line follows the typing through a
// short timer, so a burst of keys costs one store read.
//
// objectNames: "campo_linha_digitavel", "linha_boleto", "campo_nome_despesa", "campo_categoria", "campo_valor_total",
// "campo_status", "campo_data_despesa", "campo_cartao", "linha_limite",
// "botao_criar_cartao", "campo_juros", "nota_juros", "campo_formula",
// "previa_formula", "check_parcelado", "campo_parcelas", "linha_estimativa",
// "check_recorrente", "campo_conta_vinculada", "campo_quem_pagou", "check_ok",
// "linha_ok", "botao_salvar_despesa".
class DialogoDespesa : public DialogoPopup {
    Q_OBJECT
public:
    // `despesa` is the stored row being edited; absent for a new expense.
    DialogoDespesa(QWidget* janela, Banco& db, const std::optional<db::Linha>& despesa);
    ~DialogoDespesa() override;

    bool editando() const { return m_guardada.has_value(); }
    // Reads the cards again and, when `escolhido` is given, puts it in the card box.
    void recarregar_cartoes(const QString& escolhido = QString());
    // Recomputes the limit line now instead of after the typing pause.
    void atualizar_limite();
    // What the fields hold now.
    CamposDespesa campos() const;

signals:
    void salvar(const PlanoDespesa& plano);
    void criar_cartao();

private:
    void montar(const CamposDespesa& inicial);
    void categoria_mudou();
    void seguir_cartoes(bool digitando_no_cartao);
    void agendar_limite();
    void atualizar_estimativa();
    // The preview; with `preencher_total` a computed value also replaces the total.
    void atualizar_formula(bool preencher_total);
    void parcelas_digitadas();
    void status_mudou();
    void atualizar_ok();
    // The boleto line's effect; `terminou` when the person left the field,
    // which only judges the line and fills nothing.
    void linha_digitada(bool terminou);
    void _salvar();
    std::optional<CartaoEscolha> cartao_cadastrado(const QString& nome) const;
    bool categoria_cartao() const;

    Banco& m_db;
    std::optional<DespesaGuardada> m_guardada;
    std::vector<CartaoEscolha> m_cartoes;
    QStringList m_nomes_cartoes;
    ContextoFormulas m_contexto;

    QLineEdit* m_linha = nullptr;
    QLabel* m_info_linha = nullptr;
    QLineEdit* m_nome = nullptr;
    QComboBox* m_categoria = nullptr;
    QLineEdit* m_total = nullptr;
    QComboBox* m_status = nullptr;
    QLineEdit* m_data = nullptr;
    QComboBox* m_cartao = nullptr;
    QLabel* m_limite = nullptr;
    QWidget* m_bloco_juros = nullptr;
    QLineEdit* m_juros = nullptr;
    QLineEdit* m_formula = nullptr;
    QLabel* m_previa = nullptr;
    QCheckBox* m_parcelado = nullptr;
    QLineEdit* m_parcelas = nullptr;
    QLabel* m_estimativa = nullptr;
    QCheckBox* m_recorrente = nullptr;
    QComboBox* m_conta = nullptr;
    QComboBox* m_quem = nullptr;
    QCheckBox* m_ok = nullptr;
    QLabel* m_linha_ok = nullptr;
    QTimer* m_timer_limite = nullptr;
};

// Opens the expense dialog over the main window: editing the expense `did`
// (an id no longer in the store shows "Despesa não encontrada." and opens
// nothing), or a new one without it. Saving runs the plan's store operation
// (a refusal stays over the dialog, which keeps what was typed); then the
// success sound, the dialog closes and `ao_salvar` runs, or without it the
// expenses screen is shown. "+ Criar cartão" opens the card dialog, whose
// save only refreshes this dialog's cards. Returns the dialog, or null.
DialogoDespesa* popup_despesa(OurivelApp& app, std::optional<qint64> did = std::nullopt,
                              std::function<void()> ao_salvar = {});

}  // namespace ourivel
