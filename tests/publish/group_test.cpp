// Groups of the sign table, the media check asked once per file, and the record.
#include "common/publish/group.h"
#include "common/publish/publisher.h"
#include "common/publish/publishlog.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include "tests/link/qtprint.h"

#include <gtest/gtest.h>

using namespace publish;

namespace {

// Rows 4 and those past 5 stay empty, and row 2 has no name, so it is a gap that no group takes
// in.
settings::SignTable hallTable() {
    settings::SignTable t;
    t[0] = {"Lobby 1", "127.0.0.2", "1", "Lobby, Hall"};
    t[1] = {"Lobby 2", " 127.0.0.3 ", "2", " lobby "};
    t[2] = {"", "127.0.0.9", "1", "Hall"}; // a gap: no sign
    t[3] = {"Hall 3", "127.0.0.4", "3", "HALL,Floor 1"};
    t[5] = {"Office", "127.0.0.5", "1", ""};
    return t;
}

// Sign names of a resolved group in the order resolveGroup gives them.
QStringList names(const GroupMembers& m) {
    QStringList n;
    for (const SignTarget& t : m.signs)
        n << t.name;
    return n;
}

} // namespace

// commKind 1 selects TCP/IP. Group cells are split on commas, trimmed and matched without regard
// to case, so the names list each group once, in order of first appearance, after All signs.
TEST(Groups, MembersAndAddresses) {
    settings::TransSettings tcp;
    tcp.commKind = 1;
    tcp.tcpPort = 4001;
    const settings::SignTable table = hallTable();
    EXPECT_EQ(groupNames(table), (QStringList{"All signs", "Lobby", "Hall", "Floor 1"}));

    const struct {
        const char* group;
        QStringList signs;
    } cases[] = {
        {"Lobby", {"Lobby 1", "Lobby 2"}},
        {" hall ", {"Lobby 1", "Hall 3"}},
        {"All signs", {"Lobby 1", "Lobby 2", "Hall 3", "Office"}},
        {"ALL SIGNS", {"Lobby 1", "Lobby 2", "Hall 3", "Office"}},
    };
    for (const auto& c : cases) {
        const GroupMembers m = resolveGroup(table, tcp, c.group);
        EXPECT_TRUE(m.ok()) << m.error.toStdString();
        EXPECT_EQ(names(m), c.signs) << c.group;
    }
    const GroupMembers lobby = resolveGroup(table, tcp, "Lobby");
    ASSERT_EQ(lobby.signs.size(), 2);
    // Blanks around the stored IP are trimmed, and the port comes from the settings.
    EXPECT_EQ(lobby.signs[1].address(), "127.0.0.3:4001, ID 2");
    // row counts table rows from 1: Lobby 2 sits at index 1.
    EXPECT_EQ(lobby.signs[1].row, 2);

    // In RS232 kind every sign is its ID on the port of the settings.
    settings::TransSettings serial;
    serial.comPort = "COM2";
    const GroupMembers onLine = resolveGroup(table, serial, "Hall");
    ASSERT_TRUE(onLine.ok());
    EXPECT_EQ(onLine.signs[1].address(), "COM2, ID 3");
    EXPECT_FALSE(onLine.signs[1].tcp);
}

// A refused group leaves the sign list empty, and the error names the group and, where one sign is
// at fault, that sign.
TEST(Groups, RefusedGroupsNameWhatIsWrong) {
    settings::TransSettings tcp;
    tcp.commKind = 1;
    settings::SignTable table = hallTable();
    table[6] = {"Hall 7", "", "1", "Hall 7, Stage"};
    table[7] = {"Hall 8", "127.0.0.8", "256", "Hall 8"}; // ID 256 is stored as 0
    table[8] = {"", "", "1", "Empty"};
    const struct {
        const char* group;
        const char* error;
    } cases[] = {
        {"Basement", "There is no group \"Basement\" in the sign table."},
        {"", "There is no group \"\" in the sign table."},
        {"Empty", "The group \"Empty\" has no signs."},
        {"Stage", "The sign \"Hall 7\" of the group \"Stage\" has no IP Address."},
        {"Hall 8", "The sign \"Hall 8\" of the group \"Hall 8\": Sign ID can't equal 0,Please "
                   "change it"},
    };
    for (const auto& c : cases) {
        const GroupMembers m = resolveGroup(table, tcp, c.group);
        EXPECT_EQ(m.error, c.error) << c.group;
        EXPECT_TRUE(m.signs.isEmpty());
    }
    // An empty table still knows the All signs group, but it has no members.
    EXPECT_EQ(resolveGroup({}, tcp, "All signs").error, "The group \"All signs\" has no signs.");
    // Without TCP/IP the IP Address cell is not used.
    EXPECT_TRUE(resolveGroup(table, {}, "Stage").ok());
}

// mediaChecked goes through the steps once and calls back only for files that are no media file.
// The second argument tells whether it is a question; in normal mode the file is dropped whatever
// is returned, while in debug mode the return value decides.
TEST(Groups, MediaCheckIsAskedOncePerFileBeforeAnything) {
    const QList<Step> steps = {{signlink::Operation::SendFile, "/m/A.BMP", "A.BMP"},
                               {signlink::Operation::SendFile, "/m/B.DAT", "B.DAT"},
                               {signlink::Operation::SendFile, "/m/C.DAT", "C.DAT"}};
    QStringList asked;
    auto keptNames = [](const QList<Step>& kept) {
        QStringList n;
        for (const Step& s : kept)
            n << s.signName;
        return n;
    };
    // Normal mode refuses each file that is no media file, with the Part's message.
    auto kept = mediaChecked(steps, false, [&](const QString& text, bool question) {
        EXPECT_FALSE(question);
        asked << text;
        return true;
    });
    EXPECT_EQ(keptNames(kept), QStringList{"A.BMP"});
    // B.DAT and C.DAT are reported once each, and A.BMP passes without a call.
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked[0], signlink::notMediaFileText("/m/B.DAT", false));
    // Debug mode asks; OK keeps the file, Cancel drops it.
    bool first = true;
    kept = mediaChecked(steps, true, [&](const QString&, bool question) {
        EXPECT_TRUE(question);
        // True only the first time, so B.DAT is kept and C.DAT dropped.
        return std::exchange(first, false);
    });
    EXPECT_EQ(keptNames(kept), (QStringList{"A.BMP", "B.DAT"}));
}

// Each appendPublishLog call adds one JSON object and a newline to publish.log in the given
// folder, an empty return meaning success; the index list picks which outcomes go into the record,
// two the first time and one the second.
TEST(Groups, RecordIsOneJsonLinePerRun) {
    QTemporaryDir dir;
    GroupJob job;
    job.group = "Hall";
    job.command = "send";
    job.steps = {{signlink::Operation::SendFile, "/m/BIG.BMP", "BIG.BMP"}};
    std::vector<SignOutcome> out(2);
    out[0].sign = {1, "Hall 1", true, "127.0.0.2", 3001, "", 1};
    out[0].state = SignState::Done;
    // The record trims blanks around the result text and keeps three decimals of the seconds, so
    // 17.8123 is stored as 17.812.
    out[0].resultText = " Trans OK ";
    out[0].took = {"BIG.BMP"};
    out[0].bytes = 1048576;
    out[0].seconds = 17.8123;
    out[1].sign = {2, "Hall 2", true, "127.0.0.3", 3001, "", 1};
    out[1].state = SignState::Failed;
    out[1].resultText = "Connect fail";
    const QDateTime when(QDate(2026, 3, 1), QTime(9, 30));
    ASSERT_EQ(appendPublishLog(dir.path(), publishRecord(job, out, {0, 1}, when, false)), "");
    ASSERT_EQ(appendPublishLog(dir.path(), publishRecord(job, out, {1}, when, false)), "");

    QFile f(dir.filePath("publish.log"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = f.readAll().split('\n');
    ASSERT_EQ(lines.size(), 3); // two lines and the end of the last
    const QJsonObject r = QJsonDocument::fromJson(lines[0]).object();
    EXPECT_EQ(r["group"].toString(), "Hall");
    EXPECT_EQ(r["command"].toString(), "send");
    EXPECT_TRUE(r["time"].toString().startsWith("2026-03-01T09:30:00"))
        << r["time"].toString().toStdString();
    EXPECT_EQ(r["files"].toArray().at(0).toString(), "BIG.BMP");
    const QJsonArray signs = r["signs"].toArray();
    ASSERT_EQ(signs.size(), 2);
    // The record's address leaves out the ID part that address() shows.
    EXPECT_EQ(signs[0]["address"].toString(), "127.0.0.2:3001");
    EXPECT_EQ(signs[0]["result"].toString(), "Trans OK");
    EXPECT_EQ(signs[0]["bytes"].toInteger(), 1048576);
    EXPECT_DOUBLE_EQ(signs[0]["seconds"].toDouble(), 17.812);
    EXPECT_EQ(signs[1]["result"].toString(), "Connect fail");
    EXPECT_FALSE(signs[1]["ok"].toBool());
    EXPECT_EQ(QJsonDocument::fromJson(lines[1]).object()["signs"].toArray().size(), 1);
}
