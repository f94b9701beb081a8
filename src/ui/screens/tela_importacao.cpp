/*
 * Imports statement and card bill files in steps: choose, analyse, check, confirm and, if wanted,
 * undo. analisar fills m_analise from m_arquivos, and mostrar_analise draws the table, the
 * warnings, the card panel and the account panel from it. confirmar checks the person's choices,
 * asks, and hands that same m_analise to the write. The ids it gets back stay in m_importacao_ids
 * for desfazer_ultima, while the history table offers undoing and deleting for a selected import.
 * The footer follows this path: confirming needs new records, undoing needs a finished write.
 */
#include "ui/screens/tela_importacao.h"

#include "common/valores.h"
#include "ui/construtores.h"
#include "ui/estilo.h"
#include "ui/ourivel_app.h"
#include "ui/screens/dialogo_cartao.h"
#include "ui/screens/dialogo_planilha_ourivel.h"
#include "ui/screens/dialogo_saldo.h"
#include "ui/screens/importacao_cartoes.h"
#include "ui/servicos.h"
#include "ui/teclado.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace ourivel {

namespace {

constexpr int ALTURA_TABELA_LANCAMENTOS = 320;
constexpr int LINHAS_HISTORICO = 4;
constexpr int ALTURA_LINHA = 31;
constexpr int LARGURA_AVISOS = 1100;

const QString TITULO_DESFAZER = QStringLiteral("Desfazer importação");

// The history's table shows its four rows whole, with room for a horizontal bar.
void fixar_linhas_visiveis(QTableView* tabela, int linhas) {
    const int cabecalho = tabela->horizontalHeader()->sizeHint().height();
    // For the four history rows this is 4 x 31 = 124 pixels, plus the heading, the frame on both
    // sides and 14 for the bar. ALTURA_LINHA is a constant, not read from the view, so it has to
    // match the rows' real height.
    tabela->setFixedHeight(cabecalho + linhas * ALTURA_LINHA + 2 * tabela->frameWidth() + 14);
}

// The columns keep the screen's widths unless a heading, or one of the fixed
// texts a column shows, would not show whole in the substitute font (DejaVu
// Sans is wider than Segoe UI).
void alargar_para_caber(QTableView* tabela, int coluna, const QStringList& textos = {}) {
    QHeaderView* cabecalho = tabela->horizontalHeader();
    const QString titulo = tabela->model()->headerData(coluna, Qt::Horizontal).toString();
    // Keeps the widest of the bold heading plus 24 pixels and each text plus 20. A heading of 70
    // and a text of 180 give max(94, 200) = 200, so a column of 190 grows to 200 and one of 260
    // stays as it is. The table must already have its model, which supplies the heading.
    int largura = QFontMetrics(fonte(10, true)).horizontalAdvance(titulo) + 24;
    for (const QString& t : textos) largura = std::max(largura, QFontMetrics(fonte(10)).horizontalAdvance(t) + 20);
    if (largura > cabecalho->sectionSize(coluna)) cabecalho->resizeSection(coluna, largura);
}

QFrame* caixa(QWidget* pai, const QString& nome, const QString& titulo) {
    auto* c = new QFrame(pai);
    c->setObjectName(nome);
    c->setProperty(PROP_PAPEL, QStringLiteral("caixa"));
    auto* v = new QVBoxLayout(c);
    v->setContentsMargins(16, 12, 16, 14);
    v->setSpacing(8);
    v->addWidget(rotulo(c, titulo, 11, true, COR_DOURADO_CLARO));
    return c;
}

// A long analysis (a file at the 50,000-row limit) takes a few seconds; the
// pointer says so.
class CursorDeEspera {
public:
    // Qt keeps override cursors on a stack, so each set needs exactly one restore. Doing it in the
    // destructor covers early returns and exceptions too; a missed restore would leave the whole
    // application with the wait pointer.
    CursorDeEspera() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~CursorDeEspera() { QApplication::restoreOverrideCursor(); }
    CursorDeEspera(const CursorDeEspera&) = delete;
    CursorDeEspera& operator=(const CursorDeEspera&) = delete;
};

}  // namespace

TelaImportacao::TelaImportacao(OurivelApp& app, QWidget* pai) : QWidget(pai), m_app(app) {
    setObjectName(QStringLiteral("tela_importacao"));
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(10);
    v->addWidget(montar_topo());

    auto* rolagem = new QScrollArea(this);
    rolagem->setObjectName(QStringLiteral("rolagem_importacao"));
    rolagem->setWidgetResizable(true);
    rolagem->setFrameShape(QFrame::NoFrame);
    auto* miolo = new QWidget(rolagem);
    miolo->setProperty(PROP_PAPEL, QStringLiteral("transparente"));
    auto* mv = new QVBoxLayout(miolo);
    mv->setContentsMargins(0, 0, 14, 6);
    mv->setSpacing(10);

    m_resumo = rotulo(miolo, QStringLiteral("Escolha um arquivo para começar."), 11, true, COR_TEXTO);
    m_resumo->setObjectName(QStringLiteral("resumo_importacao"));
    m_resumo->setWordWrap(true);
    mv->addWidget(m_resumo);
    // In a row of its own with a stretch beside it: a vertical layout would
    // ask the wrapped text's height for the whole width, not for the 1,100
    // pixels it wraps at, and the table below would then cover its last lines.
    auto* faixa_avisos = new QWidget(miolo);
    faixa_avisos->setProperty(PROP_PAPEL, QStringLiteral("transparente"));
    auto* ha = new QHBoxLayout(faixa_avisos);
    ha->setContentsMargins(0, 0, 0, 0);
    m_avisos = rotulo(faixa_avisos, QString(), 10, false, COR_AMARELO);
    m_avisos->setObjectName(QStringLiteral("avisos_importacao"));
    m_avisos->setWordWrap(true);
    m_avisos->setMaximumWidth(LARGURA_AVISOS);
    ha->addWidget(m_avisos, 1);
    ha->addStretch(0);
    m_avisos->hide();
    mv->addWidget(faixa_avisos);

    // Records already imported are shown, in grey, and left out.
    const auto cinza = [](const LinhaLancamento& l) {
        return l.ignorado ? QColor(QLatin1String(COR_LANCAMENTO_IGNORADO)) : QColor();
    };
    using Texto = std::function<QString(const LinhaLancamento&)>;
    const auto coluna = [&](const char* titulo, int largura, Texto texto, Qt::Alignment alinhamento = Qt::AlignCenter) {
        return Coluna<LinhaLancamento>{QString::fromUtf8(titulo), largura, std::move(texto), cinza, {}, alinhamento};
    };
    m_modelo = new ModeloTabela<LinhaLancamento>(
        {
            coluna("Data", 90, [](const LinhaLancamento& l) { return l.data; }),
            coluna(
                "Descrição", 260, [](const LinhaLancamento& l) { return l.descricao; },
                Qt::AlignLeft | Qt::AlignVCenter),
            coluna("Valor", 100, [](const LinhaLancamento& l) { return l.valor; }),
            coluna("Cartão", 90, [](const LinhaLancamento& l) { return l.cartao; }),
            coluna("Parcela", 80, [](const LinhaLancamento& l) { return l.parcela; }),
            coluna("Tipo", 150, [](const LinhaLancamento& l) { return l.tipo; }),
            coluna("Status", 190, [](const LinhaLancamento& l) { return l.status; }),
        },
        {}, this);
    m_tabela = nova_tabela(miolo, QStringLiteral("tabela_lancamentos"), m_modelo);
    m_tabela->setFixedHeight(ALTURA_TABELA_LANCAMENTOS);
    // 5 and 6 are positions in the list above, counted from 0: "Tipo" and "Status". A column added
    // before them moves these numbers. Measuring the fixed texts here sets the widths before any
    // file is read.
    alargar_para_caber(m_tabela, 5, {QStringLiteral("Despesa"), QStringLiteral("Pagamento/Movimentação")});
    alargar_para_caber(m_tabela, 6, {QStringLiteral("Já está em outro arquivo escolhido (será ignorado)")});
    m_tabela->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    mv->addWidget(m_tabela);

    // The panel is handed the store and this function, not the main window: it asks for the card
    // dialog through the function, which passes the panel's salvo callback on to that dialog.
    m_cartoes = new PainelCartoesImportacao(
        m_app.db(),
        [this](const QString& nome, const QString& digitos, std::function<void(const QString&, const QString&)> salvo) {
            abrir_dialogo_cartao(nome, digitos, std::move(salvo));
        },
        miolo);
    mv->addWidget(m_cartoes);
    mv->addWidget(montar_extrato(miolo));
    mv->addWidget(montar_historico(miolo));
    mv->addStretch(1);
    rolagem->setWidget(miolo);
    // The content area's background picture shows through.
    rolagem->viewport()->setAutoFillBackground(false);
    v->addWidget(rolagem, 1);
    v->addWidget(montar_rodape());

    connect(m_cartoes, &PainelCartoesImportacao::conta_do_cartao_criado, this, [this](const QString& conta) {
        // Offers the account of the new card for the statement too, but only into an empty field,
        // so an account the person already chose or typed is not overwritten.
        if (m_conta->currentText().trimmed().isEmpty()) m_conta->setEditText(conta);
    });
    recarregar_historico();
}

TelaImportacao::~TelaImportacao() = default;

QWidget* TelaImportacao::montar_topo() {
    auto* topo = new QWidget(this);
    topo->setProperty(PROP_PAPEL, QStringLiteral("transparente"));
    auto* h = new QHBoxLayout(topo);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(12);
    QPushButton* escolher = botao(
        topo, QStringLiteral("Escolher arquivo(s)"), [this] { escolher_arquivos(); }, COR_DOURADO);
    escolher->setObjectName(QStringLiteral("botao_escolher_arquivos"));
    h->addWidget(escolher);
    m_rotulo_arquivos = rotulo(topo, texto_arquivos_escolhidos({}), 10, true, COR_TEXTO);
    m_rotulo_arquivos->setObjectName(QStringLiteral("rotulo_arquivos"));
    h->addWidget(m_rotulo_arquivos);
    // The hint takes the room left and wraps in it, so that on the smallest
    // window the chosen files' label and the workbook button stay whole.
    QLabel* dica = rotulo(topo, QStringLiteral("O formato é reconhecido sozinho (CSV ou Excel, de qualquer banco)."), 9,
                          false, COR_TEXTO_FRACO);
    dica->setWordWrap(true);
    h->addWidget(dica, 1);
    QPushButton* planilha = botao(
        topo, QStringLiteral("Importar planilha Ourivel (.xlsx)"), [this] { popup_importar_planilha_ourivel(m_app); },
        COR_AZUL);
    planilha->setObjectName(QStringLiteral("botao_planilha_ourivel"));
    h->addWidget(planilha);
    return topo;
}

QWidget* TelaImportacao::montar_extrato(QWidget* pai) {
    m_extrato = caixa(pai, QStringLiteral("painel_extrato"), QStringLiteral("Conta deste extrato"));
    auto* linha = new QWidget(m_extrato);
    linha->setProperty(PROP_PAPEL, QStringLiteral("transparente"));
    auto* h = new QHBoxLayout(linha);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(10);
    h->addWidget(rotulo(linha, QStringLiteral("De qual conta é este extrato:"), 10, false, COR_TEXTO_FRACO));
    m_conta = new QComboBox(linha);
    m_conta->setObjectName(QStringLiteral("conta_extrato"));
    m_conta->setFont(fonte(10));
    // Editable so that a name can be typed instead of picked; confirmar then asks the store which
    // account the text means. NoInsert keeps typed text out of the list, which holds only names
    // the store returned.
    m_conta->setEditable(true);
    m_conta->setInsertPolicy(QComboBox::NoInsert);
    m_conta->setMinimumWidth(QFontMetrics(m_conta->font()).averageCharWidth() * 30 + 16);
    h->addWidget(m_conta);
    QPushButton* criar = botao(
        linha, QStringLiteral("+ Criar conta"), [this] { criar_conta(); }, COR_VERDE);
    criar->setObjectName(QStringLiteral("botao_criar_conta_extrato"));
    h->addWidget(criar);
    h->addStretch(1);
    m_extrato->layout()->addWidget(linha);

    m_variacao = rotulo(m_extrato, QString(), 10, false, COR_TEXTO);
    m_variacao->setObjectName(QStringLiteral("variacao_extrato"));
    m_extrato->layout()->addWidget(m_variacao);
    m_atualizar_saldo = new QCheckBox(
        QStringLiteral("Atualizar o saldo dessa conta ao confirmar (soma a variação acima ao saldo atual)"), m_extrato);
    m_atualizar_saldo->setObjectName(QStringLiteral("check_atualizar_saldo"));
    // Set once here and left alone by later analyses, so a person who clears it keeps it cleared
    // until the screen is opened again.
    m_atualizar_saldo->setChecked(true);
    m_extrato->layout()->addWidget(m_atualizar_saldo);
    recarregar_contas();
    m_extrato->hide();
    return m_extrato;
}

QWidget* TelaImportacao::montar_historico(QWidget* pai) {
    QFrame* c = caixa(pai, QStringLiteral("caixa_importacoes"), QStringLiteral("Importações anteriores"));
    const auto numero = [](qint64 n) { return QString::number(n); };
    m_modelo_historico = new ModeloTabela<LinhaHistoricoImportacao>(
        {
            {QStringLiteral("Quando"), 140, [](const LinhaHistoricoImportacao& h) { return h.quando; }},
            {QStringLiteral("Formato do arquivo"), 140, [](const LinhaHistoricoImportacao& h) { return h.formato; }},
            {QStringLiteral("Arquivo"), 220, [](const LinhaHistoricoImportacao& h) { return h.arquivo; }},
            {QStringLiteral("Despesas"), 80, [=](const LinhaHistoricoImportacao& h) { return numero(h.despesas); }},
            {QStringLiteral("Movimentações"), 110,
             [=](const LinhaHistoricoImportacao& h) { return numero(h.movimentacoes); }},
            {QStringLiteral("Status"), 120,
             [](const LinhaHistoricoImportacao& h) {
                 return h.desfeita ? QStringLiteral("Desfeita") : QStringLiteral("Ativa");
             }},
        },
        [](const LinhaHistoricoImportacao& h) { return QVariant(h.id); }, c);
    m_historico = nova_tabela(c, QStringLiteral("tabela_importacoes"), m_modelo_historico);
    for (int coluna = 0; coluna < m_modelo_historico->columnCount(); ++coluna) alargar_para_caber(m_historico, coluna);
    fixar_linhas_visiveis(m_historico, LINHAS_HISTORICO);
    c->layout()->addWidget(m_historico);
    definir_acao_apagar(m_historico, [this] { excluir_importacao(); });

    auto* botoes = new QWidget(c);
    botoes->setProperty(PROP_PAPEL, QStringLiteral("transparente"));
    auto* h = new QHBoxLayout(botoes);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(10);
    QPushButton* excluir = botao(
        botoes, QStringLiteral("Excluir importação (some da lista)"), [this] { excluir_importacao(); }, COR_VERMELHO);
    excluir->setObjectName(QStringLiteral("botao_excluir_importacao"));
    h->addWidget(excluir);
    QPushButton* desfazer = botao(
        botoes, QStringLiteral("Só desfazer (mantém no histórico)"), [this] { so_desfazer(); }, COR_CINZA);
    desfazer->setObjectName(QStringLiteral("botao_so_desfazer"));
    h->addWidget(desfazer);
    h->addStretch(1);
    c->layout()->addWidget(botoes);
    return c;
}

QWidget* TelaImportacao::montar_rodape() {
    auto* rodape = new QWidget(this);
    rodape->setProperty(PROP_PAPEL, QStringLiteral("transparente"));
    auto* h = new QHBoxLayout(rodape);
    h->setContentsMargins(0, 4, 0, 0);
    h->setSpacing(10);
    m_confirmar = botao(
        rodape, QStringLiteral("Confirmar importação"), [this] { confirmar(); }, COR_VERDE);
    m_confirmar->setObjectName(QStringLiteral("botao_confirmar_importacao"));
    // Both buttons start off because there is nothing to write or undo yet; mostrar_analise,
    // confirmar and desfazer_ultima switch them from then on.
    m_confirmar->setEnabled(false);
    h->addWidget(m_confirmar);
    m_desfazer = botao(
        rodape, QStringLiteral("Desfazer última importação"), [this] { desfazer_ultima(); }, COR_VERMELHO);
    m_desfazer->setObjectName(QStringLiteral("botao_desfazer_ultima"));
    m_desfazer->setEnabled(false);
    h->addWidget(m_desfazer);
    // Reads the chosen files again and analyses them against the store as it is now, which matters
    // after an undo has removed records. Before any file is chosen analisar returns at once.
    QPushButton* de_novo = botao(
        rodape, QStringLiteral("Analisar de novo"), [this] { analisar(); }, COR_AZUL);
    de_novo->setObjectName(QStringLiteral("botao_analisar_de_novo"));
    h->addWidget(de_novo);
    h->addStretch(1);
    return rodape;
}

// ---- choosing and analysing ----

void TelaImportacao::escolher_arquivos() {
    const QStringList escolhidos = dialogos().escolher_arquivos_para_abrir(
        &m_app,
        QStringLiteral("Escolher fatura(s) -- pode selecionar vários de uma vez (ex.: extratos de meses diferentes)"),
        QDir::homePath(), QStringLiteral("CSV, Excel ou OFX (*.csv *.xlsx *.ofx *.qfx);;Todos os arquivos (*)"));
    // Cancelling gives an empty list, and the return keeps the files and the analysis already on
    // screen.
    if (escolhidos.isEmpty()) return;
    abrir_arquivos(escolhidos);
}

void TelaImportacao::abrir_arquivos(const QStringList& caminhos) {
    // The new choice replaces the earlier one and is not added to it, so files from two rounds are
    // not confirmed together.
    m_arquivos = caminhos;
    m_rotulo_arquivos->setText(texto_arquivos_escolhidos(m_arquivos));
    analisar();
}

void TelaImportacao::analisar() {
    if (m_arquivos.isEmpty()) return;
    bool leu = false;
    {
        // The braces end the wait cursor before the warning below opens, so that dialog does not
        // appear under a wait pointer.
        CursorDeEspera espera;
        leu = tentar(&m_app, [&] { m_analise = analisar_arquivos(m_arquivos, m_app.db()); });
    }
    // After a failed read m_analise may still hold the analysis of earlier files. Emptying it
    // keeps the screen from showing, and confirmar from writing, records that do not belong to the
    // current choice.
    if (!leu) m_analise = Analise{};
    if (!m_analise.ilegiveis.isEmpty())
        dialogos().avisar(&m_app, QStringLiteral("Alguns arquivos não puderam ser lidos"),
                          texto_arquivos_ignorados(m_analise));
    mostrar_analise();
}

void TelaImportacao::mostrar_analise() {
    {
        CursorDeEspera espera;
        m_modelo->carregar(linhas_lancamentos(m_analise));
    }
    m_resumo->setText(texto_resumo(m_analise));
    const QString avisos = texto_avisos(m_analise);
    m_avisos->setText(avisos);
    m_avisos->setVisible(!avisos.isEmpty());

    const QStringList chaves = chaves_grupos_cartao(m_analise);
    m_cartoes->montar(chaves);
    m_cartoes->setVisible(!chaves.isEmpty());
    // Emptied on every analysis so that the account named for earlier files is not carried over to
    // these; the person has to name it again.
    m_conta->setEditText(QString());
    m_extrato->setVisible(tem_movimentos_de_conta(m_analise));
    m_variacao->setText(QStringLiteral("Variação de saldo nos lançamentos novos (soma de entradas e saídas): ") +
                        dinheiro(variacao_saldo(m_analise)));

    m_confirmar->setEnabled(m_analise.quantidade_novos() > 0);
    // Undo goes off even if an import was just made here. Its ids stay in m_importacao_ids, but
    // until the next confirmation it is undone through the history table.
    m_desfazer->setEnabled(false);
}

void TelaImportacao::recarregar_contas() {
    // clear() also empties the edit field, and adding items to an empty combo box selects the
    // first one. Saving the text and setting it back keeps what the person typed and stops the
    // first account from looking chosen. If the store fails, the list ends up empty but the text
    // survives.
    const QString texto = m_conta->currentText();
    QStringList nomes;
    tentar(&m_app, [&] { nomes = m_app.db().opcoes_contas_para_cartao(); });
    m_conta->clear();
    m_conta->addItems(nomes);
    m_conta->setEditText(texto);
}

void TelaImportacao::criar_conta() {
    // QPointer turns null when the screen is deleted, so a callback that runs after the person has
    // left the screen stops at the check. A captured this would not notice and would touch a dead
    // object.
    QPointer<TelaImportacao> tela = this;
    popup_saldo(m_app, [tela](const QString& nome) {
        if (!tela) return;
        tela->recarregar_contas();
        tela->m_conta->setEditText(nome);
    });
}

void TelaImportacao::abrir_dialogo_cartao(const QString&, const QString& digitos,
                                          std::function<void(const QString&, const QString&)> salvo) {
    // The file's card text is no name the card dialog could use: the store
    // generates the name from the account, the type and the digits.
    popup_cartao(m_app, std::nullopt, PrefillCartao{QString(), digitos}, std::move(salvo));
}

// ---- confirming and undoing ----

void TelaImportacao::confirmar() {
    // Each check below returns before anything is written and leaves m_analise as it is, so the
    // person can fill in what is missing and press the button again. The question comes last,
    // because its text needs the account that the checks settle.
    ServicoDialogos& d = dialogos();
    if (m_analise.quantidade_novos() == 0) {
        d.informar(&m_app, QStringLiteral("Nada para importar"),
                   QStringLiteral("Todos os lançamentos já tinham sido importados antes."));
        return;
    }
    if (!m_cartoes->todos_resolvidos()) {
        erro();
        d.avisar(&m_app, QStringLiteral("Cartões pendentes"),
                 QStringLiteral("Preencha os últimos 4 dígitos e escolha (ou crie) o cartão de cada linha de despesa "
                                "em \"Cartões encontrados nesta fatura\" antes de confirmar."));
        return;
    }
    // conta_extrato stays empty when no account movements need it, and that empty text later keeps
    // the balance from being updated.
    EscolhasImportacao escolhas;
    escolhas.cartao_por_chave = m_cartoes->cartoes_escolhidos();
    if (tem_movimentos_de_conta(m_analise, true)) {
        const QString texto = m_conta->currentText().trimmed();
        QString conta;
        // Both lookups use the same typed text. conta decides whether the import goes on; alguma
        // only picks the wording of the refusal. They share one tentar, so a store failure ends
        // confirmar here with neither value used.
        bool alguma = false;
        if (!tentar(&m_app, [&] {
                alguma = !m_app.db().resolver_nome_saldo(texto).isEmpty();
                conta = m_app.db().resolver_conta_digitada(texto);
            }))
            return;
        if (conta.isEmpty()) {
            // Movements would otherwise go to whichever account the search
            // lists first, one the person never named.
            erro();
            const QString pedido = QStringLiteral(
                "Escolha (ou crie) a conta desse extrato em \"Conta deste extrato\" antes de confirmar.");
            d.avisar(&m_app, QStringLiteral("Conta pendente"),
                     alguma ? QStringLiteral("Nenhuma conta cadastrada corresponde a \"%1\". ").arg(texto) + pedido
                            : pedido);
            return;
        }
        escolhas.conta_extrato = conta;
    }
    if (!d.perguntar(&m_app, QStringLiteral("Confirmar importação"),
                     pergunta_confirmar(m_analise, escolhas.conta_extrato)))
        return;

    ResultadoConfirmacao r;
    {
        CursorDeEspera espera;
        r = confirmar_importacao(m_app.db(), m_analise, escolhas);
    }
    // Only a run with no file written counts as failed. With three files, one written and two
    // refused, arquivos_gravados is 1 and the code goes on, with mensagem_conclusao getting the
    // whole r for its text. After a total failure the confirm button stays on, so the same
    // analysis can be tried again.
    if (r.arquivos_gravados == 0) {
        mostrar_erro(&m_app, QStringLiteral("Não consegui gravar nenhum dos arquivos.\n\n") + r.erros.join(u'\n'),
                     QStringLiteral("Erro ao gravar"));
        recarregar_historico();
        return;
    }
    // Replaces the ids of an earlier confirmation, so the undo button covers the last one and none
    // before it.
    m_importacao_ids = r.importacao_ids;
    QString parte_saldo;
    // The balance is updated only for a named account and with the box ticked. The amount passed
    // on is r.variacao, which comes back from the write, and not the figure shown before it.
    // Otherwise parte_saldo stays empty.
    if (!escolhas.conta_extrato.isEmpty() && m_atualizar_saldo->isChecked())
        parte_saldo = atualizar_saldo_extrato(m_app.db(), escolhas.conta_extrato, r.variacao);
    positivo();
    d.informar(&m_app, QStringLiteral("Importação concluída"), mensagem_conclusao(r, parte_saldo));
    // Off so that one analysis is not written twice; it comes back on with the next analysis that
    // has new records.
    m_confirmar->setEnabled(false);
    m_desfazer->setEnabled(true);
    recarregar_historico();
}

void TelaImportacao::desfazer_ultima() {
    if (m_importacao_ids.empty()) return;
    ServicoDialogos& d = dialogos();
    if (!d.perguntar(&m_app, TITULO_DESFAZER, pergunta_desfazer_ultima(static_cast<int>(m_importacao_ids.size()))))
        return;
    QStringList falhas;
    // The try is the loop's body, so one failure does not stop the rest. With three ids and the
    // second failing, the first and third are still undone and falhas holds one entry. Catching
    // everything also keeps exceptions from leaving this click handler and passing through Qt's
    // event loop.
    for (qint64 id : m_importacao_ids) try {
            m_app.db().desfazer_importacao(id);
        } catch (...) {
            falhas << mensagem_da_excecao(std::current_exception());
        }
    if (!falhas.isEmpty()) {
        mostrar_erro(&m_app, falhas.join(u'\n'));
    } else {
        positivo();
        d.informar(&m_app, QStringLiteral("Desfeito"),
                   QStringLiteral("Importação(ões) desfeita(s) -- os lançamentos foram removidos."));
    }
    // Off whether or not all went well. After a partial failure the imports left over can still be
    // undone one by one in the history table.
    m_desfazer->setEnabled(false);
    recarregar_historico();
}

void TelaImportacao::so_desfazer() {
    // h is empty when there is no row to act on. Otherwise it holds the row by value, so it does
    // not depend on the model's list, which recarregar_historico replaces.
    const std::optional<LinhaHistoricoImportacao> h =
        escolhida(&m_app, m_historico, *m_modelo_historico, QStringLiteral("Selecione uma importação na lista."));
    if (!h) return;
    if (!dialogos().perguntar(
            &m_app, TITULO_DESFAZER,
            QStringLiteral("Isso remove os lançamentos gravados por essa importação, mas MANTÉM a linha no histórico "
                           "(marcada como \"Desfeita\"). Se essa importação atualizou uma parcela futura que já "
                           "estava projetada, ela também será removida. Continuar?")))
        return;
    if (tentar(&m_app, [&] { m_app.db().desfazer_importacao(h->id); })) {
        positivo();
        dialogos().informar(&m_app, QStringLiteral("Desfeito"),
                            QStringLiteral("Importação desfeita -- os lançamentos foram removidos."));
    }
    recarregar_historico();
}

void TelaImportacao::excluir_importacao() {
    const std::optional<LinhaHistoricoImportacao> h =
        escolhida(&m_app, m_historico, *m_modelo_historico, QStringLiteral("Selecione uma importação na lista."));
    if (!h) return;
    if (!dialogos().perguntar(&m_app, QStringLiteral("Excluir importação"), pergunta_excluir_historico(h->desfeita)))
        return;
    tentar(&m_app, [&] {
        // Undoing comes first and shares the tentar with the deletion: if it throws, the history
        // line stays. The other order could lose the line and leave its records with nothing on
        // screen to undo them by. An import already undone goes straight to the deletion.
        if (!h->desfeita) m_app.db().desfazer_importacao(h->id);
        m_app.db().excluir_importacao_historico(h->id);
    });
    // Needed after a failure too: if the undo worked and the deletion did not, the line is still
    // there but its status has changed.
    recarregar_historico();
}

void TelaImportacao::recarregar_historico() {
    // If the store fails, linhas stays empty and the table is cleared, not left with rows that may
    // be out of date.
    std::vector<LinhaHistoricoImportacao> linhas;
    tentar(&m_app, [&] { linhas = linhas_historico(m_app.db().listar_importacoes()); });
    m_modelo_historico->carregar(std::move(linhas));
}

void mostrar_importacao(OurivelApp& app) {
    app.set_menu(QStringLiteral("Importar fatura"));
    app.limpar();
    app.titulo(QStringLiteral("Importar fatura"),
               QStringLiteral("Leia um extrato (CSV/Excel) e confira cada lançamento antes de gravar. Nada é salvo "
                              "sem sua confirmação, e dá pra desfazer depois."));
    // Each visit makes a new screen owned by the content area, so the chosen files, the analysis
    // and the footer's undo do not outlast it; earlier imports are then reached through the
    // history table.
    app.layout_conteudo()->addWidget(new TelaImportacao(app, app.conteudo()), 1);
}

}  // namespace ourivel
