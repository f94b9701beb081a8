// Upkeep the store does on its own rows: dense ids after deletions and card
// purchases moved to their card's invoice due day.
#include "apoio_banco.h"

#include "common/erro.h"

using namespace ourivel;
using namespace ourivel::teste;

namespace {

// One insert per renumbered table, with only the columns that must be given.
struct TabelaRenumeravel {
    // Joined into the SQL text by the helpers below, because a table name cannot be a bound
    // parameter; it must stay a fixed literal.
    const char* nome;
    const char* inserir;  // one ? for the row's name
};

// Two tests take TABELAS[0] and also write "despesas" by name, so that entry has to stay first.
const TabelaRenumeravel TABELAS[] = {
    {"despesas",
     "INSERT INTO despesas (nome, categoria, valor_total, status, prioridade, criado_em, atualizado_em) "
     "VALUES (?, 'Boleto', 1, 'Pendente', 'Média', 'x', 'x')"},
    {"cartoes", "INSERT INTO cartoes (nome, criado_em, atualizado_em) VALUES (?, 'x', 'x')"},
    {"investimentos", "INSERT INTO investimentos (tipo, nome, criado_em) VALUES ('CDB', ?, 'x')"},
};

class RenumerarTeste : public BancoTeste {
protected:
    // Returns the id the new row got, which is how the tests see where the numbering goes on after
    // renumerar.
    qint64 inserir(const TabelaRenumeravel& t, const QString& nome) {
        conn().executar(QString::fromUtf8(t.inserir), {nome});
        return conn().ultimo_id();
    }
    // "id:name" of every row in id order.
    QStringList linhas(const TabelaRenumeravel& t) {
        QStringList saida;
        for (const db::Linha& l :
             conn().consultar(QStringLiteral("SELECT id, nome FROM %1 ORDER BY id").arg(QString::fromUtf8(t.nome))))
            saida << QStringLiteral("%1:%2").arg(l.inteiro("id")).arg(l.texto("nome"));
        return saida;
    }
    void excluir(const TabelaRenumeravel& t, qint64 id) {
        conn().executar(QStringLiteral("DELETE FROM %1 WHERE id = ?").arg(QString::fromUtf8(t.nome)), {id});
    }
};

}  // namespace

// Deleting 3 of 1 to 5 must move d from 4 to 3 and e from 5 to 4, keeping their order. The whole
// round runs once per table, and the table's name is added to each message because the loop would
// otherwise hide which one failed.
TEST_F(RenumerarTeste, IdsFicamDensosEOProximoRecebeNMaisUm) {
    for (const auto& t : TABELAS) {
        for (const char* nome : {"a", "b", "c", "d", "e"}) inserir(t, QString::fromUtf8(nome));
        excluir(t, 3);
        b().renumerar(QString::fromUtf8(t.nome));
        EXPECT_EQ(linhas(t), (QStringList{"1:a", "2:b", "3:d", "4:e"})) << t.nome;
        // Four rows are left, so the next id is 5. A 6 here would mean that numbering still went
        // on from the highest id used before the deletion.
        EXPECT_EQ(inserir(t, QStringLiteral("f")), 5) << t.nome;

        // The first row gone: every row moves.
        excluir(t, 1);
        b().renumerar(QString::fromUtf8(t.nome));
        EXPECT_EQ(linhas(t), (QStringList{"1:b", "2:d", "3:e", "4:f"})) << t.nome;

        // Emptied: numbering starts again at 1.
        conn().executar(QStringLiteral("DELETE FROM %1").arg(QString::fromUtf8(t.nome)));
        b().renumerar(QString::fromUtf8(t.nome));
        EXPECT_EQ(inserir(t, QStringLiteral("g")), 1) << t.nome;
    }
}

// The old order of ids decides the new ones: -4 becomes 1, 0 becomes 2 and 40 becomes 8. Going up
// the list, z is due to take 2 while a still holds it, and a is due to take 3 while b holds it, so
// writing the final ids one by one in that order would clash.
TEST_F(RenumerarTeste, VariasLacunasEIdsForaDeOrdemDeArquivosAntigos) {
    const auto& despesas = TABELAS[0];
    // Ids as an older file or a bulk deletion may leave them: several gaps, a
    // run that starts high, and a zero and a negative id that must not collide.
    const std::pair<qint64, const char*> linhas_iniciais[] = {{-4, "n"}, {0, "z"}, {2, "a"}, {3, "b"},
                                                               {7, "c"}, {8, "d"}, {9, "e"}, {40, "f"}};
    for (const auto& [id, nome] : linhas_iniciais)
        conn().executar(QStringLiteral("INSERT INTO despesas (id, nome, categoria, valor_total, status, prioridade, "
                                       "criado_em, atualizado_em) VALUES (?, ?, 'Boleto', 1, 'Pendente', 'Média', "
                                       "'x', 'x')"),
                        {id, QString::fromUtf8(nome)});
    b().renumerar(QStringLiteral("despesas"));
    EXPECT_EQ(linhas(despesas), (QStringList{"1:n", "2:z", "3:a", "4:b", "5:c", "6:d", "7:e", "8:f"}));
    EXPECT_EQ(inserir(despesas, QStringLiteral("g")), 9);

    // Two deletions in the middle, one renumbering.
    excluir(despesas, 2);
    // Both ids belong to the numbering checked above, where 2 is z and 5 is c. Renumbering between
    // the two deletions would make 5 mean d instead.
    excluir(despesas, 5);
    b().renumerar(QStringLiteral("despesas"));
    EXPECT_EQ(linhas(despesas), (QStringList{"1:n", "2:a", "3:b", "4:d", "5:e", "6:f", "7:g"}));
}

// renumerar may not commit on its own: if it did, leaving the block would no longer bring row a
// back.
TEST_F(RenumerarTeste, JuntaSeATransacaoDeQuemChama) {
    const auto& despesas = TABELAS[0];
    for (const char* nome : {"a", "b", "c"}) inserir(despesas, QString::fromUtf8(nome));
    {
        db::Transacao t(conn());
        excluir(despesas, 1);
        b().renumerar(QStringLiteral("despesas"));
        // not confirmed: the deletion and the renumbering are undone together
    }
    EXPECT_EQ(linhas(despesas), (QStringList{"1:a", "2:b", "3:c"}));
    // The next id is 4 again, so the point where numbering goes on is restored along with the
    // rows.
    EXPECT_EQ(inserir(despesas, QStringLiteral("d")), 4);
}

// A real table outside the renumbered ones is refused, and so is a text that merely begins with an
// accepted name. The match has to be on the whole name.
TEST_F(RenumerarTeste, RecusaOutrasTabelas) {
    b().adicionar_saldo(QStringLiteral("Ana"), QStringLiteral("Nubank"), QStringLiteral("Banco"), 1);
    EXPECT_THROW(b().renumerar(QStringLiteral("saldos")), Erro);
    EXPECT_THROW(b().renumerar(QStringLiteral("despesas; DROP TABLE saldos")), Erro);
    // One row counted shows both that the table still exists and that its content was left alone.
    EXPECT_EQ(contar(QStringLiteral("saldos")), 1);
}

// ---------------------------------------------------------------- invoice due day

TEST_F(BancoTeste, ComprasVaoParaODiaDeVencimentoDoCartao) {
    const QString cartao =
        QStringLiteral("INSERT INTO cartoes (nome, vencimento, criado_em, atualizado_em) VALUES (?, ?, 'x', 'x')");
    // The blanks around 31 are deliberate: the cases on this card do move, so the day has to be
    // read with them ignored.
    conn().executar(cartao, {QStringLiteral("Dia 31"), QStringLiteral(" 31 ")});
    conn().executar(cartao, {QStringLiteral("Dia 10"), QStringLiteral("10")});
    // From here on the cards have no usable day: empty, 0, 32 and a word. Purchases on them must
    // keep their date.
    conn().executar(cartao, {QStringLiteral("Sem dia"), QStringLiteral("")});
    conn().executar(cartao, {QStringLiteral("Dia zero"), QStringLiteral("0")});
    conn().executar(cartao, {QStringLiteral("Dia 32"), QStringLiteral("32")});
    conn().executar(cartao, {QStringLiteral("Dia texto"), QStringLiteral("dez")});

    // Each purchase stays in its month and takes the card's day, cut to the month's length: day 31
    // gives 28 in February 2026 and 29 in 2024. The move can also go backwards, from the 28th to
    // the 10th. A date that cannot be read stays as stored. Since nome is also the expense's name
    // and is used to find the row again, it must be unique.
    const struct {
        const char* nome;
        const char* cartao;
        const char* guardado;
        const char* esperado;
    } casos[] = {
        {"fevereiro vira dia 28", "Dia 31", "2026-02-12", "2026-02-28"},
        {"fevereiro bissexto vira dia 29", "Dia 31", "2024-02-12", "2024-02-29"},
        {"março vira dia 31", "Dia 31", "2026-03-12", "2026-03-31"},
        {"com hora fica só a data", "Dia 31", "2026-03-12T08:00:00", "2026-03-31"},
        {"não tem dez caracteres", "Dia 31", "2026-3-12", "2026-3-12"},
        {"data ilegível", "Dia 31", "2026-13-01", "2026-13-01"},
        {"dia menor que o guardado", "Dia 10", "2026-02-28", "2026-02-10"},
        {"já no dia certo", "Dia 10", "2026-05-10", "2026-05-10"},
        {"cartão sem dia", "Sem dia", "2026-02-12", "2026-02-12"},
        {"cartão com dia 0", "Dia zero", "2026-02-12", "2026-02-12"},
        {"cartão com dia 32", "Dia 32", "2026-02-12", "2026-02-12"},
        {"cartão com texto no dia", "Dia texto", "2026-02-12", "2026-02-12"},
        {"cartão que não existe", "Outro", "2026-02-12", "2026-02-12"},
        {"sem cartão", "", "2026-02-12", "2026-02-12"},
    };
    // atualizado_em starts as 'antes', a text no clock would write, so that a rewritten row can be
    // told from an untouched one.
    for (const auto& caso : casos)
        conn().executar(QStringLiteral("INSERT INTO despesas (nome, categoria, valor_total, vencimento, status, "
                                       "prioridade, cartao_nome, criado_em, atualizado_em) "
                                       "VALUES (?, 'Cartão', 10, ?, 'Pendente', 'Média', ?, 'x', 'antes')"),
                        {QString::fromUtf8(caso.nome), QString::fromUtf8(caso.guardado),
                         QString::fromUtf8(caso.cartao)});

    // Counts only rows that really change: the three month ends, the date with a time and the move
    // back to day 10. A new case whose two dates differ must raise this number.
    EXPECT_EQ(b().normalizar_vencimento_faturas(), 5);
    // Every opening runs it; nothing is left to move.
    reabrir();
    EXPECT_EQ(b().normalizar_vencimento_faturas(), 0);

    for (const auto& caso : casos) {
        const auto d = conn().consultar_um(QStringLiteral("SELECT vencimento, valor_total, atualizado_em "
                                                          "FROM despesas WHERE nome = ?"),
                                           {QString::fromUtf8(caso.nome)});
        ASSERT_TRUE(d.has_value()) << caso.nome;
        EXPECT_EQ(d->texto("vencimento"), QString::fromUtf8(caso.esperado)) << caso.nome;
        EXPECT_DOUBLE_EQ(d->real("valor_total"), 10) << caso.nome;
        // The two dates of the case also tell whether the row should have been written, so a
        // purchase already on the right day must keep 'antes'.
        const bool mudou = qstrcmp(caso.guardado, caso.esperado) != 0;
        EXPECT_EQ(d->texto("atualizado_em") != QStringLiteral("antes"), mudou) << caso.nome;
    }
}
