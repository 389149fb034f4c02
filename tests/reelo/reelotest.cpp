// The player window's command line, sizing, keys and buttons, message 1129 and the headless
// renderer.
#include "common/anx/anx.h"
#include "common/anx/packets.h"
#include "common/platform/clock.h"
#include "common/ui/prompter.h"
#include "reelo/headless.h"
#include "reelo/messageport.h"
#include "reelo/playeroptions.h"
#include "reelo/tmainform.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QLabel>
#include <QLocalSocket>
#include <QProgressBar>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

using reelo::PlayerOptions;

namespace {

// QApplication keeps using argc and argv, so both live in static storage for the whole run.
int argc = 1;
char arg0[] = "reelo_tests";
char* argv[] = {arg0, nullptr};

// Creates a single QApplication on the first call and never deletes it; every test shares it, and
// it must exist before any widget is made.
QApplication& app() {
    static QApplication* a = new QApplication(argc, argv);
    return *a;
}

// An ANX message of frames each holding a 4 x 2 picture for the given functions.
QString writeAnx(const QTemporaryDir& dir, const QList<QByteArray>& functions) {
    QByteArray out;
    anx::appendHeader(out, std::uint16_t(functions.size()));
    for (int i = 0; i < functions.size(); ++i) {
        anx::FrameRecord r;
        r.index = std::uint16_t(i);
        r.w = 4;
        r.h = 2;
        r.functions = functions[i];
        r.speed = 'C';
        anx::appendRecord(out, r);
        const std::uint8_t pic[8] = {0xE0, 0x1C, 0x03, 0xFF, 0xFC, 0xE0, 0x1C, 0x03};
        anx::encodePackets(pic, 8, out);
    }
    // The file is always RUN.ANX in dir, so a second call in the same folder overwrites it.
    const QString path = dir.filePath(QStringLiteral("RUN.ANX"));
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(out);
    return path;
}

TEST(CommandLine, ReadsFileSizeAndMode) {
    // The checks show 600 x 300 coming back as 512 x 256, and mode "0" meaning preview.
    PlayerOptions o = reelo::parseArguments({"RUN.ANX", "600", "300", "0"});
    EXPECT_TRUE(o.error.isEmpty());
    EXPECT_EQ(o.file, QStringLiteral("RUN.ANX"));
    EXPECT_EQ(o.signWidth, 512);
    EXPECT_EQ(o.signHeight, 256);
    EXPECT_TRUE(o.preview);
    EXPECT_EQ(o.run, PlayerOptions::Run::Window);

    // A missing mode, or mode "1", means sign mode.
    EXPECT_FALSE(reelo::parseArguments({"RUN.TXT", "128", "32"}).preview);
    EXPECT_FALSE(reelo::parseArguments({"RUN.TXT", "128", "32", "1"}).preview);
    EXPECT_EQ(reelo::parseArguments({"RUN.TXT", "128", "32", "1"}).signWidth, 128);
    EXPECT_EQ(reelo::parseArguments({"RUN.TXT", "12x", "32"}).error,
              QStringLiteral("'12x' is not a valid integer value"));
    // A missing height is reported as an empty value.
    EXPECT_EQ(reelo::parseArguments({"RUN.TXT", "128"}).error,
              QStringLiteral("'' is not a valid integer value"));

    o = reelo::parseArguments({"--gif", "out.gif", "RUN.ANX", "64", "16"});
    EXPECT_EQ(o.run, PlayerOptions::Run::Gif);
    EXPECT_EQ(o.output, QStringLiteral("out.gif"));
    EXPECT_EQ(o.file, QStringLiteral("RUN.ANX"));
    EXPECT_EQ(o.signHeight, 16);
    // --frames with no sign size is an error.
    o = reelo::parseArguments({"--frames", "dir", "RUN.ANX"});
    EXPECT_FALSE(o.error.isEmpty());

    // Help, and the limit of sign time for the headless forms (600 s unless given).
    EXPECT_TRUE(reelo::parseArguments({"--help"}).help);
    // -h is accepted without an error.
    EXPECT_TRUE(reelo::parseArguments({"-h"}).error.isEmpty());
    EXPECT_TRUE(reelo::usage().contains(QStringLiteral("--max-seconds")));
    // With no --max-seconds the limit is 600.
    EXPECT_EQ(reelo::parseArguments({"--gif", "o.gif", "R.ANX", "8", "2"}).maxSeconds, 600);
    // The option may come before the file, as here, or after the size, as below.
    o = reelo::parseArguments({"--frames", "d", "--max-seconds", "5", "R.ANX", "8", "2"});
    EXPECT_EQ(o.maxSeconds, 5);
    EXPECT_EQ(o.file, QStringLiteral("R.ANX"));
    EXPECT_EQ(o.signWidth, 8);
    EXPECT_EQ(reelo::parseArguments({"--gif", "o.gif", "R.ANX", "8", "2", "--max-seconds", "9"})
                  .maxSeconds,
              9);
    // A limit of 0 is rejected.
    EXPECT_FALSE(reelo::parseArguments({"--gif", "o", "--max-seconds", "0", "R.ANX", "8", "2"})
                     .error.isEmpty());
    // --max-seconds without --gif or --frames is an error.
    EXPECT_FALSE(reelo::parseArguments({"R.ANX", "8", "2", "--max-seconds", "5"}).error.isEmpty());
}

TEST(CommandLine, WindowSizeRules) {
    // 1280 x 1024 screen, 128 x 32 sign, 30-pixel tool bar: width 512, height follows it.
    EXPECT_EQ(reelo::activationClientSize(QSize(1280, 1024), 128, 32, 30), QSize(512, 158));
    // The picture is 300 * 32 / 128 = 75 high, plus the 30-pixel tool bar.
    EXPECT_EQ(reelo::clientHeightForWidth(300, 128, 32, 30), 75 + 30);
    // 400 minus two 24-pixel buttons, 2 * 6 of spacing, the 70-pixel page label and 5: 265.
    EXPECT_EQ(reelo::progressBarWidth(400, 24, 24, 6, 70), 400 - 24 - 24 - 12 - 70 - 5);
    // Fitting into the screen keeps the aspect; a size that fits stays.
    EXPECT_EQ(reelo::fitClientSize(QSize(512, 158), QSize(1280, 1024), QSize(0, 0), 128, 32, 30),
              QSize(512, 158));
    // A frame of 10 x 30 leaves 1270 width; 1270 * 128 / 512 = 317.5, truncated to 317, plus the
    // 30-pixel bar gives 347, well inside 800 - 30.
    const QSize fit =
        reelo::fitClientSize(QSize(2048, 542), QSize(1280, 800), QSize(10, 30), 512, 128, 30);
    EXPECT_EQ(fit, QSize(1270, 317 + 30));
    // Height 800 - 20 = 780 leaves 750 for the picture, and a square sign makes the width 750 too.
    EXPECT_EQ(reelo::fitClientSize(QSize(4000, 4030), QSize(1280, 800), QSize(0, 20), 100, 100, 30),
              QSize(750, 780)); // the height limits it
}

// The form is declared last, so it is destroyed before the clock, random source and prompter
// handed to it.
struct Window {
    explicit Window(const QStringList& args) : options(reelo::parseArguments(args)) {
        // The application must exist before the form is built.
        app();
        form = std::make_unique<reelo::TMainForm>(options, clock, random, prompter);
        // Points fonts at the empty temporary folder.
        form->engine().setFontFolder(dir.path()); // no fonts here
    }
    platform::VirtualClock clock;
    player::SeededRandom random;
    ui::ScriptedPrompter prompter;
    QTemporaryDir dir;
    PlayerOptions options;
    std::unique_ptr<reelo::TMainForm> form;
};

TEST(MainForm, PreviewModeHasToolBarCaptionAndAspect) {
    Window w({"RUN.ANX", "128", "32", "0"});
    reelo::TMainForm& f = *w.form;
    EXPECT_EQ(f.windowTitle(), QStringLiteral("128x32 V4.3"));
    EXPECT_TRUE(f.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(f.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_FALSE(f.ToolBar->isHidden());
    EXPECT_EQ(f.tbPlayPause->toolTip(), QStringLiteral("Play or Pause"));
    EXPECT_EQ(f.tbStop->toolTip(), QStringLiteral("Stop"));
    // The page label has a fixed width of 70.
    EXPECT_EQ(f.stPage->width(), 70);
    const int tb = f.toolBarHeight();
    EXPECT_GT(tb, 0);
    // On activation the window takes screen width x SW / 320, then the height follows the
    // width so that the picture keeps the sign's shape (the virtual clock holds the playing).
    f.show();
    // Lets the show and activation be handled before sizes are read.
    QApplication::processEvents();
    const QSize screen = f.screen()->geometry().size();
    // A 1280-wide screen, for example, gives 1280 * 128 / 320 = 512.
    EXPECT_EQ(f.width(), screen.width() * 128 / 320);
    EXPECT_EQ(f.height(), f.width() * 32 / 128 + tb);
    // The height is recomputed from the width: 50 becomes 400 * 32 / 128 + tb.
    f.resize(400, 50);
    EXPECT_EQ(f.height(), 400 * 32 / 128 + tb);
    EXPECT_EQ(f.imgDisplay->height(), 100);
    // The progress bar gets what the buttons and the label leave.
    EXPECT_LT(f.ProgressBar->width(), 400 - 70 - 5);
}

TEST(MainForm, PreviewFitsTheScreenWithEveryControlAndTheProgressBarShown) {
    // A 512 x 128 sign on a 1280 x 800 screen would ask for a 2048-pixel window.
    Window w({"RUN.ANX", "512", "128", "0"});
    reelo::TMainForm& f = *w.form;
    const QRect area(0, 0, 1280, 800);
    // Uses a 1280 x 800 area whatever the real screen is.
    f.setScreenArea(area);
    f.show();
    QApplication::processEvents();
    EXPECT_TRUE(area.contains(f.frameGeometry())) << f.frameGeometry().width();
    EXPECT_EQ(f.width() * 128 / 512 + f.toolBarHeight(), f.height());
    // Includes narrow widths such as 200 to check the controls still fit.
    for (const int width : {f.width(), 300, 640, 1000, 200}) {
        f.resize(width, f.height());
        QApplication::processEvents();
        for (QWidget* control :
             {static_cast<QWidget*>(f.tbPlayPause), static_cast<QWidget*>(f.tbStop),
              static_cast<QWidget*>(f.stPage), static_cast<QWidget*>(f.ProgressBar)}) {
            EXPECT_TRUE(control->isVisible()) << width << " " << control->metaObject()->className();
            // The right edge of each control must lie inside the tool bar.
            EXPECT_LE(control->mapTo(f.ToolBar, QPoint(control->width(), 0)).x(),
                      f.ToolBar->width())
                << width;
        }
        EXPECT_GT(f.ProgressBar->width(), 0) << width;
    }
    f.close();
}

TEST(MainForm, SignModeIsBorderlessAtTheCornerWithTheSignSize) {
    for (const QStringList& args :
         {QStringList{"RUN.ANX", "96", "16"}, QStringList{"RUN.ANX", "96", "16", "1"}}) {
        Window w(args);
        reelo::TMainForm& f = *w.form;
        EXPECT_EQ(f.windowTitle(), QStringLiteral("Reelo"));
        EXPECT_TRUE(f.windowFlags() & Qt::FramelessWindowHint);
        EXPECT_TRUE(f.windowFlags() & Qt::WindowStaysOnTopHint);
        EXPECT_TRUE(f.ToolBar->isHidden());
        EXPECT_EQ(f.pos(), QPoint(0, 0));
        EXPECT_EQ(f.size(), QSize(96, 16));
        // Both sign-mode forms answer 999.
        EXPECT_EQ(f.wmUser105(), 999);
    }
}

TEST(MainForm, PlaysOnShowShowsPagesAndClosesAtTheEnd) {
    // The file name is empty at first; the form is rebuilt once options.file points to a real ANX.
    Window w({"", "8", "2", "0"});
    w.options.file = writeAnx(w.dir, {"A100", "A100"});
    w.form = std::make_unique<reelo::TMainForm>(w.options, w.clock, w.random, w.prompter);
    QSignalSpy done(w.form.get(), &reelo::TMainForm::playingFinished);
    w.form->show();
    QApplication::processEvents(); // the start of the playing is queued after the show
    // After 150 virtual ms the second of the two frames is showing.
    w.clock.advance(150);
    EXPECT_EQ(w.form->stPage->text(), QStringLiteral("2/2"));
    EXPECT_EQ(w.form->ProgressBar->value(), 100);
    // The display picture holds the frame: red at (0, 0) shown at full brightness.
    EXPECT_EQ(w.form->engine().display().pixel(0, 0), 0xFFFF0000u);
    // Runs out the playing so the window closes itself.
    w.clock.runUntilIdle();
    EXPECT_EQ(done.count(), 1);
    EXPECT_FALSE(w.form->isVisible());
}

TEST(MainForm, EscapeAndStopEndThePlaying) {
    Window w({"", "8", "2", "0"});
    w.options.file = writeAnx(w.dir, {"s9"});
    // Pass 0 presses Escape, pass 1 clicks Stop, pass 2 closes the window.
    for (int how = 0; how < 3; ++how) {
        // A fresh form for each pass, sharing one clock and file.
        auto form = std::make_unique<reelo::TMainForm>(w.options, w.clock, w.random, w.prompter);
        QSignalSpy done(form.get(), &reelo::TMainForm::playingFinished);
        form->show();
        QApplication::processEvents();
        w.clock.advance(1500);
        if (how == 0)
            QTest::keyClick(form.get(), Qt::Key_Escape);
        else if (how == 1)
            form->tbStop->click();
        else
            form->close();
        // Ten more virtual ms let the stop take effect.
        w.clock.advance(10);
        EXPECT_TRUE(form->engine().stopRequested()) << how;
        EXPECT_EQ(done.count(), 1) << how;
        EXPECT_FALSE(form->isVisible()) << how;
        // Each way of stopping came after the same two steps.
        EXPECT_EQ(form->engine().stepsPresented(), 2) << how;
    }
}

TEST(MainForm, PlayPauseTogglesThePause) {
    Window w({"", "8", "2", "0"});
    w.options.file = writeAnx(w.dir, {"s3"});
    auto form = std::make_unique<reelo::TMainForm>(w.options, w.clock, w.random, w.prompter);
    form->show();
    QApplication::processEvents();
    // Clicking while playing pauses.
    form->tbPlayPause->click();
    EXPECT_TRUE(form->engine().isPaused());
    // Ten paused seconds present nothing new.
    w.clock.advance(10000);
    EXPECT_EQ(form->engine().stepsPresented(), 1);
    QTest::keyClick(form.get(), Qt::Key_Space); // the keyboard does the same
    EXPECT_FALSE(form->engine().isPaused());
    // Resuming plays out the rest: three steps in all.
    w.clock.runUntilIdle();
    EXPECT_EQ(form->engine().stepsPresented(), 3);
}

TEST(MainForm, MissingFontIsShownInPreviewModeOnly) {
    for (const char* mode : {"0", "1"}) {
        Window w({"", "8", "8", mode});
        w.options.file = writeAnx(w.dir, {"TA5"});
        auto form = std::make_unique<reelo::TMainForm>(w.options, w.clock, w.random, w.prompter);
        // An empty font folder, so the frame's font is missing.
        form->engine().setFontFolder(w.dir.path());
        form->show();
        QApplication::processEvents();
        w.clock.runUntilIdle();
        // Mode "0" shows the message; mode "1" stays silent.
        const QStringList shown = w.prompter.messages();
        if (QByteArray(mode) == "0")
            EXPECT_EQ(shown, QStringList{QStringLiteral("CUR0507.PTN file not found")});
        else
            EXPECT_TRUE(shown.isEmpty());
        EXPECT_EQ(form->engine().stepsPresented(), 1) << mode; // the frame went on with A5
    }
}

TEST(MainForm, UnplayableFileClosesTheWindowAtOnce) {
    // The test never writes RUN.TX2.
    Window w({"RUN.TX2", "8", "2", "0"});
    QSignalSpy done(w.form.get(), &reelo::TMainForm::playingFinished);
    w.form->show();
    QApplication::processEvents();
    w.clock.runUntilIdle();
    EXPECT_EQ(done.count(), 1);
    EXPECT_FALSE(w.form->isVisible());
    // The window closes without showing any message.
    EXPECT_TRUE(w.prompter.messages().isEmpty());
}

TEST(MessagePort, Answers1129With999Only) {
    app();
    // The callback's value is what 1129 is answered with.
    reelo::MessagePort port([] { return 999; });
    EXPECT_EQ(port.answer("1129"), QByteArray("999"));
    // Any other message gets "0".
    EXPECT_EQ(port.answer("1128"), QByteArray("0"));
    QTemporaryDir settings;
    // Points SIGNSUITE_WINDIR at an empty temporary folder before listening.
    qputenv("SIGNSUITE_WINDIR", settings.path().toUtf8());
    ASSERT_TRUE(port.listen(QStringLiteral("Reelo")));
    QLocalSocket s;
    // The client asks with a lower-case name while listen used "Reelo"; the connection shows both
    // map to one server.
    s.connectToServer(reelo::MessagePort::serverName(QStringLiteral("reelo")));
    ASSERT_TRUE(s.waitForConnected(1000));
    s.write("1129\n");
    QByteArray reply;
    // Server and client share this thread, so events must be pumped until a full line comes back,
    // for up to 100 tries of 10 ms.
    for (int i = 0; i < 100 && !reply.endsWith('\n'); ++i) {
        QApplication::processEvents();
        s.waitForReadyRead(10);
        reply += s.readAll();
    }
    EXPECT_EQ(reply, QByteArray("999\n"));
}

TEST(Headless, WritesAGifAndReportsNothingToPlay) {
    QTemporaryDir dir;
    PlayerOptions o = reelo::parseArguments(
        {"--gif", dir.filePath("m.gif"), writeAnx(dir, {"A100", "L"}), "8", "2"});
    QString outText, errText;
    QTextStream out(&outText), err(&errText);
    // The temporary folder serves as the font folder; 0 means success.
    EXPECT_EQ(reelo::renderHeadless(o, dir.path(), "M-D-YY!V40", "h:mm!12!AM!V40", out, err), 0)
        << errText.toStdString();
    EXPECT_TRUE(QFile::exists(dir.filePath("m.gif")));
    EXPECT_TRUE(outText.startsWith(QStringLiteral("6 steps")));

    o = reelo::parseArguments({"--frames", dir.filePath("f"), dir.filePath("NONE.ANX"), "8", "2"});
    // A missing input returns 1 and creates no frames folder.
    EXPECT_EQ(reelo::renderHeadless(o, dir.path(), "", "", out, err), 1);
    EXPECT_TRUE(errText.contains(QStringLiteral("NONE.ANX not found")));
    EXPECT_FALSE(QFile::exists(dir.filePath("f")));
}

TEST(Headless, WritesOnlyOnSuccessAndStopsAtTheLimit) {
    QTemporaryDir dir;
    QString outText, errText;
    QTextStream out(&outText), err(&errText);
    // A file that plays nothing leaves neither a GIF nor a temporary file behind, and an
    // older GIF of that name stays as it was.
    QFile old(dir.filePath("m.gif"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    QFile tx2(dir.filePath("RUN.TX2"));
    ASSERT_TRUE(tx2.open(QIODevice::WriteOnly));
    // An empty RUN.TX2.
    tx2.close();
    PlayerOptions o =
        reelo::parseArguments({"--gif", dir.filePath("m.gif"), tx2.fileName(), "8", "2"});
    EXPECT_EQ(reelo::renderHeadless(o, dir.path(), "", "", out, err), 1);
    // Only the old GIF and RUN.TX2 remain: no new output and no temporary file.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), "old");

    // A one-day hold is cut at the limit: one screen, one file, and a word about the cut.
    QFile text(dir.filePath("HOLD.TXT"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    // The content the comment above calls a one-day hold.
    text.write("@@@@@{P,N=01,M=ZOR}\r\n{W}\r\n{K,01000000}\r\n{E}\r\n");
    text.close();
    o = reelo::parseArguments(
        {"--frames", dir.filePath("f"), "--max-seconds", "5", text.fileName(), "8", "2"});
    // Uses the font folder given by SIGNSUITE_BIN_DIR.
    const QString fonts = qEnvironmentVariable("SIGNSUITE_BIN_DIR"); // the shipped PTN fonts
    EXPECT_EQ(reelo::renderHeadless(o, fonts, "", "", out, err), 0) << errText.toStdString();
    EXPECT_TRUE(outText.contains(QStringLiteral("Stopped after 5 s")));
    EXPECT_TRUE(outText.contains(QStringLiteral(", 5000 ms, written")));
    EXPECT_EQ(QDir(dir.filePath("f")).entryList({"*.png"}).size(), 1);
    // No file or folder matching "partial" is left over.
    EXPECT_EQ(QDir(dir.path()).entryList({"*partial*"}, QDir::AllEntries).size(), 0);
    // What is written covers the five seconds and not a step more, in frames and in a GIF.
    QFile manifest(dir.filePath("f/manifest.csv"));
    ASSERT_TRUE(manifest.open(QIODevice::ReadOnly));
    std::int64_t framesMs = 0;
    // Skips the header row and sums the third column of each row.
    for (const QByteArray& line : manifest.readAll().split('\n').mid(1))
        if (!line.isEmpty())
            framesMs += line.split(',').value(2).toLongLong();
    EXPECT_EQ(framesMs, 5000);
    o = reelo::parseArguments(
        {"--gif", dir.filePath("m.gif"), "--max-seconds", "5", text.fileName(), "8", "2"});
    EXPECT_EQ(reelo::renderHeadless(o, fonts, "", "", out, err), 0) << errText.toStdString();
    QImageReader gif(dir.filePath("m.gif"));
    int gifMs = 0;
    // Adds up each GIF frame's delay.
    while (gif.canRead() && !gif.read().isNull())
        gifMs += gif.nextImageDelay();
    EXPECT_EQ(gifMs, 5000);
}

} // namespace
