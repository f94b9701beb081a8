// Random store operations of one program instance for the two-instance run.
// Each write that returned is logged with the marker it left in the file, so
// that the test can find every one of them at the end; each refusal is logged
// with its sentence.
#include "operacoes.h"

#include "common/erro.h"
#include "store/banco.h"

#include <QElapsedTimer>
#include <QFile>

#include <random>

namespace ourivel::confiabilidade {

namespace {

// Both instances use this account and this card, so their writes meet on the same rows. The text
// must equal the name the store gives to holder "Comum" with bank "Caixa".
const QString COMUM = QStringLiteral("Comum - Caixa");
const QString CARTAO = QStringLiteral("Comum - Nubank - Físico 1234");

// Must give the name of the account that preparar_concorrencia creates for the same number,
// because transfers find accounts by name.
QString conta_da(int instancia) {
    return QStringLiteral("Instância %1 - Banco").arg(instancia);
}

class Registro {
public:
    // Opened for appending and without a buffer, so a line is handed to the system as soon as it
    // is written and does not sit in this process if it is killed.
    explicit Registro(const QString& caminho) : m_arquivo(caminho) {
        if (!m_arquivo.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
            throw Erro(QStringLiteral("Não consegui abrir o registro %1.").arg(caminho));
    }
    // The line and its end go out in one write, and a short write counts as a failure, so a
    // cut-off line is never taken for a logged one.
    void linha(const QString& texto) {
        const QByteArray b = texto.toUtf8() + '\n';
        if (m_arquivo.write(b) != b.size()) throw Erro(QStringLiteral("Não consegui escrever o registro."));
    }

private:
    QFile m_arquivo;
};

}  // namespace

// Has to finish before the instances start, since they expect these accounts and the card. The
// store closes on return. The opening balances are large beside a single transfer, which is at
// most 100.99.
void preparar_concorrencia(const QString& pasta) {
    Banco b(pasta + u'/' + FINANCEIRO);
    b.usuario_atual = QStringLiteral("Ana");
    b.adicionar_saldo(QStringLiteral("Instância 1"), QStringLiteral("Banco"), QStringLiteral("Banco"), 100000);
    b.adicionar_saldo(QStringLiteral("Instância 2"), QStringLiteral("Banco"), QStringLiteral("Banco"), 100000);
    b.adicionar_saldo(QStringLiteral("Comum"), QStringLiteral("Caixa"), QStringLiteral("Banco"), 50000);
    DadosCartao c;
    c.banco_vinculado = QStringLiteral("Comum - Caixa");
    c.nome = CARTAO;
    c.limite = 8000;
    c.fechamento = QStringLiteral("3");
    c.vencimento = QStringLiteral("10");
    c.ultimos_digitos = QStringLiteral("1234");
    b.adicionar_cartao(c);
}

int operar_ao_acaso(const QString& pasta, int instancia, double segundos, unsigned semente) {
    Banco b(pasta + u'/' + FINANCEIRO);
    b.usuario_atual = QStringLiteral("Instância %1").arg(instancia);
    Registro registro(pasta + QStringLiteral("/instancia_%1.log").arg(instancia));
    std::mt19937 sorteio(semente);
    // Gives 0 to n-1, so n must be positive. The generator's output is fixed by the C++ standard,
    // so a seed repeats the same draws on any library.
    const auto ate = [&](int n) { return static_cast<int>(sorteio() % static_cast<unsigned>(n)); };
    const QString prefixo = QStringLiteral("I%1-").arg(instancia);
    const QString minha = conta_da(instancia);

    // One of this instance's own expenses, as a window would have read it;
    // for a deletion a single one, so that every instalment series stays whole.
    const auto uma_minha = [&](bool avulsa) -> std::optional<db::Linha> {
        // The store's text filter may match elsewhere, so the name is checked again. The dash in
        // the prefix keeps "I1-" from matching the names of an instance 12.
        std::vector<db::Linha> minhas;
        for (const db::Linha& d : b.listar_despesas(prefixo))
            if (d.texto(QStringLiteral("nome")).startsWith(prefixo) &&
                (!avulsa || d.inteiro(QStringLiteral("parcelas_total")) <= 1))
                minhas.push_back(d);
        if (minhas.empty()) return std::nullopt;
        return minhas[static_cast<size_t>(ate(static_cast<int>(minhas.size())))];
    };

    QElapsedTimer relogio_real;
    relogio_real.start();
    int gravacoes = 0;
    // The number grows on skipped rounds too, so markers can have gaps but do not repeat within a
    // run.
    for (int n = 1; relogio_real.elapsed() < segundos * 1000; ++n) {
        const QString marca = prefixo + QString::number(n);
        try {
            switch (ate(8)) {
                case 0:
                case 1: {
                    const double valor = 10 + ate(50000) / 100.0;
                    // The day is drawn from 1 to 28 and padded to two digits, so 5 gives
                    // "2026-07-05", a valid date.
                    b.adicionar_despesa(marca, QStringLiteral("Boleto"), valor, 0,
                                        QStringLiteral("2026-07-%1").arg(1 + ate(28), 2, 10, QLatin1Char('0')));
                    // Logged after the store call has returned. A kill in between can leave a row
                    // without a log line, but not a line for a row that was never written.
                    registro.linha(QStringLiteral("despesa %1").arg(marca));
                    break;
                }
                case 2: {
                    DadosDespesa d;
                    d.nome = marca;
                    d.categoria = QStringLiteral("Cartão");
                    d.total = 300;
                    d.venc = QStringLiteral("2026-07-10");
                    d.cartao = CARTAO;
                    d.parcelas = 3;
                    b.adicionar_despesa_parcelada_cartao(d);
                    registro.linha(QStringLiteral("parcelas %1 3").arg(marca));
                    break;
                }
                case 3: {
                    const std::optional<db::Linha> d = uma_minha(true);
                    // Nothing of its own to act on yet. This continues the outer loop, past the
                    // counter, so the round is not taken for a write.
                    if (!d) continue;
                    b.excluir_despesa(Banco::impressao_despesa(*d));
                    registro.linha(QStringLiteral("excluida %1 %2")
                                       .arg(d->texto(QStringLiteral("nome")))
                                       .arg(d->inteiro(QStringLiteral("parcela_atual"))));
                    break;
                }
                case 4: {
                    // Instalments may be drawn here, since changing a status removes no row. The
                    // log therefore gives the instalment number beside the name.
                    const std::optional<db::Linha> d = uma_minha(false);
                    if (!d) continue;
                    b.definir_status_despesa(Banco::impressao_despesa(*d), QStringLiteral("Pago no Dinheiro"));
                    registro.linha(QStringLiteral("status %1 %2")
                                       .arg(d->texto(QStringLiteral("nome")))
                                       .arg(d->inteiro(QStringLiteral("parcela_atual"))));
                    break;
                }
                case 5:
                case 6: {
                    const bool ida = ate(2) == 0;
                    const double valor = 1 + ate(10000) / 100.0;
                    b.transferir_saldo(ida ? minha : COMUM, ida ? COMUM : minha, valor, marca);
                    registro.linha(QStringLiteral("transferencia %1 %2 %3")
                                       .arg(marca, ida ? QStringLiteral("ida") : QStringLiteral("volta"))
                                       .arg(valor, 0, 'f', 2));
                    break;
                }
                // Draws 6 and 7 of the eight fall in the cases here and above; 7 comes to this
                // one, which reads and then skips the count and the log.
                default:
                    // Readers run beside the writers, as a second window does.
                    (void)b.totais();
                    (void)b.resumo_cartoes();
                    continue;
            }
            // Reached only after a write that returned. A refusal jumps to the handler, which logs
            // it and lets the run go on.
            ++gravacoes;
        } catch (const Erro& e) {
            registro.linha(QStringLiteral("recusa ") + e.mensagem());
        }
    }
    return gravacoes;
}

}  // namespace ourivel::confiabilidade
