#pragma once

// What every part of the screenshot tour shares: the output folder and its
// numbered pictures, waiting while the windows settle, the scripted dialog
// service that pictures every box and prompt it is asked for, and the parts
// themselves (one function per screen family, each in its own file).
// Interface thread only; the tour runs one part after another in main().
#include "ui/servicos.h"

#include <QApplication>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QTableView>
#include <QTextStream>
#include <QWidget>

#include <deque>
#include <optional>

class QPixmap;

namespace ourivel {
class LoginWindow;
class OurivelApp;
}  // namespace ourivel

namespace ourivel::tour {

// The output folder: set once by main before any picture.
void definir_saida(const QString& pasta);
const QString& saida();
// A path inside the output folder.
QString na_saida(const QString& nome);

QTextStream& console();
// Runs the event loop for `ms` milliseconds (timers, fades, deferred deletes).
void esperar(int ms);

// Saves one picture as the next numbered PNG of the output folder.
void salvar(const QPixmap& imagem, const QString& nome);
// Saves what the widget draws, as a user would see it once the fade-in ended;
// a null widget is reported on the console instead.
void fotografar(QWidget* w, const QString& nome);
// A popup (the user menu, a column filter, a cell menu) is a window of its own
// above `janela`, so a picture of `janela` alone would not show it: the
// popup's picture is laid over `janela`'s at the place it has on the screen.
void fotografar_com_popup(QWidget* janela, QWidget* popup, const QString& nome);

QString nome_de_arquivo(const QString& titulo);

// Real boxes and prompts, built as the program builds them, shown without
// blocking, pictured, then answered from the tour's script: the next answer
// of each queue, or "no" / cancel / no file when it is empty.
class DialogosDoTour final : public ServicoDialogos {
public:
    std::deque<bool> sim_nao;
    std::deque<QString> textos;
    std::deque<QString> arquivos;

    void informar(QWidget* pai, const QString& titulo, const QString& texto) override;
    void avisar(QWidget* pai, const QString& titulo, const QString& texto) override;
    void erro(QWidget* pai, const QString& titulo, const QString& texto) override;
    bool perguntar(QWidget* pai, const QString& titulo, const QString& texto) override;
    std::optional<QString> pedir_texto(QWidget* pai, const QString& titulo, const QString& texto,
                                       const QString& inicial, bool mascarado) override;
    QString escolher_arquivo_para_abrir(QWidget*, const QString&, const QString&, const QString&) override;
    QString escolher_arquivo_para_salvar(QWidget*, const QString&, const QString&, const QString&) override;
    void abrir_externo(const QUrl& endereco) override;

private:
    QString proximo_arquivo();
};

template <typename T = QWidget>
T* achar(QWidget* raiz, const char* nome) {
    return raiz ? raiz->findChild<T*>(QString::fromLatin1(nome)) : nullptr;
}

// The newest visible top-level window (dialogs included) of a type, or with
// an objectName; null when none is shown.
QWidget* janela_visivel(const QString& nome_objeto);
template <typename T>
T* visivel() {
    T* achado = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* t = qobject_cast<T*>(w); t && t->isVisible()) achado = t;
    return achado;
}

// The same once it has shown: a popup_base dialog shows itself 45 ms after
// being made, so it is waited for up to a second.
template <typename T>
T* esperar_visivel() {
    for (int i = 0; i < 20; ++i) {
        if (T* t = visivel<T>()) return t;
        esperar(50);
    }
    return nullptr;
}

// A menu choice as the menu makes it, then the switching strip's run to its
// end (it would cross the picture) and `ms` more for the screen's own
// animations.
void escolher(OurivelApp& principal, const QString& entrada, int ms = 300);

// Pictures the main window at `tamanho` (a laptop's screen, the smallest
// window the program allows) as "<prefixo>_<w>x<h>", then maximises it again.
void fotografar_no_tamanho(OurivelApp& principal, const QString& prefixo, QSize tamanho = QSize(1100, 680));

OurivelApp* janela_principal();
LoginWindow* janela_login();
void fechar(QWidget* w);

// A click on a table's heading, as a person clicks it (opens a column filter).
void clicar_titulo(QTableView* tabela, int coluna);
// A click on a cell, with the keyboard modifiers held.
void clicar_celula(QTableView* tabela, int linha, int coluna, Qt::KeyboardModifiers mods = Qt::NoModifier);

// ---- The parts of the tour, in the order main runs them ----
void fotografar_ajuda_login(LoginWindow& login);
void fotografar_inicio(OurivelApp& principal);
void fotografar_saldos(OurivelApp& principal, DialogosDoTour& roteiro);
void fotografar_despesas(OurivelApp& principal, DialogosDoTour& roteiro);
void fotografar_dialogos_despesa(OurivelApp& principal, DialogosDoTour& roteiro);
void fotografar_limites(OurivelApp& principal, DialogosDoTour& roteiro);
void fotografar_graficos(OurivelApp& principal);
void fotografar_importacao(OurivelApp& principal, DialogosDoTour& roteiro);
void fotografar_planilha_ourivel(OurivelApp& principal, DialogosDoTour& roteiro);
void fotografar_relatorios(OurivelApp& principal, DialogosDoTour& roteiro);
void fotografar_investimentos(OurivelApp& principal, DialogosDoTour& roteiro);
void fotografar_guias(OurivelApp& principal);
void fotografar_copias(OurivelApp& principal, DialogosDoTour& roteiro);
void fotografar_perfis(OurivelApp& principal, DialogosDoTour& roteiro);

}  // namespace ourivel::tour
