/*
 * Checks the signtext page builder and the page-file store. buildSignText turns a list of
 * TPageData pages and BuildOptions into the sign's command lines, which are compared here byte for
 * byte. writePageFile and readPageFile keep pages in INI sections, either through FakeProfile's
 * callbacks or in a file on disk. The reading tests cover frames missing from the store and faulty
 * digit strings, checking the error text and which pages and cells survive. They also cover codes
 * outside the editor's lists, which come back clamped with one sentence per correction in
 * PageFileResult::corrections.
 */
#include "common/signtext/pagedata.h"
#include "common/signtext/signtext.h"

#include <QFile>
#include <QMap>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using signtext::TPageData;

// Stands in for the INI engine: case-insensitive names, 199-character values.
struct FakeProfile {
    // Each stored value under its key(); a second write to the same name replaces the first.
    QMap<QString, QString> values;
    // Every write as "section/key", in the case given, in call order and with repeats, so tests
    // can check the order writePageFile uses.
    QStringList order;
    // Lower-casing makes "COLOR" and "Color" one entry; the newline keeps section "a" with key
    // "bc" apart from section "ab" with key "c".
    static QString key(const QString& s, const QString& k) { return (s + "\n" + k).toLower(); }
    signtext::PageFileAccess access() {
        // The reader gives the default when the name is absent and at most the first 199
        // characters otherwise; the writer records the value and always reports success.
        return {[this](const QString& s, const QString& k, const QString& def) {
                    return values.value(key(s, k), def).left(199);
                },
                [this](const QString& s, const QString& k, const QString& v) {
                    values.insert(key(s, k), v);
                    order.append(s + "/" + k);
                    return true;
                },
                {}};
    }
};

// One page named "P" whose frame 0 shows chars, with font, colour and kind strings of one repeated
// digit, each as long as the text, so every character has its own cell: for "AB" with font '5' the
// font string is "55".
TPageData page(const QByteArray& chars, char font, char colour, char kind, const char* align) {
    TPageData p;
    p.name = "P";
    p.text[0] = chars;
    p.font[0] = QByteArray(chars.size(), font);
    p.color[0] = QByteArray(chars.size(), colour);
    p.kind[0] = QByteArray(chars.size(), kind);
    p.align[0] = align;
    return p;
}

TEST(SignTextBuilder, HelloExampleByteForByte) {
    TPageData p = page("AB", '5', '0', '0', "C");
    p.func[0] = 1;
    p.speed[0] = 3;
    signtext::BuildOptions o;
    o.signId = 1;
    o.sendImmediately = true;
    o.fileName = "/msgs/HELLO.LNX";
    // The file name loses its folder and takes the TXT extension because tx2 is off; the pause,
    // left at its default, comes out as the hold {K,00000005}, a line written only because
    // sendImmediately is set.
    const QList<QByteArray> lines = signtext::buildSignText({p}, o);
    EXPECT_EQ(lines, (QList<QByteArray>{"@@@@@@@@@@@@@@@@@@@@@@{P,N=01,M=ZOR}", "{F,HELLO.TXT}",
                                        "{W}", "{T,X=133,Y=000,^F5^CR^S0AB}", "{A,01,000,016,3}",
                                        "{K,00000005}", "{E}"}));
    // Seven CRLF pairs for seven lines: joinLines ends the last line too.
    EXPECT_EQ(signtext::joinLines(lines).count("\r\n"), 7);
}

TEST(SignTextBuilder, LayoutAndCodes) {
    signtext::BuildOptions o;
    o.signId = 0;
    o.tx2 = true;
    o.fileName = "SCORE";
    o.width = 20;
    o.frames = 70;
    // 16 + 1 (bold) = 17 pixels: centring leaves the odd pixel on the right.
    TPageData p = page("ab", '1', '1', '0', "C");
    // Kind "01" makes b bold; with width 20 and 17 pixels, X is (20 - 17) / 2 = 1.
    p.kind[0] = "01";
    // A line as wide as the sign stands at 0 whatever its alignment.
    p.text[1] = "xyz";
    p.font[1] = "055";
    p.color[1] = "023";
    p.kind[1] = "002";
    p.align[1] = "R";
    // A frame far down gets a four-digit Y; escaped characters.
    p.text[63] = "{#";
    p.font[63] = "00";
    p.color[63] = "00";
    p.kind[63] = "00";
    TPageData empty;
    empty.pause = 0;
    // Codes are written only where they change within a frame and are restated at each frame's
    // start: in "xyz", y changes font and colour only, z colour and kind only. Colours 0 to 3 show
    // as R, G, B, Y and kinds 0 to 2 as S0, SB, SF. Each frame's Y is 16 times its index (63 gives
    // 1008) and its A line spans 16 rows. Frames with no text send nothing, and the empty page
    // adds only its {W}.
    const QList<QByteArray> lines = signtext::buildSignText({p, empty}, o);
    EXPECT_EQ(lines, (QList<QByteArray>{"@@@@@@@@@@@@@@@@@@@@@@{P,N=00,M=ZOR}", "{F,SCORE.TX2}",
                                        "{W}", "{T,X=001,Y=000,^F1^CG^S0a^SBb}", "{A,00,000,016,3}",
                                        "{T,X=000,Y=016,^F0^CR^S0x^F5^CBy^CY^SFz}",
                                        "{A,00,016,032,3}", "{T,X=000,Y=1008,^F0^CR^S0/{/#}",
                                        "{A,00,1008,1024,3}", "{W}", "{E}"}));
    o.sendImmediately = true;
    // Header and file name dropped; with sendImmediately the pause of 0 comes out as {K,00000000}
    // before {E}.
    EXPECT_EQ(signtext::buildSignText({empty}, o).mid(2),
              (QList<QByteArray>{"{W}", "{K,00000000}", "{E}"}));
}

TEST(PageFile, WritesInOrderAndReadsBack) {
    FakeProfile ini;
    TPageData p = page("Hi #1", '2', '3', '1', "R");
    p.name = "First";
    p.pause = 12;
    p.func[1] = 9;
    TPageData q;
    q.name = "Second";
    // Two frames are written per page, whether or not a frame holds text.
    signtext::writePageFile(ini.access(), {p, q}, 2);
    EXPECT_EQ(ini.order.mid(0, 5),
              (QStringList{"System/Page Count", "System/Page1_NAME", "System/Page1_PAUSE",
                           "Page1Frame1/Align", "Page1Frame1/Func"}));
    // One page count, then per page its name and pause, and seven keys for each of the two frames:
    // 1 + 2 * (2 + 14) = 33 writes.
    EXPECT_EQ(ini.order.size(), 1 + 2 * (2 + 2 * 7));

    // Read with more frames than were written: the missing ones take the defaults.
    const signtext::PageFileResult r = signtext::readPageFile(ini.access(), 3);
    EXPECT_TRUE(r.error.isEmpty());
    ASSERT_EQ(r.pages.size(), 2);
    EXPECT_EQ(r.pages[0].name, "First");
    EXPECT_EQ(r.pages[0].pause, 12);
    EXPECT_EQ(r.pages[0].text[0], "Hi #1");
    // One kind digit per character of "Hi #1": five cells.
    EXPECT_EQ(r.pages[0].kind[0], "11111");
    EXPECT_EQ(r.pages[0].align[0], "R");
    EXPECT_EQ(r.pages[0].func[1], 9);
    // Frame 3 was never written, so align L and speed 3 are the defaults.
    EXPECT_EQ(r.pages[0].align[2], "L");
    EXPECT_EQ(r.pages[0].speed[2], 3);
    EXPECT_EQ(r.pages[1].name, "Second");
}

TEST(PageFile, FileOnDiskKeepsSurplusPages) {
    QTemporaryDir dir;
    const QString path = dir.filePath("HELLO.LNX");
    TPageData a = page("  padded  ", '0', '0', '0', "C");
    a.name = "A";
    TPageData b = page("x", '1', '2', '2', "L");
    b.name = "B";
    ASSERT_TRUE(signtext::writePageFile(path, {a, b}, 2));
    // Rewriting with one page lowers the page count; the earlier Page2 sections stay in the file,
    // but reading stops at the count.
    ASSERT_TRUE(signtext::writePageFile(path, {b}, 2));
    signtext::PageFileResult r = signtext::readPageFile(path, 2);
    ASSERT_EQ(r.pages.size(), 1);
    EXPECT_EQ(r.pages[0].name, "B");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_TRUE(bytes.contains("[Page2Frame1]")); // the surplus page stays, unread
    EXPECT_TRUE(bytes.contains("\r\n"));

    // Blanks around a frame's text are lost on reading; its digit strings keep their length.
    ASSERT_TRUE(signtext::writePageFile(path, {a}, 1));
    r = signtext::readPageFile(path, 1);
    ASSERT_EQ(r.pages.size(), 1);
    EXPECT_EQ(r.pages[0].text[0], "padded");
    // The font string keeps all ten digits, although the text lost its four blanks.
    EXPECT_EQ(r.pages[0].font[0].size(), 10);

    QString error;
    EXPECT_FALSE(signtext::writePageFile(dir.path(), {a}, 1, &error)); // a folder holds the name
    EXPECT_FALSE(error.isEmpty());
    // A file that does not exist reads as no pages.
    EXPECT_TRUE(signtext::readPageFile(dir.filePath("missing.LNX"), 4).pages.isEmpty());
}

TEST(PageFile, FaultsKeepThePagesBefore) {
    FakeProfile ini;
    signtext::writePageFile(ini.access(),
                            {page("ab", '0', '0', '0', "L"), page("cd", '0', '0', '0', "L")}, 1);
    // Page 2's text "cd" now has a one-digit colour string, so its second cell lacks a colour.
    ini.values.insert(FakeProfile::key("Page2Frame1", "COLOR"), "0");
    signtext::PageFileResult r = signtext::readPageFile(ini.access(), 1);
    // The faulty page stays with the cells before the bad digit; reading stops there.
    ASSERT_EQ(r.pages.size(), 2);
    // The empty string left for the second character causes the integer error; page 2 keeps only
    // its first cell "c".
    EXPECT_EQ(r.error, "'' is not a valid integer value");
    EXPECT_EQ(r.pages[1].text[0], "c");
    EXPECT_EQ(r.pages[1].color[0], "0");
    EXPECT_EQ(r.pages[1].kind[0], "0");

    // A bad digit in the second frame keeps the first frame whole and the second empty.
    FakeProfile two;
    signtext::writePageFile(two.access(), {page("ab", '0', '0', '0', "L")}, 2);
    two.values.insert(FakeProfile::key("Page1Frame1", "TXT"), "xy");
    two.values.insert(FakeProfile::key("Page1Frame1", "FONT"), "11");
    two.values.insert(FakeProfile::key("Page1Frame1", "COLOR"), "22");
    two.values.insert(FakeProfile::key("Page1Frame1", "KIND"), "00");
    two.values.insert(FakeProfile::key("Page1Frame2", "TXT"), "pq");
    two.values.insert(FakeProfile::key("Page1Frame2", "FONT"), "1z");
    two.values.insert(FakeProfile::key("Page1Frame2", "COLOR"), "00");
    two.values.insert(FakeProfile::key("Page1Frame2", "KIND"), "00");
    r = signtext::readPageFile(two.access(), 2);
    // Only the one written page exists; frame 2 keeps "p", the cell before the bad 'z', and
    // reading stops there.
    ASSERT_EQ(r.pages.size(), 1);
    EXPECT_EQ(r.error, "'z' is not a valid integer value");
    EXPECT_EQ(r.pages[0].text[0], "xy");
    EXPECT_EQ(r.pages[0].text[1], "p");

    // The same fault with a letter in place of the missing digit: the message quotes that letter.
    ini.values.insert(FakeProfile::key("Page2Frame1", "COLOR"), "0x");
    EXPECT_EQ(signtext::readPageFile(ini.access(), 1).error, "'x' is not a valid integer value");
    ini.values.insert(FakeProfile::key("Page2Frame1", "COLOR"), "00");
    // A bad value in page 1's System keys drops that page and stops reading before page 2, so no
    // pages come back.
    ini.values.insert(FakeProfile::key("System", "Page1_PAUSE"), "five");
    r = signtext::readPageFile(ini.access(), 1);
    EXPECT_TRUE(r.pages.isEmpty());
    EXPECT_EQ(r.error, "'five' is not a valid integer value");

    FakeProfile none;
    // An empty profile has no page count and gives no pages.
    EXPECT_TRUE(signtext::readPageFile(none.access(), 4).pages.isEmpty());
}

TEST(PageFile, CodesOutsideTheEditorsListsAreBroughtIntoRangeAndSaid) {
    FakeProfile ini;
    TPageData p = page("abcd", '0', '0', '0', "L");
    p.name = "News";
    signtext::writePageFile(ini.access(), {p}, 1);
    // Overwrites one key of Page1Frame1 in place; the cases share ini, so each case sets all four
    // keys.
    const auto set = [&](const char* key, const char* value) {
        ini.values.insert(FakeProfile::key("Page1Frame1", key), value);
    };
    struct Case {
        const char* func;
        const char* speed;
        const char* colour;
        const char* kind;
        QByteArray action;  // what the sign receives
        QByteArray content; // the text command's codes
        QStringList said;
    };
    // Colour and kind strings have one digit per character of "abcd". Function and speed outside
    // their ranges clamp to the nearer end (300 to 9, 0 to 1). Colours outside theirs become
    // yellow and kinds normal; each message names the distinct bad values once and counts the
    // characters: "0969" has three (9, 6, 9).
    const Case cases[] = {
        {"300",
         "12",
         "0000",
         "0000",
         "{A,09,000,016,5}",
         "^F0^CR^S0abcd",
         {"Page 1 (News), frame 1: function 300 is outside 0 to 9; 9 is used.",
          "Page 1 (News), frame 1: speed 12 is outside 1 to 5; 5 is used."}},
        {"-1",
         "0",
         "0000",
         "0000",
         "{A,00,000,016,1}",
         "^F0^CR^S0abcd",
         {"Page 1 (News), frame 1: function -1 is outside 0 to 9; 0 is used.",
          "Page 1 (News), frame 1: speed 0 is outside 1 to 5; 1 is used."}},
        // Colour 9 is drawn yellow in the editor, so the sign shows it yellow too.
        {"0",
         "3",
         "0969",
         "0021",
         "{A,00,000,016,3}",
         "^F0^CR^S0a^CYb^SFc^SBd",
         {"Page 1 (News), frame 1: colour 6, 9 (3 characters) are outside 0 to 5; yellow is "
          "used."}},
        {"0",
         "3",
         "1111",
         "2799",
         "{A,00,000,016,3}",
         "^F0^CG^SFa^S0bcd",
         {"Page 1 (News), frame 1: kind 7, 9 (3 characters) are outside 0 to 2; normal is "
          "used."}},
    };
    for (const Case& c : cases) {
        set("Func", c.func);
        set("Speed", c.speed);
        set("COLOR", c.colour);
        set("KIND", c.kind);
        const signtext::PageFileResult r = signtext::readPageFile(ini.access(), 1);
        EXPECT_TRUE(r.error.isEmpty());
        EXPECT_EQ(r.corrections, c.said) << c.func << c.colour << c.kind;
        signtext::BuildOptions o;
        const QList<QByteArray> lines = signtext::buildSignText(r.pages, o);
        // Header, file name, {W}, text, action, {E}: no hold line without sendImmediately.
        ASSERT_EQ(lines.size(), 6);
        EXPECT_EQ(lines[3], "{T,X=000,Y=000," + c.content + "}");
        EXPECT_EQ(lines[4], c.action);
    }
}

} // namespace
