/*
 * Builds the expense form, keeps its helper lines in step with what is typed, and turns a save
 * into one store operation. The constructor loads the cards and the formula context, montar()
 * creates and fills the fields, and the signals are connected after that. Changes to the name,
 * category, total and card go through seguir_cartoes(), which reorders the card choices and
 * schedules the limit line, while the instalment estimate is recomputed at once from cards held in
 * memory. _salvar() turns the fields into a plan and emits it; popup_despesa() receives the plan,
 * does the writing and closes the dialog.
 */
#include "ui/screens/dialogo_despesa.h"

#include "common/relogio.h"
#include "common/valores.h"
#include "store/colunas_banco.h"
#include "ui/construtores.h"
#include "ui/estilo.h"
#include "ui/ourivel_app.h"
#include "ui/screens/campos_dialogo.h"
#include "ui/screens/dialogo_cartao.h"
#include "ui/servicos.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace ourivel {

namespace {

constexpr int LARGURA = 1000;
// Tall enough for every field, the boleto line's row included, without
// scrolling; smaller windows scroll.
constexpr int ALTURA = 730;
// The pause after a key before the limit line reads the store again: short
// enough that the line follows within 30 ms, long enough to join a burst.
constexpr int ESPERA_LIMITE_MS = 12;

// Starts empty, so the label shows nothing until a handler writes to it. Word wrap lets a long
// message grow downwards instead of widening the form.
QLabel* linha_informativa(QWidget* pai, const char* nome, int pontos = 9) {
    QLabel* l = rotulo(pai, QString(), pontos, true, COR_TEXTO_FRACO);
    l->setObjectName(QLatin1String(nome));
    l->setWordWrap(true);
    return l;
}

// The leading empty entry lets the person pick "no account" from the list. The names are read
// once, while the form is built, so accounts created later do not appear in an open dialog.
QStringList nomes_das_contas(Banco& db) {
    QStringList r{QString()};
    for (const db::Linha& s : db.listar_saldos()) r << s.texto(col_saldos::NOME);
    return r;
}

}  // namespace

DialogoDespesa::DialogoDespesa(QWidget* janela, Banco& db, const std::optional<db::Linha>& despesa)
    : DialogoPopup(janela, despesa ? QStringLiteral("Editar despesa") : QStringLiteral("Adicionar despesa"), LARGURA,
                   ALTURA),
      m_db(db) {
    // Set before montar(), because the handlers it runs at its end already ask editando() to
    // choose the date label, the limit inputs and the OK text.
    if (despesa) m_guardada = despesa_guardada(*despesa);
    m_cartoes = cartoes_escolha(m_db.listar_cartoes());
    for (const CartaoEscolha& c : m_cartoes) m_nomes_cartoes << c.nome;
    // Taken once and reused by each preview, so typing a formula does not rebuild the context on
    // every key.
    m_contexto = m_db.contexto_formulas();
    // The timer must exist before montar(), whose closing calls already start and stop it.
    m_timer_limite = new QTimer(this);
    m_timer_limite->setSingleShot(true);
    m_timer_limite->setInterval(ESPERA_LIMITE_MS);
    connect(m_timer_limite, &QTimer::timeout, this, [this] { atualizar_limite(); });
    montar(despesa ? campos_da_despesa(*despesa) : campos_nova_despesa());
}

DialogoDespesa::~DialogoDespesa() = default;

// Works in three stages whose order matters: create and fill the fields, connect the signals, then
// run the dependent updates by hand. `c` holds either the stored row's texts or the defaults of a
// new expense, so both cases share this one path.
void DialogoDespesa::montar(const CamposDespesa& c) {
    auto* rolagem = new QScrollArea(this);
    rolagem->setWidgetResizable(true);
    rolagem->setFrameShape(QFrame::NoFrame);
    auto* conteudo = new QWidget(rolagem);
    conteudo->setProperty(PROP_PAPEL, QStringLiteral("transparente"));
    rolagem->setWidget(conteudo);
    auto* v = new QVBoxLayout(conteudo);
    v->setContentsMargins(0, 0, 6, 0);
    v->setSpacing(12);
    corpo()->addWidget(rolagem, 1);

    // The boleto line first: pasting it fills the fields below. The line
    // under it takes the width the field leaves, wrapping when it must.
    auto* faixa_linha = new QWidget(conteudo);
    auto* hl = new QHBoxLayout(faixa_linha);
    hl->setContentsMargins(0, 0, 0, 0);
    hl->setSpacing(14);
    // The field gets a widget of its own because entry() places its label and box on a grid in the
    // parent, and faixa_linha already has a horizontal layout. The interest, formula and
    // instalment fields are wrapped for the same reason.
    auto* campo_linha = new QWidget(faixa_linha);
    m_linha = entry(campo_linha, QStringLiteral("Linha digitável (opcional)"), 0, 0, 50, false, c.linha_digitavel);
    m_linha->setObjectName(QStringLiteral("campo_linha_digitavel"));
    m_linha->setPlaceholderText(QStringLiteral("Cole os números do boleto ou da conta"));
    hl->addWidget(campo_linha, 3);
    m_info_linha = linha_informativa(faixa_linha, "linha_boleto");
    hl->addWidget(m_info_linha, 2, Qt::AlignBottom);
    v->addWidget(faixa_linha);

    // Name, category, total; status, date, card.
    auto* grade = new QWidget(conteudo);
    m_nome = entry(grade, QStringLiteral("Nome"), 0, 0, 30, false, c.nome);
    m_nome->setObjectName(QStringLiteral("campo_nome_despesa"));
    m_categoria = combo(grade, QStringLiteral("Categoria"), TIPOS_DESPESA, 0, 1, 18);
    m_categoria->setObjectName(QStringLiteral("campo_categoria"));
    m_categoria->setCurrentText(c.categoria);
    m_total = entry(grade, QStringLiteral("Valor total"), 0, 2, 16, false, c.total);
    m_total->setObjectName(QStringLiteral("campo_valor_total"));
    m_total->setPlaceholderText(QStringLiteral("0,00"));
    m_status = combo(grade, QStringLiteral("Status"), STATUS_DESPESA, 1, 0, 18);
    m_status->setObjectName(QStringLiteral("campo_status"));
    m_status->setCurrentText(c.status);
    m_data = entry(grade, QStringLiteral("Vencimento"), 1, 1, 14, true, c.data);
    m_data->setObjectName(QStringLiteral("campo_data_despesa"));
    m_data->setPlaceholderText(QStringLiteral("DD/MM/AAAA"));
    m_cartao = combo(grade, QStringLiteral("Cartão relacionado obrigatório se categoria for Cartão"),
                     opcoes_cartoes(m_nomes_cartoes, c.cartao, c.nome), 1, 2, 30, true);
    m_cartao->setObjectName(QStringLiteral("campo_cartao"));
    // The choices reorder as the person types; a completer would type for them.
    m_cartao->setCompleter(nullptr);
    // Clearing the index before setting the text keeps the box from staying on its first choice.
    // The stored name is then shown as free text, even when it is not among the choices. The
    // account and payer boxes below do the same.
    m_cartao->setCurrentIndex(-1);
    m_cartao->setEditText(c.cartao);
    // The cast relies on entry() and combo() having given `grade` a grid layout. Spare width is
    // shared 3:2:3, so the name and card columns grow more than the date's.
    auto* g = static_cast<QGridLayout*>(grade->layout());
    g->setColumnStretch(0, 3);
    g->setColumnStretch(1, 2);
    g->setColumnStretch(2, 3);
    v->addWidget(grade);

    // Under the card: the limit line and the card creation. The button lives
    // in a box of its own: Enter in a field looks for a "Salvar"-like button
    // among the field's containers, and "Criar" would be one.
    auto* faixa_cartao = new QWidget(conteudo);
    auto* linha_cartao = new QHBoxLayout(faixa_cartao);
    linha_cartao->setContentsMargins(0, 0, 0, 0);
    linha_cartao->setSpacing(12);
    m_limite = linha_informativa(faixa_cartao, "linha_limite", 10);
    linha_cartao->addWidget(m_limite, 1);
    QPushButton* criar = botao_colorido(
        faixa_cartao, QStringLiteral("+ Criar cartão"), [this] { emit criar_cartao(); }, QLatin1String(COR_VERDE));
    criar->setObjectName(QStringLiteral("botao_criar_cartao"));
    linha_cartao->addWidget(criar, 0, Qt::AlignTop);
    v->addWidget(faixa_cartao);

    // Interest, hidden for card purchases (their interest is the card's).
    m_bloco_juros = new QWidget(conteudo);
    auto* hj = new QHBoxLayout(m_bloco_juros);
    hj->setContentsMargins(0, 0, 0, 0);
    hj->setSpacing(14);
    auto* campo_juros = new QWidget(m_bloco_juros);
    m_juros = entry(campo_juros, QStringLiteral("Juros ao dia % (sem cartão)"), 0, 0, 12, false, c.juros);
    m_juros->setObjectName(QStringLiteral("campo_juros"));
    hj->addWidget(campo_juros);
    QLabel* nota = rotulo(m_bloco_juros,
                          QStringLiteral("Sem cartão: usa o juros ao dia. Com cartão: usa juros mensal da fatura; se "
                                         "for parcelado, usa juros parcelado/mês."),
                          9, false, COR_TEXTO_FRACO);
    nota->setObjectName(QStringLiteral("nota_juros"));
    nota->setWordWrap(true);
    hj->addWidget(nota, 1, Qt::AlignBottom);
    v->addWidget(m_bloco_juros);

    // Formula and its preview.
    auto* campo_formula = new QWidget(conteudo);
    m_formula =
        entry(campo_formula, QStringLiteral("Fórmula (opcional) - ex.: =saldo*15,5%"), 0, 0, 40, false, c.formula);
    m_formula->setObjectName(QStringLiteral("campo_formula"));
    v->addWidget(campo_formula);
    m_previa = linha_informativa(conteudo, "previa_formula");
    v->addWidget(m_previa);

    // Instalments.
    auto* caixa = new QFrame(conteudo);
    caixa->setObjectName(QStringLiteral("caixa_parcelamento"));
    caixa->setProperty(PROP_PAPEL, QStringLiteral("bloco"));
    auto* cv = new QVBoxLayout(caixa);
    cv->setContentsMargins(14, 10, 14, 12);
    cv->setSpacing(8);
    cv->addWidget(rotulo(caixa, QStringLiteral("Parcelamento"), 10, true, COR_DOURADO_CLARO));
    auto* hp = new QHBoxLayout;
    hp->setSpacing(16);
    m_parcelado = new QCheckBox(QStringLiteral("Despesa parcelada (com ou sem cartão)"), caixa);
    m_parcelado->setObjectName(QStringLiteral("check_parcelado"));
    m_parcelado->setChecked(c.parcelado);
    hp->addWidget(m_parcelado, 0, Qt::AlignBottom);
    auto* campo_parcelas = new QWidget(caixa);
    m_parcelas = entry(campo_parcelas, QStringLiteral("Quantidade de parcelas"), 0, 0, 8, false, c.parcelas);
    m_parcelas->setObjectName(QStringLiteral("campo_parcelas"));
    hp->addWidget(campo_parcelas);
    hp->addStretch(1);
    cv->addLayout(hp);
    m_estimativa = linha_informativa(caixa, "linha_estimativa");
    cv->addWidget(m_estimativa);
    v->addWidget(caixa);

    // Recurrence and the linked account.
    auto* grade2 = new QWidget(conteudo);
    // This grid is made by hand because a check box goes in first, before a combo() call could
    // provide one. The combos added afterwards share it.
    auto* g2 = new QGridLayout(grade2);
    g2->setContentsMargins(0, 0, 0, 0);
    g2->setHorizontalSpacing(14);
    g2->setVerticalSpacing(8);
    m_recorrente = new QCheckBox(QStringLiteral("Despesa permanente / recorrente"), grade2);
    m_recorrente->setObjectName(QStringLiteral("check_recorrente"));
    m_recorrente->setChecked(c.permanente);
    g2->addWidget(m_recorrente, 0, 0, Qt::AlignBottom);
    m_conta = combo(grade2, QStringLiteral("Conta vinculada (opcional -- de qual conta é essa dívida)"),
                    nomes_das_contas(m_db), 0, 1, 30, true);
    m_conta->setObjectName(QStringLiteral("campo_conta_vinculada"));
    m_conta->setCurrentIndex(-1);
    m_conta->setEditText(c.conta_vinculada);

    // Who paid and the OK mark.
    m_quem = combo(grade2, QStringLiteral("Quem pagou?"), opcoes_quem_pagou(m_db.listar_quem_pagou()), 1, 0, 24, true);
    m_quem->setObjectName(QStringLiteral("campo_quem_pagou"));
    m_quem->setCurrentIndex(-1);
    m_quem->setEditText(c.quem_pagou);
    auto* bloco_ok = new QWidget(grade2);
    auto* vo = new QVBoxLayout(bloco_ok);
    vo->setContentsMargins(0, 0, 0, 0);
    vo->setSpacing(4);
    m_ok = new QCheckBox(QStringLiteral("OK -- já confirmado/conferido"), bloco_ok);
    m_ok->setObjectName(QStringLiteral("check_ok"));
    m_ok->setChecked(c.confirmado);
    vo->addWidget(m_ok);
    m_linha_ok = linha_informativa(bloco_ok, "linha_ok");
    vo->addWidget(m_linha_ok);
    g2->addWidget(bloco_ok, 1, 1, Qt::AlignBottom);
    g2->setColumnStretch(0, 1);
    g2->setColumnStretch(1, 2);
    v->addWidget(grade2);
    v->addStretch(1);

    // Placed in the dialog's body rather than in the scrolled content, so the save button stays in
    // view when a small window makes the fields scroll.
    auto* botoes = new QHBoxLayout;
    botoes->addStretch(1);
    QPushButton* salvar_b = botao_colorido(
        this, QStringLiteral("Salvar despesa"), [this] { _salvar(); }, QLatin1String(COR_LARANJA));
    salvar_b->setObjectName(QStringLiteral("botao_salvar_despesa"));
    botoes->addWidget(salvar_b);
    corpo()->addLayout(botoes);

    // Connected after the fields are filled, so loading an expense does not count as typing.
    // Otherwise a stored formula would run atualizar_formula(true) and replace the stored total.
    connect(m_linha, &QLineEdit::textChanged, this, [this] { linha_digitada(false); });
    connect(m_linha, &QLineEdit::editingFinished, this, [this] { linha_digitada(true); });
    // The name takes part in ordering the card choices, so they are rebuilt as it changes.
    connect(m_nome, &QLineEdit::textChanged, this, [this] { seguir_cartoes(false); });
    connect(m_categoria, &QComboBox::currentTextChanged, this, [this] { categoria_mudou(); });
    connect(m_total, &QLineEdit::textChanged, this, [this] {
        seguir_cartoes(false);
        atualizar_estimativa();
    });
    connect(m_data, &QLineEdit::textChanged, this, [this] { agendar_limite(); });
    // textEdited reports the person's typing and not text set by code, which is what lets
    // seguir_cartoes(true) mean "hands on the card box". Choices from the list arrive through
    // textActivated instead, and editTextChanged covers the estimate for both.
    connect(m_cartao->lineEdit(), &QLineEdit::textEdited, this, [this] { seguir_cartoes(true); });
    connect(m_cartao, &QComboBox::textActivated, this, [this] {
        seguir_cartoes(false);
        atualizar_estimativa();
        atualizar_limite();
    });
    connect(m_cartao, &QComboBox::editTextChanged, this, [this] { atualizar_estimativa(); });
    connect(m_formula, &QLineEdit::textChanged, this, [this] { atualizar_formula(true); });
    connect(m_parcelado, &QCheckBox::toggled, this, [this] { atualizar_estimativa(); });
    // Two signals on purpose: ticking the instalment box reacts to typing alone, while the
    // estimate follows the text however it changed.
    connect(m_parcelas, &QLineEdit::textEdited, this, [this] { parcelas_digitadas(); });
    connect(m_parcelas, &QLineEdit::textChanged, this, [this] { atualizar_estimativa(); });
    connect(m_status, &QComboBox::currentTextChanged, this, [this] { status_mudou(); });
    connect(m_ok, &QCheckBox::toggled, this, [this] { atualizar_ok(); });

    // Runs by hand what the connections would have done during loading. The category goes first
    // because it may put a card in an empty box, and the estimate and the limit both read that
    // box.
    categoria_mudou();
    // A stored formula's value is already the stored total, which stays as it is.
    atualizar_formula(false);
    atualizar_estimativa();
    atualizar_ok();
    atualizar_limite();

    m_foco_inicial = m_nome;
    // The shot is tied to the dialog and the pointer clears itself when the field is destroyed, so
    // closing the dialog within the 60 ms leaves nothing to focus.
    QPointer<QWidget> foco = m_nome;
    QTimer::singleShot(60, this, [foco] {
        if (foco) foco->setFocus();
    });
}

// Compares the normalised text, so the accent and capital of "Cartão" do not matter. The expected
// value must therefore stay in its normalised form, "cartao".
bool DialogoDespesa::categoria_cartao() const {
    return normalizar_texto_busca(m_categoria->currentText()) == QStringLiteral("cartao");
}

// Finds the card by exact name after trimming the typed side: " Azul " finds "Azul", "azul" does
// not. It searches the list in memory, without a store read, and returns a copy that stays valid
// when recarregar_cartoes() replaces the list.
std::optional<CartaoEscolha> DialogoDespesa::cartao_cadastrado(const QString& nome) const {
    const QString n = nome.trimmed();
    for (const CartaoEscolha& c : m_cartoes)
        if (c.nome == n) return c;
    return std::nullopt;
}

// Switches the form between card and non-card expenses. Hiding the interest and the linked account
// does not clear them: campos() still returns their text, and it is there again when the category
// changes back.
void DialogoDespesa::categoria_mudou() {
    const bool cartao = categoria_cartao();
    if (QLabel* r = rotulo_do_campo(m_data))
        r->setText(cartao && !editando() ? QStringLiteral("Data da compra") : QStringLiteral("Vencimento"));
    m_bloco_juros->setVisible(!cartao);
    if (QWidget* celula = celula_do_campo(m_conta)) celula->setVisible(!cartao);
    // Goes before the estimate and the limit, since it may fill the card that both of them read.
    seguir_cartoes(false);
    atualizar_estimativa();
    // A choice, not a key: the line follows at once.
    atualizar_limite();
}

// Common step after a change that affects the card: rebuild the choices from the typed card and
// the name, fill an empty box for a card expense, then schedule the limit line.
// `digitando_no_cartao` turns off the filling alone; the other two steps still run.
void DialogoDespesa::seguir_cartoes(bool digitando_no_cartao) {
    trocar_opcoes(m_cartao, opcoes_cartoes(m_nomes_cartoes, m_cartao->currentText(), m_nome->text()));
    // Filling the first card while the person empties the box would fight
    // their typing; the box is filled again from the other fields.
    if (!digitando_no_cartao && categoria_cartao() && m_cartao->currentText().trimmed().isEmpty() &&
        m_cartao->count() > 1) {
        // Index 1 is the first card, hence the count check above: a list with a single entry has
        // no card to offer. With the combo's signals blocked, editTextChanged does not reach the
        // estimate, so it is updated explicitly.
        const QSignalBlocker bloqueio(m_cartao);
        m_cartao->setEditText(m_cartao->itemText(1));
        atualizar_estimativa();
    }
    agendar_limite();
}

// Starting a running timer restarts its count, so keys at 0, 5 and 10 ms lead to a single update
// at 22 ms.
void DialogoDespesa::agendar_limite() {
    m_timer_limite->start();
}

// Gathers the current fields, asks the store for the card's limit and shows the resulting line.
// Stopping the timer first means a direct call also settles a pending one, instead of being
// followed by a second read of the same values.
void DialogoDespesa::atualizar_limite() {
    m_timer_limite->stop();
    EntradaLimite e;
    e.cartao = m_cartao->currentText().trimmed();
    e.categoria_cartao = categoria_cartao();
    e.criando = !editando();
    e.cartao_cadastrado = cartao_cadastrado(e.cartao);
    e.data = m_data->text();
    e.total = m_total->text();
    e.pago_guardado = m_guardada ? m_guardada->pago : 0.0;
    // Stays empty both when no card is given, which skips the store read, and when the read fails.
    // linha_limite() receives the inputs as well, so it can word the line for either case.
    std::optional<LimiteCartao> limite;
    if (!e.cartao.isEmpty()) {
        try {
            limite = m_db.limite_cartao(e.cartao, m_guardada ? std::optional(m_guardada->impressao.id) : std::nullopt);
        } catch (const Erro&) {
            // The line says it could not compute the limit.
        }
    }
    mostrar_linha(m_limite, linha_limite(e, limite));
}

// Needs no store read, so it can run on each key. A card that is empty or not registered counts as
// having no instalment interest (0.0).
void DialogoDespesa::atualizar_estimativa() {
    const std::optional<CartaoEscolha> c = cartao_cadastrado(m_cartao->currentText());
    m_estimativa->setText(texto_estimativa(m_total->text(), quantidade_parcelas(m_parcelas->text()),
                                           c ? c->juros_parcelado : 0.0, m_parcelado->isChecked()));
}

void DialogoDespesa::atualizar_formula(bool preencher_total) {
    const PreviaFormula p =
        previa_formula(m_formula->text(), [this](const QString& f) { return m_db.avaliar_formula(f, m_contexto); });
    mostrar_linha(m_previa, p.linha);
    // Writing the total fires its textChanged, which updates the card choices, the limit and the
    // estimate, so none of them is called here. A formula that gives no value leaves the total as
    // it was.
    if (preencher_total && p.valor) m_total->setText(valor_no_campo(*p.valor));
}

// The box follows the typed count in both directions: typing "12" leaves it unticked at "1" and
// ticks it at "12", and deleting back to "1" unticks it again. The person can still change it by
// hand until the next key in this field.
void DialogoDespesa::parcelas_digitadas() {
    m_parcelado->setChecked(quantidade_parcelas(m_parcelas->text()) > 1);
}

// Suggests a payer when none is given and keeps one already typed. Moving to another status
// afterwards does not take the suggestion back.
void DialogoDespesa::status_mudou() {
    if (m_status->currentText() == QStringLiteral("Pago no Cartão") && m_quem->currentText().trimmed().isEmpty())
        m_quem->setEditText(QStringLiteral("Cartão"));
}

// The text depends on the box now and on the mark as stored, with its time; a new expense passes
// false and an empty time.
void DialogoDespesa::atualizar_ok() {
    m_linha_ok->setText(texto_ok(m_ok->isChecked(), m_guardada && m_guardada->confirmado,
                                 m_guardada ? m_guardada->confirmado_em : QString()));
}

void DialogoDespesa::linha_digitada(bool terminou) {
    const EfeitoLinhaDigitavel e = efeito_linha_digitavel(m_linha->text(), terminou, m_nome->text(), relogio::hoje());
    mostrar_linha(m_info_linha, e.linha);
    // Leaving the field only judges it: a line that reads filled the fields
    // as it was typed.
    if (terminou) return;
    // Parts the line does not supply are left as typed. These writes fire the fields' own signals,
    // and each restarts the limit timer, so one paste still costs one limit read.
    if (e.nome) m_nome->setText(*e.nome);
    if (e.total) m_total->setText(*e.total);
    if (e.data) m_data->setText(*e.data);
}

void DialogoDespesa::recarregar_cartoes(const QString& escolhido) {
    // The list is replaced before the chosen name goes into the box: setting the text runs the
    // estimate, which looks the name up in m_cartoes and would miss a card just created.
    m_cartoes = cartoes_escolha(m_db.listar_cartoes());
    m_nomes_cartoes.clear();
    for (const CartaoEscolha& c : m_cartoes) m_nomes_cartoes << c.nome;
    if (!escolhido.isEmpty()) m_cartao->setEditText(escolhido);
    seguir_cartoes(false);
    atualizar_estimativa();
    atualizar_limite();
}

// Returns the raw texts, neither trimmed nor parsed, including those of hidden fields. Reading and
// refusing them is left to plano_salvar_despesa().
CamposDespesa DialogoDespesa::campos() const {
    CamposDespesa c;
    c.nome = m_nome->text();
    c.categoria = m_categoria->currentText();
    c.total = m_total->text();
    c.status = m_status->currentText();
    c.data = m_data->text();
    c.cartao = m_cartao->currentText();
    c.juros = m_juros->text();
    c.formula = m_formula->text();
    c.parcelado = m_parcelado->isChecked();
    c.parcelas = m_parcelas->text();
    c.permanente = m_recorrente->isChecked();
    c.conta_vinculada = m_conta->currentText();
    c.quem_pagou = m_quem->currentText();
    c.confirmado = m_ok->isChecked();
    c.linha_digitavel = m_linha->text();
    return c;
}

// The signal is emitted outside tentar(), so this call reports only fields that do not read.
// Errors from the store are reported by the receiver's own tentar() in popup_despesa().
void DialogoDespesa::_salvar() {
    PlanoDespesa plano;
    if (!tentar(this, [&] {
            plano = plano_salvar_despesa(campos(), m_guardada,
                                         [this](const QString& nome) { return cartao_cadastrado(nome); });
        }))
        return;
    emit salvar(plano);
}

DialogoDespesa* popup_despesa(OurivelApp& app, std::optional<qint64> did, std::function<void()> ao_salvar) {
    Banco& db = app.db();
    std::optional<db::Linha> despesa;
    if (did) {
        despesa = db.obter_despesa(*did);
        if (!despesa) {
            mostrar_erro(&app, QStringLiteral("Despesa não encontrada."));
            return nullptr;
        }
    }
    auto* d = new DialogoDespesa(&app, db, despesa);
    std::optional<Banco::ImpressaoDespesa> impressao;
    // Taken from the same row that filled the fields and kept until the save, so the edit is
    // handed over with the expense as it was at opening, not as it is later.
    if (despesa) impressao = Banco::impressao_despesa(*despesa);
    QPointer<OurivelApp> janela = &app;
    QPointer<DialogoDespesa> dialogo = d;
    // The window is the connection's context, so the captured pointers are guarded ones that
    // become null when either object is destroyed.
    QObject::connect(d, &DialogoDespesa::salvar, &app, [janela, dialogo, impressao, ao_salvar](const PlanoDespesa& p) {
        if (!janela || !dialogo) return;
        Banco& banco = janela->db();
        const bool salvou = tentar(dialogo, [&] {
            // The plan picks exactly one write. The edit path dereferences `impressao`, which is
            // set under the same condition as the dialog's m_guardada, so a plan for a new expense
            // must not choose it. The series path takes no formula.
            switch (p.caminho) {
                case CaminhoDespesa::serie:
                    banco.adicionar_despesa_parcelada_cartao(p.dados);
                    break;
                case CaminhoDespesa::edicao:
                    banco.salvar_edicao_despesa(*impressao, p.dados, p.formula);
                    break;
                case CaminhoDespesa::unica:
                    banco.salvar_despesa_nova(p.dados, p.formula);
                    break;
            }
        });
        if (!salvou) return;
        positivo();
        // Closes before the callback, so the screen refreshes with the dialog gone. Nothing after
        // this point may use `dialogo`.
        dialogo->close();
        if (ao_salvar)
            ao_salvar();
        else
            janela->escolher_menu(QStringLiteral("Despesas"));
    });
    QObject::connect(d, &DialogoDespesa::criar_cartao, &app, [janela, dialogo] {
        if (!janela || !dialogo) return;
        // The expense dialog may be closed while the card dialog is still open, so the pointer is
        // tested again when the card is saved.
        popup_cartao(*janela, std::nullopt, {}, [dialogo](const QString& cartao, const QString&) {
            if (dialogo) dialogo->recarregar_cartoes(cartao);
        });
    });
    return d;
}

// The namespace qualifier is needed because inside the class the member's name hides the free
// function. No callback is passed, so a save ends on the expenses screen.
QDialog* OurivelApp::popup_despesa(std::optional<qint64> did) {
    return ourivel::popup_despesa(*this, did);
}

}  // namespace ourivel
