// signctl sends, lists, fetches and deletes files on a running signsim, byte for byte.
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTemporaryDir>

#include "tests/signsim/testfiles.h"

#include <gtest/gtest.h>

namespace {

// SIGNSUITE_BIN_DIR picks where signctl and signsim are run from. Without it, they are taken from
// ../../bin next to this test binary.
QString binDir() {
    const QByteArray env = qgetenv("SIGNSUITE_BIN_DIR");
    return env.isEmpty() ? QCoreApplication::applicationDirPath() + QStringLiteral("/../../bin")
                         : QString::fromLocal8Bit(env);
}

using signsim::testing::readFile;
using signsim::testing::sample;

// Wraps the shared helper so that a failed write fails the test. The ASSERT returns only from this
// helper.
void writeFile(const QString& path, const QByteArray& data) {
    ASSERT_TRUE(signsim::testing::writeFile(path, data));
}

// exitCode stays -1 only if it is never filled in. ctl() always fills it from the process.
struct CtlRun {
    int exitCode = -1;
    QString out;
    QString err;
};

class E2e : public ::testing::Test {
protected:
    // "disk" is where signsim stores the sign's files, "local" is signctl's working folder, "got"
    // receives fetched files, and "cfg" and "prog" stand in for the settings and program folders.
    void SetUp() override {
        ASSERT_TRUE(m_tmp.isValid());
        for (const char* d : {"disk", "local", "got", "cfg", "prog"})
            QDir(m_tmp.path()).mkpath(QString::fromLatin1(d));
        m_env = QProcessEnvironment::systemEnvironment();
        // Settings and the program folder of the test only: TRANS.INI is never touched.
        m_env.insert(QStringLiteral("SIGNSUITE_WINDIR"), path(QStringLiteral("cfg")));
        m_env.insert(QStringLiteral("SIGNSUITE_PROGDIR"), path(QStringLiteral("prog")));
    }
    // Kills a signsim that is still running so it does not outlive the temporary folder. The test
    // that stops it cleanly skips this.
    void TearDown() override {
        if (m_sim.state() != QProcess::NotRunning) {
            m_sim.kill();
            m_sim.waitForFinished(5000);
        }
    }

    QString path(const QString& rel) const { return m_tmp.path() + QLatin1Char('/') + rel; }

    // Starts signsim and returns the first stdout line that matches re (captured group 1).
    QString startSign(const QStringList& args, const QRegularExpression& re) {
        m_sim.setProcessEnvironment(m_env);
        m_sim.setProgram(binDir() + QStringLiteral("/signsim"));
        m_sim.setArguments(args +
                           QStringList{QStringLiteral("--disk"), path(QStringLiteral("disk"))});
        m_sim.start();
        // Returns empty without a failure message. Every caller asserts that the result is not
        // empty.
        if (!m_sim.waitForStarted(10000))
            return QString();
        QString seen;
        // Output is collected across reads because the line to match may arrive in pieces. Each
        // wait allows up to 10 s, and if signsim goes quiet or exits, the test fails with
        // everything it printed.
        while (m_sim.waitForReadyRead(10000)) {
            seen += QString::fromLocal8Bit(m_sim.readAllStandardOutput());
            const auto m = re.match(seen);
            if (m.hasMatch())
                return m.captured(1);
        }
        ADD_FAILURE() << "signsim said: " << seen.toStdString()
                      << m_sim.readAllStandardError().toStdString();
        return QString();
    }

    // Starts signsim on a free loopback port, which signctl then uses; returns the port.
    QString startSignOnTcp() {
        // Port 0 lets the system pick a free port. The real port is taken from signsim's
        // "listening on" line.
        const QString port =
            startSign({QStringLiteral("--tcp"), QStringLiteral("127.0.0.1:0")},
                      QRegularExpression(QStringLiteral("listening on 127\\.0\\.0\\.1:(\\d+)")));
        // Every later ctl() call puts these options before its own arguments.
        m_link = {QStringLiteral("--tcp"), QStringLiteral("127.0.0.1:") + port};
        return port;
    }

    // Runs signctl in the local folder so that bare file names resolve there. A timeout is
    // reported, but the exit code and output are still returned.
    CtlRun ctl(const QStringList& args) {
        QProcess p;
        p.setProcessEnvironment(m_env);
        p.setWorkingDirectory(path(QStringLiteral("local")));
        p.start(binDir() + QStringLiteral("/signctl"), m_link + args);
        EXPECT_TRUE(p.waitForFinished(120000)) << args.join(QLatin1Char(' ')).toStdString();
        return {p.exitCode(), QString::fromLocal8Bit(p.readAllStandardOutput()),
                QString::fromLocal8Bit(p.readAllStandardError())};
    }

    QTemporaryDir m_tmp;
    QProcessEnvironment m_env;
    QProcess m_sim;
    // When this is empty, ctl() passes no link options, so signctl chooses its target from
    // TRANS.INI.
    QStringList m_link;
};

TEST_F(E2e, OverTcpSendListGetAndDelete) {
    const QString port = startSignOnTcp();
    ASSERT_FALSE(port.isEmpty());

    // 2048 * 2 + 7 = 4103 bytes, which the listing shows as "4,103".
    const QByteArray logo = sample(2048 * 2 + 7, 1);
    writeFile(path(QStringLiteral("local/logo.bmp")), logo);
    writeFile(path(QStringLiteral("local/NEWS.TXT")), "{E}");
    CtlRun r =
        ctl({QStringLiteral("send"), QStringLiteral("logo.bmp"), QStringLiteral("NEWS.TXT")});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out.count(QStringLiteral(" Trans OK ")), 2) << r.out.toStdString();
    // The sign stores the file under an upper-case name.
    EXPECT_EQ(readFile(path(QStringLiteral("disk/LOGO.BMP"))), logo);
    EXPECT_EQ(readFile(path(QStringLiteral("disk/NEWS.TXT"))), "{E}");

    r = ctl({QStringLiteral("dir")});
    EXPECT_EQ(r.exitCode, 0);
    // The listing shows the name and the extension in separate columns.
    EXPECT_TRUE(r.out.contains(QRegularExpression(QStringLiteral("\nLOGO +BMP +4,103 "))))
        << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("2 file(s)")));

    r = ctl({QStringLiteral("get"), QStringLiteral("logo.bmp"), QStringLiteral("--to"),
             path(QStringLiteral("got"))});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral(" Receive OK ")));
    EXPECT_EQ(readFile(path(QStringLiteral("got/LOGO.BMP"))), logo);

    // The sign refuses a file it holds: the status text, exit status 6.
    r = ctl({QStringLiteral("send"), QStringLiteral("NEWS.TXT")});
    // Exit status 6, with the sign's own status text on stdout.
    EXPECT_EQ(r.exitCode, 6);
    EXPECT_TRUE(r.out.contains(QStringLiteral("Sign has a same file!!!")));

    r = ctl({QStringLiteral("delete"), QStringLiteral("LOGO.BMP")});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("disk/LOGO.BMP"))));

    // Nothing sent is never success: a refused file, a missing file (named on stderr).
    writeFile(path(QStringLiteral("local/DATA.DAT")), "x");
    r = ctl({QStringLiteral("send"), QStringLiteral("DATA.DAT")});
    // Exit status 11: DATA.DAT is refused and never reaches the disk. A missing local file gives 5
    // instead.
    EXPECT_EQ(r.exitCode, 11) << r.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("disk/DATA.DAT"))));
    r = ctl({QStringLiteral("send"), QStringLiteral("gone.bmp")});
    EXPECT_EQ(r.exitCode, 5);
    EXPECT_TRUE(r.err.contains(QStringLiteral("no such file: ") + path("local/gone.bmp")))
        << r.err.toStdString();

    // A verified send fetches the file back; the short name is the one the sign lists.
    writeFile(path(QStringLiteral("local/Holiday Picture.bmp")), logo);
    r = ctl({QStringLiteral("send"), QStringLiteral("--verify"),
             QStringLiteral("Holiday Picture.bmp")});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    // "Holiday Picture.bmp" becomes HOLIDA~1.BMP: the blank is dropped, the first six letters are
    // kept, and "~1" is added.
    EXPECT_TRUE(r.out.contains(QStringLiteral("Verified HOLIDA~1.BMP (4103 bytes)")))
        << r.out.toStdString();
    // Every sign of the table, one after the other; a silent one does not stop the rest.
    {
        QFile ini(path(QStringLiteral("cfg/TRANS.INI")));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[System]\r\nCommunication Kind=1\r\nTCP IP Port=" + port.toLatin1() +
                  "\r\n[SIGN 1]\r\nName=Gone\r\nIP Address=127.0.0.2\r\nSign ID=1\r\n"
                  "[SIGN 2]\r\nName=Hall\r\nIP Address=127.0.0.1\r\nSign ID=1\r\n");
    }
    // Started directly, with no m_link, so status walks the table in TRANS.INI.
    QProcess st;
    st.setProcessEnvironment(m_env);
    st.start(binDir() + QStringLiteral("/signctl"),
             {QStringLiteral("status"), QStringLiteral("--json")});
    ASSERT_TRUE(st.waitForFinished(60000));
    // Exit status 10 because one sign of the table did not answer. Both rows are still reported,
    // in table order.
    EXPECT_EQ(st.exitCode(), 10);
    const QJsonArray rows = QJsonDocument::fromJson(st.readAllStandardOutput()).array();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0][QStringLiteral("name")].toString(), QStringLiteral("Gone"));
    EXPECT_FALSE(rows[0][QStringLiteral("answers")].toBool());
    EXPECT_EQ(rows[1][QStringLiteral("name")].toString(), QStringLiteral("Hall"));
    EXPECT_TRUE(rows[1][QStringLiteral("answers")].toBool());
    EXPECT_EQ(rows[1][QStringLiteral("link")].toString(),
              QStringLiteral("TCP 127.0.0.1:%1, sign ID 1").arg(port));
    // LOGO.BMP was deleted, but NEWS.TXT and HOLIDA~1.BMP remain, so there are at least 2 files.
    EXPECT_GE(rows[1][QStringLiteral("files")].toInt(), 2);
    EXPECT_GT(rows[1][QStringLiteral("freeBytes")].toDouble(), 0);

    // Prints the short name that a local file would get, as a path.
    r = ctl({QStringLiteral("short"), QStringLiteral("Holiday Picture.bmp")});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(r.out.trimmed().endsWith(QStringLiteral("/HOLIDA~1.BMP"))) << r.out.toStdString();
}

TEST_F(E2e, RunSendsAScheduleWithWhatItNamesAndLeavesTheUsersFiles) {
    const QString port = startSignOnTcp();
    ASSERT_FALSE(port.isEmpty());

    const QByteArray picture = sample(3000, 2);
    writeFile(path(QStringLiteral("local/christmas party.bmp")), picture);
    // The sequence names the picture by its full local path, and the schedule names the sequence
    // the same way.
    const QByteArray seq = path(QStringLiteral("local/christmas party.bmp")).toUtf8() + "\r\n";
    writeFile(path(QStringLiteral("local/show list.seq")), seq);
    writeFile(path(QStringLiteral("local/demo.sch")),
              path(QStringLiteral("local/show list.seq")).toUtf8() + ";08:00;17:30;1;;;\r\n");

    const CtlRun r = ctl({QStringLiteral("run"), QStringLiteral("demo.sch")});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    // Three transfers: the picture, the sequence and RUN.SCH.
    EXPECT_EQ(r.out.count(QStringLiteral(" Trans OK ")), 3) << r.out.toStdString();
    // The sign gets the picture and the sequence under their short names, the sequence
    // rewritten to name the picture so, and RUN.SCH naming the sequence.
    EXPECT_EQ(readFile(path(QStringLiteral("disk/CHRIST~1.BMP"))), picture);
    EXPECT_TRUE(readFile(path(QStringLiteral("disk/SHOWLI~1.SEQ"))).endsWith("/CHRIST~1.BMP\r\n"));
    EXPECT_TRUE(
        readFile(path(QStringLiteral("disk/RUN.SCH"))).startsWith("SHOWLI~1.SEQ;08:00;17:30;1;"));
    // The user's sequence stays byte for byte as it was.
    EXPECT_EQ(readFile(path(QStringLiteral("local/show list.seq"))), seq);
}

TEST_F(E2e, OverAPseudoTerminalAndCleanStop) {
    const QString link = path(QStringLiteral("ttysign"));
    // With --pty, signsim serves a pseudo-terminal through a symbolic link at the given path.
    // signctl then treats that path as a serial line.
    ASSERT_FALSE(
        startSign({QStringLiteral("--pty"), link}, QRegularExpression(QStringLiteral("pty (\\S+)")))
            .isEmpty());
    m_link = {QStringLiteral("--serial"), link};

    const QByteArray anx = sample(3000, 2);
    writeFile(path(QStringLiteral("local/SHOW.ANX")), anx);
    CtlRun r = ctl({QStringLiteral("send"), QStringLiteral("SHOW.ANX")});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(readFile(path(QStringLiteral("disk/SHOW.ANX"))), anx);
    r = ctl({QStringLiteral("get"), QStringLiteral("SHOW.ANX"), QStringLiteral("--to"),
             path(QStringLiteral("got"))});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(readFile(path(QStringLiteral("got/SHOW.ANX"))), anx);
    r = ctl({QStringLiteral("dir")});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    // 3000 bytes are listed as "3,000".
    EXPECT_TRUE(r.out.contains(QRegularExpression(QStringLiteral("\nSHOW +ANX +3,000 "))))
        << r.out.toStdString();
    // A lower-case name still deletes SHOW.ANX.
    r = ctl({QStringLiteral("delete"), QStringLiteral("show.anx")});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("disk/SHOW.ANX"))));

    m_sim.terminate(); // SIGTERM
    ASSERT_TRUE(m_sim.waitForFinished(10000));
    // After SIGTERM, signsim must exit normally with status 0.
    EXPECT_EQ(m_sim.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(m_sim.exitCode(), 0);
    EXPECT_FALSE(QFileInfo(link).isSymLink()); // the link it made is gone
}

TEST_F(E2e, CommandLineErrorsTouchNoLink) {
    // Nothing listens on port 9. Each argument list is invalid and must fail with 64 without
    // printing "Connecting": an unknown command, a bad level, February 30, an unaccepted baud
    // rate, and get with no name.
    m_link = {QStringLiteral("--tcp"), QStringLiteral("127.0.0.1:9")};
    for (const QStringList& args :
         {QStringList{QStringLiteral("fly")},
          QStringList{QStringLiteral("dim"), QStringLiteral("max")},
          QStringList{QStringLiteral("date"), QStringLiteral("2-30-2002")},
          QStringList{QStringLiteral("baud"), QStringLiteral("1200")},
          QStringList{QStringLiteral("get")}}) {
        const CtlRun r = ctl(args);
        EXPECT_EQ(r.exitCode, 64) << args.join(QLatin1Char(' ')).toStdString();
        EXPECT_FALSE(r.out.contains(QStringLiteral("Connecting")));
    }
}

TEST_F(E2e, MaintenanceLinkOverAPseudoTerminal) {
    // Maintenance commands also need a work folder, which is pointed at the test's prog folder.
    m_env.insert(QStringLiteral("SIGNSUITE_WORKDIR"), path(QStringLiteral("prog")));
    const QString link = path(QStringLiteral("ttysign"));
    ASSERT_FALSE(
        startSign({QStringLiteral("--pty"), link}, QRegularExpression(QStringLiteral("pty (\\S+)")))
            .isEmpty());
    m_link = {QStringLiteral("--maintenance"), QStringLiteral("--serial"), link};

    CtlRun r = ctl({QStringLiteral("poll")});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, QStringLiteral("On Line\n"));

    // Any file goes as it is, under its 8.3 name.
    writeFile(path(QStringLiteral("local/NOTES.DAT")), "notes");
    writeFile(path(QStringLiteral("local/LongerName.seq")), "x.bmp\r\n");
    r = ctl(
        {QStringLiteral("send"), QStringLiteral("NOTES.DAT"), QStringLiteral("LongerName.seq")});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(readFile(path(QStringLiteral("disk/NOTES.DAT"))), "notes");
    // LongerName.seq goes out as LONGER~1.SEQ.
    EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral("disk/LONGER~1.SEQ"))));

    // Restore asks; without a terminal only --yes answers it, else it is not done.
    r = ctl({QStringLiteral("restore")});
    // Without a terminal and without --yes, restore exits 11 and the sign's files stay.
    EXPECT_EQ(r.exitCode, 11);
    EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral("disk/NOTES.DAT"))));
    r = ctl({QStringLiteral("restore"), QStringLiteral("--yes")});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    // An accepted restore leaves the sign's disk folder with no files.
    EXPECT_TRUE(QDir(path(QStringLiteral("disk"))).isEmpty(QDir::Files));

    r = ctl({QStringLiteral("disconnect")});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    r = ctl({QStringLiteral("poll")});
    // After disconnect, poll answers "Off Line" and exits 1.
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, QStringLiteral("Off Line\n"));
}

TEST_F(E2e, MaintenanceLinkTimesOutOnASilentSign) {
    m_env.insert(QStringLiteral("SIGNSUITE_WORKDIR"), path(QStringLiteral("prog")));
    const QString link = path(QStringLiteral("ttysign"));
    // The "silent" fault makes signsim read but never answer.
    ASSERT_FALSE(startSign({QStringLiteral("--pty"), link, QStringLiteral("--fault"),
                            QStringLiteral("silent")},
                           QRegularExpression(QStringLiteral("pty (\\S+)")))
                     .isEmpty());
    m_link = {QStringLiteral("--maintenance"), QStringLiteral("--serial"), link};
    QElapsedTimer clock;
    clock.start();
    const CtlRun r = ctl({QStringLiteral("comtest")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral(" Timer Out Error!!! "))) << r.err.toStdString();
    // The link tried is named, as for the other sign commands.
    EXPECT_TRUE(r.err.contains(QStringLiteral("no answer over ") + link + " at 9600, sign ID 1"))
        << r.err.toStdString();
    // At least 9.5 s must pass, so signctl waits out its timer rather than failing at once.
    EXPECT_GE(clock.elapsed(), 9500);
}

TEST_F(E2e, MaintenanceSendEndsWithOneReportWhenTheSignGoesAway) {
    m_env.insert(QStringLiteral("SIGNSUITE_WORKDIR"), path(QStringLiteral("prog")));
    const QString link = path(QStringLiteral("ttysign"));
    ASSERT_FALSE(
        startSign({QStringLiteral("--pty"), link}, QRegularExpression(QStringLiteral("pty (\\S+)")))
            .isEmpty());
    // 1 << 20 bytes, so the transfer is still under way when signsim is killed.
    writeFile(path(QStringLiteral("local/BIG.ANX")), sample(1 << 20, 3));
    writeFile(path(QStringLiteral("local/NEXT.ANX")), "x");
    QProcess p;
    p.setProcessEnvironment(m_env);
    p.setWorkingDirectory(path(QStringLiteral("local")));
    QElapsedTimer clock;
    clock.start();
    p.start(binDir() + QStringLiteral("/signctl"),
            {QStringLiteral("--maintenance"), QStringLiteral("--serial"), link,
             QStringLiteral("send"), QStringLiteral("BIG.ANX"), QStringLiteral("NEXT.ANX")});
    // The sign goes away once the transfer is under way.
    QByteArray out;
    // Reads stdout until "Sending" appears, waiting up to 10 s for each chunk.
    while (!out.contains("Sending") && p.waitForReadyRead(10000))
        out += p.readAllStandardOutput();
    ASSERT_TRUE(out.contains("Sending")) << out.toStdString();
    m_sim.kill();
    ASSERT_TRUE(p.waitForFinished(15000));
    const QString err = QString::fromLocal8Bit(p.readAllStandardError());
    // Exit status 14 for a lost line, with exactly one line on stderr.
    EXPECT_EQ(p.exitCode(), 14) << err.toStdString();
    // One line, naming the line; the next file is not tried.
    EXPECT_EQ(err, QStringLiteral("Error The serial line %1 was lost.\n").arg(link));
    // Under 12 s: the lost line ends the run instead of each file waiting out its own timer.
    EXPECT_LT(clock.elapsed(), 12000);
}

TEST_F(E2e, RunNamesTheFilesTheSignKeptAndReplaceSendsThemAnew) {
    ASSERT_FALSE(startSignOnTcp().isEmpty());
    writeFile(path(QStringLiteral("local/news.anx")), "old news");
    writeFile(path(QStringLiteral("local/xmas.bmp")), "tree");
    // Two entries, each naming a file by its full local path.
    writeFile(path(QStringLiteral("local/day.sch")),
              (path(QStringLiteral("local/news.anx")) + ";08:00;17:30;2;;;\r\n" +
               path(QStringLiteral("local/xmas.bmp")) + ";00:00;23:59;6;;;\r\n")
                  .toUtf8());
    CtlRun r = ctl({QStringLiteral("run"), QStringLiteral("day.sch")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();

    // Again with new news: the sign keeps its copies, takes the play list; exit 6 says so.
    writeFile(path(QStringLiteral("local/news.anx")), "new news");
    r = ctl({QStringLiteral("run"), QStringLiteral("day.sch")});
    // Without --replace, files the sign already holds are kept, but RUN.SCH is still taken, and
    // the exit status is 6.
    EXPECT_EQ(r.exitCode, 6);
    EXPECT_TRUE(r.err.contains(
        QStringLiteral("the sign kept its older copy of NEWS.ANX, XMAS.BMP (not replaced")))
        << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("The sign accepted RUN.SCH and plays it")))
        << r.out.toStdString();
    EXPECT_EQ(readFile(path(QStringLiteral("disk/NEWS.ANX"))), "old news");

    r = ctl({QStringLiteral("run"), QStringLiteral("--replace"), QStringLiteral("day.sch")});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_FALSE(r.err.contains(QStringLiteral("kept"))) << r.err.toStdString();
    EXPECT_EQ(readFile(path(QStringLiteral("disk/NEWS.ANX"))), "new news");
    // Only files whose content changed matter here: XMAS.BMP had not changed, and its content is
    // the same after the replace.
    EXPECT_EQ(readFile(path(QStringLiteral("disk/XMAS.BMP"))), "tree");

    writeFile(path(QStringLiteral("local/xmas.bmp")), "star");
    r = ctl({QStringLiteral("send"), QStringLiteral("--replace"), QStringLiteral("xmas.bmp")});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(readFile(path(QStringLiteral("disk/XMAS.BMP"))), "star");
}

TEST_F(E2e, RunStopsAtTheFirstConnectFailure) {
    // Listening and then closing gives a loopback port that is known to be free.
    QTcpServer closed; // a free port nobody listens on
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    closed.close();
    m_link = {QStringLiteral("--tcp"), QStringLiteral("127.0.0.1:%1").arg(port)};
    for (const char* name : {"a.bmp", "b.bmp", "c.bmp"})
        writeFile(path(QStringLiteral("local/") + name), "x");
    writeFile(
        path(QStringLiteral("local/show.seq")),
        (path("local/a.bmp") + "\r\n" + path("local/b.bmp") + "\r\n" + path("local/c.bmp") + "\r\n")
            .toUtf8());
    const CtlRun r = ctl({QStringLiteral("run"), QStringLiteral("show.seq")});
    EXPECT_EQ(r.exitCode, 10);
    // "Connect fail" appears once: the run stops at the first file and tries neither the rest nor
    // the play list.
    EXPECT_EQ(r.out.count(QStringLiteral("Connect fail")), 1) << r.out.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("RUN.SEQ was not sent"))) << r.err.toStdString();
}

} // namespace
