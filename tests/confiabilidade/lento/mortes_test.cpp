// Crash safety on real files: the helper program runs one store operation and
// is killed with SIGKILL, either at a random moment of the operation or right
// before one of the steps by which it changes the disk (a page written to the
// journal or the file, a sync, the journal's deletion that makes a commit
// final). After every kill the next opening must give the whole operation or
// none of it, byte for byte, with every consistency rule kept.
//
// Each operation gets its own number of kills (Operacao::mortes), half at
// random moments, half at disk steps; OURIVEL_MORTES_POR_OPERACAO sets one
// number for all of them.
#include "apoio_confiabilidade.h"
#include "operacoes.h"

#include "auth/auth_manager.h"
#include "common/relogio.h"
#include "store/banco.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <iostream>
#include <random>

using namespace ourivel;
using namespace ourivel::teste;
using namespace ourivel::confiabilidade;

namespace {

int mortes_por_operacao(const Operacao& op) {
    const int n = qEnvironmentVariableIntValue("OURIVEL_MORTES_POR_OPERACAO");
    return n > 0 ? n : op.mortes;
}

struct Contagem {
    int mortes = 0;
    int dentro_de_gravacao = 0;
    int inconsistentes = 0;
};

class MortesBase : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_raiz.isValid());
        relogio::fixar(momento());
    }
    void TearDown() override { relogio::liberar(); }

    QString pasta(const QString& nome) const { return m_raiz.filePath(nome); }

    // What the program's next opening does, then the picture of every file the
    // operation touches and the rules they must keep.
    static std::vector<Retrato> abrir_e_retratar(const Operacao& op, const QString& dir, QStringList& falhas) {
        std::vector<Retrato> retratos;
        for (const QString& arquivo : op.arquivos) {
            const QString caminho = dir + u'/' + arquivo;
            try {
                if (arquivo.endsWith(USUARIOS))
                    AuthManager{caminho};
                else
                    Banco{caminho};
            } catch (const std::exception& e) {
                falhas << QStringLiteral("a abertura falhou: %1").arg(QString::fromUtf8(e.what()));
            }
            falhas << (arquivo.endsWith(USUARIOS) ? invariantes_usuarios(caminho) : invariantes_financeiro(caminho));
            retratos.push_back(retratar(caminho));
        }
        return retratos;
    }

    // Each account's balance is its value before or after the operation, and
    // the balances moved exactly when the ledger entries explaining them are
    // there.
    static QStringList saldos_e_razao(const std::vector<Retrato>& agora, const std::vector<Retrato>& antes,
                                      const std::vector<Retrato>& depois) {
        const QString saldos = QStringLiteral("saldos"), razao = QStringLiteral("movimentacoes");
        QStringList f;
        for (size_t i = 0; i < agora.size() && i < antes.size() && i < depois.size(); ++i) {
            const auto& t = agora[i].tabelas;
            if (!t.count(saldos) || !t.count(razao)) continue;
            const auto& a = antes[i].tabelas;
            const auto& d = depois[i].tabelas;
            const QList<QByteArray> linhas = t.at(saldos).split('\n');
            const QList<QByteArray> linhas_antes = a.at(saldos).split('\n');
            const QList<QByteArray> linhas_depois = d.at(saldos).split('\n');
            for (const QByteArray& l : linhas)
                if (!linhas_antes.contains(l) && !linhas_depois.contains(l))
                    f << QStringLiteral("conta com saldo que não é nem o de antes nem o de depois: ") +
                             QString::fromUtf8(l.left(120));
            if ((t.at(saldos) == a.at(saldos)) != (t.at(razao) == a.at(razao)))
                f << QStringLiteral("saldos e movimentações discordam");
        }
        return f;
    }

    static QString nomes_diferentes(const std::vector<Retrato>& a, const std::vector<Retrato>& b) {
        QStringList d;
        for (size_t i = 0; i < a.size() && i < b.size(); ++i) d << a[i].diferencas(b[i]);
        return d.join(QStringLiteral("; "));
    }

    // Runs the operation once to its end, then kills it `n` times on fresh
    // copies of its files; each file left that is neither the state before
    // nor the one after, or breaks a rule, goes to `relatos`.
    Contagem matar(const Operacao& op, int n, QStringList& relatos) {
        const QString base = pasta(QStringLiteral("base"));
        const QString trabalho = pasta(QStringLiteral("trabalho"));
        QDir().mkpath(base);
        op.preparar(base);

        QStringList falhas;
        copiar_pasta(base, trabalho);
        const std::vector<Retrato> antes = abrir_e_retratar(op, trabalho, falhas);
        copiar_pasta(base, trabalho);
        const Execucao inteira = executar_ajudante({op.nome, trabalho});
        const std::vector<Retrato> depois = abrir_e_retratar(op, trabalho, falhas);
        EXPECT_TRUE(falhas.isEmpty()) << falhas.join(u'\n').toStdString();
        EXPECT_EQ(inteira.status, 0) << inteira.erros.toStdString();
        EXPECT_GT(inteira.passos, 0) << "a operação não gravou nada";
        if (!op.na_abertura) {
            EXPECT_FALSE(antes == depois) << "a operação não mudou nada";
        }
        if (::testing::Test::HasFailure()) return {};

        std::mt19937 sorteio(20260620u ^ static_cast<unsigned>(qHash(op.nome)));
        const long duracao_us = std::max<long>(1000, static_cast<long>(inteira.segundos_ate_fim * 1.2e6));
        Contagem c;
        for (int i = 0; i < n; ++i) {
            copiar_pasta(base, trabalho);
            OpcoesExecucao opcoes;
            opcoes.arquivo_vigiado = trabalho + u'/' + op.arquivos.front();
            // The first and last disk steps are always among them: the first
            // page of the journal and the deletion that commits.
            if (i % 2 == 0)
                opcoes.matar_apos_us = static_cast<long>(sorteio() % static_cast<unsigned>(duracao_us));
            else if (i == 1)
                opcoes.morrer_no_passo = 1;
            else if (i == 3)
                opcoes.morrer_no_passo = inteira.passos;
            else
                opcoes.morrer_no_passo = 1 + static_cast<long>(sorteio() % static_cast<unsigned>(inteira.passos));
            const Execucao e = executar_ajudante({op.nome, trabalho}, opcoes);
            EXPECT_TRUE(e.pronto) << e.erros.toStdString();
            if (!e.morto) {
                // The operation ended before the moment drawn: a finished run.
                EXPECT_EQ(e.status, 0) << e.erros.toStdString();
                continue;
            }
            ++c.mortes;
            if (e.diario || opcoes.morrer_no_passo) ++c.dentro_de_gravacao;

            QStringList f;
            const std::vector<Retrato> agora = abrir_e_retratar(op, trabalho, f);
            const bool inteira_ou_nada = agora == depois || (!op.na_abertura && agora == antes);
            if (!inteira_ou_nada)
                f << QStringLiteral("nem antes nem depois (difere de depois em: %1; de antes em: %2)")
                         .arg(nomes_diferentes(agora, depois), nomes_diferentes(agora, antes));
            if (op.mexe_saldos) f << saldos_e_razao(agora, antes, depois);
            if (!f.isEmpty()) {
                ++c.inconsistentes;
                relatos << QStringLiteral("morte %1 %2: %3")
                               .arg(i)
                               .arg(opcoes.morrer_no_passo ? QStringLiteral("no passo %1").arg(*opcoes.morrer_no_passo)
                                                           : QStringLiteral("após %1 us").arg(*opcoes.matar_apos_us),
                                    f.join(QStringLiteral("; ")));
            }
        }
        std::cout << "[mortes] " << op.nome.toStdString() << ": " << c.mortes << " mortes, " << c.dentro_de_gravacao
                  << " dentro de uma gravação, " << c.inconsistentes << " arquivos inconsistentes (" << inteira.passos
                  << " passos de disco, " << inteira.segundos_ate_fim * 1000 << " ms)\n";
        return c;
    }

private:
    QTemporaryDir m_raiz;
};

class Mortes : public MortesBase, public ::testing::WithParamInterface<std::string> {};

TEST_P(Mortes, ProximaAberturaTemTudoOuNada) {
    const Operacao* op = operacao(QString::fromStdString(GetParam()));
    ASSERT_NE(op, nullptr);
    const int n = mortes_por_operacao(*op);
    QStringList relatos;
    const Contagem c = matar(*op, n, relatos);
    EXPECT_EQ(c.inconsistentes, 0) << relatos.join(u'\n').toStdString();
    RecordProperty("mortes", c.mortes);
    RecordProperty("dentro_de_gravacao", c.dentro_de_gravacao);
    // Kills that all landed after the end would prove nothing.
    EXPECT_GE(c.mortes, n / 2);
}

// The same kills on a transfer written as two commits must find files with
// money taken from one account and never given to the other: otherwise the
// checks above could pass without looking.
TEST_F(MortesBase, OperacaoEmDoisCommitsEhPega) {
    QStringList relatos;
    const Contagem c = matar(operacao_em_dois_commits(), 24, relatos);
    EXPECT_GT(c.inconsistentes, 0);
    EXPECT_TRUE(relatos.join(u'\n').contains(QStringLiteral("saldos e movimentações discordam")))
        << relatos.join(u'\n').toStdString();
}

std::vector<std::string> nomes_das_operacoes() {
    std::vector<std::string> nomes;
    for (const Operacao& o : operacoes()) nomes.push_back(o.nome.toStdString());
    return nomes;
}

INSTANTIATE_TEST_SUITE_P(Operacoes, Mortes, ::testing::ValuesIn(nomes_das_operacoes()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace
