/*
 * Checks the packet layer shared by the sign link: the CRC16, the builders for commands,
 * fixed-width fields and file headers, the calendar checks, the streaming Receiver that frames
 * packets out of serial chunks, and the comparison used to verify a sign's copy of a file. feedAll
 * sends chunks through one Receiver in order and keeps every event, with received packets
 * collected apart, so tests can check both what arrived and what was reported. The Receiver keeps
 * its state between feed calls, which the split-chunk, overflow and missing-end tests depend on.
 */
#include "common/link/packet.h"
#include "common/link/verify.h"

#include "qtprint.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

using namespace signlink;

namespace {

QByteArray hex(const char* h) {
    return QByteArray::fromHex(h);
}

struct Collected {
    std::vector<Receiver::Event> events;
    std::vector<Packet> packets;
};

// Chunks go to the same Receiver in order, so a packet split across chunks is reported when its
// last byte arrives.
Collected feedAll(Receiver& rx, const std::vector<QByteArray>& chunks) {
    Collected c;
    for (const QByteArray& chunk : chunks)
        rx.feed(chunk, [&](Receiver::Event e, const Packet& p) {
            c.events.push_back(e);
            if (e == Receiver::Event::Packet)
                c.packets.push_back(p);
        });
    return c;
}

} // namespace

// 0x31C3 is the usual CRC-16/XMODEM check value for "123456789"; empty input gives the initial
// value 0.
TEST(Crc, XmodemCheckValue) {
    EXPECT_EQ(crc16("123456789"), 0x31C3);
    EXPECT_EQ(crc16(""), 0);
}

TEST(Builder, PlayLogRequestMatchesKnownBytes) {
    EXPECT_EQ(buildCommand(1, SubPlayLog), hex("0100FEFF040001"
                                               "0427B53E"));
    // The long preamble is ten "@" and a "<", the short one five.
    EXPECT_EQ(longPreamble(), "@@@@@@@@@@<");
    EXPECT_EQ(shortPreamble(), "@@@@@<");
}

TEST(Builder, FixedFields) {
    // Names are right-aligned in 12 characters and longer ones cut to their first 12;
    // nameFromField strips the padding.
    EXPECT_EQ(nameField("A.BMP"), "       A.BMP");
    EXPECT_EQ(nameField("LOGO.BMP"), "    LOGO.BMP");
    EXPECT_EQ(nameField("ABCDEFGHIJKLMN"), "ABCDEFGHIJKL");
    EXPECT_EQ(nameFromField("    LOGO.BMP"), "LOGO.BMP");
    // Date and time numbers are written without leading zeros and right-aligned to 12 characters.
    EXPECT_EQ(dateText(11, 4, 2002), "   11-4-2002");
    EXPECT_EQ(timeText(9, 5, 0), "       9:5:0");
    // The rate is two little-endian bytes: 57600 is 0xE100, sent as 00 E1; 9600 is 0x2580, sent as
    // 80 25.
    EXPECT_EQ(baudRatePayload(57600), hex("00E1"));
    EXPECT_EQ(baudRatePayload(9600), hex("8025"));
    // Each format string ends in a NUL: 10 + 1 + 14 + 1 = 26 bytes.
    EXPECT_EQ(formatsArgs("M-D-YY!V40", "h:mm!12!AM!V40"),
              QByteArray("M-D-YY!V40\0h:mm!12!AM!V40\0", 26));
    // Both backslash and slash separators are stripped.
    EXPECT_EQ(fileNameOfPath("C:\\MEDIA\\LOGO.BMP"), "LOGO.BMP");
    EXPECT_EQ(fileNameOfPath("/tmp/x/logo.bmp"), "logo.bmp");
}

TEST(Builder, FileHeaderCarriesDosStampAndSize) {
    const QByteArray p =
        fileHeaderPayload("A.BMP", QDateTime(QDate(2002, 11, 4), QTime(13, 45, 31)), 70000);
    ASSERT_EQ(p.size(), kHeaderPayloadSize);
    EXPECT_EQ(p.left(12), "       A.BMP");
    // 13:45:31 -> 13<<11 | 45<<5 | 15; 2002-11-04 -> 22<<9 | 11<<5 | 4
    EXPECT_EQ(p.mid(12, 2), hex("AF6D"));
    // The time word is 28079 = 0x6DAF (seconds halved, 31 to 15), the date word 11620 = 0x2D64
    // with years counted from 1980, each stored low byte first; 70000 = 0x00011170 fills the four
    // size bytes low byte first.
    EXPECT_EQ(p.mid(14, 2), hex("642D"));
    EXPECT_EQ(p.mid(16, 4), hex("70110100"));
}

// Leap years: 2000 and 2004 have 29 February, 2100 and 2003 do not; April 31, month 0 or 13 and
// day 0 are rejected.
TEST(DateCheck, CalendarRules) {
    struct Case {
        int m, d, y;
        bool ok;
    } cases[] = {{2, 29, 2000, true},  {2, 29, 2004, true},  {2, 29, 2100, false},
                 {2, 29, 2003, false}, {4, 31, 2002, false}, {12, 31, 2002, true},
                 {13, 1, 2002, false}, {0, 1, 2002, false},  {1, 0, 2002, false}};
    for (const Case& c : cases)
        EXPECT_EQ(isValidDate(c.m, c.d, c.y), c.ok) << c.m << "/" << c.d << "/" << c.y;
    EXPECT_TRUE(isValidTime(23, 59, 59));
    EXPECT_FALSE(isValidTime(24, 0, 0));
    EXPECT_FALSE(isValidTime(0, 60, 0));
}

// ">" bytes in the data do not end the packet, since its length decides where it ends; the first
// four payload bytes come before the data.
TEST(Receiver, GreaterThanInsideDataIsData) {
    const QByteArray data(">>>>x>", 6);
    const QByteArray pkt = buildPacket(TypeFileData, 3, dataBlockPayload(0, data));
    Receiver rx;
    const Collected c = feedAll(rx, {"@@@@@<" + pkt});
    ASSERT_EQ(c.packets.size(), 1u);
    EXPECT_EQ(c.packets[0].raw, pkt);
    EXPECT_EQ(c.packets[0].payload().sliced(4), data);
    EXPECT_EQ(c.packets[0].signId(), 3);
}

TEST(Receiver, NoiseAndSplitChunks) {
    const QByteArray pkt = buildAnswer(TypeDataAnswer, 1, 0);
    // Noise before the preamble, a broken "@@>>" start and junk after surround one answer; every
    // split into three chunks, with cuts stepped by 3 and 4 and chunks possibly empty, must still
    // yield exactly that packet.
    const QByteArray stream = "x@@>>@@@@<" + pkt + "@@junk";
    for (int cut1 = 0; cut1 <= stream.size(); cut1 += 3) {
        for (int cut2 = cut1; cut2 <= stream.size(); cut2 += 4) {
            Receiver rx;
            const Collected c =
                feedAll(rx, {stream.left(cut1), stream.mid(cut1, cut2 - cut1), stream.mid(cut2)});
            ASSERT_EQ(c.packets.size(), 1u) << cut1 << "," << cut2;
            EXPECT_EQ(c.packets[0].status(), 0);
        }
    }
}

TEST(Receiver, BadCrcOrNlenIsReported) {
    QByteArray badCrc = buildAnswer(TypeHeaderAnswer, 1, 0);
    // One bit flipped in byte 8, or byte 2 overwritten, each yields a single BadCheck event,
    // leaves the receiver idle, and makes parsePacket fail even with no output packet.
    badCrc[8] = char(badCrc[8] ^ 0x01);
    QByteArray badNlen = buildAnswer(TypeHeaderAnswer, 1, 0);
    badNlen[2] = char(0xFD);
    for (const QByteArray& bad : {badCrc, badNlen}) {
        Receiver rx;
        const Collected c = feedAll(rx, {"<" + bad});
        ASSERT_EQ(c.events.size(), 1u);
        EXPECT_EQ(c.events[0], Receiver::Event::BadCheck);
        EXPECT_FALSE(rx.inPacket());
        EXPECT_FALSE(parsePacket(bad, nullptr));
    }
    // A default Packet reports length 0, status -1 and an empty payload.
    const Packet none;
    EXPECT_EQ(none.len(), 0);
    EXPECT_EQ(none.status(), -1);
    EXPECT_TRUE(none.payload().isEmpty());
}

TEST(Receiver, OverlongPacketIsDroppedAndNextIsReceived) {
    // LEN claims 4000 bytes: more than the buffer holds.
    QByteArray huge = hex("A00F5FF0020001");
    huge += QByteArray(3100, '>');
    const QByteArray good = buildAnswer(TypeEndAnswer, 1, 0);
    Receiver rx;
    // The overflow is reported once and the receiver then frames the next "<" normally.
    const Collected c = feedAll(rx, {"<" + huge, "<" + good});
    ASSERT_EQ(c.events.size(), 2u);
    EXPECT_EQ(c.events[0], Receiver::Event::Overflow);
    EXPECT_EQ(c.events[1], Receiver::Event::Packet);
    EXPECT_EQ(c.packets[0].type(), TypeEndAnswer);
}

TEST(Receiver, MissingEndAtLenPlus9NeverCompletes) {
    // The byte at LEN + 9 is not ">"; a later ">" does not end the packet either.
    QByteArray pkt = buildAnswer(TypeEndAnswer, 1, 0);
    pkt[pkt.size() - 1] = 'x';
    Receiver rx;
    Collected c = feedAll(rx, {"<" + pkt + ">>>>"});
    // Nothing is reported while the receiver still waits inside the packet.
    EXPECT_TRUE(c.events.empty());
    EXPECT_TRUE(rx.inPacket());
    // It fills the buffer and is dropped; the next "<" starts afresh.
    c = feedAll(rx, {QByteArray(3000, '@') + "<" + buildAnswer(TypeEndAnswer, 1, 0)});
    ASSERT_EQ(c.events.size(), 2u);
    EXPECT_EQ(c.events[0], Receiver::Event::Overflow);
    EXPECT_EQ(c.events[1], Receiver::Event::Packet);
}

// A full kBlockSize block at offset 4096 makes a 2062-byte packet, and two in a row are both
// received without an Overflow event.
TEST(Receiver, LargestBlockFitsTheBuffer) {
    const QByteArray pkt =
        buildPacket(TypeFileData, 1, dataBlockPayload(4096, QByteArray(kBlockSize, '>')));
    EXPECT_EQ(pkt.size(), 2062);
    Receiver rx;
    const Collected c = feedAll(rx, {"<" + pkt, "<" + pkt});
    EXPECT_EQ(c.packets.size(), 2u);
}

TEST(Verify, ReportsTheFirstDifferingOffset) {
    QTemporaryDir dir;
    const auto put = [&](const QString& name, const QByteArray& bytes) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return dir.filePath(name);
    };
    QByteArray big(200000, 'a');
    QByteArray changed = big;
    changed[150001] = 'b';
    // firstDifference is -1 when the files match, otherwise the first unequal offset, or the
    // shorter file's length when one is a prefix of the other (70000, 3).
    struct Case {
        QByteArray local, sign;
        bool same;
        qint64 at;
    } cases[] = {
        {big, big, true, -1}, {big, changed, false, 150001}, {big, big.left(70000), false, 70000},
        {"", "", true, -1},   {"abc", "abcd", false, 3},
    };
    for (const Case& c : cases) {
        const signlink::VerifyOutcome v =
            signlink::compareWithSignCopy(put("L", c.local), put("S", c.sign));
        EXPECT_EQ(v.same, c.same);
        EXPECT_EQ(v.firstDifference, c.at);
    }
    const signlink::VerifyOutcome v =
        signlink::compareWithSignCopy(put("L", "abc"), put("S", "abd"));
    // The failure text gives both sizes and the first differing offset.
    EXPECT_EQ(signlink::verifyFailureText("LOGO.BMP", v),
              "Verify of LOGO.BMP failed: the sign's copy (3 bytes) differs from the local file "
              "(3 bytes) from offset 2.");
    // A missing local file yields text containing "cannot read".
    EXPECT_TRUE(signlink::verifyFailureText(
                    "X.BMP", signlink::compareWithSignCopy(dir.filePath("none"), put("S", "")))
                    .contains("cannot read"));
}
