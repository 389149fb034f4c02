/*
 * Runs whole play lists inside a temporary folder with a data part for the user's files and a
 * local part for files made for the sign, using hooks that record instead of sending. runPlayList
 * walks a schedule or sequence, hands each referenced file to the send hook under an upper-case
 * short name, then sends the RUN.SCH or RUN.SEQ it wrote with those names; planPlayList lays out
 * the same items without sending and keeps the made files until it is destroyed. The fixture's
 * send hook reads each local file during the call, because the run deletes its copies afterwards.
 */
#include "common/platform/paths.h"
#include "common/playlist/playlistrun.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Each test gets a fresh temporary folder; the recorded lists are members, so a test that runs
// twice clears the ones it compares again.
class PlayListRunTest : public ::testing::Test {
protected:
    // Both folders must exist before a test writes into them; the temporary directory removes them
    // when the fixture ends.
    void SetUp() override {
        ASSERT_TRUE(m_tmp.isValid());
        QDir(m_tmp.path()).mkpath("data");
        QDir(m_tmp.path()).mkpath("local");
    }
    QString data(const QString& name) const { return m_tmp.path() + "/data/" + name; }
    QString local() const { return m_tmp.path() + "/local/"; }
    void write(const QString& path, const QByteArray& bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // An absent or unreadable path gives empty bytes instead of failing, since a send may name no
    // local file.
    QByteArray read(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Runs the play list; records each send by its file name and the RUN file's content.
    // stopAfter > 0 stops the run after that many sends.
    playlist::PlayListRunStatus run(const QString& chosen, int stopAfter = 0) {
        // Hooks left unset stay empty; with stopAfter 0 no stop hook is set at all.
        playlist::PlayListRunHooks hooks;
        if (stopAfter > 0)
            hooks.stop = [this, stopAfter] {
                // Turns true once stopAfter sends are recorded, and the tests expect exactly that
                // many sends.
                return m_sent.size() >= stopAfter;
            };
        hooks.send = [this](const QString& p, const QString& local) {
            // Only the part after the last '/' is kept, so tests compare the short upper-case sign
            // names.
            m_sent << p.mid(p.lastIndexOf('/') + 1);
            m_local << local;
            m_content << read(local); // what the sign gets, read while it is sent
            // The run file is told apart by its sign name and its content kept for the checks.
            if (p == "RUN.SCH" || p == "RUN.SEQ")
                m_runFile = read(local);
        };
        hooks.warn = [this](const QString& m) {
            m_warnings << m;
        };
        return playlist::runPlayList(chosen, local(), hooks);
    }
    QTemporaryDir m_tmp;
    QStringList m_sent, m_local, m_warnings;
    QList<QByteArray> m_content;
    QByteArray m_runFile;
};

// Schedule entries are sent in file order before RUN.SCH, and the blank line is left out of
// RUN.SCH. A name with a space is sent under its short name, which the test takes from
// platform::shortName and expects to hold a '~'.
TEST_F(PlayListRunTest, ScheduleSendsItsFilesThenRunSchWithShortNames) {
    write(data("news.anx"), "N");
    write(data("xmas.bmp"), "X");
    write(data("Summer Greeting.anx"), "S");
    const QByteArray sch = (data("news.anx") + ";08:00;17:30;2;;;\r\n" + data("xmas.bmp") +
                            ";00:00;23:59;6;;;2002/12/25\r\n\r\n" + data("Summer Greeting.anx") +
                            ";09:00;10:00;1;;;\r\n")
                               .toUtf8();
    write(data("day.sch"), sch);
    ASSERT_EQ(run(data("day.sch")), playlist::PlayListRunStatus::Done);

    const QString summer = platform::shortName(m_tmp.path() + "/data", "Summer Greeting.anx");
    ASSERT_TRUE(summer.contains('~'));
    EXPECT_EQ(m_sent, (QStringList{"NEWS.ANX", "XMAS.BMP", summer.toUpper(), "RUN.SCH"}));
    EXPECT_EQ(m_runFile, "NEWS.ANX;08:00;17:30;2;;;\r\nXMAS.BMP;00:00;23:59;6;;;2002/12/25\r\n" +
                             summer.toUpper().toLatin1() + ";09:00;10:00;1;;;\r\n");
    // Each short name leads back to the real file; the sign-side file is gone afterwards.
    EXPECT_EQ(m_local[2], data("Summer Greeting.anx"));
    // RUN.SCH is made in the local folder and removed after it was sent.
    EXPECT_FALSE(QFile::exists(local() + "RUN.SCH"));
}

// Run on its own, outer.seq leaves out its nested inner.seq, so only NEWS.ANX and RUN.SEQ go.
// Named in a schedule, inner.seq is played: first its own files, then a copy rewritten with short
// upper-case paths, then RUN.SCH naming it.
TEST_F(PlayListRunTest, SequencesNestOnlyInsideSchedules) {
    write(data("news.anx"), "N");
    write(data("Long Holiday Picture.bmp"), "B");
    write(data("inner.seq"),
          (data("Long Holiday Picture.bmp") + "\r\n\r\n" + data("news.anx") + "\r\n").toUtf8());
    write(data("outer.seq"), (data("inner.seq") + "\r\n" + data("news.anx") + "\r\n").toUtf8());

    ASSERT_EQ(run(data("outer.seq")), playlist::PlayListRunStatus::Done);
    EXPECT_EQ(m_sent, (QStringList{"NEWS.ANX", "RUN.SEQ"}));
    EXPECT_EQ(m_runFile, "NEWS.ANX\r\n");

    // The second run is compared against these lists, so they start empty; m_runFile is
    // overwritten by that run.
    m_sent.clear();
    m_local.clear();
    m_content.clear();
    // Kept to prove the run rewrites a copy, not the user's sequence.
    const QByteArray innerBefore = read(data("inner.seq"));
    write(data("week.sch"), (data("inner.seq") + ";00:00;23:59;1;;;\r\n").toUtf8());
    ASSERT_EQ(run(data("week.sch")), playlist::PlayListRunStatus::Done);
    const QString pic = platform::shortName(m_tmp.path() + "/data", "Long Holiday Picture.bmp");
    EXPECT_EQ(m_sent, (QStringList{pic.toUpper(), "NEWS.ANX", "INNER.SEQ", "RUN.SCH"}));
    EXPECT_EQ(m_runFile, "INNER.SEQ;00:00;23:59;1;;;\r\n");
    // The sign gets the sequence with short upper-case paths; the user's file is untouched
    // and the copy is gone.
    const QString dataShort = platform::shortPath(m_tmp.path() + "/data").toUpper();
    // The blank line of inner.seq is left out of the copy too.
    EXPECT_EQ(m_content[2],
              (dataShort + "/" + pic.toUpper() + "\r\n" + dataShort + "/NEWS.ANX\r\n").toUtf8());
    EXPECT_EQ(read(data("inner.seq")), innerBefore);
    EXPECT_NE(m_local[2], data("inner.seq"));
    EXPECT_FALSE(QFile::exists(m_local[2]));
}

TEST_F(PlayListRunTest, APlanKeepsItsFilesUntilItIsDestroyed) {
    write(data("news.anx"), "N");
    write(data("inner.seq"), (data("news.anx") + "\r\n").toUtf8());
    write(data("week.sch"), (data("inner.seq") + ";00:00;23:59;1;;;\r\n").toUtf8());
    // The plan is an owning pointer whose items pair each sign path with its local file in send
    // order.
    auto plan = playlist::planPlayList(data("week.sch"), local());
    ASSERT_EQ(plan->status, playlist::PlayListRunStatus::Done);
    QStringList names, files;
    for (const auto& item : plan->items) {
        names << item.signPath.mid(item.signPath.lastIndexOf('/') + 1);
        files << item.localFile;
    }
    EXPECT_EQ(names, (QStringList{"NEWS.ANX", "INNER.SEQ", "RUN.SCH"}));
    // Nothing is sent by laying it out: every file can be read as often as there are signs.
    EXPECT_EQ(read(files[2]), "INNER.SEQ;00:00;23:59;1;;;\r\n");
    EXPECT_TRUE(QFile::exists(files[1]));
    // Destroying the plan deletes the sequence copy and RUN.SCH it made, but not the user's
    // inner.seq.
    plan.reset();
    EXPECT_FALSE(QFile::exists(files[1]));
    EXPECT_FALSE(QFile::exists(files[2]));
    EXPECT_TRUE(QFile::exists(data("inner.seq")));
}

// The first run names the picture CHRIST~1.BMP. A same-stem file added later would now take
// CHRIST~2.BMP from platform::shortName, yet the second run must send the first picture under its
// earlier name so the sign's names stay the same.
TEST_F(PlayListRunTest, RunTwiceGivesTheSameSignNamesWhenANeighbourComes) {
    write(data("christmas party.bmp"), "P");
    write(data("show.sch"), (data("christmas party.bmp") + ";00:00;23:59;1;;;\r\n").toUtf8());
    ASSERT_EQ(run(data("show.sch")), playlist::PlayListRunStatus::Done);
    const QStringList first = m_sent;
    const QByteArray firstRun = m_runFile;
    ASSERT_EQ(first.value(0), "CHRIST~1.BMP");

    // A same-stem picture that sorts first comes in between.
    write(data("christmas carol.bmp"), "C");
    m_sent.clear();
    ASSERT_EQ(run(data("show.sch")), playlist::PlayListRunStatus::Done);
    EXPECT_EQ(m_sent, first);
    EXPECT_EQ(m_runFile, firstRun);
    EXPECT_EQ(platform::shortName(m_tmp.path() + "/data", "christmas carol.bmp"), "CHRIST~2.BMP");
}

// Logo.bmp and logo.bmp differ only in case, so their upper-case sign names meet even though one
// is reached through a sequence; nothing is sent, and one warning names both paths.
TEST_F(PlayListRunTest, TwoFilesTheSignWouldKnowByOneNameStopTheRun) {
    write(data("Logo.bmp"), "L");
    write(data("logo.bmp"), "l");
    write(data("inner.seq"), (data("logo.bmp") + "\r\n").toUtf8());
    write(data("week.sch"),
          (data("Logo.bmp") + ";00:00;23:59;1;;;\r\n" + data("inner.seq") + ";00:00;23:59;1;;;\r\n")
              .toUtf8());
    ASSERT_EQ(run(data("week.sch")), playlist::PlayListRunStatus::NameClash);
    EXPECT_TRUE(m_sent.isEmpty());
    ASSERT_EQ(m_warnings.size(), 1);
    EXPECT_TRUE(m_warnings[0].contains(data("Logo.bmp")) &&
                m_warnings[0].contains(data("logo.bmp")))
        << m_warnings[0].toStdString();
    EXPECT_FALSE(QFile::exists(local() + "/RUN.SCH"));
}

TEST_F(PlayListRunTest, MissingFilesAndFolders) {
    // list.seq names a file that was never written.
    write(data("list.seq"), (data("gone.anx") + "\r\n").toUtf8());
    ASSERT_EQ(run(data("list.seq")), playlist::PlayListRunStatus::Done);
    // The missing entry is still sent (its send reports it) and leaves an empty line.
    EXPECT_EQ(m_sent.value(0), "GONE.ANX");
    EXPECT_TRUE(m_local.value(0).isEmpty());
    EXPECT_EQ(m_runFile, "\r\n");

    // A play list that does not exist ends with PlayListMissing and leaves no run file, while a
    // file that is neither schedule nor sequence ends with NotPlayList.
    EXPECT_EQ(run(data("nothing.sch")), playlist::PlayListRunStatus::PlayListMissing);
    EXPECT_FALSE(QFile::exists(local() + "RUN.SCH"));
    EXPECT_FALSE(QFile::exists(local() + "RUN.SCH"));
    EXPECT_EQ(run(data("news.anx")), playlist::PlayListRunStatus::NotPlayList);
    write(data("plain"), "x"); // no folder can be made under a file
    // With the work folder under a plain file the run file cannot be made, which gives
    // RunFileError.
    EXPECT_EQ(playlist::runPlayList(data("list.seq"), data("plain") + "/work/", {}),
              playlist::PlayListRunStatus::RunFileError);
}

// Send order is a.bmp, b.bmp, the inner.seq copy, then the schedule's own lines; stopAfter 1 stops
// inside the sequence, 3 right after inner.seq is sent as a schedule line.
TEST_F(PlayListRunTest, AStoppedRunSendsNothingAfterTheStopAndNoPlayList) {
    write(data("a.bmp"), "A");
    write(data("b.bmp"), "B");
    write(data("inner.seq"), (data("a.bmp") + "\r\n" + data("b.bmp") + "\r\n").toUtf8());
    write(data("day.sch"),
          (data("inner.seq") + ";08:00;09:00;1;;;\r\n" + data("b.bmp") + ";09:00;10:00;1;;;\r\n")
              .toUtf8());
    // Inside the sequence of a schedule, and on a line of the schedule itself.
    for (int stopAfter : {1, 3}) {
        // Each pass counts only its own sends, which the stop hook compares with stopAfter.
        m_sent.clear();
        EXPECT_EQ(run(data("day.sch"), stopAfter), playlist::PlayListRunStatus::Stopped);
        EXPECT_EQ(m_sent.size(), stopAfter) << m_sent.join(",").toStdString();
        EXPECT_FALSE(m_sent.contains("RUN.SCH"));
        EXPECT_TRUE(QDir(local()).isEmpty(QDir::Files)); // no RUN.SCH or sequence copy left
    }
}

} // namespace
