// The typing rules of the date and day fields as a person would drive them:
// a random text, caret and selection, then key releases and backspaces. The
// caret always stays inside the text, and the masks settle (applying one
// twice changes nothing more).
#include "apoio_fuzz.h"

#include "common/datas.h"

using namespace ourivel;

namespace {

void conferir(const EstadoCampo& e, const char* onde) {
    if (e.cursor < 0 || e.cursor > e.texto.size()) fuzz::violacao(onde, e.texto);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dados, size_t tamanho) {
    fuzz::silenciar_qt();
    if (tamanho < 3) return 0;
    const QString texto = fuzz::texto_de(dados + 2, tamanho - 2);
    EstadoCampo campo{texto, static_cast<int>(dados[0] % (texto.size() + 1)), (dados[1] & 1) != 0};
    const bool dia = (dados[1] & 2) != 0;

    (void)formatar_data_texto(texto);
    (void)formatar_dia_texto(texto);
    try {
        (void)validar_dia_fatura(texto, QStringLiteral("Fechamento"));
    } catch (const Erro&) {
    }

    for (int passo = 0; passo < 4; ++passo) {
        const EstadoCampo depois = dia ? mascara_dia(campo) : mascara_data(campo);
        conferir(depois, "cursor fora do texto após a máscara");
        const EstadoCampo de_novo = dia ? mascara_dia(depois) : mascara_data(depois);
        if (depois.cursor == depois.texto.size() && de_novo.texto != depois.texto)
            fuzz::violacao("máscara não se estabiliza", depois.texto + " -> " + de_novo.texto);
        campo = depois;
        if (!dia) {
            EstadoCampo apagando = campo;
            if (backspace_data(apagando)) conferir(apagando, "cursor fora do texto após o backspace");
            if (apagando.cursor > 0 && !apagando.tem_selecao) apagando.texto.remove(apagando.cursor - 1, 1);
            apagando.cursor = std::max(0, std::min<int>(apagando.cursor - 1, apagando.texto.size()));
            campo = apagando;
        }
    }
    return 0;
}
