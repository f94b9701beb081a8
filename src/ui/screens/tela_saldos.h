#pragma once

#include "ui/screens/saldos_logica.h"
#include "ui/tabelas.h"

#include <QWidget>

#include <optional>

class QLabel;
class QTableView;

namespace ourivel {

class FiltroColunas;
class OurivelApp;

// The "Contas e saldos" screen: the action bar, the scheduled-payment banner,
// the accounts table with its column filter (holder, bank, account, type),
// the total of the visible accounts and the latest ledger entries. It reads
// the store once when built and holds nothing between visits: every change
// rebuilds it (mostrar_saldos). Interface thread only.
//
// Double click or Enter on an account opens its details; Delete deletes the
// chosen accounts after a question.
//
// objectNames: "tela_saldos", "botao_adicionar_saldo", "botao_transferir_saldo",
// "botao_detalhes_conta", "botao_editar_saldo", "botao_excluir_saldo",
// "banner_pagamentos" (its text "texto_banner_pagamentos"), "tabela_saldos",
// "total_visiveis", "tabela_movimentacoes".
class TelaSaldos : public QWidget {
    Q_OBJECT
public:
    explicit TelaSaldos(OurivelApp& app, QWidget* pai = nullptr);
    ~TelaSaldos() override;

    QTableView* tabela() const { return m_tabela; }
    FiltroColunas* filtro() const { return m_filtro; }
    const ModeloTabela<LinhaSaldo>& modelo() const { return *m_modelo; }

    void editar_selecionado();
    void ver_detalhes_selecionado();
    void excluir_selecionados();

protected:
    bool eventFilter(QObject* obj, QEvent* e) override;

private:
    QWidget* montar_barra();
    QWidget* montar_banner(const std::vector<LinhaSaldo>& contas);
    QWidget* montar_historico();
    void atualizar_total();
    std::optional<LinhaSaldo> primeira_escolhida_ou_aviso(const QString& aviso);

    OurivelApp& m_app;
    ModeloTabela<LinhaSaldo>* m_modelo = nullptr;
    FiltroColunas* m_filtro = nullptr;
    QTableView* m_tabela = nullptr;
    QLabel* m_total = nullptr;
};

// The screen in the main window's content area: "Saldos" marked in the menu,
// the area cleared, the header "Contas e saldos", then the screen.
void mostrar_saldos(OurivelApp& app);

// The model of the ledger tables (this screen's history, the account's
// ledger in its details): "Data/hora", "Tipo", "Descrição", "Valor",
// "Origem", "Destino", "Detalhes".
ModeloTabela<LinhaMovimento>* novo_modelo_movimentos(QObject* pai);

// A table `linhas` rows high (plus its heading), for tables that show a fixed
// number of rows and scroll the rest.
void fixar_linhas_visiveis(QTableView* tabela, int linhas);

}  // namespace ourivel
