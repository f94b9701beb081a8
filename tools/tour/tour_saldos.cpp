// The home dashboard and the balances screen with their dialogs, on the demo
// data of the tour's login.
#include "tour_apoio.h"

#include "common/datas.h"
#include "common/relogio.h"
#include "common/valores.h"
#include "store/acesso_direto.h"
#include "store/banco.h"
#include "ui/ourivel_app.h"
#include "ui/screens/dialogo_detalhes_conta.h"
#include "ui/screens/dialogo_investir_saldo.h"
#include "ui/screens/dialogo_resumo_pessoas.h"
#include "ui/screens/dialogo_saldo.h"
#include "ui/screens/dialogo_transferencia.h"
#include "ui/screens/filtro_colunas.h"
#include "ui/screens/saldos_logica.h"
#include "ui/screens/tela_saldos.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace ourivel::tour {

namespace {

// The balances table's column of the holder ("Usuário da conta").
constexpr int COLUNA_TITULAR = 1;

// A popup_base dialog appears 45 ms after being made and fades in.
void esperar_popup() {
    esperar(300);
}

void fotografar_popup(QWidget* d, const QString& nome) {
    if (!d) {
        console() << "o diálogo de " << nome << " não abriu" << Qt::endl;
        return;
    }
    esperar_popup();
    fotografar(d, nome);
}

// The account of the demo file with the largest balance: the one a person
// would look at first, and one whose transfers have room.
QString conta_com_mais_saldo(Banco& db) {
    QString nome;
    double maior = -1;
    for (const db::Linha& l : db.listar_saldos())
        if (const double v = l.real(QStringLiteral("valor")); v > maior) {
            maior = v;
            nome = l.texto(QStringLiteral("nome"));
        }
    return nome;
}

}  // namespace

void fotografar_inicio(OurivelApp& principal) {
    escolher(principal, QStringLiteral("Início"), 1400);
    fotografar(&principal, QStringLiteral("inicio"));
    if (auto* mostrar = principal.findChild<QPushButton*>(QStringLiteral("botao_mostrar_0"))) {
        QTest::mouseClick(mostrar, Qt::LeftButton);
        esperar(200);
        fotografar(&principal, QStringLiteral("inicio_saldo_mostrado"));
    }
    // Another period on the chart panel ("1 ano").
    if (auto* periodo = principal.findChild<QPushButton*>(QStringLiteral("periodo_inicio_4"))) {
        QTest::mouseClick(periodo, Qt::LeftButton);
        esperar(1400);
        fotografar(&principal, QStringLiteral("inicio_grafico_1_ano"));
    }
    // A laptop's width: the cards in two rows (3 + 2).
    fotografar_no_tamanho(principal, QStringLiteral("inicio"), QSize(1366, 768));
}

void fotografar_saldos(OurivelApp& principal, DialogosDoTour& roteiro) {
    Banco& db = principal.db();
    const QString conta = conta_com_mais_saldo(db);
    // Two statement anchors on the account, as bank statements leave them,
    // so that its details show them.
    if (const auto linha = db.obter_saldo_por_nome(conta)) {
        const qint64 id = linha->inteiro(QStringLiteral("id"));
        const QDate hoje = relogio::hoje();
        const QDate mes_passado = QDate(hoje.year(), hoje.month(), 1).addDays(-1);
        const QDate retrasado = QDate(mes_passado.year(), mes_passado.month(), 1).addDays(-1);
        try {
            AcessoDiretoBanco::conexao(db).executar(
                QStringLiteral("INSERT INTO saldo_historico (saldo_id, data, valor, fonte, criado_em) VALUES "
                               "(?, ?, ?, 'extrato_retrasado.ofx', ?), (?, ?, ?, 'extrato_mes_passado.ofx', ?)"),
                {id, data_para_iso(retrasado), linha->real(QStringLiteral("valor")) - 812.4, agora_iso(), id,
                 data_para_iso(mes_passado), linha->real(QStringLiteral("valor")) - 230.15, agora_iso()});
        } catch (const std::exception& e) {
            console() << "âncoras de extrato não gravadas: " << e.what() << Qt::endl;
        }
    }

    escolher(principal, QStringLiteral("Saldos"), 500);
    auto* tela = principal.findChild<TelaSaldos*>(QStringLiteral("tela_saldos"));
    if (!tela) {
        console() << "a tela de saldos não abriu" << Qt::endl;
        return;
    }
    fotografar(&principal, QStringLiteral("saldos"));

    // The holder's column filter, opened from its heading with a search typed,
    // then one holder kept.
    clicar_titulo(tela->tabela(), COLUNA_TITULAR);
    if (DropdownFiltroColuna* d = dropdown_aberto(tela->tabela())) {
        QTest::keyClicks(d->findChild<QLineEdit*>(QStringLiteral("busca_filtro")), QStringLiteral("an"));
        esperar(150);
        fotografar_com_popup(&principal, d, QStringLiteral("saldos_filtro_usuario_aberto"));
        d->close();
        esperar(100);
    }
    if (FiltroColunas* filtro = tela->filtro()) {
        filtro->aplicar(COLUNA_TITULAR, QSet<QString>{QStringLiteral("Ana")});
        esperar(200);
        fotografar(&principal, QStringLiteral("saldos_filtrado_ana"));
        filtro->limpar_filtros();
        esperar(100);
    }

    // "Adicionar conta / saldo" with a scheduled payment ticked.
    if (DialogoSaldo* d = popup_saldo(principal)) {
        esperar_popup();
        if (auto* c = achar<QComboBox>(d, "campo_titular")) c->setCurrentText(QStringLiteral("Ana"));
        if (auto* c = achar<QComboBox>(d, "campo_banco")) c->setCurrentText(QStringLiteral("Caixa"));
        if (auto* c = achar<QLineEdit>(d, "campo_valor_saldo")) c->setText(QStringLiteral("1.250,00"));
        if (auto* c = achar<QCheckBox>(d, "check_pagamento")) c->setChecked(true);
        if (auto* c = achar<QLineEdit>(d, "campo_valor_pagamento")) c->setText(QStringLiteral("3.200,00"));
        if (auto* c = achar<QLineEdit>(d, "campo_descricao_pagamento")) c->setText(QStringLiteral("Salário"));
        fotografar_popup(d, QStringLiteral("saldos_adicionar_conta"));
        fechar(d);
    }
    if (const auto linha = db.obter_saldo_por_nome(conta)) {
        fotografar_popup(popup_saldo(principal, {}, linha->inteiro(QStringLiteral("id"))),
                         QStringLiteral("saldos_editar_conta"));
        fechar(visivel<DialogoSaldo>());
    }

    // A transfer above the balance: the preview in red.
    if (DialogoTransferencia* t = popup_sacar_transferir_saldo(principal)) {
        esperar_popup();
        if (auto* c = achar<QComboBox>(t, "campo_origem")) c->setCurrentText(conta);
        if (auto* v = achar<QLineEdit>(t, "campo_valor_transferencia")) {
            v->setText(QStringLiteral("999.999,00"));
            QTest::keyClick(v, Qt::Key_End);
        }
        fotografar_popup(t, QStringLiteral("saldos_transferir_acima_do_saldo"));
        // The dividend money of the accounts as the origin.
        if (auto* c = achar<QComboBox>(t, "campo_origem_tipo")) {
            c->setCurrentText(QString::fromUtf8(ORIGEM_SALDO_PROVENTOS));
            if (auto* v = achar<QLineEdit>(t, "campo_valor_transferencia")) v->setText(QStringLiteral("50,00"));
            fotografar_popup(t, QStringLiteral("saldos_transferir_proventos"));
        }
        fechar(t);
    }

    fotografar_popup(popup_detalhes_conta(principal, conta), QStringLiteral("saldos_detalhes_da_conta"));
    fechar(visivel<DialogoDetalhesConta>());
    fotografar_popup(popup_resumo_contas_por_pessoa(principal), QStringLiteral("saldos_resumo_por_usuario"));
    fechar(visivel<DialogoResumoPessoas>());

    // Investing the chosen account's balance.
    fotografar_popup(investir_saldo_selecionado(principal, conta), QStringLiteral("saldos_investir_saldo"));
    fechar(visivel<DialogoInvestirSaldo>());

    // Deleting three accounts at once: the question, answered "no".
    tela = principal.findChild<TelaSaldos*>(QStringLiteral("tela_saldos"));
    if (tela && tela->tabela()->model()->rowCount() >= 3) {
        QTableView* t = tela->tabela();
        clicar_celula(t, 0, 2);
        clicar_celula(t, 1, 2, Qt::ControlModifier);
        clicar_celula(t, 2, 2, Qt::ControlModifier);
        fotografar(&principal, QStringLiteral("saldos_tres_escolhidas"));
        roteiro.sim_nao = {false};
        if (auto* b = principal.findChild<QPushButton*>(QStringLiteral("botao_excluir_saldo"))) b->click();
        esperar(200);
    }
    fotografar_no_tamanho(principal, QStringLiteral("saldos"));
}

}  // namespace ourivel::tour
