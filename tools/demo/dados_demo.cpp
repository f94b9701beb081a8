/*
 * Fills a store with invented household and company finances, then counts what the store holds.
 * One GeradorDemo does the work inside a single transaction: accounts come first, because cards,
 * payments, expenses and investments refer to them by name, and formulas come after the expenses
 * whose ids they need. Expenses are planned in memory, sorted by entry time and then split between
 * direct INSERTs and the store's own operations. The random choices share one Sorteio, so adding,
 * removing or moving a draw changes what follows it.
 */
#include "demo/dados_demo.h"

#include "common/datas.h"
#include "common/erro.h"
#include "common/relogio.h"
#include "common/sqlite.h"
#include "common/valores.h"
#include "market/tesouro.h"
#include "store/acesso_direto.h"
#include "store/banco.h"

#include <QDate>
#include <QSet>
#include <QTime>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace ourivel {

namespace {

// Becomes the store's current user while the demo is written if no user is set, and so is recorded
// as the author of the rows inserted here.
const QString PESSOA_PADRAO = QStringLiteral("Ana");

// ---- vocabulary of the demo ----

const char* const PESSOAS[] = {"Ana",      "Bruno",    "Carla",    "Daniel",       "Eduarda", "Felipe",
                               "Gabriela", "Henrique", "Isabela",  "João",         "Larissa", "Marcos",
                               "Natália",  "Otávio",   "Patrícia", "Rafael",       "Sofia",   "Thiago",
                               "Vanessa",  "Wagner",   "Família",  "Família Souza"};
// Accounts of these holders get the type "Empresa", which is what later steers company bills and
// receipts to them.
const char* const EMPRESAS[] = {"Empresa X", "Empresa Y", "Padaria Pão Dourado", "Oficina Silva & Filhos",
                                "Studio Bella Estética"};
// One surname is used for each level of planejar_contas, joined to the first names, when the
// accounts asked for outnumber the plain names.
const char* const SOBRENOMES[] = {"Silva",   "Santos", "Oliveira", "Souza",   "Lima",
                                  "Pereira", "Costa",  "Ferreira", "Almeida", "Ribeiro"};
const char* const BANCOS[] = {"Nubank",          "Inter",     "Itaú",         "Bradesco",         "Caixa",
                              "Banco do Brasil", "Santander", "C6 Bank",      "Sicredi",          "Sicoob",
                              "BTG Pactual",     "PicPay",    "Mercado Pago", "XP Investimentos", "Banrisul"};
// Wallets and brokers are often filed as "Outros" rather than as a bank.
const char* const BANCOS_OUTROS[] = {"PicPay", "Mercado Pago", "XP Investimentos"};

// A bill that arrives every month.
struct ModeloMensal {
    const char* nome;
    const char* categoria;
    // For a fixed bill this is the range of its amount at the start. For the others it is the
    // range of a middle value, around which each month moves between 75% and 130%, so single
    // months may leave the range.
    double minimo, maximo;
    bool fixo;  // same amount every month, adjusted once a year
    // Drawn once for the whole chain: either all its months are marked as recurring or none is.
    double chance_recorrente;
    const char* prioridade;
    bool cobra_juros;  // boletos with late interest
    // Asks for a company account; conta_para falls back to a personal one when there is none.
    bool empresa;
};

// Each row has the same chance of being drawn, and the draw depends on the number of rows, so
// adding one changes the data a given seed produces. The same holds for the other template tables.
const ModeloMensal MENSAIS[] = {
    {"Conta de luz Enel", "Luz", 90, 480, false, 0.2, "Média", true, false},
    {"Conta de luz CEMIG", "Luz", 80, 420, false, 0.2, "Média", true, false},
    {"Conta de luz Light", "Luz", 95, 520, false, 0.2, "Média", true, false},
    {"Conta de luz Copel", "Luz", 70, 380, false, 0.2, "Média", true, false},
    {"Conta de água Sabesp", "Água", 45, 230, false, 0.2, "Média", true, false},
    {"Conta de água Cedae", "Água", 50, 260, false, 0.2, "Média", true, false},
    {"Conta de água Copasa", "Água", 40, 210, false, 0.2, "Média", true, false},
    {"Internet Vivo Fibra", "Internet", 99.9, 159.9, true, 0.7, "Média", false, false},
    {"Internet Claro", "Internet", 89.9, 149.9, true, 0.7, "Média", false, false},
    {"Internet TIM Live", "Internet", 79.9, 129.9, true, 0.7, "Média", false, false},
    {"Celular Vivo", "Telefone", 49.99, 119.99, true, 0.7, "Média", false, false},
    {"Celular Claro", "Telefone", 44.99, 109.99, true, 0.7, "Média", false, false},
    {"Telefone fixo Oi", "Telefone", 39.9, 69.9, true, 0.6, "Baixa", false, false},
    {"Aluguel", "Boleto", 1200, 4800, true, 0.8, "Alta", true, false},
    {"Condomínio", "Boleto", 380, 1400, true, 0.8, "Alta", true, false},
    {"Plano de saúde Unimed", "Boleto", 380, 1600, true, 0.8, "Alta", false, false},
    {"Plano de saúde Amil", "Boleto", 420, 1800, true, 0.8, "Alta", false, false},
    {"Mensalidade escolar", "Boleto", 900, 2800, true, 0.7, "Alta", true, false},
    {"Academia Smart Fit", "Boleto", 109.9, 149.9, true, 0.7, "Baixa", false, false},
    {"Curso de inglês", "Boleto", 290, 520, true, 0.6, "Média", false, false},
    {"Seguro do carro", "Boleto", 150, 420, true, 0.6, "Média", false, false},
    {"Gás Ultragaz", "Diversos", 95, 140, false, 0.0, "Média", false, false},
    {"Diarista", "Diversos", 600, 1200, true, 0.5, "Média", false, false},
    {"INSS - GPS autônomo", "INSS", 155.32, 166.98, true, 0.7, "Alta", true, false},
    {"INSS - contribuição facultativa", "INSS", 242.0, 303.6, true, 0.7, "Alta", true, false},
    {"DAS Simples Nacional", "Imposto PJ", 350, 4200, false, 0.0, "Alta", true, true},
    {"DAS MEI", "Imposto PJ", 71.6, 76.6, true, 0.7, "Alta", true, true},
    {"Honorários do contador", "Boleto", 450, 1500, true, 0.7, "Média", false, true},
    {"Aluguel sala comercial", "Boleto", 1500, 6500, true, 0.8, "Alta", true, true},
    {"Energia da loja", "Luz", 300, 1800, false, 0.1, "Alta", true, true},
    {"Internet e telefone da empresa", "Internet", 199.9, 399.9, true, 0.7, "Média", false, true},
    {"Parcela do consórcio", "Empréstimo", 450, 1500, true, 0.6, "Média", true, false},
};

// A purchase, tax or loan paid in instalments. `nome` may hold %1 for the year.
struct ModeloParcelado {
    const char* nome;
    const char* categoria;
    // Bounds of the number of instalments drawn; the result is cut further when fewer rows are
    // left to plan.
    int min_parcelas, max_parcelas;
    // The range of the whole purchase, not of one instalment.
    double minimo, maximo;
    int mes;  // fixed first month (yearly taxes), 0 for any
    int dia;  // fixed due day, 0 for any
    const char* prioridade;
    bool empresa;
};

// The yearly taxes give both a month and a day, which are needed together to build their first
// date; the other rows give neither.
const ModeloParcelado PARCELADOS[] = {
    {"IPTU %1", "IPTU", 10, 10, 800, 6000, 2, 10, "Alta", false},
    {"IPVA %1 - Onix", "IPVA", 3, 3, 1800, 3200, 1, 20, "Alta", false},
    {"IPVA %1 - HB20", "IPVA", 3, 3, 1600, 3000, 1, 20, "Alta", false},
    {"IPVA %1 - Corolla", "IPVA", 3, 3, 3500, 6200, 1, 20, "Alta", false},
    {"IPVA %1 - Moto CG 160", "IPVA", 3, 3, 300, 700, 1, 20, "Alta", false},
    {"Empréstimo consignado Caixa", "Empréstimo", 12, 48, 3000, 30000, 0, 0, "Alta", false},
    {"Empréstimo pessoal Nubank", "Empréstimo", 6, 24, 1000, 12000, 0, 0, "Alta", false},
    {"Financiamento do carro", "Empréstimo", 24, 48, 25000, 80000, 0, 0, "Alta", false},
    {"Capital de giro Bradesco", "Empréstimo", 12, 36, 10000, 90000, 0, 0, "Alta", true},
    {"Geladeira Brastemp", "Diversos", 6, 12, 2500, 5500, 0, 0, "Média", false},
    {"Notebook Dell", "Diversos", 5, 12, 3000, 7000, 0, 0, "Média", false},
    {"Televisão Samsung", "Diversos", 5, 10, 1800, 4500, 0, 0, "Baixa", false},
    {"Sofá retrátil", "Diversos", 4, 10, 1500, 4200, 0, 0, "Baixa", false},
    {"Passagens aéreas", "Diversos", 3, 10, 900, 6000, 0, 0, "Média", false},
    {"Aparelho celular", "Telefone", 10, 12, 1500, 6500, 0, 0, "Média", false},
    {"Reforma da cozinha", "Boleto", 4, 12, 5000, 25000, 0, 0, "Média", false},
    {"Curso de especialização", "Boleto", 6, 18, 3000, 15000, 0, 0, "Média", false},
    {"Parcelamento do Simples Nacional", "Imposto PJ", 12, 24, 3000, 40000, 0, 0, "Urgente", true},
    {"Parcelamento de INSS em atraso", "INSS", 6, 24, 1200, 9000, 0, 0, "Alta", false},
};

// Everyday spending entered one by one.
struct ModeloAvulso {
    // These templates also serve card purchases, which take the name, amount and priority but
    // replace the category with "Cartão".
    const char* nome;
    const char* categoria;
    double minimo, maximo;
    const char* prioridade;
    bool empresa;
};

const ModeloAvulso AVULSAS[] = {
    {"Mercado", "Diversos", 80, 900, "Média", false},
    {"Mercado Carrefour", "Diversos", 120, 1100, "Média", false},
    {"Mercado Assaí", "Diversos", 150, 1400, "Média", false},
    {"Feira", "Diversos", 40, 180, "Baixa", false},
    {"Padaria", "Diversos", 15, 90, "Baixa", false},
    {"Farmácia Drogasil", "Diversos", 25, 320, "Média", false},
    {"Farmácia Pague Menos", "Diversos", 20, 280, "Média", false},
    {"Combustível Posto Ipiranga", "Diversos", 120, 400, "Média", false},
    {"Restaurante", "Diversos", 60, 380, "Baixa", false},
    {"Presente de aniversário", "Diversos", 60, 400, "Baixa", false},
    {"Consulta médica", "Diversos", 250, 650, "Alta", false},
    {"Veterinário", "Diversos", 120, 800, "Média", false},
    {"Material escolar", "Diversos", 150, 900, "Média", false},
    {"Manutenção do ar-condicionado", "Diversos", 180, 600, "Baixa", false},
    {"Dentista", "Boleto", 180, 1200, "Média", false},
    {"Conserto do carro", "Boleto", 300, 3500, "Alta", false},
    {"Boleto Mercado Livre", "Boleto", 60, 900, "Média", false},
    {"Seguro residencial", "Boleto", 300, 1100, "Média", false},
    {"Multa de trânsito", "Boleto", 88.38, 293.47, "Alta", false},
    {"Recarga de celular", "Telefone", 20, 50, "Baixa", false},
    {"Licenciamento do veículo", "IPVA", 160, 200, "Alta", false},
    {"Taxa de lixo", "IPTU", 80, 350, "Média", false},
    {"Guia complementar INSS", "INSS", 80, 600, "Alta", false},
    {"DARF IRPJ", "Imposto PJ", 500, 9000, "Alta", true},
    {"Material de escritório", "Diversos", 90, 900, "Baixa", true},
    {"Fornecedor - boleto", "Boleto", 400, 12000, "Alta", true},
};

// An expense whose amount follows the balances. %1 is the expense's own account.
struct ModeloFormula {
    const char* nome;
    const char* categoria;
    // Numbers are written the Brazilian way, with a point for thousands and a comma for decimals:
    // 1.200,00 is one thousand two hundred.
    const char* formula;
    bool empresa;
    bool usa_poupanca;  // needs the holder-less "Poupança" account
};

// The percent signs that close the formulas have no digit after them, so QString::arg replaces
// only the %1 marker. The rows with conta('nubank'), saldo or poupanca read the same balances
// whichever account the expense is on.
const ModeloFormula COM_FORMULA[] = {
    {"Reserva de emergência", "Diversos", "=conta('%1')*10%", false, false},
    {"Previdência privada", "Boleto", "=conta('%1')*5%", false, false},
    {"Dízimo", "Diversos", "=conta('%1')*10%", false, false},
    {"DAS sobre o faturamento", "Imposto PJ", "=conta('%1')*6%", true, false},
    {"Imposto estimado do mês", "Imposto PJ", "=(conta('%1')-100)*2%", true, false},
    {"Honorários do contador", "Boleto", "=1.200,00+conta('%1')*0,5%", true, false},
    {"Contribuição INSS 11%", "INSS", "=1.518,00*11%", false, false},
    {"Taxa de administração", "Boleto", "=saldo*0,02%", false, false},
    {"Investimento mensal", "Diversos", "=conta('nubank')*15%", false, false},
    {"Guardar na poupança", "Diversos", "=poupanca*2%", false, true},
};

const double TAXAS_JUROS_DIA[] = {0.033, 0.05, 0.1, 0.2};
// Days from 1 to 28 and the 31st keep their place every month, as the
// recurrence rule moves them.
const int DIAS_VENCIMENTO[] = {1, 5, 7, 10, 12, 15, 20, 25, 28, 31};
// None is above 28, so the day exists in each month and going back month by month keeps it.
const int DIAS_CREDITO[] = {5, 10, 15, 20, 28};
// Invoice due days; the closing day is a week earlier, as the banks set them.
const int DIAS_FATURA[] = {1, 5, 7, 10, 12, 15, 17, 20, 25, 28};
const double JUROS_ROTATIVO[] = {9.9, 12.5, 14.9, 16.2};
const double JUROS_PARCELADO[] = {2.49, 2.99, 3.49};

// Listed assets of the demo portfolio: 50 symbols and a typical unit price.
struct AtivoDemo {
    const char* tipo;
    const char* ticker;
    // The middle of the price range: a lot is bought at between 70% and 130% of it.
    double preco;
};
const AtivoDemo ATIVOS[] = {
    {"FII", "MXRF11", 10.2},         {"FII", "HGLG11", 158},          {"FII", "KNRI11", 138},
    {"FII", "XPML11", 104},          {"FII", "VISC11", 102},          {"FII", "BTLG11", 99},
    {"FII", "HGRU11", 123},          {"FII", "KNCR11", 101},          {"FII", "VGIR11", 9.6},
    {"FII", "CPTS11", 7.8},          {"FII", "HSML11", 84},           {"FII", "RBRF11", 7.1},
    {"Ação BR", "PETR4", 37.5},      {"Ação BR", "VALE3", 61},        {"Ação BR", "ITUB4", 34},
    {"Ação BR", "BBDC4", 14.2},      {"Ação BR", "BBAS3", 27.5},      {"Ação BR", "WEGE3", 52},
    {"Ação BR", "ABEV3", 12.8},      {"Ação BR", "B3SA3", 12.1},      {"Ação BR", "RENT3", 41},
    {"Ação BR", "SUZB3", 55},        {"Ação BR", "PRIO3", 44},        {"Ação BR", "ELET3", 40},
    {"Ação BR", "GGBR4", 17.5},      {"Ação BR", "LREN3", 15.9},      {"ETF", "IVVB11", 340},
    {"ETF", "BOVA11", 128},          {"ETF", "SMAL11", 98},           {"ETF", "HASH11", 52},
    {"ETF", "GOLD11", 14.5},         {"ETF", "DIVO11", 95},           {"BDR", "AAPL34", 60},
    {"BDR", "M1TA34", 85},           {"BDR", "MSFT34", 90},           {"BDR", "AMZO34", 55},
    {"BDR", "TSLA34", 70},           {"BDR", "GOGL34", 48},           {"BDR", "NVDC34", 120},
    {"Ação exterior", "AAPL", 1150}, {"Ação exterior", "MSFT", 2300}, {"Ação exterior", "NVDA", 760},
    {"Ação exterior", "TSLA", 1400}, {"Ação exterior", "META", 3100}, {"Ação exterior", "AMZN", 1050},
    {"Ação exterior", "GOOGL", 950}, {"Cripto", "BTC", 340000},       {"Cripto", "ETH", 14000},
    {"Cripto", "SOL", 800},          {"Cripto", "BNB", 3400},
};
// Fixed income: (type, name, maturity, yield kind, yield).
struct RendaFixaDemo {
    const char* tipo;
    const char* nome;
    const char* vencimento;
    const char* rentabilidade;
    // Read together with the yield kind: 110 beside "% do CDI" is a share of that rate, 13.2
    // beside "% ao ano" is a yearly rate.
    double taxa;
};
// The maturities of the Treasury rows are the same days that criar_investimentos puts in the price
// cache, written there as day/month/year. A title changed here needs the same change there.
const RendaFixaDemo RENDA_FIXA[] = {
    {"CDB", "CDB Banco Inter", "2027-08-16", "% do CDI", 100},
    {"CDB", "CDB Nubank", "2028-01-10", "% do CDI", 102},
    {"CDB", "CDB C6 Bank", "2027-03-01", "% do CDI", 110},
    {"CDB", "CDB BTG Pactual", "2029-06-01", "% ao ano", 13.2},
    {"CDB", "CDB XP", "2026-12-01", "% do CDI", 0},
    {"Tesouro Selic / Pós-fixado", "Tesouro Selic 2029", "2029-03-01", "", 0.08},
    {"Tesouro Selic / Pós-fixado", "Tesouro Selic 2031", "2031-03-01", "", 0.1},
    {"Tesouro Prefixado / Pré-fixado", "Tesouro Prefixado 2029", "2029-01-01", "", 13.1},
    {"Tesouro Prefixado / Pré-fixado", "Tesouro Prefixado 2033", "2033-01-01", "", 13.4},
    {"Tesouro IPCA+ / Híbrido", "Tesouro IPCA+ 2035", "2035-05-15", "", 7.1},
    {"Tesouro IPCA+ / Híbrido", "Tesouro IPCA+ 2045", "2045-05-15", "", 6.9},
};

// Takes the array by reference, so the length is known when compiling and a plain pointer is
// refused.
template <class T, size_t N>
constexpr size_t tamanho(const T (&)[N]) {
    return N;
}

QString u(const char* texto) {
    return QString::fromUtf8(texto);
}

double arredondar_centavos(double valor) {
    return std::nearbyint(valor * 100.0) / 100.0;
}

// Every draw of the demo. The mappings of the generator's 32-bit output are our
// own, so one `semente` gives the same data with any standard library.
class Sorteio {
public:
    explicit Sorteio(std::uint32_t semente) : m_gerador(semente) {}

    // Divides a 32-bit number by 2 to the 32nd, which gives a value from 0 up to but not including
    // 1. Therefore chance(0) is never true and chance(1) is always true, yet both use up a draw.
    double fracao() { return m_gerador() / 4294967296.0; }
    bool chance(double p) { return fracao() < p; }
    // The remainder keeps the result below n. n must not be zero, so a list has to be known to
    // have items before one is picked from it.
    size_t indice(size_t n) { return static_cast<size_t>(m_gerador() % static_cast<std::uint32_t>(n)); }
    // Both ends can come out: inteiro(7, 22) has 16 possible results, 7 plus an index from 0 to
    // 15. The maximum must not be below the minimum.
    int inteiro(int minimo, int maximo) {
        return minimo + static_cast<int>(indice(static_cast<size_t>(maximo - minimo + 1)));
    }
    double real(double minimo, double maximo) { return minimo + (maximo - minimo) * fracao(); }
    double centavos(double minimo, double maximo) { return arredondar_centavos(real(minimo, maximo)); }
    // Balances spread over orders of magnitude, as real ones do.
    double centavos_log(double minimo, double maximo) {
        // Draws evenly between the logarithms and turns the result back. Between 100 and 45000
        // half the draws fall below about 2121, the square root of their product, where an even
        // draw would put half above 22550. The minimum must be above zero.
        return arredondar_centavos(std::exp(real(std::log(minimo), std::log(maximo))));
    }

    template <class T, size_t N>
    const T& um_de(const T (&lista)[N]) {
        // The result refers to the item inside the list and is good only while the list stays as
        // it is.
        return lista[indice(N)];
    }
    template <class T>
    const T& um_de(const std::vector<T>& lista) {
        return lista[indice(lista.size())];
    }
    template <class T>
    void embaralhar(std::vector<T>& lista) {
        // Swaps each place, from the last down to the second, with a random one at or before it.
        // std::shuffle would leave the choice of places to the library, and the order could differ
        // between them.
        for (size_t i = lista.size(); i > 1; --i) std::swap(lista[i - 1], lista[indice(i)]);
    }

    // The shape of a series key: lowercase hexadecimal characters.
    QString hexadecimal(int tamanho) {
        static const char DIGITOS[] = "0123456789abcdef";
        QString texto;
        for (int i = 0; i < tamanho; ++i) texto += QLatin1Char(DIGITOS[indice(16)]);
        return texto;
    }

private:
    // The C++ standard fixes the numbers this generator gives for a seed, which its distributions
    // do not have; hence the mappings written out above.
    std::mt19937 m_gerador;
};

// What the plan asks for, before the store has named it. The bank is empty for physical cash, and
// the holder is empty for the savings account.
struct ContaPlanejada {
    QString titular;
    QString banco;
    QString tipo;
    double valor = 0;
};

// An account as the store named it.
struct ContaDemo {
    // The key by which cards, expenses, ledger rows and the store's operations refer to the
    // account.
    QString nome;
    QString titular;
    QString tipo;
    // A copy of the balance. movimentar_contas keeps it in step with the transfers and withdrawals
    // it makes, since the next amounts are drawn from it.
    double valor = 0;
};

// A card as the store named it.
struct CartaoDemo {
    QString nome;
    QString fechamento;
    QString vencimento;
    size_t conta;  // index into m_contas
};

// One row of the despesas table in the making. The defaults describe a single, unpaid expense with
// no instalments, so the planning methods fill in only what differs.
struct LinhaDespesa {
    QString nome;
    QString categoria;
    double total = 0;
    double pago = 0;
    QString vencimento;
    QString status;
    QString prioridade;
    double juros_dia = 0;
    int permanente = 0;
    QString data_pagamento;  // empty: not paid
    int parcelado = 0;
    int parcelas_total = 1;
    int parcela_atual = 1;
    // Shared by the instalments of one purchase and empty for a single expense; resumir counts the
    // distinct values to get the number of series.
    QString grupo;
    // Left empty for a card purchase, which is tied to its card instead.
    QString conta;
    QString quem_pagou;
    QString cartao;         // empty: not a card purchase
    QString confirmado_em;  // empty: no OK mark
    QString criado_em;
    QString atualizado_em;
    // Empty when the amount is fixed. Otherwise the amount is a placeholder until aplicar_formulas
    // has run.
    QString formula;
};

// One thing the user entered at one moment: a single expense or a whole series.
struct Lancamento {
    // Never empty: sorting and choosing the entries read the first row without checking.
    std::vector<LinhaDespesa> linhas;
    QString nome_base;  // series only
    double total = 0;   // series only
    bool serie = false;
    // Decides which of the two writing methods takes the entry. Each skips what the other takes,
    // so that no entry is written twice or left out.
    bool pela_loja = false;
};

// The payment and confirmation dates are stored as NULL when missing, not as an empty text.
QVariant texto_ou_nulo(const QString& texto) {
    return texto.isEmpty() ? QVariant() : QVariant(texto);
}

QString maior(const QString& a, const QString& b) {
    return a < b ? b : a;
}  // ISO texts sort by time

bool status_aberto(const QString& status) {
    return !status_encerrado(status);
}

// Runs before anything is written. At least one account is needed because conta_para ends by
// picking from the list, and formulas may not outnumber expenses because they are counted among
// them.
void validar(const ParametrosDemo& p) {
    if (p.despesas < 0 || p.despesas > 2000000)
        throw Erro(QStringLiteral("O número de despesas precisa estar entre 0 e 2.000.000."));
    if (p.contas < 1 || p.contas > 100000)
        throw Erro(QStringLiteral("O número de contas precisa estar entre 1 e 100.000."));
    if (p.formulas < 0 || p.formulas > p.despesas)
        throw Erro(QStringLiteral("O número de fórmulas precisa estar entre 0 e o número de despesas."));
    if (p.anos < 1 || p.anos > 50) throw Erro(QStringLiteral("O número de anos precisa estar entre 1 e 50."));
    if (p.cartoes < 0 || p.cartoes > 1000)
        throw Erro(QStringLiteral("O número de cartões precisa estar entre 0 e 1.000."));
    if (p.investimentos < 0 || p.investimentos > 100000)
        throw Erro(QStringLiteral("O número de investimentos precisa estar entre 0 e 100.000."));
}

// The templates name categories by hand; one that left the vocabulary would make
// rows the expense dialog cannot show.
void conferir_categorias() {
    auto conferir = [](const char* categoria) {
        if (!TIPOS_DESPESA.contains(u(categoria)))
            throw Erro(QStringLiteral("Categoria de demonstração fora da lista: %1.").arg(u(categoria)));
    };
    // The four template tables are checked whole and not as they are drawn, so a wrong category
    // shows up with every seed and before the transaction starts.
    for (const auto& m : MENSAIS) conferir(m.categoria);
    for (const auto& m : PARCELADOS) conferir(m.categoria);
    for (const auto& m : AVULSAS) conferir(m.categoria);
    for (const auto& m : COM_FORMULA) conferir(m.categoria);
}

class GeradorDemo {
public:
    // Today, the start of the period and the present moment are read once, so that a run passing
    // midnight still works with one date. The fields are set in the order they are declared, and
    // m_inicio is computed from m_hoje, so m_hoje must stay above it in the class.
    GeradorDemo(Banco& banco, const ParametrosDemo& p)
        : m_banco(banco),
          m_p(p),
          m_sorteio(p.semente),
          m_hoje(relogio::hoje()),
          m_inicio(m_hoje.addYears(-p.anos)),
          m_agora_iso(agora_iso()) {}

    // Returns how many expenses went through the store's own operations.
    int executar();

private:
    // accounts
    std::vector<ContaPlanejada> planejar_contas();
    void criar_contas();
    void criar_cartoes();
    void agendar_pagamentos();
    void movimentar_contas();
    // The reference points into m_contas, which grows only in criar_contas; a call before that has
    // finished could leave it dangling.
    const ContaDemo& conta_para(bool empresa, bool aceita_dinheiro = false);

    // expenses
    std::vector<Lancamento> planejar_despesas();
    // restantes is the number of rows still allowed for this kind of expense; the method takes off
    // what it has added.
    void gerar_mensal(std::vector<Lancamento>& saida, int& restantes);
    void gerar_parcelamento(std::vector<Lancamento>& saida, int& restantes);
    void gerar_avulsa(std::vector<Lancamento>& saida);
    int gerar_compra_cartao(std::vector<Lancamento>& saida, int restantes);
    void gerar_com_formula(std::vector<Lancamento>& saida);
    void definir_situacao(LinhaDespesa& linha, const QDate& vencimento, bool recorrente, const ContaDemo& conta);
    void escolher_amostra_da_loja(std::vector<Lancamento>& lancamentos);
    void gravar_em_massa(const std::vector<Lancamento>& lancamentos);
    void gravar_pela_loja(const std::vector<Lancamento>& lancamentos);
    void aplicar_formulas();
    void gravar_historico();
    void criar_investimentos();

    QString momento(const QDate& dia);

    Banco& m_banco;
    const ParametrosDemo m_p;
    Sorteio m_sorteio;
    const QDate m_hoje;
    const QDate m_inicio;
    const QString m_agora_iso;
    // Set by executar before the first step, because payers and authors are filled in from it.
    QString m_usuario;

    std::vector<ContaDemo> m_contas;
    // Each account's index goes into exactly one of these three lists. Those of type "Outros"
    // count as personal.
    std::vector<size_t> m_pessoais;  // indices into m_contas
    std::vector<size_t> m_empresas;
    std::vector<size_t> m_dinheiro;
    // Without that account the formula that reads its balance must not be chosen.
    bool m_tem_poupanca = false;
    int m_pela_loja = 0;
    std::vector<CartaoDemo> m_cartoes;
    QSet<std::pair<QString, QString>> m_fluxos;  // (monthly bill, account) already running

    // Formula of each expense written, by id, applied once all rows exist.
    std::vector<std::pair<qint64, QString>> m_formulas;
};

// A moment of that day in waking hours, never after now.
// Compared as ISO text: a local QDateTime would consult the time zone files on
// every call, which made this the slowest step of the whole fill.
QString GeradorDemo::momento(const QDate& dia) {
    const QTime hora(m_sorteio.inteiro(7, 22), m_sorteio.inteiro(0, 59), m_sorteio.inteiro(0, 59));
    const QString instante = data_para_iso(dia) + QLatin1Char('T') + hora.toString(QStringLiteral("HH:mm:ss"));
    // The earlier text wins, which works because both have the same fixed-width layout. If it is
    // 10:00 now, 18:30 drawn for today becomes 10:00, and any moment of a later day becomes now.
    return std::min(instante, m_agora_iso);
}

// ---- accounts ----

std::vector<ContaPlanejada> GeradorDemo::planejar_contas() {
    const QString dinheiro = TIPO_DINHEIRO_FISICO;
    // A few fixed accounts first, so that formulas and screenshots can name them.
    std::vector<ContaPlanejada> plano = {
        {u("Ana"), u("Nubank"), u("Banco"), 0},    {u("Bruno"), u("Inter"), u("Banco"), 0},
        {u("Família"), u("Caixa"), u("Banco"), 0}, {u("Empresa X"), u("Itaú"), u("Empresa"), 0},
        {u("Ana"), QString(), dinheiro, 0},        {QString(), u("Poupança"), u("Outros"), 0},
    };
    // Cuts the fixed list when fewer than six accounts are asked for: with two, "Nubank" of Ana
    // and "Inter" of Bruno remain. Taking the smaller size also keeps resize from adding blank
    // accounts.
    plano.resize(std::min(plano.size(), static_cast<size_t>(m_p.contas)));
    // Holds the titles already given, because the rest of the program here refers to an account by
    // its name and two alike could not be told apart.
    QSet<QString> usados;
    for (const ContaPlanejada& c : plano) usados.insert(texto_titulo_conta(c.titular, c.banco, c.tipo));

    // Then holders by bank, one level of surnames at a time, until there are enough.
    for (int nivel = 0; plano.size() < static_cast<size_t>(m_p.contas); ++nivel) {
        // Companies appear on the first level only. From the second on, each level repeats the
        // people with one surname.
        std::vector<std::pair<QString, bool>> titulares;  // holder, company
        if (nivel == 0) {
            for (const char* t : PESSOAS) titulares.emplace_back(u(t), false);
            for (const char* t : EMPRESAS) titulares.emplace_back(u(t), true);
        } else {
            // Level 1 takes the first surname and level 10 the last. Level 11 starts over with the
            // first and adds a number, as in "Ana Silva 2", so new names never run out and the
            // loop always ends.
            const QString sobrenome = u(SOBRENOMES[(nivel - 1) % tamanho(SOBRENOMES)]);
            const int volta = (nivel - 1) / static_cast<int>(tamanho(SOBRENOMES));
            for (const char* t : PESSOAS) {
                if (u(t).startsWith(u("Família"))) continue;
                QString titular = u(t) + QLatin1Char(' ') + sobrenome;
                if (volta > 0) titular += QStringLiteral(" %1").arg(volta + 1);
                titulares.emplace_back(titular, false);
            }
        }
        std::vector<ContaPlanejada> candidatos;
        for (const auto& [titular, empresa] : titulares) {
            for (const char* b : BANCOS) {
                // Compares the texts and not the pointers, since equal literals from two tables
                // need not share an address.
                const bool outros = std::any_of(std::begin(BANCOS_OUTROS), std::end(BANCOS_OUTROS),
                                                [&](const char* o) { return qstrcmp(o, b) == 0; });
                QString tipo = u("Banco");
                if (empresa)
                    tipo = u("Empresa");
                else if (outros && m_sorteio.chance(0.5))
                    tipo = u("Outros");
                candidatos.push_back({titular, u(b), tipo, 0});
            }
            // One cash account for each person, and none for companies.
            if (!empresa) candidatos.push_back({titular, QString(), dinheiro, 0});
        }
        // The first level alone has 427 candidates: 22 people with 15 banks and cash, and 5
        // companies with 15 banks. Shuffling before the cut spreads a smaller number over all of
        // them instead of giving the first person every bank.
        m_sorteio.embaralhar(candidatos);
        for (const ContaPlanejada& c : candidatos) {
            if (plano.size() >= static_cast<size_t>(m_p.contas)) break;
            const QString nome = texto_titulo_conta(c.titular, c.banco, c.tipo);
            if (usados.contains(nome)) continue;
            usados.insert(nome);
            plano.push_back(c);
        }
    }

    // Balances are drawn last, once the list is final, in ranges that suit cash, companies and the
    // others.
    for (ContaPlanejada& c : plano) {
        if (tipo_dinheiro_fisico(c.tipo))
            c.valor = m_sorteio.centavos_log(20, 1500);
        else if (c.tipo == u("Empresa"))
            c.valor = m_sorteio.centavos_log(2000, 95000);
        else
            c.valor = m_sorteio.centavos_log(100, 45000);
    }
    return plano;
}

void GeradorDemo::criar_contas() {
    for (const ContaPlanejada& c : planejar_contas()) m_banco.adicionar_saldo(c.titular, c.banco, c.tipo, c.valor);
    // Read back what the store made of them: the names are its own.
    for (const db::Linha& l : m_banco.listar_saldos()) {
        // The list includes any account the store had before, and those take part in the demo as
        // well.
        ContaDemo c{l.texto(QStringLiteral("nome")), l.texto(QStringLiteral("titular_nome")),
                    l.texto(QStringLiteral("tipo")), l.real(QStringLiteral("valor"))};
        // Taken before the account is added, so it is the index the account is about to get.
        const size_t i = m_contas.size();
        if (tipo_dinheiro_fisico(c.tipo))
            m_dinheiro.push_back(i);
        else if (c.tipo == u("Empresa"))
            m_empresas.push_back(i);
        else
            m_pessoais.push_back(i);
        // The name is compared in its normalized form, so that "Poupança" with its capital and
        // cedilla matches.
        if (normalizar_texto_busca(c.nome) == QStringLiteral("poupanca")) m_tem_poupanca = true;
        m_contas.push_back(c);
    }
}

// Small purchases go to cash 15% of the time. Otherwise a company account is tried if asked for,
// then a personal one, then any account at all, which covers a store with only cash or only
// companies. The list picked from is known to have items at each step.
const ContaDemo& GeradorDemo::conta_para(bool empresa, bool aceita_dinheiro) {
    if (aceita_dinheiro && !m_dinheiro.empty() && m_sorteio.chance(0.15)) return m_contas[m_sorteio.um_de(m_dinheiro)];
    if (empresa && !m_empresas.empty()) return m_contas[m_sorteio.um_de(m_empresas)];
    if (!m_pessoais.empty()) return m_contas[m_sorteio.um_de(m_pessoais)];
    return m_contas[m_sorteio.indice(m_contas.size())];
}

// Cards on personal and company accounts, "Ana - Nubank" first: a physical
// card, often a virtual one beside it and now and then a second holder's card,
// all sharing the account's limit and invoice days. The later cards of an
// account are added without a limit and take the account's.
void GeradorDemo::criar_cartoes() {
    // Without cards not a draw is made, so such a file matches one made before cards existed.
    if (m_p.cartoes == 0) return;
    // Cash accounts are left out because they hold no cards. If there is nothing else, the loop
    // below does not run and no card is made.
    std::vector<size_t> contas = m_pessoais;
    contas.insert(contas.end(), m_empresas.begin(), m_empresas.end());
    m_sorteio.embaralhar(contas);
    const auto ana =
        std::find_if(contas.begin(), contas.end(), [&](size_t i) { return m_contas[i].nome == u("Ana - Nubank"); });
    // Brings that account to the front and moves the ones before it back by one place, so the rest
    // keeps its shuffled order.
    if (ana != contas.end()) std::rotate(contas.begin(), ana, ana + 1);

    int restantes = m_p.cartoes;
    for (size_t k = 0; restantes > 0 && !contas.empty(); ++k) {
        // The remainder starts again at the first account when there are more cards than one round
        // of accounts can take.
        const ContaDemo& conta = m_contas[contas[k % contas.size()]];
        const int vencimento = m_sorteio.um_de(DIAS_FATURA);
        // A due day of 10 closes on the 3rd. A due day of 5 would give -2, so 21 is added instead
        // and the invoice closes on the 26th of the month before. Over all the days in the table
        // the closing day stays between 3 and 28.
        const int fechamento = vencimento > 7 ? vencimento - 7 : vencimento + 21;
        // A round amount in hundreds, from 1500 to 40000.
        const double limite = std::nearbyint(m_sorteio.real(15, 400)) * 100;
        const double juros = m_sorteio.um_de(JUROS_ROTATIVO);
        const double parcelado = m_sorteio.um_de(JUROS_PARCELADO);
        QStringList tipos = {u("Físico")};
        // Each extra card is added only while the number asked for allows it. With one card left
        // neither condition holds and neither draw is made, so the count ends at exactly zero.
        if (restantes >= 2 && m_sorteio.chance(0.5)) tipos.append(u("Virtual"));
        if (tipos.size() < restantes && m_sorteio.chance(0.15)) tipos.append(u("Físico"));
        for (qsizetype t = 0; t < tipos.size(); ++t) {
            // Filled up with zeros to four digits: 42 becomes "0042".
            const QString digitos = QStringLiteral("%1").arg(m_sorteio.inteiro(0, 9999), 4, 10, QLatin1Char('0'));
            m_banco.adicionar_cartao(QString(), t == 0 ? QVariant(limite) : QVariant(QString()), juros, parcelado,
                                     QString::number(fechamento), QString::number(vencimento), conta.nome, digitos,
                                     tipos[t]);
            --restantes;
        }
    }
    // The cards were added without a name and are read back under the one the store gave them.
    // This index leads from the name of their account to its place in m_contas.
    QHash<QString, size_t> indice;
    for (size_t i = 0; i < m_contas.size(); ++i) indice.insert(m_contas[i].nome, i);
    for (const db::Linha& c : m_banco.listar_cartoes())
        m_cartoes.push_back({c.texto(QStringLiteral("nome")), c.texto(QStringLiteral("fechamento")),
                             c.texto(QStringLiteral("vencimento")),
                             indice.value(c.texto(QStringLiteral("banco_vinculado")))});
}

// Salaries and company receipts: programmed for the coming weeks, with the
// monthly credits of the past years already in the ledger.
void GeradorDemo::agendar_pagamentos() {
    db::Conexao& conn = AcessoDiretoBanco::conexao(m_banco);
    // Prepared once and used for each account; reiniciar has to follow each run before new values
    // are bound.
    db::Comando agendar = conn.preparar(QStringLiteral(
        "UPDATE saldos SET proximo_pagamento_ativo = 1, proximo_pagamento_valor = ?, proximo_pagamento_data = ?, "
        "proximo_pagamento_descricao = ? WHERE nome = ?"));
    db::Comando lancar = conn.preparar(QStringLiteral(
        "INSERT INTO movimentacoes (tipo, descricao, valor, origem, destino, referencia, data_movimento, criado_em, "
        "observacao, criado_por) VALUES (?, ?, ?, ?, ?, '', ?, ?, ?, ?)"));
    const QString observacao = QStringLiteral("Creditado automaticamente (próximo pagamento programado).");
    for (const ContaDemo& c : m_contas) {
        // Cash accounts are passed over without a draw; about one in ten of the others gets a
        // programmed payment.
        if (tipo_dinheiro_fisico(c.tipo) || !m_sorteio.chance(0.1)) continue;
        const bool empresa = c.tipo == u("Empresa");
        const QString rotulo =
            empresa ? u("Recebimento de clientes") : u(m_sorteio.chance(0.85) ? "Salário" : "Aluguel recebido");
        const double valor = empresa ? m_sorteio.centavos(8000, 60000) : m_sorteio.centavos(1518, 14000);
        const int dia = m_sorteio.um_de(DIAS_CREDITO);
        QDate proxima(m_hoje.year(), m_hoje.month(), dia);
        // The next payment is always after today. If today is the 10th and the credit day is the
        // 10th, it moves to next month, and the loop below then puts today's credit in the ledger.
        if (proxima <= m_hoje) proxima = proxima.addMonths(1);
        agendar.vincular_todos({valor, data_para_iso(proxima), rotulo, c.nome});
        agendar.executar();
        agendar.reiniciar();
        // Walks back from the month before the next payment to the start of the period, one credit
        // for each month. Only ledger rows are written: the balance drawn for the account is taken
        // as already including them.
        for (QDate d = proxima.addMonths(-1); d >= m_inicio; d = d.addMonths(-1)) {
            lancar.vincular_todos({u("Pagamento programado"), rotulo + QStringLiteral(" -- ") + c.nome, valor, rotulo,
                                   c.nome, data_para_iso(d), momento(d), observacao, m_usuario});
            lancar.executar();
            lancar.reiniciar();
        }
    }
}

// Today's transfers and withdrawals, through the store so that balances and ledger agree.
void GeradorDemo::movimentar_contas() {
    if (m_contas.size() < 2) return;
    // One attempt for every five accounts, at most 40: 30 accounts give 6.
    const int transferencias = std::min<int>(40, static_cast<int>(m_contas.size()) / 5);
    for (int i = 0; i < transferencias; ++i) {
        ContaDemo& origem = m_contas[m_sorteio.indice(m_contas.size())];
        ContaDemo& destino = m_contas[m_sorteio.indice(m_contas.size())];
        // Both ends are drawn freely and may be the same account. Such an attempt is dropped and
        // not repeated, so the number above is a maximum.
        if (origem.nome == destino.nome) continue;
        // Between 1% and 20% of what the account holds at this point, so a transfer cannot
        // overdraw it. A balance of zero or less gives nothing to move and is skipped below.
        const double valor = arredondar_centavos(origem.valor * m_sorteio.real(0.01, 0.2));
        if (valor <= 0) continue;
        m_banco.transferir_saldo(origem.nome, destino.nome, valor);
        // Keeps the copies level with the store, as a later turn may draw on the same account.
        origem.valor -= valor;
        destino.valor += valor;
    }
    const char* const motivos[] = {"Feira do fim de semana", "Pagamento do pedreiro", "Troco para a viagem"};
    const int saques = std::min<int>(10, static_cast<int>(m_contas.size()) / 20);
    for (int i = 0; i < saques; ++i) {
        ContaDemo& origem = m_contas[m_sorteio.indice(m_contas.size())];
        // At most a tenth of the balance, even when the amount drawn, from 50 to 600, is larger.
        const double valor = arredondar_centavos(std::min(origem.valor * 0.1, m_sorteio.real(50, 600)));
        if (valor <= 0) continue;
        m_banco.sacar_em_dinheiro(origem.nome, valor, u(m_sorteio.um_de(motivos)));
        origem.valor -= valor;
    }
}

// ---- expenses ----

// How a row stands today: bills of the past are mostly paid, a few were left
// behind or refused; bills still to come are open. A recurring row that is open
// ends its chain, because the next occurrence only appears once one is settled.
void GeradorDemo::definir_situacao(LinhaDespesa& l, const QDate& vencimento, bool recorrente, const ContaDemo& conta) {
    enum class Destino { aberta, paga, recusada };
    // Days past the due date: positive when late, zero when due today, negative when still to
    // come.
    const qint64 atraso = vencimento.daysTo(m_hoje);
    Destino destino = Destino::aberta;
    if (atraso > 0) {
        // Up to 45 days late, 22% stay open, about 2% are refused and about 76% are paid, since
        // the 3% for refusal applies to what the first draw left. Older bills are almost never
        // open, and a recurring one never, because an open row from years ago would stop its chain
        // there.
        const double chance_aberta = atraso <= 45 ? 0.22 : (recorrente ? 0.0 : 0.012);
        if (m_sorteio.chance(chance_aberta))
            destino = Destino::aberta;
        else if (m_sorteio.chance(0.03))
            destino = Destino::recusada;
        else
            destino = Destino::paga;
    } else if (m_sorteio.chance(0.06)) {
        destino = Destino::paga;  // paid ahead of time
    }

    l.atualizado_em = l.criado_em;
    switch (destino) {
        case Destino::aberta:
            l.status = m_sorteio.chance(0.04) ? u("Parcelar Cartão") : u("Pendente");
            // Some late bills are paid in part, 20% to 60% of the amount, and stay open for the
            // rest.
            if (atraso > 0 && m_sorteio.chance(0.15)) l.pago = arredondar_centavos(l.total * m_sorteio.real(0.2, 0.6));
            break;
        case Destino::recusada:
            l.status = u("Não vou pagar");
            break;
        case Destino::paga: {
            const bool cartao = m_sorteio.chance(0.15);
            // This only says how the bill was settled; the row's own card field is not touched, so
            // it does not turn into a card purchase.
            l.status = cartao ? u("Pago no Cartão") : u("Pago no Dinheiro");
            l.pago = l.total;
            const QDate criado = ler_data_iso(l.criado_em);
            // Up to six days before the due date, but not after today, which matters for bills
            // paid ahead of time. The next line lifts the date to the day of entry, since nothing
            // is paid before it was entered.
            QDate pagamento = std::min(vencimento.addDays(-m_sorteio.inteiro(0, 6)), m_hoje);
            if (pagamento < criado) pagamento = criado;
            l.data_pagamento = data_para_iso(pagamento);
            l.quem_pagou = cartao ? u("Cartão") : (conta.titular.isEmpty() ? m_usuario : conta.titular);
            // The hour is drawn anew, so a payment on the day of entry could come out earlier than
            // the entry itself; the later of the two moments is kept.
            l.atualizado_em = maior(l.criado_em, momento(pagamento));
            // A recurring bill only moves on through its OK mark.
            if (recorrente || m_sorteio.chance(0.6)) {
                // The mark comes up to ten days after the payment, again not after today.
                const QDate ok = std::min(pagamento.addDays(m_sorteio.inteiro(0, 10)), m_hoje);
                l.confirmado_em = data_para_iso(ok);
                l.atualizado_em = maior(l.atualizado_em, momento(ok));
            }
            break;
        }
    }
}

void GeradorDemo::gerar_mensal(std::vector<Lancamento>& saida, int& restantes) {
    const ModeloMensal& m = m_sorteio.um_de(MENSAIS);
    // One chain of a bill per account; a second "Aluguel" on the same account
    // would read as a duplicate on the sheet.
    const ContaDemo* conta = &conta_para(m.empresa);
    // Draws another account up to eight times while the bill already runs on the one chosen, then
    // accepts what it has. Without the limit the loop would never end once every account carries
    // this bill.
    for (int tentativa = 0; tentativa < 8 && m_fluxos.contains({m.nome, conta->nome}); ++tentativa)
        conta = &conta_para(m.empresa);
    m_fluxos.insert({m.nome, conta->nome});
    const int dia = m_sorteio.um_de(DIAS_VENCIMENTO);
    const bool recorrente = m_sorteio.chance(m.chance_recorrente);
    // Only bills that charge interest use the coin toss, and half of those get a rate.
    const double juros = m.cobra_juros && m_sorteio.chance(0.5) ? m_sorteio.um_de(TAXAS_JUROS_DIA) : 0.0;
    const int meses = m_p.anos * 12;
    // Most bills run the whole period; the others started later (a move, a new contract).
    QDate mes(m_inicio.year(), m_inicio.month(), 1);
    // The shift is from 1 to the months of the period less 3: over one year, at most 9 months.
    if (m_sorteio.chance(0.4)) mes = mes.addMonths(m_sorteio.inteiro(1, std::max(1, meses - 3)));
    // Goes one month past the current one, so that there are bills still to come.
    const QDate ultimo_mes = QDate(m_hoje.year(), m_hoje.month(), 1).addMonths(1);
    double valor = m_sorteio.centavos(m.minimo, m.maximo);

    for (int n = 0; mes <= ultimo_mes && restantes > 0; mes = mes.addMonths(1), ++n) {
        // Day 31 becomes the last day of a shorter month. It is worked out from the chosen day
        // each time, so after February the bill returns to the 31st.
        const QDate vencimento(mes.year(), mes.month(), std::min(dia, mes.daysInMonth()));
        // The period may begin in the middle of a month, and a due day before that point is
        // outside it.
        if (vencimento < m_inicio) continue;
        // After every twelve months a fixed bill goes up by 3% to 9% on its latest amount, so the
        // raises add up over the years.
        if (m.fixo && n > 0 && n % 12 == 0) valor = arredondar_centavos(valor * m_sorteio.real(1.03, 1.09));
        LinhaDespesa l;
        l.nome = u(m.nome);
        l.categoria = u(m.categoria);
        // A middle value of 200 gives months between 150 and 260.
        l.total = m.fixo ? valor : m_sorteio.centavos(valor * 0.75, valor * 1.3);
        l.vencimento = data_para_iso(vencimento);
        l.prioridade = u(m.prioridade);
        l.juros_dia = juros;
        l.permanente = recorrente ? 1 : 0;
        l.conta = conta->nome;
        // Entered 3 to 20 days before it is due; for a bill far enough ahead that lands in the
        // future, and momento brings it back to now.
        l.criado_em = momento(vencimento.addDays(-m_sorteio.inteiro(3, 20)));
        definir_situacao(l, vencimento, recorrente, *conta);
        const bool aberta = status_aberto(l.status);
        // Each month is an entry of its own with its own moment, unlike the instalments of a
        // series, which are entered together.
        saida.push_back({{l}, QString(), 0, false, false});
        --restantes;
        if (recorrente && aberta) break;
    }
}

void GeradorDemo::gerar_parcelamento(std::vector<Lancamento>& saida, int& restantes) {
    const ModeloParcelado& m = m_sorteio.um_de(PARCELADOS);
    const ContaDemo& conta = conta_para(m.empresa);
    // A tax of 10 instalments becomes one of 4 when only 4 rows are left, so the total asked for
    // is not exceeded.
    const int parcelas = std::min(m_sorteio.inteiro(m.min_parcelas, m.max_parcelas), restantes);
    if (parcelas < 2) return;

    QDate primeiro;
    if (m.mes > 0) {
        // A yearly tax: the first instalment of one of the years of the period.
        const int ano = m_sorteio.inteiro(m_inicio.year(), m_hoje.month() >= 11 ? m_hoje.year() + 1 : m_hoje.year());
        primeiro = QDate(ano, m.mes, m.dia);
        // The year drawn may put the first instalment before the period or too far ahead. The
        // first case moves on a year and the second, more than 60 days from today, goes back one.
        if (primeiro < m_inicio) primeiro = primeiro.addYears(1);
        if (primeiro > m_hoje.addDays(60)) primeiro = primeiro.addYears(-1);
    } else {
        // Reaches up to 30 days past today, so some series have not begun yet.
        primeiro = m_inicio.addDays(m_sorteio.inteiro(0, static_cast<int>(m_inicio.daysTo(m_hoje)) + 30));
        if (m.dia > 0) primeiro = QDate(primeiro.year(), primeiro.month(), m.dia);
    }
    // The year is that of the first instalment after the corrections above. Names without a marker
    // must not go through arg, which would warn and change nothing.
    const QString nome = u(m.nome).contains(QStringLiteral("%1")) ? u(m.nome).arg(primeiro.year()) : u(m.nome);
    const double total = m_sorteio.centavos(m.minimo, m.maximo);
    // Not rounded, as the store splits a series.
    const double valor_parcela = total / parcelas;
    const QString grupo = m_sorteio.hexadecimal(12);
    // One moment for the whole series. Sorting relies on it when it looks at the first row only.
    const QString criado = momento(primeiro.addDays(-m_sorteio.inteiro(5, 25)));

    Lancamento lancamento{{}, nome, total, true, false};
    QString vencimento = data_para_iso(primeiro);
    for (int n = 1; n <= parcelas; ++n) {
        LinhaDespesa l;
        // The third of ten instalments of "Notebook Dell" reads "Notebook Dell (3/10)".
        l.nome = QStringLiteral("%1 (%2/%3)").arg(nome).arg(n).arg(parcelas);
        l.categoria = u(m.categoria);
        l.total = valor_parcela;
        l.vencimento = vencimento;
        l.prioridade = u(m.prioridade);
        l.parcelado = 1;
        l.parcelas_total = parcelas;
        l.parcela_atual = n;
        l.grupo = grupo;
        l.conta = conta.nome;
        l.criado_em = criado;
        // Each instalment gets its own state from its own due date, so the early ones are mostly
        // paid while the later ones are open. A series is never treated as recurring.
        definir_situacao(l, ler_data_iso(vencimento), false, conta);
        lancamento.linhas.push_back(l);
        vencimento = somar_um_mes(vencimento);
    }
    saida.push_back(std::move(lancamento));
    restantes -= parcelas;
}

void GeradorDemo::gerar_avulsa(std::vector<Lancamento>& saida) {
    const ModeloAvulso& m = m_sorteio.um_de(AVULSAS);
    // Cash is allowed when the template's maximum is 500 or less, whatever the amount drawn:
    // "Feira" may be paid in cash, "Mercado" may not.
    const ContaDemo& conta = conta_para(m.empresa, m.maximo <= 500);
    const QDate vencimento = m_inicio.addDays(m_sorteio.inteiro(0, static_cast<int>(m_inicio.daysTo(m_hoje)) + 30));
    LinhaDespesa l;
    l.nome = u(m.nome);
    l.categoria = u(m.categoria);
    l.total = m_sorteio.centavos(m.minimo, m.maximo);
    l.vencimento = data_para_iso(vencimento);
    l.prioridade = u(m.prioridade);
    l.conta = conta.nome;
    l.criado_em = momento(vencimento.addDays(-m_sorteio.inteiro(0, 10)));
    definir_situacao(l, vencimento, false, conta);
    saida.push_back({{l}, QString(), 0, false, false});
}

// Everyday spending on a card: one purchase, or a purchase in instalments, each
// falling due on the invoice its date belongs to. Returns the rows planned.
int GeradorDemo::gerar_compra_cartao(std::vector<Lancamento>& saida, int restantes) {
    // The caller makes sure that there is at least one card.
    const CartaoDemo& cartao = m_cartoes[m_sorteio.indice(m_cartoes.size())];
    // Used for the name of the payer; the row itself keeps its account field empty.
    const ContaDemo& conta = m_contas[cartao.conta];
    const ModeloAvulso& m = m_sorteio.um_de(AVULSAS);
    // Ends today, because a purchase already made cannot lie in the future; its invoice can.
    const QDate compra = m_inicio.addDays(m_sorteio.inteiro(0, static_cast<int>(m_inicio.daysTo(m_hoje))));
    // The closing day decides which invoice the purchase falls on. If no due date can be worked
    // out, the purchase date serves instead.
    const QString fatura =
        calcular_vencimento_fatura_para_compra(data_para_iso(compra), cartao.fechamento, cartao.vencimento)
            .value_or(data_para_iso(compra));
    // The first condition guards the range as well: with one row left, the bounds would be 2 and
    // 1.
    const int parcelas = restantes >= 2 && m_sorteio.chance(0.15) ? m_sorteio.inteiro(2, std::min(10, restantes)) : 1;
    // A purchase in instalments costs three times the everyday amount, to give a reason for
    // splitting it.
    const double total = m_sorteio.centavos(m.minimo, m.maximo) * (parcelas > 1 ? 3 : 1);
    const QString criado = momento(compra);

    Lancamento lancamento{{}, u(m.nome), total, parcelas > 1, false};
    const QString grupo = parcelas > 1 ? m_sorteio.hexadecimal(12) : QString();
    QString vencimento = fatura;
    for (int n = 1; n <= parcelas; ++n) {
        LinhaDespesa l;
        l.nome = parcelas > 1 ? QStringLiteral("%1 (%2/%3)").arg(u(m.nome)).arg(n).arg(parcelas) : u(m.nome);
        l.categoria = u("Cartão");
        l.total = total / parcelas;
        l.vencimento = vencimento;
        l.prioridade = u(m.prioridade);
        l.cartao = cartao.nome;
        if (parcelas > 1) {
            l.parcelado = 1;
            l.parcelas_total = parcelas;
            l.parcela_atual = n;
            l.grupo = grupo;
        }
        l.criado_em = criado;
        definir_situacao(l, ler_data_iso(vencimento), false, conta);
        lancamento.linhas.push_back(l);
        // The next instalment falls on the following month's invoice, counted from the one before
        // it.
        vencimento = somar_um_mes(vencimento);
    }
    saida.push_back(std::move(lancamento));
    return parcelas;
}

// Formulas sit on bills still to pay, where an amount that follows the balances matters.
void GeradorDemo::gerar_com_formula(std::vector<Lancamento>& saida) {
    const ModeloFormula* m = nullptr;
    do {
        // Draws again while the template needs the savings account and there is none. Only one
        // template does, so another is found soon.
        m = &m_sorteio.um_de(COM_FORMULA);
    } while (m->usa_poupanca && !m_tem_poupanca);
    const ContaDemo& conta = conta_para(m->empresa);
    // From 15 days late to 45 days ahead. The status is set to pending by hand instead of through
    // definir_situacao, so none of these comes out as paid.
    const QDate vencimento = m_hoje.addDays(m_sorteio.inteiro(-15, 45));
    LinhaDespesa l;
    l.nome = u(m->nome);
    l.categoria = u(m->categoria);
    l.total = 1;  // replaced by the formula's value
    l.vencimento = data_para_iso(vencimento);
    l.status = u("Pendente");
    l.prioridade = u("Média");
    l.conta = conta.nome;
    l.criado_em = momento(std::min(vencimento.addDays(-m_sorteio.inteiro(3, 20)), m_hoje));
    l.atualizado_em = l.criado_em;
    const QString formula = u(m->formula);
    l.formula = formula.contains(QStringLiteral("%1")) ? formula.arg(conta.nome) : formula;
    saida.push_back({{l}, QString(), 0, false, false});
}

std::vector<Lancamento> GeradorDemo::planejar_despesas() {
    std::vector<Lancamento> lancamentos;
    int formulas = m_p.formulas;
    const int demais = m_p.despesas - formulas;
    // Of 1000 expenses with 100 formulas, 900 remain: 540 monthly rows, 135 rows of instalments,
    // and the last 225 or so go to single and card purchases.
    int mensais = static_cast<int>(std::lround(demais * 0.6));
    int parceladas = static_cast<int>(std::lround(demais * 0.15));
    int feitas = 0;
    for (; formulas > 0; --formulas) gerar_com_formula(lancamentos);
    while (mensais > 0) gerar_mensal(lancamentos, mensais);
    while (parceladas >= 2) gerar_parcelamento(lancamentos, parceladas);
    // Counts rows and not entries, as a series holds several of them.
    for (const Lancamento& l : lancamentos) feitas += static_cast<int>(l.linhas.size());
    // Fills up to exactly the number asked for. It also takes the single row that may be left over
    // from the instalments, which need two.
    while (feitas < m_p.despesas) {
        if (!m_cartoes.empty() && m_sorteio.chance(0.35)) {
            feitas += gerar_compra_cartao(lancamentos, m_p.despesas - feitas);
        } else {
            gerar_avulsa(lancamentos);
            ++feitas;
        }
    }
    // In the order the user entered them, so that ids grow with time as in a real file.
    std::stable_sort(lancamentos.begin(), lancamentos.end(), [](const Lancamento& a, const Lancamento& b) {
        // The order is stable, so entries of the same second stay as planned and do not depend on
        // the library's sort.
        return a.linhas.front().criado_em < b.linhas.front().criado_em;
    });
    return lancamentos;
}

// The latest entries go through the store's own operations. Only those whose
// effects the operations reproduce qualify: a settled recurring bill would spawn
// an occurrence that the plan already holds, and a series keeps its paid parts
// only when nothing of it is paid yet.
void GeradorDemo::escolher_amostra_da_loja(std::vector<Lancamento>& lancamentos) {
    // Counted in rows: a series of 12 takes 12 of the 300. The walk starts at the latest entry.
    int restam = std::min(300, m_p.despesas);
    int series = 0;
    for (auto it = lancamentos.rbegin(); it != lancamentos.rend() && restam > 0; ++it) {
        Lancamento& l = *it;
        if (l.serie) {
            const bool intacta = std::all_of(l.linhas.begin(), l.linhas.end(), [](const LinhaDespesa& d) {
                return d.status == QStringLiteral("Pendente") && d.pago == 0;
            });
            // Entries that do not qualify are passed over and the walk goes on to older ones. At
            // most ten series are taken, and only those that fit whole in what is left.
            if (!intacta || series >= 10 || static_cast<int>(l.linhas.size()) > restam) continue;
            ++series;
        } else if (l.linhas.front().permanente && !status_aberto(l.linhas.front().status)) {
            continue;
        }
        l.pela_loja = true;
        restam -= static_cast<int>(l.linhas.size());
    }
}

void GeradorDemo::gravar_em_massa(const std::vector<Lancamento>& lancamentos) {
    // The values bound below follow the order of the question marks. Columns written as 0 or ''
    // here have no place in that list; the formula is one of them, since aplicar_formulas writes
    // it with its amount.
    db::Comando inserir = AcessoDiretoBanco::conexao(m_banco).preparar(QStringLiteral(
        "INSERT INTO despesas (nome, categoria, valor_total, valor_pago, vencimento, status, prioridade, juros_dia, "
        "cartao_nome, permanente, data_pagamento, parcelado, parcelas_total, parcela_atual, grupo_parcelamento, "
        "juros_parcelado_mes, criado_em, atualizado_em, estimado, conta_vinculada, criado_por, atualizado_por, "
        "formula, quem_pagou, confirmado, confirmado_em, origem_import_id) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, ?, ?, 0, ?, ?, ?, '', ?, ?, ?, '')"));
    for (const Lancamento& lancamento : lancamentos) {
        if (lancamento.pela_loja) continue;
        for (const LinhaDespesa& l : lancamento.linhas) {
            inserir.vincular_todos({l.nome,
                                    l.categoria,
                                    l.total,
                                    l.pago,
                                    l.vencimento,
                                    l.status,
                                    l.prioridade,
                                    l.juros_dia,
                                    l.cartao,
                                    l.permanente,
                                    texto_ou_nulo(l.data_pagamento),
                                    l.parcelado,
                                    l.parcelas_total,
                                    l.parcela_atual,
                                    l.grupo,
                                    l.criado_em,
                                    l.atualizado_em,
                                    l.conta,
                                    m_usuario,
                                    m_usuario,
                                    l.quem_pagou,
                                    l.confirmado_em.isEmpty() ? 0 : 1,
                                    texto_ou_nulo(l.confirmado_em)});
            inserir.executar();
            inserir.reiniciar();
            // The id must be read right after its own insert, as the next one replaces it.
            if (!l.formula.isEmpty())
                m_formulas.emplace_back(AcessoDiretoBanco::conexao(m_banco).ultimo_id(), l.formula);
        }
    }
}

void GeradorDemo::gravar_pela_loja(const std::vector<Lancamento>& lancamentos) {
    for (const Lancamento& lancamento : lancamentos) {
        if (!lancamento.pela_loja) continue;
        // A series counts with all its rows, so the result is a number of expenses and not of
        // calls.
        m_pela_loja += static_cast<int>(lancamento.linhas.size());
        const LinhaDespesa& l = lancamento.linhas.front();
        if (lancamento.serie) {
            // The store receives the base name, the whole amount and the number of parts, and does
            // the splitting itself; the planned rows only supply the first due date and the common
            // fields.
            m_banco.adicionar_despesa_parcelada_cartao(lancamento.nome_base, l.categoria, lancamento.total, 0,
                                                       l.vencimento, l.prioridade, l.cartao,
                                                       static_cast<int>(lancamento.linhas.size()), 0, l.conta);
            continue;
        }
        // Some payments are recorded the way the sheet does it: created open, then settled.
        const bool depois = status_pago(l.status) && m_sorteio.chance(0.4);
        const qint64 id = m_banco.adicionar_despesa(l.nome, l.categoria, l.total, depois ? 0.0 : l.pago, l.vencimento,
                                                    depois ? u("Pendente") : l.status, l.prioridade, l.juros_dia,
                                                    l.cartao, l.permanente, 0, 1, 1, QString(), 0, l.conta);
        if (depois) m_banco.definir_status_despesa(id, l.status);
        if (!l.quem_pagou.isEmpty()) m_banco.definir_quem_pagou(id, l.quem_pagou);
        if (!l.confirmado_em.isEmpty()) m_banco.definir_ok_despesa(id, true);
        // Kept for later together with those of the bulk insert; until then the expense has its
        // placeholder amount.
        if (!l.formula.isEmpty()) m_formulas.emplace_back(id, l.formula);
    }
}

// A few formulas go through definir_formula_despesa; the rest are evaluated by
// the store's own evaluator against one context and written the way that
// operation writes them, without the snapshot it records after each one.
void GeradorDemo::aplicar_formulas() {
    constexpr size_t PELA_LOJA = 10;
    // Taken once, after the transfers and all the expenses, so that the formulas see the final
    // balances of the accounts.
    const ContextoFormulas contexto = m_banco.contexto_formulas();
    db::Comando gravar = AcessoDiretoBanco::conexao(m_banco).preparar(
        QStringLiteral("UPDATE despesas SET formula = ?, valor_total = ?, atualizado_em = ? WHERE id = ?"));
    for (size_t i = 0; i < m_formulas.size(); ++i) {
        const auto& [id, formula] = m_formulas[i];
        // These are the first ten of the list, in the order the expenses were written, bulk rows
        // before those of the store.
        if (i < PELA_LOJA) {
            m_banco.definir_formula_despesa(id, formula);
            continue;
        }
        gravar.vincular_todos({formula, m_banco.avaliar_formula(formula, contexto).value(), m_agora_iso, id});
        gravar.executar();
        gravar.reiniciar();
    }
}

// Past daily totals for the home charts: the app was opened on most days, and the
// balance grew towards today's with some noise. Today's row is the store's own.
void GeradorDemo::gravar_historico() {
    const double saldo_hoje = AcessoDiretoBanco::conexao(m_banco)
                                  .escalar(QStringLiteral("SELECT coalesce(sum(valor), 0) FROM saldos"))
                                  .toDouble();
    // An expense paid beyond its amount counts as zero and does not lower what is owed on the
    // others.
    const double divida_hoje =
        AcessoDiretoBanco::conexao(m_banco)
            .escalar(QStringLiteral("SELECT coalesce(sum(max(valor_total - coalesce(valor_pago, 0), 0)), 0) "
                                    "FROM despesas WHERE ") +
                     SQL_STATUS_ABERTO)
            .toDouble();
    // The card limits of today, with the usage swinging from day to day.
    const Totais totais = m_banco.totais();
    const double uso_cartoes_hoje = totais.limite_total - totais.limite_disponivel;
    db::Comando inserir = AcessoDiretoBanco::conexao(m_banco).preparar(QStringLiteral(
        "INSERT OR IGNORE INTO historico (data, saldo_total, divida_total, investimento_total, limite_total, "
        "limite_disponivel, situacao_liquida) VALUES (?, ?, ?, 0, ?, ?, ?)"));
    const qint64 dias = m_inicio.daysTo(m_hoje);
    double ruido = 1.0;
    for (qint64 i = 0; i < dias; ++i) {
        // Each day moves the factor by up to 1.5% from the day before, which gives a wandering
        // line instead of jumps, and the limits keep it within 15% of the trend. It is drawn
        // before a day is skipped, so the walk goes on through the gaps.
        ruido = std::clamp(ruido * m_sorteio.real(0.985, 1.015), 0.85, 1.15);
        if (!m_sorteio.chance(0.7)) continue;
        const double progresso = static_cast<double>(i) / static_cast<double>(dias);
        // The trend rises from 55% of today's balance on the first day to nearly 100% yesterday:
        // halfway it stands at 77.5%, before the noise.
        const double saldo = arredondar_centavos(saldo_hoje * (0.55 + 0.45 * progresso) * ruido);
        const double divida = arredondar_centavos(divida_hoje * m_sorteio.real(0.7, 1.3));
        // Today's use of the cards, scaled by 0.6 to 1.2 and taken off the limit. With no limit
        // there is nothing to scale, and no draw is made.
        const double disponivel =
            totais.limite_total > 0
                ? arredondar_centavos(totais.limite_total - uso_cartoes_hoje * m_sorteio.real(0.6, 1.2))
                : 0.0;
        inserir.vincular_todos({data_para_iso(m_inicio.addDays(i)), saldo, divida, totais.limite_total, disponivel,
                                arredondar_centavos(saldo - divida)});
        inserir.executar();
        inserir.reiniciar();
    }
}

// A portfolio of lots through the store's own operation, after every other
// draw, so that files made without investments stay as they were: a share of
// fixed income, most lots on the 50 listed symbols (several lots each), a few
// of other kinds; each on a personal account, bought within the period.
void GeradorDemo::criar_investimentos() {
    if (m_p.investimentos == 0) return;
    m_banco.set_indicador(QStringLiteral("selic_anual"), 14.9, QStringLiteral("BCB SGS - demonstração"));
    m_banco.set_indicador(QStringLiteral("cdi_anual"), 14.8, QStringLiteral("BCB SGS 12 - demonstração"));
    const QString base = data_para_iso(m_hoje.addDays(-1));
    // Gives the Treasury titles of RENDA_FIXA a rate and a price dated yesterday without going
    // online.
    m_banco.salvar_tesouro_cache({
        {u("Tesouro IPCA+"), u("15/05/2035"), base, 7.35, 2410.55, u("Tesouro Transparente")},
        {u("Tesouro IPCA+"), u("15/05/2045"), base, 7.02, 1190.10, u("Tesouro Transparente")},
        {u("Tesouro Prefixado"), u("01/01/2029"), base, 13.55, 765.40, u("Tesouro Transparente")},
        {u("Tesouro Prefixado"), u("01/01/2033"), base, 13.72, 455.85, u("Tesouro Transparente")},
        {u("Tesouro Selic"), u("01/03/2029"), base, 0.0712, 17320.18, u("Tesouro Transparente")},
        {u("Tesouro Selic"), u("01/03/2031"), base, 0.0918, 17250.44, u("Tesouro Transparente")},
    });
    const qint64 dias = std::max<qint64>(1, m_inicio.daysTo(m_hoje));
    for (int i = 0; i < m_p.investimentos; ++i) {
        DadosInvestimento d;
        d.data_aplicacao = data_para_iso(m_hoje.addDays(-m_sorteio.inteiro(0, static_cast<int>(dias))));
        d.conta_vinculada = conta_para(false).nome;
        // A single draw decides the kind: below 0.35 fixed income, up to 0.97 a listed asset,
        // which makes 62%, and the last 3% something else.
        const double tipo = m_sorteio.fracao();
        if (tipo < 0.35) {
            const RendaFixaDemo& r = m_sorteio.um_de(RENDA_FIXA);
            d.tipo = u(r.tipo);
            d.nome = u(r.nome);
            d.vencimento = u(r.vencimento);
            d.rentabilidade_tipo = u(r.rentabilidade);
            d.taxa_anual = r.taxa;
            // Whole hundreds, from 500 to 30000.
            d.valor_aplicado = std::nearbyint(m_sorteio.real(5, 300)) * 100;
        } else if (tipo < 0.97) {
            const AtivoDemo& a = m_sorteio.um_de(ATIVOS);
            d.tipo = u(a.tipo);
            d.nome = u(a.ticker);
            d.ticker = u(a.ticker);
            const double preco = arredondar_centavos(a.preco * m_sorteio.real(0.7, 1.3));
            const double valor = m_sorteio.real(300, 20000);
            // Crypto is bought in fractions of four decimals, other assets in whole units, and
            // never less than the smallest of these. For 1000 in BTC at 340000, the result is
            // 0.0029.
            d.quantidade = d.tipo == u("Cripto") ? std::max(0.0001, std::nearbyint(valor / preco * 1e4) / 1e4)
                                                 : std::max(1.0, std::nearbyint(valor / preco));
            d.preco_medio = preco;
            // Worked out again from the rounded quantity, so that quantity times price gives the
            // amount: 0.0029 at 340000 is 986 and not the 1000 drawn.
            d.valor_aplicado = arredondar_centavos(d.quantidade * preco);
        } else {
            d.tipo = u("Outro");
            d.nome = u(m_sorteio.chance(0.5) ? "Consórcio imóvel" : "Previdência privada");
            d.valor_aplicado = m_sorteio.centavos(1000, 30000);
        }
        m_banco.adicionar_investimento(d);
    }
}

int GeradorDemo::executar() {
    // Both checks come before the user is changed and the transaction is opened, so a failure here
    // leaves nothing to undo.
    validar(m_p);
    conferir_categorias();
    const QString usuario_antes = m_banco.usuario_atual;
    // The store's operations run under this user, so it has to be set before the first of them.
    if (m_banco.usuario_atual.isEmpty()) m_banco.usuario_atual = PESSOA_PADRAO;
    m_usuario = m_banco.usuario_atual;
    try {
        // Local to the try block, so the transaction object is gone before the handler runs.
        // Reaching confirmar is what keeps the data; an error in any step leaves before it.
        db::Transacao transacao(AcessoDiretoBanco::conexao(m_banco));
        criar_contas();
        criar_cartoes();
        agendar_pagamentos();
        movimentar_contas();
        std::vector<Lancamento> lancamentos = planejar_despesas();
        // Must follow the sorting done in planejar_despesas, as it takes the latest entries from
        // the end of the list.
        escolher_amostra_da_loja(lancamentos);
        // The bulk first, so the store's operations, and their snapshots, run once
        // and ids still grow with the entry time.
        gravar_em_massa(lancamentos);
        gravar_pela_loja(lancamentos);
        aplicar_formulas();
        gravar_historico();
        criar_investimentos();
        transacao.confirmar();
    } catch (...) {
        // The user is put back on failure as on success, and the same error goes on to the caller.
        m_banco.usuario_atual = usuario_antes;
        throw;
    }
    m_banco.usuario_atual = usuario_antes;
    return m_pela_loja;
}

// Counts the whole store, so rows that were there before the demo are included. The number written
// through the store cannot be read from the tables and is filled in by the caller.
ResumoDemo resumir(Banco& banco) {
    db::Conexao& conn = AcessoDiretoBanco::conexao(banco);
    const auto contar = [&](const QString& sql) { return conn.escalar(sql).toInt(); };
    ResumoDemo r;
    r.contas = contar(QStringLiteral("SELECT count(*) FROM saldos"));
    r.contas_dinheiro = 0;
    for (const db::Linha& l : banco.listar_saldos())
        if (tipo_dinheiro_fisico(l.texto(QStringLiteral("tipo")))) ++r.contas_dinheiro;
    r.pagamentos_programados = contar(QStringLiteral("SELECT count(*) FROM saldos WHERE proximo_pagamento_ativo = 1"));
    r.saldo_total = conn.escalar(QStringLiteral("SELECT coalesce(sum(valor), 0) FROM saldos")).toDouble();
    r.despesas = contar(QStringLiteral("SELECT count(*) FROM despesas"));
    r.pagas =
        contar(QStringLiteral("SELECT count(*) FROM despesas WHERE status IN ('Pago no Cartão', 'Pago no Dinheiro')"));
    r.nao_vou_pagar = contar(QStringLiteral("SELECT count(*) FROM despesas WHERE status = 'Não vou pagar'"));
    r.abertas = contar(QStringLiteral("SELECT count(*) FROM despesas WHERE ") + SQL_STATUS_ABERTO);
    // The due date is compared as ISO text with today, so a bill due today is not overdue yet.
    r.vencidas =
        conn.escalar(QStringLiteral("SELECT count(*) FROM despesas WHERE vencimento < ? AND ") + SQL_STATUS_ABERTO,
                     {hoje_iso()})
            .toInt();
    r.recorrentes = contar(QStringLiteral("SELECT count(*) FROM despesas WHERE permanente = 1"));
    r.parcelas = contar(QStringLiteral("SELECT count(*) FROM despesas WHERE parcelado = 1"));
    r.parcelamentos = contar(QStringLiteral(
        "SELECT count(DISTINCT grupo_parcelamento) FROM despesas WHERE parcelado = 1 AND grupo_parcelamento <> ''"));
    r.formulas = contar(QStringLiteral("SELECT count(*) FROM despesas WHERE formula <> ''"));
    r.cartoes = contar(QStringLiteral("SELECT count(*) FROM cartoes"));
    r.contas_com_cartao = contar(QStringLiteral("SELECT count(DISTINCT banco_vinculado) FROM cartoes"));
    // Treats a missing card name like an empty one.
    r.compras_cartao = contar(QStringLiteral("SELECT count(*) FROM despesas WHERE coalesce(cartao_nome, '') <> ''"));
    r.limite_total = banco.limite_total_compartilhado();
    r.movimentacoes = contar(QStringLiteral("SELECT count(*) FROM movimentacoes"));
    r.investimentos = contar(QStringLiteral("SELECT count(*) FROM investimentos"));
    r.dias_historico = contar(QStringLiteral("SELECT count(*) FROM historico"));
    // With no expenses the minimum and maximum are NULL, which become empty texts.
    r.primeiro_vencimento = conn.escalar(QStringLiteral("SELECT min(vencimento) FROM despesas")).toString();
    r.ultimo_vencimento = conn.escalar(QStringLiteral("SELECT max(vencimento) FROM despesas")).toString();
    return r;
}

}  // namespace

// The generator lives only for this statement. The summary is made after its transaction is
// confirmed and so describes what has been stored.
ResumoDemo preencher_dados_demo(Banco& banco, const ParametrosDemo& parametros) {
    const int pela_loja = GeradorDemo(banco, parametros).executar();
    ResumoDemo resumo = resumir(banco);
    resumo.despesas_pela_loja = pela_loja;
    return resumo;
}

}  // namespace ourivel
