/*
 * Builds the main window of a logged-in person: a menu column whose entries hold the functions
 * that open the screens, and a content area that limpar empties and titulo gives a heading. A menu
 * click goes through escolher_menu, which marks the button, runs the entry's function and slides a
 * coloured strip over the new screen. The constructor's order matters: the finance store opens
 * first, the pictures load before the layout uses them, and the layout creates the entries before
 * definir_tela fills them. Closing the window ends the program unless m_voltando_ao_login was set
 * first, as sair_para_login and trocar_para do.
 */
#include "ui/ourivel_app.h"

#include "local/caminhos.h"
#include "local/config_instalacao.h"
#include "startup/janelas/janelas.h"
#include "store/banco.h"
#include "ui/ajuda.h"
#include "ui/calendario.h"
#include "ui/construtores.h"
#include "ui/copias_janela.h"
#include "ui/estilo.h"
#include "ui/login_window.h"
#include "ui/menu_usuario.h"
#include "ui/notas_atualizacao.h"
#include "ui/perfis.h"
#include "ui/screens/tela_despesas.h"
#include "ui/screens/tela_graficos.h"
#include "ui/screens/tela_importacao.h"
#include "ui/screens/tela_limites.h"
#include "ui/screens/tela_relatorios.h"
#include "ui/screens/tela_inicio.h"
#include "ui/screens/tela_investimentos.h"
#include "ui/screens/tela_saldos.h"
#include "ui/servicos.h"
#include "ui/teclado.h"
#include "ui/tutoriais.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

namespace ourivel {

namespace {

constexpr int LARGURA_MENU = 230;
// The background picture is never scaled below this width and the height after it, even when the
// content area is smaller.
constexpr int FUNDO_MINIMO_L = 1000;
constexpr int FUNDO_MINIMO_A = 700;
// Milliseconds during which m_animar_graficos stays set after start-up or a menu choice.
constexpr int TEMPO_ANIMACAO_GRAFICOS = 1100;

const QString PROXIMA_VERSAO = QStringLiteral("Disponível numa próxima versão do Ourivel.");

QString cor(const char* c) {
    return QLatin1String(c);
}

// Each entry in menu order; the screens register themselves with definir_tela.
const char* const ENTRADAS_MENU[] = {
    "Início",   "Saldos",          "Despesas",           "Limites", "Importar fatura",
    "Gráficos", "Relatórios BETA", "Investimentos BETA", "Ajuda",
};

// Lets a long file name wrap inside the footer's 190 pixels.
QString quebravel(const QString& nome) {
    // A zero-width space after each "_", "." and "-" gives the label a place to break:
    // "dados_2.db" gets two. The result is for display and no longer matches the name on disk.
    QString s;
    for (const QChar c : nome) {
        s += c;
        if (c == QLatin1Char('_') || c == QLatin1Char('.') || c == QLatin1Char('-')) s += QChar(0x200B);
    }
    return s;
}

}  // namespace

// Held in a replaceable function instead of being called directly; closeEvent also accepts an
// empty one and then ends nothing.
std::function<void()> OurivelApp::encerrar_programa = [] { QApplication::quit(); };

QString iniciais_do_nome(const QString& nome) {
    // simplified() trims the ends and collapses inner spaces, so no word is empty and at(0) below
    // is valid. The first two words count, not the first and last: "casa da praia" gives "CD", and
    // a blank name gives "U".
    const QStringList palavras = nome.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QString iniciais;
    for (int i = 0; i < std::min<qsizetype>(2, palavras.size()); ++i) iniciais += palavras[i].at(0).toUpper();
    return iniciais.isEmpty() ? QStringLiteral("U") : iniciais;
}

OurivelApp::OurivelApp(const RegistroAcesso& user, QWidget* parent) : QMainWindow(parent), m_user(user) {
    setAttribute(Qt::WA_DeleteOnClose);
    // Invisible until the fade scheduled at the end of this constructor, so the layout and the
    // maximising at 80 ms are not seen.
    setWindowOpacity(0.0);
    configurar_icone_janela(this);

    // Looked at before the store opens it: an empty file becomes a new store.
    const bool arquivo_vazio = arquivo_financeiro_vazio(m_user.db_path);
    // A failure here is not caught: it leaves the constructor and reaches whoever is building the
    // window. The users store below is treated differently, because the window can work without
    // it.
    m_db = std::make_unique<Banco>(m_user.db_path);
    // Trimming serves the test alone; the name is stored as it came. A display name of spaces
    // falls back to the account name.
    m_db->usuario_atual = !m_user.display_name.trimmed().isEmpty() ? m_user.display_name : m_user.username;
    try {
        m_auth = std::make_unique<AuthManager>();
    } catch (...) {
        // Without it the people names are empty and the user-menu actions
        // that need the users store report their own errors; the cause is
        // printed as a warning.
        qWarning("Ourivel: a janela principal ficou sem o banco de usuários: %s",
                 qUtf8Printable(mensagem_da_excecao(std::current_exception())));
        m_auth.reset();
    }

    setWindowTitle(QStringLiteral("Ourivel - ") + nome_exibicao());
    resize(1280, 760);
    setMinimumSize(1100, 680);
    // Only the state: the window appears with the fade below.
    QTimer::singleShot(80, this, [this] { setWindowState(windowState() | Qt::WindowMaximized); });

    OpcoesTeclado teclas;
    teclas.ao_escape = [this] { tela_inicio(); };
    teclas.copiar_em_todo_o_programa = true;
    instalar_teclado(this, std::move(teclas));

    // Must run before montar_layout, which leaves out the logo when m_logo is null and scales the
    // background from m_fundo_original.
    carregar_assets();
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) aplicar_estilo_aplicacao(*app);
    montar_layout();
    // These calls need the entries montar_layout has just created. The text is the key and must
    // equal the one in ENTRADAS_MENU: an unknown name is ignored without a message and its button
    // stays disabled.
    definir_tela(QStringLiteral("Despesas"), [this] { mostrar_despesas(*this); });
    definir_tela(QStringLiteral("Saldos"), [this] { mostrar_saldos(*this); });
    definir_tela(QStringLiteral("Limites"), [this] { mostrar_cartoes(*this); });
    definir_tela(QStringLiteral("Importar fatura"), [this] { mostrar_importacao(*this); });
    definir_tela(QStringLiteral("Gráficos"), [this] { mostrar_graficos(*this); });
    definir_tela(QStringLiteral("Relatórios BETA"), [this] { mostrar_relatorios(*this); });
    definir_tela(QStringLiteral("Investimentos BETA"), [this] { mostrar_investimentos(*this); });
    // Registered as an action: it opens a window over the current screen, so the marked entry and
    // the content stay as they are.
    definir_acao(QStringLiteral("Ajuda"), [this] { abrir_janela_ajuda(this); });
    // Called directly and not through escolher_menu, so the first screen comes without the click
    // sound and the strip.
    tela_inicio();

    m_timer_graficos = new QTimer(this);
    m_timer_graficos->setSingleShot(true);
    // escolher_menu restarts this single-shot timer, so a new choice before it fires puts the end
    // off by a full 1100 ms.
    connect(m_timer_graficos, &QTimer::timeout, this, [this] { m_animar_graficos = false; });
    m_timer_graficos->start(TEMPO_ANIMACAO_GRAFICOS);
    QTimer::singleShot(180, this, [this] { fade_in_janela(this, true); });
    agendar_notas_e_tutorial();
    // The flag was read before the store was opened; by now the file itself could no longer tell
    // whether it had been empty.
    iniciar_copias(*this, arquivo_vazio);
}

OurivelApp::~OurivelApp() = default;

void OurivelApp::agendar_notas_e_tutorial() {
    agendar_guias_ao_abrir(*this);
}

// Both pictures are optional. A missing or unreadable file leaves a null pixmap, which
// montar_layout and ajustar_fundo test before using it.
void OurivelApp::carregar_assets() {
    QPixmap logo;
    if (QFileInfo::exists(logo_path()) && logo.load(logo_path()))
        m_logo = logo.scaled(92, 92, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QPixmap fundo;
    // Kept at full size, since ajustar_fundo scales from it at each change of size; scaling an
    // already scaled copy would lose detail each time.
    if (QFileInfo::exists(background_path()) && fundo.load(background_path())) m_fundo_original = fundo;
}

// Used when the menu is built and again by set_menu, which goes over all the buttons so that the
// previous mark is removed.
void OurivelApp::estilo_entrada_menu(QPushButton* b, bool ativa) {
    b->setProperty(PROP_PAPEL, QStringLiteral("menu"));
    definir_estilo(b, PROP_ATIVO, ativa);
}

void OurivelApp::montar_layout() {
    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("central"));
    central->setAttribute(Qt::WA_StyledBackground);
    setCentralWidget(central);
    auto* h = new QHBoxLayout(central);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(0);

    // Menu column.
    auto* menu = new QFrame(central);
    menu->setObjectName(QStringLiteral("menu_lateral"));
    menu->setFixedWidth(LARGURA_MENU);
    h->addWidget(menu);
    auto* v = new QVBoxLayout(menu);
    v->setContentsMargins(0, 22, 0, 16);
    v->setSpacing(0);
    if (!m_logo.isNull()) {
        auto* logo = new QLabel(menu);
        logo->setObjectName(QStringLiteral("logo_menu"));
        logo->setPixmap(m_logo);
        logo->setAlignment(Qt::AlignCenter);
        v->addWidget(logo);
        v->addSpacing(6);
    }
    auto* nome = new QLabel(QStringLiteral("Ourivel"), menu);
    nome->setFont(fonte(22, true));
    nome->setAlignment(Qt::AlignCenter);
    nome->setProperty(PROP_COR, QStringLiteral("dourado_claro"));
    v->addWidget(nome);
    v->addSpacing(22);

    for (const char* texto_c : ENTRADAS_MENU) {
        const QString texto = QString::fromUtf8(texto_c);
        auto* b = new QPushButton(texto, menu);
        b->setObjectName(QStringLiteral("menu_") + texto);
        b->setAutoDefault(false);
        b->setFlat(true);
        b->setCursor(Qt::PointingHandCursor);
        // A click on the menu does not take the keyboard focus.
        b->setFocusPolicy(Qt::NoFocus);
        estilo_entrada_menu(b, false);
        // The handler keeps the text and not the function, so the entry is looked up at the click
        // and a function set later by definir_tela is the one that runs.
        connect(b, &QPushButton::clicked, this, [this, texto] { escolher_menu(texto); });
        EntradaMenu e{texto, {}, b};
        if (texto == QStringLiteral("Início")) e.abrir = [this] { tela_inicio(); };
        // At this point "Início" alone has a function. The other entries start disabled with the
        // tooltip, and definir_tela enables them.
        if (!e.abrir) {
            b->setEnabled(false);
            b->setToolTip(PROXIMA_VERSAO);
        }
        m_entradas.push_back(std::move(e));
        m_menu_botoes.push_back(b);
        v->addWidget(b);
    }
    v->addStretch(1);

    // Footer.
    auto* rodape = new QWidget(menu);
    auto* r = new QVBoxLayout(rodape);
    r->setContentsMargins(20, 0, 20, 0);
    r->setSpacing(4);
    auto* arquivo = new QLabel(QStringLiteral("Arquivo:"), rodape);
    arquivo->setFont(fonte(8));
    arquivo->setProperty(PROP_COR, QStringLiteral("cinza_claro"));
    r->addWidget(arquivo);
    // Shows the file name without its folder. The break points added by quebravel work together
    // with the word wrap and the fixed width below.
    auto* nome_arquivo = new QLabel(quebravel(QFileInfo(m_user.db_path).fileName()), rodape);
    nome_arquivo->setObjectName(QStringLiteral("arquivo_banco"));
    nome_arquivo->setTextFormat(Qt::PlainText);
    nome_arquivo->setFont(fonte(8));
    nome_arquivo->setProperty(PROP_COR, QStringLiteral("cinza_claro"));
    nome_arquivo->setWordWrap(true);
    nome_arquivo->setFixedWidth(190);
    r->addWidget(nome_arquivo);
    const QString pagina = pagina_autor();
    // With no page configured the button is not created at all.
    if (!pagina.isEmpty()) {
        auto* link = new QPushButton(QStringLiteral("Conheça meu trabalho"), rodape);
        link->setObjectName(QStringLiteral("link_autor"));
        link->setFlat(true);
        link->setAutoDefault(false);
        link->setFocusPolicy(Qt::NoFocus);
        link->setCursor(Qt::PointingHandCursor);
        connect(link, &QPushButton::clicked, this, [pagina] {
            // This lambda does not capture the window, so the free function is named in full; the
            // bare name would find the member function of this class.
            ourivel::click();
            dialogos().abrir_externo(QUrl(pagina));
        });
        r->addWidget(link);
    }
    auto* versao = new QPushButton(QStringLiteral("v") + APP_VERSION, rodape);
    versao->setObjectName(QStringLiteral("botao_versao"));
    versao->setAutoDefault(false);
    versao->setFocusPolicy(Qt::NoFocus);
    versao->setCursor(Qt::PointingHandCursor);
    versao->setToolTip(QStringLiteral("Notas da versão"));
    connect(versao, &QPushButton::clicked, this, [this] {
        click();
        mostrar_notas_atualizacao(*this, false);
    });
    r->addSpacing(4);
    r->addWidget(versao, 0, Qt::AlignLeft);
    v->addWidget(rodape);

    // Content area.
    m_conteudo = new QWidget(central);
    m_conteudo->setObjectName(QStringLiteral("conteudo"));
    m_conteudo->setAttribute(Qt::WA_StyledBackground);
    // Brings the content area's resize events to eventFilter, which refits the background and the
    // strip.
    m_conteudo->installEventFilter(this);
    h->addWidget(m_conteudo, 1);
    m_layout_conteudo = new QVBoxLayout(m_conteudo);
    m_layout_conteudo->setContentsMargins(28, 22, 28, 22);
    m_layout_conteudo->setSpacing(16);
    // Creates the background label now if there is a picture; later resizes and limpar call it
    // again.
    ajustar_fundo();
}

// Safe to call repeatedly: the label is created once, on the first call with a picture. It sits in
// the content area but outside the layout, so it is sized by hand here and limpar has to skip it.
void OurivelApp::ajustar_fundo() {
    if (!m_conteudo || m_fundo_original.isNull()) return;
    if (!m_fundo) {
        m_fundo = new QLabel(m_conteudo);
        m_fundo->setObjectName(QStringLiteral("fundo_conteudo"));
        m_fundo->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    // A content area of 800 x 600 gives a target of 1000 x 700, and the part beyond the area is
    // cut off. A larger area is filled exactly, with the picture's proportions ignored.
    const QSize alvo(std::max(m_conteudo->width(), FUNDO_MINIMO_L), std::max(m_conteudo->height(), FUNDO_MINIMO_A));
    // Smooth scaling is costly, so it is skipped when the picture already has the wanted size.
    if (m_fundo->pixmap().size() != alvo)
        m_fundo->setPixmap(m_fundo_original.scaled(alvo, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    m_fundo->setGeometry(QRect(QPoint(0, 0), alvo));
    m_fundo->show();
    // Puts the picture behind its siblings; without this a label created after a screen's widgets
    // would cover them.
    m_fundo->lower();
}

// Serves two kinds of objects: the content area, known by pointer, and the person's cards, known
// by object name because titulo makes a new one for each heading. Returning true for a left press
// on a card ends its handling there; other events go on to the base class.
bool OurivelApp::eventFilter(QObject* obj, QEvent* e) {
    if (obj == m_conteudo && e->type() == QEvent::Resize) {
        ajustar_fundo();
        if (m_faixa) m_faixa->setGeometry(0, 0, m_conteudo->width(), 6);
    } else if (obj->objectName() == QLatin1String("cartao_usuario") && e->type() == QEvent::MouseButtonPress &&
               static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) {
        mostrar_menu_usuario(static_cast<QWidget*>(obj));
        return true;
    }
    return QMainWindow::eventFilter(obj, e);
}

// Empties the content area for the next screen, keeping the layout object and the background. The
// layout items are removed first and the widgets afterwards, because deleting a layout item does
// not delete its widget.
void OurivelApp::limpar() {
    if (!m_conteudo) return;
    // Sub-layouts and spacers of the old screen; the widgets are handled below.
    while (QLayoutItem* item = m_layout_conteudo->takeAt(0)) {
        if (QLayout* l = item->layout()) {
            delete l;  // deletes its own items, never their widgets
            continue;
        }
        delete item;
    }
    // A copy of the list: setParent(nullptr) in the loop removes entries from the original, which
    // would upset a loop running over it.
    const QObjectList filhos = m_conteudo->children();
    for (QObject* o : filhos) {
        auto* w = qobject_cast<QWidget*>(o);
        // The content's own layout is also a child object; the cast gives null for it, so it
        // survives along with the background label.
        if (!w || w == m_fundo) continue;
        // Deleted later: the button that called limpar may still be running.
        w->hide();
        // Detached at once, so that the new screen does not share the area with old widgets still
        // waiting for deletion.
        w->setParent(nullptr);
        w->deleteLater();
    }
    ajustar_fundo();
}

// Marks one button at most and unmarks the others; a text that matches none leaves no button
// marked and m_menu_ativo empty.
void OurivelApp::set_menu(const QString& texto) {
    QPushButton* ativo = nullptr;
    // Exact text first, then the end, then anywhere: "Relatórios" marks "Relatórios BETA".
    for (auto regra : {0, 1, 2}) {
        // Each rule tries all the buttons before a looser one is used, so an exact match further
        // down wins over a partial match higher up.
        for (QPushButton* b : m_menu_botoes) {
            const QString t = b->text();
            if ((regra == 0 && t == texto) || (regra == 1 && t.endsWith(texto)) || (regra == 2 && t.contains(texto))) {
                ativo = b;
                break;
            }
        }
        // An empty text stops after the exact pass. Every text ends with the empty string, so the
        // second pass would mark the first button instead of none.
        if (ativo || texto.isEmpty()) break;
    }
    m_menu_ativo = ativo ? ativo->text() : QString();
    for (QPushButton* b : m_menu_botoes) estilo_entrada_menu(b, b == ativo);
}

QWidget* OurivelApp::cartao_usuario(QWidget* pai) {
    auto* card = new QFrame(pai);
    card->setObjectName(QStringLiteral("cartao_usuario"));
    card->setCursor(Qt::PointingHandCursor);
    // Its hover look is the style sheet's QFrame#cartao_usuario:hover.
    card->setAttribute(Qt::WA_Hover);
    // The card is a plain frame without a click signal; its presses reach mostrar_menu_usuario
    // through eventFilter.
    card->installEventFilter(this);

    auto* h = new QHBoxLayout(card);
    h->setContentsMargins(10, 7, 14, 7);
    h->setSpacing(10);
    const QString nome = nome_exibicao();
    auto* avatar = new QLabel(card);
    avatar->setObjectName(QStringLiteral("avatar_usuario"));
    avatar->setFixedSize(34, 34);
    avatar->setAlignment(Qt::AlignCenter);
    // The same 34 as the label's fixed size, so the picture fills it. Without a usable photo the
    // initials are drawn instead.
    if (auto foto = carregar_foto_perfil_tk(m_user.profile_photo, 34)) {
        avatar->setPixmap(*foto);
    } else {
        avatar->setText(iniciais_do_nome(nome));
        avatar->setFont(fonte(11, true));
        avatar->setProperty(PROP_PAPEL, QStringLiteral("avatar"));
    }
    h->addWidget(avatar);
    auto* textos = new QVBoxLayout;
    textos->setSpacing(1);
    auto* rotulo_nome = new QLabel(nome, card);
    rotulo_nome->setObjectName(QStringLiteral("nome_usuario"));
    rotulo_nome->setFont(fonte(10, true));
    rotulo_nome->setProperty(PROP_COR, QStringLiteral("dourado_claro"));
    rotulo_nome->setTextFormat(Qt::PlainText);
    auto* dica = new QLabel(QStringLiteral("Clique para opções"), card);
    dica->setFont(fonte(8));
    dica->setProperty(PROP_COR, QStringLiteral("texto_fraco"));
    textos->addWidget(rotulo_nome);
    textos->addWidget(dica);
    h->addLayout(textos);
    return card;
}

// Appends the heading to the content layout itself, so a screen calls it after limpar and before
// adding its own widgets if the heading is to be on top. It also creates the person's card, built
// anew from the current m_user.
QWidget* OurivelApp::titulo(const QString& texto, const QString& subtitulo) {
    auto* cabecalho = new QWidget(m_conteudo);
    cabecalho->setObjectName(QStringLiteral("cabecalho_tela"));
    auto* h = new QHBoxLayout(cabecalho);
    h->setContentsMargins(0, 0, 0, 0);
    auto* v = new QVBoxLayout;
    v->setSpacing(2);
    auto* t = new QLabel(texto, cabecalho);
    t->setObjectName(QStringLiteral("titulo_tela"));
    // Screens put account and card names in their titles: never markup.
    t->setTextFormat(Qt::PlainText);
    t->setFont(fonte(24, true));
    t->setProperty(PROP_COR, QStringLiteral("texto"));
    v->addWidget(t);
    if (!subtitulo.isEmpty()) {
        auto* s = new QLabel(subtitulo, cabecalho);
        s->setObjectName(QStringLiteral("subtitulo_tela"));
        s->setTextFormat(Qt::PlainText);
        s->setFont(fonte(11));
        s->setProperty(PROP_COR, QStringLiteral("texto_fraco"));
        // On the smallest window a long subtitle wraps beside the person's
        // card instead of running under it.
        s->setWordWrap(true);
        v->addWidget(s);
    }
    // The stretch gives the texts the spare width and keeps the card at the right edge.
    h->addLayout(v, 1);
    h->addWidget(cartao_usuario(cabecalho), 0, Qt::AlignTop | Qt::AlignRight);
    m_layout_conteudo->addWidget(cabecalho);
    return cabecalho;
}

// The first name that is not blank wins, returned trimmed: display name, then account name, then a
// fixed word, so the result is never empty.
QString OurivelApp::nome_exibicao() const {
    if (!m_user.display_name.trimmed().isEmpty()) return m_user.display_name.trimmed();
    if (!m_user.username.trimmed().isEmpty()) return m_user.username.trimmed();
    return QStringLiteral("Usuário");
}

QPushButton* OurivelApp::botao(QWidget* pai, const QString& texto, std::function<void()> cmd,
                               const QString& cor_hover) {
    // An empty hover colour stands for the default blue.
    return ourivel::botao(pai, texto, std::move(cmd), cor_hover.isEmpty() ? cor(COR_AZUL) : cor_hover);
}

void OurivelApp::aplicar_hover_card(QFrame* card, const std::vector<QLabel*>& labels) {
    // The ourivel:: prefix is needed here and in the forwarding members below: name lookup inside
    // the class would find the member first instead of the free function.
    ourivel::aplicar_hover_card(card, labels);
}

QLineEdit* OurivelApp::entry(QWidget* pai, const QString& rotulo, int linha, int coluna, int largura, bool data) {
    return ourivel::entry(pai, rotulo, linha, coluna, largura, data);
}

QComboBox* OurivelApp::combo(QWidget* pai, const QString& rotulo, const QStringList& valores, int linha, int coluna,
                             int largura, bool normal) {
    return ourivel::combo(pai, rotulo, valores, linha, coluna, largura, normal);
}

QLineEdit* OurivelApp::entry_dia(QWidget* pai, const QString& rotulo, int linha, int coluna, int largura) {
    return ourivel::entry_dia(pai, rotulo, linha, coluna, largura);
}

QDialog* OurivelApp::abrir_calendario(QLineEdit* campo) {
    return ourivel::abrir_calendario(campo);
}

QDialog* OurivelApp::popup_base(const QString& titulo, int largura, int altura) {
    return ourivel::popup_base(this, titulo, largura, altura);
}

// Returns a square picture of tamanho pixels, or nothing for a blank path, a missing file, a size
// of zero or less, or an image that cannot be decoded. cartao_usuario answers an empty result with
// the initials.
std::optional<QPixmap> OurivelApp::carregar_foto_perfil_tk(const QString& caminho, int tamanho) {
    if (caminho.trimmed().isEmpty() || tamanho <= 0 || !QFileInfo::exists(caminho)) return std::nullopt;
    QImageReader leitor(caminho);
    // Applies the rotation stored in the file's metadata, so that a photo taken sideways stands
    // upright.
    leitor.setAutoTransform(true);
    QImage foto = leitor.read();
    if (foto.isNull()) return std::nullopt;
    // Only ever scaled down, as a thumbnail.
    if (foto.width() > tamanho || foto.height() > tamanho)
        foto = foto.scaled(tamanho, tamanho, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    // The photo is centred on a square of the card colour. A 400 x 200 photo for size 34 becomes
    // 34 x 17 and is drawn at x 0, y 8; a smaller photo keeps its size and gets a wider border.
    QPixmap quadro(tamanho, tamanho);
    quadro.fill(QColor(cor(COR_CARD_PREMIUM)));
    QPainter p(&quadro);
    p.drawImage((tamanho - foto.width()) / 2, (tamanho - foto.height()) / 2, foto);
    // Ends the painting before the pixmap is returned, while the painter is still alive.
    p.end();
    return quadro;
}

// Replaces the person's record without reopening the store. The window title is updated here; a
// card already on screen keeps what it was built with, and the next call of titulo shows the new
// data.
void OurivelApp::atualizar_usuario_local(const RegistroAcesso& novo_user) {
    RegistroAcesso r = novo_user;
    // The store stays open on its file: a record without one keeps ours.
    if (r.db_path.isEmpty()) r.db_path = m_user.db_path;
    // An account id of 0 is taken as not given. The id has to stay valid because
    // nomes_pessoas_da_conta queries by it.
    if (r.conta_id == 0) r.conta_id = m_user.conta_id;
    m_user = r;
    setWindowTitle(QStringLiteral("Ourivel - ") + nome_exibicao());
}

QStringList OurivelApp::nomes_pessoas_da_conta() {
    // The users store may have failed to open in the constructor; the answer is then an empty
    // list, the same as for a failed query.
    if (!m_auth) return {};
    try {
        return m_auth->nomes_pessoas_da_conta(m_user.conta_id);
    } catch (...) {
        // Empty names are this operation's answer to a failure; the cause is logged.
        qWarning("Ourivel: não consegui ler os nomes das pessoas da conta: %s",
                 qUtf8Printable(mensagem_da_excecao(std::current_exception())));
        return {};
    }
}

void OurivelApp::click() {
    ourivel::click();
}
void OurivelApp::positivo() {
    ourivel::positivo();
}
void OurivelApp::erro() {
    ourivel::erro();
}

QWidget* OurivelApp::mostrar_menu_usuario(QWidget* anchor_widget) {
    // The list may be local because the menu copies each action. The actions capture this window,
    // which is also the receiver of the menu's click connections, so none runs after the window is
    // destroyed.
    const std::vector<EntradaMenuUsuario> entradas = {
        {QStringLiteral("Editar usuário"), cor(COR_CARD_2), [this] { popup_editar_perfil(*this); }, {}},
        {QStringLiteral("Gerenciar acessos da família"), cor(COR_CARD_2), [this] { popup_gerenciar_acessos(*this); },
         {}},
        {QStringLiteral("Trocar de perfil"), cor(COR_CARD_2), [this] { popup_trocar_perfil(*this); }, {}},
        {QStringLiteral("Exportar conta completa (.zip)"), cor(COR_CARD_2), [this] { exportar_conta_ovk(*this); }, {}},
        {QStringLiteral("Importar conta completa (.zip/.ovk)"), cor(COR_CARD_2), [this] { importar_conta_ovk(*this); },
         {}},
        {QStringLiteral("Restaurar cópia de segurança…"), cor(COR_CARD_2), [this] { abrir_restaurar_copias(*this); },
         {}},
        {QStringLiteral("Sair para login"), cor(COR_CARD_PREMIUM), [this] { sair_para_login(); }, {}},
        {QStringLiteral("Sair do app"), cor(COR_VERMELHO), [this] { close(); }, {}},
    };
    return abrir_menu_usuario(this, anchor_widget, entradas);
}

void OurivelApp::sair_para_login() {
    // Set before close(), because closeEvent runs inside that call and reads it; set afterwards,
    // the program would already have been told to quit.
    m_voltando_ao_login = true;
    close();
    // The pointer is not kept: the login window shows itself and deletes itself when closed. This
    // object is still valid here, since a widget deleted on close is destroyed later by the event
    // loop.
    new LoginWindow(false);
}

OurivelApp* OurivelApp::trocar_para(const RegistroAcesso& novo) {
    // Built before this window closes. If the constructor throws, for example because the other
    // finance file cannot be opened, the flag is still unset and this window stays open and
    // usable.
    auto* nova = new OurivelApp(novo);
    m_voltando_ao_login = true;
    close();
    return nova;
}

void OurivelApp::closeEvent(QCloseEvent* e) {
    // The base class goes first, so the test below sees whether the close was accepted; a refused
    // close must not end the program.
    QMainWindow::closeEvent(e);
    if (e->isAccepted() && !m_voltando_ao_login && encerrar_programa) encerrar_programa();
}

// May be called again to replace a function. An empty one disables the button and brings back the
// tooltip for entries not yet available.
void OurivelApp::definir_tela(const QString& entrada, std::function<void()> abrir) {
    for (EntradaMenu& e : m_entradas) {
        if (e.texto != entrada) continue;
        e.abrir = std::move(abrir);
        e.botao->setEnabled(static_cast<bool>(e.abrir));
        e.botao->setToolTip(e.abrir ? QString() : PROXIMA_VERSAO);
    }
}

void OurivelApp::definir_acao(const QString& entrada, std::function<void()> acao) {
    definir_tela(entrada, std::move(acao));
    // The mark changes how the entry is treated: escolher_menu runs it without touching the marked
    // button or the strip, and reconstruir_tela refuses it.
    for (EntradaMenu& e : m_entradas)
        if (e.texto == entrada) e.acao = true;
}

// The order for a screen is sound, animation flag, mark, build, strip, timer. An unknown or still
// empty entry returns before the sound.
void OurivelApp::escolher_menu(const QString& texto) {
    auto it =
        std::find_if(m_entradas.begin(), m_entradas.end(), [&](const EntradaMenu& e) { return e.texto == texto; });
    if (it == m_entradas.end() || !it->abrir) return;
    click();
    if (it->acao) {
        try {
            it->abrir();
        } catch (...) {
            mostrar_erro(this, mensagem_da_excecao(std::current_exception()));
        }
        return;
    }
    // Set before the screen is built, so that charts created during the call below find it on.
    m_animar_graficos = true;
    set_menu(texto);
    try {
        it->abrir();
    } catch (...) {
        // A screen that cannot be built says why and leaves the shell working.
        mostrar_erro(this, mensagem_da_excecao(std::current_exception()));
    }
    // Comes after the screen is built: the strip has to lie above the new widgets, and a limpar
    // call during the build would have removed it.
    animar_fade_conteudo();
    // Started after the build, so a screen that is slow to build still gets the full 1100 ms.
    m_timer_graficos->start(TEMPO_ANIMACAO_GRAFICOS);
}

// Builds a screen again without the sound, the strip or the chart animation flag that a menu click
// brings. An action is refused, because it has no screen to rebuild.
void OurivelApp::reconstruir_tela(const QString& entrada) {
    auto it =
        std::find_if(m_entradas.begin(), m_entradas.end(), [&](const EntradaMenu& e) { return e.texto == entrada; });
    if (it == m_entradas.end() || !it->abrir || it->acao) return;
    set_menu(entrada);
    try {
        it->abrir();
    } catch (...) {
        mostrar_erro(this, mensagem_da_excecao(std::current_exception()));
    }
}

void OurivelApp::tela_inicio() {
    mostrar_inicio(*this);
}

void OurivelApp::animar_fade_conteudo() {
    if (!m_conteudo) return;
    // A new number makes the pending steps of an earlier strip stop, since passo_faixa compares
    // the number it was given with this one.
    const int token = ++m_fade_conteudo_token;
    if (m_faixa) {
        m_faixa->hide();
        m_faixa->setParent(nullptr);
        m_faixa->deleteLater();
    }
    auto* faixa = new QWidget(m_conteudo);
    faixa->setObjectName(QStringLiteral("faixa_troca"));
    faixa->setAttribute(Qt::WA_TransparentForMouseEvents);
    faixa->setGeometry(0, 0, std::max(1, m_conteudo->width()), 6);
    auto* azul = new QFrame(faixa);
    azul->setProperty(PROP_FUNDO, QStringLiteral("azul"));
    // The two bars are children of the strip and move inside it, so the strip clips them at its
    // edges and they are deleted with it.
    azul->resize(150, 6);
    auto* dourada = new QFrame(faixa);
    dourada->setProperty(PROP_FUNDO, QStringLiteral("dourado_claro"));
    dourada->resize(85, 6);
    faixa->show();
    faixa->raise();
    m_faixa = faixa;

    passo_faixa(faixa, azul, dourada, token, 0);
}

// The bare pointers to the bars are valid as long as the strip exists, which is why its pointer is
// tested before anything else. The strip is removed after step 28 or as soon as a newer one has
// taken over.
void OurivelApp::passo_faixa(QPointer<QWidget> faixa, QFrame* azul, QFrame* dourada, int token, int i) {
    if (!faixa) return;
    if (token != m_fade_conteudo_token || i > 28) {
        faixa->hide();
        faixa->deleteLater();
        return;
    }
    const int w = std::max(1, m_conteudo->width());
    // With a width of 990 the blue bar is at -260 in step 0, at 430 in step 14 and at 1120 in step
    // 28. Both bars start beyond the left edge and end beyond the right one, about 336 ms later.
    // The multiplication comes before the division because these are integers: i / 28 alone would
    // be 0 until the last step.
    const int x = -260 + (w + 390) * i / 28;
    azul->move(x, 0);
    // An offset of 160 behind a blue bar of 150 leaves a gap of 10 pixels between the two.
    dourada->move(x + 160, 0);
    // The strip is the timer's context: a strip removed early takes its steps with it.
    // A strip a screen rebuild took out of the content area waits to be deleted
    // on its own, and may outlive the window: then it takes no further step.
    QPointer<OurivelApp> janela = this;
    QTimer::singleShot(12, faixa.data(), [janela, faixa, azul, dourada, token, i] {
        if (janela) janela->passo_faixa(faixa, azul, dourada, token, i + 1);
    });
}

}  // namespace ourivel
