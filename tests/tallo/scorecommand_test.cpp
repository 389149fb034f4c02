// The score commands' bytes and waits on virtual time over an in-memory line.
#include "common/link/scorecommand.h"

#include <gtest/gtest.h>

namespace {

using signlink::ScoreCommand;
using signlink::ScoreCommandKind;
using signlink::ScoreCommandResult;

// Harness that ties one ScoreCommand to a virtual clock and an in-memory line. It records the
// result the command reports, the virtual time it reported it, and each gauge value with the time
// it arrived. The clock is declared before the command, so it already exists when the command is
// built from it.
struct Rig {
    platform::VirtualClock clock;
    signlink::MemoryTransport line;
    ScoreCommand command{clock};
    std::optional<ScoreCommandResult> result;
    // Stays -1 until the done callback runs, so a test can tell "never finished" apart from
    // "finished at 0 ms".
    std::int64_t doneAt = -1;
    std::vector<std::pair<std::int64_t, int>> gauge;

    Rig() {
        // Each gauge report is stored with the clock's time, so tests can check both the
        // percentages and how far apart they came.
        command.setGaugeHandler([this](int p) { gauge.emplace_back(clock.nowMs(), p); });
    }
    // Fails the test at once if the command refuses to start. Otherwise the callback stores the
    // result and the virtual time it arrived at.
    void start(ScoreCommandKind kind, const QByteArray& bytes, bool direct = false) {
        ASSERT_TRUE(command.start(kind, bytes, line, direct, [this](const ScoreCommandResult& r) {
            result = r;
            doneAt = clock.nowMs();
        }));
    }
    // Whether the line was open at virtual time t (advancing to it).
    bool openAt(std::int64_t t) {
        // Advances by the gap from now to t, so a test must ask for increasing times.
        clock.advance(t - clock.nowMs());
        return line.isOpen();
    }
};

// Clear is ten '@' followed by a fixed binary frame. Delete is text that carries the sign ID as
// two digits (7 gives N=07). Send removes CR and LF, so "{W}\r\n{E}\n" becomes "{W}{E}".
TEST(ScoreCommandBytes, ClearDeleteAndSend) {
    EXPECT_EQ(signlink::scoreClearBytes(7),
              QByteArray(10, '@') + QByteArray::fromHex("3c0100feff04000700055f3e"));
    EXPECT_EQ(signlink::scoreDeleteBytes(7), "@@@@@{P,N=07,M=ZOR}{S,DEL,*.TX2}{E}");
    EXPECT_EQ(signlink::scoreSendBytes("{W}\r\n{E}\n"), "{W}{E}");
    // 20000 'x' plus CRLF leaves 20000 bytes once the line break is removed, and the result is cut
    // to 16383 bytes.
    EXPECT_EQ(signlink::scoreSendBytes(QByteArray(20000, 'x') + "\r\n").size(), 16383);
}

// Clear and Delete share one timeline. The line opens at 0 ms, nothing is written up to 99 ms, the
// whole packet goes out at 100 ms, and the line closes and the command finishes at 200 ms. Neither
// command moves the gauge.
TEST(ScoreCommandRun, ClearOpensWaitsWritesWaitsCloses) {
    for (const auto kind : {ScoreCommandKind::Clear, ScoreCommandKind::Delete}) {
        Rig r;
        const QByteArray bytes = kind == ScoreCommandKind::Clear ? signlink::scoreClearBytes(7)
                                                                 : signlink::scoreDeleteBytes(7);
        r.start(kind, bytes);
        EXPECT_TRUE(r.openAt(0));
        EXPECT_TRUE(r.openAt(99));
        EXPECT_TRUE(r.line.written().isEmpty());
        // At exactly 100 ms the write has happened, but the line is still open for the wait that
        // follows it.
        EXPECT_TRUE(r.openAt(100));
        EXPECT_EQ(r.line.written(), bytes);
        EXPECT_FALSE(r.openAt(200));
        EXPECT_EQ(r.doneAt, 200);
        ASSERT_TRUE(r.result && r.result->ok);
        EXPECT_TRUE(r.gauge.empty());
    }
}

// Nothing is read back but a Clear's answer within the wait after it, which is noted; the
// bytes the line took are counted.
TEST(ScoreCommandRun, ClearNotesAnAnswerWithinItsWait) {
    // A complete answer packet as the sign would send it, with the short preamble in front.
    const QByteArray answer = signlink::shortPreamble() + signlink::buildAnswer(0x84, 7, 0);
    struct Case {
        ScoreCommandKind kind;
        std::int64_t answerAt; // -1: none
        signlink::ScoreAnswer expected;
    };
    // An answer at 150 ms falls inside the 100 to 200 ms wait after the write, so it is Seen. An
    // answer at 50 ms comes before the packet went out, so it counts as None. Delete does not wait
    // for an answer, so it reports NotAwaited.
    const Case cases[] = {
        {ScoreCommandKind::Clear, 150, signlink::ScoreAnswer::Seen},
        {ScoreCommandKind::Clear, -1, signlink::ScoreAnswer::None},
        {ScoreCommandKind::Clear, 50, signlink::ScoreAnswer::None}, // before the packet
        {ScoreCommandKind::Delete, 150, signlink::ScoreAnswer::NotAwaited},
    };
    for (const Case& c : cases) {
        Rig r;
        // The Clear bytes are used for the Delete case too, so only the kind decides whether an
        // answer is awaited.
        const QByteArray bytes = signlink::scoreClearBytes(7);
        r.start(c.kind, bytes);
        if (c.answerAt >= 0) {
            // The clock starts at 0, so advancing by answerAt puts the answer at exactly that
            // time.
            r.clock.advance(c.answerAt);
            // The answer arrives in two pieces, split after 5 bytes, so the reader has to join
            // partial reads before it can recognise the answer.
            r.line.inject(answer.left(5));
            r.line.inject(answer.mid(5));
        }
        r.clock.runUntilIdle();
        ASSERT_TRUE(r.result && r.result->ok);
        // A seen answer does not end the wait early: the command still finishes at 200 ms.
        EXPECT_EQ(r.doneAt, 200); // no longer wait for an answer
        EXPECT_EQ(r.result->answer, c.expected) << c.answerAt;
        // written counts the bytes the line accepted, which here is the whole packet.
        EXPECT_EQ(r.result->written, bytes.size());
    }
}

// Send writes its 12 bytes in one go at 100 ms and reports progress in 5 ms steps. The last step
// is at 110 ms and the port closes 5 ms later, at 115 ms. Adding 500 ms gives the final gauge
// value of 0 and the finish time of 615 ms.
TEST(ScoreCommandRun, SendShowsProgressThenWaitsHalfASecond) {
    Rig r;
    const QByteArray bytes(12, 'a');
    r.start(ScoreCommandKind::Send, bytes);
    r.clock.runUntilIdle();
    EXPECT_EQ(r.line.writes().size(), 1u); // one write to the port
    EXPECT_EQ(r.line.written(), bytes);
    // k = 0, 5, 10 each 5 ms apart from the write at 100 ms; then the port closes, 500 ms,
    // and the gauge returns to 0.
    const std::vector<std::pair<std::int64_t, int>> expected = {
        {100, 1}, {105, 42}, {110, 84}, {615, 0}};
    EXPECT_EQ(r.gauge, expected);
    EXPECT_EQ(r.doneAt, 615);
    // The command opened the port exactly once and closed it after the half-second wait.
    EXPECT_FALSE(r.line.isOpen());
    EXPECT_EQ(r.line.openCount(), 1);
}

// In direct mode the line belongs to someone else. The command neither opens it again (openCount
// stays 1) nor closes it, and the Clear still succeeds.
TEST(ScoreCommandRun, DirectLineIsNeverOpenedAndItsRefusalIsReported) {
    Rig r;
    r.line.open(); // held by the program that dialled
    r.start(ScoreCommandKind::Clear, signlink::scoreClearBytes(1), true);
    r.clock.runUntilIdle();
    EXPECT_TRUE(r.line.isOpen());
    EXPECT_EQ(r.line.openCount(), 1);
    ASSERT_TRUE(r.result && r.result->ok);

    // This line was never opened, and direct mode does not open it, so the write is refused. The
    // failure is reported as a not-ok result, and the gauge never moves.
    Rig refused; // a line that takes nothing
    refused.start(ScoreCommandKind::Send, "abc", true);
    refused.clock.runUntilIdle();
    ASSERT_TRUE(refused.result);
    EXPECT_FALSE(refused.result->ok);
    EXPECT_TRUE(refused.gauge.empty());
}

TEST(ScoreCommandRun, PortThatDoesNotOpenStopsWithItsMessage) {
    Rig r;
    // The transport's open error text is passed through unchanged as result->error.
    r.line.failOpenWith(QStringLiteral("COM3: No such file or directory"));
    r.start(ScoreCommandKind::Delete, signlink::scoreDeleteBytes(2));
    r.clock.runUntilIdle();
    ASSERT_TRUE(r.result);
    EXPECT_FALSE(r.result->ok);
    EXPECT_EQ(r.result->error, QStringLiteral("COM3: No such file or directory"));
    EXPECT_TRUE(r.line.written().isEmpty());
    // After a failed open the command is no longer running, so another command can start.
    EXPECT_FALSE(r.command.running());
}

// With a background connect, the 100 ms wait before writing only starts once the connection
// completes. Completing at 1000 ms leads to a write at 1100 ms and the finish at 1200 ms.
TEST(ScoreCommandRun, BackgroundConnectWaitsForTheLine) {
    Rig up;
    up.line.setConnectInBackground(true);
    up.start(ScoreCommandKind::Clear, signlink::scoreClearBytes(3));
    up.clock.advance(1000);
    EXPECT_TRUE(up.line.written().isEmpty());
    up.line.completeConnect();
    up.clock.runUntilIdle();
    EXPECT_EQ(up.line.written(), signlink::scoreClearBytes(3));
    EXPECT_EQ(up.doneAt, 1200);

    // If the connection never completes, the 3000 ms connect timeout fails the command at exactly
    // 3000 ms and leaves the line closed.
    Rig never;
    never.line.setConnectInBackground(true);
    never.command.setConnectTimeoutMs(3000);
    never.start(ScoreCommandKind::Clear, signlink::scoreClearBytes(3));
    never.clock.runUntilIdle();
    ASSERT_TRUE(never.result);
    EXPECT_FALSE(never.result->ok);
    EXPECT_EQ(never.doneAt, 3000);
    EXPECT_FALSE(never.line.isOpen());
}

} // namespace
