#include "reports/investimentos_relatorio.h"

#include "common/sqlite.h"
#include "store/banco.h"
#include "store/colunas_banco.h"

#include <algorithm>
#include <tuple>

namespace ourivel {

namespace {

// Rank of a type in the display order.
int posto_tipo(const QString& tipo) {
    static const QStringList ordem = {QStringLiteral("CDB"),           QStringLiteral("Tesouro"), QStringLiteral("FII"),
                                      QStringLiteral("Ação BR"),       QStringLiteral("BDR"),     QStringLiteral("ETF"),
                                      QStringLiteral("Ação exterior"), QStringLiteral("Cripto")};
    if (tipo.startsWith(ordem[1])) return 2;
    const qsizetype i = ordem.indexOf(tipo);
    return i < 0 ? 9 : static_cast<int>(i) + 1;
}

struct Lote {
    InvestimentoRelatorio r;
    int posto = 9;
    QString ticker_maiusculo;
    QString nome_maiusculo;
    QString vencimento;
    QString data;  // application date, or the creation moment without one
    qint64 id = 0;

    auto chave() const { return std::tie(posto, ticker_maiusculo, nome_maiusculo, vencimento, data, id); }
};

}  // namespace

std::vector<InvestimentoRelatorio> investimentos_para_relatorio(Banco& banco) {
    // The store has no listing of its lots yet. Until it has one (with its own
    // valuation), the lots are read here through a connection of our own:
    // several connections to one file are normal for this program, and a read
    // sees only what the store has committed.
    db::Conexao leitura(banco.caminho());
    if (!leitura.tabela_existe(col_investimentos::TABELA)) return {};

    std::vector<Lote> lotes;
    for (const db::Linha& l : leitura.consultar(QStringLiteral("SELECT * FROM investimentos ORDER BY id"))) {
        Lote lote;
        lote.r.conta = l.texto(col_investimentos::CONTA_VINCULADA).trimmed();
        lote.r.nome = l.texto(col_investimentos::NOME);
        lote.r.ticker = l.texto(col_investimentos::TICKER).trimmed();
        lote.r.tipo = l.texto(col_investimentos::TIPO);
        lote.r.aplicado = l.real(col_investimentos::VALOR_APLICADO);
        const double atual = l.real(col_investimentos::VALOR_ATUAL);
        lote.r.atual = atual > 0 ? atual : lote.r.aplicado;
        lote.posto = posto_tipo(lote.r.tipo);
        lote.ticker_maiusculo = lote.r.ticker.toUpper();
        lote.nome_maiusculo = lote.r.nome.toUpper();
        lote.vencimento = l.texto(col_investimentos::VENCIMENTO);
        lote.data = l.texto(col_investimentos::DATA_APLICACAO);
        if (lote.data.isEmpty()) lote.data = l.texto(col_investimentos::CRIADO_EM);
        lote.id = l.inteiro(col_investimentos::ID);
        lotes.push_back(std::move(lote));
    }
    std::stable_sort(lotes.begin(), lotes.end(), [](const Lote& a, const Lote& b) { return a.chave() < b.chave(); });

    std::vector<InvestimentoRelatorio> saida;
    saida.reserve(lotes.size());
    for (Lote& l : lotes) saida.push_back(std::move(l.r));
    return saida;
}

}  // namespace ourivel
