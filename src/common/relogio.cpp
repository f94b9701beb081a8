#include "common/relogio.h"

#include <chrono>
#include <mutex>

namespace ourivel::relogio {

namespace {
std::mutex g_mutex;
bool g_fixo = false;
QDateTime g_momento;

// Reading the local time consults the time-zone database (a stat of
// /etc/localtime each time), and a listing of expenses asks for today once per
// row. The reading is therefore kept for a tenth of a second.
using Relogio = std::chrono::steady_clock;
constexpr auto VALIDADE_LEITURA = std::chrono::milliseconds(100);
QDateTime g_ultima_leitura;
Relogio::time_point g_lida_em;
}  // namespace

QDateTime agora() {
    std::lock_guard trava(g_mutex);
    if (g_fixo) return g_momento;
    const auto instante = Relogio::now();
    if (g_ultima_leitura.isValid() && instante - g_lida_em < VALIDADE_LEITURA) return g_ultima_leitura;
    QDateTime agora = QDateTime::currentDateTime();
    // Stored moments carry whole seconds only.
    g_ultima_leitura = agora.addMSecs(-agora.time().msec());
    g_lida_em = instante;
    return g_ultima_leitura;
}

QDate hoje() {
    return agora().date();
}

void fixar(const QDateTime& momento) {
    std::lock_guard trava(g_mutex);
    g_fixo = true;
    g_momento = momento;
}

void fixar(const QDate& dia) {
    fixar(QDateTime(dia, QTime(12, 0, 0)));
}

void liberar() {
    std::lock_guard trava(g_mutex);
    g_fixo = false;
}

}  // namespace ourivel::relogio
