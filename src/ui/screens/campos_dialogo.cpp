/*
 * Helpers for filling and toggling dialog fields while the person may be typing in them. The
 * writing functions block signals for the length of the call, so a form can update itself without
 * setting off its own handlers. The label functions rely on the field and its label being children
 * of the same parent widget.
 */
#include "ui/screens/campos_dialogo.h"

#include "ui/estilo.h"
#include "ui/screens/despesa_logica.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>

namespace ourivel {

void trocar_opcoes(QComboBox* caixa, const QStringList& opcoes) {
    QLineEdit* linha = caixa->lineEdit();
    const QString texto = caixa->currentText();
    const int cursor = linha ? linha->cursorPosition() : 0;
    const int inicio = linha ? linha->selectionStart() : -1;
    const int tamanho = linha ? linha->selectionLength() : 0;
    const QSignalBlocker bloqueio(caixa);
    // The inner line edit emits its own signals, so blocking the box alone is not enough; a null
    // `linha` is accepted here.
    const QSignalBlocker bloqueio_linha(linha);
    caixa->clear();
    caixa->addItems(opcoes);
    caixa->setCurrentIndex(-1);
    caixa->setEditText(texto);
    if (!linha) return;
    if (inicio >= 0 && tamanho > 0)
        linha->setSelection(inicio, tamanho);
    else
        linha->setCursorPosition(cursor);
}

void mostrar_linha(QLabel* rotulo, const LinhaInformativa& linha) {
    rotulo->setText(linha.texto);
    definir_estilo(rotulo, PROP_COR, linha.cor);
}

QWidget* celula_do_campo(QWidget* campo) {
    return campo ? campo->parentWidget() : nullptr;
}

QLabel* rotulo_do_campo(QWidget* campo) {
    QWidget* celula = celula_do_campo(campo);
    return celula ? celula->findChild<QLabel*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

void escrever(QComboBox* caixa, const QString& texto) {
    const QSignalBlocker bloqueio(caixa);
    if (caixa->isEditable())
        caixa->setEditText(texto);
    else
        caixa->setCurrentText(texto);
}

void escrever(QLineEdit* campo, const QString& texto) {
    // Setting the same text again would still send the caret to the end.
    if (campo->text() == texto) return;
    const QSignalBlocker bloqueio(campo);
    campo->setText(texto);
}

void habilitar(QWidget* campo, bool sim) {
    campo->setEnabled(sim);
    if (QLabel* r = rotulo_do_campo(campo)) r->setEnabled(sim);
}

}  // namespace ourivel
