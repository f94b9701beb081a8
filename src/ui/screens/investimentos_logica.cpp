/*
 * Does the reckoning behind the investment screens, away from the widgets: it groups valued lots
 * into table rows, turns typed fields into lots ready to store, estimates redemptions and builds
 * chart series. Typed text is first fitted to the chosen type, then read by a function that throws
 * Erro with a sentence for the person. A Treasury lot read from the form or the apply dialog is
 * not finished at that point: completar_tesouro must still run with the bond that was searched
 * for. Types are normalised before they are compared, since rows and fields may hold other
 * spellings.
 */
#include "ui/screens/investimentos_logica.h"

#include "common/datas.h"
#include "common/relogio.h"
#include "common/valores.h"
#include "market/tesouro.h"
#include "market/tipos_investimento.h"
#include "store/colunas_banco.h"
#include "ui/estilo.h"
#include "ui/screens/saldos_logica.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

namespace ourivel {

namespace ci = col_investimentos;

namespace {

// The account filter's entry for no filter; agrupar_ativos treats it like an empty filter.
const QString TODAS = QStringLiteral("Todas");
// Sorts after real dates when compared as text, so an asset without an application date comes last
// among those equal in type, name and maturity.
const QString SEM_DATA = QStringLiteral("9999-12-31");

QString cor(const char* c) {
    return QString::fromLatin1(c);
}

// A typed number, or the sentence for the person when it does not read. An
// amount beyond the program's range keeps its own sentence.
double ler_numero(const QString& texto, const QString& mensagem) {
    // Empty text is not tested here, so what it gives is up to parse_valor; callers that need a
    // positive number check the result themselves.
    try {
        return parse_valor(texto);
    } catch (const ValorForaDoLimite&) {
        throw;
    } catch (const ErroConversao&) {
        throw Erro(mensagem);
    }
}

// These sentences reach the person as they are, through Erro. Several are used by more than one
// reader, so a change of wording shows in more than one dialog.
const QString MSG_VALOR_APLICADO = QStringLiteral("Valor aplicado inválido. Digite um valor em reais, como 1.234,56.");
const QString MSG_QUANTIDADE = QStringLiteral("Quantidade inválida. Digite um número, como 10 ou 0,5.");
const QString MSG_TAXA = QStringLiteral("Taxa/percentual inválida. Digite um número, como 100 ou 14,5.");
const QString MSG_DATA_APLICACAO = QStringLiteral("Data da aplicação inválida. Use o formato DD/MM/AAAA.");
const QString MSG_VENCIMENTO = QStringLiteral("Vencimento inválido. Use o formato DD/MM/AAAA.");
const QString MSG_DATA_FUTURA = QStringLiteral("A data da aplicação não pode ser maior que hoje.");
const QString MSG_TICKER_FORMULARIO =
    QStringLiteral("Informe ou selecione o ticker/código do ativo. Ex.: MXRF11, PETR4, IVVB11, AAPL34.");
// Used both for a quantity that does not read and, in ler_aplicacao and ler_investir_saldo, for
// one that reads but is not above zero.
const QString MSG_QUANTIDADE_BOLSA = QStringLiteral("Para bolsa/FII/ETF/BDR/cripto, informe a quantidade/cotas.");

// A typed date (dd/mm/yyyy or any form data_br_para_iso reads) as ISO; an
// ISO date is taken as it is. Empty stays empty.
QString data_digitada_para_iso(const QString& texto, const QString& mensagem) {
    const QString t = texto.trimmed();
    if (t.isEmpty()) return QString();
    static const QRegularExpression iso(QStringLiteral(R"(^\d{4}-\d{2}-\d{2}$)"));
    if (iso.match(t).hasMatch()) {
        // The pattern checks only the shape: 2025-02-30 passes it, and it is QDate that finds
        // there is no such day.
        const QDate d = QDate::fromString(t, Qt::ISODate);
        if (!d.isValid()) throw Erro(mensagem);
        return data_para_iso(d);
    }
    // Only a conversion failure is replaced by the field's own sentence; another kind of exception
    // passes through unchanged.
    try {
        return data_br_para_iso(t);
    } catch (const ErroConversao&) {
        throw Erro(mensagem);
    }
}

bool so_ano(const QString& texto) {
    static const QRegularExpression ano(QStringLiteral(R"(^\d{4}$)"));
    return ano.match(texto.trimmed()).hasMatch();
}

// Narrower than so_ano, which takes four digits of any kind: this one accepts 2000 to 2099.
// completar_tesouro uses it to recognise a name that is nothing but a bond's year.
bool ano_20xx(const QString& texto) {
    static const QRegularExpression ano(QStringLiteral(R"(^20\d{2}$)"));
    return ano.match(texto.trimmed()).hasMatch();
}

// The application date of a form or dialog: empty is today; after today is refused.
QString data_aplicacao_lida(const QString& texto) {
    QString iso = data_digitada_para_iso(texto, MSG_DATA_APLICACAO);
    if (iso.isEmpty()) iso = hoje_iso();
    // ISO dates have fixed width with the year first, so comparing them as text is comparing them
    // in time. Today itself is accepted.
    if (iso > hoje_iso()) throw Erro(MSG_DATA_FUTURA);
    return iso;
}

// A maturity as ISO; for Treasury types a year alone is kept aside for the
// contracted-rate search.
void ler_vencimento(const QString& texto, bool tesouro, LeituraLote& l) {
    // The typed text is kept for either outcome below, because dados.vencimento holds only a full
    // ISO date or nothing.
    l.vencimento_digitado = texto.trimmed();
    // For a Treasury type "2035" leaves the date empty and raises vencimento_ano;
    // completar_tesouro then takes the full date from the bond found, or refuses the lot when
    // there is none. The same text on a CDB goes to the date reader instead.
    if (tesouro && so_ano(texto)) {
        l.vencimento_ano = true;
        l.dados.vencimento.clear();
        return;
    }
    l.dados.vencimento = data_digitada_para_iso(texto, MSG_VENCIMENTO);
}

// Writes a number the way a field expects it: comma for decimals, no thousands separator and no
// padding zeros. Eight significant digits hide binary residue, so 0.1 + 0.2 shows as 0,3. NaN and
// infinity become 0.
QString texto_numero_campo(double valor) {
    if (!std::isfinite(valor)) return QStringLiteral("0");
    QString s = QString::number(valor, 'g', 8);
    // The 'g' format turns to an exponent for very small or large numbers, which nobody would type
    // in a field. 0.00001234 comes out as 1.234e-05 and is rewritten as 0.00001234; 123456789
    // becomes 123456789.00000000 and loses its tail. The loop asks for a point each time, so it
    // stops before eating the zeros of a whole number such as 100000000.
    if (s.contains(u'e')) {
        s = QString::number(valor, 'f', 8);
        while (s.contains(u'.') && (s.endsWith(u'0') || s.endsWith(u'.'))) s.chop(1);
    }
    return s.replace(u'.', u',');
}

// A rate field that still holds nothing of a Treasury bond's own: empty, or
// the CDB's "100" the form starts with, which a bond would otherwise keep as
// 100% a year whenever the contracted-rate search finds nothing.
bool sem_taxa_propria(const QString& taxa) {
    // Only the exact text counts: "100,0" is taken as a rate the person typed and is kept.
    const QString t = taxa.trimmed();
    return t.isEmpty() || t == QLatin1String("100");
}

// Null, text that is not a number, NaN and infinity all count as 0, so one bad cell cannot turn a
// whole column's sum into NaN. The price is that a caller cannot tell a missing value from a real
// zero.
double numero(const db::Linha& l, const QString& coluna) {
    const QVariant v = l.valor_se_existir(coluna);
    if (v.isNull()) return 0;
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok && std::isfinite(d) ? d : 0;
}

}  // namespace

// ---------------------------------------------------------------- texts

QString texto_termo_investimentos() {
    return QStringLiteral(
        "A aba Investimentos pode acessar a internet somente quando você clicar em atualizar.\n\n"
        "O Ourivel tenta buscar:\n"
        "• Selic/CDI pelo Banco Central;\n"
        "• Tesouro Direto pelo Tesouro Transparente;\n"
        "• ações, FIIs, ETFs, BDRs, ações gringas e cripto por cotação online.\n\n"
        "Aviso importante:\n"
        "• Não é recomendação de investimento.\n"
        "• Cotações e taxas podem falhar, atrasar ou mudar.\n"
        "• Imposto de renda, IOF, DARF e declaração precisam ser revisados por você/contador com informe oficial "
        "da corretora.\n\n"
        "Você aceita liberar a busca online nesta aba?");
}

QString texto_ajuda_investimentos() {
    return QStringLiteral(
        "Como preencher:\n\n"
        "CDB: escolha rentabilidade '% do CDI' e digite 100 para 100% do CDI ou 114,5 para 114,5% do CDI. Se for "
        "taxa fixa de 14,5% ao ano, escolha '% ao ano' e digite 14,5.\n\n"
        "Tesouro: escolha Tesouro Selic/Pós, Prefixado/Pré ou IPCA+. Clique em 'Buscar Tesouro/Selic/CDI' para "
        "salvar os títulos disponíveis e a Selic/CDI no banco.\n\n"
        "Bolsa BR/FII/ETF/BDR: digite ticker sem .SA, exemplo PETR4, MXRF11, IVVB11, AAPL34. O app tenta buscar "
        "como .SA.\n\n"
        "Ação exterior: digite ticker gringo, exemplo AAPL, MSFT, NVDA.\n\n"
        "Impostos: o app estima renda fixa com IR regressivo/IOF, mas renda variável depende de venda, nota de "
        "corretagem, DARF e informe. Revise com contador.");
}

// ---------------------------------------------------------------- asset table

int ordem_do_tipo(const QString& tipo) {
    // Lower numbers come first in the asset table. The keys must be spelled exactly as
    // normalizar_tipo_investimento returns them, or the type falls to the default below.
    static const QHash<QString, int> ordem = {
        {QStringLiteral("CDB"), 1},
        {QStringLiteral("Tesouro Selic / Pós-fixado"), 2},
        {QStringLiteral("Tesouro Prefixado / Pré-fixado"), 3},
        {QStringLiteral("Tesouro IPCA+ / Híbrido"), 4},
        {QStringLiteral("FII"), 5},
        {QStringLiteral("Ação BR"), 6},
        {QStringLiteral("BDR"), 7},
        {QStringLiteral("ETF"), 8},
        {QStringLiteral("Ação exterior"), 9},
        {QStringLiteral("Cripto"), 10},
    };
    // A type outside the table gets 99 and so comes after the ten listed ones.
    return ordem.value(normalizar_tipo_investimento(tipo), 99);
}

QString codigo_ativo(const QString& texto) {
    // Upper case has to come before the removal, which is case sensitive: " petr4.sa " gives
    // PETR4. The second trim drops the space left by a text like "PETR4 .SA".
    QString c = texto.trimmed().toUpper();
    c.remove(QStringLiteral(".SA"));
    return c.trimmed();
}

// Builds one row per asset in two passes. The first adds each lot to its row and gathers accounts
// and dates in sets; the second divides the rates, orders the sets and picks the first date. Until
// that second pass a row's taxa is a weighted sum, not a rate.
std::vector<LinhaAtivo> agrupar_ativos(const std::vector<InvestimentoValorado>& lotes, const QString& conta) {
    const QString filtro = conta.trimmed();
    const bool filtrar = !filtro.isEmpty() && filtro != TODAS;
    std::vector<LinhaAtivo> linhas;
    std::vector<double> pesos;  // per row: the sum of the rate weights
    // Rows are found by position and not by pointer, because linhas may move its elements as it
    // grows.
    QHash<QString, std::size_t> indice;
    QHash<std::size_t, QSet<QString>> contas;
    QHash<std::size_t, QSet<QString>> datas;

    for (const InvestimentoValorado& v : lotes) {
        const db::Linha& lote = v.lote;
        const QString conta_lote = lote.texto_se_existir(ci::CONTA_VINCULADA).trimmed();
        if (filtrar && conta_lote != filtro) continue;
        const QString tipo = normalizar_tipo_investimento(lote.texto_se_existir(ci::TIPO));
        const QString ticker = lote.texto_se_existir(ci::TICKER);
        const QString nome = lote.texto_se_existir(ci::NOME);
        // A lot without a ticker is identified by its name instead, in upper case, so "cdb
        // reserva" and "CDB Reserva" become one asset when their type and maturity also match.
        const QString codigo = codigo_ativo(ticker.trimmed().isEmpty() ? nome : ticker);
        const bool variavel = tipo_renda_variavel(tipo);
        const QString vencimento = lote.texto_se_existir(ci::VENCIMENTO).trimmed();
        // Bonds or CDBs of one name but different maturities are different
        // assets; shares bought at different times are one.
        const QString chave = tipo + QChar(0x1f) + codigo + QChar(0x1f) + (variavel ? QString() : vencimento);

        std::size_t i = 0;
        if (auto it = indice.find(chave); it != indice.end()) {
            i = it.value();
        } else {
            i = linhas.size();
            indice.insert(chave, i);
            // Name, ticker and maturity are those of the first lot met, so the order of lotes
            // decides which spelling a mixed group shows.
            LinhaAtivo l;
            l.tipo = tipo;
            l.nome = nome;
            l.ticker = ticker;
            l.vencimento = vencimento;
            linhas.push_back(std::move(l));
            pesos.push_back(0);
        }
        // Taken only after the possible push_back above, which would leave an earlier reference
        // dangling.
        LinhaAtivo& l = linhas[i];
        l.lotes.push_back(Banco::impressao_investimento(lote));
        const double aplicado = numero(lote, ci::VALOR_APLICADO);
        l.aplicado += aplicado;
        // Gross and net are the valuation's figures, while taxes and quantity are read from the
        // lot's own columns.
        l.bruto += v.bruto;
        l.liquido += v.liquido;
        l.ir += numero(lote, ci::IMPOSTO_ESTIMADO);
        l.iof += numero(lote, ci::IOF_ESTIMADO);
        l.quantidade += numero(lote, ci::QUANTIDADE);
        double taxa = numero(lote, ci::TAXA_ATUAL);
        // For fixed income the contracted rate wins over the current one when it is above zero; a
        // lot without it still contributes its current rate.
        if (tipo_renda_fixa(tipo)) {
            const double rentabilidade = numero(lote, ci::RENTABILIDADE_VALOR);
            if (rentabilidade > 0) taxa = rentabilidade;
        }
        // Rates are averaged by the amount applied: 1,000 at 10 and 3,000 at 14 give (10,000 +
        // 42,000) / 4,000 = 13. The floor of 1 keeps a lot with no amount from weighing nothing,
        // so a group made only of such lots still has an average.
        const double peso = std::max(aplicado, 1.0);
        l.taxa += taxa * peso;
        pesos[i] += peso;
        if (!conta_lote.isEmpty()) contas[i].insert(conta_lote);
        // Ten characters are the date without a time of day, so two lots of the same day count as
        // one date.
        const QString data = lote.texto_se_existir(ci::DATA_APLICACAO).trimmed().left(10);
        if (!data.isEmpty()) datas[i].insert(data);
    }

    for (std::size_t i = 0; i < linhas.size(); ++i) {
        LinhaAtivo& l = linhas[i];
        l.taxa = pesos[i] > 0 ? l.taxa / pesos[i] : 0;
        l.contas = QStringList(contas.value(i).begin(), contas.value(i).end());
        // A hash set has no dependable order; sorting keeps the account text the same from one
        // refresh to the next.
        l.contas.sort();
        l.datas = QStringList(datas.value(i).begin(), datas.value(i).end());
        // Sorted ISO text is in date order, which is what makes the front element below the
        // earliest application.
        l.datas.sort();
        l.primeira_data = l.datas.isEmpty() ? SEM_DATA : l.datas.front();
    }
    // Orders by type, then name without regard to case, then maturity, then first date. Empty
    // maturities come before dated ones, and rows equal in all four keep the order in which their
    // first lots came.
    std::stable_sort(linhas.begin(), linhas.end(), [](const LinhaAtivo& a, const LinhaAtivo& b) {
        return std::make_tuple(ordem_do_tipo(a.tipo), a.nome.toUpper(), a.vencimento, a.primeira_data) <
               std::make_tuple(ordem_do_tipo(b.tipo), b.nome.toUpper(), b.vencimento, b.primeira_data);
    });
    return linhas;
}

QString texto_nome_ativo(const LinhaAtivo& l) {
    if (l.lotes.size() > 1) return l.nome + QStringLiteral(" (%1 lotes)").arg(l.lotes.size());
    return l.nome;
}

QString texto_contas_ativo(const LinhaAtivo& l) {
    // With no account on any lot the cell shows an invitation to link one instead of staying
    // blank.
    return l.contas.isEmpty() ? QStringLiteral("Vincular conta") : l.contas.join(QStringLiteral(", "));
}

QString texto_data_ativo(const LinhaAtivo& l) {
    if (l.datas.isEmpty()) return QString();
    if (l.datas.size() == 1) return iso_para_br(l.datas.front());
    // Counts different days, not lots: three lots bought on two days read "2 aplicações", while
    // three on one day show that date.
    return QStringLiteral("%1 aplicações").arg(l.datas.size());
}

QString texto_quantidade(double quantidade) {
    return texto_numero_campo(quantidade);
}

QString texto_percentual(double valor) {
    // Otherwise a rate that is NaN or infinite would be printed as a word in front of the percent
    // sign.
    if (!std::isfinite(valor)) valor = 0;
    return QString::number(valor, 'f', 2).replace(u'.', u',') + u'%';
}

double rentabilidade_percentual(double aplicado, double liquido) {
    // Written as a negated test so that NaN is refused together with zero. With 1,000 applied and
    // 1,085 net the result is 85 / 1,000 * 100 = 8.5.
    if (!(std::fabs(aplicado) > 0)) return 0;
    return (liquido - aplicado) / aplicado * 100.0;
}

QColor fundo_do_tipo(const QString& tipo) {
    const QString t = normalizar_tipo_investimento(tipo);
    if (tipo_tesouro(t)) return QColor(QStringLiteral("#f7e7a8"));
    if (t == QLatin1String("FII")) return QColor(QStringLiteral("#dffaf0"));
    // The accented names are compared through QStringLiteral because QLatin1String would take the
    // two UTF-8 bytes of "ç" for two characters and never match.
    if (t == QStringLiteral("Ação BR") || t == QStringLiteral("Ação exterior"))
        return QColor(QStringLiteral("#e6f0ff"));
    if (t == QLatin1String("BDR")) return QColor(QStringLiteral("#eaf7ff"));
    if (t == QLatin1String("ETF")) return QColor(QStringLiteral("#f0e8ff"));
    if (t == QLatin1String("Cripto")) return QColor(QStringLiteral("#fff0e6"));
    // Shared by CDB and by any type not tested above.
    return QColor(QStringLiteral("#fff7d1"));
}

// Adds up only the rows it receives, so the line follows whatever account filter agrupar_ativos
// was given.
QString texto_resumo_ativos(const std::vector<LinhaAtivo>& linhas) {
    double aplicado = 0, bruto = 0, liquido = 0, ir = 0, iof = 0;
    for (const LinhaAtivo& l : linhas) {
        aplicado += l.aplicado;
        bruto += l.bruto;
        liquido += l.liquido;
        ir += l.ir;
        iof += l.iof;
    }
    // The result is net minus applied: 1,000 applied and 1,080 net show 80. IR and IOF are printed
    // beside it and not subtracted again here.
    return QStringLiteral("Aplicado: %1 | Bruto: %2 | Líquido estimado: %3 | Resultado líquido: %4 | IR: %5 | IOF: %6")
        .arg(dinheiro(aplicado), dinheiro(bruto), dinheiro(liquido), dinheiro(liquido - aplicado), dinheiro(ir),
             dinheiro(iof));
}

QString texto_aviso_sem_rentabilidade(const std::vector<InvestimentoValorado>& lotes) {
    QStringList nomes;
    for (const InvestimentoValorado& v : lotes) {
        const QString tipo = normalizar_tipo_investimento(v.lote.texto_se_existir(ci::TIPO));
        // Variable income has no rate to fill in, so a zero there is not worth a warning.
        if (!tipo_renda_fixa(tipo)) continue;
        // A lot is listed only while both rates are 0, which includes null ones since numero reads
        // them as 0; filling either takes it off the list. Entries are per lot and not per asset.
        if (numero(v.lote, ci::RENTABILIDADE_VALOR) == 0 && numero(v.lote, ci::TAXA_ANUAL) == 0)
            nomes << v.lote.texto_se_existir(ci::NOME);
    }
    if (nomes.isEmpty()) return QString();
    nomes.sort();
    // At most four names are spelled out: with six lots the text names the first four in sorted
    // order and ends in "e mais 2".
    QString lista = nomes.mid(0, 4).join(QStringLiteral(", "));
    if (nomes.size() > 4) lista += QStringLiteral(" e mais %1").arg(nomes.size() - 4);
    return QStringLiteral(
               "Defina a rentabilidade destes investimentos de renda fixa para eles renderem automaticamente "
               "(estão com 0%): %1.  →  selecione e clique em \"Editar\".")
        .arg(lista);
}

QString texto_indicadores(double selic, double cdi, const QString& tesouro_selic) {
    const auto anual = [](double v) {
        return QString::number(std::isfinite(v) ? v : 0, 'f', 2).replace(u'.', u',') + QStringLiteral("% a.a.");
    };
    const QString tesouro = tesouro_selic.trimmed().isEmpty() ? QStringLiteral("não buscado") : tesouro_selic;
    // The three texts go in through a single arg call, which fills the markers in one pass; a
    // percent sequence inside the Treasury text is therefore not taken for another marker.
    return QStringLiteral("Selic: %1 | CDI: %2 | Tesouro Selic: %3").arg(anual(selic), anual(cdi), tesouro);
}

QString pergunta_excluir_lotes(int lotes) {
    return QStringLiteral("Excluir %1 lote(s)/aplicação(ões) selecionado(s)?").arg(lotes);
}

// ---------------------------------------------------------------- form

CamposInvestimento campos_investimento_padrao(const QStringList& contas) {
    // Fields not set here keep the struct's defaults. The first account is preselected, and with
    // no accounts the field stays as the struct leaves it.
    CamposInvestimento c;
    c.data = iso_para_br(hoje_iso());
    if (!contas.isEmpty()) c.conta = contas.front();
    return c;
}

// The way back from a stored lot to the editing form. Numbers get a decimal comma and dates the
// day-first form, so that ler_formulario can read the fields again if the person saves without
// touching them.
CamposInvestimento campos_do_lote(const db::Linha& lote) {
    CamposInvestimento c;
    c.tipo = normalizar_tipo_investimento(lote.texto_se_existir(ci::TIPO));
    c.nome = lote.texto_se_existir(ci::NOME);
    c.ticker = lote.texto_se_existir(ci::TICKER);
    c.quantidade = texto_numero_campo(numero(lote, ci::QUANTIDADE));
    c.valor = valor_para_campo(numero(lote, ci::VALOR_APLICADO));
    const QString rentabilidade = lote.texto_se_existir(ci::RENTABILIDADE_TIPO).trimmed();
    // A lot stored without a rate type is shown as a fixed yearly rate, not as a share of the CDI,
    // which is the default for new CDBs.
    c.rentabilidade_tipo = rentabilidade.isEmpty() ? QStringLiteral("% ao ano") : rentabilidade;
    c.taxa = texto_numero_campo(numero(lote, ci::RENTABILIDADE_VALOR));
    c.vencimento = iso_para_br(lote.texto_se_existir(ci::VENCIMENTO).trimmed());
    c.data = iso_para_br(lote.texto_se_existir(ci::DATA_APLICACAO).trimmed());
    c.observacao = lote.texto_se_existir(ci::OBSERVACAO);
    c.conta = lote.texto_se_existir(ci::CONTA_VINCULADA);
    return c;
}

// Starts from general labels and lets each branch replace only those that differ. Switches a
// branch does not mention keep the default of FormaInvestimento, so a change of that default
// changes several types at once.
FormaInvestimento forma_do_tipo(const QString& tipo_digitado) {
    const QString tipo = normalizar_tipo_investimento(tipo_digitado);
    FormaInvestimento f;
    f.rotulo_nome = QStringLiteral("Nome");
    f.rotulo_ticker = QStringLiteral("Ticker/código");
    f.rotulo_quantidade = QStringLiteral("Quantidade/cotas");
    f.rotulo_valor = QStringLiteral("Valor aplicado");
    f.rotulo_rentabilidade = QStringLiteral("Tipo de rentabilidade");
    f.rotulo_taxa = QStringLiteral("Taxa/percentual");
    f.rotulo_vencimento = QStringLiteral("Vencimento");
    if (tipo == QLatin1String("CDB")) {
        f.rotulo_nome = QStringLiteral("Nome do CDB");
        f.rotulo_ticker = QStringLiteral("Ticker/código (não usado)");
        f.rotulo_quantidade = QStringLiteral("Quantidade/cotas (não usado)");
        // ler_formulario discards ticker and quantity for a CDB, so the two fields are switched
        // off instead of accepting text that would be lost.
        f.ticker = false;
        f.quantidade = false;
        f.dica = QStringLiteral(
            "CDB: informe nome, valor aplicado, conta de origem e rentabilidade. Ex.: 100 = 100% CDI; 114,5 = "
            "114,5% CDI; se for taxa fixa, escolha '% ao ano'. Não precisa ticker nem cotas.");
    } else if (tipo_tesouro(tipo)) {
        f.rotulo_nome = QStringLiteral("Nome/ano do título");
        f.rotulo_ticker = QStringLiteral("Ticker/código (não usado)");
        f.rotulo_quantidade = QStringLiteral("Quantidade/cotas (não usado)");
        f.rotulo_taxa = QStringLiteral("Taxa contratada % a.a.");
        f.rotulo_vencimento = QStringLiteral("Vencimento/ano");
        f.ticker = false;
        f.quantidade = false;
        // The rate type is not a choice for Treasury bonds: ajustar_ao_tipo and ler_formulario
        // both overwrite it with RENTABILIDADE_TESOURO_ONLINE.
        f.rentabilidade = false;
        f.dica = QStringLiteral(
            "Tesouro: informe valor aplicado e a conta de origem. Use o nome/vencimento com o ano, ex.: 2029. O app "
            "tenta localizar a taxa na data de aplicação; se não achar, digite a taxa manualmente.");
    } else if (tipo_renda_variavel(tipo)) {
        f.rotulo_nome = QStringLiteral("Nome do ativo");
        f.rotulo_ticker = QStringLiteral("Ticker/código obrigatório");
        f.rotulo_quantidade = QStringLiteral("Quantidade/cotas obrigatória");
        f.rotulo_valor = QStringLiteral("Valor aplicado (opcional se buscar cotação)");
        f.rotulo_rentabilidade = QStringLiteral("Rentabilidade");
        f.rotulo_taxa = QStringLiteral("Cotação online");
        f.rotulo_vencimento = QStringLiteral("Vencimento (não usado)");
        // Nothing in these three fields is needed for variable income: the rate type is fixed, the
        // rate is stored as 0 without being read, and a maturity that does not read is dropped
        // silently by ler_formulario.
        f.rentabilidade = false;
        f.taxa = false;
        f.vencimento = false;
        if (tipo == QStringLiteral("Ação exterior"))
            f.dica = QStringLiteral(
                "Ação exterior: informe ticker, data e quantidade. O app tenta cotação online e converte quando "
                "possível. Ex.: AAPL, MSFT, NVDA.");
        else if (tipo == QLatin1String("Cripto"))
            f.dica = QStringLiteral(
                "Cripto: informe código, data e quantidade. O app tenta buscar cotação online. Ex.: BTC, ETH, SOL.");
        else
            f.dica = QStringLiteral(
                "Bolsa/B3: informe ticker, data e quantidade/cotas. O valor aplicado pode ficar vazio/0: o app tenta "
                "buscar a cotação da data. Ex.: HGLG11, PETR4, IVVB11, AAPL34.");
    } else {
        f.rotulo_nome = QStringLiteral("Nome do investimento");
        f.rotulo_ticker = QStringLiteral("Ticker/código (opcional)");
        f.rotulo_quantidade = QStringLiteral("Quantidade (opcional)");
        f.dica = QStringLiteral(
            "Controle manual: preencha o que fizer sentido para o investimento. Use observação para detalhes de "
            "corretora, contrato ou estratégia.");
    }
    return f;
}

// Brings the fields into line after the type changes. With novo false a stored lot is being
// edited, so its ticker, quantity and rate are left alone; the rate type is still imposed for
// Treasury and variable income, where only one value is valid.
CamposInvestimento ajustar_ao_tipo(CamposInvestimento c, bool novo) {
    const QString tipo = normalizar_tipo_investimento(c.tipo);
    if (tipo == QLatin1String("CDB")) {
        if (novo) {
            c.ticker.clear();
            c.quantidade = QStringLiteral("0");
            // Coming from another type, the field may still hold that type's fixed text, which is
            // not among the CDB choices; it then falls back to a share of the CDI.
            if (!RENTABILIDADE_TIPOS_CDB.contains(c.rentabilidade_tipo))
                c.rentabilidade_tipo = QStringLiteral("% do CDI");
            if (c.taxa.trimmed().isEmpty()) c.taxa = QStringLiteral("100");
        }
    } else if (tipo_tesouro(tipo)) {
        c.rentabilidade_tipo = RENTABILIDADE_TESOURO_ONLINE;
        if (novo) {
            c.ticker.clear();
            c.quantidade = QStringLiteral("0");
            // The form's initial "100" becomes "0", so a bond that is not found stops in
            // completar_tesouro and asks for a rate. A typed "6,2" stays and serves as the
            // fallback.
            if (sem_taxa_propria(c.taxa)) c.taxa = QStringLiteral("0");
        }
    } else if (tipo_renda_variavel(tipo)) {
        c.rentabilidade_tipo = RENTABILIDADE_COTACAO_ONLINE;
        const QString t = c.taxa.trimmed();
        if (novo && (t.isEmpty() || t == QLatin1String("100") || t == QLatin1String("0"))) c.taxa = QStringLiteral("0");
    }
    return c;
}

QStringList sugestoes_fixas_ticker(const QString& tipo_digitado) {
    static const QHash<QString, QStringList> fixas = {
        {QStringLiteral("FII"), {"MXRF11", "HGLG11", "KNRI11", "XPML11", "VISC11"}},
        {QStringLiteral("ETF"), {"IVVB11", "BOVA11", "SMAL11", "HASH11", "GOLD11"}},
        {QStringLiteral("BDR"), {"AAPL34", "M1TA34", "MSFT34", "AMZO34", "TSLA34"}},
        {QStringLiteral("Ação BR"), {"PETR4", "VALE3", "ITUB4", "BBDC4", "BBAS3", "WEGE3"}},
        {QStringLiteral("Ação exterior"), {"AAPL", "MSFT", "NVDA", "TSLA", "META"}},
        {QStringLiteral("Cripto"), {"BTC", "ETH", "SOL", "BNB"}},
    };
    // Types without a fixed list, such as CDB, get an empty one.
    return fixas.value(normalizar_tipo_investimento(tipo_digitado));
}

// Codes of the lots already held in this type, in lot order and possibly repeated;
// sugestoes_ticker removes the repeats.
QStringList codigos_do_tipo(const std::vector<InvestimentoValorado>& lotes, const QString& tipo_digitado) {
    const QString tipo = normalizar_tipo_investimento(tipo_digitado);
    QStringList codigos;
    for (const InvestimentoValorado& v : lotes) {
        if (normalizar_tipo_investimento(v.lote.texto_se_existir(ci::TIPO)) != tipo) continue;
        const QString ticker = v.lote.texto_se_existir(ci::TICKER);
        const QString c = codigo_ativo(ticker.trimmed().isEmpty() ? v.lote.texto_se_existir(ci::NOME) : ticker);
        if (!c.isEmpty()) codigos << c;
    }
    return codigos;
}

QStringList sugestoes_ticker(const QString& tipo, const QStringList& codigos) {
    QStringList todas = sugestoes_fixas_ticker(tipo);
    // Codes passed in are added only for variable income, since for other types codigos_do_tipo
    // may return plain names, which make no sense in a ticker field.
    if (tipo_renda_variavel(normalizar_tipo_investimento(tipo))) todas += codigos;
    todas.removeAll(QString());
    // A share that is both held and in the fixed list would otherwise appear twice.
    todas.removeDuplicates();
    todas.sort();
    return todas;
}

bool parece_ticker(const QString& texto) {
    // Two to six letters, one to three digits and perhaps a final letter: PETR4 and MXRF11 fit.
    // AAPL and BTC have no digits and M1TA34 has one early, so those are not recognised from a
    // name and belong in the ticker field.
    static const QRegularExpression ticker(QStringLiteral(R"(^[A-Za-z]{2,6}[0-9]{1,3}[A-Za-z]?$)"));
    QString t = texto.trimmed();
    t.remove(QStringLiteral(".SA"), Qt::CaseInsensitive);
    return ticker.match(t).hasMatch();
}

// Settles the pair once, when a lot is read; seguir_ticker_nome does the similar job while the
// person types. The ticker has priority: it is tidied and fills an empty name but never replaces
// one that was typed.
TickerNome regra_ticker_nome(const QString& tipo, const QString& ticker, const QString& nome) {
    TickerNome r{ticker, nome};
    if (!tipo_renda_variavel(normalizar_tipo_investimento(tipo))) return r;
    if (!ticker.trimmed().isEmpty()) {
        r.ticker = codigo_ativo(ticker);
        if (nome.trimmed().isEmpty()) r.nome = r.ticker;
    } else if (parece_ticker(nome)) {
        QString c = nome.trimmed();
        c.remove(QStringLiteral(".SA"), Qt::CaseInsensitive);
        r.ticker = r.nome = c.toUpper();
    }
    return r;
}

// Keeps name and ticker in step on each edit without overwriting what the person wrote.
// nome_escrito and ticker_escrito remember the text this function last put in each field; a field
// that still equals its mark, or is blank, may be rewritten, and the caller must hand the returned
// state back on the next edit.
SeguimentoTickerNome seguir_ticker_nome(const QString& tipo, SeguimentoTickerNome s, bool mudou_ticker) {
    if (!tipo_renda_variavel(normalizar_tipo_investimento(tipo))) return s;
    if (mudou_ticker) {
        // Typing "pe" sets ticker, name and mark to PE; at "pet" the name still equals the mark
        // and becomes PET. Once the person writes a name of their own, it no longer matches and is
        // left alone.
        const bool nome_do_ticker = s.nome.trimmed().isEmpty() || s.nome == s.nome_escrito;
        // The ticker is now the person's own text, so later edits of the name must not replace it.
        s.ticker_escrito.clear();
        if (!s.ticker.trimmed().isEmpty()) {
            s.ticker = codigo_ativo(s.ticker);
            if (nome_do_ticker) s.nome = s.nome_escrito = s.ticker;
        } else if (nome_do_ticker) {
            // Emptying the ticker also removes the name that had been copied from it, but not one
            // that was typed.
            s.nome.clear();
            s.nome_escrito.clear();
        }
        return s;
    }
    // The same bargain in the other direction: a name just edited belongs to the person, and the
    // ticker may no longer replace it.
    s.nome_escrito.clear();
    const bool ticker_do_nome = s.ticker.trimmed().isEmpty() || s.ticker == s.ticker_escrito;
    // A space at the end means another word is probably coming. parece_ticker trims and would
    // still say yes, and the ticker would then be rewritten in the middle of the typing, so the
    // untrimmed text has to match too.
    if (ticker_do_nome && s.nome == s.nome.trimmed() && parece_ticker(s.nome)) {
        QString c = s.nome;
        c.remove(QStringLiteral(".SA"), Qt::CaseInsensitive);
        // Marking the ticker as written here lets it grow with the name: HGLG1 is copied, and at
        // HGLG11 the ticker still equals its mark and is copied again. If the name goes on to
        // "HGLG11 renda", the ticker stays HGLG11.
        s.nome = s.ticker = s.ticker_escrito = c.toUpper();
    }
    return s;
}

// Reads the main form into a lot or throws at the first field that fails, so the order of the
// checks is the order in which mistakes are reported. When buscar_tesouro comes back true the
// caller has to look for the bond and pass the answer to completar_tesouro before storing the lot.
LeituraLote ler_formulario(const CamposInvestimento& c) {
    LeituraLote l;
    DadosInvestimento& d = l.dados;
    d.tipo = normalizar_tipo_investimento(c.tipo);
    const bool variavel = tipo_renda_variavel(d.tipo);
    const bool tesouro = tipo_tesouro(d.tipo);

    d.data_aplicacao = data_aplicacao_lida(c.data);
    if (variavel) {
        // Shares ignore the maturity: only one that reads is kept.
        try {
            d.vencimento = data_digitada_para_iso(c.vencimento, MSG_VENCIMENTO);
        } catch (const Erro&) {
            d.vencimento.clear();
        }
    } else {
        ler_vencimento(c.vencimento, tesouro, l);
    }

    d.valor_aplicado = ler_numero(c.valor, MSG_VALOR_APLICADO);
    // The rate field is switched off for variable income, so whatever text is left in it is not
    // read and cannot cause a refusal.
    const double taxa = variavel ? 0 : ler_numero(c.taxa, MSG_TAXA);
    d.taxa_anual = taxa;
    d.rentabilidade_valor = taxa;

    TickerNome tn = regra_ticker_nome(d.tipo, c.ticker, c.nome);
    d.nome = tn.nome.trimmed();
    if (variavel) {
        d.ticker = tn.ticker.trimmed();
        // Any name will do as a code here, even one that parece_ticker rejects: "btc" typed only
        // as the name becomes BTC.
        if (d.ticker.isEmpty()) d.ticker = codigo_ativo(d.nome);
        if (d.nome.isEmpty()) d.nome = d.ticker;
        if (d.ticker.isEmpty()) throw Erro(MSG_TICKER_FORMULARIO);
        // A blank date has already been read as today further up, which is fine for other types.
        // Here the quote of that day may have to stand in for the amount, so the person must state
        // it.
        if (c.data.trimmed().isEmpty()) throw Erro(QStringLiteral("Informe a data da aplicação."));
        d.quantidade = ler_numero(c.quantidade, MSG_QUANTIDADE);
        // The negated form refuses zero, negatives and NaN alike, and guarantees a usable divisor
        // for the average price.
        if (!(d.quantidade > 0))
            throw Erro(QStringLiteral(
                "Para FII, ações, ETF, BDR ou cripto, informe a quantidade/cotas. O valor aplicado pode ficar vazio "
                "para o app tentar buscar a cotação."));
        // 1,000 in 40 shares is 25 each. An amount left at 0 gives a price of 0, which means it is
        // not known yet.
        d.preco_medio = d.valor_aplicado > 0 ? d.valor_aplicado / d.quantidade : 0;
        d.rentabilidade_tipo = RENTABILIDADE_COTACAO_ONLINE;
    } else {
        // Outside variable income the lot is held by its amount alone, so a ticker or quantity
        // left over from an earlier type is discarded.
        d.ticker.clear();
        d.quantidade = 0;
        d.preco_medio = 0;
        d.rentabilidade_tipo = c.rentabilidade_tipo.trimmed();
    }

    d.conta_vinculada = c.conta.trimmed();
    if (d.conta_vinculada.isEmpty())
        throw Erro(QStringLiteral(
            "Escolha a conta vinculada/origem do investimento. Isso deixa relatórios e proventos corretos."));
    d.observacao = c.observacao.trimmed();

    if (tesouro) {
        // Replaces the rate type copied from the field just above. The name is also kept apart as
        // typed, because d.nome may later be replaced by the bond's title.
        d.rentabilidade_tipo = RENTABILIDADE_TESOURO_ONLINE;
        l.buscar_tesouro = true;
        l.nome_digitado = c.nome.trimmed();
    } else if (l.vencimento_ano) {
        throw Erro(MSG_VENCIMENTO);
    }
    return l;
}

QString sem_taxa_tesouro_formulario() {
    return QStringLiteral(
        "Não achei automaticamente a taxa contratada desse Tesouro na data informada. Digite a taxa manualmente em "
        "'Taxa/percentual' e salve novamente.");
}

QString sem_taxa_tesouro_aplicacao() {
    return QStringLiteral(
        "Não achei automaticamente a taxa contratada desse Tesouro. Digite a taxa manualmente em Taxa/percentual.");
}

// Finishes a Treasury lot after the search. titulo empty means no bond was found, and sem_taxa is
// the caller's own sentence for that case, since the form and the apply dialog word it
// differently.
void completar_tesouro(LeituraLote& l, const std::optional<TituloTesouro>& titulo, const QString& sem_taxa,
                       bool anotar) {
    DadosInvestimento& d = l.dados;
    if (!titulo) {
        // Without a bond the typed rate is all there is, so it must be above zero; and a year
        // alone is no longer enough, because nothing is left to supply the day and month.
        if (!(d.taxa_anual > 0)) throw Erro(sem_taxa);
        if (l.vencimento_ano) throw Erro(MSG_VENCIMENTO);
        return;
    }
    // The bond's rate takes precedence over the typed one when it is positive. If neither is, the
    // lot goes through with the typed value, because the bond itself was found.
    const double taxa = titulo->taxa > 0 ? titulo->taxa : d.taxa_anual;
    d.taxa_anual = taxa;
    d.rentabilidade_valor = taxa;
    // A full date the person typed is kept; only an empty one, as a year alone leaves it, is
    // filled. A bond date that does not read leaves it empty.
    if (d.vencimento.isEmpty()) {
        const QDate v = _data_tesouro_para_date(titulo->vencimento);
        d.vencimento = v.isValid() ? data_para_iso(v) : QString();
    }
    // A name that is blank or just a year such as "2029" is replaced by the bond's title and
    // maturity; a name the person chose stays.
    if (d.nome.trimmed().isEmpty() || ano_20xx(d.nome))
        d.nome = (titulo->nome.trimmed() + u' ' + titulo->vencimento.trimmed()).trimmed();
    if (anotar)
        d.observacao =
            (d.observacao + QStringLiteral(" Taxa contratada localizada no Tesouro Transparente em %1: %2 a.a.")
                                .arg(titulo->data_base.trimmed(), texto_percentual(taxa)))
                .trimmed();
}

// ---------------------------------------------------------------- apply dialog

CamposAplicacao campos_aplicacao_iniciais(const CamposInvestimento& f, const QString& origem) {
    // Carries the main form over to the apply dialog. Blank numbers become "0" so that they read,
    // and a blank rate type and rate get the CDB's defaults; ajustar_aplicacao_ao_tipo replaces
    // those for Treasury and variable income.
    CamposAplicacao c;
    c.origem = origem;
    c.tipo = normalizar_tipo_investimento(f.tipo);
    c.nome = f.nome.trimmed();
    c.ticker = codigo_ativo(f.ticker);
    c.data = f.data.trimmed().isEmpty() ? iso_para_br(hoje_iso()) : f.data;
    c.quantidade = f.quantidade.trimmed().isEmpty() ? QStringLiteral("0") : f.quantidade;
    c.valor = f.valor.trimmed().isEmpty() ? QStringLiteral("0") : f.valor;
    c.rentabilidade_tipo = f.rentabilidade_tipo.trimmed().isEmpty() ? QStringLiteral("% do CDI") : f.rentabilidade_tipo;
    c.taxa = f.taxa.trimmed().isEmpty() ? QStringLiteral("100") : f.taxa;
    c.vencimento = f.vencimento;
    c.observacao = f.observacao;
    return c;
}

std::vector<std::pair<QString, double>> contas_com_saldo_positivo(
    const std::vector<std::pair<QString, double>>& contas) {
    std::vector<std::pair<QString, double>> r;
    for (const auto& c : contas)
        if (passa_de_meio_centavo(c.second)) r.push_back(c);
    return r;
}

// Sets all five switches from the type, where forma_do_tipo changes only some. A manual type turns
// them all off and is left with its amount and note.
FormaAplicacao forma_aplicacao(const QString& tipo_digitado) {
    const QString tipo = normalizar_tipo_investimento(tipo_digitado);
    FormaAplicacao f;
    const bool variavel = tipo_renda_variavel(tipo);
    const bool cdb = tipo == QLatin1String("CDB");
    const bool tesouro = tipo_tesouro(tipo);
    f.ticker = variavel;
    f.quantidade = variavel;
    f.rentabilidade = cdb;
    f.taxa = cdb || tesouro;
    f.vencimento = cdb || tesouro;
    if (variavel)
        f.dica = QStringLiteral(
            "Bolsa/FII/ETF/BDR/cripto: selecione somente o ticker deste tipo, informe quantidade/cotas, valor "
            "aplicado e data. O app atualiza por cotação online quando possível.");
    else if (tesouro)
        f.dica = QStringLiteral(
            "Tesouro: informe o título ou ano, valor e data. O app tenta buscar taxa contratada; se não encontrar, "
            "digite a taxa manualmente. IOF até 30 dias e IR regressivo são estimados.");
    else if (cdb)
        f.dica = QStringLiteral(
            "CDB: escolha apenas opções de renda fixa. Para 100% do CDI digite 100; para 114,5% do CDI digite 114,5; "
            "para 14,5% ao ano escolha '% ao ano' e digite 14,5.");
    else
        f.dica = QStringLiteral(
            "Outro/manual: controle pelo valor aplicado e observação. Revise regras fiscais antes de declarar.");
    return f;
}

// Unlike ajustar_ao_tipo it has no editing case, because the dialog always makes a new lot; the
// rate of variable income can therefore be zeroed without looking at it.
CamposAplicacao ajustar_aplicacao_ao_tipo(CamposAplicacao c, const QStringList& sugestoes) {
    const QString tipo = normalizar_tipo_investimento(c.tipo);
    if (tipo_renda_variavel(tipo)) {
        c.rentabilidade_tipo = RENTABILIDADE_COTACAO_ONLINE;
        c.taxa = QStringLiteral("0");
        // Only a blank ticker is filled, so one already typed or brought from the form is
        // respected.
        if (c.ticker.trimmed().isEmpty() && !sugestoes.isEmpty()) c.ticker = sugestoes.front();
    } else if (tipo_tesouro(tipo)) {
        c.rentabilidade_tipo = RENTABILIDADE_TESOURO_ONLINE;
        if (sem_taxa_propria(c.taxa)) c.taxa = QStringLiteral("0");
    } else if (tipo == QLatin1String("CDB")) {
        if (!RENTABILIDADE_TIPOS_CDB.contains(c.rentabilidade_tipo)) c.rentabilidade_tipo = QStringLiteral("% do CDI");
        if (c.taxa.trimmed().isEmpty()) c.taxa = QStringLiteral("100");
    } else {
        c.rentabilidade_tipo = QStringLiteral("Manual");
    }
    return c;
}

// Reads the apply dialog into a lot paid for by one of contas, given as names with balances.
// Account, amount and balance are checked before any detail of the investment. As with the form, a
// Treasury lot leaves here still needing completar_tesouro.
LeituraLote ler_aplicacao(const CamposAplicacao& c, const std::vector<std::pair<QString, double>>& contas) {
    QStringList nomes;
    for (const auto& [nome, saldo] : contas) nomes << nome;
    // What was typed is matched against the known accounts, and the name returned is the one
    // stored and used to find the balance; an empty answer means no match.
    const QString origem = nome_escolhido(c.origem, nomes);
    if (origem.isEmpty()) throw Erro(QStringLiteral("Banco de origem não encontrado."));
    double saldo = 0;
    for (const auto& [nome, valor] : contas)
        if (nome == origem) saldo = valor;
    const double valor = ler_numero(c.valor, QStringLiteral("Digite o valor aplicado para descontar do saldo."));
    // An amount that rounds to nothing is refused with the same sentence as one that does not
    // read.
    if (!passa_de_meio_centavo(valor)) throw Erro(QStringLiteral("Digite o valor aplicado para descontar do saldo."));
    // The comparison allows the slack FOLGA_TRANSFERENCIA, whereas ler_investir_saldo allows only
    // half a centavo and then lowers the amount to the balance.
    if (excede(valor, saldo, FOLGA_TRANSFERENCIA))
        throw Erro(QStringLiteral("Saldo insuficiente em %1. Disponível: %2").arg(origem, dinheiro(saldo)));

    LeituraLote l;
    DadosInvestimento& d = l.dados;
    d.tipo = normalizar_tipo_investimento(c.tipo);
    const bool variavel = tipo_renda_variavel(d.tipo);
    const bool tesouro = tipo_tesouro(d.tipo);
    d.data_aplicacao = data_aplicacao_lida(c.data);
    if (variavel || (!tesouro && d.tipo != QLatin1String("CDB"))) {
        // Fields the type leaves unused: what reads is kept, the rest ignored.
        try {
            d.vencimento = data_digitada_para_iso(c.vencimento, MSG_VENCIMENTO);
        } catch (const Erro&) {
            d.vencimento.clear();
        }
    } else {
        ler_vencimento(c.vencimento, tesouro, l);
    }
    d.valor_aplicado = valor;
    d.nome = c.nome.trimmed();
    QString ticker = codigo_ativo(c.ticker);
    d.observacao = c.observacao.trimmed();
    d.conta_vinculada = origem;

    if (variavel) {
        // As in the form, a name alone serves as the code, and below a code alone serves as the
        // name, so either field is enough.
        if (ticker.isEmpty()) ticker = codigo_ativo(d.nome);
        if (ticker.isEmpty()) throw Erro(QStringLiteral("Selecione ou digite o ticker/código do ativo."));
        if (d.nome.isEmpty()) d.nome = ticker;
        d.quantidade = ler_numero(c.quantidade, MSG_QUANTIDADE_BOLSA);
        if (!(d.quantidade > 0)) throw Erro(MSG_QUANTIDADE_BOLSA);
        d.ticker = ticker;
        d.rentabilidade_tipo = RENTABILIDADE_COTACAO_ONLINE;
        d.taxa_anual = 0;
    } else {
        // A ticker on a lot outside variable income would receive that
        // share's dividends; the field only held it from an earlier type.
        d.ticker.clear();
        const double taxa = ler_numero(c.taxa, MSG_TAXA);
        d.taxa_anual = taxa;
        if (d.tipo == QLatin1String("CDB")) {
            if (d.nome.isEmpty()) d.nome = QStringLiteral("CDB");
            d.quantidade = 1;
            // A text left by another type is not among the CDB choices and is replaced by a share
            // of the CDI.
            d.rentabilidade_tipo = RENTABILIDADE_TIPOS_CDB.contains(c.rentabilidade_tipo.trimmed())
                                       ? c.rentabilidade_tipo.trimmed()
                                       : QStringLiteral("% do CDI");
        } else if (tesouro) {
            // A bond given only by "2029" in the maturity field is named 2029 for now;
            // completar_tesouro recognises a bare year and puts the bond's title in its place.
            if (d.nome.isEmpty())
                d.nome = c.vencimento.trimmed().isEmpty() ? QStringLiteral("Tesouro") : c.vencimento.trimmed();
            // Entered by amount, as the main form enters it: a quantity of
            // one would value the lot at a single bond's price.
            d.quantidade = 0;
            d.rentabilidade_tipo = RENTABILIDADE_TESOURO_ONLINE;
            l.buscar_tesouro = true;
            // Taken after the name was filled in, so the search has something to go by even when
            // the name field was blank.
            l.nome_digitado = d.nome;
        } else {
            if (d.nome.isEmpty()) d.nome = d.tipo;
            d.quantidade = 1;
            d.rentabilidade_tipo = QStringLiteral("Manual");
        }
    }
    d.rentabilidade_valor = d.taxa_anual;
    // A CDB of 5,000 counts as one unit and so has an average of 5,000; 1,000 in 40 shares gives
    // 25. A Treasury lot has quantity 0 and gets 0 instead of a division by zero.
    d.preco_medio = d.quantidade > 0 && d.valor_aplicado > 0 ? d.valor_aplicado / d.quantidade : 0;
    return l;
}

// ---------------------------------------------------------------- redeem dialog

CabecalhoResgate cabecalho_resgate(Banco& db, qint64 base_id) {
    const std::optional<db::Linha> base = db.obter_investimento(base_id);
    if (!base) throw Erro(QStringLiteral("Investimento não encontrado."));
    const QString tipo = normalizar_tipo_investimento(base->texto(ci::TIPO));
    const QString ticker = base->texto(ci::TICKER).trimmed();
    // The redemption concerns the whole asset and not just the lot that was clicked, so the lots
    // sharing its type, ticker and name are gathered.
    const std::vector<db::Linha> lotes = db.lotes_investimento_fifo(tipo, ticker, base->texto(ci::NOME));

    CabecalhoResgate c;
    double quantidade = 0;
    // A negative quantity counts as 0, so it cannot take away from what the other lots offer.
    for (const db::Linha& l : lotes) quantidade += std::max(0.0, numero(l, ci::QUANTIDADE));
    bool estimado = false;
    if (quantidade > 0) {
        try {
            // Simulates redeeming everything by quantity; the 0 is the net amount, which is the
            // other way of asking and is not used here. If the estimate is refused, the header is
            // not lost: it falls back to adding up the lots.
            const EstimativaResgate e = db.estimar_resgate_investimento_fifo(base_id, 0, quantidade);
            c.bruto = e.bruto;
            c.liquido = e.liquido;
            c.quantidade = e.qtd;
            estimado = true;
        } catch (const Erro&) {
            estimado = false;
        }
    }
    if (!estimado) {
        // Lots without quantities (fixed income entered by amount): each
        // lot's own valuation, its net after the estimated taxes.
        c = CabecalhoResgate();
        for (const db::Linha& l : lotes) {
            c.bruto += db.investimento_valor_bruto(l);
            c.liquido += db.investimento_valor_atual(l);
        }
        c.quantidade = quantidade;
    }
    c.ativo = QStringLiteral("Ativo: %1 • Tipo: %2").arg(ticker.isEmpty() ? base->texto(ci::NOME) : ticker, tipo);
    // Eight decimals, because a holding of cryptocurrency can be a tiny fraction that two decimals
    // would show as zero.
    c.disponivel =
        QStringLiteral("Disponível bruto estimado: %1 | Líquido estimado: %2 | Qtd/cotas: %3")
            .arg(dinheiro(c.bruto), dinheiro(c.liquido), QString::number(c.quantidade, 'f', 8).replace(u'.', u','));
    return c;
}

namespace {

const QString MSG_VALOR_LIQUIDO = QStringLiteral("Valor líquido inválido. Digite um valor em reais, como 1.234,56.");

}  // namespace

// Describes the redemption as the person types. A failure to read or estimate is an ordinary state
// of half-typed fields, so an Erro is returned as the text to show and not passed on to the
// caller.
QString previa_resgate(Banco& db, qint64 base_id, const QString& valor_texto, const QString& quantidade_texto) {
    try {
        const double valor = ler_numero(valor_texto, MSG_VALOR_LIQUIDO);
        const double quantidade = ler_numero(quantidade_texto, MSG_QUANTIDADE);
        // Amount and quantity are two ways of asking for the same thing and could contradict each
        // other. ler_resgate applies the same rule when the request is confirmed.
        if (valor > 0 && quantidade > 0)
            return QStringLiteral("Preencha valor líquido OU quantidade, não os dois ao mesmo tempo.");
        if (quantidade > 0) {
            const EstimativaResgate e = db.estimar_resgate_investimento_fifo(base_id, 0, quantidade);
            return QStringLiteral("Estimativa FIFO: bruto %1 → IR %2 + IOF %3 → líquido %4.")
                .arg(dinheiro(e.bruto), dinheiro(e.ir), dinheiro(e.iof), dinheiro(e.liquido));
        }
        if (valor > 0) {
            // Here the question runs backwards, from the net wanted to the gross that must be
            // consumed. The net printed is the one the estimate reached, which need not be the
            // exact figure typed.
            const EstimativaResgate e = db.estimar_resgate_investimento_fifo(base_id, valor, 0);
            return QStringLiteral(
                       "Para cair líquido %1, o app estima consumir bruto %2. Desse bruto, capital/aplicado consumido "
                       "%3 e rendimento tributável %4. IR %5 e IOF %6 são calculados somente sobre rendimento "
                       "positivo. FIFO por lote.")
                .arg(dinheiro(e.liquido), dinheiro(e.bruto), dinheiro(e.aplicado), dinheiro(e.rendimento),
                     dinheiro(e.ir), dinheiro(e.iof));
        }
        // By now neither number is positive: a negative one gets the refusal, and two zeros get
        // the hint to type something.
        if (valor < 0 || quantidade < 0)
            return QStringLiteral("O valor e a quantidade do resgate não podem ser negativos.");
        return QStringLiteral("Digite o valor líquido desejado ou a quantidade para simular.");
    } catch (const Erro& e) {
        return e.mensagem();
    }
}

// Turns the confirmed dialog into a request, throwing where previa_resgate would only show a text.
// It settles that the fields read, that they do not compete and that the destination exists;
// whether the lots can cover the request is not decided here.
PedidoResgate ler_resgate(const QString& valor, const QString& quantidade, const QString& destino,
                          const QString& observacao, const QStringList& contas) {
    PedidoResgate p;
    p.liquido = ler_numero(valor, MSG_VALOR_LIQUIDO);
    p.quantidade = ler_numero(quantidade, MSG_QUANTIDADE);
    if (p.liquido > 0 && p.quantidade > 0)
        throw Erro(QStringLiteral("Preencha apenas valor OU quantidade, não os dois ao mesmo tempo."));
    // The matched account name goes into the request, not the raw text, so the credit lands on a
    // registered account.
    p.destino = nome_escolhido(destino, contas);
    if (p.destino.isEmpty())
        throw Erro(QStringLiteral(
            "Banco de destino não encontrado. Escolha na lista uma das contas cadastradas para receber o resgate."));
    p.observacao = observacao.trimmed();
    return p;
}

QString texto_resgate_concluido(const ResultadoResgate& r) {
    return QStringLiteral(
               "Resgate registrado com sucesso.\n\nBruto: %1\nCapital/aplicado consumido: %2\nRendimento tributável "
               "estimado: %3\nIR estimado: %4\nIOF estimado: %5\nLíquido creditado: %6\n\nRevise com o informe "
               "oficial da corretora/contador antes de declarar.")
        .arg(dinheiro(r.bruto), dinheiro(r.aplicado), dinheiro(r.rendimento), dinheiro(r.ir), dinheiro(r.iof),
             dinheiro(r.liquido));
}

// ---------------------------------------------------------------- investing from a balance

QStringList sugestoes_investir_saldo(const std::vector<db::Linha>& lotes) {
    // Mixes every kind of asset, unlike sugestoes_ticker, which takes a type. Lots without a
    // ticker add their names, so a CDB already held can be picked again.
    QStringList s = {"MXRF11", "PETR4", "VALE3", "IVVB11", "AAPL34", "M1TA34", "BTC"};
    for (const db::Linha& l : lotes) {
        const QString ticker = l.texto_se_existir(ci::TICKER).trimmed().toUpper();
        const QString c = ticker.isEmpty() ? l.texto_se_existir(ci::NOME).trimmed().toUpper() : ticker;
        if (!c.isEmpty()) s << c;
    }
    // Works because everything added was put in upper case first; "petr4" on a lot and the fixed
    // PETR4 are one entry.
    s.removeDuplicates();
    s.sort();
    return s;
}

// Produces two records that belong together: the new lot and the movement that takes its cost out
// of the account. Both carry the same valor and the same conta, and a change to one has to be made
// to the other or the balance and the investments stop matching.
AplicacaoComSaldo ler_investir_saldo(const CamposInvestirSaldo& c, const QString& conta, double saldo,
                                     const std::vector<TituloTesouro>& cache) {
    double valor =
        ler_numero(c.valor, QStringLiteral("Valor a investir inválido. Digite um valor em reais, como 1.234,56."));
    if (!passa_de_meio_centavo(valor)) throw Erro(QStringLiteral("Valor precisa ser maior que zero."));
    // With a balance of 99.997 shown as 100,00, typing 100 goes over by 0.003. That is within half
    // a centavo, so it is accepted and then lowered to 99.997, leaving the account at zero and not
    // slightly below.
    if (excede(valor, saldo, MEIO_CENTAVO))
        throw Erro(QStringLiteral("Saldo insuficiente. Disponível: ") + dinheiro(saldo));
    // Within half a centavo of the balance it is the whole balance: the sums
    // behind a balance leave residue below a centavo.
    if (valor > saldo) valor = saldo;

    AplicacaoComSaldo a;
    a.conta = conta;
    DadosInvestimento& d = a.investimento;
    d.data_aplicacao = data_aplicacao_lida(c.data);
    d.tipo = normalizar_tipo_investimento(c.tipo);
    const bool variavel = tipo_renda_variavel(d.tipo);
    const bool tesouro = tipo_tesouro(d.tipo);
    d.nome = c.nome.trimmed();
    d.ticker = codigo_ativo(c.ticker);
    if (variavel) {
        // Stricter than the main form: the name PETR4 also serves as the ticker, but BTC does not
        // look like one and must be typed in the ticker field.
        if (d.ticker.isEmpty() && parece_ticker(d.nome)) d.ticker = codigo_ativo(d.nome);
        if (!d.ticker.isEmpty() && d.nome.isEmpty()) d.nome = d.ticker;
        if (d.ticker.isEmpty()) throw Erro(MSG_TICKER_FORMULARIO);
    } else {
        // Only shares receive dividends by their ticker.
        d.ticker.clear();
    }
    // Read for every type, so text that is no number is refused even for a CDB; only variable
    // income requires it to be above zero.
    d.quantidade = ler_numero(c.quantidade, MSG_QUANTIDADE);
    if (variavel && !(d.quantidade > 0)) throw Erro(MSG_QUANTIDADE_BOLSA);
    double taxa = ler_numero(c.taxa, MSG_TAXA);
    d.vencimento = data_digitada_para_iso(c.vencimento, MSG_VENCIMENTO);
    d.rentabilidade_tipo = c.rentabilidade_tipo.trimmed();
    if (tesouro) {
        d.rentabilidade_tipo = RENTABILIDADE_TESOURO_ONLINE;
        // The rate field starts at the CDB's "100"; a Treasury lot takes its
        // contracted rate from the stored bonds, or none (the Selic values it).
        db::Linha lote;
        // A makeshift row with just type, name and maturity, because tesouro_do_cache takes a lot
        // and not separate values. It is not stored.
        lote.definir(ci::TIPO, d.tipo);
        lote.definir(ci::NOME, d.nome);
        lote.definir(ci::VENCIMENTO, d.vencimento);
        const std::optional<TituloTesouro> titulo = Banco::tesouro_do_cache(lote, cache);
        // The typed rate is overwritten in either case. As the bonds are already at hand, the lot
        // is complete on return and needs no completar_tesouro.
        taxa = titulo && titulo->taxa > 0 ? titulo->taxa : 0;
    }
    if (variavel) d.rentabilidade_tipo = RENTABILIDADE_COTACAO_ONLINE;
    d.taxa_anual = taxa;
    d.rentabilidade_valor = taxa;
    d.valor_aplicado = valor;
    // Uses the amount after it was lowered to the balance, so price times quantity agrees with
    // what leaves the account.
    d.preco_medio = d.quantidade > 0 ? valor / d.quantidade : 0;
    d.observacao = QStringLiteral("Investido a partir do saldo ") + conta + u'.';
    d.conta_vinculada = conta;
    // Variable income always has a ticker by now, and for the other types it was cleared, so in
    // effect this demands a name from them.
    if (d.nome.isEmpty() && d.ticker.isEmpty()) throw Erro(QStringLiteral("Informe o nome do investimento."));

    const QString ativo = d.nome.isEmpty() ? d.ticker : d.nome;
    a.movimento.tipo = QStringLiteral("Aplicação em investimento");
    a.movimento.descricao = QStringLiteral("Aplicação em ") + ativo;
    // The movement goes from the account to the asset, which is named by the lot's name, or by its
    // ticker if it has none.
    a.movimento.valor = valor;
    a.movimento.origem = conta;
    a.movimento.destino = ativo;
    a.movimento.observacao = QStringLiteral("Valor saiu do saldo e foi lançado em investimentos.");
    return a;
}

// ---------------------------------------------------------------- charts

QString cor_do_tipo_grafico(const QString& tipo, int posicao) {
    static const QHash<QString, QString> cores = {
        {QStringLiteral("CDB"), QStringLiteral("#4de1c1")},
        {QStringLiteral("Tesouro Selic / Pós-fixado"), QStringLiteral("#7dd3fc")},
        {QStringLiteral("Tesouro Prefixado / Pré-fixado"), QStringLiteral("#38bdf8")},
        {QStringLiteral("Tesouro IPCA+ / Híbrido"), QStringLiteral("#60a5fa")},
        {QStringLiteral("FII"), QStringLiteral("#86efac")},
        {QStringLiteral("Ação BR"), QStringLiteral("#facc15")},
        {QStringLiteral("Ação exterior"), QStringLiteral("#f59e0b")},
        {QStringLiteral("BDR"), QStringLiteral("#a7f3d0")},
        {QStringLiteral("ETF"), QStringLiteral("#fb923c")},
        {QStringLiteral("Cripto"), QStringLiteral("#f472b6")},
        {QStringLiteral("Outro"), QStringLiteral("#94a3b8")},
    };
    const auto it = cores.find(normalizar_tipo_investimento(tipo));
    if (it != cores.end()) return it.value();
    // A type without a colour of its own takes one by its position, going round the palette when
    // it runs out. Negative positions count as 0, since converting them to an unsigned index would
    // give a huge number.
    return cor(PALETA_LIMITES[static_cast<std::size_t>(std::max(0, posicao)) % PALETA_LIMITES.size()]);
}

// Feeds five charts from one pass over the groups plus the dividends per account. The two totals
// are gathered in the same loop, so the applied-against-current chart covers exactly the groups
// drawn in the others.
GraficosInvestimentos dados_graficos_investimentos(const std::vector<ResumoInvestimento>& grupos,
                                                   const ValoresPorConta& proventos) {
    GraficosInvestimentos g;
    std::vector<std::pair<QString, double>> por_tipo;
    double aplicado = 0;
    double atual = 0;
    for (const ResumoInvestimento& r : grupos) {
        const QString tipo = normalizar_tipo_investimento(r.tipo);
        // A plain search through a short list keeps the types in order of first appearance, which
        // the stable sort below then uses for ties.
        auto it = std::find_if(por_tipo.begin(), por_tipo.end(), [&](const auto& p) { return p.first == tipo; });
        if (it == por_tipo.end())
            por_tipo.emplace_back(tipo, r.atual);
        else
            it->second += r.atual;
        aplicado += r.aplicado;
        atual += r.atual;
        if (tipo_renda_fixa(tipo)) {
            const Paleta& p = PALETA_LIVRES;
            // The size before the insertion is the new slice's position, so colours follow the
            // order within this chart and repeat once the palette is used up.
            g.renda_fixa.push_back({r.nome, r.atual, cor(p[g.renda_fixa.size() % p.size()])});
        } else {
            const Paleta& p = PALETA_DIVIDAS;
            // Everything that is not fixed income lands in this chart, labelled by ticker because
            // it is shorter, or by name when there is none.
            const QString rotulo = r.ticker.trimmed().isEmpty() ? r.nome : r.ticker;
            g.bolsa.push_back({rotulo, r.atual, cor(p[g.bolsa.size() % p.size()])});
        }
    }
    // Largest first, and before the colours are given, because the position decides the colour of
    // types missing from the table.
    std::stable_sort(por_tipo.begin(), por_tipo.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    for (std::size_t i = 0; i < por_tipo.size(); ++i)
        g.por_tipo.push_back(
            {por_tipo[i].first, por_tipo[i].second, cor_do_tipo_grafico(por_tipo[i].first, static_cast<int>(i))});
    g.aplicado_atual = {
        {QStringLiteral("Aplicado"), aplicado, cor(COR_DOURADO_CLARO)},
        {QStringLiteral("Atual"), atual, cor(atual >= aplicado ? COR_VERDE : COR_VERMELHO)},
    };
    for (std::size_t i = 0; i < proventos.size(); ++i)
        g.proventos.push_back({proventos[i].first, proventos[i].second, cor(PALETA_SALDOS[i % PALETA_SALDOS.size()])});
    return g;
}

// ---------------------------------------------------------------- other tables

std::vector<LinhaProvento> linhas_proventos(const std::vector<db::Linha>& proventos) {
    namespace cp = col_proventos;
    // Rows keep the order received. Each is filled by position, so the values must follow the
    // order of the fields declared in LinhaProvento.
    std::vector<LinhaProvento> r;
    r.reserve(proventos.size());
    for (const db::Linha& p : proventos)
        r.push_back({p.inteiro_se_existir(cp::ID), p.texto_se_existir(cp::TICKER),
                     p.texto_se_existir(cp::DATA_PAGAMENTO), numero(p, cp::VALOR), p.texto_se_existir(cp::STATUS),
                     p.texto_se_existir(cp::FONTE)});
    return r;
}

// One row per lot, in the order given. Gross and net are asked of the database for each lot, while
// the taxes are the ones stored on it.
std::vector<LinhaHistoricoLote> linhas_historico_ativo(Banco& db, const std::vector<db::Linha>& lotes) {
    std::vector<LinhaHistoricoLote> r;
    r.reserve(lotes.size());
    for (const db::Linha& l : lotes) {
        LinhaHistoricoLote h;
        h.id = l.inteiro_se_existir(ci::ID);
        h.data = l.texto_se_existir(ci::DATA_APLICACAO);
        // Kept as the stored text, not reformatted through texto_quantidade.
        h.quantidade = l.texto_se_existir(ci::QUANTIDADE);
        h.aplicado = numero(l, ci::VALOR_APLICADO);
        h.bruto = db.investimento_valor_bruto(l);
        h.liquido = db.investimento_valor_atual(l);
        h.ir = numero(l, ci::IMPOSTO_ESTIMADO);
        h.iof = numero(l, ci::IOF_ESTIMADO);
        // The lot's note is what fills the warning column.
        h.aviso = l.texto_se_existir(ci::OBSERVACAO);
        r.push_back(std::move(h));
    }
    return r;
}

// ---------------------------------------------------------------- refresh reports

QString texto_conclusao_tesouro(const ResultadoAtualizacaoOnline& r) {
    // Messages come first, then errors without a heading, then the count; the last line is there
    // even when nothing else happened.
    QStringList linhas = r.mensagens;
    linhas += r.erros;
    linhas << QStringLiteral("Títulos do Tesouro salvos em cache: %1").arg(r.titulos_tesouro);
    return linhas.join(u'\n');
}

QString texto_conclusao_tudo(const ResultadoAtualizacaoOnline& r) {
    QString t = QStringLiteral("Investimentos atualizados: %1. Proventos encontrados/atualizados: %2.")
                    .arg(r.atualizados)
                    .arg(r.proventos);
    // Long reports are cut to fit a dialog: of 20 messages the first 8 appear, and of the failures
    // the first 12. Shorter lists are shown whole, and an empty one leaves out its section,
    // heading included.
    if (!r.mensagens.isEmpty()) t += QStringLiteral("\n\n") + r.mensagens.mid(0, 8).join(u'\n');
    if (!r.erros.isEmpty()) t += QStringLiteral("\n\nFalhas:\n") + r.erros.mid(0, 12).join(u'\n');
    return t;
}

}  // namespace ourivel
