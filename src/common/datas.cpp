#include "common/datas.h"

#include "common/erro.h"
#include "common/relogio.h"
#include "common/valores.h"

#include <algorithm>

namespace ourivel {

namespace {

bool digito(QChar c) {
    return c >= u'0' && c <= u'9';
}

// Only ASCII digits count: other scripts' digits (and superscripts) are not
// what a person types for a date or a day.
QString somente_digitos(const QString& texto) {
    QString r;
    r.reserve(texto.size());
    for (const QChar c : texto)
        if (digito(c)) r += c;
    return r;
}

// Reads `quantidade` digits at `pos`; -1 when any is not a digit.
int ler_numero(const QString& s, qsizetype pos, qsizetype quantidade) {
    int n = 0;
    for (qsizetype i = pos; i < pos + quantidade; ++i) {
        if (i >= s.size() || !digito(s[i])) return -1;
        n = n * 10 + (s[i].unicode() - u'0');
    }
    return n;
}

// A date of the month with the day clamped to the month's last day.
QDate data_no_mes(int ano, int mes, int dia) {
    return QDate(ano, mes, std::min(dia, _ultimo_dia_mes(ano, mes)));
}

// Stored dates have four-digit years: month arithmetic that leaves years 1 to
// 9999 (a step past December 9999) gives a date that could never be read back.
bool ano_de_quatro_digitos(const QDate& d) {
    return d.isValid() && d.year() >= 1 && d.year() <= 9999;
}

ErroConversao data_invalida(const QString& data_iso) {
    return ErroConversao(QStringLiteral("Data inválida: %1").arg(data_iso));
}

// The stored text of a date computed from `origem`; the same refusal as an
// unreadable `origem` when the result leaves the four-digit years.
QString iso_calculada(const QDate& d, const QString& origem) {
    if (!ano_de_quatro_digitos(d)) throw data_invalida(origem);
    return data_para_iso(d);
}

// The same for the rules that answer "absent" instead of failing.
std::optional<QString> iso_calculada_ou_ausente(const QDate& d) {
    if (!ano_de_quatro_digitos(d)) return std::nullopt;
    return data_para_iso(d);
}

QDate primeiro_do_mes_seguinte(const QDate& d) {
    return QDate(d.year(), d.month(), 1).addMonths(1);
}

QString mover_um_mes(const QString& data_iso, int sentido) {
    const QDate d = ler_data_iso(data_iso);
    if (!d.isValid()) throw data_invalida(data_iso);
    const QDate mes = QDate(d.year(), d.month(), 1).addMonths(sentido);
    return iso_calculada(data_no_mes(mes.year(), mes.month(), d.day()), data_iso);
}

// The day of a card field: its digits as a number; absent when there are none
// or when they do not make a number, and a day of 0 is no day either.
std::optional<int> dia_dos_digitos(const QString& texto) {
    const QString d = somente_digitos(texto);
    if (d.isEmpty()) return std::nullopt;
    bool ok = false;
    const int n = d.toInt(&ok);
    if (!ok || n <= 0) return std::nullopt;
    return n;
}

EstadoCampo com_texto_novo(const EstadoCampo& campo, const QString& novo) {
    if (novo == campo.texto) return campo;
    return EstadoCampo{novo, static_cast<int>(novo.size()), false};
}

}  // namespace

QDate ler_data_iso(const QString& texto) {
    const QString s = texto.section(u'T', 0, 0).left(10);
    if (s.size() != 10 || s[4] != u'-' || s[7] != u'-') return QDate();
    const int ano = ler_numero(s, 0, 4);
    const int mes = ler_numero(s, 5, 2);
    const int dia = ler_numero(s, 8, 2);
    if (ano < 0 || mes < 0 || dia < 0) return QDate();
    return QDate(ano, mes, dia);  // invalid when the day or month does not exist
}

QString data_para_iso(const QDate& data) {
    return ano_de_quatro_digitos(data) ? data.toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

QString iso_para_br(const QString& data_iso) {
    if (data_iso.isEmpty()) return QString();
    const QString cortado = data_iso.section(u'T', 0, 0);
    const QDate d = ler_data_iso(cortado);
    return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : cortado;
}

QString data_br_para_iso(const QString& data_br) {
    QString s = data_br.trimmed();
    if (s.isEmpty()) return QString();
    const QString digitos = somente_digitos(s);
    if (digitos.size() == 8) s = digitos.left(2) + u'/' + digitos.mid(2, 2) + u'/' + digitos.mid(4);
    const QStringList partes = s.split(u'/');
    const auto falha = [&] { return data_invalida(data_br); };
    if (partes.size() != 3) throw falha();
    const QString& d = partes[0];
    const QString& m = partes[1];
    const QString& a = partes[2];
    if (d.isEmpty() || d.size() > 2 || m.isEmpty() || m.size() > 2 || a.size() != 4) throw falha();
    const int dia = ler_numero(d, 0, d.size());
    const int mes = ler_numero(m, 0, m.size());
    const int ano = ler_numero(a, 0, 4);
    const QDate data = dia < 0 || mes < 0 || ano < 0 ? QDate() : QDate(ano, mes, dia);
    if (!data.isValid()) throw falha();
    return data_para_iso(data);
}

QString formatar_data_texto(const QString& texto) {
    const QString d = somente_digitos(texto).left(8);
    if (d.size() <= 2) return d;
    if (d.size() <= 4) return d.left(2) + u'/' + d.mid(2);
    return d.left(2) + u'/' + d.mid(2, 2) + u'/' + d.mid(4);
}

EstadoCampo mascara_data(const EstadoCampo& campo) {
    // While the user edits in the middle the text stays as typed; a date such
    // as 15/9/2026 is still read later.
    if (campo.cursor < campo.texto.size()) return campo;
    return com_texto_novo(campo, formatar_data_texto(campo.texto));
}

bool backspace_data(EstadoCampo& campo) {
    if (campo.tem_selecao) return false;
    if (campo.cursor <= 0 || campo.cursor > campo.texto.size()) return false;
    if (campo.texto[campo.cursor - 1] != u'/') return false;
    // Step over the slash so that the next backspace deletes the digit before it.
    campo.cursor -= 1;
    return true;
}

QString formatar_dia_texto(const QString& texto) {
    return somente_digitos(texto).left(2);
}

EstadoCampo mascara_dia(const EstadoCampo& campo) {
    return com_texto_novo(campo, formatar_dia_texto(campo.texto));
}

QString validar_dia_fatura(const QString& texto, const QString& campo) {
    const QString d = formatar_dia_texto(texto);
    if (d.isEmpty()) return QString();
    const int n = d.toInt();
    if (n < 1 || n > 31) throw Erro(campo + QStringLiteral(" precisa ser um dia entre 1 e 31."));
    return QString::number(n);
}

QString data_fatura_por_dia(const QString& dia_txt, const QString& ref_iso) {
    const QString dia = validar_dia_fatura(dia_txt, QStringLiteral("Vencimento da fatura"));
    if (dia.isEmpty()) return hoje_iso();
    QDate ref = ref_iso.isEmpty() ? relogio::hoje() : ler_data_iso(ref_iso);
    if (!ref.isValid()) ref = relogio::hoje();
    const int n = dia.toInt();
    const QDate mes = n <= ref.day() ? primeiro_do_mes_seguinte(ref) : QDate(ref.year(), ref.month(), 1);
    return iso_calculada(data_no_mes(mes.year(), mes.month(), n), data_para_iso(ref));
}

std::optional<int> dias_ate(const QString& data_iso) {
    const QDate d = ler_data_iso(data_iso);
    if (!d.isValid()) return std::nullopt;
    return static_cast<int>(relogio::hoje().daysTo(d));
}

QString ultimo_dia_do_mes(const QString& data_iso) {
    const QDate d = ler_data_iso(data_iso);
    if (!d.isValid()) return QString();
    return data_para_iso(QDate(d.year(), d.month(), _ultimo_dia_mes(d.year(), d.month())));
}

QString somar_um_mes(const QString& data_iso) {
    return mover_um_mes(data_iso, 1);
}

QString subtrair_um_mes(const QString& data_iso) {
    return mover_um_mes(data_iso, -1);
}

int _ultimo_dia_mes(int ano, int mes) {
    static constexpr int dias[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (mes < 1 || mes > 12) return 0;
    const bool bissexto = (ano % 4 == 0 && ano % 100 != 0) || ano % 400 == 0;
    return mes == 2 && bissexto ? 29 : dias[mes - 1];
}

QString proximo_vencimento_recorrente(const QString& data_iso) {
    const QDate d = ler_data_iso(data_iso);
    if (!d.isValid()) throw data_invalida(data_iso);
    // A recurrence that reached a month's end stays at month ends, even when it
    // started on the 29th or 30th and was clamped to February's last day.
    if (d.day() == _ultimo_dia_mes(d.year(), d.month())) {
        const QDate seguinte = primeiro_do_mes_seguinte(d);
        return iso_calculada(data_no_mes(seguinte.year(), seguinte.month(), 31), data_iso);
    }
    return somar_um_mes(data_iso);
}

std::optional<QString> data_fechamento_da_fatura(const QString& vencimento_iso, const QString& dia_fechamento) {
    const std::optional<int> fechamento = dia_dos_digitos(dia_fechamento);
    const QDate vencimento = ler_data_iso(vencimento_iso);
    if (!fechamento || !vencimento.isValid()) return std::nullopt;
    const QDate mes = *fechamento < vencimento.day() ? QDate(vencimento.year(), vencimento.month(), 1)
                                                     : QDate(vencimento.year(), vencimento.month(), 1).addMonths(-1);
    return iso_calculada_ou_ausente(data_no_mes(mes.year(), mes.month(), *fechamento));
}

std::optional<QString> calcular_vencimento_fatura_para_compra(const QString& data_compra_iso,
                                                              const QString& dia_fechamento,
                                                              const QString& dia_vencimento) {
    const std::optional<int> fechamento = dia_dos_digitos(dia_fechamento);
    const std::optional<int> vencimento = dia_dos_digitos(dia_vencimento);
    const QDate compra = ler_data_iso(data_compra_iso);
    if (!fechamento || !vencimento || !compra.isValid()) return std::nullopt;

    const QDate mes_compra(compra.year(), compra.month(), 1);
    const QDate fechamento_neste_mes = data_no_mes(compra.year(), compra.month(), *fechamento);
    const QDate mes_fechamento = compra <= fechamento_neste_mes ? mes_compra : mes_compra.addMonths(1);
    const QDate mes_vencimento = *vencimento > *fechamento ? mes_fechamento : mes_fechamento.addMonths(1);
    return iso_calculada_ou_ausente(data_no_mes(mes_vencimento.year(), mes_vencimento.month(), *vencimento));
}

}  // namespace ourivel
