/*
 * Turns an outside bank file into the pieces of an import record: file checks, text, amounts,
 * dates and stable ids. Recognition and import read separately: the detection functions look at a
 * bounded start of the file and answer nullopt or false on failure, while
 * validar_arquivo_generico, ler_arquivo and ler_texto throw ArquivoInvalido. Text then passes
 * through sanitizar, whose key form is meant for completar_lancamento, which builds the id strings
 * and hashes them with sha256_hex. Instalment numbers must be settled before that call, since the
 * ids hash them. Apart from constant tables and a compiled pattern, the only state kept between
 * calls is the SHA-256 algorithm and one digest context per thread.
 */
#include "importadores/base.h"

#include "common/csv.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <openssl/evp.h>
#include <openssl/sha.h>
#include <zip.h>

#include <algorithm>
#include <charconv>
#include <memory>

namespace ourivel::importadores {

namespace {

// The text belongs to the zip_error_t, so it is copied into a QString before zip_error_fini
// releases it.
QString mensagem_zip(int codigo) {
    zip_error_t erro;
    zip_error_init_with_code(&erro, codigo);
    const QString texto = QString::fromUtf8(zip_error_strerror(&erro));
    zip_error_fini(&erro);
    return texto;
}

// Printable in the sense of the key's clean-up: everything but controls (the
// tab excepted), format characters, surrogates, private use, unassigned code
// points and separators other than the plain space.
bool imprimivel(char32_t c) {
    // The plain space is itself of category Separator_Space, and the tab is a control, so both
    // must be let through before the switch would refuse them.
    if (c == U'\t' || c == U' ') return true;
    switch (QChar::category(c)) {
        case QChar::Other_Control:
        case QChar::Other_Format:
        case QChar::Other_Surrogate:
        case QChar::Other_PrivateUse:
        case QChar::Other_NotAssigned:
        case QChar::Separator_Line:
        case QChar::Separator_Paragraph:
        case QChar::Separator_Space:
            return false;
        default:
            return true;
    }
}

// The characters that, removed, would glue two words together: the shown text
// turns them into a space instead.
bool separador(char32_t c) {
    if (c == U'\t' || c == U' ') return false;
    switch (QChar::category(c)) {
        case QChar::Separator_Line:
        case QChar::Separator_Paragraph:
        case QChar::Separator_Space:
            return true;
        case QChar::Other_Control:
            // Line feed, carriage return and the other controls that count as white space separate
            // words; a control such as NUL does not, and simply disappears from both forms.
            return QChar::isSpace(c);
        default:
            return false;
    }
}

void acrescentar(QString& s, char32_t c) {
    if (QChar::requiresSurrogates(c)) {
        s += QChar(QChar::highSurrogate(c));
        s += QChar(QChar::lowSurrogate(c));
    } else {
        s += QChar(char16_t(c));
    }
}

// Code points of a text; a lone surrogate comes back as itself, so the
// printable test removes it.
template <typename F>
void por_ponto_de_codigo(const QString& s, F&& f) {
    // A valid surrogate pair is handed over as one code point and the index then skips its second
    // half; a high surrogate at the very end of the text falls to the else branch, so nothing is
    // read past the end.
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        if (c.isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate()) {
            f(QChar::surrogateToUcs4(c, s[i + 1]));
            ++i;
        } else {
            f(char32_t(c.unicode()));
        }
    }
}

// "-", optional blanks, then only digits, points and commas: a negative amount,
// which needs no protection from being read as a formula.
bool numero_negativo(const QString& s) {
    // "- 1.250,75" passes and stays as it is, while "-1+2" or a lone "-" fails and gets the
    // apostrophe in finalizar. Only the characters are tested, not whether they form a readable
    // amount.
    if (!s.startsWith(u'-')) return false;
    qsizetype i = 1;
    while (i < s.size() && s[i].isSpace()) ++i;
    if (i == s.size()) return false;
    for (; i < s.size(); ++i)
        if (!eh_digito(s[i]) && s[i] != u'.' && s[i] != u',') return false;
    return true;
}

// Trimming, the formula apostrophe and the cut, the same for both forms.
QString finalizar(QString s, int max_len) {
    // Trimming comes first so that a blank in front cannot hide a leading "=". The cut comes last
    // so that the apostrophe counts towards max_len: "=A1" cut to 3 becomes "'=A".
    s = s.trimmed();
    if (!s.isEmpty()) {
        const QChar c = s[0];
        if ((c == u'=' || c == u'+' || c == u'-' || c == u'@') && !numero_negativo(s)) s.prepend(u'\'');
    }
    return cortar_caracteres(s, max_len);
}

// Digits with at most one point; nothing for anything else.
std::optional<double> ler_decimal_ascii(std::string ascii) {
    // The cap bounds the work on very long cells. It does not by itself promise a finite result: a
    // number of 350 nines passes here, and from_chars then reports it as out of range, which gives
    // nullopt.
    if (ascii.empty() || ascii.size() > 400) return std::nullopt;
    bool ponto = false;
    bool digito = false;
    for (const char c : ascii) {
        if (c >= '0' && c <= '9')
            digito = true;
        else if (c == '.' && !ponto)
            ponto = true;
        else
            return std::nullopt;
    }
    if (!digito) return std::nullopt;
    // ".5" is converted as "0.5". The string was taken by value, so the caller's text does not
    // change.
    if (ascii.front() == '.') ascii.insert(ascii.begin(), '0');
    double v = 0.0;
    const auto [fim, erro] = std::from_chars(ascii.data(), ascii.data() + ascii.size(), v, std::chars_format::fixed);
    // Both tests are needed: the error code catches overflow, and the end pointer makes sure the
    // whole text was consumed rather than a leading part of it.
    if (erro != std::errc() || fim != ascii.data() + ascii.size()) return std::nullopt;
    return v;
}

// Lower case, at once for Latin-1, through Qt's full case mapping otherwise.
QString minusculas(QString s) {
    // The first character above U+00FF hands the whole string to Qt. The letters lowered before it
    // are already small, so lowering them again changes nothing.
    for (QChar& c : s) {
        const char16_t u = c.unicode();
        if (u > 0xFF) return std::move(s).toLower();
        // Latin-1 capitals (À to Þ, not the multiplication sign) are 32 below
        // their small letters, as the ASCII ones.
        if ((u >= u'A' && u <= u'Z') || (u >= 0xC0 && u <= 0xDE && u != 0xD7)) c = QChar(char16_t(u + 32));
    }
    return s;
}

QString texto_de(const QVariant& valor) {
    if (valor.isNull() || !valor.isValid()) return QString();
    return valor.toString();
}

}  // namespace

// Ids already present are kept, so calling this twice is harmless. Card name, description and
// instalment numbers must be final beforehand, and for origem_import_id the date and amount too,
// because a later change does not recompute the hash.
Lancamento completar_lancamento(Lancamento l, const QString& descricao_chave) {
    const QString& descricao = descricao_chave.isEmpty() ? l.descricao : descricao_chave;
    if (l.origem_import_id.isEmpty())
        l.origem_import_id = gerar_origem_import_id(l.fonte, l.cartao_nome, descricao, l.data, l.valor, l.parcela_atual,
                                                    l.parcelas_total);
    if (l.grupo_parcelamento.isEmpty() && l.parcelado)
        l.grupo_parcelamento = gerar_grupo_parcelamento_estavel(l.fonte, l.cartao_nome, descricao, l.parcelas_total);
    return l;
}

QString extensao_de(const QString& caminho) {
    // The directory is dropped first so that a dot in a folder name is not taken for an extension:
    // "pasta.x/fatura" gives "", and "fatura.tar.gz" gives ".gz".
    const QString nome = QFileInfo(caminho).fileName();
    const qsizetype ponto = nome.lastIndexOf(u'.');
    return ponto < 0 ? QString() : nome.mid(ponto);
}

void validar_arquivo_generico(const QString& caminho, const QStringList& extensoes_permitidas) {
    const QFileInfo info(caminho);
    if (caminho.isEmpty() || !info.isFile()) throw ArquivoInvalido(QStringLiteral("Arquivo não encontrado."));
    const QString ext = extensao_de(caminho);
    // Only the file's side is lowered, so the entries of extensoes_permitidas must be in lower
    // case and start with the dot, as extensao_de returns it.
    if (!extensoes_permitidas.contains(ext.toLower())) {
        QStringList lista = extensoes_permitidas;
        lista.sort();
        // The two-text form of arg replaces both places in one pass, so a "%2" inside the file's
        // own extension is shown as it is and not filled with the list.
        throw ArquivoInvalido(QStringLiteral("Extensão '%1' não é aceita para este tipo de importação (esperado: %2).")
                                  .arg(ext, lista.join(QStringLiteral(", "))));
    }
    // The limit itself is accepted: 15 × 1048576 = 15728640 bytes pass, and one byte more is
    // refused.
    if (info.size() > TAMANHO_MAXIMO_BYTES) {
        // Written with a decimal comma, as every number the user reads.
        const QString mb = QString::number(double(info.size()) / 1048576.0, 'f', 1).replace(u'.', u',');
        throw ArquivoInvalido(QStringLiteral("Arquivo tem %1 MB, acima do limite de %2 MB para importação de fatura. "
                                             "Se isso for esperado, avise antes de forçar.")
                                  .arg(mb)
                                  .arg(TAMANHO_MAXIMO_MB));
    }
}

std::optional<QByteArray> ler_inicio_para_deteccao(const QString& caminho, const QStringList& extensoes,
                                                   qint64 maximo) {
    // The extension is compared before the disk is touched, so a file of another type costs a
    // recogniser almost nothing.
    if (caminho.isEmpty() || !extensoes.contains(extensao_de(caminho).toLower())) return std::nullopt;
    const QFileInfo info(caminho);
    // A regular file only: a pipe or a device would block or never end.
    if (!info.isFile() || info.size() > TAMANHO_MAXIMO_BYTES) return std::nullopt;
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    QByteArray bytes = f.read(maximo);
    // An empty file can also give a null array, so only a null array together with an error counts
    // as a failure; an empty file comes back as empty bytes, not as nullopt.
    if (bytes.isNull() && f.error() != QFileDevice::NoError) return std::nullopt;
    return bytes;
}

QByteArray ler_arquivo(const QString& caminho) {
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly))
        throw ArquivoInvalido(QStringLiteral("Não consegui ler o arquivo: %1").arg(f.errorString()));
    // Bounded even when the file grew after its size was checked.
    QByteArray bytes = f.read(TAMANHO_MAXIMO_BYTES + 1);
    // read returns whatever it obtained, perhaps nothing, so the error state is what tells a
    // failed read from an empty or short file.
    if (f.error() != QFileDevice::NoError)
        throw ArquivoInvalido(QStringLiteral("Não consegui ler o arquivo: %1").arg(f.errorString()));
    // The extra byte requested above is what reveals an oversized file. The check is run again for
    // its size message, with the file's own extension as the allowed list so that the extension
    // test cannot be what fails.
    if (bytes.size() > TAMANHO_MAXIMO_BYTES) validar_arquivo_generico(caminho, {extensao_de(caminho).toLower()});
    return bytes;
}

QString ler_texto(const QString& caminho, bool latin1_se_invalido) {
    const QByteArray bytes = ler_arquivo(caminho);
    if (latin1_se_invalido) return csv::decodificar_utf8_ou_latin1(bytes);
    try {
        return csv::decodificar_utf8(bytes);
    } catch (const ErroConversao& e) {
        // The decoder's error is turned into ArquivoInvalido, so a caller meets one error type
        // whether the file could not be read or could not be decoded.
        throw ArquivoInvalido(QStringLiteral("Não consegui ler o arquivo como texto (encoding): %1").arg(e.mensagem()));
    }
}

namespace {

// The start of a file as text: a character cut by the end of the bytes read is
// dropped, so only bytes that are really invalid make UTF-8 fail.
std::optional<QString> inicio_como_texto(const QString& caminho, const QStringList& extensoes,
                                         bool latin1_se_invalido) {
    const std::optional<QByteArray> bytes = ler_inicio_para_deteccao(caminho, extensoes);
    if (!bytes) return std::nullopt;
    std::optional<QString> texto = csv::decodificar_inicio_utf8(*bytes);
    // UTF-8 is tried first because any byte sequence can be read as Latin-1: in the other order
    // accented UTF-8 text would come out garbled without any failure.
    if (!texto && latin1_se_invalido) texto = csv::decodificar_utf8_ou_latin1(*bytes);
    return texto;
}

}  // namespace

std::optional<QString> primeira_linha_para_deteccao(const QString& caminho, const QStringList& extensoes) {
    std::optional<QString> texto = inicio_como_texto(caminho, extensoes, false);
    if (!texto) return std::nullopt;
    // Without a line end the search stops at the end of the text, and the whole start read is the
    // line. A file that begins with a line break gives an empty line, not nullopt.
    const auto fim = std::find_if(texto->cbegin(), texto->cend(), [](QChar c) { return c == u'\r' || c == u'\n'; });
    return texto->left(fim - texto->cbegin());
}

bool primeira_linha_nomeia(const QString& caminho, const QStringList& extensoes, const QStringList& esperadas,
                           const std::function<QString(const QString&)>& nome) {
    const std::optional<QString> linha = primeira_linha_para_deteccao(caminho, extensoes);
    if (!linha) return false;
    // A plain split that knows no quotes: a comma inside a quoted name would break it in two.
    // Headers that need quoting go through primeiro_registro_para_deteccao instead.
    QStringList nomes = linha->trimmed().split(u',');
    for (QString& n : nomes) n = nome(n);
    // Order and additional columns do not matter. The names in esperadas must already have the
    // form that `nome` produces, since only the file's side is turned.
    return std::all_of(esperadas.begin(), esperadas.end(), [&](const QString& c) { return nomes.contains(c); });
}

std::optional<QStringList> primeiro_registro_para_deteccao(const QString& caminho, const QStringList& extensoes,
                                                           QChar delimitador, bool latin1_se_invalido) {
    const std::optional<QString> texto = inicio_como_texto(caminho, extensoes, latin1_se_invalido);
    if (!texto) return std::nullopt;
    csv::LeitorCsv leitor(*texto, delimitador);
    QStringList campos;
    if (!leitor.proxima(campos)) return std::nullopt;
    return campos;
}

void validar_zip_seguro(const QString& caminho) {
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly))
        throw ArquivoInvalido(QStringLiteral("Não consegui ler o arquivo: %1").arg(f.errorString()));
    const QByteArray inicio = f.read(4);
    if (f.error() != QFileDevice::NoError)
        throw ArquivoInvalido(QStringLiteral("Não consegui ler o arquivo: %1").arg(f.errorString()));
    f.close();
    // Turns away a file that is plainly no zip with a message of its own, before libzip opens it;
    // damage further inside is reported by the libzip calls below.
    if (!inicio.startsWith("PK"))
        throw ArquivoInvalido(QStringLiteral("Arquivo não é um .xlsx válido (não é um zip OOXML)."));

    int codigo = 0;
    // zip_discard closes the archive without writing anything, and as the deleter it also runs
    // when one of the throws below leaves the function.
    std::unique_ptr<zip_t, decltype(&zip_discard)> zip(
        zip_open(QFile::encodeName(caminho).constData(), ZIP_RDONLY, &codigo), &zip_discard);
    if (!zip)
        throw ArquivoInvalido(QStringLiteral("Arquivo .xlsx corrompido ou inválido: %1").arg(mensagem_zip(codigo)));
    const zip_int64_t entradas = zip_get_num_entries(zip.get(), 0);
    quint64 total = 0;
    for (zip_int64_t i = 0; i < entradas; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(zip.get(), zip_uint64_t(i), 0, &st) != 0)
            throw ArquivoInvalido(QStringLiteral("Arquivo .xlsx corrompido ou inválido: %1")
                                      .arg(QString::fromUtf8(zip_strerror(zip.get()))));
        // The name is lowered so that the usual "xl/vbaProject.bin" matches the lower-case "vba"
        // and ".bin" tests whatever its capitals.
        const QString nome = (st.valid & ZIP_STAT_NAME) ? QString::fromUtf8(st.name).toLower() : QString();
        if (nome.endsWith(QStringLiteral(".bin")) && nome.contains(QStringLiteral("vba")))
            throw ArquivoInvalido(
                QStringLiteral("Este arquivo parece ter macro (VBA) embutida -- importação de planilha com macro "
                               "não é permitida."));
        // The limit applies to the running sum, not to each entry: entries of 150 MiB and 60 MiB
        // each fit under 200 MiB, but the second one brings the total to 210 and is refused.
        if (st.valid & ZIP_STAT_SIZE) total += st.size;
        if (total > quint64(XLSX_DESCOMPRIMIDO_MAXIMO_BYTES))
            throw ArquivoInvalido(
                QStringLiteral("Arquivo descomprime para um tamanho suspeito de grande -- recusado por segurança "
                               "(possível zip bomb)."));
    }
}

QString cortar_caracteres(const QString& s, int max_len) {
    if (max_len < 0) max_len = 0;
    qsizetype pontos = 0;
    for (qsizetype i = 0; i < s.size(); ++i) {
        // The index stands at the start of a code point here, so the cut cannot fall inside a
        // surrogate pair. One letter followed by an emoji, cut to 2, keeps three UTF-16 units.
        if (pontos == max_len) return s.left(i);
        if (s[i].isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate()) ++i;
        ++pontos;
    }
    return s;
}

TextoSanitizado sanitizar(const QVariant& valor, int max_len) {
    const QString bruto = texto_de(valor);
    // Most cells are printable Latin-1 without separators (no no-break space,
    // no soft hyphen), where both forms are the text itself.
    if (std::all_of(bruto.begin(), bruto.end(), [](QChar c) {
            // The gap from U+007F to U+00A0 holds the controls and the no-break space, and U+00AD
            // is the soft hyphen: these make the two forms differ or must be removed, so they take
            // the slow path. The tab is kept by both forms.
            const char16_t u = c.unicode();
            return (u >= 0x20 && u <= 0x7E) || u == u'\t' || (u >= 0xA1 && u <= 0xFF && u != 0xAD);
        })) {
        QString t = finalizar(bruto, max_len);
        return {t, t};
    }
    QString chave;
    QString texto;
    chave.reserve(bruto.size());
    texto.reserve(bruto.size());
    // A run of blanks that holds at least one separator becomes one space in the
    // shown text; plain spaces alone are kept as they are.
    QString brancos;
    bool run_com_separador = false;
    // Plain spaces are held back until the next kept character, because only then is it known
    // whether the run also held a separator.
    auto fechar_brancos = [&] {
        if (run_com_separador)
            texto += u' ';
        else
            texto += brancos;
        brancos.clear();
        run_com_separador = false;
    };
    por_ponto_de_codigo(bruto, [&](char32_t c) {
        if (c == U' ' || separador(c)) {
            if (c == U' ') {
                // The key form keeps each plain space at once and drops separators. "Mercado", a
                // no-break space and "Central" give the key "MercadoCentral" and the text "Mercado
                // Central"; with a plain space beside the no-break one, both give "Mercado
                // Central".
                chave += u' ';
                brancos += u' ';
            } else {
                run_com_separador = true;
            }
            return;
        }
        // A removed character does not close the run of blanks, so a soft hyphen between two
        // separators still leaves a single space in the shown text.
        if (!imprimivel(c)) return;
        fechar_brancos();
        acrescentar(chave, c);
        acrescentar(texto, c);
    });
    fechar_brancos();
    // Each form is finished on its own, since they can differ in length and so reach the cut at
    // different characters.
    return {finalizar(texto, max_len), finalizar(chave, max_len)};
}

QString sanitizar_texto(const QVariant& valor, int max_len) {
    return sanitizar(valor, max_len).texto;
}

bool eh_ultimos_digitos_validos(const QVariant& texto) {
    // A numeric cell is tested by its digits as text: 1234 passes, but a card ending in 0042 that
    // was stored as the number 42 has lost its zeros and does not.
    const QString s = texto_de(texto).trimmed();
    return s.size() == 4 && std::all_of(s.begin(), s.end(), eh_digito);
}

std::optional<double> ler_decimal_simples(const QString& texto) {
    if (texto.size() > 400) return std::nullopt;
    std::string ascii;
    ascii.reserve(size_t(texto.size()));
    for (const QChar c : texto) {
        // Tested before the narrowing cast: U+0131 cut to one byte would be 0x31, the digit 1, and
        // a letter would be read as a number.
        if (c.unicode() >= 0x80) return std::nullopt;
        ascii += char(c.unicode());
    }
    return ler_decimal_ascii(ascii);
}

// "R$ 1.234,56" becomes "1.234,56", loses its grouping point, has the comma turned into a point
// and reads as 1234.56. White space is dropped anywhere, so "- 1.250,75" and "-R$ 1.250,75" both
// give -1250.75.
std::optional<double> ler_valor_brl(const QString& bruto) {
    // One pass: "R$" and white space dropped, everything else kept as ASCII;
    // any other character makes the text unreadable.
    std::string s;
    s.reserve(size_t(bruto.size()));
    for (qsizetype i = 0; i < bruto.size(); ++i) {
        const QChar c = bruto[i];
        if (c.isSpace()) continue;
        if (c == u'R' && i + 1 < bruto.size() && bruto[i + 1] == u'$') {
            ++i;
            continue;
        }
        if (c.unicode() >= 0x80) return std::nullopt;
        s += char(c.unicode());
    }
    // Empty text, or "R$" alone, is a zero and not an unreadable value; callers that tell the two
    // apart rely on this.
    if (s.empty()) return 0.0;
    size_t i = 0;
    // The sign is remembered and removed here because ler_decimal_ascii accepts only digits and
    // one point. Several leading minus signs count as one.
    const bool negativo = s[0] == '-';
    while (i < s.size() && s[i] == '-') ++i;
    if (i < s.size() && s[i] == '+') ++i;
    s.erase(0, i);
    // With both marks present the point is grouping and the comma is decimal. With one kind only,
    // that mark is decimal: "120,50" gives 120.5, while "1.234.567" keeps two points and is
    // unreadable.
    if (s.find(',') != std::string::npos && s.find('.') != std::string::npos) {
        std::erase(s, '.');
        std::replace(s.begin(), s.end(), ',', '.');
    } else {
        std::replace(s.begin(), s.end(), ',', '.');
    }
    const std::optional<double> v = ler_decimal_ascii(s);
    if (!v) return std::nullopt;
    return negativo ? -*v : *v;
}

double parse_valor_brl(const QVariant& texto) {
    if (texto.isNull() || !texto.isValid()) return 0.0;
    // Numeric cells skip the text parser: their text form could carry an exponent, which
    // ler_valor_brl refuses and which would then count as 0.0.
    switch (texto.typeId()) {
        case QMetaType::Double:
        case QMetaType::Float:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Bool:
            return texto.toDouble();
        default:
            return ler_valor_brl(texto.toString()).value_or(0.0);
    }
}

QString sha256_hex(const QString& texto, int tamanho) {
    // OpenSSL's digest uses the processor's SHA instructions: a key per record
    // of a 50,000-line file must stay cheap.
    // The algorithm is fetched once and each thread keeps one context.
    static EVP_MD* const sha256 = EVP_MD_fetch(nullptr, "SHA256", nullptr);
    thread_local const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    const QByteArray utf8 = texto.toUtf8();
    unsigned char digest[SHA256_DIGEST_LENGTH];
    unsigned int tamanho_digest = 0;
    // The chain stops at the first failing step, and initialising again on each call clears what
    // the previous text left in the thread's context. If the fetch failed it is not tried again,
    // so every later call throws as well.
    if (!sha256 || !ctx || EVP_DigestInit_ex2(ctx.get(), sha256, nullptr) != 1 ||
        EVP_DigestUpdate(ctx.get(), utf8.constData(), size_t(utf8.size())) != 1 ||
        EVP_DigestFinal_ex(ctx.get(), digest, &tamanho_digest) != 1)
        throw Erro(QStringLiteral("Não consegui calcular a chave de importação (SHA-256)."));
    static constexpr char hex[] = "0123456789abcdef";
    // A digest has 32 bytes, hence 64 hexadecimal digits. Without the clamp a larger request would
    // read past the end of the array.
    tamanho = std::clamp(tamanho, 0, 2 * SHA256_DIGEST_LENGTH);
    QString r(tamanho, Qt::Uninitialized);
    // Each byte gives its high half first: 0xA3 is written "a3". An even i takes the upper four
    // bits, an odd i the lower four.
    for (int i = 0; i < tamanho; ++i) r[i] = QLatin1Char(hex[(digest[i / 2] >> (i % 2 ? 0 : 4)) & 0xF]);
    return r;
}

namespace {

void acrescentar_valor(QString& k, double valor) {
    // Correctly rounded and locale-free, with the sign of a negative zero kept,
    // as the keys of earlier imports were written.
    char buf[400];
    // The largest double has 309 digits before the point; with sign, point and two decimals that
    // is 313 characters, so the buffer always suffices and the error code needs no test. 1234.5 is
    // written "1234.50".
    const auto r = std::to_chars(buf, buf + sizeof buf, valor, std::chars_format::fixed, 2);
    k += QLatin1StringView(buf, r.ptr - buf);
}

// "fonte|cartao|descricao" of both keys, in one buffer: the description with
// its white space runs made single spaces. The caller lower-cases the whole key,
// which leaves the digits and signs of the other parts as they are.
QString inicio_chave(const QString& fonte, const QString& cartao_nome, const QString& descricao) {
    QString k;
    // The 40 extra places are only an estimate for the parts the callers append; a longer tail
    // just makes the string grow.
    k.reserve(fonte.size() + cartao_nome.size() + descricao.size() + 40);
    k += QStringView(fonte).trimmed();
    k += u'|';
    k += QStringView(cartao_nome).trimmed();
    k += u'|';
    bool espaco = false;
    // A space is written only when another character follows, and the ends are trimmed already, so
    // "Loja", a tab, two spaces and "X" become "Loja X".
    for (const QChar c : QStringView(descricao).trimmed()) {
        if (c.isSpace()) {
            espaco = true;
            continue;
        }
        if (espaco) k += u' ';
        espaco = false;
        k += c;
    }
    return k;
}

}  // namespace

QString gerar_origem_import_id(const QString& fonte, const QString& cartao_nome, const QString& descricao,
                               const QString& data, double valor, int parcela_atual, int parcelas_total) {
    // The order of the parts, the "|" between them and the two decimals are all part of the stored
    // key: changing one makes a file imported before look new. Records that agree in every part
    // get the same id, even within one file.
    QString k = inicio_chave(fonte, cartao_nome, descricao);
    k += u'|';
    k += data;
    k += u'|';
    acrescentar_valor(k, valor);
    k += u'|';
    k += QString::number(parcela_atual);
    k += u'|';
    k += QString::number(parcelas_total);
    return sha256_hex(minusculas(std::move(k)), 24);
}

QString gerar_grupo_parcelamento_estavel(const QString& fonte, const QString& cartao_nome, const QString& descricao,
                                         int parcelas_total) {
    // Date, amount and current instalment are left out on purpose of grouping, as they may vary
    // within one purchase: "Banco|1234|Loja X|10" is hashed as "banco|1234|loja x|10" for
    // instalment 3 and for instalment 4.
    QString k = inicio_chave(fonte, cartao_nome, descricao);
    k += u'|';
    k += QString::number(parcelas_total);
    return sha256_hex(minusculas(std::move(k)), 12);
}

Parcela extrair_parcela(const QString& titulo) {
    // A dash or bar must stand before the numbers, so "Loja 3/10" is no suffix. With Unicode
    // properties on, \s also matches a no-break space, while [0-9] still takes ASCII digits only.
    // The pattern is compiled once.
    static const QRegularExpression sufixo(
        QStringLiteral("\\s*[-\\x{2013}|]\\s*(?:parcela\\s+|parc\\.?\\s*|p\\.?\\s*)?([0-9]{1,3})\\s*(?:/|\\s+de\\s+)"
                       "\\s*([0-9]{1,3})\\s*\\z"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    const QString t = titulo.trimmed();
    // Every suffix ends in a digit: most titles are done without the pattern.
    if (t.isEmpty() || !eh_digito(t.back()) ||
        (!t.contains(u'/') && !t.contains(QLatin1StringView("de"), Qt::CaseInsensitive)))
        return {t, 1, 1};
    const QRegularExpressionMatch m = sufixo.match(t);
    if (!m.hasMatch()) return {t, 1, 1};
    // The pattern allows one to three digits, so neither conversion can fail or overflow.
    const int atual = m.captured(1).toInt();
    const int total = m.captured(2).toInt();
    if (total < 2 || atual < 1 || atual > total) return {t, 1, 1};
    QString limpo = t.left(m.capturedStart(0));
    // The match takes one mark only. In "Loja -- 3/10" it starts at the second dash and leaves
    // "Loja -", which this trims to "Loja".
    auto aparar = [](QChar c) { return c == u' ' || c == u'-' || c == QChar(0x2013) || c == u'|'; };
    qsizetype ini = 0;
    qsizetype fim = limpo.size();
    while (ini < fim && aparar(limpo[ini])) ++ini;
    while (fim > ini && aparar(limpo[fim - 1])) --fim;
    limpo = limpo.mid(ini, fim - ini);
    // A title that is nothing but a suffix, such as "- 3/10", keeps its full text so that the
    // description is not empty, and still reports 3 of 10.
    if (limpo.isEmpty()) limpo = t;
    return {limpo, atual, total};
}

QString normalizar(const QVariant& valor, bool colapsar_espacos) {
    QString texto = texto_de(valor);
    // ASCII and the accented letters of Portuguese decompose into a base
    // letter and marks only: those are mapped at once.
    static const QString acentuadas = QStringLiteral("áàâãäéèêëíìîïóòôõöúùûüçñÁÀÂÃÄÉÈÊËÍÌÎÏÓÒÔÕÖÚÙÛÜÇÑ");
    // Read in parallel with `acentuadas`: the letter at an index there is replaced by the one at
    // the same index here, so both strings must keep the same length and order.
    static const QString bases = QStringLiteral("aaaaaeeeeiiiiooooouuuucnAAAAAEEEEIIIIOOOOOUUUUCN");
    bool simples = true;
    for (QChar& c : texto) {
        if (c.unicode() < 0x80) continue;
        const qsizetype i = acentuadas.indexOf(c);
        if (i < 0) {
            simples = false;
            break;
        }
        c = bases[i];
    }
    if (simples) return minusculas(colapsar_espacos ? texto.simplified() : texto.trimmed());
    // The loop may have replaced some letters before it met one outside the table, so the general
    // path starts again from the original value.
    texto = texto_de(valor);
    const QString decomposto = texto.normalized(QString::NormalizationForm_KD);
    QString s;
    s.reserve(decomposto.size());
    // After the decomposition an accented letter is a base letter followed by marks, and dropping
    // the marks leaves the base. Compatibility forms are spelled out as well: the single-character
    // "fi" ligature becomes the two letters.
    for (const QChar c : decomposto)
        if (c.combiningClass() == 0 && c.category() != QChar::Mark_NonSpacing) s += c;
    s = colapsar_espacos ? s.simplified() : s.trimmed();
    return s.toLower();
}

QString data_iso_valida(int ano, int mes, int dia) {
    // The range keeps the year at four digits, which the fixed ten-character layout below depends
    // on; year 7 is written "0007".
    if (ano < 1 || ano > 9999) return QString();
    const QDate d(ano, mes, dia);
    if (!d.isValid()) return QString();
    const char16_t r[10] = {char16_t(u'0' + ano / 1000),
                            char16_t(u'0' + ano / 100 % 10),
                            char16_t(u'0' + ano / 10 % 10),
                            char16_t(u'0' + ano % 10),
                            u'-',
                            char16_t(u'0' + mes / 10),
                            char16_t(u'0' + mes % 10),
                            u'-',
                            char16_t(u'0' + dia / 10),
                            char16_t(u'0' + dia % 10)};
    // The array has no terminating zero, so the length must be given.
    return QString(reinterpret_cast<const QChar*>(r), 10);
}

namespace {

bool forma(const QString& t, char16_t separador, std::initializer_list<int> posicoes_separador) {
    if (t.size() != 10) return false;
    for (int i = 0; i < 10; ++i) {
        const bool sep = std::find(posicoes_separador.begin(), posicoes_separador.end(), i) != posicoes_separador.end();
        // A separator position must hold exactly the separator and every other position an ASCII
        // digit, which is what lets `digitos` convert without checks of its own.
        if (sep ? t[i] != separador : !eh_digito(t[i])) return false;
    }
    return true;
}

// Reads the positions from `de` up to but not including `ate`. The caller must have confirmed the
// shape first: a non-digit would give a wrong number, and a short text an index out of range.
int digitos(const QString& t, int de, int ate) {
    int v = 0;
    for (int i = de; i < ate; ++i) v = v * 10 + (t[i].unicode() - u'0');
    return v;
}

}  // namespace

bool tem_forma_iso(const QString& t) {
    return forma(t, u'-', {4, 7});
}

bool tem_forma_br(const QString& t) {
    return forma(t, u'/', {2, 5});
}

QString data_de_iso(const QString& t) {
    return tem_forma_iso(t) ? data_iso_valida(digitos(t, 0, 4), digitos(t, 5, 7), digitos(t, 8, 10)) : QString();
}

QString data_de_br(const QString& t) {
    // The shape is tested before the pieces are read, and the calendar afterwards: "31/02/" with
    // any year has the right shape but comes back empty. The pieces are passed as year, month,
    // day, the reverse of their order in the text.
    return tem_forma_br(t) ? data_iso_valida(digitos(t, 6, 10), digitos(t, 3, 5), digitos(t, 0, 2)) : QString();
}

QHash<QString, qsizetype> mapear_colunas(const QStringList& cabecalho,
                                         const std::function<QString(const QString&)>& nome) {
    QHash<QString, qsizetype> colunas;
    // Inserting an existing name replaces its column. Look-ups need an explicit default of -1, as
    // `celula` expects: QHash gives 0 for an unknown name otherwise, which is the first column.
    for (qsizetype i = 0; i < cabecalho.size(); ++i) colunas.insert(nome(cabecalho[i]), i);
    return colunas;
}

qsizetype primeiro_registro_com_campos(const std::vector<QStringList>& linhas) {
    // Only a record without fields counts as blank; one that holds a single empty field is
    // returned. Callers must test for -1 before using the result as an index.
    for (size_t i = 0; i < linhas.size(); ++i)
        if (!linhas[i].isEmpty()) return qsizetype(i);
    return -1;
}

}  // namespace ourivel::importadores
