// signctl sch timeline: the printed week of a schedule, after the save checks.
#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Result of one signctl run; exitCode stays -1 when the process does not finish in time, so every
// exit-code check in the tests then fails.
struct CtlResult {
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs the signctl binary found in the folder named by SIGNSUITE_BIN_DIR, with SIGNSUITE_WINDIR,
// SIGNSUITE_WORKDIR and the working directory all set to folder, and collects its exit code,
// stdout and stderr.
CtlResult signctl(const QStringList& args, const QString& folder) {
    const QByteArray bin = qgetenv("SIGNSUITE_BIN_DIR");
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("SIGNSUITE_WINDIR"), folder);
    env.insert(QStringLiteral("SIGNSUITE_WORKDIR"), folder);
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(folder);
    p.start(QString::fromLocal8Bit(bin) + QStringLiteral("/signctl"), args);
    // Waits at most 30000 ms; a run that takes longer yields the default CtlResult instead of
    // partial output.
    if (!p.waitForFinished(30000))
        return {};
    return {p.exitCode(), QString::fromLocal8Bit(p.readAllStandardOutput()),
            QString::fromLocal8Bit(p.readAllStandardError())};
}

// Writes the bytes exactly as given, so the schedules keep their CRLF line ends, and returns the
// file's path.
QString writeSchedule(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
    const QString path = dir.filePath(name);
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
    return path;
}

TEST(SignctlTimeline, PrintsTheExampleWeek) {
    QTemporaryDir dir;
    const QString path = writeSchedule(dir, "ex.sch",
                                       "c:\\signs\\data\\news.anx;08:00;17:30;2;;;\r\n"
                                       "c:\\signs\\data\\sale.seq;09:00;12:00;4;1,3,5;;\r\n"
                                       "c:\\signs\\data\\xmas.bmp;00:00;23:59;6;;;2002/12/25\r\n"
                                       "c:\\signs\\data\\night.anx;22:00;06:00;1;;;\r\n"
                                       "c:\\signs\\data\\feb.anx;10:00;11:00;6;;;2002/2/31\r\n");
    // Two days from 2002-12-24: the 24th shows only row 1, and the 25th adds row 2 (days 1,3,5)
    // and row 3 (dated 2002/12/25).
    const CtlResult r =
        signctl({"sch", "timeline", path, "--from", "2002-12-24", "--days", "2"}, dir.path());
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    // The 25th is cut at every begin and end (08:00, 09:00, 12:00, 17:30), so rows 1 and 3 overlap
    // from 08:00 to 17:30 and all three overlap from 09:00 to 12:00. Row 3's end of 23:59 prints
    // as 24:00. Row 4 (22:00 to 06:00) and row 5 (2002/2/31) are reported after the days instead
    // of being placed in them.
    EXPECT_EQ(r.out, "2002-12-24 00:00-08:00 gap\n"
                     "2002-12-24 08:00-17:30 row 1\n"
                     "2002-12-24 17:30-24:00 gap\n"
                     "2002-12-25 00:00-08:00 row 3\n"
                     "2002-12-25 08:00-09:00 overlap rows 1,3\n"
                     "2002-12-25 09:00-12:00 overlap rows 1,2,3\n"
                     "2002-12-25 12:00-17:30 overlap rows 1,3\n"
                     "2002-12-25 17:30-24:00 row 3\n"
                     "row 4: end before begin\n"
                     "row 5: never plays\n");
}

TEST(SignctlTimeline, FaultsAndDefaults) {
    QTemporaryDir dir;
    // A bare 8 is normalised first; the default is seven days from today.
    const QString good = writeSchedule(dir, "g.sch", "a.anx;8;9;1;;;\r\n");
    CtlResult r = signctl({"sch", "timeline", good}, dir.path());
    EXPECT_EQ(r.exitCode, 0);
    // With neither --from nor --days the row is printed once for each of seven days.
    EXPECT_EQ(r.out.count("08:00-09:00 row 1\n"), 7);

    const QString bad = writeSchedule(dir, "b.sch", "a.anx;8;9;7;;;\r\n");
    r = signctl({"sch", "timeline", bad, "--from", "2002-12-24"}, dir.path());
    // Kind 7 is outside 1 to 6: the run fails with exit 1 and writes nothing to stdout.
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.startsWith("Kind error ! The correct range is from 1 to 6."))
        << r.err.toStdString();
    EXPECT_TRUE(r.out.isEmpty());

    // A schedule that does not exist is also exit 1, while each bad option below is exit 2.
    EXPECT_EQ(signctl({"sch", "timeline", dir.filePath("none.sch")}, dir.path()).exitCode, 1);
    // Zero days, an impossible date, --days without a value, and ranges that would run past
    // 9999-12-31 (two days from the 31st, seven from the 30th) are all refused.
    for (const QStringList& wrong :
         {QStringList{"--days", "0"}, QStringList{"--from", "2002-2-31"}, QStringList{"--days"},
          QStringList{"--from", "9999-12-31", "--days", "2"},
          QStringList{"--days", "7", "--from", "9999-12-30"}})
        EXPECT_EQ(signctl(QStringList{"sch", "timeline", good} + wrong, dir.path()).exitCode, 2)
            << wrong.join(' ').toStdString();
    // The calendar's last day itself is a day like any other.
    r = signctl({"sch", "timeline", good, "--from", "9999-12-31", "--days", "1"}, dir.path());
    // One day from 9999-12-31 still prints gaps and row 1 like any other day.
    EXPECT_EQ(r.out, "9999-12-31 00:00-08:00 gap\n9999-12-31 08:00-09:00 row 1\n"
                     "9999-12-31 09:00-24:00 gap\n");
}

} // namespace
