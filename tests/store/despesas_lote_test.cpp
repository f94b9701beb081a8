// The sheet's bulk changes: the same rows and ids as the one-at-a-time
// operations, and a refusal that writes nothing when another window has
// renumbered or replaced a row meanwhile.

#include "store/despesas_apoio.h"

#include <QFile>
#include <QStringList>

#include <algorithm>

namespace ourivel::teste {
namespace {

const QString MSG_LINHA_MUDOU =
    QStringLiteral("Essa linha mudou em outra janela. A lista foi recarregada; escolha de novo.");

using Impressoes = std::vector<Banco::ImpressaoDespesa>;

// A household: plain bills, recurring ones in every status (the recurring "Não
// vou pagar" spawns its next occurrence, id 8), a partly paid one, one without
// due date and two purchases of one invoice (ids 9 and 10), created a minute
// apart so that their creation moments differ.
void preencher(Banco& b) {
    b.usuario_atual = QStringLiteral("Ana");
    b.adicionar_saldo(QStringLiteral("Ana"), QStringLiteral("Nubank"), QStringLiteral("Banco"), 3000);
    struct {
        const char* nome;
        const char* venc;
        const char* status;
        double total;
        int permanente;
        double pago;
        const char* cartao;
    } linhas[] = {
        {"Aluguel", "2026-05-31", "Pendente", 1500, 1, 0, ""},
        {"Luz", "2026-06-10", "Pendente", 200, 0, 0, ""},
        {"Internet", "2026-06-15", "Pago no Dinheiro", 120, 1, 120, ""},
        {"Mercado", "2026-06-12", "Pendente", 300, 0, 50, ""},
        {"Escola", "2026-06-05", "Pago no Cartão", 900, 1, 900, ""},
        {"IPTU", "", "Pendente", 400, 0, 0, ""},
        {"Academia", "2026-06-20", "Não vou pagar", 90, 1, 0, ""},
        {"Farmácia", "2026-07-14", "Pendente", 80, 0, 0, "Ana - Nubank - Físico"},
        {"Livraria", "2026-07-14", "Pendente", 60, 0, 0, "Ana - Nubank - Virtual"},
        {"Condomínio", "2026-07-10", "Pendente", 700, 1, 0, ""},
    };
    int minuto = 0;
    for (const auto& l : linhas) {
        relogio::fixar(momento_padrao().addSecs(60 * minuto++));
        b.adicionar_despesa(QString::fromUtf8(l.nome), QStringLiteral("Boleto"), l.total, l.pago,
                            QString::fromUtf8(l.venc), QString::fromUtf8(l.status), QStringLiteral("Média"), 0,
                            QString::fromUtf8(l.cartao), l.permanente);
    }
    relogio::fixar(momento_padrao().addSecs(3600));
}

// Everything the changes may touch, as text: every column of every expense in
// id order, the next id the engine hands out, and the day's totals.
QStringList estado(Banco& b) {
    db::Conexao& c = AcessoDiretoBanco::conexao(b);
    QStringList r;
    for (const char* sql :
         {"SELECT * FROM despesas ORDER BY id", "SELECT * FROM sqlite_sequence WHERE name = 'despesas'",
          "SELECT * FROM historico ORDER BY data"}) {
        for (const db::Linha& l : c.consultar(QString::fromLatin1(sql))) {
            QStringList campos;
            for (const QString& coluna : l.colunas())
                campos << coluna + u'=' + (l.nulo(coluna) ? QStringLiteral("NULL") : l.texto(coluna));
            r << campos.join(QLatin1Char('|'));
        }
    }
    return r;
}

Impressoes impressoes(Banco& b, const std::vector<qint64>& ids) {
    Impressoes r;
    for (qint64 id : ids) {
        const std::optional<db::Linha> l = b.obter_despesa(id);
        if (!l) {
            ADD_FAILURE() << "despesa " << id;
            continue;
        }
        r.push_back({id, l->texto(QStringLiteral("criado_em")), l->texto(QStringLiteral("nome"))});
    }
    return r;
}

class LoteTeste : public PastaTeste {
protected:
    // Each store is a copy of one household file, written once: a commit per
    // operation makes building it again for every case slow.
    std::unique_ptr<Banco> nova_loja(const QString& nome) {
        const QString modelo = pasta() + QStringLiteral("/modelo.db");
        if (!QFile::exists(modelo)) {
            Banco b(modelo);
            preencher(b);
        }
        const QString caminho = pasta() + u'/' + nome;
        EXPECT_TRUE(QFile::copy(modelo, caminho)) << qPrintable(nome);
        auto b = std::make_unique<Banco>(caminho);
        b->usuario_atual = QStringLiteral("Ana");
        return b;
    }
};

TEST_F(LoteTeste, MesmasLinhasEIdsQueUmaAUma) {
    struct {
        const char* nome;
        std::vector<qint64> ids;  // in the order the person chose them
        std::function<void(Banco&, const std::vector<qint64>&)> uma_a_uma;
        std::function<void(Banco&, const Impressoes&)> em_lote;
    } casos[] = {
        {"não vou pagar, recorrentes fora de ordem",
         {11, 1, 2, 3},
         [](Banco& b, const auto& ids) { b.definir_status_varias(ids, QStringLiteral("Não vou pagar")); },
         [](Banco& b, const auto& l) { b.definir_status_linhas(l, QStringLiteral("Não vou pagar")); }},
        {"pago no dinheiro, com parcial e sem data",
         {2, 4, 6, 8},
         [](Banco& b, const auto& ids) { b.definir_status_varias(ids, QStringLiteral("Pago no Dinheiro")); },
         [](Banco& b, const auto& l) { b.definir_status_linhas(l, QStringLiteral("Pago no Dinheiro")); }},
        {"de volta a pendente",
         {3, 5, 7},
         [](Banco& b, const auto& ids) { b.definir_status_varias(ids, QStringLiteral("Pendente")); },
         [](Banco& b, const auto& l) { b.definir_status_linhas(l, QStringLiteral("Pendente")); }},
        {"marcar OK: pagas recorrentes geram a próxima",
         {5, 3, 1, 2, 5},
         [](Banco& b, const auto& ids) { b.definir_ok_varias(ids, true); },
         [](Banco& b, const auto& l) { b.definir_ok_linhas(l, true); }},
        {"desmarcar OK",
         {3, 4},
         [](Banco& b, const auto& ids) { b.definir_ok_varias(ids, false); },
         [](Banco& b, const auto& l) { b.definir_ok_linhas(l, false); }},
        {"adiar um mês",
         {1, 4, 6, 7},
         [](Banco& b, const auto& ids) { b.adiar_despesas_um_mes(ids); },
         [](Banco& b, const auto& l) { b.adiar_linhas_um_mes(l); }},
        {"copiar para o próximo mês",
         {2, 11, 5, 9},
         [](Banco& b, const auto& ids) {
             for (qint64 id : ids) b.copiar_despesa(id);
         },
         [](Banco& b, const auto& l) { b.copiar_linhas(l); }},
        {"excluir do meio, a fatura e a última",
         {2, 9, 10, 5, 11},
         [](Banco& b, std::vector<qint64> ids) {
             std::sort(ids.rbegin(), ids.rend());
             for (qint64 id : ids) b.excluir_despesa(id);
         },
         [](Banco& b, const auto& l) { b.excluir_linhas(l); }},
        {"excluir tudo",
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11},
         [](Banco& b, std::vector<qint64> ids) {
             std::sort(ids.rbegin(), ids.rend());
             for (qint64 id : ids) b.excluir_despesa(id);
         },
         [](Banco& b, const auto& l) { b.excluir_linhas(l); }},
    };
    int n = 0;
    for (const auto& caso : casos) {
        const QString sufixo = QString::number(n++) + QStringLiteral(".db");
        std::unique_ptr<Banco> uma = nova_loja(QStringLiteral("uma_") + sufixo);
        std::unique_ptr<Banco> lote = nova_loja(QStringLiteral("lote_") + sufixo);
        ASSERT_EQ(estado(*uma), estado(*lote)) << caso.nome;
        const QStringList antes = estado(*lote);

        std::vector<qint64> distintos;
        for (qint64 id : caso.ids)
            if (std::find(distintos.begin(), distintos.end(), id) == distintos.end()) distintos.push_back(id);
        caso.uma_a_uma(*uma, distintos);
        caso.em_lote(*lote, impressoes(*lote, caso.ids));

        const QStringList depois = estado(*lote);
        EXPECT_NE(depois, antes) << caso.nome;
        EXPECT_EQ(depois, estado(*uma)) << caso.nome;
        // The next expense created gets the same id in both.
        EXPECT_EQ(uma->adicionar_despesa(QStringLiteral("Nova"), QStringLiteral("Boleto"), 10, 0, QString()),
                  lote->adicionar_despesa(QStringLiteral("Nova"), QStringLiteral("Boleto"), 10, 0, QString()))
            << caso.nome;
    }
}

TEST_F(LoteTeste, CopiaRecusadaGuardaAsAnterioresEDizPorque) {
    std::unique_ptr<Banco> b = nova_loja(QStringLiteral("copia.db"));
    // An older version could store an expense without amount, which cannot be copied.
    AcessoDiretoBanco::conexao(*b).executar(QStringLiteral("UPDATE despesas SET valor_total = 0 WHERE id = 4"));
    espera_erro(
        [&] {
            b->copiar_linhas(impressoes(*b, {2, 4, 6}));
        },
        QStringLiteral("Digite o valor total."), "valor zero");
    EXPECT_EQ(AcessoDiretoBanco::conexao(*b).escalar(QStringLiteral("SELECT count(*) FROM despesas")).toLongLong(), 12);
    EXPECT_EQ(b->obter_despesa(12)->texto(QStringLiteral("nome")), QStringLiteral("Luz"));
}

// Two windows on one file: the second still shows the rows as they were when
// the first deleted one of them.
TEST_F(LoteTeste, LinhaMudadaEmOutraJanelaRecusaTudoSemGravar) {
    const QString arquivo = QStringLiteral("_duas_janelas.db");
    struct {
        const char* nome;
        std::function<void(Banco&, const Impressoes&)> acao;
    } casos[] = {
        {"status", [](Banco& b, const auto& l) { b.definir_status_linhas(l, QStringLiteral("Não vou pagar")); }},
        {"ok", [](Banco& b, const auto& l) { b.definir_ok_linhas(l, true); }},
        {"adiar", [](Banco& b, const auto& l) { b.adiar_linhas_um_mes(l); }},
        {"copiar", [](Banco& b, const auto& l) { b.copiar_linhas(l); }},
        {"excluir", [](Banco& b, const auto& l) { b.excluir_linhas(l); }},
    };
    int n = 0;
    for (const auto& caso : casos) {
        const QString nome = QString::number(n++) + arquivo;
        std::unique_ptr<Banco> primeira = nova_loja(nome);
        Banco segunda(pasta() + u'/' + nome);
        // What the second window read: rows 1 and 3 by name, and the invoice
        // purchases 9 and 10 by creation moment alone.
        Impressoes lidas = impressoes(segunda, {1, 3, 9, 10});
        lidas[2].nome.clear();
        lidas[3].nome.clear();

        primeira->excluir_despesa(2);  // 3 now names Mercado, 9 and 10 the rows after the purchases
        // As if Mercado had been created in the same second as Internet: only
        // the name tells them apart.
        AcessoDiretoBanco::conexao(*primeira).executar(QStringLiteral("UPDATE despesas SET criado_em = ? WHERE id = 3"),
                                                       {lidas[1].criado_em});
        const QStringList antes = estado(segunda);
        espera_erro([&] { caso.acao(segunda, {lidas[0], lidas[1]}); }, MSG_LINHA_MUDOU, caso.nome);
        espera_erro([&] { caso.acao(segunda, {lidas[0], lidas[2], lidas[3]}); }, MSG_LINHA_MUDOU, caso.nome);
        EXPECT_EQ(estado(segunda), antes) << caso.nome;

        // Row 1 keeps its id and name but is another expense: it was created at another moment.
        AcessoDiretoBanco::conexao(*primeira).executar(
            QStringLiteral("UPDATE despesas SET criado_em = '2026-06-21T08:00:00' WHERE id = 1"));
        const QStringList antes_troca = estado(segunda);
        espera_erro([&] { caso.acao(segunda, {lidas[0]}); }, MSG_LINHA_MUDOU, caso.nome);
        EXPECT_EQ(estado(segunda), antes_troca) << caso.nome;
    }
}

TEST_F(LoteTeste, IdsQueNaoExistemMaisSaoRecusados) {
    std::unique_ptr<Banco> b = nova_loja(QStringLiteral("inexistente.db"));
    Impressoes l = impressoes(*b, {11});
    l[0].id = 12;
    espera_erro([&] { b->excluir_linhas(l); }, MSG_LINHA_MUDOU, "id acima do último");
    EXPECT_EQ(AcessoDiretoBanco::conexao(*b).escalar(QStringLiteral("SELECT count(*) FROM despesas")).toLongLong(), 11);
}

}  // namespace
}  // namespace ourivel::teste
