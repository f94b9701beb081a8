/*
 * Checks the formula evaluator by itself, on balances given in code instead of rows in a database.
 * montar_contexto turns accounts into an ordered set of normalised names and values, and avaliar
 * reads a formula against it, giving a number rounded to cents, no value for blank text, or an
 * Erro. The larger groups of cases sit in tables and share contexto_padrao, so changing a balance
 * there changes expected values in several tests. Refusals are compared by their full message
 * through mensagem_de.
 */
#include "store/formula.h"

#include "common/erro.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace ourivel;

namespace {

// Balances in the order they were stored; the total is 4000.00001, so the
// total words round to whole amounts, and "Troco" is small enough that its
// shortest text would be written in exponent form.
ContextoFormulas contexto_padrao() {
    // Two names contain "nubank", so a search by part of a name has to choose, and the first one
    // stored wins. "Cartão  Reserva" has two blanks inside and a negative balance, to exercise
    // both name normalising and signs after an operator.
    return formula::montar_contexto({
        {QStringLiteral("Ana - Nubank"), 2000.0},
        {QStringLiteral("Poupança"), 1750.0},
        {QStringLiteral("Bruno - Nubank"), 500.0},
        {QStringLiteral("Cartão  Reserva"), -250.0},
        {QStringLiteral("Troco"), 0.00001},
    });
}

// Turns every outcome into text, so a formula that should fail but does not shows its value in the
// test's message. Only Erro is caught; another exception still fails the test.
QString mensagem_de(const QString& texto, const ContextoFormulas& contexto) {
    try {
        const auto valor = formula::avaliar(texto, contexto);
        // QString::number keeps six significant digits by default, which is why 999999999999.99 is
        // expected as 1e+12 further down.
        return QStringLiteral("sem erro: ") + (valor ? QString::number(*valor) : QStringLiteral("vazio"));
    } catch (const Erro& e) {
        return e.mensagem();
    }
}

const QString CALCULO = QStringLiteral("Não consegui calcular essa fórmula.");
const QString INVALIDA = QStringLiteral("Fórmula inválida: use apenas números, contas, + - * / ( ) e %.");
const QString DIVISAO = QStringLiteral("Divisão por zero na fórmula.");
const QString FORA_DO_LIMITE = QStringLiteral("Valor fora do limite aceito.");

}  // namespace

TEST(ContextoFormulas, NomesNormalizadosNaOrdemComOsTotaisNoFim) {
    // Added in the same order as the accounts because floating-point sums can differ in their last
    // bits when the order changes, and the contexts are compared with ==.
    const double total = 2000.0 + 1750.0 + 500.0 - 250.0 + 0.00001;  // summed in storage order
    const ContextoFormulas esperado{
        {"ana - nubank", 2000.0}, {"poupanca", 1750.0}, {"bruno - nubank", 500.0}, {"cartao reserva", -250.0},
        {"troco", 0.00001},       {"saldo", total},     {"saldos", total},         {"naconta", total},
    };
    EXPECT_EQ(contexto_padrao(), esperado);
}

TEST(ContextoFormulas, SeComportaComoMapa) {
    // A total word used as an account name keeps the account's place with the
    // total as value; a name normalising like an earlier one overwrites it there.
    const ContextoFormulas contexto = formula::montar_contexto({
        {QStringLiteral("Saldo"), 10.0},
        {QStringLiteral("Zé"), 1.0},
        {QStringLiteral("  ZÉ "), 2.0},
    });
    // The total is 10 + 1 + 2 = 13: the overwritten "Zé" still counts in it, although only the
    // value 2 stays under "ze". "saldo" keeps the first place but loses its own 10.
    const ContextoFormulas esperado{{"saldo", 13.0}, {"ze", 2.0}, {"saldos", 13.0}, {"naconta", 13.0}};
    EXPECT_EQ(contexto, esperado);
}

TEST(AvaliarFormula, Valores) {
    const struct {
        const char* nome;
        // A comma makes the dots before it group marks, so 1.200,00 is 1200, while 1.200 alone is
        // 1.2 and gives 351.20 with 350 added. Part of a name is enough inside conta(), and the
        // first match in storage order is used: "nubank" gives Ana's 2000, not Bruno's 500.
        const char* formula;
        // Results are rounded to cents: 4000.00001 * 0.155 gives 620.00. Exact ties go to the even
        // cent, so 0.125 becomes 0.12 and 0.375 becomes 0.38. 2.675 has no exact double and is
        // held slightly below the tie, hence 2.67.
        double esperado;
    } casos[] = {
        {"percentual do total com vírgula", "=saldo*15,5%", 620.00},
        {"conta pelo nome exato", "=conta('Ana - Nubank')*0,155", 310.00},
        {"conta pelo trecho do nome, a primeira na ordem", "=conta(\"nubank\")", 2000.00},
        {"conta com maiúsculas e brancos na chamada", "=CONTA ( 'bruno - NUBANK' ) + 1", 501.00},
        {"nome entre aspas sem conta()", "='Bruno - Nubank'/2", 250.00},
        {"palavra sem acento nomeia a conta", "=poupanca*2", 3500.00},
        {"palavra com acento e maiúscula", "=Poupança*2", 3500.00},
        {"palavra com brancos internos", "=cartão   reserva+300", 50.00},
        {"valor negativo depois de um operador", "=2*cartao reserva", -500.00},
        {"valor negativo com sinal unário", "=-cartao reserva", 250.00},
        {"percentual de uma palavra", "=saldo%", 40.00},
        {"na conta com branco", "=na conta*10%", 400.00},
        {"saldos", "=saldos/4", 1000.00},
        {"saldo muito pequeno em notação fixa", "=troco*100000", 1.00},
        {"número agrupado brasileiro", "=1.200,00+350", 1550.00},
        {"ponto sem vírgula é decimal", "=1.200+350", 351.20},
        {"vários grupos", "=1.234.567,89", 1234567.89},
        {"sem sinal de igual e com brancos", "  1 + 1 ", 2.00},
        {"igual seguido de branco", "= 5", 5.00},
        {"precedência", "=2+3*4-6/3", 12.00},
        {"parênteses", "=(2+3)*4", 20.00},
        {"menos de menos", "=2--3", 5.00},
        {"unários encadeados", "=-+-(2-5)", -3.00},
        {"decimal sem parte inteira", "=.5*4", 2.00},
        {"dízima arredondada", "=1/3", 0.33},
        {"empate vai para o centavo par, abaixo", "=0,125", 0.12},
        {"empate vai para o centavo par, acima", "=0,375", 0.38},
        {"2,675 fica abaixo do empate", "=2,675", 2.67},
    };
    const ContextoFormulas contexto = contexto_padrao();
    for (const auto& caso : casos) {
        std::optional<double> valor;
        try {
            valor = formula::avaliar(QString::fromUtf8(caso.formula), contexto);
        } catch (const Erro& e) {
            ADD_FAILURE() << caso.nome << ": " << e.what();
            // Goes on to the next case, because the ASSERT_TRUE below would leave the whole test
            // with the empty value.
            continue;
        }
        ASSERT_TRUE(valor.has_value()) << caso.nome;
        EXPECT_DOUBLE_EQ(*valor, caso.esperado) << caso.nome;
    }
}

// Which message wins is part of the contract. "=10/0 3" must report bad syntax, so a division by
// zero may only be reported once the whole text has been read. "=5e3" names the unknown word e3,
// while "=2saldo", whose word is known, is a plain calculation error.
TEST(AvaliarFormula, Erros) {
    const struct {
        const char* nome;
        const char* formula;
        // Unknown words and accounts are quoted as typed, with case and accents, not in their
        // normalised form. A bare word ends at a hyphen, so "Ana - Nubank" without quotes is
        // reported as 'Ana'.
        QString mensagem;
    } casos[] = {
        {"divisão por zero", "=10/0", DIVISAO},
        {"divisão por expressão nula", "=10/(5-5)", DIVISAO},
        {"texto malformado vence a divisão por zero", "=10/0 3", CALCULO},
        {"potência", "=2**3", CALCULO},
        {"divisão inteira", "=2//3", CALCULO},
        {"circunflexo", "=2^3", INVALIDA},
        {"ponto e vírgula", "=1;2", INVALIDA},
        {"igual sozinho", "=", INVALIDA},
        {"aspa sem par", "=5+'", INVALIDA},
        {"palavra desconhecida", "=abc", QStringLiteral("Não reconheci 'abc' na fórmula.")},
        {"palavra escrita como veio", "=Zé*2", QStringLiteral("Não reconheci 'Zé' na fórmula.")},
        {"palavra para no hífen", "=Ana - Nubank*2", QStringLiteral("Não reconheci 'Ana' na fórmula.")},
        {"palavra com dígitos", "=saldo2", QStringLiteral("Não reconheci 'saldo2' na fórmula.")},
        {"expoente não é número", "=5e3", QStringLiteral("Não reconheci 'e3' na fórmula.")},
        {"conta inexistente", "=conta('ZÉ Ninguém')", QStringLiteral("Conta não encontrada na fórmula: ZÉ Ninguém")},
        {"conta vazia", "=conta('')", QStringLiteral("Conta não encontrada na fórmula: ")},
        {"nome entre aspas inexistente", "=\"Itaú\"+1", QStringLiteral("Conta não encontrada na fórmula: Itaú")},
        {"números lado a lado", "=2 3", CALCULO},
        {"número colado a uma palavra", "=2saldo", CALCULO},
        {"dois pontos", "=1.2.3", CALCULO},
        {"vírgulas que viram dois pontos", "=1,5,5", CALCULO},
        {"parênteses vazios", "=()", CALCULO},
        {"parêntese sem fechar", "=(2", CALCULO},
        {"parêntese sem abrir", "=2)", CALCULO},
        {"parênteses lado a lado", "=(1)(2)", CALCULO},
        {"ponto sozinho", "=.", CALCULO},
        {"operador no fim", "=2+", CALCULO},
    };
    const ContextoFormulas contexto = contexto_padrao();
    for (const auto& caso : casos)
        EXPECT_EQ(mensagem_de(QString::fromUtf8(caso.formula), contexto), caso.mensagem) << caso.nome;
}

// Blank text means that there is no formula, unlike a lone "=", which is refused in the table
// above.
TEST(AvaliarFormula, VaziaNaoTemValorNemErro) {
    for (const char* texto : {"", "   ", "\t"}) EXPECT_FALSE(formula::avaliar(texto, {}).has_value()) << texto;
}

TEST(AvaliarFormula, ResultadoNuloSemSinal) {
    const auto valor = formula::avaliar(QStringLiteral("=-0,001"), {});
    ASSERT_TRUE(valor.has_value());
    EXPECT_EQ(*valor, 0.0);
    // -0.001 rounds to a negative zero, which compares equal to 0.0, so only the sign bit shows
    // whether the sign was dropped.
    EXPECT_FALSE(std::signbit(*valor));
}

TEST(AvaliarFormula, LimitesDeTamanhoEProfundidade) {
    // "=1+1+...+1" with exactly the longest accepted length, then one more.
    QString longa = QStringLiteral("=1");
    while (longa.size() < formula::TAMANHO_MAXIMO) longa += QStringLiteral("+1");
    // The text starts with two characters and grows by two, so it can land on the limit only if
    // the limit is even.
    ASSERT_EQ(longa.size(), formula::TAMANHO_MAXIMO);
    // 500 ones at two characters each, the equals sign included, make 1000 characters.
    EXPECT_EQ(formula::avaliar(longa, {}), 500.0);
    // The added digit only turns the last term into 11, which is valid arithmetic worth 510; the
    // length alone causes the refusal.
    EXPECT_EQ(mensagem_de(longa + QStringLiteral("1"), {}), CALCULO);

    const auto aninhada = [](int n) {
        // Takes 2n + 2 characters, which must fit within TAMANHO_MAXIMO: both limits give the same
        // message, so a longer text would no longer test the depth.
        return QStringLiteral("=") + QString(n, u'(') + QStringLiteral("7") + QString(n, u')');
    };
    EXPECT_EQ(formula::avaliar(aninhada(formula::PROFUNDIDADE_MAXIMA), {}), 7.0);
    EXPECT_EQ(mensagem_de(aninhada(formula::PROFUNDIDADE_MAXIMA + 1), {}), CALCULO);

    // Long runs of unary signs stay within the length limit and need no recursion.
    EXPECT_EQ(formula::avaliar(QStringLiteral("=") + QString(998, u'-') + QStringLiteral("5"), {}), 5.0);
}

// Amounts of one trillion reais or more are refused like typed ones: the value,
// not the numbers on the way to it, and anything too large for a double.
TEST(AvaliarFormula, ValorDeUmTrilhaoOuMaisForaDoLimite) {
    // About 1e200, which a double can hold, while the product of two such numbers passes the
    // largest double, near 1.8e308, and becomes infinite.
    const QString noves = QString(200, u'9');
    // The limit applies after rounding, so 999999999999.996 is refused as one trillion, and it
    // holds for both signs. Steps on the way may exceed it: 2000000000000/4 ends at 5e+11.
    // Infinity minus infinity is not a number and compares false with any limit, so it needs a
    // check of its own.
    const struct {
        const char* nome;
        QString formula;
        QString esperado;
    } casos[] = {
        {"logo abaixo do limite", QStringLiteral("=999.999.999.999,99"), QStringLiteral("sem erro: 1e+12")},
        {"um trilhão", QStringLiteral("=1.000.000.000.000,00"), FORA_DO_LIMITE},
        {"menos um trilhão", QStringLiteral("=-1000000000000"), FORA_DO_LIMITE},
        {"arredondado para um trilhão", QStringLiteral("=999999999999,996"), FORA_DO_LIMITE},
        {"multiplicando o saldo", QStringLiteral("=saldo*1000000000"), FORA_DO_LIMITE},
        {"passo maior que o limite, valor dentro", QStringLiteral("=2000000000000/4"),
         QStringLiteral("sem erro: 5e+11")},
        {"número grande demais para um double", QStringLiteral("=") + QString(400, u'9'), FORA_DO_LIMITE},
        {"produto infinito", QStringLiteral("=") + noves + u'*' + noves, FORA_DO_LIMITE},
        {"infinito menos infinito", QStringLiteral("=") + noves + u'*' + noves + u'-' + noves + u'*' + noves,
         FORA_DO_LIMITE},
    };
    const ContextoFormulas contexto = contexto_padrao();
    for (const auto& caso : casos) EXPECT_EQ(mensagem_de(caso.formula, contexto), caso.esperado) << caso.nome;
}
