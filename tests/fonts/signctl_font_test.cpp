// "signctl font render" draws any shipped font into a PNG a person can look at.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

namespace {

// Returns signctl's exit code. It returns -1 when the process runs past 60 seconds or ends by
// crashing, so neither a hang nor a crash can look like a normal exit.
int runSignctl(const QStringList& args) {
    QProcess p;
    // The program is found in the folder named by SIGNSUITE_BIN_DIR. The same variable decides
    // below whether the test runs at all.
    p.start(qEnvironmentVariable("SIGNSUITE_BIN_DIR") + "/signctl", args);
    if (!p.waitForFinished(60000))
        return -1;
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

} // namespace

// Renders three fonts: one by file name, one given by number in the wide style at scale 2, and one
// proportional font. A font name that does not exist must exit with 1 and write no picture.
TEST(SignctlFont, RendersPtnAndVorFonts) {
    if (!QFileInfo::exists(qEnvironmentVariable("SIGNSUITE_BIN_DIR") + "/signctl"))
        GTEST_SKIP() << "signctl is not built";
    QTemporaryDir dir;
    const QString ptn = dir.filePath("ptn.png");
    ASSERT_EQ(runSignctl({"font", "render", "XMI0816.PTN", "AB", ptn, "--scale", "1"}), 0);
    QImage image(ptn);
    EXPECT_EQ(image.height(), 16);
    // The width is checked only from below. The exact spacing between the characters is the
    // renderer's choice.
    EXPECT_GE(image.width(), 16);

    const QString wide = dir.filePath("wide.png");
    ASSERT_EQ(runSignctl({"font", "render", "2", "AB", wide, "--scale", "2", "--style", "wide"}),
              0);
    // At scale 2 the two characters together must be at least 64 columns wide.
    EXPECT_GE(QImage(wide).width(), 2 * 32);

    const QString vor = dir.filePath("vor.png");
    ASSERT_EQ(runSignctl({"font", "render", "PROP13.FNT", "Hi", vor, "--scale", "1"}), 0);
    EXPECT_EQ(QImage(vor).height(), 13);

    EXPECT_EQ(runSignctl({"font", "render", "NOSUCH.PTN", "x", dir.filePath("x.png")}), 1);
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("x.png")));
}
