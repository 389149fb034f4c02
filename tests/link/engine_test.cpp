/*
 * Drives the transfer engine through each operation against the scripted sign. It checks the bytes
 * and packets the PC writes, the results and messages the host receives, and when things happen on
 * virtual time. Send tests write a file into a temporary folder, run SendFile and inspect the
 * header, blocks and end packet the sign collected. Receive tests use serveFile to make the sign
 * push a header and 4-byte blocks back. Failure cases script error statuses, flipped bits or
 * silence. The last tests call the free functions for play-log text and file names directly.
 */
#include "engine_fixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace linktest;

namespace {

// Returns "<missing>" instead of an empty array when the file cannot be opened, so an absent file
// never equals an empty expected content.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void writeFile(const QString& path, const QByteArray& data) {
    QFile f(path);
    // ASSERT_TRUE in a void helper returns from the helper only; the calling test keeps running
    // after a failed open.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

QByteArray pattern(int n) {
    QByteArray d(n, Qt::Uninitialized);
    for (int i = 0; i < n; ++i)
        d[i] = char((i * 7 + i / 251) & 0xFF);
    return d;
}

} // namespace

class SendFileTest : public EngineTest {
protected:
    // Removed with the fixture, files included.
    QTemporaryDir dir;
};

TEST_F(SendFileTest, BlocksFollowTheFileSize) {
    struct Case {
        int size;
        std::vector<int> blocks;
    } cases[] = {{0, {0}}, {4095, {2048, 2047}}, {4096, {2048, 2048, 0}}, {100, {100}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        // Only the sign's log is cleared per case; the PC's writes pile up over all four files for
        // the check after the loop.
        sign.got.clear();
        const QString path = dir.filePath("a.bmp");
        const QByteArray data = pattern(c.size);
        writeFile(path, data);
        EXPECT_EQ(run(Operation::SendFile, {.text = path}), Result::TransOk);

        const auto headers = sign.ofType(TypeFileHeader);
        ASSERT_EQ(headers.size(), 1u);
        // The first 12 bytes hold the name upper-cased and right-aligned: "a.bmp" becomes seven
        // spaces and "A.BMP".
        EXPECT_EQ(headers[0].payload().first(12), "       A.BMP");
        // From byte 16 on the payload holds the size, read low byte first; bytes 12 to 15 are not
        // checked.
        const QByteArrayView sizeField = headers[0].payload().sliced(16);
        EXPECT_EQ(std::uint32_t(std::uint8_t(sizeField[0]) | std::uint8_t(sizeField[1]) << 8 |
                                std::uint8_t(sizeField[2]) << 16 |
                                std::uint8_t(sizeField[3]) << 24),
                  std::uint32_t(c.size));
        const auto blocks = sign.ofType(TypeFileData);
        ASSERT_EQ(blocks.size(), c.blocks.size());
        QByteArray joined;
        std::uint32_t offset = 0;
        for (size_t i = 0; i < blocks.size(); ++i) {
            const QByteArrayView p = blocks[i].payload();
            // Each data payload starts with a 4-byte offset, so the block's size is the payload
            // minus 4.
            EXPECT_EQ(p.size() - 4, c.blocks[i]);
            // Only the low 16 bits of the offset are compared; for 4096 the third block's offset
            // 4096 is expected as bytes 00 and 10.
            EXPECT_EQ(std::uint8_t(p[0]) | std::uint8_t(p[1]) << 8, int(offset & 0xFFFF));
            joined += p.sliced(4);
            offset += std::uint32_t(p.size() - 4);
        }
        // Joining every block after its offset must rebuild the file byte for byte, which catches
        // lost, doubled or misordered blocks.
        EXPECT_EQ(joined, data);
        const auto ends = sign.ofType(TypeFileEnd);
        ASSERT_EQ(ends.size(), 1u);
        EXPECT_EQ(ends[0].status(), 0);
        // The end packet must be the very last thing the PC sends.
        EXPECT_EQ(sign.got.back().type(), TypeFileEnd);
        EXPECT_TRUE(host.sawStatus(" Trans OK "));
        // The copying status is expected only for a non-empty file; the 0-byte case must not show
        // it.
        EXPECT_EQ(host.sawStatus("Sign is copying file"), c.size != 0);
    }
    // Each frame, after its 30 ms pause, is one write: long preamble and packet together.
    const auto writes = pc->writes();
    ASSERT_GE(writes.size(), 1u);
    for (const QByteArray& w : writes) {
        // Ten '@' and a '<' make eleven bytes, which is why the packet is parsed from offset 11.
        EXPECT_TRUE(w.startsWith("@@@@@@@@@@<"));
        EXPECT_TRUE(parsePacket(w.sliced(11), nullptr)) << w.left(40).toHex().toStdString();
    }
    EXPECT_FALSE(pc->isOpen()); // the serial link is closed after the operation
}

TEST_F(SendFileTest, ASingleSendKeepsItsTimeline) {
    // A sign that answers at once: every wait is the protocol's own. 250 ms "Sending", 30 ms
    // before each packet, 500 ms " Trans OK ", the 100 ms close timer, 1.5 s of copying.
    const QString path = dir.filePath("a.bmp");
    writeFile(path, pattern(4095));
    std::vector<std::pair<std::int64_t, int>> arrived; // (ms, type)
    sign.respond = [&](const Packet& p) {
        arrived.emplace_back(clock.nowMs(), p.type());
        return ScriptedSign::acceptAll(p);
    };
    EXPECT_EQ(run(Operation::SendFile, {.text = path}), Result::TransOk);
    // 280 is the 250 ms before sending plus the 30 ms before the header. Each later packet comes
    // 30 ms after the answer to the one before, since the sign replies with no delay.
    EXPECT_EQ(
        arrived,
        (std::vector<std::pair<std::int64_t, int>>{
            {280, TypeFileHeader}, {310, TypeFileData}, {340, TypeFileData}, {370, TypeFileEnd}}));
    // " Trans OK " comes at 370 with the end answer. Adding the 500 ms status wait and the 100 ms
    // close timer gives 970 for the copying status.
    const std::vector<std::pair<std::int64_t, QString>> statuses = {{0, "Connecting"},
                                                                    {0, "Sending        A.BMP "},
                                                                    {370, " Trans OK "},
                                                                    {970, "Sign is copying file"}};
    EXPECT_EQ(host.statuses, statuses);
    // 970 plus the 1.5 s of copying gives 2470.
    EXPECT_EQ(host.finishedAt, 2470);
}

TEST_F(SendFileTest, HeaderAnswersEndTheTransfer) {
    // Status 1 is reported only in the status line and skips the end packet; each error status
    // opens a warning box and still sends the end packet.
    struct Case {
        std::uint8_t status;
        Result result;
        QString report;
        bool endPacket;
    } cases[] = {
        {1, Result::SameFile, "status|Sign has a same file!!!", false},
        {0x81, Result::DiskFull, "Warning....|Sign Insufficiend disk space!!!", true},
        {0x82, Result::FileOpenError, "Warning....|Sign File Open Error!!!", true},
        {0x33, Result::PacketTypeError, "Warning....|Packet Type Error!!!", true},
    };
    const QString path = dir.filePath("LOGO.BMP");
    writeFile(path, pattern(10));
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.status));
        sign.got.clear();
        host.messages.clear();
        host.statuses.clear();
        // Only the header is answered; anything else the engine sent would meet silence.
        sign.respond = [&](const Packet& p) {
            return p.type() == TypeFileHeader ? buildAnswer(TypeHeaderAnswer, 1, c.status)
                                              : QByteArray();
        };
        EXPECT_EQ(run(Operation::SendFile, {.text = path}), c.result);
        // A "status|" report is checked in the status list with its 7-character prefix cut off;
        // any other report must be the only message box.
        if (c.report.startsWith("status|"))
            EXPECT_TRUE(host.sawStatus(c.report.mid(7)));
        else
            EXPECT_EQ(host.messages, QStringList{c.report});
        EXPECT_TRUE(sign.ofType(TypeFileData).empty());
        EXPECT_EQ(sign.ofType(TypeFileEnd).size(), c.endPacket ? 1u : 0u);
    }
}

TEST_F(SendFileTest, ThirdResendRequestEndsTheTransfer) {
    const QString path = dir.filePath("BIG.ANX");
    // 6149 bytes make four blocks, but the transfer ends before the third one is sent.
    writeFile(path, pattern(3 * 2048 + 5));
    int dataPackets = 0;
    sign.respond = [&](const Packet& p) {
        if (p.type() != TypeFileData)
            return ScriptedSign::acceptAll(p);
        // Damaged: the first block once, the second block twice.
        ++dataPackets;
        // Packet 1 is block one, packet 2 its accepted resend, packet 3 block two, and packets 4
        // and 5 its resends. That makes three requests, one and two, so the limit counts over the
        // whole file and not per block.
        const bool resend = dataPackets == 1 || dataPackets == 3 || dataPackets == 4;
        return buildAnswer(TypeDataAnswer, 1, resend ? 0x80 : 0);
    };
    EXPECT_EQ(run(Operation::SendFile, {.text = path}), Result::ResendOver);
    EXPECT_EQ(host.messages, QStringList{"Warning....|Resend over 3 times!!!"});
    EXPECT_EQ(engine->resendCount(), 3);
    // Blocks: 1, 1 again, 2, 2 again, 2 again (the third resend), then the end packet.
    const auto blocks = sign.ofType(TypeFileData);
    ASSERT_EQ(blocks.size(), 5u);
    // A resent block is byte for byte the first attempt, offset included.
    EXPECT_EQ(blocks[1].raw, blocks[0].raw);
    EXPECT_EQ(blocks[4].raw, blocks[2].raw);
    EXPECT_EQ(sign.ofType(TypeFileEnd).size(), 1u);
}

TEST_F(SendFileTest, OtherBlockStatusWaitsForTheTimeOut) {
    const QString path = dir.filePath("A.TXT");
    writeFile(path, pattern(10));
    std::int64_t answeredAt = -1;
    sign.respond = [&](const Packet& p) {
        if (p.type() != TypeFileData)
            return ScriptedSign::acceptAll(p);
        answeredAt = clock.nowMs();
        // 0x11 is neither acceptance nor a resend request, and the test expects it to end only
        // through the time-out.
        return buildAnswer(TypeDataAnswer, 1, 0x11);
    };
    EXPECT_EQ(run(Operation::SendFile, {.text = path}), Result::TimeOut);
    EXPECT_EQ(host.messages, QStringList{"Warning....|Time Out Error!!!"});
    // Ten idle ticks of 500 ms after the last byte, give or take one tick.
    ASSERT_GE(answeredAt, 0);
    // The copying status marks when the time-out fired. Ten ticks make 5000 ms, and the bounds
    // allow one tick early or two late.
    const std::int64_t shown =
        std::find_if(host.statuses.begin(), host.statuses.end(), [](auto& s) {
            return s.second == "Sign is copying file";
        })->first;
    EXPECT_GE(shown - answeredAt, 4500);
    EXPECT_LE(shown - answeredAt, 6000);
}

TEST_F(SendFileTest, MediaCheckFollowsDirMode) {
    const QString path = dir.filePath("DATA.DAT");
    writeFile(path, pattern(10));
    const QString normalText = QString("Warring.....|The file '%1' is not a Media File !!!\n"
                                       "Please send it in DEBUG Mode.")
                                   .arg(path);
    // Normal mode refuses a .DAT file outright: a message box, Result::None, and no packet.
    EXPECT_EQ(run(Operation::SendFile, {.text = path}), Result::None);
    EXPECT_EQ(host.messages, QStringList{normalText});
    EXPECT_TRUE(sign.got.empty());

    EngineSettings debug;
    debug.debugDirMode = true;
    engine->setSettings(debug);
    // Debug mode asks instead, and a No leaves the sign untouched as well.
    host.answerOk = false;
    EXPECT_EQ(run(Operation::SendFile, {.text = path}), Result::None);
    ASSERT_EQ(host.questions.size(), 1);
    EXPECT_TRUE(host.questions[0].contains("Are you sure you want to send it?"));
    EXPECT_TRUE(sign.got.empty());

    host.answerOk = true;
    EXPECT_EQ(run(Operation::SendFile, {.text = path}), Result::TransOk);
    EXPECT_EQ(sign.ofType(TypeFileHeader).size(), 1u);
}

TEST_F(SendFileTest, TheTimeOutWaitsWhileTheMediaCheckAsks) {
    const QString path = dir.filePath("DATA.DAT");
    writeFile(path, pattern(10));
    // Each dialog jumps the clock 8 s, well past ten 500 ms ticks. A time-out counting while the
    // dialog is open would show up as a second message or a failed send.
    host.whileAsking = [this] {
        clock.advance(8000);
    };
    // Refused in Normal mode: the box alone, and nothing on the wire, however long it is open.
    EXPECT_EQ(run(Operation::SendFile, {.text = path}), Result::None);
    EXPECT_EQ(host.messages.size(), 1) << host.messages.join("#").toStdString();
    EXPECT_TRUE(sign.got.empty());

    // Debug mode, answered OK after eight seconds: the file goes.
    EngineSettings debug;
    debug.debugDirMode = true;
    engine->setSettings(debug);
    host.messages.clear();
    // The hook clears itself when it fires, so it is set again for the second run.
    host.whileAsking = [this] {
        clock.advance(8000);
    };
    EXPECT_EQ(run(Operation::SendFile, {.text = path}), Result::TransOk);
    EXPECT_TRUE(host.messages.isEmpty());
    EXPECT_EQ(sign.ofType(TypeFileHeader).size(), 1u);
}

TEST_F(SendFileTest, MissingFileIsReportedWithoutEndPacket) {
    // The path lies in the temporary folder but is never written.
    EXPECT_EQ(run(Operation::SendFile, {.text = dir.filePath("NONE.BMP")}), Result::FileNotFound);
    EXPECT_EQ(host.messages, QStringList{"Warning....| File Not Found!!! "});
    EXPECT_TRUE(sign.got.empty());
}

TEST_F(EngineTest, CommandPacketsOnTheWire) {
    // Delete is the only case expected with the short five-'@' preamble; every other command uses
    // ten. Names are stripped of their folder and right-aligned in 12, as "C:\MEDIA\SHOW.ANX"
    // becomes "    SHOW.ANX".
    struct Case {
        Operation op;
        OperationArgs args;
        QByteArray preamble;
        QByteArray packet;
        QString status;
    } cases[] = {
        {Operation::Delete,
         {.text = "LOGO.BMP"},
         "@@@@@<",
         buildCommand(1, 1, "    LOGO.BMP"),
         "Delete sign's file     LOGO.BMP"},
        {Operation::Replay, {}, "@@@@@@@@@@<", buildCommand(1, 0), "Sign Reset"},
        {Operation::Restart, {}, "@@@@@@@@@@<", buildCommand(1, 254), "Restart Sign"},
        {Operation::InsertPlay,
         {.text = "C:\\MEDIA\\SHOW.ANX"},
         "@@@@@@@@@@<",
         buildCommand(1, 5, "    SHOW.ANX"),
         "Insert Play     SHOW.ANX"},
        {Operation::SetFormats,
         {},
         "@@@@@@@@@@<",
         buildCommand(1, 9, QByteArray("M-D-YY!V40\0h:mm!12!AM!V40\0", 26)),
         "Set Sign's Date and Time Format"},
        {Operation::SetDimming,
         {.dimLevel = 2},
         "@@@@@@@@@@<",
         buildPacket(TypeSetDimming, 1, "\x02"),
         "Set Dimming"},
        {Operation::SetBaudRate,
         {},
         "@@@@@@@@@@<",
         buildPacket(TypeSetBaudRate, 1, QByteArray::fromHex("00E1")),
         "Set Baud Rate"},
    };
    EngineSettings s;
    // The baud-rate packet is built from this setting, so it is set before the loop.
    s.baudRate = 57600;
    engine->setSettings(s);
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.op));
        // Writes and statuses are cleared per case so each check sees only one operation's output.
        pc->clearWrites();
        host.statuses.clear();
        EXPECT_EQ(run(c.op, c.args), Result::TransOk);
        const auto w = pc->writes();
        // Exactly one write per command: preamble and packet together, with nothing after
        // acceptAll's answer.
        ASSERT_EQ(w.size(), 1u);
        EXPECT_EQ(w[0], c.preamble + c.packet);
        EXPECT_TRUE(host.sawStatus(c.status));
        EXPECT_TRUE(host.sawStatus(" Trans OK "));
    }
}

TEST_F(EngineTest, DateAndTimeComeFromTheDialog) {
    host.dateTime = DateTimeEntry{11, 4, 2002, 9, 5, 0};
    EXPECT_EQ(run(Operation::SetDate), Result::TransOk);
    // Each value goes into the payload without zero padding, right-aligned to 12 after the
    // sub-command byte. "11-4-2002" gets three spaces and "9:5:0" seven.
    EXPECT_EQ(sign.got.back().payload(), QByteArray("\x07   11-4-2002"));
    EXPECT_EQ(run(Operation::SetTime), Result::TransOk);
    EXPECT_EQ(sign.got.back().payload(), QByteArray("\x06       9:5:0"));
    EXPECT_TRUE(host.sawStatus(" Set Sign's Time "));

    sign.got.clear();
    pc->clearWrites();
    host.dateTime.reset();
    EXPECT_EQ(run(Operation::SetDate), Result::None);
    // A second entry, 2, 29, 2003, is refused as well; neither refused run writes to the link.
    host.dateTime = DateTimeEntry{2, 29, 2003, 0, 0, 0};
    EXPECT_EQ(run(Operation::SetDate), Result::None);
    EXPECT_TRUE(pc->writes().empty());
}

TEST_F(EngineTest, BadAnswerChecksGiveCrcError) {
    for (int which = 0; which < 2; ++which) {
        sign.got.clear();
        host.messages.clear();
        // The lambda captures which by reference and is replaced on each pass, so each pass
        // corrupts one byte.
        sign.respond = [&](const Packet& p) {
            QByteArray a = buildAnswer(TypeCommandAnswer, 1, 0);
            if (p.type() != TypeCommand)
                return QByteArray();
            // One bit, 0x10, is flipped: in byte 8 on the first pass and in byte 2 on the second.
            // Either must give CrcError.
            a[which == 0 ? 8 : 2] = char(a[which == 0 ? 8 : 2] ^ 0x10);
            return a;
        };
        EXPECT_EQ(run(Operation::Replay), Result::CrcError);
        EXPECT_EQ(host.messages, QStringList{"Warning....|CRC Error!!!"});
        // After the bad answer the engine sends an end packet with status 0, so the sign gets only
        // the command and that end packet.
        ASSERT_EQ(sign.got.size(), 2u);
        EXPECT_EQ(sign.got[1].raw, buildPacket(TypeFileEnd, 1, QByteArray(1, '\0')));
    }
}

TEST_F(EngineTest, UnexpectedTypeAndOverlongAnswer) {
    sign.respond = [](const Packet&) {
        // 0x99 is not among the answer types the engine handles, so any packet gets a
        // PacketTypeError.
        return buildAnswer(0x99, 1, 0);
    };
    EXPECT_EQ(run(Operation::Replay), Result::PacketTypeError);

    // A sign that babbles past the buffer, then answers properly: the babble is dropped.
    sign.respond = [](const Packet& p) {
        if (p.type() != TypeCommand)
            return QByteArray();
        QByteArray junk = QByteArray::fromHex("FF0F00F0");
        junk += QByteArray(4000, 'x');
        // The junk runs to 4004 bytes; the '<' before the real answer is where parsing can pick up
        // again.
        return junk + "<" + buildAnswer(TypeCommandAnswer, 1, 0);
    };
    EXPECT_EQ(run(Operation::Replay), Result::TransOk);
}

TEST_F(EngineTest, CancelSendsUserBreakAndEndPacket) {
    // The sign never answers, so the engine is still waiting when cancel() arrives after 1000 ms.
    sign.respond = [](const Packet&) {
        return QByteArray();
    };
    ASSERT_TRUE(engine->start(Operation::Replay));
    clock.advance(1000);
    engine->cancel();
    clock.runUntil([&] { return host.result.has_value(); });
    EXPECT_EQ(host.result, Result::UserBreak);
    EXPECT_TRUE(host.sawStatus("User break!!!"));
    // Even a cancelled command ends with an end packet to the sign.
    EXPECT_EQ(sign.got.back().type(), TypeFileEnd);
}

TEST_F(EngineTest, UnknownOperationEndsAtOnce) {
    // An out-of-range operation value and Disconnect both finish with TransOk without writing a
    // byte.
    EXPECT_EQ(run(Operation(42)), Result::TransOk);
    EXPECT_EQ(run(Operation::Disconnect), Result::TransOk);
    EXPECT_TRUE(pc->writes().empty());
}

class ReceiveTest : public EngineTest {
protected:
    QTemporaryDir dir;

    // A sign that answers a get or listing request with the given name and content.
    void serveFile(const QByteArray& field, const QByteArray& content, bool silentAfterFirst) {
        // [=, this] copies field and content into the lambda, so it stays valid after serveFile
        // returns; sign is reached through this.
        sign.respond = [=, this](const Packet& p) -> QByteArray {
            if (p.type() == TypeCommand) {
                return buildPacket(TypeFileHeader, 1,
                                   field + QByteArray::fromHex("00000000") +
                                       QByteArray::fromHex("10000000"));
            }
            if (p.type() == TypeHeaderAnswer)
                return buildPacket(TypeFileData, 1, dataBlockPayload(0, content.left(4)));
            if (p.type() == TypeDataAnswer) {
                // With silentAfterFirst the sign stops after the first block, leaving the engine
                // to time out mid-file.
                if (silentAfterFirst)
                    return {};
                // The answer being handled is already in got, so the count includes it. 14 bytes
                // go as 4, 4, 4 and 2, and the end packet follows the fourth answer, when sent is
                // 16.
                const int sent = sign.ofType(TypeDataAnswer).size() * 4;
                if (sent < content.size())
                    return buildPacket(TypeFileData, 1,
                                       dataBlockPayload(std::uint32_t(sent), content.mid(sent, 4)));
                return buildPacket(TypeFileEnd, 1, QByteArray(1, '\0'));
            }
            return {};
        };
    }
};

TEST_F(ReceiveTest, GetWritesTheFileAndAnswersEachPacket) {
    // An older file of the same name is there first and must be replaced.
    writeFile(dir.filePath("LOGO.BMP"), "old contents");
    serveFile("    LOGO.BMP", "new contents>>", false);
    EXPECT_EQ(run(Operation::GetFile, {.text = "LOGO.BMP", .targetFolder = dir.path()}),
              Result::ReceiveOk);
    EXPECT_EQ(readAll(dir.filePath("LOGO.BMP")), "new contents>>");
    // The get request is sub-command 3 and the name right-aligned in 12 characters.
    EXPECT_EQ(sign.got[0].payload(), QByteArray("\x03    LOGO.BMP"));
    EXPECT_TRUE(host.sawStatus("Get     LOGO.BMP"));
    EXPECT_TRUE(host.sawStatus(" Receive OK "));
    // The end packet of a receive is the answer 0x83 with status 0.
    EXPECT_EQ(sign.got.back().raw, buildAnswer(TypeEndAnswer, 1, 0));
    // Only the final file remains; no temporary or partial file is left beside it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"LOGO.BMP"});
}

TEST_F(ReceiveTest, FailedGetKeepsTheExistingFile) {
    writeFile(dir.filePath("LOGO.BMP"), "old contents");
    serveFile("    LOGO.BMP", "new contents", true);
    EXPECT_EQ(run(Operation::GetFile, {.text = "LOGO.BMP", .targetFolder = dir.path()}),
              Result::TimeOut);
    // The time-out leaves the old file as it was and adds no file beside it.
    EXPECT_EQ(readAll(dir.filePath("LOGO.BMP")), "old contents");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"LOGO.BMP"});
}

TEST_F(ReceiveTest, NamesThatAreNotPlainFileNamesAreRefused) {
    // The target is a subfolder of outer, so a name climbing one level would land in outer, which
    // is checked as well.
    QTemporaryDir outer;
    const QString target = outer.filePath("in");
    QDir().mkpath(target);
    // Each field is 12 bytes: a name with a parent step or a separator, all spaces, or a name
    // holding a control byte.
    for (const QByteArray& field : {QByteArray("   ../EVIL.X"), QByteArray("    /tmp/A.B"),
                                    QByteArray("   ..\\EVIL.X"), QByteArray(12, ' '),
                                    QByteArray("   A\x01"
                                               "B.TXT  ")}) {
        SCOPED_TRACE(field.toStdString());
        sign.got.clear();
        host.messages.clear();
        serveFile(field, "data", false);
        EXPECT_EQ(run(Operation::Listing, {.targetFolder = target}), Result::FileOpenError);
        EXPECT_EQ(host.messages, QStringList{"Warning....|Sign File Open Error!!!"});
        // No answer to the header, only the end packet.
        EXPECT_TRUE(sign.ofType(TypeHeaderAnswer).empty());
        EXPECT_TRUE(QDir(target).entryList(QDir::Files).isEmpty());
        EXPECT_EQ(QDir(outer.path()).entryList(QDir::Files), QStringList{});
    }
}

TEST_F(ReceiveTest, OnlyTheRequestedFileIsAccepted) {
    // A listing under another name, a get answered with another file, a file nobody asked for.
    struct Case {
        Operation op;
        QByteArray field;
        Result result;
    } cases[] = {{Operation::Listing, "       TRANS", Result::FileOpenError},
                 {Operation::GetFile, "    OTHR.BMP", Result::FileOpenError},
                 {Operation::Replay, "     DIR.TMP", Result::PacketTypeError}};
    // A listing accepts only DIR.TMP and a get only the requested name; any other gives
    // FileOpenError. A header pushed while a plain command awaits its answer is a PacketTypeError.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field.toStdString());
        serveFile(c.field, "data", false);
        EXPECT_EQ(run(c.op, {.text = "LOGO.BMP", .targetFolder = dir.path()}), c.result);
        // No refused case may leave a file in the target folder.
        EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
    }
    // Case does not matter, as on the sign's disk.
    serveFile("    logo.bmp", "data", false);
    EXPECT_EQ(run(Operation::GetFile, {.text = "LOGO.BMP", .targetFolder = dir.path()}),
              Result::ReceiveOk);
}

TEST_F(ReceiveTest, ListingRequestAndTarget) {
    serveFile("     DIR.TMP", "1 file(s)\r\n", false);
    EXPECT_EQ(run(Operation::Listing, {.targetFolder = dir.path()}), Result::ReceiveOk);
    // The listing request is sub-command 2 with "*.*" right-aligned in 12.
    EXPECT_EQ(sign.got[0].payload(), QByteArray("\x02         *.*"));
    // The listing is saved under the sign's name DIR.TMP, bytes unchanged, CR LF included.
    EXPECT_EQ(readAll(dir.filePath("DIR.TMP")), "1 file(s)\r\n");
}

TEST_F(EngineTest, PlayLogPolling) {
    // A 700-byte line checks that a long line comes through whole.
    const QByteArray longLine(700, 'L');
    int requests = 0;
    std::vector<std::int64_t> requestTimes;
    sign.respond = [&](const Packet& p) -> QByteArray {
        if (p.type() != TypeCommand)
            return {};
        ++requests;
        requestTimes.push_back(clock.nowMs());
        // The first answer, status 1, carries text after its status byte. Lines end in "\n\r", and
        // the trailing piece without an end is not shown.
        if (requests == 1)
            return buildPacket(TypeCommandAnswer, 1,
                               "\x01"
                               "first\n\r" +
                                   longLine + "\n\rtail without end");
        return buildAnswer(TypeCommandAnswer, 1, 2);
    };
    ASSERT_TRUE(engine->start(Operation::ShowPlayLog));
    clock.advance(12000);
    EXPECT_EQ(host.logOpened, 1);
    EXPECT_EQ(host.logLines, (QStringList{"first", QString(longLine)}));
    // Status 1: asked again at once; status 2: again 5 seconds later; no time-out meanwhile.
    ASSERT_GE(requestTimes.size(), 3u);
    EXPECT_LT(requestTimes[1] - requestTimes[0], 100);
    // About 5030 ms: the 5 s wait plus the 30 ms before the packet, within 40 ms.
    EXPECT_NEAR(double(requestTimes[2] - requestTimes[1]), 5030.0, 40.0);
    EXPECT_TRUE(host.logStates.contains("Unchanged Play Log"));
    EXPECT_TRUE(host.logStates.contains("Get Play Log"));
    // Polling does not end the operation by itself; only closePlayLog does, with Result::None and
    // no message.
    EXPECT_FALSE(host.result.has_value());
    engine->closePlayLog();
    clock.runUntil([&] { return host.result.has_value(); });
    EXPECT_EQ(host.result, Result::None);
    EXPECT_TRUE(host.messages.isEmpty());
}

TEST(PlayLogText, LinesAndSkippedBytes) {
    EXPECT_EQ(parsePlayLog("a\n\rb\n\r"), (QStringList{"a", "b"}));
    // A lone '\n' ends a line, and the byte after it is dropped whatever it is, here X and Y; "
    // rest" has no end and is dropped.
    EXPECT_EQ(parsePlayLog("a\nXbc\nY rest"), (QStringList{"a", "bc"}));
    EXPECT_EQ(parsePlayLog("a > b\n\r"), QStringList{"a > b"});
    EXPECT_TRUE(parsePlayLog("").isEmpty());
    // A '\n' as the very last byte still ends its line, with nothing after it to skip.
    EXPECT_EQ(parsePlayLog("x\n"), QStringList{"x"});
}

TEST(FileNames, PlainNamesOnly) {
    for (const char* ok : {"DIR.TMP", "LOGO.BMP", "A", "A.B.C"})
        EXPECT_TRUE(isPlainFileName(ok)) << ok;
    // The empty name, dot names, either separator, a drive colon and a tab are all refused.
    for (const char* bad : {"", ".", "..", "../A", "A/B", "A\\B", "C:X", "A\tB"})
        EXPECT_FALSE(isPlainFileName(bad)) << bad;
    // Either separator works, and a lower-case extension counts.
    EXPECT_TRUE(isMediaFile("c:\\x\\logo.bmp"));
    EXPECT_TRUE(isMediaFile("/a/b.tx2"));
    EXPECT_FALSE(isMediaFile("/a/b.dat"));
}
