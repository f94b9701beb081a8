// Files no bank sends on purpose: too large, one endless line, more rows than
// the limit, and recognition that must stay cheap and never fail.
#include "importadores/generico_tabela.h"
#include "importadores/inter_fatura_csv.h"
#include "importadores/nubank_csv.h"
#include "importadores/nubank_extrato_csv.h"
#include "importadores/porto_seguro_xlsx.h"
#include "importadores/reconhecimento.h"

#include "importadores/apoio_testes.h"

#include <gtest/gtest.h>

using namespace ourivel::importadores;
using testes::escrever;
using testes::mensagem_de;

namespace {

// Pairs an importer with the name that the loops stream into their assertions, so a failure tells
// which importer it came from.
struct Csv {
    const char* nome;
    Importador importador;
};

// Builds a fresh list of the importers fed with CSV on each call. A new CSV importer has to be
// added here as well, or the size test will not exercise it.
std::vector<Csv> importadores_csv() {
    return {{"nubank_csv", nubank_csv::importador()},
            {"nubank_extrato_csv", nubank_extrato_csv::importador()},
            {"inter_fatura_csv", inter_fatura_csv::importador()},
            {"generico_tabela", generico_tabela::importador()}};
}

}  // namespace

// One size limit guards both entry points, but they answer differently: detectar gives a plain no,
// while importar fails with a message for the user.
TEST(EntradasRuins, ArquivoDe16MiBRecusadoSemLerNaDeteccao) {
    QTemporaryDir dir;
    // The header has the columns the Nubank importer looks for, so its refusal below can only come
    // from the size.
    const QString caminho = escrever(dir, "Nubank_2026-09-08.csv", "date,title,amount\n");
    QFile f(caminho);
    // Grows the file without building 16 MiB in memory. 16,777,216 / 1,048,576 gives the "16,0 MB"
    // of the message; counting in millions of bytes would give 16,8. ASSERT, because a file left
    // small would be a valid Nubank header.
    ASSERT_TRUE(f.resize(16 * 1048576));
    for (const Csv& c : importadores_csv()) {
        EXPECT_FALSE(c.importador.detectar(caminho)) << c.nome;
        EXPECT_EQ(mensagem_de([&] { c.importador.importar(caminho); }),
                  "Arquivo tem 16,0 MB, acima do limite de 15 MB para importação de fatura. Se isso for esperado, "
                  "avise antes de forçar.")
            << c.nome;
    }
    // The generic importer has just refused this file too, so it comes back here as the last
    // resort and not as a match.
    EXPECT_EQ(reconhecer(importadores_na_ordem(), caminho).fonte, generico_tabela::FONTE);
}

// The file is exactly as large as the limit, which is still allowed: the expected messages are
// about missing columns, not about size.
TEST(EntradasRuins, UmaLinhaDe15MiBNaoEhCabecalhoDeNinguem) {
    QTemporaryDir dir;
    QByteArray linha(TAMANHO_MAXIMO_BYTES, 'x');
    // Commas and quotes all along, so the field splitter has work too.
    for (qsizetype i = 0; i < linha.size(); i += 97) linha[i] = ',';
    // The first quote falls at 50, between the commas at 0 and 97, so it sits inside a field and
    // not at its start. The steps 97 and 1009 share no divisor, so later quotes land at shifting
    // places and sometimes replace a comma.
    for (qsizetype i = 50; i < linha.size(); i += 1009) linha[i] = '"';
    const QString caminho = escrever(dir, "linha.csv", linha);
    const struct {
        const char* nome;
        Importador importador;
        const char* mensagem;
    } casos[] = {
        {"nubank_csv", nubank_csv::importador(),
         "Este arquivo não parece ser uma fatura Nubank -- esperava as colunas date,title,amount e não encontrei."},
        {"nubank_extrato_csv", nubank_extrato_csv::importador(),
         "Este arquivo não parece ser um extrato de conta Nubank -- esperava as colunas Data, Valor e Descrição e "
         "não encontrei."},
        {"inter_fatura_csv", inter_fatura_csv::importador(),
         "Este arquivo não parece ser uma fatura do Banco Inter -- esperava as colunas "
         "Descricao,Data,Cartao,Lançamento,Categoria,Tipo,Valor e não encontrei."},
        {"generico_tabela", generico_tabela::importador(),
         "Não encontrei as colunas necessárias neste arquivo. Preciso de pelo menos uma coluna de DATA e uma de VALOR "
         "(a de descrição é muito recomendada). Os nomes podem variar (Data/Date/Dia, Valor/Amount/Débito/Crédito, "
         "Descrição/Histórico/Lançamento) e a ordem não importa -- mas alguma delas precisa existir no cabeçalho."},
    };
    for (const auto& caso : casos) {
        EXPECT_FALSE(caso.importador.detectar(caminho)) << caso.nome;
        EXPECT_EQ(mensagem_de([&] { caso.importador.importar(caminho); }), caso.mensagem) << caso.nome;
    }
}

TEST(EntradasRuins, LimiteDeLinhasELancamentos) {
    QTemporaryDir dir;
    // Five rows too many give 50,005 records and, with the header, 50,006 lines, so the limit is
    // passed whichever of the two an importer counts.
    const int linhas = LINHAS_MAXIMAS + 5;
    QByteArray nubank = "date,title,amount\n";
    QByteArray extrato = "Data,Valor,Identificador,Descrição\n";
    QByteArray inter = "\"Descricao\",\"Data\",\"Cartao\",\"Lançamento\",\"Categoria\",\"Tipo\",\"Valor\"\n";
    QByteArray generico = "Data;Descrição;Valor\n";
    for (int i = 0; i < linhas; ++i) {
        // The row number closes each description, so the last record kept tells where reading
        // stopped.
        const QByteArray n = QByteArray::number(i);
        // The quotes keep the decimal comma from splitting the amount in two. The generic file
        // below does without them because its separator is a semicolon.
        nubank += "2026-08-01,Compra " + n + ",\"1,00\"\n";
        extrato += "01/08/2026,-1.00,x,Débito em conta " + n + "\n";
        inter += "\"\",\"01/08/2026\",\"\",\"Compra " + n + "\",\"\",\"Compra à vista\",\"-R$ 1,00\"\n";
        generico += "01/08/2026;Compra " + n + ";-1,00\n";
    }
    const struct {
        const char* nome;
        Importador importador;
        QString caminho;
        size_t registros;
        const char* aviso;
    } casos[] = {
        // Line numbers above the limit stop: the header is line 1.
        {"nubank_csv", nubank_csv::importador(), escrever(dir, "n.csv", nubank), LINHAS_MAXIMAS - 1,
         "Arquivo truncado em 50.000 linhas por segurança."},
        {"nubank_extrato_csv", nubank_extrato_csv::importador(), escrever(dir, "e.csv", extrato), LINHAS_MAXIMAS - 1,
         "Arquivo truncado em 50.000 linhas por segurança."},
        // Records are counted.
        {"inter_fatura_csv", inter_fatura_csv::importador(), escrever(dir, "i.csv", inter), LINHAS_MAXIMAS,
         "Arquivo truncado em 50.000 lançamentos por segurança."},
        {"generico_tabela", generico_tabela::importador(), escrever(dir, "g.csv", generico), LINHAS_MAXIMAS,
         "Arquivo truncado em 50.000 lançamentos por segurança."},
    };
    for (const auto& caso : casos) {
        const ResultadoImportacao r = caso.importador.importar(caso.caminho);
        EXPECT_EQ(r.lancamentos.size(), caso.registros) << caso.nome;
        // Calling front() on an empty list is undefined, so the test has to stop here. The
        // truncation warning must come first; others may follow it.
        ASSERT_FALSE(r.avisos.isEmpty()) << caso.nome;
        EXPECT_EQ(r.avisos.front(), caso.aviso) << caso.nome;
        // Rows are numbered from 0, so the last one is 49998 where lines are counted and 49999
        // where records are. Together with the size, this shows that rows are kept from the top
        // with no gap.
        EXPECT_TRUE(r.lancamentos.back().descricao.endsWith(QString::number(caso.registros - 1))) << caso.nome;
    }
}

TEST(EntradasRuins, ExatamenteNoLimiteNaoAvisa) {
    QTemporaryDir dir;
    QByteArray nubank = "date,title,amount\n";
    for (int i = 2; i <= LINHAS_MAXIMAS; ++i) nubank += "2026-08-01,Loja,\"1,00\"\n";
    const ResultadoImportacao r = nubank_csv::importar(escrever(dir, "n.csv", nubank));
    // The rows are all identical, so this count also shows that repeated purchases are kept and
    // not merged.
    EXPECT_EQ(r.lancamentos.size(), size_t(LINHAS_MAXIMAS - 1));
    EXPECT_TRUE(r.avisos.isEmpty());
}

TEST(Reconhecimento, OrdemFixaEFalhaDeDeteccaoContaComoNao) {
    const std::vector<Importador> ordem = importadores_na_ordem();
    // The fixed indexes below need this size. More importers may be added between the fourth and
    // the last, but the generic one has to stay at the end, where recognition takes its fallback.
    ASSERT_GE(ordem.size(), 5u);
    EXPECT_EQ(ordem[0].fonte, nubank_csv::FONTE);
    EXPECT_EQ(ordem[1].fonte, nubank_extrato_csv::FONTE);
    EXPECT_EQ(ordem[2].fonte, inter_fatura_csv::FONTE);
    EXPECT_EQ(ordem[3].fonte, porto_seguro_xlsx::FONTE);
    EXPECT_EQ(ordem.back().fonte, generico_tabela::FONTE);
    EXPECT_TRUE(eh_reconhecimento_generico(ordem.back()));
    EXPECT_FALSE(eh_reconhecimento_generico(ordem.front()));

    int perguntas = 0;
    // The return type is spelled out because a body that only throws would be deduced as void. The
    // call is counted before the throw, so failed detections show up in perguntas too.
    const auto falha = [&](const QString&) -> bool {
        ++perguntas;
        throw std::runtime_error("arquivo ilegível");
    };
    const auto sim = [&](const QString&) {
        ++perguntas;
        return true;
    };
    // The import function is null in these entries: recognition may only choose an importer, never
    // run it.
    const std::vector<Importador> falsos = {
        {"a", {".csv"}, falha, nullptr},
        {"b", {".csv"}, sim, nullptr},
        {"c", {".csv"}, sim, nullptr},
        {"reserva", {".csv"}, falha, nullptr},
    };
    EXPECT_EQ(reconhecer(falsos, "x.csv").fonte, "b");
    // "a" throws and counts as a no, "b" accepts and ends the search: two calls. Neither "c" nor
    // "reserva" is asked.
    EXPECT_EQ(perguntas, 2);
    // With no detector accepting, the last entry wins even though its own detector would throw,
    // and no exception reaches the caller.
    const std::vector<Importador> nenhum = {{"a", {".csv"}, falha, nullptr}, {"reserva", {".csv"}, falha, nullptr}};
    EXPECT_EQ(reconhecer(nenhum, "x.csv").fonte, "reserva");
}

TEST(Reconhecimento, ArquivosQueNaoSaoArquivosComuns) {
    QTemporaryDir dir;
    // The folder has a .csv name, so a check of the extension alone would let it through.
    ASSERT_TRUE(QDir(dir.path()).mkdir("pasta.csv"));
    for (const Importador& imp : importadores_na_ordem()) {
        // The detectors are called directly, without recognition around them to absorb an
        // exception, so each must return false by itself for a folder, a missing file and an empty
        // path.
        EXPECT_FALSE(imp.detectar(dir.filePath("pasta.csv"))) << imp.fonte.toStdString();
        EXPECT_FALSE(imp.detectar(dir.filePath("nao_existe.csv"))) << imp.fonte.toStdString();
        EXPECT_FALSE(imp.detectar(QString())) << imp.fonte.toStdString();
    }
}

TEST(Reconhecimento, PrimeiraLinhaLongaCortadaNoMeioDeUmCaractere) {
    // The recognition reads 64 KiB; a header line is always shorter, but the
    // byte at the cut may fall inside a character of a later line.
    QTemporaryDir dir;
    // A row takes 16 bytes, with "ã" in its bytes 12 and 13, and the header takes 18 plus the
    // spaces. The cut at 65,536 therefore leaves 14, 13 or 12 bytes of a row; with one space it
    // splits the "ã".
    for (int espacos = 0; espacos < 3; ++espacos) {
        // The padding becomes part of the last column name, so detection also has to ignore spaces
        // after "amount".
        QByteArray conteudo = "date,title,amount" + QByteArray(espacos, ' ') + "\n";
        while (conteudo.size() < BYTES_MAXIMOS_DETECCAO + 10) conteudo += QStringLiteral("2026-08-01,Pão\n").toUtf8();
        EXPECT_TRUE(nubank_csv::detectar(escrever(dir, QStringLiteral("f%1.csv").arg(espacos), conteudo))) << espacos;
    }
}

TEST(EntradasRuins, TabelaComMaisLinhasDoQueSeGuardaNaMemoria) {
    // Blank lines beyond what the generic reader keeps between its passes:
    // the table is then parsed again on each pass and reads the same.
    QTemporaryDir dir;
    QByteArray texto = "Data;Descrição;Valor\n01/08/2026;Loja A;\"1.234\"\n";
    // These 150,000 blank lines are three times the record limit, yet the row after them must
    // still be read: blank lines do not use up the limit.
    texto += QByteArray(3 * LINHAS_MAXIMAS, '\n');
    texto += "02/08/2026;Loja B;\"10,50\"\n";
    const ResultadoImportacao r = generico_tabela::importar(escrever(dir, "longa.csv", texto));
    ASSERT_EQ(r.lancamentos.size(), 2u);
    // The comma of the last row, seen by the first pass, makes "1.234" a thousand.
    EXPECT_DOUBLE_EQ(r.lancamentos[0].valor, 1234.0);
    EXPECT_DOUBLE_EQ(r.lancamentos[1].valor, 10.5);
    EXPECT_EQ(r.lancamentos[1].descricao, QStringLiteral("Loja B"));
}

TEST(EntradasRuins, PlanilhaQueNaoAbreOuTemMacro) {
    const QString pasta = testes::pasta_dados() + "/base/";
    const std::string sem_workbook = mensagem_de([&] { generico_tabela::importar(pasta + "declarado_150_50.xlsx"); });
    // Passing 0 as the position makes rfind test for a prefix. The text after it is left open and
    // is printed on failure.
    EXPECT_EQ(sem_workbook.rfind("Não consegui abrir a planilha: ", 0), 0u) << sem_workbook;
    EXPECT_EQ(mensagem_de([&] { generico_tabela::importar(pasta + "macro.xlsx"); }),
              "Este arquivo parece ter macro (VBA) embutida -- importação de planilha com macro não é permitida.");
    EXPECT_EQ(mensagem_de([&] { generico_tabela::importar(pasta + "declarado_150_60.xlsx"); }),
              "Arquivo descomprime para um tamanho suspeito de grande -- recusado por segurança (possível zip bomb).");
    // The .xlsx extension is not enough; the content has to be a zip as well.
    EXPECT_EQ(mensagem_de([&] { generico_tabela::importar(pasta + "nao_zip.xlsx"); }),
              "Arquivo não é um .xlsx válido (não é um zip OOXML).");
}
