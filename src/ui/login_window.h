#pragma once

#include <QChar>
#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <future>
#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;

namespace ourivel {

class AuthManager;
class DialogoContas;
class DialogoCriarConta;
class DialogoPessoas;
class DialogoRecuperarSenha;
struct DadosCriarConta;
struct LinhaConta;
struct LinhaPessoa;
struct PedidoCodigo;
struct RedefinicaoPorCodigo;

// The first window of the program and the one "Sair para login" comes back
// to: login with the shared account name and a person's own password, account
// creation with its people, password recovery by code, and the administration
// of every account of this computer behind the administrator password.
//
// Contract:
// - Interface thread only. The window owns its own users-store connection,
//   opened in the constructor (which throws ourivel::ErroBanco when the users
//   file cannot be opened, so that the start-up writes the crash file).
// - The window deletes itself when closed. Closed by the user, it ends the
//   program (QCoreApplication::quit); closed after a successful login, it
//   leaves the main window it has just built running.
// - Every message, question and prompt goes through dialogos(); every sound
//   through click()/positivo()/erro().
// - Its dialogs ("Criar conta", "Recuperar senha", "Contas cadastradas",
//   "Gerenciar pessoas") are classes of their own (ui/dialogo_*.h), modal
//   windows opened with show(), never exec(): the operation that opens one
//   returns it at once, so that a test drives it like any other window. A
//   dialog hands what was typed or chosen back as a plain struct through a
//   signal; this window runs the users-store operation, shows a refusal over
//   the dialog (which stays open) and closes it on success.
class LoginWindow : public QWidget {
    Q_OBJECT
public:
    // Builds the window hidden and transparent and shows it: faded in 180 ms
    // after construction when `usar_fade`, otherwise shown at once 1 ms later.
    explicit LoginWindow(bool usar_fade = true, QWidget* parent = nullptr);
    ~LoginWindow() override;

    // The login action: account name and password through the users store,
    // then the main window for the access found. The main window is built
    // before this window closes, so a failure building it (an unreadable
    // finance file) is shown here as "Erro no login" and the window stays.
    void login();

    // The dialogs. Each returns its window, already shown (nullptr when the
    // administrator password was refused or the prompt cancelled).
    DialogoCriarConta* criar_conta();
    DialogoRecuperarSenha* recuperar_senha();
    DialogoContas* admin_usuarios();
    // The people of one account, over `win_pai`; `callback_atualizar_lista`
    // runs whenever a person was removed (the accounts table reloads).
    DialogoPessoas* _popup_admin_gerenciar_pessoas(QWidget* win_pai, qint64 conta_id,
                                                   std::function<void()> callback_atualizar_lista);

    // The help window of the program over this window (ui/ajuda.h); there
    // "Repetir tutorial" only closes it.
    void ajuda_uso();

    // A labelled one-line field added to `parent`'s vertical layout. With a
    // `show` character the field is masked with it and gets a "Mostrar" button
    // beside it (see the .cpp for the re-masking rule). `var` receives the field.
    static void input(QWidget* parent, const QString& label, QLineEdit*& var, QChar show = QChar());

    // The account-name field of the window (var_user), filled by account
    // creation and by a password reset.
    QLineEdit* campo_usuario() const { return m_var_user; }
    QLineEdit* campo_senha() const { return m_var_pass; }

protected:
    void closeEvent(QCloseEvent* evento) override;
    void paintEvent(QPaintEvent* evento) override;
    void resizeEvent(QResizeEvent* evento) override;

private:
    void _montar_layout();
    void _aplicar_imagens();
    // The account-name field takes `nome_login` and the password field the
    // focus (after a creation or a reset).
    void _preparar_login(const QString& nome_login);

    // The dialogs' requests (login_criar_conta.cpp, login_recuperar.cpp, login_admin.cpp).
    void _criar_conta(DialogoCriarConta* janela, const DadosCriarConta& dados);
    void _gerar_codigo(DialogoRecuperarSenha* janela, const PedidoCodigo& pedido);
    void _redefinir_por_codigo(DialogoRecuperarSenha* janela, const RedefinicaoPorCodigo& redefinicao);
    bool _liberar_administracao();
    void _recarregar_contas(DialogoContas* janela);
    void _renomear_conta(DialogoContas* janela, const LinhaConta& conta);
    void _apagar_conta(DialogoContas* janela, const LinhaConta& conta);
    void _recarregar_pessoas(DialogoPessoas* janela);
    void _redefinir_senha_pessoa(DialogoPessoas* janela, const LinhaPessoa& pessoa);
    void _remover_pessoa(DialogoPessoas* janela, const LinhaPessoa& pessoa, const std::function<void()>& depois);

    std::unique_ptr<AuthManager> m_auth;
    QLineEdit* m_var_user = nullptr;
    QLineEdit* m_var_pass = nullptr;
    // The logo and the background are decoded on a worker thread while the
    // window waits for its first show, and taken before it shows.
    struct Imagens {
        QImage logo;
        QImage fundo;
    };
    std::future<Imagens> m_imagens;
    QLabel* m_logo = nullptr;
    QPixmap m_fundo;           // the background picture as loaded
    QPixmap m_fundo_escalado;  // scaled to the window on every resize
    // Set once the main window exists, so that closing this window does not
    // end the program.
    bool m_login_concluido = false;
};

}  // namespace ourivel
