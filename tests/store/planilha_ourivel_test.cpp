// The merge of a workbook of another installation into the store: what each
// row becomes, what is skipped as already here (also on a later day), the
// card a row finds or gets, balances never changed, one transaction and one
// snapshot, and no online lookup.
#include "store/investimentos_apoio.h"
#include "store/online_apoio.h"

#include "common/relogio.h"
#include "store/colunas_banco.h"
#include "store/planilha_ourivel.h"

namespace ourivel::teste {
namespace {

namespace cd = col_despesas;
namespace ci = col_investimentos;
namespace cm = col_movimentacoes;

// The card decides the category: with none the expense is a Boleto, otherwise a Cartão. The due
// date is the same for all, so two expenses made here differ by name, amount, card or account.
DespesaPlanilhaOurivel despesa(const QString& nome, double total, const QString& cartao = QString(),
                               const QString& digitos = QString(), const QString& conta = QString()) {
    DespesaPlanilhaOurivel d;
    d.nome = nome;
    d.vencimento = QStringLiteral("2026-07-10");
    d.categoria = cartao.isEmpty() ? QStringLiteral("Boleto") : QStringLiteral("Cartão");
    d.total = total;
    d.cartao = cartao;
    d.ultimos_digitos = digitos;
    d.conta = conta;
    return d;
}

// An empty date stands for a workbook without one. The quantity is left unset, as the tests check
// what the store puts in its place.
InvestimentoPlanilhaOurivel lote_da_planilha(const QString& nome, const QString& tipo, double aplicado,
                                             const QString& data = QString(), const QString& ticker = QString()) {
    InvestimentoPlanilhaOurivel i;
    i.nome = nome;
    i.tipo = tipo;
    i.ticker = ticker;
    i.aplicado = aplicado;
    i.data_aplicacao = data;
    i.conta_vinculada = CONTA_ANA;
    return i;
}

MovimentacaoPlanilhaOurivel movimento(const QString& descricao, double valor) {
    MovimentacaoPlanilhaOurivel m;
    m.data = QStringLiteral("2026-06-05");
    m.descricao = descricao;
    m.valor = valor;
    m.tipo = QStringLiteral("Entrada de saldo");
    m.origem = QStringLiteral("Empresa");
    m.destino = CONTA_ANA;
    m.criado_por = QStringLiteral("Bia");
    return m;
}

// A workbook of a family's other installation: one new account, one that
// exists here, and a row of every kind.
GravacaoPlanilhaOurivel planilha() {
    GravacaoPlanilhaOurivel g;
    // The last field is the full name of the account, by which it is looked up in the store.
    g.contas_novas = {{QStringLiteral("Carlos"), QStringLiteral("Caixa"), QStringLiteral("Empresa"), 800,
                       QStringLiteral("Carlos - Caixa")}};
    // Paid and signed by Bia, against the unsigned refrigerator below: the pair shows where the
    // author of a row comes from.
    DespesaPlanilhaOurivel luz = despesa(QStringLiteral("Conta de luz"), 187.4);
    luz.status = QStringLiteral("Pago no Dinheiro");
    luz.pago = 187.4;
    luz.criado_por = QStringLiteral("Bia");
    // Ana's account exists in the store but this card does not, so the row causes one card to be
    // created. It is also the row with instalments, the third of ten.
    DespesaPlanilhaOurivel geladeira =
        despesa(QStringLiteral("Geladeira"), 350, QStringLiteral("Ana - Nubank - Físico 0113"), QStringLiteral("0113"),
                CONTA_ANA);
    geladeira.parcelado = true;
    geladeira.parcela_atual = 3;
    geladeira.parcelas_total = 10;
    g.despesas = {luz, geladeira};
    // One lot without a date and one with, since the store has to fill in the first and keep the
    // second.
    g.investimentos = {lote_da_planilha(QStringLiteral("CDB Inter"), QStringLiteral("CDB"), 5000),
                       lote_da_planilha(QStringLiteral("Tesouro Selic 2031"), QStringLiteral("Tesouro Selic"), 3200,
                                        QStringLiteral("2025-03-10"))};
    // FalhaNoFimNaoDeixaNada sets its trigger on this description, so the two must change
    // together.
    g.movimentacoes = {movimento(QStringLiteral("Salário de junho"), 6200)};
    return g;
}

class GravarPlanilha : public InvestimentosTeste {
protected:
    ResumoPlanilhaOurivel gravar(const GravacaoPlanilhaOurivel& g) { return b().gravar_planilha_ourivel(g); }
    // Finds by name alone, so a test must not give two expenses it reads the same name. A missing
    // one comes back as an empty row.
    db::Linha despesa_de(const QString& nome) {
        return conn()
            .consultar_um(QStringLiteral("SELECT * FROM despesas WHERE nome = ?"), {nome})
            .value_or(db::Linha());
    }
    QString cartao_de(const QString& nome) { return despesa_de(nome).texto(cd::CARTAO_NOME); }
};

TEST_F(GravarPlanilha, CadaLinhaViraSeuRegistro) {
    const ResumoPlanilhaOurivel r = gravar(planilha());
    EXPECT_EQ(r.contas_criadas, 1);
    EXPECT_EQ(r.cartoes_criados, 1) << "o cartão da conta Ana - Nubank, que existe aqui";
    EXPECT_EQ(r.despesas_novas, 2);
    EXPECT_EQ(r.investimentos_novos, 2);
    EXPECT_EQ(r.movimentacoes_novas, 1);
    // Counts are never negative, so a sum of 0 means that each of the three is 0.
    EXPECT_EQ(r.despesas_puladas + r.investimentos_pulados + r.movimentacoes_puladas, 0);

    EXPECT_EQ(saldo(QStringLiteral("Carlos - Caixa")), 800);
    const db::Linha luz = despesa_de(QStringLiteral("Conta de luz"));
    EXPECT_EQ(luz.texto(cd::STATUS), QStringLiteral("Pago no Dinheiro"));
    EXPECT_EQ(luz.texto(cd::PRIORIDADE), QStringLiteral("Média"));
    // The expense is marked as paid, but the row brought no payment date and none is made up for
    // it.
    EXPECT_TRUE(luz.nulo(cd::DATA_PAGAMENTO));
    EXPECT_EQ(luz.texto(cd::CRIADO_POR), QStringLiteral("Bia"));
    // Without an editor in the workbook, the author stands for both fields.
    EXPECT_EQ(luz.texto(cd::ATUALIZADO_POR), QStringLiteral("Bia"));
    EXPECT_EQ(luz.texto(cd::ORIGEM_IMPORT_ID), QString());
    EXPECT_TRUE(luz.nulo(cd::IMPORTACAO_ID));
    // The time of the import by the fixed clock, not a date from the workbook.
    EXPECT_EQ(luz.texto(cd::CRIADO_EM), QStringLiteral("2026-06-20T10:30:00"));
    const db::Linha geladeira = despesa_de(QStringLiteral("Geladeira"));
    EXPECT_EQ(geladeira.texto(cd::CRIADO_POR), QStringLiteral("Ana")) << "sem \"Criado por\": quem importa";
    EXPECT_EQ(geladeira.inteiro(cd::PARCELADO), 1);
    EXPECT_EQ(geladeira.inteiro(cd::PARCELA_ATUAL), 3);
    EXPECT_EQ(geladeira.inteiro(cd::PARCELAS_TOTAL), 10);

    const db::Linha cdb = *conn().consultar_um(QStringLiteral("SELECT * FROM investimentos WHERE nome = 'CDB Inter'"));
    // With no quantity in the row the lot counts as one unit, so its average price is the whole
    // amount, 5000 / 1.
    EXPECT_EQ(cdb.real(ci::QUANTIDADE), 1);
    EXPECT_EQ(cdb.real(ci::PRECO_MEDIO), 5000);
    EXPECT_EQ(cdb.real(ci::VALOR_APLICADO), 5000);
    EXPECT_EQ(cdb.texto(ci::DATA_APLICACAO), QStringLiteral("2026-06-20")) << "sem data na planilha: hoje";
    EXPECT_EQ(cdb.texto(ci::CONTA_VINCULADA), CONTA_ANA);
    EXPECT_EQ(escalar(QStringLiteral("SELECT data_aplicacao FROM investimentos WHERE nome = 'Tesouro Selic 2031'"))
                  .toString(),
              QStringLiteral("2025-03-10"));

    const db::Linha mov =
        *conn().consultar_um(QStringLiteral("SELECT * FROM movimentacoes WHERE descricao = 'Salário de junho'"));
    EXPECT_EQ(mov.texto(cm::DATA_MOVIMENTO), QStringLiteral("2026-06-05"));
    // The row had no note, and the merge puts this one to show where the movement came from.
    EXPECT_EQ(mov.texto(cm::OBSERVACAO), QStringLiteral("Importado de planilha Ourivel"));
    EXPECT_EQ(mov.texto(cm::CRIADO_POR), QStringLiteral("Bia"));
    EXPECT_EQ(mov.texto(cm::ORIGEM), QStringLiteral("Empresa"));
    EXPECT_EQ(mov.real(cm::VALOR), 6200);
}

// Reading the same workbook again, even on a later day, adds nothing; a row
// the workbook repeats goes in once.
TEST_F(GravarPlanilha, DeNovoNoutroDiaNaoDuplicaNada) {
    GravacaoPlanilhaOurivel g = planilha();
    // Copies the first expense and the only movement, so the workbook now has three expense rows
    // and two movement rows. The first pass skips one of each, and the second skips all of them: 3
    // and 2.
    g.despesas.push_back(g.despesas.front());
    g.movimentacoes.push_back(g.movimentacoes.front());
    const ResumoPlanilhaOurivel primeira = gravar(g);
    EXPECT_EQ(primeira.despesas_novas, 2);
    EXPECT_EQ(primeira.despesas_puladas, 1);
    EXPECT_EQ(primeira.movimentacoes_puladas, 1);
    const auto antes = retrato(conn());

    // Three days on, the CDB without a date would be dated the 23rd, while the store has it on the
    // 20th. Comparing by date alone would add it a second time.
    relogio::fixar(QDateTime(QDate(2026, 6, 23), QTime(9, 0)));
    const ResumoPlanilhaOurivel r = gravar(g);
    EXPECT_EQ(r.contas_criadas, 0);
    EXPECT_EQ(r.cartoes_criados, 0);
    EXPECT_EQ(r.despesas_novas, 0);
    EXPECT_EQ(r.despesas_puladas, 3);
    EXPECT_EQ(r.investimentos_novos, 0) << "os lotes sem data, gravados no dia 20, são os mesmos";
    EXPECT_EQ(r.investimentos_pulados, 2);
    EXPECT_EQ(r.movimentacoes_novas, 0);
    EXPECT_EQ(r.movimentacoes_puladas, 2);
    auto depois = retrato(conn());
    // The snapshots are left out of the comparison, because a merge on another day may record that
    // day; the other tables must be identical.
    depois.erase(QStringLiteral("historico"));
    auto sem_historico = antes;
    sem_historico.erase(QStringLiteral("historico"));
    EXPECT_EQ(depois, sem_historico);
}

TEST_F(GravarPlanilha, SaldoDeContaQueJaExisteNuncaMuda) {
    GravacaoPlanilhaOurivel g;
    // Ana's account exists, so the 999 is ignored. Dani comes twice, and the first row wins with
    // 10 instead of becoming 30 or 20. Edu's negative balance refuses the account without stopping
    // the merge.
    g.contas_novas = {
        {QStringLiteral("Ana"), QStringLiteral("Nubank"), QStringLiteral("Banco"), 999, CONTA_ANA},
        {QStringLiteral("Dani"), QStringLiteral("Itaú"), QStringLiteral("Banco"), 10, QStringLiteral("Dani - Itaú")},
        {QStringLiteral("Dani"), QStringLiteral("Itaú"), QStringLiteral("Banco"), 20, QStringLiteral("Dani - Itaú")},
        {QStringLiteral("Edu"), QStringLiteral("BB"), QStringLiteral("Banco"), -5, QStringLiteral("Edu - BB")}};
    // Counted after the fixture has made its own accounts, so only what the merge writes shows in
    // the difference.
    const qint64 movimentos = contar(cm::TABELA);
    const ResumoPlanilhaOurivel r = gravar(g);
    EXPECT_EQ(r.contas_criadas, 1);
    EXPECT_EQ(saldo(CONTA_ANA), 1000);
    EXPECT_EQ(saldo(QStringLiteral("Dani - Itaú")), 10) << "a segunda linha da mesma conta não soma";
    EXPECT_FALSE(b().conta_existe(QStringLiteral("Edu - BB"))) << "saldo negativo: a conta é recusada";
    EXPECT_EQ(contar(cm::TABELA), movimentos + 1) << "só o saldo inicial de Dani";
}

TEST_F(GravarPlanilha, CartaoAchadoPelosUltimosDigitosOuPeloNome) {
    // Created with no name, so the store chooses one. It is kept to show that the expense ends up
    // under that name and not under the workbook's.
    const QString fisico =
        b().adicionar_cartao(QString(), 5000, 0, 0, QString(), QString(), CONTA_ANA, QStringLiteral("0113"));
    b().adicionar_cartao(QStringLiteral("Cartão da Bia"), 1500, 0, 0, QString(), QString(), CONTA_BIA);
    const qint64 cartoes = contar(col_cartoes::TABELA);
    GravacaoPlanilhaOurivel g;
    // The first row has an unknown card name but the right digits and account. The second has the
    // right name, and its digits 9999 do not get in the way. The third has the same digits but no
    // account, which is not enough to match: the expense keeps the workbook's text and no card is
    // created.
    g.despesas = {
        despesa(QStringLiteral("Pelos dígitos"), 10, QStringLiteral("Nubank da Ana"), QStringLiteral("0113"),
                CONTA_ANA),
        despesa(QStringLiteral("Pelo nome"), 20, QStringLiteral("Cartão da Bia"), QStringLiteral("9999"), CONTA_BIA),
        despesa(QStringLiteral("Sem conta na planilha"), 30, QStringLiteral("Nubank da Ana"), QStringLiteral("0113"))};
    const ResumoPlanilhaOurivel r = gravar(g);
    EXPECT_EQ(r.cartoes_criados, 0);
    EXPECT_EQ(contar(col_cartoes::TABELA), cartoes);
    EXPECT_EQ(cartao_de(QStringLiteral("Pelos dígitos")), fisico);
    EXPECT_EQ(cartao_de(QStringLiteral("Pelo nome")), QStringLiteral("Cartão da Bia"));
    EXPECT_EQ(cartao_de(QStringLiteral("Sem conta na planilha")), QStringLiteral("Nubank da Ana"));

    // The same rows again are found under the card they went on.
    EXPECT_EQ(gravar(g).despesas_puladas, 3);
}

// A card made for a row of an account that already has a limit joins that
// limit; a 0 would have wiped it.
TEST_F(GravarPlanilha, CartaoNovoTomaOLimiteDaConta) {
    b().adicionar_cartao(QString(), 5000, 0, 0, QString(), QString(), CONTA_ANA, QStringLiteral("0113"));
    GravacaoPlanilhaOurivel g;
    // The first row belongs to an account with a limit, the second to an account that is not in
    // the store. Only the first may create a card.
    g.despesas = {despesa(QStringLiteral("Virtual"), 40, QStringLiteral("Ana - Nubank - Virtual 4455"),
                          QStringLiteral("4455"), CONTA_ANA),
                  despesa(QStringLiteral("Conta de fora"), 50, QStringLiteral("Cartão do Zé"), QString(),
                          QStringLiteral("Zé - Banco X"))};
    const ResumoPlanilhaOurivel r = gravar(g);
    EXPECT_EQ(r.cartoes_criados, 1);
    const db::Linha novo =
        *conn().consultar_um(QStringLiteral("SELECT * FROM cartoes WHERE nome = 'Ana - Nubank - Virtual 4455'"));
    EXPECT_EQ(novo.real(col_cartoes::LIMITE_TOTAL), 5000);
    EXPECT_EQ(novo.texto(col_cartoes::BANCO_VINCULADO), CONTA_ANA);
    EXPECT_EQ(novo.texto(col_cartoes::ULTIMOS_DIGITOS), QStringLiteral("4455"));
    // The limit belongs to the account and is shared by its cards: it stays at 5000, neither
    // doubled by the second card nor reset.
    EXPECT_EQ(b().limite_da_conta(CONTA_ANA), 5000);
    EXPECT_FALSE(escalar(QStringLiteral("SELECT 1 FROM cartoes WHERE nome = 'Cartão do Zé'")).isValid())
        << "conta que não existe aqui: nenhum cartão";
    // The expense is still saved, with the card's name as plain text.
    EXPECT_EQ(cartao_de(QStringLiteral("Conta de fora")), QStringLiteral("Cartão do Zé"));
}

TEST_F(GravarPlanilha, UmRetratoSo) {
    // Both triggers are needed, since a snapshot of a day already recorded may be an update and
    // not an insert. They are temporary because an ordinary SQLite trigger can't write to a
    // temporary table, and they are seen only by the connection that made them, here the store's
    // own. The count starts at 0 after the fixture's setup, so earlier snapshots don't enter it.
    conn().executar_script(QStringLiteral(
        "CREATE TEMP TABLE retratos (n INTEGER); INSERT INTO retratos VALUES (0);"
        "CREATE TEMP TRIGGER retrato_novo AFTER INSERT ON main.historico BEGIN UPDATE retratos SET n = n + 1; END;"
        "CREATE TEMP TRIGGER retrato_refeito AFTER UPDATE ON main.historico BEGIN UPDATE retratos SET n = n + 1; "
        "END;"));
    GravacaoPlanilhaOurivel g = planilha();
    // Thirty more rows, so that a snapshot taken for each row would give a count far from 1.
    for (int i = 0; i < 30; ++i) g.despesas.push_back(despesa(QStringLiteral("Compra %1").arg(i), 10 + i));
    gravar(g);
    EXPECT_EQ(escalar(QStringLiteral("SELECT n FROM retratos")).toInt(), 1);
}

// A failure of the file at the last step leaves nothing of the earlier ones.
TEST_F(GravarPlanilha, FalhaNoFimNaoDeixaNada) {
    // The condition lets other movements through, such as the opening balance of Carlos's new
    // account, so the merge has already written rows when the salary is refused.
    conn().executar_script(
        QStringLiteral("CREATE TRIGGER falha AFTER INSERT ON movimentacoes WHEN NEW.descricao = 'Salário de junho' "
                       "BEGIN SELECT RAISE(ABORT, 'disco'); END;"));
    const auto antes = retrato(conn());
    // The error has to reach the caller: a refused row is merely skipped, but a failure of the
    // database must not be counted as one.
    EXPECT_THROW(gravar(planilha()), ErroBanco);
    EXPECT_EQ(retrato(conn()), antes);
}

TEST_F(GravarPlanilha, LoteRecusadoContaComoPulado) {
    GravacaoPlanilhaOurivel g;
    // Two different reasons: a CDB with no amount, and a share that has an amount but no ticker.
    // Neither throws; they are counted with the skipped rows and the merge goes on.
    g.investimentos = {lote_da_planilha(QStringLiteral("CDB sem valor"), QStringLiteral("CDB"), 0),
                       lote_da_planilha(QStringLiteral("Ação sem ticker"), QStringLiteral("Ação BR"), 100)};
    const ResumoPlanilhaOurivel r = gravar(g);
    EXPECT_EQ(r.investimentos_novos, 0);
    EXPECT_EQ(r.investimentos_pulados, 2);
    EXPECT_EQ(contar(ci::TABELA), 0);
}

// Uses the server although the merge should not call it, because only a server that records
// requests can show that none was made.
class GravarPlanilhaComServidor : public LojaComServidor {};

// With online searches allowed, a share lot that came without an amount is
// kept as it came: the merge never goes online.
TEST_F(GravarPlanilhaComServidor, LoteSemPrecoNaoBuscaCotacao) {
    // Without the accepted term no lookup would happen anyway, and the test would prove nothing.
    aceitar_termo();
    caminhos_pedidos();
    GravacaoPlanilhaOurivel g;
    // The amount of 0 is accepted here, unlike that of the CDB without a value, because this is a
    // share with a ticker. Saved by adicionar_investimento() with the term accepted, the same lot
    // would have its price looked up.
    g.investimentos = {
        lote_da_planilha(QStringLiteral("PETR4"), QStringLiteral("Ação BR"), 0, QString(), QStringLiteral("petr4"))};
    const ResumoPlanilhaOurivel r = b().gravar_planilha_ourivel(g);
    EXPECT_EQ(r.investimentos_novos, 1);
    EXPECT_TRUE(caminhos_pedidos().isEmpty());
    const db::Linha l = *conn().consultar_um(QStringLiteral("SELECT * FROM investimentos"));
    // The ticker is still put in capitals, even though no quote is asked for.
    EXPECT_EQ(l.texto(ci::TICKER), QStringLiteral("PETR4"));
    EXPECT_EQ(l.real(ci::VALOR_APLICADO), 0);
    EXPECT_EQ(l.real(ci::QUANTIDADE), 1);
}

}  // namespace
}  // namespace ourivel::teste
