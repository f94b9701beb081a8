#pragma once

// Seams for window tests: a dialog service that answers from a script and
// records what was shown, a sound service that counts, and helpers to type and
// press keys as a user would.
#include "ui/servicos.h"

#include <QApplication>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QUrl>
#include <QWidget>

#include <deque>
#include <map>
#include <optional>
#include <vector>

namespace ourivel::teste {

struct MensagemMostrada {
    QString tipo;  // "informar", "avisar", "erro", "perguntar", "pedir_texto"
    QString titulo;
    QString texto;
};

// Answers come from queues filled by the test; an empty queue answers "Não",
// cancel, or no file. Every box and prompt is recorded in order.
class DialogosRoteirizados final : public ServicoDialogos {
public:
    std::vector<MensagemMostrada> mostradas;
    std::deque<bool> respostas_sim_nao;
    // A null QString() answers "Cancelar"; any other text (even empty) is typed and confirmed.
    std::deque<QString> respostas_texto;
    std::deque<QString> arquivos;
    // Answers of the several-files chooser, one list per choice; when empty,
    // that chooser takes one file of `arquivos`.
    std::deque<QStringList> listas_de_arquivos;
    std::vector<QUrl> abertos_externamente;

    void informar(QWidget*, const QString& titulo, const QString& texto) override {
        mostradas.push_back({QStringLiteral("informar"), titulo, texto});
    }
    void avisar(QWidget*, const QString& titulo, const QString& texto) override {
        mostradas.push_back({QStringLiteral("avisar"), titulo, texto});
    }
    void erro(QWidget*, const QString& titulo, const QString& texto) override {
        mostradas.push_back({QStringLiteral("erro"), titulo, texto});
    }
    bool perguntar(QWidget*, const QString& titulo, const QString& texto) override {
        mostradas.push_back({QStringLiteral("perguntar"), titulo, texto});
        if (respostas_sim_nao.empty()) return false;
        const bool r = respostas_sim_nao.front();
        respostas_sim_nao.pop_front();
        return r;
    }
    std::optional<QString> pedir_texto(QWidget*, const QString& titulo, const QString& texto, const QString&,
                                       bool) override {
        mostradas.push_back({QStringLiteral("pedir_texto"), titulo, texto});
        if (respostas_texto.empty()) return std::nullopt;
        const QString r = respostas_texto.front();
        respostas_texto.pop_front();
        if (r.isNull()) return std::nullopt;
        return r;
    }
    QString escolher_arquivo_para_abrir(QWidget*, const QString&, const QString&, const QString&) override {
        return proximo_arquivo();
    }
    QString escolher_arquivo_para_salvar(QWidget*, const QString&, const QString&, const QString&) override {
        return proximo_arquivo();
    }
    QStringList escolher_arquivos_para_abrir(QWidget* pai, const QString& titulo, const QString& pasta,
                                             const QString& filtro) override {
        if (listas_de_arquivos.empty())
            return ServicoDialogos::escolher_arquivos_para_abrir(pai, titulo, pasta, filtro);
        QStringList r = listas_de_arquivos.front();
        listas_de_arquivos.pop_front();
        return r;
    }
    void abrir_externo(const QUrl& endereco) override { abertos_externamente.push_back(endereco); }

    const MensagemMostrada* ultima() const { return mostradas.empty() ? nullptr : &mostradas.back(); }

private:
    QString proximo_arquivo() {
        if (arquivos.empty()) return {};
        QString a = arquivos.front();
        arquivos.pop_front();
        return a;
    }
};

class SonsContados final : public ServicoSons {
public:
    std::map<Som, int> tocados;
    void tocar(Som som) override { ++tocados[som]; }
    int vezes(Som som) const {
        auto it = tocados.find(som);
        return it == tocados.end() ? 0 : it->second;
    }
};

// Installs the scripted services for the life of a test and restores the
// previous ones afterwards. The raw pointers stay valid while this lives.
class ServicosDeTeste {
public:
    ServicosDeTeste() {
        auto d = std::make_unique<DialogosRoteirizados>();
        auto s = std::make_unique<SonsContados>();
        dialogos = d.get();
        sons = s.get();
        m_dialogos_anteriores = definir_dialogos(std::move(d));
        m_sons_anteriores = definir_sons(std::move(s));
    }
    ~ServicosDeTeste() {
        definir_dialogos(std::move(m_dialogos_anteriores));
        definir_sons(std::move(m_sons_anteriores));
    }
    ServicosDeTeste(const ServicosDeTeste&) = delete;
    ServicosDeTeste& operator=(const ServicosDeTeste&) = delete;

    DialogosRoteirizados* dialogos;
    SonsContados* sons;

private:
    std::unique_ptr<ServicoDialogos> m_dialogos_anteriores;
    std::unique_ptr<ServicoSons> m_sons_anteriores;
};

// Types text into a widget one key at a time, non-ASCII characters included
// (QTest::keyClicks aborts on them).
inline void digitar(QWidget* w, const QString& texto) {
    for (const QChar c : texto) {
        if (c.unicode() < 128)
            QTest::keyClick(w, c.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

// Lets queued events and zero-delay timers run.
inline void processar(int ms = 0) {
    if (ms > 0)
        QTest::qWait(ms);
    else
        QApplication::processEvents();
}

}  // namespace ourivel::teste
