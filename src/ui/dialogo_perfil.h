#pragma once

#include "ui/dialogo.h"

class QLabel;
class QLineEdit;

namespace ourivel {

// What "Salvar perfil" hands back: the name as typed and the picture the
// person chose in this dialog (its original file; empty when none was chosen,
// which keeps the current photo). Nothing is copied before the person saves.
struct DadosPerfil {
    QString nome;
    QString foto_escolhida;
};

// "Editar usuário" (640 x 440 over the main window): the shown name and a
// preview of the photo at 86 pixels, or of the name's initials when there is
// none. "Escolher foto do Windows" picks a picture (the preview shows it);
// "Salvar perfil" emits `salvar`, and the opener stores it.
//
// objectNames: the dialog "janela_editar_perfil", "campo_nome_exibicao",
// "previa_foto", "botao_escolher_foto", "botao_salvar_perfil".
class DialogoEditarPerfil : public DialogoPopup {
    Q_OBJECT
public:
    DialogoEditarPerfil(QWidget* janela, const QString& nome, const QString& foto_atual);

    const QString& foto_escolhida() const { return m_foto_escolhida; }

signals:
    void salvar(const DadosPerfil& dados);

private:
    void _escolher_foto();
    void _atualizar_previa();

    QLineEdit* m_nome = nullptr;
    QLabel* m_previa = nullptr;
    QString m_foto_atual;
    QString m_foto_escolhida;
};

}  // namespace ourivel
