/*
 * Edits a user's shown name and photo in a popup and stores nothing itself: the save button emits
 * the text and the picked path. The preview depends on two paths, the photo in use when the dialog
 * opened and the one picked here, and the second wins once it is set. _escolher_foto accepts a
 * path only after it has loaded as an image, and _atualizar_previa then draws the picture or,
 * failing that, the initials.
 */
#include "ui/dialogo_perfil.h"

#include "ui/construtores.h"
#include "ui/estilo.h"
#include "ui/ourivel_app.h"
#include "ui/servicos.h"

#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace ourivel {

namespace {

// Side in pixels of the preview label and of the image requested for it. The test of a picked file
// uses the same size, so it makes the same call as the preview.
constexpr int TAMANHO_PREVIA = 86;

// Qt separates filters with ";;". The refusal message in _escolher_foto names the same formats, so
// change both together.
const QString FILTRO_IMAGENS = QStringLiteral("Imagens (*.png *.jpg *.jpeg *.webp *.bmp);;Todos os arquivos (*)");

}  // namespace

DialogoEditarPerfil::DialogoEditarPerfil(QWidget* janela, const QString& nome, const QString& foto_atual)
    : DialogoPopup(janela, QStringLiteral("Editar usuário"), 640, 440), m_foto_atual(foto_atual) {
    setObjectName(QStringLiteral("janela_editar_perfil"));
    QVBoxLayout* v = corpo();
    v->addWidget(rotulo(this, QStringLiteral("Editar usuário"), 22, true, COR_DOURADO_CLARO));
    QLabel* texto = rotulo(this,
                           QStringLiteral("Altere o nome de exibição e a foto do perfil. O nome de login continua "
                                          "seguro e não aparece no cartão superior."),
                           10, false, COR_TEXTO_FRACO);
    texto->setWordWrap(true);
    v->addWidget(texto);

    auto* linha = new QHBoxLayout;
    linha->setSpacing(22);
    auto* campos = new QWidget(this);
    m_nome = entry(campos, QStringLiteral("Nome de exibição"), 0, 0, 34, false, nome);
    m_nome->setObjectName(QStringLiteral("campo_nome_exibicao"));
    m_foco_inicial = m_nome;
    linha->addWidget(campos, 1, Qt::AlignTop);
    m_previa = new QLabel(this);
    m_previa->setObjectName(QStringLiteral("previa_foto"));
    m_previa->setFixedSize(TAMANHO_PREVIA, TAMANHO_PREVIA);
    m_previa->setAlignment(Qt::AlignCenter);
    // The initials come from free text; plain format keeps Qt from reading markup characters in
    // them as rich text.
    m_previa->setTextFormat(Qt::PlainText);
    linha->addWidget(m_previa, 0, Qt::AlignTop);
    v->addLayout(linha);

    auto* botoes = new QHBoxLayout;
    QPushButton* escolher = botao(
        this, QStringLiteral("Escolher foto do Windows"), [this] { _escolher_foto(); }, QLatin1String(COR_DOURADO));
    escolher->setObjectName(QStringLiteral("botao_escolher_foto"));
    QPushButton* salvar_b = botao(
        this, QStringLiteral("Salvar perfil"),
        [this] {
            // Sends the pick alone and not m_foto_atual, so the receiver can tell "unchanged" from
            // "replaced". The dialog is not closed here.
            emit salvar({m_nome->text(), m_foto_escolhida});
        },
        QLatin1String(COR_VERDE));
    salvar_b->setObjectName(QStringLiteral("botao_salvar_perfil"));
    botoes->addWidget(escolher);
    botoes->addStretch(1);
    botoes->addWidget(salvar_b);
    v->addSpacing(8);
    v->addLayout(botoes);
    // Comes last because it reads m_nome and writes to m_previa.
    _atualizar_previa();
}

void DialogoEditarPerfil::_escolher_foto() {
    const QString pasta = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    const QString escolhida = dialogos().escolher_arquivo_para_abrir(
        this, QStringLiteral("Escolher foto do perfil"), pasta.isEmpty() ? QDir::homePath() : pasta, FILTRO_IMAGENS);
    // An empty path means the person cancelled; an earlier pick and its preview stay.
    if (escolhida.isEmpty()) return;
    // "Todos os arquivos" lets anything through; a file no image reader
    // understands would only ever show the initials.
    if (!OurivelApp::carregar_foto_perfil_tk(escolhida, TAMANHO_PREVIA)) {
        mostrar_erro(this, QStringLiteral("Não consegui abrir esse arquivo como imagem. Escolha uma foto em PNG, "
                                          "JPG, WEBP ou BMP."));
        return;
    }
    // Set only after the load succeeded, so a refused file leaves the previous pick untouched.
    m_foto_escolhida = escolhida;
    _atualizar_previa();
}

void DialogoEditarPerfil::_atualizar_previa() {
    const QString foto = m_foto_escolhida.isEmpty() ? m_foto_atual : m_foto_escolhida;
    // The else branch serves both an empty path and a file that no longer loads, such as a photo
    // deleted since it was saved.
    if (auto imagem = OurivelApp::carregar_foto_perfil_tk(foto, TAMANHO_PREVIA)) {
        // An invalid QVariant removes the property, so the sheet's gold avatar background no
        // longer matches and cannot show behind a transparent picture.
        definir_estilo(m_previa, PROP_PAPEL, QVariant());
        m_previa->setPixmap(*imagem);
    } else {
        definir_estilo(m_previa, PROP_PAPEL, QStringLiteral("avatar"));
        m_previa->setFont(fonte(22, true));
        m_previa->setText(iniciais_do_nome(m_nome->text()));
    }
}

}  // namespace ourivel
