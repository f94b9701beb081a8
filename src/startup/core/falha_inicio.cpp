/*
 * Turns a failed start into the text shown to the person. texto_falha_inicio lays out the message
 * and takes its cause from causa_da_falha, which for a database error first lets causa_no_arquivo
 * examine the file on disk. That examination may briefly create and remove a test file in the
 * folder, but leaves the content of an existing database alone.
 */
#include "startup/core/falha_inicio.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <optional>

namespace ourivel {

namespace {

// Every SQLite file starts with these 16 bytes; an empty file is a new database.
constexpr char CABECALHO_SQLITE[] = "SQLite format 3";

// The first check that fails gives the answer, so their order matters: folder, missing file,
// unreadable, wrong header, read-only. nullopt means nothing was found to blame, and the caller
// falls back to the error's own message.
std::optional<QString> causa_no_arquivo(const QString& caminho) {
    if (caminho.isEmpty()) return std::nullopt;
    const QFileInfo info(caminho);
    if (info.isDir()) {
        // The failing step may have been working on a folder, so only one whose name ends in ".db"
        // counts as standing in a database's place.
        if (info.fileName().endsWith(QLatin1String(".db")))
            return QStringLiteral("No lugar do arquivo de dados existe uma pasta com o mesmo nome.");
        return std::nullopt;
    }
    if (!info.exists()) {
        const QFileInfo pasta(info.absolutePath());
        if (!pasta.exists()) return QStringLiteral("A pasta deste arquivo não existe e não pôde ser criada.");
        // Creating a real file shows whether the folder takes new ones; it is removed at once when
        // that works.
        QFile teste(QDir(info.absolutePath()).filePath(QStringLiteral(".ourivel_teste_gravacao")));
        if (!teste.open(QIODevice::WriteOnly))
            return QStringLiteral("A pasta deste arquivo não aceita gravação, então o arquivo não pôde ser criado.");
        teste.close();
        teste.remove();
        return std::nullopt;
    }
    QFile arquivo(caminho);
    if (!arquivo.open(QIODevice::ReadOnly)) return QStringLiteral("O arquivo não pode ser lido (sem permissão).");
    const QByteArray inicio = arquivo.read(16);
    arquivo.close();
    // sizeof counts the closing zero byte, so 15 characters + 1 = the 16 bytes read. A file of 5
    // bytes cannot match and is reported, while an empty one passes.
    if (!inicio.isEmpty() && !inicio.startsWith(QByteArray(CABECALHO_SQLITE, sizeof(CABECALHO_SQLITE))))
        return QStringLiteral(
            "O arquivo não é um banco de dados do Ourivel: pode estar danificado ou ter sido "
            "trocado por outro arquivo.");
    // Opening for writing changes nothing in the file.
    if (!arquivo.open(QIODevice::ReadWrite))
        return QStringLiteral(
            "O arquivo está protegido contra gravação (somente leitura). Libere a gravação dele e "
            "abra o Ourivel de novo.");
    arquivo.close();
    return std::nullopt;
}

}  // namespace

QString causa_da_falha(const DiagnosticoFalha& falha, const QString& arquivo) {
    const bool do_banco = falha.tipo == QLatin1String("ourivel::ErroBanco");
    const bool do_programa = falha.tipo.startsWith(QLatin1String("ourivel::"));
    // A database error also satisfies `do_programa`, so when the file explains nothing its own
    // message is used next.
    if (do_banco)
        if (const std::optional<QString> causa = causa_no_arquivo(arquivo)) return *causa;
    if (do_programa && !falha.mensagem.isEmpty()) return falha.mensagem;
    if (falha.tipo == QLatin1String("std::bad_alloc")) return QStringLiteral("Faltou memória para abrir o programa.");
    // Also reached by the program's own errors when their message is empty. Both values go in
    // through one arg call, so a "%1" inside the type or message is not replaced.
    return QStringLiteral("Falha inesperada (%1): %2").arg(falha.tipo, falha.mensagem);
}

QString texto_falha_inicio(const FalhaInicio& falha) {
    QString t = QStringLiteral("O app encontrou um erro ao iniciar.\n\n");
    t += causa_da_falha(falha.diagnostico, falha.arquivo);
    if (!falha.arquivo.isEmpty()) t += QStringLiteral("\n\nArquivo: ") + QDir::toNativeSeparators(falha.arquivo);
    if (falha.caminho_arquivo_erro.isEmpty())
        t += QStringLiteral(
            "\n\nNão consegui salvar os detalhes do erro em nenhuma pasta (nem na do aplicativo, nem "
            "na dos dados, nem na temporária).");
    else
        t += QStringLiteral("\n\nDetalhes salvos em:\n") + QDir::toNativeSeparators(falha.caminho_arquivo_erro);
    return t;
}

}  // namespace ourivel
