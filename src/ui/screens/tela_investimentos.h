#pragma once

#include "store/banco.h"
#include "ui/screens/investimentos_logica.h"
#include "ui/screens/saldos_logica.h"
#include "ui/tabelas.h"

#include <QWidget>

#include <functional>
#include <map>
#include <optional>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace ourivel {

class DialogoAplicar;
class DialogoHistoricoAtivo;
class DialogoResgatar;
class GraficoWidget;
class JanelaProgressoOnline;
class OurivelApp;

// The "Investimentos" screen: the warning about fixed-income lots without a
// rate, the portfolio header with its help, the indicator strip, the two
// modes ("Aplicar, resgatar e histórico" and "Gráficos da carteira") and the
// account filter; in the first mode the form to add or edit a lot, the nine
// actions, the asset table (one row per asset, its lots grouped), the
// summary line, the dividends and the latest investment movements; in the
// second the five charts. It reads the store when built and after every
// change and holds nothing between visits. Interface thread only.
//
// The two online refreshes fetch on a worker thread behind a progress
// window (only the network: nothing of the store goes there) and apply what
// came on this thread in one transaction; a cancel, or leaving the screen,
// applies nothing.
//
// objectNames: "tela_investimentos", "aviso_sem_rentabilidade", "botao_ajuda_investimentos",
// "texto_indicadores", "botao_modo_operacoes", "botao_modo_graficos", "filtro_conta_investimentos",
// "bloco_operacoes", "bloco_graficos", the form's "campo_tipo", "campo_nome", "campo_ticker",
// "campo_data", "campo_quantidade", "campo_valor", "campo_rentabilidade", "campo_taxa",
// "campo_vencimento", "campo_observacao", "campo_conta", "dica_investimento", the actions
// "botao_salvar_investimento", "botao_aplicar_saldo", "botao_editar_investimento",
// "botao_cancelar_edicao", "botao_historico_ativo", "botao_resgatar", "botao_buscar_tesouro",
// "botao_atualizar_tudo", "botao_excluir_investimento", the tables "tabela_investimentos",
// "tabela_proventos", "tabela_movimentos_investimentos", "resumo_investimentos", and the charts
// "grafico_por_tipo", "grafico_renda_fixa", "grafico_bolsa", "grafico_aplicado_atual",
// "grafico_proventos".
class TelaInvestimentos : public QWidget {
    Q_OBJECT
public:
    enum class Modo { operacoes, graficos };

    // `termo_aceito`: the answer to the terms question asked at the opening.
    TelaInvestimentos(OurivelApp& app, bool termo_aceito, QWidget* pai = nullptr);
    ~TelaInvestimentos() override;

    // Reads the store again: every lot recalculated, the table, the summary,
    // the warning, the indicators, the dividends, the movements and the charts.
    void carregar();
    void mudar_modo(Modo modo);
    Modo modo() const { return m_modo; }

    // The actions, as their buttons run them.
    void salvar();
    void editar_selecionado();
    void cancelar_edicao();
    void excluir_selecionados();
    DialogoHistoricoAtivo* ver_historico();
    DialogoAplicar* abrir_aplicar();
    DialogoResgatar* abrir_resgatar();
    JanelaProgressoOnline* buscar_tesouro_selic_cdi();
    JanelaProgressoOnline* atualizar_tudo_online();

    CamposInvestimento campos() const;
    bool editando() const { return m_editando.has_value(); }
    QTableView* tabela() const { return m_tabela; }
    const ModeloTabela<LinhaAtivo>& modelo() const { return *m_modelo; }

private:
    QWidget* montar_cabecalho();
    QWidget* montar_formulario();
    QWidget* montar_acoes();
    QWidget* montar_tabelas();
    QWidget* montar_graficos();
    void preencher(const CamposInvestimento& c);
    void aplicar_tipo(bool novo);
    void atualizar_sugestoes();
    void seguir_ticker_nome(bool mudou_ticker);
    void desenhar_graficos();
    JanelaProgressoOnline* buscar_online(AlcanceOnline alcance);
    void concluir_online(AlcanceOnline alcance, const ColetaOnline& coleta, const QString& erro);
    bool consentir();
    std::optional<LinhaAtivo> primeira_escolhida_ou_aviso(const QString& aviso);
    std::vector<std::pair<QString, double>> contas_com_saldo();

    OurivelApp& m_app;
    bool m_termo_aceito = false;
    Modo m_modo = Modo::operacoes;
    QStringList m_contas;
    std::vector<InvestimentoValorado> m_lotes;
    std::optional<Banco::ImpressaoInvestimento> m_editando;
    SeguimentoTickerNome m_seguimento;
    bool m_escrevendo = false;
    bool m_graficos_em_dia = false;

    QLabel* m_aviso = nullptr;
    QLabel* m_indicadores = nullptr;
    QPushButton* m_botao_operacoes = nullptr;
    QPushButton* m_botao_graficos = nullptr;
    QComboBox* m_filtro_conta = nullptr;
    QWidget* m_bloco_operacoes = nullptr;
    QWidget* m_bloco_graficos = nullptr;

    QComboBox* m_tipo = nullptr;
    QLineEdit* m_nome = nullptr;
    QComboBox* m_ticker = nullptr;
    QLineEdit* m_data = nullptr;
    QLineEdit* m_quantidade = nullptr;
    QLineEdit* m_valor = nullptr;
    QComboBox* m_rentabilidade = nullptr;
    QLineEdit* m_taxa = nullptr;
    QLineEdit* m_vencimento = nullptr;
    QLineEdit* m_observacao = nullptr;
    QComboBox* m_conta = nullptr;
    QLabel* m_dica = nullptr;

    ModeloTabela<LinhaAtivo>* m_modelo = nullptr;
    QTableView* m_tabela = nullptr;
    QLabel* m_resumo = nullptr;
    ModeloTabela<LinhaProvento>* m_modelo_proventos = nullptr;
    ModeloTabela<LinhaMovimento>* m_modelo_movimentos = nullptr;

    GraficoWidget* m_grafico_tipo = nullptr;
    GraficoWidget* m_grafico_renda_fixa = nullptr;
    GraficoWidget* m_grafico_bolsa = nullptr;
    GraficoWidget* m_grafico_aplicado = nullptr;
    GraficoWidget* m_grafico_proventos = nullptr;
};

// The screen in the main window's content area: "Investimentos" marked in
// the menu, the area cleared, the header "Investimentos • BETA", the terms
// question when not yet accepted, then the screen (450 ms later the
// screen's tutorial offer, when one is set).
void mostrar_investimentos(OurivelApp& app);

// True when the login accepted the online searches; otherwise asks
// "Termo de investimentos", stores the answer ("1" or "0") and returns it.
bool aceitar_termo_investimentos(OurivelApp& app);

// "Ajuda de investimentos".
void mostrar_ajuda_investimentos(QWidget* pai);

// What runs 450 ms after the screen opened, while it is still shown: the
// tutorials install their one-time offer here. Nothing by default.
void definir_oferta_tutorial_investimentos(std::function<void(OurivelApp&)> oferta);

}  // namespace ourivel
