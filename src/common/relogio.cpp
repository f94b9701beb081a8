#include "common/relogio.h"

#include <atomic>
#include <mutex>

namespace ourivel::relogio {

namespace {
std::mutex g_mutex;
bool g_fixo = false;
QDateTime g_momento;
}  // namespace

QDateTime agora() {
    std::lock_guard trava(g_mutex);
    if (g_fixo) return g_momento;
    QDateTime agora = QDateTime::currentDateTime();
    // Stored moments carry whole seconds only.
    return agora.addMSecs(-agora.time().msec());
}

QDate hoje() { return agora().date(); }

void fixar(const QDateTime& momento) {
    std::lock_guard trava(g_mutex);
    g_fixo = true;
    g_momento = momento;
}

void fixar(const QDate& dia) { fixar(QDateTime(dia, QTime(12, 0, 0))); }

void liberar() {
    std::lock_guard trava(g_mutex);
    g_fixo = false;
}

}  // namespace ourivel::relogio
