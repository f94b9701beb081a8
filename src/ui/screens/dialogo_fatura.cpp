/*
 * Lists the purchases behind one invoice row of the sheet and carries out the edit or deletion
 * chosen there. The row's ids and creation stamps become fingerprints, which are looked up again
 * in the store to build the lines shown. The dialog itself writes nothing: its buttons emit a
 * signal with the chosen purchase, and the handlers connected by the opening function do the work.
 * That function keeps the fingerprint list alive between deletions, because each deletion shifts
 * the ids and the list has to be renumbered before the next lookup.
 */
#include "ui/screens/dialogo_fatura.h"

#include "common/datas.h"
#include "common/valores.h"
#include "store/colunas_banco.h"
#include "ui/construtores.h"
#include "ui/estilo.h"
#include "ui/ourivel_app.h"
#include "ui/screens/dialogo_despesa.h"
#include "ui/screens/tela_saldos.h"
#include "ui/servicos.h"

#include <QAbstractItemView>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace ourivel {

namespace {

// Height of the purchases table in rows, held fixed however many purchases the invoice has.
constexpr int LINHAS_VISIVEIS = 15;

}  // namespace

// The ids and the creation stamps are parallel lists, and the stamps may be the shorter one: ids 4
// and 7 with a single stamp give 7 an empty stamp instead of reading past the end. The third field
// stays empty, so these fingerprints are good for finding an expense by id and stamp, not for a
// full comparison.
std::vector<Banco::ImpressaoDespesa> impressoes_da_linha(const LinhaPlanilha& linha) {
    std::vector<Banco::ImpressaoDespesa> r;
    for (std::size_t i = 0; i < linha.ids.size(); ++i)
        r.push_back({linha.ids[i], i < linha.criado_em.size() ? linha.criado_em[i] : QString(), QString()});
    return r;
}

std::vector<CompraFatura> compras_da_fatura(Banco& db, const std::vector<Banco::ImpressaoDespesa>& impressoes) {
    std::vector<CompraFatura> r;
    for (const Banco::ImpressaoDespesa& i : impressoes) {
        const std::optional<db::Linha> d = db.obter_despesa(i.id);
        // Ids are reused after a deletion, so finding a record is not enough: the stamp must agree
        // as well. An empty stamp therefore matches only an expense stored without one.
        if (!d || d->texto(col_despesas::CRIADO_EM) != i.criado_em) continue;
        CompraFatura c;
        // Rebuilt from the record just read, so a deletion later receives a full fingerprint and
        // not the partial one made from the row.
        c.impressao = Banco::impressao_despesa(*d);
        const QString cartao = d->texto(col_despesas::CARTAO_NOME).trimmed();
        c.cartao = cartao.isEmpty() ? QStringLiteral("-") : cartao;
        c.compra = d->texto(col_despesas::NOME);
        c.valor = d->real(col_despesas::VALOR_TOTAL);
        const qint64 atual = d->inteiro(col_despesas::PARCELA_ATUAL);
        const qint64 total = d->inteiro(col_despesas::PARCELAS_TOTAL);
        // Position and count fall back to 1 independently when they are zero or negative: 0 and 0
        // show "1/1", 3 and 0 show "3/1".
        c.parcela = QString::number(atual > 0 ? atual : 1) + u'/' + QString::number(total > 0 ? total : 1);
        c.status = status_planilha(d->valor(col_despesas::STATUS));
        r.push_back(std::move(c));
    }
    return r;
}

// With ids 3, 5 and 8, deleting 5 leaves 3 and 7: the deleted one drops out, lower ids stay and
// higher ones move down by one. Stamps are untouched, since they identify the same expenses under
// their new ids. Apply it exactly once per successful deletion, or the list and the store drift
// apart.
std::vector<Banco::ImpressaoDespesa> depois_de_excluir(const std::vector<Banco::ImpressaoDespesa>& impressoes,
                                                       const Banco::ImpressaoDespesa& excluida) {
    std::vector<Banco::ImpressaoDespesa> r;
    for (Banco::ImpressaoDespesa i : impressoes) {
        if (i.id == excluida.id) continue;
        if (i.id > excluida.id) --i.id;
        r.push_back(std::move(i));
    }
    return r;
}

// Builds the widgets with empty labels and an empty table; the texts and rows arrive with mostrar,
// which the opener calls first and again after each deletion. Account and due date are copied from
// the row because the header is rewritten every time.
DialogoFatura::DialogoFatura(QWidget* janela, const LinhaPlanilha& linha)
    : DialogoPopup(janela, QStringLiteral("Fatura - ") + linha.conta, 980, 720),
      m_conta(linha.conta),
      m_vencimento(linha.venc) {
    QVBoxLayout* v = corpo();
    m_cabecalho = rotulo(this, QString(), 12, true, COR_DOURADO_CLARO);
    m_cabecalho->setObjectName(QStringLiteral("cabecalho_fatura"));
    m_cabecalho->setWordWrap(true);
    v->addWidget(m_cabecalho);
    m_cartoes = rotulo(this, QString(), 10, false, COR_TEXTO_FRACO);
    m_cartoes->setObjectName(QStringLiteral("cartoes_fatura"));
    m_cartoes->setWordWrap(true);
    v->addWidget(m_cartoes);

    // The expense id serves as the row's key. It is valid only until the next deletion renumbers
    // the store, after which the model must be loaded again.
    m_modelo = new ModeloTabela<CompraFatura>(
        {
            {QStringLiteral("Cartão"),
             260,
             [](const CompraFatura& c) { return c.cartao; },
             {},
             {},
             Qt::AlignLeft | Qt::AlignVCenter},
            {QStringLiteral("Compra"),
             300,
             [](const CompraFatura& c) { return c.compra; },
             {},
             {},
             Qt::AlignLeft | Qt::AlignVCenter},
            {QStringLiteral("Valor"),
             130,
             [](const CompraFatura& c) { return dinheiro(c.valor); },
             {},
             {},
             Qt::AlignRight | Qt::AlignVCenter},
            {QStringLiteral("Parcela"), 90, [](const CompraFatura& c) { return c.parcela; }},
            {QStringLiteral("Status"), 150, [](const CompraFatura& c) { return c.status; }},
        },
        [](const CompraFatura& c) { return QVariant(c.impressao.id); }, this);
    m_tabela = nova_tabela(this, QStringLiteral("tabela_fatura"), m_modelo);
    m_tabela->setSelectionMode(QAbstractItemView::SingleSelection);
    fixar_linhas_visiveis(m_tabela, LINHAS_VISIVEIS);
    v->addWidget(m_tabela);
    v->addStretch(1);

    auto* botoes = new QHBoxLayout;
    botoes->setSpacing(8);
    // Both action buttons go through pedir and differ only in the signal they pass, so the check
    // for a chosen row exists once.
    QPushButton* editar_b = botao_colorido(
        this, QStringLiteral("Editar compra"), [this] { pedir(&DialogoFatura::editar); }, QLatin1String(COR_AZUL));
    editar_b->setObjectName(QStringLiteral("botao_editar_compra"));
    QPushButton* excluir_b = botao_colorido(
        this, QStringLiteral("Excluir compra"), [this] { pedir(&DialogoFatura::excluir); },
        QLatin1String(COR_VERMELHO));
    excluir_b->setObjectName(QStringLiteral("botao_excluir_compra"));
    QPushButton* fechar_b = botao_colorido(
        this, QStringLiteral("Fechar"), [this] { close(); }, QLatin1String(COR_CINZA), QLatin1String(COR_TEXTO));
    fechar_b->setObjectName(QStringLiteral("botao_fechar_fatura"));
    botoes->addWidget(editar_b);
    botoes->addWidget(excluir_b);
    botoes->addStretch(1);
    botoes->addWidget(fechar_b);
    v->addLayout(botoes);

    // The clicked index is ignored; the double click takes the same route as the edit button and
    // works on the table's chosen row.
    connect(m_tabela, &QTableView::doubleClicked, this, [this] { pedir(&DialogoFatura::editar); });
}

QString DialogoFatura::cabecalho() const {
    return m_cabecalho->text();
}

// The total adds up just the purchases passed in, so one that vanished from the store no longer
// counts. Cards are listed once each, in order and without the "-" placeholder: B, -, A, B gives
// "A, B", and a lone "-" remains when no purchase has a card.
void DialogoFatura::mostrar(const std::vector<CompraFatura>& compras) {
    double total = 0;
    QStringList cartoes;
    for (const CompraFatura& c : compras) {
        total += c.valor;
        if (c.cartao != QStringLiteral("-") && !cartoes.contains(c.cartao)) cartoes << c.cartao;
    }
    std::sort(cartoes.begin(), cartoes.end());
    m_cabecalho->setText(m_conta + QStringLiteral("  •  vence ") + iso_para_br(m_vencimento) + QStringLiteral("  •  ") +
                         dinheiro(total));
    m_cartoes->setText(QStringLiteral("Cartões: ") +
                       (cartoes.isEmpty() ? QStringLiteral("-") : cartoes.join(QStringLiteral(", "))));
    m_modelo->carregar(compras);
}

// Takes the signal as a member pointer, which works because Qt signals are ordinary member
// functions. Without a chosen purchase nothing is emitted.
void DialogoFatura::pedir(void (DialogoFatura::*sinal)(const CompraFatura&)) {
    if (const auto c = escolhida(this, m_tabela, *m_modelo, QStringLiteral("Selecione uma compra.")))
        emit(this->*sinal)(*c);
}

DialogoFatura* popup_detalhe_fatura(OurivelApp& app, const LinhaPlanilha& linha, std::function<void()> recarregar) {
    auto* d = new DialogoFatura(&app, linha);
    // What the dialog lists, kept across deletions with the ids they renumber.
    auto impressoes = std::make_shared<std::vector<Banco::ImpressaoDespesa>>(impressoes_da_linha(linha));
    // The first fill happens before the signals are connected and before the caller gets the
    // dialog.
    d->mostrar(compras_da_fatura(app.db(), *impressoes));
    // The handlers outlive this function, so they hold guarded pointers that turn null when the
    // window or the dialog is destroyed, and check both before use.
    QPointer<OurivelApp> janela = &app;
    QPointer<DialogoFatura> dialogo = d;
    QObject::connect(d, &DialogoFatura::editar, &app, [janela, dialogo, recarregar](const CompraFatura& c) {
        if (!janela || !dialogo) return;
        dialogo->close();
        popup_despesa(*janela, c.impressao.id, recarregar);
    });
    // The list is captured through a shared pointer so that changes made by one deletion are still
    // there for the next; a plain copy would be const inside the lambda.
    QObject::connect(d, &DialogoFatura::excluir, &app,
                     [janela, dialogo, recarregar, impressoes](const CompraFatura& c) {
                         if (!janela || !dialogo) return;
                         if (!dialogos().perguntar(dialogo, QStringLiteral("Confirmar"),
                                                   QStringLiteral("Excluir esta compra da fatura?")))
                             return;
                         // A failed deletion stops here, with the list, the table and the caller's
                         // screen unchanged.
                         if (!tentar(dialogo, [&] { janela->db().excluir_despesa(c.impressao); })) return;
                         positivo();
                         *impressoes = depois_de_excluir(*impressoes, c.impressao);
                         dialogo->mostrar(compras_da_fatura(janela->db(), *impressoes));
                         // The callback is optional; calling an empty std::function would throw.
                         if (recarregar) recarregar();
                     });
    return d;
}

// The namespace qualification is needed: inside the class the bare name finds this member, not the
// free function.
QDialog* OurivelApp::popup_detalhe_fatura(const LinhaPlanilha& linha, std::function<void()> recarregar) {
    return ourivel::popup_detalhe_fatura(*this, linha, std::move(recarregar));
}

}  // namespace ourivel
