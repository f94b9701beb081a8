#pragma once

#include <QDate>
#include <QString>

#include <optional>

// Dates in their stored (ISO) and typed (DD/MM/YYYY) forms, the typing rules of
// date and day fields as pure text logic, month arithmetic and the card-invoice
// calendar. Qt fields attach the typing rules in the window layer.
namespace ourivel {

// Stored ISO date text -> QDate (the first ten characters, cut at a T); invalid when unreadable.
QDate ler_data_iso(const QString& texto);
// Empty for an invalid date and for one outside the years 1 to 9999, whose text
// could not be read back.
QString data_para_iso(const QDate& data);

QString iso_para_br(const QString& data_iso);
// Throws ErroConversao when the text is not a date; empty gives empty.
QString data_br_para_iso(const QString& data_br);

// Text logic of a date field.
QString formatar_data_texto(const QString& texto);

// The state of a one-line field as the masks see it.
struct EstadoCampo {
    QString texto;
    int cursor = 0;  // caret position, 0..texto.size()
    bool tem_selecao = false;
};

// Key release in a date field: the new state (caret at the end when the text changed;
// unchanged while the caret is before the end).
EstadoCampo mascara_data(const EstadoCampo& campo);
// Backspace in a date field: returns true when the key must be suppressed, in which
// case `campo.cursor` has been moved one place to the left (just before a "/").
bool backspace_data(EstadoCampo& campo);

QString formatar_dia_texto(const QString& texto);
EstadoCampo mascara_dia(const EstadoCampo& campo);
// Day text without leading zero, or empty when no digit; throws Erro
// "<campo> precisa ser um dia entre 1 e 31.".
QString validar_dia_fatura(const QString& texto, const QString& campo);

// Next due date for a day of the month, counted from ref (default today).
QString data_fatura_por_dia(const QString& dia_txt, const QString& ref_iso = QString());

std::optional<int> dias_ate(const QString& data_iso);
QString ultimo_dia_do_mes(const QString& data_iso);
// Throw ErroConversao on an unreadable date, and with the same message when
// the result would leave the years 1 to 9999 (a month after December 9999).
// So do data_fatura_por_dia and proximo_vencimento_recorrente; the two invoice
// rules answer absent instead.
QString somar_um_mes(const QString& data_iso);
QString subtrair_um_mes(const QString& data_iso);
int _ultimo_dia_mes(int ano, int mes);  // 0 for a month outside 1..12
QString proximo_vencimento_recorrente(const QString& data_iso);

// Empty optional when absent.
std::optional<QString> data_fechamento_da_fatura(const QString& vencimento_iso, const QString& dia_fechamento);
std::optional<QString> calcular_vencimento_fatura_para_compra(const QString& data_compra_iso,
                                                              const QString& dia_fechamento,
                                                              const QString& dia_vencimento);

}  // namespace ourivel
