// The baud-rate probe, the modem dialler and the on-line marker, on virtual time.
#include "common/link/baudprobe.h"
#include "common/link/heldlinequeue.h"
#include "common/link/linereopener.h"
#include "common/link/linksettings.h"
#include "common/link/linksupervisor.h"
#include "common/link/modem.h"
#include "common/link/packet.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "qtprint.h"

#include <gtest/gtest.h>

using namespace signlink;

namespace {

// Records the two message lines and the rate passed to probeFinished; found stays empty until the
// probe ends, which is the condition ProbeRig::run waits for.
struct ProbeHost : BaudProbeHost {
    QString line1, line2;
    std::optional<std::int32_t> found;
    void setMessages(const QString& a, const QString& b) override {
        line1 = a;
        line2 = b;
    }
    void setGauge(int) override {}
    void probeFinished(std::int32_t rate) override { found = rate; }
};

// A serial port whose peer answers the probe only at one speed.
struct ProbeRig {
    platform::VirtualClock clock;
    ProbeHost host;
    MemoryTransport port;
    // The speed the probe last set through the callback given to its constructor.
    std::int32_t portRate = 0;
    // The only speed at which the simulated sign answers.
    std::int32_t signRate = 0;
    // portRate at each probe packet seen, in order.
    std::vector<std::int32_t> ratesOpened;
    std::unique_ptr<BaudProbe> probe;

    ProbeRig() {
        probe = std::make_unique<BaudProbe>(
            clock, port, [this](std::int32_t r) { portRate = r; }, host);
    }
    // Runs until the probe ends; the sign answers "@@@@@<..." to a probe at its speed.
    void run() {
        // Index of the next write to inspect, kept across clock steps so each write is examined
        // once.
        size_t seen = 0;
        clock.runUntil([&] {
            const auto& w = port.writes();
            for (; seen < w.size(); ++seen) {
                Packet p;
                // Only writes that parse as a packet with the one-byte payload 0x08 count as
                // probes; other writes are skipped.
                if (parsePacket(w[seen], &p) && p.payload() == QByteArray("\x08")) {
                    ratesOpened.push_back(portRate);
                    if (portRate == signRate)
                        port.inject("@@@@@<" + buildAnswer(TypeCommandAnswer, 1, 0));
                }
            }
            return host.found.has_value();
        });
    }
};

} // namespace

// Rates are tried upward from 9600; the two unanswered ones take 2000 ms each (the same step that
// gives 10000 ms for five in the next test), so the answer at 28800 lands near 4030 ms.
TEST(BaudProbe, FindsTheSignsRateInOrder) {
    ProbeRig rig;
    rig.signRate = 28800;
    ASSERT_TRUE(rig.probe->start(5));
    rig.run();
    EXPECT_EQ(rig.host.found, 28800);
    EXPECT_EQ(rig.ratesOpened, (std::vector<std::int32_t>{9600, 19200, 28800}));
    EXPECT_NEAR(double(rig.clock.nowMs()), 4030, 10);
    EXPECT_EQ(rig.host.line1, "The Sign's BAUD RATE = 28800 bps ,");
    EXPECT_EQ(rig.host.line2, "press OK button to Setup BAUD RATE.");
    // The probe closes the port when it finishes.
    EXPECT_FALSE(rig.port.isOpen());
    EXPECT_TRUE(rig.probe->finished());
    // The probe packet: long preamble, type 4 sub-command 8 to the current sign ID.
    EXPECT_EQ(rig.port.writes()[0], "@@@@@@@@@@<");
    // The preamble goes out as its own write, before the command packet.
    EXPECT_EQ(rig.port.writes()[1], buildCommand(5, SubProbe));
}

// No probed rate equals 1200, so no answer comes: five rates at 2000 ms each end at 10000 ms with
// found set to 0, the failure result.
TEST(BaudProbe, GivesUpAfterFiveRates) {
    ProbeRig rig;
    rig.signRate = 1200;
    ASSERT_TRUE(rig.probe->start(1));
    rig.run();
    EXPECT_EQ(rig.host.found, 0);
    EXPECT_EQ(rig.ratesOpened.size(), 5u);
    EXPECT_EQ(rig.clock.nowMs(), 10000);
    EXPECT_EQ(rig.host.line1, " Can't find the Sign's BAUD RATE !");
    EXPECT_EQ(rig.host.line2, " Please check the ID number .");
    EXPECT_FALSE(rig.probe->start(0));
}

namespace {

// Keeps every text shown on panel 1 but only the latest on panel 2, each message as its second
// argument, a bar, then its first, and the flag passed to closeDialog; closed stays empty until
// that call.
struct DialHost : ModemHost {
    QStringList panel1;
    QString panel2;
    QStringList messages;
    std::optional<bool> closed;
    void showPanel(int n, const QString& t) override {
        if (n == 1)
            panel1 << t;
        else
            panel2 = t;
    }
    void showMessage(const QString& t, const QString& c) override { messages << c + "|" + t; }
    void closeDialog(bool on) override { closed = on; }
};

struct ModemRig {
    platform::VirtualClock clock;
    DialHost host;
    MemoryTransport port;
    // Declared after clock, port and host because members are built in declaration order and
    // ModemLine is given all three.
    ModemLine modem{clock, port, host};

    ModemRig() {
        // Bytes injected into the port reach the modem's response handling.
        port.setReceiveHandler([this](QByteArrayView c) { modem.onReceived(c); });
    }

    QStringList sent() const {
        QStringList out;
        for (const QByteArray& w : port.writes())
            out << QString::fromLatin1(w);
        return out;
    }
};

} // namespace

// Initialise sends the reset, speaker and volume commands and leaves the port closed; its waits
// add up to 1350 ms before the callback runs.
TEST(Modem, InitialiseWritesResetSpeakerAndVolume) {
    ModemRig rig;
    rig.modem.setSettings({2, 0, 60, true});
    bool done = false;
    ASSERT_TRUE(rig.modem.initialise([&] { done = true; }));
    rig.clock.runUntil([&] { return done; });
    EXPECT_EQ(rig.sent(), (QStringList{"ATZ\r", "ATM0\r", "ATL3\r"}));
    EXPECT_EQ(rig.clock.nowMs(), 100 + 750 + 200 + 200 + 100);
    EXPECT_FALSE(rig.port.isOpen());
}

// The fourth settings value turns the dial-tone check on or off; with it off, an ATB0N0X3 line
// ending in CRLF goes out before the dial command.
TEST(Modem, DialToneCheckDecidesTheBlindDialLine) {
    for (bool check : {true, false}) {
        ModemRig rig;
        rig.modem.setSettings({1, 1, 60, check});
        rig.modem.activate();
        rig.modem.dial("5551234");
        rig.clock.advance(700);
        const QStringList expected =
            check ? QStringList{"ATDT5551234\r"} : QStringList{"ATB0N0X3\r\n", "ATDT5551234\r"};
        EXPECT_EQ(rig.sent(), expected);
        EXPECT_TRUE(rig.modem.dialling());
        // A second dial while dialling only shows a warning; messages must hold exactly that one
        // entry.
        rig.modem.dial("5551234");
        EXPECT_EQ(rig.host.messages, QStringList{"Warning....| Dialer is already dialing !!! "});
    }
}

// With a countdown of 5 in the settings, the countdown reads 5 again after a BUSY answer.
TEST(Modem, ResponsesCountdownRedialAndConnect) {
    ModemRig rig;
    rig.modem.setSettings({1, 1, 5, true});
    rig.modem.activate();
    rig.modem.dial("42");
    rig.clock.advance(3100);
    rig.port.inject("ATDT42\r");     // echo: ignored
    rig.port.inject("\r\nbusy\r\n"); // shown, countdown restarts
    // Responses are shown upper-cased, so "busy" appears as "BUSY".
    EXPECT_EQ(rig.host.panel1.last(), "BUSY");
    EXPECT_EQ(rig.modem.countdown(), 5);
    // Nothing more: after the countdown runs out, "Redial !" and a new attempt.
    rig.clock.advance(8000);
    EXPECT_TRUE(rig.host.panel1.contains("Redial !"));
    // 8000 ms outlasts the 5-second countdown, so exactly one redial has gone out.
    EXPECT_EQ(rig.sent().count("ATDT42\r"), 2);
    rig.port.inject("CONNECT 9600\r\n");
    rig.clock.advance(1000);
    // CONNECT closes the dialog with true and marks the line on line.
    EXPECT_EQ(rig.host.closed, true);
    EXPECT_TRUE(rig.modem.onLine());
    EXPECT_TRUE(rig.modem.closeDialog());
    EXPECT_TRUE(rig.port.isOpen()); // the line stays up for the transfers
    EXPECT_EQ(rig.modem.lastDialledNumber(), "42");

    bool done = false;
    rig.port.clearWrites();
    rig.modem.hangUp([&] { done = true; });
    rig.clock.runUntil([&] { return done; });
    // Hang-up sends the escape "+++" and ATH0, then leaves the port closed in this variant.
    EXPECT_EQ(rig.sent(), (QStringList{"+++", "ATH0\r"}));
    EXPECT_FALSE(rig.modem.onLine());
    EXPECT_FALSE(rig.port.isOpen());
}

// Cancelling writes a lone carriage return to break the attempt, closes the dialog with false and
// closes the port.
TEST(Modem, CancelBreaksTheCallAndClosesWithNo) {
    ModemRig rig;
    rig.modem.activate();
    rig.modem.dial("42");
    rig.clock.advance(500);
    rig.modem.cancelDial();
    EXPECT_EQ(rig.sent().last(), "\r");
    EXPECT_EQ(rig.host.closed, false);
    EXPECT_FALSE(rig.modem.closeDialog());
    EXPECT_FALSE(rig.port.isOpen());
    rig.clock.advance(120000);
    EXPECT_EQ(rig.sent().count("ATDT42\r"), 1); // no redial after the break
}

// The marker is a MODEM.SET file in the given directory holding "Modem On Line"; removing it
// reports success and the marker is then absent.
TEST(Modem, MarkerFile) {
    QTemporaryDir dir;
    EXPECT_FALSE(modemMarkerPresent(dir.path()));
    ASSERT_TRUE(writeModemMarker(dir.path()));
    QFile f(dir.filePath("MODEM.SET"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "Modem On Line");
    EXPECT_TRUE(removeModemMarker(dir.path()));
    EXPECT_FALSE(modemMarkerPresent(dir.path()));
}

// The supervisor writes one "F" every 500 ms; each injected "@" is an answer, so four polls give
// "FFFF" and the line stays on.
TEST(LinkSupervisor, PollsAndFollowsTheAnswers) {
    platform::VirtualClock clock;
    MemoryTransport port;
    port.open();
    std::vector<bool> shown;
    LinkSupervisor sup(clock, port, [&](bool on) { shown.push_back(on); });
    sup.start();
    // A sign answering each "F" with "@" stays on line.
    port.setReceiveHandler([&](QByteArrayView c) { sup.onReceived(c); });
    for (int i = 0; i < 4; ++i) {
        clock.advance(500);
        port.inject("@");
    }
    EXPECT_TRUE(sup.onLine());
    EXPECT_EQ(port.written(), "FFFF");
    // A chunk that begins with another byte: off line until the next "@".
    port.inject("x@");
    EXPECT_FALSE(sup.onLine());
    port.inject("@");
    EXPECT_TRUE(sup.onLine());
    // Silence: off line after more than three unanswered polls (within two seconds).
    clock.advance(2000);
    EXPECT_FALSE(sup.onLine());
    // The callback lags onLine(): it last reported true at a poll, and reports false only at the
    // following poll 500 ms later.
    EXPECT_EQ(LinkSupervisor::stateText(shown.back()), "On Line"); // shown before the poll
    clock.advance(500);
    EXPECT_EQ(LinkSupervisor::stateText(shown.back()), "Off Line");
    sup.stop();
    port.clearWrites();
    clock.advance(5000);
    // After stop no more polls are written.
    EXPECT_TRUE(port.writes().empty());
}

// dirMode 1 turns on the debug directory mode; with commKind left at its default the link is held
// open with a wake burst, commKind 1 clears both, and the maintenance settings hold the link open
// without a wake burst.
TEST(LinkSettings, ModemLineOnlyHoldsTheSerialPort) {
    settings::TransSettings s;
    s.dirMode = 1;
    s.signId = 9;
    EngineSettings e = engineSettings(s, true);
    EXPECT_TRUE(e.linkHeldOpen && e.wakeBurst && e.debugDirMode);
    EXPECT_EQ(e.signId, 9);
    s.commKind = 1;
    e = engineSettings(s, true);
    EXPECT_FALSE(e.linkHeldOpen || e.wakeBurst);
    const EngineSettings m = maintenanceEngineSettings(3);
    EXPECT_EQ(m.variant, Variant::Maintenance);
    EXPECT_TRUE(m.linkHeldOpen);
    EXPECT_FALSE(m.wakeBurst);
}

// The maintenance program's modem on its open port.
struct MaintenanceModemRig {
    platform::VirtualClock clock;
    DialHost host;
    MemoryTransport port;
    // The Maintenance variant works on a port the rig opens itself, unlike ModemRig.
    ModemLine modem{clock, port, host, Variant::Maintenance};
    MaintenanceModemRig() {
        port.open();
        port.setReceiveHandler([this](QByteArrayView c) { modem.onReceived(c); });
    }
};

TEST(Modem, MaintenanceVariantFixedSettingsAndOpenPort) {
    MaintenanceModemRig rig;
    auto& [clock, host, port, modem] = rig;
    modem.setSettings({0, 2, 5, false}); // ignored by this variant
    modem.activate();
    // About 1150 ms of set-up (ATZ, ATM1, ATL1) pass before modemMode() turns true, whatever
    // setSettings was given.
    clock.advance(1150);
    EXPECT_TRUE(modem.modemMode());
    modem.dial("7");
    clock.advance(100);
    QStringList sent;
    for (const QByteArray& w : port.writes())
        sent << QString::fromLatin1(w);
    // Speaker and volume commands and the 60-second countdown are fixed in this variant.
    EXPECT_EQ(sent, (QStringList{"ATZ\r", "ATM1\r", "ATL1\r", "ATDT7\r"}));
    EXPECT_EQ(modem.countdown(), 60);
    modem.dial("7"); // no "already dialing" check here
    EXPECT_TRUE(host.messages.isEmpty());
    port.inject("CONNECT\r\n");
    clock.advance(1000);
    EXPECT_EQ(host.closed, true);
    EXPECT_TRUE(modem.closeDialog());

    bool done = false;
    port.clearWrites();
    modem.hangUp([&] { done = true; });
    // Silence on the line before the escape, or the modem takes "+++" for data.
    clock.advance(1199);
    EXPECT_TRUE(port.writes().empty());
    clock.advance(1);
    EXPECT_EQ(port.written(), "+++");
    clock.runUntil([&] { return done; });
    EXPECT_EQ(port.written(), "+++ATH0\r");
    // 1250 + 1000 = 2250 ms elapsed before hangUp, then the 1200 ms of silence and 3000 + 1000 ms
    // more before the callback: 7450 ms.
    EXPECT_EQ(clock.nowMs(), 1250 + 1000 + 1200 + 3000 + 1000);
    EXPECT_FALSE(modem.onLine());
    EXPECT_TRUE(port.isOpen()); // the maintenance program keeps its port
}

// handOver returns kHeldLineNone without an open line, kHeldLineTaken when it starts writing at
// once, paced at one byte per millisecond, and kHeldLineQueued while an operation holds the line.
TEST(HeldLineQueue, HandedBytesAndOperationsTakeTurns) {
    platform::VirtualClock clock;
    MemoryTransport line;
    HeldLineQueue queue(clock);
    EXPECT_EQ(queue.handOver("x"), kHeldLineNone); // nothing held
    queue.setLine(&line);
    EXPECT_EQ(queue.handOver("x"), kHeldLineNone); // held, but not open
    line.open();

    // One byte per millisecond.
    EXPECT_EQ(queue.handOver("abcd"), kHeldLineTaken);
    EXPECT_EQ(line.written(), "a");
    // An operation wants the line: what was handed over before goes out first.
    bool free = false;
    // claim first lets the handed-over bytes still pending ("bcd") go out and only then runs its
    // callback; until release, new bytes wait.
    queue.claim([&] { free = true; });
    EXPECT_TRUE(queue.draining());
    EXPECT_FALSE(free);
    EXPECT_EQ(queue.handOver("XY"), kHeldLineQueued);
    clock.runUntil([&] { return free; });
    EXPECT_FALSE(queue.draining());
    EXPECT_EQ(line.written(), "abcd");
    line.write("<operation>");
    clock.advance(50);
    EXPECT_EQ(line.written(), "abcd<operation>"); // nothing handed over comes between
    // release sends what was queued during the claim, here two bytes within 5 ms.
    queue.release();
    clock.advance(5);
    EXPECT_EQ(line.written(), "abcd<operation>XY");
    EXPECT_EQ(queue.pending(), 0);

    // A line that goes away drops what waits.
    queue.claim();
    EXPECT_EQ(queue.handOver("late"), kHeldLineQueued);
    // Closing the line while claimed makes release drop the queued "late" instead of writing it.
    line.close();
    queue.release();
    clock.advance(10);
    EXPECT_EQ(queue.pending(), 0);
    EXPECT_EQ(line.written(), "abcd<operation>XY");
}

// A dial pressed during set-up is held, with the dial-when-ready text on panel 1, and goes out 100
// ms after modemMode() turns true at 1250 ms.
TEST(Modem, DialDuringTheSetUpStartsWhenTheModemIsReady) {
    MaintenanceModemRig rig;
    auto& [clock, host, port, modem] = rig;
    modem.activate();
    EXPECT_EQ(host.panel1.last(), kModemSettingUp);
    clock.advance(100);
    modem.dial("7"); // pressed at once
    EXPECT_EQ(host.panel1.last(), kModemDialWhenReady);
    clock.advance(1000);
    EXPECT_EQ(port.written(), "ATZ\rATM1\rATL1\r"); // the set-up is not interrupted
    clock.advance(150);
    EXPECT_TRUE(modem.modemMode());
    clock.advance(100);
    EXPECT_EQ(port.written(), "ATZ\rATM1\rATL1\rATDT7\r");
    // The answer to the dial is the modem's.
    port.inject("\r\nCONNECT 9600\r\n");
    clock.advance(1000);
    EXPECT_EQ(host.closed, true);
    EXPECT_TRUE(modem.onLine());

    // Break during the set-up: the set-up ends, no dial follows.
    host.closed.reset();
    port.clearWrites();
    modem.activate();
    clock.advance(10);
    modem.dial("7");
    // breakCall during set-up writes its carriage return between ATZ and ATM1; the set-up still
    // completes but the pending dial is dropped.
    modem.breakCall();
    clock.advance(5000);
    EXPECT_EQ(port.written(), "ATZ\r\rATM1\rATL1\r");
    EXPECT_TRUE(modem.modemMode());
}

// Each failed reopen waits 2000 ms: by 9999 ms the port has been opened once by the test and tried
// four times, and the fifth try at 10000 ms succeeds, calling the callback once and ending the
// retries.
TEST(LineReopener, ALostLineIsOpenedAgainEveryTwoSeconds) {
    platform::VirtualClock clock;
    MemoryTransport line;
    line.open();
    int reopened = 0;
    LineReopener keeper(clock, line, [&] { ++reopened; });
    line.failOpenWith("/dev/ttyUSB0: No such file or directory"); // the adapter is out
    line.loseLink("The serial line COM1 (/dev/ttyUSB0) was lost.");
    EXPECT_TRUE(keeper.trying());
    clock.advance(9999);
    EXPECT_EQ(line.openCount(), 1 + 4); // at 2, 4, 6 and 8 s
    line.failOpenWith({});              // plugged in again
    clock.advance(1);
    EXPECT_TRUE(line.isOpen());
    EXPECT_FALSE(line.lost());
    EXPECT_EQ(reopened, 1);
    EXPECT_FALSE(keeper.trying());
    clock.advance(10000);
    // Once the line is back, no further attempts are made, so the count stays at 1 + 5.
    EXPECT_EQ(line.openCount(), 1 + 5);

    // Stopped (the program closes the port): no more attempts.
    line.loseLink("gone");
    keeper.stop();
    clock.advance(10000);
    EXPECT_EQ(line.openCount(), 1 + 5);
}
