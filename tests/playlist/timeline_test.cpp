/*
 * Tests ScheduleTimeline, which takes parsed schedule rows and answers which rows play on a date
 * at a minute, cuts a day into stretches with one set of playing rows each, sorts out rows that
 * never play or end before they begin, and walks a span of days through a callback. A day runs
 * from minute 0 to 1440, a row's end minute does not play, and rows count from 0 while the text
 * report counts from 1. The last test checks the stretch walk against rowsPlayingAt minute by
 * minute.
 */
#include "common/playlist/timeline.h"

#include <gtest/gtest.h>

namespace {

using playlist::RowPlay;
using playlist::ScheduleTimeline;
using playlist::Stretch;

QList<playlist::ScheduleRow> rows(const QStringList& lines) {
    return playlist::parseSchedule(lines);
}

// Kind 2 plays Monday to Friday, kind 4 on the listed weekdays and kind 6 on its one date;
// night.anx ends before it begins and feb.anx names a day February does not have.
const QStringList kExample = {
    "c:\\signs\\data\\news.anx;08:00;17:30;2;;;",
    "c:\\signs\\data\\sale.seq;09:00;12:00;4;1,3,5;;",
    "c:\\signs\\data\\xmas.bmp;00:00;23:59;6;;;2002/12/25",
    "c:\\signs\\data\\night.anx;22:00;06:00;1;;;",
    "c:\\signs\\data\\feb.anx;10:00;11:00;6;;;2002/2/31",
};

TEST(ScheduleTimeline, ReportOfTheExample) {
    const ScheduleTimeline t(rows(kExample));
    const QStringList expected = {
        "2002-12-24 00:00-08:00 gap",
        "2002-12-24 08:00-17:30 row 1",
        "2002-12-24 17:30-24:00 gap",
        "2002-12-25 00:00-08:00 row 3",
        "2002-12-25 08:00-09:00 overlap rows 1,3",
        "2002-12-25 09:00-12:00 overlap rows 1,2,3",
        "2002-12-25 12:00-17:30 overlap rows 1,3",
        "2002-12-25 17:30-24:00 row 3",
        "row 4: end before begin",
        "row 5: never plays",
    };
    // Two days from Tuesday 2002-12-24: the Wednesday-bound sale.seq and the Christmas row show
    // only on the 25th, and rows that never play are listed after the days.
    EXPECT_EQ(playlist::timelineReport(t, QDate(2002, 12, 24), 2), expected);
}

TEST(ScheduleTimeline, RowsPlayingAtAMinute) {
    const ScheduleTimeline t(rows(kExample));
    const QDate xmas(2002, 12, 25);
    struct Case {
        QDate date;
        int minute;
        QList<int> rows;
    };
    // Row numbers here count from 0, unlike the report.
    const Case cases[] = {
        {xmas, 0, {2}},
        {xmas, 8 * 60 - 1, {2}},
        {xmas, 8 * 60, {0, 2}},
        {xmas, 9 * 60, {0, 1, 2}},
        {xmas, 12 * 60, {0, 2}},            // the end minute no longer plays
        {xmas, 1439, {2}},                  // 23:59 reaches the end of the day
        {xmas, 23 * 60, {2}},               // night.anx ends before it begins: never
        {QDate(2002, 12, 24), 9 * 60, {0}}, // Tuesday: not in 1,3,5
        {QDate(2002, 12, 28), 9 * 60, {}},  // Saturday: kind 2 rests
        {QDate(2003, 12, 25), 0, {}},       // kind 6 holds one year only
    };
    for (const Case& c : cases)
        EXPECT_EQ(t.rowsPlayingAt(c.date, c.minute), c.rows)
            << c.date.toString(Qt::ISODate).toStdString() << " " << c.minute;
}

// Kind 1 plays every day, 2 Monday to Friday, 3 Monday to Saturday, 4 the listed weekdays with 1
// Monday and 7 Sunday, 5 the listed days of the month, and 6 its one date; day 31 in April gives
// no day.
TEST(ScheduleTimeline, KindsAndTheirDays) {
    // 2024-03-04 is a Monday; the week runs to Sunday 2024-03-10.
    const ScheduleTimeline t(rows({
        "a;10:00;11:00;1;;;",
        "b;10:00;11:00;2;;;",
        "c;10:00;11:00;3;;;",
        "d;10:00;11:00;4;7,1;;",
        "e;10:00;11:00;5;;4,31;",
        "f;10:00;11:00;6;;;2024/2/29",
    }));
    const QDate monday(2024, 3, 4);
    const std::pair<int, QList<int>> week[] = {
        {0, {0, 1, 2, 3, 4}}, {1, {0, 1, 2}}, {4, {0, 1, 2}}, {5, {0, 2}}, {6, {0, 3}}};
    for (const auto& [offset, playing] : week) {
        QList<int> got;
        for (int r = 0; r < t.rowCount(); ++r)
            if (t.playsOn(r, monday.addDays(offset)))
                got << r;
        EXPECT_EQ(got, playing) << offset;
    }
    EXPECT_TRUE(t.playsOn(4, QDate(2024, 1, 31)));
    EXPECT_FALSE(t.playsOn(4, QDate(2024, 4, 30)));
    EXPECT_TRUE(t.playsOn(5, QDate(2024, 2, 29)));
}

// The first seven rows never play for the reasons beside them, 23:59 to 23:58 ends before it
// begins, and 23:58 to 23:59 plays, 23:59 meaning the day's end, so it fills minutes 1438 to 1440.
TEST(ScheduleTimeline, RowsThatNeverPlay) {
    const ScheduleTimeline t(rows({
        "a;08:00;08:00;1;;;",          // begin = end
        "b;08:00;09:00;4;;;",          // empty week palette
        "c;08:00;09:00;5;;0,32;",      // nothing left in the month palette
        "d;08:00;09:00;6;;;2002/13/1", // no such date
        ";08:00;09:00;1;;;",           // no file
        "e;23:59;23:59;1;;;",          // 23:59 to 23:59 is begin = end too
        "f;23:59;23:59;9;;;",          // not a kind
        "g;23:59;23:58;1;;;",
        "h;23:58;23:59;1;;;",
    }));
    for (int r = 0; r < 7; ++r)
        EXPECT_EQ(t.rowPlay(r), RowPlay::Never) << r;
    EXPECT_EQ(t.rowPlay(7), RowPlay::EndBeforeBegin);
    EXPECT_EQ(t.rowPlay(8), RowPlay::Plays);
    EXPECT_EQ(t.stretches(QDate(2020, 1, 1)),
              (QList<Stretch>{{0, 23 * 60 + 58, {}}, {23 * 60 + 58, 1440, {8}}}));
}

// A stretch boundary falls wherever any row begins or ends, equal windows share their stretches,
// the rest of the day up to 1440 is a stretch with no rows, and with no rows one stretch covers
// the whole day.
TEST(ScheduleTimeline, StretchesMeetAndCoverTheDay) {
    // Back-to-back rows, a duplicate window and a row inside another.
    const ScheduleTimeline t(rows({
        "a;00:00;06:00;1;;;",
        "b;06:00;12:00;1;;;",
        "c;06:00;12:00;1;;;",
        "d;07:00;08:00;1;;;",
    }));
    const QList<Stretch> expected = {{0, 360, {0}},
                                     {360, 420, {1, 2}},
                                     {420, 480, {1, 2, 3}},
                                     {480, 720, {1, 2}},
                                     {720, 1440, {}}};
    EXPECT_EQ(t.stretches(QDate(2020, 5, 5)), expected);
    EXPECT_EQ(ScheduleTimeline({}).stretches(QDate(2020, 5, 5)), (QList<Stretch>{{0, 1440, {}}}));
    // The day's end, 1440, prints as 24:00.
    EXPECT_EQ(playlist::minuteText(1440), "24:00");
}

TEST(ScheduleTimeline, DaysAgreeWithTheRowsPlayingAtEachMinute) {
    // Rows of every kind at pseudo-random times over six weeks that cross a month and a leap
    // day: each day's stretches, also those handed over again for a repeated day, hold
    // exactly the rows that play at each of their minutes.
    QStringList lines;
    // A fixed seed builds the same rows on every run.
    unsigned seed = 11;
    auto next = [&seed](unsigned n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % n;
    };
    for (int i = 0; i < 60; ++i) {
        const unsigned begin = next(1400);
        // end lies at least one minute after begin and at most 23:59; kind 4 and 5 rows get fixed
        // palettes and kind 6 a date in February or March 2024.
        const unsigned end = std::min(1439u, begin + 1 + next(400));
        const unsigned kind = 1 + next(6);
        lines << QStringLiteral("r%1;%2;%3;%4;%5;%6;%7")
                     .arg(i)
                     .arg(playlist::minuteText(int(begin)), playlist::minuteText(int(end)))
                     .arg(kind)
                     .arg(kind == 4 ? "2,6" : "")
                     .arg(kind == 5 ? "1,29,31" : "")
                     .arg(kind == 6
                              ? QStringLiteral("2024/%1/%2").arg(2 + next(2)).arg(1 + next(29))
                              : QString());
    }
    const ScheduleTimeline t(rows(lines));
    const QDate from(2024, 2, 10);
    QDate day;
    int covered = 0;
    // Each stretch must begin where the last one ended, and a new date is accepted only once the
    // previous day reached 1440.
    t.visitDays(from, 42, [&](const QDate& date, int begin, int end, std::span<const int> r) {
        if (date != day) {
            EXPECT_EQ(covered, day.isValid() ? 1440 : 0);
            day = date;
            covered = 0;
        }
        EXPECT_EQ(begin, covered) << date.toString(Qt::ISODate).toStdString();
        covered = end;
        const QList<int> listed(r.begin(), r.end());
        for (int m = begin; m < end; ++m)
            ASSERT_EQ(t.rowsPlayingAt(date, m), listed)
                << date.toString(Qt::ISODate).toStdString() << " " << m;
    });
    // 42 days from 10 February 2024 end 41 days after it, and that last day is covered to 1440 as
    // well.
    EXPECT_EQ(day, from.addDays(41));
    EXPECT_EQ(covered, 1440);
}

} // namespace
