#pragma once

// Helpers of the import-recording tests: records made as the importers make
// them (keys and groups filled from the file's values), a card to charge them
// to, and a dump of every table an import may touch.

#include "store/cartoes_apoio.h"

#include "importadores/base.h"

#include <QStringList>

#include <vector>

namespace ourivel::teste {

using importadores::Lancamento;

inline const QString FONTE_TESTE = QStringLiteral("nubank_csv");

// An invoice purchase on `cartao`, due with the invoice `vencimento`; an
// instalment when `total` is above 1.
inline Lancamento compra_fatura(const QString& descricao, double valor, const QString& data, const QString& vencimento,
                                const QString& cartao, int atual = 1, int total = 1) {
    Lancamento l{.tipo = importadores::TIPO_DESPESA,
                 .descricao = descricao,
                 .valor = valor,
                 .data = data,
                 .fonte = FONTE_TESTE,
                 .parcelado = total > 1,
                 .parcela_atual = atual,
                 .parcelas_total = total,
                 .vencimento_fatura = vencimento};
    // Keys and groups come from the card text as the file has it (none, for a
    // Nubank invoice); the screen puts the chosen card's name in afterwards.
    l = importadores::completar_lancamento(std::move(l));
    l.cartao_nome = cartao;
    return l;
}

// A payment (or, with `estorno`, a refund) listed on the invoice.
inline Lancamento credito_fatura(double valor, const QString& data, const QString& vencimento, const QString& cartao,
                                 bool estorno = false) {
    Lancamento l{.tipo = importadores::TIPO_MOVIMENTACAO,
                 .descricao = estorno ? QStringLiteral("Estorno de compra") : QStringLiteral("Pagamento recebido"),
                 .valor = valor,
                 .data = data,
                 .fonte = FONTE_TESTE,
                 .categoria = estorno ? QStringLiteral("Crédito/estorno") : QStringLiteral("Pagamento de fatura"),
                 .vencimento_fatura = vencimento,
                 .abate_fatura = true};
    l = importadores::completar_lancamento(std::move(l));
    l.cartao_nome = cartao;
    return l;
}

// A statement movement with the accounts the screen sets.
inline Lancamento movimento_extrato(const QString& descricao, double valor, const QString& data,
                                    const QString& categoria, const QString& origem, const QString& destino) {
    Lancamento l{.tipo = importadores::TIPO_MOVIMENTACAO,
                 .descricao = descricao,
                 .valor = valor,
                 .data = data,
                 .fonte = QStringLiteral("nubank_extrato_csv"),
                 .categoria = categoria};
    l = importadores::completar_lancamento(std::move(l));
    l.origem = origem;
    l.destino = destino;
    return l;
}

class ImportacaoTeste : public CartoesTeste {
protected:
    void SetUp() override {
        CartoesTeste::SetUp();
        if (HasFatalFailure()) return;
        b().usuario_atual = QStringLiteral("Ana");
        nubank = cartao(5000, QStringLiteral("0113"));
    }

    // The expenses of an instalment series by number: (number, due date,
    // status, value, estimado), one text per row.
    QStringList serie(const QString& grupo) {
        QStringList linhas;
        for (const db::Linha& l : conn().consultar(
                 QStringLiteral("SELECT parcela_atual, vencimento, status, valor_total, estimado FROM despesas "
                                "WHERE grupo_parcelamento = ? ORDER BY parcela_atual, id"),
                 {grupo}))
            linhas << QStringLiteral("%1 %2 %3 %4 %5")
                          .arg(l.inteiro(QStringLiteral("parcela_atual")))
                          .arg(l.texto(QStringLiteral("vencimento")), l.texto(QStringLiteral("status")))
                          .arg(l.real(QStringLiteral("valor_total")))
                          .arg(l.inteiro(QStringLiteral("estimado")));
        return linhas;
    }

    // Every table an import writes or changes, as one text.
    QString tudo() {
        QString s;
        for (const char* tabela : {"despesas", "movimentacoes", "importacoes", "investimentos", "cartoes", "saldos"})
            for (const db::Linha& l :
                 conn().consultar(QStringLiteral("SELECT * FROM ") + QString::fromLatin1(tabela))) {
                for (const QString& c : l.colunas()) s += l.texto(c) + u'|';
                s += u'\n';
            }
        return s;
    }

    Banco::ResumoImportacao gravar(const std::vector<Lancamento>& ls,
                                   const QString& arquivo = QStringLiteral("/tmp/Nubank_2026-09-08.csv")) {
        return b().gravar_importacao(ls, FONTE_TESTE, arquivo);
    }

    QString nubank;
};

}  // namespace ourivel::teste
