#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QChar>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>
#include <vector>

// The program's one CSV reader, for the bank files and for the market data's
// tables: text decoding (UTF-8 with an optional byte-order mark, Latin-1 as a
// fall-back for whoever asks), delimiter detection among comma, semicolon, tab
// and vertical bar, and records with double-quote quoting ("" inside quotes is
// one quote, line breaks inside quotes belong to the field), ended by CRLF, LF
// or CR. An empty line is a record without fields, so record numbers follow the
// file's lines. Plain functions without state; any thread.
namespace ourivel::csv {

inline constexpr QChar DELIMITADORES[] = {u',', u';', u'\t', u'|'};
// Characters of the text looked at to choose the delimiter.
inline constexpr qsizetype AMOSTRA_DELIMITADOR = 8000;

// UTF-8 with an optional byte-order mark. Throws ErroConversao whose message
// names the first invalid byte and its position, for the caller's own sentence.
QString decodificar_utf8(QByteArrayView bytes);

// UTF-8 (byte-order mark allowed) when the bytes are valid UTF-8, Latin-1
// otherwise; `*latin1` tells which was used.
QString decodificar_utf8_ou_latin1(QByteArrayView bytes, bool* latin1 = nullptr);

// The start of a longer file as UTF-8: a sequence cut by the end of the bytes is
// dropped instead of counting as invalid. Nothing when the bytes are not UTF-8.
std::optional<QString> decodificar_inicio_utf8(QByteArrayView bytes);

// The delimiter that splits the sample's lines most consistently into two or
// more fields; nothing when none does. `cortada`: the sample is the start of a
// longer text, so its last line may be incomplete and is not looked at.
std::optional<QChar> detectar_delimitador(QStringView amostra, bool cortada = false);

// detectar_delimitador over the first AMOSTRA_DELIMITADOR characters of the
// text; when that fails, the semicolon if the sample holds more semicolons than
// commas, else the comma.
QChar escolher_delimitador(QStringView texto);

// Pulls records one at a time out of a text that must outlive the reader, so a
// caller that stops early (a row limit) never holds the whole file as rows.
class LeitorCsv {
public:
    LeitorCsv(QStringView texto, QChar delimitador);
    // The next record into `campos`; false at the end of the text.
    bool proxima(QStringList& campos);
    // Number (from 1) of the record read last.
    qsizetype numero() const { return m_numero; }

private:
    QStringView m_texto;
    QChar m_delimitador;
    qsizetype m_pos = 0;
    qsizetype m_numero = 0;
};

// Every record of the text, or the first `maximo` when it is not negative.
std::vector<QStringList> ler_linhas(QStringView texto, QChar delimitador, qsizetype maximo = -1);

struct Tabela {
    std::vector<QStringList> linhas;
    QChar delimitador;
    bool latin1 = false;  // the bytes were not UTF-8 and were read as Latin-1
};

struct OpcoesLeitura {
    std::optional<QChar> delimitador;  // nothing: escolher_delimitador
    bool latin1_se_invalido = false;   // otherwise invalid UTF-8 throws ErroConversao
    qsizetype maximo_linhas = -1;      // negative: all records
};

// Bytes of a file to records, as the options say.
Tabela ler_tabela(QByteArrayView bytes, const OpcoesLeitura& opcoes = {});

}  // namespace ourivel::csv
