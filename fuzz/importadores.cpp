// Every importer on arbitrary bytes, under the names and extensions a person
// may choose: recognition asks all of them (it must never throw), then the one
// recognised and one more picked by the input read the whole file. Records
// must come out as the importers promise them to the store.
#include "apoio_fuzz.h"
#include "registros_fuzz.h"

#include "importadores/base.h"
#include "importadores/reconhecimento.h"

using namespace ourivel;
using namespace ourivel::importadores;

namespace {

// The names that steer the importers: a Nubank invoice's due date, a Nubank
// statement's period, plain names of each extension an importer takes, and
// ".ofx" for the statement importer that joins the order later. A zip gets a
// workbook's name, so that the project's own files seed the workbook readers
// as they are.
const QStringList NOMES_TEXTO = {
    QStringLiteral("Nubank_2026-09-08.csv"), QStringLiteral("NU_12345678_01AGO2026_31AGO2026.csv"),
    QStringLiteral("fatura-inter.csv"),      QStringLiteral("extrato.csv"),
    QStringLiteral("extrato.ofx"),           QStringLiteral("extrato.txt"),
    QStringLiteral("Nubank_2026-02-30.CSV"),
};
const QStringList NOMES_ZIP = {QStringLiteral("fatura.xlsx"), QStringLiteral("Fatura Porto.XLSX"),
                               QStringLiteral("pacote.zip")};

QString nome_para(const QByteArray& bytes) {
    const QStringList& nomes = bytes.startsWith("PK") ? NOMES_ZIP : NOMES_TEXTO;
    const auto ultimo = bytes.isEmpty() ? 0u : static_cast<unsigned char>(bytes.back());
    return nomes[ultimo % nomes.size()];
}

void importar(const Importador& imp, const QString& caminho) {
    try {
        fuzz::conferir_registros(imp.importar(caminho), imp.fonte);
    } catch (const Erro&) {
        // A file this importer cannot use at all.
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dados, size_t tamanho) {
    fuzz::silenciar_qt();
    static const std::vector<Importador> ordem = importadores_na_ordem();
    const QByteArray bytes = fuzz::bytes_de(dados, tamanho);
    const QString caminho = fuzz::gravar(nome_para(bytes), bytes);

    for (const Importador& imp : ordem) (void)imp.detectar(caminho);
    const Importador& reconhecido = reconhecer(ordem, caminho);
    importar(reconhecido, caminho);
    // One more importer reads the file as if the person had forced it on them.
    const Importador& outro = ordem[tamanho % ordem.size()];
    if (&outro != &reconhecido) importar(outro, caminho);
    return 0;
}
