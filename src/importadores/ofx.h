#pragma once

#include "importadores/base.h"

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <optional>

// Bank statements and card statements in OFX, the format every large Brazilian
// bank exports: version 1.x in SGML (header lines "OFXHEADER:100", leaf
// elements without end tags, aggregates whose end tags some banks leave out)
// and version 2.x in XML. One reader serves both: it never builds a document
// tree, never reads a DTD and expands no entity beyond the five predefined ones
// and character references, so a hostile file cannot make it fetch or grow
// anything.
//
// A bank statement (BANKMSGSRSV1/STMTTRNRS) gives movements with their sign,
// except debit-card purchases, which become expenses already paid; a card
// statement (CREDITCARDMSGSRSV1/CCSTMTTRNRS) gives purchases as expenses on the
// card's last four digits and payments and refunds as credits on its invoice.
// The duplicate key of each record comes from the account and the bank's own
// transaction id (FITID), so the same transaction read again from another
// export of an overlapping period is found, whatever its description says.
//
// The import screen records one bank account per confirmation: a file with
// statements of two or more bank accounts is refused as a whole (nothing is
// read from it), with the advice to export one file per account. Cards beside
// one bank account, or several cards, are read: each card becomes a card group.
namespace ourivel::importadores::ofx {

inline const QString FONTE = QStringLiteral("ofx");
// ".qfx" is the same format under the name another family of programs uses.
inline const QStringList EXTENSOES_PERMITIDAS = {QStringLiteral(".ofx"), QStringLiteral(".qfx")};

// The extension alone: no other importer takes these files, so whatever they
// hold is best explained by this one's messages. Never throws.
bool detectar(const QString& caminho);

// Throws ArquivoInvalido for the base checks (missing, other extension, above
// TAMANHO_MAXIMO_MB), a file that is not OFX, one that declares a DOCTYPE or an
// entity, one without a bank or card statement, and one with statements of two
// or more bank accounts. A transaction that cannot be used (no readable date or
// amount, a balance line, a zero amount) is left out with a notice.
ResultadoImportacao importar(const QString& caminho);

// The same on bytes already read; `nome` only names the file in the result.
ResultadoImportacao importar_bytes(const QByteArray& bytes, const QString& nome);

// The date of DTPOSTED as the bank wrote it ("20261105", "20261105120000",
// "20261105120000.000[-3:BRT]"): the calendar day in the bank's own zone, not
// moved to another zone, since banks stamp a posting day at its midnight. Also
// "2026-11-05", which some banks write. Empty when it is no calendar date.
QString _converter_data(QStringView texto);

// TRNAMT: an optional sign, digits, and a decimal point or comma (OFX allows
// both); with both marks the last one is the decimal mark. Nothing for any
// other text or a magnitude the store cannot keep.
std::optional<double> _converter_valor(QStringView texto);

// NAME and MEMO as one description: one of them when the other is empty, says
// the same or is the start of it (a payee name cut at 32 characters), both
// joined by " - " otherwise.
QString _juntar_descricao(const QString& nome, const QString& memo);

// The account part of the duplicate key: bank, branch and account number with
// separators and leading zeros of the bank and branch dropped ("341/1234/
// 123456"); for a card, its number's letters and digits.
QString _conta_da_chave(bool cartao, const QString& banco, const QString& agencia, const QString& conta);

Importador importador();

}  // namespace ourivel::importadores::ofx
