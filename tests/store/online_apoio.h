/*
 * Gives a test a real store and a local server at once, so that code which goes online can be
 * checked from the request to the saved row. SetUp starts the server, fixes the clock and opens a
 * new finance file with one account of 1000; TearDown undoes this in reverse. A test builds its
 * answers with the static helpers, hands them over in one call to rotas(), runs the store through
 * b(), and then reads what was asked with caminhos_pedidos(). Online lookups also depend on the
 * accepted term, which aceitar_termo() sets.
 */
#pragma once

// The store beside the market tests' loopback HTTPS server: the installation
// settings point every service at the server (tests/market/apoio_mercado.h),
// and each test gets a finance file of its own with the clock fixed.

#include "store/investimentos_apoio.h"

#include "market/apoio_mercado.h"
#include "market/respostas_servicos.h"

#include <QJsonArray>

namespace ourivel::teste {

class LojaComServidor : public ComServidor {
protected:
    void SetUp() override {
        ComServidor::SetUp();
        // A fatal failure in the base only returns from the base's own SetUp, so it has to be
        // checked here before going on without a server.
        if (HasFatalFailure()) return;
        ASSERT_TRUE(m_pasta.isValid());
        // Fixed before the store is opened, so that whatever is dated from here on uses the fixed
        // time.
        relogio::fixar(momento_padrao());
        db::definir_espera_por_trava_ms(ESPERA_POR_TRAVA_TESTES_MS);
        banco = std::make_unique<Banco>(m_pasta.filePath(QStringLiteral("financeiro_online.db")));
        banco->usuario_atual = QStringLiteral("Ana");
        banco->adicionar_saldo(QStringLiteral("Ana"), QStringLiteral("Nubank"), QStringLiteral("Banco"), 1000);
    }
    void TearDown() override {
        // Closes the file while its folder still exists. Members are destroyed in reverse order,
        // so m_pasta would otherwise go before banco.
        banco.reset();
        relogio::liberar();
        db::definir_espera_por_trava_ms(db::ESPERA_POR_TRAVA_PADRAO_MS);
        ComServidor::TearDown();
    }

    Banco& b() { return *banco; }
    db::Conexao& conn() { return AcessoDiretoBanco::conexao(*banco); }
    void aceitar_termo(bool aceito = true) { b().set_config(QStringLiteral("investimentos_termo_aceito"), aceito); }

    static QJsonObject grafico(const QString& simbolo, const QJsonDocument& doc) {
        return rota_json(QStringLiteral("/v8/finance/chart/") + simbolo, doc);
    }
    static QJsonObject serie(int codigo, const QJsonDocument& doc) {
        return rota_json(QStringLiteral("/dados/serie/bcdata.sgs.%1/dados/ultimos/1").arg(codigo), doc);
    }
    static QJsonObject falha(const QString& caminho, int status = 503) {
        return QJsonObject{{QStringLiteral("caminho"), caminho}, {QStringLiteral("status"), status}};
    }
    // The Treasury's catalogue pointing at one CSV file of the server, and that file.
    static std::vector<QJsonObject> rotas_tesouro(const char* csv) {
        // The same path goes into the catalogue's address and into the route of the file; if they
        // differed, the download would find nothing.
        const QString caminho = QStringLiteral("/tesouro/precos.csv");
        const QJsonObject recurso{{QStringLiteral("format"), QStringLiteral("CSV")},
                                  {QStringLiteral("url"), url("bom1", caminho)}};
        const QJsonObject catalogo{
            {QStringLiteral("success"), true},
            {QStringLiteral("result"), QJsonObject{{QStringLiteral("resources"), QJsonArray{recurso}}}}};
        return {rota_json(QStringLiteral("/ckan/api/3/action/package_show"), QJsonDocument(catalogo)),
                QJsonObject{{QStringLiteral("caminho"), caminho},
                            {QStringLiteral("corpo"), QString::fromUtf8(csv)},
                            {QStringLiteral("tipo"), QStringLiteral("text/csv")}}};
    }
    // Takes groups so that single routes and the pair from rotas_tesouro() can be given together;
    // they are joined into one list in the order given.
    static void rotas(const std::vector<std::vector<QJsonObject>>& grupos) {
        QJsonArray todas;
        for (const auto& grupo : grupos)
            for (const QJsonObject& r : grupo) todas.append(r);
        servidor().definir_rotas(todas);
    }

    // The paths the server was asked for since the last call, without queries.
    QStringList caminhos_pedidos() {
        QStringList caminhos;
        // Reading takes the requests off the server's list, so a call whose result is ignored
        // serves to clear it.
        for (const QJsonObject& p : servidor().tirar_pedidos())
            caminhos << p.value(QStringLiteral("caminho")).toString().section(u'?', 0, 0);
        return caminhos;
    }

    std::unique_ptr<Banco> banco;

private:
    QTemporaryDir m_pasta;
};

}  // namespace ourivel::teste
