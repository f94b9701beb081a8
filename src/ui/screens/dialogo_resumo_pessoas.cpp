/*
 * Turns the store's per-holder summary into table rows, total rows included, and shows them in a
 * dialog. The summary is read once when the dialog is opened, so later changes to balances do not
 * reach it.
 */
#include "ui/screens/dialogo_resumo_pessoas.h"

#include "ui/construtores.h"
#include "ui/ourivel_app.h"
#include "ui/screens/saldos_logica.h"
#include "ui/screens/tela_saldos.h"
#include "ui/tabelas.h"

#include <QFont>
#include <QTableView>
#include <QVBoxLayout>

namespace ourivel {

namespace {

// Rows the table is sized to show at once; it does not limit how many are loaded.
constexpr int LINHAS_VISIVEIS = 14;

}  // namespace

DialogoResumoPessoas::DialogoResumoPessoas(QWidget* janela, const std::vector<ResumoTitular>& resumo)
    : DialogoPopup(janela, QStringLiteral("Resumo por usuário da conta"), 820, 620) {
    // A holder's total row stands out from its accounts by its colour.
    const auto cor_total = [](const LinhaResumoPessoa& l) { return l.total ? QColor(0x1e, 0x3a, 0x8a) : QColor(); };
    // Both colour functions go to all four columns, so a total row is tinted from edge to edge;
    // for other rows they return an invalid QColor, which stands for no colour of their own.
    const auto fundo_total = [](const LinhaResumoPessoa& l) { return l.total ? QColor(0xdb, 0xea, 0xfe) : QColor(); };
    auto* modelo = new ModeloTabela<LinhaResumoPessoa>(
        {
            {QStringLiteral("Usuário da conta"), 220, [](const LinhaResumoPessoa& l) { return l.titular; }, cor_total,
             fundo_total},
            {QStringLiteral("Banco"), 230, [](const LinhaResumoPessoa& l) { return l.banco; }, cor_total, fundo_total},
            {QStringLiteral("Tipo"), 160, [](const LinhaResumoPessoa& l) { return l.tipo; }, cor_total, fundo_total},
            {QStringLiteral("Saldo"), 130, [](const LinhaResumoPessoa& l) { return l.saldo; }, cor_total, fundo_total},
        },
        {}, this);
    modelo->carregar(linhas_resumo_por_pessoa(resumo));
    QTableView* tabela = nova_tabela(this, QStringLiteral("tabela_resumo_pessoas"), modelo);
    fixar_linhas_visiveis(tabela, LINHAS_VISIVEIS);
    corpo()->addWidget(tabela, 1);
}

DialogoResumoPessoas* popup_resumo_contas_por_pessoa(OurivelApp& app) {
    return new DialogoResumoPessoas(&app, app.db().resumo_saldos_por_titular());
}

}  // namespace ourivel
