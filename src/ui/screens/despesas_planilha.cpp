/*
 * Turns sheet rows and typed filter values into the texts, colours and counts the expenses screen
 * shows, keeping nothing between calls but constant tables. Loaded rows pass through
 * linhas_despesas_tela, which works out month label, dates, lateness and colours;
 * texto_celula_despesa and texto_filtro_despesa then read that result for one column at a time.
 * ler_periodo turns two typed dates into ISO bounds and a description, the kind of text
 * texto_linha_periodo extends with row counts. For the total cards, contas_contadas picks the
 * accounts, quantidade_contadas counts them and cartoes_totais puts such a count in the first
 * title.
 */
#include "ui/screens/despesas_planilha.h"

#include "common/datas.h"
#include "common/erro.h"
#include "common/valores.h"

#include <QFileInfo>
#include <QHash>

#include <algorithm>

namespace ourivel {

namespace {

// Fills a cell that has no value; the column filters use worded texts such as "(sem conta)"
// instead.
const QString TRACO = QStringLiteral("-");
const QString SEPARADOR = QStringLiteral("  •  ");

}  // namespace

const std::vector<ColunaTabela>& colunas_despesas() {
    // Entries stand in the order of ColunaDespesas, so an enumerator's number is the index of its
    // heading. A new column has to be added here, in the enum and in QUANTIDADE_COLUNAS_DESPESAS
    // together.
    static const std::vector<ColunaTabela> c = {
        {QStringLiteral("Mês"), 120, Qt::AlignCenter},     {QStringLiteral("Data Venc."), 105, Qt::AlignCenter},
        {QStringLiteral("Conta"), 200, Qt::AlignLeft},     {QStringLiteral("Categoria"), 110, Qt::AlignCenter},
        {QStringLiteral("Descrição"), 330, Qt::AlignLeft}, {QStringLiteral("Valor (R$)"), 125, Qt::AlignRight},
        {QStringLiteral("Status"), 150, Qt::AlignCenter},  {QStringLiteral("Quem Pagou?"), 110, Qt::AlignLeft},
        {QStringLiteral("OK"), 110, Qt::AlignCenter},
    };
    return c;
}

const std::vector<ColunaFiltravel>& colunas_filtraveis_despesas() {
    static const std::vector<ColunaFiltravel> c = {
        {ColunaDespesas::mes, QStringLiteral("Mês")},
        {ColunaDespesas::conta, QStringLiteral("Conta")},
        {ColunaDespesas::categoria, QStringLiteral("Categoria")},
        {ColunaDespesas::status, QStringLiteral("Status")},
    };
    return c;
}

namespace {

// The month of today as stored dates begin ("2026-09"): a row is late when
// its due month sorts before it.
QString mes_de(const QDate& hoje) {
    // An invalid date gives an empty text, and since no text sorts before an empty one, no row
    // then counts as late.
    return hoje.toString(QStringLiteral("yyyy-MM"));
}

bool aberta_antes_do_mes(const LinhaPlanilha& linha, const QString& mes_atual) {
    // A due date shorter than "yyyy-MM" cannot be placed in a month, so a bill without a date is
    // not late.
    if (linha.venc.size() < 7 || !STATUS_ABERTOS.contains(linha.status)) return false;
    // Zero-padded year and month sort as text in calendar order: "2025-12" is before "2026-09",
    // while a bill due on 2026-09-01 is not late during September, even on the 30th.
    return QStringView(linha.venc).left(7) < mes_atual;
}

}  // namespace

bool aberta_de_mes_fechado(const LinhaPlanilha& linha, const QDate& hoje) {
    return aberta_antes_do_mes(linha, mes_de(hoje));
}

CoresLinhaDespesa cores_linha_despesa(const QString& status, bool atrasada) {
    // Lateness is tested before the status table, so a late "Parcelar Cartão" row turns red
    // instead of purple.
    if (atrasada) return {QColor(0xfe, 0xe2, 0xe2), QColor(0x7f, 0x1d, 0x1d)};
    struct Cores {
        QString status;
        CoresLinhaDespesa cores;
    };
    // Built once: the sheet asks for a colour for every row it loads.
    static const Cores tabela[] = {
        {QStringLiteral("Pago no Dinheiro"), {QColor(0xdc, 0xfc, 0xe7), QColor(0x14, 0x53, 0x2d)}},
        {QStringLiteral("Pago no Cartão"), {QColor(0xdb, 0xea, 0xfe), QColor(0x1e, 0x3a, 0x8a)}},
        {QStringLiteral("Parcelar Cartão"), {QColor(0xed, 0xe9, 0xfe), QColor(0x4c, 0x1d, 0x95)}},
        {QStringLiteral("Não vou pagar"), {QColor(0xe5, 0xe7, 0xeb), QColor(0x6b, 0x72, 0x80)}},
    };
    for (const Cores& c : tabela)
        if (status == c.status) return c.cores;
    // "Pendente", and any status outside the five, which the sheet counts as pending.
    return {QColor(0xfe, 0xf9, 0xc3), QColor(0x71, 0x3f, 0x12)};
}

// Takes the rows by value so their strings can be moved into the result instead of copied. The
// current month is also worked out once, before the loop, so the whole load is judged against the
// same month.
std::vector<LinhaDespesaTela> linhas_despesas_tela(std::vector<LinhaPlanilha> linhas, const QDate& hoje) {
    // Thousands of rows share a few hundred due dates and OK dates: each date
    // is read once (reading a date by its format costs microseconds).
    struct Datas {
        QString mes;
        QString data;
    };
    QHash<QString, Datas> por_venc;
    QHash<QString, QString> por_ok;
    const QString mes_atual = mes_de(hoje);
    std::vector<LinhaDespesaTela> r;
    r.reserve(linhas.size());
    for (LinhaPlanilha& l : linhas) {
        auto it = por_venc.constFind(l.venc);
        // The iterator stays usable for the reads below because por_venc is not changed again
        // until the next row.
        if (it == por_venc.cend()) it = por_venc.insert(l.venc, {rotulo_mes_planilha(l.venc), texto_data(l.venc)});
        LinhaDespesaTela t;
        t.mes = it->mes;
        t.data = it->data;
        if (l.confirmado) {
            auto ok = por_ok.constFind(l.confirmado_em);
            // Trimming leaves a bare "✓" when the confirmation date yields no text.
            if (ok == por_ok.cend())
                ok = por_ok.insert(l.confirmado_em, (QStringLiteral("✓ ") + texto_data(l.confirmado_em)).trimmed());
            t.ok = *ok;
        } else {
            t.ok = TRACO;
        }
        t.atrasada = aberta_antes_do_mes(l, mes_atual);
        const CoresLinhaDespesa cores = cores_linha_despesa(l.status, t.atrasada);
        t.fundo = cores.fundo;
        t.texto = cores.texto;
        // Must stay after the reads of l above: once moved from, its dates and status can no
        // longer be relied on.
        t.linha = std::move(l);
        r.push_back(std::move(t));
    }
    return r;
}

QString texto_celula_despesa(const LinhaDespesaTela& t, ColunaDespesas coluna) {
    const LinhaPlanilha& l = t.linha;
    switch (coluna) {
        case ColunaDespesas::mes:
            // Tested before the warning sign is added, so a row without a month label shows "-"
            // alone.
            if (t.mes.isEmpty()) return TRACO;
            return t.atrasada ? QStringLiteral("⚠ ") + t.mes : t.mes;
        case ColunaDespesas::venc:
            return t.data;
        case ColunaDespesas::conta:
            return l.conta.isEmpty() ? TRACO : l.conta;
        case ColunaDespesas::categoria:
            return l.categoria.isEmpty() ? TRACO : l.categoria;
        case ColunaDespesas::descricao:
            // A formula made of blanks counts as none and gets no "ƒ ".
            return l.formula.trimmed().isEmpty() ? l.descricao : QStringLiteral("ƒ ") + l.descricao;
        case ColunaDespesas::valor:
            return dinheiro(l.valor);
        case ColunaDespesas::status:
            return l.status;
        case ColunaDespesas::quem_pagou:
            return l.quem_pagou.isEmpty() ? TRACO : l.quem_pagou;
        case ColunaDespesas::ok:
            return t.ok;
    }
    // Reached just for a value outside the enum. The switch has no default, which lets compilers
    // that check enum switches warn when a new column has no case.
    return QString();
}

QString texto_filtro_despesa(const LinhaDespesaTela& t, ColunaDespesas coluna) {
    const LinhaPlanilha& l = t.linha;
    switch (coluna) {
        case ColunaDespesas::mes:
            // Leaves out the "⚠ " of the cell text, so late and settled rows of one month fall
            // under the same filter choice.
            return t.mes.isEmpty() ? QStringLiteral("(sem data)") : t.mes;
        case ColunaDespesas::conta:
            return l.conta.isEmpty() ? QStringLiteral("(sem conta)") : l.conta;
        case ColunaDespesas::categoria:
            return l.categoria.isEmpty() ? QStringLiteral("(sem categoria)") : l.categoria;
        case ColunaDespesas::status:
            return l.status;
        default:
            return texto_celula_despesa(t, coluna);
    }
}

// ---- period ----

std::pair<QString, QString> periodo_padrao(const QDate& hoje) {
    const QDate inicio(hoje.year(), hoje.month(), 1);
    // Going from day 1 to the next month and back one day finds the last day whatever the month's
    // length: February 2028 gives 01/03/2028, then 29/02/2028.
    const QDate fim = inicio.addMonths(1).addDays(-1);
    const QString formato = QStringLiteral("dd/MM/yyyy");
    return {inicio.toString(formato), fim.toString(formato)};
}

namespace {

// Blank text returns an empty bound, meaning unbounded. A text that fails to convert and one that
// converts to an invalid date both fall through to the same error, which names the box by
// `rotulo`.
QString iso_do_campo(const QString& texto, const QString& rotulo) {
    const QString t = texto.trimmed();
    if (t.isEmpty()) return QString();
    try {
        const QString iso = data_br_para_iso(t);
        if (ler_data_iso(iso).isValid()) return iso;
    } catch (const ErroConversao&) {
        // Reported below in the person's terms.
    }
    // The two-argument arg() replaces both markers in one pass, so a "%1" typed by the person is
    // shown as typed.
    throw Erro(QStringLiteral("A data de \"%1\" não é válida: %2. Digite como DD/MM/AAAA, por exemplo 01/06/2026.")
                   .arg(rotulo, t));
}

}  // namespace

PeriodoPlanilha ler_periodo(const QString& de_br, const QString& ate_br) {
    PeriodoPlanilha p;
    p.inicio_iso = iso_do_campo(de_br, QStringLiteral("Período de:"));
    p.fim_iso = iso_do_campo(ate_br, QStringLiteral("até:"));
    p.descricao = descricao_periodo(p.inicio_iso, p.fim_iso);
    return p;
}

QString descricao_periodo(const QString& inicio_iso, const QString& fim_iso) {
    // Openness is judged on the converted texts, so a bound that converts to nothing reads as
    // unbounded.
    const QString de = iso_para_br(inicio_iso);
    const QString ate = iso_para_br(fim_iso);
    if (!de.isEmpty() && !ate.isEmpty()) return de + QStringLiteral(" a ") + ate;
    if (!de.isEmpty()) return QStringLiteral("a partir de ") + de;
    if (!ate.isEmpty()) return QStringLiteral("até ") + ate;
    return QStringLiteral("Todo o período");
}

QString nome_perfil_atual(const QString& caminho_banco) {
    QString nome = QFileInfo(caminho_banco).fileName();
    const QString prefixo = QStringLiteral("financeiro_");
    if (nome.startsWith(prefixo)) nome = nome.mid(prefixo.size());
    // At most one ending is removed: "financeiro_ana.sqlite3" gives "ana", "x.db.sqlite" gives
    // "x.db", and "financeiro_.db" leaves nothing and becomes "atual".
    for (const char* fim : {".sqlite3", ".sqlite", ".db"}) {
        const QString f = QString::fromLatin1(fim);
        if (nome.endsWith(f, Qt::CaseInsensitive)) {
            nome.chop(f.size());
            break;
        }
    }
    return nome.isEmpty() ? QStringLiteral("atual") : nome;
}

QString texto_linha_periodo(const QString& descricao, const ContagemLinhas& c, const QString& perfil) {
    if (c.visiveis > 0) {
        QString t = descricao + SEPARADOR + QString::number(c.visiveis) + QStringLiteral(" linha(s)") + SEPARADOR +
                    QStringLiteral("clique no título da coluna pra filtrar");
        if (c.atrasadas > 0)
            t += SEPARADOR + QStringLiteral("⚠ ") + QString::number(c.atrasadas) +
                 QStringLiteral(" em aberto de mês já fechado");
        return t;
    }
    // With nothing visible, the period's own count tells an empty period from column filters that
    // hide its rows, because the remedy offered differs.
    if (c.linhas_periodo == 0)
        return descricao + SEPARADOR + QStringLiteral("nenhuma despesa neste período no perfil \"") + perfil +
               QStringLiteral("\". Mude o período, ou troque de perfil no menu do usuário.");
    return descricao + SEPARADOR +
           QStringLiteral("nenhuma linha bate com o filtro das colunas. Use \"Limpar filtros\".");
}

// ---- total cards ----

std::optional<QSet<QString>> contas_contadas(const std::optional<QSet<QString>>& escolha_cartao, bool conta_filtrada,
                                             const std::vector<const LinhaPlanilha*>& visiveis) {
    // An absent result means every account, whereas an empty set means none. A choice made on the
    // card wins even when it is empty, and a filtered column with no visible rows also gives an
    // empty set.
    if (escolha_cartao) return escolha_cartao;
    if (!conta_filtrada) return std::nullopt;
    QSet<QString> contas;
    for (const LinhaPlanilha* l : visiveis)
        if (!l->conta.isEmpty()) contas.insert(l->conta);
    return contas;
}

int quantidade_contadas(const std::optional<QSet<QString>>& contadas, const QStringList& todas) {
    if (!contadas) return static_cast<int>(todas.size());
    // Counts within `todas`, so a chosen name that is not in that list adds nothing and the result
    // cannot exceed the list's size.
    return static_cast<int>(
        std::count_if(todas.begin(), todas.end(), [&](const QString& c) { return contadas->contains(c); }));
}

std::array<CartaoTotal, 8> cartoes_totais(const TotaisPlanilha& totais, int contadas, int total) {
    // Colours pair with TotaisPlanilha::rotulos() by position, so reordering the labels means
    // reordering these. The loop reads eight labels and needs at least that many.
    static constexpr const char* cores[] = {"azul",        "dourado", "azul",    "verde",
                                            "cinza_claro", "roxo",    "amarelo", "laranja"};
    std::array<CartaoTotal, 8> r;
    const QStringList& rotulos = TotaisPlanilha::rotulos();
    for (int i = 0; i < 8; ++i) {
        CartaoTotal& c = r[static_cast<size_t>(i)];
        c.rotulo = rotulos[i];
        c.titulo = rotulos[i].toUpper();
        c.valor = dinheiro(totais.valor(rotulos[i]));
        c.cor = cores[i];
    }
    // Added after the upper-casing, so "de" stays in lower case: 3 of 5 accounts appends " (3 de
    // 5)  ▼", and 5 of 5 just the plain arrow.
    r[0].titulo += contadas < total ? QStringLiteral(" (%1 de %2)  ▼").arg(contadas).arg(total) : QStringLiteral("  ▾");
    return r;
}

// ---- actions ----

AlvoDoClique alvo_do_clique(const std::vector<int>& selecionadas, int clicada) {
    // With rows 7, 2 and 5 selected, a click on 5 acts on 2, 5 and 7 and keeps the selection; a
    // click on 4 acts on 4 alone and asks the screen to select it.
    if (std::find(selecionadas.begin(), selecionadas.end(), clicada) != selecionadas.end()) {
        std::vector<int> linhas = selecionadas;
        std::sort(linhas.begin(), linhas.end());
        return {false, std::move(linhas)};
    }
    return {true, {clicada}};
}

std::vector<Banco::ImpressaoDespesa> impressoes_das_linhas(const std::vector<LinhaPlanilha>& linhas) {
    std::vector<Banco::ImpressaoDespesa> r;
    QSet<qint64> vistos;
    for (const LinhaPlanilha& l : linhas) {
        for (size_t i = 0; i < l.ids.size(); ++i) {
            // The first row holding an id decides its fingerprint: if an invoice comes before a
            // plain row with the same id, the fingerprint carries no name.
            if (vistos.contains(l.ids[i])) continue;
            vistos.insert(l.ids[i]);
            Banco::ImpressaoDespesa p;
            p.id = l.ids[i];
            // Creation moments pair with ids by index; where that list is shorter, the field keeps
            // its default.
            if (i < l.criado_em.size()) p.criado_em = l.criado_em[i];
            // A plain row's description is the expense's name; an invoice's is not.
            if (!l.fatura) p.nome = l.descricao;
            r.push_back(std::move(p));
        }
    }
    return r;
}

QString titulo_pergunta_nao_vou_pagar() {
    return QStringLiteral("Passar para o mês seguinte?");
}

QString texto_pergunta_nao_vou_pagar() {
    return QStringLiteral(
        "Quer jogar essas despesas para o mês que vem?\n\n"
        "Sim: a data de vencimento vai pro mês seguinte e a linha volta a ficar Pendente.\n"
        "Não: fica marcada como \"Não vou pagar\" neste mês mesmo.");
}

QString texto_pergunta_excluir(std::size_t quantidade_ids) {
    // The count is of expense ids, not table rows, so one invoice row with 12 purchases asks about
    // 12 entries.
    if (quantidade_ids == 1) return QStringLiteral("Excluir esta linha?");
    return QStringLiteral("Excluir %1 lançamentos? (as faturas agrupadas apagam todas as compras dentro delas)")
        .arg(quantidade_ids);
}

}  // namespace ourivel
