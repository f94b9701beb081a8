#pragma once

#include "importadores/base.h"

#include <utility>

// The credit-card invoice Banco Inter exports as CSV. The real description is
// in "Lançamento" (the "Descricao" column is empty on transaction rows),
// purchases are negative, the instalment is in "Tipo", and the invoice's card
// and due day stand in rows of their own before the transactions. UTF-8, or
// Latin-1 when the bytes are not UTF-8.
namespace ourivel::importadores::inter_fatura_csv {

inline const QString FONTE = QStringLiteral("inter_fatura_csv");
inline const QStringList EXTENSOES_PERMITIDAS = {QStringLiteral(".csv")};
inline const QStringList _CABECALHO_ESPERADO = {
    QStringLiteral("descricao"), QStringLiteral("data"), QStringLiteral("cartao"), QStringLiteral("lancamento"),
    QStringLiteral("categoria"), QStringLiteral("tipo"), QStringLiteral("valor")};

// NFKD, combining marks removed, white space collapsed, trimmed, lower case.
QString _normalizar(const QString& texto);

// From the first six rows: the invoice's due date (its year from the latest
// purchase date, or this year by the clock when there is none) and the card's
// last four digits; either is empty when the rows do not tell it.
std::pair<QString, QString> _extrair_vencimento_e_cartao(const std::vector<QStringList>& linhas,
                                                         const QStringList& datas_compras);

// A .csv (any case) whose first record starts with the seven expected columns.
// Reads at most the first 64 KiB; never throws.
bool detectar(const QString& caminho);

// Throws ArquivoInvalido for a missing, oversized or empty file or another
// header; row problems are notices.
ResultadoImportacao importar(const QString& caminho);

Importador importador();

}  // namespace ourivel::importadores::inter_fatura_csv
