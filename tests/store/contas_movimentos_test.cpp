// Money moving between accounts: transfers, cash withdrawals, scheduled
// credits at opening, balance anchors and the ledger listings.
#include "apoio_banco.h"

#include "common/erro.h"

#include <functional>

using namespace ourivel;
using namespace ourivel::teste;

namespace {

// Account names are the person and the bank joined by " - ", which is how the accounts added in
// SetUp are found again. Lookups are exact, so a change in that format breaks these tests.
const QString ANA = QStringLiteral("Ana - Nubank");
const QString BIA = QStringLiteral("Bia - Inter");

class MovimentosTeste : public BancoTeste {
protected:
    // A fatal failure in the base SetUp only returns from that function, so it has to be checked
    // here before the database is used. The balances of 100 and 20 are the basis of the totals
    // expected below, such as 120.
    void SetUp() override {
        BancoTeste::SetUp();
        if (HasFatalFailure()) return;
        b().adicionar_saldo(QStringLiteral("Ana"), QStringLiteral("Nubank"), QStringLiteral("Banco"), 100);
        b().adicionar_saldo(QStringLiteral("Bia"), QStringLiteral("Inter"), QStringLiteral("Banco"), 20);
    }
    // Picks by id and not by date, since several entries can share the same day.
    std::optional<db::Linha> ultima_entrada() {
        return conn().consultar_um(QStringLiteral("SELECT * FROM movimentacoes ORDER BY id DESC LIMIT 1"));
    }
    double saldo(const QString& nome) { return b().saldo_disponivel(nome); }
};

}  // namespace

TEST_F(MovimentosTeste, TransferenciaAteOSaldoComFolgaDeUmDecimoDeMilesimo) {
    // The excess is added to a balance of 100: 100.00005 must pass as rounding noise and 100.01
    // must be refused, so the limit lies below one cent.
    const struct {
        const char* nome;
        double excesso;  // over the source balance
        bool aceita;
    } casos[] = {
        {"exatamente o saldo", 0, true},
        {"saldo mais 0,00005", 0.00005, true},
        {"saldo mais 0,01", 0.01, false},
    };
    for (const auto& caso : casos) {
        // Both balances are put back in each round, because an accepted transfer empties the
        // source and the next case would start from the wrong amount.
        b().atualizar_saldo(b().obter_saldo_por_nome(ANA)->inteiro("id"), "Ana", "Nubank", "Banco", 100);
        b().atualizar_saldo(b().obter_saldo_por_nome(BIA)->inteiro("id"), "Bia", "Inter", "Banco", 20);
        const double valor = 100 + caso.excesso;
        try {
            b().transferir_saldo(ANA, BIA, valor);
            // Reached only when the transfer didn't throw, so it fails for a case that should have
            // been refused. The catch block holds the opposite check.
            EXPECT_TRUE(caso.aceita) << caso.nome;
            // The source isn't cut off at zero: 100 minus 100.00005 leaves -0.00005. The tolerance
            // is far smaller than that, so a balance of exactly 0 would fail.
            EXPECT_NEAR(saldo(ANA), -caso.excesso, 1e-12) << caso.nome;
            EXPECT_NEAR(saldo(BIA), 20 + valor, 1e-9) << caso.nome;
        } catch (const Erro& e) {
            EXPECT_FALSE(caso.aceita) << caso.nome;
            EXPECT_EQ(e.mensagem(), QStringLiteral("Saldo insuficiente em Ana - Nubank. Disponível: R$ 100,00"))
                << caso.nome;
            EXPECT_DOUBLE_EQ(saldo(ANA), 100) << caso.nome;
        }
    }
}

TEST_F(MovimentosTeste, TransferenciaRegistraAEntradaComDataEHora) {
    // The seconds are set to 59 to show that the note drops them: it must say 09:05, not 09:06.
    relogio::fixar(QDateTime(QDate(2026, 6, 20), QTime(9, 5, 59)));
    // The spaces around both names must be trimmed before the lookup, and the entry below has to
    // carry the clean names.
    b().transferir_saldo(QStringLiteral(" Ana - Nubank "), QStringLiteral("Bia - Inter "), 30);
    auto e = ultima_entrada();
    EXPECT_EQ(e->texto("tipo"), QStringLiteral("Transferência entre contas"));
    EXPECT_EQ(e->texto("descricao"), QStringLiteral("Transferência de Ana - Nubank para Bia - Inter"));
    EXPECT_EQ(e->texto("origem"), ANA);
    EXPECT_EQ(e->texto("destino"), BIA);
    EXPECT_DOUBLE_EQ(e->real("valor"), 30);
    EXPECT_EQ(e->texto("observacao"), QStringLiteral("Transferência realizada em 20/06/2026 às 09:05"));
    EXPECT_DOUBLE_EQ(saldo(ANA), 70);
    EXPECT_DOUBLE_EQ(saldo(BIA), 50);
    // Moving money between two accounts leaves the total alone: 70 plus 50 is still 120.
    EXPECT_DOUBLE_EQ(escalar(QStringLiteral("SELECT saldo_total FROM historico")).toDouble(), 120);

    // A note given by the caller takes the place of the automatic text with date and time.
    b().transferir_saldo(BIA, ANA, 5, QStringLiteral("aluguel"));
    EXPECT_EQ(ultima_entrada()->texto("observacao"), QStringLiteral("aluguel"));
}

TEST_F(MovimentosTeste, RetiradaEmDinheiroSaiDoAplicativo) {
    // The note is trimmed before it joins the fixed text, and an empty one is replaced by "sem
    // observação" so the sentence never ends in a bare colon.
    const struct {
        const char* nome;
        const char* nota;
        const char* observacao;
    } casos[] = {
        {"com nota", "  feira ", "Retirada da conta em dinheiro para: feira"},
        {"sem nota", "", "Retirada da conta em dinheiro para: sem observação"},
    };
    // Withdrawals add up across the cases, so the expected balance goes from 100 to 90 and then to
    // 80.
    double esperado = 100;
    for (const auto& caso : casos) {
        b().sacar_em_dinheiro(ANA, 10, QString::fromUtf8(caso.nota));
        esperado -= 10;
        EXPECT_DOUBLE_EQ(saldo(ANA), esperado) << caso.nome;
        const auto e = ultima_entrada();
        EXPECT_EQ(e->texto("tipo"), QStringLiteral("Retirada em dinheiro")) << caso.nome;
        EXPECT_EQ(e->texto("descricao"), QStringLiteral("Retirada em dinheiro de Ana - Nubank")) << caso.nome;
        EXPECT_EQ(e->texto("origem"), ANA) << caso.nome;
        EXPECT_EQ(e->texto("destino"), QStringLiteral("Fora do aplicativo")) << caso.nome;
        EXPECT_EQ(e->texto("observacao"), QString::fromUtf8(caso.observacao)) << caso.nome;
    }
    EXPECT_EQ(contar("saldos"), 2);  // no cash account receives it
}

TEST_F(MovimentosTeste, TransferenciasERetiradasRecusadasNaoMexemEmNada) {
    // Counted after SetUp, so the check doesn't depend on whether adding the accounts wrote
    // entries of its own.
    const qint64 entradas = contar("movimentacoes");
    // The messages fix the order of the checks: missing account, same account, amount, existence,
    // balance. X to Y with 0 complains about the amount though neither account exists, and with 1
    // about the source. The same-account check ignores case, accents and outer spaces, while the
    // lookup doesn't ignore case, so "ana - nubank" isn't found.
    const struct {
        const char* nome;
        std::function<void()> acao;
        const char* mensagem;
    } casos[] = {
        {"sem origem", [&] { b().transferir_saldo(" ", BIA, 1); }, "Escolha a conta de origem."},
        {"sem destino", [&] { b().transferir_saldo(ANA, "", 1); }, "Escolha a conta de destino."},
        // Neither account exists: the same-account check comes before the lookup.
        {"mesma conta sem caixa", [&] { b().transferir_saldo("Zé - Caixa", "ze - caixa ", 1); },
         "Não é possível transferir para a mesma conta."},
        {"mesma conta antes do valor", [&] { b().transferir_saldo(ANA, ANA, 0); },
         "Não é possível transferir para a mesma conta."},
        {"valor zero", [&] { b().transferir_saldo("X", "Y", 0); }, "Valor precisa ser maior que zero."},
        {"valor negativo", [&] { b().transferir_saldo(ANA, BIA, -5); }, "Valor precisa ser maior que zero."},
        {"origem inexistente", [&] { b().transferir_saldo("X", "Y", 1); }, "Conta de origem não encontrada."},
        {"origem com outra caixa", [&] { b().transferir_saldo("ana - nubank", BIA, 1); },
         "Conta de origem não encontrada."},
        {"destino inexistente", [&] { b().transferir_saldo(ANA, "Y", 1); }, "Conta de destino não encontrada."},
        {"saldo insuficiente", [&] { b().transferir_saldo(BIA, ANA, 20.02); },
         "Saldo insuficiente em Bia - Inter. Disponível: R$ 20,00"},
        {"retirada sem origem", [&] { b().sacar_em_dinheiro("", 1); }, "Escolha a conta de origem."},
        {"retirada sem valor", [&] { b().sacar_em_dinheiro(ANA, 0); }, "Valor precisa ser maior que zero."},
        {"retirada de conta inexistente", [&] { b().sacar_em_dinheiro("X", 1); }, "Conta de origem não encontrada."},
        {"retirada acima do saldo", [&] { b().sacar_em_dinheiro(BIA, 21); },
         "Saldo insuficiente em Bia - Inter. Disponível: R$ 20,00"},
    };
    for (const auto& caso : casos) {
        try {
            caso.acao();
            // Runs only if the action returned normally; without it, a call that was wrongly
            // accepted could go unnoticed.
            ADD_FAILURE() << caso.nome << ": não recusou";
        } catch (const Erro& e) {
            EXPECT_EQ(e.mensagem(), QString::fromUtf8(caso.mensagem)) << caso.nome;
        }
        // Checked after each case and not once at the end, so a refusal that moved money is
        // reported under its own name.
        EXPECT_DOUBLE_EQ(saldo(ANA), 100) << caso.nome;
        EXPECT_DOUBLE_EQ(saldo(BIA), 20) << caso.nome;
        EXPECT_EQ(contar("movimentacoes"), entradas) << caso.nome;
    }
}

TEST_F(MovimentosTeste, SaldoNaDataPelaUltimaAncoraAteAData) {
    const qint64 ana = b().obter_saldo_por_nome(ANA)->inteiro("id");
    const qint64 bia = b().obter_saldo_por_nome(BIA)->inteiro("id");
    const QString ancora = QStringLiteral(
        "INSERT INTO saldo_historico (saldo_id, data, valor, fonte, criado_em) VALUES (?, ?, ?, 'extrato', 'x')");
    // The newer anchor goes in before the older one, so a rule that trusted insertion order would
    // pick the wrong one.
    conn().executar(ancora, {ana, QStringLiteral("2026-03-31"), 1000.0});
    conn().executar(ancora, {ana, QStringLiteral("2022-01-31"), 200.0});
    // Belongs to the other account and is older than both of Ana's. If the account were ignored,
    // the query for 2021-12-31 would answer 5 and not her current 100.
    conn().executar(ancora, {bia, QStringLiteral("2020-01-01"), 5.0});

    const struct {
        const char* nome;
        const char* data;
        double valor;
        const char* data_ancora;  // nullptr: no anchor, current balance
    } casos[] = {
        {"entre as duas", "2024-07-01", 200, "2022-01-31"},
        {"no dia da mais nova", "2026-03-31", 1000, "2026-03-31"},
        {"depois das duas", "2026-06-20", 1000, "2026-03-31"},
        {"antes das duas", "2021-12-31", 100, nullptr},
    };
    for (const auto& caso : casos) {
        // Returns the value with the date of the anchor it came from. The date is empty when no
        // anchor is old enough and the current balance is used.
        const auto [valor, data] = b().saldo_na_data(ana, QString::fromUtf8(caso.data));
        EXPECT_DOUBLE_EQ(valor, caso.valor) << caso.nome;
        if (caso.data_ancora)
            EXPECT_EQ(data, std::optional<QString>(QString::fromUtf8(caso.data_ancora))) << caso.nome;
        else
            EXPECT_FALSE(data.has_value()) << caso.nome;
    }

    // The listing runs from oldest to newest, the reverse of the order in which the rows were
    // inserted.
    QStringList datas;
    for (const auto& l : b().listar_saldo_historico(ana)) datas << l.texto("data");
    EXPECT_EQ(datas, (QStringList{"2022-01-31", "2026-03-31"}));

    // A deleted account keeps its anchors; without one, the balance reads 0.
    b().excluir_saldo(ana);
    EXPECT_EQ(contar("saldo_historico"), 3);
    EXPECT_EQ(b().saldo_na_data(ana, QStringLiteral("2021-01-01")), (std::pair<double, std::optional<QString>>{0.0, {}}));
}

// ---------------------------------------------------------------- scheduled payments

namespace {

class ProgramadoTeste : public MovimentosTeste {
protected:
    // Writes the schedule straight into the account row and credits nothing by itself; the credit
    // happens when reabrir() opens the database again. The account is matched by its exact name,
    // so a wrong name would update no row.
    void programar(const QString& conta, double valor, const QString& data, const QVariant& descricao,
                   int ativo = 1) {
        conn().executar(QStringLiteral("UPDATE saldos SET proximo_pagamento_ativo = ?, proximo_pagamento_valor = ?, "
                                       "proximo_pagamento_data = ?, proximo_pagamento_descricao = ? WHERE nome = ?"),
                        {ativo, valor, data, descricao, conta});
    }
    QString data_programada(const QString& conta) {
        return b().obter_saldo_por_nome(conta)->texto("proximo_pagamento_data");
    }
    // Counts by entry type, so it sees only scheduled credits and not other entries of the
    // account.
    qint64 creditos() {
        return escalar(QStringLiteral("SELECT count(*) FROM movimentacoes WHERE tipo = 'Pagamento programado'"))
            .toLongLong();
    }
};

}  // namespace

TEST_F(ProgramadoTeste, UmMesPorAberturaAteFicarNoFuturo) {
    programar(ANA, 1000, QStringLiteral("2026-03-10"), QStringLiteral("  Salário "));

    // Each opening credits a single overdue month and moves the date on by one. From 10 March,
    // with today at 20 June, that takes four openings, and the last leaves the date at 10 July.
    const char* datas[] = {"2026-04-10", "2026-05-10", "2026-06-10", "2026-07-10"};
    for (size_t i = 0; i < 4; ++i) {
        reabrir();
        EXPECT_EQ(data_programada(ANA), QString::fromUtf8(datas[i])) << "abertura " << i + 1;
        EXPECT_DOUBLE_EQ(saldo(ANA), 100 + 1000.0 * static_cast<double>(i + 1)) << "abertura " << i + 1;
    }
    // The date now lies in the future, so a fifth opening must change nothing: the balance stays
    // at 100 plus 4 times 1000.
    reabrir();
    EXPECT_EQ(data_programada(ANA), QStringLiteral("2026-07-10"));
    EXPECT_DOUBLE_EQ(saldo(ANA), 4100);
    EXPECT_EQ(creditos(), 4);

    // The description is trimmed and used twice, alone as the origin and joined with the account
    // name as the text of the entry.
    const auto e = ultima_entrada();
    EXPECT_EQ(e->texto("descricao"), QStringLiteral("Salário -- Ana - Nubank"));
    EXPECT_EQ(e->texto("origem"), QStringLiteral("Salário"));
    EXPECT_EQ(e->texto("destino"), ANA);
    EXPECT_DOUBLE_EQ(e->real("valor"), 1000);
    EXPECT_EQ(e->texto("observacao"), QStringLiteral("Creditado automaticamente (próximo pagamento programado)."));
    // The credits also reach the history total: 4100 in this account plus the 20 in the other.
    EXPECT_DOUBLE_EQ(escalar(QStringLiteral("SELECT saldo_total FROM historico")).toDouble(), 4120);
}

TEST_F(ProgramadoTeste, FimDeMesContinuaNoFimDoMes) {
    // Passing a null description tests the fallback as well: the entry must then use "Pagamento
    // programado" both as origin and in its text.
    programar(ANA, 10, QStringLiteral("2026-01-31"), QVariant());
    reabrir();
    EXPECT_EQ(data_programada(ANA), QStringLiteral("2026-02-28"));
    reabrir();
    // After 28 February the date returns to the 31st. Adding a month to the 28th alone would give
    // 28 March, so a payment at the end of a month has to be treated as such.
    EXPECT_EQ(data_programada(ANA), QStringLiteral("2026-03-31"));
    EXPECT_EQ(ultima_entrada()->texto("descricao"), QStringLiteral("Pagamento programado -- Ana - Nubank"));
    EXPECT_EQ(ultima_entrada()->texto("origem"), QStringLiteral("Pagamento programado"));
}

TEST_F(ProgramadoTeste, PagamentosQueNaoSaoCreditados) {
    // Each case breaks one condition and keeps the others valid, such as an amount under half a
    // cent, a date one day ahead, or a date not in ISO form.
    const struct {
        const char* nome;
        double valor;
        const char* data;
        int ativo;
    } casos[] = {
        {"valor zero fica devido", 0, "2026-06-01", 1},
        {"resíduo abaixo de meio centavo", 0.004, "2026-06-01", 1},
        {"desligado", 50, "2026-06-01", 0},
        {"no futuro", 50, "2026-06-21", 1},
        {"sem data", 50, "", 1},
        {"data ilegível", 50, "01/06/2026", 1},
    };
    for (const auto& caso : casos) {
        // All four schedule columns are overwritten, so nothing is left from the case before. The
        // balance needs no reset, since none of these payments may be credited.
        programar(ANA, caso.valor, QString::fromUtf8(caso.data), QStringLiteral("x"), caso.ativo);
        reabrir();
        EXPECT_DOUBLE_EQ(saldo(ANA), 100) << caso.nome;
        // The date must stay exactly as written, even when it can't be read. Moving it on would
        // lose a payment that is still owed.
        EXPECT_EQ(data_programada(ANA), QString::fromUtf8(caso.data)) << caso.nome;
        EXPECT_EQ(creditos(), 0) << caso.nome;
    }
    // Due today is credited.
    programar(ANA, 50, QStringLiteral("2026-06-20"), QStringLiteral("x"));
    reabrir();
    // None of the cases above changed the 100, so a single credit of 50 gives 150.
    EXPECT_DOUBLE_EQ(saldo(ANA), 150);
}

// ---------------------------------------------------------------- ledger

namespace {

class ExtratoTeste : public BancoTeste {
protected:
    // Inserts directly into the table so a test can choose both the movement date and the creation
    // time. An absent movement date goes in as an empty text, not as NULL.
    void inserir(const char* tipo, const char* descricao, const char* data, const char* criado,
                 const char* observacao = "") {
        conn().executar(QStringLiteral("INSERT INTO movimentacoes (tipo, descricao, data_movimento, criado_em, "
                                       "observacao) VALUES (?, ?, ?, ?, ?)"),
                        {QString::fromUtf8(tipo), QString::fromUtf8(descricao), QString::fromUtf8(data),
                         QString::fromUtf8(criado), QString::fromUtf8(observacao)});
    }
    // Reduces rows to their descriptions, so one list comparison checks both which rows came back
    // and in what order.
    static QStringList descricoes(const std::vector<db::Linha>& linhas) {
        QStringList saida;
        for (const auto& l : linhas) saida << l.texto("descricao");
        return saida;
    }
};

}  // namespace

TEST_F(ExtratoTeste, FiltroPeriodoOrdemELimite) {
    // The rows c, d and e all fall on 2 May at 10:00, so only the order of insertion can separate
    // them, and the later one must come first: e, d, c.
    inserir("Entrada de saldo", "a", "2026-05-01", "2026-05-01T08:00:00");
    inserir("Transferência entre contas", "b", "2026-05-03", "2026-05-01T09:00:00");
    inserir("Retirada em dinheiro", "c", "", "2026-05-02T10:00:00", "para a FEIRA");
    inserir("Entrada de saldo", "d", "2026-05-02", "2026-05-02T10:00:00");
    inserir("Entrada de saldo", "e", "2026-05-02", "2026-05-02T10:00:00");
    inserir("Entrada de saldo", "50% off", "2026-04-30", "2026-04-30T10:00:00");

    using Datas = std::optional<QString>;
    // Absent dates and empty texts both mean no bound. The filter ignores case and outer spaces,
    // and it looks in the type and in the note: "TRANSF" finds b by its type and "feira" finds c
    // by its note.
    const struct {
        const char* nome;
        int limite;
        const char* filtro;
        Datas inicio;
        Datas fim;
        QStringList esperado;
    } casos[] = {
        // c has no movement date and falls on its creation date.
        {"todas, mais novas primeiro", 0, "", {}, {}, {"b", "e", "d", "c", "a", "50% off"}},
        {"limite", 2, "", {}, {}, {"b", "e"}},
        {"filtro no tipo sem caixa", 0, "TRANSF", {}, {}, {"b"}},
        {"filtro nos detalhes", 0, "feira", {}, {}, {"c"}},
        {"filtro com espaços", 0, "  feira ", {}, {}, {"c"}},
        {"início e fim inclusivos", 0, "", QString("2026-05-01"), QString("2026-05-02"), {"e", "d", "c", "a"}},
        {"só o fim", 0, "", {}, QString("2026-04-30"), {"50% off"}},
        {"filtro e período", 0, "entrada", QString("2026-05-02"), {}, {"e", "d"}},
        {"datas vazias não filtram", 3, "", QString(""), QString(""), {"b", "e", "d"}},
    };
    for (const auto& caso : casos)
        EXPECT_EQ(descricoes(b().listar_movimentacoes(caso.limite, QString::fromUtf8(caso.filtro), caso.inicio,
                                                      caso.fim)),
                  caso.esperado)
            << caso.nome;

    // A negative limit returns all six rows here.
    EXPECT_EQ(b().listar_movimentacoes(-1).size(), 6u);
    {
        // One transaction covers the 130 inserts and is confirmed before the listing runs.
        db::Transacao t(conn());
        for (int i = 0; i < 130; ++i) inserir("Entrada de saldo", "x", "2026-01-01", "2026-01-01T00:00:00");
        t.confirmar();
    }
    // The table now holds 136 rows, so a limit of 0 doesn't mean unlimited: it stops at 120.
    EXPECT_EQ(b().listar_movimentacoes(0).size(), 120u);
}

TEST_F(ExtratoTeste, MovimentosDeInvestimentos) {
    inserir("Aplicação em investimento", "Aplicação em CDB", "2026-05-01", "2026-05-01T08:00:00");
    inserir("Resgate de investimento", "Resgate de CDB", "2026-05-02", "2026-05-02T08:00:00");
    inserir("Importação - Investimentos", "compra", "2026-05-03", "2026-05-03T08:00:00");
    // Its type says nothing about investments, so it can only be listed because of its
    // description. The transfer below has no such word in either field and must stay out.
    inserir("Entrada de saldo", "aplicação automática", "2026-05-04", "2026-05-04T08:00:00");
    inserir("Transferência entre contas", "Transferência de A para B", "2026-05-05", "2026-05-05T08:00:00");
    inserir("Provento recebido", "resgate antecipado", "2026-05-06", "2026-05-06T08:00:00");

    EXPECT_EQ(descricoes(b().listar_movimentacoes_investimentos()),
              (QStringList{"resgate antecipado", "aplicação automática", "compra", "Resgate de CDB",
                           "Aplicação em CDB"}));
    // The limit must count matching rows only. The transfer of 5 May lies between the two expected
    // rows, so cutting to two before filtering would return just one.
    EXPECT_EQ(descricoes(b().listar_movimentacoes_investimentos(2)),
              (QStringList{"resgate antecipado", "aplicação automática"}));
}

TEST_F(ExtratoTeste, FalhaAoGravarEntradaNaoDesfazOMovimento) {
    b().adicionar_saldo(QStringLiteral("Ana"), QStringLiteral("Nubank"), QStringLiteral("Banco"), 100);
    b().adicionar_saldo(QStringLiteral("Bia"), QStringLiteral("Inter"), QStringLiteral("Banco"), 0);
    // Any insert into the ledger now fails inside the engine.
    conn().executar_script(QStringLiteral("CREATE TRIGGER sem_extrato BEFORE INSERT ON movimentacoes "
                                          "BEGIN SELECT RAISE(ABORT, 'extrato indisponível'); END"));
    // Counted once both accounts exist, so entries from creating them can't be taken for one from
    // the transfer.
    const qint64 entradas = contar("movimentacoes");

    // The call must not throw even though its ledger entry is refused: the 40 moves anyway, and
    // only the record of it is missing.
    b().transferir_saldo(ANA, BIA, 40);

    EXPECT_DOUBLE_EQ(b().saldo_disponivel(ANA), 60);
    EXPECT_DOUBLE_EQ(b().saldo_disponivel(BIA), 40);
    EXPECT_EQ(contar("movimentacoes"), entradas);
    // The refused insert must not leave a transaction open, or later writes on this connection
    // would end up inside it.
    EXPECT_EQ(conn().profundidade(), 0);
}
