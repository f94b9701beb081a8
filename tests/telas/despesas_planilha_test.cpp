// What the expenses screen computes without a window: cell and filter texts,
// row colours, the period and its line, the total cards, the profile name,
// and which rows an action reaches.
#include "ui/screens/despesas_planilha.h"
#include "common/erro.h"
#include "common/valores.h"

#include <gtest/gtest.h>

using namespace ourivel;

namespace {

// Passed in as today instead of reading the clock. Being late in the month, it separates "past its
// due day" from "in a month already closed".
const QDate HOJE(2026, 9, 20);

// A complete, ordinary row with one expense behind it; tests clear or replace the fields they are
// about. The ids and criado_em lists run in parallel, so both must change together.
LinhaPlanilha linha(const char* descricao, const char* venc, const char* status, double valor = 100) {
    LinhaPlanilha l;
    l.descricao = QString::fromUtf8(descricao);
    l.venc = QString::fromUtf8(venc);
    l.status = QString::fromUtf8(status);
    l.valor = valor;
    l.categoria = QStringLiteral("Moradia");
    l.conta = QStringLiteral("Ana - Nubank");
    l.ids = {1};
    l.criado_em = {QStringLiteral("2026-09-01T10:00:00")};
    return l;
}

// Builds the screen row through the real conversion, which works out colours and lateness against
// HOJE, so the tests below cover that step too.
LinhaDespesaTela tela(LinhaPlanilha l) {
    return linhas_despesas_tela({std::move(l)}, HOJE).front();
}

}  // namespace

// A cell with nothing to show gets a dash, except the due date, which stays blank. Marks go in
// front of the text: ƒ for a formula, ⚠ for an open expense of a past month and ✓ for a confirmed
// one.
TEST(DespesasPlanilha, TextosDasCelulas) {
    LinhaPlanilha com_formula = linha("Conta de luz", "2026-09-10", "Pago no Dinheiro", 1234.5);
    com_formula.formula = QStringLiteral("=saldo*10%");
    com_formula.confirmado = true;
    com_formula.confirmado_em = QStringLiteral("2026-09-12");
    com_formula.quem_pagou = QStringLiteral("Bruno");
    LinhaPlanilha vazia = linha("Sem nada", "", "Pendente");
    vazia.conta.clear();
    vazia.categoria.clear();
    // Due on the last day of August and still open, so at HOJE its month is closed.
    const LinhaPlanilha atrasada = linha("Condomínio", "2026-08-31", "Parcelar Cartão");
    struct {
        const char* nome;
        // Holds a reference, so the rows above must outlive the table; tela takes its argument by
        // value and works on a copy.
        const LinhaPlanilha& linha;
        ColunaDespesas coluna;
        const char* esperado;
    } casos[] = {
        {"mês por extenso", com_formula, ColunaDespesas::mes, "Setembro 2026"},
        {"data dd/mm/aaaa", com_formula, ColunaDespesas::venc, "10/09/2026"},
        {"fórmula marcada", com_formula, ColunaDespesas::descricao, "ƒ Conta de luz"},
        {"valor em reais", com_formula, ColunaDespesas::valor, "R$ 1.234,50"},
        {"quem pagou", com_formula, ColunaDespesas::quem_pagou, "Bruno"},
        {"ok com a data", com_formula, ColunaDespesas::ok, "✓ 12/09/2026"},
        {"sem data: traço no mês", vazia, ColunaDespesas::mes, "-"},
        {"sem data: venc. vazio", vazia, ColunaDespesas::venc, ""},
        {"sem conta", vazia, ColunaDespesas::conta, "-"},
        {"sem categoria", vazia, ColunaDespesas::categoria, "-"},
        {"ninguém pagou", vazia, ColunaDespesas::quem_pagou, "-"},
        {"sem ok", vazia, ColunaDespesas::ok, "-"},
        {"aberta de mês fechado", atrasada, ColunaDespesas::mes, "⚠ Agosto 2026"},
    };
    for (const auto& caso : casos)
        EXPECT_EQ(texto_celula_despesa(tela(caso.linha), caso.coluna), QString::fromUtf8(caso.esperado)) << caso.nome;
}

// Filters use their own texts: a missing value is named, such as "(sem conta)", where the cell
// shows a dash.
TEST(DespesasPlanilha, TextosDosFiltrosNomeiamOQueFalta) {
    LinhaPlanilha vazia = linha("Sem nada", "", "Não vou pagar");
    vazia.conta.clear();
    vazia.categoria.clear();
    // Open and from August, so its month cell would carry the ⚠. The filter leaves it out, or late
    // and paid rows of one month would be listed as two different months.
    const LinhaDespesaTela cheia = tela(linha("Aluguel", "2026-08-05", "Pendente"));
    const LinhaDespesaTela sem = tela(vazia);
    EXPECT_EQ(texto_filtro_despesa(cheia, ColunaDespesas::mes), QStringLiteral("Agosto 2026")) << "no ⚠ in the filter";
    EXPECT_EQ(texto_filtro_despesa(sem, ColunaDespesas::mes), QStringLiteral("(sem data)"));
    EXPECT_EQ(texto_filtro_despesa(sem, ColunaDespesas::conta), QStringLiteral("(sem conta)"));
    EXPECT_EQ(texto_filtro_despesa(sem, ColunaDespesas::categoria), QStringLiteral("(sem categoria)"));
    EXPECT_EQ(texto_filtro_despesa(sem, ColunaDespesas::status), QStringLiteral("Não vou pagar"));
}

// Colour follows the status until an open expense belongs to an earlier month, and then red
// replaces it. The month counts and not the day: on 20/09 an expense due on 01/09 keeps its
// yellow, while one due on 31/08 is red. The year counts as well, as the row of 20/09/2025 shows.
TEST(DespesasPlanilha, CoresPorStatusEVermelhoDoMesFechado) {
    struct {
        const char* nome;
        const char* venc;
        const char* status;
        QRgb fundo;
        QRgb texto;
        bool atrasada;
    } casos[] = {
        {"pago no dinheiro", "2026-09-01", "Pago no Dinheiro", 0xdcfce7, 0x14532d, false},
        {"pago no cartão", "2026-09-01", "Pago no Cartão", 0xdbeafe, 0x1e3a8a, false},
        {"parcelar", "2026-09-01", "Parcelar Cartão", 0xede9fe, 0x4c1d95, false},
        {"não vou pagar", "2026-09-01", "Não vou pagar", 0xe5e7eb, 0x6b7280, false},
        {"pendente deste mês", "2026-09-01", "Pendente", 0xfef9c3, 0x713f12, false},
        {"pendente do mês passado", "2026-08-31", "Pendente", 0xfee2e2, 0x7f1d1d, true},
        {"parcelar de um ano atrás", "2025-09-20", "Parcelar Cartão", 0xfee2e2, 0x7f1d1d, true},
        {"pago do mês passado não é atraso", "2026-08-31", "Pago no Dinheiro", 0xdcfce7, 0x14532d, false},
        {"pendente sem data não é atraso", "", "Pendente", 0xfef9c3, 0x713f12, false},
        {"pendente do mês que vem", "2026-10-01", "Pendente", 0xfef9c3, 0x713f12, false},
    };
    for (const auto& caso : casos) {
        const LinhaDespesaTela t = tela(linha("x", caso.venc, caso.status));
        EXPECT_EQ(t.atrasada, caso.atrasada) << caso.nome;
        // The table gives colours as plain RRGGBB; QColor ignores the alpha bits of such a number
        // and makes the colour opaque, so the comparison holds.
        EXPECT_EQ(t.fundo, QColor(caso.fundo)) << caso.nome;
        EXPECT_EQ(t.texto, QColor(caso.texto)) << caso.nome;
    }
}

// The default period is the whole month of the given day. Both Februaries are here for the leap
// year, 28 days in 2026 and 29 in 2028, and December for a month end that is also the year's.
TEST(DespesasPlanilha, PeriodoPadraoEDescricao) {
    EXPECT_EQ(periodo_padrao(QDate(2026, 2, 10)),
              std::make_pair(QStringLiteral("01/02/2026"), QStringLiteral("28/02/2026")));
    EXPECT_EQ(periodo_padrao(QDate(2028, 2, 29)),
              std::make_pair(QStringLiteral("01/02/2028"), QStringLiteral("29/02/2028")));
    EXPECT_EQ(periodo_padrao(QDate(2026, 12, 31)),
              std::make_pair(QStringLiteral("01/12/2026"), QStringLiteral("31/12/2026")));
    // Either end may be left open: its ISO text stays empty and the description changes to match.
    // A single space is treated as blank.
    struct {
        const char* nome;
        const char* de;
        const char* ate;
        const char* inicio;
        const char* fim;
        const char* descricao;
    } casos[] = {
        {"as duas datas", "01/09/2026", "30/09/2026", "2026-09-01", "2026-09-30", "01/09/2026 a 30/09/2026"},
        {"só o início", "01/09/2026", "", "2026-09-01", "", "a partir de 01/09/2026"},
        {"só o fim", " ", "30/09/2026", "", "2026-09-30", "até 30/09/2026"},
        {"nenhuma", "", "", "", "", "Todo o período"},
    };
    for (const auto& caso : casos) {
        const PeriodoPlanilha p = ler_periodo(QString::fromUtf8(caso.de), QString::fromUtf8(caso.ate));
        EXPECT_EQ(p.inicio_iso, QString::fromUtf8(caso.inicio)) << caso.nome;
        EXPECT_EQ(p.fim_iso, QString::fromUtf8(caso.fim)) << caso.nome;
        EXPECT_EQ(p.descricao, QString::fromUtf8(caso.descricao)) << caso.nome;
    }
    // A day that doesn't exist, trailing characters and plain words are all refused, and none is
    // taken as an open end.
    for (const char* errada : {"31/02/2026", "2026-09-01x", "abc"}) {
        try {
            // The start date is valid, so the error has to be about the end and must name the
            // "até:" box. Just the beginning of the message is compared.
            ler_periodo(QStringLiteral("01/09/2026"), QString::fromUtf8(errada));
            ADD_FAILURE() << errada;
        } catch (const Erro& e) {
            EXPECT_TRUE(e.mensagem().startsWith(QStringLiteral("A data de \"até:\" não é válida: "))) << errada;
        }
    }
}

// Drops the folder, then a known database extension in whatever case, then the "financeiro_"
// prefix. If nothing remains the name is "atual". The profile's own capitals stay, and ".bak" is
// not a known extension, so "x.db.bak" is left whole.
TEST(DespesasPlanilha, NomeDoPerfil) {
    struct {
        const char* caminho;
        const char* esperado;
    } casos[] = {
        {"/dados/financeiro_familia.db", "familia"},
        {"C:/Users/Ana/AppData/Ourivel/financeiro_Casa.SQLite3", "Casa"},
        {"financeiro_empresa.sqlite", "empresa"},
        {"minhas_contas.DB", "minhas_contas"},
        {"financeiro_.db", "atual"},
        {"", "atual"},
        {"financeiro_x.db.bak", "x.db.bak"},
    };
    for (const auto& caso : casos)
        EXPECT_EQ(nome_perfil_atual(QString::fromUtf8(caso.caminho)), QString::fromUtf8(caso.esperado)) << caso.caminho;
}

// The counts are rows in the period, rows visible and rows late. Zero in the period and zero
// visible are different situations: the first suggests another period or profile, the second, with
// 12 rows hidden, suggests clearing the filters.
TEST(DespesasPlanilha, LinhaDoPeriodo) {
    const QString d = QStringLiteral("01/09/2026 a 30/09/2026");
    struct {
        const char* nome;
        ContagemLinhas contagem;
        const char* esperado;
    } casos[] = {
        {"linhas visíveis",
         {12, 7, 0},
         "01/09/2026 a 30/09/2026  •  7 linha(s)  •  clique no título da coluna pra filtrar"},
        {"com atrasadas",
         {12, 7, 2},
         "01/09/2026 a 30/09/2026  •  7 linha(s)  •  clique no título da coluna pra filtrar  •  ⚠ 2 em aberto de mês "
         "já fechado"},
        {"período vazio",
         {0, 0, 0},
         "01/09/2026 a 30/09/2026  •  nenhuma despesa neste período no perfil \"casa\". Mude o período, ou troque de "
         "perfil no menu do usuário."},
        {"filtro esconde tudo",
         {12, 0, 0},
         "01/09/2026 a 30/09/2026  •  nenhuma linha bate com o filtro das colunas. Use \"Limpar filtros\"."},
    };
    // The profile name is passed to each case, though it shows up just in the text for an empty
    // period.
    for (const auto& caso : casos)
        EXPECT_EQ(texto_linha_periodo(d, caso.contagem, QStringLiteral("casa")), QString::fromUtf8(caso.esperado))
            << caso.nome;
}

// First the total cards at the top of the screen, then which accounts count towards the "NA CONTA"
// card.
TEST(DespesasPlanilha, CartoesDeTotalEContasContadas) {
    TotaisPlanilha t;
    t.na_conta = 1500;
    t.total_geral = 900;
    // In this order: pending, paid by card, paid in cash, won't pay, split on the card. They add
    // up to the 900 above. The cards appear in another order, with pending near the end, so five
    // different amounts are used to expose a swap.
    t.por_status = {100, 200, 300, 250, 50};
    t.diferenca = 1200;
    const auto todos = cartoes_totais(t, 2, 2);
    const char* titulos[] = {"NA CONTA  ▾",   "TOTAL GERAL",     "PAGO NO CARTÃO", "PAGO NO DINHEIRO",
                             "NÃO VOU PAGAR", "PARCELAR CARTÃO", "PENDENTE",       "DIFERENÇA"};
    const double valores[] = {1500, 900, 200, 300, 250, 50, 100, 1200};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(todos[static_cast<size_t>(i)].titulo, QString::fromUtf8(titulos[i])) << i;
        EXPECT_EQ(todos[static_cast<size_t>(i)].valor, dinheiro(valores[i])) << i;
    }
    // The title shows the count when some accounts are left out, and its arrow changes; with 2 of
    // 2, as above, it stays plain.
    EXPECT_EQ(cartoes_totais(t, 1, 3)[0].titulo, QStringLiteral("NA CONTA (1 de 3)  ▼"));
    EXPECT_EQ(cartoes_totais(TotaisPlanilha(), 0, 0)[0].valor, QStringLiteral("R$ 0,00"));

    const QStringList contas = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};
    LinhaPlanilha a = linha("a", "2026-09-01", "Pendente");
    a.conta = QStringLiteral("A");
    LinhaPlanilha sem = linha("s", "2026-09-01", "Pendente");
    sem.conta.clear();
    LinhaPlanilha cartao = linha("c", "2026-09-01", "Pendente");
    cartao.conta = QStringLiteral("Cartão sem conta");
    // One row with a real account, one with none and one whose text, "Cartão sem conta", is not in
    // the list of accounts.
    const std::vector<const LinhaPlanilha*> visiveis = {&a, &sem, &cartao};
    const QSet<QString> escolha = {QStringLiteral("B")};
    struct {
        const char* nome;
        // Three sources in order of priority: the choice made on the card, the accounts of the
        // visible rows when that column is filtered, or empty for all accounts. The choice of B
        // wins although no visible row has it.
        std::optional<QSet<QString>> escolha;
        bool conta_filtrada;
        std::optional<QSet<QString>> esperado;
        // Counts just the names that exist as accounts. The filter gives "A" and "Cartão sem
        // conta", of which one is an account, so the result is 1; an empty set of choices means
        // all 3.
        int contadas;
    } casos[] = {
        {"sem escolha nem filtro: todas", std::nullopt, false, std::nullopt, 3},
        {"filtro de conta: as das linhas visíveis, sem as vazias", std::nullopt, true,
         QSet<QString>{QStringLiteral("A"), QStringLiteral("Cartão sem conta")}, 1},
        {"a escolha do cartão vence o filtro", escolha, true, escolha, 1},
    };
    for (const auto& caso : casos) {
        const auto r = contas_contadas(caso.escolha, caso.conta_filtrada, visiveis);
        EXPECT_EQ(r, caso.esperado) << caso.nome;
        EXPECT_EQ(quantidade_contadas(r, contas), caso.contadas) << caso.nome;
    }
}

// Covers the two steps before an action on rows: which lines a click refers to, and which stored
// expenses lie behind them.
TEST(DespesasPlanilha, AlvoDoCliqueEImpressoes) {
    // A click inside the selection acts on all of it, returned in ascending order, so {7, 2, 4}
    // becomes {2, 4, 7}. A click elsewhere drops the selection and takes that row alone.
    struct {
        const char* nome;
        std::vector<int> selecionadas;
        int clicada;
        bool so_ela;
        std::vector<int> linhas;
    } casos[] = {
        {"nada escolhido", {}, 4, true, {4}},
        {"clique numa das escolhidas mantém todas", {7, 2, 4}, 4, false, {2, 4, 7}},
        {"clique fora da escolha escolhe só ela", {2, 4}, 5, true, {5}},
    };
    for (const auto& caso : casos) {
        const AlvoDoClique a = alvo_do_clique(caso.selecionadas, caso.clicada);
        EXPECT_EQ(a.selecionar_so_a_clicada, caso.so_ela) << caso.nome;
        EXPECT_EQ(a.linhas, caso.linhas) << caso.nome;
    }

    LinhaPlanilha simples = linha("Luz", "2026-09-10", "Pendente");
    simples.ids = {4};
    simples.criado_em = {QStringLiteral("2026-09-01T08:00:00")};
    LinhaPlanilha fatura = linha("Fatura referente a Ana - Nubank", "2026-09-14", "Pendente");
    fatura.fatura = true;
    // An invoice row groups several purchases, and id 4 is also behind the simple row, as can
    // happen when both are selected.
    fatura.ids = {9, 2, 4};
    fatura.criado_em = {QStringLiteral("t9"), QStringLiteral("t2"), QStringLiteral("t4")};
    // Ids keep the order in which they first appear, 4, 9, 2. The second 4 is skipped, so that
    // expense keeps the name "Luz" from its own row, and each id takes the creation time at its
    // own position in the list.
    const auto r = impressoes_das_linhas({simples, fatura});
    ASSERT_EQ(r.size(), 3u) << "id 4 counted once";
    EXPECT_EQ(r[0].id, 4);
    EXPECT_EQ(r[0].nome, QStringLiteral("Luz"));
    EXPECT_EQ(r[0].criado_em, QStringLiteral("2026-09-01T08:00:00"));
    EXPECT_EQ(r[1].id, 9);
    EXPECT_TRUE(r[1].nome.isEmpty()) << "an invoice's description names no purchase";
    EXPECT_EQ(r[1].criado_em, QStringLiteral("t9"));
    EXPECT_EQ(r[2].id, 2);

    // One row gets a plain question. With several, the text warns that deleting a grouped invoice
    // deletes the purchases inside it.
    EXPECT_EQ(texto_pergunta_excluir(1), QStringLiteral("Excluir esta linha?"));
    EXPECT_EQ(texto_pergunta_excluir(3),
              QStringLiteral("Excluir 3 lançamentos? (as faturas agrupadas apagam todas as compras dentro delas)"));
}
