#pragma once

#include "ui/dialogo.h"

#include <QString>

#include <functional>
#include <vector>

class QLabel;
class QPushButton;

// The guided tours of the program: the first-run tutorial that walks through
// the main screens while switching them, and the one-time tutorials of the
// investments and reports screens. Which were seen is kept per login in the
// finance store's settings; the keys are below.
//
// Contract: interface thread only. Every window here is a modal window
// opened with show() (never exec()), deleted when closed, and returned to
// the caller already shown; nullptr means nothing was shown. Timers always
// have a context object: the main window for its own guides, the screen for
// a screen's tutorial (the screens schedule the offer with themselves as the
// context, and the offer checks that the screen is still the one shown), so
// nothing fires on a window or screen that is gone.
namespace ourivel {

class OurivelApp;

// Settings keys (per login, Banco::get_config / set_config). A missing key
// reads as empty for the version and as "0" for the tutorials.
inline constexpr char CHAVE_VERSAO_INSTALADA[] = "app_version_instalada";
inline constexpr char CHAVE_TUTORIAL_INICIAL[] = "tutorial_1_0_final_visto";
inline constexpr char CHAVE_TUTORIAL_INVESTIMENTOS[] = "tutorial_investimentos_v1_07_visto";
inline constexpr char CHAVE_TUTORIAL_RELATORIOS[] = "tutorial_relatorios_v1_07_visto";

// The main window's own delays: the update check and the first-run tutorial
// after it opens, the home screen after the tutorial ends, and the tutorial
// again after "Repetir tutorial" closed the help.
inline constexpr int ATRASO_NOTAS_MS = 800;
inline constexpr int ATRASO_TUTORIAL_INICIAL_MS = 1650;
inline constexpr int ATRASO_INICIO_DEPOIS_DO_TUTORIAL_MS = 120;
inline constexpr int ATRASO_REPETIR_TUTORIAL_MS = 150;

struct PassoTutorial {
    QString titulo;
    QString texto;
};

// A step of the first-run tutorial with the menu entry of the screen it
// shows ("Início", "Saldos", "Limites", "Despesas", "Gráficos").
struct PassoTutorialInicial {
    QString titulo;
    QString tela;
    QString texto;
};

// The steps in order. `nome` is the person's display name, else the user
// name; an empty one reads "usuário".
std::vector<PassoTutorialInicial> passos_tutorial_inicial(const QString& nome);
std::vector<PassoTutorial> passos_tutorial_investimentos();
std::vector<PassoTutorial> passos_tutorial_relatorios();

// "i/n • heading", counting from 1.
QString titulo_do_passo(int indice, int total, const QString& titulo);

// The stepping window shared by every tutorial: a heading, a body text, a
// hint and the buttons "Voltar" (disabled on the first step), "Pular" and
// "Avançar" (which reads "Finalizar" on the last step). "Avançar" on the last
// step, "Pular", Escape and the window's close button all end the tutorial:
// concluido() is emitted exactly once, then the window closes.
//
// objectNames: "titulo_tutorial", "texto_tutorial", "dica_tutorial",
// "botao_tutorial_voltar", "botao_tutorial_pular", "botao_tutorial_avancar".
class JanelaTutorial : public JanelaModal {
    Q_OBJECT
public:
    struct Aparencia {
        QString nome_objeto;
        QString titulo_janela;
        int largura = 650;
        int altura = 330;
        int pontos_titulo = 20;
        int largura_texto = 590;
        QString dica;
    };

    // `passos` must not be empty. `ao_mostrar` (optional) runs each time a
    // step is shown, with its index; a failure there is logged and ignored.
    // The first step is shown by mostrar_passo(0), which the opener calls.
    JanelaTutorial(QWidget* pai, const Aparencia& aparencia, std::vector<PassoTutorial> passos,
                   std::function<void(int)> ao_mostrar = {});

    void mostrar_passo(int indice);
    void avancar();
    void voltar();
    void pular();

    int passo() const { return m_passo; }
    int total() const { return static_cast<int>(m_passos.size()); }

signals:
    void concluido();

protected:
    void closeEvent(QCloseEvent* evento) override;

private:
    void concluir_tutorial();

    std::vector<PassoTutorial> m_passos;
    std::function<void(int)> m_ao_mostrar;
    int m_passo = 0;
    bool m_concluido = false;
    QLabel* m_titulo = nullptr;
    QLabel* m_texto = nullptr;
    QPushButton* m_voltar = nullptr;
    QPushButton* m_avancar = nullptr;
};

// The first-run tutorial ("Tutorial Ourivel " + APP_VERSION, objectName
// "janela_tutorial_inicial"): nothing when the key already reads "1" (or
// cannot be read). Each step builds its screen in `app`; the end stores "1"
// (a failure is logged and ignored) and shows the home screen 120 ms later.
JanelaTutorial* mostrar_tutorial_inicial(OurivelApp& app);

// A screen's one-time tutorial (objectName "janela_tutorial_contextual"):
// nothing when `chave` reads "1" or cannot be read; otherwise the window,
// whose end stores "1". No screen is switched.
JanelaTutorial* mostrar_tutorial_contextual(OurivelApp& app, const QString& chave, const QString& titulo_janela,
                                            std::vector<PassoTutorial> passos);
JanelaTutorial* mostrar_tutorial_investimentos_contextual(OurivelApp& app);
JanelaTutorial* mostrar_tutorial_relatorios_contextual(OurivelApp& app);

// Sets the first-run tutorial and both screen tutorials to "not seen" again
// ("Repetir tutorial" of the help). Throws what the store throws.
void marcar_tutoriais_para_rever(OurivelApp& app);

// The guide window (the help, a tutorial or the update notes) open right
// now, or nullptr. They are modal and shown one at a time: a screen's tutorial is
// not offered while another guide is open (it stays unseen for the next
// visit), and the first-run tutorial waits for the open one to close.
QWidget* guia_aberta();
void registrar_guia(QWidget* janela);

// The start of the program turns the automatic guides on: the update check
// and the first-run tutorial on the main window's timers, and the offers of
// the investments and reports screens. Off by default, so that windows built
// by tests and tools show no guide by themselves. desinstalar_tutoriais()
// turns everything off again.
void instalar_tutoriais();
void desinstalar_tutoriais();
bool tutoriais_instalados();

// Called by a new main window: when the guides are on, the update check
// 800 ms later and the first-run tutorial 1650 ms later, both on `app`'s
// timers.
void agendar_guias_ao_abrir(OurivelApp& app);

}  // namespace ourivel
