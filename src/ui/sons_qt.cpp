#include "ui/sons_qt.h"

#include "ui/servicos.h"

namespace ourivel {

void instalar_sons_do_programa() {}

}  // namespace ourivel
