#include "ui/sons_qt.h"

#include "local/caminhos.h"
#include "ui/servicos.h"

#include <QAudioOutput>
#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QMediaPlayer>
#include <QPointer>
#include <QThread>
#include <QUrl>

#include <map>
#include <memory>
#include <vector>

namespace ourivel {

namespace {

struct Arquivo {
    Som som;
    QString caminho;
    float volume;
};

struct Lido {
    Som som;
    QString caminho;
    float volume;
    QByteArray bytes;
};

// One loaded sound: its bytes, the device the player reads them from, the
// player and its output. All of it lives on the interface thread; the
// QPointers clear themselves when the application deletes its children.
struct Tocador {
    QByteArray bytes;
    QPointer<QBuffer> buffer;
    QPointer<QMediaPlayer> player;
    QPointer<QAudioOutput> saida;
};

// Shared between the service and the loading thread's delivery, which may
// arrive after the service was replaced (tests): then it is simply dropped.
struct Estado {
    std::map<Som, Tocador> tocadores;
    // Stops every player and deletes it with its output and buffer. The
    // multimedia back-end tears its pipelines down here, while it and the
    // application still exist: left to the application's own destruction,
    // that teardown ran after parts of the back-end were gone and now and
    // then crashed the exit.
    void liberar() {
        for (auto& [som, t] : tocadores) {
            if (t.player) t.player->stop();
            delete t.player.data();
            delete t.saida.data();
            delete t.buffer.data();
        }
        tocadores.clear();
    }
    ~Estado() { liberar(); }
};

// The loading thread of the installed service, waited for before the end.
QPointer<QThread>& leitor_atual() {
    static QPointer<QThread> leitor;
    return leitor;
}

void criar_tocador(Estado& estado, Lido lido) {
    Tocador t;
    t.bytes = std::move(lido.bytes);
    // Owned by the application as well, so that they go before it does even
    // when the service itself outlives it (it is a static).
    t.saida = new QAudioOutput(QCoreApplication::instance());
    t.saida->setVolume(lido.volume);
    t.player = new QMediaPlayer(QCoreApplication::instance());
    t.player->setAudioOutput(t.saida);
    t.buffer = new QBuffer(t.player);
    t.buffer->setData(t.bytes);
    t.buffer->open(QIODevice::ReadOnly);
    // The file's name tells the backend the format; should the backend not
    // read from a device, it falls back once to the file itself.
    const QUrl url = QUrl::fromLocalFile(lido.caminho);
    QPointer<QMediaPlayer> player = t.player;
    auto tentou_arquivo = std::make_shared<bool>(false);
    QObject::connect(t.player, &QMediaPlayer::errorOccurred, t.player, [player, url, tentou_arquivo] {
        if (!player || *tentou_arquivo) return;
        *tentou_arquivo = true;
        player->setSource(url);
    });
    t.player->setSourceDevice(t.buffer, url);
    estado.tocadores[lido.som] = std::move(t);
}

class SonsQt final : public ServicoSons {
public:
    SonsQt() : m_estado(std::make_shared<Estado>()) {}

    std::weak_ptr<Estado> estado() const { return m_estado; }
    int prontos() const {
        int n = 0;
        for (const auto& [som, t] : m_estado->tocadores) n += t.player ? 1 : 0;
        return n;
    }

    void liberar() { m_estado->liberar(); }

    void tocar(Som som) override {
        auto it = m_estado->tocadores.find(som);
        if (it == m_estado->tocadores.end() || !it->second.player) return;
        QMediaPlayer* p = it->second.player;
        if (p->playbackState() == QMediaPlayer::PlayingState) p->stop();
        p->setPosition(0);
        p->play();
    }

private:
    std::shared_ptr<Estado> m_estado;
};

std::vector<Lido> ler_arquivos(const std::vector<Arquivo>& arquivos) {
    std::vector<Lido> lidos;
    for (const Arquivo& a : arquivos) {
        if (a.caminho.isEmpty() || !QFileInfo::exists(a.caminho)) continue;
        QFile f(a.caminho);
        if (!f.open(QIODevice::ReadOnly)) continue;
        QByteArray bytes = f.readAll();
        if (bytes.isEmpty()) continue;
        lidos.push_back({a.som, a.caminho, a.volume, std::move(bytes)});
    }
    return lidos;
}

}  // namespace

int sons_do_programa_prontos() {
    auto* s = dynamic_cast<SonsQt*>(&sons());
    return s ? s->prontos() : 0;
}

void instalar_sons_do_programa() {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return;
#ifdef Q_OS_LINUX
    // The ffmpeg backend crashed here without an audio device; GStreamer
    // stays silent instead. A backend chosen by the user is respected.
    if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND")) qputenv("QT_MEDIA_BACKEND", "gstreamer");
#endif
    auto servico = std::make_unique<SonsQt>();
    std::weak_ptr<Estado> estado = servico->estado();
    definir_sons(std::move(servico));

    const std::vector<Arquivo> arquivos = {
        {Som::clique, click_sound(), 0.28f},
        {Som::sucesso, success_sound(), 0.35f},
        {Som::erro, error_sound(), 0.35f},
    };
    QThread* leitor = QThread::create([arquivos, estado, app] {
        std::vector<Lido> lidos = ler_arquivos(arquivos);
        // The players are QObjects: they are made on the interface thread.
        QMetaObject::invokeMethod(
            app,
            [estado, lidos = std::move(lidos)]() mutable {
                std::shared_ptr<Estado> e = estado.lock();
                if (!e) return;
                for (Lido& l : lidos) {
                    const QString caminho = l.caminho;
                    try {
                        criar_tocador(*e, std::move(l));
                    } catch (...) {
                        // A sound that cannot be prepared stays silent.
                        qWarning("Ourivel: o som %s fica mudo: %s", qUtf8Printable(caminho),
                                 qUtf8Printable(mensagem_da_excecao(std::current_exception())));
                    }
                }
            },
            Qt::QueuedConnection);
    });
    QObject::connect(leitor, &QThread::finished, leitor, &QObject::deleteLater);
    leitor_atual() = leitor;
    // The end of the event loop is the last moment the back-end surely
    // still works; the entry also calls encerrar_sons_do_programa itself,
    // for the ends that never ran the loop.
    // Once per application, however often the sounds are installed.
    static QMetaObject::Connection ao_sair;
    if (!ao_sair)
        ao_sair = QObject::connect(app, &QCoreApplication::aboutToQuit, app, [] { encerrar_sons_do_programa(); });
    leitor->start(QThread::LowPriority);
}

void encerrar_sons_do_programa() {
    if (QThread* leitor = leitor_atual()) leitor->wait();
    // The delivery of a thread that just ended may still be queued: it finds
    // the state gone (weak pointer) or empty and creates nothing after this.
    if (auto* s = dynamic_cast<SonsQt*>(&sons())) s->liberar();
    definir_sons(nullptr);
}

}  // namespace ourivel
