// The investments screen's two online refreshes against the loopback HTTPS
// test server: the fetch on a worker thread behind the progress window, the
// apply back on the interface thread, with a timer-lag probe showing the
// interface thread keeps turning; a cancel, leaving the screen and an apply
// that fails half-way write nothing.
#include "local/config_instalacao.h"
#include "market/respostas_servicos.h"
#include "market/servidor_teste.h"
#include "ui/screens/tarefa_online.h"

#include "apoio/pasta_dados.h"
#include "telas/investimentos_apoio.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QTimer>

#include <algorithm>
#include <iostream>
#include <memory>

using namespace ourivel;
using namespace ourivel::teste;

namespace ci = ourivel::col_investimentos;

namespace {

const char* const CSV_TESOURO =
    "Tipo Titulo;Data Vencimento;Data Base;Taxa Compra Manha;Taxa Venda Manha;PU Compra Manha;PU Venda Manha\r\n"
    "Tesouro Selic;01/03/2031;19/06/2026;0,0918;0,1018;17.654,32;17.640,11\r\n"
    "Tesouro IPCA+;15/05/2035;19/06/2026;7,12;7,24;2.345,67;2.330,00\r\n";

std::unique_ptr<ServidorHttpsTeste>& servidor_compartilhado() {
    static std::unique_ptr<ServidorHttpsTeste> s;
    return s;
}

// Stops the server at the end of the tests, while Qt still runs.
class PararServidorDasTelas : public ::testing::Environment {
public:
    void TearDown() override { servidor_compartilhado().reset(); }
};
const auto* const g_parar = ::testing::AddGlobalTestEnvironment(new PararServidorDasTelas);

// The largest gap between the ticks of a 5 ms timer on the interface thread:
// how long that thread was kept from its events.
class SondaDeAtraso {
public:
    SondaDeAtraso() {
        m_relogio.start();
        m_ultimo = 0;
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const qint64 agora = m_relogio.elapsed();
            m_maior = std::max(m_maior, agora - m_ultimo);
            m_ultimo = agora;
        });
        m_timer.start(5);
    }
    qint64 maior_atraso_ms() const { return m_maior; }

private:
    QTimer m_timer;
    QElapsedTimer m_relogio;
    qint64 m_ultimo = 0;
    qint64 m_maior = 0;
};

class AtualizacaoOnlineDaTela : public JanelaDeInvestimentos {
protected:
    static void SetUpTestSuite() {
        if (!servidor_compartilhado()) servidor_compartilhado() = std::make_unique<ServidorHttpsTeste>();
    }
    void SetUp() override {
        ASSERT_TRUE(m_raiz.isValid());
        // The services of this installation point at the test server.
        m_dados = std::make_unique<DadosEmPastaPropria>(m_raiz.path());
        for (const char* servico : {SERVICO_BCB, SERVICO_COTACOES, SERVICO_TESOURO})
            ASSERT_TRUE(gravar_valor_instalacao(QString::fromLatin1(GRUPO_SERVICOS) + u'/' + QLatin1String(servico),
                                                servidor().host("bom1")));
        ASSERT_TRUE(gravar_valor_instalacao(
            QString::fromLatin1(GRUPO_SERVICOS) + u'/' + QLatin1String(SERVICO_COTACOES_SECUNDARIO),
            servidor().host("bom2")));
        ASSERT_TRUE(gravar_valor_instalacao(QString::fromLatin1(CHAVE_CA_SERVICOS), servidor().ca()));
        servidor().definir_rotas({});
        servidor().tirar_pedidos();
        JanelaDeInvestimentos::SetUp();
    }
    void TearDown() override {
        JanelaDeInvestimentos::TearDown();
        m_dados.reset();
    }

    static ServidorHttpsTeste& servidor() { return *servidor_compartilhado(); }
    static QJsonObject rota(const QString& caminho, const QJsonDocument& corpo, double atraso = 0) {
        QJsonObject r{{QStringLiteral("caminho"), caminho},
                      {QStringLiteral("corpo"), QString::fromUtf8(corpo.toJson(QJsonDocument::Compact))}};
        if (atraso > 0) r.insert(QStringLiteral("atraso"), atraso);
        return r;
    }
    // The Selic, the CDI and the Treasury table; the Selic answers after `atraso` seconds.
    void rotas_tesouro_selic_cdi(double atraso = 0, QJsonArray extras = {}) {
        const QString csv = QStringLiteral("/tesouro/precos.csv");
        const QJsonObject recurso{{QStringLiteral("format"), QStringLiteral("CSV")},
                                  {QStringLiteral("url"), QStringLiteral("https://") + servidor().host("bom1") + csv}};
        const QJsonObject catalogo{
            {QStringLiteral("success"), true},
            {QStringLiteral("result"), QJsonObject{{QStringLiteral("resources"), QJsonArray{recurso}}}}};
        QJsonArray rotas = {
            rota(QStringLiteral("/dados/serie/bcdata.sgs.1178/dados/ultimos/1"), serie_bcb(QStringLiteral("14.90")),
                 atraso),
            rota(QStringLiteral("/dados/serie/bcdata.sgs.12/dados/ultimos/1"), serie_bcb(QStringLiteral("0.0551"))),
            rota(QStringLiteral("/ckan/api/3/action/package_show"), QJsonDocument(catalogo)),
            QJsonObject{{QStringLiteral("caminho"), csv},
                        {QStringLiteral("corpo"), QString::fromUtf8(CSV_TESOURO)},
                        {QStringLiteral("tipo"), QStringLiteral("text/csv")}},
        };
        for (const QJsonValue& e : extras) rotas.append(e);
        servidor().definir_rotas(rotas);
    }
    JanelaProgressoOnline* progresso() { return dialogo<JanelaProgressoOnline>(); }
    // Waits until a box of that title was shown (or the time runs out).
    bool esperar_caixa(const QString& titulo, int ms = 15000) {
        return QTest::qWaitFor(
            [&] {
                for (const MensagemMostrada& m : servicos.dialogos->mostradas)
                    if (m.titulo == titulo) return true;
                return false;
            },
            ms);
    }
    bool alguma_caixa_desde(std::size_t inicio) const { return servicos.dialogos->mostradas.size() > inicio; }

private:
    QTemporaryDir m_raiz;
    std::unique_ptr<DadosEmPastaPropria> m_dados;
};

}  // namespace

TEST_F(AtualizacaoOnlineDaTela, TesouroSelicCdiSemPararATela) {
    rotas_tesouro_selic_cdi(0.4);
    abrir_pelo_menu();
    SondaDeAtraso sonda;
    clicar("botao_buscar_tesouro");
    JanelaProgressoOnline* p = progresso();
    ASSERT_TRUE(p) << "the progress window is up while the worker fetches";
    EXPECT_EQ(p->windowTitle(), QStringLiteral("Buscando Tesouro/Selic/CDI"));
    EXPECT_EQ(p->size(), QSize(500, 210));
    EXPECT_TRUE(p->isModal());

    ASSERT_TRUE(esperar_caixa(QStringLiteral("Tesouro/Selic/CDI")));
    const qint64 atraso = sonda.maior_atraso_ms();
    std::cout << "[ sonda ] maior atraso do timer da interface durante a busca: " << atraso << " ms" << std::endl;
    RecordProperty("maior_atraso_ms", static_cast<int>(atraso));
    // The goal is 50 ms; the bound only catches a fetch run on this thread
    // (0.4 s of server delay alone), so a busy machine cannot make it flake.
    EXPECT_LT(atraso, 350);

    EXPECT_EQ(ultima()->texto, QStringLiteral("Selic: 14.90% a.a.\nCDI estimado: 14.89% a.a.\nTesouro Direto: 2 "
                                              "títulos em cache\nTítulos do Tesouro salvos em cache: 2"));
    EXPECT_FALSE(progresso());
    EXPECT_NEAR(db().get_indicador(QStringLiteral("selic_anual")), 14.9, 1e-9);
    EXPECT_EQ(db().listar_tesouro_cache().size(), 2u);
    EXPECT_TRUE(
        filho<QLabel>(QStringLiteral("texto_indicadores"))->text().startsWith(QStringLiteral("Selic: 14,90% a.a.")));
}

TEST_F(AtualizacaoOnlineDaTela, AtualizarTudoValorizaOsLotes) {
    lote(QStringLiteral("Ação BR"), QStringLiteral("PETR4"), QStringLiteral("PETR4"), 100, 3000,
         QStringLiteral("2024-01-10"));
    rotas_tesouro_selic_cdi(0, {rota(QStringLiteral("/v8/finance/chart/PETR4.SA"), grafico_preco(38))});
    TelaInvestimentos* tela = abrir_pelo_menu();
    clicar("botao_atualizar_tudo");
    ASSERT_TRUE(progresso());
    EXPECT_EQ(progresso()->windowTitle(), QStringLiteral("Atualizando investimentos online"));
    ASSERT_TRUE(esperar_caixa(QStringLiteral("Atualização online")));
    EXPECT_TRUE(ultima()->texto.startsWith(
        QStringLiteral("Investimentos atualizados: 1. Proventos encontrados/atualizados: 0.\n\nSelic: 14.90% a.a.")));
    EXPECT_EQ(db().obter_investimento(1).value_or(db::Linha()).real(ci::VALOR_ATUAL), 3800);
    EXPECT_EQ(celula(tela->tabela(), 0, 8), QStringLiteral("R$ 3.800,00")) << "the table reloaded";
}

TEST_F(AtualizacaoOnlineDaTela, CancelarFechaNaHoraENadaGrava) {
    rotas_tesouro_selic_cdi(1.2);
    db().set_indicador(QStringLiteral("selic_anual"), 10);
    abrir_pelo_menu();
    clicar("botao_buscar_tesouro");
    JanelaProgressoOnline* p = progresso();
    ASSERT_TRUE(p);
    const std::size_t caixas = servicos.dialogos->mostradas.size();
    QTest::mouseClick(em<QPushButton>(p, "botao_cancelar_atualizacao"), Qt::LeftButton);
    processar();
    EXPECT_FALSE(progresso()) << "closed at once, the fetch still running";
    processar(2000);
    EXPECT_FALSE(alguma_caixa_desde(caixas)) << "nothing is said after a cancel";
    EXPECT_EQ(db().get_indicador(QStringLiteral("selic_anual")), 10);
    EXPECT_TRUE(db().listar_tesouro_cache().empty());

    // Escape on the window is a cancel too.
    clicar("botao_buscar_tesouro");
    ASSERT_TRUE(progresso());
    QTest::keyClick(progresso(), Qt::Key_Escape);
    processar();
    EXPECT_FALSE(progresso());
    processar(2000);
    EXPECT_FALSE(alguma_caixa_desde(caixas));
    EXPECT_EQ(db().get_indicador(QStringLiteral("selic_anual")), 10);
}

TEST_F(AtualizacaoOnlineDaTela, SairDaTelaDuranteABuscaNaoEntregaNada) {
    rotas_tesouro_selic_cdi(0.8);
    abrir_pelo_menu();
    clicar("botao_buscar_tesouro");
    ASSERT_TRUE(progresso());
    const std::size_t caixas = servicos.dialogos->mostradas.size();
    // The main window rebuilds its content (another screen) while the worker runs.
    app->escolher_menu(QStringLiteral("Saldos"));
    descartar_antigos();
    EXPECT_FALSE(filho(QStringLiteral("tela_investimentos")));
    EXPECT_FALSE(progresso()) << "the wait went with its screen";
    processar(1800);
    EXPECT_FALSE(alguma_caixa_desde(caixas));
    EXPECT_EQ(db().get_indicador(QStringLiteral("selic_anual")), 0);
    EXPECT_TRUE(filho(QStringLiteral("tela_saldos")));
}

TEST_F(AtualizacaoOnlineDaTela, FalhaNoMeioDaGravacaoNaoDeixaNadaAberto) {
    rotas_tesouro_selic_cdi();
    db().set_indicador(QStringLiteral("selic_anual"), 10);
    abrir_pelo_menu();
    // Another program broke the file: the Treasury cache cannot be written,
    // after the indicators of the same refresh already were.
    {
        db::Conexao outra(db().caminho());
        outra.executar(QStringLiteral("DROP TABLE tesouro_titulos"));
    }
    clicar("botao_buscar_tesouro");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !progresso(); }, 15000));
    processar();
    ASSERT_TRUE(ultima());
    EXPECT_EQ(ultima()->titulo, QStringLiteral("Erro"));
    EXPECT_GE(servicos.sons->vezes(Som::erro), 1);
    EXPECT_EQ(AcessoDiretoBanco::conexao(db()).profundidade(), 0) << "no transaction left open";
    EXPECT_EQ(db().get_indicador(QStringLiteral("selic_anual")), 10) << "the indicators written first were undone";
    // The store goes on writing.
    db().adicionar_saldo(QStringLiteral("Caio"), QStringLiteral("Caixa"), QStringLiteral("Banco"), 5);
    EXPECT_NEAR(saldo(QStringLiteral("Caio - Caixa")), 5, 1e-9);
}
