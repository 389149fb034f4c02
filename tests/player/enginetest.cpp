// The frame loop, the hold codes, speeds, loops, backgrounds, pause and stop.
#include "tests/player/playertestutil.h"

#include <gtest/gtest.h>

using namespace playertest;

namespace {

const char* kPic = "ab|cd"; // 2 x 2
// kPic placed at (1, 1) on a 4 x 4 sign; every hold step must show this screen unchanged.
const char* kAt11 = "....|.ab.|.cd.|....";

// The functions of one frame, the number of steps they must give, and the interval each step must
// last.
struct HoldCase {
    const char* functions;
    int steps;
    int interval;
};

class HoldCodes : public ::testing::TestWithParam<HoldCase> {};

TEST_P(HoldCodes, HoldTheFrameForTheirTime) {
    const HoldCase c = GetParam();
    Player p(4, 4);
    ASSERT_TRUE(p.playFrames({{kPic, 1, 1, QByteArray(c.functions)}}));
    ASSERT_EQ(int(p.sink.steps.size()), c.steps);
    for (const Step& s : p.sink.steps) {
        EXPECT_EQ(s.interval, c.interval);
        EXPECT_EQ(s.screen, kAt11);
    }
    // Steps follow one another without gaps: the whole message took steps x interval.
    EXPECT_EQ(p.clock.nowMs(), std::int64_t(c.steps) * c.interval);
}

// "A" alone and "A0" hold 500 ms, "A1500" gives 999 ms, "I250" 250 ms. "s" is one 1000 ms step and
// "s3" three of them; "m2" is 120 one-second steps. An empty string, a lone digit or a blank each
// hold 1000 ms.
INSTANTIATE_TEST_SUITE_P(Engine, HoldCodes,
                         ::testing::Values(HoldCase{"A", 1, 500}, HoldCase{"A1500", 1, 999},
                                           HoldCase{"A0", 1, 500}, HoldCase{"I250", 1, 250},
                                           HoldCase{"s", 1, 1000}, HoldCase{"s3", 3, 1000},
                                           HoldCase{"m2", 120, 1000}, HoldCase{"", 1, 1000},
                                           HoldCase{"7", 1, 1000}, HoldCase{" ", 1, 1000}));

TEST(Engine, CodesRunLeftToRightWithinTenPositions) {
    Player p(4, 4);
    // "A100", "s" without digits, a blank and a digit after no code (1000 ms holds), "A7".
    ASSERT_TRUE(p.playFrames({{kPic, 1, 1, "A100s 7A7"}}));
    EXPECT_EQ(p.intervals(), (std::vector<int>{100, 1000, 1000, 1000, 7}));
    // Ten codes fill the string; the next byte of the record is the speed letter.
    Player q(4, 4);
    ASSERT_TRUE(q.playFrames({{kPic, 1, 1, "AAAAAAAAAA"}}));
    EXPECT_EQ(q.sink.steps.size(), 10u);
}

TEST(Engine, SpeedLettersGiveStepTimes) {
    // A to E give 44, 32, 24, 16 and 8 ms. An unknown letter or a zero byte gets 24 ms, the same
    // as 'C'.
    const std::pair<char, int> cases[] = {{'A', 44}, {'B', 32}, {'C', 24}, {'D', 16},
                                          {'E', 8},  {'Z', 24}, {'\0', 24}};
    for (auto [speed, ms] : cases) {
        Player p(8, 2);
        FrameSpec f{kPic, 0, 0, "W"};
        f.speed = speed;
        ASSERT_TRUE(p.playFrames({f}));
        ASSERT_FALSE(p.sink.steps.empty());
        EXPECT_EQ(p.sink.steps.front().interval, ms) << speed;
    }
    // Travel frames run 20 ms faster, never below 1 ms.
    const std::pair<char, int> travel[] = {{'A', 24}, {'C', 4}, {'D', 1}, {'E', 1}};
    for (auto [speed, ms] : travel) {
        Player p(8, 2);
        FrameSpec f{kPic, 0, 0, "0"};
        f.speed = speed;
        ASSERT_TRUE(p.playFrames({f}));
        EXPECT_EQ(p.sink.steps.front().interval, ms) << speed;
    }
}

TEST(Engine, LoopPlaysItsFramesCountTimesThenGoesOn) {
    Player p(4, 4);
    std::vector<FrameSpec> frames = {
        {"a", 0, 0, "A1"}, {"b", 0, 0, "A1"}, {"c", 0, 0, "A1"}, {"d", 0, 0, "A1"}};
    for (int i = 0; i < 3; ++i)
        frames[i].loopCount = 3;
    // Frames 1 to 3 carry a loop count of 3 and the third goes back to target 1, the first frame,
    // so "abc" plays three times before "d".
    frames[2].gotoTarget = 1;
    ASSERT_TRUE(p.playFrames(frames));
    std::string shown;
    for (const Step& s : p.sink.steps)
        shown += s.screen[0];
    EXPECT_EQ(shown, "abcabcabcd");
    // Page text and percent follow the frame's place among the four: 1/4 at 25, up to 4/4 at 100.
    EXPECT_EQ(p.sink.pages.front(), QStringLiteral("1/4"));
    EXPECT_EQ(p.sink.pages.back(), QStringLiteral("4/4"));
    EXPECT_EQ(p.sink.percents.back(), 100);
    EXPECT_EQ(p.sink.percents.front(), 25);
}

TEST(Engine, BackgroundFrameShowsThroughBlackOfLaterFrames) {
    Player p(3, 1);
    // Frame 1 is a background (its own number), frames 2 and 3 use it, frame 4 ends it.
    ASSERT_TRUE(p.playFrames({{"aab", 0, 0, "A1", 'C', 0, 1},
                              {".c", 1, 0, "A1", 'C', 0, 1},
                              {"d..", 0, 0, "A1", 'C', 0, 1},
                              {"d..", 0, 0, "A1", 'C', 0, 0}}));
    ASSERT_EQ(p.sink.steps.size(), 4u);
    EXPECT_EQ(p.sink.steps[0].screen, "aab"); // no background under itself
    // Frame 2's unlit cell at column 1 lets the background's 'a' through, and its 'c' covers the
    // 'b'.
    EXPECT_EQ(p.sink.steps[1].screen, "aac");
    // "d.." over the background "aab" shows "dab"; in step 4 the frame with background 0 shows on
    // its own.
    EXPECT_EQ(p.sink.steps[2].screen, "dab");
    EXPECT_EQ(p.sink.steps[3].screen, "d..");
}

TEST(Engine, FrameBeyondTheScreenEndsTheMessage) {
    Player p(8, 2);
    FrameSpec off{kPic, 500, 0, "A1"};
    off.forceW = 13; // 500 + 13 = 513
    ASSERT_TRUE(p.playFrames({{kPic, 0, 0, "A1"}, off, {kPic, 0, 0, "A2"}}));
    // Only the first frame's 1 ms hold is shown; the frame that runs past the screen stops the
    // message, so the third never plays.
    EXPECT_EQ(p.intervals(), std::vector<int>{1});
    Player q(8, 2);
    FrameSpec edge{kPic, 499, 0, "A1"};
    edge.forceW = 13; // 512 exactly is fine
    ASSERT_TRUE(q.playFrames({edge}));
    EXPECT_EQ(q.sink.steps.size(), 1u);
}

TEST(Engine, UnplayableFilesPlayNothing) {
    QByteArray lowerTag = anxBytes({{kPic, 0, 0, "A1"}});
    // Bytes 4 to 7 hold the file's tag, which is swapped here for a lower-case and then a wrong
    // spelling.
    lowerTag.replace(4, 4, "tavo");
    QByteArray wrongTag = lowerTag;
    wrongTag.replace(4, 4, "TAVX");
    QByteArray truncated = anxBytes({{kPic, 0, 0, "A1"}, {kPic, 0, 0, "A2"}});
    truncated.chop(3);

    Player a(4, 4);
    ASSERT_TRUE(a.playBytes(lowerTag));
    EXPECT_EQ(a.sink.steps.size(), 1u); // the tag is compared without regard to case
    Player b(4, 4);
    ASSERT_TRUE(b.playBytes(wrongTag));
    EXPECT_TRUE(b.sink.steps.empty());
    Player c(4, 4);
    ASSERT_TRUE(c.playBytes(truncated));
    // Cutting off the end of the second frame still lets the first one play its 1 ms step.
    EXPECT_EQ(c.intervals(), std::vector<int>{1});
    Player d(4, 4);
    ASSERT_TRUE(d.playBytes(anxBytes({{kPic, 0, 0, "A1"}}), QStringLiteral("T.TX2")));
    EXPECT_TRUE(d.sink.steps.empty()); // neither ".TXT" nor ".ANX"
    Player e(4, 4);
    // With no file at all, the done callback still runs.
    e.engine.play(e.dir.filePath(QStringLiteral("MISSING.ANX")), [&] { e.done = true; });
    e.clock.runUntilIdle();
    EXPECT_TRUE(e.done);
}

TEST(Engine, FileKindFollowsTheUpperCaseName) {
    EXPECT_EQ(player::fileKindOf(QStringLiteral("run.txt")), player::FileKind::SignText);
    EXPECT_EQ(player::fileKindOf(QStringLiteral("RUN.ANX")), player::FileKind::Anx);
    // A name that holds ".txt" counts as sign text even when it ends in ".anx".
    EXPECT_EQ(player::fileKindOf(QStringLiteral("a.txt.anx")), player::FileKind::SignText);
    EXPECT_EQ(player::fileKindOf(QStringLiteral("RUN.TX2")), player::FileKind::None);
    // Folders on the way say nothing of the file.
    EXPECT_EQ(player::fileKindOf(QStringLiteral("/home/u/notes.txt.d/RUN.ANX")),
              player::FileKind::Anx);
    EXPECT_EQ(player::fileKindOf(QStringLiteral("/m/a.anx.d/b.bmp")), player::FileKind::None);
    // Backslashes also split off folders, so ".txt" in the folder part is ignored.
    EXPECT_EQ(player::fileKindOf(QStringLiteral("c:\\x.txt\\run.anx")), player::FileKind::Anx);
}

TEST(Engine, PauseFreezesAtTheEndOfTheStepAndResumes) {
    Player p(4, 4);
    const QString path = p.write(anxBytes({{kPic, 1, 1, "s5"}}), QStringLiteral("P.ANX"));
    p.engine.play(path, [&] { p.done = true; });
    // At 1500 ms the second of the five 1000 ms steps is running; pausing lets it finish at 2000
    // and then waits.
    p.clock.advance(1500);
    p.engine.setPaused(true);
    p.clock.advance(20000);
    EXPECT_EQ(p.sink.steps.size(), 2u); // the second 1-second step ended and froze
    EXPECT_FALSE(p.done);
    p.engine.setPaused(false);
    p.clock.runUntilIdle();
    EXPECT_TRUE(p.done);
    ASSERT_EQ(p.sink.steps.size(), 5u);
    // Resumed at 1500 + 20000 = 21500, the third step starts then, and the paused time is not made
    // up.
    EXPECT_EQ(p.sink.steps[2].start, 21500); // resumed from the pause, no steps made up
}

TEST(Engine, StopEndsWithinOneStepAndIsFinal) {
    Player p(64, 8);
    const QString path =
        p.write(anxBytes({{"abc|def", 0, 0, "L"}, {kPic, 0, 0, "s9"}}), QStringLiteral("S.ANX"));
    p.engine.play(path, [&] { p.done = true; });
    p.clock.advance(100);
    const std::size_t shown = p.sink.steps.size();
    p.engine.requestStop();
    p.clock.runUntilIdle();
    EXPECT_TRUE(p.done);
    EXPECT_EQ(p.sink.steps.size(), shown);
    // The stop takes effect within one 24 ms step of the request at 100 ms, and no step is shown
    // after it.
    EXPECT_LE(p.clock.nowMs(), 100 + 24);
    EXPECT_TRUE(p.engine.stopRequested());
}

TEST(Engine, StopWhilePausedEndsThePlaying) {
    Player p(4, 4);
    p.engine.play(p.write(anxBytes({{kPic, 0, 0, "s5"}}), QStringLiteral("Q.ANX")),
                  [&] { p.done = true; });
    // Paused right after play, only the first step is shown; a stop during the pause still calls
    // done.
    p.engine.setPaused(true);
    p.clock.advance(5000);
    p.engine.requestStop();
    p.clock.runUntilIdle();
    EXPECT_TRUE(p.done);
    EXPECT_EQ(p.sink.steps.size(), 1u);
}

// Two players built the same way draw the same sparkle, screen by screen, because both use the
// same seeded random source.
TEST(Engine, SparkleIsTheSameForTheSameSeed) {
    std::vector<std::string> runs[2];
    for (auto& run : runs) {
        Player p(8, 2);
        ASSERT_TRUE(p.playFrames({{"abcdefgh|ijklmnop", 0, 0, "K"}}));
        for (const Step& s : p.sink.steps)
            run.push_back(s.screen);
    }
    EXPECT_EQ(runs[0], runs[1]);
}

} // namespace
