// What the import screen computes, without a window: the analysis of several
// files, its texts and rows, the card groups and their status rule, the
// statement's variation and account, and the recording of a confirmation.
#include "ui/screens/importacao_logica.h"
#include "store/apoio_banco.h"
#include "telas/importacao_apoio.h"

#include "common/valores.h"
#include "store/colunas_banco.h"

#include <gtest/gtest.h>

using namespace ourivel;
using namespace ourivel::teste;

namespace {

// A database with one account, one card and a stopped clock. Tests write small files, analyse
// them, confirm the analysis with the chosen card and account, and then read the tables to see
// what was recorded.
class LogicaImportacao : public BancoTeste {
protected:
    void SetUp() override {
        BancoTeste::SetUp();
        // Fixed so that results that depend on the day do not change; the history test expects
        // exactly this date and time.
        relogio::fixar(QDateTime(QDate(2026, 9, 1), QTime(10, 0, 0)));
        b().usuario_atual = QStringLiteral("Ana");
        // This account is later called "Ana - Nubank", person and bank joined, and starts with
        // 300. The expected balances below are counted from that amount.
        b().adicionar_saldo(QStringLiteral("Ana"), QStringLiteral("Nubank"), QStringLiteral("Banco"), 300);
        // The card is created without a name, and the name the store returns is kept. Tests
        // compare with that value instead of spelling it out.
        cartao = b().adicionar_cartao(QString(), 5000, 0, 0, QString(), QStringLiteral("8"),
                                      QStringLiteral("Ana - Nubank"), QStringLiteral("0113"));
    }

    // The file's name matters as much as its content: notices, errors and the history show it, and
    // one test makes a single file fail by its name.
    QString arquivo(const char* nome, const QByteArray& conteudo) {
        return escrever_arquivo(pasta_arquivos, QString::fromUtf8(nome), conteudo);
    }

    // The ledger entries an import wrote (creating the account wrote one too).
    qint64 contar_importadas() {
        return escalar(QStringLiteral("SELECT count(*) FROM movimentacoes WHERE importacao_id IS NOT NULL"))
            .toLongLong();
    }

    // The folder and the files in it are removed when the fixture is destroyed.
    QTemporaryDir pasta_arquivos;
    QString cartao;
};

}  // namespace

// One Nubank invoice, one Inter invoice and a PDF chosen together.
TEST_F(LogicaImportacao, VariosArquivosDeUmaVez) {
    const Analise a = analisar_arquivos(
        {arquivo_de_exemplo("nubank_csv/Nubank_2026-09-08.csv"),
         arquivo_de_exemplo("inter_fatura_csv/fatura-inter.csv"), arquivo("fatura.pdf", "%PDF-1.4\n")},
        b());
    // The PDF is not counted among the analysed files. It ends up in the list of unreadable ones
    // with its reason, and does not stop the other two.
    ASSERT_EQ(a.arquivos.size(), 2u);
    EXPECT_EQ(a.arquivos[0].fonte, QStringLiteral("nubank_csv"));
    EXPECT_EQ(a.arquivos[1].fonte, QStringLiteral("inter_fatura_csv"));
    EXPECT_EQ(a.ilegiveis, QStringList{QStringLiteral("fatura.pdf: Extensão '.pdf' não é aceita para este tipo de "
                                                      "importação (esperado: .csv, .xlsx).")});
    EXPECT_EQ(texto_arquivos_ignorados(a),
              QStringLiteral("Os seguintes arquivos foram ignorados:\n\n") + a.ilegiveis.front());
    // Groups are keyed by the digits found in the file. The empty key gathers the records whose
    // file names no card, and it needs a card chosen by the person like any other group.
    EXPECT_EQ(chaves_grupos_cartao(a), (QStringList{QString(), QStringLiteral("4821")}));
    EXPECT_EQ(legenda_grupo_cartao(QString()), QStringLiteral("Cartão não identificado no arquivo"));
    EXPECT_EQ(legenda_grupo_cartao(QStringLiteral("4821")), QStringLiteral("Como veio no arquivo: '4821'"));
    // Both files are card invoices. Their payments count as movements in the table, but not as
    // movements of a bank account.
    EXPECT_FALSE(tem_movimentos_de_conta(a));

    EXPECT_EQ(a.quantidade_lancamentos(), 18);
    // Nothing was imported before and the two files share no record, so the new ones equal the
    // total.
    EXPECT_EQ(a.quantidade_novos(), 18);
    // Each notice carries its file's name; an instalment above the first says
    // what becomes of the earlier ones.
    EXPECT_EQ(a.avisos.front(), QStringLiteral("Nubank_2026-09-08.csv: Linha 7: data '23/08/2026' não está em formato "
                                               "ISO, ignorada."));
    EXPECT_TRUE(
        a.avisos.contains(QStringLiteral("Nubank_2026-09-08.csv: 'Curso' (2/12): a parcela 1 não está neste "
                                         "arquivo e será lançada como estimada (como paga, se já venceu).")));
    EXPECT_TRUE(
        a.avisos.contains(QStringLiteral("fatura-inter.csv: 'Loja Ltda X' (2/10): a parcela 1 não está neste "
                                         "arquivo e será lançada como estimada (como paga, se já venceu).")));
    const QString avisos = texto_avisos(a);
    // The number in parentheses counts all the notices, including those cut from the text.
    EXPECT_TRUE(avisos.startsWith(QStringLiteral("Avisos (%1): Nubank_2026-09-08.csv: Linha 7").arg(a.avisos.size())));
    EXPECT_TRUE(avisos.endsWith(QStringLiteral(" ...")));
    // Five separators mean six notices are shown; the rest is replaced by the three dots.
    EXPECT_EQ(avisos.count(QStringLiteral(" | ")), 5);

    const std::vector<LinhaLancamento> linhas = linhas_lancamentos(a);
    ASSERT_EQ(linhas.size(), 18u);
    EXPECT_EQ(linhas[0].data, QStringLiteral("23/08/2026"));
    EXPECT_EQ(linhas[0].descricao, QStringLiteral("Padaria Estrela"));
    EXPECT_EQ(linhas[0].valor, QStringLiteral("R$ 120,50"));
    // A dash stands for a missing card or instalment, so the cell is not left blank.
    EXPECT_EQ(linhas[0].cartao, QStringLiteral("-"));
    EXPECT_EQ(linhas[0].parcela, QStringLiteral("-"));
    EXPECT_EQ(linhas[0].tipo, QStringLiteral("Despesa"));
    EXPECT_EQ(linhas[0].status, QStringLiteral("Novo"));
    // A payment is shown in the table with its own type and is not taken for an expense.
    EXPECT_EQ(linhas[1].tipo, QStringLiteral("Pagamento/Movimentação"));
    EXPECT_EQ(linhas[2].parcela, QStringLiteral("2/3"));
    EXPECT_EQ(linhas[12].cartao, QStringLiteral("4821"));
}

TEST_F(LogicaImportacao, TextosDoResumoEDoRotulo) {
    // Three cases: no file gives a fixed text, one file gives its name without the folder, and
    // more than one gives just the count.
    EXPECT_EQ(texto_arquivos_escolhidos({}), QStringLiteral("Nenhum arquivo selecionado."));
    EXPECT_EQ(texto_arquivos_escolhidos({QStringLiteral("/a/b/Nubank_2026-09-08.csv")}),
              QStringLiteral("Nubank_2026-09-08.csv"));
    EXPECT_EQ(texto_arquivos_escolhidos({QStringLiteral("a.csv"), QStringLiteral("b.csv"), QStringLiteral("c.csv")}),
              QStringLiteral("3 arquivos selecionados"));

    const QString fatura = arquivo("Nubank_2026-09-08.csv", fatura_nubank_pequena());
    Analise a = analisar_arquivos({fatura}, b());
    // The sum takes the two purchases, 120,50 + 250,00 = 370,50. The payment of 500,00 and the
    // refund of 20,50 are counted among the four records but stay out of the sum.
    EXPECT_EQ(texto_resumo(a),
              QStringLiteral("1 arquivo(s) analisado(s)  |  4 lançamento(s) encontrado(s)  |  4 novo(s)  "
                             "|  0 já importado(s) antes (serão ignorados)  |  Soma dos novos "
                             "(despesas): R$ 370,50"));
    // An analysis without files gets a hint on what to choose, not a line of zeros.
    EXPECT_EQ(texto_resumo(Analise{}),
              QStringLiteral("Nenhum arquivo foi reconhecido -- escolha uma fatura ou um extrato em CSV ou Excel."));
    EXPECT_EQ(texto_avisos(Analise{}), QString());
}

TEST_F(LogicaImportacao, RegraDoEstadoDoCartao) {
    // The rule receives the lookup as a function, so it can be checked here against a single known
    // name without asking the store.
    const auto existe = [&](const QString& n) { return n == cartao; };
    // The rows follow the order of the checks. Digits come first, so a valid card with missing
    // digits still asks for the digits; then a card has to be chosen; last, the chosen one has to
    // exist. Spaces around the digits are accepted, and the option to create a card does not count
    // as a choice.
    struct {
        const char* nome;
        QString digitos;
        QString escolhido;
        QString texto;
        bool resolvido;
    } casos[] = {
        {"sem dígitos", QString(), cartao, QStringLiteral("Preencha os 4 últimos dígitos"), false},
        {"três dígitos", QStringLiteral("113"), cartao, QStringLiteral("Preencha os 4 últimos dígitos"), false},
        {"letras", QStringLiteral("01a3"), cartao, QStringLiteral("Preencha os 4 últimos dígitos"), false},
        {"sem cartão", QStringLiteral("0113"), QString(), QStringLiteral("Escolha o cartão (ou crie um novo)"), false},
        {"opção de criar", QStringLiteral("0113"), OPCAO_CRIAR_CARTAO,
         QStringLiteral("Escolha o cartão (ou crie um novo)"), false},
        {"cartão sumiu", QStringLiteral("0113"), QStringLiteral("Outro"),
         QStringLiteral("Cartão não encontrado -- escolha outro"), false},
        {"resolvido", QStringLiteral(" 0113 "), cartao, QStringLiteral("OK"), true},
    };
    for (const auto& caso : casos) {
        const EstadoGrupoCartao e = avaliar_grupo_cartao(caso.digitos, caso.escolhido, existe);
        EXPECT_EQ(e.texto, caso.texto) << caso.nome;
        EXPECT_EQ(e.resolvido, caso.resolvido) << caso.nome;
        // The card's name is filled in when the group is resolved and stays empty otherwise, so a
        // caller cannot pick up a half-checked choice.
        EXPECT_EQ(e.cartao, caso.resolvido ? cartao : QString()) << caso.nome;
    }
}

// A record of a file recorded before is shown as imported and left out; a
// record repeated by a later file of the same choice is recorded once.
TEST_F(LogicaImportacao, DuplicadosEArquivosQueSeSobrepoem) {
    const QString julho = arquivo("NU_julho.csv", extrato_nubank_pequeno());
    // The second file repeats the records a1 to a3 and adds a4 and a5, which differ in nothing but
    // their identifiers.
    const QString agosto = arquivo("NU_agosto.csv", QByteArray(extrato_nubank_pequeno()) +
                                                        "25/08/2026,-40.00,a4,Débito em conta\n"
                                                        "25/08/2026,-40.00,a5,Débito em conta\n");
    // The choices pair a group's key with a card, here the empty key, and name the account that
    // receives the statement's movements.
    const EscolhasImportacao escolhas{{{QString(), cartao}}, QStringLiteral("Ana - Nubank")};

    Analise a = analisar_arquivos({julho, agosto}, b());
    // Eight rows are listed, three from the first file and five from the second. Taking off the
    // three repeated ones leaves five new.
    EXPECT_EQ(a.quantidade_novos(), 5);
    const std::vector<LinhaLancamento> linhas = linhas_lancamentos(a);
    ASSERT_EQ(linhas.size(), 8u);
    // Row 3 is the first of the second file, the same a1 as row 0. The earlier file keeps the
    // record and the later one gives it up.
    EXPECT_EQ(linhas[3].status, QStringLiteral("Já está em outro arquivo escolhido (será ignorado)"));
    EXPECT_TRUE(linhas[3].ignorado);
    // Rows 3 to 5 are the repeated ones, so row 6 is a4.
    EXPECT_EQ(linhas[6].status, QStringLiteral("Novo"));
    EXPECT_TRUE(
        texto_resumo(a).contains(QStringLiteral("  |  3 repetido(s) de outro arquivo escolhido (serão "
                                                "ignorados)  |  ")));

    const ResultadoConfirmacao r = confirmar_importacao(b(), a, escolhas);
    EXPECT_TRUE(r.erros.isEmpty()) << r.erros.join(u'\n').toStdString();
    // The second file counts as recorded too, although three of its five records were left out.
    EXPECT_EQ(r.arquivos_gravados, 2);
    // Two identical debits inside one file are both real.
    EXPECT_EQ(contar_importadas(), 4);
    EXPECT_EQ(contar(QStringLiteral("despesas")), 1);
    // The purchase made by debit lowers the account as well, although it is stored as an expense:
    // 950 - 12 - 31,60 - 80 = 826,40.
    EXPECT_NEAR(r.variacao, 950 - 12 - 31.6 - 80, 1e-9);

    // Analysed again, every record is imported already.
    a = analisar_arquivos({julho, agosto}, b());
    // The analysis compares with what the database holds at that moment, so the files have to be
    // analysed again to notice the import just made.
    EXPECT_EQ(a.quantidade_novos(), 0);
    EXPECT_EQ(linhas_lancamentos(a)[0].status, QStringLiteral("Já importado antes (será ignorado)"));
    EXPECT_TRUE(texto_resumo(a).contains(QStringLiteral("0 novo(s)  |  4 já importado(s) antes")));
}

// When the earlier file fails, the later one records the keys they share.
TEST_F(LogicaImportacao, ArquivoQueFalhaNaoContaComoGravado) {
    const QString julho = arquivo("NU_julho.csv", extrato_nubank_pequeno());
    // Both files hold the same three records, so the analysis marks those of the second as
    // repeated. What gets recorded must therefore be decided during the confirmation, by what
    // really went in, and not by those marks.
    const QString agosto = arquivo("NU_agosto.csv", extrato_nubank_pequeno());
    const Analise a = analisar_arquivos({julho, agosto}, b());
    // The trigger refuses the row of the first file in the imports table, which makes that file
    // fail while the next one can still be recorded.
    conn().executar_script(
        QStringLiteral("CREATE TRIGGER so_agosto BEFORE INSERT ON importacoes WHEN NEW.arquivo_nome = 'NU_julho.csv' "
                       "BEGIN SELECT RAISE(ABORT, 'falha de teste'); END"));
    const ResultadoConfirmacao r =
        confirmar_importacao(b(), a, {{{QString(), cartao}}, QStringLiteral("Ana - Nubank")});
    ASSERT_EQ(r.erros.size(), 1);
    EXPECT_TRUE(r.erros.front().startsWith(QStringLiteral("NU_julho.csv: "))) << r.erros.front().toStdString();
    // A failure stays within its file: the error is listed under the file's name and the
    // confirmation goes on.
    EXPECT_EQ(r.arquivos_gravados, 1);
    // Only the recorded file is there for "Desfazer última importação".
    ASSERT_EQ(r.importacao_ids.size(), 1u);
    EXPECT_EQ(escalar(QStringLiteral("SELECT id FROM importacoes")).toLongLong(), r.importacao_ids.front());
    // The two movements a2 and a3, now from the second file; a1 is the expense in the message
    // below.
    EXPECT_EQ(contar_importadas(), 2);
    EXPECT_EQ(escalar(QStringLiteral("SELECT arquivo_nome FROM importacoes")).toString(),
              QStringLiteral("NU_agosto.csv"));

    // An empty balance text adds no paragraph, so the list of failed files comes right after the
    // counts.
    const QString msg = mensagem_conclusao(r, QString());
    EXPECT_TRUE(
        msg.startsWith(QStringLiteral("1 despesa(s) e 2 movimentação(ões) gravadas, de 1 arquivo(s).\n\nAlguns "
                                      "arquivos NÃO foram gravados:\nNU_julho.csv: ")))
        << msg.toStdString();
}

TEST_F(LogicaImportacao, CartoesEContaDoExtratoNaGravacao) {
    const QString fatura = arquivo("Nubank_2026-09-08.csv", fatura_nubank_pequena());
    const QString extrato = arquivo("NU_agosto.csv", extrato_nubank_pequeno());
    const Analise a = analisar_arquivos({fatura, extrato}, b());
    EXPECT_TRUE(tem_movimentos_de_conta(a));
    EXPECT_TRUE(tem_movimentos_de_conta(a, true));
    // 950 - 12 - 31,60 = 906,40.
    EXPECT_NEAR(variacao_saldo(a), 950 - 12 - 31.6, 1e-9);  // the invoice's credits are the card's

    const ResultadoConfirmacao r =
        confirmar_importacao(b(), a, {{{QString(), cartao}}, QStringLiteral("Ana - Nubank")});
    EXPECT_EQ(r.importacao_ids.size(), 2u);
    // The bakery, the course instalment and the debit purchase of the statement. The four
    // movements are the invoice's payment and refund plus the statement's a2 and a3.
    EXPECT_EQ(r.despesas, 3);
    EXPECT_EQ(r.movimentacoes, 4);
    // The file brings instalment 3 of 10, so 1 and 2 before it and 4 to 10 after it are projected:
    // 2 + 7 = 9.
    EXPECT_EQ(r.estimadas, 9);
    // The 3 recorded expenses plus the 9 projected ones. The debit purchase names no card, so it
    // falls under the empty key and goes to the chosen card too.
    EXPECT_EQ(escalar(QStringLiteral("SELECT count(*) FROM despesas WHERE cartao_nome = ?"), {cartao}).toLongLong(),
              12);
    // The sign decides the direction: money coming in goes from outside to the account, and the
    // negative amount checked next goes the other way.
    EXPECT_EQ(
        escalar(QStringLiteral("SELECT origem || '>' || destino FROM movimentacoes WHERE valor = 950")).toString(),
        QStringLiteral("Externo>Ana - Nubank"));
    EXPECT_EQ(
        escalar(QStringLiteral("SELECT origem || '>' || destino FROM movimentacoes WHERE valor = -12")).toString(),
        QStringLiteral("Ana - Nubank>Externo"));
    // Invoice credits keep no account: they reach the card.
    EXPECT_EQ(
        escalar(QStringLiteral("SELECT origem || '>' || destino FROM movimentacoes WHERE valor = -500")).toString(),
        QStringLiteral(">"));
    // The paid part equals the refund of 20,50, so the purchase of 120,50 stays open for the rest.
    EXPECT_DOUBLE_EQ(
        escalar(QStringLiteral("SELECT valor_pago FROM despesas WHERE nome = 'Padaria Estrela'")).toDouble(), 20.5);

    // Recording and updating the balance are two steps: the confirmation returns the variation,
    // and the second call applies it and returns the sentence for the message. 300 + 906,40 gives
    // the 1.206,40 below; applying it twice would count the statement twice.
    const QString msg = mensagem_conclusao(r, atualizar_saldo_extrato(b(), QStringLiteral("Ana - Nubank"), r.variacao));
    EXPECT_EQ(msg, QStringLiteral("3 despesa(s) e 4 movimentação(ões) gravadas, de 2 arquivo(s).\n\n"
                                  "9 parcela(s) que faltavam no arquivo (anteriores e futuras) foram projetadas "
                                  "automaticamente (datas mensais a partir da parcela da fatura).\n\n"
                                  "Saldo de \"Ana - Nubank\" atualizado para R$ 1.206,40.\n\n"
                                  "Se algo estiver errado, use \"Desfazer última importação\" logo abaixo (desfaz "
                                  "todos os arquivos desta confirmação)."));
}

TEST_F(LogicaImportacao, SaldoNuncaFicaNegativoEFalhaViraTexto) {
    // 300 - 500 would be -200, and the balance stops at zero.
    EXPECT_EQ(atualizar_saldo_extrato(b(), QStringLiteral("Ana - Nubank"), -500),
              QStringLiteral("Saldo de \"Ana - Nubank\" atualizado para R$ 0,00."));
    EXPECT_DOUBLE_EQ(b().saldo_disponivel(QStringLiteral("Ana - Nubank")), 0);
    // An unknown account comes back as a sentence for the final message, not as an exception: the
    // records are already in by then.
    EXPECT_EQ(atualizar_saldo_extrato(b(), QStringLiteral("Sumida"), 10),
              QStringLiteral("Não consegui atualizar o saldo da conta automaticamente: Conta/saldo não encontrado."));
}

TEST_F(LogicaImportacao, PerguntaNomeiaAConta) {
    const Analise vazia;
    // Naming the account lets the person notice a wrong choice before anything is written. Without
    // an account the sentence is dropped, as the second case shows.
    EXPECT_EQ(pergunta_confirmar(vazia, QStringLiteral("Ana - Nubank")),
              QStringLiteral("Vai gravar 0 lançamento(s) novo(s), de 0 arquivo(s). As movimentações do extrato vão "
                             "para a conta \"Ana - Nubank\". Dá pra desfazer logo em seguida se algo estiver errado. "
                             "Continuar?"));
    EXPECT_EQ(pergunta_confirmar(vazia, QString()),
              QStringLiteral("Vai gravar 0 lançamento(s) novo(s), de 0 arquivo(s). Dá pra desfazer logo em seguida se "
                             "algo estiver errado. Continuar?"));
}

TEST_F(LogicaImportacao, HistoricoEPerguntas) {
    const QString fatura = arquivo("Nubank_2026-09-08.csv", fatura_nubank_pequena());
    // An invoice alone needs no account, so the account is left empty.
    const ResultadoConfirmacao r =
        confirmar_importacao(b(), analisar_arquivos({fatura}, b()), {{{QString(), cartao}}, QString()});
    b().desfazer_importacao(r.importacao_ids.front());
    const std::vector<LinhaHistoricoImportacao> h = linhas_historico(b().listar_importacoes());
    // Undoing removes the entries but keeps the line in the history, marked as undone.
    ASSERT_EQ(h.size(), 1u);
    EXPECT_EQ(h[0].quando, QStringLiteral("2026-09-01 10:00"));
    EXPECT_EQ(h[0].formato, QStringLiteral("nubank_csv"));
    EXPECT_EQ(h[0].arquivo, QStringLiteral("Nubank_2026-09-08.csv"));
    // The counts are those of the moment of recording, and undoing does not bring them to zero.
    // The projected instalments are not included: the file itself brought two expenses.
    EXPECT_EQ(h[0].despesas, 2);
    EXPECT_EQ(h[0].movimentacoes, 2);
    EXPECT_TRUE(h[0].desfeita);

    // With one file the text gives no number; from the plural case on it says how many files the
    // last confirmation had.
    EXPECT_EQ(pergunta_desfazer_ultima(1),
              QStringLiteral("Isso remove todos os lançamentos gravados pela última confirmação. Se atualizou uma "
                             "parcela futura que já estava projetada, ela também será removida. Continuar?"));
    EXPECT_TRUE(pergunta_desfazer_ultima(3).startsWith(
        QStringLiteral("Isso remove todos os lançamentos gravados pelos 3 arquivo(s) da última confirmação. Se")));
    // With true, the question speaks of the list entry alone. With false it also warns that the
    // entries will be deleted.
    EXPECT_EQ(pergunta_excluir_historico(true),
              QStringLiteral("Isso remove essa importação da lista de histórico. Continuar?"));
    EXPECT_EQ(pergunta_excluir_historico(false),
              QStringLiteral("Isso remove essa importação da lista de histórico e apaga os lançamentos "
                             "(despesas/movimentações) que ela gravou. Continuar?"));
}
