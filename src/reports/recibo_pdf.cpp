/*
 * Draws a payment receipt on a single A4 page, as one or two copies, and writes the finished PDF
 * to the path the caller gives. gerar_pdf_recibo_lucros validates the data first, then paints
 * through one Tela, back to front: page background, cards, boxes, text. desenhar_recibo_lucros
 * lays out a copy relative to its card's corner, so both copies share the same code. Library
 * failures do not throw where they happen; they collect in one status variable that is tested
 * around the save. The document is built wholly in memory, and the target path is touched only by
 * the last step.
 */
#include "reports/recibo_pdf.h"

#include "common/erro.h"
#include "common/relogio.h"
#include "common/valores.h"
#include "local/arquivos.h"

#include <QByteArray>
#include <QStringEncoder>
#include <QStringList>

#include <hpdf.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace ourivel {

namespace {

// The page and its colours.
constexpr float LARGURA_A4 = 595.28f;
constexpr float ALTURA_A4 = 841.89f;
// Lengths are PDF points, 72 to the inch, and y grows upwards from the bottom of the page, so a
// row further down has a smaller y.
constexpr float MARGEM = 28;
constexpr float ESPACO_VIAS = 18;

constexpr std::uint32_t COR_PAGINA = 0x08111f;
constexpr std::uint32_t COR_CARTAO = 0x101a2b;
constexpr std::uint32_t COR_CAIXA = 0x16233a;
constexpr std::uint32_t COR_BORDA_CAIXA = 0x263856;
constexpr std::uint32_t COR_DOURADO = 0xd4af37;
constexpr std::uint32_t COR_DOURADO_CLARO = 0xf5d76e;
constexpr std::uint32_t COR_LIQUIDO = 0x22c55e;
constexpr std::uint32_t COR_VALOR = 0xfff7df;
constexpr std::uint32_t COR_ROTULO = 0xd6c9a4;
constexpr std::uint32_t COR_FAIXA = 0x060b14;
constexpr std::uint32_t COR_CAIXA_LIQUIDO = 0x07101f;
constexpr std::uint32_t COR_RODAPE = 0x94a3b8;

enum class Fonte { Normal, Negrito };
enum class Alinhamento { Esquerda, Direita };

// The libharu error handler only records the first failure: every call after
// it is then a no-op of the library, and the save reports it.
void ao_erro_pdf(HPDF_STATUS erro, HPDF_STATUS detalhe, void* dados) {
    // dados is the address of the status variable passed to HPDF_New. A later failure does not
    // overwrite the first, which is the one worth reporting.
    auto* primeiro = static_cast<HPDF_STATUS*>(dados);
    if (*primeiro == HPDF_OK) *primeiro = erro;
    (void)detalhe;
}

// A drawing surface over one libharu page: colours as RGB hexadecimal, text in
// Helvetica with the WinAnsi encoding, so Portuguese letters come out right.
class Tela {
public:
    Tela(HPDF_Doc pdf, HPDF_Page pagina)
        : m_pagina(pagina),
          m_normal(HPDF_GetFont(pdf, "Helvetica", "WinAnsiEncoding")),
          m_negrito(HPDF_GetFont(pdf, "Helvetica-Bold", "WinAnsiEncoding")),
          m_cp1252("windows-1252") {}

    // (x, y) is the lower-left corner. The path runs anticlockwise from the bottom edge, one curve
    // per corner, so r must not exceed half of w or h or the straight edges would run backwards.
    // For r = 5 the handles are about 2.76 long.
    void retangulo_arredondado(float x, float y, float w, float h, float r, std::uint32_t fundo,
                               std::optional<std::uint32_t> borda = std::nullopt, float espessura = 1) {
        // Bezier handles of a quarter circle.
        const float k = 0.5523f * r;
        // Colours and line width go before MoveTo: PDF allows no graphics state changes between
        // starting a path and painting it.
        preenchimento(fundo);
        if (borda) {
            traco(*borda);
            HPDF_Page_SetLineWidth(m_pagina, espessura);
        }
        HPDF_Page_MoveTo(m_pagina, x + r, y);
        HPDF_Page_LineTo(m_pagina, x + w - r, y);
        HPDF_Page_CurveTo(m_pagina, x + w - r + k, y, x + w, y + r - k, x + w, y + r);
        HPDF_Page_LineTo(m_pagina, x + w, y + h - r);
        HPDF_Page_CurveTo(m_pagina, x + w, y + h - r + k, x + w - r + k, y + h, x + w - r, y + h);
        HPDF_Page_LineTo(m_pagina, x + r, y + h);
        HPDF_Page_CurveTo(m_pagina, x + r - k, y + h, x, y + h - r + k, x, y + h - r);
        HPDF_Page_LineTo(m_pagina, x, y + r);
        HPDF_Page_CurveTo(m_pagina, x, y + r - k, x + r - k, y, x + r, y);
        HPDF_Page_ClosePath(m_pagina);
        if (borda)
            HPDF_Page_FillStroke(m_pagina);
        else
            HPDF_Page_Fill(m_pagina);
    }

    void retangulo(float x, float y, float w, float h, std::uint32_t fundo) {
        preenchimento(fundo);
        HPDF_Page_Rectangle(m_pagina, x, y, w, h);
        HPDF_Page_Fill(m_pagina);
    }

    // A line, dashed when `tracejado` gives the on and off lengths.
    void linha(float x1, float y1, float x2, float y2, std::uint32_t cor, float espessura,
               std::optional<std::pair<HPDF_UINT16, HPDF_UINT16>> tracejado = std::nullopt) {
        traco(cor);
        HPDF_Page_SetLineWidth(m_pagina, espessura);
        if (tracejado) {
            const HPDF_UINT16 padrao[2] = {tracejado->first, tracejado->second};
            HPDF_Page_SetDash(m_pagina, padrao, 2, 0);
        }
        HPDF_Page_MoveTo(m_pagina, x1, y1);
        HPDF_Page_LineTo(m_pagina, x2, y2);
        HPDF_Page_Stroke(m_pagina);
        // The dash pattern stays in the page's graphics state. Without this reset the borders of
        // the second copy, drawn after the dashed cut line, would come out dashed too.
        if (tracejado) HPDF_Page_SetDash(m_pagina, nullptr, 0, 0);
    }

    // Measures the encoded bytes, as they will be drawn. It leaves the page's current font
    // changed, which is harmless because texto selects its own font before drawing.
    float largura(const QString& texto, Fonte fonte, float tamanho) {
        usar_fonte(fonte, tamanho);
        return HPDF_Page_TextWidth(m_pagina, codificar(texto).constData());
    }

    // y is the baseline. With Alinhamento::Direita, x is the right end of the text, and the start
    // is found by subtracting the measured width.
    void texto(float x, float y, const QString& texto, Fonte fonte, float tamanho, std::uint32_t cor,
               Alinhamento alinhamento = Alinhamento::Esquerda) {
        const QByteArray bytes = codificar(texto);
        // The font must be set before measuring: HPDF_Page_TextWidth uses the page's current font
        // and size.
        usar_fonte(fonte, tamanho);
        if (alinhamento == Alinhamento::Direita) x -= HPDF_Page_TextWidth(m_pagina, bytes.constData());
        preenchimento(cor);
        HPDF_Page_BeginText(m_pagina);
        HPDF_Page_TextOut(m_pagina, x, y, bytes.constData());
        HPDF_Page_EndText(m_pagina);
    }

    // Fits a text into a width on at most `max_linhas` lines, each
    // `espacamento` below the previous, cutting what does not fit and marking
    // the cut with "...": values never spill out of their boxes.
    void texto_ajustado(float x, float y, const QString& conteudo, Fonte fonte, float tamanho, float largura_max,
                        float espacamento, int max_linhas, std::uint32_t cor) {
        // max_linhas must be at least 1, since the last kept line is edited through back().
        const QString reticencias = QStringLiteral("...");
        const auto cabe = [&](const QString& t) { return largura(t, fonte, tamanho) <= largura_max; };
        QStringList linhas;
        // simplified turns line breaks and runs of blanks into single spaces, so a note typed on
        // several lines flows as one. Words are then added greedily to the last line while they
        // fit.
        for (QString palavra : conteudo.simplified().split(u' ', Qt::SkipEmptyParts)) {
            if (!linhas.isEmpty() && cabe(linhas.back() + u' ' + palavra)) {
                linhas.back() += u' ' + palavra;
                continue;
            }
            while (palavra.size() > 1 && !cabe(palavra + reticencias)) palavra.chop(1);
            linhas.push_back(palavra);
        }
        // An empty value still yields one blank line, so the list is not empty from here on.
        if (linhas.isEmpty()) linhas.push_back(QString());
        // Lines were dropped, so the last one kept has to carry the mark. It loses characters from
        // its end until it fits together with the three dots.
        if (linhas.size() > max_linhas) {
            linhas.resize(max_linhas);
            QString& ultima = linhas.back();
            while (!ultima.isEmpty() && !cabe(ultima + reticencias)) ultima.chop(1);
            ultima += reticencias;
        }
        for (qsizetype i = 0; i < linhas.size(); ++i)
            texto(x, y - static_cast<float>(i) * espacamento, linhas[i], fonte, tamanho, cor);
    }

private:
    void preenchimento(std::uint32_t rgb) { HPDF_Page_SetRGBFill(m_pagina, r(rgb), g(rgb), b(rgb)); }
    void traco(std::uint32_t rgb) { HPDF_Page_SetRGBStroke(m_pagina, r(rgb), g(rgb), b(rgb)); }
    // Splits 0xRRGGBB into the 0 to 1 components libharu takes: 0xd4af37 gives 212, 175 and 55,
    // that is about 0.83, 0.69 and 0.22.
    static float r(std::uint32_t rgb) { return static_cast<float>((rgb >> 16) & 0xff) / 255.0f; }
    static float g(std::uint32_t rgb) { return static_cast<float>((rgb >> 8) & 0xff) / 255.0f; }
    static float b(std::uint32_t rgb) { return static_cast<float>(rgb & 0xff) / 255.0f; }

    void usar_fonte(Fonte fonte, float tamanho) {
        HPDF_Page_SetFontAndSize(m_pagina, fonte == Fonte::Negrito ? m_negrito : m_normal, tamanho);
    }

    // Control characters would end the text early or draw nothing, and
    // invisible format characters (direction marks) have no WinAnsi form: the
    // first become blanks and the second are left out. Letters WinAnsi lacks
    // come out as "?".
    QByteArray codificar(const QString& texto) {
        QString limpo;
        limpo.reserve(texto.size());
        for (const QChar c : texto) {
            if (c.category() == QChar::Other_Control)
                limpo += u' ';
            else if (c.category() != QChar::Other_Format)
                limpo += c;
        }
        return m_cp1252.encode(limpo);
    }

    HPDF_Page m_pagina;
    HPDF_Font m_normal;
    HPDF_Font m_negrito;
    QStringEncoder m_cp1252;
};

// y is the lower edge; text inside is placed downwards from topo().
struct Caixa {
    float x, y, w, h;
    float topo() const { return y + h; }
};

// Label and value baselines sit 11 and 23 points below the top, so a box must be taller than 23:
// the lowest in use, 28, leaves 5 points under the value. The value gets one line, with 8 points
// of padding on either side.
void caixa_rotulada(Tela& tela, const Caixa& c, const QString& rotulo, const QString& valor, bool grande) {
    tela.retangulo_arredondado(c.x, c.y, c.w, c.h, 5, COR_CAIXA, COR_BORDA_CAIXA, 0.8f);
    tela.texto(c.x + 8, c.topo() - 11, rotulo.toUpper(), Fonte::Normal, 6.2f, COR_ROTULO);
    tela.texto_ajustado(c.x + 8, c.topo() - 23, valor, grande ? Fonte::Negrito : Fonte::Normal, grande ? 10 : 8,
                        c.w - 16, 10, 1, COR_VALOR);
}

// The company takes precedence over the payee. The name is cut at 34 characters because the title
// is right-aligned and grows leftwards, towards the "Ourivel" at the other end of the band.
QString titulo_recibo(const DadosRecibo& d) {
    if (d.empresa.isEmpty() && d.favorecido.isEmpty()) return QStringLiteral("RECIBO DE PAGAMENTO");
    return QStringLiteral("RECIBO - ") + (d.empresa.isEmpty() ? d.favorecido : d.empresa).left(34);
}

// Wording supplied in the data wins; otherwise it is derived from the gross value, not the net.
// The emptiness test guards the access to t[0].
QString extenso(const DadosRecibo& d) {
    if (!d.valor_extenso.isEmpty()) return d.valor_extenso;
    QString t = numero_por_extenso_reais(d.valor_num);
    if (!t.isEmpty()) t[0] = t[0].toUpper();
    return t;
}

// One copy inside the card whose lower-left corner is (x, y).
void desenhar_recibo_lucros(Tela& tela, float x, float y, float w, float h, const DadosRecibo& d, int via) {
    tela.retangulo_arredondado(x, y, w, h, 9, COR_CARTAO, COR_DOURADO, 1);

    tela.retangulo_arredondado(x, y + h - 48, w, 48, 9, COR_FAIXA);
    tela.texto(x + 18, y + h - 27, QStringLiteral("Ourivel"), Fonte::Negrito, 15, COR_DOURADO_CLARO);
    tela.texto(x + w - 18, y + h - 24, titulo_recibo(d), Fonte::Negrito, 11, COR_DOURADO, Alinhamento::Direita);
    tela.texto(x + w - 18, y + h - 39, QStringLiteral("COMPROVANTE FINANCEIRO"), Fonte::Negrito, 7.5f, COR_ROTULO,
               Alinhamento::Direita);
    tela.linha(x + 18, y + h - 42, x + w - 18, y + h - 42, COR_DOURADO, 0.8f);

    const float esquerda = x + 18;
    const float util = w - 36;
    // Three equal columns with two gaps of 8. larga spans two columns and the gap between them, so
    // wide boxes line up with the three-column rows. With the page's card width of 539.28, util is
    // 503.28, col about 162.43 and larga about 332.85.
    const float col = (util - 16) / 3;
    const float larga = 2 * col + 8;
    const float terceira = esquerda + 2 * col + 16;
    const float meio = esquerda + col + 8;

    float base = y + h - 56;  // lower edge of the row above; the header for the first row
    // Reserves the next row and returns its lower edge, leaving a gap of 6 below. Each call moves
    // base, so a row calls it once and shares the result among its boxes. With the card's top at
    // T, the first row of 34 sits at T - 90 and the next, of 30, at T - 126.
    const auto linha = [&](float altura) {
        base -= altura;
        const float y_linha = base;
        base -= 6;
        return y_linha;
    };
    const auto larga_e_terceira = [&](float altura, const QString& rotulo, const QString& valor, bool grande,
                                      const QString& rotulo3, const QString& valor3, bool grande3) {
        const float yl = linha(altura);
        caixa_rotulada(tela, {esquerda, yl, larga, altura}, rotulo, valor, grande);
        caixa_rotulada(tela, {terceira, yl, col, altura}, rotulo3, valor3, grande3);
    };
    const auto tres = [&](float altura, const QString(&rotulos)[3], const QString(&valores)[3]) {
        const float yl = linha(altura);
        const float xs[3] = {esquerda, meio, terceira};
        for (int i = 0; i < 3; ++i) caixa_rotulada(tela, {xs[i], yl, col, altura}, rotulos[i], valores[i], false);
    };

    larga_e_terceira(34, QStringLiteral("Empresa / razão social"), d.empresa, true,
                     QStringLiteral("CNPJ / CPF empresa"), d.empresa_doc, false);
    tres(30, {QStringLiteral("Nº do recibo"), QStringLiteral("Nº do talão"), QStringLiteral("Data")},
         {d.recibo, d.talao, d.data});
    larga_e_terceira(34, QStringLiteral("Referente"), d.referente, false, QStringLiteral("Valor bruto"),
                     dinheiro(d.valor_num), true);
    larga_e_terceira(34, QStringLiteral("Valor por extenso"), extenso(d), false, QStringLiteral("Descontos"),
                     dinheiro(d.desconto_num), false);

    // Drawn by hand because caixa_rotulada fixes the colours and left alignment, while the net
    // amount has its own. The net is printed as given in liquido_num, not computed here.
    const float y5 = linha(34);
    caixa_rotulada(tela, {esquerda, y5, larga, 34}, QStringLiteral("Conta / banco / forma de recebimento"), d.conta,
                   false);
    tela.retangulo_arredondado(terceira, y5, col, 34, 5, COR_CAIXA_LIQUIDO, COR_DOURADO, 0.8f);
    tela.texto(terceira + 8, y5 + 23, QStringLiteral("VALOR LÍQUIDO"), Fonte::Normal, 6.2f, COR_ROTULO);
    tela.texto(terceira + col - 8, y5 + 9, dinheiro(d.liquido_num), Fonte::Negrito, 11, COR_LIQUIDO,
               Alinhamento::Direita);

    larga_e_terceira(34, QStringLiteral("Recebedor / nome completo"), d.favorecido, true,
                     QStringLiteral("CPF / CNPJ recebedor"), d.favorecido_doc, false);
    tres(28, {QStringLiteral("Documento"), QStringLiteral("Órgão emissor"), QStringLiteral("Localidade")},
         {d.documento, d.orgao, d.localidade});

    // Last row: its lower edge is 352 below the card's top. In a two-copy page the card is 383.945
    // high, which leaves it about 32 above the card's bottom and 8 above the signature line.
    // Another row, or noticeably taller ones, would run into the signature.
    const float y8 = linha(26);
    tela.retangulo_arredondado(esquerda, y8, util, 26, 5, COR_CAIXA, COR_BORDA_CAIXA, 0.8f);
    tela.texto(esquerda + 8, y8 + 16, QStringLiteral("OBSERVAÇÃO"), Fonte::Normal, 6.2f, COR_ROTULO);
    tela.texto_ajustado(esquerda + 8, y8 + 6, d.observacao, Fonte::Normal, 7.5f, util - 16, 9, 1, COR_VALOR);

    // The signature block hangs from the card's bottom edge, not from the rows, so on a single
    // tall copy the spare space falls between the two.
    tela.linha(esquerda, y + 24, esquerda + 0.52f * w, y + 24, COR_DOURADO, 0.8f);
    tela.texto(esquerda, y + 12, QStringLiteral("ASSINATURA DO RECEBEDOR"), Fonte::Normal, 6.2f, COR_ROTULO);
    tela.texto(x + w - 18, y + 12, QStringLiteral("Via ") + QString::number(via), Fonte::Negrito, 8, COR_DOURADO_CLARO,
               Alinhamento::Direita);
}

// Lets unique_ptr free the document on every way out, including the throws.
struct LiberaPdf {
    void operator()(HPDF_Doc pdf) const { HPDF_Free(pdf); }
};

}  // namespace

// Stops at the first failing rule, so the user sees one message at a time.
void validar_dados_recibo(const DadosRecibo& d) {
    if (!passa_de_meio_centavo(d.valor_num))
        throw Erro(QStringLiteral("Informe um valor bruto maior que zero para gerar o recibo."));
    if (abaixo_de(d.desconto_num, 0)) throw Erro(QStringLiteral("O desconto não pode ser negativo."));
    // The excess goes through the same helper that decides whether the gross counts as above zero,
    // so both rules share one threshold.
    if (passa_de_meio_centavo(d.desconto_num - d.valor_num))
        throw Erro(QStringLiteral("O desconto não pode ser maior que o valor bruto."));
}

void gerar_pdf_recibo_lucros(const QString& caminho, const DadosRecibo& dados, const QString& identidade) {
    validar_dados_recibo(dados);

    // Declared before pdf so that it outlives the document, whose error handler holds its address.
    HPDF_STATUS erro = HPDF_OK;
    std::unique_ptr<std::remove_pointer_t<HPDF_Doc>, LiberaPdf> pdf(HPDF_New(ao_erro_pdf, &erro));
    if (!pdf) throw Erro(QStringLiteral("Não consegui preparar o PDF do recibo: falta memória."));
    // Has to come before HPDF_AddPage, since a page gets its compression filter when it is
    // created.
    HPDF_SetCompressionMode(pdf.get(), HPDF_COMP_ALL);
    HPDF_SetInfoAttr(pdf.get(), HPDF_INFO_CREATOR, "Ourivel");
    HPDF_SetInfoAttr(pdf.get(), HPDF_INFO_TITLE, "Recibo");

    HPDF_Page pagina = HPDF_AddPage(pdf.get());
    HPDF_Page_SetWidth(pagina, LARGURA_A4);
    HPDF_Page_SetHeight(pagina, ALTURA_A4);
    Tela tela(pdf.get(), pagina);
    tela.retangulo(0, 0, LARGURA_A4, ALTURA_A4, COR_PAGINA);

    // Only "1", blanks around it aside, gives a single copy; an empty or different value gives
    // two.
    const bool uma_via = dados.vias.trimmed() == QStringLiteral("1");
    const float largura = LARGURA_A4 - 2 * MARGEM;
    if (uma_via) {
        desenhar_recibo_lucros(tela, MARGEM, MARGEM, largura, ALTURA_A4 - 2 * MARGEM, dados, 1);
    } else {
        // Two copies share the height left by the margins and the gap: (841.89 - 56 - 18) / 2 =
        // 383.945. The first copy is the upper one, with its lower edge at 429.945.
        const float altura = (ALTURA_A4 - 2 * MARGEM - ESPACO_VIAS) / 2;
        const float y_primeira = ALTURA_A4 - MARGEM - altura;
        desenhar_recibo_lucros(tela, MARGEM, y_primeira, largura, altura, dados, 1);
        // 9 is half of ESPACO_VIAS, which puts the cut line midway between the cards; change them
        // together.
        tela.linha(36, y_primeira - 9, LARGURA_A4 - 36, y_primeira - 9, COR_DOURADO, 0.8f, {{3, 5}});
        desenhar_recibo_lucros(tela, MARGEM, MARGEM, largura, altura, dados, 2);
    }

    const QString momento = relogio::agora().toString(QStringLiteral("dd/MM/yyyy HH:mm"));
    // Baseline 10 lies inside the bottom margin of 28, below the cards.
    tela.texto(MARGEM, 10, QStringLiteral("Gerado por: ") + identidade + QStringLiteral(" em ") + momento,
               Fonte::Normal, 6.5f, COR_RODAPE);

    // Saving can itself set erro through the handler, hence the second test before reading the
    // stream and the last one after it.
    if (erro == HPDF_OK) HPDF_SaveToStream(pdf.get());
    QByteArray conteudo;
    if (erro == HPDF_OK) {
        conteudo.resize(static_cast<qsizetype>(HPDF_GetStreamSize(pdf.get())));
        // In and out parameter: it passes the buffer's capacity and returns the bytes read, to
        // which the buffer is then trimmed.
        HPDF_UINT32 tamanho = static_cast<HPDF_UINT32>(conteudo.size());
        HPDF_ReadFromStream(pdf.get(), reinterpret_cast<HPDF_BYTE*>(conteudo.data()), &tamanho);
        conteudo.resize(tamanho);
    }
    // Thrown before anything is written, so a file already at caminho stays as it was. The code is
    // shown in hexadecimal, as libharu lists its errors.
    if (erro != HPDF_OK)
        throw Erro(QStringLiteral("Não consegui montar o PDF do recibo (erro 0x%1 da biblioteca de PDF).")
                       .arg(QString::number(erro, 16)));
    if (!gravar_arquivo_atomico(caminho, conteudo))
        throw Erro(QStringLiteral("Não consegui salvar o recibo em %1. Verifique se a pasta existe e se você pode "
                                  "gravar nela.")
                       .arg(caminho));
}

}  // namespace ourivel
