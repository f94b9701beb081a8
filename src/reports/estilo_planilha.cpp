/*
 * Turns style values and 1-based rows into libxlsxwriter calls, and library errors into Erro. A
 * WorkbookEstilizado reserves a temporary file in the destination's folder and hands out Aba
 * objects, which ask it for a cached format as they write cells. Rows are flushed as later ones
 * start, so a sheet is filled from the top down. salvar() closes the library's workbook and
 * renames the file over the destination; destruction without it closes and deletes instead. An Aba
 * keeps a plain pointer to its workbook and must not be used after it.
 */
#include "reports/estilo_planilha.h"

#include "common/erro.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <xlsxwriter.h>

#include <locale.h>
#include <clocale>
#include <filesystem>
#include <system_error>
#include <vector>

namespace ourivel {

const QString FONTE_PLANILHA = QStringLiteral("Segoe UI");
const QString FORMATO_DINHEIRO = QStringLiteral("R$ #,##0.00");
const QString FORMATO_DATA = QStringLiteral("DD/MM/YYYY");
const QString FORMATO_PERCENTUAL = QStringLiteral("0%");
// The quotes make the percent sign plain text, so Excel does not multiply by 100: 12.5 shows as
// 12.50%. FORMATO_PERCENTUAL does multiply and takes fractions: 0.85 shows as 85%.
const QString FORMATO_PERCENTO_2 = QStringLiteral("0.00\"%\"");

// The keys are the exact status texts, accents included; for a status absent here the caller has
// to choose a fallback.
const QHash<QString, CorStatus>& _CORES_STATUS_XLSX() {
    static const QHash<QString, CorStatus> cores = {
        {QStringLiteral("Pago no Dinheiro"), {0xC6EFCE, 0x1E7145}},
        {QStringLiteral("Pago no Cartão"), {0xDDEBF7, 0x1F4E78}},
        {QStringLiteral("Parcelar Cartão"), {0xE2D9F3, 0x5B3F8C}},
        {QStringLiteral("Não vou pagar"), {0xE4E4E4, 0x595959}},
        {QStringLiteral("Pendente"), {0xFFF2CC, 0x9C6500}},
    };
    return cores;
}

Estilo estilo_titulo() {
    Estilo e;
    e.tamanho = 14;
    e.negrito = true;
    e.cor = COR_TITULO_PLANILHA;
    e.centro_vertical = true;
    return e;
}

Estilo estilo_cabecalho() {
    Estilo e;
    e.negrito = true;
    e.cor = COR_TEXTO_CABECALHO;
    e.fundo = COR_FUNDO_CABECALHO;
    e.borda = true;
    e.horizontal = Horizontal::Centro;
    e.centro_vertical = true;
    e.quebra = true;
    return e;
}

Estilo estilo_total() {
    Estilo e;
    e.tamanho = 11;
    e.negrito = true;
    e.cor = COR_TEXTO_CABECALHO;
    e.fundo = COR_FUNDO_CABECALHO;
    e.centro_vertical = true;
    return e;
}

Estilo estilo_aviso() {
    Estilo e;
    e.italico = true;
    e.cor = COR_NOTA_PLANILHA;
    return e;
}

Estilo estilo_nota() {
    Estilo e = estilo_aviso();
    e.tamanho = 9;
    return e;
}

Estilo estilo_celula() {
    Estilo e;
    e.borda = true;
    e.centro_vertical = true;
    return e;
}

namespace {

// Excel's own limit for the text of one cell.
constexpr qsizetype MAX_TEXTO_CELULA = 32767;

// libxlsxwriter prints every number with the C library's printf, which follows
// LC_NUMERIC: under a Portuguese locale "1234.5" would be written "1234,5" and
// the file would be damaged. Rows are printed as they are written, so the C
// locale is set for this thread alone for the workbook's whole life.
class LocaleNumericoC {
public:
    // newlocale starts from m_base and replaces just the numeric category, so the rest keeps the
    // process's settings. On success it takes ownership of m_base; on failure m_base is still ours
    // and is freed here. If either call fails, m_c stays null and the thread keeps the locale it
    // had.
    LocaleNumericoC() {
        m_base = duplocale(LC_GLOBAL_LOCALE);
        m_c = m_base ? newlocale(LC_NUMERIC_MASK, "C", m_base) : nullptr;
        if (!m_c && m_base) freelocale(m_base);
        if (m_c) m_anterior = uselocale(m_c);
    }
    ~LocaleNumericoC() {
        if (!m_c) return;
        // The previous locale goes back first, since a locale a thread still uses must not be
        // freed.
        uselocale(m_anterior);
        freelocale(m_c);  // newlocale took over m_base
    }
    LocaleNumericoC(const LocaleNumericoC&) = delete;
    LocaleNumericoC& operator=(const LocaleNumericoC&) = delete;

private:
    locale_t m_base = nullptr;
    locale_t m_c = nullptr;
    locale_t m_anterior = nullptr;
};

lxw_format_alignments alinhamento(Horizontal h) {
    switch (h) {
        case Horizontal::Esquerda:
            return LXW_ALIGN_LEFT;
        case Horizontal::Centro:
            return LXW_ALIGN_CENTER;
        case Horizontal::Direita:
            return LXW_ALIGN_RIGHT;
        case Horizontal::Nenhum:
            break;
    }
    return LXW_ALIGN_NONE;
}

[[noreturn]] void falha_biblioteca(lxw_error erro) {
    throw Erro(QStringLiteral("Não consegui montar a planilha: %1.").arg(QString::fromUtf8(lxw_strerror(erro))));
}

void conferir(lxw_error erro) {
    if (erro != LXW_NO_ERROR) falha_biblioteca(erro);
}

}  // namespace

size_t qHash(const Estilo& e, size_t semente) noexcept {
    // 0x1000000 lies one past the largest RGB colour, 0xFFFFFF, so a style without fill does not
    // feed the hash the same value as one filled with black (0).
    return qHashMulti(semente, e.tamanho, e.negrito, e.italico, e.cor, e.fundo.value_or(0x1000000), e.borda,
                      int(e.horizontal), e.centro_vertical, e.quebra, e.formato);
}

struct WorkbookEstilizado::Estado {
    LocaleNumericoC locale_c;  // first in, last out
    QString caminho;
    QString temporario;
    lxw_workbook* wb = nullptr;
    QHash<Estilo, lxw_format*> formatos;
    std::vector<QByteArray> nomes_abas;
    bool salvo = false;
};

WorkbookEstilizado::WorkbookEstilizado(const QString& caminho) : m(std::make_unique<Estado>()) {
    m->caminho = caminho;
    const QString msg_pasta =
        QStringLiteral("Não consegui salvar a planilha em %1. Verifique se a pasta existe e se você pode gravar nela.")
            .arg(caminho);
    // The temporary name is reserved in the destination's own folder, so the
    // final rename never crosses file systems.
    const QFileInfo destino(caminho);
    // Qt replaces the XXXXXX and keeps the rest, as in "gastos.xlsx.aB3dE9.tmp". Opening it
    // creates the file, so a folder that cannot be written is found out before any work is done.
    QTemporaryFile reserva(destino.absoluteDir().filePath(destino.fileName() + QStringLiteral(".XXXXXX.tmp")));
    // With auto-removal on, the end of this constructor would delete the file the library is about
    // to fill.
    reserva.setAutoRemove(false);
    if (!reserva.open()) throw Erro(msg_pasta);
    m->temporario = reserva.fileName();
    reserva.close();

    // Each row goes to disk once the next one starts: five years of expenses
    // would otherwise hold every cell in memory until the file is closed.
    lxw_workbook_options opcoes{};
    opcoes.constant_memory = LXW_TRUE;
    opcoes.use_zip64 = LXW_FALSE;
    m->wb = workbook_new_opt(QFile::encodeName(m->temporario).constData(), &opcoes);
    // An exception leaving a constructor skips the class's destructor, so the temporary file is
    // removed by hand.
    if (!m->wb) {
        QFile::remove(m->temporario);
        throw Erro(msg_pasta);
    }
}

WorkbookEstilizado::~WorkbookEstilizado() {
    if (m->salvo) return;
    // libxlsxwriter frees a workbook only by closing it, which writes the
    // temporary file; that file is removed right after.
    if (m->wb) workbook_close(m->wb);
    QFile::remove(m->temporario);
}

Aba WorkbookEstilizado::nova_aba(const QString& nome) {
    // The cut is Excel's limit for a sheet name. Names that share their first 31 characters
    // collide, and the library answers a duplicate with null, which ends in the Erro below.
    m->nomes_abas.push_back(nome.left(31).toUtf8());
    lxw_worksheet* ws = workbook_add_worksheet(m->wb, m->nomes_abas.back().constData());
    if (!ws) falha_biblioteca(LXW_ERROR_MEMORY_MALLOC_FAILED);
    return Aba(*this, ws);
}

// Looks the style up by value and builds the format on its first use. The library owns the formats
// and frees them with the workbook; the map just borrows them. Without it, each written cell would
// add a format to the file, and Excel limits how many there can be.
lxw_format* WorkbookEstilizado::formato(const Estilo& e) {
    if (lxw_format* f = m->formatos.value(e)) return f;
    lxw_format* f = workbook_add_format(m->wb);
    if (!f) falha_biblioteca(LXW_ERROR_MEMORY_MALLOC_FAILED);
    format_set_font_name(f, FONTE_PLANILHA.toUtf8().constData());
    format_set_font_size(f, e.tamanho);
    format_set_font_color(f, e.cor);
    if (e.negrito) format_set_bold(f);
    if (e.italico) format_set_italic(f);
    if (e.fundo) {
        format_set_pattern(f, LXW_PATTERN_SOLID);
        format_set_bg_color(f, *e.fundo);
    }
    if (e.borda) {
        format_set_border(f, LXW_BORDER_THIN);
        format_set_border_color(f, COR_BORDA_PLANILHA);
    }
    // The library stores horizontal and vertical alignment separately, so the second call does not
    // undo the first.
    if (e.horizontal != Horizontal::Nenhum) format_set_align(f, alinhamento(e.horizontal));
    if (e.centro_vertical) format_set_align(f, LXW_ALIGN_VERTICAL_CENTER);
    if (e.quebra) format_set_text_wrap(f);
    if (!e.formato.isEmpty()) format_set_num_format(f, e.formato.toUtf8().constData());
    m->formatos.insert(e, f);
    return f;
}

void WorkbookEstilizado::salvar() {
    const lxw_error erro = workbook_close(m->wb);
    // workbook_close frees the workbook even when it fails, so the pointer is dropped before the
    // error is looked at; otherwise the destructor would close it again.
    m->wb = nullptr;
    if (erro != LXW_NO_ERROR) {
        QFile::remove(m->temporario);
        throw Erro(QStringLiteral("Não consegui salvar a planilha em %1: %2.")
                       .arg(m->caminho, QString::fromUtf8(lxw_strerror(erro))));
    }
    // Unlike QFile::rename, this replaces a file already at the destination. The error_code form
    // reports a failure without throwing filesystem_error, so the caller gets an Erro.
    std::error_code falha;
    std::filesystem::rename(std::filesystem::path(m->temporario.toStdU16String()),
                            std::filesystem::path(m->caminho.toStdU16String()), falha);
    if (falha) {
        QFile::remove(m->temporario);
        throw Erro(QStringLiteral("Não consegui salvar a planilha em %1. Verifique se o arquivo não está aberto em "
                                  "outro programa e se você pode gravar na pasta.")
                       .arg(m->caminho));
    }
    m->salvo = true;
}

std::unique_ptr<WorkbookEstilizado> _novo_workbook_estilizado(const QString& caminho) {
    return std::make_unique<WorkbookEstilizado>(caminho);
}

// ---- Aba ----

void Aba::texto(int linha, int coluna, const QString& texto, const Estilo& estilo) {
    // The characters are stored as they are, so "=1+1" stays text. The library refuses text over
    // the limit, which would abort the export; cutting it avoids that.
    const QByteArray utf8 = texto.left(MAX_TEXTO_CELULA).toUtf8();
    conferir(worksheet_write_string(m_ws, static_cast<lxw_row_t>(linha - 1), static_cast<lxw_col_t>(coluna),
                                    utf8.constData(), m_wb->formato(estilo)));
}

void Aba::numero(int linha, int coluna, double valor, const Estilo& estilo) {
    conferir(worksheet_write_number(m_ws, static_cast<lxw_row_t>(linha - 1), static_cast<lxw_col_t>(coluna), valor,
                                    m_wb->formato(estilo)));
}

void Aba::data(int linha, int coluna, const QDate& data, const Estilo& estilo) {
    // The cell holds Excel's day number, 45292 for 1 January 2024, so `estilo` must carry a date
    // format or that number is what appears. The date must be valid.
    lxw_datetime dt{data.year(), data.month(), data.day(), 0, 0, 0.0};
    conferir(worksheet_write_datetime(m_ws, static_cast<lxw_row_t>(linha - 1), static_cast<lxw_col_t>(coluna), &dt,
                                      m_wb->formato(estilo)));
}

void Aba::vazia(int linha, int coluna, const Estilo& estilo) {
    conferir(worksheet_write_blank(m_ws, static_cast<lxw_row_t>(linha - 1), static_cast<lxw_col_t>(coluna),
                                   m_wb->formato(estilo)));
}

void Aba::formula(int linha, int coluna, const QString& formula, double resultado, const Estilo& estilo) {
    // The library calculates nothing; it stores `resultado` beside the formula. The text needs
    // English function names and commas between arguments, whatever language Excel runs in.
    conferir(worksheet_write_formula_num(m_ws, static_cast<lxw_row_t>(linha - 1), static_cast<lxw_col_t>(coluna),
                                         formula.toUtf8().constData(), m_wb->formato(estilo), resultado));
}

void Aba::mesclar(int linha, int primeira, int ultima, const QString& texto, const Estilo& estilo) {
    // Both columns are included. The library refuses to merge a single cell, so `ultima` must be
    // greater than `primeira`.
    const lxw_row_t r = static_cast<lxw_row_t>(linha - 1);
    conferir(worksheet_merge_range(m_ws, r, static_cast<lxw_col_t>(primeira), r, static_cast<lxw_col_t>(ultima),
                                   texto.left(MAX_TEXTO_CELULA).toUtf8().constData(), m_wb->formato(estilo)));
}

void Aba::largura(int coluna, double largura) {
    conferir(
        worksheet_set_column(m_ws, static_cast<lxw_col_t>(coluna), static_cast<lxw_col_t>(coluna), largura, nullptr));
}

void Aba::altura(int linha, double altura) {
    conferir(worksheet_set_row(m_ws, static_cast<lxw_row_t>(linha - 1), altura, nullptr));
}

void Aba::congelar_acima(int linha) {
    // The library takes the first row that scrolls, counted from 0: a `linha` of 11 passes 10,
    // which freezes rows 1 to 10.
    worksheet_freeze_panes(m_ws, static_cast<lxw_row_t>(linha - 1), 0);
}

void Aba::filtro(int primeira_linha, int primeira_coluna, int ultima_linha, int ultima_coluna) {
    // `primeira_linha` is the header row, which receives the filter buttons.
    conferir(worksheet_autofilter(m_ws, static_cast<lxw_row_t>(primeira_linha - 1),
                                  static_cast<lxw_col_t>(primeira_coluna), static_cast<lxw_row_t>(ultima_linha - 1),
                                  static_cast<lxw_col_t>(ultima_coluna)));
}

void Aba::lista(int primeira_linha, int ultima_linha, int coluna, const QStringList& valores, bool aceita_vazio,
                const QString& mensagem, const QString& erro) {
    // The library wants a null-terminated array of char pointers. `utf8` owns the bytes, so it and
    // the two message buffers must live until the call at the end. Excel allows 255 characters for
    // the choices joined by commas; past that the library returns an error, thrown as Erro.
    std::vector<QByteArray> utf8;
    for (const QString& v : valores) utf8.push_back(v.toUtf8());
    std::vector<char*> lista;
    for (QByteArray& v : utf8) lista.push_back(v.data());
    lista.push_back(nullptr);
    QByteArray mensagem_utf8 = mensagem.toUtf8();
    QByteArray erro_utf8 = erro.toUtf8();

    lxw_data_validation v{};
    v.validate = LXW_VALIDATION_TYPE_LIST;
    v.value_list = lista.data();
    // Off must be said explicitly: the zero left by the {} above means the library's default,
    // which accepts blanks.
    v.ignore_blank = aceita_vazio ? LXW_VALIDATION_ON : LXW_VALIDATION_OFF;
    if (!mensagem.isEmpty()) v.input_message = mensagem_utf8.data();
    if (!erro.isEmpty()) v.error_message = erro_utf8.data();
    const lxw_col_t c = static_cast<lxw_col_t>(coluna);
    conferir(worksheet_data_validation_range(m_ws, static_cast<lxw_row_t>(primeira_linha - 1), c,
                                             static_cast<lxw_row_t>(ultima_linha - 1), c, &v));
}

void Aba::ocultar_grade() {
    worksheet_gridlines(m_ws, LXW_HIDE_ALL_GRIDLINES);
}

}  // namespace ourivel
