/*
 * Tests how TransIni reads and writes the TRANS.INI settings file, inside a temporary folder that
 * SIGNSUITE_WINDIR points at. Each test either starts with no file or writes raw CRLF text with
 * put() and then builds a TransIni, which resolves its file from that variable. The tests cover
 * the defaults and the write-back of format codes that lack the "!V40" marker. They also cover the
 * sign table and its gaps, how sign IDs are cut to one byte, keys that other programs read,
 * finding the file whatever its letter case, COM port device names, and how group names are kept.
 */
#include "common/settings/transini.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace settings;

namespace {

// Every test gets its own empty folder, which is removed with the fixture, so no test sees
// another's TRANS.INI.
class TransIniTest : public ::testing::Test {
protected:
    // The variable must be set before a test builds any TransIni, because the file path is
    // resolved from it.
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        qputenv("SIGNSUITE_WINDIR", m_dir.path().toUtf8());
    }
    // Unset here so that nothing outside this fixture resolves its settings into a folder that is
    // about to be deleted.
    void TearDown() override { qunsetenv("SIGNSUITE_WINDIR"); }
    // The upper-case name that TransIni is expected to report when no file exists yet.
    QString path() const { return m_dir.filePath("TRANS.INI"); }
    // WriteOnly truncates, so each call replaces the whole file. A failed ASSERT returns from this
    // helper only, and gtest then marks the test failed.
    void put(const QByteArray& bytes) {
        QFile f(path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    QTemporaryDir m_dir;
};

} // namespace

// With no file, every field comes from its default, and localPath is the base folder given to
// load() with a trailing slash added ("/opt/sign" gives "/opt/sign/").
TEST_F(TransIniTest, NoFileGivesDefaultsAndWritesFormatCodes) {
    TransIni ini;
    EXPECT_EQ(ini.file().path(), path());
    bool replaced = false;
    const TransSettings s = ini.load("/opt/sign", true, &replaced);
    EXPECT_EQ(s.comPort, "COM1");
    EXPECT_EQ(s.baudRate, 9600);
    EXPECT_EQ(s.dirMode, 0);
    EXPECT_EQ(s.commKind, 0);
    EXPECT_EQ(s.tcpPort, 3001);
    EXPECT_EQ(s.signId, 1);
    EXPECT_EQ(s.location, 0);
    EXPECT_EQ(s.modemVolume, 1);
    EXPECT_EQ(s.modemSpeakerControl, 1);
    EXPECT_EQ(s.modemConnectTime, 60);
    EXPECT_TRUE(s.checkDialTone);
    EXPECT_EQ(s.graphicsEditorPath, "Pixlet.exe");
    EXPECT_EQ(s.localPath, "/opt/sign/");
    EXPECT_TRUE(ini.locationNamesAtStart().isEmpty());
    // Missing codes lack the marker, so the defaults are written back at once.
    EXPECT_TRUE(replaced);
    EXPECT_EQ(s.dateFormat, "M-D-YY!V40");
    EXPECT_EQ(s.timeFormat, "h:mm!12!AM!V40");
    EXPECT_EQ(ini.file().readString("System", "Date Format"), "M-D-YY!V40");
    EXPECT_EQ(ini.file().readString("System", "Time Format"), "h:mm!12!AM!V40");
}

// The defaults replace both codes whenever either one lacks "!V40". Only the last case, where both
// carry it, keeps what the file holds.
TEST_F(TransIniTest, CodesWithoutMarkerAreBothReplaced) {
    struct Case {
        const char* date;
        const char* time;
        bool replaced;
    } cases[] = {
        {"M-D-YY", "h:mm!12!AM", true},
        {"YYYY-MM-DD!V40", "hh:mm", true}, // only one lacks it: both go
        {"YYYY-MM-DD", "hh:mm!24!am!V40", true},
        {"YYYY-MM-DD!V40", "hh:mm!24!am!V40", false},
    };
    for (const Case& c : cases) {
        put(QByteArray("[System]\r\nDate Format=") + c.date + "\r\nTime Format=" + c.time + "\r\n");
        TransIni ini;
        // Readers other than Trans use the defaults in memory only.
        const FormatCodes codes = ini.formatCodes();
        EXPECT_EQ(codes.replaced, c.replaced) << c.date << " " << c.time;
        // formatCodes() reports that a replacement is due but leaves the file as it was.
        EXPECT_EQ(ini.file().readString("System", "Date Format"), c.date);
        bool replaced = false;
        // Passing true lets load() write the chosen codes back, so the file then matches the
        // returned settings in every case.
        const TransSettings s = ini.load("/p", true, &replaced);
        EXPECT_EQ(replaced, c.replaced);
        EXPECT_EQ(s.dateFormat, c.replaced ? "M-D-YY!V40" : c.date);
        EXPECT_EQ(s.timeFormat, c.replaced ? "h:mm!12!AM!V40" : c.time);
        EXPECT_EQ(ini.file().readString("System", "Date Format"), s.dateFormat);
        EXPECT_EQ(ini.file().readString("System", "Time Format"), s.timeFormat);
    }
}

// SIGN 3 is missing, so the list of names read from the start ends at "Gate". The table is still
// indexed by section number minus one, so SIGN 4 lands in row 3.
TEST_F(TransIniTest, LocationListStopsAtFirstGapUntilSaved) {
    put("[SIGN 1]\r\nName=Hall\r\nIP Address=10.0.0.1\r\nSign ID=300\r\n"
        "[SIGN 2]\r\nName=Gate\r\n"
        "[SIGN 4]\r\nName=Roof\r\nSign ID=7\r\n"
        "[System]\r\nSign ID=12\r\n");
    TransIni ini;
    EXPECT_EQ(ini.locationNamesAtStart(), (QStringList{"Hall", "Gate"}));
    const SignTable table = ini.signTable();
    EXPECT_EQ(table[0].ip, "10.0.0.1");
    // SIGN 2 has no Sign ID key, so its ID text falls back to "1".
    EXPECT_EQ(table[1].id, "1"); // default ID text
    EXPECT_EQ(table[3].name, "Roof");

    // Picking "Hall" makes the current sign ID 300 stored in one byte.
    const int row = TransIni::findLocation(table, "Hall");
    ASSERT_EQ(row, 0);
    // 300 does not fit in a byte: 300 - 256 = 44.
    EXPECT_EQ(signIdByte(table[size_t(row)].id), 44);

    TransSettings s = ini.load("/p");
    // The System section's Sign ID (12) is separate from the IDs in the table rows.
    EXPECT_EQ(s.signId, 12);
    ASSERT_EQ(ini.save(s, table), WriteStatus::Ok);
    // locationNames() skips the empty row 2 and so reaches "Roof". locationNamesAtStart() still
    // gives the list as it was first read.
    EXPECT_EQ(TransIni::locationNames(table), (QStringList{"Hall", "Gate", "Roof"}));
    EXPECT_EQ(ini.locationNamesAtStart(), (QStringList{"Hall", "Gate"}));
    // The ID is written as the byte; every row gets its section.
    EXPECT_EQ(ini.file().readString("SIGN 1", "Sign ID"), "44");
    // save() writes a section for every row, up to at least SIGN 50, and empty rows get the
    // default ID "1".
    EXPECT_EQ(ini.file().readString("SIGN 50", "Sign ID"), "1");
    // The default "x" is not returned, which shows that the empty row's Name key was written with
    // an empty value.
    EXPECT_EQ(ini.file().readString("SIGN 3", "Name", "x"), "");
}

// The load after the save uses a different base folder, yet localPath comes back as saved, so a
// stored path wins over the base given to load().
TEST_F(TransIniTest, SaveThenLoadRoundTrips) {
    TransIni ini;
    TransSettings s;
    s.comPort = "COM3";
    s.baudRate = 57600;
    s.dirMode = 1;
    s.commKind = 1;
    s.tcpPort = 4001;
    s.ipAddress = "192.168.1.20";
    s.signId = 200;
    s.location = 2;
    s.dateFormat = "YYYY-MM-DD!V40";
    s.timeFormat = "tt hh:mm:ss!24!am!V40";
    s.localPath = "/data/media/";
    s.modemVolume = 2;
    s.modemSpeakerControl = 0;
    s.modemConnectTime = 90;
    s.checkDialTone = false;
    SignTable table;
    table[0] = {"Hall", "10.0.0.1", "256", ""};
    ASSERT_EQ(ini.save(s, table), WriteStatus::Ok);
    const TransSettings r = ini.load("/elsewhere");
    EXPECT_EQ(r.comPort, s.comPort);
    EXPECT_EQ(r.baudRate, s.baudRate);
    EXPECT_EQ(r.dirMode, s.dirMode);
    EXPECT_EQ(r.commKind, s.commKind);
    EXPECT_EQ(r.tcpPort, s.tcpPort);
    EXPECT_EQ(r.ipAddress, s.ipAddress);
    EXPECT_EQ(r.signId, s.signId);
    EXPECT_EQ(r.location, s.location);
    EXPECT_EQ(r.dateFormat, s.dateFormat);
    EXPECT_EQ(r.timeFormat, s.timeFormat);
    EXPECT_EQ(r.localPath, s.localPath);
    EXPECT_EQ(r.modemVolume, 2);
    EXPECT_EQ(r.modemSpeakerControl, 0);
    EXPECT_EQ(r.modemConnectTime, 90);
    EXPECT_FALSE(r.checkDialTone);
    // The table ID "256" goes through the one-byte rule on save: 256 - 256 = 0.
    EXPECT_EQ(ini.signTable()[0].id, "0"); // 256 is stored as 0
    EXPECT_EQ(ini.comPort(), "COM3");
    EXPECT_EQ(ini.baudRate(), 57600);
}

// The text is trimmed (" 12 " gives 12), anything that is not a number gives 0, and -1 wraps to
// 255.
TEST_F(TransIniTest, SignIdByteTruncates) {
    const std::pair<const char*, int> cases[] = {{"1", 1},    {"255", 255}, {"256", 0},
                                                 {"300", 44}, {" 12 ", 12}, {"abc", 0},
                                                 {"", 0},     {"-1", 255}};
    for (const auto& [text, id] : cases)
        EXPECT_EQ(signIdByte(text), id) << text;
}

// With no file, graphics, anx and seqSch default on, and multiLine, score and mendo default off.
TEST_F(TransIniTest, OtherProgramsKeys) {
    TransIni ini;
    EXPECT_EQ(ini.graphicsEditorPath(), "Pixlet.exe");
    const MainMenuFlags d = ini.mainMenuFlags();
    EXPECT_TRUE(d.graphics && d.anx && d.seqSch);
    EXPECT_FALSE(d.multiLine || d.score || d.mendo);
    MainMenuFlags f;
    f.graphics = false;
    f.score = true;
    ASSERT_EQ(ini.setMainMenuFlags(f), WriteStatus::Ok);
    ASSERT_EQ(ini.setGraphicsEditorPath("/opt/tools/Pixlet.exe"), WriteStatus::Ok);
    ASSERT_EQ(ini.setImageFile("/scores/a.scr"), WriteStatus::Ok);
    const MainMenuFlags r = ini.mainMenuFlags();
    EXPECT_FALSE(r.graphics);
    EXPECT_TRUE(r.score);
    // Only graphics and score were changed on f, yet SEQ_SCH is written as "1", so saving writes
    // the default-on flags too.
    EXPECT_EQ(ini.file().readString("Main Menu", "SEQ_SCH"), "1");
    EXPECT_EQ(ini.graphicsEditorPath(), "/opt/tools/Pixlet.exe");
    EXPECT_EQ(ini.imageFile(), "/scores/a.scr");
}

// The fixture's path() uses "TRANS.INI", but the file that exists is named "Trans.INI", and
// defaultPath() returns the name actually on disk.
TEST_F(TransIniTest, FileIsFoundWithoutRegardToCaseAndPortsMapToDevices) {
    // Another program created it as "Trans.INI": the same file.
    QFile f(m_dir.filePath("Trans.INI"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[Ports]\r\nCOM2=/dev/ttyUSB0\r\n");
    f.close();
    EXPECT_EQ(TransIni::defaultPath(), m_dir.filePath("Trans.INI"));
    EXPECT_EQ(comPortDevice("COM2"), "/dev/ttyUSB0");
    // A port with no [Ports] entry maps to /dev/ttyS with its number minus one: COM1 gives ttyS0
    // and COM5 gives ttyS4.
    EXPECT_EQ(comPortDevice("COM1"), "/dev/ttyS0");
    EXPECT_EQ(comPortDevice("COM5"), "/dev/ttyS4");
}

// A Groups key is written only where the row has groups or the key was already there. Group Links
// is written only when it differs from the default.
TEST_F(TransIniTest, GroupsAreWrittenOnlyWhereTheySaySomething) {
    put("[SIGN 2]\r\nName=Lobby 2\r\nGroups=Lobby\r\n[SIGN 3]\r\nName=Hall 3\r\n");
    TransIni ini;
    TransSettings s = ini.load("/opt/sign");
    // The file has no Group Links key, so load() gives kDefaultGroupLinks.
    EXPECT_EQ(s.groupLinks, kDefaultGroupLinks);
    SignTable table = ini.signTable();
    EXPECT_EQ(table[1].groups, "Lobby");
    table[0] = {"Lobby 1", "127.0.0.2", "1", " Lobby , Floor 1"};
    table[1].groups.clear(); // the key is there: it is emptied, not left behind
    ASSERT_EQ(ini.save(s, table), WriteStatus::Ok);

    EXPECT_EQ(ini.signTable()[0].groups, "Lobby , Floor 1"); // blanks around a value drop
    EXPECT_TRUE(ini.file().hasKey("SIGN 2", "Groups"));
    EXPECT_EQ(ini.file().readString("SIGN 2", "Groups"), "");
    // SIGN 3 had no Groups key and still has no groups, so none is added. SIGN 4 is not in the
    // file at all.
    EXPECT_FALSE(ini.file().hasKey("SIGN 3", "Groups"));
    EXPECT_FALSE(ini.file().hasKey("SIGN 4", "Groups"));
    // groupLinks is still the default here, so the key stays absent.
    EXPECT_FALSE(ini.file().hasKey("System", "Group Links"));

    s.groupLinks = 8;
    ASSERT_EQ(ini.save(s, table), WriteStatus::Ok);
    EXPECT_EQ(ini.load("/opt/sign").groupLinks, 8);
    // 0, 51 and non-numeric text all read back as the default, so each of them is outside what
    // load() accepts.
    for (const char* stored : {"0", "51", "many"}) {
        ASSERT_EQ(ini.file().writeString("System", "Group Links", stored), WriteStatus::Ok);
        EXPECT_EQ(ini.load("/opt/sign").groupLinks, kDefaultGroupLinks) << stored;
    }
}

// Splits on commas, trims each name, and drops empty names and repeats that differ only in case,
// keeping the first spelling ("hall" before "HALL").
TEST_F(TransIniTest, GroupNamesOfACell) {
    EXPECT_EQ(groupNamesOf(" Lobby , hall,,HALL , Floor 1 ,"),
              QStringList({"Lobby", "hall", "Floor 1"}));
    EXPECT_TRUE(groupNamesOf(" , ").isEmpty());
}
