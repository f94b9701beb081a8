/*
 * Checks the XLSX invoice importer against workbooks stored as fixtures. For the accepted ones,
 * conferir_golden imports the workbook and compares warnings and records, field by field and in
 * order, with a JSON file of the same base name. The other tests cover how instalments of one
 * purchase are linked, which files detectar recognises, and which message importar gives for files
 * it refuses. Several damaged fixtures are used on both sides: detectar must answer false for
 * them, while importar must fail with a message that explains why.
 */
#include "importadores/porto_seguro_xlsx.h"

#include "importadores/apoio_testes.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace ourivel::importadores {
namespace {

using testes::mensagem_de;

QString fixture(const QString& nome) {
    return testes::pasta_dados() + QStringLiteral("/xlsx/") + nome;
}

// A file that cannot be opened, or that holds no JSON object, gives an empty object. The caller
// has to check for that, as conferir_golden does.
QJsonObject ler_json(const QString& caminho) {
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QJsonDocument::fromJson(f.readAll()).object();
}

// The expected records were written with the input by the fixture generator,
// their keys computed there from the published recipe.
void conferir_golden(const QString& nome) {
    // The name comes without an extension, since it selects both the workbook and its
    // ".esperado.json".
    const ResultadoImportacao r = porto_seguro_xlsx::importar(fixture(nome + QStringLiteral(".xlsx")));
    const QJsonObject esperado = ler_json(fixture(nome + QStringLiteral(".esperado.json")));
    // Without this stop, a missing JSON file would read as an expectation of no warnings and no
    // records. An ASSERT returns from this function only, and gtest allows it here because the
    // function returns void.
    ASSERT_FALSE(esperado.isEmpty()) << nome.toStdString();
    EXPECT_EQ(r.fonte, QStringLiteral("porto_seguro_xlsx"));

    QStringList avisos;
    for (const QJsonValue& v : esperado[QStringLiteral("avisos")].toArray()) avisos << v.toString();
    // The whole list is compared, so an extra warning or another order fails too.
    EXPECT_EQ(r.avisos, avisos) << nome.toStdString();

    const QJsonArray lancamentos = esperado[QStringLiteral("lancamentos")].toArray();
    // The counts must agree before the loop, which uses one index for both lists.
    ASSERT_EQ(r.lancamentos.size(), size_t(lancamentos.size())) << nome.toStdString();
    for (qsizetype i = 0; i < lancamentos.size(); ++i) {
        const QJsonObject e = lancamentos[i].toObject();
        const Lancamento& l = r.lancamentos[size_t(i)];
        // Index and description name the record in each failure message, since one fixture holds
        // many.
        const std::string onde = nome.toStdString() + " #" + std::to_string(i) + " " + l.descricao.toStdString();
        // A field absent from the JSON reads as empty text, and the numbers and flags below read
        // as 0 and false. The expected file may therefore leave out fields with their default
        // value, but a misspelt field name there also counts as a default.
        auto texto = [&](const char* campo) { return e[QLatin1String(campo)].toString().toStdString(); };
        EXPECT_EQ(l.tipo.toStdString(), texto("tipo")) << onde;
        EXPECT_EQ(l.descricao.toStdString(), texto("descricao")) << onde;
        EXPECT_DOUBLE_EQ(l.valor, e[QStringLiteral("valor")].toDouble()) << onde;
        EXPECT_EQ(l.data.toStdString(), texto("data")) << onde;
        EXPECT_EQ(l.fonte.toStdString(), texto("fonte")) << onde;
        EXPECT_EQ(l.categoria.toStdString(), texto("categoria")) << onde;
        EXPECT_EQ(l.cartao_nome.toStdString(), texto("cartao_nome")) << onde;
        EXPECT_EQ(l.parcelado, e[QStringLiteral("parcelado")].toBool()) << onde;
        EXPECT_EQ(l.parcela_atual, e[QStringLiteral("parcela_atual")].toInt()) << onde;
        EXPECT_EQ(l.parcelas_total, e[QStringLiteral("parcelas_total")].toInt()) << onde;
        EXPECT_EQ(l.grupo_parcelamento.toStdString(), texto("grupo_parcelamento")) << onde;
        EXPECT_EQ(l.origem_import_id.toStdString(), texto("origem_import_id")) << onde;
        EXPECT_EQ(l.pago, e[QStringLiteral("pago")].toBool()) << onde;
        EXPECT_EQ(l.vencimento_fatura.toStdString(), texto("vencimento_fatura")) << onde;
        EXPECT_EQ(l.abate_fatura, e[QStringLiteral("abate_fatura")].toBool()) << onde;
        // Origin and destination are not looked up in the JSON: for this importer they must be
        // empty in every record.
        EXPECT_TRUE(l.origem.isEmpty() && l.destino.isEmpty()) << onde;
    }
}

// The invoice as the bank exports it: a title and a header with text in the
// date column, blocks of two months, payments, card markers in both spellings,
// instalments, "D de E" that is no instalment, a dd/mm/yyyy text date, a text
// amount, a row without date, a subtotal label in the date column, refunds.
TEST(PortoSeguroXlsx, FaturaPorMes) {
    conferir_golden(QStringLiteral("porto_seguro_fatura"));
}

// A sheet named "POR FATURA - 2026", saved in the 1904 date system with
// inline strings and cached formula results, with a row past the row limit.
TEST(PortoSeguroXlsx, Data1904StringsInlineELimiteDeLinhas) {
    conferir_golden(QStringLiteral("porto_seguro_limites"));
}

TEST(PortoSeguroXlsx, ParcelasDaMesmaCompraDividemOGrupo) {
    const ResultadoImportacao r = porto_seguro_xlsx::importar(fixture(QStringLiteral("porto_seguro_fatura.xlsx")));
    // The pointers lead into r.lancamentos, which stays alive and unchanged until the end of the
    // test.
    std::vector<const Lancamento*> loja;
    for (const Lancamento& l : r.lancamentos)
        if (l.descricao == QStringLiteral("Loja Virtual*")) loja.push_back(&l);
    ASSERT_EQ(loja.size(), 2u);
    // The two instalments share the group that ties them to one purchase, yet each needs its own
    // import key; with equal keys the second could not be told from the first. Their due dates are
    // a month apart, 2026-07-10 and 2026-08-10.
    EXPECT_EQ(loja[0]->grupo_parcelamento, loja[1]->grupo_parcelamento);
    EXPECT_NE(loja[0]->origem_import_id, loja[1]->origem_import_id);
    EXPECT_EQ(loja[0]->vencimento_fatura, QStringLiteral("2026-07-10"));
    EXPECT_EQ(loja[1]->vencimento_fatura, QStringLiteral("2026-08-10"));
}

TEST(PortoSeguroXlsx, Deteccao) {
    QTemporaryDir dir;
    // Both copies have the bytes of a workbook that is recognised, so only the name differs. The
    // upper-case extension must be accepted and the .csv one refused, which shows that good
    // content is not enough.
    const QString maiusculas = dir.filePath(QStringLiteral("FATURA.XLSX"));
    QFile::copy(fixture(QStringLiteral("porto_seguro_fatura.xlsx")), maiusculas);
    const QString renomeado = dir.filePath(QStringLiteral("fatura.csv"));
    QFile::copy(fixture(QStringLiteral("porto_seguro_fatura.xlsx")), renomeado);
    // The "Por Fatura" sheet is what counts: the workbook with only "Por cartão" is refused, and a
    // longer sheet name such as "POR FATURA - 2026" is accepted. For broken archives, a missing
    // path or a folder the answer must be a plain false, since an exception would fail the test.
    const struct {
        const char* nome;
        QString caminho;
        bool reconhece;
    } casos[] = {
        {"Por cartão e Por Fatura", fixture(QStringLiteral("porto_seguro_fatura.xlsx")), true},
        {"extensão em maiúsculas", maiusculas, true},
        {"nome da aba com mais texto", fixture(QStringLiteral("porto_seguro_limites.xlsx")), true},
        {"só Por cartão", fixture(QStringLiteral("porto_seguro_so_por_cartao.xlsx")), false},
        {"outra pasta de trabalho", fixture(QStringLiteral("openpyxl_extrato.xlsx")), false},
        {"extensão de CSV", renomeado, false},
        {"não é zip", fixture(QStringLiteral("nao_zip.xlsx")), false},
        {"zip cortado", fixture(QStringLiteral("zip_truncado.xlsx")), false},
        {"bomba declarada", fixture(QStringLiteral("bomba_honesta.xlsx")), false},
        {"DOCTYPE na pasta de trabalho", fixture(QStringLiteral("doctype_entidades.xlsx")), false},
        {"sem pasta de trabalho", fixture(QStringLiteral("sem_workbook.xlsx")), false},
        {"inexistente", dir.filePath(QStringLiteral("nada.xlsx")), false},
        {"pasta", dir.path(), false},
    };
    for (const auto& caso : casos) EXPECT_EQ(porto_seguro_xlsx::detectar(caso.caminho), caso.reconhece) << caso.nome;
}

TEST(PortoSeguroXlsx, ArquivosRecusados) {
    // Common start of the messages for workbooks that fail while being opened or read; the
    // specific reason follows it.
    const QString abrir = QStringLiteral("Não consegui abrir o .xlsx (arquivo corrompido ou inválido): ");
    // The message must begin with inicio and contain trecho anywhere. Rows whose full text is
    // already in inicio leave trecho empty, which is found in any string. The two bombs differ:
    // the one with honest sizes gets a message of its own, the one with false sizes gets the
    // common start with the reason after it.
    const struct {
        const char* nome;
        const char* arquivo;
        QString inicio;
        const char* trecho;
    } casos[] = {
        {"sem a aba Por Fatura", "porto_seguro_so_por_cartao.xlsx",
         QStringLiteral("Não encontrei uma aba \"Por Fatura\" nesta planilha -- este adaptador só lê essa aba (a "
                        "\"Por cartão\" tem os mesmos lançamentos duplicados, agrupados diferente)."),
         ""},
        {"não é zip", "nao_zip.xlsx", QStringLiteral("Arquivo não é um .xlsx válido (não é um zip OOXML)."), ""},
        {"bomba com tamanhos honestos", "bomba_honesta.xlsx",
         QStringLiteral("Arquivo descomprime para um tamanho suspeito de grande -- recusado por segurança (possível "
                        "zip bomb)."),
         ""},
        {"bomba com tamanhos mentirosos", "bomba_tamanho_mentiroso.xlsx", abrir, "possível zip bomb"},
        {"entidade externa na aba", "doctype_aba.xlsx", abrir, "DOCTYPE"},
        {"DOCTYPE na pasta de trabalho", "doctype_entidades.xlsx", abrir, "DOCTYPE"},
        {"sem pasta de trabalho", "sem_workbook.xlsx", abrir, "pasta de trabalho"},
        {"XML malformado", "xml_invalido.xlsx", abrir, "não é um XML válido"},
    };
    for (const auto& caso : casos) {
        const std::string m =
            mensagem_de([&] { porto_seguro_xlsx::importar(fixture(QString::fromUtf8(caso.arquivo))); });
        // Searching backwards from position 0 can match only at the very start, so this is a
        // "starts with" test. The message is printed on failure because a differing reason is
        // otherwise hard to see.
        EXPECT_EQ(m.rfind(caso.inicio.toStdString(), 0), 0u) << caso.nome << ": " << m;
        EXPECT_NE(m.find(caso.trecho), std::string::npos) << caso.nome << ": " << m;
    }
    // A missing file is compared in full: it gets its own short message, without the common start
    // used for damaged workbooks.
    EXPECT_EQ(mensagem_de([] { porto_seguro_xlsx::importar(QStringLiteral("/nao/existe.xlsx")); }),
              "Arquivo não encontrado.");
}

}  // namespace
}  // namespace ourivel::importadores
