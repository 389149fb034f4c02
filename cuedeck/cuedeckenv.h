#pragma once
// What the Cuedeck windows are given from outside: the operator seam, today's date for
// the year of a set-up date, and the program folder for the Tools menu.
#include <QDate>
#include <QString>

#include <functional>

namespace ui {
class Prompter;
}

struct CuedeckEnv {
    ui::Prompter* prompter = nullptr;
    // Today; empty means the computer's date.
    std::function<QDate()> today;
    QString programFolder; // empty: the running executable's folder

    QDate currentDate() const { return today ? today() : QDate::currentDate(); }
};
