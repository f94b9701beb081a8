// An OFX file on the import screen, as a person gets there: the file chooser
// offers it, the records of a bank account and of two cards are shown, the
// cards found by their digits, the movements sent to the chosen account, and
// the confirmation recorded and undone like any other file.
#include "store/colunas_banco.h"
#include "telas/despesa_cartao_apoio.h"
#include "telas/importacao_apoio.h"
#include "ui/screens/importacao_logica.h"
#include "ui/screens/tela_importacao.h"

#include <QRegularExpression>

using namespace ourivel;
using namespace ourivel::teste;

namespace {

// Passes every dialog to the scripted service and keeps the file chooser's filter.
class DialogosComFiltro final : public ServicoDialogos {
public:
    // Takes over the service it wraps, so the scripted one lives as long as this wrapper.
    explicit DialogosComFiltro(std::unique_ptr<ServicoDialogos> roteiro) : m_roteiro(std::move(roteiro)) {}
    // The filter of the latest request for several files; it stays empty until the chooser has
    // been opened.
    QString filtro;

    void informar(QWidget* p, const QString& t, const QString& x) override { m_roteiro->informar(p, t, x); }
    void avisar(QWidget* p, const QString& t, const QString& x) override { m_roteiro->avisar(p, t, x); }
    void erro(QWidget* p, const QString& t, const QString& x) override { m_roteiro->erro(p, t, x); }
    bool perguntar(QWidget* p, const QString& t, const QString& x) override { return m_roteiro->perguntar(p, t, x); }
    std::optional<QString> pedir_texto(QWidget* p, const QString& t, const QString& x, const QString& i,
                                       bool m) override {
        return m_roteiro->pedir_texto(p, t, x, i, m);
    }
    QString escolher_arquivo_para_abrir(QWidget* p, const QString& t, const QString& d, const QString& f) override {
        return m_roteiro->escolher_arquivo_para_abrir(p, t, d, f);
    }
    QString escolher_arquivo_para_salvar(QWidget* p, const QString& t, const QString& d, const QString& f) override {
        return m_roteiro->escolher_arquivo_para_salvar(p, t, d, f);
    }
    // The one call that does more than pass on: the filter is kept before the scripted service
    // answers.
    QStringList escolher_arquivos_para_abrir(QWidget* p, const QString& t, const QString& d,
                                             const QString& f) override {
        filtro = f;
        return m_roteiro->escolher_arquivos_para_abrir(p, t, d, f);
    }
    void abrir_externo(const QUrl& u) override { m_roteiro->abrir_externo(u); }

private:
    // The sole owner of the scripted service once it is wrapped.
    std::unique_ptr<ServicoDialogos> m_roteiro;
};

// The chooser's first filter lists the file, as the file dialog matches it.
bool filtro_mostra(const QString& filtro, const QString& arquivo) {
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("\\(([^)]*)\\)")).match(filtro);
    return m.hasMatch() && QDir::match(m.captured(1).split(u' ', Qt::SkipEmptyParts), arquivo);
}

// The main window with scripted dialogs, plus one account and two cards whose digits match those
// in the example file. The tests work on the screen's widgets and read the database afterwards.
class ImportacaoOfx : public JanelaDeDialogos {
protected:
    void SetUp() override {
        JanelaDeDialogos::SetUp();
        relogio::fixar(QDateTime(QDate(2026, 11, 5), QTime(10, 0)));
        // The balance of 2000 is the base for the one expected after the confirmation.
        db().adicionar_saldo(QStringLiteral("Ana"), QStringLiteral("Nubank"), QStringLiteral("Banco"), 2000);
        cartao_1111 = db().adicionar_cartao(QString(), 5000, 0, 0, QStringLiteral("1"), QStringLiteral("8"),
                                            QStringLiteral("Ana - Nubank"), QStringLiteral("1111"));
        // Digits are kept as text, otherwise the leading zeros of 0004 would be lost and the
        // file's card would not be found.
        cartao_0004 =
            db().adicionar_cartao(QString(), 5000, 0, 0, QStringLiteral("1"), QStringLiteral("8"),
                                  QStringLiteral("Ana - Nubank"), QStringLiteral("0004"), QStringLiteral("Virtual"));
        // Installing null hands back the current service, which the wrapper then takes over. Until
        // the wrapper is installed two lines below, no dialog may be opened.
        auto com_filtro = std::make_unique<DialogosComFiltro>(definir_dialogos(nullptr));
        // The plain pointer is taken before the move, because afterwards the local owner is empty.
        // It stays valid while the wrapper is the installed service.
        dialogos_com_filtro = com_filtro.get();
        definir_dialogos(std::move(com_filtro));
    }

    QString texto(const char* nome) { return campo<QLabel>(tela, nome)->text(); }
    QAbstractItemModel* lancamentos() { return campo<QTableView>(tela, "tabela_lancamentos")->model(); }
    // Reads the cell through the model, as the text the table displays, so formats and signs are
    // checked as the person sees them.
    QString celula(int linha, int coluna) {
        return lancamentos()->data(lancamentos()->index(linha, coluna)).toString();
    }
    qint64 contar(const char* sql) { return ler(QString::fromUtf8(sql)).toLongLong(); }

    QString cartao_1111, cartao_0004;
    DialogosComFiltro* dialogos_com_filtro = nullptr;
    // Null until a test opens the screen from the menu; the helpers above that take it cannot be
    // used before that.
    TelaImportacao* tela = nullptr;
};

}  // namespace

TEST_F(ImportacaoOfx, ContaECartoesGravadosEDesfeitos) {
    // Goes in through the real menu button, so the way from the menu to the screen is checked too.
    QPushButton* entrada = app->findChild<QPushButton*>(QStringLiteral("menu_Importar fatura"));
    ASSERT_TRUE(entrada);
    QTest::mouseClick(entrada, Qt::LeftButton);
    tela = app->findChild<TelaImportacao*>(QStringLiteral("tela_importacao"));
    ASSERT_TRUE(tela);

    const QString caminho = arquivo_de_exemplo("ofx/conta_e_cartoes.ofx");
    // The answer is queued before the click, because the chooser asks for it while the click is
    // being handled. The scripted service still answers from inside the wrapper.
    servicos.dialogos->listas_de_arquivos.push_back({caminho});
    clicar(tela, "botao_escolher_arquivos");
    EXPECT_TRUE(filtro_mostra(dialogos_com_filtro->filtro, QStringLiteral("extrato.ofx")))
        << dialogos_com_filtro->filtro.toStdString();
    EXPECT_TRUE(filtro_mostra(dialogos_com_filtro->filtro, QStringLiteral("extrato.csv")));

    // The bank's two movements first, then the cards' records, in file order.
    ASSERT_EQ(lancamentos()->rowCount(), 5);
    // Expected texts by row. Amounts keep the sign of the file's record: paying the invoice leaves
    // the account as -1.500,00 and reaches the card as a positive 1.500,00.
    const struct {
        int linha;
        const char* data;
        const char* descricao;
        const char* valor;
        const char* cartao;
        const char* tipo;
    } linhas[] = {
        {0, "20/10/2026", "PAGAMENTO DE FATURA CARTÃO", "R$ -1.500,00", "-", "Pagamento/Movimentação"},
        {1, "21/10/2026", "Transferência recebida pelo Pix", "R$ 950,00", "-", "Pagamento/Movimentação"},
        {2, "02/10/2026", "Livraria Cultura", "R$ 59,90", "1111", "Despesa"},
        {3, "10/10/2026", "Pagamento recebido", "R$ 1.500,00", "1111", "Pagamento/Movimentação"},
        {4, "03/10/2026", "Netflix.com - 1/1", "R$ 20,00", "0004", "Despesa"},
    };
    for (const auto& l : linhas) {
        EXPECT_EQ(celula(l.linha, 0), QString::fromUtf8(l.data)) << l.linha;
        EXPECT_EQ(celula(l.linha, 1), QString::fromUtf8(l.descricao)) << l.linha;
        EXPECT_EQ(celula(l.linha, 2), QString::fromUtf8(l.valor)) << l.linha;
        EXPECT_EQ(celula(l.linha, 3), QString::fromUtf8(l.cartao)) << l.linha;
        EXPECT_EQ(celula(l.linha, 5), QString::fromUtf8(l.tipo)) << l.linha;
        EXPECT_EQ(celula(l.linha, 6), QStringLiteral("Novo")) << l.linha;
    }
    EXPECT_TRUE(texto("resumo_importacao").startsWith(QStringLiteral("1 arquivo(s) analisado(s)  |  5 lançamento(s)")));
    EXPECT_TRUE(texto("avisos_importacao")
                    .startsWith(QStringLiteral("Avisos (2): conta_e_cartoes.ofx: O banco informou um problema")));
    EXPECT_FALSE(campo<QWidget>(tela, "painel_extrato")->isHidden());
    // Just the bank account's two movements count: -1.500 + 950 = -550. The same payment seen from
    // the card's side is left out, or the two would cancel out.
    EXPECT_EQ(texto("variacao_extrato"),
              QStringLiteral("Variação de saldo nos lançamentos novos (soma de entradas e saídas): R$ -550,00"));
    // Each card of the file is a group whose digits find the registered card.
    EXPECT_EQ(texto("legenda_cartao_0"), QStringLiteral("Como veio no arquivo: '1111'"));
    // The card was filled in by its digits; nothing was chosen by hand up to this point.
    EXPECT_EQ(campo<QComboBox>(tela, "cartao_escolhido_0")->currentText(), cartao_1111);
    EXPECT_EQ(texto("estado_cartao_1"), QStringLiteral("OK"));
    EXPECT_EQ(campo<QComboBox>(tela, "cartao_escolhido_1")->currentText(), cartao_0004);

    // Typing part of the name in small letters is enough to reach the account "Ana - Nubank", as
    // the final message confirms.
    redigitar(campo<QComboBox>(tela, "conta_extrato"), QStringLiteral("nubank"));
    // Answers the question that the confirm button raises, so it has to be queued before the
    // click.
    servicos.dialogos->respostas_sim_nao.push_back(true);
    clicar(tela, "botao_confirmar_importacao");
    ASSERT_TRUE(ultima());
    EXPECT_EQ(ultima()->titulo, QStringLiteral("Importação concluída"));
    EXPECT_TRUE(
        ultima()->texto.startsWith(QStringLiteral("2 despesa(s) e 3 movimentação(ões) gravadas, de 1 "
                                                  "arquivo(s).")))
        << ultima()->texto.toStdString();
    // 2000 - 550 = 1450.
    EXPECT_TRUE(ultima()->texto.contains(QStringLiteral("Saldo de \"Ana - Nubank\" atualizado para R$ 1.450,00.")));

    // The four columns are joined into one text, so a single read checks the source, the file's
    // name and both counts.
    EXPECT_EQ(ler(QStringLiteral("SELECT fonte || ' ' || arquivo_nome || ' ' || quantidade_despesas || ' ' || "
                                 "quantidade_movimentacoes FROM importacoes"))
                  .toString(),
              QStringLiteral("ofx conta_e_cartoes.ofx 2 3"));
    EXPECT_EQ(ler(QStringLiteral("SELECT cartao_nome FROM despesas WHERE nome = 'Livraria Cultura'")).toString(),
              cartao_1111);
    EXPECT_EQ(ler(QStringLiteral("SELECT cartao_nome FROM despesas WHERE nome = 'Netflix.com - 1/1'")).toString(),
              cartao_0004);
    EXPECT_EQ(ler(QStringLiteral("SELECT origem || '>' || destino FROM movimentacoes WHERE valor = 950")).toString(),
              QStringLiteral("Externo>Ana - Nubank"));
    // The card's payment paid its purchase instead of entering the account.
    EXPECT_DOUBLE_EQ(ler(QStringLiteral("SELECT valor_pago FROM despesas WHERE nome = 'Livraria Cultura'")).toDouble(),
                     59.9);

    servicos.dialogos->respostas_sim_nao.push_back(true);
    clicar(tela, "botao_desfazer_ultima");
    EXPECT_EQ(ultima()->titulo, QStringLiteral("Desfeito"));
    EXPECT_EQ(contar("SELECT count(*) FROM despesas"), 0);
    // Limited to entries that came from an import, because creating an account writes a ledger
    // entry of its own.
    EXPECT_EQ(contar("SELECT count(*) FROM movimentacoes WHERE importacao_id IS NOT NULL"), 0);

    // Undone, the same file is new again; recorded, it is all grey.
    clicar(tela, "botao_analisar_de_novo");
    EXPECT_EQ(celula(0, 6), QStringLiteral("Novo"));
    // The account is typed again after the new analysis, before the second confirmation.
    redigitar(campo<QComboBox>(tela, "conta_extrato"), QStringLiteral("nubank"));
    servicos.dialogos->respostas_sim_nao.push_back(true);
    clicar(tela, "botao_confirmar_importacao");
    // The rows turn grey through a new analysis, which finds the records just written.
    clicar(tela, "botao_analisar_de_novo");
    for (int r = 0; r < 5; ++r) EXPECT_EQ(celula(r, 6), QStringLiteral("Já importado antes (será ignorado)")) << r;
    // With no new record there is nothing to confirm, so the button is off.
    EXPECT_FALSE(campo<QPushButton>(tela, "botao_confirmar_importacao")->isEnabled());
}

// A file the screen cannot take whole is listed with its reason and nothing is written.
TEST_F(ImportacaoOfx, DuasContasNoMesmoArquivo) {
    QPushButton* entrada = app->findChild<QPushButton*>(QStringLiteral("menu_Importar fatura"));
    ASSERT_TRUE(entrada);
    QTest::mouseClick(entrada, Qt::LeftButton);
    tela = app->findChild<TelaImportacao*>(QStringLiteral("tela_importacao"));
    ASSERT_TRUE(tela);
    // Hands the path straight to the screen, so no answer for the file chooser is needed.
    tela->abrir_arquivos({arquivo_de_exemplo("ofx/duas_contas.ofx")});
    ASSERT_TRUE(ultima());
    EXPECT_EQ(ultima()->titulo, QStringLiteral("Alguns arquivos não puderam ser lidos"));
    // The message names both accounts and tells the person what to do. Movements of two accounts
    // cannot go to the single account chosen on the screen.
    EXPECT_EQ(
        ultima()->texto,
        QStringLiteral("Os seguintes arquivos foram ignorados:\n\nduas_contas.ofx: Este arquivo OFX traz extratos "
                       "de 2 contas (45678-9, 11111-2), e cada importação grava o extrato de uma conta só. Baixe "
                       "no banco um arquivo para cada conta e importe um de cada vez."));
    // The file is refused as a whole: not even the first account's movements are listed.
    EXPECT_EQ(lancamentos()->rowCount(), 0);
    EXPECT_FALSE(campo<QPushButton>(tela, "botao_confirmar_importacao")->isEnabled());
    // A refused file leaves no line in the history either.
    EXPECT_EQ(contar("SELECT count(*) FROM importacoes"), 0);
}
