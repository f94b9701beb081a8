/*
 * Shows the investment portfolio, edits its lots through one form, and starts applications,
 * redemptions and online updates. Reloading goes through carregar(), which reads the valued lots
 * into m_lotes; the asset table, the summary, the warning and part of the ticker suggestions are
 * derived from that list. After the form or a dialog changes the lots, edit mode is left first,
 * then the lists are reloaded, then the suggestions refreshed. m_editando decides whether saving
 * updates a lot or adds one, and m_escrevendo keeps the program's own writes to the fields from
 * being taken for typing. Online collection runs in a worker that gets copies of its request, and
 * its result reaches the store only in concluir_online().
 */
#include "ui/screens/tela_investimentos.h"

#include "common/datas.h"
#include "common/valores.h"
#include "market/coleta_online.h"
#include "market/tesouro.h"
#include "market/tipos_investimento.h"
#include "store/colunas_banco.h"
#include "ui/construtores.h"
#include "ui/estilo.h"
#include "ui/graficos/grafico_widget.h"
#include "ui/graficos/graficos.h"
#include "ui/ourivel_app.h"
#include "ui/screens/campos_dialogo.h"
#include "ui/screens/dialogo_aplicar.h"
#include "ui/screens/dialogo_historico_ativo.h"
#include "ui/screens/dialogo_resgatar.h"
#include "ui/screens/fluxo_layout.h"
#include "ui/screens/grade_fluida.h"
#include "ui/screens/rolagem_tela.h"
#include "ui/screens/saldos_logica.h"
#include "ui/screens/tarefa_online.h"
#include "ui/screens/tela_saldos.h"
#include "ui/servicos.h"
#include "ui/teclado.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace ourivel {

namespace {

constexpr int LINHAS_ATIVOS = 10;
constexpr int LINHAS_PEQUENAS = 3;
constexpr int LIMITE_PROVENTOS = 80;
constexpr int LIMITE_MOVIMENTOS = 80;
constexpr int ALTURA_GRAFICO = 220;
constexpr int ATRASO_TUTORIAL_MS = 450;

// First entry of the account filter. carregar() hands the chosen text to agrupar_ativos as it
// stands, this entry included, so changing the wording changes what that function receives.
const QString TODAS = QStringLiteral("Todas");
// Holds "1" after acceptance and "0" after a refusal; anything but "1" makes the question appear
// again.
const QString CHAVE_TERMO = QStringLiteral("investimentos_termo_aceito");

// The offer lives in a function-local static, built on first use, so it can be registered at any
// moment of start-up without depending on the order in which globals are initialised. It is empty
// until definir_oferta_tutorial_investimentos() assigns through the returned reference.
std::function<void(OurivelApp&)>& oferta_tutorial() {
    static std::function<void(OurivelApp&)> oferta;
    return oferta;
}

QString cor(const char* c) {
    return QString::fromLatin1(c);
}

// A field without a label is left as it is.
void rotular(QWidget* campo, const QString& texto) {
    if (QLabel* r = rotulo_do_campo(campo)) r->setText(texto);
}

QFrame* caixa(QWidget* pai, const QString& nome) {
    auto* f = new QFrame(pai);
    f->setObjectName(nome);
    f->setProperty(PROP_PAPEL, QStringLiteral("caixa"));
    return f;
}

// The columns of the asset table, in order.
enum ColunaAtivo { C_ID, C_TIPO };

}  // namespace

// ---------------------------------------------------------------- opening

bool aceitar_termo_investimentos(OurivelApp& app) {
    Banco& db = app.db();
    // A refusal is not final: only a stored "1" skips the question, so a stored "0" brings it back
    // on the next call.
    if (db.get_config(CHAVE_TERMO) == QLatin1String("1")) return true;
    const bool aceito =
        dialogos().perguntar(&app, QStringLiteral("Termo de investimentos"), texto_termo_investimentos());
    // The answer counts for this call even when it cannot be stored, since the outcome of tentar()
    // does not change what is returned; the next call then asks again.
    tentar(&app, [&] { db.set_config(CHAVE_TERMO, aceito ? QStringLiteral("1") : QStringLiteral("0")); });
    return aceito;
}

void mostrar_ajuda_investimentos(QWidget* pai) {
    dialogos().informar(pai, QStringLiteral("Ajuda de investimentos"), texto_ajuda_investimentos());
}

void definir_oferta_tutorial_investimentos(std::function<void(OurivelApp&)> oferta) {
    oferta_tutorial() = std::move(oferta);
}

void mostrar_investimentos(OurivelApp& app) {
    app.set_menu(QStringLiteral("Investimentos"));
    app.limpar();
    app.titulo(QStringLiteral("Investimentos • BETA"),
               QStringLiteral("CDB, Tesouro, ações, FIIs, ETFs, BDRs, cripto e controle para relatórios. Em testes: "
                              "revise relatórios e dados fiscais antes de usar oficialmente."));
    // A refusal does not close the screen. It opens with the term marked as not accepted, and the
    // online actions ask again through consentir().
    const bool aceito = aceitar_termo_investimentos(app);
    auto* tela = new TelaInvestimentos(app, aceito, app.conteudo());
    app.layout_conteudo()->addWidget(tela, 1);
    QPointer<OurivelApp> janela = &app;
    // The screen is the timer's context, so leaving it within the 450 ms cancels the offer. The
    // window is watched apart by a QPointer, and the offer is looked up when the timer fires, so
    // one registered during the delay still counts.
    QTimer::singleShot(ATRASO_TUTORIAL_MS, tela, [janela] {
        if (janela && oferta_tutorial()) oferta_tutorial()(*janela);
    });
}

// ---------------------------------------------------------------- building

TelaInvestimentos::TelaInvestimentos(OurivelApp& app, bool termo_aceito, QWidget* pai)
    : QWidget(pai), m_app(app), m_termo_aceito(termo_aceito) {
    setObjectName(QStringLiteral("tela_investimentos"));
    // Read before anything is built, because the account filter, the form's account field and the
    // default values all take their names from it. It is a snapshot: the dialogs read the accounts
    // again through contas_com_saldo().
    for (const db::Linha& s : m_app.db().listar_saldos()) m_contas << s.texto(col_saldos::NOME);

    QVBoxLayout* v = corpo_rolavel(this, QStringLiteral("miolo_investimentos"));
    v->setSpacing(12);
    m_aviso = rotulo(this, QString(), 9, true, "escuro");
    m_aviso->setObjectName(QStringLiteral("aviso_sem_rentabilidade"));
    m_aviso->setProperty(PROP_FUNDO, QStringLiteral("amarelo"));
    m_aviso->setWordWrap(true);
    m_aviso->setContentsMargins(12, 7, 12, 7);
    m_aviso->hide();
    v->addWidget(m_aviso);
    v->addWidget(montar_cabecalho());

    m_bloco_graficos = montar_graficos();
    m_bloco_graficos->hide();
    v->addWidget(m_bloco_graficos);

    m_bloco_operacoes = new QWidget(this);
    m_bloco_operacoes->setObjectName(QStringLiteral("bloco_operacoes"));
    auto* ov = new QVBoxLayout(m_bloco_operacoes);
    ov->setContentsMargins(0, 0, 0, 0);
    ov->setSpacing(12);
    ov->addWidget(montar_formulario());
    ov->addWidget(montar_acoes());
    ov->addWidget(montar_tabelas());
    v->addWidget(m_bloco_operacoes);
    v->addStretch(1);

    // The order matters. The defaults set the type, carregar() fills m_lotes,
    // atualizar_sugestoes() needs both to list the codes, and aplicar_tipo() then shapes the
    // fields for that type. mudar_modo() settles which block is visible; starting on the
    // operations leaves the charts undrawn until they are asked for.
    preencher(campos_investimento_padrao(m_contas));
    carregar();
    atualizar_sugestoes();
    aplicar_tipo(true);
    mudar_modo(Modo::operacoes);
}

TelaInvestimentos::~TelaInvestimentos() = default;

QWidget* TelaInvestimentos::montar_cabecalho() {
    QFrame* painel = caixa(this, QStringLiteral("painel_carteira"));
    auto* v = new QVBoxLayout(painel);
    v->setContentsMargins(16, 12, 16, 12);
    v->setSpacing(8);

    auto* topo = new QHBoxLayout;
    topo->addWidget(rotulo(painel, QStringLiteral("Carteira de investimentos"), 14, true, COR_DOURADO_CLARO));
    QPushButton* ajuda = botao(
        painel, QStringLiteral("?"), [this] { mostrar_ajuda_investimentos(&m_app); }, cor(COR_AZUL));
    ajuda->setObjectName(QStringLiteral("botao_ajuda_investimentos"));
    ajuda->setToolTip(QStringLiteral("Ajuda de investimentos"));
    topo->addWidget(ajuda);
    topo->addStretch(1);
    v->addLayout(topo);

    // Both rows wrap on a narrow window instead of widening the screen.
    auto* faixa = new QWidget(painel);
    auto* indicadores = new FluxoLayout(faixa, 18, 4);
    m_indicadores = rotulo(faixa, QString(), 10, true, COR_TEXTO);
    m_indicadores->setObjectName(QStringLiteral("texto_indicadores"));
    indicadores->addWidget(m_indicadores);
    indicadores->addWidget(rotulo(faixa,
                                  QStringLiteral("Valores online ficam em cache local. Use informes oficiais para IR."),
                                  9, false, COR_TEXTO_FRACO));
    v->addWidget(faixa);

    auto* barra = new QWidget(painel);
    auto* modos = new FluxoLayout(barra, 8, 8);
    m_botao_operacoes = botao(
        barra, QStringLiteral("Aplicar, resgatar e histórico"), [this] { mudar_modo(Modo::operacoes); },
        cor(COR_DOURADO));
    m_botao_operacoes->setObjectName(QStringLiteral("botao_modo_operacoes"));
    m_botao_graficos = botao(
        barra, QStringLiteral("Gráficos da carteira"), [this] { mudar_modo(Modo::graficos); }, cor(COR_DOURADO));
    m_botao_graficos->setObjectName(QStringLiteral("botao_modo_graficos"));
    modos->addWidget(m_botao_operacoes);
    modos->addWidget(m_botao_graficos);
    // The filter's label and chooser stay together when the bar wraps.
    auto* filtro = new QWidget(barra);
    auto* fh = new QHBoxLayout(filtro);
    fh->setContentsMargins(24, 0, 0, 0);
    fh->setSpacing(8);
    fh->addWidget(rotulo(filtro, QStringLiteral("Filtrar por conta:"), 10, true, COR_TEXTO));
    m_filtro_conta = new QComboBox(filtro);
    m_filtro_conta->setObjectName(QStringLiteral("filtro_conta_investimentos"));
    m_filtro_conta->setFont(fonte(10));
    m_filtro_conta->addItem(TODAS);
    m_filtro_conta->addItems(m_contas);
    m_filtro_conta->setMinimumWidth(260);
    // Connected after the entries are added on purpose: the first entry put into an empty combo
    // becomes the current one and emits this signal, which would run carregar() before the tables
    // and their models exist.
    connect(m_filtro_conta, &QComboBox::currentTextChanged, this, [this] { carregar(); });
    fh->addWidget(m_filtro_conta);
    modos->addWidget(filtro);
    v->addWidget(barra);
    return painel;
}

QWidget* TelaInvestimentos::montar_formulario() {
    QFrame* f = caixa(this, QStringLiteral("caixa_formulario_investimento"));
    auto* v = new QVBoxLayout(f);
    v->setContentsMargins(16, 12, 16, 12);
    v->setSpacing(8);
    v->addWidget(rotulo(f, QStringLiteral("Adicionar / editar investimento"), 12, true, COR_DOURADO_CLARO));

    auto* grade = new QWidget(f);
    m_tipo = combo(grade, QStringLiteral("Tipo"), TIPOS_INVESTIMENTO, 0, 0, 14);
    m_nome = entry(grade, QStringLiteral("Nome"), 0, 1, 16);
    // Editable, so codes outside the suggestions can be typed; seguir_ticker_nome() relies on its
    // line edit to restore the cursor.
    m_ticker = combo(grade, QStringLiteral("Ticker/código"), {}, 0, 2, 14, true);
    m_data = entry(grade, QStringLiteral("Data da aplicação"), 0, 3, 12, true);
    m_quantidade = entry(grade, QStringLiteral("Quantidade/cotas"), 0, 4, 12);
    m_valor = entry(grade, QStringLiteral("Valor aplicado"), 1, 0, 14);
    m_rentabilidade = combo(grade, QStringLiteral("Tipo de rentabilidade"), RENTABILIDADE_TIPOS, 1, 1, 16);
    m_taxa = entry(grade, QStringLiteral("Taxa/percentual"), 1, 2, 12);
    m_vencimento = entry(grade, QStringLiteral("Vencimento"), 1, 3, 12, true);
    m_observacao = entry(grade, QStringLiteral("Observação"), 1, 4, 14);
    m_conta = combo(grade, QStringLiteral("Conta vinculada / origem"), m_contas, 2, 0, 20, true);
    // `grade` gets its layout from the field helpers, so spacing and stretch can be set only once
    // the fields are in it. The equal stretch makes the five columns share the width; the third
    // row holds just the account.
    if (auto* g = qobject_cast<QGridLayout*>(grade->layout())) {
        g->setHorizontalSpacing(14);
        g->setVerticalSpacing(8);
        for (int c = 0; c < 5; ++c) g->setColumnStretch(c, 1);
    }
    const std::pair<QWidget*, const char*> nomes[] = {
        {m_tipo, "campo_tipo"},
        {m_nome, "campo_nome"},
        {m_ticker, "campo_ticker"},
        {m_data, "campo_data"},
        {m_quantidade, "campo_quantidade"},
        {m_valor, "campo_valor"},
        {m_rentabilidade, "campo_rentabilidade"},
        {m_taxa, "campo_taxa"},
        {m_vencimento, "campo_vencimento"},
        {m_observacao, "campo_observacao"},
        {m_conta, "campo_conta"},
    };
    for (const auto& [w, nome] : nomes) {
        w->setObjectName(QLatin1String(nome));
        // The long labels of some types wrap instead of widening their
        // column; the fields keep their height beside a label of two lines.
        if (QLabel* r = rotulo_do_campo(w)) r->setWordWrap(true);
        w->setMinimumHeight(w->sizeHint().height());
        if (QWidget* c = celula_do_campo(w)) c->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    }
    v->addWidget(grade);

    m_dica = rotulo(f, QString(), 9, false, COR_DOURADO_CLARO);
    m_dica->setObjectName(QStringLiteral("dica_investimento"));
    m_dica->setWordWrap(true);
    v->addWidget(m_dica);

    // Suggestions come first because they depend on the type alone and the held lots;
    // aplicar_tipo() then adjusts the values. With no edit in progress !m_editando is true and the
    // form is treated as a new lot; during an edit it is false and the values are treated as those
    // of a stored one.
    connect(m_tipo, &QComboBox::currentTextChanged, this, [this] {
        atualizar_sugestoes();
        aplicar_tipo(!m_editando);
    });
    // The two signals differ: editTextChanged also fires when the program writes the ticker, while
    // textEdited fires only for typing in the name. That is why seguir_ticker_nome() has to check
    // m_escrevendo.
    connect(m_ticker, &QComboBox::editTextChanged, this, [this] { seguir_ticker_nome(true); });
    connect(m_nome, &QLineEdit::textEdited, this, [this] { seguir_ticker_nome(false); });
    return f;
}

QWidget* TelaInvestimentos::montar_acoes() {
    auto* acoes = new QWidget(this);
    auto* g = new GradeFluida(acoes, 5);
    struct Acao {
        const char* texto;
        const char* nome;
        const char* cor;
        std::function<void()> fazer;
    };
    // Buttons enter the grid in this order, so moving a row here moves the button on the screen.
    const Acao lista[] = {
        {"Salvar", "botao_salvar_investimento", COR_VERDE, [this] { salvar(); }},
        {"Aplicar usando saldo da conta", "botao_aplicar_saldo", COR_DOURADO, [this] { abrir_aplicar(); }},
        {"Editar selecionado", "botao_editar_investimento", COR_AZUL, [this] { editar_selecionado(); }},
        {"Cancelar edição", "botao_cancelar_edicao", COR_CINZA, [this] { cancelar_edicao(); }},
        {"Ver histórico do ativo", "botao_historico_ativo", COR_DOURADO, [this] { ver_historico(); }},
        {"Resgatar selecionado", "botao_resgatar", COR_VERDE, [this] { abrir_resgatar(); }},
        {"Buscar Tesouro/Selic/CDI", "botao_buscar_tesouro", COR_DOURADO, [this] { buscar_tesouro_selic_cdi(); }},
        {"Atualizar tudo online", "botao_atualizar_tudo", COR_AZUL, [this] { atualizar_tudo_online(); }},
        {"Excluir selecionado", "botao_excluir_investimento", COR_VERMELHO, [this] { excluir_selecionados(); }},
    };
    std::vector<QPushButton*> botoes;
    // Widest preferred width, known only once every button has been built, hence the second loop.
    // Preferred widths of 90, 210 and 150 would give each button a minimum of 210.
    int largura = 0;
    for (const Acao& a : lista) {
        QPushButton* b = botao(acoes, QString::fromUtf8(a.texto), a.fazer, cor(a.cor));
        b->setObjectName(QLatin1String(a.nome));
        largura = std::max(largura, b->sizeHint().width());
        botoes.push_back(b);
    }
    // One width for all: the rows keep their columns as they wrap.
    for (QPushButton* b : botoes) {
        b->setMinimumWidth(largura);
        g->addWidget(b);
    }
    return acoes;
}

QWidget* TelaInvestimentos::montar_tabelas() {
    auto* bloco = new QWidget(this);
    auto* v = new QVBoxLayout(bloco);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(10);

    using L = LinhaAtivo;
    // Shared by every column made with `col`, so a whole row takes the background of its
    // investment type rather than a single cell.
    const auto fundo = [](const L& l) { return fundo_do_tipo(l.tipo); };
    const auto col = [&](const char* titulo, int largura, std::function<QString(const L&)> texto) {
        return Coluna<L>{QString::fromUtf8(titulo), largura, std::move(texto), {}, fundo};
    };
    // Widths for the program's font: six-figure amounts fit, and the whole
    // row fits a full-screen window beside the table's scroll bar; the
    // headings, bold in the table's style, widen their columns below.
    m_modelo = new ModeloTabela<L>(
        {
            col("", 1, [](const L& l) { return QString::number(l.id_base()); }),
            col("Tipo", 130, [](const L& l) { return l.tipo; }),
            col("Nome", 140, [](const L& l) { return texto_nome_ativo(l); }),
            col("Ticker", 66, [](const L& l) { return l.ticker; }),
            col("Conta", 118, [](const L& l) { return texto_contas_ativo(l); }),
            col("Data aplicação", 118, [](const L& l) { return texto_data_ativo(l); }),
            col("Qtd", 46, [](const L& l) { return texto_quantidade(l.quantidade); }),
            col("Aplicado", 110, [](const L& l) { return dinheiro(l.aplicado); }),
            col("Valor bruto", 110, [](const L& l) { return dinheiro(l.bruto); }),
            col("Valor líquido", 110, [](const L& l) { return dinheiro(l.liquido); }),
            col("Resultado líquido", 134, [](const L& l) { return dinheiro(l.resultado()); }),
            col("Rentab. %", 80,
                [](const L& l) { return texto_percentual(rentabilidade_percentual(l.aplicado, l.liquido)); }),
            col("Taxa contrat./IR", 122, [](const L& l) { return texto_percentual(l.taxa); }),
            col("IR est.", 96, [](const L& l) { return dinheiro(l.ir); }),
            col("IOF est.", 78, [](const L& l) { return dinheiro(l.iof); }),
            col("Vencimento", 96, [](const L& l) { return iso_para_br(l.vencimento); }),
        },
        [](const L& l) { return QVariant(l.id_base()); }, this);
    m_tabela = nova_tabela(bloco, QStringLiteral("tabela_investimentos"), m_modelo);
    // C_ID is position 0, so the id column has to stay first in the list above; putting another
    // column before it would hide that one and show the ids.
    m_tabela->setColumnHidden(C_ID, true);
    // A centred heading wider than its column loses both ends ("esultado
    // líquid"): such a column takes the heading's width.
    QHeaderView* cabecalho = m_tabela->horizontalHeader();
    // The heading's size hint depends on the font the style gives it. Without polishing first, the
    // widths below could be measured before the bold style applies and come out too small.
    cabecalho->ensurePolished();
    // Takes the larger of the planned width and the heading's own. A column planned at 46 with a
    // heading that needs 60 becomes 60, while one planned at 130 with the same heading stays at
    // 130. The hidden id column is skipped.
    for (int c = 0; c < m_modelo->columnCount(); ++c)
        if (!m_tabela->isColumnHidden(c))
            m_tabela->setColumnWidth(c, std::max(m_tabela->columnWidth(c), cabecalho->sectionSizeHint(c)));
    fixar_linhas_visiveis(m_tabela, LINHAS_ATIVOS);
    connect(m_tabela, &QTableView::doubleClicked, this, [this] { editar_selecionado(); });
    definir_acao_apagar(m_tabela, [this] { excluir_selecionados(); });
    v->addWidget(m_tabela);

    m_resumo = rotulo(bloco, QString(), 11, true, COR_DOURADO_CLARO);
    m_resumo->setObjectName(QStringLiteral("resumo_investimentos"));
    m_resumo->setWordWrap(true);
    v->addWidget(m_resumo);

    // Builds a titled frame around a small table and appends it to the block, so the order of the
    // calls is the order on the screen. The frame's name derives from the table's:
    // "tabela_proventos" sits in "caixa_tabela_proventos".
    const auto bloco_tabela = [&](const QString& titulo, const QString& nome, ModeloTabelaBase* modelo) {
        QFrame* f = caixa(bloco, QStringLiteral("caixa_") + nome);
        auto* fv = new QVBoxLayout(f);
        fv->setContentsMargins(16, 10, 16, 14);
        fv->setSpacing(6);
        fv->addWidget(rotulo(f, titulo, 11, true, COR_DOURADO_CLARO));
        QTableView* t = nova_tabela(f, nome, modelo);
        fixar_linhas_visiveis(t, LINHAS_PEQUENAS);
        fv->addWidget(t);
        v->addWidget(f);
    };
    using P = LinhaProvento;
    m_modelo_proventos = new ModeloTabela<P>(
        {
            {QStringLiteral("Ticker"), 90, [](const P& p) { return p.ticker; }},
            {QStringLiteral("Pagamento"), 110, [](const P& p) { return texto_data(p.pagamento); }},
            {QStringLiteral("Valor por cota"), 120, [](const P& p) { return dinheiro(p.valor); }},
            {QStringLiteral("Status"), 180, [](const P& p) { return p.status; }},
            {QStringLiteral("Fonte"), 150, [](const P& p) { return p.fonte; }},
        },
        [](const P& p) { return QVariant(p.id); }, this);
    bloco_tabela(QStringLiteral("Proventos / rendimentos informados pela fonte"), QStringLiteral("tabela_proventos"),
                 m_modelo_proventos);

    using M = LinhaMovimento;
    // The free-text columns pass two empty initialisers to skip the optional members, the
    // background among them, and reach the alignment: long descriptions read better from the left
    // edge.
    m_modelo_movimentos = new ModeloTabela<M>(
        {
            {QStringLiteral("Data/hora"), 135, [](const M& m) { return texto_momento(m.criado_em); }},
            {QStringLiteral("Movimento"), 160, [](const M& m) { return m.tipo; }},
            {QStringLiteral("Ativo/descrição"), 210, [](const M& m) { return m.descricao; }, {}, {}, Qt::AlignLeft},
            {QStringLiteral("Valor líquido"), 110, [](const M& m) { return dinheiro(m.valor); }},
            {QStringLiteral("Origem"), 120, [](const M& m) { return m.origem; }},
            {QStringLiteral("Destino"), 120, [](const M& m) { return m.destino; }},
            {QStringLiteral("Detalhes fiscais/contábeis"),
             520,
             [](const M& m) { return m.observacao; },
             {},
             {},
             Qt::AlignLeft},
        },
        [](const M& m) { return QVariant(m.id); }, this);
    bloco_tabela(QStringLiteral("Resumo rápido de aplicações e resgates"),
                 QStringLiteral("tabela_movimentos_investimentos"), m_modelo_movimentos);
    return bloco;
}

QWidget* TelaInvestimentos::montar_graficos() {
    auto* bloco = new QWidget(this);
    bloco->setObjectName(QStringLiteral("bloco_graficos"));
    // Four side by side and the dividends across the width; two by two on a
    // window too narrow for four, never cut.
    auto* g = new GradeFluida(bloco, 4, true, 8, 10);
    const auto grafico = [&](const char* nome) {
        auto* w = new GraficoWidget(bloco);
        w->setObjectName(QLatin1String(nome));
        w->setFixedHeight(ALTURA_GRAFICO);
        g->addWidget(w);
        return w;
    };
    // The order of these calls is the order in the grid. The dividends chart must stay fifth,
    // after the four that share a row, to get the full width.
    m_grafico_tipo = grafico("grafico_por_tipo");
    m_grafico_renda_fixa = grafico("grafico_renda_fixa");
    m_grafico_bolsa = grafico("grafico_bolsa");
    m_grafico_aplicado = grafico("grafico_aplicado_atual");
    m_grafico_proventos = grafico("grafico_proventos");
    return bloco;
}

// ---------------------------------------------------------------- state

void TelaInvestimentos::mudar_modo(Modo modo) {
    // Stored before anything is drawn, since carregar() reads it to decide whether a reload must
    // also redraw the charts.
    m_modo = modo;
    const bool graficos = modo == Modo::graficos;
    ativar_botao_periodo({m_botao_operacoes, m_botao_graficos}, graficos ? m_botao_graficos : m_botao_operacoes);
    m_bloco_operacoes->setVisible(!graficos);
    m_bloco_graficos->setVisible(graficos);
    // Charts are drawn only when they are on view and out of date, so switching back and forth
    // without a reload costs no new reading. If the reading failed, the flag is still false and
    // the next switch tries again.
    if (graficos && !m_graficos_em_dia) desenhar_graficos();
}

void TelaInvestimentos::carregar() {
    Banco& db = m_app.db();
    // Revaluation comes before the reading so that the lots listed below carry the new values.
    try {
        db.recalcular_investimentos();
    } catch (const Erro&) {
        // A lot that cannot be valued now keeps its last valuation; the
        // table still shows every lot.
    }
    // On a failed reading the list is emptied, so the table, the warning and the suggestions do
    // not go on showing lots from an earlier load.
    if (!tentar(&m_app, [&] { m_lotes = db.listar_investimentos_valorados(); })) m_lotes.clear();
    // The account filter acts only here, on the grouping; m_lotes keeps the lots of all accounts.
    // With three lots, two of them in the chosen account, the table and its summary cover those
    // two, while the warning and the ticker suggestions still look at all three.
    m_modelo->carregar(agrupar_ativos(m_lotes, m_filtro_conta->currentText()));
    m_resumo->setText(texto_resumo_ativos(m_modelo->linhas()));

    const QString aviso = texto_aviso_sem_rentabilidade(m_lotes);
    m_aviso->setText(aviso);
    m_aviso->setVisible(!aviso.isEmpty());
    m_indicadores->setText(texto_indicadores(db.get_indicador(QStringLiteral("selic_anual")),
                                             db.get_indicador(QStringLiteral("cdi_anual")),
                                             db.get_indicador_texto(QStringLiteral("tesouro_selic_taxa"))));
    m_modelo_proventos->carregar(linhas_proventos(db.listar_proventos(LIMITE_PROVENTOS)));
    std::vector<LinhaMovimento> movimentos;
    try {
        movimentos = linhas_movimentos(db.listar_movimentacoes_investimentos(LIMITE_MOVIMENTOS));
    } catch (const Erro&) {
        // A ledger that cannot be read leaves this summary empty; the
        // portfolio above is what the screen is for.
    }
    // Loaded after a failure as well, so the rows of an earlier load do not remain as if they were
    // current.
    m_modelo_movimentos->carregar(std::move(movimentos));
    // Marked out of date first, because desenhar_graficos() sets the flag again only when it
    // succeeds. With the operations on view, drawing waits for mudar_modo().
    m_graficos_em_dia = false;
    if (m_modo == Modo::graficos) desenhar_graficos();
}

// Reads the groups and the dividends from the store, not from the table, so the account filter
// does not narrow the charts.
void TelaInvestimentos::desenhar_graficos() {
    Banco& db = m_app.db();
    std::vector<ResumoInvestimento> grupos;
    ValoresPorConta proventos;
    // Both readings share one attempt: if either fails, no chart is touched, which avoids mixing
    // new figures with old ones, and m_graficos_em_dia keeps its value.
    if (!tentar(&m_app, [&] {
            grupos = db.investimentos_agrupados();
            proventos = db.contas_com_proventos_recebidos();
        }))
        return;
    const GraficosInvestimentos d = dados_graficos_investimentos(grupos, proventos);
    // Drawn at once: on this screen the charts never animate.
    grafico_pizza_animado(m_grafico_tipo, QStringLiteral("Total por tipo"), d.por_tipo, false);
    grafico_pizza_animado(m_grafico_renda_fixa, QStringLiteral("Renda fixa / Tesouro"), d.renda_fixa, false);
    grafico_pizza_animado(m_grafico_bolsa, QStringLiteral("Bolsa / cripto"), d.bolsa, false);
    grafico_barras_animado(m_grafico_aplicado, QStringLiteral("Aplicado x Atual"), d.aplicado_atual);
    grafico_pizza_animado(m_grafico_proventos, QStringLiteral("Proventos disponíveis por conta"), d.proventos, false);
    m_graficos_em_dia = true;
}

// Collects the raw texts, disabled fields included, without checking or converting them.
// ler_formulario() interprets them on saving; ajustar_ao_tipo() and the application dialog's
// starting values use them too.
CamposInvestimento TelaInvestimentos::campos() const {
    CamposInvestimento c;
    c.tipo = m_tipo->currentText();
    c.nome = m_nome->text();
    c.ticker = m_ticker->currentText();
    c.data = m_data->text();
    c.quantidade = m_quantidade->text();
    c.valor = m_valor->text();
    c.rentabilidade_tipo = m_rentabilidade->currentText();
    c.taxa = m_taxa->text();
    c.vencimento = m_vencimento->text();
    c.observacao = m_observacao->text();
    c.conta = m_conta->currentText();
    return c;
}

void TelaInvestimentos::preencher(const CamposInvestimento& c) {
    // Raised while the fields are written one by one, so seguir_ticker_nome() does not react to a
    // half-filled form and rewrite the name or ticker just loaded.
    m_escrevendo = true;
    escrever(m_tipo, c.tipo);
    escrever(m_nome, c.nome);
    escrever(m_ticker, c.ticker);
    escrever(m_data, c.data);
    escrever(m_quantidade, c.quantidade);
    escrever(m_valor, c.valor);
    escrever(m_rentabilidade, c.rentabilidade_tipo);
    escrever(m_taxa, c.taxa);
    escrever(m_vencimento, c.vencimento);
    escrever(m_observacao, c.observacao);
    escrever(m_conta, c.conta);
    m_escrevendo = false;
    // The following of ticker and name starts afresh from the values just written, with its other
    // two members empty. Otherwise what was remembered from the previous lot would influence the
    // first key typed in this one.
    m_seguimento = SeguimentoTickerNome{c.ticker, c.nome, {}, {}};
}

// `novo` is true for a lot being created and false for a stored one under edit; it goes to
// ajustar_ao_tipo(), which may treat the two differently. Labels, enabled fields and the hint come
// from the type's form alone.
void TelaInvestimentos::aplicar_tipo(bool novo) {
    const FormaInvestimento f = forma_do_tipo(m_tipo->currentText());
    rotular(m_tipo, QStringLiteral("Tipo"));
    rotular(m_nome, f.rotulo_nome);
    rotular(m_ticker, f.rotulo_ticker);
    rotular(m_data, QStringLiteral("Data da aplicação"));
    rotular(m_quantidade, f.rotulo_quantidade);
    rotular(m_valor, f.rotulo_valor);
    rotular(m_rentabilidade, f.rotulo_rentabilidade);
    rotular(m_taxa, f.rotulo_taxa);
    rotular(m_vencimento, f.rotulo_vencimento);
    // These fields apply to every type, so they are always enabled; the five below follow the form
    // of the chosen type.
    for (QWidget* w : {static_cast<QWidget*>(m_nome), static_cast<QWidget*>(m_data), static_cast<QWidget*>(m_valor),
                       static_cast<QWidget*>(m_observacao), static_cast<QWidget*>(m_conta)})
        habilitar(w, true);
    habilitar(m_ticker, f.ticker);
    habilitar(m_quantidade, f.quantidade);
    habilitar(m_rentabilidade, f.rentabilidade);
    habilitar(m_taxa, f.taxa);
    habilitar(m_vencimento, f.vencimento);
    const CamposInvestimento atual = campos();
    // The adjustment works on the texts as they stand now, and just four of them are written back:
    // ticker, quantity, kind of return and rate. Name, dates, amount, note and account stay as
    // typed when the type changes.
    const CamposInvestimento ajustado = ajustar_ao_tipo(atual, novo);
    // Writing the ticker can emit editTextChanged, and without the flag that would be followed as
    // if the person had typed it.
    m_escrevendo = true;
    escrever(m_ticker, ajustado.ticker);
    escrever(m_quantidade, ajustado.quantidade);
    escrever(m_rentabilidade, ajustado.rentabilidade_tipo);
    escrever(m_taxa, ajustado.taxa);
    m_escrevendo = false;
    m_dica->setText(f.dica);
}

// Combines the type with the codes of that type already in m_lotes, so it has to run after the
// type changes and also after carregar() brings new lots.
void TelaInvestimentos::atualizar_sugestoes() {
    const QString tipo = m_tipo->currentText();
    trocar_opcoes(m_ticker, sugestoes_ticker(tipo, codigos_do_tipo(m_lotes, tipo)));
}

// `mudou_ticker` tells which side was typed: true for the ticker, false for the name. The current
// texts go into m_seguimento, the rule decides both values, and only a field whose text differs is
// rewritten.
void TelaInvestimentos::seguir_ticker_nome(bool mudou_ticker) {
    if (m_escrevendo) return;
    m_seguimento.ticker = m_ticker->currentText();
    m_seguimento.nome = m_nome->text();
    // The qualifier is needed: inside the class, the plain name would find this method, which
    // hides the free function holding the rule.
    m_seguimento = ourivel::seguir_ticker_nome(m_tipo->currentText(), m_seguimento, mudou_ticker);
    m_escrevendo = true;
    if (m_ticker->currentText() != m_seguimento.ticker) {
        QLineEdit* linha = m_ticker->lineEdit();
        // Writing the text moves the cursor, so its position is restored, limited to the new
        // length. With the cursor at 5 and a new text of four characters, it lands at 4 instead of
        // past the end.
        const int cursor = linha ? linha->cursorPosition() : 0;
        escrever(m_ticker, m_seguimento.ticker);
        if (linha) linha->setCursorPosition(std::min(cursor, static_cast<int>(m_seguimento.ticker.size())));
    }
    if (m_nome->text() != m_seguimento.nome) {
        const int cursor = m_nome->cursorPosition();
        escrever(m_nome, m_seguimento.nome);
        m_nome->setCursorPosition(std::min(cursor, static_cast<int>(m_seguimento.nome.size())));
    }
    m_escrevendo = false;
}

std::optional<LinhaAtivo> TelaInvestimentos::primeira_escolhida_ou_aviso(const QString& aviso) {
    return escolhida(&m_app, m_tabela, *m_modelo, aviso);
}

// Read from the store at each call, so the dialogs offer present accounts and balances rather than
// the names in m_contas. Accounts without money are included; abrir_aplicar() filters them, while
// abrir_resgatar() keeps them.
std::vector<std::pair<QString, double>> TelaInvestimentos::contas_com_saldo() {
    std::vector<std::pair<QString, double>> contas;
    for (const db::Linha& s : m_app.db().listar_saldos())
        contas.emplace_back(s.texto(col_saldos::NOME), s.real(col_saldos::VALOR));
    return contas;
}

// ---------------------------------------------------------------- actions

void TelaInvestimentos::salvar() {
    Banco& db = m_app.db();
    LeituraLote l;
    // Input that cannot be read stops here, before anything is written, and the form keeps what
    // was typed so it can be corrected.
    if (!tentar(&m_app, [&] { l = ler_formulario(campos()); })) return;
    // Set when the title or rate has to be looked up. The lookup uses the name and maturity as
    // typed, and completar_tesouro() merges what was found into the lot; if that fails, nothing is
    // saved and the person can type the rate.
    if (l.buscar_tesouro) {
        ResultadoTaxaTesouro r;
        com_janela_ocupada(&m_app, QStringLiteral("Buscando Tesouro"), 540,
                           QStringLiteral("Buscando título e taxa do Tesouro"),
                           QStringLiteral("Consultando cache/local e internet. Se não encontrar, digite a taxa "
                                          "manualmente."),
                           [&] {
                               r = db.buscar_taxa_tesouro_contratada(l.dados.tipo, l.nome_digitado,
                                                                     l.vencimento_digitado, l.dados.data_aplicacao);
                           });
        if (!tentar(&m_app, [&] { completar_tesouro(l, r.titulo, sem_taxa_tesouro_formulario(), true); })) return;
    }
    // Noted now because cancelar_edicao() clears m_editando before the final message is chosen.
    const bool edicao = m_editando.has_value();
    if (!tentar(&m_app, [&] {
            if (edicao)
                db.atualizar_investimento(*m_editando, l.dados);
            else
                db.adicionar_investimento(l.dados);
        }))
        return;
    // Reached only after a successful write. A failed one returns earlier and leaves the form and
    // the edit as they were, ready for another attempt.
    cancelar_edicao();
    carregar();
    atualizar_sugestoes();
    positivo();
    dialogos().informar(&m_app, QStringLiteral("Pronto"),
                        edicao ? QStringLiteral("Investimento atualizado.") : QStringLiteral("Investimento salvo."));
}

void TelaInvestimentos::editar_selecionado() {
    const std::optional<LinhaAtivo> linha = primeira_escolhida_ou_aviso(QStringLiteral("Selecione um investimento."));
    if (!linha || linha->lotes.empty()) return;
    // A row can group several lots of one asset; editing takes the first of them, not the group.
    const Banco::ImpressaoInvestimento base = linha->lotes.front();
    std::optional<db::Linha> lote;
    if (!tentar(&m_app, [&] { lote = m_app.db().obter_investimento(base.id); })) return;
    // The id alone does not prove that this is the same lot, because ids shift after a deletion.
    // If the row was read as id 7 created at 10:00 and id 7 now belongs to a lot created at 11:30,
    // the creation times differ, the list is reloaded and no edit starts.
    if (!lote || Banco::impressao_investimento(*lote).criado_em != base.criado_em) {
        mostrar_erro(&m_app,
                     QStringLiteral("Essa linha mudou em outra janela. A lista foi recarregada; escolha de novo."));
        carregar();
        return;
    }
    // Set before the fields are filled, since the type's handler looks at m_editando: a type
    // change signalled during the filling must already count as an edit.
    m_editando = base;
    preencher(campos_do_lote(*lote));
    atualizar_sugestoes();
    aplicar_tipo(false);
}

void TelaInvestimentos::cancelar_edicao() {
    // Serves as the general reset of the form too, called after each successful save, application
    // or redemption even when no edit was open. The edit is dropped first so that the defaults are
    // treated as a new lot.
    m_editando.reset();
    preencher(campos_investimento_padrao(m_contas));
    atualizar_sugestoes();
    aplicar_tipo(true);
}

void TelaInvestimentos::excluir_selecionados() {
    const std::vector<LinhaAtivo> linhas = escolhidas(m_tabela, *m_modelo);
    if (linhas.empty()) {
        dialogos().avisar(&m_app, QStringLiteral("Atenção"), QStringLiteral("Selecione um investimento."));
        return;
    }
    // The question counts lots, not rows: two rows grouping three lots and one lot ask about four.
    std::vector<Banco::ImpressaoInvestimento> lotes;
    for (const LinhaAtivo& l : linhas) lotes.insert(lotes.end(), l.lotes.begin(), l.lotes.end());
    if (!dialogos().perguntar(&m_app, QStringLiteral("Confirmar"),
                              pergunta_excluir_lotes(static_cast<int>(lotes.size()))))
        return;
    // Every chosen lot is named by what this screen read before the first
    // one goes, in one change: the renumbering after it cannot shift them.
    // A refusal (a lot changed in another window) reloads the table too.
    tentar(&m_app, [&] { m_app.db().excluir_investimentos(lotes); });
    // Done even when the deletion was refused. An open edit is dropped because its lot may be
    // among those deleted, or its id may have shifted with the renumbering.
    cancelar_edicao();
    carregar();
    atualizar_sugestoes();
}

DialogoHistoricoAtivo* TelaInvestimentos::ver_historico() {
    const std::optional<LinhaAtivo> linha = primeira_escolhida_ou_aviso(QStringLiteral("Selecione um investimento."));
    if (!linha) return nullptr;
    Banco& db = m_app.db();
    const QString ticker = linha->ticker.trimmed();
    std::vector<LinhaHistoricoLote> lotes;
    if (!tentar(&m_app, [&] {
            // Looked up again by type, ticker and name, with no account given, so the history is
            // not narrowed by the filter that shaped the chosen row.
            lotes = linhas_historico_ativo(db, db.aplicacoes_investimento(linha->tipo, ticker, linha->nome));
        }))
        return nullptr;
    // An asset without a ticker is titled by its name. The caller gets nullptr when nothing was
    // chosen or the history could not be read.
    return new DialogoHistoricoAtivo(&m_app, ticker.isEmpty() ? linha->nome : ticker, std::move(lotes));
}

DialogoAplicar* TelaInvestimentos::abrir_aplicar() {
    // The dialog starts from the form's fields and its success clears the form. During an edit,
    // that would copy a stored lot into a new application and discard the changes under way.
    if (m_editando) {
        dialogos().avisar(&m_app, QStringLiteral("Atenção"),
                          QStringLiteral("Para aplicar usando saldo, cancele a edição e lance uma nova aplicação."));
        return nullptr;
    }
    const auto contas = contas_com_saldo_positivo(contas_com_saldo());
    if (contas.empty()) {
        dialogos().avisar(&m_app, QStringLiteral("Atenção"),
                          QStringLiteral("Cadastre saldo disponível em algum banco antes de investir."));
        return nullptr;
    }
    // A copy captured by the suggestion function, so the dialog keeps a steady list of codes even
    // if carregar() replaces m_lotes while it is open.
    const std::vector<InvestimentoValorado> lotes = m_lotes;
    auto* d = new DialogoAplicar(&m_app, campos_aplicacao_iniciais(campos(), contas.front().first), contas,
                                 [lotes](const QString& tipo) { return codigos_do_tipo(lotes, tipo); });
    QPointer<TelaInvestimentos> tela = this;
    // The screen is the receiver, so the connection ends with it: a dialog that outlives the
    // screen cannot call into a destroyed object.
    connect(d, &DialogoAplicar::confirmar, this, [this, d](const LeituraLote& leitura) {
        Banco& db = m_app.db();
        // Working copy, because the signal's reading is constant and the lookup completes it.
        // Another confirmation after a failure starts from a fresh reading.
        LeituraLote l = leitura;
        if (l.buscar_tesouro) {
            ResultadoTaxaTesouro r;
            com_janela_ocupada(d, QStringLiteral("Buscando Tesouro"), 520,
                               QStringLiteral("Buscando título e taxa do Tesouro"),
                               QStringLiteral("Consultando cache/local e internet. Se não encontrar, o app vai pedir "
                                              "a taxa manual."),
                               [&] {
                                   r = db.buscar_taxa_tesouro_contratada(l.dados.tipo, l.nome_digitado,
                                                                         l.vencimento_digitado, l.dados.data_aplicacao);
                               });
            // Errors are reported over the dialog, and returning without concluir() leaves the
            // application unfinished, with nothing written.
            if (!tentar(d, [&] { completar_tesouro(l, r.titulo, sem_taxa_tesouro_aplicacao(), false); })) return;
        }
        AplicacaoComSaldo a;
        a.conta = l.dados.conta_vinculada;
        a.investimento = l.dados;
        // The debit and the new lot go to the store in a single request, so this code never has to
        // undo one when the other fails.
        if (!tentar(d, [&] { db.aplicar_investimento_com_saldo(a); })) return;
        cancelar_edicao();
        carregar();
        atualizar_sugestoes();
        d->concluir(QStringLiteral("Pronto"), QStringLiteral("Aplicação registrada e %1 descontado de %2.")
                                                  .arg(dinheiro(l.dados.valor_aplicado), a.conta));
    });
    return d;
}

DialogoResgatar* TelaInvestimentos::abrir_resgatar() {
    const std::optional<LinhaAtivo> linha =
        primeira_escolhida_ou_aviso(QStringLiteral("Selecione o investimento/ativo que deseja resgatar."));
    if (!linha || linha->lotes.empty()) return nullptr;
    Banco& db = m_app.db();
    const Banco::ImpressaoInvestimento base = linha->lotes.front();
    std::optional<db::Linha> lote;
    if (!tentar(&m_app, [&] { lote = db.obter_investimento(base.id); })) return nullptr;
    if (!lote) {
        mostrar_erro(&m_app, QStringLiteral("Investimento não encontrado."));
        return nullptr;
    }
    // Same identity check as in editing: an id now held by a lot with another creation time must
    // not be redeemed. It comes before the dialog's heading is read, which is looked up by id
    // alone.
    if (Banco::impressao_investimento(*lote).criado_em != base.criado_em) {
        mostrar_erro(&m_app,
                     QStringLiteral("Essa linha mudou em outra janela. A lista foi recarregada; escolha de novo."));
        carregar();
        return nullptr;
    }
    CabecalhoResgate cabecalho;
    if (!tentar(&m_app, [&] { cabecalho = cabecalho_resgate(db, base.id); })) return nullptr;
    QStringList contas;
    // Balances are ignored here: the account receives the money, so one holding zero is as good a
    // destination as any other.
    for (const auto& [nome, saldo] : contas_com_saldo()) contas << nome;
    if (contas.isEmpty()) {
        dialogos().avisar(&m_app, QStringLiteral("Atenção"),
                          QStringLiteral("Cadastre um saldo/banco antes de resgatar o investimento."));
        return nullptr;
    }
    const QString vinculada = lote->texto(col_investimentos::CONTA_VINCULADA).trimmed();
    // Prefers the account linked to the lot, provided it still exists. With accounts A and B, a
    // lot linked to B suggests B; if its link names an account no longer listed, or is blank, the
    // suggestion is A.
    const QString destino = contas.contains(vinculada) ? vinculada : contas.front();
    auto* d = new DialogoResgatar(&m_app, db, base.id, cabecalho, contas, destino);
    connect(d, &DialogoResgatar::confirmar, this, [this, d, base](const PedidoResgate& p) {
        ResultadoResgate r;
        if (!tentar(d, [&] {
                // The imprint taken at opening travels with the request, so the store receives the
                // creation time as well as the id when the person confirms, which may be long
                // after the check above.
                r = m_app.db().resgatar_investimento_fifo(base, p.liquido, p.quantidade, p.destino, p.observacao);
            }))
            return;
        cancelar_edicao();
        carregar();
        atualizar_sugestoes();
        d->concluir(QStringLiteral("Resgate concluído"), texto_resgate_concluido(r));
    });
    return d;
}

// ---------------------------------------------------------------- online

bool TelaInvestimentos::consentir() {
    // Once accepted, the answer is kept for as long as the screen lives. A refusal leaves the
    // member false, so the next online action asks again.
    if (!m_termo_aceito) m_termo_aceito = aceitar_termo_investimentos(m_app);
    return m_termo_aceito;
}

JanelaProgressoOnline* TelaInvestimentos::buscar_tesouro_selic_cdi() {
    return buscar_online(AlcanceOnline::TesouroSelicCdi);
}

JanelaProgressoOnline* TelaInvestimentos::atualizar_tudo_online() {
    return buscar_online(AlcanceOnline::Tudo);
}

JanelaProgressoOnline* TelaInvestimentos::buscar_online(AlcanceOnline alcance) {
    // Consent comes before the request is even prepared; a refusal returns nullptr and no window
    // opens.
    if (!consentir()) return nullptr;
    Banco& db = m_app.db();
    // What to ask and where, read here: the worker sees no store and no settings file.
    PedidoAtualizacaoOnline pedido;
    ServicosMercado servicos;
    if (!tentar(&m_app, [&] {
            pedido = db.pedido_atualizacao_online(alcance);
            servicos = db.servicos_mercado();
        }))
        return nullptr;
    // Shared by the two functions below: the worker fills it and the closing step reads it. Shared
    // ownership keeps it alive whichever function is destroyed first, and there is no lock because
    // the reading comes after the work has ended.
    auto coleta = std::make_shared<ColetaOnline>();
    const QString titulo = alcance == AlcanceOnline::Tudo ? QStringLiteral("Atualizando investimentos online")
                                                          : QStringLiteral("Buscando Tesouro/Selic/CDI");
    return executar_online_em_thread(
        &m_app, this, titulo, [coleta, pedido, servicos] { *coleta = coletar_dados_online(servicos, pedido); },
        [this, coleta, alcance](const QString& erro) { concluir_online(alcance, *coleta, erro); });
}

void TelaInvestimentos::concluir_online(AlcanceOnline alcance, const ColetaOnline& coleta, const QString& erro) {
    // A failure of the collection itself ends here: whatever was gathered before it is not
    // applied, and the tables stay as they are.
    if (!erro.isEmpty()) {
        mostrar_erro(&m_app, erro);
        return;
    }
    ResultadoAtualizacaoOnline r;
    // One transaction: a failure half-way leaves the file as it was.
    const bool ok = tentar(&m_app, [&] { r = m_app.db().aplicar_atualizacao_online(coleta, alcance); });
    if (!ok) return;
    // No cancelar_edicao() here, unlike after the other changes: an edit in progress survives the
    // update, while the values in the table and the suggestions are refreshed.
    carregar();
    atualizar_sugestoes();
    // The full update reports its whole result in one informative message, whether or not r.erros
    // has entries. The narrower search turns any entry there into an error message, although what
    // was applied has already been saved and shown.
    if (alcance == AlcanceOnline::Tudo) {
        dialogos().informar(&m_app, QStringLiteral("Atualização online"), texto_conclusao_tudo(r));
    } else if (!r.erros.isEmpty()) {
        mostrar_erro(&m_app, texto_conclusao_tesouro(r));
    } else {
        dialogos().informar(&m_app, QStringLiteral("Tesouro/Selic/CDI"), texto_conclusao_tesouro(r));
    }
}

}  // namespace ourivel
