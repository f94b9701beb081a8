// The program's entry: the start-up steps in their fixed order, and the crash
// file when one of them fails.
#include "local/caminhos.h"
#include "local/privacidade.h"
#include "startup/core/arquivo_erro.h"
#include "startup/core/falha_inicio.h"
#include "startup/core/migracao_legada.h"
#include "startup/janelas/caixa_erro_inicio.h"
#include "startup/janelas/janela_busca_legado.h"
#include "startup/janelas/janelas.h"
#include "startup/janelas/recursos_opcionais.h"
#include "ui/aplicacao.h"
#include "ui/copias_janela.h"
#include "ui/estilo.h"
#include "ui/login_tempos.h"
#include "ui/login_window.h"
#include "ui/sons_qt.h"
#include "ui/tutoriais.h"

#include <QApplication>
#include <QDir>

#include <cstdio>

namespace {

void escrever(std::FILE* saida, const QString& texto) {
    const QByteArray utf8 = (texto + QLatin1Char('\n')).toUtf8();
    std::fwrite(utf8.constData(), 1, static_cast<size_t>(utf8.size()), saida);
    std::fflush(saida);
}

void avisar_recursos_ausentes(const ourivel::RecursosOpcionais& r) {
    if (!r.leitor_imagens)
        escrever(stdout, QStringLiteral("Aviso: sem leitor de imagens PNG; as janelas ficam sem figuras."));
    else if (!r.logo)
        escrever(stdout, QStringLiteral("Aviso: logo.png não encontrado; as janelas usam o ícone padrão."));
    if (!r.sons) escrever(stdout, QStringLiteral("Aviso: sons da interface não encontrados; o app fica em silêncio."));
}

// From the login window's first paint: its fade-in (14 steps of 18 ms) and a margin.
constexpr int ESPERA_SONS_MS = 300;

}  // namespace

int main(int argc, char** argv) {
    // The origin of the opt-in start-up timing (OURIVEL_MEDIR_TEMPOS=1).
    ourivel::tempos::marcar_inicio_programa();
    QApplication app(argc, argv);
    ourivel::preparar_aplicacao(app);

    // 1. Optional facilities: a missing one only turns its own feature off.
    avisar_recursos_ausentes(ourivel::sondar_recursos_opcionais());

    // What the step running now works on, for the start-failure box.
    QString arquivo_em_uso;
    int codigo = 1;
    try {
        // 2. Folders and files.
        ourivel::inicializar_caminhos();
        // Before anything is created: the data folder is private to its owner.
        ourivel::proteger_dados_locais();
        arquivo_em_uso = ourivel::pasta_dados_app();
        ourivel::criar_pastas_app();
        // 3. Databases of older installations, before the login window. A
        //    deep search that takes a while shows its small waiting window,
        //    in the program's look, with "Pular".
        ourivel::OpcoesMigracao migracao;
        migracao.executor = ourivel::executor_busca_com_janela([&app] { ourivel::aplicar_estilo_aplicacao(app); });
        ourivel::preparar_dados_locais(migracao);
        // 4. Process identity for the taskbar.
        ourivel::configurar_app_id_windows();
        // The look of every window.
        ourivel::aplicar_estilo_aplicacao(app);
        // The update notes and the tutorials appear by themselves.
        ourivel::instalar_tutoriais();
        // 5. The login window, which opens the users store (creating and
        //    migrating its tables): a locked, read-only or damaged file fails
        //    here into the crash file rather than into a login that cannot save.
        //    It deletes itself when closed; closed by the person it ends the
        //    event loop, and after a login the main window ends it.
        arquivo_em_uso = ourivel::caminho_usuarios_db();
        auto* login = new ourivel::LoginWindow(true);
        arquivo_em_uso.clear();
        // The users file is checked on a worker; a damaged one is told over
        // the login window without holding it back.
        ourivel::verificar_usuarios_ao_iniciar(login);
        // The sounds once the login window is on screen and its fade-in is
        // over: the media back-end's first set-up (in a fresh home folder it
        // builds GStreamer's plugin registry, up to a second or more) holds
        // the interface thread, and must hold it neither before the first
        // paint nor during the fade.
        ourivel::depois_do_primeiro_desenho(login, ESPERA_SONS_MS, [] {
            ourivel::instalar_sons_do_programa();
            ourivel::tempos::anotar(QStringLiteral("Tempo até o preparo dos sons"));
        });
        escrever(stdout, QStringLiteral("Ourivel %1 iniciado.").arg(ourivel::APP_VERSION));
        escrever(stdout,
                 QStringLiteral("Pasta dos dados: %1").arg(QDir::toNativeSeparators(ourivel::pasta_dados_app())));
        codigo = app.exec();
    } catch (...) {
        ourivel::FalhaInicio falha{ourivel::diagnosticar_excecao_atual(), arquivo_em_uso, QString()};
        falha.caminho_arquivo_erro = ourivel::escrever_arquivo_erro(falha.diagnostico);
        // The terminal gets the whole account too.
        escrever(stderr, ourivel::texto_falha_inicio(falha));
        ourivel::avisar_falha_inicio(falha);
        codigo = 1;
    }
    // Before the application object goes, while the media back-end still works.
    ourivel::encerrar_sons_do_programa();
    return codigo;
}
