// Pictures of the investments screen in both modes and of its dialogs, for a
// person to look at: only when OURIVEL_TELAS_PNG names a folder to save them in.
#include "ui/screens/dialogo_aplicar.h"
#include "ui/screens/dialogo_historico_ativo.h"
#include "ui/screens/dialogo_investir_saldo.h"
#include "ui/screens/dialogo_resgatar.h"

#include "telas/investimentos_apoio.h"

using namespace ourivel;
using namespace ourivel::teste;

namespace {

// Fills a portfolio with varied lots, then walks the investments screen through its two modes,
// part of its form and four dialogs, saving each as a PNG. SetUp reads the target folder first and
// skips the test when there is none. Otherwise it opens the window at 1920x1080 and writes the
// rates, lots and payments before the screen is opened. The test body then calls salvar once per
// picture, reusing the same window, so each step starts from the state the previous one left.
class RetratosDeInvestimentos : public JanelaDeInvestimentos {
protected:
    void SetUp() override {
        pasta_png = qEnvironmentVariable("OURIVEL_TELAS_PNG");
        // Skipped before the base SetUp, so no window is built for a run that saves nothing.
        // GTEST_SKIP returns from this function, and GoogleTest then leaves the test body out.
        if (pasta_png.isEmpty()) GTEST_SKIP() << "OURIVEL_TELAS_PNG not set";
        JanelaDeInvestimentos::SetUp();
        // A failed ASSERT in the base SetUp only returns from that function, so this stops here
        // before app and db() are used.
        if (HasFatalFailure()) return;
        app->resize(1920, 1080);
        db().set_indicador(QStringLiteral("selic_anual"), 14.9);
        db().set_indicador(QStringLiteral("cdi_anual"), 14.8);
        // Repeated names bring out the grouping: CDB Banco Inter is split between the two
        // accounts, while PETR4 has both lots in one. CDB Parado has a rate of 0, which brings up
        // the notice about missing yields.
        const struct {
            const char* tipo;
            const char* nome;
            const char* ticker;
            double qtd;
            double aplicado;
            const char* data;
            double taxa;
            const char* vencimento;
            bool bia;
        } lotes[] = {
            {"CDB", "CDB Banco Inter", "", 0, 5000, "2025-03-10", 110, "2028-03-10", false},
            {"CDB", "CDB Banco Inter", "", 0, 2500, "2025-09-15", 110, "2028-03-10", true},
            {"CDB", "CDB Nubank", "", 0, 1200, "2026-06-10", 100, "2027-06-10", false},
            {"Tesouro Selic / Pós-fixado", "Tesouro Selic 2031", "", 0, 3000, "2025-01-20", 0.09, "2031-03-01", false},
            {"Tesouro IPCA+ / Híbrido", "Tesouro IPCA+ 2035", "", 0, 2000, "2024-11-05", 6.8, "2035-05-15", true},
            {"FII", "MXRF11", "MXRF11", 300, 3060, "2025-05-02", 0, "", false},
            {"FII", "HGLG11", "HGLG11", 12, 1920, "2025-08-11", 0, "", true},
            {"Ação BR", "PETR4", "PETR4", 100, 3650, "2024-10-01", 0, "", false},
            {"Ação BR", "PETR4", "PETR4", 50, 1900, "2025-04-01", 0, "", false},
            {"ETF", "IVVB11", "IVVB11", 10, 3300, "2025-02-14", 0, "", false},
            {"Cripto", "BTC", "BTC", 0.01, 3400, "2025-12-01", 0, "", true},
            {"CDB", "CDB Parado", "", 0, 800, "2026-01-05", 0, "", false},
        };
        for (const auto& l : lotes)
            lote(QString::fromUtf8(l.tipo), QString::fromUtf8(l.nome), QString::fromUtf8(l.ticker), l.qtd, l.aplicado,
                 QString::fromUtf8(l.data), l.bia ? CONTA_BIA : CONTA_ANA, l.taxa, QString::fromUtf8(l.vencimento));
        db().registrar_provento(QStringLiteral("MXRF11"), QStringLiteral("MXRF11"), QStringLiteral("2026-05-29"),
                                QStringLiteral("2026-06-12"), 0.1, QStringLiteral("Pago"));
        db().registrar_provento(QStringLiteral("HGLG11"), QStringLiteral("HGLG11"), QStringLiteral("2026-05-29"),
                                QStringLiteral("2026-06-14"), 1.1, QStringLiteral("Pago"));
    }
    // The wait lets pending layout and painting finish before the grab. A null widget ends only
    // this call, and a failed save is reported by picture name while the others go on.
    void salvar(QWidget* w, const char* nome) {
        processar(150);
        ASSERT_TRUE(w) << nome;
        EXPECT_TRUE(w->grab().save(pasta_png + u'/' + QLatin1String(nome) + QStringLiteral(".png"))) << nome;
    }
    QString pasta_png;
};

}  // namespace

TEST_F(RetratosDeInvestimentos, TelaEDialogos) {
    TelaInvestimentos* tela = abrir_pelo_menu();
    ASSERT_TRUE(tela);
    salvar(app, "investimentos_operacoes");
    clicar("botao_modo_graficos");
    salvar(app, "investimentos_graficos");
    clicar("botao_modo_operacoes");

    escolher(filho<QComboBox>(QStringLiteral("campo_tipo")), QStringLiteral("FII"));
    salvar(filho(QStringLiteral("caixa_formulario_investimento")), "investimentos_formulario_fii");

    DialogoAplicar* aplicar = tela->abrir_aplicar();
    esperar_dialogo();
    salvar(aplicar, "investimentos_dialogo_aplicar");
    aplicar->close();
    descartar_antigos();

    // The redeem dialog works on the selected row, so the click comes first. Rows are counted
    // after grouping, so changing the lots in SetUp can change which holding row 6 is.
    clicar_linha(tela->tabela(), 6);
    DialogoResgatar* resgatar = tela->abrir_resgatar();
    esperar_dialogo();
    ASSERT_TRUE(resgatar);
    digitar(em<QLineEdit>(resgatar, "campo_quantidade_resgate"), QStringLiteral("120"));
    salvar(resgatar, "investimentos_dialogo_resgatar");
    resgatar->close();

    clicar_linha(tela->tabela(), 0);
    DialogoHistoricoAtivo* historico = tela->ver_historico();
    esperar_dialogo();
    salvar(historico, "investimentos_historico");
    historico->close();

    DialogoInvestirSaldo* investir = investir_saldo_selecionado(*app, CONTA_ANA);
    esperar_dialogo();
    salvar(investir, "investimentos_investir_saldo");
    investir->close();

    // Shrunk last, so the pictures before it keep the full-size window.
    app->resize(1100, 680);
    salvar(app, "investimentos_1100x680");
}
