#pragma once

#include "common/erro.h"
#include "importadores/base.h"

#include <QByteArray>
#include <QHash>
#include <QIODevice>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

// Reading of zip archives (workbooks, account packages) on libzip, safe against
// hostile files: the bytes actually inflated are counted and capped per entry
// and for the whole archive, whatever the entries declare, and entry names can
// be checked against path traversal. Entries are read streaming, so a large
// entry never has to sit in memory whole. One LeitorZip belongs to one thread.
namespace ourivel::importadores {

// An archive that cannot be read: not a zip, damaged, an entry missing, an
// entry that inflates past the limits or has an unsafe name. The message is a
// Portuguese phrase meant to follow the caller's own sentence ("Não consegui
// abrir ...: {mensagem}").
class ErroZip : public Erro {
public:
    using Erro::Erro;
};

struct OpcoesZip {
    // Bytes one entry may inflate to, counted on what the decompressor produces.
    qint64 maximo_por_entrada = XLSX_DESCOMPRIMIDO_MAXIMO_BYTES;
    // Bytes all entries read through one LeitorZip may inflate to together.
    qint64 maximo_total = XLSX_DESCOMPRIMIDO_MAXIMO_BYTES;
    // When set, opening refuses an archive with an entry whose name could
    // escape a destination folder (absolute, "..", backslashes, drive letters,
    // control characters) or that repeats another entry's name.
    bool recusar_nomes_inseguros = false;
    // When above zero, an entry that inflates to more than this many times its
    // compressed size, once past `piso_razao` bytes, is refused as a bomb. Text
    // parts compress some 10 to 20 times, a flood of repeated markup hundreds
    // of times; the check stops such a flood long before the byte limits,
    // which an attacker can otherwise make the parser walk to the end. Off by
    // default: databases full of empty pages compress far better than text.
    double razao_maxima = 0;
    qint64 piso_razao = qint64(16) * 1024 * 1024;
};

struct EntradaInfo {
    QString nome;
    qint64 tamanho_declarado = 0;  // uncompressed size as the central directory says
    qint64 tamanho_comprimido = 0;
};

// True when `nome` is a relative path of plain components that stays inside
// the folder it is extracted to.
bool nome_entrada_seguro(const QString& nome);

class EntradaZip;

class LeitorZip {
public:
    // Opens the archive and reads its central directory; inflates nothing.
    // Throws ErroZip.
    explicit LeitorZip(const QString& caminho, const OpcoesZip& opcoes = {});
    ~LeitorZip();
    LeitorZip(const LeitorZip&) = delete;
    LeitorZip& operator=(const LeitorZip&) = delete;

    // Entries in central-directory order.
    const std::vector<EntradaInfo>& entradas() const { return m_entradas; }
    // Exact, case-sensitive name lookup.
    bool contem(const QString& nome) const { return indice(nome).has_value(); }
    std::optional<int> indice(const QString& nome) const;

    // A sequential device over the inflated bytes of the entry. It must not
    // outlive this reader. Throws ErroZip when the entry is missing or cannot
    // be opened; a read that would pass a limit fails (read() gives -1) and the
    // device then reports it through limite_excedido() and erro().
    std::unique_ptr<EntradaZip> abrir(const QString& nome);

    // The whole entry (within the limits). Throws ErroZip.
    QByteArray ler(const QString& nome);
    // Streams the whole entry into `destino` (within the limits). Throws ErroZip,
    // also when writing to `destino` fails.
    void copiar(const QString& nome, QIODevice& destino);

    // Bytes inflated so far through this reader, all entries together.
    qint64 bytes_inflados() const { return m_inflados; }
    const OpcoesZip& opcoes() const { return m_opcoes; }

private:
    friend class EntradaZip;
    struct Zip;
    std::unique_ptr<Zip> m_zip;
    OpcoesZip m_opcoes;
    std::vector<EntradaInfo> m_entradas;
    QHash<QString, int> m_indices;
    qint64 m_tamanho_arquivo = 0;
    qint64 m_inflados = 0;
};

// The device LeitorZip::abrir hands out: read-only, sequential, unbuffered.
class EntradaZip : public QIODevice {
public:
    ~EntradaZip() override;
    bool isSequential() const override { return true; }
    // The read stopped because the entry or the archive passed its limit.
    bool limite_excedido() const { return m_limite_excedido; }
    // What went wrong in the last failed read, as a Portuguese phrase; empty
    // while nothing failed.
    const QString& erro() const { return m_erro; }
    // Throws ErroZip with erro() when a read failed; lets a caller that parsed
    // the stream tell a damaged entry from one that merely ended.
    void verificar() const;

protected:
    qint64 readData(char* dados, qint64 maximo) override;
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    friend class LeitorZip;
    struct Arquivo;
    EntradaZip(LeitorZip& dono, std::unique_ptr<Arquivo> arquivo, QString nome);
    LeitorZip& m_dono;
    std::unique_ptr<Arquivo> m_arquivo;
    QString m_nome;
    qint64 m_comprimido = 0;
    qint64 m_lidos = 0;
    bool m_fim = false;
    bool m_limite_excedido = false;
    QString m_erro;
};

}  // namespace ourivel::importadores
