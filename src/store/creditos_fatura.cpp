#include "store/creditos_fatura.h"

#include "common/valores.h"
#include "store/colunas_banco.h"

#include <QHash>

#include <algorithm>
#include <cmath>

namespace ourivel {

namespace {

struct Aberta {
    qint64 id;
    QString vencimento;  // first ten characters of the stored due date
    double total;
    double pago;
    QString status;  // normalised, as it is written back
    bool mudou = false;
};

// The open expenses of one card by due date, then id (undated ones first).
std::vector<Aberta> abertas_do_cartao(db::Conexao& conn, const QString& cartao) {
    std::vector<Aberta> abertas;
    db::Comando cmd =
        conn.preparar(QStringLiteral("SELECT id, vencimento, valor_total, valor_pago, status FROM despesas "
                                     "WHERE cartao_nome = ? AND cartao_nome <> '' AND ") +
                      SQL_STATUS_ABERTO);
    cmd.vincular(1, cartao);
    while (cmd.proxima()) {
        const db::Linha l = cmd.linha();
        const QString status = status_planilha(l.valor(col_despesas::STATUS));
        // Rows the status normalisation calls closed are not open either.
        if (status_encerrado(status)) continue;
        abertas.push_back({l.inteiro(col_despesas::ID), l.texto(col_despesas::VENCIMENTO).trimmed().left(10),
                           l.real(col_despesas::VALOR_TOTAL), l.real(col_despesas::VALOR_PAGO), status});
    }
    std::sort(abertas.begin(), abertas.end(), [](const Aberta& a, const Aberta& b) {
        return a.vencimento != b.vencimento ? a.vencimento < b.vencimento : a.id < b.id;
    });
    return abertas;
}

// Index ranges of a sorted list of open rows; a candidate order is a sequence
// of them.
struct Faixa {
    size_t inicio;
    size_t fim;
};

// Takes from the rows of `faixas`, in order, up to `restante`; returns what is left.
double preencher(std::vector<Aberta>& abertas, std::initializer_list<Faixa> faixas, double restante) {
    for (const Faixa& f : faixas)
        for (size_t i = f.inicio; i < f.fim; ++i) {
            if (!passa_de_meio_centavo(restante)) return restante;
            Aberta& a = abertas[i];
            const double aberto = std::max(0.0, a.total - a.pago);
            if (!passa_de_meio_centavo(aberto)) continue;
            const double parte = std::min(aberto, restante);
            a.pago += parte;
            a.mudou = true;
            restante -= parte;
        }
    return restante;
}

double aplicar(std::vector<Aberta>& abertas, const CreditoFatura& credito) {
    const double valor = std::fabs(credito.valor);
    if (!(valor > 0)) return 0.0;
    const size_t n = abertas.size();
    const QString fatura = credito.vencimento_fatura.trimmed().left(10);
    if (fatura.isEmpty()) return valor - preencher(abertas, {{0, n}}, valor);

    const auto vencimento_menor = [](const Aberta& a, const QString& v) { return a.vencimento < v; };
    const auto menor_que_vencimento = [](const QString& v, const Aberta& a) { return v < a.vencimento; };
    // Undated rows sort first and belong to neither side of the invoice.
    const size_t datadas = static_cast<size_t>(
        std::upper_bound(abertas.begin(), abertas.end(), QString(), menor_que_vencimento) - abertas.begin());
    const size_t na_fatura = static_cast<size_t>(
        std::lower_bound(abertas.begin(), abertas.end(), fatura, vencimento_menor) - abertas.begin());
    const size_t depois = static_cast<size_t>(
        std::upper_bound(abertas.begin(), abertas.end(), fatura, menor_que_vencimento) - abertas.begin());
    if (credito.eh_pagamento) {
        // A payment settles the invoices before this one; without any, the
        // credit is not this card's to spread over purchases still to come.
        if (datadas >= na_fatura) return 0.0;
        return valor - preencher(abertas, {{datadas, na_fatura}, {na_fatura, n}}, valor);
    }
    // A refund belongs to the invoice it is listed on, then to older ones.
    return valor - preencher(abertas, {{na_fatura, depois}, {datadas, na_fatura}}, valor);
}

}  // namespace

std::vector<double> aplicar_creditos_fatura(db::Conexao& conn, const QString& usuario,
                                            const std::vector<CreditoFatura>& creditos) {
    QHash<QString, std::vector<Aberta>> por_cartao;
    std::vector<double> aplicados;
    aplicados.reserve(creditos.size());
    for (const CreditoFatura& c : creditos) {
        const QString cartao = c.cartao_nome.trimmed();
        if (cartao.isEmpty()) {
            aplicados.push_back(0.0);
            continue;
        }
        auto it = por_cartao.find(cartao);
        if (it == por_cartao.end()) it = por_cartao.insert(cartao, abertas_do_cartao(conn, cartao));
        aplicados.push_back(aplicar(*it, c));
    }

    db::Comando pagar = conn.preparar(QStringLiteral(
        "UPDATE despesas SET valor_pago = ?, status = ?, atualizado_em = ?, atualizado_por = ? WHERE id = ?"));
    const QString agora = agora_iso();
    for (const std::vector<Aberta>& abertas : std::as_const(por_cartao))
        for (const Aberta& a : abertas) {
            if (!a.mudou) continue;
            pagar.vincular_todos({a.pago, a.status, agora, usuario, a.id});
            pagar.executar();
            pagar.reiniciar();
        }
    return aplicados;
}

}  // namespace ourivel
