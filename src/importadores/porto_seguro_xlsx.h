#pragma once

#include "importadores/base.h"

// The credit-card invoice workbook of Cartão Porto Seguro. It holds the same
// purchases twice, grouped by card on "Por cartão" and by invoice month on
// "Por Fatura"; only the second is read, so nothing enters twice, and its
// month blocks give every record its invoice due date:
//
//   A date      | B description            | C value | D instalment | E instalments
//   month date  | Total                    | total   | Parcela      | Quantidade     block header: due date
//   date        | pagamento                | -value  |              |                a credit on the invoice
//               | Subtotal - cartão 0113   | sum     |              |                the rows below are card 0113's
//   date        | Loja Virtual*            | value   | 3            | 10             instalment 3 of 10
//
// Only a real date cell or a dd/mm/yyyy text starts a purchase line: titles
// and headers with text in the date column are skipped without a notice.
namespace ourivel::importadores::porto_seguro_xlsx {

inline const QString FONTE = QStringLiteral("porto_seguro_xlsx");
inline const QStringList EXTENSOES_PERMITIDAS = {QStringLiteral(".xlsx")};
inline const QString NOME_ABA_PREFERIDA = QStringLiteral("por fatura");

// A .xlsx (any case) within the size limit that passes validar_zip_seguro and
// has a sheet whose trimmed, lower-cased name contains "por fatura". Reads the
// workbook part only, never a sheet; never throws.
bool detectar(const QString& caminho);

// Throws ArquivoInvalido for a file the base checks refuse, a workbook that
// cannot be read ("Não consegui abrir o .xlsx ...") or one without a "Por
// Fatura" sheet; rows never stop the file, doubtful ones become notices.
ResultadoImportacao importar(const QString& caminho);

// Trimmed and lower-cased; accents stay.
QString _normalizar(const QString& texto);

Importador importador();

}  // namespace ourivel::importadores::porto_seguro_xlsx
