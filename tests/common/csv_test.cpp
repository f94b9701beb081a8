/*
 * Exercises the CSV code from raw bytes to rows: decoding, choice of delimiter, splitting into
 * records, and the table call that chains the three. Tests with many inputs walk a table of named
 * cases and stream the name into the assertion, so a failure tells which row broke. No state is
 * shared between tests, so they can run in any order.
 */
#include "common/csv.h"

#include "common/erro.h"

#include <gtest/gtest.h>

using namespace ourivel;

namespace {

// Records joined for a compact comparison: fields by "¦", records by "⏎".
std::string juntar(const std::vector<QStringList>& linhas) {
    // An empty record and a record with one empty field both join to an empty string, so this
    // comparison cannot tell them apart. Checks on blank lines look at the field list itself.
    QStringList r;
    for (const QStringList& l : linhas) r << l.join(QStringLiteral("¦"));
    return r.join(QStringLiteral("⏎")).toStdString();
}

}  // namespace

// LF, CRLF and a lone CR each end a record, yet inside quotes the break is kept as written. A
// quote opens a quoted field only at its start: ab"c keeps its quote, while "ab"cd gives abcd.
TEST(Csv, RegistrosComAspasQuebrasEFinsDeLinha) {
    const struct {
        const char* nome;
        const char* texto;
        const char* esperado;
    } casos[] = {
        {"LF", "a,b\nc,d\n", "a¦b⏎c¦d"},
        {"CRLF", "a,b\r\nc,d\r\n", "a¦b⏎c¦d"},
        {"CR sozinho", "a,b\rc,d", "a¦b⏎c¦d"},
        {"sem quebra no fim", "a,b\nc,d", "a¦b⏎c¦d"},
        {"aspas com vírgula", "\"1.250,75\",x", "1.250,75¦x"},
        {"aspas dobradas", "\"diz \"\"oi\"\"\",2", "diz \"oi\"¦2"},
        {"quebra dentro das aspas", "\"linha 1\r\nlinha 2\",b\nc", "linha 1\r\nlinha 2¦b⏎c"},
        {"aspa no meio de campo sem aspas", "ab\"c,d", "ab\"c¦d"},
        {"campo vazio no fim", "a,\n", "a¦"},
        {"campos vazios", ",,\n", "¦¦"},
        {"aspas vazias", "\"\"\n", ""},
        {"texto depois da aspa de fecho", "\"ab\"cd,e", "abcd¦e"},
        {"aspa sem fecho guarda o resto", "a,\"bc\nd", "a¦bc\nd"},
    };
    for (const auto& caso : casos)
        EXPECT_EQ(juntar(csv::ler_linhas(QString::fromUtf8(caso.texto), u',')), caso.esperado) << caso.nome;
}

// The text holds four records: the header, a blank, x,y and another blank. The blank counts, so
// numero() is 3 once x,y has been read, and the final line break opens no fifth record.
TEST(Csv, LinhaVaziaEhRegistroSemCamposEContaNaNumeracao) {
    const QString texto = QStringLiteral("h1,h2\n\nx,y\r\n\r\n");
    csv::LeitorCsv leitor(texto, u',');
    QStringList campos;
    ASSERT_TRUE(leitor.proxima(campos));
    EXPECT_EQ(campos.size(), 2);
    ASSERT_TRUE(leitor.proxima(campos));
    EXPECT_TRUE(campos.isEmpty());
    ASSERT_TRUE(leitor.proxima(campos));
    EXPECT_EQ(campos, QStringList({"x", "y"}));
    EXPECT_EQ(leitor.numero(), 3);
    ASSERT_TRUE(leitor.proxima(campos));
    EXPECT_TRUE(campos.isEmpty());
    EXPECT_FALSE(leitor.proxima(campos));
    EXPECT_EQ(csv::ler_linhas(texto, u',', 1).size(), 1u);
}

// With consistent rows both functions must agree. In the case with a title, the semicolons stay at
// two per table row while the commas vary, and the lines above the header do not spoil the result.
TEST(Csv, DetectaOsQuatroDelimitadores) {
    const struct {
        const char* nome;
        const char* texto;
        QChar esperado;
    } casos[] = {
        {"vírgula", "date,title,amount\n2026-08-23,Padaria,\"120,50\"\n", u','},
        {"ponto e vírgula com vírgula decimal",
         "Data;Histórico;Valor\n01/08/2026;Padaria;-1.234,56\n02/08/2026;Luz;-80,10\n", u';'},
        {"tabulação", "Lançamento\tDébito\tCrédito\tData\nLoja\t50,00\t\t01/08/2026\n", u'\t'},
        {"barra vertical", "Lançamento|Débito|Crédito|Data\nLoja|50,00||01/08/2026\n", u'|'},
        {"título antes do cabeçalho",
         "Banco Exemplo S.A.\nCNPJ 12.345.678/0001-90\nPeríodo: 01/08/2026 a 31/08/2026\n\n\nData;Histórico;Valor\n"
         "01/08/2026;Padaria, centro;-1.234,56\n02/08/2026;Luz;-80,10\n03/08/2026;Pix;100,00\n",
         u';'},
        {"vírgula dentro de aspas não conta", "a;b\n\"x,y,z\";2\n\"p,q,r\";3\n", u';'},
    };
    for (const auto& caso : casos) {
        const QString texto = QString::fromUtf8(caso.texto);
        EXPECT_EQ(csv::detectar_delimitador(texto), caso.esperado) << caso.nome;
        EXPECT_EQ(csv::escolher_delimitador(texto), caso.esperado) << caso.nome;
    }
}

TEST(Csv, SemDelimitadorConsistenteUsaARegraDeReserva) {
    // One column: nothing splits, so the counts of semicolons and commas decide.
    EXPECT_FALSE(csv::detectar_delimitador(QStringLiteral("só uma coluna\noutra linha\n")).has_value());
    // With neither sign present the comma wins; one semicolon against no comma is enough to change
    // the choice.
    EXPECT_EQ(csv::escolher_delimitador(QStringLiteral("titulo\nlinha\n")), QChar(u','));
    EXPECT_EQ(csv::escolher_delimitador(QStringLiteral("a;\nb\n")).unicode(), u';');
}

TEST(Csv, AmostraCortadaIgnoraALinhaIncompleta) {
    // 8,000 characters of semicolon rows, and a last, cut row full of commas.
    QString texto;
    while (texto.size() < csv::AMOSTRA_DELIMITADOR - 40) texto += QStringLiteral("01/08/2026;Padaria;-10,00\n");
    // The loop adds 26 characters at a time, so it stops 15 to 40 short of the sample limit. This
    // row is longer than that, so the cut falls inside it, before its only semicolon.
    texto += QStringLiteral("x,x,x,x,x,x,x,x,x,x,x,x,x,x,x,x,x,x,x,x,x,x,x,x,x,x,x,x");
    texto += QStringLiteral(";y\n");
    EXPECT_EQ(csv::escolher_delimitador(texto), QChar(u';'));
}

TEST(Csv, DecodificaUtf8ComBomOuCaiParaLatin1) {
    const QByteArray utf8_bom = QByteArray("\xEF\xBB\xBF") + QStringLiteral("Descrição").toUtf8();
    EXPECT_EQ(csv::decodificar_utf8(utf8_bom), QStringLiteral("Descrição"));

    const QByteArray latin1 = QStringLiteral("Lançamento;Crédito").toLatin1();
    try {
        csv::decodificar_utf8(latin1);
        ADD_FAILURE() << "Latin-1 aceito como UTF-8";
    } catch (const ErroConversao& e) {
        // The position counts bytes from zero: L, a and n come first, so the ç, 0xE7 in Latin-1,
        // is at 3.
        EXPECT_EQ(e.mensagem(), QStringLiteral("byte 0xE7 inválido na posição 3"));
    }
    bool foi_latin1 = false;
    EXPECT_EQ(csv::decodificar_utf8_ou_latin1(latin1, &foi_latin1), QStringLiteral("Lançamento;Crédito"));
    EXPECT_TRUE(foi_latin1);
    // The flag is still true from the Latin-1 call, so this also proves that success as UTF-8
    // writes false.
    EXPECT_EQ(csv::decodificar_utf8_ou_latin1(utf8_bom, &foi_latin1), QStringLiteral("Descrição"));
    EXPECT_FALSE(foi_latin1);

    const struct {
        const char* nome;
        QByteArray bytes;
    } invalidos[] = {
        {"forma longa demais", QByteArray("\xC0\xAF")},
        {"metade de par substituto", QByteArray("\xED\xA0\x80")},
        {"acima de U+10FFFF", QByteArray("\xF4\x90\x80\x80")},
        {"sequência cortada no fim", QByteArray("abc\xC3")},
    };
    for (const auto& caso : invalidos) EXPECT_THROW(csv::decodificar_utf8(caso.bytes), ErroConversao) << caso.nome;
}

TEST(Csv, InicioDeArquivoCortadoNoMeioDeUmCaractere) {
    const QByteArray bytes = QStringLiteral("date,title\nPã").toUtf8();
    // The ã takes two bytes, and losing the second drops the whole character without an error. A
    // byte that UTF-8 never uses, such as 0xFF, still gives an absent result.
    EXPECT_EQ(csv::decodificar_inicio_utf8(bytes.first(bytes.size() - 1)), QStringLiteral("date,title\nP"));
    EXPECT_FALSE(csv::decodificar_inicio_utf8(QByteArray("a\xFF")).has_value());
}

TEST(Csv, LerTabelaDetectaELimita) {
    const QByteArray bytes = QStringLiteral("Data;Valor\n01/08/2026;-1,50\n02/08/2026;3,00\n").toLatin1();
    EXPECT_THROW(csv::ler_tabela(QByteArray("\xE7;1\n")), ErroConversao);
    // The limit counts the header, so three rows come back as two. The bytes are plain ASCII,
    // hence valid UTF-8, and the Latin-1 fallback stays unused although it is allowed.
    const csv::Tabela t =
        csv::ler_tabela(bytes, {.delimitador = std::nullopt, .latin1_se_invalido = true, .maximo_linhas = 2});
    EXPECT_EQ(t.delimitador, QChar(u';'));
    EXPECT_FALSE(t.latin1);
    ASSERT_EQ(t.linhas.size(), 2u);
    EXPECT_EQ(t.linhas[1], QStringList({"01/08/2026", "-1,50"}));
    const csv::Tabela forcada = csv::ler_tabela(bytes, {.delimitador = QChar(u',')});
    EXPECT_EQ(forcada.linhas[1], QStringList({"01/08/2026;-1", "50"}));
}
