#include "importadores/leitor_xlsx.h"

#include "importadores/leitor_xlsx_interno.h"

#include <QBuffer>
#include <QHash>
#include <QLocale>
#include <QXmlStreamReader>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace ourivel::importadores {

namespace {

// The longest text a spreadsheet cell holds; anything longer is no cell a
// person typed, and keeping it whole would only cost memory.
constexpr qsizetype TEXTO_MAXIMO_CELULA = 32767;
constexpr int LINHA_MAXIMA_PLANILHA = 1048576;
constexpr int COLUNA_MAXIMA_PLANILHA = 16384;
constexpr qint64 SEGUNDOS_DIA = 86400;
// Day counts from 30/12/1899 of 1/1/1904 and of the day after 31/12/9999.
constexpr double DIAS_ATE_1904 = 1462;
constexpr double DIAS_LIMITE = 2958466;

const QDate& dia_zero() {
    static const QDate d(1899, 12, 30);
    return d;
}

QString formatar_numero(double v) {
    char buf[400];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
    if (r.ec != std::errc()) return QString::number(v, 'g', 17);
    return QString::fromLatin1(buf, r.ptr - buf);
}

std::optional<double> ler_numero(QStringView texto) {
    texto = texto.trimmed();
    if (texto.isEmpty() || texto.size() > 64) return std::nullopt;
    char buf[65];
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const char16_t c = texto[i].unicode();
        if (c > 127) return std::nullopt;
        buf[i] = char(c);
    }
    double v = 0;
    const char* fim = buf + texto.size();
    const auto r = std::from_chars(buf, fim, v, std::chars_format::general);
    // Not-a-number and infinities are no amounts; a writer that stores them
    // made a damaged cell, which then reads as the text it holds.
    if (r.ec != std::errc() || r.ptr != fim || !std::isfinite(v)) return std::nullopt;
    return v;
}

std::optional<int> ler_inteiro(QStringView texto) {
    bool ok = false;
    const int v = texto.trimmed().toInt(&ok);
    if (!ok) return std::nullopt;
    return v;
}

int digito_hex(QChar c) {
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9') return u - '0';
    if (u >= 'a' && u <= 'f') return u - 'a' + 10;
    if (u >= 'A' && u <= 'F') return u - 'A' + 10;
    return -1;
}

// SpreadsheetML writes characters XML cannot hold (carriage returns, other
// controls) as _xHHHH_; a literal "_x" sequence is itself escaped as _x005F_.
QString desescapar(QString s) {
    if (!s.contains(QStringLiteral("_x"))) return s;
    QString r;
    r.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i] == u'_' && i + 6 < s.size() && s[i + 1] == u'x' && s[i + 6] == u'_') {
            int codigo = 0;
            bool ok = true;
            for (int k = 2; k < 6 && ok; ++k) {
                const int h = digito_hex(s[i + k]);
                ok = h >= 0;
                codigo = codigo * 16 + h;
            }
            if (ok) {
                r += QChar(char16_t(codigo));
                i += 6;
                continue;
            }
        }
        r += s[i];
    }
    return r;
}

QString cortar(QString s) {
    if (s.size() > TEXTO_MAXIMO_CELULA) s.truncate(TEXTO_MAXIMO_CELULA);
    return s;
}

// Part names inside the package are resolved against the folder of the part
// that names them; ".." climbs, a leading "/" starts at the package root.
QString resolver_parte(const QString& pasta_base, const QString& alvo) {
    QString caminho = alvo.startsWith(u'/') ? alvo.mid(1) : pasta_base + alvo;
    caminho.replace(u'\\', u'/');
    QStringList partes;
    for (const QString& p : caminho.split(u'/', Qt::SkipEmptyParts)) {
        if (p == QStringLiteral(".")) continue;
        if (p == QStringLiteral("..")) {
            if (!partes.isEmpty()) partes.removeLast();
            continue;
        }
        partes << p;
    }
    return partes.join(u'/');
}

QString pasta_de(const QString& parte) {
    const qsizetype barra = parte.lastIndexOf(u'/');
    return barra < 0 ? QString() : parte.left(barra + 1);
}

QString rels_de(const QString& parte) {
    const qsizetype barra = parte.lastIndexOf(u'/');
    return parte.left(barra + 1) + QStringLiteral("_rels/") + parte.mid(barra + 1) + QStringLiteral(".rels");
}

struct Relacao {
    QString tipo;  // the last segment of the relationship type ("worksheet", "styles", ...)
    QString alvo;  // resolved part name
};

bool eh_verdadeiro(QStringView v) {
    return v == u"1" || v.compare(u"true", Qt::CaseInsensitive) == 0;
}

}  // namespace

// --- number formats and dates ---

TipoCelula tipo_formato_numero(int id, const QString& codigo) {
    if (codigo.isEmpty()) {
        if ((id >= 14 && id <= 17) || (id >= 27 && id <= 31) || id == 36 || id == 50 || id == 51 || id == 54 ||
            id == 57 || id == 58)
            return TipoCelula::data;
        if ((id >= 18 && id <= 21) || (id >= 32 && id <= 35) || (id >= 45 && id <= 47) || id == 52 || id == 53 ||
            id == 55 || id == 56)
            return TipoCelula::hora;
        if (id == 22) return TipoCelula::data_hora;
        return TipoCelula::numero;
    }
    // Only the first section matters: it is the one a positive serial number,
    // which every date is, is shown with.
    bool em_aspas = false;
    qsizetype fim = codigo.size();
    for (qsizetype i = 0; i < codigo.size(); ++i) {
        const QChar c = codigo[i];
        if (c == u'"')
            em_aspas = !em_aspas;
        else if (!em_aspas && c == u'\\')
            ++i;
        else if (!em_aspas && c == u';') {
            fim = i;
            break;
        }
    }
    const QString secao = codigo.left(fim).toLower();
    if (secao.trimmed() == QStringLiteral("general")) return TipoCelula::numero;

    bool tem_data = false;
    bool tem_hora = false;
    // Whether the last date or time code seen was an hour, so that a following
    // "m" means minutes, not months.
    bool ultimo_foi_hora = false;
    auto proximo_codigo_eh_segundo = [&](qsizetype j) {
        for (; j < secao.size(); ++j) {
            const QChar c = secao[j];
            if (c == u's') return true;
            if (c == u'd' || c == u'y' || c == u'h' || c == u'm') return false;
            if (c == u'"' || c == u'[') return false;
        }
        return false;
    };
    for (qsizetype i = 0; i < secao.size(); ++i) {
        const QChar c = secao[i];
        if (c == u'"') {
            const qsizetype f = secao.indexOf(u'"', i + 1);
            i = f < 0 ? secao.size() : f;
        } else if (c == u'\\' || c == u'_' || c == u'*') {
            ++i;  // an escaped, spacing or fill character stands for itself
        } else if (c == u'[') {
            const qsizetype f = secao.indexOf(u']', i + 1);
            const QStringView dentro = QStringView(secao).mid(i + 1, f < 0 ? -1 : f - i - 1);
            // Elapsed time ([h]:mm, [mm]:ss); other brackets are colours,
            // conditions and locales ([$-416]).
            if (!dentro.isEmpty() && std::all_of(dentro.begin(), dentro.end(), [&](QChar x) {
                    return x == dentro.front() && (x == u'h' || x == u'm' || x == u's');
                })) {
                tem_hora = true;
                ultimo_foi_hora = dentro.front() == u'h';
            }
            i = f < 0 ? secao.size() : f;
        } else if (secao.mid(i, 5) == QStringLiteral("am/pm")) {
            tem_hora = true;
            i += 4;
        } else if (secao.mid(i, 3) == QStringLiteral("a/p")) {
            tem_hora = true;
            i += 2;
        } else if (c == u'd' || c == u'y') {
            tem_data = true;
            ultimo_foi_hora = false;
        } else if (c == u'h' || c == u's') {
            tem_hora = true;
            ultimo_foi_hora = c == u'h';
        } else if (c == u'm') {
            qsizetype j = i;
            while (j + 1 < secao.size() && secao[j + 1] == u'm') ++j;
            if (ultimo_foi_hora || proximo_codigo_eh_segundo(j + 1))
                tem_hora = true;
            else
                tem_data = true;
            ultimo_foi_hora = false;
            i = j;
        }
    }
    if (tem_data) return tem_hora ? TipoCelula::data_hora : TipoCelula::data;
    return tem_hora ? TipoCelula::hora : TipoCelula::numero;
}

std::optional<double> dias_desde_1899_de_serial(double serial, bool data_1904) {
    if (!std::isfinite(serial) || serial < 0) return std::nullopt;
    double dias = serial;
    if (data_1904)
        dias += DIAS_ATE_1904;
    else if (serial < 60)
        // The 1900 system counts a 29 February 1900 that never was: serials
        // before it are one day ahead of the calendar.
        dias += 1;
    if (dias >= DIAS_LIMITE) return std::nullopt;
    return dias;
}

std::optional<int> coluna_de_referencia(QStringView ref, int* linha) {
    qsizetype i = 0;
    int coluna = 0;
    while (i < ref.size() && i < 4) {
        const char16_t c = ref[i].unicode();
        if (c >= 'A' && c <= 'Z')
            coluna = coluna * 26 + (c - 'A' + 1);
        else if (c >= 'a' && c <= 'z')
            coluna = coluna * 26 + (c - 'a' + 1);
        else
            break;
        ++i;
    }
    if (i == 0 || coluna > COLUNA_MAXIMA_PLANILHA) return std::nullopt;
    qsizetype j = i;
    int numero = 0;
    while (j < ref.size() && ref[j] >= u'0' && ref[j] <= u'9' && j - i < 8) {
        numero = numero * 10 + (ref[j].unicode() - '0');
        ++j;
    }
    if (j == i || j != ref.size() || numero < 1 || numero > LINHA_MAXIMA_PLANILHA) return std::nullopt;
    if (linha) *linha = numero;
    return coluna - 1;
}

// --- cells, rows, sheets ---

namespace {

// Seconds since 30/12/1899 of a day count, rounded to the second, so that a
// time stored as 0.4388888… is 10:32:00 and 0.99999999 is the next midnight.
qint64 segundos_de(double dias) {
    return std::llround(dias * double(SEGUNDOS_DIA));
}

qint64 dia_de(qint64 segundos) {
    return segundos >= 0 ? segundos / SEGUNDOS_DIA : -((-segundos + SEGUNDOS_DIA - 1) / SEGUNDOS_DIA);
}

}  // namespace

QDate Celula::data() const {
    if (!eh_data()) return {};
    return dia_zero().addDays(dia_de(segundos_de(numero)));
}

QTime Celula::hora() const {
    if (!eh_data()) return {};
    const qint64 s = segundos_de(numero);
    return QTime(0, 0).addSecs(int(s - dia_de(s) * SEGUNDOS_DIA));
}

QDateTime Celula::data_hora() const {
    if (!eh_data()) return {};
    return QDateTime(data(), hora());
}

QVariant Celula::valor() const {
    switch (tipo) {
        case TipoCelula::vazia:
            return {};
        case TipoCelula::texto:
        case TipoCelula::erro:
            return texto;
        case TipoCelula::numero:
            return numero;
        case TipoCelula::booleano:
            return numero != 0;
        case TipoCelula::data:
            return data();
        case TipoCelula::data_hora:
            return data_hora();
        case TipoCelula::hora:
            return hora();
    }
    return {};
}

QString Celula::como_texto() const {
    switch (tipo) {
        case TipoCelula::vazia:
            return {};
        case TipoCelula::texto:
        case TipoCelula::erro:
            return texto;
        case TipoCelula::numero:
            return formatar_numero(numero);
        case TipoCelula::booleano:
            return numero != 0 ? QStringLiteral("VERDADEIRO") : QStringLiteral("FALSO");
        case TipoCelula::data:
            return data().toString(QStringLiteral("dd/MM/yyyy"));
        case TipoCelula::data_hora:
            return data_hora().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
        case TipoCelula::hora:
            return hora().toString(QStringLiteral("HH:mm:ss"));
    }
    return {};
}

const Celula* Linha::celula(int coluna) const {
    const auto it = std::lower_bound(celulas.begin(), celulas.end(), coluna,
                                     [](const Celula& c, int col) { return c.coluna < col; });
    return it != celulas.end() && it->coluna == coluna ? &*it : nullptr;
}

QVariant Linha::valor(int coluna) const {
    const Celula* c = celula(coluna);
    return c ? c->valor() : QVariant();
}

QString Linha::texto(int coluna) const {
    const Celula* c = celula(coluna);
    return c ? c->como_texto() : QString();
}

const Linha* Aba::linha(int numero) const {
    const auto it =
        std::lower_bound(linhas.begin(), linhas.end(), numero, [](const Linha& l, int n) { return l.numero < n; });
    return it != linhas.end() && it->numero == numero ? &*it : nullptr;
}

// --- the reader ---

namespace {

// One XML part of the package read streaming. Every part goes through here,
// so that none is ever read with a document type declaration and every read
// stops at the zip reader's limits.
class ParteXml {
public:
    ParteXml(LeitorZip& zip, const QString& parte) : m_parte(parte) {
        try {
            m_entrada = zip.abrir(parte);
        } catch (const ErroZip& e) {
            throw ErroXlsx(e.mensagem());
        }
        m_xml.setDevice(m_entrada.get());
    }

    // A part already read whole (the bytes must outlive this reader).
    ParteXml(const QByteArray& bytes, const QString& parte) : m_parte(parte), m_bytes(bytes) {
        m_memoria.setData(m_bytes);
        m_memoria.open(QIODevice::ReadOnly);
        m_xml.setDevice(&m_memoria);
    }

    QXmlStreamReader& xml() { return m_xml; }

    // The next token; false at the end of the part or on a damaged one (which
    // verificar() then reports). Throws ErroXlsx on a document type declaration.
    bool proximo() {
        const QXmlStreamReader::TokenType t = m_xml.readNext();
        if (t == QXmlStreamReader::DTD)
            throw ErroXlsx(QStringLiteral("a parte \"%1\" traz uma declaração de tipo de documento (DOCTYPE), "
                                          "recusada por segurança")
                               .arg(m_parte));
        return t != QXmlStreamReader::EndDocument && t != QXmlStreamReader::Invalid;
    }

    // Throws ErroXlsx when the part was damaged or passed a limit.
    void verificar() {
        if (!m_xml.hasError()) return;
        // A limit or a decompression failure shows up in the parser only as a
        // document that ends too soon: the device knows the real cause.
        if (m_entrada && !m_entrada->erro().isEmpty()) throw ErroXlsx(m_entrada->erro());
        throw ErroXlsx(QStringLiteral("a parte \"%1\" não é um XML válido (%2, linha %3)")
                           .arg(m_parte, m_xml.errorString(), QString::number(m_xml.lineNumber())));
    }

    // The text of a rich or plain string element (<si>, <is>) up to its end:
    // its own <t> or the <t> of its runs, without phonetic guides.
    QString texto_rico() {
        QString texto;
        int profundidade = 1;
        while (profundidade > 0 && proximo()) {
            if (m_xml.isStartElement()) {
                const QStringView n = m_xml.name();
                if (n == u"t") {
                    interno::acrescentar_texto_rico(texto,
                                                    m_xml.readElementText(QXmlStreamReader::IncludeChildElements));
                } else if (n == u"rPh") {
                    m_xml.skipCurrentElement();
                } else {
                    ++profundidade;
                }
            } else if (m_xml.isEndElement()) {
                --profundidade;
            }
        }
        return interno::concluir_texto_rico(std::move(texto));
    }

private:
    QString m_parte;
    std::unique_ptr<EntradaZip> m_entrada;
    QByteArray m_bytes;
    QBuffer m_memoria;
    QXmlStreamReader m_xml;
};

// The tokens of one <c> element, which the reader stands on, up to its end,
// handed to the sheet's builder. `v` is a buffer the caller keeps from cell to
// cell, so that reading a number allocates nothing.
bool ler_celula_xml(ParteXml& x, interno::MontadorAba& montador, QString& v) {
    QXmlStreamReader& xml = x.xml();
    interno::AtributosCelula atributos;
    int coluna = montador.proxima_coluna();
    for (const QXmlStreamAttribute& a : xml.attributes())
        interno::aplicar_atributo_celula(a.name(), a.value(), atributos, coluna);
    v.resize(0);
    QString inline_texto;
    bool tem_inline = false;
    int profundidade = 1;
    while (profundidade > 0 && x.proximo()) {
        if (xml.isStartElement()) {
            const QStringView n = xml.name();
            if (n == u"v") {
                // Text chunks up to the element's end; the schema allows
                // no children, and a damaged file's are passed over.
                for (int dentro = 1; dentro > 0 && x.proximo();) {
                    if (xml.isCharacters() && dentro == 1)
                        v += xml.text();
                    else if (xml.isStartElement())
                        ++dentro;
                    else if (xml.isEndElement())
                        --dentro;
                }
            } else if (n == u"is") {
                inline_texto = x.texto_rico();
                tem_inline = true;
            } else {
                xml.skipCurrentElement();  // the formula, extensions
            }
        } else if (xml.isEndElement()) {
            --profundidade;
        }
    }
    return montador.celula(atributos, coluna, v, tem_inline ? &inline_texto : nullptr);
}

// The sheet of a part through QXmlStreamReader: whatever the part holds.
Aba ler_aba_xml(ParteXml& x, const interno::ContextoAba& contexto, const QString& nome) {
    QXmlStreamReader& xml = x.xml();
    interno::MontadorAba montador(contexto, nome);
    bool em_dados = false;
    QString valor;
    bool parar = false;
    while (!parar && x.proximo()) {
        if (xml.isStartElement()) {
            const QStringView n = xml.name();
            if (!em_dados) {
                em_dados = n == u"sheetData";
                continue;
            }
            if (n == u"row") {
                montador.abrir_linha(xml.attributes().value(QStringLiteral("r")));
            } else if (n == u"c" && montador.linha_aberta()) {
                parar = !ler_celula_xml(x, montador, valor);
            }
        } else if (xml.isEndElement()) {
            const QStringView n = xml.name();
            if (n == u"row") {
                montador.fechar_linha();
            } else if (n == u"sheetData") {
                break;  // nothing after the cells is read
            }
        }
    }
    montador.fechar_linha();
    if (!parar) x.verificar();
    return montador.concluir();
}

}  // namespace

// --- what a sheet's tokens mean, for both tokenizers ---

namespace interno {

void aplicar_atributo_celula(QStringView nome, QStringView valor, AtributosCelula& atributos, int& coluna) {
    if (nome == u"t") {
        atributos.tipo = valor == u"s"           ? TipoValor::compartilhada
                         : valor == u"n"         ? TipoValor::numero
                         : valor == u"inlineStr" ? TipoValor::inline_
                         : valor == u"str"       ? TipoValor::formula
                         : valor == u"b"         ? TipoValor::booleano
                         : valor == u"e"         ? TipoValor::erro
                         : valor == u"d"         ? TipoValor::data
                                                 : TipoValor::numero;
    } else if (nome == u"s") {
        atributos.estilo = ler_inteiro(valor).value_or(0);
    } else if (nome == u"r") {
        if (const auto col = coluna_de_referencia(valor)) coluna = *col;
    }
}

void acrescentar_texto_rico(QString& texto, QStringView pedaco) {
    texto += pedaco;
    if (texto.size() > TEXTO_MAXIMO_CELULA) texto.truncate(TEXTO_MAXIMO_CELULA);
}

QString concluir_texto_rico(QString texto) {
    return cortar(desescapar(std::move(texto)));
}

MontadorAba::MontadorAba(const ContextoAba& contexto, const QString& nome) : m_contexto(contexto) {
    m_aba.nome = nome;
}

void MontadorAba::abrir_linha(QStringView r) {
    fechar_linha();
    int numero = 0;
    if (const auto n = ler_inteiro(r))
        if (*n >= 1 && *n <= LINHA_MAXIMA_PLANILHA) numero = *n;
    const int anterior = m_atual.numero;
    m_atual = Linha{};
    m_atual.numero = numero ? numero : anterior + 1;
    m_linha_aberta = true;
    m_coluna_anterior = -1;
    m_celulas_fora_de_ordem = false;
}

void MontadorAba::fechar_linha() {
    if (!m_linha_aberta) return;
    m_linha_aberta = false;
    if (m_atual.celulas.empty()) return;
    if (m_celulas_fora_de_ordem) {
        std::stable_sort(m_atual.celulas.begin(), m_atual.celulas.end(),
                         [](const Celula& a, const Celula& b) { return a.coluna < b.coluna; });
        // A repeated reference keeps its first cell.
        m_atual.celulas.erase(std::unique(m_atual.celulas.begin(), m_atual.celulas.end(),
                                          [](const Celula& a, const Celula& b) { return a.coluna == b.coluna; }),
                              m_atual.celulas.end());
    }
    if (!m_aba.linhas.empty() && m_aba.linhas.back().numero >= m_atual.numero) m_fora_de_ordem = true;
    m_aba.linhas.push_back(std::move(m_atual));
}

bool MontadorAba::celula(const AtributosCelula& atributos, int coluna, const QString& valor, QString* texto_inline) {
    Celula c = montar(atributos, coluna, valor, texto_inline);
    if (coluna <= m_coluna_anterior) m_celulas_fora_de_ordem = true;
    m_coluna_anterior = coluna;
    const OpcoesXlsx& opcoes = m_contexto.opcoes;
    if (m_atual.numero > opcoes.linhas_maximas) {
        if (c.tipo == TipoCelula::vazia) return true;
        m_aba.truncada = true;
        m_atual.celulas.clear();
        return false;
    }
    m_aba.ultima_linha = std::max(m_aba.ultima_linha, m_atual.numero);
    if (coluna >= opcoes.colunas_maximas) {
        if (c.tipo != TipoCelula::vazia) m_aba.colunas_cortadas = true;
        return true;
    }
    m_aba.colunas = std::max(m_aba.colunas, coluna + 1);
    if (c.tipo == TipoCelula::vazia) return true;
    if (++m_contexto.celulas > opcoes.celulas_maximas)
        throw ErroXlsx(QStringLiteral("a planilha tem mais de %1 células preenchidas -- grande demais para ler")
                           .arg(QLocale(QLocale::Portuguese, QLocale::Brazil).toString(opcoes.celulas_maximas)));
    m_atual.celulas.push_back(std::move(c));
    return true;
}

Celula MontadorAba::montar(const AtributosCelula& atributos, int coluna, const QString& v,
                           QString* texto_inline) const {
    const std::vector<QString>& strings = m_contexto.strings;
    const TipoValor t = atributos.tipo;
    Celula c;
    c.coluna = coluna;
    if (t == TipoValor::compartilhada) {
        const auto i = ler_inteiro(v);
        if (i && *i >= 0 && size_t(*i) < strings.size() && !strings[size_t(*i)].isEmpty()) {
            c.tipo = TipoCelula::texto;
            c.texto = strings[size_t(*i)];
        }
    } else if (t == TipoValor::inline_ || texto_inline) {
        QString s = texto_inline ? std::move(*texto_inline) : cortar(desescapar(v));
        if (!s.isEmpty()) {
            c.tipo = TipoCelula::texto;
            c.texto = std::move(s);
        }
    } else if (t == TipoValor::formula) {
        if (!v.isEmpty()) {
            c.tipo = TipoCelula::texto;
            c.texto = cortar(desescapar(v));
        }
    } else if (t == TipoValor::booleano) {
        if (!v.trimmed().isEmpty()) {
            c.tipo = TipoCelula::booleano;
            c.numero = eh_verdadeiro(QStringView(v).trimmed()) ? 1 : 0;
        }
    } else if (t == TipoValor::erro) {
        if (!v.isEmpty()) {
            c.tipo = TipoCelula::erro;
            c.texto = cortar(v);
        }
    } else if (t == TipoValor::data) {
        const QString iso = v.trimmed();
        const QDateTime dt = QDateTime::fromString(iso, Qt::ISODate);
        const QDate d = dt.isValid() ? dt.date() : QDate::fromString(iso, Qt::ISODate);
        if (d.isValid()) {
            const QTime h = dt.isValid() ? dt.time() : QTime(0, 0);
            c.numero = double(dia_zero().daysTo(d)) + h.msecsSinceStartOfDay() / 86400000.0;
            c.tipo = h == QTime(0, 0) ? TipoCelula::data : TipoCelula::data_hora;
        } else if (!iso.isEmpty()) {
            c.tipo = TipoCelula::texto;
            c.texto = cortar(iso);
        }
    } else if (!v.isEmpty()) {
        if (const auto n = ler_numero(v)) {
            c.tipo = TipoCelula::numero;
            c.numero = *n;
            const std::vector<TipoCelula>& tipos = m_contexto.tipos_estilo;
            const int estilo = atributos.estilo;
            const TipoCelula formato =
                estilo >= 0 && size_t(estilo) < tipos.size() ? tipos[size_t(estilo)] : TipoCelula::numero;
            if (formato != TipoCelula::numero)
                if (const auto dias = dias_desde_1899_de_serial(*n, m_contexto.data_1904)) {
                    c.tipo = formato;
                    c.numero = *dias;
                }
        } else if (!v.trimmed().isEmpty()) {
            c.tipo = TipoCelula::texto;
            c.texto = cortar(v.trimmed());
        }
    }
    return c;
}

Aba MontadorAba::concluir() {
    fechar_linha();
    if (m_fora_de_ordem)
        std::stable_sort(m_aba.linhas.begin(), m_aba.linhas.end(),
                         [](const Linha& a, const Linha& b) { return a.numero < b.numero; });
    return std::move(m_aba);
}

Aba ler_aba_de_bytes(const QByteArray& xml, const ContextoAba& contexto, const QString& nome, const QString& parte,
                     bool tentar_rapido, bool* rapido_manteve) {
    if (rapido_manteve) *rapido_manteve = false;
    if (tentar_rapido)
        if (std::optional<Aba> aba = ler_aba_rapido(xml, contexto, nome)) {
            if (rapido_manteve) *rapido_manteve = true;
            return std::move(*aba);
        }
    ParteXml x(xml, parte);
    return ler_aba_xml(x, contexto, nome);
}

}  // namespace interno

struct LeitorXlsx::Dados {
    OpcoesXlsx opcoes;
    std::unique_ptr<LeitorZip> zip;
    struct InfoAba {
        QString nome;
        QString parte;
    };
    std::vector<InfoAba> abas;
    bool data_1904 = false;
    QString parte_strings;
    QString parte_estilos;
    bool auxiliares_lidos = false;
    std::vector<QString> strings;
    std::vector<TipoCelula> tipos_estilo;  // by cellXfs index
    qint64 celulas = 0;

    // A part by name; part names are case-insensitive in the package format,
    // and some writers spell them differently from their relationships.
    QString achar_parte(const QString& nome) const {
        if (zip->contem(nome)) return nome;
        for (const EntradaInfo& e : zip->entradas())
            if (e.nome.compare(nome, Qt::CaseInsensitive) == 0) return e.nome;
        return {};
    }

    QHash<QString, Relacao> ler_relacoes(const QString& parte) {
        QHash<QString, Relacao> r;
        const QString nome = achar_parte(rels_de(parte));
        if (nome.isEmpty()) return r;
        const QString base = pasta_de(parte);
        ParteXml x(*zip, nome);
        while (x.proximo()) {
            QXmlStreamReader& xml = x.xml();
            if (!xml.isStartElement() || xml.name() != u"Relationship") continue;
            const QXmlStreamAttributes a = xml.attributes();
            if (a.value(QStringLiteral("TargetMode")).compare(u"External", Qt::CaseInsensitive) == 0) continue;
            const QString tipo = a.value(QStringLiteral("Type")).toString();
            r.insert(a.value(QStringLiteral("Id")).toString(),
                     Relacao{tipo.mid(tipo.lastIndexOf(u'/') + 1),
                             resolver_parte(base, a.value(QStringLiteral("Target")).toString())});
        }
        x.verificar();
        return r;
    }

    QString parte_principal() {
        const QString rels = achar_parte(QStringLiteral("_rels/.rels"));
        if (!rels.isEmpty()) {
            for (const Relacao& r : ler_relacoes(QString()))
                if (r.tipo == QStringLiteral("officeDocument")) {
                    const QString p = achar_parte(r.alvo);
                    if (!p.isEmpty()) return p;
                }
        }
        return achar_parte(QStringLiteral("xl/workbook.xml"));
    }

    void ler_pasta_de_trabalho() {
        const QString principal = parte_principal();
        if (principal.isEmpty())
            throw ErroXlsx(QStringLiteral("não encontrei a pasta de trabalho (xl/workbook.xml) dentro do arquivo"));
        const QHash<QString, Relacao> rel = ler_relacoes(principal);
        for (const Relacao& r : rel) {
            if (r.tipo == QStringLiteral("sharedStrings")) parte_strings = achar_parte(r.alvo);
            if (r.tipo == QStringLiteral("styles")) parte_estilos = achar_parte(r.alvo);
        }
        if (parte_strings.isEmpty())
            parte_strings = achar_parte(pasta_de(principal) + QStringLiteral("sharedStrings.xml"));
        if (parte_estilos.isEmpty()) parte_estilos = achar_parte(pasta_de(principal) + QStringLiteral("styles.xml"));

        ParteXml x(*zip, principal);
        QXmlStreamReader& xml = x.xml();
        int posicao = 0;
        while (x.proximo()) {
            if (!xml.isStartElement()) continue;
            const QStringView n = xml.name();
            if (n == u"workbookPr") {
                data_1904 = eh_verdadeiro(xml.attributes().value(QStringLiteral("date1904")));
            } else if (n == u"sheet") {
                ++posicao;
                QString nome;
                QString id;
                for (const QXmlStreamAttribute& a : xml.attributes()) {
                    if (a.name() == u"name" && a.namespaceUri().isEmpty()) nome = a.value().toString();
                    // The relationship id is r:id, in the relationships namespace.
                    if (a.name() == u"id" && !a.namespaceUri().isEmpty()) id = a.value().toString();
                }
                const auto r = rel.constFind(id);
                QString parte;
                if (r != rel.constEnd()) {
                    if (r->tipo != QStringLiteral("worksheet")) continue;  // chart, dialog and macro sheets
                    parte = r->alvo;
                } else {
                    // Without its relationship the sheet is where writers put it.
                    parte = pasta_de(principal) + QStringLiteral("worksheets/sheet%1.xml").arg(posicao);
                }
                abas.push_back({nome, parte});
            }
        }
        x.verificar();
    }

    void ler_estilos() {
        if (parte_estilos.isEmpty()) return;
        ParteXml x(*zip, parte_estilos);
        QXmlStreamReader& xml = x.xml();
        QHash<int, QString> codigos;
        bool em_xfs = false;
        while (x.proximo()) {
            if (xml.isStartElement()) {
                const QStringView n = xml.name();
                if (n == u"numFmt") {
                    const QXmlStreamAttributes a = xml.attributes();
                    if (const auto id = ler_inteiro(a.value(QStringLiteral("numFmtId"))))
                        codigos.insert(*id, a.value(QStringLiteral("formatCode")).toString());
                } else if (n == u"cellXfs") {
                    em_xfs = true;
                } else if (n == u"xf" && em_xfs) {
                    const int id = ler_inteiro(xml.attributes().value(QStringLiteral("numFmtId"))).value_or(0);
                    tipos_estilo.push_back(tipo_formato_numero(id, codigos.value(id)));
                }
            } else if (xml.isEndElement() && xml.name() == u"cellXfs") {
                em_xfs = false;
            }
        }
        x.verificar();
    }

    void ler_strings() {
        if (parte_strings.isEmpty()) return;
        ParteXml x(*zip, parte_strings);
        QXmlStreamReader& xml = x.xml();
        while (x.proximo()) {
            if (!xml.isStartElement() || xml.name() != u"si") continue;
            if (qint64(strings.size()) >= opcoes.celulas_maximas)
                throw ErroXlsx(
                    QStringLiteral("a planilha tem textos demais (mais de %1) -- grande demais para ler")
                        .arg(QLocale(QLocale::Portuguese, QLocale::Brazil).toString(opcoes.celulas_maximas)));
            strings.push_back(x.texto_rico());
        }
        x.verificar();
    }

    void ler_auxiliares() {
        if (auxiliares_lidos) return;
        ler_estilos();
        ler_strings();
        auxiliares_lidos = true;
    }

    // The bytes of a sheet part when it is small enough to hold whole for
    // the fast scanner and reads whole; nullopt otherwise.
    std::optional<QByteArray> ler_inteira(const QString& parte) {
        const std::optional<int> i = zip->indice(parte);
        if (!i || zip->entradas()[size_t(*i)].tamanho_declarado > interno::ABA_RAPIDA_MAXIMO_BYTES) return std::nullopt;
        try {
            return zip->ler(parte);
        } catch (const ErroZip&) {
            // Not lost: the streaming read that follows meets the same failure
            // (a limit, a damaged stream) and reports it as it always has,
            // unless the cells end before the damaged bytes.
            return std::nullopt;
        }
    }

    Aba ler_aba(int indice) {
        if (indice < 0 || size_t(indice) >= abas.size())
            throw ErroXlsx(QStringLiteral("a aba de número %1 não existe").arg(indice + 1));
        ler_auxiliares();
        const InfoAba& info = abas[size_t(indice)];
        const QString parte = achar_parte(info.parte);
        if (parte.isEmpty())
            throw ErroXlsx(
                QStringLiteral("o conteúdo da aba \"%1\" (%2) não existe no arquivo").arg(info.nome, info.parte));
        const interno::ContextoAba contexto{strings, tipos_estilo, data_1904, opcoes, celulas};
        if (const std::optional<QByteArray> bytes = ler_inteira(parte))
            return interno::ler_aba_de_bytes(*bytes, contexto, info.nome, parte, true);
        ParteXml x(*zip, parte);
        return ler_aba_xml(x, contexto, info.nome);
    }
};

LeitorXlsx::LeitorXlsx(const QString& caminho, const OpcoesXlsx& opcoes) : m(new Dados) {
    m->opcoes = opcoes;
    try {
        m->zip = std::make_unique<LeitorZip>(caminho, opcoes.zip);
    } catch (const ErroZip& e) {
        throw ErroXlsx(e.mensagem());
    }
    m->ler_pasta_de_trabalho();
}

LeitorXlsx::~LeitorXlsx() = default;

QStringList LeitorXlsx::nomes_abas() const {
    QStringList nomes;
    for (const Dados::InfoAba& a : m->abas) nomes << a.nome;
    return nomes;
}

bool LeitorXlsx::data_1904() const {
    return m->data_1904;
}

Aba LeitorXlsx::ler_aba(int indice) {
    return m->ler_aba(indice);
}

Planilha LeitorXlsx::ler_tudo() {
    Planilha p;
    p.data_1904 = m->data_1904;
    for (int i = 0; i < int(m->abas.size()); ++i) p.abas.push_back(m->ler_aba(i));
    return p;
}

Planilha ler_xlsx(const QString& caminho, const OpcoesXlsx& opcoes) {
    return LeitorXlsx(caminho, opcoes).ler_tudo();
}

}  // namespace ourivel::importadores
