/*
 * Decides when the finance file is copied or checked, and tells the person what came of it. Store
 * writes and the window's Show and Close events lead to jobs on the shared FilaCopias queue; each
 * job works on values captured beforehand and posts its outcome back through na_interface. Window
 * state is touched only in those posted calls, behind a QPointer, because the window may be gone
 * by then. Days already checked or warned about are kept as installation values, so they hold
 * across windows and restarts.
 */
#include "ui/copias_janela.h"

#include "common/datas.h"
#include "common/erro.h"
#include "common/relogio.h"
#include "local/caminhos.h"
#include "local/config_instalacao.h"
#include "store/banco.h"
#include "store/copias_seguranca.h"
#include "ui/dialogo_copias.h"
#include "ui/ourivel_app.h"
#include "ui/servicos.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QMetaObject>
#include <QTimer>

#include <algorithm>
#include <optional>

namespace ourivel {

namespace {

const QString ATENCAO = QStringLiteral("Atenção");
// The day a failed copy was last shown: once a day is enough to say it.
const QString CHAVE_AVISO_FALHA = QStringLiteral("copias/aviso_falha");

// The day the file at `arquivo` was last checked, one key per path.
QString chave_verificacao(const QString& arquivo) {
    // The path is made absolute first, so a relative and an absolute spelling of one file share
    // the same key.
    return QStringLiteral("verificacoes/") + limpar_nome_arquivo(QFileInfo(arquivo).absoluteFilePath());
}

QString hoje_texto() {
    return relogio::hoje().toString(Qt::ISODate);
}

QString nome_de(const QString& arquivo) {
    return QFileInfo(arquivo).fileName();
}

// Posts `f` to the interface thread's event queue.
void na_interface(std::function<void()> f) {
    // Queued even when the caller is already on the interface thread, so `f` runs from the event
    // loop and not inside the caller. The application object is the target because it outlives the
    // windows.
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(f), Qt::QueuedConnection);
}

// Whether a copy of `arquivo` dated `dia` is in the backups folder (names only).
bool tem_copia_do_dia(const QString& arquivo, const QDate& dia) {
    // For a file named "dados.db" the pattern is "dados.db.yyyyMMdd_*.db" with the day filled in.
    // The pattern only narrows the listing; momento_da_copia decides whether a name really is a
    // copy of this file.
    const QString prefixo = nome_de(arquivo) + QLatin1Char('.') + dia.toString(QStringLiteral("yyyyMMdd"));
    const QStringList nomes =
        QDir(pasta_copias_seguranca()).entryList({prefixo + QStringLiteral("_*.db")}, QDir::Files);
    for (const QString& n : nomes)
        if (momento_da_copia(n, arquivo)) return true;
    return false;
}

// Shared by all windows of the process, so the wait at program end is connected once however many
// windows are opened.
bool aguardo_ligado = false;

}  // namespace

// A missing file gives false, so a file yet to be created is not mistaken for one that lost its
// contents. The answer is useful only before the store opens the file, since opening may write to
// it.
bool arquivo_financeiro_vazio(const QString& caminho) {
    const QFileInfo info(caminho);
    return info.isFile() && info.size() == 0;
}

void aguardar_copias() {
    FilaCopias::global().aguardar();
}

GuardaCopias::GuardaCopias(OurivelApp& janela, bool arquivo_estava_vazio)
    : QObject(&janela), m_janela(&janela), m_arquivo(janela.user().db_path), m_estava_vazio(arquivo_estava_vazio) {
    setObjectName(QStringLiteral("guarda_copias"));
    janela.installEventFilter(this);
    // From inside the commit, perhaps on a refresh's worker: only a note.
    QPointer<GuardaCopias> eu = this;
    // The hook holds a QPointer and not `this`, and it is tested only inside the posted call, on
    // the interface thread where the object is destroyed.
    janela.db().ao_gravar([eu] {
        na_interface([eu] {
            if (eu) eu->ao_gravar();
        });
    });
    if (!aguardo_ligado) {
        aguardo_ligado = true;
        // The copy a closing window queued finishes before the program ends.
        QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, [] { aguardar_copias(); });
    }
}

// The store's hook stays: it outlives this object only while the window is
// being destroyed, and what it posts finds no GuardaCopias then.
GuardaCopias::~GuardaCopias() = default;

// A window can be shown many times, for instance after being hidden; m_mostrada lets only the
// first Show start the check. Events are passed on, so the window still handles its own Show and
// Close.
bool GuardaCopias::eventFilter(QObject* obj, QEvent* evento) {
    if (obj == m_janela) {
        if (evento->type() == QEvent::Show && !m_mostrada) {
            m_mostrada = true;
            // After the first paint: the check never holds the window back.
            QTimer::singleShot(0, this, [this] { ao_mostrar(); });
        } else if (evento->type() == QEvent::Close) {
            ao_fechar();
        }
    }
    return QObject::eventFilter(obj, evento);
}

// The first write of a day counts 1, queues a copy and returns the count to 0. A second write
// counts 1 and stops at the day test, leaving its copy to ao_fechar. When an earlier session
// already made today's copy, the count also stays above 0, so closing still copies the new data.
void GuardaCopias::ao_gravar() {
    ++m_gravacoes_sem_copia;
    const QDate hoje = relogio::hoje();
    if (m_dia_da_copia == hoje) return;
    // Noted before the folder is searched, so the listing happens once a day per window and not on
    // each write.
    m_dia_da_copia = hoje;
    if (tem_copia_do_dia(m_arquivo, hoje)) return;
    copiar();
}

void GuardaCopias::ao_fechar() {
    if (m_gravacoes_sem_copia > 0) copiar();
}

void GuardaCopias::copiar() {
    // Reset when the copy is queued, not when it ends: a write made while the worker is busy
    // counts again and gets its own copy on closing.
    m_gravacoes_sem_copia = 0;
    const QString arquivo = m_arquivo;
    const QString pasta = pasta_copias_seguranca();
    // Taken now and not in the worker, so a wait in the queue does not shift the time handed to
    // copia_automatica.
    const QDateTime momento = relogio::agora();
    QPointer<GuardaCopias> eu = this;
    FilaCopias::global().enfileirar([arquivo, pasta, momento, eu] {
        QString falha;
        // A failure leaves the worker as text, since it has to be logged and shown on the
        // interface thread. Success posts nothing back.
        try {
            copia_automatica(arquivo, momento, pasta);
        } catch (...) {
            falha = mensagem_da_excecao(std::current_exception());
        }
        if (falha.isEmpty()) return;
        na_interface([eu, arquivo, falha] {
            // Logged before the window is tested, so a failure during closing still leaves a
            // trace.
            _log_migracao(QStringLiteral("Cópia de segurança de ") + QDir::toNativeSeparators(arquivo) +
                          QStringLiteral(" não foi feita: ") + falha);
            if (!eu) return;
            // Closing the window tries once more.
            eu->m_gravacoes_sem_copia = std::max(eu->m_gravacoes_sem_copia, 1);
            eu->falhou(falha);
        });
    });
}

// The key names no file, so one warning a day covers the whole installation. A hidden window
// returns before the day is stored, which leaves the warning available for a later failure.
void GuardaCopias::falhou(const QString& mensagem) {
    if (!m_janela || !m_janela->isVisible()) return;
    if (valor_instalacao(CHAVE_AVISO_FALHA) == hoje_texto()) return;
    gravar_valor_instalacao(CHAVE_AVISO_FALHA, hoje_texto());
    dialogos().avisar(m_janela, ATENCAO,
                      mensagem + QStringLiteral("\n\nSeus dados continuam gravados normalmente no arquivo ") +
                          nome_de(m_arquivo) + QStringLiteral("; só a cópia de segurança de hoje ficou para depois."));
}

void GuardaCopias::ao_mostrar() {
    if (m_estava_vazio) {
        // Cleared so that the offer is made once for this window.
        m_estava_vazio = false;
        const QString arquivo = m_arquivo;
        QPointer<GuardaCopias> eu = this;
        FilaCopias::global().enfileirar([arquivo, eu] {
            // Looking for a good copy is done on the worker because it goes through the backup
            // files.
            const bool tem = copia_boa_mais_recente(listar_copias(arquivo)).has_value();
            na_interface([eu, arquivo, tem] {
                _log_migracao(QStringLiteral("Arquivo financeiro vazio (0 bytes) aberto como novo: ") +
                              QDir::toNativeSeparators(arquivo));
                if (eu) eu->oferecer_copia(aviso_arquivo_financeiro(arquivo, true, tem), tem);
            });
        });
        // A file just started afresh needs no check today.
        gravar_valor_instalacao(chave_verificacao(m_arquivo), hoje_texto());
        return;
    }
    if (valor_instalacao(chave_verificacao(m_arquivo)) == hoje_texto()) return;
    verificar();
}

// The day is captured when the check is asked for, so a check that ends after midnight is recorded
// for the day it was queued and the new day still gets its own.
void GuardaCopias::verificar() {
    const QString arquivo = m_arquivo;
    const QString dia = hoje_texto();
    QPointer<GuardaCopias> eu = this;
    FilaCopias::global().enfileirar([arquivo, dia, eu] {
        const VerificacaoArquivo v = verificar_arquivo(arquivo);
        // Copies are looked up only for a damaged file; in the other states this stays false and
        // is not used.
        bool tem_copia = false;
        if (v.estado == VerificacaoArquivo::Estado::danificado)
            tem_copia = copia_boa_mais_recente(listar_copias(arquivo)).has_value();
        na_interface([eu, arquivo, dia, v, tem_copia] {
            using E = VerificacaoArquivo::Estado;
            // Checked again on the next opening when nothing could be said now.
            if (v.estado == E::bom || v.estado == E::danificado)
                gravar_valor_instalacao(chave_verificacao(arquivo), dia);
            if (v.estado == E::bom) return;
            _log_migracao(QStringLiteral("Verificação de ") + QDir::toNativeSeparators(arquivo) + QStringLiteral(": ") +
                          v.detalhe);
            // A check that reached no verdict is only logged. The result of a damaged file is
            // recorded and logged even if its window has closed, but the offer needs the window.
            if (v.estado != E::danificado || !eu) return;
            eu->oferecer_copia(aviso_arquivo_financeiro(arquivo, false, tem_copia), tem_copia);
        });
    });
}

// The same `tem_copia` must go to oferecer_copia: with true the text ends in a question and needs
// the yes/no box, with false it ends in a statement and needs the plain warning.
QString aviso_arquivo_financeiro(const QString& arquivo, bool vazio, bool tem_copia) {
    const QString o_que =
        vazio ? QStringLiteral(
                    "O arquivo %1 estava vazio (0 bytes): os dados desta conta não estavam nele, e ele foi "
                    "aberto como um arquivo novo, sem dados.")
              : QStringLiteral(
                    "O arquivo %1 está danificado: alguns dados desta conta podem estar incompletos ou não "
                    "aparecer.");
    const QString oferta = tem_copia ? QStringLiteral(
                                           "Deseja abrir as cópias de segurança para restaurar a mais "
                                           "recente em bom estado?")
                                     : QStringLiteral("Não há cópia de segurança boa deste arquivo para restaurar.");
    return o_que.arg(nome_de(arquivo)) + QStringLiteral("\n\n") + oferta;
}

void GuardaCopias::oferecer_copia(const QString& texto, bool tem_copia) {
    if (!m_janela) return;
    if (!tem_copia) {
        dialogos().avisar(m_janela, ATENCAO, texto);
        return;
    }
    // The newest good copy is chosen in the window once it has listed them.
    if (dialogos().perguntar(m_janela, ATENCAO, texto)) abrir_restaurar_copias(*m_janela);
}

GuardaCopias* iniciar_copias(OurivelApp& janela, bool arquivo_estava_vazio) {
    // The constructor makes the window its parent, so the caller may ignore the returned pointer.
    return new GuardaCopias(janela, arquivo_estava_vazio);
}

DialogoCopias* abrir_restaurar_copias(OurivelApp& janela, const QString& preferida) {
    return new DialogoCopias(janela, preferida);
}

// No day is stored for this file, so it is checked on every call, unlike the finance file. Only
// damage is reported; a check without a verdict passes silently.
void verificar_usuarios_ao_iniciar(QWidget* janela) {
    const QString arquivo = caminho_usuarios_db();
    QPointer<QWidget> alvo = janela;
    FilaCopias::global().enfileirar([arquivo, alvo] {
        const VerificacaoArquivo v = verificar_arquivo(arquivo);
        if (v.estado != VerificacaoArquivo::Estado::danificado) return;
        na_interface([arquivo, alvo, v] {
            _log_migracao(QStringLiteral("Verificação de ") + QDir::toNativeSeparators(arquivo) + QStringLiteral(": ") +
                          v.detalhe);
            dialogos().avisar(alvo, ATENCAO,
                              QStringLiteral("O arquivo de usuários %1 está danificado: alguns logins, pessoas ou "
                                             "senhas podem estar incompletos.\n\nSe um login não entrar, procure na "
                                             "pasta de dados (%2) uma cópia anterior dele.")
                                  .arg(nome_de(arquivo), QDir::toNativeSeparators(pasta_dados_app())));
        });
    });
}

}  // namespace ourivel
