#pragma once

#include <QString>

// The span of days a login's data covers, for proposing a report period that
// holds everything the person has recorded.
namespace ourivel {

class Banco;

// The smallest and the largest date among the expenses' due dates, the
// movements' dates and the investments' application dates, as the first ten
// characters of the stored texts (a text shorter than that is not a date and
// is left out). Both are empty when no such date exists. The texts are not
// checked as dates: the caller decides what an unreadable one means.
struct DatasComDados {
    QString primeira;
    QString ultima;
};

// Reads only; database failures propagate as ErroBanco.
DatasComDados datas_extremas_com_dados(Banco& banco);

}  // namespace ourivel
