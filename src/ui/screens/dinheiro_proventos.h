#pragma once

#include "ui/screens/dialogo_transferencia.h"

#include <utility>
#include <vector>

namespace ourivel {

class Banco;
class OurivelApp;

// What the transfer and withdrawal dialog does with its origin kinds and
// actions, outside the dialog: the accounts that hold dividend money, the
// store operation each request runs and its confirmation, and the investing
// action, which only sends the person to the investments screen.
// Interface thread only.

// The origin choices of "Saldo de proventos": each account with the dividend
// money it still holds.
std::vector<std::pair<QString, double>> origens_de_proventos(Banco& db);

// Moves the money as asked (a transfer or a withdrawal, of the balance or of
// the dividend money) and returns the confirmation for "Pronto". Throws the
// store's refusal; nothing is written then.
QString executar_pedido_transferencia(Banco& db, const PedidoTransferencia& pedido);

// "Investir este saldo": writes nothing; opens the investments screen and
// says, in "Investir saldo", how to apply from that account there.
void investir_pela_transferencia(OurivelApp& app);

}  // namespace ourivel
