/*
 * Turns schedule rows into one rule each (kind, minute window, palette or date, play state) and
 * answers when rows play. The constructor builds, once, a minute-sorted list of begin and end
 * events plus one-bit-a-row sets per weekday, per day of the month and per date; rowsOn merges
 * those sets for one date, and sweep walks the events once, skipping rows not in that set, to cut
 * the day into stretches. visitDays replays recorded stretches for days whose row set matches one
 * of up to 16 recorded sets. ReportWriter formats stretches into a byte buffer handed on in
 * pieces; writeTimelineReport drives it, and timelineReport gathers the pieces into lines.
 */
#include "common/playlist/timeline.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

namespace playlist {

namespace {

// Minute of the day of a time cell; -1 when it is no time.
int minuteOf(const QString& cell) {
    const auto normal = normalizeTime(cell);
    if (!normal)
        return -1;
    // Reads the hours from characters 0 and 1 and the minutes from 3 and 4 of the normalized text,
    // so "08:30" gives 8 * 60 + 30 = 510.
    return normal->left(2).toInt() * 60 + normal->mid(3, 2).toInt();
}

// The set days of a palette cell; none when it does not read.
template <std::size_t N> std::bitset<N> paletteDays(const std::optional<QString>& normal) {
    std::bitset<N> days;
    if (!normal || normal->isEmpty())
        return days;
    // Each comma-separated piece is taken as a day number and its bit is set, so "1,3,5" sets bits
    // 1, 3 and 5.
    for (const QString& piece : normal->split(QLatin1Char(',')))
        days.set(static_cast<std::size_t>(piece.toInt()));
    return days;
}

// "2002/12/25"; an invalid date for anything else, "2002/2/31" included.
QDate yearDate(const QString& cell) {
    const QStringList parts = cell.split(QLatin1Char('/'));
    if (parts.size() != 3)
        return {};
    const auto y = toInteger(parts[0]);
    const auto m = toInteger(parts[1]);
    const auto d = toInteger(parts[2]);
    // Each part must read as an integer; QDate itself yields an invalid date for a day past the
    // month's end.
    return y && m && d ? QDate(*y, *m, *d) : QDate();
}

} // namespace

struct ScheduleTimeline::Day {
    // Works out the weekday and day of the month once, so onDay can test many rules without date
    // arithmetic.
    explicit Day(const QDate& d) : date(d), week(d.dayOfWeek()), month(d.day()) {}
    QDate date;
    int week;  // 1 Monday .. 7 Sunday
    int month; // 1 .. 31
};

ScheduleTimeline::ScheduleTimeline(const QList<ScheduleRow>& rows) {
    m_rules.reserve(static_cast<std::size_t>(rows.size()));
    for (const ScheduleRow& row : rows) {
        Rule r;
        // An unreadable kind becomes 0, which onDay treats as no day at all.
        r.kind = toInteger(row.cells[Kind]).value_or(0);
        const int begin = minuteOf(row.cells[BegTime]);
        const int end = minuteOf(row.cells[EndTime]);
        // Kinds 1 to 3 always have days; kinds 4 to 6 have days only when their palette or date
        // reads.
        bool days = r.kind >= 1 && r.kind <= 6;
        if (r.kind == 4) {
            r.weekDays = paletteDays<8>(normalizeWeekPalette(row.cells[Weeks]));
            days = r.weekDays.any();
        } else if (r.kind == 5) {
            r.monthDays = paletteDays<32>(normalizeMonthPalette(row.cells[Days]));
            days = r.monthDays.any();
        } else if (r.kind == 6) {
            r.date = yearDate(row.cells[Date]);
            days = r.date.isValid();
        }
        r.begin = begin;
        // The last minute of the day stands for its end.
        r.end = end == kMinutesPerDay - 1 ? kMinutesPerDay : end;
        // The tests use the raw end, so a row from 23:59 to 23:59 still counts as begin = end and
        // never plays; an end before the begin is reported as such even when the row has no days.
        if (begin < 0 || end < 0 || row.cells[FileName].isEmpty())
            r.play = RowPlay::Never;
        else if (end < begin)
            r.play = RowPlay::EndBeforeBegin;
        else if (end == begin || !days)
            r.play = RowPlay::Never;
        else
            r.play = RowPlay::Plays;
        m_rules.push_back(r);
    }
    // One 64-bit word per 64 rows, rounded up: 130 rows need 3 words.
    const RowSet none((m_rules.size() + 63) / 64, 0);
    // Index 0 stays empty so the indexes match dayOfWeek (1..7) and day (1..31) directly.
    m_byWeekDay.assign(8, none);
    m_byMonthDay.assign(32, none);
    for (int i = 0; i < rowCount(); ++i) {
        const Rule& r = m_rules[static_cast<std::size_t>(i)];
        if (r.play != RowPlay::Plays)
            continue;
        // Rows are stored as row + 1 so that row 0 can still carry a sign: positive for its begin,
        // negative for its end.
        m_events.push_back({r.begin, i + 1});
        m_events.push_back({r.end, -(i + 1)});
        const std::uint64_t bit = std::uint64_t(1) << (i % 64);
        const std::size_t word = static_cast<std::size_t>(i) / 64;
        if (r.kind == 6) {
            m_byDate.emplace_back(r.date.toJulianDay(), i);
        } else if (r.kind == 5) {
            for (int d = 1; d <= 31; ++d)
                if (r.monthDays.test(static_cast<std::size_t>(d)))
                    m_byMonthDay[static_cast<std::size_t>(d)][word] |= bit;
        } else {
            // 2024-01-01 is a Monday, so d = 1..7 walks Monday to Sunday and onDay decides kinds 1
            // to 4 once per weekday instead of once per date.
            const QDate monday(2024, 1, 1);
            for (int d = 1; d <= 7; ++d)
                if (r.onDay(Day(monday.addDays(d - 1))))
                    m_byWeekDay[static_cast<std::size_t>(d)][word] |= bit;
        }
    }
    std::sort(m_byDate.begin(), m_byDate.end());
    // At a shared minute the negative rows sort first, so ends are handled before begins; a
    // playing row's own begin and end never share a minute.
    std::sort(m_events.begin(), m_events.end(), [](const Event& a, const Event& b) {
        return a.minute != b.minute ? a.minute < b.minute : a.row < b.row;
    });
}

// Kind 2 plays Monday to Friday and kind 3 Monday to Saturday; kinds outside 1 to 6 never play.
bool ScheduleTimeline::Rule::onDay(const Day& day) const {
    switch (kind) {
    case 1:
        return true;
    case 2:
        return day.week <= 5;
    case 3:
        return day.week <= 6;
    case 4:
        return weekDays.test(static_cast<std::size_t>(day.week));
    case 5:
        return monthDays.test(static_cast<std::size_t>(day.month));
    case 6:
        return day.date == date;
    default:
        return false;
    }
}

bool ScheduleTimeline::playsOn(int row, const QDate& date) const {
    const Rule& r = m_rules.at(static_cast<std::size_t>(row));
    return r.play == RowPlay::Plays && date.isValid() && r.onDay(Day(date));
}

// Checks every rule in turn; the begin is inclusive and the end exclusive, so minute 1439 is
// inside a row whose end became 1440.
QList<int> ScheduleTimeline::rowsPlayingAt(const QDate& date, int minute) const {
    QList<int> rows;
    for (int i = 0; i < rowCount(); ++i) {
        const Rule& r = m_rules[static_cast<std::size_t>(i)];
        if (minute >= r.begin && minute < r.end && playsOn(i, date))
            rows.append(i);
    }
    return rows;
}

std::vector<std::uint64_t> ScheduleTimeline::rowsOn(const QDate& date) const {
    if (!date.isValid())
        return RowSet((m_rules.size() + 63) / 64, 0);
    // A copy of the weekday set, into which the month-day rows and the rows of this exact date are
    // merged.
    RowSet today = m_byWeekDay[static_cast<std::size_t>(date.dayOfWeek())];
    const RowSet& month = m_byMonthDay[static_cast<std::size_t>(date.day())];
    for (std::size_t w = 0; w < today.size(); ++w)
        today[w] |= month[w];
    const qint64 julian = date.toJulianDay();
    // m_byDate is sorted by Julian day and then row, and rows are never negative, so lower_bound
    // with row 0 finds the first entry of that day.
    for (auto it = std::lower_bound(m_byDate.begin(), m_byDate.end(), std::pair(julian, 0));
         it != m_byDate.end() && it->first == julian; ++it)
        today[static_cast<std::size_t>(it->second) / 64] |= std::uint64_t(1) << (it->second % 64);
    return today;
}

void ScheduleTimeline::sweep(const std::vector<std::uint64_t>& today,
                             const StretchVisitor& visit) const {
    auto plays = [&today](int row) {
        return (today[static_cast<std::size_t>(row) / 64] >> (row % 64)) & 1;
    };
    // One sweep over the minutes at which rows begin and end, leaving out the rows that
    // rest today.
    std::vector<int> active; // ascending
    int from = 0;
    // Events are taken in groups sharing one minute; a group that touches no row playing today
    // closes no stretch, so rows resting today leave no cut behind.
    for (std::size_t e = 0; e < m_events.size();) {
        const int minute = m_events[e].minute;
        std::size_t last = e;
        bool changes = false;
        for (; last < m_events.size() && m_events[last].minute == minute; ++last)
            changes = changes || plays(std::abs(m_events[last].row) - 1);
        if (changes) {
            // A group at minute 0, or one right after the previous cut, opens no empty stretch.
            if (minute > from) {
                visit(from, minute, active);
                from = minute;
            }
            for (; e < last; ++e) {
                const int row = std::abs(m_events[e].row) - 1;
                if (!plays(row))
                    continue;
                // The place among the few rows playing at once, counted without branches.
                std::ptrdiff_t below = 0;
                for (const int a : active)
                    below += a < row;
                // below is the count of active rows smaller than row, which is where it goes in
                // or, for an end, where it is found.
                const auto at = active.begin() + below;
                if (m_events[e].row > 0)
                    active.insert(at, row);
                else if (at != active.end() && *at == row)
                    active.erase(at);
            }
        }
        e = last;
    }
    // Closes the day; a row ending at 1440 already moved from to 1440, so nothing more is visited.
    // Example: one row 08:00 to 23:59 gives 0-480 gap and 480-1440 that row.
    if (from < kMinutesPerDay)
        visit(from, kMinutesPerDay, active);
}

void ScheduleTimeline::visitStretches(const QDate& date, const StretchVisitor& visit) const {
    sweep(rowsOn(date), visit);
}

void ScheduleTimeline::visitDays(const QDate& from, int days, const DayVisitor& visit) const {
    // Most days repeat an earlier one (the same weekday with the same rows): the stretches of
    // the last few distinct days are kept and handed over again.
    struct Recorded {
        std::vector<std::uint64_t> rows; // which rows play
        std::vector<int> listed;         // the rows of every stretch, one after the other
        struct Piece {
            int begin, end;
            std::size_t at, count;
        };
        std::vector<Piece> pieces;
    };
    // Up to 16 distinct row sets are kept; a schedule of weekday rows alone has at most 7 sets, so
    // from the eighth day on every day is replayed.
    constexpr std::size_t kKept = 16;
    std::vector<Recorded> kept;
    // Only moves once all 16 are taken, and it cycles in the order they were filled, so the oldest
    // set goes first.
    std::size_t next = 0; // the one to replace when all are taken
    for (int d = 0; d < days; ++d) {
        const QDate date = from.addDays(d);
        std::vector<std::uint64_t> today = rowsOn(date);
        const auto hit = std::find_if(kept.begin(), kept.end(),
                                      [&today](const Recorded& r) { return r.rows == today; });
        if (hit != kept.end()) {
            for (const Recorded::Piece& p : hit->pieces)
                visit(date, p.begin, p.end,
                      std::span<const int>(hit->listed).subspan(p.at, p.count));
            continue;
        }
        // A full cache hands its oldest day's buffers on to the new one.
        Recorded recorded;
        if (kept.size() == kKept) {
            // Taking over the moved buffers keeps their capacity; clearing them drops the old
            // day's stretches.
            recorded = std::move(kept[next]);
            recorded.listed.clear();
            recorded.pieces.clear();
        }
        // Each stretch is recorded as an offset and count into listed while it is handed on, so a
        // later day with the same set can replay it.
        sweep(today, [&](int begin, int end, std::span<const int> rows) {
            recorded.pieces.push_back({begin, end, recorded.listed.size(), rows.size()});
            recorded.listed.insert(recorded.listed.end(), rows.begin(), rows.end());
            visit(date, begin, end, rows);
        });
        recorded.rows = std::move(today);
        if (kept.size() < kKept) {
            kept.push_back(std::move(recorded));
        } else {
            kept[next] = std::move(recorded);
            next = (next + 1) % kKept;
        }
    }
}

QList<Stretch> ScheduleTimeline::stretches(const QDate& date) const {
    QList<Stretch> out;
    visitStretches(date, [&out](int begin, int end, std::span<const int> rows) {
        out.append(Stretch{begin, end, QList<int>(rows.begin(), rows.end())});
    });
    return out;
}

QString minuteText(int minute) {
    // 1440 gives 1440 / 600 = 2 and 24 % 10 = 4, hence "24:00"; minutes beyond 1440 would not
    // print as hours.
    const char text[] = {char('0' + minute / 600), char('0' + minute / 60 % 10), ':',
                         char('0' + minute % 60 / 10), char('0' + minute % 10)};
    return QString::fromLatin1(text, 5);
}

namespace {

// The printed timeline as bytes, handed on in pieces of about 64 KB. A busy schedule lists
// the same rows millions of times over a year: each number is formatted once, with the ","
// that joins it to the one before, in a slot of 8 bytes that is copied whole (the next
// number overwrites what lies past its end).
class ReportWriter {
public:
    // Slots are filled only up to rowCount; the extra zeroed slot at the end is there so that the
    // whole 8-byte copy made for the last row stays inside the vector.
    ReportWriter(int rowCount, const std::function<void(QByteArrayView)>& write)
        : m_write(write), m_slots((static_cast<std::size_t>(rowCount) + 1) * kSlot, '\0'),
          m_lengths(static_cast<std::size_t>(rowCount)), m_buffer(2 * kPiece),
          m_slotted(rowCount < 10'000'000) {
        for (std::size_t r = 0; r < m_lengths.size(); ++r) {
            const std::string text = ',' + std::to_string(r + 1);
            // ",9999999" is exactly 8 bytes, the largest number a slot holds while m_slotted is
            // true.
            m_lengths[r] = static_cast<std::uint8_t>(std::min(text.size(), kSlot));
            std::memcpy(&m_slots[r * kSlot], text.data(), m_lengths[r]);
        }
    }

    // "2002-12-24 08:00-17:30 overlap rows 1,3" with day "2002-12-24 ".
    void stretch(std::string_view day, int begin, int end, std::span<const int> rows) {
        // A bound for the longest line: each row's copy writes a full slot, and the extra slot's
        // worth covers the last copy reaching past its number.
        room(day.size() + 11 + 14 + (rows.size() + 1) * (kSlot + 16) + 1);
        put(day);
        minute(begin);
        m_buffer[m_used++] = '-';
        minute(end);
        if (rows.empty()) {
            put(" gap");
        } else {
            put(rows.size() == 1 ? std::string_view(" row ") : " overlap rows ");
            for (std::size_t i = 0; i < rows.size(); ++i)
                number(static_cast<std::size_t>(rows[i]), i == 0);
        }
        m_buffer[m_used++] = '\n';
        // The buffer is twice kPiece, so after this flush point a following line usually fits
        // without growing it.
        if (m_used >= kPiece)
            flush();
    }
    void line(const QString& text) {
        // Bytes come from toLatin1, so text outside Latin-1 does not survive into the report.
        const QByteArray bytes = text.toLatin1();
        room(static_cast<std::size_t>(bytes.size()) + 1);
        put(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
        m_buffer[m_used++] = '\n';
    }
    void finish() {
        if (m_used > 0)
            flush();
    }

private:
    static constexpr std::size_t kSlot = 8;
    static constexpr std::size_t kPiece = 64 * 1024;

    void flush() {
        m_write(QByteArrayView(m_buffer.data(), static_cast<qsizetype>(m_used)));
        m_used = 0;
    }
    // Flushes what is buffered before growing, and grows only when one line alone needs more than
    // the whole buffer.
    void room(std::size_t need) {
        if (m_buffer.size() - m_used >= need)
            return;
        if (m_used > 0)
            flush();
        if (m_buffer.size() < need)
            m_buffer.resize(need);
    }
    void put(std::string_view text) {
        std::memcpy(m_buffer.data() + m_used, text.data(), text.size());
        m_used += text.size();
    }
    void minute(int m) {
        char* p = m_buffer.data() + m_used;
        p[0] = char('0' + m / 600);
        p[1] = char('0' + m / 60 % 10);
        p[2] = ':';
        p[3] = char('0' + m % 60 / 10);
        p[4] = char('0' + m % 10);
        m_used += 5;
    }
    // Row numbers from 1, joined by ","; the first without it.
    void number(std::size_t row, bool first) {
        const std::size_t skip = first ? 1 : 0;
        if (!m_slotted) { // rows past 9,999,999 do not fit a slot
            const std::string text = ',' + std::to_string(row + 1);
            put(std::string_view(text).substr(skip));
            return;
        }
        // Copies the whole slot but advances by the number's own length; for the first row skip
        // drops the comma. Row index 2 is ",3": first it adds "3", later ",3".
        std::memcpy(m_buffer.data() + m_used, &m_slots[row * kSlot + skip], kSlot);
        m_used += m_lengths[row] - skip;
    }

    // Held by reference, so the writer must not outlive the function it was given.
    const std::function<void(QByteArrayView)>& m_write;
    std::vector<char> m_slots; // one more than rows: copies read past the last
    std::vector<std::uint8_t> m_lengths;
    std::vector<char> m_buffer;
    std::size_t m_used = 0;
    bool m_slotted;
};

} // namespace

void writeTimelineReport(const ScheduleTimeline& timeline, const QDate& from, int days,
                         const std::function<void(QByteArrayView)>& write) {
    ReportWriter report(timeline.rowCount(), write);
    QDate lastDate;
    std::string day;
    timeline.visitDays(from, days,
                       [&](const QDate& date, int begin, int end, std::span<const int> rows) {
                           // The date text is rebuilt only when the day changes, not for every
                           // stretch.
                           if (date != lastDate) {
                               lastDate = date;
                               day = date.toString(Qt::ISODate).toStdString() + ' ';
                           }
                           report.stretch(day, begin, end, rows);
                       });
    for (const QString& note : timelineNotes(timeline))
        report.line(note);
    report.finish();
}

QStringList timelineReport(const ScheduleTimeline& timeline, const QDate& from, int days) {
    QByteArray text;
    writeTimelineReport(timeline, from, days, [&text](QByteArrayView piece) { text += piece; });
    QStringList lines = QString::fromLatin1(text).split(QLatin1Char('\n'));
    // The text ends in "\n", so split leaves one empty string last; an empty text gives only that
    // string, and the list comes back empty.
    lines.removeLast(); // after the last line end
    return lines;
}

QString rowNote(const ScheduleTimeline& timeline, int row) {
    // rowPlay uses at(), so a row outside the timeline throws rather than reading past the rules.
    switch (timeline.rowPlay(row)) {
    case RowPlay::EndBeforeBegin:
        return QStringLiteral("row %1: end before begin").arg(row + 1);
    case RowPlay::Never:
        return QStringLiteral("row %1: never plays").arg(row + 1);
    case RowPlay::Plays:
        break;
    }
    return QString();
}

QStringList timelineNotes(const ScheduleTimeline& timeline) {
    QStringList notes;
    for (int r = 0; r < timeline.rowCount(); ++r)
        if (const QString note = rowNote(timeline, r); !note.isEmpty())
            notes << note;
    return notes;
}

} // namespace playlist
