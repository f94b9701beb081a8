/*
 * Prepares a window whose store holds two funded accounts, then gives the tests short ways to add
 * lots, work the widgets and read back the result. Lots go straight into the store, while clicks
 * and typing pass through real widgets and are followed by event processing where the outcome
 * needs it. Results come from three places: the widgets, the store, and the messages recorded by
 * the dialog service. Lots should be added before the screen is opened if it is to list them.
 */
#pragma once

// The main window with two accounts and the terms accepted, for the tests of
// the investments screen and its dialogs; lots in a few words.
#include "store/acesso_direto.h"
#include "store/colunas_banco.h"
#include "ui/screens/tela_investimentos.h"

#include "apoio/impressao_qt.h"
#include "telas/saldos_apoio.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace ourivel::teste {

// Must match the name the store makes from the person and the bank given in SetUp, "Ana" and
// "Nubank".
inline const QString CONTA_ANA = QStringLiteral("Ana - Nubank");
inline const QString CONTA_BIA = QStringLiteral("Bia - Inter");

class JanelaDeInvestimentos : public JanelaDeSaldos {
protected:
    void SetUp() override {
        JanelaDeSaldos::SetUp();
        // A failed ASSERT in the base SetUp only leaves that function, so without this check the
        // lines below would use a window that may not exist.
        if (HasFatalFailure()) return;
        db().usuario_atual = QStringLiteral("Ana");
        db().adicionar_saldo(QStringLiteral("Ana"), QStringLiteral("Nubank"), QStringLiteral("Banco"), 1000);
        db().adicionar_saldo(QStringLiteral("Bia"), QStringLiteral("Inter"), QStringLiteral("Banco"), 500);
        db().set_config(QStringLiteral("investimentos_termo_aceito"), QStringLiteral("1"));
    }

    // A lot with an amount, so that nothing is looked up online.
    qint64 lote(const QString& tipo, const QString& nome, const QString& ticker, double quantidade, double aplicado,
                const QString& data, const QString& conta = CONTA_ANA, double taxa = 0,
                const QString& vencimento = QString()) {
        // Goes round the apply dialog, so the account is not debited: Ana still has her 1000
        // afterwards.
        DadosInvestimento d;
        d.tipo = tipo;
        d.nome = nome;
        d.ticker = ticker;
        d.quantidade = quantidade;
        // 300 applied in 10 units gives 30 each. A lot without a quantity gets 0 and avoids the
        // division.
        d.preco_medio = quantidade > 0 ? aplicado / quantidade : 0;
        d.valor_aplicado = aplicado;
        d.taxa_anual = taxa;
        d.vencimento = vencimento;
        d.data_aplicacao = data;
        d.conta_vinculada = conta;
        return db().adicionar_investimento(d);
    }

    TelaInvestimentos* abrir_pelo_menu() {
        QTest::mouseClick(filho<QPushButton>(QStringLiteral("menu_Investimentos BETA")), Qt::LeftButton);
        processar();
        return filho<TelaInvestimentos>(QStringLiteral("tela_investimentos"));
    }
    void clicar(const char* nome) {
        auto* b = filho<QPushButton>(QLatin1String(nome));
        ASSERT_TRUE(b) << nome;
        QTest::mouseClick(b, Qt::LeftButton);
        processar();
    }
    // Replaces a field's text as a person would: select all, type.
    static void redigitar(QLineEdit* campo, const QString& texto) {
        campo->setFocus();
        campo->selectAll();
        QTest::keyClick(campo, Qt::Key_Backspace);
        digitar(campo, texto);
    }
    static void redigitar(QComboBox* caixa, const QString& texto) { redigitar(caixa->lineEdit(), texto); }
    // Picks a choice of a read-only box with the keyboard.
    static void escolher(QComboBox* caixa, const QString& texto) {
        // The text must match an entry; the key loops then walk to its index, so the box reports
        // each step as it would for a person.
        const int alvo = caixa->findText(texto);
        ASSERT_GE(alvo, 0) << texto.toStdString();
        caixa->setFocus();
        while (caixa->currentIndex() < alvo) QTest::keyClick(caixa, Qt::Key_Down);
        while (caixa->currentIndex() > alvo) QTest::keyClick(caixa, Qt::Key_Up);
    }
    template <typename T = QWidget>
    static T* em(QWidget* raiz, const char* nome) {
        return raiz ? raiz->findChild<T*>(QLatin1String(nome)) : nullptr;
    }
    QString celula(QTableView* t, int linha, int coluna) { return t->model()->index(linha, coluna).data().toString(); }
    double saldo(const QString& conta) { return db().saldo_disponivel(conta); }
    qint64 contar(const QString& sql) { return AcessoDiretoBanco::conexao(db()).escalar(sql).toLongLong(); }
    std::vector<MensagemMostrada> mensagens(const QString& tipo) const {
        std::vector<MensagemMostrada> r;
        for (const MensagemMostrada& m : servicos.dialogos->mostradas)
            if (m.tipo == tipo) r.push_back(m);
        return r;
    }
};

}  // namespace ourivel::teste
