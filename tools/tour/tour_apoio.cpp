/*
 * Drives the program's real windows for the tour and turns them into numbered PNGs. Pictures pass
 * through one saving step, which joins the shared output folder and running counter into a file
 * name, so the folder has to be set before the first picture. Boxes and prompts are built, shown
 * without blocking, pictured, and answered from queues the tour's parts fill beforehand. The
 * remaining helpers switch screens, find visible windows and send mouse clicks, each waiting on
 * the event loop so that the next step sees a settled window.
 */
#include "tour_apoio.h"

#include "local/caminhos.h"
#include "ui/login_window.h"
#include "ui/ourivel_app.h"

#include <QDir>
#include <QHeaderView>
#include <QInputDialog>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QTest>
#include <QUrl>

namespace ourivel::tour {

namespace {

QString g_saida;
// Runs on through the whole tour and is never reset, so file names sort in the order the pictures
// were taken.
int g_numero = 0;

void caixa(QWidget* pai, TipoCaixa tipo, const QString& titulo, const QString& texto) {
    const auto c = montar_caixa(pai, tipo, titulo, texto);
    // show() returns at once where exec() would wait for a person; `c` keeps the box alive until
    // its picture is taken.
    c->show();
    esperar(150);
    fotografar(c.get(), QStringLiteral("caixa_") + nome_de_arquivo(titulo));
}

}  // namespace

void definir_saida(const QString& pasta) {
    g_saida = pasta;
}

const QString& saida() {
    return g_saida;
}

QString na_saida(const QString& nome) {
    // QDir::filePath returns an absolute `nome` unchanged, so only relative names land in the
    // output folder.
    return QDir(g_saida).filePath(nome);
}

QTextStream& console() {
    static QTextStream s(stdout);
    return s;
}

void esperar(int ms) {
    QTest::qWait(ms);
}

void salvar(const QPixmap& imagem, const QString& nome) {
    // The counter moves before the save, so a failed save leaves a gap: the first picture named
    // "login" becomes 001_login.png.
    const QString arquivo = na_saida(QStringLiteral("%1_%2.png").arg(++g_numero, 3, 10, QLatin1Char('0')).arg(nome));
    if (imagem.save(arquivo))
        console() << arquivo << "  (" << imagem.width() << "x" << imagem.height() << ")" << Qt::endl;
    else
        console() << "não consegui salvar " << arquivo << Qt::endl;
}

void fotografar(QWidget* w, const QString& nome) {
    if (!w) {
        console() << "sem janela para " << nome << Qt::endl;
        return;
    }
    QApplication::processEvents();
    salvar(w->grab(), nome);
}

void fotografar_com_popup(QWidget* janela, QWidget* popup, const QString& nome) {
    if (!janela || !popup) {
        console() << "sem janela ou sem popup para " << nome << Qt::endl;
        return;
    }
    QApplication::processEvents();
    QPixmap base = janela->grab();
    {
        // The inner block ends the painter before `base` is saved.
        QPainter p(&base);
        // The popup's corner goes to screen coordinates and back into the window's: a popup at
        // (300, 200) over a window at (100, 50) is drawn at (200, 150).
        p.drawPixmap(janela->mapFromGlobal(popup->mapToGlobal(QPoint(0, 0))), popup->grab());
    }
    salvar(base, nome);
}

QString nome_de_arquivo(const QString& titulo) {
    QString n = limpar_nome_arquivo(titulo);
    return n.isEmpty() ? QStringLiteral("caixa") : n;
}

void DialogosDoTour::informar(QWidget* pai, const QString& titulo, const QString& texto) {
    caixa(pai, TipoCaixa::informacao, titulo, texto);
}

void DialogosDoTour::avisar(QWidget* pai, const QString& titulo, const QString& texto) {
    caixa(pai, TipoCaixa::aviso, titulo, texto);
}

void DialogosDoTour::erro(QWidget* pai, const QString& titulo, const QString& texto) {
    caixa(pai, TipoCaixa::erro, titulo, texto);
}

bool DialogosDoTour::perguntar(QWidget* pai, const QString& titulo, const QString& texto) {
    caixa(pai, TipoCaixa::pergunta, titulo, texto);
    if (sim_nao.empty()) return false;
    const bool r = sim_nao.front();
    sim_nao.pop_front();
    return r;
}

std::optional<QString> DialogosDoTour::pedir_texto(QWidget* pai, const QString& titulo, const QString& texto,
                                                   const QString& inicial, bool mascarado) {
    const auto d = montar_pedido_texto(pai, titulo, texto, inicial, mascarado);
    d->show();
    esperar(150);
    fotografar(d.get(), QStringLiteral("prompt_") + nome_de_arquivo(titulo));
    // The answer comes from the queue and not from the field, so `inicial` appears in the picture
    // but is never returned by itself.
    if (textos.empty()) return std::nullopt;
    const QString r = textos.front();
    textos.pop_front();
    return r;
}

QString DialogosDoTour::escolher_arquivo_para_abrir(QWidget*, const QString&, const QString&, const QString&) {
    return proximo_arquivo();
}

QString DialogosDoTour::escolher_arquivo_para_salvar(QWidget*, const QString&, const QString&, const QString&) {
    return proximo_arquivo();
}

void DialogosDoTour::abrir_externo(const QUrl& endereco) {
    console() << "abriria: " << endereco.toString() << Qt::endl;
}

// Opening and saving draw from this one queue, so paths must be queued in the order the dialogs
// will ask.
QString DialogosDoTour::proximo_arquivo() {
    if (arquivos.empty()) return {};
    const QString a = arquivos.front();
    arquivos.pop_front();
    return a;
}

QWidget* janela_visivel(const QString& nome_objeto) {
    QWidget* achada = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == nome_objeto && w->isVisible()) achada = w;
    return achada;
}

void escolher(OurivelApp& principal, const QString& entrada, int ms) {
    principal.escolher_menu(entrada);
    // Waits at most 60 x 50 ms = 3 s, then goes on even if the strip is still visible.
    for (int i = 0; i < 60; ++i) {
        const QWidget* faixa = principal.findChild<QWidget*>(QStringLiteral("faixa_troca"));
        if (!faixa || !faixa->isVisible()) break;
        esperar(50);
    }
    esperar(ms);
}

void fotografar_no_tamanho(OurivelApp& principal, const QString& prefixo, QSize tamanho) {
    principal.showNormal();
    principal.resize(tamanho);
    esperar(500);
    // The name carries the requested size, e.g. despesas_1100x680, whatever size the window really
    // took.
    fotografar(&principal, QStringLiteral("%1_%2x%3").arg(prefixo).arg(tamanho.width()).arg(tamanho.height()));
    principal.showMaximized();
    esperar(400);
}

OurivelApp* janela_principal() {
    return visivel<OurivelApp>();
}

LoginWindow* janela_login() {
    return visivel<LoginWindow>();
}

void fechar(QWidget* w) {
    if (w) w->close();
    // Lets the close finish; a widget that deletes itself on close may be gone by now, so callers
    // must not use `w` again.
    esperar(50);
}

void clicar_titulo(QTableView* tabela, int coluna) {
    if (!tabela) return;
    QHeaderView* h = tabela->horizontalHeader();
    // Middle of the heading in viewport coordinates, which follow horizontal scrolling: a section
    // at x 200 and 120 wide is clicked at x 260.
    const QPoint meio(h->sectionViewportPosition(coluna) + h->sectionSize(coluna) / 2, h->height() / 2);
    QTest::mouseClick(h->viewport(), Qt::LeftButton, Qt::NoModifier, meio);
    esperar(150);
}

void clicar_celula(QTableView* tabela, int linha, int coluna, Qt::KeyboardModifiers mods) {
    if (!tabela) return;
    const QModelIndex i = tabela->model()->index(linha, coluna);
    // Scrolling comes first because visualRect is relative to the viewport, and a row out of view
    // would put the click outside it.
    tabela->scrollTo(i);
    QTest::mouseClick(tabela->viewport(), Qt::LeftButton, mods, tabela->visualRect(i).center());
    esperar(100);
}

}  // namespace ourivel::tour
