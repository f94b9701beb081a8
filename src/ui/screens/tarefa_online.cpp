#include "ui/screens/tarefa_online.h"

#include "startup/core/arquivo_erro.h"
#include "ui/construtores.h"
#include "ui/estilo.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>

#include <exception>

namespace ourivel {

namespace {

QProgressBar* barra_rodando(QWidget* pai, const char* nome) {
    auto* barra = new QProgressBar(pai);
    barra->setObjectName(QLatin1String(nome));
    // A bar without a range runs on its own while the event loop turns.
    barra->setRange(0, 0);
    barra->setTextVisible(false);
    barra->setFixedHeight(14);
    return barra;
}

// What the worker and the interface thread share: the cancel mark, set and
// read on the interface thread only, and the work's error, written by the
// worker before it ends and read once its end has been delivered.
struct EstadoTarefa {
    bool cancelada = false;
    QString erro;
};

}  // namespace

JanelaProgressoOnline::JanelaProgressoOnline(QWidget* janela, const QString& titulo, std::function<void()> ao_cancelar)
    : Dialogo(janela, QStringLiteral("janela_progresso_online"), titulo), m_ao_cancelar(std::move(ao_cancelar)) {
    setFixedSize(500, 210);
    m_corpo->setContentsMargins(24, 20, 24, 20);
    m_corpo->setSpacing(12);
    m_corpo->addWidget(rotulo(this, titulo, 13, true, COR_DOURADO_CLARO));
    QLabel* texto = rotulo(this,
                           QStringLiteral("Buscando dados online em segundo plano. Você pode cancelar a espera sem "
                                          "fechar o app."),
                           10, false, COR_TEXTO);
    texto->setWordWrap(true);
    m_corpo->addWidget(texto);
    m_barra = barra_rodando(this, "barra_progresso_online");
    m_corpo->addWidget(m_barra);
    m_corpo->addStretch(1);
    auto* linha = new QHBoxLayout;
    linha->addStretch(1);
    QPushButton* cancelar = botao_colorido(
        this, QStringLiteral("Cancelar atualização"), [this] { close(); }, QLatin1String(COR_VERMELHO),
        QLatin1String(COR_TEXTO));
    cancelar->setObjectName(QStringLiteral("botao_cancelar_atualizacao"));
    linha->addWidget(cancelar);
    m_corpo->addLayout(linha);
}

void JanelaProgressoOnline::encerrar() {
    m_encerrando = true;
    m_barra->setRange(0, 1);
    close();
}

void JanelaProgressoOnline::closeEvent(QCloseEvent* e) {
    if (!m_encerrando) {
        m_encerrando = true;
        m_barra->setRange(0, 1);
        if (m_ao_cancelar) m_ao_cancelar();
    }
    Dialogo::closeEvent(e);
}

JanelaProgressoOnline* executar_online_em_thread(QWidget* janela, QObject* contexto, const QString& titulo,
                                                 std::function<void()> trabalho,
                                                 std::function<void(const QString& erro)> conclusao) {
    auto estado = std::make_shared<EstadoTarefa>();
    auto* progresso = new JanelaProgressoOnline(janela, titulo, [estado] { estado->cancelada = true; });
    QPointer<JanelaProgressoOnline> janela_progresso = progresso;
    // A screen rebuilt or closed while the work runs takes its wait with it.
    QObject::connect(contexto, &QObject::destroyed, progresso, [janela_progresso] {
        if (janela_progresso) janela_progresso->close();
    });

    QThread* linha = QThread::create([trabalho = std::move(trabalho), estado] {
        try {
            trabalho();
        } catch (...) {
            estado->erro = mensagem_da_excecao(std::current_exception());
        }
    });
    linha->setObjectName(QStringLiteral("tarefa_online"));
    QObject::connect(linha, &QThread::finished, linha, &QObject::deleteLater);
    // Delivered through the interface thread's event queue, and only while
    // the screen that asked still exists: the connection dies with it.
    QObject::connect(linha, &QThread::finished, contexto, [estado, janela_progresso, conclusao = std::move(conclusao)] {
        if (estado->cancelada) return;
        if (janela_progresso) janela_progresso->encerrar();
        conclusao(estado->erro);
    });
    progresso->show();
    progresso->raise();
    linha->start();
    return progresso;
}

void com_janela_ocupada(QWidget* pai, const QString& titulo, int largura, const QString& cabecalho,
                        const QString& texto, const std::function<void()>& trabalho) {
    auto* janela = new Dialogo(pai, QStringLiteral("janela_ocupada"), titulo);
    janela->setFixedSize(largura, 180);
    QVBoxLayout* v = janela->corpo();
    v->setContentsMargins(22, 18, 22, 18);
    v->setSpacing(10);
    v->addWidget(rotulo(janela, cabecalho, 12, true, COR_DOURADO_CLARO));
    QLabel* t = rotulo(janela, texto, 10, false, COR_TEXTO);
    t->setWordWrap(true);
    v->addWidget(t);
    v->addWidget(barra_rodando(janela, "barra_ocupada"));
    janela->show();
    janela->raise();
    // Painted before the lookup blocks this thread; no input is taken meanwhile.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    QPointer<Dialogo> aberta = janela;
    struct Fechar {
        QPointer<Dialogo>& janela;
        ~Fechar() {
            if (janela) janela->close();
        }
    } fechar{aberta};
    trabalho();
}

}  // namespace ourivel
