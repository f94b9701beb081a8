/*
 * Provides the program's dialogs and sounds through two replaceable services. Callers reach the
 * current one through dialogos() or sons(), and definir_dialogos and definir_sons swap in another
 * and hand back the previous. The defaults are modal Qt dialogs and a sound service that does
 * nothing. Building a box or a text prompt is kept apart from running it, so either can be
 * obtained without blocking. Both services live in unsynchronised function statics.
 */
#include "ui/servicos.h"

#include "startup/janelas/janelas.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QUrl>

namespace ourivel {

namespace {

// Blocks until the box is closed and returns the button pressed. The temporary pointer keeps the
// box alive through exec and frees it afterwards.
int caixa(QWidget* pai, TipoCaixa tipo, const QString& titulo, const QString& texto) {
    return montar_caixa(pai, tipo, titulo, texto)->exec();
}

class DialogosQt final : public ServicoDialogos {
public:
    void informar(QWidget* pai, const QString& titulo, const QString& texto) override {
        caixa(pai, TipoCaixa::informacao, titulo, texto);
    }
    void avisar(QWidget* pai, const QString& titulo, const QString& texto) override {
        caixa(pai, TipoCaixa::aviso, titulo, texto);
    }
    void erro(QWidget* pai, const QString& titulo, const QString& texto) override {
        caixa(pai, TipoCaixa::erro, titulo, texto);
    }
    bool perguntar(QWidget* pai, const QString& titulo, const QString& texto) override {
        // Only an explicit Yes counts. Escape or closing the window resolves to No, the sole
        // negative button, so a dismissed question never confirms.
        return caixa(pai, TipoCaixa::pergunta, titulo, texto) == QMessageBox::Yes;
    }
    std::optional<QString> pedir_texto(QWidget* pai, const QString& titulo, const QString& texto,
                                       const QString& inicial, bool mascarado) override {
        const auto d = montar_pedido_texto(pai, titulo, texto, inicial, mascarado);
        // Cancelling gives nullopt, while accepting an empty field gives an empty string; callers
        // can tell the two apart.
        if (d->exec() != QDialog::Accepted) return std::nullopt;
        return d->textValue();
    }
    QString escolher_arquivo_para_abrir(QWidget* pai, const QString& titulo, const QString& pasta,
                                        const QString& filtro) override {
        // A cancelled chooser returns an empty string, here and when saving; the version for
        // several files returns an empty list.
        return QFileDialog::getOpenFileName(pai, titulo, pasta, filtro);
    }
    QStringList escolher_arquivos_para_abrir(QWidget* pai, const QString& titulo, const QString& pasta,
                                             const QString& filtro) override {
        return QFileDialog::getOpenFileNames(pai, titulo, pasta, filtro);
    }
    QString escolher_arquivo_para_salvar(QWidget* pai, const QString& titulo, const QString& caminho_sugerido,
                                         const QString& filtro) override {
        return QFileDialog::getSaveFileName(pai, titulo, caminho_sugerido, filtro);
    }
    void abrir_externo(const QUrl& endereco) override { QDesktopServices::openUrl(endereco); }
};

class SonsMudos final : public ServicoSons {
public:
    void tocar(Som) override {}
};

// Created on first use, so it does not depend on the initialisation order of other globals. It
// returns the pointer itself by reference so that definir_dialogos can swap it.
std::unique_ptr<ServicoDialogos>& dialogos_instalados() {
    static std::unique_ptr<ServicoDialogos> servico = std::make_unique<DialogosQt>();
    return servico;
}

std::unique_ptr<ServicoSons>& sons_instalados() {
    static std::unique_ptr<ServicoSons> servico = std::make_unique<SonsMudos>();
    return servico;
}

}  // namespace

std::unique_ptr<QMessageBox> montar_caixa(QWidget* pai, TipoCaixa tipo, const QString& titulo, const QString& texto) {
    // These starting values are already those of an information box, which is why that case
    // changes nothing.
    QMessageBox::Icon icone = QMessageBox::Information;
    QMessageBox::StandardButtons botoes = QMessageBox::Ok;
    switch (tipo) {
        case TipoCaixa::informacao:
            break;
        case TipoCaixa::aviso:
            icone = QMessageBox::Warning;
            break;
        case TipoCaixa::erro:
            icone = QMessageBox::Critical;
            break;
        case TipoCaixa::pergunta:
            icone = QMessageBox::Question;
            botoes = QMessageBox::Yes | QMessageBox::No;
            break;
    }
    auto c = std::make_unique<QMessageBox>(icone, titulo, texto, botoes, pai);
    // Plain text shows markup characters literally. Qt's default would guess, and a message
    // containing something like <b> could be rendered as rich text.
    c->setTextFormat(Qt::PlainText);
    configurar_icone_janela(c.get());
    return c;
}

std::unique_ptr<QInputDialog> montar_pedido_texto(QWidget* pai, const QString& titulo, const QString& texto,
                                                  const QString& inicial, bool mascarado) {
    auto d = std::make_unique<QInputDialog>(pai);
    d->setWindowTitle(titulo);
    d->setLabelText(texto);
    d->setInputMode(QInputDialog::TextInput);
    d->setTextValue(inicial);
    d->setTextEchoMode(mascarado ? QLineEdit::Password : QLineEdit::Normal);
    configurar_icone_janela(d.get());
    return d;
}

QStringList ServicoDialogos::escolher_arquivos_para_abrir(QWidget* pai, const QString& titulo, const QString& pasta,
                                                          const QString& filtro) {
    // Fallback for services that implement only the single-file chooser. A cancelled choice
    // becomes an empty list, not a list holding one empty path, so callers need to test only for
    // emptiness.
    const QString um = escolher_arquivo_para_abrir(pai, titulo, pasta, filtro);
    return um.isEmpty() ? QStringList() : QStringList{um};
}

ServicoDialogos& dialogos() {
    return *dialogos_instalados();
}

// Null reinstalls the Qt dialogs, so dialogos() always has an object to dereference. After the
// swap the caller owns the previous service and can pass it back later to restore it; references
// obtained earlier from dialogos() still point to that old object and last only as long as it
// does.
std::unique_ptr<ServicoDialogos> definir_dialogos(std::unique_ptr<ServicoDialogos> novo) {
    if (!novo) novo = std::make_unique<DialogosQt>();
    std::swap(novo, dialogos_instalados());
    return novo;
}

ServicoSons& sons() {
    return *sons_instalados();
}

// Follows the same rules as definir_dialogos, with null bringing back the silent service.
std::unique_ptr<ServicoSons> definir_sons(std::unique_ptr<ServicoSons> novo) {
    if (!novo) novo = std::make_unique<SonsMudos>();
    std::swap(novo, sons_instalados());
    return novo;
}

void mostrar_erro(QWidget* pai, const QString& texto, const QString& titulo) {
    // Called before the box because the default box blocks until the user closes it.
    erro();
    dialogos().erro(pai, titulo, texto);
}

}  // namespace ourivel
