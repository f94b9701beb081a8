#pragma once

#include "ui/dialogo.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <vector>

class QCheckBox;

namespace ourivel {

class OurivelApp;
struct AnalisePlanilhaOurivel;

// "Importar planilha Ourivel": what a workbook of another installation holds
// (the file, the new accounts, the accounts that exist here, the rows of the
// other sheets) and, when some of its accounts exist here, one ticked box per
// such account: unticking one leaves its expenses and investments out.
// "Confirmar importação" hands the unticked accounts to the opener, which
// merges and shows a refusal over the dialog (it stays open) or calls
// concluir(). Interface thread only.
//
// objectNames: "arquivo_planilha", "resumo_planilha", "caixa_contas_repetidas",
// "check_conta_repetida" (one per account, its name as the text),
// "nota_contas_repetidas", "botao_confirmar_planilha".
class DialogoPlanilhaOurivel : public DialogoPopup {
    Q_OBJECT
public:
    DialogoPlanilhaOurivel(QWidget* janela, const QString& nome_arquivo, const QStringList& resumo,
                           const QStringList& contas_existentes);

signals:
    // The names of the accounts left unticked.
    void confirmado(const QSet<QString>& contas_puladas);

private:
    std::vector<QCheckBox*> m_contas;
};

// Opens the review of the workbook at `caminho` over the main window, read
// now; a workbook that cannot be used is shown as "Erro" and nothing opens
// (nullptr). Confirming merges it into the login's store.
DialogoPlanilhaOurivel* abrir_planilha_ourivel(OurivelApp& app, const QString& caminho);

// The import screen's "Importar planilha Ourivel (.xlsx)": the file chooser,
// then abrir_planilha_ourivel. nullptr when cancelled or refused.
DialogoPlanilhaOurivel* popup_importar_planilha_ourivel(OurivelApp& app);

}  // namespace ourivel
