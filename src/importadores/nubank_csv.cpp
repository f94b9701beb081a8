/*
 * Turns the rows of a date,title,amount invoice into records in one pass. importar checks the file
 * and its header, finds the columns, then builds a Lancamento for each usable row: a negative
 * amount becomes a credit against the invoice, any other an expense with its instalment numbers.
 * Rows without a usable date or title become notices. The due date comes from the file name
 * checked against the latest purchase date, so it can be stamped on the records only after the
 * loop.
 */
#include "importadores/nubank_csv.h"

#include "common/csv.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

namespace ourivel::importadores::nubank_csv {

bool detectar(const QString& caminho) {
    return primeira_linha_nomeia(caminho, EXTENSOES_PERMITIDAS, COLUNAS_ESPERADAS,
                                 [](const QString& n) { return n.trimmed().toLower(); });
}

// "Nubank_2026-03-10.csv" gives 2026-03-10 when the latest purchase is 2026-03-02, and an empty
// string when it is 2026-03-15, since an invoice does not fall due before its own purchases.
QString _inferir_vencimento_fatura(const QString& caminho, const QStringList& datas_compras) {
    static const QRegularExpression data(QStringLiteral("([0-9]{4})-([0-9]{2})-([0-9]{2})"));
    const QRegularExpressionMatch m = data.match(QFileInfo(caminho).fileName());
    if (!m.hasMatch()) return QString();
    const QString candidata = data_iso_valida(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    if (candidata.isEmpty()) return QString();
    // yyyy-mm-dd strings sort in date order, so plain string comparison is enough. max_element
    // must not be dereferenced on an empty list, hence the first test.
    if (!datas_compras.isEmpty() && candidata < *std::max_element(datas_compras.begin(), datas_compras.end()))
        return QString();
    return candidata;
}

ResultadoImportacao importar(const QString& caminho) {
    validar_arquivo_generico(caminho, EXTENSOES_PERMITIDAS);
    const QString texto = ler_texto(caminho, false);

    ResultadoImportacao r{.fonte = FONTE, .arquivo = caminho};
    csv::LeitorCsv leitor(texto, u',');
    QStringList cabecalho;
    // Blank lines before the header come back as empty lists and are skipped.
    while (leitor.proxima(cabecalho) && cabecalho.isEmpty()) {
    }
    for (QString& nome : cabecalho) nome = nome.trimmed();
    if (!std::all_of(COLUNAS_ESPERADAS.begin(), COLUNAS_ESPERADAS.end(),
                     [&](const QString& c) { return cabecalho.contains(c); }))
        throw ArquivoInvalido(
            QStringLiteral("Este arquivo não parece ser uma fatura Nubank -- esperava as colunas "
                           "date,title,amount e não encontrei."));
    const QHash<QString, qsizetype> col = mapear_colunas(cabecalho, [](const QString& n) { return n; });
    // The check above proved that the three names are present, so value() does not fall back to
    // its default of 0, which would be a real column.
    const qsizetype c_data = col.value(QStringLiteral("date"));
    const qsizetype c_titulo = col.value(QStringLiteral("title"));
    const qsizetype c_valor = col.value(QStringLiteral("amount"));

    // The due date depends on every purchase date of the file, so it is set on
    // the records once the whole file has been read.
    QString ultima_compra;
    bool truncado = false;
    QStringList linha;
    while (leitor.proxima(linha)) {
        if (linha.isEmpty()) continue;
        const QString data = celula(linha, c_data).trimmed();
        const QString data_valida = data_de_iso(data);
        // Done before the row is judged and before the truncation test, so rows that yield no
        // record still count towards the latest date. An invalid date is empty and compares lower
        // than everything.
        if (data_valida > ultima_compra) ultima_compra = data_valida;
        if (truncado) continue;
        const qsizetype numero = leitor.numero();
        if (numero > LINHAS_MAXIMAS) {
            r.avisos << QStringLiteral("Arquivo truncado em 50.000 linhas por segurança.");
            // Reading goes on after the limit just to keep ultima_compra right; leaving the loop
            // here could let a due date through that is earlier than a later purchase.
            truncado = true;
            continue;
        }
        const TextoSanitizado titulo = sanitizar(celula(linha, c_titulo));
        const double valor = parse_valor_brl(celula(linha, c_valor));
        if (data.isEmpty() || titulo.texto.isEmpty()) {
            r.avisos << QStringLiteral("Linha %1: sem data ou descrição, ignorada.").arg(numero);
            continue;
        }
        // A date of the right shape that no calendar has (2026-02-31) is refused
        // like any other, instead of reaching the store.
        if (data_valida.isEmpty()) {
            r.avisos << QStringLiteral("Linha %1: data '%2' não está em formato ISO, ignorada.").arg(numero).arg(data);
            continue;
        }
        const Parcela parcela = extrair_parcela(titulo.texto);
        // The instalment mark is taken out of the key text as well as the shown one. When the
        // sanitiser left both texts equal, the first result is reused.
        const QString chave = titulo.chave == titulo.texto ? parcela.titulo : extrair_parcela(titulo.chave).titulo;
        Lancamento l{.tipo = TIPO_DESPESA, .descricao = parcela.titulo, .valor = valor, .data = data, .fonte = FONTE};
        // A negative row keeps its sign and gets no instalment numbers. The title was checked for
        // being empty before extrair_parcela and not after, so the description needs its own
        // fallback.
        if (valor < 0) {
            l.tipo = TIPO_MOVIMENTACAO;
            if (l.descricao.isEmpty()) l.descricao = QStringLiteral("Pagamento recebido");
            l.categoria = titulo.texto.toLower().contains(QStringLiteral("estorno"))
                              ? QStringLiteral("Crédito/estorno")
                              : QStringLiteral("Pagamento de fatura");
            l.abate_fatura = true;
        } else {
            l.parcelado = parcela.total > 1;
            l.parcela_atual = parcela.atual;
            l.parcelas_total = parcela.total;
        }
        r.lancamentos.push_back(completar_lancamento(std::move(l), chave));
    }

    // The latest date stands in for the whole list, as the function looks at nothing but the
    // maximum. With no valid date the list is empty and the file name's date is taken unchecked.
    const QString vencimento =
        _inferir_vencimento_fatura(caminho, ultima_compra.isEmpty() ? QStringList() : QStringList{ultima_compra});
    for (Lancamento& l : r.lancamentos) l.vencimento_fatura = vencimento;
    return r;
}

Importador importador() {
    return {FONTE, EXTENSOES_PERMITIDAS, &detectar, &importar};
}

}  // namespace ourivel::importadores::nubank_csv
