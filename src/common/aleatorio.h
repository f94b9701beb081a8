#pragma once

#include <QByteArray>
#include <QString>

// Cryptographically secure random values (OpenSSL's RAND_bytes).
namespace ourivel {

QByteArray bytes_aleatorios(int quantidade);
// `quantidade` random bytes as lower-case hexadecimal (2 characters per byte).
QString hex_aleatorio(int quantidade_bytes);

}  // namespace ourivel
