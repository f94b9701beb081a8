/*
 * Imports transactions from a CSV or XLSX table whose column names and order are not fixed. The
 * first rows are searched for a header by matching synonyms; the table is then walked twice
 * through the Linhas interface, once to learn how each amount column writes decimals and once to
 * build the transactions. A field the header lacks has column -1, which cell reads turn into an
 * empty value, so later steps can ask for it freely. In the second walk the normalised description
 * drives the summary check and the keyword rules, while a sanitised copy supplies the stored text.
 * Rows with no readable date or amount are skipped, and the result carries warnings about the file
 * as a whole.
 */
#include "importadores/generico_tabela.h"

#include "common/csv.h"
#include "importadores/leitor_xlsx.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <string_view>

namespace ourivel::importadores::generico_tabela {

namespace {

// The names must be written as normalised headers are (lower case, no accents), because
// _casar_coluna compares them directly. campo is the key under which _achar_cabecalho stores the
// column.
struct Sinonimos {
    const char* campo;
    QStringList nomes;
};

// Order counts in the substring search of _casar_coluna, where the first field with a hit wins:
// "valor do lancamento" contains a name of both valor and descricao, and becomes valor because
// that entry comes first.
const std::vector<Sinonimos>& sinonimos() {
    static const std::vector<Sinonimos> tabela = {
        {"data",
         {"data", "date", "dia", "data lancamento", "data do lancamento", "data lanc", "data movimento",
          "data da movimentacao", "data compra", "data da compra", "data transacao", "data da transacao", "competencia",
          "data operacao"}},
        {"valor",
         {"valor", "amount", "value", "quantia", "montante", "valor r$", "valor (r$)", "valor lancamento",
          "valor da transacao", "vlr", "valor total"}},
        {"descricao",
         {"descricao", "description", "title", "titulo", "historico", "historico da conta", "lancamento",
          "estabelecimento", "detalhe", "detalhes", "memo", "observacao", "descricao do lancamento", "nome"}},
        {"debito", {"debito", "debit", "saida", "saidas", "valor debito", "pagamentos"}},
        {"credito", {"credito", "credit", "entrada", "entradas", "valor credito", "recebimentos"}},
        {"identificador", {"identificador", "id", "id transacao", "codigo", "documento", "nsu", "autenticacao"}},
        {"parcela", {"parcela", "parcelas", "installment", "parcelamento"}},
        {"cartao", {"cartao", "cartao final", "final do cartao", "final", "card", "ultimos digitos"}},
    };
    return tabela;
}

// With Unicode properties on, \b and \s in the patterns follow Unicode, so an accented letter
// counts as part of a word instead of ending it.
QRegularExpression regex(const char* padrao) {
    return QRegularExpression(QString::fromUtf8(padrao), QRegularExpression::CaseInsensitiveOption |
                                                             QRegularExpression::UseUnicodePropertiesOption);
}

// The keyword rules run on the normalised description as bytes: ASCII kept,
// other letters and digits as "a" (still word characters), anything else as a
// space.
std::string para_regras(const QString& normalizada) {
    // The result has one byte per QChar, so it is as long as the input and any character not
    // written as a letter already reads as a gap between words.
    std::string r(size_t(normalizada.size()), ' ');
    for (qsizetype i = 0; i < normalizada.size(); ++i) {
        const QChar c = normalizada[i];
        r[size_t(i)] = c.unicode() < 0x80 ? char(c.unicode()) : (c.isLetterOrNumber() ? 'a' : ' ');
    }
    return r;
}

// Word characters for the keyword rules' word boundaries.
bool letra(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

bool contem(std::string_view t, std::string_view s) {
    return t.find(s) != std::string_view::npos;
}

// `s` at a word start (`inicio`) and/or a word end (`fim`), anywhere in `t`;
// the position after the first such occurrence, or npos.
size_t achar(std::string_view t, std::string_view s, bool inicio, bool fim, size_t de = 0) {
    // A rejected hit moves the search on by one character rather than ending it. With "compra"
    // wanted at a word end in "compras compra", the first hit is followed by "s" and skipped, and
    // the second, at 8, returns 14.
    for (size_t p = t.find(s, de); p != std::string_view::npos; p = t.find(s, p + 1)) {
        const size_t depois = p + s.size();
        if (inicio && p > 0 && letra(t[p - 1])) continue;
        if (fim && depois < t.size() && letra(t[depois])) continue;
        return depois;
    }
    return std::string_view::npos;
}

bool palavra(std::string_view t, std::string_view s) {
    return achar(t, s, true, true) != std::string_view::npos;
}

// The word `w` and then, after nothing but non-word characters, `seguinte`.
bool palavra_seguida_de(std::string_view t, std::string_view w, std::string_view seguinte) {
    // Each round resumes after the previous occurrence, so "pix pix enviado" still matches: the
    // first "pix" is followed by another "pix", the second by "enviado".
    for (size_t p = achar(t, w, true, true); p != std::string_view::npos; p = achar(t, w, true, true, p)) {
        size_t q = p;
        while (q < t.size() && !letra(t[q])) ++q;
        // seguinte is compared as a prefix, which lets one stem such as "enviad" cover both
        // "enviado" and "enviada".
        if (t.substr(q).starts_with(seguinte)) return true;
    }
    return false;
}

bool algum(std::string_view t, std::initializer_list<std::string_view> partes) {
    return std::any_of(partes.begin(), partes.end(), [&](std::string_view p) { return contem(t, p); });
}

// casa is a plain function pointer, so the rule lambdas cannot capture anything. tipo is a
// reference and must name a string that outlives the static table. importar uses pago for expenses
// alone.
struct PalavraChave {
    bool (*casa)(std::string_view);
    const char* categoria;
    const QString& tipo;
    bool pago;
};

// Tried in order on the normalised description (lower case, accents removed,
// one space between words); the first rule that holds classifies.
const std::vector<PalavraChave>& palavras_chave() {
    using V = std::string_view;
    using L = std::string_view;
    // Specific rules have to stand above the general ones they overlap with. "compra no debito"
    // and "estorno de compra" would otherwise end in the plain "compra" rule at the bottom, so a
    // new rule needs checking against those above and below it.
    static const std::vector<PalavraChave> tabela = {
        {[](V t) { return contem(t, L("compra no debito")); }, "Compra no débito", TIPO_DESPESA, true},
        {[](V t) { return contem(t, L("debito automatico")); }, "Débito automático", TIPO_DESPESA, true},
        {[](V t) { return contem(t, L("debito em conta")); }, "Débito em conta", TIPO_DESPESA, true},
        {[](V t) {
             return palavra_seguida_de(t, L("pix"), L("enviad")) ||
                    algum(t, {"enviado pelo pix", "enviada pelo pix", "transferencia enviada pelo pix"});
         },
         "Pix enviado", TIPO_MOVIMENTACAO, false},
        {[](V t) {
             return palavra_seguida_de(t, L("pix"), L("recebid")) ||
                    algum(t, {"recebido pelo pix", "recebida pelo pix", "transferencia recebida pelo pix"});
         },
         "Pix recebido", TIPO_MOVIMENTACAO, false},
        {[](V t) {
             // A text with "transferencia enviada pelo pix" does not get this far, since the Pix
             // rule above takes it first; moving this rule up would change its category.
             return contem(t, L("transferencia enviad")) || palavra_seguida_de(t, L("ted"), L("enviad")) ||
                    palavra_seguida_de(t, L("doc"), L("enviad"));
         },
         "Transferência enviada", TIPO_MOVIMENTACAO, false},
        {[](V t) {
             return contem(t, L("transferencia recebid")) || palavra_seguida_de(t, L("ted"), L("recebid")) ||
                    palavra_seguida_de(t, L("doc"), L("recebid"));
         },
         "Transferência recebida", TIPO_MOVIMENTACAO, false},
        {[](V t) {
             return algum(t, {"pagamento de fatura", "pagamento recebido", "pagamento efetuado", "pagto fatura"});
         },
         "Pagamento de fatura", TIPO_MOVIMENTACAO, false},
        {[](V t) {
             return algum(t, {"estorno", "reembolso", "devolucao"});
         },
         "Crédito/estorno", TIPO_MOVIMENTACAO, false},
        {[](V t) { return contem(t, L("resgate")); }, "Resgate RDB", TIPO_MOVIMENTACAO, false},
        {[](V t) { return contem(t, L("aplicacao")); }, "Aplicação RDB", TIPO_MOVIMENTACAO, false},
        {[](V t) {
             // Placed before the plain purchase rule, which would turn buying an investment into
             // an expense.
             return algum(t, {"compra de acoes", "compra de bdr", "compra de etf", "compra de fii", "compra de cripto",
                              "compra de titulo"});
         },
         "Compra de investimento", TIPO_MOVIMENTACAO, false},
        {[](V t) {
             // "juros sobre" is income and must be tested before the bare "juros" of the charges
             // rule further down, which would take it as an expense.
             return algum(t, {"rendimento", "juros sobre", "remuneracao"});
         },
         "Rendimento", TIPO_MOVIMENTACAO, false},
        {[](V t) {
             return algum(t, {"credito em conta", "deposito"});
         },
         "Crédito em conta", TIPO_MOVIMENTACAO, false},
        {[](V t) { return palavra(t, L("boleto")); }, "Boleto", TIPO_DESPESA, true},
        {[](V t) { return contem(t, L("saque")); }, "Saque", TIPO_DESPESA, true},
        {[](V t) { return contem(t, L("anuidade")); }, "Anuidade", TIPO_DESPESA, false},
        {[](V t) {
             return algum(t, {"mensalidade", "tarifa", "taxa de"});
         },
         "Tarifa/mensalidade", TIPO_DESPESA, true},
        // "mora" only as a word: a shop called "Moraes" is no late-payment charge.
        {[](V t) {
             return algum(t, {"juros", "multa", "encargo"}) || palavra(t, L("mora")) || palavra(t, L("iof"));
         },
         "Juros/encargo", TIPO_DESPESA, false},
        {[](V t) { return achar(t, L("compra"), false, true) != std::string_view::npos || palavra(t, L("compras")); },
         "Compra", TIPO_DESPESA, false},
    };
    return tabela;
}

// Summary lines (totals, balances, limits) are no transactions.
bool linha_de_resumo(std::string_view t) {
    // The prefix must end at a word boundary: "saldo do dia" is a summary, "totalmente" is not. A
    // description that is exactly one of these words counts too.
    for (std::string_view inicio : {"total", "subtotal", "saldo", "resumo", "limite"})
        if (t.starts_with(inicio) && (t.size() == inicio.size() || !letra(t[inicio.size()]))) return true;
    return false;
}

// A header naming another currency: the value column is then looked for
// elsewhere first, or every domestic row would go without a value.
bool moeda_estrangeira(const QString& cabecalho_normalizado) {
    // The word boundaries enclose just the letter codes, so "europeu" does not match "euro". The
    // symbols stay outside them, because a boundary beside "$" or "€" depends on a word character
    // standing next to it.
    static const QRegularExpression padrao = regex("us\\$|u\\$|€|\\b(?:usd|eur|euro|euros|dolar|dolares)\\b");
    return padrao.match(cabecalho_normalizado).hasMatch();
}

// Gives typed spreadsheet cells and CSV text one common text form for headers, descriptions,
// identifiers and card numbers. Amounts and dates are converted from the cell itself, not from
// this text.
QString texto_celula(const QVariant& v) {
    if (!v.isValid() || v.isNull()) return QString();
    switch (v.typeId()) {
        case QMetaType::QString:
            return v.toString();
        case QMetaType::Double:
            // The shortest digits that read back as the same number: 0.1 stays "0.1" and a card
            // number stored as 3063 stays "3063", with no rounding digits added.
            return QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
        case QMetaType::QDate:
            return v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
        case QMetaType::QDateTime:
            return v.toDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
        default:
            return v.toString();
    }
}

// Covers both a field missing from the header (-1) and a row shorter than the header. The invalid
// QVariant it returns is read as no value by the converters and as empty text by texto_celula.
QVariant celula_em(const LinhaTabela& linha, int coluna) {
    return coluna >= 0 && coluna < linha.size() ? linha[coluna] : QVariant();
}

bool linha_vazia(const LinhaTabela& linha) {
    // A row with no cells at all also counts as empty, which is what linhas_da_aba leaves for the
    // gaps between sheet rows.
    return std::all_of(linha.begin(), linha.end(),
                       [](const QVariant& v) { return texto_celula(v).trimmed().isEmpty(); });
}

// A table read row by row, from its start again whenever asked: the CSV side
// keeps only the decoded text, never the whole file as rows.
class Linhas {
public:
    // importar owns the table through a pointer to this base, so the destructor has to be virtual
    // for the derived members to be released.
    virtual ~Linhas() = default;
    virtual void reiniciar() = 0;
    // Overwrites linha and returns true, or returns false at the end of the table and leaves linha
    // as it was.
    virtual bool proxima(LinhaTabela& linha) = 0;
};

// Rows are kept as they are parsed, up to a bound, so the passes over a
// table of ordinary size parse it once; a file of more rows than that (blank
// lines, mostly) is parsed again on each pass instead of held whole.
class LinhasCsv : public Linhas {
public:
    // m_texto is declared before m_delimitador, so it is already filled when the delimiter is
    // chosen from it. Choosing once makes each pass split the rows alike.
    explicit LinhasCsv(QString texto) : m_texto(std::move(texto)), m_delimitador(csv::escolher_delimitador(m_texto)) {
        m_leitor.emplace(m_texto, m_delimitador);
    }
    void reiniciar() override {
        m_pos = 0;
        // While rows are kept the parser must not restart: the kept rows are replayed first and it
        // then carries on behind them. Once they have been dropped, a new parser from the start of
        // the text is the only way back.
        if (!m_guardar) m_leitor.emplace(m_texto, m_delimitador);
    }
    bool proxima(LinhaTabela& linha) override {
        // While rows are kept, the parser stands just after the last kept row.
        if (m_pos < m_guardadas.size()) {
            linha = m_guardadas[m_pos++];
            return true;
        }
        if (!m_leitor->proxima(m_campos)) return false;
        // Counting parsed rows too keeps m_pos equal to the number kept: after the third row both
        // are 3, so the next call parses instead of replaying the row just delivered.
        ++m_pos;
        linha.clear();
        linha.reserve(m_campos.size());
        for (const QString& c : m_campos) linha.append(c);
        if (m_guardar && m_guardadas.size() < MAXIMO_GUARDADAS) {
            m_guardadas.push_back(linha);
        } else if (m_guardar) {
            // The first row beyond the bound ends the keeping for good. The current pass is not
            // disturbed, as the parser already stands in the right place and the now empty store
            // sends each later call to it.
            m_guardar = false;
            // Swapping with an empty vector gives the memory back; clear() would keep the
            // capacity.
            std::vector<LinhaTabela>().swap(m_guardadas);
        }
        return true;
    }

private:
    // Twice the transaction limit leaves room for a header and for blank or summary rows besides
    // the transactions themselves.
    static constexpr size_t MAXIMO_GUARDADAS = 2 * size_t(LINHAS_MAXIMAS);
    QString m_texto;
    QChar m_delimitador;
    std::optional<csv::LeitorCsv> m_leitor;
    QStringList m_campos;
    std::vector<LinhaTabela> m_guardadas;
    bool m_guardar = true;
    size_t m_pos = 0;
};

class LinhasMemoria : public Linhas {
public:
    explicit LinhasMemoria(std::vector<LinhaTabela> linhas) : m_linhas(std::move(linhas)) {}
    void reiniciar() override { m_pos = 0; }
    bool proxima(LinhaTabela& linha) override {
        if (m_pos >= m_linhas.size()) return false;
        // Copied rather than moved, because later passes read the same rows again.
        linha = m_linhas[m_pos++];
        return true;
    }

private:
    std::vector<LinhaTabela> m_linhas;
    size_t m_pos = 0;
};

// The rows of a sheet from its first row with a value, empty rows included,
// each cell at its column.
std::vector<LinhaTabela> linhas_da_aba(const Aba& aba) {
    std::vector<LinhaTabela> linhas;
    if (aba.linhas.empty()) return linhas;
    const int primeira = aba.linhas.front().numero;
    // The limit applies to the span of row numbers, not to the rows present, since gaps are filled
    // with empty rows: rows 5 and 1004 alone give 1000 entries. Without it a single value far down
    // the sheet would allocate everything in between.
    const int ultima = std::min(aba.linhas.back().numero, primeira + LINHAS_MAXIMAS - 1);
    linhas.resize(size_t(ultima - primeira + 1));
    for (const Linha& l : aba.linhas) {
        // Stopping here relies on the rows being in ascending order, as does taking the first and
        // last numbers from the ends of the list.
        if (l.numero > ultima) break;
        LinhaTabela& destino = linhas[size_t(l.numero - primeira)];
        if (l.celulas.empty()) continue;
        // The last cell sets the width, so cells must be ordered by column. Cells at columns 0 and
        // 3 give four entries, with 1 and 2 left invalid.
        destino.resize(l.celulas.back().coluna + 1);
        for (const Celula& c : l.celulas) destino[c.coluna] = c.valor();
    }
    return linhas;
}

// Each sheet is scored by the fields its header names and then by its rows;
// only a sheet with a header can win. When none has one, the first sheet with
// rows is returned, so the caller reports the missing columns rather than an
// empty file.
std::vector<LinhaTabela> _ler_linhas_xlsx(const QString& caminho) {
    // Runs before the workbook is opened and outside the try block, so what it throws reaches the
    // caller unchanged.
    validar_zip_seguro(caminho);
    try {
        LeitorXlsx leitor(caminho);
        std::vector<LinhaTabela> vencedora;
        std::vector<LinhaTabela> primeira_com_linhas;
        // Stays at -1 until a sheet with a header is found, which is how the return below tells
        // the two outcomes apart.
        qint64 melhor = -1;
        for (int i = 0; i < leitor.nomes_abas().size(); ++i) {
            std::vector<LinhaTabela> linhas = linhas_da_aba(leitor.ler_aba(i));
            const std::vector<LinhaTabela> inicio(
                linhas.begin(), linhas.begin() + std::min<size_t>(linhas.size(), LINHAS_PROCURA_CABECALHO));
            const auto [indice, campos] = _achar_cabecalho(inicio);
            if (!indice) {
                if (primeira_com_linhas.empty()) primeira_com_linhas = std::move(linhas);
                continue;
            }
            // One recognised field weighs as much as 1000 rows: 3 fields with 200 rows score 3200
            // and beat 2 fields with 900 rows at 2900.
            const qint64 pontos = 1000 * qint64(campos.size()) + qint64(linhas.size());
            // The strict comparison keeps the earlier sheet on a tie.
            if (pontos > melhor) {
                melhor = pontos;
                vencedora = std::move(linhas);
            }
        }
        return melhor >= 0 ? vencedora : primeira_com_linhas;
    } catch (const ErroXlsx& e) {
        // Reader errors become ArquivoInvalido, the type importar itself throws, so a caller has
        // one exception to handle for a file that cannot be read as a table.
        throw ArquivoInvalido(QStringLiteral("Não consegui abrir a planilha: %1").arg(e.mensagem()));
    }
}

// Whether a column writes its decimals with a comma (and never with a point),
// so that a text with points only groups thousands there.
struct ContagemMarcas {
    int virgula_decimal = 0;
    int ponto_decimal = 0;
    void contar(const QVariant& v) {
        // A typed number has no written decimal mark and says nothing about the column's habit.
        if (v.typeId() != QMetaType::QString) return;
        const QString t = v.toString();
        const qsizetype virgula = t.lastIndexOf(u',');
        const qsizetype ponto = t.lastIndexOf(u'.');
        // The mark further to the right is taken as the decimal one, as in _converter_valor. A
        // text with neither mark has -1 for both and counts for nothing.
        if (virgula > ponto) {
            ++virgula_decimal;
        } else if (ponto > virgula) {
            // "1,234.56" or "12.5": a point that is no thousands grouping.
            const QStringView depois = QStringView(t).sliced(ponto + 1);
            // Exactly three digits after the last point, as in "1.234", may be thousands or
            // decimals, so such a cell is left out of the count. "12.5" and "1.2345" cannot be
            // grouping and count as decimal points.
            const bool tres_digitos = depois.size() >= 3 &&
                                      std::all_of(depois.begin(), depois.begin() + 3, eh_digito) &&
                                      (depois.size() == 3 || !eh_digito(depois[3]));
            if (virgula >= 0 || !tres_digitos) ++ponto_decimal;
        }
    }
    // One cell with a decimal point is enough to switch grouping off for the column. "1.234"
    // beside "10,50" means 1234; add a "12.5" to the column and it is read as 1.234.
    bool milhar_com_ponto() const { return virgula_decimal > 0 && ponto_decimal == 0; }
};

// Current and total from an instalment column ("3/10", "3 de 10").
std::optional<Parcela> parcela_da_coluna(const QString& texto) {
    if (!std::any_of(texto.begin(), texto.end(), eh_digito)) return std::nullopt;
    // The digit checks at both ends refuse a piece of a longer number: neither "1234/10" nor
    // "3/1000" matches.
    static const QRegularExpression padrao =
        regex("(?<![0-9])([0-9]{1,3})\\s*(?:/|\\s+de\\s+)\\s*([0-9]{1,3})(?![0-9])");
    const QRegularExpressionMatch m = padrao.match(texto);
    if (!m.hasMatch()) return std::nullopt;
    // Three digits at most cannot overflow toInt. The title stays empty, so the caller keeps its
    // description, and values such as "0/10" pass through here to be ruled out there.
    return Parcela{QString(), m.captured(1).toInt(), m.captured(2).toInt()};
}

// Accepts a text whose only digits are one run of four: "Final 1234" gives "1234", while "12345"
// and "5555 1234" give an empty string because the card's ending would be ambiguous.
QString cartao_da_coluna(const QString& texto) {
    static const QRegularExpression padrao(QStringLiteral("^[^0-9]*([0-9]{4})[^0-9]*$"));
    const QRegularExpressionMatch m = padrao.match(texto.trimmed());
    return m.hasMatch() ? m.captured(1) : QString();
}

// Separators inside the text stay; a text made of nothing else becomes empty, which callers have
// to expect.
QString aparar_separadores(QString s) {
    auto separador = [](QChar c) { return c == u' ' || c == u'-' || c == QChar(0x2013) || c == u'|'; };
    qsizetype ini = 0;
    qsizetype fim = s.size();
    while (ini < fim && separador(s[ini])) ++ini;
    while (fim > ini && separador(s[fim - 1])) --fim;
    return s.mid(ini, fim - ini);
}

// The card's four digits named in a description ("Padaria Final 1234",
// "•••• 3063"), and the description without them.
struct CartaoNaDescricao {
    QString digitos;
    QString descricao;
};
std::optional<CartaoNaDescricao> cartao_na_descricao(const QString& descricao) {
    // Four digits are needed whatever the marker: most descriptions stop here.
    qsizetype seguidos = 0;
    bool quatro = false;
    for (const QChar c : descricao) {
        seguidos = eh_digito(c) ? seguidos + 1 : 0;
        if (seguidos == 4) {
            quatro = true;
            break;
        }
    }
    if (!quatro) return std::nullopt;
    // Four digits alone are not enough: a marker must come before them, so a shop number or a year
    // is left in the description. The closing boundary refuses "final 12345".
    static const QRegularExpression padrao =
        regex("(?:\\x{2022}{4}|\\*{4}|finalizado|final|terminad[oa]\\s+em)(?:\\s+em)?\\s*n?[º°o.]?\\s*([0-9]{4})\\b");
    const QRegularExpressionMatch m = padrao.match(descricao);
    if (!m.hasMatch()) return std::nullopt;
    const QString antes = descricao.left(m.capturedStart(0));
    const QString depois = descricao.mid(m.capturedEnd(0));
    // Each half is trimmed before joining, so no separator is left dangling where the card was.
    // "Padaria - Final 1234" gives "Padaria" and an empty half, and the last trim removes the
    // joining space.
    QString resto = aparar_separadores(antes) + u' ' + aparar_separadores(depois);
    return CartaoNaDescricao{m.captured(1), aparar_separadores(resto)};
}

// The accepted date forms, in the order they are tried: the separator, where
// the year stands, and whether it has two digits.
struct FormaData {
    QChar separador;
    bool ano_primeiro;
    bool ano_curto;
};
// No form puts the month first, so "03/04/2024" is 3 April. A two-digit year is accepted with
// slashes alone: "05/01/24" is read, "05-01-24" fits no form.
constexpr FormaData FORMAS_DATA[] = {
    {u'/', false, false}, {u'-', true, false}, {u'-', false, false},
    {u'.', false, false}, {u'/', false, true}, {u'/', true, false},
};

// The upper bound keeps the toInt calls on these parts from overflowing, and a minimum of one
// digit turns away empty parts such as those in "//2024".
bool digitos(QStringView s, qsizetype minimo, qsizetype maximo) {
    return s.size() >= minimo && s.size() <= maximo && std::all_of(s.begin(), s.end(), eh_digito);
}

// Day and month of one or two digits, as the banks write them; a two-digit
// year 00 to 68 is in this century and 69 to 99 in the last.
QString ler_data(QStringView t, const FormaData& f) {
    const qsizetype a = t.indexOf(f.separador);
    const qsizetype b = a < 0 ? -1 : t.indexOf(f.separador, a + 1);
    // Exactly two separators are required, so a longer chain such as "1/2/2024/5" is refused
    // instead of being read in part.
    if (b < 0 || t.indexOf(f.separador, b + 1) >= 0) return QString();
    const QStringView p1 = t.first(a);
    const QStringView p2 = t.sliced(a + 1, b - a - 1);
    const QStringView p3 = t.sliced(b + 1);
    const QStringView ano = f.ano_primeiro ? p1 : p3;
    const QStringView dia = f.ano_primeiro ? p3 : p1;
    const qsizetype digitos_ano = f.ano_curto ? 2 : 4;
    if (!digitos(ano, digitos_ano, digitos_ano) || !digitos(p2, 1, 2) || !digitos(dia, 1, 2)) return QString();
    int a_ = ano.toInt();
    if (f.ano_curto) a_ += a_ <= 68 ? 2000 : 1900;
    return data_iso_valida(a_, p2.toInt(), dia.toInt());
}

// "1.234" or "12.345.678": points between groups of three digits.
bool grupos_de_milhar(QStringView t) {
    // The first group may have one to three digits and the others exactly three, so "1234.567" is
    // not grouping and keeps its point.
    const QList<QStringView> grupos = t.split(u'.');
    if (grupos.size() < 2 || !digitos(grupos.front(), 1, 3)) return false;
    return std::all_of(grupos.begin() + 1, grupos.end(), [](QStringView g) { return digitos(g, 3, 3); });
}

// Takes the byte form rather than the description, so importar can build it once and use it for
// the summary check as well. An empty categoria in the result is its sign that no rule matched.
Classificacao classificar_regras(std::string_view regras) {
    for (const PalavraChave& p : palavras_chave())
        if (p.casa(regras)) return {QString::fromUtf8(p.categoria), p.tipo, p.pago};
    return {};
}

}  // namespace

QString _normalizar(const QVariant& valor) {
    return normalizar(texto_celula(valor), true);
}

std::optional<QString> _casar_coluna(const QString& h) {
    if (h.isEmpty()) return std::nullopt;
    // The whole table is tried for an exact name before any partial match. "valor debito" is
    // therefore debito, although the search below would find "valor" in it first.
    for (const Sinonimos& s : sinonimos())
        if (s.nomes.contains(h)) return QString::fromLatin1(s.campo);
    // The synonyms are ASCII, so the search runs on bytes; any other character
    // becomes one that no synonym holds.
    std::string bytes(size_t(h.size()), '\x01');
    for (qsizetype i = 0; i < h.size(); ++i)
        if (h[i].unicode() < 0x80) bytes[size_t(i)] = char(h[i].unicode());
    static const std::vector<std::pair<std::string, const char*>> longos = [] {
        std::vector<std::pair<std::string, const char*>> l;
        // Names under four characters are left out of the partial search because they turn up
        // inside unrelated words: "id" would claim a "cidade" column.
        for (const Sinonimos& s : sinonimos())
            for (const QString& nome : s.nomes)
                if (nome.size() >= 4) l.emplace_back(nome.toStdString(), s.campo);
        return l;
    }();
    for (const auto& [nome, campo] : longos)
        if (bytes.find(nome) != std::string::npos) return QString::fromLatin1(campo);
    return std::nullopt;
}

// Returns the header's row index and the column of each field, or no index and an empty map. A row
// qualifies with a date and at least one amount column; among those the one naming the most fields
// wins, and the earliest on a tie.
std::pair<std::optional<int>, QHash<QString, int>> _achar_cabecalho(const std::vector<LinhaTabela>& linhas) {
    std::optional<int> melhor;
    QHash<QString, int> melhor_campos;
    const int limite = std::min<int>(int(linhas.size()), LINHAS_PROCURA_CABECALHO);
    for (int i = 0; i < limite; ++i) {
        QHash<QString, int> campos;
        int valor_estrangeiro = -1;
        for (int c = 0; c < linhas[i].size(); ++c) {
            const QString h = _normalizar(linhas[i][c]);
            const std::optional<QString> campo = _casar_coluna(h);
            if (!campo) continue;
            if (*campo == QStringLiteral("valor") && moeda_estrangeira(h)) {
                // Held back as a fallback. With "valor (us$)" and "valor (r$)" the second becomes
                // the value column whatever their order; with the first alone, it is used after
                // all.
                if (valor_estrangeiro < 0) valor_estrangeiro = c;
                continue;
            }
            // The first column of a field wins, so of "historico" and "descricao" in one header
            // the leftmost supplies the description.
            if (!campos.contains(*campo)) campos.insert(*campo, c);
        }
        if (!campos.contains(QStringLiteral("valor")) && valor_estrangeiro >= 0)
            campos.insert(QStringLiteral("valor"), valor_estrangeiro);
        const bool qualifica = campos.contains(QStringLiteral("data")) &&
                               (campos.contains(QStringLiteral("valor")) || campos.contains(QStringLiteral("debito")) ||
                                campos.contains(QStringLiteral("credito")));
        if (qualifica && (!melhor || campos.size() > melhor_campos.size())) {
            melhor = i;
            melhor_campos = campos;
        }
    }
    return {melhor, melhor ? melhor_campos : QHash<QString, int>()};
}

// Returns an empty string for whatever is not a date. Typed dates go through data_iso_valida as
// text dates do, so both come out in the same form.
QString _converter_data(const QVariant& celula) {
    if (!celula.isValid() || celula.isNull()) return QString();
    if (celula.typeId() == QMetaType::QDate)
        return data_iso_valida(celula.toDate().year(), celula.toDate().month(), celula.toDate().day());
    if (celula.typeId() == QMetaType::QDateTime) {
        const QDate d = celula.toDateTime().date();
        return data_iso_valida(d.year(), d.month(), d.day());
    }
    // A bare number is not taken for a date, even if the column is called one.
    if (celula.typeId() != QMetaType::QString) return QString();
    QString t = celula.toString().trimmed();
    // Drops a time after the date: "05/01/2024 14:30" becomes "05/01/2024". The trim before it
    // matters, since a leading space would otherwise cut the whole text away.
    const qsizetype espaco = t.indexOf(u' ');
    if (espaco >= 0) t.truncate(espaco);
    for (const FormaData& f : FORMAS_DATA)
        if (const QString iso = ler_data(t, f); !iso.isEmpty()) return iso;
    return QString();
}

// Returns nothing for a cell that holds no amount, which differs from a real 0. milhar_com_ponto
// comes from the column's ContagemMarcas and decides how a text with points and no comma is read.
std::optional<double> _converter_valor(const QVariant& celula, bool milhar_com_ponto) {
    if (!celula.isValid() || celula.isNull()) return std::nullopt;
    switch (celula.typeId()) {
        case QMetaType::Double:
        case QMetaType::Int:
        case QMetaType::LongLong: {
            const double v = celula.toDouble();
            return std::isfinite(v) ? std::optional<double>(v) : std::nullopt;
        }
        case QMetaType::QString:
            break;
        default:
            return std::nullopt;
    }
    QString t = celula.toString().trimmed();
    if (t.isEmpty()) return std::nullopt;
    bool negativo = false;
    // Accounting notation: "(123,45)" is -123.45. A trailing minus, as in "123,45-", is handled
    // next in the same way.
    if (t.size() >= 2 && t.startsWith(u'(') && t.endsWith(u')')) {
        negativo = true;
        t = t.mid(1, t.size() - 2).trimmed();
    }
    if (t.endsWith(u'-')) {
        negativo = true;
        t.chop(1);
    }
    // Signs come off before the currency mark, so "-R$ 10,00" is left as "10,00". Both the hyphen
    // and the Unicode minus count, and several in a row still make one negative.
    if (t.startsWith(u'-') || t.startsWith(QChar(0x2212))) {
        negativo = true;
        while (t.startsWith(u'-') || t.startsWith(QChar(0x2212))) t.remove(0, 1);
    } else if (t.startsWith(u'+')) {
        // An explicit plus is a sign, not a reason to drop the row.
        t.remove(0, 1);
    }
    t.remove(QStringLiteral("R$"));
    t.remove(QStringLiteral("r$"));
    t.remove(u' ');
    t.remove(QChar(0x00A0));
    if (t.isEmpty()) return std::nullopt;
    const qsizetype virgula = t.lastIndexOf(u',');
    const qsizetype ponto = t.lastIndexOf(u'.');
    // The rightmost mark is the decimal one and the other is dropped: "1.234,56" and "1,234.56"
    // both become "1234.56". "12," turns into "12." and is refused below.
    if (virgula > ponto) {
        t.remove(u'.');
        t.replace(u',', u'.');
    } else if (ponto > virgula) {
        t.remove(u',');
        // Without the column's evidence "1.234" keeps its point and stays a decimal; with it the
        // text becomes 1234.
        if (milhar_com_ponto && grupos_de_milhar(t)) t.remove(u'.');
    }
    // Digits with at most one point, never a point at the end.
    if (t.endsWith(u'.')) return std::nullopt;
    const std::optional<double> v = ler_decimal_simples(t);
    if (!v) return std::nullopt;
    return negativo ? -*v : *v;
}

Classificacao _classificar(const QString& descricao_normalizada) {
    return classificar_regras(para_regras(descricao_normalizada));
}

// Answers no for every path, so this importer does not recognise any file as its own.
bool detectar(const QString&) {
    return false;
}

// Throws ArquivoInvalido when there are no rows or no header. A file with a header but no usable
// row returns normally, with an empty list and a warning.
ResultadoImportacao importar(const QString& caminho) {
    validar_arquivo_generico(caminho, EXTENSOES_PERMITIDAS);
    std::unique_ptr<Linhas> tabela;
    if (caminho.toLower().endsWith(QStringLiteral(".xlsx")))
        tabela = std::make_unique<LinhasMemoria>(_ler_linhas_xlsx(caminho));
    else
        tabela = std::make_unique<LinhasCsv>(ler_texto(caminho, true));

    std::vector<LinhaTabela> inicio;
    // Reads just the rows the header search may look at; the passes below start again from the
    // top.
    LinhaTabela linha;
    while (inicio.size() < size_t(LINHAS_PROCURA_CABECALHO) && tabela->proxima(linha)) inicio.push_back(linha);
    if (inicio.empty()) throw ArquivoInvalido(QStringLiteral("O arquivo está vazio."));
    // Plain names rather than a structured binding: clang before 16, which
    // builds the fuzz targets, cannot capture a binding in a lambda.
    const auto achado = _achar_cabecalho(inicio);
    const auto& indice = achado.first;
    const auto& campos = achado.second;
    if (!indice)
        throw ArquivoInvalido(QStringLiteral(
            "Não encontrei as colunas necessárias neste arquivo. Preciso de pelo menos uma coluna de DATA e uma de "
            "VALOR (a de descrição é muito recomendada). Os nomes podem variar (Data/Date/Dia, "
            "Valor/Amount/Débito/Crédito, Descrição/Histórico/Lançamento) e a ordem não importa -- mas alguma delas "
            "precisa existir no cabeçalho."));
    const auto coluna = [&](const char* campo) { return campos.value(QString::fromLatin1(campo), -1); };
    const int c_data = coluna("data");
    const int c_valor = coluna("valor");
    const int c_descricao = coluna("descricao");
    const int c_debito = coluna("debito");
    const int c_credito = coluna("credito");
    const int c_identificador = coluna("identificador");
    const int c_parcela = coluna("parcela");
    const int c_cartao = coluna("cartao");
    const LinhaTabela& cabecalho = inicio[size_t(*indice)];
    // Separate debit or credit columns, or a balance column, mark a bank statement rather than a
    // card bill. This decides what the sign of an amount means when no keyword rule matches.
    const bool extrato =
        c_debito >= 0 || c_credito >= 0 || std::any_of(cabecalho.begin(), cabecalho.end(), [](const QVariant& v) {
            const QString h = _normalizar(v);
            return h.startsWith(QStringLiteral("saldo")) || h == QStringLiteral("balance");
        });

    // A first pass learns how each amount column writes its decimals.
    ContagemMarcas marcas_valor, marcas_debito, marcas_credito;
    const auto pular_ate_dados = [&] {
        tabela->reiniciar();
        // Skips the header and whatever stands above it, hence the <=: a header at index 2 means
        // three rows to pass over.
        for (int i = 0; i <= *indice; ++i) tabela->proxima(linha);
    };
    pular_ate_dados();
    // Must reach the end before any amount is converted, since a single "12.5" in the last row
    // changes how "1.234" is read in the first. Missing columns yield invalid cells, which are not
    // counted.
    while (tabela->proxima(linha)) {
        marcas_valor.contar(celula_em(linha, c_valor));
        marcas_debito.contar(celula_em(linha, c_debito));
        marcas_credito.contar(celula_em(linha, c_credito));
    }

    static const QRegularExpression resumo =
        regex("^(?:total|subtotal|saldo|resumo|saldo anterior|saldo final|saldo do dia|saldo inicial|limite)\\b");
    ResultadoImportacao r{.fonte = FONTE, .arquivo = caminho};
    int nao_classificados = 0;
    pular_ate_dados();
    while (tabela->proxima(linha)) {
        // Counts accepted transactions, not rows read, so blank and summary rows do not use up the
        // limit.
        if (r.lancamentos.size() >= size_t(LINHAS_MAXIMAS)) {
            r.avisos << QStringLiteral("Arquivo truncado em 50.000 lançamentos por segurança.");
            break;
        }
        if (linha_vazia(linha)) continue;
        const QString data = _converter_data(celula_em(linha, c_data));
        // Drops titles, footers and other lines without a date, with no warning for the row.
        if (data.isEmpty()) continue;
        const QVariant descricao_bruta = celula_em(linha, c_descricao);
        const QString descricao_normalizada = _normalizar(descricao_bruta);
        const std::string regras = para_regras(descricao_normalizada);
        if (linha_de_resumo(regras)) continue;

        std::optional<double> valor;
        if (c_valor >= 0) valor = _converter_valor(celula_em(linha, c_valor), marcas_valor.milhar_com_ponto());
        // Debit and credit columns step in when there is no value column or when its cell cannot
        // be read.
        if (!valor && (c_debito >= 0 || c_credito >= 0)) {
            const double debito =
                _converter_valor(celula_em(linha, c_debito), marcas_debito.milhar_com_ponto()).value_or(0.0);
            const double credito =
                _converter_valor(celula_em(linha, c_credito), marcas_credito.milhar_com_ponto()).value_or(0.0);
            // The absolute value makes a debit of 100 and one written as -100 both give -100. If
            // both sides are zero or unreadable the row has no amount and is dropped.
            if (debito != 0.0 || credito != 0.0) valor = credito - std::abs(debito);
        }
        if (!valor) continue;

        TextoSanitizado descricao = sanitizar(texto_celula(descricao_bruta));
        if (descricao.texto.isEmpty()) descricao = {QStringLiteral("Lançamento"), QStringLiteral("Lançamento")};

        Parcela parcela{QString(), 1, 1};
        // A readable instalment column takes precedence and leaves the description alone;
        // otherwise the instalment is looked for in the description, which is then replaced by the
        // title without it.
        if (const std::optional<Parcela> p = parcela_da_coluna(texto_celula(celula_em(linha, c_parcela)))) {
            parcela = *p;
        } else {
            parcela = extrair_parcela(descricao.texto);
            // texto and chave must lose the instalment alike. The key is parsed separately only
            // when it differs from the text.
            descricao = {parcela.titulo,
                         descricao.chave == descricao.texto ? parcela.titulo : extrair_parcela(descricao.chave).titulo};
        }
        // A current instalment outside 1..total would project instalments that
        // do not exist; such a text is no instalment.
        const bool parcelado = parcela.total > 1 && parcela.atual >= 1 && parcela.atual <= parcela.total;

        QString cartao = cartao_da_coluna(texto_celula(celula_em(linha, c_cartao)));
        if (cartao.isEmpty()) {
            if (const std::optional<CartaoNaDescricao> achado = cartao_na_descricao(descricao.texto)) {
                cartao = achado->digitos;
                // The key may not hold the card mark even when the text does; it is then kept
                // unchanged.
                const std::optional<CartaoNaDescricao> na_chave = cartao_na_descricao(descricao.chave);
                descricao = {achado->descricao, na_chave ? na_chave->descricao : descricao.chave};
                // A description that was nothing but the card mark, such as "Final 1234", is empty
                // by now and needs the default name again.
                if (descricao.texto.isEmpty()) descricao = {QStringLiteral("Lançamento"), QStringLiteral("Lançamento")};
            }
        }

        // Stays empty for a row without an identifier. The prefix in the hashed text ties the key
        // to this importer, so the same number hashed under another prefix gives another key.
        QString chave;
        const QString identificador = texto_celula(celula_em(linha, c_identificador)).trimmed();
        // The whole identifier goes into the key: banks' transaction numbers
        // often share their first characters, and a cut key would take a new
        // transaction for a duplicate.
        if (c_identificador >= 0 && !identificador.isEmpty())
            chave = sha256_hex(QStringLiteral("generico_tabela:") + identificador, 24);

        Classificacao classe = classificar_regras(regras);
        const bool classificado = !classe.categoria.isEmpty();
        if (!classificado) {
            ++nao_classificados;
            classe.categoria = QStringLiteral("Lançamento não identificado");
            const bool positivo = *valor > 0;
            // On a statement money coming in is positive, so -50 is an expense; on a card bill
            // purchases are positive, so 50 is the expense and -50 a credit.
            classe.tipo = (extrato ? positivo : !positivo) ? TIPO_MOVIMENTACAO : TIPO_DESPESA;
        }
        Lancamento l{.tipo = classe.tipo,
                     .descricao = descricao.texto,
                     .valor = *valor,
                     .data = data,
                     .fonte = FONTE,
                     .categoria = classe.categoria,
                     .cartao_nome = cartao,
                     .origem_import_id = chave};
        // Expenses are stored as positive amounts and take one of two general categories in place
        // of the rule's own. Other transactions keep their sign and the category found above.
        if (classe.tipo == TIPO_DESPESA) {
            l.valor = std::abs(*valor);
            l.categoria = classificado ? QStringLiteral("Cartão") : QStringLiteral("Diversos");
            l.parcelado = parcelado;
            if (parcelado) {
                l.parcela_atual = parcela.atual;
                l.parcelas_total = parcela.total;
            }
            l.pago = classe.pago;
        }
        r.lancamentos.push_back(completar_lancamento(std::move(l), descricao.chave));
    }
    if (nao_classificados > 0)
        r.avisos << QStringLiteral(
                        "%1 lançamento(s) entraram sem categoria automática -- a descrição era só o nome do "
                        "estabelecimento, que não bate palavra-chave nenhuma. Isso é normal em fatura de cartão: eles "
                        "entram como despesa em 'Diversos' (ou movimentação, se o valor era crédito). Dá pra confirmar "
                        "assim mesmo e categorizar depois.")
                        .arg(nao_classificados);
    // Reached when a header was found but each row failed a check, so the user gets a reason
    // instead of a silent empty result.
    if (r.lancamentos.empty())
        r.avisos << QStringLiteral(
            "Reconheci o cabeçalho, mas nenhuma linha tinha data e valor válidos ao mesmo tempo. Confira se a "
            "planilha tem mesmo os lançamentos (e não só um resumo).");
    return r;
}

Importador importador() {
    return {FONTE, EXTENSOES_PERMITIDAS, &detectar, &importar};
}

}  // namespace ourivel::importadores::generico_tabela
