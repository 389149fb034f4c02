/*
 * Runs editor scripts through pixlet::runScript and checks the exit code, the error text, and the
 * pictures and settings files a run leaves behind. The last test starts the built pixlet program
 * and feeds it a script on standard input. Each test gets fresh temporary settings, work and
 * program folders from the fixture. Scripts name their output files under $D, which run replaces
 * with that folder.
 */
#include "common/settings/framixini.h"
#include "pixlet/core/palette.h"
#include "pixlet/core/script.h"
#include "pixlettest.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QProcess>

namespace {

struct ScriptFixture : ::testing::Test {
    pixlettest::Folders folders;
    QString errors;

    // Returns 0 when every line ran and 1 on the first failing line, whose message, prefixed with
    // "line N: ", lands in errors; clearing errors first means each check sees only the latest
    // run.
    int run(QString script) {
        script.replace("$D", folders.path(""));
        QTextStream in(&script);
        errors.clear();
        QTextStream err(&errors);
        return pixlet::runScript(in, err, folders.win("Framix.INI"),
                                 qEnvironmentVariable("SIGNSUITE_BIN_DIR") + "/ColorDef.INI",
                                 folders.prog(""));
    }
    QImage image(const QString& name) { return QImage(folders.path(name)); }
};

TEST_F(ScriptFixture, CutLeavesAnExactHoleAndNoOutline) {
    ASSERT_EQ(run("fg #FFFFFF\nbg #FFFFFF\nstyle fill\ntool rect\ndown 0 0\nup 40 40\n"
                  "tool marquee\ndown 10 10\nup 20 15\ncut\nsavecanvas $D/f.bmp\n"),
              0)
        << errors.toStdString();
    const QImage f = image("f.bmp");
    ASSERT_EQ(f.size(), QSize(625, 415));
    for (int y = 0; y < 45; ++y)
        for (int x = 0; x < 45; ++x) {
            // The fill covers (0, 0)-(39, 39) because the release point is left out; the marquee
            // from (10, 10) to (20, 15) cuts only its interior, x 11 to 18 and y 11 to 13, and its
            // dotted outline leaves no black behind.
            const bool white = x < 40 && y < 40 && !(x >= 11 && x <= 18 && y >= 11 && y <= 13);
            ASSERT_EQ(f.pixel(x, y), white ? 0xFFFFFFFFu : 0xFF000000u) << x << "," << y;
        }
    // Framix.INI is not written by drawing.
    EXPECT_FALSE(QFile::exists(folders.win("Framix.INI")));
}

TEST_F(ScriptFixture, SignFrameSavesNumberedFiles) {
    ASSERT_TRUE(pixlettest::writeFile(folders.win("Framix.INI"),
                                      "[System]\r\nSign Width=128\r\nSign Height=32\r\n"));
    // With no name, save proposes the next number after the last saved file, so sign9.bmp is
    // followed by sign10.bmp; both take the 128 x 32 sign size from Framix.INI.
    ASSERT_EQ(run("tool pencil\nclick 127 31\ntool signframe\nsave $D/sign9.bmp\nsave\n"), 0)
        << errors.toStdString();
    for (const char* name : {"sign9.bmp", "sign10.bmp"}) {
        const QImage saved = image(name);
        EXPECT_EQ(saved.size(), QSize(128, 32)) << name;
        EXPECT_EQ(saved.pixel(127, 31), qRgb(224, 224, 192));
    }
    EXPECT_EQ(run("tool signframe\nsave $D/picture.bmp\nsave\n"), 1);
    EXPECT_TRUE(errors.startsWith("line 3: ")) << errors.toStdString();
}

TEST_F(ScriptFixture, PaletteSlotsAndKindsAreStored) {
    ASSERT_EQ(run("slot 3 #646464\npalette save\n"), 0) << errors.toStdString();
    QByteArray ini = pixlettest::readFile(folders.win("Framix.INI"));
    EXPECT_TRUE(ini.contains("Color 3=109"));
    ASSERT_EQ(run("kind 3\nslot 1 #FF80FF\npalette save\n"), 0) << errors.toStdString();
    ini = pixlettest::readFile(folders.win("Framix.INI"));
    EXPECT_TRUE(ini.contains("Color 1=248"));
    EXPECT_TRUE(ini.contains("Kind=3"));
    EXPECT_TRUE(ini.contains("Color 16=255"));
    EXPECT_EQ(run("kind 0\nslot 1 #FF0000\n"), 1);
    EXPECT_TRUE(errors.startsWith("line 2: ")) << errors.toStdString();
}

TEST_F(ScriptFixture, TextZoomUndoAndOpen) {
    ASSERT_TRUE(pixlettest::writeFile(folders.prog("SMALL.FNT"), pixlettest::smallVor()));
    // Backspace removes the second A and the click at (300, 300) commits the text; with stroke 2
    // the 5-wide glyph lights columns 10 to 15 of its top row, while column 17 stays black.
    ASSERT_EQ(run("tool text\nfont SMALL.FNT\nstroke 2\nclick 10 10\ntype AA\nkey backspace\n"
                  "click 300 300\n"
                  "tool zoom\nclick 40 40\ntool pencil\nclick 5 5\n"
                  "savecanvas $D/t.bmp\nundo\nsavecanvas $D/u.bmp\n"),
              0)
        << errors.toStdString();
    const QImage t = image("t.bmp");
    EXPECT_EQ(t.pixel(10, 10), qRgb(224, 224, 192));
    EXPECT_EQ(t.pixel(15, 10), qRgb(224, 224, 192)); // the stroke's second column
    EXPECT_EQ(t.pixel(17, 10), qRgb(0, 0, 0));
    EXPECT_EQ(t.pixel(9, 19), qRgb(224, 224, 192)); // zoomed pencil at region (9, 19)
    // Undo takes back only the zoomed pencil dot, the last press.
    EXPECT_EQ(image("u.bmp").pixel(9, 19), qRgb(0, 0, 0));

    // A picture that is not a bitmap leaves the canvas and reports the reader's text.
    ASSERT_TRUE(pixlettest::writeFile(folders.path("bad.bmp"), "BMnot really"));
    EXPECT_EQ(run("open $D/bad.bmp\n"), 1);
    EXPECT_TRUE(errors.contains("bad.bmp")) << errors.toStdString();
    EXPECT_EQ(run("tool line\nbogus\n"), 1);
    EXPECT_EQ(errors, "line 2: unknown command \"bogus\"\n");
    EXPECT_EQ(run("pen x\n"), 1);
    EXPECT_EQ(errors, "line 1: 'x' is not a valid integer value\n");
}

// The program itself, from standard input, with an empty settings folder.
TEST_F(ScriptFixture, ProgramRunsAScriptFromStandardInput) {
    QFile::copy(qEnvironmentVariable("SIGNSUITE_SOURCE_DIR") + "/tests/anx/data/halves.jpg",
                folders.path("photo.jpg"));
    QProcess p;
    p.setWorkingDirectory(folders.path(""));
    p.start(qEnvironmentVariable("SIGNSUITE_BIN_DIR") + "/pixlet", {"--script", "-"});
    ASSERT_TRUE(p.waitForStarted());
    p.write("tool line\nclick 25 5\nopen photo.jpg\ndown 300 300\nup 300 300\n"
            "savecanvas one.bmp\n");
    // Closing the write channel ends the program's input so the script can finish; without it the
    // wait would run to its timeout.
    p.closeWriteChannel();
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    const QImage one = image("one.bmp");
    ASSERT_EQ(one.size(), QSize(625, 415));
    EXPECT_EQ(one.pixel(25, 5), qRgb(224, 224, 192));
    // The photo floated at the top-left corner and was set down by the press.
    EXPECT_EQ(qRed(one.pixel(2, 2)), qRed(QImage(folders.path("photo.BMP")).pixel(2, 2)));
    // Opening the JPEG writes a bitmap copy beside it; byte 28 of a BMP header holds the bits per
    // pixel.
    EXPECT_EQ(pixlettest::readFile(folders.path("photo.BMP"))[28], char(24));
    EXPECT_FALSE(QFile::exists(folders.win("Framix.INI")));
}

} // namespace
