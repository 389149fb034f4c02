// The real program: first-run settings and the single instance.
#include "common/settings/transini.h"

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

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
    QProcess first;
    first.setProcessEnvironment(envFor(tmp));
    first.start(transProgram(), {});
    ASSERT_TRUE(first.waitForStarted(30000));
    // The second start ends by itself once the first listens; retry until it does.
    int code = -1;
    for (int attempt = 0; attempt < 60 && code != 0; ++attempt) {
        QProcess second;
        second.setProcessEnvironment(envFor(tmp));
        second.start(transProgram(), {});
        if (!second.waitForFinished(2000)) {
            second.kill();
            second.waitForFinished();
            continue;
        }
        code = second.exitCode();
    }
    EXPECT_EQ(code, 0);
    EXPECT_EQ(first.state(), QProcess::Running);
    first.kill();
    first.waitForFinished();
}

} // namespace
