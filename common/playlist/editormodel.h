#pragma once
// The sequence and schedule editors without their widgets: the entry list with its
// selection, the schedule table with its current row, the button rules, the position text
// and the schedule setup dialog's boxes, palettes and repairs.
#include "common/playlist/playlist.h"

#include <QStringList>

#include <vector>

namespace playlist {

// ---- sequence editor -----------------------------------------------------------------------

// Which buttons of the sequence editor may be pressed.
struct SequenceButtons {
    bool insert = false, replace = false, remove = false, removeAll = false, up = false,
         down = false;
    bool operator==(const SequenceButtons&) const = default;
};

// The entries of a sequence ("S&elected Files:") and the selected one. Every command sets
// the modified flag, Up and Down at the ends included.
class SequenceList {
public:
    const QStringList& entries() const { return m_entries; }
    int selected() const { return m_selected; } // -1 when none
    bool modified() const { return m_modified; }
    void setModified(bool modified) { m_modified = modified; }

    // A read file: its lines unchanged, the first selected when there is one.
    void load(const QStringList& lines);
    // An empty list (a new file).
    void clear();
    void select(int index);

    // Appends at the end (not at the selection); selects the first when none was.
    void insert(const QString& entry);
    // Puts entry in place of the selected one, which stays selected.
    void replace(const QString& entry);
    // Deletes the selected entry; the same position stays selected, or the new last one.
    void remove();
    void removeAll();
    // Swaps the selected entry with the one above (up) or below (down) and follows it.
    void up();
    void down();

    // button_status: Insert needs a source file; Replace a source file and an entry; the
    // others an entry.
    SequenceButtons buttons(bool sourceSelected) const;

private:
    QStringList m_entries;
    int m_selected = -1;
    bool m_modified = false;
};

// ---- schedule editor -----------------------------------------------------------------------

struct ScheduleButtons {
    bool insert = false, replace = false, setup = false, remove = false, removeAll = false;
    bool operator==(const ScheduleButtons&) const = default;
};

// The schedule grid below its title row: at least one row, an empty schedule being one
// row of empty cells, and a current row.
class ScheduleTable {
public:
    ScheduleTable() { reset(); }

    const QList<ScheduleRow>& rows() const { return m_rows; }
    int rowCount() const { return static_cast<int>(m_rows.size()); }
    int current() const { return m_current; } // 0-based
    void setCurrent(int row);
    bool modified() const { return m_modified; }
    void setModified(bool modified) { m_modified = modified; }

    // clear_sch_table: one empty row, current.
    void reset();
    // A read file: one row a line (parseSchedule); the first row current.
    void load(const QStringList& lines);
    // The lines as save_sch_file writes them.
    QStringList lines() const;

    // insert_sch_entry: the new entry (empty times, kind "1") lands after the current row
    // and becomes current; a current row without a file name is filled instead.
    void insert(const QString& fileName);
    // The current row's file name becomes fileName; its other cells stay.
    void replace(const QString& fileName);
    // Deletes the current row; the last one left becomes one empty row.
    void remove();
    void removeAll();

    // True when the current row names a file (Setup is possible).
    bool currentHasFile() const;
    // The entry rows shown in "Total: ": 0 for a lone row without a file name.
    int entryCount() const;
    // show_entry_position: "n/m" with n the current row (from 1) but at most m.
    QString positionText() const;
    // sch_button_status: Insert needs a source file; Replace a source file and a file in
    // row 1; Setup, Remove and Remove All a file in the current row or more than one row.
    ScheduleButtons buttons(bool sourceSelected) const;

    // check_sch_entries on the table in place; a fault's row becomes current.
    CheckResult check(const TimeLocale& locale = {});

    ScheduleRow& currentRow() { return m_rows[m_current]; }
    const ScheduleRow& currentRow() const { return m_rows[m_current]; }

private:
    QList<ScheduleRow> m_rows;
    int m_current = 0;
    bool m_modified = false;
};

// ---- schedule setup dialog -----------------------------------------------------------------

// The kind list's six labels, "1: Play Every Day" to "6: Play On Certain Days During Year".
QStringList scheduleKindLabels();

// What the setup dialog's boxes hold. Time, month and day boxes keep the operator's text.
struct ScheduleSetup {
    QString hour1 = QStringLiteral("0"), minute1 = QStringLiteral("0");
    QString hour2 = QStringLiteral("0"), minute2 = QStringLiteral("0");
    int kindIndex = 0; // 0..5, the kind less one
    QString weekBox, monthBox;
    QString month = QStringLiteral("1"), day = QStringLiteral("1");
    bool operator==(const ScheduleSetup&) const = default;
};

// load_setup_dialog, then the palette boxes read in and rewritten (readin_Tweek and
// readin_Tmonth). A time that does not read keeps "0"; a kind that is not 1..6 opens on
// the first kind.
ScheduleSetup loadSetupDialog(const ScheduleRow& row);
// The refusal of "&OK": the empty palette message of the fourth or fifth kind, else empty.
QString setupRefusal(const ScheduleSetup& setup);
// What OK writes into row: times as HH:MM, the kind, both palettes and year/month/day, then
// clear_unused_columns. Boxes still holding bad text are repaired first as on leaving them.
void storeSetup(ScheduleRow& row, const ScheduleSetup& setup, int year);

// The range of a number box: hours 0..23, minutes 0..59, month 1..12, day 1..31. A bad
// value becomes the lowest one.
struct BoxRange {
    int low;
    int high;
};
inline constexpr BoxRange kHourBox{0, 23};
inline constexpr BoxRange kMinuteBox{0, 59};
inline constexpr BoxRange kMonthBox{1, 12};
inline constexpr BoxRange kDayBox{1, 31};

// An empty box gets "1" when it receives the focus.
QString boxOnFocus(const QString& text);
// Leaving the box: a value outside the range, or no number, becomes the lowest value.
QString boxOnLeave(const QString& text, BoxRange range);
// A spin click (step +1 or -1) wraps around the range; a bad value becomes the lowest.
QString boxOnSpin(const QString& text, BoxRange range, int step);

// The flags behind a palette box (days 1..7 of the week, or 1..31 of the month).
class DayPalette {
public:
    explicit DayPalette(int highest) : m_flags(static_cast<std::size_t>(highest) + 1, false) {}
    // readin: the integer pieces in range set their day; other pieces are ignored.
    void readIn(const QString& box);
    void toggle(int day);
    bool isSet(int day) const;
    // readout: the set days ascending, joined by ",".
    QString readOut() const;

private:
    std::vector<bool> m_flags;
};

// The week grid's cells "Sun", "Mon", .. "Sat", and the day each stands for (Sun is 7).
QStringList weekGridTitles();
int weekDayOfColumn(int column);
// The month grid of 10 x 4 cells: row r, column c holds r * 10 + c + 1; 0 past 31.
int monthDayOfCell(int row, int column);

} // namespace playlist
