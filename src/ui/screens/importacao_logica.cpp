/*
 * Turns chosen files into an analysis, the analysis into texts and rows, and the confirmed choices
 * into store records. analisar_arquivos reads the files, asks the store about their keys and gives
 * each record a situation. The functions for texts, rows, card groups and the balance take that
 * result as const. confirmar_importacao goes over the same files with the person's choices, and
 * mensagem_conclusao words the counts it returns. Errors while reading or recording a file become
 * text in the results, so one bad file does not stop the others.
 */
#include "ui/screens/importacao_logica.h"

#include "common/datas.h"
#include "common/valores.h"
#include "importadores/reconhecimento.h"
#include "startup/core/arquivo_erro.h"
#include "store/colunas_banco.h"

#include <QFileInfo>

#include <algorithm>
#include <exception>

namespace ourivel {

using importadores::Lancamento;

namespace {

const QString AVISO_GENERICO = QStringLiteral(
    "li este arquivo pelo reconhecimento genérico de colunas -- é o caminho normal pra bancos sem leitor próprio. "
    "Confira os lançamentos abaixo antes de confirmar.");
const QString CONTA_EXTERNA = QStringLiteral("Externo");
constexpr int AVISOS_NA_LINHA = 6;

bool eh_despesa(const Lancamento& l) {
    return l.tipo == importadores::TIPO_DESPESA;
}

// Expenses and invoice credits belong to a card; everything else to the
// statement's account.
bool do_cartao(const Lancamento& l) {
    return eh_despesa(l) || l.abate_fatura;
}

// What an earlier instalment that the file does not list becomes when recorded.
QString aviso_parcelas_anteriores(const Lancamento& l) {
    const QString compra = QStringLiteral("'%1' (%2/%3)").arg(l.descricao).arg(l.parcela_atual).arg(l.parcelas_total);
    // Expects instalment 2 or later. Instalment 2 has a single predecessor and gets the singular
    // sentence; 4 of 10 names instalments 1 to 3.
    if (l.parcela_atual == 2)
        return compra + QStringLiteral(
                            ": a parcela 1 não está neste arquivo e será lançada como estimada "
                            "(como paga, se já venceu).");
    return compra + QStringLiteral(
                        ": as parcelas 1 a %1 não estão neste arquivo e serão lançadas como estimadas "
                        "(as que já venceram, como pagas).")
                        .arg(l.parcela_atual - 1);
}

// The variation of one record, for the statement's account.
double variacao_de(const Lancamento& l) {
    // A paid expense of 50 counts as -50 and an unpaid one as 0. Movements carry their own sign
    // and go in as they stand.
    if (eh_despesa(l)) return l.pago ? -l.valor : 0.0;
    return l.abate_fatura ? 0.0 : l.valor;
}

}  // namespace

int Analise::quantidade_lancamentos() const {
    int n = 0;
    for (const ArquivoAnalisado& a : arquivos) n += static_cast<int>(a.lancamentos.size());
    return n;
}

int Analise::quantidade_novos() const {
    int n = 0;
    for (const ArquivoAnalisado& a : arquivos)
        n += static_cast<int>(std::count(a.situacoes.begin(), a.situacoes.end(), SituacaoLancamento::novo));
    return n;
}

// Pairs record i with situation i, so both vectors of a file must have the same length.
// analisar_arquivos fills the situations in its second pass; before that this must not be called.
void Analise::para_cada(const std::function<void(const Lancamento&, SituacaoLancamento)>& f) const {
    for (const ArquivoAnalisado& a : arquivos)
        for (size_t i = 0; i < a.lancamentos.size(); ++i) f(a.lancamentos[i], a.situacoes[i]);
}

Analise analisar_arquivos(const QStringList& caminhos, Banco& banco) {
    return analisar_arquivos(caminhos, banco, importadores::importadores_na_ordem());
}

// Works in two passes: the first reads the files, the second classifies their records once the
// store has been asked about all keys in one call. An error from that store call is not caught
// here and reaches the caller.
Analise analisar_arquivos(const QStringList& caminhos, Banco& banco,
                          const std::vector<importadores::Importador>& ordem) {
    Analise analise;
    std::vector<QStringList> avisos_por_arquivo;
    for (const QString& caminho : caminhos) {
        const QString nome = QFileInfo(caminho).fileName();
        try {
            const importadores::Importador& importador = importadores::reconhecer(ordem, caminho);
            importadores::ResultadoImportacao r = importador.importar(caminho);
            QStringList avisos;
            if (importadores::eh_reconhecimento_generico(importador)) avisos << AVISO_GENERICO;
            avisos << r.avisos;
            // Both vectors grow only after a successful read, so index f below means the same file
            // in each, even when a file in between was skipped.
            analise.arquivos.push_back({caminho, nome, importador.fonte, std::move(r.lancamentos), {}});
            avisos_por_arquivo.push_back(std::move(avisos));
        } catch (const importadores::ArquivoInvalido& e) {
            // The importer's own rejection is shown as it is; other exceptions get a prefix that
            // marks a processing error.
            analise.ilegiveis << nome + QStringLiteral(": ") + e.mensagem();
        } catch (...) {
            analise.ilegiveis << nome + QStringLiteral(": erro ao processar -- ") +
                                     mensagem_da_excecao(std::current_exception());
        }
    }
    if (analise.arquivos.empty()) return analise;

    QStringList chaves;
    for (const ArquivoAnalisado& a : analise.arquivos)
        for (const Lancamento& l : a.lancamentos) chaves << l.origem_import_id;
    analise.duplicados = banco.verificar_duplicatas_import(chaves);

    QSet<QString> de_arquivos_anteriores;
    for (size_t f = 0; f < analise.arquivos.size(); ++f) {
        ArquivoAnalisado& a = analise.arquivos[f];
        QStringList& avisos = avisos_por_arquivo[f];
        a.situacoes.reserve(a.lancamentos.size());
        for (const Lancamento& l : a.lancamentos) {
            const QString& k = l.origem_import_id;
            // The store is checked first, so a key that is both stored and in an earlier file
            // counts as importado_antes. A record with an empty key cannot be matched here and is
            // classed as novo.
            const SituacaoLancamento s =
                !k.isEmpty() && analise.duplicados.contains(k)       ? SituacaoLancamento::importado_antes
                : !k.isEmpty() && de_arquivos_anteriores.contains(k) ? SituacaoLancamento::repetido_de_outro_arquivo
                                                                     : SituacaoLancamento::novo;
            a.situacoes.push_back(s);
            // Ignored records get no such notice, since they are not going to be recorded.
            if (s == SituacaoLancamento::novo && eh_despesa(l) && l.parcelado && l.parcela_atual > 1)
                avisos << aviso_parcelas_anteriores(l);
        }
        // Added after the whole file is classified, so equal keys inside one file do not mark each
        // other as repeated. Inserting them in the loop above would turn the second one into a
        // repeat.
        for (const Lancamento& l : a.lancamentos) de_arquivos_anteriores.insert(l.origem_import_id);
        for (const QString& aviso : avisos) analise.avisos << a.nome + QStringLiteral(": ") + aviso;
    }
    return analise;
}

QString texto_arquivos_escolhidos(const QStringList& caminhos) {
    if (caminhos.isEmpty()) return QStringLiteral("Nenhum arquivo selecionado.");
    if (caminhos.size() == 1) return QFileInfo(caminhos.front()).fileName();
    return QStringLiteral("%1 arquivos selecionados").arg(caminhos.size());
}

QString texto_resumo(const Analise& analise) {
    // Empty means that no file could be read. A file that was read but holds no records still gets
    // the full line.
    if (analise.vazia())
        return QStringLiteral("Nenhum arquivo foi reconhecido -- escolha uma fatura ou um extrato em CSV ou Excel.");
    int repetidos = 0;
    double soma = 0;
    analise.para_cada([&](const Lancamento& l, SituacaoLancamento s) {
        if (s == SituacaoLancamento::repetido_de_outro_arquivo) ++repetidos;
        // Paid and unpaid expenses both count, and movements do not, so this sum differs from
        // variacao_saldo.
        if (s == SituacaoLancamento::novo && eh_despesa(l)) soma += l.valor;
    });
    const QString barra = QStringLiteral("  |  ");
    QString texto = QStringLiteral("%1 arquivo(s) analisado(s)").arg(analise.arquivos.size()) + barra +
                    QStringLiteral("%1 lançamento(s) encontrado(s)").arg(analise.quantidade_lancamentos()) + barra +
                    QStringLiteral("%1 novo(s)").arg(analise.quantidade_novos()) + barra +
                    QStringLiteral("%1 já importado(s) antes (serão ignorados)").arg(analise.duplicados.size());
    if (repetidos > 0)
        texto += barra + QStringLiteral("%1 repetido(s) de outro arquivo escolhido (serão ignorados)").arg(repetidos);
    return texto + barra + QStringLiteral("Soma dos novos (despesas): ") + dinheiro(soma);
}

QString texto_avisos(const Analise& analise) {
    if (analise.avisos.isEmpty()) return QString();
    // The number covers all notices, though at most six are written out: with 8, the text starts
    // with "Avisos (8): " and ends in " ...".
    QString texto = QStringLiteral("Avisos (%1): ").arg(analise.avisos.size()) +
                    analise.avisos.mid(0, AVISOS_NA_LINHA).join(QStringLiteral(" | "));
    if (analise.avisos.size() > AVISOS_NA_LINHA) texto += QStringLiteral(" ...");
    return texto;
}

QString texto_arquivos_ignorados(const Analise& analise) {
    return QStringLiteral("Os seguintes arquivos foram ignorados:\n\n") + analise.ilegiveis.join(u'\n');
}

// Ignored records get rows too, in the order of para_cada, so row n is the nth record of the
// analysis.
std::vector<LinhaLancamento> linhas_lancamentos(const Analise& analise) {
    std::vector<LinhaLancamento> linhas;
    linhas.reserve(static_cast<size_t>(analise.quantidade_lancamentos()));
    analise.para_cada([&](const Lancamento& l, SituacaoLancamento s) {
        LinhaLancamento r;
        r.data = iso_para_br(l.data);
        r.descricao = l.descricao;
        r.valor = dinheiro(l.valor);
        r.cartao = l.cartao_nome.isEmpty() ? QStringLiteral("-") : l.cartao_nome;
        r.parcela =
            l.parcelado ? QStringLiteral("%1/%2").arg(l.parcela_atual).arg(l.parcelas_total) : QStringLiteral("-");
        r.tipo = eh_despesa(l) ? QStringLiteral("Despesa") : QStringLiteral("Pagamento/Movimentação");
        // There is no default branch: a new situation without a case here would leave the status
        // empty.
        switch (s) {
            case SituacaoLancamento::novo:
                r.status = QStringLiteral("Novo");
                break;
            case SituacaoLancamento::importado_antes:
                r.status = QStringLiteral("Já importado antes (será ignorado)");
                break;
            case SituacaoLancamento::repetido_de_outro_arquivo:
                r.status = QStringLiteral("Já está em outro arquivo escolhido (será ignorado)");
                break;
        }
        r.ignorado = s != SituacaoLancamento::novo;
        linhas.push_back(std::move(r));
    });
    return linhas;
}

// The set tells whether a text was seen and the list keeps the order. Texts are compared
// untrimmed, because confirmar_importacao looks the card up by the same text.
QStringList chaves_grupos_cartao(const Analise& analise) {
    QStringList chaves;
    QSet<QString> vistas;
    analise.para_cada([&](const Lancamento& l, SituacaoLancamento) {
        if (!do_cartao(l) || vistas.contains(l.cartao_nome)) return;
        vistas.insert(l.cartao_nome);
        chaves << l.cartao_nome;
    });
    return chaves;
}

bool tem_movimentos_de_conta(const Analise& analise, bool so_novos) {
    bool tem = false;
    analise.para_cada([&](const Lancamento& l, SituacaoLancamento s) {
        // para_cada cannot stop early, so once `tem` is true the remaining visits leave it so.
        tem = tem || (!do_cartao(l) && (!so_novos || s == SituacaoLancamento::novo));
    });
    return tem;
}

QString legenda_grupo_cartao(const QString& chave) {
    return chave.isEmpty() ? QStringLiteral("Cartão não identificado no arquivo")
                           : QStringLiteral("Como veio no arquivo: '%1'").arg(chave);
}

// The first check that fails gives the text, so a chosen card is not accepted while the digits are
// invalid. cartao_existe is not asked about empty text or the create entry.
EstadoGrupoCartao avaliar_grupo_cartao(const QString& digitos, const QString& escolhido,
                                       const std::function<bool(const QString&)>& cartao_existe) {
    // Members not listed keep their defaults, so the early returns are unresolved and name no
    // card.
    if (!importadores::eh_ultimos_digitos_validos(digitos)) return {QStringLiteral("Preencha os 4 últimos dígitos")};
    if (escolhido.isEmpty() || escolhido == OPCAO_CRIAR_CARTAO)
        return {QStringLiteral("Escolha o cartão (ou crie um novo)")};
    if (!cartao_existe(escolhido)) return {QStringLiteral("Cartão não encontrado -- escolha outro")};
    return {QStringLiteral("OK"), true, escolhido};
}

// New records of 200 received, 50 paid on debit and 30 unpaid give 150. This is a forecast;
// confirmar_importacao sums its own figure from what was recorded.
double variacao_saldo(const Analise& analise) {
    double v = 0;
    analise.para_cada([&](const Lancamento& l, SituacaoLancamento s) {
        if (s == SituacaoLancamento::novo) v += variacao_de(l);
    });
    return v;
}

QString pergunta_confirmar(const Analise& analise, const QString& conta_extrato) {
    QString texto = QStringLiteral("Vai gravar %1 lançamento(s) novo(s), de %2 arquivo(s).")
                        .arg(analise.quantidade_novos())
                        .arg(analise.arquivos.size());
    if (!conta_extrato.isEmpty())
        texto += QStringLiteral(" As movimentações do extrato vão para a conta \"%1\".").arg(conta_extrato);
    return texto + QStringLiteral(" Dá pra desfazer logo em seguida se algo estiver errado. Continuar?");
}

// Decides anew what to record instead of reading the situations, which assume that earlier files
// get recorded. If one file fails, a record that a later file shares with it still goes in with
// the later one.
ResultadoConfirmacao confirmar_importacao(Banco& banco, const Analise& analise, const EscolhasImportacao& escolhas) {
    ResultadoConfirmacao r;
    QSet<QString> gravadas;
    for (const ArquivoAnalisado& a : analise.arquivos) {
        std::vector<Lancamento> novos;
        for (const Lancamento& original : a.lancamentos) {
            const QString& k = original.origem_import_id;
            if (analise.duplicados.contains(k) || gravadas.contains(k)) continue;
            // A copy, so the analysis stays unchanged and can be used again.
            Lancamento l = original;
            if (do_cartao(l)) {
                // value() gives an empty name for a text without a choice, so the card groups
                // should be resolved before this call.
                l.cartao_nome = escolhas.cartao_por_chave.value(original.cartao_nome);
            } else if (!escolhas.conta_extrato.isEmpty()) {
                // The sign picks the direction: 80 goes from the external side to the account, -80
                // the other way, and 0 counts as incoming. Without a chosen account, the
                // importer's origin and destination stand.
                const bool entrada = l.valor >= 0;
                l.origem = entrada ? CONTA_EXTERNA : escolhas.conta_extrato;
                l.destino = entrada ? escolhas.conta_extrato : CONTA_EXTERNA;
            }
            novos.push_back(std::move(l));
        }
        // A file with nothing new makes no store call, gets no import id and is not counted as
        // recorded.
        if (novos.empty()) continue;
        try {
            const Banco::ResumoImportacao resumo = banco.gravar_importacao(novos, a.fonte, a.nome);
            r.importacao_ids.push_back(resumo.importacao_id);
            ++r.arquivos_gravados;
            r.despesas += resumo.quantidade_despesas;
            r.movimentacoes += resumo.quantidade_movimentacoes;
            r.estimadas += resumo.quantidade_estimadas;
            r.reconciliadas += resumo.quantidade_reconciliadas;
            // Reached only when gravar_importacao did not throw. Doing this earlier would let a
            // failed file block its records in later files and add amounts that were never
            // recorded.
            for (const Lancamento& l : novos) {
                gravadas.insert(l.origem_import_id);
                r.variacao += variacao_de(l);
            }
        } catch (...) {
            r.erros << a.nome + QStringLiteral(": ") + mensagem_da_excecao(std::current_exception());
        }
    }
    return r;
}

// Optional parts are added only when they have content, so a zero count or an empty balance part
// leaves no gap between the blank lines.
QString mensagem_conclusao(const ResultadoConfirmacao& r, const QString& parte_saldo) {
    QStringList partes;
    partes << QStringLiteral("%1 despesa(s) e %2 movimentação(ões) gravadas, de %3 arquivo(s).")
                  .arg(r.despesas)
                  .arg(r.movimentacoes)
                  .arg(r.arquivos_gravados);
    if (!r.erros.isEmpty()) partes << QStringLiteral("Alguns arquivos NÃO foram gravados:\n") + r.erros.join(u'\n');
    if (r.estimadas > 0)
        partes << QStringLiteral(
                      "%1 parcela(s) que faltavam no arquivo (anteriores e futuras) foram projetadas "
                      "automaticamente (datas mensais a partir da parcela da fatura).")
                      .arg(r.estimadas);
    if (r.reconciliadas > 0)
        partes << QStringLiteral("%1 parcela(s) que já estavam projetadas foram atualizadas com os dados reais.")
                      .arg(r.reconciliadas);
    if (!parte_saldo.isEmpty()) partes << parte_saldo;
    partes << QStringLiteral(
        "Se algo estiver errado, use \"Desfazer última importação\" logo abaixo (desfaz todos os arquivos desta "
        "confirmação).");
    return partes.join(QStringLiteral("\n\n"));
}

QString atualizar_saldo_extrato(Banco& banco, const QString& conta, double variacao) {
    try {
        const std::optional<db::Linha> linha = banco.obter_saldo_por_nome(conta);
        // Thrown for the catch below, which words a missing account and a store error in the same
        // way. The caller gets text, not an exception.
        if (!linha) throw Erro(QStringLiteral("Conta/saldo não encontrado."));
        // A balance of 100 with a variation of -150 ends at 0, not at -50.
        const double novo = std::max(0.0, linha->real(col_saldos::VALOR) + variacao);
        // Holder, bank and type are passed back as read, since the update takes them along with
        // the amount.
        banco.atualizar_saldo(linha->inteiro(col_saldos::ID),
                              DadosConta{linha->texto(col_saldos::TITULAR_NOME), linha->texto(col_saldos::BANCO_NOME),
                                         linha->texto(col_saldos::TIPO), novo});
        return QStringLiteral("Saldo de \"%1\" atualizado para %2.").arg(conta, dinheiro(novo));
    } catch (...) {
        return QStringLiteral("Não consegui atualizar o saldo da conta automaticamente: ") +
               mensagem_da_excecao(std::current_exception());
    }
}

QString pergunta_desfazer_ultima(int arquivos) {
    const QString inicio =
        arquivos == 1
            ? QStringLiteral("Isso remove todos os lançamentos gravados pela última confirmação.")
            : QStringLiteral("Isso remove todos os lançamentos gravados pelos %1 arquivo(s) da última confirmação.")
                  .arg(arquivos);
    return inicio + QStringLiteral(
                        " Se atualizou uma parcela futura que já estava projetada, ela também será removida. "
                        "Continuar?");
}

std::vector<LinhaHistoricoImportacao> linhas_historico(const std::vector<db::Linha>& importacoes) {
    std::vector<LinhaHistoricoImportacao> linhas;
    // The stored time has its T replaced by a space and is cut to 16 characters, so
    // yyyy-mm-ddThh:mm:ss loses its seconds. An import counts as undone when its flag is exactly
    // 1.
    for (const db::Linha& i : importacoes)
        linhas.push_back(
            {i.inteiro(col_importacoes::ID), i.texto(col_importacoes::EXECUTADO_EM).replace(u'T', u' ').left(16),
             i.texto(col_importacoes::FONTE), i.texto(col_importacoes::ARQUIVO_NOME),
             i.inteiro(col_importacoes::QUANTIDADE_DESPESAS), i.inteiro(col_importacoes::QUANTIDADE_MOVIMENTACOES),
             i.inteiro(col_importacoes::DESFEITO) == 1});
    return linhas;
}

// For an undone import the part about deleting records is left out, because undoing already
// removed them.
QString pergunta_excluir_historico(bool desfeita) {
    return QStringLiteral("Isso remove essa importação da lista de histórico") +
           (desfeita ? QString() : QStringLiteral(" e apaga os lançamentos (despesas/movimentações) que ela gravou")) +
           QStringLiteral(". Continuar?");
}

}  // namespace ourivel
