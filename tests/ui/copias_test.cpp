// Backups as a person meets them: the day's copy after a write, the restore
// window opened from the user menu, a damaged or empty finance file found on
// opening, a backups folder that refuses the copy, and the users store's
// check at start.
#include "ui/login_apoio.h"

#include "common/relogio.h"
#include "startup/sem_gravacao.h"
#include "store/banco.h"
#include "store/copias_seguranca.h"
#include "ui/copias_janela.h"
#include "ui/dialogo_copias.h"

#include <QFile>
#include <QLabel>
#include <QTableView>

using namespace ourivel;
using namespace ourivel::teste;

namespace {

// The fixed moment from which the expected names and dates follow: 20260620_103000 in a copy's
// file name and 20/06/2026 10:30:00 in the table.
const QDateTime AGORA(QDate(2026, 6, 20), QTime(10, 30, 0));

// The root page of `tabela` made garbage: the file opens and every other
// table reads, but quick_check finds the damage.
void danificar_tabela(const QString& arquivo, const QString& tabela) {
    qint64 pagina = 0;
    qint64 tamanho = 0;
    {
        // The inner block closes this connection before the file is written directly below, so
        // SQLite does not hold it open meanwhile.
        db::Conexao c(arquivo, db::Conexao::Modo::leitura);
        pagina = c.escalar(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = ?"), {tabela}).toLongLong();
        tamanho = c.escalar(QStringLiteral("PRAGMA page_size")).toLongLong();
    }
    // Page 1 holds the file header and the schema, and garbage there would keep the file from
    // opening at all. A failed ASSERT leaves just this helper: the calling test is marked as
    // failed but runs on.
    ASSERT_GT(pagina, 1);
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    // SQLite numbers pages from 1, so page n starts at (n - 1) * page size. With 4096-byte pages,
    // page 5 starts at byte 16384, and exactly one page is overwritten.
    f.seek((pagina - 1) * tamanho);
    f.write(QByteArray(static_cast<int>(tamanho), '\x5a'));
}

// Each test has one account with one person and a clock that moves only when the test moves it.
// Copies are made outside the direct flow of the test, so a check on them belongs after terminar.
class Copias : public LoginTeste {
protected:
    void SetUp() override {
        LoginTeste::SetUp();
        relogio::fixar(AGORA);
        conta = criar_conta(QStringLiteral("família silva"), {{QStringLiteral("Mamãe"), QStringLiteral("m-123")}});
        // Ending the program becomes a no-op, so a main window closed inside a test cannot quit
        // the application the other tests share. TearDown puts the real quit back.
        OurivelApp::encerrar_programa = [] {};
    }
    void TearDown() override {
        // Pending copies finish and their results are delivered while the fixture still stands.
        // The clock is released last, so the base teardown still runs at the fixed time.
        aguardar_copias();
        esvaziar();
        OurivelApp::encerrar_programa = [] { QApplication::quit(); };
        LoginTeste::TearDown();
        relogio::liberar();
    }

    QString arquivo() const { return caminho_banco_usuario(QStringLiteral("família silva")); }
    QString username() { return auth().listar_acessos(conta).front().texto(QStringLiteral("username")); }
    // The main window as after a login, shown (the check starts on show).
    OurivelApp* abrir() {
        // The window has no parent and the caller gets a plain pointer. After the window closes or
        // a restore replaces it, that pointer must not be followed.
        auto* janela = new OurivelApp(*auth().obter_usuario(username()));
        janela->show();
        // Waits for the check that starts on show, so its message, if there is one, is already
        // recorded when this returns.
        terminar();
        return janela;
    }
    // Every copy and check queued, and what they post back.
    static void terminar() {
        // The order matters: the first turn lets timers and queued events start the work,
        // aguardar_copias waits for it, and the last turn delivers what it posted. Without the
        // last turn a message could still be missing from the record.
        esvaziar(10);
        aguardar_copias();
        esvaziar();
    }
    static void nova_conta(OurivelApp* app, const char* banco) {
        // Writes through the window's own store, as a screen would, so the write can set off the
        // day's copy. That copy is done when the helper returns.
        app->db().adicionar_saldo(QStringLiteral("Ana"), QString::fromUtf8(banco), QStringLiteral("Banco"), 10);
        terminar();
    }
    QStringList nomes_copias() const {
        // Sorted by name, and the name carries the date and time, so for one finance file the list
        // runs from oldest to newest and back() is the latest copy.
        return QDir(pasta_copias_seguranca()).entryList({QStringLiteral("*.db")}, QDir::Files, QDir::Name);
    }
    static qint64 contas_em(const QString& caminho) {
        // Opened read-only, so counting the accounts leaves the copy as it was.
        db::Conexao c(caminho, db::Conexao::Modo::leitura);
        return c.escalar(QStringLiteral("SELECT count(*) FROM saldos")).toLongLong();
    }
    void escolher_no_menu(OurivelApp* app, const QString& entrada) {
        // The menu is held by a QPointer because it may be destroyed while events run.
        QPointer<QWidget> menu = app->mostrar_menu_usuario(achar(app, QStringLiteral("cartao_usuario")));
        ASSERT_TRUE(menu);
        QPushButton* b = nullptr;
        // Entries are found by the exact text shown, so a reworded entry fails the ASSERT below
        // instead of clicking another one.
        for (QPushButton* p : menu->findChildren<QPushButton*>())
            if (p->text() == entrada) b = p;
        ASSERT_NE(b, nullptr) << entrada.toStdString();
        EXPECT_GE(b->height(), b->minimumSizeHint().height()) << "the menu holds every entry whole";
        QTest::mouseClick(b, Qt::LeftButton);
        esvaziar(80);
    }
    DialogoCopias* janela_copias() {
        // Polls for up to 3 seconds, until the window is visible and has loaded its list. The
        // result is nullptr if no such window was there at the last look.
        DialogoCopias* d = nullptr;
        (void)QTest::qWaitFor(
            [&] {
                d = qobject_cast<DialogoCopias*>(janela_aberta(QStringLiteral("janela_copias")));
                return d && d->carregada();
            },
            3000);
        return d;
    }
    static QString celula(DialogoCopias* d, int linha, int coluna) {
        // Reads what the table shows, not the data behind it. Row 0 is the newest copy, and column
        // 4 tells its state.
        auto* t = achar<QTableView>(d, QStringLiteral("tabela_copias"));
        return t->model()->index(linha, coluna).data().toString();
    }
    // Returns a new vector on each call. Two iterators taken from two calls would belong to
    // different vectors, so keep one result in a variable when a pair is needed.
    std::vector<MensagemMostrada> mostradas() const { return servicos.dialogos->mostradas; }

    qint64 conta = 0;
};

TEST_F(Copias, PrimeiraGravacaoDoDiaEFecharDepoisDeGravarCopiam) {
    // Two rules are traced here: the first write of a day makes a copy, and closing makes one if
    // something was written since. Nubank at 10:30 gives copy 1, Inter at 10:31 gives none, and
    // closing gives copy 2.
    OurivelApp* app = abrir();
    EXPECT_TRUE(nomes_copias().isEmpty()) << "opening alone copies nothing";
    nova_conta(app, "Nubank");
    // In the file name, the accented letter and the space of "família silva" both become
    // underscores, and the moment of the copy goes between two .db endings.
    ASSERT_EQ(nomes_copias(), QStringList{QStringLiteral("financeiro_fam_lia_silva.db.20260620_103000.db")});
    // Copy names go down to the second. One minute later, a wrongly made second copy would get a
    // name of its own and show up in the count.
    relogio::fixar(AGORA.addSecs(60));
    nova_conta(app, "Inter");
    EXPECT_EQ(nomes_copias().size(), 1) << "only the first write of the day";
    app->close();
    terminar();
    ASSERT_EQ(nomes_copias().size(), 2);
    // Two accounts in the newest copy show that closing saved the Inter write, which the morning's
    // copy does not have.
    EXPECT_EQ(contas_em(QDir(pasta_copias_seguranca()).filePath(nomes_copias().back())), 2);

    // Opened and closed again without a write: no copy.
    abrir()->close();
    terminar();
    EXPECT_EQ(nomes_copias().size(), 2);
    EXPECT_TRUE(mostradas().empty());
}

TEST_F(Copias, RestaurarPelaJanelaGuardaOAtualEReabreAJanela) {
    OurivelApp* app = abrir();
    nova_conta(app, "Nubank");  // the day's copy: one account
    // From here the copy and the live file differ: the copy has one account, and the file will
    // have two. The account count then tells which of them a later check is looking at.
    relogio::fixar(AGORA.addSecs(3600));
    nova_conta(app, "Inter");
    ASSERT_EQ(nomes_copias().size(), 1);

    escolher_no_menu(app, QStringLiteral("Restaurar cópia de segurança…"));
    DialogoCopias* d = janela_copias();
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(d->copias().size(), 1u);
    EXPECT_EQ(celula(d, 0, 0), QStringLiteral("20/06/2026 10:30:00"));
    EXPECT_EQ(celula(d, 0, 3), QStringLiteral("1"));
    EXPECT_EQ(celula(d, 0, 4), QStringLiteral("Boa"));
    auto* restaurar = achar<QPushButton>(d, QStringLiteral("botao_restaurar"));
    ASSERT_TRUE(restaurar->isEnabled()) << "the newest good copy is chosen";

    // "Não" changes nothing.
    clicar(restaurar);
    terminar();
    ASSERT_FALSE(mostradas().empty());
    EXPECT_EQ(mostradas().back().tipo, QStringLiteral("perguntar"));
    EXPECT_EQ(mostradas().back().titulo, QStringLiteral("Confirmar"));
    EXPECT_TRUE(mostradas().back().texto.startsWith(QStringLiteral("Restaurar a cópia de 20/06/2026 10:30:00")));
    EXPECT_EQ(nomes_copias().size(), 1);

    // The earlier click found this queue empty, which answers "Não". One true now confirms the
    // restore.
    servicos.dialogos->respostas_sim_nao = {true};
    clicar(restaurar);
    terminar();
    esvaziar(50);
    ASSERT_EQ(mostradas().back().titulo, QStringLiteral("Pronto")) << mostradas().back().texto.toStdString();
    EXPECT_FALSE(janela_aberta(QStringLiteral("janela_copias")));
    const std::vector<OurivelApp*> janelas = janelas_principais();
    ASSERT_EQ(janelas.size(), 1u) << "the main window replaced itself";
    // Only the addresses are compared. The old window is not used after the restore, and the data
    // is read through the new one.
    EXPECT_NE(janelas.front(), app);
    // One account means the file is back to the state of the day's copy, before Inter was added.
    EXPECT_EQ(janelas.front()->db().listar_saldos().size(), 1u);
    // The file as it was (two accounts) is the second copy.
    ASSERT_EQ(nomes_copias().size(), 2);
    // The restore saved the current file before replacing it, so the Inter account can still be
    // recovered from this copy.
    EXPECT_EQ(contas_em(QDir(pasta_copias_seguranca()).filePath(nomes_copias().back())), 2);
    // Closing the rebuilt window without a write keeps both.
    janelas.front()->close();
    terminar();
    EXPECT_EQ(nomes_copias().size(), 2);
}

TEST_F(Copias, CopiaDanificadaMarcadaENaoRestauravel) {
    OurivelApp* app = abrir();
    nova_conta(app, "Nubank");
    // The name has to follow the pattern for this finance file, or the list would not take it as
    // one of its copies. Dated a day ahead, it is the newest and sits in row 0.
    const QString lixo = QDir(pasta_copias_seguranca()).filePath(nome_copia_seguranca(arquivo(), AGORA.addDays(1)));
    {
        QFile f(lixo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Plain letters lack the header SQLite needs, so this cannot be opened as a database.
        f.write(QByteArray(9000, 'x'));
    }
    DialogoCopias* d = abrir_restaurar_copias(*app);
    ASSERT_EQ(janela_copias(), d);
    ASSERT_EQ(d->copias().size(), 2u);
    EXPECT_TRUE(celula(d, 0, 4).startsWith(QStringLiteral("Danificada"))) << celula(d, 0, 4).toStdString();
    EXPECT_EQ(celula(d, 0, 2), QStringLiteral("-"));
    EXPECT_EQ(celula(d, 1, 4), QStringLiteral("Boa"));
    auto* t = achar<QTableView>(d, QStringLiteral("tabela_copias"));
    auto* restaurar = achar<QPushButton>(d, QStringLiteral("botao_restaurar"));
    EXPECT_TRUE(restaurar->isEnabled()) << "the good copy is chosen, not the newest";
    // A table view takes mouse clicks on its viewport, and visualRect gives the cell in viewport
    // coordinates, so the two go together. The button must follow the selection both ways: off for
    // the damaged row, on again for the good one.
    QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, t->visualRect(t->model()->index(0, 0)).center());
    EXPECT_FALSE(restaurar->isEnabled());
    QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, t->visualRect(t->model()->index(1, 0)).center());
    EXPECT_TRUE(restaurar->isEnabled());
    EXPECT_TRUE(achar<QLabel>(d, QStringLiteral("estado_copias"))->text().contains(QStringLiteral("1 danificada")));
}

TEST_F(Copias, ArquivoDanificadoAvisaUmaVezPorDiaEOfereceACopia) {
    OurivelApp* app = abrir();
    nova_conta(app, "Nubank");
    app->close();
    terminar();
    ASSERT_EQ(nomes_copias().size(), 1);
    // The window is closed and its copies are done, so nothing in the test is writing to the file.
    // The damage avoids the saldos table, because the window must still open and accept a new
    // account later.
    danificar_tabela(arquivo(), QStringLiteral("relatorios_gerados"));

    // The file was already checked when it was opened on the first day. The check runs once a day,
    // so the clock moves on to get another one.
    relogio::fixar(AGORA.addDays(1));
    servicos.dialogos->respostas_sim_nao = {true};
    app = abrir();
    ASSERT_EQ(mostradas().size(), 1u);
    EXPECT_EQ(mostradas()[0].tipo, QStringLiteral("perguntar"));
    EXPECT_EQ(mostradas()[0].titulo, QStringLiteral("Atenção"));
    EXPECT_TRUE(mostradas()[0].texto.startsWith(
        QStringLiteral("O arquivo financeiro_fam_lia_silva.db está danificado: alguns dados desta conta podem estar "
                       "incompletos")))
        << mostradas()[0].texto.toStdString();
    DialogoCopias* d = janela_copias();
    ASSERT_NE(d, nullptr) << "Sim opens the copies";
    EXPECT_TRUE(achar<QPushButton>(d, QStringLiteral("botao_restaurar"))->isEnabled());
    d->close();

    // A damaged file is never copied over the good one.
    nova_conta(app, "Inter");
    // This was the first write of the new day and would normally make a copy. The count stays at 1
    // because a damaged file is not copied.
    EXPECT_EQ(nomes_copias().size(), 1);
    // Opened again the same day: not checked again.
    app->close();
    terminar();
    abrir();
    // Kept in one variable because begin and end must come from the same vector. The two openings
    // of this day must leave one damage message between them.
    const std::vector<MensagemMostrada> todas = mostradas();
    EXPECT_EQ(std::count_if(todas.begin(), todas.end(),
                            [](const MensagemMostrada& m) { return m.texto.contains(QStringLiteral("danificado:")); }),
              1);
}

TEST_F(Copias, ArquivoVazioNaoComecaDoZeroEmSilencio) {
    {
        // The inner block closes the database before it is copied and cut to zero bytes.
        Banco b(arquivo());
        b.adicionar_saldo(QStringLiteral("Ana"), QStringLiteral("Nubank"), QStringLiteral("Banco"), 10);
    }
    copia_automatica(arquivo(), AGORA.addDays(-1));
    // SQLite accepts a zero-byte file as a new, empty database. Without a check before opening,
    // the account would simply appear to have no data.
    QFile::resize(arquivo(), 0);

    // Two answers are needed, in this order: the first accepts the offer to restore, and the
    // second confirms the restore in the copies window.
    servicos.dialogos->respostas_sim_nao = {true, true};
    OurivelApp* app = abrir();
    ASSERT_FALSE(mostradas().empty());
    EXPECT_EQ(mostradas()[0].titulo, QStringLiteral("Atenção"));
    EXPECT_TRUE(
        mostradas()[0].texto.startsWith(QStringLiteral("O arquivo financeiro_fam_lia_silva.db estava vazio (0 bytes)")))
        << mostradas()[0].texto.toStdString();
    EXPECT_TRUE(mostradas()[0].texto.contains(QStringLiteral("restaurar")));
    DialogoCopias* d = janela_copias();
    ASSERT_NE(d, nullptr);
    // No row is clicked first: the newest good copy is already chosen when the list has loaded.
    clicar(d, QStringLiteral("botao_restaurar"));
    terminar();
    esvaziar(50);
    const std::vector<OurivelApp*> janelas = janelas_principais();
    ASSERT_EQ(janelas.size(), 1u);
    EXPECT_NE(janelas.front(), app);
    EXPECT_EQ(janelas.front()->db().listar_saldos().size(), 1u) << "the copy's account is back";
}

TEST_F(Copias, ArquivoVazioSemCopiaAvisaSemOferecer) {
    // Opening for writing creates the file, and closing it right away leaves it with zero bytes.
    // No copy exists, so the message is a plain warning and not a question.
    QFile f(arquivo());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    abrir();
    ASSERT_EQ(mostradas().size(), 1u);
    EXPECT_EQ(mostradas()[0].tipo, QStringLiteral("avisar"));
    EXPECT_TRUE(
        mostradas()[0].texto.endsWith(QStringLiteral("Não há cópia de segurança boa deste arquivo para restaurar.")));
}

TEST_F(Copias, PastaQueRecusaACopiaAvisaUmaVezPorDiaENuncaComoErro) {
    // The folder has to exist before writing to it can be blocked. Where the block does not work,
    // the copy would succeed and the test would prove nothing, so it is skipped.
    ASSERT_TRUE(QDir().mkpath(pasta_copias_seguranca()));
    SemGravacao trava(pasta_copias_seguranca());
    if (!trava.ok()) GTEST_SKIP() << "sem como impedir a gravação nesta máquina";
    OurivelApp* app = abrir();
    nova_conta(app, "Nubank");
    ASSERT_EQ(mostradas().size(), 1u);
    EXPECT_EQ(mostradas()[0].tipo, QStringLiteral("avisar"));
    EXPECT_EQ(mostradas()[0].titulo, QStringLiteral("Atenção"));
    EXPECT_TRUE(mostradas()[0].texto.startsWith(QStringLiteral("Não consegui gravar a cópia de segurança em ")))
        << mostradas()[0].texto.toStdString();
    EXPECT_EQ(app->db().listar_saldos().size(), 1u) << "the write itself went through";

    // Closing tries once more; another window the same day tries again:
    // logged, not shown again.
    app->close();
    terminar();
    app = abrir();
    nova_conta(app, "Inter");
    EXPECT_EQ(mostradas().size(), 1u);
    // The next day it is shown again.
    relogio::fixar(AGORA.addDays(1));
    nova_conta(app, "Itaú");
    EXPECT_EQ(mostradas().size(), 2u);
    for (const MensagemMostrada& m : mostradas()) EXPECT_NE(m.tipo, QStringLiteral("erro"));

    QFile log(caminho_log_migracao());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    // The log has each failed attempt, shown or not: the Nubank write, the closing, the Inter
    // write and the Itaú write the next day make 4. Just two of them reached the screen.
    EXPECT_EQ(QString::fromUtf8(log.readAll()).count(QStringLiteral("não foi feita: Não consegui gravar")), 4);
}

TEST_F(Copias, UsuariosDanificadosAvisamAoIniciar) {
    verificar_usuarios_ao_iniciar(nullptr);
    terminar();
    EXPECT_TRUE(mostradas().empty()) << "a sound users file says nothing";

    danificar_tabela(caminho_usuarios_db(), QStringLiteral("acessos"));
    // The clock has not moved since the first call, so a check that passed does not silence
    // another one on the same day.
    verificar_usuarios_ao_iniciar(nullptr);
    terminar();
    ASSERT_EQ(mostradas().size(), 1u);
    EXPECT_EQ(mostradas()[0].titulo, QStringLiteral("Atenção"));
    EXPECT_TRUE(mostradas()[0].texto.startsWith(QStringLiteral("O arquivo de usuários usuarios.db está danificado")));
}

}  // namespace

// Pictures of the restore window and of the user menu with its entry, for a
// person to look at: only when OURIVEL_TELAS_PNG names a folder to save them in.
TEST_F(Copias, Retratos) {
    const QString pasta_png = qEnvironmentVariable("OURIVEL_TELAS_PNG");
    if (pasta_png.isEmpty()) GTEST_SKIP() << "OURIVEL_TELAS_PNG not set";
    OurivelApp* app = abrir();
    app->resize(1920, 1080);
    // Runs from nine days back up to AGORA. Each day gets the copy of its write at 10:30 and a
    // second one dated 8 hours later, 18:30, which fills the table for the picture.
    for (int dia = 9; dia >= 0; --dia) {
        relogio::fixar(AGORA.addDays(-dia));
        nova_conta(app, QStringLiteral("Banco %1").arg(dia).toUtf8().constData());
        copiar_para_seguranca(arquivo(), AGORA.addDays(-dia).addSecs(8 * 3600), true);
    }
    // This name matches the copy made by the write of four days earlier, so opening it for writing
    // replaces a good copy with garbage and the picture shows a damaged row.
    QFile lixo(QDir(pasta_copias_seguranca()).filePath(nome_copia_seguranca(arquivo(), AGORA.addDays(-4))));
    ASSERT_TRUE(lixo.open(QIODevice::WriteOnly));
    lixo.write(QByteArray(20000, 'x'));
    lixo.close();
    // Waits 200 ms so the window has settled before it is drawn to the image. A failed ASSERT here
    // ends the lambda, not the test.
    const auto salvar = [&](QWidget* w, const char* nome) {
        esvaziar(200);
        ASSERT_TRUE(w) << nome;
        EXPECT_TRUE(w->grab().save(pasta_png + u'/' + QLatin1String(nome) + QStringLiteral(".png"))) << nome;
    };
    salvar(app->mostrar_menu_usuario(achar(app, QStringLiteral("cartao_usuario"))), "menu_usuario_copias");
    esvaziar(50);
    DialogoCopias* d = abrir_restaurar_copias(*app);
    ASSERT_EQ(janela_copias(), d);
    salvar(d, "janela_copias");
}
