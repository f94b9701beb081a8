#pragma once

// Lets GoogleTest print Qt texts as text in failure messages instead of bytes.
#include <QString>

#include <ostream>

inline void PrintTo(const QString& texto, std::ostream* saida) {
    *saida << '"' << texto.toStdString() << '"';
}
