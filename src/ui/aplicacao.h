#pragma once

class QApplication;

namespace ourivel {

// What every process that shows the program's windows sets right after
// creating its QApplication: numbers read and written with a decimal point
// whatever the person's locale, the windows (not the last one closing) ending
// the program, and Qt's own texts (Sim/Não, the standard buttons) in
// Portuguese. The translator is owned by `app`.
void preparar_aplicacao(QApplication& app);

}  // namespace ourivel
