#pragma once

#include "ui/dialogo.h"

#include <QColor>
#include <QPixmap>
#include <QPointF>
#include <QWidget>

#include <vector>

namespace ourivel {

// A person the switch offers.
struct PerfilOferecido {
    QString username;
    QString nome;
    QString foto;  // path, or empty
};

// "Trocar de perfil" (820 x 520): the other people of the account as cards,
// four per row, each with the photo at 74 pixels or the initials and the
// name. A click anywhere on a card closes the dialog and emits `escolhido`.
// Without anyone else it says so.
//
// objectNames: the dialog "janela_trocar_perfil", the cards
// "cartao_perfil_<n>" (n from 0, in the order given), "sem_outro_perfil".
class DialogoTrocarPerfil : public DialogoPopup {
    Q_OBJECT
public:
    DialogoTrocarPerfil(QWidget* janela, const std::vector<PerfilOferecido>& perfis);

signals:
    void escolhido(const QString& username);

protected:
    bool eventFilter(QObject* obj, QEvent* evento) override;

private:
    std::vector<QString> m_usernames;
};

// The switch's transition: a borderless window exactly over the main window
// (at least 900 x 560), COR_FUNDO, fading in while 95 dots drift, with the
// logo (or "OV"), "Trocando perfil" and "Entrando como " + the person's name.
// Frames 0 to 45 every 22 ms with opacity min(0.96, (k + 1) / 16); after the
// last it emits `terminou` (once) and closes. objectName "transicao_perfil".
class TransicaoPerfil : public QWidget {
    Q_OBJECT
public:
    static constexpr int QUADROS = 46;
    static constexpr int INTERVALO_MS = 22;
    static constexpr int PONTOS = 95;

    TransicaoPerfil(QWidget* janela, const QString& nome, const QPixmap& logo);

    int quadro() const { return m_quadro; }

signals:
    void terminou();

protected:
    void paintEvent(QPaintEvent* evento) override;

private:
    struct Ponto {
        QPointF posicao;
        double raio = 1;
        QColor cor;
        QPointF deriva;
    };
    void _passo();

    QString m_nome;
    QPixmap m_logo;
    std::vector<Ponto> m_pontos;
    int m_quadro = -1;
};

}  // namespace ourivel
