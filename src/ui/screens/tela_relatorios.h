#pragma once

#include "ui/screens/relatorios_logica.h"
#include "ui/tabelas.h"

#include <QWidget>

#include <functional>
#include <utility>
#include <vector>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTableView;

namespace ourivel {

class OurivelApp;

// The "Relatórios" screen, the report centre: the profit receipt filled in
// from a form ("Recibo PDF" mode, the one it opens in) and the panel workbook
// of a range of whole months and optionally one account ("Exportar Excel"
// mode, with the period box above the mode buttons), both saved through the
// dialog service's save chooser and recorded in the store's report register;
// below, the register's 80 newest entries, whose files can be opened with the
// system's default program (the dialog service's abrir_externo) or deleted.
// It reads the store once when built and holds nothing between visits; the
// receipt fields keep what was typed across mode switches while it is shown.
// Interface thread only.
//
// Enter in the receipt form generates the receipt; double click or Enter on
// a register row opens its file; Delete deletes it after a question.
//
// objectNames: "tela_relatorios", "botao_interrogacao" (the help),
// "caixa_periodo_relatorios" with "combo_mes_de", "combo_mes_ate",
// "combo_conta_relatorio"; "botao_modo_recibo", "botao_modo_excel";
// "cartao_recibo" with "campo_recibo_<field>" (empresa, empresa_doc,
// referente, valor, desconto, valor_extenso, conta, favorecido,
// favorecido_doc, recibo, talao, documento, orgao, localidade, observacao),
// "combo_recibo_vias" and "botao_gerar_recibo"; "cartao_excel" with
// "botao_exportar_excel"; "tabela_relatorios", "botao_abrir_relatorio",
// "botao_excluir_relatorio".
class TelaRelatorios : public QWidget {
    Q_OBJECT
public:
    enum class Modo { recibo, excel };

    explicit TelaRelatorios(OurivelApp& app, QWidget* pai = nullptr);
    ~TelaRelatorios() override;

    Modo modo() const { return m_modo; }
    void definir_modo(Modo modo);

    // The texts of the receipt form as they stand.
    CamposRecibo campos_recibo() const;

    void gerar_recibo();
    void exportar_excel();
    void abrir_selecionado();
    void excluir_selecionado();
    void mostrar_ajuda();
    void recarregar_historico();

    QTableView* tabela() const { return m_tabela; }
    const ModeloTabela<LinhaRelatorio>& modelo() const { return *m_modelo; }

private:
    QWidget* montar_cabecalho();
    QWidget* montar_periodo();
    QWidget* montar_modos();
    QWidget* montar_recibo();
    QWidget* montar_excel();
    QWidget* montar_historico();
    QString identidade();

    OurivelApp& m_app;
    Modo m_modo = Modo::recibo;
    QWidget* m_periodo = nullptr;
    QComboBox* m_mes_de = nullptr;
    QComboBox* m_mes_ate = nullptr;
    QComboBox* m_conta = nullptr;
    QPushButton* m_botao_recibo = nullptr;
    QPushButton* m_botao_excel = nullptr;
    QWidget* m_corpo_recibo = nullptr;
    QWidget* m_corpo_excel = nullptr;
    std::vector<std::pair<QString CamposRecibo::*, QLineEdit*>> m_campos;
    QComboBox* m_vias = nullptr;
    ModeloTabela<LinhaRelatorio>* m_modelo = nullptr;
    QTableView* m_tabela = nullptr;
    // A deletion waiting for its question: a second press then must not
    // start another one on the same row.
    bool m_excluindo = false;
};

// The screen in the main window's content area: "Relatórios" marked in the
// menu, the area cleared, the header "Relatórios • BETA", then the screen.
void mostrar_relatorios(OurivelApp& app);

// What the screen offers 450 ms after it is built: the reports tutorial,
// which the tutorials install here. Empty (the default): nothing.
std::function<void(OurivelApp&)>& tutorial_relatorios_contextual();

}  // namespace ourivel
