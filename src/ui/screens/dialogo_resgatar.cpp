/*
 * Collects a redemption request and shows an estimate while it is typed. Changes to the amount or
 * the quantity pass both texts to previa_resgate, together with the store and the investment's id.
 * On confirmation ler_resgate turns the fields into a request, a question follows, and the signal
 * goes out only after a yes. The redemption itself is not written here; that is up to whoever
 * receives the signal.
 */
#include "ui/screens/dialogo_resgatar.h"

#include "store/banco.h"
#include "ui/construtores.h"
#include "ui/estilo.h"
#include "ui/servicos.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace ourivel {

// `db` is kept as a reference and used at each preview, so the store must outlive the dialog. The
// account list is copied, because confirmation hands it to ler_resgate later.
DialogoResgatar::DialogoResgatar(QWidget* janela, Banco& db, qint64 base_id, const CabecalhoResgate& cabecalho,
                                 const QStringList& contas, const QString& destino)
    : DialogoPopup(janela, QStringLiteral("Resgatar investimento"), 860, 520),
      m_db(db),
      m_base_id(base_id),
      m_contas(contas) {
    setObjectName(QStringLiteral("dialogo_resgatar"));
    QVBoxLayout* v = corpo();
    QLabel* ativo = rotulo(this, cabecalho.ativo, 12, true, COR_TEXTO);
    ativo->setObjectName(QStringLiteral("texto_ativo_resgate"));
    v->addWidget(ativo);
    QLabel* disponivel = rotulo(this, cabecalho.disponivel, 10, true, COR_DOURADO_CLARO);
    disponivel->setObjectName(QStringLiteral("texto_disponivel_resgate"));
    disponivel->setWordWrap(true);
    v->addWidget(disponivel);
    QLabel* fifo = rotulo(this,
                          QStringLiteral("O resgate usa FIFO: consome primeiro a aplicação mais antiga. Em renda "
                                         "fixa/Tesouro, calcula IOF se tiver menos de 30 dias e IR regressivo sobre o "
                                         "rendimento."),
                          9, false, COR_TEXTO_FRACO);
    fifo->setWordWrap(true);
    v->addWidget(fifo);

    auto* grade = new QWidget(this);
    m_destino = combo(grade, QStringLiteral("Banco de destino"), m_contas, 0, 0, 30, true);
    m_destino->setObjectName(QStringLiteral("campo_destino_resgate"));
    m_valor = entry(grade, QStringLiteral("Líquido que vai cair na conta (R$)"), 0, 1, 18);
    m_valor->setObjectName(QStringLiteral("campo_valor_resgate"));
    m_quantidade = entry(grade, QStringLiteral("Ou quantidade/cotas"), 1, 0, 18);
    m_quantidade->setObjectName(QStringLiteral("campo_quantidade_resgate"));
    m_observacao = entry(grade, QStringLiteral("Observação"), 1, 1, 30);
    m_observacao->setObjectName(QStringLiteral("campo_observacao_resgate"));
    // The field builders lay out this widget; the cast skips the spacing if its layout is not a
    // grid.
    if (auto* g = qobject_cast<QGridLayout*>(grade->layout())) {
        g->setHorizontalSpacing(14);
        g->setVerticalSpacing(10);
        for (int c = 0; c < 2; ++c) g->setColumnStretch(c, 1);
    }
    v->addWidget(grade);

    m_previa = rotulo(this, QString(), 10, true, COR_TEXTO);
    m_previa->setObjectName(QStringLiteral("previa_resgate"));
    m_previa->setWordWrap(true);
    // Reserves 48 pixels, so a short or empty preview takes as much room as a longer one up to
    // that height.
    m_previa->setMinimumHeight(48);
    v->addWidget(m_previa);
    v->addStretch(1);

    auto* botoes = new QHBoxLayout;
    botoes->addStretch(1);
    QPushButton* ok = botao(
        this, QStringLiteral("Confirmar resgate"), [this] { _confirmar(); }, QLatin1String(COR_VERDE));
    ok->setObjectName(QStringLiteral("botao_confirmar_resgate"));
    botoes->addWidget(ok);
    v->addLayout(botoes);

    m_destino->setEditText(destino);
    connect(m_valor, &QLineEdit::textChanged, this, [this] { atualizar_previa(); });
    connect(m_quantidade, &QLineEdit::textChanged, this, [this] { atualizar_previa(); });
    // Run once by hand so the preview also covers the starting fields; it needs m_previa, which
    // exists by now.
    atualizar_previa();

    m_foco_inicial = m_valor;
    QPointer<QLineEdit> foco = m_valor;
    QTimer::singleShot(60, this, [foco] {
        if (foco) foco->setFocus();
    });
}

QString DialogoResgatar::texto_previa() const {
    return m_previa->text();
}

void DialogoResgatar::atualizar_previa() {
    m_previa->setText(previa_resgate(m_db, m_base_id, m_valor->text(), m_quantidade->text()));
}

void DialogoResgatar::_confirmar() {
    // A text that ler_resgate refuses raises an error that tentar reports over this dialog, and
    // the request is abandoned before the question is asked.
    PedidoResgate p;
    if (!tentar(this, [&] {
            p = ler_resgate(m_valor->text(), m_quantidade->text(), m_destino->currentText(), m_observacao->text(),
                            m_contas);
        }))
        return;
    if (!dialogos().perguntar(
            this, QStringLiteral("Confirmar resgate"),
            QStringLiteral("Confirmar resgate usando FIFO e creditar o valor líquido solicitado no saldo escolhido?")))
        return;
    // Closing is not done here, so the typed fields are still there if the receiver refuses the
    // request.
    emit confirmar(p);
}

}  // namespace ourivel
