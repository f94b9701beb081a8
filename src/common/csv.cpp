/*
 * Turns the bytes of a CSV file into records in three steps: decode to text, choose a delimiter,
 * split. Decoding drops a leading byte-order mark and then either reports the first bad UTF-8
 * byte, falls back to Latin-1 or tolerates a cut end. The delimiter is chosen by parsing a sample
 * with each candidate through the same reader that later produces the records, so quoted
 * delimiters do not distort the count. That reader's only state is a position and a record number,
 * which move forward with each call.
 */
#include "common/csv.h"

#include "common/erro.h"

#include <algorithm>
#include <map>

namespace ourivel::csv {

namespace {

constexpr QByteArrayView BOM_UTF8("\xEF\xBB\xBF");

QByteArrayView sem_bom(QByteArrayView bytes) {
    return bytes.startsWith(BOM_UTF8) ? bytes.sliced(BOM_UTF8.size()) : bytes;
}

// Length of the UTF-8 sequence starting at `i` when it is valid (no overlong
// forms, no surrogates, nothing above U+10FFFF); 0 when invalid; -1 when the
// bytes end before the sequence does.
qsizetype sequencia_utf8(QByteArrayView b, qsizetype i) {
    // Plain char may be signed, and then bytes from 0x80 up would compare as negative.
    const auto u = [&](qsizetype k) { return static_cast<unsigned char>(b[k]); };
    const unsigned char c = u(i);
    if (c < 0x80) return 1;
    qsizetype n = 0;
    unsigned char min2 = 0x80;
    unsigned char max2 = 0xBF;
    // 0xC0 and 0xC1 are left out because they could only start overlong forms of ASCII characters.
    if (c >= 0xC2 && c <= 0xDF) {
        n = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        // Only the second byte has a narrower range: after 0xE0 a lower one would be overlong,
        // after 0xED a higher one would be a surrogate.
        if (c == 0xE0) min2 = 0xA0;
        if (c == 0xED) max2 = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        // Likewise, below 0x90 is overlong after 0xF0, and above 0x8F passes U+10FFFF after 0xF4.
        if (c == 0xF0) min2 = 0x90;
        if (c == 0xF4) max2 = 0x8F;
    } else {
        return 0;
    }
    for (qsizetype k = 1; k < n; ++k) {
        // Reached only if the earlier bytes fit: E2 82 at the end gives -1, while E2 41 gives 0.
        if (i + k >= b.size()) return -1;
        const unsigned char d = u(i + k);
        if (k == 1 ? (d < min2 || d > max2) : (d < 0x80 || d > 0xBF)) return 0;
    }
    return n;
}

// Position of the first invalid byte, or -1. With `corte_permitido`, a sequence
// cut by the end is not invalid.
qsizetype primeiro_invalido(QByteArrayView b, bool corte_permitido, qsizetype* fim_valido = nullptr) {
    qsizetype i = 0;
    while (i < b.size()) {
        const qsizetype n = sequencia_utf8(b, i);
        if (n > 0) {
            i += n;
            continue;
        }
        // Stops with `i` at the start of the cut sequence, so `fim_valido` leaves its bytes out.
        if (n < 0 && corte_permitido) break;
        return i;
    }
    if (fim_valido) *fim_valido = i;
    return -1;
}

// Counts the records' fields for one candidate delimiter.
qsizetype pontuacao(QStringView amostra, QChar d, bool cortada, qsizetype* campos_moda) {
    std::vector<QStringList> linhas = ler_linhas(amostra, d);
    // The cut may fall inside the last record, giving it a false field count.
    if (cortada && !linhas.empty()) linhas.pop_back();
    std::map<qsizetype, qsizetype> contagem;
    for (const QStringList& l : linhas)
        if (l.size() >= 2) ++contagem[l.size()];
    qsizetype melhor = 0;
    *campos_moda = 0;
    for (const auto& [campos, vezes] : contagem) {
        // On equal counts the larger field count wins: the map runs upwards.
        if (vezes >= melhor) {
            melhor = vezes;
            *campos_moda = campos;
        }
    }
    return melhor;
}

}  // namespace

QString decodificar_utf8(QByteArrayView bytes) {
    const QByteArrayView corpo = sem_bom(bytes);
    if (corpo.isValidUtf8()) return QString::fromUtf8(corpo);
    const qsizetype pos = primeiro_invalido(corpo, false);
    const unsigned char byte = static_cast<unsigned char>(corpo[std::max<qsizetype>(pos, 0)]);
    // The position counts from 0 in the original bytes, so a removed mark is added back: after a
    // mark, a bad byte at index 1 of the body is reported at 4.
    throw ErroConversao(QStringLiteral("byte 0x%1 inválido na posição %2")
                            .arg(QString::number(byte, 16).toUpper().rightJustified(2, u'0'))
                            .arg(pos + (corpo.size() == bytes.size() ? 0 : BOM_UTF8.size())));
}

QString decodificar_utf8_ou_latin1(QByteArrayView bytes, bool* latin1) {
    const QByteArrayView corpo = sem_bom(bytes);
    const bool valido = corpo.isValidUtf8();
    if (latin1) *latin1 = !valido;
    // Latin-1 gives every byte a character, so this path cannot fail.
    return valido ? QString::fromUtf8(corpo) : QString::fromLatin1(corpo);
}

std::optional<QString> decodificar_inicio_utf8(QByteArrayView bytes) {
    const QByteArrayView corpo = sem_bom(bytes);
    qsizetype fim = 0;
    if (primeiro_invalido(corpo, true, &fim) >= 0) return std::nullopt;
    return QString::fromUtf8(corpo.first(fim));
}

std::optional<QChar> detectar_delimitador(QStringView amostra, bool cortada) {
    std::optional<QChar> escolhido;
    qsizetype melhor = 0;
    qsizetype melhor_campos = 0;
    for (const QChar d : DELIMITADORES) {
        qsizetype campos = 0;
        const qsizetype p = pontuacao(amostra, d, cortada, &campos);
        // Equal scores go to the larger field count, then to the earlier candidate. If each line
        // looks like "a;b;c,d", comma and semicolon score the same, but 3 fields beat 2 and the
        // semicolon wins.
        if (p > melhor || (p == melhor && p > 0 && campos > melhor_campos)) {
            escolhido = d;
            melhor = p;
            melhor_campos = campos;
        }
    }
    return escolhido;
}

QChar escolher_delimitador(QStringView texto) {
    const bool cortada = texto.size() > AMOSTRA_DELIMITADOR;
    const QStringView amostra = texto.first(std::min(texto.size(), AMOSTRA_DELIMITADOR));
    if (const std::optional<QChar> d = detectar_delimitador(amostra, cortada)) return *d;
    return amostra.count(u';') > amostra.count(u',') ? QChar(u';') : QChar(u',');
}

LeitorCsv::LeitorCsv(QStringView texto, QChar delimitador) : m_texto(texto), m_delimitador(delimitador) {}

bool LeitorCsv::proxima(QStringList& campos) {
    campos.clear();
    const qsizetype n = m_texto.size();
    if (m_pos >= n) return false;
    // Counted after the end check, so the call that returns false leaves the last record's number
    // in place.
    ++m_numero;
    const QChar* t = m_texto.data();
    const QChar d = m_delimitador;
    const auto quebra = [](QChar c) { return c == u'\n' || c == u'\r'; };
    const auto pular_quebra = [&] {
        // CRLF is consumed as one break; otherwise its LF would appear as an extra empty record.
        if (t[m_pos] == u'\r' && m_pos + 1 < n && t[m_pos + 1] == u'\n') ++m_pos;
        ++m_pos;
    };
    // The end of an unquoted run: the next delimiter or line break.
    const auto fim_sem_aspas = [&](qsizetype p) {
        while (p < n && t[p] != d && !quebra(t[p])) ++p;
        return p;
    };
    // Each call starts at the beginning of a record, so a break here means an empty line, and
    // `campos` stays empty.
    if (quebra(t[m_pos])) {
        pular_quebra();
        return true;
    }
    QString campo;
    while (true) {
        // A quote opens a quoted field only as the field's first character.
        if (m_pos < n && t[m_pos] == u'"') {
            campo.clear();
            ++m_pos;
            while (true) {
                qsizetype aspa = m_pos;
                while (aspa < n && t[aspa] != u'"') ++aspa;
                campo.append(t + m_pos, aspa - m_pos);
                if (aspa >= n) {
                    // An unclosed quote keeps what it holds.
                    m_pos = n;
                    campos.append(campo);
                    return true;
                }
                m_pos = aspa + 1;
                // A doubled quote adds one quote and the field goes on: "a""b" in quotes is
                // gathered as a, then a quote, then b.
                if (m_pos < n && t[m_pos] == u'"') {
                    campo.append(u'"');
                    ++m_pos;
                    continue;
                }
                break;
            }
            // Text after a closing quote is kept rather than refused, as
            // spreadsheet programs do; quotes there are ordinary characters.
            const qsizetype fim = fim_sem_aspas(m_pos);
            campo.append(t + m_pos, fim - m_pos);
            m_pos = fim;
            campos.append(campo);
        } else {
            // A quote inside an unquoted field is an ordinary character.
            const qsizetype fim = fim_sem_aspas(m_pos);
            campos.append(QString(t + m_pos, fim - m_pos));
            m_pos = fim;
        }
        if (m_pos >= n) return true;
        if (t[m_pos] == d) {
            ++m_pos;
            // A delimiter that ends the text still opens one last empty field, so "a," gives two.
            // Before a line break no special case is needed, as the next pass appends the empty
            // field.
            if (m_pos >= n) {
                campos.append(QString());
                return true;
            }
            continue;
        }
        pular_quebra();
        return true;
    }
}

std::vector<QStringList> ler_linhas(QStringView texto, QChar delimitador, qsizetype maximo) {
    std::vector<QStringList> linhas;
    // The rows own copies of their characters, so they stay valid after the text behind `texto` is
    // gone. A `maximo` of 0 reads nothing.
    LeitorCsv leitor(texto, delimitador);
    QStringList campos;
    while ((maximo < 0 || qsizetype(linhas.size()) < maximo) && leitor.proxima(campos)) linhas.push_back(campos);
    return linhas;
}

Tabela ler_tabela(QByteArrayView bytes, const OpcoesLeitura& opcoes) {
    Tabela t;
    // `t.latin1` is written only on the fall-back path and otherwise keeps its default, false.
    // `texto` must be a named variable because the reader only views it.
    const QString texto =
        opcoes.latin1_se_invalido ? decodificar_utf8_ou_latin1(bytes, &t.latin1) : decodificar_utf8(bytes);
    t.delimitador = opcoes.delimitador.value_or(escolher_delimitador(texto));
    t.linhas = ler_linhas(texto, t.delimitador, opcoes.maximo_linhas);
    return t;
}

}  // namespace ourivel::csv
