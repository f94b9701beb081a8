#pragma once

#include <QString>

class QWidget;

// The actions of the user menu that concern people rather than money: the
// person's shown name and photo, the people of the account, switching to
// another of them, and moving the whole account to another computer as a
// package. Each runs over the main window `app`, shows refusals as "Erro"
// with the error sound, and returns the window it opened (nullptr when it
// stopped before opening one). Interface thread only.
namespace ourivel {

class DialogoAcessos;
class DialogoEditarPerfil;
class DialogoTrocarPerfil;
class OurivelApp;
class TransicaoPerfil;

// The profile photo's file in the profiles folder: cleaned internal user name
// + "_perfil" + the chosen file's extension in lower case (".png" without one).
QString caminho_foto_perfil(const QString& username, const QString& escolhida);

// "Editar usuário". The chosen picture is copied into the profiles folder
// only when the person saves; the header card then shows the new name and photo.
DialogoEditarPerfil* popup_editar_perfil(OurivelApp& app);

// "Gerenciar acessos da família": add, remove (never the access in use in
// this window, nor the account's last) and the limit.
DialogoAcessos* popup_gerenciar_acessos(OurivelApp& app);

// "Trocar de perfil": the other people of the account; choosing one runs
// trocar_para_usuario.
DialogoTrocarPerfil* popup_trocar_perfil(OurivelApp& app);
// Asks for the person's password; when it matches, the transition runs and a
// new main window opens for that person as after a login, replacing `app`.
// Returns the transition (nullptr when it stopped).
TransicaoPerfil* trocar_para_usuario(OurivelApp& app, const QString& username);

// "Exportar conta completa (.zip)" and "Importar conta completa (.zip/.ovk)".
// The import of a package over an account that exists here asks for the
// password of one of its people or the administrator password.
void exportar_conta_ovk(OurivelApp& app);
void importar_conta_ovk(OurivelApp& app);

}  // namespace ourivel
