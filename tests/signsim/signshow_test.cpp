// The virtual sign's face on virtual time: what plays after Run of a sequence or schedule,
// insert play, replay, restart and dimming, and the frames the recorder writes.
#include "common/anx/anx.h"
#include "common/anx/packets.h"
#include "signsim/ledpanel.h"
#include "signsim/signshow.h"
#include "signsim/signwindow.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using signsim::SignShow;

// Remembers every screen by its top-left colour, and when it was shown.
struct Screens : signsim::ShowSink {
    struct Shown {
        std::int64_t at;
        QRgb colour;
    };
    void showScreen(const QImage& screen, std::int64_t atMs) override {
        shown.push_back({atMs, screen.pixel(0, 0)});
    }
    // The colours in the order they came, equal neighbours once.
    std::vector<QRgb> sequence() const {
        std::vector<QRgb> out;
        for (const Shown& s : shown)
            if (out.empty() || out.back() != s.colour)
                out.push_back(s.colour);
        return out;
    }
    // When colour first came after time from.
    std::int64_t firstAt(QRgb colour, std::int64_t from = 0) const {
        for (const Shown& s : shown)
            if (s.at >= from && s.colour == colour)
                return s.at;
        return -1;
    }
    std::vector<Shown> shown;
};

constexpr QRgb kBlack = 0xFF000000;
constexpr QRgb kRed = 0xFFFF0000;   // the ANX message (RGB332 0xE0 as the player shows it)
constexpr QRgb kGreen = 0xFF00FF00; // the BMP picture
constexpr QRgb kBlue = 0xFF0000FF;  // a second picture

struct Sign {
    explicit Sign(QDateTime start = QDateTime(QDate(2002, 12, 25), QTime(9, 0)))
        : clock(start), core(clock, config()),
          show(core, clock, 8, 4, screens, qEnvironmentVariable("SIGNSUITE_BIN_DIR")) {}

    signsim::SignConfig config() {
        signsim::SignConfig c;
        c.diskFolder = dir.path();
        return c;
    }
    void write(const QString& name, const QByteArray& bytes) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // A one-frame message of red pixels that holds for ms.
    void writeAnx(const QString& name, int ms) {
        QByteArray out;
        anx::appendHeader(out, 1);
        anx::FrameRecord r;
        r.w = 8;
        r.h = 4;
        r.functions = "A" + QByteArray::number(ms);
        r.speed = 'C';
        anx::appendRecord(out, r);
        const std::vector<std::uint8_t> pic(32, 0xE0);
        anx::encodePackets(pic.data(), int(pic.size()), out);
        write(name, out);
    }
    void writeBmp(const QString& name, QRgb colour) {
        QImage img(8, 4, QImage::Format_RGB32);
        img.fill(colour);
        ASSERT_TRUE(img.save(dir.filePath(name), "BMP"));
    }
    QStringList log() { return core.playLog().lines(); }

    QTemporaryDir dir;
    platform::VirtualClock clock;
    signsim::SignCore core;
    Screens screens;
    SignShow show;
};

TEST(SignShow, SequenceLoopsInOrderWithItsDurations) {
    Sign s;
    s.writeAnx("NEWS.ANX", 500);
    s.writeBmp("XMAS.BMP", kGreen);
    s.write("RUN.SEQ", "C:\\MEDIA\\NEWS.ANX\r\nC:\\MEDIA\\XMAS.BMP\r\n");
    s.core.playListener()->runList("RUN.SEQ");
    s.clock.advance(12000);
    const auto seq = s.screens.sequence();
    ASSERT_GE(seq.size(), 4u);
    EXPECT_EQ(seq[0], kRed);
    EXPECT_EQ(seq[1], kGreen);
    EXPECT_EQ(seq[2], kRed);
    EXPECT_EQ(seq[3], kGreen);
    // The picture holds five seconds before the message comes round again.
    const std::int64_t green = s.screens.firstAt(kGreen);
    EXPECT_EQ(s.screens.firstAt(kRed, green) - green, SignShow::kPictureHoldMs);
    EXPECT_TRUE(s.log().filter("Play NEWS.ANX").size() >= 2);
}

TEST(SignShow, ScheduleRowsThatHoldNowPlayOthersNot) {
    Sign s; // Wednesday 2002-12-25 09:00
    s.writeBmp("NOW.BMP", kGreen);
    s.writeBmp("LATER.BMP", kBlue);
    s.write("RUN.SCH", "NOW.BMP;08:00;17:00;1;;;\r\nLATER.BMP;18:00;19:00;1;;;\r\n");
    s.core.playListener()->runList("RUN.SCH");
    s.clock.advance(20000);
    EXPECT_EQ(s.screens.sequence(), std::vector<QRgb>{kGreen});
    EXPECT_EQ(s.show.nowPlaying(), "NOW.BMP");
}

TEST(SignShow, ScheduleSwitchesDaysAtMidnightAndIsDarkWithNothingToPlay) {
    Sign s(QDateTime(QDate(2002, 12, 24), QTime(23, 59, 50)));
    s.core.setDimming(2); // full brightness at night too
    s.writeBmp("EVE.BMP", kGreen);
    s.writeBmp("XMAS.BMP", kBlue);
    s.write("RUN.SCH", "EVE.BMP;00:00;23:59;6;;;2002/12/24\r\n"
                       "XMAS.BMP;00:00;23:59;6;;;2002/12/25\r\n");
    s.core.playListener()->runList("RUN.SCH");
    s.clock.advance(15000);
    EXPECT_EQ(s.screens.sequence(), (std::vector<QRgb>{kBlack, kGreen, kBlue})); // dark until Run
    // The picture that began before midnight ends its hold, then the next day's row plays.
    EXPECT_EQ(s.screens.firstAt(kBlue), 10000);

    Sign none(QDateTime(QDate(2002, 12, 26), QTime(10, 0)));
    none.writeBmp("EVE.BMP", kGreen);
    none.write("RUN.SCH", "EVE.BMP;00:00;23:59;6;;;2002/12/24\r\n");
    none.core.playListener()->runList("RUN.SCH");
    none.clock.advance(120000);
    EXPECT_EQ(none.screens.sequence(), std::vector<QRgb>{kBlack});
}

TEST(SignShow, InsertPlayInterruptsOnceReplayAndRestartBeginAgain) {
    Sign s;
    s.writeBmp("A.BMP", kGreen);
    s.writeBmp("B.BMP", kBlue);
    s.writeAnx("NEWS.ANX", 200);
    s.write("RUN.SEQ", "A.BMP\r\nB.BMP\r\n");
    s.core.playListener()->runList("RUN.SEQ");
    s.clock.advance(1000);
    s.core.playListener()->playOnce("NEWS.ANX");
    s.clock.advance(9000);
    // A, then the message at once, then back to the list where it was: B, then A.
    EXPECT_EQ(s.screens.sequence(), (std::vector<QRgb>{kGreen, kRed, kBlue, kGreen}));
    EXPECT_EQ(s.screens.firstAt(kRed), 1000);

    s.screens.shown.clear();
    s.core.playListener()->replay();
    s.clock.advance(100);
    EXPECT_EQ(s.show.nowPlaying(), "A.BMP");

    s.screens.shown.clear();
    s.core.playListener()->restart();
    s.clock.advance(SignShow::kBootMs - 1);
    EXPECT_EQ(s.screens.sequence(), std::vector<QRgb>{kBlack});
    s.clock.advance(2);
    EXPECT_EQ(s.show.nowPlaying(), "A.BMP");
}

TEST(SignShow, DimmingLevels) {
    Sign s; // 09:00: Auto is full brightness by day
    s.writeBmp("A.BMP", 0xFFC8C8C8);
    s.write("RUN.SEQ", "A.BMP\r\n");
    s.show.start(); // the play list already on the disk
    s.clock.advance(10);
    EXPECT_EQ(s.show.screen().pixel(0, 0), 0xFFC8C8C8);
    s.core.setDimming(1); // Low
    EXPECT_EQ(s.show.screen().pixel(0, 0), qRgb(200 * 35 / 100, 200 * 35 / 100, 200 * 35 / 100));
    s.core.setDimming(2); // High
    EXPECT_EQ(s.show.brightnessPercent(), 100);
    s.core.setDimming(0); // Auto at night
    s.core.setSignTime(QDateTime(QDate(2002, 12, 25), QTime(22, 0)));
    EXPECT_EQ(s.show.brightnessPercent(), SignShow::kLowPercent);
}

TEST(SignShow, UnplayableFilesAreSkippedAndLogged) {
    Sign s;
    s.write("OLD.FLI", "not a sign format");
    s.writeBmp("A.BMP", kGreen);
    s.write("BROKEN.BMP", "garbage");
    s.write("RUN.SEQ", "OLD.FLI\r\nGONE.ANX\r\nBROKEN.BMP\r\nA.BMP\r\n");
    s.core.playListener()->runList("RUN.SEQ");
    s.clock.advance(100);
    EXPECT_EQ(s.show.nowPlaying(), "A.BMP");
    const QString log = s.log().join('\n');
    EXPECT_TRUE(log.contains("Skipped OLD.FLI")) << log.toStdString();
    EXPECT_TRUE(log.contains("Skipped GONE.ANX")) << log.toStdString();
    EXPECT_TRUE(log.contains("Skipped BROKEN.BMP")) << log.toStdString();

    // Nothing playable at all: the sign stays dark and does not spin.
    Sign bad;
    bad.write("RUN.SEQ", "GONE.ANX\r\n");
    bad.core.playListener()->runList("RUN.SEQ");
    bad.clock.advance(5000);
    EXPECT_LT(bad.log().size(), 20);
}

TEST(SignShow, AScheduleRowThatCannotPlayIsTriedOnceAMinute) {
    // Only a row the sign cannot play holds now: dark, one log line a minute. Virtual time
    // runs until three minutes have passed, or until the log shows the sign spinning.
    Sign s; // 09:00:00
    s.write("OLD.FLI", "not a sign format");
    s.write("RUN.SCH", "OLD.FLI;08:00;17:00;1;;;\r\n");
    s.core.playListener()->runList("RUN.SCH");
    s.clock.runUntil([&] { return s.log().size() > 50; }, 3 * 60000 - 1);
    EXPECT_EQ(s.log().filter("Skipped OLD.FLI").size(), 3) << s.log().join('\n').toStdString();
    EXPECT_EQ(s.screens.sequence(), std::vector<QRgb>{kBlack});

    // Beside rows that play: they go on, and the missing file and the sequence of nothing
    // playable are each tried once a minute too.
    Sign mixed;
    mixed.writeBmp("A.BMP", kGreen);
    mixed.write("OLD.FLI", "not a sign format");
    mixed.write("EMPTY.SEQ", "GONE.ANX\r\n");
    mixed.write("RUN.SCH", "OLD.FLI;08:00;17:00;1;;;\r\nGONE.BMP;08:00;17:00;1;;;\r\n"
                           "A.BMP;08:00;17:00;1;;;\r\nEMPTY.SEQ;08:00;17:00;1;;;\r\n");
    mixed.core.playListener()->runList("RUN.SCH");
    mixed.clock.runUntil([&] { return mixed.log().size() > 200; }, 3 * 60000 - 1);
    const QStringList log = mixed.log();
    EXPECT_EQ(log.filter("Skipped OLD.FLI").size(), 3) << log.join('\n').toStdString();
    EXPECT_EQ(log.filter("Skipped GONE.BMP").size(), 3);
    EXPECT_EQ(log.filter("Skipped GONE.ANX").size(), 3);
    EXPECT_GE(log.filter("Play A.BMP").size(), 3 * 60 / 5);
    EXPECT_EQ(mixed.show.nowPlaying(), "A.BMP");
}

TEST(SignShow, RecorderWritesFramesWithDurationsAndPanelDrawsLeds) {
    QTemporaryDir out;
    // An earlier, longer recording in the same folder, and a file of the user's.
    for (const char* name : {"frame-000007.png", "manifest.csv", "notes.txt", "frame-7.png"}) {
        QFile f(out.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    {
        Sign s;
        signsim::FrameRecorder recorder(out.path());
        signsim::SignShow show(s.core, s.clock, 8, 4, recorder, QString());
        s.writeBmp("A.BMP", kGreen);
        s.writeBmp("B.BMP", kBlue);
        s.write("RUN.SEQ", "A.BMP\r\nB.BMP\r\n");
        show.start();
        s.clock.advance(7000);
        ASSERT_TRUE(recorder.finish(s.clock.nowMs())) << recorder.error().toStdString();
        EXPECT_EQ(recorder.framesWritten(), 2); // A for its hold, then B until the end
    }
    QFile manifest(out.filePath("manifest.csv"));
    ASSERT_TRUE(manifest.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = manifest.readAll().trimmed().split('\n');
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[1].startsWith("0,0,5000,")) << lines[1].constData();
    EXPECT_TRUE(lines[2].startsWith("1,5000,2000,")) << lines[2].constData();
    EXPECT_EQ(QDir(out.path()).entryList(QDir::Files),
              (QStringList{"frame-000000.png", "frame-000001.png", "frame-7.png", "manifest.csv",
                           "notes.txt"}));

    signsim::LedPanel panel(6);
    QImage screen(2, 1, QImage::Format_RGB32);
    screen.fill(Qt::black);
    screen.setPixel(1, 0, kRed);
    EXPECT_EQ(panel.update(screen), QRect(0, 0, 12, 6));
    EXPECT_EQ(panel.picture().pixel(3, 3), signsim::LedPanel::kOff); // an off LED's middle
    EXPECT_EQ(panel.picture().pixel(9, 3), kRed);
    EXPECT_EQ(panel.picture().pixel(6, 0), kBlack); // the gap between LEDs
    EXPECT_EQ(panel.update(screen), QRect());       // nothing changed, nothing drawn
}

} // namespace

TEST(SignWindow, OpensAtAScaleThatFitsAndItsLedsFollowItsSize) {
    // The default scale where the window fits the screen, else the largest that does.
    struct Case {
        QSize sign, screen;
        int scale;
    };
    const Case cases[] = {{{128, 32}, {1280, 1024}, 6},
                          {{512, 256}, {1280, 1024}, 2},
                          {{512, 256}, {800, 600}, 1},
                          {{512, 256}, {300, 200}, 1},
                          {{16, 8}, {3840, 2160}, 6}};
    for (const Case& c : cases)
        EXPECT_EQ(signsim::SignWindow::fittingScale(c.sign, c.screen), c.scale)
            << c.sign.width() << "x" << c.sign.height();

    static int argc = 1;
    static char name[] = "signshow_tests";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance())
        new QApplication(argc, argv);
    signsim::SignWindow window(1, 16, 8, 6);
    EXPECT_EQ(window.size(), QSize(96, 48));
    window.show();
    const std::pair<QSize, int> sizes[] = {{{200, 60}, 7}, {{16, 8}, 1}, {{400, 400}, 25}};
    for (const auto& [size, scale] : sizes) {
        window.resize(size);
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(window.panel().scale(), scale) << size.width() << "x" << size.height();
    }
}
