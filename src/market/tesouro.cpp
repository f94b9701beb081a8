/*
 * Finds the Treasury bonds on offer and, for a lot being saved, the quotation that fits it best.
 * The catalogue yields file addresses, which are checked against the Treasury host and downloaded
 * in turn until one table has rows; that table is sorted and returned. Choosing a bond means
 * scoring the rows by date, so the combined search asks for the table with all its dates. Numbers
 * and dates that cannot be read become 0.0 or an invalid date instead of stopping the search.
 */
#include "market/tesouro.h"

#include "common/csv.h"
#include "common/relogio.h"
#include "market/http_seguro.h"
#include "market/numeros_mercado.h"
#include "market/tipos_investimento.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>

#include <algorithm>
#include <array>

namespace ourivel {

namespace {

constexpr int TIMEOUT_CATALOGO = 15;
constexpr int TIMEOUT_CSV = 25;
constexpr int MAXIMO_ARQUIVOS = 5;
constexpr qsizetype AMOSTRA_DELIMITADOR_TESOURO = 3000;
const QString FONTE_TESOURO = QStringLiteral("Tesouro Transparente");

// An accepted bond scores at least 1000 and the choice starts from 0, so a refused one can never
// win.
constexpr int RECUSADO = -999999;

// Candidate header names of each field, in order of preference.
const std::array<QStringList, 5> CANDIDATOS = {
    QStringList{"Tipo Titulo", "Tipo Título", "Titulo", "Título", "Nome"},
    QStringList{"Data Vencimento", "Vencimento"},
    QStringList{"Data Base", "Data"},
    QStringList{"Taxa Compra Manha", "Taxa Compra Manhã", "Taxa Compra", "Taxa"},
    QStringList{"PU Compra Manha", "PU Compra Manhã", "Preco Unitario Compra", "Preço Compra", "PU Compra"},
};
// The values index both CANDIDATOS and the columns found from it, so their order must stay that of
// the rows above.
enum Campo { Nome, Vencimento, DataBase, Taxa, Preco };

// Both sides are reduced to host and port first, so case and an explicit :443 make no difference.
// The empty check keeps an unreadable address from matching an unreadable setting.
bool endereco_do_tesouro(const ServicosMercado& servicos, const QString& url) {
    const QString a = autoridade_de_url(url);
    return !a.isEmpty() && a == autoridade_de_host(servicos.host_tesouro);
}

// Missing or mistyped JSON keys simply give an empty list. When no resource looks like a CSV, all
// addresses are returned, so the files are still tried.
QStringList enderecos_do_catalogo(const QJsonDocument& catalogo) {
    const QJsonArray recursos =
        catalogo.object().value(QStringLiteral("result")).toObject().value(QStringLiteral("resources")).toArray();
    QStringList csv, todos;
    for (const QJsonValue& v : recursos) {
        const QJsonObject r = v.toObject();
        const QString url = r.value(QStringLiteral("url")).toString().trimmed();
        if (url.isEmpty()) continue;
        todos << url;
        const QString formato = r.value(QStringLiteral("format")).toString().toLower();
        const QString u = url.toLower();
        if (formato.contains(QLatin1String("csv")) || u.endsWith(QLatin1String(".csv")) ||
            u.contains(QLatin1String("download")))
            csv << url;
    }
    return csv.isEmpty() ? todos : csv;
}

}  // namespace

double _numero_tesouro(const QString& texto) {
    QString t;
    t.reserve(texto.size());
    for (const QChar c : texto)
        if (!c.isSpace()) t += c;
    t.remove(u'%');
    t.remove(QStringLiteral("R$"));
    if (t.isEmpty()) return 0.0;
    // Only a comma marks the dots as thousands separators: "R$ 1.234,56" becomes "1234.56", while
    // "1.234" without a comma stays 1.234. The dots must go before the comma turns into one.
    if (t.contains(u',')) {
        t.remove(u'.');
        t.replace(u',', u'.');
    }
    return ler_decimal(t).value_or(0.0);
}

QDate _data_tesouro_para_date(const QString& texto) {
    // Cutting to ten characters drops a time after a full date: "2024-05-10T00:00" is read as
    // "2024-05-10".
    const QString t = texto.left(10).trimmed();
    for (const QString& formato : {QStringLiteral("d/M/yyyy"), QStringLiteral("yyyy-M-d"), QStringLiteral("d-M-yyyy"),
                                   QStringLiteral("yyyy/M/d")}) {
        const QDate d = QDate::fromString(t, formato);
        if (d.isValid()) return d;
    }
    return QDate();
}

// The texts are searched in order, so a year in the first wins over one in the second. The joining
// blank keeps the end of one text and the start of the next from forming a year together.
QString _ano_no_texto(const QStringList& textos) {
    static const QRegularExpression ano(QStringLiteral("(?:19|20)[0-9]{2}"));
    return ano.match(textos.join(u' ')).captured(0);
}

std::vector<TituloTesouro> ler_tabela_tesouro(const QString& texto) {
    const QStringView amostra = QStringView(texto).first(std::min(texto.size(), AMOSTRA_DELIMITADOR_TESOURO));
    const QChar delimitador = amostra.count(u';') >= amostra.count(u',') ? QChar(u';') : QChar(u',');
    csv::LeitorCsv leitor(texto, delimitador);

    QStringList campos;
    while (leitor.proxima(campos) && campos.isEmpty()) {
    }
    if (campos.isEmpty()) return {};
    std::array<qsizetype, 5> coluna;
    coluna.fill(-1);
    // Candidates are tried before columns, so preference beats position: with the header
    // "Titulo;Tipo Titulo" the name comes from the second column. A field without a match keeps
    // -1.
    for (std::size_t f = 0; f < CANDIDATOS.size(); ++f)
        for (const QString& candidato : CANDIDATOS[f]) {
            const auto it = std::find_if(campos.cbegin(), campos.cend(), [&](const QString& cabecalho) {
                return cabecalho.trimmed().compare(candidato, Qt::CaseInsensitive) == 0;
            });
            if (it != campos.cend()) {
                coluna[f] = it - campos.cbegin();
                break;
            }
        }
    // Reads whichever record campos holds at the time, since the header's list is reused for the
    // rows. A missing column or a short row gives an empty text, which later becomes 0.0 or an
    // invalid date.
    const auto campo = [&](Campo f) {
        const qsizetype i = coluna[f];
        return i >= 0 && i < campos.size() ? campos[i].trimmed() : QString();
    };

    std::vector<TituloTesouro> titulos;
    while (leitor.proxima(campos)) {
        if (campos.isEmpty()) continue;
        TituloTesouro t;
        t.nome = campo(Nome);
        if (t.nome.isEmpty()) continue;
        t.vencimento = campo(Vencimento);
        t.data_base = campo(DataBase);
        t.taxa = _numero_tesouro(campo(Taxa));
        t.preco = _numero_tesouro(campo(Preco));
        t.fonte = FONTE_TESOURO;
        titulos.push_back(std::move(t));
    }
    return titulos;
}

std::vector<TituloTesouro> buscar_titulos_tesouro_direto(const ServicosMercado& servicos, bool apenas_ultima_data) {
    if (!servicos.busca_autorizada) throw ErroRede(texto_busca_nao_autorizada());
    const QJsonDocument catalogo =
        http_get_json(servicos,
                      url_servico(servicos.host_tesouro, QStringLiteral("/ckan/api/3/action/package_show"),
                                  QStringLiteral("id=taxas-dos-titulos-ofertados-pelo-tesouro-direto")),
                      TIMEOUT_CATALOGO);

    std::vector<TituloTesouro> titulos;
    // Holds the last failure only, and is reported only when no file gave rows. If the files were
    // read but held none, it stays empty and the general sentence is used.
    QString ultimo_erro;
    for (const QString& url : enderecos_do_catalogo(catalogo).mid(0, MAXIMO_ARQUIVOS)) {
        try {
            // The catalogue is outside input: its addresses are fetched only
            // when they are https on the Treasury's own host.
            if (!endereco_do_tesouro(servicos, url))
                throw ErroRede(
                    QStringLiteral("o catálogo do Tesouro indicou um endereço não permitido (%1).").arg(url.left(200)));
            titulos = ler_tabela_tesouro(http_get_text(servicos, url, TIMEOUT_CSV));
        } catch (const Erro& e) {
            ultimo_erro = e.mensagem();
            continue;
        }
        if (!titulos.empty()) break;
    }
    if (titulos.empty())
        throw ErroRede(QStringLiteral("Não consegui buscar Tesouro Direto agora: ") +
                       (ultimo_erro.isEmpty()
                            ? QStringLiteral("nenhum título foi encontrado nos arquivos do Tesouro Transparente.")
                            : ultimo_erro));

    // datas runs parallel to titulos, so no record may be moved until the latest date is known.
    // Once one date is readable, rows with unreadable dates are dropped with the older ones; if
    // none is, the whole table is kept.
    if (apenas_ultima_data) {
        std::vector<QDate> datas;
        datas.reserve(titulos.size());
        QDate ultima;
        for (const TituloTesouro& t : titulos) {
            datas.push_back(_data_tesouro_para_date(t.data_base));
            if (datas.back().isValid() && (!ultima.isValid() || datas.back() > ultima)) ultima = datas.back();
        }
        if (ultima.isValid()) {
            std::vector<TituloTesouro> recentes;
            for (std::size_t i = 0; i < titulos.size(); ++i)
                if (datas[i] == ultima) recentes.push_back(std::move(titulos[i]));
            titulos = std::move(recentes);
        }
    }
    // The dates are compared as text, so "01/03/2029" sorts before "15/01/2027". This order also
    // settles ties in escolher_titulo_contratado, where the first of equal scores wins.
    std::stable_sort(titulos.begin(), titulos.end(), [](const TituloTesouro& a, const TituloTesouro& b) {
        return std::tie(a.nome, a.vencimento, a.data_base) < std::tie(b.nome, b.vencimento, b.data_base);
    });
    return titulos;
}

std::optional<TituloTesouro> escolher_titulo_contratado(const std::vector<TituloTesouro>& titulos, const QString& tipo,
                                                        const QString& nome_digitado,
                                                        const QString& vencimento_digitado,
                                                        const QString& data_aplicacao) {
    const QString t = normalizar_tipo_investimento(tipo);
    const QString ano = _ano_no_texto({nome_digitado, vencimento_digitado});
    QDate alvo = _data_tesouro_para_date(data_aplicacao);
    if (!alvo.isValid()) alvo = relogio::hoje();

    // A type that is none of the three Treasury ones matches no name, so every bond is refused and
    // the result is empty.
    const auto tipo_confere = [&](const QString& nome) {
        const QString n = nome.toUpper();
        if (t == QStringLiteral("Tesouro Selic / Pós-fixado")) return n.contains(QLatin1String("SELIC"));
        if (t == QStringLiteral("Tesouro Prefixado / Pré-fixado")) return n.contains(QLatin1String("PREFIX"));
        if (t == QStringLiteral("Tesouro IPCA+ / Híbrido")) return n.contains(QLatin1String("IPCA"));
        return false;
    };
    const auto pontuar = [&](const TituloTesouro& titulo) -> qint64 {
        const QDate data = _data_tesouro_para_date(titulo.data_base);
        if (!data.isValid() || !tipo_confere(titulo.nome)) return RECUSADO;
        qint64 pontos = 1000;
        if (!ano.isEmpty()) {
            if (!titulo.vencimento.contains(ano) && !titulo.nome.contains(ano)) return RECUSADO;
            pontos += 500;
        }
        // A quotation on or before the application day always beats one after
        // it, and nearer beats farther.
        const qint64 delta = data.daysTo(alvo);
        // One point is one day. For an application on 10/03/2024, a quotation of 08/03 has delta 2
        // and adds 299998, one of 11/03 has delta -1 and adds 99999. With year, rate and price all
        // present the totals are 301528 and 101529.
        pontos += delta >= 0 ? 300000 - std::min<qint64>(delta, 300000) : 100000 - std::min<qint64>(-delta, 100000);
        if (titulo.taxa != 0) pontos += 20;
        if (titulo.preco > 0) pontos += 10;
        return pontos;
    };

    const TituloTesouro* melhor = nullptr;
    qint64 maior = 0;
    // Strictly greater: among equal scores the table's order stands.
    for (const TituloTesouro& titulo : titulos) {
        const qint64 p = pontuar(titulo);
        if (p > maior) {
            maior = p;
            melhor = &titulo;
        }
    }
    if (!melhor) return std::nullopt;
    // Returns a copy, so the result stays valid after the table is gone, as when the caller passes
    // a temporary.
    return *melhor;
}

// Both fields stay empty when the table was fetched but no bond matched; erro is filled only when
// an Erro was caught. Asking for the latest date alone would discard the quotations near an older
// application day.
ResultadoTaxaTesouro buscar_taxa_tesouro_contratada(const ServicosMercado& servicos, const QString& tipo,
                                                    const QString& nome_digitado, const QString& vencimento_digitado,
                                                    const QString& data_aplicacao) {
    ResultadoTaxaTesouro r;
    try {
        r.titulo = escolher_titulo_contratado(buscar_titulos_tesouro_direto(servicos, false), tipo, nome_digitado,
                                              vencimento_digitado, data_aplicacao);
    } catch (const Erro& e) {
        r.erro = e.mensagem();
    }
    return r;
}

}  // namespace ourivel
