#pragma once

#include <QString>
#include <QByteArray>
#include <exception>

namespace ourivel {

// The one error type of the program for a refused input or operation. It carries
// the complete Portuguese sentence the windows show unchanged in their "Erro" box.
class Erro : public std::exception {
public:
    explicit Erro(QString mensagem) : m_mensagem(std::move(mensagem)), m_utf8(m_mensagem.toUtf8()) {}
    const QString& mensagem() const noexcept { return m_mensagem; }
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_mensagem;
    QByteArray m_utf8;
};

// A text that could not be read as a number or a date. Callers that receive it
// report the problem in their own words, so its message is only diagnostic.
class ErroConversao : public Erro {
public:
    using Erro::Erro;
};

// A failure of the database engine. Its message is a Portuguese sentence for
// the kind of failure (the file in use by another window, read-only, a full
// disk, a damaged file, a write the database refused...), which windows show
// as it stands; the engine's own English text and what was being done stay in
// detalhe(), for the crash file and the logs.
class ErroBanco : public Erro {
public:
    enum class Tipo {
        Outro,
        EmUso,          // busy or locked beyond the wait
        SomenteLeitura,
        DiscoCheio,
        Danificado,  // damaged, or not a database at all
        Recusado,    // a constraint refused the write
        Disco,       // the disk failed to read or write
        SemAcesso,   // the file or its folder cannot be opened
    };

    explicit ErroBanco(QString mensagem, Tipo tipo = Tipo::Outro, QString detalhe = QString())
        : Erro(std::move(mensagem)), m_tipo(tipo), m_detalhe(std::move(detalhe)) {}
    Tipo tipo() const noexcept { return m_tipo; }
    const QString& detalhe() const noexcept { return m_detalhe; }

private:
    Tipo m_tipo;
    QString m_detalhe;
};

}  // namespace ourivel
