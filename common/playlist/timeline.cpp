#include "common/playlist/timeline.h"

#include <algorithm>

namespace playlist {

namespace {

// Minute of the day of a time cell; -1 when it is no time.
int minuteOf(const QString& cell) {
    const auto normal = normalizeTime(cell);
    if (!normal)
        return -1;
    return normal->left(2).toInt() * 60 + normal->mid(3, 2).toInt();
}

// The set days of a palette cell; none when it does not read.
template <std::size_t N> std::bitset<N> paletteDays(const std::optional<QString>& normal) {
    std::bitset<N> days;
    if (!normal || normal->isEmpty())
        return days;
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
    return y && m && d ? QDate(*y, *m, *d) : QDate();
}

} // namespace

ScheduleTimeline::ScheduleTimeline(const QList<ScheduleRow>& rows) {
    m_rules.reserve(static_cast<std::size_t>(rows.size()));
    for (const ScheduleRow& row : rows) {
        Rule r;
        r.kind = toInteger(row.cells[Kind]).value_or(0);
        const int begin = minuteOf(row.cells[BegTime]);
        const int end = minuteOf(row.cells[EndTime]);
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
}

bool ScheduleTimeline::Rule::onDay(const QDate& day) const {
    switch (kind) {
    case 1:
        return true;
    case 2:
        return day.dayOfWeek() <= 5;
    case 3:
        return day.dayOfWeek() <= 6;
    case 4:
        return weekDays.test(static_cast<std::size_t>(day.dayOfWeek()));
    case 5:
        return monthDays.test(static_cast<std::size_t>(day.day()));
    case 6:
        return day == date;
    default:
        return false;
    }
}

bool ScheduleTimeline::playsOn(int row, const QDate& date) const {
    const Rule& r = m_rules.at(static_cast<std::size_t>(row));
    return r.play == RowPlay::Plays && date.isValid() && r.onDay(date);
}

QList<int> ScheduleTimeline::rowsPlayingAt(const QDate& date, int minute) const {
    QList<int> rows;
    for (int i = 0; i < rowCount(); ++i) {
        const Rule& r = m_rules[static_cast<std::size_t>(i)];
        if (minute >= r.begin && minute < r.end && playsOn(i, date))
            rows.append(i);
    }
    return rows;
}

QList<Stretch> ScheduleTimeline::stretches(const QDate& date) const {
    // Sweep the day's begin and end minutes; a start is +row-1, an end is -row-1 so that
    // both sort by minute and a row never is one of its own neighbours.
    std::vector<std::pair<int, int>> events;
    for (int i = 0; i < rowCount(); ++i) {
        if (!playsOn(i, date))
            continue;
        const Rule& r = m_rules[static_cast<std::size_t>(i)];
        events.emplace_back(r.begin, i + 1);
        events.emplace_back(r.end, -(i + 1));
    }
    std::sort(events.begin(), events.end());

    QList<Stretch> out;
    std::vector<int> active; // sorted
    int from = 0;
    auto close = [&](int to) {
        if (to <= from)
            return;
        if (!out.isEmpty() && out.last().end == from &&
            std::equal(out.last().rows.cbegin(), out.last().rows.cend(), active.cbegin(),
                       active.cend())) {
            out.last().end = to;
        } else {
            out.append(Stretch{from, to, QList<int>(active.cbegin(), active.cend())});
        }
        from = to;
    };
    for (std::size_t e = 0; e < events.size();) {
        const int minute = events[e].first;
        close(minute);
        for (; e < events.size() && events[e].first == minute; ++e) {
            const int row = std::abs(events[e].second) - 1;
            const auto at = std::lower_bound(active.begin(), active.end(), row);
            if (events[e].second > 0)
                active.insert(at, row);
            else if (at != active.end() && *at == row)
                active.erase(at);
        }
    }
    close(kMinutesPerDay);
    return out;
}

QString minuteText(int minute) {
    const char text[] = {char('0' + minute / 600), char('0' + minute / 60 % 10), ':',
                         char('0' + minute % 60 / 10), char('0' + minute % 10)};
    return QString::fromLatin1(text, 5);
}

QStringList timelineReport(const ScheduleTimeline& timeline, const QDate& from, int days) {
    // Row numbers are formatted once: a busy schedule lists the same rows thousands of times.
    // Each with the "," that joins it to the one before.
    QStringList numbers;
    numbers.reserve(timeline.rowCount());
    for (int r = 0; r < timeline.rowCount(); ++r)
        numbers << QLatin1Char(',') + QString::number(r + 1);
    QStringList lines;
    QString line;
    for (int d = 0; d < days; ++d) {
        const QDate date = from.addDays(d);
        const QString day = date.toString(Qt::ISODate);
        for (const Stretch& s : timeline.stretches(date)) {
            line.clear();
            line.reserve(24 + 14 + s.rows.size() * 5);
            line += day;
            line += QLatin1Char(' ');
            line += minuteText(s.begin);
            line += QLatin1Char('-');
            line += minuteText(s.end);
            if (s.rows.isEmpty()) {
                line += QLatin1String(" gap");
            } else {
                line +=
                    s.rows.size() == 1 ? QLatin1String(" row ") : QLatin1String(" overlap rows ");
                line += QStringView(numbers.at(s.rows.first())).mid(1);
                for (qsizetype i = 1; i < s.rows.size(); ++i)
                    line += numbers.at(s.rows.at(i));
            }
            lines << line;
        }
    }
    return lines + timelineNotes(timeline);
}

QStringList timelineNotes(const ScheduleTimeline& timeline) {
    QStringList notes;
    for (int r = 0; r < timeline.rowCount(); ++r) {
        if (timeline.rowPlay(r) == RowPlay::EndBeforeBegin)
            notes << QStringLiteral("row %1: end before begin").arg(r + 1);
        else if (timeline.rowPlay(r) == RowPlay::Never)
            notes << QStringLiteral("row %1: never plays").arg(r + 1);
    }
    return notes;
}

} // namespace playlist
