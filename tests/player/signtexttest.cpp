// Sign text pages and the time, date and temperature fields, drawn with the real PTN fonts.
#include "tests/player/playertestutil.h"

#include <gtest/gtest.h>

using namespace playertest;

namespace {

// The plane that drawing text with pen at (x, y) onto a black plane gives.
std::vector<std::uint8_t> drawn(int sw, int sh, int x, int y, const fonts::PtnPen& pen,
                                const QByteArray& text) {
    // These are the same fonts the test Player loads, so the expected plane uses the glyphs the
    // engine draws with.
    fonts::PtnFontSet set;
    EXPECT_TRUE(fonts::LoadPtnFonts(set, fontFolder(), fonts::PtnLoadMode::Player).ok);
    std::vector<std::uint8_t> plane(player::kPlaneSize, 0);
    // Row stride is the full plane width, the same layout as Step::raw, so the two compare byte
    // for byte.
    fonts::BytePlaneSink sink(plane.data(), player::kPlaneWidth, player::kPlaneHeight,
                              player::kPlaneWidth);
    fonts::DrawPtnString(sink, sw, sh, x, y, set, pen, text);
    return plane;
}

fonts::PtnPen penOf(int font) {
    fonts::PtnPen pen;
    pen.font = font;
    return pen;
}

// Gives a picture of zeros; for example, (2, 2) gives "..|..".
std::string blankRows(int w, int h) {
    std::string s;
    for (int r = 0; r < h; ++r) {
        if (r)
            s += '|';
        s.append(std::size_t(w), '.');
    }
    return s;
}

TEST(TextFields, ShowTimeChoosesTheLargestFontThatFits) {
    // 12:00 at noon in "h:mm": five characters on a 16-row frame at Y = 0.
    struct Case {
        int w;
        int font, x, y;
    } cases[] = {{40, 4, 0, 0}, {39, 0, 4, 4}, {60, 5, 2, 0}};
    for (const Case& c : cases) {
        Player p(64, 16);
        ASSERT_TRUE(p.playFrames({{blankRows(c.w, 16), 0, 0, "T"}}));
        // Only the first step's plane is compared; the step count and the 1000 spacing check that
        // the field keeps being presented.
        ASSERT_EQ(p.sink.steps.size(), 6u);
        EXPECT_EQ(p.intervals(), std::vector<int>(6, 1000));
        EXPECT_EQ(p.sink.steps[0].raw, drawn(64, 16, c.x, c.y, penOf(c.font), "12:00"))
            << "width " << c.w;
    }
}

TEST(TextFields, ShowDateUsesTheDateFormat) {
    Player p(64, 8);
    // Both codes carry the "!V40" suffix, so the date comes out in the given format, starting at x
    // 2.
    p.engine.setFormatCodes(QStringLiteral("YYYY-MM-DD!V40"), QStringLiteral("h:mm!12!AM!V40"));
    ASSERT_TRUE(p.playFrames({{blankRows(64, 8), 0, 0, "Z"}}));
    EXPECT_EQ(p.sink.steps[0].raw, drawn(64, 8, 2, 0, penOf(0), "2026-01-01"));
    // A code without the version mark brings back both defaults: "M-D-YY" gives 1-1-26.
    Player q(64, 8);
    q.engine.setFormatCodes(QStringLiteral("YYYY-MM-DD"), QStringLiteral("h:mm!12!AM!V40"));
    ASSERT_TRUE(q.playFrames({{blankRows(64, 8), 0, 0, "Z"}}));
    EXPECT_EQ(q.sink.steps[0].raw, drawn(64, 8, 14, 0, penOf(0), "1-1-26"));
}

TEST(TextFields, TemperatureTextAndFont) {
    // The expected strings show a reading of 0 in Celsius and 32 in Fahrenheit. The first argument
    // changes only the suffix, down to a bare "F" for 8.
    EXPECT_EQ(player::temperatureText(0, false), QByteArray("0\xB2"
                                                            "C"));
    EXPECT_EQ(player::temperatureText(5, true), QByteArray("32\xB2"
                                                           "F"));
    EXPECT_EQ(player::temperatureText(3, false), QByteArray("0\xB0"));
    EXPECT_EQ(player::temperatureText(3, true), QByteArray("32\xB1"));
    EXPECT_EQ(player::temperatureText(8, true), QByteArray("32F"));

    Player small(64, 16);
    // On a 20 x 16 frame, the lower-case "c" code draws the Fahrenheit text in font 0 at y 4. The
    // upper-case "C" code on a 40 x 32 frame at x 4 draws the Celsius form in font 3 at (12, 8).
    ASSERT_TRUE(small.playFrames({{blankRows(20, 16), 0, 0, "c"}}));
    EXPECT_EQ(small.sink.steps[0].raw, drawn(64, 16, 0, 4, penOf(0),
                                             "32\xB2"
                                             "F"));
    Player big(64, 32);
    ASSERT_TRUE(big.playFrames({{blankRows(40, 32), 4, 0, "C"}}));
    EXPECT_EQ(big.sink.steps[0].raw, drawn(64, 32, 12, 8, penOf(3), "0\xB0"));
}

TEST(TextFields, MissingFontSkipsTheCodeAndReportsIt) {
    Player p(8, 8);
    QTemporaryDir empty;
    // The empty temporary folder holds no PTN files, so loading the fonts fails.
    p.engine.setFontFolder(empty.path());
    // Only the code that needs a font is dropped: "A5" still gives its single step of 5.
    ASSERT_TRUE(p.playFrames({{"ab", 0, 0, "TA5"}}));
    EXPECT_EQ(p.intervals(), std::vector<int>{5});
    ASSERT_EQ(p.sink.errors.size(), 1u);
    EXPECT_EQ(p.sink.errors[0], QStringLiteral("CUR0507.PTN file not found"));

    Player t(8, 8);
    t.engine.setFontFolder(empty.path());
    // With no fonts, the page presents no step at all but still ends, and it reports one error.
    ASSERT_TRUE(t.playBytes("@@{P,N=01,M=ZOR}{W}{K,00000001}{E}", QStringLiteral("RUN.TXT")));
    EXPECT_TRUE(t.sink.steps.empty());
    EXPECT_EQ(t.sink.errors.size(), 1u);
}

// This header has a longer run of '@' and ends with CR LF, unlike the short header used elsewhere.
const QByteArray kHeader = "@@@@@@@@@@@@@@@@@@@@@@{P,N=01,M=ZOR}\r\n";

TEST(SignText, PagePlaysTextActionAndHold) {
    Player p(8, 16);
    // The expected plane draws A with the default pen and B with pen.text 0x1C, so "^C" with the
    // character after it changes the text colour and is not printed.
    const QByteArray text = kHeader + "{W}\r\n{T,X=000,Y=000,A^CGB}\r\n{A,06,000,008,5}\r\n"
                                      "{K,00000000}\r\n{E}\r\n";
    ASSERT_TRUE(p.playBytes(text, QStringLiteral("RUN.TXT")));
    // Page start, four wipe steps at speed 5, a zero hold drawn twice 1 ms apart.
    EXPECT_EQ(p.intervals(), (std::vector<int>{1, 6, 6, 6, 6, 1, 1}));
    // The action shows only its rows.
    EXPECT_EQ(p.sink.steps[1].firstRow, 0);
    // Rows 0 to 7 match the action's 000 and 008 arguments, while the page-start step covers all
    // 16 rows.
    EXPECT_EQ(p.sink.steps[1].rowCount, 8);
    EXPECT_EQ(p.sink.steps[0].rowCount, 16);
    // The progress ends at the file's end, its last line end included.
    ASSERT_FALSE(p.sink.percents.empty());
    EXPECT_EQ(p.sink.percents.back(), 100);

    fonts::PtnFontSet set;
    ASSERT_TRUE(fonts::LoadPtnFonts(set, fontFolder(), fonts::PtnLoadMode::Player).ok);
    std::vector<std::uint8_t> want(player::kPlaneSize, 0);
    fonts::BytePlaneSink sink(want.data(), player::kPlaneWidth, player::kPlaneHeight,
                              player::kPlaneWidth);
    fonts::PtnPen pen;
    // DrawPtnString returns the next x, which is dereferenced here, so B starts right after A.
    const int x = *fonts::DrawPtnString(sink, 8, 16, 0, 0, set, pen, "A");
    pen.text = 0x1C;
    fonts::DrawPtnString(sink, 8, 16, x, 0, set, pen, "B");
    EXPECT_EQ(p.sink.steps.back().raw, want);
    // The first wipe step copied only columns 0 and 1.
    std::vector<std::uint8_t> firstWipe(player::kPlaneSize, 0);
    // Only rows 0 to 7 and columns 0 to 1 come from the final plane; everything else stays black.
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 2; ++c)
            firstWipe[r * player::kPlaneWidth + c] = want[r * player::kPlaneWidth + c];
    EXPECT_EQ(p.sink.steps[1].raw, firstWipe);
}

TEST(SignText, MalformedOrUnknownCommandsEndThePlaying) {
    struct Case {
        const char* body;
        std::vector<int> intervals;
    } cases[] = {
        {"{W}{T,X=0A0,Y=000,AB}{K,00000001}{E}", {1}}, // X not three digits
        {"{W}{A,12,000,008,1}{K,00000001}{E}", {1}},   // no such function
        {"{W}{K,00000001}", {1, 1000, 1000}},          // no {E}: ends at the end
        {"{W}{E}{K,00000001}", {1}},                   // {E} ends it
    };
    for (const Case& c : cases) {
        Player p(8, 8);
        // Every body still completes playing. The intervals show how far each one got; for
        // example, an {E} before the hold leaves only the page-start step.
        ASSERT_TRUE(p.playBytes(kHeader + c.body, QStringLiteral("RUN.TXT")));
        EXPECT_EQ(p.intervals(), c.intervals) << c.body;
    }
    Player wrong(8, 8);
    // The page header with M=ZOX instead of M=ZOR presents nothing, yet play still completes.
    ASSERT_TRUE(wrong.playBytes("@@{P,N=01,M=ZOX}{W}{K,00000001}{E}", QStringLiteral("RUN.TXT")));
    EXPECT_TRUE(wrong.sink.steps.empty());
}

TEST(SignText, HoldRedrawsTheTimeField) {
    Player p(64, 8);
    // The clock starts one second before the minute rolls over. With the 12-hour format, 13:05:59
    // shows as 1:05:59, and after the one-unit hold it shows as 1:06:00.
    p.clock.setLocalDateTime(QDateTime(QDate(2026, 1, 1), QTime(13, 5, 59)));
    p.engine.setFormatCodes(QStringLiteral("M-D-YY!V40"), QStringLiteral("h:mm:ss!12!AM!V40"));
    ASSERT_TRUE(
        p.playBytes(kHeader + "{W}{T,X=000,Y=000,^T2}{K,00000001}{E}", QStringLiteral("RUN.TXT")));
    ASSERT_EQ(p.sink.steps.size(), 3u);
    EXPECT_EQ(p.sink.steps[1].raw, drawn(64, 8, 0, 0, penOf(0), "1:05:59"));
    EXPECT_EQ(p.sink.steps[2].raw, drawn(64, 8, 0, 0, penOf(0), "1:06:00"));
}

TEST(SignText, ActionFunctionsEndWithTheirRowsShown) {
    // Every function leaves the rows of the text layer on the screen at its last step.
    for (int f = 0; f <= 9; ++f) {
        Player p(16, 8);
        // Function numbers 0 to 9 are spliced into the action as 00 to 09.
        const QByteArray body =
            "{W}{T,X=000,Y=000,AB}{A,0" + QByteArray::number(f) + ",000,008,5}{E}";
        ASSERT_TRUE(p.playBytes(kHeader + body, QStringLiteral("RUN.TXT")));
        ASSERT_GE(p.sink.steps.size(), 2u) << f;
        // Only the last step is compared, so the steps before it may differ from one function to
        // the next.
        EXPECT_EQ(p.sink.steps.back().raw, drawn(16, 8, 0, 0, penOf(0), "AB")) << f;
    }
}

} // namespace
