#pragma once

// Bank files for the import screen's tests: the importers' golden files, and
// small files written for a test into its own folder.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

namespace ourivel::teste {

// A golden file of the importers' tests, as "fonte/arquivo".
inline QString arquivo_de_exemplo(const char* caminho) {
    return QStringLiteral(OURIVEL_FONTE "/tests/importadores/dados/") + QString::fromUtf8(caminho);
}

inline QString escrever_arquivo(const QTemporaryDir& pasta, const QString& nome, const QByteArray& conteudo) {
    const QString caminho = pasta.filePath(nome);
    QFile f(caminho);
    if (f.open(QIODevice::WriteOnly)) f.write(conteudo);
    return caminho;
}

// A Nubank invoice due 2026-09-08: two purchases (one the 3rd of 10
// instalments), the payment of the previous invoice and a refund.
inline QByteArray fatura_nubank_pequena() {
    return "date,title,amount\n"
           "2026-08-10,Padaria Estrela,\"120,50\"\n"
           "2026-08-12,Curso de inglês - Parcela 3/10,\"250,00\"\n"
           "2026-08-15,Pagamento recebido,\"-500,00\"\n"
           "2026-08-20,Estorno de compra,\"-20,50\"\n";
}

// A Nubank statement of an account: a debit purchase, a debit, a transfer in.
inline QByteArray extrato_nubank_pequeno() {
    return "Data,Valor,Identificador,Descrição\n"
           "01/08/2026,-31.60,a1,Compra no débito - FARMA0042\n"
           "02/08/2026,-12.00,a2,Débito em conta\n"
           "19/08/2026,950.00,a3,Transferência recebida pelo Pix - Fulano\n";
}

}  // namespace ourivel::teste
