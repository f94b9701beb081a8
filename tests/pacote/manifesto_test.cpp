// The manifest of the account package: its exact text, and every way a
// manifest can be refused.
#include "pacote/manifesto.h"

#include "apoio_pacote.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace ourivel;
using teste::erro_de;

namespace {

// The valid manifest that the tests write, read back or spoil one key at a time. Changing a value
// here also changes the literal text expected in TextoNaOrdemDasChaves.
ManifestoPacote exemplo() {
    ManifestoPacote m;
    // The quotes in the name, and the backslash and real tab in the second person's name, are
    // there to exercise the JSON escaping.
    m.nome_login = QStringLiteral("família \"silva\"");
    m.limite_acessos = 4;
    m.gerado_em = QStringLiteral("2026-03-15T10:20:30");
    // The two people carry the two accepted hash shapes: one with the algorithm and count in
    // front, the other a bare run of 64 hex digits.
    m.acessos = {
        {QStringLiteral("acesso_0123456789abcdef"), QStringLiteral("Mamãe"), QString(32, QLatin1Char('a')),
         QStringLiteral("pbkdf2_sha256$600000$") + QString(64, QLatin1Char('b')),
         QStringLiteral("2025-01-02T03:04:05")},
        {QStringLiteral("joao"), QStringLiteral("João\\tab\t"), QStringLiteral("sal"), QString(64, QLatin1Char('c')),
         QStringLiteral("2020-05-06T07:08:09")},
    };
    return m;
}

// A manifest with one key set (or, with a null value, removed).
QByteArray com(const char* chave, const QJsonValue& valor, int acesso = -1) {
    // Starts from text that the writer itself produced, so a refusal can only come from the one
    // key changed below.
    QJsonObject raiz = QJsonDocument::fromJson(escrever_manifesto(exemplo())).object();
    if (acesso < 0) {
        // Removal is asked for with an undefined value; a JSON null would be stored under the key
        // like any other value.
        if (valor.isUndefined())
            raiz.remove(QLatin1String(chave));
        else
            raiz[QLatin1String(chave)] = valor;
    } else {
        // toArray() and toObject() hand out copies, so the edited person has to go back into the
        // list, and the list back into the root, or the change would be lost.
        QJsonArray lista = raiz[QStringLiteral("acessos")].toArray();
        QJsonObject o = lista[acesso].toObject();
        if (valor.isUndefined())
            o.remove(QLatin1String(chave));
        else
            o[QLatin1String(chave)] = valor;
        lista[acesso] = o;
        raiz[QStringLiteral("acessos")] = lista;
    }
    // QJsonObject keeps its keys sorted, so this text has them in another order than the writer's.
    // The reader therefore has to find keys by name and not by position.
    return QJsonDocument(raiz).toJson();
}

}  // namespace

// The text other installations and people read: keys in their fixed order,
// two-space indentation, accents as they are, quotes and controls escaped.
TEST(Manifesto, TextoNaOrdemDasChaves) {
    // The two-argument arg() fills %1 and %2 in a single pass with the 64-digit keys. The text
    // ends at the closing brace, with no line break after it.
    const QByteArray esperado = QStringLiteral(
                                    "{\n"
                                    "  \"formato\": \"ourivel_ovk\",\n"
                                    "  \"versao\": 1,\n"
                                    "  \"nome_login\": \"família \\\"silva\\\"\",\n"
                                    "  \"limite_acessos\": 4,\n"
                                    "  \"gerado_em\": \"2026-03-15T10:20:30\",\n"
                                    "  \"acessos\": [\n"
                                    "    {\n"
                                    "      \"username\": \"acesso_0123456789abcdef\",\n"
                                    "      \"nome_identificacao\": \"Mamãe\",\n"
                                    "      \"salt\": \"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\",\n"
                                    "      \"password_hash\": \"pbkdf2_sha256$600000$%1\",\n"
                                    "      \"criado_em\": \"2025-01-02T03:04:05\"\n"
                                    "    },\n"
                                    "    {\n"
                                    "      \"username\": \"joao\",\n"
                                    "      \"nome_identificacao\": \"João\\\\tab\\t\",\n"
                                    "      \"salt\": \"sal\",\n"
                                    "      \"password_hash\": \"%2\",\n"
                                    "      \"criado_em\": \"2020-05-06T07:08:09\"\n"
                                    "    }\n"
                                    "  ]\n"
                                    "}")
                                    .arg(QString(64, QLatin1Char('b')), QString(64, QLatin1Char('c')))
                                    .toUtf8();
    // Compared as std::string so that a mismatch prints both texts in readable form.
    EXPECT_EQ(escrever_manifesto(exemplo()).toStdString(), esperado.toStdString());

    // The same text is then read back, which shows that the escaped quotes, backslash and tab
    // return to the original characters.
    const ManifestoPacote lido = ler_manifesto(escrever_manifesto(exemplo()));
    const ManifestoPacote e = exemplo();
    EXPECT_EQ(lido.nome_login, e.nome_login);
    EXPECT_EQ(lido.limite_acessos, 4);
    EXPECT_EQ(lido.gerado_em, e.gerado_em);
    // The size is asserted because the loop indexes both entries; with fewer it would read past
    // the end.
    ASSERT_EQ(lido.acessos.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(lido.acessos[i].username, e.acessos[i].username);
        EXPECT_EQ(lido.acessos[i].nome_identificacao, e.acessos[i].nome_identificacao);
        EXPECT_EQ(lido.acessos[i].salt, e.acessos[i].salt);
        EXPECT_EQ(lido.acessos[i].password_hash, e.acessos[i].password_hash);
        EXPECT_EQ(lido.acessos[i].criado_em, e.acessos[i].criado_em);
    }
}

// What older installations may leave out is read with its default.
TEST(Manifesto, PacoteAntigoSemOsCamposOpcionais) {
    // The root lacks "versao", "limite_acessos" and "gerado_em", and the person has only a salt
    // and a hash. The hash is still a full 64 digits, since its format is checked here too.
    const QByteArray json = QStringLiteral(
                                "{\"formato\": \"ourivel_ovk\", \"nome_login\": \"  casa  \","
                                " \"acessos\": [{\"salt\": \"s\", \"password_hash\": \"%1\"}]}")
                                .arg(QString(64, QLatin1Char('d')))
                                .toUtf8();
    const ManifestoPacote m = ler_manifesto(json);
    // Spaces around the name are trimmed: "  casa  " is read as "casa".
    EXPECT_EQ(m.nome_login, QStringLiteral("casa"));
    // A missing limit is read as 1, while a limit that is present but out of range is refused, as
    // the next test shows.
    EXPECT_EQ(m.limite_acessos, 1);
    EXPECT_TRUE(m.gerado_em.isEmpty());
    ASSERT_EQ(m.acessos.size(), 1u);
    // A missing username does not stop the reading; it arrives empty, and whoever uses the
    // manifest has to cope with that.
    EXPECT_TRUE(m.acessos[0].username.isEmpty());
    EXPECT_TRUE(m.acessos[0].criado_em.isEmpty());
}

// Each case breaks one thing and names a fragment of the sentence expected. The index given to
// com() starts at 0 while the sentences count from 1, so removing the hash of index 1 must
// complain about "acesso 2". Two limits are worth noting: 4.5 is refused instead of being cut to
// 4, and the text "5" is not converted to a number. The repeated identifier differs from the first
// person's only in case, so the comparison has to ignore case.
TEST(Manifesto, RecusasComFrasesEmPortugues) {
    // The prefix and count are right and only the key is too short, 3 characters instead of 64, so
    // the refusal is about the key.
    const QString curto = QStringLiteral("pbkdf2_sha256$600000$abc");
    const struct {
        const char* nome;
        QByteArray json;
        const char* frase;
    } casos[] = {
        {"não é JSON", "{\"formato\": \"ourivel_ovk\",", "O manifest.json desse backup não é um JSON válido"},
        {"lista em vez de objeto", "[1, 2]", "O manifest.json desse backup não é um JSON válido"},
        {"vazio", "", "O manifest.json desse backup não é um JSON válido"},
        {"outro formato", com("formato", QStringLiteral("zip_qualquer")), "Esse arquivo não é um backup do Ourivel."},
        {"sem formato", com("formato", QJsonValue::Undefined), "Esse arquivo não é um backup do Ourivel."},
        {"sem nome", com("nome_login", QJsonValue::Undefined), "Backup sem nome de conta -- arquivo corrompido."},
        {"nome em branco", com("nome_login", QStringLiteral("   ")), "Backup sem nome de conta -- arquivo corrompido."},
        {"nome que não é texto", com("nome_login", 12),
         "O campo \"nome_login\" do manifest.json desse backup é inválido"},
        {"sem acessos", com("acessos", QJsonValue::Undefined), "Falta a lista de acessos no manifest.json"},
        {"acessos não é lista", com("acessos", QStringLiteral("x")), "A lista de acessos do manifest.json"},
        {"lista vazia", com("acessos", QJsonArray()), "não tem nenhum acesso"},
        {"acesso que não é objeto", com("acessos", QJsonArray{1}),
         "O acesso 1 do manifest.json desse backup é inválido"},
        {"sem hash", com("password_hash", QJsonValue::Undefined, 1),
         "Falta o campo \"password_hash\" no acesso 2 do manifest.json"},
        {"sem salt", com("salt", QJsonValue::Undefined, 0), "Falta o campo \"salt\" no acesso 1 do manifest.json"},
        {"hash curto", com("password_hash", curto, 0),
         "O acesso 1 do manifest.json desse backup guarda a senha num "
         "formato inválido -- arquivo corrompido."},
        {"hash vazio", com("password_hash", QString(), 1), "O acesso 2 do manifest.json desse backup guarda a senha"},
        {"limite 0", com("limite_acessos", 0), "O limite de acessos desse backup precisa ser entre 1 e 10 (veio 0)"},
        {"limite 50", com("limite_acessos", 50), "O limite de acessos desse backup precisa ser entre 1 e 10 (veio 50)"},
        {"limite fracionário", com("limite_acessos", 4.5), "precisa ser entre 1 e 10 (veio 4.5)"},
        {"limite em texto", com("limite_acessos", QStringLiteral("5")), "precisa ser entre 1 e 10"},
        {"identificador repetido", com("username", QStringLiteral("ACESSO_0123456789ABCDEF"), 1),
         "repete o identificador interno"},
    };
    for (const auto& caso : casos) {
        // When nothing is thrown, erro_de returns a marker text that contains none of the
        // fragments, so an accepted manifest fails here with a readable message.
        const std::string erro = erro_de([&] { ler_manifesto(caso.json); });
        EXPECT_NE(erro.find(caso.frase), std::string::npos) << caso.nome << ": " << erro;
        EXPECT_TRUE(erro.find(".") != std::string::npos) << caso.nome;
    }
}

// The accepted shapes are "pbkdf2_sha256$count$key" and the key alone, where the key is exactly 64
// lowercase hex digits. The count must be plain digits within a range: 100000 and 600000 pass,
// while 0, 999999999, "abc" and "+600000" do not.
TEST(Manifesto, FormatosDeHash) {
    // The letter e is a hex digit that has an upper case, so toUpper() gives a key of the right
    // length that fails only for its case. In the same way, 63 of them plus "g" has the right
    // length and fails only for the letter.
    const QString chave(64, QLatin1Char('e'));
    const struct {
        const char* nome;
        QString hash;
        bool valido;
    } casos[] = {
        {"atual", QStringLiteral("pbkdf2_sha256$600000$") + chave, true},
        {"contagem antiga", QStringLiteral("pbkdf2_sha256$100000$") + chave, true},
        {"legado sha256", chave, true},
        {"vazio", QString(), false},
        {"sem chave", QStringLiteral("pbkdf2_sha256$600000"), false},
        {"contagem sem número", QStringLiteral("pbkdf2_sha256$abc$") + chave, false},
        {"contagem zero", QStringLiteral("pbkdf2_sha256$0$") + chave, false},
        {"contagem enorme", QStringLiteral("pbkdf2_sha256$999999999$") + chave, false},
        {"sinal na contagem", QStringLiteral("pbkdf2_sha256$+600000$") + chave, false},
        {"chave maiúscula", QStringLiteral("pbkdf2_sha256$600000$") + chave.toUpper(), false},
        {"chave curta", QStringLiteral("pbkdf2_sha256$600000$") + chave.left(63), false},
        {"dólar a mais", QStringLiteral("pbkdf2_sha256$600000$") + chave + QStringLiteral("$"), false},
        {"legado com letra fora de hex", chave.left(63) + QStringLiteral("g"), false},
        {"texto puro", QStringLiteral("minhasenha"), false},
    };
    for (const auto& caso : casos) EXPECT_EQ(formato_hash_valido(caso.hash), caso.valido) << caso.nome;
}
