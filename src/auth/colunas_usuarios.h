#pragma once

#include <QString>

// The names of the users database's tables and columns, one namespace per
// table, columns in table order, plus the computed columns that AuthManager's
// listings add. Code reads rows through these constants instead of typing the
// names again, so that a misspelt name is a compile error rather than a column
// that quietly reads empty (see db::Linha).
namespace ourivel {

// Legacy logins, read only by the migrations.
namespace col_usuarios {
inline const QString TABELA = QStringLiteral("usuarios");
inline const QString ID = QStringLiteral("id");
inline const QString USERNAME = QStringLiteral("username");
inline const QString DISPLAY_NAME = QStringLiteral("display_name");
inline const QString SALT = QStringLiteral("salt");
inline const QString PASSWORD_HASH = QStringLiteral("password_hash");
inline const QString DB_PATH = QStringLiteral("db_path");
inline const QString PROFILE_PHOTO = QStringLiteral("profile_photo");
inline const QString CRIADO_EM = QStringLiteral("criado_em");
}  // namespace col_usuarios

namespace col_recuperacao {
inline const QString TABELA = QStringLiteral("recuperacao");
inline const QString ID = QStringLiteral("id");
inline const QString USERNAME = QStringLiteral("username");
inline const QString CODIGO = QStringLiteral("codigo");
inline const QString USADO = QStringLiteral("usado");
inline const QString CRIADO_EM = QStringLiteral("criado_em");
}  // namespace col_recuperacao

namespace col_contas {
inline const QString TABELA = QStringLiteral("contas");
inline const QString ID = QStringLiteral("id");
inline const QString DB_PATH = QStringLiteral("db_path");
inline const QString LIMITE_ACESSOS = QStringLiteral("limite_acessos");
inline const QString NOME_LOGIN = QStringLiteral("nome_login");
inline const QString CRIADO_EM = QStringLiteral("criado_em");
// Computed by listar_contas: how many people the account has.
inline const QString QTD_ACESSOS = QStringLiteral("qtd_acessos");
}  // namespace col_contas

namespace col_acessos {
inline const QString TABELA = QStringLiteral("acessos");
inline const QString ID = QStringLiteral("id");
inline const QString CONTA_ID = QStringLiteral("conta_id");
inline const QString USERNAME = QStringLiteral("username");
inline const QString NOME_IDENTIFICACAO = QStringLiteral("nome_identificacao");
inline const QString SALT = QStringLiteral("salt");
inline const QString PASSWORD_HASH = QStringLiteral("password_hash");
inline const QString PROFILE_PHOTO = QStringLiteral("profile_photo");
inline const QString CRIADO_EM = QStringLiteral("criado_em");
// Computed by listar_acessos: the same text as nome_identificacao.
inline const QString DISPLAY_NAME = QStringLiteral("display_name");
}  // namespace col_acessos

}  // namespace ourivel
