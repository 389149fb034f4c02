/*
 * Checks the play-list text layer: raw bytes split into lines and joined back with CRLF ends, each
 * line keeping the encoding it was read in, files read and written that way, an entry cut into its
 * path and the rest, and seven-cell schedule rows with their time and palette normalisation and
 * checks. splitLines can fill a LineEncodings record that joinLines and writeLines take back, so a
 * file read and written again comes out byte for byte the same. Schedule rows come from
 * parseScheduleLine or parseSchedule, are edited in place by checkScheduleEntries or
 * clearUnusedColumns, and are turned back into text by scheduleLine.
 */
#include "common/playlist/playlist.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using playlist::CheckFault;
using playlist::ScheduleRow;

// Shorthand so each test can build a ScheduleRow from one literal line.
ScheduleRow row(const QString& line) {
    return playlist::parseScheduleLine(line);
}

TEST(PlayListLines, SplitAndJoin) {
    struct Case {
        QByteArray bytes;
        QStringList lines;
    };
    // CRLF, a lone LF and a lone CR each end a line, and a last line without an end still counts.
    // An empty input gives no lines, while an empty line between two ends stays as an empty
    // string, so "a\r\n\r\nb\r\n" gives three lines.
    const Case cases[] = {
        {"", {}},
        {"a\r\n", {"a"}},
        {"a\r\n\r\nb\r\n", {"a", "", "b"}},
        {"a\r\nb", {"a", "b"}},
        {"a\nb\rc\r\n", {"a", "b", "c"}},
        {"C:\\SIGNS\\WELCOME.ANX\r\n", {"C:\\SIGNS\\WELCOME.ANX"}},
        {"caf\xE9\r\n", {QString::fromUtf8("café")}},
    };
    // The raw bytes go into the failure message so a broken case can be told apart.
    for (const Case& c : cases)
        EXPECT_EQ(playlist::splitLines(c.bytes), c.lines) << c.bytes.constData();
    // With no encodings record each line is encoded anew, and every line, the last one too, gets
    // its CRLF; the expected bytes equal the input of the last split case, so split and join meet.
    EXPECT_EQ(playlist::joinLines({"a", "", QString::fromUtf8("café")}), "a\r\n\r\ncaf\xE9\r\n");
    // No lines give no bytes at all, not a lone CRLF.
    EXPECT_EQ(playlist::joinLines({}), "");
}

TEST(PlayListLines, Utf8LinesAreReadAndWrittenAsUtf8) {
    // One file may mix both: a line written on another system and one of the editor's own.
    const QByteArray bytes = "/m/M\xC3\xBCll/a.anx\r\n/m/caf\xE9.bmp\r\n/m/plain.bmp\r\n";
    // Filled by splitLines with how each line was decoded, so joinLines can write each line back
    // the same way.
    playlist::LineEncodings encodings;
    const QStringList lines = playlist::splitLines(bytes, &encodings);
    EXPECT_EQ(lines, (QStringList{QString::fromUtf8("/m/Müll/a.anx"),
                                  QString::fromUtf8("/m/café.bmp"), "/m/plain.bmp"}));
    // Passing the record back is what keeps the first line in UTF-8; without it that line fits
    // Windows-1252 and would be rewritten in it, as the next check shows for the same word.
    EXPECT_EQ(playlist::joinLines(lines, &encodings), bytes); // each line as it came
    // New lines: Windows-1252 when it holds every character, else UTF-8.
    EXPECT_EQ(playlist::joinLines({QString::fromUtf8("Müll")}), "M\xFCll\r\n");
    EXPECT_EQ(playlist::joinLines({QString::fromUtf8("Ωmega")}), "\xCE\xA9mega\r\n");

    QTemporaryDir dir;
    const QString path = dir.filePath("mixed.seq");
    // writeLines is given the split's record, so the file holds the original mixed bytes, and
    // readLines fills a fresh record while reading it back.
    ASSERT_TRUE(playlist::writeLines(path, lines, nullptr, &encodings));
    playlist::LineEncodings again;
    EXPECT_EQ(playlist::readLines(path, nullptr, &again), std::optional<QStringList>(lines));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The raw bytes are checked as well, since equal QStrings alone would not show that each line
    // kept its encoding.
    EXPECT_EQ(f.readAll(), bytes);
}

// A new line follows UTF-8 only when the file holds UTF-8 lines and no Windows-1252 ones; with any
// Windows-1252 line, or plain ASCII only, a new line that fits is written as Windows-1252. A line
// with characters outside Windows-1252, like the wide one, is UTF-8 in every case.
TEST(PlayListLines, NewLinesAddNoSecondEncoding) {
    const QString added = QString::fromUtf8("/m/Grüße.anx");
    const QString wide = QString::fromUtf8("/m/日本.bmp");
    struct Case {
        const char* what;
        QByteArray file;
        QByteArray addedAs;
    };
    const Case cases[] = {
        {"only UTF-8 lines", "/m/M\xC3\xBCll.anx\r\n/m/plain.bmp\r\n", added.toUtf8()},
        {"only Windows-1252 lines", "/m/caf\xE9.bmp\r\n",
         "/m/Gr\xFC\xDF"
         "e.anx"},
        {"both", "/m/M\xC3\xBCll.anx\r\n/m/caf\xE9.bmp\r\n",
         "/m/Gr\xFC\xDF"
         "e.anx"},
        {"ASCII only", "/m/plain.bmp\r\n",
         "/m/Gr\xFC\xDF"
         "e.anx"},
    };
    for (const Case& c : cases) {
        playlist::LineEncodings encodings;
        const QStringList lines = playlist::splitLines(c.file, &encodings);
        // The read lines come back as they were, and the two new lines follow with their CRLF
        // ends.
        EXPECT_EQ(playlist::joinLines(lines + QStringList{added, wide}, &encodings),
                  c.file + c.addedAs + "\r\n" + wide.toUtf8() + "\r\n")
            << c.what;
    }
}

// The path alone is 262 characters; it must come back whole both from the file and as the first
// cell of the parsed schedule.
TEST(PlayListLines, FilesKeepLongLinesWhole) {
    QTemporaryDir dir;
    const QString path = dir.filePath("week.sch");
    const QString longPath = "c:\\" + QString(250, QLatin1Char('d')) + "\\news.anx";
    const QString line = longPath + ";08:00;17:30;2;;;";
    ASSERT_TRUE(playlist::writeLines(path, {line, "x;1;2"}));
    const auto lines = playlist::readLines(path);
    ASSERT_TRUE(lines);
    EXPECT_EQ(*lines, (QStringList{line, "x;1;2"}));
    EXPECT_EQ(playlist::parseSchedule(*lines).at(0).cells[0], longPath);

    QString error;
    // A missing file gives no list and a non-empty error text; a folder that does not exist makes
    // writeLines fail the same way.
    EXPECT_FALSE(playlist::readLines(dir.filePath("none.seq"), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(playlist::writeLines(dir.filePath("no/such/dir.seq"), {"a"}, &error));
}

TEST(PlayListLines, PathAndRestForTheSign) {
    // The path stops before the semicolon, and rest keeps that semicolon with all cells after it,
    // so path and rest together give the line back.
    const auto e = playlist::splitEntry("c:\\a\\news.anx;08:00;17:30;2;;;");
    EXPECT_EQ(e.path, "c:\\a\\news.anx");
    EXPECT_EQ(e.rest, ";08:00;17:30;2;;;");
    EXPECT_EQ(playlist::splitEntry("c:\\a\\b.bmp").rest, "");
    // The empty line gives no entry, so three lines give two, and each entry's path drops what
    // follows its semicolon.
    const auto run = playlist::runEntries({"a.anx", "", "b.bmp;x"});
    ASSERT_EQ(run.size(), 2);
    EXPECT_EQ(run[1].path, "b.bmp");
}

// cells[6] is the seventh field even when more follow; a row with fewer fields gets empty cells,
// and scheduleLine writes all seven back with six semicolons.
TEST(ScheduleLines, SevenFields) {
    EXPECT_EQ(row("a;b;c;d;e;f;g;h;i").cells[6], "g");
    const ScheduleRow three = row("x.anx;08:00;09:00");
    EXPECT_EQ(three.cells[2], "09:00");
    EXPECT_EQ(three.cells[3], "");
    EXPECT_EQ(playlist::scheduleLine(three), "x.anx;08:00;09:00;;;;");
    // An empty list still parses to one row rather than none.
    EXPECT_EQ(playlist::parseSchedule({}).size(), 1);
}

TEST(ScheduleNormalise, Times) {
    // Accepted: hours with optional minutes and seconds, seconds cut off rather than rounded,
    // leading zeros of any length, blanks inside or in front but not at the end, and an AM/PM
    // marker before or after in any case, where 12 AM is 00:00 and 12 PM is 12:15 for 12:15PM.
    const std::pair<QString, QString> good[] = {
        {"8:00", "08:00"},    {"08:00:59", "08:00"}, {"8", "08:00"},        {"8:5:30", "08:05"},
        {"5:30 PM", "17:30"}, {"12 am", "00:00"},    {"12:15PM", "12:15"},  {"pm 1:00", "13:00"},
        {" 7 : 05", "07:05"}, {"23:59", "23:59"},    {"00008:00", "08:00"}, {"8:0000005", "08:05"},
        {"5 PM", "17:00"},
    };
    for (const auto& [in, out] : good)
        EXPECT_EQ(playlist::normalizeTime(in), std::optional<QString>(out)) << in.toStdString();
    // Refused: hour 24 or more, minute 60, a dot when the separator is a colon, a marker with hour
    // 0 or over 12, a separator with nothing after it, two markers, trailing text or blanks, and a
    // number too large for an integer.
    for (const QString bad : {"", "24:00", "7.30", "13:00 PM", "0 AM", "8:60", "8:", "AM 8 PM",
                              "8:00 x", "99999999999", "8:00 ", " 7 : 05 ", "5 PM ", "8 :"})
        EXPECT_FALSE(playlist::normalizeTime(bad)) << bad.toStdString();

    // Default-built, then only the PM text and the separator are changed.
    playlist::TimeLocale locale;
    locale.pm = "nachm.";
    locale.separator = ".";
    EXPECT_EQ(playlist::normalizeTime("7.30 nachm.", locale), std::optional<QString>("19:30"));
    // Whatever the system's texts are, the literal markers and 24-hour times still read.
    EXPECT_EQ(playlist::normalizeTime("5 pm", playlist::TimeLocale::fromSystem()),
              std::optional<QString>("17:00"));
}

TEST(ScheduleNormalise, Palettes) {
    // Week pieces outside 1 to 7 are dropped, duplicates merged and the rest sorted, so "7,1,3,3"
    // gives "1,3,7"; dropping every piece gives an empty palette, which is still valid.
    EXPECT_EQ(playlist::normalizeWeekPalette("7,1,3,3"), std::optional<QString>("1,3,7"));
    EXPECT_EQ(playlist::normalizeWeekPalette("0,9"), std::optional<QString>(""));
    EXPECT_EQ(playlist::normalizeWeekPalette(""), std::optional<QString>(""));
    // Month palettes take 1 to 31 and sort the same way.
    EXPECT_EQ(playlist::normalizeMonthPalette("31,1"), std::optional<QString>("1,31"));
    // A number too large for an integer is out of range like 0 or 32, not a broken palette.
    EXPECT_EQ(playlist::normalizeMonthPalette("1,99999999999,3"), std::optional<QString>("1,3"));
    EXPECT_EQ(playlist::normalizeWeekPalette("-99999999999,2"), std::optional<QString>("2"));
    // Each piece a decimal integer as it stands: blanks around a number are no number.
    for (const QString bad : {"1,x", "1,,3", "1,", "x", "1, 3", "1 ,3", " 1", "99999999999 "})
        EXPECT_FALSE(playlist::normalizeMonthPalette(bad)) << bad.toStdString();
}

// Trace: row a brings 08:00 and 17:30, b has empty times and takes them from the row above, c
// brings 09:00 and 10:00, which d takes. Cells the kind does not use are cleared: kind 4 keeps the
// week palette, kind 5 the month palette, kind 6 the date, kind 1 none of them, and an impossible
// date such as 2002/2/31 is kept as written.
TEST(ScheduleCheck, NormalisesAndFillsTimesFromAbove) {
    QList<ScheduleRow> rows = {row("a.anx;8:00;5:30 pm;4;7,1,3,3;9;2002/1/1"),
                               row("b.seq;;;1;1,2;3;2002/2/31"), row("c.bmp;9;10;6;1;2;2002/2/31"),
                               row("d.txt;;;5;;31,1;x")};
    ASSERT_TRUE(playlist::checkScheduleEntries(rows).ok());
    QStringList lines;
    for (const ScheduleRow& r : rows)
        lines.append(playlist::scheduleLine(r));
    EXPECT_EQ(lines,
              (QStringList{"a.anx;08:00;17:30;4;1,3,7;;", "b.seq;08:00;17:30;1;;;",
                           "c.bmp;09:00;10:00;6;;;2002/2/31", "d.txt;09:00;10:00;5;;1,31;"}));
}

// A result names one fault with its row, counted from 0, and its column, where 1 is the begin
// time, 2 the end, 3 the kind and 4 and 5 the palettes. On the first row an empty time has no row
// above to take from, so it is a fault.
TEST(ScheduleCheck, StopsAtTheFirstFault) {
    struct Case {
        QStringList lines;
        CheckFault fault;
        int row;
        int column;
        QString message;
    };
    const QString begin =
        "The format of the begin Time is invalid. (Correct format should be HH:MM)";
    const QString end = "The format of the end Time is invalid. (Correct format should be HH:MM)";
    const Case cases[] = {
        {{""}, CheckFault::BeginTime, 0, 1, begin},
        {{"a;08:00;;1"}, CheckFault::EndTime, 0, 2, end},
        {{"a;08:00;09:00;1", "b;24:00;;1"}, CheckFault::BeginTime, 1, 1, begin},
        {{"a;08:00;09:00"}, CheckFault::KindNotNumber, 0, 3, "'' is not a valid integer value"},
        {{"a;08:00;09:00;1", ""},
         CheckFault::KindNotNumber,
         1,
         3,
         "'' is not a valid integer value"},
        {{"a;08:00;09:00;4 ;1"},
         CheckFault::KindNotNumber,
         0,
         3,
         "'4 ' is not a valid integer value"},
        {{"a;08:00;09:00; 4;1"},
         CheckFault::KindNotNumber,
         0,
         3,
         "' 4' is not a valid integer value"},
        {{"a;08:00;09:00;4;1, 3"},
         CheckFault::WeekPalette,
         0,
         4,
         "The week's palette is invalid, please check again."},
        {{"a;08:00;09:00;5;;1 ,3"},
         CheckFault::MonthPalette,
         0,
         5,
         "The month's palette is invalid, please check again."},
        {{"a;08:00;09:00;7"},
         CheckFault::KindRange,
         0,
         3,
         "Kind error ! The correct range is from 1 to 6."},
        {{"a;08:00;09:00;4;1,x"},
         CheckFault::WeekPalette,
         0,
         4,
         "The week's palette is invalid, please check again."},
        {{"a;08:00;09:00;5;;1,x"},
         CheckFault::MonthPalette,
         0,
         5,
         "The month's palette is invalid, please check again."},
    };
    // Each case parses its own rows, so times filled in for one case cannot reach the next.
    for (const Case& c : cases) {
        QList<ScheduleRow> rows = playlist::parseSchedule(c.lines);
        const playlist::CheckResult r = playlist::checkScheduleEntries(rows);
        EXPECT_EQ(r.fault, c.fault) << c.lines.join('|').toStdString();
        EXPECT_EQ(r.row, c.row) << c.lines.join('|').toStdString();
        EXPECT_EQ(r.column, c.column) << c.lines.join('|').toStdString();
        EXPECT_EQ(r.message, c.message) << c.lines.join('|').toStdString();
    }
}

// clearUnusedColumns does only the clearing: kind 5 keeps the month palette, a kind outside 1 to 6
// leaves every cell, the times stay unnormalised, and a kind that is no number gives the full
// check's message.
TEST(ScheduleCheck, ClearUnusedColumns) {
    ScheduleRow r = row("a;1;2;5;1;2;3");
    EXPECT_TRUE(playlist::clearUnusedColumns(r).ok());
    EXPECT_EQ(playlist::scheduleLine(r), "a;1;2;5;;2;");
    r = row("a;1;2;9;1;2;3");
    EXPECT_TRUE(playlist::clearUnusedColumns(r).ok());
    EXPECT_EQ(playlist::scheduleLine(r), "a;1;2;9;1;2;3");
    r = row("a;1;2;x;1;2;3");
    EXPECT_EQ(playlist::clearUnusedColumns(r).message, "'x' is not a valid integer value");
}

} // namespace
