#include "store/banco.h"

#include "common/aleatorio.h"
#include "common/datas.h"
#include "common/erro.h"
#include "common/valores.h"
#include "store/colunas_banco.h"

#include <QHash>

#include <algorithm>
#include <exception>
#include <thread>
#include <utility>

namespace ourivel {

namespace {

const QString STATUS_PENDENTE = QStringLiteral("Pendente");
const QString STATUS_NAO_VOU_PAGAR = QStringLiteral("Não vou pagar");
const QString MSG_DESPESA_NAO_ENCONTRADA = QStringLiteral("Despesa não encontrada.");
const QString MSG_LINHA_MUDOU =
    QStringLiteral("Essa linha mudou em outra janela. A lista foi recarregada; escolha de novo.");

db::Linha exigir_despesa(Banco& banco, qint64 did) {
    std::optional<db::Linha> linha = banco.obter_despesa(did);
    if (!linha) throw Erro(MSG_DESPESA_NAO_ENCONTRADA);
    return std::move(*linha);
}

// Sets the given columns of one expense and refreshes its audit columns. Column
// names come only from col_despesas.
void atualizar_campos(db::Conexao& conn, const QString& usuario, qint64 did,
                      std::initializer_list<std::pair<QString, QVariant>> campos) {
    QString sql = QStringLiteral("UPDATE despesas SET ");
    db::Parametros parametros;
    for (const auto& [coluna, valor] : campos) {
        sql += coluna + QStringLiteral(" = ?, ");
        parametros.push_back(valor);
    }
    sql += QStringLiteral("atualizado_em = ?, atualizado_por = ? WHERE id = ?");
    parametros.push_back(agora_iso());
    parametros.push_back(usuario);
    parametros.push_back(did);
    conn.executar(sql, parametros);
}

QVariant data_pagamento_para(const QString& status) {
    return status_pago(status) ? QVariant(hoje_iso()) : QVariant();
}

// The checks creation and editing share, in the order the user sees their
// messages. Trims the texts in place; a card row belongs to its card's account,
// so the linked account is dropped.
void validar_despesa(QString& nome, const QString& categoria, double total, QString& cartao, QString& conta) {
    nome = nome.trimmed();
    cartao = cartao.trimmed();
    conta = conta.trimmed();
    if (normalizar_texto_busca(categoria) == QStringLiteral("cartao") && cartao.isEmpty())
        throw Erro(
            QStringLiteral("Categoria Cartão exige um cartão relacionado. Escolha um cartão ou crie um novo "
                           "antes de salvar."));
    if (nome.isEmpty()) throw Erro(QStringLiteral("Digite o nome."));
    if (total <= 0) throw Erro(QStringLiteral("Digite o valor total."));
    if (!cartao.isEmpty()) conta.clear();
}

// The Part's positional parameters of creating and editing, as the struct.
DadosDespesa despesa_posicional(const QString& nome, const QString& categoria, double total, double pago,
                                const QString& venc, const QString& status, const QString& prio, double juros,
                                const QString& cartao, int permanente, int parcelado, int parcelas_total,
                                int parcela_atual, const QString& grupo_parcelamento, double juros_parcelado_mes,
                                const QString& conta_vinculada) {
    DadosDespesa d;
    d.nome = nome;
    d.categoria = categoria;
    d.total = total;
    d.pago = pago;
    d.venc = venc;
    d.status = status;
    d.prio = prio;
    d.juros = juros;
    d.cartao = cartao;
    d.permanente = permanente != 0;
    d.parcelado = parcelado != 0;
    d.parcelas_total = parcelas_total;
    d.parcela_atual = parcela_atual;
    d.grupo_parcelamento = grupo_parcelamento;
    d.juros_parcelado_mes = juros_parcelado_mes;
    d.conta_vinculada = conta_vinculada;
    return d;
}

// A recurring expense the user will not pay this month still has to be paid next
// month, so its next occurrence appears at once. True when one was created.
bool disparar_nao_vou_pagar(Banco& banco, qint64 did, const QString& status, bool permanente) {
    return permanente && status == STATUS_NAO_VOU_PAGAR && banco.gerar_proxima_ocorrencia_recorrente(did);
}

}  // namespace

// ---- computed view ----

// Callers may hand in rows built with only the amounts they have (a dialog's
// preview), so a missing rate or paid amount is 0.
double Banco::juros_dia_despesa(const db::Linha& despesa) {
    return despesa.real_se_existir(col_despesas::JUROS_DIA, 0.0);
}

DespesaCalculada Banco::calcular_despesa(const db::Linha& despesa) {
    DespesaCalculada c;
    const double total = despesa.real(col_despesas::VALOR_TOTAL, 0.0);
    const double pago = despesa.real_se_existir(col_despesas::VALOR_PAGO, 0.0);
    c.base_aberta = std::max(0.0, total - pago);
    c.dias = dias_ate(despesa.texto(col_despesas::VENCIMENTO));
    if (c.dias && *c.dias < 0 && passa_de_meio_centavo(c.base_aberta)) c.dias_atraso = -*c.dias;
    c.juros_dia = juros_dia_despesa(despesa);
    c.juros = c.base_aberta * (c.juros_dia / 100.0) * c.dias_atraso;
    c.a_pagar = std::max(0.0, c.base_aberta + c.juros);
    c.status = status_planilha(despesa.valor(col_despesas::STATUS));
    // The totals run this over every open row, so the status is normalised once.
    if (STATUS_ENCERRADOS.contains(c.status)) {
        c.base_aberta = 0;
        c.juros = 0;
        c.a_pagar = 0;
        c.dias_atraso = 0;
    }
    return c;
}

QString Banco::status_calculado(double, double, const QString&, const QString& status) {
    return status_planilha(status);
}

// ---- reading ----

std::optional<db::Linha> Banco::obter_despesa(qint64 did) {
    return m_conn.consultar_um(QStringLiteral("SELECT * FROM despesas WHERE id = ?"), {did});
}

namespace {

// The urgency order of the listing: group, due text, id. The due text is held
// as its position among the distinct texts of its part of the rows, turned into
// a rank over all parts before sorting, so the sort compares small integers.
struct ChaveUrgencia {
    int grupo;  // 0 overdue, 1 due within 10 days, 2 later or undated, 3 closed
    int vencimento;
    qint64 id;
};

// Computes the keys of one part of the rows. Many rows share a due date and
// every row has one of five statuses, so the date arithmetic and the status
// normalisation run once per distinct text.
class ClassificadorUrgencia {
public:
    ChaveUrgencia chave(const db::Linha& linha) {
        const QString st = linha.texto(col_despesas::STATUS);
        auto enc = m_encerrado.constFind(st);
        if (enc == m_encerrado.cend()) enc = m_encerrado.insert(st, status_encerrado(st));
        QString venc = linha.texto(col_despesas::VENCIMENTO);
        const bool sem_data = venc.isEmpty();
        if (sem_data) venc = QStringLiteral("9999-12-31");
        auto pos = m_indice.constFind(venc);
        if (pos == m_indice.cend()) {
            const std::optional<int> dias = sem_data ? std::nullopt : dias_ate(venc);
            m_grupo_aberto.push_back(!dias ? 2 : (*dias < 0 ? 0 : (*dias <= 10 ? 1 : 2)));
            vencimentos.push_back(venc);
            pos = m_indice.insert(venc, static_cast<int>(vencimentos.size()) - 1);
        }
        return {*enc ? 3 : m_grupo_aberto[static_cast<size_t>(*pos)], *pos, linha.inteiro(col_despesas::ID)};
    }

    std::vector<QString> vencimentos;  // distinct due texts, by first appearance

private:
    QHash<QString, bool> m_encerrado;
    QHash<QString, int> m_indice;
    std::vector<int> m_grupo_aberto;
};

struct ParteListagem {
    std::vector<db::Linha> linhas;
    std::vector<ChaveUrgencia> chaves;
    std::vector<QString> vencimentos;
    std::exception_ptr falha;
};

QString texto_da_falha(const std::exception_ptr& falha) {
    try {
        std::rethrow_exception(falha);
    } catch (const ErroBanco& e) {
        return e.detalhe().isEmpty() ? e.mensagem() : e.detalhe();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("falha desconhecida");
    }
}

void ler_parte(db::Conexao& conexao, const QString& sql, const db::Parametros& parametros, ParteListagem& parte) {
    try {
        ClassificadorUrgencia classificador;
        db::Comando cmd = conexao.preparar(sql);
        cmd.vincular_todos(parametros);
        while (cmd.proxima()) {
            parte.linhas.push_back(cmd.linha());
            parte.chaves.push_back(classificador.chave(parte.linhas.back()));
        }
        parte.vencimentos = std::move(classificador.vencimentos);
    } catch (...) {
        // Kept for the caller, which reads again or rethrows it.
        parte.falha = std::current_exception();
    }
}

}  // namespace

std::vector<db::Linha> Banco::listar_despesas(const QString& busca, const QString& categoria, const QString& status) {
    atualizar_status();

    QString sql = QStringLiteral("SELECT * FROM despesas WHERE 1 = 1");
    db::Parametros parametros;
    const QString termo = busca.trimmed();
    if (!termo.isEmpty()) {
        // "Contains": the user's % and _ are letters, not wildcards.
        QString escapado = termo;
        escapado.replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
            .replace(QLatin1Char('%'), QStringLiteral("\\%"))
            .replace(QLatin1Char('_'), QStringLiteral("\\_"));
        sql += QStringLiteral(" AND nome LIKE ? ESCAPE '\\'");
        parametros.push_back(QStringLiteral("%") + escapado + QStringLiteral("%"));
    }
    if (categoria != QStringLiteral("Todas")) {
        sql += QStringLiteral(" AND categoria = ?");
        parametros.push_back(categoria);
    }
    if (status != QStringLiteral("Todos")) {
        sql += QStringLiteral(" AND status = ?");
        parametros.push_back(status);
    }

    // Years of expenses are read by several connections at once, each taking a
    // range of ids on a thread of its own: reading and decoding the rows is most
    // of the cost of a listing. Expense ids are dense, so the highest id splits
    // the table evenly. Readers only see committed rows, so this is done only
    // when this connection has nothing uncommitted; otherwise, on a small table,
    // or when a reader cannot be had, the one connection reads everything.
    const qint64 maior = m_conn.escalar(QStringLiteral("SELECT max(id) FROM despesas")).toLongLong();
    std::vector<db::Conexao*> leitores;
    if (maior >= m_linhas_para_leitura_paralela && m_conn.profundidade() == 0) leitores = conexoes_de_leitura();
    const size_t n_partes = leitores.size() + 1;
    std::vector<ParteListagem> partes(n_partes);
    if (n_partes == 1) {
        ler_parte(m_conn, sql, parametros, partes[0]);
    } else {
        const auto limite = [&](size_t k) {
            return QVariant(maior * static_cast<qint64>(k) / static_cast<qint64>(n_partes));
        };
        const auto consulta_da_parte = [&](size_t k, db::Parametros& p) {
            p = parametros;
            QString faixa = sql;
            // The first part also takes ids below 1 and the last anything above
            // the highest id read, so no row of an older file is left out.
            if (k > 0) {
                faixa += QStringLiteral(" AND id > ?");
                p.push_back(limite(k));
            }
            if (k + 1 < n_partes) {
                faixa += QStringLiteral(" AND id <= ?");
                p.push_back(limite(k + 1));
            }
            return faixa;
        };
        std::vector<db::Parametros> parametros_partes(n_partes);
        std::vector<QString> consultas(n_partes);
        for (size_t k = 0; k < n_partes; ++k) consultas[k] = consulta_da_parte(k, parametros_partes[k]);
        std::vector<std::thread> tarefas;
        tarefas.reserve(leitores.size());
        for (size_t k = 1; k < n_partes; ++k)
            tarefas.emplace_back(ler_parte, std::ref(*leitores[k - 1]), std::cref(consultas[k]),
                                 std::cref(parametros_partes[k]), std::ref(partes[k]));
        ler_parte(m_conn, consultas[0], parametros_partes[0], partes[0]);
        for (std::thread& t : tarefas) t.join();
        // A reader that failed (busy, damaged page) must not hide rows: the
        // listing is then read again by this connection alone, whose error, if
        // any, is the one the caller sees.
        const auto falhou =
            std::find_if(partes.begin(), partes.end(), [](const ParteListagem& p) { return p.falha != nullptr; });
        if (falhou != partes.end()) {
            qWarning("Ourivel: uma leitura em paralelo das despesas falhou e a lista foi lida de novo: %s",
                     qUtf8Printable(texto_da_falha(falhou->falha)));
            partes.assign(1, ParteListagem());
            ler_parte(m_conn, sql, parametros, partes[0]);
        }
    }
    if (partes[0].falha) std::rethrow_exception(partes[0].falha);

    // Rank of every distinct due text over all parts.
    struct Texto {
        const QString* texto;
        size_t parte;
        int indice;
    };
    std::vector<Texto> textos;
    for (size_t k = 0; k < partes.size(); ++k)
        for (size_t i = 0; i < partes[k].vencimentos.size(); ++i)
            textos.push_back({&partes[k].vencimentos[i], k, static_cast<int>(i)});
    std::sort(textos.begin(), textos.end(), [](const Texto& a, const Texto& b) { return *a.texto < *b.texto; });
    std::vector<std::vector<int>> posto(partes.size());
    for (size_t k = 0; k < partes.size(); ++k) posto[k].resize(partes[k].vencimentos.size());
    int rank = -1;
    for (size_t i = 0; i < textos.size(); ++i) {
        if (i == 0 || *textos[i].texto != *textos[i - 1].texto) ++rank;
        posto[textos[i].parte][static_cast<size_t>(textos[i].indice)] = rank;
    }

    struct Posicao {
        int grupo;
        int vencimento;
        qint64 id;
        db::Linha* linha;
    };
    std::vector<Posicao> ordem;
    size_t total = 0;
    for (const ParteListagem& p : partes) total += p.linhas.size();
    ordem.reserve(total);
    for (size_t k = 0; k < partes.size(); ++k) {
        ParteListagem& p = partes[k];
        for (size_t i = 0; i < p.linhas.size(); ++i) {
            const ChaveUrgencia& c = p.chaves[i];
            ordem.push_back({c.grupo, posto[k][static_cast<size_t>(c.vencimento)], c.id, &p.linhas[i]});
        }
    }
    std::sort(ordem.begin(), ordem.end(), [](const Posicao& a, const Posicao& b) {
        if (a.grupo != b.grupo) return a.grupo < b.grupo;
        if (a.vencimento != b.vencimento) return a.vencimento < b.vencimento;
        return a.id < b.id;
    });

    std::vector<db::Linha> resultado;
    resultado.reserve(ordem.size());
    for (const Posicao& p : ordem) resultado.push_back(std::move(*p.linha));
    return resultado;
}

// ---- status upkeep ----

void Banco::invalidar_cache_status() {
    m_status_normalizados = false;
}

void Banco::atualizar_status(bool forcar) {
    // Formulas may depend on balances and other expenses changed since the
    // last listing; their amounts are stored so that every reader agrees. A
    // listing that changes nothing takes no write lock, so it never waits for
    // another window that is saving.
    if (!formulas_desatualizadas().empty()) {
        db::Transacao transacao(m_conn);
        recalcular_formulas();
        transacao.confirmar();
    }
    if (m_status_normalizados && !forcar) return;

    const QString condicao = SQL_STATUS_FORA_DO_VOCABULARIO;
    if (m_conn.escalar(QStringLiteral("SELECT 1 FROM despesas WHERE ") + condicao + QStringLiteral(" LIMIT 1"))
            .isValid()) {
        db::Transacao transacao(m_conn);
        const std::vector<db::Linha> legados =
            m_conn.consultar(QStringLiteral("SELECT id, status FROM despesas WHERE ") + condicao);
        const QString agora = agora_iso();
        db::Comando upd =
            m_conn.preparar(QStringLiteral("UPDATE despesas SET status = ?, atualizado_em = ? WHERE id = ?"));
        for (const db::Linha& l : legados) {
            upd.reiniciar();
            upd.vincular_todos({status_planilha(l.valor(col_despesas::STATUS)), agora, l.inteiro(col_despesas::ID)});
            upd.executar();
        }
        transacao.confirmar();
    }
    m_status_normalizados = true;
}

// ---- creation and editing ----

qint64 Banco::adicionar_despesa(const DadosDespesa& dados) {
    QString n = dados.nome, c = dados.cartao, conta = dados.conta_vinculada;
    validar_despesa(n, dados.categoria, dados.total, c, conta);
    const QString st = status_planilha(dados.status);

    db::Transacao transacao(m_conn);
    const QString agora = agora_iso();
    m_conn.executar(
        QStringLiteral("INSERT INTO despesas (nome, categoria, valor_total, valor_pago, vencimento, status, "
                       "prioridade, juros_dia, cartao_nome, permanente, data_pagamento, parcelado, parcelas_total, "
                       "parcela_atual, grupo_parcelamento, juros_parcelado_mes, criado_em, atualizado_em, "
                       "conta_vinculada, criado_por, atualizado_por) "
                       "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
        {n,
         dados.categoria,
         dados.total,
         dados.pago,
         dados.venc,
         st,
         dados.prio,
         dados.juros,
         c,
         dados.permanente ? 1 : 0,
         data_pagamento_para(st),
         dados.parcelado ? 1 : 0,
         dados.parcelas_total > 0 ? dados.parcelas_total : 1,
         dados.parcela_atual > 0 ? dados.parcela_atual : 1,
         dados.grupo_parcelamento,
         dados.juros_parcelado_mes,
         agora,
         agora,
         conta,
         usuario_atual,
         usuario_atual});
    const qint64 did = m_conn.ultimo_id();
    disparar_nao_vou_pagar(*this, did, st, dados.permanente);
    concluir(transacao);
    return did;
}

qint64 Banco::adicionar_despesa(const QString& nome, const QString& categoria, double total, double pago,
                                const QString& venc, const QString& status, const QString& prio, double juros,
                                const QString& cartao, int permanente, int parcelado, int parcelas_total,
                                int parcela_atual, const QString& grupo_parcelamento, double juros_parcelado_mes,
                                const QString& conta_vinculada) {
    return adicionar_despesa(despesa_posicional(nome, categoria, total, pago, venc, status, prio, juros, cartao,
                                                permanente, parcelado, parcelas_total, parcela_atual,
                                                grupo_parcelamento, juros_parcelado_mes, conta_vinculada));
}

std::vector<qint64> Banco::adicionar_despesa_parcelada_cartao(const DadosDespesa& dados) {
    // Only what a series takes from the dialog: every row is "Pendente"
    // without interest, whatever else the struct holds.
    DadosDespesa linha;
    linha.nome = dados.nome.trimmed();
    linha.categoria = dados.categoria;
    linha.total = dados.total;
    linha.pago = dados.pago;
    linha.venc = dados.venc;
    linha.prio = dados.prio;
    linha.cartao = dados.cartao.trimmed();
    linha.permanente = dados.permanente;
    linha.conta_vinculada = dados.conta_vinculada.trimmed();
    const int parcelas = dados.parcelas;
    if (normalizar_texto_busca(linha.categoria) == QStringLiteral("cartao") && linha.cartao.isEmpty())
        throw Erro(QStringLiteral("Para parcelar uma despesa de categoria Cartão, escolha um cartão relacionado."));
    if (parcelas < 2) return {adicionar_despesa(linha)};
    if (!linha.cartao.isEmpty() &&
        !m_conn.escalar(QStringLiteral("SELECT 1 FROM cartoes WHERE nome = ?"), {linha.cartao}).isValid())
        throw Erro(QStringLiteral("Cartão não encontrado."));
    // Without this the rows would be named just "(1/N)", which passes the name check.
    if (linha.nome.isEmpty()) throw Erro(QStringLiteral("Digite o nome."));

    const QString base = linha.nome;
    const double valor_parcela = dados.total / parcelas;
    if (linha.categoria.trimmed().isEmpty()) linha.categoria = QStringLiteral("Cartão");
    linha.total = valor_parcela;
    linha.parcelado = true;
    linha.parcelas_total = parcelas;
    linha.grupo_parcelamento = hex_aleatorio(6);

    // The series is one purchase: it is stored whole or not at all.
    db::Transacao transacao(m_conn);
    std::vector<qint64> ids;
    double restante = dados.pago;
    for (int n = 1; n <= parcelas; ++n) {
        const double parte = passa_de_meio_centavo(restante) ? std::min(valor_parcela, restante) : 0.0;
        restante -= parte;
        linha.nome = QStringLiteral("%1 (%2/%3)").arg(base).arg(n).arg(parcelas);
        linha.pago = parte;
        linha.parcela_atual = n;
        ids.push_back(adicionar_despesa(linha));
        // Each month follows the previous one, so a day clamped in February stays clamped.
        if (n < parcelas && !linha.venc.trimmed().isEmpty()) linha.venc = somar_um_mes(linha.venc);
    }
    concluir(transacao);
    return ids;
}

std::vector<qint64> Banco::adicionar_despesa_parcelada_cartao(const QString& nome, const QString& categoria,
                                                              double total, double pago, const QString& venc,
                                                              const QString& prio, const QString& cartao, int parcelas,
                                                              int permanente, const QString& conta_vinculada) {
    DadosDespesa d;
    d.nome = nome;
    d.categoria = categoria;
    d.total = total;
    d.pago = pago;
    d.venc = venc;
    d.prio = prio;
    d.cartao = cartao;
    d.parcelas = parcelas;
    d.permanente = permanente != 0;
    d.conta_vinculada = conta_vinculada;
    return adicionar_despesa_parcelada_cartao(d);
}

void Banco::atualizar_despesa(qint64 did, const DadosDespesa& dados) {
    QString n = dados.nome, c = dados.cartao, conta = dados.conta_vinculada;
    validar_despesa(n, dados.categoria, dados.total, c, conta);
    const QString st = status_planilha(dados.status);

    db::Transacao transacao(m_conn);
    const std::optional<db::Linha> atual = obter_despesa(did);
    QVariant data_pagamento;
    if (status_pago(st)) {
        const QString guardada = atual ? atual->texto(col_despesas::DATA_PAGAMENTO) : QString();
        data_pagamento = guardada.isEmpty() ? hoje_iso() : guardada;
    }
    const QString quem =
        (dados.quem_pagou ? *dados.quem_pagou : (atual ? atual->texto(col_despesas::QUEM_PAGOU) : QString())).trimmed();

    atualizar_campos(m_conn, usuario_atual, did,
                     {{col_despesas::NOME, n},
                      {col_despesas::CATEGORIA, dados.categoria},
                      {col_despesas::VALOR_TOTAL, dados.total},
                      {col_despesas::VALOR_PAGO, dados.pago},
                      {col_despesas::VENCIMENTO, dados.venc},
                      {col_despesas::STATUS, st},
                      {col_despesas::PRIORIDADE, dados.prio},
                      {col_despesas::JUROS_DIA, dados.juros},
                      {col_despesas::CARTAO_NOME, c},
                      {col_despesas::PERMANENTE, dados.permanente ? 1 : 0},
                      {col_despesas::DATA_PAGAMENTO, data_pagamento},
                      {col_despesas::PARCELADO, dados.parcelado ? 1 : 0},
                      {col_despesas::PARCELAS_TOTAL, dados.parcelas_total},
                      {col_despesas::PARCELA_ATUAL, dados.parcela_atual},
                      {col_despesas::GRUPO_PARCELAMENTO, dados.grupo_parcelamento},
                      {col_despesas::JUROS_PARCELADO_MES, dados.juros_parcelado_mes},
                      {col_despesas::CONTA_VINCULADA, conta},
                      {col_despesas::QUEM_PAGOU, quem}});
    disparar_nao_vou_pagar(*this, did, st, dados.permanente);
    if (dados.confirmado) definir_ok_despesa(did, *dados.confirmado);
    concluir(transacao);
}

void Banco::atualizar_despesa(qint64 did, const QString& nome, const QString& categoria, double total, double pago,
                              const QString& venc, const QString& status, const QString& prio, double juros,
                              const QString& cartao, int permanente, int parcelado, int parcelas_total,
                              int parcela_atual, const QString& grupo_parcelamento, double juros_parcelado_mes,
                              const QString& conta_vinculada, const std::optional<QString>& quem_pagou,
                              const std::optional<bool>& confirmado) {
    DadosDespesa d =
        despesa_posicional(nome, categoria, total, pago, venc, status, prio, juros, cartao, permanente, parcelado,
                           parcelas_total, parcela_atual, grupo_parcelamento, juros_parcelado_mes, conta_vinculada);
    d.quem_pagou = quem_pagou;
    d.confirmado = confirmado;
    atualizar_despesa(did, d);
}

// ---- recurrence ----

std::optional<qint64> Banco::gerar_proxima_ocorrencia_recorrente(qint64 did) {
    const std::optional<db::Linha> d = obter_despesa(did);
    if (!d || d->inteiro(col_despesas::PERMANENTE) != 1) return std::nullopt;
    const QString venc = d->texto(col_despesas::VENCIMENTO).trimmed();
    // A due date nobody can read has no "next month"; refusing here would make
    // the status change that triggered it fail for a reason the user cannot see.
    if (venc.isEmpty() || !ler_data_iso(venc).isValid()) return std::nullopt;
    const QString proximo = proximo_vencimento_recorrente(venc);

    const QString nome = d->texto(col_despesas::NOME);
    const QString categoria = d->texto(col_despesas::CATEGORIA);
    const QString cartao = d->texto(col_despesas::CARTAO_NOME);
    const QString conta = d->texto(col_despesas::CONTA_VINCULADA);

    db::Transacao transacao(m_conn);
    // Settling the same month twice must not stack a second next occurrence.
    const QVariant existe = m_conn.escalar(
        QStringLiteral("SELECT id FROM despesas WHERE nome = ? AND categoria = ? AND coalesce(cartao_nome, '') = ? "
                       "AND coalesce(conta_vinculada, '') = ? AND permanente = 1 AND vencimento = ? LIMIT 1"),
        {nome, categoria, cartao, conta, proximo});
    if (existe.isValid()) {
        transacao.confirmar();
        return std::nullopt;
    }
    const QString agora = agora_iso();
    m_conn.executar(
        QStringLiteral("INSERT INTO despesas (nome, categoria, valor_total, valor_pago, vencimento, status, "
                       "prioridade, juros_dia, cartao_nome, permanente, data_pagamento, conta_vinculada, criado_em, "
                       "atualizado_em, criado_por, atualizado_por) "
                       "VALUES (?, ?, ?, 0, ?, ?, ?, 0, ?, 1, NULL, ?, ?, ?, ?, ?)"),
        {nome, categoria, d->real(col_despesas::VALOR_TOTAL), proximo, STATUS_PENDENTE,
         d->texto(col_despesas::PRIORIDADE), cartao, conta, agora, agora, usuario_atual, usuario_atual});
    const qint64 novo = m_conn.ultimo_id();
    concluir(transacao);
    return novo;
}

// ---- status, OK mark, who paid ----

void Banco::definir_status_despesa(qint64 did, const QString& novo_status) {
    db::Transacao transacao(m_conn);
    const bool criou = mudar_status_despesa(did, novo_status);
    // A status change records no snapshot of its own; only the occurrence it
    // may spawn adds to the day's debts.
    concluir(transacao, criou);
}

bool Banco::mudar_status_despesa(qint64 did, const QString& novo_status) {
    const db::Linha d = exigir_despesa(*this, did);
    const QString st = status_planilha(novo_status);
    const bool pago = status_pago(st);
    atualizar_campos(m_conn, usuario_atual, did,
                     {{col_despesas::STATUS, st},
                      {col_despesas::VALOR_PAGO, pago ? d.real(col_despesas::VALOR_TOTAL) : 0.0},
                      {col_despesas::DATA_PAGAMENTO, data_pagamento_para(st)}});
    invalidar_cache_status();
    return disparar_nao_vou_pagar(*this, did, st, d.inteiro(col_despesas::PERMANENTE) == 1);
}

void Banco::definir_status_varias(const std::vector<qint64>& ids, const QString& novo_status) {
    db::Transacao transacao(m_conn);
    std::exception_ptr falha;
    for (qint64 did : ids) {
        try {
            definir_status_despesa(did, novo_status);
        } catch (const ErroBanco&) {
            // The engine may already have rolled the whole transaction back
            // (a full disk does): committing "the rows before" would then write
            // the snapshot on its own and hide the failure behind the commit's.
            throw;
        } catch (...) {
            // The rows before the failing id keep their new status.
            falha = std::current_exception();
            break;
        }
    }
    concluir(transacao);
    if (falha) std::rethrow_exception(falha);
}

void Banco::definir_ok_despesa(qint64 did, bool ok) {
    db::Transacao transacao(m_conn);
    const db::Linha d = exigir_despesa(*this, did);
    atualizar_campos(m_conn, usuario_atual, did,
                     {{col_despesas::CONFIRMADO, ok ? 1 : 0},
                      {col_despesas::CONFIRMADO_EM, ok ? QVariant(hoje_iso()) : QVariant()}});
    // Checking a paid recurring bill is what moves it on to next month.
    if (ok && d.inteiro(col_despesas::PERMANENTE) == 1 && status_pago(d.valor(col_despesas::STATUS)))
        gerar_proxima_ocorrencia_recorrente(did);
    concluir(transacao);
}

void Banco::definir_ok_varias(const std::vector<qint64>& ids, bool ok) {
    db::Transacao transacao(m_conn);
    for (qint64 did : ids) {
        try {
            definir_ok_despesa(did, ok);
        } catch (const ErroBanco&) {
            // An engine failure is not "this id is gone": the whole change fails.
            throw;
        } catch (const Erro&) {
            // An id removed meanwhile does not hold back the others.
        }
    }
    concluir(transacao);
}

void Banco::definir_quem_pagou(qint64 did, const QString& quem) {
    db::Transacao transacao(m_conn);
    atualizar_campos(m_conn, usuario_atual, did, {{col_despesas::QUEM_PAGOU, quem.trimmed()}});
    concluir(transacao);
}

// ---- postponing, copying, deleting ----

void Banco::adiar_despesas_um_mes(const std::vector<qint64>& ids) {
    db::Transacao transacao(m_conn);
    for (qint64 did : ids) {
        const std::optional<db::Linha> d = obter_despesa(did);
        if (!d) continue;
        const QString venc = d->texto(col_despesas::VENCIMENTO).left(10);
        atualizar_campos(
            m_conn, usuario_atual, did,
            {{col_despesas::VENCIMENTO, venc.trimmed().isEmpty() ? QVariant(venc) : QVariant(somar_um_mes(venc))},
             {col_despesas::STATUS, STATUS_PENDENTE},
             {col_despesas::VALOR_PAGO, 0.0},
             {col_despesas::DATA_PAGAMENTO, QVariant()}});
    }
    concluir(transacao);
}

qint64 Banco::copiar_despesa(qint64 did, bool proximo_mes) {
    db::Transacao transacao(m_conn);
    const db::Linha d = exigir_despesa(*this, did);
    QString venc = d.texto(col_despesas::VENCIMENTO);
    if (proximo_mes && !venc.trimmed().isEmpty()) venc = somar_um_mes(venc);
    const qint64 novo = adicionar_despesa(
        d.texto(col_despesas::NOME), d.texto(col_despesas::CATEGORIA), d.real(col_despesas::VALOR_TOTAL), 0, venc,
        STATUS_PENDENTE, d.texto(col_despesas::PRIORIDADE), juros_dia_despesa(d), d.texto(col_despesas::CARTAO_NOME),
        static_cast<int>(d.inteiro(col_despesas::PERMANENTE)));
    concluir(transacao);
    return novo;
}

void Banco::excluir_despesa(qint64 did) {
    db::Transacao transacao(m_conn);
    // The store keeps expense ids dense (1..n). Then only the rows after the
    // deleted one move, each down by one, in one statement that walks them in
    // ascending order; the general renumbering would first read every id to
    // find the gap. A table that is not dense (written by something else) goes
    // through the general renumbering.
    const Densidade d = densidade(col_despesas::TABELA);
    const qint64 n = d.quantidade;
    const bool densa = d.densa();
    m_conn.executar(QStringLiteral("DELETE FROM despesas WHERE id = ?"), {did});
    const bool apagou = m_conn.alteracoes() == 1;
    if (!densa || !apagou || !deslocar_depois_de(col_despesas::TABELA, did, n - 1)) renumerar(col_despesas::TABELA);
    concluir(transacao);
}

// ---- one chosen expense, with its fingerprint ----

void Banco::conferir_impressao(const QString& tabela, qint64 id, const QString& criado_em, const QString& nome) {
    db::Comando c = m_conn.preparar(
        QStringLiteral("SELECT coalesce(criado_em, ''), coalesce(nome, '') FROM %1 WHERE id = ?").arg(tabela));
    c.vincular(1, id);
    if (!c.proxima() || c.coluna(0).toString() != criado_em || (!nome.isEmpty() && c.coluna(1).toString() != nome))
        throw Erro(MSG_LINHA_MUDOU);
}

Banco::ImpressaoDespesa Banco::impressao_despesa(const db::Linha& despesa) {
    return {despesa.inteiro(col_despesas::ID), despesa.texto(col_despesas::CRIADO_EM),
            despesa.texto(col_despesas::NOME)};
}

void Banco::atualizar_despesa(const ImpressaoDespesa& linha, const DadosDespesa& dados) {
    conferida(col_despesas::TABELA, linha, [&] { atualizar_despesa(linha.id, dados); });
}

void Banco::definir_status_despesa(const ImpressaoDespesa& linha, const QString& novo_status) {
    db::Transacao transacao(m_conn);
    conferir_impressao(col_despesas::TABELA, linha.id, linha.criado_em, linha.nome);
    const bool criou = mudar_status_despesa(linha.id, novo_status);
    concluir(transacao, criou);
}

void Banco::definir_ok_despesa(const ImpressaoDespesa& linha, bool ok) {
    conferida(col_despesas::TABELA, linha, [&] { definir_ok_despesa(linha.id, ok); });
}

void Banco::definir_quem_pagou(const ImpressaoDespesa& linha, const QString& quem) {
    conferida(col_despesas::TABELA, linha, [&] { definir_quem_pagou(linha.id, quem); });
}

qint64 Banco::copiar_despesa(const ImpressaoDespesa& linha, bool proximo_mes) {
    return conferida(col_despesas::TABELA, linha, [&] { return copiar_despesa(linha.id, proximo_mes); });
}

void Banco::excluir_despesa(const ImpressaoDespesa& linha) {
    conferida(col_despesas::TABELA, linha, [&] { excluir_despesa(linha.id); });
}

void Banco::definir_formula_despesa(const ImpressaoDespesa& linha, const QString& formula) {
    conferida(col_despesas::TABELA, linha, [&] { definir_formula_despesa(linha.id, formula); });
}

// ---- duplicate lookups ----

namespace {

std::optional<qint64> primeiro_id(db::Conexao& conn, const QString& sql, const db::Parametros& parametros) {
    const QVariant id = conn.escalar(sql, parametros);
    if (!id.isValid()) return std::nullopt;
    return id.toLongLong();
}

}  // namespace

std::optional<qint64> Banco::despesa_existe_similar(const QString& nome, const QString& categoria, double valor_total,
                                                    const QString& vencimento, const QString& cartao_nome) {
    return primeiro_id(m_conn,
                       QStringLiteral("SELECT id FROM despesas WHERE nome = ? AND categoria = ? "
                                      "AND abs(valor_total - ?) < ? AND coalesce(vencimento, '') = ? "
                                      "AND coalesce(cartao_nome, '') = ? ORDER BY id LIMIT 1"),
                       {nome, categoria, valor_total, TOLERANCIA_DUPLICATA, vencimento, cartao_nome});
}

std::optional<qint64> Banco::investimento_existe_similar(const QString& nome, const QString& tipo,
                                                         const QString& ticker, double valor_aplicado,
                                                         const QString& data_aplicacao) {
    return primeiro_id(m_conn,
                       QStringLiteral("SELECT id FROM investimentos WHERE nome = ? AND tipo = ? "
                                      "AND coalesce(ticker, '') = ? AND abs(valor_aplicado - ?) < ? "
                                      "AND coalesce(data_aplicacao, '') = ? ORDER BY id LIMIT 1"),
                       {nome, tipo, ticker, valor_aplicado, TOLERANCIA_DUPLICATA, data_aplicacao});
}

std::optional<qint64> Banco::movimentacao_existe_similar(const QString& descricao, double valor,
                                                         const QString& data_movimento, const QString& tipo) {
    return primeiro_id(m_conn,
                       QStringLiteral("SELECT id FROM movimentacoes WHERE descricao = ? AND abs(valor - ?) < ? "
                                      "AND data_movimento = ? AND coalesce(tipo, '') = ? ORDER BY id LIMIT 1"),
                       {descricao, valor, TOLERANCIA_DUPLICATA, data_movimento, tipo});
}

}  // namespace ourivel
