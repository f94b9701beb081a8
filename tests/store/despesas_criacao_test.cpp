// Creating, editing and instalment series of expenses.

#include "store/despesas_apoio.h"

#include "common/erro.h"

#include <QRegularExpression>

#include <algorithm>

namespace ourivel::teste {
namespace {

// The card that SetUp inserts into cartoes, so that tests can name a related card that exists. An
// instalment series naming a card outside that table is refused, which is why the row has to be
// there before a test body runs. Tests that fill a const char* field repeat the same text by hand,
// and the two spellings must stay equal.
const QString CARTAO = QStringLiteral("Nubank Físico 1234");

// Adds to the expense helpers the two things these tests rely on: one stored card and a current
// user. Both are set again for each test, so ids and row counts can be written as plain numbers.
class CriacaoTeste : public DespesasTeste {
protected:
    void SetUp() override {
        DespesasTeste::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so without this
        // check the insert would still run on a store that was not prepared.
        if (HasFatalFailure()) return;
        conn().executar(QStringLiteral("INSERT INTO cartoes (nome, criado_em, atualizado_em) VALUES (?, ?, ?)"),
                        {CARTAO, QStringLiteral("2026-01-01T00:00:00"), QStringLiteral("2026-01-01T00:00:00")});
        // Creation copies this name into criado_por and atualizado_por, which
        // CriacaoGravaOQueFoiDado reads back.
        b().usuario_atual = QStringLiteral("Ana");
    }
};

// espera_erro compares the whole sentence, so a change of wording in the store has to be repeated
// here. The messages must also stay above casos_validacao: the table copies them during static
// initialisation, which follows the order of definition within a source file.
const QString MSG_CARTAO =
    QStringLiteral("Categoria Cartão exige um cartão relacionado. Escolha um cartão ou crie um novo antes de salvar.");
const QString MSG_NOME = QStringLiteral("Digite o nome.");
const QString MSG_TOTAL = QStringLiteral("Digite o valor total.");

// The same checks guard creation and editing, first failure first.
struct CasoValidacao {
    // Label printed when the case fails; the name given to the expense is in despesa.
    const char* nome;
    const char* despesa;
    const char* categoria;
    double total;
    // Empty text or only spaces both count as no card.
    const char* cartao;
    QString mensagem;
};
// Some rows break several rules at once, and the expected message fixes the order: card, then
// name, then total. The first row has no card, an empty name and a zero total, yet expects the
// card message. In the second, "  CARTAO " still counts as Cartão once spaces, case and accents
// are set aside.
const CasoValidacao casos_validacao[] = {
    {"Cartão sem cartão vem antes de tudo", "", "Cartão", 0, "", MSG_CARTAO},
    {"categoria comparada sem acento e caixa", "Compra", "  CARTAO ", 10, "   ", MSG_CARTAO},
    {"nome só de espaços antes do valor", "   ", "Boleto", 0, "", MSG_NOME},
    {"valor zero", "Luz", "Luz", 0, "", MSG_TOTAL},
    {"valor negativo", "Luz", "Luz", -5, "", MSG_TOTAL},
};

TEST_F(CriacaoTeste, ValidacaoDaCriacaoEmOrdem) {
    for (const auto& caso : casos_validacao) {
        espera_erro(
            [&] {
                b().adicionar_despesa(QString::fromUtf8(caso.despesa), QString::fromUtf8(caso.categoria), caso.total, 0,
                                      QString(), QStringLiteral("Pendente"), QStringLiteral("Média"), 0,
                                      QString::fromUtf8(caso.cartao));
            },
            caso.mensagem, caso.nome);
    }
    // Counted once after the whole loop: one refused case that still wrote its row would show
    // here.
    EXPECT_EQ(contar(QStringLiteral("despesas")), 0);
}

TEST_F(CriacaoTeste, ValidacaoDaEdicaoEmOrdem) {
    // The edits need an existing valid row, so that a refusal can only come from the checks and
    // there is a stored name to compare afterwards.
    const qint64 id = nova(QStringLiteral("Água"), QStringLiteral("2026-07-10"));
    for (const auto& caso : casos_validacao) {
        espera_erro(
            [&] {
                // The run 0, 0, 1, 1 after the card means not permanent, not in instalments,
                // instalment 1 of 1.
                b().atualizar_despesa(id, QString::fromUtf8(caso.despesa), QString::fromUtf8(caso.categoria),
                                      caso.total, 0, QString(), QStringLiteral("Pendente"), QStringLiteral("Média"), 0,
                                      QString::fromUtf8(caso.cartao), 0, 0, 1, 1, QString(), 0, QString());
            },
            caso.mensagem, caso.nome);
    }
    // Each case carried a different name from the stored one, so the old name still being there
    // shows that no refused edit reached the row.
    EXPECT_EQ(texto(id, "nome"), QStringLiteral("Água"));
}

TEST_F(CriacaoTeste, CriacaoGravaOQueFoiDado) {
    // Spaces around the name and the card must be trimmed, and the account is given on purpose so
    // that the check below can see it dropped for a card purchase.
    const qint64 paga = b().adicionar_despesa(QStringLiteral("  Fatura  "), QStringLiteral("Cartão"), 250.5, 250.5,
                                              QStringLiteral("2026-06-25"), QStringLiteral("Pago no Cartão"),
                                              QStringLiteral("Alta"), 1.5, QStringLiteral(" ") + CARTAO + " ", 1, 0, 1,
                                              1, QString(), 0, QStringLiteral("Conta do Nubank"));
    // "Quitada" is stored as "Pago no Dinheiro" and counts as paid, so a payment date is filled in
    // too. With no card involved the linked account is kept, only trimmed.
    const qint64 legado = b().adicionar_despesa(QStringLiteral("Luz"), QStringLiteral("Luz"), 80, 0, QString(),
                                                QStringLiteral("Quitada"), QStringLiteral("Média"), 0, QString(), 0, 0,
                                                1, 1, QString(), 0, QStringLiteral(" Conta Itaú "));
    const qint64 pendente = nova(QStringLiteral("Água"), QStringLiteral("2026-07-10"));
    // The table starts empty, so the ids follow the order of creation.
    EXPECT_EQ(paga, 1);
    EXPECT_EQ(legado, 2);
    EXPECT_EQ(pendente, 3);

    const db::Linha p = linha(paga);
    EXPECT_EQ(p.texto(QStringLiteral("nome")), QStringLiteral("Fatura"));
    EXPECT_EQ(p.texto(QStringLiteral("cartao_nome")), CARTAO);
    EXPECT_EQ(p.texto(QStringLiteral("conta_vinculada")), QString()) << "uma compra no cartão é da conta do cartão";
    // The payment date is the day on the test clock, not the due date. The due date is 2026-06-25
    // here so that the two cannot be confused.
    EXPECT_EQ(p.texto(QStringLiteral("data_pagamento")), QStringLiteral("2026-06-20"));
    EXPECT_DOUBLE_EQ(p.real(QStringLiteral("valor_pago")), 250.5);
    EXPECT_DOUBLE_EQ(p.real(QStringLiteral("juros_dia")), 1.5);
    EXPECT_EQ(p.inteiro(QStringLiteral("permanente")), 1);
    EXPECT_EQ(p.texto(QStringLiteral("prioridade")), QStringLiteral("Alta"));
    EXPECT_EQ(p.texto(QStringLiteral("criado_em")), QStringLiteral("2026-06-20T10:30:00"));
    EXPECT_EQ(p.texto(QStringLiteral("atualizado_em")), QStringLiteral("2026-06-20T10:30:00"));
    EXPECT_EQ(p.texto(QStringLiteral("criado_por")), QStringLiteral("Ana"));
    EXPECT_EQ(p.texto(QStringLiteral("atualizado_por")), QStringLiteral("Ana"));
    EXPECT_EQ(p.inteiro(QStringLiteral("parcelas_total")), 1);
    // A null QString equals an empty one in Qt, so this accepts either; where null itself matters
    // the tests ask nulo instead.
    EXPECT_EQ(p.texto(QStringLiteral("grupo_parcelamento")), QString());

    const db::Linha l = linha(legado);
    EXPECT_EQ(l.texto(QStringLiteral("status")), QStringLiteral("Pago no Dinheiro"));
    EXPECT_EQ(l.texto(QStringLiteral("data_pagamento")), QStringLiteral("2026-06-20"));
    EXPECT_EQ(l.texto(QStringLiteral("conta_vinculada")), QStringLiteral("Conta Itaú"));
    // A pending expense has a null payment date, not an empty text.
    EXPECT_TRUE(linha(pendente).nulo(QStringLiteral("data_pagamento")));
}

TEST_F(CriacaoTeste, SerieDeParcelas) {
    const auto ids = b().adicionar_despesa_parcelada_cartao(QStringLiteral(" TV "), QStringLiteral("Cartão"), 1000, 0,
                                                            QStringLiteral("2026-01-31"), QStringLiteral("Alta"),
                                                            CARTAO, 3, 0, QStringLiteral("Conta"));
    // Fatal on purpose: the lines below index ids and would read past its end if the series came
    // out shorter.
    ASSERT_EQ(ids.size(), 3u);
    // Each month is counted from the previous due date, not from the first. January 31 is cut to
    // February 28, and March then starts from the 28th and stays there instead of returning to the
    // 31st.
    const char* vencimentos[] = {"2026-01-31", "2026-02-28", "2026-03-28"};
    const QString grupo = texto(ids[0], "grupo_parcelamento");
    // The key that ties the rows of one purchase together is twelve lowercase hexadecimal digits;
    // the loop checks that all three rows carry the same one.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{12}$")).match(grupo).hasMatch()) << grupo.toStdString();
    for (int n = 1; n <= 3; ++n) {
        const db::Linha l = linha(ids[n - 1]);
        const std::string caso = "parcela " + std::to_string(n);
        EXPECT_EQ(l.texto(QStringLiteral("nome")), QStringLiteral("TV (%1/3)").arg(n)) << caso;
        // The total is divided without rounding to cents: 1000 in three gives 333.333..., and a
        // stored 333.33 would fail here.
        EXPECT_DOUBLE_EQ(l.real(QStringLiteral("valor_total")), 1000.0 / 3) << caso;
        EXPECT_EQ(l.texto(QStringLiteral("vencimento")), QString::fromLatin1(vencimentos[n - 1])) << caso;
        EXPECT_EQ(l.texto(QStringLiteral("status")), QStringLiteral("Pendente")) << caso;
        EXPECT_EQ(l.inteiro(QStringLiteral("parcelado")), 1) << caso;
        EXPECT_EQ(l.inteiro(QStringLiteral("parcelas_total")), 3) << caso;
        EXPECT_EQ(l.inteiro(QStringLiteral("parcela_atual")), n) << caso;
        EXPECT_EQ(l.texto(QStringLiteral("grupo_parcelamento")), grupo) << caso;
        EXPECT_EQ(l.texto(QStringLiteral("cartao_nome")), CARTAO) << caso;
        EXPECT_EQ(l.texto(QStringLiteral("conta_vinculada")), QString()) << caso;
    }

    // A second purchase draws its own key.
    const auto outra = b().adicionar_despesa_parcelada_cartao(QStringLiteral("Sofá"), QString(), 200, 0, QString(),
                                                              QStringLiteral("Média"), CARTAO, 2);
    ASSERT_EQ(outra.size(), 2u);
    EXPECT_NE(texto(outra[0], "grupo_parcelamento"), grupo);
    EXPECT_EQ(texto(outra[0], "categoria"), QStringLiteral("Cartão")) << "categoria vazia vira Cartão";
    EXPECT_EQ(texto(outra[1], "vencimento"), QString()) << "sem vencimento continua sem";
}

// The paid amount fills instalments in order until it runs out. With 300 in three parts of 100, a
// payment of 150 covers the first, leaves 50 for the second and nothing for the third. A payment
// of 400 stops at 100 in each, and the extra 100 is not stored.
TEST_F(CriacaoTeste, PagoEspalhadoDesdeAPrimeiraParcela) {
    struct {
        const char* nome;
        double total, pago;
        std::vector<double> partes;
    } casos[] = {
        {"300 com 150 pagos", 300, 150, {100, 50, 0}},
        {"tudo pago", 300, 300, {100, 100, 100}},
        {"pago maior que o total", 300, 400, {100, 100, 100}},
        {"nada pago", 300, 0, {0, 0, 0}},
    };
    for (const auto& caso : casos) {
        // The length of partes is also the number of instalments asked for. The category is
        // Boleto, so the empty card is accepted.
        const auto ids = b().adicionar_despesa_parcelada_cartao(
            QString::fromUtf8(caso.nome), QStringLiteral("Boleto"), caso.total, caso.pago, QStringLiteral("2026-07-05"),
            QStringLiteral("Média"), QString(), static_cast<int>(caso.partes.size()));
        ASSERT_EQ(ids.size(), caso.partes.size()) << caso.nome;
        for (size_t i = 0; i < ids.size(); ++i) {
            EXPECT_NEAR(linha(ids[i]).real(QStringLiteral("valor_pago")), caso.partes[i], 1e-9)
                << caso.nome << " parcela " << i + 1;
            // Even an instalment that is fully covered stays pending; the paid amount alone does
            // not change the status.
            EXPECT_EQ(texto(ids[i], "status"), QStringLiteral("Pendente")) << caso.nome;
        }
    }
}

TEST_F(CriacaoTeste, MenosDeDuasParcelasEUmaDespesaComum) {
    // The last two arguments are one instalment and the permanent mark. A count of one takes the
    // path of a plain expense: the name gets no "(1/1)" and parcelado stays 0, but the permanent
    // mark is still kept.
    const auto ids =
        b().adicionar_despesa_parcelada_cartao(QStringLiteral("Geladeira"), QStringLiteral("Cartão"), 900, 0,
                                               QStringLiteral("2026-07-05"), QStringLiteral("Média"), CARTAO, 1, 1);
    ASSERT_EQ(ids.size(), 1u);
    const db::Linha l = linha(ids[0]);
    EXPECT_EQ(l.texto(QStringLiteral("nome")), QStringLiteral("Geladeira"));
    EXPECT_EQ(l.inteiro(QStringLiteral("parcelado")), 0);
    EXPECT_EQ(l.texto(QStringLiteral("status")), QStringLiteral("Pendente"));
    EXPECT_EQ(l.inteiro(QStringLiteral("permanente")), 1);
    EXPECT_EQ(contar(QStringLiteral("despesas")), 1);
}

TEST_F(CriacaoTeste, SerieRecusadaNaoGravaNada) {
    // The order differs from a plain creation by one step: a named card must also exist, and that
    // is checked before name and total. The first two rows have an empty name and a zero total as
    // well, and still expect the card messages.
    const CasoValidacao casos[] = {
        {"Cartão sem cartão", "", "Cartão", 0, "",
         QStringLiteral("Para parcelar uma despesa de categoria Cartão, escolha um cartão relacionado.")},
        {"cartão inexistente", "", "Cartão", 0, "Outro", QStringLiteral("Cartão não encontrado.")},
        {"nome vazio", "  ", "Cartão", 0, "Nubank Físico 1234", MSG_NOME},
        {"valor zero", "TV", "Cartão", 0, "Nubank Físico 1234", MSG_TOTAL},
    };
    for (const auto& caso : casos) {
        espera_erro(
            [&] {
                b().adicionar_despesa_parcelada_cartao(
                    QString::fromUtf8(caso.despesa), QString::fromUtf8(caso.categoria), caso.total, 0,
                    QStringLiteral("2026-07-05"), QStringLiteral("Média"), QString::fromUtf8(caso.cartao), 3);
            },
            caso.mensagem, caso.nome);
    }
    EXPECT_EQ(contar(QStringLiteral("despesas")), 0);
}

TEST_F(CriacaoTeste, FalhaNoMeioDaSerieNaoDeixaParcelas) {
    // With one row already there, the expected count of 1 shows both that the series left nothing
    // and that undoing it did not touch earlier data.
    nova(QStringLiteral("já existia"), QString());

    // A due date only the user's eyes can read fails on the second month.
    EXPECT_THROW(
        b().adicionar_despesa_parcelada_cartao(QStringLiteral("TV"), QStringLiteral("Cartão"), 300, 0,
                                               QStringLiteral("31/01/2026"), QStringLiteral("Média"), CARTAO, 3),
        ErroConversao);
    EXPECT_EQ(contar(QStringLiteral("despesas")), 1);

    // The engine refusing the third row undoes the first two.
    conn().executar_script(
        QStringLiteral("CREATE TRIGGER recusa_terceira BEFORE INSERT ON despesas WHEN NEW.parcela_atual = 3 "
                       "BEGIN SELECT RAISE(ABORT, 'disco cheio'); END"));
    // The trigger fires only for instalment 3, so two inserts have already succeeded when the
    // error comes. A count of 1 afterwards requires the series to be written as a single unit.
    EXPECT_THROW(
        b().adicionar_despesa_parcelada_cartao(QStringLiteral("TV"), QStringLiteral("Cartão"), 300, 0,
                                               QStringLiteral("2026-01-31"), QStringLiteral("Média"), CARTAO, 3),
        ErroBanco);
    EXPECT_EQ(contar(QStringLiteral("despesas")), 1);

    // The store is still usable afterwards.
    conn().executar_script(QStringLiteral("DROP TRIGGER recusa_terceira"));
    // The very call that was refused above must now give its three ids, so the failure may not
    // leave the connection stuck.
    EXPECT_EQ(b().adicionar_despesa_parcelada_cartao(QStringLiteral("TV"), QStringLiteral("Cartão"), 300, 0,
                                                     QStringLiteral("2026-01-31"), QStringLiteral("Média"), CARTAO, 3)
                  .size(),
              3u);
}

TEST_F(CriacaoTeste, EdicaoDaDataDePagamentoEDeQuemPagou) {
    // Created as already paid, so the row gets the payment date 2026-06-20 from the clock. The
    // edits below build on one another and cannot be reordered.
    const qint64 id =
        nova(QStringLiteral("Internet"), QStringLiteral("2026-06-10"), QStringLiteral("Pago no Dinheiro"));
    b().definir_quem_pagou(id, QStringLiteral("  Bruno "));
    // Without a second argument quem is nullopt, which keeps the stored payer; a given text
    // replaces it.
    const auto editar = [&](const char* status, std::optional<QString> quem = std::nullopt) {
        b().atualizar_despesa(id, QStringLiteral("Internet"), QStringLiteral("Internet"), 120, 120,
                              QStringLiteral("2026-06-10"), QString::fromUtf8(status), QStringLiteral("Baixa"), 0,
                              QString(), 0, 0, 1, 1, QString(), 0, QString(), quem);
    };

    // The clock moves five days on so that a kept date (20) can be told from a new one (25).
    // Fixing a bare date puts the time at noon, as atualizado_em shows.
    relogio::fixar(QDate(2026, 6, 25));
    editar("Pago no Cartão");
    EXPECT_EQ(texto(id, "data_pagamento"), QStringLiteral("2026-06-20")) << "a data já gravada fica";
    EXPECT_EQ(texto(id, "quem_pagou"), QStringLiteral("Bruno")) << "sem quem pagou, fica o gravado";
    EXPECT_EQ(texto(id, "atualizado_em"), QStringLiteral("2026-06-25T12:00:00"));

    // Going back to pending clears the payment date, which prepares the next edit: only a row
    // without a date receives today's.
    editar("Pendente", QStringLiteral(" Carla "));
    EXPECT_TRUE(linha(id).nulo(QStringLiteral("data_pagamento")));
    EXPECT_EQ(texto(id, "quem_pagou"), QStringLiteral("Carla"));

    editar("Pago no Dinheiro");
    EXPECT_EQ(texto(id, "data_pagamento"), QStringLiteral("2026-06-25")) << "sem data gravada, hoje";
    EXPECT_EQ(texto(id, "prioridade"), QStringLiteral("Baixa"));
    EXPECT_DOUBLE_EQ(linha(id).real(QStringLiteral("valor_total")), 120);
}

TEST_F(CriacaoTeste, EdicaoDeIdInexistente) {
    nova(QStringLiteral("Água"), QString());
    // The only row has id 1. Editing an id that does not exist is silently ignored as long as the
    // confirmed mark is not passed.
    EXPECT_NO_THROW(b().atualizar_despesa(7, QStringLiteral("X"), QStringLiteral("Boleto"), 1, 0, QString(),
                                          QStringLiteral("Não vou pagar"), QStringLiteral("Média"), 0, QString(), 1, 0,
                                          1, 1, QString(), 0, QString()));
    // The same edit with the final argument, confirmado, set to true is refused instead of
    // ignored.
    espera_erro(
        [&] {
            b().atualizar_despesa(7, QStringLiteral("X"), QStringLiteral("Boleto"), 1, 0, QString(),
                                  QStringLiteral("Pendente"), QStringLiteral("Média"), 0, QString(), 0, 0, 1, 1,
                                  QString(), 0, QString(), std::nullopt, true);
        },
        QStringLiteral("Despesa não encontrada."), "com marca OK");
    EXPECT_EQ(contar(QStringLiteral("despesas")), 1);
}

// The screens fill DadosDespesa from their dialogs; it must store exactly what
// the positional forms store, field by field.
TEST_F(CriacaoTeste, StructDaDespesaGravaOMesmoQueAFormaPosicional) {
    // Turns a row into "column=text" entries, leaving out the named columns. Reading the columns
    // from the row itself means one added to the table later is compared without a change here.
    const auto sem = [&](qint64 id, std::initializer_list<const char*> fora) {
        const db::Linha l = linha(id);
        QStringList campos;
        for (const QString& c : l.colunas())
            if (std::none_of(fora.begin(), fora.end(), [&](const char* f) { return c == QLatin1String(f); }))
                campos << c + u'=' + l.texto(c);
        return campos;
    };
    // The values differ from the defaults used elsewhere, and neighbours such as 4 and 2 differ
    // from each other, so a field that is lost or swapped shows in the comparison.
    DadosDespesa d;
    d.nome = QStringLiteral(" Seguro ");
    d.categoria = QStringLiteral("Boleto");
    d.total = 300;
    d.pago = 20;
    d.venc = QStringLiteral("2026-07-05");
    d.status = QStringLiteral("Parcelar Cartão");
    d.prio = QStringLiteral("Urgente");
    d.juros = 0.4;
    d.permanente = true;
    d.parcelado = true;
    d.parcelas_total = 4;
    d.parcela_atual = 2;
    d.grupo_parcelamento = QStringLiteral("abcdef012345");
    d.juros_parcelado_mes = 1.9;
    d.conta_vinculada = QStringLiteral(" Conta Itaú ");
    const qint64 por_struct = b().adicionar_despesa(d);
    const qint64 posicional =
        b().adicionar_despesa(d.nome, d.categoria, d.total, d.pago, d.venc, d.status, d.prio, d.juros, d.cartao, 1, 1,
                              4, 2, d.grupo_parcelamento, d.juros_parcelado_mes, d.conta_vinculada);
    // Only the id may differ. The timestamps are compared too, which works because the test clock
    // stands still between the two calls.
    EXPECT_EQ(sem(por_struct, {"id"}), sem(posicional, {"id"}));

    // The second half edits both rows from the same struct, moving them to a card and a paid
    // status. quem_pagou and confirmado are exercised here because the positional creation call
    // does not take them.
    d.nome = QStringLiteral("Seguro do carro");
    d.categoria = QStringLiteral("Cartão");
    d.cartao = CARTAO;
    d.status = QStringLiteral("Pago no Cartão");
    d.permanente = false;
    d.quem_pagou = QStringLiteral(" Bia ");
    d.confirmado = true;
    b().atualizar_despesa(por_struct, d);
    b().atualizar_despesa(posicional, d.nome, d.categoria, d.total, d.pago, d.venc, d.status, d.prio, d.juros, d.cartao,
                          0, 1, 4, 2, d.grupo_parcelamento, d.juros_parcelado_mes, d.conta_vinculada, d.quem_pagou,
                          d.confirmado);
    EXPECT_EQ(sem(por_struct, {"id"}), sem(posicional, {"id"}));
    EXPECT_EQ(texto(por_struct, "quem_pagou"), QStringLiteral("Bia"));
    EXPECT_EQ(texto(por_struct, "confirmado"), QStringLiteral("1"));

    DadosDespesa serie;
    serie.nome = QStringLiteral("Geladeira");
    serie.categoria = QStringLiteral("Cartão");
    serie.total = 900;
    // With 900 in three parts of 300, the 400 paid spreads as 300, 100 and 0, so the comparison
    // also covers a partly paid instalment.
    serie.pago = 400;
    serie.venc = QStringLiteral("2026-01-31");
    serie.prio = QStringLiteral("Alta");
    serie.cartao = CARTAO;
    // The length of a series is parcelas; parcelas_total and parcela_atual describe a single row
    // and are left alone here.
    serie.parcelas = 3;
    // What a series does not take stays out of its rows.
    serie.status = QStringLiteral("Pago no Dinheiro");
    serie.juros = 5;
    const std::vector<qint64> a = b().adicionar_despesa_parcelada_cartao(serie);
    const std::vector<qint64> p = b().adicionar_despesa_parcelada_cartao(
        serie.nome, serie.categoria, serie.total, serie.pago, serie.venc, serie.prio, serie.cartao, 3);
    ASSERT_EQ(a.size(), 3u);
    ASSERT_EQ(p.size(), 3u);
    for (size_t i = 0; i < a.size(); ++i) {
        // Each series draws its own group key, so that column is left out together with the id.
        EXPECT_EQ(sem(a[i], {"id", "grupo_parcelamento"}), sem(p[i], {"id", "grupo_parcelamento"})) << i;
        EXPECT_EQ(texto(a[i], "status"), QStringLiteral("Pendente"));
        EXPECT_EQ(texto(a[i], "juros_dia"), QStringLiteral("0"));
    }
}

}  // namespace
}  // namespace ourivel::teste
