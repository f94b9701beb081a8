#pragma once

#include "store/copias_seguranca.h"
#include "ui/dialogo.h"
#include "ui/tabelas.h"

#include <vector>

class QLabel;
class QPushButton;
class QTableView;

namespace ourivel {

class OurivelApp;

// The texts of a copy's row in the restore window.
QString texto_tamanho_copia(qint64 bytes);  // "812 KB", "11,0 MB"
QString texto_situacao_copia(const CopiaSeguranca& copia);

// "Restaurar cópia de segurança" (900 x 560): this login's copies read on the
// worker (date, size, expenses, accounts, state), newest first; damaged ones
// in red and never restorable. "Restaurar cópia escolhida" asks yes/no
// ("Confirmar"), then, on the worker, keeps a copy of the current file and
// puts the chosen one back; on success it tells the person ("Pronto") and
// rebuilds the main window on the restored file (OurivelApp::trocar_para); a
// failure is shown in "Erro" and the window stays.
//
// objectNames: the dialog "janela_copias", the table "tabela_copias", the
// state line "estado_copias", the button "botao_restaurar".
class DialogoCopias : public DialogoPopup {
    Q_OBJECT
public:
    DialogoCopias(OurivelApp& janela, const QString& preferida = QString());

    // True once the listing came back.
    bool carregada() const { return m_carregada; }
    const std::vector<CopiaSeguranca>& copias() const { return m_modelo->linhas(); }

signals:
    void listada();
    void restaurada();

private:
    void carregar();
    void mostrar(std::vector<CopiaSeguranca> copias);
    void atualizar_botao();
    void restaurar();

    OurivelApp& m_janela;
    QString m_arquivo;
    QString m_preferida;
    ModeloTabela<CopiaSeguranca>* m_modelo = nullptr;
    QTableView* m_tabela = nullptr;
    QLabel* m_estado = nullptr;
    QPushButton* m_restaurar = nullptr;
    bool m_carregada = false;
    bool m_trabalhando = false;
};

}  // namespace ourivel
