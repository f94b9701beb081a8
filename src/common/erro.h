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

// A failure of the database engine (locked, read-only or damaged file, bad SQL).
// Its message is the engine's own text, prefixed with what was being done.
class ErroBanco : public Erro {
public:
    using Erro::Erro;
};

}  // namespace ourivel
