/*
 * Edits the formula of a single expense and shows its result while it is typed. Each change of the
 * text is evaluated against a context loaded when the dialog opened, and the outcome goes to the
 * preview label. Saving only emits the text; the opening function writes it under the fingerprint
 * taken from the expense it read.
 */
#include "ui/screens/dialogo_formula.h"

#include "common/valores.h"
#include "store/colunas_banco.h"
#include "ui/construtores.h"
#include "ui/estilo.h"
#include "ui/ourivel_app.h"
#include "ui/screens/campos_dialogo.h"
#include "ui/screens/despesa_logica.h"
#include "ui/servicos.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace ourivel {

// The context is fetched once here and reused for every preview, so typing does not fetch it
// again. The database is kept by reference and must outlive the dialog.
DialogoFormula::DialogoFormula(QWidget* janela, Banco& db, const db::Linha& despesa)
    : DialogoPopup(janela, QStringLiteral("Fórmula da despesa"), 720, 360),
      m_db(db),
      m_contexto(db.contexto_formulas()) {
    QVBoxLayout* v = corpo();
    QLabel* nome = rotulo(this, despesa.texto(col_despesas::NOME), 14, true, COR_DOURADO_CLARO);
    nome->setObjectName(QStringLiteral("nome_despesa_formula"));
    nome->setWordWrap(true);
    v->addWidget(nome);
    QLabel* ajuda = rotulo(this,
                           QStringLiteral("Deixe em branco pra voltar a ser um valor fixo.\nExemplos:  =saldo*15,5%   "
                                          "•   =conta(\"TREVALO - Inter empresas\")*0,155   •   =1.200,00+350"),
                           9, false, COR_TEXTO_FRACO);
    ajuda->setWordWrap(true);
    v->addWidget(ajuda);
    auto* campo = new QWidget(this);
    m_formula = entry(campo, QStringLiteral("Fórmula"), 0, 0, 50, false, despesa.texto(col_despesas::FORMULA));
    m_formula->setObjectName(QStringLiteral("campo_formula_despesa"));
    v->addWidget(campo);
    m_previa = rotulo(this, QString(), 11, true, COR_VERDE);
    m_previa->setObjectName(QStringLiteral("previa_formula_despesa"));
    m_previa->setWordWrap(true);
    v->addWidget(m_previa);
    v->addStretch(1);

    auto* botoes = new QHBoxLayout;
    botoes->addStretch(1);
    QPushButton* salvar_b = botao_colorido(
        this, QStringLiteral("Salvar fórmula"), [this] { emit salvar(m_formula->text()); }, QLatin1String(COR_LARANJA));
    salvar_b->setObjectName(QStringLiteral("botao_salvar_formula"));
    botoes->addWidget(salvar_b);
    v->addLayout(botoes);

    // Connected after the field already holds the stored formula, so that text triggers no signal;
    // the direct call below produces the first preview.
    connect(m_formula, &QLineEdit::textChanged, this, [this] { atualizar_previa(); });
    atualizar_previa();
    m_foco_inicial = m_formula;
    QPointer<QLineEdit> foco = m_formula;
    // Focus is set shortly after construction. The timer is dropped if the dialog is destroyed
    // first, and the guarded pointer covers the field itself.
    QTimer::singleShot(60, this, [foco] {
        if (foco) foco->setFocus();
    });
}

QString DialogoFormula::previa() const {
    return m_previa->text();
}

void DialogoFormula::atualizar_previa() {
    // The evaluation is passed in as a callback, which leaves the preview logic free of the
    // database and the context.
    mostrar_linha(m_previa, previa_formula_despesa(m_formula->text(), [this](const QString& f) {
                      return m_db.avaliar_formula(f, m_contexto);
                  }));
}

DialogoFormula* popup_formula(OurivelApp& app, qint64 did, std::function<void()> recarregar) {
    const std::optional<db::Linha> despesa = app.db().obter_despesa(did);
    if (!despesa) return nullptr;
    auto* d = new DialogoFormula(&app, app.db(), *despesa);
    // Taken at opening and not at saving, so the write refers to the expense the user saw even if
    // the ids have moved since.
    const Banco::ImpressaoDespesa impressao = Banco::impressao_despesa(*despesa);
    QPointer<OurivelApp> janela = &app;
    QPointer<DialogoFormula> dialogo = d;
    // Captures by copy, because the parameters and locals are gone by the time the user saves.
    QObject::connect(d, &DialogoFormula::salvar, &app, [=](const QString& formula) {
        if (!janela || !dialogo) return;
        // On failure the dialog stays open and the typed formula is kept.
        if (!tentar(dialogo, [&] { janela->db().definir_formula_despesa(impressao, formula); })) return;
        positivo();
        dialogo->close();
        if (recarregar) recarregar();
    });
    return d;
}

// Qualified so that the call reaches the free function instead of recursing into this member.
QDialog* OurivelApp::popup_formula(qint64 did, std::function<void()> recarregar) {
    return ourivel::popup_formula(*this, did, std::move(recarregar));
}

}  // namespace ourivel
