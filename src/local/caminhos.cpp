/*
 * Works out two root folders, one for the application and one for the user's data, and builds the
 * other application paths from them by joining fixed names. The roots live in one shared structure
 * that is filled by an explicit call at start or by the first path asked for. The remaining
 * functions create the folders, turn user names into database file names, append to the migration
 * log and keep a text report of the paths in both roots.
 */
#include "local/caminhos.h"

#include "common/relogio.h"
#include "local/arquivos.h"
#include "local/privacidade.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace ourivel {

const QString APP_TITLE = QStringLiteral("Ourivel - Controle Financeiro Offline");
const QString APP_VERSION = QStringLiteral("2.0 BETA");

namespace {

// The two roots every other path hangs from. They are set on the interface
// thread at start, before any other thread exists, and only read afterwards.
struct Raizes {
    // Raised last, once both roots are filled; while it is false, raizes() computes them.
    bool prontas = false;
    QString base;   // BASE_DIR
    QString dados;  // DATA_DIR
};

Raizes g_raizes;

// inicializar_caminhos must not call any function that goes through here: prontas is still false
// while it runs, so the two would call each other without end.
const Raizes& raizes() {
    // A failure early in the start still needs the crash file's path, so the
    // roots are computed on first use when the start has not done it yet.
    if (!g_raizes.prontas) inicializar_caminhos();
    return g_raizes;
}

// cleanPath works on the text alone, without looking at the disk: "/usr/bin" with
// "../share/ourivel" becomes "/usr/share/ourivel".
QString juntar(const QString& pasta, const QString& nome) {
    return QDir::cleanPath(pasta + QLatin1Char('/') + nome);
}

QString no_app(const QString& nome) {
    return juntar(raizes().base, nome);
}
QString nos_dados(const QString& nome) {
    return juntar(raizes().dados, nome);
}
QString nos_assets(const QString& nome) {
    return juntar(pasta_assets(), nome);
}

const QString NOME_RELATORIO_CAMINHOS = QStringLiteral("CAMINHO_DADOS_OURIVEL.txt");

// The text depends on the paths only. A time or counter in it would make each start differ from
// the stored report and defeat the comparison in escrever_relatorio_caminhos.
QString texto_relatorio_caminhos() {
    const auto nativo = [](const QString& caminho) { return QDir::toNativeSeparators(caminho); };
    QString t;
    t += QStringLiteral("OURIVEL - CAMINHOS DE DADOS\n");
    t += QString(32, QLatin1Char('=')) + QLatin1Char('\n');
    t += QLatin1Char('\n');
    t += QStringLiteral("Pasta do aplicativo: ") + nativo(pasta_do_app()) + QLatin1Char('\n');
    t += QStringLiteral("Pasta oficial dos dados: ") + nativo(pasta_dados_app()) + QLatin1Char('\n');
    t += QStringLiteral("Banco de usuários: ") + nativo(caminho_usuarios_db()) + QLatin1Char('\n');
    t += QStringLiteral("Log de migração: ") + nativo(caminho_log_migracao()) + QLatin1Char('\n');
    t += QLatin1Char('\n');
    t += QStringLiteral("Se precisar recuperar dados antigos, procure por usuarios.db e financeiro_*.db.\n");
    return t;
}

}  // namespace

// The application folder comes from the argument, then from the executable's place, then from the
// current folder. The executable's place is asked only when a QCoreApplication exists, because Qt
// needs one to know it.
void inicializar_caminhos(const QString& pasta_app) {
    QString base;
    if (!pasta_app.isEmpty())
        base = QDir(pasta_app).absolutePath();
    else if (QCoreApplication::instance())
        base = pasta_recursos_do_executavel(QCoreApplication::applicationDirPath());
    else
        base = QDir::currentPath();

    const QString appdata = qEnvironmentVariable("APPDATA");
    // An unset APPDATA and an empty one are treated alike: the data then goes to ".ourivel" in the
    // home folder. Otherwise it goes to "Ourivel" inside APPDATA.
    const QString dados = appdata.isEmpty() ? juntar(QDir::homePath(), QStringLiteral(".ourivel"))
                                            : juntar(QDir(appdata).absolutePath(), QStringLiteral("Ourivel"));

    g_raizes.base = QDir::cleanPath(base);
    g_raizes.dados = dados;
    g_raizes.prontas = true;
}

// Looks for an "assets" folder beside the executable first, then in the installed layout, where
// "/usr/bin" leads to "/usr/share/ourivel". With neither present it still returns the executable's
// folder, so the caller always has a base.
QString pasta_recursos_do_executavel(const QString& pasta_executavel) {
    const QString ao_lado = QDir::cleanPath(pasta_executavel);
    const auto tem_assets = [](const QString& pasta) {
        return QFileInfo(juntar(pasta, QStringLiteral("assets"))).isDir();
    };
    if (tem_assets(ao_lado)) return ao_lado;
    const QString instalada = juntar(ao_lado, QStringLiteral("../share/ourivel"));
    if (tem_assets(instalada)) return instalada;
    return ao_lado;
}

QString pasta_do_app() {
    return raizes().base;
}
QString pasta_dados_app() {
    return raizes().dados;
}
QString pasta_assets() {
    return no_app(QStringLiteral("assets"));
}
QString pasta_recuperacao() {
    return nos_dados(QStringLiteral("recuperacao_senha"));
}
QString pasta_perfis() {
    return nos_dados(QStringLiteral("perfis"));
}
QString caminho_usuarios_db() {
    return nos_dados(QStringLiteral("usuarios.db"));
}
QString caminho_log_migracao() {
    return nos_dados(QStringLiteral("ourivel_migracao.log"));
}
QString caminho_relatorio_caminhos_dados() {
    return nos_dados(NOME_RELATORIO_CAMINHOS);
}
QString caminho_relatorio_caminhos_app() {
    return no_app(NOME_RELATORIO_CAMINHOS);
}
QString caminho_arquivo_erro() {
    return no_app(QStringLiteral("erro_ourivel.txt"));
}

QString logo_path() {
    return nos_assets(QStringLiteral("logo.png"));
}
QString background_path() {
    return nos_assets(QStringLiteral("background.png"));
}
QString click_sound() {
    return nos_assets(QStringLiteral("click.mp3"));
}
QString success_sound() {
    return nos_assets(QStringLiteral("success.mp3"));
}
QString error_sound() {
    return nos_assets(QStringLiteral("error.mp3"));
}
QString icon_path() {
    return nos_assets(QStringLiteral("icone_ov.ico"));
}

void criar_pastas_app() {
    QDir().mkpath(pasta_assets());
    // The data folder comes first because the other two lie inside it. The assets folder above
    // holds no user data and is made with ordinary access.
    for (const QString& pasta : {pasta_dados_app(), pasta_recuperacao(), pasta_perfis()}) criar_pasta_privada(pasta);
}

// Creates the folder as a side effect of asking for it, and falls back to the home folder when it
// cannot be made, so the result is never empty for that reason.
QString pasta_relatorios_app() {
    const QString casa = QDir::homePath();
    const QString pasta = juntar(casa, QStringLiteral("Documents/Ourivel Relatórios"));
    if (QDir().mkpath(pasta) && QFileInfo(pasta).isDir()) return pasta;
    return casa;
}

// Reduces a name to a-z, 0-9, "_" and "-": "Caixa São 2!" becomes "caixa_s_o_2_" and, once the
// ends are stripped, "caixa_s_o_2". Dots and slashes go too, so the result cannot point to another
// folder.
QString limpar_nome_arquivo(const QString& texto) {
    static const QRegularExpression fora_do_permitido(QStringLiteral("[^a-z0-9_-]+"));
    static const QRegularExpression sublinhados(QStringLiteral("_+"));
    QString nome = texto.trimmed().toLower();
    nome.replace(fora_do_permitido, QStringLiteral("_"));
    // The first replacement keeps underscores already typed, so "a_ b" is "a__b" at this point and
    // needs this second pass to become "a_b".
    nome.replace(sublinhados, QStringLiteral("_"));
    qsizetype inicio = 0;
    qsizetype fim = nome.size();
    while (inicio < fim && nome[inicio] == QLatin1Char('_')) ++inicio;
    while (fim > inicio && nome[fim - 1] == QLatin1Char('_')) --fim;
    nome = nome.mid(inicio, fim - inicio);
    // A text with nothing usable, such as "!!!", has been stripped to nothing by now.
    return nome.isEmpty() ? QStringLiteral("usuario") : nome;
}

// "Caixa 2" gives "financeiro_caixa_2.db". The name is derived anew on each call, so a change to
// limpar_nome_arquivo would make existing databases go unfound.
QString caminho_banco_usuario(const QString& username) {
    return nos_dados(QStringLiteral("financeiro_") + limpar_nome_arquivo(username) + QStringLiteral(".db"));
}

// The folder and the file are prepared before the append, so the log is set up as private before
// the message goes in. If it cannot be opened, the message is dropped without an error.
void _log_migracao(const QString& msg) {
    criar_pasta_privada(pasta_dados_app());
    preparar_arquivo_privado(caminho_log_migracao());
    QFile log(caminho_log_migracao());
    // Binary mode: the log has plain line feeds on every system.
    if (!log.open(QIODevice::WriteOnly | QIODevice::Append)) return;
    const QString momento = relogio::agora().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // The line is built whole and written in one call, in UTF-8, as "[2026-11-05 12:00:00]
    // message".
    log.write((QLatin1Char('[') + momento + QStringLiteral("] ") + msg + QLatin1Char('\n')).toUtf8());
}

void escrever_relatorio_caminhos() {
    const QByteArray conteudo = texto_relatorio_caminhos().toUtf8();
    criar_pasta_privada(pasta_dados_app());
    // A report that already says this is left as it is: every start writes
    // it, and each atomic write waits for the disk.
    const auto escrever = [&conteudo](const QString& caminho) {
        QFile atual(caminho);
        // The size is compared first, so a report of another length is not read at all. A missing
        // or unreadable file falls through to the write.
        if (atual.open(QIODevice::ReadOnly) && atual.size() == conteudo.size() && atual.readAll() == conteudo) return;
        gravar_arquivo_atomico(caminho, conteudo);
    };
    escrever(caminho_relatorio_caminhos_dados());
    // The results of both writes are ignored: an application folder that cannot be written to,
    // common for an installed program, must not stop the start.
    escrever(caminho_relatorio_caminhos_app());
}

}  // namespace ourivel
