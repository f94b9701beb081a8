// The store operations behind "Salvar despesa": a new expense with its
// formula, who paid and OK mark in one unit, the edit with its formula, and
// the who-paid texts the dialog offers.
#include "common/relogio.h"
#include "common/valores.h"
#include "store/acesso_direto.h"
#include "store/banco.h"
#include "store/colunas_banco.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using namespace ourivel;

namespace {

// Gives each test its own database file in a temporary folder, with two accounts whose balances,
// 1500 and 500, feed the formulas.
class SalvarDespesa : public ::testing::Test {
protected:
    void SetUp() override {
        // Set before the store is opened, so whatever it dates uses 10/09/2026; the confirmation
        // date below relies on this.
        relogio::fixar(QDate(2026, 9, 10));
        banco = std::make_unique<Banco>(pasta.filePath(QStringLiteral("financeiro_teste.db")));
        banco->adicionar_saldo(QStringLiteral("Ana"), QStringLiteral("Nubank"), QStringLiteral("Banco"), 1500);
        banco->adicionar_saldo(QStringLiteral("Ana"), QStringLiteral("Inter"), QStringLiteral("Banco"), 500);
    }
    void TearDown() override { relogio::liberar(); }

    // Counts rows straight from the table, past the store's own lists, so an extra or leftover row
    // can't hide behind a filter.
    qint64 quantas() {
        return AcessoDiretoBanco::conexao(*banco).escalar(QStringLiteral("SELECT count(*) FROM despesas")).toLongLong();
    }
    // The value() call throws when the id doesn't exist, which fails the test at that point.
    db::Linha despesa(qint64 id) { return banco->obter_despesa(id).value(); }

    static DadosDespesa dados(const char* nome, double total, const char* status = "Pendente") {
        DadosDespesa d;
        d.nome = QString::fromUtf8(nome);
        d.categoria = QStringLiteral("Imposto PJ");
        d.total = total;
        d.venc = QStringLiteral("2026-09-20");
        d.status = QString::fromUtf8(status);
        return d;
    }

    // Declared before the store because members are destroyed in reverse order: the database
    // closes first and its folder is removed afterwards.
    QTemporaryDir pasta;
    std::unique_ptr<Banco> banco;
};

}  // namespace

// One save can create two rows, and what the dialog adds must land on the row whose id is
// returned, not on the newest one.
TEST_F(SalvarDespesa, FormulaQuemPagouEOkVaoParaALinhaInserida) {
    // Recurring and "Não vou pagar": the insert itself adds next month's
    // occurrence, which is then the newest row.
    DadosDespesa d = dados("DAS", 1, "Não vou pagar");
    d.permanente = true;
    d.quem_pagou = QStringLiteral(" Mamãe ");
    d.confirmado = true;
    const qint64 id = banco->salvar_despesa_nova(d, QStringLiteral(" =saldo*10% "));
    ASSERT_EQ(quantas(), 2) << "the next occurrence exists";
    const db::Linha criada = despesa(id);
    EXPECT_EQ(criada.texto(col_despesas::FORMULA), QStringLiteral("=saldo*10%"));
    // The typed total was 1; the formula replaces it with 10% of the two balances, 2000 x 0.1 =
    // 200.
    EXPECT_DOUBLE_EQ(criada.real(col_despesas::VALOR_TOTAL), 200);
    EXPECT_EQ(criada.texto(col_despesas::QUEM_PAGOU), QStringLiteral("Mamãe"));
    EXPECT_EQ(criada.inteiro(col_despesas::CONFIRMADO), 1);
    EXPECT_EQ(criada.texto(col_despesas::CONFIRMADO_EM), QStringLiteral("2026-09-10"));
    // The database started empty, so the two rows hold ids 1 and 2 and the other one follows from
    // the returned id.
    const qint64 outra = id == 1 ? 2 : 1;
    const db::Linha proxima = despesa(outra);
    EXPECT_EQ(proxima.texto(col_despesas::VENCIMENTO), QStringLiteral("2026-10-20"));
    EXPECT_TRUE(proxima.texto(col_despesas::FORMULA).isEmpty()) << "the occurrence got nothing of the dialog's";
    EXPECT_TRUE(proxima.texto(col_despesas::QUEM_PAGOU).isEmpty());
    EXPECT_EQ(proxima.inteiro(col_despesas::CONFIRMADO), 0);
}

// Insert and formula succeed or fail together. An unknown name, a division by zero and the
// unsupported ^ operator each throw and leave no row behind.
TEST_F(SalvarDespesa, FormulaRecusadaNaoDeixaNada) {
    const DadosDespesa d = dados("Imposto", 100);
    for (const char* formula : {"=abc", "=10/0", "=2^3"}) {
        EXPECT_THROW(banco->salvar_despesa_nova(d, QString::fromLatin1(formula)), Erro) << formula;
        EXPECT_EQ(quantas(), 0) << formula << ": nothing was inserted";
    }
    // Corrected, a second save stores it once.
    banco->salvar_despesa_nova(d, QStringLiteral("=100+50"));
    EXPECT_EQ(quantas(), 1);
    // The amount is the formula's 150 and not the typed 100.
    EXPECT_DOUBLE_EQ(despesa(1).real(col_despesas::VALOR_TOTAL), 150);
}

// An edit names its row by id, creation time and name, taken when it was read, so that it can't
// write over a different expense.
TEST_F(SalvarDespesa, EdicaoComFormulaEImpressao) {
    const qint64 id = banco->salvar_despesa_nova(dados("Taxa", 100), QString());
    const Banco::ImpressaoDespesa impressao = Banco::impressao_despesa(despesa(id));

    DadosDespesa d = dados("Taxa da conta", 100);
    EXPECT_THROW(banco->salvar_edicao_despesa(impressao, d, QStringLiteral("=naoexiste")), Erro);
    EXPECT_EQ(despesa(id).texto(col_despesas::NOME), QStringLiteral("Taxa")) << "a refused formula writes nothing";

    // The same print still works since the refused edit changed nothing. The account is found as
    // 'inter' although it was stored as "Inter", and 500 x 2 gives 1000.
    banco->salvar_edicao_despesa(impressao, d, QStringLiteral("=conta('inter')*2"));
    EXPECT_EQ(despesa(id).texto(col_despesas::NOME), QStringLiteral("Taxa da conta"));
    EXPECT_DOUBLE_EQ(despesa(id).real(col_despesas::VALOR_TOTAL), 1000);
    EXPECT_EQ(despesa(id).texto(col_despesas::FORMULA), QStringLiteral("=conta('inter')*2"));

    // A blank formula removes it and keeps the amount.
    banco->salvar_edicao_despesa(Banco::impressao_despesa(despesa(id)), d, QString());
    // The print was read again for this edit because the previous one renamed the row, and the
    // name is part of it.
    EXPECT_TRUE(despesa(id).texto(col_despesas::FORMULA).isEmpty());

    // Another window deleted it and a new row took the id: refused, untouched.
    Banco::ImpressaoDespesa velha = impressao;
    velha.criado_em = QStringLiteral("2020-01-01T00:00:00");
    // The id matches but the creation time doesn't, so an id alone is not enough to be accepted.
    EXPECT_THROW(banco->salvar_edicao_despesa(velha, dados("Outra", 5), QString()), Erro);
    EXPECT_EQ(despesa(id).texto(col_despesas::NOME), QStringLiteral("Taxa da conta"));
}

// Stored names come back trimmed, without blanks or repeats and in order: " Papai " and "Papai"
// count as one person, so five expenses give three names.
TEST_F(SalvarDespesa, QuemPagouGuardados) {
    for (const char* quem : {" Papai ", "Mamãe", "", "Papai", "Cartão"}) {
        DadosDespesa d = dados("x", 1);
        d.quem_pagou = QString::fromUtf8(quem);
        banco->salvar_despesa_nova(d, QString());
    }
    EXPECT_EQ(banco->listar_quem_pagou(),
              (QStringList{QStringLiteral("Cartão"), QStringLiteral("Mamãe"), QStringLiteral("Papai")}));
}
