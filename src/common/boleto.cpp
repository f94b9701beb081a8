#include "common/boleto.h"

#include "common/erro.h"
#include "common/relogio.h"

#include <array>
#include <cstdlib>

namespace ourivel {

const QString LINHA_DIGITAVEL_INVALIDA = QStringLiteral("Linha digitável inválida: confira os números.");

namespace {

constexpr int DIGITOS_BANCARIO = 47;
constexpr int DIGITOS_ARRECADACAO = 48;
// Days between two runs of the due factor: 1000 to 9999 and back to 1000.
constexpr int DIAS_POR_CICLO = 9000;
constexpr int PRIMEIRO_FATOR = 1000;

struct Banco {
    const char* codigo;
    const char* nome;
};

// The banks and cooperatives most Brazilian households and small businesses
// get boletos from, by their clearing code (COMPE), in code order.
constexpr std::array<Banco, 35> BANCOS{{
    {"001", "Banco do Brasil"},
    {"003", "Banco da Amazônia"},
    {"004", "Banco do Nordeste"},
    {"021", "Banestes"},
    {"033", "Santander"},
    {"037", "Banpará"},
    {"041", "Banrisul"},
    {"047", "Banese"},
    {"070", "BRB"},
    {"077", "Banco Inter"},
    {"085", "Ailos"},
    {"104", "Caixa Econômica Federal"},
    {"121", "Agibank"},
    {"136", "Unicred"},
    {"197", "Stone"},
    {"208", "BTG Pactual"},
    {"212", "Banco Original"},
    {"237", "Bradesco"},
    {"246", "Banco ABC Brasil"},
    {"260", "Nubank"},
    {"290", "PagBank"},
    {"318", "Banco BMG"},
    {"323", "Mercado Pago"},
    {"336", "C6 Bank"},
    {"341", "Itaú"},
    {"380", "PicPay"},
    {"389", "Banco Mercantil do Brasil"},
    {"422", "Banco Safra"},
    {"623", "Banco Pan"},
    {"633", "Banco Rendimento"},
    {"655", "Banco BV"},
    {"707", "Banco Daycoval"},
    {"745", "Citibank"},
    {"748", "Sicredi"},
    {"756", "Sicoob"},
}};

[[noreturn]] void recusar() {
    throw Erro(LINHA_DIGITAVEL_INVALIDA);
}

bool separador(QChar c) {
    // What bills print between the groups, and what a copy from a PDF or a
    // bank's page brings along (non-breaking blanks, line breaks).
    return c.isSpace() || c == QLatin1Char('.') || c == QLatin1Char('-');
}

bool digito(QChar c) {
    // Only ASCII digits: other scripts' digits are not part of any bar code.
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// The digits of the line, or nothing when it holds a character that is neither
// a digit nor a separator.
std::optional<QString> so_digitos(const QString& linha) {
    QString r;
    r.reserve(DIGITOS_ARRECADACAO);
    for (QChar c : linha) {
        if (digito(c))
            r += c;
        else if (!separador(c))
            return std::nullopt;
    }
    return r;
}

int valor_digito(QChar c) {
    return c.unicode() - '0';
}

// Modulo 10: the digits from the right weighted 2, 1, 2, 1..., the two digits
// of each product added, and the check digit completes the sum to a multiple of 10.
int modulo_10(QStringView digitos) {
    int soma = 0;
    int peso = 2;
    for (qsizetype i = digitos.size() - 1; i >= 0; --i) {
        const int p = valor_digito(digitos[i]) * peso;
        soma += p / 10 + p % 10;
        peso = peso == 2 ? 1 : 2;
    }
    return (10 - soma % 10) % 10;
}

// The weighted sum modulo 11 of both kinds: the digits from the right weighted
// 2 to 9 and again from 2.
int resto_modulo_11(QStringView digitos) {
    int soma = 0;
    int peso = 2;
    for (qsizetype i = digitos.size() - 1; i >= 0; --i) {
        soma += valor_digito(digitos[i]) * peso;
        peso = peso == 9 ? 2 : peso + 1;
    }
    return soma % 11;
}

// The general check digit of a bank boleto's bar code: 11 less the remainder,
// where 0, 10 and 11 become 1 (a bank bar code's check digit is never 0).
int modulo_11_bancario(QStringView digitos) {
    const int dv = 11 - resto_modulo_11(digitos);
    return dv == 0 || dv > 9 ? 1 : dv;
}

// The check digits of a utility or tax bill: 11 less the remainder, where the
// remainders 0 and 1 give 0.
int modulo_11_arrecadacao(QStringView digitos) {
    const int resto = resto_modulo_11(digitos);
    return resto <= 1 ? 0 : 11 - resto;
}

void conferir(int esperado, QChar digitado) {
    if (esperado != valor_digito(digitado)) recusar();
}

// The 43 digits the general check digit covers: the bar code without the
// digit at `posicao`.
QString sem_posicao(const QString& codigo, int posicao) {
    return codigo.left(posicao) + codigo.mid(posicao + 1);
}

std::optional<qint64> centavos_de(QStringView digitos) {
    qint64 v = 0;
    for (QChar c : digitos) v = v * 10 + valor_digito(c);
    if (v == 0) return std::nullopt;
    return v;
}

LeituraBoleto ler_bancario(const QString& d, const QDate& hoje) {
    const QStringView l(d);
    conferir(modulo_10(l.mid(0, 9)), d[9]);
    conferir(modulo_10(l.mid(10, 10)), d[20]);
    conferir(modulo_10(l.mid(21, 10)), d[31]);

    LeituraBoleto r;
    r.tipo = TipoBoleto::bancario;
    // Bank and currency, the general check digit, factor and amount, then the
    // free field that the first three fields carry.
    r.codigo_barras = d.mid(0, 4) + d[32] + d.mid(33, 14) + d.mid(4, 5) + d.mid(10, 10) + d.mid(21, 10);
    conferir(modulo_11_bancario(sem_posicao(r.codigo_barras, 4)), r.codigo_barras[4]);

    r.banco = d.left(3);
    r.nome_banco = nome_do_banco(r.banco);
    r.vencimento = vencimento_do_fator(d.mid(33, 4).toInt(), hoje);
    // Currency 9 is the real; an amount in any other currency is not reais.
    if (d[3] == QLatin1Char('9')) r.centavos = centavos_de(l.mid(37, 10));
    return r;
}

LeituraBoleto ler_arrecadacao(const QString& d) {
    const QChar identificador = d[2];
    int (*modulo)(QStringView) = nullptr;
    if (identificador == QLatin1Char('6') || identificador == QLatin1Char('7'))
        modulo = modulo_10;
    else if (identificador == QLatin1Char('8') || identificador == QLatin1Char('9'))
        modulo = modulo_11_arrecadacao;
    else
        recusar();

    LeituraBoleto r;
    r.tipo = TipoBoleto::arrecadacao;
    const QStringView l(d);
    for (int bloco = 0; bloco < 4; ++bloco) {
        const QStringView digitos = l.mid(bloco * 12, 11);
        conferir(modulo(digitos), d[bloco * 12 + 11]);
        r.codigo_barras += digitos;
    }
    conferir(modulo(sem_posicao(r.codigo_barras, 3)), r.codigo_barras[3]);
    // 6 and 8: the value field is the amount in reais; 7 and 9: a quantity of
    // some index that only the company can turn into reais.
    if (identificador == QLatin1Char('6') || identificador == QLatin1Char('8'))
        r.centavos = centavos_de(QStringView(r.codigo_barras).mid(4, 11));
    return r;
}

}  // namespace

LeituraBoleto ler_linha_digitavel(const QString& linha, const QDate& hoje) {
    const std::optional<QString> d = so_digitos(linha);
    if (!d) recusar();
    if (d->size() == DIGITOS_BANCARIO) return ler_bancario(*d, hoje);
    if (d->size() == DIGITOS_ARRECADACAO && d->front() == QLatin1Char('8')) return ler_arrecadacao(*d);
    recusar();
}

LeituraBoleto ler_linha_digitavel(const QString& linha) {
    return ler_linha_digitavel(linha, relogio::hoje());
}

int digitos_da_linha(const QString& linha) {
    int n = 0;
    for (QChar c : linha)
        if (digito(c)) ++n;
    return n;
}

int digitos_esperados(const QString& linha) {
    for (QChar c : linha)
        if (digito(c)) return c == QLatin1Char('8') ? DIGITOS_ARRECADACAO : DIGITOS_BANCARIO;
    return DIGITOS_BANCARIO;
}

ProgressoLinha progresso_linha_digitavel(const QString& linha) {
    if (linha.trimmed().isEmpty()) return ProgressoLinha::vazia;
    if (!so_digitos(linha)) return ProgressoLinha::completa;
    return digitos_da_linha(linha) >= digitos_esperados(linha) ? ProgressoLinha::completa : ProgressoLinha::incompleta;
}

QString vencimento_do_fator(int fator, const QDate& hoje) {
    if (fator < PRIMEIRO_FATOR || fator > 9999 || !hoje.isValid()) return QString();
    const QDate base(1997, 10, 7);
    // Days from the first run's date of this factor to today, in runs.
    const qint64 desde = base.addDays(fator).daysTo(hoje);
    qint64 ciclo = desde / DIAS_POR_CICLO;
    if (desde < 0) ciclo = 0;
    const QDate antes = base.addDays(fator + ciclo * DIAS_POR_CICLO);
    const QDate depois = antes.addDays(DIAS_POR_CICLO);
    const QDate escolhida = std::llabs(antes.daysTo(hoje)) < std::llabs(hoje.daysTo(depois)) ? antes : depois;
    return escolhida.toString(QStringLiteral("yyyy-MM-dd"));
}

QString nome_do_banco(const QString& codigo) {
    for (const Banco& b : BANCOS)
        if (codigo == QLatin1String(b.codigo)) return QString::fromUtf8(b.nome);
    return QString();
}

QString centavos_no_campo(qint64 centavos) {
    const bool negativo = centavos < 0;
    const quint64 v = negativo ? 0 - static_cast<quint64>(centavos) : static_cast<quint64>(centavos);
    return (negativo ? QStringLiteral("-") : QString()) + QString::number(v / 100) + QLatin1Char(',') +
           QStringLiteral("%1").arg(v % 100, 2, 10, QLatin1Char('0'));
}

}  // namespace ourivel
