/*
 * Shows one account's limit in an editable field, with a line under it that is recomputed from the
 * typed text and today's usage at each change. The dialog does not write anything: the button
 * emits the raw text, and popup_editar_limite, connected to that signal, stores it. The opener
 * closes the dialog and runs the reload callback only once the store has accepted the text, so a
 * refused value can be corrected in place.
 */
#include "ui/screens/dialogo_limite.h"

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

DialogoLimite::DialogoLimite(QWidget* janela, const ContaLimite& conta)
    : DialogoPopup(janela, QStringLiteral("Editar limite"), 560, 330), m_usado(conta.usado) {
    QVBoxLayout* v = corpo();
    QLabel* nome = rotulo(this, conta.conta, 14, true, COR_DOURADO_CLARO);
    nome->setObjectName(QStringLiteral("nome_conta_limite"));
    nome->setWordWrap(true);
    v->addWidget(nome);
    QLabel* usado = rotulo(this, QStringLiteral("Usado hoje: ") + dinheiro(conta.usado), 10, false, COR_TEXTO_FRACO);
    usado->setObjectName(QStringLiteral("usado_limite"));
    v->addWidget(usado);

    auto* campo = new QWidget(this);
    m_limite = entry(campo, QStringLiteral("Limite (R$)"), 0, 0, 18, false, valor_no_campo(conta.limite));
    m_limite->setObjectName(QStringLiteral("campo_limite"));
    v->addWidget(campo);
    m_previa = rotulo(this, QString(), 10, true, COR_VERDE);
    m_previa->setObjectName(QStringLiteral("previa_limite"));
    v->addWidget(m_previa);
    v->addStretch(1);

    auto* botoes = new QHBoxLayout;
    botoes->addStretch(1);
    QPushButton* salvar_b = botao_colorido(
        this, QStringLiteral("Salvar limite"), [this] { emit salvar(m_limite->text()); }, QLatin1String(COR_LARANJA));
    salvar_b->setObjectName(QStringLiteral("botao_salvar_limite"));
    botoes->addWidget(salvar_b);
    v->addLayout(botoes);

    connect(m_limite, &QLineEdit::textChanged, this, [this] { atualizar_previa(); });
    // The connection above reports only later changes, so this first call fills the line for the
    // limit already in the field.
    atualizar_previa();
    m_foco_inicial = m_limite;
    QPointer<QLineEdit> foco = m_limite;
    QTimer::singleShot(60, this, [foco] {
        if (!foco) return;
        foco->setFocus();
        foco->selectAll();
    });
}

QString DialogoLimite::previa() const {
    return m_previa->text();
}

void DialogoLimite::atualizar_previa() {
    mostrar_linha(m_previa, previa_disponivel(m_limite->text(), m_usado, QStringLiteral("Valor inválido.")));
}

DialogoLimite* popup_editar_limite(OurivelApp& app, const ContaLimite& conta, std::function<void()> recarregar) {
    auto* d = new DialogoLimite(&app, conta);
    QPointer<OurivelApp> janela = &app;
    QPointer<DialogoLimite> dialogo = d;
    // Copied out because `conta` is a reference that may be gone by the time the person saves; the
    // handler below captures by value for the same reason.
    const QString nome = conta.conta;
    const bool vinculado = conta.vinculado;
    QObject::connect(d, &DialogoLimite::salvar, &app, [=](const QString& limite) {
        if (!janela || !dialogo) return;
        const bool salvou = tentar(dialogo, [&] {
            if (vinculado)
                janela->db().definir_limite_da_conta(nome, limite);
            else
                janela->db().definir_limite_sem_conta_vinculada(limite);
        });
        // A refusal ends here: the dialog stays open with what was typed, and neither the sound
        // nor the reload runs.
        if (!salvou) return;
        positivo();
        dialogo->close();
        if (recarregar) recarregar();
    });
    return d;
}

}  // namespace ourivel
