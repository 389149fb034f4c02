/*
 * Checks the settings::datetimeformat helpers. Date and time formats are stored as code strings: a
 * pattern, then "!"-separated fields, ending in the "!V40" mark. A time code carries an hour
 * system (12 or 24) and a marker case (AM or am) after its pattern. Codes can be built from style
 * indices and parsed back. For codes it does not know, the sample functions fall back to style 0,
 * while the text functions print nothing.
 */
#include "common/settings/datetimeformat.h"

#include <gtest/gtest.h>

namespace dtf = settings::datetimeformat;

TEST(DateTimeFormat, DateTextsForEveryStyle) {
    const QDate d(2002, 3, 4);
    // These are styles 0 to 7 for 4 March 2002. Styles 4 and 6 both give "02-3-4".
    const char* expected[] = {"3-4-02", "3-4-2002", "03-04-02", "03-04-2002",
                              "02-3-4", "2002-3-4", "02-3-4",   "2002-03-04"};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(dtf::dateText(i, d), expected[i]) << i;
        // Building a code from the style and then printing through that code must give the same
        // text as dateText.
        EXPECT_EQ(dtf::dateTextForCode(dtf::buildDateCode(i), d), expected[i]) << i;
    }
    EXPECT_EQ(dtf::dateText(1, QDate(2026, 12, 31)), "12-31-2026");
    const QDateTime moment(QDate(2026, 12, 31), QTime(23, 4, 5));
    // "tt" puts the marker before the hour, and in the 12-hour system 23:04 becomes "PM 11:04".
    EXPECT_EQ(dtf::dateTimeTextForCodes("YY-MM-DD!V40", "tt h:mm!12!AM!V40", moment),
              "26-12-31 PM 11:04");
    // "Q-Q" is not a known date style, so the date sample falls back to style 0 (M-D-YY), giving
    // "12-31-26".
    EXPECT_EQ(dtf::samples("Q-Q!V40", "hh:mm:ss!24!am!V40", moment),
              std::make_pair(QString("12-31-26"), QString("23:04:05")));
}

TEST(DateTimeFormat, TimeTextsFollowHourSystemAndMarkerCase) {
    struct Case {
        const char* code;
        QTime time;
        const char* text;
    } cases[] = {
        {"hh:mm:sstt!24!am!V40", QTime(13, 5, 9), "13:05:09pm"},
        {"tt h:mm!12!AM!V40", QTime(13, 5), "PM 1:05"},
        {"h:mm!12!AM!V40", QTime(12, 30), "12:30"}, // noon is not above 12: stays am
        {"h:mmtt!12!am!V40", QTime(12, 30), "12:30am"},
        {"h:mmtt!12!am!V40", QTime(0, 30), "0:30am"},
        {"hh:mmtt!12!am!V40", QTime(23, 59), "11:59pm"},
        {"hh:mm!24!AM!V40", QTime(7, 8), "07:08"},
        {"h:mm:ss!12!am!V40", QTime(9, 0, 7), "9:00:07"},
        {"hh:mm:ss!12!am!V40", QTime(21, 0, 7), "09:00:07"},
        {"h:mm:sstt!12!AM!V40", QTime(18, 1, 2), "6:01:02PM"},
        {"tt hh:mm!24!am!V40", QTime(18, 1), "pm 18:01"},
        {"tt h:mm:ss!12!am!V40", QTime(1, 2, 3), "am 1:02:03"},
        {"tt hh:mm:ss!12!AM!V40", QTime(14, 2, 3), "PM 02:02:03"},
    };
    // For known styles the printed text and the sample must agree. The cases show that hour 0
    // stays "0", not "12", in the 12-hour system.
    for (const Case& c : cases) {
        EXPECT_EQ(dtf::timeTextForCode(c.code, c.time), c.text) << c.code;
        EXPECT_EQ(dtf::timeSample(c.code, c.time), c.text) << c.code;
    }
}

TEST(DateTimeFormat, UnknownStylesDifferBetweenSampleAndText) {
    const QDate d(2002, 3, 4);
    EXPECT_EQ(dtf::dateStyleIndex("X-Y!V40"), -1);
    EXPECT_EQ(dtf::dateSample("X-Y!V40", d), "3-4-02"); // drawn as style 0
    EXPECT_EQ(dtf::dateTextForCode("X-Y!V40", d), "");  // printed as nothing
    // The unknown time style is drawn as style 0 with the code's 12-hour system: 13:05 gives
    // "1:05".
    EXPECT_EQ(dtf::timeSample("zz!12!AM!V40", QTime(13, 5)), "1:05");
    EXPECT_EQ(dtf::timeTextForCode("zz!12!AM!V40", QTime(13, 5)), "");
    // A style without any "!" is still a style.
    EXPECT_EQ(dtf::dateStyleIndex("YYYY-M-D"), 5);
}

TEST(DateTimeFormat, CodesRoundTripThroughTheLists) {
    // 12 time styles, 2 hour systems and 2 marker cases: every built code must parse back to the
    // same three values.
    for (int style = 0; style < 12; ++style) {
        for (bool h12 : {false, true}) {
            for (bool upper : {false, true}) {
                const QString code = dtf::buildTimeCode(style, {h12, upper});
                EXPECT_TRUE(code.endsWith("!V40"));
                EXPECT_EQ(dtf::timeStyleIndex(code), style);
                const dtf::TimeOptions o = dtf::timeOptions(code);
                EXPECT_EQ(o.hour12, h12);
                EXPECT_EQ(o.upperMarker, upper);
            }
        }
    }
    // Style 0 with the 12-hour system and an upper-case marker is the default time code.
    EXPECT_EQ(dtf::buildTimeCode(0, {true, true}), dtf::kDefaultTimeCode);
    EXPECT_EQ(dtf::buildDateCode(0), dtf::kDefaultDateCode);
    // An out-of-range date style builds style 0's code.
    EXPECT_EQ(dtf::buildDateCode(99), "M-D-YY!V40");
    EXPECT_EQ(dtf::buildTimeCode(3, {false, false}), "hh:mm:ss!24!am!V40");
}

TEST(DateTimeFormat, VersionMarkRule) {
    QString d = "M-D-YY", t = "h:mm!12!AM!V40";
    // A date code without the mark makes both codes reset to the defaults, even though the time
    // code here already had the mark.
    EXPECT_TRUE(dtf::applyVersionMark(d, t));
    EXPECT_EQ(d, dtf::kDefaultDateCode);
    EXPECT_EQ(t, dtf::kDefaultTimeCode);
    d = "YY-M-D!V40";
    t = "tt h:mm!24!am!V40";
    // With the mark on the date code, the call reports false and the date code stays as it was.
    EXPECT_FALSE(dtf::applyVersionMark(d, t));
    EXPECT_EQ(d, "YY-M-D!V40");
}
