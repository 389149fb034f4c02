// signctl's score commands end to end: export and import of score files, and Clear, Delete
// and Send byte for byte over a pseudo-terminal, the last into a running signsim.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

namespace {

// signctl and signsim come from SIGNSUITE_BIN_DIR when it is set, else from the bin folder two
// levels above the test binary.
QString binDir() {
    const QByteArray env = qgetenv("SIGNSUITE_BIN_DIR");
    return env.isEmpty() ? QCoreApplication::applicationDirPath() + QStringLiteral("/../../bin")
                         : QString::fromLocal8Bit(env);
}

// The same stream exportScore gives for sign 7 with 90 seconds; it is the reference for import,
// export and send.
const QByteArray kExample = "@@@@@@@@@@@@@@@@@@@@@@{P,N=07,M=ZOR}\r\n{F,SCORE.TX2}\r\n{W}\r\n"
                            "{T,X=000,Y=000,^F2^CR^S0HOME 12}\r\n"
                            "{T,X=064,Y=000,^F0^CG^SB^T2}\r\n{K,00000130}\r\n{E}";

// A pseudo-terminal whose far end the test reads.
class Pty {
public:
    // When posix_openpt, grantpt or unlockpt fails, the path stays empty and no slave is opened.
    Pty() {
        m_master = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (m_master < 0 || ::grantpt(m_master) != 0 || ::unlockpt(m_master) != 0)
            return;
        m_path = QString::fromLocal8Bit(::ptsname(m_master));
        // Held open so the line never hangs up between the program's open and close.
        m_slave = ::open(::ptsname(m_master), O_RDWR | O_NOCTTY);
        ::fcntl(m_master, F_SETFL, ::fcntl(m_master, F_GETFL) | O_NONBLOCK);
    }
    // Closes only the descriptors that were opened.
    ~Pty() {
        for (int fd : {m_master, m_slave})
            if (fd >= 0)
                ::close(fd);
    }
    const QString& path() const { return m_path; }
    // Reads until read returns 0 or -1; with O_NONBLOCK, -1 also means nothing is there for now.
    QByteArray drain() {
        QByteArray out;
        char buf[4096];
        for (ssize_t n; (n = ::read(m_master, buf, sizeof buf)) > 0;)
            out.append(buf, n);
        return out;
    }

private:
    int m_master = -1;
    int m_slave = -1;
    QString m_path;
};

class ScoreCtl : public ::testing::Test {
protected:
    // Four folders are made in the temporary directory, and the SIGNSUITE_* variables set to them
    // go into every process this fixture starts.
    void SetUp() override {
        ASSERT_TRUE(m_tmp.isValid());
        for (const char* d : {"disk", "cfg", "prog", "work"})
            QDir(m_tmp.path()).mkpath(QString::fromLatin1(d));
        m_env = QProcessEnvironment::systemEnvironment();
        m_env.insert(QStringLiteral("SIGNSUITE_WINDIR"), path(QStringLiteral("cfg")));
        m_env.insert(QStringLiteral("SIGNSUITE_PROGDIR"), path(QStringLiteral("prog")));
        m_env.insert(QStringLiteral("SIGNSUITE_WORKDIR"), path(QStringLiteral("work")));
    }
    // Stops a signsim left running, waiting up to five seconds.
    void TearDown() override {
        if (m_sim.state() != QProcess::NotRunning) {
            m_sim.kill();
            m_sim.waitForFinished(5000);
        }
    }
    QString path(const QString& rel) const { return m_tmp.path() + QLatin1Char('/') + rel; }
    // Fails the test if the file cannot be opened; the number of bytes written is not checked.
    void writeFile(const QString& rel, const QByteArray& bytes) {
        QFile f(path(rel));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // Empty when the file cannot be read, as after a refused import.
    QByteArray readFile(const QString& rel) {
        QFile f(path(rel));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    struct Result {
        int exitCode = -1;
        QByteArray out;
        QByteArray err;
        QByteArray line; // what reached the far end of pty
    };
    // Runs signctl in the temporary folder with the fixture's environment and waits up to 60
    // seconds, polling every 20 ms. Draining the pty while the program runs collects what it
    // writes, so the terminal's buffer cannot fill; the last drain catches bytes left after it
    // exits.
    Result ctl(const QStringList& args, Pty* pty = nullptr) {
        QProcess p;
        p.setProcessEnvironment(m_env);
        p.setWorkingDirectory(m_tmp.path());
        p.start(binDir() + QStringLiteral("/signctl"), args);
        Result r;
        EXPECT_TRUE(p.waitForStarted(10000));
        QElapsedTimer t;
        t.start();
        while (p.state() != QProcess::NotRunning && t.elapsed() < 60000) {
            p.waitForFinished(20);
            if (pty)
                r.line += pty->drain();
        }
        if (pty)
            r.line += pty->drain();
        r.exitCode = p.exitCode();
        r.out = p.readAllStandardOutput();
        r.err = p.readAllStandardError();
        return r;
    }

    QTemporaryDir m_tmp;
    QProcessEnvironment m_env;
    QProcess m_sim;
};

TEST_F(ScoreCtl, ExportAndImportRoundTrip) {
    // Import then export must give the original bytes back, both to standard output and to a named
    // file.
    writeFile(QStringLiteral("EX.TX2"), kExample);
    Result r = ctl({QStringLiteral("score"), QStringLiteral("import"),
                    path(QStringLiteral("EX.TX2")), path(QStringLiteral("EX.SCR"))});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    r = ctl({QStringLiteral("score"), QStringLiteral("export"), path(QStringLiteral("EX.SCR"))});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, kExample);
    r = ctl({QStringLiteral("score"), QStringLiteral("export"), path(QStringLiteral("EX.SCR")),
             path(QStringLiteral("OUT.TX2"))});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(readFile(QStringLiteral("OUT.TX2")), kExample);

    // Three '@', sign ID 00, and no {W}, {F} or {K}.
    writeFile(QStringLiteral("N00.TX2"),
              "@@@{P,N=00,M=ZOR}{T,X=000,Y=000,25}{T,X=000,Y=016,2A}{E}");
    r = ctl({QStringLiteral("score"), QStringLiteral("import"), path(QStringLiteral("N00.TX2")),
             path(QStringLiteral("N00.SCR"))});
    ASSERT_EQ(r.exitCode, 0);
    const QByteArray scr = readFile(QStringLiteral("N00.SCR"));
    // Sign ID 00 is stored as 1, matching importScore.
    EXPECT_TRUE(scr.contains("Sign ID=1\r\n"));
    EXPECT_TRUE(scr.contains("[TEXT 0]\r\nString=25\r\n"));
    EXPECT_TRUE(scr.contains("Text Type=1\r\n[TEXT 1]\r\nString=2A\r\n"));
    // Only field 0's section, holding the all-digit "25", carries Text Type=1; "2A" has another
    // type.
    EXPECT_EQ(scr.count("Text Type=1"), 1);

    // Bad input: the editor's messages, nothing written.
    writeFile(QStringLiteral("BAD.TX2"), "{P,N=01,M=XOR}");
    r = ctl({QStringLiteral("score"), QStringLiteral("import"), path(QStringLiteral("BAD.TX2")),
             path(QStringLiteral("BAD.SCR"))});
    // Exit 1 with the import message and no score file created; exporting a TX2 file as a score
    // file fails the same way, with the SCR message.
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains("TXT File format error!!!"));
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("BAD.SCR"))));
    r = ctl({QStringLiteral("score"), QStringLiteral("export"), path(QStringLiteral("BAD.TX2"))});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains("SCR File format error!!!"));
    r = ctl({QStringLiteral("score"), QStringLiteral("clear")});
    // clear with neither --serial nor --id gives exit code 64.
    EXPECT_EQ(r.exitCode, 64);
}

// The score file can go to standard output, a pipe here, by its name or as "-"; a file that
// cannot be written is named as the score file.
TEST_F(ScoreCtl, ImportWritesToAPipeAndNamesTheScoreFileItCannotWrite) {
    writeFile(QStringLiteral("EX.TX2"), kExample);
    // /dev/stdout and "-" both write to the pipe that QProcess reads.
    for (const QString& out : {QStringLiteral("/dev/stdout"), QStringLiteral("-")}) {
        const Result r = ctl({QStringLiteral("score"), QStringLiteral("import"),
                              path(QStringLiteral("EX.TX2")), out});
        EXPECT_EQ(r.exitCode, 0) << out.toStdString() << r.err.toStdString();
        EXPECT_TRUE(r.out.startsWith("[Frame]\r\nSign ID=7\r\n")) << r.out.toStdString();
        EXPECT_TRUE(r.out.contains("String=HOME 12\r\n"));
    }
    const Result r = ctl({QStringLiteral("score"), QStringLiteral("import"),
                          path(QStringLiteral("EX.TX2")), path(QStringLiteral("EX.TX2/IN.SCR"))});
    EXPECT_NE(r.exitCode, 0);
    EXPECT_TRUE(r.err.startsWith("Cannot write the score file ")) << r.err.toStdString();
}

TEST_F(ScoreCtl, ClearAndDeleteOverAPseudoTerminal) {
    Pty pty;
    ASSERT_FALSE(pty.path().isEmpty());
    Result r = ctl({QStringLiteral("--serial"), pty.path(), QStringLiteral("--id"),
                    QStringLiteral("7"), QStringLiteral("score"), QStringLiteral("clear")},
                   &pty);
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    // Ten '@' and then a fixed binary frame, unlike the text form that delete sends.
    EXPECT_EQ(r.line, QByteArray(10, '@') + QByteArray::fromHex("3c0100feff04000700055f3e"));

    r = ctl({QStringLiteral("--serial"), pty.path(), QStringLiteral("--id"), QStringLiteral("7"),
             QStringLiteral("score"), QStringLiteral("delete")},
            &pty);
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    // Delete goes as text: five '@', the header for sign 7, the delete command for *.TX2, and end.
    EXPECT_EQ(r.line, "@@@@@{P,N=07,M=ZOR}{S,DEL,*.TX2}{E}");

    // A port that does not open: its message, exit 10, nothing sent.
    r = ctl({QStringLiteral("--serial"), path(QStringLiteral("no-such-tty")),
             QStringLiteral("--id"), QStringLiteral("7"), QStringLiteral("score"),
             QStringLiteral("clear")});
    // Exit 10 when the serial port cannot be opened.
    EXPECT_EQ(r.exitCode, 10);
    EXPECT_FALSE(r.err.isEmpty());
}

TEST_F(ScoreCtl, SendReachesTheVirtualSign) {
    writeFile(QStringLiteral("EX.TX2"), kExample);
    ASSERT_EQ(ctl({QStringLiteral("score"), QStringLiteral("import"),
                   path(QStringLiteral("EX.TX2")), path(QStringLiteral("EX.SCR"))})
                  .exitCode,
              0);
    // The bytes first, on a line of the test's own.
    Pty pty;
    Result r = ctl({QStringLiteral("--serial"), pty.path(), QStringLiteral("score"),
                    QStringLiteral("send"), path(QStringLiteral("EX.SCR"))},
                   &pty);
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    // Send writes the stored score without any CRLF: the same commands joined.
    EXPECT_EQ(r.line, QByteArray(kExample).replace("\r\n", ""));

    // Then into signsim, which keeps the page as SCORE.TX2.
    m_sim.setProcessEnvironment(m_env);
    m_sim.start(binDir() + QStringLiteral("/signsim"),
                {QStringLiteral("--pty"), path(QStringLiteral("ttysign")), QStringLiteral("--id"),
                 QStringLiteral("7"), QStringLiteral("--disk"), path(QStringLiteral("disk")),
                 QStringLiteral("--tcp"), QStringLiteral("127.0.0.1:0")});
    ASSERT_TRUE(m_sim.waitForStarted(10000));
    QByteArray seen;
    // Waits for "pty " on signsim's output before sending, so that signctl does not try to open
    // ttysign before it exists.
    while (!seen.contains("pty ") && m_sim.waitForReadyRead(10000))
        seen += m_sim.readAllStandardOutput();
    ASSERT_TRUE(seen.contains("pty ")) << seen.toStdString();
    r = ctl({QStringLiteral("--serial"), path(QStringLiteral("ttysign")), QStringLiteral("score"),
             QStringLiteral("send"), path(QStringLiteral("EX.SCR"))});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    QElapsedTimer t;
    t.start();
    // The simulator stores the page on its own time, so the file is polled every 20 ms for up to
    // ten seconds.
    while (!QFile::exists(path(QStringLiteral("disk/SCORE.TX2"))) && t.elapsed() < 10000)
        QThread::msleep(20);
    const QByteArray stored = readFile(QStringLiteral("disk/SCORE.TX2"));
    // The stored text keeps the T commands as they were sent.
    EXPECT_TRUE(stored.contains("{T,X=000,Y=000,^F2^CR^S0HOME 12}")) << stored.toStdString();
    EXPECT_TRUE(stored.contains("{T,X=064,Y=000,^F0^CG^SB^T2}"));
}

} // namespace
