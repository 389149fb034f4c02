/*
 * Tests startup helpers. answerHelp scans the command line for a help request before anything else
 * runs. On a request it prints the usage to the given stream and returns exit code 0; otherwise it
 * prints nothing and returns no value. setDesktopIdentity gives each program its desktop file name
 * and window icon.
 */
#include "common/ui/startup.h"

#include <QFile>
#include <QGuiApplication>
#include <QIcon>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/ui/uitestapp.h"

namespace {

// What answerHelp prints, and its answer.
std::pair<std::string, std::optional<int>> help(std::vector<const char*> args) {
    // argv is built as main receives it, ending in a null. const_cast is needed because answerHelp
    // takes char**.
    std::vector<char*> argv;
    for (const char* a : args)
        argv.push_back(const_cast<char*>(a));
    argv.push_back(nullptr);
    // A temporary file captures what answerHelp prints, and it is read back from the start.
    std::FILE* out = std::tmpfile();
    const std::optional<int> rc = ui::answerHelp(int(args.size()), argv.data(), "Usage: x\n", out);
    std::rewind(out);
    // 64 bytes hold the short usage; longer output would be cut here.
    char printed[64];
    const std::size_t n = std::fread(printed, 1, sizeof printed, out);
    std::fclose(out);
    return {std::string(printed, n), rc};
}

} // namespace

TEST(Startup, HelpIsAnsweredBeforeAnythingElse) {
    for (const auto& args : {std::vector<const char*>{"prog", "--help"},
                             std::vector<const char*>{"prog", "FILE.ANX", "-h"}}) {
        const auto [printed, rc] = help(args);
        EXPECT_EQ(rc, 0);
        EXPECT_EQ(printed, "Usage: x\n");
    }
    // A file to open, or "--help" after "--", is no request for help.
    for (const auto& args :
         {std::vector<const char*>{"prog"}, std::vector<const char*>{"prog", "NEWS.ANX"},
          std::vector<const char*>{"prog", "--", "--help"}}) {
        const auto [printed, rc] = help(args);
        EXPECT_FALSE(rc.has_value());
        EXPECT_EQ(printed, "");
    }
}

TEST(Startup, EveryProgramHasItsDesktopIdentity) {
    ensureApp();
    for (const char* program :
         {"gatex", "trans", "mendo", "framix", "reelo", "linex", "tallo", "cuedeck", "pixlet"}) {
        ui::setDesktopIdentity(QString::fromLatin1(program));
        // For "gatex" the id is "signsuite-gatex", and the icon resource is
        // ":/signsuite/desktop/signsuite-gatex.svg".
        const QString id = QStringLiteral("signsuite-") + QLatin1String(program);
        EXPECT_EQ(QGuiApplication::desktopFileName(), id);
        // The icon of the program's menu entry, drawn from the suite's resources.
        EXPECT_FALSE(QApplication::windowIcon().pixmap(32, 32).isNull()) << program;
        EXPECT_TRUE(QFile::exists(QStringLiteral(":/signsuite/desktop/%1.svg").arg(id)));
    }
}
