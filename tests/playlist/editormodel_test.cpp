/*
 * Tests the playlist editor models: a sequence list with one selected entry, a schedule table of
 * semicolon-separated rows with a current row, and the schedule setup dialog's rules for loading,
 * storing and editing boxes. Each table-driven test loads a fresh model, sets the selection or the
 * current row, and runs one command. It then checks the entries, the new selection, the modified
 * flag and which buttons are enabled. The helpers table and names build a ScheduleTable from lines
 * and read back the first field of each row.
 */
#include "common/playlist/editormodel.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace playlist;

TEST(SequenceList, CommandsAndTheSelectionAfter) {
    struct Case {
        const char* what;
        QStringList entries;
        int selected;
        std::function<void(SequenceList&)> command;
        QStringList after;
        int selectedAfter;
    };
    const QStringList abc = {"a", "b", "c"};
    // insert always appends and keeps the selection, except on an empty list, where the selection
    // becomes 0. remove keeps the index unless it falls past the end, in which case it moves to
    // the new last entry, or to -1 when nothing is left. up and down carry the selection with the
    // moved entry.
    const Case cases[] = {
        {"insert appends, even in the middle",
         abc,
         1,
         [](SequenceList& s) { s.insert("n"); },
         {"a", "b", "c", "n"},
         1},
        {"insert into an empty list selects it",
         {},
         -1,
         [](SequenceList& s) { s.insert("n"); },
         {"n"},
         0},
        {"replace keeps the selection",
         abc,
         1,
         [](SequenceList& s) { s.replace("n"); },
         {"a", "n", "c"},
         1},
        {"remove keeps the position", abc, 1, [](SequenceList& s) { s.remove(); }, {"a", "c"}, 1},
        {"remove of the last selects the new last",
         abc,
         2,
         [](SequenceList& s) { s.remove(); },
         {"a", "b"},
         1},
        {"remove of the only entry", {"a"}, 0, [](SequenceList& s) { s.remove(); }, {}, -1},
        {"remove all", abc, 2, [](SequenceList& s) { s.removeAll(); }, {}, -1},
        {"up", abc, 1, [](SequenceList& s) { s.up(); }, {"b", "a", "c"}, 0},
        {"up at the top", abc, 0, [](SequenceList& s) { s.up(); }, abc, 0},
        {"down", abc, 1, [](SequenceList& s) { s.down(); }, {"a", "c", "b"}, 2},
        {"down at the bottom", abc, 2, [](SequenceList& s) { s.down(); }, abc, 2},
    };
    // Each case loads its own list, so no command sees another case's changes. Loading must leave
    // the list unmodified before the command runs.
    for (const Case& c : cases) {
        SequenceList s;
        s.load(c.entries);
        s.select(c.selected);
        ASSERT_FALSE(s.modified());
        c.command(s);
        EXPECT_EQ(s.entries(), c.after) << c.what;
        EXPECT_EQ(s.selected(), c.selectedAfter) << c.what;
        EXPECT_TRUE(s.modified()) << c.what; // the ends too
    }
}

TEST(SequenceList, LoadSelectsTheFirstAndButtonsFollow) {
    SequenceList s;
    // load selects row 0 even though the second entry is empty, and the first entry keeps its
    // backslashes.
    s.load({"C:\\SIGNS\\A.ANX", ""});
    EXPECT_EQ(s.selected(), 0);
    EXPECT_EQ(s.entries().at(0), "C:\\SIGNS\\A.ANX");
    // With the flag false, the first two buttons are off; with it true, all six are on. After
    // clear, only the first button follows the flag.
    EXPECT_EQ(s.buttons(false), (SequenceButtons{false, false, true, true, true, true}));
    EXPECT_EQ(s.buttons(true), (SequenceButtons{true, true, true, true, true, true}));
    s.clear();
    EXPECT_EQ(s.buttons(true), (SequenceButtons{true, false, false, false, false, false}));
    EXPECT_EQ(s.buttons(false), SequenceButtons{});
}

// setCurrent runs after load, so the current row indexes the loaded rows.
ScheduleTable table(const QStringList& lines, int current) {
    ScheduleTable t;
    t.load(lines);
    t.setCurrent(current);
    return t;
}

QStringList names(const ScheduleTable& t) {
    QStringList out;
    for (const ScheduleRow& r : t.rows())
        out << r.cells[FileName];
    return out;
}

TEST(ScheduleTable, InsertAfterTheCurrentRow) {
    struct Case {
        const char* what;
        QStringList lines;
        int current;
        QStringList after;
        int currentAfter;
    };
    const Case cases[] = {
        {"after the current row", {"a;08:00;09:00;2;;;", "b", "c"}, 0, {"a", "n", "b", "c"}, 1},
        {"after the last row", {"a", "b"}, 1, {"a", "b", "n"}, 2},
        {"into an empty table", {}, 0, {"n"}, 0},
        {"onto an empty row read from a file", {"a", "", "c"}, 1, {"a", "n", "c"}, 1},
    };
    // insert puts the new row after the current one and makes it current. An empty current row is
    // filled in place instead, and an empty table gets its first row.
    for (const Case& c : cases) {
        ScheduleTable t = table(c.lines, c.current);
        t.insert("n");
        EXPECT_EQ(names(t), c.after) << c.what;
        EXPECT_EQ(t.current(), c.currentAfter) << c.what;
        // The inserted row is written as "n;;;1;;;", with 1 in its fourth field.
        EXPECT_EQ(scheduleLine(t.currentRow()), "n;;;1;;;") << c.what;
        EXPECT_TRUE(t.modified());
    }
    // The row that was current keeps its cells.
    ScheduleTable t = table({"a;08:00;09:00;2;;;"}, 0);
    t.insert("n");
    EXPECT_EQ(t.lines(), (QStringList{"a;08:00;09:00;2;;;", "n;;;1;;;"}));
}

TEST(ScheduleTable, ReplaceRemoveAndPosition) {
    // positionText reads current + 1 over the row count, so current 2 of 3 rows gives "3/3".
    ScheduleTable t = table({"a;08:00;09:00;2;;;", "b", "c"}, 2);
    EXPECT_EQ(t.positionText(), "3/3");
    t.replace("z");
    // Row c had no other fields, and replace adds none, so the fourth field stays empty, unlike
    // insert's 1.
    EXPECT_EQ(t.lines().at(2), "z;;;;;;");
    t.remove(); // the last row: its neighbour above becomes current
    EXPECT_EQ(names(t), (QStringList{"a", "b"}));
    EXPECT_EQ(t.current(), 1);
    EXPECT_EQ(t.positionText(), "2/2");
    t.setCurrent(0);
    t.remove();
    EXPECT_EQ(names(t), (QStringList{"b"}));
    EXPECT_EQ(t.positionText(), "1/1");
    // The table is never left empty: removing the only row leaves one row of empty fields, and the
    // position then reads 0/0 rather than 1/1.
    t.remove(); // the last entry leaves one empty row
    EXPECT_EQ(t.rowCount(), 1);
    EXPECT_EQ(t.lines(), QStringList{";;;;;;"});
    EXPECT_EQ(t.positionText(), "0/0");

    t = table({"a", "b"}, 1);
    // removeAll likewise leaves one empty row, with current set to 0.
    t.removeAll();
    EXPECT_EQ(t.rowCount(), 1);
    EXPECT_EQ(t.current(), 0);
    EXPECT_TRUE(t.modified());
}

TEST(ScheduleTable, ButtonRules) {
    struct Case {
        QStringList lines;
        int current;
        bool source;
        ScheduleButtons buttons;
    };
    const Case cases[] = {
        {{}, 0, false, {}},
        {{}, 0, true, {true, false, false, false, false}},
        {{"a"}, 0, true, {true, true, true, true, true}},
        {{"a"}, 0, false, {false, false, true, true, true}},
        // Replace looks at row 1, the others at the current row or the row count.
        {{"", "b"}, 0, true, {true, false, true, true, true}},
        {{"a", ""}, 1, true, {true, true, true, true, true}},
    };
    // A failing case prints its lines joined by '|', then the current row and the source flag.
    for (const Case& c : cases)
        EXPECT_EQ(table(c.lines, c.current).buttons(c.source), c.buttons)
            << c.lines.join('|').toStdString() << " " << c.current << " " << c.source;
}

TEST(ScheduleTable, CheckMakesTheFaultRowCurrent) {
    // Row b's empty times come back as 08:00 and 09:00, matching row a's 8 and 9. So check
    // rewrites rows before the fault, then makes row 2, whose fourth field is x, current.
    ScheduleTable t = table({"a;8;9;1;;;", "b;;;1;;;", "c;10:00;11:00;x;;;"}, 0);
    const CheckResult r = t.check();
    EXPECT_EQ(r.fault, CheckFault::KindNotNumber);
    EXPECT_EQ(t.current(), 2);
    EXPECT_EQ(t.lines().at(1), "b;08:00;09:00;1;;;");
}

TEST(ScheduleSetup, LoadFromARow) {
    struct Case {
        const char* line;
        ScheduleSetup setup;
    };
    // The week text "7,x,1,9,1" becomes "1,7", with x, 9 and the repeated 1 dropped. "31,1"
    // becomes "1,31", and "5:30 PM" becomes 17 and 30. kindIndex is one less than the stored kind,
    // so 4 gives 3.
    const Case cases[] = {
        {"a;;;;;;", {}},
        {"a;08:05;17:30;4;7,x,1,9,1;;", {"8", "5", "17", "30", 3, "1,7", "", "1", "1"}},
        {"a;5:30 PM;23:59;5;;31,1;", {"17", "30", "23", "59", 4, "", "1,31", "1", "1"}},
        {"a;00:00;01:00;6;;;2002/2/29", {"0", "0", "1", "0", 5, "", "", "2", "29"}},
        // Not a kind, or not a time: the first kind and "0" rather than a stop.
        {"a;99:00;zz;x;;;", {}},
        {"a;;;9;;;", {}},
    };
    for (const Case& c : cases) {
        const ScheduleSetup s = loadSetupDialog(parseScheduleLine(c.line));
        EXPECT_EQ(s, c.setup) << c.line;
    }
}

TEST(ScheduleSetup, StoreIntoARow) {
    ScheduleRow row = parseScheduleLine("c:\\x.bmp;;;1;;;");
    ScheduleSetup s;
    s.hour1 = "8";
    s.minute1 = "5";
    s.hour2 = "23";
    s.minute2 = "59";
    s.kindIndex = 5;
    s.weekBox = "1,7"; // dropped by clear_unused_columns
    s.month = "2";
    s.day = "29";
    // The year argument fills the date field, giving 2002/2/29 for kind 6, which stores no week
    // box.
    storeSetup(row, s, 2002);
    EXPECT_EQ(scheduleLine(row), "c:\\x.bmp;08:05;23:59;6;;;2002/2/29");

    // Kind 4 keeps the week box and drops the date. The bad hour2 "x" is stored as 00, just as
    // boxOnLeave turns it into 0.
    s.kindIndex = 3;
    s.hour2 = "x"; // still bad when OK is pressed: repaired as on leaving the box
    storeSetup(row, s, 2002);
    EXPECT_EQ(scheduleLine(row), "c:\\x.bmp;08:05;00:59;4;1,7;;");

    // Sun + Mon read 1,7.
    DayPalette week(7);
    week.toggle(weekDayOfColumn(0));
    week.toggle(weekDayOfColumn(1));
    EXPECT_EQ(week.readOut(), "1,7");
    // Toggling day 7 a second time turns it off, leaving "1".
    week.toggle(7);
    EXPECT_EQ(week.readOut(), "1");
    EXPECT_EQ(weekGridTitles().at(0), "Sun");
    // A cell past the last day of the month gives 0: (3, 0) is 31, (3, 1) is 0 and (1, 4) is 15.
    EXPECT_EQ(monthDayOfCell(3, 0), 31);
    EXPECT_EQ(monthDayOfCell(3, 1), 0);
    EXPECT_EQ(monthDayOfCell(1, 4), 15);
}

TEST(ScheduleSetup, RefusalOfEmptyPalettes) {
    ScheduleSetup s;
    s.kindIndex = 3;
    // Kinds 3 and 4 are refused while their week or month box is empty; kind 0 is accepted with
    // both boxes empty.
    EXPECT_EQ(setupRefusal(s), "Week's palette empty, please enter again.");
    s.kindIndex = 4;
    EXPECT_EQ(setupRefusal(s), "Month's palette empty, please enter again.");
    s.monthBox = "3";
    EXPECT_EQ(setupRefusal(s), "");
    s.kindIndex = 0;
    EXPECT_EQ(setupRefusal(s), "");
}

TEST(ScheduleSetup, BoxRepairsAndWraps) {
    struct Case {
        QString text;
        BoxRange range;
        QString leave, up, down;
    };
    // Spinning wraps within the range, so hour 23 up gives 0 and hour 0 down gives 23, while
    // months and days run from 1. Empty, non-numeric or out-of-range text becomes the range's
    // lowest value on leave, and spinning it gives that same value.
    const Case cases[] = {
        {"23", kHourBox, "23", "0", "22"},   {"0", kHourBox, "0", "1", "23"},
        {"24", kHourBox, "0", "0", "0"},     {"x", kMinuteBox, "0", "0", "0"},
        {"59", kMinuteBox, "59", "0", "58"}, {"12", kMonthBox, "12", "1", "11"},
        {"1", kMonthBox, "1", "2", "12"},    {"0", kMonthBox, "1", "1", "1"},
        {"31", kDayBox, "31", "1", "30"},    {"1", kDayBox, "1", "2", "31"},
        {"", kDayBox, "1", "1", "1"},        {"-1", kHourBox, "0", "0", "0"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(boxOnLeave(c.text, c.range), c.leave) << c.text.toStdString();
        EXPECT_EQ(boxOnSpin(c.text, c.range, +1), c.up) << c.text.toStdString();
        EXPECT_EQ(boxOnSpin(c.text, c.range, -1), c.down) << c.text.toStdString();
    }
    // boxOnFocus fills an empty box with "1" and leaves other text as it is.
    EXPECT_EQ(boxOnFocus(""), "1");
    EXPECT_EQ(boxOnFocus("7"), "7");
}

} // namespace
