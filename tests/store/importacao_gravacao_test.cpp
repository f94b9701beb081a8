// Recording one file's records: the history row and its counts, expenses on
// the invoice's due date, projected earlier and later instalments and their
// reconciliation by a later invoice, movements with their RDB positions, the
// invoice credits after the expenses, and the file as one unit.
#include "store/importacao_apoio.h"

#include "common/relogio.h"

using namespace ourivel;
using namespace ourivel::teste;

namespace {

class GravacaoImportacao : public ImportacaoTeste {
protected:
    void SetUp() override {
        ImportacaoTeste::SetUp();
        relogio::fixar(QDateTime(QDate(2026, 9, 1), QTime(9, 15, 0)));
    }
};

}  // namespace

TEST_F(GravacaoImportacao, HistoricoDespesaNoVencimentoDaFaturaEContagens) {
    Lancamento paga =
        compra_fatura(QStringLiteral("Farmácia"), 31.6, QStringLiteral("2026-08-01"), QString(), QString());
    paga.categoria = QString();
    paga.pago = true;
    const Banco::ResumoImportacao r =
        gravar({compra_fatura(QStringLiteral("Padaria Estrela"), 120.5, QStringLiteral("2026-08-23"),
                              QStringLiteral("2026-09-08"), nubank),
                paga, credito_fatura(-50, QStringLiteral("2026-08-10"), QStringLiteral("2026-09-08"), nubank)});

    EXPECT_EQ(r.quantidade_despesas, 2);
    EXPECT_EQ(r.quantidade_movimentacoes, 1);
    EXPECT_EQ(r.quantidade_reconciliadas, 0);
    EXPECT_EQ(r.quantidade_estimadas, 0);
    EXPECT_EQ(r.quantidade_investimentos, 0);

    const auto h = conn().consultar_um(QStringLiteral("SELECT * FROM importacoes"));
    ASSERT_TRUE(h);
    EXPECT_EQ(h->inteiro("id"), r.importacao_id);
    EXPECT_EQ(h->texto("fonte"), FONTE_TESTE);
    EXPECT_EQ(h->texto("arquivo_nome"), QStringLiteral("Nubank_2026-09-08.csv"));  // without its folders
    EXPECT_EQ(h->inteiro("quantidade_despesas"), 2);
    EXPECT_EQ(h->inteiro("quantidade_movimentacoes"), 1);
    EXPECT_EQ(h->inteiro("quantidade_duplicadas"), 0);
    EXPECT_EQ(h->inteiro("quantidade_investimentos"), 0);
    EXPECT_EQ(h->texto("executado_em"), QStringLiteral("2026-09-01T09:15:00"));
    EXPECT_EQ(h->texto("executado_por"), QStringLiteral("Ana"));
    EXPECT_EQ(h->inteiro("desfeito"), 0);

    const auto compra = conn().consultar_um(QStringLiteral("SELECT * FROM despesas WHERE nome = 'Padaria Estrela'"));
    ASSERT_TRUE(compra);
    EXPECT_EQ(compra->texto("vencimento"), QStringLiteral("2026-09-08"));
    EXPECT_EQ(compra->texto("status"), QStringLiteral("Pendente"));
    EXPECT_EQ(compra->texto("cartao_nome"), nubank);
    EXPECT_EQ(compra->texto("categoria"), QStringLiteral("Cartão"));
    EXPECT_EQ(compra->texto("prioridade"), QStringLiteral("Média"));
    EXPECT_DOUBLE_EQ(compra->real("valor_total"), 120.5);
    // The payment of the previous invoice reaches no purchase of this one.
    EXPECT_DOUBLE_EQ(compra->real("valor_pago"), 0);
    EXPECT_TRUE(compra->nulo("data_pagamento"));
    EXPECT_EQ(compra->inteiro("estimado"), 0);
    EXPECT_EQ(compra->inteiro("importacao_id"), r.importacao_id);
    EXPECT_EQ(compra->texto("origem_import_id").size(), 24);
    EXPECT_EQ(compra->texto("criado_por"), QStringLiteral("Ana"));

    // Without an invoice date the purchase is due on its own date; a paid one
    // was settled that day.
    const auto farmacia = conn().consultar_um(QStringLiteral("SELECT * FROM despesas WHERE nome = 'Farmácia'"));
    ASSERT_TRUE(farmacia);
    EXPECT_EQ(farmacia->texto("vencimento"), QStringLiteral("2026-08-01"));
    EXPECT_EQ(farmacia->texto("status"), QStringLiteral("Pago no Dinheiro"));
    EXPECT_DOUBLE_EQ(farmacia->real("valor_pago"), 31.6);
    EXPECT_EQ(farmacia->texto("data_pagamento"), QStringLiteral("2026-08-01"));
    EXPECT_EQ(farmacia->texto("categoria"), QStringLiteral("Cartão"));
    EXPECT_EQ(farmacia->texto("cartao_nome"), QString());

    const auto mov = conn().consultar_um(QStringLiteral("SELECT * FROM movimentacoes"));
    ASSERT_TRUE(mov);
    EXPECT_EQ(mov->texto("tipo"), QStringLiteral("Importação - Pagamento de fatura"));
    EXPECT_EQ(mov->texto("descricao"), QStringLiteral("Pagamento recebido"));
    EXPECT_DOUBLE_EQ(mov->real("valor"), -50);
    EXPECT_EQ(mov->texto("referencia"), FONTE_TESTE);
    EXPECT_EQ(mov->texto("data_movimento"), QStringLiteral("2026-08-10"));
    EXPECT_EQ(mov->texto("criado_em"), QStringLiteral("2026-09-01T09:15:00"));
    EXPECT_EQ(mov->texto("observacao"), QStringLiteral("Importado de Nubank_2026-09-08.csv"));
    EXPECT_EQ(mov->texto("criado_por"), QStringLiteral("Ana"));
    EXPECT_EQ(mov->inteiro("importacao_id"), r.importacao_id);

    // The day's totals now count the new debt.
    EXPECT_DOUBLE_EQ(escalar(QStringLiteral("SELECT divida_total FROM historico WHERE data = '2026-09-01'")).toDouble(),
                     120.5);
}

// The first import of instalment 3 of 10 due 2026-09-08, recorded on
// 2026-09-01, then the next invoice with instalment 4, then its undo.
TEST_F(GravacaoImportacao, ParcelasProjetadasReconciliadasEDesfeitas) {
    const Lancamento p3 = compra_fatura(QStringLiteral("Curso de inglês"), 250, QStringLiteral("2026-08-15"),
                                        QStringLiteral("2026-09-08"), nubank, 3, 10);
    const Banco::ResumoImportacao primeira = gravar({p3});
    EXPECT_EQ(primeira.quantidade_despesas, 1);
    EXPECT_EQ(primeira.quantidade_estimadas, 9);
    EXPECT_EQ(serie(p3.grupo_parcelamento),
              (QStringList{"1 2026-07-08 Pago no Dinheiro 250 1", "2 2026-08-08 Pago no Dinheiro 250 1",
                           "3 2026-09-08 Pendente 250 0", "4 2026-10-08 Pendente 250 1", "5 2026-11-08 Pendente 250 1",
                           "6 2026-12-08 Pendente 250 1", "7 2027-01-08 Pendente 250 1", "8 2027-02-08 Pendente 250 1",
                           "9 2027-03-08 Pendente 250 1", "10 2027-04-08 Pendente 250 1"}));
    // Projections carry the record's key with the direction and number, and
    // the paid earlier ones their due date as the payment date.
    const auto anterior = b().buscar_parcela_por_grupo(p3.grupo_parcelamento, 2);
    ASSERT_TRUE(anterior);
    EXPECT_EQ(anterior->texto("origem_import_id"), p3.origem_import_id + QStringLiteral("_ant2"));
    EXPECT_EQ(anterior->texto("data_pagamento"), QStringLiteral("2026-08-08"));
    EXPECT_DOUBLE_EQ(anterior->real("valor_pago"), 250);
    EXPECT_EQ(anterior->texto("nome"), QStringLiteral("Curso de inglês"));
    EXPECT_EQ(anterior->texto("cartao_nome"), nubank);
    EXPECT_EQ(anterior->inteiro("parcelas_total"), 10);
    EXPECT_EQ(anterior->inteiro("parcelado"), 1);
    const auto futura = b().buscar_parcela_por_grupo(p3.grupo_parcelamento, 7);
    ASSERT_TRUE(futura);
    EXPECT_EQ(futura->texto("origem_import_id"), p3.origem_import_id + QStringLiteral("_est7"));
    EXPECT_TRUE(futura->nulo("data_pagamento"));
    EXPECT_EQ(futura->inteiro("importacao_id"), primeira.importacao_id);

    relogio::fixar(QDateTime(QDate(2026, 10, 1), QTime(8, 0, 0)));
    const Lancamento p4 = compra_fatura(QStringLiteral("Curso de inglês"), 260, QStringLiteral("2026-08-15"),
                                        QStringLiteral("2026-10-08"), nubank, 4, 10);
    ASSERT_EQ(p4.grupo_parcelamento, p3.grupo_parcelamento);
    const qint64 antes = contar(QStringLiteral("despesas"));
    const Banco::ResumoImportacao segunda = gravar({p4}, QStringLiteral("Nubank_2026-10-08.csv"));
    EXPECT_EQ(segunda.quantidade_despesas, 0);
    EXPECT_EQ(segunda.quantidade_reconciliadas, 1);
    EXPECT_EQ(segunda.quantidade_estimadas, 0);
    EXPECT_EQ(contar(QStringLiteral("despesas")), antes);
    EXPECT_EQ(
        escalar(QStringLiteral("SELECT quantidade_despesas FROM importacoes WHERE id = ?"), {segunda.importacao_id})
            .toLongLong(),
        1);
    const auto real4 = b().buscar_parcela_por_grupo(p3.grupo_parcelamento, 4);
    ASSERT_TRUE(real4);
    EXPECT_EQ(real4->inteiro("id"), futura->inteiro("id") - 3);  // the same row, updated in place
    EXPECT_EQ(real4->texto("origem_import_id"), p4.origem_import_id);
    EXPECT_EQ(real4->inteiro("importacao_id"), segunda.importacao_id);
    EXPECT_EQ(real4->texto("atualizado_em"), QStringLiteral("2026-10-01T08:00:00"));
    // The open projections take the latest amount; paid ones and real ones keep theirs.
    EXPECT_EQ(serie(p3.grupo_parcelamento),
              (QStringList{"1 2026-07-08 Pago no Dinheiro 250 1", "2 2026-08-08 Pago no Dinheiro 250 1",
                           "3 2026-09-08 Pendente 250 0", "4 2026-10-08 Pendente 260 0", "5 2026-11-08 Pendente 260 1",
                           "6 2026-12-08 Pendente 260 1", "7 2027-01-08 Pendente 260 1", "8 2027-02-08 Pendente 260 1",
                           "9 2027-03-08 Pendente 260 1", "10 2027-04-08 Pendente 260 1"}));
    // The reconciled row's key is now a duplicate; its projection's was never one.
    EXPECT_EQ(b().verificar_duplicatas_import({p4.origem_import_id}), QSet<QString>{p4.origem_import_id});

    // Undoing the second invoice removes the real row 4 (not turned back into
    // a projection); 5 to 10 keep the amount it set.
    b().desfazer_importacao(segunda.importacao_id);
    EXPECT_FALSE(b().buscar_parcela_por_grupo(p3.grupo_parcelamento, 4));
    EXPECT_EQ(serie(p3.grupo_parcelamento).size(), 9);
    EXPECT_EQ(serie(p3.grupo_parcelamento).last(), QStringLiteral("10 2027-04-08 Pendente 260 1"));
    EXPECT_TRUE(b().verificar_duplicatas_import({p4.origem_import_id}).isEmpty());
}

TEST_F(GravacaoImportacao, PassoMensalPrendeOFimDoMesECarregaODia) {
    const Lancamento l = compra_fatura(QStringLiteral("Notebook"), 400, QStringLiteral("2027-01-10"),
                                       QStringLiteral("2027-01-31"), nubank, 1, 4);
    gravar({l});
    EXPECT_EQ(serie(l.grupo_parcelamento), (QStringList{"1 2027-01-31 Pendente 400 0", "2 2027-02-28 Pendente 400 1",
                                                        "3 2027-03-28 Pendente 400 1", "4 2027-04-28 Pendente 400 1"}));
}

// Two instalments of one purchase in the same file: the second finds the
// first's projection and takes its place; nothing is projected twice.
TEST_F(GravacaoImportacao, DuasParcelasDaMesmaCompraNoMesmoArquivo) {
    const Lancamento p2 = compra_fatura(QStringLiteral("Geladeira"), 300, QStringLiteral("2026-07-01"),
                                        QStringLiteral("2026-09-08"), nubank, 2, 3);
    const Lancamento p3 = compra_fatura(QStringLiteral("Geladeira"), 300, QStringLiteral("2026-07-01"),
                                        QStringLiteral("2026-10-08"), nubank, 3, 3);
    const Banco::ResumoImportacao r = gravar({p2, p3});
    EXPECT_EQ(r.quantidade_despesas, 1);
    EXPECT_EQ(r.quantidade_reconciliadas, 1);
    EXPECT_EQ(r.quantidade_estimadas, 2);
    EXPECT_EQ(serie(p2.grupo_parcelamento),
              (QStringList{"1 2026-08-08 Pago no Dinheiro 300 1", "2 2026-09-08 Pendente 300 0",
                           "3 2026-10-08 Pendente 300 0"}));
    EXPECT_EQ(escalar(QStringLiteral("SELECT quantidade_despesas FROM importacoes")).toLongLong(), 2);
}

// A real instalment already stored (a manual series, another source) is never
// overwritten: the record's own row is added beside it.
TEST_F(GravacaoImportacao, ParcelaRealExistenteNaoEReconciliada) {
    const Lancamento p1 = compra_fatura(QStringLiteral("Sofá"), 500, QStringLiteral("2026-08-20"),
                                        QStringLiteral("2026-09-08"), nubank, 1, 2);
    gravar({p1});
    const Lancamento outra = compra_fatura(QStringLiteral("Sofá"), 500, QStringLiteral("2026-08-20"),
                                           QStringLiteral("2026-09-08"), nubank, 1, 2);
    const Banco::ResumoImportacao r = gravar({outra});
    EXPECT_EQ(r.quantidade_despesas, 1);
    EXPECT_EQ(r.quantidade_reconciliadas, 0);
    EXPECT_EQ(r.quantidade_estimadas, 0);  // number 2 exists already
    EXPECT_EQ(serie(p1.grupo_parcelamento), (QStringList{"1 2026-09-08 Pendente 500 0", "1 2026-09-08 Pendente 500 0",
                                                         "2 2026-10-08 Pendente 500 1"}));
}

// Credits are applied once every purchase of the file is written: a refund
// listed above the purchase it refunds still reaches it, and a payment goes to
// the invoices due before this one.
TEST_F(GravacaoImportacao, CreditosDaFaturaDepoisDasDespesas) {
    const qint64 antiga = compra(nubank, 400, QStringLiteral("2026-08-08"));
    const Banco::ResumoImportacao r = gravar(
        {credito_fatura(-30, QStringLiteral("2026-08-25"), QStringLiteral("2026-09-08"), nubank, true),
         credito_fatura(-150, QStringLiteral("2026-08-12"), QStringLiteral("2026-09-08"), nubank),
         compra_fatura(QStringLiteral("Loja"), 80, QStringLiteral("2026-08-20"), QStringLiteral("2026-09-08"), nubank),
         // A credit without card text reaches no card.
         credito_fatura(-999, QStringLiteral("2026-08-12"), QStringLiteral("2026-09-08"), QString())});
    EXPECT_EQ(r.quantidade_movimentacoes, 3);
    EXPECT_DOUBLE_EQ(pago(antiga), 150);
    EXPECT_DOUBLE_EQ(escalar(QStringLiteral("SELECT valor_pago FROM despesas WHERE nome = 'Loja'")).toDouble(), 30);
    EXPECT_EQ(escalar(QStringLiteral("SELECT tipo FROM movimentacoes ORDER BY id LIMIT 1")).toString(),
              QStringLiteral("Importação - Crédito/estorno"));
}

TEST_F(GravacaoImportacao, AplicacaoEResgateRdbAjustamAPosicaoDaConta) {
    struct {
        const char* nome;
        QString categoria;
        double valor;
        QString origem;
        QString destino;
        double aplicado;  // the account's position afterwards; -1 when none exists
    } casos[] = {
        {"aplicação cria a posição", QStringLiteral("Aplicação RDB"), -800, ANA, QStringLiteral("Externo"), 800},
        {"resgate reduz", QStringLiteral("Resgate RDB"), 300, QStringLiteral("Externo"), ANA, 500},
        {"resgate maior que a posição zera", QStringLiteral("Resgate RDB"), 900, QStringLiteral("Externo"), ANA, 0},
        {"conta externa não mexe", QStringLiteral("Aplicação RDB"), -100, QStringLiteral("Externo"), ANA, 0},
        {"sem conta não mexe", QStringLiteral("Aplicação RDB"), -100, QString(), QString(), 0},
        {"outra categoria não mexe", QStringLiteral("Pix enviado"), -100, ANA, QStringLiteral("Externo"), 0},
    };
    for (const auto& caso : casos) {
        gravar({movimento_extrato(QString::fromUtf8(caso.nome), caso.valor, QStringLiteral("2026-08-19"),
                                  caso.categoria, caso.origem, caso.destino)},
               QStringLiteral("NU_extrato.csv"));
        EXPECT_DOUBLE_EQ(escalar(QStringLiteral("SELECT valor_aplicado FROM investimentos WHERE nome = ?"),
                                 {QStringLiteral("RDB - ") + ANA})
                             .toDouble(),
                         caso.aplicado)
            << caso.nome;
    }
    EXPECT_EQ(contar(QStringLiteral("investimentos")), 1);
    EXPECT_EQ(escalar(QStringLiteral("SELECT tipo FROM movimentacoes WHERE valor = 300")).toString(),
              QStringLiteral("Importação - Resgate RDB"));
}

// A failure part-way leaves nothing of the file: no history row, no expense,
// no movement, no credit applied and no RDB position changed.
TEST_F(GravacaoImportacao, FalhaNoMeioNaoDeixaNadaDoArquivo) {
    compra(nubank, 400, QStringLiteral("2026-08-08"));
    gravar({movimento_extrato(QStringLiteral("Aplicação"), -200, QStringLiteral("2026-08-01"),
                              QStringLiteral("Aplicação RDB"), ANA, QStringLiteral("Externo"))},
           QStringLiteral("NU_anterior.csv"));
    conn().executar_script(
        QStringLiteral("CREATE TRIGGER falha_teste BEFORE INSERT ON movimentacoes WHEN NEW.descricao = 'quebra' "
                       "BEGIN SELECT RAISE(ABORT, 'falha de teste'); END"));
    const QString antes = tudo();
    const qint64 historico = contar(QStringLiteral("historico"));

    Lancamento quebra = movimento_extrato(QStringLiteral("quebra"), -5, QStringLiteral("2026-08-20"),
                                          QStringLiteral("Pix"), ANA, QStringLiteral("Externo"));
    EXPECT_THROW(gravar({compra_fatura(QStringLiteral("Curso"), 100, QStringLiteral("2026-08-02"),
                                       QStringLiteral("2026-09-08"), nubank, 2, 5),
                         credito_fatura(-400, QStringLiteral("2026-08-10"), QStringLiteral("2026-09-08"), nubank),
                         movimento_extrato(QStringLiteral("Aplicação"), -300, QStringLiteral("2026-08-19"),
                                           QStringLiteral("Aplicação RDB"), ANA, QStringLiteral("Externo")),
                         quebra}),
                 ErroBanco);
    EXPECT_EQ(tudo(), antes);
    EXPECT_EQ(contar(QStringLiteral("historico")), historico);

    // The same file without the failing row goes in whole afterwards.
    conn().executar_script(QStringLiteral("DROP TRIGGER falha_teste"));
    const Banco::ResumoImportacao r = gravar({compra_fatura(QStringLiteral("Curso"), 100, QStringLiteral("2026-08-02"),
                                                            QStringLiteral("2026-09-08"), nubank, 2, 5)});
    EXPECT_EQ(r.importacao_id, 2);  // the failed file's id was never kept
    EXPECT_EQ(r.quantidade_estimadas, 4);
}
