/*
 * Opens a zip through libzip, lists its directory in the constructor, and hands out entries as Qt
 * devices whose reads are counted against limits. ler and copiar are both loops over the device
 * that abrir returns; the inflating itself happens in readData. Each device adds what it inflates
 * to m_inflados of the reader that made it, so the archive-wide limit spans entries and repeated
 * openings of one entry. A failed read leaves its phrase in the device's m_erro, and verificar
 * turns that phrase into an ErroZip, which is why both loops call it after their last read.
 */
#include "importadores/leitor_zip.h"

#include <QFile>
#include <QFileInfo>

#include <zip.h>

#include <algorithm>

namespace ourivel::importadores {

namespace {

// libzip's own texts are English; the user reads the cause in Portuguese, with
// libzip's text kept only for the rare codes a person cannot act on anyway.
QString descrever_codigo_zip(int codigo, const QString& texto_libzip) {
    // The three read failures carry libzip's text along because it includes the system's own
    // reason, such as a denied permission.
    switch (codigo) {
        case ZIP_ER_NOENT:
            return QStringLiteral("o arquivo não existe");
        case ZIP_ER_NOZIP:
            return QStringLiteral("o arquivo não é um zip");
        case ZIP_ER_INCONS:
            return QStringLiteral("o zip está inconsistente ou danificado");
        case ZIP_ER_CRC:
            return QStringLiteral("o conteúdo não confere com a soma de verificação (CRC)");
        case ZIP_ER_COMPNOTSUPP:
            return QStringLiteral("o método de compressão não é suportado");
        case ZIP_ER_ENCRNOTSUPP:
        case ZIP_ER_NOPASSWD:
        case ZIP_ER_WRONGPASSWD:
            return QStringLiteral("o conteúdo está protegido por senha");
        case ZIP_ER_OPEN:
        case ZIP_ER_READ:
        case ZIP_ER_SEEK:
            return QStringLiteral("não foi possível ler o arquivo (%1)").arg(texto_libzip);
        case ZIP_ER_MEMORY:
            return QStringLiteral("memória insuficiente");
        default:
            return QStringLiteral("erro do zip: %1").arg(texto_libzip);
    }
}

// zip_error_strerror returns text that belongs to `erro`; converting it to a QString here lets the
// caller release `erro` afterwards.
QString descrever_erro_zip(zip_error_t* erro) {
    return descrever_codigo_zip(zip_error_code_zip(erro), QString::fromUtf8(zip_error_strerror(erro)));
}

// Whole multiples of 1 MiB are shown in MB and everything else in bytes, so a limit quoted in a
// message is exact: 209715200 gives "200 MB", 1500000 gives "1500000 bytes".
QString tamanho_legivel(qint64 bytes) {
    const qint64 mib = 1024 * 1024;
    if (bytes >= mib && bytes % mib == 0) return QStringLiteral("%1 MB").arg(bytes / mib);
    return QStringLiteral("%1 bytes").arg(bytes);
}

}  // namespace

// Owns the archive handle. zip_discard closes it without writing anything back; the handle is null
// only when zip_open failed, and then there is nothing to close.
struct LeitorZip::Zip {
    zip_t* z = nullptr;
    ~Zip() {
        if (z) zip_discard(z);
    }
};

struct EntradaZip::Arquivo {
    zip_file_t* f = nullptr;
    ~Arquivo() {
        if (f) zip_fclose(f);
    }
};

// Judges the name by its form, without looking at the disk. Splitting at '/' makes "a/../b" fail
// on its middle component while "a..b" passes, and the empty last component of "pasta/", the way a
// zip names a folder, is accepted.
bool nome_entrada_seguro(const QString& nome) {
    if (nome.isEmpty() || nome.startsWith(u'/') || nome.contains(u'\\')) return false;
    // A drive letter ("C:...") makes the name absolute on Windows.
    if (nome.size() >= 2 && nome[1] == u':') return false;
    // U+FFFD is what QString::fromUtf8 leaves for bytes it cannot decode, so a name that did not
    // decode cleanly is refused as well.
    for (QChar c : nome)
        if (c.category() == QChar::Other_Control || c == QChar(0xFFFD)) return false;
    for (const QStringView parte : QStringView(nome).split(u'/'))
        if (parte == u".." || parte == u".") return false;
    return true;
}

LeitorZip::LeitorZip(const QString& caminho, const OpcoesZip& opcoes) : m_zip(new Zip), m_opcoes(opcoes) {
    int codigo = 0;
    m_zip->z = zip_open(QFile::encodeName(caminho).constData(), ZIP_RDONLY, &codigo);
    // When zip_open fails there is no archive to ask for the error, just a code, so a zip_error_t
    // is built from it. The text has to be taken before zip_error_fini releases it.
    if (!m_zip->z) {
        zip_error_t erro;
        zip_error_init_with_code(&erro, codigo);
        const QString texto = descrever_erro_zip(&erro);
        zip_error_fini(&erro);
        throw ErroZip(texto);
    }
    // Kept as the ceiling for the compressed sizes the directory declares; see abrir.
    m_tamanho_arquivo = QFileInfo(caminho).size();
    const zip_int64_t n = zip_get_num_entries(m_zip->z, 0);
    // A negative count converted to size_t would ask for an enormous reservation, hence the floor
    // of 0.
    m_entradas.reserve(size_t(std::max<zip_int64_t>(n, 0)));
    for (zip_int64_t i = 0; i < n; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(m_zip->z, zip_uint64_t(i), 0, &st) != 0)
            throw ErroZip(descrever_erro_zip(zip_get_error(m_zip->z)));
        // libzip marks in st.valid the fields it filled in; a field without its bit keeps the
        // default, an empty name or a size of 0. The sizes are unsigned 64-bit numbers and are
        // capped at INT64_MAX, since a larger one would turn negative as a qint64.
        EntradaInfo e;
        if (st.valid & ZIP_STAT_NAME) e.nome = QString::fromUtf8(st.name);
        if (st.valid & ZIP_STAT_SIZE) e.tamanho_declarado = qint64(std::min<zip_uint64_t>(st.size, INT64_MAX));
        if (st.valid & ZIP_STAT_COMP_SIZE)
            e.tamanho_comprimido = qint64(std::min<zip_uint64_t>(st.comp_size, INT64_MAX));
        if (m_opcoes.recusar_nomes_inseguros) {
            if (!nome_entrada_seguro(e.nome))
                throw ErroZip(QStringLiteral("o zip tem uma entrada com nome inseguro (\"%1\")").arg(e.nome));
            if (m_indices.contains(e.nome))
                throw ErroZip(QStringLiteral("o zip tem duas entradas com o mesmo nome (\"%1\")").arg(e.nome));
        }
        // The first entry of a name wins, as libzip's own lookup does.
        if (!m_indices.contains(e.nome)) m_indices.insert(e.nome, int(m_entradas.size()));
        // The index stored above is the vector's size before this push, so it is this entry's own
        // position. No entry is skipped, which keeps positions equal to libzip's indices; abrir
        // passes them straight to zip_fopen_index.
        m_entradas.push_back(std::move(e));
    }
}

LeitorZip::~LeitorZip() = default;

std::optional<int> LeitorZip::indice(const QString& nome) const {
    const auto i = m_indices.constFind(nome);
    if (i == m_indices.constEnd()) return std::nullopt;
    return *i;
}

std::unique_ptr<EntradaZip> LeitorZip::abrir(const QString& nome) {
    const std::optional<int> i = indice(nome);
    if (!i) throw ErroZip(QStringLiteral("a parte \"%1\" não existe no arquivo").arg(nome));
    auto arquivo = std::make_unique<EntradaZip::Arquivo>();
    arquivo->f = zip_fopen_index(m_zip->z, zip_uint64_t(*i), 0);
    if (!arquivo->f)
        throw ErroZip(QStringLiteral("não consegui abrir a parte \"%1\": %2")
                          .arg(nome, descrever_erro_zip(zip_get_error(m_zip->z))));
    // The constructor is private and open to LeitorZip as a friend; std::make_unique could not
    // call it.
    std::unique_ptr<EntradaZip> entrada(new EntradaZip(*this, std::move(arquivo), nome));
    // The directory's compressed size may lie too; no entry holds more than
    // the whole file.
    entrada->m_comprimido = std::min(m_entradas[size_t(*i)].tamanho_comprimido, m_tamanho_arquivo);
    // Unbuffered keeps QIODevice from reading ahead, which would inflate and count bytes that the
    // caller never asked for.
    entrada->open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    return entrada;
}

QByteArray LeitorZip::ler(const QString& nome) {
    std::unique_ptr<EntradaZip> entrada = abrir(nome);
    QByteArray tudo;
    // abrir has already thrown for a missing name, so the index is present here. The reservation
    // is held between 0 and 16 MiB, and append grows the array past that as real bytes arrive.
    const std::optional<int> i = indice(nome);
    // The declared size is only a hint for the first allocation: it may lie.
    tudo.reserve(int(std::clamp<qint64>(m_entradas[size_t(*i)].tamanho_declarado, 0, qint64(1) << 24)));
    char bloco[65536];
    for (;;) {
        const qint64 n = entrada->read(bloco, sizeof bloco);
        // readData sets m_erro before it returns -1, so verificar throws here and a partly read
        // entry is not returned as if it were whole.
        if (n < 0) entrada->verificar();
        if (n <= 0) break;
        tudo.append(bloco, qsizetype(n));
    }
    entrada->verificar();
    return tudo;
}

// Blocks written before a failure stay in `destino`; removing them is left to the caller.
void LeitorZip::copiar(const QString& nome, QIODevice& destino) {
    std::unique_ptr<EntradaZip> entrada = abrir(nome);
    char bloco[65536];
    for (;;) {
        const qint64 n = entrada->read(bloco, sizeof bloco);
        if (n < 0) entrada->verificar();
        if (n <= 0) break;
        // A short write counts as a failure too, because the bytes left over would be lost at the
        // next read.
        if (destino.write(bloco, n) != n)
            throw ErroZip(
                QStringLiteral("não consegui gravar o conteúdo de \"%1\": %2").arg(nome, destino.errorString()));
    }
    entrada->verificar();
}

EntradaZip::EntradaZip(LeitorZip& dono, std::unique_ptr<Arquivo> arquivo, QString nome)
    : m_dono(dono), m_arquivo(std::move(arquivo)), m_nome(std::move(nome)) {}

EntradaZip::~EntradaZip() = default;

void EntradaZip::verificar() const {
    if (!m_erro.isEmpty()) throw ErroZip(m_erro);
}

qint64 EntradaZip::readData(char* dados, qint64 maximo) {
    // Error and end are both sticky: once either is set, later reads answer from these flags
    // without calling zip_fread again.
    if (!m_erro.isEmpty()) return -1;
    if (m_fim || maximo <= 0) return 0;
    const OpcoesZip& op = m_dono.m_opcoes;
    // With 90 of 100 bytes read in this entry and 950 of 1000 in the archive, 10 and 50 remain, so
    // `resta` is 10 and up to 11 bytes are requested. Ten bytes back are accepted; eleven prove
    // that the entry goes on past its limit.
    const qint64 resta_entrada = op.maximo_por_entrada - m_lidos;
    const qint64 resta_total = op.maximo_total - m_dono.m_inflados;
    const qint64 resta = std::max<qint64>(0, std::min(resta_entrada, resta_total));
    // Asking for one byte more than the limit allows tells a stream that ends
    // exactly at the limit from one that goes on past it.
    const qint64 pedido = std::min(maximo, resta + 1);
    const zip_int64_t n = zip_fread(m_arquivo->f, dados, zip_uint64_t(pedido));
    if (n < 0) {
        m_erro = QStringLiteral("não consegui descomprimir a parte \"%1\": %2")
                     .arg(m_nome, descrever_erro_zip(zip_file_get_error(m_arquivo->f)));
        setErrorString(m_erro);
        return -1;
    }
    if (n == 0) {
        m_fim = true;
        return 0;
    }
    if (n > resta) {
        m_limite_excedido = true;
        // When both limits run out at the same byte the message names the entry's. The default
        // limits are equal, so the first entry read would reach both together.
        m_erro = resta_entrada <= resta_total
                     ? QStringLiteral(
                           "a parte \"%1\" descomprime para mais de %2 -- recusado por segurança "
                           "(possível zip bomb)")
                           .arg(m_nome, tamanho_legivel(op.maximo_por_entrada))
                     : QStringLiteral(
                           "o conteúdo descomprime para mais de %1 -- recusado por segurança "
                           "(possível zip bomb)")
                           .arg(tamanho_legivel(op.maximo_total));
        setErrorString(m_erro);
        return -1;
    }
    m_lidos += n;
    m_dono.m_inflados += n;
    // Tested after the counters move, so this block is included. With a ratio of 100 and 200000
    // compressed bytes, reading fails once more than 20000000 bytes are out; with 50000 compressed
    // bytes the ratio allows 5000000, and the default floor of 16777216 decides instead.
    if (op.razao_maxima > 0 && m_lidos > op.piso_razao && double(m_lidos) > op.razao_maxima * double(m_comprimido)) {
        m_limite_excedido = true;
        m_erro = QStringLiteral(
                     "a parte \"%1\" descomprime para mais de %2 vezes o seu tamanho -- recusado por "
                     "segurança (possível zip bomb)")
                     .arg(m_nome, QString::number(op.razao_maxima));
        setErrorString(m_erro);
        return -1;
    }
    return n;
}

}  // namespace ourivel::importadores
