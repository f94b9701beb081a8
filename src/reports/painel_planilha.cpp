/*
 * Builds the period's Excel report from the finance store and the expense rows it is given, with
 * one function for each sheet. exportar_painel_planilha calls them in the order of the tabs and
 * saves last. Where a total is a formula, its result is also computed here from the values
 * written, for readers that do not recalculate. The panel's "Na conta" cell points at the total of
 * the balances sheet, so that total's position and value are worked out before the sheet exists.
 * Rows go from top to bottom, as Aba requires.
 */
#include "reports/painel_planilha.h"

#include "common/datas.h"
#include "common/relogio.h"
#include "common/sqlite.h"
#include "common/valores.h"
#include "reports/investimentos_relatorio.h"
#include "store/banco.h"
#include "store/colunas_banco.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <map>

namespace ourivel {

const QString TIPO_RELATORIO_PLANILHA = QStringLiteral("Planilha do período (Excel)");

namespace {

const QString SEM_CONTA_VINCULADA = QStringLiteral("Sem conta vinculada");
// Names the sheet and also appears in the formula that points at it; the two have to stay the same
// text.
const QString ABA_SALDOS = QStringLiteral("Saldo por contas");

// Data rows of the panel start below its header and summary block.
constexpr int PRIMEIRA_LINHA_PAINEL = 11;
// The other tables have their header on row 3 and data from row 4.
constexpr int CABECALHO_TABELA = 3;
constexpr int PRIMEIRA_LINHA_TABELA = 4;

// Rounds to two decimals, halves away from zero: 10.126 becomes 1012.6, then 1013, then 10.13. The
// totals of balances, limits and investments add values already rounded this way, so they match
// what Excel adds up from the cells.
double centavos(double v) {
    return std::round(v * 100.0) / 100.0;
}

// Handles single letters: 0 is A and 25 is Z. A column past Z would give a character that is no
// column.
QString letra(int coluna) {
    return QString(QChar(u'A' + coluna));
}

// "F11:F20".
QString faixa(int coluna, int primeira, int ultima) {
    return letra(coluna) + QString::number(primeira) + u':' + letra(coluna) + QString::number(ultima);
}

QString rotulo_periodo_ou_todo(const QString& rotulo) {
    return rotulo.trimmed().isEmpty() ? QStringLiteral("Todo o período") : rotulo;
}

// A title merged over the sheet's width, on a row of its own height.
void titulo(Aba& aba, int ultima_coluna, const QString& texto, double altura) {
    aba.mesclar(1, A, ultima_coluna, texto, estilo_titulo().alinhado(Horizontal::Esquerda));
    aba.altura(1, altura);
}

// Fills the row from column A, one title per column. An `altura` of 0 leaves the row at its
// default height.
void cabecalho(Aba& aba, int linha, const QStringList& titulos, double altura = 0) {
    const Estilo estilo = estilo_cabecalho();
    for (int c = 0; c < titulos.size(); ++c) aba.texto(linha, c, titulos[c], estilo);
    if (altura > 0) aba.altura(linha, altura);
}

void larguras(Aba& aba, std::initializer_list<double> valores) {
    int c = 0;
    for (double v : valores) aba.largura(c++, v);
}

Estilo celula(Horizontal h, const QString& formato = QString()) {
    return estilo_celula().alinhado(h).com_formato(formato);
}

// No selection at all means that every account shows; a selection that is present but empty hides
// them all.
bool conta_visivel(const ContasVisiveis& visiveis, const QString& conta) {
    return !visiveis || visiveis->contains(conta);
}

// The accounts of the balances sheet, in the accounts' own order.
std::vector<db::Linha> saldos_visiveis(Banco& banco, const ContasVisiveis& visiveis) {
    std::vector<db::Linha> contas;
    for (db::Linha& s : banco.listar_saldos())
        if (conta_visivel(visiveis, s.texto(col_saldos::NOME))) contas.push_back(std::move(s));
    return contas;
}

// Has to agree with the row _aba_saldo_por_contas gives its total. With 3 accounts the data is on
// rows 4 to 6, row 7 stays blank and the total is on 4 + 3 + 1 = 8, so the reference is 'Saldo por
// contas'!D8; the quotes are needed for the spaces. With no accounts it points at D5, which that
// sheet leaves blank: Excel reads it as 0, equal to `valor`.
RefNaConta referencia_total_saldos(const std::vector<db::Linha>& contas) {
    RefNaConta ref;
    const int k = static_cast<int>(contas.size());
    ref.celula = QStringLiteral("'%1'!D%2").arg(ABA_SALDOS).arg(PRIMEIRA_LINHA_TABELA + k + 1);
    // Rounded per account before adding, as the cells are.
    for (const db::Linha& s : contas) ref.valor += centavos(s.real(col_saldos::VALOR));
    return ref;
}

// One row of the limits sheet: an account with cards, or the cards without one.
struct GrupoLimite {
    QString nome;
    double limite = 0;
    double usado = 0;
    double disponivel = 0;
    // Available next month; the same as `disponivel` when there is no projection.
    double proximo = 0;
    QString vencimento;   // of the group's first card
    QStringList cartoes;  // reference names
};

// Keeps what follows the last " - ": "Banco A - Titular - Gold" gives "Gold". A name without the
// separator comes back whole.
QString nome_curto_cartao(const QString& nome) {
    const qsizetype i = nome.lastIndexOf(QStringLiteral(" - "));
    return i < 0 ? nome : nome.mid(i + 3);
}

// The same rules as the limits screen: an account's shared limit and usage
// count once for all its cards; the cards without an existing account add up
// their own limits and usage, and their next month is what is available now.
std::vector<GrupoLimite> grupos_limite(Banco& banco, const ContasVisiveis& visiveis) {
    // For linked cards the loop below takes the limit from the card summary, where it is the
    // account's shared one. The cards without an account need their own limit, looked up here by
    // card id.
    QHash<qint64, double> limite_proprio;
    for (const db::Linha& c : banco.listar_cartoes())
        limite_proprio.insert(c.inteiro(col_cartoes::ID), c.real(col_cartoes::LIMITE_TOTAL));

    std::map<QString, GrupoLimite> grupos;  // ordered by name
    // Remembers the answer of conta_existe for each name, so several cards of one account ask the
    // store once.
    QHash<QString, bool> existe;
    for (const ResumoCartao& r : banco.resumo_cartoes()) {
        const QString conta = r.banco_vinculado.trimmed();
        auto e = existe.constFind(conta);
        if (e == existe.cend()) e = existe.insert(conta, banco.conta_existe(conta));
        const bool vinculado = *e;
        // The selection hides accounts, not the cards without an existing one: those stay on the
        // sheet whatever is selected.
        if (vinculado && !conta_visivel(visiveis, conta)) continue;
        const QString nome = vinculado ? conta : SEM_CONTA_VINCULADA;
        // Has to be read before grupos[nome], which creates the entry; after it, no card would
        // count as the first and the name and due day would stay empty.
        const bool primeiro = !grupos.count(nome);
        GrupoLimite& g = grupos[nome];
        if (primeiro) {
            g.nome = nome;
            g.vencimento = r.vencimento;
        }
        if (vinculado) {
            // The cards of one account repeat the account's figures, so these are assigned, not
            // added: two cards sharing a limit of 5000 give 5000. In the branch below, cards with
            // limits of 1000 and 2000 give 3000.
            g.limite = r.limite;
            g.usado = r.usado;
        } else {
            g.limite += limite_proprio.value(r.id, 0.0);
            g.usado += r.usado_no_cartao;
        }
        g.cartoes << nome_curto_cartao(r.nome);
    }

    std::vector<GrupoLimite> saida;
    for (auto& [nome, g] : grupos) {
        // Done after the loop over the cards, since the sums of the unlinked group change until
        // its last card is in.
        g.disponivel = g.limite - g.usado;
        g.proximo = g.disponivel;
        // The projection is asked for by account name, and this group's name stands for no
        // account.
        if (g.nome != SEM_CONTA_VINCULADA) {
            try {
                g.proximo = banco.disponivel_proximo_mes_por_conta(g.nome).disponivel;
            } catch (const Erro&) {
                // Next month's figure is a projection: without it the sheet
                // still shows what is available now.
            }
        }
        saida.push_back(std::move(g));
    }
    return saida;
}

}  // namespace

// ---- the panel ----

void _escrever_painel_planilha(WorkbookEstilizado& wb, const std::vector<LinhaPlanilha>& linhas,
                               const TotaisPlanilha& totais, const QString& rotulo_periodo, const QString& nome_aba,
                               const std::optional<RefNaConta>& ref_na_conta) {
    Aba aba = wb.nova_aba(nome_aba);
    titulo(aba, G, QStringLiteral("PAINEL DE DESPESAS: ") + rotulo_periodo_ou_todo(rotulo_periodo).toUpper(), 26);

    const int n = static_cast<int>(linhas.size());
    const int primeira = PRIMEIRA_LINHA_PAINEL;
    // Without rows the range still covers one row, F11:F11; 11 + 0 - 1 alone would give F11:F10,
    // reaching into the header. Three rows give F11:F13.
    const int ultima = std::max(primeira, primeira + n - 1);
    const QString valores = faixa(F, primeira, ultima);
    const QString status = faixa(G, primeira, ultima);

    // What each formula computes now, from the values as written.
    double total = 0;
    QHash<QString, double> por_status;
    for (const LinhaPlanilha& l : linhas) {
        // Added unrounded, because column F receives the values unrounded too.
        total += l.valor;
        // Grouped by the text status_planilha returns, the same one column G receives, so these
        // sums are what SUMIF finds.
        por_status[status_planilha(l.status)] += l.valor;
    }

    const Estilo rotulo = Estilo().com_negrito().alinhado(Horizontal::Direita);
    const Estilo valor = Estilo(rotulo).com_formato(FORMATO_DINHEIRO);
    aba.texto(2, B, QStringLiteral("Na conta"), rotulo);
    // A given reference wins over totais.na_conta, for the stored number as well as for the
    // formula.
    const double na_conta = ref_na_conta ? ref_na_conta->valor : centavos(totais.na_conta);
    if (ref_na_conta)
        aba.formula(2, C, QStringLiteral("=") + ref_na_conta->celula, na_conta, valor);
    else
        aba.numero(2, C, na_conta, valor);
    aba.texto(3, B, QStringLiteral("TOTAL GERAL:"), rotulo);
    aba.formula(3, C, QStringLiteral("=SUM(%1)").arg(valores), total, valor);
    // Rows 4 to 7, in this order; PENDENTE is what the others leave of the total.
    const QString por_linha[4] = {STATUS_DESPESA[1], STATUS_DESPESA[2], STATUS_DESPESA[3], STATUS_DESPESA[4]};
    // Starts from the total and loses the four sums: 1000 with 300, 200, 100 and 0 leaves 400. A
    // row whose status is none of the four therefore counts as pending, just as in the formula of
    // row 8.
    double pendente = total;
    // Row 4 + i belongs to por_linha[i], and the formulas of rows 8 and 9 name C4 to C7 directly,
    // so a change of order or count has to reach them too.
    for (int i = 0; i < 4; ++i) {
        const double soma = por_status.value(por_linha[i]);
        pendente -= soma;
        aba.texto(4 + i, B, por_linha[i].toUpper() + u':', rotulo);
        // The criterion is the status as column G shows it; upper case is for the label alone.
        aba.formula(4 + i, C, QStringLiteral("=SUMIF(%1,\"%2\",%3)").arg(status, por_linha[i], valores), soma, valor);
    }
    aba.texto(8, B, QStringLiteral("PENDENTE:"), rotulo);
    aba.formula(8, C, QStringLiteral("=C3-C4-C5-C6-C7"), pendente, valor);
    aba.texto(9, B, QStringLiteral("Diferença"), rotulo);
    // C5 is the row of por_linha[1], which is STATUS_DESPESA[2], the sum the stored result
    // subtracts. Formula and result have to change together.
    aba.formula(9, C, QStringLiteral("=C2-C5"), na_conta - por_status.value(STATUS_DESPESA[2]), valor);

    // Row 10 sits directly above PRIMEIRA_LINHA_PAINEL, and the filter further down starts on it.
    cabecalho(
        aba, 10,
        {QStringLiteral("Mês"), QStringLiteral("Data Venc."), QStringLiteral("Conta"), QStringLiteral("Categoria"),
         QStringLiteral("Descrição"), QStringLiteral("Valor (R$)"), QStringLiteral("Status"),
         QStringLiteral("Quem Pagou?"), QStringLiteral("status"), QStringLiteral("dia")},
        24);
    aba.congelar_acima(primeira);

    const Estilo centro = celula(Horizontal::Centro);
    const Estilo esquerda = celula(Horizontal::Esquerda);
    const Estilo data = celula(Horizontal::Centro, FORMATO_DATA);
    const Estilo dinheiro_cel = celula(Horizontal::Direita, FORMATO_DINHEIRO);
    // One finished style per status, made before the loop so that rows just look it up.
    QHash<QString, Estilo> estilo_status;
    for (auto it = _CORES_STATUS_XLSX().cbegin(); it != _CORES_STATUS_XLSX().cend(); ++it)
        estilo_status.insert(it.key(), Estilo(centro).com_fundo(it->fundo).com_cor(it->texto).com_negrito());
    // Month labels repeat for every row of a month.
    QHash<QString, QString> mes_de;

    qsizetype maior_conta = 0;
    qsizetype maior_descricao = 0;
    int linha = primeira;
    for (const LinhaPlanilha& l : linhas) {
        // Keeps the date part: "2024-03-05 10:20" becomes "2024-03-05". The same text is the key
        // of the month labels kept in mes_de.
        const QString venc = l.venc.left(10);
        auto mes = mes_de.constFind(venc);
        if (mes == mes_de.cend()) mes = mes_de.insert(venc, rotulo_mes_planilha(venc));
        aba.texto(linha, A, *mes, centro);
        // A real date cell sorts and filters as a date; a text that cannot be read as one is shown
        // as it came instead of being lost.
        if (const QDate d = ler_data_iso(venc); d.isValid())
            aba.data(linha, B, d, data);
        else
            aba.texto(linha, B, venc, centro);
        aba.texto(linha, C, l.conta, esquerda);
        aba.texto(linha, D, l.categoria, centro);
        aba.texto(linha, E, l.descricao, esquerda);
        aba.numero(linha, F, l.valor, dinheiro_cel);
        const QString st = status_planilha(l.status);
        // A status without colours of its own gets the plain centred style.
        aba.texto(linha, G, st, estilo_status.value(st, centro));
        aba.texto(linha, H, l.quem_pagou, esquerda);
        aba.texto(linha, I, l.confirmado ? QStringLiteral("pago") : QString(), centro);
        // The date needs both the confirmation and a readable confirmado_em. Otherwise the cell is
        // blank but keeps its border and date format, so a date typed there later looks like the
        // others.
        if (const QDate d = ler_data_iso(l.confirmado_em); l.confirmado && d.isValid())
            aba.data(linha, J, d, data);
        else
            aba.vazia(linha, J, data);
        maior_conta = std::max(maior_conta, l.conta.size());
        maior_descricao = std::max(maior_descricao, l.descricao.size());
        ++linha;
    }

    // The notice takes the first data row, and the drop-downs and filter are left out. The
    // formulas above still hold: F11 is empty, so they add up to 0.
    if (linhas.empty()) {
        aba.texto(primeira, A, QStringLiteral("Nada neste período."), estilo_aviso());
    } else {
        aba.lista(primeira, ultima, G, STATUS_DESPESA, true, QStringLiteral("Escolha como esta linha foi resolvida."),
                  QStringLiteral("Use um dos status do painel."));
        // Blank is accepted because it is the state of a row not yet confirmed.
        aba.lista(primeira, ultima, I, {QStringLiteral("pago")}, true,
                  QStringLiteral("Marque \"pago\" quando já estiver de fato confirmado (o OK -- separado do Status)."));
        aba.filtro(10, A, ultima, J);
    }

    // The longest text plus 3, kept between `base` and 62: with a base of 30, 20 characters give
    // 30, 40 give 43 and 100 give 62.
    const auto alargar = [](double base, qsizetype maior) {
        return std::max(base, std::min(62.0, static_cast<double>(maior) + 3));
    };
    larguras(aba, {16, 22, alargar(30, maior_conta), 14, alargar(54, maior_descricao), 16, 19, 16, 10, 13});
    aba.ocultar_grade();
}

// ---- summary ----

void _aba_resumo_planilha(WorkbookEstilizado& wb, const TotaisPlanilha& totais, const QString& rotulo_periodo,
                          const QString& identidade, const std::vector<std::pair<QString, QString>>& extras) {
    Aba aba = wb.nova_aba(QStringLiteral("Resumo"));
    titulo(aba, C, QStringLiteral("OURIVEL - RESUMO DO PERÍODO"), 26);

    std::vector<std::pair<QString, QString>> linhas = {
        {QStringLiteral("Gerado por"), identidade},
        {QStringLiteral("Período"), rotulo_periodo_ou_todo(rotulo_periodo)},
        {QStringLiteral("Gerado em"), relogio::agora().toString(QStringLiteral("dd/MM/yyyy HH:mm"))},
    };
    // The extras follow the three fixed rows and push the totals down. With one extra, rows 3 to 6
    // are filled, 7 stays blank, the heading is on 8 and the totals start on 9.
    linhas.insert(linhas.end(), extras.begin(), extras.end());
    const Estilo rotulo = Estilo().com_negrito();
    int linha = 3;
    for (const auto& [r, v] : linhas) {
        aba.texto(linha, A, r, rotulo);
        aba.texto(linha, B, v);
        ++linha;
    }

    ++linha;
    aba.texto(linha, A, QStringLiteral("TOTAIS POR STATUS"), estilo_total());
    aba.vazia(linha, B, estilo_total());
    ++linha;
    const Estilo valor = Estilo().com_formato(FORMATO_DINHEIRO).alinhado(Horizontal::Direita);
    // The label is both the cell's text and the key for totais.valor. The amounts are fixed
    // numbers, so a status changed later on the panel does not move them.
    for (const QString& r : TotaisPlanilha::rotulos()) {
        aba.texto(linha, A, r, rotulo);
        aba.numero(linha, B, centavos(totais.valor(r)), valor);
        ++linha;
    }
    larguras(aba, {26, 40, 12});
    aba.ocultar_grade();
}

// ---- balances ----

RefNaConta _aba_saldo_por_contas(WorkbookEstilizado& wb, Banco& banco, const ContasVisiveis& contas_visiveis) {
    const std::vector<db::Linha> contas = saldos_visiveis(banco, contas_visiveis);
    Aba aba = wb.nova_aba(ABA_SALDOS);
    titulo(aba, E, QStringLiteral("SALDO POR CONTAS"), 24);
    aba.texto(2, A,
              QStringLiteral("Marque \"Não\" na coluna Somar? para tirar a conta do total (e do \"Na conta\" do "
                             "painel)."),
              estilo_nota());
    cabecalho(aba, CABECALHO_TABELA,
              {QStringLiteral("Titular"), QStringLiteral("Banco"), QStringLiteral("Conta"),
               QStringLiteral("Saldo (R$)"), QStringLiteral("Somar?")});

    const Estilo esquerda = celula(Horizontal::Esquerda);
    const Estilo dinheiro_cel = celula(Horizontal::Direita, FORMATO_DINHEIRO);
    const Estilo somar = celula(Horizontal::Centro).com_fundo(COR_SOMAR_PLANILHA);
    int linha = PRIMEIRA_LINHA_TABELA;
    for (const db::Linha& s : contas) {
        aba.texto(linha, A, s.texto(col_saldos::TITULAR_NOME), esquerda);
        aba.texto(linha, B, s.texto(col_saldos::BANCO_NOME), esquerda);
        aba.texto(linha, C, s.texto(col_saldos::NOME), esquerda);
        aba.numero(linha, D, centavos(s.real(col_saldos::VALOR)), dinheiro_cel);
        // Every account starts as "Sim", which is why the stored total is the sum of them all. The
        // word has to match the drop-down list and the SUMIF criterion below.
        aba.texto(linha, E, QStringLiteral("Sim"), somar);
        ++linha;
    }

    const RefNaConta ref = referencia_total_saldos(contas);
    // No total row is written here; the returned reference then points at a blank cell and its
    // value is 0.
    if (contas.empty()) {
        aba.texto(PRIMEIRA_LINHA_TABELA, A, QStringLiteral("Nenhuma conta cadastrada."), estilo_aviso());
    } else {
        const int ultima = linha - 1;
        aba.filtro(CABECALHO_TABELA, A, ultima, E);
        aba.lista(PRIMEIRA_LINHA_TABELA, ultima, E, {QStringLiteral("Sim"), QStringLiteral("Não")}, false,
                  QStringLiteral("Sim soma esta conta no total; Não tira ela."));
        // The blank row between keeps the total out of the filter and of sorting. It is the row
        // referencia_total_saldos computes: with k accounts `ultima` is 4 + k - 1, so ultima + 2
        // is 4 + k + 1.
        const int total = ultima + 2;
        aba.texto(total, C, QStringLiteral("TOTAL (contas em Sim)"), estilo_total());
        // SUMIF also counts rows the filter hides, so filtering this sheet does not change "Na
        // conta" on the panel; the choice in column E does.
        aba.formula(total, D,
                    QStringLiteral("=SUMIF(%1,\"Sim\",%2)")
                        .arg(faixa(E, PRIMEIRA_LINHA_TABELA, ultima), faixa(D, PRIMEIRA_LINHA_TABELA, ultima)),
                    ref.valor, estilo_total().com_formato(FORMATO_DINHEIRO).alinhado(Horizontal::Direita));
        aba.vazia(total, E, estilo_total());
    }
    larguras(aba, {18, 22, 32, 18, 12});
    aba.congelar_acima(PRIMEIRA_LINHA_TABELA);
    aba.ocultar_grade();
    return ref;
}

// ---- limits ----

void _aba_limites_planilha(WorkbookEstilizado& wb, Banco& banco, const ContasVisiveis& contas_visiveis) {
    const std::vector<GrupoLimite> grupos = grupos_limite(banco, contas_visiveis);
    Aba aba = wb.nova_aba(QStringLiteral("Limites"));
    titulo(aba, H, QStringLiteral("LIMITES POR CONTA"), 24);
    cabecalho(aba, CABECALHO_TABELA,
              {QStringLiteral("Conta"), QStringLiteral("Limite (R$)"), QStringLiteral("Usado (R$)"),
               QStringLiteral("Disponível (R$)"), QStringLiteral("Disponível próx. mês (R$)"),
               QStringLiteral("% usado"), QStringLiteral("Vence fatura"), QStringLiteral("Cartões (referência)")},
              24);

    const Estilo esquerda = celula(Horizontal::Esquerda);
    const Estilo dinheiro_cel = celula(Horizontal::Direita, FORMATO_DINHEIRO);
    const Estilo percentual = celula(Horizontal::Direita, FORMATO_PERCENTUAL);
    const Estilo percentual_alto = Estilo(percentual).com_negrito().com_cor(COR_NEGATIVO_PLANILHA);
    int linha = PRIMEIRA_LINHA_TABELA;
    double soma[4] = {0, 0, 0, 0};
    for (const GrupoLimite& g : grupos) {
        aba.texto(linha, A, g.nome, esquerda);
        // Rounded before they are written and summed, so the stored totals agree with the cells.
        // The order is that of columns B to E.
        const double valores[4] = {centavos(g.limite), centavos(g.usado), centavos(g.disponivel), centavos(g.proximo)};
        for (int i = 0; i < 4; ++i) {
            aba.numero(linha, B + i, valores[i], dinheiro_cel);
            soma[i] += valores[i];
        }
        // A fraction with four decimals, since its format multiplies by 100: 850 used of 1000 is
        // 0.85, shown as 85% and highlighted because it reaches 0.8. A limit of 0 gives 0 instead
        // of a division by zero.
        const double uso = g.limite == 0 ? 0 : std::round(g.usado / g.limite * 10000.0) / 10000.0;
        aba.numero(linha, F, uso, uso >= 0.8 ? percentual_alto : percentual);
        aba.texto(linha, G, g.vencimento.isEmpty() ? QStringLiteral("-") : QStringLiteral("Dia ") + g.vencimento,
                  esquerda);
        // The count and then the short names, such as "2: Azul, Verde".
        aba.texto(linha, H, QString::number(g.cartoes.size()) + QStringLiteral(": ") + g.cartoes.join(u", "), esquerda);
        ++linha;
    }

    if (grupos.empty()) {
        aba.texto(PRIMEIRA_LINHA_TABELA, A, QStringLiteral("Nenhum cartão cadastrado."), estilo_aviso());
    } else {
        const int ultima = linha - 1;
        aba.filtro(CABECALHO_TABELA, A, ultima, H);
        const int t = ultima + 2;
        const Estilo total = estilo_total();
        const Estilo total_dinheiro = Estilo(total).com_formato(FORMATO_DINHEIRO).alinhado(Horizontal::Direita);
        aba.texto(t, A, QStringLiteral("TOTAL (visível)"), total);
        // Function 109 adds just the rows left visible, so the total follows the filter. The
        // stored result covers every row, as nothing is filtered yet when the file is written.
        for (int i = 0; i < 4; ++i)
            aba.formula(t, B + i, QStringLiteral("=SUBTOTAL(109,%1)").arg(faixa(B + i, PRIMEIRA_LINHA_TABELA, ultima)),
                        soma[i], total_dinheiro);
        // The ratio of the two totals, not an average of the percentages: limits of 1000 and 3000
        // with 900 and 300 used give 1200 / 4000 = 30%, not 50%. The formula and the stored result
        // both give 0 for a total limit of 0.
        aba.formula(t, F, QStringLiteral("=IF(B%1=0,0,C%1/B%1)").arg(t), soma[0] == 0 ? 0 : soma[1] / soma[0],
                    Estilo(total).com_formato(FORMATO_PERCENTUAL).alinhado(Horizontal::Direita));
    }
    larguras(aba, {30, 16, 16, 18, 18, 12, 14, 44});
    aba.congelar_acima(PRIMEIRA_LINHA_TABELA);
    aba.ocultar_grade();
}

// ---- investments ----

void _aba_investimentos_planilha(WorkbookEstilizado& wb, Banco& banco, const ContasVisiveis& contas_visiveis) {
    // Lots without a linked account are kept whatever accounts are selected.
    std::vector<InvestimentoRelatorio> lotes;
    for (InvestimentoRelatorio& r : investimentos_para_relatorio(banco))
        if (r.conta.isEmpty() || conta_visivel(contas_visiveis, r.conta)) lotes.push_back(std::move(r));

    Aba aba = wb.nova_aba(QStringLiteral("Investimentos"));
    titulo(aba, H, QStringLiteral("INVESTIMENTOS"), 24);
    cabecalho(aba, CABECALHO_TABELA,
              {QStringLiteral("Conta"), QStringLiteral("Nome"), QStringLiteral("Ticker"), QStringLiteral("Tipo"),
               QStringLiteral("Aplicado (R$)"), QStringLiteral("Valor atual (R$)"), QStringLiteral("Resultado (R$)"),
               QStringLiteral("Rentabilidade %")},
              24);

    const Estilo esquerda = celula(Horizontal::Esquerda);
    const Estilo dinheiro_cel = celula(Horizontal::Direita, FORMATO_DINHEIRO);
    const Estilo ganho = Estilo(dinheiro_cel).com_negrito().com_cor(COR_POSITIVO_PLANILHA);
    const Estilo perda = Estilo(dinheiro_cel).com_negrito().com_cor(COR_NEGATIVO_PLANILHA);
    const Estilo percento = celula(Horizontal::Direita, FORMATO_PERCENTO_2);
    int linha = PRIMEIRA_LINHA_TABELA;
    double soma[3] = {0, 0, 0};
    for (const InvestimentoRelatorio& r : lotes) {
        const double aplicado = centavos(r.aplicado);
        const double atual = centavos(r.atual);
        // Rounded from the exact difference, so it can be a cent away from the two cells beside
        // it: 10.004 applied and 20.006 now show as 10.00 and 20.01, with a result of 10.00.
        const double resultado = centavos(r.atual - r.aplicado);
        // The percentage itself and not a fraction, which is why the column uses
        // FORMATO_PERCENTO_2: 2000 applied and 2250 now give 12.5, shown as 12.50%. Nothing
        // applied gives 0 instead of a division by zero.
        const double rentabilidade = r.aplicado == 0 ? 0 : centavos((r.atual - r.aplicado) / r.aplicado * 100.0);
        aba.texto(linha, A, r.conta, esquerda);
        aba.texto(linha, B, r.nome, esquerda);
        aba.texto(linha, C, r.ticker.isEmpty() ? QStringLiteral("-") : r.ticker, esquerda);
        aba.texto(linha, D, r.tipo, esquerda);
        aba.numero(linha, E, aplicado, dinheiro_cel);
        aba.numero(linha, F, atual, dinheiro_cel);
        // A result of exactly 0 takes the colour of a gain.
        aba.numero(linha, G, resultado, resultado >= 0 ? ganho : perda);
        aba.numero(linha, H, rentabilidade, percento);
        soma[0] += aplicado;
        soma[1] += atual;
        soma[2] += resultado;
        ++linha;
    }

    if (lotes.empty()) {
        aba.texto(PRIMEIRA_LINHA_TABELA, A, QStringLiteral("Nenhum investimento cadastrado."), estilo_aviso());
    } else {
        const int ultima = linha - 1;
        aba.filtro(CABECALHO_TABELA, A, ultima, H);
        const int t = ultima + 2;
        const Estilo total = estilo_total();
        aba.texto(t, D, QStringLiteral("TOTAL (visível)"), total);
        // Covers columns E to G. Column H gets no total, because the percentages of separate lots
        // do not add up to one.
        for (int i = 0; i < 3; ++i)
            aba.formula(t, E + i, QStringLiteral("=SUBTOTAL(109,%1)").arg(faixa(E + i, PRIMEIRA_LINHA_TABELA, ultima)),
                        soma[i], Estilo(total).com_formato(FORMATO_DINHEIRO).alinhado(Horizontal::Direita));
    }
    larguras(aba, {30, 30, 12, 24, 16, 17, 16, 16});
    aba.congelar_acima(PRIMEIRA_LINHA_TABELA);
    aba.ocultar_grade();
}

// ---- monthly history ----

void _aba_historico_mensal_planilha(WorkbookEstilizado& wb, Banco& banco, int meses) {
    const std::vector<MesHistorico> historico = banco.historico_mensal(meses);
    Aba aba = wb.nova_aba(QStringLiteral("Histórico mensal"));
    titulo(aba, F, QStringLiteral("HISTÓRICO MENSAL"), 24);
    aba.texto(2, A,
              QStringLiteral("Um snapshot por mês (o mais recente registrado dentro do mês). Meses sem nenhum snapshot "
                             "ficam com \"-\"."),
              estilo_nota());
    cabecalho(aba, CABECALHO_TABELA,
              {QStringLiteral("Mês"), QStringLiteral("Saldo (R$)"), QStringLiteral("Investimentos (R$)"),
               QStringLiteral("Dívidas (R$)"), QStringLiteral("Limite disponível (R$)"),
               QStringLiteral("Situação líquida (R$)")},
              26);

    const Estilo centro = celula(Horizontal::Centro);
    const Estilo direita = celula(Horizontal::Direita);
    const Estilo dinheiro_cel = celula(Horizontal::Direita, FORMATO_DINHEIRO);
    int linha = PRIMEIRA_LINHA_TABELA;
    for (const MesHistorico& m : historico) {
        // The check guards the index into the month names: a month outside 1 to 12 leaves the name
        // empty and the year still shows.
        const QString mes = m.mes >= 1 && m.mes <= 12 ? MESES_PT_RELATORIO[m.mes - 1].left(3) : QString();
        aba.texto(linha, A, mes + u'/' + QString::number(m.ano), centro);
        // In the order of the headers of columns B to F.
        const std::optional<double> valores[5] = {m.saldo_total, m.investimento_total, m.divida_total,
                                                  m.limite_disponivel, m.situacao_liquida};
        for (int i = 0; i < 5; ++i) {
            // A dash stands for a month without data or for a missing figure; a known zero is
            // written as a number, so the two stay distinct.
            if (m.tem_dado && valores[i])
                aba.numero(linha, B + i, centavos(*valores[i]), dinheiro_cel);
            else
                aba.texto(linha, B + i, QStringLiteral("-"), direita);
        }
        ++linha;
    }
    // With no months there are no data rows to filter, and the sheet keeps just its title, note
    // and headers.
    if (!historico.empty()) aba.filtro(CABECALHO_TABELA, A, linha - 1, F);
    larguras(aba, {12, 18, 20, 16, 22, 20});
    aba.congelar_acima(PRIMEIRA_LINHA_TABELA);
    aba.ocultar_grade();
}

// ---- the export ----

void exportar_painel_planilha(Banco& banco, const QString& caminho, const std::vector<LinhaPlanilha>& linhas,
                              const TotaisPlanilha& totais, const QString& rotulo_periodo,
                              const ContasVisiveis& contas_saldo, const QString& identidade) {
    // If a later step throws, this object's destructor deletes the temporary file, and a file
    // already at `caminho` stays as it was.
    std::unique_ptr<WorkbookEstilizado> wb = _novo_workbook_estilizado(caminho);
    _aba_resumo_planilha(*wb, totais, rotulo_periodo, identidade,
                         {{QStringLiteral("Linhas no painel"), QString::number(linhas.size())}});
    // The panel comes before the balances sheet but points at its total, whose
    // row depends on how many accounts that sheet lists.
    _escrever_painel_planilha(*wb, linhas, totais, rotulo_periodo, QStringLiteral("Painel de Despesas"),
                              referencia_total_saldos(saldos_visiveis(banco, contas_saldo)));
    // Reads the balances a second time. They have to list the same number of accounts as when the
    // reference above was made, or the panel would point at another row.
    _aba_saldo_por_contas(*wb, banco, contas_saldo);
    _aba_limites_planilha(*wb, banco, contas_saldo);
    _aba_investimentos_planilha(*wb, banco, contas_saldo);
    _aba_historico_mensal_planilha(*wb, banco, 24);
    // The destination is touched here for the first time, once the sheets are complete.
    wb->salvar();
}

QString nome_sugerido_planilha() {
    // The time goes down to the minute: 5 March 2024 at 14:07 gives "ourivel_20240305_1407h.xlsx",
    // so two suggestions within one minute are equal.
    return QStringLiteral("ourivel_") + relogio::agora().toString(QStringLiteral("yyyyMMdd_HHmm")) +
           QStringLiteral("h.xlsx");
}

}  // namespace ourivel
