/*
 * Turns the rows of a current-account statement into records in one pass. importar finds the
 * columns by their normalised names, and ler_data and ler_valor either read a cell completely or
 * refuse it, which costs the row and leaves a notice. The start of the description then picks the
 * category through _achar_prefixo. A row that has date, value and description but no known prefix
 * is still recorded, under a catch-all category and with a notice, so the money it moved is not
 * lost.
 */
#include "importadores/nubank_extrato_csv.h"

#include "common/csv.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace ourivel::importadores::nubank_extrato_csv {

namespace {

// Exits first, then entries; the first prefix that matches gives the category.
const std::pair<const char*, const char*> PREFIXOS[] = {
    {"compra no debito", "Compra no débito"},
    {"debito em conta", "Débito em conta"},
    {"transferencia enviada", "Pix enviado"},
    {"aplicacao rdb", "Aplicação RDB"},
    {"pagamento de fatura", "Pagamento de fatura"},
    {"compra de acoes", "Compra de investimento (ações)"},
    {"compra de bdr", "Compra de investimento (BDR)"},
    {"compra de etf", "Compra de investimento (ETF)"},
    {"compra de fii", "Compra de investimento (FII)"},
    {"compra de cripto", "Compra de investimento (cripto)"},
    {"credito em conta", "Crédito em conta"},
    {"transferencia recebida", "Pix recebido"},
    {"resgate rdb", "Resgate RDB"},
    {"reembolso recebido", "Reembolso Pix"},
    {"valor adicionado", "Valor adicionado (Pix no crédito)"},
};

// dd/mm/yyyy with one- or two-digit day and month and a four-digit year: a
// two-digit year ("26") would otherwise be stored as the year 26.
QString ler_data(const QString& bruta) {
    // "5/3/2026" fills partes with 5, 3, 2026 and digitos with 1, 1, 4, and is passed on as year
    // 2026, month 3, day 5.
    int partes[3] = {0, 0, 0};
    int digitos[3] = {0, 0, 0};
    int k = 0;
    for (const QChar c : bruta) {
        if (c == u'/') {
            // Refusing the third slash here also keeps k inside both arrays.
            if (++k > 2) return QString();
        } else if (eh_digito(c)) {
            // Four digits at most per part, which keeps the sum below far from overflowing an int.
            if (++digitos[k] > 4) return QString();
            partes[k] = partes[k] * 10 + (c.unicode() - u'0');
        } else {
            return QString();
        }
    }
    // Fewer than two slashes ("03/2026"), an empty part ("/3/2026") and a two-digit year all end
    // here; whether the day exists in that month is left to data_iso_valida.
    if (k != 2 || digitos[0] < 1 || digitos[0] > 2 || digitos[1] < 1 || digitos[1] > 2 || digitos[2] != 4)
        return QString();
    return data_iso_valida(partes[2], partes[1], partes[0]);
}

// A signed decimal number with a point ("-31.60", "950.00", "+5"); nothing
// for a comma or any other form.
std::optional<double> ler_valor(const QString& bruto) {
    // The sign is taken off first and put back at the end: "-31.60" is read as 31.60 and returned
    // as -31.60.
    QString s = bruto;
    bool negativo = false;
    if (s.startsWith(u'-') || s.startsWith(u'+')) {
        negativo = s.startsWith(u'-');
        s.remove(0, 1);
    }
    const std::optional<double> v = ler_decimal_simples(s);
    if (!v) return std::nullopt;
    return negativo ? -*v : *v;
}

}  // namespace

// Used for header cells and descriptions alike, so "Descrição" matches the column name
// "descricao", and the prefix table can be written without accents or capitals.
QString _sem_acento(const QString& texto) {
    return normalizar(texto, false);
}

QString _achar_prefixo(const QString& descricao_normalizada) {
    // The prefixes are plain ASCII and can be compared as Latin-1; the categories have accents and
    // must be decoded as UTF-8. "transferencia enviada pelo pix" starts with the third prefix and
    // gives "Pix enviado".
    for (const auto& [prefixo, categoria] : PREFIXOS)
        if (descricao_normalizada.startsWith(QLatin1String(prefixo))) return QString::fromUtf8(categoria);
    return QString();
}

bool detectar(const QString& caminho) {
    return primeira_linha_nomeia(caminho, EXTENSOES_PERMITIDAS, COLUNAS_ESPERADAS, _sem_acento);
}

ResultadoImportacao importar(const QString& caminho) {
    validar_arquivo_generico(caminho, EXTENSOES_PERMITIDAS);
    const QString texto = ler_texto(caminho, false);

    ResultadoImportacao r{.fonte = FONTE, .arquivo = caminho};
    csv::LeitorCsv leitor(texto, u',');
    QStringList cabecalho;
    while (leitor.proxima(cabecalho) && cabecalho.isEmpty()) {
    }
    // Tested on its own, so an empty file gets a clearer message than the one about missing
    // columns.
    if (cabecalho.isEmpty()) throw ArquivoInvalido(QStringLiteral("Arquivo CSV vazio ou sem cabeçalho."));
    // Columns are found by name, so their order and further ones, such as Identificador, make no
    // difference.
    const QHash<QString, qsizetype> col = mapear_colunas(cabecalho, _sem_acento);
    if (!std::all_of(COLUNAS_ESPERADAS.begin(), COLUNAS_ESPERADAS.end(),
                     [&](const QString& c) { return col.contains(c); }))
        throw ArquivoInvalido(
            QStringLiteral("Este arquivo não parece ser um extrato de conta Nubank -- esperava as "
                           "colunas Data, Valor e Descrição e não encontrei."));
    const qsizetype c_data = col.value(QStringLiteral("data"));
    const qsizetype c_valor = col.value(QStringLiteral("valor"));
    const qsizetype c_descricao = col.value(QStringLiteral("descricao"));

    QStringList linha;
    while (leitor.proxima(linha)) {
        if (linha.isEmpty()) continue;
        const qsizetype numero = leitor.numero();
        if (numero > LINHAS_MAXIMAS) {
            r.avisos << QStringLiteral("Arquivo truncado em 50.000 linhas por segurança.");
            // Nothing is worked out from the file as a whole, so reading can stop at the limit.
            break;
        }
        const QString data_bruta = celula(linha, c_data).trimmed();
        const QString valor_bruto = celula(linha, c_valor).trimmed();
        const QString descricao_bruta = celula(linha, c_descricao).trimmed();
        if (data_bruta.isEmpty() || valor_bruto.isEmpty() || descricao_bruta.isEmpty()) {
            r.avisos << QStringLiteral("Linha %1: sem data, valor ou descrição, ignorada.").arg(numero);
            continue;
        }
        const QString data = ler_data(data_bruta);
        if (data.isEmpty()) {
            r.avisos << QStringLiteral("Linha %1: data '%2' não reconhecida, ignorada.").arg(numero).arg(data_bruta);
            continue;
        }
        const std::optional<double> valor = ler_valor(valor_bruto);
        // A value in another form, such as "1.234,56", costs the row instead of being guessed at.
        if (!valor) {
            r.avisos << QStringLiteral("Linha %1: valor '%2' não reconhecido, ignorada.").arg(numero).arg(valor_bruto);
            continue;
        }
        const TextoSanitizado descricao = sanitizar(descricao_bruta);
        // Classified from the raw cell, so nothing sanitizar changes in the text can hide a
        // prefix.
        const QString categoria = _achar_prefixo(_sem_acento(descricao_bruta));
        Lancamento l{.tipo = TIPO_MOVIMENTACAO,
                     .descricao = descricao.texto,
                     .valor = *valor,
                     .data = data,
                     .fonte = FONTE,
                     .categoria = categoria};
        // The record keeps its sign and its date; the notice quotes at most 60 characters of the
        // description.
        if (categoria.isEmpty()) {
            r.avisos << QStringLiteral(
                            "Linha %1: '%2' tem data e valor mas nenhuma categoria conhecida -- gravado como "
                            "\"Lançamento não identificado\", revise manualmente.")
                            .arg(numero)
                            .arg(cortar_caracteres(descricao.texto, 60));
            l.categoria = QStringLiteral("Lançamento não identificado");
        } else if (_CATEGORIAS_COMPRA_CARTAO.contains(categoria)) {
            // Expenses are stored as positive amounts: a debit purchase of -31.60 becomes an
            // expense of 31.60, marked as paid because the account was already debited. The
            // table's category is replaced by the card one.
            l.tipo = TIPO_DESPESA;
            l.valor = std::abs(*valor);
            l.categoria = QStringLiteral("Cartão");
            l.pago = true;
        }
        r.lancamentos.push_back(completar_lancamento(std::move(l), descricao.chave));
    }
    return r;
}

Importador importador() {
    return {FONTE, EXTENSOES_PERMITIDAS, &detectar, &importar};
}

}  // namespace ourivel::importadores::nubank_extrato_csv
