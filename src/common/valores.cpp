#include "common/valores.h"

#include "common/erro.h"
#include "common/relogio.h"
#include "common/sqlite.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

namespace ourivel {

const QStringList TIPOS_CONTA = {QStringLiteral("Banco"), QStringLiteral("Empresa"), QStringLiteral("Outros")};

const QStringList TIPOS_DESPESA = {
    QStringLiteral("Boleto"), QStringLiteral("Cartão"), QStringLiteral("Empréstimo"), QStringLiteral("INSS"),
    QStringLiteral("IPTU"),   QStringLiteral("IPVA"),   QStringLiteral("Imposto PJ"), QStringLiteral("Internet"),
    QStringLiteral("Água"),   QStringLiteral("Luz"),    QStringLiteral("Telefone"),   QStringLiteral("Diversos"),
};

const QStringList STATUS_DESPESA = {
    QStringLiteral("Pendente"),      QStringLiteral("Pago no Cartão"),  QStringLiteral("Pago no Dinheiro"),
    QStringLiteral("Não vou pagar"), QStringLiteral("Parcelar Cartão"),
};

const QStringList STATUS_PAGOS = {QStringLiteral("Pago no Cartão"), QStringLiteral("Pago no Dinheiro")};

const QStringList STATUS_ENCERRADOS = {QStringLiteral("Pago no Cartão"), QStringLiteral("Pago no Dinheiro"),
                                       QStringLiteral("Não vou pagar")};

const QStringList STATUS_ABERTOS = {QStringLiteral("Pendente"), QStringLiteral("Parcelar Cartão")};

const QStringList PRIORIDADES = {QStringLiteral("Baixa"), QStringLiteral("Média"), QStringLiteral("Alta"),
                                 QStringLiteral("Urgente")};

const QStringList MESES_PT_RELATORIO = {
    QStringLiteral("Janeiro"),  QStringLiteral("Fevereiro"), QStringLiteral("Março"),    QStringLiteral("Abril"),
    QStringLiteral("Maio"),     QStringLiteral("Junho"),     QStringLiteral("Julho"),    QStringLiteral("Agosto"),
    QStringLiteral("Setembro"), QStringLiteral("Outubro"),   QStringLiteral("Novembro"), QStringLiteral("Dezembro"),
};

// The same condition as "status NOT IN ('Pago no Cartão','Pago no Dinheiro',
// 'Não vou pagar')", NULL included, written as a chain of comparisons: the
// index of open expenses carries this very text, and an IN list in an index
// condition made every row that renumbering moves several times dearer.
const QString SQL_STATUS_ABERTO =
    QStringLiteral("status <> 'Pago no Cartão' AND status <> 'Pago no Dinheiro' AND status <> 'Não vou pagar'");
// Written as a chain of comparisons, not NOT IN: an index condition with an
// IN list costs the engine an evaluation several times dearer on every row
// that renumbering moves.
const QString SQL_STATUS_FORA_DO_VOCABULARIO = QStringLiteral(
    "(status IS NULL OR (status <> 'Pendente' AND status <> 'Pago no Cartão' AND status <> 'Pago no Dinheiro' "
    "AND status <> 'Não vou pagar' AND status <> 'Parcelar Cartão'))");

const QString TIPO_DINHEIRO_FISICO = QStringLiteral("Dinheiro físico");

namespace {

// The value as a number for display purposes: nothing here may fail, so an
// absent or unreadable value is simply 0. A number that is not finite stays so,
// to be shown as what it is rather than as a zero.
double numero_para_exibir(const QVariant& valor) {
    if (valor.isNull()) return 0.0;
    bool ok = false;
    double d = 0.0;
    switch (valor.typeId()) {
        case QMetaType::QString:
        case QMetaType::QByteArray:
            d = valor.toString().trimmed().toDouble(&ok);
            break;
        default:
            d = valor.toDouble(&ok);
            break;
    }
    if (ok) return d;
    // Qt reports a text too large for a double ("1e999") as unreadable, but
    // hands back infinity: it is a number, only not a finite one.
    return std::isinf(d) ? d : 0.0;
}

const QString TEXTO_VALOR_INVALIDO = QStringLiteral("Valor inválido");

// A finite amount rounded to centavos the way every money text rounds it:
// fixed-point formatting of the exact binary value, exact ties to even (2.675
// lies just below the tie and gives 2.67). Holds its own digits.
class CentavosArredondados {
public:
    explicit CentavosArredondados(double valor) {
        // The largest double has 309 integer digits; fixed notation with two
        // decimals, a sign and the point always fits.
        const auto [fim, erro] =
            std::to_chars(m_texto.data(), m_texto.data() + m_texto.size(), valor, std::chars_format::fixed, 2);
        m_tamanho = erro == std::errc() ? static_cast<size_t>(fim - m_texto.data()) : 0;
        if (m_tamanho < 4) {  // cannot happen for a finite value; "0.00" keeps the rest sound
            std::memcpy(m_texto.data(), "0.00", 4);
            m_tamanho = 4;
        }
        m_negativo = m_texto[0] == '-';
    }
    bool negativo() const { return m_negativo; }
    // The reais' digits, without sign.
    std::string_view inteiro() const {
        const size_t inicio = m_negativo ? 1 : 0;
        return std::string_view(m_texto.data() + inicio, m_tamanho - 3 - inicio);
    }
    // The two digits of the centavos.
    std::string_view decimais() const { return std::string_view(m_texto.data() + m_tamanho - 2, 2); }
    int centavos() const { return (m_texto[m_tamanho - 2] - '0') * 10 + (m_texto[m_tamanho - 1] - '0'); }

private:
    std::array<char, 400> m_texto{};
    size_t m_tamanho = 0;
    bool m_negativo = false;
};

bool tipo_numerico(const QVariant& valor) {
    switch (valor.typeId()) {
        case QMetaType::Double:
        case QMetaType::Float:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Long:
        case QMetaType::ULong:
            return true;
        default:
            return false;
    }
}

// Optional sign, digits, optional point and digits, at least one digit in all.
// Exponents, "inf" and "nan" are not amounts a person types, so they are refused.
bool numero_decimal(const QString& s) {
    qsizetype i = 0;
    if (i < s.size() && (s[i] == u'-' || s[i] == u'+')) ++i;
    int digitos = 0;
    bool ponto = false;
    for (; i < s.size(); ++i) {
        const QChar c = s[i];
        if (c >= u'0' && c <= u'9') {
            ++digitos;
        } else if (c == u'.' && !ponto) {
            ponto = true;
        } else {
            return false;
        }
    }
    return digitos > 0;
}

// A digit other than 0 before the decimal point of a checked decimal text.
bool tem_parte_inteira(const QByteArray& numero) {
    for (const char c : numero) {
        if (c == '.') return false;
        if (c >= '1' && c <= '9') return true;
    }
    return false;
}

}  // namespace

QString mapa_status_legado(const QString& status, bool* encontrado) {
    static const QString pago = QStringLiteral("Pago no Dinheiro");
    static const QString pendente = QStringLiteral("Pendente");
    const QString s = status.trimmed();
    QString resultado;
    if (s == u"Quitada" || s == u"Paga")
        resultado = pago;
    else if (s.isEmpty() || s == u"Parcial" || s == u"Atrasada")
        resultado = pendente;
    if (encontrado) *encontrado = !resultado.isEmpty();
    return resultado;
}

QString hoje_iso() {
    return relogio::hoje().toString(QStringLiteral("yyyy-MM-dd"));
}

QString agora_iso() {
    return relogio::agora().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss"));
}

QString dinheiro(const QVariant& valor) {
    return dinheiro(numero_para_exibir(valor));
}

QString dinheiro(double valor) {
    if (!std::isfinite(valor)) return TEXTO_VALOR_INVALIDO;
    const CentavosArredondados texto(valor);
    const std::string_view inteiro = texto.inteiro();
    const std::string_view decimais = texto.decimais();

    QString r = QStringLiteral("R$ ");
    r.reserve(static_cast<qsizetype>(inteiro.size() + inteiro.size() / 3 + 8));
    if (texto.negativo()) r += u'-';
    for (size_t i = 0; i < inteiro.size(); ++i) {
        if (i > 0 && (inteiro.size() - i) % 3 == 0) r += u'.';
        r += QLatin1Char(inteiro[i]);
    }
    r += u',';
    r += QLatin1StringView(decimais.data(), static_cast<qsizetype>(decimais.size()));
    return r;
}

double parse_valor(const QVariant& txt) {
    if (txt.isNull()) return 0.0;
    // A number handed over as a number needs no reading (its text form may even
    // use an exponent, which typed amounts never do), but it meets the same range.
    if (tipo_numerico(txt)) {
        const double d = txt.toDouble();
        if (std::isnan(d)) throw ErroConversao(QStringLiteral("Valor inválido: %1").arg(txt.toString()));
        if (!valor_no_limite(d)) throw ValorForaDoLimite();
        return d;
    }
    return parse_valor(txt.toString());
}

double parse_valor(const QString& txt) {
    QString s = txt.trimmed();
    s.remove(QStringLiteral("R$"));
    s.remove(u' ');
    if (s.isEmpty()) return 0.0;
    if (s.contains(u',') && s.contains(u'.')) {
        s.remove(u'.');
        s.replace(u',', u'.');
    } else {
        s.replace(u',', u'.');
    }
    if (!numero_decimal(s)) throw ErroConversao(QStringLiteral("Valor inválido: %1").arg(txt));
    const bool mais = s.startsWith(u'+');
    const QByteArray bytes = s.mid(mais ? 1 : 0).toLatin1();
    double d = 0.0;
    const char* inicio = bytes.constData();
    const char* fim = inicio + bytes.size();
    const auto [lido, erro] = std::from_chars(inicio, fim, d, std::chars_format::fixed);
    // Too many digits for a double is a magnitude far past the limit; too many
    // leading zeros after the point is no amount anyone types.
    if (erro == std::errc::result_out_of_range && tem_parte_inteira(bytes)) throw ValorForaDoLimite();
    if (erro != std::errc() || lido != fim) throw ErroConversao(QStringLiteral("Valor inválido: %1").arg(txt));
    if (!valor_no_limite(d)) throw ValorForaDoLimite();
    return d;
}

// ---- amounts in words ----

namespace {

const QString ESPECIAIS[] = {
    QStringLiteral("zero"),      QStringLiteral("um"),        QStringLiteral("dois"),     QStringLiteral("três"),
    QStringLiteral("quatro"),    QStringLiteral("cinco"),     QStringLiteral("seis"),     QStringLiteral("sete"),
    QStringLiteral("oito"),      QStringLiteral("nove"),      QStringLiteral("dez"),      QStringLiteral("onze"),
    QStringLiteral("doze"),      QStringLiteral("treze"),     QStringLiteral("quatorze"), QStringLiteral("quinze"),
    QStringLiteral("dezesseis"), QStringLiteral("dezessete"), QStringLiteral("dezoito"),  QStringLiteral("dezenove"),
};

const QString DEZENAS[] = {
    QStringLiteral("vinte"),    QStringLiteral("trinta"),  QStringLiteral("quarenta"), QStringLiteral("cinquenta"),
    QStringLiteral("sessenta"), QStringLiteral("setenta"), QStringLiteral("oitenta"),  QStringLiteral("noventa"),
};

const QString CENTENAS[] = {
    QStringLiteral("cem"),          QStringLiteral("duzentos"),   QStringLiteral("trezentos"),
    QStringLiteral("quatrocentos"), QStringLiteral("quinhentos"), QStringLiteral("seiscentos"),
    QStringLiteral("setecentos"),   QStringLiteral("oitocentos"), QStringLiteral("novecentos"),
};

constexpr std::uint64_t MIL = 1000;
constexpr std::uint64_t MILHAO = 1000 * MIL;
constexpr std::uint64_t BILHAO = 1000 * MILHAO;
// Amounts with more digits of reais (1e15 and beyond) would need "milhões de
// bilhões"; a double no longer carries the centavos of such amounts anyway.
constexpr size_t DIGITOS_EXTENSO = 15;

// Words of a whole number of up to DIGITOS_EXTENSO digits. Groups are joined the way
// cheques and receipts are written: by " e " when the next group is below one
// hundred or a whole hundred ("mil e cem", "dois milhões e quinhentos mil"),
// otherwise by a blank ("mil duzentos e trinta e quatro").
QString inteiro_por_extenso(std::uint64_t n) {
    if (n < MIL) return ate_999(static_cast<int>(n));
    struct Grupo {
        std::uint64_t quantidade;
        QString texto;
    };
    std::vector<Grupo> grupos;
    const std::uint64_t bilhoes = n / BILHAO;
    const std::uint64_t milhoes = n / MILHAO % MIL;
    const std::uint64_t milhares = n / MIL % MIL;
    const std::uint64_t unidades = n % MIL;
    // The billions count may pass 999 ("dois mil bilhões"); it is worded by the
    // same rules, never reaching the billions again below the limit.
    if (bilhoes > 0)
        grupos.push_back({bilhoes % MIL, bilhoes == 1 ? QStringLiteral("um bilhão")
                                                      : inteiro_por_extenso(bilhoes) + QStringLiteral(" bilhões")});
    if (milhoes > 0)
        grupos.push_back({milhoes, milhoes == 1 ? QStringLiteral("um milhão")
                                                : ate_999(static_cast<int>(milhoes)) + QStringLiteral(" milhões")});
    if (milhares > 0)
        grupos.push_back({milhares, milhares == 1 ? QStringLiteral("mil")
                                                  : ate_999(static_cast<int>(milhares)) + QStringLiteral(" mil")});
    if (unidades > 0) grupos.push_back({unidades, ate_999(static_cast<int>(unidades))});

    QString r = grupos.front().texto;
    for (size_t i = 1; i < grupos.size(); ++i) {
        const std::uint64_t q = grupos[i].quantidade;
        r += (q < 100 || q % 100 == 0) ? QStringLiteral(" e ") : QStringLiteral(" ");
        r += grupos[i].texto;
    }
    return r;
}

}  // namespace

QString ate_999(int n) {
    if (n < 0 || n > 999) return QString();
    if (n < 20) return ESPECIAIS[n];
    if (n < 100) {
        const QString& dezena = DEZENAS[n / 10 - 2];
        return n % 10 ? dezena + QStringLiteral(" e ") + ESPECIAIS[n % 10] : dezena;
    }
    if (n == 100) return CENTENAS[0];
    const QString centena = n < 200 ? QStringLiteral("cento") : CENTENAS[n / 100 - 1];
    return n % 100 ? centena + QStringLiteral(" e ") + ate_999(n % 100) : centena;
}

QString numero_por_extenso_reais(const QVariant& valor) {
    return numero_por_extenso_reais(numero_para_exibir(valor));
}

QString numero_por_extenso_reais(double valor) {
    if (!std::isfinite(valor)) return TEXTO_VALOR_INVALIDO.toLower();
    // The words say the centavos the money text shows: rounding value * 100
    // instead would round twice (2.675 * 100 is exactly 267.5, then 268).
    const CentavosArredondados texto(valor);
    const std::string_view digitos = texto.inteiro();
    const int centavos = texto.centavos();
    std::uint64_t reais = 0;
    const bool por_extenso = digitos.size() <= DIGITOS_EXTENSO;
    if (por_extenso) std::from_chars(digitos.data(), digitos.data() + digitos.size(), reais);
    if (por_extenso && reais == 0 && centavos == 0) return QStringLiteral("zero reais");
    const QString menos = texto.negativo() ? QStringLiteral("menos ") : QString();
    const QString palavras_centavos =
        centavos == 1 ? QStringLiteral("um centavo") : ate_999(centavos) + QStringLiteral(" centavos");
    if (!por_extenso) {
        // No receipt holds such an amount; its digits say more than invented words.
        QString r = menos + QLatin1StringView(digitos.data(), static_cast<qsizetype>(digitos.size())) +
                    QStringLiteral(" reais");
        return centavos > 0 ? r + QStringLiteral(" e ") + palavras_centavos : r;
    }

    QString r;
    if (reais == 1) {
        r = QStringLiteral("um real");
    } else if (reais > 1) {
        // "um milhão de reais", but "um milhão e duzentos mil reais".
        const bool milhoes_exatos = reais >= MILHAO && reais % MILHAO == 0;
        r = inteiro_por_extenso(reais) + (milhoes_exatos ? QStringLiteral(" de reais") : QStringLiteral(" reais"));
    }
    if (centavos > 0) r = r.isEmpty() ? palavras_centavos : r + QStringLiteral(" e ") + palavras_centavos;
    return menos + r;
}

// ---- text and names ----

QString normalizar_texto_busca(const QString& texto) {
    static const QString com_acento = QStringLiteral("áàãâäéèêëíìîïóòõôöúùûüçñ");
    static const QString sem_acento = QStringLiteral("aaaaaeeeeiiiiooooouuuucn");
    // Composed form first: names pasted from other systems may carry the accent
    // as a separate combining mark, and must still meet the same key.
    QString s = texto.normalized(QString::NormalizationForm_C).trimmed().toLower();
    for (QChar& c : s) {
        const qsizetype i = com_acento.indexOf(c);
        if (i >= 0) c = sem_acento[i];
    }
    return s.simplified();
}

QString normalizar_texto_busca(const QVariant& texto) {
    if (texto.isNull()) return QString();
    return normalizar_texto_busca(texto.toString());
}

QString montar_nome_conta(const QString& titular, const QString& banco) {
    const QString t = titular.trimmed();
    const QString b = banco.trimmed();
    if (!t.isEmpty() && !b.isEmpty()) return t + QStringLiteral(" - ") + b;
    return b.isEmpty() ? t : b;
}

bool tipo_dinheiro_fisico(const QString& tipo) {
    return normalizar_texto_busca(tipo) == QStringLiteral("dinheiro fisico");
}

QString banco_padrao_por_tipo(const QString& tipo) {
    return tipo_dinheiro_fisico(tipo) ? TIPO_DINHEIRO_FISICO : QString();
}

QString texto_titulo_conta(const QString& titular, const QString& banco, const QString& tipo) {
    const QString t = titular.trimmed();
    const QString b = banco.trimmed();
    QString tp = tipo.trimmed();
    if (tp.isEmpty()) tp = TIPOS_CONTA.front();
    if (tipo_dinheiro_fisico(tp) && (b.isEmpty() || tipo_dinheiro_fisico(b)))
        return t.isEmpty() ? TIPO_DINHEIRO_FISICO : t + QStringLiteral(" - ") + TIPO_DINHEIRO_FISICO;
    return montar_nome_conta(t, b);
}

QString texto_conta_com_saldo(const db::Linha& row) {
    try {
        // Rows of files not yet migrated lack the holder and the bank.
        const QString titular = row.texto_se_existir(QStringLiteral("titular_nome")).trimmed();
        const QString banco = row.texto_se_existir(QStringLiteral("banco_nome")).trimmed();
        const QString nome = row.texto_se_existir(QStringLiteral("nome")).trimmed();
        QString base;
        if (!titular.isEmpty() || !banco.isEmpty())
            base = montar_nome_conta(titular, banco);
        else
            base = nome.isEmpty() ? montar_nome_conta(titular, banco) : nome;
        return base + QStringLiteral(" • ") + dinheiro(row.valor_se_existir(QStringLiteral("valor")));
    } catch (const std::exception&) {
        return row.texto_se_existir(QStringLiteral("nome"));
    }
}

QString status_planilha(const QVariant& valor) {
    const QString s = valor.isNull() ? QString() : valor.toString().trimmed();
    if (STATUS_DESPESA.contains(s)) return s;
    bool encontrado = false;
    const QString legado = mapa_status_legado(s, &encontrado);
    return encontrado ? legado : STATUS_DESPESA.front();
}

bool status_pago(const QVariant& valor) {
    return STATUS_PAGOS.contains(status_planilha(valor));
}

bool status_encerrado(const QVariant& valor) {
    return STATUS_ENCERRADOS.contains(status_planilha(valor));
}

}  // namespace ourivel
