// The account-package manifest on arbitrary bytes: a manifest that is
// accepted writes back to one that reads to the same content; anything else
// is refused with a sentence.
#include "apoio_fuzz.h"

#include "pacote/manifesto.h"

using namespace ourivel;

namespace {

// Compares field by field, and the accesses in order: the same accesses in another order count as
// different.
bool iguais(const ManifestoPacote& a, const ManifestoPacote& b) {
    if (a.formato != b.formato || a.versao != b.versao || a.nome_login != b.nome_login ||
        a.limite_acessos != b.limite_acessos || a.gerado_em != b.gerado_em || a.acessos.size() != b.acessos.size())
        return false;
    // The sizes were found equal above, so the index is valid in both lists.
    for (size_t i = 0; i < a.acessos.size(); ++i) {
        const AcessoPacote& x = a.acessos[i];
        const AcessoPacote& y = b.acessos[i];
        if (x.username != y.username || x.nome_identificacao != y.nome_identificacao || x.salt != y.salt ||
            x.password_hash != y.password_hash || x.criado_em != y.criado_em)
            return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dados, size_t tamanho) {
    fuzz::silenciar_qt();
    ManifestoPacote lido;
    try {
        lido = ler_manifesto(fuzz::bytes_de(dados, tamanho));
    } catch (const Erro& e) {
        if (e.mensagem().isEmpty()) fuzz::violacao("recusa sem frase");
        return 0;
    }
    // What the reader accepts must already keep the package's rules: a limit from 1 to
    // MAXIMO_ACESSOS_PACOTE and well-formed hashes.
    if (lido.limite_acessos < 1 || lido.limite_acessos > MAXIMO_ACESSOS_PACOTE) fuzz::violacao("limite aceito");
    for (const AcessoPacote& a : lido.acessos)
        if (!formato_hash_valido(a.password_hash)) fuzz::violacao("hash aceito", a.password_hash);
    // The round trip compares contents, not bytes, so the input may be laid out differently from
    // what the writer gives.
    const QByteArray escrito = escrever_manifesto(lido);
    try {
        // violacao aborts rather than throws, so the catch below sees only a refusal by
        // ler_manifesto, which is itself a finding.
        if (!iguais(lido, ler_manifesto(escrito))) fuzz::violacao("ida e volta", QString::fromUtf8(escrito));
    } catch (const Erro& e) {
        fuzz::violacao("manifesto escrito recusado", e.mensagem());
    }
    return 0;
}
