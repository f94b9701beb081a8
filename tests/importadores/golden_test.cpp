// Golden files: every input under tests/importadores/dados/<fonte>/ has beside
// it <nome>.esperado.json with the importer that recognises it and, per
// importer asked, the records and notices or the error it must give. The files
// are made by tools/gerar_fixtures_importadores.py, whose keys are computed
// outside the program.
#include "importadores/reconhecimento.h"

#include "common/relogio.h"
#include "importadores/apoio_testes.h"

#include <gtest/gtest.h>

#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

using namespace ourivel;
using namespace ourivel::importadores;

namespace {

std::string s(const QString& t) {
    return t.toStdString();
}

// A key absent from the JSON reads as "", 0 or false, so the golden file may omit a field only
// when the importer must leave it at that value. The EXPECT checks let one run report every
// differing field of a record.
void comparar(const Lancamento& l, const QJsonObject& e, const std::string& onde) {
    EXPECT_EQ(s(l.tipo), s(e["tipo"].toString())) << onde;
    EXPECT_EQ(s(l.descricao), s(e["descricao"].toString())) << onde;
    EXPECT_NEAR(l.valor, e["valor"].toDouble(), 1e-9) << onde;
    EXPECT_EQ(s(l.data), s(e["data"].toString())) << onde;
    EXPECT_EQ(s(l.fonte), s(e["fonte"].toString())) << onde;
    EXPECT_EQ(s(l.categoria), s(e["categoria"].toString())) << onde;
    EXPECT_EQ(s(l.cartao_nome), s(e["cartao_nome"].toString())) << onde;
    EXPECT_EQ(l.parcelado, e["parcelado"].toBool()) << onde;
    EXPECT_EQ(l.parcela_atual, e["parcela_atual"].toInt()) << onde;
    EXPECT_EQ(l.parcelas_total, e["parcelas_total"].toInt()) << onde;
    EXPECT_EQ(s(l.grupo_parcelamento), s(e["grupo_parcelamento"].toString())) << onde;
    EXPECT_EQ(s(l.origem_import_id), s(e["origem_import_id"].toString())) << onde;
    EXPECT_EQ(s(l.origem), s(e["origem"].toString())) << onde;
    EXPECT_EQ(s(l.destino), s(e["destino"].toString())) << onde;
    EXPECT_EQ(l.pago, e["pago"].toBool()) << onde;
    EXPECT_EQ(s(l.vencimento_fatura), s(e["vencimento_fatura"].toString())) << onde;
    EXPECT_EQ(l.abate_fatura, e["abate_fatura"].toBool()) << onde;
}

// The ASSERT checks here leave only this function, so a bad case file does not stop the rest of
// its folder.
void verificar_caso(const QString& json) {
    QFile f(json);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << s(json);
    // Text that does not parse as a JSON object ends as an empty object, which the next check
    // catches.
    const QJsonObject caso = QJsonDocument::fromJson(f.readAll()).object();
    ASSERT_FALSE(caso.isEmpty()) << s(json);
    const QString entrada = QFileInfo(json).dir().filePath(caso["arquivo"].toString());
    const std::string nome = s(caso["arquivo"].toString());

    const std::vector<Importador> ordem = importadores_na_ordem();
    EXPECT_EQ(s(reconhecer(ordem, entrada).fonte), s(caso["reconhecido_por"].toString())) << nome << ": reconhecimento";

    const QJsonObject importacoes = caso["importacoes"].toObject();
    // With no importer listed the loop below would check nothing and the case would pass.
    ASSERT_FALSE(importacoes.isEmpty()) << nome;
    // Each importer named in the case is run, whether or not it is the one that recognises the
    // input, so a case can also pin how another importer refuses it.
    for (auto it = importacoes.begin(); it != importacoes.end(); ++it) {
        const std::string onde = nome + " por " + s(it.key());
        const auto imp =
            std::find_if(ordem.begin(), ordem.end(), [&](const Importador& i) { return i.fonte == it.key(); });
        // A key that matches no importer's fonte must stop here, since imp is dereferenced below.
        ASSERT_NE(imp, ordem.end()) << onde;
        const QJsonObject esperado = it.value().toObject();
        // The mere presence of "erro" selects the refusal check: the whole message must match, and
        // records and notices are not looked at.
        if (esperado.contains("erro")) {
            EXPECT_EQ(testes::mensagem_de([&] { imp->importar(entrada); }), s(esperado["erro"].toString())) << onde;
            continue;
        }
        ResultadoImportacao r;
        // An unexpected exception counts as a failure of this importer only, and the loop goes on
        // to the next one.
        try {
            r = imp->importar(entrada);
        } catch (const std::exception& e) {
            ADD_FAILURE() << onde << ": " << e.what();
            continue;
        }
        EXPECT_EQ(s(r.fonte), s(it.key())) << onde;
        EXPECT_EQ(s(r.arquivo), s(entrada)) << onde;
        const QJsonArray lancamentos = esperado["lancamentos"].toArray();
        EXPECT_EQ(r.lancamentos.size(), size_t(lancamentos.size())) << onde;
        // Only the common length is walked: with 3 records expected and 2 given, the size check
        // fails and #1 and #2 are still compared without indexing past the end.
        for (qsizetype i = 0; i < std::min<qsizetype>(lancamentos.size(), qsizetype(r.lancamentos.size())); ++i)
            comparar(r.lancamentos[size_t(i)], lancamentos[i].toObject(), onde + " #" + std::to_string(i + 1));
        QStringList avisos;
        // Notices are compared joined by line breaks, so their order counts; a case without
        // "avisos" expects none.
        for (const QJsonValue& a : esperado["avisos"].toArray()) avisos << a.toString();
        EXPECT_EQ(s(r.avisos.join(u'\n')), s(avisos.join(u'\n'))) << onde;
    }
}

void verificar_pasta(const char* pasta) {
    // The clock is fixed before any import, so results that depend on today's date stay equal to
    // the stored ones.
    relogio::fixar(QDateTime(QDate(2026, 9, 1), QTime(12, 0)));
    const QDir dir(testes::pasta_dados() + u'/' + QLatin1String(pasta));
    const QStringList jsons = dir.entryList({QStringLiteral("*.esperado.json")}, QDir::Files, QDir::Name);
    EXPECT_FALSE(jsons.isEmpty()) << pasta;
    for (const QString& j : jsons) verificar_caso(dir.filePath(j));
    relogio::liberar();
}

}  // namespace

TEST(Golden, FaturaNubank) {
    verificar_pasta("nubank_csv");
}
TEST(Golden, ExtratoNubank) {
    verificar_pasta("nubank_extrato_csv");
}
TEST(Golden, FaturaInter) {
    verificar_pasta("inter_fatura_csv");
}
TEST(Golden, TabelaGenerica) {
    verificar_pasta("generico_tabela");
}
TEST(Golden, Ofx) {
    verificar_pasta("ofx");
}
