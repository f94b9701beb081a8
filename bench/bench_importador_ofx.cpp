// Speed of the OFX reader on generated statements of 10,000 transactions: a
// bank statement in SGML without end tags in windows-1252, the same in XML,
// and a card statement with instalments. Goal: under 50 ms each.
#include "importadores/ofx.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <clocale>
#include <cstdlib>
#include <random>

namespace {

using namespace ourivel::importadores;

// Generates three OFX statements in memory, writes each once to a temporary folder, and times the
// reader on the resulting path. The builders draw from fixed-seed generators, so every run parses
// the same bytes. This pointer refers to a local of main and must be set before the benchmarks
// run, because they write their files through it.
QTemporaryDir* g_pasta = nullptr;

// The bytes are windows-1252: \x96 is a dash there but a control code in ISO-8859-1. Positions
// matter, since extrato treats entries 2, 8 and 10 as money coming in; reordering the list changes
// the signs.
const char* const HISTORICOS[] = {
    "COMPRA CARTAO DEB PADARIA S\xC3O JO\xC3O",
    "PIX ENVIADO Fulano de Tal",
    "PIX RECEBIDO Beltrano",
    "TARIFA PACOTE SERVI\xC7OS",
    "PAGAMENTO DE BOLETO ESCOLA",
    "SAQUE 24H BANCO",
    "DEBITO AUTOMATICO \x96 ENERGIA",
    "TED 001 0001 CICLANO",
    "REND PAGO APLIC AUT",
    "Caf\xE9 &amp; Cia",
    "SALARIO EMPRESA X LTDA",
    "Supermercado Bom Pre\xE7o",
};
const char* const TIPOS[] = {"POS", "DEBIT", "CREDIT", "FEE", "PAYMENT", "ATM", "DIRECTDEBIT", "XFER", "INT"};

// The month cycles through 12 and the day through 28, so every date exists: i = 13 gives 20260214.
// Dates are not in ascending order and repeat after 84 transactions.
QByteArray data_ofx(int i) {
    return QByteArray::number(20260000 + (1 + i % 12) * 100 + 1 + i % 28) + "120000[-3:BRT]";
}

QByteArray valor_ofx(std::mt19937& g, bool entrada) {
    // Ranges from 0.01 to 5000.00, so no amount is zero.
    const double v = double(g() % 500000) / 100.0 + 0.01;
    return (entrada ? "" : "-") + QByteArray::number(v, 'f', 2);
}

// `xml`: every element closed; otherwise SGML with leaf elements left open.
QByteArray extrato(int transacoes, bool xml) {
    std::mt19937 g(21);
    // Writes one leaf element; only the XML form gets an end tag. Containers are closed in both
    // forms.
    const auto folha = [xml](const char* nome, const QByteArray& valor) {
        QByteArray s = QByteArray("<") + nome + '>' + valor;
        if (xml) s += QByteArray("</") + nome + '>';
        return s + "\r\n";
    };
    QByteArray s =
        xml ? "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<?OFX OFXHEADER=\"200\" VERSION=\"211\"?>\r\n"
            : "OFXHEADER:100\r\nDATA:OFXSGML\r\nVERSION:102\r\nENCODING:USASCII\r\nCHARSET:1252\r\n\r\n";
    s += "<OFX>\r\n<BANKMSGSRSV1>\r\n<STMTTRNRS>\r\n" + folha("TRNUID", "1") + "<STMTRS>\r\n" + folha("CURDEF", "BRL");
    s += "<BANKACCTFROM>\r\n" + folha("BANKID", "0341") + folha("BRANCHID", "0123") + folha("ACCTID", "45678-9") +
         "</BANKACCTFROM>\r\n<BANKTRANLIST>\r\n";
    s.reserve(qsizetype(transacoes) * 220);
    for (int i = 0; i < transacoes; ++i) {
        // One draw picks the text, the type and the sign together. There are fewer types than
        // texts, so the index wraps: h = 9 takes type 0, POS.
        const size_t h = g() % std::size(HISTORICOS);
        const char* tipo = TIPOS[h % std::size(TIPOS)];
        s += "<STMTTRN>\r\n" + folha("TRNTYPE", tipo) + folha("DTPOSTED", data_ofx(i)) +
             folha("TRNAMT", valor_ofx(g, h == 2 || h == 8 || h == 10)) +
             folha("FITID", "2026" + QByteArray::number(100000 + i)) + folha("MEMO", HISTORICOS[h]) + "</STMTTRN>\r\n";
    }
    s += "</BANKTRANLIST>\r\n<LEDGERBAL>\r\n" + folha("BALAMT", "1234.56") + folha("DTASOF", "20261231") +
         "</LEDGERBAL>\r\n</STMTRS>\r\n</STMTTRNRS>\r\n</BANKMSGSRSV1>\r\n</OFX>\r\n";
    return s;
}

// A card statement: purchases, one in five an instalment, and a payment now and then.
QByteArray fatura(int transacoes) {
    std::mt19937 g(34);
    const QStringList lojas = {"Padaria Estrela", "Mercado S\u00e3o Jo\u00e3o", "Posto Avenida", "Livraria Cultura",
                               "APP*Transporte",  "Loja Virtual*Moda"};
    QByteArray s =
        "OFXHEADER:100\r\nDATA:OFXSGML\r\nVERSION:102\r\nENCODING:UTF-8\r\nCHARSET:NONE\r\n\r\n"
        "<OFX>\r\n<CREDITCARDMSGSRSV1>\r\n<CCSTMTTRNRS>\r\n<CCSTMTRS>\r\n<CURDEF>BRL\r\n"
        "<CCACCTFROM>\r\n<ACCTID>5234********9876\r\n</CCACCTFROM>\r\n<BANKTRANLIST>\r\n";
    for (int i = 0; i < transacoes; ++i) {
        QByteArray memo = lojas[int(g() % lojas.size())].toUtf8();
        // With 10,000 transactions this marks 200 payments (1, 51, 101...). None of them is a
        // multiple of 5, so a payment never gets the instalment suffix below.
        const bool pagamento = i % 50 == 1;
        if (pagamento) memo = "PAGAMENTO RECEBIDO";
        if (i % 5 == 0) {
            // The total is 2 to 12 and the instalment number 1 to total, so the number never
            // exceeds the total.
            const int total = 2 + int(g() % 11);
            memo += " - Parcela " + QByteArray::number(1 + int(g() % total)) + '/' + QByteArray::number(total);
        }
        s += "<STMTTRN>\r\n<TRNTYPE>" + QByteArray(pagamento ? "CREDIT" : "DEBIT") + "\r\n<DTPOSTED>" + data_ofx(i) +
             "\r\n<TRNAMT>" + valor_ofx(g, pagamento) + "\r\n<FITID>C" + QByteArray::number(i) + "\r\n<MEMO>" + memo +
             "\r\n</STMTTRN>\r\n";
    }
    return s + "</BANKTRANLIST>\r\n</CCSTMTRS>\r\n</CCSTMTTRNRS>\r\n</CREDITCARDMSGSRSV1>\r\n</OFX>\r\n";
}

QString escrever(const QString& nome, const QByteArray& conteudo) {
    const QString caminho = g_pasta->filePath(nome);
    QFile f(caminho);
    // A failed open or a short write aborts, since timing a truncated statement would give a
    // misleading figure.
    if (!f.open(QIODevice::WriteOnly) || f.write(conteudo) != conteudo.size()) std::abort();
    return caminho;
}

void importar(benchmark::State& state, const QString& caminho) {
    size_t registros = 0;
    for (auto _ : state) {
        // The result is destroyed inside the loop, so freeing the records is part of the measured
        // time.
        const ResultadoImportacao r = ofx::importar(caminho);
        registros = r.lancamentos.size();
        benchmark::DoNotOptimize(r.lancamentos.data());
    }
    // Reported so that a fast time with missing records stands out.
    state.counters["registros"] = double(registros);
}

void BM_ofx_extrato_sgml_10000(benchmark::State& state) {
    // Static because the library may call this function several times while settling the iteration
    // count; the file is built on the first call, before the timed loop.
    static const QString caminho = escrever("extrato_sgml.ofx", extrato(10000, false));
    importar(state, caminho);
}
BENCHMARK(BM_ofx_extrato_sgml_10000)->Unit(benchmark::kMillisecond);

void BM_ofx_extrato_xml_10000(benchmark::State& state) {
    static const QString caminho = escrever("extrato_xml.ofx", extrato(10000, true));
    importar(state, caminho);
}
BENCHMARK(BM_ofx_extrato_xml_10000)->Unit(benchmark::kMillisecond);

void BM_ofx_fatura_cartao_10000(benchmark::State& state) {
    static const QString caminho = escrever("fatura.ofx", fatura(10000));
    importar(state, caminho);
}
BENCHMARK(BM_ofx_fatura_cartao_10000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    QTemporaryDir pasta;
    if (!pasta.isValid()) return 2;
    g_pasta = &pasta;
    setenv("HOME", pasta.path().toUtf8().constData(), 1);
    setenv("APPDATA", (pasta.path() + QStringLiteral("/AppData")).toUtf8().constData(), 1);
    QCoreApplication app(argc, argv);
    // Must follow the application object, whose constructor adopts the user's locale on Unix; a
    // decimal comma there would affect C number parsing.
    std::setlocale(LC_NUMERIC, "C");
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
