/*
 * Each host callback is recorded with the virtual time it came at. The scripted sign turns the
 * bytes from its end of the link into packets, keeps every packet, and writes back whatever its
 * responder returns. The engine, both transports and the host all share one VirtualClock, so
 * nothing moves until a test advances time. SetUp wires the parts together, and run() starts one
 * operation and steps the clock until finished() fills in the result.
 */
#pragma once
// A transfer engine on virtual time, wired over an in-memory link to a scripted sign.
#include "common/link/packet.h"
#include "common/link/transferengine.h"
#include "common/link/transport.h"
#include "common/platform/clock.h"

#include "qtprint.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace linktest {

using namespace signlink;

// Acts as the user interface: each callback appends to a field. Its replies to the question,
// date-time and dimming prompts come from fields the test sets beforehand.
struct RecordingHost : TransferHost {
    // Must be set before any status or finish callback, since both read the time from it; SetUp
    // points it at the fixture clock.
    platform::VirtualClock* clock = nullptr;
    // Each status is kept with the virtual millisecond it came at, so tests can check the timeline
    // as well as the text.
    std::vector<std::pair<std::int64_t, QString>> statuses;
    QStringList messages; // "caption|text"
    QStringList questions;
    // Returned by every askQuestion; false makes the engine see the operator answer No.
    bool answerOk = true;
    // Returned unchanged by askDateTime; left empty, SetDate ends with Result::None and writes
    // nothing.
    std::optional<DateTimeEntry> dateTime;
    std::optional<std::uint8_t> dimming;
    int logOpened = 0;
    int logCleared = 0;
    QStringList logLines;
    QStringList logStates;
    std::vector<int> gauges;
    // Set only by finished(); run() clears it and waits for it, so it marks the end of one
    // operation.
    std::optional<Result> result;
    // Stays -1 until finished() runs.
    std::int64_t finishedAt = -1;
    std::function<void(Result)> onFinished;
    std::function<void()> whileAsking; // the operator taking time over the next question

    void showStatus(const QString& text) override { statuses.emplace_back(clock->nowMs(), text); }
    void setGauge(int percent) override { gauges.push_back(percent); }
    void showMessage(const QString& text, const QString& caption) override {
        messages << caption + "|" + text;
        // std::exchange clears the hook before calling it. It therefore fires for one dialog only,
        // whichever of showMessage or askQuestion comes first, and a dialog opened by the hook
        // does not start it again.
        if (auto f = std::exchange(whileAsking, nullptr))
            f();
    }
    bool askQuestion(const QString& text, const QString& caption) override {
        questions << caption + "|" + text;
        if (auto f = std::exchange(whileAsking, nullptr))
            f();
        return answerOk;
    }
    std::optional<DateTimeEntry> askDateTime(DateTimeGroup) override { return dateTime; }
    std::optional<std::uint8_t> askDimming() override { return dimming; }
    void openPlayLog() override { ++logOpened; }
    void clearPlayLog() override {
        ++logCleared;
        logLines.clear();
    }
    void appendPlayLogLines(const QStringList& lines) override { logLines << lines; }
    void setPlayLogState(const QString& text) override { logStates << text; }
    void finished(Result r) override {
        result = r;
        finishedAt = clock->nowMs();
        if (onFinished)
            onFinished(r);
    }
    // Compares the exact text and ignores the time, so leading and trailing spaces matter, as in "
    // Trans OK ".
    bool sawStatus(const QString& text) const {
        for (const auto& s : statuses)
            if (s.second == text)
                return true;
        return false;
    }
};

// The sign's end of the link: parses what the PC sends and answers through a script.
struct ScriptedSign {
    using Responder = std::function<QByteArray(const Packet&)>;
    // The sign's end of the pair; replies are written here.
    MemoryTransport* end = nullptr;
    Receiver rx;
    // Every packet parsed from the PC, in order of arrival, whether answered or not.
    std::vector<Packet> got;
    // An empty reply writes nothing, which is how a script keeps the sign silent.
    Responder respond;

    // A sign that accepts everything: headers, blocks, end packets and commands.
    static QByteArray acceptAll(const Packet& p) {
        switch (p.type()) {
        case TypeFileHeader:
            return buildAnswer(TypeHeaderAnswer, 1, 0);
        case TypeFileData:
            return buildAnswer(TypeDataAnswer, 1, 0);
        case TypeFileEnd:
            return buildAnswer(TypeEndAnswer, 1, 0);
        // An end answer coming from the PC, as at the end of a receive, gets no reply, so the
        // exchange stops there.
        case TypeEndAnswer:
            return {};
        default:
            return buildAnswer(TypeCommandAnswer, 1, 0);
        }
    }

    void attach(MemoryTransport* t) {
        end = t;
        end->open();
        // attach resets the script to acceptAll, so a test sets its own responder after SetUp.
        respond = acceptAll;
        end->setReceiveHandler([this](QByteArrayView bytes) {
            rx.feed(bytes, [this](Receiver::Event e, const Packet& p) {
                // Receiver events other than a whole packet are neither recorded nor answered.
                if (e != Receiver::Event::Packet)
                    return;
                got.push_back(p);
                const QByteArray reply = respond(p);
                if (!reply.isEmpty())
                    end->write("@@@@@<" + reply);
            });
        });
    }
    // The packets of one type that the PC sent.
    std::vector<Packet> ofType(std::uint8_t type) const {
        std::vector<Packet> out;
        for (const Packet& p : got)
            if (p.type() == type)
                out.push_back(p);
        return out;
    }
};

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Two ends of one in-memory link: the first becomes the PC side for the engine, the second
        // the sign's side.
        auto [a, b] = MemoryTransport::pair();
        pc = std::move(a);
        signEnd = std::move(b);
        // Both ends deliver on the virtual clock, so bytes cross only as time is advanced, which
        // gives pauses such as the 30 ms before each packet exact values.
        pc->setDeliveryClock(&clock);
        signEnd->setDeliveryClock(&clock);
        host.clock = &clock;
        engine = std::make_unique<TransferEngine>(clock, host);
        engine->attach(pc.get());
        sign.attach(signEnd.get());
    }

    // Starts op and runs virtual time until the host hears the result.
    Result run(Operation op, const OperationArgs& args = {}) {
        // Cleared first so that a result from an earlier run in the same test is not taken for
        // this one.
        host.result.reset();
        EXPECT_TRUE(engine->start(op, args));
        // Gives up after 600000 virtual ms, so a hung operation fails the check and returns
        // Result::None instead of blocking.
        EXPECT_TRUE(clock.runUntil([&] { return host.result.has_value(); }, 600000));
        return host.result.value_or(Result::None);
    }

    // What the PC wrote, as (preamble, packet) pairs; a lone write is paired with "".
    std::vector<QByteArray> pcWrites() const { return pc->writes(); }

    platform::VirtualClock clock;
    RecordingHost host;
    std::unique_ptr<MemoryTransport> pc;
    std::unique_ptr<MemoryTransport> signEnd;
    ScriptedSign sign;
    // Declared last so it is destroyed first, before the transports, host and clock it was given.
    std::unique_ptr<TransferEngine> engine;
};

} // namespace linktest
