#pragma once

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

// The look every workbook of the program shares, over libxlsxwriter: the style
// constants, one cached cell format per distinct style, and sheets written by
// spreadsheet coordinates (rows from 1, columns from A). Texts always become
// text cells, whatever they start with: only the program's own formula texts
// reach a formula cell. Numbers are written in the C locale whatever the
// process's locale.
//
// One workbook is written by one thread; nothing here is shared.
namespace ourivel {

// "Segoe UI", size 10, colour 1F2937 unless a style says otherwise.
extern const QString FONTE_PLANILHA;

inline constexpr std::uint32_t COR_TEXTO_PLANILHA = 0x1F2937;
inline constexpr std::uint32_t COR_TITULO_PLANILHA = 0xB8860B;
inline constexpr std::uint32_t COR_FUNDO_CABECALHO = 0x1F2A44;
inline constexpr std::uint32_t COR_TEXTO_CABECALHO = 0xF5D76E;
inline constexpr std::uint32_t COR_BORDA_PLANILHA = 0xD9D9D9;
inline constexpr std::uint32_t COR_NOTA_PLANILHA = 0x808080;
inline constexpr std::uint32_t COR_POSITIVO_PLANILHA = 0x1E7145;
inline constexpr std::uint32_t COR_NEGATIVO_PLANILHA = 0x9C0006;
inline constexpr std::uint32_t COR_SOMAR_PLANILHA = 0xEAF3EA;

extern const QString FORMATO_DINHEIRO;    // "R$ #,##0.00"
extern const QString FORMATO_DATA;        // "DD/MM/YYYY"
extern const QString FORMATO_PERCENTUAL;  // "0%"
extern const QString FORMATO_PERCENTO_2;  // 0.00"%": the number itself followed by a percent sign

// Fill and (bold) text colour of each of the five expense statuses.
struct CorStatus {
    std::uint32_t fundo;
    std::uint32_t texto;
};
const QHash<QString, CorStatus>& _CORES_STATUS_XLSX();

enum class Horizontal { Nenhum, Esquerda, Centro, Direita };

// One cell style; equal styles share one format of the workbook.
struct Estilo {
    double tamanho = 10;
    bool negrito = false;
    bool italico = false;
    std::uint32_t cor = COR_TEXTO_PLANILHA;
    std::optional<std::uint32_t> fundo;
    bool borda = false;  // thin, D9D9D9, all four sides
    Horizontal horizontal = Horizontal::Nenhum;
    bool centro_vertical = false;
    bool quebra = false;
    QString formato;  // number format; empty for General

    Estilo& com_negrito(bool b = true) { return negrito = b, *this; }
    Estilo& com_cor(std::uint32_t c) { return cor = c, *this; }
    Estilo& com_fundo(std::uint32_t c) { return fundo = c, *this; }
    Estilo& alinhado(Horizontal h) { return horizontal = h, *this; }
    Estilo& com_formato(const QString& f) { return formato = f, *this; }

    bool operator==(const Estilo&) const = default;
};
size_t qHash(const Estilo& e, size_t semente = 0) noexcept;

// The shared styles of the Parts' tables.
Estilo estilo_titulo();     // 14, bold, B8860B, vertically centred
Estilo estilo_cabecalho();  // bold F5D76E on 1F2A44, centred, wrapped, bordered
Estilo estilo_total();      // bold 11 F5D76E on 1F2A44
Estilo estilo_aviso();      // italic 808080
Estilo estilo_nota();       // italic 9, 808080
Estilo estilo_celula();     // size 10, bordered, vertically centred

// Column letters for the coordinates.
enum Coluna : int { A, B, C, D, E, F, G, H, I, J };

class WorkbookEstilizado;

// One sheet. Rows count from 1 as the user sees them. Cells are written row by
// row from the top: a row is on disk once a later row is written, and writing
// to it afterwards fails (layout settings, filters and drop-downs may come at
// any time).
class Aba {
public:
    void texto(int linha, int coluna, const QString& texto, const Estilo& estilo = Estilo());
    void numero(int linha, int coluna, double valor, const Estilo& estilo = Estilo());
    void data(int linha, int coluna, const QDate& data, const Estilo& estilo);
    void vazia(int linha, int coluna, const Estilo& estilo);
    // `formula` is one of the program's own ("=SUM(F11:F20)"); `resultado` is
    // what it computes now, stored for readers that do not recalculate.
    void formula(int linha, int coluna, const QString& formula, double resultado, const Estilo& estilo);
    void mesclar(int linha, int primeira, int ultima, const QString& texto, const Estilo& estilo);
    void largura(int coluna, double largura);
    void altura(int linha, double altura);
    // Rows above `linha` stay in view.
    void congelar_acima(int linha);
    void filtro(int primeira_linha, int primeira_coluna, int ultima_linha, int ultima_coluna);
    // A drop-down choice of `valores` on a range of one column.
    void lista(int primeira_linha, int ultima_linha, int coluna, const QStringList& valores, bool aceita_vazio,
               const QString& mensagem, const QString& erro = QString());
    void ocultar_grade();

private:
    friend class WorkbookEstilizado;
    Aba(WorkbookEstilizado& wb, lxw_worksheet* ws) : m_wb(&wb), m_ws(ws) {}
    WorkbookEstilizado* m_wb;
    lxw_worksheet* m_ws;
};

// A workbook being written to a temporary file beside its final path; salvar()
// closes it and renames it over the path, so the path never holds half a
// workbook. Destroyed without salvar(), it leaves nothing behind.
//
// Throws Erro with a Portuguese sentence when the folder cannot be written or
// the library fails.
class WorkbookEstilizado {
public:
    explicit WorkbookEstilizado(const QString& caminho);
    ~WorkbookEstilizado();
    WorkbookEstilizado(const WorkbookEstilizado&) = delete;
    WorkbookEstilizado& operator=(const WorkbookEstilizado&) = delete;

    // A new sheet after the others; the name is cut to 31 characters.
    Aba nova_aba(const QString& nome);
    void salvar();

    lxw_format* formato(const Estilo& estilo);

private:
    struct Estado;
    std::unique_ptr<Estado> m;
};

// The empty workbook every export starts from: no sheet until one is created,
// so the sheets appear in the order they are made.
std::unique_ptr<WorkbookEstilizado> _novo_workbook_estilizado(const QString& caminho);

}  // namespace ourivel
