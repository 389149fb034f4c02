/*
 * Tests the window-free rules of Trans by calling the trans:: functions directly, with no window
 * or link. It covers which local buttons a file selection enables, the status line text, the
 * parsing of sign ID cells and TCP ports, and the first-run seeding of TRANS.INI.
 */
#include "common/platform/paths.h"
#include "common/settings/transini.h"
#include "trans/core/actionrules.h"
#include "trans/core/firstrun.h"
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
    // Rows give the selection and the expected insert, send and run states. A single picture or
    // tx2 page allows insert and send. A .seq or .sch allows only run, in any letter case. A .dat
    // allows only send, and a mixed selection allows only send.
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
    // A sign ID must be a whole number from 1 to 255, and surrounding spaces are allowed (" 7"
    // gives 7). Zero, 256 and above, letters, empty text, fractions and negatives give no value.
    for (const char* bad : {"0", "256", "300", "abc", "", "1.5", "-1"})
        EXPECT_FALSE(trans::parseSignIdCell(bad)) << bad;
    EXPECT_EQ(trans::parseTcpPort("3001"), 3001);
    // 3001 is accepted, while 0, 65536, letters and empty text are refused.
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
    // The operator switches the stored kind to serial (0). The second seed must then report false
    // and leave that 0 in place.
    changed.commKind = 0;
    ASSERT_EQ(reread.save(changed, reread.signTable()), settings::WriteStatus::Ok);
    settings::TransIni again(path);
    EXPECT_FALSE(trans::seedFirstRunSettings(again, tmp.path() + "/"));
    EXPECT_EQ(settings::TransIni(path).load(tmp.path() + "/").commKind, 0);
}

} // namespace
