#include "store/banco.h"

#include "common/datas.h"
#include "common/relogio.h"
#include "common/valores.h"
#include "store/colunas_banco.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace ourivel {

namespace {

const QString STATUS_NAO_VOU_PAGAR = QStringLiteral("Não vou pagar");

constexpr qint64 SEM_DATA = std::numeric_limits<qint64>::min();
constexpr qint64 SEMPRE = std::numeric_limits<qint64>::max();

bool digito(QChar c) {
    return c >= u'0' && c <= u'9';
}

// The Julian day of a stored date, read as ler_data_iso reads it (the first
// ten characters before any T), without building the intermediate texts: the
// history reads three dates of every expense.
qint64 dia_juliano(const QString& s) {
    if (s.size() < 10) return SEM_DATA;
    for (int i = 0; i < 10; ++i) {
        const QChar c = s[i];
        if (i == 4 || i == 7) {
            if (c != u'-') return SEM_DATA;
        } else if (!digito(c)) {
            return SEM_DATA;
        }
    }
    const auto numero = [&](int inicio, int tamanho) {
        int n = 0;
        for (int i = inicio; i < inicio + tamanho; ++i) n = n * 10 + (s[i].unicode() - u'0');
        return n;
    };
    const int ano = numero(0, 4), mes = numero(5, 2), dia = numero(8, 2);
    if (!QDate::isValid(ano, mes, dia)) return SEM_DATA;
    return QDate(ano, mes, dia).toJulianDay();
}

// What one expense owed over time, reduced to the numbers the history needs,
// so that a series of hundreds of dates reads the expenses only once.
struct DividaNoTempo {
    qint64 inicio;      // first day it is owed
    qint64 fim;         // first day it is no longer owed (SEMPRE while open)
    qint64 vencimento;  // SEM_DATA when it has no readable due date
    double base;
    double juros_dia;
    bool cartao;
};

class DividasNoTempo {
public:
    void adicionar(const DividaNoTempo& d) { m_dividas.push_back(d); }

    // Mirrors the computed view of an expense with the asked day as "today",
    // term by term, so that today's figure equals the current totals exactly.
    double na_data(qint64 dia, bool apenas_cartao) const {
        double soma = 0;
        for (const DividaNoTempo& d : m_dividas) {
            if (dia < d.inicio || dia >= d.fim) continue;
            if (apenas_cartao && !d.cartao) continue;
            qint64 atraso = 0;
            if (d.vencimento != SEM_DATA && passa_de_meio_centavo(d.base) && dia > d.vencimento)
                atraso = dia - d.vencimento;
            const double juros = d.base * (d.juros_dia / 100.0) * static_cast<double>(atraso);
            soma += std::max(0.0, d.base + juros);
        }
        return soma;
    }

private:
    std::vector<DividaNoTempo> m_dividas;
};

// Reads every expense once. A debt starts on the earlier of its creation and
// due dates and stops when it was settled: on its payment date for a paid
// status (owing its whole amount until then, since what is stored as paid now
// was not paid before), on the day it was set to "Não vou pagar" (the last
// change of the row, no better date being kept), never while open. Nothing
// stored today counts from a later day, so today's figure is that of totais().
DividasNoTempo ler_dividas_no_tempo(db::Conexao& conn) {
    const qint64 hoje = relogio::hoje().toJulianDay();
    DividasNoTempo dividas;
    QHash<QString, QString> status_normalizado;
    db::Comando cmd = conn.preparar(
        QStringLiteral("SELECT valor_total, valor_pago, vencimento, juros_dia, status, cartao_nome, criado_em, "
                       "data_pagamento, atualizado_em FROM despesas ORDER BY id"));
    while (cmd.proxima()) {
        const QString st_guardado = cmd.coluna(4).toString();
        auto st = status_normalizado.constFind(st_guardado);
        if (st == status_normalizado.cend()) st = status_normalizado.insert(st_guardado, status_planilha(st_guardado));

        DividaNoTempo d;
        const double total = cmd.coluna(0).toDouble();
        const double pago = cmd.coluna(1).toDouble();
        d.vencimento = dia_juliano(cmd.coluna(2).toString());
        d.juros_dia = cmd.coluna(3).toDouble();
        d.cartao = !cmd.coluna(5).toString().trimmed().isEmpty();

        const qint64 criado = dia_juliano(cmd.coluna(6).toString());
        qint64 inicio = SEM_DATA;
        if (criado != SEM_DATA) inicio = criado;
        if (d.vencimento != SEM_DATA && (inicio == SEM_DATA || d.vencimento < inicio)) inicio = d.vencimento;
        d.inicio = inicio == SEM_DATA ? hoje : std::min(inicio, hoje);

        d.fim = SEMPRE;
        d.base = std::max(0.0, total - pago);
        if (status_pago(*st)) {
            qint64 pagamento = dia_juliano(cmd.coluna(7).toString());
            if (pagamento == SEM_DATA) pagamento = dia_juliano(cmd.coluna(8).toString());
            d.fim = pagamento == SEM_DATA ? hoje : std::min(pagamento, hoje);
            d.base = std::max(0.0, total);
        } else if (*st == STATUS_NAO_VOU_PAGAR) {
            const qint64 recusa = dia_juliano(cmd.coluna(8).toString());
            d.fim = recusa == SEM_DATA ? hoje : std::min(recusa, hoje);
        }
        if (d.fim <= d.inicio) continue;
        dividas.adicionar(d);
    }
    return dividas;
}

std::optional<double> valor_ou_ausente(const db::Linha& linha, const QString& coluna) {
    const QVariant v = linha.valor(coluna);
    if (v.isNull() || (v.typeId() == QMetaType::QString && v.toString().trimmed().isEmpty())) return std::nullopt;
    return linha.real(coluna);
}

}  // namespace

// The day's snapshot belongs to the operation the user asked for, inside its
// transaction. An operation running inside another one (a row of an instalment
// series, one id of a bulk change, the occurrence spawned by a status change, an
// import) leaves it to the outer one, so each user action records exactly one.
void Banco::concluir(db::Transacao& transacao, bool com_snapshot) {
    if (com_snapshot && m_conn.profundidade() == 1) snapshot();
    transacao.confirmar();
}

// ---- current totals ----

Banco::GastosAbertos Banco::gastos_abertos() {
    QHash<QString, QString> conta_do_cartao;
    for (const db::Linha& c : m_conn.consultar(QStringLiteral("SELECT nome, banco_vinculado FROM cartoes")))
        conta_do_cartao.insert(c.texto(col_cartoes::NOME), c.texto(col_cartoes::BANCO_VINCULADO).trimmed());

    // A snapshot follows every change, so this reads only the columns the amount
    // still owed depends on, in one pass over the open expenses.
    GastosAbertos g;
    db::Comando abertas =
        m_conn.preparar(QStringLiteral("SELECT id, valor_total, valor_pago, vencimento, juros_dia, status, cartao_nome "
                                       "FROM despesas WHERE ") +
                        SQL_STATUS_ABERTO);
    while (abertas.proxima()) {
        const db::Linha linha = abertas.linha();
        const double a_pagar = calcular_despesa(linha).a_pagar;
        g.dividas += a_pagar;
        const QString cartao = linha.texto(col_despesas::CARTAO_NOME);
        if (cartao.isEmpty()) continue;
        g.por_cartao[cartao] += a_pagar;
        const auto conta = conta_do_cartao.constFind(cartao);
        if (conta == conta_do_cartao.cend()) continue;
        g.cartoes += a_pagar;
        if (!conta->isEmpty()) g.por_conta[*conta] += a_pagar;
    }
    return g;
}

// Lots count at their net value (the investments' own rules); should that
// computation fail, at cost.
double Banco::valor_investimentos() {
    try {
        return total_investimentos_atual();
    } catch (const Erro& e) {
        qWarning("Ourivel: investimentos somados pelo valor aplicado: %s", qUtf8Printable(e.mensagem()));
        return m_conn.escalar(QStringLiteral("SELECT coalesce(sum(valor_aplicado), 0) FROM investimentos")).toDouble();
    }
}

Totais Banco::totais() {
    Totais t;
    t.saldo = m_conn.escalar(QStringLiteral("SELECT coalesce(sum(valor), 0) FROM saldos")).toDouble();
    const GastosAbertos gastos = gastos_abertos();
    t.dividas = gastos.dividas;
    t.investimentos = valor_investimentos();
    t.limite_total = limite_total_compartilhado();
    t.limite_disponivel = t.limite_total - gastos.cartoes;
    t.liquido = t.saldo - t.dividas;
    return t;
}

namespace {

// The six values of a historico row, in the order the snapshot writes them.
std::array<double, 6> valores_do_dia(const Totais& t) {
    return {t.saldo, t.dividas, t.investimentos, t.limite_total, t.limite_disponivel, t.liquido};
}

}  // namespace

bool Banco::snapshot_em_dia() {
    const std::optional<db::Linha> hoje = m_conn.consultar_um(
        QStringLiteral("SELECT saldo_total, divida_total, investimento_total, limite_total, limite_disponivel, "
                       "situacao_liquida FROM historico WHERE data = ?"),
        {hoje_iso()});
    if (!hoje) return false;
    const std::array<double, 6> agora = valores_do_dia(totais());
    const QString* colunas[] = {&col_historico::SALDO_TOTAL,        &col_historico::DIVIDA_TOTAL,
                                &col_historico::INVESTIMENTO_TOTAL, &col_historico::LIMITE_TOTAL,
                                &col_historico::LIMITE_DISPONIVEL,  &col_historico::SITUACAO_LIQUIDA};
    for (size_t i = 0; i < agora.size(); ++i) {
        // The same computation over the same rows gives the same bits, so the
        // comparison is exact: any change of the day is written.
        if (hoje->nulo(*colunas[i]) || hoje->real(*colunas[i]) != agora[i]) return false;
    }
    return true;
}

void Banco::snapshot() {
    // Outside an operation (opening the store, the history reads) today's row
    // often holds these totals already; writing them again would take the
    // write lock for nothing, and wait for another window that holds it.
    if (m_conn.profundidade() == 0 && snapshot_em_dia()) return;
    db::Transacao t(m_conn);
    const Totais tot = totais();
    m_conn.executar(
        QStringLiteral("INSERT INTO historico (data, saldo_total, divida_total, investimento_total, "
                       "limite_total, limite_disponivel, situacao_liquida) VALUES (?, ?, ?, ?, ?, ?, ?) "
                       "ON CONFLICT(data) DO UPDATE SET saldo_total = excluded.saldo_total, "
                       "divida_total = excluded.divida_total, "
                       "investimento_total = excluded.investimento_total, "
                       "limite_total = excluded.limite_total, "
                       "limite_disponivel = excluded.limite_disponivel, "
                       "situacao_liquida = excluded.situacao_liquida"),
        {hoje_iso(), tot.saldo, tot.dividas, tot.investimentos, tot.limite_total, tot.limite_disponivel, tot.liquido});
    t.confirmar();
}

// ---- the past ----

QDate Banco::_data_row(const db::Linha& row, const QString& campo, const QDate& fallback) {
    if (!row.tem(campo)) return fallback;
    const QString texto = row.texto(campo).trimmed();
    if (texto.isEmpty()) return fallback;
    const QDate data = ler_data_iso(texto);
    return data.isValid() ? data : fallback;
}

double Banco::dividas_na_data(const QString& data_ref, bool apenas_cartao) {
    const QDate data = ler_data_iso(data_ref.trimmed());
    if (!data.isValid()) return 0.0;
    return ler_dividas_no_tempo(m_conn).na_data(data.toJulianDay(), apenas_cartao);
}

double Banco::limite_disponivel_na_data(const QString& data_ref) {
    return limite_total_compartilhado() - dividas_na_data(data_ref, true);
}

double Banco::saldo_na_data_aproximado(const QString&) {
    return m_conn.escalar(QStringLiteral("SELECT coalesce(sum(valor), 0) FROM saldos")).toDouble();
}

double Banco::limite_total_na_data(const QString&) {
    return limite_total_compartilhado();
}

std::vector<PontoSerie> Banco::serie_historica(int dias) {
    atualizar_status();
    snapshot();

    const QDate hoje = relogio::hoje();
    const int n = std::max(1, dias);
    const int passo = n <= 370 ? 1 : 7;
    std::vector<QDate> datas;
    for (QDate d = hoje.addDays(-(n - 1)); d <= hoje; d = d.addDays(passo)) datas.push_back(d);
    if (datas.empty() || datas.back() != hoje) datas.push_back(hoje);

    QHash<QString, db::Linha> linhas;
    for (db::Linha& l : m_conn.consultar(QStringLiteral("SELECT data, saldo_total, investimento_total, "
                                                        "limite_disponivel FROM historico WHERE data >= ?"),
                                         {data_para_iso(datas.front())}))
        linhas.insert(l.texto(col_historico::DATA), std::move(l));

    // Read on the first date that needs them.
    std::optional<DividasNoTempo> dividas;
    std::optional<double> limite_atual;
    std::vector<PontoSerie> serie;
    double investimento_anterior = 0;
    for (const QDate& d : datas) {
        const QString iso = data_para_iso(d);
        const auto linha = linhas.constFind(iso);
        if (linha == linhas.cend()) continue;
        if (!dividas) dividas = ler_dividas_no_tempo(m_conn);
        PontoSerie p;
        p.data = iso;
        p.saldo_total = linha->real(col_historico::SALDO_TOTAL);
        if (const auto limite = valor_ou_ausente(*linha, col_historico::LIMITE_DISPONIVEL)) {
            p.limite_total = *limite;
        } else {
            if (!limite_atual) limite_atual = limite_total_compartilhado();
            p.limite_total = *limite_atual - dividas->na_data(d.toJulianDay(), true);
        }
        p.investimento_total =
            valor_ou_ausente(*linha, col_historico::INVESTIMENTO_TOTAL).value_or(investimento_anterior);
        investimento_anterior = p.investimento_total;
        p.divida_total = dividas->na_data(d.toJulianDay(), false);
        p.situacao_liquida = p.saldo_total - p.divida_total;
        serie.push_back(std::move(p));
    }
    return serie;
}

std::vector<MesHistorico> Banco::historico_mensal(int meses) {
    atualizar_status();
    snapshot();

    const int n = std::max(1, meses);
    const QDate hoje = relogio::hoje();
    const QDate primeiro = QDate(hoje.year(), hoje.month(), 1).addMonths(-(n - 1));

    // The latest row of each month: rows come in date order, so the last one
    // read for a month wins.
    QHash<QString, db::Linha> ultima_do_mes;
    for (db::Linha& l : m_conn.consultar(QStringLiteral("SELECT * FROM historico WHERE data >= ? ORDER BY data"),
                                         {data_para_iso(primeiro)}))
        ultima_do_mes.insert(l.texto(col_historico::DATA).left(7), std::move(l));

    std::vector<MesHistorico> saida;
    saida.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        const QDate mes = primeiro.addMonths(i);
        MesHistorico m;
        m.ano = mes.year();
        m.mes = mes.month();
        const auto linha = ultima_do_mes.constFind(mes.toString(QStringLiteral("yyyy-MM")));
        if (linha != ultima_do_mes.cend()) {
            m.tem_dado = true;
            m.data_ref = linha->texto(col_historico::DATA);
            m.saldo_total = linha->real(col_historico::SALDO_TOTAL);
            m.divida_total = linha->real(col_historico::DIVIDA_TOTAL);
            m.investimento_total = linha->real(col_historico::INVESTIMENTO_TOTAL);
            m.limite_disponivel = linha->real(col_historico::LIMITE_DISPONIVEL);
            m.situacao_liquida = linha->real(col_historico::SITUACAO_LIQUIDA);
        }
        saida.push_back(std::move(m));
    }
    return saida;
}

DividasAgrupadas Banco::dividas_agrupadas(const std::optional<int>& dias) {
    atualizar_status();
    const QDate hoje = relogio::hoje();
    // Invalid when there is no period.
    const QDate inicio = dias ? hoje.addDays(-(std::max(1, *dias) - 1)) : QDate();

    QHash<QString, QString> conta_do_cartao;
    for (const db::Linha& c : m_conn.consultar(QStringLiteral("SELECT nome, banco_vinculado FROM cartoes")))
        conta_do_cartao.insert(c.texto(col_cartoes::NOME), c.texto(col_cartoes::BANCO_VINCULADO).trimmed());

    DividasAgrupadas grupos;
    QHash<QString, size_t> posicao;
    db::Comando cmd = m_conn.preparar(
        QStringLiteral("SELECT id, valor_total, valor_pago, vencimento, juros_dia, status, cartao_nome, categoria, "
                       "criado_em, data_pagamento FROM despesas WHERE ") +
        SQL_STATUS_ABERTO + QStringLiteral(" ORDER BY id"));
    while (cmd.proxima()) {
        const db::Linha l = cmd.linha();
        const DespesaCalculada c = calcular_despesa(l);
        if (status_encerrado(c.status) || !passa_de_meio_centavo(c.a_pagar)) continue;
        if (inicio.isValid()) {
            const QDate pagamento = _data_row(l, col_despesas::DATA_PAGAMENTO);
            if (pagamento.isValid() && pagamento < inicio) continue;
            // Created after today covers "created and due after today" as well.
            const QDate criado = _data_row(l, col_despesas::CRIADO_EM);
            if (criado.isValid() && criado > hoje) continue;
        }
        // The cards of one bank account share one limit and one invoice, so
        // they make one slice.
        QString grupo;
        const QString cartao = l.texto(col_despesas::CARTAO_NOME).trimmed();
        if (!cartao.isEmpty()) {
            const QString conta = conta_do_cartao.value(cartao);
            grupo = QStringLiteral("Cartão - ") + (conta.isEmpty() ? cartao : conta);
        } else {
            grupo = l.texto(col_despesas::CATEGORIA).trimmed();
            if (grupo.isEmpty()) grupo = QStringLiteral("Sem categoria");
        }
        const auto it = posicao.constFind(grupo);
        if (it == posicao.cend()) {
            posicao.insert(grupo, grupos.size());
            grupos.emplace_back(grupo, c.a_pagar);
        } else {
            grupos[*it].second += c.a_pagar;
        }
    }
    std::stable_sort(grupos.begin(), grupos.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    return grupos;
}

}  // namespace ourivel
