#pragma once
// "Date & Time Setup": the values for setting the sign's date and time, opened by the
// transfer windows of both consoles.
#include <QDialog>

#include "common/link/transferengine.h"

#include <optional>

class QGroupBox;
class QSpinBox;
class QPushButton;

namespace platform {
class Clock;
}
namespace ui {
class Prompter;
}

class TDateForm : public QDialog {
    Q_OBJECT
public:
    enum class Part { Date, Time };
    TDateForm(platform::Clock& clock, ui::Prompter& prompter, QWidget* parent = nullptr);

    // Shows only the group of `part`, loads all six fields from the PC's clock, and puts the
    // focus in the first field shown (its text selected) with OK the default button, whatever
    // had the focus when the dialog closed last time.
    void prepare(Part part);
    // After the dialog ended with `result`: checks both groups (a message on error) and
    // returns the six fields; nothing when cancelled or invalid. Shows both groups again.
    std::optional<signlink::DateTimeEntry> finish(int result);

    QSpinBox* seMonth;
    QSpinBox* seDay;
    QSpinBox* seYear;
    QSpinBox* seHour;
    QSpinBox* seMinute;
    QSpinBox* seSecond;
    QGroupBox* gbDate;
    QGroupBox* gbTime;
    QPushButton* btOk;
    QPushButton* btCancel;

private:
    platform::Clock& m_clock;
    ui::Prompter& m_prompter;
};
