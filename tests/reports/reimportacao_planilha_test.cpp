// The workbook re-import read as a spreadsheet program saves it: sheets and
// columns found by name in any order, totals and empty rows left out, cells
// turned into amounts, ISO dates and the five statuses, the file checks and
// the row limit, refusals that name the cell and write nothing, the accounts
// the person leaves out, and a workbook of this very login merged back
// without adding anything.
#include "store/investimentos_apoio.h"

#include "../tools/planilha_ourivel/planilha_sintetica.h"
#include "common/erro.h"
#include "reports/reimportacao_planilha.h"
#include "store/colunas_banco.h"

#include <zip.h>

#include <QFile>

namespace ourivel::teste {
namespace {

using sintetico::AbaSintetica;
using sintetico::cabecalho;

// An invalid QVariant, used in the rows below for a cell with no value, so that the cells after it
// keep their columns.
const QVariant NADA;

class Reimportacao : public InvestimentosTeste {
protected:
    // The default name is the same for each call, so a new workbook replaces the previous one in
    // the test's folder; pass another name when two have to exist together. A failed write is
    // reported with EXPECT because ASSERT cannot be used in a function that returns a value.
    QString arquivo(const std::vector<AbaSintetica>& abas, const QString& nome = QStringLiteral("outra.xlsx")) {
        const QString caminho = QDir(pasta()).filePath(nome);
        EXPECT_TRUE(sintetico::escrever_planilha(caminho, abas));
        return caminho;
    }
    // The analysis receives the store as well as the file because it compares the workbook's
    // accounts with those already there, splitting them into saldos_novos and saldos_existentes.
    AnalisePlanilhaOurivel analisar(const QString& caminho) { return analisar_planilha_ourivel(b(), caminho); }
    AnalisePlanilhaOurivel analisar(const std::vector<AbaSintetica>& abas) { return analisar(arquivo(abas)); }

    // Expects the analysis to refuse with exactly this sentence, writing nothing.
    void espera_recusa_de(const QString& caminho, const QString& mensagem, const char* caso) {
        espera_recusa([&] { analisar(caminho); }, mensagem, caso);
    }
};

// Reduces the accounts to their names in the order given, so one comparison checks the number, the
// order and the names.
QStringList nomes_das_contas(const std::vector<ContaPlanilhaOurivel>& contas) {
    QStringList n;
    for (const ContaPlanilhaOurivel& c : contas) n << c.nome;
    return n;
}

TEST_F(Reimportacao, LeAsQuatroAbasSemGravarNada) {
    // The snapshot has to be taken before the analysis; comparing it with a second one afterwards
    // shows that reading a workbook changes nothing in the database, even when it contains an
    // account that is new here.
    const auto antes = retrato(conn());
    const AnalisePlanilhaOurivel a = analisar(sintetico::planilha_de_exemplo());
    EXPECT_EQ(retrato(conn()), antes);

    EXPECT_EQ(nomes_das_contas(a.saldos_novos), QStringList{QStringLiteral("Carlos - Caixa")});
    EXPECT_EQ(nomes_das_contas(a.saldos_existentes), (QStringList{CONTA_ANA, CONTA_BIA}));
    EXPECT_EQ(a.saldos_novos[0].tipo, QStringLiteral("Empresa"));
    EXPECT_EQ(a.saldos_novos[0].valor, 8000);

    // ASSERT rather than EXPECT, because the lines below index this vector and would read past its
    // end if rows were missing.
    ASSERT_EQ(a.despesas.size(), 5u) << "a linha TOTAL fica de fora";
    const DespesaPlanilhaOurivel& mercado = a.despesas[0];
    // Whatever the cell held, the date comes out as ISO text: this one was a date cell, while
    // despesas[3] was text in dd/mm/aaaa and becomes 2026-08-05.
    EXPECT_EQ(mercado.vencimento, QStringLiteral("2026-07-10")) << "célula de data";
    EXPECT_EQ(mercado.cartao, QStringLiteral("Ana - Nubank - Físico 0113"));
    EXPECT_EQ(mercado.ultimos_digitos, QStringLiteral("0113"));
    EXPECT_EQ(mercado.conta, CONTA_ANA);
    EXPECT_EQ(mercado.criado_por, QStringLiteral("Ana"));
    const DespesaPlanilhaOurivel& geladeira = a.despesas[1];
    EXPECT_TRUE(geladeira.parcelado);
    EXPECT_EQ(geladeira.parcela_atual, 3);
    EXPECT_EQ(geladeira.parcelas_total, 10);
    EXPECT_EQ(geladeira.status, QStringLiteral("Parcelar Cartão"));
    const DespesaPlanilhaOurivel& luz = a.despesas[2];
    EXPECT_EQ(luz.status, QStringLiteral("Pago no Dinheiro")) << "\"Paga\" pelo mapa dos status antigos";
    EXPECT_EQ(luz.categoria, QStringLiteral("Luz"));
    EXPECT_EQ(luz.pago, 187.4);
    EXPECT_TRUE(luz.conta.isEmpty());
    EXPECT_FALSE(luz.parcelado);
    EXPECT_EQ(a.despesas[3].vencimento, QStringLiteral("2026-08-05")) << "texto dd/mm/aaaa";

    ASSERT_EQ(a.investimentos.size(), 2u) << "a linha TOTAL não vira investimento";
    EXPECT_EQ(a.investimentos[0].tipo, QStringLiteral("CDB"));
    EXPECT_EQ(a.investimentos[0].aplicado, 5000);
    EXPECT_EQ(a.investimentos[0].conta_vinculada, CONTA_BIA);
    // An investment without an application date is accepted, and the missing date is represented
    // by empty text.
    EXPECT_TRUE(a.investimentos[0].data_aplicacao.isEmpty());

    ASSERT_EQ(a.movimentacoes.size(), 2u);
    EXPECT_EQ(a.movimentacoes[1].data, QStringLiteral("2026-06-12"));
    EXPECT_EQ(a.movimentacoes[1].tipo, QStringLiteral("Transferência entre contas"));

    // The figures in the sentences are the sizes of the vectors checked above: 1 new account, 2
    // existing ones, then 5, 2 and 2 rows. Duplicates are not taken off at this stage; they are
    // only dropped when the analysis is saved.
    EXPECT_EQ(resumo_analise_planilha(a),
              (QStringList{QStringLiteral("1 conta(s) nova(s) serão criadas automaticamente."),
                           QStringLiteral("2 conta(s) já existem aqui (revise abaixo)."),
                           QStringLiteral("5 despesa(s), 2 investimento(s) e 2 movimentação(ões) na planilha -- o que "
                                          "já existir igualzinho aqui é ignorado automaticamente, não duplica.")}));
}

// Sheets found ignoring case and blanks around the name, other sheets left
// alone, columns in any order, extra ones ignored and missing ones empty;
// headers matched exactly after trimming.
TEST_F(Reimportacao, AbasEColunasPeloNome) {
    // "Resumo" has the headings of an expense sheet on purpose, to show that the sheet's name
    // decides and not its columns. In the expenses, the empty row, the one without a due date, the
    // one without a name and the lower-case "total" are dropped. That last word sits under "Valor
    // total" and still raises no complaint about not being a number, so the row is discarded
    // before its amounts are read.
    const AnalisePlanilhaOurivel a = analisar({
        {QStringLiteral("Resumo"),
         {{QStringLiteral("Nome"), QStringLiteral("Vencimento")}, {QStringLiteral("X"), QStringLiteral("2026-01-01")}}},
        {QStringLiteral("  DESPESAS "),
         {{QStringLiteral(" Valor total "), QStringLiteral("Observação"), QStringLiteral("Vencimento"),
           QStringLiteral("Nome"), QStringLiteral("Parcela atual"), QStringLiteral("Parcelas total")},
          {120.5, QStringLiteral("ignorada"), QStringLiteral("2026-03-05"), QStringLiteral("Internet"), 2.5, 3},
          {},
          {NADA, NADA, QStringLiteral("2026-03-06"), QStringLiteral("Sem valor"), NADA, NADA},
          {10.0, NADA, NADA, QStringLiteral("Sem vencimento")},
          {10.0, NADA, QStringLiteral("2026-03-07")},
          {QStringLiteral("total"), NADA, NADA, NADA}}},
        {QStringLiteral("movimentações"),
         {{QStringLiteral("descrição"), QStringLiteral("Data"), QStringLiteral("Descrição")},
          {QStringLiteral("minúsculo não conta"), QStringLiteral("2026-06-01"), NADA},
          {NADA, QStringLiteral("2026-06-02"), QStringLiteral("Pix recebido")}}},
    });
    ASSERT_EQ(a.despesas.size(), 2u);
    EXPECT_EQ(a.despesas[0].nome, QStringLiteral("Internet"));
    // The amount is in the first column of this sheet, under a heading with blanks around it, so a
    // reader that relied on position or on the untrimmed heading would miss it.
    EXPECT_EQ(a.despesas[0].total, 120.5);
    // The sheet has no category or status column, and the expense still gets usable values:
    // "Cartão" and "Pendente".
    EXPECT_EQ(a.despesas[0].categoria, QStringLiteral("Cartão"));
    EXPECT_EQ(a.despesas[0].status, QStringLiteral("Pendente"));
    // 2.5 of 3 is not a valid instalment, so the pair is replaced as a whole: the total goes from
    // 3 to 1 along with the current number.
    EXPECT_EQ(a.despesas[0].parcela_atual, 1) << "parcela que não é inteira: 1 de 1";
    EXPECT_EQ(a.despesas[0].parcelas_total, 1);
    EXPECT_EQ(a.despesas[1].nome, QStringLiteral("Sem valor"));
    EXPECT_EQ(a.despesas[1].total, 0);
    EXPECT_EQ(a.despesas[1].parcela_atual, 1);
    // The lower-case "descrição" does not count as the description column. The first row has text
    // only there, so it is treated as having no description, and just the Pix row remains.
    ASSERT_EQ(a.movimentacoes.size(), 1u) << "movimentação sem descrição: ignorada";
    EXPECT_EQ(a.movimentacoes[0].descricao, QStringLiteral("Pix recebido"));
    // Type and amount have no column in this sheet, so they take their defaults.
    EXPECT_EQ(a.movimentacoes[0].tipo, QStringLiteral("Movimentação"));
    EXPECT_EQ(a.movimentacoes[0].valor, 0);
    EXPECT_TRUE(a.saldos_novos.empty());
    EXPECT_TRUE(a.investimentos.empty());
}

// The card's account from one "Conta" column, when the workbook has no holder
// and bank of the account.
TEST_F(Reimportacao, ContaDoCartaoNumaColunaSo) {
    // The account name is trimmed before use, so " Bia - Inter " matches CONTA_BIA. The digits
    // come in as the number 77, and are padded on the left to the four digits of a card ending.
    const AnalisePlanilhaOurivel a =
        analisar({{QStringLiteral("Despesas"),
                   {{QStringLiteral("Nome"), QStringLiteral("Vencimento"), QStringLiteral("Cartão"),
                     QStringLiteral("Últimos dígitos"), QStringLiteral("Conta")},
                    {QStringLiteral("Posto"), QStringLiteral("2026-03-05"), QStringLiteral("Cartão Bia"), 77.0,
                     QStringLiteral(" Bia - Inter ")}}}});
    ASSERT_EQ(a.despesas.size(), 1u);
    EXPECT_EQ(a.despesas[0].conta, CONTA_BIA);
    EXPECT_EQ(a.despesas[0].ultimos_digitos, QStringLiteral("0077")) << "número perde os zeros da frente";
}

TEST_F(Reimportacao, CelulasQueNaoSaoNumeroNemDataSaoRecusadas) {
    struct {
        const char* nome;
        AbaSintetica aba;
        const char* mensagem;  // empty: read
    } casos[] = {
        {"valor em texto",
         {QStringLiteral("Despesas"),
          {cabecalho({QStringLiteral("Nome"), QStringLiteral("Vencimento"), QStringLiteral("Valor total")}),
           {QStringLiteral("Luz"), QStringLiteral("2026-03-05"), QStringLiteral("abc")}}},
         "Na aba \"Despesas\", a linha 2 tem \"abc\" na coluna \"Valor total\", e isso não é um número. Corrija a "
         "planilha e tente de novo."},
        {"valor em reais escrito como texto",
         {QStringLiteral("Despesas"),
          {cabecalho({QStringLiteral("Nome"), QStringLiteral("Vencimento"), QStringLiteral("Valor total")}),
           {QStringLiteral("Luz"), QStringLiteral("2026-03-05"), QStringLiteral("R$ 1.234,56")}}},
         ""},
        {"valor verdadeiro/falso",
         {QStringLiteral("Saldos"),
          {cabecalho(sintetico::COLUNAS_SALDOS), {QStringLiteral("Ana"), QStringLiteral("Itaú"), NADA, true}}},
         "Na aba \"Saldos\", a linha 2 tem \"VERDADEIRO\" na coluna \"Valor\", e isso não é um número. Corrija a "
         "planilha e tente de novo."},
        {"data que o calendário não tem",
         {QStringLiteral("Despesas"),
          {cabecalho({QStringLiteral("Nome"), QStringLiteral("Vencimento")}),
           {QStringLiteral("Luz"), QStringLiteral("31/02/2026")}}},
         "Na aba \"Despesas\", a linha 2 tem \"31/02/2026\" na coluna \"Vencimento\", e isso não é uma data (use "
         "dd/mm/aaaa ou aaaa-mm-dd). Corrija a planilha e tente de novo."},
        {"número sem formato de data",
         {QStringLiteral("Movimentações"),
          {cabecalho(sintetico::COLUNAS_MOVIMENTACOES), {46000.0, QStringLiteral("Pix")}}},
         "Na aba \"Movimentações\", a linha 2 tem \"46000\" na coluna \"Data\", e isso não é uma data (use dd/mm/aaaa "
         "ou aaaa-mm-dd). Corrija a planilha e tente de novo."},
        {"data de investimento em palavras",
         {QStringLiteral("Investimentos"),
          {cabecalho({QStringLiteral("Nome"), QStringLiteral("Data aplicação")}),
           {QStringLiteral("CDB"), QStringLiteral("ontem")}}},
         "Na aba \"Investimentos\", a linha 2 tem \"ontem\" na coluna \"Data aplicação\", e isso não é uma data (use "
         "dd/mm/aaaa ou aaaa-mm-dd). Corrija a planilha e tente de novo."},
        {"valor ruim numa linha que seria ignorada",
         {QStringLiteral("Despesas"),
          {cabecalho({QStringLiteral("Nome"), QStringLiteral("Vencimento"), QStringLiteral("Valor total")}),
           {NADA, QStringLiteral("2026-03-05"), QStringLiteral("abc")}}},
         ""},
    };
    for (const auto& caso : casos) {
        const QString caminho = arquivo({caso.aba});
        // An empty message starts with the terminating zero, so this is false for the cases that
        // have to be read without a refusal.
        if (*caso.mensagem) {
            espera_recusa_de(caminho, QString::fromUtf8(caso.mensagem), caso.nome);
        } else {
            EXPECT_NO_THROW(analisar(caminho)) << caso.nome;
        }
    }
    // Reads the "R$ 1.234,56" case again to check its value: the dot separates thousands and the
    // comma decimals, giving 1234.56. It is picked by its position, so a case inserted above it in
    // the table means changing this index.
    EXPECT_EQ(analisar(arquivo({casos[1].aba})).despesas.at(0).total, 1234.56);
}

// Makes a zip with a single entry: a file that passes for a zip without being a workbook. The
// caller chooses the entry's name, and that is what the macro check looks at.
QString zip_com(const QString& caminho, const char* entrada, const QByteArray& conteudo) {
    int erro = 0;
    // ZIP_TRUNCATE discards what an existing file of that name contains, so the archive holds only
    // the entry added below.
    zip_t* z = zip_open(QFile::encodeName(caminho).constData(), ZIP_CREATE | ZIP_TRUNCATE, &erro);
    // The final 0 leaves the buffer with the caller, and libzip reads it only when the archive is
    // closed. The bytes therefore have to stay alive until zip_close, which they do as a parameter
    // of this function.
    zip_source_t* s = zip_source_buffer(z, conteudo.constData(), zip_uint64_t(conteudo.size()), 0);
    zip_file_add(z, entrada, s, ZIP_FL_OVERWRITE);
    // Nothing is written to disk before this call; without it there would be no file for the
    // analysis to refuse.
    zip_close(z);
    return caminho;
}

// The cases also fix the order of the checks. The 16 MB file has only "PK" in it and is refused
// for its size, so size comes before the zip check. The macro file is not a workbook at all and is
// refused for the macro, so that check comes before the attempt to open it.
TEST_F(Reimportacao, ArquivosRecusadosAntesDeAbrir) {
    const QDir d(pasta());
    const auto com_bytes = [&](const QString& nome, const QByteArray& bytes, qint64 tamanho = -1) {
        QFile f(d.filePath(nome));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        // Extends the file to the wanted size without having to write 16 MB of content: 16 *
        // 1048576 bytes is the "16,0 MB" of the message, just over the limit of 15. The default of
        // -1 keeps the size of the bytes written.
        if (tamanho > 0) f.resize(tamanho);
        // The name is copied out before the QFile is destroyed; its destructor closes the file, so
        // the bytes are on disk by the time the analysis reads it.
        return f.fileName();
    };
    struct {
        const char* nome;
        QString caminho;
        const char* mensagem;
    } casos[] = {
        {"não existe", d.filePath(QStringLiteral("sumiu.xlsx")), "Arquivo não encontrado."},
        {"outra extensão", arquivo(sintetico::planilha_de_exemplo(), QStringLiteral("planilha.xls")),
         "Extensão '.xls' não é aceita para este tipo de importação (esperado: .xlsx)."},
        {"grande demais", com_bytes(QStringLiteral("grande.xlsx"), "PK", 16 * 1048576),
         "Arquivo tem 16,0 MB, acima do limite de 15 MB para importação de fatura. Se isso for esperado, avise antes "
         "de forçar."},
        {"não é zip", com_bytes(QStringLiteral("texto.xlsx"), "Nome;Vencimento\n"),
         "Arquivo não é um .xlsx válido (não é um zip OOXML)."},
        {"com macro", zip_com(d.filePath(QStringLiteral("macro.xlsx")), "xl/vbaProject.bin", "x"),
         "Este arquivo parece ter macro (VBA) embutida -- importação de planilha com macro não é permitida."},
        {"zip sem pasta de trabalho", zip_com(d.filePath(QStringLiteral("vazio.xlsx")), "leia.txt", "oi"),
         "Não consegui abrir essa planilha (arquivo corrompido ou inválido?): "},
        {"nenhuma das quatro abas",
         arquivo({{QStringLiteral("Planilha1"), {{QStringLiteral("Data"), QStringLiteral("Valor")}}}}),
         "Essa planilha não tem nenhuma das abas \"Saldos\", \"Despesas\", \"Investimentos\" e \"Movimentações\", "
         "então não parece uma planilha do Ourivel."},
    };
    for (const auto& caso : casos) {
        // Taken again for each case, so a refusal that did write something is reported under its
        // own name and does not make the following cases fail.
        const auto antes = retrato(conn());
        try {
            analisar(caso.caminho);
            ADD_FAILURE() << caso.nome << ": nada recusado";
        } catch (const Erro& e) {
            const QString esperado = QString::fromUtf8(caso.mensagem);
            // A message ending in a blank marks a sentence that goes on with details of the
            // failure, so only its beginning is compared. The others have to match in full.
            if (esperado.endsWith(u' '))
                EXPECT_TRUE(e.mensagem().startsWith(esperado)) << caso.nome << ": " << e.what();
            else
                EXPECT_EQ(e.mensagem(), esperado) << caso.nome;
        }
        EXPECT_EQ(retrato(conn()), antes) << caso.nome;
    }
}

// 50,000 item rows and a totals row are read; one row more is refused.
TEST_F(Reimportacao, NoMaximoCinquentaMilLinhasPorAba) {
    // Builds a heading, the given number of movements with different descriptions and, if asked, a
    // totals row at the end.
    const auto aba = [](int itens, bool total) {
        AbaSintetica a{QStringLiteral("Movimentações"), {cabecalho({QStringLiteral("Descrição")})}};
        for (int i = 0; i < itens; ++i) a.linhas.push_back({QStringLiteral("Pix %1").arg(i)});
        if (total) a.linhas.push_back({QStringLiteral("TOTAL")});
        return a;
    };
    // Both workbooks have 50,001 rows below the heading: here 50,000 movements and the total, in
    // the next one 50,001 movements. Only the second is refused, so the limit cannot be checked on
    // the raw number of rows; the totals row has to be left out of the count.
    EXPECT_NO_THROW(analisar({aba(50000, true)}));
    espera_recusa_de(arquivo({aba(50001, false)}),
                     QStringLiteral("A aba \"Movimentações\" tem mais de 50.000 linhas, o limite de uma importação. "
                                    "Divida a planilha em partes menores e importe uma de cada vez."),
                     "50.001 linhas");
}

TEST_F(Reimportacao, ContasDeixadasDeForaLevamSuasLinhas) {
    // The analysis is filled in by hand, without a file or database, because
    // gravacao_planilha_ourivel only filters it by the accounts left out.
    AnalisePlanilhaOurivel a;
    a.saldos_novos = {
        {QStringLiteral("Carlos"), QStringLiteral("Caixa"), QStringLiteral("Banco"), 10,
         QStringLiteral("Carlos - Caixa")},
        {QStringLiteral("Dani"), QStringLiteral("Itaú"), QStringLiteral("Banco"), 20, QStringLiteral("Dani - Itaú")}};
    DespesaPlanilhaOurivel da_ana, sem_conta, do_carlos;
    da_ana.conta = CONTA_ANA;
    do_carlos.conta = QStringLiteral("Carlos - Caixa");
    // With Ana and Carlos left out, three of these four go: the two of Ana and the one of Carlos.
    // The expense without an account belongs to nobody who was left out, so it stays.
    a.despesas = {da_ana, sem_conta, do_carlos, da_ana};
    InvestimentoPlanilhaOurivel lote_ana, lote_bia;
    lote_ana.conta_vinculada = CONTA_ANA;
    lote_bia.conta_vinculada = CONTA_BIA;
    a.investimentos = {lote_ana, lote_bia};
    // Three default movements: they are kept whichever accounts are left out, which is why the
    // result still has all 3 of them.
    a.movimentacoes.resize(3);

    // The accounts left out are matched ignoring case and the blanks around the name, and they may
    // be existing ones, like Ana, or new ones, like Carlos. A new one is then also missing from
    // contas_novas, leaving only Dani.
    const GravacaoPlanilhaOurivel g =
        gravacao_planilha_ourivel(a, {QStringLiteral(" ANA - NUBANK "), QStringLiteral("Carlos - Caixa")});
    ASSERT_EQ(g.contas_novas.size(), 1u);
    EXPECT_EQ(g.contas_novas[0].nome, QStringLiteral("Dani - Itaú"));
    EXPECT_EQ(g.despesas.size(), 1u);
    EXPECT_EQ(g.despesas_puladas, 3);
    ASSERT_EQ(g.investimentos.size(), 1u);
    EXPECT_EQ(g.investimentos[0].conta_vinculada, CONTA_BIA);
    EXPECT_EQ(g.investimentos_pulados, 1);
    EXPECT_EQ(g.movimentacoes.size(), 3u);
}

// The login's own data written out in the workbook's layout, as another
// installation of this login would have it.
std::vector<AbaSintetica> planilha_do_login(db::Conexao& c) {
    const auto texto = [](const db::Linha& l, const char* coluna) { return l.texto(QString::fromLatin1(coluna)); };
    // The first row holds the headings, and the cells of each row added below have to follow the
    // same order as that list. A cell out of place would be read under another heading.
    AbaSintetica saldos{QStringLiteral("Saldos"), {cabecalho(sintetico::COLUNAS_SALDOS)}};
    for (const db::Linha& l : c.consultar(QStringLiteral("SELECT * FROM saldos")))
        saldos.linhas.push_back(
            {texto(l, "titular_nome"), texto(l, "banco_nome"), texto(l, "tipo"), l.real(QStringLiteral("valor"))});
    AbaSintetica despesas{QStringLiteral("Despesas"), {cabecalho(sintetico::COLUNAS_DESPESAS)}};
    // LEFT JOIN keeps expenses paid without a card, such as "Conta de luz", which an inner join
    // would lose. The tables are linked by name, so two cards with the same name would repeat the
    // expense and spoil the counts of the test.
    for (const db::Linha& l : c.consultar(QStringLiteral(
             "SELECT d.*, c.ultimos_digitos, s.titular_nome AS titular, s.banco_nome AS banco FROM despesas d "
             "LEFT JOIN cartoes c ON c.nome = d.cartao_nome LEFT JOIN saldos s ON s.nome = c.banco_vinculado")))
        despesas.linhas.push_back(
            {texto(l, "nome"), texto(l, "vencimento"), texto(l, "categoria"), l.real(QStringLiteral("valor_total")),
             l.real(QStringLiteral("valor_pago")), texto(l, "status"), texto(l, "cartao_nome"),
             texto(l, "ultimos_digitos"),
             l.inteiro(QStringLiteral("parcelado")) ? QStringLiteral("Sim") : QStringLiteral("Não"),
             l.inteiro(QStringLiteral("parcela_atual")), l.inteiro(QStringLiteral("parcelas_total")),
             texto(l, "criado_por"), texto(l, "titular"), texto(l, "banco")});
    AbaSintetica investimentos{QStringLiteral("Investimentos"), {cabecalho(sintetico::COLUNAS_INVESTIMENTOS)}};
    // This heading is added at the end of the list, so the application date has to be the last
    // cell of each row below. The re-import needs it to recognise the lot with its date.
    investimentos.linhas[0].push_back(QStringLiteral("Data aplicação"));
    for (const db::Linha& l : c.consultar(QStringLiteral("SELECT * FROM investimentos")))
        investimentos.linhas.push_back({texto(l, "nome"), texto(l, "tipo"), texto(l, "ticker"),
                                        l.real(QStringLiteral("valor_aplicado")), texto(l, "conta_vinculada"),
                                        texto(l, "data_aplicacao")});
    AbaSintetica movimentos{QStringLiteral("Movimentações"), {cabecalho(sintetico::COLUNAS_MOVIMENTACOES)}};
    for (const db::Linha& l : c.consultar(QStringLiteral("SELECT * FROM movimentacoes")))
        movimentos.linhas.push_back({texto(l, "data_movimento"), texto(l, "descricao"), l.real(QStringLiteral("valor")),
                                     texto(l, "tipo"), texto(l, "origem"), texto(l, "destino"),
                                     texto(l, "criado_por")});
    return {saldos, despesas, investimentos, movimentos};
}

TEST_F(Reimportacao, PlanilhaDoProprioLoginNaoAcrescentaNada) {
    // The card comes first because the instalments below refer to it by name. No name is given
    // here, and the one it gets is "Ana - Nubank - Físico 0113", built from the account and the
    // digits.
    b().adicionar_cartao(QString(), 3000, 0, 0, QString(), QString(), CONTA_ANA, QStringLiteral("0113"));
    b().adicionar_despesa_parcelada_cartao(QStringLiteral("Geladeira"), QStringLiteral("Cartão"), 3000, 0,
                                           QStringLiteral("2026-07-10"), QStringLiteral("Média"),
                                           QStringLiteral("Ana - Nubank - Físico 0113"), 10);
    b().adicionar_despesa(QStringLiteral("Conta de luz"), QStringLiteral("Luz"), 187.4, 187.4,
                          QStringLiteral("2026-06-15"), QStringLiteral("Pago no Dinheiro"));
    lote(QStringLiteral("CDB"), QStringLiteral("CDB Inter"), QString(), 1, 5000, QStringLiteral("2026-01-05"),
         CONTA_BIA);
    b().transferir_saldo(CONTA_ANA, CONTA_BIA, 100);
    // Taken after the setup, so it already includes the card, the expenses, the lot and the
    // transfer; only what the import itself does can make a difference.
    const auto antes = retrato(conn());

    const AnalisePlanilhaOurivel a = analisar(planilha_do_login(conn()));
    EXPECT_TRUE(a.saldos_novos.empty());
    EXPECT_EQ(a.saldos_existentes.size(), 2u);
    // 3000 in 10 instalments is stored as 10 expenses, one for each month, and the electricity
    // bill makes 11.
    EXPECT_EQ(a.despesas.size(), 11u);
    const ResumoPlanilhaOurivel r = gravar_planilha_ourivel(b(), a, {});
    // Adding the counters up checks in one go that nothing was created, since a count cannot be
    // negative. The skipped ones are checked separately below, to show that the rows were
    // recognised as duplicates and not just lost.
    EXPECT_EQ(r.contas_criadas + r.cartoes_criados + r.despesas_novas + r.investimentos_novos + r.movimentacoes_novas,
              0);
    EXPECT_EQ(r.despesas_puladas, 11);
    EXPECT_EQ(r.investimentos_pulados, 1);
    EXPECT_EQ(r.movimentacoes_puladas, int(a.movimentacoes.size()));
    EXPECT_EQ(retrato(conn()), antes);
}

// An account that exists here left out in the review: its expenses and lots
// are skipped and counted, the others come in, and no balance changes.
TEST_F(Reimportacao, ContaDesmarcadaFicaDeFora) {
    const AnalisePlanilhaOurivel a = analisar(sintetico::planilha_de_exemplo());
    // The expenses split into 4 new and 1 skipped, and the investments into 1 and 1, which add up
    // to the 5 and 2 rows of the analysis. Both movements come in, because leaving an account out
    // does not affect them.
    const ResumoPlanilhaOurivel r = gravar_planilha_ourivel(b(), a, {CONTA_BIA});
    EXPECT_EQ(r.contas_criadas, 1);
    EXPECT_EQ(r.cartoes_criados, 1) << "o da Ana";
    EXPECT_EQ(r.despesas_novas, 4);
    EXPECT_EQ(r.despesas_puladas, 1);
    EXPECT_EQ(r.investimentos_novos, 1);
    EXPECT_EQ(r.investimentos_pulados, 1);
    EXPECT_EQ(r.movimentacoes_novas, 2);
    // Accounts that already exist keep their balance whatever the workbook says. Only Carlos,
    // created by this import, starts with the amount of the workbook, 8000.
    EXPECT_EQ(saldo(CONTA_ANA), 1000);
    EXPECT_EQ(saldo(CONTA_BIA), 500);
    EXPECT_EQ(saldo(QStringLiteral("Carlos - Caixa")), 8000);
    // A query without rows gives an invalid value, so this confirms that the expense of the
    // account left out was not written.
    EXPECT_FALSE(escalar(QStringLiteral("SELECT 1 FROM despesas WHERE nome = 'Farmácia Central'")).isValid());
    // This one and the next look at the stored rows rather than the analysis: the date typed as
    // dd/mm/aaaa is saved in ISO form, and the old status "Paga" under its current name.
    EXPECT_EQ(escalar(QStringLiteral("SELECT vencimento FROM despesas WHERE nome = 'Escola das Crianças'")).toString(),
              QStringLiteral("2026-08-05"));
    EXPECT_EQ(escalar(QStringLiteral("SELECT status FROM despesas WHERE nome = 'Conta de luz'")).toString(),
              QStringLiteral("Pago no Dinheiro"));
}

TEST_F(Reimportacao, TextoDaConclusao) {
    // Each counter has a different value, from 1 to 8, so two of them swapped in the text would
    // show. The movements line says only "já existiam", since movements are never skipped because
    // of an account.
    ResumoPlanilhaOurivel r;
    r.contas_criadas = 1;
    r.cartoes_criados = 2;
    r.despesas_novas = 3;
    r.despesas_puladas = 4;
    r.investimentos_novos = 5;
    r.investimentos_pulados = 6;
    r.movimentacoes_novas = 7;
    r.movimentacoes_puladas = 8;
    EXPECT_EQ(texto_planilha_importada(r),
              QStringLiteral("1 conta(s) e 2 cartão(ões) criado(s).\n"
                             "3 despesa(s) nova(s) (4 já existiam ou foram puladas).\n"
                             "5 investimento(s) novo(s) (6 já existiam ou foram pulados).\n"
                             "7 movimentação(ões) nova(s) (8 já existiam)."));
}

}  // namespace
}  // namespace ourivel::teste
