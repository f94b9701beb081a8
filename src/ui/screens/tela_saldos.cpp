/*
 * Builds the accounts screen and puts it in the main window's content area. The constructor reads
 * the accounts once and feeds the same rows to the payment banner and the table, then adds the
 * column filter, the total that follows that filter, and a short ledger history. Buttons, double
 * click, Enter and Delete lead to the same few actions, which take the table's selection and pass
 * an account's id or name to a dialog or to the store. A successful deletion does not patch the
 * table: mostrar_saldos clears the area and builds a new screen from a fresh read.
 */
#include "ui/screens/tela_saldos.h"

#include "common/valores.h"
#include "ui/construtores.h"
#include "ui/estilo.h"
#include "ui/ourivel_app.h"
#include "ui/screens/dialogo_detalhes_conta.h"
#include "ui/screens/dialogo_investir_saldo.h"
#include "ui/screens/dialogo_saldo.h"
#include "ui/screens/dialogo_transferencia.h"
#include "ui/screens/filtro_colunas.h"
#include "ui/screens/fluxo_layout.h"
#include "ui/screens/rolagem_tela.h"
#include "ui/screens/tecla_enter.h"
#include "ui/servicos.h"
#include "ui/teclado.h"

#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace ourivel {

namespace {

constexpr int LINHAS_CONTAS = 9;
constexpr int LINHAS_HISTORICO = 5;
constexpr int MOVIMENTOS_NO_HISTORICO = 35;
// Row height in pixels assumed by fixar_linhas_visiveis. It has to agree with the height the
// tables really give their rows, or the promised number of rows will not fit exactly.
constexpr int ALTURA_LINHA = 31;

// A wrapped label shown whole up to `linhas` lines, scrolling beyond: its
// height follows the width it gets.
class AlturaDoTexto final : public QScrollArea {
public:
    // Starts one line high, because the width is not known yet; the first resize event then sets
    // the real height. The label must already wrap words, since heightForWidth gives no wrapped
    // height otherwise.
    AlturaDoTexto(QWidget* pai, QLabel* texto, int linhas) : QScrollArea(pai), m_texto(texto), m_linhas(linhas) {
        setWidgetResizable(true);
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setWidget(texto);
        viewport()->setAutoFillBackground(false);
        // This has to follow setWidget, which turns the label's background filling on. With both
        // fills off, the banner's own background shows through.
        texto->setAutoFillBackground(false);
        setFixedHeight(QFontMetrics(texto->font()).lineSpacing() + 2);
    }

protected:
    void resizeEvent(QResizeEvent* e) override {
        QScrollArea::resizeEvent(e);
        const int linha = QFontMetrics(m_texto->font()).lineSpacing();
        // The wrapped text's height is capped at m_linhas lines, plus two spare pixels. With 16 px
        // lines and a limit of 3, a text wrapping to 2 lines gets 32 + 2 = 34, and one wrapping to
        // 5 lines gets 48 + 2 = 50 and scrolls.
        const int preciso = m_texto->heightForWidth(viewport()->width());
        // The same width gives the same height: no resize loop.
        setFixedHeight(std::min(preciso, m_linhas * linha) + 2);
    }

private:
    QLabel* m_texto;
    int m_linhas;
};

// The columns of the accounts table, in order; the filter reads them by index.
enum ColunaSaldos { C_ID, C_TITULAR, C_BANCO, C_NOME, C_TIPO, C_VALOR };

}  // namespace

void fixar_linhas_visiveis(QTableView* tabela, int linhas) {
    // The header's size hint is used because its actual height is not settled before the table is
    // laid out. For 9 rows the body takes 9 * 31 = 279 px, to which the heading and the top and
    // bottom frame are added.
    const int cabecalho = tabela->horizontalHeader()->sizeHint().height();
    tabela->setFixedHeight(cabecalho + linhas * ALTURA_LINHA + 2 * tabela->frameWidth());
}

// The caller passes the parent that is to own the model and keeps only a raw pointer. Only the
// date and the amount are formatted; the other columns show the row's text as it stands. The last
// function gives each row's id.
ModeloTabela<LinhaMovimento>* novo_modelo_movimentos(QObject* pai) {
    return new ModeloTabela<LinhaMovimento>(
        {
            {QStringLiteral("Data/hora"), 140, [](const LinhaMovimento& m) { return texto_momento(m.criado_em); }},
            {QStringLiteral("Tipo"), 190, [](const LinhaMovimento& m) { return m.tipo; }},
            {QStringLiteral("Descrição"),
             330,
             [](const LinhaMovimento& m) { return m.descricao; },
             {},
             {},
             Qt::AlignLeft},
            {QStringLiteral("Valor"),
             130,
             [](const LinhaMovimento& m) { return dinheiro(m.valor); },
             {},
             {},
             Qt::AlignRight},
            {QStringLiteral("Origem"), 190, [](const LinhaMovimento& m) { return m.origem; }, {}, {}, Qt::AlignLeft},
            {QStringLiteral("Destino"), 190, [](const LinhaMovimento& m) { return m.destino; }, {}, {}, Qt::AlignLeft},
            {QStringLiteral("Detalhes"),
             260,
             [](const LinhaMovimento& m) { return m.observacao; },
             {},
             {},
             Qt::AlignLeft},
        },
        [](const LinhaMovimento& m) { return QVariant(m.id); }, pai);
}

TelaSaldos::TelaSaldos(OurivelApp& app, QWidget* pai) : QWidget(pai), m_app(app) {
    setObjectName(QStringLiteral("tela_saldos"));
    QVBoxLayout* v = corpo_rolavel(this, QStringLiteral("miolo_saldos"));
    v->setSpacing(12);
    v->addWidget(montar_barra());

    // One read serves both the banner and the table, so the two cannot disagree about the
    // accounts.
    const std::vector<LinhaSaldo> contas = linhas_saldos(m_app.db().listar_saldos());
    if (QWidget* banner = montar_banner(contas)) v->addWidget(banner);

    // The order of these columns must match ColunaSaldos: the filter and the resize handling
    // address them by index. A column inserted before "Conta interna", for instance, would shift
    // C_NOME away from 3 unless the enum changes too.
    m_modelo = new ModeloTabela<LinhaSaldo>(
        {
            {QStringLiteral("ID"), 55, [](const LinhaSaldo& s) { return QString::number(s.id); }},
            {QStringLiteral("Usuário da conta"),
             190,
             [](const LinhaSaldo& s) { return s.titular; },
             {},
             {},
             Qt::AlignLeft},
            {QStringLiteral("Banco"),
             210,
             [](const LinhaSaldo& s) { return banco_mostrado(s); },
             {},
             {},
             Qt::AlignLeft},
            {QStringLiteral("Conta interna"), 240, [](const LinhaSaldo& s) { return s.nome; }, {}, {}, Qt::AlignLeft},
            {QStringLiteral("Tipo"), 160, [](const LinhaSaldo& s) { return s.tipo; }},
            {QStringLiteral("Valor"),
             140,
             [](const LinhaSaldo& s) { return dinheiro(s.valor); },
             {},
             {},
             Qt::AlignRight},
        },
        [](const LinhaSaldo& s) { return QVariant(s.id); }, this);
    m_modelo->carregar(contas);
    m_tabela = nova_tabela(this, QStringLiteral("tabela_saldos"), m_modelo);
    m_filtro = instalar_filtro_colunas(m_tabela, {
                                                     {C_TITULAR, QStringLiteral("Usuário da conta")},
                                                     {C_BANCO, QStringLiteral("Banco")},
                                                     {C_NOME, QStringLiteral("Conta interna")},
                                                     {C_TIPO, QStringLiteral("Tipo")},
                                                 });
    fixar_linhas_visiveis(m_tabela, LINHAS_CONTAS);
    // The account names take the spare width, so type and amount stay side by
    // side; narrower than the columns' widths, the table scrolls sideways
    // instead of squeezing the names away.
    m_tabela->horizontalHeader()->setStretchLastSection(false);
    // The viewport is watched rather than the table because its width is what the columns really
    // have, without the frame and the vertical scroll bar. The model and the table must both exist
    // by now, as eventFilter reads them.
    m_tabela->viewport()->installEventFilter(this);
    v->addWidget(m_tabela);

    m_total = rotulo(this, QString(), 11, true, COR_DOURADO_CLARO);
    m_total->setObjectName(QStringLiteral("total_visiveis"));
    v->addWidget(m_total);
    // The total is recomputed on each filter change; the direct call that follows fills the label
    // for the first time, before a change has been signalled.
    connect(m_filtro, &FiltroColunas::filtro_alterado, this, [this] { atualizar_total(); });
    atualizar_total();

    v->addWidget(montar_historico());
    v->addStretch(1);

    connect(m_tabela, &QTableView::doubleClicked, this, [this] { ver_detalhes_selecionado(); });
    ao_pressionar_enter(m_tabela, [this] { ver_detalhes_selecionado(); });
    definir_acao_apagar(m_tabela, [this] { excluir_selecionados(); });
}

TelaSaldos::~TelaSaldos() = default;

// Switches the name column between taking the spare width and keeping its own. The declared widths
// add up to 55 + 190 + 210 + 240 + 160 + 140 = 995, so a viewport of 995 px or more stretches the
// column and one of 994 px does not. The event is only observed and still reaches the table.
bool TelaSaldos::eventFilter(QObject* obj, QEvent* e) {
    if (m_tabela && obj == m_tabela->viewport() && e->type() == QEvent::Resize) {
        int larguras = 0;
        for (const ColunaTabela& c : m_modelo->colunas()) larguras += c.largura;
        QHeaderView* h = m_tabela->horizontalHeader();
        const bool esticar = static_cast<QResizeEvent*>(e)->size().width() >= larguras;
        h->setSectionResizeMode(C_NOME, esticar ? QHeaderView::Stretch : QHeaderView::Interactive);
        // Leaving stretch mode keeps the last stretched width, so the column is put back to its
        // declared 240 px explicitly.
        if (!esticar) h->resizeSection(C_NOME, m_modelo->colunas()[C_NOME].largura);
    }
    return QWidget::eventFilter(obj, e);
}

// The table of actions keeps each button's text, objectName, colour and handler together; a new
// button is one more entry. The handlers run on a click, after the constructor has finished, so
// they may use m_tabela and m_modelo although the bar is built before them.
QWidget* TelaSaldos::montar_barra() {
    auto* barra = new QWidget(this);
    auto* h = new FluxoLayout(barra);
    struct Acao {
        const char* texto;
        const char* nome;
        const char* cor;
        std::function<void()> fazer;
    };
    const Acao acoes[] = {
        {"+ Adicionar conta/saldo", "botao_adicionar_saldo", COR_VERDE, [this] { popup_saldo(m_app); }},
        {"Sacar/Transferir saldo", "botao_transferir_saldo", COR_DOURADO,
         [this] { popup_sacar_transferir_saldo(m_app); }},
        {"Ver detalhes da conta", "botao_detalhes_conta", COR_AZUL, [this] { ver_detalhes_selecionado(); }},
        {"Editar conta/saldo", "botao_editar_saldo", COR_AZUL, [this] { editar_selecionado(); }},
        {"Investir saldo selecionado", "botao_investir_saldo_selecionado", COR_DOURADO,
         [this] {
             // An empty selection does not stop this action: an empty account name is passed on
             // instead. With several accounts chosen, only the first one's name is used.
             const std::vector<LinhaSaldo> contas = escolhidas(m_tabela, *m_modelo);
             investir_saldo_selecionado(m_app, contas.empty() ? QString() : contas.front().nome);
         }},
        {"Excluir selecionado", "botao_excluir_saldo", COR_VERMELHO, [this] { excluir_selecionados(); }},
    };
    for (const Acao& a : acoes) {
        QPushButton* b = botao(barra, QString::fromUtf8(a.texto), a.fazer, QLatin1String(a.cor));
        b->setObjectName(QLatin1String(a.nome));
        h->addWidget(b);
    }
    return barra;
}

// Returns null when there is no text to show, and the constructor then adds nothing to the layout,
// so no empty frame takes up space.
QWidget* TelaSaldos::montar_banner(const std::vector<LinhaSaldo>& contas) {
    const QString texto = texto_banner_pagamentos(contas);
    if (texto.isEmpty()) return nullptr;
    auto* banner = new QFrame(this);
    banner->setObjectName(QStringLiteral("banner_pagamentos"));
    banner->setProperty(PROP_PAPEL, QStringLiteral("bloco"));
    auto* h = new QHBoxLayout(banner);
    h->setContentsMargins(14, 8, 14, 8);
    h->setSpacing(10);
    // A drawn calendar: no installed font has the calendar emoji.
    auto* icone = new QLabel(banner);
    icone->setPixmap(icone_calendario(18).pixmap(18, 18));
    h->addWidget(icone, 0, Qt::AlignVCenter);
    QLabel* t = rotulo(banner, texto, 10, true, COR_DOURADO_CLARO);
    t->setObjectName(QStringLiteral("texto_banner_pagamentos"));
    t->setWordWrap(true);
    t->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // A household with many schedules gets three lines that scroll, not a
    // wall of text pushing the accounts down.
    auto* rolagem = new AlturaDoTexto(banner, t, 3);
    rolagem->setObjectName(QStringLiteral("rolagem_banner_pagamentos"));
    // The stretch factor gives the text all the width the icon leaves, and that width decides how
    // many lines it wraps to.
    h->addWidget(rolagem, 1);
    return banner;
}

QWidget* TelaSaldos::montar_historico() {
    auto* caixa = new QFrame(this);
    caixa->setObjectName(QStringLiteral("caixa_historico_saldos"));
    caixa->setProperty(PROP_PAPEL, QStringLiteral("caixa"));
    auto* v = new QVBoxLayout(caixa);
    v->setContentsMargins(16, 12, 16, 16);
    v->setSpacing(8);
    v->addWidget(rotulo(caixa, QStringLiteral("Histórico do banco: aplicações, resgates e movimentações"), 11, true,
                        COR_DOURADO_CLARO));
    ModeloTabela<LinhaMovimento>* modelo = novo_modelo_movimentos(caixa);
    // Only Erro is absorbed here; another exception type would still leave the constructor. The
    // table is built either way, so the layout is the same with or without entries.
    try {
        modelo->carregar(linhas_movimentos(m_app.db().listar_movimentacoes(MOVIMENTOS_NO_HISTORICO)));
    } catch (const Erro&) {
        // A history that cannot be read stays empty; the accounts above are
        // what the screen is for.
    }
    QTableView* tabela = nova_tabela(caixa, QStringLiteral("tabela_movimentacoes"), modelo);
    fixar_linhas_visiveis(tabela, LINHAS_HISTORICO);
    v->addWidget(tabela);
    return caixa;
}

// Sums only the rows the filter leaves visible; their numbers are used directly as model rows.
// With three accounts of which 500.00 and 250.50 are visible, the text is made from 750.50, 2
// visible and 3 in total. With none visible the sum stays 0.
void TelaSaldos::atualizar_total() {
    double soma = 0;
    const std::vector<int> visiveis = m_filtro->linhas_visiveis();
    for (int r : visiveis) soma += m_modelo->linha(r).valor;
    m_total->setText(texto_total_visiveis(soma, static_cast<int>(visiveis.size()), m_modelo->rowCount()));
}

std::optional<LinhaSaldo> TelaSaldos::primeira_escolhida_ou_aviso(const QString& aviso) {
    return escolhida(&m_app, m_tabela, *m_modelo, aviso);
}

void TelaSaldos::editar_selecionado() {
    // Editing identifies the account by id, while the details dialog is given its name. Without a
    // usable choice the optional is empty and no dialog opens.
    if (const auto conta = primeira_escolhida_ou_aviso(QStringLiteral("Selecione uma conta/saldo.")))
        popup_saldo(m_app, {}, conta->id);
}

void TelaSaldos::ver_detalhes_selecionado() {
    if (const auto conta = primeira_escolhida_ou_aviso(QStringLiteral("Selecione uma conta para ver os detalhes.")))
        popup_detalhes_conta(m_app, conta->nome);
}

void TelaSaldos::excluir_selecionados() {
    // The chosen rows are copied before the question is asked, so the accounts deleted are exactly
    // those it counted.
    const std::vector<LinhaSaldo> contas = escolhidas(m_tabela, *m_modelo);
    if (contas.empty()) {
        dialogos().avisar(&m_app, QStringLiteral("Atenção"), QStringLiteral("Selecione um ou mais saldos."));
        return;
    }
    if (!dialogos().perguntar(&m_app, QStringLiteral("Confirmar"),
                              pergunta_excluir_saldos(static_cast<int>(contas.size()))))
        return;
    std::vector<qint64> ids;
    for (const LinhaSaldo& c : contas) ids.push_back(c.id);
    // The application is held in a local reference because mostrar_saldos clears the area this
    // screen lives in; no member may be touched after that call. When tentar returns false the
    // screen is not rebuilt and stays as it was.
    OurivelApp& app = m_app;
    if (tentar(&app, [&] { app.db().excluir_saldos(ids); })) mostrar_saldos(app);
}

void mostrar_saldos(OurivelApp& app) {
    app.set_menu(QStringLiteral("Saldos"));
    // The clearing must come before the header and the new screen are added, or it would take them
    // away as well. The filter and selection of the previous screen do not survive it.
    app.limpar();
    app.titulo(QStringLiteral("Contas e saldos"), QStringLiteral("Contas por usuário, banco e saldo disponível."));
    app.layout_conteudo()->addWidget(new TelaSaldos(app, app.conteudo()), 1);
}

}  // namespace ourivel
