#pragma once

#include <QDate>

class QDialog;
class QLineEdit;

// The calendar of date fields: a small modal window "Escolher data" that opens
// on the month of the field's date (or the current month when the field holds
// no valid date), moves one month at a time with "◀" / "▶" (rolling the year
// over), marks today in gold, and writes the chosen day into the field as
// DD/MM/YYYY before closing. Interface thread only.
namespace ourivel {

// Opens the calendar for `campo` and returns it already shown (not blocking).
// It is deleted when closed; the field must outlive it or it simply closes.
// Child objectNames for tests: "calendario_anterior", "calendario_proximo",
// "calendario_mes" (the month label) and "dia_<n>" for each day button.
QDialog* abrir_calendario(QLineEdit* campo);

}  // namespace ourivel
