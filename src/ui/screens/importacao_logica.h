#pragma once

#include "importadores/base.h"
#include "store/banco.h"

#include <QColor>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

// What the import screen computes, apart from its widgets: the analysis of
// the chosen files, the texts and rows it shows, the card groups, the
// statement's balance variation and the recording of a confirmation. Nothing
// here is written before confirmar_importacao; the store's sentences come back
// unchanged. Interface thread only (the store is used on its thread).
namespace ourivel {

// Whether a record goes in when the person confirms.
enum class SituacaoLancamento {
    novo,
    importado_antes,  // its key already stands in the store
    // An earlier file of the same choice holds the same key (consecutive
    // months' statements overlap): it is recorded once, by that file.
    repetido_de_outro_arquivo,
};

// One chosen file that its importer read.
struct ArquivoAnalisado {
    QString caminho;
    QString nome;   // without folders
    QString fonte;  // the importer's source tag
    std::vector<importadores::Lancamento> lancamentos;
    std::vector<SituacaoLancamento> situacoes;  // one per record
};

struct Analise {
    std::vector<ArquivoAnalisado> arquivos;  // the files read, in the order chosen
    QStringList ilegiveis;                   // "arquivo: motivo", one per file skipped
    QStringList avisos;                      // every notice, prefixed with its file's name
    QSet<QString> duplicados;                // keys of the records already in the store

    bool vazia() const { return arquivos.empty(); }
    int quantidade_lancamentos() const;
    int quantidade_novos() const;
    // Visits every record with its situation, file after file.
    void para_cada(const std::function<void(const importadores::Lancamento&, SituacaoLancamento)>& f) const;
};

// Recognises each file in the fixed order (the first importer whose detectar
// answers true, else the generic table importer), reads it, and looks every
// key up in the store. A file that cannot be read is listed in `ilegiveis` and
// skipped; the others still go on.
Analise analisar_arquivos(const QStringList& caminhos, Banco& banco);
Analise analisar_arquivos(const QStringList& caminhos, Banco& banco,
                          const std::vector<importadores::Importador>& ordem);

// The label beside "Escolher arquivo(s)".
QString texto_arquivos_escolhidos(const QStringList& caminhos);
// The summary line: files, records, new ones, those imported before and the
// sum of the new expenses.
QString texto_resumo(const Analise& analise);
// "Avisos (n): " and the first six notices; empty without notices.
QString texto_avisos(const Analise& analise);
// The warning of the files skipped: "Os seguintes arquivos foram ignorados:",
// a blank line and one line per file.
QString texto_arquivos_ignorados(const Analise& analise);

// A row of the records table.
struct LinhaLancamento {
    QString data;  // DD/MM/YYYY
    QString descricao;
    QString valor;
    QString cartao;   // the card text of the file, or "-"
    QString parcela;  // "3/10", or "-"
    QString tipo;     // "Despesa" or "Pagamento/Movimentação"
    QString status;
    bool ignorado = false;  // shown in grey
};
std::vector<LinhaLancamento> linhas_lancamentos(const Analise& analise);
inline constexpr char COR_LANCAMENTO_IGNORADO[] = "#94a3b8";

// ---- cards and statement account ----

// The card texts of the expenses and invoice credits (duplicates included),
// in order of first appearance; empty text for a file without card data.
QStringList chaves_grupos_cartao(const Analise& analise);
// Some record is a movement of an account (not an invoice credit); with
// `so_novos`, some new record is.
bool tem_movimentos_de_conta(const Analise& analise, bool so_novos = false);
// The caption of a card group's row.
QString legenda_grupo_cartao(const QString& chave);

inline const QString OPCAO_CRIAR_CARTAO = QStringLiteral("+ Criar cartão novo...");

// The status rule of a card group's row: its text, whether it is resolved,
// and the card it resolves to.
struct EstadoGrupoCartao {
    QString texto;
    bool resolvido = false;
    QString cartao;
};
EstadoGrupoCartao avaliar_grupo_cartao(const QString& digitos, const QString& escolhido,
                                       const std::function<bool(const QString&)>& cartao_existe);

// Movements of the account in the new records minus the paid expenses among
// them (purchases on debit). Invoice credits belong to a card, not to the
// account, and are left out.
double variacao_saldo(const Analise& analise);

// ---- confirming ----

// What the person decided, per card group and for the statement.
struct EscolhasImportacao {
    QHash<QString, QString> cartao_por_chave;  // card text of the file -> registered card name
    QString conta_extrato;                     // resolved account name (movements present) or empty
};

// The confirmation question.
QString pergunta_confirmar(const Analise& analise, const QString& conta_extrato);

struct ResultadoConfirmacao {
    std::vector<qint64> importacao_ids;  // one per file recorded, in order
    QStringList erros;                   // "arquivo: motivo", one per file not recorded
    int arquivos_gravados = 0;
    int despesas = 0;
    int movimentacoes = 0;
    int estimadas = 0;
    int reconciliadas = 0;
    double variacao = 0;  // variacao_saldo over the records actually recorded
};

// The new records of each file go to the store one file at a time, each file
// in one transaction: cards and accounts as chosen, and a key already recorded
// by an earlier file of this confirmation left out (a file that failed records
// nothing, so its keys do not count). A failure is listed and the next file
// follows.
ResultadoConfirmacao confirmar_importacao(Banco& banco, const Analise& analise, const EscolhasImportacao& escolhas);

// The closing message, with the balance part (already made) when there is one.
QString mensagem_conclusao(const ResultadoConfirmacao& resultado, const QString& parte_saldo);

// Adds the variation to the account's balance, never below 0, and returns the
// part of the closing message that says so, or the failure.
QString atualizar_saldo_extrato(Banco& banco, const QString& conta, double variacao);

// The question of "Desfazer última importação" for `arquivos` files.
QString pergunta_desfazer_ultima(int arquivos);

// ---- history ----

struct LinhaHistoricoImportacao {
    qint64 id = 0;
    QString quando;  // yyyy-mm-dd hh:mm
    QString formato;
    QString arquivo;
    qint64 despesas = 0;
    qint64 movimentacoes = 0;
    bool desfeita = false;
};
std::vector<LinhaHistoricoImportacao> linhas_historico(const std::vector<db::Linha>& importacoes);
QString pergunta_excluir_historico(bool desfeita);

}  // namespace ourivel
