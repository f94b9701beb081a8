#pragma once

// Makes a file read-only for the rest of a test, also when the tests run as
// root, who writes through any permission bits: then the file is marked
// immutable (chattr +i), which stops root too. The guard undoes it so the
// temporary folder can be removed.
#include <QFile>
#include <QProcess>
#include <QString>

#include <memory>
#include <unistd.h>

namespace ourivel::teste {

class SomenteLeitura {
public:
    explicit SomenteLeitura(const QString& caminho) : m_caminho(caminho) {
        if (::geteuid() != 0) {
            m_ok = QFile::setPermissions(caminho, QFileDevice::ReadOwner | QFileDevice::ReadGroup |
                                                      QFileDevice::ReadOther);
            return;
        }
        m_imutavel = QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), caminho}) == 0;
        m_ok = m_imutavel;
    }
    ~SomenteLeitura() {
        if (m_imutavel) QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), m_caminho});
        QFile::setPermissions(m_caminho, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    SomenteLeitura(const SomenteLeitura&) = delete;
    SomenteLeitura& operator=(const SomenteLeitura&) = delete;

    // False where neither way is available (root on a file system without
    // immutable files); the caller then skips.
    bool ok() const { return m_ok; }

private:
    QString m_caminho;
    bool m_ok = false;
    bool m_imutavel = false;
};

}  // namespace ourivel::teste
