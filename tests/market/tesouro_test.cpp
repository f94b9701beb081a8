/*
 * Covers the path from the Treasury's published price table to the bond a user holds: parsing
 * numbers, dates and CSV text, choosing the matching row, then fetching the table through its
 * catalogue. The rule tests call the parsers directly with literal text. The online tests serve a
 * catalogue and files from a loopback server, so routes must be set before each fetch, and the
 * request log shows which addresses were contacted. Failures surface in two ways that must agree:
 * the table fetch throws, while the contracted-rate lookup returns the same message in its result.
 */
#include "market/tesouro.h"

#include "common/relogio.h"
#include "market/apoio_mercado.h"
#include "market/http_seguro.h"

#include <gtest/gtest.h>

using namespace ourivel;

namespace {

// These are investment type labels, not bond names: the selection has to map them to table names
// such as "Tesouro IPCA+" and "Tesouro Selic".
const QString TIPO_IPCA = QStringLiteral("Tesouro IPCA+ / Híbrido");
const QString TIPO_SELIC = QStringLiteral("Tesouro Selic / Pós-fixado");

// A comma marks the decimals and makes dots thousands separators, so "1.234,56" is 1234.56;
// without a comma, the dot in "10.45" is the decimal point. Currency and percent signs and blanks
// are dropped. Text that still is not one number, such as "1,2,3", gives 0.
TEST(RegrasTesouro, Numeros) {
    const struct {
        const char* texto;
        double esperado;
    } casos[] = {
        {"10,45", 10.45},
        {"1.234,56", 1234.56},
        {"10.45", 10.45},
        {"R$ 1.234,56", 1234.56},
        {" 12,5 % ", 12.5},
        {"", 0},
        {"  ", 0},
        {"abc", 0},
        {"1,2,3", 0},
        {"-0,5", -0.5},
        {"15.123,4", 15123.4},
    };
    for (const auto& caso : casos)
        EXPECT_DOUBLE_EQ(_numero_tesouro(QString::fromUtf8(caso.texto)), caso.esperado) << caso.texto;
}

// Day-first and year-first orders are accepted with either separator, and a trailing time is
// ignored. An impossible day such as 31/02 gives a null date instead of rolling into March.
TEST(RegrasTesouro, DatasEAnos) {
    const struct {
        const char* texto;
        QDate esperada;
    } casos[] = {
        {"15/05/2035", QDate(2035, 5, 15)},
        {"2035-05-15", QDate(2035, 5, 15)},
        {"15-05-2035", QDate(2035, 5, 15)},
        {"2035/05/15", QDate(2035, 5, 15)},
        {" 1/5/2035", QDate(2035, 5, 1)},
        {"15/05/2035 00:00", QDate(2035, 5, 15)},
        {"2035-05-15T10:00", QDate(2035, 5, 15)},
        {"31/02/2035", QDate()},
        {"", QDate()},
        {"maio de 2035", QDate()},
    };
    for (const auto& caso : casos)
        EXPECT_EQ(_data_tesouro_para_date(QString::fromUtf8(caso.texto)), caso.esperada) << caso.texto;

    // The texts are searched in order for a plausible year, which may sit inside a longer run of
    // digits: "12029" gives "2029". 1850 is not accepted, and "20" followed by "29" must not be
    // glued together into a year.
    const struct {
        QStringList textos;
        const char* ano;
    } anos[] = {
        {{"Tesouro IPCA+ 2035", "15/05/2035"}, "2035"},
        {{"2029", ""}, "2029"},
        {{"", "15/08/2030"}, "2030"},
        {{"12029"}, "2029"},
        {{"Tesouro 1850"}, ""},
        {{"sem ano"}, ""},
        {{"20", "29"}, ""},
    };
    for (const auto& caso : anos)
        EXPECT_EQ(_ano_no_texto(caso.textos), QLatin1String(caso.ano)) << caso.textos.join('|').toStdString();
}

// The separator is chosen from the text, and columns are found by header name, ignoring case,
// accents, quotes and surrounding blanks. Rows without a bond name and blank lines are dropped.
// The rate and price come from the purchase columns, so the first row costs 2345.67 and not the
// 2300.00 of the sale column. An absent column or unreadable number leaves the field empty or 0
// but keeps the row.
TEST(RegrasTesouro, TabelaCsv) {
    const struct {
        const char* nome;
        const char* texto;
        std::vector<TituloTesouro> esperados;
    } casos[] = {
        {"ponto e vírgula, notação brasileira",
         "Tipo Titulo;Data Vencimento;Data Base;Taxa Compra Manha;Taxa Venda Manha;PU Compra Manha;PU Venda Manha\r\n"
         "Tesouro IPCA+;15/05/2035;02/01/2026;7,45;7,57;2.345,67;2.300,00\r\n"
         ";15/05/2035;02/01/2026;7,45;7,57;1,00;1,00\r\n"
         "\r\n"
         "Tesouro Selic;01/03/2031;02/01/2026;0,0821;0,0921;17.123,45;17.100,00\r\n",
         {{"Tesouro IPCA+", "15/05/2035", "02/01/2026", 7.45, 2345.67, "Tesouro Transparente"},
          {"Tesouro Selic", "01/03/2031", "02/01/2026", 0.0821, 17123.45, "Tesouro Transparente"}}},
        {"vírgula, cabeçalho em minúsculas com brancos e entre aspas",
         " tipo título , vencimento ,data, taxa compra manha ,\"pu compra\"\n"
         "\"Tesouro Prefixado, juros\",01/01/2029,2026-01-02,13.2,\"650.5\"\n",
         {{"Tesouro Prefixado, juros", "01/01/2029", "2026-01-02", 13.2, 650.5, "Tesouro Transparente"}}},
        // As many semicolons as commas: the semicolon.
        {"empate fica com ponto e vírgula",
         "Titulo;Taxa\nTesouro, Selic;1,5\n",
         {{"Tesouro, Selic", "", "", 1.5, 0, "Tesouro Transparente"}}},
        {"coluna ausente fica vazia",
         "Nome;Taxa\nTesouro Selic;abc\n",
         {{"Tesouro Selic", "", "", 0, 0, "Tesouro Transparente"}}},
        {"só cabeçalho", "Tipo Titulo;Data Base\n", {}},
        {"vazio", "", {}},
    };
    for (const auto& caso : casos) {
        const auto obtidos = ler_tabela_tesouro(QString::fromUtf8(caso.texto));
        // The sizes must match before the loop, which indexes both vectors by the length of one of
        // them.
        ASSERT_EQ(obtidos.size(), caso.esperados.size()) << caso.nome;
        for (std::size_t i = 0; i < obtidos.size(); ++i) {
            const TituloTesouro &o = obtidos[i], &e = caso.esperados[i];
            EXPECT_EQ(o.nome, e.nome) << caso.nome;
            EXPECT_EQ(o.vencimento, e.vencimento) << caso.nome;
            EXPECT_EQ(o.data_base, e.data_base) << caso.nome;
            EXPECT_DOUBLE_EQ(o.taxa, e.taxa) << caso.nome;
            EXPECT_DOUBLE_EQ(o.preco, e.preco) << caso.nome;
            // The sample tables have no source column; the parser fills this field in itself.
            EXPECT_EQ(o.fonte, e.fonte) << caso.nome;
        }
    }
}

TEST(RegrasTesouro, TituloContratado) {
    // A plain TEST has no fixture to fix the clock, and the case with the unreadable application
    // date "ontem" falls back to this day.
    relogio::fixar(QDate(2026, 3, 15));
    const std::vector<TituloTesouro> tabela = {
        {"Tesouro IPCA+", "15/05/2029", "07/01/2026", 7.1, 3000, "Tesouro Transparente"},  // 3 days before
        {"Tesouro IPCA+", "15/05/2029", "11/01/2026", 7.3, 3010, "Tesouro Transparente"},  // 1 day after
        {"Tesouro IPCA+", "15/05/2035", "10/01/2026", 7.5, 2000, "Tesouro Transparente"},
        {"Tesouro Selic", "01/03/2029", "10/01/2026", 0.08, 17000, "Tesouro Transparente"},
        {"Tesouro Prefixado", "01/01/2029", "data?", 13, 700, "Tesouro Transparente"},
        {"Tesouro Prefixado", "01/01/2029", "09/01/2026", 13, 700, "Tesouro Transparente"},
        {"Tesouro Prefixado", "01/01/2029", "14/03/2026", 13.5, 710, "Tesouro Transparente"},
    };
    // Type and year filter the rows first, then the base date decides among those left. For 2029
    // and 10 January, row 0 is 3 days before and row 1 is 1 day after, yet row 0 wins. Row 5 shows
    // that a later date is still used when no readable earlier one exists: applied on 8 January,
    // it is 1 day after, while row 6 is 65 days after. A year found in no row gives no bond
    // instead of a near match.
    const struct {
        const char* nome;
        QString tipo, nome_digitado, vencimento, data;
        std::optional<std::size_t> esperado;  // index into the table
    } casos[] = {
        // Never the Selic bond, never the 2035 one; before the day beats after it.
        {"ano no nome, o anterior ganha", TIPO_IPCA, "2029", "", "2026-01-10", 0},
        {"ano no vencimento", TIPO_IPCA, "", "15/05/2029", "10/01/2026", 0},
        {"sem ano, a data mais próxima antes", TIPO_IPCA, "", "", "2026-01-10", 2},
        {"ano que não existe", TIPO_IPCA, "2040", "", "2026-01-10", std::nullopt},
        {"Selic", TIPO_SELIC, "Tesouro Selic 2029", "", "2026-01-10", 3},
        {"tipo antigo Tesouro Direto é Selic", "Tesouro Direto", "", "", "2026-01-10", 3},
        {"data base ilegível nunca ganha", "Tesouro Prefixado / Pré-fixado", "", "", "2026-01-08", 5},
        {"aplicação ilegível é hoje", "Tesouro Prefixado / Pré-fixado", "2029", "", "ontem", 6},
        {"tipo que não é Tesouro", "CDB", "2029", "", "2026-01-10", std::nullopt},
    };
    for (const auto& caso : casos) {
        const auto t = escolher_titulo_contratado(tabela, caso.tipo, caso.nome_digitado, caso.vencimento, caso.data);
        // Once both sides agree on presence, a bond in hand guarantees that the expected index
        // below holds a value.
        ASSERT_EQ(t.has_value(), caso.esperado.has_value()) << caso.nome;
        if (t) {
            const TituloTesouro& e = tabela[*caso.esperado];
            // Name, maturity and base date together are unique in this table, so equal
            // concatenations mean the same row was chosen.
            EXPECT_EQ(t->nome + t->vencimento + t->data_base, e.nome + e.vencimento + e.data_base) << caso.nome;
        }
    }
    relogio::liberar();
}

// The same file path is offered under several hosts and schemes below, so only the address can
// decide whether a file is accepted.
const QString CAMINHO_CATALOGO = QStringLiteral("/ckan/api/3/action/package_show");
const QString CAMINHO_CSV = QStringLiteral("/ckan/dataset/df56/resource/796d/download/precotaxatesourodireto.csv");

// Five rows over three dates: 13/03/2026 has all three bonds, while the two earlier dates have one
// each. The Selic comes first so that a result in file order would differ from a sorted one, and
// the purchase price differs from the sale and base prices in every row.
const char* CSV_TRES_DATAS =
    "Tipo Titulo;Data Vencimento;Data Base;Taxa Compra Manha;Taxa Venda Manha;PU Compra Manha;PU Venda Manha;PU Base "
    "Manha\r\n"
    "Tesouro Selic;01/03/2031;13/03/2026;0,0821;0,0921;17.123,45;17.100,00;17.100,00\r\n"
    "Tesouro IPCA+;15/05/2035;12/03/2026;7,40;7,52;2.340,00;2.330,00;2.330,00\r\n"
    "Tesouro IPCA+;15/05/2035;13/03/2026;7,45;7,57;2.345,67;2.335,00;2.335,00\r\n"
    "Tesouro Prefixado;01/01/2029;11/03/2026;13,10;13,22;700,10;699,00;699,00\r\n"
    "Tesouro Prefixado;01/01/2029;13/03/2026;13,20;13,32;701,10;700,00;700,00\r\n";

// The helpers build the route objects that definir_rotas takes, so a test lists a catalogue and
// its files as one array.
class TesouroOnline : public teste::ComServidor {
protected:
    // The url and format are what vary between entries, as these decide whether a file is worth
    // downloading and may be fetched.
    static QJsonObject recurso(const QString& url, const char* formato) {
        return QJsonObject{{"url", url}, {"format", formato}, {"name", "Taxas dos Títulos"}};
    }
    // Wraps the entries the way CKAN answers package_show: a success flag, and the dataset under
    // result with its resources.
    static QJsonObject catalogo(const QJsonArray& recursos) {
        return rota_json(CAMINHO_CATALOGO,
                         QJsonDocument(QJsonObject{
                             {"success", true},
                             {"result", QJsonObject{{"name", "taxas-dos-titulos-ofertados-pelo-tesouro-direto"},
                                                    {"resources", recursos}}}}));
    }
    static QJsonObject csv(const QString& caminho, const char* texto) {
        return QJsonObject{{"caminho", caminho}, {"corpo", QString::fromUtf8(texto)}, {"tipo", "text/csv"}};
    }
    // Turns the thrown network error into its message so that tables of cases can compare text.
    // Other exceptions are not caught and fail the test.
    static QString erro_de(bool apenas_ultima_data = true) {
        try {
            buscar_titulos_tesouro_direto(servicos(), apenas_ultima_data);
        } catch (const ErroRede& e) {
            return e.mensagem();
        }
        // A marker that matches no expected message, so a fetch that wrongly succeeds shows up as
        // a mismatch.
        return QStringLiteral("<sem erro>");
    }
};

TEST_F(TesouroOnline, TabelaDoCatalogo) {
    // The acceptable file is listed last, so a wrongly accepted earlier entry would leave its own
    // request in the log.
    servidor().definir_rotas({
        catalogo({recurso(url("bom1", "/ckan/dicionario.pdf"), "PDF"),
                  recurso(QStringLiteral("http://") + servidor().host("http") + CAMINHO_CSV, "CSV"),
                  recurso(url("bom2", CAMINHO_CSV), "CSV"), recurso(url("bom1", CAMINHO_CSV), "CSV")}),
        csv(CAMINHO_CSV, CSV_TRES_DATAS),
    });
    // By default only the rows of 13/03/2026 come back, sorted by name, which moves the Selic from
    // first in the file to last.
    const auto ultimos = buscar_titulos_tesouro_direto(servicos());
    ASSERT_EQ(ultimos.size(), 3u);
    EXPECT_EQ(ultimos[0].nome, QStringLiteral("Tesouro IPCA+"));
    EXPECT_EQ(ultimos[0].data_base, QStringLiteral("13/03/2026"));
    EXPECT_DOUBLE_EQ(ultimos[0].taxa, 7.45);
    EXPECT_DOUBLE_EQ(ultimos[0].preco, 2345.67);
    EXPECT_EQ(ultimos[1].nome, QStringLiteral("Tesouro Prefixado"));
    EXPECT_EQ(ultimos[2].nome, QStringLiteral("Tesouro Selic"));
    EXPECT_EQ(ultimos[2].fonte, QStringLiteral("Tesouro Transparente"));

    // Only the catalogue and the https file on the Treasury's host were asked
    // for: the pdf is not a table, the http and other-host files are refused.
    QStringList pedidos;
    // Taking the requests also empties the log, so this must run before the next fetch adds its
    // own. The exact list also proves that each address was asked for once, in this order.
    for (const QJsonObject& p : servidor().tirar_pedidos())
        pedidos << p.value("servidor").toString() + u' ' + p.value("caminho").toString();
    EXPECT_EQ(pedidos, (QStringList{"bom1 " + CAMINHO_CATALOGO + "?id=taxas-dos-titulos-ofertados-pelo-tesouro-direto",
                                    "bom1 " + CAMINHO_CSV}));

    const auto todos = buscar_titulos_tesouro_direto(servicos(), false);
    ASSERT_EQ(todos.size(), 5u);
    EXPECT_EQ(todos[0].data_base, QStringLiteral("12/03/2026"));  // sorted by name, maturity, date
    EXPECT_EQ(todos[1].data_base, QStringLiteral("13/03/2026"));

    // The application date is 12 March, whose row pays 7.40, while the latest pays 7.45. The
    // lookup therefore has to search every date in the file, not just the last one.
    const ResultadoTaxaTesouro contratada =
        buscar_taxa_tesouro_contratada(servicos(), TIPO_IPCA, "2035", "", "2026-03-12");
    ASSERT_TRUE(contratada.titulo);
    EXPECT_DOUBLE_EQ(contratada.titulo->taxa, 7.40);
    EXPECT_TRUE(contratada.erro.isEmpty());
}

// A fetch that ends without bonds must be reported as an error, never as an empty list.
TEST_F(TesouroOnline, SemTitulosNuncaESucesso) {
    // The server reports its ports when it starts, so messages that quote the host have to be
    // built at run time.
    const QString h = servidor().host("bom1");
    const QString outro = QStringLiteral("/outro.csv");
    // A catalogue failure keeps its own message, while trouble with the files gets the "Não
    // consegui buscar" prefix. When several files fail, the last error is the one reported: a 500
    // followed by a 404 shows the 404. A catalogue without files and a file with only a header end
    // in the same text, and a refused address is quoted in full.
    const struct {
        const char* nome;
        QJsonArray rotas;
        QString erro;
    } casos[] = {
        {"catálogo falha",
         {QJsonObject{{"caminho", CAMINHO_CATALOGO}, {"status", 500}}},
         QStringLiteral("O servidor %1 respondeu com erro HTTP 500.").arg(h)},
        {"catálogo sem arquivos",
         {catalogo({})},
         "Não consegui buscar Tesouro Direto agora: nenhum título foi encontrado nos arquivos do Tesouro "
         "Transparente."},
        {"arquivo sem linhas",
         {catalogo({recurso(url("bom1", CAMINHO_CSV), "CSV")}), csv(CAMINHO_CSV, "Tipo Titulo;Data Base\r\n")},
         "Não consegui buscar Tesouro Direto agora: nenhum título foi encontrado nos arquivos do Tesouro "
         "Transparente."},
        {"último erro",
         {catalogo({recurso(url("bom1", CAMINHO_CSV), "CSV"), recurso(url("bom1", outro), "CSV")}),
          QJsonObject{{"caminho", CAMINHO_CSV}, {"status", 500}}, QJsonObject{{"caminho", outro}, {"status", 404}}},
         QStringLiteral("Não consegui buscar Tesouro Direto agora: O servidor %1 respondeu com erro HTTP 404.").arg(h)},
        {"só endereços recusados",
         {catalogo({recurso("file:///etc/passwd", "CSV")})},
         "Não consegui buscar Tesouro Direto agora: o catálogo do Tesouro indicou um endereço não permitido "
         "(file:///etc/passwd)."},
    };
    for (const auto& caso : casos) {
        // Each case replaces the whole set of routes, so nothing served for the previous one
        // remains. Both calls below then meet the same failure.
        servidor().definir_rotas(caso.rotas);
        EXPECT_EQ(erro_de(), caso.erro) << caso.nome;
        const ResultadoTaxaTesouro r = buscar_taxa_tesouro_contratada(servicos(), TIPO_IPCA, "2035", "", "2026-03-12");
        // The lookup does not throw here: the missing bond and the filled message are how its
        // caller learns of the failure.
        EXPECT_FALSE(r.titulo) << caso.nome;
        EXPECT_EQ(r.erro, caso.erro) << caso.nome;
    }
}

// The first file is served truncated, ending in the middle of a row. Its failure must not stop the
// search, which goes on to the next file in the catalogue.
TEST_F(TesouroOnline, UmArquivoRuimNaoImpedeOProximo) {
    const QString ruim = QStringLiteral("/ruim.csv");
    servidor().definir_rotas({
        catalogo({recurso(url("bom1", ruim), "CSV"), recurso(url("bom1", CAMINHO_CSV), "CSV")}),
        QJsonObject{{"caminho", ruim}, {"truncar", true}, {"corpo", "Tipo Titulo;Data Base\r\nTesouro"}},
        csv(CAMINHO_CSV, CSV_TRES_DATAS),
    });
    // Three is the number of rows dated 13/03/2026 in the second file.
    EXPECT_EQ(buscar_titulos_tesouro_direto(servicos()).size(), 3u);
}

}  // namespace
