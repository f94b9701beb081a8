// The duplicate lookup, the history list, undoing an import and dropping its
// history row.
#include "store/importacao_apoio.h"

#include <sqlite3.h>

using namespace ourivel;
using namespace ourivel::teste;

namespace {

class HistoricoImportacoes : public ImportacaoTeste {
protected:
    Lancamento compra_n(int i) {
        return compra_fatura(QStringLiteral("Compra %1").arg(i), 10 + i, QStringLiteral("2026-06-01"),
                             QStringLiteral("2026-07-08"), nubank);
    }
};

}  // namespace

// More keys than one batch of parameters holds, spread over both tables;
// empty and repeated keys are ignored; a repeated record inside one batch is
// not a duplicate of itself.
TEST_F(HistoricoImportacoes, DuplicatasEmLotesNasDuasTabelas) {
    std::vector<Lancamento> despesas;
    for (int i = 0; i < 1200; ++i) despesas.push_back(compra_n(i));
    gravar(despesas);
    const Lancamento mov = movimento_extrato(QStringLiteral("Pix"), -20, QStringLiteral("2026-06-02"),
                                             QStringLiteral("Pix"), ANA, QStringLiteral("Externo"));
    gravar({mov, mov}, QStringLiteral("extrato.csv"));
    EXPECT_EQ(contar(QStringLiteral("movimentacoes")), 2);

    QStringList pedidas{QString(), mov.origem_import_id, mov.origem_import_id};
    QSet<QString> esperadas{mov.origem_import_id};
    for (int i = 0; i < 2400; ++i) {
        // Half of them were recorded, the other half never.
        const Lancamento l = i < 1200 ? despesas[static_cast<size_t>(i)] : compra_n(i);
        pedidas << l.origem_import_id;
        if (i < 1200) esperadas.insert(l.origem_import_id);
    }
    EXPECT_EQ(b().verificar_duplicatas_import(pedidas), esperadas);
    // An engine built to bind only a few parameters per statement answers the same.
    sqlite3_limit(conn().bruto(), SQLITE_LIMIT_VARIABLE_NUMBER, 99);
    EXPECT_EQ(b().verificar_duplicatas_import(pedidas), esperadas);
    sqlite3_limit(conn().bruto(), SQLITE_LIMIT_VARIABLE_NUMBER, 32766);
    EXPECT_TRUE(b().verificar_duplicatas_import({}).isEmpty());
    EXPECT_TRUE(b().verificar_duplicatas_import({QString()}).isEmpty());
    // Rows typed by hand carry no key and never match an empty one.
    nova(QStringLiteral("Luz"), QStringLiteral("2026-07-10"));
    EXPECT_TRUE(b().verificar_duplicatas_import({QString(), QStringLiteral("")}).isEmpty());
}

TEST_F(HistoricoImportacoes, ListaAsMaisNovasPrimeiro) {
    for (int i = 0; i < 12; ++i) gravar({compra_n(i)}, QStringLiteral("fatura_%1.csv").arg(i));
    const std::vector<db::Linha> dez = b().listar_importacoes();
    ASSERT_EQ(dez.size(), 10u);
    EXPECT_EQ(dez.front().texto("arquivo_nome"), QStringLiteral("fatura_11.csv"));
    EXPECT_EQ(dez.back().texto("arquivo_nome"), QStringLiteral("fatura_2.csv"));
    EXPECT_EQ(b().listar_importacoes(0).size(), 10u);
    EXPECT_EQ(b().listar_importacoes(-3).size(), 10u);
    EXPECT_EQ(b().listar_importacoes(3).size(), 3u);
    EXPECT_EQ(b().listar_importacoes(50).size(), 12u);
}

// Undo takes exactly the rows of that import, keeps ids dense and records the
// day's totals; the records count as new again afterwards.
TEST_F(HistoricoImportacoes, DesfazerRemoveSoOQueAImportacaoGravou) {
    const qint64 antes = nova(QStringLiteral("Luz"), QStringLiteral("2026-07-10"));
    const Lancamento curso = compra_fatura(QStringLiteral("Curso"), 100, QStringLiteral("2026-06-02"),
                                           QStringLiteral("2026-07-08"), nubank, 2, 4);
    const Banco::ResumoImportacao primeira =
        gravar({curso, credito_fatura(-10, QStringLiteral("2026-06-03"), QStringLiteral("2026-07-08"), nubank)});
    const qint64 depois = nova(QStringLiteral("Água"), QStringLiteral("2026-07-12"));
    const Banco::ResumoImportacao outra = gravar({compra_n(1)}, QStringLiteral("outra.csv"));
    ASSERT_EQ(contar(QStringLiteral("despesas")), 7);
    ASSERT_DOUBLE_EQ(b().totais().dividas, 511);  // the paid earlier instalment owes nothing

    b().desfazer_importacao(primeira.importacao_id);
    EXPECT_EQ(escalar(QStringLiteral("SELECT group_concat(nome, ',') FROM (SELECT nome FROM despesas ORDER BY id)"))
                  .toString(),
              QStringLiteral("Luz,Água,Compra 1"));
    EXPECT_EQ(escalar(QStringLiteral("SELECT max(id) FROM despesas")).toLongLong(), 3);
    EXPECT_EQ(texto(antes, "nome"), QStringLiteral("Luz"));
    EXPECT_EQ(texto(depois - 4, "nome"), QStringLiteral("Água"));
    EXPECT_EQ(contar(QStringLiteral("movimentacoes")), 0);
    EXPECT_EQ(
        escalar(QStringLiteral("SELECT desfeito FROM importacoes WHERE id = ?"), {primeira.importacao_id}).toLongLong(),
        1);
    EXPECT_EQ(
        escalar(QStringLiteral("SELECT desfeito FROM importacoes WHERE id = ?"), {outra.importacao_id}).toLongLong(),
        0);
    EXPECT_DOUBLE_EQ(escalar(QStringLiteral("SELECT divida_total FROM historico WHERE data = '2026-06-20'")).toDouble(),
                     211);
    EXPECT_TRUE(b().verificar_duplicatas_import({curso.origem_import_id}).isEmpty());
    // The next insert follows the dense ids.
    EXPECT_EQ(nova(QStringLiteral("Gás"), QStringLiteral("2026-07-15")), 4);

    espera_erro([&] { b().desfazer_importacao(primeira.importacao_id); },
                QStringLiteral("Essa importação já foi desfeita antes."), "desfeita antes");
    espera_erro([&] { b().desfazer_importacao(99); }, QStringLiteral("Importação não encontrada."), "inexistente");
}

TEST_F(HistoricoImportacoes, ExcluirDoHistoricoMantemAsLinhasSemVinculo) {
    const Banco::ResumoImportacao r =
        gravar({compra_n(1), movimento_extrato(QStringLiteral("Pix"), -20, QStringLiteral("2026-06-02"),
                                               QStringLiteral("Pix"), ANA, QStringLiteral("Externo"))});
    b().excluir_importacao_historico(r.importacao_id);
    EXPECT_EQ(contar(QStringLiteral("importacoes")), 0);
    EXPECT_EQ(contar(QStringLiteral("despesas")), 1);
    EXPECT_EQ(contar(QStringLiteral("movimentacoes")), 1);
    EXPECT_TRUE(escalar(QStringLiteral("SELECT importacao_id FROM despesas")).isNull());
    EXPECT_TRUE(escalar(QStringLiteral("SELECT importacao_id FROM movimentacoes")).isNull());
    // Its keys still count as imported, and it can no longer be undone.
    EXPECT_EQ(b().verificar_duplicatas_import({compra_n(1).origem_import_id}).size(), 1);
    espera_erro([&] { b().desfazer_importacao(r.importacao_id); }, QStringLiteral("Importação não encontrada."),
                "desfazer depois de excluir");
    espera_erro([&] { b().excluir_importacao_historico(r.importacao_id); },
                QStringLiteral("Importação não encontrada."), "excluir de novo");

    // An undone import leaves its history row to drop.
    const Banco::ResumoImportacao d = gravar({compra_n(2)});
    b().desfazer_importacao(d.importacao_id);
    b().excluir_importacao_historico(d.importacao_id);
    EXPECT_EQ(contar(QStringLiteral("importacoes")), 0);
    EXPECT_EQ(contar(QStringLiteral("despesas")), 1);
}
