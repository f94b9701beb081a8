/*
 * Turns a package manifest into JSON text and reads such text back, refusing the first thing in it
 * that breaks a rule. Writing builds the text by hand, line by line, so key order and indentation
 * stay fixed. Reading parses with Qt, checks the top-level fields, then checks the accesses one by
 * one as it fills the result. Problems leave as an Erro holding a whole sentence for the user, so
 * a caller gets either a fully checked manifest or none. Nothing is shared between calls except
 * constant texts.
 */
#include "pacote/manifesto.h"

#include "auth/senha.h"
#include "common/erro.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QSet>

#include <cmath>
#include <utility>

namespace ourivel {

namespace {

const QString MSG_NAO_E_BACKUP = QStringLiteral("Esse arquivo não é um backup do Ourivel.");
const QString MSG_SEM_NOME = QStringLiteral("Backup sem nome de conta -- arquivo corrompido.");

// A JSON string as Python's json.dumps(ensure_ascii=False) writes it:
// quotes, backslashes and control characters escaped, everything else as
// it is.
void escrever_texto(QByteArray& saida, const QString& texto) {
    // Works on the UTF-8 bytes rather than on characters: the bytes of a multi-byte character are
    // all 0x80 or above, so none can be mistaken for a quote, a backslash or a control code.
    saida += '"';
    const QByteArray utf8 = texto.toUtf8();
    for (const char c : utf8) {
        switch (c) {
            case '"':
                saida += "\\\"";
                break;
            case '\\':
                saida += "\\\\";
                break;
            case '\n':
                saida += "\\n";
                break;
            case '\r':
                saida += "\\r";
                break;
            case '\t':
                saida += "\\t";
                break;
            case '\b':
                saida += "\\b";
                break;
            case '\f':
                saida += "\\f";
                break;
            default:
                if (static_cast<unsigned char>(c) < 0x20)
                    saida += QStringLiteral("\\u%1").arg(int(c), 4, 16, QLatin1Char('0')).toLatin1();
                else
                    saida += c;
        }
    }
    saida += '"';
}

// One "key": value line of an object at `nivel` (2 spaces each), the value
// already written as JSON.
void escrever_chave(QByteArray& saida, int nivel, const char* chave, const QByteArray& valor, bool ultima) {
    // Only the first line of `valor` gets this indentation; a value spanning several lines, such
    // as the access list, must bring the indentation of its other lines itself.
    saida += QByteArray(nivel * 2, ' ');
    escrever_texto(saida, QString::fromLatin1(chave));
    saida += ": ";
    saida += valor;
    if (!ultima) saida += ',';
    saida += '\n';
}

QByteArray texto_json(const QString& texto) {
    QByteArray r;
    escrever_texto(r, texto);
    return r;
}

// Takes the sentence without its final full stop, since the ending is added here. Being noreturn,
// it lets callers use a value right after the check that guards it.
[[noreturn]] void corrompido(const QString& frase) {
    throw Erro(frase + QStringLiteral(" -- arquivo corrompido."));
}

const QString MANIFESTO = QStringLiteral("manifest.json desse backup");

// A text field that may be missing (then `padrao`) but, when present, must be
// a text. `lugar` names the object for the sentence, without its article
// ("manifest.json desse backup", "acesso 2 do manifest.json desse backup").
QString texto_opcional(const QJsonObject& objeto, const QString& chave, const QString& lugar,
                       const QString& padrao = QString()) {
    // A JSON null counts as missing, whereas a number or a list under the key is an error and
    // isn't converted to text.
    const QJsonValue v = objeto.value(chave);
    if (v.isUndefined() || v.isNull()) return padrao;
    if (!v.isString()) corrompido(QStringLiteral("O campo \"%1\" do %2 é inválido").arg(chave, lugar));
    return v.toString();
}

QString texto_obrigatorio(const QJsonObject& objeto, const QString& chave, const QString& lugar) {
    const QJsonValue v = objeto.value(chave);
    // Absence is ruled out here, so the call below can only return the text or refuse its type;
    // its default is never used.
    if (v.isUndefined() || v.isNull()) corrompido(QStringLiteral("Falta o campo \"%1\" no %2").arg(chave, lugar));
    return texto_opcional(objeto, chave, lugar);
}

qint64 ler_limite(const QJsonObject& raiz) {
    const QJsonValue v = raiz.value(QStringLiteral("limite_acessos"));
    if (v.isUndefined() || v.isNull()) return 1;
    const double d = v.toDouble(std::nan(""));
    // Whole numbers only: 3 passes, 2.5 differs from its truncation and is refused, and 0 or 11
    // falls outside the range. These checks also keep the cast to qint64 below well defined.
    if (!v.isDouble() || !std::isfinite(d) || d != std::trunc(d) || d < 1 || d > MAXIMO_ACESSOS_PACOTE) {
        const QString visto = v.isDouble() ? QString::number(d) : QStringLiteral("um valor que não é número");
        throw Erro(QStringLiteral("O limite de acessos desse backup precisa ser entre 1 e 10 (veio %1) -- "
                                  "arquivo corrompido.")
                       .arg(visto));
    }
    return static_cast<qint64>(d);
}

// Capital A to F fail too, so a digest has a single accepted spelling.
bool hex_minusculo(QStringView texto, qsizetype tamanho) {
    if (texto.size() != tamanho) return false;
    for (const QChar c : texto)
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f'))) return false;
    return true;
}

}  // namespace

bool formato_hash_valido(const QString& hash) {
    const QLatin1String prefixo("pbkdf2_sha256$");
    if (!hash.startsWith(prefixo)) return hex_minusculo(hash, 64);
    // With the prefix gone, "1000$" plus the digest splits into exactly two parts; one more "$"
    // anywhere makes three and is refused.
    const QStringList partes = hash.mid(prefixo.size()).split(QLatin1Char('$'));
    if (partes.size() != 2) return false;
    const QString& contagem = partes[0];
    // Nine digits at most keep the conversion below from overflowing, and the digit loop rejects
    // signs and spaces that toLongLong might otherwise accept.
    if (contagem.isEmpty() || contagem.size() > 9) return false;
    for (const QChar c : contagem)
        if (c < u'0' || c > u'9') return false;
    const long long n = contagem.toLongLong();
    return n >= 1 && n <= senha::ITERACOES_MAXIMAS && hex_minusculo(partes[1], 64);
}

QByteArray escrever_manifesto(const ManifestoPacote& m) {
    QByteArray s = "{\n";
    escrever_chave(s, 1, "formato", texto_json(m.formato), false);
    escrever_chave(s, 1, "versao", QByteArray::number(m.versao), false);
    escrever_chave(s, 1, "nome_login", texto_json(m.nome_login), false);
    escrever_chave(s, 1, "limite_acessos", QByteArray::number(m.limite_acessos), false);
    escrever_chave(s, 1, "gerado_em", texto_json(m.gerado_em), false);
    if (m.acessos.empty()) {
        escrever_chave(s, 1, "acessos", "[]", true);
    } else {
        QByteArray lista = "[\n";
        for (std::size_t i = 0; i < m.acessos.size(); ++i) {
            const AcessoPacote& a = m.acessos[i];
            lista += "    {\n";
            escrever_chave(lista, 3, "username", texto_json(a.username), false);
            escrever_chave(lista, 3, "nome_identificacao", texto_json(a.nome_identificacao), false);
            escrever_chave(lista, 3, "salt", texto_json(a.salt), false);
            escrever_chave(lista, 3, "password_hash", texto_json(a.password_hash), false);
            escrever_chave(lista, 3, "criado_em", texto_json(a.criado_em), true);
            // JSON allows no comma after the last element: with two accesses, i = 0 closes with a
            // comma and i = 1 without.
            lista += i + 1 < m.acessos.size() ? "    },\n" : "    }\n";
        }
        lista += "  ]";
        escrever_chave(s, 1, "acessos", lista, true);
    }
    s += "}";
    return s;
}

ManifestoPacote ler_manifesto(const QByteArray& json) {
    QJsonParseError erro{};
    const QJsonDocument doc = QJsonDocument::fromJson(json, &erro);
    if (erro.error != QJsonParseError::NoError || !doc.isObject())
        corrompido(QStringLiteral("O %1 não é um JSON válido").arg(MANIFESTO));
    const QJsonObject raiz = doc.object();

    ManifestoPacote m;
    // Tested before the other fields, so unrelated JSON is reported as not being a backup instead
    // of as a damaged one. A missing or non-text value reads as empty and fails here as well.
    if (raiz.value(QStringLiteral("formato")).toString() != QLatin1String(FORMATO_PACOTE)) throw Erro(MSG_NAO_E_BACKUP);
    m.nome_login = texto_opcional(raiz, QStringLiteral("nome_login"), MANIFESTO).trimmed();
    // Checked after trimming, so a name of spaces alone counts as no name.
    if (m.nome_login.isEmpty()) throw Erro(MSG_SEM_NOME);
    const QJsonValue versao = raiz.value(QStringLiteral("versao"));
    // A version that is missing, not a number or not whole leaves VERSAO_PACOTE in place; it never
    // causes a refusal.
    if (versao.isDouble()) m.versao = versao.toInt(VERSAO_PACOTE);
    m.limite_acessos = ler_limite(raiz);
    m.gerado_em = texto_opcional(raiz, QStringLiteral("gerado_em"), MANIFESTO).trimmed();

    const QJsonValue acessos = raiz.value(QStringLiteral("acessos"));
    if (acessos.isUndefined() || acessos.isNull())
        corrompido(QStringLiteral("Falta a lista de acessos no %1").arg(MANIFESTO));
    if (!acessos.isArray()) corrompido(QStringLiteral("A lista de acessos do %1 é inválida").arg(MANIFESTO));
    const QJsonArray lista = acessos.toArray();
    // An account nobody can enter, or more people than an account may have.
    if (lista.isEmpty()) corrompido(QStringLiteral("O %1 não tem nenhum acesso").arg(MANIFESTO));
    if (lista.size() > MAXIMO_ACESSOS_PACOTE)
        corrompido(QStringLiteral("O %1 tem mais de %2 acessos").arg(MANIFESTO).arg(MAXIMO_ACESSOS_PACOTE));

    QSet<QString> usernames;
    for (qsizetype i = 0; i < lista.size(); ++i) {
        // Counted from 1 for the reader: the first entry is "acesso 1 do manifest.json desse
        // backup".
        const QString lugar = QStringLiteral("acesso %1 do %2").arg(i + 1).arg(MANIFESTO);
        if (!lista[i].isObject()) corrompido(QStringLiteral("O %1 é inválido").arg(lugar));
        const QJsonObject o = lista[i].toObject();
        AcessoPacote a;
        a.username = texto_opcional(o, QStringLiteral("username"), lugar).trimmed();
        a.nome_identificacao = texto_opcional(o, QStringLiteral("nome_identificacao"), lugar);
        a.salt = texto_obrigatorio(o, QStringLiteral("salt"), lugar);
        a.password_hash = texto_obrigatorio(o, QStringLiteral("password_hash"), lugar);
        a.criado_em = texto_opcional(o, QStringLiteral("criado_em"), lugar);
        if (!formato_hash_valido(a.password_hash))
            corrompido(QStringLiteral("O %1 guarda a senha num formato inválido").arg(lugar));
        // Empty names stay out of the set, so several accesses may lack one. Otherwise "Ana" and "
        // ana" collide, being trimmed and lowered before the comparison, while the access keeps
        // its own capitals.
        if (!a.username.isEmpty()) {
            const QString chave = a.username.toLower();
            if (usernames.contains(chave))
                corrompido(QStringLiteral("O %1 repete o identificador interno \"%2\"").arg(MANIFESTO, a.username));
            usernames.insert(chave);
        }
        m.acessos.push_back(std::move(a));
    }
    return m;
}

}  // namespace ourivel
