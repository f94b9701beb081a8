/*
 * Turns one card's fields into a request and carries it to the store. The constructor loads a
 * stored card or the prefill into the fields and then calls seguir_conta, which runs again at each
 * change of the account box and may write into the limit and day fields. The three m_digitou
 * flags, set by typing, tell it which of those it must leave alone. _salvar settles the account
 * and emits the request without writing anything; popup_cartao listens, does the write and closes
 * the dialog once the store has accepted it.
 */
#include "ui/screens/dialogo_cartao.h"

#include "common/datas.h"
#include "common/valores.h"
#include "store/colunas_banco.h"
#include "ui/construtores.h"
#include "ui/estilo.h"
#include "ui/ourivel_app.h"
#include "ui/screens/campos_dialogo.h"
#include "ui/screens/despesa_logica.h"
#include "ui/screens/dialogo_resumo_pessoas.h"
#include "ui/screens/dialogo_saldo.h"
#include "ui/screens/limites_logica.h"
#include "ui/screens/tela_limites.h"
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

namespace {

constexpr int LARGURA = 860;
constexpr int ALTURA = 500;

// The first entry is what a new card starts with, so the order matters as well as the content.
const QStringList TIPOS_CARTAO = {QStringLiteral("Físico"), QStringLiteral("Virtual")};

// Starts empty; seguir_conta gives it its text and colour, and the wrap lets a long account name
// take more than one line.
QLabel* linha_informativa(QWidget* pai, const char* nome) {
    QLabel* l = rotulo(pai, QString(), 10, true, COR_TEXTO_FRACO);
    l->setObjectName(QLatin1String(nome));
    l->setWordWrap(true);
    return l;
}

}  // namespace

// Values are gathered into locals first, from the prefill and then, when editing, from the stored
// card over it, so the widgets below are built the same way in both cases.
DialogoCartao::DialogoCartao(QWidget* janela, Banco& db, const std::optional<db::Linha>& cartao,
                             const PrefillCartao& prefill)
    : DialogoPopup(janela, cartao ? QStringLiteral("Editar cartão") : QStringLiteral("Adicionar cartão"), LARGURA,
                   ALTURA),
      m_db(db) {
    QStringList tipos = TIPOS_CARTAO;
    QString tipo = TIPOS_CARTAO.front(), limite, fechamento, vencimento, conta = prefill.banco_vinculado,
            digitos = prefill.ultimos_digitos;
    if (cartao) {
        m_cartao = Banco::impressao_cartao(*cartao);
        // A type another version wrote stays as it is unless changed: it is part of the card's name.
        const QString guardado = cartao->texto(col_cartoes::TIPO).trimmed();
        if (!guardado.isEmpty()) tipo = guardado;
        // Added to this dialog's own copy of the list, so that setCurrentText below finds an entry
        // to select. A stored "Virtual" leaves two choices; any other word becomes a third one.
        if (!tipos.contains(tipo)) tipos << tipo;
        limite = valor_no_campo(cartao->real(col_cartoes::LIMITE_TOTAL));
        fechamento = formatar_dia_texto(cartao->texto(col_cartoes::FECHAMENTO));
        vencimento = formatar_dia_texto(cartao->texto(col_cartoes::VENCIMENTO));
        conta = cartao->texto(col_cartoes::BANCO_VINCULADO);
        digitos = cartao->texto(col_cartoes::ULTIMOS_DIGITOS);
        // The two interest rates have no field here. They are kept from the stored card and sent
        // back by _salvar, since without this an edit would save them as 0.
        m_juros = cartao->real(col_cartoes::JUROS_MES);
        m_juros_parcelado = cartao->real(col_cartoes::JUROS_PARCELADO_MES);
    }
    QVBoxLayout* v = corpo();

    auto* grade = new QWidget(this);
    m_tipo = combo(grade, QStringLiteral("Tipo do cartão"), tipos, 0, 0, 14);
    m_tipo->setObjectName(QStringLiteral("campo_tipo_cartao"));
    m_tipo->setCurrentText(tipo);
    m_limite =
        entry(grade, QStringLiteral("Limite da conta (vale pra todos os cartões dela)"), 0, 1, 22, false, limite);
    m_limite->setObjectName(QStringLiteral("campo_limite_cartao"));
    m_limite->setPlaceholderText(QStringLiteral("0,00"));
    m_fechamento = entry_dia(grade, QStringLiteral("Dia de fechamento da fatura"), 1, 0, 10, fechamento);
    m_fechamento->setObjectName(QStringLiteral("campo_fechamento"));
    m_vencimento = entry_dia(grade, QStringLiteral("Dia de vencimento da fatura"), 1, 1, 10, vencimento);
    m_vencimento->setObjectName(QStringLiteral("campo_vencimento"));
    v->addWidget(grade);

    // The account buttons live in a box of their own: Enter in a field looks
    // for a "Salvar"-like button among the field's containers, and "+ Criar
    // conta" would be one.
    auto* faixa_conta = new QWidget(this);
    auto* linha_conta = new QHBoxLayout(faixa_conta);
    linha_conta->setContentsMargins(0, 0, 0, 0);
    linha_conta->setSpacing(10);
    auto* campo_conta = new QWidget(faixa_conta);
    m_conta = combo(campo_conta, QStringLiteral("Conta vinculada obrigatória"), m_db.opcoes_contas_para_cartao(conta),
                    0, 0, 34, true);
    m_conta->setObjectName(QStringLiteral("campo_conta_cartao"));
    // The choices reorder as the person types; a completer would type for them.
    m_conta->setCompleter(nullptr);
    // Clearing the index also clears the text of an editable box, so the account is written after
    // it. This way the box shows the given text, empty included, instead of the first choice.
    m_conta->setCurrentIndex(-1);
    m_conta->setEditText(conta);
    linha_conta->addWidget(campo_conta, 1);
    auto* botoes_conta = new QWidget(faixa_conta);
    auto* hb = new QHBoxLayout(botoes_conta);
    hb->setContentsMargins(0, 0, 0, 0);
    hb->setSpacing(10);
    QPushButton* criar = botao_colorido(
        botoes_conta, QStringLiteral("+ Criar conta"), [this] { emit criar_conta(); }, QLatin1String(COR_VERDE));
    criar->setObjectName(QStringLiteral("botao_criar_conta"));
    hb->addWidget(criar);
    QPushButton* ver = botao_colorido(
        botoes_conta, QStringLiteral("Ver contas"), [this] { emit ver_contas(); }, QLatin1String(COR_AZUL));
    ver->setObjectName(QStringLiteral("botao_ver_contas"));
    hb->addWidget(ver);
    linha_conta->addWidget(botoes_conta, 0, Qt::AlignBottom);
    v->addWidget(faixa_conta);
    m_linha_conta = linha_informativa(this, "linha_conta_cartao");
    v->addWidget(m_linha_conta);

    auto* campo_digitos = new QWidget(this);
    m_digitos =
        entry(campo_digitos, QStringLiteral("Últimos 4 dígitos do cartão (opcional)"), 0, 0, 12, false, digitos);
    m_digitos->setObjectName(QStringLiteral("campo_digitos"));
    // QLineEdit also cuts text already present: a prefill of "12345" would become "1234" here.
    m_digitos->setMaxLength(4);
    m_digitos->setPlaceholderText(QStringLiteral("ex.: 0113"));
    v->addWidget(campo_digitos);
    m_linha_irmaos = linha_informativa(this, "linha_irmaos");
    v->addWidget(m_linha_irmaos);
    v->addStretch(1);

    auto* botoes = new QHBoxLayout;
    botoes->addStretch(1);
    QPushButton* salvar_b = botao_colorido(
        this, QStringLiteral("Salvar cartão"), [this] { _salvar(); }, QLatin1String(COR_AZUL));
    salvar_b->setObjectName(QStringLiteral("botao_salvar_cartao"));
    botoes->addWidget(salvar_b);
    v->addLayout(botoes);

    // textEdited fires for the person's input and not for setText, so the values seguir_conta
    // fills in leave these flags false. Nothing sets a flag back: a field that was typed into and
    // then emptied still counts as typed.
    connect(m_limite, &QLineEdit::textEdited, this, [this] { m_digitou_limite = true; });
    connect(m_fechamento, &QLineEdit::textEdited, this, [this] { m_digitou_fechamento = true; });
    connect(m_vencimento, &QLineEdit::textEdited, this, [this] { m_digitou_vencimento = true; });
    // Typing and picking from the list arrive by different signals, and both are needed. Text set
    // by code raises neither, which is why escolher_conta calls seguir_conta itself.
    connect(m_conta->lineEdit(), &QLineEdit::textEdited, this, [this] { seguir_conta(); });
    connect(m_conta, &QComboBox::textActivated, this, [this] { seguir_conta(); });
    // Comes last because it writes to both lines and to the limit and day fields, which must exist
    // by now. A prefilled account therefore shows its cards' values from the start.
    seguir_conta();

    // An edit starts at the limit, as its account is already known; a new card starts at the
    // account, which can fill in the other fields.
    m_foco_inicial = editando() ? static_cast<QWidget*>(m_limite) : static_cast<QWidget*>(m_conta);
    QPointer<QWidget> foco = m_foco_inicial;
    // The timer belongs to the dialog, so destroying the dialog within the 60 ms cancels it; the
    // QPointer covers a field that went away on its own.
    QTimer::singleShot(60, this, [foco] {
        if (foco) foco->setFocus();
    });
}

void DialogoCartao::escolher_conta(const QString& conta) {
    m_conta->setEditText(conta);
    seguir_conta();
}

QString DialogoCartao::linha_conta() const {
    return m_linha_conta->text();
}

QString DialogoCartao::linha_irmaos() const {
    return m_linha_irmaos->text();
}

// Reads the text before swapping the choices, so the account is resolved from what was typed
// whatever the swap does to the box. Everything after that depends on the resolved name, not on
// the text.
void DialogoCartao::seguir_conta() {
    const QString texto = m_conta->currentText();
    trocar_opcoes(m_conta, m_db.opcoes_contas_para_cartao(texto));
    const QString conta = m_db.resolver_conta_digitada(texto);
    if (!conta.isEmpty()) {
        // The row is looked up for its balance; if there is none, the line falls back to the bare
        // account name.
        const std::optional<db::Linha> linha = m_db.obter_saldo_por_nome(conta);
        mostrar_linha(m_linha_conta, {QStringLiteral("Selecionado: ") + (linha ? texto_conta_com_saldo(*linha) : conta),
                                      QStringLiteral("dourado")});
    } else if (m_conta->count() == 0) {
        // Takes an empty list after the swap to mean that no account exists. This holds as long as
        // the choices are reordered by the text and not filtered by it.
        mostrar_linha(m_linha_conta,
                      {QStringLiteral("Nenhuma conta cadastrada. Crie uma conta antes de salvar o cartão."),
                       QStringLiteral("vermelho")});
    } else {
        mostrar_linha(m_linha_conta,
                      {QStringLiteral("Digite ou escolha uma conta vinculada."), QStringLiteral("texto_fraco")});
    }

    std::vector<db::Linha> irmaos;
    // The card being edited is not its own sibling. With cards 5, 7 and 9 in the account, editing
    // 7 leaves 5 and 9, while a new card leaves all three.
    for (db::Linha& c : m_db.cartoes_da_conta(conta))
        if (!m_cartao || c.inteiro(col_cartoes::ID) != m_cartao->id) irmaos.push_back(std::move(c));
    // Returns before any filling, so the limit and days keep what they hold, and front() further
    // down has at least one row to read.
    if (irmaos.empty()) {
        mostrar_linha(m_linha_irmaos, {texto_sem_irmaos(), QStringLiteral("texto_fraco")});
        return;
    }
    const double limite = m_db.limite_da_conta(conta);
    mostrar_linha(m_linha_irmaos, {texto_irmaos(irmaos.size(), limite), QStringLiteral("dourado")});
    // A stored card keeps its own values on screen even when moved to another account; from here
    // on the code serves new cards.
    if (editando()) return;
    // Filling in is not typing: a later account change may fill them again.
    if (!m_digitou_limite) m_limite->setText(valor_no_campo(limite));
    // The limit comes from the account, but the days come from the first sibling. A sibling
    // without a day gives empty text, which is skipped so that it does not wipe a day already in
    // the field.
    const QString fecha = formatar_dia_texto(irmaos.front().texto(col_cartoes::FECHAMENTO));
    const QString vence = formatar_dia_texto(irmaos.front().texto(col_cartoes::VENCIMENTO));
    if (!m_digitou_fechamento && !fecha.isEmpty()) m_fechamento->setText(fecha);
    if (!m_digitou_vencimento && !vence.isEmpty()) m_vencimento->setText(vence);
}

// Both refusals put the focus back on the account box and return before the signal, so the store
// is not asked to write a card without a resolved account.
void DialogoCartao::_salvar() {
    const QString texto = m_conta->currentText().trimmed();
    if (texto.isEmpty()) {
        mostrar_erro(this, QStringLiteral("Escolha uma conta vinculada para o cartão. Se ainda não tiver, clique em "
                                          "'+ Criar conta'."));
        m_conta->setFocus();
        return;
    }
    QString conta;
    // The account is resolved again here instead of reusing what seguir_conta found, so it
    // reflects the store at the moment of saving. An error in the lookup ends the save with the
    // dialog still open.
    if (!tentar(this, [&] { conta = m_db.resolver_conta_digitada(texto); })) return;
    if (conta.isEmpty()) {
        mostrar_erro(this, QStringLiteral("Conta não encontrada. Escolha uma conta da lista ou crie uma nova."));
        m_conta->setFocus();
        return;
    }
    PedidoCartao p;
    p.cartao = m_cartao;
    p.dados.nome = QString();
    // Limit and days travel as typed; they are not converted or checked in this dialog.
    p.dados.limite = m_limite->text();
    p.dados.juros = m_juros;
    p.dados.juros_parcelado = m_juros_parcelado;
    p.dados.fechamento = m_fechamento->text();
    p.dados.vencimento = m_vencimento->text();
    // The resolved name, not the typed text: popup_cartao also passes it on to `ao_salvar`.
    p.dados.banco_vinculado = conta;
    p.dados.ultimos_digitos = m_digitos->text();
    p.dados.tipo = m_tipo->currentText();
    emit salvar(p);
}

DialogoCartao* popup_cartao(OurivelApp& app, std::optional<qint64> cid, const PrefillCartao& prefill,
                            std::function<void(const QString&, const QString&)> ao_salvar) {
    Banco& db = app.db();
    std::optional<db::Linha> cartao;
    if (cid) {
        cartao = db.obter_cartao(*cid);
        if (!cartao) {
            mostrar_erro(&app, QStringLiteral("Cartão não encontrado."));
            return nullptr;
        }
    }
    // The prefill is dropped when editing, so the stored card is the single source of the fields.
    auto* d = new DialogoCartao(&app, db, cartao, cid ? PrefillCartao{} : prefill);
    QPointer<OurivelApp> janela = &app;
    QPointer<DialogoCartao> dialogo = d;
    QObject::connect(d, &DialogoCartao::salvar, &app, [janela, dialogo, ao_salvar](const PedidoCartao& p) {
        if (!janela || !dialogo) return;
        QString nome;
        // The card's presence in the request decides between update and insert. Both return the
        // card's name, which is kept outside the lambda because `ao_salvar` needs it after the
        // write.
        const bool salvou = tentar(dialogo, [&] {
            nome =
                p.cartao ? janela->db().atualizar_cartao(*p.cartao, p.dados) : janela->db().adicionar_cartao(p.dados);
        });
        if (!salvou) return;
        positivo();
        dialogo->close();
        // `p` lives in _salvar's frame, which is still running during this direct call, so it
        // stays readable after the dialog has closed.
        if (ao_salvar)
            ao_salvar(nome, p.dados.banco_vinculado);
        else
            mostrar_cartoes(*janela);
    });
    QObject::connect(d, &DialogoCartao::criar_conta, &app, [janela, dialogo] {
        if (!janela || !dialogo) return;
        // The card dialog stays open meanwhile; if it is gone by the time the account is saved,
        // the new account is simply not put anywhere.
        popup_saldo(*janela, [dialogo](const QString& conta) {
            if (dialogo) dialogo->escolher_conta(conta);
        });
    });
    QObject::connect(d, &DialogoCartao::ver_contas, &app, [janela] {
        if (janela) popup_resumo_contas_por_pessoa(*janela);
    });
    return d;
}

}  // namespace ourivel
