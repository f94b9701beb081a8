#pragma once

#include "ui/dialogo.h"
#include "ui/screens/investimentos_logica.h"

#include <functional>
#include <utility>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;

namespace ourivel {

// "Aplicar usando saldo" (1120 x 620): origin account (those with a positive
// balance, typing allowed), type, name, ticker (suggestions of the type),
// amount, application date, quantity, yield kind, rate, maturity and
// observation, with the type's hint. The type decides which fields take
// input and sets its values (ajustar_aplicacao_ao_tipo); for variable income
// the ticker and the name follow each other as the person types.
//
// "Confirmar aplicação com saldo" reads the fields (ler_aplicacao); a
// refusal is shown over the dialog, which stays open with what was typed;
// otherwise `confirmar` hands the reading to the opener, which runs the
// Treasury search and the store.
//
// objectNames: "dialogo_aplicar", "campo_origem_aplicacao", "campo_tipo_aplicacao",
// "campo_nome_aplicacao", "campo_ticker_aplicacao", "campo_valor_aplicacao",
// "campo_data_aplicacao", "campo_quantidade_aplicacao", "campo_rentabilidade_aplicacao",
// "campo_taxa_aplicacao", "campo_vencimento_aplicacao", "campo_observacao_aplicacao",
// "dica_aplicacao", "botao_confirmar_aplicacao".
class DialogoAplicar : public DialogoPopup {
    Q_OBJECT
public:
    // `contas`: the accounts with a positive balance, with their balances;
    // `codigos`: the codes of the stored lots of a type.
    DialogoAplicar(QWidget* janela, const CamposAplicacao& iniciais, std::vector<std::pair<QString, double>> contas,
                   std::function<QStringList(const QString& tipo)> codigos);

    CamposAplicacao campos() const;

signals:
    void confirmar(const LeituraLote& leitura);

private:
    void aplicar_tipo();
    // `pela_pessoa`: the person changed the field (not this dialog).
    void seguir(bool mudou_ticker, bool pela_pessoa = true);
    void _confirmar();

    std::vector<std::pair<QString, double>> m_contas;
    std::function<QStringList(const QString&)> m_codigos;
    SeguimentoTickerNome m_seguimento;
    QString m_ticker_sugerido;  // what aplicar_tipo put into the ticker
    bool m_escrevendo = false;
    QComboBox* m_origem = nullptr;
    QComboBox* m_tipo = nullptr;
    QLineEdit* m_nome = nullptr;
    QComboBox* m_ticker = nullptr;
    QLineEdit* m_valor = nullptr;
    QLineEdit* m_data = nullptr;
    QLineEdit* m_quantidade = nullptr;
    QComboBox* m_rentabilidade = nullptr;
    QLineEdit* m_taxa = nullptr;
    QLineEdit* m_vencimento = nullptr;
    QLineEdit* m_observacao = nullptr;
    QLabel* m_dica = nullptr;
};

}  // namespace ourivel
