/*
 * Shows one row per card text of an import and keeps its digits field and card list in step.
 * Typing digits looks the card up in the store and selects it; picking a card writes its stored
 * digits back. Either edit runs avaliar, which stores the row's verdict, and the public getters
 * read just those verdicts. Entries in m_linhas point to widgets under m_linhas_widget, and montar
 * replaces both together, so a late callback must check that its rows are still the current ones.
 */
#include "ui/screens/importacao_cartoes.h"

#include "store/banco.h"
#include "store/colunas_banco.h"
#include "ui/construtores.h"
#include "ui/estilo.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>

namespace ourivel {

namespace {

// Gives a width in pixels from the widget's current font: at 7 pixels a character, 8 characters
// give 72. Set the font before calling.
int largura_em_caracteres(const QWidget* w, int caracteres) {
    return QFontMetrics(w->font()).averageCharWidth() * caracteres + 16;
}

}  // namespace

PainelCartoesImportacao::PainelCartoesImportacao(Banco& banco, AbrirDialogoCartao abrir_dialogo, QWidget* pai)
    : QFrame(pai), m_banco(banco), m_abrir_dialogo(std::move(abrir_dialogo)) {
    setObjectName(QStringLiteral("painel_cartoes"));
    setProperty(PROP_PAPEL, QStringLiteral("caixa"));
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(16, 12, 16, 14);
    v->setSpacing(8);
    v->addWidget(rotulo(this, QStringLiteral("Cartões encontrados nesta fatura"), 11, true, COR_DOURADO_CLARO));
    montar({});
}

QStringList PainelCartoesImportacao::nomes_dos_cartoes() {
    QStringList nomes;
    for (const db::Linha& c : m_banco.listar_cartoes()) nomes << c.texto(col_cartoes::NOME);
    return nomes;
}

// Replaces all rows; what was typed or picked is not carried over. Needs the layout that the
// constructor installs.
void PainelCartoesImportacao::montar(const QStringList& chaves) {
    if (m_linhas_widget) {
        // Off the panel at once, so that nothing finds the old rows any more;
        // deleted once the events that may still reach them are done.
        m_linhas_widget->hide();
        m_linhas_widget->setParent(nullptr);
        m_linhas_widget->deleteLater();
    }
    m_linhas.clear();
    m_linhas_widget = new QWidget(this);
    m_linhas_widget->setProperty(PROP_PAPEL, QStringLiteral("transparente"));
    layout()->addWidget(m_linhas_widget);
    if (chaves.isEmpty()) {
        auto* v = new QVBoxLayout(m_linhas_widget);
        v->setContentsMargins(0, 0, 0, 0);
        v->addWidget(rotulo(m_linhas_widget,
                            QStringLiteral("Nenhum cartão pra revisar ainda -- escolha um arquivo com despesas."), 10,
                            false, COR_TEXTO_FRACO));
        return;
    }

    auto* g = new QGridLayout(m_linhas_widget);
    g->setContentsMargins(0, 0, 0, 0);
    g->setHorizontalSpacing(12);
    g->setVerticalSpacing(8);
    const QStringList nomes = nomes_dos_cartoes();
    // Sized once before the loop, since growing the vector inside it would invalidate the
    // reference `l`.
    m_linhas.resize(static_cast<size_t>(chaves.size()));
    for (int i = 0; i < chaves.size(); ++i) {
        Linha& l = m_linhas[static_cast<size_t>(i)];
        l.chave = chaves[i];
        const QString sufixo = QString::number(i);

        QLabel* legenda = rotulo(m_linhas_widget, legenda_grupo_cartao(l.chave), 10, true, COR_TEXTO);
        legenda->setObjectName(QStringLiteral("legenda_cartao_") + sufixo);
        g->addWidget(legenda, i, 0);
        g->addWidget(rotulo(m_linhas_widget, QStringLiteral("4 últimos dígitos:"), 10, false, COR_TEXTO_FRACO), i, 1);
        l.digitos = new QLineEdit(m_linhas_widget);
        l.digitos->setObjectName(QStringLiteral("digitos_cartao_") + sufixo);
        l.digitos->setFont(fonte(10));
        l.digitos->setFixedWidth(largura_em_caracteres(l.digitos, 8));
        // A card text that is itself valid last digits fills the field; other text leaves it
        // blank.
        if (importadores::eh_ultimos_digitos_validos(l.chave)) l.digitos->setText(l.chave.trimmed());
        g->addWidget(l.digitos, i, 2);
        g->addWidget(rotulo(m_linhas_widget, QStringLiteral("Cartão cadastrado:"), 10, false, COR_TEXTO_FRACO), i, 3);
        l.cartao = new QComboBox(m_linhas_widget);
        l.cartao->setObjectName(QStringLiteral("cartao_escolhido_") + sufixo);
        l.cartao->setFont(fonte(10));
        l.cartao->setEditable(false);
        l.cartao->setFixedWidth(largura_em_caracteres(l.cartao, 28));
        preencher_opcoes(l, nomes);
        l.cartao->setCurrentIndex(-1);
        g->addWidget(l.cartao, i, 4);
        l.estado = rotulo(m_linhas_widget, QString(), 10, true, COR_VERMELHO);
        l.estado->setObjectName(QStringLiteral("estado_cartao_") + sufixo);
        g->addWidget(l.estado, i, 5);

        // Rows are addressed by index: the vector is rebuilt with the panel.
        connect(l.digitos, &QLineEdit::textEdited, this,
                [this, i] { digitos_mudaram(m_linhas[static_cast<size_t>(i)]); });
        // activated and textEdited fire for the person's actions, not for setCurrentIndex or
        // setText, so the two handlers can write each other's field without looping.
        connect(l.cartao, &QComboBox::activated, this,
                [this, i] { cartao_escolhido(m_linhas[static_cast<size_t>(i)]); });
        // Called by hand because setText emits no textEdited: prefilled digits pick their card and
        // the status gets its first text. The row's three widgets must exist by now.
        digitos_mudaram(l);
    }
    // Column 6 is empty and takes the spare width, which keeps the others packed together.
    g->setColumnStretch(6, 1);
}

// Keeps the selection by text, because positions shift when a card is added; a name that is gone
// ends as no selection. The index is set in either case, since Qt selects the first item added to
// an empty list.
void PainelCartoesImportacao::preencher_opcoes(Linha& linha, const QStringList& nomes) {
    const QString atual = linha.cartao->currentIndex() >= 0 ? linha.cartao->currentText() : QString();
    linha.cartao->clear();
    linha.cartao->addItems(nomes);
    linha.cartao->addItem(OPCAO_CRIAR_CARTAO);
    linha.cartao->setCurrentIndex(atual.isEmpty() ? -1 : linha.cartao->findText(atual));
}

// An unknown name leaves the earlier choice standing.
void PainelCartoesImportacao::escolher(Linha& linha, const QString& nome) {
    const int i = linha.cartao->findText(nome);
    if (i >= 0 && i != linha.cartao->currentIndex()) linha.cartao->setCurrentIndex(i);
}

// Invalid digits, or digits of no registered card, keep the current card.
void PainelCartoesImportacao::digitos_mudaram(Linha& linha) {
    const QString digitos = linha.digitos->text().trimmed();
    if (importadores::eh_ultimos_digitos_validos(digitos))
        if (const std::optional<db::Linha> c = m_banco.buscar_cartao_por_digitos(digitos))
            escolher(linha, c->texto(col_cartoes::NOME));
    avaliar(linha);
}

void PainelCartoesImportacao::cartao_escolhido(Linha& linha) {
    const QString nome = linha.cartao->currentText();
    if (nome == OPCAO_CRIAR_CARTAO) {
        criar_cartao(linha);
        return;
    }
    for (const db::Linha& c : m_banco.listar_cartoes())
        if (c.texto(col_cartoes::NOME) == nome) {
            const QString digitos = c.texto(col_cartoes::ULTIMOS_DIGITOS).trimmed();
            // A card stored without digits leaves what the person typed.
            if (!digitos.isEmpty()) linha.digitos->setText(digitos);
            break;
        }
    avaliar(linha);
}

// `linha` must be an element of m_linhas, as its index is worked out from its address. Judging it
// first, with the create entry selected, leaves the row unresolved until a card is saved.
void PainelCartoesImportacao::criar_cartao(Linha& linha) {
    avaliar(linha);
    if (!m_abrir_dialogo) return;
    const size_t indice = static_cast<size_t>(&linha - m_linhas.data());
    // The callback may run after this function returns, so it keeps an index and guarded pointers,
    // not the reference. A QPointer turns null on deletion, so a new rows widget at a reused
    // address cannot pass for the old one.
    QPointer<PainelCartoesImportacao> painel = this;
    QPointer<QWidget> linhas_widget = m_linhas_widget;
    m_abrir_dialogo(linha.chave, linha.digitos->text().trimmed(),
                    [painel, linhas_widget, indice](const QString& cartao, const QString& conta) {
                        // The panel may have been rebuilt by a new analysis meanwhile.
                        if (!painel || painel->m_linhas_widget != linhas_widget || indice >= painel->m_linhas.size())
                            return;
                        // All rows are refilled to offer the new card, and this comes before
                        // escolher, which can select only what is listed.
                        const QStringList nomes = painel->nomes_dos_cartoes();
                        for (Linha& l : painel->m_linhas) painel->preencher_opcoes(l, nomes);
                        Linha& l = painel->m_linhas[indice];
                        const QString digitos = l.digitos->text().trimmed();
                        std::optional<db::Linha> pelos_digitos;
                        if (importadores::eh_ultimos_digitos_validos(digitos))
                            pelos_digitos = painel->m_banco.buscar_cartao_por_digitos(digitos);
                        // The card found by the row's digits wins over the one just saved.
                        painel->escolher(l, pelos_digitos ? pelos_digitos->texto(col_cartoes::NOME) : cartao);
                        if (!conta.trimmed().isEmpty()) emit painel->conta_do_cartao_criado(conta.trimmed());
                        painel->avaliar(l);
                    });
}

// Reads the card names afresh, so a card removed since it was chosen no longer resolves the row.
void PainelCartoesImportacao::avaliar(Linha& linha) {
    const QStringList nomes = nomes_dos_cartoes();
    const QString escolhido = linha.cartao->currentIndex() >= 0 ? linha.cartao->currentText() : QString();
    linha.avaliacao = avaliar_grupo_cartao(linha.digitos->text(), escolhido,
                                           [&](const QString& nome) { return nomes.contains(nome); });
    linha.estado->setText(linha.avaliacao.texto);
    definir_estilo(linha.estado, PROP_COR, linha.avaliacao.resolvido ? COR_VERDE : COR_VERMELHO);
}

// Also true without rows, as nothing is left to resolve.
bool PainelCartoesImportacao::todos_resolvidos() const {
    return std::all_of(m_linhas.begin(), m_linhas.end(), [](const Linha& l) { return l.avaliacao.resolvido; });
}

// Unresolved rows are left out. The empty card text is a key like any other.
QHash<QString, QString> PainelCartoesImportacao::cartoes_escolhidos() const {
    QHash<QString, QString> r;
    for (const Linha& l : m_linhas)
        if (l.avaliacao.resolvido) r.insert(l.chave, l.avaliacao.cartao);
    return r;
}

}  // namespace ourivel
