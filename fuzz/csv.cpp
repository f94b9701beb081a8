// The CSV reader on arbitrary bytes: decoding with and without the Latin-1
// fall-back, delimiter detection, and the record reader, whose records must
// account for every character of the text they came from.
#include "apoio_fuzz.h"

#include "common/csv.h"

using namespace ourivel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dados, size_t tamanho) {
    fuzz::silenciar_qt();
    const QByteArray bytes = fuzz::bytes_de(dados, tamanho);
    for (const bool latin1 : {false, true}) {
        try {
            const csv::Tabela t = csv::ler_tabela(bytes, {.latin1_se_invalido = latin1});
            bool achado = false;
            for (const QChar d : csv::DELIMITADORES) achado = achado || t.delimitador == d;
            if (!achado) fuzz::violacao("delimitador fora dos quatro", QString(t.delimitador));
        } catch (const Erro&) {
            if (latin1) fuzz::violacao("Latin-1 recusado", QString());
        }
    }
    const std::optional<QString> inicio = csv::decodificar_inicio_utf8(bytes);
    const QString texto = csv::decodificar_utf8_ou_latin1(bytes);
    (void)csv::detectar_delimitador(texto, true);
    if (inicio) (void)csv::detectar_delimitador(*inicio, false);

    // Field characters never exceed the text's: a reader that ran past a
    // closing quote or read a field twice would.
    const QChar d = csv::escolher_delimitador(texto);
    csv::LeitorCsv leitor(texto, d);
    QStringList campos;
    qsizetype caracteres = 0;
    qsizetype registros = 0;
    while (leitor.proxima(campos)) {
        ++registros;
        if (leitor.numero() != registros) fuzz::violacao("numeração dos registros");
        for (const QString& c : campos) caracteres += c.size();
    }
    if (caracteres > texto.size()) fuzz::violacao("campos maiores que o texto");
    if (static_cast<qsizetype>(csv::ler_linhas(texto, d).size()) != registros)
        fuzz::violacao("ler_linhas e LeitorCsv divergem");
    return 0;
}
