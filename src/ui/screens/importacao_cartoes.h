#pragma once

#include "ui/screens/importacao_logica.h"

#include <QFrame>
#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;

namespace ourivel {

class Banco;

// Opens the card dialog for a new card, prefilled with a name and last digits;
// after a save it calls `salvo` with the saved card's name and its linked
// account.
using AbrirDialogoCartao = std::function<void(const QString& nome, const QString& digitos,
                                              std::function<void(const QString& cartao, const QString& conta)> salvo)>;

// The box "Cartões encontrados nesta fatura": one row per card text of the
// analysed files, where the person types the card's last four digits and
// picks the registered card (or creates one). Each row shows the status rule's
// text. Interface thread only.
//
// objectNames of row i (from 0): "legenda_cartao_i", "digitos_cartao_i",
// "cartao_escolhido_i", "estado_cartao_i".
class PainelCartoesImportacao : public QFrame {
    Q_OBJECT
public:
    PainelCartoesImportacao(Banco& banco, AbrirDialogoCartao abrir_dialogo, QWidget* pai = nullptr);

    // Rebuilds the rows for these card texts (none: the hint line).
    void montar(const QStringList& chaves);
    bool todos_resolvidos() const;
    // Card text of the file -> the registered card it resolved to.
    QHash<QString, QString> cartoes_escolhidos() const;

signals:
    // A card created from a row has this linked account.
    void conta_do_cartao_criado(const QString& conta);

private:
    struct Linha {
        QString chave;
        QLineEdit* digitos = nullptr;
        QComboBox* cartao = nullptr;
        QLabel* estado = nullptr;
        EstadoGrupoCartao avaliacao;
    };

    QStringList nomes_dos_cartoes();
    void preencher_opcoes(Linha& linha, const QStringList& nomes);
    void escolher(Linha& linha, const QString& nome);
    void digitos_mudaram(Linha& linha);
    void cartao_escolhido(Linha& linha);
    void criar_cartao(Linha& linha);
    void avaliar(Linha& linha);

    Banco& m_banco;
    AbrirDialogoCartao m_abrir_dialogo;
    QWidget* m_linhas_widget = nullptr;
    std::vector<Linha> m_linhas;
};

}  // namespace ourivel
