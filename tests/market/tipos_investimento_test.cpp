/*
 * Runs two tables of investment type names through the type functions and compares each answer
 * with a fixed expectation. The first table covers how a name is normalised; the second asks each
 * name for its groups, its default tax class and the start of its warning. Both mix names of the
 * vocabulary, variants that map to them and names it does not know. The tests share no state and
 * can run in either order.
 */
#include "market/tipos_investimento.h"

#include "apoio/impressao_qt.h"

#include <gtest/gtest.h>

using namespace ourivel;

namespace {

TEST(TiposInvestimento, Normalizacao) {
    const struct {
        const char* nome;
        const char* tipo;
        const char* esperado;
    } casos[] = {
        {"FIIs com brancos", "  FIIs ", "FII"},
        {"vazio", "   ", "Outro"},
        {"Outros", "Outros", "Outro"},
        {"Ação", "Ação", "Ação BR"},
        {"Acao", "Acao", "Ação BR"},
        {"Tesouro Direto", "Tesouro Direto", "Tesouro Selic / Pós-fixado"},
        {"fora do vocabulário", "Poupança", "Poupança"},
        {"atual", "Cripto", "Cripto"},
    };
    // Blank text becomes "Outro", but an unknown name such as "Poupança" comes back unchanged
    // instead of being replaced.
    for (const auto& caso : casos)
        EXPECT_EQ(normalizar_tipo_investimento(QString::fromUtf8(caso.tipo)), QString::fromUtf8(caso.esperado))
            << caso.nome;
}

TEST(TiposInvestimento, GruposClassesEAvisos) {
    const struct {
        const char* tipo;
        bool fixa, variavel, b3;
        int classe;  // index into TIPOS_TRIBUTACAO_INVEST
        const char* inicio_aviso;
    } casos[] = {
        {"CDB", true, false, false, 0, "Estimativa: valor bruto"},
        {"Tesouro Selic / Pós-fixado", true, false, false, 0, "Estimativa: valor bruto"},
        {"Tesouro Direto", true, false, false, 0, "Estimativa: valor bruto"},
        {"Tesouro IPCA+ / Híbrido", true, false, false, 0, "Estimativa: valor bruto"},
        {"Ação BR", false, true, true, 1, "Renda variável:"},
        {"Acao", false, true, true, 1, "Renda variável:"},
        {"ETF", false, true, true, 1, "Renda variável:"},
        {"BDR", false, true, true, 1, "BDR: cotação em R$"},
        {"Ação exterior", false, true, false, 1, "Ativo exterior:"},
        {"FIIs", false, true, true, 2, "FII: rendimento"},
        {"Cripto", false, true, false, 3, "Cripto: imposto"},
        {"Outro", false, false, false, 5, "Controle informativo."},
        {"Poupança", false, false, false, 5, "Controle informativo."},
    };
    for (const auto& caso : casos) {
        // The functions get the name as written, not normalised first: "Acao" must be answered
        // like "Ação BR", and "Poupança" like "Outro".
        const QString tipo = QString::fromUtf8(caso.tipo);
        EXPECT_EQ(tipo_renda_fixa(tipo), caso.fixa) << caso.tipo;
        EXPECT_EQ(tipo_renda_variavel(tipo), caso.variavel) << caso.tipo;
        EXPECT_EQ(tipo_listado_b3(tipo), caso.b3) << caso.tipo;
        // The expected class is a position, so reordering TIPOS_TRIBUTACAO_INVEST means changing
        // the numbers in this table.
        EXPECT_EQ(tributacao_padrao_por_tipo(tipo), TIPOS_TRIBUTACAO_INVEST[caso.classe]) << caso.tipo;
        EXPECT_TRUE(aviso_tributario_investimento(tipo).startsWith(QString::fromUtf8(caso.inicio_aviso))) << caso.tipo;
    }
    EXPECT_EQ(TIPOS_INVESTIMENTO.size(), 11);
    EXPECT_EQ(TIPOS_INVESTIMENTO.front(), QStringLiteral("CDB"));
    EXPECT_EQ(TIPOS_INVESTIMENTO.back(), QStringLiteral("Outro"));
}

}  // namespace
