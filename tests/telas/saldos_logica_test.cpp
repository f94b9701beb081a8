// What the balances screens compute without a window: the banner and total
// texts, the account dialog's suggestions and live name, the transfer
// preview, the balance on a date and the summary by holder.
#include "ui/screens/saldos_logica.h"
#include "common/relogio.h"
#include "common/valores.h"
#include "store/acesso_direto.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using namespace ourivel;

namespace {

// Feeds plain values to the functions behind the balances screens and compares the texts and
// choices they return with exact expected ones, mostly from tables of named cases. conta() and
// entrada() build the inputs, so a case states only what matters to it and other fields keep their
// struct defaults. Only the balance-on-a-date test needs a database: it opens a temporary one,
// adds an account and statement balances, and asks about several dates. That test also fixes the
// clock and must release it at the end.
LinhaSaldo conta(const char* nome, bool ativo = false, const char* data = "", double valor = 0,
                 const char* rotulo = "") {
    LinhaSaldo s;
    s.nome = QString::fromUtf8(nome);
    s.pagamento_ativo = ativo;
    s.pagamento_data = QString::fromUtf8(data);
    s.pagamento_valor = valor;
    s.pagamento_descricao = QString::fromUtf8(rotulo);
    return s;
}

}  // namespace

// A payment enters the banner only when it is active and also has a date; if none qualifies there
// is no text. The last case lists 20/07 before 05/07 to show the sorting by date, and its payment
// built without a description is labelled "Pagamento".
TEST(SaldosLogica, BannerDosPagamentosProgramados) {
    struct {
        const char* nome;
        // Kept as a vector of whole rows because the order in which the accounts are given is part
        // of what the last case tests.
        std::vector<LinhaSaldo> contas;
        const char* esperado;
    } casos[] = {
        {"sem pagamentos: sem banner", {conta("Ana - Nubank"), conta("Bruno - Inter")}, ""},
        {"ativo sem data não conta", {conta("Ana - Nubank", true, "", 100, "Holerite")}, ""},
        {"inativo com data não conta", {conta("Ana - Nubank", false, "2026-07-05", 100, "Holerite")}, ""},
        {"dois em ordem de data",
         {conta("Ana - Nubank", true, "2026-07-20", 3200, "Holerite"),
          conta("Bruno - Inter", true, "2026-07-05", 950.5)},
         "Próximo pagamento programado: Pagamento: R$ 950,50 em 05/07/2026 (Bruno - Inter)  •  "
         "Holerite: R$ 3.200,00 em 20/07/2026 (Ana - Nubank)"},
    };
    for (const auto& caso : casos)
        EXPECT_EQ(texto_banner_pagamentos(caso.contas), QString::fromUtf8(caso.esperado)) << caso.nome;
}

TEST(SaldosLogica, TotalVisivelEPerguntaDeExclusao) {
    // The arguments are the sum, the number of accounts showing and the number in all. With
    // nothing showing, the text still gives a zero total.
    EXPECT_EQ(texto_total_visiveis(0, 0, 12), QStringLiteral("Total das contas visíveis: R$ 0,00  (0 de 12)"));
    EXPECT_EQ(texto_total_visiveis(1234.5, 2, 3), QStringLiteral("Total das contas visíveis: R$ 1.234,50  (2 de 3)"));
    // One account is asked about without a number; from several on, the count is part of the
    // question.
    EXPECT_EQ(pergunta_excluir_saldos(1), QStringLiteral("Excluir saldo selecionado?"));
    EXPECT_EQ(pergunta_excluir_saldos(3), QStringLiteral("Excluir 3 saldos selecionados?"));
}

TEST(SaldosLogica, SugestoesDeTitularesEBancos) {
    // "ANA" matches the holder "Ana" and the holder's spelling is kept, while the blank name is
    // dropped. Álvaro sorts as if written without the accent, hence before Ana.
    EXPECT_EQ(sugestoes_titulares(
                  {QStringLiteral("bruno"), QStringLiteral("Ana")},
                  {QStringLiteral("Álvaro"), QStringLiteral("ANA"), QStringLiteral(" "), QStringLiteral("Carla")}),
              (QStringList{QStringLiteral("Álvaro"), QStringLiteral("Ana"), QStringLiteral("bruno"),
                           QStringLiteral("Carla")}))
        << "accents fold into the order; a person already a holder appears once";
    const QStringList bancos = {QStringLiteral("Nubank"), QStringLiteral("dinheiro fisico"), QStringLiteral("Inter")};
    // For a type other than cash the list comes back unchanged, in the order given.
    EXPECT_EQ(sugestoes_bancos(bancos, QStringLiteral("Banco")), bancos);
    // For cash the properly written name goes first, and the bank "dinheiro fisico" is taken as
    // the same one and removed, so it is not offered twice.
    EXPECT_EQ(sugestoes_bancos(bancos, QStringLiteral("Dinheiro físico")),
              (QStringList{QStringLiteral("Dinheiro físico"), QStringLiteral("Nubank"), QStringLiteral("Inter")}));
    // Letter case and outer spaces are ignored, but the whole name has to match: the start of a
    // name is not an option.
    EXPECT_TRUE(entre_as_opcoes(QStringLiteral("NUBANK "), bancos));
    EXPECT_FALSE(entre_as_opcoes(QStringLiteral("Nu"), bancos));
}

// Holder and bank are joined with a dash when both exist, and either one stands alone otherwise.
// Cash without a bank uses the type's name in its place. If no name can be formed the whole
// summary is empty, even with a good amount.
TEST(SaldosLogica, ResumoDoNomeQueSeraSalvo) {
    struct {
        const char* nome;
        const char* tipo;
        const char* titular;
        const char* banco;
        // The amount as typed. A blank counts as zero, whereas "12abc" is reported as invalid
        // instead of being read as 12.
        const char* valor;
        const char* esperado;
    } casos[] = {
        {"titular e banco", "Banco", "Ana", "Nubank", "1.500,5", "Ana - Nubank • Banco • R$ 1.500,50"},
        {"só o banco", "Empresa", "", "Loja", "0", "Loja • Empresa • R$ 0,00"},
        {"vazio conta zero", "Outros", "Ana", "", "", "Ana • Outros • R$ 0,00"},
        {"dinheiro sem banco", "Dinheiro físico", "Ana", "", "20",
         "Ana - Dinheiro físico • Dinheiro físico • R$ 20,00"},
        {"dinheiro sem ninguém", "Dinheiro físico", "", "", "20", "Dinheiro físico • Dinheiro físico • R$ 20,00"},
        {"valor que não se lê", "Banco", "Ana", "Nubank", "12abc", "Ana - Nubank • Banco • valor inválido"},
        {"sem nome possível", "Banco", " ", "", "10", ""},
    };
    for (const auto& caso : casos)
        EXPECT_EQ(texto_resumo_conta(QString::fromUtf8(caso.tipo), QString::fromUtf8(caso.titular),
                                     QString::fromUtf8(caso.banco), QString::fromUtf8(caso.valor)),
                  QString::fromUtf8(caso.esperado))
            << caso.nome;
    // Text meant for an editing field has a decimal comma but no "R$" and no thousands separator.
    EXPECT_EQ(valor_para_campo(1234.5), QStringLiteral("1234,50"));
    EXPECT_EQ(valor_para_campo(0), QStringLiteral("0,00"));
    // The second argument asks for a blank field instead of "0,00" when the value is zero.
    EXPECT_EQ(valor_para_campo(0, true), QString());
    EXPECT_DOUBLE_EQ(parse_valor(valor_para_campo(98765.43)), 98765.43) << "what the field shows reads back";
}

namespace {

// Builds a transfer form as the dialog would hand it over. The origin type is left at its default,
// which the previews show as "Saldo em conta".
EntradaTransferencia entrada(const char* acao, const char* origem, const char* destino, const char* valor) {
    EntradaTransferencia e;
    e.acao = QString::fromUtf8(acao);
    e.origem = QString::fromUtf8(origem);
    e.destino = QString::fromUtf8(destino);
    e.valor_texto = QString::fromUtf8(valor);
    // Only two accounts can be an origin, with 500 and 80 available, while the list of all
    // accounts below has three. Carla - Itaú can therefore receive but not send.
    e.origens = {{QStringLiteral("Ana - Nubank"), 500}, {QStringLiteral("Bruno - Inter"), 80}};
    e.contas = {QStringLiteral("Ana - Nubank"), QStringLiteral("Bruno - Inter"), QStringLiteral("Carla - Itaú")};
    return e;
}

}  // namespace

// The result is the available balance less the amount, and red means it was exceeded: 80 from 80
// leaves 0,00 and stays normal, 80,01 leaves -0,01 and turns red. An unreadable amount counts as
// zero, and an unknown origin keeps its typed name with nothing available, so taking 1 gives
// -1,00.
TEST(SaldosLogica, PreviaDaTransferencia) {
    using Cor = PreviaTransferencia::Cor;
    struct {
        const char* nome;
        EntradaTransferencia e;
        const char* texto;
        Cor cor;
        // True only for transfers, since withdrawing and investing have no receiving account.
        bool destino_habilitado;
    } casos[] = {
        {"transferência", entrada(ACAO_TRANSFERIR, "Ana - Nubank", "Bruno - Inter", "120,5"),
         "Saldo em conta • Origem: Ana - Nubank • Destino: Bruno - Inter • Saldo disponível: R$ 500,00 • "
         "Após transferência: R$ 379,50",
         Cor::normal, true},
        {"origem digitada sem acento e caixa", entrada(ACAO_TRANSFERIR, "bruno - inter", "carla - itau", "80"),
         "Saldo em conta • Origem: Bruno - Inter • Destino: Carla - Itaú • Saldo disponível: R$ 80,00 • "
         "Após transferência: R$ 0,00",
         Cor::normal, true},
        {"acima do disponível", entrada(ACAO_TRANSFERIR, "Bruno - Inter", "Ana - Nubank", "80,01"),
         "Saldo em conta • Origem: Bruno - Inter • Destino: Ana - Nubank • Saldo disponível: R$ 80,00 • "
         "Após transferência: R$ -0,01\n⚠ Valor acima do disponível para esta origem.",
         Cor::vermelho, true},
        {"valor ilegível conta zero", entrada(ACAO_SACAR, "Ana - Nubank", "", "abc"),
         "Saldo em conta • Retirada em dinheiro de Ana - Nubank • Saldo disponível: R$ 500,00 • "
         "Após retirada: R$ 500,00",
         Cor::normal, false},
        {"investir", entrada(ACAO_INVESTIR, "Ana - Nubank", "", "0"),
         "Saldo em conta • Para investir, escolha a conta Ana - Nubank na área de Investimentos > Aplicar usando "
         "saldo da conta. Saldo disponível: R$ 500,00",
         Cor::normal, false},
        {"origem que não existe: nada disponível", entrada(ACAO_SACAR, "Zé", "", "1"),
         "Saldo em conta • Retirada em dinheiro de Zé • Saldo disponível: R$ 0,00 • Após retirada: R$ -1,00\n"
         "⚠ Valor acima do disponível para esta origem.",
         Cor::vermelho, false},
    };
    for (const auto& caso : casos) {
        const PreviaTransferencia p = previa_transferencia(caso.e);
        EXPECT_EQ(p.texto, QString::fromUtf8(caso.texto)) << caso.nome;
        EXPECT_EQ(p.cor, caso.cor) << caso.nome;
        EXPECT_EQ(p.destino_habilitado, caso.destino_habilitado) << caso.nome;
    }
    // Typed in lower case, the origin is returned in its stored spelling and is left out of the
    // destinations under that spelling.
    const PreviaTransferencia p = previa_transferencia(entrada(ACAO_TRANSFERIR, "ana - nubank", "", "0"));
    EXPECT_EQ(p.origem, QStringLiteral("Ana - Nubank"));
    EXPECT_EQ(p.destinos, (QStringList{QStringLiteral("Bruno - Inter"), QStringLiteral("Carla - Itaú")}))
        << "every account but the origin";
    // Within the transfers' own allowance the amount is not above the balance.
    EXPECT_EQ(previa_transferencia(entrada(ACAO_TRANSFERIR, "Bruno - Inter", "", "80.00005")).cor, Cor::normal);
}

// The earnings balance can have no origin at all, a state of its own with a flag, a yellow colour
// and a text saying so.
TEST(SaldosLogica, PreviaSemOrigensDeProventos) {
    EntradaTransferencia e = entrada(ACAO_TRANSFERIR, "Ana - Nubank", "Bruno - Inter", "10");
    e.origem_tipo = QString::fromUtf8(ORIGEM_SALDO_PROVENTOS);
    // entrada() fills in the ordinary origins, so they are removed to reach that state; the typed
    // origin name stays and does not prevent it.
    e.origens.clear();
    const PreviaTransferencia p = previa_transferencia(e);
    EXPECT_TRUE(p.sem_origens);
    EXPECT_EQ(p.cor, PreviaTransferencia::Cor::amarelo);
    EXPECT_TRUE(p.texto.startsWith(QStringLiteral("Nenhuma conta possui saldo de proventos disponível.")));
    // The same form with one origin having 12.50 goes back to a normal preview, now worded for
    // earnings.
    e.origens = {{QStringLiteral("Ana - Nubank"), 12.5}};
    EXPECT_TRUE(previa_transferencia(e).texto.contains(QStringLiteral("Proventos disponíveis: R$ 12,50")));
}

// A destination is replaced by the first one on offer when it is empty or names the origin;
// another valid choice is kept.
TEST(SaldosLogica, DestinoAjustadoENomeEscolhido) {
    const QStringList destinos = {QStringLiteral("Bruno - Inter"), QStringLiteral("Carla - Itaú")};
    EXPECT_EQ(destino_ajustado(QString(), QStringLiteral("Ana - Nubank"), destinos), QStringLiteral("Bruno - Inter"));
    // The comparison with the origin ignores letter case, so this counts as the same account.
    EXPECT_EQ(destino_ajustado(QStringLiteral("ana - nubank"), QStringLiteral("Ana - Nubank"), destinos),
              QStringLiteral("Bruno - Inter"));
    EXPECT_EQ(destino_ajustado(QStringLiteral("Carla - Itaú"), QStringLiteral("Ana - Nubank"), destinos),
              QStringLiteral("Carla - Itaú"));
    // With nothing to offer, the result is empty rather than the origin.
    EXPECT_EQ(destino_ajustado(QString(), QStringLiteral("Ana - Nubank"), {}), QString());
    // Outer spaces and letter case are forgiven, and what comes back is the list's spelling, not
    // the typed one.
    EXPECT_EQ(nome_escolhido(QStringLiteral(" carla - ITAU "), destinos), QStringLiteral("Carla - Itaú"));
    EXPECT_EQ(nome_escolhido(QStringLiteral("Carla"), destinos), QString()) << "a part of a name names nothing";
    EXPECT_EQ(confirmacao_transferencia(50, QStringLiteral("A"), QStringLiteral("B")),
              QStringLiteral("Transferência concluída: R$ 50,00 de A para B."));
    EXPECT_EQ(confirmacao_retirada(7.5, QStringLiteral("A")), QStringLiteral("Retirada registrada: R$ 7,50 de A."));
}

TEST(SaldosLogica, CabecalhoEResumoPorPessoa) {
    // Only the name is set here, so the header has to fall back: "Sem titular" for the holder and
    // the account name for the bank.
    LinhaSaldo c = conta("Loja");
    c.valor = 10;
    EXPECT_EQ(texto_cabecalho_conta(c),
              QStringLiteral("Titular: Sem titular • Banco/descrição: Loja • Tipo: Banco • Saldo atual: R$ 10,00"));
    // With holder and bank filled in, the fallbacks give way and the name "Loja" no longer
    // appears.
    c.titular = QStringLiteral("Ana");
    c.banco = QStringLiteral("Nubank");
    c.tipo = QStringLiteral("Empresa");
    EXPECT_EQ(texto_cabecalho_conta(c),
              QStringLiteral("Titular: Ana • Banco/descrição: Nubank • Tipo: Empresa • Saldo atual: R$ 10,00"));

    // "Sem titular" is given first, so finding Álvaro at the top shows that the function sorts the
    // holders itself.
    const std::vector<ResumoTitular> resumo = {
        {QStringLiteral("Sem titular"), 5, {{QStringLiteral("Caixa"), 5, QStringLiteral("Outros")}}},
        {QStringLiteral("Álvaro"),
         30,
         {{QStringLiteral("Nubank"), 10, QStringLiteral("Banco")},
          {QStringLiteral("Inter"), 20, QStringLiteral("Banco")}}},
    };
    const std::vector<LinhaResumoPessoa> linhas = linhas_resumo_por_pessoa(resumo);
    // Each holder gives a TOTAL row followed by one row per account: 1 + 2 for Álvaro and 1 + 1
    // for the other. ASSERT stops the test here if the count differs, as the lines below index up
    // to 4.
    ASSERT_EQ(linhas.size(), 5u);
    EXPECT_EQ(linhas[0].titular, QStringLiteral("Álvaro")) << "normalised order: Á with the A's";
    EXPECT_EQ(linhas[0].banco, QStringLiteral("TOTAL"));
    EXPECT_EQ(linhas[0].saldo, QStringLiteral("R$ 30,00"));
    EXPECT_TRUE(linhas[0].total);
    // Account rows leave the holder blank, because the TOTAL row above them already names it.
    EXPECT_EQ(linhas[1].titular, QString());
    // Accounts stay in the order given, Nubank then Inter; only the holders are sorted.
    EXPECT_EQ(linhas[2].banco, QStringLiteral("Inter"));
    EXPECT_EQ(linhas[3].titular, QStringLiteral("Sem titular"));
    EXPECT_EQ(linhas[4].tipo, QStringLiteral("Outros"));
}

TEST(SaldosLogica, SaldoNumaData) {
    // Declared before the database so that it is destroyed after it: the file is closed before its
    // folder is removed.
    QTemporaryDir pasta;
    relogio::fixar(QDate(2026, 6, 20));
    Banco db(pasta.filePath(QStringLiteral("financeiro_t.db")));
    db.adicionar_saldo(QStringLiteral("Ana"), QStringLiteral("Nubank"), QStringLiteral("Banco"), 750);
    // The result is used unchecked because the account was added on the line above.
    const qint64 id = db.obter_saldo_por_nome(QStringLiteral("Ana - Nubank"))->inteiro(QStringLiteral("id"));
    db::Conexao& conn = AcessoDiretoBanco::conexao(db);
    // Two statement balances, 200 on 31/01/2022 and 1000 on 31/03/2026, written directly into the
    // table. Both differ from the current 750, so each answer shows where it came from.
    for (const auto& [data, valor] : {std::pair{"2022-01-31", 200.0}, std::pair{"2026-03-31", 1000.0}})
        conn.executar(QStringLiteral("INSERT INTO saldo_historico (saldo_id, data, valor, fonte, criado_em) "
                                     "VALUES (?, ?, ?, 'extrato', ?)"),
                      {id, QString::fromUtf8(data), valor, agora_iso()});
    struct {
        const char* nome;
        const char* data;
        const char* esperado;
    } casos[] = {
        {"entre os extratos", "15/06/2023", "R$ 200,00 (segundo extrato de 31/01/2022)"},
        {"no dia do extrato", "31/03/2026", "R$ 1.000,00 (segundo extrato de 31/03/2026)"},
        {"antes de todos", "01/01/2020",
         "R$ 750,00 (estimado pelo saldo atual -- sem extrato daquela época importado)"},
        {"data impossível", "31/02/2026", "Data inválida."},
        {"texto", "ontem", "Data inválida."},
        {"vazio", "", "Data inválida."},
    };
    // 15/06/2023 takes the earlier statement, and a statement's own day already counts. 01/01/2020
    // precedes both, so the current balance is given as an estimate. Blank, impossible or non-date
    // text gets the same invalid-date answer.
    for (const auto& caso : casos)
        EXPECT_EQ(texto_saldo_na_data(db, id, QString::fromUtf8(caso.data)), QString::fromUtf8(caso.esperado))
            << caso.nome;
    // This test has no fixture to do it in TearDown(), so the fixed clock is released here, before
    // the next test runs.
    relogio::liberar();
}
