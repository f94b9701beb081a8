// Cards: generated names, shared and legacy limits, usage over the limit,
// creation, editing and deletion with their refusals, and invoice credits.

#include "store/cartoes_apoio.h"

#include "common/valores.h"

namespace ourivel::teste {
namespace {

// Checks the store's card operations against a real database file, from generated names and limits
// shared by an account to usage, editing, deletion and invoice credits. The fixture opens a new
// store with the accounts Ana and Bia for each test, so the first card a test creates gets id 1
// and tests pass such ids as literals. Rows of a case table run one after another on the same
// database, so where nothing is cleaned up between them a row starts from what the previous ones
// left. Refusals are checked by their exact message, and several also by comparing estado() before
// and after. The text below is shared by the two tests that refuse negative limits.
const QString MSG_NEGATIVO =
    QStringLiteral("O limite não pode ser negativo. O que pode ficar negativo é o disponível.");

// The cards are created with an empty name, so the store builds it from account, type and digits.
// A taken name gets the next free number: the third card gives its digits as " 0113 ", which are
// trimmed and so collide with the first two, ending in "(3)". Passing id 1 leaves that card out of
// the collision check, which lets a card keep its own name when it is edited.
TEST_F(CartoesTeste, NomesGeradosGanhamNumeroQuandoOcupados) {
    const QString primeiro = cartao(1000, QStringLiteral("0113"));
    const QString segundo = cartao(1000, QStringLiteral("0113"));
    const QString terceiro = cartao(1000, QStringLiteral(" 0113 "));
    const QString virtual_ = cartao(1000, QString(), QStringLiteral("Virtual"));
    struct {
        const char* nome;
        QString obtido;
        const char* esperado;
    } casos[] = {
        {"primeiro", primeiro, "Ana - Nubank - Físico 0113"},
        {"mesmos dados", segundo, "Ana - Nubank - Físico 0113 (2)"},
        {"de novo", terceiro, "Ana - Nubank - Físico 0113 (3)"},
        {"virtual sem dígitos", virtual_, "Ana - Nubank - Virtual"},
        {"sem conta nem tipo", b().gerar_nome_cartao(QString(), QString()), "Físico"},
        {"o próprio nome não conta", b().gerar_nome_cartao(ANA, QStringLiteral("Físico"), QStringLiteral("0113"), 1),
         "Ana - Nubank - Físico 0113"},
        {"o próximo livre", b().gerar_nome_cartao(ANA, QStringLiteral("Físico"), QStringLiteral("0113")),
         "Ana - Nubank - Físico 0113 (4)"},
    };
    for (const auto& caso : casos) EXPECT_EQ(caso.obtido, QString::fromUtf8(caso.esperado)) << caso.nome;

    // Three cards share these digits and the first one created is returned; the search text is
    // trimmed too.
    EXPECT_EQ(b().buscar_cartao_por_digitos(QStringLiteral(" 0113 "))->texto("nome"), primeiro);
    // Empty digits must find nothing, even though the virtual card above was stored without
    // digits.
    EXPECT_FALSE(b().buscar_cartao_por_digitos(QString()).has_value());
    EXPECT_FALSE(b().buscar_cartao_por_digitos(QStringLiteral("9999")).has_value());
}

// Rows written straight to the table can hold different limits for one account, which the store's
// own operations do not leave behind. Reading must cope: the account's limit is the largest of its
// cards, not their sum.
TEST_F(CartoesTeste, LimiteLegadoDaContaEOMaiorESoContaUmaVez) {
    cartao_bruto(QStringLiteral("Ana - Nubank - Físico"), 5000, ANA);
    cartao_bruto(QStringLiteral("Ana - Nubank - Virtual"), 3000, ANA);
    cartao_bruto(QStringLiteral("Bia - Inter - Físico"), 2000, BIA);
    cartao_bruto(QStringLiteral("Loja"), 400, QString());
    cartao_bruto(QStringLiteral("Loja 2"), 300, QString());

    EXPECT_DOUBLE_EQ(b().limite_da_conta(ANA), 5000);
    EXPECT_DOUBLE_EQ(b().limite_da_conta(QStringLiteral("Sem cartões")), 0);
    const std::vector<LimiteConta> limites = b().limite_por_conta();
    ASSERT_EQ(limites.size(), 3u);
    EXPECT_EQ(limites[0].conta, ANA);
    EXPECT_DOUBLE_EQ(limites[0].limite, 5000);
    EXPECT_EQ(limites[1].conta, BIA);
    // Cards without an account share no limit, so theirs are added up under one heading: 400 + 300
    // = 700.
    EXPECT_EQ(limites[2].conta, QStringLiteral("Sem conta vinculada"));
    EXPECT_DOUBLE_EQ(limites[2].limite, 700);
    // Each account counts once: 5000 + 2000 + 700 = 7700, and Ana's 3000 is not added.
    EXPECT_DOUBLE_EQ(b().limite_total_compartilhado(), 7700);
    // The card's own row says 3000, but the answer is the account's limit.
    EXPECT_DOUBLE_EQ(b().limite_cartao(QStringLiteral("Ana - Nubank - Virtual")).limite, 5000);

    // Saving either card writes one limit to both.
    struct {
        const char* nome;
        qint64 id;
        double limite;
    } casos[] = {{"o menor mantém 5.000", 2, 5000}, {"o maior com valor novo", 1, 6500}};
    for (const auto& caso : casos) {
        // The name is left empty, so it is generated again from account and type. Passing each
        // card its own type keeps the two names apart.
        b().atualizar_cartao(caso.id, QString(), caso.limite, 0, 0, QString(), QString(), ANA, QString(),
                             caso.id == 1 ? QStringLiteral("Físico") : QStringLiteral("Virtual"));
        for (const db::Linha& c : b().cartoes_da_conta(ANA))
            EXPECT_DOUBLE_EQ(c.real("limite_total"), caso.limite) << caso.nome << " " << c.texto("nome").toStdString();
    }
    // Only Ana's share changed, from 5000 to 6500; Bia's card and the unlinked ones keep their
    // limits.
    EXPECT_DOUBLE_EQ(b().limite_total_compartilhado(), 6500 + 2000 + 700);
}

// A purchase over the limit is recorded, not refused. Both cards draw on one limit of 1000, so 900
// on one and 200 on the other show as 1100 used and -100 available whichever card is asked about.
TEST_F(CartoesTeste, CompraAcimaDoLimiteFicaEDisponivelNegativo) {
    const QString a = cartao(1000);
    const QString v = cartao(1000, QString(), QStringLiteral("Virtual"));
    compra(a, 900, QStringLiteral("2026-07-14"));
    const qint64 segunda = compra(v, 200, QStringLiteral("2026-07-14"));
    for (const QString& nome : {a, v}) {
        const LimiteCartao l = b().limite_cartao(nome);
        EXPECT_DOUBLE_EQ(l.limite, 1000) << nome.toStdString();
        EXPECT_DOUBLE_EQ(l.usado, 1100) << nome.toStdString();
        EXPECT_DOUBLE_EQ(l.disponivel, -100) << nome.toStdString();
    }
    // The expense being edited does not count against itself.
    EXPECT_DOUBLE_EQ(b().limite_cartao(v, segunda).usado, 900);
    // An unknown card raises an error; it is not reported as a limit of zero.
    espera_erro([&] { b().limite_cartao(QStringLiteral("Nenhum")); }, QStringLiteral("Cartão não encontrado."),
                "cartão inexistente");

    // Late interest counts in the usage; closed purchases do not.
    compra(a, 100, QStringLiteral("2026-06-10"), QStringLiteral("Pendente"), 0, 1);  // 10 days late at 1%
    // Neither this purchase nor the next may reach the totals below, one being paid and the other
    // given up.
    compra(a, 500, QStringLiteral("2026-06-10"), QStringLiteral("Pago no Cartão"), 500);
    compra(a, 300, QStringLiteral("2026-06-10"), QStringLiteral("Não vou pagar"));
    // The clock stands at 2026-06-20, so the late purchase is worth 100 + 10 days x 1% = 110, and
    // 900 + 110 = 1010.
    EXPECT_DOUBLE_EQ(b().gasto_cartao(a), 1010);
    // The account adds the virtual card's 200 to the 1010.
    EXPECT_DOUBLE_EQ(b().gasto_conta_cartoes(ANA), 1210);

    const std::vector<ResumoCartao> resumo = b().resumo_cartoes();
    ASSERT_EQ(resumo.size(), 2u);
    struct {
        const char* nome;
        // Refers into the summary vector, which must stay alive and unchanged while the cases run.
        const ResumoCartao& r;
        const QString& cartao;
        double no_cartao;
    } casos[] = {{"físico", resumo[0], a, 1010}, {"virtual", resumo[1], v, 200}};
    // The limit, usage and available amount are those of the account, equal on both cards (1000 -
    // 1210 = -210); only usado_no_cartao tells the cards apart.
    for (const auto& caso : casos) {
        EXPECT_EQ(caso.r.nome, caso.cartao) << caso.nome;
        EXPECT_DOUBLE_EQ(caso.r.limite, 1000) << caso.nome;
        EXPECT_DOUBLE_EQ(caso.r.usado, 1210) << caso.nome;
        EXPECT_DOUBLE_EQ(caso.r.disponivel, -210) << caso.nome;
        EXPECT_DOUBLE_EQ(caso.r.usado_no_cartao, caso.no_cartao) << caso.nome;
        EXPECT_EQ(caso.r.banco_vinculado, ANA) << caso.nome;
    }
}

// The monthly figure differs from the usage of the limit: a purchase already paid on the card
// still counts in its month, while one marked "Não vou pagar" does not. July is therefore 100 + 50
// = 150, without the 30 given up and the 70 due in August.
TEST_F(CartoesTeste, MesDaContaSomaOTotalMenosNaoVouPagar) {
    const QString a = cartao(2000, QString(), QStringLiteral("Físico"), ANA, QStringLiteral("7"), QStringLiteral("14"));
    // A limit of 0 means none was given, so this card takes the 2000 of its account.
    const QString v = cartao(0, QString(), QStringLiteral("Virtual"));
    compra(a, 100, QStringLiteral("2026-07-14"));
    compra(v, 50, QStringLiteral("2026-07-14"), QStringLiteral("Pago no Cartão"), 50);
    compra(a, 30, QStringLiteral("2026-07-14"), QStringLiteral("Não vou pagar"));
    compra(a, 70, QStringLiteral("2026-08-14"));
    EXPECT_DOUBLE_EQ(b().usado_por_conta_no_mes(ANA, QStringLiteral("2026-07")), 150);
    EXPECT_DOUBLE_EQ(b().usado_por_conta_no_mes(BIA, QStringLiteral("2026-07")), 0);
    // With the clock fixed in June, the next month is July, the same 150 as above: 2000 - 150 =
    // 1850.
    const LimiteCartao proximo = b().disponivel_proximo_mes_por_conta(ANA);
    EXPECT_DOUBLE_EQ(proximo.limite, 2000);
    EXPECT_DOUBLE_EQ(proximo.usado, 150);
    EXPECT_DOUBLE_EQ(proximo.disponivel, 1850);

    // The second card took the account's limit and keeps its own days empty.
    const std::vector<ResumoCartao> resumo = b().resumo_cartoes();
    ASSERT_EQ(resumo.size(), 2u);
    EXPECT_DOUBLE_EQ(resumo[1].limite, 2000);
    EXPECT_EQ(resumo[0].fechamento, QStringLiteral("7"));
    EXPECT_EQ(resumo[0].vencimento, QStringLiteral("14"));
    EXPECT_EQ(resumo[1].vencimento, QString());
}

// A limit is refused only when it is both lower than the current one and below what is in use.
// Checking the usage alone would block harmless edits, such as new digits, on an account that is
// already over its limit.
TEST_F(CartoesTeste, LimiteSoNaoBaixaAbaixoDoUsoQuandoAEdicaoOBaixa) {
    const QString a = cartao(1000, QStringLiteral("0113"));
    compra(a, 800, QStringLiteral("2026-07-14"));
    const QString msg800 = QStringLiteral(
        "Os cartões dessa conta já têm R$ 800,00 em uso. O limite compartilhado não "
        "pode ficar menor que isso.");
    espera_erro(
        [&] { b().atualizar_cartao(1, QString(), 700, 0, 0, QString(), QString(), ANA, QStringLiteral("0113")); },
        msg800, "abaixo do uso");
    EXPECT_DOUBLE_EQ(b().limite_da_conta(ANA), 1000);
    // Exactly the amount in use is accepted; the bound is inclusive.
    b().atualizar_cartao(1, QString(), 800, 0, 0, QString(), QString(), ANA, QStringLiteral("0113"));
    EXPECT_DOUBLE_EQ(b().limite_da_conta(ANA), 800);

    // Over the limit: a purchase on another card of the account takes it to 1,100.
    const QString v = cartao(800, QString(), QStringLiteral("Virtual"));
    // Usage becomes 800 + 300 = 1100 against a limit of 800, the starting point of the cases
    // below.
    compra(v, 300, QStringLiteral("2026-07-14"));
    const QString msg1100 = QStringLiteral(
        "Os cartões dessa conta já têm R$ 1.100,00 em uso. O limite compartilhado "
        "não pode ficar menor que isso.");
    // The order matters, since each row starts from the limit the previous one left. 750 is
    // refused because it lowers 800, while 1050 passes because it raises it, although both are
    // below the 1100 in use.
    struct {
        const char* nome;
        double limite;
        const char* digitos;
        const char* fecha;
        bool aceito;
        double limite_final;
    } casos[] = {
        {"dígitos e dias com o limite de sempre", 800, "4455", "3", true, 800},
        {"baixar continua recusado", 750, "4455", "3", false, 800},
        {"subir sem cobrir o uso", 1050, "4455", "3", true, 1050},
        {"subir acima do uso", 1200, "0113", "", true, 1200},
    };
    for (const auto& caso : casos) {
        const auto editar = [&] {
            b().atualizar_cartao(1, QString(), caso.limite, 0, 0, QString::fromLatin1(caso.fecha), QStringLiteral("10"),
                                 ANA, QString::fromLatin1(caso.digitos));
        };
        if (caso.aceito)
            editar();
        else
            espera_erro(editar, msg1100, caso.nome);
        EXPECT_DOUBLE_EQ(b().limite_da_conta(ANA), caso.limite_final) << caso.nome;
    }
    // The last accepted row put the digits back to 0113, and the generated name followed them.
    EXPECT_EQ(b().obter_cartao(1)->texto("nome"), QStringLiteral("Ana - Nubank - Físico 0113"));
    EXPECT_EQ(b().obter_cartao(1)->texto("vencimento"), QStringLiteral("10"));
}

// Expenses refer to their card by name, so renaming the card must rewrite cartao_nome in them too,
// or the purchases would no longer belong to any card.
TEST_F(CartoesTeste, EditarTipoRenomeiaEAsDespesasAcompanham) {
    const QString a = cartao(1000);
    const qint64 d = compra(a, 100, QStringLiteral("2026-07-14"));
    const QString novo = b().atualizar_cartao(1, QString(), 1000, 2.5, 1.5, QString(), QString(), ANA, QString(),
                                              QStringLiteral("Virtual"));
    EXPECT_EQ(novo, QStringLiteral("Ana - Nubank - Virtual"));
    EXPECT_EQ(texto(d, "cartao_nome"), novo);
    EXPECT_DOUBLE_EQ(b().obter_cartao(1)->real("juros_mes"), 2.5);
    // A card that no longer exists is not edited, and nothing else is either.
    const QString antes = estado();
    // Only card 1 exists. The call raises no error and must leave the cards, expenses and history
    // untouched.
    b().atualizar_cartao(9, QString(), 5, 0, 0, QString(), QString(), ANA);
    EXPECT_EQ(estado(), antes);
    // A name typed by hand that another card has is refused in Portuguese.
    const QString outro = cartao(1000, QStringLiteral("0113"));
    espera_erro(
        [&] { b().atualizar_cartao(1, outro, 1000, 0, 0, QString(), QString(), ANA); },
        QStringLiteral("Já existe outro cartão com o nome \"") + outro + QStringLiteral("\". Escolha outro nome."),
        "nome de outro cartão");
    // The refused rename must not have moved the expense to the other card's name.
    EXPECT_EQ(texto(d, "cartao_nome"), novo);
}

// Empty, 0 and "0,00" all count as no limit given, and the new card takes the account's 5000. On
// an account with no cards there is nothing to take, so the limit stays 0.
TEST_F(CartoesTeste, NovoCartaoSemLimiteHerdaODaConta) {
    cartao(5000, QStringLiteral("1111"));
    struct {
        const char* nome;
        QVariant limite;
        const QString& conta;
        double esperado;
    } casos[] = {
        {"vazio", QString(), ANA, 5000},
        {"zero", 0, ANA, 5000},
        {"zero em texto", QStringLiteral("0,00"), ANA, 5000},
        {"conta sem cartões", QString(), BIA, 0},
        {"valor dado vale para todos", QStringLiteral("6.000,00"), ANA, 6000},
    };
    // Each row adds one more virtual card, and the inner loop checks all cards of the account. The
    // row with 6000 has to come last: it changes the limit of Ana's earlier cards as well, and the
    // rows before it expect 5000.
    for (const auto& caso : casos) {
        const QString nome = cartao(caso.limite, QString(), QStringLiteral("Virtual"), caso.conta);
        EXPECT_DOUBLE_EQ(b().limite_cartao(nome).limite, caso.esperado) << caso.nome;
        for (const db::Linha& c : b().cartoes_da_conta(caso.conta))
            EXPECT_DOUBLE_EQ(c.real("limite_total"), caso.esperado) << caso.nome;
    }
}

// Creating and editing must apply the same checks with the same messages, so every bad input goes
// through both operations. The card made first is the one the edits aim at.
TEST_F(CartoesTeste, EntradaRuimERecusadaSemGravarNada) {
    cartao(1000, QStringLiteral("0113"));
    const QString dias = QStringLiteral(" precisa ser um dia entre 1 e 31.");
    const QString digitos = QStringLiteral("Os últimos dígitos do cartão devem ser 4 números (ex.: 0113).");
    struct {
        const char* nome;
        QVariant limite;
        const char* fecha;
        const char* vence;
        const char* digitos;
        const char* conta;
        QString mensagem;
    } casos[] = {
        {"fechamento 0", 1000, "0", "", "", "Ana - Nubank", QStringLiteral("Fechamento da fatura") + dias},
        {"fechamento 32", 1000, "32", "", "", "Ana - Nubank", QStringLiteral("Fechamento da fatura") + dias},
        {"vencimento 45", 1000, "5", "45", "", "Ana - Nubank", QStringLiteral("Vencimento da fatura") + dias},
        {"três dígitos", 1000, "", "", "113", "Ana - Nubank", digitos},
        {"cinco dígitos", 1000, "", "", "01134", "Ana - Nubank", digitos},
        {"letra nos dígitos", 1000, "", "", "01a3", "Ana - Nubank", digitos},
        {"limite que não é número", QStringLiteral("mil"), "", "", "", "Ana - Nubank",
         QStringLiteral("Valor de limite inválido.")},
        {"limite negativo", -1, "", "", "", "Ana - Nubank", MSG_NEGATIVO},
        {"sem conta", 1000, "", "", "", "",
         QStringLiteral("Escolha uma conta vinculada para o cartão. Se ainda não tiver conta, clique em '+ Criar "
                        "conta'.")},
    };
    for (const auto& caso : casos) {
        // One snapshot serves both checks below, since the refused creation must itself leave it
        // unchanged.
        const QString antes = estado();
        espera_erro(
            [&] {
                b().adicionar_cartao(QString(), caso.limite, 0, 0, QString::fromLatin1(caso.fecha),
                                     QString::fromLatin1(caso.vence), QString::fromUtf8(caso.conta),
                                     QString::fromLatin1(caso.digitos));
            },
            caso.mensagem, caso.nome);
        EXPECT_EQ(estado(), antes) << caso.nome << " (adicionar)";
        espera_erro(
            [&] {
                b().atualizar_cartao(1, QString(), caso.limite, 0, 0, QString::fromLatin1(caso.fecha),
                                     QString::fromLatin1(caso.vence), QString::fromUtf8(caso.conta),
                                     QString::fromLatin1(caso.digitos));
            },
            caso.mensagem, caso.nome);
        EXPECT_EQ(estado(), antes) << caso.nome << " (atualizar)";
    }
}

// Account data is written to all cards of the account at once, so it has to be checked in full
// first; a bad day must not leave the limit already saved.
TEST_F(CartoesTeste, DadosDaContaValidamAntesDeGravar) {
    cartao(1000, QString(), QStringLiteral("Físico"), ANA, QStringLiteral("5"), QStringLiteral("12"));
    cartao(1000, QString(), QStringLiteral("Virtual"), ANA, QStringLiteral("5"), QStringLiteral("12"));
    const QString dias = QStringLiteral(" precisa ser um dia entre 1 e 31.");
    struct {
        const char* nome;
        const char* conta;
        QVariant limite;
        // An absent day keeps what the cards have, an empty text clears it, and a number replaces
        // it.
        std::optional<QString> fecha;
        std::optional<QString> vence;
        QString mensagem;
    } casos[] = {
        {"sem conta", "  ", 100, std::nullopt, std::nullopt, QStringLiteral("Conta não informada.")},
        {"negativo", "Ana - Nubank", -5, std::nullopt, std::nullopt, MSG_NEGATIVO},
        {"não é número", "Ana - Nubank", QStringLiteral("abc"), std::nullopt, std::nullopt,
         QStringLiteral("Valor de limite inválido.")},
        {"fecha 33", "Ana - Nubank", 100, QStringLiteral("33"), std::nullopt, QStringLiteral("Fecha fatura") + dias},
        {"vence 0", "Ana - Nubank", 100, std::nullopt, QStringLiteral("0"), QStringLiteral("Vence fatura") + dias},
    };
    for (const auto& caso : casos) {
        const QString antes = estado();
        espera_erro(
            [&] { b().definir_dados_da_conta(QString::fromUtf8(caso.conta), caso.limite, caso.fecha, caso.vence); },
            caso.mensagem, caso.nome);
        // The limit-only edit has no days to refuse.
        if (!caso.fecha && !caso.vence)
            espera_erro([&] { b().definir_limite_da_conta(QString::fromUtf8(caso.conta), caso.limite); }, caso.mensagem,
                        caso.nome);
        EXPECT_EQ(estado(), antes) << caso.nome;
    }

    // The account name is trimmed and the limit is read in Brazilian notation. The empty closing
    // day clears the stored 5, and the due day goes from 12 to 20 on both cards.
    b().definir_dados_da_conta(QStringLiteral(" Ana - Nubank "), QStringLiteral("2.500,00"), QString(),
                               QStringLiteral("20"));
    for (const db::Linha& c : b().cartoes_da_conta(ANA)) {
        EXPECT_DOUBLE_EQ(c.real("limite_total"), 2500);
        EXPECT_EQ(c.texto("fechamento"), QString()) << "dia dado vazio fica vazio";
        EXPECT_EQ(c.texto("vencimento"), QStringLiteral("20"));
    }
    b().definir_dados_da_conta(ANA, 3000, std::nullopt, std::nullopt);
    EXPECT_EQ(b().cartoes_da_conta(ANA)[0].texto("vencimento"), QStringLiteral("20")) << "dia ausente fica";
    // Lowering from 3000 to 100 is allowed here because the account has no purchases in use.
    b().definir_limite_da_conta(ANA, 100);
    EXPECT_DOUBLE_EQ(b().limite_da_conta(ANA), 100);
}

// Deleting a card renumbers the ones after it, so an id read before a deletion may point to
// another card afterwards. Open purchases block the deletion; settled ones do not.
TEST_F(CartoesTeste, ExcluirSoSemNadaAbertoERenumera) {
    const QString a = cartao(1000, QStringLiteral("1111"));
    const QString v = cartao(1000, QStringLiteral("2222"));
    const QString c = cartao(1000, QStringLiteral("3333"));
    const qint64 aberta = compra(v, 100, QStringLiteral("2026-07-14"));
    const qint64 paga = compra(a, 100, QStringLiteral("2026-07-14"), QStringLiteral("Pago no Cartão"), 100);
    // Still marked "Pendente", but only 100 - 99.996 = 0.004 is left to pay, too little to count
    // as open.
    compra(c, 100, QStringLiteral("2026-07-14"), QStringLiteral("Pendente"), 99.996);

    espera_erro([&] { b().excluir_cartao(2); },
                QStringLiteral("Esse cartão tem despesas abertas. Quite ou edite as despesas antes de excluir."),
                "aberta");
    EXPECT_EQ(contar(QStringLiteral("cartoes")), 3);

    // The remaining cards move down: the one ending in 2222 becomes id 1 and the one ending in
    // 3333 becomes id 2.
    b().excluir_cartao(1);  // only a paid purchase
    EXPECT_EQ(texto(paga, "cartao_nome"), a) << "a despesa quitada guarda o nome";
    // This is the card ending in 3333; the same id was refused above, when it belonged to the card
    // with the open purchase.
    b().excluir_cartao(2);  // 0,004 left open is nothing
    ASSERT_EQ(contar(QStringLiteral("cartoes")), 1);
    EXPECT_EQ(b().obter_cartao(1)->texto("nome"), v);
    EXPECT_EQ(texto(aberta, "cartao_nome"), v);
    EXPECT_EQ(cartao(1000, QStringLiteral("4444")), QStringLiteral("Ana - Nubank - Físico 4444"));
    // The new card continues the sequence without a gap.
    EXPECT_EQ(id_do_cartao(QStringLiteral("Ana - Nubank - Físico 4444")), 2);
}

// ---------------------------------------------------------------- invoice credits

struct Compra {
    // Empty for a purchase without a due date.
    const char* venc;
    double total;
    // Already paid when the purchase is created; the credit is added on top.
    double pago;
    const char* status;
};

// A payment goes to open purchases of earlier invoices, oldest first, and then to the given
// invoice; with nothing open earlier it is not applied at all. A refund starts with the given
// invoice, then goes back to older ones, and never reaches later ones. In the refund case, 50
// covers the 30 due in August and leaves 20 for July.
TEST_F(CartoesTeste, CreditoDeFaturaSegueAOrdemDeCadaCaso) {
    struct {
        const char* nome;
        std::vector<Compra> compras;
        // The sign does not matter: the refund of -50 applies 50.
        double credito;
        // Due date of the invoice the credit arrived on, or empty when it is not known.
        const char* fatura;
        // True for a payment, false for a refund; this decides the order in which purchases are
        // covered.
        bool pagamento;
        std::vector<double> pagos;  // per purchase, after the credit
        // Only what this credit added. In the case ordered by date and id, the purchases end with
        // 270 paid, of which 50 was there before, so 220 was applied.
        double aplicado;
    } casos[] = {
        {"pagamento cobre julho e sobra para agosto",
         {{"2026-07-14", 1000, 0, "Pendente"}, {"2026-08-14", 500, 0, "Pendente"}},
         1200,
         "2026-08-14",
         true,
         {1000, 200},
         1200},
        {"pagamento sem fatura anterior não se aplica",
         {{"2026-08-14", 500, 0, "Pendente"}, {"2026-09-14", 500, 0, "Pendente"}},
         300,
         "2026-08-14",
         true,
         {0, 0},
         0},
        {"pagamento ignora a anterior já quitada",
         {{"2026-07-14", 400, 400, "Pago no Cartão"}, {"2026-08-14", 500, 0, "Pendente"}},
         300,
         "2026-08-14",
         true,
         {400, 0},
         0},
        {"pagamento vai da mais antiga à mais nova, depois por id",
         {{"2026-07-14", 100, 0, "Pendente"},
          {"2026-06-14", 100, 50, "Parcelar Cartão"},
          {"2026-07-14", 100, 0, "Pendente"}},
         220,
         "2026-08-14",
         true,
         {100, 100, 70},
         220},
        {"estorno primeiro na própria fatura, depois nas antigas, nunca nas futuras",
         {{"2026-07-14", 100, 0, "Pendente"}, {"2026-08-14", 30, 0, "Pendente"}, {"2026-09-14", 100, 0, "Pendente"}},
         -50,
         "2026-08-14",
         false,
         {20, 30, 0},
         50},
        {"sem fatura: sem vencimento primeiro, depois por data",
         {{"2026-07-14", 100, 0, "Pendente"}, {"", 40, 0, "Pendente"}},
         60,
         "",
         true,
         {20, 40},
         60},
        {"sobra de 0,004 é descartada; aberto de 0,004 é pulado",
         {{"2026-07-14", 100, 99.996, "Pendente"}, {"2026-07-20", 1000, 0, "Pendente"}},
         1000.004,
         "2026-08-14",
         true,
         {99.996, 1000},
         1000},
        {"crédito zero não faz nada", {{"2026-07-14", 100, 0, "Pendente"}}, 0, "2026-08-14", true, {0}, 0},
    };
    for (const auto& caso : casos) {
        const QString nome = cartao(10000, QString(), QStringLiteral("Físico"), BIA);
        std::vector<qint64> ids;
        for (const Compra& c : caso.compras)
            ids.push_back(compra(nome, c.total, QString::fromLatin1(c.venc), QString::fromUtf8(c.status), c.pago));
        const double aplicado = b().aplicar_credito_fatura(nome, caso.credito, QStringLiteral("2026-06-18"),
                                                           QString::fromLatin1(caso.fatura), caso.pagamento);
        EXPECT_NEAR(aplicado, caso.aplicado, 1e-9) << caso.nome;
        for (size_t i = 0; i < ids.size(); ++i) {
            EXPECT_NEAR(pago(ids[i]), caso.pagos[i], 1e-9) << caso.nome << " compra " << i;
            // The credit changes the amount paid but not the status, even when a purchase is fully
            // covered.
            EXPECT_EQ(texto(ids[i], "status"), QString::fromUtf8(caso.compras[i].status)) << caso.nome;
        }
        // The next case starts with a card of its own and no purchases.
        conn().executar(QStringLiteral("DELETE FROM despesas"));
        // Deleted directly in the tables, because excluir_cartao refuses a card with open
        // purchases. Bia's account is left without cards, so the next case takes over no limit or
        // name.
        conn().executar(QStringLiteral("DELETE FROM cartoes WHERE banco_vinculado = ?"), {BIA});
    }
}

// A purchase fully covered by credit keeps its open status, yet it must stop using the limit,
// because usage counts what is still unpaid.
TEST_F(CartoesTeste, CreditoCobertoTiraACompraDoUsoETotais) {
    const QString a = cartao(1000);
    const qint64 julho = compra(a, 300, QStringLiteral("2026-07-14"));
    compra(a, 200, QStringLiteral("2026-08-14"));
    b().usuario_atual = QStringLiteral("Bia");
    // Half an hour after the purchases were made, and under another user, so that the stamps
    // checked below can only come from the credit.
    relogio::fixar(QDateTime(QDate(2026, 6, 20), QTime(11, 0, 0)));
    b().aplicar_credito_fatura(a, 300, QStringLiteral("2026-06-20"), QStringLiteral("2026-08-14"));
    EXPECT_EQ(texto(julho, "atualizado_em"), QStringLiteral("2026-06-20T11:00:00"));
    EXPECT_EQ(texto(julho, "atualizado_por"), QStringLiteral("Bia"));
    // Being covered by a credit does not give the purchase a payment date.
    EXPECT_TRUE(linha(julho).nulo(QStringLiteral("data_pagamento")));
    EXPECT_DOUBLE_EQ(b().gasto_cartao(a), 200);
    // The history must be brought up to date by the credit itself: 1000 - 200 = 800 available,
    // where it was 500 before.
    EXPECT_DOUBLE_EQ(escalar(QStringLiteral("SELECT limite_disponivel FROM historico")).toDouble(), 800);
}

// The cards screen fills DadosCartao from its dialog; it must store what the
// positional forms store.
TEST_F(CartoesTeste, StructDoCartaoGravaOMesmoQueAFormaPosicional) {
    // The name stays empty, so the store generates it on both paths.
    DadosCartao d;
    d.limite = QStringLiteral("2.500,00");
    d.juros = 12.5;
    d.juros_parcelado = 3.5;
    d.fechamento = QStringLiteral("03");
    d.vencimento = QStringLiteral("10");
    // Typed loosely on purpose; the store matches it to the account "Ana - Nubank", as the names
    // below show.
    d.banco_vinculado = QStringLiteral("ana nubank");
    d.ultimos_digitos = QStringLiteral("0113");
    d.tipo = QStringLiteral("Virtual");
    const QString por_struct = b().adicionar_cartao(d);
    // Other digits keep the second name from colliding, which would add a "(2)" to it.
    d.ultimos_digitos = QStringLiteral("0114");
    const QString posicional = b().adicionar_cartao(d.nome, d.limite, d.juros, d.juros_parcelado, d.fechamento,
                                                    d.vencimento, d.banco_vinculado, d.ultimos_digitos, d.tipo);
    EXPECT_EQ(por_struct, QStringLiteral("Ana - Nubank - Virtual 0113"));
    EXPECT_EQ(posicional, QStringLiteral("Ana - Nubank - Virtual 0114"));
    // Reads back the columns that should match, leaving out the name because it differs by design.
    // The card must exist, since the result is dereferenced unchecked.
    const auto campos = [&](const QString& nome) {
        const db::Linha l = *conn().consultar_um(QStringLiteral("SELECT limite_total, juros_mes, juros_parcelado_mes, "
                                                                "fechamento, vencimento, banco_vinculado, tipo "
                                                                "FROM cartoes WHERE nome = ?"),
                                                 {nome});
        QStringList v;
        for (const QString& c : l.colunas()) v << l.texto(c);
        return v;
    };
    EXPECT_EQ(campos(por_struct), campos(posicional));
    // Shows the stored form: "2.500,00" becomes the number 2500, the day "03" loses its zero and
    // the account gets its full name.
    EXPECT_EQ(campos(por_struct), (QStringList{"2500", "12.5", "3.5", "3", "10", ANA, "Virtual"}));

    d.tipo = QStringLiteral("Físico");
    d.limite = 3000;
    // The digits are still 0114 from the second creation, so the two cards swap digits in these
    // edits. The new name is free because the other card is still "Virtual 0114".
    EXPECT_EQ(b().atualizar_cartao(id_do_cartao(por_struct), d), QStringLiteral("Ana - Nubank - Físico 0114"));
    d.ultimos_digitos = QStringLiteral("0113");
    EXPECT_EQ(b().atualizar_cartao(id_do_cartao(posicional), d.nome, d.limite, d.juros, d.juros_parcelado, d.fechamento,
                                   d.vencimento, d.banco_vinculado, d.ultimos_digitos, d.tipo),
              QStringLiteral("Ana - Nubank - Físico 0113"));
    EXPECT_EQ(campos(QStringLiteral("Ana - Nubank - Físico 0113")),
              campos(QStringLiteral("Ana - Nubank - Físico 0114")));
}

}  // namespace
}  // namespace ourivel::teste
