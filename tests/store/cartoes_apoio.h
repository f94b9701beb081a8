#pragma once

// Helpers of the card and totals tests: two accounts, cards on them and card
// purchases, each made through the store's own operations.

#include "store/despesas_apoio.h"

namespace ourivel::teste {

inline const QString ANA = QStringLiteral("Ana - Nubank");
inline const QString BIA = QStringLiteral("Bia - Inter");

class CartoesTeste : public DespesasTeste {
protected:
    void SetUp() override {
        DespesasTeste::SetUp();
        if (HasFatalFailure()) return;
        b().adicionar_saldo(QStringLiteral("Ana"), QStringLiteral("Nubank"), QStringLiteral("Banco"), 0);
        b().adicionar_saldo(QStringLiteral("Bia"), QStringLiteral("Inter"), QStringLiteral("Banco"), 0);
    }

    // A card of the account, named by the store; returns its name.
    QString cartao(const QVariant& limite, const QString& digitos = QString(),
                   const QString& tipo = QStringLiteral("Físico"), const QString& conta = ANA,
                   const QString& fechamento = QString(), const QString& vencimento = QString()) {
        return b().adicionar_cartao(QString(), limite, 0, 0, fechamento, vencimento, conta, digitos, tipo);
    }

    qint64 id_do_cartao(const QString& nome) {
        return escalar(QStringLiteral("SELECT id FROM cartoes WHERE nome = ?"), {nome}).toLongLong();
    }

    // A purchase on a card, created open unless told otherwise.
    qint64 compra(const QString& cartao_nome, double total, const QString& venc,
                  const QString& status = QStringLiteral("Pendente"), double pago = 0, double juros = 0) {
        return b().adicionar_despesa(QStringLiteral("Compra"), QStringLiteral("Cartão"), total, pago, venc, status,
                                     QStringLiteral("Média"), juros, cartao_nome);
    }

    double pago(qint64 id) { return linha(id).real(QStringLiteral("valor_pago")); }

    // A card written straight to the table, as an older version left it.
    void cartao_bruto(const QString& nome, double limite, const QString& conta) {
        conn().executar(QStringLiteral("INSERT INTO cartoes (nome, limite_total, banco_vinculado, criado_em, "
                                       "atualizado_em) VALUES (?, ?, ?, 'x', 'x')"),
                        {nome, limite, conta});
    }

    // Every table a refused operation must leave alone, as one text.
    QString estado() {
        QString s;
        for (const char* tabela : {"cartoes", "despesas", "historico"})
            for (const db::Linha& l :
                 conn().consultar(QStringLiteral("SELECT * FROM ") + QString::fromLatin1(tabela))) {
                for (const QString& c : l.colunas()) s += l.texto(c) + u'|';
                s += u'\n';
            }
        return s;
    }
};

}  // namespace ourivel::teste
