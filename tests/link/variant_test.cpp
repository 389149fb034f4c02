// Opening and closing the link, and the maintenance program's transfer window.
#include "engine_fixture.h"

#include <QTemporaryDir>

using namespace linktest;

namespace {

// Counts the status updates whose text equals text. The second element of each stored pair is the
// text. Passing "" counts the times the status was cleared.
int countStatus(const RecordingHost& host, const QString& text) {
    int n = 0;
    for (const auto& s : host.statuses)
        n += s.second == text;
    return n;
}

} // namespace

// The background connect never completes, so each 1000 ms cycle times out. After 11 cycles the run
// ends with ConnectFail, about 11000 + 500 + 100 ms after the start.
TEST_F(EngineTest, ConnectLoopGivesUpAfterElevenCycles) {
    pc->setConnectInBackground(true);
    EXPECT_EQ(run(Operation::Replay), Result::ConnectFail);
    // "Connecting" once at the start and once per cycle; an empty text after each.
    EXPECT_EQ(countStatus(host, "Connecting"), 12);
    EXPECT_EQ(countStatus(host, ""), 11);
    EXPECT_TRUE(host.sawStatus("Connect fail"));
    EXPECT_NEAR(double(host.finishedAt), 11000 + 500 + 100, 50);
    // Nothing is written, because the link never opened.
    EXPECT_TRUE(pc->writes().empty());
    EXPECT_TRUE(host.messages.isEmpty());
}

TEST_F(EngineTest, ConnectLoopEndsOnConnectErrorOrCancel) {
    pc->setConnectInBackground(true);
    ASSERT_TRUE(engine->start(Operation::Replay));
    clock.advance(2300);
    // Completing at 2300 ms falls within the third cycle, so "Connecting" appears four times.
    pc->completeConnect();
    clock.runUntil([&] { return host.result.has_value(); });
    EXPECT_EQ(host.result, Result::TransOk);
    EXPECT_EQ(countStatus(host, "Connecting"), 4); // start, cycles 1 to 3

    host.result.reset();
    // Closes the port so the next run has to go through the connect loop again.
    pc->close();
    // The virtual clock keeps running across runs, so the duration is measured from this point.
    std::int64_t started = clock.nowMs();
    ASSERT_TRUE(engine->start(Operation::Replay));
    clock.advance(1500);
    // Cancelling at 1500 ms ends the run only when the second cycle is over: 2000 + 500 + 100 ms.
    engine->cancel(); // takes effect at the end of the second cycle
    clock.runUntil([&] { return host.result.has_value(); });
    EXPECT_EQ(host.result, Result::ConnectFail);
    EXPECT_EQ(host.finishedAt - started, 2000 + 500 + 100);

    host.result.reset();
    pc->close();
    pc->clearWrites();
    ASSERT_TRUE(engine->start(Operation::Replay));
    clock.advance(300);
    // A connect error stops the loop at once and is shown as a single Error message.
    pc->raiseError("Connection refused");
    clock.runUntil([&] { return host.result.has_value(); });
    EXPECT_EQ(host.result, Result::ConnectFail);
    EXPECT_EQ(host.messages, QStringList{"Error|Connection refused"})
        << host.messages.join(";").toStdString();
    EXPECT_TRUE(pc->writes().empty());
}

TEST_F(EngineTest, PortThatCannotOpenRunsNothing) {
    // The open itself fails, so no connect cycle runs. The failure text is shown as it stands,
    // with an Error caption.
    pc->failOpenWith("COM3: No such file or directory");
    EXPECT_EQ(run(Operation::Replay), Result::ConnectFail);
    EXPECT_EQ(host.messages, QStringList{"Error|COM3: No such file or directory"});
    EXPECT_TRUE(pc->writes().empty());
}

// With the link held open and the wake burst on, each run writes a burst of ten '@' and then a
// packet that starts with the same wake prefix. The port is opened only once across both runs.
TEST_F(EngineTest, ModemOnLineWakesTheSignAndKeepsThePortOpen) {
    EngineSettings s;
    s.linkHeldOpen = true;
    s.wakeBurst = true;
    engine->setSettings(s);
    pc->open();
    for (int i = 0; i < 2; ++i) {
        pc->clearWrites();
        EXPECT_EQ(run(Operation::Replay), Result::TransOk);
        const auto w = pc->writes();
        ASSERT_EQ(w.size(), 2u);
        EXPECT_EQ(w[0], "@@@@@@@@@@");
        EXPECT_TRUE(w[1].startsWith("@@@@@@@@@@<"));
        EXPECT_TRUE(pc->isOpen());
    }
    EXPECT_EQ(pc->openCount(), 1);
}

// Maintenance variant, sign ID 7. The port is held open and already opened, so no connect loop
// runs.
class MaintenanceTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        EngineSettings s;
        s.variant = Variant::Maintenance;
        s.linkHeldOpen = true;
        s.signId = 7;
        engine->setSettings(s);
        pc->open();
    }
};

// A sign that never answers makes the run end with TimeOut after about 10 s. The warning box has
// its own caption and text, and the port stays open afterwards.
TEST_F(MaintenanceTest, TimeOutAfterTwentyTicksWithItsOwnText) {
    sign.respond = [](const Packet&) {
        return QByteArray();
    };
    EXPECT_EQ(run(Operation::Replay), Result::TimeOut);
    EXPECT_EQ(host.messages, QStringList{"Warning....| Timer Out Error!!! "});
    EXPECT_FALSE(host.sawStatus("Connecting"));
    // 250 ms label, 30 ms pause, then twenty ticks of 500 ms from the start of the run.
    EXPECT_GE(host.finishedAt, 10000);
    EXPECT_LE(host.finishedAt, 10000 + 1000);
    EXPECT_TRUE(pc->isOpen());
}

// Each service command sends buildCommand(7, code) right after the wake prefix, and expects its
// own answer value. Restart answered with 3 gives PacketTypeError and a warning. SetDimming and
// ShowPlayLog send nothing here and only show " Trans OK ".
TEST_F(MaintenanceTest, ServiceCommandsAndAnswers) {
    struct Case {
        Operation op;
        std::uint8_t answer;
        Result result;
        QByteArray sent; // empty: nothing goes out
        QString status;
    } cases[] = {
        {Operation::Disconnect, 0, Result::TransOk, buildCommand(7, 255), "Sign Quit VADUZID.EXE"},
        {Operation::Restore, 2, Result::TransOk, buildCommand(7, 253),
         "Restore ZOR Display System"},
        {Operation::Replay, 1, Result::TransOk, buildCommand(7, 0), "Sign Reset"},
        {Operation::Restart, 3, Result::PacketTypeError, buildCommand(7, 254), "Restart Sign"},
        {Operation::SetDimming, 0, Result::TransOk, {}, " Trans OK "},
        {Operation::ShowPlayLog, 0, Result::TransOk, {}, " Trans OK "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.op));
        pc->clearWrites();
        host.messages.clear();
        sign.respond = [&](const Packet&) {
            return buildAnswer(TypeCommandAnswer, 7, c.answer);
        };
        // dimLevel is passed to every case; only SetDimming could use it.
        EXPECT_EQ(run(c.op, {.dimLevel = 1}), c.result);
        const auto w = pc->writes();
        if (c.sent.isEmpty()) {
            EXPECT_TRUE(w.empty());
        } else {
            ASSERT_GE(w.size(), 1u);
            EXPECT_EQ(w[0], "@@@@@@@@@@<" + c.sent);
        }
        EXPECT_TRUE(host.sawStatus(c.status));
        if (c.result == Result::PacketTypeError) {
            EXPECT_EQ(host.messages, QStringList{"Warning....| Packet Type Error!!! "});
        }
    }
}

// In this variant a sequence file and an empty data file both go out without questions or
// messages, and each one produces a file header at the sign.
TEST_F(MaintenanceTest, SendsAnyFileWithoutMediaCheck) {
    QTemporaryDir dir;
    QFile f(dir.filePath("RUN.SEQ"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("A.BMP\r\n");
    f.close();
    QFile g(dir.filePath("TOOL.DAT"));
    ASSERT_TRUE(g.open(QIODevice::WriteOnly));
    g.close();
    EXPECT_EQ(run(Operation::SendFile, {.text = f.fileName()}), Result::TransOk);
    EXPECT_EQ(run(Operation::SendFile, {.text = g.fileName()}), Result::TransOk);
    EXPECT_TRUE(host.questions.isEmpty());
    EXPECT_TRUE(host.messages.isEmpty());
    EXPECT_EQ(sign.ofType(TypeFileHeader).size(), 2u);
}

// After a cancel, "User break!!!" stays for 2000 ms, then 30 ms, the end packet's 500 ms and 100
// ms more: 400 + 2630 = 3030 ms, to within 5 ms.
TEST_F(MaintenanceTest, CancelShowsUserBreakLonger) {
    sign.respond = [](const Packet&) {
        return QByteArray();
    };
    ASSERT_TRUE(engine->start(Operation::Replay));
    clock.advance(400);
    engine->cancel();
    clock.runUntil([&] { return host.result.has_value(); });
    EXPECT_EQ(host.result, Result::UserBreak);
    // 2000 ms of "User break!!!", the end packet and its 500 ms, the close timer.
    EXPECT_NEAR(double(host.finishedAt), 400 + 2000 + 30 + 500 + 100, 5);
}

TEST_F(MaintenanceTest, ALostLineEndsTheOperationWithOneReport) {
    QTemporaryDir dir;
    QFile f(dir.filePath("BIG.ANX"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(20 * 2048, 'x'));
    f.close();
    // The device goes away after the third block was answered.
    int blocks = 0;
    // Only file-data packets are counted. The loss is scheduled 5 ms later, so the third block's
    // answer still goes out first.
    sign.respond = [&](const Packet& p) {
        if (p.type() == TypeFileData && ++blocks == 3)
            clock.callAfter(5,
                            [&] { pc->loseLink("The serial line COM1 (/dev/ttyUSB0) was lost."); });
        return ScriptedSign::acceptAll(p);
    };
    const std::int64_t started = clock.nowMs();
    // The send ends with LinkLost well under 1 s after the start, with no file end sent and no
    // copying status.
    EXPECT_EQ(run(Operation::SendFile, {.text = f.fileName()}), Result::LinkLost);
    EXPECT_EQ(host.messages, QStringList{"Error|The serial line COM1 (/dev/ttyUSB0) was lost."});
    EXPECT_LT(host.finishedAt - started, 1000); // at once, not after the time-out
    EXPECT_FALSE(host.sawStatus("Sign is copying file"));
    EXPECT_EQ(sign.ofType(TypeFileEnd).size(), 0u);

    // The next operation on the held line, still gone: the same one report, nothing sent.
    host.messages.clear();
    pc->clearWrites();
    // While the held line is still lost, the next run gives the same single report and writes
    // nothing.
    EXPECT_EQ(run(Operation::Replay), Result::LinkLost);
    EXPECT_EQ(host.messages, QStringList{"Error|The serial line COM1 (/dev/ttyUSB0) was lost."});
    EXPECT_TRUE(pc->writes().empty());

    // Back at the same path: the line works again.
    host.messages.clear();
    // Reopening the same port brings the line back, and Replay succeeds without messages.
    ASSERT_TRUE(pc->open());
    EXPECT_EQ(run(Operation::Replay), Result::TransOk);
    EXPECT_TRUE(host.messages.isEmpty());
}
