// The store operations behind the balances screens' dialogs: an account and
// its scheduled payment saved as one unit, several accounts deleted at once,
// and the ledger of one account.
#include "common/valores.h"
#include "store/colunas_banco.h"

#include "store/apoio_banco.h"

using namespace ourivel;

namespace {

// Checks the combined operations as units: either the account and its scheduled payment are both
// written, or neither is. One helper builds the payment half of a request and the other reads an
// account back by name, so the tests compare stored columns instead of return values alone. Saving
// without an id creates an account or adds to an existing one, while saving with an id edits that
// row. The fixed clock decides the date of the daily total, whether a stored payment is due when
// the store is reopened, and the order of movements.
class ContasDasTelas : public teste::BancoTeste {
protected:
    // The first field is the active flag, so this helper builds only active schedules; a test that
    // wants an inactive one passes {} instead.
    Banco::DadosPagamentoProgramado pagamento(double valor, const char* data, const char* descricao = "Holerite") {
        return {true, valor, QString::fromUtf8(data), QString::fromUtf8(descricao)};
    }
    db::Linha conta(const QString& nome) {
        const auto c = b().obter_saldo_por_nome(nome);
        EXPECT_TRUE(c.has_value()) << qPrintable(nome);
        // A missing account is reported above and then replaced by an empty row, so the test
        // carries on to its other checks instead of dereferencing an empty optional.
        return c.value_or(db::Linha());
    }
};

}  // namespace

TEST_F(ContasDasTelas, ContaEPagamentoGravadosJuntos) {
    // With nullopt as the id the call creates the account, and the returned name is the one to
    // look it up by, since the caller gave only its parts.
    const QString nome = b().salvar_conta_com_pagamento(std::nullopt, {QStringLiteral("Ana"), QStringLiteral("Nubank")},
                                                        pagamento(3200, "2026-07-05", "  Salário  "));
    EXPECT_EQ(nome, QStringLiteral("Ana - Nubank"));
    const db::Linha c = conta(nome);
    EXPECT_EQ(c.inteiro(col_saldos::PROXIMO_PAGAMENTO_ATIVO), 1);
    EXPECT_DOUBLE_EQ(c.real(col_saldos::PROXIMO_PAGAMENTO_VALOR), 3200);
    EXPECT_EQ(c.texto(col_saldos::PROXIMO_PAGAMENTO_DATA), QStringLiteral("2026-07-05"));
    // The spaces around the label are trimmed before it is stored.
    EXPECT_EQ(c.texto(col_saldos::PROXIMO_PAGAMENTO_DESCRICAO), QStringLiteral("Salário"));

    // A blank label becomes the one the scheduler itself would use.
    b().salvar_conta_com_pagamento(std::nullopt, {QStringLiteral("Ana"), QStringLiteral("Nubank")},
                                   pagamento(100, "2026-07-05", "   "));
    EXPECT_EQ(conta(nome).texto(col_saldos::PROXIMO_PAGAMENTO_DESCRICAO), QStringLiteral("Pagamento programado"));
}

TEST_F(ContasDasTelas, PagamentoRecusadoNaoDeixaContaCriadaNemSomada) {
    b().adicionar_saldo(QStringLiteral("Ana"), QStringLiteral("Nubank"), QStringLiteral("Banco"), 100);
    // Counted after the opening balance was recorded, so the refused saves below must leave this
    // number as it is.
    const qint64 entradas = contar(QStringLiteral("movimentacoes"));
    // Each payment fails for one reason. 0.005 gets the same answer as zero, and 2026-02-30 has
    // the right form but is not a real day, so checking the form alone would let it through.
    struct {
        const char* nome;
        Banco::DadosPagamentoProgramado pagamento;
        const char* mensagem;
    } casos[] = {
        {"sem valor", pagamento(0, "2026-07-05"), "Informe o valor do pagamento programado, maior que zero."},
        {"meio centavo não é dinheiro", pagamento(0.005, "2026-07-05"),
         "Informe o valor do pagamento programado, maior que zero."},
        {"sem data", pagamento(50, ""), "Informe a data do próximo pagamento."},
        {"data ilegível", pagamento(50, "2026-02-30"), "Data do próximo pagamento inválida. Use o formato DD/MM/AAAA."},
        {"valor fora do limite", pagamento(1e13, "2026-07-05"), "Valor fora do limite aceito."},
    };
    for (const auto& caso : casos) {
        // A top-up of the existing account and a new account: neither may be written.
        for (const char* banco : {"Nubank", "Inter"}) {
            try {
                // The account half is valid by itself, so only the payment can be what is refused.
                b().salvar_conta_com_pagamento(
                    std::nullopt, {QStringLiteral("Ana"), QString::fromUtf8(banco), QStringLiteral("Banco"), 50},
                    caso.pagamento);
                ADD_FAILURE() << caso.nome << " was accepted";
            } catch (const Erro& e) {
                EXPECT_EQ(e.mensagem(), QString::fromUtf8(caso.mensagem)) << caso.nome;
            }
        }
        // A top-up written before the payment was checked would leave 150 here, and a creation
        // would leave the second account behind.
        EXPECT_DOUBLE_EQ(b().saldo_disponivel(QStringLiteral("Ana - Nubank")), 100) << caso.nome;
        EXPECT_FALSE(b().conta_existe(QStringLiteral("Ana - Inter"))) << caso.nome;
        EXPECT_EQ(contar(QStringLiteral("movimentacoes")), entradas) << caso.nome;
    }
}

TEST_F(ContasDasTelas, RecusaDaContaDepoisDoPagamentoConferidoNaoGravaNada) {
    b().adicionar_saldo(QStringLiteral("Ana"), QStringLiteral("Nubank"), QStringLiteral("Banco"), 100);
    b().adicionar_saldo(QStringLiteral("Ana"), QStringLiteral("Inter"), QStringLiteral("Banco"), 10);
    // The id is read before the edit, so the call below is an edit of this row and not a top-up of
    // the other account.
    const qint64 sid = conta(QStringLiteral("Ana - Inter")).inteiro(col_saldos::ID);
    // Editing Inter into Nubank's name is refused by the account's own rule.
    EXPECT_THROW(b().salvar_conta_com_pagamento(
                     sid, {QStringLiteral("Ana"), QStringLiteral("Nubank"), QStringLiteral("Banco"), 999},
                     pagamento(50, "2026-07-05")),
                 Erro);
    const db::Linha inter = conta(QStringLiteral("Ana - Inter"));
    // The row keeps 10 and not 999, and its schedule stays off: the accepted payment must not be
    // stored when the account is refused.
    EXPECT_DOUBLE_EQ(inter.real(col_saldos::VALOR), 10);
    EXPECT_EQ(inter.inteiro(col_saldos::PROXIMO_PAGAMENTO_ATIVO), 0);
    EXPECT_DOUBLE_EQ(b().saldo_disponivel(QStringLiteral("Ana - Nubank")), 100);
}

TEST_F(ContasDasTelas, DesligarPagamentoGuardaValorEData) {
    const QString nome = b().salvar_conta_com_pagamento(std::nullopt, {QStringLiteral("Ana"), QStringLiteral("Nubank")},
                                                        pagamento(3200, "2026-07-05"));
    const qint64 sid = conta(nome).inteiro(col_saldos::ID);
    // The empty payment switches the schedule off. Its blank value and date must not overwrite the
    // stored ones, so the screen can offer them again later.
    b().salvar_conta_com_pagamento(sid, {QStringLiteral("Ana"), QStringLiteral("Nubank"), QStringLiteral("Banco"), 500},
                                   {});
    const db::Linha c = conta(nome);
    EXPECT_EQ(c.inteiro(col_saldos::PROXIMO_PAGAMENTO_ATIVO), 0);
    EXPECT_DOUBLE_EQ(c.real(col_saldos::PROXIMO_PAGAMENTO_VALOR), 3200);
    EXPECT_EQ(c.texto(col_saldos::PROXIMO_PAGAMENTO_DATA), QStringLiteral("2026-07-05"));
    // An edit sets the balance to the amount given instead of adding to it.
    EXPECT_DOUBLE_EQ(c.real(col_saldos::VALOR), 500);
    // An inactive schedule is not credited at the next opening.
    relogio::fixar(QDate(2026, 7, 6));
    reabrir();
    EXPECT_DOUBLE_EQ(b().saldo_disponivel(nome), 500);
}

TEST_F(ContasDasTelas, EdicaoQueRenomeiaLevaOPagamentoParaONovoNome) {
    b().adicionar_saldo(QStringLiteral("Ana"), QStringLiteral("Nubank"), QStringLiteral("Banco"), 100);
    const qint64 sid = conta(QStringLiteral("Ana - Nubank")).inteiro(col_saldos::ID);
    // The cash type with an empty bank renames the account in the same call that stores the
    // payment, so the payment has to be written under the new name, not the one the account had
    // before.
    const QString nome = b().salvar_conta_com_pagamento(
        sid, {QStringLiteral("Ana"), QString(), QStringLiteral("Dinheiro físico"), 80}, pagamento(10, "2026-06-25"));
    EXPECT_EQ(nome, QStringLiteral("Ana - Dinheiro físico"));
    EXPECT_EQ(conta(nome).inteiro(col_saldos::PROXIMO_PAGAMENTO_ATIVO), 1);
    // The same id shows that the row was renamed and not replaced by a new account.
    EXPECT_EQ(conta(nome).inteiro(col_saldos::ID), sid);
}

TEST_F(ContasDasTelas, ExcluirVariasContasDeUmaVez) {
    for (const char* banco : {"Nubank", "Inter", "Itaú"})
        b().adicionar_saldo(QStringLiteral("Ana"), QString::fromUtf8(banco), QStringLiteral("Banco"), 100);
    std::vector<qint64> ids;
    // Leaves out the account between the two, so deleting a range of ids or the whole table would
    // fail the checks.
    for (const char* nome : {"Ana - Nubank", "Ana - Itaú"})
        ids.push_back(conta(QString::fromUtf8(nome)).inteiro(col_saldos::ID));
    b().excluir_saldos(ids);
    EXPECT_EQ(contar(QStringLiteral("saldos")), 1);
    EXPECT_TRUE(b().conta_existe(QStringLiteral("Ana - Inter")));
    // The total falls from 300 to 100, the balance of the one account left.
    EXPECT_DOUBLE_EQ(b().totais().saldo, 100);
    EXPECT_DOUBLE_EQ(
        escalar(QStringLiteral("SELECT saldo_total FROM historico WHERE data = ?"), {hoje_iso()}).toDouble(), 100)
        << "the day's snapshot follows the deletion";
    // An empty list is accepted and deletes nothing; it must not be read as "no filter".
    b().excluir_saldos({});
    EXPECT_EQ(contar(QStringLiteral("saldos")), 1);
}

TEST_F(ContasDasTelas, MovimentacoesDeUmaConta) {
    b().adicionar_saldo(QStringLiteral("Ana"), QStringLiteral("Nubank"), QStringLiteral("Banco"), 100);
    b().adicionar_saldo(QStringLiteral("Bruno"), QStringLiteral("Inter"), QStringLiteral("Banco"), 100);
    b().adicionar_saldo(QStringLiteral("Ana"), QStringLiteral("Nubank_2"), QStringLiteral("Banco"), 100);
    // The clock moves on before the transfer, and again before the withdrawal, so the newest-first
    // order does not rest on equal times.
    relogio::fixar(QDateTime(QDate(2026, 6, 20), QTime(11, 0)));
    b().transferir_saldo(QStringLiteral("Ana - Nubank"), QStringLiteral("Bruno - Inter"), 30);
    relogio::fixar(QDateTime(QDate(2026, 6, 20), QTime(12, 0)));
    b().sacar_em_dinheiro(QStringLiteral("Bruno - Inter"), 5, QStringLiteral("feira"));
    // Only the last argument names the account; origin and destination are empty, so this row is
    // found through its details alone.
    b().registrar_movimentacao(QStringLiteral("Nota"), QStringLiteral("Outra coisa"), 0, QString(), QString(),
                               QString(), QStringLiteral("lembrar de Ana - Nubank"));

    std::vector<QString> tipos;
    for (const db::Linha& m : b().listar_movimentacoes_da_conta(QStringLiteral("Ana - Nubank")))
        tipos.push_back(m.texto(col_movimentacoes::TIPO));
    // The details name it; the transfer has it as origin; its opening entry as destination.
    // "Ana - Nubank_2" contains the name too, in its own opening entry's description.
    EXPECT_EQ(tipos, (std::vector<QString>{QStringLiteral("Nota"), QStringLiteral("Transferência entre contas"),
                                           QStringLiteral("Entrada de saldo"), QStringLiteral("Entrada de saldo")}));
    // Its opening entry, the transfer it received and the withdrawal; the note does not mention
    // it.
    EXPECT_EQ(b().listar_movimentacoes_da_conta(QStringLiteral("Bruno - Inter")).size(), 3u);
    // Every text contains the empty string, so an empty name needs its own answer: no movements,
    // not all of them.
    EXPECT_TRUE(b().listar_movimentacoes_da_conta(QString()).empty());
    EXPECT_TRUE(b().listar_movimentacoes_da_conta(QStringLiteral("%")).empty()) << "no pattern matching";
}
