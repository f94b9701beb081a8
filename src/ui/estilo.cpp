#include "ui/estilo.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>

namespace ourivel {

QString familia_fonte() {
    static const QString familia = [] {
        const QStringList instaladas = QFontDatabase::families();
        for (const char* candidata : {"Segoe UI", "DejaVu Sans", "Noto Sans"}) {
            const QString nome = QString::fromLatin1(candidata);
            if (instaladas.contains(nome)) return nome;
        }
        return QStringLiteral("Sans Serif");
    }();
    return familia;
}

QFont fonte(int pontos, bool negrito) {
    QFont f(familia_fonte(), pontos);
    f.setBold(negrito);
    return f;
}

QString folha_de_estilo_aplicacao() {
    return QString();
}

void aplicar_estilo_aplicacao(QApplication& app) {
    app.setFont(fonte(10));
    app.setStyleSheet(folha_de_estilo_aplicacao());
}

}  // namespace ourivel
