// gerar_dados_demo: writes a new finance file full of realistic demo data, for
// screenshots and manual trials.
//
//   gerar_dados_demo <arquivo.db> [--despesas N] [--contas N] [--cartoes N] [--formulas N] [--anos N]
//                    [--investimentos N] [--semente N] [--substituir]
//
// The file is built beside its final name and renamed into place only once it
// is complete, so a failed run never leaves half a file behind.
#include "common/datas.h"
#include "common/erro.h"
#include "common/valores.h"
#include "demo/dados_demo.h"
#include "store/banco.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include <algorithm>
#include <charconv>
#include <clocale>
#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>

namespace {

using namespace ourivel;

// One stream serves the whole run. Its text stays in a buffer until a flush, or until the static
// is destroyed at normal exit.
QTextStream& saida() {
    static QTextStream s(stdout);
    return s;
}

// Kept apart from `saida` so that a redirected report never mixes with the messages.
QTextStream& erros() {
    static QTextStream s(stderr);
    return s;
}

const char* const USO =
    "Uso: gerar_dados_demo <arquivo.db> [--despesas N] [--contas N] [--cartoes N] [--formulas N] [--anos N] "
    "[--investimentos N] [--semente N] [--substituir]\n"
    "Padrões: 50000 despesas, 300 contas, 20 cartões, 5 anos, nenhum investimento, semente 42; fórmulas em uma de "
    "cada 20 despesas, até 100.\n";

// Accepts the text only if the number uses all of it. `std::from_chars` stops at the first
// character it can't use, so "12x" leaves `fim` before the end and gives absent. Empty text, a
// leading space or "+", and values too large for long long give absent as well. The locale plays
// no part.
std::optional<long long> ler_inteiro(std::string_view texto) {
    long long n = 0;
    const auto [fim, erro] = std::from_chars(texto.data(), texto.data() + texto.size(), n);
    if (erro != std::errc() || fim != texto.data() + texto.size()) return std::nullopt;
    return n;
}

struct Opcoes {
    QString arquivo;
    ParametrosDemo parametros;
    bool substituir = false;
};

// Returns absent (after saying why) when the command line cannot be used.
std::optional<Opcoes> ler_opcoes(int argc, char** argv) {
    Opcoes o;
    // Remembers whether --formulas was typed, since the value alone can't tell a chosen 100 from
    // the default 100.
    bool formulas_dadas = false;
    // Limits and value are compared as long long, before `guardar` narrows the value to the
    // field's type. The lambdas hold `o` by reference, so the table must not outlive this call.
    struct Numero {
        std::string_view nome;
        long long minimo, maximo;
        std::function<void(long long)> guardar;
    };
    // Each range fits the field it is stored in, so the casts lose nothing: 4294967295 is the
    // largest std::uint32_t. A new numeric option needs a row here and a mention in `USO`.
    const Numero numeros[] = {
        {"--despesas", 0, 2000000, [&](long long n) { o.parametros.despesas = static_cast<int>(n); }},
        {"--contas", 1, 100000, [&](long long n) { o.parametros.contas = static_cast<int>(n); }},
        {"--cartoes", 0, 1000, [&](long long n) { o.parametros.cartoes = static_cast<int>(n); }},
        {"--investimentos", 0, 100000, [&](long long n) { o.parametros.investimentos = static_cast<int>(n); }},
        {"--formulas", 0, 2000000, [&](long long n) { o.parametros.formulas = static_cast<int>(n); }},
        {"--anos", 1, 50, [&](long long n) { o.parametros.anos = static_cast<int>(n); }},
        {"--semente", 0, 4294967295LL, [&](long long n) { o.parametros.semente = static_cast<std::uint32_t>(n); }},
    };
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--substituir") {
            o.substituir = true;
            continue;
        }
        // Help comes back as absent with no message of its own; `main` then prints the usage text.
        if (arg == "--ajuda" || arg == "-h" || arg == "--help") return std::nullopt;
        const Numero* numero = nullptr;
        for (const Numero& n : numeros)
            if (n.nome == arg) numero = &n;
        if (numero) {
            // The next argument is always taken as the value, so "--contas --substituir" is
            // refused as a bad number instead of setting both. An option at the end of the line
            // has no value and gets the same message.
            const std::optional<long long> valor = i + 1 < argc ? ler_inteiro(argv[i + 1]) : std::nullopt;
            if (!valor || *valor < numero->minimo || *valor > numero->maximo) {
                erros() << "Valor inválido para " << QString::fromUtf8(arg.data(), static_cast<int>(arg.size()))
                        << ": use um número inteiro entre " << numero->minimo << " e " << numero->maximo << ".\n";
                return std::nullopt;
            }
            numero->guardar(*valor);
            if (numero->nome == "--formulas") formulas_dadas = true;
            // Steps over the value, which would otherwise be read as the file name on the next
            // turn.
            ++i;
            continue;
        }
        // A second file name ends up here too, because `arquivo` is already filled.
        if (arg.starts_with("--") || !o.arquivo.isEmpty()) {
            erros() << "Opção não reconhecida: " << QString::fromLocal8Bit(argv[i]) << "\n";
            return std::nullopt;
        }
        o.arquivo = QString::fromLocal8Bit(argv[i]);
    }
    if (o.arquivo.isEmpty()) return std::nullopt;
    // Unless asked for, formulas stay a small share of a small file: one
    // expense in twenty, at most the usual hundred.
    if (!formulas_dadas) o.parametros.formulas = std::min(o.parametros.formulas, o.parametros.despesas / 20);
    // Only a typed --formulas can fail this test. The default was just capped at `despesas / 20`,
    // so 1000 expenses give 50 formulas and 10 give none.
    if (o.parametros.formulas > o.parametros.despesas) {
        erros() << "O número de fórmulas não pode passar do número de despesas.\n";
        return std::nullopt;
    }
    return o;
}

// The empty suffix stands for the database itself, the others for the side files SQLite keeps next
// to it. A file that doesn't exist is simply skipped, as the result of the removal is not looked
// at.
void remover_com_diario(const QString& caminho) {
    for (const QString& sufixo :
         {QString(), QStringLiteral("-journal"), QStringLiteral("-wal"), QStringLiteral("-shm")})
        QFile::remove(caminho + sufixo);
}

QString contagem(int n) {
    return QString::number(n);
}

void relatar(const QString& arquivo, const ResumoDemo& r, qint64 ms) {
    QTextStream& s = saida();
    s << "Arquivo de demonstração criado: " << arquivo << "\n";
    s << "  Contas: " << contagem(r.contas) << " (" << contagem(r.contas_dinheiro) << " de dinheiro físico, "
      << contagem(r.pagamentos_programados) << " com pagamento programado), saldo total " << dinheiro(r.saldo_total)
      << "\n";
    s << "  Cartões: " << contagem(r.cartoes) << " em " << contagem(r.contas_com_cartao) << " contas, limite total "
      << dinheiro(r.limite_total) << "\n";
    s << "  Despesas: " << contagem(r.despesas);
    // Without expenses there is no first or last due date to convert.
    if (r.despesas > 0)
        s << ", com vencimentos de " << iso_para_br(r.primeiro_vencimento) << " a " << iso_para_br(r.ultimo_vencimento);
    s << "\n";
    s << "    " << contagem(r.pagas) << " pagas, " << contagem(r.nao_vou_pagar) << " \"Não vou pagar\", "
      << contagem(r.abertas) << " em aberto (" << contagem(r.vencidas) << " vencidas)\n";
    s << "    " << contagem(r.recorrentes) << " recorrentes, " << contagem(r.parcelas) << " parcelas em "
      << contagem(r.parcelamentos) << " parcelamentos, " << contagem(r.formulas) << " com fórmula, "
      << contagem(r.compras_cartao) << " no cartão\n";
    s << "    " << contagem(r.despesas_pela_loja) << " lançadas pelas operações do próprio programa\n";
    s << "  Movimentações: " << contagem(r.movimentacoes) << "\n";
    if (r.investimentos > 0) s << "  Investimentos: " << contagem(r.investimentos) << " lotes\n";
    s << "  Dias de histórico: " << contagem(r.dias_historico) << "\n";
    // `QString::number` writes a point in any locale, so the comma is put in by hand: 12345 ms
    // shows as "12,3 s".
    s << "  Tempo: "
      << QString::number(static_cast<double>(ms) / 1000.0, 'f', 1).replace(QLatin1Char('.'), QLatin1Char(','))
      << " s\n";
    s.flush();
}

// Returns the exit code of the program: 0 when the file is in place, 1 for a failure already
// explained on stderr.
int gerar(const Opcoes& o) {
    const QString arquivo = QFileInfo(o.arquivo).absoluteFilePath();
    if (QFileInfo::exists(arquivo) && !o.substituir) {
        erros() << "O arquivo " << arquivo << " já existe. Use --substituir para trocá-lo.\n";
        return 1;
    }
    if (!QDir().mkpath(QFileInfo(arquivo).absolutePath())) {
        erros() << "Não consegui criar a pasta de " << arquivo << ".\n";
        return 1;
    }
    // Sits in the folder of the final file, so the rename stays within one file system and needs
    // no copy.
    const QString temporario = arquivo + QStringLiteral(".gerando");
    // Clears what an interrupted run may have left, so that the store opens on a path without old
    // data.
    remover_com_diario(temporario);

    QElapsedTimer relogio_execucao;
    relogio_execucao.start();
    ResumoDemo resumo;
    try {
        // `banco` must live only inside this block. It is destroyed before the rename below and,
        // when something throws, before the handlers remove the files.
        Banco banco(temporario);
        banco.usuario_atual = QStringLiteral("Ana");
        resumo = preencher_dados_demo(banco, o.parametros);
    } catch (const Erro& e) {
        remover_com_diario(temporario);
        erros() << "Não consegui gerar os dados: " << e.mensagem() << "\n";
        return 1;
    } catch (const std::exception& e) {
        remover_com_diario(temporario);
        erros() << "Não consegui gerar os dados: " << QString::fromLocal8Bit(e.what()) << "\n";
        return 1;
    }
    // A journal left by the file being replaced would be played back into the new one.
    for (const QString& sufixo : {QStringLiteral("-journal"), QStringLiteral("-wal"), QStringLiteral("-shm")})
        QFile::remove(arquivo + sufixo);
    // With an error code the rename reports failure instead of throwing. It replaces an existing
    // file at the target, which is what --substituir relies on.
    std::error_code erro;
    std::filesystem::rename(QFile::encodeName(temporario).toStdString(), QFile::encodeName(arquivo).toStdString(),
                            erro);
    if (erro) {
        remover_com_diario(temporario);
        erros() << "Não consegui gravar " << arquivo << ": " << QString::fromLocal8Bit(erro.message().c_str()) << "\n";
        return 1;
    }
    relatar(arquivo, resumo, relogio_execucao.elapsed());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Must come after the QCoreApplication constructor, which on Unix adopts the locale of the
    // environment. Under a Brazilian locale the C number functions would expect a decimal comma.
    std::setlocale(LC_NUMERIC, "C");
    const std::optional<Opcoes> opcoes = ler_opcoes(argc, argv);
    // Exit code 2 marks an unusable command line, apart from the 1 that `gerar` returns.
    if (!opcoes) {
        erros() << QString::fromUtf8(USO);
        erros().flush();
        return 2;
    }
    return gerar(*opcoes);
}
