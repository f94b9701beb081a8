// The import screen inside the main window, driven as a person would: files
// chosen through the dialog service, digits typed, cards picked or created,
// the statement's account typed, confirmation, undo and the history's
// buttons; bad files leave the store as it was.
#include "store/colunas_banco.h"
#include "telas/despesa_cartao_apoio.h"
#include "telas/importacao_apoio.h"
#include "ui/screens/dialogo_cartao.h"
#include "ui/screens/importacao_logica.h"
#include "ui/screens/tela_importacao.h"

using namespace ourivel;
using namespace ourivel::teste;

namespace {

// Fixture for the import screen tests. SetUp stops the clock and registers one account, holding
// 300, and one card whose digits are 0113; abrir_tela then enters the screen through the menu and
// stores it in tela, which most of the other helpers read. A test queues file lists and yes/no
// answers in the fake dialog service before the click that consumes them, then checks three
// places: the widgets, the messages the service recorded and the database itself. Taking estado
// before an action and comparing it afterwards proves that a refused import wrote nothing.
class TelaDeImportacao : public JanelaDeDialogos {
protected:
    // The base SetUp must come first, because db() and app are used right after it or by the
    // helpers. The values here reappear in the expectations: the stopped clock gives the history's
    // "2026-09-01 10:00", and the balance of 300 is the base of the final 1206,40 in the statement
    // test.
    void SetUp() override {
        JanelaDeDialogos::SetUp();
        relogio::fixar(QDateTime(QDate(2026, 9, 1), QTime(10, 0)));
        db().adicionar_saldo(QStringLiteral("Ana"), QStringLiteral("Nubank"), QStringLiteral("Banco"), 300);
        nubank = db().adicionar_cartao(QString(), 5000, 0, 0, QStringLiteral("1"), QStringLiteral("8"),
                                       QStringLiteral("Ana - Nubank"), QStringLiteral("0113"));
    }

    // Uses EXPECT rather than ASSERT because gtest's ASSERT macros return without a value and so
    // only compile in void functions. The result may therefore be null, which is why tests wrap
    // the call in ASSERT_TRUE. Call it before any helper that goes through tela.
    TelaImportacao* abrir_tela() {
        QPushButton* entrada = app->findChild<QPushButton*>(QStringLiteral("menu_Importar fatura"));
        EXPECT_TRUE(entrada && entrada->isEnabled()) << "the screen turns its menu entry on";
        if (entrada) QTest::mouseClick(entrada, Qt::LeftButton);
        tela = app->findChild<TelaImportacao*>(QStringLiteral("tela_importacao"));
        EXPECT_TRUE(tela);
        return tela;
    }

    // "Escolher arquivo(s)" answered with these files.
    void escolher_arquivos(const QStringList& caminhos) {
        // The answer has to be waiting before the click, since the screen asks the dialog service
        // for files while it handles that click.
        servicos.dialogos->listas_de_arquivos.push_back(caminhos);
        clicar(tela, "botao_escolher_arquivos");
    }

    // Writes the file into the temporary folder and returns its path. It does not touch tela, so
    // files can be prepared before the screen is opened. The name matters: the screen, the
    // warnings and the history all show it.
    QString arquivo(const char* nome, const QByteArray& conteudo) {
        return escrever_arquivo(pasta_arquivos, QString::fromUtf8(nome), conteudo);
    }

    // These helpers look the widget up by object name on each call instead of keeping a pointer,
    // so they read whatever the screen holds at that moment, also after a new analysis.
    QString texto(const char* nome) { return campo<QLabel>(tela, nome)->text(); }
    QPushButton* botao(const char* nome) { return campo<QPushButton>(tela, nome); }
    QAbstractItemModel* lancamentos() { return campo<QTableView>(tela, "tabela_lancamentos")->model(); }
    QAbstractItemModel* historico() { return campo<QTableView>(tela, "tabela_importacoes")->model(); }

    // Everything an import may write, as one text.
    QString estado() {
        // Flattens every column of every row of the six tables, closing each value with '|' and
        // each row with a line break. The queries have no ORDER BY, so the text is only good for
        // comparing two moments of the same database, not for matching against a literal. A table
        // that imports start writing to must be added to this list, or the "nothing changed"
        // checks will not see it.
        QString s;
        for (const char* t : {"despesas", "movimentacoes", "importacoes", "cartoes", "saldos", "investimentos"})
            for (const db::Linha& l :
                 AcessoDiretoBanco::conexao(db()).consultar(QStringLiteral("SELECT * FROM ") + QLatin1String(t))) {
                for (const QString& c : l.colunas()) s += l.texto(c) + u'|';
                s += u'\n';
            }
        return s;
    }

    // Returns copies of the messages recorded from position inicio on. A test notes the size of
    // the list before a click and passes it here to get just that click's messages, in order. The
    // min keeps the start iterator within range, so a position beyond the end gives an empty list.
    std::vector<MensagemMostrada> mostradas_desde(size_t inicio) const {
        const auto& m = servicos.dialogos->mostradas;
        return {m.begin() + static_cast<std::ptrdiff_t>(std::min(inicio, m.size())), m.end()};
    }

    // The ledger entries an import wrote (creating the account wrote one too).
    qint64 movimentos_importados() {
        return ler(QStringLiteral("SELECT count(*) FROM movimentacoes WHERE importacao_id IS NOT NULL")).toLongLong();
    }

    // QTemporaryDir deletes the folder when the fixture is destroyed, so each test starts with no
    // files from another.
    QTemporaryDir pasta_arquivos;
    // The name returned by adicionar_cartao. It is both the text shown in the card boxes and the
    // value looked up in despesas.cartao_nome.
    QString nubank;
    // Null until abrir_tela finds the screen. It is not owned here: the screen is a descendant of
    // app.
    TelaImportacao* tela = nullptr;
};

}  // namespace

// A Nubank invoice from the file chooser to the store and back out by undo.
TEST_F(TelaDeImportacao, FaturaNubankGravadaEDesfeita) {
    ASSERT_TRUE(abrir_tela());
    EXPECT_EQ(texto("rotulo_arquivos"), QStringLiteral("Nenhum arquivo selecionado."));
    EXPECT_EQ(texto("resumo_importacao"), QStringLiteral("Escolha um arquivo para começar."));
    EXPECT_FALSE(botao("botao_confirmar_importacao")->isEnabled());
    EXPECT_FALSE(botao("botao_desfazer_ultima")->isEnabled());
    // isHidden reports whether the widget itself was hidden, whereas isVisible would also depend
    // on its parents being shown.
    EXPECT_FALSE(campo<QWidget>(tela, "painel_cartoes")->isHidden());
    EXPECT_TRUE(campo<QWidget>(tela, "painel_extrato")->isHidden());
    // The workbook re-import has a button of its own.
    EXPECT_EQ(botao("botao_planilha_ourivel")->text(), QStringLiteral("Importar planilha Ourivel (.xlsx)"));

    const QString caminho = arquivo("Nubank_2026-09-08.csv", fatura_nubank_pequena());
    escolher_arquivos({caminho});
    EXPECT_EQ(texto("rotulo_arquivos"), QStringLiteral("Nubank_2026-09-08.csv"));
    // Four records are read from the file, and the projected instalments are not among them: they
    // only appear in the store after confirming.
    EXPECT_EQ(lancamentos()->rowCount(), 4);
    EXPECT_EQ(lancamentos()->data(lancamentos()->index(1, 1)).toString(), QStringLiteral("Curso de inglês"));
    EXPECT_EQ(lancamentos()->data(lancamentos()->index(1, 4)).toString(), QStringLiteral("3/10"));
    EXPECT_TRUE(texto("resumo_importacao").startsWith(QStringLiteral("1 arquivo(s) analisado(s)  |  4 lançamento(s)")));
    EXPECT_TRUE(texto("avisos_importacao")
                    .startsWith(QStringLiteral("Avisos (1): Nubank_2026-09-08.csv: 'Curso de "
                                               "inglês' (3/10): as parcelas 1 a 2")));
    EXPECT_TRUE(botao("botao_confirmar_importacao")->isEnabled());
    EXPECT_EQ(texto("legenda_cartao_0"), QStringLiteral("Cartão não identificado no arquivo"));
    EXPECT_EQ(texto("estado_cartao_0"), QStringLiteral("Preencha os 4 últimos dígitos"));

    // Confirming with the card group unresolved stops before writing.
    const QString antes = estado();
    // No yes/no answer is queued because the pending card must stop the confirmation before the
    // question is asked.
    clicar(tela, "botao_confirmar_importacao");
    ASSERT_TRUE(ultima());
    EXPECT_EQ(ultima()->titulo, QStringLiteral("Cartões pendentes"));
    EXPECT_EQ(estado(), antes);

    // Typing the four digits is enough to resolve the group: they match the digits stored with the
    // card in SetUp, so the screen selects it in the box by itself.
    digitar(campo<QLineEdit>(tela, "digitos_cartao_0"), QStringLiteral("0113"));
    EXPECT_EQ(campo<QComboBox>(tela, "cartao_escolhido_0")->currentText(), nubank) << "the card with those digits";
    EXPECT_EQ(texto("estado_cartao_0"), QStringLiteral("OK"));
    EXPECT_EQ(campo<QLabel>(tela, "estado_cartao_0")->property(PROP_COR).toString(), QStringLiteral("verde"));

    // Noted before the click so that the "Cartões pendentes" message from the earlier attempt is
    // left out of the count.
    const size_t inicio = servicos.dialogos->mostradas.size();
    servicos.dialogos->respostas_sim_nao.push_back(true);
    clicar(tela, "botao_confirmar_importacao");
    const std::vector<MensagemMostrada> m = mostradas_desde(inicio);
    // Exactly two messages, the question and then the result. It is an ASSERT because the lines
    // below index into the vector.
    ASSERT_EQ(m.size(), 2u);
    EXPECT_EQ(m[0].titulo, QStringLiteral("Confirmar importação"));
    EXPECT_EQ(m[0].texto, QStringLiteral("Vai gravar 4 lançamento(s) novo(s), de 1 arquivo(s). Dá pra desfazer logo "
                                         "em seguida se algo estiver errado. Continuar?"));
    EXPECT_EQ(m[1].tipo, QStringLiteral("informar"));
    EXPECT_EQ(m[1].titulo, QStringLiteral("Importação concluída"));
    EXPECT_TRUE(m[1].texto.startsWith(QStringLiteral("2 despesa(s) e 2 movimentação(ões) gravadas, de 1 arquivo(s).")));
    // The file holds instalment 3 of 10, so the import adds 1 and 2 and then 4 to 10: 2 + 7 = 9.
    EXPECT_TRUE(m[1].texto.contains(QStringLiteral("9 parcela(s) que faltavam no arquivo")));
    EXPECT_FALSE(botao("botao_confirmar_importacao")->isEnabled());
    EXPECT_TRUE(botao("botao_desfazer_ultima")->isEnabled());

    // In the store: the purchases on the card with the invoice's due date,
    // the projected instalments and the history row.
    EXPECT_EQ(ler(QStringLiteral("SELECT count(*) FROM despesas WHERE cartao_nome = ? AND vencimento = '2026-09-08' "
                                 "AND estimado = 0"),
                  {nubank})
                  .toLongLong(),
              2);
    // The projected instalments are marked estimado = 1, which keeps them apart from the two
    // purchases that were really in the file, counted above with estimado = 0.
    EXPECT_EQ(ler(QStringLiteral("SELECT count(*) FROM despesas WHERE estimado = 1 AND cartao_nome = ?"), {nubank})
                  .toLongLong(),
              9);
    // Instalment 3 falls due on 2026-09-08, so instalment 10 comes seven months later, on
    // 2027-04-08. max works on the dates as text because year-month-day order sorts the same way
    // as time.
    EXPECT_EQ(ler(QStringLiteral("SELECT max(vencimento) FROM despesas")).toString(), QStringLiteral("2027-04-08"));
    EXPECT_DOUBLE_EQ(ler(QStringLiteral("SELECT valor_pago FROM despesas WHERE nome = 'Padaria Estrela'")).toDouble(),
                     20.5);
    // The history row counts what came from the file, 2 and 2; the nine projected instalments are
    // not included.
    EXPECT_EQ(ler(QStringLiteral("SELECT arquivo_nome || ' ' || fonte || ' ' || quantidade_despesas || ' ' || "
                                 "quantidade_movimentacoes FROM importacoes"))
                  .toString(),
              QStringLiteral("Nubank_2026-09-08.csv nubank_csv 2 2"));
    ASSERT_EQ(historico()->rowCount(), 1);
    EXPECT_EQ(historico()->data(historico()->index(0, 0)).toString(), QStringLiteral("2026-09-01 10:00"));
    EXPECT_EQ(historico()->data(historico()->index(0, 5)).toString(), QStringLiteral("Ativa"));

    const size_t antes_de_desfazer = servicos.dialogos->mostradas.size();
    servicos.dialogos->respostas_sim_nao.push_back(true);
    clicar(tela, "botao_desfazer_ultima");
    const std::vector<MensagemMostrada> d = mostradas_desde(antes_de_desfazer);
    ASSERT_EQ(d.size(), 2u);
    EXPECT_EQ(d[0].titulo, QStringLiteral("Desfazer importação"));
    EXPECT_EQ(d[0].texto, pergunta_desfazer_ultima(1));
    EXPECT_EQ(d[1].titulo, QStringLiteral("Desfeito"));
    EXPECT_EQ(d[1].texto, QStringLiteral("Importação(ões) desfeita(s) -- os lançamentos foram removidos."));
    // Undo must take the projected instalments along with the file's purchases: 2 + 9 expenses go,
    // leaving none.
    EXPECT_EQ(ler(QStringLiteral("SELECT count(*) FROM despesas")).toLongLong(), 0);
    EXPECT_EQ(movimentos_importados(), 0);
    // The history row stays after an undo and only changes its state; removing the row is a
    // separate action.
    EXPECT_EQ(historico()->data(historico()->index(0, 5)).toString(), QStringLiteral("Desfeita"));
    EXPECT_FALSE(botao("botao_desfazer_ultima")->isEnabled());
}

// A file recorded before: every row grey, nothing to confirm; the undo of
// the last confirmation is off after a new analysis.
TEST_F(TelaDeImportacao, ArquivoJaGravadoFicaCinza) {
    const QString caminho = arquivo("Nubank_2026-09-08.csv", fatura_nubank_pequena());
    ASSERT_TRUE(abrir_tela());
    escolher_arquivos({caminho});
    digitar(campo<QLineEdit>(tela, "digitos_cartao_0"), QStringLiteral("0113"));
    servicos.dialogos->respostas_sim_nao.push_back(true);
    clicar(tela, "botao_confirmar_importacao");
    ASSERT_TRUE(botao("botao_desfazer_ultima")->isEnabled());

    // The same files are analysed again, now against a store that already holds their records, so
    // all four are recognised as duplicates.
    clicar(tela, "botao_analisar_de_novo");
    EXPECT_FALSE(botao("botao_confirmar_importacao")->isEnabled());
    EXPECT_FALSE(botao("botao_desfazer_ultima")->isEnabled());
    for (int r = 0; r < 4; ++r) {
        EXPECT_EQ(lancamentos()->data(lancamentos()->index(r, 6)).toString(),
                  QStringLiteral("Já importado antes (será ignorado)"))
            << r;
        EXPECT_EQ(lancamentos()->data(lancamentos()->index(r, 1), Qt::ForegroundRole).value<QColor>(),
                  QColor(QStringLiteral("#94a3b8")))
            << r;
    }
    EXPECT_TRUE(texto("resumo_importacao").contains(QStringLiteral("  |  0 novo(s)  |  4 já importado(s) antes")));
    // Still, a card group whose records are all imported must be resolved.
    EXPECT_EQ(texto("estado_cartao_0"), QStringLiteral("Preencha os 4 últimos dígitos"));
    // Called directly because the button is disabled and a click on it would do nothing. The card
    // group is still pending here, yet the message is "Nada para importar", so the check for new
    // records comes before the one for cards.
    tela->confirmar();
    ASSERT_TRUE(ultima());
    EXPECT_EQ(ultima()->titulo, QStringLiteral("Nada para importar"));
    EXPECT_EQ(ultima()->texto, QStringLiteral("Todos os lançamentos já tinham sido importados antes."));
}

// A Nubank invoice, an Inter invoice and a PDF chosen at once.
TEST_F(TelaDeImportacao, VariosArquivosEGruposDeCartao) {
    ASSERT_TRUE(abrir_tela());
    // Three sources in one choice: an invoice without card digits, one that carries 4821, and a
    // file refused for its extension. The refusal must not stop the other two from being analysed.
    escolher_arquivos({arquivo_de_exemplo("nubank_csv/Nubank_2026-09-08.csv"),
                       arquivo_de_exemplo("inter_fatura_csv/fatura-inter.csv"), arquivo("fatura.pdf", "%PDF-1.4\n")});
    EXPECT_EQ(texto("rotulo_arquivos"), QStringLiteral("3 arquivos selecionados"));
    ASSERT_TRUE(ultima());
    EXPECT_EQ(ultima()->tipo, QStringLiteral("avisar"));
    EXPECT_EQ(ultima()->titulo, QStringLiteral("Alguns arquivos não puderam ser lidos"));
    EXPECT_EQ(ultima()->texto,
              QStringLiteral("Os seguintes arquivos foram ignorados:\n\nfatura.pdf: Extensão '.pdf' não "
                             "é aceita para este tipo de importação (esperado: .csv, .xlsx)."));
    EXPECT_TRUE(texto("resumo_importacao").startsWith(QStringLiteral("2 arquivo(s) analisado(s)")));

    EXPECT_EQ(texto("legenda_cartao_0"), QStringLiteral("Cartão não identificado no arquivo"));
    EXPECT_EQ(campo<QLineEdit>(tela, "digitos_cartao_0")->text(), QString());
    // The digits found in the file are filled in, but no registered card has 4821, so the group
    // still waits for a choice.
    EXPECT_EQ(texto("legenda_cartao_1"), QStringLiteral("Como veio no arquivo: '4821'"));
    EXPECT_EQ(campo<QLineEdit>(tela, "digitos_cartao_1")->text(), QStringLiteral("4821"));
    EXPECT_EQ(texto("estado_cartao_1"), QStringLiteral("Escolha o cartão (ou crie um novo)"));
    QComboBox* escolha = campo<QComboBox>(tela, "cartao_escolhido_1");
    // The entry for creating a card is looked for at the end of the list, after the registered
    // cards.
    EXPECT_EQ(escolha->itemText(escolha->count() - 1), QStringLiteral("+ Criar cartão novo..."));

    // A registered card with stored digits overwrites the typed ones.
    escolher(escolha, nubank);
    EXPECT_EQ(campo<QLineEdit>(tela, "digitos_cartao_1")->text(), QStringLiteral("0113"));
    EXPECT_EQ(texto("estado_cartao_1"), QStringLiteral("OK"));
}

// "+ Criar cartão novo..." opens the card dialog with the typed digits; the
// saved card is chosen and its account goes to the statement's box.
TEST_F(TelaDeImportacao, CriarCartaoNovoPeloDialogo) {
    ASSERT_TRUE(abrir_tela());
    escolher_arquivos(
        {arquivo_de_exemplo("inter_fatura_csv/fatura-inter.csv"), arquivo("NU_agosto.csv", extrato_nubank_pequeno())});
    escolher(campo<QComboBox>(tela, "cartao_escolhido_0"), QStringLiteral("+ Criar cartão novo..."));
    // Choosing the entry returns with the dialog still open, so the test can fill it in and save
    // as a user would.
    auto* d = aberto(ultimo_aberto<DialogoCartao>());
    ASSERT_TRUE(d);
    EXPECT_EQ(campo<QLineEdit>(d, "campo_digitos")->text(), QStringLiteral("4821"));
    // Typing only the owner is enough to reach the one registered account, "Ana - Nubank", which
    // then shows up both in the new card's name and in the statement's account box.
    digitar(campo<QComboBox>(d, "campo_conta_cartao")->lineEdit(), QStringLiteral("Ana"));
    clicar(d, "botao_salvar_cartao");
    const QString novo = QStringLiteral("Ana - Nubank - Físico 4821");
    EXPECT_EQ(campo<QComboBox>(tela, "cartao_escolhido_0")->currentText(), novo);
    EXPECT_EQ(texto("estado_cartao_0"), QStringLiteral("OK"));
    // findText returns -1 when the text is absent, so any index from 0 up means the second group's
    // box received the new card as well.
    EXPECT_GE(campo<QComboBox>(tela, "cartao_escolhido_1")->findText(novo), 0) << "every row offers the new card";
    EXPECT_EQ(campo<QComboBox>(tela, "conta_extrato")->currentText(), QStringLiteral("Ana - Nubank"));
}

// A statement: its account must name a registered account; the question
// names it and the balance takes the variation.
TEST_F(TelaDeImportacao, ExtratoNaContaEscolhidaComSaldoAtualizado) {
    ASSERT_TRUE(abrir_tela());
    escolher_arquivos({arquivo("NU_agosto.csv", extrato_nubank_pequeno())});
    EXPECT_FALSE(campo<QWidget>(tela, "painel_extrato")->isHidden());
    // Three new records make up this sum: the entry of 950 and two others that together take away
    // 43,60, giving 906,40.
    EXPECT_EQ(texto("variacao_extrato"),
              QStringLiteral("Variação de saldo nos lançamentos novos (soma de entradas e saídas): R$ 906,40"));
    EXPECT_TRUE(campo<QCheckBox>(tela, "check_atualizar_saldo")->isChecked());
    // The debit purchase is an expense and asks for its card too.
    digitar(campo<QLineEdit>(tela, "digitos_cartao_0"), QStringLiteral("0113"));

    const QString antes = estado();
    // Both refusals share the title and differ in the text: an empty box gets the plain request,
    // while an unknown name is quoted back first.
    const struct {
        const char* nome;
        QString texto;
        QString aviso;
    } recusas[] = {
        {"vazia", QString(),
         QStringLiteral("Escolha (ou crie) a conta desse extrato em \"Conta deste extrato\" antes de confirmar.")},
        {"nenhuma corresponde", QStringLiteral("Itaú"),
         QStringLiteral("Nenhuma conta cadastrada corresponde a \"Itaú\". Escolha (ou crie) a conta desse extrato em "
                        "\"Conta deste extrato\" antes de confirmar.")},
    };
    for (const auto& caso : recusas) {
        redigitar(campo<QComboBox>(tela, "conta_extrato"), caso.texto);
        // A yes is queued although no question is expected. If the screen did ask by mistake, the
        // import would go through and the estado comparison below would catch it.
        servicos.dialogos->respostas_sim_nao.push_back(true);
        clicar(tela, "botao_confirmar_importacao");
        ASSERT_TRUE(ultima()) << caso.nome;
        EXPECT_EQ(ultima()->titulo, QStringLiteral("Conta pendente")) << caso.nome;
        EXPECT_EQ(ultima()->texto, caso.aviso) << caso.nome;
        EXPECT_EQ(estado(), antes) << caso.nome;
        // Drops the unused yes so that it cannot answer a question asked later, above all the one
        // that must receive a no.
        servicos.dialogos->respostas_sim_nao.clear();
    }

    // Answering Não writes nothing either.
    redigitar(campo<QComboBox>(tela, "conta_extrato"), QStringLiteral("nubank"));
    // The box now holds just "nubank", and the question names the full account it was matched to,
    // so the user sees where the entries will go before agreeing.
    servicos.dialogos->respostas_sim_nao.push_back(false);
    clicar(tela, "botao_confirmar_importacao");
    EXPECT_EQ(ultima()->titulo, QStringLiteral("Confirmar importação"));
    EXPECT_EQ(ultima()->texto,
              QStringLiteral("Vai gravar 3 lançamento(s) novo(s), de 1 arquivo(s). As movimentações do extrato vão "
                             "para a conta \"Ana - Nubank\". Dá pra desfazer logo em seguida se algo estiver errado. "
                             "Continuar?"));
    EXPECT_EQ(estado(), antes);

    servicos.dialogos->respostas_sim_nao.push_back(true);
    clicar(tela, "botao_confirmar_importacao");
    ASSERT_TRUE(ultima());
    EXPECT_EQ(ultima()->titulo, QStringLiteral("Importação concluída"));
    EXPECT_TRUE(ultima()->texto.contains(QStringLiteral("Saldo de \"Ana - Nubank\" atualizado para R$ 1.206,40.")))
        << ultima()->texto.toStdString();
    // The opening 300 from SetUp plus the variation of 906,40. This happens because the balance
    // check box was left ticked.
    EXPECT_DOUBLE_EQ(db().saldo_disponivel(QStringLiteral("Ana - Nubank")), 1206.40);
    // Money coming in is recorded with the full account name as its destination, not with the
    // "nubank" that was typed.
    EXPECT_EQ(ler(QStringLiteral("SELECT destino FROM movimentacoes WHERE valor = 950")).toString(),
              QStringLiteral("Ana - Nubank"));
}

// Files that cannot be imported show the importers' sentence or notice, and
// the store stays as it was.
TEST_F(TelaDeImportacao, ArquivosRuinsNaoMudamNada) {
    // One mebibyte over the limit of 15. The content is not a table either, so the expected
    // sentence also shows that the size is reported rather than the missing columns.
    QByteArray grande(16 * 1024 * 1024, 'a');
    // Each case fills either aviso or resumo, and the loop picks its branch by whether aviso is
    // empty. A file with just the header is the odd one out: it is read normally and simply yields
    // no records.
    const struct {
        const char* nome;
        QString caminho;
        QString aviso;   // the warning's line for the file, when it is skipped
        QString resumo;  // the start of the summary line otherwise
    } casos[] = {
        {"arquivo vazio",
         arquivo_de_exemplo("nubank_csv/vazio.csv"),
         QStringLiteral("vazio.csv: O arquivo está vazio."),
         {}},
        {"outro banco",
         arquivo_de_exemplo("generico_tabela/sem_cabecalho.csv"),
         QStringLiteral("sem_cabecalho.csv: Não encontrei as colunas necessárias neste arquivo."),
         {}},
        {"16 MiB",
         arquivo("grande.csv", grande),
         QStringLiteral("grande.csv: Arquivo tem 16,0 MB, acima do limite de 15 MB para importação de fatura. Se isso "
                        "for esperado, avise antes de forçar."),
         {}},
        {"binário renomeado",
         arquivo_de_exemplo("nubank_csv/binario.csv"),
         QStringLiteral("binario.csv: Não encontrei as colunas necessárias neste arquivo."),
         {}},
        {"só o cabeçalho",
         arquivo_de_exemplo("nubank_csv/so_cabecalho.csv"),
         {},
         QStringLiteral("1 arquivo(s) analisado(s)  |  0 lançamento(s) encontrado(s)  |  0 novo(s)")},
    };
    ASSERT_TRUE(abrir_tela());
    const QString antes = estado();
    for (const auto& caso : casos) {
        // Taken anew in every round, because messages from earlier cases, including those that
        // confirmar may show, stay in the list.
        const size_t inicio = servicos.dialogos->mostradas.size();
        escolher_arquivos({caso.caminho});
        const std::vector<MensagemMostrada> m = mostradas_desde(inicio);
        if (!caso.aviso.isEmpty()) {
            ASSERT_EQ(m.size(), 1u) << caso.nome;
            EXPECT_EQ(m[0].titulo, QStringLiteral("Alguns arquivos não puderam ser lidos")) << caso.nome;
            EXPECT_TRUE(
                m[0].texto.startsWith(QStringLiteral("Os seguintes arquivos foram ignorados:\n\n") + caso.aviso))
                << caso.nome << ": " << m[0].texto.toStdString();
            // When the only file is skipped, the summary must match that of an empty analysis,
            // leaving nothing from the previous case on the screen.
            EXPECT_EQ(texto("resumo_importacao"), texto_resumo(Analise{})) << caso.nome;
            EXPECT_TRUE(campo<QWidget>(tela, "painel_cartoes")->isHidden()) << caso.nome;
        } else {
            EXPECT_TRUE(m.empty()) << caso.nome;
            EXPECT_TRUE(texto("resumo_importacao").startsWith(caso.resumo)) << caso.nome;
        }
        EXPECT_EQ(lancamentos()->rowCount(), 0) << caso.nome;
        EXPECT_FALSE(botao("botao_confirmar_importacao")->isEnabled()) << caso.nome;
        // The disabled button would swallow a click, so the method is called directly to prove
        // that it writes nothing by itself when there are no records.
        tela->confirmar();
        EXPECT_EQ(estado(), antes) << caso.nome;
    }
}

// Text that is not UTF-8 is read by the generic reader as Latin-1, and says so.
TEST_F(TelaDeImportacao, TextoQueNaoEUtf8) {
    ASSERT_TRUE(abrir_tela());
    escolher_arquivos({arquivo_de_exemplo("nubank_csv/latin1.csv")});
    EXPECT_TRUE(texto("avisos_importacao")
                    .startsWith(QStringLiteral("Avisos (2): latin1.csv: li este arquivo pelo reconhecimento genérico "
                                               "de colunas")))
        << texto("avisos_importacao").toStdString();
    // The ç shows that the decoding was right: Latin-1 stores it as the single byte 0xE7, which is
    // not valid UTF-8 when a plain letter follows.
    EXPECT_EQ(lancamentos()->data(lancamentos()->index(0, 1)).toString(), QStringLiteral("Açougue"));
}

// The history's own buttons, which act on the selected row, unlike "botao_desfazer_ultima", which
// undoes the last confirmation. One import is undone, refused a second undo and then deleted; the
// other is deleted while still active.
TEST_F(TelaDeImportacao, BotoesDoHistorico) {
    const QString a = arquivo("Nubank_2026-09-08.csv", fatura_nubank_pequena());
    const QString b = arquivo("NU_agosto.csv", extrato_nubank_pequeno());
    // Imports through the logic functions, without the screen, passing the card and account a user
    // would have chosen there. The files go one at a time so that each is confirmed separately and
    // gets its own history row, ready before the screen opens.
    for (const QString& f : {a, b})
        confirmar_importacao(db(), analisar_arquivos({f}, db()),
                             {{{QString(), nubank}}, QStringLiteral("Ana - Nubank")});
    ASSERT_TRUE(abrir_tela());
    ASSERT_EQ(historico()->rowCount(), 2);
    // The latest import comes first, so row 0 is the statement and row 1 the invoice. The row
    // numbers used below depend on this order.
    EXPECT_EQ(historico()->data(historico()->index(0, 2)).toString(), QStringLiteral("NU_agosto.csv"));

    // Nothing is selected yet, so the click ends in a notice and no answer needs to be queued.
    clicar(tela, "botao_so_desfazer");
    EXPECT_EQ(ultima()->titulo, QStringLiteral("Atenção"));
    EXPECT_EQ(ultima()->texto, QStringLiteral("Selecione uma importação na lista."));

    QTableView* t = campo<QTableView>(tela, "tabela_importacoes");
    selecionar_linha(t, 1);
    servicos.dialogos->respostas_sim_nao.push_back(true);
    clicar(tela, "botao_so_desfazer");
    EXPECT_EQ(ultima()->titulo, QStringLiteral("Desfeito"));
    EXPECT_EQ(ultima()->texto, QStringLiteral("Importação desfeita -- os lançamentos foram removidos."));
    EXPECT_EQ(historico()->data(historico()->index(1, 5)).toString(), QStringLiteral("Desfeita"));
    // Looks for one purchase of the invoice by name instead of counting all expenses, because the
    // statement's import is still active and has an expense of its own.
    EXPECT_EQ(ler(QStringLiteral("SELECT count(*) FROM despesas WHERE nome = 'Padaria Estrela'")).toLongLong(), 0);

    // Undoing it again is refused with the store's sentence.
    selecionar_linha(t, 1);
    servicos.dialogos->respostas_sim_nao.push_back(true);
    clicar(tela, "botao_so_desfazer");
    EXPECT_EQ(ultima()->titulo, QStringLiteral("Erro"));
    EXPECT_EQ(ultima()->texto, QStringLiteral("Essa importação já foi desfeita antes."));

    // Deleting an undone one only drops its row; the question says so.
    selecionar_linha(t, 1);
    servicos.dialogos->respostas_sim_nao.push_back(true);
    clicar(tela, "botao_excluir_importacao");
    // The last message is the question itself, so a deletion that succeeds shows nothing
    // afterwards. The argument true selects the wording for an import already undone.
    EXPECT_EQ(ultima()->texto, pergunta_excluir_historico(true));
    ASSERT_EQ(historico()->rowCount(), 1);

    // The Delete key on an active one undoes it first.
    const qint64 movimentos = movimentos_importados();
    // Makes sure there are entries to remove; otherwise the check for zero after the deletion
    // would pass without proving anything.
    ASSERT_GT(movimentos, 0);
    selecionar_linha(t, 0);
    servicos.dialogos->respostas_sim_nao.push_back(true);
    // The key is sent to the table, since the shortcut is meant to work on its selected row. With
    // the invoice's row gone, row 0 is the statement, the only one left.
    QTest::keyClick(t, Qt::Key_Delete);
    EXPECT_EQ(ultima()->texto, pergunta_excluir_historico(false));
    EXPECT_EQ(historico()->rowCount(), 0);
    EXPECT_EQ(movimentos_importados(), 0);
    EXPECT_EQ(ler(QStringLiteral("SELECT count(*) FROM importacoes")).toLongLong(), 0);
}
