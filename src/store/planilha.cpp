#include "store/planilha.h"

#include "common/datas.h"
#include "common/sqlite.h"
#include "common/valores.h"
#include "store/acesso_direto.h"
#include "store/banco.h"

#include <QHash>
#include <QPair>

#include <algorithm>

namespace ourivel {

namespace {

const QString SEM_DATA = QStringLiteral("9999-12-31");

// What the sheet needs of an expense, read once.
struct Despesa {
    qint64 id = 0;
    QString nome;
    QString categoria;
    double valor = 0;
    QString vencimento;  // as stored
    QString venc;        // its first ten characters
    QString status;      // normalised
    bool encerrada = false;
    QString cartao;
    QString conta;  // effective account
    QString formula;
    QString quem_pagou;
    bool confirmado = false;
    QString confirmado_em;
    QString criado_em;
};

// The expenses of the period, in the order of the store's listing among rows
// that share a due date (open before closed, then stored due text, then id).
// Rows with different due dates are never tied in the sheet's sort, so that is
// all of the listing order the sheet can show. The period is applied in SQL:
// reading every row of five years to keep one of them costs more than the
// whole sheet of that year.
std::vector<Despesa> ler_despesas(Banco& banco, const QString& inicio, const QString& fim) {
    // Formulas and legacy statuses are brought up to date as a listing would.
    banco.atualizar_status();

    QHash<QString, QString> conta_do_cartao;
    for (const db::Linha& c : banco.listar_cartoes())
        conta_do_cartao.insert(c.texto(QStringLiteral("nome")), c.texto(QStringLiteral("banco_vinculado")).trimmed());

    QString sql = QStringLiteral(
        "SELECT id, nome, categoria, valor_total, vencimento, status, cartao_nome, conta_vinculada, formula, "
        "quem_pagou, confirmado, confirmado_em, criado_em FROM despesas");
    db::Parametros parametros;
    const QString venc_sql = QStringLiteral("substr(coalesce(vencimento, ''), 1, 10)");
    if (!inicio.isEmpty() || !fim.isEmpty()) sql += QStringLiteral(" WHERE ") + venc_sql + QStringLiteral(" <> ''");
    if (!inicio.isEmpty()) {
        sql += QStringLiteral(" AND ") + venc_sql + QStringLiteral(" >= ?");
        parametros.push_back(inicio);
    }
    if (!fim.isEmpty()) {
        sql += QStringLiteral(" AND ") + venc_sql + QStringLiteral(" <= ?");
        parametros.push_back(fim);
    }

    // Statuses repeat five ways over thousands of rows: normalise each text once.
    QHash<QString, QString> status_normal;
    std::vector<Despesa> despesas;
    db::Comando cmd = AcessoDiretoBanco::conexao(banco).preparar(sql);
    cmd.vincular_todos(parametros);
    while (cmd.proxima()) {
        const db::Linha l = cmd.linha();
        Despesa d;
        d.id = l.inteiro(QStringLiteral("id"));
        d.nome = l.texto(QStringLiteral("nome"));
        d.categoria = l.texto(QStringLiteral("categoria"));
        d.valor = l.real(QStringLiteral("valor_total"));
        d.vencimento = l.texto(QStringLiteral("vencimento"));
        d.venc = d.vencimento.left(10);
        const QString st = l.texto(QStringLiteral("status"));
        auto normal = status_normal.constFind(st);
        if (normal == status_normal.cend()) normal = status_normal.insert(st, status_planilha(st));
        d.status = *normal;
        d.encerrada = STATUS_ENCERRADOS.contains(d.status);
        d.cartao = l.texto(QStringLiteral("cartao_nome")).trimmed();
        const QString conta_cartao = d.cartao.isEmpty() ? QString() : conta_do_cartao.value(d.cartao);
        d.conta = conta_cartao.isEmpty() ? l.texto(QStringLiteral("conta_vinculada")).trimmed() : conta_cartao;
        d.formula = l.texto(QStringLiteral("formula"));
        d.quem_pagou = l.texto(QStringLiteral("quem_pagou")).trimmed();
        d.confirmado = l.inteiro(QStringLiteral("confirmado")) != 0;
        d.confirmado_em = d.confirmado ? l.texto(QStringLiteral("confirmado_em")).left(10) : QString();
        d.criado_em = l.texto(QStringLiteral("criado_em"));
        despesas.push_back(std::move(d));
    }

    const auto chave_venc = [](const QString& v) -> const QString& { return v.isEmpty() ? SEM_DATA : v; };
    std::sort(despesas.begin(), despesas.end(), [&](const Despesa& a, const Despesa& b) {
        if (const int c = chave_venc(a.venc).compare(chave_venc(b.venc))) return c < 0;
        if (a.encerrada != b.encerrada) return !a.encerrada;
        if (const int c = chave_venc(a.vencimento).compare(chave_venc(b.vencimento))) return c < 0;
        return a.id < b.id;
    });
    return despesas;
}

// An invoice being gathered from its purchases.
struct Fatura {
    size_t linha = 0;  // its row in the output
    bool algum_pendente = false;
    bool algum_parcelar = false;
    bool status_iguais = true;
    bool varios_pagadores = false;
};

LinhaPlanilha linha_simples(const Despesa& d) {
    LinhaPlanilha l;
    l.venc = d.venc;
    l.conta = d.conta;
    l.categoria = d.categoria;
    l.descricao = d.nome;
    l.valor = d.valor;
    l.status = d.status;
    l.ids = {d.id};
    l.criado_em = {d.criado_em};
    if (!d.cartao.isEmpty()) l.cartoes = {d.cartao};
    l.formula = d.formula;
    l.quem_pagou = d.quem_pagou;
    l.confirmado = d.confirmado;
    l.confirmado_em = d.confirmado_em;
    return l;
}

void somar_na_fatura(LinhaPlanilha& linha, Fatura& fatura, const Despesa& d) {
    linha.valor += d.valor;
    linha.ids.push_back(d.id);
    linha.criado_em.push_back(d.criado_em);
    if (!linha.cartoes.contains(d.cartao)) linha.cartoes.push_back(d.cartao);
    fatura.algum_pendente |= d.status == STATUS_DESPESA[0];
    fatura.algum_parcelar |= d.status == STATUS_DESPESA[4];
    fatura.status_iguais &= d.status == linha.status;
    if (!d.quem_pagou.isEmpty()) {
        if (linha.quem_pagou.isEmpty())
            linha.quem_pagou = d.quem_pagou;
        else if (linha.quem_pagou != d.quem_pagou)
            fatura.varios_pagadores = true;
    }
    linha.confirmado &= d.confirmado;
    if (d.confirmado_em > linha.confirmado_em) linha.confirmado_em = d.confirmado_em;
}

LinhaPlanilha abrir_fatura(const QString& conta, const Despesa& d) {
    LinhaPlanilha l;
    l.venc = d.venc;
    l.conta = conta;
    l.categoria = QStringLiteral("Fatura");
    l.descricao = QStringLiteral("Fatura referente a ") + conta;
    l.status = d.status;  // the first purchase's, until the others are seen
    l.fatura = true;
    l.confirmado = true;
    return l;
}

void fechar_fatura(LinhaPlanilha& linha, const Fatura& fatura) {
    if (fatura.algum_pendente)
        linha.status = STATUS_DESPESA[0];
    else if (fatura.algum_parcelar)
        linha.status = STATUS_DESPESA[4];
    else if (!fatura.status_iguais)
        linha.status = STATUS_DESPESA[2];  // a mix of closed statuses
    if (fatura.varios_pagadores) linha.quem_pagou = QStringLiteral("Vários");
    if (!linha.confirmado) linha.confirmado_em.clear();
    linha.cartoes.sort();
}

}  // namespace

const QStringList& TotaisPlanilha::rotulos() {
    static const QStringList r = {
        QStringLiteral("Na conta"),         QStringLiteral("TOTAL GERAL"),   QStringLiteral("Pago no Cartão"),
        QStringLiteral("Pago no Dinheiro"), QStringLiteral("Não vou pagar"), QStringLiteral("Parcelar Cartão"),
        QStringLiteral("Pendente"),         QStringLiteral("Diferença"),
    };
    return r;
}

double TotaisPlanilha::status(const QString& st) const {
    const qsizetype i = STATUS_DESPESA.indexOf(st);
    return i < 0 ? 0.0 : por_status[static_cast<size_t>(i)];
}

double TotaisPlanilha::valor(const QString& rotulo) const {
    if (rotulo == rotulos()[0]) return na_conta;
    if (rotulo == rotulos()[1]) return total_geral;
    if (rotulo == rotulos()[7]) return diferenca;
    return status(rotulo);
}

ResultadoPlanilha linhas_planilha(Banco& banco, const QString& inicio_iso, const QString& fim_iso, const QString& conta,
                                  const QString& status, const QString& busca, bool agrupar_faturas) {
    const std::vector<Despesa> despesas = ler_despesas(banco, inicio_iso.trimmed(), fim_iso.trimmed());
    const bool todas_contas = conta == QStringLiteral("Todas");
    const bool todos_status = status == QStringLiteral("Todos");

    ResultadoPlanilha r;
    std::vector<LinhaPlanilha>& linhas = r.linhas;
    linhas.reserve(despesas.size());
    std::vector<Fatura> faturas;
    QHash<QPair<QString, QString>, size_t> fatura_por_chave;
    for (const Despesa& d : despesas) {
        if (!todas_contas && d.conta != conta) continue;
        if (!todos_status && d.status != status) continue;
        if (!agrupar_faturas || d.cartao.isEmpty()) {
            linhas.push_back(linha_simples(d));
            continue;
        }
        const QString dona = d.conta.isEmpty() ? d.cartao : d.conta;
        const QPair<QString, QString> chave(dona, d.venc);
        auto it = fatura_por_chave.constFind(chave);
        if (it == fatura_por_chave.cend()) {
            it = fatura_por_chave.insert(chave, faturas.size());
            faturas.push_back({linhas.size()});
            linhas.push_back(abrir_fatura(dona, d));
        }
        Fatura& f = faturas[*it];
        somar_na_fatura(linhas[f.linha], f, d);
    }
    for (const Fatura& f : faturas) fechar_fatura(linhas[f.linha], f);

    const QString termo = normalizar_texto_busca(busca);
    if (!termo.isEmpty()) {
        const QString blank = QStringLiteral(" ");
        std::erase_if(linhas, [&](const LinhaPlanilha& l) {
            return !normalizar_texto_busca(l.descricao + blank + l.conta + blank + l.categoria).contains(termo);
        });
    }

    const auto chave_venc = [](const QString& v) -> const QString& { return v.isEmpty() ? SEM_DATA : v; };
    std::stable_sort(linhas.begin(), linhas.end(), [&](const LinhaPlanilha& a, const LinhaPlanilha& b) {
        if (const int c = chave_venc(a.venc).compare(chave_venc(b.venc))) return c < 0;
        if (const int c = a.conta.compare(b.conta)) return c < 0;
        return a.descricao < b.descricao;
    });

    r.totais = totais_das_linhas(banco, linhas, conta);
    return r;
}

TotaisPlanilha totais_das_linhas(Banco& banco, const std::vector<LinhaPlanilha>& linhas, const QString& conta,
                                 const std::optional<QSet<QString>>& contas_visiveis) {
    TotaisPlanilha t;
    for (const LinhaPlanilha& l : linhas) {
        qsizetype i = STATUS_DESPESA.indexOf(l.status);
        if (i < 0) i = STATUS_DESPESA.indexOf(status_planilha(l.status));
        t.por_status[static_cast<size_t>(i)] += l.valor;
        t.total_geral += l.valor;
    }
    const bool todas = conta == QStringLiteral("Todas");
    for (const db::Linha& s : banco.listar_saldos()) {
        const QString nome = s.texto(QStringLiteral("nome"));
        const bool conta_entra = contas_visiveis ? contas_visiveis->contains(nome) : (todas || nome == conta);
        if (conta_entra) t.na_conta += s.real(QStringLiteral("valor"));
    }
    t.diferenca = t.na_conta - t.status(STATUS_DESPESA[2]);
    return t;
}

QString rotulo_mes_planilha(const QString& venc_iso) {
    const QDate d = ler_data_iso(venc_iso);
    if (!d.isValid()) return QString();
    return MESES_PT_RELATORIO[d.month() - 1] + QLatin1Char(' ') + QString::number(d.year());
}

}  // namespace ourivel
