/*
 * Collects a withdrawal, transfer or investment of a balance in a dialog and runs it once
 * confirmed. Changes in the boxes, apart from the note, go through atualizar, which reads the
 * boxes, asks previa_transferencia for a preview and writes choices, destination and text back.
 * The last preview stays in m_previa, and _confirmar uses it to settle the origin before it checks
 * the amount and emits the request. The opener's handler then runs the request against the store
 * and closes the dialog only when that worked.
 */
#include "ui/screens/dialogo_transferencia.h"

#include "common/valores.h"
#include "ui/construtores.h"
#include "ui/estilo.h"
#include "ui/ourivel_app.h"
#include "ui/screens/campos_dialogo.h"
#include "ui/screens/dinheiro_proventos.h"
#include "ui/screens/tela_saldos.h"
#include "ui/servicos.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>

namespace ourivel {

namespace {

constexpr int LARGURA = 800;
constexpr int ALTURA = 450;

// Signals are blocked during the write because editTextChanged is connected to atualizar, which
// writes these same boxes; otherwise each write would start another atualizar inside the running
// one.
void definir_texto(QComboBox* c, const QString& texto) {
    const QSignalBlocker bloqueio(c);
    c->setEditText(texto);
}

// Gives the PROP_COR value that atualizar sets on the preview label. The normal colour is returned
// after the switch, so every path yields a value.
const char* cor_da_previa(PreviaTransferencia::Cor cor) {
    switch (cor) {
        case PreviaTransferencia::Cor::vermelho:
            return "vermelho";
        case PreviaTransferencia::Cor::amarelo:
            return "amarelo";
        case PreviaTransferencia::Cor::normal:
            break;
    }
    return "texto";
}

}  // namespace

DialogoTransferencia::DialogoTransferencia(QWidget* janela, std::vector<std::pair<QString, double>> contas,
                                           std::vector<std::pair<QString, double>> proventos)
    : DialogoPopup(janela, QStringLiteral("Sacar / transferir saldo"), LARGURA, ALTURA),
      m_contas(std::move(contas)),
      m_proventos(std::move(proventos)) {
    // Read from the member, since the parameter was already moved from. The names keep the order
    // of the accounts and later serve to resolve a typed destination.
    for (const auto& [nome, valor] : m_contas) m_nomes << nome;
    QVBoxLayout* v = corpo();
    v->addWidget(rotulo(this, QStringLiteral("Sacar ou transferir saldo"), 13, true, COR_TEXTO));
    QLabel* ajuda = rotulo(this,
                           QStringLiteral("Escolha a origem e a ação. Se escolher proventos, o app usa somente o "
                                          "saldo de proventos registrado naquela conta."),
                           9, false, COR_TEXTO_FRACO);
    ajuda->setWordWrap(true);
    v->addWidget(ajuda);

    auto* campos = new QWidget(this);
    m_origem_tipo = combo(campos, QStringLiteral("Origem do saldo"),
                          {QString::fromUtf8(ORIGEM_SALDO_CONTA), QString::fromUtf8(ORIGEM_SALDO_PROVENTOS)}, 0, 0);
    m_origem_tipo->setObjectName(QStringLiteral("campo_origem_tipo"));
    m_origem = combo(campos, QStringLiteral("Conta de origem"), m_nomes, 0, 1, 30, true);
    m_origem->setObjectName(QStringLiteral("campo_origem"));
    m_acao = combo(campos, QStringLiteral("Ação"),
                   {QString::fromUtf8(ACAO_TRANSFERIR), QString::fromUtf8(ACAO_SACAR), QString::fromUtf8(ACAO_INVESTIR)},
                   1, 0);
    m_acao->setObjectName(QStringLiteral("campo_acao"));
    m_destino = combo(campos, QStringLiteral("Transferir para"), {}, 1, 1, 30, true);
    m_destino->setObjectName(QStringLiteral("campo_destino"));
    m_valor = entry(campos, QStringLiteral("Valor"), 2, 0, 16, false, QStringLiteral("0"));
    m_valor->setObjectName(QStringLiteral("campo_valor_transferencia"));
    m_observacao = entry(campos, QStringLiteral("Observação / destino do dinheiro"), 2, 1, 30);
    m_observacao->setObjectName(QStringLiteral("campo_observacao"));
    if (auto* g = qobject_cast<QGridLayout*>(campos->layout()))
        for (int c = 0; c < 2; ++c) g->setColumnStretch(c, 1);
    v->addWidget(campos);

    m_texto_previa = rotulo(this, QString(), 10, true, COR_TEXTO);
    m_texto_previa->setObjectName(QStringLiteral("previa_transferencia"));
    m_texto_previa->setWordWrap(true);
    m_texto_previa->setMinimumHeight(48);
    v->addWidget(m_texto_previa);

    v->addStretch(1);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch(1);
    QPushButton* confirmar_b = botao(
        this, QStringLiteral("Confirmar operação"), [this] { _confirmar(); }, QLatin1String(COR_VERDE));
    confirmar_b->setObjectName(QStringLiteral("botao_confirmar_operacao"));
    botoes->addWidget(confirmar_b);
    v->addLayout(botoes);

    // Filled before the signals are connected; the first preview comes from the explicit
    // atualizar(true) further down.
    if (!m_nomes.isEmpty()) definir_texto(m_origem, m_nomes.front());
    connect(m_origem_tipo, &QComboBox::currentTextChanged, this, [this] { atualizar(true); });
    connect(m_acao, &QComboBox::currentTextChanged, this, [this] { atualizar(true); });
    connect(m_origem, &QComboBox::editTextChanged, this, [this] { atualizar(true); });
    // A typed origin that names no account gives way to the first one once
    // the person leaves the box, in plain sight, before anything is confirmed.
    connect(m_origem->lineEdit(), &QLineEdit::editingFinished, this, [this] {
        if (m_previa.origem.isEmpty() && !m_previa.origens.isEmpty()) {
            definir_texto(m_origem, m_previa.origens.front());
            // definir_texto emits nothing, so the preview has to be recomputed by hand here.
            atualizar(true);
        }
    });
    // Destination and amount pass false: adjusting the destination while the person types in it
    // would overwrite the text under the cursor.
    connect(m_destino, &QComboBox::editTextChanged, this, [this] { atualizar(false); });
    connect(m_valor, &QLineEdit::textChanged, this, [this] { atualizar(false); });
    atualizar(true);

    m_foco_inicial = m_valor;
    // The pointer turns null if the field is destroyed before the 60 ms are over. Selecting the
    // whole text lets the first typed key replace it.
    QPointer<QLineEdit> foco = m_valor;
    QTimer::singleShot(60, this, [foco] {
        if (!foco) return;
        foco->setFocus();
        foco->selectAll();
    });
}

// Takes a snapshot of the boxes for the preview. The amount goes along as raw text, so half-typed
// input is left for the preview to judge.
EntradaTransferencia DialogoTransferencia::entrada() const {
    EntradaTransferencia e;
    e.origem_tipo = m_origem_tipo->currentText();
    e.acao = m_acao->currentText();
    e.origem = m_origem->currentText();
    e.destino = m_destino->currentText();
    e.valor_texto = m_valor->text();
    // The origin kind decides which balances count: dividend money or account balances. The
    // account names given below are the full list in both cases.
    e.origens = e.origem_tipo == QLatin1String(ORIGEM_SALDO_PROVENTOS) ? m_proventos : m_contas;
    e.contas = m_nomes;
    return e;
}

// Works in a fixed order: preview, choices of both boxes, destination, then the label. The label
// comes last because adjusting the destination can replace the preview.
void DialogoTransferencia::atualizar(bool ajustar_destino) {
    m_previa = previa_transferencia(entrada());
    if (m_previa.sem_origens) {
        definir_texto(m_origem, QString());
        definir_texto(m_destino, QString());
    }
    // Left alone while they stay the same: the origin's choices are rebuilt
    // only when its kind changes, not at every key typed in it.
    for (auto [caixa, opcoes] : {std::pair{m_origem, &m_previa.origens}, std::pair{m_destino, &m_previa.destinos}}) {
        QStringList atuais;
        for (int i = 0; i < caixa->count(); ++i) atuais << caixa->itemText(i);
        // Compared text by text and in order, so a mere reordering also counts as a change.
        if (atuais != *opcoes) trocar_opcoes(caixa, *opcoes);
    }
    m_destino->setEnabled(m_previa.destino_habilitado);
    // A destination is adjusted only when it can be used; with the box disabled or no origin to
    // choose, its text stays as it is.
    if (ajustar_destino && m_previa.destino_habilitado && !m_previa.sem_origens) {
        const QString destino = destino_ajustado(m_destino->currentText(), m_origem->currentText(), m_previa.destinos);
        if (destino != m_destino->currentText()) {
            definir_texto(m_destino, destino);
            // The first preview was made with the former destination, so it is taken again before
            // its text and colour are shown.
            m_previa = previa_transferencia(entrada());
        }
    }
    m_texto_previa->setText(m_previa.texto);
    definir_estilo(m_texto_previa, PROP_COR, QLatin1String(cor_da_previa(m_previa.cor)));
}

// Checks the origin first and the amount second, and stops at the first problem with the dialog
// still open. The destination is not checked here.
void DialogoTransferencia::_confirmar() {
    PedidoTransferencia p;
    p.origem_tipo = m_origem_tipo->currentText();
    p.acao = m_acao->currentText();
    const QString origem = m_origem->currentText().trimmed();
    if (m_previa.sem_origens || origem.isEmpty()) {
        mostrar_erro(this, QStringLiteral("Escolha uma conta de origem válida."));
        return;
    }
    // The name resolved by the preview wins; a text that matched no account goes out trimmed, as
    // typed.
    p.origem = m_previa.origem.isEmpty() ? origem : m_previa.origem;
    double valor = 0;
    try {
        valor = parse_valor(m_valor->text());
    } catch (const ValorForaDoLimite& e) {
        // An amount outside the limit shows its own message and ends here, whereas text that
        // cannot be converted becomes 0 and falls to the test below.
        mostrar_erro(this, e.mensagem());
        return;
    } catch (const ErroConversao&) {
        valor = 0;
    }
    // Written as a negated comparison, so a NaN would be refused too. Unreadable text arrives as
    // 0: a transfer or withdrawal stops here, while investing goes on with 0.
    if (!(valor > 0) && p.acao != QLatin1String(ACAO_INVESTIR)) {
        mostrar_erro(this, QStringLiteral("Valor precisa ser maior que zero."));
        m_valor->setFocus();
        m_valor->selectAll();
        return;
    }
    p.valor = valor;
    // For the other actions the destination stays empty, even if the box still holds a text.
    if (p.acao == QLatin1String(ACAO_TRANSFERIR)) {
        const QString destino = m_destino->currentText().trimmed();
        const QString nome = nome_escolhido(destino, m_nomes);
        p.destino = nome.isEmpty() ? destino : nome;
    }
    p.observacao = m_observacao->text();
    // Kept last, because the opener's handler runs inside this emit and may close the dialog.
    emit confirmar(p);
}

DialogoTransferencia* popup_sacar_transferir_saldo(OurivelApp& app) {
    std::vector<std::pair<QString, double>> contas;
    for (const LinhaSaldo& s : linhas_saldos(app.db().listar_saldos())) contas.emplace_back(s.nome, s.valor);
    if (contas.empty()) {
        dialogos().avisar(&app, QStringLiteral("Atenção"),
                          QStringLiteral("Cadastre uma conta/saldo antes de sacar ou transferir."));
        return nullptr;
    }
    auto* d = new DialogoTransferencia(&app, std::move(contas), origens_de_proventos(app.db()));
    QPointer<OurivelApp> janela = &app;
    // The main window is the context object, so the connection ends with it. The dialog can be
    // captured as a plain pointer because it is the sender and exists while its signal is handled.
    QObject::connect(d, &DialogoTransferencia::confirmar, &app, [janela, d](const PedidoTransferencia& p) {
        if (!janela) return;
        // Has to be sorted out before executar_pedido_transferencia, which would treat this action
        // as a withdrawal.
        if (p.acao == QLatin1String(ACAO_INVESTIR)) {
            d->close();
            investir_pela_transferencia(*janela);
            return;
        }
        QString confirmacao;
        // On failure the handler ends here, and the dialog stays open with everything that was
        // typed.
        if (!tentar(d, [&] { confirmacao = executar_pedido_transferencia(janela->db(), p); })) return;
        positivo();
        d->close();
        mostrar_saldos(*janela);
        dialogos().informar(janela, QStringLiteral("Pronto"), confirmacao);
    });
    return d;
}

}  // namespace ourivel
