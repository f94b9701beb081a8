/*
 * Keeps the investment lots: adds, edits and deletes them, values them, refreshes them with data
 * collected online, redeems them oldest first and sums them by position and account. Helpers
 * without database access turn a row, the CDI and Selic rates and the cached Treasury bonds into a
 * valuation; the methods compare it with the row and write it only on a difference, or always when
 * a new quote arrives. Gross value is found first and tax turns it into net. Quotes are fetched
 * before a write transaction opens. Deleting renumbers the table, so ids kept by a caller can go
 * stale; the overloads taking an ImpressaoInvestimento check the lot's identity first.
 */
#include "store/banco.h"

#include "common/datas.h"
#include "common/erro.h"
#include "common/relogio.h"
#include "common/valores.h"
#include "market/coleta_online.h"
#include "market/cotacoes.h"
#include "market/impostos_investimento.h"
#include "market/numeros_mercado.h"
#include "market/servicos_mercado.h"
#include "market/tesouro.h"
#include "market/tipos_investimento.h"
#include "store/colunas_banco.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <functional>
#include <tuple>

namespace ourivel {

namespace {

namespace ci = col_investimentos;

// Compared with the normalised type, so it must equal the text normalizar_tipo_investimento gives
// for this bond.
const QString TESOURO_SELIC = QStringLiteral("Tesouro Selic / Pós-fixado");
const QString SEM_CONTA_VINCULADA = QStringLiteral("Sem conta vinculada");
const QString OBSERVACAO_RDB = QStringLiteral(
    "ATENÇÃO: defina a rentabilidade (% do CDI) editando este investimento -- ele foi criado automaticamente a partir "
    "de um extrato importado (Aplicação/Resgate RDB) e o extrato não informa a taxa, então enquanto o % estiver "
    "zerado o valor NÃO rende sozinho. Posição agregada: valores somados/subtraídos, sem cota/preço individual.");

// Redemption bounds. Amounts compared with a bound of one centavo carry the
// residue of earlier sums, so that bound gets half a centavo of slack: a lot
// left with 0.01 is gone and asking 0.01 above what is held still fits.
constexpr double UM_CENTAVO = 0.01 + MEIO_CENTAVO;
// The part of a requested net amount that may remain unfilled once the lots have been walked.
constexpr double RESTO_MAXIMO_LIQUIDO = 0.03;
// When the net calculated for the parts is this close to the amount asked, the amount asked is
// credited: 499.95 for a request of 500.00 credits 500.00, while 499.90 credits 499.90.
constexpr double FOLGA_LIQUIDO_PEDIDO = 0.08;
// A remaining quantity up to this counts as none, both when walking the lots and when deciding
// that a lot is used up.
constexpr double QUANTIDADE_DESPREZIVEL = 1e-8;
constexpr double RESTO_MAXIMO_QUANTIDADE = 1e-6;
// Limits only the text of the movement; the result returned to the caller lists each part.
constexpr int LOTES_NA_OBSERVACAO = 12;
// The Treasury publishes a Selic bond's rate as its spread above the Selic, a
// fraction of a point. A larger figure on a lot is a yearly rate typed by hand
// (or kept from an older version), which is used as it stands.
constexpr double MAIOR_SPREAD_TESOURO_SELIC = 2.0;

// A stored number as the rules read it: unreadable, absent or not finite is 0.
double numero(const db::Linha& l, const QString& coluna) {
    const double v = l.real_se_existir(coluna);
    return std::isfinite(v) ? v : 0.0;
}

QString texto(const db::Linha& l, const QString& coluna) {
    return l.texto_se_existir(coluna);
}

// Normalised at each read, so a type stored in another spelling follows the same rules.
QString tipo_do_lote(const db::Linha& l) {
    return normalizar_tipo_investimento(texto(l, ci::TIPO));
}

// The application date the orderings use: the creation date when absent.
QString data_de_ordem(const db::Linha& l) {
    const QString data = texto(l, ci::DATA_APLICACAO).trimmed();
    return data.isEmpty() ? texto(l, ci::CRIADO_EM) : data;
}

struct Indicadores {
    // Annual percentages. Zero means the rate is not known.
    double cdi = 0;
    double selic = 0;
};

// The annual rate of a Treasury Selic lot: the Selic (the CDI while no Selic
// was fetched) plus the spread.
double taxa_tesouro_selic(double spread, const Indicadores& ind) {
    // With the Selic at 10.50, a stored 0.10 gives 10.60 and a stored 11.20 is returned as 11.20.
    // With no Selic and a CDI of 10.40, the 0.10 gives 10.50.
    if (std::fabs(spread) > MAIOR_SPREAD_TESOURO_SELIC) return spread;
    const double base = ind.selic > 0 ? ind.selic : ind.cdi;
    return base + spread;
}

// The fixed-income estimate from the lot's own yield, without the Treasury cache.
EstimativaImpostos estimativa_propria(const db::Linha& lote, const Indicadores& ind) {
    const double aplicado = numero(lote, ci::VALOR_APLICADO);
    const QString data = texto(lote, ci::DATA_APLICACAO);
    const double valor = numero(lote, ci::RENTABILIDADE_VALOR);
    // The stored figure of a Selic lot may be just a spread, so it becomes a full annual rate
    // before the estimate. Other types keep their own kind of yield, such as a percentage of the
    // CDI.
    if (tipo_do_lote(lote) == TESOURO_SELIC)
        return estimar_valor_renda_fixa(aplicado, data, QStringLiteral("% ao ano"), taxa_tesouro_selic(valor, ind),
                                        ind.cdi, ind.selic);
    return estimar_valor_renda_fixa(aplicado, data, texto(lote, ci::RENTABILIDADE_TIPO), valor, ind.cdi, ind.selic);
}

// Gross value from the freshest figure the row holds. Variable income takes quantity times price,
// then the stored value, then the applied amount: 10 units at 32.00 give 320.00 even if
// valor_atual still says 300.00.
double bruto_do_lote(const db::Linha& lote, const Indicadores& ind) {
    const QString tipo = tipo_do_lote(lote);
    const double aplicado = numero(lote, ci::VALOR_APLICADO);
    const double atual = numero(lote, ci::VALOR_ATUAL);
    if (tipo_renda_variavel(tipo)) {
        const double preco_atual = numero(lote, ci::PRECO_ATUAL);
        // The current price wins over the last quote, which serves only when no price is stored.
        const double preco = preco_atual > 0 ? preco_atual : numero(lote, ci::COTACAO_ATUAL);
        const double quantidade = numero(lote, ci::QUANTIDADE);
        if (quantidade > 0 && preco > 0) return quantidade * preco;
        return atual > 0 ? atual : aplicado;
    }
    // Fixed income shows the last valuation written and does not accrue here; the estimate is used
    // only for a lot without one. The recalculation methods bring the stored value up to date.
    if (tipo_renda_fixa(tipo)) return atual > 0 ? atual : estimativa_propria(lote, ind).valor_bruto;
    return atual > 0 ? atual : aplicado;
}

// Applied and gross amounts come as arguments and not from the row, so that a redemption can tax
// just a fraction of the lot.
EstimativaImpostos impostos_do_lote(const db::Linha& lote, double aplicado, double bruto) {
    const QString tipo = tipo_do_lote(lote);
    if (tipo_renda_fixa(tipo)) return calcular_impostos_renda_fixa(aplicado, bruto, texto(lote, ci::DATA_APLICACAO));
    return calcular_impostos_renda_variavel(tipo, aplicado, bruto);
}

double liquido_do_lote(const db::Linha& lote, double bruto) {
    const QString tipo = tipo_do_lote(lote);
    // A type in neither family has no tax rule here, so net equals gross.
    if (!tipo_renda_fixa(tipo) && !tipo_renda_variavel(tipo)) return bruto;
    return impostos_do_lote(lote, numero(lote, ci::VALOR_APLICADO), bruto).valor_liquido;
}

// ---- observations ----

// The texts the valuation writes itself, taken out of an observation before
// it is written again: the tax notices of every type (a lot's type may have
// changed) and the notes of the last valuation. What remains (the notes of an
// automatic price, a contracted rate found, money invested from a balance, the
// RDB warning, and what the person typed) stays.
QString sem_notas_da_valoracao(QString observacao, bool tirar_nota_bdr) {
    // Built once, on the first call. The notices are removed by exact text, hence the need to
    // gather those of the other types too.
    static const QStringList avisos = [] {
        QStringList a;
        for (const QString& tipo : TIPOS_INVESTIMENTO) {
            const QString aviso = aviso_tributario_investimento(tipo);
            if (!a.contains(aviso)) a << aviso;
        }
        // Asked for by name in case its notice differs from those of the listed types; a repeated
        // text is not added.
        const QString outro = aviso_tributario_investimento(QStringLiteral("Poupança"));
        if (!a.contains(outro)) a << outro;
        return a;
    }();
    // Must stay in step with the sentence valoracao_renda_fixa writes. If the wording changes in
    // one place only, the old note survives each valuation and a new one is added beside it. The
    // sign and the "SELIC + " prefix are optional because the note can appear with or without
    // them.
    static const QRegularExpression nota_cache(
        QStringLiteral(R"(\s*Tesouro atual em cache: .*? Taxa contratada: (?:SELIC \+ )?-?\d+(?:\.\d+)?% a\.a\.)"));
    // Likewise tied to the warning about a missing yield; the lazy match ends at the first closing
    // phrase.
    static const QRegularExpression nota_estimada(QStringLiteral(
        R"(\s*ATENÇÃO: este investimento está sem rentabilidade cadastrada, .*? para o cálculo ficar correto\.)"));
    static const QRegularExpression nota_bdr(
        QStringLiteral(R"(\s*BDR: cotação online parecia fora de escala; ajustada por fator \d+\.)"));
    for (const QString& aviso : avisos) observacao.remove(aviso);
    observacao.remove(nota_cache);
    observacao.remove(nota_estimada);
    // The BDR note describes a stored quote. It goes when a new quote is being written and stays
    // when the same quote is merely valued again.
    if (tirar_nota_bdr) observacao.remove(nota_bdr);
    return observacao.trimmed();
}

// The tax notice once, what the observation kept, then the notes (each
// beginning with a blank).
QString observacao_valorada(const QString& tipo, const QString& anterior, const QString& notas, bool tirar_nota_bdr) {
    // Since the automatic texts are stripped before being added back, valuing a lot twice gives
    // the same observation. valoracao_igual relies on this to see that nothing changed.
    QString o = aviso_tributario_investimento(tipo);
    const QString mantida = sem_notas_da_valoracao(anterior, tirar_nota_bdr);
    if (!mantida.isEmpty()) o += u' ' + mantida;
    return (o + notas).trimmed();
}

QString duas_casas(double v) {
    return decimal_fixo(v, 2);
}

// ---- cached valuation ----

// The columns a valuation writes; preco_atual only for fixed income.
struct Valoracao {
    double valor_atual = 0;
    // Empty leaves the column untouched, while 0 is written and clears an old unit price.
    std::optional<double> preco_atual;
    double rendimento_bruto = 0;
    double rendimento_liquido = 0;
    double imposto = 0;
    double iof = 0;
    // The annual rate for fixed income, but the income tax percentage for variable income.
    double taxa_atual = 0;
    // Percentage points above or below the Selic; 0 for variable income.
    double selic_comparacao = 0;
    QString classe;
    QString observacao;
    std::optional<double> cotacao;  // a quote update only (also fonte_atualizacao)
    QString fonte;
};

// Uses the cached Treasury bond when one matches: by market price if the lot has a quantity,
// otherwise by accruing a rate since the application date. Any other lot accrues its own
// registered yield.
std::optional<Valoracao> valoracao_renda_fixa(const db::Linha& lote, const Indicadores& ind,
                                              const std::vector<TituloTesouro>& cache) {
    const QString tipo = tipo_do_lote(lote);
    const double aplicado = numero(lote, ci::VALOR_APLICADO);
    const QString data = texto(lote, ci::DATA_APLICACAO);
    const bool selic = tipo == TESOURO_SELIC;
    QString notas;
    EstimativaImpostos est;
    double taxa_usada = 0;
    double preco_unitario = 0;

    // Only Treasury types look in the cache; for the rest the title stays empty and the lot's own
    // estimate is used.
    const std::optional<TituloTesouro> titulo =
        tipo_tesouro(tipo) ? Banco::tesouro_do_cache(lote, cache) : std::optional<TituloTesouro>();
    if (titulo) {
        preco_unitario = titulo->preco;
        // A Selic bond in the cache carries a spread, which has to be added to the Selic before it
        // can serve as an annual rate.
        const double taxa_titulo = selic ? taxa_tesouro_selic(titulo->taxa, ind) : titulo->taxa;
        const double contratada = numero(lote, ci::RENTABILIDADE_VALOR);
        const double quantidade = numero(lote, ci::QUANTIDADE);
        // Marked to market: 0.50 of a bond priced at 14000.00 is worth 7000.00 gross whatever rate
        // was contracted. The rate stored beside it is the bond's present one.
        if (quantidade > 0 && preco_unitario > 0) {
            est = calcular_impostos_renda_fixa(aplicado, quantidade * preco_unitario, data);
            taxa_usada = taxa_titulo;
        } else {
            // Without a quantity the price cannot be used. The contracted rate comes first, and
            // the bond's present rate stands in when none was registered.
            const double taxa =
                contratada != 0 ? (selic ? taxa_tesouro_selic(contratada, ind) : contratada) : taxa_titulo;
            est = estimar_valor_renda_fixa(aplicado, data, QStringLiteral("% ao ano"), taxa, ind.cdi, ind.selic);
            taxa_usada = est.taxa_anual_usada;
        }
        // Decides how the note reads: a contracted 0.10 is shown as "SELIC + 0.10%", an 11.50 as
        // "11.50%".
        const bool spread = selic && std::fabs(contratada) <= MAIOR_SPREAD_TESOURO_SELIC;
        notas += QStringLiteral(" Tesouro atual em cache: %1 %2. Taxa contratada: %3%4% a.a.")
                     .arg(titulo->nome, titulo->vencimento, spread ? QStringLiteral("SELIC + ") : QString(),
                          duas_casas(contratada));
    } else {
        est = estimativa_propria(lote, ind);
        taxa_usada = est.taxa_anual_usada;
    }

    // An estimate of zero is read as no result, so the lot keeps its applied amount and is not
    // shown as a total loss.
    const double bruto = est.valor_bruto != 0 ? est.valor_bruto : aplicado;
    const double liquido = est.valor_liquido != 0 ? est.valor_liquido : aplicado;
    // The note names the indicator the estimate really took.
    if (est.taxa_e_estimada)
        notas += QStringLiteral(
                     " ATENÇÃO: este investimento está sem rentabilidade cadastrada, então o valor está sendo "
                     "estimado %1 (%2% a.a.) só para não ficar parado. Edite e informe a taxa real (ex.: 100% "
                     "do CDI) para o cálculo ficar correto.")
                     .arg(est.indicador_estimado == QStringLiteral("CDI") ? QStringLiteral("pelo CDI")
                                                                          : QStringLiteral("pela SELIC"),
                          duas_casas(taxa_usada));

    Valoracao v;
    v.valor_atual = bruto;
    // Zero when no bond was found, which clears a unit price left from an earlier valuation.
    v.preco_atual = preco_unitario;
    // Yields stop at zero although the value may fall: 1000.00 applied and now worth 980.00 stores
    // 980.00 with a yield of 0.
    v.rendimento_bruto = std::max(0.0, bruto - aplicado);
    v.rendimento_liquido = std::max(0.0, liquido - aplicado);
    v.imposto = est.ir;
    v.iof = est.iof;
    v.taxa_atual = taxa_usada;
    v.selic_comparacao = taxa_usada - ind.selic;
    v.classe = tributacao_padrao_por_tipo(tipo);
    v.observacao = observacao_valorada(tipo, texto(lote, ci::OBSERVACAO), notas, true);
    return v;
}

// Variable income valued at a gross amount (the lot's own, or a new quote's).
Valoracao valoracao_renda_variavel(const db::Linha& lote, double bruto, const QString& notas, bool tirar_nota_bdr) {
    // The gross amount comes from the caller, so the same steps serve a plain recalculation and a
    // new quote. preco_atual stays empty on purpose: the stored price changes only together with a
    // quote.
    const QString tipo = tipo_do_lote(lote);
    const EstimativaImpostos est = calcular_impostos_renda_variavel(tipo, numero(lote, ci::VALOR_APLICADO), bruto);
    Valoracao v;
    v.valor_atual = bruto;
    v.rendimento_bruto = est.rendimento_bruto;
    v.rendimento_liquido = est.rendimento_liquido;
    v.imposto = est.ir;
    v.iof = 0;
    // For variable income this column holds the tax percentage applied, not a yield.
    v.taxa_atual = est.ir_percentual;
    v.selic_comparacao = 0;
    v.classe = tributacao_padrao_por_tipo(tipo);
    v.observacao = observacao_valorada(tipo, texto(lote, ci::OBSERVACAO), notas, tirar_nota_bdr);
    return v;
}

// Chooses the valuation by family. An empty result means the type has no automatic valuation, and
// callers leave such a lot as it is.
std::optional<Valoracao> valoracao_recalculada(const db::Linha& lote, const Indicadores& ind,
                                               const std::vector<TituloTesouro>& cache) {
    const QString tipo = tipo_do_lote(lote);
    if (tipo_renda_fixa(tipo)) return valoracao_renda_fixa(lote, ind, cache);
    if (tipo_renda_variavel(tipo)) return valoracao_renda_variavel(lote, bruto_do_lote(lote, ind), QString(), false);
    return std::nullopt;
}

// The same computation over the same row gives the same bits, so an exact
// comparison tells whether anything would change.
bool valoracao_igual(const db::Linha& lote, const Valoracao& v) {
    // atualizado_em is not compared: it changes with each write and would make any lot look out of
    // date.
    const auto igual = [&](const QString& coluna, double valor) { return lote.real_se_existir(coluna) == valor; };
    if (!igual(ci::VALOR_ATUAL, v.valor_atual) || !igual(ci::RENDIMENTO_BRUTO_ESTIMADO, v.rendimento_bruto) ||
        !igual(ci::RENDIMENTO_LIQUIDO_ESTIMADO, v.rendimento_liquido) || !igual(ci::IMPOSTO_ESTIMADO, v.imposto) ||
        !igual(ci::IOF_ESTIMADO, v.iof) || !igual(ci::TAXA_ATUAL, v.taxa_atual) ||
        !igual(ci::SELIC_COMPARACAO, v.selic_comparacao))
        return false;
    // Compared only when this valuation would write the price.
    if (v.preco_atual && !igual(ci::PRECO_ATUAL, *v.preco_atual)) return false;
    if (v.cotacao) return false;  // a quote is always written, with its source
    return texto(lote, ci::CLASSE_TRIBUTARIA) == v.classe && texto(lote, ci::OBSERVACAO) == v.observacao;
}

// Extends the SET list as needed. Values must be appended in the order of their placeholders, with
// the id last. It opens no transaction, so grouping several writes is up to the caller.
void gravar_valoracao(db::Conexao& conn, qint64 id, const Valoracao& v) {
    QString sql = QStringLiteral(
        "UPDATE investimentos SET valor_atual = ?, rendimento_bruto_estimado = ?, rendimento_liquido_estimado = ?, "
        "imposto_estimado = ?, iof_estimado = ?, taxa_atual = ?, selic_comparacao = ?, classe_tributaria = ?, "
        "observacao = ?, atualizado_em = ?");
    db::Parametros p = {v.valor_atual,      v.rendimento_bruto, v.rendimento_liquido, v.imposto,  v.iof, v.taxa_atual,
                        v.selic_comparacao, v.classe,           v.observacao,         agora_iso()};
    if (v.preco_atual) {
        sql += QStringLiteral(", preco_atual = ?");
        p.push_back(*v.preco_atual);
    }
    // One figure fills both the quote and the price. A valuation never carries preco_atual and
    // cotacao together, as fixed income sets the first and a quote the second; otherwise the
    // column would be named twice.
    if (v.cotacao) {
        sql += QStringLiteral(", cotacao_atual = ?, preco_atual = ?, fonte_atualizacao = ?");
        p.insert(p.end(), {*v.cotacao, *v.cotacao, v.fonte});
    }
    sql += QStringLiteral(" WHERE id = ?");
    p.push_back(id);
    conn.executar(sql, p);
}

// ---- the lots of a position ----

// The display order's type rank.
int ordem_do_tipo(const QString& tipo) {
    static const QHash<QString, int> ordem = {
        {QStringLiteral("CDB"), 1},    {QStringLiteral("FII"), 3}, {QStringLiteral("Ação BR"), 4},
        {QStringLiteral("BDR"), 5},    {QStringLiteral("ETF"), 6}, {QStringLiteral("Ação exterior"), 7},
        {QStringLiteral("Cripto"), 8},
    };
    // Treasury bonds have several type names and share rank 2, so they are tested apart from the
    // table. An unlisted type gets 9 and goes last.
    if (tipo_tesouro(tipo)) return 2;
    return ordem.value(tipo, 9);
}

// The position a lot belongs to: type and the code (ticker, else name), upper case.
struct ChaveInvestimento {
    QString tipo;
    QString codigo;
    bool operator==(const ChaveInvestimento&) const = default;
};

// Lots sharing a ticker are one position even under different names; the name counts only when the
// ticker is blank.
ChaveInvestimento _chave_investimento(const db::Linha& lote) {
    const QString ticker = texto(lote, ci::TICKER).trimmed().toUpper();
    return {tipo_do_lote(lote), ticker.isEmpty() ? texto(lote, ci::NOME).trimmed().toUpper() : ticker};
}

// Oldest first: application date (the creation date without one), then id.
void ordenar_fifo(std::vector<db::Linha>& lotes) {
    std::stable_sort(lotes.begin(), lotes.end(), [](const db::Linha& a, const db::Linha& b) {
        // ISO dates compare correctly as text. The id settles equal dates, so lots of the same day
        // are consumed in the order they are numbered.
        return std::make_tuple(data_de_ordem(a), a.inteiro(ci::ID)) <
               std::make_tuple(data_de_ordem(b), b.inteiro(ci::ID));
    });
}

// ---- redemption ----

ParteResgate parte_do_lote(const db::Linha& lote, double frac, const Indicadores& ind) {
    // Describes the fraction `frac` of a lot, from 0 to 1, beside the figures of the whole lot,
    // which the redemption needs to work out what is left. A quarter of a lot with 1000.00 applied
    // and 1200.00 gross has 250.00 of capital, 300.00 gross and a yield of 50.00.
    ParteResgate p;
    p.id = lote.inteiro(ci::ID);
    p.lote = lote;
    p.data = texto(lote, ci::DATA_APLICACAO);
    p.frac = frac;
    p.qtd_lote = std::max(0.0, numero(lote, ci::QUANTIDADE));
    p.aplicado_lote = std::max(0.0, numero(lote, ci::VALOR_APLICADO));
    p.bruto_lote = std::max(0.0, bruto_do_lote(lote, ind));
    // A lot without any value is taken at cost, so its redemption shows no yield.
    if (p.bruto_lote == 0) p.bruto_lote = p.aplicado_lote;
    p.qtd_parte = frac * p.qtd_lote;
    p.aplicado = frac * p.aplicado_lote;
    p.bruto = frac * p.bruto_lote;
    // Tax is worked out on the part's own amounts and not as a share of the whole lot's tax.
    const EstimativaImpostos est = impostos_do_lote(lote, p.aplicado, p.bruto);
    p.rendimento = std::max(0.0, p.bruto - p.aplicado);
    p.liquido = est.valor_liquido;
    p.ir = est.ir;
    p.iof = est.iof;
    return p;
}

void somar_parte(EstimativaResgate& e, const ParteResgate& p) {
    e.bruto += p.bruto;
    e.aplicado += p.aplicado;
    e.rendimento += p.rendimento;
    // Adds to liquido_calculado; the net to be credited is settled only after the last part.
    e.liquido_calculado += p.liquido;
    e.ir += p.ir;
    e.iof += p.iof;
    e.qtd += p.qtd_parte;
}

QString descricao_da_parte(const ParteResgate& p) {
    // A single arg call fills the markers at once, so a percent sign inside one value cannot be
    // taken for another marker.
    return QStringLiteral("#%1 %2 bruto %3 capital %4 rendimento %5 IR %6 IOF %7 líquido %8")
        .arg(QString::number(p.id), iso_para_br(p.data), dinheiro(p.bruto), dinheiro(p.aplicado),
             dinheiro(p.rendimento), dinheiro(p.ir), dinheiro(p.iof), dinheiro(p.liquido));
}

// Blanks and bars at both ends.
QString aparar_barras(const QString& texto) {
    // The redemption joins the person's note and its details with " | ". With an empty note the
    // text would begin with a bar, which this removes.
    qsizetype inicio = 0;
    qsizetype fim = texto.size();
    const auto aparavel = [](QChar c) { return c.isSpace() || c == u'|'; };
    while (inicio < fim && aparavel(texto[inicio])) ++inicio;
    while (fim > inicio && aparavel(texto[fim - 1])) --fim;
    return texto.mid(inicio, fim - inicio);
}

// ---- adding and editing ----

// A lot ready to be written, after the rules of adding or editing.
struct LoteGravavel {
    QString tipo;
    QString nome;
    QString ticker;
    double quantidade = 0;
    double preco_medio = 0;
    double valor_aplicado = 0;
    double taxa_anual = 0;
    QString vencimento;
    QString data_aplicacao;
    QString rentabilidade_tipo;
    double rentabilidade_valor = 0;
    QString observacao;
    QString conta_vinculada;
};

using BuscaCotacao =
    std::function<std::optional<ResultadoCotacao>(const QString& ticker, const QString& tipo, const QString& data_iso)>;

// Validates and completes what was typed without touching the database. Each check that can refuse
// a variable-income lot as typed comes before the quote search, so a refused one never waits on
// the network. `edicao` loosens two rules: the default kind of yield and the required amount for
// fixed income.
LoteGravavel preparar_lote(const DadosInvestimento& d, bool edicao, const BuscaCotacao& buscar_cotacao) {
    LoteGravavel l;
    l.tipo = normalizar_tipo_investimento(d.tipo);
    l.nome = d.nome.trimmed();
    l.ticker = d.ticker.trimmed().toUpper();
    l.vencimento = d.vencimento.trimmed();
    l.conta_vinculada = d.conta_vinculada.trimmed();
    l.data_aplicacao = d.data_aplicacao.trimmed();
    if (l.data_aplicacao.isEmpty()) l.data_aplicacao = hoje_iso();
    if (l.nome.isEmpty()) throw Erro(QStringLiteral("Informe o nome do investimento."));

    // Comes before the sign checks because a comparison with NaN is false, so NaN would pass them.
    for (const double v :
         {d.quantidade, d.preco_medio, d.valor_aplicado, d.taxa_anual, d.rentabilidade_valor.value_or(0)})
        if (!std::isfinite(v)) throw Erro(QStringLiteral("Quantidade, preço, valor e taxa precisam ser números."));
    if (d.quantidade < 0) throw Erro(QStringLiteral("A quantidade não pode ser negativa."));
    if (d.preco_medio < 0) throw Erro(QStringLiteral("O preço médio não pode ser negativo."));
    if (d.valor_aplicado < 0) throw Erro(QStringLiteral("O valor aplicado não pode ser negativo."));
    l.quantidade = d.quantidade;
    l.preco_medio = d.preco_medio;
    l.valor_aplicado = d.valor_aplicado;
    l.taxa_anual = d.taxa_anual;
    // A yield left out takes the annual rate; an explicit 0 is kept as 0.
    l.rentabilidade_valor = d.rentabilidade_valor.value_or(d.taxa_anual);

    const bool fixa = tipo_renda_fixa(l.tipo);
    const bool variavel = tipo_renda_variavel(l.tipo);
    l.rentabilidade_tipo = d.rentabilidade_tipo.trimmed();
    // These defaults apply only when the kind was left blank. The lines after this block then
    // override some kinds even when typed.
    if (l.rentabilidade_tipo.isEmpty()) {
        if (variavel)
            l.rentabilidade_tipo = RENTABILIDADE_COTACAO_ONLINE;
        else if (edicao)
            l.rentabilidade_tipo = QStringLiteral("% ao ano");
        else if (l.tipo == QStringLiteral("CDB"))
            l.rentabilidade_tipo = QStringLiteral("% do CDI");
        else if (tipo_tesouro(l.tipo))
            l.rentabilidade_tipo = RENTABILIDADE_TESOURO_ONLINE;
        else
            l.rentabilidade_tipo = QStringLiteral("Manual");
    }
    // A CDB accepts only its listed kinds and falls back to a percentage of the CDI.
    if (l.tipo == QStringLiteral("CDB") && !RENTABILIDADE_TIPOS_CDB.contains(l.rentabilidade_tipo))
        l.rentabilidade_tipo = QStringLiteral("% do CDI");
    // For Treasury and variable income the kind follows from the type, whatever was typed.
    if (tipo_tesouro(l.tipo)) l.rentabilidade_tipo = RENTABILIDADE_TESOURO_ONLINE;
    if (variavel) l.rentabilidade_tipo = RENTABILIDADE_COTACAO_ONLINE;

    if (variavel && l.ticker.isEmpty())
        throw Erro(QStringLiteral("Para bolsa/cripto, informe o ticker/código. Ex: PETR4, MXRF11, AAPL34, AAPL, BTC."));
    // A typed amount wins. Otherwise 10 units at 25.50 give 255.00 applied.
    if (l.valor_aplicado <= 0 && l.quantidade > 0 && l.preco_medio > 0) l.valor_aplicado = l.quantidade * l.preco_medio;

    l.observacao = d.observacao.trimmed();
    // A quote is sought only when the quantity is known but neither the amount nor the price is.
    if (variavel && l.quantidade > 0 && l.valor_aplicado <= 0 && l.preco_medio <= 0) {
        // Without consent to online searches nothing is asked and the lot is
        // kept as typed; the first refresh values it.
        const std::optional<ResultadoCotacao> cotacao = buscar_cotacao(l.ticker, l.tipo, l.data_aplicacao);
        // Two failures are kept apart: no result means nothing was asked, and the lot goes on as
        // typed; a result without a positive price means the search failed, and the lot is
        // refused. The negated comparison also catches NaN.
        if (cotacao) {
            if (!cotacao->preco || !(*cotacao->preco > 0))
                throw Erro(
                    QStringLiteral("Informe o valor aplicado ou o preço médio. Não consegui buscar cotação "
                                   "para essa data automaticamente."));
            const double preco = *cotacao->preco;
            l.preco_medio = preco;
            // The applied amount is the quantity at the quoted price, and the observation records
            // both figures and the source, so the person can tell it from a typed amount.
            l.valor_aplicado = l.quantidade * preco;
            l.observacao =
                (l.observacao + QStringLiteral(" Valor aplicado estimado automaticamente por %1: %2 x %3.")
                                    .arg(cotacao->fonte, QString::number(l.quantidade, 'g', 6), dinheiro(preco)))
                    .trimmed();
        }
    }
    // Editing allows zero because a position may have been emptied, as ajustar_investimento_rdb
    // does, and must remain editable.
    if (!edicao && fixa && l.valor_aplicado <= 0)
        throw Erro(QStringLiteral("Informe o valor aplicado em renda fixa/Tesouro."));
    return l;
}

}  // namespace

// ---------------------------------------------------------------- lookups

std::optional<db::Linha> Banco::obter_investimento(qint64 iid) {
    return m_conn.consultar_um(QStringLiteral("SELECT * FROM investimentos WHERE id = ?"), {iid});
}

std::vector<db::Linha> Banco::listar_investimentos() {
    std::vector<db::Linha> lotes = m_conn.consultar(QStringLiteral("SELECT * FROM investimentos"));
    using Chave = std::tuple<int, QString, QString, QString, QString, qint64>;
    std::vector<std::pair<Chave, size_t>> chaves;
    chaves.reserve(lotes.size());
    for (size_t i = 0; i < lotes.size(); ++i) {
        const db::Linha& l = lotes[i];
        // The id closes the key, so no two keys are equal and the order is the same on each call.
        chaves.push_back(
            {Chave{ordem_do_tipo(tipo_do_lote(l)), texto(l, ci::TICKER).toUpper(), texto(l, ci::NOME).toUpper(),
                   texto(l, ci::VENCIMENTO), data_de_ordem(l), l.inteiro(ci::ID)},
             i});
    }
    std::sort(chaves.begin(), chaves.end());
    std::vector<db::Linha> ordenados;
    ordenados.reserve(lotes.size());
    // Only keys and positions were sorted; each row is moved out once, in the final order.
    for (const auto& par : chaves) ordenados.push_back(std::move(lotes[par.second]));
    return ordenados;
}

std::vector<InvestimentoValorado> Banco::listar_investimentos_valorados() {
    // Rates are read once, so the lots of one listing are valued on the same basis.
    const Indicadores ind{get_indicador(QStringLiteral("cdi_anual")), get_indicador(QStringLiteral("selic_anual"))};
    std::vector<InvestimentoValorado> saida;
    for (db::Linha& lote : listar_investimentos()) {
        InvestimentoValorado v;
        v.bruto = bruto_do_lote(lote, ind);
        v.liquido = liquido_do_lote(lote, v.bruto);
        // Moved last: the gross and net values above still read the row.
        v.lote = std::move(lote);
        saida.push_back(std::move(v));
    }
    return saida;
}

// Finds the lots of a position, oldest first, as the redemption consumes them. A ticker decides
// alone when given; without one, names are compared ignoring case and outer blanks, whatever
// ticker the lots have.
std::vector<db::Linha> Banco::lotes_investimento_fifo(const QString& tipo, const QString& ticker, const QString& nome) {
    const QString t = normalizar_tipo_investimento(tipo);
    const QString codigo = ticker.trimmed().toUpper();
    const QString nome_alvo = nome.trimmed().toUpper();
    std::vector<db::Linha> lotes;
    for (db::Linha& l : m_conn.consultar(QStringLiteral("SELECT * FROM investimentos"))) {
        // Filtered in code because the stored type may differ from its normalised form.
        if (tipo_do_lote(l) != t) continue;
        const bool mesmo = codigo.isEmpty() ? texto(l, ci::NOME).trimmed().toUpper() == nome_alvo
                                            : texto(l, ci::TICKER).trimmed().toUpper() == codigo;
        if (mesmo) lotes.push_back(std::move(l));
    }
    ordenar_fifo(lotes);
    return lotes;
}

// Differs from lotes_investimento_fifo in one point: without a ticker, the name must be identical
// to the stored one, case and blanks included.
std::vector<db::Linha> Banco::aplicacoes_investimento(const QString& tipo, const QString& ticker, const QString& nome) {
    const QString t = normalizar_tipo_investimento(tipo);
    const QString codigo = ticker.trimmed().toUpper();
    std::vector<db::Linha> lotes;
    for (db::Linha& l : m_conn.consultar(QStringLiteral("SELECT * FROM investimentos"))) {
        if (tipo_do_lote(l) != t) continue;
        const bool mesmo =
            codigo.isEmpty() ? texto(l, ci::NOME) == nome : texto(l, ci::TICKER).trimmed().toUpper() == codigo;
        if (mesmo) lotes.push_back(std::move(l));
    }
    ordenar_fifo(lotes);
    return lotes;
}

// ---------------------------------------------------------------- adding, editing, deleting

qint64 Banco::adicionar_investimento(const QString& tipo, const QString& nome, const QString& ticker, double quantidade,
                                     double preco_medio, double valor_aplicado, double taxa_anual,
                                     const QString& vencimento, const QString& data_aplicacao,
                                     const QString& rentabilidade_tipo,
                                     const std::optional<double>& rentabilidade_valor, const QString& observacao,
                                     const QString& conta_vinculada) {
    // Filled by position, so this list must follow the field order of DadosInvestimento.
    return adicionar_investimento(DadosInvestimento{tipo, nome, ticker, quantidade, preco_medio, valor_aplicado,
                                                    taxa_anual, vencimento, data_aplicacao, rentabilidade_tipo,
                                                    rentabilidade_valor, observacao, conta_vinculada});
}

// Tries the price on the given date, then the latest one. An empty return means online search is
// not authorised; a failed search still returns a result, without a usable price.
std::optional<ResultadoCotacao> Banco::cotacao_para_lote(const QString& ticker, const QString& tipo,
                                                         const QString& data_iso) {
    const ServicosMercado servicos = servicos_mercado();
    if (!servicos.busca_autorizada) return std::nullopt;
    ResultadoCotacao r = obter_cotacao_yahoo_data(servicos, ticker, tipo, data_iso);
    if (!r.preco || !(*r.preco > 0)) r = obter_cotacao_yahoo(servicos, ticker, tipo);
    return r;
}

qint64 Banco::adicionar_investimento(const DadosInvestimento& dados) {
    // The quote, when one is needed, is fetched before the write lock is taken.
    const LoteGravavel l =
        preparar_lote(dados, false,
                      [this, &dados](const QString& t, const QString& tipo,
                                     const QString& d) -> std::optional<ResultadoCotacao> {
                          // The person can switch the search off for this lot, which preparar_lote
                          // treats as nothing asked.
                          if (!dados.buscar_cotacao) return std::nullopt;
                          return cotacao_para_lote(t, tipo, d);
                      });

    db::Transacao t(m_conn);
    const QString agora = agora_iso();
    // The current value starts as the applied amount and both prices at 0. A new stock lot of 10
    // at 25.00 is therefore worth 250.00 until its first quote.
    m_conn.executar(
        QStringLiteral("INSERT INTO investimentos (tipo, nome, ticker, quantidade, preco_medio, valor_aplicado, "
                       "taxa_anual, vencimento, data_aplicacao, conta_vinculada, cotacao_atual, preco_atual, "
                       "valor_atual, rentabilidade_tipo, rentabilidade_valor, classe_tributaria, observacao, "
                       "fonte_atualizacao, criado_em, atualizado_em, criado_por, atualizado_por) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, 0, ?, ?, ?, ?, ?, '', ?, ?, ?, ?)"),
        {l.tipo, l.nome, l.ticker, l.quantidade, l.preco_medio, l.valor_aplicado, l.taxa_anual, l.vencimento,
         l.data_aplicacao, l.conta_vinculada, l.valor_aplicado, l.rentabilidade_tipo, l.rentabilidade_valor,
         tributacao_padrao_por_tipo(l.tipo),
         l.observacao.isEmpty() ? aviso_tributario_investimento(l.tipo) : l.observacao, agora, agora, usuario_atual,
         usuario_atual});
    const qint64 id = m_conn.ultimo_id();
    // Inside the same transaction, so a lot is not left stored without its first valuation if that
    // step fails.
    recalcular_lote(id);
    concluir(t);
    return id;
}

// Saves the edited fields and revalues the lot. Quote, price and creation data are not in the
// UPDATE, so a stored price goes on valuing the new quantity.
void Banco::atualizar_investimento(qint64 iid, const DadosInvestimento& dados) {
    const LoteGravavel l = preparar_lote(dados, true, [this](const QString& t, const QString& tipo, const QString& d) {
        return cotacao_para_lote(t, tipo, d);
    });

    db::Transacao t(m_conn);
    // An UPDATE on a missing id would succeed without changing a row, so absence has to be
    // detected here.
    if (!obter_investimento(iid)) throw Erro(QStringLiteral("Investimento não encontrado."));
    m_conn.executar(
        QStringLiteral("UPDATE investimentos SET tipo = ?, nome = ?, ticker = ?, quantidade = ?, preco_medio = ?, "
                       "valor_aplicado = ?, taxa_anual = ?, vencimento = ?, data_aplicacao = ?, conta_vinculada = ?, "
                       "rentabilidade_tipo = ?, rentabilidade_valor = ?, classe_tributaria = ?, observacao = ?, "
                       "atualizado_em = ?, atualizado_por = ? WHERE id = ?"),
        {l.tipo, l.nome, l.ticker, l.quantidade, l.preco_medio, l.valor_aplicado, l.taxa_anual, l.vencimento,
         l.data_aplicacao, l.conta_vinculada, l.rentabilidade_tipo, l.rentabilidade_valor,
         tributacao_padrao_por_tipo(l.tipo), l.observacao, agora_iso(), usuario_atual, iid});
    recalcular_lote(iid);
    concluir(t);
}

void Banco::excluir_investimento(qint64 iid) {
    db::Transacao t(m_conn);
    m_conn.executar(QStringLiteral("DELETE FROM investimentos WHERE id = ?"), {iid});
    // Other lots may get new ids here, so lists loaded before a deletion must be read again.
    renumerar(ci::TABELA);
    concluir(t);
}

// After a renumbering an id can belong to another lot. The creation time and the name are what
// reveal the mix-up.
Banco::ImpressaoInvestimento Banco::impressao_investimento(const db::Linha& investimento) {
    return {investimento.inteiro(ci::ID), investimento.texto(ci::CRIADO_EM), investimento.texto(ci::NOME)};
}

void Banco::atualizar_investimento(const ImpressaoInvestimento& lote, const DadosInvestimento& dados) {
    // The identity check wraps the edit, so a stale id is refused before it can change another
    // lot.
    conferida(ci::TABELA, lote, [&] { atualizar_investimento(lote.id, dados); });
}

void Banco::excluir_investimento(const ImpressaoInvestimento& lote) {
    conferida(ci::TABELA, lote, [&] { excluir_investimento(lote.id); });
}

void Banco::excluir_investimentos(const std::vector<ImpressaoInvestimento>& lotes) {
    db::Transacao t(m_conn);
    std::vector<qint64> ids;
    for (const ImpressaoInvestimento& l : lotes) {
        // The whole selection is checked before the first deletion; one lot that no longer matches
        // refuses the entire batch.
        conferir_impressao(ci::TABELA, l.id, l.criado_em, l.nome);
        ids.push_back(l.id);
    }
    // Renumbered once at the end, so every id still names its lot until then.
    for (const qint64 id : ids) m_conn.executar(QStringLiteral("DELETE FROM investimentos WHERE id = ?"), {id});
    renumerar(ci::TABELA);
    concluir(t);
}

ResultadoResgate Banco::resgatar_investimento_fifo(const ImpressaoInvestimento& base, double liquido, double quantidade,
                                                   const QString& destino, const QString& observacao) {
    return conferida(ci::TABELA, base,
                     [&] { return resgatar_investimento_fifo(base.id, liquido, quantidade, destino, observacao); });
}

// Debits the account, creates the lot and records the movement as one unit. If a later step
// refuses, the debit goes with it.
qint64 Banco::aplicar_investimento_com_saldo(const AplicacaoComSaldo& a) {
    const QString conta = a.conta.trimmed();
    const double valor = a.investimento.valor_aplicado;

    db::Transacao t(m_conn);
    // A blank account is not looked up and ends in the same refusal as an unknown one.
    const std::optional<db::Linha> origem = conta.isEmpty() ? std::optional<db::Linha>() : obter_saldo_por_nome(conta);
    if (!origem) throw Erro(QStringLiteral("Banco de origem não encontrado."));
    if (!std::isfinite(valor) || !passa_de_meio_centavo(valor))
        throw Erro(QStringLiteral("Digite o valor aplicado para descontar do saldo."));
    const double saldo = origem->real(col_saldos::VALOR);
    if (excede(valor, saldo, FOLGA_TRANSFERENCIA))
        throw Erro(QStringLiteral("Saldo insuficiente em %1. Disponível: %2").arg(conta, dinheiro(saldo)));
    // Applies on top of the balance check: with 1000.00 in the account but only 80.00 from
    // proventos, applying 100.00 is refused.
    if (a.com_proventos) {
        const double proventos = saldo_proventos_conta(conta);
        if (excede(valor, proventos, FOLGA_TRANSFERENCIA))
            throw Erro(QStringLiteral("Saldo de proventos insuficiente em %1. Disponível: %2")
                           .arg(conta, dinheiro(proventos)));
    }

    m_conn.executar(
        QStringLiteral("UPDATE saldos SET valor = coalesce(valor, 0) - ?, atualizado_em = ? WHERE nome = ?"),
        {valor, agora_iso(), conta});
    DadosInvestimento dados = a.investimento;
    // The account debited replaces any linked account that came with the data.
    dados.conta_vinculada = conta;
    // With a positive amount preparar_lote has no reason to search for a quote, so this open
    // transaction does not wait on the network.
    const qint64 id = adicionar_investimento(dados);

    DadosMovimentacao m = a.movimento;
    // A movement that already has a type is recorded as the caller built it; otherwise it is
    // composed from the lot as stored.
    if (m.tipo.isEmpty()) {
        const db::Linha lote = obter_investimento(id).value();
        QString ativo = texto(lote, ci::TICKER);
        if (ativo.isEmpty()) ativo = texto(lote, ci::NOME);
        if (ativo.isEmpty()) ativo = texto(lote, ci::TIPO);
        m.tipo = a.com_proventos ? QStringLiteral("Investimento com proventos")
                                 : QStringLiteral("Aplicação em investimento");
        m.descricao = QStringLiteral("Aplicação em ") + ativo;
        m.valor = valor;
        m.origem = conta;
        m.destino = ativo;
        // `saldo` was read before the debit, so subtracting gives the balance afterwards: 1000.00
        // less 300.00 shows 700.00.
        m.observacao = QStringLiteral(
                           "Data da aplicação: %1 | Tipo: %2 | Valor bruto aplicado: %3 | Saldo anterior: "
                           "%4 | Saldo após aplicação: %5")
                           .arg(iso_para_br(texto(lote, ci::DATA_APLICACAO)), texto(lote, ci::TIPO), dinheiro(valor),
                                dinheiro(saldo), dinheiro(saldo - valor));
    }
    registrar_movimentacao(m);
    concluir(t);
    return id;
}

// Keeps one aggregate lot per account for the RDB entries of imported statements. A positive delta
// adds money and a negative one withdraws it. During an import it runs inside the file's
// transaction.
void Banco::ajustar_investimento_rdb(const QString& conta, double delta, const QString& data_iso) {
    if (!std::isfinite(delta)) throw Erro(QStringLiteral("Valor inválido para a posição RDB."));
    const QString c = conta.trimmed();
    const QString nome = QStringLiteral("RDB - ") + c;

    db::Transacao t(m_conn);
    // The lot is recognised by its exact name and linked account. If either is edited, the next
    // application starts a new lot.
    const auto lote = m_conn.consultar_um(
        QStringLiteral("SELECT id, valor_aplicado FROM investimentos WHERE nome = ? AND conta_vinculada = ? "
                       "ORDER BY id LIMIT 1"),
        {nome, c});
    if (lote) {
        // A redemption larger than the position empties it; it never goes below 0.
        const double aplicado = std::max(0.0, numero(*lote, ci::VALOR_APLICADO) + delta);
        const qint64 id = lote->inteiro(ci::ID);
        // The position is held as quantity 1, so the average price always equals the applied
        // amount.
        m_conn.executar(QStringLiteral("UPDATE investimentos SET valor_aplicado = ?, preco_medio = ?, "
                                       "atualizado_em = ? WHERE id = ?"),
                        {aplicado, aplicado, agora_iso(), id});
        recalcular_lote(id);
    } else if (delta > 0) {
        // Created without a yield, which the statement doesn't give; the observation asks the
        // person to fill it in.
        adicionar_investimento(DadosInvestimento{QStringLiteral("CDB"), nome, QString(), 1, delta, delta, 0, QString(),
                                                 data_iso, QString(), std::nullopt, OBSERVACAO_RDB, c});
    } else {
        // A redemption without a known position has nothing to reduce, and no row has been written
        // at this point.
        return;
    }
    concluir(t);
}

// ---------------------------------------------------------------- valuation

double Banco::investimento_valor_bruto(const db::Linha& investimento) {
    // Reads the rates on each call; for many lots listar_investimentos_valorados reads them once.
    const Indicadores ind{get_indicador(QStringLiteral("cdi_anual")), get_indicador(QStringLiteral("selic_anual"))};
    return bruto_do_lote(investimento, ind);
}

// The current value shown for a lot is net of the estimated taxes.
double Banco::investimento_valor_atual(const db::Linha& investimento) {
    return liquido_do_lote(investimento, investimento_valor_bruto(investimento));
}

// Returns whether the lot exists and has a valuation rule, not whether anything was written. It
// opens no transaction; the methods here that call it already hold one.
bool Banco::recalcular_lote(qint64 iid) {
    const auto lote = obter_investimento(iid);
    if (!lote) return false;
    const Indicadores ind{get_indicador(QStringLiteral("cdi_anual")), get_indicador(QStringLiteral("selic_anual"))};
    const std::optional<Valoracao> v = valoracao_recalculada(*lote, ind, listar_tesouro_cache());
    if (!v) return false;
    if (!valoracao_igual(*lote, *v)) gravar_valoracao(m_conn, iid, *v);
    return true;
}

bool Banco::recalcular_investimento(const db::Linha& investimento) {
    // Only the id is taken from the row passed in; the lot is read again because the caller's copy
    // may be old.
    const qint64 id = investimento.inteiro_se_existir(ci::ID);
    const auto lote = obter_investimento(id);
    if (!lote) return false;
    const Indicadores ind{get_indicador(QStringLiteral("cdi_anual")), get_indicador(QStringLiteral("selic_anual"))};
    const std::optional<Valoracao> v = valoracao_recalculada(*lote, ind, listar_tesouro_cache());
    if (!v) return false;
    // A valuation already current takes no write lock.
    if (valoracao_igual(*lote, *v)) return true;
    db::Transacao t(m_conn);
    // Reads and computes once more under the transaction, since the lot may have changed after the
    // first look.
    const bool valorado = recalcular_lote(id);
    t.confirmar();
    return valorado;
}

// Values the lots in id order and returns how many have a valuation rule, unchanged ones included.
// With `ignorar_falhas` a database error on one lot is logged and the loop goes on, so a
// redemption is not lost to a failed revaluation.
int Banco::recalcular_todos(bool ignorar_falhas) {
    const Indicadores ind{get_indicador(QStringLiteral("cdi_anual")), get_indicador(QStringLiteral("selic_anual"))};
    const std::vector<TituloTesouro> cache = listar_tesouro_cache();
    int valorados = 0;
    for (const db::Linha& lote : m_conn.consultar(QStringLiteral("SELECT * FROM investimentos ORDER BY id"))) {
        try {
            const std::optional<Valoracao> v = valoracao_recalculada(lote, ind, cache);
            if (!v) continue;
            ++valorados;
            if (!valoracao_igual(lote, *v)) gravar_valoracao(m_conn, lote.inteiro(ci::ID), *v);
        } catch (const ErroBanco& e) {
            // Without tolerance the error reaches the caller, whose transaction then ends
            // unconfirmed.
            if (!ignorar_falhas) throw;
            qWarning("Ourivel: o lote %lld não foi reavaliado: %s", lote.inteiro(ci::ID), qUtf8Printable(e.detalhe()));
        }
    }
    return valorados;
}

int Banco::recalcular_investimentos() {
    // The screen revalues every lot each time it opens; when nothing changed
    // since (the same day, the same rates) no write lock is taken.
    if (m_conn.profundidade() == 0) {
        // A dry run that stops at the first lot out of date. It is skipped when a transaction is
        // already open, as there would be no lock to spare.
        const Indicadores ind{get_indicador(QStringLiteral("cdi_anual")), get_indicador(QStringLiteral("selic_anual"))};
        const std::vector<TituloTesouro> cache = listar_tesouro_cache();
        int valorados = 0;
        bool em_dia = true;
        for (const db::Linha& lote : m_conn.consultar(QStringLiteral("SELECT * FROM investimentos"))) {
            const std::optional<Valoracao> v = valoracao_recalculada(lote, ind, cache);
            if (!v) continue;
            ++valorados;
            if (!valoracao_igual(lote, *v)) {
                em_dia = false;
                break;
            }
        }
        if (em_dia) return valorados;
    }
    // Starts over instead of continuing from the dry run, so values are computed from rows read
    // inside the transaction.
    db::Transacao t(m_conn);
    const int valorados = recalcular_todos(false);
    concluir(t);
    return valorados;
}

// Writes a new quote and the valuation that follows from it. The caller checks the quote and holds
// the transaction.
void Banco::aplicar_cotacao(const db::Linha& lote, double cotacao, const QString& fonte) {
    QString nota_bdr;
    double preco = cotacao;
    if (tipo_do_lote(lote) == QStringLiteral("BDR")) {
        // The lot's own cost figures give the scale a BDR quote is judged against. The adjusted
        // price is the one stored, and the note tells the person about it.
        const auto [ajustada, nota] = ajustar_cotacao_bdr_suspeita(
            cotacao, numero(lote, ci::PRECO_MEDIO), numero(lote, ci::VALOR_APLICADO), numero(lote, ci::QUANTIDADE));
        preco = ajustada;
        if (!nota.isEmpty()) nota_bdr = u' ' + nota;
    }
    const double quantidade = numero(lote, ci::QUANTIDADE);
    // Without a quantity the quote itself is taken as the value of the lot: 32.00 makes it worth
    // 32.00.
    const double bruto = quantidade > 0 && preco > 0 ? quantidade * preco : preco;
    // True drops the note of the previous quote; nota_bdr brings a new one if this quote was
    // adjusted too.
    Valoracao v = valoracao_renda_variavel(lote, bruto, nota_bdr, true);
    v.cotacao = preco;
    v.fonte = fonte;
    gravar_valoracao(m_conn, lote.inteiro(ci::ID), v);
}

void Banco::atualizar_cotacao_investimento(qint64 iid, double cotacao, const QString& fonte) {
    if (!std::isfinite(cotacao) || cotacao < 0) throw Erro(QStringLiteral("A cotação precisa ser um valor positivo."));
    db::Transacao t(m_conn);
    const auto lote = obter_investimento(iid);
    // A lot that no longer exists is not an error; nothing is written.
    if (!lote) return;
    aplicar_cotacao(*lote, cotacao, fonte);
    concluir(t);
}

// ---------------------------------------------------------------- online refresh

PedidoAtualizacaoOnline Banco::pedido_atualizacao_online(AlcanceOnline alcance) {
    // Reads what the collection needs, so that the network step can run without the database.
    // Indicators and Treasury bonds are always requested; lots are read only for the full scope.
    PedidoAtualizacaoOnline pedido;
    pedido.indicadores = true;
    pedido.tesouro = true;
    if (alcance != AlcanceOnline::Tudo) return pedido;
    QSet<QString> com_proventos;
    for (const db::Linha& lote : listar_investimentos()) {
        const QString tipo = tipo_do_lote(lote);
        const QString ticker = texto(lote, ci::TICKER).trimmed();
        if (!tipo_renda_variavel(tipo) || ticker.isEmpty()) continue;
        const AtivoOnline ativo{ticker, texto(lote, ci::NOME), tipo};
        pedido.cotacoes.push_back(ativo);
        // Quotes are requested per lot, proventos once per ticker ignoring case: two lots of one
        // B3 ticker add two quotes and one proventos request.
        if (tipo_listado_b3(tipo) && !com_proventos.contains(ticker.toUpper())) {
            com_proventos.insert(ticker.toUpper());
            pedido.proventos.push_back(ativo);
        }
    }
    return pedido;
}

// Stores what was collected, in an order that matters: rates and bonds first, as the valuation of
// the lots reads them back, then quotes and proventos, then the credits that fell due.
ResultadoAtualizacaoOnline Banco::aplicar_atualizacao_online(const ColetaOnline& coleta, AlcanceOnline alcance) {
    ResultadoAtualizacaoOnline r;
    db::Transacao t(m_conn);

    // A rate that was not collected is passed as a null pointer.
    r.mensagens << gravar_indicadores(coleta.selic ? &*coleta.selic : nullptr, coleta.cdi ? &*coleta.cdi : nullptr);
    if (coleta.tesouro) {
        // On a failed download the cache is not rewritten, so lots go on being valued with the
        // bonds already stored.
        if (!coleta.tesouro->erro.isEmpty()) {
            r.erros << QStringLiteral("Tesouro Direto: ") + coleta.tesouro->erro;
        } else {
            r.titulos_tesouro = salvar_tesouro_cache(coleta.tesouro->titulos);
            r.mensagens << QStringLiteral("Tesouro Direto: %1 títulos em cache").arg(r.titulos_tesouro);
        }
    }

    if (alcance == AlcanceOnline::Tudo) {
        // Read after the saves above and inside the same transaction, so these are the new rates.
        const Indicadores ind{get_indicador(QStringLiteral("cdi_anual")), get_indicador(QStringLiteral("selic_anual"))};
        const std::vector<TituloTesouro> cache = listar_tesouro_cache();
        for (const db::Linha& lote : listar_investimentos()) {
            const QString tipo = tipo_do_lote(lote);
            const QString nome = texto(lote, ci::NOME);
            try {
                // Each lot on its own savepoint: one that fails leaves the others written.
                db::Transacao do_lote(m_conn);
                if (tipo_renda_variavel(tipo)) {
                    const QString ticker = texto(lote, ci::TICKER).trimmed();
                    const CotacaoColetada* c = ticker.isEmpty() ? nullptr : coleta.cotacao(ticker, tipo);
                    if (ticker.isEmpty()) {
                        r.erros << nome + QStringLiteral(": ticker vazio");
                    } else if (c && c->cotacao.preco && *c->cotacao.preco > 0) {
                        aplicar_cotacao(lote, *c->cotacao.preco, c->cotacao.fonte);
                        ++r.atualizados;
                    } else {
                        // The lot keeps its last price and value; only the message reports the
                        // missing quote.
                        QString erro = ticker + QStringLiteral(": sem cotação encontrada");
                        if (c && !c->cotacao.fonte.isEmpty()) erro += QStringLiteral(" (") + c->cotacao.fonte + u')';
                        r.erros << erro;
                    }
                } else if (const std::optional<Valoracao> v = valoracao_recalculada(lote, ind, cache)) {
                    // Counted as updated even when nothing had to be written.
                    if (!valoracao_igual(lote, *v)) gravar_valoracao(m_conn, lote.inteiro(ci::ID), *v);
                    ++r.atualizados;
                }
                // Reached only if the lot went through; an error leaves the block first and
                // abandons this savepoint alone.
                do_lote.confirmar();
            } catch (const Erro& e) {
                r.erros << nome + QStringLiteral(": ") + e.mensagem();
            }
        }
        for (const ProventosColetados& p : coleta.proventos) {
            // An error doesn't discard what came with it: events gathered before the failure are
            // still registered.
            if (!p.erro.isEmpty()) r.erros << QStringLiteral("Proventos de %1: %2").arg(p.ticker, p.erro);
            registrar_proventos(p.eventos);
            // Counts the events received, whether or not they were already stored.
            r.proventos += static_cast<int>(p.eventos.size());
        }
    }
    // Outside the full-scope block, so due proventos are credited on a lighter refresh as well.
    creditar_proventos_devidos();
    concluir(t);
    return r;
}

ResultadoAtualizacaoOnline Banco::atualizar_investimentos_online() {
    // Three separate steps: read what is needed, collect with no transaction opened here, then
    // write. The database is not locked while servers answer.
    const PedidoAtualizacaoOnline pedido = pedido_atualizacao_online(AlcanceOnline::Tudo);
    const ColetaOnline coleta = coletar_dados_online(servicos_mercado(), pedido);
    return aplicar_atualizacao_online(coleta, AlcanceOnline::Tudo);
}

// ---------------------------------------------------------------- FIFO redemption

EstimativaResgate Banco::estimar_resgate_investimento_fifo(qint64 base_id, double liquido, double quantidade) {
    // Works out a redemption without writing, for a preview and for resgatar_investimento_fifo
    // alike. A first pass values each lot whole to learn what is available; a second takes from
    // the oldest until the request is met. If both a net amount and a quantity are given, the
    // quantity rules.
    const auto base = obter_investimento(base_id);
    if (!base) throw Erro(QStringLiteral("Investimento não encontrado."));
    const ChaveInvestimento chave = _chave_investimento(*base);
    if (chave.codigo.isEmpty()) throw Erro(QStringLiteral("Não consegui identificar o ativo para resgate."));
    // NaN and infinity are refused first, since the comparisons below would not catch both.
    if (!std::isfinite(liquido) || !std::isfinite(quantidade))
        throw Erro(QStringLiteral("Digite o valor líquido desejado ou a quantidade/cotas."));
    if (liquido < 0 || quantidade < 0)
        throw Erro(QStringLiteral("O valor e a quantidade do resgate não podem ser negativos."));
    if (!(liquido > 0) && !(quantidade > 0))
        throw Erro(QStringLiteral("Digite o valor líquido desejado ou a quantidade/cotas."));
    const bool por_quantidade = quantidade > 0;

    const std::vector<db::Linha> lotes =
        lotes_investimento_fifo(texto(*base, ci::TIPO), texto(*base, ci::TICKER), texto(*base, ci::NOME));
    if (lotes.empty()) throw Erro(QStringLiteral("Não encontrei lotes/aplicações deste ativo."));

    const Indicadores ind{get_indicador(QStringLiteral("cdi_anual")), get_indicador(QStringLiteral("selic_anual"))};
    EstimativaResgate e;
    std::vector<ParteResgate> inteiros;
    inteiros.reserve(lotes.size());
    for (const db::Linha& lote : lotes) {
        inteiros.push_back(parte_do_lote(lote, 1.0, ind));
        const ParteResgate& p = inteiros.back();
        e.disponivel_liquido += std::max(0.0, p.liquido);
        e.disponivel_bruto += std::max(0.0, p.bruto);
        e.disponivel_qtd += std::max(0.0, p.qtd_parte);
    }
    if (por_quantidade && quantidade > e.disponivel_qtd + QUANTIDADE_DESPREZIVEL)
        throw Erro(QStringLiteral("Quantidade insuficiente. Disponível: %1").arg(e.disponivel_qtd, 0, 'f', 8));
    if (!por_quantidade && liquido > e.disponivel_liquido + UM_CENTAVO)
        throw Erro(QStringLiteral("Valor insuficiente no ativo. Disponível líquido estimado: ") +
                   dinheiro(e.disponivel_liquido));

    // Asking 1500.00 net from lots worth 1000.00 and 2000.00 net takes the first whole, leaves
    // 500.00 and takes 0.25 of the second. By quantity, 15 from lots of 10 and 20 likewise gives
    // 1.0 and 0.25.
    double restante = por_quantidade ? quantidade : liquido;
    for (const ParteResgate& inteiro : inteiros) {
        double frac = 0;
        if (por_quantidade) {
            if (restante <= QUANTIDADE_DESPREZIVEL) break;
            // Lots without a quantity are passed over, which also avoids dividing by zero.
            if (!(inteiro.qtd_lote > 0)) continue;
            const double tomada = std::min(restante, inteiro.qtd_lote);
            frac = tomada / inteiro.qtd_lote;
            restante -= tomada;
        } else {
            // A remainder this small doesn't open another lot.
            if (restante <= UM_CENTAVO) break;
            // A lot with no net value cannot contribute and would be a zero divisor.
            if (!(inteiro.liquido > 0)) continue;
            const double tomado = std::min(restante, inteiro.liquido);
            // Assumes that net value grows in proportion to the part taken. The part is then taxed
            // on its own figures, so the net calculated may differ slightly from the amount asked.
            frac = tomado / inteiro.liquido;
            restante -= tomado;
        }
        // A lot taken whole divides a number by itself, giving exactly 1.0, so the first pass is
        // reused.
        e.partes.push_back(frac == 1.0 ? inteiro : parte_do_lote(inteiro.lote, frac, ind));
        somar_parte(e, e.partes.back());
    }
    if (por_quantidade && restante > RESTO_MAXIMO_QUANTIDADE)
        throw Erro(QStringLiteral("Não foi possível completar a quantidade solicitada."));
    if (!por_quantidade && restante > RESTO_MAXIMO_LIQUIDO)
        throw Erro(QStringLiteral("Não foi possível completar o valor líquido solicitado."));

    e.liquido = e.liquido_calculado;
    // Hides small rounding differences by crediting what was asked. Further apart, or when
    // redeeming by quantity, the calculated net stands.
    if (!por_quantidade && std::fabs(e.liquido_calculado - liquido) <= FOLGA_LIQUIDO_PEDIDO) e.liquido = liquido;
    return e;
}

ResultadoResgate Banco::resgatar_investimento_fifo(qint64 base_id, double liquido, double quantidade,
                                                   const QString& destino, const QString& observacao) {
    const QString conta = destino.trimmed();
    // Opened before the estimate, so the lots are valued and changed within the same transaction.
    db::Transacao t(m_conn);
    const auto base = obter_investimento(base_id);
    if (!base) throw Erro(QStringLiteral("Investimento não encontrado."));
    const EstimativaResgate e = estimar_resgate_investimento_fifo(base_id, liquido, quantidade);
    // A net request no larger than UM_CENTAVO takes no part at all and ends here.
    if (e.partes.empty()) throw Erro(QStringLiteral("Não foi possível calcular os lotes do resgate."));
    // somar_saldo's own refusals, before a lot is touched.
    if (conta.isEmpty()) throw Erro(QStringLiteral("Escolha o banco de destino."));
    if (!passa_de_meio_centavo(e.liquido)) throw Erro(QStringLiteral("Valor líquido precisa ser maior que zero."));

    const QString agora = agora_iso();
    for (const ParteResgate& p : e.partes) {
        const auto atual = obter_investimento(p.id);
        if (!atual) continue;
        const double qtd_lote = std::max(0.0, numero(*atual, ci::QUANTIDADE));
        // Clamped because subtracting fractions can leave a tiny negative residue.
        const double aplicado = std::max(0.0, numero(*atual, ci::VALOR_APLICADO) - p.aplicado);
        const double qtd = std::max(0.0, qtd_lote - p.qtd_parte);
        // The average price survives a partial redemption: 1000.00 over 10 units, less a quarter,
        // is 750.00 over 7.5, still 100.00.
        const double preco_medio = qtd > 0 ? aplicado / qtd : 0.0;
        // What remains of the whole lot's gross value, stored so the lot has a coherent value even
        // if the revaluation below fails.
        const double bruto = std::max(0.0, p.bruto_lote - p.bruto);
        // The quantity test applies only to lots that had one; a fixed-income lot held without a
        // quantity is judged by its capital alone.
        if (aplicado <= UM_CENTAVO || (qtd_lote > 0 && qtd <= QUANTIDADE_DESPREZIVEL)) {
            m_conn.executar(QStringLiteral("DELETE FROM investimentos WHERE id = ?"), {p.id});
        } else {
            m_conn.executar(QStringLiteral("UPDATE investimentos SET quantidade = ?, preco_medio = ?, "
                                           "valor_aplicado = ?, valor_atual = ?, atualizado_em = ? WHERE id = ?"),
                            {qtd, preco_medio, aplicado, bruto, agora, p.id});
        }
    }
    // One credit for the whole redemption, whatever the number of lots.
    somar_saldo(conta, e.liquido);

    ResultadoResgate r{e.bruto, e.aplicado, e.liquido, e.rendimento, e.ir, e.iof, {}};
    for (const ParteResgate& p : e.partes) r.lotes << descricao_da_parte(p);

    // Taken from the row read at the start, as the base lot itself may have been deleted by now.
    QString codigo = texto(*base, ci::TICKER).trimmed();
    if (codigo.isEmpty()) codigo = texto(*base, ci::NOME).trimmed();
    const QString detalhe =
        QStringLiteral(
            "Líquido solicitado: %1 | Bruto necessário: %2 | Capital/aplicado consumido: %3 | Rendimento "
            "tributável estimado: %4 | IR estimado: %5 | IOF estimado: %6 | Líquido creditado: %7 | "
            "Destino: %8")
            .arg(quantidade > 0 ? QStringLiteral("por quantidade") : dinheiro(liquido), dinheiro(e.bruto),
                 dinheiro(e.aplicado), dinheiro(e.rendimento), dinheiro(e.ir), dinheiro(e.iof), dinheiro(e.liquido),
                 conta);
    const QString obs =
        aparar_barras(observacao.trimmed() + QStringLiteral(" | ") + detalhe + QStringLiteral(" | Lotes: ") +
                      r.lotes.mid(0, LOTES_NA_OBSERVACAO).join(QStringLiteral("; ")));
    // The reference is the lot's id as it was before the renumbering below.
    registrar_movimentacao(QStringLiteral("Resgate de investimento"), QStringLiteral("Resgate FIFO de ") + codigo,
                           e.liquido, codigo, conta, QString::number(base_id), obs);

    // Only after the loop: renumbering earlier would make the ids held in the parts point to other
    // lots.
    renumerar(ci::TABELA);
    recalcular_todos(true);
    concluir(t);
    return r;
}

// ---------------------------------------------------------------- summaries

std::vector<ResumoInvestimento> Banco::investimentos_agrupados(const QString& tipo) {
    const QString filtro = tipo.trimmed().isEmpty() ? QString() : normalizar_tipo_investimento(tipo);
    const Indicadores ind{get_indicador(QStringLiteral("cdi_anual")), get_indicador(QStringLiteral("selic_anual"))};
    std::vector<ResumoInvestimento> grupos;
    // Maps a position to its place in `grupos`. An index is kept and not a pointer, since the
    // vector moves its items as it grows.
    QHash<std::pair<QString, QString>, size_t> indice;
    for (const db::Linha& lote : m_conn.consultar(QStringLiteral("SELECT * FROM investimentos ORDER BY id"))) {
        if (!filtro.isEmpty() && tipo_do_lote(lote) != filtro) continue;
        // Groups use the type as stored, while the filter compares the normalised one.
        const QString guardado = texto(lote, ci::TIPO);
        QString codigo = texto(lote, ci::TICKER).trimmed().toUpper();
        if (codigo.isEmpty()) codigo = texto(lote, ci::NOME).trimmed().toUpper();
        const auto chave = std::make_pair(guardado, codigo);
        auto it = indice.find(chave);
        if (it == indice.end()) {
            it = indice.insert(chave, grupos.size());
            // The name and ticker shown come from the position's lowest id.
            grupos.push_back({guardado, texto(lote, ci::NOME), texto(lote, ci::TICKER), 0, 0, 0});
        }
        ResumoInvestimento& g = grupos[*it];
        g.aplicado += numero(lote, ci::VALOR_APLICADO);
        // Net of taxes calculated lot by lot, since each has its own date and cost.
        g.atual += liquido_do_lote(lote, bruto_do_lote(lote, ind));
        g.quantidade += numero(lote, ci::QUANTIDADE);
    }
    return grupos;
}

// Sum of net values. A lot whose net is not finite enters by its applied amount, so it cannot
// spoil the total.
double Banco::total_investimentos_atual() {
    double total = 0;
    for (const InvestimentoValorado& v : listar_investimentos_valorados())
        total += std::isfinite(v.liquido) ? v.liquido : numero(v.lote, ci::VALOR_APLICADO);
    return total;
}

ValoresPorConta Banco::investimentos_por_conta() {
    ValoresPorConta contas;
    QHash<QString, size_t> indice;
    for (const InvestimentoValorado& v : listar_investimentos_valorados()) {
        QString conta = texto(v.lote, ci::CONTA_VINCULADA).trimmed();
        // Lots without an account are gathered under one label, so the sum over the accounts still
        // covers them.
        if (conta.isEmpty()) conta = SEM_CONTA_VINCULADA;
        auto it = indice.find(conta);
        if (it == indice.end()) {
            it = indice.insert(conta, contas.size());
            contas.emplace_back(conta, 0.0);
        }
        contas[*it].second += std::isfinite(v.liquido) ? v.liquido : numero(v.lote, ci::VALOR_APLICADO);
    }
    // Largest first; accounts with equal totals keep the order in which the listing met them.
    std::stable_sort(contas.begin(), contas.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    return contas;
}

}  // namespace ourivel
