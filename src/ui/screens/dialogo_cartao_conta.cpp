/*
 * Edits the limit and invoice days that all cards of one account share. The constructor copies the
 * row's values into the fields and keeps the used amount, from which the preview is worked out
 * again at each change of the limit. _salvar emits the fields without judging them, and the
 * handler in popup_editar_cartao_conta does the write, closing the dialog only when it succeeds.
 */
#include "ui/screens/dialogo_cartao_conta.h"

#include "common/valores.h"
#include "store/banco.h"
#include "ui/construtores.h"
#include "ui/estilo.h"
#include "ui/ourivel_app.h"
#include "ui/screens/campos_dialogo.h"
#include "ui/servicos.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace ourivel {

namespace {

// Blank means "leave the stored day": "  " gives no value, while " 10 " gives "10".
std::optional<QString> dia_ou_nada(const QLineEdit* campo) {
    const QString t = campo->text().trimmed();
    if (t.isEmpty()) return std::nullopt;
    return t;
}

}  // namespace

// Of the row, only the used amount is kept as a number; the rest goes straight into widgets, so
// the dialog does not depend on `conta` afterwards.
DialogoCartaoConta::DialogoCartaoConta(QWidget* janela, const ContaLimite& conta)
    : DialogoPopup(janela, QStringLiteral("Editar cartão"), 640, 460), m_usado(conta.usado) {
    QVBoxLayout* v = corpo();
    v->addWidget(rotulo(this, QStringLiteral("CONTA SELECIONADA"), 9, true, COR_TEXTO_FRACO));
    QLabel* nome = rotulo(this, conta.conta, 14, true, COR_DOURADO_CLARO);
    nome->setObjectName(QStringLiteral("conta_cartao_conta"));
    nome->setWordWrap(true);
    v->addWidget(nome);
    QStringList curtos;
    for (const CartaoDaConta& c : conta.cartoes) curtos << c.nome_curto;
    QLabel* cartoes = rotulo(
        this,
        QString::number(conta.cartoes.size()) + QStringLiteral(" cartão(ões): ") + curtos.join(QStringLiteral(", ")),
        10, false, COR_TEXTO);
    cartoes->setObjectName(QStringLiteral("cartoes_cartao_conta"));
    cartoes->setWordWrap(true);
    v->addWidget(cartoes);

    auto* grade = new QWidget(this);
    m_fecha = entry_dia(grade, QStringLiteral("Fecha fatura (dia)"), 0, 0, 10, conta.fechamento);
    m_fecha->setObjectName(QStringLiteral("campo_fecha_conta"));
    m_vence = entry_dia(grade, QStringLiteral("Vence fatura (dia)"), 0, 1, 10, conta.vencimento);
    m_vence->setObjectName(QStringLiteral("campo_vence_conta"));
    m_limite = entry(grade, QStringLiteral("Limite (R$)"), 0, 2, 16, false, valor_no_campo(conta.limite));
    m_limite->setObjectName(QStringLiteral("campo_limite_conta"));
    v->addWidget(grade);
    m_previa = rotulo(this, QString(), 10, true, COR_VERDE);
    m_previa->setObjectName(QStringLiteral("previa_cartao_conta"));
    m_previa->setWordWrap(true);
    v->addWidget(m_previa);
    v->addStretch(1);

    auto* botoes = new QHBoxLayout;
    botoes->addStretch(1);
    QPushButton* salvar_b = botao_colorido(
        this, QStringLiteral("Salvar"), [this] { _salvar(); }, QLatin1String(COR_LARANJA));
    salvar_b->setObjectName(QStringLiteral("botao_salvar_cartao_conta"));
    botoes->addWidget(salvar_b);
    v->addLayout(botoes);

    // textChanged also reports text set by code, unlike textEdited. The limit was filled before
    // this connection existed, so the first preview needs the direct call below.
    connect(m_limite, &QLineEdit::textChanged, this, [this] { atualizar_previa(); });
    atualizar_previa();
    m_foco_inicial = m_fecha;
    QPointer<QLineEdit> foco = m_fecha;
    QTimer::singleShot(60, this, [foco] {
        if (foco) foco->setFocus();
    });
}

QString DialogoCartaoConta::previa() const {
    return m_previa->text();
}

// The limit goes in as raw text, half-typed values included; previa_cartao_conta chooses both the
// words and the colour.
void DialogoCartaoConta::atualizar_previa() {
    mostrar_linha(m_previa, previa_cartao_conta(m_limite->text(), m_usado));
}

void DialogoCartaoConta::_salvar() {
    // The limit has no "absent" form: a blank one is sent as empty text, unlike the days.
    emit salvar({m_limite->text(), dia_ou_nada(m_fecha), dia_ou_nada(m_vence)});
}

DialogoCartaoConta* popup_editar_cartao_conta(OurivelApp& app, const ContaLimite& conta,
                                              std::function<void()> recarregar) {
    auto* d = new DialogoCartaoConta(&app, conta);
    QPointer<OurivelApp> janela = &app;
    QPointer<DialogoCartaoConta> dialogo = d;
    // Name and link flag are copied because the handler runs later, when the caller's `conta` may
    // no longer exist.
    const QString nome = conta.conta;
    const bool vinculado = conta.vinculado;
    QObject::connect(d, &DialogoCartaoConta::salvar, &app, [=](const DadosCartaoConta& dados) {
        if (!janela || !dialogo) return;
        const bool salvou = tentar(dialogo, [&] {
            // Thrown inside tentar so that this refusal takes the same path as one from the store:
            // shown over the dialog, with nothing written and the fields intact.
            if (!vinculado)
                throw Erro(
                    QStringLiteral("Estes cartões não têm conta vinculada. Abra-os em \"Ver cartões da "
                                   "conta\" para editar um a um."));
            janela->db().definir_dados_da_conta(nome, dados.limite, dados.fechamento, dados.vencimento);
        });
        if (!salvou) return;
        positivo();
        // The dialog closes before the caller reloads, and a caller that passed no function gets
        // no reload.
        dialogo->close();
        if (recarregar) recarregar();
    });
    return d;
}

}  // namespace ourivel
