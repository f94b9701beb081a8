#pragma once

#include <QString>

#include <array>

class QApplication;
class QFont;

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

// The interface is drawn in Segoe UI; where it is not installed (Linux), in
// DejaVu Sans, which has the same metrics class and every Portuguese accent.
QString familia_fonte();

// A font of the program's family at `pontos` points.
QFont fonte(int pontos, bool negrito = false);

// The application's one style sheet: the palette of every window (dark
// background, light text, fields on COR_CARD_2) and the table style (rows 31
// px, font 10, COR_TABELA with text "#0f172a"; headings bold 10 on "#cbd5e1";
// selected row COR_AZUL).
QString folha_de_estilo_aplicacao();

// Sets the program's font family and the style sheet on the application.
// Call once at start, after the QApplication exists; later calls do nothing.
// Also gives every table row 31 pixels through the application style.
void aplicar_estilo_aplicacao(QApplication& app);

}  // namespace ourivel
