// Cost of reading bank workbooks with the XLSX reader.
//
// - ler_aba_10000_linhas: one sheet of 10,000 rows (goal: under 150 ms).
// - ler_pasta_50000_linhas: a workbook whose sheet holds 50,000 rows (goal:
//   under 0.7 s and under 100 MB resident).
// - porto_seguro_50000_linhas: the Porto Seguro importer on a 50,000-row
//   "Por Fatura" sheet, the reader plus the importer's own work.
//
// The rows look like a bank's export as spreadsheet programs save it: a date
// cell with a date format, a description from the shared-strings table, an
// amount with a currency format, instalment numbers on some rows. The files
// are written once into a temporary folder, streaming, so that making them
// does not weigh on the resident memory measured after the runs.
#include "importadores/leitor_xlsx.h"
#include "importadores/porto_seguro_xlsx.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <sys/resource.h>
#include <zip.h>

#include <clocale>

namespace {

using namespace ourivel::importadores;

// Peak resident memory of the process in MB: on Linux ru_maxrss is in kilobytes, hence the
// division by 1024. The peak never goes down, so a benchmark's figure also holds whatever ran
// before it.
double pico_mb() {
    rusage uso{};
    getrusage(RUSAGE_SELF, &uso);
    return double(uso.ru_maxrss) / 1024.0;
}

const char* const NS = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
const char* const REL = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

const char* const LOJAS[] = {"Padaria Estrela", "Posto Ipiranga", "Mercado Bom", "Farmácia São João",
                             "Loja Virtual*",   "Uber Trip",      "iFood",       "Livraria Cultura"};
constexpr int VARIANTES = 997;

// A sheet part written row by row into a file. With `porto`, the rows follow
// the "Por Fatura" layout: a block header every 500 rows, then a card marker
// and the purchases.
void escrever_aba(const QString& caminho, int linhas, bool porto, int& strings) {
    QFile f(caminho);
    f.open(QIODevice::WriteOnly);
    f.write(QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<worksheet xmlns=\"") + NS +
            "\" xmlns:r=\"" + REL + "\"><dimension ref=\"A1:F" + QByteArray::number(linhas) + "\"/><sheetData>");
    const int base_strings = 3;  // "Total", "Subtotal - cartão 0113", "Data"
    // 3 + 997 * 8 = 7979 entries, the size of the table strings_compartilhadas builds; the highest
    // index written below is 7978.
    strings = base_strings + VARIANTES * 8;
    QByteArray linha;
    for (int r = 1; r <= linhas; ++r) {
        const QByteArray n = QByteArray::number(r);
        linha = "<row r=\"" + n + "\" spans=\"1:6\">";
        // Integer division moves the header date on 30 days per block: row 1 gets 46235, row 501
        // gets 46265. Without the s="1" date style the cell would be a plain number.
        if (porto && r % 500 == 1) {
            linha += "<c r=\"A" + n + "\" s=\"1\"><v>" + QByteArray::number(46235 + r / 500 * 30) + "</v></c><c r=\"B" +
                     n + "\" t=\"s\"><v>0</v></c><c r=\"C" + n + "\" s=\"2\"><v>1000</v></c>";
        } else if (porto && r % 500 == 2) {
            linha += "<c r=\"B" + n + "\" t=\"s\"><v>1</v></c><c r=\"C" + n + "\" s=\"2\"><v>1000</v></c>";
        } else {
            // Picks the shop by r % 8 and its variant by r % 997, in the order
            // strings_compartilhadas writes them. Row 10 gives 3 + 2 * 997 + 10 = 2007, "Mercado
            // Bom 10".
            const int s = base_strings + (r % 8) * VARIANTES + (r % VARIANTES);
            linha += "<c r=\"A" + n + "\" s=\"1\"><v>" + QByteArray::number(46000 + r % 300) + "</v></c>";
            linha += "<c r=\"B" + n + "\" t=\"s\"><v>" + QByteArray::number(s) + "</v></c>";
            // Amounts run from 0.50 (row 10000) to 100.49 (row 9999), so none is zero.
            linha +=
                "<c r=\"C" + n + "\" s=\"2\"><v>" + QByteArray::number((r % 10000) / 100.0 + 0.5, 'f', 2) + "</v></c>";
            // Every fifth row is an instalment out of 3: row 10 gives 10 % 3 + 1 = 2, that is 2 of
            // 3.
            if (r % 5 == 0)
                linha += "<c r=\"D" + n + "\"><v>" + QByteArray::number(r % 3 + 1) + "</v></c><c r=\"E" + n +
                         "\"><v>3</v></c>";
            // Only the statement layout fills column F, with string 2, "Conta corrente".
            if (!porto) linha += "<c r=\"F" + n + "\" t=\"s\"><v>2</v></c>";
        }
        linha += "</row>";
        f.write(linha);
    }
    f.write("</sheetData></worksheet>");
}

// Cells refer to these strings by position alone, so the three fixed entries must stay first and
// the shops in the order of LOJAS, each with its 997 variants together. A change here needs the
// same change in the index computed by escrever_aba.
QByteArray strings_compartilhadas() {
    QByteArray s = QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<sst xmlns=\"") + NS +
                   "\"><si><t>Total</t></si><si><t>Subtotal - cartão 0113</t></si><si><t>Conta corrente</t></si>";
    for (const char* loja : LOJAS)
        for (int k = 0; k < VARIANTES; ++k)
            s += "<si><t>" + QByteArray(loja) + " " + QByteArray::number(k) + "</t></si>";
    return s + "</sst>";
}

// libzip reads a source's data only at zip_close, when the temporaries passed as `dados` are long
// gone; that is why a copy is needed.
void adicionar(zip_t* z, const char* nome, const QByteArray& dados) {
    // The buffer is copied into a source libzip frees itself.
    void* copia = malloc(size_t(dados.size()));
    memcpy(copia, dados.constData(), size_t(dados.size()));
    zip_file_add(z, nome, zip_source_buffer(z, copia, zip_uint64_t(dados.size()), 1), ZIP_FL_ENC_UTF_8);
}

// Writes the big sheet to a side file, packs it with the small parts built in memory, then deletes
// the side file and returns the workbook's path.
QString escrever_pasta(const QTemporaryDir& dir, const QString& nome, const QString& nome_aba, int linhas, bool porto) {
    const QString xml_aba = dir.filePath(nome + QStringLiteral(".sheet.xml"));
    int strings = 0;
    escrever_aba(xml_aba, linhas, porto, strings);
    const QString caminho = dir.filePath(nome);
    int erro = 0;
    zip_t* z = zip_open(QFile::encodeName(caminho).constData(), ZIP_CREATE | ZIP_TRUNCATE, &erro);
    adicionar(z, "[Content_Types].xml",
              "<?xml version=\"1.0\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
              "<Default Extension=\"xml\" ContentType=\"application/xml\"/></Types>");
    adicionar(z, "_rels/.rels",
              "<?xml version=\"1.0\"?><Relationships "
              "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship Id=\"rId1\" "
              "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
              "Target=\"xl/workbook.xml\"/></Relationships>");
    // The data sheet comes second, after an empty one, so the benchmarks find it at index 1. The
    // r:id values must match the Ids in workbook.xml.rels.
    adicionar(z, "xl/workbook.xml",
              QByteArray("<?xml version=\"1.0\"?><workbook xmlns=\"") + NS + "\" xmlns:r=\"" + REL +
                  "\"><sheets><sheet name=\"Por cartão\" sheetId=\"1\" r:id=\"rId1\"/><sheet name=\"" +
                  nome_aba.toUtf8() + "\" sheetId=\"2\" r:id=\"rId2\"/></sheets></workbook>");
    adicionar(z, "xl/_rels/workbook.xml.rels",
              QByteArray("<?xml version=\"1.0\"?><Relationships "
                         "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">") +
                  "<Relationship Id=\"rId1\" Type=\"" + REL + "/worksheet\" Target=\"worksheets/sheet1.xml\"/>" +
                  "<Relationship Id=\"rId2\" Type=\"" + REL + "/worksheet\" Target=\"worksheets/sheet2.xml\"/>" +
                  "<Relationship Id=\"rId3\" Type=\"" + REL + "/sharedStrings\" Target=\"sharedStrings.xml\"/>" +
                  "<Relationship Id=\"rId4\" Type=\"" + REL + "/styles\" Target=\"styles.xml\"/></Relationships>");
    // A cell's s attribute is a position in cellXfs: 0 is general, 1 the built-in date format 14,
    // 2 the currency format 164 declared just above it.
    adicionar(z, "xl/styles.xml",
              QByteArray("<?xml version=\"1.0\"?><styleSheet xmlns=\"") + NS +
                  "\"><numFmts count=\"1\"><numFmt numFmtId=\"164\" formatCode=\"&quot;R$&quot; #,##0.00\"/>"
                  "</numFmts><cellXfs count=\"3\"><xf numFmtId=\"0\"/><xf numFmtId=\"14\"/><xf numFmtId=\"164\"/>"
                  "</cellXfs></styleSheet>");
    adicionar(z, "xl/sharedStrings.xml", strings_compartilhadas());
    adicionar(z, "xl/worksheets/sheet1.xml",
              QByteArray("<?xml version=\"1.0\"?><worksheet xmlns=\"") + NS + "\"><sheetData/></worksheet>");
    // Start 0 and length -1 take the whole file, which libzip streams from disk instead of holding
    // it in memory.
    zip_file_add(z, "xl/worksheets/sheet2.xml", zip_source_file(z, QFile::encodeName(xml_aba).constData(), 0, -1),
                 ZIP_FL_ENC_UTF_8);
    // The archive is compressed and written here, so the side file must exist until this call
    // returns.
    zip_close(z);
    QFile::remove(xml_aba);
    return caminho;
}

// Members are initialised in declaration order: `dir` must stay first, since the three paths are
// made inside it. Its destructor removes the folder with the workbooks.
struct Arquivos {
    QTemporaryDir dir;
    QString aba_10000 =
        escrever_pasta(dir, QStringLiteral("extrato_10000.xlsx"), QStringLiteral("Extrato"), 10000, false);
    QString pasta_50000 =
        escrever_pasta(dir, QStringLiteral("extrato_50000.xlsx"), QStringLiteral("Extrato"), 50000, false);
    QString porto_50000 =
        escrever_pasta(dir, QStringLiteral("porto_50000.xlsx"), QStringLiteral("Por Fatura"), 50000, true);
};

// Built on the first call and kept until the process exits, so the benchmarks share one set of
// files.
Arquivos& arquivos() {
    static Arquivos a;
    return a;
}

void ler_aba_10000_linhas(benchmark::State& state) {
    const QString caminho = arquivos().aba_10000;
    // Each pass opens the workbook anew, so the time covers opening as well as reading the sheet.
    for (auto _ : state) {
        LeitorXlsx leitor(caminho);
        const Aba aba = leitor.ler_aba(1);
        // A short read would look like a fast one; this turns it into an error instead of a time.
        if (aba.linhas.size() != 10000) state.SkipWithError("linhas a menos");
        benchmark::DoNotOptimize(aba);
    }
    state.counters["pico_mb"] = pico_mb();
}
BENCHMARK(ler_aba_10000_linhas)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void ler_pasta_50000_linhas(benchmark::State& state) {
    const QString caminho = arquivos().pasta_50000;
    for (auto _ : state) {
        // Reads the whole workbook, the empty first sheet included, hence the two sheets expected
        // below.
        const Planilha p = ler_xlsx(caminho);
        if (p.abas.size() != 2 || p.abas[1].linhas.size() != 50000) state.SkipWithError("linhas a menos");
        benchmark::DoNotOptimize(p);
    }
    state.counters["pico_mb"] = pico_mb();
}
BENCHMARK(ler_pasta_50000_linhas)->Unit(benchmark::kMillisecond)->MinTime(3.0);

void porto_seguro_50000_linhas(benchmark::State& state) {
    const QString caminho = arquivos().porto_50000;
    for (auto _ : state) {
        const ResultadoImportacao r = porto_seguro_xlsx::importar(caminho);
        // Of the 50,000 rows, 100 are block headers and 100 card markers, which leaves 49,800
        // purchases; the limit of 49,000 leaves some slack.
        if (r.lancamentos.size() < 49000) state.SkipWithError("lançamentos a menos");
        benchmark::DoNotOptimize(r);
    }
    state.counters["pico_mb"] = pico_mb();
}
BENCHMARK(porto_seguro_50000_linhas)->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    // Keeps the dot as decimal separator for the C library's number functions.
    std::setlocale(LC_NUMERIC, "C");
    // Makes the files before any benchmark starts, so their cost falls outside the timed loops.
    arquivos();
    // A baseline for the counters: the peak so far, with the making of the files included.
    QTextStream(stderr) << "memória residente depois de gerar os arquivos: " << pico_mb() << " MB\n";
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    QTextStream(stderr) << "pico de memória residente: " << pico_mb() << " MB\n";
    return 0;
}
