// Bill lines made by tests/common/gerar_linhas_boleto.py: bar codes built
// field by field with their check digits computed there, apart from the code
// under test, and printed as the bill shows them.
#include "common/boleto.h"

#include "common/erro.h"

#include <gtest/gtest.h>

using namespace ourivel;

namespace {

// A fixed reading day. The due-date factor repeats every 9000 days and is resolved to the date
// nearest this one, so using the real date would make the expected values change with time.
const QDate HOJE(2026, 9, 10);

// gtest prints std::string as readable text when a comparison fails.
std::string s(const QString& t) {
    return t.toStdString();
}

// The sentence a refused line throws, or "<aceita>".
std::string recusa(const QString& linha) {
    try {
        ler_linha_digitavel(linha, HOJE);
    } catch (const Erro& e) {
        return s(e.mensagem());
    }
    // Can't equal the refusal sentence, so a line accepted by mistake shows up as a mismatch that
    // says so.
    return "<aceita>";
}

}  // namespace

TEST(LinhaDigitavel, LeValorVencimentoEBanco) {
    // A bank line has three fields, each ending in its own check digit, then the general check
    // digit, then factor and amount. The bar code drops the three field digits and reorders the
    // rest. In the first row 3419|17900, 1043510047 and 9102015000, with 2 and 1600|0000123456,
    // become 3419 2 1600 0000123456 17900 1043510047 9102015000. Factor 1600 is 600 days after
    // 2025-02-22, so 2026-10-15, and the amount is 123456 centavos.
    const struct {
        const char* nome;
        const char* linha;
        const char* codigo_barras;
        // A bar code that starts with 8 is arrecadacao: four blocks of eleven digits, each
        // followed by a check digit. Its third digit selects the rules: 6 and 7 use modulo 10, 8
        // and 9 use modulo 11, and 7 and 9 carry an index instead of an amount in reais. In the
        // "luz" row, digits 5 to 15 are 00000018745, so 18745 centavos.
        TipoBoleto tipo;
        qint64 centavos;  // -1: no amount
        // ISO date, or empty when there is none: a factor below 1000, such as 0000 or 0500, and
        // all the arrecadacao rows.
        const char* vencimento;
        const char* banco;
        const char* nome_banco;
    } casos[] = {
        {"itau apos o reinicio", "34191.79001 10435.100473 91020.150008 2 16000000123456",
         "34192160000001234561790010435100479102015000", TipoBoleto::bancario, 123456, "2026-10-15", "341", "Itaú"},
        {"bb antes do reinicio", "00190.00009 02811.502901 00123.456170 1 99360000008990",
         "00191993600000089900000002811502900012345617", TipoBoleto::bancario, 8990, "2024-12-20", "001",
         "Banco do Brasil"},
        {"caixa fator zero: sem vencimento", "10491.23456 67890.123457 67890.123457 4 00000000025000",
         "10494000000000250001234567890123456789012345", TipoBoleto::bancario, 25000, "", "104",
         "Caixa Econômica Federal"},
        {"ultimo fator da primeira contagem", "26090.00100 00200.030005 40005.000605 4 99990000010000",
         "26094999900000100000001000200030004000500060", TipoBoleto::bancario, 10000, "2025-02-21", "260", "Nubank"},
        {"primeiro fator da contagem nova", "26090.00100 00200.030005 40005.000605 1 10000000010000",
         "26091100000000100000001000200030004000500060", TipoBoleto::bancario, 10000, "2025-02-22", "260", "Nubank"},
        {"banco fora da tabela", "99995.55551 44444.333338 22222.111118 4 15850000004599",
         "99994158500000045995555544444333332222211111", TipoBoleto::bancario, 4599, "2026-09-30", "999", ""},
        {"valor em aberto", "23793.38128 60000.000004 00123.456709 8 16210000000000",
         "23798162100000000003381260000000000012345670", TipoBoleto::bancario, -1, "2026-11-05", "237", "Bradesco"},
        {"outra moeda: valor que nao e em reais", "03309.00002 00000.000000 00000.000018 1 16210000005000",
         "03301162100000050009000000000000000000000001", TipoBoleto::bancario, -1, "2026-11-05", "033", "Santander"},
        {"fator com zero a esquerda: sem vencimento", "75691.11110 22222.333332 44444.555559 6 05000000007700",
         "75696050000000077001111122222333334444455555", TipoBoleto::bancario, 7700, "", "756", "Sicoob"},
        {"dv geral 0, 10 ou 11 vira 1", "74890.00005 00000.000000 00000.237578 1 16470000031415",
         "74891164700000314150000000000000000000023757", TipoBoleto::bancario, 31415, "2026-12-01", "748", "Sicredi"},
        {"luz, modulo 10", "83640000001-1 87450048000-7 00002026090-7 00123456789-7",
         "83640000001874500480000000202609000123456789", TipoBoleto::arrecadacao, 18745, "", "", ""},
        {"agua, modulo 11", "82800000000-1 95300016000-6 00001234567-9 89012345678-5",
         "82800000000953000160000000123456789012345678", TipoBoleto::arrecadacao, 9530, "", "", ""},
        {"modulo 11 com resto 0: digito 0", "84840000000-3 79900000000-4 00000000000-0 00000000000-0",
         "84840000000799000000000000000000000000000000", TipoBoleto::arrecadacao, 7990, "", "", ""},
        {"indice, modulo 10: sem valor em reais", "85700000012-8 00000001000-9 00000000000-0 00000000042-2",
         "85700000012000000010000000000000000000000042", TipoBoleto::arrecadacao, -1, "", "", ""},
        {"indice, modulo 11: sem valor em reais", "81990000005-0 00000002000-1 00000000000-0 00000000042-6",
         "81990000005000000020000000000000000000000042", TipoBoleto::arrecadacao, -1, "", "", ""},
    };
    for (const auto& caso : casos) {
        LeituraBoleto b;
        ASSERT_NO_THROW(b = ler_linha_digitavel(QString::fromUtf8(caso.linha), HOJE)) << caso.nome;
        EXPECT_EQ(b.tipo, caso.tipo) << caso.nome;
        EXPECT_EQ(s(b.codigo_barras), caso.codigo_barras) << caso.nome;
        // The amount is optional, and -1 can stand for its absence because a bill amount is not
        // negative. It is absent for a zero amount, for a bank line whose fourth digit is not 9,
        // and for an index.
        EXPECT_EQ(b.centavos.value_or(-1), caso.centavos) << caso.nome;
        EXPECT_EQ(s(b.vencimento), caso.vencimento) << caso.nome;
        EXPECT_EQ(s(b.banco), caso.banco) << caso.nome;
        EXPECT_EQ(s(b.nome_banco), caso.nome_banco) << caso.nome;
    }
}

TEST(LinhaDigitavel, SeparadoresNaoMudamALeitura) {
    // The same bank bill as the first row of the test above, as 47 bare digits; conta is the
    // 48-digit "luz" bill.
    const QString sem = QStringLiteral("34191790011043510047391020150008216000000123456");
    const QString conta = QStringLiteral("836400000011874500480007000020260907001234567897");
    const struct {
        const char* nome;
        QString linha;
        QString esperado;
    } casos[] = {
        {"so digitos", sem, sem},
        {"brancos em volta e repetidos", QStringLiteral("  34191.79001  10435.100473 91020.150008 2 16000000123456 "),
         sem},
        {"branco inseparavel e quebra de linha de uma copia",
         QStringLiteral("34191.79001\u00a010435.100473\n91020.150008\t2 16000000123456"), sem},
        {"conta em grupos de doze", QStringLiteral("836400000011 874500480007 000020260907 001234567897"), conta},
        {"conta so digitos", conta, conta},
    };
    // The bare digits are read once as the reference, and each spaced variant must give the same
    // result. The values themselves are checked in the test above.
    const LeituraBoleto banco = ler_linha_digitavel(sem, HOJE);
    const LeituraBoleto luz = ler_linha_digitavel(conta, HOJE);
    for (const auto& caso : casos) {
        LeituraBoleto b;
        ASSERT_NO_THROW(b = ler_linha_digitavel(caso.linha, HOJE)) << caso.nome;
        // The expected digits only serve to choose which of the two references applies.
        const LeituraBoleto& esperado = caso.esperado == sem ? banco : luz;
        EXPECT_EQ(b.codigo_barras, esperado.codigo_barras) << caso.nome;
        EXPECT_EQ(b.centavos, esperado.centavos) << caso.nome;
        EXPECT_EQ(b.vencimento, esperado.vencimento) << caso.nome;
    }
}

TEST(LinhaDigitavel, RecusaLetrasTamanhosEDigitosErrados) {
    // One sentence covers every kind of refusal, so the person typing is not told which digit
    // failed.
    const char* frase = "Linha digitável inválida: confira os números.";
    // The rows that target one check keep the others valid where they can. "luz modulo 10: dv
    // geral" changes 8364 to 8365 and also the block digit from 1 to 0: the modulo 10 sum goes
    // from 19 to 20, so the block still agrees and only the general digit is wrong. The amount and
    // factor of a bank line have no field digit of their own, so a slip there is caught by the
    // general digit alone. A 44-digit bar code is refused too, since this reader takes the typed
    // line.
    const struct {
        const char* nome;
        QString linha;
    } casos[] = {
        {"vazia", QString()},
        {"so brancos e pontos", QStringLiteral(" . . ")},
        {"letra O no lugar do zero", QStringLiteral("34191.79OO1 10435.100473 91020.150008 2 16000000123456")},
        {"letra no fim", QStringLiteral("34191790011043510047391020150008216000000123456x")},
        {"virgula", QStringLiteral("34191,79001 10435.100473 91020.150008 2 16000000123456")},
        {"algarismo de outra escrita", QStringLiteral("3419179001104351004739102015000821600000012345\u0666")},
        {"46 digitos", QStringLiteral("3419179001104351004739102015000821600000012345")},
        {"48 digitos de boleto de banco", QStringLiteral("341917900110435100473910201500082160000001234560")},
        {"49 digitos", QStringLiteral("8364000000118745004800070000202609070012345678970")},
        {"47 digitos de conta", QStringLiteral("83640000001187450048000700002026090700123456789")},
        {"codigo de barras de 44", QStringLiteral("34192160000001234561790010435100479102015000")},
        {"terceiro digito da conta fora de 6 a 9", QStringLiteral("835600000011874500480007000020260907001234567897")},
        {"boleto: dv do campo 1", QStringLiteral("34191790021043510047391020150008216000000123456")},
        {"boleto: dv do campo 2", QStringLiteral("34191790011043510047491020150008216000000123456")},
        {"boleto: dv do campo 3", QStringLiteral("34191790011043510047391020150009216000000123456")},
        {"boleto: dv geral", QStringLiteral("34191790011043510047391020150008316000000123456")},
        {"boleto: digito do valor", QStringLiteral("34191790011043510047391020150008216000001123456")},
        {"boleto: digito do fator", QStringLiteral("34191790011043510047391020150008217000000123456")},
        {"boleto: digito do campo livre", QStringLiteral("34191790011053510047391020150008216000000123456")},
        {"luz modulo 10: dv do bloco 1", QStringLiteral("836400000012874500480007000020260907001234567897")},
        {"luz modulo 10: dv do bloco 2", QStringLiteral("836400000011874500480008000020260907001234567897")},
        {"luz modulo 10: dv do bloco 3", QStringLiteral("836400000011874500480007000020260908001234567897")},
        {"luz modulo 10: dv do bloco 4", QStringLiteral("836400000011874500480007000020260907001234567898")},
        {"luz modulo 10: dv geral", QStringLiteral("836500000010874500480007000020260907001234567897")},
        {"luz modulo 10: digito do valor", QStringLiteral("836400000011884500480006000020260907001234567897")},
        {"agua modulo 11: dv do bloco 1", QStringLiteral("828000000002953000160006000012345679890123456785")},
        {"agua modulo 11: dv do bloco 2", QStringLiteral("828000000001953000160007000012345679890123456785")},
        {"agua modulo 11: dv do bloco 3", QStringLiteral("828000000001953000160006000012345670890123456785")},
        {"agua modulo 11: dv do bloco 4", QStringLiteral("828000000001953000160006000012345679890123456786")},
        {"agua modulo 11: dv geral", QStringLiteral("828100000003953000160006000012345679890123456785")},
        {"agua modulo 11: digito do valor", QStringLiteral("828000000001963000160003000012345679890123456785")},
        // The mod-10 bill's digits with its third digit saying modulo 11.
        {"conta com o modulo trocado", QStringLiteral("838400000011874500480007000020260907001234567897")},
    };
    for (const auto& caso : casos) EXPECT_EQ(recusa(caso.linha), frase) << caso.nome;
}

TEST(LinhaDigitavel, FatorDeVencimentoEscolheAContagemMaisProxima) {
    // Factors run from 1000 to 9999 and then start over, so one factor stands for dates 9000 days
    // apart: 1000 is 2000-07-03, 2025-02-22 and 2049-10-14. The date nearest to hoje wins. Halfway
    // between the first two is 4500 days after 2000-07-03, which is 2012-10-28: on that day the
    // newer date is chosen, and one day earlier the older one.
    const struct {
        const char* nome;
        int fator;
        // The day of reading, given per row because it decides which count applies: 9900 read on
        // HOJE is 2024-11-14, less than two years back, and not its repeat 9000 days later.
        QDate hoje;
        const char* esperado;
    } casos[] = {
        {"primeiro fator da primeira contagem, lido em 2000", 1000, QDate(2000, 7, 1), "2000-07-03"},
        {"exemplo das regras de 2012", 5316, QDate(2012, 4, 1), "2012-04-27"},
        {"9999, lido logo depois", 9999, QDate(2025, 3, 1), "2025-02-21"},
        {"1000 depois do reinicio", 1000, QDate(2025, 3, 1), "2025-02-22"},
        {"1000 lido em 2026", 1000, HOJE, "2025-02-22"},
        {"boleto antigo pago atrasado", 9900, HOJE, "2024-11-14"},
        {"boleto novo de 2026", 1600, HOJE, "2026-10-15"},
        {"proximo reinicio em 2049", 1000, QDate(2049, 11, 1), "2049-10-14"},
        {"ultimo fator da segunda contagem", 9999, QDate(2049, 11, 1), "2049-10-13"},
        {"um dia antes do meio entre as contagens", 1000, QDate(2012, 10, 27), "2000-07-03"},
        {"no meio entre as contagens: a mais nova", 1000, QDate(2012, 10, 28), "2025-02-22"},
        {"fator zero", 0, HOJE, ""},
        {"abaixo de mil", 999, HOJE, ""},
    };
    for (const auto& caso : casos) EXPECT_EQ(s(vencimento_do_fator(caso.fator, caso.hoje)), caso.esperado) << caso.nome;
}

TEST(LinhaDigitavel, ProgressoDaDigitacao) {
    // completa means there is nothing more to wait for, not that the line is valid. A line with
    // too many digits or with a letter is completa as well, so that it goes on to be judged
    // instead of being treated as still being typed.
    const struct {
        const char* nome;
        const char* linha;
        ProgressoLinha esperado;
        // Counts digits and nothing else: "34191.79001 104" has 13, and "3419a" has 4.
        int digitos;
        // The first digit decides: 48 when it is 8, otherwise 47, which is also the answer for an
        // empty line. That is why 47 digits complete a bank line but leave a conta incomplete.
        int esperados;
    } casos[] = {
        {"vazia", "", ProgressoLinha::vazia, 0, 47},
        {"brancos", "   ", ProgressoLinha::vazia, 0, 47},
        {"comeco de boleto", "34191.79001 104", ProgressoLinha::incompleta, 13, 47},
        {"comeco de conta", "8364000000", ProgressoLinha::incompleta, 10, 48},
        {"conta com 47 ainda nao acabou", "83640000001187450048000700002026090700123456789", ProgressoLinha::incompleta,
         47, 48},
        {"boleto completo", "34191790011043510047391020150008216000000123456", ProgressoLinha::completa, 47, 47},
        {"digitos demais", "341917900110435100473910201500082160000001234567", ProgressoLinha::completa, 48, 47},
        {"letra no meio", "3419a", ProgressoLinha::completa, 4, 47},
    };
    for (const auto& caso : casos) {
        const QString linha = QString::fromUtf8(caso.linha);
        // All three functions get the raw text, so each one has to deal with dots, blanks and
        // letters by itself.
        EXPECT_EQ(progresso_linha_digitavel(linha), caso.esperado) << caso.nome;
        EXPECT_EQ(digitos_da_linha(linha), caso.digitos) << caso.nome;
        EXPECT_EQ(digitos_esperados(linha), caso.esperados) << caso.nome;
    }
}

TEST(LinhaDigitavel, NomesDosBancos) {
    // Codes are three-character text in which leading zeros count. An unknown code such as "000"
    // and a shortened one such as "34" both give an empty name, not an error or the nearest match.
    const struct {
        const char* codigo;
        const char* nome;
    } casos[] = {
        {"001", "Banco do Brasil"},
        {"033", "Santander"},
        {"104", "Caixa Econômica Federal"},
        {"237", "Bradesco"},
        {"341", "Itaú"},
        {"260", "Nubank"},
        {"077", "Banco Inter"},
        {"756", "Sicoob"},
        {"748", "Sicredi"},
        {"208", "BTG Pactual"},
        {"422", "Banco Safra"},
        {"336", "C6 Bank"},
        {"212", "Banco Original"},
        {"041", "Banrisul"},
        {"000", ""},
        {"34", ""},
    };
    for (const auto& caso : casos)
        EXPECT_EQ(s(nome_do_banco(QString::fromLatin1(caso.codigo))), caso.nome) << caso.codigo;
}

TEST(LinhaDigitavel, CentavosNoCampo) {
    // Centavos become text with a comma and always two decimals, padded with zeros: 5 gives "0,05"
    // and 90 gives "0,90". There is no thousands separator, so 123456 gives "1234,56". The last
    // row is the largest amount that eleven digits can hold, the width of the amount in an
    // arrecadacao bar code, and it needs more than 32 bits.
    const struct {
        qint64 centavos;
        const char* esperado;
    } casos[] = {
        {0, "0,00"}, {5, "0,05"}, {90, "0,90"}, {123456, "1234,56"}, {99999999999, "999999999,99"},
    };
    for (const auto& caso : casos) EXPECT_EQ(s(centavos_no_campo(caso.centavos)), caso.esperado) << caso.centavos;
}
