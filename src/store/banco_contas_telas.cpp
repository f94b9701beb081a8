/*
 * Saves an account together with its scheduled payment, deletes balances in bulk, and lists the
 * movements tied to an account name. Saving checks both inputs before opening a transaction,
 * writes the account, then writes the payment columns to the row found by the account's title.
 * That title is also what the caller gets back.
 */
#include "store/banco.h"

#include "common/datas.h"
#include "common/erro.h"
#include "common/valores.h"

namespace ourivel {

namespace {

const QString ROTULO_PADRAO_PAGAMENTO = QStringLiteral("Pagamento programado");

// An active schedule that could never be credited is refused: the person
// ticked the box and would otherwise find, months later, that nothing came.
void conferir_pagamento(const Banco::DadosPagamentoProgramado& p) {
    // An inactive schedule needs no checks, since none of its values are written.
    if (!p.ativo) return;
    if (!valor_no_limite(p.valor)) throw Erro(QStringLiteral("Valor fora do limite aceito."));
    if (!passa_de_meio_centavo(p.valor))
        throw Erro(QStringLiteral("Informe o valor do pagamento programado, maior que zero."));
    if (p.data.trimmed().isEmpty()) throw Erro(QStringLiteral("Informe a data do próximo pagamento."));
    // Only text that survives parsing and formatting unchanged passes, so the stored date is
    // already in the form data_para_iso writes.
    if (data_para_iso(ler_data_iso(p.data)) != p.data.trimmed())
        throw Erro(QStringLiteral("Data do próximo pagamento inválida. Use o formato DD/MM/AAAA."));
}

}  // namespace

QString Banco::salvar_conta_com_pagamento(const std::optional<qint64>& sid, const DadosConta& conta,
                                          const DadosPagamentoProgramado& pagamento) {
    conferir_pagamento(pagamento);
    if (!valor_no_limite(conta.valor)) throw Erro(QStringLiteral("Valor fora do limite aceito."));

    db::Transacao t(m_conn);
    // Both join this transaction: a refusal of either leaves nothing written.
    if (sid)
        atualizar_saldo(*sid, conta);
    else
        adicionar_saldo(conta);
    // The updates below find the row by this title, so it must equal the nome just saved; a
    // mismatch would change no row, which SQL does not treat as an error.
    const QString nome = texto_titulo_conta(conta.titular_nome, conta.banco_nome, conta.tipo);

    if (pagamento.ativo) {
        QString rotulo = pagamento.descricao.trimmed();
        if (rotulo.isEmpty()) rotulo = ROTULO_PADRAO_PAGAMENTO;
        m_conn.executar(QStringLiteral("UPDATE saldos SET proximo_pagamento_ativo = 1, proximo_pagamento_valor = ?, "
                                       "proximo_pagamento_data = ?, proximo_pagamento_descricao = ? WHERE nome = ?"),
                        {pagamento.valor, pagamento.data.trimmed(), rotulo, nome});
    } else {
        // Only the flag is cleared; an amount, date and description saved earlier stay in the row.
        m_conn.executar(QStringLiteral("UPDATE saldos SET proximo_pagamento_ativo = 0 WHERE nome = ?"), {nome});
    }
    concluir(t);
    return nome;
}

void Banco::excluir_saldos(const std::vector<qint64>& ids) {
    if (ids.empty()) return;
    db::Transacao t(m_conn);
    db::Comando apagar = m_conn.preparar(QStringLiteral("DELETE FROM saldos WHERE id = ?"));
    for (qint64 id : ids) {
        apagar.vincular(1, id).executar();
        // SQLite refuses to bind the next id until the executed statement is reset.
        apagar.reiniciar();
    }
    concluir(t);
}

std::vector<db::Linha> Banco::listar_movimentacoes_da_conta(const QString& nome) {
    // instr finds an empty text at position 1, so an empty name would match every movement.
    if (nome.isEmpty()) return {};
    // instr, not LIKE: an account name may hold "%" or "_".
    return m_conn.consultar(QStringLiteral("SELECT * FROM movimentacoes "
                                           "WHERE origem = ?1 OR destino = ?1 "
                                           "OR instr(coalesce(descricao, ''), ?1) > 0 "
                                           "OR instr(coalesce(observacao, ''), ?1) > 0 "
                                           "ORDER BY criado_em DESC, id DESC"),
                            {nome});
}

}  // namespace ourivel
