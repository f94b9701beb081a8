/*
 * Keeps the accounts and their balances, moves money between them and records the movements in a
 * ledger. An account is addressed mostly by its name, which creation and editing build from
 * holder, bank and type, and balance changes look it up by exact text. Each write validates its
 * input, changes the balance inside a transaction and, in most cases, adds a ledger entry before
 * committing. Searches rank accounts and do not filter them. Scheduled payments are credited by a
 * check that also moves their date forward, so the same date is not paid twice.
 */
#include "store/banco.h"

#include "common/datas.h"
#include "common/erro.h"
#include "common/relogio.h"
#include "common/valores.h"
#include "store/colunas_banco.h"

#include <algorithm>
#include <tuple>

namespace ourivel {

namespace {

// Type given to an account when none is stated, both in the account form's data and in
// somar_saldo.
const QString TIPO_PADRAO = QStringLiteral("Banco");
const QString TIPO_ENTRADA = QStringLiteral("Entrada de saldo");
// Serves twice: as the ledger type of a scheduled credit, and as its label when the account
// carries no description.
const QString TIPO_PROGRAMADO = QStringLiteral("Pagamento programado");

// Holder, bank and type of an account as the user typed them, normalised the
// same way by creation and editing.
struct ContaNormalizada {
    QString titular;
    QString banco;
    QString tipo;
    QString nome;
};

// Runs before the callers open their transaction, so a refused account leaves the database
// untouched. A blank holder is accepted.
ContaNormalizada normalizar_conta(const DadosConta& dados) {
    ContaNormalizada d{dados.titular_nome.trimmed(), dados.banco_nome.trimmed(), dados.tipo.trimmed(), {}};
    // The default type has to be set before the bank is checked, because the type decides whether
    // a blank bank is allowed: only physical cash may go without one.
    if (d.tipo.isEmpty()) d.tipo = TIPO_PADRAO;
    if (d.banco.isEmpty()) {
        if (!tipo_dinheiro_fisico(d.tipo)) throw Erro(QStringLiteral("Digite ou escolha o banco da conta."));
        d.banco = TIPO_DINHEIRO_FISICO;
    }
    // Built last, from the completed fields. This text is what the other tables and the balance
    // updates use to find the account, so the same input must keep giving the same name.
    d.nome = texto_titulo_conta(d.titular, d.banco, d.tipo);
    return d;
}

// Sort key of the account search: group first, then holder, bank and name.
using ChaveBusca = std::tuple<int, QString, QString, QString>;

// Expects the term already normalised, as the account texts are normalised here. Lower groups come
// first: holder starts with the term, then bank, then name, then a match anywhere, then no match.
// With a blank term all accounts share group 0 and sort by holder, bank and name.
ChaveBusca chave_busca(const db::Linha& conta, const QString& termo) {
    const QString titular = normalizar_texto_busca(conta.texto(col_saldos::TITULAR_NOME));
    const QString banco = normalizar_texto_busca(conta.texto(col_saldos::BANCO_NOME));
    const QString nome = normalizar_texto_busca(conta.texto(col_saldos::NOME));
    int grupo = 0;
    if (!termo.isEmpty()) {
        if (titular.startsWith(termo))
            grupo = 0;
        else if (banco.startsWith(termo))
            grupo = 1;
        else if (nome.startsWith(termo))
            grupo = 2;
        else if ((titular + u' ' + banco + u' ' + nome).contains(termo))
            grupo = 3;
        else
            grupo = 4;
    }
    return {grupo, titular, banco, nome};
}

// Trimmed, non-blank texts, keeping the first of those that normalise alike.
QStringList sem_repetidos(const std::vector<db::Linha>& linhas, const QString& coluna) {
    QStringList saida;
    QStringList vistos;
    for (const db::Linha& l : linhas) {
        const QString texto = l.texto(coluna).trimmed();
        if (texto.isEmpty()) continue;
        const QString chave = normalizar_texto_busca(texto);
        if (vistos.contains(chave)) continue;
        vistos.append(chave);
        saida.append(texto);
    }
    return saida;
}

// A limit of zero or less becomes 120 in the ledger listings.
int limite_ou_padrao(int limite) {
    return limite > 0 ? limite : 120;
}

}  // namespace

// ---------------------------------------------------------------- lookups

std::vector<db::Linha> Banco::listar_saldos() {
    // A NULL bank sorts by the account name instead. This order also decides how the groups of
    // resumo_saldos_por_titular follow one another.
    return m_conn.consultar(
        QStringLiteral("SELECT * FROM saldos ORDER BY lower(coalesce(titular_nome, '')), "
                       "lower(coalesce(banco_nome, nome)), lower(nome)"));
}

// Returns every account, best matches first; those that do not match the term come last and are
// not dropped.
std::vector<db::Linha> Banco::listar_saldos_ordenados(const QString& busca) {
    const QString termo = normalizar_texto_busca(busca);
    std::vector<std::pair<ChaveBusca, db::Linha>> chaves;
    // The key is complete before the row is moved: std::move is only a cast here, and the row is
    // taken over inside emplace_back, after both arguments have been evaluated.
    for (db::Linha& conta : listar_saldos()) chaves.emplace_back(chave_busca(conta, termo), std::move(conta));
    // Compares the keys alone, and the stable sort leaves accounts with equal keys in the order of
    // listar_saldos.
    std::stable_sort(chaves.begin(), chaves.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<db::Linha> saida;
    saida.reserve(chaves.size());
    for (auto& par : chaves) saida.push_back(std::move(par.second));
    return saida;
}

QStringList Banco::opcoes_contas_para_cartao(const QString& busca) {
    QStringList nomes;
    for (const db::Linha& conta : listar_saldos_ordenados(busca)) nomes.append(conta.texto(col_saldos::NOME));
    return nomes;
}

// Matches the name exactly as given. Spaces around it are not removed for the query, so callers
// trim first.
bool Banco::conta_existe(const QString& nome) {
    if (nome.trimmed().isEmpty()) return false;
    return m_conn.escalar(QStringLiteral("SELECT 1 FROM saldos WHERE nome = ?"), {nome}).isValid();
}

// Prefers an account whose whole name equals the text once both are normalised, and otherwise
// takes the top of the ranking. The result is empty only for blank text or when there are no
// accounts, so a name coming back is no proof that the text matched it.
QString Banco::resolver_nome_saldo(const QString& texto) {
    const QString digitado = texto.trimmed();
    if (digitado.isEmpty()) return QString();
    const std::vector<db::Linha> contas = listar_saldos_ordenados(digitado);
    if (contas.empty()) return QString();
    const QString alvo = normalizar_texto_busca(digitado);
    for (const db::Linha& conta : contas)
        if (normalizar_texto_busca(conta.texto(col_saldos::NOME)) == alvo) return conta.texto(col_saldos::NOME);
    // An account box always names some account: the best match of the search.
    return contas.front().texto(col_saldos::NOME);
}

std::optional<db::Linha> Banco::obter_saldo_por_nome(const QString& nome) {
    return m_conn.consultar_um(QStringLiteral("SELECT * FROM saldos WHERE nome = ?"), {nome});
}

std::optional<db::Linha> Banco::obter_saldo_por_id(qint64 sid) {
    return m_conn.consultar_um(QStringLiteral("SELECT * FROM saldos WHERE id = ?"), {sid});
}

// An unknown account and an empty one both give 0.0; callers that must tell them apart need
// obter_saldo_por_nome.
double Banco::saldo_disponivel(const QString& nome) {
    const auto conta = obter_saldo_por_nome(nome.trimmed());
    return conta ? conta->real(col_saldos::VALOR) : 0.0;
}

std::vector<ResumoTitular> Banco::resumo_saldos_por_titular() {
    std::vector<ResumoTitular> resumo;
    for (const db::Linha& conta : listar_saldos()) {
        QString titular = conta.texto(col_saldos::TITULAR_NOME).trimmed();
        if (titular.isEmpty()) titular = QStringLiteral("Sem titular");
        // Groups by the exact trimmed holder text, so spellings that differ in case form separate
        // groups. Accounts without a holder are gathered under one label.
        auto grupo =
            std::find_if(resumo.begin(), resumo.end(), [&](const ResumoTitular& r) { return r.titular == titular; });
        if (grupo == resumo.end()) {
            resumo.push_back(ResumoTitular{titular, 0, {}});
            // push_back may move the vector's storage, which makes the old iterator unusable, so
            // it is taken again before the totals are updated.
            grupo = std::prev(resumo.end());
        }
        QString banco = conta.texto(col_saldos::BANCO_NOME).trimmed();
        // Accounts created by somar_saldo have no bank of their own, so the account name stands in
        // for it.
        if (banco.isEmpty()) banco = conta.texto(col_saldos::NOME);
        const double valor = conta.real(col_saldos::VALOR);
        grupo->total += valor;
        grupo->contas.push_back(ContaDoTitular{banco, valor, conta.texto(col_saldos::TIPO)});
    }
    return resumo;
}

QStringList Banco::listar_titulares_contas() {
    try {
        return sem_repetidos(m_conn.consultar(QStringLiteral("SELECT titular_nome FROM saldos "
                                                             "WHERE trim(coalesce(titular_nome, '')) <> '' "
                                                             "ORDER BY lower(trim(titular_nome))")),
                             col_saldos::TITULAR_NOME);
    } catch (const ErroBanco& e) {
        // These fill suggestion lists: a failure leaves them empty.
        qWarning("Ourivel: não consegui listar os titulares: %s", qUtf8Printable(e.detalhe()));
        return {};
    }
}

QStringList Banco::listar_bancos_contas() {
    try {
        return sem_repetidos(m_conn.consultar(QStringLiteral("SELECT banco_nome FROM saldos "
                                                             "WHERE trim(coalesce(banco_nome, '')) <> '' "
                                                             "ORDER BY lower(trim(banco_nome))")),
                             col_saldos::BANCO_NOME);
    } catch (const ErroBanco& e) {
        qWarning("Ourivel: não consegui listar os bancos: %s", qUtf8Printable(e.detalhe()));
        return {};
    }
}

// Suggests the banks a holder already uses, in the order the accounts were created. A blank
// holder, or one without any bank, gets the full alphabetical list, so the suggestions do not run
// dry just because the holder is new.
QStringList Banco::listar_bancos_por_titular(const QString& titular) {
    const QString alvo = titular.trimmed();
    if (alvo.isEmpty()) return listar_bancos_contas();
    const QStringList bancos = sem_repetidos(
        m_conn.consultar(QStringLiteral("SELECT banco_nome FROM saldos "
                                        "WHERE lower(trim(coalesce(titular_nome, ''))) = lower(?) ORDER BY id"),
                         {alvo}),
        col_saldos::BANCO_NOME);
    return bancos.isEmpty() ? listar_bancos_contas() : bancos;
}

// ---------------------------------------------------------------- writes

void Banco::adicionar_saldo(const QString& titular_nome, const QString& banco_nome, const QString& tipo, double valor) {
    adicionar_saldo(DadosConta{titular_nome, banco_nome, tipo, valor});
}

// Adds to an existing account of the same name instead of refusing it: with 100 stored and 50
// given, the balance becomes 150. A value of 0 is allowed and creates or refreshes the account
// without a ledger entry.
void Banco::adicionar_saldo(const DadosConta& dados) {
    const ContaNormalizada d = normalizar_conta(dados);
    const double valor = dados.valor;
    if (valor < 0) throw Erro(QStringLiteral("O saldo inicial não pode ser negativo."));

    db::Transacao t(m_conn);
    const QString agora = agora_iso();
    // Checked inside the transaction, so the choice between UPDATE and INSERT rests on the same
    // state the write changes.
    if (conta_existe(d.nome)) {
        // A NULL balance has to count as 0, because NULL plus any amount stays NULL and the
        // deposit would be lost.
        m_conn.executar(QStringLiteral("UPDATE saldos SET titular_nome = ?, banco_nome = ?, tipo = ?, "
                                       "valor = coalesce(valor, 0) + ?, atualizado_em = ? WHERE nome = ?"),
                        {d.titular, d.banco, d.tipo, valor, agora, d.nome});
        if (valor > 0)
            registrar_movimentacao(TIPO_ENTRADA, QStringLiteral("Saldo adicionado em ") + d.nome, valor,
                                   QStringLiteral("Adição manual"), d.nome, QString(),
                                   QStringLiteral("Saldo somado à conta ") + d.nome + u'.');
    } else {
        m_conn.executar(QStringLiteral("INSERT INTO saldos (nome, titular_nome, banco_nome, tipo, valor, criado_em, "
                                       "atualizado_em, criado_por, atualizado_por) "
                                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                        {d.nome, d.titular, d.banco, d.tipo, valor, agora, agora, usuario_atual, usuario_atual});
        if (valor > 0)
            registrar_movimentacao(TIPO_ENTRADA, QStringLiteral("Saldo inicial de ") + d.nome, valor,
                                   QStringLiteral("Cadastro inicial"), d.nome, QString(),
                                   QStringLiteral("Saldo inicial informado no cadastro da conta ") + d.nome + u'.');
    }
    concluir(t);
}

void Banco::atualizar_saldo(qint64 sid, const QString& titular_nome, const QString& banco_nome, const QString& tipo,
                            double valor_atual) {
    atualizar_saldo(sid, DadosConta{titular_nome, banco_nome, tipo, valor_atual});
}

// Sets the balance to the given figure, where adicionar_saldo adds to it, and records no ledger
// entry for the difference.
void Banco::atualizar_saldo(qint64 sid, const DadosConta& dados) {
    const ContaNormalizada d = normalizar_conta(dados);
    const double valor_atual = dados.valor;
    if (valor_atual < 0) throw Erro(QStringLiteral("O saldo atual não pode ser negativo."));

    db::Transacao t(m_conn);
    // Loaded before the UPDATE because the old name is needed afterwards to find the texts that
    // refer to it.
    const auto conta = obter_saldo_por_id(sid);
    if (!conta) throw Erro(QStringLiteral("Conta/saldo não encontrado."));
    // Names must stay unique, since balance updates select by name and would otherwise change two
    // accounts. The account's own id is left out, so saving without a rename passes.
    if (m_conn.escalar(QStringLiteral("SELECT 1 FROM saldos WHERE nome = ? AND id <> ?"), {d.nome, sid}).isValid())
        throw Erro(QStringLiteral("Já existe uma conta com esse usuário e banco."));

    const QString agora = agora_iso();
    m_conn.executar(QStringLiteral("UPDATE saldos SET nome = ?, titular_nome = ?, banco_nome = ?, tipo = ?, "
                                   "valor = ?, atualizado_em = ? WHERE id = ?"),
                    {d.nome, d.titular, d.banco, d.tipo, valor_atual, agora, sid});

    // Cards name their account and card expenses their card by text, so they
    // follow the rename; other references keep the old text on purpose.
    const QString antigo = conta->texto(col_saldos::NOME);
    // Without a rename the cards and expenses are left alone, including their update time. With
    // one, only texts equal to the old name are changed, in the same transaction as the account.
    if (antigo != d.nome) {
        m_conn.executar(QStringLiteral("UPDATE cartoes SET banco_vinculado = ?, atualizado_em = ? "
                                       "WHERE banco_vinculado = ?"),
                        {d.nome, agora, antigo});
        m_conn.executar(QStringLiteral("UPDATE despesas SET cartao_nome = ?, atualizado_em = ? "
                                       "WHERE cartao_nome = ?"),
                        {d.nome, agora, antigo});
    }
    concluir(t);
}

// An id that does not exist deletes nothing and raises no error. No ledger entry is written, and
// no statement here touches the cards or expenses that mention the account by name.
void Banco::excluir_saldo(qint64 sid) {
    db::Transacao t(m_conn);
    m_conn.executar(QStringLiteral("DELETE FROM saldos WHERE id = ?"), {sid});
    concluir(t);
}

// Credits an account by name and creates it when it does not exist, using the trimmed text itself
// as its name. It writes no ledger entry, so a caller that wants the credit recorded has to do so
// itself.
void Banco::somar_saldo(const QString& nome, double valor, const QString& tipo_padrao) {
    const QString conta = nome.trimmed();
    if (conta.isEmpty()) throw Erro(QStringLiteral("Escolha o banco de destino."));
    // Written as a negated comparison so that NaN is refused together with zero and negative
    // amounts.
    if (!(valor > 0)) throw Erro(QStringLiteral("Valor líquido precisa ser maior que zero."));

    db::Transacao t(m_conn);
    const QString agora = agora_iso();
    if (conta_existe(conta)) {
        m_conn.executar(QStringLiteral("UPDATE saldos SET valor = coalesce(valor, 0) + ?, atualizado_em = ? "
                                       "WHERE nome = ?"),
                        {valor, agora, conta});
    } else {
        // Holder and bank stay empty; the next opening fills the bank with the name.
        const QString tipo = tipo_padrao.trimmed().isEmpty() ? TIPO_PADRAO : tipo_padrao;
        m_conn.executar(QStringLiteral("INSERT INTO saldos (nome, tipo, valor, criado_em, atualizado_em, "
                                       "criado_por, atualizado_por) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                        {conta, tipo, valor, agora, agora, usuario_atual, usuario_atual});
    }
    t.confirmar();
}

namespace {

struct Retirada {
    // The trimmed name. Callers must use it and not their own argument, because mover_valor
    // matches names exactly.
    QString origem;
    double saldo_origem = 0;
};

// Checks shared by transfers and withdrawals, in the order the user must see
// them: names, then the amount, then the lookups, then the balance.
Retirada conferir_retirada(Banco& banco, const QString& origem, double valor, const std::optional<QString>& destino) {
    Retirada r{origem.trimmed(), 0};
    if (r.origem.isEmpty()) throw Erro(QStringLiteral("Escolha a conta de origem."));
    if (destino) {
        if (destino->isEmpty()) throw Erro(QStringLiteral("Escolha a conta de destino."));
        // Compared after normalising, so the same account typed in another way is caught as well.
        if (normalizar_texto_busca(r.origem) == normalizar_texto_busca(*destino))
            throw Erro(QStringLiteral("Não é possível transferir para a mesma conta."));
    }
    if (!(valor > 0)) throw Erro(QStringLiteral("Valor precisa ser maior que zero."));
    const auto conta = banco.obter_saldo_por_nome(r.origem);
    if (!conta) throw Erro(QStringLiteral("Conta de origem não encontrada."));
    // mover_valor does not notice when no row matches. Without this check the origin would be
    // debited and the amount would reach no account.
    if (destino && !banco.conta_existe(*destino)) throw Erro(QStringLiteral("Conta de destino não encontrada."));
    r.saldo_origem = conta->real(col_saldos::VALOR);
    // The comparison takes the slack FOLGA_TRANSFERENCIA, as balances are floating-point sums and
    // may differ from the shown amount by a tiny residue.
    if (excede(valor, r.saldo_origem, FOLGA_TRANSFERENCIA))
        throw Erro(QStringLiteral("Saldo insuficiente em ") + r.origem + QStringLiteral(". Disponível: ") +
                   dinheiro(r.saldo_origem));
    return r;
}

// The sign of delta gives the direction. The sum is done in SQL on the stored balance, and a name
// that matches no row changes nothing and reports nothing, so both names must have been checked
// before.
void mover_valor(db::Conexao& conn, const QString& nome, double delta, const QString& agora) {
    conn.executar(QStringLiteral("UPDATE saldos SET valor = coalesce(valor, 0) + ?, atualizado_em = ? "
                                 "WHERE nome = ?"),
                  {delta, agora, nome});
}

}  // namespace

// Moves the amount in two updates under one transaction, so the sum of both balances stays the
// same: 200 from an account with 500 to one with 100 leaves 300 in each.
void Banco::transferir_saldo(const QString& origem, const QString& destino, double valor, const QString& observacao) {
    const QString para = destino.trimmed();
    db::Transacao t(m_conn);
    const Retirada r = conferir_retirada(*this, origem, valor, para);
    const QString agora = agora_iso();
    mover_valor(m_conn, r.origem, -valor, agora);
    mover_valor(m_conn, para, valor, agora);

    QString detalhes = observacao.trimmed();
    if (detalhes.isEmpty()) {
        // The clock is read once, so that date and time in the text belong to the same instant
        // even around midnight.
        const QDateTime momento = relogio::agora();
        detalhes = QStringLiteral("Transferência realizada em ") + momento.toString(QStringLiteral("dd/MM/yyyy")) +
                   QStringLiteral(" às ") + momento.toString(QStringLiteral("HH:mm"));
    }
    registrar_movimentacao(QStringLiteral("Transferência entre contas"),
                           QStringLiteral("Transferência de ") + r.origem + QStringLiteral(" para ") + para, valor,
                           r.origem, para, QString(), detalhes);
    concluir(t);
}

// Only the origin changes. The destination written to the ledger is a fixed text and not an
// account, so the amount leaves the total of the balances.
void Banco::sacar_em_dinheiro(const QString& origem, double valor, const QString& observacao) {
    db::Transacao t(m_conn);
    const Retirada r = conferir_retirada(*this, origem, valor, std::nullopt);
    mover_valor(m_conn, r.origem, -valor, agora_iso());

    const QString nota = observacao.trimmed();
    registrar_movimentacao(QStringLiteral("Retirada em dinheiro"),
                           QStringLiteral("Retirada em dinheiro de ") + r.origem, valor, r.origem,
                           QStringLiteral("Fora do aplicativo"), QString(),
                           QStringLiteral("Retirada da conta em dinheiro para: ") +
                               (nota.isEmpty() ? QStringLiteral("sem observação") : nota));
    concluir(t);
}

// ---------------------------------------------------------------- anchors

std::pair<double, std::optional<QString>> Banco::saldo_na_data(qint64 saldo_id, const QString& data_iso) {
    // Dates are compared as text, which follows the calendar only while both sides are ISO dates.
    const auto ancora = m_conn.consultar_um(QStringLiteral("SELECT valor, data FROM saldo_historico "
                                                           "WHERE saldo_id = ? AND data <= ? "
                                                           "ORDER BY data DESC LIMIT 1"),
                                            {saldo_id, data_iso});
    if (ancora) return {ancora->real(col_saldo_historico::VALOR), ancora->texto(col_saldo_historico::DATA)};
    const auto conta = obter_saldo_por_id(saldo_id);
    return {conta ? conta->real(col_saldos::VALOR) : 0.0, std::nullopt};
}

std::vector<db::Linha> Banco::listar_saldo_historico(qint64 saldo_id) {
    return m_conn.consultar(QStringLiteral("SELECT * FROM saldo_historico WHERE saldo_id = ? ORDER BY data, id"),
                            {saldo_id});
}

// ---------------------------------------------------------------- scheduled payments

void Banco::verificar_proximos_pagamentos() {
    // Used once to look and once to act, so both steps apply the same conditions. The due date is
    // compared with today as ISO text.
    auto devidas = [this] {
        return m_conn.consultar(
            QStringLiteral("SELECT id, nome, proximo_pagamento_valor, proximo_pagamento_data, "
                           "proximo_pagamento_descricao FROM saldos "
                           "WHERE proximo_pagamento_ativo = 1 AND coalesce(proximo_pagamento_data, '') <> '' "
                           "AND proximo_pagamento_data <= ? ORDER BY id"),
            {hoje_iso()});
    };
    // Most openings have nothing due and must not take the write lock.
    if (devidas().empty()) return;

    // Read again under the write lock: two windows opening the same file at
    // once must not both credit the same payment.
    db::Transacao t(m_conn);
    const QString agora = agora_iso();
    // The rows are all read into a vector before the first update, so changing the due dates does
    // not disturb the loop. Each account is credited at most once per call; if its new date is
    // still not after today, the next call credits it again.
    for (const db::Linha& conta : devidas()) {
        const double valor = conta.real(col_saldos::PROXIMO_PAGAMENTO_VALOR);
        // A scheduled amount may carry floating-point residue from older
        // versions; half a centavo or less is not credited.
        if (!passa_de_meio_centavo(valor)) continue;
        QString proxima;
        try {
            proxima = proximo_vencimento_recorrente(conta.texto(col_saldos::PROXIMO_PAGAMENTO_DATA));
        } catch (const ErroConversao&) {
            // A date that cannot be read cannot be moved forward; crediting it
            // would repeat at every opening, so it waits for the user to fix it.
            continue;
        }
        const QString nome = conta.texto(col_saldos::NOME);
        // Credit and new date go into one UPDATE. With 1000 stored and 500 scheduled the balance
        // becomes 1500 and the date moves on together with it, so the payment cannot be credited
        // while its old date stays due.
        m_conn.executar(QStringLiteral("UPDATE saldos SET valor = coalesce(valor, 0) + ?, "
                                       "proximo_pagamento_data = ?, atualizado_em = ? WHERE id = ?"),
                        {valor, proxima, agora, conta.inteiro(col_saldos::ID)});
        QString rotulo = conta.texto(col_saldos::PROXIMO_PAGAMENTO_DESCRICAO).trimmed();
        if (rotulo.isEmpty()) rotulo = TIPO_PROGRAMADO;
        // The label appears both in the description and as the origin, since a scheduled payment
        // comes from no account.
        registrar_movimentacao(TIPO_PROGRAMADO, rotulo + QStringLiteral(" -- ") + nome, valor, rotulo, nome, QString(),
                               QStringLiteral("Creditado automaticamente (próximo pagamento programado)."));
    }
    concluir(t);
}

// ---------------------------------------------------------------- ledger

void Banco::registrar_movimentacao(const QString& tipo, const QString& descricao, double valor, const QString& origem,
                                   const QString& destino, const QString& referencia, const QString& observacao) {
    registrar_movimentacao(DadosMovimentacao{tipo, descricao, valor, origem, destino, referencia, observacao});
}

void Banco::registrar_movimentacao(const DadosMovimentacao& m) {
    // The ledger is a record, not the source of balances: losing one entry
    // must not undo the money movement the caller is making.
    try {
        // Opened inside the transaction of the caller in the methods above. Only ErroBanco is held
        // back; any other exception still reaches the caller.
        db::Transacao t(m_conn);
        m_conn.executar(QStringLiteral("INSERT INTO movimentacoes (tipo, descricao, valor, origem, destino, "
                                       "referencia, data_movimento, criado_em, observacao, criado_por) "
                                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                        {m.tipo, m.descricao, m.valor, m.origem, m.destino, m.referencia, hoje_iso(), agora_iso(),
                         m.observacao, usuario_atual});
        t.confirmar();
    } catch (const ErroBanco& e) {
        qWarning("Ourivel: registro de movimentação perdido (%s): %s", qUtf8Printable(m.descricao),
                 qUtf8Printable(e.detalhe()));
    }
}

std::vector<db::Linha> Banco::listar_movimentacoes(int limite, const QString& filtro,
                                                   const std::optional<QString>& inicio_iso,
                                                   const std::optional<QString>& fim_iso) {
    // The day an entry counts for: data_movimento, or the first ten characters of criado_em when
    // that is NULL or empty. Range and order both use it, so entries without a movement date are
    // still found and sorted.
    const QString data_efetiva = QStringLiteral("coalesce(nullif(data_movimento, ''), substr(criado_em, 1, 10))");
    QStringList condicoes;
    db::Parametros parametros;
    const QString termo = filtro.trimmed();
    if (!termo.isEmpty()) {
        QStringList campos;
        // Only these fixed column names are placed into the SQL; the search text is bound once as
        // ?1 and shared by all five. The other percent signs survive arg() because no digit
        // follows them.
        for (const char* coluna : {"tipo", "descricao", "origem", "destino", "observacao"})
            campos << QStringLiteral("%1 LIKE '%' || ?1 || '%'").arg(QLatin1String(coluna));
        // The brackets keep the OR group whole when it is joined by AND to the date limits.
        condicoes << u'(' + campos.join(QStringLiteral(" OR ")) + u')';
        parametros.push_back(termo);
    }
    // Numbered parameters keep the filter's ?1 valid whatever follows it.
    auto limitar = [&](const std::optional<QString>& data, const char* operador) {
        if (!data || data->trimmed().isEmpty()) return;
        // The value goes in before the condition is written, so that the size of the list is its
        // own number. With a filter and a start date the date is ?2 and the limit ?3; without a
        // filter they are ?1 and ?2.
        parametros.push_back(data->trimmed());
        condicoes << QStringLiteral("%1 %2 ?%3").arg(data_efetiva, QLatin1String(operador)).arg(parametros.size());
    };
    limitar(inicio_iso, ">=");
    limitar(fim_iso, "<=");
    // Must be the last value added, because the LIMIT clause below takes its number from the final
    // size of the list.
    parametros.push_back(limite_ou_padrao(limite));

    QString sql = QStringLiteral("SELECT * FROM movimentacoes");
    if (!condicoes.isEmpty()) sql += QStringLiteral(" WHERE ") + condicoes.join(QStringLiteral(" AND "));
    sql +=
        QStringLiteral(" ORDER BY %1 DESC, criado_em DESC, id DESC LIMIT ?%2").arg(data_efetiva).arg(parametros.size());
    return m_conn.consultar(sql, parametros);
}

// An entry counts as an investment movement by the wording of its type or description alone.
// Rewording the texts written to the ledger can therefore make entries drop out of this list. The
// order follows the time of creation, not the movement date used by listar_movimentacoes.
std::vector<db::Linha> Banco::listar_movimentacoes_investimentos(int limite) {
    return m_conn.consultar(QStringLiteral("SELECT * FROM movimentacoes "
                                           "WHERE tipo LIKE ?1 OR descricao LIKE ?1 OR tipo LIKE ?2 "
                                           "OR descricao LIKE ?2 OR tipo LIKE ?3 OR descricao LIKE ?3 "
                                           "ORDER BY criado_em DESC, id DESC LIMIT ?4"),
                            {QStringLiteral("%investimento%"), QStringLiteral("%Aplicação%"),
                             QStringLiteral("%Resgate%"), limite_ou_padrao(limite)});
}

}  // namespace ourivel
