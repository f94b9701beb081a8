/*
 * Holds the fixed lists of investment types, yield kinds and tax labels, and the rules that
 * classify a type. Type texts are first normalised, which maps older or shorter names to the
 * listed ones, and then sorted into a group. The yes/no questions, the default tax label and the
 * tax notice are answered from that group, except the Treasury test, which looks at the normalised
 * text itself. A new type therefore needs a place in the grouping, or it is treated as "Outro".
 */
#include "market/tipos_investimento.h"

namespace ourivel {

const QStringList TIPOS_INVESTIMENTO = {
    QStringLiteral("CDB"),
    QStringLiteral("Tesouro Selic / Pós-fixado"),
    QStringLiteral("Tesouro Prefixado / Pré-fixado"),
    QStringLiteral("Tesouro IPCA+ / Híbrido"),
    QStringLiteral("Ação BR"),
    QStringLiteral("Ação exterior"),
    QStringLiteral("FII"),
    QStringLiteral("ETF"),
    QStringLiteral("BDR"),
    QStringLiteral("Cripto"),
    QStringLiteral("Outro"),
};

// Defined ahead of RENTABILIDADE_TIPOS, which copies both strings while it is being initialised;
// objects in one source file are initialised in order of definition.
const QString RENTABILIDADE_TESOURO_ONLINE = QStringLiteral("Tesouro Direto online");
const QString RENTABILIDADE_COTACAO_ONLINE = QStringLiteral("Cotação online");

const QStringList RENTABILIDADE_TIPOS = {
    QStringLiteral("% do CDI"),   QStringLiteral("% ao ano"),   QStringLiteral("% ao mês"),
    RENTABILIDADE_TESOURO_ONLINE, RENTABILIDADE_COTACAO_ONLINE, QStringLiteral("Manual"),
};

const QStringList RENTABILIDADE_TIPOS_CDB = {
    QStringLiteral("% do CDI"),
    QStringLiteral("% ao ano"),
    QStringLiteral("% ao mês"),
    QStringLiteral("Manual"),
};

// tributacao_padrao_por_tipo picks its label by position, so inserting or reordering entries
// changes the tax label given to a type.
const QStringList TIPOS_TRIBUTACAO_INVEST = {
    QStringLiteral("Renda fixa com IR regressivo e IOF"),
    QStringLiteral("Renda variável - ações/ETF/BDR"),
    QStringLiteral("FII - rendimentos geralmente isentos; venda tributável"),
    QStringLiteral("Cripto - revisar regra vigente"),
    QStringLiteral("Isento/Não tributável"),
    QStringLiteral("Manual/Revisar contador"),
};

namespace {

enum class Grupo { RendaFixa, Fii, Acoes, Bdr, Exterior, Cripto, Outro };

Grupo grupo_do_tipo(const QString& tipo) {
    const QString t = normalizar_tipo_investimento(tipo);
    // The prefix takes in the three listed Treasury types and also any other text beginning with
    // "Tesouro".
    if (t == QLatin1String("CDB") || t.startsWith(QLatin1String("Tesouro"))) return Grupo::RendaFixa;
    if (t == QLatin1String("FII")) return Grupo::Fii;
    if (t == QStringLiteral("Ação BR") || t == QLatin1String("ETF")) return Grupo::Acoes;
    if (t == QLatin1String("BDR")) return Grupo::Bdr;
    if (t == QStringLiteral("Ação exterior")) return Grupo::Exterior;
    if (t == QLatin1String("Cripto")) return Grupo::Cripto;
    return Grupo::Outro;
}

}  // namespace

// Comparison is case-sensitive and an unknown text comes back only trimmed: " FIIs " gives "FII",
// but "fii" stays "fii" and falls into the "Outro" group. Normalising a result again changes
// nothing, so callers may pass either form.
QString normalizar_tipo_investimento(const QString& tipo) {
    const QString t = tipo.trimmed();
    if (t.isEmpty() || t == QLatin1String("Outros")) return QStringLiteral("Outro");
    if (t == QStringLiteral("Ação") || t == QLatin1String("Acao")) return QStringLiteral("Ação BR");
    if (t == QLatin1String("FIIs")) return QStringLiteral("FII");
    if (t == QLatin1String("Tesouro Direto")) return QStringLiteral("Tesouro Selic / Pós-fixado");
    return t;
}

bool tipo_tesouro(const QString& tipo) {
    return normalizar_tipo_investimento(tipo).startsWith(QLatin1String("Tesouro"));
}

bool tipo_renda_fixa(const QString& tipo) {
    return grupo_do_tipo(tipo) == Grupo::RendaFixa;
}

// "Outro" is neither fixed nor variable income, so a false here does not mean that tipo_renda_fixa
// is true.
bool tipo_renda_variavel(const QString& tipo) {
    const Grupo g = grupo_do_tipo(tipo);
    return g != Grupo::RendaFixa && g != Grupo::Outro;
}

// Narrower than variable income: "Ação exterior" and "Cripto" are left out, while an ETF counts
// through the group it shares with "Ação BR".
bool tipo_listado_b3(const QString& tipo) {
    const Grupo g = grupo_do_tipo(tipo);
    return g == Grupo::Acoes || g == Grupo::Fii || g == Grupo::Bdr;
}

QString tributacao_padrao_por_tipo(const QString& tipo) {
    switch (grupo_do_tipo(tipo)) {
        case Grupo::RendaFixa:
            return TIPOS_TRIBUTACAO_INVEST[0];
        case Grupo::Fii:
            return TIPOS_TRIBUTACAO_INVEST[2];
        case Grupo::Acoes:
        case Grupo::Bdr:
        case Grupo::Exterior:
            return TIPOS_TRIBUTACAO_INVEST[1];
        case Grupo::Cripto:
            return TIPOS_TRIBUTACAO_INVEST[3];
        // Leaves the switch for the last label, the one for manual handling, so unknown types are
        // never given a specific tax rule.
        case Grupo::Outro:
            break;
    }
    return TIPOS_TRIBUTACAO_INVEST[5];
}

QString aviso_tributario_investimento(const QString& tipo) {
    switch (grupo_do_tipo(tipo)) {
        case Grupo::RendaFixa:
            return QStringLiteral(
                "Estimativa: valor bruto, IOF regressivo até 30 dias e IR regressivo sobre o rendimento. "
                "Conferir informe da corretora antes de declarar.");
        case Grupo::Fii:
            return QStringLiteral(
                "FII: rendimento pode ser isento quando cumprir regras; lucro na venda é tributável. "
                "Conferir informe e notas de corretagem.");
        // BDRs share the tax label of shares but have a notice of their own, which is why they
        // form a separate group.
        case Grupo::Bdr:
            return QStringLiteral(
                "BDR: cotação em R$; dividendos/ganhos podem ter regras específicas. "
                "Conferir informe da corretora, câmbio e contador.");
        case Grupo::Acoes:
            return QStringLiteral(
                "Renda variável: imposto depende de venda, lucro/prejuízo, limite mensal, compensação e DARF. "
                "Conferir notas.");
        case Grupo::Exterior:
            return QStringLiteral(
                "Ativo exterior: valor convertido para R$ quando possível; imposto/câmbio precisam ser revisados "
                "com informe oficial.");
        case Grupo::Cripto:
            return QStringLiteral(
                "Cripto: imposto depende do total vendido no mês e regra vigente. Revisar antes de declarar.");
        case Grupo::Outro:
            break;
    }
    return QStringLiteral("Controle informativo. Revisar antes de declarar.");
}

}  // namespace ourivel
