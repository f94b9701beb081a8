#include "ui/login_window.h"

#include "auth/auth_manager.h"
#include "common/erro.h"
#include "local/caminhos.h"
#include "startup/janelas/janelas.h"
#include "ui/ajuda.h"
#include "ui/construtores.h"
#include "ui/estilo.h"
#include "ui/login_tempos.h"
#include "ui/ourivel_app.h"
#include "ui/servicos.h"
#include "ui/teclado.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <exception>

namespace ourivel {

namespace {

constexpr int LARGURA_JANELA = 900;
constexpr int ALTURA_JANELA = 620;
constexpr int LARGURA_CAIXA = 520;
constexpr int ALTURA_CAIXA = 585;
// How long a password typed with "Mostrar" stays readable.
constexpr int MS_ATE_MASCARAR = 5000;

}  // namespace

LoginWindow::LoginWindow(bool usar_fade, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("janela_login"));
    setAttribute(Qt::WA_DeleteOnClose);
    // Built hidden and fully transparent; shown by the timers below.
    setWindowOpacity(0.0);
    configurar_icone_janela(this);
    setWindowTitle(APP_TITLE);
    resize(LARGURA_JANELA, ALTURA_JANELA);
    // COR_FUNDO, from the application's palette.
    setAutoFillBackground(true);
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) aplicar_estilo_aplicacao(*app);

    // The users store first: a file that cannot be opened fails the
    // construction, before anything is scheduled.
    m_auth = std::make_unique<AuthManager>();

    // QImage decoding is safe on another thread; the pictures are only turned
    // into pixmaps here, on the interface thread, before the first show.
    m_imagens = std::async(std::launch::async, [logo = logo_path(), fundo = background_path()] {
        Imagens r;
        if (!r.logo.load(logo)) r.logo = QImage();
        if (!r.fundo.load(fundo)) r.fundo = QImage();
        return r;
    });
    _montar_layout();

    OpcoesTeclado teclas;
    teclas.ao_enter = [this] { login(); };
    teclas.apagar = false;
    teclas.editar_somente_leitura = true;
    instalar_teclado(this, std::move(teclas));

    // Counted from the program's start, which the entry marks.
    tempos::medir_ate_primeiro_desenho(this, QStringLiteral("Tempo até a janela de login desenhada"), 0);

    if (usar_fade) {
        // Maximised without showing: the fade below shows it.
        QTimer::singleShot(80, this, [this] { setWindowState(windowState() | Qt::WindowMaximized); });
        QTimer::singleShot(180, this, [this] {
            _aplicar_imagens();
            fade_in_janela(this, true);
            m_var_user->setFocus();
        });
    } else {
        QTimer::singleShot(1, this, [this] {
            _aplicar_imagens();
            show();
            setWindowOpacity(1.0);
            showMaximized();
            raise();
            activateWindow();
            m_var_user->setFocus();
        });
    }
}

LoginWindow::~LoginWindow() {
    // A window destroyed before its first show still waits for its worker.
    if (m_imagens.valid()) m_imagens.wait();
}

void LoginWindow::_aplicar_imagens() {
    if (!m_imagens.valid()) return;
    const Imagens imagens = m_imagens.get();
    if (imagens.logo.isNull()) {
        m_logo->hide();
    } else {
        m_logo->setPixmap(
            QPixmap::fromImage(imagens.logo.scaled(92, 92, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    }
    if (!imagens.fundo.isNull()) m_fundo = QPixmap::fromImage(imagens.fundo);
    m_fundo_escalado = QPixmap();
    resizeEvent(nullptr);
    update();
}

void LoginWindow::_montar_layout() {
    auto* externo = new QVBoxLayout(this);
    externo->setContentsMargins(0, 0, 0, 0);
    auto* linha = new QHBoxLayout;
    externo->addStretch(1);
    externo->addLayout(linha);
    externo->addStretch(1);

    auto* caixa = new QFrame(this);
    caixa->setObjectName(QStringLiteral("caixa_login"));
    caixa->setFixedSize(LARGURA_CAIXA, ALTURA_CAIXA);
    caixa->setProperty(PROP_PAPEL, QStringLiteral("caixa"));
    linha->addStretch(1);
    linha->addWidget(caixa);
    linha->addStretch(1);

    auto* v = new QVBoxLayout(caixa);
    v->setContentsMargins(50, 26, 50, 26);
    v->setSpacing(6);
    v->addStretch(1);

    // Its picture arrives with _aplicar_imagens; hidden then when there is none.
    m_logo = new QLabel(caixa);
    m_logo->setObjectName(QStringLiteral("logo_login"));
    m_logo->setFixedHeight(92);
    m_logo->setTextFormat(Qt::PlainText);
    m_logo->setAlignment(Qt::AlignCenter);
    v->addWidget(m_logo);
    QLabel* nome = rotulo(caixa, QStringLiteral("Ourivel"), 27, true, COR_DOURADO_CLARO);
    nome->setAlignment(Qt::AlignCenter);
    v->addWidget(nome);
    QLabel* sub = rotulo(caixa, QStringLiteral("Acesse sua conta financeira local"), 10, false, COR_TEXTO_FRACO);
    sub->setAlignment(Qt::AlignCenter);
    v->addWidget(sub);
    v->addSpacing(10);

    input(caixa, QStringLiteral("Nome da conta"), m_var_user);
    m_var_user->setObjectName(QStringLiteral("campo_usuario"));
    input(caixa, QStringLiteral("Senha"), m_var_pass, QChar(0x2022));
    m_var_pass->setObjectName(QStringLiteral("campo_senha"));
    v->addSpacing(12);

    // Two rows of two equal buttons, then one across the box.
    auto fileira = [&](QPushButton* a, QPushButton* b) {
        auto* h = new QHBoxLayout;
        h->setSpacing(12);
        h->addWidget(a, 1);
        h->addWidget(b, 1);
        v->addLayout(h);
    };
    QPushButton* b_login = botao_colorido(
        caixa, QStringLiteral("Login"), [this] { login(); }, QLatin1String(COR_DOURADO), QStringLiteral("#000000"));
    b_login->setObjectName(QStringLiteral("botao_login"));
    QPushButton* b_criar = botao_colorido(
        caixa, QStringLiteral("Criar conta"), [this] { criar_conta(); }, QLatin1String(COR_VERDE));
    b_criar->setObjectName(QStringLiteral("botao_criar_conta"));
    fileira(b_login, b_criar);
    QPushButton* b_rec = botao(caixa, QStringLiteral("Recuperar senha"), [this] { recuperar_senha(); });
    b_rec->setObjectName(QStringLiteral("botao_recuperar_senha"));
    QPushButton* b_adm = botao(caixa, QStringLiteral("Ver usuários"), [this] { admin_usuarios(); });
    b_adm->setObjectName(QStringLiteral("botao_ver_usuarios"));
    fileira(b_rec, b_adm);
    QPushButton* b_ajuda = botao(caixa, QStringLiteral("Ajuda e suporte"), [this] { ajuda_uso(); });
    b_ajuda->setObjectName(QStringLiteral("botao_ajuda"));
    v->addWidget(b_ajuda);
    v->addStretch(1);

    // The "?" sits over the box's top right corner, outside its layout.
    QPushButton* interrogacao = botao(caixa, QStringLiteral("?"), [this] { ajuda_uso(); });
    interrogacao->setObjectName(QStringLiteral("botao_interrogacao"));
    interrogacao->setFixedSize(34, 34);
    interrogacao->move(LARGURA_CAIXA - 48, 16);
    interrogacao->raise();
}

void LoginWindow::input(QWidget* parent, const QString& label, QLineEdit*& var, QChar show) {
    auto* layout = qobject_cast<QBoxLayout*>(parent->layout());
    Q_ASSERT(layout);
    layout->addWidget(rotulo(parent, label, 10, false, COR_TEXTO_FRACO));
    var = new QLineEdit(parent);
    var->setProperty(PROP_PAPEL, QStringLiteral("campo"));
    var->setMinimumHeight(36);
    if (show.isNull()) {
        layout->addWidget(var);
        return;
    }

    var->setEchoMode(QLineEdit::Password);
    // The style sheet masks with the bullet; another character is the field's own.
    if (show != QChar(0x2022))
        var->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: %1; }").arg(show.unicode()));
    auto* linha = new QHBoxLayout;
    linha->setSpacing(8);
    linha->addWidget(var, 1);
    QLineEdit* campo = var;
    // One timer per field, restarted by each "Mostrar": an earlier press never
    // masks a text that a later press has just shown.
    auto* relogio = new QTimer(campo);
    relogio->setObjectName(QStringLiteral("relogio_mascara"));
    relogio->setSingleShot(true);
    relogio->setInterval(MS_ATE_MASCARAR);
    QPushButton* mostrar = botao(parent, QStringLiteral("Mostrar"), {}, QLatin1String(COR_DOURADO));
    mostrar->setObjectName(QStringLiteral("botao_mostrar"));
    mostrar->setFixedWidth(96);
    auto mascarar = [campo, mostrar] {
        campo->setEchoMode(QLineEdit::Password);
        mostrar->setText(QStringLiteral("Mostrar"));
    };
    QObject::connect(relogio, &QTimer::timeout, campo, mascarar);
    QObject::connect(mostrar, &QPushButton::clicked, campo, [campo, mostrar, relogio, mascarar] {
        if (campo->echoMode() == QLineEdit::Normal) {
            relogio->stop();
            mascarar();
            return;
        }
        campo->setEchoMode(QLineEdit::Normal);
        mostrar->setText(QStringLiteral("Ocultar"));
        relogio->start();
    });
    linha->addWidget(mostrar);
    layout->addLayout(linha);
}

void LoginWindow::login() {
    // A second Enter queued while the first login was deriving its key must
    // not open a second main window from this closing window.
    if (m_login_concluido) return;
    const qint64 inicio_ms = tempos::ms_desde_inicio();
    try {
        const RegistroAcesso user = m_auth->login_por_senha(m_var_user->text(), m_var_pass->text());
        // The main window first: if it cannot be built (a finance file that
        // is not a database), this window stays and says why.
        auto* principal = new OurivelApp(user);
        tempos::medir_ate_primeiro_desenho(principal, QStringLiteral("Tempo do Enter até a janela principal desenhada"),
                                           inicio_ms);
        m_login_concluido = true;
        close();
    } catch (...) {
        mostrar_erro(this, mensagem_da_excecao(std::current_exception()), QStringLiteral("Erro no login"));
    }
}

void LoginWindow::_preparar_login(const QString& nome_login) {
    m_var_user->setText(nome_login.trimmed().toLower());
    m_var_pass->setFocus();
}

void LoginWindow::ajuda_uso() {
    abrir_janela_ajuda(this);
}

void LoginWindow::closeEvent(QCloseEvent* evento) {
    QWidget::closeEvent(evento);
    // The person closed the login window: that ends the program. After a
    // login the main window lives on and ends it itself.
    if (evento->isAccepted() && !m_login_concluido) QCoreApplication::quit();
}

void LoginWindow::resizeEvent(QResizeEvent* evento) {
    if (evento) QWidget::resizeEvent(evento);
    if (m_fundo.isNull()) return;
    // Scaled once per size, not on every paint.
    const QSize alvo = size().expandedTo(QSize(LARGURA_JANELA, ALTURA_JANELA));
    if (m_fundo_escalado.size() != alvo)
        m_fundo_escalado = m_fundo.scaled(alvo, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

void LoginWindow::paintEvent(QPaintEvent* evento) {
    QWidget::paintEvent(evento);
    if (m_fundo_escalado.isNull()) return;
    QPainter p(this);
    p.drawPixmap(0, 0, m_fundo_escalado);
}

}  // namespace ourivel
