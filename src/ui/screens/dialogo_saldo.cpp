/*
 * Adds or edits an account with its balance and an optional scheduled payment. The holder and the
 * type decide which banks are suggested, so a change to either rebuilds the bank's choices, and
 * the summary line follows the four main fields. Saving reads the fields in turn and stops at the
 * first bad one, leaving the focus there; only a complete request is emitted. popup_saldo loads
 * the account, feeds the dialog and writes the request, and closes the dialog once the store
 * accepts it.
 */
#include "ui/screens/dialogo_saldo.h"

#include "common/datas.h"
#include "common/valores.h"
#include "ui/construtores.h"
#include "ui/estilo.h"
#include "ui/ourivel_app.h"
#include "ui/screens/campos_dialogo.h"
#include "ui/screens/tela_saldos.h"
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
#include <QTimer>
#include <QVBoxLayout>

namespace ourivel {

namespace {

constexpr int LARGURA = 780;
constexpr int ALTURA = 500;

// The field columns of a grid made by the builders share its width alike.
void igualar_colunas(QWidget* campos, int colunas) {
    if (auto* g = qobject_cast<QGridLayout*>(campos->layout()))
        for (int c = 0; c < colunas; ++c) g->setColumnStretch(c, 1);
}

// An amount typed in a field; `erro` is the sentence of a text that is not one.
std::optional<double> ler_valor(QWidget* dialogo, QLineEdit* campo, const QString& erro) {
    // An amount out of range carries its own message, while text that cannot be read as an amount
    // gets the caller's sentence, which names the field.
    try {
        return parse_valor(campo->text());
    } catch (const ValorForaDoLimite& e) {
        mostrar_erro(dialogo, e.mensagem());
    } catch (const ErroConversao&) {
        mostrar_erro(dialogo, erro);
    }
    // Only the failures get here: the field is focused with its text selected, so typing replaces
    // it.
    campo->setFocus();
    campo->selectAll();
    return std::nullopt;
}

}  // namespace

DialogoSaldo::DialogoSaldo(QWidget* janela, const std::optional<LinhaSaldo>& conta, const QStringList& titulares,
                           std::function<QStringList(const QString&)> bancos_do_titular)
    : DialogoPopup(janela, conta ? QStringLiteral("Editar conta / saldo") : QStringLiteral("Adicionar conta / saldo"),
                   LARGURA, ALTURA),
      m_bancos_do_titular(std::move(bancos_do_titular)) {
    // Left unset for a new account; _salvar copies it into the request, so an edited account keeps
    // its id.
    if (conta) m_sid = conta->id;
    QVBoxLayout* v = corpo();

    auto* campos = new QWidget(this);
    QStringList tipos = tipos_conta_dialogo();
    // A type written by an older version stays as it is unless changed.
    if (conta && !conta->tipo.trimmed().isEmpty() && !tipos.contains(conta->tipo)) tipos << conta->tipo;
    m_tipo = combo(campos, QStringLiteral("Tipo da conta"), tipos, 0, 0);
    m_tipo->setObjectName(QStringLiteral("campo_tipo_conta"));
    m_tipo->setCurrentText(conta && !conta->tipo.trimmed().isEmpty() ? conta->tipo : TIPOS_CONTA.front());

    m_titular = combo(campos, QStringLiteral("Usuário da conta"), titulares, 0, 1, 28, true);
    m_titular->setObjectName(QStringLiteral("campo_titular"));
    // A filled combo box starts on its first entry, so the selection is cleared before the text is
    // written; a new account then opens with no holder instead of the first suggestion.
    m_titular->setCurrentIndex(-1);
    m_titular->setEditText(conta ? conta->titular : QString());

    // Built after the type and the holder because its suggestions are read from both boxes.
    m_banco =
        combo(campos, QStringLiteral("Banco / descrição"),
              sugestoes_bancos(m_bancos_do_titular(m_titular->currentText()), m_tipo->currentText()), 1, 0, 22, true);
    m_banco->setObjectName(QStringLiteral("campo_banco"));
    m_banco->setCurrentIndex(-1);
    m_banco->setEditText(conta ? conta->banco : QString());

    m_valor = entry(campos, conta ? QStringLiteral("Saldo atual") : QStringLiteral("Saldo inicial/adicionar"), 1, 1, 28,
                    false, conta ? valor_para_campo(conta->valor) : QStringLiteral("0"));
    m_valor->setObjectName(QStringLiteral("campo_valor_saldo"));
    igualar_colunas(campos, 2);
    v->addWidget(campos);

    m_resumo = rotulo(this, QString(), 10, true, COR_DOURADO_CLARO);
    m_resumo->setObjectName(QStringLiteral("resumo_conta"));
    m_resumo->setWordWrap(true);
    v->addWidget(m_resumo);
    QLabel* ajuda = rotulo(this,
                           QStringLiteral("Fluxo: escolha o tipo, selecione ou digite o usuário da conta, depois "
                                          "informe o banco/descrição e o saldo."),
                           9, false, COR_TEXTO_FRACO);
    ajuda->setWordWrap(true);
    v->addWidget(ajuda);

    // The scheduled payment in a box of its own.
    auto* caixa = new QFrame(this);
    caixa->setObjectName(QStringLiteral("caixa_pagamento_programado"));
    caixa->setProperty(PROP_PAPEL, QStringLiteral("bloco"));
    auto* cv = new QVBoxLayout(caixa);
    cv->setContentsMargins(14, 12, 14, 14);
    cv->setSpacing(10);
    m_pagamento =
        new QCheckBox(QStringLiteral("Programar próximo pagamento (ex.: holerite) -- credita sozinho no dia"), caixa);
    m_pagamento->setObjectName(QStringLiteral("check_pagamento"));
    m_pagamento->setFont(fonte(10, true));
    m_pagamento->setChecked(conta && conta->pagamento_ativo);
    cv->addWidget(m_pagamento);
    auto* campos_pagamento = new QWidget(caixa);
    m_valor_pagamento = entry(campos_pagamento, QStringLiteral("Valor do pagamento"), 0, 0, 16, false,
                              conta ? valor_para_campo(conta->pagamento_valor, true) : QString());
    m_valor_pagamento->setObjectName(QStringLiteral("campo_valor_pagamento"));
    m_data_pagamento = entry(campos_pagamento, QStringLiteral("Data do próximo pagamento"), 0, 1, 14, true,
                             conta ? iso_para_br(conta->pagamento_data) : QString());
    m_data_pagamento->setObjectName(QStringLiteral("campo_data_pagamento"));
    m_data_pagamento->setPlaceholderText(QStringLiteral("DD/MM/AAAA"));
    // A blank description is replaced by the default, so an edited account without one opens with
    // it like a new account.
    const QString descricao = conta ? conta->pagamento_descricao.trimmed() : QString();
    m_descricao_pagamento = entry(campos_pagamento, QStringLiteral("Descrição"), 0, 2, 22, false,
                                  descricao.isEmpty() ? QStringLiteral("Holerite") : descricao);
    m_descricao_pagamento->setObjectName(QStringLiteral("campo_descricao_pagamento"));
    igualar_colunas(campos_pagamento, 3);
    cv->addWidget(campos_pagamento);
    v->addWidget(caixa);

    v->addStretch(1);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch(1);
    QPushButton* salvar_b = botao(
        this, conta ? QStringLiteral("Salvar alterações") : QStringLiteral("Salvar conta"), [this] { _salvar(); },
        QLatin1String(COR_VERDE));
    salvar_b->setObjectName(QStringLiteral("botao_salvar_conta"));
    botoes->addWidget(salvar_b);
    v->addLayout(botoes);

    // Connected after the fields have their starting values, so filling them does not run handlers
    // that use widgets still to be created.
    connect(m_tipo, &QComboBox::currentTextChanged, this, [this] { tipo_mudou(); });
    // textEdited reports typing only, not text set by code, so typing a holder refreshes the
    // suggestions without choosing a bank; textActivated, next, covers a choice and may replace
    // the bank.
    connect(m_titular->lineEdit(), &QLineEdit::textEdited, this, [this] { seguir_titular(); });
    connect(m_titular, &QComboBox::textActivated, this, [this] { titular_escolhido(); });
    connect(m_titular, &QComboBox::editTextChanged, this, [this] { atualizar_resumo(); });
    connect(m_banco, &QComboBox::editTextChanged, this, [this] { atualizar_resumo(); });
    connect(m_valor, &QLineEdit::textChanged, this, [this] { atualizar_resumo(); });
    atualizar_resumo();
    m_foco_inicial = m_titular;
    QPointer<QWidget> foco = m_titular;
    QTimer::singleShot(60, this, [foco] {
        if (foco) foco->setFocus();
    });
}

QString DialogoSaldo::resumo() const {
    return m_resumo->text();
}

void DialogoSaldo::seguir_titular() {
    // Only the choices are meant to change: callers read the bank's text afterwards to decide
    // whether to replace it, so this step must leave that text as it is.
    trocar_opcoes(m_banco, sugestoes_bancos(m_bancos_do_titular(m_titular->currentText()), m_tipo->currentText()));
}

void DialogoSaldo::titular_escolhido() {
    seguir_titular();
    QStringList opcoes;
    for (int i = 0; i < m_banco->count(); ++i) opcoes << m_banco->itemText(i);
    const QString banco = m_banco->currentText().trimmed();
    // The drop-down also reports a typed holder that equals a choice when the
    // person leaves the box; a bank typed meanwhile is kept then, and only an
    // empty one is filled. A holder picked from the list (the box keeps the
    // focus) brings that holder's first bank in place of one it does not have.
    const bool escolhido_na_lista = m_titular->hasFocus() || m_titular->lineEdit()->hasFocus();
    // With choices "Banco A" and "Banco B" and "Banco C" in the field, picking the holder from the
    // list puts "Banco A" there, while leaving the box keeps "Banco C". An empty field gets "Banco
    // A" in both cases.
    const bool trocar = banco.isEmpty() || (escolhido_na_lista && !entre_as_opcoes(banco, opcoes));
    // A holder with no suggestions leaves the field alone, which also keeps front() from being
    // called on an empty list.
    if (!opcoes.isEmpty() && trocar) m_banco->setEditText(opcoes.front());
    atualizar_resumo();
}

void DialogoSaldo::tipo_mudou() {
    seguir_titular();
    // Physical cash needs no bank to be typed, so an empty field takes the type's name; a text
    // already there is kept.
    if (tipo_dinheiro_fisico(m_tipo->currentText()) && m_banco->currentText().trimmed().isEmpty())
        m_banco->setEditText(TIPO_DINHEIRO_FISICO);
    atualizar_resumo();
}

void DialogoSaldo::atualizar_resumo() {
    m_resumo->setText(
        texto_resumo_conta(m_tipo->currentText(), m_titular->currentText(), m_banco->currentText(), m_valor->text()));
}

void DialogoSaldo::_salvar() {
    PedidoSaldo p;
    p.sid = m_sid;
    p.conta.titular_nome = m_titular->currentText().trimmed();
    p.conta.banco_nome = m_banco->currentText().trimmed();
    p.conta.tipo = m_tipo->currentText();
    const auto valor =
        ler_valor(this, m_valor, QStringLiteral("O saldo precisa ser um valor em reais, como 1.234,56."));
    if (!valor) return;
    p.conta.valor = *valor;

    p.pagamento.ativo = m_pagamento->isChecked();
    // The payment fields are checked only while the box is ticked; otherwise a bad date or amount
    // left in them does not block saving, and their texts are not copied to the request.
    if (p.pagamento.ativo) {
        const auto v = ler_valor(this, m_valor_pagamento,
                                 QStringLiteral("O valor do pagamento precisa ser um valor em reais, como 1.234,56."));
        if (!v) return;
        p.pagamento.valor = *v;
        // The request takes the date in ISO form; a text that does not convert is handled like a
        // bad amount, with the field selected for retyping.
        try {
            p.pagamento.data = data_br_para_iso(m_data_pagamento->text());
        } catch (const ErroConversao&) {
            mostrar_erro(this, QStringLiteral("Data do próximo pagamento inválida. Use o formato DD/MM/AAAA."));
            m_data_pagamento->setFocus();
            m_data_pagamento->selectAll();
            return;
        }
        p.pagamento.descricao = m_descricao_pagamento->text().trimmed();
    }
    emit salvar(p);
}

DialogoSaldo* popup_saldo(OurivelApp& app, std::function<void(const QString&)> ao_salvar, std::optional<qint64> sid) {
    Banco& db = app.db();
    std::optional<LinhaSaldo> conta;
    // With an id the account is read afresh from the store, and one that is not found is reported
    // without opening the dialog. Without an id `conta` stays empty, which puts the dialog in its
    // adding form.
    if (sid) {
        const auto linha = db.obter_saldo_por_id(*sid);
        if (!linha) {
            mostrar_erro(&app, QStringLiteral("Conta/saldo não encontrado."));
            return nullptr;
        }
        conta = linha_saldo(*linha);
    }
    const QStringList titulares = sugestoes_titulares(db.listar_titulares_contas(), app.nomes_pessoas_da_conta());
    // The bank lookup holds the store by reference and runs again at holder and type changes, so
    // the store must live as long as the dialog.
    auto* d = new DialogoSaldo(&app, conta, titulares,
                               [&db](const QString& titular) { return db.listar_bancos_por_titular(titular); });
    QPointer<OurivelApp> janela = &app;
    QObject::connect(d, &DialogoSaldo::salvar, &app, [janela, d, ao_salvar](const PedidoSaldo& p) {
        if (!janela) return;
        QString nome;
        // The store returns the name handed on to the callback; a refusal leaves the dialog open
        // with the fields intact.
        if (!tentar(d, [&] { nome = janela->db().salvar_conta_com_pagamento(p.sid, p.conta, p.pagamento); })) return;
        positivo();
        d->close();
        if (ao_salvar)
            ao_salvar(nome);
        else
            mostrar_saldos(*janela);
    });
    return d;
}

}  // namespace ourivel
