// The profit receipt as a PDF reader sees it: page size, fonts, the texts of
// each copy with their accents, the fitted values, the refusals, and the
// identity text of its footer.

#include "reports/apoio_relatorios.h"

#include "common/erro.h"
#include "common/relogio.h"
#include "reports/identidade_relatorio.h"
#include "reports/recibo_pdf.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace ourivel::teste {
namespace {

// Leaves valor_extenso unset, so the amount in words that DuasViasComOsTextosEAcentos expects has
// to be worked out by the generator from valor_num. The three amounts agree by hand: 1234.56 -
// 34.56 = 1200. A test that changes one of them has to adjust the others itself if it needs them
// to add up.
DadosRecibo recibo_exemplo() {
    DadosRecibo d;
    d.empresa = QStringLiteral("Padaria São João Ltda");
    d.empresa_doc = QStringLiteral("12.345.678/0001-90");
    d.referente = QStringLiteral("Distribuição de lucros de março");
    d.conta = QStringLiteral("Pix - Banco Inter");
    d.favorecido = QStringLiteral("Conceição Araújo");
    d.favorecido_doc = QStringLiteral("123.456.789-00");
    d.recibo = QStringLiteral("0042");
    d.talao = QStringLiteral("7");
    d.vias = QStringLiteral("2");
    d.documento = QStringLiteral("RG 12.345.678-9");
    d.orgao = QStringLiteral("SSP/SP");
    d.localidade = QStringLiteral("São Paulo");
    d.observacao = QStringLiteral("Pagamento referente ao exercício");
    d.data = QStringLiteral("20/06/2026 10:30");
    d.valor_num = 1234.56;
    d.desconto_num = 34.56;
    d.liquido_num = 1200;
    return d;
}

class ReciboTeste : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_pasta.isValid());
        // The expected footer ends in "em 20/06/2026 10:30", so the clock has to stand still at
        // that minute before a receipt is generated.
        relogio::fixar(QDateTime(QDate(2026, 6, 20), QTime(10, 30)));
    }
    // The fixed time is set through a free function and outlives the fixture object, so it is
    // released here or later tests in the same program would still see it. GoogleTest runs this
    // even when the assertion in SetUp fails.
    void TearDown() override { relogio::liberar(); }

    QString caminho() const { return m_pasta.filePath(QStringLiteral("recibo.pdf")); }

    // The receipt's text as pdftotext gives it, in reading order.
    QString texto(const DadosRecibo& d) {
        // Each call writes to the same path, so a test that calls this in a loop replaces the
        // previous receipt and reads only the newest one. The "-" makes pdftotext print to
        // standard output instead of creating a .txt file beside the PDF.
        gerar_pdf_recibo_lucros(caminho(), d, QStringLiteral("Ana, usuário família"));
        return rodar(QStringLiteral("pdftotext"), {caminho(), QStringLiteral("-")});
    }

    // GoogleTest builds a new fixture for each test, so each one starts with an empty folder,
    // which is removed with its contents when the object is destroyed. The checks that no file
    // exists depend on that.
    QTemporaryDir m_pasta;
};

TEST_F(ReciboTeste, PaginaA4ComAsFontesPadraoDoPdf) {
    gerar_pdf_recibo_lucros(caminho(), recibo_exemplo(), QStringLiteral("Ana, usuário família"));
    const QString info = rodar(QStringLiteral("pdfinfo"), {caminho()});
    EXPECT_TRUE(info.contains(QStringLiteral("Pages:           1"))) << info.toStdString();
    // A4 is 210 x 297 mm; at 72 points to the inch, 210 / 25.4 * 72 = 595.28 and 297 / 25.4 * 72 =
    // 841.89.
    EXPECT_TRUE(info.contains(QStringLiteral("595.28 x 841.89 pts (A4)"))) << info.toStdString();

    const QString fontes = rodar(QStringLiteral("pdffonts"), {caminho()});
    // pdffonts prints a heading and a line of dashes before the fonts, and mid(2) drops both.
    const QStringList linhas = fontes.split(u'\n', Qt::SkipEmptyParts).mid(2);
    QStringList nomes;
    for (const QString& l : linhas) {
        nomes << l.section(u' ', 0, 0);
        EXPECT_TRUE(l.contains(QStringLiteral("WinAnsi"))) << l.toStdString();
    }
    // Sorting makes the comparison independent of the order in which the PDF lists its fonts.
    // Comparing the whole list also catches a third font, a repeated one, or an embedded subset,
    // whose name would carry a prefix.
    nomes.sort();
    EXPECT_EQ(nomes, (QStringList{QStringLiteral("Helvetica"), QStringLiteral("Helvetica-Bold")}));
}

TEST_F(ReciboTeste, DuasViasComOsTextosEAcentos) {
    const QString t = texto(recibo_exemplo());
    struct {
        const char* nome;
        const char* trecho;
        // Exact number of occurrences in the whole page: 2 for what is printed on both copies, 1
        // for the number of each copy and for the single footer. "R$ 34,56" is not counted inside
        // "R$ 1.234,56", because there the "R$ " is followed by "1".
        int vezes;
    } casos[] = {
        {"título", "RECIBO - Padaria São João Ltda", 2},
        {"marca", "Ourivel", 2},
        {"subtítulo", "COMPROVANTE FINANCEIRO", 2},
        {"rótulo em maiúsculas", "EMPRESA / RAZÃO SOCIAL", 2},
        {"rótulo com º", "Nº DO TALÃO", 2},
        {"órgão", "ÓRGÃO EMISSOR", 2},
        {"valor do órgão", "SSP/SP", 2},
        {"recebedor", "Conceição Araújo", 2},
        {"valor bruto", "R$ 1.234,56", 2},
        {"desconto", "R$ 34,56", 2},
        {"líquido", "VALOR LÍQUIDO", 2},
        {"valor líquido", "R$ 1.200,00", 2},
        {"por extenso", "Mil duzentos e trinta e quatro reais e cinquenta e seis centavos", 2},
        {"observação", "OBSERVAÇÃO", 2},
        {"assinatura", "ASSINATURA DO RECEBEDOR", 2},
        {"primeira via", "Via 1", 1},
        {"segunda via", "Via 2", 1},
        {"rodapé", "Gerado por: Ana, usuário família em 20/06/2026 10:30", 1},
    };
    for (const auto& caso : casos)
        EXPECT_EQ(t.count(QString::fromUtf8(caso.trecho)), caso.vezes) << caso.nome << "\n" << t.toStdString();
}

TEST_F(ReciboTeste, UmaViaQuandoVias1) {
    DadosRecibo d = recibo_exemplo();
    d.vias = QStringLiteral("1");
    const QString t = texto(d);
    EXPECT_EQ(t.count(QStringLiteral("COMPROVANTE FINANCEIRO")), 1);
    EXPECT_EQ(t.count(QStringLiteral("Via 1")), 1);
    EXPECT_EQ(t.count(QStringLiteral("Via 2")), 0);
}

TEST_F(ReciboTeste, TituloEValoresAjustados) {
    // The title takes the company, then the payee, and falls back to "RECIBO DE PAGAMENTO" when
    // both are empty. For the long company, the text looked for is "RECIBO - " plus the first 32
    // of its 50 characters.
    struct {
        const char* nome;
        const char* empresa;
        const char* favorecido;
        const char* titulo;
    } casos[] = {
        {"empresa longa", "Comércio de Materiais de Construção Irmãos Ltda ME", "",
         "RECIBO - Comércio de Materiais de Constru"},
        {"só recebedor", "", "José", "RECIBO - José"},
        {"sem nenhum", "", "", "RECIBO DE PAGAMENTO"},
    };
    for (const auto& caso : casos) {
        DadosRecibo d = recibo_exemplo();
        d.empresa = QString::fromUtf8(caso.empresa);
        d.favorecido = QString::fromUtf8(caso.favorecido);
        const QString t = texto(d);
        EXPECT_EQ(t.count(QString::fromUtf8(caso.titulo)), 2) << caso.nome << "\n" << t.toStdString();
    }

    DadosRecibo d = recibo_exemplo();
    // 26 characters repeated 20 times give 520, far more than the 200 that the line read back has
    // to stay under.
    d.observacao = QString(QStringLiteral("observação muito comprida ")).repeated(20);
    // The literal is split after \x01 because a hex escape takes in every hex digit that follows:
    // joined to "conforme", it would swallow the "c" and become another character.
    d.valor_extenso = QStringLiteral(
        "Mil e duzentos reais, \x01"
        "conforme\u200f combinado");
    const QString t = texto(d);
    // The observation is cut on its single line and marked with "...".
    const qsizetype obs = t.indexOf(QStringLiteral("observação muito comprida"));
    ASSERT_GE(obs, 0) << t.toStdString();
    const QString linha_obs = t.mid(obs).section(u'\n', 0, 0);
    EXPECT_TRUE(linha_obs.endsWith(QStringLiteral("..."))) << linha_obs.toStdString();
    EXPECT_LT(linha_obs.size(), 200);
    // A control character and a direction mark neither end the text nor show up.
    EXPECT_EQ(t.count(QStringLiteral("Mil e duzentos reais, conforme combinado")), 2) << t.toStdString();
}

TEST_F(ReciboTeste, RecusasNaoDeixamArquivo) {
    struct {
        const char* nome;
        double bruto;
        double desconto;
        const char* mensagem;
    } casos[] = {
        {"bruto zero", 0, 0, "Informe um valor bruto maior que zero para gerar o recibo."},
        {"desconto negativo", 100, -1, "O desconto não pode ser negativo."},
        {"desconto acima do bruto", 1000, 1500, "O desconto não pode ser maior que o valor bruto."},
    };
    // No case may leave a file behind, or the existence check of the next one would fail too. The
    // valid receipt after the loop does write one, so it has to stay last.
    for (const auto& caso : casos) {
        DadosRecibo d = recibo_exemplo();
        d.valor_num = caso.bruto;
        d.desconto_num = caso.desconto;
        try {
            gerar_pdf_recibo_lucros(caminho(), d, QStringLiteral("Ana"));
            ADD_FAILURE() << caso.nome << ": nenhum erro";
        } catch (const Erro& e) {
            EXPECT_EQ(e.mensagem(), QString::fromUtf8(caso.mensagem)) << caso.nome;
        }
        EXPECT_FALSE(QFile::exists(caminho())) << caso.nome;
    }
    // A discount equal to the gross amount is a receipt of nothing net, not a refusal.
    DadosRecibo d = recibo_exemplo();
    // Gross and discount are both 1234.56 here: the refusal is for a discount strictly above the
    // gross amount, so equality passes.
    d.desconto_num = d.valor_num;
    d.liquido_num = 0;
    EXPECT_NO_THROW(gerar_pdf_recibo_lucros(caminho(), d, QStringLiteral("Ana")));
}

TEST_F(ReciboTeste, PastaInexistenteDaErroSemArquivoPelaMetade) {
    const QString destino = m_pasta.filePath(QStringLiteral("nao_existe/recibo.pdf"));
    try {
        gerar_pdf_recibo_lucros(destino, recibo_exemplo(), QStringLiteral("Ana"));
        ADD_FAILURE() << "nenhum erro";
    } catch (const Erro& e) {
        // Only the start of the sentence is compared; whatever follows "em " is left open.
        EXPECT_TRUE(e.mensagem().startsWith(QStringLiteral("Não consegui salvar o recibo em "))) << e.what();
    }
    EXPECT_FALSE(QFileInfo::exists(destino));

    // Replacing an existing file keeps no temporary file beside it.
    gerar_pdf_recibo_lucros(caminho(), recibo_exemplo(), QStringLiteral("Ana"));
    gerar_pdf_recibo_lucros(caminho(), recibo_exemplo(), QStringLiteral("Ana"));
    EXPECT_EQ(QDir(m_pasta.path()).entryList(QDir::Files), QStringList{QStringLiteral("recibo.pdf")});
}

TEST(IdentidadeRelatorio, NomeELogin) {
    // The return type is spelled out because a lambda that only throws is deduced as returning
    // void, which std::function<QString()> does not accept.
    const auto falha = []() -> QString { throw Erro(QStringLiteral("Banco de usuários indisponível.")); };
    const auto do_banco = [] { return QStringLiteral("silva"); };
    struct {
        const char* nome;
        const char* exibicao;
        const char* usuario_banco;
        const char* login;
        // Looks the login up when none is given. It may be empty, as in "sem login", and then the
        // text falls back to "família"; an Erro thrown by it leads to the same fallback instead of
        // reaching the caller. With no name at all the result is just "usuário", even though a
        // login is known.
        std::function<QString()> buscar;
        const char* esperado;
    } casos[] = {
        {"nome e login", "Ana", "ana.s", "silva", {}, "Ana, usuário silva"},
        {"sem login", "Ana", "", "", {}, "Ana, usuário família"},
        {"sem nome de exibição", " ", "Bia", "silva", {}, "Bia, usuário silva"},
        {"sem nome nenhum", "", "", "silva", {}, "usuário"},
        {"login pela conta", "Ana", "", "", do_banco, "Ana, usuário silva"},
        {"falha ao buscar o login", "Ana", "", "", falha, "Ana, usuário família"},
    };
    for (const auto& caso : casos)
        EXPECT_EQ(identidade_texto_relatorio(QString::fromUtf8(caso.exibicao), QString::fromUtf8(caso.usuario_banco),
                                             QString::fromUtf8(caso.login), caso.buscar),
                  QString::fromUtf8(caso.esperado))
            << caso.nome;
}

}  // namespace
}  // namespace ourivel::teste
