/*
 * Lists the safety copies of the file of the logged-in user and puts a chosen one back. Both jobs
 * follow one path: the interface thread copies what the job needs, FilaCopias runs the file work,
 * and na_interface() brings the result back to the widgets. A job can outlast the windows, so it
 * holds them through QPointer and looks at them only after coming back. m_trabalhando and the
 * selection together decide whether the restore button is enabled, and each change to either must
 * be followed by atualizar_botao().
 */
#include "ui/dialogo_copias.h"

#include "common/erro.h"
#include "common/relogio.h"
#include "ui/construtores.h"
#include "ui/copias_janela.h"
#include "ui/estilo.h"
#include "ui/ourivel_app.h"
#include "ui/servicos.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMetaObject>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace ourivel {

namespace {

// "MM" is the month and "mm" the minutes; swapping them still gives a plausible text. An invalid
// date gives an empty string.
QString texto_momento(const QDateTime& m) {
    return m.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
}

// A damaged copy shows a dash, so that its count is not read as a real number of records.
QString contagem(qint64 n, const CopiaSeguranca& c) {
    return c.danificada ? QStringLiteral("-") : QString::number(n);
}

// Queues `f` on the application object, so it runs later, in the interface thread's event loop.
// The dialog is not used as the target because it may be deleted before the job ends.
void na_interface(std::function<void()> f) {
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(f), Qt::QueuedConnection);
}

}  // namespace

// Kilobytes are rounded up, so 1 byte reads "1 KB" and 1025 bytes "2 KB"; one byte short of a
// megabyte still reads "1024 KB". From there on there is one decimal with a comma: 1572864 bytes
// give "1,5 MB".
QString texto_tamanho_copia(qint64 bytes) {
    if (bytes < 1024 * 1024) return QString::number((bytes + 1023) / 1024) + QStringLiteral(" KB");
    return QString::number(double(bytes) / (1024.0 * 1024.0), 'f', 1).replace(QLatin1Char('.'), QLatin1Char(',')) +
           QStringLiteral(" MB");
}

QString texto_situacao_copia(const CopiaSeguranca& copia) {
    if (!copia.danificada) return QStringLiteral("Boa");
    return copia.motivo.isEmpty() ? QStringLiteral("Danificada") : QStringLiteral("Danificada: ") + copia.motivo;
}

// The path is copied once, before carregar() uses it at the end of the constructor, so listing and
// restoring work on the same file for the whole life of the dialog.
DialogoCopias::DialogoCopias(OurivelApp& janela, const QString& preferida)
    : DialogoPopup(&janela, QStringLiteral("Restaurar cópia de segurança"), 900, 560),
      m_janela(janela),
      m_arquivo(janela.user().db_path),
      m_preferida(preferida) {
    setObjectName(QStringLiteral("janela_copias"));
    QVBoxLayout* v = corpo();
    QLabel* titulo =
        rotulo(this, QStringLiteral("Cópias de ") + QFileInfo(m_arquivo).fileName(), 13, true, COR_DOURADO_CLARO);
    // A label guesses the format by default, and a file name that looks like markup would be
    // rendered instead of shown. The state line below gets the same setting because it also shows
    // error messages.
    titulo->setTextFormat(Qt::PlainText);
    v->addWidget(titulo);
    QLabel* explicacao = rotulo(this,
                                QStringLiteral("O Ourivel guarda uma cópia deste arquivo na primeira gravação de cada "
                                               "dia e ao fechar depois de gravar. Ao restaurar uma cópia, o arquivo "
                                               "atual é guardado antes como mais uma cópia."),
                                9, false, COR_TEXTO_FRACO);
    explicacao->setWordWrap(true);
    v->addWidget(explicacao);

    // The row's identity is the path of the copy, which is how mostrar() finds the row to select.
    // The empty braces skip optional column functions to reach the alignment.
    m_modelo = new ModeloTabela<CopiaSeguranca>(
        {
            {QStringLiteral("Data"), 170, [](const CopiaSeguranca& c) { return texto_momento(c.momento); }},
            {QStringLiteral("Tamanho"),
             100,
             [](const CopiaSeguranca& c) { return texto_tamanho_copia(c.tamanho); },
             {},
             {},
             Qt::AlignRight | Qt::AlignVCenter},
            {QStringLiteral("Despesas"),
             100,
             [](const CopiaSeguranca& c) { return contagem(c.despesas, c); },
             {},
             {},
             Qt::AlignRight | Qt::AlignVCenter},
            {QStringLiteral("Contas"),
             90,
             [](const CopiaSeguranca& c) { return contagem(c.contas, c); },
             {},
             {},
             Qt::AlignRight | Qt::AlignVCenter},
            {QStringLiteral("Situação"),
             300,
             [](const CopiaSeguranca& c) { return texto_situacao_copia(c); },
             [](const CopiaSeguranca& c) { return c.danificada ? QColor(QLatin1String("#b91c1c")) : QColor(); },
             {},
             Qt::AlignLeft | Qt::AlignVCenter},
        },
        [](const CopiaSeguranca& c) { return QVariant(c.caminho); }, this);
    m_tabela = nova_tabela(this, QStringLiteral("tabela_copias"), m_modelo);
    m_tabela->setSelectionMode(QAbstractItemView::SingleSelection);
    v->addWidget(m_tabela, 1);

    m_estado = rotulo(this, QStringLiteral("Lendo e conferindo as cópias…"), 10, false, COR_TEXTO_FRACO);
    m_estado->setObjectName(QStringLiteral("estado_copias"));
    m_estado->setTextFormat(Qt::PlainText);
    m_estado->setWordWrap(true);
    v->addWidget(m_estado);

    auto* botoes = new QHBoxLayout;
    m_restaurar = botao_colorido(
        this, QStringLiteral("Restaurar cópia escolhida"), [this] { restaurar(); }, QLatin1String(COR_DOURADO));
    m_restaurar->setObjectName(QStringLiteral("botao_restaurar"));
    QPushButton* fechar = botao_colorido(
        this, QStringLiteral("Fechar"), [this] { close(); }, QLatin1String(COR_CINZA), QLatin1String(COR_TEXTO));
    fechar->setObjectName(QStringLiteral("botao_fechar_copias"));
    botoes->addWidget(m_restaurar);
    botoes->addStretch(1);
    botoes->addWidget(fechar);
    v->addLayout(botoes);

    // Connected after the table has its model, since the selection model comes with it; giving the
    // table another model later would leave this connection on the old one.
    connect(m_tabela->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { atualizar_botao(); });
    atualizar_botao();
    carregar();
}

void DialogoCopias::carregar() {
    m_carregada = false;
    const QString arquivo = m_arquivo;
    QPointer<DialogoCopias> eu = this;
    // The job captures values only. The exception is caught inside it and travels as text, because
    // nothing on the interface thread could catch it there.
    FilaCopias::global().enfileirar([arquivo, eu] {
        std::vector<CopiaSeguranca> copias;
        QString falha;
        try {
            copias = listar_copias(arquivo);
        } catch (...) {
            falha = mensagem_da_excecao(std::current_exception());
        }
        na_interface([eu, copias = std::move(copias), falha]() mutable {
            if (!eu) return;
            eu->mostrar(std::move(copias));
            // Must come after mostrar(): a failed listing arrives with no rows, for which
            // mostrar() writes that there are no copies yet, and this replaces that with the real
            // reason.
            if (!falha.isEmpty()) eu->m_estado->setText(falha);
        });
    });
}

void DialogoCopias::mostrar(std::vector<CopiaSeguranca> copias) {
    // The newest good copy and the counts are taken first, because the vector is moved into the
    // model below.
    const std::optional<CopiaSeguranca> boa = copia_boa_mais_recente(copias);
    const int boas = static_cast<int>(
        std::count_if(copias.begin(), copias.end(), [](const CopiaSeguranca& c) { return !c.danificada; }));
    const int total = static_cast<int>(copias.size());
    m_modelo->carregar(std::move(copias));
    if (total == 0) {
        m_estado->setText(QStringLiteral("Ainda não há cópias de segurança deste arquivo."));
    } else {
        QString t = total == 1 ? QStringLiteral("1 cópia") : QStringLiteral("%1 cópias").arg(total);
        // With 5 copies of which 3 are good the line reads "5 cópias; 2 danificadas, que não podem
        // ser restauradas."; with no damaged copy nothing is added.
        if (total - boas == 1)
            t += QStringLiteral("; 1 danificada, que não pode ser restaurada");
        else if (boas < total)
            t += QStringLiteral("; %1 danificadas, que não podem ser restauradas").arg(total - boas);
        m_estado->setText(t + QStringLiteral("."));
    }
    // The copy asked for, else the newest good one.
    std::optional<int> linha = m_modelo->linha_do_id(m_preferida);
    // The fallback applies only when the preferred path is not in the list. A preferred copy that
    // is damaged is still selected, and the button then stays disabled.
    if (!linha && boa) linha = m_modelo->linha_do_id(boa->caminho);
    if (linha) m_tabela->selectRow(*linha);
    m_carregada = true;
    atualizar_botao();
    emit listada();
}

void DialogoCopias::atualizar_botao() {
    const std::vector<CopiaSeguranca> escolha = escolhidas(m_tabela, *m_modelo);
    m_restaurar->setEnabled(!m_trabalhando && escolha.size() == 1 && !escolha.front().danificada);
}

void DialogoCopias::restaurar() {
    const std::optional<CopiaSeguranca> c =
        escolhida(this, m_tabela, *m_modelo, QStringLiteral("Escolha a cópia que deseja restaurar."));
    // `c` is a copy of the row, so the question, the path and the final message speak of the same
    // file even if the table changes meanwhile.
    if (!c || m_trabalhando) return;
    if (c->danificada) {
        dialogos().avisar(this, QStringLiteral("Atenção"),
                          QStringLiteral("Essa cópia está danificada e não pode ser restaurada."));
        return;
    }
    if (!dialogos().perguntar(
            this, QStringLiteral("Confirmar"),
            QStringLiteral("Restaurar a cópia de %1 (%2 despesas, %3 contas)?\n\nO arquivo atual será guardado antes "
                           "como mais uma cópia de segurança, e a janela do Ourivel será aberta de novo com os dados "
                           "da cópia.")
                .arg(texto_momento(c->momento))
                .arg(c->despesas)
                .arg(c->contas)))
        return;
    // Set before the job is queued, which blocks a second restore. Only a failure clears it; after
    // a success the dialog closes.
    m_trabalhando = true;
    atualizar_botao();
    m_estado->setText(QStringLiteral("Restaurando a cópia…"));
    const QString copia = c->caminho;
    const QString arquivo = m_arquivo;
    // The clock is read here, so the job gets the time of the confirmation, not the time at which
    // the worker reaches it.
    const QDateTime momento = relogio::agora();
    const QString quando = texto_momento(c->momento);
    QPointer<DialogoCopias> eu = this;
    QPointer<OurivelApp> janela = &m_janela;
    FilaCopias::global().enfileirar([copia, arquivo, momento, quando, eu, janela] {
        QString guardada;
        QString falha;
        try {
            guardada = restaurar_copia(copia, arquivo, momento);
        } catch (...) {
            falha = mensagem_da_excecao(std::current_exception());
        }
        na_interface([eu, janela, guardada, falha, quando] {
            // `falha` alone tells the outcome. On failure the dialog becomes usable again for
            // another try; if it was closed meanwhile, there is nothing to update and the function
            // ends.
            if (!falha.isEmpty()) {
                if (!eu) return;
                eu->m_trabalhando = false;
                eu->m_estado->setText(QString());
                eu->atualizar_botao();
                mostrar_erro(eu, falha);
                return;
            }
            // The dialog and the main window are checked separately: with the dialog already
            // closed, the restored file still has to be loaded into the window.
            if (eu) {
                emit eu->restaurada();
                eu->close();
            }
            if (!janela) return;
            // What the window wrote before is not in the file any more.
            if (auto* guarda = janela->findChild<GuardaCopias*>()) guarda->esquecer_gravacoes();
            positivo();
            // The two-argument arg() replaces both markers in one pass, so a percent sign in the
            // file name is not taken for a marker.
            dialogos().informar(janela, QStringLiteral("Pronto"),
                                QStringLiteral("A cópia de %1 foi restaurada.\n\nO arquivo como estava foi guardado "
                                               "na cópia %2.")
                                    .arg(quando, QFileInfo(guardada).fileName()));
            // The user stays the same; the switch is made so that the window is rebuilt from the
            // restored file instead of showing the old data.
            tentar(janela, [&] { janela->trocar_para(janela->user()); });
        });
    });
}

}  // namespace ourivel
