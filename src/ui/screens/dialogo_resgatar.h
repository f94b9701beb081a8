#pragma once

#include "ui/dialogo.h"
#include "ui/screens/investimentos_logica.h"

#include <QStringList>

class QComboBox;
class QLabel;
class QLineEdit;

namespace ourivel {

class Banco;

// "Resgatar investimento": the asset and what it holds (cabecalho_resgate),
// the FIFO notice, the destination account (every account, typing allowed
// to find one), the net amount wanted or a quantity, an observation and a
// preview recomputed from the store's estimate at every change of the
// amount or the quantity (it only reads the store).
//
// "Confirmar resgate" reads the fields (ler_resgate: one of the two, and a
// destination from the list), asks "Confirmar resgate" and hands the request
// to the opener through `confirmar`; a refusal stays over the dialog.
//
// objectNames: "dialogo_resgatar", "texto_ativo_resgate", "texto_disponivel_resgate",
// "campo_destino_resgate", "campo_valor_resgate", "campo_quantidade_resgate",
// "campo_observacao_resgate", "previa_resgate", "botao_confirmar_resgate".
class DialogoResgatar : public DialogoPopup {
    Q_OBJECT
public:
    DialogoResgatar(QWidget* janela, Banco& db, qint64 base_id, const CabecalhoResgate& cabecalho,
                    const QStringList& contas, const QString& destino);

    QString texto_previa() const;

signals:
    void confirmar(const PedidoResgate& pedido);

private:
    void atualizar_previa();
    void _confirmar();

    Banco& m_db;
    qint64 m_base_id = 0;
    QStringList m_contas;
    QComboBox* m_destino = nullptr;
    QLineEdit* m_valor = nullptr;
    QLineEdit* m_quantidade = nullptr;
    QLineEdit* m_observacao = nullptr;
    QLabel* m_previa = nullptr;
};

}  // namespace ourivel
