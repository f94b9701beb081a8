/*
 * Describes workbooks in memory as lists of `AbaSintetica` and writes them to an .xlsx file.
 * `despesas_sinteticas` and `planilha_de_exemplo` make the sheets, and `escrever_planilha` turns
 * each QVariant into a cell whose kind depends on the type the variant holds. The column lists
 * supply the header rows and also set the order of the values below them, matched by position
 * alone. Moving a column therefore means moving its value in the rows built further down. Nothing
 * is random, so the same call gives the same cells.
 */
#pragma once

// Workbooks in the re-import's layout (sheets "Saldos", "Despesas",
// "Investimentos", "Movimentações"), written with libxlsxwriter as a
// spreadsheet program would save them (shared strings, real date cells), for
// the tests, the benchmark and the screenshot tour. No part of the program
// writes this layout: a workbook like it comes from another installation.

#include <xlsxwriter.h>

#include <QDate>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <vector>

namespace ourivel::sintetico {

// A sheet: its name and its rows, the first one usually the header. A cell is
// a QString (text), a number (double or int), a QDate (a date cell shown
// dd/mm/yyyy), a bool, or an invalid QVariant (no cell).
struct AbaSintetica {
    QString nome;
    // Rows may differ in length. Columns past the end of a short row get no cell.
    std::vector<std::vector<QVariant>> linhas;
};

inline const QStringList COLUNAS_SALDOS{QStringLiteral("Titular"), QStringLiteral("Banco"), QStringLiteral("Tipo"),
                                        QStringLiteral("Valor")};
// A card purchase fills the card's full label, such as "Ana - Nubank - Físico 0113", and repeats
// its digits, owner and bank in columns of their own. These have to agree with each other when a
// row is edited.
inline const QStringList COLUNAS_DESPESAS{QStringLiteral("Nome"),
                                          QStringLiteral("Vencimento"),
                                          QStringLiteral("Categoria"),
                                          QStringLiteral("Valor total"),
                                          QStringLiteral("Valor pago"),
                                          QStringLiteral("Status"),
                                          QStringLiteral("Cartão"),
                                          QStringLiteral("Últimos dígitos"),
                                          QStringLiteral("Parcelado"),
                                          QStringLiteral("Parcela atual"),
                                          QStringLiteral("Parcelas total"),
                                          QStringLiteral("Criado por"),
                                          QStringLiteral("Titular da conta"),
                                          QStringLiteral("Banco da conta")};
// "Conta vinculada" joins the owner and bank of a "Saldos" row, as in "Bia - Inter".
inline const QStringList COLUNAS_INVESTIMENTOS{QStringLiteral("Nome"), QStringLiteral("Tipo"), QStringLiteral("Ticker"),
                                               QStringLiteral("Aplicado"), QStringLiteral("Conta vinculada")};
// Amounts in the example are positive; the direction comes from "Tipo", "Origem" and "Destino".
inline const QStringList COLUNAS_MOVIMENTACOES{
    QStringLiteral("Data"),   QStringLiteral("Descrição"), QStringLiteral("Valor"),     QStringLiteral("Tipo"),
    QStringLiteral("Origem"), QStringLiteral("Destino"),   QStringLiteral("Criado por")};

// The range constructor wraps each QString in a QVariant, so every title becomes a text cell.
inline std::vector<QVariant> cabecalho(const QStringList& colunas) {
    return std::vector<QVariant>(colunas.begin(), colunas.end());
}

// Writes the workbook; false when the writer failed.
inline bool escrever_planilha(const QString& caminho, const std::vector<AbaSintetica>& abas) {
    // libxlsxwriter only collects the content at this point; the file is put together in
    // `workbook_close`.
    lxw_workbook* wb = workbook_new(QFile::encodeName(caminho).constData());
    if (!wb) return false;
    // A spreadsheet stores a date as a plain number, and this format is what makes it show as a
    // date. It belongs to the workbook, which frees it on closing, and is shared by all the
    // sheets.
    lxw_format* formato_data = workbook_add_format(wb);
    format_set_num_format(formato_data, "dd/mm/yyyy");
    for (const AbaSintetica& aba : abas) {
        lxw_worksheet* ws = workbook_add_worksheet(wb, aba.nome.toUtf8().constData());
        // The library refuses a sheet name that is repeated, longer than 31 characters or holding
        // characters such as "/" or "?".
        if (!ws) {
            // Closing is also what frees the workbook, so it is needed on this early return too.
            workbook_close(wb);
            return false;
        }
        for (size_t r = 0; r < aba.linhas.size(); ++r) {
            const auto& linha = aba.linhas[r];
            for (size_t c = 0; c < linha.size(); ++c) {
                const QVariant& v = linha[c];
                const auto lin = static_cast<lxw_row_t>(r);
                const auto col = static_cast<lxw_col_t>(c);
                // The stored type decides, not the look of the value: the text "2026-07-15" stays
                // a text cell, while a QDate becomes a real date. Builders use this to offer both
                // forms.
                switch (v.typeId()) {
                    case QMetaType::QString:
                        worksheet_write_string(ws, lin, col, v.toString().toUtf8().constData(), nullptr);
                        break;
                    case QMetaType::QDate: {
                        const QDate d = v.toDate();
                        // Midnight keeps the stored number whole, a day without a time fraction.
                        lxw_datetime dt{d.year(), d.month(), d.day(), 0, 0, 0};
                        worksheet_write_datetime(ws, lin, col, &dt, formato_data);
                        break;
                    }
                    case QMetaType::Bool:
                        worksheet_write_boolean(ws, lin, col, v.toBool(), nullptr);
                        break;
                    case QMetaType::Double:
                    // Integers go through double because that is the only number type a worksheet
                    // cell has.
                    case QMetaType::Int:
                    case QMetaType::LongLong:
                        worksheet_write_number(ws, lin, col, v.toDouble(), nullptr);
                        break;
                    // An invalid QVariant arrives here and leaves its position without a cell. A
                    // type not listed above is dropped in the same way, with no error, so a new
                    // kind of value needs its own case.
                    default:
                        break;
                }
            }
        }
    }
    // The file is written at this call, so a path that can't be written is noticed only now. The
    // workbook is freed as well and must not be used afterwards.
    return workbook_close(wb) == LXW_NO_ERROR;
}

// `n` expense rows of a household over five years: a third on two cards of
// two accounts, one in five an instalment, statuses of every kind.
inline AbaSintetica despesas_sinteticas(int n) {
    static const char* const nomes[] = {"Mercado Bom Preço", "Farmácia Central", "Posto Estrela", "Padaria Pão Quente",
                                        "Conta de luz",      "Internet Fibra",   "Aluguel",       "Escola das Crianças",
                                        "Academia Forma",    "Restaurante Sabor"};
    static const char* const status[] = {"Pendente", "Pago no Cartão", "Pago no Dinheiro", "Não vou pagar",
                                         "Parcelar Cartão"};
    AbaSintetica aba{QStringLiteral("Despesas"), {cabecalho(COLUNAS_DESPESAS)}};
    // One extra place for the header, which is already in the list.
    aba.linhas.reserve(size_t(n) + 1);
    const QDate inicio(2021, 7, 1);
    for (int i = 0; i < n; ++i) {
        // The periods 3, 2 and 5 share no factor, so card, person and instalment meet in every
        // combination within 30 rows. The status also runs with period 5, so an instalment row
        // always has the first one, "Pendente".
        const bool cartao = i % 3 == 0;
        const bool ana = i % 2 == 0;
        const bool parcela = i % 5 == 0;
        // Values follow `COLUNAS_DESPESAS`. Row 23 is "Padaria Pão Quente 2", due 23 days after
        // the start, "Diversos", for 20 + 851 / 10 = 105.1, unpaid, "Não vou pagar", by Bia. Every
        // fourth row is paid in full, whatever its status. Instalment rows are multiples of five,
        // so their current number is 1 or 6 of 10. The card columns wrap both branches in QVariant
        // because a conditional needs one common type, and the empty one means no cell.
        std::vector<QVariant> l{
            QString::fromUtf8(nomes[i % 10]) + QStringLiteral(" %1").arg(i / 10),
            inicio.addDays(i % 1825),
            QString::fromUtf8(cartao ? "Cartão" : (i % 3 == 1 ? "Boleto" : "Diversos")),
            20.0 + (i * 37 % 9000) / 10.0,
            (i % 4 == 0) ? 20.0 + (i * 37 % 9000) / 10.0 : 0.0,
            QString::fromUtf8(status[i % 5]),
            cartao ? QVariant(ana ? QStringLiteral("Ana - Nubank - Físico 0113")
                                  : QStringLiteral("Bia - Inter - Físico 7788"))
                   : QVariant(),
            cartao ? QVariant(ana ? QStringLiteral("0113") : QStringLiteral("7788")) : QVariant(),
            parcela ? QStringLiteral("Sim") : QStringLiteral("Não"),
            parcela ? 1 + i % 10 : 1,
            parcela ? 10 : 1,
            ana ? QStringLiteral("Ana") : QStringLiteral("Bia"),
            cartao ? QVariant(ana ? QStringLiteral("Ana") : QStringLiteral("Bia")) : QVariant(),
            cartao ? QVariant(ana ? QStringLiteral("Nubank") : QStringLiteral("Inter")) : QVariant(),
        };
        aba.linhas.push_back(std::move(l));
    }
    return aba;
}

// A small workbook of a family's other installation: two accounts (Ana -
// Nubank and Bia - Inter), expenses on their cards and bills, investments and
// movements, each sheet ending in a totals row.
inline std::vector<AbaSintetica> planilha_de_exemplo() {
    // An invalid QVariant gives no cell but still takes up its position, which keeps the later
    // values under their headers.
    const QVariant nada;
    // The totals are typed in, not computed, so a changed amount needs its total changed too: 2500
    // + 1320.5 + 8000 = 11820.5 in "Saldos", 2326.6 in "Despesas", 8200 in "Investimentos". Due
    // dates come in three forms on purpose of variety: real date cells, ISO text and dd/mm/yyyy
    // text. Expenses without a card stop at "Criado por" and leave out the account columns. Labels
    // such as "Ana - Nubank" must match the owner and bank in "Saldos" to point at the same
    // account.
    return {
        {QStringLiteral("Saldos"),
         {cabecalho(COLUNAS_SALDOS),
          {QStringLiteral("Ana"), QStringLiteral("Nubank"), QStringLiteral("Banco"), 2500.0},
          {QStringLiteral("Bia"), QStringLiteral("Inter"), QStringLiteral("Banco"), 1320.5},
          {QStringLiteral("Carlos"), QStringLiteral("Caixa"), QStringLiteral("Empresa"), 8000.0},
          {QStringLiteral("TOTAL"), nada, nada, 11820.5}}},
        {QStringLiteral("Despesas"),
         {cabecalho(COLUNAS_DESPESAS),
          {QStringLiteral("Mercado Bom Preço"), QDate(2026, 7, 10), QStringLiteral("Cartão"), 412.9, 0.0,
           QStringLiteral("Pendente"), QStringLiteral("Ana - Nubank - Físico 0113"), QStringLiteral("0113"),
           QStringLiteral("Não"), 1, 1, QStringLiteral("Ana"), QStringLiteral("Ana"), QStringLiteral("Nubank")},
          {QStringLiteral("Geladeira Frost Free"), QDate(2026, 7, 10), QStringLiteral("Cartão"), 350.0, 0.0,
           QStringLiteral("Parcelar Cartão"), QStringLiteral("Ana - Nubank - Físico 0113"), QStringLiteral("0113"),
           QStringLiteral("Sim"), 3, 10, QStringLiteral("Ana"), QStringLiteral("Ana"), QStringLiteral("Nubank")},
          {QStringLiteral("Conta de luz"), QStringLiteral("2026-07-15"), QStringLiteral("Luz"), 187.4, 187.4,
           QStringLiteral("Paga"), nada, nada, nada, nada, nada, QStringLiteral("Bia")},
          {QStringLiteral("Escola das Crianças"), QStringLiteral("05/08/2026"), QStringLiteral("Boleto"), 1280.0, 0.0,
           QStringLiteral("Pendente"), nada, nada, nada, nada, nada, QStringLiteral("Carlos")},
          {QStringLiteral("Farmácia Central"), QDate(2026, 7, 18), QStringLiteral("Cartão"), 96.3, 0.0,
           QStringLiteral("Pendente"), QStringLiteral("Bia - Inter - Físico 7788"), QStringLiteral("7788"),
           QStringLiteral("Não"), 1, 1, QStringLiteral("Bia"), QStringLiteral("Bia"), QStringLiteral("Inter")},
          {QStringLiteral("TOTAL"), nada, nada, 2326.6}}},
        {QStringLiteral("Investimentos"),
         {cabecalho(COLUNAS_INVESTIMENTOS),
          {QStringLiteral("CDB Banco Inter 120% CDI"), QStringLiteral("CDB"), nada, 5000.0,
           QStringLiteral("Bia - Inter")},
          {QStringLiteral("Tesouro Selic 2031"), QStringLiteral("Tesouro Selic"), nada, 3200.0,
           QStringLiteral("Ana - Nubank")},
          {QStringLiteral("TOTAL"), nada, nada, 8200.0}}},
        {QStringLiteral("Movimentações"),
         {cabecalho(COLUNAS_MOVIMENTACOES),
          {QStringLiteral("2026-06-05"), QStringLiteral("Salário de junho"), 6200.0, QStringLiteral("Entrada de saldo"),
           QStringLiteral("Empresa"), QStringLiteral("Ana - Nubank"), QStringLiteral("Ana")},
          {QDate(2026, 6, 12), QStringLiteral("Transferência de Ana - Nubank para Bia - Inter"), 500.0,
           QStringLiteral("Transferência entre contas"), QStringLiteral("Ana - Nubank"), QStringLiteral("Bia - Inter"),
           QStringLiteral("Ana")}}},
    };
}

}  // namespace ourivel::sintetico
