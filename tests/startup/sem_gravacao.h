#pragma once

// A folder or a file nobody may write into for the life of the guard, root
// included, who writes through permission bits: then it is made immutable
// (chattr +i), which stops root too. A folder keeps its search permission,
// so a program inside it still runs. The guard undoes it all.
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QString>

#include <unistd.h>

namespace ourivel::teste {

class SemGravacao {
public:
    explicit SemGravacao(const QString& caminho) : m_caminho(caminho), m_pasta(QFileInfo(caminho).isDir()) {
        if (::geteuid() == 0) {
            m_imutavel = QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), caminho}) == 0;
            m_ok = m_imutavel;
            return;
        }
        m_ok = QFile::setPermissions(caminho, m_pasta ? QFileDevice::ReadOwner | QFileDevice::ExeOwner
                                                      : QFileDevice::Permissions(QFileDevice::ReadOwner));
    }
    ~SemGravacao() {
        if (m_imutavel) QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), m_caminho});
        QFile::setPermissions(m_caminho, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                             (m_pasta ? QFileDevice::ExeOwner : QFileDevice::Permissions()));
    }
    SemGravacao(const SemGravacao&) = delete;
    SemGravacao& operator=(const SemGravacao&) = delete;

    // False where neither way is available (root on a file system without
    // immutable files); the caller then skips.
    bool ok() const { return m_ok; }

private:
    QString m_caminho;
    bool m_pasta = false;
    bool m_ok = false;
    bool m_imutavel = false;
};

}  // namespace ourivel::teste
