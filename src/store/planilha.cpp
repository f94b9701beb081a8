#include "store/planilha.h"

#include "common/datas.h"
#include "common/sqlite.h"
#include "common/valores.h"
#include "store/banco.h"
#include "store/colunas_banco.h"

#include <QHash>
#include <QPair>

#include <algorithm>

namespace ourivel {

namespace {

const QString SEM_DATA = QStringLiteral("9999-12-31");

const QString& chave_data(const QString& venc) {
    return venc.isEmpty() ? SEM_DATA : venc;
}

// An invoice being gathered from its purchases.
struct Fatura {
    size_t linha = 0;  // its row in the output
    bool algum_pendente = false;
    bool algum_parcelar = false;
    bool status_iguais = true;
    bool varios_pagadores = false;
};

// Builds the rows in one pass over the store's listing, whose order is the
// order of the ids inside an invoice and of rows the sheet's sort ties.
class Montagem {
public:
    Montagem(Banco& banco, const QString& inicio, const QString& fim, const QString& conta, const QString& status,
             bool agrupar)
        : m_inicio(inicio),
          m_fim(fim),
          m_conta(conta),
          m_status(status),
          m_todas_contas(conta == QStringLiteral("Todas")),
          m_todos_status(status == QStringLiteral("Todos")),
          m_agrupar(agrupar) {
        for (const db::Linha& c : banco.listar_cartoes())
            m_conta_do_cartao.insert(c.texto(col_cartoes::NOME), c.texto(col_cartoes::BANCO_VINCULADO).trimmed());
    }

    void adicionar(const db::Linha& d) {
        const QString venc = d.texto(col_despesas::VENCIMENTO).left(10);
        if (!m_inicio.isEmpty() && (venc.isEmpty() || venc < m_inicio)) return;
        if (!m_fim.isEmpty() && (venc.isEmpty() || venc > m_fim)) return;
        const QString cartao = d.texto(col_despesas::CARTAO_NOME).trimmed();
        const QString conta_cartao = cartao.isEmpty() ? QString() : m_conta_do_cartao.value(cartao);
        const QString conta = conta_cartao.isEmpty() ? d.texto(col_despesas::CONTA_VINCULADA).trimmed() : conta_cartao;
        if (!m_todas_contas && conta != m_conta) return;
        const QString status = normalizar_status(d.texto(col_despesas::STATUS));
        if (!m_todos_status && status != m_status) return;

        const qint64 id = d.inteiro(col_despesas::ID);
        const double valor = d.real(col_despesas::VALOR_TOTAL);
        const bool confirmado = d.inteiro(col_despesas::CONFIRMADO) != 0;
        const QString confirmado_em = confirmado ? d.texto(col_despesas::CONFIRMADO_EM).left(10) : QString();
        const QString quem_pagou = d.texto(col_despesas::QUEM_PAGOU).trimmed();

        if (!m_agrupar || cartao.isEmpty()) {
            LinhaPlanilha l;
            l.venc = venc;
            l.conta = conta;
            l.categoria = d.texto(col_despesas::CATEGORIA);
            l.descricao = d.texto(col_despesas::NOME);
            l.valor = valor;
            l.status = status;
            l.ids = {id};
            l.criado_em = {d.texto(col_despesas::CRIADO_EM)};
            if (!cartao.isEmpty()) l.cartoes = QStringList{cartao};
            l.formula = d.texto(col_despesas::FORMULA);
            l.quem_pagou = quem_pagou;
            l.confirmado = confirmado;
            l.confirmado_em = confirmado_em;
            linhas.push_back(std::move(l));
            return;
        }

        const QString dona = conta.isEmpty() ? cartao : conta;
        const QPair<QString, QString> chave(dona, venc);
        auto it = m_fatura_por_chave.constFind(chave);
        if (it == m_fatura_por_chave.cend()) {
            it = m_fatura_por_chave.insert(chave, m_faturas.size());
            m_faturas.push_back({linhas.size()});
            linhas.push_back(nova_fatura(dona, venc, status));
        }
        Fatura& f = m_faturas[*it];
        LinhaPlanilha& l = linhas[f.linha];
        l.valor += valor;
        l.ids.push_back(id);
        l.criado_em.push_back(d.texto(col_despesas::CRIADO_EM));
        if (!l.cartoes.contains(cartao)) l.cartoes.push_back(cartao);
        f.algum_pendente |= status == STATUS_DESPESA[0];
        f.algum_parcelar |= status == STATUS_DESPESA[4];
        f.status_iguais &= status == l.status;
        if (!quem_pagou.isEmpty()) {
            if (l.quem_pagou.isEmpty())
                l.quem_pagou = quem_pagou;
            else if (l.quem_pagou != quem_pagou)
                f.varios_pagadores = true;
        }
        l.confirmado &= confirmado;
        if (confirmado_em > l.confirmado_em) l.confirmado_em = confirmado_em;
    }

    void fechar_faturas() {
        for (const Fatura& f : m_faturas) {
            LinhaPlanilha& l = linhas[f.linha];
            if (f.algum_pendente)
                l.status = STATUS_DESPESA[0];
            else if (f.algum_parcelar)
                l.status = STATUS_DESPESA[4];
            else if (!f.status_iguais)
                l.status = STATUS_DESPESA[2];  // a mix of closed statuses
            if (f.varios_pagadores) l.quem_pagou = QStringLiteral("Vários");
            if (!l.confirmado) l.confirmado_em.clear();
            l.cartoes.sort();
        }
    }

    std::vector<LinhaPlanilha> linhas;

private:
    static LinhaPlanilha nova_fatura(const QString& dona, const QString& venc, const QString& status) {
        LinhaPlanilha l;
        l.venc = venc;
        l.conta = dona;
        l.categoria = QStringLiteral("Fatura");
        l.descricao = QStringLiteral("Fatura referente a ") + dona;
        l.status = status;  // the first purchase's, until the others are seen
        l.fatura = true;
        l.confirmado = true;
        return l;
    }

    // Statuses repeat five ways over thousands of rows: each text is normalised once.
    const QString& normalizar_status(const QString& st) {
        auto it = m_status_normal.constFind(st);
        if (it == m_status_normal.cend()) it = m_status_normal.insert(st, status_planilha(st));
        return *it;
    }

    QString m_inicio;
    QString m_fim;
    QString m_conta;
    QString m_status;
    bool m_todas_contas;
    bool m_todos_status;
    bool m_agrupar;
    QHash<QString, QString> m_conta_do_cartao;
    QHash<QString, QString> m_status_normal;
    std::vector<Fatura> m_faturas;
    QHash<QPair<QString, QString>, size_t> m_fatura_por_chave;
};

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
    Montagem m(banco, inicio_iso.trimmed(), fim_iso.trimmed(), conta, status, agrupar_faturas);
    // The listing also brings formulas and legacy statuses up to date.
    for (const db::Linha& d : banco.listar_despesas()) m.adicionar(d);
    m.fechar_faturas();
    std::vector<LinhaPlanilha>& linhas = m.linhas;

    std::vector<size_t> ordem;
    ordem.reserve(linhas.size());
    const QString termo = normalizar_texto_busca(busca);
    const QString blank = QStringLiteral(" ");
    for (size_t i = 0; i < linhas.size(); ++i) {
        const LinhaPlanilha& l = linhas[i];
        if (termo.isEmpty() ||
            normalizar_texto_busca(l.descricao + blank + l.conta + blank + l.categoria).contains(termo))
            ordem.push_back(i);
    }
    // Indices are sorted, not the rows: moving records of fourteen members at
    // every step of the sort costs more than comparing them. Ties keep the
    // listing's order.
    std::stable_sort(ordem.begin(), ordem.end(), [&](size_t a, size_t b) {
        const LinhaPlanilha& x = linhas[a];
        const LinhaPlanilha& y = linhas[b];
        if (const int c = chave_data(x.venc).compare(chave_data(y.venc))) return c < 0;
        if (const int c = x.conta.compare(y.conta)) return c < 0;
        return x.descricao < y.descricao;
    });

    ResultadoPlanilha r;
    r.linhas.reserve(ordem.size());
    for (size_t i : ordem) r.linhas.push_back(std::move(linhas[i]));
    r.totais = totais_das_linhas(banco, r.linhas, conta);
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
        const QString nome = s.texto(col_saldos::NOME);
        const bool conta_entra = contas_visiveis ? contas_visiveis->contains(nome) : (todas || nome == conta);
        if (conta_entra) t.na_conta += s.real(col_saldos::VALOR);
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
