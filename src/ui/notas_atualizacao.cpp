/*
 * Holds the text of the release notes, the window that shows it and the check that decides whether
 * to open it at start-up. The check reads the version stored in the login's database, passes it to
 * decidir_notas, stores the running version and then opens the window through
 * mostrar_notas_atualizacao, the same function the version button calls. Storing comes before
 * showing, so a database that refuses the write means no notes. The decision, the subtitle and the
 * text are plain functions that need no window.
 */
#include "ui/notas_atualizacao.h"

#include "local/caminhos.h"
#include "startup/core/arquivo_erro.h"
#include "store/banco.h"
#include "ui/ajuda.h"
#include "ui/construtores.h"
#include "ui/estilo.h"
#include "ui/ourivel_app.h"
#include "ui/servicos.h"
#include "ui/tutoriais.h"

#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace ourivel {

namespace {

// Each array element is one paragraph. Adjacent literals without a comma between them are joined
// by the compiler, so the comma after a paragraph's last literal is what separates it from the
// next: dropping one would merge two paragraphs without an error.
const char* const PARAGRAFOS_NOTAS[] = {
    "O que mudou nesta versão:",

    "Cartões e faturas:\n"
    "• Limite, fechamento e vencimento agora são preenchidos sozinhos ao criar um cartão novo numa conta que já tem "
    "outro.\n"
    "• Despesa nova de cartão: em vez de digitar o vencimento, você digita a data da COMPRA e o app calcula sozinho "
    "em qual fatura ela cai.\n"
    "• Tela \"Próximas faturas\" simplificada: agora é só por conta (cartões-irmãos sempre aparecem juntos) e mostra "
    "fechamento/vencimento/situação de cada mês.\n"
    "• Corrigido bug sério de reconciliação: um pagamento não fecha mais, por engano, uma parcela futura que ainda nem "
    "venceu.",

    "Despesas:\n"
    "• Parcelamento agora funciona sem cartão (Boleto, Empréstimo...), e a conta vinculada dessas despesas é "
    "opcional.\n"
    "• Nova categoria \"Empréstimo\".\n"
    "• Despesa permanente/recorrente (ex.: INSS) agora gera sozinha a ocorrência do mês seguinte quando você paga a "
    "atual -- nunca acumula mais de uma em aberto, e datas no fim do mês (dia 31) voltam certinho pro fim do mês "
    "seguinte.\n"
    "• Cores de vencimento revistas (vencida/perto/média/longe/paga) e prévia de gastos do mês que vem na tela de "
    "Despesas.\n"
    "• Todo campo de data agora tem um botão de calendário pra escolher clicando, em vez de só digitar.",

    "Contas e limite:\n"
    "• Cartões da mesma conta (Físico/Virtual) dividem de verdade o mesmo limite em todas as telas e gráficos.\n"
    "• Painel inicial reorganizado: Saldo, Limite, Investimentos, Dívidas e Situação líquida em cards separados "
    "(situação líquida agora é só saldo menos dívidas).\n"
    "• Novo tipo de conta \"Empresa\", e até 10 acessos por conta família (era 5).",

    "Investimentos:\n"
    "• Resgate de investimento agora sugere por padrão a mesma conta que fez a aplicação.",

    "Importação de fatura:\n"
    "• Novos adaptadores dedicados para Banco Inter e Cartão Porto Seguro.",

    "Relatórios e backup:\n"
    "• Exportação sugere por padrão a pasta \"Documentos\\Ourivel Relatórios\", e cada arquivo ganha hora no nome pra "
    "nunca colidir com um já aberto no Excel.\n"
    "• Novo: Exportar/Importar conta completa (.ovk) no menu de perfil -- leva tudo (dados e acessos) pra outro "
    "computador, sempre respeitando a versão mais recente.",

    "Observação importante:\n"
    "Os relatórios e impostos são apoio para organização. Para imposto de renda/contabilidade, confira informes "
    "oficiais, extratos, notas e contador.",
};

// The logo fitted into 76 x 76, or the gold "OV" box when it cannot be read.
QLabel* logo_das_notas(QWidget* pai) {
    auto* logo = new QLabel(pai);
    logo->setObjectName(QStringLiteral("logo_notas"));
    logo->setFixedSize(76, 76);
    logo->setAlignment(Qt::AlignCenter);
    QPixmap imagem;
    // Existing is not enough: a file that is there but cannot be decoded makes load() fail and
    // also ends in the text box below.
    if (QFileInfo::exists(logo_path()) && imagem.load(logo_path())) {
        logo->setPixmap(imagem.scaled(76, 76, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    } else {
        logo->setText(QStringLiteral("OV"));
        logo->setFont(fonte(18, true));
        logo->setProperty(PROP_FUNDO, QStringLiteral("dourado"));
        logo->setProperty(PROP_COR, QStringLiteral("escuro"));
    }
    return logo;
}

}  // namespace

QString texto_notas_atualizacao() {
    QStringList paragrafos;
    // The literals hold accents and bullets as UTF-8 bytes, hence the explicit conversion.
    for (const char* p : PARAGRAFOS_NOTAS) paragrafos << QString::fromUtf8(p);
    return paragrafos.join(QStringLiteral("\n\n"));
}

// The old version is used only for an automatic opening; a blank one, even of spaces alone, leaves
// the sentence without its second half.
QString subtitulo_notas(bool automatico, const QString& versao_anterior) {
    if (!automatico) return QStringLiteral("Notas da versão");
    QString s = QStringLiteral("Atualização instalada com sucesso");
    if (!versao_anterior.trimmed().isEmpty()) s += QStringLiteral(" • versão anterior: ") + versao_anterior.trimmed();
    return s;
}

// The comparison is for exact equality, not for order, so going back to an older version counts as
// a change too. With "1.0" stored and "1.1" running the result is store and show; with nothing
// stored it is store without showing.
DecisaoNotas decidir_notas(const QString& versao_instalada, const QString& versao_atual) {
    if (versao_instalada == versao_atual) return {};
    return {true, !versao_instalada.trimmed().isEmpty()};
}

JanelaNotasAtualizacao::JanelaNotasAtualizacao(QWidget* pai, bool automatico, const QString& versao_anterior)
    : JanelaModal(pai, QStringLiteral("janela_notas_atualizacao"),
                  QStringLiteral("Notas da atualização - Ourivel ") + APP_VERSION, 720, 560, 660, 520) {
    // COR_FUNDO behind the card: the style sheet's plain dialog background.
    setProperty(PROP_PAPEL, QStringLiteral("notas"));

    auto* card = new QFrame(this);
    card->setObjectName(QStringLiteral("cartao_notas"));
    card->setProperty(PROP_PAPEL, QStringLiteral("caixa"));
    // The stretch of 1 lets the card take the spare room of the window's body.
    m_corpo->addWidget(card, 1);
    auto* v = new QVBoxLayout(card);
    v->setContentsMargins(20, 18, 20, 18);
    v->setSpacing(10);

    auto* topo = new QHBoxLayout;
    topo->setSpacing(14);
    topo->addWidget(logo_das_notas(card), 0, Qt::AlignTop);
    auto* textos = new QVBoxLayout;
    textos->setSpacing(4);
    QLabel* titulo = rotulo(card, QStringLiteral("Ourivel ") + APP_VERSION, 22, true, COR_DOURADO_CLARO);
    titulo->setObjectName(QStringLiteral("titulo_notas"));
    textos->addWidget(titulo);
    QLabel* subtitulo = rotulo(card, subtitulo_notas(automatico, versao_anterior), 10, false, COR_TEXTO_FRACO);
    subtitulo->setObjectName(QStringLiteral("subtitulo_notas"));
    subtitulo->setWordWrap(true);
    textos->addWidget(subtitulo);
    // Pushes the heading and the subtitle to the top, level with the logo, when the logo is taller
    // than both.
    textos->addStretch(1);
    topo->addLayout(textos, 1);
    v->addLayout(topo);

    QPlainTextEdit* texto = texto_de_leitura(card, texto_notas_atualizacao(), 10);
    texto->setObjectName(QStringLiteral("texto_notas"));
    // The text takes all the height left between the heading and the button; without the stretch
    // factor a taller window would not be sure to give it the extra room.
    v->addWidget(texto, 1);

    auto* rodape = new QHBoxLayout;
    rodape->addStretch(1);
    QPushButton* fechar = botao(card, QStringLiteral("Fechar"), [this] { close(); });
    fechar->setObjectName(QStringLiteral("botao_fechar_notas"));
    rodape->addWidget(fechar);
    v->addLayout(rodape);
    // The close button is given to the base class as the first focus, so it has to be assigned
    // after the button exists.
    m_foco_inicial = fechar;
}

JanelaNotasAtualizacao* mostrar_notas_atualizacao(OurivelApp& app, bool automatico, const QString& versao_anterior) {
    JanelaNotasAtualizacao* janela = nullptr;
    try {
        // If the constructor throws, the language destroys the parts already built and the pointer
        // stays null, so the handler has nothing to free. The message box then carries the version
        // and the cause, and the caller gets nullptr.
        janela = new JanelaNotasAtualizacao(&app, automatico, versao_anterior);
    } catch (...) {
        dialogos().informar(&app, QStringLiteral("Notas da atualização"),
                            QStringLiteral("Ourivel ") + APP_VERSION +
                                QStringLiteral("\n\nNão consegui abrir a janela completa de notas.\n") +
                                mensagem_da_excecao(std::current_exception()));
        return nullptr;
    }
    // The window is centred and registered before it is opened, so it does not appear somewhere
    // else first.
    centralizar_sobre(janela, &app);
    registrar_guia(janela);
    janela->abrir();
    return janela;
}

// A nullptr result covers several cases: same version, nothing to show, a database failure, or a
// window that could not be built. A caller cannot tell them apart from the return value.
JanelaNotasAtualizacao* mostrar_status_atualizacao_se_necessario(OurivelApp& app) {
    const QString chave = QString::fromLatin1(CHAVE_VERSAO_INSTALADA);
    QString instalada;
    try {
        // Read before the write below, so this string still holds the old version when it is
        // passed to the subtitle.
        instalada = app.db().get_config(chave);
    } catch (...) {
        qWarning("Ourivel: não consegui ler a versão instalada: %s",
                 qUtf8Printable(mensagem_da_excecao(std::current_exception())));
        // Without a known stored version nothing is written either, so the check runs again at the
        // next start.
        return nullptr;
    }
    const DecisaoNotas decisao = decidir_notas(instalada, APP_VERSION);
    if (!decisao.gravar_versao) return nullptr;
    try {
        app.db().set_config(chave, APP_VERSION);
    } catch (...) {
        // Notes that could not be marked as shown would come back at every start.
        qWarning("Ourivel: não consegui gravar a versão instalada: %s",
                 qUtf8Printable(mensagem_da_excecao(std::current_exception())));
        return nullptr;
    }
    // Reached with the version already stored: a first run stops here, and from the next start on
    // the two versions are equal.
    if (!decisao.mostrar) return nullptr;
    return mostrar_notas_atualizacao(app, true, instalada);
}

}  // namespace ourivel
