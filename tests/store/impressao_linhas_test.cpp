// Rows chosen in one window and changed by another: two stores open on one
// file, as two instances of the program are. A deletion in one renumbers the
// ids the other still shows; the other's operations on its chosen rows carry
// the fingerprint it read and are refused instead of acting on another row.

#include "store/cartoes_apoio.h"

#include "common/erro.h"

namespace ourivel::teste {
namespace {

const QString MSG_MUDOU = QStringLiteral("Essa linha mudou em outra janela. A lista foi recarregada; escolha de novo.");

class ImpressaoTeste : public CartoesTeste {
protected:
    void SetUp() override {
        CartoesTeste::SetUp();
        if (HasFatalFailure()) return;
        for (const char* nome : {"Luz", "Água", "Internet", "Aluguel"})
            b().adicionar_despesa(QString::fromUtf8(nome), QStringLiteral("Boleto"), 100, 0,
                                  QStringLiteral("2026-07-10"));
        cartao(1000, QStringLiteral("1111"));
        cartao(1000, QStringLiteral("2222"));
        cartao(1000, QStringLiteral("3333"));
        // The second window, on the same file.
        outra = std::make_unique<Banco>(caminho());
    }
    void TearDown() override {
        outra.reset();
        CartoesTeste::TearDown();
    }

    Banco::ImpressaoDespesa despesa_lida(qint64 id) { return Banco::impressao_despesa(linha(id)); }
    Banco::ImpressaoCartao cartao_lido(qint64 id) { return Banco::impressao_cartao(*b().obter_cartao(id)); }

    std::unique_ptr<Banco> outra;
};

TEST_F(ImpressaoTeste, LinhaRenumeradaPorOutraJanelaERecusadaSemGravarNada) {
    // This window shows "Internet" as id 3 and the card ending in 3333 as id 3.
    const Banco::ImpressaoDespesa internet = despesa_lida(3);
    const Banco::ImpressaoCartao terceiro = cartao_lido(3);
    ASSERT_EQ(internet.nome, QStringLiteral("Internet"));
    // The other window deletes "Água" and the first card: ids 3 now name "Aluguel" and "... 3333" moved to 2.
    outra->excluir_despesa(2);
    outra->excluir_cartao(1);
    ASSERT_EQ(texto(3, "nome"), QStringLiteral("Aluguel"));

    DadosDespesa editada;
    editada.nome = QStringLiteral("Internet fibra");
    editada.categoria = QStringLiteral("Internet");
    editada.total = 120;
    DadosCartao cartao_editado;
    cartao_editado.limite = 2000;
    cartao_editado.banco_vinculado = ANA;
    cartao_editado.ultimos_digitos = QStringLiteral("3333");
    struct {
        const char* nome;
        std::function<void()> agir;
    } casos[] = {
        {"status", [&] { b().definir_status_despesa(internet, QStringLiteral("Pago no Dinheiro")); }},
        {"OK", [&] { b().definir_ok_despesa(internet); }},
        {"quem pagou", [&] { b().definir_quem_pagou(internet, QStringLiteral("Bia")); }},
        {"copiar", [&] { b().copiar_despesa(internet); }},
        {"excluir", [&] { b().excluir_despesa(internet); }},
        {"editar", [&] { b().atualizar_despesa(internet, editada); }},
        {"fórmula", [&] { b().definir_formula_despesa(internet, QStringLiteral("=50")); }},
        {"editar cartão", [&] { b().atualizar_cartao(terceiro, cartao_editado); }},
        {"excluir cartão", [&] { b().excluir_cartao(terceiro); }},
    };
    const QString antes = estado();
    for (const auto& caso : casos) {
        espera_erro(caso.agir, MSG_MUDOU, caso.nome);
        EXPECT_EQ(estado(), antes) << caso.nome;
    }

    // Read again, the same rows are acted on as chosen.
    b().definir_status_despesa(despesa_lida(2), QStringLiteral("Pago no Dinheiro"));
    EXPECT_EQ(texto(2, "nome"), QStringLiteral("Internet"));
    EXPECT_EQ(texto(2, "status"), QStringLiteral("Pago no Dinheiro"));
    EXPECT_EQ(b().atualizar_cartao(cartao_lido(2), cartao_editado), QStringLiteral("Ana - Nubank - Físico 3333"));
}

// A fingerprint that still matches acts exactly as the id form, and one the
// window read before another window edited the row (a new name) is stale too.
TEST_F(ImpressaoTeste, ImpressaoEmDiaAgeComoOIdEEdicaoDeOutraJanelaTambemMuda) {
    const Banco::ImpressaoDespesa luz = despesa_lida(1);
    b().definir_quem_pagou(luz, QStringLiteral(" Bia "));
    b().definir_ok_despesa(luz);
    const qint64 copia = b().copiar_despesa(luz);
    EXPECT_EQ(texto(1, "quem_pagou"), QStringLiteral("Bia"));
    EXPECT_EQ(texto(1, "confirmado"), QStringLiteral("1"));
    EXPECT_EQ(texto(copia, "vencimento"), QStringLiteral("2026-08-10"));
    b().excluir_despesa(despesa_lida(copia));
    EXPECT_EQ(contar(QStringLiteral("despesas")), 4);

    const Banco::ImpressaoDespesa agua = despesa_lida(2);
    outra->atualizar_despesa(2, QStringLiteral("Água e esgoto"), QStringLiteral("Água"), 100, 0,
                             QStringLiteral("2026-07-10"), QStringLiteral("Pendente"), QStringLiteral("Média"), 0,
                             QString(), 0, 0, 1, 1, QString(), 0, QString());
    espera_erro([&] { b().excluir_despesa(agua); }, MSG_MUDOU, "nome mudado por outra janela");
    EXPECT_EQ(contar(QStringLiteral("despesas")), 4);
    // Without a fingerprint the id form acts as it always has.
    b().excluir_despesa(2);
    EXPECT_EQ(texto(2, "nome"), QStringLiteral("Internet"));
}

// The limits screen reads cards through resumo_cartoes; its rows carry what
// the fingerprint needs.
TEST_F(ImpressaoTeste, ResumoDosCartoesDaAImpressao) {
    const std::vector<ResumoCartao> resumo = b().resumo_cartoes();
    ASSERT_EQ(resumo.size(), 3u);
    const Banco::ImpressaoCartao pelo_resumo = Banco::impressao_cartao(resumo[1]);
    const Banco::ImpressaoCartao pela_linha = cartao_lido(2);
    EXPECT_EQ(pelo_resumo.id, pela_linha.id);
    EXPECT_EQ(pelo_resumo.nome, pela_linha.nome);
    EXPECT_EQ(pelo_resumo.criado_em, pela_linha.criado_em);
    EXPECT_FALSE(pelo_resumo.criado_em.isEmpty());
    EXPECT_NO_THROW(b().excluir_cartao(pelo_resumo));
    EXPECT_EQ(contar(QStringLiteral("cartoes")), 2);
}

}  // namespace
}  // namespace ourivel::teste
