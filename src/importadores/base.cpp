#include "importadores/base.h"

#include "common/csv.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <zip.h>

#include <algorithm>
#include <charconv>
#include <memory>

namespace ourivel::importadores {

namespace {

QString mensagem_zip(int codigo) {
    zip_error_t erro;
    zip_error_init_with_code(&erro, codigo);
    const QString texto = QString::fromUtf8(zip_error_strerror(&erro));
    zip_error_fini(&erro);
    return texto;
}

// Printable in the sense of the key's clean-up: everything but controls (the
// tab excepted), format characters, surrogates, private use, unassigned code
// points and separators other than the plain space.
bool imprimivel(char32_t c) {
    if (c == U'\t' || c == U' ') return true;
    switch (QChar::category(c)) {
        case QChar::Other_Control:
        case QChar::Other_Format:
        case QChar::Other_Surrogate:
        case QChar::Other_PrivateUse:
        case QChar::Other_NotAssigned:
        case QChar::Separator_Line:
        case QChar::Separator_Paragraph:
        case QChar::Separator_Space:
            return false;
        default:
            return true;
    }
}

// The characters that, removed, would glue two words together: the shown text
// turns them into a space instead.
bool separador(char32_t c) {
    if (c == U'\t' || c == U' ') return false;
    switch (QChar::category(c)) {
        case QChar::Separator_Line:
        case QChar::Separator_Paragraph:
        case QChar::Separator_Space:
            return true;
        case QChar::Other_Control:
            return QChar::isSpace(c);
        default:
            return false;
    }
}

void acrescentar(QString& s, char32_t c) {
    if (QChar::requiresSurrogates(c)) {
        s += QChar(QChar::highSurrogate(c));
        s += QChar(QChar::lowSurrogate(c));
    } else {
        s += QChar(char16_t(c));
    }
}

// Code points of a text; a lone surrogate comes back as itself, so the
// printable test removes it.
template <typename F>
void por_ponto_de_codigo(const QString& s, F&& f) {
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        if (c.isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate()) {
            f(QChar::surrogateToUcs4(c, s[i + 1]));
            ++i;
        } else {
            f(char32_t(c.unicode()));
        }
    }
}

// "-", optional blanks, then only digits, points and commas: a negative amount,
// which needs no protection from being read as a formula.
bool numero_negativo(const QString& s) {
    if (!s.startsWith(u'-')) return false;
    qsizetype i = 1;
    while (i < s.size() && s[i].isSpace()) ++i;
    if (i == s.size()) return false;
    for (; i < s.size(); ++i)
        if (!eh_digito(s[i]) && s[i] != u'.' && s[i] != u',') return false;
    return true;
}

// Trimming, the formula apostrophe and the cut, the same for both forms.
QString finalizar(QString s, int max_len) {
    s = s.trimmed();
    if (!s.isEmpty()) {
        const QChar c = s[0];
        if ((c == u'=' || c == u'+' || c == u'-' || c == u'@') && !numero_negativo(s)) s.prepend(u'\'');
    }
    return cortar_caracteres(s, max_len);
}

QString texto_de(const QVariant& valor) {
    if (valor.isNull() || !valor.isValid()) return QString();
    return valor.toString();
}

}  // namespace

Lancamento completar_lancamento(Lancamento l, const QString& descricao_chave) {
    const QString& descricao = descricao_chave.isEmpty() ? l.descricao : descricao_chave;
    if (l.origem_import_id.isEmpty())
        l.origem_import_id = gerar_origem_import_id(l.fonte, l.cartao_nome, descricao, l.data, l.valor, l.parcela_atual,
                                                    l.parcelas_total);
    if (l.grupo_parcelamento.isEmpty() && l.parcelado)
        l.grupo_parcelamento = gerar_grupo_parcelamento_estavel(l.fonte, l.cartao_nome, descricao, l.parcelas_total);
    return l;
}

QString extensao_de(const QString& caminho) {
    const QString nome = QFileInfo(caminho).fileName();
    const qsizetype ponto = nome.lastIndexOf(u'.');
    return ponto < 0 ? QString() : nome.mid(ponto);
}

void validar_arquivo_generico(const QString& caminho, const QStringList& extensoes_permitidas) {
    const QFileInfo info(caminho);
    if (caminho.isEmpty() || !info.isFile()) throw ArquivoInvalido(QStringLiteral("Arquivo não encontrado."));
    const QString ext = extensao_de(caminho);
    if (!extensoes_permitidas.contains(ext.toLower())) {
        QStringList lista = extensoes_permitidas;
        lista.sort();
        throw ArquivoInvalido(QStringLiteral("Extensão '%1' não é aceita para este tipo de importação (esperado: %2).")
                                  .arg(ext, lista.join(QStringLiteral(", "))));
    }
    if (info.size() > TAMANHO_MAXIMO_BYTES) {
        // Written with a decimal comma, as every number the user reads.
        const QString mb = QString::number(double(info.size()) / 1048576.0, 'f', 1).replace(u'.', u',');
        throw ArquivoInvalido(QStringLiteral("Arquivo tem %1 MB, acima do limite de %2 MB para importação de fatura. "
                                             "Se isso for esperado, avise antes de forçar.")
                                  .arg(mb)
                                  .arg(TAMANHO_MAXIMO_MB));
    }
}

std::optional<QByteArray> ler_inicio_para_deteccao(const QString& caminho, const QStringList& extensoes,
                                                   qint64 maximo) {
    if (caminho.isEmpty() || !extensoes.contains(extensao_de(caminho).toLower())) return std::nullopt;
    const QFileInfo info(caminho);
    // A regular file only: a pipe or a device would block or never end.
    if (!info.isFile() || info.size() > TAMANHO_MAXIMO_BYTES) return std::nullopt;
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    QByteArray bytes = f.read(maximo);
    if (bytes.isNull() && f.error() != QFileDevice::NoError) return std::nullopt;
    return bytes;
}

QByteArray ler_arquivo(const QString& caminho) {
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly))
        throw ArquivoInvalido(QStringLiteral("Não consegui ler o arquivo: %1").arg(f.errorString()));
    // Bounded even when the file grew after its size was checked.
    QByteArray bytes = f.read(TAMANHO_MAXIMO_BYTES + 1);
    if (f.error() != QFileDevice::NoError)
        throw ArquivoInvalido(QStringLiteral("Não consegui ler o arquivo: %1").arg(f.errorString()));
    if (bytes.size() > TAMANHO_MAXIMO_BYTES) validar_arquivo_generico(caminho, {extensao_de(caminho).toLower()});
    return bytes;
}

QString ler_texto(const QString& caminho, bool latin1_se_invalido) {
    const QByteArray bytes = ler_arquivo(caminho);
    if (latin1_se_invalido) return csv::decodificar_utf8_ou_latin1(bytes);
    try {
        return csv::decodificar_utf8(bytes);
    } catch (const ErroConversao& e) {
        throw ArquivoInvalido(QStringLiteral("Não consegui ler o arquivo como texto (encoding): %1").arg(e.mensagem()));
    }
}

namespace {

// The start of a file as text: a character cut by the end of the bytes read is
// dropped, so only bytes that are really invalid make UTF-8 fail.
std::optional<QString> inicio_como_texto(const QString& caminho, const QStringList& extensoes,
                                         bool latin1_se_invalido) {
    const std::optional<QByteArray> bytes = ler_inicio_para_deteccao(caminho, extensoes);
    if (!bytes) return std::nullopt;
    std::optional<QString> texto = csv::decodificar_inicio_utf8(*bytes);
    if (!texto && latin1_se_invalido) texto = csv::decodificar_utf8_ou_latin1(*bytes);
    return texto;
}

}  // namespace

std::optional<QString> primeira_linha_para_deteccao(const QString& caminho, const QStringList& extensoes) {
    std::optional<QString> texto = inicio_como_texto(caminho, extensoes, false);
    if (!texto) return std::nullopt;
    const auto fim = std::find_if(texto->cbegin(), texto->cend(), [](QChar c) { return c == u'\r' || c == u'\n'; });
    return texto->left(fim - texto->cbegin());
}

std::optional<QStringList> primeiro_registro_para_deteccao(const QString& caminho, const QStringList& extensoes,
                                                           QChar delimitador, bool latin1_se_invalido) {
    const std::optional<QString> texto = inicio_como_texto(caminho, extensoes, latin1_se_invalido);
    if (!texto) return std::nullopt;
    csv::LeitorCsv leitor(*texto, delimitador);
    QStringList campos;
    if (!leitor.proxima(campos)) return std::nullopt;
    return campos;
}

void validar_zip_seguro(const QString& caminho) {
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly))
        throw ArquivoInvalido(QStringLiteral("Não consegui ler o arquivo: %1").arg(f.errorString()));
    const QByteArray inicio = f.read(4);
    if (f.error() != QFileDevice::NoError)
        throw ArquivoInvalido(QStringLiteral("Não consegui ler o arquivo: %1").arg(f.errorString()));
    f.close();
    if (!inicio.startsWith("PK"))
        throw ArquivoInvalido(QStringLiteral("Arquivo não é um .xlsx válido (não é um zip OOXML)."));

    int codigo = 0;
    std::unique_ptr<zip_t, decltype(&zip_discard)> zip(
        zip_open(QFile::encodeName(caminho).constData(), ZIP_RDONLY, &codigo), &zip_discard);
    if (!zip)
        throw ArquivoInvalido(QStringLiteral("Arquivo .xlsx corrompido ou inválido: %1").arg(mensagem_zip(codigo)));
    const zip_int64_t entradas = zip_get_num_entries(zip.get(), 0);
    quint64 total = 0;
    for (zip_int64_t i = 0; i < entradas; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(zip.get(), zip_uint64_t(i), 0, &st) != 0)
            throw ArquivoInvalido(QStringLiteral("Arquivo .xlsx corrompido ou inválido: %1")
                                      .arg(QString::fromUtf8(zip_strerror(zip.get()))));
        const QString nome = (st.valid & ZIP_STAT_NAME) ? QString::fromUtf8(st.name).toLower() : QString();
        if (nome.endsWith(QStringLiteral(".bin")) && nome.contains(QStringLiteral("vba")))
            throw ArquivoInvalido(
                QStringLiteral("Este arquivo parece ter macro (VBA) embutida -- importação de planilha com macro "
                               "não é permitida."));
        if (st.valid & ZIP_STAT_SIZE) total += st.size;
        if (total > quint64(XLSX_DESCOMPRIMIDO_MAXIMO_BYTES))
            throw ArquivoInvalido(
                QStringLiteral("Arquivo descomprime para um tamanho suspeito de grande -- recusado por segurança "
                               "(possível zip bomb)."));
    }
}

QString cortar_caracteres(const QString& s, int max_len) {
    if (max_len < 0) max_len = 0;
    qsizetype pontos = 0;
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (pontos == max_len) return s.left(i);
        if (s[i].isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate()) ++i;
        ++pontos;
    }
    return s;
}

TextoSanitizado sanitizar(const QVariant& valor, int max_len) {
    const QString bruto = texto_de(valor);
    QString chave;
    QString texto;
    chave.reserve(bruto.size());
    texto.reserve(bruto.size());
    // A run of blanks that holds at least one separator becomes one space in the
    // shown text; plain spaces alone are kept as they are.
    QString brancos;
    bool run_com_separador = false;
    auto fechar_brancos = [&] {
        if (run_com_separador)
            texto += u' ';
        else
            texto += brancos;
        brancos.clear();
        run_com_separador = false;
    };
    por_ponto_de_codigo(bruto, [&](char32_t c) {
        if (c == U' ' || separador(c)) {
            if (c == U' ') {
                chave += u' ';
                brancos += u' ';
            } else {
                run_com_separador = true;
            }
            return;
        }
        if (!imprimivel(c)) return;
        fechar_brancos();
        acrescentar(chave, c);
        acrescentar(texto, c);
    });
    fechar_brancos();
    return {finalizar(texto, max_len), finalizar(chave, max_len)};
}

QString sanitizar_texto(const QVariant& valor, int max_len) {
    return sanitizar(valor, max_len).texto;
}

bool eh_ultimos_digitos_validos(const QVariant& texto) {
    const QString s = texto_de(texto).trimmed();
    return s.size() == 4 && std::all_of(s.begin(), s.end(), eh_digito);
}

std::optional<double> ler_decimal_simples(const QString& texto) {
    if (texto.isEmpty() || texto.size() > 400) return std::nullopt;
    std::string ascii;
    ascii.reserve(texto.size() + 1);
    bool ponto = false;
    bool digito = false;
    for (const QChar c : texto) {
        if (eh_digito(c)) {
            digito = true;
        } else if (c == u'.' && !ponto) {
            ponto = true;
        } else {
            return std::nullopt;
        }
        ascii += char(c.unicode());
    }
    if (!digito) return std::nullopt;
    if (ascii.front() == '.') ascii.insert(ascii.begin(), '0');
    double v = 0.0;
    const auto [fim, erro] = std::from_chars(ascii.data(), ascii.data() + ascii.size(), v, std::chars_format::fixed);
    if (erro != std::errc() || fim != ascii.data() + ascii.size()) return std::nullopt;
    return v;
}

std::optional<double> ler_valor_brl(const QString& bruto) {
    QString s = bruto.trimmed();
    s.remove(QStringLiteral("R$"));
    s.removeIf([](QChar c) { return c.isSpace(); });
    if (s.isEmpty()) return 0.0;
    const bool negativo = s.startsWith(u'-');
    qsizetype i = 0;
    while (i < s.size() && s[i] == u'-') ++i;
    if (i < s.size() && s[i] == u'+') ++i;
    s = s.mid(i);
    if (s.contains(u',') && s.contains(u'.')) {
        s.remove(u'.');
        s.replace(u',', u'.');
    } else {
        s.replace(u',', u'.');
    }
    const std::optional<double> v = ler_decimal_simples(s);
    if (!v) return std::nullopt;
    return negativo ? -*v : *v;
}

double parse_valor_brl(const QVariant& texto) {
    if (texto.isNull() || !texto.isValid()) return 0.0;
    switch (texto.typeId()) {
        case QMetaType::Double:
        case QMetaType::Float:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Bool:
            return texto.toDouble();
        default:
            return ler_valor_brl(texto.toString()).value_or(0.0);
    }
}

QString sha256_hex(const QString& texto, int tamanho) {
    return QString::fromLatin1(QCryptographicHash::hash(texto.toUtf8(), QCryptographicHash::Sha256).toHex())
        .left(tamanho);
}

namespace {

QString parte_chave(const QString& s) {
    return s.trimmed().toLower();
}

QString valor_com_duas_casas(double valor) {
    // Correctly rounded and locale-free, with the sign of a negative zero kept,
    // as the keys of earlier imports were written.
    char buf[400];
    const auto r = std::to_chars(buf, buf + sizeof buf, valor, std::chars_format::fixed, 2);
    return QString::fromLatin1(buf, r.ptr - buf);
}

}  // namespace

QString gerar_origem_import_id(const QString& fonte, const QString& cartao_nome, const QString& descricao,
                               const QString& data, double valor, int parcela_atual, int parcelas_total) {
    const QStringList partes = {
        parte_chave(fonte),          parte_chave(cartao_nome),       descricao.toLower().simplified(), data,
        valor_com_duas_casas(valor), QString::number(parcela_atual), QString::number(parcelas_total)};
    return sha256_hex(partes.join(u'|'), 24);
}

QString gerar_grupo_parcelamento_estavel(const QString& fonte, const QString& cartao_nome, const QString& descricao,
                                         int parcelas_total) {
    const QStringList partes = {parte_chave(fonte), parte_chave(cartao_nome), descricao.toLower().simplified(),
                                QString::number(parcelas_total)};
    return sha256_hex(partes.join(u'|'), 12);
}

Parcela extrair_parcela(const QString& titulo) {
    static const QRegularExpression sufixo(
        QStringLiteral("\\s*[-\\x{2013}|]\\s*(?:parcela\\s+|parc\\.?\\s*|p\\.?\\s*)?([0-9]{1,3})\\s*(?:/|\\s+de\\s+)"
                       "\\s*([0-9]{1,3})\\s*\\z"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    const QString t = titulo.trimmed();
    const QRegularExpressionMatch m = sufixo.match(t);
    if (!m.hasMatch()) return {t, 1, 1};
    const int atual = m.captured(1).toInt();
    const int total = m.captured(2).toInt();
    if (total < 2 || atual < 1 || atual > total) return {t, 1, 1};
    QString limpo = t.left(m.capturedStart(0));
    auto aparar = [](QChar c) { return c == u' ' || c == u'-' || c == QChar(0x2013) || c == u'|'; };
    qsizetype ini = 0;
    qsizetype fim = limpo.size();
    while (ini < fim && aparar(limpo[ini])) ++ini;
    while (fim > ini && aparar(limpo[fim - 1])) --fim;
    limpo = limpo.mid(ini, fim - ini);
    if (limpo.isEmpty()) limpo = t;
    return {limpo, atual, total};
}

QString normalizar(const QVariant& valor, bool colapsar_espacos) {
    const QString decomposto = texto_de(valor).normalized(QString::NormalizationForm_KD);
    QString s;
    s.reserve(decomposto.size());
    for (const QChar c : decomposto)
        if (c.combiningClass() == 0 && c.category() != QChar::Mark_NonSpacing) s += c;
    s = colapsar_espacos ? s.simplified() : s.trimmed();
    return s.toLower();
}

QString data_iso_valida(int ano, int mes, int dia) {
    if (ano < 1 || ano > 9999) return QString();
    const QDate d(ano, mes, dia);
    if (!d.isValid()) return QString();
    return QStringLiteral("%1-%2-%3")
        .arg(ano, 4, 10, QLatin1Char('0'))
        .arg(mes, 2, 10, QLatin1Char('0'))
        .arg(dia, 2, 10, QLatin1Char('0'));
}

bool tem_forma_iso(const QString& t) {
    if (t.size() != 10 || t[4] != u'-' || t[7] != u'-') return false;
    for (int i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (!eh_digito(t[i])) return false;
    return true;
}

QHash<QString, qsizetype> mapear_colunas(const QStringList& cabecalho,
                                         const std::function<QString(const QString&)>& nome) {
    QHash<QString, qsizetype> colunas;
    for (qsizetype i = 0; i < cabecalho.size(); ++i) colunas.insert(nome(cabecalho[i]), i);
    return colunas;
}

qsizetype primeiro_registro_com_campos(const std::vector<QStringList>& linhas) {
    for (size_t i = 0; i < linhas.size(); ++i)
        if (!linhas[i].isEmpty()) return qsizetype(i);
    return -1;
}

}  // namespace ourivel::importadores
