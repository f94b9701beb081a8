#include "reports/identidade_relatorio.h"

#include "common/erro.h"

namespace ourivel {

QString identidade_texto_relatorio(const QString& nome_exibicao, const QString& usuario_banco,
                                   const QString& nome_login, const std::function<QString()>& buscar_nome_login) {
    QString nome = nome_exibicao.trimmed();
    if (nome.isEmpty()) nome = usuario_banco.trimmed();
    if (nome.isEmpty()) return QStringLiteral("usuário");

    QString login = nome_login.trimmed();
    if (login.isEmpty() && buscar_nome_login) {
        try {
            login = buscar_nome_login().trimmed();
        } catch (const Erro&) {
            // A document is still worth generating when the users store cannot
            // be read: it then names the family login, as for a login without a name.
            login.clear();
        }
    }
    return nome + QStringLiteral(", usuário ") + (login.isEmpty() ? QStringLiteral("família") : login);
}

}  // namespace ourivel
