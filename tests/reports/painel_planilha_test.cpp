// The panel workbook read back by openpyxl, as a user's spreadsheet tools read
// it: sheet order, headers, formulas with their stored results, frozen panes,
// filters, drop-downs, number formats, colours, widths, the companion sheets'
// figures, each sheet's notice for an empty period, texts that look like
// formulas, and the file written whole or not at all.

#include "reports/apoio_relatorios.h"
#include "store/cartoes_apoio.h"

#include "common/erro.h"
#include "reports/painel_planilha.h"
#include "store/planilha.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <clocale>
#include <cstdio>
#include <cstdlib>

namespace ourivel::teste {
namespace {

// Account names take the form "person - bank", so this is the key of the balance povoar() adds for
// "Carlos" at "Caixa". The balances sheet is expected to show exactly this text in C6.
const QString CARLOS = QStringLiteral("Carlos - Caixa");

// The workbook as openpyxl gives it.
class Lida {
public:
    // The script opens the workbook and prints it as a JSON array with one object per sheet. If
    // the script fails, rodar() has already recorded a test failure and the array is probably
    // empty, so later lookups report missing sheets instead of crashing.
    explicit Lida(const QString& caminho) {
        const QString json = rodar(QStringLiteral("/usr/bin/python3"),
                                   {QStringLiteral(OURIVEL_FONTE "/tests/reports/ler_planilha.py"), caminho});
        m_abas = QJsonDocument::fromJson(json.toUtf8()).array();
    }
    // Names keep the order of the array, so comparing the whole list checks both which sheets
    // exist and their order.
    QStringList nomes() const {
        QStringList n;
        for (const QJsonValue& a : m_abas) n << a[QStringLiteral("nome")].toString();
        return n;
    }
    // A missing sheet is a non-fatal failure: the empty object lets the remaining checks run, and
    // each of them then sees empty values.
    QJsonObject aba(const QString& nome) const {
        for (const QJsonValue& a : m_abas)
            if (a[QStringLiteral("nome")].toString() == nome) return a.toObject();
        ADD_FAILURE() << "sem a aba " << nome.toStdString();
        return {};
    }
    // A cell the script did not list gives an empty object. The tests use this to show that a
    // table ended: texto() of such a cell is an empty string.
    QJsonObject cel(const QString& nome_aba, const QString& ref) const {
        return aba(nome_aba)[QStringLiteral("celulas")][ref].toObject();
    }
    // What the cell holds. For a formula cell this is the formula's text, such as "=SUM(F11:F15)";
    // the number a user sees is read through resultado().
    QJsonValue valor(const QString& nome_aba, const QString& ref) const {
        return cel(nome_aba, ref)[QStringLiteral("valor")];
    }
    // The result stored in the file beside a formula. openpyxl does not calculate, so this value
    // is the one the export wrote, and a wrong one shows up here even when the formula is right.
    QJsonValue resultado(const QString& nome_aba, const QString& ref) const {
        return cel(nome_aba, ref)[QStringLiteral("resultado")];
    }
    QString texto(const QString& nome_aba, const QString& ref) const { return valor(nome_aba, ref).toString(); }
    // Widths as the file stores them: the library adds the padding of a
    // character cell to the width asked for.
    int largura(const QString& nome_aba, const QString& coluna) const {
        // The cast cuts the fraction, which removes the padding: a stored 16.71 compares as 16. A
        // column without a stored width gives 0.
        return static_cast<int>(aba(nome_aba)[QStringLiteral("larguras")][coluna].toDouble());
    }

private:
    QJsonArray m_abas;
};

// Joins the card fixture's store to a temporary folder for the exported file. Googletest builds a
// new fixture object for each test, so no workbook passes from one test to another. The usual
// order is povoar(), then junho() for the rows, then exportar(), then a Lida on caminho().
class PainelPlanilhaTeste : public CartoesTeste {
protected:
    void SetUp() override {
        CartoesTeste::SetUp();
        // A fatal assertion inside the base SetUp only returns from that function, so its failure
        // has to be looked at here before going on.
        if (HasFatalFailure()) return;
        ASSERT_TRUE(m_saida.isValid());
    }

    // One fixed path for the whole test: exporting twice replaces the first file, and a Lida has
    // to be built after the export it is meant to check.
    QString caminho() const { return m_saida.filePath(QStringLiteral("painel.xlsx")); }

    // Three accounts, a shared limit of two cards, two cards without account,
    // June's expenses and one July purchase, investments and an older snapshot.
    void povoar() {
        // The third decimal of Carlos's balance is there to exercise rounding: 250.456 must show
        // as 250.46, and the three balances together as 1750.46.
        b().adicionar_saldo(QStringLiteral("Ana"), QStringLiteral("Nubank"), QStringLiteral("Banco"), 1000);
        b().adicionar_saldo(QStringLiteral("Bia"), QStringLiteral("Inter"), QStringLiteral("Banco"), 500);
        b().adicionar_saldo(QStringLiteral("Carlos"), QStringLiteral("Caixa"), QStringLiteral("Banco"), 250.456);
        // Both cards belong to the same account and state the same 5000. The limits sheet must
        // count that once, giving 5000 for the account and not 10000. The "10" comes back there as
        // "Dia 10".
        fisico = cartao(5000, QStringLiteral("0113"), QStringLiteral("Físico"), ANA, QStringLiteral("3"),
                        QStringLiteral("10"));
        virtual_ = cartao(5000, QString(), QStringLiteral("Virtual"), ANA);
        // The empty last argument leaves these cards without an account, so they share the row
        // "Sem conta vinculada" with the limit 400 + 300 = 700.
        cartao_bruto(QStringLiteral("Loja A"), 400, QString());
        cartao_bruto(QStringLiteral("Loja B"), 300, QString());

        // June's invoice for Ana's account is 100 + 50 = 150 in a single panel row, while the 700
        // of July stays out of the June rows. In the used limit the 50 already paid does not
        // count: 100 + 700 = 800.
        compra(fisico, 100, QStringLiteral("2026-06-10"));
        compra(virtual_, 50, QStringLiteral("2026-06-10"), QStringLiteral("Pago no Cartão"));
        compra(fisico, 700, QStringLiteral("2026-07-10"));
        compra(QStringLiteral("Loja A"), 30, QStringLiteral("2026-06-12"));
        const qint64 luz = b().adicionar_despesa(QStringLiteral("Luz"), QStringLiteral("Luz"), 120.5, 0,
                                                 QStringLiteral("2026-06-05"), QStringLiteral("Pago no Dinheiro"),
                                                 QStringLiteral("Média"), 0, QString(), 0, 0, 1, 1, QString(), 0, BIA);
        b().definir_quem_pagou(luz, QStringLiteral("Bia"));
        b().definir_ok_despesa(luz);
        // 19 characters repeated four times make 76, and trimming the last space leaves 75, long
        // enough to push the description column to its maximum width.
        b().adicionar_despesa(QString(QStringLiteral("Reforma da cozinha ")).repeated(4).trimmed(),
                              QStringLiteral("Diversos"), 99.99, 0, QStringLiteral("2026-06-15"),
                              QStringLiteral("Pendente"), QStringLiteral("Média"), 0, QString(), 0, 0, 1, 1, QString(),
                              0, BIA);

        // Written by SQL so that the application date is fixed. The expected income tax depends on
        // the days between 2026-01-02 and the fixture's day, 2026-06-20.
        const QString inserir = QStringLiteral(
            "INSERT INTO investimentos (tipo, nome, ticker, valor_aplicado, valor_atual, conta_vinculada, "
            "data_aplicacao, criado_em) VALUES (?, ?, ?, ?, ?, ?, '2026-01-02', '2026-01-02T10:00:00')");
        // A current value of 0 stands for a share without a price: the sheet must then show the
        // 500 applied and a result of 0, not a loss of 500.
        conn().executar(inserir, {QStringLiteral("Ação BR"), QStringLiteral("Petrobras"), QStringLiteral("PETR4"),
                                  500.0, 0.0, BIA});
        conn().executar(inserir,
                        {QStringLiteral("CDB"), QStringLiteral("CDB Banco X"), QString(), 1000.0, 1100.0, ANA});
        // This account is not among those with a balance. The investment still belongs in the
        // unfiltered sheet, and has to disappear when the export is limited to Bia's account.
        conn().executar(inserir, {QStringLiteral("Cripto"), QStringLiteral("Bitcoin"), QStringLiteral("BTC"), 800.0,
                                  600.0, QStringLiteral("Outra conta")});

        // Two snapshots fall in the same month with different totals, so the history sheet shows
        // which one it took: April must hold 20, from the 28th, and not 10. No May snapshot is
        // inserted, which leaves that row with a dash.
        const QString historico = QStringLiteral(
            "INSERT INTO historico (data, saldo_total, divida_total, investimento_total, limite_total, "
            "limite_disponivel, situacao_liquida) VALUES (?, ?, 0, 0, 0, 0, 0)");
        conn().executar(historico, {QStringLiteral("2026-04-15"), 10.0});
        conn().executar(historico, {QStringLiteral("2026-04-28"), 20.0});
    }

    // Gives four rows after povoar(): Luz 120.50, the invoice of Ana's account 150, the invoice of
    // Loja A 30 and the kitchen work 99.99, adding up to 400.49.
    ResultadoPlanilha junho() {
        return linhas_planilha(b(), QStringLiteral("2026-06-01"), QStringLiteral("2026-06-30"));
    }

    // Rows and totals are passed separately, so a test can hand over rows that differ from those
    // the totals were taken from. With nullopt in contas the companion sheets cover every account;
    // a set limits them to its members.
    void exportar(const std::vector<LinhaPlanilha>& linhas, const TotaisPlanilha& totais,
                  const ContasVisiveis& contas = std::nullopt, const QString& rotulo = QStringLiteral("Junho 2026")) {
        exportar_painel_planilha(b(), caminho(), linhas, totais, rotulo, contas,
                                 QStringLiteral("Ana, usuário família"));
    }

    // Card names as cartao() returns them, needed by compra(). They stay empty until povoar()
    // runs.
    QString fisico;
    QString virtual_;
    QTemporaryDir m_saida;
};

// These names are also part of formulas: the panel's C2 refers to 'Saldo por contas' by its
// literal text, so renaming a sheet means changing the expected formulas as well.
const QString PAINEL = QStringLiteral("Painel de Despesas");
const QString SALDOS = QStringLiteral("Saldo por contas");
const QString LIMITES = QStringLiteral("Limites");
const QString INVEST = QStringLiteral("Investimentos");
const QString HISTORICO = QStringLiteral("Histórico mensal");
const QString RESUMO = QStringLiteral("Resumo");

TEST_F(PainelPlanilhaTeste, PainelComTotaisVivosFiltrosEListas) {
    povoar();
    ResultadoPlanilha r = junho();
    // Fatal because the cell references below depend on it: data starts in row 11, so four rows
    // plus the one added here fill rows 11 to 15.
    ASSERT_EQ(r.linhas.size(), 4u);
    // A row of an older file whose status is outside the five.
    LinhaPlanilha legado;
    legado.venc = QStringLiteral("2026-06-30");
    legado.conta = BIA;
    legado.categoria = QStringLiteral("Boleto");
    legado.descricao = QStringLiteral("Legado");
    legado.valor = 10;
    legado.status = QStringLiteral("Atrasada");
    // The row is added after r.totais was calculated, and the totals are left as they were. The
    // sheet must nevertheless store 410.49 = 400.49 + 10 as its total, so the stored results have
    // to follow the rows written and not the totals passed in.
    r.linhas.push_back(legado);
    exportar(r.linhas, r.totais);
    const Lida x(caminho());

    EXPECT_EQ(x.nomes(), (QStringList{RESUMO, PAINEL, SALDOS, LIMITES, INVEST, HISTORICO}));
    const QJsonObject painel = x.aba(PAINEL);
    EXPECT_EQ(x.texto(PAINEL, QStringLiteral("A1")), QStringLiteral("PAINEL DE DESPESAS: JUNHO 2026"));
    EXPECT_TRUE(painel[QStringLiteral("mescladas")].toArray().contains(QStringLiteral("A1:G1")));
    EXPECT_EQ(x.cel(PAINEL, QStringLiteral("A1"))[QStringLiteral("tamanho")].toDouble(), 14);
    EXPECT_EQ(x.cel(PAINEL, QStringLiteral("A1"))[QStringLiteral("cor")].toString(), QStringLiteral("B8860B"));
    EXPECT_EQ(painel[QStringLiteral("alturas")][QStringLiteral("1")].toDouble(), 26);

    // Pending is what remains after the four other statuses: 410.49 - 120.50 = 289.99, made of 150
    // + 30 + 99.99 + 10. The difference takes only cash payments from the balance: 1750.46 -
    // 120.50 = 1629.96. D8 is the balances' total: accounts in rows 4 to 6, a blank row, then the
    // total.
    struct {
        const char* nome;
        const char* celula;
        const char* formula;
        double resultado;
    } totais[] = {
        {"na conta", "C2", "='Saldo por contas'!D8", 1750.46},
        {"total", "C3", "=SUM(F11:F15)", 410.49},
        {"pago no cartão", "C4", "=SUMIF(G11:G15,\"Pago no Cartão\",F11:F15)", 0},
        {"pago no dinheiro", "C5", "=SUMIF(G11:G15,\"Pago no Dinheiro\",F11:F15)", 120.5},
        {"não vou pagar", "C6", "=SUMIF(G11:G15,\"Não vou pagar\",F11:F15)", 0},
        {"parcelar", "C7", "=SUMIF(G11:G15,\"Parcelar Cartão\",F11:F15)", 0},
        {"pendente", "C8", "=C3-C4-C5-C6-C7", 289.99},
        {"diferença", "C9", "=C2-C5", 1629.96},
    };
    for (const auto& t : totais) {
        const QString ref = QString::fromUtf8(t.celula);
        // The formula and its stored result are checked apart: the first keeps the sheet live when
        // the user edits it, the second is what a reader that does not calculate will see.
        EXPECT_EQ(x.texto(PAINEL, ref), QString::fromUtf8(t.formula)) << t.nome;
        EXPECT_NEAR(x.resultado(PAINEL, ref).toDouble(), t.resultado, 1e-6) << t.nome;
        EXPECT_EQ(x.cel(PAINEL, ref)[QStringLiteral("formato")].toString(), QStringLiteral("R$ #,##0.00")) << t.nome;
    }
    EXPECT_EQ(x.texto(PAINEL, QStringLiteral("B4")), QStringLiteral("PAGO NO CARTÃO:"));
    EXPECT_EQ(x.texto(PAINEL, QStringLiteral("B9")), QStringLiteral("Diferença"));

    QStringList cabecalho;
    for (const char* c : {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J"})
        cabecalho << x.texto(PAINEL, QString::fromLatin1(c) + QStringLiteral("10"));
    EXPECT_EQ(cabecalho, (QStringList{QStringLiteral("Mês"), QStringLiteral("Data Venc."), QStringLiteral("Conta"),
                                      QStringLiteral("Categoria"), QStringLiteral("Descrição"),
                                      QStringLiteral("Valor (R$)"), QStringLiteral("Status"),
                                      QStringLiteral("Quem Pagou?"), QStringLiteral("status"), QStringLiteral("dia")}));
    const QJsonObject h = x.cel(PAINEL, QStringLiteral("A10"));
    EXPECT_EQ(h[QStringLiteral("fundo")].toString(), QStringLiteral("1F2A44"));
    EXPECT_EQ(h[QStringLiteral("cor")].toString(), QStringLiteral("F5D76E"));
    EXPECT_TRUE(h[QStringLiteral("negrito")].toBool());
    EXPECT_TRUE(h[QStringLiteral("quebra")].toBool());
    // Freezing at A11 keeps rows 1 to 10, the totals and the header, in view while scrolling. The
    // filter starts at the header in row 10 and ends at the last data row.
    EXPECT_EQ(painel[QStringLiteral("congelado")].toString(), QStringLiteral("A11"));
    EXPECT_EQ(painel[QStringLiteral("filtro")].toString(), QStringLiteral("A10:J15"));
    EXPECT_FALSE(painel[QStringLiteral("grade")].toBool());

    // The first data row: Luz, paid in cash, confirmed.
    EXPECT_EQ(x.texto(PAINEL, QStringLiteral("A11")), QStringLiteral("Junho 2026"));
    // The value comes back as a date and time, not as the text shown on screen, so the column
    // sorts and filters by date; the day-first look comes from the cell format alone.
    const QJsonObject data = x.cel(PAINEL, QStringLiteral("B11"));
    EXPECT_EQ(data[QStringLiteral("valor")].toString(), QStringLiteral("2026-06-05T00:00:00"));
    EXPECT_EQ(data[QStringLiteral("formato")].toString(), QStringLiteral("DD/MM/YYYY"));
    EXPECT_EQ(x.cel(PAINEL, QStringLiteral("F11"))[QStringLiteral("valor")].toDouble(), 120.5);
    EXPECT_EQ(x.cel(PAINEL, QStringLiteral("F11"))[QStringLiteral("formato")].toString(),
              QStringLiteral("R$ #,##0.00"));
    EXPECT_EQ(x.texto(PAINEL, QStringLiteral("H11")), QStringLiteral("Bia"));
    // The confirmation made by definir_ok_despesa() gives both the "pago" mark and the day beside
    // it. That day is the fixture's clock, 20 June, not the due date of 5 June.
    EXPECT_EQ(x.texto(PAINEL, QStringLiteral("I11")), QStringLiteral("pago"));
    EXPECT_EQ(x.texto(PAINEL, QStringLiteral("J11")), QStringLiteral("2026-06-20T00:00:00"));
    EXPECT_EQ(x.texto(PAINEL, QStringLiteral("E12")), QStringLiteral("Fatura referente a Ana - Nubank"));
    const QJsonObject c11 = x.cel(PAINEL, QStringLiteral("C11"));
    EXPECT_EQ(c11[QStringLiteral("fonte")].toString(), QStringLiteral("Segoe UI"));
    EXPECT_EQ(c11[QStringLiteral("horizontal")].toString(), QStringLiteral("left"));
    EXPECT_EQ(c11[QStringLiteral("borda")].toString(), QStringLiteral("thin"));
    EXPECT_EQ(c11[QStringLiteral("cor_borda")].toString(), QStringLiteral("D9D9D9"));

    // The last case is the added row: its "Atrasada" must be written as "Pendente", with the
    // colours of that status, because the drop-down offers only the five known ones.
    struct {
        const char* nome;
        const char* celula;
        const char* status;
        const char* fundo;
        const char* cor;
    } status[] = {
        {"pago no dinheiro", "G11", "Pago no Dinheiro", "C6EFCE", "1E7145"},
        {"fatura pendente", "G12", "Pendente", "FFF2CC", "9C6500"},
        {"legado vira pendente", "G15", "Pendente", "FFF2CC", "9C6500"},
    };
    for (const auto& s : status) {
        const QJsonObject c = x.cel(PAINEL, QString::fromUtf8(s.celula));
        EXPECT_EQ(c[QStringLiteral("valor")].toString(), QString::fromUtf8(s.status)) << s.nome;
        EXPECT_EQ(c[QStringLiteral("fundo")].toString(), QString::fromUtf8(s.fundo)) << s.nome;
        EXPECT_EQ(c[QStringLiteral("cor")].toString(), QString::fromUtf8(s.cor)) << s.nome;
        EXPECT_TRUE(c[QStringLiteral("negrito")].toBool()) << s.nome;
    }

    // Each drop-down is recognised by its range, so their order in the file does not matter. Both
    // accept an empty cell, which lets a user clear a status or take back a "pago" mark.
    const QJsonArray validacoes = painel[QStringLiteral("validacoes")].toArray();
    ASSERT_EQ(validacoes.size(), 2);
    for (const QJsonValue& v : validacoes) {
        EXPECT_EQ(v[QStringLiteral("tipo")].toString(), QStringLiteral("list"));
        EXPECT_TRUE(v[QStringLiteral("vazio")].toBool());
        if (v[QStringLiteral("faixa")].toString() == QStringLiteral("G11:G15")) {
            EXPECT_EQ(v[QStringLiteral("lista")].toString(),
                      QStringLiteral("\"Pendente,Pago no Cartão,Pago no Dinheiro,Não vou pagar,Parcelar Cartão\""));
            EXPECT_EQ(v[QStringLiteral("erro")].toString(), QStringLiteral("Use um dos status do painel."));
            EXPECT_EQ(v[QStringLiteral("mensagem")].toString(),
                      QStringLiteral("Escolha como esta linha foi resolvida."));
        } else {
            EXPECT_EQ(v[QStringLiteral("faixa")].toString(), QStringLiteral("I11:I15"));
            EXPECT_EQ(v[QStringLiteral("lista")].toString(), QStringLiteral("\"pago\""));
        }
    }

    // The 75-character description widens its column to the cap; B is at least 22.
    struct {
        const char* coluna;
        int largura;
    } larguras[] = {{"A", 16}, {"B", 22}, {"C", 30}, {"E", 62}, {"G", 19}, {"J", 13}};
    // C, at 30, lies between the two limits named above.
    for (const auto& l : larguras) EXPECT_EQ(x.largura(PAINEL, QString::fromLatin1(l.coluna)), l.largura) << l.coluna;
}

TEST_F(PainelPlanilhaTeste, AbasCompanheirasComOsNumerosDaLoja) {
    povoar();
    const ResultadoPlanilha r = junho();
    exportar(r.linhas, r.totais);
    const Lida x(caminho());

    // Summary.
    struct {
        const char* celula;
        const char* texto;
    } resumo[] = {
        {"A1", "OURIVEL - RESUMO DO PERÍODO"},
        {"A3", "Gerado por"},
        {"B3", "Ana, usuário família"},
        {"B4", "Junho 2026"},
        {"B5", "20/06/2026 10:30"},
        {"A6", "Linhas no painel"},
        {"B6", "4"},
        {"A8", "TOTAIS POR STATUS"},
        {"A9", "Na conta"},
        {"A16", "Diferença"},
    };
    for (const auto& c : resumo) EXPECT_EQ(x.texto(RESUMO, QString::fromLatin1(c.celula)), QString::fromUtf8(c.texto));
    // Read with valor() because the summary holds plain numbers; a formula would come back as text
    // and turn into 0. The 400.49 is the June total without the added row of the previous test.
    EXPECT_NEAR(x.valor(RESUMO, QStringLiteral("B9")).toDouble(), 1750.46, 1e-9);
    EXPECT_NEAR(x.valor(RESUMO, QStringLiteral("B10")).toDouble(), 400.49, 1e-9);

    // Balances: every account, the "Sim" choice and its live total.
    const QJsonObject saldos = x.aba(SALDOS);
    EXPECT_EQ(x.texto(SALDOS, QStringLiteral("C4")), ANA);
    EXPECT_EQ(x.texto(SALDOS, QStringLiteral("C5")), BIA);
    EXPECT_EQ(x.texto(SALDOS, QStringLiteral("C6")), CARLOS);
    // The tolerance is far below the rounding step, so a stored 250.456 would fail: the value
    // itself has to be rounded to cents, not only its display.
    EXPECT_NEAR(x.valor(SALDOS, QStringLiteral("D6")).toDouble(), 250.46, 1e-9);
    EXPECT_EQ(x.texto(SALDOS, QStringLiteral("E4")), QStringLiteral("Sim"));
    EXPECT_EQ(x.cel(SALDOS, QStringLiteral("E4"))[QStringLiteral("fundo")].toString(), QStringLiteral("EAF3EA"));
    EXPECT_EQ(x.texto(SALDOS, QStringLiteral("C8")), QStringLiteral("TOTAL (contas em Sim)"));
    // Only accounts marked "Sim" enter the sum, so changing a choice in column E changes this
    // total and, through it, the panel's C2 and C9.
    EXPECT_EQ(x.texto(SALDOS, QStringLiteral("D8")), QStringLiteral("=SUMIF(E4:E6,\"Sim\",D4:D6)"));
    EXPECT_NEAR(x.resultado(SALDOS, QStringLiteral("D8")).toDouble(), 1750.46, 1e-9);
    EXPECT_EQ(saldos[QStringLiteral("filtro")].toString(), QStringLiteral("A3:E6"));
    EXPECT_EQ(saldos[QStringLiteral("congelado")].toString(), QStringLiteral("A4"));
    const QJsonArray v = saldos[QStringLiteral("validacoes")].toArray();
    ASSERT_EQ(v.size(), 1);
    EXPECT_EQ(v[0][QStringLiteral("faixa")].toString(), QStringLiteral("E4:E6"));
    EXPECT_EQ(v[0][QStringLiteral("lista")].toString(), QStringLiteral("\"Sim,Não\""));
    // Empty is refused here, unlike in the panel's lists: SUMIF would leave out an account with a
    // blank choice just as if it were "Não".
    EXPECT_FALSE(v[0][QStringLiteral("vazio")].toBool());

    // Limits: one row per account, the cards without one adding up their own
    // limits, and next month's availability from next month's purchases.
    struct {
        const char* nome;
        const char* linha;
        const char* conta;
        double limite, usado, disponivel, proximo, uso;
        const char* vence;
        const char* cartoes;
    } limites[] = {
        {"conta com dois cartões", "4", "Ana - Nubank", 5000, 800, 4200, 4300, 0.16, "Dia 10",
         "2: Físico 0113, Virtual"},
        {"sem conta", "5", "Sem conta vinculada", 700, 30, 670, 670, 0.0429, "-", "2: Loja A, Loja B"},
    };
    for (const auto& l : limites) {
        const QString n = QString::fromLatin1(l.linha);
        EXPECT_EQ(x.texto(LIMITES, QStringLiteral("A") + n), QString::fromUtf8(l.conta)) << l.nome;
        // Position i of this array goes with letter i of the column string, so both must be
        // changed together.
        const double esperados[5] = {l.limite, l.usado, l.disponivel, l.proximo, l.uso};
        const char* colunas = "BCDEF";
        for (int i = 0; i < 5; ++i)
            EXPECT_NEAR(x.valor(LIMITES, QChar::fromLatin1(colunas[i]) + n).toDouble(), esperados[i], 1e-9)
                << l.nome << " " << colunas[i];
        EXPECT_EQ(x.texto(LIMITES, QStringLiteral("G") + n), QString::fromUtf8(l.vence)) << l.nome;
        EXPECT_EQ(x.texto(LIMITES, QStringLiteral("H") + n), QString::fromUtf8(l.cartoes)) << l.nome;
    }
    EXPECT_EQ(x.cel(LIMITES, QStringLiteral("F4"))[QStringLiteral("formato")].toString(), QStringLiteral("0%"));
    EXPECT_EQ(x.texto(LIMITES, QStringLiteral("A7")), QStringLiteral("TOTAL (visível)"));
    // Function 109 of SUBTOTAL adds only the rows still visible, so the total follows the filter,
    // as its label says.
    EXPECT_EQ(x.texto(LIMITES, QStringLiteral("B7")), QStringLiteral("=SUBTOTAL(109,B4:B5)"));
    EXPECT_NEAR(x.resultado(LIMITES, QStringLiteral("B7")).toDouble(), 5700, 1e-9);
    // 4300 + 670, the totals of next month's availability.
    EXPECT_NEAR(x.resultado(LIMITES, QStringLiteral("E7")).toDouble(), 4970, 1e-9);
    // The share is worked out again from the totals, 830 / 5700, about 0.146; adding or averaging
    // the rows' percentages would give another number. The IF avoids a division by zero when the
    // visible limits add up to 0.
    EXPECT_EQ(x.texto(LIMITES, QStringLiteral("F7")), QStringLiteral("=IF(B7=0,0,C7/B7)"));
    EXPECT_NEAR(x.resultado(LIMITES, QStringLiteral("F7")).toDouble(), 830.0 / 5700.0, 1e-9);
    EXPECT_EQ(x.aba(LIMITES)[QStringLiteral("filtro")].toString(), QStringLiteral("A3:H5"));

    // Investments in display order at the store's current value: the CDB's
    // 1,100 less the income tax a redemption today would pay (22.5 % of the
    // gain after 169 days), the share without a price at what was applied.
    struct {
        const char* linha;
        const char* nome;
        const char* ticker;
        double aplicado, atual, resultado, rentabilidade;
        const char* cor;
    } invest[] = {
        {"4", "CDB Banco X", "-", 1000, 1077.5, 77.5, 7.75, "1E7145"},
        {"5", "Petrobras", "PETR4", 500, 500, 0, 0, "1E7145"},
        {"6", "Bitcoin", "BTC", 800, 600, -200, -25, "9C0006"},
    };
    for (const auto& i : invest) {
        const QString n = QString::fromLatin1(i.linha);
        EXPECT_EQ(x.texto(INVEST, QStringLiteral("B") + n), QString::fromUtf8(i.nome)) << i.nome;
        EXPECT_EQ(x.texto(INVEST, QStringLiteral("C") + n), QString::fromUtf8(i.ticker)) << i.nome;
        EXPECT_DOUBLE_EQ(x.valor(INVEST, QStringLiteral("E") + n).toDouble(), i.aplicado) << i.nome;
        EXPECT_DOUBLE_EQ(x.valor(INVEST, QStringLiteral("F") + n).toDouble(), i.atual) << i.nome;
        EXPECT_DOUBLE_EQ(x.valor(INVEST, QStringLiteral("G") + n).toDouble(), i.resultado) << i.nome;
        EXPECT_DOUBLE_EQ(x.valor(INVEST, QStringLiteral("H") + n).toDouble(), i.rentabilidade) << i.nome;
        EXPECT_EQ(x.cel(INVEST, QStringLiteral("G") + n)[QStringLiteral("cor")].toString(), QString::fromUtf8(i.cor))
            << i.nome;
    }
    // The return is stored already multiplied by 100, so the format adds a quoted percent sign. A
    // real percent format would multiply once more and show 775% for 7.75.
    EXPECT_EQ(x.cel(INVEST, QStringLiteral("H4"))[QStringLiteral("formato")].toString(), QStringLiteral("0.00\"%\""));
    EXPECT_EQ(x.texto(INVEST, QStringLiteral("D8")), QStringLiteral("TOTAL (visível)"));
    EXPECT_EQ(x.texto(INVEST, QStringLiteral("F8")), QStringLiteral("=SUBTOTAL(109,F4:F6)"));
    // 1077.5 + 500 + 600, using the current value after tax for the CDB.
    EXPECT_DOUBLE_EQ(x.resultado(INVEST, QStringLiteral("F8")).toDouble(), 2177.5);

    // Monthly history: 24 months up to this one, the latest snapshot of a month.
    const QJsonObject hist = x.aba(HISTORICO);
    // Row 4 is the oldest month and row 27 the current one. April 2026 is 21 months after July
    // 2024 and so lands in row 25.
    EXPECT_EQ(x.texto(HISTORICO, QStringLiteral("A4")), QStringLiteral("Jul/2024"));
    EXPECT_EQ(x.texto(HISTORICO, QStringLiteral("A25")), QStringLiteral("Abr/2026"));
    EXPECT_DOUBLE_EQ(x.valor(HISTORICO, QStringLiteral("B25")).toDouble(), 20);
    // A month without a snapshot shows a dash and not 0, which would read as a real balance of
    // nothing.
    EXPECT_EQ(x.texto(HISTORICO, QStringLiteral("B26")), QStringLiteral("-"));
    EXPECT_EQ(x.texto(HISTORICO, QStringLiteral("A27")), QStringLiteral("Jun/2026"));
    // povoar() inserts no June snapshot by SQL, yet the current month must carry the present
    // balance of the accounts.
    EXPECT_NEAR(x.valor(HISTORICO, QStringLiteral("B27")).toDouble(), 1750.46, 1e-9);
    EXPECT_EQ(hist[QStringLiteral("filtro")].toString(), QStringLiteral("A3:F27"));
    EXPECT_EQ(hist[QStringLiteral("congelado")].toString(), QStringLiteral("A4"));
}

TEST_F(PainelPlanilhaTeste, UmaContaSoMostraEssaContaNasAbasCompanheiras) {
    povoar();
    // The account is given twice: here it selects the panel's rows, and in exportar() the set
    // limits the companion sheets. One without the other would mix two scopes in the same
    // workbook.
    const ResultadoPlanilha r = linhas_planilha(b(), QStringLiteral("2026-06-01"), QStringLiteral("2026-06-30"), BIA);
    exportar(r.linhas, r.totais, QSet<QString>{BIA});
    const Lida x(caminho());
    // With a single account in row 4 the balances' total moves up to row 6, and the panel's
    // reference has to move with it.
    EXPECT_EQ(x.texto(PAINEL, QStringLiteral("C2")), QStringLiteral("='Saldo por contas'!D6"));
    EXPECT_DOUBLE_EQ(x.resultado(PAINEL, QStringLiteral("C2")).toDouble(), 500);
    EXPECT_EQ(x.texto(SALDOS, QStringLiteral("C4")), BIA);
    EXPECT_EQ(x.texto(SALDOS, QStringLiteral("C6")), QStringLiteral("TOTAL (contas em Sim)"));
    // The account has no cards: only the cards without account remain.
    EXPECT_EQ(x.texto(LIMITES, QStringLiteral("A4")), QStringLiteral("Sem conta vinculada"));
    EXPECT_TRUE(x.texto(LIMITES, QStringLiteral("A5")).isEmpty());
    // Only Petrobras is linked to this account, so the table ends after one row.
    EXPECT_EQ(x.texto(INVEST, QStringLiteral("B4")), QStringLiteral("Petrobras"));
    EXPECT_TRUE(x.texto(INVEST, QStringLiteral("B5")).isEmpty());
}

TEST_F(PainelPlanilhaTeste, PeriodoVazioDaOAvisoDeCadaAba) {
    // povoar() is not called, so there are no cards or investments either, and the empty label
    // passed below stands for no chosen period.
    const ResultadoPlanilha r = linhas_planilha(b(), QStringLiteral("2030-01-01"), QStringLiteral("2030-01-31"));
    ASSERT_TRUE(r.linhas.empty());
    exportar(r.linhas, r.totais, std::nullopt, QString());
    const Lida x(caminho());

    EXPECT_EQ(x.texto(PAINEL, QStringLiteral("A1")), QStringLiteral("PAINEL DE DESPESAS: TODO O PERÍODO"));
    EXPECT_EQ(x.texto(PAINEL, QStringLiteral("A11")), QStringLiteral("Nada neste período."));
    EXPECT_TRUE(x.cel(PAINEL, QStringLiteral("A11"))[QStringLiteral("italico")].toBool());
    EXPECT_EQ(x.cel(PAINEL, QStringLiteral("A11"))[QStringLiteral("cor")].toString(), QStringLiteral("808080"));
    // The ranges keep one row, the one holding the notice, so the formulas stay valid and give 0.
    // A range built from zero rows would end at row 10, above its own start.
    EXPECT_EQ(x.texto(PAINEL, QStringLiteral("C3")), QStringLiteral("=SUM(F11:F11)"));
    EXPECT_EQ(x.texto(PAINEL, QStringLiteral("C4")), QStringLiteral("=SUMIF(G11:G11,\"Pago no Cartão\",F11:F11)"));
    EXPECT_DOUBLE_EQ(x.resultado(PAINEL, QStringLiteral("C3")).toDouble(), 0);
    // With no data rows there is nothing to choose or filter, so neither the lists nor the filter
    // are written.
    EXPECT_TRUE(x.aba(PAINEL)[QStringLiteral("validacoes")].toArray().isEmpty());
    EXPECT_TRUE(x.aba(PAINEL)[QStringLiteral("filtro")].isNull());
    // The width of the description column when no text asks for more; compare the maximum of 62 in
    // the filled panel.
    EXPECT_EQ(x.largura(PAINEL, QStringLiteral("E")), 54);
    EXPECT_EQ(x.texto(RESUMO, QStringLiteral("B4")), QStringLiteral("Todo o período"));
    // The two test accounts have no balance; the store always has them.
    EXPECT_EQ(x.texto(SALDOS, QStringLiteral("C4")), ANA);
    EXPECT_EQ(x.texto(LIMITES, QStringLiteral("A4")), QStringLiteral("Nenhum cartão cadastrado."));
    EXPECT_EQ(x.texto(INVEST, QStringLiteral("A4")), QStringLiteral("Nenhum investimento cadastrado."));
    EXPECT_TRUE(x.aba(INVEST)[QStringLiteral("filtro")].isNull());
}

TEST_F(PainelPlanilhaTeste, TextosDaLojaNuncaViramFormula) {
    // The first five begin with characters that spreadsheet programs may read as the start of a
    // formula. The other two carry a right-to-left override and a control character, which must
    // come through as text too.
    const QString perigosos[] = {
        QStringLiteral("=HYPERLINK(\"http://exemplo.invalido\",\"clique\")"),
        QStringLiteral("+5511999999999"),
        QStringLiteral("-2+3"),
        QStringLiteral("@SUM(A1:A2)"),
        QStringLiteral("=1+1"),
        QStringLiteral("Nota\u202Efdp.exe"),
        QStringLiteral("Sino\x07 e\ttab"),
    };
    std::vector<LinhaPlanilha> linhas;
    // The same text goes into every free-text column, C, D, E and H, so each of them is tested
    // with each sample.
    for (const QString& t : perigosos) {
        LinhaPlanilha l;
        l.venc = QStringLiteral("2026-06-10");
        l.conta = t;
        l.categoria = t;
        l.descricao = t;
        l.quem_pagou = t;
        l.valor = 1;
        l.status = QStringLiteral("Pendente");
        linhas.push_back(l);
    }
    // These rows did not come from linhas_planilha(), so their totals are calculated here.
    exportar(linhas, totais_das_linhas(b(), linhas));
    const Lida x(caminho());
    // A control character is stored with the format's own escape (_x0007_),
    // which spreadsheet programs turn back into the character; openpyxl shows
    // the escape as it is.
    const auto armazenado = [](const QString& t) {
        QString s;
        // Tab, line feed and carriage return are allowed in XML and stay as they are; other
        // characters below 0x20 become four hexadecimal digits. "Sino", 0x07, " e" is thus
        // expected as "Sino_x0007_ e", with the later tab unchanged.
        for (const QChar c : t)
            s += c.unicode() < 0x20 && c != u'\t' && c != u'\n' && c != u'\r'
                     ? QStringLiteral("_x%1_").arg(c.unicode(), 4, 16, QLatin1Char('0'))
                     : QString(c);
        return s;
    };
    for (int i = 0; i < static_cast<int>(std::size(perigosos)); ++i) {
        for (const char* coluna : {"C", "D", "E", "H"}) {
            const QJsonObject c = x.cel(PAINEL, QString::fromLatin1(coluna) + QString::number(11 + i));
            // "s" is openpyxl's type for a string, while a formula would be "f". Comparing the
            // value alone would not tell them apart, as both give the same text beginning with
            // "=".
            EXPECT_EQ(c[QStringLiteral("tipo")].toString(), QStringLiteral("s")) << i << coluna;
            EXPECT_EQ(c[QStringLiteral("valor")].toString(), armazenado(perigosos[i])) << i << coluna;
        }
    }
}

TEST_F(PainelPlanilhaTeste, ArquivoInteiroOuNada) {
    const ResultadoPlanilha r = linhas_planilha(b());
    // The folder is not created, so the export cannot write there and has to report it.
    const QString fora = m_saida.filePath(QStringLiteral("sem_pasta/painel.xlsx"));
    try {
        exportar_painel_planilha(b(), fora, r.linhas, r.totais, QString(), std::nullopt, QStringLiteral("Ana"));
        ADD_FAILURE() << "nenhum erro";
    } catch (const ErroBanco& e) {
        ADD_FAILURE() << e.what();
    } catch (const Erro& e) {
        EXPECT_TRUE(e.mensagem().startsWith(QStringLiteral("Não consegui salvar a planilha em "))) << e.what();
    }
    EXPECT_FALSE(QFileInfo::exists(fora));

    // An existing file that is not a workbook must be replaced whole. Reading six sheets
    // afterwards proves that none of the old content is in the way.
    QFile antigo(caminho());
    ASSERT_TRUE(antigo.open(QIODevice::WriteOnly));
    antigo.write("planilha anterior");
    antigo.close();
    exportar(r.linhas, r.totais);
    EXPECT_EQ(Lida(caminho()).nomes().size(), 6);
    // The listing also shows that no temporary file was left beside the finished workbook.
    EXPECT_EQ(QDir(m_saida.path()).entryList(QDir::Files), QStringList{QStringLiteral("painel.xlsx")});
}

// The program runs under the user's locale, where printf writes "120,5": the
// workbook's numbers must not follow it. The Portuguese locale is compiled
// for the test, as the machines that run the tests have only C.
TEST_F(PainelPlanilhaTeste, NumerosNoLocaleCMesmoSobLocalePortugues) {
    QTemporaryDir locais;
    ASSERT_TRUE(locais.isValid());
    QProcess localedef;
    localedef.start(QStringLiteral("localedef"),
                    {QStringLiteral("-i"), QStringLiteral("pt_BR"), QStringLiteral("-f"), QStringLiteral("UTF-8"),
                     locais.filePath(QStringLiteral("pt_BR.UTF-8"))});
    // The compiled file is what counts, not the exit code, since localedef can return non-zero for
    // mere warnings. If the program cannot start, the wait fails and the test is skipped.
    if (!localedef.waitForFinished(60000) ||
        !QFileInfo::exists(locais.filePath(QStringLiteral("pt_BR.UTF-8/LC_NUMERIC"))))
        GTEST_SKIP() << "localedef não disponível";
    // Data and rows are prepared before the locale changes, so only the export itself runs under
    // it.
    povoar();
    const ResultadoPlanilha r = junho();

    // glibc looks for locales in this folder when setlocale() is called, so it has to be set
    // first.
    setenv("LOCPATH", locais.path().toUtf8().constData(), 1);
    // The locale and the environment belong to the whole process. An ASSERT leaves the test early,
    // and this destructor still puts both back so that later tests do not run with a decimal
    // comma.
    struct Restaura {
        ~Restaura() {
            std::setlocale(LC_NUMERIC, "C");
            unsetenv("LOCPATH");
        }
    } restaura;
    ASSERT_NE(std::setlocale(LC_NUMERIC, "pt_BR.UTF-8"), nullptr);
    // Loaded now; glibc's newlocale would keep a copy of the path for good.
    unsetenv("LOCPATH");
    // Proves that the locale really took effect. Without this check the test could pass while the
    // export still ran under the C locale.
    char teste[16];
    std::snprintf(teste, sizeof teste, "%.1f", 1.5);
    ASSERT_STREQ(teste, "1,5") << "o locale português não vale para printf";
    exportar(r.linhas, r.totais);
    // Back to C before reading, so that only the writing side is under test.
    std::setlocale(LC_NUMERIC, "C");

    const Lida x(caminho());
    // Plain values, stored formula results and column widths are all numbers written as text
    // inside the file, so one of each is checked.
    EXPECT_DOUBLE_EQ(x.valor(PAINEL, QStringLiteral("F11")).toDouble(), 120.5);
    EXPECT_NEAR(x.resultado(PAINEL, QStringLiteral("C3")).toDouble(), 400.49, 1e-9);
    EXPECT_NEAR(x.valor(SALDOS, QStringLiteral("D6")).toDouble(), 250.46, 1e-9);
    EXPECT_EQ(x.largura(PAINEL, QStringLiteral("E")), 62);
}

TEST(NomeSugeridoPlanilha, CarimboDoRelogio) {
    // The clock is shared by the process, so it is released at the end; the check between is an
    // EXPECT, which does not return early and skip that. The name uses hours and minutes only:
    // 14:30:12 becomes "1430h".
    relogio::fixar(QDateTime(QDate(2026, 9, 8), QTime(14, 30, 12)));
    EXPECT_EQ(nome_sugerido_planilha(), QStringLiteral("ourivel_20260908_1430h.xlsx"));
    relogio::liberar();
}

}  // namespace
}  // namespace ourivel::teste
