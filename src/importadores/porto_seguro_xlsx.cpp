/*
 * Reads one sheet of the invoice workbook from top to bottom and turns its rows into records.
 * Total rows and card marker rows produce no record: they set the due date and the card, which the
 * rows below them take on, so rows must be handled in sheet order. Recognition and import choose
 * the sheet with the same function, and the small cell readers turn missing or odd cells into
 * plain values or a date state that the row loop decides on.
 */
#include "importadores/porto_seguro_xlsx.h"

#include "importadores/leitor_xlsx.h"

#include <QRegularExpression>

#include <cmath>

namespace ourivel::importadores::porto_seguro_xlsx {

namespace {

// The workbook part is all recognition reads; a few megabytes are plenty for
// any sheet list, and keep a hostile file from costing more.
constexpr qint64 INFLADO_MAXIMO_DETECCAO = qint64(8) * 1024 * 1024;

// Zero-based, so 0 is column A and 4 is column E.
constexpr int COLUNA_DATA = 0;
constexpr int COLUNA_DESCRICAO = 1;
constexpr int COLUNA_VALOR = 2;
constexpr int COLUNA_PARCELA = 3;
constexpr int COLUNA_QUANTIDADE = 4;

QString mensagem_abertura(const QString& erro) {
    return QStringLiteral("Não consegui abrir o .xlsx (arquivo corrompido ou inválido): %1").arg(erro);
}

// The first match in workbook order wins. The name is compared trimmed and in lower case, so " Por
// Fatura 2026" matches too.
std::optional<int> indice_aba_preferida(const QStringList& nomes) {
    for (int i = 0; i < nomes.size(); ++i)
        if (_normalizar(nomes[i]).contains(NOME_ABA_PREFERIDA)) return i;
    return std::nullopt;
}

// A date in column A: a date cell, or a text written dd/mm/yyyy that is a
// calendar date.
enum class Data { vazia, valida, invalida, texto };
// iso is filled only when tipo is valida; in the other states it stays empty, and the Total row
// relies on that.
struct DataLida {
    Data tipo = Data::vazia;
    QString iso;
};

DataLida ler_data(const Celula* c) {
    if (!c) return {};
    if (c->eh_data()) {
        const QDate d = c->data();
        // A time-only cell carries no day of its own.
        if (c->tipo == TipoCelula::hora || !d.isValid()) return {Data::invalida, {}};
        return {Data::valida, d.toString(Qt::ISODate)};
    }
    // A plain number is invalid rather than text, so its row ends in a notice instead of being
    // skipped in silence like a title.
    if (c->tipo != TipoCelula::texto) return {Data::invalida, {}};
    static const QRegularExpression forma(QStringLiteral("^([0-9]{1,2})/([0-9]{1,2})/([0-9]{4})$"));
    const QString texto = c->texto.trimmed();
    if (texto.isEmpty()) return {};
    const QRegularExpressionMatch m = forma.match(texto);
    if (!m.hasMatch()) return {Data::texto, {}};
    // The groups are day, month, year and are passed in reverse: "05/11/2026" goes in as 2026, 11,
    // 5. A text of the right shape that is no calendar date, such as 31/02/2026, comes back empty
    // and counts as invalid.
    const QString iso = data_iso_valida(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
    if (iso.isEmpty()) return {Data::invalida, {}};
    return {Data::valida, iso};
}

// D and E are read only when they are numbers; a whole number is their
// integer part, as the bank writes 3 or 3.0.
int numero_inteiro(const Celula* c) {
    // The fallback 1 means "not in instalments", since the caller asks for a total above 1. The
    // size limit comes before the cast because converting a double outside the range of int is
    // undefined.
    if (!c || c->tipo != TipoCelula::numero || std::fabs(c->numero) >= 1e6) return 1;
    return int(std::trunc(c->numero));
}

double valor_de(const Celula* c) {
    if (!c) return 0.0;
    if (c->tipo == TipoCelula::numero) return c->numero;
    return parse_valor_brl(c->como_texto());
}

}  // namespace

QString _normalizar(const QString& texto) {
    return texto.trimmed().toLower();
}

bool detectar(const QString& caminho) {
    if (!ler_inicio_para_deteccao(caminho, EXTENSOES_PERMITIDAS, 4)) return false;
    try {
        validar_zip_seguro(caminho);
        OpcoesXlsx opcoes;
        // These limits hold for recognition only; importar opens the workbook with the reader's
        // default options.
        opcoes.zip.maximo_por_entrada = INFLADO_MAXIMO_DETECCAO;
        opcoes.zip.maximo_total = INFLADO_MAXIMO_DETECCAO;
        LeitorXlsx leitor(caminho, opcoes);
        return indice_aba_preferida(leitor.nomes_abas()).has_value();
    } catch (const std::exception&) {
        return false;
    }
}

ResultadoImportacao importar(const QString& caminho) {
    validar_arquivo_generico(caminho, EXTENSOES_PERMITIDAS);
    validar_zip_seguro(caminho);

    // Declared outside the try because the row loop runs after the reader has been destroyed.
    Aba aba;
    try {
        LeitorXlsx leitor(caminho);
        const std::optional<int> indice = indice_aba_preferida(leitor.nomes_abas());
        if (!indice)
            throw ArquivoInvalido(QStringLiteral(
                "Não encontrei uma aba \"Por Fatura\" nesta planilha -- este adaptador só lê essa aba (a \"Por "
                "cartão\" tem os mesmos lançamentos duplicados, agrupados diferente)."));
        aba = leitor.ler_aba(*indice);
    } catch (const ErroXlsx& e) {
        throw ArquivoInvalido(mensagem_abertura(e.mensagem()));
    }

    // Accepts "cartão" and "cartao" in any case and captures the next run of non-blank characters:
    // "Subtotal - cartão 0113" gives "0113".
    static const QRegularExpression marcador(QStringLiteral("subtotal\\s*-\\s*cart[aã]o\\s*(\\S+)"),
                                             QRegularExpression::CaseInsensitiveOption);

    ResultadoImportacao r{.fonte = FONTE, .arquivo = caminho};
    QString cartao;
    QString vencimento;
    // The layout has five columns; a sheet narrower than three holds no value
    // column at all, so none of its rows can be a record.
    if (aba.colunas < 3) aba.linhas.clear();
    for (const Linha& linha : aba.linhas) {
        const Celula* a = linha.celula(COLUNA_DATA);
        const QString descricao_bruta = linha.texto(COLUNA_DESCRICAO);
        const TextoSanitizado descricao = sanitizar(descricao_bruta);
        const QString normalizada = _normalizar(descricao.texto);

        // The whole description must be "total", so a shop whose name merely contains the word
        // stays a purchase. This test runs before the date checks, which would otherwise treat the
        // row as a purchase.
        if (normalizada == QStringLiteral("total")) {
            const DataLida d = ler_data(a);
            // Without a valid date this clears the due date, so the rows below never inherit the
            // one of the previous block.
            vencimento = d.iso;
            continue;
        }
        const QRegularExpressionMatch m = marcador.match(descricao.texto);
        if (m.hasMatch()) {
            cartao = m.captured(1);
            continue;
        }
        if (descricao.texto.isEmpty()) continue;

        const DataLida data = ler_data(a);
        if (data.tipo == Data::texto) continue;  // a title, header or label row
        // Only empty and invalid dates get here.
        if (data.tipo != Data::valida) {
            r.avisos << QStringLiteral("Linha %1: lançamento '%2' sem data, ignorado.")
                            .arg(QString::number(linha.numero), descricao_bruta);
            continue;
        }

        const double valor = valor_de(linha.celula(COLUNA_VALOR));
        Lancamento l{.tipo = TIPO_DESPESA,
                     .descricao = descricao.texto,
                     .valor = valor,
                     .data = data.iso,
                     .fonte = FONTE,
                     .cartao_nome = cartao,
                     .vencimento_fatura = vencimento};
        // Either sign of a credit is enough: the word "pagamento" with any value, or a negative
        // value under any description. Credits never take instalment data.
        if (normalizada == QStringLiteral("pagamento") || valor < 0) {
            l.tipo = TIPO_MOVIMENTACAO;
            l.categoria = QStringLiteral("Pagamento de fatura");
            l.abate_fatura = true;
        } else {
            const int atual = numero_inteiro(linha.celula(COLUNA_PARCELA));
            // With 3 in D and 10 in E the record is instalment 3 of 10; with both cells empty the
            // pair is 1 and 1, and the purchase stays a single one.
            const int total = numero_inteiro(linha.celula(COLUNA_QUANTIDADE));
            // "0 de 5" or "6 de 5" is no instalment the bank could bill.
            if (total > 1 && atual >= 1 && atual <= total) {
                l.parcelado = true;
                l.parcela_atual = atual;
                l.parcelas_total = total;
            }
        }
        r.lancamentos.push_back(completar_lancamento(std::move(l), descricao.chave));
    }
    if (aba.truncada) r.avisos << QStringLiteral("Planilha truncada em 50.000 linhas por segurança.");
    return r;
}

Importador importador() {
    return {FONTE, EXTENSOES_PERMITIDAS, &detectar, &importar};
}

}  // namespace ourivel::importadores::porto_seguro_xlsx
