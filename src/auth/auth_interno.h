#pragma once

// Small rules shared by the files of AuthManager; not part of its interface.

#include <QDir>
#include <QFileInfo>
#include <QString>

namespace ourivel::auth_interno {

// Lengths count characters as the user sees them, not UTF-16 units: an emoji
// is one character of a password.
inline qsizetype caracteres(const QString& texto) {
    return texto.toUcs4().size();
}

// The form of a path under which two names of one file compare equal: the
// canonical path (symbolic links and "." or ".." resolved) when the file
// exists, else the canonical folder with the file name, else the cleaned
// absolute path.
inline QString chave_arquivo(const QString& caminho) {
    const QFileInfo info(QDir::fromNativeSeparators(caminho));
    if (info.exists()) {
        const QString canonico = info.canonicalFilePath();
        if (!canonico.isEmpty()) return canonico;
    }
    const QString pasta = QFileInfo(info.absolutePath()).canonicalFilePath();
    if (!pasta.isEmpty()) return QDir::cleanPath(pasta + QLatin1Char('/') + info.fileName());
    return QDir::cleanPath(info.absoluteFilePath());
}

inline bool mesmo_arquivo(const QString& a, const QString& b) {
#ifdef Q_OS_WIN
    constexpr Qt::CaseSensitivity caso = Qt::CaseInsensitive;
#else
    constexpr Qt::CaseSensitivity caso = Qt::CaseSensitive;
#endif
    return chave_arquivo(a).compare(chave_arquivo(b), caso) == 0;
}

}  // namespace ourivel::auth_interno
