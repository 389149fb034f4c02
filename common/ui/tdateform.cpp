/*
 * Builds the date and time setup dialog as two grids of spin boxes above an OK/Cancel row, and
 * turns its outcome into a signlink date-time entry. Callers call prepare before running the
 * dialog and finish with its result afterwards. prepare fills all six fields from the injected
 * clock and hides the group not asked for. finish shows both groups again, validates through
 * signlink and reports a failure as a warning through the injected prompter.
 */
#include "common/ui/tdateform.h"

#include "common/link/packet.h"
#include "common/platform/clock.h"
#include "common/ui/dialogparts.h"
#include "common/ui/prompter.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// Puts the caption in row 0 and the spin box in row 1 of the given column, so each grid reads as
// three labelled fields side by side.
QSpinBox* addSpin(QGridLayout* grid, int column, const QString& label, int low, int high) {
    auto* spin = new QSpinBox;
    spin->setRange(low, high);
    spin->setMinimumWidth(70);
    grid->addWidget(new QLabel(label), 0, column);
    grid->addWidget(spin, 1, column);
    return spin;
}

} // namespace

TDateForm::TDateForm(platform::Clock& clock, ui::Prompter& prompter, QWidget* parent)
    : QDialog(parent), m_clock(clock), m_prompter(prompter) {
    setObjectName(QStringLiteral("DateForm"));
    setWindowTitle(QStringLiteral("Date & Time Setup"));

    gbDate = new QGroupBox(QStringLiteral(" Setup Date "));
    auto* dateGrid = new QGridLayout(gbDate);
    seMonth = addSpin(dateGrid, 0, QStringLiteral("Month"), 1, 12);
    seDay = addSpin(dateGrid, 1, QStringLiteral("Day"), 1, 31);
    seYear = addSpin(dateGrid, 2, QStringLiteral("Year"), 1980, 2100);

    gbTime = new QGroupBox(QStringLiteral(" Setup Time "));
    auto* timeGrid = new QGridLayout(gbTime);
    seHour = addSpin(timeGrid, 0, QStringLiteral("Hour"), 0, 23);
    seMinute = addSpin(timeGrid, 1, QStringLiteral("Minute"), 0, 59);
    seSecond = addSpin(timeGrid, 2, QStringLiteral("Second"), 0, 59);

    QHBoxLayout* buttons = ui::okCancelRow(this, &btOk, &btCancel);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(25, 15, 25, 15);
    layout->addWidget(gbDate);
    layout->addWidget(gbTime);
    layout->addLayout(buttons);
    // With a fixed size constraint, the adjustSize in prepare shrinks the dialog to the one group
    // left visible.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TDateForm::prepare(Part part) {
    const QDateTime now = m_clock.localDateTime();
    seMonth->setValue(now.date().month());
    seDay->setValue(now.date().day());
    seYear->setValue(now.date().year());
    seHour->setValue(now.time().hour());
    seMinute->setValue(now.time().minute());
    seSecond->setValue(now.time().second());
    // All six fields are loaded even though one group is hidden, because finish checks both
    // groups. Opened for Time, the hidden date fields still hold today's date and pass the date
    // check.
    gbDate->setVisible(part == Part::Date);
    gbTime->setVisible(part == Part::Time);
    adjustSize();
    // Typed digits go into the first field and Enter means OK, also after the last opening
    // ended on "Cancel" or in a group that is hidden now.
    QSpinBox* first = part == Part::Date ? seMonth : seHour;
    first->setFocus(Qt::OtherFocusReason);
    first->selectAll();
    btOk->setDefault(true);
}

std::optional<signlink::DateTimeEntry> TDateForm::finish(int result) {
    // Both groups are made visible again on every outcome, before the cancel test returns early.
    gbDate->setVisible(true);
    gbTime->setVisible(true);
    if (result != QDialog::Accepted)
        return std::nullopt;
    const QString caption = QStringLiteral("Warning....");
    signlink::DateTimeEntry e;
    e.month = seMonth->value();
    e.day = seDay->value();
    e.year = seYear->value();
    e.hour = seHour->value();
    e.minute = seMinute->value();
    e.second = seSecond->value();
    // The spin ranges still allow combinations such as month 2 with day 31, so this check decides.
    // Any failure ends in a warning and no entry.
    if (!signlink::isValidDate(e.month, e.day, e.year)) {
        m_prompter.warning(this, caption, QStringLiteral(" Date format error !!! "));
        return std::nullopt;
    }
    if (!signlink::isValidTime(e.hour, e.minute, e.second)) {
        m_prompter.warning(this, caption, QStringLiteral(" Time format error !!! "));
        return std::nullopt;
    }
    return e;
}
