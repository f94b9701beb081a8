/*
 * Holds the expense form's rules apart from its widgets: stored rows become field texts, typed
 * texts become the information lines shown while editing, and on saving the fields become a plan
 * for the store. Reading is lenient while the person types, where an unreadable amount counts as
 * zero, and strict on saving, where it is refused with an Erro that carries the sentence to show.
 * The functions keep no state between calls; formula evaluation and the card lookup come in as
 * callbacks.
 */
#include "ui/screens/despesa_logica.h"

#include "common/boleto.h"
#include "common/datas.h"
#include "common/relogio.h"
#include "common/valores.h"
#include "store/colunas_banco.h"

#include <QSet>

#include <algorithm>
#include <cmath>
#include <utility>

namespace ourivel {

namespace {

const QString CATEGORIA_CARTAO = QStringLiteral("Cartão");

// Compared in its normalised form, so the accent and capital of "Cartão" do not matter.
bool eh_categoria_cartao(const QString& categoria) {
    return normalizar_texto_busca(categoria) == QStringLiteral("cartao");
}

// A typed amount, 0 while it does not read (the person is still typing).
double valor_ou_zero(const QString& texto) {
    try {
        return parse_valor(texto);
    } catch (const ErroConversao&) {
        return 0;
    }
}

// A typed amount on saving: a text that does not read is refused with
// `erro`; an amount out of range with its own sentence.
double valor_exigido(const QString& texto, const QString& erro) {
    try {
        return parse_valor(texto);
    } catch (const ValorForaDoLimite&) {
        // Passed on untouched so its own sentence reaches the person; this handler has to stay
        // ahead of the next one, which puts `erro` in its place.
        throw;
    } catch (const ErroConversao&) {
        throw Erro(erro);
    }
}

}  // namespace

std::vector<CartaoEscolha> cartoes_escolha(const std::vector<db::Linha>& cartoes) {
    std::vector<CartaoEscolha> r;
    r.reserve(cartoes.size());
    for (const db::Linha& c : cartoes)
        r.push_back({c.texto(col_cartoes::NOME), formatar_dia_texto(c.texto(col_cartoes::FECHAMENTO)),
                     formatar_dia_texto(c.texto(col_cartoes::VENCIMENTO)), c.real(col_cartoes::JUROS_PARCELADO_MES)});
    return r;
}

// Ranks the names against what was typed: those that start with the term, then those that contain
// it, then the rest, alphabetically inside each group. With "nu", "Nubank" comes before "Banco
// Nu", and "Inter" comes last. No name is dropped, and an empty term puts them all in one group,
// which leaves a plain alphabetical list.
QStringList ordenar_cartoes(const QStringList& nomes, const QString& termo) {
    const QString t = normalizar_texto_busca(termo);
    struct Chave {
        int grupo;
        QString normalizado;
        QString nome;
    };
    std::vector<Chave> chaves;
    chaves.reserve(static_cast<std::size_t>(nomes.size()));
    for (const QString& nome : nomes) {
        const QString n = normalizar_texto_busca(nome);
        int grupo = 99;
        if (!t.isEmpty()) grupo = n.startsWith(t) ? 0 : (n.contains(t) ? 1 : 2);
        chaves.push_back({grupo, n, nome});
    }
    std::stable_sort(chaves.begin(), chaves.end(), [](const Chave& a, const Chave& b) {
        if (a.grupo != b.grupo) return a.grupo < b.grupo;
        return a.normalizado < b.normalizado;
    });
    QStringList r;
    for (const Chave& c : chaves) r << c.nome;
    return r;
}

// The blank first entry lets the person choose no card. While the card field is blank the
// expense's name serves as the search term, so a card mentioned there rises to the top.
QStringList opcoes_cartoes(const QStringList& nomes, const QString& cartao, const QString& nome_despesa) {
    const QString termo = cartao.trimmed().isEmpty() ? nome_despesa : cartao;
    return QStringList{QString()} + ordenar_cartoes(nomes, termo);
}

// Turns a purchase date into the due date of the invoice it falls in. This applies only while
// creating: a saved expense already keeps the due date in that field, and converting it again
// would push it to a later invoice. An unreadable or empty date gives no value, so the preview
// simply leaves that part out.
std::optional<QString> vencimento_da_compra(bool criando, bool categoria_cartao,
                                            const std::optional<CartaoEscolha>& cartao, const QString& data_digitada) {
    if (!criando || !categoria_cartao || !cartao) return std::nullopt;
    QString compra;
    try {
        compra = data_br_para_iso(data_digitada);
    } catch (const ErroConversao&) {
        return std::nullopt;
    }
    if (compra.isEmpty()) return std::nullopt;
    return calcular_vencimento_fatura_para_compra(compra, cartao->fechamento, cartao->vencimento);
}

LinhaInformativa linha_limite(const EntradaLimite& e, const std::optional<LimiteCartao>& limite) {
    if (e.cartao.trimmed().isEmpty()) {
        if (e.categoria_cartao)
            return {QStringLiteral("Categoria Cartão: escolha um cartão relacionado ou clique em '+ Criar cartão'."),
                    QStringLiteral("vermelho")};
        return {QStringLiteral("Escolha um cartão para ver o limite disponível."), QStringLiteral("texto_fraco")};
    }
    if (!limite) return {QStringLiteral("Não consegui calcular o limite deste cartão."), QStringLiteral("vermelho")};
    // What the expense still takes from the limit: the total less what was already paid, never
    // below zero. Editing a 300 expense with 100 paid leaves 200; with 150 available, the line
    // shows -50 after saving and turns red. A new expense has no stored payment to subtract.
    const double aberto = std::max(0.0, valor_ou_zero(e.total) - (e.criando ? 0.0 : e.pago_guardado));
    const double restante = limite->disponivel - aberto;
    QString texto;
    if (const auto venc = vencimento_da_compra(e.criando, e.categoria_cartao, e.cartao_cadastrado, e.data))
        texto = QStringLiteral("Cai na fatura que vence ") + iso_para_br(*venc) + QStringLiteral(" | ");
    texto += QStringLiteral("Limite livre: ") + dinheiro(limite->disponivel) + QStringLiteral(" | A lançar: ") +
             dinheiro(aberto) + QStringLiteral(" | Após salvar: ") + dinheiro(restante);
    // A shortfall of residue alone (half a centavo) is no shortfall.
    const bool negativo = abaixo_de(restante, 0.0);
    if (negativo) texto += QStringLiteral("  (fica negativo -- pode salvar assim mesmo)");
    return {texto, negativo ? QStringLiteral("vermelho") : QStringLiteral("verde")};
}

int quantidade_parcelas(const QString& texto) {
    const double n = valor_ou_zero(texto);
    // Written as a negation so that a NaN also ends up as 1, along with zero, negatives and text
    // that does not read. Fractions are cut: "2,9" counts as 2.
    if (!(n >= 1)) return 1;
    // Far beyond any series, yet still an int: the estimate of an absurd
    // count reads as absurd instead of overflowing.
    return static_cast<int>(std::min(std::floor(n), 1e6));
}

QString texto_estimativa(const QString& total_texto, int parcelas, double juros_parcelado, bool parcelado) {
    if (!parcelado || parcelas <= 1)
        return QStringLiteral("Marque parcelado pra dividir o valor total automaticamente entre as parcelas.");
    const double total = valor_ou_zero(total_texto);
    // Interest compounds over one month fewer than the number of instalments. For 1000 in 3
    // instalments at 2% a month: 1000 x 1.02^2 = 1040.40, or 346.80 each. The early return above
    // keeps the division away from a zero count.
    const double com_juros = total * std::pow(1.0 + juros_parcelado / 100.0, parcelas - 1);
    return QStringLiteral("Estimativa: ") + QString::number(parcelas) + QStringLiteral("x de ") +
           dinheiro(com_juros / parcelas) + QStringLiteral(" | Total com juros: ") + dinheiro(com_juros) +
           QStringLiteral(" | Juros parcelado: ") + QString::number(juros_parcelado, 'f', 2) + QStringLiteral("% a.m.");
}

QString texto_ok(bool marcado, bool confirmado_guardado, const QString& confirmado_em_guardado) {
    if (!marcado) return QStringLiteral("Ainda não confirmado.");
    // The stored date appears only when the saved row was already confirmed and has a date; a tick
    // just made in the form has none yet.
    if (confirmado_guardado && !confirmado_em_guardado.trimmed().isEmpty())
        return QStringLiteral("Confirmado em ") + iso_para_br(confirmado_em_guardado.trimmed());
    return QStringLiteral("Confirmado agora, ao salvar.");
}

// Returns the line to show together with the calculated value, so the caller can use the number
// without evaluating again. The evaluator may also answer with no value, which reads the same as a
// blank formula; an Erro from it becomes the red line and yields no value.
PreviaFormula previa_formula(const QString& formula,
                             const std::function<std::optional<double>(const QString&)>& avaliar) {
    if (formula.trimmed().isEmpty())
        return {{QStringLiteral("Sem fórmula: usa o valor total digitado."), QStringLiteral("verde")}, std::nullopt};
    try {
        const std::optional<double> v = avaliar(formula);
        if (!v) return {{QStringLiteral("Sem fórmula: usa o valor total digitado."), QStringLiteral("verde")}, v};
        return {{QStringLiteral("Valor calculado: ") + dinheiro(*v), QStringLiteral("verde")}, v};
    } catch (const Erro& e) {
        return {{e.mensagem(), QStringLiteral("vermelho")}, std::nullopt};
    }
}

// Same evaluation as previa_formula, but it gives back only the line, with wording for a fixed
// amount.
LinhaInformativa previa_formula_despesa(const QString& formula,
                                        const std::function<std::optional<double>(const QString&)>& avaliar) {
    if (formula.trimmed().isEmpty()) return {QStringLiteral("Sem fórmula - valor fixo."), QStringLiteral("verde")};
    try {
        const std::optional<double> v = avaliar(formula);
        if (!v) return {QStringLiteral("Sem fórmula - valor fixo."), QStringLiteral("verde")};
        return {QStringLiteral("= ") + dinheiro(*v), QStringLiteral("verde")};
    } catch (const Erro& e) {
        return {e.mensagem(), QStringLiteral("vermelho")};
    }
}

QString valor_no_campo(double valor) {
    if (!std::isfinite(valor)) return QString();
    QString t = QString::number(valor, 'f', 2);
    t.replace(u'.', u',');
    return t == QStringLiteral("-0,00") ? QStringLiteral("0,00") : t;
}

// ---- initial values ----

CamposDespesa campos_nova_despesa() {
    CamposDespesa c;
    c.data = iso_para_br(hoje_iso());
    return c;
}

CamposDespesa campos_da_despesa(const db::Linha& d) {
    CamposDespesa c;
    c.nome = d.texto(col_despesas::NOME);
    const QString categoria = d.texto(col_despesas::CATEGORIA);
    // A stored category outside the known list is shown as "Boleto", so saving the form then
    // writes "Boleto" unless the person picks another.
    c.categoria = TIPOS_DESPESA.contains(categoria) ? categoria : QStringLiteral("Boleto");
    c.total = valor_no_campo(d.real(col_despesas::VALOR_TOTAL));
    c.status = status_planilha(d.valor(col_despesas::STATUS));
    // Only the first ten characters, the YYYY-MM-DD part, are converted, so a stored time does not
    // get in the way.
    c.data = iso_para_br(d.texto(col_despesas::VENCIMENTO).left(10));
    const double juros = d.real(col_despesas::JUROS_DIA);
    // Up to twelve significant digits without trailing zeros: a rate of 0.033 stays "0,033", where
    // two decimals would cut it to "0,03".
    c.juros =
        std::isfinite(juros) && juros != 0 ? QString::number(juros, 'g', 12).replace(u'.', u',') : QStringLiteral("0");
    c.cartao = d.texto(col_despesas::CARTAO_NOME);
    c.permanente = d.inteiro(col_despesas::PERMANENTE) != 0;
    c.parcelado = d.inteiro(col_despesas::PARCELADO) != 0;
    const qint64 total_parcelas = d.inteiro(col_despesas::PARCELAS_TOTAL);
    c.parcelas = QString::number(total_parcelas > 0 ? total_parcelas : 1);
    c.conta_vinculada = d.texto(col_despesas::CONTA_VINCULADA);
    c.formula = d.texto(col_despesas::FORMULA);
    c.quem_pagou = d.texto(col_despesas::QUEM_PAGOU);
    c.confirmado = d.inteiro(col_despesas::CONFIRMADO) != 0;
    return c;
}

// Keeps what the form does not show but an edit must carry over, such as the amount paid, the
// priority and the place in the instalment series; plano_salvar_despesa copies these back into the
// plan.
DespesaGuardada despesa_guardada(const db::Linha& d) {
    DespesaGuardada g;
    g.impressao = Banco::impressao_despesa(d);
    g.pago = d.real(col_despesas::VALOR_PAGO);
    g.status = status_planilha(d.valor(col_despesas::STATUS));
    g.prioridade = d.texto(col_despesas::PRIORIDADE);
    if (g.prioridade.trimmed().isEmpty()) g.prioridade = QStringLiteral("Média");
    const qint64 atual = d.inteiro(col_despesas::PARCELA_ATUAL);
    // Capped before narrowing, so a huge stored number cannot overflow the int; zero and negative
    // numbers count as the first instalment.
    g.parcela_atual = atual > 0 ? static_cast<int>(std::min<qint64>(atual, 1000000)) : 1;
    g.grupo_parcelamento = d.texto(col_despesas::GRUPO_PARCELAMENTO);
    g.confirmado = d.inteiro(col_despesas::CONFIRMADO) != 0;
    g.confirmado_em = d.texto(col_despesas::CONFIRMADO_EM);
    return g;
}

QStringList opcoes_quem_pagou(const QStringList& guardados) {
    QSet<QString> vistos;
    QStringList r;
    // "Cartão" is added to the stored names so it is always offered. Duplicates are found on the
    // trimmed text exactly as written, so "Ana" and "ana" both stay.
    for (const QString& g : guardados + QStringList{CATEGORIA_CARTAO}) {
        const QString t = g.trimmed();
        if (t.isEmpty() || vistos.contains(t)) continue;
        vistos.insert(t);
        r << t;
    }
    std::sort(r.begin(), r.end(), [](const QString& a, const QString& b) {
        const QString na = normalizar_texto_busca(a), nb = normalizar_texto_busca(b);
        // The raw text breaks ties between names that normalise alike, which keeps their order the
        // same from one call to the next.
        return na != nb ? na < nb : a < b;
    });
    return r;
}

// ---- saving ----

EfeitoLinhaDigitavel efeito_linha_digitavel(const QString& texto, bool terminou, const QString& nome_atual,
                                            const QDate& hoje) {
    // Starts with nothing to change; a field of the form is to be touched only where the matching
    // member gets filled below. An empty line returns it as it is.
    EfeitoLinhaDigitavel e;
    const ProgressoLinha progresso = progresso_linha_digitavel(texto);
    if (progresso == ProgressoLinha::vazia) return e;
    if (progresso == ProgressoLinha::incompleta && !terminou) {
        e.linha = {QStringLiteral("%1 de %2 números.").arg(digitos_da_linha(texto)).arg(digitos_esperados(texto)),
                   QStringLiteral("texto_fraco")};
        return e;
    }
    LeituraBoleto b;
    try {
        // Reached with a complete line, or with an incomplete one once the person has finished; in
        // that case the reader's refusal becomes the red line instead of the digit count.
        b = ler_linha_digitavel(texto, hoje);
    } catch (const Erro& erro) {
        e.linha = {erro.mensagem(), QStringLiteral("vermelho")};
        return e;
    }
    const QString valor = b.centavos ? dinheiro(static_cast<double>(*b.centavos) / 100.0) : QString();
    // An amount left open on the slip sets no total, so whatever the person typed stays.
    if (b.centavos) e.total = centavos_no_campo(*b.centavos);
    QString texto_linha;
    if (b.tipo == TipoBoleto::bancario) {
        const QString banco = b.nome_banco.isEmpty() ? QStringLiteral("do banco ") + b.banco : b.nome_banco;
        texto_linha = QStringLiteral("Boleto ") + banco + QStringLiteral(": ") +
                      (b.centavos ? valor : QStringLiteral("valor em aberto"));
        if (!b.vencimento.isEmpty()) {
            e.data = iso_para_br(b.vencimento);
            texto_linha += QStringLiteral(", vence em ") + *e.data + QLatin1Char('.');
        } else {
            texto_linha += QStringLiteral(", sem vencimento na linha.");
        }
        // The bank's name is offered only while the name field is blank, so it does not replace
        // one already typed.
        if (nome_atual.trimmed().isEmpty() && !b.nome_banco.isEmpty()) e.nome = b.nome_banco;
    } else {
        // The bill's bar code has no standard place for its due date, and an
        // index-valued one no amount in reais: the bill itself says them.
        texto_linha = b.centavos ? QStringLiteral("Conta ou tributo: ") + valor +
                                       QStringLiteral(". Confira o vencimento na conta.")
                                 : QStringLiteral("Conta ou tributo: confira o valor e o vencimento na conta.");
    }
    e.linha = {texto_linha, QStringLiteral("verde")};
    return e;
}

PlanoDespesa plano_salvar_despesa(const CamposDespesa& c, const std::optional<DespesaGuardada>& guardada,
                                  const std::function<std::optional<CartaoEscolha>(const QString&)>& cartao) {
    // The line sits above every other field, so its refusal comes first.
    if (!c.linha_digitavel.trimmed().isEmpty()) ler_linha_digitavel(c.linha_digitavel);
    // The absence of a stored expense is what marks a creation; it decides how the date is read
    // and which path the plan takes.
    const bool criando = !guardada;
    const bool categoria_cartao = eh_categoria_cartao(c.categoria);
    PlanoDespesa p;
    DadosDespesa& d = p.dados;
    d.nome = c.nome.trimmed();
    d.categoria = c.categoria;
    d.cartao = c.cartao.trimmed();
    d.conta_vinculada = c.conta_vinculada.trimmed();
    d.status = status_planilha(c.status);
    d.permanente = c.permanente;
    p.formula = c.formula.trimmed();

    // The sentences follow the fields from top to bottom.
    d.total = valor_exigido(c.total, QStringLiteral("Valor total inválido. Digite um valor em reais, como 1.234,56."));
    try {
        d.venc = data_br_para_iso(c.data);
    } catch (const ErroConversao&) {
        // On a new card expense the field holds the purchase date, so the refusal has to name that
        // date and not the due date.
        throw Erro(criando && categoria_cartao ? QStringLiteral("Data da compra inválida. Use o formato DD/MM/AAAA.")
                                               : QStringLiteral("Vencimento inválido. Use o formato DD/MM/AAAA."));
    }
    if (categoria_cartao && d.cartao.isEmpty())
        throw Erro(
            QStringLiteral("Categoria Cartão exige um cartão relacionado. Escolha um cartão ou clique em '+ Criar "
                           "cartão'."));
    // Blank means no interest, while text that is present but does not read is refused instead of
    // silently becoming zero.
    d.juros = c.juros.trimmed().isEmpty()
                  ? 0.0
                  : valor_exigido(c.juros, QStringLiteral("Juros ao dia inválido. Digite um número, como 0,33."));
    // This lenient count turns unreadable text into 1, so for an expense in instalments the text
    // is read a second time below to refuse what the first reading hides.
    int parcelas = quantidade_parcelas(c.parcelas);
    if (c.parcelado) {
        double lido = 0;
        try {
            lido = c.parcelas.trimmed().isEmpty() ? 1 : parse_valor(c.parcelas);
        } catch (const ErroConversao&) {
            lido = -1;
        }
        // The upper bound is one above the maximum because fractions are cut: the maximum and a
        // half still counts as the maximum. The -1 marks text that did not read.
        if (lido < 0 || lido >= MAXIMO_PARCELAS + 1)
            throw Erro(QStringLiteral("Quantidade de parcelas inválida. Digite um número inteiro de 1 a %1.")
                           .arg(MAXIMO_PARCELAS));
    }
    const std::optional<CartaoEscolha> card = d.cartao.isEmpty() ? std::nullopt : cartao(d.cartao);

    if (criando) {
        // A new expense saved with a paid status counts as paid in full; with any other status it
        // starts at zero.
        d.pago = status_pago(d.status) ? d.total : 0.0;
        d.prio = QStringLiteral("Média");
        // The purchase date typed in the form gives way to the invoice's due date. Without the
        // card category or a registered card, the typed date stays as the due date.
        if (const auto venc = vencimento_da_compra(true, categoria_cartao, card, c.data)) d.venc = *venc;
        // Ticking instalments with a count of 1 does not make a series; it goes on as a single
        // expense.
        if (c.parcelado && parcelas > 1) {
            p.caminho = CaminhoDespesa::serie;
            if (d.categoria.trimmed().isEmpty()) d.categoria = CATEGORIA_CARTAO;
            d.parcelas = parcelas;
            return p;
        }
        p.caminho = CaminhoDespesa::unica;
        const QString quem = c.quem_pagou.trimmed();
        if (!quem.isEmpty()) d.quem_pagou = quem;
        if (c.confirmado) d.confirmado = true;
        return p;
    }

    p.caminho = CaminhoDespesa::edicao;
    const bool era_pago = status_pago(guardada->status);
    const bool fica_pago = status_pago(d.status);
    // The paid amount changes only when the status crosses between paid and unpaid. With 40 paid
    // of 100, an edit that stays unpaid keeps 40, a move to paid gives 100, and a move from paid
    // to unpaid gives 0.
    d.pago = era_pago == fica_pago ? guardada->pago : (fica_pago ? d.total : 0.0);
    d.prio = guardada->prioridade;
    d.parcelado = c.parcelado;
    d.parcelas_total = parcelas;
    d.parcela_atual = guardada->parcela_atual;
    d.grupo_parcelamento = guardada->grupo_parcelamento;
    // The monthly rate is taken again from the card chosen now, so removing the card or naming one
    // the lookup does not find brings it to zero.
    d.juros_parcelado_mes = card ? card->juros_parcelado : 0.0;
    // Assigned even when blank, unlike on creation, so that an edit can clear a name saved
    // earlier.
    d.quem_pagou = c.quem_pagou.trimmed();
    // Filled only when the tick differs from the stored one, so an edit to other fields does not
    // count as a new confirmation.
    if (c.confirmado != guardada->confirmado) d.confirmado = c.confirmado;
    return p;
}

}  // namespace ourivel
