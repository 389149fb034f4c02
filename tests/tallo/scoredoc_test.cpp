// The score document: score files read and written with their ranges and defaults, and the
// editor's export and import of score sign text.
#include "common/signtext/scoredoc.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

using signtext::ScoreDocument;
using signtext::ScoreLoadStatus;
using signtext::ScoreTextType;

// Each test gets its own temporary folder. The helpers use EXPECT rather than ASSERT, so a failed
// open is reported and the test carries on with an empty result.
class ScoreDoc : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_tmp.isValid()); }
    QString write(const QString& name, const QByteArray& bytes) {
        // Files are created inside the temporary folder and their full path is returned, so tests
        // only choose a name.
        const QString p = m_tmp.filePath(name);
        QFile f(p);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return p;
    }
    QByteArray read(const QString& p) {
        QFile f(p);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }
    QTemporaryDir m_tmp;
};

// The example board: sign ID 7, 90 s, "HOME 12" at 0,0 font 2 red normal, a time field at
// 64,0 font 0 green bold.
ScoreDocument exampleBoard() {
    // Only fields 0 and 1 are set; the other fields keep their defaults. refreshMarkers runs after
    // the text types are set, and it fills field 1's text with "Show Time", as the saved bytes
    // below show.
    ScoreDocument d;
    d.signId = 7;
    d.displayTime = 90;
    d.fields[0].text = QStringLiteral("HOME 12");
    d.fields[0].font = 2;
    d.fields[1].x = 64;
    d.fields[1].colour = 1;
    d.fields[1].kind = 1;
    d.fields[1].textType = int(ScoreTextType::ShowTime);
    d.refreshMarkers();
    return d;
}

// The example board as exported. N=07 is the sign ID. Field 0 is "^F2^CR^S0" (font 2, colour 0,
// kind 0), and field 1 is "^F0^CG^SB^T2" (colour 1, kind 1, text type 2 as ShowTime). The display
// time of 90 s is written as days, hours, minutes and seconds: 00000130.
const QByteArray kExampleText = "@@@@@@@@@@@@@@@@@@@@@@{P,N=07,M=ZOR}\r\n{F,SCORE.TX2}\r\n{W}\r\n"
                                "{T,X=000,Y=000,^F2^CR^S0HOME 12}\r\n"
                                "{T,X=064,Y=000,^F0^CG^SB^T2}\r\n{K,00000130}\r\n{E}";

// A file with only a frame section empties every field, resets each caption to "TEXT n" counting
// from 1, and resets each position. This happens even though field 3 held "old" before the load.
TEST_F(ScoreDoc, FrameOnlyGivesEmptyFieldsAndRangesAreKept) {
    struct Case {
        const char* frame;
        int signId;
        std::int64_t displayTime;
    };
    // Sign ID is held to 1 to 99, so 0 becomes 1 and 150 becomes 99. Display time is held to 1 to
    // 8553600 (99 days), so 9999999 becomes 8553600. Keys and section names ignore case and
    // surrounding spaces. "$1F" is read as hexadecimal 31 and "0x10" as 16.
    const Case cases[] = {
        {"", 1, 1},
        {"Sign ID=0\r\nDisplay time=0\r\n", 1, 1},
        {"Sign ID=150\r\nDisplay time=9999999\r\n", 99, 8553600},
        {" sign id = 42 \r\nDISPLAY TIME=3600\r\n", 42, 3600},
        {"Sign ID=abc\r\nDisplay time=12x\r\n", 1, 1}, // not numbers: defaults
        {"Sign ID=$1F\r\nDisplay time=0x10\r\n", 31, 16},
    };
    for (const Case& c : cases) {
        ScoreDocument d;
        d.fields[3].text = QStringLiteral("old");
        const QString p = write(QStringLiteral("A.SCR"), QByteArray("[ frame ]\r\n") + c.frame);
        ASSERT_EQ(d.load(p), ScoreLoadStatus::Ok) << c.frame;
        EXPECT_EQ(d.signId, c.signId) << c.frame;
        EXPECT_EQ(d.displayTime, c.displayTime) << c.frame;
        for (int i = 0; i < signtext::kScoreFields; ++i) {
            EXPECT_TRUE(d.fields[i].text.isEmpty());
            EXPECT_EQ(d.fields[i].caption, QStringLiteral("TEXT %1").arg(i + 1));
            EXPECT_EQ(d.fields[i].x, 0);
        }
    }
}

TEST_F(ScoreDoc, BadFieldNumbersTakeDefaultsAndNonScoreFilesChangeNothing) {
    ScoreDocument d;
    // Section "[TEXT 2]" loads into fields[2], so section numbers are indexes from 0. A value that
    // is not a whole number, such as "12abc" or "three", gives the default of 0. String keeps "12"
    // as text.
    const QString p = write(QStringLiteral("B.SCR"),
                            "[Frame]\r\n[TEXT 2]\r\nString=12\r\nX axis=12abc\r\nY axis=7\r\n"
                            "Font=three\r\nColor=3\r\nText Type=1\r\n");
    ASSERT_EQ(d.load(p), ScoreLoadStatus::Ok);
    EXPECT_EQ(d.fields[2].text, QStringLiteral("12"));
    EXPECT_EQ(d.fields[2].x, 0);
    EXPECT_EQ(d.fields[2].y, 7);
    EXPECT_EQ(d.fields[2].font, 0);
    EXPECT_EQ(d.fields[2].colour, 3);
    EXPECT_EQ(d.fields[2].textType, int(ScoreTextType::Number));

    // A file without a frame section is a FormatError and a missing file is an OpenError. Neither
    // load touches the fields already held.
    const ScoreDocument before = d;
    EXPECT_EQ(d.load(write(QStringLiteral("C.SCR"), "[TEXT 0]\r\nString=x\r\n")),
              ScoreLoadStatus::FormatError);
    EXPECT_EQ(d.load(m_tmp.filePath(QStringLiteral("missing.scr"))), ScoreLoadStatus::OpenError);
    EXPECT_EQ(d.fields, before.fields);
}

TEST_F(ScoreDoc, SaveWritesEveryKeyInOrderAndLoadsBack) {
    ScoreDocument d = exampleBoard();
    // The text contains braces and é. The braces are stored raw, and é is stored as a single
    // Windows-1252 byte.
    d.fields[5].text = QStringLiteral("Caf\u00e9 }{");
    d.fields[5].caption = QStringLiteral("Guest");
    d.fields[5].y = 512;
    d.fields[5].font = 8;
    d.fields[5].colour = 4;
    d.fields[5].kind = 2;
    const QString p = m_tmp.filePath(QStringLiteral("BOARD.SCR"));
    ASSERT_TRUE(d.save(p).ok);
    const QByteArray bytes = read(p);
    // Sections follow one another without blank lines, as the profile functions write them.
    EXPECT_TRUE(bytes.startsWith("[Frame]\r\nSign ID=7\r\nDisplay time=90\r\n[TEXT 0]\r\n"
                                 "String=HOME 12\r\nButton Caption=TEXT 1\r\nX axis=0\r\n"
                                 "Y axis=0\r\nFont=2\r\nColor=0\r\nFont Type=0\r\nText Type=0\r\n"
                                 "[TEXT 1]\r\nString=Show Time\r\n"))
        << bytes.toStdString();
    EXPECT_TRUE(bytes.contains("String=Caf\xe9 }{\r\n")); // Windows-1252
    // All 20 field sections are written, down to [TEXT 19], even when they are empty.
    EXPECT_TRUE(bytes.contains("[TEXT 19]"));

    // A fresh document loaded from the saved file must equal the one that was saved, caption,
    // font, colour and kind included.
    ScoreDocument back;
    ASSERT_EQ(back.load(p), ScoreLoadStatus::Ok);
    EXPECT_EQ(back.fields, d.fields);
    EXPECT_EQ(back.signId, 7);
    EXPECT_EQ(back.displayTime, 90);
}

TEST_F(ScoreDoc, SaveThatCannotWriteSaysWhyAndLeavesTheFile) {
    const QString p = write(QStringLiteral("RO.SCR"), "[Frame]\r\nSign ID=3\r\n");
    ScoreDocument d;
    // The target sits below a regular file, so the path cannot be created. The error message
    // begins with the full target path, followed by the reason.
    const signtext::ScoreFileResult r = d.save(p + QStringLiteral("/INNER.SCR"));
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.error.startsWith(QStringLiteral("Cannot write the score file ") + p +
                                   QStringLiteral("/INNER.SCR: ")))
        << r.error.toStdString();
    // The failed save leaves the regular file's bytes exactly as they were.
    EXPECT_EQ(read(p), "[Frame]\r\nSign ID=3\r\n");
}

// A save onto another score file replaces it whole: nothing of that file's own sections or
// keys is left to mix with the document.
TEST_F(ScoreDoc, SaveReplacesWhatTheFileHeld) {
    const QString p = write(QStringLiteral("OTHER.SCR"),
                            "; their board\r\n[Frame]\r\nSign ID=3\r\nOwner=them\r\n"
                            "[TEXT 4]\r\nString=AWAY 3\r\nSpeed=5\r\n[TEXT 20]\r\nString=x\r\n");
    const ScoreDocument d = exampleBoard();
    ASSERT_TRUE(d.save(p).ok);
    // The file ends up equal to fileBytes(). Nothing of the file's earlier comment, keys or its
    // extra [TEXT 20] section survives.
    EXPECT_EQ(read(p), d.fileBytes());
    for (const char* gone : {"their board", "Owner", "Speed", "[TEXT 20]", "AWAY"})
        EXPECT_FALSE(read(p).contains(gone)) << gone;
}

// Writing to a pipe never reads it first, so it ends.
TEST_F(ScoreDoc, SaveWritesThroughAPipe) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const ScoreDocument d = exampleBoard();
    // Saving goes through the pipe's write end by its /proc path. This path form works only where
    // /proc/self/fd exists.
    const signtext::ScoreFileResult r = d.save(QStringLiteral("/proc/self/fd/%1").arg(fds[1]));
    ::close(fds[1]);
    EXPECT_TRUE(r.ok) << r.error.toStdString();
    QFile in;
    ASSERT_TRUE(in.open(fds[0], QIODevice::ReadOnly, QFileDevice::AutoCloseHandle));
    EXPECT_EQ(in.readAll(), d.fileBytes());
}

// A Text Type outside 0 to 6 is read as String and said, so preview and sign agree.
TEST_F(ScoreDoc, UnknownTextTypeReadsAsStringAndIsSaid) {
    ScoreDocument d;
    // Type 6 (Fahrenheit) is in range and kept. Types 9 and -1 are replaced by String. Field
    // numbers in the notes count from 1, so fields[2] is "Text 3".
    ASSERT_EQ(d.load(write(QStringLiteral("T.SCR"),
                           "[Frame]\r\n[TEXT 2]\r\nString=GOAL\r\nText Type=9\r\n"
                           "[TEXT 3]\r\nString=x\r\nText Type=-1\r\n[TEXT 4]\r\n"
                           "String=y\r\nText Type=6\r\n")),
              ScoreLoadStatus::Ok);
    EXPECT_EQ(d.fields[2].textType, int(ScoreTextType::String));
    EXPECT_EQ(d.fields[3].textType, int(ScoreTextType::String));
    EXPECT_EQ(d.fields[4].textType, int(ScoreTextType::Fahrenheit));
    EXPECT_EQ(
        d.corrected,
        QStringList({"Text 3: Text Type 9 is not one of 0 to 6; it is read as String (0).",
                     "Text 4: Text Type -1 is not one of 0 to 6; it is read as String (0)."}));
    // GOAL is exported as plain text, with no type marker after the kind.
    EXPECT_TRUE(d.exportText().contains("^S0GOAL}"));
    // A later clean load empties the list of corrections from the earlier load.
    ASSERT_EQ(d.load(write(QStringLiteral("U.SCR"), "[Frame]\r\n")), ScoreLoadStatus::Ok);
    EXPECT_TRUE(d.corrected.isEmpty());
}

// What a save or a send would turn into "?".
TEST_F(ScoreDoc, CharactersLostInTheFileAndOnTheSign) {
    ScoreDocument d;
    // €, ß and é are in Windows-1252, but ő, → and the caption's α are not, so only those three
    // are lost in the file. The sign lacks €, ő and →. Captions are not sent, so α is not lost on
    // the sign.
    d.fields[0].text = QString::fromUtf8("\u20ac\u0151\u2192\u00df\u00e9");
    d.fields[1].caption = QString::fromUtf8("\u03b1");
    EXPECT_EQ(d.lostInFile(), QString::fromUtf8("\u0151\u2192\u03b1"));
    EXPECT_EQ(d.lostOnSign(), QString::fromUtf8("\u20ac\u0151\u2192"));
}

// An empty board exports only the header, sign ID 01 and the hold time. The longest hold, 8553600
// s, is written as 99 days: 99000000.
TEST_F(ScoreDoc, ExportOfTheExampleEmptyBoardAndLongestHold) {
    EXPECT_EQ(exampleBoard().exportText(), kExampleText);
    ScoreDocument empty;
    empty.displayTime = signtext::kMaxDisplayTime;
    EXPECT_EQ(empty.exportText(), "@@@@@@@@@@@@@@@@@@@@@@{P,N=01,M=ZOR}\r\n{F,SCORE.TX2}\r\n{W}\r\n"
                                  "{K,99000000}\r\n{E}");
    // A clock field whose text is empty takes no part.
    ScoreDocument d = exampleBoard();
    d.fields[1].text.clear();
    // Once field 1's text is cleared, the board exports no ^T2 marker for it.
    EXPECT_FALSE(d.exportText().contains("^T2"));
}

TEST_F(ScoreDoc, ImportAsTheEditorDoes) {
    ScoreDocument d;
    // Import then export gives back the same bytes. The time field's text is refilled with "Show
    // Time" and its caption is reset to "TEXT 2".
    ASSERT_EQ(d.importText(kExampleText), signtext::ScoreImportStatus::Ok);
    EXPECT_EQ(d.exportText(), kExampleText); // time field back with its marker text
    EXPECT_EQ(d.fields[1].text, QStringLiteral("Show Time"));
    EXPECT_EQ(d.fields[1].caption, QStringLiteral("TEXT 2"));

    // Sign ID 00 is raised to 1; "25" is a number, "2A" a string; OEM bytes come back.
    ASSERT_EQ(d.importText("@@@{P,N=00,M=ZOR}{T,X=001,Y=002,25}{T,X=003,Y=004,2A}"
                           "{T,X=000,Y=000,\x82t\xe9}{E}"),
              signtext::ScoreImportStatus::Ok);
    EXPECT_EQ(d.signId, 1);
    EXPECT_EQ(d.displayTime, 90); // no hold command: unchanged
    EXPECT_EQ(d.fields[0].textType, int(ScoreTextType::Number));
    EXPECT_EQ(d.fields[1].textType, int(ScoreTextType::String));
    EXPECT_EQ(d.fields[2].text, QStringLiteral("\u00e9t\u0398"));
    // Fields that are not named in the imported text are emptied.
    EXPECT_TRUE(d.fields[3].text.isEmpty());

    // A wrong family mark: sign ID 1, fields kept.
    d.signId = 5;
    // A wrong family mark is a FormatError. It still sets the sign ID to 1, but it leaves the
    // fields from the earlier import in place.
    EXPECT_EQ(d.importText("@{P,N=05,M=XOR}{T,X=000,Y=000,zz}"),
              signtext::ScoreImportStatus::FormatError);
    EXPECT_EQ(d.signId, 1);
    EXPECT_EQ(d.fields[0].text, QStringLiteral("25"));

    // A 21st text command ends the import; the 20 read stay.
    QByteArray many = "@{P,N=09,M=ZOR}";
    for (int i = 0; i < 21; ++i)
        many += "{T,X=000,Y=000,f" + QByteArray::number(i) + "}";
    // Twenty-one text commands still give Ok. The first 20 fill fields 0 to 19 and the 21st is
    // dropped.
    ASSERT_EQ(d.importText(many), signtext::ScoreImportStatus::Ok);
    EXPECT_EQ(d.fields[19].text, QStringLiteral("f19"));
}

TEST(ScoreDocNames, ScoreExtension) {
    // Only the file name's extension is replaced, so the dot in the folder "B.C" stays. A name
    // without an extension gets .SCR added.
    EXPECT_EQ(signtext::withScoreExtension(QStringLiteral("/A/B.C/GAME.TX2")),
              QStringLiteral("/A/B.C/GAME.SCR"));
    EXPECT_EQ(signtext::withScoreExtension(QStringLiteral("/A/GAME")),
              QStringLiteral("/A/GAME.SCR"));
}

} // namespace
