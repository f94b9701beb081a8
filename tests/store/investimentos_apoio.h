#pragma once

// Helpers of the investment and dividend tests: accounts and lots in a few
// words, the state of the whole file to prove that a refusal wrote nothing.

#include "store/apoio_banco.h"

#include "common/erro.h"
#include "store/colunas_banco.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <map>

namespace ourivel::teste {

inline const QString CONTA_ANA = QStringLiteral("Ana - Nubank");
inline const QString CONTA_BIA = QStringLiteral("Bia - Inter");

// Every row of every table as text.
inline std::map<QString, QStringList> retrato(db::Conexao& c) {
    std::map<QString, QStringList> saida;
    for (const db::Linha& t : c.consultar(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"))) {
        const QString tabela = t.texto(QStringLiteral("name"));
        for (const db::Linha& l :
             c.consultar(QStringLiteral("SELECT * FROM ") + tabela + QStringLiteral(" ORDER BY 1"))) {
            QStringList campos;
            for (const QString& col : l.colunas()) campos << col + u'=' + l.texto(col, QStringLiteral("<null>"));
            saida[tabela] << campos.join(u'|');
        }
    }
    return saida;
}

class InvestimentosTeste : public BancoTeste {
protected:
    void SetUp() override {
        BancoTeste::SetUp();
        if (HasFatalFailure()) return;
        b().usuario_atual = QStringLiteral("Ana");
        b().adicionar_saldo(QStringLiteral("Ana"), QStringLiteral("Nubank"), QStringLiteral("Banco"), 1000);
        b().adicionar_saldo(QStringLiteral("Bia"), QStringLiteral("Inter"), QStringLiteral("Banco"), 500);
    }

    // A lot with an amount, so that nothing is looked up online.
    qint64 lote(const QString& tipo, const QString& nome, const QString& ticker, double quantidade, double aplicado,
                const QString& data, const QString& conta = CONTA_ANA, double taxa = 0,
                const QString& rentabilidade = QString()) {
        DadosInvestimento d;
        d.tipo = tipo;
        d.nome = nome;
        d.ticker = ticker;
        d.quantidade = quantidade;
        d.preco_medio = quantidade > 0 ? aplicado / quantidade : 0;
        d.valor_aplicado = aplicado;
        d.taxa_anual = taxa;
        d.data_aplicacao = data;
        d.rentabilidade_tipo = rentabilidade;
        d.conta_vinculada = conta;
        return b().adicionar_investimento(d);
    }

    db::Linha lido(qint64 id) {
        auto l = b().obter_investimento(id);
        EXPECT_TRUE(l.has_value()) << "lote " << id;
        return l.value_or(db::Linha());
    }
    double saldo(const QString& conta) { return b().saldo_disponivel(conta); }

    // Expects f to refuse with exactly this sentence and leave the file as it was.
    void espera_recusa(const std::function<void()>& f, const QString& mensagem, const char* caso) {
        const auto antes = retrato(conn());
        try {
            f();
            ADD_FAILURE() << caso << ": nenhum erro";
        } catch (const ErroBanco& e) {
            ADD_FAILURE() << caso << ": erro do banco " << e.what();
        } catch (const Erro& e) {
            EXPECT_EQ(e.mensagem(), mensagem) << caso;
        }
        EXPECT_EQ(retrato(conn()), antes) << caso << ": algo foi gravado";
    }
};

}  // namespace ourivel::teste
