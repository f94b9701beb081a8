/*
 * Runs the same sheet bytes through ler_aba_de_bytes twice, with the fast scanner allowed and then
 * without it, and compares what comes out. A table of small XML pieces is wrapped into whole parts
 * by parte, read by ler, and flattened by descrever into text, so that sheets and refusals compare
 * as strings. Each table entry also says whether the scanner must keep its result; without that
 * check, a scanner that gave way on everything would pass unnoticed. Separate tests cover
 * oversized parts and the limit on valued cells.
 */
#include "importadores/leitor_xlsx_interno.h"

#include <gtest/gtest.h>

#include <string>

// The fast scanner of sheet cells against the QXmlStreamReader path on the
// same bytes: both give the same sheet (or the same refusal), and the scanner
// keeps its result on the plain constructs and gives way on the others.
namespace ourivel::importadores {
namespace {

using interno::ContextoAba;

// Everything a sheet holds, as one comparable text.
std::string descrever(const Aba& aba) {
    // Every field read here takes part in the comparison, so a new field of Aba, Linha or Celula
    // has to be added to this text or a difference in it goes unseen.
    std::string s = "nome=" + aba.nome.toStdString() + " ultima=" + std::to_string(aba.ultima_linha) +
                    " colunas=" + std::to_string(aba.colunas) + " truncada=" + std::to_string(aba.truncada) +
                    " cortadas=" + std::to_string(aba.colunas_cortadas) + "\n";
    for (const Linha& l : aba.linhas) {
        s += std::to_string(l.numero) + ":";
        for (const Celula& c : l.celulas) {
            char numero[40];
            // Hexadecimal floating point writes the double exactly, so two numbers that differ in
            // the last bit give different text, which a rounded decimal form could hide.
            std::snprintf(numero, sizeof numero, "%a", c.numero);
            // The length is the QString's count of UTF-16 units, taken apart from the UTF-8 text.
            s += " [" + std::to_string(c.coluna) + " " + std::to_string(int(c.tipo)) + " " + numero + " '" +
                 c.texto.toStdString() + "' " + std::to_string(c.texto.size()) + "]";
        }
        s += "\n";
    }
    return s;
}

// What a sheet part reads to on one path: the sheet, or the refusal, and the
// valued cells counted.
struct Leitura {
    std::string resultado;
    qint64 celulas = 0;
    // Written by the reader through the pointer that ler passes; it tells which path produced the
    // result, which the sheet itself cannot show.
    bool rapido_manteve = false;
};

Leitura ler(const QByteArray& xml, bool rapido, const OpcoesXlsx& opcoes) {
    // Index 0 is an empty string and the last valid index is 2, so in the cases <v>2</v> with
    // t="s" means "Bia & Cia", while <v>9</v> points outside the table.
    static const std::vector<QString> strings = {QString(), QStringLiteral("Ana"), QStringLiteral("Bia & Cia")};
    // A cell's s attribute indexes this list: s="1" is a date, s="2" a date with time, and s="9"
    // lies outside it.
    static const std::vector<TipoCelula> estilos = {TipoCelula::numero, TipoCelula::data, TipoCelula::data_hora};
    Leitura l;
    // Set before the context is built, so that counting starts from 7 and not from zero.
    l.celulas = 7;  // cells of sheets read before this one
    const ContextoAba contexto{strings, estilos, false, opcoes, l.celulas};
    try {
        l.resultado =
            descrever(interno::ler_aba_de_bytes(xml, contexto, QStringLiteral("Aba"),
                                                QStringLiteral("xl/worksheets/sheet1.xml"), rapido, &l.rapido_manteve));
    } catch (const ErroXlsx& e) {
        // A refusal becomes text as well, so two paths that refuse with different sentences fail
        // the comparison. Any other exception type is not caught and fails the test.
        l.resultado = "erro: " + e.mensagem().toStdString();
    }
    return l;
}

// Declares the default namespace and the prefix r only, which is what makes the y: prefix in one
// of the cases undeclared. The dimension stays A1:C3 whatever cells a case puts in, even column
// ZZ.
const char* const CABECALHO =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
    "<dimension ref=\"A1:C3\"/><sheetData>";
// Leaves an element after sheetData, so each wrapped case also has content following its rows.
const char* const RODAPE = "</sheetData><pageMargins left=\"0.7\"/></worksheet>";

struct Caso {
    const char* nome;
    const char* xml;
    // Whether the scanner keeps its result (false: it gives way).
    bool rapido;
    // The XML is the whole part, not rows between CABECALHO and RODAPE.
    bool inteiro = false;
};

// The XML is taken as a zero-terminated string, so a case cannot hold a NUL byte: everything after
// it would be dropped.
QByteArray parte(const Caso& caso) {
    return caso.inteiro ? QByteArray(caso.xml) : QByteArray(CABECALHO) + caso.xml + RODAPE;
}

// The flag in each entry is part of the expectation: moving a construct from one group to the
// other means the scanner's reach has changed. When adding raw bytes, remember that a \x escape
// swallows every hexadecimal digit that follows it, so the next character must not be one, or the
// literal has to be split.
const Caso CASOS[] = {
    // What the scanner reads itself.
    {"números, estilos de data e espaços",
     "<row r=\"1\" spans=\"1:3\">\n  <c r=\"A1\"><v> 12.5 </v></c><c r=\"B1\" s=\"1\"><v>46000</v></c>"
     "<c r=\"C1\" s=\"2\"><v>46000.25</v></c><c r=\"D1\" s=\"9\"><v>1e3</v></c><c r=\"E1\"><v>abc</v></c></row>",
     true},
    {"strings compartilhadas, inline e ricas",
     "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>2</v></c><c r=\"B1\" t=\"s\"><v>9</v></c><c r=\"C1\" t=\"s\"><v>0</v></c>"
     "<c r=\"D1\" t=\"inlineStr\"><is><t xml:space=\"preserve\"> só </t></is></c>"
     "<c r=\"E1\" t=\"inlineStr\"><is><r><rPr><b/><sz val=\"11\"/></rPr><t>Neg</t></r><r><t>rito</t></r>"
     "<rPh sb=\"0\" eb=\"1\"><t>fonético</t></rPh></is></c><c r=\"F1\" t=\"inlineStr\"><is/></c>"
     "<c r=\"G1\" t=\"inlineStr\"><v>sem is_x000D_</v></c><c r=\"H1\"><is><t>is sem tipo</t></is></c></row>",
     true},
    {"entidades, referências e UTF-8",
     "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>&lt;a&gt; &amp; &quot;&apos; &#65;&#x42;&#x1F600; ação ]] "
     "東京\nfim</t></is></c><c r=\"&#66;1\"><v>&#49;</v></c></row>",
     true},
    {"aspas simples e espaços entre atributos",
     "<row r='2' ><c r = 'A2' t= 'str' ><v>x_x005F_y</v></c ><c\nr=\"B2\"\ts=\"1\"/></row >", true},
    {"fórmulas, booleanos, erros e datas ISO",
     "<row r=\"1\"><c r=\"A1\" t=\"str\"><f>A2&amp;B2</f><v>ab</v></c><c r=\"B1\"><f t=\"shared\" si=\"0\"/>"
     "<v>3</v></c><c r=\"C1\" t=\"b\"><v>1</v></c><c r=\"D1\" t=\"b\"><v> true </v></c><c r=\"E1\" t=\"e\">"
     "<v>#N/D</v></c><c r=\"F1\" t=\"d\"><v>2026-08-01T10:30:00</v></c><c r=\"G1\" t=\"d\"><v>2026-08-02</v></c>"
     "<c r=\"H1\" t=\"d\"><v>ontem</v></c><c r=\"I1\" t=\"zz\"><v>7</v></c><c r=\"J1\"><v>1</v><v>2</v></c></row>",
     true},
    {"linhas e células sem número, vazias e fora de ordem",
     "<row r=\"3\"><c r=\"C3\"><v>1</v></c><c r=\"A3\"><v>2</v></c><c r=\"A3\"><v>3</v></c><c><v>4</v></c></row>"
     "<row><c/><c t=\"s\"/><c><v>5</v></c></row><row/><row r=\"1\"><c r=\"B1\" t=\"s\"/></row>"
     "<row r=\"x\"><c r=\"ZZ\"><v>6</v></c></row>",
     true},
    {"limites de linhas e colunas",
     "<row r=\"2\"><c r=\"I2\"><v>1</v></c><c r=\"J2\"><v>2</v></c><c r=\"K2\"><v>9</v></c></row><row r=\"6\"><c "
     "r=\"A6\"/>"
     "</row><row r=\"7\"><c r=\"A7\"><v>1</v></c><c r=\"B7\"><v>2</v></c></row><row r=\"8\"><c r=\"A8\"><v>3"
     "</v></c></row>",
     true},
    {"prefixos declarados, BOM e comentários fora das células",
     "\xEF\xBB\xBF<!-- antes --><x:worksheet xmlns:x=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
     "xmlns:mc=\"m\" mc:Ignorable=\"x14ac\" xmlns:x14ac=\"a\"><x:sheetData><!-- entre -->\r\n<x:row r=\"1\" "
     "x14ac:dyDescent=\"0.25\"><x:c r=\"A1\" x:t=\"s\"><x:v>1</x:v></x:c></x:row></x:sheetData></x:worksheet>"
     "<!-- depois -->\n",
     true, true},
    {"sem declaração nem aba de dados", "<worksheet><sheetViews><sheetView/></sheetViews>texto &amp; mais</worksheet>",
     true, true},
    {"o que vem depois das células não é lido",
     "<?xml version='1.0'?><worksheet><sheetData><row r=\"1\"><c><v>1</v></c></row></sheetData><<lixo", true, true},
    {"aba de dados vazia como raiz", "<sheetData/>", true, true},
    {"linhas dentro de outro elemento antes da aba de dados",
     "<worksheet><extra><row r=\"1\"><c><v>9</v></c></row></extra><sheetData><row r=\"2\"><c><v>1</v></c></row>"
     "</sheetData></worksheet>",
     true, true},

    // What the scanner gives way on: the stream reader reads it or refuses it.
    {"DOCTYPE", "<?xml version=\"1.0\"?><!DOCTYPE x [<!ENTITY a \"b\">]><worksheet/>", false, true},
    {"CDATA", "<row r=\"1\"><c r=\"A1\"><v><![CDATA[12]]></v></c></row>", false},
    {"instrução de processamento", "<?xml version=\"1.0\"?><?estilo x?><worksheet/>", false, true},
    {"declaração em outra codificação", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><worksheet/>", false, true},
    {"comentário dentro da célula", "<row r=\"1\"><c r=\"A1\"><!-- x --><v>1</v></c></row>", false},
    {"retorno de carro no texto da célula", "<row r=\"1\"><c r=\"A1\" t=\"str\"><v>a\r\nb</v></c></row>", false},
    {"entidade não declarada", "<row r=\"1\"><c r=\"A1\" t=\"str\"><v>&nbsp;</v></c></row>", false},
    {"prefixo não declarado", "<y:row r=\"1\"><c r=\"A1\"><v>1</v></c></y:row>", false},
    {"referência a caractere inválido", "<row r=\"1\"><c r=\"A1\" t=\"str\"><v>&#1;</v></c></row>", false},
    {"controle no texto", "<row r=\"1\"><c r=\"A1\" t=\"str\"><v>a\x01</v></c></row>", false},
    {"UTF-8 inválido", "<row r=\"1\"><c r=\"A1\" t=\"str\"><v>\xC3\x28</v></c></row>", false},
    {"U+FFFF", "<row r=\"1\"><c r=\"A1\" t=\"str\"><v>\xEF\xBF\xBF</v></c></row>", false},
    {"atributo sem espaço antes", "<row r=\"1\"><c r=\"A1\"t=\"s\"><v>1</v></c></row>", false},
    {"atributo repetido", "<row r=\"1\"><c r=\"A1\" r=\"B1\"><v>1</v></c></row>", false},
    {"menor que no valor do atributo", "<row r=\"1\"><c r=\"A<1\"><v>1</v></c></row>", false},
    {"tabulação no valor do atributo", "<row r=\"1\"><c r=\"\tB1\"><v>1</v></c></row>", false},
    {"nome não ASCII", "<row r=\"1\"><c r=\"A1\"><v>1</v><ação/></c></row>", false},
    {"elemento desconhecido na célula", "<row r=\"1\"><c r=\"A1\"><v>1</v><extLst/></c></row>", false},
    {"fim de elemento trocado", "<row r=\"1\"><c r=\"A1\"><v>1</v></row></c>", false},
    {"parte que acaba antes", "<?xml version=\"1.0\"?><worksheet><sheetData><row r=\"1\"><c r=\"A1\"><v>1</v>", false,
     true},
    {"marcação dentro do valor", "<row r=\"1\"><c r=\"A1\"><v>1<b/>2</v></c></row>", false},
    {"marcação dentro do texto", "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>a<b>x</b>c</t></is></c></row>",
     false},
    {"texto solto na linha", "<row r=\"1\">x<c r=\"A1\"><v>1</v></c></row>", false},
    {"parte vazia", "", false, true},
    {"raiz vazia seguida de células", "<worksheet/><sheetData><row r=\"1\"><c><v>1</v></c></row></sheetData>", false,
     true},
};

// Parts built to make a scanner slow or deep: many attributes on one
// element, many namespace declarations in scope, deep nesting.
std::vector<QByteArray> partes_hostis() {
    QByteArray atributos = "<row r=\"1\"><c r=\"A1\"";
    // The names a0 to a4999 are all different, so the element stays well formed and the
    // repeated-attribute rule plays no part; only the number of attributes is unusual.
    for (int i = 0; i < 5000; ++i) atributos += " a" + QByteArray::number(i) + "=\"1\"";
    QByteArray declaracoes = "<worksheet>";
    // Each element stays open, so all 2000 prefixes, p0 to p1999, are still in scope when
    // sheetData is reached.
    for (int i = 0; i < 2000; ++i) declaracoes += "<e xmlns:p" + QByteArray::number(i) + "=\"u\">";
    QByteArray fundo = "<worksheet>";
    // This nesting carries no attributes or declarations, which leaves depth as the only thing out
    // of the ordinary.
    for (int i = 0; i < 5000; ++i) fundo += "<e>";
    // The last two parts never close their outer elements. That alone is no reason to give way, as
    // the table has a part with an unclosed worksheet that the scanner keeps.
    return {QByteArray(CABECALHO) + atributos + "><v>1</v></c></row>" + RODAPE, declaracoes + "<sheetData/>",
            fundo + "<sheetData/>"};
}

TEST(LeitorXlsxRapido, MesmaAbaQueOLeitorDeXml) {
    // The limits are small so that short cases can cross them. Ten columns are indexes 0 to 9, so
    // J (9) is the last one inside and K (10) is out; rows 7 and 8 lie past the row limit of 6.
    // With counting from 7, a limit of 1000 cells stays out of reach.
    const OpcoesXlsx opcoes{.linhas_maximas = 6, .colunas_maximas = 10, .celulas_maximas = 1000};
    for (const Caso& caso : CASOS) {
        const QByteArray xml = parte(caso);
        const Leitura rapida = ler(xml, true, opcoes);
        const Leitura lenta = ler(xml, false, opcoes);
        // Equal text means the same cells, limits and flags, or the same refusal.
        EXPECT_EQ(rapida.resultado, lenta.resultado) << caso.nome;
        // The count is compared apart from the sheet because it carries over to the sheets read
        // later: a path that counted differently would move the point where the limit refuses a
        // workbook.
        EXPECT_EQ(rapida.celulas, lenta.celulas) << caso.nome;
        // When the scanner gives way both readings come from the stream reader and agree
        // trivially, so this line is what proves that the scanner was exercised.
        EXPECT_EQ(rapida.rapido_manteve, caso.rapido) << caso.nome << "\n" << rapida.resultado;
    }
}

// Such parts are left to the stream reader rather than walked with growing
// per-tag costs or an ever deeper stack.
TEST(LeitorXlsxRapido, PartesHostisCedem) {
    const OpcoesXlsx opcoes;
    for (const QByteArray& xml : partes_hostis()) {
        const Leitura rapida = ler(xml, true, opcoes);
        // Only the first 60 bytes go into the failure message, since these parts run to tens of
        // thousands of bytes.
        EXPECT_EQ(rapida.resultado, ler(xml, false, opcoes).resultado) << xml.left(60).toStdString();
        EXPECT_FALSE(rapida.rapido_manteve) << xml.left(60).toStdString();
    }
}

// The limit on valued cells is one rule for both paths, counted on top of
// the sheets read before, with the same sentence.
TEST(LeitorXlsxRapido, LimiteDeCelulasIgualNosDoisCaminhos) {
    // The reading starts at 7 cells, so the three valued cells of the case make 10, one over the
    // limit of 9. Rows and columns have ample room, so no other limit can interfere.
    const OpcoesXlsx opcoes{.linhas_maximas = 100, .colunas_maximas = 100, .celulas_maximas = 9};
    const Caso caso{"três células sobre sete", "<row r=\"1\"><c><v>1</v></c><c><v>2</v></c><c><v>3</v></c></row>",
                    true};
    const Leitura rapida = ler(parte(caso), true, opcoes);
    EXPECT_EQ(rapida.resultado, ler(parte(caso), false, opcoes).resultado);
    // The literal sentence is checked too, because the comparison above would also pass if both
    // paths failed in the same wrong way.
    EXPECT_EQ(rapida.resultado, "erro: a planilha tem mais de 9 células preenchidas -- grande demais para ler");
}

}  // namespace
}  // namespace ourivel::importadores
