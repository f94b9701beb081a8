/*
 * Lists the cards of one account and starts the edit or deletion of the selected one. The buttons
 * and the double click go through pedir, which emits the matching signal with the card;
 * popup_cartoes_da_conta holds the handlers. Editing closes this list and opens the card dialog,
 * while deleting keeps it open and refills it through mostrar. The account name, kept from
 * construction, is what finds the account again after a deletion.
 */
#include "ui/screens/dialogo_cartoes_conta.h"

#include "common/valores.h"
#include "store/banco.h"
#include "ui/construtores.h"
#include "ui/estilo.h"
#include "ui/ourivel_app.h"
#include "ui/screens/dialogo_cartao.h"
#include "ui/screens/tela_saldos.h"
#include "ui/servicos.h"

#include <QAbstractItemView>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace ourivel {

namespace {

constexpr int LINHAS_VISIVEIS = 10;

// Uses the row's own figures, available amount included, without recalculating them, so they agree
// with the row they came from.
QString texto_resumo(const ContaLimite& c) {
    return c.conta + QStringLiteral("  •  limite ") + dinheiro(c.limite) + QStringLiteral("  •  usado ") +
           dinheiro(c.usado) + QStringLiteral("  •  livre ") + dinheiro(c.disponivel);
}

}  // namespace

// Builds the summary and table empty and leaves the content to mostrar at the end, the same call
// that refreshes them after a deletion.
DialogoCartoesConta::DialogoCartoesConta(QWidget* janela, const ContaLimite& conta)
    : DialogoPopup(janela, QStringLiteral("Cartões - ") + conta.conta, 820, 560), m_conta(conta.conta) {
    QVBoxLayout* v = corpo();
    m_resumo = rotulo(this, QString(), 11, true, COR_DOURADO_CLARO);
    m_resumo->setObjectName(QStringLiteral("resumo_cartoes_conta"));
    m_resumo->setWordWrap(true);
    v->addWidget(m_resumo);
    v->addWidget(rotulo(this, QStringLiteral("O limite acima é da conta e é dividido por todos os cartões dela."), 9,
                        false, COR_TEXTO_FRACO));

    // The last function gives each row its key, the card's id. Names are for display and are not
    // used to tell rows apart.
    m_modelo = new ModeloTabela<CartaoDaConta>(
        {
            {QStringLiteral("Cartão"),
             380,
             [](const CartaoDaConta& c) { return c.impressao.nome; },
             {},
             {},
             Qt::AlignLeft | Qt::AlignVCenter},
            {QStringLiteral("Tipo"), 120, [](const CartaoDaConta& c) { return c.tipo; }},
            {QStringLiteral("Usado neste cartão"),
             170,
             [](const CartaoDaConta& c) { return dinheiro(c.usado); },
             {},
             {},
             Qt::AlignRight | Qt::AlignVCenter},
        },
        [](const CartaoDaConta& c) { return QVariant(c.impressao.id); }, this);
    m_tabela = nova_tabela(this, QStringLiteral("tabela_cartoes_conta"), m_modelo);
    // One row at a time, since pedir hands over a single card.
    m_tabela->setSelectionMode(QAbstractItemView::SingleSelection);
    fixar_linhas_visiveis(m_tabela, LINHAS_VISIVEIS);
    v->addWidget(m_tabela);
    v->addStretch(1);

    auto* botoes = new QHBoxLayout;
    botoes->setSpacing(8);
    QPushButton* editar_b = botao_colorido(
        this, QStringLiteral("Editar cartão"), [this] { pedir(&DialogoCartoesConta::editar); },
        QLatin1String(COR_AZUL));
    editar_b->setObjectName(QStringLiteral("botao_editar_cartao"));
    QPushButton* excluir_b = botao_colorido(
        this, QStringLiteral("Excluir cartão"), [this] { pedir(&DialogoCartoesConta::excluir); },
        QLatin1String(COR_VERMELHO));
    excluir_b->setObjectName(QStringLiteral("botao_excluir_cartao_lista"));
    QPushButton* fechar_b = botao_colorido(
        this, QStringLiteral("Fechar"), [this] { close(); }, QLatin1String(COR_CINZA), QLatin1String(COR_TEXTO));
    fechar_b->setObjectName(QStringLiteral("botao_fechar_cartoes"));
    botoes->addWidget(editar_b);
    botoes->addWidget(excluir_b);
    botoes->addStretch(1);
    botoes->addWidget(fechar_b);
    v->addLayout(botoes);

    // A double click acts as "Editar cartão", by the same route as the button.
    connect(m_tabela, &QTableView::doubleClicked, this, [this] { pedir(&DialogoCartoesConta::editar); });
    mostrar(conta);
}

// Summary and rows are replaced together, so the totals match the cards listed. The window title
// and the kept account name do not change, so `conta` should be the same account.
void DialogoCartoesConta::mostrar(const ContaLimite& conta) {
    m_resumo->setText(texto_resumo(conta));
    m_modelo->carregar(conta.cartoes);
}

// Takes the signal as a member pointer, so that both actions share one selection check. With no
// card chosen, nothing is emitted and the message given here is used.
void DialogoCartoesConta::pedir(void (DialogoCartoesConta::*sinal)(const CartaoDaConta&)) {
    if (const auto c = escolhida(this, m_tabela, *m_modelo, QStringLiteral("Selecione um cartão.")))
        emit(this->*sinal)(*c);
}

DialogoCartoesConta* popup_cartoes_da_conta(OurivelApp& app, const ContaLimite& conta,
                                            std::function<void()> recarregar) {
    auto* d = new DialogoCartoesConta(&app, conta);
    QPointer<OurivelApp> janela = &app;
    QPointer<DialogoCartoesConta> dialogo = d;
    QObject::connect(d, &DialogoCartoesConta::editar, &app, [janela, dialogo](const CartaoDaConta& c) {
        if (!janela || !dialogo) return;
        // `c` belongs to pedir's frame and outlives the close. No save callback is passed on, so
        // after an edit the limits screen is shown instead of `recarregar` being run.
        dialogo->close();
        popup_cartao(*janela, c.impressao.id);
    });
    QObject::connect(d, &DialogoCartoesConta::excluir, &app, [janela, dialogo, recarregar](const CartaoDaConta& c) {
        if (!janela || !dialogo) return;
        if (!dialogos().perguntar(dialogo, QStringLiteral("Confirmar"),
                                  QStringLiteral("Excluir este cartão? A numeração será reorganizada.")))
            return;
        // Passes the card's whole stored impression rather than just its id. If the deletion
        // fails, the list stays as it was.
        if (!tentar(dialogo, [&] { janela->db().excluir_cartao(c.impressao); })) return;
        positivo();
        // The cards left, under the ids the deletion gave them.
        ContaLimite restante;
        // Stands in when the deleted card was the account's last and the account has no row any
        // more: the list then shows the name with no cards. Otherwise the loop replaces it with
        // the fresh row.
        restante.conta = dialogo->conta();
        for (const ContaLimite& l : linhas_limites(janela->db()))
            if (l.conta == dialogo->conta()) restante = l;
        dialogo->mostrar(restante);
        // Runs after this list is already up to date, so the caller's screen follows while the
        // dialog stays open for another deletion.
        if (recarregar) recarregar();
    });
    return d;
}

}  // namespace ourivel
