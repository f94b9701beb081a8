// The limits screen's rules without a window: the account rows built from the
// cards, their colours, the totals in view, the empty-state line, the bar
// chart's geometry and the previews of the limit dialogs.
#include "ui/screens/limites_logica.h"
#include "common/valores.h"

#include <gtest/gtest.h>

using namespace ourivel;

namespace {

// The usage figures are separate inputs: usado is what the whole account has used and is repeated
// on each of its cards, while usado_no is this card's own part. Ana's two cards both carry 850,
// made of 600 and 250. disponivel is worked out from the account figure.
ResumoCartao cartao(qint64 id, const char* nome, const char* conta, double limite, double usado, double usado_no,
                    const char* tipo = "Físico", const char* fecha = "8", const char* vence = "15") {
    ResumoCartao c;
    c.id = id;
    c.nome = QString::fromUtf8(nome);
    // The id fills the last digit of the day, so ids must stay between 1 and 9 for a valid date; a
    // higher id is also a later creation day.
    c.criado_em = QStringLiteral("2026-01-0%1T10:00:00").arg(id);
    c.tipo = QString::fromUtf8(tipo);
    c.banco_vinculado = QString::fromUtf8(conta);
    c.limite = limite;
    c.usado = usado;
    c.disponivel = limite - usado;
    c.usado_no_cartao = usado_no;
    c.fechamento = QString::fromUtf8(fecha);
    c.vencimento = QString::fromUtf8(vence);
    return c;
}

// disponivel_proximo starts equal to disponivel, so a test that needs the two to differ must set
// it afterwards.
ContaLimite conta(const char* nome, bool vinculado, double limite, double usado) {
    ContaLimite l;
    l.conta = QString::fromUtf8(nome);
    l.vinculado = vinculado;
    l.limite = limite;
    l.usado = usado;
    l.disponivel = limite - usado;
    l.disponivel_proximo = l.disponivel;
    return l;
}

}  // namespace

TEST(LimitesAgrupar, UmaLinhaPorContaESemContaNoFim) {
    // Ana - Nubank has a physical and a virtual card; Zeca's account was
    // deleted; one card never had an account.
    const std::vector<ResumoCartao> cartoes = {
        cartao(1, "Zeca - Itaú - Físico", "Zeca - Itaú", 900, 100, 100, "Físico", "3", "10"),
        cartao(2, "Ana - Nubank - Físico 0113", "Ana - Nubank", 5000, 850, 600),
        cartao(3, "avulso", "", 300, 50, 50, "Virtual", "", ""),
        cartao(4, "Ana - Nubank - Virtual", "Ana - Nubank", 5000, 850, 250, "Virtual"),
        cartao(5, "Bia - Inter - Físico", "bia - Inter", 1000, 0, 0),
    };
    // Each card's own limit, by card id. Card 4 has 3000 here but 5000 in its summary, so a row
    // that added up own limits for a linked account would show 8000 instead of 5000.
    const QHash<qint64, double> proprios = {{1, 900}, {2, 5000}, {3, 300}, {4, 3000}, {5, 1000}};
    // "Zeca - Itaú" is left out on purpose: card 1 still names that account, but a name that is
    // not in this set puts the card in the group without account, next to card 3 whose name is
    // empty.
    const QSet<QString> contas = {QStringLiteral("Ana - Nubank"), QStringLiteral("bia - Inter")};
    const std::vector<ContaLimite> linhas =
        agrupar_por_conta(cartoes, proprios, contas, [](const QString& c) -> std::optional<double> {
            // Only Ana's account gets a figure for the next available amount; nullopt makes the
            // row fall back to what is available today.
            if (c == QLatin1String("Ana - Nubank")) return 4000.0;
            return std::nullopt;
        });
    // This has to stop the test on failure, because the checks below index the three rows
    // directly.
    ASSERT_EQ(linhas.size(), 3u);

    const ContaLimite& ana = linhas[0];
    EXPECT_EQ(ana.conta, QStringLiteral("Ana - Nubank"));
    EXPECT_TRUE(ana.vinculado);
    EXPECT_DOUBLE_EQ(ana.limite, 5000) << "the limit counts once";
    EXPECT_DOUBLE_EQ(ana.usado, 850);
    EXPECT_DOUBLE_EQ(ana.disponivel, 4150);
    EXPECT_DOUBLE_EQ(ana.disponivel_proximo, 4000);
    // The text is the number of cards, then their names without the account prefix, in the same
    // order as ids.
    EXPECT_EQ(texto_cartoes_referencia(ana), QStringLiteral("2: Físico 0113, Virtual"));
    EXPECT_EQ((std::vector<qint64>{2, 4}), ana.ids);
    EXPECT_EQ(ana.cartoes[1].impressao.nome, QStringLiteral("Ana - Nubank - Virtual"));
    EXPECT_DOUBLE_EQ(ana.cartoes[1].usado, 250);

    EXPECT_EQ(linhas[1].conta, QStringLiteral("bia - Inter")) << "by lower-cased name after Ana";
    EXPECT_DOUBLE_EQ(linhas[1].disponivel_proximo, linhas[1].disponivel) << "no figure: today's available";

    const ContaLimite& sem = linhas[2];
    EXPECT_EQ(sem.conta, QStringLiteral("Sem conta vinculada"));
    EXPECT_FALSE(sem.vinculado);
    // Cards 1 and 3 share no account limit, so their own limits are summed: 900 + 300 = 1200.
    // Usage follows the same rule with each card's own part, 100 + 50 = 150.
    EXPECT_DOUBLE_EQ(sem.limite, 1200) << "the cards' own limits added up";
    EXPECT_DOUBLE_EQ(sem.usado, 150) << "and their own usage";
    EXPECT_DOUBLE_EQ(sem.disponivel_proximo, sem.disponivel);
    EXPECT_EQ(sem.fechamento, QStringLiteral("3")) << "days of the group's first card";
    EXPECT_EQ(texto_cartoes_referencia(sem), QStringLiteral("2: Físico, avulso"));
}

TEST(LimitesTextos, PercentualDiasENomeCurto) {
    EXPECT_EQ(texto_percentual(850, 1000), QStringLiteral("85%"));
    EXPECT_EQ(texto_percentual(1, 3), QStringLiteral("33%"));
    // A limit of zero yields 0% instead of a division by zero. The totals treat the same case
    // differently and show a dash.
    EXPECT_EQ(texto_percentual(100, 0), QStringLiteral("0%"));
    EXPECT_EQ(texto_dia(QStringLiteral("8")), QStringLiteral("Dia 8"));
    EXPECT_EQ(texto_dia(QString()), QStringLiteral("-"));
    // The account prefix is dropped and the last part of the name is kept; a name with no
    // separator comes back whole.
    EXPECT_EQ(nome_curto_cartao(QStringLiteral("Ana - Nubank - Físico 0113")), QStringLiteral("Físico 0113"));
    EXPECT_EQ(nome_curto_cartao(QStringLiteral("avulso")), QStringLiteral("avulso"));
}

TEST(LimitesCores, NaOrdemDaRegra) {
    // The cases follow the precedence of the rules. The row without account has used 500 of 100
    // and would be red if the overspent rule came first. Yellow starts at exactly 80 percent, so
    // 800 of 1000 has it and 799 does not. With a limit of 0 and 0.004 used, the available amount
    // is -0.004, too small to count as overspent.
    struct {
        const char* nome;
        ContaLimite linha;
        const char* fundo;
        const char* texto;
    } casos[] = {
        {"sem conta ganha de tudo", conta("Sem conta vinculada", false, 100, 500), "#fff0d6", "#7c2d12"},
        {"estourado", conta("A", true, 1000, 1100), "#fecaca", "#7f1d1d"},
        {"85 por cento", conta("A", true, 1000, 850), "#fef3c7", "#713f12"},
        {"80 por cento em ponto", conta("A", true, 1000, 800), "#fef3c7", "#713f12"},
        {"normal", conta("A", true, 1000, 799), "#f8fafc", "#0f172a"},
        {"meio centavo de sobra nao e estouro", conta("A", true, 0, 0.004), "#f8fafc", "#0f172a"},
    };
    for (const auto& caso : casos) {
        const CoresLinhaConta c = cores_linha_conta(caso.linha);
        EXPECT_EQ(c.fundo, QString::fromLatin1(caso.fundo)) << caso.nome;
        EXPECT_EQ(c.texto, QString::fromLatin1(caso.texto)) << caso.nome;
    }
}

TEST(LimitesTotais, SomamAsVisiveis) {
    std::vector<ContaLimite> linhas = {conta("A", true, 1000, 850), conta("B", true, 1000, 1100)};
    // Row A has 150 available today; giving it 900 for the next figure keeps the two sums apart,
    // so one cannot pass for the other.
    linhas[0].disponivel_proximo = 900;
    const TotaisLimites t = totais_limites(linhas);
    EXPECT_DOUBLE_EQ(t.limite, 2000);
    EXPECT_DOUBLE_EQ(t.usado, 1950);
    // An overspent row lowers the total instead of counting as zero: 150 + (-100) = 50, and for
    // the next figure 900 + (-100) = 800.
    EXPECT_DOUBLE_EQ(t.disponivel, 50);
    EXPECT_DOUBLE_EQ(t.disponivel_proximo, 800);
    // 1950 / 2000 is 97.5 percent, shown as 98%. The percentage comes from the summed amounts, not
    // from an average of the rows.
    EXPECT_EQ(t.percentual, QStringLiteral("98%"));
    EXPECT_EQ(totais_limites({}).percentual, QStringLiteral("-"));
    // Rows in view whose limits add up to zero give the same dash as no rows at all.
    EXPECT_EQ(totais_limites({conta("Z", true, 0, 0)}).percentual, QStringLiteral("-"));
}

TEST(LimitesAviso, SemCartaoOuFiltroVazio) {
    // Having no card at all is told apart from having every row filtered out; only the first case
    // names the profile. With rows in view the text is empty.
    EXPECT_EQ(aviso_limites(false, 0, QStringLiteral("silva")),
              QStringLiteral("Nenhum cartão cadastrado no perfil \"silva\".  Use \"+ Adicionar cartão\" — ou troque "
                             "de perfil no menu do usuário, se os seus cartões estão em outro."));
    EXPECT_EQ(aviso_limites(true, 0, QStringLiteral("silva")),
              QStringLiteral("Nenhuma conta bate com o filtro atual. Use \"Limpar filtros\" para ver todas."));
    EXPECT_TRUE(aviso_limites(true, 2, QStringLiteral("silva")).isEmpty());
}

TEST(LimitesGrafico, Geometria) {
    const std::vector<ContaLimite> linhas = {
        conta("Conta com um nome muito comprido demais", true, 2000, 500),
        conta("Sem limite", true, 0, 40),
        conta("B", true, 1000, 1100),
    };
    // The last argument is the fraction of the growth animation, with 1.0 for full bars.
    const GeometriaLimites g = geometria_grafico_limites(linhas, 600, 1.0);
    ASSERT_FALSE(g.vazio);
    EXPECT_DOUBLE_EQ(g.largura, 900) << "the surface is taken as at least 900 wide";
    ASSERT_EQ(g.barras.size(), 2u) << "a row without a limit has no bars";
    EXPECT_DOUBLE_EQ(g.passo, 215) << "(900 - 40) / 2 = 430, kept at most 215";
    EXPECT_DOUBLE_EQ(g.comprimento, 170);
    const BarraLimite& a = g.barras[0];
    EXPECT_EQ(a.nome, QStringLiteral("Conta com um nome muit")) << "22 characters";
    EXPECT_EQ(a.nome.size(), 22);
    EXPECT_DOUBLE_EQ(a.usado.x(), 24);
    // Bars are scaled to the largest limit drawn, here 2000, so 500 used takes 42.5 of the 170
    // length and the 1500 free takes the other 127.5.
    EXPECT_DOUBLE_EQ(a.usado.width(), 170 * 500 / 2000.0);
    EXPECT_DOUBLE_EQ(a.livre.x(), a.usado.right()) << "green follows red";
    EXPECT_DOUBLE_EQ(a.livre.width(), 170 * 1500 / 2000.0);
    EXPECT_EQ(a.texto_usado, QStringLiteral("Usado R$ 500,00"));
    EXPECT_EQ(a.texto_livre, QStringLiteral("Livre R$ 1.500,00"));
    const BarraLimite& b = g.barras[1];
    // The row without a limit takes no slot either: B is third in the input but starts one step
    // after A, at 239.
    EXPECT_DOUBLE_EQ(b.usado.x(), 24 + 215);
    EXPECT_DOUBLE_EQ(b.usado.width(), 170 * 1100 / 2000.0);
    EXPECT_DOUBLE_EQ(b.livre.width(), 0) << "a negative available has no green bar";
    EXPECT_EQ(b.texto_livre, QStringLiteral("Livre R$ -100,00"));
    EXPECT_TRUE(b.livre_negativo);
    EXPECT_FALSE(a.livre_negativo);

    const GeometriaLimites meio = geometria_grafico_limites(linhas, 600, 0.5);
    EXPECT_DOUBLE_EQ(meio.barras[0].usado.width(), a.usado.width() / 2) << "the bars grow linearly";
    EXPECT_DOUBLE_EQ(meio.barras[0].livre.width(), a.livre.width() / 2);

    // When no row has a limit there is no scale to draw against, and the geometry is flagged as
    // empty.
    EXPECT_TRUE(geometria_grafico_limites({conta("Z", true, 0, 0)}, 900, 1).vazio);
}

TEST(LimitesGrafico, PassoEntre150E215ELarguraNecessaria) {
    std::vector<ContaLimite> muitas;
    // Only the first row has usage, five times its limit, which exercises the clamping of the red
    // bar.
    for (int i = 0; i < 12; ++i) muitas.push_back(conta("X", true, 1000, 5000 * (i == 0)));
    const GeometriaLimites g = geometria_grafico_limites(muitas, 1200, 1.0);
    EXPECT_DOUBLE_EQ(g.passo, 150) << "(1200 - 40) / 12 is below 150";
    // The needed width uses the smallest step: 40 + 12 * 150 = 1840. A single row would need only
    // 190, so the minimum of 900 applies below.
    EXPECT_DOUBLE_EQ(largura_grafico_limites(muitas), 40 + 12 * 150);
    EXPECT_DOUBLE_EQ(largura_grafico_limites({conta("X", true, 1, 0)}), 900);
    // Usage beyond the scale stops at the full length instead of running into the next slot.
    EXPECT_DOUBLE_EQ(g.barras[0].usado.width(), g.comprimento);
    EXPECT_DOUBLE_EQ(g.barras[0].livre.width(), 0);
    // A width of 2200 leaves (2200 - 40) / 12 = 180 per row, between the two bounds, so the step
    // is used as computed.
    const GeometriaLimites media = geometria_grafico_limites(muitas, 40 + 12 * 180, 1.0);
    EXPECT_DOUBLE_EQ(media.passo, 180);
}

TEST(LimitesPrevias, DisponivelECartaoDaConta) {
    // The typed text is read in Brazilian notation, with a dot for thousands and a comma for
    // decimals: 1000 - 850 leaves 150. A negative result is still a valid preview and only changes
    // the colour.
    const LinhaInformativa ok = previa_disponivel(QStringLiteral("1.000,00"), 850, QStringLiteral("Valor inválido."));
    EXPECT_EQ(ok.texto, QStringLiteral("Disponível fica em R$ 150,00"));
    EXPECT_EQ(ok.cor, QStringLiteral("verde"));
    const LinhaInformativa neg = previa_disponivel(QStringLiteral("700"), 850, QStringLiteral("Valor inválido."));
    EXPECT_EQ(neg.texto, QStringLiteral("Disponível fica em R$ -150,00"));
    EXPECT_EQ(neg.cor, QStringLiteral("vermelho"));
    // Text that is not a number shows the message handed in by the caller, in red, with no amount.
    const LinhaInformativa ruim = previa_disponivel(QStringLiteral("mil"), 850, QStringLiteral("Valor inválido."));
    EXPECT_EQ(ruim.texto, QStringLiteral("Valor inválido."));
    EXPECT_EQ(ruim.cor, QStringLiteral("vermelho"));

    EXPECT_EQ(previa_cartao_conta(QStringLiteral("5000,00"), 850).texto,
              QStringLiteral("Usado hoje: R$ 850,00   •   Disponível fica em R$ 4.150,00"));
    EXPECT_EQ(previa_cartao_conta(QStringLiteral("x"), 850).texto, QStringLiteral("Valor de limite inválido."));
}
