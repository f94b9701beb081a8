// FIFO redemption: the oldest lots first, each with its own taxes, the lots
// left reduced, the net amount credited and one ledger entry, all or nothing.
#include "store/investimentos_apoio.h"

#include "common/valores.h"
#include "market/impostos_investimento.h"

#include <cmath>

using namespace ourivel;
using namespace ourivel::teste;

namespace ci = ourivel::col_investimentos;

namespace {

class ResgateTeste : public InvestimentosTeste {
protected:
    // Two lots of PETR4 quoted at 50.00.
    void petr4() {
        lote(QStringLiteral("Ação BR"), QStringLiteral("PETR4"), QStringLiteral("PETR4"), 100, 3000,
             QStringLiteral("2024-01-10"));
        // Differs from the first lot in name, in the case of the ticker and in account, and still
        // has to be redeemed as the same asset.
        lote(QStringLiteral("Ação BR"), QStringLiteral("Petrobras"), QStringLiteral("petr4"), 50, 2000,
             QStringLiteral("2024-03-01"), CONTA_BIA);
        // Relies on the two lots being the first of an empty table. The quote puts them at 5000
        // and 2500, gains of 2000 and 500.
        for (qint64 id : {1, 2}) b().atualizar_cotacao_investimento(id, 50, QStringLiteral("Yahoo PETR4.SA BRL"));
    }
    // A CDB of 12 % a year bought 400 days ago and again 10 days ago, the newer first.
    void cdbs() {
        // The newer lot gets the lower id, so a redemption that went by id instead of by date
        // would take the wrong one first.
        for (const char* data : {"2026-06-10", "2025-05-16"})
            lote(QStringLiteral("CDB"), QStringLiteral("CDB Banco X"), QString(), 0, 1000, QString::fromLatin1(data),
                 CONTA_ANA, 12, QStringLiteral("% ao ano"));
    }
    // Other operations write movements too, such as the opening balance of an account, so call it
    // right after the one under test. It is empty when the table is.
    std::optional<db::Linha> ultima_movimentacao() {
        return conn().consultar_um(QStringLiteral("SELECT * FROM movimentacoes ORDER BY id DESC LIMIT 1"));
    }
};

}  // namespace

TEST_F(ResgateTeste, QuantidadeConsomeOsLotesMaisAntigos) {
    petr4();
    // The id given is that of the newer lot: it only names the asset, and the older lot is still
    // used first. The net amount is 0 because the request is by quantity. Of 120 shares, 100 come
    // from the first lot and 20 from the second, so the gross is 120 x 50 = 6000 and the capital
    // 3000 + 2000 x 20/50 = 3800. The 15 % on the gain of 2200 is 330.
    const ResultadoResgate r = b().resgatar_investimento_fifo(2, 0, 120, CONTA_ANA, QStringLiteral("Venda parcial"));
    EXPECT_EQ(r.bruto, 6000);
    EXPECT_EQ(r.aplicado, 3800);
    EXPECT_EQ(r.rendimento, 2200);
    EXPECT_NEAR(r.ir, 330, 1e-9);
    EXPECT_EQ(r.iof, 0);
    EXPECT_NEAR(r.liquido, 5670, 1e-9);
    const QStringList partes = {
        "#1 10/01/2024 bruto R$ 5.000,00 capital R$ 3.000,00 rendimento R$ 2.000,00 IR R$ 300,00 IOF R$ 0,00 "
        "líquido R$ 4.700,00",
        "#2 01/03/2024 bruto R$ 1.000,00 capital R$ 800,00 rendimento R$ 200,00 IR R$ 30,00 IOF R$ 0,00 "
        "líquido R$ 970,00"};
    EXPECT_EQ(r.lotes, partes);

    // The first lot is gone, the second keeps 30 shares at its own price.
    ASSERT_EQ(contar(QStringLiteral("investimentos")), 1);
    // lido(1) now gives what was the second lot. It keeps 50 - 20 = 30 shares and 2000 - 800 =
    // 1200 of capital, so the average price is still 40, and at 50.00 it is worth 1500.
    const db::Linha resto = lido(1);
    EXPECT_EQ(resto.texto(ci::NOME), QStringLiteral("Petrobras"));
    EXPECT_NEAR(resto.real(ci::QUANTIDADE), 30, 1e-9);
    EXPECT_NEAR(resto.real(ci::VALOR_APLICADO), 1200, 1e-9);
    EXPECT_NEAR(resto.real(ci::PRECO_MEDIO), 40, 1e-9);
    EXPECT_NEAR(resto.real(ci::VALOR_ATUAL), 1500, 1e-9);

    EXPECT_NEAR(saldo(CONTA_ANA), 1000 + 5670, 1e-9);
    const auto m = ultima_movimentacao();
    EXPECT_EQ(m->texto(col_movimentacoes::TIPO), QStringLiteral("Resgate de investimento"));
    // The entry carries the name PETR4 although the lot asked for is called Petrobras.
    EXPECT_EQ(m->texto(col_movimentacoes::DESCRICAO), QStringLiteral("Resgate FIFO de PETR4"));
    EXPECT_EQ(m->texto(col_movimentacoes::ORIGEM), QStringLiteral("PETR4"));
    EXPECT_EQ(m->texto(col_movimentacoes::DESTINO), CONTA_ANA);
    EXPECT_EQ(m->texto(col_movimentacoes::REFERENCIA), QStringLiteral("2"));
    EXPECT_NEAR(m->real(col_movimentacoes::VALOR), 5670, 1e-9);
    EXPECT_EQ(m->texto(col_movimentacoes::OBSERVACAO),
              QStringLiteral("Venda parcial | Líquido solicitado: por quantidade | Bruto necessário: R$ 6.000,00 | "
                             "Capital/aplicado consumido: R$ 3.800,00 | Rendimento tributável estimado: R$ 2.200,00 | "
                             "IR estimado: R$ 330,00 | IOF estimado: R$ 0,00 | Líquido creditado: R$ 5.670,00 | "
                             "Destino: Ana - Nubank | Lotes: ") +
                  partes.join(QStringLiteral("; ")));
    // The day's snapshot is part of it.
    EXPECT_NEAR(escalar(QStringLiteral("SELECT saldo_total FROM historico WHERE data = '2026-06-20'")).toDouble(),
                1000 + 5670 + 500, 1e-9);
    // The snapshot holds the investments net of estimated tax: the 30 shares left gain 1500 - 1200
    // = 300, and 15 % of that is 45.
    EXPECT_NEAR(
        escalar(QStringLiteral("SELECT investimento_total FROM historico WHERE data = '2026-06-20'")).toDouble(),
        1500 - 45, 1e-9);
}

TEST_F(ResgateTeste, ImpostosPorLote) {
    cdbs();
    // About 1132.24 for the 400 days and 1003.11 for the 10 days. The older lot pays 17.5 % on its
    // gain of 132.24, which leaves about 1109.10 net.
    const double velho = 1000 * std::pow(1.12, 400.0 / 365);
    const double novo = 1000 * std::pow(1.12, 10.0 / 365);
    const double liquido_velho = velho - (velho - 1000) * 0.175;
    // Asking for the whole net value of the old lot plus 500 makes the estimate use up the first
    // and split the second, so both ways of taking a lot are covered.
    const EstimativaResgate e = b().estimar_resgate_investimento_fifo(1, liquido_velho + 500);
    ASSERT_EQ(e.partes.size(), 2u);
    const ParteResgate& primeira = e.partes[0];
    EXPECT_EQ(primeira.data, QStringLiteral("2025-05-16")) << "o mais antigo primeiro";
    EXPECT_EQ(primeira.frac, 1.0);
    EXPECT_NEAR(primeira.bruto, velho, 1e-9);
    EXPECT_EQ(primeira.iof, 0);
    EXPECT_NEAR(primeira.ir, (velho - 1000) * 0.175, 1e-9);

    const ParteResgate& segunda = e.partes[1];
    const double ganho = segunda.bruto - segunda.aplicado;
    EXPECT_GT(ganho, 0);
    // At 10 days the IOF takes 66 % of the gain, and the income tax of 22.5 % falls on what is
    // left after it. The order matters: on the full gain the income tax would be higher.
    EXPECT_NEAR(segunda.iof, ganho * 0.66, 1e-9);
    EXPECT_NEAR(segunda.ir, (ganho - segunda.iof) * 0.225, 1e-9);
    EXPECT_NEAR(segunda.liquido, 500, 1e-9);
    // The fraction is the net wanted over the net of the whole lot. A gain of about 3.11 loses
    // 2.05 of IOF and 0.24 of income tax, so the lot is worth 1000.82 net and 500 takes about
    // 0.4996 of it.
    EXPECT_NEAR(segunda.frac, 500 / (novo - (novo - 1000) * 0.34 * 0.225 - (novo - 1000) * 0.66), 1e-9);
    EXPECT_NEAR(e.liquido, liquido_velho + 500, 1e-9);
    EXPECT_NEAR(e.disponivel_bruto, velho + novo, 1e-9);
    // The CDB lots were saved with quantity 0, so they can be redeemed by amount but offer no
    // shares.
    EXPECT_EQ(e.disponivel_qtd, 0);
}

TEST_F(ResgateTeste, UmCentavoAlemDoDisponivel) {
    cdbs();
    // The amount asked is of no interest here: the available net covers all the lots of the asset,
    // whatever is requested. An estimate changes nothing, so the same lots serve the calls below.
    const EstimativaResgate tudo = b().estimar_resgate_investimento_fifo(1, 1);
    const double disponivel = tudo.disponivel_liquido;

    // One cent over is tolerated, as the amount shown to the user is rounded. The estimate then
    // keeps two figures apart: liquido_calculado is what the lots yield, liquido is what will be
    // credited.
    const EstimativaResgate mais_um = b().estimar_resgate_investimento_fifo(2, disponivel + 0.01);
    EXPECT_EQ(mais_um.partes.size(), 2u) << "consome todos os lotes";
    EXPECT_NEAR(mais_um.liquido_calculado, disponivel, 1e-9);
    EXPECT_EQ(mais_um.liquido, disponivel + 0.01) << "credita o que foi pedido";

    espera_recusa([&] { b().resgatar_investimento_fifo(1, disponivel + 0.02, 0, CONTA_ANA); },
                  QStringLiteral("Valor insuficiente no ativo. Disponível líquido estimado: ") + dinheiro(disponivel),
                  "dois centavos a mais");

    // Both lots go, and the account gets the full amount asked, the extra cent included.
    b().resgatar_investimento_fifo(1, disponivel + 0.01, 0, CONTA_BIA);
    EXPECT_EQ(contar(QStringLiteral("investimentos")), 0);
    EXPECT_NEAR(saldo(CONTA_BIA), 500 + disponivel + 0.01, 1e-9);
}

TEST_F(ResgateTeste, LoteQueFicaComUmCentavoSai) {
    // Redeeming 100 leaves 0.01 in this lot. Such a remainder is removed with the lot and not
    // credited, so the account gets exactly 100 and the lot of 50 is untouched.
    lote(QStringLiteral("Outro"), QStringLiteral("Consórcio"), QString(), 0, 100.01, QStringLiteral("2025-01-01"));
    lote(QStringLiteral("Outro"), QStringLiteral("Consórcio"), QString(), 0, 50, QStringLiteral("2025-02-01"));
    b().resgatar_investimento_fifo(1, 100, 0, CONTA_ANA);
    ASSERT_EQ(contar(QStringLiteral("investimentos")), 1);
    EXPECT_EQ(lido(1).real(ci::VALOR_APLICADO), 50);
    EXPECT_EQ(saldo(CONTA_ANA), 1100);
}

TEST_F(ResgateTeste, ContaDeDestinoNovaECriadaComoBanco) {
    petr4();
    // The spaces around the name are trimmed before the account is looked up or created. Ten
    // shares bring 500 with a gain of 10 x (50 - 30) = 200, taxed at 15 %, so the new account
    // opens with 470.
    b().resgatar_investimento_fifo(1, 0, 10, QStringLiteral("  Carla - Itaú  "));
    const auto conta = b().obter_saldo_por_nome(QStringLiteral("Carla - Itaú"));
    ASSERT_TRUE(conta);
    EXPECT_EQ(conta->texto(col_saldos::TIPO), QStringLiteral("Banco"));
    EXPECT_NEAR(conta->real(col_saldos::VALOR), 500 - 0.15 * 200, 1e-9);
}

TEST_F(ResgateTeste, PedidosRecusadosNaoGravamNada) {
    petr4();
    // The limits come from the two lots: 150 shares in all, and 7500 gross less 15 % on the gain
    // of 2500, which is 7125 net. A negative quantity is refused even beside a valid amount, and a
    // destination of blanks counts as none.
    const struct {
        const char* nome;
        qint64 base;
        double liquido;
        double quantidade;
        QString destino;
        QString mensagem;
    } casos[] = {
        {"mais cotas do que há", 1, 0, 150.5, CONTA_ANA, "Quantidade insuficiente. Disponível: 150.00000000"},
        {"mais dinheiro do que há", 1, 8000, 0, CONTA_ANA,
         "Valor insuficiente no ativo. Disponível líquido estimado: R$ 7.125,00"},
        {"valor negativo", 1, -10, 0, CONTA_ANA, "O valor e a quantidade do resgate não podem ser negativos."},
        {"quantidade negativa com valor", 1, 10, -1, CONTA_ANA,
         "O valor e a quantidade do resgate não podem ser negativos."},
        {"nem valor nem quantidade", 1, 0, 0, CONTA_ANA, "Digite o valor líquido desejado ou a quantidade/cotas."},
        {"lote que não existe", 9, 100, 0, CONTA_ANA, "Investimento não encontrado."},
        {"sem destino", 1, 100, 0, QStringLiteral("  "), "Escolha o banco de destino."},
    };
    for (const auto& caso : casos)
        espera_recusa([&] { b().resgatar_investimento_fifo(caso.base, caso.liquido, caso.quantidade, caso.destino); },
                      caso.mensagem, caso.nome);
}

// A failure after the lots were reduced (here the engine refusing the new
// destination account) leaves everything as it was.
TEST_F(ResgateTeste, FalhaNoMeioDesfazTudo) {
    petr4();
    // The trigger is created after petr4() has set up its lots, and it only fires when an account
    // is inserted. The destination must therefore be a name not yet in saldos; with an existing
    // account the redemption would go through.
    conn().executar_script(QStringLiteral(
        "CREATE TRIGGER recusar_conta BEFORE INSERT ON saldos BEGIN SELECT RAISE(ABORT, 'recusada'); END"));
    const auto antes = retrato(conn());
    // Taking 120 shares means one lot deleted and the other reduced, so the rollback has both
    // kinds of change to undo.
    EXPECT_THROW(b().resgatar_investimento_fifo(1, 0, 120, QStringLiteral("Conta nova")), ErroBanco);
    EXPECT_EQ(retrato(conn()), antes);
}
