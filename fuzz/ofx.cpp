// The OFX reader on arbitrary bytes, with and without an OFX 1.x header or an
// XML declaration in front of them, read from memory and from a file: it may
// refuse a file with its Portuguese sentence, never crash or hang, and the
// records it gives must be what the import screen and the store take.
#include "apoio_fuzz.h"

#include "importadores/base.h"
#include "importadores/ofx.h"

#include <cmath>

using namespace ourivel;
using namespace ourivel::importadores;

namespace {

// The first byte picks what goes before the rest: nothing, a 1.x header with
// one of the charsets banks declare, or a 2.x XML declaration. The fuzzer then
// spends its time inside the markup instead of rediscovering the header.
const char* const PREFIXOS[] = {
    "",
    "OFXHEADER:100\r\nDATA:OFXSGML\r\nVERSION:102\r\nENCODING:USASCII\r\nCHARSET:1252\r\n\r\n",
    "OFXHEADER:100\r\nDATA:OFXSGML\r\nVERSION:102\r\nENCODING:UTF-8\r\nCHARSET:NONE\r\n\r\n",
    "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<?OFX OFXHEADER=\"200\" VERSION=\"211\"?>\n",
    ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<?OFX OFXHEADER=\"200\" VERSION=\"211\"?>\n"
     "<OFX><BANKMSGSRSV1><STMTTRNRS><STMTRS><BANKACCTFROM><ACCTID>1</ACCTID></BANKACCTFROM><BANKTRANLIST>"),
};

void conferir(const ResultadoImportacao& r) {
    for (const Lancamento& l : r.lancamentos) {
        if (!std::isfinite(l.valor)) fuzz::violacao("valor não finito");
        if (l.valor == 0.0) fuzz::violacao("lançamento de valor zero");
        if (l.tipo == TIPO_DESPESA && l.valor < 0) fuzz::violacao("despesa negativa");
        if (l.tipo != TIPO_DESPESA && l.tipo != TIPO_MOVIMENTACAO) fuzz::violacao("tipo de registro", l.tipo);
        if (l.origem_import_id.size() != 24) fuzz::violacao("chave de duplicata", l.origem_import_id);
        if (l.parcelas_total < 1 || l.parcela_atual < 1 || l.parcela_atual > l.parcelas_total)
            fuzz::violacao("parcela inválida");
        if (l.parcelado && l.grupo_parcelamento.size() != 12) fuzz::violacao("grupo de parcelamento");
        if (l.descricao.isEmpty()) fuzz::violacao("descrição vazia");
        if (l.descricao.toUcs4().size() > TAMANHO_MAXIMO_CAMPO + 1) fuzz::violacao("descrição longa demais");
        if (data_de_iso(l.data).isEmpty()) fuzz::violacao("data ISO inválida", l.data);
    }
    if (static_cast<qsizetype>(r.lancamentos.size()) > LINHAS_MAXIMAS) fuzz::violacao("lançamentos demais");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dados, size_t tamanho) {
    fuzz::silenciar_qt();
    if (tamanho == 0) return 0;
    const QByteArray bytes =
        QByteArray(PREFIXOS[dados[0] % std::size(PREFIXOS)]) + fuzz::bytes_de(dados + 1, tamanho - 1);
    std::optional<ResultadoImportacao> da_memoria;
    try {
        da_memoria = ofx::importar_bytes(bytes, QStringLiteral("extrato.ofx"));
        conferir(*da_memoria);
    } catch (const Erro&) {
        // A file the reader cannot use at all.
    }
    // From a file the same bytes give the same records.
    const QString caminho = fuzz::gravar(QStringLiteral("extrato.ofx"), bytes);
    if (!ofx::detectar(caminho)) fuzz::violacao("extensão .ofx não reconhecida");
    try {
        const ResultadoImportacao r = ofx::importar(caminho);
        if (!da_memoria || r.lancamentos.size() != da_memoria->lancamentos.size() || r.avisos != da_memoria->avisos)
            fuzz::violacao("arquivo e memória diferem");
    } catch (const Erro&) {
        if (da_memoria) fuzz::violacao("arquivo recusado, memória aceita");
    }
    return 0;
}
