#pragma once

#include "importadores/base.h"

// The CSV statement of a Nubank current account ("Data,Valor,Identificador,
// Descrição", dd/mm/yyyy, signed values with a decimal point). Every line is
// money that already moved, so the records are movements, except debit-card
// purchases, which become expenses already paid. The beginning of the
// description gives the category.
namespace ourivel::importadores::nubank_extrato_csv {

inline const QString FONTE = QStringLiteral("nubank_extrato_csv");
inline const QStringList EXTENSOES_PERMITIDAS = {QStringLiteral(".csv")};
inline const QStringList COLUNAS_ESPERADAS = {QStringLiteral("data"), QStringLiteral("valor"),
                                              QStringLiteral("descricao")};
inline const QStringList _CATEGORIAS_COMPRA_CARTAO = {QStringLiteral("Compra no débito")};

// NFKD, combining marks removed, trimmed, lower case; inner spacing unchanged.
QString _sem_acento(const QString& texto);

// The category of the first prefix of the table that starts the normalised
// description; empty when none does.
QString _achar_prefixo(const QString& descricao_normalizada);

// A .csv (any case) whose first line, split at commas and normalised, names
// data, valor and descricao. Reads at most the first 64 KiB; never throws.
bool detectar(const QString& caminho);

// Throws ArquivoInvalido for a missing, oversized or non-UTF-8 file, an empty
// one or one without the three columns; line problems are notices.
ResultadoImportacao importar(const QString& caminho);

Importador importador();

}  // namespace ourivel::importadores::nubank_extrato_csv
