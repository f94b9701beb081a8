#pragma once

#include "reports/recibo_pdf.h"
#include "store/datas_com_dados.h"

#include <QDate>
#include <QDateTime>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

namespace ourivel::db {
class Linha;
}

// What the reports screen computes, outside the widgets: the month choices
// and the proposed period, the export period read from the choosers, the
// receipt data read from the form, the receipt's file name and register kind,
// the register rows, and which registered files may be opened or deleted.
// Plain values in, plain values out; no state.
namespace ourivel {

// ---- Months ----

// "Março 2026": the month's Portuguese name and the year.
QString rotulo_mes_ano(const QDate& dia);

// The month labels from 36 months before the month of `hoje` to 18 months
// after it, in calendar order (55 labels).
QStringList _opcoes_mes_ano(const QDate& hoje);

// The first and last day (ISO) of the month a label names; the label is split
// at its last blank into month name and year. Throws Erro for a text that is
// not such a label.
std::pair<QString, QString> _mes_ano_para_iso(const QString& rotulo);

// The month choices of the period box and the two months proposed.
struct EscolhaMeses {
    QStringList opcoes;
    QString de;
    QString ate;
};

// The first and the last month that hold data (the current month when there
// is none, or for a stored text that is not a date). The choices are the 55
// months around `hoje`, joined by the two proposed months when either falls
// outside them, in calendar order: both proposals are always among the choices.
EscolhaMeses _intervalo_meses_com_dados(const DatasComDados& datas, const QDate& hoje);

// The export's period read from the choosers.
struct PeriodoRelatorio {
    QString inicio;  // ISO first day of the "De" month
    QString fim;     // ISO last day of the "Até" month
    QString rotulo;  // "Março 2026", or "Março 2026 a Maio 2026"
    QString conta;   // empty for every account

    // linhas_planilha's account argument and the workbook's balance accounts.
    QString conta_das_linhas() const;
    std::optional<QSet<QString>> contas_saldo() const;
};

// Throws Erro "O mês inicial não pode ser depois do mês final." when the
// start is after the end. An empty account or "Todas" means every account.
PeriodoRelatorio periodo_relatorio(const QString& de, const QString& ate, const QString& conta);

// ---- Receipt ----

// The texts of the receipt form as typed.
struct CamposRecibo {
    QString empresa;
    QString empresa_doc;
    QString referente;
    QString valor;
    QString desconto = QStringLiteral("0");
    QString valor_extenso;
    QString conta;
    QString favorecido;
    QString favorecido_doc;
    QString recibo;
    QString talao;
    QString vias = QStringLiteral("2");
    QString documento;
    QString orgao;
    QString localidade;
    QString observacao;
};

// The receipt data of the form at the moment `agora`: every text trimmed,
// gross and discount read as money (empty is 0), the net max(0, gross -
// discount), the moment as dd/mm/yyyy HH:MM and, when the gross is positive
// and no words were typed, the gross in words with a capital first letter.
// Throws Erro with the sentence to show for an amount that is not money. What
// the receipt itself refuses (validar_dados_recibo) is checked by the caller.
DadosRecibo dados_recibo(const CamposRecibo& campos, const QDateTime& agora);

// The file name the save dialog proposes:
// "recibo_{company, else receiver, else ourivel; cleaned}_{yyyy-mm-dd}_{HHMM}h.pdf".
QString nome_sugerido_recibo(const DadosRecibo& dados, const QDateTime& agora);

// The register's kind of a receipt: "Recibo - {company}", else
// "Recibo - {receiver}", else "Recibo"; at most 80 characters.
QString tipo_relatorio_recibo(const DadosRecibo& dados);

// The chosen file name with ".pdf" added when the person typed none.
QString com_extensao_pdf(const QString& caminho);

// ---- Register ----

// A register entry as the table shows it.
struct LinhaRelatorio {
    qint64 id = 0;
    QString tipo;
    QString gerado;  // dd/mm/yyyy HH:MM
    QString inicio;  // dd/mm/yyyy, empty when absent
    QString fim;
    QString caminho;
};
LinhaRelatorio linha_relatorio(const db::Linha& entrada);
std::vector<LinhaRelatorio> linhas_relatorios(const std::vector<db::Linha>& entradas);

// Why a registered file is not handed to the system's default program: the
// register travels in account packages, so a path may name any file of the
// computer, and opening an arbitrary file by its default program may run it.
// Only an existing regular .pdf or .xlsx file is opened; nullopt for one.
std::optional<QString> motivo_para_nao_abrir(const QString& caminho);

// Why a report file is still there after its entry was deleted (the store
// deletes only a regular .pdf or .xlsx file); nullopt when nothing is left at
// the path, which is the success of a deletion.
std::optional<QString> motivo_arquivo_que_ficou(const QString& caminho);

// ---- Help ----

// The text of the box "Ajuda dos relatórios".
QString texto_ajuda_relatorios();

}  // namespace ourivel
