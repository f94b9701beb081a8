// The computed view of an expense, the urgency order of the listing and the
// upkeep of legacy statuses that runs before it.

#include "store/despesas_apoio.h"

#include "common/erro.h"

#include <map>
#include <memory>

namespace ourivel::teste {
namespace {

// Checks what reading expenses yields: the days and amounts worked out for one row, the order and
// filters of the listing, and the rewriting of old status texts that a listing sets off. linha_de
// builds a row in memory, so the calculation can be tested without storing anything. The listing
// tests fill the table through the store, or by direct writes where they need rows the store did
// not produce, and then list. Two pieces of state steer a listing here: the flag saying that
// statuses were already checked, and the row threshold for reading in parallel. Expected days hang
// on the fixed clock.
db::Linha linha_de(std::initializer_list<std::pair<const char*, QVariant>> campos) {
    auto colunas = std::make_shared<std::vector<QString>>();
    std::vector<QVariant> valores;
    for (const auto& [c, v] : campos) {
        colunas->push_back(QString::fromLatin1(c));
        valores.push_back(v);
    }
    return db::Linha(colunas, valores);
}

TEST_F(DespesasTeste, CalculoDoValorEmAbertoEJuros) {
    // Today is 2026-06-20.
    struct {
        const char* nome;
        db::Linha despesa;
        // Days from today to the due date, negative once it has passed: 15 June seen from 20 June
        // gives -5. Empty when the date is absent or unreadable, as "15/06/2026" is.
        std::optional<int> dias;
        // Days late that count for interest. It is 0 when nothing is owed, so a row can have dias
        // -5 and atraso 0, as the fully paid and the "Não vou pagar" rows do.
        int atraso;
        // The base is the total less what was paid, or 0 under a closed status. Interest is
        // simple, not compounded: 100 at 2% for 5 days gives 10, and the 60 left of 100 at 1% for
        // 2 days gives 1.2, so 61.2 to pay.
        double base, juros, a_pagar;
        // The status after normalising, which the amounts follow: " Atrasada " becomes Pendente
        // and still owes 80, while "Paga" becomes "Pago no Dinheiro" and owes 0 although that row
        // has no valor_pago.
        const char* status;
    } casos[] = {
        {"100 vencida há 5 dias a 2% ao dia",
         linha_de({{"valor_total", 100.0},
                   {"valor_pago", 0.0},
                   {"vencimento", "2026-06-15"},
                   {"status", "Pendente"},
                   {"juros_dia", 2.0}}),
         -5, 5, 100, 10, 110, "Pendente"},
        {"a mesma com Não vou pagar nada deve",
         linha_de({{"valor_total", 100.0},
                   {"valor_pago", 0.0},
                   {"vencimento", "2026-06-15"},
                   {"status", "Não vou pagar"},
                   {"juros_dia", 2.0}}),
         -5, 0, 0, 0, 0, "Não vou pagar"},
        {"paga por inteiro mas Pendente e vencida",
         linha_de({{"valor_total", 100.0},
                   {"valor_pago", 100.0},
                   {"vencimento", "2026-06-15"},
                   {"status", "Pendente"},
                   {"juros_dia", 2.0}}),
         -5, 0, 0, 0, 0, "Pendente"},
        {"resíduo de ponto flutuante não conta como atraso",
         linha_de({{"valor_total", 0.3},
                   {"valor_pago", 0.1 + 0.2 - 1e-12},
                   {"vencimento", "2026-06-10"},
                   {"status", "Pendente"},
                   {"juros_dia", 10.0}}),
         -10, 0, 1e-12, 0, 1e-12, "Pendente"},
        {"parcial vencida há 2 dias a 1%",
         linha_de({{"valor_total", 100.0},
                   {"valor_pago", 40.0},
                   {"vencimento", "2026-06-18"},
                   {"status", "Parcelar Cartão"},
                   {"juros_dia", 1.0}}),
         -2, 2, 60, 1.2, 61.2, "Parcelar Cartão"},
        {"a vencer não tem juros",
         linha_de({{"valor_total", 100.0}, {"vencimento", "2026-06-25"}, {"status", "Pendente"}, {"juros_dia", 5.0}}),
         5, 0, 100, 0, 100, "Pendente"},
        {"sem vencimento, sem pago, sem juros e com status legado",
         linha_de({{"valor_total", 80.0}, {"vencimento", QVariant()}, {"status", " Atrasada "}}), std::nullopt, 0, 80,
         0, 80, "Pendente"},
        {"vencimento ilegível", linha_de({{"valor_total", 80.0}, {"vencimento", "15/06/2026"}, {"status", "Paga"}}),
         std::nullopt, 0, 0, 0, 0, "Pago no Dinheiro"},
    };
    for (const auto& caso : casos) {
        const DespesaCalculada c = b().calcular_despesa(caso.despesa);
        EXPECT_EQ(c.dias, caso.dias) << caso.nome;
        EXPECT_EQ(c.dias_atraso, caso.atraso) << caso.nome;
        // Amounts are compared with a tolerance because products such as 60 * 1% * 2 need not be
        // exact in binary floating point.
        EXPECT_NEAR(c.base_aberta, caso.base, 1e-9) << caso.nome;
        EXPECT_NEAR(c.juros, caso.juros, 1e-9) << caso.nome;
        EXPECT_NEAR(c.a_pagar, caso.a_pagar, 1e-9) << caso.nome;
        EXPECT_EQ(c.status, QString::fromUtf8(caso.status)) << caso.nome;
        // Some rows have no juros_dia column at all, so the expected rate is read with the lookup
        // meant for columns that may be absent.
        EXPECT_DOUBLE_EQ(c.juros_dia, caso.despesa.real_se_existir(QStringLiteral("juros_dia"))) << caso.nome;
    }
}

// Open rows come first by due date, then open rows without a date, and closed rows last however
// old their date is.
TEST_F(DespesasTeste, ListagemEmOrdemDeUrgencia) {
    // Created out of order so that the order cannot come from the ids alone.
    const qint64 depois = nova(QStringLiteral("daqui a 11 dias"), QStringLiteral("2026-07-01"));
    const qint64 fechada =
        nova(QStringLiteral("paga e vencida"), QStringLiteral("2026-01-01"), QStringLiteral("Pago no Dinheiro"));
    const qint64 sem_data = nova(QStringLiteral("sem vencimento"), QString());
    const qint64 dez_dias = nova(QStringLiteral("daqui a 10 dias"), QStringLiteral("2026-06-30"));
    const qint64 vencida_b = nova(QStringLiteral("vencida ontem"), QStringLiteral("2026-06-19"));
    const qint64 hoje = nova(QStringLiteral("vence hoje"), QStringLiteral("2026-06-20"));
    // Paid in full (100 of 100) but still Pendente: the status, not the amount paid, keeps it
    // among the open rows, and its date puts it first.
    const qint64 vencida_a =
        nova(QStringLiteral("vencida antes"), QStringLiteral("2026-05-01"), QStringLiteral("Pendente"), 100, 0, 100);
    // Same due date as vencida_b, so this pair shows how a tie is settled: the lower id goes
    // first.
    const qint64 vencida_b2 = nova(QStringLiteral("vencida ontem também"), QStringLiteral("2026-06-19"));
    const qint64 nao_vou =
        nova(QStringLiteral("não vou pagar"), QStringLiteral("2025-12-01"), QStringLiteral("Não vou pagar"));

    std::vector<qint64> ids;
    for (const db::Linha& l : b().listar_despesas()) ids.push_back(l.inteiro(QStringLiteral("id")));
    // Among the closed rows, nao_vou (1 December 2025) precedes fechada (1 January 2026) although
    // it was created last, so the ids do not decide there either.
    const std::vector<qint64> esperado = {vencida_a, vencida_b, vencida_b2, hoje,   dez_dias,
                                          depois,    sem_data,  nao_vou,    fechada};
    EXPECT_EQ(ids, esperado);
}

TEST_F(DespesasTeste, LeituraEmParalelaDaMesmaListagemQueAUnica) {
    // Rows spread over the id range, including the ids 0 and -3 an older file
    // may hold and a gap, so that every part boundary is crossed.
    const char* status[] = {"Pendente", "Pago no Dinheiro", "Não vou pagar", "Parcelar Cartão"};
    // Despesa i gets id i + 1 in the empty table, which the id changes below rely on. Every
    // seventh row has no due date, and the day stays within 1 to 28 so that it exists in every
    // month.
    for (int i = 0; i < 40; ++i)
        nova(QStringLiteral("despesa %1").arg(i),
             i % 7 == 0 ? QString()
                        : QStringLiteral("2026-%1-%2")
                              .arg(1 + i % 12, 2, 10, QLatin1Char('0'))
                              .arg(1 + i % 28, 2, 10, QLatin1Char('0')),
             QString::fromUtf8(status[i % 4]));
    conn().executar(QStringLiteral("UPDATE despesas SET id = 0 WHERE id = 5"));
    conn().executar(QStringLiteral("UPDATE despesas SET id = -3 WHERE id = 6"));
    conn().executar(QStringLiteral("DELETE FROM despesas WHERE id BETWEEN 20 AND 24"));

    const auto ids = [&](const QString& busca) {
        std::vector<qint64> v;
        for (const db::Linha& l : b().listar_despesas(busca)) v.push_back(l.inteiro(QStringLiteral("id")));
        return v;
    };
    for (const char* busca : {"", "despesa 1"}) {
        // The threshold is far above the 35 rows, so this pass takes the single read and gives the
        // reference list.
        AcessoDiretoBanco::definir_linhas_para_leitura_paralela(b(), 1'000'000);
        const std::vector<qint64> unica = ids(QString::fromUtf8(busca));
        // With a threshold of 1 the same search is read in parts. Comparing the id vectors checks
        // the order as well as the content, so a row lost, repeated or misplaced where parts meet
        // would show.
        AcessoDiretoBanco::definir_linhas_para_leitura_paralela(b(), 1);
        EXPECT_EQ(ids(QString::fromUtf8(busca)), unica) << "busca '" << busca << "'";
        // 40 rows less the 5 deleted leave 35. "despesa 1" matches the names 1 and 10 to 19,
        // eleven in all, but despesa 19 had id 20 and is gone, which leaves 10.
        EXPECT_EQ(unica.size(), std::string(busca).empty() ? 35u : 10u);
    }

    // With a change of this connection not yet committed, the listing must
    // include it: the other connections would not see it.
    db::Transacao t(conn());
    nova(QStringLiteral("ainda não gravada"), QStringLiteral("2026-06-01"));
    EXPECT_EQ(b().listar_despesas().size(), 36u);
}

TEST_F(DespesasTeste, FiltrosDaListagem) {
    nova(QStringLiteral("Conta de Luz"), QStringLiteral("2026-07-01"));
    nova(QStringLiteral("Desconto 10% loja"), QStringLiteral("2026-07-01"), QStringLiteral("Pago no Cartão"));
    nova(QStringLiteral("Desconto 10 loja"), QStringLiteral("2026-07-01"));
    // Added directly because this row needs a category other than the Boleto that nova gives, so
    // that the category filter has something to tell apart.
    b().adicionar_despesa(QStringLiteral("Internet fibra"), QStringLiteral("Internet"), 99, 0, QString());

    struct {
        const char* nome;
        // Matched literally and without regard to case. As a wildcard, "10%" would find both
        // Desconto rows instead of one, and "10_" would find two instead of none.
        const char* busca;
        const char* categoria;
        const char* status;
        int quantidade;
    } casos[] = {
        {"sem filtro", "", "Todas", "Todos", 4},
        {"busca sem diferença de maiúsculas", "LUZ", "Todas", "Todos", 1},
        {"% da busca é uma letra, não um curinga", "10%", "Todas", "Todos", 1},
        {"_ da busca é uma letra", "10_", "Todas", "Todos", 0},
        {"busca só com espaços não filtra", "   ", "Todas", "Todos", 4},
        {"categoria exata", "", "Internet", "Todos", 1},
        {"status exato", "", "Todas", "Pago no Cartão", 1},
        {"filtros combinados", "desconto", "Boleto", "Pendente", 1},
    };
    for (const auto& caso : casos) {
        const auto linhas = b().listar_despesas(QString::fromUtf8(caso.busca), QString::fromUtf8(caso.categoria),
                                                QString::fromUtf8(caso.status));
        EXPECT_EQ(static_cast<int>(linhas.size()), caso.quantidade) << caso.nome;
    }
}

TEST_F(DespesasTeste, StatusLegadoNormalizadoNaPrimeiraListagem) {
    inserir_bruta(QStringLiteral("antiga atrasada"), QStringLiteral("Atrasada"));
    inserir_bruta(QStringLiteral("antiga quitada"), QStringLiteral("  Quitada"));
    inserir_bruta(QStringLiteral("desconhecida"), QStringLiteral("Em análise"));
    // It has no due date, so "Não vou pagar" creates no further row here.
    const qint64 boa = nova(QStringLiteral("atual"), QString(), QStringLiteral("Não vou pagar"));
    const QString criada = texto(boa, "atualizado_em");

    // Sets a known moment just before the listing, so that the change time written by the upkeep
    // can be checked exactly.
    relogio::fixar(QDateTime(QDate(2026, 6, 20), QTime(11, 0, 0)));
    std::map<QString, QString> status;
    // This call both triggers the upkeep and returns its result: the rows must already carry the
    // new statuses, not only the table afterwards.
    for (const db::Linha& l : b().listar_despesas())
        status[l.texto(QStringLiteral("nome"))] = l.texto(QStringLiteral("status"));
    EXPECT_EQ(status[QStringLiteral("antiga atrasada")], QStringLiteral("Pendente"));
    EXPECT_EQ(status[QStringLiteral("antiga quitada")], QStringLiteral("Pago no Dinheiro"));
    EXPECT_EQ(status[QStringLiteral("desconhecida")], QStringLiteral("Pendente"));

    // Stored so, with a new change time; a row already valid is not touched.
    EXPECT_EQ(escalar(QStringLiteral("SELECT status FROM despesas WHERE nome = 'antiga atrasada'")).toString(),
              QStringLiteral("Pendente"));
    EXPECT_EQ(escalar(QStringLiteral("SELECT atualizado_em FROM despesas WHERE nome = 'antiga atrasada'")).toString(),
              QStringLiteral("2026-06-20T11:00:00"));
    // Rewriting valid rows too would move their change time at every check, although nothing in
    // them had changed.
    EXPECT_EQ(texto(boa, "atualizado_em"), criada);
}

TEST_F(DespesasTeste, UpkeepDeStatusSoVoltaAVerificarQuandoPedido) {
    // The first listing runs the upkeep on an empty table and sets the flag, so that rows inserted
    // later are not checked.
    b().listar_despesas();
    // Reads the stored text straight from the table, so the result does not depend on any
    // normalising done while listing.
    const auto status_de = [&](const char* nome) {
        return escalar(QStringLiteral("SELECT status FROM despesas WHERE nome = ?"), {QString::fromLatin1(nome)})
            .toString();
    };

    // Written behind the store's back after the first listing: the flag keeps
    // the listing cheap and leaves it alone...
    inserir_bruta(QStringLiteral("outra janela"), QStringLiteral("Parcial"));
    b().listar_despesas();
    EXPECT_EQ(status_de("outra janela"), QStringLiteral("Parcial"));

    // ...until a forced upkeep,
    b().atualizar_status(true);
    EXPECT_EQ(status_de("outra janela"), QStringLiteral("Pendente"));

    // or a single status change clears the flag.
    inserir_bruta(QStringLiteral("mais uma"), QStringLiteral("Paga"));
    // The forced upkeep leaves the flag set, so this new legacy row is passed over again.
    b().listar_despesas();
    EXPECT_EQ(status_de("mais uma"), QStringLiteral("Paga"));
    // The change is made on an unrelated row: what matters is that the next listing checks the
    // whole table, "mais uma" included.
    b().definir_status_despesa(nova(QStringLiteral("qualquer"), QString()), QStringLiteral("Pendente"));
    b().listar_despesas();
    EXPECT_EQ(status_de("mais uma"), QStringLiteral("Pago no Dinheiro"));
}

// Amounts and due date do not influence the result: a fully paid, overdue expense stays Pendente,
// and a wholly unpaid "Quitada" still becomes "Pago no Dinheiro".
TEST_F(DespesasTeste, StatusCalculadoSoNormaliza) {
    EXPECT_EQ(b().status_calculado(100, 100, QStringLiteral("2026-01-01"), QStringLiteral("Pendente")),
              QStringLiteral("Pendente"));
    EXPECT_EQ(b().status_calculado(100, 0, QString(), QStringLiteral("Quitada")), QStringLiteral("Pago no Dinheiro"));
}

TEST_F(DespesasTeste, ObterDespesaInexistente) {
    // A missing id gives an empty optional here, not the error that the status changes raise.
    EXPECT_FALSE(b().obter_despesa(42).has_value());
}

}  // namespace
}  // namespace ourivel::teste
