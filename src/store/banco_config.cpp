/*
 * Keeps settings, market indicators, the register of generated reports and the list of Treasury
 * bonds, each in its own table reached through m_conn. An online refresh builds the services
 * object from the stored consent setting, fetches, and opens a write transaction only once the
 * answers are in memory. Fresh bonds replace the cached list, and the first Selic bond among them
 * also feeds two indicators. Lots are later matched against that cached list by a point score.
 * Reads of indicators turn a database error into the caller's default, while the other methods
 * here let it through.
 */
#include "store/banco.h"

#include "common/erro.h"
#include "common/valores.h"
#include "market/bcb.h"
#include "market/http_seguro.h"
#include "market/servicos_mercado.h"
#include "market/tesouro.h"
#include "market/tipos_investimento.h"
#include "store/colunas_banco.h"

#include <QFile>
#include <QFileInfo>

#include <cmath>

namespace ourivel {

namespace {

// servicos_mercado compares the value under this key with "1". Changing the key would leave
// answers already stored unread.
const QString CHAVE_TERMO_ACEITO = QStringLiteral("investimentos_termo_aceito");

// Booleans are written as "1" and "0" because QVariant would turn them into "true" and "false",
// which the comparison in servicos_mercado does not recognise. The type test comes before the null
// test, so a null value of boolean type is stored as "0".
QString texto_de_config(const QVariant& valor) {
    if (valor.typeId() == QMetaType::Bool) return valor.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    return valor.isNull() ? QString() : valor.toString();
}

// The kind of Treasury bond a lot's type asks for, by the word its published
// name carries; empty for a type the cache cannot match.
QStringList palavras_do_tipo_tesouro(const QString& tipo) {
    if (tipo == QStringLiteral("Tesouro Selic / Pós-fixado")) return {QStringLiteral("SELIC")};
    if (tipo == QStringLiteral("Tesouro Prefixado / Pré-fixado")) return {QStringLiteral("PREFIX")};
    if (tipo == QStringLiteral("Tesouro IPCA+ / Híbrido")) return {QStringLiteral("IPCA")};
    return {};
}

QString so_digitos(const QString& texto) {
    QString d;
    for (const QChar c : texto)
        if (c.isDigit()) d += c;
    return d;
}

// Maturities are typed as ISO dates on lots and published as dd/mm/yyyy by
// the Treasury, so they are compared as dates whenever both can be read: the
// same year scores 18, the same day 30 more. Texts that are no date fall back
// to their digits (last four, then all).
int pontos_de_vencimento(const QString& do_lote, const QString& do_titulo) {
    // Digits alone would not do here: 2029-03-01 gives 20290301 and 01/03/2029 gives 01032029,
    // whose last four differ although the day is the same. Read as dates the two are equal and
    // score 48.
    const QDate a = _data_tesouro_para_date(do_lote);
    const QDate b = _data_tesouro_para_date(do_titulo);
    if (a.isValid() && b.isValid()) {
        if (a.year() != b.year()) return 0;
        return a == b ? 48 : 18;
    }
    const QString da = so_digitos(do_lote);
    const QString db = so_digitos(do_titulo);
    // Reached when at least one side is no readable date. A lot that says just 2029 against digits
    // 01032029 shares the last four and scores 18. A text without digits scores 0, so two blank
    // maturities do not count as equal.
    if (da.isEmpty() || db.isEmpty() || da.right(4) != db.right(4)) return 0;
    return da == db ? 48 : 18;
}

}  // namespace

// ---------------------------------------------------------------- settings

QString Banco::get_config(const QString& chave, const QString& padrao) {
    // A row whose value is NULL counts as a missing key, so both give the default. Database errors
    // are not caught here, unlike in the indicator getters.
    const auto linha = m_conn.consultar_um(QStringLiteral("SELECT valor FROM config WHERE chave = ?"), {chave});
    if (!linha || linha->nulo(col_config::VALOR)) return padrao;
    return linha->texto(col_config::VALOR);
}

void Banco::set_config(const QString& chave, const QVariant& valor) {
    db::Transacao t(m_conn);
    m_conn.executar(QStringLiteral("INSERT INTO config (chave, valor) VALUES (?, ?) "
                                   "ON CONFLICT(chave) DO UPDATE SET valor = excluded.valor"),
                    {chave, texto_de_config(valor)});
    t.confirmar();
}

void Banco::set_indicador(const QString& chave, double valor, const QString& texto) {
    // A rate that is not a number would make every estimate that reads it one too.
    const double guardado = std::isfinite(valor) ? valor : 0.0;
    db::Transacao t(m_conn);
    // The upsert needs a unique constraint on chave. It refreshes value, text and timestamp
    // together, so the text stays the one that belongs to the stored figure.
    m_conn.executar(QStringLiteral("INSERT INTO indicadores (chave, valor, texto, atualizado_em) VALUES (?, ?, ?, ?) "
                                   "ON CONFLICT(chave) DO UPDATE SET valor = excluded.valor, texto = excluded.texto, "
                                   "atualizado_em = excluded.atualizado_em"),
                    {chave, guardado, texto, agora_iso()});
    t.confirmar();
}

double Banco::get_indicador(const QString& chave, double padrao) {
    try {
        const auto linha =
            m_conn.consultar_um(QStringLiteral("SELECT valor FROM indicadores WHERE chave = ?"), {chave});
        // Only a missing row or a database error gives the default. A stored figure that is not
        // finite comes back as 0.0, the same substitute set_indicador writes.
        if (!linha) return padrao;
        const double v = linha->real(col_indicadores::VALOR);
        return std::isfinite(v) ? v : 0.0;
    } catch (const ErroBanco& e) {
        // The estimates that read an indicator go on offline with the default.
        qWarning("Ourivel: não consegui ler o indicador %s: %s", qUtf8Printable(chave), qUtf8Printable(e.detalhe()));
        return padrao;
    }
}

QString Banco::get_indicador_texto(const QString& chave, const QString& padrao) {
    try {
        const auto linha =
            m_conn.consultar_um(QStringLiteral("SELECT texto FROM indicadores WHERE chave = ?"), {chave});
        if (!linha || linha->nulo(col_indicadores::TEXTO)) return padrao;
        return linha->texto(col_indicadores::TEXTO);
    } catch (const ErroBanco& e) {
        qWarning("Ourivel: não consegui ler o texto do indicador %s: %s", qUtf8Printable(chave),
                 qUtf8Printable(e.detalhe()));
        return padrao;
    }
}

ServicosMercado Banco::servicos_mercado() {
    // The setting is read again on each call, so a changed answer counts from the next fetch. Any
    // stored value other than "1" is passed on as not accepted.
    return servicos_mercado_instalacao(get_config(CHAVE_TERMO_ACEITO) == QStringLiteral("1"));
}

// A null pointer means the caller did not ask for that indicator, which then gets neither a write
// nor a line. An indicator that was asked for adds its line even when no figure was stored, so the
// user still sees the outcome, Selic first and CDI second. set_indicador opens its own Transacao
// inside the one held here, so nesting has to keep working.
QStringList Banco::gravar_indicadores(const IndicadorOnline* selic, const IndicadorOnline* cdi) {
    QStringList linhas;
    db::Transacao t(m_conn);
    // An indicator without a value (a failure, or an answer without one) keeps
    // the cached figure: estimates must not fall to a rate of 0.
    if (selic) {
        if (selic->valor && *selic->valor != 0)
            set_indicador(QStringLiteral("selic_anual"), *selic->valor, selic->nota);
        linhas << selic->linha;
    }
    if (cdi) {
        if (cdi->valor) set_indicador(QStringLiteral("cdi_anual"), *cdi->valor, cdi->nota);
        linhas << cdi->linha;
    }
    t.confirmar();
    return linhas;
}

QStringList Banco::atualizar_indicadores_online() {
    // One services object serves both requests, so they run under the same consent. Both answers
    // are in hand before gravar_indicadores opens its transaction, which keeps the database from
    // being held during network waits.
    const ServicosMercado servicos = servicos_mercado();
    const IndicadorOnline selic = buscar_selic_online(servicos);
    const IndicadorOnline cdi = buscar_cdi_online(servicos);
    return gravar_indicadores(&selic, &cdi);
}

// ---------------------------------------------------------------- report register

qint64 Banco::registrar_relatorio(const QString& tipo, const QString& caminho, const std::optional<QString>& inicio,
                                  const std::optional<QString>& fim) {
    // A missing or blank date becomes a null QVariant, so the period column holds NULL and not an
    // empty text.
    const auto periodo = [](const std::optional<QString>& data) {
        return data && !data->trimmed().isEmpty() ? QVariant(data->trimmed()) : QVariant();
    };
    db::Transacao t(m_conn);
    m_conn.executar(QStringLiteral("INSERT INTO relatorios_gerados (tipo, caminho, periodo_inicio, periodo_fim, "
                                   "criado_em) VALUES (?, ?, ?, ?, ?)"),
                    {tipo, caminho, periodo(inicio), periodo(fim), agora_iso()});
    // Read straight after the INSERT, before another insert on this connection can replace the
    // last id.
    const qint64 id = m_conn.ultimo_id();
    t.confirmar();
    return id;
}

std::vector<db::Linha> Banco::listar_relatorios(int limite) {
    // A limit of zero or less becomes 80.
    return m_conn.consultar(QStringLiteral("SELECT * FROM relatorios_gerados ORDER BY id DESC LIMIT ?"),
                            {limite > 0 ? limite : 80});
}

// Returns the path only when the file itself was deleted. An unknown id, a file left in place and
// a failed removal all give an empty string, so an empty result does not tell whether the register
// entry is gone.
QString Banco::excluir_relatorio(qint64 relatorio_id, bool apagar_arquivo) {
    QString caminho;
    {
        // The inner block ends the transaction before the disk is touched. The entry therefore
        // stays removed even if the file cannot be deleted afterwards.
        db::Transacao t(m_conn);
        const auto entrada =
            m_conn.consultar_um(QStringLiteral("SELECT caminho FROM relatorios_gerados WHERE id = ?"), {relatorio_id});
        if (!entrada) return QString();
        caminho = entrada->texto(col_relatorios_gerados::CAMINHO).trimmed();
        m_conn.executar(QStringLiteral("DELETE FROM relatorios_gerados WHERE id = ?"), {relatorio_id});
        t.confirmar();
    }
    if (!apagar_arquivo || caminho.isEmpty()) return QString();

    // The register travels in account packages, so its paths may name any
    // file of this computer: only a report the program could have written is
    // deleted, never what a link points to.
    const QFileInfo info(caminho);
    // The suffix is what follows the last dot, in lower case so that PDF and pdf are treated
    // alike. A refused file is left on disk without a warning.
    const QString sufixo = info.suffix().toLower();
    if (info.isSymLink() || !info.exists() || !info.isFile() ||
        (sufixo != QStringLiteral("pdf") && sufixo != QStringLiteral("xlsx")))
        return QString();
    if (!QFile::remove(info.absoluteFilePath())) {
        qWarning("Ourivel: o relatório %s saiu da lista, mas o arquivo não pôde ser apagado.", qUtf8Printable(caminho));
        return QString();
    }
    return caminho;
}

// ---------------------------------------------------------------- Treasury cache

int Banco::salvar_tesouro_cache(const std::vector<TituloTesouro>& titulos) {
    // An empty list usually means there is nothing to store, so it must return before the DELETE:
    // the bonds already cached stay in use.
    if (titulos.empty()) return 0;
    db::Transacao t(m_conn);
    m_conn.executar(QStringLiteral("DELETE FROM tesouro_titulos"));
    db::Comando inserir = m_conn.preparar(
        QStringLiteral("INSERT INTO tesouro_titulos (nome, vencimento, taxa, preco, data_base, fonte, atualizado_em) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?)"));
    // One timestamp for the whole batch, so rows saved together carry the same time.
    const QString agora = agora_iso();
    const auto numero = [](double v) { return std::isfinite(v) ? v : 0.0; };
    for (const TituloTesouro& titulo : titulos) {
        inserir.vincular_todos({titulo.nome, titulo.vencimento, numero(titulo.taxa), numero(titulo.preco),
                                titulo.data_base, titulo.fonte, agora});
        inserir.executar();
        // The prepared command is reused for each bond and has to be reset before it can be bound
        // and run again.
        inserir.reiniciar();
    }
    // Only the first Selic bond in the caller's order sets the indicators, hence the break. Its
    // rate is stored with a text made of name, maturity and base date, its price with the source
    // as text. This happens before the commit, so the bonds and the indicators change together.
    for (const TituloTesouro& titulo : titulos) {
        if (!titulo.nome.toUpper().contains(QStringLiteral("SELIC"))) continue;
        const QString nome = titulo.nome.isEmpty() ? QStringLiteral("Tesouro Selic") : titulo.nome;
        set_indicador(QStringLiteral("tesouro_selic_taxa"), titulo.taxa,
                      nome + u' ' + titulo.vencimento + QStringLiteral(" - ") + titulo.data_base);
        set_indicador(QStringLiteral("tesouro_selic_preco"), titulo.preco,
                      titulo.fonte.isEmpty() ? QStringLiteral("Tesouro Transparente") : titulo.fonte);
        break;
    }
    t.confirmar();
    return static_cast<int>(titulos.size());
}

int Banco::buscar_tesouro_online_e_salvar() {
    return salvar_tesouro_cache(buscar_titulos_tesouro_direto(servicos_mercado()));
}

std::vector<TituloTesouro> Banco::listar_tesouro_cache() {
    std::vector<TituloTesouro> cache;
    // The order also settles ties in tesouro_do_cache, which keeps the first of equally scored
    // bonds.
    for (const db::Linha& l :
         m_conn.consultar(QStringLiteral("SELECT * FROM tesouro_titulos ORDER BY nome, vencimento, id"))) {
        TituloTesouro t;
        t.nome = l.texto(col_tesouro_titulos::NOME);
        t.vencimento = l.texto(col_tesouro_titulos::VENCIMENTO);
        t.data_base = l.texto(col_tesouro_titulos::DATA_BASE);
        t.taxa = l.real(col_tesouro_titulos::TAXA);
        t.preco = l.real(col_tesouro_titulos::PRECO);
        t.fonte = l.texto(col_tesouro_titulos::FONTE);
        if (!std::isfinite(t.taxa)) t.taxa = 0;
        if (!std::isfinite(t.preco)) t.preco = 0;
        cache.push_back(std::move(t));
    }
    return cache;
}

std::optional<TituloTesouro> Banco::_tesouro_cache_para_investimento(const db::Linha& investimento) {
    // Reads the whole cached list for a single lot. Code that goes through many lots can load the
    // list once and call tesouro_do_cache directly.
    return tesouro_do_cache(investimento, listar_tesouro_cache());
}

// Scores each cached bond of the lot's kind and returns a copy of the best one if it reaches 70. A
// bond starts at 80; the year adds 45 or takes 80, a matching name adds 20, the maturity adds up
// to 48 and a known price adds 5. With the right year, the same day and a price that is 80 + 45 +
// 48 + 5 = 178.
std::optional<TituloTesouro> Banco::tesouro_do_cache(const db::Linha& investimento,
                                                     const std::vector<TituloTesouro>& cache) {
    const QString tipo = normalizar_tipo_investimento(investimento.texto_se_existir(col_investimentos::TIPO));
    if (!tipo_tesouro(tipo)) return std::nullopt;
    const QStringList palavras = palavras_do_tipo_tesouro(tipo);

    const QString nome = investimento.texto_se_existir(col_investimentos::NOME).trimmed().toUpper();
    const QString vencimento = investimento.texto_se_existir(col_investimentos::VENCIMENTO).trimmed();
    const QString ano = _ano_no_texto({nome, vencimento});

    const TituloTesouro* melhor = nullptr;
    int maior = 0;
    for (const TituloTesouro& titulo : cache) {
        const QString nome_titulo = titulo.nome.trimmed().toUpper();
        bool do_tipo = false;
        for (const QString& p : palavras) do_tipo = do_tipo || nome_titulo.contains(p);
        if (!do_tipo) continue;  // -999: never a match
        int pontos = 80;
        // The condition covers both contains tests, since || binds tighter than the ternary. A lot
        // without a year gains and loses nothing. With the wrong year the score drops to 0, and
        // name and price bring it back to 25 at most, so only a matching maturity could lift it to
        // 70.
        if (!ano.isEmpty()) pontos += titulo.vencimento.contains(ano) || nome_titulo.contains(ano) ? 45 : -80;
        if (!nome.isEmpty() && (nome_titulo.contains(nome) || nome.contains(nome_titulo))) pontos += 20;
        pontos += pontos_de_vencimento(vencimento, titulo.vencimento);
        if (titulo.preco > 0) pontos += 5;
        // The strict comparison keeps the earlier bond on a tie. The null test lets the first
        // candidate in even with a score of 0, which the final threshold then rejects.
        if (!melhor || pontos > maior) {
            melhor = &titulo;
            maior = pontos;
        }
    }
    if (!melhor || maior < 70) return std::nullopt;
    return *melhor;
}

ResultadoTaxaTesouro Banco::buscar_taxa_tesouro_contratada(const QString& tipo, const QString& nome_digitado,
                                                           const QString& vencimento_digitado,
                                                           const QString& data_aplicacao) {
    // The leading :: selects the free function of the namespace. Without it, name lookup would
    // stop at this member, which takes no services argument.
    return ::ourivel::buscar_taxa_tesouro_contratada(servicos_mercado(), tipo, nome_digitado, vencimento_digitado,
                                                     data_aplicacao);
}

}  // namespace ourivel
