// The virtual sign's packet side: file transfers both ways, the listing, commands, refusals
// and damaged input, each run through a session on virtual time.
#include "common/link/transferengine.h"
#include "tests/signsim/signharness.h"

#include <QFileInfo>

#include <gtest/gtest.h>

using namespace signsim;
using signsim::testing::configWith;
using signsim::testing::SignHarness;
namespace sl = signlink;

namespace {

// Bytes that differ from block to block: i*7 plus one every 251 bytes, low 8 bits; byte 1 is 7 and
// byte 251 is (1757 + 1) & 0xFF = 222.
QByteArray pattern(int n) {
    QByteArray b(n, Qt::Uninitialized);
    for (int i = 0; i < n; ++i)
        b[i] = char((i * 7 + i / 251) & 0xFF);
    return b;
}

struct PushResult {
    // -1 when the sign gave no single answer of the expected type.
    int header = -1;         // status of the 0x81 answer
    // One entry per block sent; the last is the first nonzero one if the sign refused a block.
    std::vector<int> blocks; // status of each 0x82 answer
    int end = -1;            // status of the 0x83 answer
};

// Sends a file to the sign as the PC does: header, 2048-byte blocks, end packet.
PushResult pushFile(SignHarness& h, const QString& name, const QByteArray& data) {
    // The header is built from the host's current time and the data's size.
    PushResult r;
    r.header = SignHarness::statusOf(
        h.send(sl::TypeFileHeader,
               sl::fileHeaderPayload(name, QDateTime::currentDateTime(), data.size())),
        sl::TypeHeaderAnswer);
    // A refused header ends the push with no blocks sent.
    if (r.header != 0)
        return r;
    int off = 0;
    for (;;) {
        const QByteArray block = data.mid(off, sl::kBlockSize);
        r.blocks.push_back(SignHarness::statusOf(
            h.send(sl::TypeFileData, sl::dataBlockPayload(off, block)), sl::TypeDataAnswer));
        if (r.blocks.back() != 0)
            return r;
        off += block.size();
        // Only a short block ends the loop, so 4096 bytes go as 2048, 2048 and an empty block (3),
        // 4095 as 2048 and 2047 (2), and 0 as one empty block (1).
        if (block.size() < sl::kBlockSize)
            break;
    }
    // The end packet's payload is one zero byte.
    r.end = SignHarness::statusOf(h.send(sl::TypeFileEnd, QByteArray(1, '\0')), sl::TypeEndAnswer);
    return r;
}

// Fetches a file the sign sends after a get or listing request, answering as the PC does.
QByteArray pullFile(SignHarness& h, std::vector<sl::Packet> got, QString* name) {
    QByteArray data;
    // Answers each packet as the PC does; the strings in angle brackets are returned in place of
    // data when the sign stops, answers oddly, or never reaches an end packet.
    for (int guard = 0; guard < 10000; ++guard) {
        if (got.size() != 1)
            return "<no answer>";
        const sl::Packet& p = got[0];
        switch (p.type()) {
        case sl::TypeFileHeader:
            *name = sl::nameFromField(p.payload().first(12));
            got = h.send(sl::TypeHeaderAnswer, QByteArray(1, '\0'));
            break;
        case sl::TypeFileData:
            // The first four payload bytes come before the block's data and are skipped.
            data += p.payload().sliced(4);
            got = h.send(sl::TypeDataAnswer, QByteArray(1, '\0'));
            break;
        case sl::TypeFileEnd:
            // After the end answer the sign must send nothing more.
            EXPECT_TRUE(h.send(sl::TypeEndAnswer, QByteArray(1, '\0')).empty());
            return data;
        default:
            return "<unexpected packet>";
        }
    }
    return "<endless>";
}

} // namespace

TEST(SignSession, StoresFilesByteForByteAtBlockBoundaries) {
    SignHarness h;
    // Free space before the pushes; it must fall by exactly the bytes stored.
    const qint64 free0 = h.core->disk().freeBytes();
    // An empty file and one that fills whole blocks both end with a block of 0 bytes.
    const struct {
        const char* name;
        int size;
        int blocks;
    } cases[] = {{"EMPTY.TXT", 0, 1}, {"ODD.BMP", 4095, 2}, {"EVEN.ANX", 4096, 3}};
    qint64 stored = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray data = pattern(c.size) + (c.size ? QByteArray() : QByteArray());
        const PushResult r = pushFile(h, QString::fromLatin1(c.name), data);
        EXPECT_EQ(r.header, 0);
        EXPECT_EQ(r.blocks, std::vector<int>(c.blocks, 0));
        EXPECT_EQ(r.end, 0);
        EXPECT_EQ(h.readFile(QString::fromLatin1(c.name)), data);
        stored += c.size;
    }
    // Free space falls by 0 + 4095 + 4096 bytes.
    EXPECT_EQ(h.core->disk().freeBytes(), free0 - stored);
}

TEST(SignSession, DataContainingPacketBytesAndSplitChunksArrive) {
    SignHarness h;
    // The data holds bytes that also start sign text and packets, to show the session takes a data
    // block's payload as plain data.
    QByteArray data = QByteArray(100, '>') + "<<@@{P,N=01,M=ZOR}F" + QByteArray(50, '>');
    ASSERT_EQ(SignHarness::statusOf(
                  h.send(sl::TypeFileHeader,
                         sl::fileHeaderPayload(QStringLiteral("X.TXT"), QDateTime(), data.size())),
                  sl::TypeHeaderAnswer),
              0);
    // Noise before the frame and the packet cut into single bytes.
    const QByteArray frame = "\x01\xFF@@@" + sl::longPreamble() +
                             sl::buildPacket(sl::TypeFileData, 1, sl::dataBlockPayload(0, data));
    h.chunks.clear();
    // Noise first, then the frame one byte per receive call, so the packet reader must hold
    // partial packets between calls.
    for (char c : frame)
        h.session->receive(QByteArrayView(&c, 1));
    h.clock.advance(10);
    // The only output is a short preamble and one data answer with status 0.
    EXPECT_EQ(h.written(), sl::shortPreamble() + sl::buildAnswer(sl::TypeDataAnswer, 1, 0));
    EXPECT_EQ(
        SignHarness::statusOf(h.send(sl::TypeFileEnd, QByteArray(1, '\0')), sl::TypeEndAnswer), 0);
    EXPECT_EQ(h.readFile(QStringLiteral("X.TXT")), data);
}

TEST(SignSession, RefusesHeadersByStatus) {
    // Free space is 1000 bytes, so 1000 fits and 1001 does not.
    SignHarness h(configWith([&](SignConfig& cfg) { cfg.freeBytes = 1000; }));
    h.putFile(QStringLiteral("LOGO.BMP"), "old");
    h.putFile(QStringLiteral("RUN.SEQ"), "old");
    const struct {
        const char* field;
        int size;
        int status;
    } cases[] = {
        {"..\\EVIL.BMP", 10, sl::StatusCannotOpen}, // a path in the name field
        {"C:AUTO.BAT", 10, sl::StatusCannotOpen},
        {"../X.BMP", 10, sl::StatusCannotOpen},
        {"TOOLONGNAME.BMP", 10, sl::StatusCannotOpen},
        {"LOGO.BMP", 10, sl::StatusFileExists},
        {"BIG.BMP", 1001, sl::StatusDiskFull},
        {"FITS.BMP", 1000, sl::StatusOk},
        {"RUN.SEQ", 10, sl::StatusOk}, // play lists are replaced
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        QByteArray payload = sl::fileHeaderPayload(QString(), QDateTime(), c.size);
        // Puts the raw field text into the 12-byte name slot, right-aligned and cut to 12 when
        // longer: "TOOLONGNAME.BMP" is sent as "TOOLONGNAME.", still refused.
        payload.replace(0, 12, QByteArray(c.field).rightJustified(12, ' ', true));
        EXPECT_EQ(SignHarness::statusOf(h.send(sl::TypeFileHeader, payload), sl::TypeHeaderAnswer),
                  c.status);
    }
    // The path name left no file beside the disk folder.
    EXPECT_FALSE(QFileInfo::exists(h.tmp.path() + QStringLiteral("/EVIL.BMP")));
    // A refused FileExists header leaves the old LOGO.BMP as it was.
    EXPECT_EQ(h.readFile(QStringLiteral("LOGO.BMP")), "old");
}

TEST(SignSession, AbandonedTransferLeavesNothingAndGetsNoAnswer) {
    SignHarness h;
    h.putFile(QStringLiteral("RUN.SEQ"), "keep me");
    // 5000 bytes are announced but only the first 2048 are sent before the end packet.
    ASSERT_EQ(SignHarness::statusOf(
                  h.send(sl::TypeFileHeader,
                         sl::fileHeaderPayload(QStringLiteral("RUN.SEQ"), QDateTime(), 5000)),
                  sl::TypeHeaderAnswer),
              0);
    ASSERT_EQ(
        SignHarness::statusOf(h.send(sl::TypeFileData, sl::dataBlockPayload(0, pattern(2048))),
                              sl::TypeDataAnswer),
        0);
    // The PC gave up (time-out, cancel): its end packet must not be answered.
    EXPECT_TRUE(h.send(sl::TypeFileEnd, QByteArray(1, '\0')).empty());
    // The old RUN.SEQ survives, and no partial file stands next to it.
    EXPECT_EQ(h.readFile(QStringLiteral("RUN.SEQ")), "keep me");
    EXPECT_EQ(QDir(h.disk()).entryList(QDir::Files), QStringList{QStringLiteral("RUN.SEQ")});

    // More data than the header announced is refused too.
    ASSERT_EQ(SignHarness::statusOf(
                  h.send(sl::TypeFileHeader,
                         sl::fileHeaderPayload(QStringLiteral("A.TXT"), QDateTime(), 10)),
                  sl::TypeHeaderAnswer),
              0);
    // 11 bytes against a header of 10 is refused with a nonzero status and the file is not
    // created.
    EXPECT_NE(SignHarness::statusOf(h.send(sl::TypeFileData, sl::dataBlockPayload(0, pattern(11))),
                                    sl::TypeDataAnswer),
              0);
    EXPECT_FALSE(QFileInfo::exists(h.diskFile(QStringLiteral("A.TXT"))));
}

TEST(SignSession, DamagedBlockIsAskedForAgain) {
    SignHarness h;
    const QByteArray data = pattern(300);
    ASSERT_EQ(SignHarness::statusOf(
                  h.send(sl::TypeFileHeader,
                         sl::fileHeaderPayload(QStringLiteral("D.BMP"), QDateTime(), 300)),
                  sl::TypeHeaderAnswer),
              0);
    QByteArray bad = sl::buildPacket(sl::TypeFileData, 1, sl::dataBlockPayload(0, data));
    // Flips one bit in byte 20 of the packet so that its check no longer holds.
    bad[20] = char(bad[20] ^ 0x40);
    EXPECT_EQ(SignHarness::statusOf(h.feed(sl::longPreamble() + bad), sl::TypeDataAnswer),
              sl::StatusResend);
    // The same block sent again intact is accepted.
    EXPECT_EQ(SignHarness::statusOf(h.send(sl::TypeFileData, sl::dataBlockPayload(0, data)),
                                    sl::TypeDataAnswer),
              0);
    EXPECT_EQ(
        SignHarness::statusOf(h.send(sl::TypeFileEnd, QByteArray(1, '\0')), sl::TypeEndAnswer), 0);
    EXPECT_EQ(h.readFile(QStringLiteral("D.BMP")), data);
}

TEST(SignSession, SendsFilesAndTheListingBack) {
    // The free-space figure is set so the listing's grouped number can be checked.
    SignHarness h(configWith([&](SignConfig& cfg) { cfg.freeBytes = 1234567; }));
    const QByteArray logo = pattern(5000);
    h.putFile(QStringLiteral("LOGO.BMP"), logo);
    h.putFile(QStringLiteral("show.seq"), "A.BMP\r\n");
    // A name that is not 8.3 must not appear in the listing.
    h.putFile(QStringLiteral("long file name.txt"), "not a sign file");
    QString name;
    EXPECT_EQ(pullFile(h, h.command(sl::SubGet, sl::nameField(QStringLiteral("LOGO.BMP"))), &name),
              logo);
    EXPECT_EQ(name, QStringLiteral("LOGO.BMP"));
    // Names are matched without regard to case and sent in upper case.
    EXPECT_EQ(pullFile(h, h.command(sl::SubGet, sl::nameField(QStringLiteral("SHOW.SEQ"))), &name),
              "A.BMP\r\n");
    EXPECT_EQ(name, QStringLiteral("SHOW.SEQ"));

    // The listing request takes a 12-byte pattern field, here "*.*" after nine spaces.
    const QByteArray dir =
        pullFile(h, h.command(sl::SubListing, QByteArray("         *.*")), &name);
    EXPECT_EQ(name, QStringLiteral("DIR.TMP"));
    // Read as the PC reads it: entries until "file(s)", then the free-space line.
    QStringList entries;
    QString freeLine;
    const QStringList lines = QString::fromLatin1(dir).split(QStringLiteral("\r\n"));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString& l = lines[i];
        // The line after the "file(s)" count holds the free space.
        if (l.contains(QLatin1String("file(s)"))) {
            freeLine = lines.value(i + 1).trimmed();
            break;
        }
        // Blank lines, lines that begin with a space, and directory entries are not files.
        if (l.isEmpty() || l.startsWith(QLatin1Char(' ')) || l.contains(QLatin1String("<DIR>")))
            continue;
        const QStringList w = l.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // "LOGO     BMP" splits into LOGO and BMP, giving LOGO.BMP.
        entries << w[0] + QLatin1Char('.') + w[1];
    }
    // show.seq is listed upper-cased, and the long name is left out.
    EXPECT_EQ(entries, (QStringList{QStringLiteral("LOGO.BMP"), QStringLiteral("SHOW.SEQ")}));
    EXPECT_EQ(freeLine, QStringLiteral("1,234,567 bytes free"));
    // Two files, the count right-aligned in a padded column.
    EXPECT_TRUE(dir.contains("        2 file(s)"));
}

TEST(SignSession, StoredFilesCarryTheSignsClock) {
    SignHarness h; // the host's clock reads 2026-01-01
    const QDateTime signNow(QDate(2002, 12, 25), QTime(9, 5));
    // Files stored from now on must carry this time, not the host's.
    h.core->setSignTime(signNow);
    ASSERT_EQ(pushFile(h, QStringLiteral("XMAS.BMP"), pattern(10)).end, 0);
    // A sign text message stored under a name is a file of the sign's too.
    h.session->receive("@@@@{P,N=01,M=ZOR}{F,NEWS.TXT}{W}{E}");
    h.clock.advance(100);

    QString name;
    const QStringList lines =
        QString::fromLatin1(
            pullFile(h, h.command(sl::SubListing, QByteArray("         *.*")), &name))
            .split(QStringLiteral("\r\n"));
    for (const char* file : {"XMAS     BMP", "NEWS     TXT"}) {
        const QStringList listed = lines.filter(QLatin1String(file));
        ASSERT_EQ(listed.size(), 1) << file;
        // Both files show the sign's time as "12-25-02   9:05a".
        EXPECT_TRUE(listed[0].endsWith(QLatin1String("12-25-02   9:05a")))
            << listed[0].toStdString();
    }
    const auto header = h.command(sl::SubGet, sl::nameField(QStringLiteral("XMAS.BMP")));
    ASSERT_EQ(header.size(), 1u);
    // Name and size are the same on both sides, so equal bytes 12 to 15 show the get's header
    // carries the sign's time.
    EXPECT_EQ(header[0].payload().sliced(12, 4),
              sl::fileHeaderPayload(QStringLiteral("XMAS.BMP"), signNow, 10).sliced(12, 4));
}

TEST(SignSession, GetOfMissingOrPathNameIsAFileOpenError) {
    SignHarness h;
    for (const char* field : {"NONE.BMP", "..\\X.BMP", "/etc/passwd"}) {
        SCOPED_TRACE(field);
        // A name the sign lacks and names with a path get StatusCannotOpen in a header answer.
        EXPECT_EQ(SignHarness::statusOf(
                      h.command(sl::SubGet, QByteArray(field).rightJustified(12, ' ', true)),
                      sl::TypeHeaderAnswer),
                  sl::StatusCannotOpen);
    }
}

TEST(SignSession, PcAbortingAFetchStopsTheSign) {
    SignHarness h;
    h.putFile(QStringLiteral("BIG.BMP"), pattern(10000));
    auto got = h.command(sl::SubGet, sl::nameField(QStringLiteral("BIG.BMP")));
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].type(), sl::TypeFileHeader);
    // Accepting the header brings the first data block.
    got = h.send(sl::TypeHeaderAnswer, QByteArray(1, '\0'));
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].type(), sl::TypeFileData);
    // An end packet from the PC in the middle of the transfer is not answered.
    EXPECT_TRUE(h.send(sl::TypeFileEnd, QByteArray(1, '\0')).empty());
    // A late answer to the abandoned transfer draws nothing more.
    EXPECT_TRUE(h.send(sl::TypeDataAnswer, QByteArray(1, '\0')).empty());
}

TEST(SignSession, CommandsAnswerAndChangeTheSign) {
    SignHarness h;
    h.putFile(QStringLiteral("LOGO.BMP"), "x");
    h.putFile(QStringLiteral("OTHER.TXT"), "y");
    // Sends one command and returns the status of its single answer, or -1.
    const auto cmd = [&](std::uint8_t sub, QByteArrayView args = {}) {
        return SignHarness::statusOf(h.command(sub, args), sl::TypeCommandAnswer);
    };
    EXPECT_EQ(cmd(sl::SubProbe), 0);
    EXPECT_EQ(cmd(sl::SubReplay), 0);
    EXPECT_EQ(cmd(sl::SubInsertPlay, sl::nameField(QStringLiteral("LOGO.BMP"))), 0);
    EXPECT_EQ(cmd(sl::SubInsertPlay, sl::nameField(QStringLiteral("NONE.BMP"))),
              sl::StatusCannotOpen);
    // dateText takes month, day and year: the sign's date becomes 2002-11-04.
    EXPECT_EQ(cmd(sl::SubSetDate, sl::dateText(11, 4, 2002)), 0);
    EXPECT_EQ(cmd(sl::SubSetTime, sl::timeText(9, 5, 0)), 0);
    EXPECT_EQ(h.core->signTime().date(), QDate(2002, 11, 4));
    EXPECT_EQ(h.core->signTime().time().hour(), 9);
    // 30 February and hour 25 are refused.
    EXPECT_EQ(cmd(sl::SubSetDate, QByteArray("   2-30-2002")), sl::StatusCannotOpen);
    EXPECT_EQ(cmd(sl::SubSetTime, QByteArray("     25:0:0")), sl::StatusCannotOpen);
    EXPECT_EQ(cmd(sl::SubSetFormats,
                  sl::formatsArgs(QStringLiteral("M-D-YY!V40"), QStringLiteral("h:mm!12!AM!V40"))),
              0);
    EXPECT_EQ(h.core->timeFormat(), QStringLiteral("h:mm!12!AM!V40"));
    // A date format without a time format is refused.
    EXPECT_EQ(cmd(sl::SubSetFormats, QByteArray("M-D-YY")), sl::StatusCannotOpen);
    EXPECT_EQ(
        SignHarness::statusOf(h.send(sl::TypeSetDimming, QByteArray(1, 2)), sl::TypeCommandAnswer),
        0);
    EXPECT_EQ(h.core->dimming(), 2);
    // Dimming 2 is accepted and 3 is refused.
    EXPECT_EQ(
        SignHarness::statusOf(h.send(sl::TypeSetDimming, QByteArray(1, 3)), sl::TypeCommandAnswer),
        sl::StatusCannotOpen);
    EXPECT_EQ(SignHarness::statusOf(h.send(sl::TypeSetBaudRate, sl::baudRatePayload(57600)),
                                    sl::TypeCommandAnswer),
              0);
    EXPECT_EQ(h.core->baudRate(), 57600u);
    // 57600 baud is accepted and 1200 is refused.
    EXPECT_EQ(SignHarness::statusOf(h.send(sl::TypeSetBaudRate, sl::baudRatePayload(1200)),
                                    sl::TypeCommandAnswer),
              sl::StatusCannotOpen);
    EXPECT_EQ(cmd(sl::SubDelete, sl::nameField(QStringLiteral("LOGO.BMP"))), 0);
    EXPECT_FALSE(QFileInfo::exists(h.diskFile(QStringLiteral("LOGO.BMP"))));
    // Deleting a file that is already gone is refused.
    EXPECT_EQ(cmd(sl::SubDelete, sl::nameField(QStringLiteral("LOGO.BMP"))), sl::StatusCannotOpen);
    EXPECT_EQ(cmd(sl::SubDelete, QByteArray("..\\OTHER.TXT").rightJustified(12)),
              sl::StatusCannotOpen);
    EXPECT_EQ(cmd(sl::SubRestart), 0);
    // An unknown command number is refused.
    EXPECT_EQ(cmd(77), sl::StatusCannotOpen);
    EXPECT_EQ(cmd(sl::SubRestore), 0);
    // Restore empties the disk, taking OTHER.TXT too.
    EXPECT_TRUE(QDir(h.disk()).entryList(QDir::Files).isEmpty());
}

TEST(SignSession, DeleteCommandAfterShortPreamble) {
    SignHarness h;
    h.putFile(QStringLiteral("LOGO.BMP"), "x");
    // The short preamble starts a command as well as the long one.
    EXPECT_EQ(
        SignHarness::statusOf(
            h.feed(sl::shortPreamble() +
                   sl::buildCommand(1, sl::SubDelete, sl::nameField(QStringLiteral("LOGO.BMP")))),
            sl::TypeCommandAnswer),
        0);
    EXPECT_FALSE(QFileInfo::exists(h.diskFile(QStringLiteral("LOGO.BMP"))));
}

TEST(SignSession, PlayLogAnswersTextOnceThenUnchanged) {
    SignHarness h;
    h.putFile(QStringLiteral("LOGO.BMP"), "x");
    h.command(sl::SubInsertPlay, sl::nameField(QStringLiteral("LOGO.BMP")));
    auto got = h.command(sl::SubPlayLog);
    ASSERT_EQ(got.size(), 1u);
    // The first ask returns the log as text, after one status byte.
    EXPECT_EQ(got[0].status(), sl::StatusPlayLogText);
    const QByteArray text = got[0].payload().sliced(1).toByteArray();
    // Entries end with LF CR, and the text holds no ">".
    EXPECT_TRUE(text.endsWith("Insert Play LOGO.BMP\n\r")) << text.constData();
    EXPECT_FALSE(text.contains('>'));
    // Asking again with no new entry gives only the unchanged status.
    EXPECT_EQ(SignHarness::statusOf(h.command(sl::SubPlayLog), sl::TypeCommandAnswer),
              sl::StatusPlayLogSame);
    h.command(sl::SubReplay);
    // A replay counts as new, so the text comes back.
    EXPECT_EQ(SignHarness::statusOf(h.command(sl::SubPlayLog), sl::TypeCommandAnswer),
              sl::StatusPlayLogText);
}

TEST(SignSession, PlayLogLastLineSurvivesACrcEndingInTheEndByte) {
    // The PC ends the log text two bytes before the first ">" after it; read it that way
    // for many logs, among them some whose plain CRC has ">" as its low byte.
    SignHarness h;
    int risky = 0;
    // Goes until three risky logs are seen or 1500 entries have been added.
    for (int i = 0; i < 1500 && risky < 3; ++i) {
        h.core->played(QStringLiteral("Play F%1.BMP").arg(i));
        const auto got = h.command(sl::SubPlayLog);
        ASSERT_EQ(got.size(), 1u);
        const QByteArray& raw = got[0].raw;
        // plain is the same answer built directly from the log text, used to see which logs are
        // risky.
        const QByteArray plain = sl::buildPacket(sl::TypeCommandAnswer, 1,
                                                 QByteArray(1, char(sl::StatusPlayLogText)) +
                                                     h.core->playLog().text(sl::kBlockSize));
        // Risky when the third byte from the end of plain is ">".
        risky += plain.at(plain.size() - 3) == '>';
        const qsizetype end = raw.indexOf('>', 8);
        // Reads the text as the PC does: from byte 8 up to two bytes before the first ">" found
        // from there on.
        const QStringList lines = sl::parsePlayLog(QByteArrayView(raw).sliced(8, end - 2 - 8));
        ASSERT_FALSE(lines.isEmpty());
        ASSERT_TRUE(lines.last().endsWith(QStringLiteral("Play F%1.BMP").arg(i)))
            << lines.last().toStdString();
    }
    // At least one risky log must have been met, or the test checked nothing.
    EXPECT_GT(risky, 0);
}

TEST(SignSession, LongPlayLogFitsOnePacket) {
    SignHarness h;
    for (int i = 0; i < 300; ++i)
        h.core->played(QStringLiteral("Play SOME%1.BMP").arg(i));
    auto got = h.command(sl::SubPlayLog);
    ASSERT_EQ(got.size(), 1u);
    // 300 entries still go out as one answer no longer than maxLen.
    EXPECT_LE(got[0].len(), SignSession::maxLen);
    // The newest entry still closes the payload.
    EXPECT_TRUE(got[0].payload().toByteArray().endsWith("Play SOME299.BMP\n\r"));
}

TEST(SignSession, OtherSignsAndMalformedPacketsGetNoAnswer) {
    // The sign answers id 7 only.
    SignHarness h(configWith([&](SignConfig& cfg) { cfg.signId = 7; }));
    EXPECT_EQ(SignHarness::statusOf(h.command(sl::SubProbe, {}, 7), sl::TypeCommandAnswer), 0);
    EXPECT_TRUE(h.command(sl::SubProbe, {}, 8).empty());
    // Wrong NLEN, wrong CRC, an oversized LEN, a LEN past the buffer.
    QByteArray nlen = sl::buildCommand(7, sl::SubProbe);
    // Flips the lowest bit of byte 2.
    nlen[2] = char(nlen[2] ^ 1);
    QByteArray crc = sl::buildCommand(7, sl::SubProbe);
    // Flips the lowest bit of byte 8.
    crc[8] = char(crc[8] ^ 1);
    // Payloads of 2100 and 4000 bytes, both larger than one 2048-byte block.
    const QByteArray oversized = sl::buildPacket(sl::TypeFileData, 7, QByteArray(2100, 'x'));
    QByteArray huge = sl::buildPacket(sl::TypeFileData, 7, QByteArray(4000, 'x'));
    for (const QByteArray& bad : {nlen, crc, oversized, huge}) {
        EXPECT_TRUE(h.feed(sl::longPreamble() + bad).empty());
        h.clock.advance(SignSession::staleMs + 1); // a stalled partial packet is forgotten
    }
    // The sign still listens afterwards.
    EXPECT_EQ(SignHarness::statusOf(h.command(sl::SubProbe, {}, 7), sl::TypeCommandAnswer), 0);
}

TEST(SignSession, QuitEndsTheLinkProgram) {
    SignHarness h;
    EXPECT_EQ(SignHarness::statusOf(h.command(sl::SubQuit), sl::TypeCommandAnswer), 0);
    // After quit the sign answers neither packets nor the "F" poll.
    EXPECT_TRUE(h.command(sl::SubProbe).empty());
    h.chunks.clear();
    h.feed("F");
    EXPECT_TRUE(h.written().isEmpty());
}

TEST(SignSession, PollIsAnsweredWithAnAt) {
    SignHarness h;
    h.feed("F");
    // A lone "F" draws one "@".
    EXPECT_EQ(h.written(), "@");
}

// ---- faults --------------------------------------------------------------------------

TEST(SignFaults, HeaderFaultsAnswerTheirStatus) {
    const struct {
        Fault fault;
        int status;
    } cases[] = {{Fault::Exists, sl::StatusFileExists},
                 {Fault::DiskFull, sl::StatusDiskFull},
                 {Fault::OpenErr, sl::StatusCannotOpen}};
    for (const auto& c : cases) {
        // Each header fault refuses even a new name, with its own status.
        SignHarness h(configWith([&](SignConfig& cfg) { cfg.fault = c.fault; }));
        EXPECT_EQ(pushFile(h, QStringLiteral("NEW.BMP"), "abc").header, c.status);
        // A refused header leaves no file.
        EXPECT_FALSE(QFileInfo::exists(h.diskFile(QStringLiteral("NEW.BMP"))));
    }
}

TEST(SignFaults, BadChecksOnEveryAnswer) {
    for (Fault f : {Fault::Crc, Fault::Nlen}) {
        SignHarness h(configWith([&](SignConfig& cfg) { cfg.fault = f; }));
        h.chunks.clear();
        h.session->receive(sl::longPreamble() + sl::buildCommand(1, sl::SubProbe));
        h.clock.advance(10);
        int bad = 0;
        sl::Receiver rx;
        rx.feed(h.written(), [&](sl::Receiver::Event ev, const sl::Packet&) {
            bad += ev == sl::Receiver::Event::BadCheck;
        });
        // The one answer to the probe arrives, but fails the receiver's check exactly once.
        EXPECT_EQ(bad, 1);
    }
}

TEST(SignFaults, ResendSilentNoiseAndDrop) {
    {
        SignHarness h(configWith([&](SignConfig& cfg) { cfg.fault = Fault::Resend; }));
        const PushResult r = pushFile(h, QStringLiteral("A.BMP"), "abc");
        EXPECT_EQ(r.header, 0);
        // The first block draws a resend, and pushFile stops there.
        EXPECT_EQ(r.blocks, std::vector<int>{sl::StatusResend});
    }
    {
        SignHarness h(configWith([&](SignConfig& cfg) { cfg.fault = Fault::Silent; }));
        EXPECT_TRUE(h.command(sl::SubProbe).empty());
        EXPECT_TRUE(h.feed("F").empty());
        // The silent sign answers neither a packet nor a poll.
        EXPECT_TRUE(h.written().isEmpty());
    }
    {
        SignHarness h(configWith([&](SignConfig& cfg) { cfg.fault = Fault::Noise; }));
        auto got = h.command(sl::SubProbe);
        EXPECT_EQ(SignHarness::statusOf(got, sl::TypeCommandAnswer), 0);
        // Noise comes as its own write, before the answer; the answer still parses.
        ASSERT_EQ(h.chunks.size(), 2u);
        EXPECT_NE(h.chunks[0].at(0), '@');
    }
    {
        SignHarness h(configWith([&](SignConfig& cfg) { cfg.fault = Fault::Drop; }));
        // The block draws no answer (-1); the sign hangs up once and stores nothing.
        EXPECT_EQ(pushFile(h, QStringLiteral("A.BMP"), "abc").blocks, std::vector<int>{-1});
        EXPECT_EQ(h.drops, 1);
        EXPECT_FALSE(QFileInfo::exists(h.diskFile(QStringLiteral("A.BMP"))));
        // Deaf until the line has been quiet, then a header is heard again.
        EXPECT_TRUE(h.command(sl::SubProbe).empty());
        // Once the line has been quiet for deafQuietMs, the next push gets its header accepted.
        h.clock.advance(SignSession::deafQuietMs);
        EXPECT_EQ(pushFile(h, QStringLiteral("A.BMP"), "abc").header, 0);
    }
}
