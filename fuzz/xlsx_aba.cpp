// The XLSX reader's two ways of reading a worksheet part on the same arbitrary
// bytes: the fast byte scanner (which gives way to the stream reader on
// anything it does not read plainly) and QXmlStreamReader alone must give the
// same sheet, or the same refusal, and count the same cells.
#include "apoio_fuzz.h"

#include "importadores/leitor_xlsx_interno.h"

#include <cstring>

using namespace ourivel;
using namespace ourivel::importadores;

namespace {

struct Leitura {
    std::optional<Aba> aba;
    QString erro;
    qint64 celulas = 0;
};

Leitura ler(const QByteArray& xml, bool rapido) {
    static const std::vector<QString> strings = {QString(), QStringLiteral("Ana"), QStringLiteral("_x0041_ & b")};
    static const std::vector<TipoCelula> estilos = {TipoCelula::numero, TipoCelula::data, TipoCelula::data_hora,
                                                    TipoCelula::hora};
    // Small limits, so that a few bytes can reach the truncation and the refusal.
    static const OpcoesXlsx opcoes{.linhas_maximas = 300, .colunas_maximas = 52, .celulas_maximas = 400};
    Leitura l;
    l.celulas = 3;
    const interno::ContextoAba contexto{strings, estilos, false, opcoes, l.celulas};
    try {
        l.aba = interno::ler_aba_de_bytes(xml, contexto, QStringLiteral("Aba"), QStringLiteral("sheet1.xml"), rapido);
    } catch (const ErroXlsx& e) {
        l.erro = e.mensagem();
    }
    return l;
}

bool mesma_celula(const Celula& a, const Celula& b) {
    return a.coluna == b.coluna && a.tipo == b.tipo && std::memcmp(&a.numero, &b.numero, sizeof a.numero) == 0 &&
           a.texto == b.texto;
}

bool mesma_aba(const Aba& a, const Aba& b) {
    if (a.nome != b.nome || a.ultima_linha != b.ultima_linha || a.colunas != b.colunas || a.truncada != b.truncada ||
        a.colunas_cortadas != b.colunas_cortadas || a.linhas.size() != b.linhas.size())
        return false;
    for (size_t i = 0; i < a.linhas.size(); ++i) {
        const Linha& x = a.linhas[i];
        const Linha& y = b.linhas[i];
        if (x.numero != y.numero || x.celulas.size() != y.celulas.size()) return false;
        for (size_t j = 0; j < x.celulas.size(); ++j)
            if (!mesma_celula(x.celulas[j], y.celulas[j])) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dados, size_t tamanho) {
    fuzz::silenciar_qt();
    const QByteArray xml = fuzz::bytes_de(dados, tamanho);
    const Leitura rapida = ler(xml, true);
    const Leitura lenta = ler(xml, false);
    if (rapida.erro != lenta.erro)
        fuzz::violacao("recusas diferentes", rapida.erro + QStringLiteral(" | ") + lenta.erro);
    if (rapida.aba.has_value() != lenta.aba.has_value() || (rapida.aba && !mesma_aba(*rapida.aba, *lenta.aba)))
        fuzz::violacao("abas diferentes");
    if (rapida.celulas != lenta.celulas) fuzz::violacao("contagens de células diferentes");
    return 0;
}
