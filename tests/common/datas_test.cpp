/*
 * Pins down the date helpers: conversion between ISO and day-first text, the masks applied while
 * typing, month arithmetic, and the closing and due dates of invoices. The helpers report bad
 * input in different ways (the text handed back, an empty text, an invalid date, an absent
 * optional or an exception), and the cases fix which one each uses. Tests that depend on the
 * current day use the DiaFixo fixture and set the clock before calling; the others pass in every
 * date they need.
 */
#include "common/datas.h"

#include "common/erro.h"
#include "common/relogio.h"

#include <gtest/gtest.h>

#include <functional>

using namespace ourivel;

namespace {

std::string s(const QString& t) {
    return t.toStdString();
}
// Absent gets its own visible text, so it can stand in the same column as expected dates and is
// never confused with an empty string.
std::string s(const std::optional<QString>& t) {
    return t ? t->toStdString() : std::string("<ausente>");
}

// Fixes "today" for one test and frees the clock afterwards, so no other test
// inherits a fixed day.
class DiaFixo : public ::testing::Test {
protected:
    // May be called again within a test: each call moves "today", which lets one table try several
    // days.
    void fixar(int ano, int mes, int dia) { relogio::fixar(QDate(ano, mes, dia)); }
    // GoogleTest runs this even after a failed assertion, so a failing test does not leave its day
    // behind.
    void TearDown() override { relogio::liberar(); }
};

}  // namespace

// Conversion for display does not throw on these inputs. The time is cut off first and, if what
// remains is not a real date, that remainder is returned: abcTdef gives abc, and 2026-02-30 comes
// back unchanged.
TEST(Conversoes, IsoParaBr) {
    const struct {
        const char* nome;
        const char* iso;
        const char* esperado;
    } casos[] = {
        {"data", "2026-09-15", "15/09/2026"},
        {"momento", "2026-09-15T10:20:30", "15/09/2026"},
        {"data com hora após branco", "2026-09-15 10:20", "15/09/2026"},
        {"vazio", "", ""},
        {"lixo volta cortado no T", "abcTdef", "abc"},
        {"dia inexistente volta igual", "2026-02-30", "2026-02-30"},
        {"mês de um dígito não é lido", "2026-9-15", "2026-9-15"},
    };
    for (const auto& caso : casos) EXPECT_EQ(s(iso_para_br(QString::fromUtf8(caso.iso))), caso.esperado) << caso.nome;
}

// Input is read strictly as day, month, year. Eight digits without separators split as 2, 2 and 4,
// so 20260915 would be day 20 of month 26 and is refused instead of being taken as ISO. Blank
// input is not an error: it gives an empty text, which callers must tell apart from a date.
TEST(Conversoes, BrParaIso) {
    const struct {
        const char* nome;
        const char* br;
        const char* esperado;  // nullptr: must fail
    } casos[] = {
        {"dia e mês de um dígito", "1/2/2026", "2026-02-01"},
        {"completa com brancos", " 15/09/2026 ", "2026-09-15"},
        {"oito dígitos", "15092026", "2026-09-15"},
        {"hífens", "15-09-2026", "2026-09-15"},
        {"pontos", "15.09.2026", "2026-09-15"},
        {"vazio", "  ", ""},
        {"29 de fevereiro bissexto", "29/02/2024", "2024-02-29"},
        {"31 de fevereiro", "31/02/2026", nullptr},
        {"ordem ISO com oito dígitos", "20260915", nullptr},
        {"ano de dois dígitos", "15/09/26", nullptr},
        {"29 de fevereiro em 1900", "29/02/1900", nullptr},
        {"mês 13", "01/13/2026", nullptr},
        {"letras", "ontem", nullptr},
        {"separadores demais", "1/2/3/2026", nullptr},
        {"ISO com hífens", "2026-09-15", nullptr},
    };
    for (const auto& caso : casos) {
        const QString br = QString::fromUtf8(caso.br);
        if (caso.esperado)
            EXPECT_EQ(s(data_br_para_iso(br)), caso.esperado) << caso.nome;
        else
            EXPECT_THROW(data_br_para_iso(br), ErroConversao) << caso.nome;
    }
}

// Only the first ten characters matter, so any tail is ignored, be it a time or xyz. Those ten
// must have two-digit months and days and hyphens. Failure shows as an invalid QDate, not as an
// exception.
TEST(Conversoes, LerDataIsoEstrita) {
    EXPECT_EQ(ler_data_iso(QStringLiteral("2026-03-10T08:00:00")), QDate(2026, 3, 10));
    EXPECT_EQ(ler_data_iso(QStringLiteral("2026-03-10xyz")), QDate(2026, 3, 10));
    EXPECT_FALSE(ler_data_iso(QStringLiteral("2026-3-10")).isValid());
    EXPECT_FALSE(ler_data_iso(QStringLiteral("2026/03/10")).isValid());
    EXPECT_FALSE(ler_data_iso(QStringLiteral("")).isValid());
    EXPECT_EQ(s(data_para_iso(QDate(2026, 1, 2))), "2026-01-02");
    // An invalid date becomes an empty text, so a failed reading passed straight on yields no date
    // text.
    EXPECT_TRUE(data_para_iso(QDate()).isEmpty());
}

// A slash appears together with the digit that follows it, not when a group fills up: 15 stays 15,
// and 150 becomes 15/0. Only digits survive, and those past the eighth are dropped. The mask does
// not check that the date exists.
TEST(MascaraData, FormataOsDigitosDigitados) {
    const struct {
        const char* nome;
        const char* texto;
        const char* esperado;
    } casos[] = {
        {"um dígito", "1", "1"},
        {"dois dígitos", "15", "15"},
        {"três", "150", "15/0"},
        {"quatro", "1509", "15/09"},
        {"cinco", "15092", "15/09/2"},
        {"oito", "15092026", "15/09/2026"},
        {"nove corta", "150920261", "15/09/2026"},
        {"barras e letras saem", "1a5/0", "15/0"},
        {"vazio", "", ""},
    };
    for (const auto& caso : casos)
        EXPECT_EQ(s(formatar_data_texto(QString::fromUtf8(caso.texto))), caso.esperado) << caso.nome;
}

// The text is reformatted only when the cursor is at its end, and the cursor then goes to the new
// end: 150 at 3 becomes 15/0 at 4. In the last case the digits 1592026 are regrouped as 15/92/026,
// which is why an edit in the middle must be left alone.
TEST(MascaraData, SoltarTecla) {
    const struct {
        const char* nome;
        EstadoCampo antes;
        const char* texto;
        int cursor;
    } casos[] = {
        {"no fim insere a barra", {QStringLiteral("150"), 3, false}, "15/0", 4},
        {"no fim sem mudança", {QStringLiteral("15/0"), 4, false}, "15/0", 4},
        // Deleting the 0 of 09 in the middle: the text stays as the user left it.
        {"edição no meio fica como está", {QStringLiteral("15/9/2026"), 3, false}, "15/9/2026", 3},
        {"no fim reformata", {QStringLiteral("15/9/2026"), 9, false}, "15/92/026", 9},
    };
    for (const auto& caso : casos) {
        const EstadoCampo depois = mascara_data(caso.antes);
        EXPECT_EQ(s(depois.texto), caso.texto) << caso.nome;
        EXPECT_EQ(depois.cursor, caso.cursor) << caso.nome;
    }
}

// A true result tells the caller to suppress the key, because the function has already stepped the
// cursor back over the slash: from 3 to 2 in 15/09/2026. With a selection, after a digit or at the
// start it returns false and changes nothing, leaving the key to its normal effect.
TEST(MascaraData, BackspaceLogoAposBarraSoMoveOCursor) {
    const struct {
        const char* nome;
        EstadoCampo antes;
        bool suprime;
        int cursor;
    } casos[] = {
        {"após a barra", {QStringLiteral("15/09/2026"), 3, false}, true, 2},
        {"após a segunda barra", {QStringLiteral("15/09/2026"), 6, false}, true, 5},
        {"após um dígito", {QStringLiteral("15/09/2026"), 4, false}, false, 4},
        {"com seleção age normalmente", {QStringLiteral("15/09/2026"), 3, true}, false, 3},
        {"no início", {QStringLiteral("15/09/2026"), 0, false}, false, 0},
    };
    for (const auto& caso : casos) {
        // The function changes its argument, so it works on a copy and the original text remains
        // for the comparison below.
        EstadoCampo campo = caso.antes;
        EXPECT_EQ(backspace_data(campo), caso.suprime) << caso.nome;
        EXPECT_EQ(campo.cursor, caso.cursor) << caso.nome;
        EXPECT_EQ(campo.texto, caso.antes.texto) << caso.nome;
    }
}

TEST(MascaraDia, DoisPrimeirosDigitos) {
    EXPECT_EQ(s(formatar_dia_texto(QStringLiteral("a1b23"))), "12");
    // Unlike the date mask, this one also rewrites with the cursor in the middle. The cursor jumps
    // to the end only if the text changed: 123 at 1 becomes 12 at 2, while 05 at 1 keeps its
    // place.
    const EstadoCampo mudou = mascara_dia({QStringLiteral("123"), 1, false});
    EXPECT_EQ(s(mudou.texto), "12");
    EXPECT_EQ(mudou.cursor, 2);
    const EstadoCampo igual = mascara_dia({QStringLiteral("05"), 1, false});
    EXPECT_EQ(s(igual.texto), "05");
    EXPECT_EQ(igual.cursor, 1);
}

// The first two digits are taken before the range check, so 123 is accepted as 12. Having no
// digits means no day was given and yields an empty text, whereas 0 and 00 are days out of range
// and are refused. The result loses its leading zero.
TEST(DiaFatura, Validacao) {
    const struct {
        const char* nome;
        const char* texto;
        const char* esperado;  // nullptr: must fail
    } casos[] = {
        {"zero à esquerda", "05", "5"},
        {"só dois dígitos lidos", "123", "12"},
        {"vazio", "", ""},
        {"sem dígitos", "abc", ""},
        {"31", "31", "31"},
        {"1", " 1 ", "1"},
        {"zero", "0", nullptr},
        {"32", "32", nullptr},
        {"00", "00", nullptr},
    };
    for (const auto& caso : casos) {
        const QString texto = QString::fromUtf8(caso.texto);
        if (caso.esperado) {
            EXPECT_EQ(s(validar_dia_fatura(texto, QStringLiteral("Dia"))), caso.esperado) << caso.nome;
            continue;
        }
        // A plain EXPECT_THROW could not see the message, which must begin with the field label
        // passed in so that the user knows which day is wrong.
        try {
            validar_dia_fatura(texto, QStringLiteral("Fechamento da fatura"));
            ADD_FAILURE() << caso.nome << ": aceitou";
        } catch (const Erro& e) {
            EXPECT_EQ(s(e.mensagem()), "Fechamento da fatura precisa ser um dia entre 1 e 31.") << caso.nome;
        }
    }
}

// The answer is the next date with that day, strictly after today, limited to the length of its
// month. On January 31 a request for 31 therefore skips to February and becomes February 28. With
// no day given, today itself is returned.
TEST_F(DiaFixo, DataFaturaPorDia) {
    const struct {
        const char* nome;
        int ano, mes, dia;
        const char* dia_txt;
        const char* esperado;
    } casos[] = {
        {"31 em janeiro vai ao fim de fevereiro", 2026, 1, 31, "31", "2026-02-28"},
        {"dia ainda por vir", 2026, 1, 15, "20", "2026-01-20"},
        {"dia igual a hoje vai ao mês seguinte", 2026, 1, 20, "20", "2026-02-20"},
        {"dezembro vira o ano", 2026, 12, 10, "5", "2027-01-05"},
        {"sem dia dá hoje", 2026, 4, 7, "", "2026-04-07"},
        {"30 de fevereiro bissexto", 2024, 2, 1, "30", "2024-02-29"},
    };
    for (const auto& caso : casos) {
        fixar(caso.ano, caso.mes, caso.dia);
        EXPECT_EQ(s(data_fatura_por_dia(QString::fromUtf8(caso.dia_txt))), caso.esperado) << caso.nome;
    }
    // An explicit reference date replaces the clock: day 10 counted from 2025-12-15 gives January
    // 10, where the fixed day would have given June 10.
    fixar(2026, 6, 1);
    EXPECT_EQ(s(data_fatura_por_dia(QStringLiteral("10"), QStringLiteral("2025-12-15"))), "2026-01-10");
    // A day above 31 is refused here, whereas calcular_vencimento_fatura_para_compra limits it to
    // the end of the month.
    EXPECT_THROW(data_fatura_por_dia(QStringLiteral("40")), Erro);
}

// The difference is counted in calendar days and is negative for the past. The time is ignored:
// February 27 at 23:59:59 is still two days before March 1. An unreadable text gives an absent
// result, not zero, since zero means today.
TEST_F(DiaFixo, DiasAte) {
    fixar(2026, 3, 1);
    EXPECT_EQ(dias_ate(QStringLiteral("2026-03-11")), 10);
    EXPECT_EQ(dias_ate(QStringLiteral("2026-02-27T23:59:59")), -2);
    EXPECT_EQ(dias_ate(QStringLiteral("2026-03-01")), 0);
    EXPECT_FALSE(dias_ate(QStringLiteral("amanhã")).has_value());
}

// The day is kept where the target month has it and otherwise falls to the last one. The two
// operations are therefore not inverses: 2024-01-31 plus a month is February 29, and taking a
// month off that gives January 29. A time part is dropped from the result.
TEST(Meses, SomarESubtrairComDiaLimitado) {
    const struct {
        const char* nome;
        const char* data;
        const char* mais;
        const char* menos;
    } casos[] = {
        {"31 de janeiro bissexto", "2024-01-31", "2024-02-29", "2023-12-31"},
        {"31 de março", "2025-03-31", "2025-04-30", "2025-02-28"},
        {"dezembro e janeiro", "2025-12-15", "2026-01-15", "2025-11-15"},
        {"janeiro volta a dezembro", "2026-01-10", "2026-02-10", "2025-12-10"},
        {"momento", "2026-05-31T10:00:00", "2026-06-30", "2026-04-30"},
    };
    for (const auto& caso : casos) {
        EXPECT_EQ(s(somar_um_mes(QString::fromUtf8(caso.data))), caso.mais) << caso.nome;
        EXPECT_EQ(s(subtrair_um_mes(QString::fromUtf8(caso.data))), caso.menos) << caso.nome;
    }
    // Month arithmetic has no empty answer: unreadable, null and nonexistent dates all throw.
    EXPECT_THROW(somar_um_mes(QStringLiteral("xx")), ErroConversao);
    EXPECT_THROW(subtrair_um_mes(QString()), ErroConversao);
    EXPECT_THROW(proximo_vencimento_recorrente(QStringLiteral("2026-02-30")), ErroConversao);
}

TEST(Meses, UltimoDia) {
    const struct {
        const char* nome;
        int ano, mes, dias;
    } casos[] = {
        {"fevereiro bissexto", 2024, 2, 29}, {"fevereiro comum", 2025, 2, 28}, {"1900 não é bissexto", 1900, 2, 28},
        {"2000 é bissexto", 2000, 2, 29},    {"abril", 2026, 4, 30},           {"dezembro", 2026, 12, 31},
        {"mês inválido", 2026, 13, 0},
    };
    // A month outside the calendar gives 0 days instead of an exception, so the result needs
    // checking before it is used as a day.
    for (const auto& caso : casos) EXPECT_EQ(_ultimo_dia_mes(caso.ano, caso.mes), caso.dias) << caso.nome;
    EXPECT_EQ(s(ultimo_dia_do_mes(QStringLiteral("2024-02-10T00:00:00"))), "2024-02-29");
    EXPECT_TRUE(ultimo_dia_do_mes(QStringLiteral("fev")).isEmpty());
}

// A date on the last day of its month moves to the last day of the next one, unlike with
// somar_um_mes, which takes November 30 to December 30. This makes a clamp permanent: January 30
// becomes February 28, which is a month end, so March 31 follows and day 30 is not restored.
TEST(Meses, RecorrenciaNosFinsDeMes) {
    const struct {
        const char* nome;
        const char* inicio;
        std::vector<const char*> seguintes;
    } casos[] = {
        {"dia 31 fica nos fins de mês", "2026-01-31", {"2026-02-28", "2026-03-31", "2026-04-30", "2026-05-31"}},
        {"dia 30 preso a fevereiro segue nos fins", "2026-01-30", {"2026-02-28", "2026-03-31", "2026-04-30"}},
        {"dia comum", "2026-01-15", {"2026-02-15", "2026-03-15"}},
        {"29 de fevereiro bissexto", "2024-02-29", {"2024-03-31"}},
        {"fim de dezembro", "2026-12-31", {"2027-01-31", "2027-02-28"}},
    };
    for (const auto& caso : casos) {
        QString atual = QString::fromUtf8(caso.inicio);
        for (const char* esperado : caso.seguintes) {
            // Each result feeds the next step, as only the previous date is known and the day the
            // series began on is not remembered.
            atual = proximo_vencimento_recorrente(atual);
            EXPECT_EQ(s(atual), esperado) << caso.nome;
        }
    }
}

// A closing day below the due day falls in the due month; an equal or greater one falls in the
// month before. Due on September 8 and closing on 31 thus gives August 31. The day is then limited
// to the month's length, and anything missing, zero or unreadable yields absent, not an exception.
TEST(Fatura, DataDeFechamento) {
    const struct {
        const char* nome;
        const char* vencimento;
        const char* fechamento;
        const char* esperado;
    } casos[] = {
        {"fecha no mês do vencimento", "2026-09-15", "8", "2026-09-08"},
        {"fechamento maior fecha no mês anterior", "2026-09-08", "31", "2026-08-31"},
        {"fechamento igual fecha no mês anterior", "2026-09-08", "8", "2026-08-08"},
        {"limitado a fevereiro comum", "2026-03-10", "30", "2026-02-28"},
        {"limitado a fevereiro bissexto", "2024-03-10", "30", "2024-02-29"},
        {"janeiro fecha em dezembro", "2027-01-05", "25", "2026-12-25"},
        {"só os dígitos contam", "2026-09-15", "dia 08", "2026-09-08"},
        {"vencimento como momento", "2026-09-15T00:00:00", "8", "2026-09-08"},
        {"dia zero", "2026-09-15", "0", "<ausente>"},
        {"sem dia", "2026-09-15", "", "<ausente>"},
        {"sem vencimento", "", "8", "<ausente>"},
        {"vencimento ilegível", "15/09/2026", "8", "<ausente>"},
    };
    for (const auto& caso : casos)
        EXPECT_EQ(s(data_fechamento_da_fatura(QString::fromUtf8(caso.vencimento), QString::fromUtf8(caso.fechamento))),
                  caso.esperado)
            << caso.nome;
}

// Two steps decide the result. A purchase up to and including the closing day, limited to the
// month's length, enters that month's invoice; a later one enters the next. The due date is in the
// closing month if its day is greater, otherwise in the month after. Bought on 2026-12-26 with
// closing 25 and due 5, it closes on 2027-01-25 and is due on 2027-02-05.
TEST(Fatura, VencimentoDaCompra) {
    const struct {
        const char* nome;
        const char* compra;
        const char* fechamento;
        const char* vencimento;
        const char* esperado;
    } casos[] = {
        {"antes do fechamento", "2026-09-05", "8", "15", "2026-09-15"},
        {"no dia do fechamento", "2026-09-08", "8", "15", "2026-09-15"},
        {"depois do fechamento", "2026-09-09", "8", "15", "2026-10-15"},
        {"fechamento 31 limitado ao dia 30", "2026-09-30", "31", "8", "2026-10-08"},
        {"primeiro de outubro", "2026-10-01", "31", "8", "2026-11-08"},
        {"virada do ano", "2026-12-26", "25", "5", "2027-02-05"},
        {"dias iguais", "2026-03-10", "10", "10", "2026-04-10"},
        {"vencimento 31 limitado", "2026-02-01", "20", "31", "2026-02-28"},
        {"dia acima de 31 limitado", "2026-04-01", "5", "40", "2026-04-30"},
        {"compra como momento", "2026-09-09T13:00:00", "8", "15", "2026-10-15"},
        {"fechamento zero", "2026-09-05", "0", "15", "<ausente>"},
        {"vencimento vazio", "2026-09-05", "8", "", "<ausente>"},
        {"sem compra", "", "8", "15", "<ausente>"},
        {"compra ilegível", "05/09/2026", "8", "15", "<ausente>"},
    };
    // All three arguments are texts, so swapping the closing and due days would compile; the order
    // is purchase, closing, due.
    for (const auto& caso : casos)
        EXPECT_EQ(
            s(calcular_vencimento_fatura_para_compra(QString::fromUtf8(caso.compra), QString::fromUtf8(caso.fechamento),
                                                     QString::fromUtf8(caso.vencimento))),
            caso.esperado)
            << caso.nome;
}

// Stored dates have four-digit years: arithmetic that would step past December
// 9999 (or before January of year 1) is refused as an unreadable date is, and
// the invoice rules answer absent, instead of a year 10000 no reading accepts.
TEST(AnosDeQuatroDigitos, ContaQueSairiaDelesERecusada) {
    const struct {
        const char* nome;
        // Holding the calculation as a function delays it until the loop, so its exception is
        // thrown inside the try block and not while the table is being built.
        std::function<QString()> conta;
        const char* esperado;  // nullptr: the date refusal naming the date given
        const char* data_recusada;
    } casos[] = {
        {"somar em novembro de 9999", [] { return somar_um_mes(QStringLiteral("9999-11-30")); }, "9999-12-30", nullptr},
        {"somar em dezembro de 9999", [] { return somar_um_mes(QStringLiteral("9999-12-15")); }, nullptr, "9999-12-15"},
        {"subtrair em janeiro do ano 1", [] { return subtrair_um_mes(QStringLiteral("0001-01-15")); }, nullptr,
         "0001-01-15"},
        {"subtrair em fevereiro do ano 1", [] { return subtrair_um_mes(QStringLiteral("0001-02-28")); }, "0001-01-28",
         nullptr},
        {"recorrência no fim de dezembro de 9999",
         [] { return proximo_vencimento_recorrente(QStringLiteral("9999-12-31")); }, nullptr, "9999-12-31"},
        {"recorrência no meio de dezembro de 9999",
         [] { return proximo_vencimento_recorrente(QStringLiteral("9999-12-15")); }, nullptr, "9999-12-15"},
        {"vencimento por dia em dezembro de 9999",
         [] { return data_fatura_por_dia(QStringLiteral("10"), QStringLiteral("9999-12-15")); }, nullptr, "9999-12-15"},
        {"vencimento por dia ainda em dezembro",
         [] { return data_fatura_por_dia(QStringLiteral("20"), QStringLiteral("9999-12-15")); }, "9999-12-20", nullptr},
        {"texto de data do ano 10000", [] { return data_para_iso(QDate(10000, 1, 1)); }, "", nullptr},
    };
    for (const auto& caso : casos) {
        if (caso.esperado) {
            EXPECT_EQ(s(caso.conta()), caso.esperado) << caso.nome;
            continue;
        }
        try {
            const QString resultado = caso.conta();
            ADD_FAILURE() << caso.nome << ": deu " << s(resultado);
        } catch (const ErroConversao& e) {
            // The message must name the date the caller gave, such as 9999-12-15, and not the
            // out-of-range date the calculation would have reached.
            EXPECT_EQ(s(e.mensagem()), std::string("Data inválida: ") + caso.data_recusada) << caso.nome;
        }
    }

    // These calls can run while the table is built because the invoice rules answer absent instead
    // of throwing. A purchase on 9999-12-26 with closing 25 already rolls into January 10000,
    // whichever due day follows. One on 9999-12-05 closes on the 25th and is due on the 30th,
    // still within range.
    const struct {
        const char* nome;
        std::optional<QString> resultado;
        const char* esperado;
    } faturas[] = {
        {"fechamento antes do ano 1", data_fechamento_da_fatura(QStringLiteral("0001-01-05"), QStringLiteral("25")),
         "<ausente>"},
        {"fechamento no ano 1", data_fechamento_da_fatura(QStringLiteral("0001-01-30"), QStringLiteral("25")),
         "0001-01-25"},
        {"compra que vence em 10000",
         calcular_vencimento_fatura_para_compra(QStringLiteral("9999-12-26"), QStringLiteral("25"),
                                                QStringLiteral("5")),
         "<ausente>"},
        {"compra que fecha em 10000",
         calcular_vencimento_fatura_para_compra(QStringLiteral("9999-12-26"), QStringLiteral("25"),
                                                QStringLiteral("28")),
         "<ausente>"},
        {"compra que vence no fim de 9999",
         calcular_vencimento_fatura_para_compra(QStringLiteral("9999-12-05"), QStringLiteral("25"),
                                                QStringLiteral("30")),
         "9999-12-30"},
    };
    for (const auto& caso : faturas) EXPECT_EQ(s(caso.resultado), caso.esperado) << caso.nome;
}
