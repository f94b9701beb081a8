// The generic importer's pieces, case by case; whole files are in the goldens.
#include "importadores/generico_tabela.h"

#include "common/relogio.h"
#include "importadores/inter_fatura_csv.h"

#include <gtest/gtest.h>

using namespace ourivel;
using namespace ourivel::importadores;
using namespace ourivel::importadores::generico_tabela;

// Several keywords can fit one description, and the first rule that matches wins. "compra no
// debito padaria" also contains "compra", and "juros sobre capital proprio" also contains "juros",
// so moving a general rule ahead of a specific one changes the category.
TEST(GenericoTabela, ClassificaPorPalavraChaveNaOrdem) {
    const struct {
        const char* descricao;  // already normalised
        const char* categoria;  // "" = none
        // False stands for TIPO_MOVIMENTACAO, not for income: "pix enviado" has it just as "pix
        // recebido" does.
        bool despesa;
        // Does not follow from despesa: "saque 24h" is an expense marked as paid, "anuidade
        // diferenciada" is an expense that is not.
        bool pago;
    } casos[] = {
        {"compra no debito padaria", "Compra no débito", true, true},
        {"debito automatico luz", "Débito automático", true, true},
        {"debito em conta seguro", "Débito em conta", true, true},
        {"pix enviado fulano", "Pix enviado", false, false},
        {"pix - enviado", "Pix enviado", false, false},
        {"valor enviado pelo pix", "Pix enviado", false, false},
        {"transferencia enviada pelo pix", "Pix enviado", false, false},
        {"pix recebido beltrano", "Pix recebido", false, false},
        {"recebida pelo pix", "Pix recebido", false, false},
        {"transferencia enviada", "Transferência enviada", false, false},
        {"ted enviada 001", "Transferência enviada", false, false},
        {"doc enviado", "Transferência enviada", false, false},
        {"transferencia recebida", "Transferência recebida", false, false},
        {"ted recebida", "Transferência recebida", false, false},
        {"pagamento de fatura", "Pagamento de fatura", false, false},
        {"pagamento recebido", "Pagamento de fatura", false, false},
        {"pagamento efetuado", "Pagamento de fatura", false, false},
        {"pagto fatura cartao", "Pagamento de fatura", false, false},
        {"estorno loja", "Crédito/estorno", false, false},
        {"reembolso", "Crédito/estorno", false, false},
        {"devolucao de compra", "Crédito/estorno", false, false},
        {"resgate cdb", "Resgate RDB", false, false},
        {"aplicacao automatica", "Aplicação RDB", false, false},
        {"compra de titulo publico", "Compra de investimento", false, false},
        {"compra de fii xpml11", "Compra de investimento", false, false},
        {"rendimento poupanca", "Rendimento", false, false},
        {"juros sobre capital proprio", "Rendimento", false, false},
        {"remuneracao da conta", "Rendimento", false, false},
        {"credito em conta", "Crédito em conta", false, false},
        {"deposito em dinheiro", "Crédito em conta", false, false},
        {"pagamento de boleto", "Boleto", true, true},
        {"boletos", "", false, false},
        {"saque 24h", "Saque", true, true},
        {"anuidade diferenciada", "Anuidade", true, false},
        {"mensalidade academia", "Tarifa/mensalidade", true, true},
        {"tarifa de pacote", "Tarifa/mensalidade", true, true},
        {"taxa de servico", "Tarifa/mensalidade", true, true},
        {"juros rotativo", "Juros/encargo", true, false},
        {"multa por atraso", "Juros/encargo", true, false},
        {"encargos", "Juros/encargo", true, false},
        {"juros de mora", "Juros/encargo", true, false},
        {"mora", "Juros/encargo", true, false},
        {"drogaria moraes", "", false, false},
        {"iof", "Juros/encargo", true, false},
        {"radiofonia", "", false, false},
        {"compra", "Compra", true, false},
        {"compras mercado", "Compra", true, false},
        {"supercompra", "Compra", true, false},
        {"compramos", "", false, false},
        {"padaria estrela", "", false, false},
    };
    // The near misses in the table pin the word edges. "mora" matches but "moraes" does not, nor
    // does the "iof" inside "radiofonia". "compra" is open on the left only: "supercompra"
    // matches, "compramos" does not.
    for (const auto& caso : casos) {
        const Classificacao c = _classificar(QString::fromUtf8(caso.descricao));
        EXPECT_EQ(c.categoria.toStdString(), caso.categoria) << caso.descricao;
        // Without a category, the type and the paid flag are not checked, so the two false values
        // in those rows promise nothing.
        if (*caso.categoria) {
            EXPECT_EQ(c.tipo, caso.despesa ? TIPO_DESPESA : TIPO_MOVIMENTACAO) << caso.descricao;
            EXPECT_EQ(c.pago, caso.pago) << caso.descricao;
        }
    }
}

// A header may carry more words after the synonym, as in "valor em reais", but it has to match
// whole words: "id" is an identifier, "ident" is nothing. Order counts here too, since "data do
// lancamento" is the date while "lancamento" alone is the description.
TEST(GenericoTabela, ColunasPorSinonimo) {
    const struct {
        const char* cabecalho;  // already normalised
        const char* campo;      // "" = none
    } casos[] = {
        {"data", "data"},
        {"date", "data"},
        {"data do lancamento", "data"},
        {"lancamento", "descricao"},
        {"valor (r$)", "valor"},
        {"valor debito", "debito"},
        {"saidas", "debito"},
        {"entradas", "credito"},
        {"nsu", "identificador"},
        {"final do cartao", "cartao"},
        {"parcelas", "parcela"},
        {"data da compra (dd/mm)", "data"},
        {"historico do cliente", "descricao"},
        {"valor em reais", "valor"},
        {"saldo", ""},
        {"id", "identificador"},
        {"ident", ""},
        {"", ""},
    };
    for (const auto& caso : casos) {
        const std::optional<QString> campo = _casar_coluna(QString::fromUtf8(caso.cabecalho));
        // A header without a field gives no value, which value_or turns into the empty string used
        // in the table for none.
        EXPECT_EQ(campo.value_or(QString()).toStdString(), caso.campo) << caso.cabecalho;
    }
}

TEST(GenericoTabela, CabecalhoComMaisCamposEMoedaEstrangeira) {
    // The first row already has a date and a value, but only two fields. The other two rows have
    // three fields each, so the row with the most fields wins, and the earlier one on a tie.
    const std::vector<LinhaTabela> linhas = {
        {QStringLiteral("Data"), QStringLiteral("Valor")},
        {QStringLiteral("Data"), QStringLiteral("Valor (US$)"), QStringLiteral("Descrição"), QStringLiteral("Valor")},
        {QStringLiteral("Data"), QStringLiteral("Descrição"), QStringLiteral("Valor")},
    };
    const auto [indice, campos] = _achar_cabecalho(linhas);
    // Reading the index of an empty optional is undefined, so the test stops here when no header
    // is found.
    ASSERT_TRUE(indice.has_value());
    EXPECT_EQ(*indice, 1);
    // Columns count from 0. Both column 1, "Valor (US$)", and column 3, "Valor", could be the
    // value; the one without a foreign currency is preferred, even though it comes later.
    EXPECT_EQ(campos.value("valor"), 3);
    // Alone, the foreign column is still the value column.
    const auto [so_estrangeira, campos_estrangeira] =
        _achar_cabecalho({{QStringLiteral("Date"), QStringLiteral("Amount USD")}});
    ASSERT_TRUE(so_estrangeira.has_value());
    EXPECT_EQ(campos_estrangeira.value("valor"), 1);
    // Two known columns are not enough: without a date column the row is no header, and the index
    // stays empty.
    EXPECT_FALSE(_achar_cabecalho({{QStringLiteral("Descrição"), QStringLiteral("Valor")}}).first.has_value());
}

TEST(GenericoTabela, ConverteDatasEValores) {
    const struct {
        const char* nome;
        // A QVariant, because a cell can hold text, a number or a real date, and the converter has
        // to treat each kind differently.
        QVariant celula;
        // Empty means that the cell is not a date.
        const char* iso;
    } datas[] = {
        {"um dígito", QStringLiteral("1/8/2026"), "2026-08-01"},
        {"iso", QStringLiteral("2026-08-01"), "2026-08-01"},
        {"hífens", QStringLiteral("01-08-2026"), "2026-08-01"},
        {"pontos", QStringLiteral("01.08.2026"), "2026-08-01"},
        {"ano curto com hora", QStringLiteral("01/08/26 10:32"), "2026-08-01"},
        {"ano curto do século passado", QStringLiteral("01/08/69"), "1969-08-01"},
        {"ano barra", QStringLiteral("2026/08/01"), "2026-08-01"},
        {"célula de data", QDate(2026, 8, 1), "2026-08-01"},
        {"célula de data e hora", QDateTime(QDate(2026, 8, 1), QTime(23, 59)), "2026-08-01"},
        {"serial como texto", QStringLiteral("45123"), ""},
        {"número", QVariant(45123.0), ""},
        {"dia inexistente", QStringLiteral("31/02/2026"), ""},
        {"mês 13", QStringLiteral("01/13/2026"), ""},
        {"vazio", QVariant(), ""},
    };
    // Day comes before month, and "01/13/2026" is not tried again the other way round. A day that
    // does not exist gives nothing instead of rolling over into March. Two-digit years split
    // between centuries: 26 becomes 2026, 69 becomes 1969. A bare 45123 is refused both as text
    // and as a number, so it is never taken for a date serial.
    for (const auto& caso : datas) EXPECT_EQ(_converter_data(caso.celula).toStdString(), caso.iso) << caso.nome;

    const struct {
        const char* nome;
        QVariant celula;
        // Tells how to read a lone point followed by three digits: "1.234" is 1234 when true and
        // 1.234 when false. "1.5" stays 1.5 even when true, because one digit cannot be a group of
        // thousands.
        bool milhar_com_ponto;
        // No value means that the cell cannot be read as an amount, which must stay distinct from
        // a real zero. "nan" and "1e5" belong here although common number parsers accept them.
        std::optional<double> valor;
    } valores[] = {
        {"brasileiro", QStringLiteral("1.234,56"), false, 1234.56},
        {"internacional", QStringLiteral("1234.56"), false, 1234.56},
        {"com R$", QStringLiteral("R$ 1.234,56"), false, 1234.56},
        {"menos antes do R$", QStringLiteral("-R$ 10,00"), false, -10.0},
        {"menos no fim", QStringLiteral("10,00-"), false, -10.0},
        {"parênteses", QStringLiteral("(10,00)"), false, -10.0},
        {"sinal de menos unicode", QStringLiteral("\u221210,00"), false, -10.0},
        {"mais explícito", QStringLiteral("+1.000,00"), false, 1000.0},
        {"menos depois do R$", QStringLiteral("R$ -10,00"), false, std::nullopt},
        {"pontos numa coluna de vírgula", QStringLiteral("1.234"), true, 1234.0},
        {"pontos numa coluna de ponto", QStringLiteral("1.234"), false, 1.234},
        {"um decimal numa coluna de vírgula", QStringLiteral("1.5"), true, 1.5},
        {"espaço duro", QStringLiteral("1.000,00\u00a0"), false, 1000.0},
        {"número", QVariant(-3.5), false, -3.5},
        {"nan", QStringLiteral("nan"), false, std::nullopt},
        {"expoente", QStringLiteral("1e5"), false, std::nullopt},
        {"ponto no fim", QStringLiteral("5."), false, std::nullopt},
        {"vazio", QStringLiteral("  "), false, std::nullopt},
        {"data", QDate(2026, 8, 1), false, std::nullopt},
    };
    for (const auto& caso : valores) {
        const std::optional<double> v = _converter_valor(caso.celula, caso.milhar_com_ponto);
        // Both sides must agree on having a value before either is read. Once they do, checking v
        // alone is enough to dereference both.
        ASSERT_EQ(v.has_value(), caso.valor.has_value()) << caso.nome;
        if (v) {
            EXPECT_DOUBLE_EQ(*v, *caso.valor) << caso.nome;
        }
    }
}

TEST(FaturaInter, AnoDoVencimentoSemComprasVemDoRelogio) {
    // The invoice gives its due date as "10/09", without a year. With no purchases to take the
    // year from, it comes from the clock, so the clock is fixed to make the result the same on any
    // day.
    relogio::fixar(QDate(2027, 3, 15));
    // The rows under the header hold a label and its value, with fewer fields than the header has,
    // so the reader cannot count on seven columns.
    const std::vector<QStringList> linhas = {
        {"Descricao", "Data", "Cartao", "Lançamento", "Categoria", "Tipo", "Valor"},
        {"Vencimento", "10/09"},
        {"Cartão", "final 1234 (titular)"},
    };
    // The empty second argument is the list of purchase dates; it is what sends the function to
    // the clock for the year.
    const auto [vencimento, cartao] = inter_fatura_csv::_extrair_vencimento_e_cartao(linhas, {});
    EXPECT_EQ(vencimento, QStringLiteral("2027-09-10"));
    // Only the digits are kept from "final 1234 (titular)".
    EXPECT_EQ(cartao, QStringLiteral("1234"));
    // A purchase date is given this time, so a year is at hand, but 31 February does not exist in
    // any year and the due date stays empty.
    EXPECT_EQ(inter_fatura_csv::_extrair_vencimento_e_cartao({{"Vencimento", "31/02"}}, {"2026-01-05"}).first,
              QString());
    // The fixed date is shared by the whole process, so tests that run later would still see 2027
    // without this call. The checks above are EXPECT, which carry on after a failure; a failing
    // ASSERT would return before the clock is released.
    relogio::liberar();
}
