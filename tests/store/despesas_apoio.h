#pragma once

// Helpers of the expense tests: short ways to create rows and read them back.

#include "store/apoio_banco.h"

#include "common/erro.h"

#include <QString>

#include <functional>

namespace ourivel::teste {

// Expects f to refuse with exactly this sentence (a refusal, not an engine failure).
inline void espera_erro(const std::function<void()>& f, const QString& mensagem, const char* caso) {
    try {
        f();
        ADD_FAILURE() << caso << ": nenhum erro";
    } catch (const ErroBanco& e) {
        ADD_FAILURE() << caso << ": erro do banco " << e.what();
    } catch (const Erro& e) {
        EXPECT_EQ(e.mensagem(), mensagem) << caso;
    }
}

class DespesasTeste : public BancoTeste {
protected:
    // An ordinary expense of 100 with the given due date and status.
    qint64 nova(const QString& nome, const QString& venc, const QString& status = QStringLiteral("Pendente"),
                double total = 100, int permanente = 0, double pago = 0) {
        return b().adicionar_despesa(nome, QStringLiteral("Boleto"), total, pago, venc, status, QStringLiteral("Média"),
                                     0, QString(), permanente);
    }

    db::Linha linha(qint64 id) {
        auto l = b().obter_despesa(id);
        EXPECT_TRUE(l.has_value()) << "despesa " << id;
        return l.value_or(db::Linha());
    }
    QString texto(qint64 id, const char* coluna) { return linha(id).texto(QString::fromLatin1(coluna)); }

    // Writes a row straight to the table, as an older version of the program
    // (or another window) could have left it.
    void inserir_bruta(const QString& nome, const QString& status, const QString& venc = QString()) {
        conn().executar(QStringLiteral("INSERT INTO despesas (nome, categoria, valor_total, vencimento, status, "
                                       "prioridade, criado_em, atualizado_em) "
                                       "VALUES (?, 'Boleto', 50, ?, ?, 'Média', '2020-01-01T00:00:00', "
                                       "'2020-01-01T00:00:00')"),
                        {nome, venc, status});
    }
};

}  // namespace ourivel::teste
