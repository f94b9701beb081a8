#pragma once

#include <QString>

#include <array>

class QApplication;
class QFont;
class QVariant;
class QWidget;

// The program's palette and font. Every window and screen takes its colours
// from here, so the whole program looks alike.
namespace ourivel {

inline constexpr char COR_FUNDO[] = "#08111f";
inline constexpr char COR_MENU[] = "#060b14";
inline constexpr char COR_CARD[] = "#101a2b";
inline constexpr char COR_CARD_2[] = "#16233a";
inline constexpr char COR_BORDA[] = "#3d3320";
inline constexpr char COR_DOURADO[] = "#d4af37";
inline constexpr char COR_DOURADO_CLARO[] = "#f5d76e";
inline constexpr char COR_TEXTO[] = "#fff7df";
inline constexpr char COR_TEXTO_FRACO[] = "#d6c9a4";
inline constexpr char COR_VERDE[] = "#22c55e";
inline constexpr char COR_VERMELHO[] = "#ef4444";
inline constexpr char COR_AMARELO[] = "#facc15";
inline constexpr char COR_AZUL[] = "#38bdf8";
inline constexpr char COR_ROXO[] = "#a78bfa";
inline constexpr char COR_CINZA[] = "#64748b";
inline constexpr char COR_LARANJA[] = "#fb923c";
inline constexpr char COR_TABELA[] = "#f8fafc";
inline constexpr char COR_HOVER[] = "#1e2f4d";
inline constexpr char COR_ATIVO[] = "#25395f";
inline constexpr char COR_CARD_PREMIUM[] = "#121f33";

using Paleta = std::array<const char*, 8>;
inline constexpr Paleta PALETA_SALDOS = {"#22c55e", "#16a34a", "#4ade80", "#10b981",
                                         "#34d399", "#15803d", "#059669", "#86efac"};
inline constexpr Paleta PALETA_LIMITES = {"#f5d76e", "#d4af37", "#cbd5e1", "#94a3b8",
                                          "#fde68a", "#e5e7eb", "#facc15", "#64748b"};
inline constexpr Paleta PALETA_LIVRES = {"#fde68a", "#f5d76e", "#cbd5e1", "#94a3b8",
                                         "#fef08a", "#e2e8f0", "#facc15", "#64748b"};
inline constexpr Paleta PALETA_DIVIDAS = {"#ef4444", "#f97316", "#fb7185", "#dc2626",
                                          "#f59e0b", "#b91c1c", "#ea580c", "#991b1b"};

// Every colour a widget takes from the application style sheet, by name. A
// widget asks for one through a dynamic property holding the name (see the
// PROP_* properties below), never through a style sheet of its own: the one
// sheet then gives every window the same look, and a screen changes a look by
// changing a property (definir_estilo) instead of rebuilding a sheet.
struct CorNomeada {
    const char* nome;
    const char* valor;
};
inline constexpr CorNomeada CORES_NOMEADAS[] = {
    {"fundo", COR_FUNDO},
    {"menu", COR_MENU},
    {"card", COR_CARD},
    {"card_2", COR_CARD_2},
    {"borda", COR_BORDA},
    {"dourado", COR_DOURADO},
    {"dourado_claro", COR_DOURADO_CLARO},
    {"texto", COR_TEXTO},
    {"texto_fraco", COR_TEXTO_FRACO},
    {"verde", COR_VERDE},
    {"vermelho", COR_VERMELHO},
    {"amarelo", COR_AMARELO},
    {"azul", COR_AZUL},
    {"roxo", COR_ROXO},
    {"cinza", COR_CINZA},
    {"laranja", COR_LARANJA},
    {"tabela", COR_TABELA},
    {"hover", COR_HOVER},
    {"ativo", COR_ATIVO},
    {"card_premium", COR_CARD_PREMIUM},
    // The dark text on light or gold backgrounds, the table ink and the
    // footer's grey.
    {"escuro", "#06101d"},
    {"preto", "#000000"},
    {"tinta", "#0f172a"},
    {"cinza_claro", "#94a3b8"},
};

// The name of a colour of CORES_NOMEADAS given by its value ("#38bdf8" gives
// "azul", case ignored) or by its name; empty for any other colour.
QString nome_da_cor(const QString& cor);

// The dynamic properties the application style sheet reads:
// - PROP_PAPEL: what the widget is ("acao" buttons of botao, "colorido"
//   buttons of botao_colorido, "menu" entries, "janela" dialogs, "caixa",
//   "bloco" and "cartao" frames, "campo" fields of the login windows, ...);
// - PROP_COR: a label's text colour (a name of CORES_NOMEADAS);
// - PROP_HOVER: an action button's background under the pointer;
// - PROP_FUNDO / PROP_TEXTO: a painted button's or frame's background and text;
// - PROP_ATIVO: a period button or menu entry marked active;
// - PROP_SOBRE: a hover card while the pointer is over it.
inline constexpr char PROP_PAPEL[] = "papel";
inline constexpr char PROP_COR[] = "cor";
inline constexpr char PROP_HOVER[] = "hover";
inline constexpr char PROP_FUNDO[] = "fundo";
inline constexpr char PROP_TEXTO[] = "texto";
inline constexpr char PROP_ATIVO[] = "ativo";
inline constexpr char PROP_SOBRE[] = "sobre";

// Sets a style property and, when the value changed on a widget already
// polished, polishes it again so the sheet's rules for the new value apply
// (Qt reads property selectors only when it polishes). A colour given by
// value is stored by its name.
void definir_estilo(QWidget* w, const char* propriedade, const QVariant& valor);

// The interface is drawn in Segoe UI; where it is not installed (Linux), in
// DejaVu Sans, which has the same metrics class and every Portuguese accent.
QString familia_fonte();

// A font of the program's family at `pontos` points.
QFont fonte(int pontos, bool negrito = false);

// The application's one style sheet: the palette of every window (dark
// background, light text, fields on COR_CARD_2), the table style (rows 31
// px, font 10, COR_TABELA with text "#0f172a"; headings bold 10 on "#cbd5e1";
// selected row COR_AZUL), and the rules of the style properties above for
// every colour of CORES_NOMEADAS.
QString folha_de_estilo_aplicacao();

// Sets the program's font family and the style sheet on the application.
// Call once at start, after the QApplication exists; later calls do nothing.
// Also gives every table row 31 pixels through the application style.
void aplicar_estilo_aplicacao(QApplication& app);

}  // namespace ourivel
