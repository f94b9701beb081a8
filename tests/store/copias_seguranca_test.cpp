// Backups of a finance file: the name form, the thinning by age, the check
// that keeps a damaged file from taking a good copy's place, the listing of
// the copies with their counts, the restore that first keeps the current
// file, and a backups folder that refuses the copy.
#include "store/copias_seguranca.h"

#include "apoio_banco.h"
#include "common/erro.h"
#include "startup/sem_gravacao.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/resource.h>
#include <algorithm>
#include <atomic>
#include <csignal>
#include <thread>

namespace ourivel::teste {
namespace {

// Reads a moment to the minute, leaving the seconds at zero. Text in another form gives an invalid
// QDateTime and no error.
QDateTime em(const char* texto) {
    return QDateTime::fromString(QString::fromLatin1(texto), QStringLiteral("yyyy-MM-dd HH:mm"));
}

// Turns moments back into the form em() reads, so expected lists can be written as text. Seconds
// are dropped and do not take part in the comparison.
QStringList textos(const std::vector<QDateTime>& momentos) {
    QStringList r;
    for (const QDateTime& m : momentos) r << m.toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    return r;
}

// One moment a day at `hora`, from `de` to `ate` (ISO dates), every `passo` days.
std::vector<QDateTime> diarias(const char* de, const char* ate, const char* hora = "10:00", int passo = 1) {
    std::vector<QDateTime> r;
    const QDate fim = QDate::fromString(QString::fromLatin1(ate), Qt::ISODate);
    // The last date is included only if the steps land on it: every ten days from 1 May reaches 20
    // June exactly.
    for (QDate d = QDate::fromString(QString::fromLatin1(de), Qt::ISODate); d <= fim; d = d.addDays(passo))
        r.emplace_back(d, QTime::fromString(QString::fromLatin1(hora), QStringLiteral("HH:mm")));
    return r;
}

// The 15th exists in every month, so adding months never moves the day. 24 months from July 2024
// end in June 2026.
std::vector<QDateTime> mensais(int ano, int mes, int quantos) {
    std::vector<QDateTime> r;
    for (int i = 0; i < quantos; ++i) r.emplace_back(QDate(ano, mes, 15).addMonths(i), QTime(9, 0));
    return r;
}

// The builders above give the oldest first, while the retention answers with the newest first. The
// vector is taken by value, so the caller's own is not reversed.
std::vector<QDateTime> mais_nova_primeiro(std::vector<QDateTime> v) {
    std::reverse(v.begin(), v.end());
    return v;
}

// Pages past the first made garbage: the file still opens, its tables do not read.
void danificar(const QString& caminho) {
    // The ASSERT macros return only from this helper and not from the test that called it; the
    // failure is still recorded.
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    // Guarantees that the write below has a positive length.
    ASSERT_GT(f.size(), 4 * 4096);
    f.seek(2 * 4096);
    // Starts 8192 bytes in and stops 4096 before the end, so the length does not change. For a
    // file of 20480 bytes it overwrites bytes 8192 to 16383.
    f.write(QByteArray(static_cast<int>(f.size()) - 3 * 4096, '\x5a'));
}

// Replaces whatever the file held. The folder must already exist, and the data is flushed when the
// QFile closes at the end of the function.
void gravar(const QString& caminho, const QByteArray& bytes) {
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Opens its own read-only connection, so it can count in a copy, or in the main file while the
// fixture's store is closed. The table name is joined into the text because SQL cannot bind a
// table name as a parameter.
qint64 contar_em(const QString& caminho, const char* tabela) {
    db::Conexao c(caminho, db::Conexao::Modo::leitura);
    return c.escalar(QStringLiteral("SELECT count(*) FROM ") + QString::fromLatin1(tabela)).toLongLong();
}

TEST(NomeCopia, FormaExataDoNomeDeUmaCopia) {
    // Only the file name of the path enters the copy's name, and the seconds do too: 10:30 plus 5
    // seconds gives 103005.
    EXPECT_EQ(nome_copia_seguranca(QStringLiteral("/dados/financeiro_maria.db"), em("2026-06-20 10:30").addSecs(5)),
              QStringLiteral("financeiro_maria.db.20260620_103005.db"));
    // The reverse direction: the name must match from its first to its last character, and its
    // digits must form a real date and time. Hour 25, a seven-digit date, a dash for the
    // underscore, anything before or after the form, and a longer file name that merely begins
    // alike are all turned down.
    const struct {
        const char* nome;
        const char* arquivo;
        const char* esperado;  // empty: not a copy of that file
    } casos[] = {
        {"financeiro_maria.db.20260620_103005.db", "financeiro_maria.db", "2026-06-20 10:30"},
        {"financeiro_maria.db.20261231_235959.db", "/x/financeiro_maria.db", "2026-12-31 23:59"},
        {"financeiro_maria.db.20260230_103005.db", "financeiro_maria.db", ""},  // 30 February
        {"financeiro_maria.db.20260620_250000.db", "financeiro_maria.db", ""},
        {"financeiro_maria.db.2026062_103005.db", "financeiro_maria.db", ""},
        {"financeiro_maria.db.20260620-103005.db", "financeiro_maria.db", ""},
        {"financeiro_maria.db.20260620_103005.db.parcial", "financeiro_maria.db", ""},
        {"financeiro_maria.db.backup_20260620_103005", "financeiro_maria.db", ""},
        {"financeiro_mariana.db.20260620_103005.db", "financeiro_maria.db", ""},
        {"financeiro_maria.db.x.20260620_103005.db", "financeiro_maria.db", ""},
        {"xfinanceiro_maria.db.20260620_103005.db", "financeiro_maria.db", ""},
    };
    for (const auto& caso : casos) {
        const auto m = momento_da_copia(QString::fromLatin1(caso.nome), QString::fromLatin1(caso.arquivo));
        if (*caso.esperado == '\0') {
            EXPECT_FALSE(m) << caso.nome;
        } else {
            // Fatal, because the next line dereferences the result.
            ASSERT_TRUE(m) << caso.nome;
            EXPECT_EQ(m->toString(QStringLiteral("yyyy-MM-dd HH:mm")), QString::fromLatin1(caso.esperado)) << caso.nome;
        }
    }
}

TEST(RetencaoCopias, SeteDiasQuatroSemanasDozeMeses) {
    std::vector<QDateTime> todo_dia = diarias("2026-01-01", "2026-06-20");
    todo_dia.push_back(em("2026-06-20 18:00"));  // the day's copy on closing
    // Gives six moments: 1, 11, 21 and 31 May, 10 and 20 June.
    std::vector<QDateTime> lacunas = diarias("2026-05-01", "2026-06-20", "10:00", 10);
    // The result is the union of three rules, so one copy can serve several of them. In the daily
    // case the seven latest days are 14 to 20 June; the four latest weeks end in 20, 14 and 7 June
    // and 31 May, which adds only two copies; the months then add the last day of January to
    // April. Days are counted by copies present and not by the calendar, so six copies ten days
    // apart all stay.
    const struct {
        const char* nome;
        std::vector<QDateTime> momentos;
        QStringList esperados;
    } casos[] = {
        {"nenhuma", {}, {}},
        {"uma", {em("2026-06-20 10:00")}, {"2026-06-20 10:00"}},
        {"várias num dia anterior: só a última dele; do último dia, todas",
         {em("2026-06-19 08:00"), em("2026-06-20 18:00"), em("2026-06-19 12:00"), em("2026-06-20 08:00")},
         {"2026-06-20 18:00", "2026-06-20 08:00", "2026-06-19 12:00"}},
        {"todo dia por seis meses",
         todo_dia,
         {"2026-06-20 18:00", "2026-06-20 10:00", "2026-06-19 10:00", "2026-06-18 10:00", "2026-06-17 10:00", "2026-06-16 10:00",
          "2026-06-15 10:00", "2026-06-14 10:00",  // seven days
          "2026-06-07 10:00", "2026-05-31 10:00",  // the last day of two more weeks (Sunday)
          "2026-04-30 10:00", "2026-03-31 10:00", "2026-02-28 10:00", "2026-01-31 10:00"}},  // months
        {"uma por mês por dois anos: as doze últimas", mensais(2024, 7, 24),
         textos(mais_nova_primeiro(mensais(2025, 7, 12)))},
        {"a cada dez dias: sete dias com cópia, mesmo espaçados",
         lacunas,
         {"2026-06-20 10:00", "2026-06-10 10:00", "2026-05-31 10:00", "2026-05-21 10:00", "2026-05-11 10:00",
          "2026-05-01 10:00"}},
        {"a mesma cópia duas vezes conta uma", {em("2026-06-20 10:00"), em("2026-06-20 10:00")}, {"2026-06-20 10:00"}},
    };
    // The answer comes newest first whatever the order of the input, as the unsorted case with
    // several copies in a day shows.
    for (const auto& caso : casos) EXPECT_EQ(textos(copias_mantidas(caso.momentos)), caso.esperados) << caso.nome;
}

class CopiasSeguranca : public BancoTeste {
protected:
    void SetUp() override {
        // The base has to run first, since it provides the store that the following lines write
        // to.
        BancoTeste::SetUp();
        // A fatal failure inside the base's SetUp only returns from that function, so without this
        // line the code would go on to use a store that may not exist.
        if (HasFatalFailure()) return;
        b().adicionar_saldo(QStringLiteral("Ana"), QStringLiteral("Nubank"), QStringLiteral("Banco"), 100);
        b().adicionar_saldo(QStringLiteral("Ana"), QStringLiteral("Inter"), QStringLiteral("Banco"), 50);
        DadosDespesa d;
        d.nome = QStringLiteral("Luz");
        d.categoria = QStringLiteral("Casa");
        d.total = 120;
        d.venc = QStringLiteral("2026-06-25");
        // Equal expenses are separate rows, unlike accounts, so this leaves three of them. The
        // tests count on three expenses and two accounts.
        for (int i = 0; i < 3; ++i) b().adicionar_despesa(d);
    }
    // Only builds the path. A test that writes files there by hand must first have the folder
    // created, by mkpath or by a first copy.
    QString copias() const { return QDir(pasta()).filePath(QStringLiteral("backups")); }
    // Sorted by name, so whole lists can be compared. For copies of one file this is also the
    // order in time, since the date and time are written with fixed width.
    QStringList arquivos_das_copias() const {
        return QDir(copias()).entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    }
};

TEST_F(CopiasSeguranca, CopiaPrivadaListadaComContagens) {
    const QString copia = copia_automatica(caminho(), momento_padrao(), copias());
    EXPECT_EQ(QFileInfo(copia).fileName(), QStringLiteral("financeiro_teste.db.20260620_103000.db"));
    // Masks out the owner's bits and requires that nothing is left: neither the group nor others
    // may read or write a copy of someone's finances.
    EXPECT_EQ(QFileInfo(copia).permissions() &
                  (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup | QFileDevice::WriteOther),
              QFileDevice::Permissions());
    // A second copy in the same second takes the next one: a copy never replaces another.
    const QString outra = copiar_para_seguranca(caminho(), momento_padrao(), true, copias());
    EXPECT_EQ(QFileInfo(outra).fileName(), QStringLiteral("financeiro_teste.db.20260620_103001.db"));

    const std::vector<CopiaSeguranca> lista = listar_copias(caminho(), copias());
    ASSERT_EQ(lista.size(), 2u);
    EXPECT_EQ(lista[0].caminho, outra);  // newest first
    // Index 1 is the first copy made, because the second carries a time one second later.
    EXPECT_FALSE(lista[1].danificada) << lista[1].motivo.toStdString();
    EXPECT_EQ(lista[1].despesas, 3);
    EXPECT_EQ(lista[1].contas, 2);
    EXPECT_EQ(lista[1].tamanho, QFileInfo(copia).size());
    EXPECT_EQ(lista[1].momento, momento_padrao());
}

TEST_F(CopiasSeguranca, CopiaQueNaoServeListadaComoDanificadaENaoRestaurada) {
    // Three days before the fixed moment, 17 June, which is later than the bad copies of 11 to 14
    // June made below.
    const QString boa = copia_automatica(caminho(), momento_padrao().addDays(-3), copias());
    // The placeholder is the last digit of the day, so each argument gives a well-formed copy name
    // that the listing will accept; only the contents are wrong.
    const QString nome = QDir(copias()).filePath(QStringLiteral("financeiro_teste.db.2026061%1_100000.db"));
    gravar(nome.arg(1), "isto não é um banco de dados");
    gravar(nome.arg(2), QByteArray());
    {
        // A readable database that lacks the expected tables. The inner block closes the
        // connection before the listing opens the file.
        db::Conexao outra(nome.arg(3));
        outra.executar(QStringLiteral("CREATE TABLE x (a)"));
    }
    // Starts as a real copy and is then overwritten inside, so it fails in its contents and not at
    // its start.
    ASSERT_TRUE(QFile::copy(boa, nome.arg(4)));
    danificar(nome.arg(4));

    const std::vector<CopiaSeguranca> lista = listar_copias(caminho(), copias());
    // Bad copies are listed and marked, not hidden, so the count is one good and four bad.
    ASSERT_EQ(lista.size(), 5u);
    ASSERT_TRUE(copia_boa_mais_recente(lista));
    EXPECT_EQ(copia_boa_mais_recente(lista)->caminho, boa);
    for (const CopiaSeguranca& c : lista) {
        if (c.caminho == boa) continue;
        EXPECT_TRUE(c.danificada) << c.caminho.toStdString();
        EXPECT_FALSE(c.motivo.isEmpty()) << c.caminho.toStdString();
        try {
            // The restore checks the copy by itself; a caller who ignores the listing's mark is
            // still refused.
            restaurar_copia(c.caminho, caminho(), momento_padrao(), copias());
            ADD_FAILURE() << "restaurou " << c.caminho.toStdString();
        } catch (const Erro& e) {
            EXPECT_TRUE(e.mensagem().endsWith(QStringLiteral("está danificada e não pode ser restaurada.")))
                << e.mensagem().toStdString();
        }
    }
    EXPECT_EQ(arquivos_das_copias().size(), 5) << "refusing a restore keeps no copy of the current file";
    // The refusals came before the current file was touched.
    EXPECT_EQ(contar(QStringLiteral("despesas")), 3);
}

TEST_F(CopiasSeguranca, VerificacaoDoArquivo) {
    using E = VerificacaoArquivo::Estado;
    const QString lixo = QDir(pasta()).filePath(QStringLiteral("lixo.db"));
    // Large enough not to count as empty, but not a database.
    gravar(lixo, QByteArray(8192, 'x'));
    const QString vazio = QDir(pasta()).filePath(QStringLiteral("vazio.db"));
    gravar(vazio, QByteArray());
    const QString danificado = QDir(pasta()).filePath(QStringLiteral("danificado.db"));
    // Copied from the live file so that only the overwritten bytes separate it from the good case.
    ASSERT_TRUE(QFile::copy(caminho(), danificado));
    danificar(danificado);
    // Empty and absent have their own states, apart from damaged. A folder exists but cannot be
    // read as a file, so it counts as damaged and not as absent.
    const struct {
        const char* nome;
        QString caminho;
        E esperado;
    } casos[] = {
        {"bom", caminho(), E::bom},
        {"vazio", vazio, E::vazio},
        {"ausente", QDir(pasta()).filePath(QStringLiteral("nada.db")), E::ausente},
        {"não é banco", lixo, E::danificado},
        {"páginas estragadas", danificado, E::danificado},
        {"uma pasta", pasta(), E::danificado},
    };
    for (const auto& caso : casos) EXPECT_EQ(verificar_arquivo(caso.caminho).estado, caso.esperado) << caso.nome;
}

TEST_F(CopiasSeguranca, ArquivoDanificadoNaoOcupaOLugarDeUmaCopiaBoa) {
    const QString boa = copia_automatica(caminho(), momento_padrao().addDays(-1), copias());
    // Closes the store before its file is overwritten underneath it.
    banco.reset();
    danificar(caminho());
    try {
        // Aimed at a moment of its own, one day after the good copy, so the refusal comes from the
        // damage and not from a name already taken.
        copia_automatica(caminho(), momento_padrao(), copias());
        ADD_FAILURE() << "copiou um arquivo danificado";
    } catch (const Erro& e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("O arquivo financeiro_teste.db está danificado; a cópia de segurança "
                                               "não foi feita para não ocupar o lugar de uma cópia boa."));
    }
    // Exactly the earlier copy is left, with no partial file beside it.
    EXPECT_EQ(arquivos_das_copias(), QStringList{QFileInfo(boa).fileName()});
}

TEST_F(CopiasSeguranca, RestaurarGuardaAntesOArquivoAtual) {
    const QString copia = copia_automatica(caminho(), momento_padrao().addDays(-1), copias());
    // Added after the copy, so the two states differ: three accounts in the current file, two in
    // the copy.
    b().adicionar_saldo(QStringLiteral("Bia"), QStringLiteral("Itaú"), QStringLiteral("Banco"), 10);
    ASSERT_EQ(contar(QStringLiteral("saldos")), 3);

    // The window's store stays open on the file while the copy goes back.
    const QString guardada = restaurar_copia(copia, caminho(), momento_padrao(), copias());
    EXPECT_EQ(QFileInfo(guardada).fileName(), QStringLiteral("financeiro_teste.db.20260620_103000.db"));
    // The kept file holds the state from just before the restore, so the restore itself can be
    // undone.
    EXPECT_EQ(contar_em(guardada, "saldos"), 3);
    // Read through the store that was open all along: it must see the restored two accounts
    // without being reopened.
    EXPECT_EQ(contar(QStringLiteral("saldos")), 2);
    reabrir();
    EXPECT_EQ(contar(QStringLiteral("saldos")), 2);
    EXPECT_EQ(contar(QStringLiteral("despesas")), 3);
    // Restoring reads the copy and does not move it, so it can be used again.
    EXPECT_TRUE(QFileInfo::exists(copia));
}

TEST_F(CopiasSeguranca, RestaurarSobreArquivoQueNemAbreGuardaOsBytesDele) {
    const QString copia = copia_automatica(caminho(), momento_padrao().addDays(-1), copias());
    banco.reset();
    // Not a database, so an automatic copy would refuse it as damaged. The restore must still keep
    // it, because these bytes are all that is left of the current file.
    const QByteArray restos(5000, 'r');
    gravar(caminho(), restos);
    const QString guardada = restaurar_copia(copia, caminho(), momento_padrao(), copias());
    QFile f(guardada);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Compared byte for byte: the file is kept as it was, not rebuilt through the database.
    EXPECT_EQ(f.readAll(), restos);
    // Counted through a separate connection, since the fixture's store was closed above.
    EXPECT_EQ(contar_em(caminho(), "despesas"), 3);
}

TEST_F(CopiasSeguranca, RetencaoSoApagaCopiasDestaFormaNestaPasta) {
    ASSERT_TRUE(QDir().mkpath(copias()));
    // Names close to a copy's but not in its exact form: another suffix, another finance file, an
    // unfinished copy and an unrelated file. The retention has to leave them all, however old
    // their dates.
    const QStringList alheios = {
        QStringLiteral("financeiro_teste.db.backup_20250101_100000"),
        QStringLiteral("financeiro_outra.db.20250101_100000.db"),
        QStringLiteral("financeiro_teste.db.20250101_100000.db.parcial"),
        QStringLiteral("notas.txt"),
    };
    for (const QString& a : alheios) gravar(QDir(copias()).filePath(a), "x");
    // Twenty copies, one a month from January 2024 to August 2025.
    for (const QDateTime& m : mensais(2024, 1, 20)) copiar_para_seguranca(caminho(), m, true, copias());
    // A perfect copy name with an old date, but in the parent folder, so only its place protects
    // it.
    const QString fora = QDir(pasta()).filePath(QStringLiteral("financeiro_teste.db.20200101_100000.db"));
    gravar(fora, "x");

    const QStringList removidos = aplicar_retencao(caminho(), copias());
    // The twelve latest months stay, September 2024 to August 2025, so 20 - 12 = 8 are removed.
    EXPECT_EQ(removidos.size(), 8);
    QStringList esperados = alheios;
    for (const QDateTime& m : mensais(2024, 9, 12)) esperados << nome_copia_seguranca(caminho(), m);
    // The folder listing comes back sorted by name, so the expected names must be sorted as well.
    esperados.sort();
    EXPECT_EQ(arquivos_das_copias(), esperados);
    EXPECT_TRUE(QFileInfo::exists(fora));
}

TEST_F(CopiasSeguranca, PastaSomenteLeituraRecusaComFraseENadaSePerde) {
    // Made while the folder can still be written, so there is something to lose and something to
    // restore from.
    const QString boa = copia_automatica(caminho(), momento_padrao().addDays(-1), copias());
    // Blocks writing to the folder for as long as this object is in scope. Where that has no
    // effect the copy would succeed, so the test is skipped instead of failing.
    SemGravacao trava(copias());
    if (!trava.ok()) GTEST_SKIP() << "sem como impedir a gravação nesta máquina";
    try {
        copia_automatica(caminho(), momento_padrao(), copias());
        ADD_FAILURE() << "gravou numa pasta somente leitura";
    } catch (const Erro& e) {
        EXPECT_TRUE(e.mensagem().startsWith(QStringLiteral("Não consegui gravar a cópia de segurança em ")))
            << e.mensagem().toStdString();
    }
    EXPECT_EQ(arquivos_das_copias(), QStringList{QFileInfo(boa).fileName()});
    // Nor does a restore go ahead without its copy of the current file.
    EXPECT_THROW(restaurar_copia(boa, caminho(), momento_padrao(), copias()), Erro);
    // The restore stopped before touching the current file, although the copy it was given is
    // good.
    EXPECT_EQ(contar(QStringLiteral("despesas")), 3);
}

// A disk that fills up in the middle of the copy: the file-size limit makes
// every write past it fail, as a full disk does.
TEST_F(CopiasSeguranca, DiscoCheioNoMeioDaCopiaNaoDeixaNada) {
    ASSERT_TRUE(QDir().mkpath(copias()));
    rlimit anterior{};
    // The limit belongs to the whole process, so the old value is saved here and put back below
    // for the tests that follow.
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &anterior), 0);
    // Going past the limit raises SIGXFSZ, which by default ends the process. Ignoring it turns
    // the event into a failed write that the code can report.
    const auto sinal_anterior = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limite = anterior;
    // Only the soft limit is lowered; the hard one stays, so the process is allowed to raise it
    // again. 8192 bytes let the copy begin but not finish.
    limite.rlim_cur = 8192;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limite), 0);
    // Kept outside the try so that every check waits until the limit is lifted; otherwise the
    // limit would also apply to files written while reporting.
    QString mensagem;
    try {
        copia_automatica(caminho(), momento_padrao(), copias());
    } catch (const Erro& e) {
        mensagem = e.mensagem();
    }
    setrlimit(RLIMIT_FSIZE, &anterior);
    std::signal(SIGXFSZ, sinal_anterior);
    EXPECT_TRUE(mensagem.startsWith(QStringLiteral("Não consegui gravar a cópia de segurança em ")))
        << mensagem.toStdString();
    EXPECT_TRUE(mensagem.contains(QStringLiteral("cheio"))) << mensagem.toStdString();
    // The part already written has to be removed, not left as an unfinished file.
    EXPECT_TRUE(arquivos_das_copias().isEmpty()) << arquivos_das_copias().join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(contar(QStringLiteral("despesas")), 3);
}

TEST_F(CopiasSeguranca, GravacaoDoBancoAvisaACadaConfirmacao) {
    // Atomic, so the callback may count from whichever thread reports the commit.
    std::atomic<int> avisos{0};
    b().ao_gravar([&] { ++avisos; });
    b().adicionar_saldo(QStringLiteral("Bia"), QStringLiteral("Itaú"), QStringLiteral("Banco"), 10);
    const int depois_de_uma = avisos;
    // At least one, since an operation may commit more than once; the later checks compare with
    // this number and not with 1.
    EXPECT_GE(depois_de_uma, 1);
    b().listar_saldos();
    EXPECT_EQ(avisos, depois_de_uma) << "a read commits nothing";
    // Has a total but no name, which is enough for the expense to be refused.
    DadosDespesa sem_nome;
    sem_nome.total = 10;
    EXPECT_THROW(b().adicionar_despesa(sem_nome), Erro);
    EXPECT_EQ(avisos, depois_de_uma) << "a refused operation commits nothing";
    // An empty function removes the callback. It holds a reference to a local counter, so it
    // should not outlive this test.
    b().ao_gravar({});
    b().adicionar_saldo(QStringLiteral("Cris"), QStringLiteral("Itaú"), QStringLiteral("Banco"), 10);
    EXPECT_EQ(avisos, depois_de_uma);
}

TEST(FilaCopias, TarefasNaOrdemEmOutraLinha) {
    // On the heap: the sanitizer forgets what a freed block held, not what
    // an earlier test's frame left on the same stack address.
    auto fila_propria = std::make_unique<FilaCopias>();
    FilaCopias& fila = *fila_propria;
    // A plain vector with no lock, filled from the queue's thread. This works only because the
    // tasks run one at a time and the test does not read it until the wait is over.
    std::vector<int> ordem;
    const auto principal = std::this_thread::get_id();
    std::atomic<bool> fora_da_principal{true};
    // Each task captures its own number by value; by reference, a task that ran late would see a
    // changed counter.
    for (int i = 0; i < 20; ++i)
        fila.enfileirar([&, i] {
            if (std::this_thread::get_id() == principal) fora_da_principal = false;
            ordem.push_back(i);
        });
    // Blocks until the queued tasks have finished. Without it the comparison would race with tasks
    // still adding numbers.
    fila.aguardar();
    std::vector<int> esperada(20);
    for (int i = 0; i < 20; ++i) esperada[i] = i;
    // The numbers 0 to 19 in order show that no task was lost, repeated or overtaken by another.
    EXPECT_EQ(ordem, esperada);
    EXPECT_TRUE(fora_da_principal);
}

}  // namespace
}  // namespace ourivel::teste
