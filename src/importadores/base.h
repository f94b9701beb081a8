#pragma once

#include "common/erro.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>
#include <vector>

// The common base of the bank-file importers: the record every importer makes,
// the error for a file that cannot be used at all, the checks run on a file
// before its content is opened, the clean-up of text taken from a file, the
// money parser, the duplicate key, the instalment suffix and the instalment
// group id. Importers are pure: a file in, records and notices out. Nothing
// here touches the finance store, and nothing depends on the rest of the
// program beyond src/common's error type, so that the rules for outside files
// stay in one place. Every function is safe to call from any thread.
namespace ourivel::importadores {

inline constexpr int TAMANHO_MAXIMO_MB = 15;
inline constexpr qint64 TAMANHO_MAXIMO_BYTES = qint64(TAMANHO_MAXIMO_MB) * 1048576;
inline constexpr int LINHAS_MAXIMAS = 50000;
inline constexpr int TAMANHO_MAXIMO_CAMPO = 300;
inline constexpr int XLSX_DESCOMPRIMIDO_MAXIMO_MB = 200;
inline constexpr qint64 XLSX_DESCOMPRIMIDO_MAXIMO_BYTES = qint64(XLSX_DESCOMPRIMIDO_MAXIMO_MB) * 1024 * 1024;
// Recognition reads no more than this from the start of a file, however large.
inline constexpr qint64 BYTES_MAXIMOS_DETECCAO = 64 * 1024;

// A file that cannot be used as a whole (wrong extension, too large, another
// layout, unreadable text, unsafe zip). The message is a complete Portuguese
// sentence; the import screen shows it after the file's name. Problems of single
// rows are never thrown: they become notices.
class ArquivoInvalido : public Erro {
public:
    using Erro::Erro;
};

inline const QString TIPO_DESPESA = QStringLiteral("despesa");
inline const QString TIPO_MOVIMENTACAO = QStringLiteral("movimentacao");

// One imported transaction. Make it with designated initialisers and pass it
// through completar_lancamento, which fills the duplicate key and the instalment
// group from the values as the file has them; later changes of the card name or
// of origem/destino (the import screen's) leave both ids as they were.
struct Lancamento {
    QString tipo{};       // TIPO_DESPESA or TIPO_MOVIMENTACAO
    QString descricao{};  // cleaned, without the instalment suffix
    double valor = 0.0;   // expenses positive; movements with the sign the importer gives
    QString data{};       // ISO yyyy-mm-dd
    QString fonte{};      // FONTE of the importer that made it
    QString categoria = QStringLiteral("Cartão");
    QString cartao_nome{};  // the card as the file names it (as a rule its last four digits)
    bool parcelado = false;
    int parcela_atual = 1;
    int parcelas_total = 1;
    QString grupo_parcelamento{};  // 12 hexadecimal digits, instalments only
    QString origem_import_id{};    // duplicate key, 24 characters
    QString origem{};              // account the money came from (set by the screen)
    QString destino{};             // account the money went to (set by the screen)
    bool pago = false;
    QString vencimento_fatura{};  // ISO due date of the invoice, when the file tells it
    bool abate_fatura = false;    // a credit inside an invoice that pays down the card's open expenses
};

// Fills an empty origem_import_id with gerar_origem_import_id and, when the
// record is an instalment, an empty grupo_parcelamento with
// gerar_grupo_parcelamento_estavel. `descricao_chave` is the description as the
// key has always been computed (TextoSanitizado::chave); empty means `descricao`.
// Keys of files imported by older versions keep matching this way although the
// description shown now keeps its word breaks.
Lancamento completar_lancamento(Lancamento dados, const QString& descricao_chave = QString());

// What one importer run gives back: records in file order and notices, one
// Portuguese text each, plus the importer's source tag and the path it read.
struct ResultadoImportacao {
    std::vector<Lancamento> lancamentos{};
    QStringList avisos{};
    QString fonte{};
    QString arquivo{};
};

// The contract of an importer unit, as an entry of the import screen's
// recognition order. Each unit (nubank_csv, inter_fatura_csv, ...) offers the
// same as free functions and constants of its own namespace, and its
// `importador()` wraps them in this struct.
//  - detectar: a cheap test whether the path holds this importer's format; it
//    never throws, never reads more than BYTES_MAXIMOS_DETECCAO, and answers
//    false for anything it cannot read.
//  - importar: reads the whole file; throws ArquivoInvalido when the file cannot
//    be used as a whole. It never writes anywhere.
struct Importador {
    QString fonte;
    QStringList extensoes_permitidas;
    std::function<bool(const QString& caminho)> detectar;
    std::function<ResultadoImportacao(const QString& caminho)> importar;
};

// --- file checks ---

// Existing regular file, allowed extension (compared in lower case), at most
// TAMANHO_MAXIMO_MB. Throws ArquivoInvalido with the user's sentence.
void validar_arquivo_generico(const QString& caminho, const QStringList& extensoes_permitidas);

// Before any workbook reader opens a zip-based file: the zip signature, no VBA
// project, and a declared uncompressed total of at most
// XLSX_DESCOMPRIMIDO_MAXIMO_BYTES. Inflates nothing: the zip reader that later
// inflates entries caps the bytes it actually produces. Throws ArquivoInvalido.
void validar_zip_seguro(const QString& caminho);

// The extension of a file name from its last dot, as written ("" when none).
QString extensao_de(const QString& caminho);

// For detectar: the first bytes of the file (at most `maximo`) when the path is
// a regular file within the size limit whose lower-case extension is one of
// `extensoes`; nothing otherwise. Never throws.
std::optional<QByteArray> ler_inicio_para_deteccao(const QString& caminho, const QStringList& extensoes,
                                                   qint64 maximo = BYTES_MAXIMOS_DETECCAO);

// The whole file, after validar_arquivo_generico. Throws ArquivoInvalido
// "Não consegui ler o arquivo: {erro}" when reading fails.
QByteArray ler_arquivo(const QString& caminho);

// The whole file as text, UTF-8 with an optional byte-order mark. With
// `latin1_se_invalido` bytes that are not UTF-8 are read as Latin-1; otherwise
// they throw ArquivoInvalido "Não consegui ler o arquivo como texto (encoding): {e}".
QString ler_texto(const QString& caminho, bool latin1_se_invalido);

// For detectar: the first line (up to CR or LF) of the start of the file read
// as UTF-8, after the checks of ler_inicio_para_deteccao; nothing when the
// start is not UTF-8 or cannot be read.
std::optional<QString> primeira_linha_para_deteccao(const QString& caminho, const QStringList& extensoes);

// For detectar: whether the first line, split at commas and each piece turned
// by `nome`, holds every one of `esperadas`.
bool primeira_linha_nomeia(const QString& caminho, const QStringList& extensoes, const QStringList& esperadas,
                           const std::function<QString(const QString&)>& nome);

// For detectar: the first CSV record (quotes honoured) of the start of the file,
// UTF-8 or, with `latin1_se_invalido`, Latin-1; nothing when unreadable or empty.
std::optional<QStringList> primeiro_registro_para_deteccao(const QString& caminho, const QStringList& extensoes,
                                                           QChar delimitador, bool latin1_se_invalido);

// --- text and values ---

// Both forms of a value cleaned for storage. `chave` is the clean-up the
// duplicate keys were always made from: characters that are not printable
// (controls, format characters, separators other than the plain space, except
// the tab) are removed, joining the words around them. `texto` is what is stored
// and shown: there a run of separators (no-break space, line break, other
// spaces) becomes one space, so "Mercado\u00a0Central" stays two words. Both are
// trimmed, get an apostrophe in front when they would read as a spreadsheet
// formula, and are cut to `max_len` characters.
struct TextoSanitizado {
    QString texto;
    QString chave;
};
TextoSanitizado sanitizar(const QVariant& valor, int max_len = TAMANHO_MAXIMO_CAMPO);
// The stored form (TextoSanitizado::texto). Absent gives empty; never fails.
QString sanitizar_texto(const QVariant& valor, int max_len = TAMANHO_MAXIMO_CAMPO);

// The first `max_len` characters (code points: a character outside the basic
// plane is never split).
QString cortar_caracteres(const QString& texto, int max_len);

// Exactly four ASCII digits once trimmed (a card's last digits). Absent gives false.
bool eh_ultimos_digitos_validos(const QVariant& texto);

// Brazilian money text to reais ("R$ 1.234,56", "- 1.250,75", "120,50"); a number
// is returned as it is. Never fails: absent, empty or unreadable gives 0.0. Only
// digits with one decimal mark and a sign are read: "nan", "inf", exponents and
// hexadecimal forms are unreadable, never numbers.
double parse_valor_brl(const QVariant& texto);
// As parse_valor_brl, but tells an unreadable text (nullopt) from a zero.
std::optional<double> ler_valor_brl(const QString& texto);

// Reads digits with at most one point (".5", "5.", "12.30") as a number, after
// the caller has removed signs and grouping; nullopt for anything else.
std::optional<double> ler_decimal_simples(const QString& texto);

// --- keys ---

// First 24 hexadecimal digits of SHA-256 over
// "fonte|cartao|descricao|data|valor com 2 casas|parcela|total", the first three
// trimmed and lower-cased and the description's inner white space collapsed.
QString gerar_origem_import_id(const QString& fonte, const QString& cartao_nome, const QString& descricao,
                               const QString& data, double valor, int parcela_atual, int parcelas_total);

// First 12 hexadecimal digits of SHA-256 over "fonte|cartao|descricao|total":
// the same for every instalment of one purchase, month after month.
QString gerar_grupo_parcelamento_estavel(const QString& fonte, const QString& cartao_nome, const QString& descricao,
                                         int parcelas_total);

// Lower-case hexadecimal SHA-256 of the UTF-8 text, cut to `tamanho` characters.
QString sha256_hex(const QString& texto, int tamanho);

struct Parcela {
    QString titulo;
    int atual = 1;
    int total = 1;
};
// Splits an instalment suffix ("- Parcela 3/10", "- 3/10", "- 3 de 10",
// "– parc. 3/10", "| p 3/10") off the end of a title. Without a valid suffix
// (none, total below 2, current outside 1..total) the trimmed title comes back
// whole with 1 of 1.
Parcela extrair_parcela(const QString& titulo);

// --- helpers shared by the importers ---

// NFKD, combining marks removed, trimmed, lower case; with `colapsar_espacos`
// every run of white space also becomes one space.
QString normalizar(const QVariant& valor, bool colapsar_espacos = true);

// A real calendar date from its three numbers, as ISO text; empty when invalid.
QString data_iso_valida(int ano, int mes, int dia);

// "yyyy-mm-dd" / "dd/mm/yyyy" with ASCII digits only (the shape, not the calendar).
bool tem_forma_iso(const QString& texto);
bool tem_forma_br(const QString& texto);
// The ISO date of a text of that shape when the calendar has it; empty otherwise.
QString data_de_iso(const QString& texto);
QString data_de_br(const QString& texto);

// The cell at `coluna`, or empty when the row is shorter (or the column absent, -1).
inline QString celula(const QStringList& linha, qsizetype coluna) {
    return coluna >= 0 && coluna < linha.size() ? linha[coluna] : QString();
}

// Column of each header name as `nome` turns it; a repeated name keeps its last
// column, as a row read by its header names would.
QHash<QString, qsizetype> mapear_colunas(const QStringList& cabecalho,
                                         const std::function<QString(const QString&)>& nome);

// The first record that has fields (blank lines before a header are skipped):
// its index in `linhas`, or -1.
qsizetype primeiro_registro_com_campos(const std::vector<QStringList>& linhas);

// ASCII digit test: other scripts' digits are not what a bank file means.
inline bool eh_digito(QChar c) {
    return c >= u'0' && c <= u'9';
}

}  // namespace ourivel::importadores
