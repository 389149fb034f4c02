// The real program without a window: settings for the virtual sign, the sign text of a
// message, and sending it to a running signsim over TCP and over a pseudo-terminal.
#include "common/settings/inifile.h"
#include "common/signtext/pagedata.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Folder holding the built linex and signsim programs, read from SIGNSUITE_BIN_DIR; each program
// path is this folder plus "/" and the program name.
QString binDir() {
    return qEnvironmentVariable("SIGNSUITE_BIN_DIR");
}

// Returns an empty array when the file cannot be opened, so a file that was never written fails
// the comparison that follows instead of stopping the test at the read.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Expected bytes of exporting the HELLO.LNX written in SetUp, with ID 01 and file name HELLO.TXT:
// 22 '@' bytes, then one command per line, each line ending in CR LF. The TCP test compares the
// sign's stored copy against this with the '@' run and the last CR LF removed.
const QByteArray kHelloText = QByteArray(22, '@') +
                              "{P,N=01,M=ZOR}\r\n{F,HELLO.TXT}\r\n{W}\r\n"
                              "{T,X=133,Y=000,^F5^CR^S0AB}\r\n{A,01,000,016,3}\r\n"
                              "{K,00000005}\r\n{E}\r\n";

// Each test gets a fresh temporary tree with cfg, work, msg and disk folders. linex runs with its
// settings and work folders redirected there and with msg as its working directory, so bare names
// such as HELLO.LNX resolve inside msg.
class LinexProgram : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_tmp.isValid());
        for (const char* d : {"cfg", "work", "msg", "disk"})
            QDir(m_tmp.path()).mkpath(QString::fromLatin1(d));
        // Starts from the full system environment so the child keeps everything else the test
        // runner had; only the two folder variables are overridden.
        m_env = QProcessEnvironment::systemEnvironment();
        m_env.insert("SIGNSUITE_WINDIR", path("cfg"));
        m_env.insert("SIGNSUITE_WORKDIR", path("work"));
        // The example message: frame 1 "AB", font 5, red, normal, centred, function 1.
        signtext::TPageData page;
        page.name = "Page 1";
        page.text[0] = "AB";
        page.font[0] = "55";
        page.color[0] = "00";
        page.kind[0] = "00";
        page.align[0] = "C";
        page.func[0] = 1;
        // HELLO.LNX is the one-page message that every test exports or sends; a failed write stops
        // SetUp, which skips the test body.
        ASSERT_TRUE(signtext::writePageFile(path("msg/HELLO.LNX"), {page}, 4));
    }
    void TearDown() override {
        // Kills signsim only if a test started it and it is still running, then waits so the
        // QProcess is not destroyed while its child still runs.
        if (m_sim.state() != QProcess::NotRunning) {
            m_sim.kill();
            m_sim.waitForFinished(5000);
        }
    }
    QString path(const QString& rel) const { return m_tmp.path() + "/" + rel; }

    // Result of one linex run: exit status, decoded stdout and stderr, and the wall time in
    // milliseconds, which the TCP test checks against a lower bound.
    struct Run {
        int code = -1;
        QString out, err;
        qint64 ms = 0;
    };
    // Blocks for up to 60 seconds; a timeout is recorded as a non-fatal failure and whatever
    // output and status exist are still returned.
    Run linex(const QStringList& args) {
        QProcess p;
        p.setProcessEnvironment(m_env);
        p.setWorkingDirectory(path("msg"));
        QElapsedTimer t;
        t.start();
        p.start(binDir() + "/linex", args);
        EXPECT_TRUE(p.waitForFinished(60000));
        return {p.exitCode(), QString::fromLocal8Bit(p.readAllStandardOutput()),
                QString::fromLocal8Bit(p.readAllStandardError()), t.elapsed()};
    }
    // Starts signsim with the given arguments plus its --disk folder and collects stdout until the
    // pattern matches, returning the first capture group, such as the port or pty name it reports.
    // Output is accumulated because one line can arrive in several reads. Each wait allows 10
    // seconds of silence; if output stops without a match, a failure is recorded with everything
    // seen and an empty string is returned, which callers assert against.
    QString startSign(const QStringList& args, const QString& pattern) {
        m_sim.setProgram(binDir() + "/signsim");
        m_sim.setArguments(args + QStringList{"--disk", path("disk")});
        m_sim.start();
        if (!m_sim.waitForStarted(10000)) {
            ADD_FAILURE() << m_sim.errorString().toStdString();
            return {};
        }
        QString seen;
        const QRegularExpression re(pattern);
        while (m_sim.waitForReadyRead(10000)) {
            seen += QString::fromLocal8Bit(m_sim.readAllStandardOutput());
            const auto m = re.match(seen);
            if (m.hasMatch())
                return m.captured(1);
        }
        ADD_FAILURE() << seen.toStdString() << m_sim.readAllStandardError().toStdString();
        return {};
    }
    // Writes one key in a file under cfg, normally to override what --seed-settings put there; a
    // failed write stops the test.
    void setIni(const QString& file, const QString& s, const QString& k, const QString& v) {
        ASSERT_EQ(settings::IniFile(path("cfg/") + file).writeString(s, k, v),
                  settings::WriteStatus::Ok);
    }

    QTemporaryDir m_tmp;
    QProcessEnvironment m_env;
    QProcess m_sim;
};

TEST_F(LinexProgram, SeedsSettingsOnceAndExportsTheExampleByteForByte) {
    Run r = linex({"--seed-settings"});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    settings::IniFile ini(path("cfg/LINEX.INI"));
    EXPECT_EQ(ini.readString("SIGN 1", "Name"), "Virtual sign");
    EXPECT_EQ(ini.readString("SIGN 1", "IP"), "127.0.0.1");
    EXPECT_EQ(ini.readString("Send", "SignID"), "1");
    // A value changed by hand must survive a second --seed-settings run.
    setIni("LINEX.INI", "SIGN 1", "IP", "10.0.0.9");
    EXPECT_EQ(linex({"--seed-settings"}).code, 0);
    EXPECT_EQ(ini.readString("SIGN 1", "IP"), "10.0.0.9"); // kept

    r = linex({"--export", "HELLO.LNX"});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(readAll(path("msg/HELLO.TXT")), kHelloText);

    // With an explicit output path, --id 7 and --tx2, the ID is written as two digits and the file
    // command names the .TX2 extension even though the output file is OTHER.TXT.
    r = linex({"--export", "HELLO.LNX", path("msg/OTHER.TXT"), "--id", "7", "--tx2"});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(readAll(path("msg/OTHER.TXT")).contains("{P,N=07,M=ZOR}\r\n{F,OTHER.TX2}"));

    // A page file that does not exist and an ID of 100 must both end with a failing status.
    EXPECT_NE(linex({"--export", "MISSING.LNX"}).code, 0);
    EXPECT_NE(linex({"--export", "HELLO.LNX", "--id", "100"}).code, 0);
}

TEST_F(LinexProgram, ExportWritesTheSignTextAloneIntoAnExistingFolder) {
    // OUT.LNX is another message of three pages: exporting to OUT.TXT leaves it as it was.
    signtext::TPageData page;
    page.name = "Other";
    ASSERT_TRUE(signtext::writePageFile(path("msg/out.lnx"), {page, page, page}, 4));
    const QByteArray other = readAll(path("msg/out.lnx"));
    const QByteArray hello = readAll(path("msg/HELLO.LNX"));
    // A bare output name lands in the working folder msg; out.lnx differs from OUT only in case
    // and must come through unchanged.
    Run r = linex({"--export", "HELLO.LNX", "OUT.TXT"});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(readAll(path("msg/OUT.TXT")).contains("{F,OUT.TXT}"));
    EXPECT_EQ(readAll(path("msg/out.lnx")), other);
    EXPECT_EQ(readAll(path("msg/HELLO.LNX")), hello);
    // Export writes only the sign text, never a page file beside it.
    EXPECT_FALSE(QFile::exists(path("msg/OUT.LNX")));

    // A missing folder is an error, named, and is not made.
    r = linex({"--export", "HELLO.LNX", path("msg/new/deeper/OUT.TXT")});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains(path("msg/new/deeper"))) << r.err.toStdString();
    EXPECT_FALSE(QDir(path("msg/new")).exists());

    // The page file itself is never the target.
    EXPECT_EQ(linex({"--export", "HELLO.LNX", "hello.lnx"}).code, 2);
    EXPECT_EQ(readAll(path("msg/HELLO.LNX")), hello);
}

TEST_F(LinexProgram, SendsToTheVirtualSignOverTcp) {
    // Port 0 lets the system choose a free port; the pattern captures the port signsim reports.
    const QString port = startSign({"--tcp", "127.0.0.1:0"}, "listening on 127\\.0\\.0\\.1:(\\d+)");
    ASSERT_FALSE(port.isEmpty());
    ASSERT_EQ(linex({"--seed-settings"}).code, 0);
    // The IP setting carries host and port together as host:port.
    setIni("LINEX.INI", "SIGN 1", "IP", "127.0.0.1:" + port);

    const Run r = linex({"--send", "HELLO.LNX"});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    // Only a lower bound is checked, so a slower run still passes.
    EXPECT_GE(r.ms, 1050);
    // Seven progress lines of the form [nnnn/nnnn], each on its own line, are expected on stdout.
    EXPECT_EQ(r.out.count(QRegularExpression("\\[\\d{4}/\\d{4}\\]\\n")), 7) << r.out.toStdString();
    const QByteArray msg = readAll(path("cfg/SEND.MSG"));
    EXPECT_EQ(msg.left(2), QByteArray("\x24\x00", 2));
    EXPECT_EQ(msg.size(), kHelloText.size()); // CR LF after each line, two length bytes each
    QByteArray onDisk;
    // Polls up to 50 times at 100 ms each, about five seconds, for the sign to store the file;
    // waitForReadyRead serves as a pause that returns early whenever signsim prints.
    for (int i = 0; i < 50 && onDisk.isEmpty(); ++i) {
        m_sim.waitForReadyRead(100);
        onDisk = readAll(path("disk/HELLO.TXT"));
    }
    // The sign keeps the commands from the header on, one a line.
    EXPECT_EQ(onDisk, kHelloText.mid(22).chopped(2));

    // Unknown sign, no listener: refused with a message and a failing exit status.
    EXPECT_NE(linex({"--send", "HELLO.LNX", "--sign", "Nowhere"}).code, 0);
    // Port 1 on loopback is expected to have no listener, so the connection is refused.
    setIni("LINEX.INI", "SIGN 1", "IP", "127.0.0.1:1");
    const Run refused = linex({"--send", "HELLO.LNX"});
    EXPECT_NE(refused.code, 0);
    EXPECT_FALSE(refused.err.isEmpty());
}

TEST_F(LinexProgram, SendsOverASerialLine) {
    const QString link = path("ttysign");
    // signsim creates a pseudo-terminal and links it at ttysign, then prints a "pty" line once it
    // is ready.
    ASSERT_FALSE(startSign({"--pty", link}, "pty (\\S+)").isEmpty());
    ASSERT_EQ(linex({"--seed-settings"}).code, 0);
    // COM1 is mapped to the pty link in TRANS.INI, and IS TCP = 0 makes linex send over the serial
    // port.
    setIni("TRANS.INI", "Ports", "COM1", link);
    setIni("LINEX.INI", "Connection", "IS TCP", "0");

    // With --tx2 the sign stores the message as HELLO.TX2, which is the file polled for.
    const Run r = linex({"--send", "HELLO.LNX", "--tx2"});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    QByteArray onDisk;
    for (int i = 0; i < 50 && onDisk.isEmpty(); ++i) {
        m_sim.waitForReadyRead(100);
        onDisk = readAll(path("disk/HELLO.TX2"));
    }
    EXPECT_TRUE(onDisk.contains("{F,HELLO.TX2}")) << onDisk.toStdString();
}

} // namespace
