// The virtual sign's other inputs: sign text written straight to the link, the modem in
// front of it, and the disk's name rules.
#include "signsim/modemfront.h"
#include "signsim/signtextparser.h"
#include "tests/signsim/signharness.h"

#include <QFileInfo>

#include <gtest/gtest.h>

using namespace signsim;
using signsim::testing::configWith;
using signsim::testing::SignHarness;
namespace sl = signlink;

// acceptName returns the upper-cased, trimmed name, or an empty string for any refused name.
TEST(SignDisk, AcceptsOnlyBare83Names) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {{"logo.bmp", "LOGO.BMP"}, {"  RUN.SEQ", "RUN.SEQ"},
                 {"README", "README"},     {"..", ""},
                 {"..\\X.BMP", ""},        {"A/B.BMP", ""},
                 {"C:X.BMP", ""},          {"NINECHARS.BMP", ""},
                 {"A.BMPX", ""},           {"", ""}};
    // Refused: "." entries, any path or drive, a name part longer than 8 (NINECHARS), an extension
    // longer than 3, and an empty name; README without an extension is accepted.
    for (const auto& c : cases)
        EXPECT_EQ(SignDisk::acceptName(QString::fromLatin1(c.in)), QString::fromLatin1(c.out))
            << c.in;
}

TEST(SignDisk, RemovesByMsDosPattern) {
    SignHarness h;
    for (const char* n : {"A.TX2", "B.TX2", "C.TXT", "README"})
        h.putFile(QString::fromLatin1(n), "x");
    SignDisk& disk = h.core->disk();
    // A pattern with a path in it removes nothing.
    EXPECT_EQ(disk.removeMatching(QStringLiteral("../*.TX2")), 0);
    // Matching ignores case: "*.tx2" removes A.TX2 and B.TX2.
    EXPECT_EQ(disk.removeMatching(QStringLiteral("*.tx2")), 2);
    // "*.*" also matches README, which has no extension, so the last two go and the disk ends
    // empty.
    EXPECT_EQ(disk.removeMatching(QStringLiteral("*.*")), 2);
    EXPECT_TRUE(QDir(h.disk()).entryList(QDir::Files).isEmpty());
}

TEST(SignDisk, GroupedNumbers) {
    EXPECT_EQ(groupedNumber(0), QStringLiteral("0"));
    EXPECT_EQ(groupedNumber(999), QStringLiteral("999"));
    // A comma goes in every three digits from the right, from 1000 up.
    EXPECT_EQ(groupedNumber(1000), QStringLiteral("1,000"));
    EXPECT_EQ(groupedNumber(1234567), QStringLiteral("1,234,567"));
}

// ---- sign text ---------------------------------------------------------------------------

namespace {

// Runs the parser the way the reader does: outside a command every byte up to "{" is skipped, and
// the "{" starts one.
QList<SignTextParser::Command> parseAll(const QByteArray& text) {
    SignTextParser p;
    QList<SignTextParser::Command> out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (!p.busy()) {
            if (c == '{')
                p.begin();
            continue;
        }
        SignTextParser::Command cmd;
        switch (p.feed(c, &cmd)) {
        case SignTextParser::Result::Completed:
            out << cmd;
            break;
        case SignTextParser::Result::CompletedRedo:
            out << cmd;
            // CompletedRedo ends a command on a byte that belongs to what follows, so i is stepped
            // back and that byte is read again.
            --i;
            break;
        case SignTextParser::Result::Aborted:
            // An aborted command also hands back its byte, so a "{" that broke it can open the
            // next command.
            --i;
            break;
        case SignTextParser::Result::Consumed:
            break;
        }
    }
    return out;
}

} // namespace

TEST(SignTextParser, CutsCommandsAsTheReaderDoes) {
    // The CR LF inside the T command is dropped (Y=0 and 00 join as Y=000), "a}b/}c}" stays inside
    // the same T command, and "{Q}" yields no command.
    const auto cmds = parseAll("{P,N=01,M=ZOR}\r\n{T,X=000,Y=0\r\n00,^F5a}b/}c}{A,01,000,016,3}"
                               "{T,X=1,Y=2,x} {E}{Q}{K,00000005}");
    QStringList raw;
    for (const auto& c : cmds)
        raw << QString::fromLatin1(c.raw());
    EXPECT_EQ(raw, (QStringList{QStringLiteral("{P,N=01,M=ZOR}"),
                                QStringLiteral("{T,X=000,Y=000,^F5a}b/}c}"),
                                QStringLiteral("{A,01,000,016,3}"), QStringLiteral("{T,X=1,Y=2,x}"),
                                QStringLiteral("{E}"), QStringLiteral("{K,00000005}")}));
}

TEST(SignText, MessageIsStoredAndPlayed) {
    // Each write is followed by 150 on the virtual clock, as separate writes arrive on a real
    // line.
    SignHarness h;
    // As Linex writes it: the header after 22 at-signs, then one command per write.
    const QList<QByteArray> writes = {QByteArray(22, '@') + "{P,N=01,M=ZOR}",
                                      "{F,HELLO.TXT}",
                                      "{W}",
                                      "{T,X=133,Y=000,^F5^CR^S0A/{B<C}",
                                      "{A,01,000,016,3}",
                                      "{K,00000005}",
                                      "{E}"};
    for (const QByteArray& w : writes) {
        h.session->receive(w);
        h.clock.advance(150);
    }
    EXPECT_TRUE(h.written().isEmpty()); // sign text is never answered
    // The stored file holds every command, joined by CR LF with none after the last.
    EXPECT_EQ(h.readFile(QStringLiteral("HELLO.TXT")),
              "{P,N=01,M=ZOR}\r\n{F,HELLO.TXT}\r\n{W}\r\n{T,X=133,Y=000,^F5^CR^S0A/{B<C}\r\n"
              "{A,01,000,016,3}\r\n{K,00000005}\r\n{E}");
    ASSERT_FALSE(h.core->playLog().lines().isEmpty());
    // Writing the message also plays it.
    EXPECT_TRUE(h.core->playLog().lines().last().endsWith(QLatin1String("Play HELLO.TXT")));
}

TEST(SignText, OtherSignsBadHeadersAndPathNamesStoreNothing) {
    SignHarness h;
    // A foreign sign id (N=02), a wrong M field, a name with a path and a missing header must each
    // store nothing.
    h.session->receive("@@@@{P,N=02,M=ZOR}{F,A.TXT}{W}{E}");
    h.session->receive("@@@@{P,N=01,M=XYZ}{F,B.TXT}{W}{E}");
    h.session->receive("@@@@{P,N=01,M=ZOR}{F,..\\C.TXT}{W}{E}");
    h.session->receive("{F,D.TXT}{W}{E}"); // no header
    // Nothing lands beside the disk folder either, so "..\C.TXT" did not escape it.
    EXPECT_TRUE(QDir(h.tmp.path()).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(QDir(h.disk()).entryList(QDir::Files).isEmpty());
}

TEST(SignText, DeleteCommandRemovesMatchingFiles) {
    SignHarness h;
    h.putFile(QStringLiteral("SCORE.TX2"), "x");
    h.putFile(QStringLiteral("KEEP.TXT"), "x");
    // S,DEL takes an MS-DOS pattern, as removeMatching does.
    h.session->receive("@@@@@{P,N=01,M=ZOR}{S,DEL,*.TX2}{E}");
    EXPECT_EQ(QDir(h.disk()).entryList(QDir::Files), QStringList{QStringLiteral("KEEP.TXT")});
}

TEST(SignText, PacketsStillWorkAfterAStrayBrace) {
    SignHarness h;
    // A "{" that opens no command must not swallow the packet behind it.
    EXPECT_EQ(
        SignHarness::statusOf(h.feed("{" + sl::longPreamble() + sl::buildCommand(1, sl::SubProbe)),
                              sl::TypeCommandAnswer),
        0);
    // A header cut short by the packet is dropped the same way.
    EXPECT_EQ(SignHarness::statusOf(
                  h.feed("{P,N=01" + sl::longPreamble() + sl::buildCommand(1, sl::SubProbe)),
                  sl::TypeCommandAnswer),
              0);
}

// ---- modem --------------------------------------------------------------------------------

TEST(SignModem, DialsCarriesPacketsAndHangsUp) {
    // With modem set, bytes go to a modem in front of the sign until a call is connected.
    SignHarness h(configWith([&](SignConfig& cfg) { cfg.modem = true; }));
    // Sends bytes and returns everything answered within 10 on the virtual clock.
    const auto say = [&](const QByteArray& bytes) {
        h.chunks.clear();
        h.session->receive(bytes);
        h.clock.advance(10);
        return h.written();
    };
    EXPECT_EQ(say("ATZ\r"), "\r\nOK\r\n");
    EXPECT_EQ(say("ATM1\r"), "\r\nOK\r\n");
    // Not connected: packets go to the modem, which does not understand them.
    EXPECT_TRUE(h.command(sl::SubProbe).empty());
    EXPECT_EQ(say("ATB0N0X3\r\n"), "\r\nOK\r\n");
    // Dialling connects at once, and bytes from then on reach the sign.
    EXPECT_EQ(say("ATDT5551234\r"), "\r\nCONNECT 9600\r\n");
    // The "@" bytes before a packet draw no reply.
    EXPECT_EQ(say(QByteArray(10, '@')), QByteArray());
    EXPECT_EQ(SignHarness::statusOf(h.command(sl::SubProbe), sl::TypeCommandAnswer), 0);

    // "+++" counts only between a second of silence on both sides.
    h.session->receive("+++");
    h.clock.advance(ModemFront::guardMs / 2);
    // The "x" falls inside the guard time after "+++", so it is not an escape and data keeps
    // flowing.
    h.session->receive("x");
    h.clock.advance(ModemFront::guardMs * 2);
    // The sign still answers, so the link was not dropped to command mode.
    EXPECT_EQ(SignHarness::statusOf(h.command(sl::SubProbe), sl::TypeCommandAnswer), 0);
    // A full guard time of silence before the next "+++".
    h.clock.advance(ModemFront::guardMs * 2);
    h.chunks.clear();
    h.session->receive("+++");
    h.clock.advance(ModemFront::guardMs * 3);
    // With silence on both sides of "+++" the modem leaves data mode and says OK.
    EXPECT_EQ(h.written(), "\r\nOK\r\n");
    EXPECT_EQ(say("ATH0\r"), "\r\nOK\r\n");
    // After ATH0 the call is gone, so packets reach the sign no more.
    EXPECT_TRUE(h.command(sl::SubProbe).empty());
}
