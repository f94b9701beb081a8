/*
 * Defines the named store operations that a test can run on a folder, and prepares the files each
 * of them needs. An operation pairs a preparation, which fills the folder, with a body that opens
 * the files, calls `pronto` and then does the work. Reading and checking that should not count as
 * work happens before that call. The large demonstration file is built once per process and copied
 * into each folder. Operations are found by name through operacao(), which also knows a
 * deliberately split transfer that the main list leaves out.
 */
#include "operacoes.h"

#include "auth/auth_manager.h"
#include "common/erro.h"
#include "common/relogio.h"
#include "common/sqlite.h"
#include "common/valores.h"
#include "demo/dados_demo.h"
#include "importacao/arquivos_sinteticos.h"
#include "importadores/nubank_csv.h"
#include "local/caminhos.h"
#include "pacote/pacote_conta.h"
#include "planilha_ourivel/planilha_sintetica.h"
#include "reports/reimportacao_planilha.h"
#include "store/acesso_direto.h"
#include "store/banco.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cmath>
#include <map>

namespace ourivel::confiabilidade {

namespace {

QString em(const QString& pasta, const QString& nome) {
    return pasta + u'/' + nome;
}

// QFile::copy refuses to overwrite, so the target is removed first. The result of the removal is
// not needed: a target that is still there makes the copy fail, and that throws.
void copiar(const QString& de, const QString& para) {
    QFile::remove(para);
    if (!QFile::copy(de, para)) throw Erro(QStringLiteral("Não consegui copiar %1 para %2.").arg(de, para));
}

// A household's finance file after some years of use, made once per process
// and copied into each operation's folder: accounts, cards, a few thousand
// expenses with instalment series, formulas, a ledger and investment lots.
const QString& arquivo_demo() {
    // The folder must outlive each copy made from it, so it is static and goes away when the
    // process ends. It is declared before the path because the path is built inside it.
    static QTemporaryDir pasta;
    static const QString caminho = [] {
        const QString c = pasta.filePath(FINANCEIRO);
        {
            // The block closes the store before the file is opened again and later copied. A copy
            // takes just this one file, so nothing may still be pending in an open connection.
            Banco banco(c);
            banco.usuario_atual = QStringLiteral("Ana");
            ParametrosDemo p;
            p.despesas = 4000;
            p.contas = 40;
            p.formulas = 20;
            p.cartoes = 6;
            p.anos = 2;
            p.investimentos = 60;
            preencher_dados_demo(banco, p);
        }
        // A second opening settles what the first one of a day writes.
        Banco{c};
        return c;
    }();
    return caminho;
}

void preparar_demo(const QString& pasta) {
    copiar(arquivo_demo(), em(pasta, FINANCEIRO));
}

// Runs `corpo` on the folder's finance store, opened before `pronto`.
std::function<void(const QString&, const std::function<void()>&)> no_banco(std::function<void(Banco&)> corpo) {
    // The body is captured by value, because the returned function is kept in the static list long
    // after no_banco has returned. The store closes when the call ends, after the body.
    return [corpo](const QString& pasta, const std::function<void()>& pronto) {
        Banco banco(em(pasta, FINANCEIRO));
        banco.usuario_atual = QStringLiteral("Bruno");
        pronto();
        corpo(banco);
    };
}

// Takes whichever card the store lists first. Throwing on an empty list stops the run with a clear
// sentence instead of reading past the end.
QString primeiro_cartao(Banco& b) {
    const std::vector<db::Linha> cartoes = b.listar_cartoes();
    if (cartoes.empty()) throw Erro(QStringLiteral("O arquivo de demonstração não tem cartões."));
    return cartoes.front().texto(QStringLiteral("nome"));
}

// A single store call has to record the purchase and its 12 instalments, so a partly written
// series would be visible afterwards.
void parcelamento(Banco& b) {
    DadosDespesa d;
    d.nome = QStringLiteral("Geladeira Frost Free");
    d.categoria = QStringLiteral("Cartão");
    d.total = 3600;
    d.venc = QStringLiteral("2026-07-10");
    d.cartao = primeiro_cartao(b);
    d.parcelas = 12;
    b.adicionar_despesa_parcelada_cartao(d);
}

// The two accounts of the file with the largest balances, so the amount moved
// is always there.
std::pair<QString, QString> duas_contas(Banco& b) {
    // The list is a copy, so sorting it leaves the store's order alone. The largest balance comes
    // first and is used as the origin of transfers.
    std::vector<db::Linha> contas = b.listar_saldos();
    std::sort(contas.begin(), contas.end(), [](const db::Linha& x, const db::Linha& y) {
        return x.real(QStringLiteral("valor")) > y.real(QStringLiteral("valor"));
    });
    if (contas.size() < 2) throw Erro(QStringLiteral("O arquivo de demonstração tem menos de duas contas."));
    return {contas[0].texto(QStringLiteral("nome")), contas[1].texto(QStringLiteral("nome"))};
}

void transferencia(Banco& b) {
    const auto [origem, destino] = duas_contas(b);
    b.transferir_saldo(origem, destino, 250.75, QStringLiteral("Acerto do mês"));
}

// The same transfer as two commits: the debit alone, then the credit with its
// ledger entry. A kill between them leaves money taken from one account and
// never given to the other, with no entry explaining it. (somar_saldo refuses a
// negative amount, so the debit is a plain statement.)
void transferencia_em_dois_commits(Banco& b) {
    const auto [origem, destino] = duas_contas(b);
    // Goes around the store's own methods to the bare connection, because the two halves have to
    // be committed separately.
    db::Conexao& c = AcessoDiretoBanco::conexao(b);
    const QString sql = QStringLiteral("UPDATE saldos SET valor = valor + ? WHERE nome = ?");
    {
        // The inner block ends the first transaction before the second begins on the same
        // connection. From its commit until the last one, the file lacks 250.75 in total.
        db::Transacao t(c);
        c.executar(sql, {-250.75, origem});
        t.confirmar();
    }
    db::Transacao t(c);
    c.executar(sql, {250.75, destino});
    // Recorded while the second transaction is open, so the credit and its ledger entry are
    // committed together and only the debit stands apart.
    b.registrar_movimentacao(QStringLiteral("Transferência entre contas"),
                             QStringLiteral("Transferência de ") + origem + QStringLiteral(" para ") + destino, 250.75,
                             origem, destino, QString(), QStringLiteral("Acerto do mês"));
    t.confirmar();
}

// Gathers the ids of up to 400 pending expenses and hands them over in one call, so the change of
// the whole batch is the unit under test, not 400 separate changes.
void status_em_lote(Banco& b) {
    std::vector<qint64> ids;
    for (const db::Linha& d : b.listar_despesas())
        if (d.texto(QStringLiteral("status")) == QLatin1String("Pendente") && ids.size() < 400)
            ids.push_back(d.inteiro(QStringLiteral("id")));
    b.definir_status_varias(ids, QStringLiteral("Pago no Dinheiro"));
}

void exclusao(Banco& b) {
    // A row near the start, so that most of the table moves down by one.
    const qint64 n =
        AcessoDiretoBanco::conexao(b).escalar(QStringLiteral("SELECT count(*) FROM despesas")).toLongLong();
    // Integer division picks the row: with 4,000 expenses, 4000 / 3 gives 1333. The number is used
    // directly as the id, which relies on ids that run from 1 without gaps.
    b.excluir_despesa(n / 3);
}

void resgate_fifo(Banco& b) {
    // The position with the most lots, so the redemption walks several.
    std::map<QString, std::pair<int, qint64>> posicoes;
    for (const db::Linha& l : b.listar_investimentos()) {
        // Lots of one position share this key: the type without accents or case, the ticker in
        // capitals, and the name only when there is no ticker. Type "Ação" with ticker "abcd3"
        // gives "acao|ABCD3|", whatever the lot is called.
        const QString chave =
            normalizar_texto_busca(l.texto(QStringLiteral("tipo"))) + u'|' +
            l.texto(QStringLiteral("ticker")).toUpper() + u'|' +
            (l.texto(QStringLiteral("ticker")).isEmpty() ? l.texto(QStringLiteral("nome")) : QString());
        auto& p = posicoes[chave];
        // A new entry starts at zero, so the first lot listed gives its id to the position and
        // later lots only raise the count.
        if (p.first++ == 0) p.second = l.inteiro(QStringLiteral("id"));
    }
    qint64 base = 0;
    int lotes = 0;
    // The strict comparison keeps the first position in key order when two have the same number of
    // lots, so the choice is the same in each run on the same file.
    for (const auto& [chave, p] : posicoes)
        if (p.first > lotes) std::tie(lotes, base) = p;
    // With a single lot the redemption would not pass from one lot to the next, which is what this
    // operation is there to exercise.
    if (lotes < 2) throw Erro(QStringLiteral("O arquivo de demonstração não tem posição com vários lotes."));
    const EstimativaResgate e = b.estimar_resgate_investimento_fifo(base, 1.0);
    // Asks for 70% of the net amount available, cut down to whole centavos. For 1234.56 that is
    // 864.192, then 86419 centavos, then 864.19. Rounding down keeps the request from exceeding
    // the share.
    const double liquido = std::floor(e.disponivel_liquido * 0.7 * 100) / 100;
    b.resgatar_investimento_fifo(base, liquido, 0, duas_contas(b).first, QStringLiteral("Resgate parcial"));
}

// Puts one account in the users file beforehand, so the operation adds to existing data and damage
// to the earlier account can be noticed.
void preparar_usuarios(const QString& pasta) {
    AuthManager auth(em(pasta, USUARIOS));
    auth.criar_conta_com_pessoas(QStringLiteral("Casa da Praia"),
                                 {{QStringLiteral("Rita"), QStringLiteral("rita1234"), QStringLiteral("rita1234")}});
}

// The users file is opened before the signal. The account and its three people are then created by
// one call, which should leave all of them or none.
void criacao_de_conta(const QString& pasta, const std::function<void()>& pronto) {
    AuthManager auth(em(pasta, USUARIOS));
    pronto();
    auth.criar_conta_com_pessoas(QStringLiteral("Família Teste"),
                                 {{QStringLiteral("Papai"), QStringLiteral("papai123"), QStringLiteral("papai123")},
                                  {QStringLiteral("Mamãe"), QStringLiteral("mamae123"), QStringLiteral("mamae123")},
                                  {QStringLiteral("Júlia"), QStringLiteral("julia123"), QStringLiteral("julia123")}});
}

// A finance file of the first versions: no type, holder or bank on the
// accounts, no instalment or audit columns, statuses in the old words, and
// enough rows that the migration's rewrites take a while.
void preparar_arquivo_antigo(const QString& pasta) {
    // Uses a bare connection, because opening this file with Banco is the very operation that the
    // migration case runs later.
    db::Conexao c(em(pasta, FINANCEIRO));
    c.executar_script(QStringLiteral(
        "CREATE TABLE saldos (id INTEGER PRIMARY KEY AUTOINCREMENT, nome TEXT UNIQUE NOT NULL, valor REAL DEFAULT 0);"
        "CREATE TABLE despesas (id INTEGER PRIMARY KEY AUTOINCREMENT, nome TEXT, categoria TEXT, "
        "valor_total REAL, valor_pago REAL DEFAULT 0, vencimento TEXT, status TEXT, prioridade TEXT, "
        "juros_dia REAL DEFAULT 0, cartao_nome TEXT);"
        "CREATE TABLE cartoes (id INTEGER PRIMARY KEY AUTOINCREMENT, nome TEXT UNIQUE, limite_total REAL, "
        "juros_mes REAL, fechamento TEXT, vencimento TEXT);"
        "CREATE TABLE historico (data TEXT PRIMARY KEY, saldo_total REAL, divida_total REAL, "
        "situacao_liquida REAL);"
        "CREATE TABLE movimentacoes (id INTEGER PRIMARY KEY AUTOINCREMENT, tipo TEXT, descricao TEXT, "
        "valor REAL, origem TEXT, destino TEXT, referencia TEXT, data_movimento TEXT, criado_em TEXT, "
        "observacao TEXT);"
        "INSERT INTO saldos (nome, valor) VALUES ('Nubank', 1520.35), ('Caixa', 20.5), ('Itaú', 980);"
        "INSERT INTO cartoes (nome, limite_total, juros_mes, fechamento, vencimento) "
        "VALUES ('Nubank Roxinho', 5000, 14, '3', '10');"
        "INSERT INTO historico VALUES ('2020-01-01', 1, 2, -1);"));
    // The statuses repeat every 7 rows and the card rows every 4. The two cycles share no factor,
    // so each status occurs both with and without a card.
    static const char* const status[] = {"Paga", "Quitada", "Parcial", "Atrasada", "", "Pendente", "Não vou pagar"};
    // One transaction holds the 8,000 inserts; without it SQLite would commit each row on its own,
    // which is far slower.
    db::Transacao t(c);
    db::Comando inserir =
        c.preparar(QStringLiteral("INSERT INTO despesas (nome, categoria, valor_total, valor_pago, vencimento, status, "
                                  "prioridade, cartao_nome) VALUES (?, ?, ?, ?, ?, ?, 'Média', ?)"));
    // Year and month follow the row number: row 13 gives 20 + 1 and 1 + 1, so "2021-02-15". The
    // years run from 2020 to 2025.
    for (int i = 0; i < 8000; ++i) {
        // SQLite accepts new values on a statement that has already run only after it is reset, so
        // this has to come before the binding.
        inserir.reiniciar();
        inserir.vincular_todos(
            {QStringLiteral("Conta %1").arg(i), i % 4 == 0 ? QStringLiteral("Cartão") : "Boleto", 10.0 + i % 500, 0.0,
             QStringLiteral("20%1-%2-15").arg(20 + i % 6).arg(1 + i % 12, 2, 10, QLatin1Char('0')),
             QString::fromUtf8(status[i % 7]), i % 4 == 0 ? QStringLiteral("Nubank Roxinho") : QString()});
        inserir.executar();
    }
    t.confirmar();
}

// A 10,000-line card invoice as the import screen hands it over: every record
// new, on the file's first card. One in five lines is an instalment, so the
// recording also projects and reconciles thousands of instalments.
const QString FATURA = QStringLiteral("Nubank_2026-07-08.csv");

void preparar_importacao(const QString& pasta) {
    preparar_demo(pasta);
    // The file object closes the invoice when the function returns, so a later reader finds it
    // complete on disk.
    QFile f(em(pasta, FATURA));
    if (!f.open(QIODevice::WriteOnly) || f.write(sinteticos::fatura_nubank(10000)) < 0)
        throw Erro(QStringLiteral("Não consegui escrever a fatura de teste."));
}

// Shared by the import and by the preparation of its undoing, so both work on the same records.
// The card is set here on each record, from the store that will receive them.
std::vector<importadores::Lancamento> lancamentos_da_fatura(Banco& b, const QString& pasta) {
    std::vector<importadores::Lancamento> l = importadores::nubank_csv::importar(em(pasta, FATURA)).lancamentos;
    const QString cartao = primeiro_cartao(b);
    for (importadores::Lancamento& x : l) x.cartao_nome = cartao;
    return l;
}

void importacao(const QString& pasta, const std::function<void()>& pronto) {
    Banco banco(em(pasta, FINANCEIRO));
    banco.usuario_atual = QStringLiteral("Bruno");
    // Reading the invoice's 10,000 lines comes before the signal, so what follows `pronto` is the
    // recording alone.
    const std::vector<importadores::Lancamento> l = lancamentos_da_fatura(banco, pasta);
    pronto();
    banco.gravar_importacao(l, importadores::nubank_csv::FONTE, FATURA);
}

// Carries the import through to the end, so the operation starts from a finished import and has
// only to take it back.
void preparar_desfazer(const QString& pasta) {
    preparar_importacao(pasta);
    Banco banco(em(pasta, FINANCEIRO));
    banco.usuario_atual = QStringLiteral("Bruno");
    banco.gravar_importacao(lancamentos_da_fatura(banco, pasta), importadores::nubank_csv::FONTE, FATURA);
}

void desfazer_importacao(Banco& b) {
    // Asks for a single entry and takes the first one listed, which is expected to be the import
    // made by the preparation.
    const std::vector<db::Linha> h = b.listar_importacoes(1);
    if (h.empty()) throw Erro(QStringLiteral("O arquivo de teste não tem importação."));
    b.desfazer_importacao(h.front().inteiro(QStringLiteral("id")));
}

// A workbook of another installation: new accounts, 3,000 expenses on cards
// made for them and on bills, lots and movements.
const QString PLANILHA = QStringLiteral("outra_instalacao.xlsx");

void preparar_planilha(const QString& pasta) {
    preparar_demo(pasta);
    std::vector<sintetico::AbaSintetica> abas = sintetico::planilha_de_exemplo();
    // Only the expenses sheet is swapped for a large one. The other sheets of the example stay, so
    // the merge still has accounts, lots and movements to bring in.
    for (sintetico::AbaSintetica& a : abas)
        if (a.nome == QLatin1String("Despesas")) a = sintetico::despesas_sinteticas(3000);
    if (!sintetico::escrever_planilha(em(pasta, PLANILHA), abas))
        throw Erro(QStringLiteral("Não consegui escrever a planilha de teste."));
}

void mescla_planilha(const QString& pasta, const std::function<void()>& pronto) {
    Banco banco(em(pasta, FINANCEIRO));
    banco.usuario_atual = QStringLiteral("Bruno");
    // The analysis only has to be ready before the signal; the merge is then written from it,
    // against the same open store.
    const AnalisePlanilhaOurivel analise = analisar_planilha_ourivel(banco, em(pasta, PLANILHA));
    pronto();
    gravar_planilha_ourivel(banco, analise, {});
}

// An account of this computer replaced by its package from another one: the
// package holds the finance file after a transfer and three people; here the
// file is from before it and one person was removed since.
const QString CONTA_PACOTE = QStringLiteral("familia silva");
const QString SENHA_PACOTE = QStringLiteral("silva123");
const QString PACOTE = QStringLiteral("familia_silva.zip");
const QString DADOS = QStringLiteral("AppData/Ourivel/");

QString financeiro_do_pacote() {
    // Takes just the file name from the full path, so the result is relative to the test folder
    // and does not depend on where the application paths point at that moment.
    return DADOS + QFileInfo(caminho_banco_usuario(CONTA_PACOTE)).fileName();
}

// The order makes the difference between package and computer: demo file, transfer, export, then
// the untouched demo file again and one person removed. Exporting later would give a package equal
// to what it is meant to replace.
void preparar_pacote(const QString& pasta) {
    // Must come first, because the users file and the account's own file are located through the
    // paths set here.
    preparar_processo(pasta);
    criar_pastas_app();
    AuthManager auth(caminho_usuarios_db());
    const RegistroAcesso r = auth.criar_conta_com_pessoas(
        CONTA_PACOTE, {{QStringLiteral("Marta"), SENHA_PACOTE, SENHA_PACOTE},
                       {QStringLiteral("Jorge"), QStringLiteral("jorge123"), QStringLiteral("jorge123")},
                       {QStringLiteral("Lúcia"), QStringLiteral("lucia123"), QStringLiteral("lucia123")}});
    copiar(arquivo_demo(), r.db_path);
    {
        // The block closes the store after the transfer, so the export and the second copy find
        // the file with no open connection from here.
        Banco b(r.db_path);
        b.usuario_atual = QStringLiteral("Marta");
        transferencia(b);
    }
    exportar_conta(auth, r.conta_id, em(pasta, PACOTE));
    copiar(arquivo_demo(), r.db_path);
    auth.remover_acesso(auth.listar_acessos(r.conta_id).back().inteiro(QStringLiteral("id")));
}

void restauracao_pacote(const QString& pasta, const std::function<void()>& pronto) {
    // The path comes from the process and not from the `pasta` argument, so preparar_processo must
    // already have run here with the same folder.
    AuthManager auth(caminho_usuarios_db());
    PacoteConta pacote(em(pasta, PACOTE));
    pronto();
    importar_conta(auth, pacote, RegistroAcesso{}, SENHA_PACOTE);
}

void migracao(const QString& pasta, const std::function<void()>& pronto) {
    // Signalled before the opening, unlike the other operations, because opening the old file is
    // itself the work: the constructor brings it up to date.
    pronto();
    Banco banco(em(pasta, FINANCEIRO));
}

}  // namespace

QDateTime momento() {
    return QDateTime(QDate(2026, 6, 20), QTime(10, 30, 0));
}

// Fixes the clock and moves the application's data into the test folder, both for the whole
// process. The variable has to be set before inicializar_caminhos, which derives the paths;
// otherwise they would point at the user's real data.
void preparar_processo(const QString& pasta) {
    relogio::fixar(momento());
    qputenv("APPDATA", (pasta + QStringLiteral("/AppData")).toUtf8());
    inicializar_caminhos();
}

// File paths are relative to the test folder. Bodies that need just an open store are wrapped by
// no_banco, while those with reading to do before the signal, or with other files to open, take
// the folder themselves. The list is built once and never changes, so pointers into it stay valid.
const std::vector<Operacao>& operacoes() {
    static const std::vector<Operacao> lista = {
        {QStringLiteral("parcelamento"), {FINANCEIRO}, false, false, preparar_demo, no_banco(parcelamento)},
        {QStringLiteral("transferencia"), {FINANCEIRO}, true, false, preparar_demo, no_banco(transferencia)},
        {QStringLiteral("status_em_lote"), {FINANCEIRO}, false, false, preparar_demo, no_banco(status_em_lote)},
        {QStringLiteral("exclusao"), {FINANCEIRO}, false, false, preparar_demo, no_banco(exclusao)},
        {QStringLiteral("resgate_fifo"), {FINANCEIRO}, true, false, preparar_demo, no_banco(resgate_fifo)},
        {QStringLiteral("criacao_de_conta"), {USUARIOS}, false, false, preparar_usuarios, criacao_de_conta},
        {QStringLiteral("migracao"), {FINANCEIRO}, false, true, preparar_arquivo_antigo, migracao},
        {QStringLiteral("importacao"), {FINANCEIRO}, false, false, preparar_importacao, importacao, 24},
        {QStringLiteral("desfazer_importacao"),
         {FINANCEIRO},
         false,
         false,
         preparar_desfazer,
         no_banco(desfazer_importacao),
         20},
        {QStringLiteral("mescla_planilha"), {FINANCEIRO}, false, false, preparar_planilha, mescla_planilha},
        {QStringLiteral("restauracao_pacote"),
         {DADOS + USUARIOS, financeiro_do_pacote()},
         true,
         false,
         preparar_pacote,
         restauracao_pacote},
    };
    return lista;
}

// Kept out of operacoes(), so a run over the whole list does not include an operation that is
// split on purpose. It has to be asked for by name.
const Operacao& operacao_em_dois_commits() {
    static const Operacao op = {
        QStringLiteral("transferencia_em_dois_commits"), {FINANCEIRO}, true, false, preparar_demo,
        no_banco(transferencia_em_dois_commits)};
    return op;
}

// Matches the exact name and gives null for an unknown one, which the caller must check. The
// result points to static data and must not be deleted.
const Operacao* operacao(const QString& nome) {
    for (const Operacao& o : operacoes())
        if (o.nome == nome) return &o;
    if (nome == operacao_em_dois_commits().nome) return &operacao_em_dois_commits();
    return nullptr;
}

}  // namespace ourivel::confiabilidade
