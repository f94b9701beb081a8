/*
 * Pins the exact texts and numbers that the shared value functions give for money, typed amounts,
 * amounts in words, search text, expense statuses, account names and dates. Most tests are tables
 * of named cases run by one loop, and the case name is printed when a row fails. Expected texts
 * are plain UTF-8 literals, so results pass through s() before they are compared. One test chains
 * dinheiro, parse_valor and numero_por_extenso_reais to hold the three to the same rounding. The
 * clock test changes state shared by the process and puts it back before it ends.
 */
#include "common/valores.h"

#include "common/erro.h"
#include "common/relogio.h"
#include "common/sqlite.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace ourivel;

namespace {

// Gives UTF-8 bytes, so that a result is compared by content with the literals in the tables and a
// failure prints readable text.
std::string s(const QString& t) {
    return t.toStdString();
}

}  // namespace

// Rounding works on the double as stored. 2.675 is held slightly below the tie and gives 2,67,
// while -1234567890.125 is held exactly, is a true tie and goes to the even centavo, 12. A
// negative that rounds to zero keeps its sign in the text.
TEST(Dinheiro, FormataComMilharesVirgulaEEmpateParaPar) {
    const struct {
        const char* nome;
        double valor;
        const char* esperado;
    } casos[] = {
        {"milhar com uma casa", 1234.5, "R$ 1.234,50"},
        {"negativo arredondado", -1234.567, "R$ -1.234,57"},
        {"arredonda para o milhar seguinte", 999.999, "R$ 1.000,00"},
        {"2.675 fica abaixo do empate", 2.675, "R$ 2,67"},
        {"negativo que arredonda a zero", -0.004, "R$ -0,00"},
        {"milhão", 1000000, "R$ 1.000.000,00"},
        {"zero", 0, "R$ 0,00"},
        {"centavos", 0.5, "R$ 0,50"},
        {"três dígitos sem milhar", 999, "R$ 999,00"},
        {"bilhões", -1234567890.125, "R$ -1.234.567.890,12"},
        // Not a finite number is never shown as a zero anyone would believe.
        {"infinito", std::numeric_limits<double>::infinity(), "Valor inválido"},
        {"menos infinito", -std::numeric_limits<double>::infinity(), "Valor inválido"},
        {"NaN", std::nan(""), "Valor inválido"},
    };
    for (const auto& caso : casos) EXPECT_EQ(s(dinheiro(caso.valor)), caso.esperado) << caso.nome;
}

// Two kinds of bad input part ways here. What cannot be read as a number shows as R$ 0,00, but
// text that reads as a non-finite number, such as "nan" or "1e999", shows as invalid.
TEST(Dinheiro, ValorDeVariantAusenteOuIlegivelContaZero) {
    const struct {
        const char* nome;
        QVariant valor;
        const char* esperado;
    } casos[] = {
        {"ausente", QVariant(), "R$ 0,00"},
        {"palavra", QStringLiteral("abc"), "R$ 0,00"},
        {"texto vazio", QString(), "R$ 0,00"},
        {"texto com ponto decimal", QStringLiteral(" 1234.5 "), "R$ 1.234,50"},
        // Only a plain number is read; typed forms go through parse_valor.
        {"texto com vírgula não é lido", QStringLiteral("1,5"), "R$ 0,00"},
        {"inteiro", QVariant(qint64(1000000)), "R$ 1.000.000,00"},
        {"real", QVariant(2.675), "R$ 2,67"},
        {"real infinito", QVariant(std::numeric_limits<double>::infinity()), "Valor inválido"},
        {"texto nan de outro programa", QStringLiteral("nan"), "Valor inválido"},
        {"texto grande demais para um double", QStringLiteral("1e999"), "Valor inválido"},
    };
    // The field is a QVariant, so this call takes the variant form of dinheiro and not the double
    // form tested above.
    for (const auto& caso : casos) EXPECT_EQ(s(dinheiro(caso.valor)), caso.esperado) << caso.nome;
}

// The comma decides how dots are read. With a comma present the dots are dropped as thousands
// marks, so "1,234.56" becomes 1,23456 and then 1.23456. Without a comma a single dot is the
// decimal mark, so "1.234" is a little over one. Blanks and the currency sign are dropped, and
// nothing left over counts as zero.
TEST(ParseValor, LeFormasDigitadas) {
    const struct {
        const char* nome;
        const char* texto;
        double esperado;
    } casos[] = {
        {"moeda com milhar", "R$ 1.234,56", 1234.56},
        {"negativo com milhar", "-1.234,56", -1234.56},
        {"vírgula decimal", "1,5", 1.5},
        {"milhar com espaço", "1 000,50", 1000.5},
        {"ordem inglesa vira decimal", "1,234.56", 1.23456},
        {"ponto sozinho é decimal", "1.234", 1.234},
        {"moeda sozinha", "R$", 0},
        {"só brancos", "   ", 0},
        {"vazio", "", 0},
        {"sinal de mais", "+7", 7},
        {"moeda colada e negativo", "R$-5,25", -5.25},
        {"decimal sem inteiro", ",5", 0.5},
        {"brancos nas pontas", "\t 12 \n", 12},
    };
    // EXPECT_DOUBLE_EQ allows a difference of a few units in the last place, so the parser need
    // not give the very bits of the literal.
    for (const auto& caso : casos)
        EXPECT_DOUBLE_EQ(parse_valor(QString::fromUtf8(caso.texto)), caso.esperado) << caso.nome;
}

// Two dots without a comma, or two commas, leave more than one decimal mark and are refused rather
// than guessed at. Exponents, "inf" and "nan" are refused too, although common number readers
// accept them.
TEST(ParseValor, RecusaOQueNaoENumero) {
    const char* casos[] = {"1.234.567", "12,3,4", "abc", "-", "1e5", "inf", "nan", "1-2", "12a", "1.2,3,4"};
    for (const char* caso : casos) EXPECT_THROW(parse_valor(QString::fromUtf8(caso)), ErroConversao) << caso;
}

// An absent value is zero, and text goes by the same rules as typed text. Unlike dinheiro, which
// shows an unreadable word as zero, parse_valor throws, so a caller that wants a fallback has to
// catch the error.
TEST(ParseValor, VariantAusenteOuNumerico) {
    EXPECT_EQ(parse_valor(QVariant()), 0.0);
    // A number in a variant has to be taken as a number. Written out as text, 1e11 may get an
    // exponent, and the text rules refuse exponents.
    EXPECT_DOUBLE_EQ(parse_valor(QVariant(1e11)), 1e11);
    EXPECT_DOUBLE_EQ(parse_valor(QVariant(qint64(-42))), -42.0);
    EXPECT_DOUBLE_EQ(parse_valor(QVariant(QStringLiteral("R$ 2,50"))), 2.5);
    EXPECT_THROW(parse_valor(QVariant(QStringLiteral("dois"))), ErroConversao);
}

// The limit is exclusive and applies to the magnitude after conversion. Doubles near 10^12 lie
// about 0.00012 apart, so "999999999999,99999999" becomes exactly 10^12 and is refused, while
// 999999999999,99 still stays below.
TEST(ParseValor, RecusaMagnitudeDeUmTrilhaoOuMais) {
    const QString fora = QStringLiteral("Valor fora do limite aceito.");
    const struct {
        const char* nome;
        QVariant entrada;
        double esperado;  // NAN: refused as out of range
    } casos[] = {
        {"logo abaixo do limite", QStringLiteral("R$ 999.999.999.999,99"), 999999999999.99},
        {"negativo logo abaixo", QStringLiteral("-999999999999,99"), -999999999999.99},
        {"um trilhão", QStringLiteral("1.000.000.000.000,00"), NAN},
        {"menos um trilhão", QStringLiteral("-1000000000000"), NAN},
        {"arredonda para um trilhão", QStringLiteral("999999999999,99999999"), NAN},
        {"número de conta colado", QStringLiteral("00012345678901234"), NAN},
        {"dígitos demais para um double", QStringLiteral("1") + QString(400, u'0'), NAN},
        {"número recebido como número", QVariant(1e12), NAN},
        {"infinito recebido como número", QVariant(std::numeric_limits<double>::infinity()), NAN},
    };
    for (const auto& caso : casos) {
        // NAN marks the refused rows and equals nothing, itself included, so the mark has to be
        // found with isnan and not by comparison.
        if (!std::isnan(caso.esperado)) {
            EXPECT_DOUBLE_EQ(parse_valor(caso.entrada), caso.esperado) << caso.nome;
            continue;
        }
        // A try block is used because the sentence carried by the exception is checked as well as
        // its type. An exception of another type leaves the loop and fails the test.
        try {
            parse_valor(caso.entrada);
            // Reached when the value was accepted. The failure is not fatal, so the remaining rows
            // still run.
            ADD_FAILURE() << caso.nome << ": aceito";
        } catch (const ValorForaDoLimite& e) {
            EXPECT_EQ(s(e.mensagem()), s(fora)) << caso.nome;
        }
    }
    // A parse error to callers that report their own words; NaN is no number at all.
    EXPECT_THROW(parse_valor(QStringLiteral("1000000000000")), ErroConversao);
    // NaN gets the general conversion error here, and the limit check must answer false for it.
    // Comparisons with NaN are false, so a check written as "refuse when the magnitude is too
    // large" would let it through.
    EXPECT_THROW(parse_valor(QVariant(std::nan(""))), ErroConversao);
    EXPECT_FALSE(valor_no_limite(std::nan("")));
}

// Covers the range 0 to 999 from both ends; outside it the answer is an empty text and not an
// error. "Cem" stands for exactly 100, and "cento" takes over as soon as something follows.
TEST(Extenso, Ate999) {
    const struct {
        const char* nome;
        int n;
        const char* esperado;
    } casos[] = {
        {"zero", 0, "zero"},
        {"especial", 19, "dezenove"},
        {"dezena exata", 20, "vinte"},
        {"dezena com unidade", 42, "quarenta e dois"},
        {"cem", 100, "cem"},
        {"cento e um", 101, "cento e um"},
        {"centena exata", 500, "quinhentos"},
        {"cento e dezenove", 119, "cento e dezenove"},
        {"máximo", 999, "novecentos e noventa e nove"},
        {"fora do intervalo", 1000, ""},
        {"negativo", -1, ""},
    };
    for (const auto& caso : casos) EXPECT_EQ(s(ate_999(caso.n)), caso.esperado) << caso.nome;
}

// The last group is joined with "e" when it is below 100 or a whole hundred: 1001 is "mil e um"
// and 1100 is "mil e cem", but 1234 is "mil duzentos e trinta e quatro". "De reais" appears when
// the amount ends in whole millions or billions, as in 1001000000. A thousand alone is "mil",
// without "um". Rounding to centavos comes first, so 0.999 is "um real" and -0.004 loses its
// "menos".
TEST(Extenso, ValorEmReaisECentavos) {
    const struct {
        const char* nome;
        double valor;
        const char* esperado;
    } casos[] = {
        {"um real", 1, "um real"},
        {"dois reais", 2, "dois reais"},
        {"reais e centavos", 250.75, "duzentos e cinquenta reais e setenta e cinco centavos"},
        {"milhar sem e", 1234, "mil duzentos e trinta e quatro reais"},
        {"milhão exato", 1000000, "um milhão de reais"},
        {"dois milhões exatos", 2000000, "dois milhões de reais"},
        {"só centavos", 0.5, "cinquenta centavos"},
        {"um centavo", 0.01, "um centavo"},
        {"um real e um centavo", 1.01, "um real e um centavo"},
        {"zero", 0, "zero reais"},
        {"mil e um", 1001, "mil e um reais"},
        {"mil e cem", 1100, "mil e cem reais"},
        {"mil exatos", 1000, "mil reais"},
        {"dois mil", 2000, "dois mil reais"},
        {"milhões e centena exata de mil", 2500000, "dois milhões e quinhentos mil reais"},
        {"milhão e duzentos mil", 1200000, "um milhão e duzentos mil reais"},
        {"milhão e um", 1000001, "um milhão e um reais"},
        {"grupos completos", 1234567, "um milhão duzentos e trinta e quatro mil quinhentos e sessenta e sete reais"},
        {"bilhão exato", 1e9, "um bilhão de reais"},
        {"bilhão e milhão", 1001000000, "um bilhão e um milhão de reais"},
        {"dois bilhões e centavos", 2000000000.10, "dois bilhões de reais e dez centavos"},
        {"máximo dos bilhões", 999999999999.99,
         "novecentos e noventa e nove bilhões novecentos e noventa e nove milhões novecentos e noventa e nove mil "
         "novecentos e noventa e nove reais e noventa e nove centavos"},
        {"mil bilhões", 1e12, "mil bilhões de reais"},
        {"negativo", -2.5, "menos dois reais e cinquenta centavos"},
        {"negativo que arredonda a zero", -0.004, "zero reais"},
        {"empate de centavo para par", 0.125, "doze centavos"},
        {"arredonda para o real seguinte", 0.999, "um real"},
        {"2,675 como o dinheiro mostra", 2.675, "dois reais e sessenta e sete centavos"},
        {"além dos bilhões em dígitos", 1e15 + 0.5, "1000000000000000 reais e cinquenta centavos"},
        {"infinito", std::numeric_limits<double>::infinity(), "valor inválido"},
        {"NaN", std::nan(""), "valor inválido"},
    };
    for (const auto& caso : casos) EXPECT_EQ(s(numero_por_extenso_reais(caso.valor)), caso.esperado) << caso.nome;
    // The variant form treats an unreadable word as zero, as dinheiro does, and does not throw
    // like parse_valor.
    EXPECT_EQ(s(numero_por_extenso_reais(QVariant(QStringLiteral("abc")))), "zero reais");
    EXPECT_EQ(s(numero_por_extenso_reais(QVariant(qint64(3)))), "três reais");
}

// The words say the amount the money text shows, for every amount with a
// thousandth of a real, ties included: the words of an amount are those of the
// centavos dinheiro() rounds it to.
TEST(Extenso, CentavosComoNoTextoDeDinheiro) {
    // Counting in whole thousandths keeps each amount one division away from an integer, so no
    // error builds up over the 33,001 steps from -3.000 to 30.000.
    for (int milesimos = -3000; milesimos <= 30000; ++milesimos) {
        const double valor = milesimos / 1000.0;
        // The displayed text is read back to get the rounded amount. For 0.125 the text is "R$
        // 0,12", which gives 0.12, and both sides must then say "doze centavos".
        const double mostrado = parse_valor(dinheiro(valor));
        // ASSERT ends the test at the first mismatch, since one wrong rounding rule would
        // otherwise report thousands of failures.
        ASSERT_EQ(s(numero_por_extenso_reais(valor)), s(numero_por_extenso_reais(mostrado)))
            << s(dinheiro(valor)) << " de " << milesimos << " milésimos";
    }
}

// An accent must vanish whether it is part of the letter or a separate combining mark, so that
// both spellings of a name meet in a search. Runs of blanks and tabs become one space, the ends
// are trimmed, and punctuation and digits stay.
TEST(TextoBusca, Normaliza) {
    const struct {
        const char* nome;
        const char* texto;
        const char* esperado;
    } casos[] = {
        {"acentos, caixa e brancos", "  JOÃO   da\tSilva  ", "joao da silva"},
        {"todas as letras acentuadas", "ÁÀÃÂÄÉÈÊËÍÌÎÏÓÒÕÔÖÚÙÛÜÇÑ", "aaaaaeeeeiiiiooooouuuucn"},
        {"acento decomposto", "Jo\u0061\u0303o", "joao"},
        {"outros caracteres ficam", "Conta #1 - Pão & Cia.", "conta #1 - pao & cia."},
        {"vazio", "", ""},
    };
    for (const auto& caso : casos)
        EXPECT_EQ(s(normalizar_texto_busca(QString::fromUtf8(caso.texto))), caso.esperado) << caso.nome;
    // QString treats a null and an empty text as equal, so this asks for no characters and not for
    // a null result.
    EXPECT_EQ(normalizar_texto_busca(QVariant()), QString());
}

// Each row checks three answers that must agree. A paid status is also closed, while "Não vou
// pagar" is closed without being paid. Empty, absent and unknown words fall back to "Pendente" and
// stay open, so a misspelt status cannot make a debt disappear.
TEST(Status, PlanilhaMapeiaLegadosEDesconhecidos) {
    const struct {
        const char* nome;
        QVariant valor;
        const char* planilha;
        bool pago;
        bool encerrado;
    } casos[] = {
        {"legado com brancos", QStringLiteral("  Paga "), "Pago no Dinheiro", true, true},
        {"quitada", QStringLiteral("Quitada"), "Pago no Dinheiro", true, true},
        {"parcial", QStringLiteral("Parcial"), "Pendente", false, false},
        {"atrasada", QStringLiteral("Atrasada"), "Pendente", false, false},
        {"vazio", QStringLiteral(""), "Pendente", false, false},
        {"ausente", QVariant(), "Pendente", false, false},
        {"palavra desconhecida", QStringLiteral("Qualquer"), "Pendente", false, false},
        {"não vou pagar", QStringLiteral("Não vou pagar"), "Não vou pagar", false, true},
        {"pago no cartão", QStringLiteral("Pago no Cartão"), "Pago no Cartão", true, true},
        {"parcelar cartão", QStringLiteral("Parcelar Cartão"), "Parcelar Cartão", false, false},
    };
    for (const auto& caso : casos) {
        EXPECT_EQ(s(status_planilha(caso.valor)), caso.planilha) << caso.nome;
        EXPECT_EQ(status_pago(caso.valor), caso.pago) << caso.nome;
        EXPECT_EQ(status_encerrado(caso.valor), caso.encerrado) << caso.nome;
    }
    // Starts as true, so the false found afterwards proves that the function wrote the flag.
    bool encontrado = true;
    EXPECT_TRUE(mapa_status_legado(QStringLiteral("Outro"), &encontrado).isEmpty());
    EXPECT_FALSE(encontrado);
}

// The lists and the SQL condition spell the same statuses separately, so a status added to one
// place and forgotten in another has to fail here.
TEST(Vocabularios, StatusAbertosEEncerradosDividemOsCinco) {
    ASSERT_EQ(STATUS_DESPESA.size(), 5);
    // Comparing the two answers for inequality demands that each status be in exactly one list:
    // both and neither fail alike.
    for (const QString& st : STATUS_DESPESA)
        EXPECT_NE(STATUS_ABERTOS.contains(st), STATUS_ENCERRADOS.contains(st)) << s(st);
    // The quotes are part of the search, so a status must appear as a whole SQL literal and not
    // just inside a longer one.
    for (const QString& st : STATUS_ENCERRADOS) EXPECT_TRUE(SQL_STATUS_ABERTO.contains(u'\'' + st + u'\'')) << s(st);
    EXPECT_EQ(MESES_PT_RELATORIO.size(), 12);
    // The list counts from zero, so March, month 3, is at index 2.
    EXPECT_EQ(s(MESES_PT_RELATORIO[2]), "Março");
}

// The joined name trims both parts and leaves out an empty one together with its dash. The title
// differs only for physical cash: with no bank, or a bank that itself spells cash, it shows the
// standard "Dinheiro físico". A different bank, such as "Caixa", wins over the type.
TEST(NomesConta, MontarETitulo) {
    const struct {
        const char* nome;
        const char* titular;
        const char* banco;
        const char* tipo;
        const char* montar;
        const char* titulo;
    } casos[] = {
        {"titular e banco", " Ana ", " Nubank ", "Banco", "Ana - Nubank", "Ana - Nubank"},
        {"dinheiro sem banco", "Ana", "", "Dinheiro físico", "Ana", "Ana - Dinheiro físico"},
        {"dinheiro com banco do tipo", "Ana", "dinheiro fisico", "DINHEIRO FÍSICO", "Ana - dinheiro fisico",
         "Ana - Dinheiro físico"},
        {"dinheiro sem titular", "", "", "Dinheiro físico", "", "Dinheiro físico"},
        {"dinheiro com outro banco", "Ana", "Caixa", "Dinheiro físico", "Ana - Caixa", "Ana - Caixa"},
        {"só banco, tipo vazio", "", "Inter", "", "Inter", "Inter"},
        {"tipo vazio conta como Banco", "Ana", "", "", "Ana", "Ana"},
    };
    for (const auto& caso : casos) {
        const QString t = QString::fromUtf8(caso.titular), b = QString::fromUtf8(caso.banco);
        EXPECT_EQ(s(montar_nome_conta(t, b)), caso.montar) << caso.nome;
        EXPECT_EQ(s(texto_titulo_conta(t, b, QString::fromUtf8(caso.tipo))), caso.titulo) << caso.nome;
    }
    // The type is recognised despite case, a missing accent and extra blanks, so hand-typed values
    // still count as cash.
    EXPECT_TRUE(tipo_dinheiro_fisico(QStringLiteral(" dinheiro  FISICO ")));
    EXPECT_FALSE(tipo_dinheiro_fisico(QStringLiteral("Banco")));
    EXPECT_EQ(s(banco_padrao_por_tipo(QStringLiteral("Dinheiro físico"))), "Dinheiro físico");
    EXPECT_TRUE(banco_padrao_por_tipo(QStringLiteral("Empresa")).isEmpty());
}

TEST(NomesConta, ContaComSaldo) {
    // Builds a row without a database. Names and values are matched by position, so both lists
    // need the same order and length. The names are handed over in a shared pointer.
    const auto linha = [](std::vector<QString> colunas, std::vector<QVariant> valores) {
        return db::Linha(std::make_shared<std::vector<QString>>(std::move(colunas)), std::move(valores));
    };
    const QString tit = QStringLiteral("titular_nome"), bco = QStringLiteral("banco_nome"),
                  nome = QStringLiteral("nome"), valor = QStringLiteral("valor");
    // The parts come first, and "nome" is used when both are absent or blank. A missing column
    // counts like an empty value, which is why the row without columns still gives the separator
    // and a zero amount.
    const struct {
        const char* nome;
        db::Linha row;
        const char* esperado;
    } casos[] = {
        {"titular e banco", linha({tit, bco, nome, valor}, {"Ana", "Nubank", "x", 1234.5}),
         "Ana - Nubank • R$ 1.234,50"},
        {"só banco", linha({tit, bco, nome, valor}, {QVariant(), "Inter", "x", qint64(-3)}), "Inter • R$ -3,00"},
        {"sem partes usa o nome", linha({tit, bco, nome, valor}, {"", " ", "Caixa da loja", 10.0}),
         "Caixa da loja • R$ 10,00"},
        {"colunas de partes ausentes", linha({nome, valor}, {"Carteira", "5.5"}), "Carteira • R$ 5,50"},
        {"valor ausente", linha({nome}, {"Carteira"}), "Carteira • R$ 0,00"},
        {"linha vazia", db::Linha(), " • R$ 0,00"},
    };
    for (const auto& caso : casos) EXPECT_EQ(s(texto_conta_com_saldo(caso.row)), caso.esperado) << caso.nome;
}

TEST(Relogio, HojeEAgoraComoTextos) {
    // Single-digit month, day, hour, minute and second show that each is padded with a zero.
    relogio::fixar(QDateTime(QDate(2026, 3, 5), QTime(7, 8, 9)));
    EXPECT_EQ(s(hoje_iso()), "2026-03-05");
    EXPECT_EQ(s(agora_iso()), "2026-03-05T07:08:09");
    // The fixed time belongs to the whole process and would leak into later tests. The checks
    // above do not abort, so this runs even when one of them fails.
    relogio::liberar();
    // The real time cannot be known in advance, so only the length is checked: 10 for the date, 1
    // for the T and 8 for the time, with no fraction or zone.
    EXPECT_EQ(agora_iso().size(), 19);
}
