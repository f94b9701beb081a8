#include "startup/core/migracao_legada.h"

#include "common/erro.h"
#include "local/caminhos.h"
#include "startup/core/arquivo_erro.h"

#include <QDir>

namespace ourivel {

namespace {

void criar_pastas_dados() {
    for (const QString& pasta : {pasta_dados_app(), pasta_recuperacao(), pasta_perfis()})
        if (!QDir().mkpath(pasta)) throw Erro(QStringLiteral("Não foi possível criar a pasta %1.").arg(pasta));
}

}  // namespace

void preparar_dados_locais() {
    try {
        criar_pastas_dados();
        _log_migracao(QStringLiteral("Iniciando verificação/migração de dados."));
        // The search of older installations' folders and the copying of their
        // databases belong here, between the opening line and the report, so
        // that the report always describes the folder as it ends up.
        escrever_relatorio_caminhos();
        _log_migracao(QStringLiteral("Migração/verificação finalizada."));
    } catch (...) {
        _log_migracao(QStringLiteral("Erro geral na migração: ") + mensagem_da_excecao(std::current_exception()));
    }
}

}  // namespace ourivel
