/*
 * Supplies the text of table and column names as shared constants, grouped so that NOME or VALOR
 * can exist once per table without clashing. A column constant is handed to a db::Linha accessor
 * such as texto, real or nulo, which finds the value by that text, so the SELECT behind the row
 * must have returned the column. Each inline variable is a single object for the whole program,
 * and none changes after initialization. The texts must stay equal to the names in the database
 * and in the SQL written out in full, so renaming a column means changing all of them together.
 */
#pragma once

#include <QString>

// The names of the finance database's tables and columns, one namespace per
// table, columns in table order. The store, the screens and the reports read
// rows through these constants instead of typing the names again, so that a
// misspelt name is a compile error rather than a column that quietly reads 0
// (see db::Linha). SQL texts written out in full keep their names inline: the
// engine itself refuses a misspelt column there.
namespace ourivel {

namespace col_saldos {
// QStringLiteral lays out the characters at compile time, so building these constants at startup
// copies no text to the heap.
inline const QString TABELA = QStringLiteral("saldos");
inline const QString ID = QStringLiteral("id");
inline const QString NOME = QStringLiteral("nome");
inline const QString TITULAR_NOME = QStringLiteral("titular_nome");
inline const QString BANCO_NOME = QStringLiteral("banco_nome");
inline const QString TIPO = QStringLiteral("tipo");
// Totals sum this column over the whole table, and an empty table counts as 0. The amount carries
// no day, so saldo_na_data_aproximado returns the present sum whatever date it is given.
inline const QString VALOR = QStringLiteral("valor");
inline const QString CRIADO_EM = QStringLiteral("criado_em");
inline const QString ATUALIZADO_EM = QStringLiteral("atualizado_em");
inline const QString PROXIMO_PAGAMENTO_ATIVO = QStringLiteral("proximo_pagamento_ativo");
inline const QString PROXIMO_PAGAMENTO_VALOR = QStringLiteral("proximo_pagamento_valor");
inline const QString PROXIMO_PAGAMENTO_DATA = QStringLiteral("proximo_pagamento_data");
inline const QString PROXIMO_PAGAMENTO_DESCRICAO = QStringLiteral("proximo_pagamento_descricao");
inline const QString CRIADO_POR = QStringLiteral("criado_por");
inline const QString ATUALIZADO_POR = QStringLiteral("atualizado_por");
}  // namespace col_saldos

namespace col_despesas {
// ler_dividas_no_tempo reads this table by position, coluna(0) to coluna(8), in the order of its
// own SELECT and not of this list. Adding a constant here shifts nothing, but reordering that
// SELECT does.
inline const QString TABELA = QStringLiteral("despesas");
inline const QString ID = QStringLiteral("id");
inline const QString NOME = QStringLiteral("nome");
// Names the group in dividas_agrupadas only when the expense has no card; a blank one falls under
// "Sem categoria".
inline const QString CATEGORIA = QStringLiteral("categoria");
inline const QString VALOR_TOTAL = QStringLiteral("valor_total");
// Subtracted from valor_total and held at zero: 300 with 100 paid leaves 200, while 300 with 350
// paid leaves 0, so an overpayment never lowers the other debts. For a paid status the history
// ignores it and uses the full 300 up to the payment date.
inline const QString VALOR_PAGO = QStringLiteral("valor_pago");
// Late days count from the day after this date: due on the 10th, an expense is 0 days late on the
// 10th and 5 on the 15th. Without a readable date the history charges no interest.
inline const QString VENCIMENTO = QStringLiteral("vencimento");
// The history passes the stored text through status_planilha before comparing it. The result picks
// the column that ends the debt: data_pagamento for a paid status, atualizado_em for "Não vou
// pagar", and none otherwise.
inline const QString STATUS = QStringLiteral("status");
inline const QString PRIORIDADE = QStringLiteral("prioridade");
// A percentage per day, applied as simple interest on what is still owed: 200 at 0.5 for 10 late
// days adds 200 * 0.005 * 10 = 10, making 210.
inline const QString JUROS_DIA = QStringLiteral("juros_dia");
// Links to a card by the text of cartoes.nome, not by id. In gastos_abertos a name that matches no
// card still counts in the debts, but not in the amount taken off the available limit.
inline const QString CARTAO_NOME = QStringLiteral("cartao_nome");
inline const QString PERMANENTE = QStringLiteral("permanente");
// First day a paid expense is no longer owed, capped at today; an unreadable date falls back to
// atualizado_em. A debt that starts and ends on the 5th spans no day and is dropped from the
// history. In dividas_agrupadas, an open expense whose date here precedes the period is skipped:
// 30 days ending 30 March start on 1 March, so 28 February is left out.
inline const QString DATA_PAGAMENTO = QStringLiteral("data_pagamento");
inline const QString PARCELADO = QStringLiteral("parcelado");
inline const QString PARCELAS_TOTAL = QStringLiteral("parcelas_total");
inline const QString PARCELA_ATUAL = QStringLiteral("parcela_atual");
inline const QString GRUPO_PARCELAMENTO = QStringLiteral("grupo_parcelamento");
inline const QString JUROS_PARCELADO_MES = QStringLiteral("juros_parcelado_mes");
// The history starts a debt on the earlier of this and vencimento: created on 10 March and due on
// 5 March, it is owed from the 5th. If neither can be read, it starts today.
inline const QString CRIADO_EM = QStringLiteral("criado_em");
// Ends a refused debt in the history, so writing a newer date to such a row lengthens the time it
// appears as owed.
inline const QString ATUALIZADO_EM = QStringLiteral("atualizado_em");
inline const QString ESTIMADO = QStringLiteral("estimado");
inline const QString CONTA_VINCULADA = QStringLiteral("conta_vinculada");
inline const QString CRIADO_POR = QStringLiteral("criado_por");
inline const QString ATUALIZADO_POR = QStringLiteral("atualizado_por");
inline const QString FORMULA = QStringLiteral("formula");
inline const QString QUEM_PAGOU = QStringLiteral("quem_pagou");
inline const QString CONFIRMADO = QStringLiteral("confirmado");
inline const QString CONFIRMADO_EM = QStringLiteral("confirmado_em");
inline const QString ORIGEM_IMPORT_ID = QStringLiteral("origem_import_id");
inline const QString IMPORTACAO_ID = QStringLiteral("importacao_id");
}  // namespace col_despesas

namespace col_cartoes {
inline const QString TABELA = QStringLiteral("cartoes");
inline const QString ID = QStringLiteral("id");
// Serves as the lookup key from expense to card. If two cards had the same name, the one read last
// would supply the linked account.
inline const QString NOME = QStringLiteral("nome");
inline const QString LIMITE_TOTAL = QStringLiteral("limite_total");
inline const QString JUROS_MES = QStringLiteral("juros_mes");
inline const QString JUROS_PARCELADO_MES = QStringLiteral("juros_parcelado_mes");
inline const QString FECHAMENTO = QStringLiteral("fechamento");
inline const QString VENCIMENTO = QStringLiteral("vencimento");
// Trimmed before use. Cards with the same value here are added together: 100 on one and 50 on
// another make one group of 150. When blank, the card's own name labels the group and nothing goes
// to por_conta.
inline const QString BANCO_VINCULADO = QStringLiteral("banco_vinculado");
inline const QString CRIADO_EM = QStringLiteral("criado_em");
inline const QString ATUALIZADO_EM = QStringLiteral("atualizado_em");
inline const QString ULTIMOS_DIGITOS = QStringLiteral("ultimos_digitos");
inline const QString TIPO = QStringLiteral("tipo");
inline const QString CRIADO_POR = QStringLiteral("criado_por");
inline const QString ATUALIZADO_POR = QStringLiteral("atualizado_por");
}  // namespace col_cartoes

namespace col_relatorios_gerados {
inline const QString TABELA = QStringLiteral("relatorios_gerados");
inline const QString ID = QStringLiteral("id");
inline const QString TIPO = QStringLiteral("tipo");
inline const QString CAMINHO = QStringLiteral("caminho");
inline const QString PERIODO_INICIO = QStringLiteral("periodo_inicio");
inline const QString PERIODO_FIM = QStringLiteral("periodo_fim");
inline const QString CRIADO_EM = QStringLiteral("criado_em");
}  // namespace col_relatorios_gerados

namespace col_proventos {
inline const QString TABELA = QStringLiteral("proventos");
inline const QString ID = QStringLiteral("id");
inline const QString TICKER = QStringLiteral("ticker");
inline const QString NOME = QStringLiteral("nome");
inline const QString DATA_COM = QStringLiteral("data_com");
inline const QString DATA_PAGAMENTO = QStringLiteral("data_pagamento");
inline const QString VALOR = QStringLiteral("valor");
inline const QString STATUS = QStringLiteral("status");
inline const QString FONTE = QStringLiteral("fonte");
inline const QString CONTA_DESTINO = QStringLiteral("conta_destino");
inline const QString CREDITADO_SALDO = QStringLiteral("creditado_saldo");
inline const QString CRIADO_EM = QStringLiteral("criado_em");
inline const QString ATUALIZADO_EM = QStringLiteral("atualizado_em");
inline const QString CRIADO_POR = QStringLiteral("criado_por");
inline const QString ATUALIZADO_POR = QStringLiteral("atualizado_por");
}  // namespace col_proventos

namespace col_investimentos {
inline const QString TABELA = QStringLiteral("investimentos");
inline const QString ID = QStringLiteral("id");
inline const QString TIPO = QStringLiteral("tipo");
inline const QString NOME = QStringLiteral("nome");
inline const QString TICKER = QStringLiteral("ticker");
inline const QString QUANTIDADE = QStringLiteral("quantidade");
inline const QString PRECO_MEDIO = QStringLiteral("preco_medio");
// valor_investimentos sums this column when computing the current value throws an Erro.
inline const QString VALOR_APLICADO = QStringLiteral("valor_aplicado");
inline const QString TAXA_ANUAL = QStringLiteral("taxa_anual");
inline const QString VENCIMENTO = QStringLiteral("vencimento");
inline const QString DATA_APLICACAO = QStringLiteral("data_aplicacao");
inline const QString CONTA_VINCULADA = QStringLiteral("conta_vinculada");
inline const QString COTACAO_ATUAL = QStringLiteral("cotacao_atual");
inline const QString ATUALIZADO_EM = QStringLiteral("atualizado_em");
inline const QString CRIADO_EM = QStringLiteral("criado_em");
inline const QString RENTABILIDADE_TIPO = QStringLiteral("rentabilidade_tipo");
inline const QString RENTABILIDADE_VALOR = QStringLiteral("rentabilidade_valor");
inline const QString PRECO_ATUAL = QStringLiteral("preco_atual");
inline const QString VALOR_ATUAL = QStringLiteral("valor_atual");
inline const QString RENDIMENTO_BRUTO_ESTIMADO = QStringLiteral("rendimento_bruto_estimado");
inline const QString RENDIMENTO_LIQUIDO_ESTIMADO = QStringLiteral("rendimento_liquido_estimado");
inline const QString IMPOSTO_ESTIMADO = QStringLiteral("imposto_estimado");
inline const QString IOF_ESTIMADO = QStringLiteral("iof_estimado");
inline const QString OBSERVACAO = QStringLiteral("observacao");
inline const QString FONTE_ATUALIZACAO = QStringLiteral("fonte_atualizacao");
inline const QString CLASSE_TRIBUTARIA = QStringLiteral("classe_tributaria");
inline const QString SELIC_COMPARACAO = QStringLiteral("selic_comparacao");
inline const QString TAXA_ATUAL = QStringLiteral("taxa_atual");
inline const QString CRIADO_POR = QStringLiteral("criado_por");
inline const QString ATUALIZADO_POR = QStringLiteral("atualizado_por");
}  // namespace col_investimentos

namespace col_config {
inline const QString TABELA = QStringLiteral("config");
inline const QString CHAVE = QStringLiteral("chave");
inline const QString VALOR = QStringLiteral("valor");
}  // namespace col_config

namespace col_indicadores {
inline const QString TABELA = QStringLiteral("indicadores");
inline const QString CHAVE = QStringLiteral("chave");
inline const QString VALOR = QStringLiteral("valor");
inline const QString TEXTO = QStringLiteral("texto");
inline const QString ATUALIZADO_EM = QStringLiteral("atualizado_em");
}  // namespace col_indicadores

namespace col_tesouro_titulos {
inline const QString TABELA = QStringLiteral("tesouro_titulos");
inline const QString ID = QStringLiteral("id");
inline const QString NOME = QStringLiteral("nome");
inline const QString VENCIMENTO = QStringLiteral("vencimento");
inline const QString TAXA = QStringLiteral("taxa");
inline const QString PRECO = QStringLiteral("preco");
inline const QString DATA_BASE = QStringLiteral("data_base");
inline const QString FONTE = QStringLiteral("fonte");
inline const QString ATUALIZADO_EM = QStringLiteral("atualizado_em");
}  // namespace col_tesouro_titulos

namespace col_movimentacoes {
inline const QString TABELA = QStringLiteral("movimentacoes");
inline const QString ID = QStringLiteral("id");
inline const QString TIPO = QStringLiteral("tipo");
inline const QString DESCRICAO = QStringLiteral("descricao");
inline const QString VALOR = QStringLiteral("valor");
inline const QString ORIGEM = QStringLiteral("origem");
inline const QString DESTINO = QStringLiteral("destino");
inline const QString REFERENCIA = QStringLiteral("referencia");
inline const QString DATA_MOVIMENTO = QStringLiteral("data_movimento");
inline const QString CRIADO_EM = QStringLiteral("criado_em");
inline const QString OBSERVACAO = QStringLiteral("observacao");
inline const QString CRIADO_POR = QStringLiteral("criado_por");
inline const QString ATUALIZADO_POR = QStringLiteral("atualizado_por");
inline const QString ORIGEM_IMPORT_ID = QStringLiteral("origem_import_id");
inline const QString IMPORTACAO_ID = QStringLiteral("importacao_id");
}  // namespace col_movimentacoes

namespace col_historico {
inline const QString TABELA = QStringLiteral("historico");
// The upsert in snapshot uses this as its conflict target, so it needs a unique constraint and a
// day keeps one row. Year-first text makes >= and ORDER BY follow the calendar, and its first
// seven characters give the month key: 2024-03-15 gives 2024-03.
inline const QString DATA = QStringLiteral("data");
inline const QString SALDO_TOTAL = QStringLiteral("saldo_total");
// historico_mensal reads this stored figure, whereas serie_historica recomputes the debt of each
// date from the expenses, so the two can differ for a past day.
inline const QString DIVIDA_TOTAL = QStringLiteral("divida_total");
// When null or blank, serie_historica repeats the value of the previous point, starting from 0.
inline const QString INVESTIMENTO_TOTAL = QStringLiteral("investimento_total");
inline const QString LIMITE_TOTAL = QStringLiteral("limite_total");
// Total limit less open card debts: 5000 with 1200 owed stores 3800. For a null or blank value
// serie_historica takes today's limit less the card debts of that date.
inline const QString LIMITE_DISPONIVEL = QStringLiteral("limite_disponivel");
// Balance less debts, with investments left out: 3000 and 1200 give 1800.
inline const QString SITUACAO_LIQUIDA = QStringLiteral("situacao_liquida");
}  // namespace col_historico

namespace col_saldo_historico {
inline const QString TABELA = QStringLiteral("saldo_historico");
inline const QString ID = QStringLiteral("id");
inline const QString SALDO_ID = QStringLiteral("saldo_id");
// Same text as col_historico::DATA, so taking the constant from the wrong namespace still
// compiles; the compiler checks that the name exists, not that it belongs to the table queried.
inline const QString DATA = QStringLiteral("data");
inline const QString VALOR = QStringLiteral("valor");
inline const QString FONTE = QStringLiteral("fonte");
inline const QString CRIADO_EM = QStringLiteral("criado_em");
}  // namespace col_saldo_historico

namespace col_importacoes {
inline const QString TABELA = QStringLiteral("importacoes");
inline const QString ID = QStringLiteral("id");
inline const QString FONTE = QStringLiteral("fonte");
inline const QString ARQUIVO_NOME = QStringLiteral("arquivo_nome");
inline const QString QUANTIDADE_DESPESAS = QStringLiteral("quantidade_despesas");
inline const QString QUANTIDADE_MOVIMENTACOES = QStringLiteral("quantidade_movimentacoes");
inline const QString QUANTIDADE_DUPLICADAS = QStringLiteral("quantidade_duplicadas");
inline const QString EXECUTADO_EM = QStringLiteral("executado_em");
inline const QString EXECUTADO_POR = QStringLiteral("executado_por");
inline const QString DESFEITO = QStringLiteral("desfeito");
// Kept apart from the other quantity columns because the list follows table order.
inline const QString QUANTIDADE_INVESTIMENTOS = QStringLiteral("quantidade_investimentos");
}  // namespace col_importacoes

}  // namespace ourivel
