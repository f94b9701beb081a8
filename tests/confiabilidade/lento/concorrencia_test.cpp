// Two program instances on one account at once: two helper processes write
// random store operations to one finance file for a while (expenses,
// instalment series, deletions with renumbering, status changes, transfers,
// and reads between them). Each logs every write that returned and every
// refusal; at the end every logged write must be in the file, every refusal a
// Portuguese sentence, the balances exactly what the logged transfers made
// of them, and the file's consistency rules kept.
//
// OURIVEL_SEGUNDOS_CONCORRENCIA sets how long the instances run (50).
#include "apoio_confiabilidade.h"
#include "operacoes.h"

#include "common/relogio.h"
#include "common/sqlite.h"
#include "store/banco.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QHash>
#include <QSet>
#include <QTemporaryDir>

#include <cmath>
#include <iostream>
#include <thread>

using namespace ourivel;
using namespace ourivel::teste;
using namespace ourivel::confiabilidade;

namespace {

double segundos_de_concorrencia() {
    const int n = qEnvironmentVariableIntValue("OURIVEL_SEGUNDOS_CONCORRENCIA");
    return n > 0 ? n : 50;
}

QStringList linhas_de(const QString& caminho) {
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

// "<verbo> <nome com espaços> <número>": the name and the number.
std::pair<QString, int> nome_e_numero(const QString& resto) {
    const qsizetype espaco = resto.lastIndexOf(u' ');
    return {resto.left(espaco), resto.mid(espaco + 1).toInt()};
}

TEST(DuasInstancias, NenhumaGravacaoPerdidaETodaRecusaEmPortugues) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    relogio::fixar(momento());
    preparar_concorrencia(dir.path());
    relogio::liberar();

    const QString segundos = QString::number(segundos_de_concorrencia());
    Execucao instancias[2];
    std::thread t1([&] {
        instancias[0] = executar_ajudante(
            {QStringLiteral("acaso"), dir.path(), QStringLiteral("1"), segundos, QStringLiteral("11")});
    });
    std::thread t2([&] {
        instancias[1] = executar_ajudante(
            {QStringLiteral("acaso"), dir.path(), QStringLiteral("2"), segundos, QStringLiteral("29")});
    });
    t1.join();
    t2.join();

    int gravacoes = 0, recusas = 0, perdidas = 0;
    QStringList relatos;
    QSet<QString> frases;
    const QString financeiro = dir.filePath(FINANCEIRO);
    db::Conexao c(financeiro);
    // Balances after the run: each instance's own account moved only by its
    // own transfers, the shared one by both.
    QHash<QString, double> esperado = {{QStringLiteral("Instância 1 - Banco"), 100000},
                                       {QStringLiteral("Instância 2 - Banco"), 100000},
                                       {QStringLiteral("Comum - Caixa"), 50000}};
    for (int i = 0; i < 2; ++i) {
        const Execucao& e = instancias[i];
        ASSERT_EQ(e.status, 0) << "instância " << i + 1 << ": " << e.erros.toStdString();
        gravacoes += static_cast<int>(e.passos);
        const QString minha = QStringLiteral("Instância %1 - Banco").arg(i + 1);
        // What each own row must show at the end, by name and instalment number.
        QHash<QPair<QString, int>, QString> linhas;  // -> "" (exists) or the status it must have
        for (const QString& l : linhas_de(dir.filePath(QStringLiteral("instancia_%1.log").arg(i + 1)))) {
            const qsizetype espaco = l.indexOf(u' ');
            const QString verbo = l.left(espaco), resto = l.mid(espaco + 1);
            if (verbo == QLatin1String("recusa")) {
                ++recusas;
                frases.insert(resto);
                if (!frase_em_portugues(resto)) relatos << QStringLiteral("recusa fora do português: ") + resto;
            } else if (verbo == QLatin1String("despesa")) {
                linhas.insert({resto, 1}, QString());
            } else if (verbo == QLatin1String("parcelas")) {
                const auto [base, total] = nome_e_numero(resto);
                for (int n = 1; n <= total; ++n)
                    linhas.insert({QStringLiteral("%1 (%2/%3)").arg(base).arg(n).arg(total), n}, QString());
            } else if (verbo == QLatin1String("excluida")) {
                linhas.remove(nome_e_numero(resto));
            } else if (verbo == QLatin1String("status")) {
                linhas.insert(nome_e_numero(resto), QStringLiteral("Pago no Dinheiro"));
            } else if (verbo == QLatin1String("transferencia")) {
                const QStringList p = resto.split(u' ');
                const bool ida = p.value(1) == QLatin1String("ida");
                const double valor = p.value(2).toDouble();
                esperado[minha] += ida ? -valor : valor;
                esperado[QStringLiteral("Comum - Caixa")] += ida ? valor : -valor;
                const QVariant achada =
                    c.escalar(QStringLiteral(
                                  "SELECT count(*) FROM movimentacoes WHERE observacao = ? AND abs(valor - ?) < 0.005"),
                              {p.value(0), valor});
                if (achada.toLongLong() != 1) {
                    ++perdidas;
                    relatos << QStringLiteral("transferência perdida: ") + l;
                }
            }
        }
        for (auto it = linhas.cbegin(); it != linhas.cend(); ++it) {
            const auto d = c.consultar_um(
                QStringLiteral("SELECT status FROM despesas WHERE nome = ? AND coalesce(parcela_atual, 1) = ?"),
                {it.key().first, it.key().second});
            if (!d) {
                ++perdidas;
                relatos << QStringLiteral("despesa perdida: %1 %2").arg(it.key().first).arg(it.key().second);
            } else if (!it.value().isEmpty() && d->texto(QStringLiteral("status")) != it.value()) {
                ++perdidas;
                relatos << QStringLiteral("situação perdida: %1 %2").arg(it.key().first).arg(it.key().second);
            }
        }
    }
    for (auto it = esperado.cbegin(); it != esperado.cend(); ++it) {
        const double valor =
            c.escalar(QStringLiteral("SELECT valor FROM saldos WHERE nome = ?"), {it.key()}).toDouble();
        EXPECT_NEAR(valor, it.value(), 0.005) << it.key().toStdString();
    }
    const QStringList falhas = invariantes_financeiro(financeiro);
    EXPECT_TRUE(falhas.isEmpty()) << falhas.join(u'\n').toStdString();
    EXPECT_EQ(perdidas, 0) << relatos.join(u'\n').toStdString();
    EXPECT_TRUE(relatos.isEmpty()) << relatos.join(u'\n').toStdString();
    // Both instances did write, and often enough to have met.
    EXPECT_GT(gravacoes, 100);
    std::cout << "[duas instâncias] " << gravacoes << " gravações, " << recusas << " recusas, " << perdidas
              << " perdidas em " << segundos.toStdString() << " s\n";
    for (const QString& f : frases) std::cout << "[duas instâncias] recusa: " << f.toStdString() << "\n";
    RecordProperty("gravacoes", gravacoes);
    RecordProperty("recusas", recusas);
}

}  // namespace
