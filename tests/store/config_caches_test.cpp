// Settings, indicators, the report register and the Treasury cache with its
// matching rule.
#include "store/investimentos_apoio.h"

#include "market/tesouro.h"

#include <QDir>
#include <QFile>

using namespace ourivel;
using namespace ourivel::teste;

namespace {

// Every bond built here shares one base date and one source text, and the cache test reads both
// back in the notes of the Selic indicators. The due date is given as dd/mm/yyyy, while lots may
// carry it in ISO form. A caller that leaves out rate and price gets 6.5 and 3000, and the last
// check of the matching test relies on that 3000.
TituloTesouro titulo(const char* nome, const char* vencimento, double taxa = 6.5, double preco = 3000) {
    return TituloTesouro{QString::fromUtf8(nome),
                         QString::fromUtf8(vencimento),
                         QStringLiteral("19/06/2026"),
                         taxa,
                         preco,
                         QStringLiteral("Tesouro Transparente")};
}

// Makes a row by hand, with no query behind it, so the matching rule can be tried on plain values.
// The row has just these three columns: if the rule starts to read another one, it must be added
// here too.
db::Linha investimento(const char* tipo, const char* nome, const char* vencimento) {
    // The values in the return line pair with these names by position, so both lists must keep the
    // same order.
    auto colunas = std::make_shared<const std::vector<QString>>(
        std::vector<QString>{col_investimentos::TIPO, col_investimentos::NOME, col_investimentos::VENCIMENTO});
    return db::Linha(colunas, {QString::fromUtf8(tipo), QString::fromUtf8(nome), QString::fromUtf8(vencimento)});
}

class RelatoriosTeste : public BancoTeste {
protected:
    // The returned path names a file already written and closed, since the local QFile closes when
    // the function ends. A failed open is recorded but doesn't stop the caller, because
    // EXPECT_TRUE isn't fatal.
    QString arquivo(const QString& nome, const QByteArray& conteudo = "x") {
        const QString caminho = QDir(pasta()).filePath(nome);
        QFile f(caminho);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly)) << qPrintable(nome);
        f.write(conteudo);
        return caminho;
    }
};

}  // namespace

TEST_F(BancoTeste, ConfiguracoesComoTexto) {
    // A key that was never written gives back the caller's default.
    EXPECT_EQ(b().get_config(QStringLiteral("investimentos_termo_aceito"), QStringLiteral("0")), QStringLiteral("0"));
    // Numbers and booleans go in as they are and come back as text: 1 reads "1" and false reads
    // "0", not "false".
    b().set_config(QStringLiteral("investimentos_termo_aceito"), 1);
    EXPECT_EQ(b().get_config(QStringLiteral("investimentos_termo_aceito"), QStringLiteral("0")), QStringLiteral("1"));
    b().set_config(QStringLiteral("tutorial_1_0_final_visto"), false);
    EXPECT_EQ(b().get_config(QStringLiteral("tutorial_1_0_final_visto")), QStringLiteral("0"));
    // Writing the same key twice must replace the value, not add a row. Four writes over three
    // keys leave the three rows counted at the end.
    b().set_config(QStringLiteral("app_version_instalada"), QStringLiteral("2.0"));
    b().set_config(QStringLiteral("app_version_instalada"), QStringLiteral("2.1"));
    EXPECT_EQ(b().get_config(QStringLiteral("app_version_instalada")), QStringLiteral("2.1"));
    EXPECT_EQ(contar(QStringLiteral("config")), 3);
}

TEST_F(BancoTeste, IndicadoresComValorTextoEPadrao) {
    // With no row stored, number and text each fall back to the default passed in.
    EXPECT_EQ(b().get_indicador(QStringLiteral("selic_anual"), 7), 7);
    EXPECT_EQ(b().get_indicador_texto(QStringLiteral("selic_anual"), QStringLiteral("não buscado")),
              QStringLiteral("não buscado"));
    // The second write on the same key has to replace both the number and its note, so neither
    // 14.9 nor the note of the 19th may survive.
    b().set_indicador(QStringLiteral("selic_anual"), 14.9, QStringLiteral("BCB SGS - 19/06/2026"));
    b().set_indicador(QStringLiteral("selic_anual"), 15.0, QStringLiteral("BCB SGS - 20/06/2026"));
    // Stored without value or note, this indicator still exists. It reads 0 and an empty text
    // below, not the defaults 7 and "padrão", which serve only a missing key.
    b().set_indicador(QStringLiteral("cdi_anual"));
    b().set_indicador(QStringLiteral("tesouro_selic_taxa"), std::nan(""), QStringLiteral("x"));
    EXPECT_EQ(b().get_indicador(QStringLiteral("selic_anual"), 7), 15.0);
    EXPECT_EQ(b().get_indicador_texto(QStringLiteral("selic_anual")), QStringLiteral("BCB SGS - 20/06/2026"));
    EXPECT_EQ(b().get_indicador(QStringLiteral("cdi_anual"), 7), 0);
    EXPECT_EQ(b().get_indicador_texto(QStringLiteral("cdi_anual"), QStringLiteral("padrão")), QString());
    EXPECT_EQ(b().get_indicador(QStringLiteral("tesouro_selic_taxa"), 7), 0) << "um valor que não é número vira 0";
    // The stamp is compared to the second, so this holds only while the clock under the test
    // stands at that instant.
    EXPECT_EQ(escalar(QStringLiteral("SELECT atualizado_em FROM indicadores WHERE chave = 'selic_anual'")).toString(),
              QStringLiteral("2026-06-20T10:30:00"));
}

TEST_F(RelatoriosTeste, RegistroMaisNovoPrimeiroComLimite) {
    // Only the first report gets a period. The other four pass nullopt, which lets the checks
    // below tell a stored period from an absent one.
    for (int i = 1; i <= 5; ++i)
        b().registrar_relatorio(QStringLiteral("Recibo de lucro (PDF)"), QStringLiteral("/tmp/r%1.pdf").arg(i),
                                i == 1 ? std::optional<QString>(QStringLiteral("2026-06-01")) : std::nullopt,
                                i == 1 ? std::optional<QString>(QStringLiteral("2026-06-30")) : std::nullopt);
    // Out of r1 to r5, a limit of 2 must keep the newest two, r5 and then r4, and not the first
    // two registered.
    const std::vector<db::Linha> dois = b().listar_relatorios(2);
    ASSERT_EQ(dois.size(), 2u);
    EXPECT_EQ(dois[0].texto(col_relatorios_gerados::CAMINHO), QStringLiteral("/tmp/r5.pdf"));
    EXPECT_EQ(dois[1].texto(col_relatorios_gerados::CAMINHO), QStringLiteral("/tmp/r4.pdf"));
    // Without a limit the list reaches back to r1, so its last row is the one with the period. The
    // row is copied out because the returned vector dies at the end of this statement.
    const db::Linha primeiro = b().listar_relatorios().back();
    EXPECT_EQ(primeiro.texto(col_relatorios_gerados::PERIODO_INICIO), QStringLiteral("2026-06-01"));
    // A missing period is stored as NULL, not as an empty text.
    EXPECT_TRUE(dois[0].nulo(col_relatorios_gerados::PERIODO_FIM));
    EXPECT_EQ(dois[0].texto(col_relatorios_gerados::CRIADO_EM), QStringLiteral("2026-06-20T10:30:00"));
}

// The register may come from another computer's package: only a report file
// itself is ever deleted.
TEST_F(RelatoriosTeste, ExcluirApagaSoUmRelatorioDeVerdade) {
    // This file is never registered itself. It is what the shortcut points to, and it must still
    // be there after the shortcut's entry is removed.
    const QString alvo = arquivo(QStringLiteral("importante.pdf"));
    // Fatal on purpose, as is the folder below: without the link or the folder, their cases would
    // pass only because nothing exists at the path.
    ASSERT_TRUE(QFile::link(alvo, QDir(pasta()).filePath(QStringLiteral("atalho.pdf"))));
    ASSERT_TRUE(QDir(pasta()).mkdir(QStringLiteral("pasta.pdf")));
    // "apagar" is what the caller asks for and "apaga" is what must really happen. They differ
    // where the path is gone, a link, a folder, another file type or empty.
    const struct {
        const char* nome;
        QString caminho;
        bool apagar;
        bool apaga;
    } casos[] = {
        {"PDF comum", arquivo(QStringLiteral("recibo.pdf")), true, true},
        {"planilha com extensão maiúscula", arquivo(QStringLiteral("painel.XLSX")), true, true},
        {"sem pedir para apagar", arquivo(QStringLiteral("guardado.pdf")), false, false},
        {"arquivo já apagado à mão", QDir(pasta()).filePath(QStringLiteral("sumiu.pdf")), true, false},
        {"atalho para um PDF", QDir(pasta()).filePath(QStringLiteral("atalho.pdf")), true, false},
        {"pasta com nome de PDF", QDir(pasta()).filePath(QStringLiteral("pasta.pdf")), true, false},
        {"outro tipo de arquivo", arquivo(QStringLiteral("notas.txt")), true, false},
        {"caminho vazio", QString(), true, false},
    };
    for (const auto& caso : casos) {
        const qint64 id = b().registrar_relatorio(QStringLiteral("Relatório"), caso.caminho);
        // Taken before the removal, because one case names a file that never existed. The link
        // test is there since exists() follows a link and answers for its target, not for the link
        // itself.
        const bool existia = QFileInfo::exists(caso.caminho) || QFileInfo(caso.caminho).isSymLink();
        const QString apagado = b().excluir_relatorio(id, caso.apagar);
        // The return value reports the deletion: the path when a file was removed, an empty text
        // when none was.
        EXPECT_EQ(apagado, caso.apaga ? caso.caminho : QString()) << caso.nome;
        // Something may remain only if it was there before and wasn't meant to go. For
        // guardado.pdf that is true and not false, so it stays; for recibo.pdf it is true and not
        // true, so it is gone.
        EXPECT_EQ(QFileInfo::exists(caso.caminho) || QFileInfo(caso.caminho).isSymLink(), existia && !caso.apaga)
            << caso.nome;
        // The query selects the constant 1, so an invalid result can only mean that no row has
        // this id.
        EXPECT_FALSE(escalar(QStringLiteral("SELECT 1 FROM relatorios_gerados WHERE id = ?"), {id}).isValid())
            << caso.nome << ": a entrada sai em todo caso";
    }
    EXPECT_TRUE(QFileInfo::exists(alvo)) << "o alvo do atalho fica";
    // An id with no entry gives an empty text and no exception.
    EXPECT_EQ(b().excluir_relatorio(999), QString());
}

TEST_F(BancoTeste, CacheDoTesouroSubstituidoDeUmaVez) {
    // The call returns how many bonds it stored. This bond is left out of the next save, so its
    // absence afterwards shows that a save replaces the cache and doesn't add to it.
    EXPECT_EQ(b().salvar_tesouro_cache({titulo("Tesouro Prefixado", "01/01/2029")}), 1);
    // Two Selic bonds with different rates and due dates, one in capitals, make the choice
    // visible: the indicators must take 0.0918 from the one listed first, not 0.05 from the one
    // that matures earlier.
    EXPECT_EQ(b().salvar_tesouro_cache({titulo("Tesouro IPCA+", "15/05/2035"),
                                        titulo("Tesouro Selic", "01/03/2031", 0.0918, 17654.32),
                                        titulo("TESOURO SELIC", "01/03/2029", 0.05, 100)}),
              3);
    EXPECT_EQ(contar(QStringLiteral("tesouro_titulos")), 3);
    EXPECT_FALSE(escalar(QStringLiteral("SELECT 1 FROM tesouro_titulos WHERE nome = 'Tesouro Prefixado'")).isValid());
    // The first Selic bond in the order given.
    EXPECT_EQ(b().get_indicador(QStringLiteral("tesouro_selic_taxa")), 0.0918);
    // The rate's note joins name, due date and base date, while the price's note holds only the
    // source.
    EXPECT_EQ(b().get_indicador_texto(QStringLiteral("tesouro_selic_taxa")),
              QStringLiteral("Tesouro Selic 01/03/2031 - 19/06/2026"));
    EXPECT_EQ(b().get_indicador(QStringLiteral("tesouro_selic_preco")), 17654.32);
    EXPECT_EQ(b().get_indicador_texto(QStringLiteral("tesouro_selic_preco")), QStringLiteral("Tesouro Transparente"));

    // Snapshot that serves two checks: an empty list must leave everything as it is, and so must
    // the failed save further down.
    const auto antes = retrato(conn());
    EXPECT_EQ(b().salvar_tesouro_cache({}), 0);
    EXPECT_EQ(retrato(conn()), antes) << "nada buscado, nada muda";

    // A replacement that fails halfway leaves the old cache whole.
    conn().executar_script(
        QStringLiteral("CREATE TRIGGER recusar_titulo BEFORE INSERT ON tesouro_titulos "
                       "WHEN NEW.nome = 'Ruim' BEGIN SELECT RAISE(ABORT, 'recusado'); END"));
    // The good bond comes first, so the trigger stops the save after one insert has already gone
    // through. Only undoing the whole replacement can bring back the three earlier bonds.
    EXPECT_THROW(b().salvar_tesouro_cache({titulo("Tesouro Selic", "01/03/2033"), titulo("Ruim", "01/01/2030")}),
                 ErroBanco);
    EXPECT_EQ(retrato(conn()), antes);
}

TEST_F(BancoTeste, InvestimentoEncontraSeuTituloNoCache) {
    // Holds near misses on purpose: two years of one bond, a variant with a longer name in the
    // same year as the plain one, and a Selic name in lower case.
    const std::vector<TituloTesouro> cache = {
        titulo("Tesouro IPCA+", "15/05/2029"),
        titulo("Tesouro IPCA+", "15/05/2035"),
        titulo("Tesouro IPCA+ com Juros Semestrais", "15/08/2035", 6.4, 0),
        titulo("Tesouro Prefixado", "01/01/2029"),
        titulo("tesouro selic", "01/03/2031", 0.09),
    };
    const struct {
        const char* nome;
        const char* tipo;
        const char* lote;
        const char* vencimento;
        const char* esperado;  // "nome vencimento", or empty for no match
    } casos[] = {
        {"ano no nome e vencimento ISO", "Tesouro IPCA+ / Híbrido", "Tesouro IPCA+ 2035", "2035-05-15",
         "Tesouro IPCA+ 15/05/2035"},
        {"vencimento digitado no formato da tela", "Tesouro IPCA+ / Híbrido", "Tesouro IPCA+ 2035", "15/05/2035",
         "Tesouro IPCA+ 15/05/2035"},
        {"só o ano no nome", "Tesouro IPCA+ / Híbrido", "2029", "", "Tesouro IPCA+ 15/05/2029"},
        {"nome em minúsculas dos dois lados", "Tesouro Selic / Pós-fixado", "tesouro selic 2031", "",
         "tesouro selic 01/03/2031"},
        {"grafia antiga do tipo", "Tesouro Direto", "Selic 2031", "2031-03-01", "tesouro selic 01/03/2031"},
        {"outro ano fica abaixo de 70", "Tesouro Prefixado / Pré-fixado", "Tesouro Prefixado 2033", "", ""},
        {"tipo que não é Tesouro", "CDB", "Tesouro IPCA+ 2035", "2035-05-15", ""},
        {"Selic nunca casa com IPCA", "Tesouro Selic / Pós-fixado", "Tesouro IPCA+ 2035", "2035-05-15", ""},
    };
    for (const auto& caso : casos) {
        // Called on the class with the list passed in, so these cases don't touch the stored
        // cache.
        const auto achado = Banco::tesouro_do_cache(investimento(caso.tipo, caso.lote, caso.vencimento), cache);
        // No match becomes an empty text, which lets one comparison cover both the found and the
        // not found cases.
        const QString texto = achado ? achado->nome + u' ' + achado->vencimento : QString();
        EXPECT_EQ(texto, QString::fromUtf8(caso.esperado)) << caso.nome;
    }

    // Between two bonds of one kind and year, the name and the day decide;
    // the cache is given here in the order that would hide a wrong rule.
    const struct {
        // Each case brings its own cache with the wrong bond first. A rule that took the first
        // bond of the right kind and year would answer 15/08 in the first case and 15/05 in the
        // second, both wrong.
        const char* nome;
        std::vector<TituloTesouro> cache;
        const char* lote;
        const char* vencimento;
        const char* esperado;
    } desempates[] = {
        {"o nome, sem diferença de maiúsculas",
         {titulo("Tesouro IPCA+ com Juros Semestrais", "15/08/2035"), titulo("Tesouro IPCA+", "15/05/2035")},
         "tesouro ipca+ 2035",
         "",
         "Tesouro IPCA+ 15/05/2035"},
        {"o dia, com o vencimento do lote em ISO",
         {titulo("Tesouro IPCA+", "15/05/2035"), titulo("Tesouro IPCA+", "15/08/2035")},
         "IPCA 2035",
         "2035-08-15",
         "Tesouro IPCA+ 15/08/2035"},
    };
    for (const auto& caso : desempates) {
        const auto achado =
            Banco::tesouro_do_cache(investimento("Tesouro IPCA+ / Híbrido", caso.lote, caso.vencimento), caso.cache);
        // Fatal because the next line reads through the optional, which must not be done when it
        // is empty.
        ASSERT_TRUE(achado) << caso.nome;
        EXPECT_EQ(achado->nome + u' ' + achado->vencimento, QString::fromUtf8(caso.esperado)) << caso.nome;
    }

    // The same rule over the stored cache.
    b().salvar_tesouro_cache(cache);
    // Goes through what was saved, so the bond must survive the trip to the table and back, with
    // its due date still as dd/mm/yyyy and its price at the helper's default.
    const auto guardado = b()._tesouro_cache_para_investimento(
        investimento("Tesouro IPCA+ / Híbrido", "Tesouro IPCA+ 2035", "2035-05-15"));
    ASSERT_TRUE(guardado);
    EXPECT_EQ(guardado->vencimento, QStringLiteral("15/05/2035"));
    EXPECT_EQ(guardado->preco, 3000);
}
