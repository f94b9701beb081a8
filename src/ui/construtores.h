#pragma once

#include "ui/estilo.h"

#include <QString>

#include <functional>
#include <vector>

class QPushButton;
class QWidget;

// Builders shared by the main window, the login window and every dialog, so
// the whole program looks and reacts alike. Interface thread only.
namespace ourivel {

// Action button: text COR_TEXTO on COR_CARD_2, bold 10, padding 18 x 10; on
// hover background `cor` with text "#07101f", back on leave unless the button
// is marked active. A click plays the click sound, then runs `cmd`.
// Never a default button: Enter in a field must not click it behind our back.
QPushButton* botao(QWidget* pai, const QString& texto, std::function<void()> cmd, const QString& cor = COR_AZUL);

// A button painted in its own colour (login's "Login", "Voltar", the red
// "Sair do app"): background `fundo`, text `cor_texto`, bold 10; hover lightens.
// Same click rule as botao.
QPushButton* botao_colorido(QWidget* pai, const QString& texto, std::function<void()> cmd, const QString& fundo,
                            const QString& cor_texto = QStringLiteral("#06101d"));

// Among a group of period buttons made by botao, the selected one turns gold
// (COR_DOURADO, text "#06101d") and stops reacting to hover; the others go back
// to COR_CARD_2 / COR_TEXTO.
void ativar_botao_periodo(const std::vector<QPushButton*>& botoes, QPushButton* selecionado);

}  // namespace ourivel
