#pragma once

#include <QString>

// Where every file of the application lives. The folders are computed once at
// start (inicializar_caminhos) from the executable's folder and the environment;
// tests call inicializar_caminhos again after changing APPDATA or HOME.
namespace ourivel {

extern const QString APP_TITLE;    // "Ourivel - Controle Financeiro Offline"
extern const QString APP_VERSION;  // "2.0 BETA"

// Recomputes BASE_DIR and DATA_DIR (and everything under them). `pasta_app`
// empty means the folder pasta_recursos_do_executavel finds for the executable.
void inicializar_caminhos(const QString& pasta_app = QString());

// The application folder of a program whose executable lies in
// `pasta_executavel`: that folder when it holds `assets` (the build tree, a
// folder copied by hand); else, for an installed program (<prefix>/bin beside
// <prefix>/share), <prefix>/share/ourivel when that holds `assets`; else the
// executable's folder again, where the missing assets only cost pictures and
// sounds.
QString pasta_recursos_do_executavel(const QString& pasta_executavel);

QString pasta_do_app();     // BASE_DIR
QString pasta_dados_app();  // DATA_DIR: $APPDATA/Ourivel, else ~/.ourivel
QString pasta_assets();     // ASSETS_DIR
QString pasta_recuperacao();  // RECOVERY_DIR
QString pasta_perfis();       // PROFILE_DIR
QString caminho_usuarios_db();  // USERS_DB
QString caminho_log_migracao();  // MIGRATION_LOG
QString caminho_relatorio_caminhos_dados();  // paths report in the data folder
QString caminho_relatorio_caminhos_app();    // paths report in the application folder
QString caminho_arquivo_erro();              // crash file

QString logo_path();
QString background_path();
QString click_sound();
QString success_sound();
QString error_sound();
QString icon_path();

// Creates the assets folder, and the data, recovery and profile folders with
// access for their owner only, when missing (privacidade.h).
void criar_pastas_app();

// The reports folder (~/Documents/Ourivel Relatórios), created when missing;
// the home folder when it cannot be created.
QString pasta_relatorios_app();

QString limpar_nome_arquivo(const QString& texto);
QString caminho_banco_usuario(const QString& username);

// Appends "[YYYY-MM-DD HH:MM:SS] msg" to the migration log; never fails.
void _log_migracao(const QString& msg);

// Writes the paths report to the data folder and to the application folder;
// each write's failure is ignored.
void escrever_relatorio_caminhos();

}  // namespace ourivel
