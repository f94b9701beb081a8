/*
 * Builds card invoices and bank statements in memory: each builder takes a row count and returns
 * the whole file as one QByteArray. Each has its own generator with a constant seed, so calls
 * share no random state and can come in any order. Dates follow from the row index, while shops,
 * descriptions and amounts are drawn. Adding, removing or moving a draw shifts the rows after it
 * and changes the bytes a benchmark reads.
 */
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cmath>
#include <random>

// Bank files made up for the benchmarks: the layouts the importers read, with
// varied shops, accented names, instalments and credits, from a fixed seed so
// that every run reads the same bytes.
namespace ourivel::sinteticos {

// Entries are picked by index, so reordering or extending the list changes the generated files.
inline const QStringList& lojas() {
    static const QStringList l = {"Padaria Estrela",  "Mercado São João", "Posto Avenida",     "Farmácia Popular",
                                  "Livraria Cultura", "Açougue Central",  "Restaurante Sabor", "Loja Virtual*Moda",
                                  "APP*Transporte",   "Cinema Shopping",  "Academia Forma",    "Pet Shop Amigo"};
    return l;
}

// Dots go in from the right, starting three digits before the comma: -1234567.8 becomes
// "1234567,80", then "1234.567,80", then "- 1.234.567,80". Stopping at `i > 0` keeps 123,45 from
// getting a leading dot.
inline QByteArray dinheiro_br(double v) {
    QString s = QString::number(std::abs(v), 'f', 2);
    s.replace(u'.', u',');
    const qsizetype virgula = s.indexOf(u',');
    for (qsizetype i = virgula - 3; i > 0; i -= 3) s.insert(i, u'.');
    return (v < 0 ? QStringLiteral("- ") + s : s).toUtf8();
}

// Days stop at 28, so the date exists in every month. Row 30 gives 2026-07-03; rows are not in
// date order.
inline QByteArray data_iso(int i) {
    return QStringLiteral("2026-%1-%2")
        .arg(1 + i % 12, 2, 10, QLatin1Char('0'))
        .arg(1 + i % 28, 2, 10, QLatin1Char('0'))
        .toUtf8();
}

inline QByteArray data_br(int i) {
    return QStringLiteral("%1/%2/2026")
        .arg(1 + i % 28, 2, 10, QLatin1Char('0'))
        .arg(1 + i % 12, 2, 10, QLatin1Char('0'))
        .toUtf8();
}

// A Nubank invoice of `linhas` rows, one in five an instalment of up to 12 and
// one in fifty a payment or refund.
inline QByteArray fatura_nubank(int linhas) {
    std::mt19937 g(13);
    QByteArray s = "date,title,amount\n";
    for (int i = 0; i < linhas; ++i) {
        QByteArray titulo = lojas()[g() % lojas().size()].toUtf8() + ' ' + QByteArray::number(i % 97);
        double valor = double(g() % 50000) / 100.0 + 1.0;
        if (i % 5 == 0) {
            // The series has 2 to 12 instalments, and the current one is drawn from 1 to `total`.
            const int total = 2 + int(g() % 11);
            titulo += " - Parcela " + QByteArray::number(1 + int(g() % total)) + '/' + QByteArray::number(total);
        } else if (i % 50 == 1) {
            // Rows 1, 101, 201 are payments and 51, 151 refunds. None is a multiple of five, so
            // this never competes with the instalments.
            titulo = i % 100 == 1 ? "Pagamento recebido" : "Estorno de compra";
            valor = -valor;
        }
        // The amount is quoted because its decimal comma would otherwise split the column.
        s += data_iso(i) + ',' + titulo + ",\"" + dinheiro_br(valor) + "\"\n";
    }
    return s;
}

inline QByteArray extrato_nubank(int linhas) {
    static const char* descricoes[] = {"Compra no débito - PADARIA",
                                       "Transferência enviada pelo Pix - Fulano",
                                       "Transferência recebida pelo Pix - Beltrano",
                                       "Aplicação RDB",
                                       "Resgate RDB",
                                       "Pagamento de fatura",
                                       "Débito em conta",
                                       "Tarifa avulsa"};
    std::mt19937 g(17);
    QByteArray s = "Data,Valor,Identificador,Descrição\n";
    for (int i = 0; i < linhas; ++i) {
        // Ranges from -1000.00 to 999.99. The description is drawn separately, so its wording
        // doesn't follow the sign.
        const double valor = (double(g() % 200000) - 100000.0) / 100.0;
        s += data_br(i) + ',' + QByteArray::number(valor, 'f', 2) + ",a1b2c3d4-" + QByteArray::number(i) + ',' +
             descricoes[g() % 8] + '\n';
    }
    return s;
}

inline QByteArray fatura_inter(int linhas) {
    std::mt19937 g(19);
    QByteArray s =
        "\"Descricao\",\"Data\",\"Cartao\",\"Lançamento\",\"Categoria\",\"Tipo\",\"Valor\"\n"
        "\"Cartão Principal\",\"•••• •••• •••• 4821\",\"\",\"\",\"\",\"\",\"\"\n"
        "\"Vencimento\",\"10/01\",\"\",\"\",\"\",\"\",\"\"\n"
        "\"\",\"\",\"\",\"\",\"\",\"\",\"\"\n";
    for (int i = 0; i < linhas; ++i) {
        // Drawn on every row, used or not; only instalment rows take the further draw for the
        // current number.
        const int total = 2 + int(g() % 11);
        const QByteArray tipo =
            i % 5 == 0 ? "Parcela " + QByteArray::number(1 + int(g() % total)) + '/' + QByteArray::number(total)
                       : QByteArray("Compra à vista");
        const double valor = -(double(g() % 50000) / 100.0 + 1.0);
        // The sign stands before the currency, as in "-R$ 45,90", so `dinheiro_br` is handed the
        // positive amount.
        s += "\"\",\"" + data_br(i) + "\",\"5234 •••• •••• 9876\",\"" + lojas()[g() % lojas().size()].toUtf8() +
             "\",\"Compras\",\"" + tipo + "\",\"-R$ " + dinheiro_br(-valor) + "\"\n";
    }
    s += "\"Total\",\"\",\"\",\"\",\"\",\"\",\"R$ 0,00\"\n";
    return s;
}

// A bank statement as a semicolon table with title lines before the header.
inline QByteArray tabela_generica(int linhas) {
    static const char* descricoes[] = {"Compra no débito PADARIA", "PIX ENVIADO Fulano", "PIX RECEBIDO Beltrano",
                                       "Pagamento de boleto",      "Saque 24h",          "Loja X Final 1234",
                                       "Tarifa de pacote",         "Rendimento poupança"};
    std::mt19937 g(23);
    QByteArray s = "Banco Exemplo S.A.\nAgência 0001 Conta 12345-6\n\nData;Histórico;Valor;Saldo\n";
    for (int i = 0; i < linhas; ++i) {
        const double valor = (double(g() % 200000) - 100000.0) / 100.0;
        // The minus is written here because `dinheiro_br` would put a space after it. The last
        // column, Saldo, stays empty.
        s += data_br(i) + ';' + descricoes[g() % 8] + ';' + (valor < 0 ? "-" : "") + dinheiro_br(std::abs(valor)) +
             ";\n";
    }
    return s;
}

}  // namespace ourivel::sinteticos
