/*
 * Prepares the values behind the reports screen: month choices and periods, receipt data, register
 * rows and the reasons a file cannot be opened or deleted. Months travel as labels that
 * rotulo_mes_ano writes and primeiro_dia reads back, and periodo_relatorio turns a chosen pair
 * into ISO dates. The receipt form passes through dados_recibo first, and its trimmed result then
 * supplies the suggested file name and the register entry. Bad input is thrown as Erro with a
 * message for the user, while the file checks return their message as an optional text.
 */
#include "ui/screens/relatorios_logica.h"

#include "common/datas.h"
#include "common/erro.h"
#include "common/sqlite.h"
#include "common/valores.h"
#include "local/caminhos.h"
#include "store/colunas_banco.h"
#include "ui/tabelas.h"

#include <QFileInfo>

#include <algorithm>

namespace ourivel {

namespace {

constexpr int MESES_ANTES = 36;
constexpr int MESES_DEPOIS = 18;
constexpr int LIMITE_TIPO = 80;

// The first day of the month a label names; invalid when it names none.
QDate primeiro_dia(const QString& rotulo) {
    const QString t = rotulo.trimmed();
    // Splitting at the last space leaves the year on the right. The name at index 2 of
    // MESES_PT_RELATORIO followed by "2024" gives 1 March 2024; a label without a space, or with a
    // year that is not a number, gives an invalid date.
    const qsizetype espaco = t.lastIndexOf(QLatin1Char(' '));
    if (espaco <= 0) return {};
    const QString nome = t.left(espaco).trimmed();
    bool ok = false;
    const int ano = t.mid(espaco + 1).toInt(&ok);
    if (!ok) return {};
    for (qsizetype i = 0; i < MESES_PT_RELATORIO.size(); ++i)
        if (MESES_PT_RELATORIO[i].compare(nome, Qt::CaseInsensitive) == 0)
            return QDate(ano, static_cast<int>(i) + 1, 1);
    return {};
}

// The label of a stored date's month; the current month's for a text that
// is not a date.
QString rotulo_do_texto(const QString& texto, const QDate& hoje) {
    const QDate d = ler_data_iso(texto);
    return rotulo_mes_ano(d.isValid() ? d : hoje);
}

// A typed amount of the form, with the field's name in the refusal.
double valor_do_campo(const QString& texto, const QString& campo) {
    try {
        return parse_valor(texto);
    } catch (const ValorForaDoLimite&) {
        throw Erro(QStringLiteral("%1 está fora do limite aceito.").arg(campo));
    } catch (const ErroConversao&) {
        throw Erro(QStringLiteral("%1 inválido: \"%2\". Digite o valor em reais, por exemplo 1.234,56.")
                       .arg(campo, texto.trimmed()));
    }
}

QString com_maiuscula(QString texto) {
    // The check is needed because an empty text has no first character to write to.
    if (!texto.isEmpty()) texto[0] = texto[0].toUpper();
    return texto;
}

// A regular .pdf or .xlsx file: what the program writes as a report.
bool arquivo_de_relatorio(const QFileInfo& info) {
    const QString sufixo = info.suffix().toLower();
    // isFile follows links, so a link to a report would pass without the isSymLink test. suffix()
    // takes just the part after the last dot, so "a.pdf.exe" counts as "exe" and is refused.
    return !info.isSymLink() && info.isFile() && (sufixo == QLatin1String("pdf") || sufixo == QLatin1String("xlsx"));
}

}  // namespace

// ---- Months ----

QString rotulo_mes_ano(const QDate& dia) {
    // Needs a valid date: an invalid one has month 0, which would index before the start of the
    // list.
    return MESES_PT_RELATORIO[dia.month() - 1] + QLatin1Char(' ') + QString::number(dia.year());
}

// Gives 55 labels, oldest first, with the current month among them: in March 2024 they run from
// March 2021 to September 2025.
QStringList _opcoes_mes_ano(const QDate& hoje) {
    const QDate mes(hoje.year(), hoje.month(), 1);
    QStringList r;
    for (int i = -MESES_ANTES; i <= MESES_DEPOIS; ++i) r << rotulo_mes_ano(mes.addMonths(i));
    return r;
}

std::pair<QString, QString> _mes_ano_para_iso(const QString& rotulo) {
    const QDate inicio = primeiro_dia(rotulo);
    if (!inicio.isValid()) throw Erro(QStringLiteral("Mês inválido: %1.").arg(rotulo));
    // Going one month ahead and one day back finds the last day whatever the month's length:
    // February 2024 gives 2024-02-01 and 2024-02-29.
    return {data_para_iso(inicio), data_para_iso(inicio.addMonths(1).addDays(-1))};
}

EscolhaMeses _intervalo_meses_com_dados(const DatasComDados& datas, const QDate& hoje) {
    EscolhaMeses e;
    e.opcoes = _opcoes_mes_ano(hoje);
    e.de = rotulo_do_texto(datas.primeira, hoje);
    e.ate = rotulo_do_texto(datas.ultima, hoje);
    // Data far in the past or far ahead (a long instalment series) must still
    // be reachable, and a proposed month must be one the chooser can show.
    if (e.opcoes.contains(e.de) && e.opcoes.contains(e.ate)) return e;
    // The labels are turned back into dates because, as text, they would sort by month name. Just
    // the two end months are added, not those between them and the usual range, so the list may
    // have a gap.
    std::vector<QDate> meses;
    for (const QString& r : e.opcoes) meses.push_back(primeiro_dia(r));
    for (const QString& r : {e.de, e.ate}) meses.push_back(primeiro_dia(r));
    std::sort(meses.begin(), meses.end());
    // unique removes neighbouring duplicates only, hence the sort before it. Duplicates arise when
    // both ends fall in the same month or one is already among the options.
    meses.erase(std::unique(meses.begin(), meses.end()), meses.end());
    e.opcoes.clear();
    for (const QDate& m : meses) e.opcoes << rotulo_mes_ano(m);
    return e;
}

QString PeriodoRelatorio::conta_das_linhas() const {
    return conta.isEmpty() ? QStringLiteral("Todas") : conta;
}

// No chosen account gives an absent set, not an empty one; a chosen account gives a set with that
// single name.
std::optional<QSet<QString>> PeriodoRelatorio::contas_saldo() const {
    if (conta.isEmpty()) return std::nullopt;
    return QSet<QString>{conta};
}

PeriodoRelatorio periodo_relatorio(const QString& de, const QString& ate, const QString& conta) {
    PeriodoRelatorio p;
    p.inicio = _mes_ano_para_iso(de).first;
    p.fim = _mes_ano_para_iso(ate).second;
    // ISO dates with four-digit years compare as text in calendar order. The same month on both
    // sides passes, because its first day comes before its last.
    if (p.inicio > p.fim) throw Erro(QStringLiteral("O mês inicial não pode ser depois do mês final."));
    p.rotulo = de == ate ? de : de + QStringLiteral(" a ") + ate;
    const QString c = conta.trimmed();
    // "Todas" is stored as an empty conta, the form that conta_das_linhas and contas_saldo test
    // for.
    p.conta = c == QStringLiteral("Todas") ? QString() : c;
    return p;
}

// ---- Receipt ----

DadosRecibo dados_recibo(const CamposRecibo& c, const QDateTime& agora) {
    DadosRecibo d;
    d.empresa = c.empresa.trimmed();
    d.empresa_doc = c.empresa_doc.trimmed();
    d.referente = c.referente.trimmed();
    d.valor_extenso = c.valor_extenso.trimmed();
    d.conta = c.conta.trimmed();
    d.favorecido = c.favorecido.trimmed();
    d.favorecido_doc = c.favorecido_doc.trimmed();
    d.recibo = c.recibo.trimmed();
    d.talao = c.talao.trimmed();
    d.vias = c.vias.trimmed();
    d.documento = c.documento.trimmed();
    d.orgao = c.orgao.trimmed();
    d.localidade = c.localidade.trimmed();
    d.observacao = c.observacao.trimmed();
    d.data = agora.toString(QStringLiteral("dd/MM/yyyy HH:mm"));
    // An unreadable amount throws here, so the caller gets no partly filled receipt.
    d.valor_num = valor_do_campo(c.valor, QStringLiteral("Valor bruto"));
    d.desconto_num = valor_do_campo(c.desconto, QStringLiteral("Desconto"));
    // A discount larger than the amount gives 0, not a negative net: 100 less 150 is 0.
    d.liquido_num = std::max(0.0, d.valor_num - d.desconto_num);
    // Wording typed by the user is kept. The generated one spells the gross amount, not the net,
    // and is skipped when that amount is zero or negative.
    if (d.valor_num > 0 && d.valor_extenso.isEmpty())
        d.valor_extenso = com_maiuscula(numero_por_extenso_reais(d.valor_num));
    return d;
}

QString nome_sugerido_recibo(const DadosRecibo& dados, const QDateTime& agora) {
    QString base = dados.empresa;
    if (base.isEmpty()) base = dados.favorecido;
    if (base.isEmpty()) base = QStringLiteral("ourivel");
    // The "h" sits outside the date pattern because Qt would read it there as the hour. On 5 March
    // 2024 at 14:07 the name ends in "_2024-03-05_1407h.pdf".
    return QStringLiteral("recibo_") + limpar_nome_arquivo(base) + u'_' +
           agora.toString(QStringLiteral("yyyy-MM-dd_HHmm")) + QStringLiteral("h.pdf");
}

QString tipo_relatorio_recibo(const DadosRecibo& dados) {
    QString tipo = QStringLiteral("Recibo");
    if (!dados.empresa.isEmpty())
        tipo += QStringLiteral(" - ") + dados.empresa;
    else if (!dados.favorecido.isEmpty())
        tipo += QStringLiteral(" - ") + dados.favorecido;
    // The cut applies to the whole text: "Recibo - " takes 9 of the 80 characters, leaving 71 for
    // the name.
    return tipo.left(LIMITE_TIPO);
}

// An empty path stays empty instead of becoming a file called ".pdf". "recibo.PDF" is left alone,
// while "recibo.txt" becomes "recibo.txt.pdf".
QString com_extensao_pdf(const QString& caminho) {
    if (caminho.isEmpty() || caminho.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive)) return caminho;
    return caminho + QStringLiteral(".pdf");
}

// ---- Register ----

LinhaRelatorio linha_relatorio(const db::Linha& e) {
    namespace c = col_relatorios_gerados;
    LinhaRelatorio l;
    l.id = e.inteiro(c::ID);
    l.tipo = e.texto(c::TIPO);
    l.gerado = texto_momento(e.texto(c::CRIADO_EM));
    l.inicio = texto_data(e.texto(c::PERIODO_INICIO));
    l.fim = texto_data(e.texto(c::PERIODO_FIM));
    // Kept as stored, unlike the dates, which are formatted for display; the file checks below
    // trim it themselves.
    l.caminho = e.texto(c::CAMINHO);
    return l;
}

std::vector<LinhaRelatorio> linhas_relatorios(const std::vector<db::Linha>& entradas) {
    std::vector<LinhaRelatorio> r;
    r.reserve(entradas.size());
    for (const db::Linha& e : entradas) r.push_back(linha_relatorio(e));
    return r;
}

std::optional<QString> motivo_para_nao_abrir(const QString& caminho) {
    if (caminho.trimmed().isEmpty()) return QStringLiteral("O histórico não guardou o caminho desse arquivo.");
    const QFileInfo info(caminho.trimmed());
    // exists() follows links, so a link with a missing target reports false. Testing isSymLink as
    // well sends it on to the file type refusal instead of calling it gone.
    if (!info.exists() && !info.isSymLink()) return QStringLiteral("O arquivo não existe mais nesse caminho.");
    if (!arquivo_de_relatorio(info))
        return QStringLiteral("Por segurança, o Ourivel só abre por aqui arquivos .pdf e .xlsx.");
    return std::nullopt;
}

// Meant to be called after an attempt to delete, which it does not make itself. No text means
// nothing is left at the path; a report file still present is put down to the system refusing the
// deletion.
std::optional<QString> motivo_arquivo_que_ficou(const QString& caminho) {
    if (caminho.trimmed().isEmpty()) return std::nullopt;
    const QFileInfo info(caminho.trimmed());
    if (!info.exists() && !info.isSymLink()) return std::nullopt;
    if (!arquivo_de_relatorio(info))
        return QStringLiteral(
            "por segurança, o Ourivel só apaga arquivos .pdf e .xlsx, e esse caminho não é um deles.");
    return QStringLiteral(
        "o sistema não deixou apagar o arquivo. Ele pode estar aberto em outro programa, ou a pasta não permite "
        "apagar.");
}

// ---- Help ----

QString texto_ajuda_relatorios() {
    // Nothing ties the quoted captions, such as "Gerar recibo PDF", to the widgets, so a renamed
    // caption has to be changed here by hand.
    return QStringLiteral(
        "Esta tela gera dois documentos, e cada arquivo gerado entra no histórico logo abaixo, de onde dá pra "
        "abrir ou apagar.\n\n"
        "Recibo PDF: preencha só os campos que precisar (empresa, recebedor, valor bruto, desconto...) e clique "
        "em \"Gerar recibo PDF\". O valor por extenso é escrito sozinho quando fica em branco. Em \"Vias\", 2 "
        "põe duas cópias iguais na mesma folha A4, pra recortar. O recibo não usa o período por mês.\n\n"
        "Exportar Excel: gera a planilha completa de um período, no mesmo formato do painel de despesas, com "
        "Resumo, Painel de Despesas (totais como fórmula viva), Saldo por contas, Limites, Investimentos e "
        "Histórico mensal.\n\n"
        "Período: escolha o mês inicial em \"De (mês)\" e o final em \"Até (mês)\"; entram os meses inteiros. "
        "Pra um mês só, escolha o mesmo nos dois.\n\n"
        "Conta: escolha uma conta pra ver só ela, ou deixe em \"Todas\" pra ver tudo, bem separado por conta "
        "dentro da planilha.\n\n"
        "Os relatórios são apoio de organização. Para imposto de renda e contabilidade, confira informes "
        "oficiais, extratos, notas de corretagem e contador.");
}

}  // namespace ourivel
