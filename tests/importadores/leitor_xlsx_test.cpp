/*
 * Checks the workbook reader against .xlsx files on disk: what kind each cell gets, what text or
 * value it yields, and which files are refused. Most tests open a fixture through ler_aba and walk
 * a table of Esperado entries with conferir, while erro_de turns a refusal into text that can be
 * searched. Throughout, a cell without a value is expected to be absent, not present and empty.
 * The last tests call the helpers for number formats, date serials and cell references directly,
 * without a file.
 */
#include "importadores/leitor_xlsx.h"

#include "importadores/apoio_testes.h"

#include <gtest/gtest.h>

#include <cmath>

namespace ourivel::importadores {
namespace {

QString fixture(const char* nome) {
    return testes::pasta_dados() + QStringLiteral("/xlsx/") + QString::fromUtf8(nome);
}

// The two bracketed results are markers that none of the searched phrases occur in, so a test
// looking for part of a message fails both when nothing is thrown and when the wrong exception
// type is, and prints which it was.
std::string erro_de(const std::function<void()>& f) {
    try {
        f();
    } catch (const ErroXlsx& e) {
        return e.mensagem().toStdString();
    } catch (const std::exception& e) {
        return std::string("<outra exceção: ") + e.what() + ">";
    }
    return "<nenhuma exceção>";
}

// The sheet is returned by value and outlives the reader, which is closed on return.
Aba ler_aba(const char* arquivo, int indice = 0, const OpcoesXlsx& opcoes = {}) {
    LeitorXlsx leitor(fixture(arquivo), opcoes);
    return leitor.ler_aba(indice);
}

// A cell's kind and its text as a person reads it, for compact expectations.
struct Esperado {
    const char* nome;
    // Rows count from 1, as on screen, and columns from 0: B2 is row 2, column 1.
    int linha;
    int coluna;
    // The kind vazia stands for "no cell here", and texto is then ignored.
    TipoCelula tipo;
    const char* texto;
};

void conferir(const Aba& aba, const Esperado& caso) {
    const Linha* l = aba.linha(caso.linha);
    // A missing row and a missing cell both end as null, so an expected empty cell passes in
    // either case.
    const Celula* c = l ? l->celula(caso.coluna) : nullptr;
    if (caso.tipo == TipoCelula::vazia) {
        EXPECT_EQ(c, nullptr) << caso.nome;
        return;
    }
    // The dereferences below need a cell. Leaving this function ends only the current entry, so
    // the caller's table goes on.
    ASSERT_NE(c, nullptr) << caso.nome;
    EXPECT_EQ(int(c->tipo), int(caso.tipo)) << caso.nome;
    EXPECT_EQ(c->como_texto().toStdString(), caso.texto) << caso.nome;
}

TEST(LeitorXlsx, StringsCompartilhadas) {
    LeitorXlsx leitor(fixture("strings_compartilhadas.xlsx"));
    EXPECT_EQ(leitor.nomes_abas(), (QStringList{QStringLiteral("Compartilhadas"), QStringLiteral("Outra")}));
    const Aba aba = leitor.ler_aba(0);
    // Two entries are about absence: a shared string that is empty, and an index beyond the table,
    // must both leave no cell instead of an empty text or an error.
    const Esperado casos[] = {
        {"simples", 1, 0, TipoCelula::texto, "Descrição"},
        {"número com formato #,##0.00", 2, 1, TipoCelula::numero, "1234.5"},
        {"texto rico em partes", 3, 0, TipoCelula::texto, "Ação & Cia"},
        {"número negativo", 3, 1, TipoCelula::numero, "-0.01"},
        {"guia fonético fora do texto", 4, 0, TipoCelula::texto, "東京"},
        {"expoente do XML", 4, 1, TipoCelula::numero, "0.001"},
        {"escape de retorno de carro", 5, 0, TipoCelula::texto, "quebra\r\nde linha"},
        {"texto vazio não é valor", 5, 1, TipoCelula::vazia, ""},
        {"índice fora da tabela", 6, 0, TipoCelula::vazia, ""},
        {"mesmo texto em outra célula", 6, 1, TipoCelula::texto, "Padaria Estrela"},
    };
    for (const auto& caso : casos) conferir(aba, caso);
    // The second sheet reuses the same table.
    EXPECT_EQ(leitor.ler_aba(1).linha(1)->texto(0), QStringLiteral("Padaria Estrela"));
}

TEST(LeitorXlsx, StringsInline) {
    const Aba aba = ler_aba("strings_inline.xlsx");
    // Unescaping must happen once only: the literal text _x0041_ would turn into "A" if the result
    // were decoded again. Leading and trailing spaces belong to the value.
    const Esperado casos[] = {
        {"simples", 1, 0, TipoCelula::texto, "Padaria Estrela"},
        {"partes ricas", 1, 1, TipoCelula::texto, "Negrito e normal"},
        {"sem o guia fonético", 1, 2, TipoCelula::texto, "Tóquio"},
        {"escape e quebra", 1, 3, TipoCelula::texto, "linha 1\r\nlinha 2"},
        {"sublinhado escapado fica literal", 1, 4, TipoCelula::texto, "_x0041_ literal"},
        {"vazio", 2, 0, TipoCelula::vazia, ""},
        {"espaços preservados", 2, 1, TipoCelula::texto, "  espaços  "},
    };
    for (const auto& caso : casos) conferir(aba, caso);
}

TEST(LeitorXlsx, FormulasDaoOResultadoGuardado) {
    const Aba aba = ler_aba("formulas.xlsx");
    EXPECT_EQ(aba.nome, QStringLiteral("Fórmulas"));
    // The reader does not calculate: it takes the result stored beside each formula, along with
    // its kind. A formula with no stored result gives no cell, so it cannot be mistaken for a
    // zero.
    const Esperado casos[] = {
        {"número", 1, 2, TipoCelula::numero, "21"},
        {"texto", 1, 3, TipoCelula::texto, "R$ 21,00"},
        {"booleano", 1, 4, TipoCelula::booleano, "VERDADEIRO"},
        {"erro", 1, 5, TipoCelula::erro, "#DIV/0!"},
        {"sem resultado guardado", 1, 6, TipoCelula::vazia, ""},
        {"data calculada", 1, 7, TipoCelula::data, "01/08/2026"},
        {"fórmula compartilhada, origem", 2, 0, TipoCelula::numero, "21"},
        {"fórmula compartilhada, cópia", 3, 0, TipoCelula::numero, "42"},
    };
    for (const auto& caso : casos) conferir(aba, caso);
}

TEST(LeitorXlsx, DatasPeloFormatoDeNumero) {
    const Aba aba = ler_aba("formatos_data.xlsx");
    // 46235.4375 is 01/08/2026 10:30 in every row, each row in another format.
    const Esperado casos[] = {
        {"Geral", 1, 0, TipoCelula::numero, "46235.4375"},
        {"14 data curta", 2, 0, TipoCelula::data, "01/08/2026"},
        {"22 data e hora", 3, 0, TipoCelula::data_hora, "01/08/2026 10:30:00"},
        {"20 h:mm", 4, 0, TipoCelula::hora, "10:30:00"},
        {"dd/mm/yyyy", 5, 0, TipoCelula::data, "01/08/2026"},
        {"com localidade", 6, 0, TipoCelula::data, "01/08/2026"},
        {"mm:ss são minutos", 7, 0, TipoCelula::hora, "10:30:00"},
        {"porcentagem", 8, 0, TipoCelula::numero, "46235.4375"},
        {"texto entre aspas", 9, 0, TipoCelula::data, "01/08/2026"},
        {"AM/PM", 10, 0, TipoCelula::hora, "10:30:00"},
        {"tempo decorrido", 11, 0, TipoCelula::hora, "10:30:00"},
        {"data e hora personalizada", 12, 0, TipoCelula::data_hora, "01/08/2026 10:30:00"},
        {"cor entre colchetes", 13, 0, TipoCelula::numero, "46235.4375"},
        {"letras de data entre aspas", 14, 0, TipoCelula::numero, "46235.4375"},
        {"4 embutido", 15, 0, TipoCelula::numero, "46235.4375"},
        {"mmm/yy são meses", 16, 0, TipoCelula::data, "01/08/2026"},
        {"59 é 28/02/1900", 17, 0, TipoCelula::data, "28/02/1900"},
        {"60, o 29/02/1900 que não existiu", 18, 0, TipoCelula::data, "28/02/1900"},
        {"61 é 01/03/1900", 19, 0, TipoCelula::data, "01/03/1900"},
        {"só hora", 20, 0, TipoCelula::hora, "12:00:00"},
        {"negativo não é data", 21, 0, TipoCelula::numero, "-1"},
        {"depois de 9999 não é data", 22, 0, TipoCelula::numero, "2958466"},
        {"célula de data ISO com hora", 23, 0, TipoCelula::data_hora, "01/08/2026 10:30:00"},
        {"célula de data ISO", 23, 1, TipoCelula::data, "02/08/2026"},
    };
    for (const auto& caso : casos) conferir(aba, caso);
    // The typed value has to follow the kind of cell. From the same serial, a date and time keeps
    // both parts, a date drops the 10:30 and an hour drops the day.
    const Celula* c = aba.linha(3)->celula(0);
    EXPECT_EQ(c->valor(), QVariant(QDateTime(QDate(2026, 8, 1), QTime(10, 30))));
    EXPECT_EQ(aba.linha(2)->valor(0), QVariant(QDate(2026, 8, 1)));
    EXPECT_EQ(aba.linha(4)->valor(0), QVariant(QTime(10, 30)));
}

TEST(LeitorXlsx, SistemaDeData1904) {
    LeitorXlsx leitor(fixture("data_1904.xlsx"));
    // The flag belongs to the workbook and is available before any sheet is read.
    EXPECT_TRUE(leitor.data_1904());
    const Aba aba = leitor.ler_aba(0);
    EXPECT_EQ(aba.linha(2)->valor(0), QVariant(QDate(2026, 8, 1)));
    EXPECT_EQ(aba.linha(3)->valor(0), QVariant(QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59))));
    // Day zero of this system is 01/01/1904, so this date is serial 1, near the lower end of the
    // range.
    EXPECT_EQ(aba.linha(4)->valor(0), QVariant(QDate(1904, 1, 2)));
    // A plain amount must come through unchanged: the other base applies to dates only.
    EXPECT_EQ(aba.linha(3)->valor(1), QVariant(-1387.03));
}

TEST(LeitorXlsx, EscritorRealOpenpyxl) {
    const Planilha p = ler_xlsx(fixture("openpyxl_extrato.xlsx"));
    EXPECT_FALSE(p.data_1904);
    // The sheets are indexed up to 2 below, so a wrong count has to stop the test here.
    ASSERT_EQ(p.abas.size(), 3u);
    const Aba& extrato = p.abas[0];
    EXPECT_EQ(extrato.nome, QStringLiteral("Extrato"));
    EXPECT_EQ(extrato.linha(1)->texto(1), QStringLiteral("Descrição"));
    EXPECT_EQ(extrato.linha(2)->valor(0), QVariant(QDate(2026, 8, 1)));
    EXPECT_EQ(extrato.linha(2)->valor(2), QVariant(120.5));
    EXPECT_EQ(extrato.linha(2)->valor(3), QVariant(true));
    EXPECT_EQ(extrato.linha(3)->valor(3), QVariant(false));
    EXPECT_EQ(extrato.linha(4)->valor(0), QVariant(QDateTime(QDate(2026, 8, 3), QTime(14, 5))));
    EXPECT_EQ(extrato.linha(4)->texto(1), QStringLiteral("Ação & Cia <ltda>"));
    // An empty cell is absent, which keeps it distinct from the false in the row above.
    EXPECT_EQ(extrato.linha(4)->celula(3), nullptr);
    EXPECT_EQ(extrato.colunas, 4);
    const Aba& segunda = p.abas[1];
    ASSERT_EQ(segunda.linhas.size(), 2u);
    // Position in linhas is not the row number: the first stored row is row 2, whereas linha(4)
    // looks up by number.
    EXPECT_EQ(segunda.linhas[0].numero, 2);
    EXPECT_EQ(segunda.linhas[0].texto(1), QStringLiteral("só B2"));
    EXPECT_EQ(segunda.linha(4)->valor(3), QVariant(7.0));
    // A sheet with nothing in it still takes its place among the sheets, so the indexes of the
    // others do not shift.
    EXPECT_TRUE(p.abas[2].linhas.empty());
}

TEST(LeitorXlsx, LinhasECelulasEsparsas) {
    const Aba aba = ler_aba("esparsa.xlsx");
    std::vector<int> numeros;
    for (const Linha& l : aba.linhas) numeros.push_back(l.numero);
    // Row 3 holds only a styled empty cell: no value, no row.
    EXPECT_EQ(numeros, (std::vector<int>{1, 5, 6, 1000}));
    // Position is inferred when the file omits it: a row without a number follows the previous
    // one, and a cell without a reference follows the previous cell, so after E6 (column 4) comes
    // column 5. Column AA is index 26. Column 16383 is past the 256 that are kept.
    const Esperado casos[] = {
        {"A1", 1, 0, TipoCelula::texto, "início"},
        {"B1 pulada", 1, 1, TipoCelula::vazia, ""},
        {"D1", 1, 3, TipoCelula::numero, "4"},
        {"AA1", 1, 26, TipoCelula::numero, "27"},
        {"C5", 5, 2, TipoCelula::texto, "C5"},
        {"linha sem número segue a anterior, célula sem referência em A", 6, 0, TipoCelula::numero, "1"},
        {"célula sem referência segue a anterior", 6, 1, TipoCelula::numero, "2"},
        {"referência no meio", 6, 4, TipoCelula::numero, "5"},
        {"depois da referência", 6, 5, TipoCelula::numero, "6"},
        {"fora de ordem reordenada", 1000, 1, TipoCelula::numero, "2"},
        {"além de 256 colunas", 1000, 16383, TipoCelula::vazia, ""},
    };
    for (const auto& caso : casos) conferir(aba, caso);
    EXPECT_EQ(aba.ultima_linha, 1000);
    // The cell dropped on the right must leave a trace, so a caller can tell the user that data
    // was cut.
    EXPECT_TRUE(aba.colunas_cortadas);
    // The width comes from the cells kept: the last is AA, index 26, which makes 27 columns.
    EXPECT_EQ(aba.colunas, 27);
    EXPECT_EQ(aba.linha(2), nullptr);
}

TEST(LeitorXlsx, LimitesDeLinhasECelulas) {
    OpcoesXlsx poucas_linhas;
    // The limit applies to the row number, not to how many rows are stored. Only four rows hold
    // values (1, 5, 6 and 1000), so a limit of five stored rows would have cut nothing; here 6 and
    // 1000 go.
    poucas_linhas.linhas_maximas = 5;
    const Aba aba = ler_aba("esparsa.xlsx", 0, poucas_linhas);
    EXPECT_TRUE(aba.truncada);
    EXPECT_EQ(aba.linhas.back().numero, 5);

    OpcoesXlsx poucas_celulas;
    // Too many rows shorten the sheet and set a flag, but too many valued cells refuse the file.
    poucas_celulas.celulas_maximas = 3;
    EXPECT_NE(erro_de([&] { ler_aba("esparsa.xlsx", 0, poucas_celulas); }).find("mais de 3 células"),
              std::string::npos);
}

// Hostile or broken files: each is refused with a phrase for the user or
// read within the limits, never a crash or a hang.
TEST(LeitorXlsx, ArquivosHostisOuQuebrados) {
    const struct {
        const char* nome;
        const char* arquivo;
        const char* trecho;
    } casos[] = {
        {"tamanho declarado mentiroso", "bomba_tamanho_mentiroso.xlsx", "possível zip bomb"},
        {"honesto mas enorme", "bomba_honesta.xlsx", "possível zip bomb"},
        {"DOCTYPE com entidades na pasta de trabalho", "doctype_entidades.xlsx", "DOCTYPE"},
        {"entidade externa numa aba", "doctype_aba.xlsx", "DOCTYPE"},
        {"sem pasta de trabalho", "sem_workbook.xlsx", "não encontrei a pasta de trabalho"},
        {"não é zip", "nao_zip.xlsx", "não é um zip"},
        {"zip cortado", "zip_truncado.xlsx", "não é um zip"},
        {"XML malformado", "xml_invalido.xlsx", "não é um XML válido"},
    };
    for (const auto& caso : casos) {
        // The whole workbook is read, so trouble inside a sheet is reached as well as trouble in
        // the workbook part. Only a fragment of each message is matched, leaving the rest of the
        // wording free to change.
        const std::string erro = erro_de([&] { ler_xlsx(fixture(caso.arquivo)); });
        EXPECT_NE(erro.find(caso.trecho), std::string::npos) << caso.nome << ": " << erro;
    }
}

TEST(LeitorXlsx, AbaDeDezesseisMilColunasLeSoAsPrimeiras) {
    const Aba aba = ler_aba("colunas_16384.xlsx");
    ASSERT_EQ(aba.linhas.size(), 3u);
    for (const Linha& l : aba.linhas) {
        // As many cells as the limit, the last one at the limit minus one: together these show
        // that the leading columns were kept.
        EXPECT_EQ(l.celulas.size(), size_t(XLSX_COLUNAS_MAXIMAS));
        EXPECT_EQ(l.celulas.back().coluna, XLSX_COLUNAS_MAXIMAS - 1);
    }
    EXPECT_TRUE(aba.colunas_cortadas);
    EXPECT_EQ(aba.colunas, XLSX_COLUNAS_MAXIMAS);
}

TEST(LeitorXlsx, TipoDoFormatoDeNumero) {
    // An id with an empty code is looked up among the built-in formats, and a code, when there is
    // one, wins over the id. The letter m is the ambiguous one: after h or before s it means
    // minutes, alone it means month, and the quoted "h" in h"h"m does not separate the two.
    // Letters that are quoted, escaped or reserved as padding do not count, and only the first
    // section, before the semicolon, decides.
    const struct {
        const char* nome;
        int id;
        const char* codigo;
        TipoCelula tipo;
    } casos[] = {
        {"geral", 0, "", TipoCelula::numero},
        {"14", 14, "", TipoCelula::data},
        {"17 mmm-yy", 17, "", TipoCelula::data},
        {"18 hora", 18, "", TipoCelula::hora},
        {"22", 22, "", TipoCelula::data_hora},
        {"45 mm:ss", 45, "", TipoCelula::hora},
        {"49 texto", 49, "", TipoCelula::numero},
        {"código vence o id", 14, "0.00", TipoCelula::numero},
        {"yyyy-mm-dd", 164, "yyyy-mm-dd", TipoCelula::data},
        {"maiúsculas", 164, "DD/MM/YYYY", TipoCelula::data},
        {"General escrito", 164, "General", TipoCelula::numero},
        {"h:mm:ss", 164, "h:mm:ss", TipoCelula::hora},
        {"m depois de h", 164, "h\"h\"m", TipoCelula::hora},
        {"m antes de s", 164, "m:ss", TipoCelula::hora},
        {"m sozinho é mês", 164, "m", TipoCelula::data},
        {"barra invertida escapa", 164, "0\\d", TipoCelula::numero},
        {"sublinhado reserva espaço", 164, "0_d", TipoCelula::numero},
        {"segunda seção não conta", 164, "0.00;dd/mm", TipoCelula::numero},
        {"moeda", 164, "\"R$\" #,##0.00", TipoCelula::numero},
        {"científico", 164, "0.00E+00", TipoCelula::numero},
        {"data com dia da semana", 164, "dddd, d \"de\" mmmm \"de\" yyyy", TipoCelula::data},
        {"condição", 164, "[<=9999999]###-####", TipoCelula::numero},
    };
    for (const auto& caso : casos)
        EXPECT_EQ(int(tipo_formato_numero(caso.id, QString::fromUtf8(caso.codigo))), int(caso.tipo)) << caso.nome;
}

TEST(LeitorXlsx, SeriaisEReferencias) {
    // The result is days since 30/12/1899 in both systems. Serial 1 of the 1900 system becomes 2
    // because it falls before the extra 29/02/1900; serial 0 of the 1904 system becomes 1462, the
    // distance from 30/12/1899 to 01/01/1904. No value means the number cannot be a date.
    const struct {
        const char* nome;
        double serial;
        bool data_1904;
        std::optional<double> dias;
    } seriais[] = {
        {"1900, depois de março", 46235.5, false, 46235.5},
        {"1900, antes do dia fantasma", 1, false, 2},
        {"1904", 0, true, 1462},
        {"negativo", -0.5, false, std::nullopt},
        {"não finito", std::nan(""), false, std::nullopt},
        {"31/12/9999", 2958465, false, 2958465},
        {"depois de 9999", 2958466, false, std::nullopt},
    };
    for (const auto& caso : seriais)
        EXPECT_EQ(dias_desde_1899_de_serial(caso.serial, caso.data_1904), caso.dias) << caso.nome;

    // Letters are base 26 without a zero, less one at the end: AA is 26 + 1 - 1 = 26, and XFD is
    // 24*676 + 6*26 + 4 - 1 = 16383, the last column accepted. Anything other than letters
    // followed by a row number from 1 up is refused whole.
    const struct {
        const char* nome;
        const char* ref;
        std::optional<int> coluna;
        int linha;
    } refs[] = {
        {"A1", "A1", 0, 1},
        {"Z9", "Z9", 25, 9},
        {"AA10", "AA10", 26, 10},
        {"XFD", "XFD1048576", 16383, 1048576},
        {"minúsculas", "b2", 1, 2},
        {"além de XFD", "XFE1", std::nullopt, 0},
        {"sem linha", "A", std::nullopt, 0},
        {"linha zero", "A0", std::nullopt, 0},
        {"lixo no fim", "A1x", std::nullopt, 0},
        {"absoluta não é referência de célula", "$A$1", std::nullopt, 0},
    };
    for (const auto& caso : refs) {
        int linha = 0;
        EXPECT_EQ(coluna_de_referencia(QString::fromUtf8(caso.ref), &linha), caso.coluna) << caso.nome;
        // The row is checked only when a column came back; after a refusal it carries no
        // expectation.
        if (caso.coluna) {
            EXPECT_EQ(linha, caso.linha) << caso.nome;
        }
    }
}

}  // namespace
}  // namespace ourivel::importadores
