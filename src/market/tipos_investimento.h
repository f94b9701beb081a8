#pragma once

#include <QString>
#include <QStringList>

// The investment vocabularies and the type groups every rule and screen speaks
// of. Plain functions without state; any thread. Every function that takes a
// type normalises it first, so rows written by older versions ("FIIs",
// "Tesouro Direto") follow the same rules as current ones.
namespace ourivel {

// The type chooser's order.
extern const QStringList TIPOS_INVESTIMENTO;
// Yield kinds, in chooser order, and the four a CDB accepts.
extern const QStringList RENTABILIDADE_TIPOS;
extern const QStringList RENTABILIDADE_TIPOS_CDB;
// Tax classes, in order.
extern const QStringList TIPOS_TRIBUTACAO_INVEST;

extern const QString RENTABILIDADE_TESOURO_ONLINE;  // "Tesouro Direto online"
extern const QString RENTABILIDADE_COTACAO_ONLINE;  // "Cotação online"

// Trimmed; empty is "Outro"; older spellings mapped to the current ones; any
// other text comes back unchanged (and is treated like "Outro" by every rule).
QString normalizar_tipo_investimento(const QString& tipo);

// "Tesouro" prefix: the three Treasury types and any older Treasury spelling.
bool tipo_tesouro(const QString& tipo);
// CDB and the Treasury types.
bool tipo_renda_fixa(const QString& tipo);
// Stocks, FII, ETF, BDR and crypto: these need a ticker and a quantity.
bool tipo_renda_variavel(const QString& tipo);
// Listed on B3: their quote symbols take the ".SA" suffix.
bool tipo_listado_b3(const QString& tipo);

// The class stored with an investment of this type.
QString tributacao_padrao_por_tipo(const QString& tipo);
// The notice stored as the default observation and shown beside estimates.
QString aviso_tributario_investimento(const QString& tipo);

}  // namespace ourivel
