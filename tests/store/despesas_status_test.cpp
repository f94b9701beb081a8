// Status changes, the OK mark, recurring expenses, bulk changes, postponing,
// copying, deleting and the duplicate lookups.

#include "store/despesas_apoio.h"

#include <numeric>

namespace ourivel::teste {
namespace {

// Drives the operations that change expenses and reads the rows back to see what each one stored.
// Status, OK mark and due date work together: a recurring expense gets its next occurrence when it
// becomes "Não vou pagar", or when a paid one receives the OK mark, and that occurrence must not
// be created twice. The later tests cover bulk calls, postponing, copying, the renumbering after a
// delete, and the searches for a similar record. Many steps build on the rows left by earlier
// ones, and fixed ids such as 2 and 3 rely on the order of creation.
const QString MSG_NAO_ENCONTRADA = QStringLiteral("Despesa não encontrada.");

// Adds helpers for recurring bills that share one name, so that a chain of occurrences can be
// followed by due date alone.
class StatusTeste : public DespesasTeste {
protected:
    // The final argument, 1, makes the expense recurring. With "Não vou pagar" and a due date this
    // call stores two rows, and the id returned is that of the first.
    qint64 recorrente(const QString& venc, const QString& status = QStringLiteral("Pendente")) {
        return nova(QStringLiteral("Aluguel"), venc, status, 1500, 1);
    }
    // Compares the due date as stored text, so it must be given as yyyy-MM-dd. A result of 1 shows
    // both that the occurrence exists and that it was not duplicated.
    qint64 contar_aluguel(const QString& venc) {
        return escalar(QStringLiteral("SELECT count(*) FROM despesas WHERE nome = 'Aluguel' AND vencimento = ?"),
                       {venc})
            .toLongLong();
    }
};

TEST_F(StatusTeste, MudancaDeStatusAjustaPagoEData) {
    // Starts partly paid (30 of 100), so that the first case shows a paid status raising the
    // amount to the full total. It is not recurring, so "Não vou pagar" adds no row.
    const qint64 id =
        nova(QStringLiteral("Cartão de loja"), QStringLiteral("2026-06-10"), QStringLiteral("Pendente"), 100, 0, 30);
    struct {
        const char* nome;
        const char* status;
        const char* gravado;
        double pago;
        bool com_data;
    } casos[] = {
        {"pago no cartão quita tudo", "Pago no Cartão", "Pago no Cartão", 100, true},
        {"de pago para Pendente zera o pago", "Pendente", "Pendente", 0, false},
        {"legado normalizado", " Quitada ", "Pago no Dinheiro", 100, true},
        {"não vou pagar não guarda pagamento", "Não vou pagar", "Não vou pagar", 0, false},
        {"texto desconhecido vira Pendente", "talvez", "Pendente", 0, false},
    };
    // The cases act on the same row in turn, so their order matters: "Pendente" has a payment of
    // 100 to clear only because the case before it paid the expense.
    for (const auto& caso : casos) {
        b().definir_status_despesa(id, QString::fromUtf8(caso.status));
        const db::Linha l = linha(id);
        EXPECT_EQ(l.texto(QStringLiteral("status")), QString::fromUtf8(caso.gravado)) << caso.nome;
        EXPECT_DOUBLE_EQ(l.real(QStringLiteral("valor_pago")), caso.pago) << caso.nome;
        // The payment date goes with the status: set for the paid ones and removed again for the
        // open ones and for "Não vou pagar".
        EXPECT_EQ(l.nulo(QStringLiteral("data_pagamento")), !caso.com_data) << caso.nome;
        if (caso.com_data) {
            // The date stored is today, 20 June, not the due date of 10 June.
            EXPECT_EQ(l.texto(QStringLiteral("data_pagamento")), QStringLiteral("2026-06-20")) << caso.nome;
        }
    }
    espera_erro([&] { b().definir_status_despesa(99, QStringLiteral("Pendente")); }, MSG_NAO_ENCONTRADA, "inexistente");
}

TEST_F(StatusTeste, NaoVouPagarCriaAProximaUmaSoVez) {
    const qint64 id = recorrente(QStringLiteral("2026-01-31"));
    b().definir_status_despesa(id, QStringLiteral("Não vou pagar"));
    // The repeated call must find the February occurrence already there; without that check each
    // repetition would add one more bill.
    b().definir_status_despesa(id, QStringLiteral("Não vou pagar"));
    ASSERT_EQ(contar(QStringLiteral("despesas")), 2);

    // The occurrence is the second row created in this test, hence id 2. It starts afresh: open,
    // unpaid, and itself recurring so that the chain can go on.
    const db::Linha proxima = linha(2);
    EXPECT_EQ(proxima.texto(QStringLiteral("vencimento")), QStringLiteral("2026-02-28"));
    EXPECT_EQ(proxima.texto(QStringLiteral("status")), QStringLiteral("Pendente"));
    EXPECT_EQ(proxima.inteiro(QStringLiteral("permanente")), 1);
    EXPECT_DOUBLE_EQ(proxima.real(QStringLiteral("valor_total")), 1500);
    EXPECT_DOUBLE_EQ(proxima.real(QStringLiteral("valor_pago")), 0);
    EXPECT_TRUE(proxima.nulo(QStringLiteral("data_pagamento")));

    // The month-end rule carries on: from 28 February (a month end) to 31 March.
    b().definir_status_despesa(2, QStringLiteral("Não vou pagar"));
    // Keeping only the day number would give 28 March. Because 28 February 2026 ends its month,
    // the next date is the end of March.
    EXPECT_EQ(contar_aluguel(QStringLiteral("2026-03-31")), 1);
}

TEST_F(StatusTeste, PagoSoGeraAProximaComAMarcaOk) {
    const qint64 id = recorrente(QStringLiteral("2026-06-05"));
    b().definir_status_despesa(id, QStringLiteral("Pago no Dinheiro"));
    EXPECT_EQ(contar(QStringLiteral("despesas")), 1) << "escolher um status pago não basta";

    // The bill is already paid, so the mark is what moves it on, from 5 June to 5 July.
    b().definir_ok_despesa(id, true);
    EXPECT_EQ(contar_aluguel(QStringLiteral("2026-07-05")), 1);
    EXPECT_EQ(texto(id, "confirmado"), QStringLiteral("1"));
    EXPECT_EQ(texto(id, "confirmado_em"), QStringLiteral("2026-06-20"));

    // Removing the mark clears its date as well, so confirmado and confirmado_em stay consistent.
    b().definir_ok_despesa(id, false);
    EXPECT_TRUE(linha(id).nulo(QStringLiteral("confirmado_em")));
    EXPECT_EQ(linha(id).inteiro(QStringLiteral("confirmado")), 0);
    // The July bill is already there from the first mark, so the total must still be 2.
    b().definir_ok_despesa(id, true);
    EXPECT_EQ(contar(QStringLiteral("despesas")), 2) << "marcar de novo não empilha ocorrências";

    espera_erro([&] { b().definir_ok_despesa(99, true); }, MSG_NAO_ENCONTRADA, "OK inexistente");
}

TEST_F(StatusTeste, QuandoNaoHaProximaOcorrencia) {
    struct {
        const char* nome;
        int permanente;
        const char* venc;
        const char* status;
        // False where the status alone holds the occurrence back when the OK mark is set; for
        // those rows the direct call is not tried.
        bool sem_proxima;  // nothing to spawn even when asked directly
    } casos[] = {
        {"não recorrente", 0, "2026-06-05", "Pago no Dinheiro", true},
        {"sem vencimento", 1, "", "Pago no Dinheiro", true},
        {"vencimento ilegível", 1, "05/06/2026", "Pago no Dinheiro", true},
        {"OK num recorrente ainda em aberto", 1, "2026-06-05", "Pendente", false},
        {"OK num recorrente que não vai ser pago", 1, "2026-06-06", "Não vou pagar", false},
    };
    for (const auto& caso : casos) {
        const qint64 id = nova(QString::fromUtf8(caso.nome), QString::fromUtf8(caso.venc),
                               QString::fromUtf8(caso.status), 10, caso.permanente);
        // Counted after the row is created, because a recurring expense stored as "Não vou pagar"
        // brings its next occurrence with it at once. Only what the OK mark adds is measured.
        const qint64 antes = contar(QStringLiteral("despesas"));
        b().definir_ok_despesa(id, true);
        EXPECT_EQ(contar(QStringLiteral("despesas")), antes) << caso.nome;
        if (caso.sem_proxima) {
            // Asking directly skips the OK mark, so the empty result comes from the row itself: it
            // is not recurring, or it has no date to count a month from.
            EXPECT_FALSE(b().gerar_proxima_ocorrencia_recorrente(id).has_value()) << caso.nome;
        }
    }
    // An unknown id also gives an empty result, unlike definir_ok_despesa, which raises an error
    // for it.
    EXPECT_FALSE(b().gerar_proxima_ocorrencia_recorrente(99).has_value());
}

TEST_F(StatusTeste, ProximaOcorrenciaCopiaSoOQueSeRepete) {
    conn().executar(QStringLiteral("INSERT INTO cartoes (nome, criado_em, atualizado_em) VALUES ('Visa', '', '')"));
    // Nearly every field gets a value that differs from a fresh expense, including interest,
    // instalments and group, so that anything wrongly carried over would show.
    const qint64 id =
        b().adicionar_despesa(QStringLiteral("Academia"), QStringLiteral("Cartão"), 90, 90,
                              QStringLiteral("2026-06-30"), QStringLiteral("Pago no Cartão"), QStringLiteral("Baixa"),
                              3, QStringLiteral("Visa"), 1, 1, 4, 2, QStringLiteral("abc"), 2);
    b().definir_quem_pagou(id, QStringLiteral("Cartão"));
    // Called directly, it creates the occurrence although the expense never received the OK mark.
    const std::optional<qint64> nova_id = b().gerar_proxima_ocorrencia_recorrente(id);
    ASSERT_TRUE(nova_id.has_value());
    const db::Linha n = linha(*nova_id);
    // 30 June ends its month, so the next date is 31 July and not 30 July.
    EXPECT_EQ(n.texto(QStringLiteral("vencimento")), QStringLiteral("2026-07-31"));
    EXPECT_EQ(n.texto(QStringLiteral("cartao_nome")), QStringLiteral("Visa"));
    EXPECT_EQ(n.texto(QStringLiteral("prioridade")), QStringLiteral("Baixa"));
    // The daily interest of 3 is left behind, whereas copiar_despesa keeps the rate of the row it
    // copies.
    EXPECT_DOUBLE_EQ(n.real(QStringLiteral("juros_dia")), 0);
    // The occurrence is a plain single bill: the instalment data and the group belong to the
    // original purchase alone.
    EXPECT_EQ(n.inteiro(QStringLiteral("parcelado")), 0);
    EXPECT_EQ(n.inteiro(QStringLiteral("parcelas_total")), 1);
    EXPECT_EQ(n.texto(QStringLiteral("grupo_parcelamento")), QString());
    EXPECT_EQ(n.texto(QStringLiteral("quem_pagou")), QString());
    EXPECT_EQ(n.inteiro(QStringLiteral("confirmado")), 0);
    EXPECT_FALSE(b().gerar_proxima_ocorrencia_recorrente(id).has_value()) << "já existe";
}

TEST_F(StatusTeste, CriarOuEditarComoNaoVouPagarGeraAProxima) {
    // The id returned is the row asked for, not the occurrence it spawned.
    const qint64 id = recorrente(QStringLiteral("2026-01-31"), QStringLiteral("Não vou pagar"));
    EXPECT_EQ(id, 1);
    EXPECT_EQ(texto(id, "vencimento"), QStringLiteral("2026-01-31"));
    EXPECT_EQ(texto(id, "status"), QStringLiteral("Não vou pagar"));
    // The chain starts here with id 2, due at the end of February; each edit below acts on the row
    // that the previous step created.
    EXPECT_EQ(contar_aluguel(QStringLiteral("2026-02-28")), 1);

    b().atualizar_despesa(2, QStringLiteral("Aluguel"), QStringLiteral("Boleto"), 1500, 0, QStringLiteral("2026-02-28"),
                          QStringLiteral("Não vou pagar"), QStringLiteral("Média"), 0, QString(), 1, 0, 1, 1, QString(),
                          0, QString());
    EXPECT_EQ(contar_aluguel(QStringLiteral("2026-03-31")), 1);

    // Editing to a paid status with the OK mark given moves the bill on as well.
    b().atualizar_despesa(3, QStringLiteral("Aluguel"), QStringLiteral("Boleto"), 1500, 1500,
                          QStringLiteral("2026-03-31"), QStringLiteral("Pago no Dinheiro"), QStringLiteral("Média"), 0,
                          QString(), 1, 0, 1, 1, QString(), 0, QString(), std::nullopt, true);
    EXPECT_EQ(contar_aluguel(QStringLiteral("2026-04-30")), 1);
    // January, February, March and April: each step added exactly one row, and the edits
    // themselves changed rows in place.
    EXPECT_EQ(contar(QStringLiteral("despesas")), 4);
}

TEST_F(StatusTeste, StatusEmLoteParaNaPrimeiraFalha) {
    const qint64 a = nova(QStringLiteral("a"), QString());
    const qint64 c = nova(QStringLiteral("c"), QString());
    espera_erro(
        [&] {
            b().definir_status_varias({a, 99, c}, QStringLiteral("Pago no Cartão"));
        },
        MSG_NAO_ENCONTRADA, "id inexistente no meio");
    // The bulk change is not undone as a whole: a had its new status before 99 failed, and it
    // keeps it.
    EXPECT_EQ(texto(a, "status"), QStringLiteral("Pago no Cartão")) << "as anteriores ficam aplicadas";
    EXPECT_EQ(texto(c, "status"), QStringLiteral("Pendente")) << "as seguintes não são tocadas";

    b().definir_status_varias({a, c}, QStringLiteral("Pendente"));
    EXPECT_EQ(texto(a, "status"), QStringLiteral("Pendente"));
}

// Unlike the bulk status change, this one goes on past an id that fails, so a and c are both
// marked although each follows an unknown id.
TEST_F(StatusTeste, OkEmLotePulaAsQueFalham) {
    const qint64 a = nova(QStringLiteral("a"), QString());
    const qint64 c = nova(QStringLiteral("c"), QString());
    EXPECT_NO_THROW(b().definir_ok_varias({99, a, 98, c}));
    EXPECT_EQ(linha(a).inteiro(QStringLiteral("confirmado")), 1);
    EXPECT_EQ(linha(c).inteiro(QStringLiteral("confirmado")), 1);
    // The same call with false removes the marks; without that argument it sets them.
    b().definir_ok_varias({a, c}, false);
    EXPECT_EQ(linha(a).inteiro(QStringLiteral("confirmado")), 0);
    EXPECT_EQ(linha(c).inteiro(QStringLiteral("confirmado")), 0);
}

TEST_F(StatusTeste, AdiarUmMes) {
    const qint64 fim =
        nova(QStringLiteral("fim de mês"), QStringLiteral("2026-01-31"), QStringLiteral("Pago no Cartão"));
    // A stored time of day must not stop the date from being read. Only the date is written back,
    // and December carries over into the next year.
    const qint64 hora =
        nova(QStringLiteral("com hora"), QStringLiteral("2026-12-15T08:00:00"), QStringLiteral("Não vou pagar"));
    // Partly paid and without a due date: there is nothing to move, but the status and the payment
    // are still reset.
    const qint64 sem = nova(QStringLiteral("sem data"), QString(), QStringLiteral("Pendente"), 100, 0, 40);
    // The unknown id 77 is skipped without an error, and the rows after it are still postponed.
    b().adiar_despesas_um_mes({fim, 77, hora, sem});

    struct {
        const char* nome;
        qint64 id;
        const char* venc;
    } casos[] = {
        {"dia 31 vira fim de fevereiro", fim, "2026-02-28"},
        {"só a data, de dezembro para janeiro", hora, "2027-01-15"},
        {"sem data continua sem", sem, ""},
    };
    for (const auto& caso : casos) {
        const db::Linha l = linha(caso.id);
        EXPECT_EQ(l.texto(QStringLiteral("vencimento")), QString::fromLatin1(caso.venc)) << caso.nome;
        // A postponed expense is open again whatever it was before: the paid one and the "Não vou
        // pagar" one both return to Pendente with nothing paid.
        EXPECT_EQ(l.texto(QStringLiteral("status")), QStringLiteral("Pendente")) << caso.nome;
        EXPECT_DOUBLE_EQ(l.real(QStringLiteral("valor_pago")), 0) << caso.nome;
        EXPECT_TRUE(l.nulo(QStringLiteral("data_pagamento"))) << caso.nome;
    }
    // Postponing changes the rows in place; it does not leave the old month behind and add a new
    // one.
    EXPECT_EQ(contar(QStringLiteral("despesas")), 3);
}

TEST_F(StatusTeste, CopiarDespesa) {
    const qint64 id =
        b().adicionar_despesa(QStringLiteral("IPTU"), QStringLiteral("IPTU"), 300, 300, QStringLiteral("2026-01-31"),
                              QStringLiteral("Pago no Dinheiro"), QStringLiteral("Urgente"), 0.5, QString(), 1, 0, 1, 1,
                              QString(), 0, QStringLiteral("Conta Itaú"));
    b().definir_quem_pagou(id, QStringLiteral("Ana"));
    b().definir_ok_despesa(id, true);  // spawns the next occurrence (2026-02-28)
    // Taken after the OK mark has added its occurrence, so the difference below counts the two
    // copies alone.
    const qint64 antes = contar(QStringLiteral("despesas"));

    // The February occurrence already exists with the same name and date, yet a copy is still
    // made: copying does not look for a twin as the recurring step does.
    const qint64 copia = b().copiar_despesa(id);
    // With false the copy keeps the due date of the original instead of moving it one month on.
    const qint64 mesma_data = b().copiar_despesa(id, false);
    EXPECT_EQ(contar(QStringLiteral("despesas")), antes + 2);
    EXPECT_EQ(texto(copia, "vencimento"), QStringLiteral("2026-02-28"));
    EXPECT_EQ(texto(mesma_data, "vencimento"), QStringLiteral("2026-01-31"));
    const db::Linha c = linha(copia);
    EXPECT_EQ(c.texto(QStringLiteral("nome")), QStringLiteral("IPTU"));
    // The original is paid and confirmed, but the copy starts open and unpaid. What describes the
    // bill is kept (name, priority, interest, recurrence), and what describes its payment is
    // dropped.
    EXPECT_EQ(c.texto(QStringLiteral("status")), QStringLiteral("Pendente"));
    EXPECT_DOUBLE_EQ(c.real(QStringLiteral("valor_pago")), 0);
    EXPECT_DOUBLE_EQ(c.real(QStringLiteral("juros_dia")), 0.5);
    EXPECT_EQ(c.texto(QStringLiteral("prioridade")), QStringLiteral("Urgente"));
    EXPECT_EQ(c.inteiro(QStringLiteral("permanente")), 1);
    EXPECT_EQ(c.texto(QStringLiteral("conta_vinculada")), QString());
    EXPECT_EQ(c.texto(QStringLiteral("quem_pagou")), QString());
    EXPECT_EQ(c.inteiro(QStringLiteral("confirmado")), 0);

    espera_erro([&] { b().copiar_despesa(99); }, MSG_NAO_ENCONTRADA, "copiar inexistente");
}

TEST_F(StatusTeste, ExcluirRenumeraOsIds) {
    // Dense tables take the direct shift of the later rows; the others (left
    // with gaps, or a zero id, by something else) the general renumbering.
    struct {
        const char* nome;
        // Names follow the position in this list, not the id: with {1, 2, 5, 7}, d3 is stored
        // under id 5. After the delete the names therefore tell which row moved where.
        std::vector<qint64> ids;  // d1, d2, ... stored under these ids
        qint64 excluir;
        // The surviving rows in their old order. For {0, 1, 2} without id 1, d1 moves from 0 to 1
        // and d3 stays at 2.
        std::vector<const char*> restantes;  // in id order, ids 1..n
    } casos[] = {
        {"do meio", {1, 2, 3, 4, 5}, 3, {"d1", "d2", "d4", "d5"}},
        {"a primeira", {1, 2, 3}, 1, {"d2", "d3"}},
        {"a última", {1, 2, 3}, 3, {"d1", "d2"}},
        {"a única", {1}, 1, {}},
        {"id que não existe", {1, 2, 3}, 7, {"d1", "d2", "d3"}},
        {"tabela com buracos", {1, 2, 5, 7}, 2, {"d1", "d3", "d4"}},
        {"tabela com id zero", {0, 1, 2}, 1, {"d1", "d3"}},
    };
    for (const auto& caso : casos) {
        // Clears what the previous case left, including the extra row added by its last check.
        conn().executar(QStringLiteral("DELETE FROM despesas"));
        for (size_t k = 0; k < caso.ids.size(); ++k)
            conn().executar(QStringLiteral("INSERT INTO despesas (id, nome, categoria, valor_total, status, "
                                           "prioridade, criado_em, atualizado_em) "
                                           "VALUES (?, ?, 'Boleto', 10, 'Pendente', 'Média', '', '')"),
                            {caso.ids[k], QStringLiteral("d%1").arg(k + 1)});
        // An id that is not in the table raises no error and leaves the rows as they are.
        b().excluir_despesa(caso.excluir);
        std::vector<qint64> ids;
        std::vector<QString> nomes;
        for (const db::Linha& l : conn().consultar(QStringLiteral("SELECT id, nome FROM despesas ORDER BY id"))) {
            ids.push_back(l.inteiro(QStringLiteral("id")));
            nomes.push_back(l.texto(QStringLiteral("nome")));
        }
        // The expected ids are 1 to n without gaps. For the single row deleted, both vectors are
        // empty and still compare equal.
        std::vector<qint64> densos(caso.restantes.size());
        std::iota(densos.begin(), densos.end(), 1);
        EXPECT_EQ(ids, densos) << caso.nome;
        EXPECT_EQ(nomes, std::vector<QString>(caso.restantes.begin(), caso.restantes.end())) << caso.nome;
        // SQLite's automatic numbering would otherwise go on from the highest id it had reached.
        // After deleting 3 out of 1 to 5, the next expense must get 5 and not 6, so the counter
        // has to follow the renumbering.
        EXPECT_EQ(nova(QStringLiteral("nova"), QString()), static_cast<qint64>(caso.restantes.size()) + 1)
            << caso.nome << ": a próxima despesa recebe n + 1";
    }
}

TEST_F(StatusTeste, DespesaSimilar) {
    // The earlier of two identical rows; when several match, the search must return this one.
    const qint64 id = nova(QStringLiteral("Mercado"), QStringLiteral("2026-06-01"), QStringLiteral("Pendente"), 52.30);
    nova(QStringLiteral("Mercado"), QStringLiteral("2026-06-01"), QStringLiteral("Pendente"), 52.30);  // later twin
    // Puts NULL where the card is absent, so that the first case checks that it matches the empty
    // text passed in.
    conn().executar(QStringLiteral("UPDATE despesas SET cartao_nome = NULL"));
    struct {
        const char* nome;
        const char* despesa;
        const char* categoria;
        // The limit is one cent around the stored 52.30: 52.309 is 0.009 away and matches, 52.311
        // is 0.011 away and does not.
        double valor;
        const char* venc;
        const char* cartao;
        bool acha;
    } casos[] = {
        {"igual, cartão ausente igual a vazio", "Mercado", "Boleto", 52.30, "2026-06-01", "", true},
        {"diferença abaixo de um centavo", "Mercado", "Boleto", 52.309, "2026-06-01", "", true},
        {"diferença acima de um centavo", "Mercado", "Boleto", 52.311, "2026-06-01", "", false},
        {"outro nome", "mercado", "Boleto", 52.30, "2026-06-01", "", false},
        {"outra categoria", "Mercado", "Cartão", 52.30, "2026-06-01", "", false},
        {"outra data", "Mercado", "Boleto", 52.30, "2026-06-02", "", false},
        {"outro cartão", "Mercado", "Boleto", 52.30, "2026-06-01", "Visa", false},
    };
    for (const auto& caso : casos) {
        const auto achado =
            b().despesa_existe_similar(QString::fromUtf8(caso.despesa), QString::fromUtf8(caso.categoria), caso.valor,
                                       QString::fromUtf8(caso.venc), QString::fromUtf8(caso.cartao));
        // Each failing case differs from the stored row in one field, so one mismatch is enough to
        // reject it. Upper and lower case count too: "mercado" is another name.
        EXPECT_EQ(achado.has_value(), caso.acha) << caso.nome;
        if (caso.acha) {
            EXPECT_EQ(*achado, id) << caso.nome << ": o primeiro";
        }
    }
}

TEST_F(StatusTeste, InvestimentoEMovimentacaoSimilares) {
    // The ticker is stored as NULL, which must match an empty ticker in the search but not a given
    // one such as "CDBX".
    conn().executar(
        QStringLiteral("INSERT INTO investimentos (tipo, nome, ticker, valor_aplicado, data_aplicacao, "
                       "criado_em) VALUES ('CDB', 'CDB Banco X', NULL, 1000, '2026-03-01', '')"));
    conn().executar(
        QStringLiteral("INSERT INTO movimentacoes (tipo, descricao, valor, data_movimento, criado_em) "
                       "VALUES ('Transferência entre contas', 'Para poupança', 250, '2026-05-02', '')"));
    // 1000.004 is within a cent of the 1000 stored, so it counts as the same investment.
    EXPECT_EQ(b().investimento_existe_similar(QStringLiteral("CDB Banco X"), QStringLiteral("CDB"), QString(), 1000.004,
                                              QStringLiteral("2026-03-01")),
              std::optional<qint64>(1));
    EXPECT_FALSE(b().investimento_existe_similar(QStringLiteral("CDB Banco X"), QStringLiteral("CDB"),
                                                 QStringLiteral("CDBX"), 1000, QStringLiteral("2026-03-01")));
    // The amount has some leeway but the date has none: one day later is another investment.
    EXPECT_FALSE(b().investimento_existe_similar(QStringLiteral("CDB Banco X"), QStringLiteral("CDB"), QString(), 1000,
                                                 QStringLiteral("2026-03-02")));
    // The same leeway applies to transfers: 249.995 is half a cent from the 250 stored.
    EXPECT_EQ(b().movimentacao_existe_similar(QStringLiteral("Para poupança"), 249.995, QStringLiteral("2026-05-02"),
                                              QStringLiteral("Transferência entre contas")),
              std::optional<qint64>(1));
    // An empty type does not mean any type: everything else matches here, and the result is still
    // empty.
    EXPECT_FALSE(
        b().movimentacao_existe_similar(QStringLiteral("Para poupança"), 250, QStringLiteral("2026-05-02"), QString()));
    EXPECT_FALSE(b().movimentacao_existe_similar(QStringLiteral("Para poupança"), 251, QStringLiteral("2026-05-02"),
                                                 QStringLiteral("Transferência entre contas")));
}

}  // namespace
}  // namespace ourivel::teste
