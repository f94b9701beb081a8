/*
 * Shows the lots of one asset in a table that is filled once, during construction. It reads no
 * store: the caller supplies the rows, and they stay as they were when the dialog opened.
 */
#include "ui/screens/dialogo_historico_ativo.h"

#include "common/valores.h"
#include "ui/construtores.h"
#include "ui/estilo.h"

#include <QTableView>
#include <QVBoxLayout>

namespace ourivel {

// The lots are taken by value and moved into the model, so a caller that passes a temporary pays
// for no copy.
DialogoHistoricoAtivo::DialogoHistoricoAtivo(QWidget* janela, const QString& ativo,
                                             std::vector<LinhaHistoricoLote> lotes)
    : DialogoPopup(janela, QStringLiteral("Histórico - ") + ativo, 980, 500) {
    setObjectName(QStringLiteral("dialogo_historico_ativo"));
    QVBoxLayout* v = corpo();
    v->addWidget(rotulo(this, QStringLiteral("Histórico de aplicações: ") + ativo, 12, true, COR_TEXTO));
    using L = LinhaHistoricoLote;
    // The percentage is computed for display from the applied and the net value, not the gross
    // one, so it reflects the return after the estimated taxes. The lot's id is the row key, and
    // the dialog owns the model.
    auto* modelo = new ModeloTabela<L>(
        {
            {QStringLiteral("Data"), 100, [](const L& l) { return texto_data(l.data); }},
            {QStringLiteral("Qtd"), 80, [](const L& l) { return l.quantidade; }},
            {QStringLiteral("Valor aplicado"), 120, [](const L& l) { return dinheiro(l.aplicado); }},
            {QStringLiteral("Valor bruto"), 120, [](const L& l) { return dinheiro(l.bruto); }},
            {QStringLiteral("Valor líquido"), 120, [](const L& l) { return dinheiro(l.liquido); }},
            {QStringLiteral("Rentab. %"), 90,
             [](const L& l) { return texto_percentual(rentabilidade_percentual(l.aplicado, l.liquido)); }},
            {QStringLiteral("IR est."), 90, [](const L& l) { return dinheiro(l.ir); }},
            {QStringLiteral("IOF est."), 90, [](const L& l) { return dinheiro(l.iof); }},
            {QStringLiteral("Aviso"), 320, [](const L& l) { return l.aviso; }, {}, {}, Qt::AlignLeft},
        },
        [](const L& l) { return QVariant(l.id); }, this);
    modelo->carregar(std::move(lotes));
    m_tabela = nova_tabela(this, QStringLiteral("tabela_historico_ativo"), modelo);
    // The stretch factor gives the table all the height the title leaves.
    v->addWidget(m_tabela, 1);
}

}  // namespace ourivel
