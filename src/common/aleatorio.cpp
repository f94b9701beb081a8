/*
 * Fills a buffer from OpenSSL's generator and throws Erro if that fails, so callers never receive
 * the zero-filled buffer as random; the hexadecimal form builds on it.
 */
#include "common/aleatorio.h"

#include "common/erro.h"

#include <openssl/rand.h>

namespace ourivel {

QByteArray bytes_aleatorios(int quantidade) {
    QByteArray bytes(quantidade, '\0');
    if (quantidade > 0 && RAND_bytes(reinterpret_cast<unsigned char*>(bytes.data()), quantidade) != 1)
        throw Erro(QStringLiteral("Não consegui gerar números aleatórios seguros."));
    return bytes;
}

QString hex_aleatorio(int quantidade_bytes) {
    return QString::fromLatin1(bytes_aleatorios(quantidade_bytes).toHex());
}

}  // namespace ourivel
