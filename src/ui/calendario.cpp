/*
 * Shows a month calendar that writes the chosen day into a text field. It opens on the month of
 * the date already in the field, or on the current month when that text gives no valid date. The
 * year and month on display are the state everything works from: an arrow changes them and
 * rebuilds the day buttons, and a day click joins them to its own number, fills the field and
 * closes the window.
 */
#include "ui/calendario.h"

#include "common/datas.h"
#include "common/erro.h"
#include "common/relogio.h"
#include "common/valores.h"
#include "startup/janelas/janelas.h"
#include "ui/estilo.h"
#include "ui/servicos.h"

#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace ourivel {

namespace {

// Indexed by grid column, so the order must match the Monday-first offset used for the days.
const char* const DIAS_SEMANA[] = {"Seg", "Ter", "Qua", "Qui", "Sex", "Sáb", "Dom"};

// Text that cannot be read may show up as an Erro or as an invalid date; both end in today's date.
// Other exceptions pass through.
QDate data_do_campo(const QLineEdit* campo) {
    try {
        const QDate d = ler_data_iso(data_br_para_iso(campo->text()));
        if (d.isValid()) return d;
    } catch (const Erro&) {
        // A field without a readable date opens the calendar on this month.
    }
    return relogio::hoje();
}

// Today's day is gold; the others and the arrows take the day look.
void estilo_dia(QPushButton* b, bool hoje) {
    b->setProperty(PROP_PAPEL, hoje ? QStringLiteral("dia_hoje") : QStringLiteral("dia"));
}

class Calendario final : public QDialog {
public:
    // `campo` must not be null, since its window is taken as the parent before the body runs;
    // abrir_calendario checks this.
    Calendario(QLineEdit* campo) : QDialog(campo->window()), m_campo(campo) {
        setAttribute(Qt::WA_DeleteOnClose);
        setWindowModality(Qt::ApplicationModal);
        setWindowTitle(QStringLiteral("Escolher data"));
        configurar_icone_janela(this);
        setObjectName(QStringLiteral("calendario"));
        setProperty(PROP_PAPEL, QStringLiteral("janela"));

        const QDate d = data_do_campo(campo);
        m_ano = d.year();
        m_mes = d.month();

        auto* v = new QVBoxLayout(this);
        v->setContentsMargins(14, 12, 14, 14);
        v->setSpacing(10);
        auto* topo = new QHBoxLayout;
        auto* anterior = seta(QStringLiteral("◀"), QStringLiteral("calendario_anterior"), -1);
        auto* proximo = seta(QStringLiteral("▶"), QStringLiteral("calendario_proximo"), +1);
        m_rotulo = new QLabel(this);
        m_rotulo->setObjectName(QStringLiteral("calendario_mes"));
        m_rotulo->setFont(fonte(11, true));
        m_rotulo->setAlignment(Qt::AlignCenter);
        m_rotulo->setProperty(PROP_COR, QStringLiteral("dourado_claro"));
        topo->addWidget(anterior);
        topo->addWidget(m_rotulo, 1);
        topo->addWidget(proximo);
        v->addLayout(topo);

        m_grade = new QGridLayout;
        m_grade->setSpacing(4);
        v->addLayout(m_grade);
        // The weekday names keep row 0 for the window's whole life; a month change replaces only
        // the buttons from row 1 down.
        for (int c = 0; c < 7; ++c) {
            auto* l = new QLabel(QString::fromUtf8(DIAS_SEMANA[c]), this);
            l->setFont(fonte(9, true));
            l->setAlignment(Qt::AlignCenter);
            l->setProperty(PROP_COR, QStringLiteral("texto_fraco"));
            m_grade->addWidget(l, 0, c);
        }
        montar_mes();
        layout()->setSizeConstraint(QLayout::SetFixedSize);  // not resizable
    }

private:
    QPushButton* seta(const QString& texto, const QString& nome, int passo) {
        auto* b = new QPushButton(texto, this);
        b->setObjectName(nome);
        // Inside a dialog, push buttons are auto-default, and Enter could otherwise press an
        // arrow.
        b->setAutoDefault(false);
        b->setFixedSize(34, 30);
        b->setCursor(Qt::PointingHandCursor);
        estilo_dia(b, false);
        connect(b, &QPushButton::clicked, this, [this, passo] {
            click();
            m_mes += passo;
            // Handles a step of one month: from December 2026, +1 gives 13, which becomes January
            // 2027.
            if (m_mes < 1) {
                m_mes = 12;
                --m_ano;
            } else if (m_mes > 12) {
                m_mes = 1;
                ++m_ano;
            }
            montar_mes();
        });
        return b;
    }

    void montar_mes() {
        m_rotulo->setText(QStringLiteral("%1 %2").arg(MESES_PT_RELATORIO.value(m_mes - 1)).arg(m_ano));
        // Immediate deletion works because a rebuild starts from the constructor or an arrow, not
        // from a day button's own click. Deleting a button also takes it out of the grid.
        for (QPushButton* b : m_dias) delete b;
        m_dias.clear();
        const QDate primeiro(m_ano, m_mes, 1);
        const QDate hoje = relogio::hoje();
        const int deslocamento = primeiro.dayOfWeek() - 1;  // weeks start on Monday
        for (int dia = 1; dia <= primeiro.daysInMonth(); ++dia) {
            // September 2026 starts on a Tuesday, so the offset is 1: day 1 gets position 1 (row
            // 1, column 1) and day 7 gets position 7 (row 2, column 0, a Monday).
            const int pos = deslocamento + dia - 1;
            auto* b = new QPushButton(QString::number(dia), this);
            b->setObjectName(QStringLiteral("dia_%1").arg(dia));
            b->setAutoDefault(false);
            b->setFixedSize(38, 30);
            b->setCursor(Qt::PointingHandCursor);
            b->setFont(fonte(10));
            estilo_dia(b, QDate(m_ano, m_mes, dia) == hoje);
            // Only the day number is captured; the month and year are read at the click and still
            // match, as each change of them rebuilds the buttons.
            connect(b, &QPushButton::clicked, this, [this, dia] { escolher(dia); });
            m_grade->addWidget(b, 1 + pos / 7, pos % 7);
            m_dias.push_back(b);
        }
    }

    void escolher(int dia) {
        click();
        // The field may have been destroyed while the calendar was open; then the click just
        // closes it. The text has the day-first form that data_do_campo reads back. setText emits
        // textChanged but not textEdited.
        if (m_campo) m_campo->setText(QDate(m_ano, m_mes, dia).toString(QStringLiteral("dd/MM/yyyy")));
        close();
    }

    QPointer<QLineEdit> m_campo;
    QLabel* m_rotulo = nullptr;
    QGridLayout* m_grade = nullptr;
    std::vector<QPushButton*> m_dias;
    int m_ano = 2000;
    int m_mes = 1;
};

}  // namespace

// Returns at once without waiting for a choice, which arrives as the field's new text. The window
// deletes itself when closed, so the returned pointer must not be used after that.
QDialog* abrir_calendario(QLineEdit* campo) {
    if (!campo) return nullptr;
    auto* c = new Calendario(campo);
    c->show();
    c->raise();
    c->activateWindow();
    return c;
}

}  // namespace ourivel
