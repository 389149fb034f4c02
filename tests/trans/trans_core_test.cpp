#include "common/platform/paths.h"
#include "common/settings/transini.h"
#include "trans/core/actionrules.h"
#include "trans/core/firstrun.h"
#include "trans/core/playlistrun.h"
#include "trans/core/setupchecks.h"
#include "trans/core/statusline.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(ActionRules, SelectionDecidesTheLocalButtons) {
    struct Case {
        QStringList names;
        bool insert, send, run;
    };
    const Case cases[] = {
        {{"logo.bmp"}, true, true, false},  {{"Show.Seq"}, false, false, true},
        {{"day.SCH"}, false, false, true},  {{"page.tx2"}, true, true, false},
        {{"data.dat"}, false, true, false}, {{"a.seq", "b.bmp"}, false, true, false},
    };
    for (const Case& c : cases) {
        const trans::LocalActions a = trans::actionsForSelection(c.names);
        EXPECT_EQ(a.insertPlay, c.insert) << c.names.join(',').toStdString();
        EXPECT_EQ(a.sendFile, c.send) << c.names.join(',').toStdString();
        EXPECT_EQ(a.run, c.run) << c.names.join(',').toStdString();
    }
}

TEST(StatusLine, SerialAndTcpTexts) {
    trans::LinkSummary s;
    s.comPort = "COM2";
    s.baudRate = 19200;
    EXPECT_EQ(trans::statusLineText(s), "Com Port=COM2 , Baud Rate=19200 , Dir Mode=NORMAL");
    s.tcp = true;
    s.ipAddress = "10.0.0.7";
    s.tcpPort = 3001;
    s.debugMode = true;
    EXPECT_EQ(trans::statusLineText(s), "IP Address=10.0.0.7 , Port=3001 , Dir Mode=DEBUG");
}

TEST(SetupChecks, IdCellsAndTcpPort) {
    EXPECT_EQ(trans::parseSignIdCell(" 7 "), 7);
    EXPECT_EQ(trans::parseSignIdCell("255"), 255);
    for (const char* bad : {"0", "256", "300", "abc", "", "1.5", "-1"})
        EXPECT_FALSE(trans::parseSignIdCell(bad)) << bad;
    EXPECT_EQ(trans::parseTcpPort("3001"), 3001);
    for (const char* bad : {"0", "65536", "port", ""})
        EXPECT_FALSE(trans::parseTcpPort(bad)) << bad;
}

TEST(FirstRun, SeedsTheVirtualSignOnceAndNeverOverwrites) {
    QTemporaryDir tmp;
    const QString path = QDir(tmp.path()).filePath("TRANS.INI");
    settings::TransIni ini(path);
    ASSERT_TRUE(trans::seedFirstRunSettings(ini, tmp.path() + "/"));
    settings::TransIni reread(path);
    const settings::TransSettings s = reread.load(tmp.path() + "/");
    EXPECT_EQ(s.commKind, 1);
    EXPECT_EQ(s.ipAddress, "127.0.0.1");
    EXPECT_EQ(s.signId, 1);
    EXPECT_EQ(reread.locationNamesAtStart(), QStringList{"Virtual sign"});
    EXPECT_EQ(reread.signTable()[0].id, "1");

    // A second seed leaves what the operator changed alone.
    settings::TransSettings changed = s;
    changed.commKind = 0;
    ASSERT_EQ(reread.save(changed, reread.signTable()), settings::WriteStatus::Ok);
    settings::TransIni again(path);
    EXPECT_FALSE(trans::seedFirstRunSettings(again, tmp.path() + "/"));
    EXPECT_EQ(settings::TransIni(path).load(tmp.path() + "/").commKind, 0);
}

class PlayListRunTest : public ::testing::Test {
protected:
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
    QByteArray read(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Runs the play list; records each send by its file name and the RUN file's content.
    trans::PlayListRunStatus run(const QString& chosen) {
        trans::PlayListRunHooks hooks;
        hooks.send = [this](const QString& p, const QString& local) {
            m_sent << p.mid(p.lastIndexOf('/') + 1);
            m_local << local;
            if (p.endsWith("/RUN.SCH") || p.endsWith("/RUN.SEQ"))
                m_runFile = read(local);
        };
        hooks.warn = [this](const QString& m) {
            m_warnings << m;
        };
        return trans::runPlayList(chosen, local(), hooks);
    }
    // A stem of its own: short names in the temp folder shift when entries of the same stem
    // come and go there (other suites' "qt_temp-..." folders).
    QTemporaryDir m_tmp{QDir::tempPath() + "/plrun-XXXXXX"};
    QStringList m_sent, m_local, m_warnings;
    QByteArray m_runFile;
};

TEST_F(PlayListRunTest, ScheduleSendsItsFilesThenRunSchWithShortNames) {
    write(data("news.anx"), "N");
    write(data("xmas.bmp"), "X");
    write(data("Summer Greeting.anx"), "S");
    const QByteArray sch = (data("news.anx") + ";08:00;17:30;2;;;\r\n" + data("xmas.bmp") +
                            ";00:00;23:59;6;;;2002/12/25\r\n\r\n" + data("Summer Greeting.anx") +
                            ";09:00;10:00;1;;;\r\n")
                               .toUtf8();
    write(data("day.sch"), sch);
    ASSERT_EQ(run(data("day.sch")), trans::PlayListRunStatus::Done);

    const QString summer = platform::shortName(m_tmp.path() + "/data", "Summer Greeting.anx");
    ASSERT_TRUE(summer.contains('~'));
    EXPECT_EQ(m_sent, (QStringList{"NEWS.ANX", "XMAS.BMP", summer.toUpper(), "RUN.SCH"}));
    EXPECT_EQ(m_runFile, "NEWS.ANX;08:00;17:30;2;;;\r\nXMAS.BMP;00:00;23:59;6;;;2002/12/25\r\n" +
                             summer.toUpper().toLatin1() + ";09:00;10:00;1;;;\r\n");
    // Each short name leads back to the real file; the sign-side file is gone afterwards.
    EXPECT_EQ(m_local[2], data("Summer Greeting.anx"));
    EXPECT_FALSE(QFile::exists(local() + "RUN.SCH"));
}

TEST_F(PlayListRunTest, SequencesNestOnlyInsideSchedules) {
    write(data("news.anx"), "N");
    write(data("Long Holiday Picture.bmp"), "B");
    write(data("inner.seq"),
          (data("Long Holiday Picture.bmp") + "\r\n\r\n" + data("news.anx") + "\r\n").toUtf8());
    write(data("outer.seq"), (data("inner.seq") + "\r\n" + data("news.anx") + "\r\n").toUtf8());

    ASSERT_EQ(run(data("outer.seq")), trans::PlayListRunStatus::Done);
    EXPECT_EQ(m_sent, (QStringList{"NEWS.ANX", "RUN.SEQ"}));
    EXPECT_EQ(m_runFile, "NEWS.ANX\r\n");

    m_sent.clear();
    write(data("week.sch"), (data("inner.seq") + ";00:00;23:59;1;;;\r\n").toUtf8());
    ASSERT_EQ(run(data("week.sch")), trans::PlayListRunStatus::Done);
    const QString pic = platform::shortName(m_tmp.path() + "/data", "Long Holiday Picture.bmp");
    EXPECT_EQ(m_sent, (QStringList{pic.toUpper(), "NEWS.ANX", "INNER.SEQ", "RUN.SCH"}));
    EXPECT_EQ(m_runFile, "INNER.SEQ;00:00;23:59;1;;;\r\n");
    // The sequence on the PC now names its files by short upper-case paths.
    const QString dataShort = platform::shortPath(m_tmp.path() + "/data").toUpper();
    EXPECT_EQ(read(data("inner.seq")),
              (dataShort + "/" + pic.toUpper() + "\r\n" + dataShort + "/NEWS.ANX\r\n").toUtf8());
}

TEST_F(PlayListRunTest, MissingFilesAndFolders) {
    write(data("list.seq"), (data("gone.anx") + "\r\n").toUtf8());
    ASSERT_EQ(run(data("list.seq")), trans::PlayListRunStatus::Done);
    // The missing entry is still sent (its send reports it) and leaves an empty line.
    EXPECT_EQ(m_sent.value(0), "GONE.ANX");
    EXPECT_TRUE(m_local.value(0).isEmpty());
    EXPECT_EQ(m_runFile, "\r\n");

    EXPECT_EQ(run(data("nothing.sch")), trans::PlayListRunStatus::PlayListMissing);
    EXPECT_FALSE(QFile::exists(local() + "RUN.SCH"));
    EXPECT_EQ(run(data("news.anx")), trans::PlayListRunStatus::NotPlayList);
    EXPECT_EQ(trans::runPlayList(data("list.seq"), m_tmp.path() + "/no/such/folder/", {}),
              trans::PlayListRunStatus::RunFileError);
}

} // namespace
