/*
 * Asks for a file, writes the period's workbook to it and then records and announces it. Each step
 * depends on the one before: an empty path or a failed write ends the command with an empty
 * result, and the report register is touched only once the file exists.
 */
#include "ui/screens/exportar_planilha.h"

#include "common/erro.h"
#include "local/caminhos.h"
#include "reports/identidade_relatorio.h"
#include "reports/painel_planilha.h"
#include "store/banco.h"
#include "ui/ourivel_app.h"
#include "ui/servicos.h"

#include <QDir>

namespace ourivel {

namespace {

// The report register arrives with the store's settings; a store without it
// records nothing, and a failure there never undoes the file just written.
template <typename B>
void registrar_planilha(B& banco, const QString& caminho) {
    // The test is made at compile time and works only because B is a template parameter; in a
    // plain function a missing method would be a compile error.
    if constexpr (requires { banco.registrar_relatorio(TIPO_RELATORIO_PLANILHA, caminho); }) {
        try {
            banco.registrar_relatorio(TIPO_RELATORIO_PLANILHA, caminho);
        } catch (const Erro& e) {
            qWarning("Ourivel: a planilha foi salva, mas não entrou na lista de relatórios: %s",
                     qUtf8Printable(e.mensagem()));
        }
    }
}

}  // namespace

QString com_extensao_xlsx(const QString& caminho) {
    // An empty path stays empty, so a cancelled choice is not turned into a file called ".xlsx".
    // As examples, "maio.XLSX" is kept and "maio" becomes "maio.xlsx".
    if (caminho.isEmpty() || caminho.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive)) return caminho;
    return caminho + QStringLiteral(".xlsx");
}

QString comando_exportar_planilha(OurivelApp& app, const std::vector<LinhaPlanilha>& linhas,
                                  const TotaisPlanilha& totais, const QString& rotulo_periodo,
                                  const std::optional<QSet<QString>>& contas_saldo) {
    const QString sugerido = QDir(pasta_relatorios_app()).filePath(nome_sugerido_planilha());
    const QString caminho = com_extensao_xlsx(dialogos().escolher_arquivo_para_salvar(
        &app, QStringLiteral("Salvar planilha do período"), sugerido, QStringLiteral("Excel (*.xlsx)")));
    if (caminho.isEmpty()) return QString();
    Banco& db = app.db();
    const bool salvou = tentar(&app, [&] {
        exportar_painel_planilha(
            db, caminho, linhas, totais, rotulo_periodo, contas_saldo,
            identidade_texto_relatorio(app.nome_exibicao(), db.usuario_atual, app.user().nome_login));
    });
    if (!salvou) return QString();
    registrar_planilha(db, caminho);
    positivo();
    dialogos().informar(&app, QStringLiteral("Pronto"), QStringLiteral("Planilha salva:\n") + caminho);
    return caminho;
}

}  // namespace ourivel
