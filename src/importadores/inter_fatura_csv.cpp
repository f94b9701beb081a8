#include "importadores/inter_fatura_csv.h"

#include "common/csv.h"
#include "common/relogio.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace ourivel::importadores::inter_fatura_csv {

namespace {

bool cabecalho_esperado(const QStringList& linha) {
    if (linha.size() < _CABECALHO_ESPERADO.size()) return false;
    for (qsizetype i = 0; i < _CABECALHO_ESPERADO.size(); ++i)
        if (_normalizar(linha[i]) != _CABECALHO_ESPERADO[i]) return false;
    return true;
}

// Every run of hyphens, points, commas, asterisks and white space becomes one
// space: "APP*Transporte" is "APP Transporte".
QString separadores_como_espaco(const QString& texto) {
    QString r;
    r.reserve(texto.size());
    bool em_run = false;
    for (const QChar c : texto) {
        if (c == u'-' || c == u'.' || c == u',' || c == u'*' || c.isSpace()) {
            if (!em_run) r += u' ';
            em_run = true;
        } else {
            r += c;
            em_run = false;
        }
    }
    return r.trimmed();
}

}  // namespace

QString _normalizar(const QString& texto) {
    return normalizar(texto, true);
}

std::pair<QString, QString> _extrair_vencimento_e_cartao(const std::vector<QStringList>& linhas,
                                                         const QStringList& datas_compras) {
    static const QRegularExpression dia_mes(QStringLiteral("^([0-9]{2})/([0-9]{2})$"));
    static const QRegularExpression digitos(QStringLiteral("([0-9]{4})[^0-9]*$"));
    int dia = 0;
    int mes = 0;
    QString cartao;
    for (size_t i = 0; i < std::min<size_t>(linhas.size(), 6); ++i) {
        const QStringList& linha = linhas[i];
        if (std::all_of(linha.begin(), linha.end(), [](const QString& c) { return c.trimmed().isEmpty(); })) continue;
        const QString rotulo = _normalizar(celula(linha, 0));
        const QString segunda = celula(linha, 1).trimmed();
        const QRegularExpressionMatch m = dia_mes.match(segunda);
        if (rotulo == QStringLiteral("vencimento") && m.hasMatch()) {
            dia = m.captured(1).toInt();
            mes = m.captured(2).toInt();
        } else if (rotulo.contains(QStringLiteral("cartao")) && linha.size() > 1) {
            const QRegularExpressionMatch d = digitos.match(segunda);
            if (d.hasMatch()) cartao = d.captured(1);
        }
    }
    if (mes == 0) return {QString(), cartao};
    int ano = relogio::hoje().year();
    if (!datas_compras.isEmpty()) {
        const QString ultima = *std::max_element(datas_compras.begin(), datas_compras.end());
        ano = ultima.left(4).toInt();
        // An invoice of July purchases due in January falls in the next year.
        if (mes < ultima.mid(5, 2).toInt()) ++ano;
    }
    return {data_iso_valida(ano, mes, dia), cartao};
}

bool detectar(const QString& caminho) {
    const std::optional<QStringList> primeira =
        primeiro_registro_para_deteccao(caminho, EXTENSOES_PERMITIDAS, u',', true);
    return primeira && cabecalho_esperado(*primeira);
}

ResultadoImportacao importar(const QString& caminho) {
    validar_arquivo_generico(caminho, EXTENSOES_PERMITIDAS);
    // Rows are pulled from the text as they are needed: a file of many blank
    // lines must not become millions of rows in memory.
    const QString texto = ler_texto(caminho, true);
    std::vector<QStringList> primeiras;
    QStringList datas_compras;
    {
        csv::LeitorCsv leitor(texto, u',');
        QStringList linha;
        QString ultima;
        while (leitor.proxima(linha)) {
            if (primeiras.size() < 6) primeiras.push_back(linha);
            if (leitor.numero() == 1 || linha.size() < 7) continue;
            const QString d = data_de_br(linha[1].trimmed());
            if (d > ultima) ultima = d;
        }
        if (!ultima.isEmpty()) datas_compras << ultima;
    }
    if (primeiras.empty()) throw ArquivoInvalido(QStringLiteral("O arquivo está vazio."));
    if (!cabecalho_esperado(primeiras.front()))
        throw ArquivoInvalido(
            QStringLiteral("Este arquivo não parece ser uma fatura do Banco Inter -- esperava as "
                           "colunas Descricao,Data,Cartao,Lançamento,Categoria,Tipo,Valor e não "
                           "encontrei."));
    const auto [vencimento, cartao] = _extrair_vencimento_e_cartao(primeiras, datas_compras);

    static const QRegularExpression parcela_tipo(
        QStringLiteral("parcela\\s+([0-9]{1,3})\\s*/\\s*([0-9]{1,3})"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    ResultadoImportacao r{.fonte = FONTE, .arquivo = caminho};
    csv::LeitorCsv leitor(texto, u',');
    QStringList linha;
    leitor.proxima(linha);
    while (leitor.proxima(linha)) {
        const qsizetype numero = leitor.numero();
        if (r.lancamentos.size() >= size_t(LINHAS_MAXIMAS)) {
            r.avisos << QStringLiteral("Arquivo truncado em 50.000 lançamentos por segurança.");
            break;
        }
        if (linha.size() < 7) continue;
        const QString data_bruta = linha[1].trimmed();
        if (!tem_forma_br(data_bruta)) continue;
        // A date of the right shape that no calendar has is reported, not stored.
        const QString data = data_de_br(data_bruta);
        if (data.isEmpty()) {
            r.avisos << QStringLiteral("Linha %1: data '%2' não existe no calendário, ignorada.")
                            .arg(numero)
                            .arg(data_bruta);
            continue;
        }
        const TextoSanitizado descricao = sanitizar(separadores_como_espaco(linha[3]));
        if (descricao.texto.isEmpty()) {
            r.avisos << QStringLiteral("Linha %1: sem descrição, ignorada.").arg(numero);
            continue;
        }
        const std::optional<double> lido = ler_valor_brl(linha[6]);
        // An amount that cannot be read would become a zero and vanish with the
        // rows of zero value; it is reported so the purchase is not lost unseen.
        if (!lido) {
            r.avisos << QStringLiteral("Linha %1: valor '%2' não reconhecido, ignorada.")
                            .arg(numero)
                            .arg(linha[6].trimmed());
            continue;
        }
        const double valor = *lido;
        if (valor == 0.0) continue;
        Lancamento l{.tipo = TIPO_MOVIMENTACAO,
                     .descricao = descricao.texto,
                     .valor = valor,
                     .data = data,
                     .fonte = FONTE,
                     .cartao_nome = cartao,
                     .vencimento_fatura = vencimento};
        if (valor > 0) {
            l.categoria = descricao.texto.toLower().contains(QStringLiteral("estorno"))
                              ? QStringLiteral("Crédito/estorno")
                              : QStringLiteral("Pagamento de fatura");
            l.abate_fatura = true;
        } else {
            l.tipo = TIPO_DESPESA;
            l.valor = std::abs(valor);
            l.categoria = QStringLiteral("Cartão");
            const QRegularExpressionMatch m = linha[5].contains(QStringLiteral("parcela"), Qt::CaseInsensitive)
                                                  ? parcela_tipo.match(linha[5])
                                                  : QRegularExpressionMatch();
            if (m.hasMatch()) {
                const int atual = m.captured(1).toInt();
                const int total = m.captured(2).toInt();
                if (total > 1 && atual >= 1 && atual <= total) {
                    l.parcelado = true;
                    l.parcela_atual = atual;
                    l.parcelas_total = total;
                }
            }
        }
        r.lancamentos.push_back(completar_lancamento(std::move(l), descricao.chave));
    }
    if (r.lancamentos.empty())
        r.avisos << QStringLiteral(
            "Reconheci o cabeçalho como fatura Inter, mas nenhuma linha tinha data de compra válida. Confira se o "
            "arquivo tem mesmo os lançamentos (e não só o resumo).");
    return r;
}

Importador importador() {
    return {FONTE, EXTENSOES_PERMITIDAS, &detectar, &importar};
}

}  // namespace ourivel::importadores::inter_fatura_csv
