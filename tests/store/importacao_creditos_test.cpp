// The credits of a recorded file are applied all at once, each card's open
// expenses read a single time. Whatever the sequence, the result must be the
// one the store's one-credit operation gives applied credit after credit.
#include "store/importacao_apoio.h"

#include "store/creditos_fatura.h"

using namespace ourivel;
using namespace ourivel::teste;

namespace {

// Despite the type's name, a row may start out closed or fully paid; the status and the two
// amounts decide that.
struct Aberta {
    // Dates are read as Latin-1, so keep them plain ASCII; an empty string makes an expense
    // without a due date.
    const char* vencimento;
    double total;
    double pago;
    const char* status;
};

struct Caso {
    const char* nome;
    std::vector<Aberta> abertas;
    // Order matters: each credit meets what the ones before it left open.
    std::vector<CreditoFatura> creditos;  // on the card "Cartão A" unless named
};

class CreditosEmLote : public PastaTeste {
protected:
    // A store holding the case's expenses on "Cartão A" and one on "Cartão B".
    std::unique_ptr<Banco> preparar(const QString& arquivo, const Caso& caso) {
        // Each call needs its own file name; two stores on one file would share rows, and every
        // credit would land twice.
        auto banco = std::make_unique<Banco>(pasta() + u'/' + arquivo);
        db::Conexao& c = AcessoDiretoBanco::conexao(*banco);
        // Rows go in by list order on a new file, so the case's expenses take ids 1 to n and the
        // "Cartão B" one n+1.
        for (const Aberta& a : caso.abertas)
            c.executar(
                QStringLiteral("INSERT INTO despesas (nome, categoria, valor_total, valor_pago, vencimento, "
                               "status, prioridade, cartao_nome, criado_em, atualizado_em) VALUES ('Compra', 'Cartão', "
                               "?, ?, ?, ?, 'Média', 'Cartão A', 'x', 'x')"),
                {a.total, a.pago, QString::fromLatin1(a.vencimento), QString::fromUtf8(a.status)});
        // Its 70 open would show a credit for "Cartão A" spilling onto another card.
        c.executar(
            QStringLiteral("INSERT INTO despesas (nome, categoria, valor_total, valor_pago, vencimento, status, "
                           "prioridade, cartao_nome, criado_em, atualizado_em) VALUES ('Outra', 'Cartão', 70, 0, "
                           "'2026-07-14', 'Pendente', 'Média', 'Cartão B', 'x', 'x')"));
        return banco;
    }

    // Snapshot for comparing two stores. It leaves out the update's author and time, which may
    // differ between the two paths. Four decimals keep a remainder such as 9.996 against 10
    // visible.
    static QString estado(Banco& banco) {
        QString s;
        for (const db::Linha& l : AcessoDiretoBanco::conexao(banco).consultar(
                 QStringLiteral("SELECT id, valor_pago, status FROM despesas ORDER BY id")))
            s += QStringLiteral("%1:%2:%3 ")
                     .arg(l.inteiro(QStringLiteral("id")))
                     .arg(l.real(QStringLiteral("valor_pago")), 0, 'f', 4)
                     .arg(l.texto(QStringLiteral("status")));
        return s;
    }
};

// Must match the card text written in the INSERT statements of preparar, or the credits find no
// expense.
const QString A = QStringLiteral("Cartão A");
const QString B = QStringLiteral("Cartão B");

}  // namespace

TEST_F(CreditosEmLote, MesmoResultadoQueUmCreditoDeCadaVez) {
    const std::vector<Aberta> tres = {{"2026-07-14", 1000, 0, "Pendente"},
                                      {"2026-08-14", 500, 0, "Pendente"},
                                      {"2026-09-14", 300, 0, "Parcelar Cartão"}};
    // Expected values come from the one-credit operation, so a row needs just input. The long
    // sequence makes later credits depend on earlier ones: 300 leaves 700 open in July, the refund
    // of 100 goes to August, and the 900 then fills July and puts 200 more on August. The 2000
    // exceeds the 1800 the card owed at the start, so part of it finds no expense.
    const Caso casos[] = {
        {"pagamento cobre julho e parte de agosto", tres, {{A, -1200, QStringLiteral("2026-08-14"), true}}},
        {"pagamento sem nada antes da fatura", tres, {{A, -400, QStringLiteral("2026-07-14"), true}}},
        {"estorno: a própria fatura, depois as antigas, nunca as futuras",
         tres,
         {{A, -50, QStringLiteral("2026-08-14"), false}, {A, -800, QStringLiteral("2026-08-14"), false}}},
        {"sem vencimento da fatura: todas, sem data primeiro",
         {{"", 40, 0, "Pendente"}, {"2026-08-14", 500, 0, "Pendente"}, {"2026-07-14", 100, 0, "Pendente"}},
         {{A, 120, QString(), true}}},
        {"sobra de meio centavo é descartada",
         {{"2026-07-14", 10, 9.996, "Pendente"}, {"2026-07-20", 10, 0, "Pendente"}},
         {{A, -0.004, QString(), true}, {A, -10.01, QStringLiteral("2026-08-01"), true}}},
        {"encerradas e legadas fechadas ficam de fora; legado aberto entra",
         {{"2026-07-01", 100, 0, "Pago no Cartão"},
          {"2026-07-02", 100, 0, "Quitada"},
          {"2026-07-03", 100, 0, "Atrasada"},
          {"2026-07-04", 100, 0, "Não vou pagar"},
          {"2026-07-05", 100, 100, "Pendente"}},
         {{A, -150, QStringLiteral("2026-08-14"), true}}},
        {"vários créditos em sequência e em dois cartões",
         tres,
         {{A, -300, QStringLiteral("2026-08-14"), true},
          {B, -20, QStringLiteral("2026-08-14"), true},
          {A, -100, QStringLiteral("2026-08-14"), false},
          {A, -900, QStringLiteral("2026-08-14"), true},
          {A, -2000, QString(), true},
          {QString(), -10, QString(), true},
          {A, 0, QString(), true}}},
    };
    int arquivo = 0;
    for (const Caso& caso : casos) {
        std::unique_ptr<Banco> um_a_um = preparar(QStringLiteral("um_%1.db").arg(arquivo), caso);
        std::unique_ptr<Banco> em_lote = preparar(QStringLiteral("lote_%1.db").arg(arquivo), caso);
        // Raised after both stores exist, so a pair shares its number and the next case gets new
        // files.
        ++arquivo;
        std::vector<double> esperados;
        // One call per credit, in list order, against the first store.
        for (const CreditoFatura& c : caso.creditos)
            esperados.push_back(um_a_um->aplicar_credito_fatura(c.cartao_nome, c.valor, QStringLiteral("2026-08-10"),
                                                                c.vencimento_fatura, c.eh_pagamento));
        const std::vector<double> aplicados =
            aplicar_creditos_fatura(AcessoDiretoBanco::conexao(*em_lote), QStringLiteral("Ana"), caso.creditos);
        // Stops the test on a mismatch, since the loop below indexes both vectors by the same
        // position.
        ASSERT_EQ(aplicados.size(), esperados.size()) << caso.nome;
        for (size_t i = 0; i < esperados.size(); ++i)
            EXPECT_NEAR(aplicados[i], esperados[i], 1e-9) << caso.nome << " crédito " << i;
        EXPECT_EQ(estado(*em_lote), estado(*um_a_um)) << caso.nome;
    }
}

// The cases of the cards' own rules, checked by their figures.
TEST_F(CreditosEmLote, ValoresDasRegrasDoCartao) {
    // Name and credits stay empty because preparar reads just the expenses; the credits are passed
    // directly below.
    const Caso caso{"", {{"2026-07-14", 1000, 0, "Pendente"}, {"2026-08-14", 500, 0, "Pendente"}}, {}};
    std::unique_ptr<Banco> banco = preparar(QStringLiteral("regras.db"), caso);
    const std::vector<double> aplicados = aplicar_creditos_fatura(
        AcessoDiretoBanco::conexao(*banco), QStringLiteral("Ana"),
        {{A, -1200, QStringLiteral("2026-08-14"), true}, {A, -50, QStringLiteral("2026-08-14"), false}});
    // Credits enter negative and the applied amounts come back positive, in the same order. Exact
    // comparison works because these whole numbers have exact double values.
    EXPECT_EQ(aplicados, (std::vector<double>{1200, 50}));
    // The 1200 fills July's 1000 and leaves 200 for August; the refund of 50 brings August to 250.
    // A fully paid July keeps its "Pendente" status, and "Cartão B" stays at 0. The text ends in a
    // space because estado adds one after each row.
    EXPECT_EQ(estado(*banco), QStringLiteral("1:1000.0000:Pendente 2:250.0000:Pendente 3:0.0000:Pendente "));
    // The author is checked here because estado does not include it.
    EXPECT_EQ(AcessoDiretoBanco::conexao(*banco)
                  .escalar(QStringLiteral("SELECT atualizado_por FROM despesas WHERE id = 2"))
                  .toString(),
              QStringLiteral("Ana"));
}
