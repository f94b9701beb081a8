#include "ui/login_tempos.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QPointer>
#include <QWidget>

#include <cstdio>

namespace ourivel::tempos {

namespace {

QElapsedTimer& relogio_inicio() {
    static QElapsedTimer t = [] {
        QElapsedTimer e;
        e.start();
        return e;
    }();
    return t;
}

// Watches every event of the application until the first paint of one
// window: the top-level widget itself is not always painted (a central widget
// may cover it), its children always are.
class VigiaPrimeiroDesenho final : public QObject {
public:
    VigiaPrimeiroDesenho(QWidget* janela, QString rotulo, qint64 inicio_ms)
        : QObject(janela), m_janela(janela), m_rotulo(std::move(rotulo)), m_inicio_ms(inicio_ms) {
        QCoreApplication::instance()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* alvo, QEvent* evento) override {
        if (evento->type() != QEvent::Paint || !m_janela) return false;
        auto* w = qobject_cast<QWidget*>(alvo);
        if (!w || w->window() != m_janela) return false;
        const QByteArray linha = (m_rotulo + QStringLiteral(": %1 ms\n").arg(ms_desde_inicio() - m_inicio_ms)).toUtf8();
        std::fwrite(linha.constData(), 1, static_cast<size_t>(linha.size()), stdout);
        std::fflush(stdout);
        QCoreApplication::instance()->removeEventFilter(this);
        deleteLater();
        return false;
    }

private:
    QPointer<QWidget> m_janela;
    QString m_rotulo;
    qint64 m_inicio_ms;
};

}  // namespace

bool medindo() {
    static const bool ligado = qEnvironmentVariable("OURIVEL_MEDIR_TEMPOS") == QLatin1String("1");
    return ligado;
}

void marcar_inicio_programa() {
    relogio_inicio().restart();
}

qint64 ms_desde_inicio() {
    return relogio_inicio().elapsed();
}

void medir_ate_primeiro_desenho(QWidget* janela, const QString& rotulo, qint64 inicio_ms) {
    if (!medindo() || !janela || !QCoreApplication::instance()) return;
    new VigiaPrimeiroDesenho(janela, rotulo, inicio_ms);
}

}  // namespace ourivel::tempos
