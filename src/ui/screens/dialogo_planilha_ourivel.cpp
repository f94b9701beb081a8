/*
 * Lets the person check a workbook before it is merged into the store. The path is chosen, the
 * workbook is analysed, and the dialog shows the summary with a ticked box for each account that
 * is already present. Confirming emits the names of the unticked ones, and the handler in
 * abrir_planilha_ourivel writes the same analysis that fed the dialog, passing those names along.
 * The analysis has to succeed before the dialog is created, and the dialog itself does not touch
 * the store.
 */
#include "ui/screens/dialogo_planilha_ourivel.h"

#include "reports/reimportacao_planilha.h"
#include "store/banco.h"
#include "ui/construtores.h"
#include "ui/estilo.h"
#include "ui/ourivel_app.h"
#include "ui/servicos.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace ourivel {

namespace {

constexpr int LARGURA = 760;
// A workbook may repeat dozens of accounts: past this height their boxes scroll.
constexpr int ALTURA_MAXIMA_CONTAS = 230;

// Tall enough for the summary, the accounts' boxes (up to the scrolling
// height) and the button, without an empty middle.
int altura_para(qsizetype contas) {
    if (contas == 0) return 340;
    // Each account adds 28 pixels up to the scrolling height: 3 accounts give 420 + 84 = 504,
    // while 9 or more give 252, cut to 230, so 650. Capping the count at 9 before the conversion
    // to int keeps a long list from overflowing.
    return 420 + std::min<int>(ALTURA_MAXIMA_CONTAS, 28 * int(std::min<qsizetype>(contas, 9)));
}

}  // namespace

DialogoPlanilhaOurivel::DialogoPlanilhaOurivel(QWidget* janela, const QString& nome_arquivo, const QStringList& resumo,
                                               const QStringList& contas_existentes)
    : DialogoPopup(janela, QStringLiteral("Importar planilha Ourivel"), LARGURA,
                   altura_para(contas_existentes.size())) {
    QVBoxLayout* v = corpo();
    v->setSpacing(12);

    QLabel* arquivo = rotulo(this, QStringLiteral("Arquivo: ") + nome_arquivo, 11, true, COR_DOURADO_CLARO);
    arquivo->setObjectName(QStringLiteral("arquivo_planilha"));
    arquivo->setWordWrap(true);
    v->addWidget(arquivo);
    QLabel* linhas = rotulo(this, resumo.join(u'\n'), 10, false, COR_TEXTO);
    linhas->setObjectName(QStringLiteral("resumo_planilha"));
    linhas->setWordWrap(true);
    v->addWidget(linhas);

    if (!contas_existentes.isEmpty()) {
        auto* caixa = new QFrame(this);
        caixa->setObjectName(QStringLiteral("caixa_contas_repetidas"));
        caixa->setProperty(PROP_PAPEL, QStringLiteral("bloco"));
        auto* cv = new QVBoxLayout(caixa);
        cv->setContentsMargins(14, 10, 14, 12);
        cv->setSpacing(8);
        QLabel* titulo = rotulo(caixa, QStringLiteral("Contas repetidas -- importar os dados dessa conta também?"), 10,
                                true, COR_DOURADO_CLARO);
        titulo->setWordWrap(true);
        cv->addWidget(titulo);

        auto* rolagem = new QScrollArea(caixa);
        rolagem->setWidgetResizable(true);
        rolagem->setFrameShape(QFrame::NoFrame);
        auto* lista = new QWidget(rolagem);
        lista->setProperty(PROP_PAPEL, QStringLiteral("transparente"));
        auto* lv = new QVBoxLayout(lista);
        lv->setContentsMargins(0, 0, 6, 0);
        lv->setSpacing(6);
        // The list widget owns the boxes through Qt's parent link; m_contas only keeps pointers to
        // read the ticks on confirmation.
        for (const QString& conta : contas_existentes) {
            auto* marca = new QCheckBox(conta, lista);
            marca->setObjectName(QStringLiteral("check_conta_repetida"));
            marca->setChecked(true);
            lv->addWidget(marca);
            m_contas.push_back(marca);
        }
        lv->addStretch(1);
        rolagem->setWidget(lista);
        // Measured after the boxes are in the layout, since the size hint depends on them. A short
        // list is held to its own height plus 4 pixels, and a long one stops at 230 and scrolls.
        rolagem->setMaximumHeight(std::min(ALTURA_MAXIMA_CONTAS, lista->sizeHint().height() + 4));
        cv->addWidget(rolagem);

        QLabel* nota = rotulo(caixa,
                              QStringLiteral("O saldo atual dessas contas nunca é sobrescrito -- só as "
                                             "despesas/investimentos vinculados a elas são importados (sem "
                                             "duplicar)."),
                              9, false, COR_TEXTO_FRACO);
        nota->setObjectName(QStringLiteral("nota_contas_repetidas"));
        nota->setWordWrap(true);
        cv->addWidget(nota);
        v->addWidget(caixa);
        m_foco_inicial = m_contas.front();
    }
    v->addStretch(1);

    auto* rodape = new QHBoxLayout;
    rodape->addStretch(1);
    QPushButton* confirmar = botao(
        this, QStringLiteral("Confirmar importação"),
        [this] {
            // The ticks are read at the click, so the last state counts. With no repeated accounts
            // m_contas is empty and an empty set is emitted.
            QSet<QString> puladas;
            for (const QCheckBox* c : m_contas)
                if (!c->isChecked()) puladas.insert(c->text());
            emit confirmado(puladas);
        },
        COR_VERDE);
    confirmar->setObjectName(QStringLiteral("botao_confirmar_planilha"));
    rodape->addWidget(confirmar);
    v->addLayout(rodape);
    // Without account boxes the constructor has not chosen a focus yet, so the button takes it.
    if (!m_foco_inicial) m_foco_inicial = confirmar;
    // Once the dialog shows itself (45 ms after construction).
    QPointer<QWidget> foco = m_foco_inicial;
    QTimer::singleShot(60, this, [foco] {
        if (foco) foco->setFocus();
    });
}

DialogoPlanilhaOurivel* abrir_planilha_ourivel(OurivelApp& app, const QString& caminho) {
    // Held by the confirmation: the review may stay open while the person
    // decides, and the merge writes what was reviewed.
    auto analise = std::make_shared<AnalisePlanilhaOurivel>();
    // Errors are shown over the main window here, because the dialog does not exist yet.
    if (!tentar(&app, [&] { *analise = analisar_planilha_ourivel(app.db(), caminho); })) return nullptr;
    QStringList existentes;
    for (const ContaPlanilhaOurivel& c : analise->saldos_existentes) existentes << c.nome;
    auto* d =
        new DialogoPlanilhaOurivel(&app, QFileInfo(caminho).fileName(), resumo_analise_planilha(*analise), existentes);
    // The dialog is also the context object, so the connection, and with it this share of the
    // analysis, goes away with the dialog.
    QObject::connect(d, &DialogoPlanilhaOurivel::confirmado, d, [&app, d, analise](const QSet<QString>& puladas) {
        ResumoPlanilhaOurivel r;
        // A refused merge leaves the dialog and its ticks as they are, so the person can confirm
        // again.
        if (!tentar(d, [&] { r = gravar_planilha_ourivel(app.db(), *analise, puladas); })) return;
        d->concluir(QStringLiteral("Importação concluída"), texto_planilha_importada(r));
    });
    return d;
}

DialogoPlanilhaOurivel* popup_importar_planilha_ourivel(OurivelApp& app) {
    const QString caminho = dialogos().escolher_arquivo_para_abrir(
        &app, QStringLiteral("Escolher planilha Ourivel (.xlsx)"), QDir::homePath(),
        QStringLiteral("Excel (*.xlsx);;Todos os arquivos (*)"));
    if (caminho.isEmpty()) return nullptr;
    return abrir_planilha_ourivel(app, caminho);
}

}  // namespace ourivel
