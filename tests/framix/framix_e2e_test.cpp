// The framix program itself: the headless script from standard input, as operators and
// scripts run it.
#include "common/anx/anx.h"
#include "videofixture.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct ScriptResult {
    int code;
    QString out, err;
};

// Runs the framix program from SIGNSUITE_BIN_DIR with "--script -", so the script is read from
// standard input. The settings and work folders point below the temporary dir, and the current
// folder is that dir, so relative names such as L.ANX land there. The test waits up to a minute
// for the process to finish.
ScriptResult framixScript(const QTemporaryDir& dir, const QByteArray& script) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("SIGNSUITE_WINDIR", dir.filePath("win"));
    env.insert("SIGNSUITE_WORKDIR", dir.filePath("work"));
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(dir.path());
    p.start(qEnvironmentVariable("SIGNSUITE_BIN_DIR") + "/framix", {"--script", "-"});
    p.write(script);
    // Closing the pipe gives the script reader its end of input.
    p.closeWriteChannel();
    EXPECT_TRUE(p.waitForFinished(60000));
    return {p.exitCode(), QString::fromLocal8Bit(p.readAllStandardOutput()),
            QString::fromLocal8Bit(p.readAllStandardError())};
}

} // namespace

// The script's exit code is 0 for success, 1 for a refused command and 2 for an unknown one, as
// the checks below expect.
TEST(FramixProgram, ScriptFromStandardInput) {
    QTemporaryDir dir;
    // Sets the sign size, adds five blank frames, sets a go-to from frame 2 with loop 3, then
    // saves; eight lines in all.
    const QByteArray loop =
        "sign 128 32\nblank\nblank\nblank\nblank\nblank\ngoto 2 3\nsave L.ANX\n";
    ScriptResult r = framixScript(dir, loop);
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(QFileInfo(dir.filePath("L.ANX")).size(), 479);
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("win/Framix.INI"))); // read, never written

    // Appends script lines nine to eleven. The goto on the eleventh line is refused, so the run
    // exits with 1 and the error stream names that line.
    r = framixScript(dir, loop + "blank\nblank\ngoto 1 2\n");
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains("line 11: Invalid target frame or intersected loop!!"));

    r = framixScript(dir, "sign 160 48\nblank\npreview\n");
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    // Preview writes RUN.ANX into the work folder and prints the player command: the file, the
    // sign's width and height, and 0.
    EXPECT_EQ(r.out.trimmed(), "Reelo.EXE RUN.ANX 160 48 0");
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("work/RUN.ANX")));

    // An unknown command gives exit code 2, not the 1 of a refused command.
    EXPECT_EQ(framixScript(dir, "no such command\n").code, 2);
}

TEST(FramixProgram, UndoRedoAndAQuietVideoImport) {
    QTemporaryDir dir;
    // Two undos take back the text and then the blank frame; one redo restores only the blank
    // frame. The saved file therefore holds one frame with no texts.
    ScriptResult r =
        framixScript(dir, "sign 64 16\nblank\ntext 0 0 A\nundo\nundo\nredo\nsave U.ANX\n");
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    anx::Message m;
    ASSERT_TRUE(anx::loadAnx(dir.filePath("U.ANX"), m).ok());
    ASSERT_EQ(m.frames.size(), 1);
    EXPECT_TRUE(m.frames[0].texts.isEmpty());
    // Undo with nothing to undo is a refused command.
    EXPECT_EQ(framixScript(dir, "sign 64 16\nundo\n").code, 1);

    // A Motion JPEG video: FFmpeg's own warnings stay out of the error stream.
    QString error;
    // Four 64x48 frames, each a solid green that rises by 60 per frame.
    ASSERT_TRUE(framixtest::writeTestVideo(
        dir.filePath("CLIP.AVI"), 4, {64, 48}, [](int i) { return QColor(0, i * 60, 0); }, &error,
        framixtest::VideoCodec::Mjpeg))
        << error.toStdString();
    r = framixScript(dir, "sign 64 16\ninsert CLIP.AVI yes\nsave V.ANX\n");
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    // FFmpeg's lines read "[swscaler @ 0x55d...] deprecated pixel format used, ...".
    EXPECT_FALSE(r.err.contains(" @ 0x")) << r.err.toStdString();
    EXPECT_FALSE(r.err.contains("deprecated")) << r.err.toStdString();
    ASSERT_TRUE(anx::loadAnx(dir.filePath("V.ANX"), m).ok());
    // Each video frame becomes one message frame.
    EXPECT_EQ(m.frames.size(), 4);
}
