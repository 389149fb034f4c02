// Headless rendering: PNG frames with their manifest, and the animated GIF.
#include "common/anx/rgb332.h"
#include "common/player/framewriter.h"
#include "common/player/gifwriter.h"
#include "tests/player/playertestutil.h"

#include <QDir>
#include <QFile>
#include <QImageReader>

#include <gtest/gtest.h>

using namespace playertest;

namespace {

// Two holds (100 ms, 50 ms) then a travel at speed E: five 8 ms steps.
QByteArray message() {
    // The 2 x 2 pictures sit on an 8 x 2 sign, so columns 2 to 7 stay black.
    FrameSpec travel{"ab|cd", 0, 0, "L"};
    travel.speed = 'E';
    // The steps start at 0, 100 and 150, then the travel steps follow 8 apart: 158, 166, 174 and
    // 182.
    return anxBytes({{"ab|cd", 0, 0, "A100"}, {"dc|ba", 0, 0, "A50"}, travel});
}

// Plays bytes through sink on virtual time.
void playInto(player::PresentSink& sink, const QString& path) {
    platform::VirtualClock clock;
    player::SeededRandom random;
    // Every test in this file plays on this 8 x 2 sign, the size the writers are built with.
    player::Engine engine(clock, random, sink, 8, 2);
    bool done = false;
    engine.play(path, [&] { done = true; });
    clock.runUntilIdle();
    // ASSERT in a void helper returns only from the helper; the calling test keeps going.
    ASSERT_TRUE(done);
}

TEST(FrameWriter, WritesEveryScreenAndTheManifest) {
    QTemporaryDir dir;
    Player files(8, 2); // only for its file helper
    const QString path = files.write(message(), QStringLiteral("M.ANX"));
    // The writer is the sink, so each presented step goes to the folder instead of into memory.
    player::FrameWriter writer(dir.path());
    playInto(writer, path);
    // Files are checked only after finish returns; write failures show up in its result and in
    // error().
    ASSERT_TRUE(writer.finish()) << writer.error().toStdString();
    EXPECT_EQ(writer.framesWritten(), 7);

    QFile manifest(dir.filePath(QStringLiteral("manifest.csv")));
    ASSERT_TRUE(manifest.open(QIODevice::ReadOnly));
    // trimmed drops the final newline, so the header plus seven step rows split into eight lines.
    const QList<QByteArray> lines = manifest.readAll().trimmed().split('\n');
    ASSERT_EQ(lines.size(), 8);
    EXPECT_EQ(lines[0], "step,start_ms,duration_ms,file");
    EXPECT_EQ(lines[1], "0,0,100,frame-000000.png");
    EXPECT_EQ(lines[2], "1,100,50,frame-000001.png");
    EXPECT_EQ(lines[7], "6,182,8,frame-000006.png");

    const QImage first(dir.filePath(QStringLiteral("frame-000000.png")));
    ASSERT_EQ(first.size(), QSize(8, 2));
    // (0, 0) holds 'a' (1) and (1, 1) holds 'd' (4) from the first frame; (2, 0) lies outside the
    // picture and is 0.
    EXPECT_EQ(first.pixel(0, 0), anx::playerColour(1));
    EXPECT_EQ(first.pixel(1, 1), anx::playerColour(4));
    EXPECT_EQ(first.pixel(2, 0), anx::playerColour(0));
}

TEST(FrameWriter, EqualScreensInARowAreOneFile) {
    QTemporaryDir dir;
    Player files(8, 2);
    const QString path = files.write(
        anxBytes({{"ab|cd", 0, 0, "A100"}, {"ab|cd", 0, 0, "A50"}, {"dc|ba", 0, 0, "A20"}}),
        QStringLiteral("M.ANX"));
    player::FrameWriter writer(dir.path());
    playInto(writer, path);
    ASSERT_TRUE(writer.finish()) << writer.error().toStdString();
    EXPECT_EQ(writer.framesWritten(), 2);
    QFile manifest(dir.filePath(QStringLiteral("manifest.csv")));
    ASSERT_TRUE(manifest.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = manifest.readAll().trimmed().split('\n');
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[1], "0,0,150,frame-000000.png");
    EXPECT_EQ(lines[2], "2,150,20,frame-000002.png"); // step 1 showed the same screen
    // The file names follow step numbers, which is why they skip frame-000001 even though only two
    // files exist.
    EXPECT_EQ(QDir(dir.path()).entryList({"*.png"}).size(), 2);
}

TEST(FrameWriter, ReportsAFolderItCannotWrite) {
    Player files(8, 2);
    const QString path = files.write(message(), QStringLiteral("M.ANX"));
    // The folder does not exist, so finish fails and the error text says so.
    player::FrameWriter writer(files.dir.filePath(QStringLiteral("no/such/folder")));
    playInto(writer, path);
    EXPECT_FALSE(writer.finish());
    EXPECT_TRUE(writer.error().contains(QStringLiteral("Cannot write")));
}

TEST(GifWriter, KeepsTheTrueTimingAndMergesStepsTooFastForGif) {
    Player files(8, 2);
    const QString path = files.write(message(), QStringLiteral("M.ANX"));
    const QString gif = files.dir.filePath(QStringLiteral("m.gif"));
    // The file is opened in the constructor, and isOpen reports whether that worked.
    player::GifWriter writer(gif, 8, 2);
    ASSERT_TRUE(writer.isOpen());
    playInto(writer, path);
    ASSERT_TRUE(writer.finish()) << writer.error().toStdString();

    QImageReader reader(gif);
    ASSERT_TRUE(reader.canRead()) << reader.errorString().toStdString();
    std::vector<int> delays;
    QImage last;
    for (QImage frame = reader.read(); !frame.isNull(); frame = reader.read()) {
        delays.push_back(reader.nextImageDelay());
        last = frame;
    }
    // 100 + 50 ms of holds, then 40 ms of travel in two frames of 20 ms: 190 ms in all.
    EXPECT_EQ(delays, (std::vector<int>{100, 50, 20, 20}));
    ASSERT_EQ(last.size(), QSize(8, 2));
    // Masking to 24 bits compares colour only, ignoring alpha.
    EXPECT_EQ(last.pixel(0, 0) & 0xFFFFFF, anx::playerColour(1) & 0xFFFFFF);
    EXPECT_EQ(last.pixel(1, 1) & 0xFFFFFF, anx::playerColour(4) & 0xFFFFFF);
    // Column 7 lies outside the 2-wide picture, so it stays black.
    EXPECT_EQ(last.pixel(7, 1) & 0xFFFFFF, 0u);
}

TEST(GifWriter, ReportsAFileItCannotCreate) {
    QTemporaryDir dir;
    player::GifWriter writer(dir.filePath(QStringLiteral("no/such/m.gif")), 8, 2);
    // The failure shows before anything is played: isOpen is false, error is set, and finish also
    // fails.
    EXPECT_FALSE(writer.isOpen());
    EXPECT_FALSE(writer.error().isEmpty());
    EXPECT_FALSE(writer.finish());
}

} // namespace
