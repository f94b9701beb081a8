#include "ui/construtores.h"

#include "common/datas.h"
#include "startup/janelas/janelas.h"
#include "ui/calendario.h"
#include "ui/servicos.h"
#include "ui/teclado.h"

#include <QColor>
#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariant>

#include <algorithm>

namespace ourivel {

namespace {

constexpr char PROPRIEDADE_COR_HOVER[] = "ourivel_cor_hover";
constexpr char PROPRIEDADE_ATIVO[] = "ourivel_ativo";

QString estilo_normal(const QString& cor_hover) {
    return QStringLiteral(
               "QPushButton { background: %1; color: %2; font-weight: bold; font-size: 10pt;"
               " padding: 10px 18px; border: none; border-radius: 6px; }"
               " QPushButton:hover { background: %3; color: #07101f; }"
               " QPushButton:disabled { color: #6b7280; }")
        .arg(QLatin1String(COR_CARD_2), QLatin1String(COR_TEXTO), cor_hover);
}

QString estilo_ativo() {
    return QStringLiteral(
               "QPushButton { background: %1; color: #06101d; font-weight: bold; font-size: 10pt;"
               " padding: 10px 18px; border: none; border-radius: 6px; }")
        .arg(QLatin1String(COR_DOURADO));
}

void preparar(QPushButton* b, std::function<void()> cmd) {
    b->setAutoDefault(false);
    b->setDefault(false);
    b->setCursor(Qt::PointingHandCursor);
    QObject::connect(b, &QPushButton::clicked, b, [cmd = std::move(cmd)] {
        click();
        if (cmd) cmd();
    });
}

}  // namespace

QPushButton* botao(QWidget* pai, const QString& texto, std::function<void()> cmd, const QString& cor) {
    auto* b = new QPushButton(texto, pai);
    b->setProperty(PROPRIEDADE_COR_HOVER, cor);
    b->setStyleSheet(estilo_normal(cor));
    preparar(b, std::move(cmd));
    return b;
}

QPushButton* botao_colorido(QWidget* pai, const QString& texto, std::function<void()> cmd, const QString& fundo,
                            const QString& cor_texto) {
    auto* b = new QPushButton(texto, pai);
    const QString claro = QColor(fundo).lighter(115).name();
    b->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; font-weight: bold; font-size: 10pt;"
                                    " padding: 10px 18px; border: none; border-radius: 6px; }"
                                    " QPushButton:hover { background: %3; }"
                                    " QPushButton:disabled { color: #6b7280; }")
                         .arg(fundo, cor_texto, claro));
    preparar(b, std::move(cmd));
    return b;
}

void ativar_botao_periodo(const std::vector<QPushButton*>& botoes, QPushButton* selecionado) {
    for (QPushButton* b : botoes) {
        if (!b) continue;
        const bool ativo = b == selecionado;
        b->setProperty(PROPRIEDADE_ATIVO, ativo);
        QString cor = b->property(PROPRIEDADE_COR_HOVER).toString();
        if (cor.isEmpty()) cor = QLatin1String(COR_AZUL);
        b->setStyleSheet(ativo ? estilo_ativo() : estilo_normal(cor));
    }
}

// ---- Cards, labelled fields, date fields and dialogs ----

namespace {

// Swaps a card's style sheet (and its labels') while the pointer is over it.
class HoverCard final : public QObject {
public:
    HoverCard(QFrame* card, std::vector<QLabel*> labels, QString fundo, QString borda)
        : QObject(card), m_card(card), m_fundo(std::move(fundo)), m_borda(std::move(borda)) {
        if (card->objectName().isEmpty()) card->setObjectName(QStringLiteral("card_%1").arg(quintptr(card), 0, 16));
        m_estilo_card = card->styleSheet();
        for (QLabel* l : labels) {
            if (!l) continue;
            m_labels.emplace_back(l);
            m_estilos_labels.push_back(l->styleSheet());
        }
        card->setAttribute(Qt::WA_Hover);
        card->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* obj, QEvent* e) override {
        if (obj == m_card) {
            if (e->type() == QEvent::Enter)
                aplicar(true);
            else if (e->type() == QEvent::Leave)
                aplicar(false);
        }
        return false;
    }

private:
    void aplicar(bool sobre) {
        if (!m_card) return;
        const QString nome = m_card->objectName();
        if (sobre) {
            m_card->setStyleSheet(
                m_estilo_card +
                QStringLiteral("\nQFrame#%1 { background: %2; border: 1px solid %3; }").arg(nome, m_fundo, m_borda));
        } else {
            m_card->setStyleSheet(
                m_estilo_card.isEmpty()
                    ? QStringLiteral("QFrame#%1 { border: 1px solid %2; }").arg(nome, QLatin1String(COR_BORDA))
                    : m_estilo_card);
        }
        for (size_t i = 0; i < m_labels.size(); ++i) {
            if (!m_labels[i]) continue;
            m_labels[i]->setStyleSheet(sobre ? m_estilos_labels[i] + QStringLiteral("; background: %1;").arg(m_fundo)
                                             : m_estilos_labels[i]);
        }
    }

    QPointer<QFrame> m_card;
    QString m_fundo;
    QString m_borda;
    QString m_estilo_card;
    std::vector<QPointer<QLabel>> m_labels;
    std::vector<QString> m_estilos_labels;
};

// The date mask on key release, the slash rule on Backspace.
class MascaraCampo final : public QObject {
public:
    enum class Tipo { data, dia };
    MascaraCampo(QLineEdit* campo, Tipo tipo) : QObject(campo), m_campo(campo), m_tipo(tipo) {
        setObjectName(tipo == Tipo::data ? QStringLiteral("ourivel_mascara_data")
                                         : QStringLiteral("ourivel_mascara_dia"));
        campo->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* obj, QEvent* e) override {
        if (obj != m_campo) return false;
        if (m_tipo == Tipo::data && e->type() == QEvent::KeyPress &&
            static_cast<QKeyEvent*>(e)->key() == Qt::Key_Backspace) {
            EstadoCampo estado = estado_atual();
            if (backspace_data(estado)) {
                // The key is consumed, so nothing else moves the caret afterwards.
                m_campo->setCursorPosition(estado.cursor);
                return true;
            }
            return false;
        }
        if (e->type() == QEvent::KeyRelease) {
            const EstadoCampo atual = estado_atual();
            const EstadoCampo novo = m_tipo == Tipo::data ? mascara_data(atual) : mascara_dia(atual);
            // setText leaves the caret at the end of the new text.
            if (novo.texto != atual.texto) m_campo->setText(novo.texto);
        }
        return false;
    }

private:
    EstadoCampo estado_atual() const {
        EstadoCampo e;
        e.texto = m_campo->text();
        e.cursor = m_campo->cursorPosition();
        e.tem_selecao = m_campo->hasSelectedText();
        return e;
    }
    QLineEdit* m_campo;
    Tipo m_tipo;
};

QGridLayout* grade_de(QWidget* pai) {
    if (auto* g = qobject_cast<QGridLayout*>(pai->layout())) return g;
    if (pai->layout()) return nullptr;
    auto* g = new QGridLayout(pai);
    g->setContentsMargins(0, 0, 0, 0);
    g->setHorizontalSpacing(14);
    g->setVerticalSpacing(8);
    return g;
}

// The cell of a labelled field: a label above `campo` (and an optional button beside it).
QWidget* celula_rotulada(QWidget* pai, const QString& rotulo, QWidget* campo, QWidget* ao_lado, int linha, int coluna) {
    auto* celula = new QWidget(pai);
    // A field cell never grows taller: extra height stays below the fields.
    celula->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    auto* v = new QVBoxLayout(celula);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(4);
    auto* l = new QLabel(rotulo, celula);
    l->setTextFormat(Qt::PlainText);
    l->setFont(fonte(9));
    l->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(QLatin1String(COR_TEXTO_FRACO)));
    v->addWidget(l);
    campo->setParent(celula);
    if (ao_lado) {
        auto* h = new QHBoxLayout;
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(4);
        h->addWidget(campo, 1);
        ao_lado->setParent(celula);
        h->addWidget(ao_lado);
        v->addLayout(h);
    } else {
        v->addWidget(campo);
    }
    if (QGridLayout* g = grade_de(pai))
        g->addWidget(celula, linha, coluna);
    else if (pai->layout())
        pai->layout()->addWidget(celula);
    return celula;
}

int largura_em_caracteres(const QWidget* w, int caracteres) {
    return QFontMetrics(w->font()).averageCharWidth() * caracteres + 16;
}

void passo_fade_popup(QPointer<QDialog> d, int i) {
    if (!d) return;
    d->setWindowOpacity(static_cast<double>(i + 1) / 9.0);
    if (i < 8) QTimer::singleShot(15, d.data(), [d, i] { passo_fade_popup(d, i + 1); });
}

}  // namespace

void aplicar_hover_card(QFrame* card, const std::vector<QLabel*>& labels) {
    if (!card) return;
    new HoverCard(card, labels, QLatin1String(COR_CARD_PREMIUM), QLatin1String(COR_DOURADO));
}

QLineEdit* ligar_campo_data(QLineEdit* campo) {
    if (campo && !campo->findChild<QObject*>(QStringLiteral("ourivel_mascara_data"), Qt::FindDirectChildrenOnly))
        new MascaraCampo(campo, MascaraCampo::Tipo::data);
    return campo;
}

QLineEdit* ligar_campo_dia(QLineEdit* campo) {
    if (campo && !campo->findChild<QObject*>(QStringLiteral("ourivel_mascara_dia"), Qt::FindDirectChildrenOnly))
        new MascaraCampo(campo, MascaraCampo::Tipo::dia);
    return campo;
}

QIcon icone_calendario(int tamanho) {
    QPixmap p(tamanho * 2, tamanho * 2);  // drawn at twice the size for crisp edges when scaled
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    const qreal s = tamanho * 2;
    const QRectF corpo(s * 0.08, s * 0.16, s * 0.84, s * 0.76);
    g.setPen(Qt::NoPen);
    g.setBrush(QColor(QLatin1String(COR_TEXTO)));
    g.drawRoundedRect(corpo, s * 0.1, s * 0.1);
    QPainterPath topo;
    topo.addRoundedRect(QRectF(corpo.left(), corpo.top(), corpo.width(), s * 0.24), s * 0.1, s * 0.1);
    g.setBrush(QColor(QLatin1String(COR_DOURADO)));
    g.drawPath(topo);
    g.drawRect(QRectF(corpo.left(), corpo.top() + s * 0.12, corpo.width(), s * 0.12));
    // The two rings of the binding.
    g.setBrush(QColor(QLatin1String(COR_CARD_2)));
    g.drawRoundedRect(QRectF(s * 0.26, s * 0.06, s * 0.1, s * 0.2), s * 0.04, s * 0.04);
    g.drawRoundedRect(QRectF(s * 0.64, s * 0.06, s * 0.1, s * 0.2), s * 0.04, s * 0.04);
    // Days: a 3 x 2 grid of squares.
    g.setBrush(QColor(QLatin1String(COR_CINZA)));
    for (int linha = 0; linha < 2; ++linha)
        for (int coluna = 0; coluna < 3; ++coluna)
            g.drawRect(QRectF(s * (0.2 + coluna * 0.22), s * (0.5 + linha * 0.2), s * 0.14, s * 0.12));
    g.end();
    return QIcon(p);
}

QLineEdit* entry(QWidget* pai, const QString& rotulo, int linha, int coluna, int largura, bool data,
                 const QString& texto) {
    auto* campo = new QLineEdit(texto, pai);
    campo->setFont(fonte(10));
    campo->setMinimumWidth(largura_em_caracteres(campo, largura));
    QToolButton* calendario = nullptr;
    if (data) {
        ligar_campo_data(campo);
        calendario = new QToolButton(pai);
        calendario->setObjectName(QStringLiteral("botao_calendario"));
        calendario->setIcon(icone_calendario(16));
        calendario->setIconSize(QSize(16, 16));
        calendario->setToolTip(QStringLiteral("Escolher data"));
        calendario->setCursor(Qt::PointingHandCursor);
        calendario->setFocusPolicy(Qt::NoFocus);
        calendario->setStyleSheet(
            QStringLiteral("QToolButton { background: %1; border: 1px solid %2; border-radius: 4px;"
                           " padding: 4px; } QToolButton:hover { background: %3; }")
                .arg(QLatin1String(COR_CARD_2), QLatin1String(COR_BORDA), QLatin1String(COR_HOVER)));
        QPointer<QLineEdit> alvo = campo;
        QObject::connect(calendario, &QToolButton::clicked, campo, [alvo] {
            click();
            if (alvo) abrir_calendario(alvo);
        });
    }
    celula_rotulada(pai, rotulo, campo, calendario, linha, coluna);
    return campo;
}

QComboBox* combo(QWidget* pai, const QString& rotulo, const QStringList& valores, int linha, int coluna, int largura,
                 bool normal) {
    auto* c = new QComboBox(pai);
    c->setFont(fonte(10));
    c->setEditable(normal);
    c->addItems(valores);
    c->setMinimumWidth(largura_em_caracteres(c, largura));
    celula_rotulada(pai, rotulo, c, nullptr, linha, coluna);
    return c;
}

QLineEdit* entry_dia(QWidget* pai, const QString& rotulo, int linha, int coluna, int largura, const QString& texto) {
    auto* campo = new QLineEdit(texto, pai);
    campo->setFont(fonte(10));
    campo->setMinimumWidth(largura_em_caracteres(campo, largura));
    ligar_campo_dia(campo);
    celula_rotulada(pai, rotulo, campo, nullptr, linha, coluna);
    return campo;
}

QDialog* popup_base(QWidget* janela, const QString& titulo, int largura, int altura) {
    auto* d = new QDialog(janela);
    d->setAttribute(Qt::WA_DeleteOnClose);
    d->setWindowModality(Qt::ApplicationModal);
    d->setWindowOpacity(0.0);
    configurar_icone_janela(d);
    d->setWindowTitle(titulo);
    d->setObjectName(QStringLiteral("popup"));
    d->setStyleSheet(QStringLiteral("QDialog#popup { background: %1; }").arg(QLatin1String(COR_CARD)));

    const bool dimensionado = largura > 0 && altura > 0;
    if (dimensionado) {
        d->setMinimumSize(largura, std::min(altura, 320));
        d->resize(largura, altura);
        const QRect base = janela ? janela->geometry() : QGuiApplication::primaryScreen()->availableGeometry();
        const int x = std::max(base.x(), base.x() + (base.width() - largura) / 2);
        const int y = std::max(base.y(), base.y() + (base.height() - altura) / 3);
        d->move(x, y);
    } else {
        d->resize(980, 600);
    }

    OpcoesTeclado teclas;
    QPointer<QDialog> ptr = d;
    teclas.ao_escape = [ptr] {
        if (ptr) ptr->close();
    };
    instalar_teclado(d, std::move(teclas));

    auto* v = new QVBoxLayout(d);
    // Content that cannot grow stays at the top; a table that can fills the dialog.
    v->setAlignment(Qt::AlignTop);
    v->setContentsMargins(18, 14, 18, 18);
    v->setSpacing(12);
    auto* barra = new QHBoxLayout;
    barra->setSpacing(14);
    QPushButton* voltar = botao_colorido(
        d, QStringLiteral("Voltar"),
        [ptr] {
            if (ptr) ptr->close();
        },
        QLatin1String(COR_CINZA), QLatin1String(COR_TEXTO));
    voltar->setObjectName(QStringLiteral("botao_voltar"));
    barra->addWidget(voltar);
    auto* t = new QLabel(titulo, d);
    t->setTextFormat(Qt::PlainText);
    t->setObjectName(QStringLiteral("titulo_popup"));
    t->setFont(fonte(dimensionado ? 15 : 22, true));
    t->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(QLatin1String(COR_DOURADO_CLARO)));
    barra->addWidget(t, 1);
    v->addLayout(barra);

    QTimer::singleShot(45, d, [ptr, dimensionado] {
        if (!ptr) return;
        if (dimensionado)
            ptr->show();
        else
            ptr->showMaximized();
        ptr->raise();
        ptr->activateWindow();
        passo_fade_popup(ptr, 0);
    });
    return d;
}

}  // namespace ourivel