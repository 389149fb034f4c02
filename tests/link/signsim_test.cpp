// The engine against the virtual sign's own logic, in-process on virtual time.
#include "engine_fixture.h"
#include "signsim/signcore.h"
#include "signsim/signsession.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace linktest;

namespace {

// Fixture that runs the engine against an in-process virtual sign: bytes the engine writes arrive
// at signEnd and go to the session, and the session's replies are written back through signEnd.
class SignSimTest : public EngineTest {
protected:
    // Builds a new SignCore on signDisk with the given fault, and a session that answers through
    // signEnd. Calling it again replaces the core and session. Files already in signDisk stay
    // there, because every core uses the same folder.
    void start(signsim::Fault fault = signsim::Fault::None) {
        signsim::SignConfig cfg;
        cfg.diskFolder = signDisk.path();
        cfg.fault = fault;
        core = std::make_unique<signsim::SignCore>(clock, cfg);
        session = std::make_unique<signsim::SignSession>(
            *core, [this](const QByteArray& b) { signEnd->write(b); });
        signEnd->setReceiveHandler([this](QByteArrayView c) { session->receive(c); });
    }

    // Writes data under pcFolder and returns the full path, which is passed as the operation's
    // text. If the open fails, the test is marked failed but the path is still returned.
    QString writeLocal(const QString& name, const QByteArray& data) {
        QFile f(pcFolder.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
        return f.fileName();
    }

    QTemporaryDir signDisk;
    QTemporaryDir pcFolder;
    std::unique_ptr<signsim::SignCore> core;
    std::unique_ptr<signsim::SignSession> session;
};

// Deterministic content, so a byte lost or moved in transfer shows up. Byte i is (13i + 7) & 0xFF:
// 0 gives 7, 1 gives 20, and 20 gives 267 & 255 = 11.
QByteArray bytes(int n) {
    QByteArray d(n, Qt::Uninitialized);
    for (int i = 0; i < n; ++i)
        d[i] = char((i * 13 + 7) & 0xFF);
    return d;
}

} // namespace

TEST_F(SignSimTest, SendListGetAndDeleteRoundTrip) {
    start();
    const QByteArray data = bytes(5000);
    EXPECT_EQ(run(Operation::SendFile, {.text = writeLocal("SHOW.ANX", data)}), Result::TransOk);

    // The listing and the fetched file both land in this folder. The listing arrives as DIR.TMP.
    QTemporaryDir fetched;
    EXPECT_EQ(run(Operation::Listing, {.targetFolder = fetched.path()}), Result::ReceiveOk);
    QFile dir(fetched.filePath("DIR.TMP"));
    ASSERT_TRUE(dir.open(QIODevice::ReadOnly));
    const QByteArray listing = dir.readAll();
    EXPECT_TRUE(listing.contains("SHOW")) << listing.toStdString();
    EXPECT_TRUE(listing.contains("file(s)")) << listing.toStdString();

    EXPECT_EQ(run(Operation::GetFile, {.text = "SHOW.ANX", .targetFolder = fetched.path()}),
              Result::ReceiveOk);
    QFile got(fetched.filePath("SHOW.ANX"));
    ASSERT_TRUE(got.open(QIODevice::ReadOnly));
    EXPECT_EQ(got.readAll(), data);

    EXPECT_EQ(run(Operation::Delete, {.text = "SHOW.ANX"}), Result::TransOk);
    // Reads the sign's disk directly instead of asking over the link, so the delete is confirmed
    // on the sign itself.
    EXPECT_FALSE(core->disk().exists("SHOW.ANX"));
}

TEST_F(SignSimTest, CommandsReachTheSign) {
    start();
    EngineSettings s;
    s.dateFormat = "YYYY-MM-DD!V40";
    s.timeFormat = "hh:mm!24!am!V40";
    s.baudRate = 19200;
    // The settings must be in place before the operations run, because SetFormats and SetBaudRate
    // take their values from them rather than from the call.
    engine->setSettings(s);
    EXPECT_EQ(run(Operation::SetFormats), Result::TransOk);
    EXPECT_EQ(core->dateFormat(), "YYYY-MM-DD!V40");
    EXPECT_EQ(run(Operation::SetDimming, {.dimLevel = 2}), Result::TransOk);
    EXPECT_EQ(core->dimming(), 2);
    EXPECT_EQ(run(Operation::SetBaudRate), Result::TransOk);
    EXPECT_EQ(core->baudRate(), 19200u);
    // The fields go month, day, year, then the time. So {11, 4, 2002, ...} is read back as
    // QDate(2002, 11, 4).
    host.dateTime = DateTimeEntry{11, 4, 2002, 9, 5, 0};
    EXPECT_EQ(run(Operation::SetDate), Result::TransOk);
    EXPECT_EQ(core->signTime().date(), QDate(2002, 11, 4));
    EXPECT_EQ(run(Operation::Replay), Result::TransOk);
    EXPECT_EQ(run(Operation::Restart), Result::TransOk);
}

// Each fault is injected into a fresh sign and must give its own result. Nlen gives CrcError, just
// as Crc does, and Noise still ends in TransOk.
TEST_F(SignSimTest, FaultsGiveTheirResults) {
    using F = signsim::Fault;
    struct Case {
        F fault;
        Result result;
    } cases[] = {{F::Crc, Result::CrcError},          {F::Nlen, Result::CrcError},
                 {F::Resend, Result::ResendOver},     {F::Silent, Result::TimeOut},
                 {F::Exists, Result::SameFile},       {F::DiskFull, Result::DiskFull},
                 {F::OpenErr, Result::FileOpenError}, {F::Noise, Result::TransOk}};
    const QString path = writeLocal("LOGO.BMP", bytes(3000));
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.fault));
        // A new sign for every case, so no fault carries over into the next case.
        start(c.fault);
        EXPECT_EQ(run(Operation::SendFile, {.text = path}), c.result);
    }
}

TEST_F(SignSimTest, PlayLogShowsWhatTheSignPlayed) {
    start();
    EXPECT_EQ(run(Operation::SendFile, {.text = writeLocal("A.BMP", bytes(10))}), Result::TransOk);
    EXPECT_EQ(run(Operation::InsertPlay, {.text = pcFolder.filePath("A.BMP")}), Result::TransOk);
    // Clears the results of the two earlier runs, so the checks below see only the play log.
    host.result.reset();
    ASSERT_TRUE(engine->start(Operation::ShowPlayLog));
    // After 12 s of virtual time the play log is still open. It streams lines but reports no
    // result until closePlayLog is called.
    clock.advance(12000);
    EXPECT_FALSE(host.result.has_value());
    EXPECT_FALSE(host.logLines.isEmpty());
    EXPECT_TRUE(host.logLines.join("\n").contains("A.BMP"))
        << host.logLines.join("\n").toStdString();
    engine->closePlayLog();
    clock.runUntil([&] { return host.result.has_value(); });
    // Closing the play log finishes with Result::None rather than a transfer result.
    EXPECT_EQ(host.result, Result::None);
}
