#pragma once

#include "store/banco.h"
#include "store/planilha.h"
#include "ui/dialogo.h"
#include "ui/tabelas.h"

#include <functional>
#include <vector>

class QLabel;
class QTableView;

namespace ourivel {

class OurivelApp;

// A purchase of an invoice as its detail lists it.
struct CompraFatura {
    Banco::ImpressaoDespesa impressao;
    QString cartao;  // "-" without one
    QString compra;
    double valor = 0;
    QString parcela;  // position "/" count
    QString status;   // normalised
};

// The purchases behind an invoice row that still exist as the row read them
// (an id that now names another expense, or none, is left out), in the
// row's order.
std::vector<CompraFatura> compras_da_fatura(Banco& db, const std::vector<Banco::ImpressaoDespesa>& impressoes);
// The fingerprints of a sheet row's expenses.
std::vector<Banco::ImpressaoDespesa> impressoes_da_linha(const LinhaPlanilha& linha);
// After deleting the purchase `excluida`, the others' fingerprints as the
// renumbering left them: the ids above it one lower.
std::vector<Banco::ImpressaoDespesa> depois_de_excluir(const std::vector<Banco::ImpressaoDespesa>& impressoes,
                                                       const Banco::ImpressaoDespesa& excluida);

// "Fatura - " + account: the header with the due date and total, the cards,
// the purchases and the buttons "Editar compra" (also a double click),
// "Excluir compra" and "Fechar". What to do with a chosen purchase is the
// opener's (`editar`, `excluir`).
//
// objectNames: "cabecalho_fatura", "cartoes_fatura", "tabela_fatura",
// "botao_editar_compra", "botao_excluir_compra", "botao_fechar_fatura".
class DialogoFatura : public DialogoPopup {
    Q_OBJECT
public:
    DialogoFatura(QWidget* janela, const LinhaPlanilha& linha);

    void mostrar(const std::vector<CompraFatura>& compras);
    QTableView* tabela() const { return m_tabela; }
    const ModeloTabela<CompraFatura>& modelo() const { return *m_modelo; }
    QString cabecalho() const;

signals:
    void editar(const CompraFatura& compra);
    void excluir(const CompraFatura& compra);

private:
    void pedir(void (DialogoFatura::*sinal)(const CompraFatura&));

    QString m_conta;
    QString m_vencimento;
    QLabel* m_cabecalho = nullptr;
    QLabel* m_cartoes = nullptr;
    ModeloTabela<CompraFatura>* m_modelo = nullptr;
    QTableView* m_tabela = nullptr;
};

// Opens the detail of an invoice row of the sheet. "Editar compra" closes it
// and opens the expense dialog for that purchase (its save runs
// `recarregar`); "Excluir compra" asks, deletes it, lists what is left and
// runs `recarregar`.
DialogoFatura* popup_detalhe_fatura(OurivelApp& app, const LinhaPlanilha& linha, std::function<void()> recarregar);

}  // namespace ourivel
