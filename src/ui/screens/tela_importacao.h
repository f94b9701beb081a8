#pragma once

#include "ui/screens/importacao_logica.h"
#include "ui/tabelas.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <vector>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QPushButton;
class QTableView;

namespace ourivel {

class OurivelApp;
class PainelCartoesImportacao;

// The "Importar fatura" screen: the person picks one or more bank files, each
// is recognised by itself, every record found is shown as new or already
// imported, the file's cards are tied to registered cards and a statement to
// an account, and only "Confirmar importação" writes, one file at a time; the
// last confirmation can be undone, and earlier imports are listed with undo
// and delete. The state lives while the screen is shown (it is rebuilt on
// every visit). Interface thread only.
//
// objectNames: "botao_escolher_arquivos", "rotulo_arquivos", "resumo_importacao",
// "avisos_importacao", "tabela_lancamentos", "painel_cartoes" (see
// PainelCartoesImportacao), "painel_extrato", "conta_extrato",
// "botao_criar_conta_extrato", "variacao_extrato", "check_atualizar_saldo",
// "tabela_importacoes", "botao_excluir_importacao", "botao_so_desfazer",
// "botao_confirmar_importacao", "botao_desfazer_ultima", "botao_analisar_de_novo".
class TelaImportacao : public QWidget {
    Q_OBJECT
public:
    explicit TelaImportacao(OurivelApp& app, QWidget* pai = nullptr);
    ~TelaImportacao() override;

    // "Escolher arquivo(s)": the chooser, then the analysis of the files chosen.
    void escolher_arquivos();
    // Takes these files as the chosen ones and analyses them at once.
    void abrir_arquivos(const QStringList& caminhos);
    // "Analisar de novo": the stored files again (nothing without files).
    void analisar();
    void confirmar();
    void desfazer_ultima();
    // The history's buttons, on its selected row.
    void so_desfazer();
    void excluir_importacao();

    const Analise& analise() const { return m_analise; }

private:
    QWidget* montar_topo();
    QWidget* montar_extrato(QWidget* pai);
    QWidget* montar_historico(QWidget* pai);
    QWidget* montar_rodape();
    void mostrar_analise();
    void recarregar_contas();
    void recarregar_historico();
    void criar_conta();
    void abrir_dialogo_cartao(const QString& nome, const QString& digitos,
                              std::function<void(const QString&, const QString&)> salvo);

    OurivelApp& m_app;
    QStringList m_arquivos;
    Analise m_analise;
    std::vector<qint64> m_importacao_ids;

    QLabel* m_rotulo_arquivos = nullptr;
    QLabel* m_resumo = nullptr;
    QLabel* m_avisos = nullptr;
    QTableView* m_tabela = nullptr;
    ModeloTabela<LinhaLancamento>* m_modelo = nullptr;
    PainelCartoesImportacao* m_cartoes = nullptr;
    QFrame* m_extrato = nullptr;
    QComboBox* m_conta = nullptr;
    QLabel* m_variacao = nullptr;
    QCheckBox* m_atualizar_saldo = nullptr;
    QTableView* m_historico = nullptr;
    ModeloTabela<LinhaHistoricoImportacao>* m_modelo_historico = nullptr;
    QPushButton* m_confirmar = nullptr;
    QPushButton* m_desfazer = nullptr;
};

// The screen in the main window's content area: the menu entry marked, the
// area cleared, the header, then the screen.
void mostrar_importacao(OurivelApp& app);

}  // namespace ourivel
