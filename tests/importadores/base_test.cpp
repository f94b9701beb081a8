/*
 * Checks the ground rules shared by the importers: reading Brazilian money text, taking instalment
 * suffixes off titles, cleaning text, deriving duplicate and group keys, and accepting or refusing
 * a file. Most tests walk a table whose first column names the row, so a failure says which rule
 * broke. The pieces build on one another: sanitizar yields a display text and a key text, and
 * completar_lancamento turns the key text into the ids that the digest test pins. File refusals
 * are compared by their full Portuguese message or its fixed beginning, so rewording a message
 * breaks a test here. The tests share no state; those that write files use a temporary folder of
 * their own.
 */
#include "importadores/base.h"

#include "importadores/apoio_testes.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cmath>

using namespace ourivel::importadores;
using ourivel::importadores::testes::escrever;
using ourivel::importadores::testes::mensagem_de;
namespace testes = ourivel::importadores::testes;

namespace {

// Gives a std::string, so that EXPECT_EQ against a const char* compares the characters and prints
// both sides readably.
std::string s(const QString& t) {
    return t.toStdString();
}

}  // namespace

// Numbers already typed pass through unchanged, while text follows the Brazilian form. A comma
// makes dots thousands separators: "R$ 1.234,56" is 1234.56. Without a comma one dot is a decimal
// point, so "1.387" is 1.387 and not 1387, and several dots, as in "1.234.567", are refused and
// read as 0.
TEST(ParseValorBrl, FormasBrasileirasENumerosProntos) {
    const struct {
        const char* nome;
        QVariant valor;
        double esperado;
    } casos[] = {
        {"vírgula decimal", QStringLiteral("120,50"), 120.5},
        {"negativo com espaço e milhar", QStringLiteral("- 1.250,75"), -1250.75},
        {"número pronto", QVariant(1060), 1060.0},
        {"real pronto", QVariant(-3.25), -3.25},
        {"com R$", QStringLiteral("R$ 1.234,56"), 1234.56},
        {"menos antes do R$", QStringLiteral("-R$ 23,40"), -23.4},
        {"só pontos, um: ponto decimal", QStringLiteral("1.387"), 1.387},
        {"só pontos, vários", QStringLiteral("1.234.567"), 0.0},
        {"palavra", QStringLiteral("abc"), 0.0},
        {"vazio", QString(), 0.0},
        {"ausente", QVariant(), 0.0},
        {"mais explícito", QStringLiteral("+5,00"), 5.0},
        {"espaço duro no meio", QStringLiteral("R$\u00a01.000,00"), 1000.0},
        {"ponto antes dos dígitos", QStringLiteral(",5"), 0.5},
    };
    for (const auto& caso : casos) EXPECT_DOUBLE_EQ(parse_valor_brl(caso.valor), caso.esperado) << caso.nome;
}

// The two readers differ in how they report refusal: parse_valor_brl falls back to 0, while
// ler_valor_brl returns an empty optional, which lets a caller tell unreadable text from a real
// zero. Both are checked on the same texts so that the two cannot drift apart.
TEST(ParseValorBrl, GramaticaEstritaRecusaFormasDeProgramacao) {
    // Text a float parser would take: none of it is money in a bank file.
    for (const char* texto :
         {"nan", "NaN", "inf", "-infinity", "1e5", "1E5", "0x10", "1_000", "١٢", "1,2,3", "--", "."}) {
        EXPECT_EQ(parse_valor_brl(QString::fromUtf8(texto)), 0.0) << texto;
        EXPECT_FALSE(ler_valor_brl(QString::fromUtf8(texto)).has_value()) << texto;
    }
    // Blank text counts as a zero that was read, not as a refusal: an empty optional would not
    // compare equal to 0.0.
    EXPECT_EQ(ler_valor_brl(QStringLiteral("  ")), 0.0);
    // 0.0 == -0.0 holds, so the sign bit has to be looked at directly. It matters because the key
    // recipe writes the sign: -0.0 enters the joined text as "-0.00" and would give another id.
    EXPECT_FALSE(std::signbit(parse_valor_brl(QStringLiteral("0,00"))));
}

// A suffix counts when a separator precedes it, the current number is from 1 up to the total, and
// the total is from 2 to 999. Otherwise the title stays whole with 1 of 1: "Loja - 24/7" fails
// because 24 is above 7, "Posto 24/7" because it has no separator. A title that is nothing but the
// suffix, "- 2/3", keeps its text so as not to become empty, yet still yields 2 of 3.
TEST(ExtrairParcela, SufixosDosBancos) {
    const struct {
        const char* nome;
        const char* titulo;
        const char* limpo;
        int atual;
        int total;
    } casos[] = {
        {"Parcela n/m", "Loja Centro - Parcela 2/3", "Loja Centro", 2, 3},
        {"só o último hífen", "Mercado Bom - App - 3/3", "Mercado Bom - App", 3, 3},
        {"sem separador", "Posto 24/7", "Posto 24/7", 1, 1},
        {"atual acima do total", "Loja - 24/7", "Loja - 24/7", 1, 1},
        {"total abaixo de 2", "Compra - 1/1", "Compra - 1/1", 1, 1},
        {"travessão, parc. e 'de'", "Curso \u2013 parc. 2 de 12", "Curso", 2, 12},
        {"barra vertical e p", "Academia | P3/10", "Academia", 3, 10},
        {"maiúsculas", "LOJA - PARCELA 10/10", "LOJA", 10, 10},
        {"parcela zero", "Loja - 0/3", "Loja - 0/3", 1, 1},
        {"só o sufixo", "- 2/3", "- 2/3", 2, 3},
        {"espaços nas pontas", "  Loja - 1/2  ", "Loja", 1, 2},
        {"quatro dígitos não", "Loja - 1/1000", "Loja - 1/1000", 1, 1},
        {"'de' sem espaços não", "Loja - 2de3", "Loja - 2de3", 1, 1},
    };
    for (const auto& caso : casos) {
        const Parcela p = extrair_parcela(QString::fromUtf8(caso.titulo));
        EXPECT_EQ(s(p.titulo), caso.limpo) << caso.nome;
        EXPECT_EQ(p.atual, caso.atual) << caso.nome;
        EXPECT_EQ(p.total, caso.total) << caso.nome;
    }
}

// Each row gives the display text and the key text, which part ways at hard spaces and line
// breaks: the display turns them into a space, the key drops them. "Mercado \n Central" thus shows
// one space but keeps the two ordinary ones in its key. A leading =, @ or + gets an apostrophe, as
// does a lone hyphen, while a negative amount such as "-12,50" stays as it is. Trimming comes
// before that check, so " =1+1" is caught too.
TEST(SanitizarTexto, FormulasCorteECaracteresInvisiveis) {
    const struct {
        const char* nome;
        QString entrada;
        QString texto;
        QString chave;
    } casos[] = {
        {"fórmula", "=SOMA(A1)", "'=SOMA(A1)", "'=SOMA(A1)"},
        {"valor negativo não", "-12,50", "-12,50", "-12,50"},
        {"negativo com espaço não", "- 1.250,75", "- 1.250,75", "- 1.250,75"},
        {"arroba", "@loja", "'@loja", "'@loja"},
        {"mais", "+55 11", "'+55 11", "'+55 11"},
        {"hífen sozinho", "-", "'-", "'-"},
        {"espaço duro separa na exibição", "Mercado\u00a0Central", "Mercado Central", "MercadoCentral"},
        {"quebra de linha", "Mercado\r\nCentral", "Mercado Central", "MercadoCentral"},
        {"espaços e quebra viram um", "Mercado \n Central", "Mercado Central", "Mercado  Central"},
        {"espaços comuns ficam", "Loja  X", "Loja  X", "Loja  X"},
        {"tabulação fica", "a\tb", "a\tb", "a\tb"},
        {"invisível de largura zero some", "Pa\u200bdaria", "Padaria", "Padaria"},
        {"controle some", QString("a") + QChar(0x07) + "b", "ab", "ab"},
        {"pontas aparadas", "  x  ", "x", "x"},
        {"fórmula depois de aparar", " =1+1", "'=1+1", "'=1+1"},
        {"emoji fica inteiro", "Café \U0001F600", "Café \U0001F600", "Café \U0001F600"},
    };
    for (const auto& caso : casos) {
        const TextoSanitizado t = sanitizar(caso.entrada);
        EXPECT_EQ(t.texto, caso.texto) << caso.nome;
        EXPECT_EQ(t.chave, caso.chave) << caso.nome;
        // The short form must agree with the display half of sanitizar, since both are given the
        // same input.
        EXPECT_EQ(sanitizar_texto(caso.entrada), caso.texto) << caso.nome;
    }
    EXPECT_EQ(sanitizar_texto(QVariant()), QString());
    // 300 characters is the limit when the caller gives none.
    EXPECT_EQ(sanitizar_texto(QString(400, u'a')).size(), 300);
    // The apostrophe counts towards the limit: "=abc" becomes "'=abc" and is then cut to three
    // characters. Cutting first would give "'=ab", one too long.
    EXPECT_EQ(sanitizar_texto(QStringLiteral("=abc"), 3), QStringLiteral("'=a"));
    // A character outside the basic plane counts once and is never split.
    const QString emojis = QString(3, u'x') + QStringLiteral("\U0001F600\U0001F600");
    // The input has five characters in seven UTF-16 units. A limit of 4 keeps three x and one
    // emoji, five units; cutting at four units would leave half a surrogate pair.
    EXPECT_EQ(sanitizar_texto(emojis, 4), QStringLiteral("xxx\U0001F600"));
}

// The text is trimmed before its length is judged, and digits of other scripts do not count even
// when there are four of them.
TEST(UltimosDigitos, QuatroDigitosExatos) {
    const struct {
        const char* nome;
        QVariant valor;
        bool esperado;
    } casos[] = {
        {"quatro", QStringLiteral("0113"), true},
        {"com espaços", QStringLiteral(" 0113 "), true},
        {"três", QStringLiteral("113"), false},
        {"cinco", QStringLiteral("01134"), false},
        {"banco", QStringLiteral("Nubank"), false},
        {"vazio", QString(), false},
        {"ausente", QVariant(), false},
        {"dígitos de outra escrita", QStringLiteral("١٢٣٤"), false},
    };
    for (const auto& caso : casos) EXPECT_EQ(eh_ultimos_digitos_validos(caso.valor), caso.esperado) << caso.nome;
}

// These digests are constants because the ids identify rows imported earlier: a change of field
// order, separator, case folding or amount format would make an old row look new. The amount
// enters with two decimals, so 0.005000001 becomes "0.01". The import id has 24 hexadecimal digits
// and the group id 12.
TEST(Chaves, ReceitaDeDuplicataEGrupo) {
    // Expected digests computed outside the program, with Python's hashlib, on
    // the joined texts shown.
    // "nubank_csv||padaria estrela|2026-08-23|120.50|1|1"
    EXPECT_EQ(gerar_origem_import_id("nubank_csv", "", "Padaria Estrela", "2026-08-23", 120.5, 1, 1),
              "ddb2e8a62f543b6a0a457b82");
    // Case and inner spacing of the description and the source tag do not matter.
    EXPECT_EQ(gerar_origem_import_id(" NUBANK_csv ", "", "  padaria   ESTRELA ", "2026-08-23", 120.5, 1, 1),
              "ddb2e8a62f543b6a0a457b82");
    // "x|0113|loja|2026-01-02|-1387.03|2|10"
    EXPECT_EQ(gerar_origem_import_id("x", "0113", "Loja", "2026-01-02", -1387.03, 2, 10), "4f2f694c6e6ba780c57ba162");
    // The instalment number is part of the import id, so instalments 2 and 3 of one purchase are
    // not taken for duplicates.
    EXPECT_NE(gerar_origem_import_id("x", "0113", "Loja", "2026-01-02", -1387.03, 3, 10), "4f2f694c6e6ba780c57ba162");
    // "x|0113|loja|10": one group for every instalment.
    EXPECT_EQ(gerar_grupo_parcelamento_estavel("x", "0113", "Loja", 10), "cb6c72dde45a");
    // "f||a|2026-01-01|-0.00|1|1"
    EXPECT_EQ(gerar_origem_import_id("f", "", "a", "2026-01-01", -0.0, 1, 1), "3965e6f8dee70e7ee0e13967");
    // "f||pão de açúcar|2026-01-01|0.01|1|1", UTF-8
    EXPECT_EQ(gerar_origem_import_id("f", "", "Pão de Açúcar", "2026-01-01", 0.005000001, 1, 1),
              "dea830267631ca82ae9d65de");
}

TEST(Chaves, CompletarUsaODescricaoDaChaveEMantemIdsDados) {
    // The second argument, not descricao, goes into the id. "MercadoCentral" is the key text
    // sanitizar gives for a name with a hard space; hashing the displayed "Mercado Central" would
    // yield a different id.
    Lancamento l = completar_lancamento({.tipo = TIPO_DESPESA,
                                         .descricao = "Mercado Central",
                                         .valor = 10.0,
                                         .data = "2026-08-01",
                                         .fonte = "nubank_csv"},
                                        "MercadoCentral");
    // "nubank_csv||mercadocentral|2026-08-01|10.00|1|1": the key files imported
    // before were given.
    EXPECT_EQ(l.origem_import_id, "27bd73e02467f7c256a15599");
    // A purchase that is not split gets no group.
    EXPECT_TRUE(l.grupo_parcelamento.isEmpty());

    // An id the caller has already set must survive completion instead of being replaced by a
    // computed one.
    const Lancamento dado = completar_lancamento(
        {.tipo = TIPO_DESPESA, .descricao = "x", .data = "2026-01-01", .fonte = "f", .origem_import_id = "chave"});
    EXPECT_EQ(dado.origem_import_id, "chave");

    Lancamento parcela = completar_lancamento({.tipo = TIPO_DESPESA,
                                               .descricao = "Loja",
                                               .valor = 1,
                                               .data = "2026-01-02",
                                               .fonte = "x",
                                               .cartao_nome = "0113",
                                               .parcelado = true,
                                               .parcela_atual = 2,
                                               .parcelas_total = 10});
    // The same digest as gerar_grupo_parcelamento_estavel("x", "0113", "Loja", 10) above: the
    // group leaves out parcela_atual, which is what ties the instalments together.
    EXPECT_EQ(parcela.grupo_parcelamento, "cb6c72dde45a");
    // The screen's later choice of card leaves both ids as made.
    parcela.cartao_nome = "Nubank - Crédito - 0113";
    EXPECT_EQ(parcela.grupo_parcelamento, "cb6c72dde45a");
}

// Extensions match without regard to case, but the message quotes them as the file has them, hence
// '.CSV'. The accepted ones are listed as ".csv, .xlsx" although passed the other way round.
TEST(ValidarArquivo, ExistenciaExtensaoETamanho) {
    QTemporaryDir dir;
    const QString csv = escrever(dir, "fatura.CSV", "date,title,amount\n");
    const QString sem_ext = escrever(dir, "fatura", "x");
    EXPECT_NO_THROW(validar_arquivo_generico(csv, {".csv"}));
    EXPECT_EQ(mensagem_de([&] {
                  validar_arquivo_generico(sem_ext, {".xlsx", ".csv"});
              }),
              "Extensão '' não é aceita para este tipo de importação (esperado: .csv, .xlsx).");
    EXPECT_EQ(mensagem_de([&] { validar_arquivo_generico(csv, {".xlsx"}); }),
              "Extensão '.CSV' não é aceita para este tipo de importação (esperado: .xlsx).");
    EXPECT_EQ(mensagem_de([&] { validar_arquivo_generico(dir.filePath("nada.csv"), {".csv"}); }),
              "Arquivo não encontrado.");
    // A folder is reported like a missing file, although its path exists.
    EXPECT_EQ(mensagem_de([&] { validar_arquivo_generico(dir.path(), {".csv"}); }), "Arquivo não encontrado.");

    const QString limite = escrever(dir, "limite.csv", QByteArray());
    QFile f(limite);
    // Resizing reaches the size without writing the content. The limit is inclusive: a file of
    // exactly TAMANHO_MAXIMO_BYTES passes.
    ASSERT_TRUE(f.resize(TAMANHO_MAXIMO_BYTES));
    EXPECT_NO_THROW(validar_arquivo_generico(limite, {".csv"}));
    // 15.1 * 1048576 is cut to 15833497 bytes, which the message shows as 15,1 MB, with a decimal
    // comma and 1048576 bytes to the MB.
    ASSERT_TRUE(f.resize(qint64(15.1 * 1048576)));
    EXPECT_EQ(mensagem_de([&] { validar_arquivo_generico(limite, {".csv"}); }),
              "Arquivo tem 15,1 MB, acima do limite de 15 MB para importação de fatura. Se isso for esperado, "
              "avise antes de forçar.");
}

// Unlike validar_arquivo_generico, which throws, detection answers an unsuitable file with an
// empty optional.
TEST(ValidarArquivo, DeteccaoLeSoOInicioDeArquivoRegular) {
    QTemporaryDir dir;
    const QString grande = escrever(dir, "grande.csv", QByteArray(200 * 1024, 'a'));
    const std::optional<QByteArray> inicio = ler_inicio_para_deteccao(grande, {".csv"});
    ASSERT_TRUE(inicio.has_value());
    // The file holds 204800 bytes, so the result has to stop at the cap instead of returning the
    // whole content.
    EXPECT_EQ(inicio->size(), BYTES_MAXIMOS_DETECCAO);
    EXPECT_FALSE(ler_inicio_para_deteccao(grande, {".xlsx"}).has_value());
    // The folder does not exist yet, so this covers a missing path; once mkdir has run, the same
    // path covers a folder whose name carries an accepted extension.
    EXPECT_FALSE(ler_inicio_para_deteccao(dir.path() + "/pasta.csv", {".csv"}).has_value());
    ASSERT_TRUE(QDir(dir.path()).mkdir("pasta.csv"));
    EXPECT_FALSE(ler_inicio_para_deteccao(dir.path() + "/pasta.csv", {".csv"}).has_value());
    QFile f(grande);
    ASSERT_TRUE(f.resize(TAMANHO_MAXIMO_BYTES + 1));
    EXPECT_FALSE(ler_inicio_para_deteccao(grande, {".csv"}).has_value());
}

TEST(Normalizar, AcentosEspacosEMaiusculas) {
    EXPECT_EQ(normalizar(QStringLiteral("  DESCRIÇÃO  do\u00a0 Lançamento ")),
              QStringLiteral("descricao do lancamento"));
    // With false the two inner spaces stay, while the ends are still trimmed and accents and
    // capitals still folded.
    EXPECT_EQ(normalizar(QStringLiteral(" Descrição  X "), false), QStringLiteral("descricao  x"));
    // Compatibility forms fold too: the ordinal indicator and ligatures.
    EXPECT_EQ(normalizar(QStringLiteral("Nº ﬁnal")), QStringLiteral("no final"));
    EXPECT_EQ(normalizar(QVariant()), QString());
}

// The size rule adds up the entries: 150 + 60 MiB is refused though neither alone exceeds 200, and
// 150 + 50 sits exactly on the limit and passes.
TEST(ValidarZipSeguro, TamanhosDeclaradosMacrosEAssinatura) {
    const struct {
        const char* nome;
        const char* arquivo;
        const char* mensagem;  // nullptr: passes
    } casos[] = {
        {"150 + 60 MiB declarados", "declarado_150_60.xlsx",
         "Arquivo descomprime para um tamanho suspeito de grande -- recusado por segurança (possível zip bomb)."},
        {"exatamente 200 MiB passa", "declarado_150_50.xlsx", nullptr},
        {"macro pequena", "macro.xlsx",
         "Este arquivo parece ter macro (VBA) embutida -- importação de planilha com macro não é permitida."},
        {"macro em maiúsculas", "macro_maiusculas.xlsx",
         "Este arquivo parece ter macro (VBA) embutida -- importação de planilha com macro não é permitida."},
        {"outro .bin não é macro", "bin_sem_vba.xlsx", nullptr},
        {"não é zip", "nao_zip.xlsx", "Arquivo não é um .xlsx válido (não é um zip OOXML)."},
        {"vazio", "vazio.xlsx", "Arquivo não é um .xlsx válido (não é um zip OOXML)."},
    };
    for (const auto& caso : casos) {
        const QString caminho = testes::pasta_dados() + "/base/" + caso.arquivo;
        // Rows without a message need their own branch, since comparing a std::string with a null
        // const char* is undefined behaviour.
        if (caso.mensagem)
            EXPECT_EQ(mensagem_de([&] { validar_zip_seguro(caminho); }), caso.mensagem) << caso.nome;
        else
            EXPECT_NO_THROW(validar_zip_seguro(caminho)) << caso.nome;
    }
    // rfind with position 0 returns 0 just when the message starts with the prefix; the detail
    // after the colon is left unpinned.
    EXPECT_EQ(mensagem_de([&] {
                  validar_zip_seguro(testes::pasta_dados() + "/base/pk_corrompido.xlsx");
              }).rfind("Arquivo .xlsx corrompido ou inválido: ", 0),
              0u);
    EXPECT_EQ(mensagem_de([&] {
                  validar_zip_seguro(testes::pasta_dados() + "/base/nada.xlsx");
              }).rfind("Não consegui ler o arquivo: ", 0),
              0u);
}
