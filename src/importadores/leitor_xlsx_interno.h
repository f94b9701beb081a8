#pragma once

#include "importadores/leitor_xlsx.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <optional>
#include <vector>

// The inside of the XLSX reader's worksheet reading, shared by its two
// tokenizers (QXmlStreamReader, and the byte scanner of leitor_xlsx_rapido.cpp
// that serves plain sheets much faster) and exposed to the reader's own tests
// and fuzz target. Not for importers: they use leitor_xlsx.h.
//
// Both tokenizers only find the rows, the cells, their attributes and their
// texts; everything those mean (limits, truncation, extent, order, shared
// strings, styles, dates) is decided once, here, so the two cannot drift.
namespace ourivel::importadores::interno {

// Sheet parts held whole in memory for the fast scanner at most this large
// (inflated); larger ones are read streaming.
inline constexpr qint64 ABA_RAPIDA_MAXIMO_BYTES = qint64(64) * 1024 * 1024;

// What a workbook's other parts tell the reading of a sheet. The references
// must outlive the reading; `celulas` counts the valued cells of every sheet
// one reader read, against OpcoesXlsx::celulas_maximas.
struct ContextoAba {
    const std::vector<QString>& strings;
    const std::vector<TipoCelula>& tipos_estilo;
    bool data_1904 = false;
    const OpcoesXlsx& opcoes;
    qint64& celulas;
};

// The value kind a cell's t attribute names; an unknown one reads as a number
// when it is one, else as text.
enum class TipoValor : quint8 { numero, compartilhada, inline_, formula, booleano, erro, data };

struct AtributosCelula {
    TipoValor tipo = TipoValor::numero;
    int estilo = 0;
};

// Applies one attribute of <c> by its local name (t, s or r; others are
// ignored). `coluna` changes only when the value is a cell reference.
void aplicar_atributo_celula(QStringView nome_local, QStringView valor, AtributosCelula& atributos, int& coluna);

// The text of a rich or plain string (<si>, <is>) is gathered <t> by <t> with
// acrescentar_texto_rico and finished with concluir_texto_rico.
void acrescentar_texto_rico(QString& texto, QStringView pedaco);
QString concluir_texto_rico(QString texto);

// Builds one sheet from the events of its <sheetData>, in file order. Throws
// ErroXlsx when the workbook passes OpcoesXlsx::celulas_maximas.
class MontadorAba {
public:
    MontadorAba(const ContextoAba& contexto, const QString& nome);

    // A <row> starts; `r` is the value of its attribute named "r" (empty
    // when it has none).
    void abrir_linha(QStringView r);
    bool linha_aberta() const { return m_linha_aberta; }
    // The column a <c> of the open row takes when it has no reference.
    int proxima_coluna() const { return m_coluna_anterior + 1; }
    // A <c> of the open row has ended. `valor` is the text of its <v>
    // elements (the caller's buffer, reused from cell to cell), `texto_inline`
    // the finished text of its last <is> when it had one. False when the
    // reading must stop here: the sheet was truncated.
    bool celula(const AtributosCelula& atributos, int coluna, const QString& valor, QString* texto_inline);
    // A </row>, or the end of the reading.
    void fechar_linha();
    // The sheet, rows in ascending order. Call once, after the last event.
    Aba concluir();

private:
    Celula montar(const AtributosCelula& atributos, int coluna, const QString& valor, QString* texto_inline) const;

    const ContextoAba& m_contexto;
    Aba m_aba;
    Linha m_atual;
    bool m_linha_aberta = false;
    bool m_fora_de_ordem = false;
    bool m_celulas_fora_de_ordem = false;
    int m_coluna_anterior = -1;
};

// The fast scanner: the sheet of a part held whole, or nullopt when the part
// holds anything outside the plain subset it reads (the caller then reads it
// with QXmlStreamReader, which decides what it means). When it gives way,
// nothing it counted is kept. Throws ErroXlsx only as MontadorAba does.
std::optional<Aba> ler_aba_rapido(QByteArrayView xml, const ContextoAba& contexto, const QString& nome);

// A sheet part (named `parte` in messages) given as bytes, through the fast
// scanner first when `tentar_rapido`, else (or when it gives way) through
// QXmlStreamReader; `rapido_manteve` tells which result was kept. Throws
// ErroXlsx.
Aba ler_aba_de_bytes(const QByteArray& xml, const ContextoAba& contexto, const QString& nome, const QString& parte,
                     bool tentar_rapido, bool* rapido_manteve = nullptr);

}  // namespace ourivel::importadores::interno
