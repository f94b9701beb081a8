#pragma once

#include "startup/core/arquivo_erro.h"

#include <QString>
#include <QStringList>

#include <exception>
#include <memory>
#include <optional>

class QInputDialog;
class QMessageBox;
class QWidget;
class QUrl;

// The two seams between the windows and the desktop: every message box,
// prompt, file chooser and "open with the default program" goes through the
// dialog service, and every interface sound through the sound service. The
// program installs the real ones at start; tests install scripted ones and
// drive the windows without anything modal blocking them. Interface thread only.
namespace ourivel {

class ServicoDialogos {
public:
    virtual ~ServicoDialogos() = default;

    // Completions ("Pronto", "Sucesso", ...): an information box with OK.
    virtual void informar(QWidget* pai, const QString& titulo, const QString& texto) = 0;
    // Selection problems ("Atenção"): a warning box with OK.
    virtual void avisar(QWidget* pai, const QString& titulo, const QString& texto) = 0;
    // Refusals and failures ("Erro", "Erro no login", ...): an error box with OK.
    // The caller plays the error sound.
    virtual void erro(QWidget* pai, const QString& titulo, const QString& texto) = 0;
    // A yes/no question (Sim/Não); true for Sim.
    virtual bool perguntar(QWidget* pai, const QString& titulo, const QString& texto) = 0;
    // A one-line prompt; nullopt when cancelled. `mascarado` hides what is typed.
    virtual std::optional<QString> pedir_texto(QWidget* pai, const QString& titulo, const QString& texto,
                                               const QString& inicial = QString(), bool mascarado = false) = 0;
    // File choosers; an empty text when cancelled. `filtro` as QFileDialog takes it.
    virtual QString escolher_arquivo_para_abrir(QWidget* pai, const QString& titulo, const QString& pasta,
                                                const QString& filtro) = 0;
    virtual QString escolher_arquivo_para_salvar(QWidget* pai, const QString& titulo, const QString& caminho_sugerido,
                                                 const QString& filtro) = 0;
    // Several files at once; empty when cancelled. Unless a service offers
    // more, the one-file chooser.
    virtual QStringList escolher_arquivos_para_abrir(QWidget* pai, const QString& titulo, const QString& pasta,
                                                     const QString& filtro);
    // Opens a file with the system's default program, or a web address in the
    // default browser. Where the system has no such program nothing happens.
    virtual void abrir_externo(const QUrl& endereco) = 0;
};

// The boxes and the prompt of the Qt service, built but not shown, so that
// whoever shows them (the service itself, the screenshot tour) shows the same
// window: plain text (texts come from files and the database), the program's
// icon, "Sim"/"Não" on a question.
enum class TipoCaixa { informacao, aviso, erro, pergunta };
std::unique_ptr<QMessageBox> montar_caixa(QWidget* pai, TipoCaixa tipo, const QString& titulo, const QString& texto);
std::unique_ptr<QInputDialog> montar_pedido_texto(QWidget* pai, const QString& titulo, const QString& texto,
                                                  const QString& inicial, bool mascarado);

// The installed dialog service (the Qt one unless a test replaced it).
ServicoDialogos& dialogos();
// Replaces the dialog service; returns the previous one.
std::unique_ptr<ServicoDialogos> definir_dialogos(std::unique_ptr<ServicoDialogos> novo);

enum class Som { clique, sucesso, erro };

class ServicoSons {
public:
    virtual ~ServicoSons() = default;
    // Plays the sound if it is loaded; silence otherwise (no sound device, a
    // missing file, still loading). Never throws.
    virtual void tocar(Som som) = 0;
};

// The installed sound service (silent until the program installs the real one).
ServicoSons& sons();
std::unique_ptr<ServicoSons> definir_sons(std::unique_ptr<ServicoSons> novo);

// Shorthands used by every window.
inline void click() {
    sons().tocar(Som::clique);
}
inline void positivo() {
    sons().tocar(Som::sucesso);
}
inline void erro() {
    sons().tocar(Som::erro);
}

// The usual pair for a refusal: the error sound, then the store's sentence
// unchanged in a box titled `titulo`.
void mostrar_erro(QWidget* pai, const QString& texto, const QString& titulo = QStringLiteral("Erro"));

// Runs a store operation; a refusal or a failure becomes the usual error box
// over `pai` (mostrar_erro). Returns false when it failed.
template <typename F>
bool tentar(QWidget* pai, F&& operacao, const QString& titulo = QStringLiteral("Erro")) {
    try {
        operacao();
        return true;
    } catch (...) {
        mostrar_erro(pai, mensagem_da_excecao(std::current_exception()), titulo);
    }
    return false;
}

}  // namespace ourivel
