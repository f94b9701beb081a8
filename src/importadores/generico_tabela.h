#pragma once

#include "importadores/base.h"

#include <QHash>

#include <optional>
#include <utility>

// A statement or card invoice of any bank that exports a table as CSV or XLSX,
// for files no dedicated importer recognised. Neither column names nor order
// are assumed: the header is found among the first rows by synonyms, dates and
// amounts in Brazilian and international forms are read, and lines are
// classified by keywords; what no keyword matches still comes in, with a notice,
// for the user to review. It claims no file: the import screen uses it last.
namespace ourivel::importadores::generico_tabela {

inline const QString FONTE = QStringLiteral("generico_tabela");
inline const QStringList EXTENSOES_PERMITIDAS = {QStringLiteral(".csv"), QStringLiteral(".xlsx")};
inline constexpr int LINHAS_PROCURA_CABECALHO = 30;

// One row of the table as cell values: QString for CSV cells; for workbook
// cells the stored value (QString, double, bool, QDate, QDateTime, QTime), an
// invalid QVariant for an empty cell.
using LinhaTabela = QVariantList;

// NFKD, combining marks removed, white space collapsed, trimmed, lower case.
QString _normalizar(const QVariant& valor);

// The field a normalised header cell names ("data", "valor", "descricao",
// "debito", "credito", "identificador", "parcela", "cartao"), if any.
std::optional<QString> _casar_coluna(const QString& cabecalho_normalizado);

// The header among the first LINHAS_PROCURA_CABECALHO rows: the row with a
// date column and a value, debit or credit column that names most fields.
// Returns its index (nothing when no row qualifies) and each field's column.
std::pair<std::optional<int>, QHash<QString, int>> _achar_cabecalho(const std::vector<LinhaTabela>& linhas);

// ISO date of a date cell or of a text in one of the accepted forms; empty otherwise.
QString _converter_data(const QVariant& celula);

// Amount of a number cell or of a money text; nothing when it is none.
// `milhar_com_ponto`: the column writes its decimals with a comma, so a text
// with points only ("1.234") groups thousands.
std::optional<double> _converter_valor(const QVariant& celula, bool milhar_com_ponto = false);

struct Classificacao {
    QString categoria;  // empty: no keyword matched
    QString tipo;       // TIPO_DESPESA or TIPO_MOVIMENTACAO; empty without a match
    bool pago = false;
};
Classificacao _classificar(const QString& descricao_normalizada);

// Always false: the screen falls back to this importer when no other claims a file.
bool detectar(const QString& caminho);

// Throws ArquivoInvalido for the base checks, an empty file, a table without a
// date and a value column, or a workbook that cannot be opened.
ResultadoImportacao importar(const QString& caminho);

Importador importador();

}  // namespace ourivel::importadores::generico_tabela
