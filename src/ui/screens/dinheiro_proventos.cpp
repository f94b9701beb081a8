/*
 * Carries out what the transfer dialog asks for. The action and the origin kind together select
 * one of four store operations, and the confirmation is composed only after that operation
 * returned, so a refusal thrown by the store leaves no message behind. Investing runs no store
 * operation: it changes the screen and shows an instruction.
 */
#include "ui/screens/dinheiro_proventos.h"

#include "common/valores.h"
#include "store/banco.h"
#include "ui/ourivel_app.h"
#include "ui/screens/saldos_logica.h"
#include "ui/screens/tela_investimentos.h"
#include "ui/servicos.h"

namespace ourivel {

std::vector<std::pair<QString, double>> origens_de_proventos(Banco& db) {
    std::vector<std::pair<QString, double>> origens;
    for (const auto& [conta, valor] : db.contas_com_proventos_recebidos()) origens.emplace_back(conta, valor);
    return origens;
}

QString executar_pedido_transferencia(Banco& db, const PedidoTransferencia& p) {
    const bool proventos = p.origem_tipo == QLatin1String(ORIGEM_SALDO_PROVENTOS);
    // ACAO_TRANSFERIR is the only action tested. Anything else falls through to a withdrawal, so
    // the caller must divert ACAO_INVESTIR beforehand.
    if (p.acao == QLatin1String(ACAO_TRANSFERIR)) {
        if (!proventos) {
            db.transferir_saldo(p.origem, p.destino, p.valor, p.observacao);
            return confirmacao_transferencia(p.valor, p.origem, p.destino);
        }
        db.transferir_proventos(p.origem, p.destino, p.valor, p.observacao);
        return QStringLiteral("Transferência de proventos concluída: ") + dinheiro(p.valor) + QStringLiteral(" de ") +
               p.origem + QStringLiteral(" para ") + p.destino + u'.';
    }
    // A withdrawal has no receiving account, so p.destino is ignored from here on.
    if (!proventos) {
        db.sacar_em_dinheiro(p.origem, p.valor, p.observacao);
        return confirmacao_retirada(p.valor, p.origem);
    }
    db.sacar_proventos_em_dinheiro(p.origem, p.valor, p.observacao);
    return QStringLiteral("Retirada de proventos registrada: ") + dinheiro(p.valor) + QStringLiteral(" de ") +
           p.origem + u'.';
}

void investir_pela_transferencia(OurivelApp& app) {
    app.escolher_menu(QStringLiteral("Investimentos BETA"));
    dialogos().informar(&app, QStringLiteral("Investir saldo"),
                        QStringLiteral("Na tela de Investimentos, clique em 'Aplicar usando saldo da conta' e "
                                       "selecione a conta/provento de origem."));
}

}  // namespace ourivel
