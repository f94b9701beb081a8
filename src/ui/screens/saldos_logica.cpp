/*
 * Turns account, ledger and anchor rows from the database into plain structs, and those structs
 * and typed texts into the Portuguese sentences the balance screens show. The row builders come
 * first; the banner, the bank column and the details heading then work on the LinhaSaldo values
 * they produce. Choices typed by hand are matched through normalizar_texto_busca, and amounts are
 * read with parse_valor and written with dinheiro. previa_transferencia gathers the transfer
 * dialog's choices, remaining amount, text and colour in one pass. Only the dated balance query
 * reaches the store.
 */
#include "ui/screens/saldos_logica.h"

#include "common/datas.h"
#include "common/valores.h"
#include "store/colunas_banco.h"

#include <algorithm>

namespace ourivel {

// ---------------------------------------------------------------- rows

LinhaSaldo linha_saldo(const db::Linha& c) {
    // Holder, bank and payment date are trimmed here because later code tests them with a bare
    // isEmpty(): a bank of blanks must fall back to the account name, and a date of blanks must
    // keep the account out of the banner. Name, type and description stay as stored.
    LinhaSaldo s;
    s.id = c.inteiro(col_saldos::ID);
    s.nome = c.texto(col_saldos::NOME);
    s.titular = c.texto(col_saldos::TITULAR_NOME).trimmed();
    s.banco = c.texto(col_saldos::BANCO_NOME).trimmed();
    s.tipo = c.texto(col_saldos::TIPO);
    s.valor = c.real(col_saldos::VALOR);
    // Only a stored 1 counts as active; any other number leaves the account out of the banner.
    s.pagamento_ativo = c.inteiro(col_saldos::PROXIMO_PAGAMENTO_ATIVO) == 1;
    s.pagamento_valor = c.real(col_saldos::PROXIMO_PAGAMENTO_VALOR);
    s.pagamento_data = c.texto(col_saldos::PROXIMO_PAGAMENTO_DATA).trimmed();
    s.pagamento_descricao = c.texto(col_saldos::PROXIMO_PAGAMENTO_DESCRICAO);
    return s;
}

std::vector<LinhaSaldo> linhas_saldos(const std::vector<db::Linha>& contas) {
    std::vector<LinhaSaldo> r;
    r.reserve(contas.size());
    for (const db::Linha& c : contas) r.push_back(linha_saldo(c));
    return r;
}

QString banco_mostrado(const LinhaSaldo& s) {
    return s.banco.isEmpty() ? s.nome : s.banco;
}

std::vector<LinhaMovimento> linhas_movimentos(const std::vector<db::Linha>& movimentos) {
    std::vector<LinhaMovimento> r;
    r.reserve(movimentos.size());
    for (const db::Linha& m : movimentos) {
        // Filled by position, so this order must follow LinhaMovimento's fields. Most of them are
        // QString, and two swapped columns would still compile.
        r.push_back({m.inteiro(col_movimentacoes::ID), m.texto(col_movimentacoes::CRIADO_EM),
                     m.texto(col_movimentacoes::TIPO), m.texto(col_movimentacoes::DESCRICAO),
                     m.real(col_movimentacoes::VALOR), m.texto(col_movimentacoes::ORIGEM),
                     m.texto(col_movimentacoes::DESTINO), m.texto(col_movimentacoes::OBSERVACAO)});
    }
    return r;
}

std::vector<LinhaAncora> linhas_ancoras(const std::vector<db::Linha>& ancoras) {
    std::vector<LinhaAncora> r;
    r.reserve(ancoras.size());
    for (const db::Linha& a : ancoras) {
        QString origem = a.texto(col_saldo_historico::FONTE).trimmed();
        if (origem.isEmpty()) origem = QStringLiteral("-");
        r.push_back({a.texto(col_saldo_historico::DATA), a.real(col_saldo_historico::VALOR), origem});
    }
    return r;
}

// ---------------------------------------------------------------- balances screen

QString texto_banner_pagamentos(const std::vector<LinhaSaldo>& contas) {
    // Pointers into `contas`, valid while the caller's vector lives, so sorting moves no account
    // data.
    std::vector<const LinhaSaldo*> ativas;
    for (const LinhaSaldo& c : contas)
        if (c.pagamento_ativo && !c.pagamento_data.isEmpty()) ativas.push_back(&c);
    if (ativas.empty()) return QString();
    // The dates are compared as text, which is calendar order only because they are ISO:
    // "2026-03-09" sorts before "2026-03-10". They are turned into the Brazilian form afterwards,
    // when the entry is written.
    std::stable_sort(ativas.begin(), ativas.end(),
                     [](const LinhaSaldo* a, const LinhaSaldo* b) { return a->pagamento_data < b->pagamento_data; });
    QStringList entradas;
    for (const LinhaSaldo* c : ativas) {
        QString rotulo = c->pagamento_descricao.trimmed();
        if (rotulo.isEmpty()) rotulo = QStringLiteral("Pagamento");
        entradas << rotulo + QStringLiteral(": ") + dinheiro(c->pagamento_valor) + QStringLiteral(" em ") +
                        iso_para_br(c->pagamento_data) + QStringLiteral(" (") + c->nome + u')';
    }
    return QStringLiteral("Próximo pagamento programado: ") + entradas.join(QStringLiteral("  •  "));
}

QString texto_total_visiveis(double soma, int visiveis, int total) {
    // arg() applies to this literal alone, before the joining, so the money text is never searched
    // for place markers.
    return QStringLiteral("Total das contas visíveis: ") + dinheiro(soma) +
           QStringLiteral("  (%1 de %2)").arg(visiveis).arg(total);
}

QString pergunta_excluir_saldos(int quantidade) {
    if (quantidade == 1) return QStringLiteral("Excluir saldo selecionado?");
    return QStringLiteral("Excluir %1 saldos selecionados?").arg(quantidade);
}

// ---------------------------------------------------------------- account dialog

QStringList tipos_conta_dialogo() {
    // A copy, so that adding the cash type leaves the shared TIPOS_CONTA as it is.
    QStringList tipos = TIPOS_CONTA;
    tipos << TIPO_DINHEIRO_FISICO;
    return tipos;
}

QStringList sugestoes_titulares(const QStringList& titulares, const QStringList& pessoas) {
    // Pairs of normalised key and trimmed spelling: the key detects repeats and sorts, the
    // spelling is what is offered. Holders are read before people, so on a repeat the spelling
    // already used by an account wins: holder "Álvaro" followed by person "Alvaro" leaves only
    // "Álvaro".
    std::vector<std::pair<QString, QString>> chaves;
    QStringList vistos;
    for (const QStringList* lista : {&titulares, &pessoas}) {
        for (const QString& nome : *lista) {
            const QString t = nome.trimmed();
            const QString chave = normalizar_texto_busca(t);
            if (t.isEmpty() || vistos.contains(chave)) continue;
            vistos << chave;
            chaves.emplace_back(chave, t);
        }
    }
    std::stable_sort(chaves.begin(), chaves.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    QStringList r;
    for (const auto& par : chaves) r << par.second;
    return r;
}

QStringList sugestoes_bancos(const QStringList& bancos, const QString& tipo) {
    if (!tipo_dinheiro_fisico(tipo)) return bancos;
    QStringList r{TIPO_DINHEIRO_FISICO};
    // The cash entry was already put first, so any bank that tipo_dinheiro_fisico recognises as
    // cash is dropped, however it is spelled.
    for (const QString& b : bancos)
        if (!tipo_dinheiro_fisico(b)) r << b;
    return r;
}

bool entre_as_opcoes(const QString& texto, const QStringList& opcoes) {
    const QString alvo = normalizar_texto_busca(texto);
    return std::any_of(opcoes.begin(), opcoes.end(),
                       [&](const QString& o) { return normalizar_texto_busca(o) == alvo; });
}

QString texto_resumo_conta(const QString& tipo, const QString& titular, const QString& banco,
                           const QString& valor_texto) {
    QString b = banco.trimmed();
    // Must come before the title is built, since the title takes the bank from `b`.
    if (b.isEmpty() && tipo_dinheiro_fisico(tipo)) b = TIPO_DINHEIRO_FISICO;
    const QString nome = texto_titulo_conta(titular, b, tipo);
    // Decided before the amount is read: without a name the line stays empty even when the value
    // is invalid.
    if (nome.isEmpty()) return QString();
    QString valor;
    try {
        valor = dinheiro(parse_valor(valor_texto));
    } catch (const ErroConversao&) {
        valor = QStringLiteral("valor inválido");
    }
    // A blank type is shown as the first of TIPOS_CONTA, which therefore must not be empty.
    const QString t = tipo.trimmed().isEmpty() ? TIPOS_CONTA.front() : tipo.trimmed();
    return nome + QStringLiteral(" • ") + t + QStringLiteral(" • ") + valor;
}

QString valor_para_campo(double valor, bool vazio_se_zero) {
    if (vazio_se_zero && quase_zero(valor)) return QString();
    // QString::number ignores the locale and writes no thousands separator, so the only dot is the
    // decimal one: 1234.5 gives "1234.50", then "1234,50".
    return QString::number(valor, 'f', 2).replace(u'.', u',');
}

// ---------------------------------------------------------------- transfer dialog

QString nome_escolhido(const QString& texto, const QStringList& opcoes) {
    const QString t = texto.trimmed();
    if (t.isEmpty()) return QString();
    // The exact match goes first so that two options equal after normalising can still be told
    // apart. Failing that, the first equal option in list order is returned in its own spelling,
    // not as typed, which lets callers compare the result with ==.
    if (opcoes.contains(t)) return t;
    const QString alvo = normalizar_texto_busca(t);
    for (const QString& o : opcoes)
        if (normalizar_texto_busca(o) == alvo) return o;
    return QString();
}

QString destino_ajustado(const QString& destino, const QString& origem, const QStringList& destinos) {
    const QString d = destino.trimmed();
    if (!d.isEmpty() && normalizar_texto_busca(d) != normalizar_texto_busca(origem)) return destino;
    // The first choice is taken without comparing it with the origin, so `destinos` must already
    // leave the origin out, as the list built by previa_transferencia does.
    return destinos.isEmpty() ? QString() : destinos.front();
}

PreviaTransferencia previa_transferencia(const EntradaTransferencia& e) {
    PreviaTransferencia p;
    const bool proventos = e.origem_tipo == QLatin1String(ORIGEM_SALDO_PROVENTOS);
    for (const auto& [nome, valor] : e.origens) p.origens << nome;
    // Returns before anything else is computed: destinations stay empty, the destination box
    // disabled and the amounts 0.
    if (p.origens.isEmpty()) {
        p.sem_origens = true;
        p.cor = PreviaTransferencia::Cor::amarelo;
        p.texto = QStringLiteral(
            "Nenhuma conta possui saldo de proventos disponível. Proventos recebidos aparecem aqui quando forem "
            "creditados em uma conta vinculada ao investimento.");
        return p;
    }

    p.origem = nome_escolhido(e.origem, p.origens);
    // Plain equality is enough because nome_escolhido returned an option's own spelling. If a name
    // appears twice, the last amount stays.
    for (const auto& [nome, valor] : e.origens)
        if (nome == p.origem) p.disponivel = valor;
    // Text that names no origin is still shown as typed, and it still removes an equal account
    // from the destinations.
    const QString origem_mostrada = p.origem.isEmpty() ? e.origem.trimmed() : p.origem;
    const QString chave_origem = normalizar_texto_busca(origem_mostrada);
    for (const QString& c : e.contas)
        if (normalizar_texto_busca(c) != chave_origem) p.destinos << c;
    p.destino_habilitado = e.acao == QLatin1String(ACAO_TRANSFERIR);

    double valor = 0;
    // An amount that does not read counts as 0, so a half-typed value shows the full available
    // amount as remaining and raises no warning.
    try {
        valor = parse_valor(e.valor_texto);
    } catch (const ErroConversao&) {
        valor = 0;
    }
    p.restante = p.disponivel - valor;

    const QString rotulo = proventos ? QStringLiteral("Proventos disponíveis") : QStringLiteral("Saldo disponível");
    const QString disponivel = rotulo + QStringLiteral(": ") + dinheiro(p.disponivel);
    QStringList partes{e.origem_tipo};
    if (e.acao == QLatin1String(ACAO_TRANSFERIR)) {
        QString destino = nome_escolhido(e.destino, e.contas);
        if (destino.isEmpty()) destino = e.destino.trimmed();
        partes << QStringLiteral("Origem: ") + origem_mostrada << QStringLiteral("Destino: ") + destino << disponivel
               << QStringLiteral("Após transferência: ") + dinheiro(p.restante);
    } else if (e.acao == QLatin1String(ACAO_SACAR)) {
        partes << QStringLiteral("Retirada em dinheiro de ") + origem_mostrada << disponivel
               << QStringLiteral("Após retirada: ") + dinheiro(p.restante);
    } else {
        // Reached by any action other than transfer and withdrawal. No remaining amount is written
        // here, but the check below still applies to it.
        partes << QStringLiteral("Para investir, escolha a conta ") + origem_mostrada +
                      QStringLiteral(" na área de Investimentos > Aplicar usando saldo da conta. ") + disponivel;
    }
    p.texto = partes.join(QStringLiteral(" • "));
    // The margin absorbs rounding of doubles: 0.1 + 0.7 falls a hair below 0.8, and taking out 0.8
    // should not warn. With 100 available and 150 typed, the remainder is -50 and the text gains
    // the warning in red. It is appended after the join, which assigns p.texto anew.
    if (p.restante < -FOLGA_TRANSFERENCIA) {
        p.texto += QStringLiteral("\n⚠ Valor acima do disponível para esta origem.");
        p.cor = PreviaTransferencia::Cor::vermelho;
    }
    return p;
}

QString confirmacao_transferencia(double valor, const QString& origem, const QString& destino) {
    return QStringLiteral("Transferência concluída: ") + dinheiro(valor) + QStringLiteral(" de ") + origem +
           QStringLiteral(" para ") + destino + u'.';
}

QString confirmacao_retirada(double valor, const QString& origem) {
    return QStringLiteral("Retirada registrada: ") + dinheiro(valor) + QStringLiteral(" de ") + origem + u'.';
}

// ---------------------------------------------------------------- details dialog

QString texto_cabecalho_conta(const LinhaSaldo& c) {
    const QString titular = c.titular.isEmpty() ? QStringLiteral("Sem titular") : c.titular;
    const QString tipo = c.tipo.trimmed().isEmpty() ? TIPOS_CONTA.front() : c.tipo;
    return QStringLiteral("Titular: ") + titular + QStringLiteral(" • Banco/descrição: ") + banco_mostrado(c) +
           QStringLiteral(" • Tipo: ") + tipo + QStringLiteral(" • Saldo atual: ") + dinheiro(c.valor);
}

QString texto_saldo_na_data(double valor, const std::optional<QString>& data_ancora) {
    // Without an anchor date the same amount is presented as an estimate, so the caller must pass
    // nullopt, not an empty text, in that case.
    if (data_ancora)
        return dinheiro(valor) + QStringLiteral(" (segundo extrato de ") + iso_para_br(*data_ancora) + u')';
    return dinheiro(valor) + QStringLiteral(" (estimado pelo saldo atual -- sem extrato daquela época importado)");
}

QString texto_saldo_na_data(Banco& db, qint64 saldo_id, const QString& data_br) {
    QString iso;
    try {
        iso = data_br_para_iso(data_br.trimmed());
    } catch (const ErroConversao&) {
        iso.clear();
    }
    // An exception and an empty conversion result end in the same answer, and the store is asked
    // only with a converted date.
    if (iso.isEmpty()) return QStringLiteral("Data inválida.");
    const auto [valor, ancora] = db.saldo_na_data(saldo_id, iso);
    return texto_saldo_na_data(valor, ancora);
}

// ---------------------------------------------------------------- summary by holder

std::vector<LinhaResumoPessoa> linhas_resumo_por_pessoa(const std::vector<ResumoTitular>& resumo) {
    std::vector<const ResumoTitular*> ordem;
    for (const ResumoTitular& r : resumo) ordem.push_back(&r);
    // The store groups in the engine's lower-case order, which does not fold
    // accents: "Álvaro" must come with the A's.
    std::stable_sort(ordem.begin(), ordem.end(), [](const ResumoTitular* a, const ResumoTitular* b) {
        return normalizar_texto_busca(a->titular) < normalizar_texto_busca(b->titular);
    });
    std::vector<LinhaResumoPessoa> linhas;
    for (const ResumoTitular* r : ordem) {
        // The total row precedes its accounts and alone carries the holder's name and the true
        // flag; account rows leave `total` at its default false. Accounts keep the order in which
        // the store gave them.
        linhas.push_back({r->titular, QStringLiteral("TOTAL"), QString(), dinheiro(r->total), true});
        for (const ContaDoTitular& c : r->contas) linhas.push_back({QString(), c.banco, c.tipo, dinheiro(c.valor)});
    }
    return linhas;
}

}  // namespace ourivel
