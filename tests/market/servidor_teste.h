#pragma once

// The loopback HTTPS server of the market-data tests and benchmark
// (servidor_https.py beside this file), started with the object and stopped
// with it. Its certificate authority is made at start, so a test trusts it
// only through the CA bundle setting, as a user would configure one.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSaveFile>
#include <QString>
#include <QTemporaryDir>

#include <stdexcept>
#include <vector>

namespace ourivel::teste {

class ServidorHttpsTeste {
public:
    ServidorHttpsTeste() {
        if (!m_pasta.isValid()) throw std::runtime_error("sem pasta temporária");
        // The server lives on loopback: no proxy of the environment may stand between.
        qputenv("NO_PROXY", "127.0.0.1,localhost");
        qputenv("no_proxy", "127.0.0.1,localhost");
        const QString script =
            QFileInfo(QString::fromUtf8(__FILE__)).dir().filePath(QStringLiteral("servidor_https.py"));
        m_processo.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_processo.start(QStringLiteral("/usr/bin/python3"), {script, QStringLiteral("--pasta"), m_pasta.path()});
        if (!m_processo.waitForStarted(10000)) throw std::runtime_error("python3 não iniciou");
        while (!m_processo.canReadLine())
            if (!m_processo.waitForReadyRead(20000)) throw std::runtime_error("servidor de teste não respondeu");
        const QJsonObject inicio = QJsonDocument::fromJson(m_processo.readLine()).object();
        m_portas = inicio.value(QStringLiteral("portas")).toObject();
        m_ca = inicio.value(QStringLiteral("ca")).toString();
        if (m_portas.isEmpty() || m_ca.isEmpty()) throw std::runtime_error("início do servidor ilegível");
    }

    ~ServidorHttpsTeste() {
        m_processo.closeWriteChannel();
        if (!m_processo.waitForFinished(3000)) {
            m_processo.kill();
            m_processo.waitForFinished(3000);
        }
    }

    ServidorHttpsTeste(const ServidorHttpsTeste&) = delete;
    ServidorHttpsTeste& operator=(const ServidorHttpsTeste&) = delete;

    // "127.0.0.1:porta" of one of the server's ports: bom1, bom2, estranho, nome_errado, http.
    QString host(const char* nome) const {
        return QStringLiteral("127.0.0.1:%1").arg(m_portas.value(QLatin1String(nome)).toInt());
    }
    QString ca() const { return m_ca; }

    // Replaces the answers (see servidor_https.py for a route's fields).
    void definir_rotas(const QJsonArray& rotas) const {
        QSaveFile f(QDir(m_pasta.path()).filePath(QStringLiteral("rotas.json")));
        if (!f.open(QIODevice::WriteOnly)) throw std::runtime_error("rotas.json");
        f.write(QJsonDocument(rotas).toJson(QJsonDocument::Compact));
        if (!f.commit()) throw std::runtime_error("rotas.json");
    }

    // The requests received since the last call, oldest first.
    std::vector<QJsonObject> tirar_pedidos() const {
        QFile f(QDir(m_pasta.path()).filePath(QStringLiteral("pedidos.jsonl")));
        std::vector<QJsonObject> pedidos;
        if (!f.open(QIODevice::ReadOnly)) return pedidos;
        for (const QByteArray& linha : f.readAll().split('\n'))
            if (!linha.isEmpty()) pedidos.push_back(QJsonDocument::fromJson(linha).object());
        f.close();
        f.remove();
        return pedidos;
    }

private:
    QTemporaryDir m_pasta;
    QProcess m_processo;
    QJsonObject m_portas;
    QString m_ca;
};

}  // namespace ourivel::teste
