// The release notes: once per version after an update, never on a login's
// first run, and whenever the footer's version button is pressed.
#include "ui/notas_atualizacao.h"

#include "ui/guias_apoio.h"

#include <QFileInfo>
#include <QPlainTextEdit>
#include <QPointer>

using namespace ourivel;
using namespace ourivel::teste;

namespace {

// Lookups for the notes window, shared by the tests below. The plain fixture starts with no
// installed version recorded, the state of a login that has never run before.
class NotasDeAtualizacao : public JanelaComGuias {
protected:
    // The window is searched for again on each call, so after it has been closed this gives null
    // and not a stale pointer.
    QWidget* notas() { return guia("janela_notas_atualizacao"); }
    // Gives an empty string when the window or its text field is not there, so a test can compare
    // the text without checking first.
    QString texto_das_notas() {
        auto* t = notas() ? notas()->findChild<QPlainTextEdit*>(QStringLiteral("texto_notas")) : nullptr;
        return t ? t->toPlainText() : QString();
    }
};

// The same window opened with version 1.9 already recorded, so its start counts as the first one
// after an update.
class NotasAoAbrir : public NotasDeAtualizacao {
protected:
    void SetUp() override {
        // Both values are set before the base SetUp, which opens the main window. Set after it,
        // they would come too late for that start.
        guias_ligados = true;
        config_inicial = {{QStringLiteral("app_version_instalada"), QStringLiteral("1.9")}};
        NotasDeAtualizacao::SetUp();
    }
};

}  // namespace

TEST_F(NotasDeAtualizacao, UmaVezPorVersaoENuncaNaPrimeiraExecucao) {
    // The cases share one database and their order matters. The first needs the key to be absent,
    // and each call of the function under test records a version, so no later case could check
    // that state.
    const struct {
        const char* nome;
        const char* instalada;  // nullptr: never recorded (the fresh file of the first case)
        bool mostra;
        const char* subtitulo;
    } casos[] = {
        {"primeira execução do login", nullptr, false, ""},
        {"versão registrada vazia", "", false, ""},
        {"mesma versão", "2.0 BETA", false, ""},
        {"depois de uma atualização", "1.9", true, "Atualização instalada com sucesso • versão anterior: 1.9"},
    };
    // The third case spells the current version out. When APP_VERSION changes, this stops the test
    // at once, and both places have to be changed.
    ASSERT_EQ(APP_VERSION, QStringLiteral("2.0 BETA"));
    for (const auto& caso : casos) {
        // Overwrites the version that the previous case left recorded.
        if (caso.instalada)
            db().set_config(QStringLiteral("app_version_instalada"), QString::fromUtf8(caso.instalada));
        else
            ASSERT_EQ(config("app_version_instalada"), QStringLiteral("<ausente>"));
        // The result is null when there is nothing to show. The QPointer also lets the test see
        // that Escape destroys the window.
        QPointer<JanelaNotasAtualizacao> janela = mostrar_status_atualizacao_se_necessario(*app);
        EXPECT_EQ(!janela.isNull(), caso.mostra) << caso.nome;
        EXPECT_EQ(notas() != nullptr, caso.mostra) << caso.nome;
        // The version is recorded even when no notes appear. Otherwise a first run would leave
        // nothing to compare with at the next update.
        EXPECT_EQ(config("app_version_instalada"), APP_VERSION) << caso.nome;
        if (janela) {
            EXPECT_EQ(texto(janela, "subtitulo_notas"), QString::fromUtf8(caso.subtitulo)) << caso.nome;
            QTest::keyClick(janela, Qt::Key_Escape);
            descartar_antigos();
            EXPECT_TRUE(janela.isNull()) << caso.nome << ": Escape closes";
        }
        // The first call has recorded the current version, so a second one finds no difference,
        // whichever case came before.
        EXPECT_EQ(mostrar_status_atualizacao_se_necessario(*app), nullptr) << caso.nome << ": only once";
    }
}

TEST_F(NotasAoAbrir, AparecemSozinhasDepoisDeAtualizarENaoNaEntradaSeguinte) {
    // The notes do not come with the window but after a delay, so nothing may be open yet.
    EXPECT_EQ(notas(), nullptr);
    // Waits for the delay plus 150 ms of margin.
    processar(ATRASO_NOTAS_MS + 150);
    ASSERT_TRUE(notas());
    // The subtitle still names 1.9 although the stored value, checked next, is already the current
    // version. The old value has to be read before it is replaced.
    EXPECT_EQ(texto(notas(), "subtitulo_notas"),
              QStringLiteral("Atualização instalada com sucesso • versão anterior: 1.9"));
    EXPECT_EQ(config("app_version_instalada"), APP_VERSION);
    clicar_em(notas(), "botao_fechar_notas");
    descartar_antigos();
    EXPECT_EQ(notas(), nullptr);

    db().set_config(QStringLiteral("tutorial_1_0_final_visto"), QStringLiteral("1"));
    reabrir();
    // The wait is as long as the one in which the notes did appear. After a shorter one their
    // absence would prove nothing.
    processar(ATRASO_NOTAS_MS + 150);
    EXPECT_EQ(notas(), nullptr) << "the next start of the same version";
}

TEST_F(NotasDeAtualizacao, BotaoDaVersaoNoRodapeAbreAsNotasDaVersao) {
    processar(150);  // the main window is maximised 80 ms after it opens
    QPushButton* versao = filho<QPushButton>(QStringLiteral("botao_versao"));
    ASSERT_TRUE(versao);
    EXPECT_TRUE(versao->isEnabled());
    EXPECT_EQ(versao->text(), QStringLiteral("v") + APP_VERSION);
    // The second pass shows that the button opens the notes again after they were closed. The rule
    // of once per version does not hold here.
    for (int vez = 1; vez <= 2; ++vez) {
        const int cliques = servicos.sons->vezes(Som::clique);
        QTest::mouseClick(versao, Qt::LeftButton);
        processar();
        QWidget* janela = notas();
        ASSERT_TRUE(janela) << vez;
        EXPECT_EQ(servicos.sons->vezes(Som::clique), cliques + 1);
        EXPECT_EQ(janela->windowTitle(), QStringLiteral("Notas da atualização - Ourivel ") + APP_VERSION);
        EXPECT_TRUE(janela->isModal());
        EXPECT_GE(janela->width(), 660);
        EXPECT_GE(janela->height(), 520);
        EXPECT_EQ(janela->minimumSize(), QSize(660, 520));
        // manhattanLength() adds the horizontal and vertical distances. QRect::center() rounds to
        // whole pixels, so being one pixel off in each direction gives 1 + 1 = 2 and still counts
        // as centred.
        EXPECT_LE((janela->geometry().center() - app->geometry().center()).manhattanLength(), 2)
            << "centred over the main window";
        EXPECT_EQ(texto(janela, "titulo_notas"), QStringLiteral("Ourivel ") + APP_VERSION);
        EXPECT_EQ(texto(janela, "subtitulo_notas"), QStringLiteral("Notas da versão"));
        auto* logo = janela->findChild<QLabel*>(QStringLiteral("logo_notas"));
        ASSERT_TRUE(logo);
        EXPECT_EQ(logo->size(), QSize(76, 76));
        // Without the image file the label shows the letters "OV" in its place, so the test holds
        // with or without the assets.
        if (QFileInfo::exists(logo_path()))
            EXPECT_FALSE(logo->pixmap().isNull());
        else
            EXPECT_EQ(logo->text(), QStringLiteral("OV"));
        clicar_em(janela, "botao_fechar_notas");
        descartar_antigos();
        EXPECT_EQ(notas(), nullptr) << vez;
    }
    // "<ausente>" is what config() gives for a key that was never written. Reading the notes from
    // the footer must not count as the check made after an update.
    EXPECT_EQ(config("app_version_instalada"), QStringLiteral("<ausente>")) << "the footer records nothing";
}

TEST_F(NotasDeAtualizacao, TextoDasNotasEmParagrafosSomenteLeitura) {
    mostrar_notas_atualizacao(*app, false);
    auto* t = notas() ? notas()->findChild<QPlainTextEdit*>(QStringLiteral("texto_notas")) : nullptr;
    ASSERT_TRUE(t);
    EXPECT_TRUE(t->isReadOnly());
    // A blank line separates paragraphs. A single line break stays inside one, as in the last
    // paragraph, whose heading and text are on separate lines.
    const QStringList paragrafos = texto_das_notas().split(QStringLiteral("\n\n"));
    // The exact count also protects the fixed indexes 6 and 7 used below. A paragraph added to the
    // notes moves them.
    ASSERT_EQ(paragrafos.size(), 8);
    EXPECT_EQ(paragrafos.first(), QStringLiteral("O que mudou nesta versão:"));
    EXPECT_TRUE(paragrafos[6].contains(QStringLiteral("a pasta \"Documentos\\Ourivel Relatórios\", e cada")))
        << paragrafos[6].toStdString();
    EXPECT_TRUE(paragrafos[1].contains(QStringLiteral("• Tela \"Próximas faturas\" simplificada")));
    EXPECT_TRUE(paragrafos[7].startsWith(QStringLiteral("Observação importante:\nOs relatórios e impostos")));
    // Catches surplus blank lines: four line breaks in a row would give an empty entry between two
    // paragraphs.
    for (const QString& p : paragrafos) EXPECT_FALSE(p.trimmed().isEmpty());
}
