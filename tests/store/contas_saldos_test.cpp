// Accounts: naming, creation and top-up, editing with its renames, deletion,
// additions by other operations, and the lists and search the screens use.
#include "apoio_banco.h"

#include "common/erro.h"

#include <functional>

using namespace ourivel;
using namespace ourivel::teste;

namespace {

// Drives the account operations of the store through its public calls, then checks both what those
// calls return and what the tables hold. The helpers shorten the steps the tests repeat: one
// creates or tops up an account from plain literals, one turns an account name into its id, and
// two reduce query results to something easy to compare. Balances, movements and the daily total
// in historico change together, so a test often takes a movement count first and compares it after
// the operation. Accounts are found by their built name, holder then " - " then bank, so an
// account must exist before its id is asked for.
class ContasTeste : public BancoTeste {
protected:
    // Literals go through fromUtf8 because holders, banks and types carry accents. Calling it
    // twice with the same holder and bank is allowed: the second call adds to the balance.
    void criar(const char* titular, const char* banco, const char* tipo, double valor) {
        b().adicionar_saldo(QString::fromUtf8(titular), QString::fromUtf8(banco), QString::fromUtf8(tipo), valor);
    }
    // The optional is dereferenced without a check, so call this only for an account the test has
    // already created.
    qint64 id_de(const QString& nome) { return b().obter_saldo_por_nome(nome)->inteiro("id"); }
    QStringList nomes(const std::vector<db::Linha>& contas) {
        QStringList saida;
        for (const auto& c : contas) saida << c.texto("nome");
        return saida;
    }
    // Ordering by id makes the index in the result match the order in which the movements were
    // recorded.
    std::vector<db::Linha> entradas() {
        return conn().consultar(QStringLiteral("SELECT * FROM movimentacoes ORDER BY id"));
    }
};

}  // namespace

TEST_F(ContasTeste, SegundaAdicaoSomaAoSaldoERegistraEntrada) {
    // Set before the first addition, because both the account and its movements record the current
    // user as criado_por.
    b().usuario_atual = QStringLiteral("Ana Maria");
    // Spaces around holder and bank are trimmed, so this creates the same name that the next call,
    // written without them, finds again.
    criar(" Ana ", " Nubank ", "Banco", 100);
    // The same holder and bank reach the existing row: 100 + 50 = 150. The empty type must not
    // overwrite the "Banco" already stored.
    criar("Ana", "Nubank", "", 50);

    ASSERT_EQ(contar("saldos"), 1);
    const auto conta = b().obter_saldo_por_nome(QStringLiteral("Ana - Nubank"));
    ASSERT_TRUE(conta.has_value());
    EXPECT_DOUBLE_EQ(conta->real("valor"), 150);
    EXPECT_EQ(conta->texto("titular_nome"), QStringLiteral("Ana"));
    EXPECT_EQ(conta->texto("banco_nome"), QStringLiteral("Nubank"));
    EXPECT_EQ(conta->texto("tipo"), QStringLiteral("Banco"));
    EXPECT_EQ(conta->texto("criado_por"), QStringLiteral("Ana Maria"));
    EXPECT_EQ(conta->texto("criado_em"), QStringLiteral("2026-06-20T10:30:00"));

    const auto mov = entradas();
    // Stops here on a wrong count, since the loop below indexes both rows directly.
    ASSERT_EQ(mov.size(), 2u);
    // One row per movement, in recording order: the creation and the top-up use different wording
    // for description, origin and note, while the fields checked with fixed text in the loop are
    // common to both.
    const struct {
        const char* nome;
        double valor;
        const char* descricao;
        const char* origem;
        const char* observacao;
    } casos[] = {
        {"inicial", 100, "Saldo inicial de Ana - Nubank", "Cadastro inicial",
         "Saldo inicial informado no cadastro da conta Ana - Nubank."},
        {"acréscimo", 50, "Saldo adicionado em Ana - Nubank", "Adição manual", "Saldo somado à conta Ana - Nubank."},
    };
    for (size_t i = 0; i < 2; ++i) {
        const auto& caso = casos[i];
        EXPECT_EQ(mov[i].texto("tipo"), QStringLiteral("Entrada de saldo")) << caso.nome;
        EXPECT_DOUBLE_EQ(mov[i].real("valor"), caso.valor) << caso.nome;
        EXPECT_EQ(mov[i].texto("descricao"), QString::fromUtf8(caso.descricao)) << caso.nome;
        EXPECT_EQ(mov[i].texto("origem"), QString::fromUtf8(caso.origem)) << caso.nome;
        EXPECT_EQ(mov[i].texto("destino"), QStringLiteral("Ana - Nubank")) << caso.nome;
        EXPECT_EQ(mov[i].texto("observacao"), QString::fromUtf8(caso.observacao)) << caso.nome;
        EXPECT_EQ(mov[i].texto("data_movimento"), QStringLiteral("2026-06-20")) << caso.nome;
        EXPECT_EQ(mov[i].texto("criado_por"), QStringLiteral("Ana Maria")) << caso.nome;
    }
    // The stored total must follow the second addition as well; 100 here would mean it was taken
    // only at creation.
    EXPECT_DOUBLE_EQ(escalar(QStringLiteral("SELECT saldo_total FROM historico")).toDouble(), 150);
}

TEST_F(ContasTeste, NomeDaContaETipoDinheiro) {
    // The account name is the holder, " - " and the bank, or the bank alone when there is no
    // holder. A cash type needs no bank: "Dinheiro físico" takes its place, and the type is
    // recognised without accent or capital, so "dinheiro fisico" still stores the accented form.
    const struct {
        const char* nome;
        const char* titular;
        const char* banco;
        const char* tipo;
        const char* conta;
        const char* banco_guardado;
    } casos[] = {
        {"dinheiro sem titular", "", "", "Dinheiro físico", "Dinheiro físico", "Dinheiro físico"},
        {"dinheiro com titular", "Ana", "", "dinheiro fisico", "Ana - Dinheiro físico", "Dinheiro físico"},
        {"banco com titular", "Bia", "Inter", "Banco", "Bia - Inter", "Inter"},
        {"banco sem titular", "", "Itaú", "Empresa", "Itaú", "Itaú"},
    };
    for (const auto& caso : casos) {
        // The accounts pile up from case to case, which works because the four names differ; the
        // count after the loop relies on it.
        criar(caso.titular, caso.banco, caso.tipo, 0);
        const auto conta = b().obter_saldo_por_nome(QString::fromUtf8(caso.conta));
        // Must be fatal, as the next line dereferences the optional.
        ASSERT_TRUE(conta.has_value()) << caso.nome;
        EXPECT_EQ(conta->texto("banco_nome"), QString::fromUtf8(caso.banco_guardado)) << caso.nome;
    }
    EXPECT_EQ(contar("saldos"), 4);
    // Value 0 creates the account and records no movement.
    EXPECT_EQ(contar("movimentacoes"), 0);
}

TEST_F(ContasTeste, EntradasRecusadasNaoGravamNada) {
    criar("Ana", "Nubank", "Banco", 10);
    const qint64 ana = id_de(QStringLiteral("Ana - Nubank"));
    criar("Bia", "Inter", "Banco", 20);
    // Taken after both creations, so any later difference comes from a refused action.
    const qint64 movimentos = contar("movimentacoes");

    // Each action has to throw Erro with exactly this message. A bank of two spaces counts as
    // missing, -0.01 is already negative, 999 is an id no account has here, and " Bia" with "Inter
    // " collides with the other account only once both are trimmed.
    const struct {
        const char* nome;
        std::function<void()> acao;
        const char* mensagem;
    } casos[] = {
        {"criar sem banco", [&] { criar("Ana", "  ", "Banco", 5); }, "Digite ou escolha o banco da conta."},
        {"criar negativo", [&] { criar("Ana", "Nubank", "Banco", -0.01); }, "O saldo inicial não pode ser negativo."},
        {"editar sem banco",
         [&] { b().atualizar_saldo(ana, "Ana", "", "Empresa", 1); },
         "Digite ou escolha o banco da conta."},
        {"editar negativo",
         [&] { b().atualizar_saldo(ana, "Ana", "Nubank", "Banco", -1); },
         "O saldo atual não pode ser negativo."},
        {"editar conta inexistente",
         [&] { b().atualizar_saldo(999, "Ana", "Nubank", "Banco", 1); },
         "Conta/saldo não encontrado."},
        {"editar para o nome de outra",
         [&] { b().atualizar_saldo(ana, " Bia", "Inter ", "Banco", 99); },
         "Já existe uma conta com esse usuário e banco."},
        {"somar sem nome", [&] { b().somar_saldo(" ", 5); }, "Escolha o banco de destino."},
        {"somar zero", [&] { b().somar_saldo("Ana - Nubank", 0); }, "Valor líquido precisa ser maior que zero."},
    };
    for (const auto& caso : casos) {
        try {
            caso.acao();
            // Reached only when the action returned normally. The failure is not fatal, so the
            // state checks below still run and show what was written.
            ADD_FAILURE() << caso.nome << ": não recusou";
        } catch (const Erro& e) {
            EXPECT_EQ(e.mensagem(), QString::fromUtf8(caso.mensagem)) << caso.nome;
        }
        // Run after every case, not once at the end, so a partial write is reported under the case
        // that caused it. Editing to 99 or to another name would show here or in the balance of
        // 10.
        EXPECT_EQ(nomes(b().listar_saldos()), (QStringList{"Ana - Nubank", "Bia - Inter"})) << caso.nome;
        EXPECT_DOUBLE_EQ(b().saldo_disponivel("Ana - Nubank"), 10) << caso.nome;
        EXPECT_EQ(contar("movimentacoes"), movimentos) << caso.nome;
    }
}

TEST_F(ContasTeste, EditarRenomeiaCartoesEComprasMasNaoOutrasReferencias) {
    criar("Ana", "Nubank", "Banco", 100);
    const qint64 ana = id_de(QStringLiteral("Ana - Nubank"));
    // A card points to its account by name and not by id, which is why renaming an account has to
    // touch this table too.
    conn().executar(QStringLiteral("INSERT INTO cartoes (nome, banco_vinculado, criado_em, atualizado_em) "
                                   "VALUES ('Cartão Ana', 'Ana - Nubank', 'x', 'x')"));
    // The last two placeholders are cartao_nome and conta_vinculada, the two columns where an
    // expense can hold an account name.
    const QString despesa = QStringLiteral(
        "INSERT INTO despesas (nome, categoria, valor_total, status, prioridade, cartao_nome, conta_vinculada, "
        "criado_em, atualizado_em) VALUES (?, 'Boleto', 1, 'Pendente', 'Média', ?, ?, 'x', 'x')");
    // This expense holds the account name in cartao_nome and the next one in conta_vinculada, so
    // the two columns can be told apart after the rename.
    conn().executar(despesa, {QStringLiteral("no cartão"), QStringLiteral("Ana - Nubank"), QString("")});
    conn().executar(despesa, {QStringLiteral("na conta"), QString(""), QStringLiteral("Ana - Nubank")});
    const qint64 movimentos = contar("movimentacoes");

    // Changes bank, type and balance in one call; the new bank is what changes the account's name.
    b().atualizar_saldo(ana, QStringLiteral("Ana"), QStringLiteral("Nu"), QStringLiteral("Empresa"), 42);

    // Looked up by id because the old name no longer leads to the account, while the id survives
    // the edit.
    const auto conta = b().obter_saldo_por_id(ana);
    EXPECT_EQ(conta->texto("nome"), QStringLiteral("Ana - Nu"));
    EXPECT_EQ(conta->texto("tipo"), QStringLiteral("Empresa"));
    EXPECT_DOUBLE_EQ(conta->real("valor"), 42);
    EXPECT_EQ(contar("movimentacoes"), movimentos);  // the new balance is no movement
    // The rename reaches the card's link and the expense's cartao_nome.
    EXPECT_EQ(escalar("SELECT banco_vinculado FROM cartoes").toString(), QStringLiteral("Ana - Nu"));
    EXPECT_EQ(escalar("SELECT cartao_nome FROM despesas WHERE nome = 'no cartão'").toString(),
              QStringLiteral("Ana - Nu"));
    // conta_vinculada keeps the old name after the rename, unlike cartao_nome above. Code that
    // joins expenses to accounts through this column has to expect that.
    EXPECT_EQ(escalar("SELECT conta_vinculada FROM despesas WHERE nome = 'na conta'").toString(),
              QStringLiteral("Ana - Nubank"));
    // A recorded movement keeps the name the account had at the time.
    EXPECT_EQ(escalar("SELECT destino FROM movimentacoes").toString(), QStringLiteral("Ana - Nubank"));

    // Keeping the name is no collision with itself.
    b().atualizar_saldo(ana, QStringLiteral("Ana"), QStringLiteral("Nu"), QStringLiteral("Empresa"), 7);
    EXPECT_DOUBLE_EQ(b().saldo_disponivel(QStringLiteral(" Ana - Nu ")), 7);
}

TEST_F(ContasTeste, ExcluirContaDeixaAncorasECartoes) {
    criar("Ana", "Nubank", "Banco", 100);
    const qint64 ana = id_de(QStringLiteral("Ana - Nubank"));
    // This row is tied to the account by its id, the card below by its name; neither link may make
    // the deletion cascade.
    conn().executar(QStringLiteral("INSERT INTO saldo_historico (saldo_id, data, valor, criado_em) "
                                   "VALUES (?, '2026-01-31', 80, 'x')"),
                    {ana});
    conn().executar(QStringLiteral("INSERT INTO cartoes (nome, banco_vinculado, criado_em, atualizado_em) "
                                   "VALUES ('Cartão Ana', 'Ana - Nubank', 'x', 'x')"));

    b().excluir_saldo(ana);

    // Only the account row goes. The dated balance stays, and so does the card, still naming an
    // account that no longer exists.
    EXPECT_EQ(contar("saldos"), 0);
    EXPECT_EQ(contar("saldo_historico"), 1);
    EXPECT_EQ(contar("cartoes"), 1);
    // The deletion also rewrites the stored total, from 100 to 0.
    EXPECT_DOUBLE_EQ(escalar(QStringLiteral("SELECT saldo_total FROM historico")).toDouble(), 0);
}

TEST_F(ContasTeste, SomarSaldoCriaContaSemTitularENaoRegistraMovimento) {
    criar("Ana", "Nubank", "Banco", 100);
    // The name is trimmed before the lookup, so this adds to the existing account: 100 + 25 = 125.
    b().somar_saldo(QStringLiteral(" Ana - Nubank "), 25);
    // No account has this name, so one is created with the whole text as its name and the third
    // argument as its type. The text is not split into holder and bank, and both stay empty for
    // now.
    b().somar_saldo(QStringLiteral("Corretora"), 40, QStringLiteral("Outros"));

    EXPECT_DOUBLE_EQ(b().saldo_disponivel("Ana - Nubank"), 125);
    const auto nova = b().obter_saldo_por_nome(QStringLiteral("Corretora"));
    ASSERT_TRUE(nova.has_value());
    EXPECT_DOUBLE_EQ(nova->real("valor"), 40);
    EXPECT_EQ(nova->texto("tipo"), QStringLiteral("Outros"));
    EXPECT_EQ(nova->texto("titular_nome"), QString());
    EXPECT_EQ(nova->texto("banco_nome"), QString());
    EXPECT_EQ(contar("movimentacoes"), 1);  // only the creation of Ana - Nubank

    // The next opening gives the bank its name.
    reabrir();
    EXPECT_EQ(b().obter_saldo_por_nome(QStringLiteral("Corretora"))->texto("banco_nome"), QStringLiteral("Corretora"));

    // A building block: the caller's transaction decides.
    {
        // The transaction leaves scope without a commit, so both additions are rolled back: the
        // first account returns from 1125 to 125 and the new one never existed. somar_saldo must
        // therefore not commit by itself inside an outer transaction.
        db::Transacao t(conn());
        b().somar_saldo(QStringLiteral("Ana - Nubank"), 1000);
        b().somar_saldo(QStringLiteral("Outra"), 1000);
    }
    EXPECT_DOUBLE_EQ(b().saldo_disponivel("Ana - Nubank"), 125);
    EXPECT_FALSE(b().conta_existe(QStringLiteral("Outra")));
}

// ---------------------------------------------------------------- lists and search

TEST_F(ContasTeste, ListaPorTitularBancoENomeEResumoPorTitular) {
    // Created in an order unlike the expected one, so the list cannot pass by returning insertion
    // order.
    criar("bia", "Inter", "Banco", 1);
    criar("", "Caixa", "Banco", 2);
    criar("Ana", "nubank", "Banco", 3);
    criar("Ana", "Bradesco", "Empresa", 4);
    criar("", "", "Dinheiro físico", 5);

    // Sorted by holder, then by bank. An empty holder sorts first, which puts the two accounts
    // without one at the top.
    EXPECT_EQ(nomes(b().listar_saldos()),
              (QStringList{"Caixa", "Dinheiro físico", "Ana - Bradesco", "Ana - nubank", "bia - Inter"}));

    const auto resumo = b().resumo_saldos_por_titular();
    // Fatal, because the checks below index the groups.
    ASSERT_EQ(resumo.size(), 3u);
    EXPECT_EQ(resumo[0].titular, QStringLiteral("Sem titular"));
    // 2 + 5 from the two accounts without a holder, grouped under a label that is not stored in
    // any of them. Ana's group also gives 7, from 3 + 4.
    EXPECT_DOUBLE_EQ(resumo[0].total, 7);
    ASSERT_EQ(resumo[0].contas.size(), 2u);
    EXPECT_EQ(resumo[0].contas[1].banco, QStringLiteral("Dinheiro físico"));
    EXPECT_EQ(resumo[0].contas[1].tipo, QStringLiteral("Dinheiro físico"));
    EXPECT_EQ(resumo[1].titular, QStringLiteral("Ana"));
    EXPECT_DOUBLE_EQ(resumo[1].total, 7);
    // Within a group the accounts keep the list's order by bank, so the account created last for
    // Ana comes first.
    EXPECT_EQ(resumo[1].contas[0].banco, QStringLiteral("Bradesco"));
    EXPECT_DOUBLE_EQ(resumo[1].contas[0].valor, 4);
    EXPECT_EQ(resumo[2].titular, QStringLiteral("bia"));
}

TEST_F(ContasTeste, TitularesEBancosSemRepetirPeloTextoNormalizado) {
    // The two spellings of this holder differ by accent and case, so they make separate accounts,
    // yet they share one normalised text and must appear once in the lists.
    criar("Zé", "Nubank", "Banco", 0);
    criar("ze ", "Itaú", "Banco", 0);
    criar("Ana", "Nubánk", "Banco", 0);
    criar("Ana", "itau", "Banco", 0);
    criar("", "Caixa", "Banco", 0);

    // Ordered by the engine's lower case; the first of each normalised text stays.
    EXPECT_EQ(b().listar_titulares_contas(), (QStringList{"Ana", "ze"}));
    const QStringList todos = {"Caixa", "itau", "Nubank"};
    EXPECT_EQ(b().listar_bancos_contas(), todos);

    // Filtering by holder ignores case and outer spaces but not accents: " ze " gives only the
    // bank of "ze", not that of "Zé". An empty or unknown holder falls back to the full list of
    // banks instead of an empty one.
    const struct {
        const char* nome;
        const char* titular;
        QStringList bancos;
    } casos[] = {
        {"em ordem de cadastro, sem caixa", "ANA", {"Nubánk", "itau"}},
        {"titular com espaços", " ze ", {"Itaú"}},
        {"sem titular", "", todos},
        {"titular sem contas", "Carla", todos},
    };
    for (const auto& caso : casos)
        EXPECT_EQ(b().listar_bancos_por_titular(QString::fromUtf8(caso.titular)), caso.bancos) << caso.nome;
}

TEST_F(ContasTeste, BuscaOrdenaPorGruposEResolveTextoDigitado) {
    // With no accounts there is nothing to fall back on, so the answer is empty; once accounts
    // exist, unmatched text resolves to the first of them.
    EXPECT_EQ(b().resolver_nome_saldo(QStringLiteral("qualquer")), QString());

    criar("Carla", "Itaú", "Banco", 0);
    criar("Zeca", "Sobral", "Banco", 0);
    criar("Ana", "Bradesco", "Banco", 0);
    criar("Bruno", "Caixa", "Banco", 0);
    // An account whose name starts with the term while holder and bank do not.
    conn().executar(QStringLiteral("INSERT INTO saldos (nome, titular_nome, banco_nome, criado_em, atualizado_em) "
                                   "VALUES ('Brinde', 'Xavier', 'Poupança', 'x', 'x')"));

    // The term " BR " is trimmed and compared without case, and each account falls into the first
    // group that fits. Bruno's holder starts with it, Ana's bank does, Brinde's name does, Zeca's
    // bank has it in the middle, and Carla's account has it nowhere. Inside a group the order
    // follows the holder, so Brinde, held by Xavier, comes between Carla and Zeca when there is no
    // term.
    const struct {
        const char* nome;
        const char* busca;
        QStringList ordem;
    } casos[] = {
        {"titular, banco, nome, meio, resto", " BR ",
         {"Bruno - Caixa", "Ana - Bradesco", "Brinde", "Zeca - Sobral", "Carla - Itaú"}},
        {"sem acento acha o banco", "itau",
         {"Carla - Itaú", "Ana - Bradesco", "Bruno - Caixa", "Brinde", "Zeca - Sobral"}},
        {"sem busca", "",
         {"Ana - Bradesco", "Bruno - Caixa", "Carla - Itaú", "Brinde", "Zeca - Sobral"}},
    };
    for (const auto& caso : casos) {
        EXPECT_EQ(nomes(b().listar_saldos_ordenados(QString::fromUtf8(caso.busca))), caso.ordem) << caso.nome;
        // The card options must keep the same order as the account list for the same term.
        EXPECT_EQ(b().opcoes_contas_para_cartao(QString::fromUtf8(caso.busca)), caso.ordem) << caso.nome;
    }

    // Typed text is resolved to one account. An exact name is matched without case or outer
    // spaces, otherwise the first account of the search order is taken, even if nothing matches;
    // only blank text gives an empty answer.
    const struct {
        const char* nome;
        const char* texto;
        const char* conta;
    } resolver[] = {
        {"nome exato sem caixa nem acento", "  zeca - sobral ", "Zeca - Sobral"},
        {"nome que vence a ordem da busca", "brinde", "Brinde"},
        {"começo do titular", "Car", "Carla - Itaú"},
        {"nada parecido fica com o primeiro", "qwerty", "Ana - Bradesco"},
        {"vazio", "   ", ""},
    };
    for (const auto& caso : resolver)
        EXPECT_EQ(b().resolver_nome_saldo(QString::fromUtf8(caso.texto)), QString::fromUtf8(caso.conta)) << caso.nome;

    // Unlike the resolver, this check is exact: a different case is a different name, and an empty
    // name never exists.
    EXPECT_TRUE(b().conta_existe(QStringLiteral("Brinde")));
    EXPECT_FALSE(b().conta_existe(QStringLiteral("brinde")));
    EXPECT_FALSE(b().conta_existe(QString()));
}
