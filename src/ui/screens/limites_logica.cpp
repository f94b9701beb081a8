/*
 * Groups the stored cards into one row per account and derives from those rows what the limits
 * screen shows. linhas_limites reads the store and hands plain data to agrupar_por_conta, whose
 * rows then feed the colours, the totals, the card texts and the chart geometry. The chart first
 * drops rows without a positive limit, and its width function applies the same filter, so both
 * count the same bars. The dialog previews stand apart: they start from typed text, and an
 * unreadable limit becomes a red line instead of an exception.
 */
#include "ui/screens/limites_logica.h"

#include "common/valores.h"
#include "store/colunas_banco.h"

#include <algorithm>
#include <cmath>

namespace ourivel {

namespace {

CartaoDaConta cartao_da_conta(const ResumoCartao& c) {
    return {Banco::impressao_cartao(c), nome_curto_cartao(c.nome), c.tipo, c.usado_no_cartao};
}

}  // namespace

// Adding 3 skips the separator itself, so "Banco - Loja - Azul" gives "Azul"; a name that ends in
// the separator gives an empty text.
QString nome_curto_cartao(const QString& nome) {
    const qsizetype i = nome.lastIndexOf(QStringLiteral(" - "));
    return i < 0 ? nome : nome.mid(i + 3);
}

std::vector<ContaLimite> agrupar_por_conta(
    const std::vector<ResumoCartao>& cartoes, const QHash<qint64, double>& limites_proprios,
    const QSet<QString>& contas_existentes,
    const std::function<std::optional<double>(const QString&)>& disponivel_proximo) {
    std::vector<ContaLimite> linhas;
    std::optional<std::size_t> sem_conta;
    // Rows are remembered by index, not by pointer or reference, because push_back may move the
    // vector's elements. The indexes hold until the sort at the end, after which none of them may
    // be used.
    QHash<QString, std::size_t> por_conta;
    for (const ResumoCartao& c : cartoes) {
        const QString conta = c.banco_vinculado.trimmed();
        // A card that names an account missing from the set is treated like one that names none,
        // so it still appears on the screen, in the shared row.
        const bool vinculado = !conta.isEmpty() && contas_existentes.contains(conta);
        std::size_t i = 0;
        if (vinculado) {
            const auto it = por_conta.constFind(conta);
            if (it == por_conta.cend()) {
                ContaLimite l;
                l.conta = conta;
                l.vinculado = true;
                // Every card of an account carries the account's limit and usage.
                l.limite = c.limite;
                l.usado = c.usado;
                l.fechamento = c.fechamento;
                l.vencimento = c.vencimento;
                linhas.push_back(std::move(l));
                i = linhas.size() - 1;
                por_conta.insert(conta, i);
            } else {
                // Later cards of the account join the row's lists without touching its amounts:
                // two cards on an account with a limit of 5000 leave the row at 5000, not 10000.
                i = *it;
            }
        } else {
            // The shared row is created with its first card, so it is absent when each card has an
            // account. Its vinculado keeps the default false, which the sort, the colours and the
            // next-month lookup rely on.
            if (!sem_conta) {
                ContaLimite l;
                l.conta = SEM_CONTA_VINCULADA_LIMITES;
                l.fechamento = c.fechamento;
                l.vencimento = c.vencimento;
                linhas.push_back(std::move(l));
                sem_conta = linhas.size() - 1;
            }
            i = *sem_conta;
            // These cards share no account limit, so their own figures are added: limits of 1000
            // and 500 make 1500. A card id missing from the map adds 0.
            linhas[i].limite += limites_proprios.value(c.id, 0.0);
            linhas[i].usado += c.usado_no_cartao;
        }
        linhas[i].cartoes.push_back(cartao_da_conta(c));
        // Pushed together with cartoes, so the same index in both lists means the same card.
        linhas[i].ids.push_back(c.id);
    }
    // A second pass is needed because the shared row's sums are complete only after the last card.
    for (ContaLimite& l : linhas) {
        l.disponivel = l.limite - l.usado;
        // Set first as the fallback, then replaced when the callback returns a value. The callback
        // is tested before use because calling an empty std::function throws, and the shared row
        // is skipped since it has no account to ask about.
        l.disponivel_proximo = l.disponivel;
        if (l.vinculado && disponivel_proximo)
            if (const std::optional<double> p = disponivel_proximo(l.conta)) l.disponivel_proximo = *p;
    }
    // When just one of the two rows is linked, that one goes first. The sort is stable, so
    // accounts whose names differ only in case keep the order in which their first cards arrived.
    std::stable_sort(linhas.begin(), linhas.end(), [](const ContaLimite& a, const ContaLimite& b) {
        if (a.vinculado != b.vinculado) return a.vinculado;
        return a.conta.toLower() < b.conta.toLower();
    });
    return linhas;
}

std::vector<ContaLimite> linhas_limites(Banco& db) {
    // Each card's own limit is read separately because the summary's limite carries the account's
    // limit, which would be wrong to add up for cards without an account.
    QHash<qint64, double> proprios;
    for (const db::Linha& c : db.listar_cartoes())
        proprios.insert(c.inteiro(col_cartoes::ID), c.real(col_cartoes::LIMITE_TOTAL));
    QSet<QString> contas;
    for (const db::Linha& s : db.listar_saldos()) contas.insert(s.texto(col_saldos::NOME));
    return agrupar_por_conta(db.resumo_cartoes(), proprios, contas,
                             [&db](const QString& conta) -> std::optional<double> {
                                 // The failure is caught per account, so one that cannot be
                                 // computed does not stop the other rows from being built.
                                 // Exceptions other than Erro still reach the caller.
                                 try {
                                     return db.disponivel_proximo_mes_por_conta(conta).disponivel;
                                 } catch (const Erro&) {
                                     // The row then shows today's available amount.
                                     return std::nullopt;
                                 }
                             });
}

// Rounds halves away from zero: 25 used of 200 is 12.5 and reads "13%". Usage beyond the limit
// goes above 100. The finite check comes before llround because its result for infinity or NaN is
// unspecified.
QString texto_percentual(double usado, double limite) {
    const double p = limite > 0 ? usado / limite * 100.0 : 0.0;
    return QString::number(std::isfinite(p) ? std::llround(p) : 0) + u'%';
}

QString texto_dia(const QString& dia) {
    return dia.trimmed().isEmpty() ? QStringLiteral("-") : QStringLiteral("Dia ") + dia.trimmed();
}

QString texto_cartoes_referencia(const ContaLimite& linha) {
    QStringList nomes;
    for (const CartaoDaConta& c : linha.cartoes) nomes << c.nome_curto;
    return QString::number(linha.cartoes.size()) + QStringLiteral(": ") + nomes.join(QStringLiteral(", "));
}

CoresLinhaConta cores_linha_conta(const ContaLimite& l) {
    if (!l.vinculado) return {QStringLiteral("#fff0d6"), QStringLiteral("#7c2d12")};
    if (abaixo_de(l.disponivel, 0.0)) return {QStringLiteral("#fecaca"), QStringLiteral("#7f1d1d")};
    // Checking the limit first avoids dividing by zero. The ratio is compared unrounded, so 79.6
    // percent keeps the neutral colours although texto_percentual writes it as "80%".
    if (l.limite > 0 && l.usado / l.limite * 100.0 >= 80.0)
        return {QStringLiteral("#fef3c7"), QStringLiteral("#713f12")};
    return {QStringLiteral("#f8fafc"), QStringLiteral("#0f172a")};
}

TotaisLimites totais_limites(const std::vector<ContaLimite>& visiveis) {
    TotaisLimites t;
    for (const ContaLimite& l : visiveis) {
        t.limite += l.limite;
        t.usado += l.usado;
        t.disponivel += l.disponivel;
        t.disponivel_proximo += l.disponivel_proximo;
    }
    // The percentage comes from the sums and is not an average of the rows: 90 used of 100 and 10
    // used of 900 give 100 of 1000, so "10%".
    t.percentual = t.limite > 0 ? texto_percentual(t.usado, t.limite) : QStringLiteral("-");
    return t;
}

QString aviso_limites(bool ha_cartoes, std::size_t visiveis, const QString& perfil) {
    // Tested before the visible count, because a profile without cards also has no visible rows
    // and would otherwise get the hint about filters.
    if (!ha_cartoes)
        return QStringLiteral("Nenhum cartão cadastrado no perfil \"") + perfil +
               QStringLiteral(
                   "\".  Use \"+ Adicionar cartão\" — ou troque de perfil no menu do usuário, se os seus "
                   "cartões estão em outro.");
    if (visiveis == 0)
        return QStringLiteral("Nenhuma conta bate com o filtro atual. Use \"Limpar filtros\" para ver todas.");
    return QString();
}

// ---- the bar chart ----

namespace {

// The pointers refer to elements of the caller's vector, so they are valid only while it is alive
// and unchanged.
std::vector<const ContaLimite*> com_limite(const std::vector<ContaLimite>& visiveis) {
    std::vector<const ContaLimite*> r;
    for (const ContaLimite& l : visiveis)
        if (l.limite > 0) r.push_back(&l);
    return r;
}

constexpr double PASSO_MINIMO = 150;
constexpr double PASSO_MAXIMO = 215;
constexpr double X_INICIAL = 24;
constexpr double Y_NOME = 22;
constexpr double Y_BARRA = 40;
constexpr double ALTURA_BARRA = 26;
constexpr double Y_USADO = 90;
constexpr double Y_LIVRE = 112;

}  // namespace

// Six rows need 40 + 6 * 150 = 940; five need 790 and get the minimum of 900. At this width the
// step in geometria_grafico_limites never has to be raised to its minimum.
double largura_grafico_limites(const std::vector<ContaLimite>& visiveis) {
    const auto n = static_cast<double>(com_limite(visiveis).size());
    return std::max(LARGURA_MINIMA_GRAFICO_LIMITES, 40 + n * PASSO_MINIMO);
}

GeometriaLimites geometria_grafico_limites(const std::vector<ContaLimite>& visiveis, double largura, double fracao) {
    GeometriaLimites g;
    g.largura = std::max(LARGURA_MINIMA_GRAFICO_LIMITES, largura);
    const std::vector<const ContaLimite*> linhas = com_limite(visiveis);
    if (linhas.empty()) return g;
    g.vazio = false;
    double escala = 1;
    // One scale serves the whole chart, so lengths compare between accounts: with limits of 2000
    // and 500, the second account's limit spans a quarter of the full length. Starting at 1 keeps
    // the divisor positive.
    for (const ContaLimite* l : linhas) escala = std::max(escala, l->limite);
    // Three rows on 900 give 286.7, cut to 215. Ten rows give 86, raised to 150, and the last bars
    // then lie past the surface unless the caller passes the width from largura_grafico_limites.
    g.passo = std::clamp((g.largura - 40) / static_cast<double>(linhas.size()), PASSO_MINIMO, PASSO_MAXIMO);
    g.comprimento = g.passo - 45;
    const double f = std::clamp(fracao, 0.0, 1.0);
    for (std::size_t i = 0; i < linhas.size(); ++i) {
        const ContaLimite& l = *linhas[i];
        const double x = X_INICIAL + static_cast<double>(i) * g.passo;
        // With a full length of 170, a scale of 2000 and 500 used, the bar is 42.5 long, or 21.25
        // at half the animation. The cap is applied before the fraction, so an overlong bar also
        // grows smoothly, and negative usage draws nothing.
        const double usado = std::min(g.comprimento, g.comprimento * std::max(0.0, l.usado) / escala) * f;
        // The free part may take no more than the used part leaves. Without this cap, negative
        // usage, which pushes the available amount above the limit, could make the pair longer
        // than a full bar.
        const double livre =
            std::min(g.comprimento * f - usado, g.comprimento * std::max(0.0, l.disponivel) / escala * f);
        BarraLimite b;
        b.nome = l.conta.left(22);
        b.pos_nome = QPointF(x, Y_NOME);
        b.usado = QRectF(x, Y_BARRA, usado, ALTURA_BARRA);
        b.livre = QRectF(x + usado, Y_BARRA, std::max(0.0, livre), ALTURA_BARRA);
        b.texto_usado = QStringLiteral("Usado ") + dinheiro(l.usado);
        b.pos_usado = QPointF(x, Y_USADO);
        b.texto_livre = QStringLiteral("Livre ") + dinheiro(l.disponivel);
        b.pos_livre = QPointF(x, Y_LIVRE);
        // Taken from the real amount, since the rectangle of a negative balance has zero width and
        // cannot show it. The texts also use the unclamped amounts and do not follow the
        // animation.
        b.livre_negativo = abaixo_de(l.disponivel, 0.0);
        g.barras.push_back(std::move(b));
    }
    return g;
}

// ---- dialog previews ----

namespace {

// Turns a conversion failure into an absent value, so the previews can run on half-typed text
// without handling exceptions themselves.
std::optional<double> limite_lido(const QString& texto) {
    try {
        return parse_valor(texto);
    } catch (const ErroConversao&) {
        return std::nullopt;
    }
}

}  // namespace

LinhaInformativa previa_disponivel(const QString& limite_texto, double usado, const QString& invalido) {
    const std::optional<double> limite = limite_lido(limite_texto);
    if (!limite) return {invalido, QStringLiteral("vermelho")};
    // The difference is not clamped: a typed limit of 1000 with 1200 used shows -200 in red,
    // warning before the limit is saved.
    const double disp = *limite - usado;
    return {QStringLiteral("Disponível fica em ") + dinheiro(disp),
            abaixo_de(disp, 0.0) ? QStringLiteral("vermelho") : QStringLiteral("verde")};
}

// Follows the same steps as previa_disponivel but also states the usage, and has a fixed message
// for unreadable text.
LinhaInformativa previa_cartao_conta(const QString& limite_texto, double usado) {
    const std::optional<double> limite = limite_lido(limite_texto);
    if (!limite) return {QStringLiteral("Valor de limite inválido."), QStringLiteral("vermelho")};
    const double disp = *limite - usado;
    return {QStringLiteral("Usado hoje: ") + dinheiro(usado) + QStringLiteral("   •   Disponível fica em ") +
                dinheiro(disp),
            abaixo_de(disp, 0.0) ? QStringLiteral("vermelho") : QStringLiteral("verde")};
}

QString texto_irmaos(std::size_t quantidade, double limite_conta) {
    return QStringLiteral("Esta conta já tem ") + QString::number(quantidade) +
           QStringLiteral(" cartão(ões) e um limite de ") + dinheiro(limite_conta) +
           QStringLiteral(
               ", compartilhado entre todos. Mudar o valor aqui muda o limite da conta inteira; gastar em qualquer "
               "cartão dela abaixa o disponível de todos. Fechamento e vencimento vieram do outro cartão dessa conta "
               "-- ajuste se esse cartão novo tiver datas diferentes.");
}

QString texto_sem_irmaos() {
    return QStringLiteral(
        "O limite é da conta, não do cartão: se você criar outros cartões nessa mesma conta, todos vão dividir este "
        "limite.");
}

}  // namespace ourivel
