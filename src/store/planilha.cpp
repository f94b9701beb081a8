#include "store/planilha.h"

#include "common/datas.h"
#include "common/sqlite.h"
#include "common/valores.h"
#include "store/acesso_direto.h"
#include "store/banco.h"
#include "store/colunas_banco.h"

#include <QHash>
#include <QPair>

#include <algorithm>
#include <string>
#include <string_view>
#include <unordered_map>

namespace ourivel {

namespace {

const QString SEM_DATA = QStringLiteral("9999-12-31");

const QString& chave_data(const QString& venc) {
    return venc.isEmpty() ? SEM_DATA : venc;
}

// Where an expense stands in the store's listing (Banco::listar_despesas)
// among the expenses that share its due date: open before closed, then by the
// stored due text, then by id. Rows with different due dates are never tied in
// the sheet's order, so this is all of the listing order the sheet can show.
struct PosicaoListagem {
    bool encerrada = false;
    QString vencimento;  // as stored
    qint64 id = 0;

    bool operator<(const PosicaoListagem& o) const {
        if (encerrada != o.encerrada) return !encerrada;
        if (const int c = chave_data(vencimento).compare(chave_data(o.vencimento))) return c < 0;
        return id < o.id;
    }
};

struct Compra {
    PosicaoListagem posicao;
    QString criado_em;
};

// An invoice being gathered from its purchases.
struct Fatura {
    size_t linha = 0;  // its row in the output
    std::vector<Compra> compras;
    bool algum_pendente = false;
    bool algum_parcelar = false;
    bool status_iguais = true;
    bool varios_pagadores = false;
};

// Reads the expenses of the period and builds the rows as it goes. The store's
// listing would read every column of every expense of every year, and order
// them all, before the period could drop most of them: that costs more than
// the whole sheet of one year, and holds five years of full rows in memory
// while a workbook is written. The statement reads only the period and the
// columns the sheet shows.
class Montagem {
public:
    Montagem(Banco& banco, const QString& conta, const QString& status, bool agrupar)
        : m_conta(conta),
          m_status(status),
          m_todas_contas(conta == QStringLiteral("Todas")),
          m_todos_status(status == QStringLiteral("Todos")),
          m_agrupar(agrupar) {
        for (const db::Linha& c : banco.listar_cartoes())
            m_conta_do_cartao.insert(c.texto(col_cartoes::NOME), c.texto(col_cartoes::BANCO_VINCULADO).trimmed());
    }

    void ler(Banco& banco, const QString& inicio, const QString& fim) {
        db::Parametros parametros;
        db::Comando cmd = AcessoDiretoBanco::conexao(banco).preparar(consulta(inicio, fim, parametros));
        cmd.vincular_todos(parametros);
        while (cmd.proxima()) adicionar(cmd);
        for (Fatura& f : m_faturas) fechar(f);
    }

    std::vector<LinhaPlanilha> linhas;
    std::vector<PosicaoListagem> posicoes;  // of each row; an invoice's is its first purchase's

private:
    // The columns of the statement, in its order.
    enum Coluna {
        ID,
        NOME,
        CATEGORIA,
        VALOR,
        VENCIMENTO,
        STATUS,
        CARTAO,
        CONTA,
        FORMULA,
        QUEM_PAGOU,
        CONFIRMADO,
        CONFIRMADO_EM,
        CRIADO_EM
    };

    // The sheet compares the first ten characters of the stored due date with
    // ten-character bounds. The whole stored text compares the same way with
    // the lower bound, and with the upper bound followed by U+10FFFF, which
    // sorts after any character a stored date holds; so a moment stored by an
    // older version ("2026-09-30T10:00:00") still falls on its day.
    static QString consulta(const QString& inicio, const QString& fim, db::Parametros& parametros) {
        QString sql = QStringLiteral("SELECT ") + col_despesas::ID + u',' + col_despesas::NOME + u',' +
                      col_despesas::CATEGORIA + u',' + col_despesas::VALOR_TOTAL + u',' + col_despesas::VENCIMENTO +
                      u',' + col_despesas::STATUS + u',' + col_despesas::CARTAO_NOME + u',' +
                      col_despesas::CONTA_VINCULADA + u',' + col_despesas::FORMULA + u',' + col_despesas::QUEM_PAGOU +
                      u',' + col_despesas::CONFIRMADO + u',' + col_despesas::CONFIRMADO_EM + u',' +
                      col_despesas::CRIADO_EM + QStringLiteral(" FROM ") + col_despesas::TABELA;
        if (inicio.isEmpty() && fim.isEmpty()) return sql;
        const QString venc = col_despesas::VENCIMENTO;
        sql += QStringLiteral(" WHERE ") + venc + QStringLiteral(" > ''");
        if (!inicio.isEmpty()) {
            sql += QStringLiteral(" AND ") + venc + QStringLiteral(" >= ?");
            parametros.push_back(inicio);
        }
        if (!fim.isEmpty()) {
            sql += QStringLiteral(" AND ") + venc + QStringLiteral(" < ?");
            parametros.push_back(fim + QString::fromUcs4(U"\U0010FFFF", 1));
        }
        return sql;
    }

    // Accounts, categories, names, dates and payers repeat over thousands of
    // rows: each distinct stored text is decoded once and its rows share it.
    // That spares an allocation and a free per cell, and the sort's
    // comparisons of equal texts end at the shared data.
    class Textos {
    public:
        template <typename Transformar>
        const QString& de(std::string_view bytes, Transformar transformar) {
            auto it = m_mapa.find(bytes);
            if (it == m_mapa.end())
                it = m_mapa
                         .emplace(std::string(bytes),
                                  transformar(QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()))))
                         .first;
            return it->second;
        }
        const QString& de(std::string_view bytes) {
            return de(bytes, [](QString t) { return t; });
        }

    private:
        struct Hash {
            using is_transparent = void;
            size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
        };
        std::unordered_map<std::string, QString, Hash, std::equal_to<>> m_mapa;
    };

    static QString aparar(QString t) { return t.trimmed(); }
    static QString dia(QString t) { return t.left(10); }

    void adicionar(const db::Comando& cmd) {
        const QString& status =
            m_status_normal.de(cmd.bytes_utf8(STATUS), [](const QString& t) { return status_planilha(t); });
        if (!m_todos_status && status != m_status) return;
        const QString& cartao = m_aparados.de(cmd.bytes_utf8(CARTAO), aparar);
        const QString conta_cartao = cartao.isEmpty() ? QString() : m_conta_do_cartao.value(cartao);
        const QString conta = conta_cartao.isEmpty() ? m_aparados.de(cmd.bytes_utf8(CONTA), aparar) : conta_cartao;
        if (!m_todas_contas && conta != m_conta) return;

        const std::string_view venc_guardado = cmd.bytes_utf8(VENCIMENTO);
        const QString& vencimento = m_textos.de(venc_guardado);
        const QString& venc = m_dias.de(venc_guardado, dia);
        const bool confirmado = cmd.inteiro(CONFIRMADO) != 0;
        const QString confirmado_em = confirmado ? m_dias.de(cmd.bytes_utf8(CONFIRMADO_EM), dia) : QString();
        const QString& quem_pagou = m_aparados.de(cmd.bytes_utf8(QUEM_PAGOU), aparar);
        const double valor = cmd.real(VALOR);
        PosicaoListagem posicao{STATUS_ENCERRADOS.contains(status), vencimento, cmd.inteiro(ID)};

        if (!m_agrupar || cartao.isEmpty()) {
            LinhaPlanilha l;
            l.venc = venc;
            l.conta = conta;
            l.categoria = m_textos.de(cmd.bytes_utf8(CATEGORIA));
            l.descricao = m_textos.de(cmd.bytes_utf8(NOME));
            l.valor = valor;
            l.status = status;
            l.ids = {posicao.id};
            l.criado_em = {texto(cmd, CRIADO_EM)};
            if (!cartao.isEmpty()) l.cartoes = QStringList{cartao};
            l.formula = texto(cmd, FORMULA);
            l.quem_pagou = quem_pagou;
            l.confirmado = confirmado;
            l.confirmado_em = confirmado_em;
            linhas.push_back(std::move(l));
            posicoes.push_back(std::move(posicao));
            return;
        }

        const QString dona = conta.isEmpty() ? cartao : conta;
        const QPair<QString, QString> chave(dona, venc);
        auto it = m_fatura_por_chave.constFind(chave);
        if (it == m_fatura_por_chave.cend()) {
            it = m_fatura_por_chave.insert(chave, m_faturas.size());
            m_faturas.emplace_back().linha = linhas.size();
            linhas.push_back(nova_fatura(dona, venc, status));
            posicoes.push_back(posicao);
        }
        Fatura& f = m_faturas[*it];
        LinhaPlanilha& l = linhas[f.linha];
        if (posicao < posicoes[f.linha]) posicoes[f.linha] = posicao;
        l.valor += valor;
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
        f.compras.push_back({std::move(posicao), texto(cmd, CRIADO_EM)});
    }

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

    void fechar(Fatura& f) {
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
        std::sort(f.compras.begin(), f.compras.end(),
                  [](const Compra& a, const Compra& b) { return a.posicao < b.posicao; });
        l.ids.reserve(f.compras.size());
        l.criado_em.reserve(f.compras.size());
        for (Compra& c : f.compras) {
            l.ids.push_back(c.posicao.id);
            l.criado_em.push_back(std::move(c.criado_em));
        }
        f.compras = {};
    }

    static QString texto(const db::Comando& cmd, Coluna c) {
        const std::string_view t = cmd.bytes_utf8(c);
        return QString::fromUtf8(t.data(), static_cast<qsizetype>(t.size()));
    }

    QString m_conta;
    QString m_status;
    bool m_todas_contas;
    bool m_todos_status;
    bool m_agrupar;
    QHash<QString, QString> m_conta_do_cartao;
    Textos m_status_normal;  // stored status -> the sheet's
    Textos m_aparados;       // stored -> trimmed (cards, accounts, payers)
    Textos m_dias;           // stored moment -> its day
    Textos m_textos;         // as stored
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
    // Formulas and legacy statuses are brought up to date as a listing would.
    banco.atualizar_status();
    Montagem m(banco, conta, status, agrupar_faturas);
    m.ler(banco, inicio_iso.trimmed(), fim_iso.trimmed());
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
    std::sort(ordem.begin(), ordem.end(), [&](size_t a, size_t b) {
        const LinhaPlanilha& x = linhas[a];
        const LinhaPlanilha& y = linhas[b];
        if (const int c = chave_data(x.venc).compare(chave_data(y.venc))) return c < 0;
        if (const int c = x.conta.compare(y.conta)) return c < 0;
        if (const int c = x.descricao.compare(y.descricao)) return c < 0;
        return m.posicoes[a] < m.posicoes[b];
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
