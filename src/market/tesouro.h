#pragma once

#include "market/servicos_mercado.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// The table of rates and prices of the bonds offered by Tesouro Direto, from
// the Treasury transparency portal, and the search of a bond's contracted
// rate. The fetches are network only, no store; any thread. The rules below
// them are plain functions.
namespace ourivel {

// One row of the Treasury table; the fields the store's cache keeps.
struct TituloTesouro {
    QString nome;        // "Tesouro Selic", as served, trimmed
    QString vencimento;  // maturity as served (dd/mm/yyyy)
    QString data_base;   // quotation date as served
    double taxa = 0.0;   // purchase rate, % per year
    double preco = 0.0;  // purchase unit price, reais
    QString fonte;       // "Tesouro Transparente"
};

// Treasury numbers: blanks, "%" and "R$" removed; with a comma, Brazilian
// notation ("1.234,56"); empty or unreadable is 0.0.
double _numero_tesouro(const QString& texto);
// The first ten characters, trimmed, as dd/mm/yyyy, yyyy-mm-dd, dd-mm-yyyy or
// yyyy/mm/dd; an invalid date when none fits.
QDate _data_tesouro_para_date(const QString& texto);
// The first run of four digits beginning with 19 or 20 in the texts joined
// by blanks; empty when there is none.
QString _ano_no_texto(const QStringList& textos);

// The records of one Treasury CSV text, in file order: the delimiter is ";"
// when the first 3000 characters hold at least as many semicolons as commas,
// columns are found by name (case and surrounding blanks ignored), rows
// without a name are skipped.
std::vector<TituloTesouro> ler_tabela_tesouro(const QString& texto);

// The bonds on offer: the catalogue of the dataset, then its CSV files (at
// most five, only https on the Treasury host), the first that yields records.
// With `apenas_ultima_data`, only the records of the latest quotation date.
// Sorted by name, maturity and date as text. Throws ErroRede when the
// catalogue fails, and when no record came out of any file: a search that
// finds nothing is never an empty success.
std::vector<TituloTesouro> buscar_titulos_tesouro_direto(const ServicosMercado& servicos,
                                                         bool apenas_ultima_data = true);

// Of a full table, the bond whose quotation best matches a lot being saved:
// of the lot's Treasury type, of the year typed in the name or maturity, and
// quoted on the application date or nearest before it (`data_aplicacao` read
// with the Treasury date rule, today when unreadable). Nothing when no bond
// scores above zero.
std::optional<TituloTesouro> escolher_titulo_contratado(const std::vector<TituloTesouro>& titulos, const QString& tipo,
                                                        const QString& nome_digitado,
                                                        const QString& vencimento_digitado,
                                                        const QString& data_aplicacao);

struct ResultadoTaxaTesouro {
    std::optional<TituloTesouro> titulo;
    QString erro;  // why there is no bond when the search itself failed
};

// Fetches the whole table (every date) and picks the contracted bond. Never
// throws.
ResultadoTaxaTesouro buscar_taxa_tesouro_contratada(const ServicosMercado& servicos, const QString& tipo,
                                                    const QString& nome_digitado, const QString& vencimento_digitado,
                                                    const QString& data_aplicacao);

}  // namespace ourivel
