#pragma once

// Shared fixtures of the store tests: every test works on a real database file
// in its own temporary folder, with the clock fixed, so that file locking,
// transactions and "today" behave as they do for a user.

#include "common/relogio.h"
#include "common/sqlite.h"
#include "store/acesso_direto.h"
#include "store/banco.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QTemporaryDir>

#include <memory>

namespace ourivel::teste {

// How long a test's connections wait for a lock held elsewhere: the program's
// 10 s would make every locking test slow.
inline constexpr int ESPERA_POR_TRAVA_TESTES_MS = 300;

// The moment every store test runs at unless it fixes another one.
inline QDateTime momento_padrao() {
    return QDateTime(QDate(2026, 6, 20), QTime(10, 30, 0));
}

// A temporary folder and a fixed clock, without a store: for tests that must
// prepare a file (an old schema, a damaged file) before the first opening.
class PastaTeste : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_pasta.isValid());
        relogio::fixar(momento_padrao());
        db::definir_espera_por_trava_ms(ESPERA_POR_TRAVA_TESTES_MS);
    }
    void TearDown() override {
        banco.reset();
        relogio::liberar();
        db::definir_espera_por_trava_ms(db::ESPERA_POR_TRAVA_PADRAO_MS);
    }

    QString caminho() const { return m_pasta.filePath(QStringLiteral("financeiro_teste.db")); }
    QString pasta() const { return m_pasta.path(); }

    // Opens the store on caminho(), running the whole opening sequence.
    Banco& abrir() {
        banco = std::make_unique<Banco>(caminho());
        return *banco;
    }
    // Closes the store and opens it again (a new opening of the program).
    Banco& reabrir() {
        banco.reset();
        return abrir();
    }

    db::Conexao& conn() { return AcessoDiretoBanco::conexao(*banco); }
    // First column of the first row of a query on the open store.
    QVariant escalar(const QString& sql, const db::Parametros& parametros = {}) {
        return conn().escalar(sql, parametros);
    }
    qint64 contar(const QString& tabela) {
        return escalar(QStringLiteral("SELECT count(*) FROM ") + tabela).toLongLong();
    }

    std::unique_ptr<Banco> banco;

private:
    QTemporaryDir m_pasta;
};

// The usual case: a store freshly opened on an empty file.
class BancoTeste : public PastaTeste {
protected:
    void SetUp() override {
        PastaTeste::SetUp();
        if (HasFatalFailure()) return;
        abrir();
    }
    Banco& b() { return *banco; }
};

}  // namespace ourivel::teste
