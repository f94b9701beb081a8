#pragma once

#include <QDate>
#include <QDateTime>

// The program's only source of "today" and "now". Tests fix it to a known moment
// so that every rule that reads the date can be checked on a fixed day; nothing
// else in the program calls QDate::currentDate() or QDateTime::currentDateTime().
namespace ourivel::relogio {

QDateTime agora();
QDate hoje();

// Fixes the clock at a moment (local time) until liberar() is called.
void fixar(const QDateTime& momento);
void fixar(const QDate& dia);  // at 12:00:00 of that day
void liberar();

}  // namespace ourivel::relogio
