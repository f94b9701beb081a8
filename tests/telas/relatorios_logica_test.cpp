// What the reports screen computes without a window: the month choices and
// the proposed period, the export period, the receipt data read from the
// form, the receipt's file name and register kind, the register rows, and
// which registered files may be opened or are left after a deletion.
#include "ui/screens/relatorios_logica.h"

#include "common/erro.h"
#include "common/relogio.h"
#include "store/banco.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace ourivel;

namespace {

// A fixed day keeps month lists and file names the same whenever the tests run. The 12 seconds in
// AGORA appear in no expected text, as the outputs stop at the minute.
const QDate HOJE(2026, 6, 20);
const QDateTime AGORA(HOJE, QTime(10, 30, 12));

// Runs f and returns the message of the Erro it throws, or an empty string if it throws nothing,
// so callers read empty as accepted. Any other exception type passes through and fails the test.
QString mensagem_de(const std::function<void()>& f) {
    try {
        f();
    } catch (const Erro& e) {
        return e.mensagem();
    }
    return QString();
}

}  // namespace

TEST(RelatoriosLogica, OpcoesDeMesVaoDe36AntesA18Depois) {
    const QStringList o = _opcoes_mes_ano(HOJE);
    // 36 months before, the current one and 18 after: 36 + 1 + 18 = 55.
    ASSERT_EQ(o.size(), 55);
    EXPECT_EQ(o.first(), QStringLiteral("Junho 2023"));
    // The current month sits at index 36, so other positions follow by counting: January 2027 is
    // seven months later, at 43, and March 2026 three months earlier, at 33.
    EXPECT_EQ(o[36], QStringLiteral("Junho 2026"));
    EXPECT_EQ(o[43], QStringLiteral("Janeiro 2027"));
    EXPECT_EQ(o.last(), QStringLiteral("Dezembro 2027"));
    EXPECT_EQ(o.indexOf(QStringLiteral("Março 2026")), 33) << "accented names as the sheet writes them";
}

// A label becomes the first and last day of its month as ISO text. The end depends on the year:
// 2028 is a leap year, while 1900 is divisible by 100 but not by 400 and so ends on the 28th.
TEST(RelatoriosLogica, MesParaDatas) {
    struct {
        const char* nome;
        const char* rotulo;
        const char* inicio;
        const char* fim;
    } casos[] = {
        {"fevereiro bissexto", "Fevereiro 2028", "2028-02-01", "2028-02-29"},
        {"fevereiro comum", "Fevereiro 2026", "2026-02-01", "2026-02-28"},
        {"1900 não é bissexto", "Fevereiro 1900", "1900-02-01", "1900-02-28"},
        {"dezembro", "Dezembro 2026", "2026-12-01", "2026-12-31"},
        {"nome com acento", "Março 2026", "2026-03-01", "2026-03-31"},
    };
    for (const auto& caso : casos) {
        // Labels hold accented UTF-8 and need fromUtf8; reading them as Latin-1 would break
        // "Março". The ISO dates are plain ASCII, so QLatin1String is enough for them.
        const auto [inicio, fim] = _mes_ano_para_iso(QString::fromUtf8(caso.rotulo));
        EXPECT_EQ(inicio, QLatin1String(caso.inicio)) << caso.nome;
        EXPECT_EQ(fim, QLatin1String(caso.fim)) << caso.nome;
    }
    // Each of these must throw rather than fall back to some month: nothing, a month without a
    // year, a year alone, a month missing its accent, and a year in words.
    for (const char* ruim : {"", "Março", "2026", "Marco 2026", "Março dois mil"})
        EXPECT_FALSE(mensagem_de([&] { _mes_ano_para_iso(QString::fromUtf8(ruim)); }).isEmpty()) << ruim;
}

TEST(RelatoriosLogica, PeriodoDaExportacao) {
    // March to February of the same year runs backwards and is refused with a message instead of
    // being swapped.
    EXPECT_EQ(mensagem_de([] {
                  periodo_relatorio(QStringLiteral("Março 2026"), QStringLiteral("Fevereiro 2026"),
                                    QStringLiteral("Todas"));
              }),
              QStringLiteral("O mês inicial não pode ser depois do mês final."));

    // When both ends are the same month, the label names it once, without the "a" that joins two
    // months.
    const PeriodoRelatorio um =
        periodo_relatorio(QStringLiteral("Fevereiro 2028"), QStringLiteral("Fevereiro 2028"), QStringLiteral("Todas"));
    EXPECT_EQ(um.inicio, QStringLiteral("2028-02-01"));
    EXPECT_EQ(um.fim, QStringLiteral("2028-02-29"));
    EXPECT_EQ(um.rotulo, QStringLiteral("Fevereiro 2028"));
    // "Todas" is stored as an empty account. It turns back into "Todas" for the row filter and
    // into no value at all for the balances sheet, where a set holding "Todas" would match no
    // account.
    EXPECT_TRUE(um.conta.isEmpty());
    EXPECT_EQ(um.conta_das_linhas(), QStringLiteral("Todas"));
    EXPECT_FALSE(um.contas_saldo().has_value()) << "every account in the balances sheet";

    // The order must compare years before months: November 2025 comes before March 2026 although
    // 11 is greater than 3. A chosen account also reaches the balances sheet as a set of one.
    const PeriodoRelatorio varios = periodo_relatorio(QStringLiteral("Novembro 2025"), QStringLiteral("Março 2026"),
                                                      QStringLiteral("Ana - Nubank"));
    EXPECT_EQ(varios.inicio, QStringLiteral("2025-11-01"));
    EXPECT_EQ(varios.fim, QStringLiteral("2026-03-31"));
    EXPECT_EQ(varios.rotulo, QStringLiteral("Novembro 2025 a Março 2026"));
    EXPECT_EQ(varios.conta_das_linhas(), QStringLiteral("Ana - Nubank"));
    EXPECT_EQ(varios.contas_saldo(), (QSet<QString>{QStringLiteral("Ana - Nubank")}));
    // An empty account name means the same as "Todas".
    EXPECT_TRUE(
        periodo_relatorio(QStringLiteral("Junho 2026"), QStringLiteral("Junho 2026"), QString()).conta.isEmpty());
}

TEST(RelatoriosLogica, PeriodoPropostoEstaSempreEntreAsEscolhas) {
    struct {
        const char* nome;
        // Dates of the first and last data, as ISO text; both are empty when there is no data.
        const char* primeira;
        const char* ultima;
        const char* de;
        const char* ate;
        // The 55 usual months plus one for each end that falls outside them. Only that month is
        // added, not the gap: with April 2019 the list has 56 entries, where filling the gap would
        // give 105.
        int opcoes;
        const char* primeira_opcao;
        const char* ultima_opcao;
    } casos[] = {
        {"sem dados: o mês atual", "", "", "Junho 2026", "Junho 2026", 55, "Junho 2023", "Dezembro 2027"},
        {"dentro das escolhas", "2025-11-03", "2026-09-10", "Novembro 2025", "Setembro 2026", 55, "Junho 2023",
         "Dezembro 2027"},
        {"início antes das escolhas", "2019-04-30", "2026-07-01", "Abril 2019", "Julho 2026", 56, "Abril 2019",
         "Dezembro 2027"},
        // The last month of a long instalment series: without it among the
        // choices the chooser could not show it and would fall on its first item.
        {"fim depois das escolhas", "2026-01-05", "2031-03-10", "Janeiro 2026", "Março 2031", 56, "Junho 2023",
         "Março 2031"},
        {"as duas fora", "2020-02-01", "2030-01-01", "Fevereiro 2020", "Janeiro 2030", 57, "Fevereiro 2020",
         "Janeiro 2030"},
        {"texto que não é data vira o mês atual", "2026-02-30", "2026-13-01", "Junho 2026", "Junho 2026", 55,
         "Junho 2023", "Dezembro 2027"},
    };
    for (const auto& caso : casos) {
        // HOJE supplies both the usual range and the fallback month. An impossible date such as
        // 2026-02-30 falls back to June 2026, just as an empty one does.
        const EscolhaMeses e =
            _intervalo_meses_com_dados({QLatin1String(caso.primeira), QLatin1String(caso.ultima)}, HOJE);
        EXPECT_EQ(e.de, QString::fromUtf8(caso.de)) << caso.nome;
        EXPECT_EQ(e.ate, QString::fromUtf8(caso.ate)) << caso.nome;
        EXPECT_EQ(e.opcoes.size(), caso.opcoes) << caso.nome;
        EXPECT_TRUE(e.opcoes.contains(e.de)) << caso.nome;
        EXPECT_TRUE(e.opcoes.contains(e.ate)) << caso.nome;
        // value() gives an empty string on an empty list, so a broken result fails the comparison
        // here instead of stopping the run as an index out of range could.
        EXPECT_EQ(e.opcoes.value(0), QString::fromUtf8(caso.primeira_opcao)) << caso.nome;
        EXPECT_EQ(e.opcoes.value(e.opcoes.size() - 1), QString::fromUtf8(caso.ultima_opcao)) << caso.nome;
        // Works on a copy because removeDuplicates changes the list; it returns how many entries
        // it removed. Zero shows that an end already among the choices was not added again.
        QStringList sem_repetidos = e.opcoes;
        EXPECT_EQ(sem_repetidos.removeDuplicates(), 0) << caso.nome;
    }
}

// Text fields lose their outer blanks, tabs included, and money is read in the Brazilian style: an
// optional "R$", a dot for thousands and a comma for cents.
TEST(RelatoriosLogica, DadosDoReciboPeloFormulario) {
    CamposRecibo c;
    c.empresa = QStringLiteral("  Padaria São João  ");
    c.favorecido = QStringLiteral(" Conceição ");
    c.valor = QStringLiteral("R$ 1.234,56");
    c.desconto = QStringLiteral("34,56");
    c.vias = QStringLiteral(" 1 ");
    c.observacao = QStringLiteral("\tsem pressa ");
    const DadosRecibo d = dados_recibo(c, AGORA);
    EXPECT_EQ(d.empresa, QStringLiteral("Padaria São João"));
    EXPECT_EQ(d.favorecido, QStringLiteral("Conceição"));
    EXPECT_EQ(d.vias, QStringLiteral("1"));
    EXPECT_EQ(d.observacao, QStringLiteral("sem pressa"));
    EXPECT_EQ(d.data, QStringLiteral("20/06/2026 10:30"));
    EXPECT_DOUBLE_EQ(d.valor_num, 1234.56);
    EXPECT_DOUBLE_EQ(d.desconto_num, 34.56);
    // 1234.56 - 34.56 is done in binary doubles, which need not give exactly 1200, hence the
    // tolerance.
    EXPECT_NEAR(d.liquido_num, 1200, 1e-9);
    // The words spell out the gross value, not the net 1200.
    EXPECT_EQ(d.valor_extenso, QStringLiteral("Mil duzentos e trinta e quatro reais e cinquenta e seis centavos"));

    struct {
        const char* nome;
        const char* valor;
        const char* desconto;
        const char* extenso;
        double liquido;
        const char* extenso_esperado;
    } casos[] = {
        {"desconto acima do bruto: líquido 0", "1000,00", "1500,00", "", 0, "Mil reais"},
        {"desconto vazio é 0", "250", "", "", 250, "Duzentos e cinquenta reais"},
        {"extenso digitado fica", "10", "0", "  dez pratas ", 10, "dez pratas"},
        {"bruto vazio: sem extenso", "", "0", "", 0, ""},
    };
    for (const auto& caso : casos) {
        // A new form for each case, so no value carries over from the one before.
        CamposRecibo k;
        k.valor = QString::fromUtf8(caso.valor);
        k.desconto = QString::fromUtf8(caso.desconto);
        k.valor_extenso = QString::fromUtf8(caso.extenso);
        const DadosRecibo r = dados_recibo(k, AGORA);
        EXPECT_NEAR(r.liquido_num, caso.liquido, 1e-9) << caso.nome;
        EXPECT_EQ(r.valor_extenso, QString::fromUtf8(caso.extenso_esperado)) << caso.nome;
    }
}

// Each case spoils a single field, so the message must name that field. Text that cannot be read
// is quoted back with an example; a number that reads well but is too large gets its own sentence.
TEST(RelatoriosLogica, ValoresDigitadosErradoDaoUmaFrase) {
    struct {
        const char* nome;
        const char* valor;
        const char* desconto;
        const char* mensagem;
    } casos[] = {
        {"letras no bruto", "mil", "0",
         "Valor bruto inválido: \"mil\". Digite o valor em reais, por exemplo 1.234,56."},
        {"duas vírgulas no desconto", "100", "1,2,3",
         "Desconto inválido: \"1,2,3\". Digite o valor em reais, por exemplo 1.234,56."},
        {"bruto grande demais", "9999999999999", "0", "Valor bruto está fora do limite aceito."},
    };
    for (const auto& caso : casos) {
        CamposRecibo k;
        k.valor = QString::fromUtf8(caso.valor);
        k.desconto = QString::fromUtf8(caso.desconto);
        // Parsing happens inside dados_recibo, so these errors come up before the receipt's own
        // rules are applied.
        EXPECT_EQ(mensagem_de([&] { dados_recibo(k, AGORA); }), QString::fromUtf8(caso.mensagem)) << caso.nome;
    }
    // What the receipt refuses is its own rule, checked before a file is asked for.
    CamposRecibo zero;
    zero.valor = QStringLiteral("0");
    EXPECT_EQ(mensagem_de([&] { validar_dados_recibo(dados_recibo(zero, AGORA)); }),
              QStringLiteral("Informe um valor bruto maior que zero para gerar o recibo."));
}

// The company names the receipt, the payee is used when there is no company, and with neither the
// file name falls back to "ourivel" and the kind to plain "Recibo".
TEST(RelatoriosLogica, NomeSugeridoETipoNoHistorico) {
    struct {
        const char* nome;
        const char* empresa;
        const char* favorecido;
        const char* arquivo;
        // Unlike the file name, the register kind keeps capitals and accents.
        const char* tipo;
    } casos[] = {
        {"sem empresa nem recebedor", "", "", "recibo_ourivel_2026-06-20_1030h.pdf", "Recibo"},
        {"empresa", "Padaria São João", "Ana", "recibo_padaria_s_o_jo_o_2026-06-20_1030h.pdf",
         "Recibo - Padaria São João"},
        {"só o recebedor", "", "Maria Silva", "recibo_maria_silva_2026-06-20_1030h.pdf", "Recibo - Maria Silva"},
    };
    for (const auto& caso : casos) {
        DadosRecibo d;
        d.empresa = QString::fromUtf8(caso.empresa);
        d.favorecido = QString::fromUtf8(caso.favorecido);
        // The name is put in lower case, and spaces and accented letters each become an
        // underscore: "São João" turns into "s_o_jo_o". The time ends in "1030h" because a colon
        // is not allowed in file names on Windows.
        EXPECT_EQ(nome_sugerido_recibo(d, AGORA), QString::fromUtf8(caso.arquivo)) << caso.nome;
        EXPECT_EQ(tipo_relatorio_recibo(d), QString::fromUtf8(caso.tipo)) << caso.nome;
    }
    DadosRecibo longo;
    longo.empresa = QString(100, u'x');
    // The kind is cut to 80 characters in all: the 9 of "Recibo - " leave room for 71 of the 100
    // typed.
    EXPECT_EQ(tipo_relatorio_recibo(longo), QStringLiteral("Recibo - ") + QString(71, u'x'));
    // The extension is added only when absent. The comparison ignores case, so "recibo.PDF" keeps
    // its spelling and does not become "recibo.PDF.pdf".
    EXPECT_EQ(com_extensao_pdf(QStringLiteral("/tmp/recibo")), QStringLiteral("/tmp/recibo.pdf"));
    EXPECT_EQ(com_extensao_pdf(QStringLiteral("/tmp/recibo.PDF")), QStringLiteral("/tmp/recibo.PDF"));
    EXPECT_TRUE(com_extensao_pdf(QString()).isEmpty()) << "a cancelled choice stays cancelled";
}

TEST(RelatoriosLogica, LinhasDoHistorico) {
    QTemporaryDir pasta;
    // The register stamps each entry from this clock, which makes the expected "10:30"
    // predictable. It stays fixed until liberar, so it must be released for the tests that follow.
    relogio::fixar(AGORA);
    {
        // The inner block closes the database before the clock is released and before the
        // temporary folder is deleted.
        Banco banco(pasta.filePath(QStringLiteral("financeiro.db")));
        banco.registrar_relatorio(QStringLiteral("Planilha do período (Excel)"), QStringLiteral("/tmp/a.xlsx"));
        banco.registrar_relatorio(QStringLiteral("Recibo - Ana"), QStringLiteral("/tmp/b.pdf"),
                                  QStringLiteral("2026-06-20"), QStringLiteral("2026-06-20"));
        const std::vector<LinhaRelatorio> l = linhas_relatorios(banco.listar_relatorios());
        ASSERT_EQ(l.size(), 2u);
        // Both entries carry the same fixed time, so the time alone cannot order them; the one
        // registered later, with id 2, still has to come first.
        EXPECT_EQ(l[0].id, 2) << "newest first";
        EXPECT_EQ(l[0].tipo, QStringLiteral("Recibo - Ana"));
        EXPECT_EQ(l[0].gerado, QStringLiteral("20/06/2026 10:30"));
        EXPECT_EQ(l[0].inicio, QStringLiteral("20/06/2026"));
        EXPECT_EQ(l[0].fim, QStringLiteral("20/06/2026"));
        EXPECT_EQ(l[0].caminho, QStringLiteral("/tmp/b.pdf"));
        // The first entry was registered without a period, and its dates must come out blank
        // rather than as some invalid date.
        EXPECT_TRUE(l[1].inicio.isEmpty());
        EXPECT_TRUE(l[1].fim.isEmpty());
    }
    relogio::liberar();
}

// Nothing is deleted here. The second function judges by what is on disk at the time of the call,
// so a path that still exists counts as left behind and a missing one does not.
TEST(RelatoriosLogica, QuaisArquivosAbrirEOQueFicouDepoisDeApagar) {
    QTemporaryDir pasta;
    // Creates a one-byte file and returns its full path, so the cases run against real files.
    const auto criar = [&](const char* nome) {
        const QString c = pasta.filePath(QLatin1String(nome));
        QFile f(c);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
        return c;
    };
    const QString pdf = criar("recibo.pdf");
    // The upper-case extension checks that .XLSX is accepted like .xlsx.
    const QString xlsx = criar("painel.XLSX");
    const QString script = criar("instalar.sh");
    const QString atalho = pasta.filePath(QStringLiteral("atalho.pdf"));
    // The link's name ends in .pdf but it leads to a .sh file. Judging by the name alone would let
    // the script be opened, so the target has to be checked.
    ASSERT_TRUE(QFile::link(script, atalho));
    const QString pasta_pdf = pasta.filePath(QStringLiteral("pasta.pdf"));
    // A folder can also end in .pdf, and the extension is not enough for it to be opened.
    ASSERT_TRUE(QDir().mkpath(pasta_pdf));
    const QString sumiu = pasta.filePath(QStringLiteral("sumiu.pdf"));

    const QString so_relatorios = QStringLiteral("Por segurança, o Ourivel só abre por aqui arquivos .pdf e .xlsx.");
    struct {
        const char* nome;
        QString caminho;
        QString abrir;  // empty: opened
        // Whether a reason is expected for something still being there. A path that is gone or was
        // never recorded gives no reason.
        bool ficou;
    } casos[] = {
        {"pdf", pdf, QString(), true},
        {"xlsx em maiúsculas", xlsx, QString(), true},
        {"script", script, so_relatorios, true},
        {"atalho com nome de pdf", atalho, so_relatorios, true},
        {"pasta com nome de pdf", pasta_pdf, so_relatorios, true},
        {"arquivo que sumiu", sumiu, QStringLiteral("O arquivo não existe mais nesse caminho."), false},
        {"sem caminho", QString(), QStringLiteral("O histórico não guardou o caminho desse arquivo."), false},
    };
    for (const auto& caso : casos) {
        // No value means the file may be opened; value_or turns that into the empty string the
        // table uses.
        EXPECT_EQ(motivo_para_nao_abrir(caso.caminho).value_or(QString()), caso.abrir) << caso.nome;
        EXPECT_EQ(motivo_arquivo_que_ficou(caso.caminho).has_value(), caso.ficou) << caso.nome;
    }
    // The reason depends on the file: a script stays because its type is never deleted from here,
    // while a .pdf that is still there is explained by another program having it open.
    EXPECT_TRUE(motivo_arquivo_que_ficou(script)->contains(QStringLiteral("só apaga arquivos .pdf e .xlsx")));
    EXPECT_TRUE(motivo_arquivo_que_ficou(pdf)->contains(QStringLiteral("aberto em outro programa")));
}

// The help must mention both exports and the "Todas" choice.
TEST(RelatoriosLogica, AjudaTerminaComOAvisoDeApoio) {
    const QString t = texto_ajuda_relatorios();
    EXPECT_TRUE(t.contains(QStringLiteral("Recibo PDF")));
    EXPECT_TRUE(t.contains(QStringLiteral("Exportar Excel")));
    EXPECT_TRUE(t.contains(QStringLiteral("\"Todas\"")));
    EXPECT_TRUE(
        t.endsWith(QStringLiteral("\n\nOs relatórios são apoio de organização. Para imposto de renda e "
                                  "contabilidade, confira informes oficiais, extratos, notas de corretagem e "
                                  "contador.")));
}
