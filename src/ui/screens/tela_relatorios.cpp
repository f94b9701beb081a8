/*
 * Lets the person fill in a receipt and save it as a PDF, or export a period and an account to a
 * spreadsheet, with the register of generated reports listed below. The two modes share the
 * screen: definir_modo shows one body and hides the other, and the period box appears only for the
 * export. Each generating action gathers and checks its input before it goes on to the file, and
 * reloads the history afterwards. Opening and deleting work on the first selected row, and
 * deletion looks the entry up in the register again before it acts.
 */
#include "ui/screens/tela_relatorios.h"

#include "common/erro.h"
#include "common/relogio.h"
#include "common/sqlite.h"
#include "common/valores.h"
#include "local/caminhos.h"
#include "reports/identidade_relatorio.h"
#include "reports/recibo_pdf.h"
#include "store/banco.h"
#include "store/colunas_banco.h"
#include "store/datas_com_dados.h"
#include "store/planilha.h"
#include "ui/construtores.h"
#include "ui/estilo.h"
#include "ui/ourivel_app.h"
#include "ui/screens/exportar_planilha.h"
#include "ui/screens/tecla_enter.h"
#include "ui/screens/tela_saldos.h"
#include "ui/servicos.h"
#include "ui/teclado.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTableView>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <limits>

namespace ourivel {

namespace {

// The table loads at most this many entries; no_historico searches without this limit.
constexpr int RELATORIOS_NO_HISTORICO = 80;
constexpr int LINHAS_HISTORICO = 4;
constexpr int ESPERA_TUTORIAL_MS = 450;

// The receipt form, row by row, three fields a row; the copies' chooser
// takes the free cell of row 4 and the observation the whole of row 6.
struct CampoFormulario {
    // The campo pointer works in both directions: montar_recibo reads the starting text through it
    // and campos_recibo writes the typed text back. The nome part only forms the object name, as
    // in campo_recibo_valor.
    const char* rotulo;
    QString CamposRecibo::*campo;
    const char* nome;
    // Row and column count from zero here, so what the comment above calls row 4 is row 3 in the
    // grid.
    int linha;
    int coluna;
};
const CampoFormulario CAMPOS_FORMULARIO[] = {
    {"Empresa / razão social", &CamposRecibo::empresa, "empresa", 0, 0},
    {"CNPJ/CPF empresa", &CamposRecibo::empresa_doc, "empresa_doc", 0, 1},
    {"Referente", &CamposRecibo::referente, "referente", 0, 2},
    {"Valor bruto", &CamposRecibo::valor, "valor", 1, 0},
    {"Desconto", &CamposRecibo::desconto, "desconto", 1, 1},
    {"Valor por extenso (opcional)", &CamposRecibo::valor_extenso, "valor_extenso", 1, 2},
    {"Conta / banco / forma de recebimento", &CamposRecibo::conta, "conta", 2, 0},
    {"Recebedor", &CamposRecibo::favorecido, "favorecido", 2, 1},
    {"CPF/CNPJ recebedor", &CamposRecibo::favorecido_doc, "favorecido_doc", 2, 2},
    {"Nº recibo", &CamposRecibo::recibo, "recibo", 3, 0},
    {"Nº talão", &CamposRecibo::talao, "talao", 3, 1},
    {"Documento", &CamposRecibo::documento, "documento", 4, 0},
    {"Órgão emissor", &CamposRecibo::orgao, "orgao", 4, 1},
    {"Localidade", &CamposRecibo::localidade, "localidade", 4, 2},
    {"Observação", &CamposRecibo::observacao, "observacao", 5, 0},
};
// montar_recibo stretches a field on this row across all three columns, so the row can hold only
// one. To move the observation, change this and its entry in the table together.
constexpr int LINHA_OBSERVACAO = 5;

// A card of the screen: the dark box with its gold title.
QFrame* novo_cartao(QWidget* pai, const QString& nome, const QString& titulo, QVBoxLayout** corpo) {
    auto* cartao = new QFrame(pai);
    cartao->setObjectName(nome);
    cartao->setProperty(PROP_PAPEL, QStringLiteral("caixa"));
    auto* v = new QVBoxLayout(cartao);
    v->setContentsMargins(18, 14, 18, 16);
    v->setSpacing(10);
    // With an empty title no label is added, so the period box starts directly with its fields.
    if (!titulo.isEmpty()) v->addWidget(rotulo(cartao, titulo, 13, true, COR_DOURADO_CLARO));
    *corpo = v;
    // The card owns its layout; the caller receives it through corpo and only adds to it.
    return cartao;
}

// Wrapping lets a long explanation grow downwards instead of forcing its card wider, which matters
// because the screen has no horizontal scroll bar.
QLabel* texto_explicativo(QWidget* pai, const QString& texto) {
    QLabel* l = rotulo(pai, texto, 10, false, COR_TEXTO_FRACO);
    l->setWordWrap(true);
    return l;
}

// Whether the register still holds an entry (another window may have
// deleted it since this one read the list).
bool no_historico(Banco& banco, qint64 id) {
    // The whole register is read, not just the 80 entries the table loads: with the shorter list,
    // an entry outside those 80 would look deleted although it is still there.
    for (const db::Linha& e : banco.listar_relatorios(std::numeric_limits<int>::max()))
        if (e.inteiro(col_relatorios_gerados::ID) == id) return true;
    return false;
}

}  // namespace

// Holds the single tutorial offer of this screen; assigning through the returned reference
// installs it. As a local static it is built on the first call, whatever the order in which other
// globals start. It begins empty, which the constructor takes as no offer.
std::function<void(OurivelApp&)>& tutorial_relatorios_contextual() {
    static std::function<void(OurivelApp&)> oferecer;
    return oferecer;
}

TelaRelatorios::TelaRelatorios(OurivelApp& app, QWidget* pai) : QWidget(pai), m_app(app) {
    setObjectName(QStringLiteral("tela_relatorios"));
    auto* fora = new QVBoxLayout(this);
    fora->setContentsMargins(0, 0, 0, 0);
    // A small window scrolls the screen instead of squeezing the form.
    auto* rolagem = new QScrollArea(this);
    // The content takes the width of the view, so texts wrap to it and the scrolling is vertical
    // only.
    rolagem->setWidgetResizable(true);
    rolagem->setFrameShape(QFrame::NoFrame);
    rolagem->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The viewport is left unpainted and the content marked transparent, so that the background
    // behind them shows between the cards.
    rolagem->viewport()->setAutoFillBackground(false);
    auto* conteudo = new QWidget(rolagem);
    conteudo->setProperty(PROP_PAPEL, QStringLiteral("transparente"));
    rolagem->setWidget(conteudo);
    fora->addWidget(rolagem);

    auto* v = new QVBoxLayout(conteudo);
    v->setContentsMargins(0, 0, 8, 0);
    v->setSpacing(12);
    v->addWidget(montar_cabecalho());
    v->addWidget(m_periodo = montar_periodo());
    v->addWidget(montar_modos());
    v->addWidget(m_corpo_recibo = montar_recibo());
    v->addWidget(m_corpo_excel = montar_excel());
    v->addWidget(montar_historico());
    v->addStretch(1);
    // Must come after the montar_ calls: it shows, hides and recolours the period box, the two
    // bodies and the mode buttons, whose pointers are null until then.
    definir_modo(Modo::recibo);

    // With this screen as the timer's context, the call is dropped when the screen is destroyed
    // within the 450 ms, so the lambda never runs on a dead object.
    QTimer::singleShot(ESPERA_TUTORIAL_MS, this, [this] {
        // The offer is looked up when the timer fires, so one installed after the screen was built
        // still counts.
        if (const auto& oferecer = tutorial_relatorios_contextual()) oferecer(m_app);
    });
}

TelaRelatorios::~TelaRelatorios() = default;

QWidget* TelaRelatorios::montar_cabecalho() {
    auto* faixa = new QWidget(this);
    auto* h = new QHBoxLayout(faixa);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(10);
    h->addWidget(rotulo(faixa, QStringLiteral("Central de relatórios"), 15, true, COR_DOURADO_CLARO));
    QPushButton* ajuda = botao(
        faixa, QStringLiteral("?"), [this] { mostrar_ajuda(); }, QLatin1String(COR_DOURADO));
    ajuda->setObjectName(QStringLiteral("botao_interrogacao"));
    ajuda->setToolTip(QStringLiteral("Ajuda dos relatórios"));
    ajuda->setFixedSize(34, 34);
    h->addWidget(ajuda);
    h->addStretch(1);
    return faixa;
}

// These choosers serve the export alone: exportar_excel reads them at the moment it runs, and the
// receipt does not use them.
QWidget* TelaRelatorios::montar_periodo() {
    QVBoxLayout* corpo = nullptr;
    QFrame* caixa = novo_cartao(this, QStringLiteral("caixa_periodo_relatorios"), QString(), &corpo);
    auto* grade = new QWidget(caixa);
    auto* g = new QGridLayout(grade);
    g->setContentsMargins(0, 0, 0, 0);
    g->setHorizontalSpacing(14);

    Banco& db = m_app.db();
    EscolhaMeses meses;
    // "Todas" goes in before the store is read, so the chooser has an entry even when the reading
    // fails.
    QStringList contas{QStringLiteral("Todas")};
    try {
        // Both reads share one try: if the accounts fail after the months were found, the months
        // also fall back to those around today.
        meses = _intervalo_meses_com_dados(datas_extremas_com_dados(db), relogio::hoje());
        for (const db::Linha& c : db.listar_saldos()) contas << c.texto(col_saldos::NOME);
    } catch (const Erro&) {
        // An unreadable store still offers the months around today; the
        // export itself then says what is wrong.
        meses = _intervalo_meses_com_dados({}, relogio::hoje());
    }
    m_mes_de = m_app.combo(grade, QStringLiteral("De (mês)"), meses.opcoes, 0, 0, 18);
    m_mes_de->setObjectName(QStringLiteral("combo_mes_de"));
    // Both month choosers offer the same options and differ only in the preset, meses.de for the
    // start and meses.ate for the end.
    m_mes_de->setCurrentText(meses.de);
    m_mes_ate = m_app.combo(grade, QStringLiteral("Até (mês)"), meses.opcoes, 0, 1, 18);
    m_mes_ate->setObjectName(QStringLiteral("combo_mes_ate"));
    m_mes_ate->setCurrentText(meses.ate);
    m_conta = m_app.combo(grade, QStringLiteral("Conta"), contas, 0, 2, 30);
    m_conta->setObjectName(QStringLiteral("combo_conta_relatorio"));
    QLabel* nota = texto_explicativo(
        grade, QStringLiteral("\"Conta\" filtra o relatório pra mostrar só essa conta; deixe em \"Todas\" pra ver "
                              "tudo, bem separado por conta dentro da planilha."));
    nota->setObjectName(QStringLiteral("nota_conta_relatorio"));
    g->addWidget(nota, 0, 3, Qt::AlignBottom);
    // The spare width goes to the note, which keeps the three choosers together on the left.
    g->setColumnStretch(3, 1);
    corpo->addWidget(grade);
    return caixa;
}

QWidget* TelaRelatorios::montar_modos() {
    auto* faixa = new QWidget(this);
    auto* h = new QHBoxLayout(faixa);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(10);
    // The first colours match the receipt mode in which the constructor starts; after that
    // definir_modo repaints both buttons.
    m_botao_recibo = botao_colorido(
        faixa, QStringLiteral("Recibo PDF"), [this] { definir_modo(Modo::recibo); }, QLatin1String(COR_ATIVO),
        QLatin1String(COR_DOURADO_CLARO));
    m_botao_recibo->setObjectName(QStringLiteral("botao_modo_recibo"));
    m_botao_excel = botao_colorido(
        faixa, QStringLiteral("Exportar Excel"), [this] { definir_modo(Modo::excel); }, QLatin1String(COR_CARD_2),
        QLatin1String(COR_TEXTO));
    m_botao_excel->setObjectName(QStringLiteral("botao_modo_excel"));
    for (QPushButton* b : {m_botao_recibo, m_botao_excel}) {
        b->setMinimumWidth(180);
        h->addWidget(b);
    }
    h->addStretch(1);
    return faixa;
}

QWidget* TelaRelatorios::montar_recibo() {
    QVBoxLayout* corpo = nullptr;
    QFrame* cartao = novo_cartao(this, QStringLiteral("cartao_recibo"), QStringLiteral("Recibo PDF"), &corpo);
    corpo->addWidget(texto_explicativo(
        cartao, QStringLiteral("Preencha somente os campos necessários. O PDF sai formatado em padrão Ourivel.")));

    auto* formulario = new QWidget(cartao);
    // The layout has to be on the form before the fields are made: entry and combo receive only
    // the widget and a cell, and the field goes into the layout already there.
    auto* g = new QGridLayout(formulario);
    g->setContentsMargins(0, 0, 0, 0);
    g->setHorizontalSpacing(14);
    g->setVerticalSpacing(10);
    // A default CamposRecibo supplies the starting texts, so the defaults live in the struct and
    // are not repeated here.
    const CamposRecibo iniciais;
    for (const CampoFormulario& c : CAMPOS_FORMULARIO) {
        QLineEdit* campo = m_app.entry(formulario, QString::fromUtf8(c.rotulo), c.linha, c.coluna, 24);
        campo->setObjectName(QStringLiteral("campo_recibo_") + QLatin1String(c.nome));
        campo->setText(iniciais.*(c.campo));
        // These pairs let campos_recibo collect the texts without naming any field, so a new entry
        // in CAMPOS_FORMULARIO is enough for a field to be both shown and read.
        m_campos.emplace_back(c.campo, campo);
        if (c.linha == LINHA_OBSERVACAO) {
            // The observation is one long line across the form.
            QWidget* celula = campo->parentWidget();
            // The field's parent is moved, not the field itself, because the parent is what the
            // grid holds. It leaves its one-column cell first and then returns with a span of
            // three columns.
            g->removeWidget(celula);
            g->addWidget(celula, LINHA_OBSERVACAO, 0, 1, 3);
        }
    }
    // The number of copies is chosen and not typed, so this combo stays out of m_campos and
    // campos_recibo reads it separately.
    m_vias = m_app.combo(formulario, QStringLiteral("Vias"), {QStringLiteral("1"), QStringLiteral("2")}, 3, 2, 8);
    m_vias->setObjectName(QStringLiteral("combo_recibo_vias"));
    m_vias->setCurrentText(iniciais.vias);
    for (int coluna = 0; coluna < 3; ++coluna) g->setColumnStretch(coluna, 1);
    corpo->addWidget(formulario);
    // Enter takes the same path as the button, even on a half-filled form; gerar_recibo validates
    // before it opens the save dialog.
    ao_pressionar_enter(formulario, [this] { gerar_recibo(); });

    auto* acoes = new QHBoxLayout;
    QPushButton* gerar = botao_colorido(
        cartao, QStringLiteral("Gerar recibo PDF"), [this] { gerar_recibo(); }, QLatin1String(COR_DOURADO));
    gerar->setObjectName(QStringLiteral("botao_gerar_recibo"));
    acoes->addWidget(gerar);
    acoes->addStretch(1);
    corpo->addLayout(acoes);
    return cartao;
}

QWidget* TelaRelatorios::montar_excel() {
    QVBoxLayout* corpo = nullptr;
    QFrame* cartao = novo_cartao(this, QStringLiteral("cartao_excel"), QStringLiteral("Exportar Excel"), &corpo);
    corpo->addWidget(texto_explicativo(
        cartao,
        QStringLiteral("Gera a planilha completa do período, no mesmo formato do painel: Resumo, Painel de Despesas "
                       "(com os totais como fórmula viva), Saldo por contas, Limites e Investimentos -- todas com "
                       "filtro. Use os campos acima pra escolher o período e a conta.")));
    auto* acoes = new QHBoxLayout;
    QPushButton* exportar = botao_colorido(
        cartao, QStringLiteral("Exportar Excel"), [this] { exportar_excel(); }, QLatin1String(COR_VERDE));
    exportar->setObjectName(QStringLiteral("botao_exportar_excel"));
    acoes->addWidget(exportar);
    acoes->addStretch(1);
    corpo->addLayout(acoes);
    return cartao;
}

QWidget* TelaRelatorios::montar_historico() {
    QVBoxLayout* corpo = nullptr;
    QFrame* caixa = novo_cartao(this, QStringLiteral("caixa_historico_relatorios"),
                                QStringLiteral("Histórico de PDFs gerados"), &corpo);
    // Makes the cell function of a text column from a pointer to the field. The inner lambda
    // copies the pointer, since the model calls it after this method has returned.
    const auto texto = [](QString LinhaRelatorio::*campo) {
        return [campo](const LinhaRelatorio& l) { return l.*campo; };
    };
    m_modelo = new ModeloTabela<LinhaRelatorio>(
        {
            {QStringLiteral("ID"), 50, [](const LinhaRelatorio& l) { return QString::number(l.id); }},
            {QStringLiteral("TIPO"), 190, texto(&LinhaRelatorio::tipo)},
            {QStringLiteral("GERADO"), 130, texto(&LinhaRelatorio::gerado)},
            {QStringLiteral("INICIO"), 90, texto(&LinhaRelatorio::inicio)},
            {QStringLiteral("FIM"), 90, texto(&LinhaRelatorio::fim)},
            {QStringLiteral("CAMINHO"), 520, texto(&LinhaRelatorio::caminho), {}, {}, Qt::AlignLeft | Qt::AlignVCenter},
        },
        [](const LinhaRelatorio& l) { return QVariant(l.id); }, caixa);
    m_tabela = nova_tabela(caixa, QStringLiteral("tabela_relatorios"), m_modelo);
    fixar_linhas_visiveis(m_tabela, LINHAS_HISTORICO);
    corpo->addWidget(m_tabela);
    // Needs m_modelo, created just above, and fills the table before the screen is first shown.
    recarregar_historico();
    // Double click, Enter and the button all run abrir_selecionado, and both ways of deleting run
    // excluir_selecionado, so the checks belong in those methods and not in the handlers.
    connect(m_tabela, &QTableView::doubleClicked, this, [this] { abrir_selecionado(); });
    ao_pressionar_enter(m_tabela, [this] { abrir_selecionado(); });
    definir_acao_apagar(m_tabela, [this] { excluir_selecionado(); });

    auto* acoes = new QHBoxLayout;
    acoes->setSpacing(10);
    QPushButton* abrir = botao(
        caixa, QStringLiteral("Abrir arquivo selecionado"), [this] { abrir_selecionado(); }, QLatin1String(COR_AZUL));
    abrir->setObjectName(QStringLiteral("botao_abrir_relatorio"));
    QPushButton* excluir = botao(
        caixa, QStringLiteral("Excluir relatório"), [this] { excluir_selecionado(); }, QLatin1String(COR_VERMELHO));
    excluir->setObjectName(QStringLiteral("botao_excluir_relatorio"));
    acoes->addWidget(abrir);
    acoes->addWidget(excluir);
    acoes->addStretch(1);
    corpo->addLayout(acoes);
    return caixa;
}

// Every visibility and colour is set from the mode on each call instead of being toggled, so
// choosing the current mode again changes nothing.
void TelaRelatorios::definir_modo(Modo modo) {
    m_modo = modo;
    const bool recibo = modo == Modo::recibo;
    m_periodo->setVisible(!recibo);
    m_corpo_recibo->setVisible(recibo);
    m_corpo_excel->setVisible(!recibo);
    const auto marcar = [](QPushButton* b, bool ativo) {
        definir_estilo(b, PROP_FUNDO, QLatin1String(ativo ? COR_ATIVO : COR_CARD_2));
        definir_estilo(b, PROP_TEXTO, QLatin1String(ativo ? COR_DOURADO_CLARO : COR_TEXTO));
    };
    marcar(m_botao_recibo, recibo);
    marcar(m_botao_excel, !recibo);
}

// Returns the texts exactly as typed and unchecked; gerar_recibo passes them on to be converted
// and validated.
CamposRecibo TelaRelatorios::campos_recibo() const {
    CamposRecibo c;
    for (const auto& [campo, edicao] : m_campos) c.*campo = edicao->text();
    c.vias = m_vias->currentText();
    return c;
}

// Put together on each call and not kept, so every receipt takes the names as they are when it is
// generated.
QString TelaRelatorios::identidade() {
    return identidade_texto_relatorio(m_app.nome_exibicao(), m_app.db().usuario_atual, m_app.user().nome_login);
}

void TelaRelatorios::gerar_recibo() {
    OurivelApp& app = m_app;
    // One instant serves the receipt's data and the suggested file name, so the two cannot differ
    // when midnight passes between the calls.
    const QDateTime agora = relogio::agora();
    DadosRecibo dados;
    // Conversion and validation both run inside tentar, so an error in the fields ends here,
    // before any file dialog opens.
    if (!tentar(&app, [&] {
            dados = dados_recibo(campos_recibo(), agora);
            validar_dados_recibo(dados);
        }))
        return;
    const QString sugerido = QDir(pasta_relatorios_app()).filePath(nome_sugerido_recibo(dados, agora));
    // com_extensao_pdf has to leave an empty path empty, since the next step takes that to mean
    // that no file was chosen.
    const QString caminho = com_extensao_pdf(dialogos().escolher_arquivo_para_salvar(
        &app, QStringLiteral("Salvar recibo PDF"), sugerido, QStringLiteral("PDF (*.pdf)")));
    if (caminho.isEmpty()) return;
    // Nothing is registered until the document has been written, so a failed write leaves no
    // history line that points to a missing file.
    if (!tentar(&app, [&] { gerar_pdf_recibo_lucros(caminho, dados, identidade()); })) return;
    // The file is saved: a register that cannot take it only loses the line
    // in the history.
    try {
        // The register wants a start and an end for each report; a receipt has no period of its
        // own, so today fills both.
        const QString hoje = hoje_iso();
        app.db().registrar_relatorio(tipo_relatorio_recibo(dados), caminho, hoje, hoje);
    } catch (const Erro& e) {
        // The failure is only logged, because an error dialog at this point would suggest that the
        // receipt itself was lost.
        qWarning("Ourivel: o recibo foi salvo, mas não entrou no histórico: %s", qUtf8Printable(e.mensagem()));
    }
    recarregar_historico();
    positivo();
    dialogos().informar(&app, QStringLiteral("Pronto"), QStringLiteral("Recibo salvo com sucesso:\n") + caminho);
}

void TelaRelatorios::exportar_excel() {
    OurivelApp& app = m_app;
    // Filled inside the lambda but needed after it, so both are declared outside.
    PeriodoRelatorio periodo;
    ResultadoPlanilha planilha;
    if (!tentar(&app, [&] {
            // The period comes first because the rows are read with its start, end and account. A
            // failure in either step ends the export before comando_exportar_planilha is called.
            periodo = periodo_relatorio(m_mes_de->currentText(), m_mes_ate->currentText(), m_conta->currentText());
            planilha = linhas_planilha(app.db(), periodo.inicio, periodo.fim, periodo.conta_das_linhas(),
                                       QStringLiteral("Todos"), QString(), true);
        }))
        return;
    // The account choice reaches the export in two forms, conta_das_linhas for the rows read above
    // and contas_saldo here. Both come from the same PeriodoRelatorio, so they follow one
    // selection.
    const QString caminho =
        comando_exportar_planilha(app, planilha.linhas, planilha.totais, periodo.rotulo, periodo.contas_saldo());
    // An empty path means that no file came out of the export, so there is nothing new to list.
    if (!caminho.isEmpty()) recarregar_historico();
}

void TelaRelatorios::recarregar_historico() {
    // Starts empty and is loaded into the model whatever happens, so a failed read clears the old
    // rows instead of leaving stale ones to be opened or deleted.
    std::vector<LinhaRelatorio> linhas;
    try {
        linhas = linhas_relatorios(m_app.db().listar_relatorios(RELATORIOS_NO_HISTORICO));
    } catch (const Erro&) {
        // A register that cannot be read shows empty; the documents above
        // still work.
    }
    m_modelo->carregar(std::move(linhas));
}

void TelaRelatorios::abrir_selecionado() {
    // Only the first selected row counts. With no selection this returns silently, while
    // excluir_selecionado asks for one.
    const std::vector<LinhaRelatorio> escolhidos = escolhidas(m_tabela, *m_modelo);
    if (escolhidos.empty()) return;
    const QString caminho = escolhidos.front().caminho.trimmed();
    // Checked before the path is handed over, so that the person gets a reason together with the
    // path instead of a click without effect.
    if (const std::optional<QString> motivo = motivo_para_nao_abrir(caminho)) {
        mostrar_erro(&m_app, QStringLiteral("Não consegui abrir o arquivo:\n%1\n\n%2").arg(caminho, *motivo));
        return;
    }
    // The path is made absolute first, because a file URL built from a relative path does not say
    // which folder it starts from.
    dialogos().abrir_externo(QUrl::fromLocalFile(QFileInfo(caminho).absoluteFilePath()));
}

void TelaRelatorios::excluir_selecionado() {
    // Events can still arrive while the question is open, so a second delete command could enter
    // here again and ask twice; the flag makes that call return at once. It is set only for the
    // duration of the question.
    if (m_excluindo) return;
    OurivelApp& app = m_app;
    const std::vector<LinhaRelatorio> escolhidos = escolhidas(m_tabela, *m_modelo);
    if (escolhidos.empty()) {
        dialogos().avisar(&app, QStringLiteral("Selecione um relatório"),
                          QStringLiteral("Selecione um PDF no histórico primeiro."));
        return;
    }
    // Stays the row that was confirmed, whatever the reload below puts in the table; its path is
    // still needed for the last check.
    const LinhaRelatorio alvo = escolhidos.front();
    m_excluindo = true;
    const bool sim = dialogos().perguntar(
        &app, QStringLiteral("Confirmar exclusão"),
        QStringLiteral("Apagar este relatório do histórico E o arquivo do computador?\n\nArquivo:\n") + alvo.caminho);
    m_excluindo = false;
    if (!sim) return;

    // The entry is what the person chose: when it left the register since
    // the list was read, its path may by now hold another report's file, so
    // nothing is deleted. The store deletes the file only after the entry.
    bool estava = false;
    // Two flags tell three outcomes apart: ok false is an error inside tentar, ok with estava
    // false is an entry that was already gone, and both true is a deletion that went through.
    const bool ok = tentar(&app, [&] {
        estava = no_historico(app.db(), alvo.id);
        if (estava) app.db().excluir_relatorio(alvo.id, true);
    });
    // Reloaded on every outcome, so an entry that another window removed disappears from this
    // table too.
    recarregar_historico();
    // Tested before estava: when the register could not be read, estava is still false, and saying
    // that the report had already gone would be wrong.
    if (!ok) return;
    if (!estava) {
        dialogos().avisar(&app, QStringLiteral("Atenção"),
                          QStringLiteral("Esse relatório já tinha saído do histórico (talvez em outra janela). "
                                         "Nada foi apagado."));
        return;
    }
    // From here on the entry has been removed and only the file may remain, so the last step
    // reports either a plain success or the reason the file stayed.
    positivo();
    if (const std::optional<QString> motivo = motivo_arquivo_que_ficou(alvo.caminho)) {
        dialogos().avisar(
            &app, QStringLiteral("Histórico removido"),
            QStringLiteral("O registro foi removido, mas não consegui apagar o PDF.\n\nMotivo: ") + *motivo);
        return;
    }
    dialogos().informar(&app, QStringLiteral("Pronto"), QStringLiteral("Relatório removido com sucesso."));
}

void TelaRelatorios::mostrar_ajuda() {
    dialogos().informar(&m_app, QStringLiteral("Ajuda dos relatórios"), texto_ajuda_relatorios());
}

// Each visit clears the area and builds a new screen, so the receipt fields return to their
// defaults, the mode to the receipt, and the months, accounts and history are read again.
void mostrar_relatorios(OurivelApp& app) {
    app.set_menu(QStringLiteral("Relatórios"));
    app.limpar();
    app.titulo(QStringLiteral("Relatórios • BETA"),
               QStringLiteral("Recibo em PDF; dívidas, investimentos, faturas e exportação geral em Excel, por "
                              "período de mês a mês e por conta."));
    app.layout_conteudo()->addWidget(new TelaRelatorios(app, app.conteudo()), 1);
}

}  // namespace ourivel
