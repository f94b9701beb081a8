#pragma once

#include "store/banco.h"
#include "ui/dialogo.h"

#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;

namespace ourivel {

class OurivelApp;

// What another screen may hand to a new card: its account (as typed) and its
// last digits. Anything else the caller knows, such as the card text of an
// imported file, has no field here.
struct PrefillCartao {
    QString banco_vinculado;
    QString ultimos_digitos;
};

// What "Salvar cartão" hands back: the card's fields (its name empty, so the
// store generates it from account, type and digits) with the account already
// resolved to its stored name, and the card being edited.
struct PedidoCartao {
    std::optional<Banco::ImpressaoCartao> cartao;
    DadosCartao dados;
};

// "Adicionar cartão" or "Editar cartão": the type, the account's shared limit,
// the invoice days, the linked account with "+ Criar conta" and "Ver contas",
// the account line, the last digits and the sibling-card line.
//
// The account box offers the accounts in the search order of what is typed,
// and the account line names the account the text resolves to. With other
// cards in that account the line about them appears and, for a new card, the
// limit and days the person has not typed yet take the account's (filling
// them is not typing). A text that resolves to no account is refused on
// saving, as is an empty one; the store refuses the rest.
//
// objectNames: "campo_tipo_cartao", "campo_limite_cartao", "campo_fechamento",
// "campo_vencimento", "campo_conta_cartao", "botao_criar_conta",
// "botao_ver_contas", "linha_conta_cartao", "campo_digitos", "linha_irmaos",
// "botao_salvar_cartao".
class DialogoCartao : public DialogoPopup {
    Q_OBJECT
public:
    // `cartao` is the stored card being edited; absent for a new one.
    DialogoCartao(QWidget* janela, Banco& db, const std::optional<db::Linha>& cartao, const PrefillCartao& prefill);

    bool editando() const { return m_cartao.has_value(); }
    // Puts an account in the account box (after "+ Criar conta") and follows it.
    void escolher_conta(const QString& conta);
    QString linha_conta() const;
    QString linha_irmaos() const;

signals:
    void salvar(const PedidoCartao& pedido);
    void criar_conta();
    void ver_contas();

private:
    void seguir_conta();
    void _salvar();

    Banco& m_db;
    std::optional<Banco::ImpressaoCartao> m_cartao;
    double m_juros = 0;
    double m_juros_parcelado = 0;
    QComboBox* m_tipo = nullptr;
    QLineEdit* m_limite = nullptr;
    QLineEdit* m_fechamento = nullptr;
    QLineEdit* m_vencimento = nullptr;
    QComboBox* m_conta = nullptr;
    QLabel* m_linha_conta = nullptr;
    QLineEdit* m_digitos = nullptr;
    QLabel* m_linha_irmaos = nullptr;
    // The fields the person typed into: the sibling cards' values no longer
    // replace them.
    bool m_digitou_limite = false;
    bool m_digitou_fechamento = false;
    bool m_digitou_vencimento = false;
};

// Opens the card dialog over the main window: editing the card `cid` (an id
// no longer in the store shows "Cartão não encontrado." and opens nothing), or
// a new card with `prefill`. After a save: the success sound, the dialog
// closes, and `ao_salvar` gets the card's name and its account, or without
// it the limits screen is shown. "+ Criar conta" opens the account dialog,
// whose save puts the new account in the box; "Ver contas" the summary by
// holder. Returns the dialog, or null.
DialogoCartao* popup_cartao(OurivelApp& app, std::optional<qint64> cid = std::nullopt,
                            const PrefillCartao& prefill = {},
                            std::function<void(const QString& cartao, const QString& conta)> ao_salvar = {});

}  // namespace ourivel
