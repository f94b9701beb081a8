#include "startup/core/arquivo_erro.h"

#include "common/erro.h"
#include "common/relogio.h"
#include "local/arquivos.h"
#include "local/caminhos.h"

#include <QDir>
#include <QFileInfo>

#include <cxxabi.h>
#include <execinfo.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

namespace ourivel {

namespace {

QString desembaralhar(const char* nome) {
    int estado = 0;
    std::unique_ptr<char, decltype(&std::free)> legivel(abi::__cxa_demangle(nome, nullptr, nullptr, &estado),
                                                        &std::free);
    return QString::fromUtf8(estado == 0 && legivel ? legivel.get() : nome);
}

// backtrace_symbols gives "file(mangled+0x1f) [0xaddr]"; the mangled name in
// the middle is made readable, the rest kept as it is.
QString quadro_legivel(const char* simbolo) {
    const QString linha = QString::fromUtf8(simbolo);
    const qsizetype abre = linha.indexOf(QLatin1Char('('));
    const qsizetype mais = linha.indexOf(QLatin1Char('+'), abre + 1);
    if (abre < 0 || mais <= abre + 1) return linha;
    const QByteArray nome = linha.mid(abre + 1, mais - abre - 1).toUtf8();
    return linha.left(abre + 1) + desembaralhar(nome.constData()) + linha.mid(mais);
}

// C++ unwinds the throwing frames before any catch block runs, and the standard
// runtime keeps no trace of them, so the trace taken here by glibc's
// backtrace() at the catching point is the best one available. Frame 0 (this
// function) is left out.
QStringList rastro_atual() {
    void* enderecos[64];
    const int n = backtrace(enderecos, 64);
    QStringList rastro;
    std::unique_ptr<char*, decltype(&std::free)> simbolos(backtrace_symbols(enderecos, n), &std::free);
    for (int i = 1; i < n; ++i)
        rastro << (simbolos ? quadro_legivel(simbolos.get()[i])
                            : QStringLiteral("0x") + QString::number(reinterpret_cast<quintptr>(enderecos[i]), 16));
    return rastro;
}

}  // namespace

QString mensagem_da_excecao(std::exception_ptr falha) {
    if (!falha) return QString();
    try {
        std::rethrow_exception(falha);
    } catch (const Erro& e) {
        return e.mensagem();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("(exceção sem mensagem)");
    }
}

DiagnosticoFalha diagnosticar_excecao_atual() {
    DiagnosticoFalha d;
    d.rastro = rastro_atual();
    const std::type_info* tipo = abi::__cxa_current_exception_type();
    d.tipo = tipo ? desembaralhar(tipo->name()) : QStringLiteral("(desconhecido)");
    d.mensagem = mensagem_da_excecao(std::current_exception());
    return d;
}

QString texto_arquivo_erro(const DiagnosticoFalha& falha) {
    QString t;
    t += QStringLiteral("Ourivel ") + APP_VERSION + QStringLiteral(" - erro ao iniciar\n");
    t += QStringLiteral("Momento: ") + relogio::agora().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) +
         QLatin1Char('\n');
    t += QStringLiteral("Tipo: ") + falha.tipo + QLatin1Char('\n');
    t += QStringLiteral("Mensagem: ") + falha.mensagem + QLatin1Char('\n');
    // The engine's messages do not always name the file; the folders tell where to look.
    t += QStringLiteral("Pasta do aplicativo: ") + QDir::toNativeSeparators(pasta_do_app()) + QLatin1Char('\n');
    t += QStringLiteral("Pasta dos dados: ") + QDir::toNativeSeparators(pasta_dados_app()) + QLatin1Char('\n');
    t += QLatin1Char('\n');
    t += QStringLiteral("Rastro de chamadas (no ponto em que o erro foi tratado):\n");
    for (const QString& quadro : falha.rastro) t += QStringLiteral("  ") + quadro + QLatin1Char('\n');
    return t;
}

QStringList locais_arquivo_erro() {
    const QString nome = QFileInfo(caminho_arquivo_erro()).fileName();
    return {caminho_arquivo_erro(), QDir(pasta_dados_app()).filePath(nome), QDir(QDir::tempPath()).filePath(nome)};
}

QString escrever_arquivo_erro(const DiagnosticoFalha& falha) {
    const QByteArray texto = texto_arquivo_erro(falha).toUtf8();
    // A program installed in a folder only an administrator writes still
    // leaves its diagnosis somewhere the person can find.
    for (const QString& caminho : locais_arquivo_erro())
        if (gravar_arquivo_atomico(caminho, texto)) return caminho;
    return {};
}

}  // namespace ourivel
