#pragma once

#include <QString>

#include <functional>

// Who generated a document, as the receipt's footer and the workbook's summary
// print it. The texts come from the logged-in access and the finance store;
// the caller passes them, so the reports need neither the users store nor a
// window.
namespace ourivel {

// "{name}, usuário {login name}", or "{name}, usuário família" without a
// login name; "usuário" when there is no name at all. The name is the display
// name of the logged-in person, else the store's current user name. The login
// name is `nome_login` of the logged-in record; when that is empty and
// `buscar_nome_login` is given, it is asked for it (the users store's login of
// the record's account): a refusal or failure there (Erro) counts as no login
// name. Never contains an internal id.
QString identidade_texto_relatorio(const QString& nome_exibicao, const QString& usuario_banco,
                                   const QString& nome_login, const std::function<QString()>& buscar_nome_login = {});

}  // namespace ourivel
