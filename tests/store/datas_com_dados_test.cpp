// The span of dates a login's data covers, which the reports screen proposes
// as its period: expenses' due dates, movements' and investments' dates, the
// first ten characters of each stored text, texts too short to be dates left
// out.
#include "store/datas_com_dados.h"

#include "store/apoio_banco.h"

namespace ourivel::teste {
namespace {

class DatasComDadosTeste : public BancoTeste {
protected:
    void despesa(const QVariant& vencimento) {
        conn().executar(QStringLiteral("INSERT INTO despesas (nome, categoria, valor_total, vencimento, status, "
                                       "prioridade, criado_em, atualizado_em) VALUES ('x', 'Outros', 1, ?, "
                                       "'Pendente', 'Média', '2026-06-20T10:30:00', '2026-06-20T10:30:00')"),
                        {vencimento});
    }
    void movimento(const QVariant& data) {
        conn().executar(QStringLiteral("INSERT INTO movimentacoes (tipo, descricao, data_movimento, criado_em) "
                                       "VALUES ('x', 'x', ?, '2026-06-20T10:30:00')"),
                        {data});
    }
    void investimento(const QVariant& data) {
        conn().executar(QStringLiteral("INSERT INTO investimentos (tipo, nome, data_aplicacao, criado_em) "
                                       "VALUES ('CDB', 'x', ?, '2026-06-20T10:30:00')"),
                        {data});
    }
};

TEST_F(DatasComDadosTeste, SemDadosAsDuasVazias) {
    despesa(QVariant());
    despesa(QString());
    movimento(QStringLiteral("2026-06"));
    const DatasComDados d = datas_extremas_com_dados(*banco);
    EXPECT_TRUE(d.primeira.isEmpty()) << d.primeira.toStdString();
    EXPECT_TRUE(d.ultima.isEmpty()) << d.ultima.toStdString();
}

TEST_F(DatasComDadosTeste, MenorEMaiorDasTresTabelas) {
    despesa(QStringLiteral("2026-03-10"));
    despesa(QStringLiteral("2029-11-05"));
    despesa(QStringLiteral("2024-13"));  // too short: not a date
    movimento(QStringLiteral("2025-01-31T08:15:00"));
    investimento(QStringLiteral("2030-02-01T00:00:00"));
    investimento(QString());
    const DatasComDados d = datas_extremas_com_dados(*banco);
    EXPECT_EQ(d.primeira, QStringLiteral("2025-01-31"));
    EXPECT_EQ(d.ultima, QStringLiteral("2030-02-01"));
}

TEST_F(DatasComDadosTeste, TextoQueNaoEDataVemComoEsta) {
    // Compared as text, as stored; the screen decides what it means.
    despesa(QStringLiteral("2026-06-01"));
    movimento(QStringLiteral("sem data ainda"));
    const DatasComDados d = datas_extremas_com_dados(*banco);
    EXPECT_EQ(d.primeira, QStringLiteral("2026-06-01"));
    EXPECT_EQ(d.ultima, QStringLiteral("sem data a"));
}

}  // namespace
}  // namespace ourivel::teste
