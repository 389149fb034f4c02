// The group publisher against virtual signs in-process, on virtual time.
#include "publishfixture.h"

#include <QDirIterator>

using namespace publishtest;
using publish::SignState;

namespace {

// Adds helpers for building jobs and reading results; outcome() dereferences m_publisher, so it
// works only after publisher() or a direct assignment has made one.
class Publisher : public PublishFixture {
protected:
    // Builds a job for group "Hall" with one SendFile step per name, in the given order, read from
    // the fixture's pc folder and stored on the sign under the bare name; the tests expect `took`
    // to list the names in this same order.
    publish::GroupJob sendJob(const QStringList& files) {
        publish::GroupJob job;
        job.group = QStringLiteral("Hall");
        job.command = QStringLiteral("send");
        for (const QString& f : files)
            job.steps.append({Operation::SendFile, path("pc/" + f), f});
        return job;
    }
    // Outcomes are indexed in the order the targets were passed to start, so outcome(0) is the
    // first sign in the list.
    const publish::SignOutcome& outcome(int i) const { return m_publisher->outcomes()[size_t(i)]; }
    // Returns the links opened to host, in the order they were opened; the pointers point into
    // m_traces, which link() grows, so read them only once the run has ended.
    std::vector<const LinkTrace*> tracesOf(const QString& host) const {
        std::vector<const LinkTrace*> out;
        for (const LinkTrace& t : m_traces)
            if (t.host == host)
                out.push_back(&t);
        return out;
    }
};

} // namespace

TEST_F(Publisher, SignsAreServedSideBySideEachWithItsOwnAddressAndId) {
    // The two seeds give the files different contents, so a file stored under the other's name
    // would fail the comparison.
    const QByteArray show = bytes(10000, 1), logo = bytes(3000, 2);
    writeLocal("SHOW.BMP", show);
    writeLocal("LOGO.ANX", logo);
    for (const char* host : {"127.0.0.2", "127.0.0.3", "127.0.0.4", "127.0.0.5"})
        addSign(host);
    addSign("127.0.0.5", 2); // a second sign behind the same interface
    const QList<publish::SignTarget> signs = {
        tcpSign("A", "127.0.0.2"), tcpSign("B", "127.0.0.3"), tcpSign("C", "127.0.0.4"),
        tcpSign("D", "127.0.0.5", 1), tcpSign("E", "127.0.0.5", 2)};
    ASSERT_TRUE(publisher().start(sendJob({"SHOW.BMP", "LOGO.ANX"}), signs));
    runToEnd();

    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(outcome(i).state, SignState::Done);
        EXPECT_EQ(outcome(i).resultText, " Trans OK ");
        EXPECT_EQ(outcome(i).took, (QStringList{"SHOW.BMP", "LOGO.ANX"}));
        // Each sign took both files, 10000 + 3000 = 13000 bytes.
        EXPECT_EQ(outcome(i).bytes, show.size() + logo.size());
    }
    for (const auto& [host, id] : std::vector<std::pair<QString, int>>{
             {"127.0.0.2", 1}, {"127.0.0.4", 1}, {"127.0.0.5", 1}, {"127.0.0.5", 2}}) {
        EXPECT_EQ(signFile(host, "SHOW.BMP", std::uint8_t(id)), show) << host.toStdString() << id;
        EXPECT_EQ(signFile(host, "LOGO.ANX", std::uint8_t(id)), logo) << host.toStdString() << id;
    }
    // Each link carries its own sign's ID only.
    for (const LinkTrace& t : m_traces) {
        ASSERT_FALSE(t.packets.empty()) << t.host.toStdString();
        // Every packet is compared with the first packet on the same link, so a link mixing IDs 1
        // and 2 fails.
        for (const signlink::Packet& p : t.packets)
            EXPECT_EQ(p.signId(), t.packets.front().signId()) << t.host.toStdString();
    }
    // Different addresses side by side: the first four began together and took as long as
    // one sign alone; the two signs behind one address one after another.
    const double alone = outcome(0).seconds;
    // On the virtual clock identical transfers take exactly equal time, which is why an exact
    // double comparison holds.
    for (int i = 1; i < 4; ++i)
        EXPECT_DOUBLE_EQ(outcome(i).seconds, alone);
    // A connection per operation, as for a single sign: two for each sign.
    const auto shared = tracesOf("127.0.0.5");
    // Two sign IDs times two SendFile steps give four links to 127.0.0.5.
    ASSERT_EQ(shared.size(), 4u);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(shared[i]->packets.front().signId(), i < 2 ? 1 : 2);
    // Sign 2's first write comes after sign 1's last write, so the shared address was served one
    // sign at a time.
    EXPECT_GT(shared[2]->writes.front(), shared[1]->writes.back());
    // Four addresses ran in parallel, but the shared address ran twice in a row, so the group took
    // about twice as long as one sign alone.
    EXPECT_NEAR(double(m_clock.nowMs()) / 1000.0, 2 * alone, 0.5);
}

TEST_F(Publisher, NoMoreLinksAtOnceThanAllowed) {
    writeLocal("SHOW.BMP", bytes(5000));
    QList<publish::SignTarget> signs;
    for (int k = 2; k <= 6; ++k) {
        const QString host = QStringLiteral("127.0.0.%1").arg(k);
        addSign(host);
        signs << tcpSign(host, host);
    }
    // Five signs but at most two links, so three of them must wait their turn.
    publish::GroupPublisher& p = publisher(2);
    int most = 0;
    // Runs on every sign change; it records the highest count of Running outcomes and of
    // activeLinks() seen at any point.
    p.onSignChanged = [&](int) {
        int running = 0;
        for (const auto& o : p.outcomes())
            running += o.state == SignState::Running;
        most = std::max({most, running, p.activeLinks()});
    };
    ASSERT_TRUE(p.start(sendJob({"SHOW.BMP"}), signs));
    runToEnd();
    // Exactly 2: the limit was reached and never exceeded.
    EXPECT_EQ(most, 2);
    for (const auto& o : p.outcomes())
        EXPECT_EQ(o.state, SignState::Done);
}

TEST_F(Publisher, AFailingSignHarmsNoOther) {
    writeLocal("SHOW.BMP", bytes(9000));
    writeLocal("LOGO.ANX", bytes(100));
    addSign("127.0.0.2");
    // Silent, Exists and Drop each put one fault into its own sign; the results below show how
    // each one ends.
    addSign("127.0.0.3", 1, signsim::Fault::Silent);
    addSign("127.0.0.4", 1, signsim::Fault::Exists);
    addSign("127.0.0.5", 1, signsim::Fault::Drop); // goes away at the first data block
    const QList<publish::SignTarget> signs = {
        tcpSign("Good", "127.0.0.2"), tcpSign("Mute", "127.0.0.3"), tcpSign("Full", "127.0.0.4"),
        tcpSign("Gone", "127.0.0.5"), tcpSign("Nobody", "127.0.0.6")};
    ASSERT_TRUE(publisher().start(sendJob({"SHOW.BMP", "LOGO.ANX"}), signs));
    runToEnd();

    EXPECT_EQ(outcome(0).state, SignState::Done);
    EXPECT_EQ(signFile("127.0.0.2", "SHOW.BMP"), bytes(9000));
    // Result texts, in target order.
    const char* results[] = {" Trans OK ", "Time Out Error!!!", "Sign has a same file!!!",
                             "Time Out Error!!!", "Connect fail"};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(outcome(i).resultText, results[i]) << i;
    // A sign that refuses or times out is still offered its next file; one that cannot be
    // reached is not tried again.
    EXPECT_EQ(tracesOf("127.0.0.3").size(), 2u);
    // Nobody got one attempt and no second.
    EXPECT_EQ(tracesOf("127.0.0.6").size(), 1u);
    // With false the text holds only the count and the failure list; the cancel test shows that
    // true also adds one line for each file taken.
    EXPECT_EQ(publish::summaryText(m_publisher->job(), m_publisher->outcomes(), false),
              "1 of 5 signs took the files; 4 failed: Mute (Time Out Error!!!), Full (Sign has "
              "a same file!!!), Gone (Time Out Error!!!), Nobody (Connect fail)");
}

TEST_F(Publisher, CancelEndsTheRunningLinksAndBeginsNoMore) {
    writeLocal("SMALL.BMP", bytes(100));
    writeLocal("BIG.BMP", bytes(600000));
    QList<publish::SignTarget> signs;
    for (int k = 2; k <= 5; ++k) {
        const QString host = QStringLiteral("127.0.0.%1").arg(k);
        addSign(host);
        signs << tcpSign(QStringLiteral("S%1").arg(k), host);
    }
    // With two links allowed, S2 and S3 run and S4 and S5 wait.
    publish::GroupPublisher& p = publisher(2);
    ASSERT_TRUE(p.start(sendJob({"SMALL.BMP", "BIG.BMP"}), signs));
    m_clock.advance(6000); // the small file is there, the big one under way
    // Cancelling before runToEnd lets the running links close down on the virtual clock.
    p.cancel();
    runToEnd();

    EXPECT_TRUE(p.cancelled());
    // The first two signs had begun, so both end as Failed.
    for (int i : {0, 1}) {
        EXPECT_EQ(outcome(i).state, SignState::Failed);
        EXPECT_EQ(outcome(i).resultText, "User break!!!");
        EXPECT_EQ(outcome(i).took, QStringList{"SMALL.BMP"});
        EXPECT_GT(outcome(i).percent, 50); // the small file and part of the big one
        EXPECT_LT(outcome(i).percent, 100);
        // As "Cancel" does: the end packet closes the transfer on the sign.
        const LinkTrace& t = *tracesOf(outcome(i).sign.host).back();
        EXPECT_EQ(t.packets.back().type(), signlink::TypeFileEnd);
    }
    // The two waiting signs never opened a link.
    for (int i : {2, 3}) {
        EXPECT_EQ(outcome(i).state, SignState::NotBegun);
        EXPECT_TRUE(tracesOf(outcome(i).sign.host).empty());
    }
    EXPECT_EQ(publish::summaryText(p.job(), p.outcomes(), true),
              "0 of 4 signs took the files; 2 failed: S2 (User break!!!), S3 (User break!!!); 2 "
              "not begun: S4, S5\nS2 took SMALL.BMP\nS3 took SMALL.BMP");
}

TEST_F(Publisher, RetryTakesOnlyWhatFailed) {
    writeLocal("SHOW.BMP", bytes(4000));
    writeLocal("LOGO.ANX", bytes(500));
    addSign("127.0.0.2");
    publish::GroupPublisher& p = publisher();
    ASSERT_TRUE(p.start(sendJob({"SHOW.BMP", "LOGO.ANX"}),
                        {tcpSign("Up", "127.0.0.2"), tcpSign("Late", "127.0.0.3")}));
    runToEnd();
    ASSERT_EQ(outcome(1).resultText, "Connect fail");

    // link() looks up the cores at open time, so this sign is found by the retry's links.
    addSign("127.0.0.3"); // the sign is switched on
    // Counts Up's links before the retry, so the check below can prove the retry left Up alone.
    const size_t upLinks = tracesOf("127.0.0.2").size();
    // Returns true because one sign failed.
    ASSERT_TRUE(p.retryFailed());
    runToEnd();
    // Only index 1 was served in the retry.
    EXPECT_EQ(p.served(), QList<int>{1});
    EXPECT_EQ(outcome(1).state, SignState::Done);
    EXPECT_EQ(outcome(1).took, (QStringList{"SHOW.BMP", "LOGO.ANX"}));
    EXPECT_EQ(signFile("127.0.0.3", "LOGO.ANX"), bytes(500));
    // No new link to Up.
    EXPECT_EQ(tracesOf("127.0.0.2").size(), upLinks);
    // With no failed sign left, there is nothing to retry and the call returns false.
    EXPECT_FALSE(p.retryFailed()); // nothing failed any more
}

TEST_F(Publisher, SerialLineServesOneSignAfterAnother) {
    writeLocal("SHOW.BMP", bytes(6000));
    // Three cores at "COM1" all hear the one serial link.
    for (std::uint8_t id : {1, 2, 3})
        addSign("COM1", id);
    // Must come before publisher(), which takes m_serial as it is at that moment.
    useSerialLine();
    ASSERT_TRUE(
        publisher().start(sendJob({"SHOW.BMP"}),
                          {serialSign("One", 1), serialSign("Two", 2), serialSign("Three", 3)}));
    runToEnd();
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(outcome(i).state, SignState::Done);
        EXPECT_EQ(signFile("COM1", "SHOW.BMP", std::uint8_t(i + 1)), bytes(6000));
    }
    // On the line the operations never overlap: every packet to sign 1, then 2, then 3.
    std::vector<int> ids;
    // The serial link is the only link link() created, so it is m_traces[0]; consecutive equal IDs
    // collapse into one entry.
    for (const signlink::Packet& pk : m_traces[0].packets)
        if (ids.empty() || ids.back() != pk.signId())
            ids.push_back(pk.signId());
    // A later return to an ID would add an extra entry, so 1, 2, 3 means no interleaving.
    EXPECT_EQ(ids, (std::vector<int>{1, 2, 3}));
}

TEST_F(Publisher, EachOperationOnAHeldLineWaitsForItsTurn) {
    writeLocal("SHOW.BMP", bytes(3000));
    for (std::uint8_t id : {1, 2})
        addSign("COM1", id);
    useSerialLine();
    // The links are built by hand: only the serial line plus the claim/release hooks, and no TCP
    // maker.
    publish::GroupPublisher::Links links;
    int holding = 0, most = 0, turns = 0;
    std::vector<std::int64_t> readyAt;
    links.serial = m_serial.get();
    // Another program's bytes keep the line for 200 ms before each turn is given.
    links.claimLine = [&](std::function<void()> ready) {
        // Counts each claim, one per sign.
        ++turns;
        // Grants the turn 200 ms later; holding counts granted turns not yet released.
        m_clock.callAfter(200, [&, ready] {
            most = std::max(most, ++holding);
            readyAt.push_back(m_clock.nowMs());
            ready();
        });
    };
    // Called when a sign's turn is over.
    links.releaseLine = [&] {
        --holding;
    };
    // Built directly rather than through publisher(), so it keeps GroupPublisher's default link
    // limit.
    m_publisher = std::make_unique<publish::GroupPublisher>(m_clock, links);
    m_publisher->setWorkFolder(path("work"));
    ASSERT_TRUE(
        m_publisher->start(sendJob({"SHOW.BMP"}), {serialSign("One", 1), serialSign("Two", 2)}));
    runToEnd();
    // One claim per sign.
    EXPECT_EQ(turns, 2);
    // Every claim was released.
    EXPECT_EQ(holding, 0);
    // At most one turn held at a time, so the second claim was granted only after the first was
    // released.
    EXPECT_EQ(most, 1);
    // Nothing went out on the line before the turn was given.
    ASSERT_EQ(readyAt.size(), 2u);
    // The first write on the line came no earlier than the first grant.
    EXPECT_GE(m_traces[0].writes.front(), readyAt[0]);
    EXPECT_EQ(outcome(1).state, SignState::Done);
}

TEST_F(Publisher, APortThatCannotBeOpenedEndsTheGroupOnce) {
    writeLocal("SHOW.BMP", bytes(100));
    auto port = std::make_unique<signlink::MemoryTransport>();
    // Every open of this port fails with that message.
    port->failOpenWith(QStringLiteral("Permission denied"));
    signlink::MemoryTransport* raw = port.get();
    // Assigned directly instead of through useSerialLine(), so this port has no trace.
    m_serial = std::move(port);
    ASSERT_TRUE(
        publisher().start(sendJob({"SHOW.BMP"}), {serialSign("One", 1), serialSign("Two", 2)}));
    runToEnd();
    EXPECT_EQ(m_publisher->fatalError(), "Permission denied");
    // A single open attempt for the whole group, not one per sign.
    EXPECT_EQ(raw->openCount(), 1);
    EXPECT_EQ(outcome(0).state, SignState::Failed);
    // The second sign is never started after the port failed.
    EXPECT_EQ(outcome(1).state, SignState::NotBegun);
}

TEST_F(Publisher, ALineLostUnderOneSignEndsTheGroupInItsOwnWords) {
    // Large enough to still be under way after 1000 ms.
    writeLocal("SHOW.BMP", bytes(60000));
    for (std::uint8_t id : {1, 2})
        addSign("COM1", id);
    useSerialLine();
    ASSERT_TRUE(
        publisher().start(sendJob({"SHOW.BMP"}), {serialSign("One", 1), serialSign("Two", 2)}));
    m_clock.advance(1000);
    // useSerialLine() put a Traced in m_serial, so the cast holds; Traced's error handler checks
    // lost() and reports a lost link rather than a plain error.
    static_cast<Traced&>(*m_serial).inner().loseLink("The serial line COM1 was lost.");
    runToEnd();
    // The message passed to loseLink is reported word for word.
    EXPECT_EQ(outcome(0).resultText, "The serial line COM1 was lost.");
    EXPECT_EQ(outcome(1).state, SignState::NotBegun);
    EXPECT_EQ(m_publisher->fatalError(), "The serial line COM1 was lost.");
}

TEST_F(Publisher, SixteenLinksKeepEveryPauseBeforeAPacket) {
    writeLocal("SHOW.BMP", bytes(20000));
    QList<publish::SignTarget> signs;
    // k from 2 to 17 is sixteen hosts, which equals publisher()'s default limit of 16, so every
    // link runs at once.
    for (int k = 2; k < 18; ++k) {
        const QString host = QStringLiteral("127.0.0.%1").arg(k);
        addSign(host);
        signs << tcpSign(host, host);
    }
    ASSERT_TRUE(publisher().start(sendJob({"SHOW.BMP"}), signs));
    runToEnd();
    ASSERT_EQ(m_traces.size(), 16u);
    for (const LinkTrace& t : m_traces) {
        SCOPED_TRACE(t.host.toStdString());
        // With one step each, each host has a single link.
        ASSERT_EQ(t.writes.size(), 12u); // header, ten blocks, end packet
        // Starting far in the past lets the first write pass both checks.
        std::int64_t lastHeard = -1000000, lastWrote = -1000000;
        for (const auto& [at, wrote] : t.events) {
            if (!wrote) {
                lastHeard = at;
                continue;
            }
            // Each write comes at least 30 ms after the last answer and after the previous write,
            // even with sixteen links sharing the clock.
            EXPECT_GE(at - lastHeard, 30);
            EXPECT_GE(at - lastWrote, 30);
            lastWrote = at;
        }
    }
    for (const auto& o : m_publisher->outcomes())
        EXPECT_EQ(o.state, SignState::Done);
}

TEST_F(Publisher, VerifyFetchesEachSignsCopyIntoAFolderOfItsOwn) {
    writeLocal("SHOW.BMP", bytes(5000));
    addSign("127.0.0.2");
    addSign("127.0.0.3");
    publish::GroupJob job = sendJob({"SHOW.BMP"});
    job.verify = true;
    ASSERT_TRUE(publisher().start(job, {tcpSign("A", "127.0.0.2"), tcpSign("B", "127.0.0.3")}));
    runToEnd();
    for (const char* host : {"127.0.0.2", "127.0.0.3"}) {
        int gets = 0;
        for (const LinkTrace* t : tracesOf(host))
            for (const signlink::Packet& p : t->packets)
                gets += p.type() == signlink::TypeCommand && p.status() == signlink::SubGet;
        // Exactly one fetch per sign.
        EXPECT_EQ(gets, 1) << host;
    }
    EXPECT_EQ(outcome(0).state, SignState::Done);
    EXPECT_EQ(outcome(1).state, SignState::Done);
    // After the run, no sign's folder is left in the work folder.
    EXPECT_TRUE(QDir(path("work")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty());
}

TEST_F(Publisher, ReplaceDeletesTheSignsOlderCopyFirst) {
    writeLocal("SHOW.BMP", bytes(3000, 5));
    addSign("127.0.0.2");
    addSign("127.0.0.3", 1, signsim::Fault::Exists); // refuses every file, whatever it holds
    for (const char* host : {"127.0.0.2", "127.0.0.3"}) {
        // Puts an older file straight into each sign's disk, so the replace path meets an existing
        // copy.
        QFile old(m_signs[host][0]->config().diskFolder + "/SHOW.BMP");
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("older");
    }
    publish::GroupJob job = sendJob({"SHOW.BMP"});
    job.replace = true;
    ASSERT_TRUE(publisher().start(job, {tcpSign("A", "127.0.0.2"), tcpSign("B", "127.0.0.3")}));
    runToEnd();
    EXPECT_EQ(outcome(0).state, SignState::Done);
    EXPECT_EQ(signFile("127.0.0.2", "SHOW.BMP"), bytes(3000, 5));
    // A sign that refuses again is not asked twice.
    EXPECT_EQ(outcome(1).resultText, "Sign has a same file!!!");
    EXPECT_EQ(tracesOf("127.0.0.3").size(), 3u); // send, delete, send
}

TEST_F(Publisher, ACommandTakesTheValueChosenOnce) {
    addSign("127.0.0.2");
    addSign("127.0.0.3");
    publish::GroupJob job;
    job.group = "Hall";
    job.command = "date";
    // A single SetDate step with no files.
    job.steps = {{Operation::SetDate, {}, {}}};
    // The check below reads these fields as month 12, day 25, year 2026.
    job.dateTime = signlink::DateTimeEntry{12, 25, 2026, 0, 0, 0};
    ASSERT_TRUE(publisher().start(job, {tcpSign("A", "127.0.0.2"), tcpSign("B", "127.0.0.3")}));
    runToEnd();
    for (const char* host : {"127.0.0.2", "127.0.0.3"})
        EXPECT_EQ(m_signs[host][0]->signTime().date(), QDate(2026, 12, 25)) << host;
    EXPECT_EQ(publish::summaryText(m_publisher->job(), m_publisher->outcomes(), false),
              "2 of 2 signs took the command");
}
