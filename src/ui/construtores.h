#pragma once

#include "ui/estilo.h"

#include <QIcon>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class QComboBox;
class QDialog;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

class QWidget;

// Builders shared by the main window, the login window and every dialog, so
// the whole program looks and reacts alike. Interface thread only.
namespace ourivel {

// Action button: text COR_TEXTO on COR_CARD_2, bold 10, padding 18 x 10; on
// hover background `cor` with text "#07101f", back on leave unless the button
// is marked active. A click plays the click sound, then runs `cmd`.
// Never a default button: Enter in a field must not click it behind our back.
// The look comes from the application style sheet through the button's
// properties (PROP_PAPEL "acao", PROP_HOVER the name of `cor`); `cor` is one
// of the palette's colours (another falls back to COR_AZUL).
QPushButton* botao(QWidget* pai, const QString& texto, std::function<void()> cmd, const QString& cor = COR_AZUL);

// A button painted in its own colour (login's "Login", "Voltar", the red
// "Sair do app"): background `fundo`, text `cor_texto`, bold 10; hover lightens.
// Same click rule as botao. Both colours are palette colours (CORES_NOMEADAS).
QPushButton* botao_colorido(QWidget* pai, const QString& texto, std::function<void()> cmd, const QString& fundo,
                            const QString& cor_texto = QStringLiteral("#06101d"));

// Among a group of period buttons made by botao, the selected one turns gold
// (COR_DOURADO, text "#06101d") and stops reacting to hover; the others go back
// to COR_CARD_2 / COR_TEXTO.
void ativar_botao_periodo(const std::vector<QPushButton*>& botoes, QPushButton* selecionado);

// On hover the card and its labels take COR_CARD_PREMIUM with a gold border;
// on leave their own background and the COR_BORDA border come back. The card
// should be a QFrame styled through its objectName (one is given if empty).
void aplicar_hover_card(QFrame* card, const std::vector<QLabel*>& labels = {});

// A label in the program's font at `pontos` points in the palette colour
// `cor` (through the application style sheet). Plain text always: names and
// paths come from the database and from files.
QLabel* rotulo(QWidget* pai, const QString& texto, int pontos = 10, bool negrito = false, const char* cor = COR_TEXTO);

// ---- Labelled fields in a grid ----
// Each builder puts, in the cell (linha, coluna) of `pai`'s QGridLayout (made
// when `pai` has no layout yet), a label (9, COR_TEXTO_FRACO) above the field,
// and returns the field. `largura` counts average characters, as the field's
// minimum width. The field is owned by `pai`.

// A one-line text field. With `data` the field gets the date typing behaviour
// (ligar_campo_data) and a calendar button beside it (objectName
// "botao_calendario") that opens abrir_calendario on the field.
QLineEdit* entry(QWidget* pai, const QString& rotulo, int linha, int coluna, int largura = 22, bool data = false,
                 const QString& texto = QString());

// A drop-down of `valores`, read-only unless `normal` (then the text can be typed).
QComboBox* combo(QWidget* pai, const QString& rotulo, const QStringList& valores, int linha, int coluna,
                 int largura = 22, bool normal = false);

// A day-of-month field (1 to 31) with the day mask (ligar_campo_dia).
QLineEdit* entry_dia(QWidget* pai, const QString& rotulo, int linha, int coluna, int largura = 12,
                     const QString& texto = QString());

// The date typing behaviour on any one-line field: on each key release the
// text is rewritten as DD/MM/YYYY while typed at the end (mascara_data), and
// Backspace just after a "/" only moves the caret (backspace_data). Returns
// the field. Idempotent.
QLineEdit* ligar_campo_data(QLineEdit* campo);
// The day mask: the text is cut to its first two digits on each key release.
QLineEdit* ligar_campo_dia(QLineEdit* campo);

// The small calendar icon of date fields (drawn: no installed font has one).
QIcon icone_calendario(int tamanho = 16);

// ---- Dialogs ----

// A modal dialog over `janela` for the caller to fill: a DialogoPopup
// (ui/dialogo.h, which says how it looks and opens). A dialog of its own
// (fields, a struct handed back) derives from DialogoPopup instead.
QDialog* popup_base(QWidget* janela, const QString& titulo, int largura = 0, int altura = 0);

}  // namespace ourivel
