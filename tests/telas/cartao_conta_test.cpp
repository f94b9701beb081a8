// The store operations of the card dialog and the limits screen: the account
// an account box's text names, and the one limit of the cards without account.
#include "common/relogio.h"
#include "common/valores.h"
#include "store/acesso_direto.h"
#include "store/banco.h"
#include "store/colunas_banco.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using namespace ourivel;

namespace {

// Runs the store on a temporary database file with three accounts, to check how typed text is
// matched to an account and how one limit is spread over cards that have no existing account. Most
// steps use the store's own calls; conn() reaches the same database directly, to insert cards in
// states the test chooses and to add up the limits.
class CartoesEContas : public ::testing::Test {
protected:
    void SetUp() override {
        // The clock is fixed before the store opens, so that everything written from the start
        // carries the same day.
        relogio::fixar(QDate(2026, 9, 10));
        banco = std::make_unique<Banco>(pasta.filePath(QStringLiteral("financeiro_teste.db")));
        banco->adicionar_saldo(QStringLiteral("Ana"), QStringLiteral("Nubank"), QStringLiteral("Banco"), 100);
        banco->adicionar_saldo(QStringLiteral("Bruno"), QStringLiteral("Itaú"), QStringLiteral("Banco"), 100);
        banco->adicionar_saldo(QStringLiteral("Oficina"), QStringLiteral("Inter empresas"), QStringLiteral("Empresa"),
                               100);
    }
    // The fixed clock is shared by the whole process and would otherwise carry over into later
    // tests.
    void TearDown() override { relogio::liberar(); }

    db::Conexao& conn() { return AcessoDiretoBanco::conexao(*banco); }

    // Declared before banco on purpose: members are destroyed in reverse order, so the store goes
    // before the directory holding its file is removed.
    QTemporaryDir pasta;
    std::unique_ptr<Banco> banco;
};

}  // namespace

// The text may match by full name, ignoring case and accents, by the start of the holder or bank,
// by a part in the middle, or across both names without the dash. When nothing matches the answer
// is empty, which lets the card dialog refuse the text instead of choosing an account.
TEST_F(CartoesEContas, ContaDigitadaSoQuandoAlgumaCasa) {
    struct {
        const char* nome;
        const char* texto;
        const char* conta;
    } casos[] = {
        {"nome exato", "Bruno - Itaú", "Bruno - Itaú"},
        {"nome exato sem acento e em outra caixa", "bruno - itau", "Bruno - Itaú"},
        {"titular comeca com", "an", "Ana - Nubank"},
        {"banco comeca com", "inter", "Oficina - Inter empresas"},
        {"contem no meio", "empresas", "Oficina - Inter empresas"},
        {"atravessa titular e banco", "ana nubank", "Ana - Nubank"},
        {"nada casa", "Caixa Econômica", ""},
        {"vazio", "   ", ""},
    };
    for (const auto& caso : casos) {
        EXPECT_EQ(banco->resolver_conta_digitada(QString::fromUtf8(caso.texto)), QString::fromUtf8(caso.conta))
            << caso.nome;
    }
    // What the loose resolution would have linked the card to.
    EXPECT_FALSE(banco->resolver_nome_saldo(QStringLiteral("Caixa Econômica")).isEmpty());
}

TEST_F(CartoesEContas, LimiteSemContaUmaVezSo) {
    // Two cards that never had an account, one whose account was deleted, and
    // one of an existing account, which keeps its limit.
    banco->adicionar_cartao(QStringLiteral("Ana - Nubank - Físico"), 5000, 0, 0, QString(), QString(),
                            QStringLiteral("Ana - Nubank"));
    // Inserted directly to get three separate limits of 700, 2100 in all. The first letter decides
    // the link: only "do Zeca" names an account, and that account is not among the three of the
    // fixture.
    for (const char* nome : {"avulso 1", "avulso 2", "do Zeca"}) {
        conn().executar(
            QStringLiteral("INSERT INTO cartoes (nome, limite_total, banco_vinculado, criado_em, atualizado_em) "
                           "VALUES (?, 700, ?, '2026-01-01T00:00:00', '2026-01-01T00:00:00')"),
            {QString::fromUtf8(nome), nome[0] == 'd' ? QStringLiteral("Zeca - Caixa") : QString()});
    }
    // IS NOT also counts rows where banco_vinculado is NULL; a plain <> would drop them from the
    // sum.
    const auto soma_sem_conta = [this] {
        return conn()
            .escalar(
                QStringLiteral("SELECT sum(limite_total) FROM cartoes WHERE banco_vinculado IS NOT 'Ana - Nubank'"))
            .toDouble();
    };
    ASSERT_DOUBLE_EQ(soma_sem_conta(), 2100);

    // The text uses a dot for thousands and a comma for decimals, so it means 3000. That is the
    // limit of all the accountless cards together.
    banco->definir_limite_sem_conta_vinculada(QStringLiteral("3.000,00"));
    EXPECT_DOUBLE_EQ(soma_sem_conta(), 3000) << "the row's limit is what was typed, not three times it";
    EXPECT_DOUBLE_EQ(banco->limite_da_conta(QStringLiteral("Ana - Nubank")), 5000);
    const auto por_conta = banco->limite_por_conta();
    ASSERT_FALSE(por_conta.empty());
    // The accountless cards enter the shared total once, as a single 3000 beside the 5000 of the
    // account.
    EXPECT_DOUBLE_EQ(banco->limite_total_compartilhado(), 5000 + 3000);

    struct {
        const char* nome;
        const char* texto;
        const char* frase;
    } recusas[] = {
        {"negativo", "-10", "O limite não pode ser negativo. O que pode ficar negativo é o disponível."},
        {"nao le", "muito", "Valor de limite inválido."},
    };
    // Each refusal must throw with its exact sentence and leave the earlier 3000 in place.
    // ADD_FAILURE marks the case where the call returns without throwing, which would otherwise
    // pass unnoticed.
    for (const auto& r : recusas) {
        try {
            banco->definir_limite_sem_conta_vinculada(QString::fromUtf8(r.texto));
            ADD_FAILURE() << r.nome << ": accepted";
        } catch (const Erro& e) {
            EXPECT_EQ(e.mensagem(), QString::fromUtf8(r.frase)) << r.nome;
        }
        EXPECT_DOUBLE_EQ(soma_sem_conta(), 3000) << r.nome << ": nothing written";
    }
}
