// The real program: first-run settings and the single instance.
#include "common/platform/instance.h"
#include "common/settings/transini.h"

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>

namespace {

QString transProgram() {
    return qEnvironmentVariable("SIGNSUITE_BIN_DIR") + "/trans";
}

QProcessEnvironment envFor(const QTemporaryDir& tmp) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("SIGNSUITE_WINDIR", tmp.path());
    env.insert("QT_QPA_PLATFORM", "offscreen");
    return env;
}

TEST(TransProgram, SeedsFirstRunSettingsAndKeepsExistingOnes) {
    QTemporaryDir tmp;
    QProcess p;
    p.setProcessEnvironment(envFor(tmp));
    p.start(transProgram(), {"--seed-settings"});
    ASSERT_TRUE(p.waitForFinished(30000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    settings::TransIni ini(QDir(tmp.path()).filePath("TRANS.INI"));
    ASSERT_TRUE(ini.exists());
    EXPECT_EQ(ini.locationNamesAtStart(), QStringList{"Virtual sign"});
    EXPECT_EQ(ini.file().readInt("System", "Communication Kind", 0), 1);

    ASSERT_EQ(ini.file().writeInt("System", "Communication Kind", 0), settings::WriteStatus::Ok);
    p.start(transProgram(), {"--seed-settings"});
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 0);
    EXPECT_EQ(ini.file().readInt("System", "Communication Kind", 1), 0);
}

TEST(TransProgram, ASecondStartHandsOverAndEnds) {
    QTemporaryDir tmp;
    // The instance channel is named from the settings folder: look where the programs look.
    qputenv("SIGNSUITE_WINDIR", tmp.path().toLocal8Bit());
    QProcess first;
    first.setProcessEnvironment(envFor(tmp));
    first.start(transProgram(), {});
    ASSERT_TRUE(first.waitForStarted(30000));
    // Only once the first copy owns the title is a second start a second start; before
    // that it would rightly become the first.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    bool listening = false;
    while (!listening && first.state() == QProcess::Running &&
           std::chrono::steady_clock::now() < deadline) {
        listening = platform::isInstanceRunning(QStringLiteral("TRANS"));
        if (!listening)
            first.waitForFinished(50); // paces the polling; ends early if the program dies
    }
    ASSERT_TRUE(listening) << first.readAllStandardError().toStdString();

    QProcess second;
    second.setProcessEnvironment(envFor(tmp));
    second.start(transProgram(), {});
    ASSERT_TRUE(second.waitForFinished(30000));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(first.state(), QProcess::Running);
    first.kill();
    first.waitForFinished();
    qunsetenv("SIGNSUITE_WINDIR");
}

} // namespace
