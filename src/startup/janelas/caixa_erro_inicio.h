#pragma once

#include <QString>

namespace ourivel {

// Tells the user that the start failed and where the crash file is: the error
// box "Erro ao abrir o Ourivel", or, when no box can be shown, the line
// "Erro ao abrir. Veja: <path>" on standard output. Blocks until the box is
// closed. Never throws.
//
// No box is shown when OURIVEL_SEM_CAIXA_ERRO=1 or on the offscreen platform:
// there nobody can close it, and a start that failed must still end.
void avisar_falha_inicio(const QString& caminho_arquivo_erro);

}  // namespace ourivel
