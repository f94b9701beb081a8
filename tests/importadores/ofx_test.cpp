// The OFX reader beyond its golden files: the value forms banks write, one
// statement in every markup shape giving the same records, keys that follow
// the bank's transaction ids, and files no bank sends on purpose.
#include "importadores/ofx.h"

#include "importadores/apoio_testes.h"

#include <gtest/gtest.h>

using namespace ourivel::importadores;
using testes::escrever;
using testes::mensagem_de;

namespace {

// Comparing as std::string lets a failed EXPECT print readable text and allows plain literals as
// expected values.
std::string s(const QString& t) {
    return t.toStdString();
}

// A bank statement of account 45678-9 around the given transactions, in SGML
// without end tags for the leaf elements.
QByteArray extrato_sgml(const QByteArray& transacoes, const QByteArray& conta = "45678-9") {
    // The header declares charset 1252, which the raw bytes \x96 and \x80 in TextoDosValores
    // depend on. Both arguments go in unescaped, so a test can place markup, entities or broken
    // bytes exactly where it wants them.
    return "OFXHEADER:100\nDATA:OFXSGML\nVERSION:102\nENCODING:USASCII\nCHARSET:1252\n\n"
           "<OFX><BANKMSGSRSV1><STMTTRNRS><STMTRS><CURDEF>BRL<BANKACCTFROM><BANKID>341<ACCTID>" +
           conta + "</BANKACCTFROM><BANKTRANLIST>" + transacoes +
           "</BANKTRANLIST></STMTRS></STMTTRNRS></BANKMSGSRSV1></OFX>";
}

// An empty fitid still writes the FITID tag, directly followed by MEMO, so the reader meets a tag
// without a value. MEMO comes last and has no end tag: its text runs up to the closing STMTTRN.
QByteArray transacao(const QByteArray& fitid, const QByteArray& memo, const QByteArray& valor = "-10.00") {
    return "<STMTTRN><TRNTYPE>DEBIT<DTPOSTED>20261005<TRNAMT>" + valor + "<FITID>" + fitid + "<MEMO>" + memo +
           "</STMTTRN>";
}

// What a record is, as one comparable text.
std::string resumo(const Lancamento& l) {
    // The arg() overload with several strings fills the places in one pass, so a "%1" inside a
    // description stays as it is. The value is fixed to two decimals to make the text comparable,
    // and the import key comes last so that a test can cut it off.
    return s(QStringLiteral("%1|%2|%3|%4|%5|%6|%7")
                 .arg(l.tipo, l.descricao, QString::number(l.valor, 'f', 2), l.data, l.categoria, l.cartao_nome,
                      l.origem_import_id));
}

// The file's order is kept, so comparing two of these vectors also checks the order of the
// records.
std::vector<std::string> resumos(const ResultadoImportacao& r) {
    std::vector<std::string> v;
    for (const Lancamento& l : r.lancamentos) v.push_back(resumo(l));
    return v;
}

}  // namespace

TEST(Ofx, DatasComOuSemHoraEFuso) {
    // An empty expected text means the date is refused. 20260229 fails because 2026 is no leap
    // year, and 20261305 because there is no month 13. Twelve digits (date, hour, minute) pass
    // while fifteen do not, and a zone bracket has to be closed.
    const struct {
        const char* texto;
        const char* esperada;
    } casos[] = {
        {"20261105", "2026-11-05"},
        {"20261105120000", "2026-11-05"},
        {"20261105120000[-3:BRT]", "2026-11-05"},
        // The bank's own day, even when its zone would move it in another one.
        {"20261105230000[-3:BRT]", "2026-11-05"},
        {"20261105000000[0:GMT]", "2026-11-05"},
        {"20261105120000.000[-03:00]", "2026-11-05"},
        {"202611051200", "2026-11-05"},
        {" 20261105 ", "2026-11-05"},
        {"2026-11-05", "2026-11-05"},
        {"20260229", ""},
        {"20261305", ""},
        {"2026110", ""},
        {"20261105abc", ""},
        {"202611051200000", ""},
        {"20261105[-3:BRT", ""},
        {"05/11/2026", ""},
        {"", ""},
    };
    for (const auto& caso : casos)
        EXPECT_EQ(s(ofx::_converter_data(QString::fromUtf8(caso.texto))), caso.esperada) << caso.texto;
}

TEST(Ofx, ValoresComPontoOuVirgula) {
    // An empty optional means the text is refused. With both separators present the last one is
    // the decimal mark, so "1.234,56" and "1,234.56" both give 1234.56. A single separator is
    // decimal too, so "1.234" is 1.234 and not a thousand; the same separator twice is refused.
    // The limit on size lies somewhere between 999999999.99 and 1000000000000.00.
    const struct {
        const char* texto;
        std::optional<double> esperado;
    } casos[] = {
        {"-50.00", -50.0},
        {"50,00", 50.0},
        {"+1234.56", 1234.56},
        {" - 12.5 ", -12.5},
        {"1.234,56", 1234.56},
        {"1,234.56", 1234.56},
        {"1.234", 1.234},
        {".5", 0.5},
        {"-0.00", -0.0},
        {"1.234.567", {}},
        {"1,234,567", {}},
        {"abc", {}},
        {"", {}},
        {"-", {}},
        {"--5", {}},
        {"1e3", {}},
        {"nan", {}},
        {"R$ 10,00", {}},
        {"1000000000000.00", {}},
        {"999999999.99", 999999999.99},
    };
    for (const auto& caso : casos) {
        const std::optional<double> v = ofx::_converter_valor(QString::fromUtf8(caso.texto));
        EXPECT_EQ(v.has_value(), caso.esperado.has_value()) << caso.texto;
        // Both sides must hold a value before they are dereferenced; a mismatch has already been
        // reported by the line above. EXPECT_DOUBLE_EQ takes 0.0 and -0.0 as equal, so the "-0.00"
        // row passes with either sign.
        if (v && caso.esperado) {
            EXPECT_DOUBLE_EQ(*v, *caso.esperado) << caso.texto;
        }
    }
}

TEST(Ofx, NomeEMemoNumaDescricao) {
    // When one text begins with the other, ignoring case and accents, the fuller one stands alone:
    // "Açougue São João LTDA" wins over "ACOUGUE SAO JOAO". When they are equal the memo's
    // spelling is kept. Unrelated texts are joined with " - ", and two blank ones give an empty
    // description.
    const struct {
        const char* nome;
        const char* memo;
        const char* esperada;
    } casos[] = {
        {"", "PIX ENVIADO Fulano", "PIX ENVIADO Fulano"},
        {"Padaria", "", "Padaria"},
        {"PADARIA ESTRELA", "Padaria Estrela", "Padaria Estrela"},
        // A payee name cut at 32 characters is the start of the memo.
        {"SUPERMERCADO BOM PRECO FILIAL 0", "SUPERMERCADO BOM PRECO FILIAL 012 SP",
         "SUPERMERCADO BOM PRECO FILIAL 012 SP"},
        {"Açougue São João LTDA", "ACOUGUE SAO JOAO", "Açougue São João LTDA"},
        {"Uber do Brasil", "Viagem", "Uber do Brasil - Viagem"},
        {"  ", "  ", ""},
    };
    for (const auto& caso : casos)
        EXPECT_EQ(s(ofx::_juntar_descricao(QString::fromUtf8(caso.nome), QString::fromUtf8(caso.memo))), caso.esperada)
            << caso.nome << " / " << caso.memo;
}

TEST(Ofx, TextoDosValores) {
    // The memo is a QByteArray because the windows-1252 row holds bytes that are not valid UTF-8.
    // Entities are expanded once only: "&amp;lt;" becomes "&lt;" and stops there. Unknown names
    // such as &eacute; and impossible code points stay as written, and a text starting with "="
    // gets an apostrophe in front.
    const struct {
        const char* nome;
        QByteArray memo;
        const char* esperada;
    } casos[] = {
        {"entidades", "Caf&eacute; &amp; Cia &lt;SP&gt; &#233; &#xE9; &quot;x&quot;",
         "Caf&eacute; & Cia <SP> é é \"x\""},
        {"uma expansão só", "&amp;lt;", "&lt;"},
        {"referência inválida", "&#0; &#xD800; &#99999999; & solto", "&#0; &#xD800; &#99999999; & solto"},
        {"windows-1252", "Tarifa \x96 pacote \x80 10", "Tarifa – pacote € 10"},
        {"linhas e brancos", "  PIX\r\n  ENVIADO  \r\n", "PIX ENVIADO"},
        {"fórmula", "=1+2", "'=1+2"},
    };
    for (const auto& caso : casos) {
        const ResultadoImportacao r = ofx::importar_bytes(extrato_sgml(transacao("A1", caso.memo)), "x.ofx");
        // An ASSERT, since the next line indexes the first record. It leaves the whole test, so
        // the cases after a failing one do not run.
        ASSERT_EQ(r.lancamentos.size(), 1u) << caso.nome;
        EXPECT_EQ(s(r.lancamentos[0].descricao), caso.esperada) << caso.nome;
    }
}

// The same two transactions however the bank writes the markup.
TEST(Ofx, MesmoExtratoEmQualquerFormaDeMarcacao) {
    // Every tag is closed here, which is valid both as XML and as SGML, so the same body serves
    // under either header. The ledger balance after the list checks that its amount is not taken
    // for a transaction.
    const QByteArray corpo_xml =
        "<OFX><BANKMSGSRSV1><STMTTRNRS><STMTRS><BANKACCTFROM><BANKID>341</BANKID><ACCTID>45678-9</ACCTID>"
        "</BANKACCTFROM><BANKTRANLIST>"
        "<STMTTRN><TRNTYPE>POS</TRNTYPE><DTPOSTED>20261001</DTPOSTED><TRNAMT>-45.90</TRNAMT><FITID>F1</FITID>"
        "<MEMO>Padaria Estrela</MEMO></STMTTRN>"
        "<STMTTRN><TRNTYPE>CREDIT</TRNTYPE><DTPOSTED>20261002</DTPOSTED><TRNAMT>200.00</TRNAMT><FITID>F2</FITID>"
        "<MEMO>PIX RECEBIDO Ana</MEMO></STMTTRN>"
        "</BANKTRANLIST><LEDGERBAL><BALAMT>10.00</BALAMT></LEDGERBAL></STMTRS></STMTTRNRS></BANKMSGSRSV1></OFX>";
    const QByteArray cabecalho_sgml = "OFXHEADER:100\r\nDATA:OFXSGML\r\nVERSION:102\r\nCHARSET:1252\r\n\r\n";
    // With no end tag at all, a second STMTTRN has to end the first one, and LEDGERBAL has to end
    // the last transaction and the list around it.
    const QByteArray sgml_sem_fechos =
        "<OFX>\n<BANKMSGSRSV1>\n<STMTTRNRS>\n<STMTRS>\n<BANKACCTFROM>\n<BANKID>341\n<ACCTID>45678-9\n"
        "<BANKTRANLIST>\n<STMTTRN>\n<TRNTYPE>POS\n<DTPOSTED>20261001\n<TRNAMT>-45.90\n<FITID>F1\n"
        "<MEMO>Padaria Estrela\n<STMTTRN>\n<TRNTYPE>CREDIT\n<DTPOSTED>20261002\n<TRNAMT>200.00\n<FITID>F2\n"
        "<MEMO>PIX RECEBIDO Ana\n<LEDGERBAL>\n<BALAMT>10.00\n";
    // The loop below changes only the bytes between '<' and '>', leaving the values alone. The
    // cast to unsigned char is needed because std::tolower is undefined for negative char values.
    QByteArray minusculas = corpo_xml;
    // Tag names in lower case and blanks inside the tags.
    for (qsizetype i = 0; i < minusculas.size(); ++i)
        if (minusculas[i] == '<')
            for (qsizetype j = i + 1; j < minusculas.size() && minusculas[j] != '>'; ++j)
                minusculas[j] = char(std::tolower(static_cast<unsigned char>(minusculas[j])));
    // This has to follow the lowering of the tags: the search is case-sensitive and would find no
    // "</memo>" before it.
    minusculas.replace("</memo>", "</memo >");

    // The full XML form is the yardstick. Its own records are checked against literals first, so
    // that the forms compared with it cannot all agree on a wrong result.
    const ResultadoImportacao referencia = ofx::importar_bytes(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<?OFX OFXHEADER=\"200\" VERSION=\"211\"?>\n" + corpo_xml, "x.ofx");
    ASSERT_EQ(referencia.lancamentos.size(), 2u);
    // The first 40 characters end right after the date, leaving out category, card and key. The
    // amount -45.90 becomes an expense of 45.90: the sign moves into the type. The next check
    // takes 60 characters and so includes the category.
    EXPECT_EQ(resumo(referencia.lancamentos[0]).substr(0, 40), "despesa|Padaria Estrela|45.90|2026-10-01");
    EXPECT_EQ(resumo(referencia.lancamentos[1]).substr(0, 60),
              "movimentacao|PIX RECEBIDO Ana|200.00|2026-10-02|Pix recebido");

    const struct {
        const char* nome;
        QByteArray bytes;
    } casos[] = {
        {"SGML com todos os fechos", cabecalho_sgml + corpo_xml},
        {"SGML sem fechos de agregados nem de folhas", cabecalho_sgml + sgml_sem_fechos},
        {"XML sem cabeçalho", corpo_xml},
        {"marcas minúsculas", minusculas},
        {"marca de ordem de bytes", "\xEF\xBB\xBF" + corpo_xml},
        {"linhas em branco antes do cabeçalho", "\r\n\r\n" + cabecalho_sgml + corpo_xml},
    };
    for (const auto& caso : casos) {
        const ResultadoImportacao r = ofx::importar_bytes(caso.bytes, "x.ofx");
        EXPECT_EQ(resumos(r), resumos(referencia)) << caso.nome;
        EXPECT_EQ(s(r.avisos.join(u'\n')), s(referencia.avisos.join(u'\n'))) << caso.nome;
    }
}

// Keys follow the account and the bank's transaction id: a later export that
// writes another description for the same transaction finds it imported.
TEST(Ofx, ChavesPelaContaEPeloFitid) {
    // Gives an empty key when nothing was imported. The check for 24 characters on the base key
    // matters for that reason: without it, two failed imports would compare as equal.
    const auto chave = [](const QByteArray& conta, const QByteArray& fitid, const QByteArray& memo) {
        const ResultadoImportacao r = ofx::importar_bytes(extrato_sgml(transacao(fitid, memo), conta), "x.ofx");
        return r.lancamentos.empty() ? QString() : r.lancamentos[0].origem_import_id;
    };
    const QString base = chave("45678-9", "F1", "PIX ENVIADO Ana");
    EXPECT_EQ(base.size(), 24);
    EXPECT_EQ(chave("45678-9", "F1", "Pix enviado para Ana Souza"), base);
    EXPECT_EQ(chave("456789", "F1", "PIX ENVIADO Ana"), base) << "separators of the number do not count";
    EXPECT_NE(chave("45678-9", "F2", "PIX ENVIADO Ana"), base);
    EXPECT_NE(chave("11111-1", "F1", "PIX ENVIADO Ana"), base);
    EXPECT_NE(chave("45678-9", "f1", "PIX ENVIADO Ana"), base) << "FITIDs are the bank's, case and all";

    // Without a FITID the description, date and value make the key.
    const QString sem_fitid = chave("45678-9", "", "PIX ENVIADO Ana");
    // The length check again rules out an empty key, this time for the fallback made without a
    // FITID.
    EXPECT_EQ(sem_fitid.size(), 24);
    EXPECT_NE(chave("45678-9", "", "PIX ENVIADO Beto"), sem_fitid);
    EXPECT_EQ(chave("45678-9", "", "PIX ENVIADO Ana"), sem_fitid);
}

TEST(Ofx, LimiteDeLancamentos) {
    QByteArray transacoes;
    transacoes.reserve(qsizetype(LINHAS_MAXIMAS + 1) * 90);
    // The loop runs to LINHAS_MAXIMAS inclusive, which makes one transaction more than the limit.
    // Each has its own FITID, so none can pass for a repetition of another.
    for (int i = 0; i <= LINHAS_MAXIMAS; ++i) transacoes += transacao("N" + QByteArray::number(i), "PIX ENVIADO Ana");
    const ResultadoImportacao r = ofx::importar_bytes(extrato_sgml(transacoes), "x.ofx");
    EXPECT_EQ(r.lancamentos.size(), size_t(LINHAS_MAXIMAS));
    EXPECT_TRUE(r.avisos.contains(QStringLiteral("Arquivo truncado em 50.000 lançamentos por segurança.")));
}

// Files of the largest size accepted, each in one line, and one a byte above.
TEST(Ofx, ArquivosDeUmaLinhaSo) {
    QTemporaryDir dir;
    // The header's line breaks become blanks as well, so the reader cannot count on finding header
    // fields on separate lines.
    const QByteArray inicio = extrato_sgml(transacao("L1", "@MEMO@")).replace("\n", " ");
    QByteArray memo_enorme = inicio;
    // The six bytes of "@MEMO@" go and the filler comes in: size - 6 + (maximum - size + 6) is
    // exactly the maximum.
    memo_enorme.replace("@MEMO@", QByteArray(TAMANHO_MAXIMO_BYTES - inicio.size() + 6, 'x'));
    // "<OFX><" takes six bytes and the final '>' one, hence the 7 taken off the length of the
    // name.
    QByteArray tag_enorme = "<OFX><" + QByteArray(TAMANHO_MAXIMO_BYTES - 7, 'A') + '>';
    // Each '<' could open a tag. A reader that searched the rest of the file for a '>' from every
    // one of them would need quadratic time, here and with the unclosed tags below.
    QByteArray muitos_menores(TAMANHO_MAXIMO_BYTES, '<');
    QByteArray tags_sem_fim;
    while (tags_sem_fim.size() < TAMANHO_MAXIMO_BYTES) tags_sem_fim += "<MEMO";

    {
        SCOPED_TRACE("um MEMO de 15 MiB");
        // Guards the arithmetic above: the file must sit exactly on the limit for this block to
        // show that the limit itself is accepted.
        ASSERT_EQ(memo_enorme.size(), TAMANHO_MAXIMO_BYTES);
        const ResultadoImportacao r = ofx::importar(escrever(dir, "memo.ofx", memo_enorme));
        ASSERT_EQ(r.lancamentos.size(), 1u);
        // An overlong memo does not refuse the file; the description is cut to the field limit.
        EXPECT_EQ(r.lancamentos[0].descricao, QString(TAMANHO_MAXIMO_CAMPO, u'x'));
    }
    const char* nao_ofx =
        "Este arquivo não parece ser um extrato OFX -- não encontrei a marca <OFX> nem um extrato de conta ou de "
        "cartão.";
    // Whether an OFX tag is recognised decides the message: the file with the huge tag name has
    // one, so only its missing statement is reported. "OFXHEADER:100 " is 14 bytes long, hence the
    // filler's size. The last row is one blank above the limit, and its size still rounds to 15,0
    // MB.
    const struct {
        const char* nome;
        QByteArray bytes;
        const char* mensagem;
    } casos[] = {
        {"sem marca nenhuma", QByteArray(TAMANHO_MAXIMO_BYTES, 'x'), nao_ofx},
        {"cabeçalho sem fim", "OFXHEADER:100 " + QByteArray(TAMANHO_MAXIMO_BYTES - 14, 'x'), nao_ofx},
        {"um nome de marca de 15 MiB", tag_enorme.left(TAMANHO_MAXIMO_BYTES),
         "Não encontrei extrato de conta (BANKMSGSRSV1) nem de cartão (CREDITCARDMSGSRSV1) neste arquivo OFX."},
        {"só '<'", muitos_menores, nao_ofx},
        {"marcas que nunca fecham", tags_sem_fim.left(TAMANHO_MAXIMO_BYTES), nao_ofx},
        {"15 MiB e um byte", memo_enorme + ' ',
         "Arquivo tem 15,0 MB, acima do limite de 15 MB para importação de fatura. Se isso for esperado, avise antes "
         "de forçar."},
    };
    for (const auto& caso : casos)
        EXPECT_EQ(mensagem_de([&] { ofx::importar(escrever(dir, "linha.ofx", caso.bytes)); }), caso.mensagem)
            << caso.nome;
}

TEST(Ofx, DeteccaoPelaExtensao) {
    QTemporaryDir dir;
    // Every file holds just "x", so only the name can decide. Case is ignored, and a file named
    // "ofx" without a dot has no extension to match.
    const struct {
        const char* nome;
        bool reconhece;
    } casos[] = {
        {"extrato.ofx", true},  {"EXTRATO.OFX", true},  {"fatura.qfx", true},
        {"extrato.ofc", false}, {"extrato.csv", false}, {"ofx", false},
    };
    for (const auto& caso : casos) EXPECT_EQ(ofx::detectar(escrever(dir, caso.nome, "x")), caso.reconhece) << caso.nome;
    EXPECT_FALSE(ofx::detectar(QString()));
}
