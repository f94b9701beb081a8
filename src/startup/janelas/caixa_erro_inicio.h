#pragma once

#include "startup/core/falha_inicio.h"

namespace ourivel {

// Tells the person that the start failed: the error box "Erro ao abrir o
// Ourivel" with texto_falha_inicio (the cause, the file, where the crash file
// went), or, when no box can be shown, one line on standard output: "Erro ao
// abrir. Veja: <crash file>" when this start wrote one, "Erro ao abrir: " and
// the cause otherwise. Blocks until the box is closed. Never throws.
//
// No box is shown when OURIVEL_SEM_CAIXA_ERRO=1 or on the offscreen platform:
// there nobody can close it, and a start that failed must still end.
void avisar_falha_inicio(const FalhaInicio& falha);

}  // namespace ourivel
