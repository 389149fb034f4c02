#pragma once
// When the rows of a schedule play: a read-only reading of the kinds, palettes, dates and
// daily windows. A row plays on its kind's days from its begin minute up to, not including,
// its end minute; an end of 23:59 reaches the end of the day; an end before the begin plays
// nothing. Built from rows that passed the save checks (other rows simply never play).
#include "common/playlist/playlist.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QStringList>

#include <bitset>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace playlist {

inline constexpr int kMinutesPerDay = 24 * 60;

// Why a row plays nowhere in any day, or that it can play.
enum class RowPlay {
    Plays,
    EndBeforeBegin,
    Never // no file, empty palette, no such date, begin = end, unreadable cells
};

// A stretch of one day in which the same rows play.
struct Stretch {
    int begin = 0;   // minute of the day
    int end = 0;     // exclusive; 1440 is the end of the day
    QList<int> rows; // 0-based, ascending; empty for a gap
    bool operator==(const Stretch&) const = default;
};

class ScheduleTimeline {
public:
    explicit ScheduleTimeline(const QList<ScheduleRow>& rows);

    int rowCount() const { return static_cast<int>(m_rules.size()); }
    RowPlay rowPlay(int row) const { return m_rules.at(static_cast<std::size_t>(row)).play; }
    // True when row plays on date at some minute.
    bool playsOn(int row, const QDate& date) const;
    // The rows (0-based, ascending) that play on date at minute (0..1439).
    QList<int> rowsPlayingAt(const QDate& date, int minute) const;
    // The whole day, 0 to 1440, cut into stretches; neighbours never hold the same rows.
    QList<Stretch> stretches(const QDate& date) const;
    // The stretches of a day as stretches() has them, handed over one by one without a
    // copy: rows is valid during the call only.
    using StretchVisitor = std::function<void(int begin, int end, std::span<const int> rows)>;
    void visitStretches(const QDate& date, const StretchVisitor& visit) const;
    // The stretches of days days from from, day after day, as visitStretches has them.
    using DayVisitor =
        std::function<void(const QDate& date, int begin, int end, std::span<const int> rows)>;
    void visitDays(const QDate& from, int days, const DayVisitor& visit) const;

private:
    struct Day; // what the kinds ask of a date, worked out once a day
    struct Rule {
        RowPlay play = RowPlay::Never;
        int begin = 0;
        int end = 0;
        int kind = 0;
        std::bitset<8> weekDays;   // 1 Monday .. 7 Sunday
        std::bitset<32> monthDays; // 1 .. 31
        QDate date;                // kind 6
        bool onDay(const Day& day) const;
    };
    std::vector<Rule> m_rules;
    // The begin (+row+1) and end (-row-1) of every row that plays, by minute: the same each
    // day, so a day only leaves out the rows that rest on it.
    struct Event {
        int minute;
        int row;
    };
    std::vector<Event> m_events;
    // The rows that play on each weekday (kinds 1 to 4, index 1 Monday .. 7 Sunday), on each
    // day of the month (kind 5, index 1 .. 31), and on one date (kind 6, by Julian day), one
    // bit a row.
    using RowSet = std::vector<std::uint64_t>;
    std::vector<RowSet> m_byWeekDay;
    std::vector<RowSet> m_byMonthDay;
    std::vector<std::pair<qint64, int>> m_byDate; // ascending

    // The rows that play on date, one bit a row.
    std::vector<std::uint64_t> rowsOn(const QDate& date) const;
    // The stretches of a day on which the rows of today play.
    void sweep(const std::vector<std::uint64_t>& today, const StretchVisitor& visit) const;
};

// "HH:MM" of a minute of the day; 1440 gives "24:00".
QString minuteText(int minute);

// "row N: end before begin" or "row N: never plays" (rows from 1) for a row that plays
// nowhere; empty for one that plays.
QString rowNote(const ScheduleTimeline& timeline, int row);
// The notes of every row that plays nowhere, in row order.
QStringList timelineNotes(const ScheduleTimeline& timeline);

// The printed timeline: per day one line a stretch ("2002-12-24 08:00-17:30 row 1",
// "... gap", "... overlap rows 1,3"; rows from 1), then in row order "row N: end before
// begin" or "row N: never plays". Dates run to 9999-12-31 at most.
QStringList timelineReport(const ScheduleTimeline& timeline, const QDate& from, int days);
// The same text, each line ending in "\n", handed to write in pieces of about 64 KB, so
// that a long report is never held whole.
void writeTimelineReport(const ScheduleTimeline& timeline, const QDate& from, int days,
                         const std::function<void(QByteArrayView)>& write);

} // namespace playlist
