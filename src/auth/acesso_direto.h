#pragma once

#include "auth/auth_manager.h"
#include "common/sqlite.h"

// Reaching below the users store's operations: its own connection. Only for
// tests that prepare a file as an older version or another window left it,
// and for the tools and benchmarks; windows never include this header.
namespace ourivel {

struct AcessoDiretoAuth {
    static db::Conexao& conexao(AuthManager& auth) { return auth.m_conn; }
};

}  // namespace ourivel
