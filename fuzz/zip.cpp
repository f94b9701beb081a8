// The zip checks on arbitrary bytes: the pre-check of a workbook, the reader
// with unsafe names refused, and every entry read under small caps. No entry
// may inflate past its cap, and no name the reader accepts may leave its
// folder.
#include "apoio_fuzz.h"

#include "importadores/base.h"
#include "importadores/leitor_zip.h"

#include <QBuffer>

using namespace ourivel;
using namespace ourivel::importadores;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dados, size_t tamanho) {
    fuzz::silenciar_qt();
    const QString caminho = fuzz::gravar(QStringLiteral("pacote.zip"), fuzz::bytes_de(dados, tamanho));
    try {
        validar_zip_seguro(caminho);
    } catch (const ArquivoInvalido&) {
    }
    const OpcoesZip opcoes{.maximo_por_entrada = 1 << 20,
                           .maximo_total = 3 << 19,
                           .recusar_nomes_inseguros = true,
                           .razao_maxima = 100,
                           .piso_razao = 1 << 16};
    try {
        LeitorZip zip(caminho, opcoes);
        for (const EntradaInfo& e : zip.entradas()) {
            if (!nome_entrada_seguro(e.nome)) fuzz::violacao("nome inseguro aceito", e.nome);
            if (e.nome.contains(QStringLiteral("..")) && e.nome.split(u'/').contains(QStringLiteral("..")))
                fuzz::violacao("nome com ..", e.nome);
            try {
                QBuffer destino;
                destino.open(QIODevice::WriteOnly);
                zip.copiar(e.nome, destino);
                if (destino.size() > opcoes.maximo_por_entrada) fuzz::violacao("entrada passou do limite", e.nome);
            } catch (const ErroZip&) {
            }
        }
        if (zip.bytes_inflados() > opcoes.maximo_total) fuzz::violacao("total passou do limite");
    } catch (const ErroZip&) {
    }
    return 0;
}
