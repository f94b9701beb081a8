#pragma once

#include <QString>

class QWidget;

// Opt-in timing of the two waits a person feels most: from starting the
// program to the login window drawn, and from pressing Enter on a correct
// password to the main window drawn. With the environment variable
// OURIVEL_MEDIR_TEMPOS=1 both are printed on standard output, each measured to
// the first paint event of the window. Without it nothing is watched.
// Interface thread only.
namespace ourivel::tempos {

// True when OURIVEL_MEDIR_TEMPOS is "1".
bool medindo();

// The program's entry calls this first thing, as the origin of the first time.
void marcar_inicio_programa();
// Milliseconds since marcar_inicio_programa (since the first call of any
// function here when the entry did not mark it).
qint64 ms_desde_inicio();

// Prints `rotulo` + ": " + milliseconds since `inicio_ms` (a value of
// ms_desde_inicio) when the first paint event of `janela` or of any widget
// inside it arrives. Does nothing unless medindo().
void medir_ate_primeiro_desenho(QWidget* janela, const QString& rotulo, qint64 inicio_ms);

// Prints `rotulo` + ": " + milliseconds since the program's start, now (a
// moment of the start-up, such as the sounds' set-up). Does nothing unless
// medindo().
void anotar(const QString& rotulo);

}  // namespace ourivel::tempos
