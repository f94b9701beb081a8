/*
 * Offers profiles as clickable cards and, in a second class, plays a short animation while the
 * profile changes. DialogoTrocarPerfil keeps the usernames in card order and tags the widgets of
 * each card with an index, which its event filter turns back into a username. TransicaoPerfil
 * starts from its own constructor: _passo advances one frame and schedules the next, and
 * paintEvent draws whatever state it finds. The classes do not call each other; the receiver of
 * escolhido links them.
 */
#include "ui/dialogo_trocar_perfil.h"

#include "startup/janelas/janelas.h"
#include "ui/construtores.h"
#include "ui/estilo.h"
#include "ui/ourivel_app.h"

#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QRandomGenerator>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace ourivel {

namespace {

// Four cards of 170 pixels with three gaps of 14 take 722, which fits the dialog's 820.
constexpr int POR_LINHA = 4;
constexpr int TAMANHO_FOTO = 74;
constexpr int LARGURA_NOME = 140;

QLabel* avatar_perfil(QWidget* pai, const PerfilOferecido& p) {
    auto* avatar = new QLabel(pai);
    avatar->setFixedSize(TAMANHO_FOTO, TAMANHO_FOTO);
    avatar->setAlignment(Qt::AlignCenter);
    avatar->setTextFormat(Qt::PlainText);
    if (auto foto = OurivelApp::carregar_foto_perfil_tk(p.foto, TAMANHO_FOTO)) {
        avatar->setPixmap(*foto);
    } else {
        avatar->setText(iniciais_do_nome(p.nome));
        avatar->setFont(fonte(20, true));
        // A plain setProperty is enough: the label is new and not polished yet, so the sheet sees
        // the value at the first polish.
        avatar->setProperty(PROP_PAPEL, QStringLiteral("avatar"));
    }
    return avatar;
}

}  // namespace

DialogoTrocarPerfil::DialogoTrocarPerfil(QWidget* janela, const std::vector<PerfilOferecido>& perfis)
    : DialogoPopup(janela, QStringLiteral("Trocar de perfil"), 820, 520) {
    setObjectName(QStringLiteral("janela_trocar_perfil"));
    QVBoxLayout* v = corpo();
    v->addWidget(rotulo(this, QStringLiteral("Escolha um perfil"), 24, true, COR_DOURADO_CLARO));
    QLabel* texto = rotulo(this,
                           QStringLiteral("Escolha outro perfil da casa. O perfil atual não aparece nesta lista "
                                          "para evitar pedir senha à toa."),
                           10, false, COR_TEXTO_FRACO);
    texto->setWordWrap(true);
    v->addWidget(texto);

    // Returning here leaves m_usernames empty and installs no event filter.
    if (perfis.empty()) {
        QLabel* nenhum = rotulo(this, QStringLiteral("Não há outro perfil cadastrado para trocar."), 13, true);
        nenhum->setObjectName(QStringLiteral("sem_outro_perfil"));
        v->addSpacing(20);
        v->addWidget(nenhum, 0, Qt::AlignHCenter);
        return;
    }

    // Ten people make three rows: more than the dialog's height holds.
    auto* area = new QScrollArea(this);
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    auto* grade_w = new QWidget(area);
    grade_w->setProperty(PROP_PAPEL, QStringLiteral("transparente"));
    auto* grade = new QGridLayout(grade_w);
    grade->setSpacing(14);
    // Keeps a few cards together in the corner instead of spread over the whole area.
    grade->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    for (std::size_t i = 0; i < perfis.size(); ++i) {
        const PerfilOferecido& p = perfis[i];
        auto* card = new QFrame(grade_w);
        card->setObjectName(QStringLiteral("cartao_perfil_%1").arg(i));
        card->setProperty(PROP_PAPEL, QStringLiteral("cartao"));
        card->setCursor(Qt::PointingHandCursor);
        // 170 pixels less the side margins of 12 leave 146 for the name's 140.
        card->setFixedWidth(LARGURA_NOME + 30);
        auto* cv = new QVBoxLayout(card);
        cv->setContentsMargins(12, 14, 12, 14);
        cv->setSpacing(8);
        QLabel* avatar = avatar_perfil(card, p);
        cv->addWidget(avatar, 0, Qt::AlignHCenter);
        QLabel* nome = rotulo(card, p.nome, 11, true, COR_TEXTO);
        nome->setWordWrap(true);
        nome->setFixedWidth(LARGURA_NOME);
        nome->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        cv->addWidget(nome, 0, Qt::AlignHCenter);
        aplicar_hover_card(card, {nome});
        // The card and everything on it answer the click.
        for (QWidget* w : {static_cast<QWidget*>(card), static_cast<QWidget*>(avatar), static_cast<QWidget*>(nome)}) {
            // The filter receives the widget that was hit, which may be a label on the card, so
            // each one carries the index itself.
            w->setProperty("indice_perfil", int(i));
            w->installEventFilter(this);
        }
        // The position in this list must equal the index stored above; skipping a profile in this
        // loop would break the match.
        m_usernames.push_back(p.username);
        // Fills row by row: index 5 goes to row 1, column 1.
        grade->addWidget(card, int(i) / POR_LINHA, int(i) % POR_LINHA);
    }
    area->setWidget(grade_w);
    v->addWidget(area, 1);
}

bool DialogoTrocarPerfil::eventFilter(QObject* obj, QEvent* evento) {
    // The type is tested first because the cast to QMouseEvent is valid only for mouse events.
    if (evento->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(evento)->button() == Qt::LeftButton) {
        const QVariant i = obj->property("indice_perfil");
        if (i.isValid() && i.toInt() >= 0 && size_t(i.toInt()) < m_usernames.size()) {
            // The username is copied and the popup closed before the signal, so receivers can open
            // another window without this one in the way. Returning true ends the event, so a
            // click on a label does not go on to the card and emit twice.
            const QString username = m_usernames[size_t(i.toInt())];
            close();
            emit escolhido(username);
            return true;
        }
    }
    return DialogoPopup::eventFilter(obj, evento);
}

// The window has no parent and deletes itself on close, so it must be created with new; janela
// only supplies the geometry and may be null.
TransicaoPerfil::TransicaoPerfil(QWidget* janela, const QString& nome, const QPixmap& logo)
    : QWidget(nullptr, Qt::FramelessWindowHint | Qt::Window), m_nome(nome), m_logo(logo) {
    setObjectName(QStringLiteral("transicao_perfil"));
    setAttribute(Qt::WA_DeleteOnClose);
    configurar_icone_janela(this);
    QRect area = janela ? janela->geometry() : QRect(0, 0, 900, 560);
    // Takes the larger value of each dimension: 800 x 700 becomes 900 x 700, with the same top
    // left corner.
    area.setSize(area.size().expandedTo(QSize(900, 560)));
    setGeometry(area);
    // Set before show() so that the window never flashes at full opacity.
    setWindowOpacity(0.0);

    // Radii 1 and 2 twice as likely as 3.
    static constexpr double RAIOS[] = {1, 1, 2, 2, 3};
    const QColor cores[] = {QColor(QLatin1String(COR_DOURADO)), QColor(QLatin1String(COR_DOURADO_CLARO)),
                            QColor(Qt::white), QColor(QStringLiteral("#7dd3fc"))};
    QRandomGenerator* aleatorio = QRandomGenerator::global();
    // Maps a random number in [0, 1) to [de, ate): with -0.6 and 0.8, 0.5 gives 0.1.
    const auto uniforme = [aleatorio](double de, double ate) { return de + (ate - de) * aleatorio->generateDouble(); };
    for (int i = 0; i < PONTOS; ++i) {
        Ponto p;
        p.posicao = QPointF(uniforme(0, area.width()), uniforme(0, area.height()));
        // The bounds 5 here and 4 below are the lengths of RAIOS and cores; a longer array needs a
        // larger bound, or its new entries are never drawn.
        p.raio = RAIOS[aleatorio->bounded(5)];
        p.cor = cores[aleatorio->bounded(4)];
        // Pixels per frame. Over the 45 moves a dot travels at most 63 pixels sideways and 36
        // down.
        p.deriva = QPointF(uniforme(-1.4, 1.4), uniforme(-0.6, 0.8));
        m_pontos.push_back(p);
    }
    show();
    raise();
    // Runs frame 0 at once. terminou can only come from a later timer, so the creator still has
    // time to connect to it.
    _passo();
}

void TransicaoPerfil::_passo() {
    // Starts from -1, so the first call shows frame 0. The call that reaches 46 draws nothing and
    // ends the run, about 46 * 22 = 1012 ms after the start.
    ++m_quadro;
    if (m_quadro >= QUADROS) {
        // Emitted while the window still covers the main one. The return keeps a further step from
        // being scheduled.
        emit terminou();
        close();
        return;
    }
    // Frame 0 gives 0.0625 and frame 14 gives 0.9375; from frame 15 on the cap of 0.96 holds.
    setWindowOpacity(std::min(0.96, (m_quadro + 1) / 16.0));
    if (m_quadro > 0)
        for (Ponto& p : m_pontos) p.posicao += p.deriva;
    update();
    // Passing this as context drops the pending call if the window is destroyed first. The next
    // step is scheduled only after this one, so slow frames lengthen the run instead of piling up.
    QTimer::singleShot(INTERVALO_MS, this, [this] { _passo(); });
}

// Changes no state, so a repaint asked for by the system does not advance the animation.
void TransicaoPerfil::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), QColor(QLatin1String(COR_FUNDO)));
    p.setPen(Qt::NoPen);
    for (const Ponto& ponto : m_pontos) {
        p.setBrush(ponto.cor);
        p.drawEllipse(ponto.posicao, ponto.raio, ponto.raio);
    }
    const QPointF meio = QRectF(rect()).center();
    if (!m_logo.isNull()) {
        // Fits the logo into 150 x 150 without distortion: 300 x 150 becomes 150 x 75. Its centre
        // lies 58 pixels above the middle.
        const QPixmap logo = m_logo.scaled(150, 150, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        p.drawPixmap(QPointF(meio.x() - logo.width() / 2.0, meio.y() - 58 - logo.height() / 2.0), logo);
    } else {
        p.setFont(fonte(54, true));
        p.setPen(QColor(QLatin1String(COR_DOURADO_CLARO)));
        p.drawText(QRectF(0, meio.y() - 60 - 50, width(), 100), Qt::AlignCenter, QStringLiteral("OV"));
    }
    p.setFont(fonte(28, true));
    p.setPen(QColor(QLatin1String(COR_TEXTO)));
    // A strip 50 high centred 35 pixels below the middle; the line under it uses a strip 30 high
    // centred at 75.
    p.drawText(QRectF(0, meio.y() + 35 - 25, width(), 50), Qt::AlignCenter, QStringLiteral("Trocando perfil"));
    p.setFont(fonte(12));
    p.setPen(QColor(QLatin1String(COR_TEXTO_FRACO)));
    p.drawText(QRectF(0, meio.y() + 75 - 15, width(), 30), Qt::AlignCenter, QStringLiteral("Entrando como ") + m_nome);
}

}  // namespace ourivel
