/*
 * Holds the editing state behind a playlist sequence list and a schedule table, plus helpers for
 * the schedule setup dialog's text boxes and day palettes. SequenceList keeps plain entry strings
 * and a selected index that is -1 when nothing is selected; ScheduleTable keeps a current row
 * index, and after a reset its only row is a blank one that stands for an empty table. Every
 * editing call sets the modified flag, even when it changes nothing. loadSetupDialog turns a row's
 * cells into dialog fields, and storeSetup writes them back after passing each box through
 * boxOnLeave.
 */
#include "common/playlist/editormodel.h"

#include <algorithm>

namespace playlist {

namespace {

// Empty when the text is not an integer or falls outside low to high inclusive.
std::optional<int> integerIn(const QString& text, int low, int high) {
    const auto v = toInteger(text);
    return v && *v >= low && *v <= high ? v : std::nullopt;
}

} // namespace

// ---- sequence editor -----------------------------------------------------------------------

void SequenceList::load(const QStringList& lines) {
    m_entries = lines;
    // Loading selects the first entry and leaves the modified flag as it was.
    m_selected = m_entries.isEmpty() ? -1 : 0;
}

void SequenceList::clear() {
    m_entries.clear();
    m_selected = -1;
}

void SequenceList::select(int index) {
    // An out-of-range index clears the selection rather than being clamped.
    m_selected = index >= 0 && index < m_entries.size() ? index : -1;
}

// New entries go to the end, not after the selection; the selection moves to 0 only when none was
// set.
void SequenceList::insert(const QString& entry) {
    m_modified = true;
    m_entries.append(entry);
    if (m_selected < 0)
        m_selected = 0;
}

void SequenceList::replace(const QString& entry) {
    m_modified = true;
    if (m_selected >= 0)
        m_entries[m_selected] = entry;
}

// The selection keeps its position or moves to the new last entry; removing index 2 of 3 selects
// index 1.
void SequenceList::remove() {
    m_modified = true;
    if (m_selected < 0)
        return;
    m_entries.removeAt(m_selected);
    if (m_entries.isEmpty())
        m_selected = -1;
    else
        m_selected = std::min(m_selected, static_cast<int>(m_entries.size()) - 1);
}

void SequenceList::removeAll() {
    m_modified = true;
    clear();
}

void SequenceList::up() {
    m_modified = true;
    if (m_selected > 0) {
        m_entries.swapItemsAt(m_selected, m_selected - 1);
        --m_selected;
    }
}

void SequenceList::down() {
    m_modified = true;
    if (m_selected >= 0 && m_selected + 1 < m_entries.size()) {
        m_entries.swapItemsAt(m_selected, m_selected + 1);
        ++m_selected;
    }
}

SequenceButtons SequenceList::buttons(bool sourceSelected) const {
    const bool entry = m_selected >= 0;
    // The first flag follows only the source selection, the second needs both a source and an
    // entry, and the other four need an entry.
    return {sourceSelected, sourceSelected && entry, entry, entry, entry, entry};
}

// ---- schedule editor -----------------------------------------------------------------------

void ScheduleTable::setCurrent(int row) {
    // A row past the end selects the last row, a negative one the first.
    m_current = std::clamp(row, 0, rowCount() - 1);
}

void ScheduleTable::reset() {
    // An empty table is one blank row, so it still has a current row.
    m_rows = {ScheduleRow{}};
    m_current = 0;
}

void ScheduleTable::load(const QStringList& lines) {
    m_rows = parseSchedule(lines);
    m_current = 0;
}

QStringList ScheduleTable::lines() const {
    QStringList out;
    out.reserve(m_rows.size());
    for (const ScheduleRow& row : m_rows)
        out << scheduleLine(row);
    return out;
}

void ScheduleTable::insert(const QString& fileName) {
    m_modified = true;
    ScheduleRow entry;
    entry.cells[FileName] = fileName;
    // A new row gets kind 1, the first of scheduleKindLabels, and no times or days.
    entry.cells[Kind] = QStringLiteral("1");
    // A row without a file (a new table, or an empty line read from a file) takes the
    // entry; shifting the rows below without adding one would lose the last row.
    if (!currentHasFile()) {
        m_rows[m_current] = entry;
        return;
    }
    // Otherwise the entry goes right after the current row and becomes current.
    ++m_current;
    m_rows.insert(m_current, entry);
}

void ScheduleTable::replace(const QString& fileName) {
    m_modified = true;
    currentRow().cells[FileName] = fileName;
}

void ScheduleTable::remove() {
    m_modified = true;
    // The last row is blanked instead of removed, so the table keeps one row.
    if (rowCount() == 1) {
        reset();
        return;
    }
    m_rows.removeAt(m_current);
    m_current = std::min(m_current, rowCount() - 1);
}

void ScheduleTable::removeAll() {
    m_modified = true;
    reset();
}

bool ScheduleTable::currentHasFile() const {
    return !currentRow().cells[FileName].isEmpty();
}

int ScheduleTable::entryCount() const {
    // A single blank row counts as no entries.
    if (rowCount() == 1 && m_rows.first().cells[FileName].isEmpty())
        return 0;
    return rowCount();
}

QString ScheduleTable::positionText() const {
    const int m = entryCount();
    // Current row 0 of a blank table shows "0/0"; current row 2 of 5 shows "3/5".
    return QStringLiteral("%1/%2").arg(std::min(m_current + 1, m)).arg(m);
}

ScheduleButtons ScheduleTable::buttons(bool sourceSelected) const {
    const bool entries = currentHasFile() || rowCount() > 1;
    // The second flag needs a file in the first row, not in the current one; the last three need
    // any entry.
    return {sourceSelected, sourceSelected && !m_rows.first().cells[FileName].isEmpty(), entries,
            entries, entries};
}

CheckResult ScheduleTable::check(const TimeLocale& locale) {
    CheckResult r = checkScheduleEntries(m_rows, locale);
    // On failure the reported row becomes current, so the editor shows the entry at fault.
    if (!r.ok())
        setCurrent(r.row);
    return r;
}

// ---- schedule setup dialog -----------------------------------------------------------------

QStringList scheduleKindLabels() {
    return {QStringLiteral("1: Play Every Day"),
            QStringLiteral("2: Play From Monday To Friday"),
            QStringLiteral("3: Play From Monday To Saturday"),
            QStringLiteral("4: Play On Certain Days During Week"),
            QStringLiteral("5: Play On Certain Days During Month"),
            QStringLiteral("6: Play On Certain Days During Year")};
}

ScheduleSetup loadSetupDialog(const ScheduleRow& row) {
    ScheduleSetup s;
    // A time that is empty or fails normalizeTime leaves the hour and minute fields at the setup's
    // defaults; otherwise the normalised text is split and leading zeros are dropped, so "07:05"
    // gives 7 and 5.
    auto loadTime = [](const QString& cell, QString& hour, QString& minute) {
        if (cell.isEmpty())
            return;
        const auto normal = normalizeTime(cell);
        if (!normal)
            return;
        hour = QString::number(normal->left(2).toInt());
        minute = QString::number(normal->mid(3, 2).toInt());
    };
    loadTime(row.cells[BegTime], s.hour1, s.minute1);
    loadTime(row.cells[EndTime], s.hour2, s.minute2);
    // A kind outside 1 to 6 keeps the default index.
    if (const auto kind = integerIn(row.cells[Kind], 1, 6))
        s.kindIndex = *kind - 1;
    DayPalette week(7);
    // Reading through a DayPalette drops unreadable and out-of-range days and duplicates and sorts
    // the rest, so "5,2,2" becomes "2,5".
    week.readIn(row.cells[Weeks]);
    s.weekBox = week.readOut();
    DayPalette month(31);
    month.readIn(row.cells[Days]);
    s.monthBox = month.readOut();
    const QString& date = row.cells[Date];
    // Only the month and day parts are loaded; the year comes back later from storeSetup's year
    // argument.
    if (!date.isEmpty()) {
        s.month = date.section(QLatin1Char('/'), 1, 1);
        s.day = date.section(QLatin1Char('/'), 2);
    }
    return s;
}

QString setupRefusal(const ScheduleSetup& setup) {
    if (setup.kindIndex == 3 && setup.weekBox.isEmpty())
        return QStringLiteral("Week's palette empty, please enter again.");
    if (setup.kindIndex == 4 && setup.monthBox.isEmpty())
        return QStringLiteral("Month's palette empty, please enter again.");
    return {};
}

void storeSetup(ScheduleRow& row, const ScheduleSetup& setup, int year) {
    // Each part is passed through boxOnLeave first, so an invalid value becomes the range's low
    // end, and is then padded to two digits; hour "7" becomes "07".
    auto time = [](const QString& hour, const QString& minute) {
        return QStringLiteral("%1:%2")
            .arg(boxOnLeave(hour, kHourBox).toInt(), 2, 10, QLatin1Char('0'))
            .arg(boxOnLeave(minute, kMinuteBox).toInt(), 2, 10, QLatin1Char('0'));
    };
    row.cells[BegTime] = time(setup.hour1, setup.minute1);
    row.cells[EndTime] = time(setup.hour2, setup.minute2);
    row.cells[Kind] = QString::number(std::clamp(setup.kindIndex, 0, 5) + 1);
    row.cells[Weeks] = setup.weekBox;
    row.cells[Days] = setup.monthBox;
    // The year is zero-padded to four digits; month and day are stored as typed when valid,
    // without padding.
    row.cells[Date] = QStringLiteral("%1/%2/%3")
                          .arg(year, 4, 10, QLatin1Char('0'))
                          .arg(boxOnLeave(setup.month, kMonthBox), boxOnLeave(setup.day, kDayBox));
    clearUnusedColumns(row);
}

QString boxOnFocus(const QString& text) {
    // An empty box shows 1 when it gets focus.
    return text.isEmpty() ? QStringLiteral("1") : text;
}

QString boxOnLeave(const QString& text, BoxRange range) {
    return integerIn(text, range.low, range.high) ? text : QString::number(range.low);
}

QString boxOnSpin(const QString& text, BoxRange range, int step) {
    const auto v = integerIn(text, range.low, range.high);
    if (!v)
        return QString::number(range.low);
    const int span = range.high - range.low + 1;
    // Steps wrap inside the range, and the second modulo keeps negative steps positive; in a range
    // of 1 to 12, 12 plus 1 gives 1 and 1 minus 1 gives 12. Invalid text gives the low end.
    return QString::number(range.low + ((*v - range.low + step) % span + span) % span);
}

void DayPalette::readIn(const QString& box) {
    // Flags are indexed by day number with index 0 unused, so the highest day is size - 1.
    std::fill(m_flags.begin(), m_flags.end(), false);
    const int highest = static_cast<int>(m_flags.size()) - 1;
    for (const QString& piece : box.split(QLatin1Char(',')))
        if (const auto day = integerIn(piece, 1, highest))
            m_flags[static_cast<std::size_t>(*day)] = true;
}

void DayPalette::toggle(int day) {
    if (day >= 1 && day < static_cast<int>(m_flags.size()))
        m_flags[static_cast<std::size_t>(day)] = !m_flags[static_cast<std::size_t>(day)];
}

bool DayPalette::isSet(int day) const {
    return day >= 1 && day < static_cast<int>(m_flags.size()) &&
           m_flags[static_cast<std::size_t>(day)];
}

QString DayPalette::readOut() const {
    // Days come out in ascending order, separated by commas without spaces; the result is empty
    // when no day is set, which setupRefusal treats as an empty palette.
    QStringList days;
    for (std::size_t d = 1; d < m_flags.size(); ++d)
        if (m_flags[d])
            days << QString::number(d);
    return days.join(QLatin1Char(','));
}

QStringList weekGridTitles() {
    return {QStringLiteral("Sun"), QStringLiteral("Mon"),   QStringLiteral("Tues"),
            QStringLiteral("Wed"), QStringLiteral("Thurs"), QStringLiteral("Fri"),
            QStringLiteral("Sat")};
}

int weekDayOfColumn(int column) {
    // Column 0 is Sunday and maps to 7; every other column keeps its number, so Monday is 1.
    return column == 0 ? 7 : column;
}

int monthDayOfCell(int row, int column) {
    // Ten days per row: row 3, column 0 is day 31, and the later cells of that row give 0 for no
    // day.
    const int day = row * 10 + column + 1;
    return day <= 31 ? day : 0;
}

} // namespace playlist
