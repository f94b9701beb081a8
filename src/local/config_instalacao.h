#pragma once

#include <QString>

#include <functional>
#include <utility>
#include <vector>

// The installation's own settings: one INI file, "ourivel.ini", in the data
// folder, shared by every login of this computer. It holds the administrator
// password (as a PBKDF2 hash with its salt, never the clear text), the address
// of the maker's web page, and the hosts of the online services.
//
// Every call opens the file afresh (QSettings), so windows and tools that
// change it see each other's values. Reads of a missing file or key give the
// default. Used from the window thread only.
namespace ourivel {

// Keys of the INI file (group/name).
// The administrator password: salt and hash in one value (senha_admin.h).
inline constexpr const char* CHAVE_SENHA_ADMIN = "admin/senha";
// The earlier form, two keys written one after the other; still read when the
// one-value key is absent, and removed when a password is set.
inline constexpr const char* CHAVE_SENHA_ADMIN_HASH = "admin/senha_hash";
inline constexpr const char* CHAVE_SENHA_ADMIN_SALT = "admin/senha_salt";
inline constexpr const char* CHAVE_PAGINA_AUTOR = "geral/pagina_autor";
// Hosts of the online services live under this group, one key per service
// ("servicos/bcb" and so on); an absent key means the public host.
inline constexpr const char* GRUPO_SERVICOS = "servicos";
// The services' keys in that group and their public hosts. A host may carry a
// port ("127.0.0.1:8443"); the market data reaches them over https only.
inline constexpr const char* SERVICO_BCB = "bcb";
inline constexpr const char* HOST_PADRAO_BCB = "api.bcb.gov.br";
inline constexpr const char* SERVICO_COTACOES = "cotacoes";
inline constexpr const char* HOST_PADRAO_COTACOES = "query1.finance.yahoo.com";
inline constexpr const char* SERVICO_COTACOES_SECUNDARIO = "cotacoes_secundario";
inline constexpr const char* HOST_PADRAO_COTACOES_SECUNDARIO = "query2.finance.yahoo.com";
inline constexpr const char* SERVICO_TESOURO = "tesouro";
inline constexpr const char* HOST_PADRAO_TESOURO = "www.tesourotransparente.gov.br";
// A CA bundle (PEM file) trusted instead of the system's store for those hosts.
inline constexpr const char* CHAVE_CA_SERVICOS = "servicos/ca_bundle";

// Data folder + "ourivel.ini".
QString caminho_config_instalacao();

// The value of a key, or `padrao` when the file or the key is missing.
QString valor_instalacao(const QString& chave, const QString& padrao = QString());
// Stores (or, with an empty value, removes) a key, creating the data folder
// and the file when needed. Returns false when the file could not be written.
// The file has access for its owner only (0600).
bool gravar_valor_instalacao(const QString& chave, const QString& valor);
// Several keys in one replacement of the file: after a crash the file holds
// either all of them or none (the previous content). Same rules per key.
bool gravar_valores_instalacao(const std::vector<std::pair<QString, QString>>& valores);

// Fault injection for tests of what a crash leaves behind. While set, it is
// asked before every replacement of the settings file; a false answer makes
// that replacement fail as if the program had stopped just before it: nothing
// of it reaches the file, and the call returns false. Empty by default.
using GanchoGravacaoInstalacao = std::function<bool()>;
void definir_gancho_gravacao_instalacao(GanchoGravacaoInstalacao gancho);

// The maker's web page, opened from the menu footer and the help window.
// Empty (no link) unless the setting is an http or https address: the program
// opens it in the browser, and any other kind of address could start a program.
QString pagina_autor();

// The host configured for one online service, or `padrao` (the public host).
QString host_servico(const QString& servico, const QString& padrao);

}  // namespace ourivel
