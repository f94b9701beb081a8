// The crash tests' helper program: runs one store operation on real files in
// a folder, the way the program would, so that the test can kill it.
//
//   confiabilidade_operacao <operação> <pasta>
//       Prints "pronto" once the store is open and the operation is about to
//       write, then "feito <passos>" when it returned (<passos>: the steps that
//       changed the disk). With OURIVEL_MORTE_NO_PASSO=<n> the process kills
//       itself with SIGKILL right before step n.
//   confiabilidade_operacao acaso <pasta> <instância> <segundos> <semente>
//       Random store operations for the two-instance run; prints
//       "feito <gravações>".
//
// Exit status 0 when the operation returned, 3 when it refused (the sentence
// on standard error), 2 on wrong arguments.
#include "operacoes.h"
#include "vfs_morte.h"

#include "common/erro.h"

#include <QCoreApplication>

#include <clocale>
#include <cstdio>
#include <cstdlib>

using namespace ourivel;
using namespace ourivel::confiabilidade;

namespace {

void escrever_linha(const QByteArray& linha) {
    std::fwrite(linha.constData(), 1, static_cast<size_t>(linha.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "uso: %s <operação> <pasta>\n", argv[0]);
        return 2;
    }
    const QString nome = args[1];
    const QString pasta = args[2];
    instalar_vfs_morte();
    preparar_processo(pasta);
    try {
        if (nome == QLatin1String("acaso")) {
            if (args.size() < 6) return 2;
            const int gravacoes = operar_ao_acaso(pasta, args[3].toInt(), args[4].toDouble(), args[5].toUInt());
            escrever_linha("feito " + QByteArray::number(gravacoes));
            return 0;
        }
        const Operacao* op = operacao(nome);
        if (!op) {
            std::fprintf(stderr, "operação desconhecida: %s\n", qUtf8Printable(nome));
            return 2;
        }
        const long alvo = qEnvironmentVariableIntValue("OURIVEL_MORTE_NO_PASSO");
        op->executar(pasta, [alvo] {
            escrever_linha("pronto");
            armar_vfs_morte(alvo);
        });
        escrever_linha("feito " + QByteArray::number(static_cast<qint64>(passos_vfs_morte())));
        return 0;
    } catch (const Erro& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 3;
    }
}
