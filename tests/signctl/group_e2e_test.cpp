// signctl --group against a fleet of virtual signs in one signsim process: TCP signs side by
// side, each on a loopback address of its own, and signs sharing one pseudo-terminal.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "tests/signsim/testfiles.h"

#include <gtest/gtest.h>

namespace {

using signsim::testing::readFile;
using signsim::testing::sample;

// exitCode stays -1 only if it is never filled in. ctl() always fills it from the process.
struct CtlRun {
    int exitCode = -1;
    QString out;
    QString err;
};

class GroupE2e : public ::testing::Test {
protected:
    // "work" receives publish.log. "disk" holds one numbered folder per virtual sign.
    void SetUp() override {
        ASSERT_TRUE(m_tmp.isValid());
        for (const char* d : {"disk", "local", "cfg", "work"})
            QDir(m_tmp.path()).mkpath(QString::fromLatin1(d));
        m_env = QProcessEnvironment::systemEnvironment();
        m_env.insert(QStringLiteral("SIGNSUITE_WINDIR"), path("cfg"));
        m_env.insert(QStringLiteral("SIGNSUITE_WORKDIR"), path("work"));
    }
    // Runs even when signsim never started. kill() and the wait then do nothing.
    void TearDown() override {
        m_sim.kill();
        m_sim.waitForFinished(5000);
    }
    QString path(const QString& rel) const { return m_tmp.path() + QLatin1Char('/') + rel; }
    static QString bin(const char* name) {
        const QByteArray env = qgetenv("SIGNSUITE_BIN_DIR");
        return (env.isEmpty() ? QCoreApplication::applicationDirPath() + "/../../bin"
                              : QString::fromLocal8Bit(env)) +
               "/" + name;
    }

    // Starts signsim with args; the first capture of re in what it says.
    QString startFleet(const QStringList& args, const QRegularExpression& re) {
        // signsim runs with this test process's own environment, not m_env.
        m_sim.setProgram(bin("signsim"));
        // signsim writes its log to sim.log, which the serial test reads to check the order of
        // transfers.
        m_sim.setArguments(args + QStringList{"--disk", path("disk"), "--log", path("sim.log")});
        m_sim.start();
        QString seen;
        while (m_sim.waitForReadyRead(10000)) {
            seen += QString::fromLocal8Bit(m_sim.readAllStandardOutput());
            if (const auto m = re.match(seen); m.hasMatch())
                return m.captured(1);
        }
        ADD_FAILURE() << seen.toStdString() << m_sim.readAllStandardError().toStdString();
        return {};
    }
    void writeIni(const QByteArray& text) {
        ASSERT_TRUE(signsim::testing::writeFile(path("cfg/TRANS.INI"), text));
    }
    // No link options are added, so each call names its targets with --group or --all and the
    // signs come from TRANS.INI.
    CtlRun ctl(const QStringList& args) {
        QProcess p;
        p.setProcessEnvironment(m_env);
        p.setWorkingDirectory(path("local"));
        p.start(bin("signctl"), args);
        EXPECT_TRUE(p.waitForFinished(120000)) << args.join(' ').toStdString();
        return {p.exitCode(), QString::fromLocal8Bit(p.readAllStandardOutput()),
                QString::fromLocal8Bit(p.readAllStandardError())};
    }

    QTemporaryDir m_tmp;
    QProcessEnvironment m_env;
    QProcess m_sim;
};

} // namespace

TEST_F(GroupE2e, SendToAGroupOfTcpSignsNamesTheOnesThatFailed) {
    // Three signs on one TCP port, each on its own loopback address starting at 127.0.0.2. The
    // port number is taken from signsim's output.
    const QString port = startFleet({"--signs", "3", "--tcp", "127.0.0.2:0"},
                                    QRegularExpression("listening on 127\\.0\\.0\\.2:(\\d+)"));
    ASSERT_FALSE(port.isEmpty());
    // Hall: the three signs and one address where nobody listens; Office is no member.
    QByteArray ini = "[System]\r\nCommunication Kind=1\r\nTCP IP Port=" + port.toLatin1() + "\r\n";
    for (int n = 1; n <= 3; ++n)
        ini += "[SIGN " + QByteArray::number(n) + "]\r\nName=Hall " + QByteArray::number(n) +
               "\r\nIP Address=127.0.0." + QByteArray::number(n + 1) + "\r\nGroups=Hall\r\n";
    ini += "[SIGN 4]\r\nName=Hall 4\r\nIP Address=127.0.0.250\r\nGroups=Lobby, hall\r\n"
           "[SIGN 5]\r\nName=Office\r\nIP Address=127.0.0.4\r\nGroups=Office\r\n";
    writeIni(ini);
    const QByteArray logo = sample(5000, 3);
    ASSERT_TRUE(signsim::testing::writeFile(path("local/logo.bmp"), logo));

    CtlRun r = ctl({"--group", "Hall", "send", "logo.bmp"});
    // Exit status 13 when some signs of the group failed. The three reachable signs each got the
    // same bytes.
    EXPECT_EQ(r.exitCode, 13) << r.err.toStdString();
    for (int n = 1; n <= 3; ++n)
        EXPECT_EQ(readFile(path("disk/%1/LOGO.BMP").arg(n)), logo) << n;
    EXPECT_TRUE(r.out.contains("Hall 2 (127.0.0.3:" + port + ", ID 1): Trans OK, took LOGO.BMP"))
        << r.out.toStdString();
    EXPECT_TRUE(r.out.endsWith("3 of 4 signs took the files; 1 failed: Hall 4 (Connect fail)\n"))
        << r.out.toStdString();
    EXPECT_TRUE(r.err.contains("Hall 4 (127.0.0.250:" + port + ", ID 1): Connect fail"))
        << r.err.toStdString();
    // stderr names only the signs that failed.
    EXPECT_FALSE(r.err.contains("Hall 1"));
    QFile log(path("work/publish.log"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    // The first line of publish.log is one JSON record, naming the group and all four signs tried.
    const QJsonObject rec = QJsonDocument::fromJson(log.readLine()).object();
    EXPECT_EQ(rec["group"].toString(), "Hall");
    EXPECT_EQ(rec["signs"].toArray().size(), 4);

    // Refused before anything is sent.
    const struct {
        QStringList args;
        const char* says;
    } refused[] = {
        {{"--group", "Basement", "send", "logo.bmp"}, "There is no group \"Basement\""},
        {{"--group", "Hall", "--tcp", "127.0.0.2", "send", "logo.bmp"}, "--tcp does not go"},
        {{"--all", "--id", "2", "dim", "low"}, "--id does not go"},
        {{"--all", "--jobs", "51", "dim", "low"}, "bad value for --jobs"},
        {{"--all", "send", "gone.bmp"}, "no such file"},
        {{"--all", "dir"}, "dir does not go to a group"},
    };
    for (const auto& c : refused) {
        r = ctl(c.args);
        EXPECT_EQ(r.exitCode, 64) << c.args.join(' ').toStdString();
        EXPECT_TRUE(r.err.contains(c.says)) << r.err.toStdString();
    }
    // No refused command reached the sign: sign 3 still holds only the logo.
    EXPECT_EQ(QDir(path("disk/3")).entryList(QDir::Files), QStringList{"LOGO.BMP"});

    // Status of the group: its signs and no other.
    r = ctl({"--group", "hall", "status", "--json"});
    // Exit status 10 because Hall 4 does not answer. Office is not listed.
    EXPECT_EQ(r.exitCode, 10);
    QStringList names;
    for (const QJsonValue& v : QJsonDocument::fromJson(r.out.toUtf8()).array())
        names << v["name"].toString();
    EXPECT_EQ(names, (QStringList{"Hall 1", "Hall 2", "Hall 3", "Hall 4"}));
}

TEST_F(GroupE2e, SignsOnOneLineTakeTheFileOneAfterAnother) {
    const QString line = path("line");
    // Three signs share one pseudo-terminal, with IDs starting at 4. The table gives them Sign IDs
    // 4, 5 and 6.
    ASSERT_FALSE(
        startFleet({"--signs", "3", "--pty", line, "--id", "4"}, QRegularExpression("(linked)"))
            .isEmpty());
    QByteArray ini =
        "[System]\r\nCommunication Kind=0\r\nCom Port=COM2\r\n[Ports]\r\nCOM2=" + line.toUtf8() +
        "\r\n";
    for (int n = 1; n <= 3; ++n)
        ini += "[SIGN " + QByteArray::number(n) + "]\r\nName=Line " + QByteArray::number(n) +
               "\r\nSign ID=" + QByteArray::number(n + 3) + "\r\nGroups=Line\r\n";
    writeIni(ini);
    ASSERT_TRUE(signsim::testing::writeFile(path("local/NEWS.TXT"), "{E}"));
    // --all takes every sign in the table. On a shared line they must be served one after another.
    const CtlRun r = ctl({"--all", "send", "NEWS.TXT"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString() << r.out.toStdString();
    for (int n = 1; n <= 3; ++n)
        EXPECT_EQ(readFile(path("disk/%1/NEWS.TXT").arg(n)), "{E}") << n;
    // The sign's log: each sign received and stored the file before the next began.
    QStringList order;
    // Keeps only the "receiving" and "stored" lines for NEWS, tagged with the sign number.
    for (const QString& l : QString::fromUtf8(readFile(path("sim.log"))).split('\n')) {
        const auto m =
            QRegularExpression("sign (\\d) \\(ID \\d\\): (receiving|stored) NEWS").match(l);
        if (m.hasMatch())
            order << m.captured(1) + " " + m.captured(2);
    }
    // Each sign must finish storing the file before the next sign starts receiving it.
    EXPECT_EQ(order, (QStringList{"1 receiving", "1 stored", "2 receiving", "2 stored",
                                  "3 receiving", "3 stored"}));
}
