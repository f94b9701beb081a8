#include "store/banco.h"

#include "common/erro.h"
#include "common/valores.h"
#include "store/colunas_banco.h"
#include "store/formula.h"

#include <cmath>

namespace ourivel {

ContextoFormulas Banco::contexto_formulas() {
    std::vector<std::pair<QString, double>> contas;
    for (const db::Linha& linha : m_conn.consultar(QStringLiteral("SELECT nome, valor FROM saldos ORDER BY id")))
        contas.emplace_back(linha.texto(col_saldos::NOME), linha.real(col_saldos::VALOR));
    return formula::montar_contexto(contas);
}

std::optional<double> Banco::avaliar_formula(const QString& formula, const std::optional<ContextoFormulas>& contexto) {
    // An empty formula needs no balances: skip reading them.
    if (formula.trimmed().isEmpty()) return std::nullopt;
    if (contexto) return formula::avaliar(formula, *contexto);
    return formula::avaliar(formula, contexto_formulas());
}

std::vector<Banco::FormulaDesatualizada> Banco::formulas_desatualizadas() {
    std::vector<FormulaDesatualizada> atualizacoes;
    try {
        const std::vector<db::Linha> linhas = m_conn.consultar(QStringLiteral(
            "SELECT id, formula, valor_total FROM despesas WHERE coalesce(formula, '') <> '' ORDER BY id"));
        if (linhas.empty()) return {};
        const ContextoFormulas contexto = contexto_formulas();
        for (const db::Linha& linha : linhas) {
            std::optional<double> valor;
            try {
                valor = formula::avaliar(linha.texto(col_despesas::FORMULA), contexto);
            } catch (const Erro&) {
                continue;  // a broken formula keeps its last amount until the user fixes it
            }
            if (valor && !mesmo_valor(linha.real(col_despesas::VALOR_TOTAL), *valor, TOLERANCIA_FORMULA))
                atualizacoes.push_back({linha.inteiro(col_despesas::ID), *valor});
        }
    } catch (const ErroBanco& e) {
        // This runs before every listing; an unreadable table must not block the
        // listing, and nothing was changed.
        qWarning("Ourivel: não consegui reavaliar as fórmulas: %s", qUtf8Printable(e.detalhe()));
        return {};
    }
    return atualizacoes;
}

bool Banco::recalcular_formulas() {
    const std::vector<FormulaDesatualizada> atualizacoes = formulas_desatualizadas();
    if (atualizacoes.empty()) return false;

    // Joins the caller's transaction (the status upkeep commits it).
    db::Transacao transacao(m_conn);
    const QString agora = agora_iso();
    db::Comando atualizar =
        m_conn.preparar(QStringLiteral("UPDATE despesas SET valor_total = ?, atualizado_em = ? WHERE id = ?"));
    for (const FormulaDesatualizada& a : atualizacoes) {
        atualizar.reiniciar();
        atualizar.vincular_todos({a.valor, agora, a.id}).executar();
    }
    transacao.confirmar();
    return true;
}

void Banco::definir_formula_despesa(qint64 did, const QString& formula) {
    const QString texto = formula.trimmed();
    db::Transacao transacao(m_conn);
    if (texto.isEmpty()) {
        // Back to a fixed amount: the last computed value stays as the amount.
        m_conn.executar(QStringLiteral("UPDATE despesas SET formula = '', atualizado_em = ? WHERE id = ?"),
                        {agora_iso(), did});
    } else {
        // Evaluated before anything is written: a refused formula is never stored.
        const double valor = avaliar_formula(texto).value();
        m_conn.executar(
            QStringLiteral("UPDATE despesas SET formula = ?, valor_total = ?, atualizado_em = ? WHERE id = ?"),
            {texto, valor, agora_iso(), did});
    }
    concluir(transacao);
}

}  // namespace ourivel
