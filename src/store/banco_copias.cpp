/*
 * Keeps one callback and has SQLite run it as each commit begins.
 */
#include "store/banco.h"

#include <sqlite3.h>

namespace ourivel {

namespace {

int ao_confirmar(void* dados) {
    const auto* aviso = static_cast<const std::function<void()>*>(dados);
    if (*aviso) (*aviso)();
    // Zero lets the commit go on.
    return 0;
}

}  // namespace

void Banco::ao_gravar(std::function<void()> aviso) {
    m_ao_gravar = std::move(aviso);
    // SQLite holds the member's address, so it must stay put while hooked.
    sqlite3_commit_hook(m_conn.bruto(), m_ao_gravar ? ao_confirmar : nullptr, m_ao_gravar ? &m_ao_gravar : nullptr);
}

}  // namespace ourivel
