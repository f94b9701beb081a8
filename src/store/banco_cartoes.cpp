/*
 * Keeps the credit cards of the store: reads them, adds, edits and deletes them, works out limits
 * and usage, and spreads invoice credits over open purchases. A limit belongs to the linked
 * account but is stored on each of its cards, so readers take the largest value found and writers
 * copy the new value to the account's cards. Purchases point to their card by name text, which is
 * why usage is found through card names and a rename has to reach the expenses too. Card input
 * goes through one validation before it is written, and each change runs inside a transaction that
 * ends with concluir.
 */
#include "store/banco.h"

#include "common/datas.h"
#include "common/erro.h"
#include "common/relogio.h"
#include "common/valores.h"
#include "store/colunas_banco.h"

#include <QSet>

#include <algorithm>
#include <cmath>

namespace ourivel {

namespace {

// Stands in for a blank type in validation, in generated names and in the summary, so a card saved
// without a type reads the same in all three.
const QString TIPO_FISICO = QStringLiteral("Físico");
// Label of the extra row that limite_por_conta adds for cards with no account. It is display text
// and not an account that can be looked up.
const QString SEM_CONTA_VINCULADA = QStringLiteral("Sem conta vinculada");
const QString MSG_CARTAO_NAO_ENCONTRADO = QStringLiteral("Cartão não encontrado.");
const QString MSG_LIMITE_NEGATIVO =
    QStringLiteral("O limite não pode ser negativo. O que pode ficar negativo é o disponível.");
const QString MSG_LIMITE_INVALIDO = QStringLiteral("Valor de limite inválido.");

// A limit as typed in a dialog or handed over as a number; empty is 0.
double ler_limite(const QVariant& limite) {
    double valor = 0;
    try {
        valor = parse_valor(limite);
    } catch (const ErroConversao&) {
        throw Erro(MSG_LIMITE_INVALIDO);
    }
    // NaN compares false with everything, so without this test it would slip past the "< 0" checks
    // that the callers make afterwards.
    if (!std::isfinite(valor)) throw Erro(MSG_LIMITE_INVALIDO);
    return valor;
}

// Accepts the ASCII digits 0 to 9 only, where QChar::isDigit would also take digits of other
// scripts. "0113" passes; "113" and "01 3" do not.
bool quatro_digitos(const QString& texto) {
    return texto.size() == 4 && std::all_of(texto.begin(), texto.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// What the user typed for a card, checked and normalised the same way by
// creation and editing, in the order the user sees the messages.
struct CartaoValidado {
    // May still be empty after validation. Adding and editing then fill it with gerar_nome_cartao,
    // which needs the checked account, type and digits.
    QString nome;
    // The name returned by resolver_nome_saldo, not the text as typed. Validation refuses an empty
    // one, so later steps can rely on having an account.
    QString conta;
    QString digitos;
    QString tipo;
    QString fechamento;
    QString vencimento;
    // Finite and not negative once validated. A 0 may mean either a typed zero or a blank field;
    // the two cannot be told apart from here on.
    double limite = 0;
};

// Throws Erro at the first problem, so the order of the checks is the order of the messages:
// account, digits, closing day, due day, limit. It needs the Banco only to resolve the account
// name.
CartaoValidado validar_cartao(Banco& banco, const DadosCartao& dados) {
    CartaoValidado d;
    d.nome = dados.nome.trimmed();
    d.conta = banco.resolver_nome_saldo(dados.banco_vinculado);
    d.digitos = dados.ultimos_digitos.trimmed();
    d.tipo = dados.tipo.trimmed().isEmpty() ? TIPO_FISICO : dados.tipo.trimmed();
    if (d.conta.isEmpty())
        throw Erro(
            QStringLiteral("Escolha uma conta vinculada para o cartão. Se ainda não tiver conta, clique em '+ Criar "
                           "conta'."));
    if (!d.digitos.isEmpty() && !quatro_digitos(d.digitos))
        throw Erro(QStringLiteral("Os últimos dígitos do cartão devem ser 4 números (ex.: 0113)."));
    d.fechamento = validar_dia_fatura(dados.fechamento, QStringLiteral("Fechamento da fatura"));
    d.vencimento = validar_dia_fatura(dados.vencimento, QStringLiteral("Vencimento da fatura"));
    d.limite = ler_limite(dados.limite);
    if (d.limite < 0) throw Erro(MSG_LIMITE_NEGATIVO);
    return d;
}

// The account's cards all carry its shared limit. Only cards whose value
// differs are touched, so their audit columns keep telling what really changed.
void gravar_limite_da_conta(db::Conexao& conn, const QString& conta, double limite) {
    // IS NOT also compares NULL: a card whose limit is NULL differs from 500 and gets updated,
    // while "<> 500" would yield NULL and leave it behind.
    conn.executar(QStringLiteral("UPDATE cartoes SET limite_total = ?, atualizado_em = ? "
                                 "WHERE banco_vinculado = ? AND limite_total IS NOT ?"),
                  {limite, agora_iso(), conta, limite});
}

// Ordering key of a purchase in an invoice: its due date as stored text.
QString chave_vencimento(const QString& vencimento) {
    // Cutting to ten characters leaves yyyy-MM-dd and drops a time part, so comparing the texts
    // compares the dates. A missing date becomes an empty key, which sorts before every date and
    // has to be handled by the caller.
    return vencimento.trimmed().left(10);
}

}  // namespace

// ---- reading ----

std::vector<db::Linha> Banco::listar_cartoes() {
    return m_conn.consultar(QStringLiteral("SELECT * FROM cartoes ORDER BY id"));
}

std::optional<db::Linha> Banco::obter_cartao(qint64 cid) {
    return m_conn.consultar_um(QStringLiteral("SELECT * FROM cartoes WHERE id = ?"), {cid});
}

std::vector<db::Linha> Banco::cartoes_da_conta(const QString& conta) {
    const QString c = conta.trimmed();
    // A blank account gives no cards, rather than the cards whose link is blank.
    if (c.isEmpty()) return {};
    return m_conn.consultar(QStringLiteral("SELECT * FROM cartoes WHERE banco_vinculado = ? ORDER BY id"), {c});
}

// Builds "Conta A - Físico 0113", leaving out the account or the digits when they are blank, and
// then looks for the first free variant: the base itself, then "Conta A - Físico 0113 (2)", then
// "(3)" and so on. An editor passes its own id in ignorar_id so that the card does not collide
// with itself.
QString Banco::gerar_nome_cartao(const QString& banco_vinculado, const QString& tipo, const QString& ultimos_digitos,
                                 const std::optional<qint64>& ignorar_id) {
    const QString conta = banco_vinculado.trimmed();
    const QString t = tipo.trimmed().isEmpty() ? TIPO_FISICO : tipo.trimmed();
    const QString digitos = ultimos_digitos.trimmed();
    QString base = conta.isEmpty() ? t : conta + QStringLiteral(" - ") + t;
    if (!digitos.isEmpty()) base += QLatin1Char(' ') + digitos;

    // With no id to ignore the parameter is NULL, and "id IS NOT NULL" holds for every stored
    // card. With "<>" the comparison would be NULL, no row would match and every name would look
    // free.
    db::Comando ocupado = m_conn.preparar(QStringLiteral("SELECT 1 FROM cartoes WHERE nome = ? AND id IS NOT ?"));
    const QVariant ignorar = ignorar_id ? QVariant(*ignorar_id) : QVariant();
    QString nome = base;
    for (int n = 2;; ++n) {
        // The same prepared statement serves every attempt, so it must be reset before new values
        // are bound.
        ocupado.reiniciar();
        ocupado.vincular(1, nome).vincular(2, ignorar);
        if (!ocupado.proxima()) return nome;
        nome = base + QStringLiteral(" (%1)").arg(n);
    }
}

std::optional<db::Linha> Banco::buscar_cartao_por_digitos(const QString& ultimos_digitos) {
    const QString digitos = ultimos_digitos.trimmed();
    // Cards may be stored without digits, so a blank search would otherwise return one of those as
    // if it were a match.
    if (digitos.isEmpty()) return std::nullopt;
    // Digits are not unique across cards. When two share them, one row comes back and the query
    // does not say which.
    return m_conn.consultar_um(QStringLiteral("SELECT * FROM cartoes WHERE ultimos_digitos = ? LIMIT 1"), {digitos});
}

// ---- usage and limits ----

double Banco::soma_a_pagar(const QString& condicao, const db::Parametros& parametros,
                           const std::optional<qint64>& ignorar_despesa_id) {
    // The written-out "cartao_nome <> ''" lets the engine read the card
    // purchases through their own index.
    QString sql = QStringLiteral(
                      "SELECT id, valor_total, valor_pago, vencimento, juros_dia, status FROM despesas "
                      "WHERE cartao_nome <> '' AND ") +
                  SQL_STATUS_ABERTO + QStringLiteral(" AND (") + condicao + QLatin1Char(')');
    db::Parametros p = parametros;
    if (ignorar_despesa_id) {
        sql += QStringLiteral(" AND id <> ?");
        // Goes last because its placeholder is the last one in the SQL; values are bound by
        // position.
        p.push_back(*ignorar_despesa_id);
    }
    db::Comando cmd = m_conn.preparar(sql);
    cmd.vincular_todos(p);
    double soma = 0;
    while (cmd.proxima()) soma += calcular_despesa(cmd.linha()).a_pagar;
    return soma;
}

// An empty name gives 0, since the shared query leaves out purchases with no card name.
double Banco::gasto_cartao(const QString& nome, const std::optional<qint64>& ignorar_despesa_id) {
    return soma_a_pagar(QStringLiteral("cartao_nome = ?"), {nome}, ignorar_despesa_id);
}

double Banco::gasto_conta_cartoes(const QString& conta, const std::optional<qint64>& ignorar_despesa_id) {
    const QString c = conta.trimmed();
    if (c.isEmpty()) return 0.0;
    // A purchase knows its card but not its account, so the account's usage is reached through the
    // names its cards carry now. Purchases naming a card that no longer exists are not counted.
    return soma_a_pagar(QStringLiteral("cartao_nome IN (SELECT nome FROM cartoes WHERE banco_vinculado = ?)"), {c},
                        ignorar_despesa_id);
}

double Banco::limite_da_conta(const QString& conta) {
    const QString c = conta.trimmed();
    if (c.isEmpty()) return 0.0;
    // Older files let each card keep its own limit; the bank's shared limit is
    // the largest of them.
    return m_conn.escalar(QStringLiteral("SELECT max(limite_total) FROM cartoes WHERE banco_vinculado = ?"), {c})
        .toDouble();
}

// For a linked card the figures are the account's, not the card's. With an account limit of 1000
// and open purchases of 300 on one card and 200 on another, both cards report 500 used and 500
// available. Only an unlinked card is measured by its own limit and spending. The available amount
// may go negative.
LimiteCartao Banco::limite_cartao(const QString& nome, const std::optional<qint64>& ignorar_despesa_id) {
    const std::optional<db::Linha> cartao =
        m_conn.consultar_um(QStringLiteral("SELECT * FROM cartoes WHERE nome = ?"), {nome});
    if (!cartao) throw Erro(MSG_CARTAO_NAO_ENCONTRADO);
    const QString conta = cartao->texto(col_cartoes::BANCO_VINCULADO).trimmed();
    LimiteCartao r;
    if (conta.isEmpty()) {
        r.limite = cartao->real(col_cartoes::LIMITE_TOTAL);
        r.usado = gasto_cartao(nome, ignorar_despesa_id);
    } else {
        r.limite = limite_da_conta(conta);
        r.usado = gasto_conta_cartoes(conta, ignorar_despesa_id);
    }
    r.disponivel = r.limite - r.usado;
    return r;
}

// Takes the maximum per account, because its cards repeat one shared limit, but adds up unlinked
// cards, because each has its own. Two cards of one account at 1000 each plus unlinked cards of
// 300 and 200 give rows of 1000 and 500.
std::vector<LimiteConta> Banco::limite_por_conta() {
    std::vector<LimiteConta> contas;
    // Holds indexes into contas, which stay right while the vector grows and reallocates. The sort
    // below makes them stale, so they must not be used after it.
    QHash<QString, size_t> posicao;
    double sem_conta = 0;
    for (const db::Linha& c :
         m_conn.consultar(QStringLiteral("SELECT banco_vinculado, limite_total FROM cartoes ORDER BY id"))) {
        const QString conta = c.texto(col_cartoes::BANCO_VINCULADO).trimmed();
        const double limite = c.real(col_cartoes::LIMITE_TOTAL);
        if (conta.isEmpty()) {
            sem_conta += limite;
            continue;
        }
        const auto it = posicao.constFind(conta);
        if (it == posicao.cend()) {
            posicao.insert(conta, contas.size());
            contas.push_back({conta, limite});
        } else {
            contas[*it].limite = std::max(contas[*it].limite, limite);
        }
    }
    // Largest limit first; accounts with equal limits keep the order in which their first card was
    // read.
    std::stable_sort(contas.begin(), contas.end(),
                     [](const LimiteConta& a, const LimiteConta& b) { return a.limite > b.limite; });
    // Added after the sort so that it stays last even when it is the largest, and left out when
    // the sum is 0.
    if (sem_conta != 0) contas.push_back({SEM_CONTA_VINCULADA, sem_conta});
    return contas;
}

// Counts each account's limit once, however many cards share it, and so differs from a plain sum
// of limite_total.
double Banco::limite_total_compartilhado() {
    double total = 0;
    for (const LimiteConta& c : limite_por_conta()) total += c.limite;
    return total;
}

// Counts purchases by due month at full price, whatever has been paid already, and leaves out only
// those marked 'Não vou pagar'. This differs from gasto_conta_cartoes, which counts what is still
// owed on open purchases of any month. ano_mes must be yyyy-MM to match the start of the stored
// date.
double Banco::usado_por_conta_no_mes(const QString& conta, const QString& ano_mes) {
    const QString c = conta.trimmed();
    if (c.isEmpty()) return 0.0;
    return m_conn
        .escalar(QStringLiteral("SELECT coalesce(sum(valor_total), 0) FROM despesas "
                                "WHERE cartao_nome <> '' "
                                "AND cartao_nome IN (SELECT nome FROM cartoes WHERE banco_vinculado = ?) "
                                "AND substr(vencimento, 1, 7) = ? AND trim(coalesce(status, '')) <> 'Não vou pagar'"),
                 {c, ano_mes.trimmed()})
        .toDouble();
}

LimiteCartao Banco::disponivel_proximo_mes_por_conta(const QString& conta) {
    // addMonths keeps to the next month even from its longer neighbours: the 31st of January gives
    // the last day of February, not a day in March.
    const QDate proximo = relogio::hoje().addMonths(1);
    // Only purchases due next month reduce this figure. With a limit of 1000, 300 due next month
    // and 400 due later, the available amount is 700.
    LimiteCartao r;
    r.limite = limite_da_conta(conta);
    r.usado = usado_por_conta_no_mes(conta, proximo.toString(QStringLiteral("yyyy-MM")));
    r.disponivel = r.limite - r.usado;
    return r;
}

// Gives the same limit rules as limite_cartao for all cards at once. Account limits are gathered
// in a first pass over the rows and usage comes from one gastos_abertos call, so the loop runs no
// query per card.
std::vector<ResumoCartao> Banco::resumo_cartoes() {
    const std::vector<db::Linha> cartoes = listar_cartoes();
    QHash<QString, double> limite_conta;
    for (const db::Linha& c : cartoes) {
        const QString conta = c.texto(col_cartoes::BANCO_VINCULADO).trimmed();
        if (conta.isEmpty()) continue;
        // The first access creates the entry with 0, so the maximum below needs no separate case
        // for an account's first card.
        double& limite = limite_conta[conta];
        limite = std::max(limite, c.real(col_cartoes::LIMITE_TOTAL));
    }
    const GastosAbertos gastos = gastos_abertos();

    std::vector<ResumoCartao> resumo;
    resumo.reserve(cartoes.size());
    for (const db::Linha& c : cartoes) {
        ResumoCartao r;
        r.id = c.inteiro(col_cartoes::ID);
        r.nome = c.texto(col_cartoes::NOME);
        r.criado_em = c.texto(col_cartoes::CRIADO_EM);
        r.tipo = c.texto(col_cartoes::TIPO).trimmed().isEmpty() ? TIPO_FISICO : c.texto(col_cartoes::TIPO);
        r.banco_vinculado = c.texto(col_cartoes::BANCO_VINCULADO);
        // The card's own spending is kept apart from r.usado, which for a linked card is the whole
        // account's. A card absent from the totals has spent 0.
        r.usado_no_cartao = gastos.por_cartao.value(r.nome, 0.0);
        const QString conta = r.banco_vinculado.trimmed();
        if (conta.isEmpty()) {
            r.limite = c.real(col_cartoes::LIMITE_TOTAL);
            r.usado = r.usado_no_cartao;
        } else {
            r.limite = limite_conta.value(conta, 0.0);
            r.usado = gastos.por_conta.value(conta, 0.0);
        }
        r.disponivel = r.limite - r.usado;
        r.juros = c.real(col_cartoes::JUROS_MES);
        r.juros_parcelado = c.real(col_cartoes::JUROS_PARCELADO_MES);
        r.fechamento = formatar_dia_texto(c.texto(col_cartoes::FECHAMENTO));
        r.vencimento = formatar_dia_texto(c.texto(col_cartoes::VENCIMENTO));
        resumo.push_back(std::move(r));
    }
    return resumo;
}

// ---- account-wide edits ----

void Banco::definir_dados_da_conta(const QString& conta, const QVariant& limite,
                                   const std::optional<QString>& fechamento, const std::optional<QString>& vencimento) {
    // The limit has no row of its own and lives only on the cards, so for an account without cards
    // the update below matches nothing and raises no error.
    const QString c = conta.trimmed();
    if (c.isEmpty()) throw Erro(QStringLiteral("Conta não informada."));
    const double valor = ler_limite(limite);
    if (valor < 0) throw Erro(MSG_LIMITE_NEGATIVO);
    // Without a value the column is left as it is. A value that is given, even a blank one, goes
    // through validation and is written.
    const std::optional<QString> fecha =
        fechamento ? std::optional(validar_dia_fatura(*fechamento, QStringLiteral("Fecha fatura"))) : std::nullopt;
    const std::optional<QString> vence =
        vencimento ? std::optional(validar_dia_fatura(*vencimento, QStringLiteral("Vence fatura"))) : std::nullopt;

    // Opened only after all input has been checked, so a refused value never starts a transaction.
    db::Transacao transacao(m_conn);
    QString sql = QStringLiteral("UPDATE cartoes SET limite_total = ?, atualizado_em = ?");
    db::Parametros p{valor, agora_iso()};
    // Each optional column adds its placeholder and its value together. The account has to be
    // pushed after them because WHERE holds the last placeholder.
    if (fecha) {
        sql += QStringLiteral(", fechamento = ?");
        p.push_back(*fecha);
    }
    if (vence) {
        sql += QStringLiteral(", vencimento = ?");
        p.push_back(*vence);
    }
    sql += QStringLiteral(" WHERE banco_vinculado = ?");
    p.push_back(c);
    m_conn.executar(sql, p);
    concluir(transacao);
}

// Sets the limit alone and leaves the invoice days untouched. Unlike gravar_limite_da_conta it
// stamps every card of the account, including those that already had this value.
void Banco::definir_limite_da_conta(const QString& conta, const QVariant& limite) {
    const QString c = conta.trimmed();
    if (c.isEmpty()) throw Erro(QStringLiteral("Conta não informada."));
    const double valor = ler_limite(limite);
    if (valor < 0) throw Erro(MSG_LIMITE_NEGATIVO);

    db::Transacao transacao(m_conn);
    m_conn.executar(QStringLiteral("UPDATE cartoes SET limite_total = ?, atualizado_em = ? WHERE banco_vinculado = ?"),
                    {valor, agora_iso(), c});
    concluir(transacao);
}

// ---- cards ----

QString Banco::adicionar_cartao(const QString& nome, const QVariant& limite, double juros, double juros_parcelado,
                                const QString& fechamento, const QString& vencimento, const QString& banco_vinculado,
                                const QString& ultimos_digitos, const QString& tipo) {
    // The values are matched to the fields of DadosCartao by position. Several neighbours share a
    // type, such as closing and due day, so a swapped pair would still compile.
    return adicionar_cartao(DadosCartao{nome, limite, juros, juros_parcelado, fechamento, vencimento, banco_vinculado,
                                        ultimos_digitos, tipo});
}

// Adding under a name that already exists overwrites that card instead of failing. The name is
// returned because it may have been generated here.
QString Banco::adicionar_cartao(const DadosCartao& dados) {
    db::Transacao transacao(m_conn);
    CartaoValidado d = validar_cartao(*this, dados);
    // A card added without a limit joins its account's limit; writing 0 to
    // every card would wipe the limit the account already had.
    if (d.limite == 0) d.limite = limite_da_conta(d.conta);
    // A generated name is free by construction, so only a typed name can lead to the update branch
    // below.
    if (d.nome.isEmpty()) d.nome = gerar_nome_cartao(d.conta, d.tipo, d.digitos);

    const QString agora = agora_iso();
    const QVariant existente = m_conn.escalar(QStringLiteral("SELECT id FROM cartoes WHERE nome = ?"), {d.nome});
    // An invalid value means that no row was found. The update then keeps the card's id, its name
    // and who created it and when.
    if (existente.isValid()) {
        m_conn.executar(QStringLiteral("UPDATE cartoes SET limite_total = ?, juros_mes = ?, juros_parcelado_mes = ?, "
                                       "fechamento = ?, vencimento = ?, banco_vinculado = ?, ultimos_digitos = ?, "
                                       "tipo = ?, atualizado_em = ?, atualizado_por = ? WHERE id = ?"),
                        {d.limite, dados.juros, dados.juros_parcelado, d.fechamento, d.vencimento, d.conta, d.digitos,
                         d.tipo, agora, usuario_atual, existente});
    } else {
        m_conn.executar(QStringLiteral("INSERT INTO cartoes (nome, limite_total, juros_mes, juros_parcelado_mes, "
                                       "fechamento, vencimento, banco_vinculado, criado_em, atualizado_em, "
                                       "ultimos_digitos, tipo, criado_por, atualizado_por) "
                                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                        {d.nome, d.limite, dados.juros, dados.juros_parcelado, d.fechamento, d.vencimento, d.conta,
                         agora, agora, d.digitos, d.tipo, usuario_atual, usuario_atual});
    }
    // Brings the account's other cards to the new limit: adding a card with 1500 to an account at
    // 2000 moves all of them to 1500. The card just written already holds the value and is
    // skipped.
    gravar_limite_da_conta(m_conn, d.conta, d.limite);
    renumerar(col_cartoes::TABELA);
    concluir(transacao);
    return d.nome;
}

QString Banco::atualizar_cartao(qint64 cid, const QString& nome, const QVariant& limite, double juros,
                                double juros_parcelado, const QString& fechamento, const QString& vencimento,
                                const QString& banco_vinculado, const QString& ultimos_digitos, const QString& tipo) {
    return atualizar_cartao(cid, DadosCartao{nome, limite, juros, juros_parcelado, fechamento, vencimento,
                                             banco_vinculado, ultimos_digitos, tipo});
}

QString Banco::atualizar_cartao(qint64 cid, const DadosCartao& dados) {
    db::Transacao transacao(m_conn);
    // A blank limit counts as 0 here and is not replaced by the account's limit, as it would be
    // when adding a card.
    CartaoValidado d = validar_cartao(*this, dados);
    // Passing cid lets the card keep its generated name; otherwise its own row would count as
    // taken and every save would add " (2)".
    if (d.nome.isEmpty()) d.nome = gerar_nome_cartao(d.conta, d.tipo, d.digitos, cid);
    const std::optional<db::Linha> atual = obter_cartao(cid);
    // An id that no longer exists is not an error: nothing is written to the card and the checked
    // name is returned. Invalid input is still refused first.
    if (!atual) {
        transacao.confirmar();
        return d.nome;
    }
    // A name typed by hand may already be another card's; the engine's own
    // refusal of the duplicate would reach the person in English.
    if (m_conn.escalar(QStringLiteral("SELECT 1 FROM cartoes WHERE nome = ? AND id <> ?"), {d.nome, cid}).isValid())
        throw Erro(QStringLiteral("Já existe outro cartão com o nome \"") + d.nome +
                   QStringLiteral("\". Escolha outro nome."));
    // Must be read before the update, since purchases still carry the old name and are found by it
    // both for the usage and for the rename.
    const QString nome_antigo = atual->texto(col_cartoes::NOME);
    const double limite_proprio = atual->real(col_cartoes::LIMITE_TOTAL);

    // What the limit must still cover once the card is in its account: the
    // open purchases of every card there, this one included even when it is
    // only now joining the account.
    const double uso = soma_a_pagar(
        QStringLiteral("cartao_nome IN (SELECT nome FROM cartoes WHERE banco_vinculado = ?) OR cartao_nome = ?"),
        {d.conta, nome_antigo}, std::nullopt);
    // The limit that applies now: the account's, or the card's own when it is
    // the account's only card.
    const QVariant dos_outros = m_conn.escalar(
        QStringLiteral("SELECT max(limite_total) FROM cartoes WHERE banco_vinculado = ? AND id <> ?"), {d.conta, cid});
    const bool ja_na_conta = atual->texto(col_cartoes::BANCO_VINCULADO).trimmed() == d.conta;
    // max always returns a row, so having no other cards shows up as NULL and not as a missing
    // result; hence isNull here and isValid in the duplicate check above.
    double limite_vigente = dos_outros.isNull() ? limite_proprio : dos_outros.toDouble();
    // The card's own limit counts only if it already belongs to the account. With the others at
    // 3000 and this card at 5000, the limit in force is 5000 for a member and 3000 for a card just
    // joining. With 2000 in force and 2500 in use, saving 2000 or 2200 passes and 1800 is refused.
    if (ja_na_conta) limite_vigente = std::max(limite_vigente, limite_proprio);
    // Only a lower limit is measured against the usage: an account already over
    // its limit must still let its cards' type, digits or days be edited.
    if (abaixo_de(d.limite, limite_vigente) && abaixo_de(d.limite, uso))
        throw Erro(QStringLiteral("Os cartões dessa conta já têm ") + dinheiro(uso) +
                   QStringLiteral(" em uso. O limite compartilhado não pode ficar menor que isso."));

    const QString agora = agora_iso();
    m_conn.executar(QStringLiteral("UPDATE cartoes SET nome = ?, limite_total = ?, juros_mes = ?, "
                                   "juros_parcelado_mes = ?, fechamento = ?, vencimento = ?, banco_vinculado = ?, "
                                   "ultimos_digitos = ?, tipo = ?, atualizado_em = ?, atualizado_por = ? WHERE id = ?"),
                    {d.nome, d.limite, dados.juros, dados.juros_parcelado, d.fechamento, d.vencimento, d.conta,
                     d.digitos, d.tipo, agora, usuario_atual, cid});
    // Expenses name their card by text, so they follow its new name.
    if (d.nome != nome_antigo)
        m_conn.executar(QStringLiteral("UPDATE despesas SET cartao_nome = ?, atualizado_em = ? WHERE cartao_nome = ?"),
                        {d.nome, agora, nome_antigo});
    // Only the account the card belongs to now is aligned. When the card has moved, the cards left
    // in its former account keep their limit.
    gravar_limite_da_conta(m_conn, d.conta, d.limite);
    concluir(transacao);
    return d.nome;
}

// This overload and the next fill the same three fields in the same order, one from a full row and
// one from a summary. resumo_cartoes copies them unchanged, so both give equal impressions of the
// same card.
Banco::ImpressaoCartao Banco::impressao_cartao(const db::Linha& cartao) {
    return {cartao.inteiro(col_cartoes::ID), cartao.texto(col_cartoes::CRIADO_EM), cartao.texto(col_cartoes::NOME)};
}

Banco::ImpressaoCartao Banco::impressao_cartao(const ResumoCartao& cartao) {
    return {cartao.id, cartao.criado_em, cartao.nome};
}

QString Banco::atualizar_cartao(const ImpressaoCartao& cartao, const DadosCartao& dados) {
    // The lambda holds references to cartao and dados, so it may run only while this call is
    // active.
    return conferida(col_cartoes::TABELA, cartao, [&] { return atualizar_cartao(cartao.id, dados); });
}

void Banco::excluir_cartao(const ImpressaoCartao& cartao) {
    conferida(col_cartoes::TABELA, cartao, [&] { excluir_cartao(cartao.id); });
}

void Banco::excluir_cartao(qint64 cid) {
    db::Transacao transacao(m_conn);
    const std::optional<db::Linha> cartao = obter_cartao(cid);
    // Looks at this card's own purchases, not the account's, and lets a rounding remainder of up
    // to half a cent pass. An unknown id skips the check and the delete then removes nothing.
    if (cartao && passa_de_meio_centavo(gasto_cartao(cartao->texto(col_cartoes::NOME))))
        throw Erro(QStringLiteral("Esse cartão tem despesas abertas. Quite ou edite as despesas antes de excluir."));
    m_conn.executar(QStringLiteral("DELETE FROM cartoes WHERE id = ?"), {cid});
    renumerar(col_cartoes::TABELA);
    concluir(transacao);
}

// ---- invoice credits ----

double Banco::aplicar_credito_fatura(const QString& cartao_nome, double valor_credito, const QString&,
                                     const QString& vencimento_fatura, bool eh_pagamento) {
    const QString cartao = cartao_nome.trimmed();
    // The sign is dropped, so a credit listed as -50 is applied like one of 50.
    const double valor = std::fabs(valor_credito);
    // Written as a negation so that NaN is turned away together with 0.
    if (cartao.isEmpty() || !(valor > 0)) return 0.0;

    struct Candidata {
        qint64 id;
        QString vencimento;
        double total;
        double pago;
        QString status;
    };
    std::vector<Candidata> abertas;
    db::Transacao transacao(m_conn);
    {
        // The rows are copied out and the block ends before any update, so the reading statement
        // is already destroyed when the same table is written.
        db::Comando cmd =
            m_conn.preparar(QStringLiteral("SELECT id, vencimento, valor_total, valor_pago, status FROM despesas "
                                           "WHERE cartao_nome = ? AND cartao_nome <> '' AND ") +
                            SQL_STATUS_ABERTO);
        cmd.vincular(1, cartao);
        while (cmd.proxima()) {
            const db::Linha l = cmd.linha();
            abertas.push_back({l.inteiro(col_despesas::ID), chave_vencimento(l.texto(col_despesas::VENCIMENTO)),
                               l.real(col_despesas::VALOR_TOTAL), l.real(col_despesas::VALOR_PAGO),
                               status_planilha(l.valor(col_despesas::STATUS))});
        }
    }
    // Rows the status normalisation calls closed are not open either.
    std::erase_if(abertas, [](const Candidata& c) { return status_encerrado(c.status); });
    // Oldest first, with the id deciding between equal dates so that the order is the same on
    // every run. Purchases without a date come first.
    const auto por_data = [](const Candidata& a, const Candidata& b) {
        return a.vencimento != b.vencimento ? a.vencimento < b.vencimento : a.id < b.id;
    };
    std::sort(abertas.begin(), abertas.end(), por_data);

    const QString fatura = chave_vencimento(vencimento_fatura);
    std::vector<Candidata> candidatas;
    // With no invoice date to aim at, every open purchase is eligible, including the undated ones
    // that both other branches leave out.
    if (fatura.isEmpty()) {
        candidatas = std::move(abertas);
    } else if (eh_pagamento) {
        // A payment settles the invoices before this one; without any, the
        // credit is not this card's to spread over purchases still to come.
        for (const Candidata& c : abertas)
            if (!c.vencimento.isEmpty() && c.vencimento < fatura) candidatas.push_back(c);
        if (candidatas.empty()) {
            transacao.confirmar();
            return 0.0;
        }
        // Reached only when something older is open. A payment listed on the May invoice goes to
        // April first, then to May and later; an empty date compares below any invoice and stays
        // out.
        for (const Candidata& c : abertas)
            if (c.vencimento >= fatura) candidatas.push_back(c);
    } else {
        // A refund belongs to the invoice it is listed on, then to older ones.
        for (const Candidata& c : abertas)
            if (c.vencimento == fatura) candidatas.push_back(c);
        // For a refund on the May invoice the order is May, then the older ones from the oldest
        // on. Purchases due after May are never touched, so part of the credit may be left over.
        for (const Candidata& c : abertas)
            if (!c.vencimento.isEmpty() && c.vencimento < fatura) candidatas.push_back(c);
    }

    double restante = valor;
    db::Comando pagar = m_conn.preparar(QStringLiteral(
        "UPDATE despesas SET valor_pago = ?, status = ?, atualizado_em = ?, atualizado_por = ? WHERE id = ?"));
    const QString agora = agora_iso();
    for (const Candidata& c : candidatas) {
        if (!passa_de_meio_centavo(restante)) break;
        // This is total minus paid, without interest. A purchase paid beyond its total counts as 0
        // and is skipped, so it cannot add to the remainder.
        const double aberto = std::max(0.0, c.total - c.pago);
        if (!passa_de_meio_centavo(aberto)) continue;
        // A credit of 100 over open amounts of 60, 30 and 50 pays 60, 30 and 10, and the last
        // purchase keeps 40 open.
        const double parte = std::min(aberto, restante);
        pagar.reiniciar();
        // Adds to what was already paid instead of replacing it. The status goes back in its
        // normalised form and is not changed here when the purchase becomes fully covered.
        pagar.vincular_todos({c.pago + parte, c.status, agora, usuario_atual, c.id});
        pagar.executar();
        restante -= parte;
    }
    concluir(transacao);
    // The amount actually applied: with 100 of credit and only 90 open the result is 90, which
    // tells the caller that 10 found no purchase.
    return valor - restante;
}

}  // namespace ourivel
