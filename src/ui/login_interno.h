#pragma once

// Pieces shared by the login window and its dialogs (login_*.cpp only).
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

class QDialog;
class QLabel;
class QTableWidget;
class QVBoxLayout;
class QWidget;

namespace ourivel::login_interno {

// A label that never reads its text as markup: names and paths come from the
// database and from files.
QLabel* rotulo(QWidget* pai, const QString& texto, int pontos, bool negrito, const char* cor);

// Style sheets of the one-line fields and the drop-downs of these windows.
QString estilo_campo();
QString estilo_combo();

// A modal window over `pai` (shown later with show(), never exec()), deleted
// when closed; Escape closes it. Background COR_CARD, the program's icon,
// size `largura` x `altura` with the given minimum. Its layout is a
// QVBoxLayout with the usual margins.
QDialog* nova_janela_modal(QWidget* pai, const QString& nome_objeto, const QString& titulo, int largura, int altura,
                           int largura_min, int altura_min);
QVBoxLayout* layout_de(QWidget* janela);

// A read-only table of whole rows, multiple selection, centred headings of the
// given widths, in the program's table style (rows 31 px, font 10, COR_TABELA).
QTableWidget* nova_tabela(QWidget* pai, const QString& nome_objeto,
                          const std::vector<std::pair<QString, int>>& colunas);
// Replaces the rows; every cell centred.
void preencher_tabela(QTableWidget* tabela, const std::vector<QStringList>& linhas);
// The first row (in table order) that holds a selected cell; without one, the
// warning "Atenção" / `aviso` over `janela` and nullopt.
std::optional<int> linha_escolhida(QWidget* janela, QTableWidget* tabela, const QString& aviso);

}  // namespace ourivel::login_interno
