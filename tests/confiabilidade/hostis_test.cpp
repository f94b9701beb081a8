// Hostile files chosen in the three places a person opens a file from
// outside: the import screen (recognition by the importers, then the one that
// reads it), the account package import and the workbook re-import. Each file
// is refused with a Portuguese sentence or read safely, and nothing hangs: a
// watchdog ends the test process, naming the case, when one takes longer than
// any file within the size limit could.
#include "apoio_confiabilidade.h"

#include "common/erro.h"
#include "importadores/base.h"
#include "importadores/reconhecimento.h"
#include "pacote/pacote_conta.h"
#include "planilha_ourivel/planilha_sintetica.h"
#include "reports/painel_planilha.h"
#include "reports/reimportacao_planilha.h"
#include "store/banco.h"
#include "store/planilha.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <unistd.h>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

#include <sys/stat.h>
#include <zip.h>
#include <zlib.h>

using namespace ourivel;
using namespace ourivel::teste;

namespace {

// Ends the process when `acao` has not returned after `segundos`: a hang
// would otherwise only show as the suite's time-out, without the case.
void com_vigia(const std::string& caso, int segundos, const std::function<void()>& acao) {
    // These locals are shared with the watching thread by reference, so both ways out of the
    // function join that thread before the locals go out of scope.
    std::mutex m;
    std::condition_variable cv;
    bool pronto = false;
    std::thread vigia([&] {
        std::unique_lock<std::mutex> trava(m);
        // The predicate form of wait_for returns the value of `pronto`. An action that ends before
        // this thread starts waiting is therefore still seen as finished, and a spurious wake-up
        // is not taken for the end.
        if (!cv.wait_for(trava, std::chrono::seconds(segundos), [&] { return pronto; })) {
            std::fprintf(stderr, "travou por mais de %d s: %s\n", segundos, caso.c_str());
            std::fflush(stderr);
            // The calling thread is still stuck, so there is nothing to unwind or join: _exit ends
            // the process at once with status 7, running no destructors or exit handlers. The
            // message has to be flushed before it.
            _exit(7);
        }
    });
    try {
        // Runs on the calling thread; only the watching is done elsewhere. What the action throws
        // can thus be passed on to the caller.
        acao();
    } catch (...) {
        {
            // The flag changes under the mutex, so the change cannot fall between the watcher's
            // look at `pronto` and its going to sleep, where the notification would be lost.
            std::lock_guard<std::mutex> trava(m);
            pronto = true;
        }
        cv.notify_one();
        // Joined before the rethrow: unwinding past a std::thread that is still joinable calls
        // std::terminate, which would hide the real exception.
        vigia.join();
        throw;
    }
    {
        std::lock_guard<std::mutex> trava(m);
        pronto = true;
    }
    cv.notify_one();
    vigia.join();
}

// ---- zip archives built by hand, so that they can lie about their sizes ----

struct Entrada {
    QByteArray nome;
    QByteArray dados;  // raw deflate data (or the bytes, when `guardada`)
    // CRC-32 of the bytes before compression, as the zip headers want it. It stays true even in an
    // entry whose declared size is not.
    quint32 crc = 0;
    // Length after inflating; zip_de writes it in the headers unless `tamanho_declarado` holds
    // another.
    quint32 tamanho_real = 0;
    bool guardada = false;
    std::optional<quint32> tamanho_declarado;  // a lie, when set
};

// `alimentar` puts the next chunk in its second argument and returns whether more will follow. The
// chunk handed over along with false still counts: it is compressed with Z_FINISH, which closes
// the stream. Chunks let a bomb be compressed without ever holding its full size in memory.
QByteArray deflate_cru(const std::function<bool(z_stream&, QByteArray&)>& alimentar) {
    z_stream z{};
    // Negative window bits ask zlib for a bare deflate stream, without its own header and
    // checksum. That is what a zip entry of method 8 contains, the CRC being kept in the zip
    // headers.
    deflateInit2(&z, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
    QByteArray saida, pedaco;
    char buf[1 << 16];
    bool fim = false;
    while (!fim) {
        fim = !alimentar(z, pedaco);
        // zlib reads straight from `pedaco`, which therefore must not change until the inner loop
        // has consumed it.
        z.next_in = reinterpret_cast<Bytef*>(pedaco.data());
        z.avail_in = static_cast<uInt>(pedaco.size());
        // A completely filled buffer means deflate may have more output waiting, so it is called
        // again until it leaves some room. Only then may the next chunk replace the input.
        do {
            z.next_out = reinterpret_cast<Bytef*>(buf);
            z.avail_out = sizeof buf;
            deflate(&z, fim ? Z_FINISH : Z_NO_FLUSH);
            saida.append(buf, static_cast<qsizetype>(sizeof buf - z.avail_out));
        } while (z.avail_out == 0);
    }
    deflateEnd(&z);
    return saida;
}

// Compresses `bytes` as an honest entry: real size, real CRC and no `tamanho_declarado`.
Entrada entrada(const QByteArray& nome, const QByteArray& bytes) {
    Entrada e;
    e.nome = nome;
    e.tamanho_real = static_cast<quint32>(bytes.size());
    e.crc = static_cast<quint32>(crc32(0, reinterpret_cast<const Bytef*>(bytes.constData()), uInt(bytes.size())));
    bool dado = false;
    e.dados = deflate_cru([&](z_stream&, QByteArray& p) {
        p = dado ? QByteArray() : bytes;
        dado = true;
        // False on the first call marks this chunk as the last, so the whole content goes in at
        // once. Empty content still gives a valid, empty deflate stream.
        return false;
    });
    return e;
}

// `n` bytes of `byte` inflating from a few hundred kilobytes, declaring `declarado`.
Entrada bomba(const QByteArray& nome, qint64 n, char byte, quint32 declarado) {
    // The data is made of whole 1 MiB blocks while `tamanho_real` takes `n` as given, so `n` must
    // be a positive multiple of 1 MiB for the two to agree, and below 4 GiB to fit 32 bits.
    Entrada e;
    e.nome = nome;
    e.tamanho_real = static_cast<quint32>(n);
    const QByteArray bloco(1 << 20, byte);
    uLong crc = 0;
    qint64 feitos = 0;
    e.dados = deflate_cru([&](z_stream&, QByteArray& p) {
        p = bloco;
        // The CRC is carried on from block to block, ending as the CRC of the full content
        // although only one block exists in memory.
        crc = crc32(crc, reinterpret_cast<const Bytef*>(bloco.constData()), uInt(bloco.size()));
        feitos += bloco.size();
        // With `n` of 4 MiB the first three calls leave 1, 2 and 3 MiB done and return true; the
        // fourth reaches 4 MiB and returns false, so exactly four blocks are compressed.
        return feitos < n;
    });
    e.crc = static_cast<quint32>(crc);
    e.tamanho_declarado = declarado;
    return e;
}

// Zip numbers go low byte first on any machine, hence the bytes are written one by one. The
// signature 0x04034b50 given to le32 comes out as 50 4b 03 04, the "PK" a zip starts with.
void le16(QByteArray& b, quint16 v) {
    b.append(char(v & 0xff)).append(char(v >> 8));
}
void le32(QByteArray& b, quint32 v) {
    le16(b, quint16(v & 0xffff));
    le16(b, quint16(v >> 16));
}

// Lays out the archive as zip asks: each local header followed by its data, then the central
// directory, then the end record. The directory is gathered in a second buffer during the same
// pass, because it needs the position of each local header.
QByteArray zip_de(const std::vector<Entrada>& entradas) {
    QByteArray arquivo, central;
    for (const Entrada& e : entradas) {
        const quint32 declarado = e.tamanho_declarado.value_or(e.tamanho_real);
        // Local and central headers share most fields in the same order, so one lambda writes
        // both, and a false size is told identically in the two places. The central one adds its
        // extra fields before and after the common ones.
        const auto cabecalho = [&](QByteArray& b, bool do_diretorio, quint32 posicao) {
            le32(b, do_diretorio ? 0x02014b50 : 0x04034b50);
            if (do_diretorio) le16(b, 20);
            le16(b, 20);
            le16(b, 0);
            le16(b, e.guardada ? 0 : 8);
            le16(b, 0);
            // The packed date holds the month from bit 5 up and the day below it: 1 * 32 + 1 =
            // 0x21, the first of January of 1980, where zip dates begin. Zero would be month 0,
            // day 0.
            le16(b, 0x21);
            le32(b, e.crc);
            // The compressed size is true even in a bomb, so a reader finds the data and the
            // following entries where they should be; only the inflated size on the next line can
            // be false.
            le32(b, quint32(e.dados.size()));
            le32(b, declarado);
            le16(b, quint16(e.nome.size()));
            le16(b, 0);
            if (do_diretorio) {
                le16(b, 0);
                le16(b, 0);
                le16(b, 0);
                le32(b, 0);
                le32(b, posicao);
            }
            b += e.nome;
        };
        // Taken before the local header is appended, since the directory must point at the header
        // and not at the data after it.
        const quint32 posicao = quint32(arquivo.size());
        cabecalho(arquivo, false, 0);
        arquivo += e.dados;
        cabecalho(central, true, posicao);
    }
    // Also taken before appending: the end record gives the position where the directory starts.
    const quint32 inicio_central = quint32(arquivo.size());
    arquivo += central;
    le32(arquivo, 0x06054b50);
    le16(arquivo, 0);
    le16(arquivo, 0);
    // The count is written twice, for this disk and for the whole archive, which are the same in
    // an archive of one piece. Being 16 bits wide, it limits the list to 65,535 entries.
    le16(arquivo, quint16(entradas.size()));
    le16(arquivo, quint16(entradas.size()));
    le32(arquivo, quint32(central.size()));
    le32(arquivo, inicio_central);
    le16(arquivo, 0);
    return arquivo;
}

// The entries of a real archive, with some replaced (or added) by name.
std::vector<Entrada> entradas_de(const QString& caminho, const std::map<QByteArray, Entrada>& trocas) {
    std::vector<Entrada> r;
    int erro = 0;
    zip_t* z = zip_open(QFile::encodeName(caminho).constData(), ZIP_RDONLY, &erro);
    // An archive that does not open gives an empty list, without the replacements either; callers
    // assert beforehand that the model was written.
    if (!z) return r;
    // A copy from which each replacement is struck once used. What is left at the end had no
    // namesake in the archive and is appended as a new entry.
    std::map<QByteArray, Entrada> faltam = trocas;
    for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) {
        const QByteArray nome = zip_get_name(z, zip_uint64_t(i), 0);
        if (const auto t = faltam.find(nome); t != faltam.end()) {
            r.push_back(t->second);
            faltam.erase(t);
            continue;
        }
        zip_stat_t st;
        zip_stat_index(z, zip_uint64_t(i), 0, &st);
        QByteArray bytes(qsizetype(st.size), '\0');
        zip_file_t* f = zip_fopen_index(z, zip_uint64_t(i), 0);
        zip_fread(f, bytes.data(), st.size);
        zip_fclose(f);
        // Kept entries are inflated here and compressed again by entrada(), so the rebuilt archive
        // has the same names and contents as the real one, though not the same bytes.
        r.push_back(entrada(nome, bytes));
    }
    zip_close(z);
    for (const auto& [nome, e] : faltam) r.push_back(e);
    return r;
}

// Every expansion nests ten of the one before: &e9; would be 10^9 characters.
QByteArray xml_com_entidades(const QByteArray& raiz, const QByteArray& corpo) {
    // e0 is five characters long, e1 is ten times that, 50, e2 is 500, and so on up to e9 with 5 *
    // 10^9. The file itself stays small, since each level adds only ten short references.
    QByteArray dtd = "<!DOCTYPE " + raiz + " [<!ENTITY e0 \"risos\">";
    for (int i = 1; i < 10; ++i) {
        dtd += "<!ENTITY e" + QByteArray::number(i) + " \"";
        for (int j = 0; j < 10; ++j) dtd += "&e" + QByteArray::number(i - 1) + ';';
        dtd += "\">";
    }
    // An entity whose text would come from a local file. If a parser fetched it, the "root:" line
    // of that file would show up in what was read.
    dtd += "<!ENTITY externa SYSTEM \"file:///etc/passwd\">]>";
    // The XML declaration must be the very first thing in a document, so it is put here and
    // `corpo` must not bring its own. `raiz` has to be the name of the root element in `corpo`.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n" + dtd + corpo;
}

// ---- the three places a file is opened ----

enum class Onde { importacao, pacote, planilha };

const char* nome_de(Onde o) {
    switch (o) {
        case Onde::importacao:
            return "importação";
        case Onde::pacote:
            return "pacote";
        default:
            return "planilha";
    }
}

struct Leitura {
    // Empty when the place read the file to the end without an Erro.
    std::optional<Erro> erro;
    // Filled only by Onde::importacao; for the other places, and after a refusal, it keeps its
    // default value.
    importadores::ResultadoImportacao resultado;  // of the import screen's path
};

// Each test gets its own temporary folder with a new store in it. Tests write a file, pass it to
// ler(), which turns an Erro into a value, and then check the refusal or what was read.
class Hostis : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        m_banco = std::make_unique<Banco>(m_dir.filePath(QStringLiteral("financeiro.db")));
        m_banco->usuario_atual = QStringLiteral("Ana");
    }

    QString caminho(const QString& nome) const { return m_dir.filePath(nome); }

    void escrever(const QString& nome, const QByteArray& bytes) {
        // Removed first so that a leftover of the same name is replaced, not written through if it
        // were a link.
        QFile::remove(caminho(nome));
        QFile f(caminho(nome));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(bytes), bytes.size());
    }

    // Reads the file as the place does, under the watchdog.
    Leitura ler(Onde onde, const QString& arquivo, const std::string& caso) {
        Leitura l;
        // The limit of 120 seconds is for each file, not for the test. Only Erro is caught inside;
        // another type of exception goes through com_vigia to the test and fails it.
        com_vigia(caso + " em " + nome_de(onde), 120, [&] {
            try {
                switch (onde) {
                    case Onde::importacao: {
                        // Built on the first import and shared by the later ones of the process.
                        static const std::vector<importadores::Importador> ordem =
                            importadores::importadores_na_ordem();
                        l.resultado = importadores::reconhecer(ordem, arquivo).importar(arquivo);
                        break;
                    }
                    case Onde::pacote: {
                        // Opening the package and extracting from it are both inside the try, so a
                        // refusal at either step counts.
                        PacoteConta pacote(arquivo);
                        pacote.extrair_financeiro();
                        break;
                    }
                    case Onde::planilha:
                        (void)analisar_planilha_ourivel(*m_banco, arquivo);
                        break;
                }
            } catch (const Erro& e) {
                l.erro = e;
            }
        });
        return l;
    }

    QTemporaryDir m_dir;
    // Declared after `m_dir` so that it is destroyed first: the store goes away before its folder
    // is deleted.
    std::unique_ptr<Banco> m_banco;
};

// The ASSERT leaves only this function, so after a wrongly accepted file the caller's loop goes on
// to the remaining cases; it also guards the uses of `l.erro` below. An empty `trecho` accepts any
// Portuguese sentence.
void esperar_recusa(const Leitura& l, const std::string& caso, const QString& trecho = QString()) {
    ASSERT_TRUE(l.erro) << caso << ": aceito";
    EXPECT_TRUE(frase_em_portugues(l.erro->mensagem())) << caso << ": " << l.erro->what();
    if (!trecho.isEmpty()) EXPECT_TRUE(l.erro->mensagem().contains(trecho)) << caso << ": " << l.erro->what();
}

// What is not a regular file is refused before anything reads it: a FIFO
// would block the reader forever, /dev/zero never ends.
TEST_F(Hostis, ArquivoQueNaoEhArquivoComumEhRecusadoSemTravar) {
    struct {
        const char* nome;
        std::function<bool(const QString&)> criar;
    } casos[] = {
        {"FIFO", [](const QString& c) { return mkfifo(QFile::encodeName(c).constData(), 0600) == 0; }},
        {"pasta", [](const QString& c) { return QDir().mkpath(c); }},
        {"link para /dev/zero", [](const QString& c) { return QFile::link(QStringLiteral("/dev/zero"), c); }},
        {"link quebrado", [](const QString& c) { return QFile::link(c + QStringLiteral(".nada"), c); }},
    };
    // The same kind of thing is tried under each extension, so that a choice made by the file name
    // does not lead around the check.
    const std::pair<Onde, const char*> lugares[] = {{Onde::importacao, ".csv"},
                                                    {Onde::importacao, ".xlsx"},
                                                    {Onde::pacote, ".zip"},
                                                    {Onde::pacote, ".ovk"},
                                                    {Onde::planilha, ".xlsx"}};
    int n = 0;
    for (const auto& caso : casos)
        for (const auto& [onde, extensao] : lugares) {
            // A new number for every pair, four kinds in five places from 0 to 19: mkfifo and link
            // fail on a name that already exists.
            const QString arquivo = caminho(QStringLiteral("escolhido%1%2").arg(n++).arg(QLatin1String(extensao)));
            ASSERT_TRUE(caso.criar(arquivo)) << caso.nome;
            const std::string nome = std::string(caso.nome) + " (" + extensao + ")";
            esperar_recusa(ler(onde, arquivo, nome), nome + " em " + nome_de(onde));
        }
}

// Zip bombs: one that says how big it is, and one that lies (a few hundred
// kilobytes that declare a kilobyte and inflate to hundreds of megabytes).
TEST_F(Hostis, BombasDeZipSaoRecusadas) {
    // Workbook bombs are planted in an otherwise complete workbook, so that the swapped or added
    // part is what sets them apart from a readable one.
    const QString modelo = caminho(QStringLiteral("modelo.xlsx"));
    ASSERT_TRUE(sintetico::escrever_planilha(modelo, sintetico::planilha_de_exemplo()));
    const qint64 mib = 1024 * 1024;
    struct {
        const char* nome;
        Onde onde;
        const char* arquivo;
        // In the "declarada" cases little inflates but much is announced (4 MiB against 250 MiB);
        // in the "real" ones it is the reverse (256 MiB against 1,024 bytes). A check of the
        // announced size alone stops the first and not the second. The 0xfffffff0 of the last case
        // is almost the largest a 32-bit field can tell, just short of 0xffffffff, which zip
        // reserves for zip64.
        std::vector<Entrada> entradas;
    } casos[] = {
        {"declarada", Onde::planilha, "declarada.xlsx",
         entradas_de(modelo, {{"xl/media/imagem.png", bomba("xl/media/imagem.png", 4 * mib, 0, 250 * mib)}})},
        {"declarada", Onde::importacao, "declarada_fatura.xlsx",
         entradas_de(modelo, {{"xl/media/imagem.png", bomba("xl/media/imagem.png", 4 * mib, 0, 250 * mib)}})},
        {"real", Onde::planilha, "real.xlsx",
         entradas_de(modelo, {{"xl/sharedStrings.xml", bomba("xl/sharedStrings.xml", 256 * mib, ' ', 1024)}})},
        {"real", Onde::importacao, "real_fatura.xlsx",
         entradas_de(modelo, {{"xl/worksheets/sheet1.xml", bomba("xl/worksheets/sheet1.xml", 256 * mib, ' ', 1024)}})},
        {"manifesto declarado",
         Onde::pacote,
         "declarado.zip",
         {bomba("manifest.json", 2 * mib, ' ', 100 * mib), entrada("financeiro.db", "SQLite format 3")}},
        {"manifesto real",
         Onde::pacote,
         "real.zip",
         {bomba("manifest.json", 64 * mib, ' ', 100), entrada("financeiro.db", "SQLite format 3")}},
        {"financeiro declarado",
         Onde::pacote,
         "financeiro.zip",
         {entrada("manifest.json", "{}"), bomba("financeiro.db", 1 * mib, 0, 0xfffffff0u)}},
    };
    for (const auto& caso : casos) {
        escrever(QLatin1String(caso.arquivo), zip_de(caso.entradas));
        const std::string nome = std::string("bomba ") + caso.nome + " em " + nome_de(caso.onde);
        esperar_recusa(ler(caso.onde, caminho(QLatin1String(caso.arquivo)), nome), nome);
    }
}

// A DOCTYPE in any part of a workbook: the entities are never expanded (ten
// levels deep they would be a gigabyte) and the external one never read.
TEST_F(Hostis, DoctypeEEntidadesNaPlanilhaNaoSaoExpandidos) {
    const QString modelo = caminho(QStringLiteral("modelo.xlsx"));
    ASSERT_TRUE(sintetico::escrever_planilha(modelo, sintetico::planilha_de_exemplo()));
    // The cell text asks for both the nested and the external entity.
    const QByteArray sst = xml_com_entidades(
        "sst",
        "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" count=\"1\" uniqueCount=\"1\">"
        "<si><t>&e9;&externa;</t></si></sst>");
    // Here the reference sits in an attribute, the sheet name. XML forbids external entities in
    // attribute values, so only &e9; is used.
    const QByteArray livro =
        xml_com_entidades("workbook",
                          "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                          "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>"
                          "<sheet name=\"&e9;\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>");
    // The text is inline in the cell, so it is met while reading the sheet itself and does not
    // depend on the shared strings.
    const QByteArray planilha = xml_com_entidades(
        "worksheet",
        "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>"
        "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>&e9;</t></is></c></row></sheetData></worksheet>");
    const std::pair<const char*, const QByteArray*> partes[] = {
        {"xl/sharedStrings.xml", &sst}, {"xl/workbook.xml", &livro}, {"xl/worksheets/sheet1.xml", &planilha}};
    int n = 0;
    for (const auto& [parte, bytes] : partes)
        for (Onde onde : {Onde::planilha, Onde::importacao}) {
            const QString arquivo = caminho(QStringLiteral("entidades%1.xlsx").arg(n++));
            // Only one part is swapped each time; the others come from the model, so the reading
            // can get as far as the part under test.
            escrever(QFileInfo(arquivo).fileName(), zip_de(entradas_de(modelo, {{parte, entrada(parte, *bytes)}})));
            const std::string nome = std::string("DOCTYPE em ") + parte;
            const Leitura l = ler(onde, arquivo, nome);
            // Refusing and reading are both accepted. What matters is that the reading ends in
            // time and that nothing below was expanded.
            if (l.erro) {
                EXPECT_TRUE(frase_em_portugues(l.erro->mensagem())) << nome << ": " << l.erro->what();
            }
            // Has entries only on the import path. "risosrisos" appears from e1 upwards, when two
            // copies of e0 stand side by side; "root:" would come from the external file.
            for (const importadores::Lancamento& x : l.resultado.lancamentos) {
                EXPECT_FALSE(x.descricao.contains(QStringLiteral("risosrisos"))) << nome;
                EXPECT_FALSE(x.descricao.contains(QStringLiteral("root:"))) << nome;
            }
        }
}

// Texts of a bank file: control characters, NUL bytes and direction marks
// never reach a description; formulas stay texts, also in the panel workbook
// the descriptions later reach.
TEST_F(Hostis, TextosHostisChegamLimposAoPainel) {
    struct {
        const char* nome;
        // The NUL case passes its length, 19 bytes, because a QByteArray made from a plain literal
        // would stop at the NUL. The direction marks are split into several literals because a
        // following "a" or "C" would be read as part of the hexadecimal escape.
        QByteArray titulo;
        // Control and direction characters vanish but the visible ones around them stay, so an
        // escape sequence leaves its "[31m". A text that starts with =, @, + or - gains an
        // apostrophe in front, and the doubled quotes of the CSV become single ones.
        QString esperado;
    } casos[] = {
        {"NUL no meio", QByteArray("Mercado\0 Bom Pre\xc3\xa7o", 19), QStringLiteral("Mercado Bom Preço")},
        {"controles", "Padaria\x07\x1b[31m Estrela\x7f", QStringLiteral("Padaria[31m Estrela")},
        {"marcas de direção",
         "Loja \xe2\x80\xae"
         "acilbup\xe2\x80\xac \xe2\x80\x8f"
         "Centro",
         QStringLiteral("Loja acilbup Centro")},
        {"HYPERLINK", "=HYPERLINK(\"\"http://exemplo.invalid\"\",\"\"Clique\"\")",
         QStringLiteral("'=HYPERLINK(\"http://exemplo.invalid\",\"Clique\")")},
        {"arroba SUM", "@SUM(1+1)*cmd|' /C calc'!A0", QStringLiteral("'@SUM(1+1)*cmd|' /C calc'!A0")},
        {"mais", "+cmd|' /C notepad'!A0", QStringLiteral("'+cmd|' /C notepad'!A0")},
        {"menos", "-2+3+cmd|' /C calc'!A0", QStringLiteral("'-2+3+cmd|' /C calc'!A0")},
    };
    QByteArray csv = "date,title,amount\n";
    // Titles go between quotes because some contain commas; quotes inside them are already doubled
    // in the table.
    for (const auto& caso : casos) csv += "2026-06-15,\"" + caso.titulo + "\",10.50\n";
    const QString arquivo = caminho(QStringLiteral("Nubank_2026-07-08.csv"));
    escrever(QFileInfo(arquivo).fileName(), csv);
    const Leitura l = ler(Onde::importacao, arquivo, "textos hostis");
    ASSERT_FALSE(l.erro) << l.erro->what();
    // Must hold before the loop, which pairs lines and cases by position, and it also guarantees
    // that the front() used further down exists.
    ASSERT_EQ(l.resultado.lancamentos.size(), std::size(casos));
    for (size_t i = 0; i < std::size(casos); ++i) {
        const QString& d = l.resultado.lancamentos[i].descricao;
        EXPECT_EQ(d, casos[i].esperado) << casos[i].nome;
        // Checks the character categories apart from the expected text: Other_Control covers NUL,
        // escape and delete, Other_Format the direction marks.
        for (const QChar ch : d)
            EXPECT_TRUE(ch.category() != QChar::Other_Control && ch.category() != QChar::Other_Format)
                << casos[i].nome << ": U+" << std::hex << int(ch.unicode());
    }

    // Recorded and exported as the expenses sheet sends them.
    DadosCartao c;
    // Names the account recorded on the next line, person and bank joined by " - "; the account is
    // added before the card that refers to it.
    c.banco_vinculado = QStringLiteral("Ana - Nubank");
    m_banco->adicionar_saldo(QStringLiteral("Ana"), QStringLiteral("Nubank"), QStringLiteral("Banco"), 100);
    c.nome = QStringLiteral("Ana - Nubank - Físico 1234");
    c.limite = 5000;
    c.fechamento = QStringLiteral("1");
    c.vencimento = QStringLiteral("8");
    c.ultimos_digitos = QStringLiteral("1234");
    m_banco->adicionar_cartao(c);
    std::vector<importadores::Lancamento> registros = l.resultado.lancamentos;
    // The lines read from the file are tied to the card just created before they are recorded.
    for (importadores::Lancamento& r : registros) r.cartao_nome = c.nome;
    m_banco->gravar_importacao(registros, l.resultado.lancamentos.front().fonte, QFileInfo(arquivo).fileName());
    const ResultadoPlanilha sheet = linhas_planilha(*m_banco, QString(), QString(), QStringLiteral("Todas"),
                                                    QStringLiteral("Todos"), QString(), false);
    const QString painel = caminho(QStringLiteral("painel.xlsx"));
    exportar_painel_planilha(*m_banco, painel, sheet.linhas, sheet.totais, QStringLiteral("Tudo"), std::nullopt,
                             QStringLiteral("Ana"));

    // No formula of the workbook holds what the bank file typed.
    int erro = 0;
    zip_t* z = zip_open(QFile::encodeName(painel).constData(), ZIP_RDONLY, &erro);
    ASSERT_TRUE(z);
    // Every part of the workbook joined together, because the description may be stored in a sheet
    // or in another part such as the shared strings.
    QByteArray textos;
    for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) {
        zip_stat_t st;
        zip_stat_index(z, zip_uint64_t(i), 0, &st);
        QByteArray bytes(qsizetype(st.size), '\0');
        zip_file_t* f = zip_fopen_index(z, zip_uint64_t(i), 0);
        zip_fread(f, bytes.data(), st.size);
        zip_fclose(f);
        const QString nome = QString::fromUtf8(st.name);
        if (nome.startsWith(QLatin1String("xl/worksheets/"))) {
            // A "<" inside XML text is always escaped, so stopping at the next one captures the
            // whole formula.
            static const QRegularExpression formula(QStringLiteral("<f>([^<]*)</f>"));
            for (auto m = formula.globalMatch(QString::fromUtf8(bytes)); m.hasNext();) {
                const QString f = m.next().captured(1);
                EXPECT_FALSE(f.contains(QLatin1String("HYPERLINK")) || f.contains(QLatin1String("cmd")))
                    << nome.toStdString() << ": " << f.toStdString();
            }
        }
        textos += bytes;
    }
    zip_close(z);
    // Without this the loop above would also pass if the descriptions had never reached the
    // workbook. The apostrophe may be written as an entity or as itself, and both are valid XML.
    EXPECT_TRUE(textos.contains("&apos;=HYPERLINK") || textos.contains("'=HYPERLINK"));
}

// Sizes at the edge: one line of 15 MiB (the largest file accepted) and
// 50,001 lines, one past what an importer reads.
TEST_F(Hostis, ArquivosNoLimiteDeTamanhoELinhas) {
    const qint64 limite = importadores::TAMANHO_MAXIMO_BYTES;
    QByteArray uma_linha = "date,title,amount\n2026-06-15,\"";
    // The text before the title takes 30 bytes and the ending 8, so the filler of limite - 38
    // makes the file exactly `limite` bytes long.
    uma_linha += QByteArray(limite - uma_linha.size() - 8, 'a');
    uma_linha += "\",10.50\n";
    QByteArray sem_quebra(limite, ';');
    QByteArray muitas = "date,title,amount\n";
    // The bound is inclusive: one purchase more than LINHAS_MAXIMAS, besides the header, so the
    // cut must happen.
    for (int i = 0; i <= importadores::LINHAS_MAXIMAS; ++i)
        muitas += "2026-06-15,Compra " + QByteArray::number(i) + ",1.00\n";
    escrever(QStringLiteral("Nubank_2026-07-08.csv"), uma_linha);
    const Leitura longa = ler(Onde::importacao, caminho(QStringLiteral("Nubank_2026-07-08.csv")), "linha de 15 MiB");
    // Either outcome will do for a file that is within the limit but absurd: a proper sentence, or
    // descriptions cut to the field's size, give or take one character.
    if (longa.erro) {
        EXPECT_TRUE(frase_em_portugues(longa.erro->mensagem())) << longa.erro->what();
    } else {
        for (const importadores::Lancamento& x : longa.resultado.lancamentos)
            EXPECT_LE(x.descricao.size(), importadores::TAMANHO_MAXIMO_CAMPO + 1);
    }

    escrever(QStringLiteral("extrato.csv"), sem_quebra);
    const Leitura sem = ler(Onde::importacao, caminho(QStringLiteral("extrato.csv")), "15 MiB sem quebra de linha");
    if (sem.erro) EXPECT_TRUE(frase_em_portugues(sem.erro->mensagem())) << sem.erro->what();

    escrever(QStringLiteral("Nubank_2026-08-08.csv"), muitas);
    const Leitura l = ler(Onde::importacao, caminho(QStringLiteral("Nubank_2026-08-08.csv")), "50.001 linhas");
    ASSERT_FALSE(l.erro) << l.erro->what();
    // The header is the first of the lines read.
    EXPECT_GE(l.resultado.lancamentos.size(), size_t(importadores::LINHAS_MAXIMAS - 1));
    // The range accepts the header being counted among the lines read or not; in both cases at
    // least one purchase is left out.
    EXPECT_LE(l.resultado.lancamentos.size(), size_t(importadores::LINHAS_MAXIMAS));
    // A partial reading is accepted only if the person is told of it.
    EXPECT_TRUE(l.resultado.avisos.join(u' ').contains(QStringLiteral("truncado"))) << "sem aviso do corte";

    // One byte over the limit is refused by its size, wherever it is chosen.
    uma_linha.insert(40, 'b');
    for (const auto& [onde, nome] :
         {std::pair{Onde::importacao, "grande.csv"}, std::pair{Onde::planilha, "grande.xlsx"}}) {
        escrever(QLatin1String(nome), uma_linha);
        // The workbook place gets the same CSV text under an .xlsx name. Requiring the sentence
        // about the limit shows that the size is judged before the content, which would be refused
        // for another reason.
        esperar_recusa(ler(onde, caminho(QLatin1String(nome)), "15 MiB e um byte"),
                       std::string("15 MiB e um byte em ") + nome_de(onde), QStringLiteral("acima do limite"));
    }
}

}  // namespace
