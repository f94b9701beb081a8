// Pictures of the home and balances screens and of every dialog of the
// balances screens, for a person to look at: only when OURIVEL_TELAS_PNG
// names a folder to save them in.
#include "common/valores.h"
#include "store/acesso_direto.h"
#include "ui/screens/dialogo_detalhes_conta.h"
#include "ui/screens/dialogo_resumo_pessoas.h"
#include "ui/screens/dialogo_saldo.h"
#include "ui/screens/dialogo_transferencia.h"
#include "ui/screens/filtro_colunas.h"
#include "ui/screens/tela_saldos.h"

#include "telas/saldos_apoio.h"

#include <QLineEdit>
#include <QPushButton>

using namespace ourivel;

namespace {

// Fills a store with sample data, walks the main window through its menu and dialogs, and saves
// each view as a PNG. The folder name is read before anything else, because without one the run is
// skipped and no window is made. The data goes in before the menu is clicked, so the screens are
// built with it. Nothing compares the pictures: a run that ends only shows that every view could
// be opened and grabbed. Dialogs are closed one by one before the next opens.
class Retratos : public teste::JanelaDeSaldos {
protected:
    void SetUp() override {
        pasta_png = qEnvironmentVariable("OURIVEL_TELAS_PNG");
        // Comes before the base SetUp so that an ordinary run pays for neither store nor window.
        // The inherited TearDown still runs after a skip, here without its SetUp having run.
        if (pasta_png.isEmpty()) GTEST_SKIP() << "OURIVEL_TELAS_PNG not set";
        JanelaDeSaldos::SetUp();
        // A fatal assertion in the base SetUp returns from that function alone, so it has to be
        // checked before app and db() are used.
        if (HasFatalFailure()) return;
        app->resize(1920, 1080);
        // Holder and bank are each left empty once, so the pictures show both gaps. The texts are
        // UTF-8 because of the accents.
        const struct {
            const char* titular;
            const char* banco;
            const char* tipo;
            double valor;
        } contas[] = {
            {"Ana", "Nubank", "Banco", 4200.35},          {"Ana", "Inter", "Banco", 1800},
            {"Ana", "", "Dinheiro físico", 320.5},        {"Bruno", "Itaú", "Banco", 950.1},
            {"Bruno", "Loja do Bruno", "Empresa", 12750}, {"", "Cofre da casa", "Outros", 600},
        };
        for (const auto& c : contas)
            db().adicionar_saldo(QString::fromUtf8(c.titular), QString::fromUtf8(c.banco), QString::fromUtf8(c.tipo),
                                 c.valor);
        db().salvar_conta_com_pagamento(std::nullopt, {QStringLiteral("Ana"), QStringLiteral("Nubank")},
                                        {true, 3200, QStringLiteral("2026-07-05"), QStringLiteral("Holerite")});
        db().salvar_conta_com_pagamento(
            std::nullopt, {QStringLiteral("Bruno"), QStringLiteral("Loja do Bruno"), QStringLiteral("Empresa")},
            {true, 1500, QStringLiteral("2026-07-01"), QStringLiteral("Pró-labore")});
        db().transferir_saldo(QStringLiteral("Ana - Nubank"), QStringLiteral("Ana - Inter"), 250,
                              QStringLiteral("Reserva do mês"));
        db().sacar_em_dinheiro(QStringLiteral("Bruno - Itaú"), 80, QStringLiteral("Feira"));
        db().adicionar_despesa(QStringLiteral("Aluguel"), QStringLiteral("Moradia"), 2100, 0,
                               QStringLiteral("2026-06-28"));
        // The name must be that of an account added above, as the result is used at once for the
        // rows below.
        const qint64 id = db().obter_saldo_por_nome(QStringLiteral("Ana - Nubank"))->inteiro(QStringLiteral("id"));
        // Writes past the store's own methods to get history dated March and April. The four
        // placeholders are bound in order: id, now, id, now.
        AcessoDiretoBanco::conexao(db()).executar(
            QStringLiteral("INSERT INTO saldo_historico (saldo_id, data, valor, fonte, criado_em) VALUES "
                           "(?, '2026-03-31', 3950.2, 'extrato_nubank_marco.ofx', ?), "
                           "(?, '2026-04-30', 4120, 'extrato_nubank_abril.ofx', ?)"),
            {id, agora_iso(), id, agora_iso()});
    }
    // Waits 250 ms so that a click or resize just made is laid out and painted before the grab.
    // The folder must already exist, since saving a pixmap creates none.
    void salvar(QWidget* w, const char* nome) {
        teste::processar(250);
        w->grab().save(pasta_png + QLatin1Char('/') + QLatin1String(nome) + QStringLiteral(".png"));
    }
    QString pasta_png;
};

}  // namespace

TEST_F(Retratos, TelasEDialogos) {
    QTest::mouseClick(filho<QPushButton>(QStringLiteral("menu_Início")), Qt::LeftButton);
    teste::processar(1300);
    salvar(app, "inicio");

    // The smallest main window.
    app->resize(1100, 680);
    salvar(app, "inicio_1100");
    // Back to the large size, so the next plain picture is not taken at 1100.
    app->resize(1920, 1080);

    QTest::mouseClick(filho<QPushButton>(QStringLiteral("menu_Saldos")), Qt::LeftButton);
    salvar(app, "saldos");
    app->resize(1100, 680);
    salvar(app, "saldos_1100");
    app->resize(1920, 1080);

    auto* tela = filho<TelaSaldos>(QStringLiteral("tela_saldos"));
    clicar_titulo(tela->tabela(), 2);
    // Without an open dropdown the two filter pictures are left out and the rest still get taken.
    if (DropdownFiltroColuna* d = dropdown_aberto(tela->tabela())) {
        teste::digitar(d->findChild<QLineEdit*>(QStringLiteral("busca_filtro")), QStringLiteral("n"));
        salvar(d, "filtro_coluna");
        // The search text is still in place here, so the second picture shows the list after both
        // steps.
        QTest::mouseClick(d->findChild<QPushButton*>(QStringLiteral("botao_filtro_nada")), Qt::LeftButton);
        salvar(d, "filtro_coluna_nada");
        d->close();
    }

    DialogoSaldo* saldo = popup_saldo(*app);
    esperar_dialogo();
    salvar(saldo, "dialogo_saldo_novo");
    saldo->close();
    // The same popup with an account id opens for editing; without one it opened for a new
    // account.
    saldo =
        popup_saldo(*app, {}, db().obter_saldo_por_nome(QStringLiteral("Ana - Nubank"))->inteiro(QStringLiteral("id")));
    esperar_dialogo();
    salvar(saldo, "dialogo_saldo_editar");
    saldo->close();

    DialogoTransferencia* t = popup_sacar_transferir_saldo(*app);
    esperar_dialogo();
    // 5000 is more than the 4200.35 the first account was added with.
    t->findChild<QLineEdit*>(QStringLiteral("campo_valor_transferencia"))->setText(QStringLiteral("5000"));
    salvar(t, "dialogo_transferencia_acima");
    t->close();

    DialogoDetalhesConta* d = popup_detalhes_conta(*app, QStringLiteral("Ana - Nubank"));
    esperar_dialogo();
    salvar(d, "dialogo_detalhes_conta");
    d->close();

    DialogoResumoPessoas* r = popup_resumo_contas_por_pessoa(*app);
    esperar_dialogo();
    salvar(r, "dialogo_resumo_pessoas");
    r->close();
}
