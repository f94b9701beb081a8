// The expenses sheet with its filters, cell menus and questions; the expense,
// invoice, formula and card dialogs; the cards and limits screen with its
// dialogs. On the demo data of the tour's login.
#include "tour_apoio.h"

#include "store/banco.h"
#include "store/planilha.h"
#include "ui/ourivel_app.h"
#include "ui/screens/despesas_planilha.h"
#include "ui/screens/dialogo_cartao.h"
#include "ui/screens/dialogo_cartao_conta.h"
#include "ui/screens/dialogo_cartoes_conta.h"
#include "ui/screens/dialogo_despesa.h"
#include "ui/screens/dialogo_fatura.h"
#include "ui/screens/dialogo_formula.h"
#include "ui/screens/dialogo_limite.h"
#include "ui/screens/filtro_colunas.h"
#include "ui/screens/limites_logica.h"
#include "ui/screens/tela_despesas.h"
#include "ui/screens/tela_limites.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>

namespace ourivel::tour {

namespace {

constexpr int COLUNA_CONTA = static_cast<int>(ColunaDespesas::conta);
constexpr int COLUNA_DESCRICAO = static_cast<int>(ColunaDespesas::descricao);
constexpr int COLUNA_STATUS = static_cast<int>(ColunaDespesas::status);

void fotografar_popup(QWidget* d, const QString& nome) {
    if (!d) {
        console() << "o diálogo de " << nome << " não abriu" << Qt::endl;
        return;
    }
    esperar(400);
    fotografar(d, nome);
}

// Pictures a dialog once it has shown and closes it.
void fotografar_e_fechar(QWidget* d, const QString& nome) {
    fotografar_popup(d, nome);
    fechar(d);
}

TelaDespesas* tela_despesas(OurivelApp& principal) {
    return principal.findChild<TelaDespesas*>(QStringLiteral("tela_despesas"));
}

QTableView* tabela_despesas(OurivelApp& principal) {
    return principal.findChild<QTableView*>(QStringLiteral("tabela_despesas"));
}

// The first rows of the table that are single expenses (no invoice), up to `quantas`.
std::vector<int> linhas_simples(TelaDespesas& tela, std::size_t quantas) {
    std::vector<int> achadas;
    const std::vector<LinhaPlanilha> linhas = tela.linhas_visiveis();
    for (int i = 0; i < static_cast<int>(linhas.size()) && achadas.size() < quantas; ++i)
        if (!linhas[static_cast<std::size_t>(i)].fatura) achadas.push_back(i);
    return achadas;
}

// An invoice row of several purchases over the whole file: the one the
// invoice detail, the purchase's edit and the formula dialog are shown on.
std::optional<LinhaPlanilha> fatura_de_varias_compras(Banco& db) {
    for (LinhaPlanilha& l : linhas_planilha(db).linhas)
        if (l.fatura && l.ids.size() > 2) return std::move(l);
    return std::nullopt;
}

}  // namespace

void fotografar_despesas(OurivelApp& principal, DialogosDoTour& roteiro) {
    escolher(principal, QStringLiteral("Despesas"), 500);
    TelaDespesas* tela = tela_despesas(principal);
    QTableView* tabela = tabela_despesas(principal);
    if (!tela || !tabela) {
        console() << "a planilha de despesas não abriu" << Qt::endl;
        return;
    }
    fotografar(&principal, QStringLiteral("despesas_mes"));

    // One person's month: the "Conta" filter opened from its heading with the
    // holder's name typed, then only her accounts kept.
    clicar_titulo(tabela, COLUNA_CONTA);
    if (DropdownFiltroColuna* d = dropdown_aberto(tabela)) {
        QTest::keyClicks(d->findChild<QLineEdit*>(QStringLiteral("busca_filtro")), QStringLiteral("Ana"));
        esperar(150);
        fotografar_com_popup(&principal, d, QStringLiteral("despesas_filtro_conta_aberto"));
        d->close();
        esperar(100);
    }
    if (auto* filtro = qobject_cast<FiltroColunas*>(tabela->model())) {
        QSet<QString> da_ana;
        for (const QString& v : filtro->valores_da_coluna(COLUNA_CONTA))
            if (v.startsWith(QLatin1String("Ana - "))) da_ana.insert(v);
        if (!da_ana.isEmpty()) {
            filtro->aplicar(COLUNA_CONTA, da_ana);
            esperar(200);
            fotografar(&principal, QStringLiteral("despesas_mes_da_ana"));
            filtro->limpar_filtros();
            esperar(100);
        }
    }

    // The Status cell menu over two chosen rows.
    const std::vector<int> simples = linhas_simples(*tela, 3);
    if (simples.size() >= 2) {
        clicar_celula(tabela, simples[0], COLUNA_DESCRICAO);
        clicar_celula(tabela, simples[1], COLUNA_DESCRICAO, Qt::ControlModifier);
        clicar_celula(tabela, simples[1], COLUNA_STATUS);
        esperar(150);
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            fotografar_com_popup(&principal, menu, QStringLiteral("despesas_menu_status_duas_linhas"));
            menu->close();
            esperar(100);
        } else {
            console() << "o menu de status não abriu" << Qt::endl;
        }
    }

    // "Contas no saldo" from the "Na conta" card.
    if (auto* cartao = principal.findChild<QFrame*>(QStringLiteral("cartao_total_0"))) {
        QTest::mouseClick(cartao, Qt::LeftButton, Qt::NoModifier, cartao->rect().center());
        esperar(200);
        if (QWidget* d = principal.findChild<DropdownFiltroColuna*>(QStringLiteral("dropdown_filtro"));
            d && d->isVisible()) {
            fotografar_com_popup(&principal, d, QStringLiteral("despesas_contas_no_saldo"));
            d->close();
            esperar(100);
        } else {
            console() << "\"Contas no saldo\" não abriu" << Qt::endl;
        }
    }

    // "Não vou pagar" on one row: the question "Passar para o mês seguinte?", answered yes.
    if (!simples.empty()) {
        clicar_celula(tabela, simples.back(), COLUNA_DESCRICAO);
        roteiro.sim_nao = {true};
        tela->aplicar_status(QStringLiteral("Não vou pagar"));
        esperar(300);
    }
    // Deleting two rows: the question, answered "no".
    tela = tela_despesas(principal);
    if (tela && simples.size() >= 2) {
        clicar_celula(tabela, simples[0], COLUNA_DESCRICAO);
        clicar_celula(tabela, simples[1], COLUNA_DESCRICAO, Qt::ControlModifier);
        roteiro.sim_nao = {false};
        tela->excluir();
        esperar(200);
    }

    // Column filters that leave no row: the period line says how to get them back.
    tabela = tabela_despesas(principal);
    if (auto* filtro = tabela ? qobject_cast<FiltroColunas*>(tabela->model()) : nullptr) {
        const QStringList contas = filtro->valores_da_coluna(COLUNA_CONTA);
        if (!contas.isEmpty()) {
            filtro->aplicar(COLUNA_CONTA, QSet<QString>{contas.front()});
            filtro->aplicar(COLUNA_STATUS, QSet<QString>{QStringLiteral("Status que nenhuma linha tem")});
            esperar(200);
            fotografar(&principal, QStringLiteral("despesas_filtro_sem_linhas"));
            filtro->limpar_filtros();
            esperar(100);
        }
    }

    // The whole file: every year, with the bills left open in closed months.
    if (auto* de = principal.findChild<QLineEdit*>(QStringLiteral("periodo_de"))) de->clear();
    if (auto* ate = principal.findChild<QLineEdit*>(QStringLiteral("periodo_ate"))) ate->clear();
    if (auto* filtrar = principal.findChild<QPushButton*>(QStringLiteral("botao_filtrar"))) filtrar->click();
    esperar(500);
    fotografar(&principal, QStringLiteral("despesas_todos_os_anos"));

    // The panel workbook of what is shown, through the save dialog.
    if ((tela = tela_despesas(principal))) {
        roteiro.arquivos = {na_saida(QStringLiteral("painel_despesas.xlsx"))};
        tela->exportar();
        esperar(300);
    }

    fotografar_no_tamanho(principal, QStringLiteral("despesas"));
}

void fotografar_dialogos_despesa(OurivelApp& principal, DialogosDoTour& roteiro) {
    // "+ Adicionar despesa" of the home screen opens the dialog empty.
    escolher(principal, QStringLiteral("Início"), 400);
    if (auto* atalho = principal.findChild<QPushButton*>(QStringLiteral("atalho_adicionar_despesa"))) {
        atalho->click();
        fotografar_e_fechar(esperar_visivel<DialogoDespesa>(), QStringLiteral("despesa_nova"));
    }

    // A new card purchase in instalments: the card's limit line, the invoice
    // date, the estimate.
    if (DialogoDespesa* d = popup_despesa(principal)) {
        esperar(300);
        if (auto* c = achar<QComboBox>(d, "campo_categoria")) c->setCurrentText(QStringLiteral("Cartão"));
        if (auto* c = achar<QLineEdit>(d, "campo_nome_despesa")) c->setText(QStringLiteral("Geladeira Frost Free"));
        if (auto* c = achar<QLineEdit>(d, "campo_valor_total")) c->setText(QStringLiteral("3.899,90"));
        if (auto* c = achar<QCheckBox>(d, "check_parcelado")) c->setChecked(true);
        if (auto* c = achar<QLineEdit>(d, "campo_parcelas")) c->setText(QStringLiteral("10"));
        esperar(500);
        fotografar_popup(d, QStringLiteral("despesa_nova_compra_parcelada_no_cartao"));
        // A formula with its preview filling the total.
        if (auto* c = achar<QComboBox>(d, "campo_categoria")) c->setCurrentText(QStringLiteral("Boleto"));
        if (auto* c = achar<QCheckBox>(d, "check_parcelado")) c->setChecked(false);
        if (auto* c = achar<QLineEdit>(d, "campo_nome_despesa")) c->setText(QStringLiteral("Condomínio"));
        if (auto* c = achar<QLineEdit>(d, "campo_formula")) c->setText(QStringLiteral("850 + 120,50 + 3*15"));
        esperar(300);
        fotografar_popup(d, QStringLiteral("despesa_nova_com_formula"));
        // A total that does not read: the refusal over the dialog.
        if (auto* c = achar<QLineEdit>(d, "campo_formula")) c->clear();
        if (auto* c = achar<QLineEdit>(d, "campo_valor_total")) c->setText(QStringLiteral("12,3,4"));
        if (auto* b = d->findChild<QPushButton*>(QStringLiteral("botao_salvar_despesa"))) b->click();
        esperar(200);
        fechar(d);
    }

    // A bank boleto's line pasted: it fills the total, the due date and the
    // bank's name; then a line with a wrong check digit, refused once the
    // person leaves the field.
    if (DialogoDespesa* d = popup_despesa(principal)) {
        esperar(300);
        if (auto* linha = achar<QLineEdit>(d, "campo_linha_digitavel")) {
            linha->setFocus();
            linha->setText(QStringLiteral("34191.79001 10435.100473 91020.150008 2 16000000123456"));
            esperar(300);
            fotografar(d, QStringLiteral("despesa_nova_com_boleto"));
            linha->setText(QStringLiteral("34191.79001 10435.100474 91020.150008 2 16000000123456"));
            if (auto* nome = achar<QLineEdit>(d, "campo_nome_despesa")) nome->setFocus();
            esperar(300);
            fotografar(d, QStringLiteral("despesa_boleto_com_digito_errado"));
        } else {
            console() << "o diálogo de despesa não tem a linha digitável" << Qt::endl;
        }
        fechar(d);
    }

    if (const std::optional<LinhaPlanilha> fatura = fatura_de_varias_compras(principal.db())) {
        // The invoice's purchases, and deleting one of them: the question, answered "no".
        if (DialogoFatura* f = popup_detalhe_fatura(principal, *fatura, {})) {
            fotografar_popup(f, QStringLiteral("fatura_detalhe"));
            if (auto* t = achar<QTableView>(f, "tabela_fatura")) t->selectRow(0);
            roteiro.sim_nao = {false};
            if (auto* b = achar<QPushButton>(f, "botao_excluir_compra")) b->click();
            esperar(200);
            fechar(f);
        }
        fotografar_e_fechar(popup_despesa(principal, fatura->ids.front()), QStringLiteral("despesa_editar_compra"));
        if (DialogoFormula* f = popup_formula(principal, fatura->ids.front(), {})) {
            esperar(300);
            if (auto* c = achar<QLineEdit>(f, "campo_formula_despesa")) c->setText(QStringLiteral("(120 + 80) * 1,1"));
            fotografar_e_fechar(f, QStringLiteral("formula"));
        }
    } else {
        console() << "nenhuma fatura de várias compras nos dados" << Qt::endl;
    }
}

void fotografar_limites(OurivelApp& principal, DialogosDoTour& roteiro) {
    // "Detalhes dos cartões" of the home screen opens the limits screen.
    escolher(principal, QStringLiteral("Início"), 400);
    if (auto* atalho = principal.findChild<QPushButton*>(QStringLiteral("atalho_detalhes_cartoes")))
        atalho->click();
    else
        principal.escolher_menu(QStringLiteral("Limites"));
    // The bars grow for about a second.
    esperar(1500);
    auto* tela = principal.findChild<TelaLimites*>(QStringLiteral("tela_limites"));
    if (!tela) {
        console() << "a tela de limites não abriu" << Qt::endl;
        return;
    }
    fotografar(&principal, QStringLiteral("limites"));
    clicar_titulo(tela->tabela(), 0);
    if (DropdownFiltroColuna* d = dropdown_aberto(tela->tabela())) {
        fotografar_com_popup(&principal, d, QStringLiteral("limites_filtro_conta_aberto"));
        d->close();
        esperar(100);
    }

    if (tela->modelo().rowCount() > 0) {
        const ContaLimite conta = tela->modelo().linha(0);
        fotografar_e_fechar(popup_editar_limite(principal, conta, {}), QStringLiteral("limites_editar_limite"));
        fotografar_e_fechar(popup_editar_cartao_conta(principal, conta, {}),
                            QStringLiteral("limites_editar_cartao_da_conta"));
        fotografar_e_fechar(popup_cartoes_da_conta(principal, conta, {}), QStringLiteral("limites_cartoes_da_conta"));
        if (!conta.ids.empty())
            fotografar_e_fechar(popup_cartao(principal, conta.ids.front()), QStringLiteral("cartao_editar"));
        // Deleting the card of an account that has only one: the question, answered "no".
        for (int i = 0; i < tela->modelo().rowCount(); ++i)
            if (tela->modelo().linha(i).cartoes.size() == 1) {
                tela->tabela()->selectRow(i);
                roteiro.sim_nao = {false};
                tela->excluir_cartao();
                esperar(200);
                break;
            }
    }
    // "+ Adicionar cartão" of the screen, with an account typed: the sibling cards' line.
    if (auto* b = principal.findChild<QPushButton*>(QStringLiteral("botao_adicionar_cartao"))) {
        b->click();
        if (DialogoCartao* d = esperar_visivel<DialogoCartao>()) {
            esperar(300);
            fotografar(d, QStringLiteral("cartao_novo"));
            if (auto* c = achar<QComboBox>(d, "campo_conta_cartao")) c->setCurrentText(QStringLiteral("Ana"));
            esperar(300);
            fotografar(d, QStringLiteral("cartao_novo_conta_digitada"));
            fechar(d);
        }
    }

    fotografar_no_tamanho(principal, QStringLiteral("limites"));
}

}  // namespace ourivel::tour
