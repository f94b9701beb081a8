#include "store/formula.h"

#include "common/erro.h"
#include "common/valores.h"

#include <QByteArray>
#include <QHash>
#include <QStringView>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

namespace ourivel::formula {
namespace {

[[noreturn]] void recusar_calculo() {
    throw Erro(QStringLiteral("Não consegui calcular essa fórmula."));
}

[[noreturn]] void fora_do_limite() {
    throw ValorForaDoLimite();
}

[[noreturn]] void recusar_caracteres() {
    throw Erro(QStringLiteral("Fórmula inválida: use apenas números, contas, + - * / ( ) e %."));
}

bool digito(QChar c) {
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}
bool branco(QChar c) {
    return c.isSpace();
}
bool aspa(QChar c) {
    return c == u'"' || c == u'\'';
}

// Letters that may start or continue a word: ASCII, the Latin-1 range À..ÿ
// (where the Portuguese accented letters live) and "_".
bool letra_de_palavra(QChar c) {
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= 0xC0 && u <= 0xFF) || u == u'_';
}

qsizetype pular_brancos(const QString& t, qsizetype i) {
    while (i < t.size() && branco(t[i])) ++i;
    return i;
}

qsizetype fim_digitos(const QString& t, qsizetype i) {
    while (i < t.size() && digito(t[i])) ++i;
    return i;
}

// A value put in place of a name. Fixed notation, because the shortest form of
// a small balance ("1e-05") would not pass the character check; parentheses
// around a negative value so that "2*saldo" stays an expression; and a blank on
// each side, so that a value can never fuse with a neighbouring digit
// ("2saldo" must fail, not read as 2 followed by the total).
QString valor_como_texto(double valor) {
    if (valor == 0) valor = 0;       // no "-0"
    std::array<char, 400> buffer{};  // enough for any finite double in fixed notation
    const auto [fim, erro] =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), valor, std::chars_format::fixed);
    if (erro != std::errc()) recusar_calculo();
    QString numero = QString::fromLatin1(buffer.data(), fim - buffer.data());
    if (valor < 0) numero = u'(' + numero + u')';
    return u' ' + numero + u' ';
}

const double* procurar_chave(const QString& chave, const ContextoFormulas& contexto) {
    for (const auto& [nome, valor] : contexto)
        if (nome == chave) return &valor;
    return nullptr;
}

double valor_da_conta(const QString& nome, const ContextoFormulas& contexto) {
    const QString chave = normalizar_texto_busca(nome);
    if (const double* valor = procurar_chave(chave, contexto)) return *valor;
    if (!chave.isEmpty())
        for (const auto& [nome_contexto, valor] : contexto)
            if (nome_contexto.contains(chave)) return valor;
    throw Erro(QStringLiteral("Conta não encontrada na fórmula: ") + nome);
}

// A bare word may be typed with a blank the key lacks ("na conta" for
// "naconta"), so the blank-free form is tried after the exact one.
double valor_da_palavra(const QString& corrida, const ContextoFormulas& contexto) {
    const QString chave = normalizar_texto_busca(corrida);
    if (const double* valor = procurar_chave(chave, contexto)) return *valor;
    QString junta = chave;
    junta.remove(u' ');
    if (const double* valor = procurar_chave(junta, contexto)) return *valor;
    throw Erro(QStringLiteral("Não reconheci '") + corrida.trimmed() + QStringLiteral("' na fórmula."));
}

// A piece recognised at some position: where it ends and what replaces it.
struct Trecho {
    qsizetype fim;
    QString texto;
};

// Copies the text, replacing every piece that `ler` recognises, scanning left to
// right and resuming after each replaced piece.
template <typename Leitor>
QString substituir(const QString& t, Leitor ler) {
    QString saida;
    saida.reserve(t.size());
    qsizetype i = 0;
    while (i < t.size()) {
        if (std::optional<Trecho> trecho = ler(t, i)) {
            saida += trecho->texto;
            i = trecho->fim;
        } else {
            saida += t[i++];
        }
    }
    return saida;
}

// conta ( "name" ) in any letter case. The name is the shortest quoted text
// after which the closing parenthesis follows, so a quote inside a name closed
// by the other kind of quote is kept.
std::optional<Trecho> ler_chamada_conta(const QString& t, qsizetype i, const ContextoFormulas& contexto) {
    static constexpr QStringView palavra = u"conta";
    if (QStringView(t).mid(i, palavra.size()).compare(palavra, Qt::CaseInsensitive) != 0) return std::nullopt;
    qsizetype j = pular_brancos(t, i + palavra.size());
    if (j >= t.size() || t[j] != u'(') return std::nullopt;
    j = pular_brancos(t, j + 1);
    if (j >= t.size() || !aspa(t[j])) return std::nullopt;
    const QChar fecho = t[j];
    const qsizetype inicio = j + 1;
    for (qsizetype k = t.indexOf(fecho, inicio); k >= 0; k = t.indexOf(fecho, k + 1)) {
        const qsizetype m = pular_brancos(t, k + 1);
        if (m < t.size() && t[m] == u')')
            return Trecho{m + 1, valor_como_texto(valor_da_conta(t.mid(inicio, k - inicio), contexto))};
    }
    return std::nullopt;
}

std::optional<Trecho> ler_nome_entre_aspas(const QString& t, qsizetype i, const ContextoFormulas& contexto) {
    if (!aspa(t[i])) return std::nullopt;
    const qsizetype k = t.indexOf(t[i], i + 1);
    if (k < 0) return std::nullopt;
    return Trecho{k + 1, valor_como_texto(valor_da_conta(t.mid(i + 1, k - i - 1), contexto))};
}

// A run of letters, digits, "_" and blanks that starts with a letter or "_";
// its trailing blanks belong to it and vanish in the normalisation.
std::optional<Trecho> ler_palavra(const QString& t, qsizetype i, const ContextoFormulas& contexto) {
    if (!letra_de_palavra(t[i])) return std::nullopt;
    qsizetype j = i + 1;
    while (j < t.size() && (letra_de_palavra(t[j]) || digito(t[j]) || branco(t[j]))) ++j;
    return Trecho{j, valor_como_texto(valor_da_palavra(t.mid(i, j - i), contexto))};
}

// 1.234.567,89 -> 1234567.89: one to three digits, groups of "." and exactly
// three digits, a decimal comma and digits, not glued to a digit or "." before.
std::optional<Trecho> ler_numero_agrupado(const QString& t, qsizetype i) {
    if (!digito(t[i]) || (i > 0 && (digito(t[i - 1]) || t[i - 1] == u'.'))) return std::nullopt;
    qsizetype j = fim_digitos(t, i);
    if (j - i > 3) return std::nullopt;
    QString inteiro = t.mid(i, j - i);
    int grupos = 0;
    while (j + 3 < t.size() && t[j] == u'.' && digito(t[j + 1]) && digito(t[j + 2]) && digito(t[j + 3])) {
        inteiro += t.mid(j + 1, 3);
        j += 4;
        ++grupos;
    }
    if (grupos == 0 || j >= t.size() || t[j] != u',') return std::nullopt;
    const qsizetype fim = fim_digitos(t, j + 1);
    if (fim == j + 1) return std::nullopt;
    return Trecho{fim, inteiro + u'.' + t.mid(j + 1, fim - j - 1)};
}

// 15.5 % -> (15.5/100): the division is left to the evaluator, so a
// percentage is computed exactly as the same division typed by hand.
std::optional<Trecho> ler_percentual(const QString& t, qsizetype i) {
    if (!digito(t[i])) return std::nullopt;
    qsizetype fim = fim_digitos(t, i);
    if (fim < t.size() && t[fim] == u'.') {
        const qsizetype fracao = fim_digitos(t, fim + 1);
        if (fracao > fim + 1) fim = fracao;
    }
    const qsizetype sinal = pular_brancos(t, fim);
    if (sinal >= t.size() || t[sinal] != u'%') return std::nullopt;
    return Trecho{sinal + 1, u'(' + t.mid(i, fim - i) + QStringLiteral("/100)")};
}

bool so_caracteres_aritmeticos(const QString& t) {
    static constexpr QStringView permitidos = u"0123456789.+-*/()";
    for (const QChar c : t)
        if (!branco(c) && !permitidos.contains(c)) return false;
    return true;
}

// Recursive descent over the arithmetic text with the usual precedence. Only
// parentheses recurse, and their depth is capped; unary signs are folded in a
// loop. A division by zero is remembered and reported only once the whole text
// has been read as an expression, so a malformed formula is reported as such
// whatever it divides.
class Analisador {
public:
    explicit Analisador(const QString& texto) : m_t(texto) {}

    double calcular() {
        const double valor = expressao();
        if (pular() < m_t.size()) recusar_calculo();
        if (m_divisao_por_zero) throw Erro(QStringLiteral("Divisão por zero na fórmula."));
        return valor;
    }

private:
    qsizetype pular() { return m_pos = pular_brancos(m_t, m_pos); }

    bool aceitar(char16_t c) {
        if (pular() < m_t.size() && m_t[m_pos] == c) {
            ++m_pos;
            return true;
        }
        return false;
    }

    double expressao() {
        double valor = termo();
        for (;;) {
            if (aceitar(u'+'))
                valor += termo();
            else if (aceitar(u'-'))
                valor -= termo();
            else
                return valor;
        }
    }

    double termo() {
        double valor = fator();
        for (;;) {
            if (aceitar(u'*')) {
                valor *= fator();
            } else if (aceitar(u'/')) {
                const double divisor = fator();
                if (divisor == 0) m_divisao_por_zero = true;
                valor = m_divisao_por_zero ? 0 : valor / divisor;
            } else {
                return valor;
            }
        }
    }

    double fator() {
        bool negativo = false;
        for (;;) {
            if (aceitar(u'-'))
                negativo = !negativo;
            else if (!aceitar(u'+'))
                break;
        }
        const double valor = primario();
        return negativo ? -valor : valor;
    }

    double primario() {
        if (!aceitar(u'(')) return numero();
        if (++m_profundidade > PROFUNDIDADE_MAXIMA) recusar_calculo();
        const double valor = expressao();
        if (!aceitar(u')')) recusar_calculo();
        --m_profundidade;
        return valor;
    }

    double numero() {
        const qsizetype inicio = pular();
        while (m_pos < m_t.size() && (digito(m_t[m_pos]) || m_t[m_pos] == u'.')) ++m_pos;
        const QByteArray texto = m_t.mid(inicio, m_pos - inicio).toLatin1();
        if (texto.isEmpty() || texto == "." || texto.count('.') > 1) recusar_calculo();
        double valor = 0;
        const auto [fim, erro] = std::from_chars(texto.constData(), texto.constData() + texto.size(), valor);
        if (fim != texto.constData() + texto.size()) recusar_calculo();
        // A number too large for a double is far past the range of amounts.
        if (erro == std::errc::result_out_of_range) {
            const QByteArray reais = texto.split('.').front();
            if (std::any_of(reais.begin(), reais.end(), [](char c) { return c >= '1' && c <= '9'; })) fora_do_limite();
        }
        if (erro != std::errc()) recusar_calculo();
        return valor;
    }

    const QString& m_t;
    qsizetype m_pos = 0;
    int m_profundidade = 0;
    bool m_divisao_por_zero = false;
};

// Rounds to cents from the exact binary value, exact ties to even, as the money
// text does: 2.675 (stored just below the tie) gives 2.67 here and on screen.
// Rounding value*100 instead would round twice and give 2.68. The amount must
// lie within the range of amounts (valores.h): beyond it no screen could show
// or sum it. Division by zero is reported before, so a result that is not
// finite can only come from an overflow (infinity, or infinity minus itself).
double arredondar_centavos(double valor) {
    if (!std::isfinite(valor)) fora_do_limite();
    std::array<char, 400> buffer{};
    const auto escrito =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), valor, std::chars_format::fixed, 2);
    double centavos = 0;
    const auto lido = std::from_chars(buffer.data(), escrito.ptr, centavos);
    if (escrito.ec != std::errc() || lido.ec != std::errc() || !std::isfinite(centavos)) recusar_calculo();
    if (!valor_no_limite(centavos)) fora_do_limite();
    return centavos + 0.0;  // no "-0"
}

}  // namespace

ContextoFormulas montar_contexto(const std::vector<std::pair<QString, double>>& contas) {
    ContextoFormulas contexto;
    QHash<QString, qsizetype> posicao;
    const auto definir = [&](const QString& chave, double valor) {
        const auto achado = posicao.constFind(chave);
        if (achado != posicao.constEnd()) {
            contexto[*achado].second = valor;
        } else {
            posicao.insert(chave, qsizetype(contexto.size()));
            contexto.emplace_back(chave, valor);
        }
    };
    double total = 0;
    for (const auto& [nome, valor] : contas) {
        definir(normalizar_texto_busca(nome), valor);
        total += valor;
    }
    for (const char* palavra : {"saldo", "saldos", "naconta"}) definir(QString::fromLatin1(palavra), total);
    return contexto;
}

std::optional<double> avaliar(const QString& texto, const ContextoFormulas& contexto) {
    QString t = texto.trimmed();
    if (t.isEmpty()) return std::nullopt;
    if (t.size() > TAMANHO_MAXIMO) recusar_calculo();
    if (t.startsWith(u'=')) t.remove(0, 1);

    const auto com_contexto = [&contexto](auto ler) {
        return [&contexto, ler](const QString& s, qsizetype i) { return ler(s, i, contexto); };
    };
    t = substituir(t, com_contexto(ler_chamada_conta));
    t = substituir(t, com_contexto(ler_nome_entre_aspas));
    t = substituir(t, com_contexto(ler_palavra));
    t = substituir(t, ler_numero_agrupado);
    t.replace(u',', u'.');
    t = substituir(t, ler_percentual);

    if (t.trimmed().isEmpty() || !so_caracteres_aritmeticos(t)) recusar_caracteres();

    return arredondar_centavos(Analisador(t).calcular());
}

}  // namespace ourivel::formula
