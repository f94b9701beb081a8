/*
 * Lists the people of an account and turns the buttons and the delete action into request signals
 * about the selected row. Rows arrive as a whole through carregar, and the dialog changes no
 * account data itself. Both requests pass through _com_escolhida, which looks up the selection and
 * emits the signal it was given; the receiver does the work and loads fresh rows.
 */
#include "ui/dialogo_pessoas.h"

#include "ui/construtores.h"
#include "ui/estilo.h"
#include "ui/teclado.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace ourivel {

DialogoPessoas::DialogoPessoas(QWidget* pai, qint64 conta_id)
    : JanelaModal(pai, QStringLiteral("janela_gerenciar_pessoas"), QStringLiteral("Gerenciar pessoas"), 640, 440, 560,
                  380),
      m_conta_id(conta_id) {
    QVBoxLayout* v = corpo();
    v->addWidget(rotulo(this, QStringLiteral("Pessoas desta conta"), 16, true, COR_DOURADO_CLARO));
    // Each column carries a function that turns a row into its text, so a new column needs no
    // change in carregar. The lambda after the list yields the person's id, which does not depend
    // on position or name.
    m_modelo = new ModeloTabela<LinhaPessoa>(
        {
            {QStringLiteral("ID"), 55, [](const LinhaPessoa& p) { return QString::number(p.id); }},
            {QStringLiteral("Nome de identificação"), 280, [](const LinhaPessoa& p) { return p.nome; }},
            {QStringLiteral("Criado em"), 200, [](const LinhaPessoa& p) { return texto_momento(p.criado_em); }},
        },
        [](const LinhaPessoa& p) { return QVariant(p.id); }, this);
    m_tabela = nova_tabela(this, QStringLiteral("tabela_pessoas"), m_modelo);
    // Eight rows high, below the headings.
    m_tabela->setMinimumHeight(m_tabela->horizontalHeader()->sizeHint().height() + 8 * 31 + 4);
    v->addWidget(m_tabela, 1);
    m_foco_inicial = m_tabela;

    auto* botoes = new QHBoxLayout;
    QPushButton* b_redefinir = botao_colorido(
        this, QStringLiteral("Redefinir senha"), [this] { _com_escolhida(&DialogoPessoas::pedido_redefinir_senha); },
        QLatin1String(COR_DOURADO));
    b_redefinir->setObjectName(QStringLiteral("botao_redefinir_pessoa"));
    QPushButton* b_remover = botao_colorido(
        this, QStringLiteral("Remover pessoa"), [this] { _com_escolhida(&DialogoPessoas::pedido_remover); },
        QLatin1String(COR_VERMELHO));
    b_remover->setObjectName(QStringLiteral("botao_remover_pessoa"));
    QPushButton* b_fechar = botao(this, QStringLiteral("Fechar"), [this] { close(); });
    b_fechar->setObjectName(QStringLiteral("botao_fechar_pessoas"));
    botoes->addWidget(b_redefinir);
    botoes->addWidget(b_remover);
    botoes->addStretch(1);
    botoes->addWidget(b_fechar);
    v->addLayout(botoes);

    // Emits the same request as the remove button, with the same check for a selection.
    definir_acao_apagar(m_tabela, [this] { _com_escolhida(&DialogoPessoas::pedido_remover); });
}

// Takes the rows by value and moves them on, so a caller that is done with its vector can move it
// in without a copy.
void DialogoPessoas::carregar(std::vector<LinhaPessoa> pessoas) {
    m_modelo->carregar(std::move(pessoas));
}

void DialogoPessoas::_com_escolhida(void (DialogoPessoas::*sinal)(const LinhaPessoa&)) {
    // Holds a copy of the row: a receiver may call carregar while the signal is still running,
    // which would invalidate a reference into the model. Without a selection nothing is emitted.
    const std::optional<LinhaPessoa> pessoa =
        escolhida(this, m_tabela, *m_modelo, QStringLiteral("Selecione uma pessoa."));
    if (pessoa) emit(this->*sinal)(*pessoa);
}

}  // namespace ourivel
