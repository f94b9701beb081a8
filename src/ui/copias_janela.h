#pragma once

#include <QDate>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QWidget;

namespace ourivel {

class DialogoCopias;
class OurivelApp;
struct CopiaSeguranca;

// The backups and file checks of one main window, a child of it:
// - the first write of each day (the store's ao_gravar hook) and closing the
//   window after any write not yet copied queue a copy of the finance file
//   (copia_automatica) on the one worker of FilaCopias, so no copy ever runs
//   on the interface thread nor holds a write back;
// - a copy that fails is written to the migration log and shown as a warning
//   ("Atenção") once a day at most, never as an error; closing the window
//   tries it once more;
// - once the window is first shown, the first opening of the file each day
//   runs quick_check on the worker; a damaged file gets a warning naming it
//   that offers the newest good copy (the restore window);
// - a file found empty (0 bytes) before the store opened it is never started
//   afresh in silence: the person is told and offered the copies.
// Interface thread only; results come back as queued calls.
class GuardaCopias : public QObject {
    Q_OBJECT
public:
    // `arquivo_estava_vazio`: what arquivo_financeiro_vazio said before the
    // store opened the file.
    GuardaCopias(OurivelApp& janela, bool arquivo_estava_vazio);
    ~GuardaCopias() override;

    // After a restore: what the window wrote is not in the file any more,
    // so closing it copies nothing.
    void esquecer_gravacoes() { m_gravacoes_sem_copia = 0; }
    int gravacoes_sem_copia() const { return m_gravacoes_sem_copia; }

protected:
    bool eventFilter(QObject* obj, QEvent* evento) override;

private:
    void ao_gravar();
    void ao_mostrar();
    void ao_fechar();
    void copiar();
    void falhou(const QString& mensagem);
    // The check of the file, then (damaged or empty) the newest good copy.
    void verificar();
    void oferecer_copia(const QString& texto, bool tem_copia);

    QPointer<OurivelApp> m_janela;
    QString m_arquivo;
    bool m_estava_vazio = false;
    bool m_mostrada = false;
    int m_gravacoes_sem_copia = 0;
    QDate m_dia_da_copia;  // the day whose first write was already copied
};

// The warning of a finance file found damaged (or, with `vazio`, empty),
// naming it and offering the copies when there is a good one (a yes/no
// question "Atenção") or saying there is none (a warning "Atenção").
QString aviso_arquivo_financeiro(const QString& arquivo, bool vazio, bool tem_copia);

// True when `caminho` is an existing file of 0 bytes.
bool arquivo_financeiro_vazio(const QString& caminho);

// Gives the window its GuardaCopias; called once its store is open.
GuardaCopias* iniciar_copias(OurivelApp& janela, bool arquivo_estava_vazio);

// "Restaurar cópia de segurança…" of the user menu: the restore window of
// this login's copies, with `preferida` (a copy's path) chosen once listed.
DialogoCopias* abrir_restaurar_copias(OurivelApp& janela, const QString& preferida = QString());

// The users store's check at start: quick_check on the worker, and a warning
// over `janela` (the login window) naming the file when it is damaged. The
// login is not held back.
void verificar_usuarios_ao_iniciar(QWidget* janela);

// What the windows of this file wait for: every copy and check queued so far.
// The program runs it before it ends, so a copy started by the closing window
// is finished, not cut off.
void aguardar_copias();

}  // namespace ourivel
