#pragma once

#include "importadores/base.h"

// The credit-card invoice Nubank exports as CSV ("date,title,amount", UTF-8,
// comma-separated). Purchases become expenses; negative rows (payments received,
// refunds) become credits that pay down the card's invoice. The file names no
// card; its name ("Nubank_AAAA-MM-DD.csv") gives the invoice's due date.
namespace ourivel::importadores::nubank_csv {

inline const QString FONTE = QStringLiteral("nubank_csv");
inline const QStringList EXTENSOES_PERMITIDAS = {QStringLiteral(".csv")};
inline const QStringList COLUNAS_ESPERADAS = {QStringLiteral("date"), QStringLiteral("title"),
                                              QStringLiteral("amount")};

// A .csv (any case) whose first line, split at commas and lower-cased, names the
// three columns. Reads at most the first 64 KiB; never throws.
bool detectar(const QString& caminho);

// Throws ArquivoInvalido for a missing, oversized or non-UTF-8 file or one
// without the three columns (compared exactly); row problems are notices.
ResultadoImportacao importar(const QString& caminho);

// The first yyyy-mm-dd of the file's base name when it is a calendar date not
// earlier than the latest purchase date; empty otherwise.
QString _inferir_vencimento_fatura(const QString& caminho, const QStringList& datas_compras);

Importador importador();

}  // namespace ourivel::importadores::nubank_csv
