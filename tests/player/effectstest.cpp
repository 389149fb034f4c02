// Motion of the ANX function codes on small signs, against screens drawn by hand.
#include "tests/player/playertestutil.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace playertest;

namespace {

// One table row: the sign's size sw x sh, the picture as rows joined by '|', its top-left place x,
// y, the function codes of its single frame, the exact number of presented steps, and the screens
// to check at chosen steps.
struct EffectCase {
    const char* name;
    int sw, sh;
    const char* picture;
    int x, y;
    const char* functions;
    std::size_t steps;
    std::vector<std::pair<int, std::string>> screens; // step index (-1 = last) and screen
};

// "abcd|efgh" at (2, 1) on an 8 x 6 sign.
const std::string kBlank = "........|........|........|........|........|........";
// A screen string has one part per sign row joined by '|', with '.' for an unlit cell, in the same
// layout as the picture strings.
const std::string kFull = "........|..abcd..|..efgh..|........|........|........";
// Builds an 8 x 6 screen where only rows 1 and 2 are given and the rest are unlit; for example
// at("......ab", "......ef") is the first TravelLeftOn step, with the picture's two left columns
// entering at the right edge.
std::string at(const char* row1, const char* row2) {
    return std::string("........|") + row1 + "|" + row2 + "|........|........|........";
}

// Each EffectCase below runs ShowTheHandDrawnScreens once.
class Effects : public ::testing::TestWithParam<EffectCase> {};

TEST_P(Effects, ShowTheHandDrawnScreens) {
    const EffectCase c = GetParam();
    Player p(c.sw, c.sh);
    // ASSERT so that a frame that cannot be played ends the case before any step is indexed.
    ASSERT_TRUE(p.playFrames({{c.picture, c.x, c.y, c.functions}}));
    // The exact count is checked first, which keeps every index in screens in range.
    ASSERT_EQ(p.sink.steps.size(), c.steps);
    for (const auto& [index, screen] : c.screens) {
        // -1 stands for the last step; with 4 steps it is index 3. Every case expects at least one
        // step, so size() - 1 cannot wrap.
        const std::size_t i = index < 0 ? p.sink.steps.size() - 1 : std::size_t(index);
        EXPECT_EQ(p.sink.steps[i].screen, screen) << "step " << i;
    }
}

// For the travel, scroll and wipe pairs, the upper-case code brings the picture on and the
// lower-case one takes it off. The closing lambda names each test after its case, for example
// Anx/Effects.ShowTheHandDrawnScreens/TravelLeftOn.
INSTANTIATE_TEST_SUITE_P(
    Anx, Effects,
    ::testing::Values(
        EffectCase{"TravelLeftOn",
                   8,
                   6,
                   "abcd|efgh",
                   2,
                   1,
                   "L",
                   4,
                   {{0, kBlank}, {1, at("......ab", "......ef")}, {-1, kFull}}},
        EffectCase{"TravelLeftOff",
                   8,
                   6,
                   "abcd|efgh",
                   2,
                   1,
                   "l",
                   4,
                   {{0, kFull},
                    {1, at("abcd....", "efgh....")},
                    {2, at("cd......", "gh......")},
                    {-1, kBlank}}},
        EffectCase{"TravelRightOn",
                   8,
                   6,
                   "abcd|efgh",
                   2,
                   1,
                   "R",
                   4,
                   {{0, kBlank},
                    {1, at("cd......", "gh......")},
                    {2, at("abcd....", "efgh....")},
                    {-1, kFull}}},
        EffectCase{"TravelRightOff",
                   8,
                   6,
                   "abcd|efgh",
                   2,
                   1,
                   "r",
                   4,
                   {{0, kFull},
                    {1, at("....abcd", "....efgh")},
                    {2, at("......ab", "......ef")},
                    {-1, kBlank}}},
        EffectCase{"ScrollUpOn",
                   3,
                   6,
                   "a|b|c",
                   1,
                   1,
                   "U",
                   3,
                   {{0, "...|...|...|...|...|..."},
                    {1, "...|...|...|...|.a.|.b."},
                    {-1, "...|...|.a.|.b.|.c.|..."}}},
        EffectCase{"ScrollUpOff",
                   3,
                   6,
                   "a|b|c",
                   1,
                   1,
                   "u",
                   3,
                   {{0, "...|.a.|.b.|.c.|...|..."},
                    {1, ".b.|.c.|...|...|...|..."},
                    {-1, "...|...|...|...|...|..."}}},
        EffectCase{"ScrollDownOn",
                   3,
                   6,
                   "a|b|c",
                   1,
                   1,
                   "D",
                   3,
                   {{0, "...|...|...|...|...|..."},
                    {1, ".b.|.c.|...|...|...|..."},
                    {-1, "...|.a.|.b.|.c.|...|..."}}},
        EffectCase{"ScrollDownOff",
                   3,
                   6,
                   "a|b|c",
                   1,
                   1,
                   "d",
                   3,
                   {{0, "...|.a.|.b.|.c.|...|..."},
                    {1, "...|...|...|.a.|.b.|.c."},
                    {-1, "...|...|...|...|...|.a."}}},
        EffectCase{"WipeRightOn",
                   8,
                   6,
                   "abcd|efgh",
                   2,
                   1,
                   "W",
                   2,
                   {{0, at("..ab....", "..ef....")}, {-1, kFull}}},
        EffectCase{"WipeRightOff",
                   8,
                   6,
                   "abcd|efgh",
                   2,
                   1,
                   "w",
                   3,
                   {{0, kFull}, {1, at("....cd..", "....gh..")}, {-1, kBlank}}},
        EffectCase{"WipeLeftOn",
                   8,
                   6,
                   "abcd|efgh",
                   2,
                   1,
                   "P",
                   2,
                   {{0, at("....cd..", "....gh..")}, {-1, kFull}}},
        EffectCase{"WipeLeftOff",
                   8,
                   6,
                   "abcd|efgh",
                   2,
                   1,
                   "p",
                   3,
                   {{0, kFull}, {1, at("..ab....", "..ef....")}, {-1, kBlank}}},
        EffectCase{
            "WipeTwoOn", 8, 1, "abcdefgh", 0, 0, "H", 2, {{0, "ab..ef.."}, {-1, "abcdefgh"}}},
        EffectCase{"WipeTwoOff",
                   8,
                   1,
                   "abcdefgh",
                   0,
                   0,
                   "h",
                   4,
                   {{0, "abcdefgh"}, {1, "abcd..gh"}, {2, "ab......"}, {-1, "........"}}},
        EffectCase{"Blink",
                   8,
                   6,
                   "abcd|efgh",
                   2,
                   1,
                   "B",
                   10,
                   {{0, kBlank}, {1, kFull}, {8, kBlank}, {-1, kFull}}},
        EffectCase{"PeelLeftOnWide",
                   8,
                   6,
                   "abcd|efgh",
                   2,
                   1,
                   "E",
                   4,
                   {{0, kBlank},
                    {1, at("....##..", "....#h..")},
                    {2, at("..##cd..", "..#fgh..")},
                    {-1, kFull}}},
        EffectCase{"PeelRightOnWide",
                   8,
                   6,
                   "abcd|efgh",
                   2,
                   1,
                   "e",
                   4,
                   {{1, at("..##....", "..e#....")}, {2, at("..ab##..", "..efg#..")}, {-1, kFull}}},
        EffectCase{"PeelSquare",
                   4,
                   4,
                   "abcd|efgh|ijkl|mnop",
                   0,
                   0,
                   "E",
                   5,
                   {{1, "....|....|..##|..#p"},
                    {2, "####|###h|##kl|#nop"},
                    {3, "##cd|#fgh|ijkl|mnop"},
                    {-1, "abcd|efgh|ijkl|mnop"}}},
        // Narrower than high (b = W): rows from b on never get white.
        EffectCase{"PeelNarrow",
                   2,
                   4,
                   "ab|cd|ef|gh",
                   0,
                   0,
                   "E",
                   3,
                   {{1, "##|#d|ef|gh"}, {-1, "ab|cd|ef|gh"}}},
        EffectCase{"PileUp",
                   3,
                   10,
                   "a|b|c|d|e|f|g|h",
                   1,
                   0,
                   "N",
                   12,
                   {{0, "...|...|...|...|...|...|...|...|...|..."},
                    {4, ".e.|.f.|.g.|.h.|...|...|...|...|...|..."},
                    {8, "...|...|.c.|.d.|.e.|.f.|.g.|.h.|...|..."},
                    {-1, ".a.|.b.|.c.|.d.|.e.|.f.|.g.|.h.|...|..."}}},
        // Style 2 leaves the band's top row as a trail above it.
        EffectCase{"FlyUp",
                   3,
                   10,
                   "a|b|c|d|e|f|g|h",
                   1,
                   0,
                   "G",
                   12,
                   {{8, ".c.|.c.|.c.|.d.|.e.|.f.|.g.|.h.|...|..."},
                    {-1, ".a.|.b.|.c.|.d.|.e.|.f.|.g.|.h.|...|..."}}},
        EffectCase{"PileDown",
                   3,
                   8,
                   "a|b|c|d|e|f",
                   1,
                   0,
                   "n",
                   10,
                   {{0, ".a.|.b.|.c.|.d.|.e.|.f.|...|..."},
                    {2, "...|.a.|.b.|.c.|.d.|.e.|.f.|..."},
                    {-1, "...|...|...|...|...|...|...|..."}}},
        EffectCase{
            "FallDown",
            3,
            8,
            "a|b|c|d|e|f",
            1,
            1,
            "g",
            9,
            {{0, "...|.a.|.b.|.c.|.d.|.e.|.f.|..."}, {-1, "...|.a.|.a.|.a.|.a.|.a.|.a.|.a."}}},
        EffectCase{"TravelFrame",
                   4,
                   1,
                   "abc",
                   1,
                   0,
                   "0",
                   7,
                   {{0, "...."}, {2, "...a"}, {3, "..ab"}, {4, ".abc"}, {-1, ".c.."}}},
        // Travel <- On with SW - X odd stops one column right of X; the hold puts it at X.
        EffectCase{"TravelLeftOnOdd",
                   5,
                   1,
                   "ab",
                   0,
                   0,
                   "LA",
                   4,
                   {{1, "...ab"}, {2, ".ab.."}, {-1, "ab..."}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Effects, StepTimesOfBlinkAndBands) {
    Player p(8, 6);
    ASSERT_TRUE(p.playFrames({{"abcd|efgh", 2, 1, "B"}}));
    // Blink gives five 400/600 ms pairs, ten steps in all.
    EXPECT_EQ(p.intervals(), (std::vector<int>{400, 600, 400, 600, 400, 600, 400, 600, 400, 600}));
    Player q(3, 8);
    ASSERT_TRUE(q.playFrames({{"a|b|c|d|e|f", 1, 0, "n"}}));
    const std::vector<int> v = q.intervals();
    // 24 ms is also the 'C' step time in SpeedLettersGiveStepTimes, so each band step after the
    // hold takes half of it.
    EXPECT_EQ(v.front(), 24); // the opening hold at the frame's speed
    EXPECT_TRUE(std::all_of(v.begin() + 1, v.end(), [](int ms) { return ms == 12; }));
}

// Sparkle on an 8 x 2 sign: 26 steps when it comes on, 27 when it goes off.
TEST(Effects, SparkleDrawsOnlyPicturePixelsAndEndsWhole) {
    const std::string pic = "abcdefgh|ijklmnop";
    Player on(8, 2);
    ASSERT_TRUE(on.playFrames({{pic, 0, 0, "K"}}));
    ASSERT_EQ(on.sink.steps.size(), 26u);
    // Screen and picture share one layout, 8 cells, '|', 8 cells, so index i names the same cell
    // in both; a cell is either unlit or shows the picture's own letter there.
    for (const Step& s : on.sink.steps)
        for (std::size_t i = 0; i < s.screen.size(); ++i)
            EXPECT_TRUE(s.screen[i] == '.' || s.screen[i] == pic[i]) << s.screen;
    EXPECT_EQ(on.sink.steps.back().screen, pic);
    // More pixels are lit as the steps go on.
    auto lit = [](const std::string& s) {
        // Counts lit cells, leaving out unlit cells and the row separator.
        return std::count_if(s.begin(), s.end(), [](char c) { return c != '.' && c != '|'; });
    };
    // Step 24 is the second to last of the 26.
    EXPECT_LT(lit(on.sink.steps[0].screen), lit(on.sink.steps[24].screen));

    Player off(8, 2);
    ASSERT_TRUE(off.playFrames({{pic, 0, 0, "k"}}));
    ASSERT_EQ(off.sink.steps.size(), 27u);
    // Going off starts from the whole picture and ends with both rows unlit.
    EXPECT_EQ(off.sink.steps.front().screen, pic);
    EXPECT_EQ(off.sink.steps.back().screen, "........|........");
}

// Column c holds the letter 'a' + c % 26, so column 26 shows 'a' again; for example rampPicture(3,
// 2) is "abc|abc".
std::string rampPicture(int w, int h) {
    // Distinct letters per column so that sampling shows which columns were taken.
    std::string s;
    for (int r = 0; r < h; ++r) {
        if (r)
            s += '|';
        for (int c = 0; c < w; ++c)
            s += char('a' + c % 26);
    }
    return s;
}

TEST(Effects, LeakLandsTheNarrowCopyThenWidens) {
    // 12 x 6: one band; the narrow copy takes every column (q = 1) from the middle on.
    const std::string pic = rampPicture(12, 6);
    Player p(12, 6);
    ASSERT_TRUE(p.playFrames({{pic, 0, 0, "F"}}));
    ASSERT_EQ(p.sink.steps.size(), 9u); // 7 falling steps, 1 widening step, the hold
    EXPECT_EQ(p.sink.steps[0].screen,
              "............|............|............|............|............|............");
    // At the last falling step the top row's right half holds picture columns 0 to 5, and that
    // step lasts 12 ms.
    EXPECT_EQ(p.sink.steps[6].screen.substr(0, 12), "......abcdef");
    EXPECT_EQ(p.sink.steps[6].interval, 12);
    EXPECT_EQ(p.sink.steps.back().screen, pic);
}

// A picture one column narrower than 12 x 6, or one row lower, gives no step at all for either
// code, while playFrames still succeeds.
TEST(Effects, LeakAndSinkNeedRoom) {
    for (const char* code : {"F", "f"}) {
        Player narrow(16, 8);
        ASSERT_TRUE(narrow.playFrames({{rampPicture(10, 6), 0, 0, code}}));
        EXPECT_TRUE(narrow.sink.steps.empty()) << code;
        Player low(16, 8);
        ASSERT_TRUE(low.playFrames({{rampPicture(12, 5), 0, 0, code}}));
        EXPECT_TRUE(low.sink.steps.empty()) << code;
    }
}

TEST(Effects, SinkNarrowsBandsThenDropsThem) {
    // 36 x 12: the bottom band narrows to 24 and 12, the top band to 24 (above 18); then the
    // bottom band falls out from six rows above its place.
    const std::string pic = rampPicture(36, 12);
    Player p(36, 12);
    ASSERT_TRUE(p.playFrames({{pic, 0, 0, "f"}}));
    ASSERT_EQ(p.sink.steps.size(), 17u);
    EXPECT_EQ(p.sink.steps[0].screen, pic);
    // Width 12 of a 36-column row: columns 18 +- k take picture columns 18 +- 3k.
    const std::string row = p.sink.steps[2].screen.substr(6 * 37, 36);
    std::string want(36, '.');
    // For k = 5, column 23 takes picture column 33, letter 'a' + 7 = 'h', and column 13 takes
    // column 3, 'd'; k = 0 writes column 18 twice with the same letter. Every other column of the
    // row stays unlit.
    for (int k = 0; k < 6; ++k) {
        want[18 + k] = char('a' + (18 + 3 * k) % 26);
        want[18 - k] = char('a' + (18 - 3 * k) % 26);
    }
    EXPECT_EQ(row, want);
    // The top band stays on the sign, narrowed.
    EXPECT_EQ(p.sink.steps.back().screen.substr(0, 36), want);
}

} // namespace
