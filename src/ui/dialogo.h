#pragma once

#include <QDialog>
#include <QPointer>
#include <QString>

class QLabel;
class QPushButton;
class QVBoxLayout;

// The bases of every dialog of the program. A dialog is a class that builds
// its layout in its constructor, keeps its fields private and hands what it
// collected to whoever opened it as a plain struct through a signal; the
// opener runs the store operation, shows a refusal over the dialog (which
// stays open for a correction) and, on success, calls concluir(). Dialogs are
// modal windows opened with show(), never exec(): the opening code returns at
// once and a test drives them like any other window. Interface thread only.
namespace ourivel {

class Dialogo : public QDialog {
    Q_OBJECT
public:
    // The dialog is deleted when closed, keeps the input to itself while open
    // (application modal), has the program's icon, `titulo` as its window
    // title and `nome_objeto` as its objectName (the handle of tests and of
    // the style sheet). Escape closes it; Enter presses the focused button or
    // the nearest "Salvar"-like one (confirmar_acao); Delete runs a focused
    // table's delete action. `editar_somente_leitura` passes the login
    // window's Ctrl+A rule on (a read-only text is made editable first).
    Dialogo(QWidget* pai, const QString& nome_objeto, const QString& titulo, bool editar_somente_leitura = false);

    // The layout the content goes into, top to bottom.
    QVBoxLayout* corpo() const { return m_corpo; }

    // After the opener's successful action: the success sound, the
    // information box `titulo` / `texto` over this dialog, then the dialog closes.
    void concluir(const QString& titulo, const QString& texto);

protected:
    QVBoxLayout* m_corpo = nullptr;
    // The field that gets the focus when the dialog opens.
    QPointer<QWidget> m_foco_inicial;
};

// The dialogs of the login window: sized `largura` x `altura` (never smaller
// than the minimum), COR_CARD, the content straight in corpo().
class JanelaModal : public Dialogo {
    Q_OBJECT
public:
    JanelaModal(QWidget* pai, const QString& nome_objeto, const QString& titulo, int largura, int altura,
                int largura_min, int altura_min);

    // Shows the dialog at once, raised, with the focus on `foco`, or else on
    // the dialog's own first field.
    void abrir(QWidget* foco = nullptr);
};

// The dialogs of the main window and its screens (popup_base): hidden and
// transparent at first, over `janela`; with both sizes it is centred
// horizontally over `janela` at one third of the free height (never left of
// or above its corner), minimum largura x min(altura, 320); without sizes it
// is maximised. corpo() starts with the top bar: a "Voltar" button
// (objectName "botao_voltar") that closes the dialog and the title
// (objectName "titulo_popup", bold COR_DOURADO_CLARO, 15 or 22 when
// maximised). 45 ms after construction the dialog is shown, raised and faded
// in (nine steps 15 ms apart), so a subclass fills it in its constructor.
class DialogoPopup : public Dialogo {
    Q_OBJECT
public:
    DialogoPopup(QWidget* janela, const QString& titulo, int largura = 0, int altura = 0);

    bool dimensionado() const { return m_dimensionado; }

private:
    bool m_dimensionado = false;
};

}  // namespace ourivel
