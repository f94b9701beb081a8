#pragma once

#include "auth/auth_manager.h"

#include <QMainWindow>
#include <QPixmap>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QComboBox;
class QDialog;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class QVBoxLayout;

namespace ourivel {

class Banco;
struct LinhaPlanilha;

// The avatar's letters: the first letter of each of the first two words, in
// capitals; "U" when the name has no word.
QString iniciais_do_nome(const QString& nome);

// The main window of a logged-in person: the menu column on the left, the
// content area on the right that every screen clears and rebuilds, the screen
// header with the person's card and the user menu. It owns the login's
// finance store and a users-store connection of its own for its whole life.
//
// Screens are built into conteudo() after set_menu, limpar and titulo; they
// hold no data between visits. Interface thread only.
//
// Closing the window ends the program (QApplication::quit), except when it
// closes to return to the login window (sair_para_login).
class OurivelApp : public QMainWindow {
    Q_OBJECT
public:
    // Opens the person's finance store on user.db_path; throws Erro (ErroBanco)
    // when it cannot be opened. The window is built hidden and fades in 180 ms
    // after construction.
    explicit OurivelApp(const RegistroAcesso& user, QWidget* parent = nullptr);
    ~OurivelApp() override;

    const RegistroAcesso& user() const { return m_user; }
    Banco& db() { return *m_db; }
    // Absent (null) when the users store could not be opened.
    AuthManager* auth() { return m_auth.get(); }

    // ---- Content area and screen frame ----
    // The area every screen fills; its layout is a QVBoxLayout.
    QWidget* conteudo() const { return m_conteudo; }
    QVBoxLayout* layout_conteudo() const { return m_layout_conteudo; }
    // Removes every screen widget from the content area (deleted later, so a
    // button may clear the screen from its own handler); the background
    // picture stays, recreated if missing, behind everything.
    void limpar();
    // Marks as active the menu entry whose text equals `texto`, ends with it or
    // contains it; all others normal.
    void set_menu(const QString& texto);
    // The screen header (title, optional subtitle, the person's card), added
    // to the content area and returned.
    QWidget* titulo(const QString& texto, const QString& subtitulo = QString());

    // ---- Shared builders (the free functions of construtores.h) ----
    QPushButton* botao(QWidget* pai, const QString& texto, std::function<void()> cmd, const QString& cor = QString());
    void aplicar_hover_card(QFrame* card, const std::vector<QLabel*>& labels = {});
    QLineEdit* entry(QWidget* pai, const QString& rotulo, int linha, int coluna, int largura = 22, bool data = false);
    QComboBox* combo(QWidget* pai, const QString& rotulo, const QStringList& valores, int linha, int coluna,
                     int largura = 22, bool normal = false);
    QLineEdit* entry_dia(QWidget* pai, const QString& rotulo, int linha, int coluna, int largura = 12);
    QDialog* abrir_calendario(QLineEdit* campo);
    QDialog* popup_base(const QString& titulo, int largura = 0, int altura = 0);

    // ---- The expense dialogs (defined with them in ui/screens/dialogo_despesa.h,
    // dialogo_fatura.h and dialogo_formula.h, which say what they do) ----
    QDialog* popup_despesa(std::optional<qint64> did = std::nullopt);
    QDialog* popup_detalhe_fatura(const LinhaPlanilha& linha, std::function<void()> recarregar);
    QDialog* popup_formula(qint64 did, std::function<void()> recarregar);

    // A square picture of `tamanho` pixels: the photo scaled down keeping its
    // proportions, centred on COR_CARD_PREMIUM; absent when the file is missing
    // or unreadable.
    static std::optional<QPixmap> carregar_foto_perfil_tk(const QString& caminho, int tamanho = 38);

    // Takes the fields of `novo_user` (keeping the finance file and account
    // when it has none) and retitles the window.
    void atualizar_usuario_local(const RegistroAcesso& novo_user);
    // The non-empty names of the people of this account, by access id; empty
    // when the users store is absent or fails.
    QStringList nomes_pessoas_da_conta();

    // The name the card shows: display name, else user name, else "Usuário".
    QString nome_exibicao() const;

    void click();
    void positivo();
    void erro();

    // ---- User menu and leaving ----
    // Opens the user menu anchored to `anchor_widget` (or to the window's
    // corner when null) and returns it.
    QWidget* mostrar_menu_usuario(QWidget* anchor_widget = nullptr);
    // Closes this window without ending the program and opens a new login
    // window shown at once.
    void sair_para_login();

    // ---- Menu ----
    // Runs a menu choice as the menu does: click sound, charts may animate for
    // 1100 ms, the entry marked, the screen built, the switching strip.
    void escolher_menu(const QString& texto);
    // Gives a menu entry its screen (later screens register here); the entry
    // becomes enabled.
    void definir_tela(const QString& entrada, std::function<void()> abrir);
    // Gives a menu entry an action that opens a window of its own ("Ajuda"):
    // a choice plays the click and runs it, and the marked entry and the
    // screen shown stay as they were.
    void definir_acao(const QString& entrada, std::function<void()> acao);
    const std::vector<QPushButton*>& menu_botoes() const { return m_menu_botoes; }
    const QString& menu_ativo() const { return m_menu_ativo; }

    // The home screen.
    void tela_inicio();
    // Builds the screen of a menu entry again as a choice of it does, without
    // the click and the switching strip: after a profile change the header
    // card must show the new name and photo.
    void reconstruir_tela(const QString& entrada);
    // Replaces this window by a new main window for `novo`, as after a login
    // (switching person); the program goes on. The new window is built first,
    // so when it cannot be (Erro) this one stays. Returns the new window.
    OurivelApp* trocar_para(const RegistroAcesso& novo);

    // The switching strip over the top of the content area (objectName
    // "faixa_troca"); a newer one removes the older at once.
    void animar_fade_conteudo();
    int fade_conteudo_token() const { return m_fade_conteudo_token; }

    bool animar_graficos() const { return m_animar_graficos; }

    // What closing the main window runs to end the program (QApplication::quit);
    // tests replace it.
    static std::function<void()> encerrar_programa;
    bool valores_resumo_ocultos = true;

protected:
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* obj, QEvent* e) override;

private:
    struct EntradaMenu {
        QString texto;
        std::function<void()> abrir;
        QPushButton* botao = nullptr;
        bool acao = false;
    };

    void carregar_assets();
    void montar_layout();
    void estilo_entrada_menu(QPushButton* b, bool ativa);
    void ajustar_fundo();
    // The update notes (800 ms) and the first-run tutorial (1650 ms), when
    // the program turned its guides on (ui/tutoriais.h).
    void agendar_notas_e_tutorial();
    QWidget* cartao_usuario(QWidget* pai);
    void passo_faixa(QPointer<QWidget> faixa, QFrame* azul, QFrame* dourada, int token, int i);

    RegistroAcesso m_user;
    std::unique_ptr<Banco> m_db;
    std::unique_ptr<AuthManager> m_auth;

    QPixmap m_logo;
    QPixmap m_fundo_original;
    QWidget* m_conteudo = nullptr;
    QVBoxLayout* m_layout_conteudo = nullptr;
    QPointer<QLabel> m_fundo;
    QPointer<QWidget> m_faixa;
    std::vector<EntradaMenu> m_entradas;
    std::vector<QPushButton*> m_menu_botoes;
    QString m_menu_ativo;
    bool m_animar_graficos = true;
    int m_fade_conteudo_token = 0;
    QTimer* m_timer_graficos = nullptr;
    bool m_voltando_ao_login = false;
};

}  // namespace ourivel
