#pragma once

// Points the program's data folder at `pasta` + "/AppData" for the life of the
// object and puts the previous one back afterwards, so a test's settings file,
// recovery files and finance files never meet another test's.
#include "local/caminhos.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace ourivel::teste {

class DadosEmPastaPropria {
public:
    explicit DadosEmPastaPropria(const QString& pasta) : m_anterior(qgetenv("APPDATA")) {
        qputenv("APPDATA", (pasta + QStringLiteral("/AppData")).toUtf8());
        inicializar_caminhos();
    }
    ~DadosEmPastaPropria() {
        qputenv("APPDATA", m_anterior);
        inicializar_caminhos();
    }
    DadosEmPastaPropria(const DadosEmPastaPropria&) = delete;
    DadosEmPastaPropria& operator=(const DadosEmPastaPropria&) = delete;

private:
    QByteArray m_anterior;
};

}  // namespace ourivel::teste
