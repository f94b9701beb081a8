/*
 * Carries out, as single store calls, what a dialog or typed field asks for: saving a new or
 * edited expense, listing payers, spreading a limit over cards and resolving typed text to an
 * account name. Input is checked before anything is written, and a refusal leaves as an exception.
 * The writes that belong together then run under one transaction or inside the conferida call, so
 * the order of check first, write second must be kept.
 */
#include "store/banco.h"

#include "common/erro.h"
#include "common/valores.h"
#include "store/colunas_banco.h"

#include <cmath>

namespace ourivel {

namespace {

// A limit as typed in the limits screen; the sentences are those of the
// account-wide limit edits.
double limite_digitado(const QVariant& limite) {
    double valor = 0;
    try {
        valor = parse_valor(limite);
    } catch (const ErroConversao&) {
        throw Erro(QStringLiteral("Valor de limite inválido."));
    }
    // NaN compares false with everything, so without this test it would slip past the negative
    // check below.
    if (!std::isfinite(valor)) throw Erro(QStringLiteral("Valor de limite inválido."));
    if (valor < 0)
        throw Erro(QStringLiteral("O limite não pode ser negativo. O que pode ficar negativo é o disponível."));
    return valor;
}

}  // namespace

qint64 Banco::salvar_despesa_nova(const DadosDespesa& dados, const QString& formula) {
    const QString f = formula.trimmed();
    // A refused formula must leave no expense behind, or a second "Salvar"
    // after correcting it would store the expense twice.
    if (!f.isEmpty()) avaliar_formula(f);

    db::Transacao transacao(m_conn);
    const qint64 did = adicionar_despesa(dados);
    if (!f.isEmpty()) definir_formula_despesa(did, f);
    // Absent and blank payers are both skipped; likewise, an absent or false confirmado leaves the
    // new row's flag alone.
    if (dados.quem_pagou && !dados.quem_pagou->trimmed().isEmpty()) definir_quem_pagou(did, *dados.quem_pagou);
    if (dados.confirmado && *dados.confirmado) definir_ok_despesa(did, true);
    concluir(transacao);
    return did;
}

void Banco::salvar_edicao_despesa(const ImpressaoDespesa& linha, const DadosDespesa& dados, const QString& formula) {
    const QString f = formula.trimmed();
    if (!f.isEmpty()) avaliar_formula(f);
    conferida(col_despesas::TABELA, linha, [&] {
        atualizar_despesa(linha.id, dados);
        // Unlike in a new expense, an empty formula is handed on too, because the stored row may
        // already have one.
        definir_formula_despesa(linha.id, f);
    });
}

QStringList Banco::listar_quem_pagou() {
    QStringList r;
    // Trimming happens before DISTINCT, so names differing only in outer spaces come out once;
    // coalesce makes NULL count as blank.
    for (const db::Linha& l : m_conn.consultar(QStringLiteral("SELECT DISTINCT trim(quem_pagou) AS quem FROM despesas "
                                                              "WHERE trim(coalesce(quem_pagou, '')) <> '' ORDER BY 1")))
        r << l.texto(QStringLiteral("quem"));
    return r;
}

// The first card by id takes the whole value and the others get zero, so their sum equals what was
// typed: 5000 over ids 3, 7 and 9 gives 5000, 0 and 0. With no matching card, no limit changes.
void Banco::definir_limite_sem_conta_vinculada(const QVariant& limite) {
    const double valor = limite_digitado(limite);

    db::Transacao transacao(m_conn);
    const std::vector<db::Linha> cartoes =
        m_conn.consultar(QStringLiteral("SELECT id FROM cartoes WHERE trim(coalesce(banco_vinculado, '')) = '' "
                                        "OR trim(banco_vinculado) NOT IN (SELECT nome FROM saldos) ORDER BY id"));
    const QString agora = agora_iso();
    db::Comando upd =
        m_conn.preparar(QStringLiteral("UPDATE cartoes SET limite_total = ?, atualizado_em = ? WHERE id = ?"));
    bool primeiro = true;
    for (const db::Linha& c : cartoes) {
        upd.reiniciar();
        upd.vincular_todos({primeiro ? valor : 0.0, agora, c.inteiro(col_cartoes::ID)});
        upd.executar();
        primeiro = false;
    }
    concluir(transacao);
}

QString Banco::resolver_conta_digitada(const QString& texto) {
    const QString termo = normalizar_texto_busca(texto);
    if (termo.isEmpty()) return QString();
    const std::vector<db::Linha> contas = listar_saldos_ordenados(texto);
    // An exact normalized name wins over the search's ranking.
    for (const db::Linha& conta : contas)
        if (normalizar_texto_busca(conta.texto(col_saldos::NOME)) == termo) return conta.texto(col_saldos::NOME);
    // The search puts the accounts that match at all first; when the first
    // does not, none does.
    if (contas.empty()) return QString();
    const db::Linha& melhor = contas.front();
    // The joining spaces let a term span holder, bank and name, in that order.
    const QString junto = normalizar_texto_busca(melhor.texto(col_saldos::TITULAR_NOME)) + u' ' +
                          normalizar_texto_busca(melhor.texto(col_saldos::BANCO_NOME)) + u' ' +
                          normalizar_texto_busca(melhor.texto(col_saldos::NOME));
    return junto.contains(termo) ? melhor.texto(col_saldos::NOME) : QString();
}

}  // namespace ourivel
