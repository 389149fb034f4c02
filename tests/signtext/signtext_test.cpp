/*
 * Tests the sign-text reader, the writer helpers and the code pages. read() turns bytes into a
 * Script holding the header status and sign ID, the file name from {F}, and a list of commands,
 * with each text command split into ContentItem text segments and caret codes. The writer helpers
 * must produce escapes that the reader undoes, zero-padded numbers and clamped hold times. encode,
 * decode and unmappable convert between Unicode and Windows-1252 or code page 437.
 */
#include "common/signtext/codepage.h"
#include "common/signtext/signtext.h"

#include <gtest/gtest.h>

namespace {

using signtext::Command;
using signtext::ContentItem;
using signtext::ReadStatus;

// A valid header with 22 '@' and sign ID 01, put before each test body by text().
const QByteArray kHeader = "@@@@@@@@@@@@@@@@@@@@@@{P,N=01,M=ZOR}";

QByteArray text(const QByteArray& body) {
    return kHeader + body;
}

ContentItem segment(const QByteArray& t) {
    ContentItem i;
    i.text = t;
    return i;
}

ContentItem code(char letter, char param) {
    ContentItem i;
    i.kind = ContentItem::Kind::Code;
    i.letter = letter;
    i.param = param;
    return i;
}

TEST(SignTextReader, ReadsAWholeMessage) {
    const QByteArray bytes = "@@@@@@@@@@@@@@@@@@@@@@{P,N=07,M=ZOR}\r\n{F,HELLO.TXT}\r\n{W}\r\n"
                             "{T,X=133,Y=016,^F5^CR^S0AB^MLC/{}\r\n{A,01,000,016,3}\r\n"
                             "{K,01020304}\r\n{E}\r\n{W}";
    const signtext::Script s = signtext::read(bytes);
    ASSERT_EQ(s.status, ReadStatus::Ok);
    EXPECT_EQ(s.signId, 7);
    EXPECT_EQ(s.fileName, "HELLO.TXT");
    // Five commands: {W}, {T}, {A}, {K}, {E}. {F} sets fileName and is not listed, and the {W}
    // after {E} is not read.
    ASSERT_EQ(s.commands.size(), 5);
    EXPECT_EQ(s.commands[0].kind, Command::Kind::Page);
    const signtext::TextCommand& t = s.commands[1].text;
    EXPECT_EQ(t.x, 133);
    EXPECT_EQ(t.y, 16);
    // ^M with L is a code like ^F, ^C and ^S; /{ unescapes to a brace inside the last segment.
    EXPECT_EQ(t.items, (QList<ContentItem>{code('F', '5'), code('C', 'R'), code('S', '0'),
                                           segment("AB"), code('M', 'L'), segment("C{")}));
    EXPECT_EQ(s.commands[2].action.function, 1);
    EXPECT_EQ(s.commands[2].action.endRow, 16);
    EXPECT_EQ(s.commands[2].action.speed, '3');
    // The hold is days, hours, minutes and seconds, two digits each: 01020304 is one day, two
    // hours, three minutes and four seconds.
    EXPECT_EQ(s.commands[3].holdSeconds, 86400 + 2 * 3600 + 3 * 60 + 4);
    EXPECT_EQ(s.commands[4].kind, Command::Kind::End);
    EXPECT_LE(s.commands[4].endOffset, bytes.size());
}

TEST(SignTextReader, ContentRules) {
    struct Case {
        const char* name;
        QByteArray body;
        QList<ContentItem> items;
    };
    // A closing brace followed by a letter stays text; one followed by a blank, a semicolon or a
    // new command ends the text. A caret takes the next character into the text even when it is a
    // brace. A caret with an unknown letter stays text, together with that letter.
    const Case cases[] = {
        {"line ends inside a command", "{T,X=0\r\n01,Y=0\n02,A\r\nB}{E}", {segment("AB")}},
        {"escapes", "{T,X=000,Y=000,/{/}///#/^/,/x}{E}", {segment("{}/#^,/x")}},
        {"brace before other text", "{T,X=000,Y=000,a}b} {E}", {segment("a}b")}},
        {"brace before semicolon ends", "{T,X=000,Y=000,ab};{E}", {segment("ab")}},
        {"unknown caret is text",
         "{T,X=000,Y=000,^Q1^F2x}{E}",
         {segment("^Q1"), code('F', '2'), segment("x")}},
        {"end of stream ends the text", "{T,X=000,Y=000,abc", {segment("abc")}},
        {"caret before a brace is text with it", "{T,X=000,Y=000,a^} b}{E}", {segment("a^} b")}},
        {"caret cannot open a command", "{T,X=000,Y=000,a^{b}{E}", {segment("a^{b")}},
        {"caret at the end of the stream", "{T,X=000,Y=000,a^", {segment("a^")}},
    };
    for (const Case& c : cases) {
        const signtext::Script s = signtext::read(text(c.body));
        ASSERT_EQ(s.status, ReadStatus::Ok) << c.name;
        ASSERT_GE(s.commands.size(), 1) << c.name;
        EXPECT_EQ(s.commands[0].text.items, c.items) << c.name;
    }
}

TEST(SignTextReader, FaultsAndLimits) {
    // ZAR in place of ZOR, a cut-off header and no bytes at all each fail the header check.
    EXPECT_EQ(signtext::read("@@@{P,N=01,M=ZAR}{W}{E}").status, ReadStatus::BadHeader);
    EXPECT_EQ(signtext::read("{P,N=01").status, ReadStatus::BadHeader);
    EXPECT_EQ(signtext::read(QByteArray()).status, ReadStatus::BadHeader);
    // The variant that asks for answers has a fourth field.
    EXPECT_EQ(signtext::read("@{P,N=01,M=ZOR,S}{W}{E}").commands.size(), 2);

    // Malformed commands end the stream; what came before stays.
    for (const QByteArray& body :
         {QByteArray("{W}{T,X=1A0,Y=000,a}{E}"), QByteArray("{W}{T,X=0000,Y=000,a}{E}"),
          QByteArray("{W}{A,1,000,016,3}{E}"), QByteArray("{W}{K,0000005}{E}"),
          QByteArray("{W}{A,01,000,016,3")}) {
        // A letter in X, four digits in X, a one-digit function in A, seven digits in K and an A
        // never closed: each keeps only the leading {W}.
        const signtext::Script s = signtext::read(text(body));
        EXPECT_EQ(s.status, ReadStatus::Malformed) << body.constData();
        EXPECT_EQ(s.commands.size(), 1) << body.constData();
    }

    // The sign's delete command is not a page element.
    const signtext::Script del = signtext::read("@@@@@{P,N=02,M=ZOR}{S,DEL,*.TX2}{E}");
    ASSERT_EQ(del.commands.size(), 1);
    EXPECT_EQ(del.commands[0].kind, Command::Kind::End);

    // A run of 511 characters is taken, 512 end the command without it.
    const QByteArray longest(511, 'x');
    signtext::Script s = signtext::read(text("{T,X=000,Y=000," + longest + "}{E}"));
    ASSERT_EQ(s.commands.size(), 2);
    EXPECT_FALSE(s.commands[0].text.overflow);
    EXPECT_EQ(s.commands[0].text.items, QList<ContentItem>{segment(longest)});
    // The code ^CG, then a run of 511 + 2 = 513 characters: the run is dropped, the code is kept
    // and overflow is set.
    s = signtext::read(text("{T,X=000,Y=000,^CG" + longest + "yy}{E}"));
    ASSERT_GE(s.commands.size(), 1);
    EXPECT_TRUE(s.commands[0].text.overflow);
    EXPECT_EQ(s.commands[0].text.items, QList<ContentItem>{code('C', 'G')});
}

TEST(SignTextWriter, EscapesRoundTripAndNumbers) {
    const QByteArray nasty = "a{b}c^d/e#f,g";
    // Braces, caret, slash and hash take a slash before them; the comma is left as it is.
    EXPECT_EQ(signtext::escapeContent(nasty), "a/{b/}c/^d//e/#f,g");
    const signtext::Script s =
        signtext::read(text("{T,X=000,Y=000," + signtext::escapeContent(nasty) + "}{E}"));
    ASSERT_EQ(s.commands.size(), 2);
    EXPECT_EQ(s.commands[0].text.items, QList<ContentItem>{segment(nasty)});

    EXPECT_EQ(signtext::zeroPadded(7, 3), "007");
    EXPECT_EQ(signtext::zeroPadded(1000, 3), "1000");
    EXPECT_EQ(signtext::holdCommand(0), "{K,00000000}");
    EXPECT_EQ(signtext::holdCommand(90), "{K,00000130}");
    // 100 days and 61 seconds is past 99 days, so every field takes its largest value; exactly 99
    // days gives 99000000, and a negative time gives zeros.
    EXPECT_EQ(signtext::holdCommand(100 * 86400 + 61), "{K,99235959}");
    EXPECT_EQ(signtext::holdCommand(8553600), "{K,99000000}");
    EXPECT_EQ(signtext::holdCommand(-5), "{K,00000000}");
    // The second argument is the count of '@'.
    EXPECT_EQ(signtext::headerCommand(0, 5), "@@@@@{P,N=00,M=ZOR}");
}

TEST(CodePage, ConvertsBothWays) {
    const QString s = QString::fromUtf8("é€ü");
    EXPECT_EQ(signtext::encode(signtext::CodePage::Windows1252, s), QByteArray("\xE9\x80\xFC"));
    EXPECT_EQ(signtext::encode(signtext::CodePage::Cp437, s), QByteArray("\x82?\x81"));
    EXPECT_EQ(signtext::decode(signtext::CodePage::Cp437, "\x82\xB0"), QString::fromUtf8("é░"));
    // An undefined Windows-1252 byte survives a read and a write.
    const QByteArray odd("a\x81z");
    // 0x81 has no Windows-1252 character, yet decode followed by encode gives it back unchanged.
    EXPECT_EQ(signtext::encode(signtext::CodePage::Windows1252,
                               signtext::decode(signtext::CodePage::Windows1252, odd)),
              odd);
}

// What a code page would turn into "?": each character once, in the order met.
TEST(CodePage, NamesTheCharactersItLacks) {
    const QString typed = QString::fromUtf8("€ő→ßé€ő😀 abc");
    EXPECT_EQ(signtext::unmappable(signtext::CodePage::Windows1252, typed),
              QString::fromUtf8("ő→😀"));
    EXPECT_EQ(signtext::unmappable(signtext::CodePage::Cp437, typed), QString::fromUtf8("€ő→😀"));
    // Every character here exists in code page 437, so the list is empty.
    EXPECT_EQ(signtext::unmappable(signtext::CodePage::Cp437, QString::fromUtf8("HOME 12 ßé░")),
              "");
}

} // namespace
