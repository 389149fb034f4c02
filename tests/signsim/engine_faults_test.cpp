// The PC's transfer engine against the virtual sign, in-process on virtual time: each fault
// the sign can show ends the operation with its result and message, never hangs, and never
// leaves a damaged local file.
#include "common/link/transferengine.h"
#include "common/link/transport.h"
#include "tests/signsim/signharness.h"
#include "tests/signsim/testfiles.h"

#include <QCryptographicHash>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace signsim;
namespace sl = signlink;

namespace {

struct RecordingHost : sl::TransferHost {
    QStringList statuses;
    QStringList messages;
    std::optional<sl::Result> result;
    void showStatus(const QString& t) override { statuses << t; }
    void setGauge(int) override {}
    void showMessage(const QString& t, const QString&) override { messages << t; }
    bool askQuestion(const QString&, const QString&) override { return false; }
    std::optional<sl::DateTimeEntry> askDateTime(sl::DateTimeGroup) override { return {}; }
    // run() waits on this being set, so it marks the end of an operation.
    void finished(sl::Result r) override { result = r; }
};

// Engine and sign joined by an in-memory link; the sign closes its end for the drop fault.
struct Bench {
    QTemporaryDir tmp;
    platform::VirtualClock clock;
    RecordingHost host;
    // Two ends of one in-memory link: pc belongs to the engine, signEnd to the virtual sign.
    std::unique_ptr<sl::MemoryTransport> pc, signEnd;
    std::unique_ptr<SignCore> core;
    std::unique_ptr<SignSession> session;
    // Declared after clock and host, so both exist when the engine is built from them.
    sl::TransferEngine engine{clock, host};

    explicit Bench(Fault fault) {
        QDir(tmp.path()).mkpath(QStringLiteral("disk"));
        QDir(tmp.path()).mkpath(QStringLiteral("local"));
        // Bytes written on one end are delivered to the other.
        std::tie(pc, signEnd) = sl::MemoryTransport::pair();
        // Both ends deliver on the virtual clock, so nothing arrives until the clock is advanced.
        pc->setDeliveryClock(&clock);
        signEnd->setDeliveryClock(&clock);
        // Only the sign's end is opened here; the PC's end is handed to the engine below.
        signEnd->open();
        SignConfig cfg;
        cfg.diskFolder = tmp.path() + QStringLiteral("/disk");
        cfg.fault = fault;
        core = std::make_unique<SignCore>(clock, cfg);
        // The sign's answers go out through signEnd, and the sign's hang-up closes signEnd, which
        // is how the drop fault reaches the engine.
        session = std::make_unique<SignSession>(
            *core, [this](const QByteArray& b) { signEnd->write(b); },
            [this] { signEnd->close(); });
        // Everything the engine sends arrives at the sign session.
        signEnd->setReceiveHandler([this](QByteArrayView b) { session->receive(b); });
        engine.attach(pc.get());
    }
    QString local(const QString& name) const {
        return tmp.path() + QStringLiteral("/local/") + name;
    }
    QString onSign(const QString& name) const {
        return tmp.path() + QStringLiteral("/disk/") + name;
    }

    // Starts op and advances virtual time until the host records a result or 120000 passes on the
    // clock.
    sl::Result run(sl::Operation op, sl::OperationArgs args) {
        // Clears the previous operation's result so it cannot end this wait at once.
        host.result.reset();
        EXPECT_TRUE(engine.start(op, args));
        EXPECT_TRUE(clock.runUntil([&] { return host.result.has_value(); }, 120000))
            << "operation hung";
        // An operation that never finished reports Result::None.
        return host.result.value_or(sl::Result::None);
    }
};

using signsim::testing::readFile;
using signsim::testing::sample;

// ASSERT_TRUE can only stand in a void function, so the check is wrapped here; a failure returns
// from this wrapper, not from the test.
void writeFile(const QString& path, const QByteArray& data) {
    ASSERT_TRUE(signsim::testing::writeFile(path, data));
}

// text carries the local path; remoteName, when set, is the name the file is sent under.
sl::OperationArgs pathArgs(const QString& path, const QString& remoteName = QString()) {
    sl::OperationArgs a;
    a.text = path;
    a.remoteName = remoteName;
    return a;
}

// Fetches into folder (the name on the sign for a get; empty for the listing).
sl::OperationArgs fetchArgs(const QString& name, const QString& folder) {
    sl::OperationArgs a;
    a.text = name;
    a.targetFolder = folder;
    return a;
}

} // namespace

TEST(EngineAgainstSign, CleanSendAndGetRoundTrip) {
    Bench b(Fault::None);
    // 4196 bytes: two whole 2048-byte blocks and a last block of 100.
    const QByteArray data = sample(4096 + 100);
    writeFile(b.local(QStringLiteral("LOGO.BMP")), data);
    EXPECT_EQ(b.run(sl::Operation::SendFile, pathArgs(b.local(QStringLiteral("LOGO.BMP")))),
              sl::Result::TransOk);
    EXPECT_EQ(readFile(b.onSign(QStringLiteral("LOGO.BMP"))), data);
    // The local copy is deleted so that the get must write it again.
    QFile::remove(b.local(QStringLiteral("LOGO.BMP")));
    EXPECT_EQ(b.run(sl::Operation::GetFile,
                    fetchArgs(QStringLiteral("LOGO.BMP"), b.tmp.path() + QStringLiteral("/local"))),
              sl::Result::ReceiveOk);
    EXPECT_EQ(readFile(b.local(QStringLiteral("LOGO.BMP"))), data);
    EXPECT_EQ(b.run(sl::Operation::InsertPlay, pathArgs(b.local(QStringLiteral("LOGO.BMP")))),
              sl::Result::TransOk);
    // The insert-play command shows up as the newest line of the sign's play log.
    EXPECT_TRUE(b.core->playLog().lines().last().endsWith(QLatin1String("Insert Play LOGO.BMP")));
}

TEST(EngineAgainstSign, EachFaultEndsWithItsResultAndMessage) {
    const struct {
        Fault fault;
        sl::Result result;
        // Each case pairs a fault with the result the engine must report for it.
        const char* text; // message box, or the status text of the result
    } cases[] = {
        {Fault::Crc, sl::Result::CrcError, "CRC Error!!!"},
        {Fault::Nlen, sl::Result::CrcError, "CRC Error!!!"},
        {Fault::Resend, sl::Result::ResendOver, "Resend over 3 times!!!"},
        {Fault::Silent, sl::Result::TimeOut, "Time Out Error!!!"},
        {Fault::Exists, sl::Result::SameFile, "Sign has a same file!!!"},
        {Fault::DiskFull, sl::Result::DiskFull, "Sign Insufficiend disk space!!!"},
        {Fault::OpenErr, sl::Result::FileOpenError, "Sign File Open Error!!!"},
        {Fault::Noise, sl::Result::TransOk, " Trans OK "},
        {Fault::Drop, sl::Result::TimeOut, "Time Out Error!!!"},
    };
    const QByteArray data = sample(5000);
    for (const auto& c : cases) {
        // Labels failures with the fault's name, taken from the '|'-separated list at index
        // int(fault) - 1.
        SCOPED_TRACE(faultNames().split(QLatin1Char('|')).value(int(c.fault) - 1).toStdString());
        Bench b(c.fault);
        writeFile(b.local(QStringLiteral("LOGO.BMP")), data);
        EXPECT_EQ(b.run(sl::Operation::SendFile, pathArgs(b.local(QStringLiteral("LOGO.BMP")))),
                  c.result);
        // The text may reach the operator as a message box or as a status line; either counts.
        EXPECT_TRUE(b.host.messages.contains(QString::fromLatin1(c.text)) ||
                    b.host.statuses.contains(QString::fromLatin1(c.text)))
            << b.host.messages.join(QLatin1Char('|')).toStdString();
        // The file being sent is never touched, whatever the sign does.
        EXPECT_EQ(readFile(b.local(QStringLiteral("LOGO.BMP"))), data);
        // The sign holds the whole file or nothing.
        const QByteArray stored = readFile(b.onSign(QStringLiteral("LOGO.BMP")));
        EXPECT_TRUE(stored == "<missing>" || stored == data);
        // The whole file is on the sign exactly when the send reported TransOk; every other fault
        // leaves nothing stored, while Noise still succeeds.
        EXPECT_EQ(stored == data, c.result == sl::Result::TransOk);
    }
}

TEST(EngineAgainstSign, FailedFetchKeepsTheLocalFile) {
    // Crc, Silent and Drop must fail the fetch; Noise must still deliver the file.
    for (Fault fault : {Fault::Crc, Fault::Silent, Fault::Drop, Fault::Noise}) {
        Bench b(fault);
        const QByteArray onSign = sample(7000);
        writeFile(b.onSign(QStringLiteral("NEWS.ANX")), onSign);
        writeFile(b.local(QStringLiteral("NEWS.ANX")), "the operator's own copy");
        const sl::Result r =
            b.run(sl::Operation::GetFile,
                  fetchArgs(QStringLiteral("NEWS.ANX"), b.tmp.path() + QStringLiteral("/local")));
        const QByteArray local = readFile(b.local(QStringLiteral("NEWS.ANX")));
        // Only a successful fetch replaces the operator's copy; a failed one leaves it byte for
        // byte.
        if (fault == Fault::Noise) {
            EXPECT_EQ(r, sl::Result::ReceiveOk);
            EXPECT_EQ(local, onSign);
        } else {
            EXPECT_NE(r, sl::Result::ReceiveOk);
            EXPECT_EQ(local, "the operator's own copy");
        }
        // Exactly one file in the local folder: no partial or temporary file is left beside the
        // operator's copy.
        EXPECT_EQ(QDir(b.tmp.path() + QStringLiteral("/local")).entryList(QDir::Files).size(), 1);
    }
}

TEST(EngineAgainstSign, ListingAndRefusedNames) {
    Bench b(Fault::None);
    writeFile(b.onSign(QStringLiteral("LOGO.BMP")), "x");
    EXPECT_EQ(b.run(sl::Operation::Listing,
                    fetchArgs(QString(), b.tmp.path() + QStringLiteral("/local"))),
              sl::Result::ReceiveOk);
    // The listing is written as DIR.TMP in the target folder, with name and extension in separate
    // padded columns.
    EXPECT_TRUE(readFile(b.local(QStringLiteral("DIR.TMP"))).contains("LOGO     BMP"));
    // A name with a path in it is refused by the sign: the PC hears "cannot open".
    writeFile(b.local(QStringLiteral("A.BMP")), "x");
    // Sending under the remote name "..\A.BMP" fails as FileOpenError.
    EXPECT_EQ(b.run(sl::Operation::SendFile,
                    pathArgs(b.local(QStringLiteral("A.BMP")), QStringLiteral("..\\A.BMP"))),
              sl::Result::FileOpenError);
    // Fetching a name the sign does not hold also ends as FileOpenError.
    EXPECT_EQ(b.run(sl::Operation::GetFile,
                    fetchArgs(QStringLiteral("NONE.BMP"), b.tmp.path() + QStringLiteral("/local"))),
              sl::Result::FileOpenError);
}
