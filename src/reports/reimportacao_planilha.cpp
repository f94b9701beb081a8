/*
 * Turns a workbook into checked lists of accounts, expenses, investments and movements, and those
 * lists into one merge for the store. analisar_planilha_ourivel checks the file, reads each known
 * sheet into its header columns and item rows, and hands each sheet to its own ler_ function,
 * which reads every row through a LeituraLinha. A row without its required texts is passed over,
 * while an amount or date that cannot be read throws and abandons the whole analysis. The
 * resulting AnalisePlanilhaOurivel is the only state carried on: gravacao_planilha_ourivel filters
 * it by the accounts left out, and gravar_planilha_ourivel passes the result to the store.
 */
#include "reports/reimportacao_planilha.h"

#include "common/datas.h"
#include "common/erro.h"
#include "common/valores.h"
#include "importadores/base.h"
#include "store/banco.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <optional>

namespace ourivel {

using importadores::Celula;
using importadores::Linha;
using importadores::TipoCelula;

const QString ABA_SALDOS = QStringLiteral("Saldos");
const QString ABA_DESPESAS = QStringLiteral("Despesas");
const QString ABA_INVESTIMENTOS = QStringLiteral("Investimentos");
const QString ABA_MOVIMENTACOES = QStringLiteral("Movimentações");

namespace {

// Beyond an item row limit a sheet also holds its header and may end in a
// totals row.
constexpr int LINHAS_LIDAS_POR_ABA = importadores::LINHAS_MAXIMAS + 2;
// Whole numbers of instalments; anything else is no instalment count.
constexpr int PARCELAS_MAXIMAS = 9999;
// A cell shown in a refusal is cut to what the sentence can hold.
constexpr int CARACTERES_NA_MENSAGEM = 60;

// A null pointer reads as empty text, so a missing column, a missing cell and a blank cell are all
// the same to the callers.
QString texto_da_celula(const Celula* c) {
    if (!c) return QString();
    return (c->tipo == TipoCelula::texto ? c->texto : c->como_texto()).trimmed();
}

// A cell holding only white space counts as empty, and so does a row with no cells at all.
bool linha_vazia(const Linha& l) {
    for (const Celula& c : l.celulas)
        if (!texto_da_celula(&c).isEmpty()) return false;
    return true;
}

// The whole first cell must be the word, in any letter case: "Total" matches, "Total geral" does
// not. An item whose first cell is just "total" is therefore taken for a totals row too.
bool linha_de_total(const Linha& l) {
    return !l.celulas.empty() &&
           texto_da_celula(&l.celulas.front()).compare(QStringLiteral("TOTAL"), Qt::CaseInsensitive) == 0;
}

// An ISO date of a date cell or of a text written yyyy-mm-dd or dd/mm/yyyy
// (a time after the date is left out); nothing for anything else.
std::optional<QString> data_iso_da_celula(const Celula& c) {
    if (c.tipo == TipoCelula::data || c.tipo == TipoCelula::data_hora) {
        const QDate d = c.data();
        // A date cell without a valid date gives nothing, which LeituraLinha::data turns into a
        // refusal.
        if (d.isValid()) return data_para_iso(d);
        return std::nullopt;
    }
    if (c.tipo != TipoCelula::texto) return std::nullopt;
    QString t = c.texto.trimmed();
    // Position 10 is the first character after a ten-character date: "2024-03-05T10:20" becomes
    // "2024-03-05". The size check comes first because a shorter text has no such position.
    if (t.size() > 10 && (t[10] == u'T' || t[10] == u' ')) t.truncate(10);
    QString iso = importadores::data_de_iso(t);
    if (iso.isEmpty()) iso = importadores::data_de_br(t);
    if (iso.isEmpty()) return std::nullopt;
    return iso;
}

// One column of a sheet, with the name its refusals quote.
struct Coluna {
    QString nome;
    // Stays -1 when the sheet lacks the column; LeituraLinha::celula then gives null and the field
    // reads as an empty cell.
    int indice = -1;
};

// The cells of one item row, read as their columns require. A cell that is
// not what its column holds is refused with the sheet, row and column.
class LeituraLinha {
public:
    // Keeps references only, so the sheet and the row must outlive this object; the ler_ functions
    // make one for each row inside their loop.
    LeituraLinha(const AbaPlanilhaOurivel& aba, const Linha& linha) : m_aba(aba), m_linha(linha) {}

    const Celula* celula(const Coluna& c) const { return c.indice < 0 ? nullptr : m_linha.celula(c.indice); }
    QString texto(const Coluna& c) const { return texto_da_celula(celula(c)); }
    // The default stands in for a missing column as well as for a blank cell.
    QString texto(const Coluna& c, const QString& padrao) const {
        const QString t = texto(c);
        return t.isEmpty() ? padrao : t;
    }

    // An amount: a number, or a text in reais ("R$ 1.234,56", "1234.56"); empty is 0.
    double numero(const Coluna& c) const {
        const Celula* cel = celula(c);
        if (!cel || texto_da_celula(cel).isEmpty()) return 0;
        if (cel->tipo == TipoCelula::numero) return cel->numero;
        if (cel->tipo == TipoCelula::texto)
            if (const std::optional<double> v = importadores::ler_valor_brl(cel->texto.trimmed())) return *v;
        // Reached by a text that is no amount in reais and by a cell of any other kind, such as a
        // date.
        throw recusa(c, *cel, QStringLiteral("isso não é um número"));
    }

    // A date as ISO text; empty for an empty cell.
    QString data(const Coluna& c) const {
        const Celula* cel = celula(c);
        if (!cel || texto_da_celula(cel).isEmpty()) return QString();
        if (const std::optional<QString> iso = data_iso_da_celula(*cel)) return *iso;
        throw recusa(c, *cel, QStringLiteral("isso não é uma data (use dd/mm/aaaa ou aaaa-mm-dd)"));
    }

    // A whole number from 1 up; 1 for an empty cell; nothing for anything else.
    std::optional<int> inteiro(const Coluna& c) const {
        const Celula* cel = celula(c);
        const QString t = texto_da_celula(cel);
        // Also covers a null cell, so the cell pointer can be used without a check below this
        // point.
        if (t.isEmpty()) return 1;
        double v = 0;
        if (cel->tipo == TipoCelula::numero) {
            v = cel->numero;
        } else if (cel->tipo == TipoCelula::texto) {
            bool ok = false;
            // The whole text must be an integer: "03" gives 3, while "3x" and "3.0" give nothing.
            v = t.toInt(&ok);
            if (!ok) return std::nullopt;
        } else {
            return std::nullopt;
        }
        // Refuses 2.5, 0 and 10000 alike. The range is checked before the cast, so the conversion
        // to int cannot overflow.
        if (v != std::floor(v) || v < 1 || v > PARCELAS_MAXIMAS) return std::nullopt;
        return static_cast<int>(v);
    }

    // A card's last digits; a number cell lost its leading zeros.
    QString digitos(const Coluna& c) const {
        const Celula* cel = celula(c);
        // A number cell of 42 becomes "0042". A number above 9999, a negative or a fractional one,
        // and a text cell keep their own text.
        if (cel && cel->tipo == TipoCelula::numero && cel->numero >= 0 && cel->numero <= 9999 &&
            cel->numero == std::floor(cel->numero))
            return QStringLiteral("%1").arg(static_cast<int>(cel->numero), 4, 10, QLatin1Char('0'));
        return texto(c);
    }

private:
    // Returns the error instead of throwing it, so that numero and data visibly end in a throw.
    Erro recusa(const Coluna& c, const Celula& cel, const QString& motivo) const {
        QString valor = cel.como_texto().trimmed();
        if (valor.size() > CARACTERES_NA_MENSAGEM) valor = valor.left(CARACTERES_NA_MENSAGEM) + QStringLiteral("...");
        // The row number comes from the row itself, since dropped empty and totals rows make its
        // position in the list differ from the sheet. The last three texts go in with a single arg
        // call, so a "%4" typed in a cell is shown as text and not filled in as a marker.
        return Erro(QStringLiteral("Na aba \"%1\", a linha %2 tem \"%3\" na coluna \"%4\", e %5. Corrija a planilha e "
                                   "tente de novo.")
                        .arg(m_aba.nome)
                        .arg(m_linha.numero)
                        .arg(valor, c.nome, motivo));
    }

    const AbaPlanilhaOurivel& m_aba;
    const Linha& m_linha;
};

// A header the sheet lacks is no error here: the column gets index -1. Names must match in letter
// case, unlike sheet names.
Coluna coluna(const AbaPlanilhaOurivel& aba, const QString& nome) {
    return {nome, aba.coluna(nome)};
}

// The first of the names that the sheet has as a column.
Coluna coluna_entre(const AbaPlanilhaOurivel& aba, std::initializer_list<QString> nomes) {
    for (const QString& n : nomes)
        if (aba.coluna(n) >= 0) return coluna(aba, n);
    // None was found, so the first name stands for a column that reads as empty. The list must
    // hold at least one name.
    return {*nomes.begin(), -1};
}

// Sorts the accounts into new and existing by asking the store for the exact name built from
// holder, bank and type.
void ler_saldos(Banco& banco, const AbaPlanilhaOurivel& aba, AnalisePlanilhaOurivel& a) {
    const Coluna titular = coluna(aba, QStringLiteral("Titular")), banco_col = coluna(aba, QStringLiteral("Banco")),
                 tipo = coluna(aba, QStringLiteral("Tipo")), valor = coluna(aba, QStringLiteral("Valor"));
    QSet<QString> vistas;
    for (const Linha& linha : aba.linhas) {
        const LeituraLinha l(aba, linha);
        ContaPlanilhaOurivel c;
        c.banco = l.texto(banco_col);
        // Tested before the amount is read, so a row without a bank is passed over even when its
        // amount is unreadable. A repeated account further down is different: its amount is read
        // first and can still be refused.
        if (c.banco.isEmpty()) continue;
        c.titular = l.texto(titular);
        c.tipo = l.texto(tipo, QStringLiteral("Banco"));
        c.valor = l.numero(valor);
        c.nome = texto_titulo_conta(c.titular, c.banco, c.tipo);
        // An account named twice is one account, as its first row gives it.
        if (vistas.contains(c.nome)) continue;
        // Must come before the push_back below, which moves the texts out of c.
        vistas.insert(c.nome);
        (banco.conta_existe(c.nome) ? a.saldos_existentes : a.saldos_novos).push_back(std::move(c));
    }
}

// Name and due date are required; the other fields fall back to a default or stay empty. An amount
// or due date that cannot be read refuses the workbook, but an unreadable instalment count does
// not.
void ler_despesas(const AbaPlanilhaOurivel& aba, AnalisePlanilhaOurivel& a) {
    const Coluna nome = coluna(aba, QStringLiteral("Nome")), venc = coluna(aba, QStringLiteral("Vencimento")),
                 categoria = coluna(aba, QStringLiteral("Categoria")),
                 total = coluna(aba, QStringLiteral("Valor total")), pago = coluna(aba, QStringLiteral("Valor pago")),
                 status = coluna(aba, QStringLiteral("Status")), cartao = coluna(aba, QStringLiteral("Cartão")),
                 digitos = coluna(aba, QStringLiteral("Últimos dígitos")),
                 parcelado = coluna(aba, QStringLiteral("Parcelado")),
                 atual = coluna(aba, QStringLiteral("Parcela atual")),
                 parcelas = coluna(aba, QStringLiteral("Parcelas total")),
                 criador = coluna(aba, QStringLiteral("Criado por")),
                 titular = coluna(aba, QStringLiteral("Titular da conta")),
                 banco_conta = coluna(aba, QStringLiteral("Banco da conta")),
                 conta = coluna(aba, QStringLiteral("Conta"));
    a.despesas.reserve(aba.linhas.size());
    for (const Linha& linha : aba.linhas) {
        const LeituraLinha l(aba, linha);
        DespesaPlanilhaOurivel d;
        d.nome = l.texto(nome);
        if (d.nome.isEmpty() || l.texto(venc).isEmpty()) continue;
        // The cell is known to be filled here, so this gives an ISO date or throws, and a stored
        // expense has a due date.
        d.vencimento = l.data(venc);
        d.categoria = l.texto(categoria, QStringLiteral("Cartão"));
        d.total = l.numero(total);
        d.pago = l.numero(pago);
        d.status = status_planilha(l.texto(status));
        d.cartao = l.texto(cartao);
        d.ultimos_digitos = l.digitos(digitos);
        // Only "Sim", in any letter case, marks instalments; an empty cell or any other word means
        // none.
        d.parcelado = l.texto(parcelado).compare(QStringLiteral("Sim"), Qt::CaseInsensitive) == 0;
        const std::optional<int> n_atual = l.inteiro(atual), n_total = l.inteiro(parcelas);
        // The two counts are taken together or not at all: "2" beside "dez" leaves both fields as
        // the struct initialises them. Two empty cells give 1 of 1.
        if (n_atual && n_total) {
            d.parcela_atual = *n_atual;
            d.parcelas_total = *n_total;
        }
        d.criado_por = l.texto(criador);
        // The card's account from its holder and bank, or from one "Conta"
        // column holding the account's name as this program writes it.
        const QString banco = l.texto(banco_conta);
        // The bank decides. With a bank, the name is built from holder and bank with the type
        // "Banco"; with neither bank nor holder, the "Conta" text is used; with a holder but no
        // bank, the expense gets no account and "Conta" is not consulted.
        d.conta = banco.isEmpty() ? (l.texto(titular).isEmpty() ? l.texto(conta) : QString())
                                  : texto_titulo_conta(l.texto(titular), banco, QStringLiteral("Banco"));
        a.despesas.push_back(std::move(d));
    }
}

// Only the name is required. The application date may come under any of three headers, the
// earliest listed one present being used.
void ler_investimentos(const AbaPlanilhaOurivel& aba, AnalisePlanilhaOurivel& a) {
    const Coluna nome = coluna(aba, QStringLiteral("Nome")), tipo = coluna(aba, QStringLiteral("Tipo")),
                 ticker = coluna(aba, QStringLiteral("Ticker")), aplicado = coluna(aba, QStringLiteral("Aplicado")),
                 conta = coluna(aba, QStringLiteral("Conta vinculada")),
                 data = coluna_entre(aba, {QStringLiteral("Data aplicação"), QStringLiteral("Data de aplicação"),
                                           QStringLiteral("Data")});
    for (const Linha& linha : aba.linhas) {
        const LeituraLinha l(aba, linha);
        InvestimentoPlanilhaOurivel i;
        i.nome = l.texto(nome);
        if (i.nome.isEmpty()) continue;
        i.tipo = l.texto(tipo, QStringLiteral("Outro"));
        i.ticker = l.texto(ticker);
        i.aplicado = l.numero(aplicado);
        // An empty date is accepted and stays empty, but a filled cell that is no date refuses the
        // workbook.
        i.data_aplicacao = l.data(data);
        i.conta_vinculada = l.texto(conta);
        a.investimentos.push_back(std::move(i));
    }
}

// Description and date are both required, and a row lacking either is passed over before its
// amount is read.
void ler_movimentacoes(const AbaPlanilhaOurivel& aba, AnalisePlanilhaOurivel& a) {
    const Coluna data = coluna(aba, QStringLiteral("Data")), descricao = coluna(aba, QStringLiteral("Descrição")),
                 valor = coluna(aba, QStringLiteral("Valor")), tipo = coluna(aba, QStringLiteral("Tipo")),
                 origem = coluna(aba, QStringLiteral("Origem")), destino = coluna(aba, QStringLiteral("Destino")),
                 criador = coluna(aba, QStringLiteral("Criado por"));
    for (const Linha& linha : aba.linhas) {
        const LeituraLinha l(aba, linha);
        MovimentacaoPlanilhaOurivel m;
        m.descricao = l.texto(descricao);
        if (m.descricao.isEmpty() || l.texto(data).isEmpty()) continue;
        m.data = l.data(data);
        m.valor = l.numero(valor);
        m.tipo = l.texto(tipo, QStringLiteral("Movimentação"));
        m.origem = l.texto(origem);
        m.destino = l.texto(destino);
        m.criado_por = l.texto(criador);
        a.movimentacoes.push_back(std::move(m));
    }
}

// Makes " CONTA X " and "conta x" the same key. This is looser than the duplicate check in
// ler_saldos, which compares names exactly.
QString chave_conta(const QString& nome) {
    return nome.trimmed().toLower();
}

}  // namespace

// Takes the sheet by value so that its rows can be moved into the result instead of copied.
AbaPlanilhaOurivel _ler_aba_planilha(importadores::Aba aba) {
    AbaPlanilhaOurivel saida;
    saida.nome = aba.nome;
    saida.truncada = aba.truncada;
    // A sheet without rows gives no columns and no items. Leaving here also keeps front() and the
    // size minus one below valid.
    if (aba.linhas.empty()) return saida;
    // Stores the cell's own column number, not its place in the list, so a gap between headers
    // does not shift the columns after it.
    for (const Celula& c : aba.linhas.front().celulas) saida.colunas.insert(texto_da_celula(&c), c.coluna);
    // Blank header cells all fall under the empty name, which must not pass for a column.
    saida.colunas.remove(QString());
    saida.linhas.reserve(aba.linhas.size() - 1);
    for (size_t i = 1; i < aba.linhas.size(); ++i) {
        Linha& l = aba.linhas[i];
        // Applies to rows anywhere in the sheet, not only to the last one.
        if (linha_vazia(l) || linha_de_total(l)) continue;
        saida.linhas.push_back(std::move(l));
    }
    return saida;
}

AnalisePlanilhaOurivel analisar_planilha_ourivel(Banco& banco, const QString& caminho) {
    // Both checks come before the reader opens the file, and their refusals are thrown outside the
    // try below, so they reach the person unchanged.
    importadores::validar_arquivo_generico(caminho, {QStringLiteral(".xlsx")});
    importadores::validar_zip_seguro(caminho);

    // Each kind's sheet, read by the workbook reader; nothing for a kind the
    // workbook has no sheet of.
    std::vector<std::optional<AbaPlanilhaOurivel>> abas;
    // The order matters: abas is filled in this order and read by position further down, 0 for
    // accounts to 3 for movements.
    const QStringList nomes{ABA_SALDOS, ABA_DESPESAS, ABA_INVESTIMENTOS, ABA_MOVIMENTACOES};
    try {
        importadores::OpcoesXlsx opcoes;
        opcoes.linhas_maximas = LINHAS_LIDAS_POR_ABA;
        importadores::LeitorXlsx leitor(caminho, opcoes);
        const QStringList existentes = leitor.nomes_abas();
        for (const QString& nome : nomes) {
            std::optional<AbaPlanilhaOurivel> aba;
            for (int i = 0; i < existentes.size(); ++i) {
                // The first sheet whose name matches is used; a later one with the same name is
                // not read.
                if (existentes[i].trimmed().toLower() != nome.toLower()) continue;
                aba = _ler_aba_planilha(leitor.ler_aba(i));
                break;
            }
            // Pushed even when nothing was found, so that the positions in abas stay in step with
            // nomes.
            abas.push_back(std::move(aba));
        }
    } catch (const importadores::ErroXlsx& e) {
        // Only the workbook reader's own errors get this sentence; any other exception passes
        // through as it is.
        throw Erro(QStringLiteral("Não consegui abrir essa planilha (arquivo corrompido ou inválido?): ") +
                   e.mensagem());
    }
    // One of the four sheets is enough; the kinds without a sheet simply stay empty.
    if (std::none_of(abas.begin(), abas.end(), [](const auto& a) { return a.has_value(); }))
        throw Erro(
            QStringLiteral("Essa planilha não tem nenhuma das abas \"Saldos\", \"Despesas\", \"Investimentos\" "
                           "e \"Movimentações\", então não parece uma planilha do Ourivel."));
    for (const std::optional<AbaPlanilhaOurivel>& aba : abas) {
        // Both conditions are needed. The reader is allowed two rows past the limit, for the
        // header and a totals row. A sheet with a header, one item too many and no totals row fits
        // that allowance without being truncated, and only the row count catches it.
        if (!aba || (!aba->truncada && aba->linhas.size() <= size_t(importadores::LINHAS_MAXIMAS))) continue;
        throw Erro(
            QStringLiteral("A aba \"%1\" tem mais de %2 linhas, o limite de uma importação. Divida a planilha "
                           "em partes menores e importe uma de cada vez.")
                .arg(aba->nome, QLocale(QLocale::Portuguese, QLocale::Brazil).toString(importadores::LINHAS_MAXIMAS)));
    }

    AnalisePlanilhaOurivel a;
    a.arquivo = caminho;
    // Only the accounts need the store, to learn which ones already exist. A refusal in any of
    // these four calls discards the lists filled so far.
    if (abas[0]) ler_saldos(banco, *abas[0], a);
    if (abas[1]) ler_despesas(*abas[1], a);
    if (abas[2]) ler_investimentos(*abas[2], a);
    if (abas[3]) ler_movimentacoes(*abas[3], a);
    return a;
}

GravacaoPlanilhaOurivel gravacao_planilha_ourivel(const AnalisePlanilhaOurivel& analise,
                                                  const QSet<QString>& contas_puladas) {
    QSet<QString> puladas;
    for (const QString& c : contas_puladas) puladas.insert(chave_conta(c));
    // An item without an account is never skipped, whatever names the set holds. For the others
    // both sides go through chave_conta.
    const auto pulada = [&](const QString& conta) { return !conta.isEmpty() && puladas.contains(chave_conta(conta)); };

    GravacaoPlanilhaOurivel g;
    // Only new accounts are taken over. Those in saldos_existentes are left out of the merge, so
    // the balances read for them go no further. A new account left out here is not counted.
    for (const ContaPlanilhaOurivel& c : analise.saldos_novos)
        if (!pulada(c.nome)) g.contas_novas.push_back(c);
    g.despesas.reserve(analise.despesas.size());
    // With three expenses, two of them on a skipped account, one is passed on and despesas_puladas
    // becomes 2. Investments below follow the same rule through their linked account.
    for (const DespesaPlanilhaOurivel& d : analise.despesas) {
        if (pulada(d.conta))
            ++g.despesas_puladas;
        else
            g.despesas.push_back(d);
    }
    for (const InvestimentoPlanilhaOurivel& i : analise.investimentos) {
        if (pulada(i.conta_vinculada))
            ++g.investimentos_pulados;
        else
            g.investimentos.push_back(i);
    }
    // Movements are taken whole: their origin and destination are not compared with the skipped
    // accounts.
    g.movimentacoes = analise.movimentacoes;
    return g;
}

// The analysis is not changed, so the choice of accounts is applied afresh on each call.
ResumoPlanilhaOurivel gravar_planilha_ourivel(Banco& banco, const AnalisePlanilhaOurivel& analise,
                                              const QSet<QString>& contas_puladas) {
    return banco.gravar_planilha_ourivel(gravacao_planilha_ourivel(analise, contas_puladas));
}

// The counts come from the analysis alone, before any account is left out, so skipping accounts
// does not lower them.
QStringList resumo_analise_planilha(const AnalisePlanilhaOurivel& a) {
    return {
        QStringLiteral("%1 conta(s) nova(s) serão criadas automaticamente.").arg(a.saldos_novos.size()),
        QStringLiteral("%1 conta(s) já existem aqui (revise abaixo).").arg(a.saldos_existentes.size()),
        QStringLiteral("%1 despesa(s), %2 investimento(s) e %3 movimentação(ões) na planilha -- o que já existir "
                       "igualzinho aqui é ignorado automaticamente, não duplica.")
            .arg(a.despesas.size())
            .arg(a.investimentos.size())
            .arg(a.movimentacoes.size()),
    };
}

// Each arg call fills the lowest marker still left, so the calls must keep the order of the
// numbers in the text.
QString texto_planilha_importada(const ResumoPlanilhaOurivel& r) {
    return QStringLiteral(
               "%1 conta(s) e %2 cartão(ões) criado(s).\n"
               "%3 despesa(s) nova(s) (%4 já existiam ou foram puladas).\n"
               "%5 investimento(s) novo(s) (%6 já existiam ou foram pulados).\n"
               "%7 movimentação(ões) nova(s) (%8 já existiam).")
        .arg(r.contas_criadas)
        .arg(r.cartoes_criados)
        .arg(r.despesas_novas)
        .arg(r.despesas_puladas)
        .arg(r.investimentos_novos)
        .arg(r.investimentos_pulados)
        .arg(r.movimentacoes_novas)
        .arg(r.movimentacoes_puladas);
}

}  // namespace ourivel
