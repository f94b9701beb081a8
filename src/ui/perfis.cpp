/*
 * Carries out the profile, people and backup actions of the main window, joining dialogs to the
 * users store held by the window. The popup functions check what an action needs, build a dialog
 * and connect its signals to the handlers here, which change the store and then refresh the dialog
 * or the screen. Changes to the store run inside tentar, and a false result ends the action, so
 * sounds and success messages come only after the work is done. Switching person asks for the
 * password first and replaces the window only when the transition ends.
 */
#include "ui/perfis.h"

#include "auth/auth_manager.h"
#include "common/erro.h"
#include "local/caminhos.h"
#include "local/privacidade.h"
#include "pacote/pacote_conta.h"
#include "ui/dialogo_acessos.h"
#include "ui/dialogo_perfil.h"
#include "ui/dialogo_trocar_perfil.h"
#include "ui/ourivel_app.h"
#include "ui/servicos.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPixmap>
#include <QPointer>
#include <QSaveFile>

#include <memory>

namespace ourivel {

namespace {

// Used when app.auth() is null. The window keeps one users-store connection for its whole life, so
// the text sends the person through a new login, which builds a new window.
const QString SEM_BANCO_USUARIOS =
    QStringLiteral("Não consegui abrir o banco de usuários nesta janela. Saia para o login e entre de novo.");

// Qt separates filter entries with ";;": saving offers the two extensions as separate choices,
// while opening accepts both under one entry.
const QString FILTRO_EXPORTAR = QStringLiteral("Backup Ourivel (*.zip);;Backup Ourivel (formato antigo) (*.ovk)");
const QString FILTRO_IMPORTAR = QStringLiteral("Backup Ourivel (*.zip *.ovk);;Todos os arquivos (*)");

// For text shown to the person: on Windows C:/x/conta.zip reads C:\x\conta.zip. File calls keep
// Qt's forward slashes.
QString nativo(const QString& caminho) {
    return QDir::toNativeSeparators(caminho);
}

// Only joins the path under the home folder; filePath does not check that the folder exists.
QString pasta_documentos() {
    return QDir::home().filePath(QStringLiteral("Documents"));
}

// The users store of the window, or the error box when it could not be opened.
AuthManager* auth_da_janela(OurivelApp& app, QWidget* sobre = nullptr) {
    // The box goes over the open dialog when one is given, otherwise over the window. Callers just
    // test for null and return, as the message has already been shown.
    if (!app.auth()) mostrar_erro(sobre ? sobre : &app, SEM_BANCO_USUARIOS);
    return app.auth();
}

// Streams the chosen picture into the profiles folder through a temporary
// file, so that a failed copy keeps the previous photo.
QString copiar_foto(const QString& username, const QString& origem) {
    // Builds the error without throwing it, so each step below can pass the errorString of the
    // file that failed, source or destination.
    const auto falha = [](const QString& motivo) {
        return Erro(QStringLiteral("Não consegui copiar a foto:\n") + motivo);
    };
    // QSaveFile creates its temporary file beside the destination, so the folder must be there
    // before saida is opened.
    criar_pasta_privada(pasta_perfis());
    const QString destino = caminho_foto_perfil(username, origem);
    QFile entrada(origem);
    if (!entrada.open(QIODevice::ReadOnly)) throw falha(entrada.errorString());
    QSaveFile saida(destino);
    if (!saida.open(QIODevice::WriteOnly)) throw falha(saida.errorString());
    // A fixed block keeps memory use constant whatever the picture's size: a file of 150000 bytes
    // typically goes as 65536, 65536 and 18928, and then a read of 0 ends the loop.
    char bloco[65536];
    for (;;) {
        const qint64 n = entrada.read(bloco, sizeof bloco);
        // A negative count is a read error and 0 is the end of the file. Taking both as the end
        // would commit a truncated picture.
        if (n < 0) throw falha(entrada.errorString());
        if (n == 0) break;
        if (saida.write(bloco, n) != n) throw falha(saida.errorString());
    }
    // Only commit puts the new file in the destination's place. Any throw before it destroys saida
    // uncommitted, which discards the temporary file.
    if (!saida.commit()) throw falha(saida.errorString());
    tornar_privado(destino);
    return destino;
}

// A photo of ours that the new one replaced under another extension.
void remover_foto_antiga(const QString& antiga, const QString& nova) {
    // With the same path the copy has already replaced the old picture, and removing it would
    // delete the new one. An empty path means there was no photo before.
    if (antiga.isEmpty() || antiga == nova) return;
    // Canonical paths resolve links and "..", so two spellings of the folder compare equal. They
    // are empty for a folder that does not exist, hence the test: two empty results must not count
    // as a match. A photo kept anywhere else is left alone.
    const QString pasta = QFileInfo(pasta_perfis()).canonicalFilePath();
    if (!pasta.isEmpty() && QFileInfo(QFileInfo(antiga).absolutePath()).canonicalFilePath() == pasta)
        QFile::remove(antiga);
}

// Handles the dialog's salvar signal. Each early return leaves the dialog open, so the person can
// correct the data and try again.
void salvar_perfil(OurivelApp& app, DialogoEditarPerfil* janela, const DadosPerfil& dados) {
    AuthManager* auth = auth_da_janela(app, janela);
    if (!auth) return;
    // Checked before the photo is copied: a refused name must not leave a
    // new picture behind under the person's photo name.
    if (dados.nome.trimmed().isEmpty()) {
        mostrar_erro(janela, QStringLiteral("Digite o nome de exibição."));
        return;
    }
    const RegistroAcesso atual = app.user();
    RegistroAcesso novo;
    // The order matters: the picture is copied, the store records its path, and only then is the
    // old file removed. If the store throws, a previous photo with another extension is still
    // there for the unchanged record. With no picture chosen, foto stays absent and the removal is
    // skipped.
    if (!tentar(janela, [&] {
            std::optional<QString> foto;
            if (!dados.foto_escolhida.isEmpty()) foto = copiar_foto(atual.username, dados.foto_escolhida);
            novo = auth->atualizar_perfil(atual.username, dados.nome, foto);
            if (foto) remover_foto_antiga(atual.profile_photo, *foto);
        }))
        return;
    // Must come before the screen is rebuilt, because the header card takes its name and photo
    // from the window's copy of the record.
    app.atualizar_usuario_local(novo);
    positivo();
    janela->close();
    // Saldos is rebuilt in place; saving from any other entry leads to Início. The switching strip
    // is started separately below because reconstruir_tela does not show it.
    app.reconstruir_tela(app.menu_ativo() == QLatin1String("Saldos") ? QStringLiteral("Saldos")
                                                                     : QStringLiteral("Início"));
    app.animar_fade_conteudo();
}

// ---- people of the account ----

void recarregar_acessos(OurivelApp& app, DialogoAcessos* janela) {
    // Both reads fill local variables first, and the dialog is loaded only when both succeed, so a
    // failure leaves the list as it was. The limit stays absent when the account is not found.
    // Needs a non-null app.auth(), which popup_gerenciar_acessos checks before connecting the
    // handlers.
    std::vector<LinhaAcesso> linhas;
    std::optional<qint64> limite;
    if (!tentar(janela, [&] {
            for (const db::Linha& a : app.auth()->listar_acessos(app.user().conta_id))
                linhas.push_back({a.inteiro(QStringLiteral("id")), a.texto(QStringLiteral("nome_identificacao")),
                                  a.texto(QStringLiteral("criado_em"))});
            if (const auto conta = app.auth()->obter_conta(app.user().conta_id)) limite = conta->limite_acessos;
        }))
        return;
    janela->carregar(std::move(linhas), limite);
}

// Tests the limit before opening the form: with a limit of 4, 3 people open it and 4 bring the
// warning. When the account is not found the test is skipped, so the 0 given to limite is never
// compared.
void adicionar_acesso(OurivelApp& app, DialogoAcessos* janela) {
    const std::optional<RegistroConta> conta = app.auth()->obter_conta(app.user().conta_id);
    const qint64 limite = conta ? conta->limite_acessos : 0;
    if (conta && qint64(app.auth()->listar_acessos(conta->id).size()) >= limite) {
        dialogos().avisar(janela, QStringLiteral("Limite atingido"),
                          QStringLiteral("Essa conta já tem %1 acessos (o máximo escolhido na criação). Aumente o "
                                         "limite abaixo antes de adicionar mais.")
                              .arg(limite));
        return;
    }
    auto* novo = new DialogoNovoAcesso(janela);
    QPointer<DialogoAcessos> lista = janela;
    // The form's signal can come more than once: a failed attempt returns with the form still open
    // for another try. The QPointer turns null if the list dialog is destroyed, and the refresh is
    // then skipped.
    QObject::connect(novo, &DialogoNovoAcesso::adicionar, janela, [&app, novo, lista](const PessoaNova& p) {
        if (!tentar(novo, [&] {
                app.auth()->adicionar_acesso(app.user().conta_id, p.nome_identificacao, p.senha, p.confirmar_senha);
            }))
            return;
        novo->concluir(QStringLiteral("Sucesso"), QStringLiteral("Acesso adicionado."));
        if (lista) recarregar_acessos(app, lista);
    });
    novo->abrir();
}

// The person's own access is ruled out before the question, so nobody is asked to confirm a
// removal that would then be refused.
void remover_acesso(OurivelApp& app, DialogoAcessos* janela, const LinhaAcesso& acesso) {
    // The person would lose the access this very window runs under.
    if (acesso.id == app.user().id) {
        mostrar_erro(janela, QStringLiteral("Você está usando este acesso agora. Para removê-lo, entre com outro "
                                            "acesso da família."));
        return;
    }
    if (!dialogos().perguntar(janela, QStringLiteral("Confirmar"),
                              QStringLiteral("Remover este acesso? A pessoa não vai mais conseguir entrar com ele.")))
        return;
    if (!tentar(janela, [&] { app.auth()->remover_acesso(acesso.id); })) return;
    recarregar_acessos(app, janela);
}

// The current limit is both shown and prefilled; without an account the prompt shows "?" and the
// field starts blank. The typed text is passed on unconverted, and an error thrown for it is
// reported over this dialog.
void alterar_limite(OurivelApp& app, DialogoAcessos* janela) {
    const std::optional<RegistroConta> conta = app.auth()->obter_conta(app.user().conta_id);
    const QString atual = conta ? QString::number(conta->limite_acessos) : QStringLiteral("?");
    const std::optional<QString> novo = dialogos().pedir_texto(
        janela, QStringLiteral("Limite de acessos"),
        QStringLiteral("Limite atual: %1. Novo limite (1 a 10):").arg(atual), conta ? atual : QString());
    if (!novo) return;
    if (!tentar(janela, [&] { app.auth()->alterar_limite_acessos(app.user().conta_id, *novo); })) return;
    recarregar_acessos(app, janela);
}

// The name shown during the transition: "  Ana " gives "Ana", while a display name made only of
// spaces falls back to the user name.
QString nome_do_registro(const RegistroAcesso& r) {
    if (!r.display_name.trimmed().isEmpty()) return r.display_name.trimmed();
    return r.username;
}

}  // namespace

// Gives one path per person and extension, taking the text after the last dot in lower case:
// Praia.Sol.JPG ends in "_perfil.jpg", and a name with no extension ends in "_perfil.png". A
// second JPG therefore overwrites the first, while a PNG lands beside it, which is why
// remover_foto_antiga exists.
QString caminho_foto_perfil(const QString& username, const QString& escolhida) {
    const QString sufixo = QFileInfo(escolhida).suffix().toLower();
    return QDir(pasta_perfis())
        .filePath(limpar_nome_arquivo(username) + QStringLiteral("_perfil.") +
                  (sufixo.isEmpty() ? QStringLiteral("png") : sufixo));
}

// The window is the connection's context object, so the handler, which holds a reference to it, is
// disconnected when the window is destroyed.
DialogoEditarPerfil* popup_editar_perfil(OurivelApp& app) {
    auto* janela = new DialogoEditarPerfil(&app, app.nome_exibicao(), app.user().profile_photo);
    QObject::connect(janela, &DialogoEditarPerfil::salvar, &app,
                     [&app, janela](const DadosPerfil& dados) { salvar_perfil(app, janela, dados); });
    return janela;
}

// An account id of 0 means the login has no account to manage. Both checks come before the dialog
// exists, and the handlers connected here rely on them. If the first load fails, the dialog is
// still returned, without its list.
DialogoAcessos* popup_gerenciar_acessos(OurivelApp& app) {
    if (app.user().conta_id == 0) {
        mostrar_erro(&app, QStringLiteral("Não foi possível identificar a conta."));
        return nullptr;
    }
    if (!auth_da_janela(app)) return nullptr;
    auto* janela = new DialogoAcessos(&app);
    QObject::connect(janela, &DialogoAcessos::pedido_adicionar, &app,
                     [&app, janela] { adicionar_acesso(app, janela); });
    QObject::connect(janela, &DialogoAcessos::pedido_remover, &app,
                     [&app, janela](const LinhaAcesso& acesso) { remover_acesso(app, janela, acesso); });
    QObject::connect(janela, &DialogoAcessos::pedido_limite, &app, [&app, janela] { alterar_limite(app, janela); });
    recarregar_acessos(app, janela);
    return janela;
}

// Offers everyone in the account except the person in use, compared by id. With nobody else the
// dialog is still built, with an empty list.
DialogoTrocarPerfil* popup_trocar_perfil(OurivelApp& app) {
    AuthManager* auth = auth_da_janela(app);
    if (!auth) return nullptr;
    std::vector<PerfilOferecido> perfis;
    if (!tentar(&app, [&] {
            for (const db::Linha& a : auth->listar_acessos(app.user().conta_id))
                if (a.inteiro(QStringLiteral("id")) != app.user().id)
                    perfis.push_back({a.texto(QStringLiteral("username")), a.texto(QStringLiteral("display_name")),
                                      a.texto(QStringLiteral("profile_photo"))});
        }))
        return nullptr;
    auto* janela = new DialogoTrocarPerfil(&app, perfis);
    QObject::connect(janela, &DialogoTrocarPerfil::escolhido, &app,
                     [&app](const QString& username) { trocar_para_usuario(app, username); });
    return janela;
}

// Names are compared trimmed and in lower case, so " Ana " counts as "ana". Returns null when the
// profile is already in use, the store is absent, the password prompt is cancelled or the check
// fails; otherwise returns the running transition.
TransicaoPerfil* trocar_para_usuario(OurivelApp& app, const QString& username) {
    if (username.trimmed().toLower() == app.user().username.trimmed().toLower()) {
        dialogos().informar(&app, QStringLiteral("Perfil atual"), QStringLiteral("Você já está usando este perfil."));
        return nullptr;
    }
    AuthManager* auth = auth_da_janela(app);
    if (!auth) return nullptr;
    const std::optional<QString> senha = dialogos().pedir_texto(
        &app, QStringLiteral("Senha do perfil"), QStringLiteral("Digite a senha deste perfil:"), QString(), true);
    if (!senha) return nullptr;
    RegistroAcesso novo;
    if (!tentar(&app, [&] {
            novo = auth->validar_senha(username, *senha);
            // Only people of this account are offered; a name from anywhere
            // else must not open another family's data.
            if (novo.conta_id != app.user().conta_id) throw Erro(QStringLiteral("Esse perfil não é desta conta."));
        }))
        return nullptr;
    auto* transicao = new TransicaoPerfil(&app, nome_do_registro(novo), QPixmap(logo_path()));
    QPointer<OurivelApp> janela = &app;
    // The signal arrives after this function has returned, so the record is captured by value. If
    // the new window cannot be built, trocar_para throws, tentar takes the error and the present
    // window stays.
    QObject::connect(transicao, &TransicaoPerfil::terminou, &app, [janela, novo] {
        if (janela) tentar(janela, [&] { janela->trocar_para(novo); });
    });
    return transicao;
}

// The account is read first because its login name forms the suggested file name. The warning
// comes after the destination is chosen, and nothing is written until it is accepted.
void exportar_conta_ovk(OurivelApp& app) {
    AuthManager* auth = auth_da_janela(app);
    if (!auth) return;
    RegistroConta conta;
    if (!tentar(&app, [&] { conta = conta_para_exportar(*auth, app.user().conta_id); })) return;
    QString destino = dialogos().escolher_arquivo_para_salvar(
        &app, QStringLiteral("Exportar conta completa (.zip)"),
        QDir(pasta_documentos()).filePath(limpar_nome_arquivo(conta.nome_login) + QStringLiteral(".zip")),
        FILTRO_EXPORTAR);
    if (destino.isEmpty()) return;
    // A name typed without an extension gets one: "familia" becomes "familia.zip", while
    // "familia.ovk" is kept.
    if (QFileInfo(destino).suffix().isEmpty()) destino += QStringLiteral(".zip");
    if (!dialogos().perguntar(
            &app, QStringLiteral("Exportar conta completa"),
            QStringLiteral("Esse arquivo vai conter TODOS os dados financeiros e os acessos (senha em hash, não em "
                           "texto puro, mas ainda assim sensível) dessa conta -- é o que permite abrir tudo em outro "
                           "computador. Trate como um arquivo pessoal, não mande por canal público. Continuar?")))
        return;
    if (!tentar(&app, [&] { exportar_conta(*auth, conta.id, destino); })) return;
    positivo();
    dialogos().informar(&app, QStringLiteral("Pronto"),
                        QStringLiteral("Conta exportada com sucesso:\n") + nativo(destino));
}

// importar_conta is the last step that can fail: an unreadable package, a refusal or a cancelled
// question returns before it is reached.
void importar_conta_ovk(OurivelApp& app) {
    AuthManager* auth = auth_da_janela(app);
    if (!auth) return;
    const QString caminho = dialogos().escolher_arquivo_para_abrir(
        &app, QStringLiteral("Importar conta completa (.zip ou .ovk)"), pasta_documentos(), FILTRO_IMPORTAR);
    if (caminho.isEmpty()) return;
    // Declared outside the lambda because the same opened package serves the later steps, the
    // extraction and the import itself.
    std::unique_ptr<PacoteConta> pacote;
    SituacaoImportacao s;
    // Opening the package, comparing it with the store and refusing the same account share one
    // tentar, so an error in any of them ends the import before a question is asked.
    if (!tentar(&app, [&] {
            pacote = std::make_unique<PacoteConta>(caminho);
            s = situacao_importacao(*auth, pacote->manifesto(), app.user());
            recusar_mesma_conta(s);
        }))
        return;
    const QString nome = QLatin1Char('"') + s.nome_login + QLatin1Char('"');
    if (s.nada_a_atualizar) {
        dialogos().informar(&app, QStringLiteral("Nada a atualizar"),
                            QStringLiteral("Já existe uma conta %1 aqui, com dados iguais ou mais recentes do que "
                                           "esse backup. Nada foi alterado.")
                                .arg(nome));
        return;
    }
    // The whole package is checked before anything is asked.
    if (!tentar(&app, [&] { pacote->extrair_financeiro(); })) return;
    // The confirmation appears only when local data would be replaced; an account new to this
    // computer skips it.
    if (s.substitui() &&
        !dialogos().perguntar(
            &app, QStringLiteral("Conta já existe aqui"),
            QStringLiteral("Já existe uma conta %1 neste computador, mas esse backup é mais novo. Importar vai "
                           "SUBSTITUIR os dados locais dessa conta pelos do backup (os acessos/senhas atuais dela "
                           "também serão trocados pelos do backup). Continuar?")
                .arg(nome)))
        return;
    QString senha;
    // Tested apart from the confirmation above, so agreeing to the replacement does not stand in
    // for the password. Cancelling the prompt ends the import.
    if (s.pede_senha()) {
        const std::optional<QString> digitada = dialogos().pedir_texto(
            &app, QStringLiteral("Senha para substituir a conta"),
            QStringLiteral("Para substituir a conta %1 deste computador,\ndigite a senha de uma pessoa dessa conta "
                           "ou a senha ADM:")
                .arg(nome),
            QString(), true);
        if (!digitada) return;
        senha = *digitada;
    }
    // The window goes on with the person and data it had, as nothing is reloaded here; the message
    // therefore tells the person to log in again.
    if (!tentar(&app, [&] { importar_conta(*auth, *pacote, app.user(), senha); })) return;
    positivo();
    dialogos().informar(&app, QStringLiteral("Pronto"),
                        QStringLiteral("Conta %1 importada com sucesso. Saia (\"Sair para login\") e entre com um "
                                       "dos acessos dela pra ver os dados.")
                            .arg(nome));
}

}  // namespace ourivel
