#include "importadores/reconhecimento.h"

#include "importadores/generico_tabela.h"
#include "importadores/inter_fatura_csv.h"
#include "importadores/nubank_csv.h"
#include "importadores/nubank_extrato_csv.h"
#include "importadores/ofx.h"
#include "importadores/porto_seguro_xlsx.h"

#include <QDebug>

namespace ourivel::importadores {

std::vector<Importador> importadores_na_ordem() {
    return {
        nubank_csv::importador(),
        nubank_extrato_csv::importador(),
        inter_fatura_csv::importador(),
        porto_seguro_xlsx::importador(),
        ofx::importador(),
        generico_tabela::importador(),
    };
}

const Importador& reconhecer(const std::vector<Importador>& ordem, const QString& caminho) {
    for (size_t i = 0; i + 1 < ordem.size(); ++i) {
        try {
            if (ordem[i].detectar(caminho)) return ordem[i];
        } catch (const std::exception& e) {
            // Recognition only asks; a file one importer cannot even look at is
            // simply not its format, and the next one is asked.
            qWarning() << "reconhecimento:" << ordem[i].fonte << "falhou em" << caminho << ":" << e.what();
        }
    }
    return ordem.back();
}

bool eh_reconhecimento_generico(const Importador& importador) {
    return importador.fonte == generico_tabela::FONTE;
}

}  // namespace ourivel::importadores
