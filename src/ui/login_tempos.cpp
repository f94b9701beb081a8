/*
 * Prints how long start-up steps and first paints take, all read from one clock shared by the
 * whole program. Callers take a start value from ms_desde_inicio and pass it back for the
 * difference to be printed.
 */
#include "ui/login_tempos.h"

#include "startup/janelas/janelas.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QWidget>

#include <cstdio>

namespace ourivel::tempos {

namespace {

// Started on first use, so elapsed() never reads a timer that is not running.
QElapsedTimer& relogio_inicio() {
    static QElapsedTimer t = [] {
        QElapsedTimer e;
        e.start();
        return e;
    }();
    return t;
}

// Flushed at once, so the line also appears promptly when the output goes to a pipe.
void imprimir(const QString& rotulo, qint64 ms) {
    const QByteArray linha = (rotulo + QStringLiteral(": %1 ms\n").arg(ms)).toUtf8();
    std::fwrite(linha.constData(), 1, static_cast<size_t>(linha.size()), stdout);
    std::fflush(stdout);
}

}  // namespace

bool medindo() {
    // Read once; later changes to the variable have no effect.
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
    // Read once the paint event is over: what the person waited for.
    depois_do_primeiro_desenho(janela, 0, [rotulo, inicio_ms] { imprimir(rotulo, ms_desde_inicio() - inicio_ms); });
}

void anotar(const QString& rotulo) {
    if (medindo()) imprimir(rotulo, ms_desde_inicio());
}

}  // namespace ourivel::tempos
