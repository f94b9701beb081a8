/*
 * Provides the common behaviour of dialogs and two ready layouts built on it. The base makes a
 * dialog application-modal, deletes it on close and closes it on Escape. JanelaModal waits for its
 * owner to call abrir, while DialogoPopup schedules its own showing and fades in. Both lay out
 * their content in m_corpo, which the base creates first.
 */
#include "ui/dialogo.h"

#include "startup/janelas/janelas.h"
#include "ui/construtores.h"
#include "ui/estilo.h"
#include "ui/servicos.h"
#include "ui/teclado.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace ourivel {

namespace {

// One step of the fade, which schedules the next. Steps 0 to 8 set the opacity from 1/9 to 9/9, so
// it ends fully opaque after eight pauses of 15 ms, about 120 ms. A popup closed midway makes the
// pointer null and the chain stops.
void passo_fade_popup(QPointer<QDialog> d, int i) {
    if (!d) return;
    d->setWindowOpacity(static_cast<double>(i + 1) / 9.0);
    if (i < 8) QTimer::singleShot(15, d.data(), [d, i] { passo_fade_popup(d, i + 1); });
}

}  // namespace

Dialogo::Dialogo(QWidget* pai, const QString& nome_objeto, const QString& titulo, bool editar_somente_leitura)
    : QDialog(pai) {
    setObjectName(nome_objeto);
    setAttribute(Qt::WA_DeleteOnClose);
    // Modal through show(): the opening operation returns at once, and the
    // window still keeps the input to itself until it closes.
    setWindowModality(Qt::ApplicationModal);
    setWindowTitle(titulo);
    configurar_icone_janela(this);
    // By property, not by type: a message box opened over the dialog is a
    // QDialog too and keeps its own look.
    setProperty(PROP_PAPEL, QStringLiteral("janela"));
    m_corpo = new QVBoxLayout(this);

    OpcoesTeclado teclas;
    teclas.ao_escape = [this] { close(); };
    teclas.editar_somente_leitura = editar_somente_leitura;
    instalar_teclado(this, std::move(teclas));
}

// The closing comes after the message, which uses this dialog as its parent. Since close() leads
// to deletion, callers should not use the dialog after this.
void Dialogo::concluir(const QString& titulo, const QString& texto) {
    positivo();
    dialogos().informar(this, titulo, texto);
    close();
}

JanelaModal::JanelaModal(QWidget* pai, const QString& nome_objeto, const QString& titulo, int largura, int altura,
                         int largura_min, int altura_min)
    : Dialogo(pai, nome_objeto, titulo, true) {
    setMinimumSize(largura_min, altura_min);
    resize(largura, altura);
    m_corpo->setContentsMargins(22, 18, 22, 18);
    m_corpo->setSpacing(8);
}

// Focus is set last, once the window is visible and active. `foco` wins over m_foco_inicial; when
// both are null, Qt's own choice stands.
void JanelaModal::abrir(QWidget* foco) {
    show();
    raise();
    activateWindow();
    if (!foco) foco = m_foco_inicial;
    if (foco) foco->setFocus();
}

// Both sizes must be positive to count as given. With either at 0 the popup opens maximized, and
// 980 x 600 is only its size when restored.
DialogoPopup::DialogoPopup(QWidget* janela, const QString& titulo, int largura, int altura)
    : Dialogo(janela, QStringLiteral("popup"), titulo), m_dimensionado(largura > 0 && altura > 0) {
    // Starts transparent so that the first frame does not flash before the fade begins.
    setWindowOpacity(0.0);
    if (m_dimensionado) {
        // The minimum height is capped at 320: a height of 500 may shrink to 320, while one of 200
        // stays at 200.
        setMinimumSize(largura, std::min(altura, 320));
        resize(largura, altura);
        // Centred across and a third of the way down the free height. Over a window at (100, 50)
        // of 1200 x 800, a 600 x 500 popup goes to x = 100 + 300 = 400 and y = 50 + 100 = 150. A
        // popup larger than the window stays at its left or top edge, not beyond it.
        const QRect base = janela ? janela->geometry() : QGuiApplication::primaryScreen()->availableGeometry();
        const int x = std::max(base.x(), base.x() + (base.width() - largura) / 2);
        const int y = std::max(base.y(), base.y() + (base.height() - altura) / 3);
        move(x, y);
    } else {
        resize(980, 600);
    }

    // Content that cannot grow stays at the top; a table that can fills the dialog.
    m_corpo->setAlignment(Qt::AlignTop);
    m_corpo->setContentsMargins(18, 14, 18, 18);
    m_corpo->setSpacing(12);
    auto* barra = new QHBoxLayout;
    barra->setSpacing(14);
    QPushButton* voltar = botao_colorido(
        this, QStringLiteral("Voltar"), [this] { close(); }, QLatin1String(COR_CINZA), QLatin1String(COR_TEXTO));
    voltar->setObjectName(QStringLiteral("botao_voltar"));
    barra->addWidget(voltar);
    auto* t = new QLabel(titulo, this);
    t->setTextFormat(Qt::PlainText);
    t->setObjectName(QStringLiteral("titulo_popup"));
    t->setFont(fonte(m_dimensionado ? 15 : 22, true));
    t->setProperty(PROP_COR, QStringLiteral("dourado_claro"));
    barra->addWidget(t, 1);
    m_corpo->addLayout(barra);

    // The delay lets the caller fill the popup before it appears. The timer is bound to the popup,
    // so destroying it earlier cancels the showing.
    QTimer::singleShot(45, this, [this] {
        if (m_dimensionado)
            show();
        else
            showMaximized();
        raise();
        activateWindow();
        passo_fade_popup(this, 0);
    });
}

}  // namespace ourivel
