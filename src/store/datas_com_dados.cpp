#include "store/datas_com_dados.h"

#include "common/sqlite.h"
#include "store/acesso_direto.h"
#include "store/banco.h"
#include "store/colunas_banco.h"

namespace ourivel {

namespace {

// One table's extremes. For texts of at least ten characters the first ten of
// the smallest text are the smallest of the first ten, so the engine compares
// whole stored texts and only the two answers are cut.
QString extremos(const QString& tabela, const QString& coluna) {
    return QStringLiteral("SELECT MIN(%2) AS primeira, MAX(%2) AS ultima FROM %1 WHERE length(%2) >= 10")
        .arg(tabela, coluna);
}

}  // namespace

DatasComDados datas_extremas_com_dados(Banco& banco) {
    db::Conexao& conn = AcessoDiretoBanco::conexao(banco);
    const QString sql = extremos(col_despesas::TABELA, col_despesas::VENCIMENTO) + QStringLiteral(" UNION ALL ") +
                        extremos(col_movimentacoes::TABELA, col_movimentacoes::DATA_MOVIMENTO) +
                        QStringLiteral(" UNION ALL ") +
                        extremos(col_investimentos::TABELA, col_investimentos::DATA_APLICACAO);
    DatasComDados r;
    for (const db::Linha& l : conn.consultar(sql)) {
        const QString primeira = l.texto(QStringLiteral("primeira")).left(10);
        const QString ultima = l.texto(QStringLiteral("ultima")).left(10);
        if (!primeira.isEmpty() && (r.primeira.isEmpty() || primeira < r.primeira)) r.primeira = primeira;
        if (!ultima.isEmpty() && (r.ultima.isEmpty() || ultima > r.ultima)) r.ultima = ultima;
    }
    return r;
}

}  // namespace ourivel
