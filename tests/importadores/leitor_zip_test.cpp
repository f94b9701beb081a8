/*
 * Exercises the zip reader on archives written on the spot by criar_zip and on a few stored
 * fixtures. The tests follow an entry from its name through listing, whole reads, copying and
 * streaming, and check that limits are applied to the bytes really inflated and not to the
 * declared size. Those totals add up over the life of one LeitorZip, so the order of reads matters
 * and tests that need a fresh count open a new reader. Refusals are compared as text through
 * erro_de.
 */
#include "importadores/leitor_zip.h"

#include "importadores/apoio_testes.h"

#include <QBuffer>

#include <gtest/gtest.h>
#include <zip.h>

namespace ourivel::importadores {
namespace {

// Archives made here with libzip's writer: names and contents as a test needs
// them, including names a careful writer would never produce.
QString criar_zip(const QTemporaryDir& dir, const QString& nome,
                  const std::vector<std::pair<std::string, QByteArray>>& entradas) {
    // Any failure returns an empty path, which callers check before opening a reader.
    const QString caminho = dir.filePath(nome);
    int erro = 0;
    zip_t* z = zip_open(QFile::encodeName(caminho).constData(), ZIP_CREATE | ZIP_TRUNCATE, &erro);
    if (!z) return {};
    for (const auto& [n, dados] : entradas) {
        // libzip does not copy the buffer and reads it only in zip_close, so the contents in
        // entradas must stay alive and unchanged until then. The final 0 keeps it from freeing
        // memory that belongs to the QByteArray.
        zip_source_t* fonte = zip_source_buffer(z, dados.constData(), zip_uint64_t(dados.size()), 0);
        if (zip_file_add(z, n.c_str(), fonte, ZIP_FL_ENC_UTF_8) < 0) {
            // Only a successful zip_file_add takes over the source; after a failure it still
            // belongs to this function.
            zip_source_free(fonte);
            zip_discard(z);
            return {};
        }
    }
    if (zip_close(z) != 0) {
        // A failed zip_close leaves the archive open, so it has to be discarded to free it.
        zip_discard(z);
        return {};
    }
    return caminho;
}

std::string erro_de(const std::function<void()>& f) {
    try {
        f();
    } catch (const ErroZip& e) {
        return e.mensagem().toStdString();
    } catch (const std::exception& e) {
        return std::string("<outra exceção: ") + e.what() + ">";
    }
    // A marker that the limit tests compare with exactly to know that a read succeeded; changing
    // it here alone would break them.
    return "<nenhuma exceção>";
}

QString fixture(const char* nome) {
    return testes::pasta_dados() + QStringLiteral("/xlsx/") + QString::fromUtf8(nome);
}

TEST(LeitorZip, NomesDeEntradaSeguros) {
    // The rule looks at whole path segments: "a..b/c" passes because its dots are part of a name,
    // while a segment that is just "." or ".." is refused. Backslashes and drive letters are
    // refused on every platform.
    const struct {
        const char* nome;
        const char* entrada;
        bool seguro;
    } casos[] = {
        {"simples", "manifest.json", true},
        {"em pasta", "xl/worksheets/sheet1.xml", true},
        {"acentos", "relatórios/março.db", true},
        {"ponto no nome", "a..b/c", true},
        {"vazio", "", false},
        {"absoluto", "/etc/passwd", false},
        {"sobe", "../financeiro.db", false},
        {"sobe no meio", "dados/../../x", false},
        {"ponto sozinho", "./x", false},
        {"barra invertida", "..\\x", false},
        {"letra de unidade", "C:/Windows/x", false},
        {"controle", "a\nb", false},
    };
    for (const auto& caso : casos)
        EXPECT_EQ(nome_entrada_seguro(QString::fromUtf8(caso.entrada)), caso.seguro) << caso.nome;
}

TEST(LeitorZip, ListaLeEStreamaEntradas) {
    QTemporaryDir dir;
    const QByteArray grande(300000, 'x');
    const QString z = criar_zip(dir, "a.zip", {{"manifest.json", "{\"formato\":1}"}, {"dados/financeiro.db", grande}});
    ASSERT_FALSE(z.isEmpty());
    LeitorZip leitor(z);
    ASSERT_EQ(leitor.entradas().size(), 2u);
    EXPECT_EQ(leitor.entradas()[1].nome, QStringLiteral("dados/financeiro.db"));
    EXPECT_EQ(leitor.entradas()[1].tamanho_declarado, grande.size());
    EXPECT_TRUE(leitor.contem(QStringLiteral("manifest.json")));
    // Names match with case taken into account.
    EXPECT_FALSE(leitor.contem(QStringLiteral("Manifest.json")));
    EXPECT_EQ(leitor.ler(QStringLiteral("manifest.json")), QByteArray("{\"formato\":1}"));

    QBuffer destino;
    destino.open(QIODevice::WriteOnly);
    leitor.copiar(QStringLiteral("dados/financeiro.db"), destino);
    EXPECT_EQ(destino.data(), grande);
    // The counter covers both reads so far: 300000 bytes of the large entry plus the 13 of
    // {"formato":1}.
    EXPECT_EQ(leitor.bytes_inflados(), grande.size() + 13);

    EXPECT_NE(erro_de([&] { leitor.ler(QStringLiteral("nada.txt")); }).find("não existe"), std::string::npos);
}

TEST(LeitorZip, LimitesContamOQueEInfladoPorEntradaENoTotal) {
    QTemporaryDir dir;
    const QString z = criar_zip(dir, "l.zip", {{"a", QByteArray(1000, 'a')}, {"b", QByteArray(1000, 'b')}});
    ASSERT_FALSE(z.isEmpty());
    // Each entry inflates to 1000 bytes. Reaching a limit exactly is allowed and one byte more is
    // not: 999 per entry stops both, and a total of 1500 lets the first through but not the
    // second, which would bring the sum to 2000.
    const struct {
        const char* nome;
        qint64 por_entrada;
        qint64 total;
        bool a_passa;
        bool b_passa;
    } casos[] = {
        {"folga", 5000, 5000, true, true},
        {"exatamente no limite de cada entrada", 1000, 5000, true, true},
        {"um byte abaixo do tamanho", 999, 5000, false, false},
        {"total só para a primeira", 5000, 1500, true, false},
        {"total exato das duas", 5000, 2000, true, true},
    };
    for (const auto& caso : casos) {
        // A new reader per case starts the total at zero; a shared one would carry over the bytes
        // of earlier cases.
        LeitorZip leitor(z, OpcoesZip{caso.por_entrada, caso.total, false});
        // This entry has to be read first, since the cases on the total expect it to use up its
        // share before the second.
        const std::string ea = erro_de([&] { leitor.ler(QStringLiteral("a")); });
        const std::string eb = erro_de([&] { leitor.ler(QStringLiteral("b")); });
        EXPECT_EQ(ea == "<nenhuma exceção>", caso.a_passa) << caso.nome << ": " << ea;
        EXPECT_EQ(eb == "<nenhuma exceção>", caso.b_passa) << caso.nome << ": " << eb;
        if (!caso.b_passa) {
            EXPECT_NE(eb.find("zip bomb"), std::string::npos) << caso.nome;
        }
    }
}

TEST(LeitorZip, RazaoDeCompressaoSoQuandoPedida) {
    QTemporaryDir dir;
    QByteArray texto;
    // The growing number keeps the text from being one repeated run, so it compresses like
    // ordinary sheet XML and stays under the ratio.
    for (int i = 0; texto.size() < 200000; ++i) texto += "<c r=\"A" + QByteArray::number(i) + "\"><v>1</v></c>";
    const QString z = criar_zip(dir, "r.zip", {{"inundacao", QByteArray(200000, '<')}, {"texto", texto}});
    ASSERT_FALSE(z.isEmpty());
    OpcoesZip com_razao;
    // 200000 equal bytes deflate to a few hundred, far beyond 100 to 1. Both entries are much
    // larger than piso_razao.
    com_razao.razao_maxima = 100;
    com_razao.piso_razao = 1000;
    LeitorZip leitor(z, com_razao);
    EXPECT_NE(erro_de([&] { leitor.ler(QStringLiteral("inundacao")); }).find("100 vezes"), std::string::npos);
    EXPECT_EQ(leitor.ler(QStringLiteral("texto")), texto);
    // With default options the same entry is read in full, so the ratio check has to be asked for.
    EXPECT_EQ(LeitorZip(z).ler(QStringLiteral("inundacao")).size(), 200000);
}

TEST(LeitorZip, DispositivoDizPorQueParou) {
    QTemporaryDir dir;
    const QString z = criar_zip(dir, "d.zip", {{"a", QByteArray(100000, 'a')}});
    // The entry holds 100000 bytes against a limit of 4096, so streaming must break off partway.
    LeitorZip leitor(z, OpcoesZip{4096, 1 << 20, false});
    std::unique_ptr<EntradaZip> e = leitor.abrir(QStringLiteral("a"));
    QByteArray lido;
    char bloco[1000];
    qint64 n = 0;
    while ((n = e->read(bloco, sizeof bloco)) > 0) lido.append(bloco, n);
    // The end is -1, an error, and not the 0 of a normal end, so a caller looping on read can tell
    // a cut entry from a complete one. The device keeps the reason, and verificar turns it into
    // the exception.
    EXPECT_EQ(n, -1);
    EXPECT_TRUE(e->limite_excedido());
    EXPECT_LE(lido.size(), 4096);
    EXPECT_NE(erro_de([&] { e->verificar(); }).find("mais de 4096 bytes"), std::string::npos);
}

// The declared size says 2 KiB; the entry inflates to more than 200 MiB. The
// reader stops at its limit instead of trusting the directory.
TEST(LeitorZip, TamanhoDeclaradoMentirosoParaNoLimiteReal) {
    LeitorZip leitor(fixture("bomba_tamanho_mentiroso.xlsx"));
    const auto i = leitor.indice(QStringLiteral("xl/worksheets/sheet1.xml"));
    ASSERT_TRUE(i.has_value());
    EXPECT_EQ(leitor.entradas()[size_t(*i)].tamanho_declarado, 2048);
    QBuffer destino;
    destino.open(QIODevice::WriteOnly);
    const std::string erro = erro_de([&] { leitor.copiar(QStringLiteral("xl/worksheets/sheet1.xml"), destino); });
    EXPECT_NE(erro.find("possível zip bomb"), std::string::npos) << erro;
    // The copy is written as it goes, so the destination may hold part of the entry after the
    // refusal, though no more than the limit.
    EXPECT_LE(destino.size(), XLSX_DESCOMPRIMIDO_MAXIMO_BYTES);
}

TEST(LeitorZip, NomesInsegurosSoSaoRecusadosQuandoPedido) {
    QTemporaryDir dir;
    const QString z = criar_zip(dir, "p.zip", {{"manifest.json", "{}"}, {"../financeiro.db", "x"}});
    ASSERT_FALSE(z.isEmpty());
    EXPECT_EQ(LeitorZip(z).entradas().size(), 2u);
    // With the last option on, names are checked while the archive is being opened, before any
    // entry is read.
    const std::string erro = erro_de([&] { LeitorZip(z, OpcoesZip{1 << 20, 1 << 20, true}); });
    EXPECT_NE(erro.find("nome inseguro"), std::string::npos) << erro;
    EXPECT_NE(erro.find("../financeiro.db"), std::string::npos) << erro;

    // Two entries of one name: which one a restore would take is anyone's guess.
    const QString repetidos = fixture("nomes_repetidos.zip");
    // Without the check, a lookup by name takes the first of the two entries.
    EXPECT_EQ(LeitorZip(repetidos).ler(QStringLiteral("financeiro.db")), QByteArray("primeiro"));
    const std::string erro2 = erro_de([&] { LeitorZip(repetidos, OpcoesZip{1 << 20, 1 << 20, true}); });
    EXPECT_NE(erro2.find("mesmo nome"), std::string::npos) << erro2;
}

TEST(LeitorZip, ArquivoQueNaoEZip) {
    QTemporaryDir dir;
    const struct {
        const char* nome;
        QString caminho;
        const char* trecho;
    } casos[] = {
        {"texto", fixture("nao_zip.xlsx"), "não é um zip"},
        {"cortado pela metade", fixture("zip_truncado.xlsx"), "não é um zip"},
        {"inexistente", dir.filePath("nada.zip"), "não existe"},
    };
    for (const auto& caso : casos) {
        // Opening alone must raise these errors; no entry is asked for.
        const std::string erro = erro_de([&] { LeitorZip l(caso.caminho); });
        EXPECT_NE(erro.find(caso.trecho), std::string::npos) << caso.nome << ": " << erro;
    }
}

}  // namespace
}  // namespace ourivel::importadores
