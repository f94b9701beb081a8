/*
 * Reads an OFX bank or card statement, SGML or XML, from raw bytes into records. importar_bytes
 * drives the steps: ler_declaracao finds the declared charset and where the markup starts,
 * escolher_codificacao settles the decoding, Leitor walks the markup once into a Documento, and
 * montar_extrato turns each statement into records and notices. The values of a Transacao are
 * pointers into the input, so the bytes must outlive the Documento. A bad transaction costs a
 * notice; a file without a statement, or with more than one bank account, is refused.
 */
#include "importadores/ofx.h"

#include "common/datas.h"
#include "common/valores.h"
#include "importadores/generico_tabela.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace ourivel::importadores::ofx {

namespace {

// ---------------------------------------------------------------- text

enum class Codificacao { utf8, cp1252 };

// windows-1252 differs from Latin-1 in 0x80..0x9F only. Banks that declare
// ISO-8859-1 write these too (the en dash, the euro sign), so both are read
// with this table; the five code points the table leaves out stay controls,
// which the clean-up removes.
constexpr char16_t CP1252_80_9F[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// One byte gives one UTF-16 unit, so the length is known beforehand and the loop fills the whole
// uninitialised string. Byte 0x96 takes slot 22 of the table; 0xE9 lies outside it and becomes
// U+00E9 directly.
QString de_cp1252(const char* p, qsizetype n) {
    QString s(n, Qt::Uninitialized);
    QChar* d = s.data();
    for (qsizetype i = 0; i < n; ++i) {
        const auto b = static_cast<unsigned char>(p[i]);
        d[i] = QChar(b >= 0x80 && b < 0xA0 ? CP1252_80_9F[b - 0x80] : char16_t(b));
    }
    return s;
}

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool utf8_valido(const unsigned char* p, const unsigned char* fim) {
    while (p < fim) {
        const unsigned char c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        int n = 0;
        char32_t cp = 0;
        // 0xC0 and 0xC1 could start only overlong forms, and lead bytes above 0xF4 only code
        // points past U+10FFFF, so the ranges leave them out. A continuation byte in lead position
        // fails here too.
        if (c >= 0xC2 && c <= 0xDF) {
            n = 1;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            n = 2;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            n = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        // The lead byte needs n more bytes; a sequence cut off by the end of the data is invalid,
        // and this test keeps the loop below from reading past `fim`.
        if (fim - p <= n) return false;
        for (int i = 1; i <= n; ++i) {
            if ((p[i] & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (p[i] & 0x3F);
        }
        // Catches what the lead byte alone does not show: E0 82 A9 decodes to 0xA9, which fits in
        // two bytes and is therefore overlong, and ED A0 80 decodes to the surrogate 0xD800.
        if ((n == 2 && cp < 0x800) || (n == 3 && cp < 0x10000) || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        p += n + 1;
    }
    return true;
}

// Only the file's characters are folded to upper case, so `prefixo` must be given in upper case or
// it can never match.
bool comeca_ci(const char* p, const char* fim, std::string_view prefixo) {
    if (fim - p < qsizetype(prefixo.size())) return false;
    for (size_t i = 0; i < prefixo.size(); ++i) {
        char c = p[i];
        if (c >= 'a' && c <= 'z') c = char(c - 32);
        if (c != prefixo[i]) return false;
    }
    return true;
}

// Returns null, not `fim`, when the text is not found; callers test for it.
const char* procurar(const char* p, const char* fim, std::string_view alvo) {
    const std::string_view resto(p, size_t(fim - p));
    const size_t i = resto.find(alvo);
    return i == std::string_view::npos ? nullptr : p + i;
}

// Folds ASCII letters only, so the result does not depend on the locale. The names it prepares are
// compared with upper-case constants.
QString maiusculas_ascii(std::string_view s) {
    QString r = QString::fromLatin1(s.data(), qsizetype(s.size())).trimmed();
    for (QChar& c : r)
        if (c >= u'a' && c <= u'z') c = QChar(char16_t(c.unicode() - 32));
    return r;
}

// &amp; &lt; &gt; &quot; &apos; and character references; any other "&...;"
// is kept as written, since no DTD is read that could define it.
QString decodificar_entidades(const QString& s) {
    static const std::pair<QLatin1StringView, QChar> nomes[] = {
        {QLatin1StringView("amp"), u'&'},  {QLatin1StringView("lt"), u'<'},    {QLatin1StringView("gt"), u'>'},
        {QLatin1StringView("quot"), u'"'}, {QLatin1StringView("apos"), u'\''}, {QLatin1StringView("nbsp"), QChar(0xA0)},
    };
    QString r;
    r.reserve(s.size());
    // A single pass in which replaced text is not looked at again: "&amp;lt;" becomes "&lt;" and
    // not "<".
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i] != u'&') {
            r += s[i];
            continue;
        }
        const qsizetype fim = s.indexOf(u';', i + 1);
        // The semicolon must come within 10 characters of the ampersand, which leaves room for the
        // longest code point, "&#x10FFFF;" at 9. An ampersand in ordinary text with a semicolon
        // far behind it is kept as it is.
        if (fim < 0 || fim - i > 10) {
            r += s[i];
            continue;
        }
        const QStringView nome = QStringView(s).mid(i + 1, fim - i - 1);
        bool lido = false;
        if (nome.startsWith(u'#') && nome.size() > 1) {
            const bool hex = nome.size() > 2 && (nome[1] == u'x' || nome[1] == u'X');
            bool ok = false;
            // "&#233;" is read in base 10 from the character after '#', "&#xE9;" in base 16 from
            // the one after 'x'; both give 233.
            const uint cp = nome.mid(hex ? 2 : 1).toUInt(&ok, hex ? 16 : 10);
            // Zero, surrogates and values past U+10FFFF are no characters; such a reference stays
            // in the text as written.
            if (ok && cp > 0 && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF)) {
                const char32_t c = cp;
                r += QString::fromUcs4(&c, 1);
                lido = true;
            }
        } else {
            for (const auto& [n, c] : nomes)
                if (nome.compare(n, Qt::CaseInsensitive) == 0) {
                    r += c;
                    lido = true;
                    break;
                }
        }
        // On success i moves to the semicolon and the loop's increment steps over it. Otherwise
        // just the ampersand is copied, and the characters after it follow as ordinary text.
        if (lido)
            i = fim;
        else
            r += s[i];
    }
    return r;
}

// ------------------------------------------------------- declared charset

// What the file says about its characters: OFX 1.x in its header lines
// (ENCODING and CHARSET), 2.x in the XML declaration.
struct Declaracao {
    // `nenhuma` means that the file says nothing about its characters, `desconhecida` that it
    // names something not in the table; the second makes escolher_codificacao ask the user to
    // check the accents.
    enum class Tipo { nenhuma, utf8, cp1252, ascii, desconhecida };
    Tipo tipo = Tipo::nenhuma;
    QString nome;          // as the file writes it, for the notice
    bool bom = false;      // a UTF-8 byte-order mark
    qsizetype inicio = 0;  // where the markup starts
};

Declaracao::Tipo tipo_de_nome(const QString& nome) {
    using T = Declaracao::Tipo;
    // The keys are in upper case because both callers pass names through maiusculas_ascii. The
    // Latin-1 names share the windows-1252 entry, for the reason given at the table of that code
    // page.
    static const QHash<QString, T> tipos = {
        {QStringLiteral("UTF-8"), T::utf8},       {QStringLiteral("UTF8"), T::utf8},
        {QStringLiteral("USASCII"), T::ascii},    {QStringLiteral("US-ASCII"), T::ascii},
        {QStringLiteral("ASCII"), T::ascii},      {QStringLiteral("NONE"), T::ascii},
        {QStringLiteral("1252"), T::cp1252},      {QStringLiteral("WINDOWS-1252"), T::cp1252},
        {QStringLiteral("CP1252"), T::cp1252},    {QStringLiteral("ISO-8859-1"), T::cp1252},
        {QStringLiteral("ISO8859-1"), T::cp1252}, {QStringLiteral("ISO_8859-1"), T::cp1252},
        {QStringLiteral("8859-1"), T::cp1252},    {QStringLiteral("LATIN1"), T::cp1252},
        {QStringLiteral("LATIN-1"), T::cp1252},   {QStringLiteral("ISO-LATIN-1"), T::cp1252},
    };
    return tipos.value(nome, T::desconhecida);
}

Declaracao ler_declaracao(const QByteArray& bytes) {
    using T = Declaracao::Tipo;
    Declaracao d;
    const char* ini = bytes.constData();
    const char* fim = ini + bytes.size();
    const char* p = ini;
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        d.bom = true;
        p += 3;
    }
    // Set after the byte-order mark but before any blanks. For an XML file it stays there, since
    // Leitor steps over the "<?...?>" by itself.
    d.inicio = p - ini;
    while (p < fim && (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n')) ++p;

    if (comeca_ci(p, fim, "<?XML")) {
        const char* fecho = procurar(p, fim, "?>");
        // Without a closing "?>" the view is empty, no encoding is found in it and UTF-8 is
        // assumed.
        const std::string_view decl(p, size_t((fecho ? fecho : p) - p));
        // encoding="..." or encoding='...'; absent means UTF-8.
        const size_t e = decl.find("encoding");
        d.tipo = T::utf8;
        if (e != std::string_view::npos) {
            size_t i = decl.find_first_of("\"'", e);
            if (i != std::string_view::npos) {
                // The value ends at the same kind of quote that opened it. If either quote is
                // missing, the type stays UTF-8.
                const size_t j = decl.find(decl[i], i + 1);
                if (j != std::string_view::npos) {
                    d.nome = maiusculas_ascii(decl.substr(i + 1, j - i - 1));
                    d.tipo = tipo_de_nome(d.nome);
                    // NONE is in the table for the CHARSET line of OFX 1.x; as an XML encoding it
                    // names nothing.
                    if (d.nome == QStringLiteral("NONE")) d.tipo = T::desconhecida;
                }
            }
        }
        return d;
    }
    // With neither an XML declaration nor an OFX header, the type stays `nenhuma` and the markup
    // is read from just after the byte-order mark.
    if (!comeca_ci(p, fim, "OFXHEADER")) return d;

    // Header lines "KEY:VALUE" up to the first tag.
    const char* corpo = static_cast<const char*>(std::memchr(p, '<', size_t(fim - p)));
    // The header ends at the first '<'. If there is none, `inicio` points to the end of the data,
    // so Leitor finds no markup and the import ends in the "not an OFX" message.
    const std::string_view cabecalho(p, size_t((corpo ? corpo : fim) - p));
    d.inicio = (corpo ? corpo : fim) - ini;
    QString encoding;
    QString charset;
    size_t i = 0;
    while (i < cabecalho.size()) {
        // Either line-end character ends a line. A CR LF pair therefore yields an empty line in
        // between, which has no colon and is skipped.
        size_t j = cabecalho.find_first_of("\r\n", i);
        if (j == std::string_view::npos) j = cabecalho.size();
        const std::string_view linha = cabecalho.substr(i, j - i);
        const size_t dois_pontos = linha.find(':');
        if (dois_pontos != std::string_view::npos && dois_pontos < 32) {
            const QString chave = maiusculas_ascii(linha.substr(0, dois_pontos));
            const std::string_view valor = linha.substr(dois_pontos + 1, std::min<size_t>(64, linha.size()));
            if (chave == QStringLiteral("ENCODING")) encoding = maiusculas_ascii(valor);
            if (chave == QStringLiteral("CHARSET")) charset = maiusculas_ascii(valor);
        }
        i = j + 1;
    }
    // A missing ENCODING counts as ASCII, so CHARSET decides. ENCODING:USASCII with CHARSET:1252
    // gives windows-1252, while ENCODING:UTF-8 wins whatever CHARSET says.
    const T t_encoding = encoding.isEmpty() ? T::ascii : tipo_de_nome(encoding);
    if (t_encoding == T::utf8) {
        d.tipo = T::utf8;
        d.nome = encoding;
    } else if (t_encoding == T::ascii) {
        // USASCII in the encoding, the character set in CHARSET (1252 in
        // every Brazilian bank's export).
        d.tipo = charset.isEmpty() ? T::ascii : tipo_de_nome(charset);
        d.nome = charset.isEmpty() ? encoding : charset;
    } else {
        d.tipo = T::desconhecida;
        d.nome = encoding;
    }
    return d;
}

// The decoding that reads the file right: what it declares, unless its bytes
// say otherwise. Bytes that are valid UTF-8 with accents in them are UTF-8
// whatever the header claims (Latin-1 text almost never is); bytes that are
// not valid UTF-8 are windows-1252, the only other thing Brazilian banks write.
Codificacao escolher_codificacao(const QByteArray& bytes, const Declaracao& d, QStringList& avisos) {
    using T = Declaracao::Tipo;
    const auto* ini = reinterpret_cast<const unsigned char*>(bytes.constData());
    const auto* fim = ini + bytes.size();
    // Pure ASCII reads the same in both encodings, so such a file counts as UTF-8 and brings no
    // mismatch notice, whatever it declares.
    const bool so_ascii = std::all_of(ini, fim, [](unsigned char c) { return c < 0x80; });
    const bool utf8 = so_ascii || utf8_valido(ini + (d.bom ? 3 : 0), fim);
    const Codificacao efetiva = utf8 ? Codificacao::utf8 : Codificacao::cp1252;
    // The notices cover an unknown name and a UTF-8 claim that the bytes refute. A file that
    // declares windows-1252 but holds valid UTF-8 is read as UTF-8 without a notice.
    if (d.tipo == T::desconhecida)
        avisos << QStringLiteral(
                      "O arquivo declara a codificação de caracteres '%1', que não conheço; li o texto como %2. "
                      "Confira os acentos das descrições.")
                      .arg(sanitizar_texto(d.nome, 40),
                           efetiva == Codificacao::utf8 ? QStringLiteral("UTF-8") : QStringLiteral("windows-1252"));
    else if ((d.tipo == T::utf8 || d.bom) && !utf8)
        avisos << QStringLiteral(
            "O arquivo diz estar em UTF-8, mas tem caracteres que não são UTF-8; li o texto como windows-1252. "
            "Confira os acentos das descrições.");
    return efetiva;
}

// ---------------------------------------------------------------- markup

enum class Marca : unsigned char {
    // The order matters: eh_agregado tests the range from OFX to BAL, so a new aggregate belongs
    // between these two and a new leaf after BAL. A new name also needs a row in marca_de, and a
    // new aggregate a case in pai_aceito.
    desconhecida,
    // Aggregates whose place matters.
    OFX,
    SIGNONMSGSRSV1,
    SONRS,
    STATUS,
    BANKMSGSRSV1,
    CREDITCARDMSGSRSV1,
    INVSTMTMSGSRSV1,
    STMTTRNRS,
    CCSTMTTRNRS,
    STMTRS,
    CCSTMTRS,
    BANKACCTFROM,
    CCACCTFROM,
    BANKTRANLIST,
    STMTTRN,
    PAYEE,
    BANKACCTTO,
    CCACCTTO,
    CURRENCY,
    ORIGCURRENCY,
    LEDGERBAL,
    AVAILBAL,
    BALLIST,
    BAL,
    // Leaf elements that are read.
    CODE,
    MESSAGE,
    CURDEF,
    BANKID,
    BRANCHID,
    ACCTID,
    TRNTYPE,
    DTPOSTED,
    DTUSER,
    TRNAMT,
    FITID,
    NAME,
    MEMO,
    BALAMT,
    DTASOF,
};

// An aggregate gets a frame on Leitor's stack; a known leaf hands its value to the frame on top,
// and an unknown tag is passed over.
bool eh_agregado(Marca m) {
    return m >= Marca::OFX && m <= Marca::BAL;
}

Marca marca_de(const char* ini, const char* fim) {
    // Few enough names that comparing lengths first beats hashing each tag.
    static constexpr std::pair<std::string_view, Marca> marcas[] = {
        {"OFX", Marca::OFX},
        {"SIGNONMSGSRSV1", Marca::SIGNONMSGSRSV1},
        {"SONRS", Marca::SONRS},
        {"STATUS", Marca::STATUS},
        {"BANKMSGSRSV1", Marca::BANKMSGSRSV1},
        {"CREDITCARDMSGSRSV1", Marca::CREDITCARDMSGSRSV1},
        {"INVSTMTMSGSRSV1", Marca::INVSTMTMSGSRSV1},
        {"STMTTRNRS", Marca::STMTTRNRS},
        {"CCSTMTTRNRS", Marca::CCSTMTTRNRS},
        {"STMTRS", Marca::STMTRS},
        {"CCSTMTRS", Marca::CCSTMTRS},
        {"BANKACCTFROM", Marca::BANKACCTFROM},
        {"CCACCTFROM", Marca::CCACCTFROM},
        {"BANKTRANLIST", Marca::BANKTRANLIST},
        {"STMTTRN", Marca::STMTTRN},
        {"PAYEE", Marca::PAYEE},
        {"BANKACCTTO", Marca::BANKACCTTO},
        {"CCACCTTO", Marca::CCACCTTO},
        {"CURRENCY", Marca::CURRENCY},
        {"ORIGCURRENCY", Marca::ORIGCURRENCY},
        {"LEDGERBAL", Marca::LEDGERBAL},
        {"AVAILBAL", Marca::AVAILBAL},
        {"BALLIST", Marca::BALLIST},
        {"BAL", Marca::BAL},
        {"CODE", Marca::CODE},
        {"MESSAGE", Marca::MESSAGE},
        {"CURDEF", Marca::CURDEF},
        {"BANKID", Marca::BANKID},
        {"BRANCHID", Marca::BRANCHID},
        {"ACCTID", Marca::ACCTID},
        {"TRNTYPE", Marca::TRNTYPE},
        {"DTPOSTED", Marca::DTPOSTED},
        {"DTUSER", Marca::DTUSER},
        {"TRNAMT", Marca::TRNAMT},
        {"FITID", Marca::FITID},
        {"NAME", Marca::NAME},
        {"MEMO", Marca::MEMO},
        {"BALAMT", Marca::BALAMT},
        {"DTASOF", Marca::DTASOF},
    };
    char nome[24];
    const qsizetype n = fim - ini;
    // The longest name in the table has 18 characters, so one that does not fit in the buffer
    // cannot match and is dismissed before it is copied.
    if (n <= 0 || n > qsizetype(sizeof nome)) return Marca::desconhecida;
    // Folded to upper case so that tags written in small letters match the table.
    for (qsizetype i = 0; i < n; ++i) nome[i] = (ini[i] >= 'a' && ini[i] <= 'z') ? char(ini[i] - 32) : ini[i];
    const std::string_view procurado(nome, size_t(n));
    for (const auto& [texto, marca] : marcas)
        if (texto.size() == procurado.size() && texto[0] == procurado[0] && texto == procurado) return marca;
    return Marca::desconhecida;
}

// Where each aggregate may stand. SGML files leave end tags out, so an
// aggregate that opens closes whatever stands between it and its parent: a
// second STMTTRN ends the first, LEDGERBAL ends the transaction list.
bool pai_aceito(Marca filho, Marca pai) {
    // Answers for a single parent and child; abrir asks it for each open aggregate from the
    // innermost outwards.
    switch (filho) {
        case Marca::SIGNONMSGSRSV1:
        case Marca::BANKMSGSRSV1:
        case Marca::CREDITCARDMSGSRSV1:
        case Marca::INVSTMTMSGSRSV1:
            return pai == Marca::OFX;
        case Marca::SONRS:
            return pai == Marca::SIGNONMSGSRSV1;
        case Marca::STATUS:
            return pai == Marca::SONRS || pai == Marca::STMTTRNRS || pai == Marca::CCSTMTTRNRS;
        case Marca::STMTTRNRS:
            return pai == Marca::BANKMSGSRSV1;
        case Marca::CCSTMTTRNRS:
            return pai == Marca::CREDITCARDMSGSRSV1;
        case Marca::STMTRS:
            return pai == Marca::STMTTRNRS;
        case Marca::CCSTMTRS:
            return pai == Marca::CCSTMTTRNRS;
        case Marca::BANKACCTFROM:
            return pai == Marca::STMTRS;
        case Marca::CCACCTFROM:
            return pai == Marca::CCSTMTRS;
        case Marca::BANKTRANLIST:
        case Marca::LEDGERBAL:
        case Marca::AVAILBAL:
        case Marca::BALLIST:
            return pai == Marca::STMTRS || pai == Marca::CCSTMTRS;
        case Marca::STMTTRN:
            // Directly in the statement too: some exports skip the list.
            return pai == Marca::BANKTRANLIST || pai == Marca::STMTRS || pai == Marca::CCSTMTRS;
        case Marca::PAYEE:
        case Marca::BANKACCTTO:
        case Marca::CCACCTTO:
        case Marca::CURRENCY:
        case Marca::ORIGCURRENCY:
            return pai == Marca::STMTTRN;
        case Marca::BAL:
            return pai == Marca::BALLIST;
        // OFX ends up here: it is the root and accepts no parent, so abrir takes its no-parent
        // branch for it.
        default:
            return false;
    }
}

// Dots are allowed because OFX extensions use tags with a dotted prefix. They must be read whole,
// so that marca_de finds them unknown instead of matching a part of the name.
bool caractere_de_nome(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
           c == '-' || c == ':';
}

// A leaf's value as it stands in the file, decoded only when a record is made
// of it: a statement of thousands of transactions then holds no text of its
// own until then.
struct Valor {
    // Both pointers stay null for a leaf that the transaction does not have; bytes_de and
    // decodificar then see an empty range, the same as for an empty element.
    const char* ini = nullptr;
    const char* fim = nullptr;
    bool cdata = false;
};

// A value longer than this is cut before it is decoded: a description keeps
// TAMANHO_MAXIMO_CAMPO characters anyway.
constexpr qsizetype VALOR_MAXIMO_BYTES = 64 * 1024;

bool branco_ascii(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

QString decodificar(const Valor& v, Codificacao cod) {
    const char* ini = v.ini;
    const char* fim = v.fim;
    while (ini < fim && branco_ascii(*ini)) ++ini;
    while (fim > ini && branco_ascii(fim[-1])) --fim;
    // The cut comes after trimming, so leading blanks do not use up the allowance.
    const qsizetype n = std::min<qsizetype>(fim - ini, VALOR_MAXIMO_BYTES);
    if (n == 0) return QString();
    QString s = cod == Codificacao::utf8 ? QString::fromUtf8(ini, n) : de_cp1252(ini, n);
    // Text in a CDATA section is literal, so an "&amp;" in it stays as written.
    if (!v.cdata && s.contains(u'&')) s = decodificar_entidades(s);
    // A second trim for spaces that are no ASCII blanks, such as a U+00A0 that came from "&nbsp;".
    if (s.front().isSpace() || s.back().isSpace()) s = s.trimmed();
    return s;
}

// `linha` is the line of the start tag, used in notices. The values stay raw, and TRNTYPE, dates
// and amounts are later parsed from these bytes without becoming a QString first.
struct Transacao {
    qsizetype linha = 0;
    Valor tipo{}, data{}, data_usuario{}, valor{}, fitid{}, nome{}, memo{};
};

// `cartao` is set by the tag that opened the statement, CCSTMTRS or STMTRS. Unlike those of a
// transaction, these few texts are decoded as soon as they are met.
struct Extrato {
    bool cartao = false;
    QString banco{}, agencia{}, conta{}, moeda{}, saldo{}, data_saldo{};
    std::vector<Transacao> transacoes{};
};

// tem_ofx and investimentos choose the error message when no statement was found. The last three
// fields become notices: transactions outside a statement, tags without their '>', and a file that
// ends inside a tag, a comment or a CDATA section.
struct Documento {
    Codificacao cod = Codificacao::utf8;
    std::vector<Extrato> extratos;
    QStringList avisos;
    bool tem_ofx = false;
    bool investimentos = false;
    int orfaos = 0;
    int malformadas = 0;
    bool cortado = false;
};

// One pass over the markup, SGML or XML alike: start tags, end tags and the
// text after a leaf's start tag, with a stack of the open aggregates.
class Leitor {
public:
    // Line counting starts at the first byte and not at `inicio`, so the numbers in notices
    // include the header lines and agree with a text editor.
    Leitor(const QByteArray& bytes, qsizetype inicio, Codificacao cod)
        : m_ini(bytes.constData()), m_p(m_ini + inicio), m_fim(m_ini + bytes.size()), m_marca_linha(m_ini) {
        m_doc.cod = cod;
    }

    Documento ler() {
        while (passo()) {
        }
        // Closes what the file left open; a last STMTTRN without its end tag reaches its statement
        // only through this call. The document is then moved out, so ler works once per object.
        fechar_ate(0);
        return std::move(m_doc);
    }

private:
    // The statement is kept as an index, since a pointer into `extratos` would dangle as soon as
    // that vector grew.
    struct Quadro {
        Marca marca;
        int extrato;  // the statement this aggregate belongs to, or -1
    };

    // One markup item; false at the end of the file.
    bool passo() {
        const char* lt = static_cast<const char*>(std::memchr(m_p, '<', size_t(m_fim - m_p)));
        if (!lt) return false;
        m_p = lt;
        if (m_fim - m_p < 2) return cortado();
        const char c = m_p[1];
        // The second argument is the length of the opening mark, so the search for the closing one
        // starts behind it.
        if (c == '?') return pular_ate("?>", 2);
        if (c == '!') {
            if (comeca_ci(m_p, m_fim, "<!--")) return pular_ate("-->", 4);
            // This is CDATA outside a leaf. It is skipped as a whole, so that a '<' in it is not
            // read as a tag.
            if (comeca_ci(m_p, m_fim, "<![CDATA[")) return pular_ate("]]>", 9);
            // Any other "<!" falls through these tests: '!' is no name character, so the '<' is
            // then passed over as text.
            if (comeca_ci(m_p, m_fim, "<!DOCTYPE") || comeca_ci(m_p, m_fim, "<!ENTITY") ||
                comeca_ci(m_p, m_fim, "<!ELEMENT") || comeca_ci(m_p, m_fim, "<!ATTLIST"))
                throw ArquivoInvalido(QStringLiteral(
                    "Este arquivo OFX traz uma declaração de DOCTYPE ou de entidade, que um extrato de banco não "
                    "usa -- recusado por segurança."));
        }
        const bool fecha = c == '/';
        const char* nome = m_p + 1 + (fecha ? 1 : 0);
        const char* nome_fim = nome;
        while (nome_fim < m_fim && caractere_de_nome(*nome_fim)) ++nome_fim;
        if (nome_fim == nome) {
            // A '<' that starts no tag is text.
            ++m_p;
            return true;
        }
        const char* q = nome_fim;
        while (q < m_fim && *q != '>' && *q != '<') ++q;
        // The file ends before the tag does; the tag is dropped and what was read so far is kept.
        if (q == m_fim) return cortado();
        if (*q == '<') {
            // A tag that never closes: left out, and reading goes on at the next one.
            ++m_doc.malformadas;
            m_p = q;
            return true;
        }
        // An XML empty element such as <MEMO/>. At least one name character stands before q, so
        // q[-1] is still inside the tag.
        const bool vazio = q[-1] == '/';
        const Marca m = marca_de(nome, nome_fim);
        m_p = q + 1;
        if (fecha) {
            // End tags of leaves and of unknown tags are ignored, because a leaf's value already
            // ended at the '<'.
            if (eh_agregado(m)) fechar(m);
            return true;
        }
        if (eh_agregado(m)) {
            abrir(m);
            if (vazio) fechar(m);
            return true;
        }
        if (vazio) {
            // Recorded as an empty value with both pointers at the same place.
            if (m != Marca::desconhecida) folha(m, m_p, m_p, false);
            return true;
        }
        // A leaf: its value runs to the next tag (its own end tag in XML and in
        // the SGML files that write one, which the end-tag rule then ignores).
        const char* fim_valor = static_cast<const char*>(std::memchr(m_p, '<', size_t(m_fim - m_p)));
        // The last leaf of a file that ends without another tag takes everything that is left.
        if (!fim_valor) fim_valor = m_fim;
        const char* ini_valor = m_p;
        bool cdata = false;
        // A CDATA section counts as the leaf's value only when nothing but blanks stands between
        // the tag and it, as in <MEMO> <![CDATA[a<b]]>. If other text comes first, that text is
        // the value.
        if (comeca_ci(fim_valor, m_fim, "<![CDATA[") && std::all_of(ini_valor, fim_valor, [](char ch) {
                return ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n';
            })) {
            ini_valor = fim_valor + 9;
            fim_valor = procurar(ini_valor, m_fim, "]]>");
            if (!fim_valor) return cortado();
            m_p = fim_valor + 3;
            cdata = true;
        } else {
            m_p = fim_valor;
        }
        if (m != Marca::desconhecida) folha(m, ini_valor, fim_valor, cdata);
        // The leaf's own end tag, as XML writes it, needs no lookup.
        const qsizetype tamanho_nome = nome_fim - nome;
        // The 3 stands for "</" and ">". This is a shortcut only: an end tag in other letter case
        // fails the comparison and is dropped by the next call to passo.
        if (m_fim - m_p >= tamanho_nome + 3 && m_p[0] == '<' && m_p[1] == '/' && m_p[tamanho_nome + 2] == '>' &&
            std::memcmp(m_p + 2, nome, size_t(tamanho_nome)) == 0)
            m_p += tamanho_nome + 3;
        return true;
    }

    // Leaves m_p just behind the closing mark. Without one the rest of the file belongs to the
    // unfinished item, and reading ends as cut off.
    bool pular_ate(std::string_view fecho, qsizetype depois_de) {
        const char* e = procurar(m_p + depois_de, m_fim, fecho);
        if (!e) return cortado();
        m_p = e + fecho.size();
        return true;
    }

    // Returns false in every case, so that a caller can end the pass and set the flag in a single
    // statement.
    bool cortado() {
        m_doc.cortado = true;
        return false;
    }

    // Counts just the line ends between the previous call and p, so all calls together read the
    // file once. p must not lie before the previous position; with 12 line ends before p, the
    // result is 13.
    qsizetype linha_em(const char* p) {
        m_linha += std::count(m_marca_linha, p, '\n');
        m_marca_linha = p;
        return m_linha;
    }

    void abrir(Marca m) {
        // With OFX, BANKMSGSRSV1, STMTTRNRS, STMTRS, BANKTRANLIST and STMTTRN open, a new STMTTRN
        // finds its parent at k = 4 and closes the old one alone. LEDGERBAL finds STMTRS at k = 3
        // and closes the transaction and the list.
        qsizetype k = qsizetype(m_pilha.size()) - 1;
        while (k >= 0 && !pai_aceito(m, m_pilha[size_t(k)].marca)) --k;
        if (k >= 0) {
            fechar_ate(size_t(k) + 1);
        } else {
            // No parent open: the same aggregate still open (its end tag and
            // its parent's missing) ends here; anything else nests where it is.
            fechar(m);
        }
        // Read after the closing above, when the top of the stack is the new aggregate's parent; a
        // child belongs to the statement of its parent.
        int extrato = m_pilha.empty() ? -1 : m_pilha.back().extrato;
        switch (m) {
            case Marca::OFX:
                m_doc.tem_ofx = true;
                break;
            case Marca::INVSTMTMSGSRSV1:
                m_doc.investimentos = true;
                break;
            case Marca::STMTRS:
            case Marca::CCSTMTRS:
                // The index the new statement gets in the push that follows.
                extrato = int(m_doc.extratos.size());
                m_doc.extratos.push_back(Extrato{.cartao = m == Marca::CCSTMTRS});
                break;
            case Marca::STMTTRNRS:
            case Marca::CCSTMTTRNRS:
                // A new response starts outside any statement, even when missing end tags leave it
                // nested in the previous one. Transactions met before its STMTRS count as orphans
                // instead of joining the wrong account.
                extrato = -1;
                break;
            case Marca::STMTTRN:
                m_transacao = Transacao{.linha = linha_em(m_p)};
                break;
            case Marca::STATUS:
                // Emptied at each STATUS, so a code or message from an earlier one cannot show up
                // in a later notice.
                m_status_codigo.clear();
                m_status_mensagem.clear();
                break;
            default:
                break;
        }
        m_pilha.push_back({m, extrato});
    }

    // Closes the innermost open aggregate of this kind with everything above it. An end tag that
    // matches nothing open changes nothing.
    void fechar(Marca m) {
        for (size_t i = m_pilha.size(); i-- > 0;)
            if (m_pilha[i].marca == m) {
                fechar_ate(i);
                return;
            }
    }

    // Pops every aggregate from the top down to `tamanho` entries.
    void fechar_ate(size_t tamanho) {
        while (m_pilha.size() > tamanho) {
            const Quadro q = m_pilha.back();
            // Popped before it is handled, so that the top of the stack below is the parent of the
            // aggregate being closed.
            m_pilha.pop_back();
            // A transaction is stored when it closes, because its leaves are collected in
            // m_transacao up to then.
            if (q.marca == Marca::STMTTRN) {
                if (q.extrato >= 0)
                    m_doc.extratos[size_t(q.extrato)].transacoes.push_back(std::move(m_transacao));
                else
                    ++m_doc.orfaos;
                m_transacao = Transacao{};
            } else if (q.marca == Marca::STATUS && !m_pilha.empty() &&
                       (m_pilha.back().marca == Marca::STMTTRNRS || m_pilha.back().marca == Marca::CCSTMTTRNRS) &&
                       !m_status_codigo.isEmpty() && m_status_codigo != QStringLiteral("0")) {
                // Reached only for the status of a statement response; the sign-on status under
                // SONRS is not reported, and code 0 means success. Both texts come from the file
                // and are shortened before they are shown.
                const QString codigo = sanitizar_texto(m_status_codigo, 20);
                const QString mensagem = sanitizar_texto(m_status_mensagem, 200);
                m_doc.avisos
                    << (mensagem.isEmpty()
                            ? QStringLiteral("O banco informou um problema no extrato (código %1).").arg(codigo)
                            : QStringLiteral("O banco informou um problema no extrato (código %1): %2")
                                  .arg(codigo, mensagem));
            }
        }
    }

    void folha(Marca m, const char* ini, const char* fim, bool cdata) {
        if (m_pilha.empty()) return;
        const Quadro& q = m_pilha.back();
        Extrato* e = q.extrato >= 0 ? &m_doc.extratos[size_t(q.extrato)] : nullptr;
        const Valor bruto{ini, fim, cdata};
        const auto valor = [&] { return decodificar(bruto, m_doc.cod); };
        // Chosen by the aggregate on top of the stack, so that an ACCTID inside BANKACCTTO, the
        // account of the other party, is not taken for the statement's own. A leaf that occurs
        // twice keeps its last value.
        switch (q.marca) {
            case Marca::STMTTRN: {
                Transacao& t = m_transacao;
                switch (m) {
                    case Marca::TRNTYPE:
                        t.tipo = bruto;
                        break;
                    case Marca::DTPOSTED:
                        t.data = bruto;
                        break;
                    case Marca::DTUSER:
                        t.data_usuario = bruto;
                        break;
                    case Marca::TRNAMT:
                        t.valor = bruto;
                        break;
                    case Marca::FITID:
                        t.fitid = bruto;
                        break;
                    case Marca::NAME:
                        t.nome = bruto;
                        break;
                    case Marca::MEMO:
                        t.memo = bruto;
                        break;
                    default:
                        break;
                }
                break;
            }
            case Marca::PAYEE:
                // The payee's name fills in when the transaction has none. The stored name is
                // decoded for the test, so one made of blanks counts as missing; a NAME that
                // follows directly in the transaction replaces the payee's.
                if (m == Marca::NAME && decodificar(m_transacao.nome, m_doc.cod).isEmpty()) m_transacao.nome = bruto;
                break;
            case Marca::BANKACCTFROM:
            case Marca::CCACCTFROM:
                if (!e) break;
                if (m == Marca::BANKID) e->banco = valor();
                if (m == Marca::BRANCHID) e->agencia = valor();
                if (m == Marca::ACCTID) e->conta = valor();
                break;
            case Marca::STMTRS:
            case Marca::CCSTMTRS:
                if (e && m == Marca::CURDEF) e->moeda = valor();
                break;
            case Marca::LEDGERBAL:
                // Only the ledger balance is read. The BALAMT of AVAILBAL ends in the default
                // branch, so the available balance cannot overwrite it.
                if (e && m == Marca::BALAMT) e->saldo = valor();
                if (e && m == Marca::DTASOF) e->data_saldo = valor();
                break;
            case Marca::STATUS:
                if (m == Marca::CODE) m_status_codigo = valor();
                if (m == Marca::MESSAGE) m_status_mensagem = valor();
                break;
            default:
                break;
        }
    }

    const char* m_ini;
    const char* m_p;
    const char* m_fim;
    // The position up to which line ends are already counted in m_linha; linha_em moves both
    // together.
    const char* m_marca_linha;
    qsizetype m_linha = 1;
    std::vector<Quadro> m_pilha;
    // The transaction being filled, moved into its statement when its frame is popped.
    Transacao m_transacao;
    QString m_status_codigo, m_status_mensagem;
    Documento m_doc;
};

// ------------------------------------------------------------- records

// Dates and amounts are read straight from the file's bytes: both are ASCII
// in every OFX, and a statement has one of each per transaction.
std::string_view aparar(std::string_view t) {
    while (!t.empty() && branco_ascii(t.front())) t.remove_prefix(1);
    while (!t.empty() && branco_ascii(t.back())) t.remove_suffix(1);
    return t;
}

bool digito_ascii(char c) {
    return c >= '0' && c <= '9';
}

QString data_de_bytes(std::string_view texto) {
    const std::string_view t = aparar(texto);
    // The hyphenated form uses its first ten characters; a time behind them is ignored.
    if (t.size() >= 10 && t[4] == '-' && t[7] == '-') return data_de_iso(QString::fromLatin1(t.data(), 10));
    if (t.size() < 8 || !std::all_of(t.begin(), t.begin() + 8, digito_ascii)) return QString();
    // After the day: an optional time (digits, fraction), blanks and a zone in brackets.
    size_t i = 8;
    while (i < t.size() && digito_ascii(t[i])) ++i;
    // hhmmss has six digits; a longer run means that this is no date and time.
    if (i - 8 > 6) return QString();
    if (i < t.size() && t[i] == '.') {
        ++i;
        while (i < t.size() && digito_ascii(t[i])) ++i;
    }
    while (i < t.size() && branco_ascii(t[i])) ++i;
    // What is left must be a zone in brackets. In "20260305120000[-3:BRT]" the digits end at
    // position 14, the bracket follows and the result is 2026-03-05; the zone is not applied, so
    // the day stays as the bank wrote it.
    if (i < t.size() && (t[i] != '[' || t.back() != ']')) return QString();
    const auto numero = [&](size_t de, size_t n) {
        int v = 0;
        for (size_t k = de; k < de + n; ++k) v = v * 10 + (t[k] - '0');
        return v;
    };
    return data_iso_valida(numero(0, 4), numero(4, 2), numero(6, 2));
}

std::optional<double> valor_de_bytes(std::string_view texto) {
    std::string_view t = aparar(texto);
    bool negativo = false;
    if (!t.empty() && (t[0] == '-' || t[0] == '+')) {
        negativo = t[0] == '-';
        // Trimmed again, so that a blank between the sign and the digits is accepted.
        t = aparar(t.substr(1));
    }
    // With both marks the last one is the decimal mark and the other groups
    // thousands; a comma alone is the decimal mark.
    const size_t virgula = t.rfind(',');
    const size_t ponto = t.rfind('.');
    char decimal = '.';
    char grupo = 0;
    // "1.234,56" has its comma last, so the point groups and the result is 1234.56; "1,234.56" is
    // read the other way round to the same number. A point alone is a decimal mark, so "1.234" is
    // a little over one.
    if (virgula != std::string_view::npos && ponto != std::string_view::npos) {
        decimal = virgula > ponto ? ',' : '.';
        grupo = decimal == ',' ? '.' : ',';
    } else if (virgula != std::string_view::npos) {
        decimal = ',';
    }
    // The leading zero gives ",50" a digit before its mark, so it is handed over as "0.50"; n
    // starts at 1 to keep that zero.
    char numero[64] = {'0'};
    size_t n = 1;
    bool tem_decimal = false;
    bool tem_digito = false;
    for (const char c : t) {
        // A number too long for the buffer is refused, since cutting it would change its value.
        if (n + 1 >= sizeof numero) return std::nullopt;
        if (c == grupo) continue;
        if (c == decimal) {
            // A second decimal mark makes the text ambiguous, as in "1,234,567", where commas
            // stand alone and are not taken as grouping.
            if (tem_decimal) return std::nullopt;
            tem_decimal = true;
            numero[n++] = '.';
        } else if (digito_ascii(c)) {
            tem_digito = true;
            numero[n++] = c;
        } else {
            return std::nullopt;
        }
    }
    if (!tem_digito) return std::nullopt;
    double v = 0.0;
    // from_chars ignores the locale, and the fixed format takes no exponent. The whole buffer must
    // be consumed, and valor_no_limite must accept the result.
    const auto [fim, erro] = std::from_chars(numero, numero + n, v, std::chars_format::fixed);
    if (erro != std::errc() || fim != numero + n || !valor_no_limite(v)) return std::nullopt;
    return negativo ? -v : v;
}

// Lets the two public converters reuse the byte parsers. A character outside ASCII has no place in
// a date or an amount, so it gives nothing instead of being replaced.
std::optional<std::string> ascii_de(QStringView texto) {
    std::string r;
    r.reserve(size_t(texto.size()));
    for (const QChar c : texto) {
        if (c.unicode() >= 0x80) return std::nullopt;
        r += char(c.unicode());
    }
    return r;
}

std::string_view bytes_de(const Valor& v) {
    return std::string_view(v.ini, size_t(v.fim - v.ini));
}

// "saldo" and "saldo anterior" match, "saldos" does not: the character after the word must be
// neither a letter nor a digit. The text has to be normalised beforehand.
bool eh_linha_de_saldo(const QString& normalizada) {
    return normalizada.startsWith(QStringLiteral("saldo")) &&
           (normalizada.size() == 5 || !normalizada[5].isLetterOrNumber());
}

// Masks and separators are dropped, so "XXXX-XXXX-1234" gives "1234". With fewer than four digits
// the cleaned account text is used as a name instead.
QString ultimos_digitos_do_cartao(const QString& conta) {
    QString digitos;
    for (const QChar c : conta)
        if (eh_digito(c)) digitos += c;
    return digitos.size() >= 4 ? digitos.right(4) : sanitizar_texto(conta, 40);
}

// The category of a bank line that no keyword of its description explains,
// from the kind of transaction the bank gave it; empty for the kinds that say
// nothing more than the sign does.
QString categoria_do_tipo(const std::string& t, double valor) {
    // The sign matters for interest and transfers only; the other kinds have one category each.
    // Kinds not listed give an empty string, and montar_extrato then marks the record as not
    // identified.
    if (t == "INT") return valor >= 0 ? QStringLiteral("Rendimento") : QStringLiteral("Juros/encargo");
    if (t == "DIV") return QStringLiteral("Rendimento");
    if (t == "FEE" || t == "SRVCHG") return QStringLiteral("Tarifa/mensalidade");
    if (t == "ATM" || t == "CASH") return QStringLiteral("Saque");
    if (t == "DEP" || t == "DIRECTDEP") return QStringLiteral("Crédito em conta");
    if (t == "XFER")
        return valor >= 0 ? QStringLiteral("Transferência recebida") : QStringLiteral("Transferência enviada");
    if (t == "DIRECTDEBIT" || t == "REPEATPMT") return QStringLiteral("Débito automático");
    if (t == "CHECK") return QStringLiteral("Cheque");
    if (t == "PAYMENT") return QStringLiteral("Pagamento");
    return QString();
}

// TRNTYPE in upper case, straight from the bytes (a short ASCII word).
std::string tipo_de(const Valor& v) {
    // Sixteen bytes are enough, the longest kind compared being DIRECTDEBIT with 11.
    std::string t(aparar(bytes_de(v)).substr(0, 16));
    for (char& c : t)
        if (c >= 'a' && c <= 'z') c = char(c - 32);
    return t;
}

const QString NAO_IDENTIFICADO = QStringLiteral("Lançamento não identificado");

// Shared by all statements of one file, so the repeat counts, the record limit and the final
// notices cover the file as a whole.
struct Montagem {
    ResultadoImportacao& r;
    Codificacao cod;
    QHash<QString, int> fitids{};  // account and FITID -> times seen
    int nao_identificados = 0;
    bool truncado = false;
};

// The duplicate key: the account and the bank's id of the transaction. A FITID
// the bank repeats within one account (some exports do) gets the occurrence
// number, so two different transactions never share a key.
QString chave(Montagem& mt, const QString& conta, const QString& fitid, const QString& descricao, const QString& data,
              double valor, int& repetidos) {
    // Without an id from the bank, the key is made from the content: account, description, date
    // and signed value.
    if (fitid.isEmpty()) return gerar_origem_import_id(FONTE, conta, descricao, data, valor, 1, 1);
    QString base = QStringLiteral("ofx|") + conta + u'|' + fitid;
    // The first occurrence keeps the plain text "ofx|account|id" and the second gets "|2" at the
    // end. The numbers follow the order in the file.
    const int vez = ++mt.fitids[base];
    if (vez > 1) {
        base += u'|' + QString::number(vez);
        ++repetidos;
    }
    return sha256_hex(base, 24);
}

void montar_extrato(Montagem& mt, const Extrato& e) {
    ResultadoImportacao& r = mt.r;
    const QString conta = _conta_da_chave(e.cartao, e.banco, e.agencia, e.conta);
    const QString nome_conta = e.conta.isEmpty() ? QStringLiteral("sem número") : sanitizar_texto(e.conta, 40);
    const QString cartao = e.cartao ? ultimos_digitos_do_cartao(e.conta) : QString();
    // A statement without CURDEF passes without a notice; the comparison with BRL ignores letter
    // case.
    const QString moeda = e.moeda.trimmed().toUpper();
    if (!moeda.isEmpty() && moeda != QStringLiteral("BRL"))
        r.avisos
            << QStringLiteral(
                   "O extrato %1 %2 está na moeda '%3'; os valores entraram como vieram, sem conversão para reais.")
                   .arg(e.cartao ? QStringLiteral("do cartão") : QStringLiteral("da conta"), nome_conta,
                        sanitizar_texto(moeda, 10));
    int repetidos = 0;
    for (const Transacao& t : e.transacoes) {
        // The records of earlier statements count as well. The flag is set only when another
        // transaction is waiting, so a file that ends exactly at the limit is not reported as cut.
        if (r.lancamentos.size() >= size_t(LINHAS_MAXIMAS)) {
            mt.truncado = true;
            return;
        }
        const auto texto = [&](const Valor& v) { return decodificar(v, mt.cod); };
        // DTUSER stands in only when DTPOSTED is blank. A DTPOSTED that is present but unreadable
        // is reported with its own text.
        const Valor& data_bruta = aparar(bytes_de(t.data)).empty() ? t.data_usuario : t.data;
        const QString data = data_de_bytes(bytes_de(data_bruta));
        if (data.isEmpty()) {
            r.avisos << (aparar(bytes_de(data_bruta)).empty()
                             ? QStringLiteral("Linha %1: lançamento sem data, ignorado.").arg(t.linha)
                             : QStringLiteral("Linha %1: data '%2' não reconhecida, lançamento ignorado.")
                                   .arg(t.linha)
                                   .arg(sanitizar_texto(texto(data_bruta), 40)));
            continue;
        }
        const std::optional<double> lido = valor_de_bytes(bytes_de(t.valor));
        if (!lido) {
            r.avisos << (aparar(bytes_de(t.valor)).empty()
                             ? QStringLiteral("Linha %1: lançamento sem valor, ignorado.").arg(t.linha)
                             : QStringLiteral("Linha %1: valor '%2' não reconhecido, lançamento ignorado.")
                                   .arg(t.linha)
                                   .arg(sanitizar_texto(texto(t.valor), 40)));
            continue;
        }
        const double valor = *lido;
        QString descricao = sanitizar_texto(_juntar_descricao(texto(t.nome), texto(t.memo)));
        if (descricao.isEmpty()) descricao = QStringLiteral("Lançamento");
        // Normalised only where it decides something: most card purchases need it nowhere.
        QString normalizada;
        // Fills `normalizada` on first use and returns the same text afterwards, so the
        // normalisation runs at most once for a description that does not normalise to nothing.
        const auto normal = [&]() -> const QString& {
            if (normalizada.isEmpty()) normalizada = normalizar(descricao);
            return normalizada;
        };
        // The plain prefix test comes first and spares other lines the normalisation. A balance
        // taken as a transaction would add the whole account balance to the movements.
        if (descricao.startsWith(QLatin1StringView("saldo"), Qt::CaseInsensitive) && eh_linha_de_saldo(normal())) {
            r.avisos << QStringLiteral("Linha %1: '%2' é uma linha de saldo, não um lançamento -- ignorada.")
                            .arg(t.linha)
                            .arg(cortar_caracteres(descricao, 60));
            continue;
        }
        // Tested after the balance rule, so a balance line of zero is reported as a balance line.
        if (valor == 0.0) {
            r.avisos << QStringLiteral("Linha %1: '%2' tem valor zero, ignorado.")
                            .arg(t.linha)
                            .arg(cortar_caracteres(descricao, 60));
            continue;
        }
        // The key is computed here from the full description and the signed value, before the card
        // branch takes the instalment mark and the sign away. Changing what goes into it would
        // give the same transaction another key on a later import. Rows refused above do not
        // advance the repeat count.
        Lancamento l{.tipo = TIPO_MOVIMENTACAO,
                     .descricao = descricao,
                     .valor = valor,
                     .data = data,
                     .fonte = FONTE,
                     .cartao_nome = cartao,
                     .origem_import_id = chave(mt, conta, texto(t.fitid), descricao, data, valor, repetidos)};
        if (e.cartao) {
            // On a card, money out is a purchase: -120.00 becomes an expense of 120.00. Money in
            // keeps its sign and its movement type and counts against the invoice.
            if (valor < 0) {
                const Parcela p = extrair_parcela(descricao);
                l.tipo = TIPO_DESPESA;
                l.descricao = p.titulo;
                l.valor = std::abs(valor);
                l.parcelado = p.total > 1;
                l.parcela_atual = p.atual;
                l.parcelas_total = p.total;
            } else {
                // The words are searched for in the normalised text, so "Devolução" is found
                // without its accents.
                const bool estorno = normal().contains(QStringLiteral("estorno")) ||
                                     normal().contains(QStringLiteral("reembolso")) ||
                                     normal().contains(QStringLiteral("devolucao"));
                l.categoria = estorno ? QStringLiteral("Crédito/estorno") : QStringLiteral("Pagamento de fatura");
                l.abate_fatura = true;
            }
        } else {
            const std::string tipo = tipo_de(t.tipo);
            // A point-of-sale debit is a purchase whatever its description says.
            const bool no_caixa = valor < 0 && tipo == "POS";
            const QString categoria = no_caixa ? QString() : generico_tabela::_classificar(normal()).categoria;
            // Only money leaving the account can be a purchase. A positive line whose description
            // is classed as one stays a movement under that category.
            const bool compra_no_debito = no_caixa || (valor < 0 && (categoria == QStringLiteral("Compra no débito") ||
                                                                     categoria == QStringLiteral("Compra")));
            if (compra_no_debito) {
                // Money that already left the account for a purchase: an
                // expense already paid, as in every statement importer.
                l.tipo = TIPO_DESPESA;
                l.valor = std::abs(valor);
                l.pago = true;
            } else {
                // The description decides first, then the bank's kind of transaction. What neither
                // explains is counted, and importar_bytes gives one notice for all of them.
                l.categoria = categoria.isEmpty() ? categoria_do_tipo(tipo, valor) : categoria;
                if (l.categoria.isEmpty()) {
                    l.categoria = NAO_IDENTIFICADO;
                    ++mt.nao_identificados;
                }
            }
        }
        r.lancamentos.push_back(completar_lancamento(std::move(l)));
    }
    if (repetidos > 0)
        r.avisos << QStringLiteral(
                        "%1 lançamento(s) %2 %3 repetem o identificador (FITID) de outro do mesmo arquivo; entraram "
                        "todos, cada um com chave própria -- confira se não são o mesmo lançamento em dobro.")
                        .arg(repetidos)
                        .arg(e.cartao ? QStringLiteral("do cartão") : QStringLiteral("da conta"), nome_conta);
    // The balance is shown as a notice and creates no record. An amount that cannot be read gives
    // no notice, while an unreadable date is just left out of the sentence.
    if (!e.cartao && !e.saldo.isEmpty()) {
        const std::optional<double> saldo = _converter_valor(e.saldo);
        const QString data = _converter_data(e.data_saldo);
        if (saldo)
            r.avisos << (data.isEmpty() ? QStringLiteral("Saldo informado pelo banco para a conta %1: %2.")
                                              .arg(nome_conta, dinheiro(*saldo))
                                        : QStringLiteral("Saldo informado pelo banco para a conta %1 em %2: %3.")
                                              .arg(nome_conta, iso_para_br(data), dinheiro(*saldo)));
    }
}

}  // namespace

QString _converter_data(QStringView texto) {
    const std::optional<std::string> ascii = ascii_de(texto);
    return ascii ? data_de_bytes(*ascii) : QString();
}

std::optional<double> _converter_valor(QStringView texto) {
    const std::optional<std::string> ascii = ascii_de(texto);
    return ascii ? valor_de_bytes(*ascii) : std::nullopt;
}

QString _juntar_descricao(const QString& nome, const QString& memo) {
    const QString n = nome.trimmed();
    const QString m = memo.trimmed();
    if (n.isEmpty()) return m;
    if (m.isEmpty()) return n;
    // Banks often repeat the name at the start of the memo. "PIX" with "Pix recebido" gives the
    // memo alone, and "Mercado" with "Compra" gives "Mercado - Compra". Normalised text serves for
    // comparing only; the original wording is returned.
    const QString nn = normalizar(n);
    const QString mn = normalizar(m);
    if (mn.startsWith(nn)) return m;
    if (nn.startsWith(mn)) return n;
    return n + QStringLiteral(" - ") + m;
}

// Makes one account give one key however the bank punctuates it: bank "0099", branch "0001-9" and
// account "12345-6" give "99/19/123456". Leading zeros go from bank and branch but stay in the
// account number. A card is identified by its number alone.
QString _conta_da_chave(bool cartao, const QString& banco, const QString& agencia, const QString& conta) {
    const auto alfanumerico = [](const QString& s) {
        QString r;
        for (const QChar c : s)
            if (eh_digito(c) || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z')) r += c.toUpper();
        return r;
    };
    const auto sem_zeros = [&](const QString& s) {
        QString r = alfanumerico(s);
        // Stops before the last character, so "000" becomes "0" and not an empty text.
        qsizetype i = 0;
        while (i + 1 < r.size() && r[i] == u'0') ++i;
        return r.mid(i);
    };
    if (cartao) return alfanumerico(conta);
    return sem_zeros(banco) + u'/' + sem_zeros(agencia) + u'/' + alfanumerico(conta);
}

bool detectar(const QString& caminho) {
    // Goes by the extension without opening the file; whether the content is OFX is found out by
    // importar_bytes.
    return !caminho.isEmpty() && EXTENSOES_PERMITIDAS.contains(extensao_de(caminho).toLower());
}

// `nome` is used only to label the result, so the bytes need not come from a file on disk.
ResultadoImportacao importar_bytes(const QByteArray& bytes, const QString& nome) {
    ResultadoImportacao r{.fonte = FONTE, .arquivo = nome};
    const Declaracao declaracao = ler_declaracao(bytes);
    QStringList avisos_texto;
    const Codificacao cod = escolher_codificacao(bytes, declaracao, avisos_texto);
    Documento doc = Leitor(bytes, declaracao.inicio, cod).ler();

    // From the most general cause to the most specific: no OFX at all, investments only, then an
    // OFX without either kind of statement.
    if (doc.extratos.empty()) {
        if (!doc.tem_ofx)
            throw ArquivoInvalido(
                QStringLiteral("Este arquivo não parece ser um extrato OFX -- não encontrei a marca <OFX> nem um "
                               "extrato de conta ou de cartão."));
        if (doc.investimentos)
            throw ArquivoInvalido(
                QStringLiteral("Este arquivo OFX só tem extrato de investimentos, que esta importação não lê -- "
                               "exporte o extrato da conta ou a fatura do cartão."));
        throw ArquivoInvalido(
            QStringLiteral("Não encontrei extrato de conta (BANKMSGSRSV1) nem de cartão (CREDITCARDMSGSRSV1) neste "
                           "arquivo OFX."));
    }
    // The screen puts every movement of a confirmation into one account.
    QStringList contas;
    // Compared through the normalised key, so two statements of one account count once even if the
    // branch is written "0001" in one and "1" in the other. Cards are skipped: they may come along
    // with one account.
    QSet<QString> vistas;
    for (const Extrato& e : doc.extratos) {
        if (e.cartao) continue;
        const QString id = _conta_da_chave(false, e.banco, e.agencia, e.conta);
        if (vistas.contains(id)) continue;
        vistas.insert(id);
        contas << (e.conta.isEmpty() ? QStringLiteral("sem número") : sanitizar_texto(e.conta, 40));
    }
    if (contas.size() > 1)
        throw ArquivoInvalido(
            QStringLiteral("Este arquivo OFX traz extratos de %1 contas (%2), e cada importação grava o extrato de "
                           "uma conta só. Baixe no banco um arquivo para cada conta e importe um de cada vez.")
                .arg(contas.size())
                .arg(contas.join(QStringLiteral(", "))));

    // Encoding notices go first, then those of the markup; the ones about single transactions
    // follow from montar_extrato.
    r.avisos << avisos_texto << doc.avisos;
    if (doc.cortado)
        r.avisos << QStringLiteral(
            "O arquivo termina no meio de uma marca (falta o '>' que a fecha); li o que vinha "
            "antes dela.");
    if (doc.malformadas > 0)
        r.avisos << QStringLiteral("%1 marca(s) sem o '>' que as fecha foram ignoradas.").arg(doc.malformadas);
    if (doc.orfaos > 0)
        r.avisos << QStringLiteral("%1 lançamento(s) fora de um extrato de conta ou de cartão foram ignorados.")
                        .arg(doc.orfaos);

    Montagem mt{r, doc.cod};
    size_t transacoes = 0;
    for (const Extrato& e : doc.extratos) transacoes += e.transacoes.size();
    // Capped at the record limit, so a file with a huge number of transactions does not make these
    // tables reserve more than can be used.
    mt.fitids.reserve(qsizetype(std::min<size_t>(transacoes, LINHAS_MAXIMAS)));
    r.lancamentos.reserve(std::min<size_t>(transacoes, LINHAS_MAXIMAS));
    for (const Extrato& e : doc.extratos) {
        montar_extrato(mt, e);
        if (mt.truncado) break;
    }
    if (mt.truncado) r.avisos << QStringLiteral("Arquivo truncado em 50.000 lançamentos por segurança.");
    if (mt.nao_identificados > 0)
        r.avisos << QStringLiteral(
                        "%1 lançamento(s) do extrato entraram como \"Lançamento não identificado\" -- nem a descrição "
                        "nem o tipo do lançamento no OFX dizem o que são. Dá pra confirmar assim mesmo e categorizar "
                        "depois.")
                        .arg(mt.nao_identificados);
    const bool sem_transacoes =
        std::all_of(doc.extratos.begin(), doc.extratos.end(), [](const Extrato& e) { return e.transacoes.empty(); });
    if (sem_transacoes) r.avisos << QStringLiteral("O arquivo OFX tem o extrato, mas nenhum lançamento nele.");
    return r;
}

ResultadoImportacao importar(const QString& caminho) {
    validar_arquivo_generico(caminho, EXTENSOES_PERMITIDAS);
    // Read as raw bytes and not as text, because the encoding is settled only after the header has
    // been looked at.
    return importar_bytes(ler_arquivo(caminho), caminho);
}

Importador importador() {
    return {FONTE, EXTENSOES_PERMITIDAS, &detectar, &importar};
}

}  // namespace ourivel::importadores::ofx
