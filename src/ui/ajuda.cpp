/*
 * Builds the help window from fixed text and lets the person start the first-run tutorial again
 * from it. The opening function creates the window, centres it, registers it as a guide and only
 * then shows it; the constructor has already filled the body by that time. The replay outlasts the
 * window: it marks the tutorials, closes the help and leaves the opening to a delayed call tied to
 * the main window, so nothing in that call may depend on the help still existing.
 */
#include "ui/ajuda.h"

#include "local/config_instalacao.h"
#include "startup/core/arquivo_erro.h"
#include "ui/construtores.h"
#include "ui/estilo.h"
#include "ui/ourivel_app.h"
#include "ui/servicos.h"
#include "ui/tutoriais.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

namespace ourivel {

namespace {

// Each comma ends a paragraph, while literals with only a line break between them are joined by
// the compiler. Dropping a comma would run two paragraphs together with nothing between them.
const char* const PARAGRAFOS_AJUDA[] = {
    "O Ourivel é um controle financeiro offline para Windows. Seus dados ficam salvos no próprio computador.",

    "Contas e saldos:\n"
    "• Cadastre saldos por titular e banco. Exemplo: José no Inter, Alice no Nubank.\n"
    "• Dinheiro físico pode ficar sem banco; bancos e carteiras digitais usam o campo Banco.\n"
    "• Você pode editar contas/saldos, reutilizar nomes já cadastrados e consultar resumo por pessoa.",

    "Cartões:\n"
    "• Todo cartão novo precisa ser vinculado a uma conta cadastrada.\n"
    "• Cartões antigos sem vínculo aparecem com aviso para anexar uma conta, sem apagar dados.\n"
    "• Ao digitar um nome, o app recomenda primeiro contas com o mesmo titular ou banco.",

    "Despesas:\n"
    "• Registre boletos, impostos, contas, cartão, parcelas, recorrências e pagamentos parciais.\n"
    "• Se a categoria for Cartão, escolha obrigatoriamente o cartão relacionado.\n"
    "• O app mostra limite livre, valor a lançar e limite restante antes de salvar.",

    "Investimentos e relatórios:\n"
    "• Controle CDB, Tesouro, ações, FIIs, ETFs, BDRs, cripto e proventos.\n"
    "• Se informar cotas sem valor em renda variável, o app tenta estimar pela cotação da data.\n"
    "• Gere 4 PDFs: recibo, dívidas, investimentos/saldos/proventos e geral completo com saldos, cartões e limites.",

    "Atalhos úteis:\n"
    "• Ctrl + A: selecionar tudo no campo ou tabela.\n"
    "• Ctrl + C: copiar texto ou linhas selecionadas da tabela.\n"
    "• Ctrl + V: colar em campos de texto.\n"
    "• Ctrl + X: recortar em campos de texto.\n"
    "• Delete: apagar itens selecionados em tabelas compatíveis.",

    "Segurança:\n"
    "Os dados financeiros ficam salvos localmente no Windows e são preservados nas atualizações. As senhas não são "
    "exibidas no aplicativo.",
};

}  // namespace

QString texto_ajuda() {
    QStringList paragrafos;
    for (const char* p : PARAGRAFOS_AJUDA) paragrafos << QString::fromUtf8(p);
    return paragrafos.join(QStringLiteral("\n\n"));
}

// The font is set first because the minimum height below is measured from it. `pai` owns the
// returned widget; the caller still has to place it in a layout.
QPlainTextEdit* texto_de_leitura(QWidget* pai, const QString& texto, int pontos, int linhas) {
    auto* t = new QPlainTextEdit(pai);
    t->setFont(fonte(pontos));
    t->setPlainText(texto);
    t->setReadOnly(true);
    t->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    t->setWordWrapMode(QTextOption::WordWrap);
    // Wrapped to the width: a horizontal bar would only ever be empty.
    t->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Comes after setReadOnly, which replaces the interaction flags; in the other order selecting
    // with the keyboard would be lost.
    t->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    if (linhas > 0) {
        const QMargins m = t->contentsMargins();
        // Text lines plus the widget's margins and the document's own margin above and below. With
        // a line spacing of 18, 16 lines, margins of 1 and a document margin of 4: 288 + 2 + 8 =
        // 298 pixels.
        t->setMinimumHeight(QFontMetrics(t->font()).lineSpacing() * linhas + m.top() + m.bottom() +
                            2 * static_cast<int>(t->document()->documentMargin()));
    }
    return t;
}

void centralizar_sobre(QWidget* janela, const QWidget* base) {
    if (!janela || !base) return;
    const QRect b = base->geometry();
    // Half the spare room goes on each side, never less than zero. Over a base at x = 100 and 900
    // wide, a window 680 wide lands at 210; over a base 600 wide it starts at the base's left edge
    // instead of 40 pixels before it.
    janela->move(b.x() + std::max(0, (b.width() - janela->width()) / 2),
                 b.y() + std::max(0, (b.height() - janela->height()) / 2));
}

JanelaAjuda::JanelaAjuda(QWidget* master)
    : JanelaModal(master, QStringLiteral("janela_ajuda"), QStringLiteral("Ajuda - Ourivel"), 680, 540, 620, 500),
      m_master(master) {
    QLabel* titulo = rotulo(this, QStringLiteral("Como usar o Ourivel"), 24, true, COR_DOURADO_CLARO);
    titulo->setObjectName(QStringLiteral("titulo_ajuda"));
    m_corpo->addWidget(titulo);
    QPlainTextEdit* texto = texto_de_leitura(this, texto_ajuda(), 11, 16);
    texto->setObjectName(QStringLiteral("texto_ajuda"));
    m_corpo->addWidget(texto, 1);

    auto* botoes = new QHBoxLayout;
    botoes->setSpacing(10);
    const QString pagina = pagina_autor();
    // The address is captured by value because the click comes long after this constructor's local
    // variable is gone.
    QPushButton* site = botao_colorido(
        this, QStringLiteral("Abrir site oficial"), [pagina] { dialogos().abrir_externo(QUrl(pagina)); },
        QLatin1String(COR_DOURADO));
    site->setObjectName(QStringLiteral("botao_site_oficial"));
    if (pagina.isEmpty()) {
        site->setEnabled(false);
        site->setToolTip(QStringLiteral("O endereço do site não está configurado neste computador."));
    }
    botoes->addWidget(site);
    QPushButton* repetir = botao(this, QStringLiteral("Repetir tutorial"), [this] { repetir_tutorial(); });
    repetir->setObjectName(QStringLiteral("botao_repetir_tutorial"));
    botoes->addWidget(repetir);
    botoes->addStretch(1);
    QPushButton* fechar = botao(this, QStringLiteral("Fechar"), [this] { close(); });
    fechar->setObjectName(QStringLiteral("botao_fechar_ajuda"));
    botoes->addWidget(fechar);
    m_corpo->addLayout(botoes);
    m_foco_inicial = fechar;
}

void JanelaAjuda::repetir_tutorial() {
    // The cast gives null both for a master of another type and for one already destroyed, so both
    // cases take the branch that just closes.
    QPointer<OurivelApp> app = qobject_cast<OurivelApp*>(m_master.data());
    if (!app) {
        close();
        return;
    }
    // Captures nothing and receives the parent as an argument, so the delayed call can keep a copy
    // after this window is gone.
    const auto falhou = [](QWidget* pai, std::exception_ptr e) {
        mostrar_erro(pai, QStringLiteral("Não consegui abrir o tutorial novamente:\n") + mensagem_da_excecao(e));
    };
    // Marking comes before closing: if it fails, the help stays open under the error message and
    // no tutorial is scheduled.
    try {
        marcar_tutoriais_para_rever(*app);
    } catch (...) {
        falhou(this, std::current_exception());
        return;
    }
    close();
    // The main window is the context object: if it is destroyed before the delay ends, Qt drops
    // the call, so `*app` is not reached with a null pointer. The lambda does not capture `this`.
    QTimer::singleShot(ATRASO_REPETIR_TUTORIAL_MS, app.data(), [app, falhou] {
        // Caught here because the event loop runs this call and an exception must not escape into
        // it.
        try {
            mostrar_tutorial_inicial(*app);
        } catch (...) {
            falhou(app.data(), std::current_exception());
        }
    });
}

JanelaAjuda* abrir_janela_ajuda(QWidget* master) {
    auto* janela = new JanelaAjuda(master);
    centralizar_sobre(janela, master);
    // A first-run tutorial due meanwhile waits for the help to close.
    registrar_guia(janela);
    janela->abrir();
    return janela;
}

}  // namespace ourivel
