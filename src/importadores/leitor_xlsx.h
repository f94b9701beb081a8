#pragma once

#include "common/erro.h"
#include "importadores/leitor_zip.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QVariant>

#include <memory>
#include <vector>

// Reading of the stored cell values of an XLSX workbook (SpreadsheetML in a
// zip), for the bank-table importers and the workbook re-import. What it reads:
// every worksheet's cells as stored (shared and inline strings, numbers,
// booleans, error values, the cached results of formula cells; formulas are
// never evaluated and external links never followed), with numeric cells whose
// number format is a date or time format turned into dates through the
// workbook's 1900 or 1904 date system.
//
// Safety: the XML is read streaming and any document type declaration is
// refused (so no entity is ever expanded). A worksheet part that declares at
// most 64 MiB inflated is read whole instead, and its cells are scanned by a
// byte scanner several times faster than the streaming reader, which hands the
// part back to that reader on any construct it does not read plainly, so the
// sheet read is the same either way. The inflated bytes are capped per zip
// entry and for the whole archive, and past 16 MiB an entry may inflate to at
// most a hundred times its compressed size (OpcoesXlsx::zip); rows past
// `linhas_maximas` are not read (the sheet says it was truncated), columns past
// `colunas_maximas` are dropped, and a workbook holding more than
// `celulas_maximas` valued cells is refused. Every unusable file gives ErroXlsx.
//
// Rows and cells are sparse: a row lists only its cells that hold a value (an
// empty text is none), in column order, and a sheet lists only the rows that
// hold one; both keep the numbers the file gives them (row 1, column 0 = "A"),
// so a row may skip columns and a sheet may skip rows. One LeitorXlsx belongs
// to one thread.
namespace ourivel::importadores {

// A workbook that cannot be read: not a zip, damaged, no workbook part, a
// document type declaration, past a limit. The message is a Portuguese phrase
// meant to follow the caller's own sentence ("Não consegui abrir a planilha:
// {mensagem}").
class ErroXlsx : public Erro {
public:
    using Erro::Erro;
};

inline constexpr int XLSX_COLUNAS_MAXIMAS = 256;

struct OpcoesXlsx {
    // Rows with a larger number are not read; Aba::truncada tells they existed.
    int linhas_maximas = LINHAS_MAXIMAS;
    // Cells of a column index at or past this (0-based) are dropped.
    int colunas_maximas = XLSX_COLUNAS_MAXIMAS;
    // Valued cells kept by one reader over all sheets it read; more is refused.
    qint64 celulas_maximas = 2'000'000;
    // A workbook's parts are text: any of them inflating a hundred times its
    // compressed size is a flood of markup, not a spreadsheet.
    OpcoesZip zip = {.razao_maxima = 100};
};

enum class TipoCelula : quint8 {
    vazia,
    texto,      // shared, inline or formula string; `texto`
    numero,     // `numero`
    booleano,   // `numero` is 1 or 0
    data,       // date format without time parts; `numero` holds the day count (see below)
    data_hora,  // date format with time parts
    hora,       // time-only format
    erro,       // an error value such as "#N/D" or "#DIV/0!"; `texto`
};

// One cell. For the three date kinds `numero` is the day count from 30/12/1899
// with the time as its fraction, the workbook's date system and the 1900 leap
// year quirk already applied, so the same count always means the same moment.
struct Celula {
    int coluna = 0;  // 0 = A
    TipoCelula tipo = TipoCelula::vazia;
    double numero = 0.0;
    QString texto;

    bool eh_data() const {
        return tipo == TipoCelula::data || tipo == TipoCelula::data_hora || tipo == TipoCelula::hora;
    }
    // The calendar date of a date kind; invalid for the others.
    QDate data() const;
    // Date and time (local, no zone) of a date kind, to the second; invalid otherwise.
    QDateTime data_hora() const;
    // Time of day of a date kind; invalid otherwise.
    QTime hora() const;
    // The value as a QVariant: QString (texto, erro), double, bool, QDate (data),
    // QDateTime (data_hora), QTime (hora); an invalid QVariant when empty.
    QVariant valor() const;
    // The text a person would read in the cell, without its number format:
    // texts as they are, numbers in the shortest C-locale form, booleans
    // "VERDADEIRO"/"FALSO", dates dd/mm/yyyy (with hh:mm:ss when timed).
    QString como_texto() const;
};

struct Linha {
    int numero = 0;               // 1-based row number in the sheet
    std::vector<Celula> celulas;  // valued cells only, ascending column

    // The cell at a 0-based column, or nullptr when the row has no value there.
    const Celula* celula(int coluna) const;
    // The cell's value (Celula::valor) or an invalid QVariant.
    QVariant valor(int coluna) const;
    // The cell's text (Celula::como_texto) or empty.
    QString texto(int coluna) const;
};

struct Aba {
    QString nome;
    std::vector<Linha> linhas;  // rows with at least one value, ascending number
    // The largest row number and 1 + the largest column index that any cell
    // element of the sheet had, with or without a value, within the limits:
    // the sheet's extent as a spreadsheet program would show it.
    int ultima_linha = 0;
    int colunas = 0;
    // Rows past OpcoesXlsx::linhas_maximas held values and were not read.
    bool truncada = false;
    // Cells past OpcoesXlsx::colunas_maximas held values and were dropped.
    bool colunas_cortadas = false;

    // The row with that 1-based number, or nullptr when it holds no value.
    const Linha* linha(int numero) const;
};

struct Planilha {
    std::vector<Aba> abas;  // worksheets in workbook order
    bool data_1904 = false;
};

class LeitorXlsx {
public:
    // Opens the archive and reads the workbook part (sheet names, date system)
    // and its relationships only; styles and shared strings are read with the
    // first sheet. Throws ErroXlsx.
    explicit LeitorXlsx(const QString& caminho, const OpcoesXlsx& opcoes = {});
    ~LeitorXlsx();
    LeitorXlsx(const LeitorXlsx&) = delete;
    LeitorXlsx& operator=(const LeitorXlsx&) = delete;

    // Worksheet names in workbook order (chart sheets are not listed).
    QStringList nomes_abas() const;
    bool data_1904() const;
    // Reads the sheet at that position of nomes_abas(). Throws ErroXlsx.
    Aba ler_aba(int indice);
    // Reads every sheet. Throws ErroXlsx.
    Planilha ler_tudo();

private:
    struct Dados;
    std::unique_ptr<Dados> m;
};

// The whole workbook in one call. Throws ErroXlsx.
Planilha ler_xlsx(const QString& caminho, const OpcoesXlsx& opcoes = {});

// --- pieces of the format, exposed for their tests ---

// Whether a number format shows a date, a date with time, a time, or none
// (TipoCelula::numero). `id` is the numFmtId, `codigo` the format code of a
// custom format (empty for a built-in one).
TipoCelula tipo_formato_numero(int id, const QString& codigo);

// The day count from 30/12/1899 of a stored serial number in the workbook's
// date system; nullopt for serials no spreadsheet shows as a date (negative,
// past 31/12/9999, not finite).
std::optional<double> dias_desde_1899_de_serial(double serial, bool data_1904);

// Column index of a cell reference ("A1" gives 0, "AB12" gives 27), with the
// row number through `linha` when given; nullopt when it is no reference.
std::optional<int> coluna_de_referencia(QStringView referencia, int* linha = nullptr);

}  // namespace ourivel::importadores
