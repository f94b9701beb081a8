// Dividends: crediting the lots held on the event's day once, the events that
// come due later, and moving the dividend money of an account.
#include "store/investimentos_apoio.h"

#include "market/coleta_online.h"

using namespace ourivel;
using namespace ourivel::teste;

namespace cp = ourivel::col_proventos;

namespace {

// Dividend events are recorded against two lots of one ticker, and the tests follow the money into
// account balances, the movement log and the separate count of dividend money per account. An
// event whose day has come is credited as it is recorded. A future one waits for a reopening, a
// refresh or creditar_proventos_devidos, so the clock and the order of those calls decide the
// result. Snapshots of the database show that repeated or invalid events write nothing.
const QString STATUS_FONTE = QStringLiteral("Evento por cota/ação informado pela fonte");

// Both accounts hold MXRF11, but from different days, so the date of an event decides who is paid.
// The starting balances are 1000 for Ana and 500 for Bia.
class ProventosTeste : public InvestimentosTeste {
protected:
    void SetUp() override {
        InvestimentosTeste::SetUp();
        // A fatal failure inside the base SetUp only ends that function. Without this check the
        // lots would be added to a fixture that is not ready.
        if (HasFatalFailure()) return;
        // Ana's 100 units date from January 2025 and Bia's 50 from March, so a February event pays
        // Ana alone and an April one pays both.
        lote(QStringLiteral("FII"), QStringLiteral("MXRF11"), QStringLiteral("MXRF11"), 100, 1000,
             QStringLiteral("2025-01-10"), CONTA_ANA);
        lote(QStringLiteral("FII"), QStringLiteral("MXRF11"), QStringLiteral("MXRF11"), 50, 500,
             QStringLiteral("2025-03-05"), CONTA_BIA);
    }
    // The ticker is in lower case by default, so these calls also depend on it being normalised to
    // match the lots. One date serves as both record and payment date.
    bool provento(const QString& data, double valor, const QString& ticker = QStringLiteral("mxrf11")) {
        return b().registrar_provento(ticker, QStringLiteral("Maxi Renda"), data, data, valor, STATUS_FONTE,
                                      QStringLiteral("Yahoo Finance"));
    }
    // Looks up by payment date alone, whatever the ticker, so a test using it needs one event per
    // date.
    std::optional<db::Linha> evento(const QString& data) {
        return conn().consultar_um(QStringLiteral("SELECT * FROM proventos WHERE data_pagamento = ?"), {data});
    }
    // Counts credits, not events: an event that pays two accounts adds two movements.
    qint64 recebidos() {
        return escalar(QStringLiteral("SELECT count(*) FROM movimentacoes WHERE tipo = 'Provento recebido'"))
            .toLongLong();
    }
};

}  // namespace

// True means a new event was recorded. An event that matches one already stored returns false and
// pays nothing.
TEST_F(ProventosTeste, CreditaOsLotesDaDataUmaVez) {
    EXPECT_TRUE(provento(QStringLiteral("2025-02-14"), 0.10));
    EXPECT_FALSE(provento(QStringLiteral("2025-02-14"), 0.10)) << "o mesmo evento de novo";
    // 0.10005 differs from 0.10 by 0.00005, below the tolerance of 0.0001, so a source that rounds
    // differently does not cause a second payment.
    EXPECT_FALSE(provento(QStringLiteral("2025-02-14"), 0.10005)) << "a menos de um décimo de milésimo";
    // 100 units at 0.10 add 10 to 1000.
    EXPECT_NEAR(saldo(CONTA_ANA), 1010, 1e-9);
    EXPECT_EQ(saldo(CONTA_BIA), 500) << "o lote de B é de depois do evento";
    const auto e = evento(QStringLiteral("2025-02-14"));
    EXPECT_EQ(e->texto(cp::TICKER), QStringLiteral("MXRF11"));
    EXPECT_EQ(e->texto(cp::CONTA_DESTINO), CONTA_ANA);
    EXPECT_EQ(e->inteiro(cp::CREDITADO_SALDO), 1);
    EXPECT_EQ(e->texto(cp::STATUS), STATUS_FONTE);
    EXPECT_EQ(e->texto(cp::CRIADO_POR), QStringLiteral("Ana"));
    // The highest id is the movement just written for this credit. It has the ticker as origin and
    // the credited account as destination.
    const auto m = conn().consultar_um(QStringLiteral("SELECT * FROM movimentacoes ORDER BY id DESC LIMIT 1"));
    EXPECT_EQ(m->texto(col_movimentacoes::TIPO), QStringLiteral("Provento recebido"));
    EXPECT_EQ(m->texto(col_movimentacoes::DESCRICAO), QStringLiteral("Provento de MXRF11"));
    EXPECT_NEAR(m->real(col_movimentacoes::VALOR), 10, 1e-9);
    EXPECT_EQ(m->texto(col_movimentacoes::ORIGEM), QStringLiteral("MXRF11"));
    EXPECT_EQ(m->texto(col_movimentacoes::DESTINO), CONTA_ANA);
    EXPECT_EQ(m->texto(col_movimentacoes::REFERENCIA), QStringLiteral("MXRF11"));
    EXPECT_EQ(m->texto(col_movimentacoes::OBSERVACAO),
              QStringLiteral("Provento creditado automaticamente em Ana - Nubank. Valor por cota/ação: R$ 0,10 | Data: "
                             "14/02/2025"));

    // Both lots on a later day; a lot whose account no longer exists is not
    // credited, and not named among the accounts credited.
    lote(QStringLiteral("FII"), QStringLiteral("MXRF11"), QStringLiteral("MXRF11"), 30, 300,
         QStringLiteral("2025-01-02"), QStringLiteral("Carla - Itaú"));
    // Ana gets 100 × 0.10 = 10 and Bia 50 × 0.10 = 5. Carla's 30 units are held on that day too,
    // but there is no account to receive the money.
    EXPECT_TRUE(provento(QStringLiteral("2025-04-14"), 0.10));
    EXPECT_NEAR(saldo(CONTA_ANA), 1020, 1e-9);
    EXPECT_NEAR(saldo(CONTA_BIA), 505, 1e-9);
    EXPECT_EQ(evento(QStringLiteral("2025-04-14"))->texto(cp::CONTA_DESTINO),
              QStringLiteral("Ana - Nubank, Bia - Inter"));
    // One movement from February and two from April.
    EXPECT_EQ(recebidos(), 3);

    // Fetching the same five years again changes nothing.
    const auto antes = retrato(conn());
    // The return values are ignored on purpose, since the comparison of snapshots covers more than
    // they could.
    provento(QStringLiteral("2025-02-14"), 0.10);
    provento(QStringLiteral("2025-04-14"), 0.10);
    EXPECT_EQ(retrato(conn()), antes);
}

TEST_F(ProventosTeste, EventoSemValorOuSemTickerIgnorado) {
    // Taken before the refused calls, so that it proves they left no trace, not even an event
    // without credit.
    const auto antes = retrato(conn());
    EXPECT_FALSE(provento(QStringLiteral("2025-02-14"), 0));
    EXPECT_FALSE(provento(QStringLiteral("2025-02-14"), -0.1));
    EXPECT_FALSE(provento(QStringLiteral("2025-02-14"), 0.1, QStringLiteral("  ")));
    EXPECT_EQ(retrato(conn()), antes);
    // An empty payment date takes the record date.
    EXPECT_TRUE(
        b().registrar_provento(QStringLiteral("MXRF11"), QString(), QStringLiteral("2025-02-14"), QString(), 0.1));
    // These are the defaults when the caller gives neither status nor source.
    EXPECT_EQ(evento(QStringLiteral("2025-02-14"))->texto(cp::STATUS), QStringLiteral("Previsto"));
    EXPECT_EQ(evento(QStringLiteral("2025-02-14"))->texto(cp::FONTE), QStringLiteral("online"));
}

// An event announced before its day is credited once that day has come: at the
// next opening or refresh, and never again.
TEST_F(ProventosTeste, EventoFuturoCreditadoQuandoChegaODia) {
    // The clock stands at 2026-06-20, one day earlier. The event is accepted and stored, but
    // marked as not credited.
    EXPECT_TRUE(provento(QStringLiteral("2026-06-21"), 0.10));
    EXPECT_EQ(evento(QStringLiteral("2026-06-21"))->inteiro(cp::CREDITADO_SALDO), 0);
    EXPECT_EQ(saldo(CONTA_ANA), 1000);
    // Asking for due dividends a day early credits nothing, and neither does the reopening after
    // it.
    EXPECT_EQ(b().creditar_proventos_devidos(), 0);
    reabrir();
    EXPECT_EQ(saldo(CONTA_ANA), 1000) << "ainda não é o dia";

    // Any time on the day is enough: the event is due from its date, not from a full day later.
    relogio::fixar(QDateTime(QDate(2026, 6, 21), QTime(8, 0)));
    reabrir();
    EXPECT_NEAR(saldo(CONTA_ANA), 1010, 1e-9);
    EXPECT_NEAR(saldo(CONTA_BIA), 505, 1e-9);
    const auto e = evento(QStringLiteral("2026-06-21"));
    EXPECT_EQ(e->inteiro(cp::CREDITADO_SALDO), 1);
    EXPECT_EQ(e->texto(cp::CONTA_DESTINO), QStringLiteral("Ana - Nubank, Bia - Inter"));
    // 1010 + 505 = 1515, so the day's history entry already includes the credit. Had it been
    // written before the crediting, it would show 1500.
    EXPECT_NEAR(escalar(QStringLiteral("SELECT saldo_total FROM historico WHERE data = '2026-06-21'")).toDouble(), 1515,
                1e-9);

    // Three paths lead to crediting: reopening, the direct call and the online refresh. None of
    // them may pay an event already marked as credited.
    reabrir();
    EXPECT_EQ(b().creditar_proventos_devidos(), 0);
    b().aplicar_atualizacao_online(ColetaOnline{}, AlcanceOnline::Tudo);
    EXPECT_NEAR(saldo(CONTA_ANA), 1010, 1e-9);
    EXPECT_EQ(recebidos(), 2);

    // The refresh credits one whose day came while the program was open.
    EXPECT_TRUE(provento(QStringLiteral("2026-06-22"), 0.20));
    // The program is not reopened here, so the refresh alone must notice that the day has come.
    relogio::fixar(QDateTime(QDate(2026, 6, 22), QTime(8, 0)));
    // The collection is empty and the scope is narrowed to Treasury and rates, yet the dividend is
    // credited: that step does not depend on what was fetched.
    const ResultadoAtualizacaoOnline r = b().aplicar_atualizacao_online(ColetaOnline{}, AlcanceOnline::TesouroSelicCdi);
    EXPECT_TRUE(r.erros.isEmpty());
    // 100 × 0.20 = 20 on top of 1010. Bia's lot accounts for the second of the two new movements.
    EXPECT_NEAR(saldo(CONTA_ANA), 1030, 1e-9);
    EXPECT_EQ(recebidos(), 4);
}

// A past event that found no lot is not credited later to a lot added after
// it was recorded: fetching it again never would be either.
TEST_F(ProventosTeste, EventoPassadoSemLoteNaoCreditaDepois) {
    // No lot of this ticker exists yet, so the event is recorded without being credited.
    EXPECT_TRUE(provento(QStringLiteral("2025-02-14"), 1.0, QStringLiteral("HGLG11")));
    EXPECT_EQ(evento(QStringLiteral("2025-02-14"))->inteiro(cp::CREDITADO_SALDO), 0);
    // The lot is dated before the event. Judged by dates alone it would earn 10 × 1.0 = 10, so the
    // balance of 1000 below shows that the late lot is left out.
    lote(QStringLiteral("FII"), QStringLiteral("HGLG11"), QStringLiteral("HGLG11"), 10, 1600,
         QStringLiteral("2025-01-01"), CONTA_ANA);
    reabrir();
    EXPECT_EQ(b().creditar_proventos_devidos(), 0);
    EXPECT_EQ(saldo(CONTA_ANA), 1000);
}

TEST_F(ProventosTeste, DinheiroDeProventosTransferidoESacado) {
    provento(QStringLiteral("2025-02-14"), 0.10);  // 10.00 to A
    // Two amounts move together: the dividend money goes from 10 to 6 and 4, and the real balances
    // from 1010 and 500 to 1006 and 504.
    b().transferir_proventos(CONTA_ANA, CONTA_BIA, 4);
    EXPECT_NEAR(b().saldo_proventos_conta(CONTA_ANA), 6, 1e-9);
    EXPECT_NEAR(b().saldo_proventos_conta(CONTA_BIA), 4, 1e-9);
    EXPECT_NEAR(saldo(CONTA_ANA), 1006, 1e-9);
    EXPECT_NEAR(saldo(CONTA_BIA), 504, 1e-9);
    const auto t = conn().consultar_um(QStringLiteral("SELECT * FROM movimentacoes ORDER BY id DESC LIMIT 1"));
    EXPECT_EQ(t->texto(col_movimentacoes::TIPO), QStringLiteral("Transferência de proventos"));
    EXPECT_EQ(t->texto(col_movimentacoes::DESCRICAO),
              QStringLiteral("Transferência de proventos de Ana - Nubank para Bia - Inter"));
    // The date and time come from the fixed clock, so this text changes if the fixture's starting
    // moment does.
    EXPECT_EQ(t->texto(col_movimentacoes::OBSERVACAO),
              QStringLiteral("Transferência de proventos realizada em 20/06/2026 às 10:30"));

    // One cent above what is left. The account itself holds 1006, so the limit comes from the
    // dividend money and not from the balance.
    espera_recusa([&] { b().sacar_proventos_em_dinheiro(CONTA_ANA, 6.01); },
                  QStringLiteral("Saldo de proventos insuficiente em Ana - Nubank. Disponível: R$ 6,00"),
                  "sacar mais do que os proventos");
    // Taking out exactly what is available is allowed, and brings the balance back to 1000.
    b().sacar_proventos_em_dinheiro(CONTA_ANA, 6);
    EXPECT_NEAR(b().saldo_proventos_conta(CONTA_ANA), 0, 1e-9);
    EXPECT_NEAR(saldo(CONTA_ANA), 1000, 1e-9);
    const auto s = conn().consultar_um(QStringLiteral("SELECT * FROM movimentacoes ORDER BY id DESC LIMIT 1"));
    EXPECT_EQ(s->texto(col_movimentacoes::DESTINO), QStringLiteral("Fora do aplicativo"));
    // No note was passed, so the text falls back to "sem observação".
    EXPECT_EQ(s->texto(col_movimentacoes::OBSERVACAO),
              QStringLiteral("Retirada de proventos em dinheiro para: sem observação"));

    // Ana received dividends but has none left, so she drops off the list. Bia is there with
    // transferred money, though no event paid her directly.
    const ValoresPorConta contas = b().contas_com_proventos_recebidos();
    ASSERT_EQ(contas.size(), 1u);
    EXPECT_EQ(contas[0].first, CONTA_BIA);
    EXPECT_NEAR(contas[0].second, 4, 1e-9);
}

TEST_F(ProventosTeste, MovimentosRecusadosNaoGravamNada) {
    provento(QStringLiteral("2025-02-14"), 0.10);  // 10.00 to A
    // Carla has money but no dividends, so the refusal in her case cannot be put down to a low
    // balance.
    b().adicionar_saldo(QStringLiteral("Carla"), QStringLiteral("Itaú"), QStringLiteral("Banco"), 100);
    // Accounts are compared without regard to case, accents or outer spaces, so "  ana - núbank "
    // counts as the source itself. The amount over the limit is just one cent above the 10.00
    // received.
    const struct {
        const char* nome;
        const char* origem;
        const char* destino;
        double valor;
        const char* mensagem;
    } transferencias[] = {
        {"sem origem", " ", "Bia - Inter", 1, "Escolha a conta de origem dos proventos."},
        {"sem destino", "Ana - Nubank", "", 1, "Escolha a conta de destino."},
        {"a mesma conta com outra grafia", "Ana - Nubank", "  ana - núbank ", 1,
         "Não é possível transferir proventos para a mesma conta."},
        {"valor zero", "Ana - Nubank", "Bia - Inter", 0, "Valor precisa ser maior que zero."},
        {"valor negativo", "Ana - Nubank", "Bia - Inter", -5, "Valor precisa ser maior que zero."},
        {"mais do que os proventos", "Ana - Nubank", "Bia - Inter", 10.01,
         "Saldo de proventos insuficiente em Ana - Nubank. Disponível: R$ 10,00"},
        {"conta sem proventos", "Carla - Itaú", "Bia - Inter", 1,
         "Saldo de proventos insuficiente em Carla - Itaú. Disponível: R$ 0,00"},
        {"destino que não existe", "Ana - Nubank", "Daniel - Caixa", 1, "Conta de origem ou destino não encontrada."},
    };
    for (const auto& caso : transferencias)
        espera_recusa(
            [&] {
                b().transferir_proventos(QString::fromUtf8(caso.origem), QString::fromUtf8(caso.destino), caso.valor);
            },
            QString::fromUtf8(caso.mensagem), caso.nome);

    // The balance was spent otherwise: the dividend money is still on record.
    b().atualizar_saldo(b().obter_saldo_por_nome(CONTA_ANA)->inteiro(col_saldos::ID), QStringLiteral("Ana"),
                        QStringLiteral("Nubank"), QStringLiteral("Banco"), 3);
    // 5 passes the first limit, the 10.00 of dividends on record, and fails the second, the 3.00
    // really in the account. The lower of the two decides, and the message tells which one it was.
    const QString menor = QStringLiteral(
        "A conta Ana - Nubank tem proventos registrados, mas o saldo real atual é menor. Disponível na conta: R$ 3,00");
    espera_recusa([&] { b().transferir_proventos(CONTA_ANA, CONTA_BIA, 5); }, menor, "transferir acima do saldo real");
    espera_recusa([&] { b().sacar_proventos_em_dinheiro(CONTA_ANA, 5); }, menor, "sacar acima do saldo real");
    // An empty source is refused before any balance is looked up, with the same message as for
    // transfers.
    espera_recusa([&] { b().sacar_proventos_em_dinheiro(QString(), 5); },
                  QStringLiteral("Escolha a conta de origem dos proventos."), "sacar sem origem");

    // Comes last because the cases above need the account to exist.
    b().excluir_saldo(b().obter_saldo_por_nome(CONTA_ANA)->inteiro(col_saldos::ID));
    espera_recusa([&] { b().sacar_proventos_em_dinheiro(CONTA_ANA, 5); },
                  QStringLiteral("Conta de origem não encontrada."), "conta que já não existe");
}

TEST_F(ProventosTeste, TotalRecebidoEListagem) {
    // A lot an older version left without ticker, named after it, and without account.
    conn().executar(
        QStringLiteral("INSERT INTO investimentos (tipo, nome, quantidade, valor_aplicado, data_aplicacao, "
                       "criado_em) VALUES ('FII', 'mxrf11', 10, 100, '2025-01-01', '2025-01-01T10:00:00')"));
    // 100 × 0.10 + 10 × 0.10 = 11. The old lot is matched by its name in lower case, as it has no
    // ticker.
    provento(QStringLiteral("2025-02-14"), 0.10);  // lots of 100 and 10
    // Bia's 50 units now count too: 160 × 0.10 = 16.
    provento(QStringLiteral("2025-04-14"), 0.10);  // 160
    // Recorded and listed, but its day has not come, so its 160 × 0.50 = 80 stays out of the
    // total.
    provento(QStringLiteral("2026-07-01"), 0.50);  // not yet
    // The lot without account counts here although there is no balance to credit, so this total
    // can exceed what the accounts received.
    EXPECT_NEAR(b().total_proventos_recebidos(), 11 + 16, 1e-9);
    EXPECT_EQ(b().total_proventos_estimado(), b().total_proventos_recebidos());

    QStringList datas;
    for (const db::Linha& l : b().listar_proventos()) datas << l.texto(cp::DATA_PAGAMENTO);
    // Latest payment date first, with the future event at the top.
    EXPECT_EQ(datas, (QStringList{"2026-07-01", "2025-04-14", "2025-02-14"}));
    // The argument limits how many events come back.
    EXPECT_EQ(b().listar_proventos(1).size(), 1u);
}
