/*
 * Runs the guided tours: step texts go into a modal JanelaTutorial, and a "seen" key in the store
 * decides whether a tour opens at all. A tour starts either from the main window's timer (first
 * run) or from an offer hooked into the investments and reports screens. Both paths end in
 * abrir_tutorial, which shows step 0, registers the window as the current guide and opens it.
 * Closing the window emits concluido, and that signal writes "1" to the key. Two globals are
 * shared: whether the automatic guides are on, and the guide window last registered, which keeps
 * tours from stacking up.
 */
#include "ui/tutoriais.h"

#include "local/caminhos.h"
#include "startup/core/arquivo_erro.h"
#include "store/banco.h"
#include "ui/ajuda.h"
#include "ui/construtores.h"
#include "ui/estilo.h"
#include "ui/notas_atualizacao.h"
#include "ui/ourivel_app.h"
#include "ui/screens/tela_despesas.h"
#include "ui/screens/tela_graficos.h"
#include "ui/screens/tela_investimentos.h"
#include "ui/screens/tela_limites.h"
#include "ui/screens/tela_relatorios.h"
#include "ui/screens/tela_saldos.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace ourivel {

namespace {

// Read only when a main window schedules its guides; the screen offers are switched on and off
// through their own hooks.
bool g_instalados = false;
// A QPointer, because guide windows are deleted when closed: it turns null by itself instead of
// dangling. It does not own the window.
QPointer<QWidget> g_guia_aberta;

// The keys are plain ASCII char arrays, so reading them as Latin-1 keeps each character as it is.
QString chave(const char* c) {
    return QString::fromLatin1(c);
}

// Reads a "seen" key; nullopt when the store cannot be read (then the
// tutorial is not shown: it could not be marked as seen either).
std::optional<bool> visto(OurivelApp& app, const QString& chave_visto) {
    // Only the exact text "1" counts as seen. A missing key takes the default "0", so a new login
    // is offered the tutorial.
    try {
        return app.db().get_config(chave_visto, QStringLiteral("0")) == QLatin1String("1");
    } catch (...) {
        qWarning("Ourivel: não consegui ler %s: %s", qUtf8Printable(chave_visto),
                 qUtf8Printable(mensagem_da_excecao(std::current_exception())));
        // Callers turn this into "seen" with value_or(true), so an unreadable store opens no
        // window.
        return std::nullopt;
    }
}

// Called from handlers of concluido, so a store failure is caught here: an exception must not
// travel out through Qt's signal delivery.
void marcar_visto(OurivelApp& app, const QString& chave_visto) {
    try {
        app.db().set_config(chave_visto, QStringLiteral("1"));
    } catch (...) {
        // The tutorial has ended all the same; it will be offered again.
        qWarning("Ourivel: não consegui gravar %s: %s", qUtf8Printable(chave_visto),
                 qUtf8Printable(mensagem_da_excecao(std::current_exception())));
    }
}

// The screen a step of the first-run tutorial shows, built as the menu builds it.
void construir_tela(OurivelApp& app, const QString& tela) {
    // The strings must match the `tela` values of passos_tutorial_inicial, accents included.
    // "Limites" opens the cards screen; "Início" has no branch of its own and reaches the home
    // screen through the final else, as would a misspelt name.
    if (tela == QStringLiteral("Saldos"))
        mostrar_saldos(app);
    else if (tela == QStringLiteral("Limites"))
        mostrar_cartoes(app);
    else if (tela == QStringLiteral("Despesas"))
        mostrar_despesas(app);
    else if (tela == QStringLiteral("Gráficos"))
        mostrar_graficos(app);
    else
        app.tela_inicio();
}

// Whether the screen `nome` is still the one in the content area: a screen
// taken out (a menu choice, a rebuild) waits hidden and parentless for its
// deletion, and its tutorial must not appear over another screen.
bool tela_ainda_mostrada(OurivelApp& app, const QString& nome) {
    QWidget* conteudo = app.conteudo();
    if (!conteudo) return false;
    // Direct children only, so a widget of the same name nested deeper inside another screen is
    // not mistaken for the screen itself.
    QWidget* tela = conteudo->findChild<QWidget*>(nome, Qt::FindDirectChildrenOnly);
    // isHidden() rather than !isVisible(): it tells whether the screen itself was hidden, so a
    // screen whose parent window is not showing at the moment still counts.
    return tela && !tela->isHidden();
}

// The offer a screen makes once it has been up for a moment.
std::function<void(OurivelApp&)> oferta_da_tela(const QString& nome_tela, JanelaTutorial* (*mostrar)(OurivelApp&)) {
    // The returned function outlives this call, so the name is captured by value; `mostrar` is a
    // plain function pointer.
    return [nome_tela, mostrar](OurivelApp& app) {
        // Tested when the offer runs, not when it is created. A dropped offer leaves the key
        // untouched, so a later visit to the screen can make it again.
        if (!tela_ainda_mostrada(app, nome_tela) || guia_aberta()) return;
        mostrar(app);
    };
}

// Runs `f` now, or once the guide window open now has gone.
void quando_nao_houver_guia(OurivelApp& app, std::function<void()> f) {
    // The window is modal but not run with exec(), so there is no call to wait on; its destroyed
    // signal is used instead.
    QWidget* aberta = guia_aberta();
    if (!aberta) {
        f();
        return;
    }
    // The zero timer lets the destruction finish before anything new opens. The function then
    // calls itself rather than `f`, because another guide may have opened meanwhile and must be
    // waited for too. With `app` as context, the wait is dropped if the main window goes first.
    QObject::connect(aberta, &QObject::destroyed, &app,
                     [&app, f] { QTimer::singleShot(0, &app, [&app, f] { quando_nao_houver_guia(app, f); }); });
}

// Common opening sequence. concluido is connected before the window can be closed, and step 0 is
// filled in before centring and showing, so the window never appears with blank labels.
// registrar_guia comes before abrir(), but guia_aberta reports the window only once it is visible.
JanelaTutorial* abrir_tutorial(OurivelApp& app, const JanelaTutorial::Aparencia& aparencia,
                               std::vector<PassoTutorial> passos, std::function<void(int)> ao_mostrar,
                               std::function<void()> ao_concluir) {
    auto* janela = new JanelaTutorial(&app, aparencia, std::move(passos), std::move(ao_mostrar));
    QObject::connect(janela, &JanelaTutorial::concluido, &app, std::move(ao_concluir));
    janela->mostrar_passo(0);
    centralizar_sobre(janela, &app);
    registrar_guia(janela);
    janela->abrir();
    return janela;
}

}  // namespace

// ---------------------------------------------------------------- steps

std::vector<PassoTutorialInicial> passos_tutorial_inicial(const QString& nome) {
    // A name made only of spaces counts as empty: "  " gives "usuário", while " Ana " gives "Ana".
    const QString pessoa = nome.trimmed().isEmpty() ? QStringLiteral("usuário") : nome.trimmed();
    // The second field is the screen key read by construir_tela, not a heading. The first two
    // steps share "Início", so the home screen is built again on moving between them.
    return {
        {QStringLiteral("Bem-vindo"), QStringLiteral("Início"),
         QStringLiteral("Bem-vindo ao Ourivel, ") + pessoa +
             QStringLiteral("! Este tutorial mostra apenas o fluxo inicial: início, saldos, cartões, despesas e "
                            "gráficos. Investimentos e relatórios têm tutoriais próprios quando você abrir essas "
                            "telas.")},
        {QStringLiteral("Início"), QStringLiteral("Início"),
         QStringLiteral("Este é o painel principal. Aqui ficam saldo, dívidas, limite disponível e situação líquida. "
                        "Clique no olho para mostrar ou esconder valores.")},
        {QStringLiteral("Contas e saldos"), QStringLiteral("Saldos"),
         QStringLiteral("Cadastre saldos por pessoa e por banco. Use a lista para reaproveitar usuários da conta e "
                        "facilitar o controle de família/casa.")},
        {QStringLiteral("Cartões"), QStringLiteral("Limites"),
         QStringLiteral("Todo cartão novo precisa de conta vinculada. Cartões antigos sem vínculo aparecem com aviso "
                        "para você editar e corrigir sem perder dados.")},
        {QStringLiteral("Despesas"), QStringLiteral("Despesas"),
         QStringLiteral("Registre boletos, cartão e outros gastos. O app muda os campos conforme a categoria para "
                        "reduzir erros e facilitar o lançamento.")},
        {QStringLiteral("Gráficos"), QStringLiteral("Gráficos"),
         QStringLiteral("Veja saldos, limites, dívidas e evolução financeira. Os gráficos ajudam a enxergar "
                        "rapidamente o que está certo, o que pesa mais e onde precisa de atenção.")},
    };
}

// These steps name no screen: the tour runs over the investments screen that offered it.
std::vector<PassoTutorial> passos_tutorial_investimentos() {
    return {
        {QStringLiteral("Aplicar"),
         QStringLiteral("Escolha o tipo do investimento. Para CDB/Tesouro o app mostra campos de renda fixa. Para FII, "
                        "ações, ETF, BDR e cripto, o app exige ticker, data e quantidade/cotas.")},
        {QStringLiteral("Conta de origem"),
         QStringLiteral("Todo investimento deve ter uma conta vinculada. Isso permite saber de onde saiu o dinheiro, "
                        "para onde voltam resgates e onde os proventos devem cair.")},
        {QStringLiteral("Renda variável"),
         QStringLiteral("Em FIIs, ações, ETFs, BDRs e cripto, você pode informar quantidade e deixar o valor em "
                        "branco. O app tenta buscar a cotação da data para estimar o valor aplicado.")},
        {QStringLiteral("Gráficos"),
         QStringLiteral("A aba Gráficos da carteira mostra composição, renda fixa, renda variável, resultado e "
                        "proventos por conta.")},
        {QStringLiteral("Atenção"),
         QStringLiteral("O Ourivel organiza e estima dados, mas impostos, informes de corretora e declaração oficial "
                        "devem ser conferidos antes de usar para IR.")},
    };
}

std::vector<PassoTutorial> passos_tutorial_relatorios() {
    return {
        {QStringLiteral("Período por mês"),
         QStringLiteral("Escolha o mês inicial e final (ex.: Agosto 2026 até Setembro 2027) para dívidas, "
                        "investimentos, faturas e exportação Excel.")},
        {QStringLiteral("Conta"),
         QStringLiteral("Filtre por uma conta específica da casa, ou deixe em \"Todas\" pra ver "
                        "tudo junto, organizado por conta dentro da planilha.")},
        {QStringLiteral("Recibo"),
         QStringLiteral("O recibo PDF é separado. Ele não usa o período por mês; use os campos "
                        "próprios do recibo.")},
        {QStringLiteral("Exportar Excel"),
         QStringLiteral("É o único relatório geral -- reúne despesas, saldos, investimentos e movimentações do "
                        "período em uma planilha Excel bem formatada.")},
    };
}

// `indice` counts from 0: index 0 of 6 with "Bem-vindo" gives "1/6 • Bem-vindo".
QString titulo_do_passo(int indice, int total, const QString& titulo) {
    return QString::number(indice + 1) + QLatin1Char('/') + QString::number(total) + QStringLiteral(" • ") + titulo;
}

// ---------------------------------------------------------------- window

JanelaTutorial::JanelaTutorial(QWidget* pai, const Aparencia& aparencia, std::vector<PassoTutorial> passos,
                               std::function<void(int)> ao_mostrar)
    : JanelaModal(pai, aparencia.nome_objeto, aparencia.titulo_janela, aparencia.largura, aparencia.altura,
                  aparencia.largura, aparencia.altura),
      m_passos(std::move(passos)),
      m_ao_mostrar(std::move(ao_mostrar)) {
    // Heading and body start empty; mostrar_passo fills them on each step.
    m_titulo = rotulo(this, QString(), aparencia.pontos_titulo, true, COR_DOURADO_CLARO);
    m_titulo->setObjectName(QStringLiteral("titulo_tutorial"));
    m_corpo->addWidget(m_titulo);
    m_texto = rotulo(this, QString(), 11, false, COR_TEXTO);
    m_texto->setObjectName(QStringLiteral("texto_tutorial"));
    m_texto->setWordWrap(true);
    // The fixed width makes the text wrap at the same place in every step, so only its height
    // varies.
    m_texto->setFixedWidth(aparencia.largura_texto);
    m_texto->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_corpo->addWidget(m_texto);
    // The stretch takes the spare height, keeping the hint and the buttons at the bottom when a
    // step's text is short.
    m_corpo->addStretch(1);
    QLabel* dica = rotulo(this, aparencia.dica, 9, true, COR_TEXTO_FRACO);
    dica->setObjectName(QStringLiteral("dica_tutorial"));
    dica->setWordWrap(true);
    m_corpo->addWidget(dica);

    auto* botoes = new QHBoxLayout;
    botoes->setSpacing(10);
    m_voltar = botao(this, QStringLiteral("Voltar"), [this] { voltar(); });
    m_voltar->setObjectName(QStringLiteral("botao_tutorial_voltar"));
    botoes->addWidget(m_voltar);
    // Separates "Voltar" on the left from "Pular" and "Avançar" on the right.
    botoes->addStretch(1);
    QPushButton* pular_b = botao_colorido(
        this, QStringLiteral("Pular"), [this] { pular(); }, QLatin1String(COR_CINZA), QLatin1String(COR_TEXTO));
    pular_b->setObjectName(QStringLiteral("botao_tutorial_pular"));
    botoes->addWidget(pular_b);
    m_avancar = botao_colorido(
        this, QStringLiteral("Avançar"), [this] { avancar(); }, QLatin1String(COR_DOURADO));
    m_avancar->setObjectName(QStringLiteral("botao_tutorial_avancar"));
    botoes->addWidget(m_avancar);
    m_corpo->addLayout(botoes);
    // Enter goes on to the next step.
    m_foco_inicial = m_avancar;
}

// Shows one step and refreshes the heading, text and buttons. Out-of-range indexes are clamped:
// with 6 steps, 9 shows index 5 and -1 shows index 0. The empty test must come first, since the
// clamp would otherwise get an upper bound of -1.
void JanelaTutorial::mostrar_passo(int indice) {
    if (m_passos.empty()) return;
    m_passo = std::clamp(indice, 0, total() - 1);
    // Runs before the labels change, so the screen behind is already switched when the new text
    // appears.
    if (m_ao_mostrar) {
        try {
            m_ao_mostrar(m_passo);
        } catch (...) {
            // The step is shown over whatever screen is there.
            qWarning("Ourivel: o tutorial não conseguiu abrir a tela do passo %d: %s", m_passo + 1,
                     qUtf8Printable(mensagem_da_excecao(std::current_exception())));
        }
    }
    const PassoTutorial& p = m_passos[static_cast<std::size_t>(m_passo)];
    m_titulo->setText(titulo_do_passo(m_passo, total(), p.titulo));
    m_texto->setText(p.texto);
    m_voltar->setEnabled(m_passo > 0);
    m_avancar->setText(m_passo == total() - 1 ? QStringLiteral("Finalizar") : QStringLiteral("Avançar"));
}

void JanelaTutorial::avancar() {
    // With 6 steps the last index is 5, so a press there closes the window instead of advancing.
    if (m_passo >= total() - 1) {
        pular();
        return;
    }
    mostrar_passo(m_passo + 1);
}

void JanelaTutorial::voltar() {
    if (m_passo > 0) mostrar_passo(m_passo - 1);
}

// Only asks the window to close; marking the end is left to closeEvent, so skipping, finishing and
// the close button share one path.
void JanelaTutorial::pular() {
    close();
}

void JanelaTutorial::concluir_tutorial() {
    if (m_concluido) return;
    // Set before emitting, so a slot that causes another close cannot make the signal go out
    // twice.
    m_concluido = true;
    emit concluido();
}

// The base class goes first because it may refuse the close; a refused close leaves the window
// open and the tutorial unfinished.
void JanelaTutorial::closeEvent(QCloseEvent* evento) {
    JanelaModal::closeEvent(evento);
    if (evento->isAccepted()) concluir_tutorial();
}

// ---------------------------------------------------------------- tutorials

JanelaTutorial* mostrar_tutorial_inicial(OurivelApp& app) {
    const QString chave_visto = chave(CHAVE_TUTORIAL_INICIAL);
    if (visto(app, chave_visto).value_or(true)) return nullptr;
    const QString nome = !app.user().display_name.trimmed().isEmpty() ? app.user().display_name : app.user().username;
    const std::vector<PassoTutorialInicial> completos = passos_tutorial_inicial(nome);
    std::vector<PassoTutorial> passos;
    // Kept parallel to `passos`: the index given to the step callback picks the screen from this
    // list, and mostrar_passo's clamping keeps it in range.
    QStringList telas;
    for (const PassoTutorialInicial& p : completos) {
        passos.push_back({p.titulo, p.texto});
        telas << p.tela;
    }
    JanelaTutorial::Aparencia a;
    a.nome_objeto = QStringLiteral("janela_tutorial_inicial");
    a.titulo_janela = QStringLiteral("Tutorial Ourivel ") + APP_VERSION;
    a.dica = QStringLiteral("O tutorial vai trocar as abas automaticamente. Clique em Avançar.");
    OurivelApp* janela_principal = &app;
    return abrir_tutorial(
        app, a, std::move(passos), [janela_principal, telas](int i) { construir_tela(*janela_principal, telas.at(i)); },
        [janela_principal, chave_visto] {
            marcar_visto(*janela_principal, chave_visto);
            // concluido is emitted from inside closeEvent, so the delayed call rebuilds the home
            // screen after the close has returned. It also runs when marking the key failed, as
            // marcar_visto does not throw.
            QTimer::singleShot(ATRASO_INICIO_DEPOIS_DO_TUTORIAL_MS, janela_principal,
                               [janela_principal] { janela_principal->tela_inicio(); });
        });
}

JanelaTutorial* mostrar_tutorial_contextual(OurivelApp& app, const QString& chave_visto, const QString& titulo_janela,
                                            std::vector<PassoTutorial> passos) {
    // The empty test protects the constructor's precondition and also skips the store read.
    if (passos.empty() || visto(app, chave_visto).value_or(true)) return nullptr;
    JanelaTutorial::Aparencia a;
    a.nome_objeto = QStringLiteral("janela_tutorial_contextual");
    a.titulo_janela = titulo_janela;
    // Wider than the defaults but with the same allowance around the text: 700 - 640 and 650 - 590
    // both leave 60.
    a.largura = 700;
    a.altura = 360;
    a.pontos_titulo = 19;
    a.largura_texto = 640;
    a.dica = QStringLiteral("Este tutorial aparece só uma vez. Você pode rever pela Ajuda.");
    OurivelApp* janela_principal = &app;
    // The empty callback makes mostrar_passo change only the texts and leave the current screen
    // alone.
    return abrir_tutorial(app, a, std::move(passos), {},
                          [janela_principal, chave_visto] { marcar_visto(*janela_principal, chave_visto); });
}

JanelaTutorial* mostrar_tutorial_investimentos_contextual(OurivelApp& app) {
    return mostrar_tutorial_contextual(app, chave(CHAVE_TUTORIAL_INVESTIMENTOS),
                                       QStringLiteral("Tutorial de Investimentos - Ourivel ") + APP_VERSION,
                                       passos_tutorial_investimentos());
}

JanelaTutorial* mostrar_tutorial_relatorios_contextual(OurivelApp& app) {
    return mostrar_tutorial_contextual(app, chave(CHAVE_TUTORIAL_RELATORIOS),
                                       QStringLiteral("Tutorial de Relatórios - Ourivel ") + APP_VERSION,
                                       passos_tutorial_relatorios());
}

// Separate writes with no catch: if the second one throws, the first has already been made and the
// third key is not touched.
void marcar_tutoriais_para_rever(OurivelApp& app) {
    // The first-run tutorial first: it is the one about to open.
    for (const char* c : {CHAVE_TUTORIAL_INICIAL, CHAVE_TUTORIAL_INVESTIMENTOS, CHAVE_TUTORIAL_RELATORIOS})
        app.db().set_config(chave(c), QStringLiteral("0"));
}

// ---------------------------------------------------------------- guides

QWidget* guia_aberta() {
    // Visibility is tested as well because a closed window can still exist while it waits for
    // deletion; it no longer counts as open.
    if (g_guia_aberta && g_guia_aberta->isVisible()) return g_guia_aberta.data();
    return nullptr;
}

// There is one slot, so registering a window replaces the previous one without closing it.
void registrar_guia(QWidget* janela) {
    g_guia_aberta = janela;
}

// Calling it again simply replaces both offers. The investments hook is set through a function,
// the reports hook by assigning to what its accessor returns.
void instalar_tutoriais() {
    g_instalados = true;
    definir_oferta_tutorial_investimentos(
        oferta_da_tela(QStringLiteral("tela_investimentos"), &mostrar_tutorial_investimentos_contextual));
    tutorial_relatorios_contextual() =
        oferta_da_tela(QStringLiteral("tela_relatorios"), &mostrar_tutorial_relatorios_contextual);
}

// Does not recall timers already started by agendar_guias_ao_abrir, which reads the flag only when
// scheduling.
void desinstalar_tutoriais() {
    g_instalados = false;
    definir_oferta_tutorial_investimentos({});
    tutorial_relatorios_contextual() = {};
}

bool tutoriais_instalados() {
    return g_instalados;
}

void agendar_guias_ao_abrir(OurivelApp& app) {
    if (!g_instalados) return;
    OurivelApp* janela = &app;
    // The update check is due 850 ms before the tutorial (800 against 1650). If it has a guide
    // window open by then, the tutorial waits for that window to go. Both timers use the main
    // window as context, so neither fires after it is destroyed.
    QTimer::singleShot(ATRASO_NOTAS_MS, janela, [janela] { mostrar_status_atualizacao_se_necessario(*janela); });
    QTimer::singleShot(ATRASO_TUTORIAL_INICIAL_MS, janela,
                       [janela] { quando_nao_houver_guia(*janela, [janela] { mostrar_tutorial_inicial(*janela); }); });
}

}  // namespace ourivel
