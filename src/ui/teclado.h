#pragma once

#include <functional>

class QAbstractItemView;
class QObject;
class QString;
class QWidget;

// The keyboard behaviour shared by every window of the program: Enter presses
// the focused button or the nearest "Salvar"-like button, Delete runs a table's
// delete action, Ctrl+A selects everything of the focused widget and Ctrl+C
// copies a table's selected rows with their headings. Interface thread only.
namespace ourivel {

// What Enter looks for around the focused field: a button whose text, in lower
// case, contains one of these words.
inline constexpr const char* PALAVRAS_CONFIRMAR[] = {"salvar", "confirmar", "gerar", "login", "criar"};

// Enter (or keypad Enter) or Space with `focado` holding the focus. A focused
// button is pressed (Enter only: a focused button clicks on Space by itself).
// Otherwise, for Enter only, the containers of `focado` are searched from the
// inside out, looking at the direct children of each, and the first visible,
// enabled button with one of PALAVRAS_CONFIRMAR in its text is pressed.
// Returns true when a button was pressed.
bool confirmar_acao(QWidget* focado, int tecla);

// A table "carries a delete action" when one was attached here: the action is
// kept by a small child object of the table, so it lives and dies with it and a
// rebuilt screen attaches a fresh one. Attaching again replaces the old action;
// an empty function removes it.
void definir_acao_apagar(QAbstractItemView* tabela, std::function<void()> acao);
bool tem_acao_apagar(const QWidget* widget);
// Delete key: runs the delete action when `focado` is a table that carries
// one. Returns true when it ran.
bool apagar_selecionado(QWidget* focado);

// Ctrl+A: a table selects every row; a multi-line text selects all its text
// (when `editar_somente_leitura`, a read-only one is made editable first, as
// the login window wants); a one-line field or an editable drop-down selects
// all with the caret at the end. Returns false for other widgets, which keep
// their default behaviour.
bool comando_ctrl_a(QWidget* focado, bool editar_somente_leitura = false);

// Ctrl+C on a table: puts on the clipboard the visible column headings, then
// one line per selected row, values separated by tabs and lines by line feeds.
// With no selected row nothing is copied (and the table's own copy of the
// current cell does not run either). Returns true when `focado` is a table,
// whether or not anything was copied; false for other widgets, which copy as
// usual.
bool comando_copiar(QWidget* focado);

// The text comando_copiar would put on the clipboard; empty with no selected row.
QString texto_das_linhas_selecionadas(const QAbstractItemView* tabela);

struct OpcoesTeclado {
    // Enter and keypad Enter: confirmar_acao. When `ao_enter` is set it runs
    // instead (the login window logs in from anywhere).
    bool confirmar = true;
    std::function<void()> ao_enter;
    // Escape: nothing unless set (the main window goes home, dialogs close).
    std::function<void()> ao_escape;
    // Delete: apagar_selecionado.
    bool apagar = true;
    // Ctrl+A and Ctrl+C (either case).
    bool selecionar_e_copiar = true;
    // Ctrl+A and Ctrl+C in every window of the program, not only this one
    // (the main window binds them for the whole program).
    bool copiar_em_todo_o_programa = false;
    // Passed to comando_ctrl_a.
    bool editar_somente_leitura = false;
};

// Installs the keyboard behaviour on a window. The handler is an application
// event filter owned by `janela` (it goes away with the window) that acts on
// key presses received by widgets of that window, before the widget's own
// handling, so that a table's Ctrl+C or a field's Enter never run first.
// Returns the filter object.
QObject* instalar_teclado(QWidget* janela, OpcoesTeclado opcoes);

}  // namespace ourivel
