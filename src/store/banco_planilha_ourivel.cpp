// The merge of a workbook brought from another login or installation: new
// accounts, expenses, investments and movements, skipping what already exists
// here with the same key fields, in one transaction with one snapshot.
#include "store/banco.h"

#include "common/erro.h"
#include "common/valores.h"
#include "importadores/base.h"
#include "market/tipos_investimento.h"
#include "store/colunas_banco.h"
#include "store/planilha_ourivel.h"

#include <QHash>

#include <cmath>
#include <vector>

namespace ourivel {

namespace {

const QString OBSERVACAO_MOVIMENTO = QStringLiteral("Importado de planilha Ourivel");

QString chave(std::initializer_list<QString> partes) {
    QString k;
    for (const QString& p : partes) {
        k += p;
        k += QChar(0x1f);
    }
    return k;
}

// The amounts stored under each key of a duplicate rule, read once: the rule's
// query run once per row would scan the whole table each time, and a workbook
// holds tens of thousands of rows. Rows written by the merge join it, so a
// row repeated inside the workbook is skipped like one that was already here.
class ValoresPorChave {
public:
    // An amount within TOLERANCIA_DUPLICATA of `valor` under that key.
    bool contem(const QString& k, double valor) const {
        const auto it = m_valores.constFind(k);
        if (it == m_valores.constEnd()) return false;
        for (const double v : *it)
            if (std::fabs(v - valor) < TOLERANCIA_DUPLICATA) return true;
        return false;
    }
    void incluir(const QString& k, double valor) { m_valores[k].push_back(valor); }

private:
    QHash<QString, std::vector<double>> m_valores;
};

// A failure of the file itself ends the merge (everything goes back); a
// refusal of one account, card or lot is that row's alone.
template <typename F>
bool aceito(F&& operacao) {
    try {
        operacao();
        return true;
    } catch (const ErroBanco&) {
        throw;
    } catch (const Erro&) {
        return false;
    }
}

}  // namespace

ResumoPlanilhaOurivel Banco::gravar_planilha_ourivel(const GravacaoPlanilhaOurivel& g) {
    ResumoPlanilhaOurivel r;
    r.despesas_puladas = g.despesas_puladas;
    r.investimentos_pulados = g.investimentos_pulados;
    const QString padrao = usuario_atual;
    const QString agora = agora_iso();

    db::Transacao transacao(m_conn);

    // 1. New accounts. One that exists by now (made in another window since
    // the workbook was read, or named twice in it) keeps its balance: the
    // merge never tops an account up.
    for (const ContaPlanilhaOurivel& c : g.contas_novas) {
        if (conta_existe(c.nome)) continue;
        if (aceito([&] { adicionar_saldo(DadosConta{c.titular, c.banco, c.tipo, c.valor}); })) ++r.contas_criadas;
    }

    // 2. Expenses.
    ValoresPorChave despesas;
    {
        db::Comando c = m_conn.preparar(
            QStringLiteral("SELECT nome, categoria, valor_total, coalesce(vencimento, ''), coalesce(cartao_nome, '') "
                           "FROM despesas"));
        while (c.proxima())
            despesas.incluir(
                chave({c.coluna(0).toString(), c.coluna(1).toString(), c.coluna(3).toString(), c.coluna(4).toString()}),
                c.coluna(2).toDouble());
    }
    // Cards and accounts looked up once per name: a workbook repeats a few
    // cards over thousands of rows.
    QHash<QString, QString> cartoes_achados;
    QHash<QString, bool> contas_aqui;
    const auto cartao_registrado = [&](const DespesaPlanilhaOurivel& d) {
        const QString k = chave({d.ultimos_digitos, d.cartao});
        const auto it = cartoes_achados.constFind(k);
        if (it != cartoes_achados.constEnd()) return *it;
        QString achado;
        if (importadores::eh_ultimos_digitos_validos(d.ultimos_digitos))
            if (const std::optional<db::Linha> p = buscar_cartao_por_digitos(d.ultimos_digitos))
                achado = p->texto(col_cartoes::NOME);
        if (achado.isEmpty() &&
            m_conn.escalar(QStringLiteral("SELECT 1 FROM cartoes WHERE nome = ?"), {d.cartao}).isValid())
            achado = d.cartao;
        cartoes_achados.insert(k, achado);
        return achado;
    };
    const auto conta_aqui = [&](const QString& conta) {
        const auto it = contas_aqui.constFind(conta);
        if (it != contas_aqui.constEnd()) return *it;
        return *contas_aqui.insert(conta, conta_existe(conta));
    };

    db::Comando inserir_despesa = m_conn.preparar(QStringLiteral(
        "INSERT INTO despesas (nome, categoria, valor_total, valor_pago, vencimento, status, prioridade, "
        "juros_dia, cartao_nome, permanente, data_pagamento, parcelado, parcelas_total, parcela_atual, "
        "grupo_parcelamento, juros_parcelado_mes, criado_em, atualizado_em, criado_por, atualizado_por, "
        "origem_import_id, importacao_id, estimado) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, 'Média', 0, ?7, 0, NULL, ?8, ?9, ?10, '', 0, ?11, ?11, ?12, "
        "?12, '', NULL, 0)"));
    for (const DespesaPlanilhaOurivel& d : g.despesas) {
        // A card of this file found by its last digits (or its name) is the
        // one the expense goes on, whatever the other installation called it.
        QString cartao = d.cartao;
        bool registrado = true;
        if (!d.cartao.isEmpty() && !d.conta.isEmpty()) {
            const QString achado = cartao_registrado(d);
            registrado = !achado.isEmpty();
            if (registrado) cartao = achado;
        }
        const QString k = chave({d.nome, d.categoria, d.vencimento, cartao});
        if (despesas.contem(k, d.total)) {
            ++r.despesas_puladas;
            continue;
        }
        if (!registrado && conta_aqui(d.conta)) {
            // Without a limit of its own the card joins the account's shared
            // limit (adicionar_cartao): a 0 would wipe the limit the
            // account's other cards have.
            DadosCartao novo;
            novo.nome = d.cartao;
            novo.banco_vinculado = d.conta;
            if (importadores::eh_ultimos_digitos_validos(d.ultimos_digitos)) novo.ultimos_digitos = d.ultimos_digitos;
            if (aceito([&] { cartao = adicionar_cartao(novo); })) {
                ++r.cartoes_criados;
                cartoes_achados.clear();
            }
        }
        const QString criador = d.criado_por.isEmpty() ? padrao : d.criado_por;
        inserir_despesa.vincular_todos({d.nome, d.categoria, d.total, d.pago, d.vencimento, d.status, cartao,
                                        d.parcelado ? 1 : 0, d.parcelas_total, d.parcela_atual, agora, criador});
        inserir_despesa.executar();
        inserir_despesa.reiniciar();
        despesas.incluir(chave({d.nome, d.categoria, d.vencimento, cartao}), d.total);
        ++r.despesas_novas;
    }

    // 3. Investments. A workbook that dates its lots is compared on those
    // dates; one that does not matches a lot of any date, so reading the same
    // workbook again on a later day finds what it brought before.
    for (const InvestimentoPlanilhaOurivel& i : g.investimentos) {
        const QString tipo = normalizar_tipo_investimento(i.tipo);
        const QString ticker = i.ticker.trimmed().toUpper();
        const bool existe =
            i.data_aplicacao.isEmpty()
                ? m_conn
                      .escalar(QStringLiteral("SELECT 1 FROM investimentos WHERE nome = ? AND tipo = ? "
                                              "AND coalesce(ticker, '') = ? AND abs(valor_aplicado - ?) < ? LIMIT 1"),
                               {i.nome, tipo, ticker, i.aplicado, TOLERANCIA_DUPLICATA})
                      .isValid()
                : investimento_existe_similar(i.nome, tipo, ticker, i.aplicado, i.data_aplicacao).has_value();
        if (existe) {
            ++r.investimentos_pulados;
            continue;
        }
        DadosInvestimento lote;
        lote.tipo = tipo;
        lote.nome = i.nome;
        lote.ticker = ticker;
        lote.quantidade = 1;
        lote.preco_medio = i.aplicado;
        lote.valor_aplicado = i.aplicado;
        lote.data_aplicacao = i.data_aplicacao.isEmpty() ? hoje_iso() : i.data_aplicacao;
        lote.conta_vinculada = i.conta_vinculada;
        // Another installation's lots come with their amounts: a lot without
        // one stays as it came, and nothing is looked up online.
        lote.buscar_cotacao = false;
        if (aceito([&] { adicionar_investimento(lote); }))
            ++r.investimentos_novos;
        else
            ++r.investimentos_pulados;
    }

    // 4. Movements.
    ValoresPorChave movimentos;
    {
        db::Comando c = m_conn.preparar(
            QStringLiteral("SELECT descricao, valor, data_movimento, coalesce(tipo, '') FROM movimentacoes"));
        while (c.proxima())
            movimentos.incluir(chave({c.coluna(0).toString(), c.coluna(2).toString(), c.coluna(3).toString()}),
                               c.coluna(1).toDouble());
    }
    db::Comando inserir_movimento = m_conn.preparar(
        QStringLiteral("INSERT INTO movimentacoes (tipo, descricao, valor, origem, destino, referencia, "
                       "data_movimento, criado_em, observacao, criado_por) VALUES (?, ?, ?, ?, ?, '', ?, ?, ?, ?)"));
    for (const MovimentacaoPlanilhaOurivel& m : g.movimentacoes) {
        const QString k = chave({m.descricao, m.data, m.tipo});
        if (movimentos.contem(k, m.valor)) {
            ++r.movimentacoes_puladas;
            continue;
        }
        inserir_movimento.vincular_todos({m.tipo, m.descricao, m.valor, m.origem, m.destino, m.data, agora,
                                          OBSERVACAO_MOVIMENTO, m.criado_por.isEmpty() ? padrao : m.criado_por});
        inserir_movimento.executar();
        inserir_movimento.reiniciar();
        movimentos.incluir(k, m.valor);
        ++r.movimentacoes_novas;
    }

    concluir(transacao);
    return r;
}

}  // namespace ourivel
