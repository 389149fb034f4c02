/*
 * Tests shared widget helpers: suite icons on glyph buttons, the Tools menu and its function keys,
 * bringing a window to the front directly or on activation by another instance, status texts
 * followed by a wait on a virtual clock, and the text viewer that shows a file when the desktop
 * opener fails. The UiTest fixture makes the application and gives each test its own temporary
 * SIGNSUITE_WINDIR.
 */
#include "common/platform/clock.h"
#include "common/platform/instance.h"
#include "common/ui/dialogparts.h"
#include "common/ui/prompter.h"
#include "common/ui/statuswait.h"
#include "common/ui/textviewer.h"
#include "common/ui/toolsmenu.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

#include "tests/ui/uitestapp.h"

using namespace ui;

namespace {

class UiTest : public ::testing::Test {
protected:
    void SetUp() override {
        ensureApp();
        // The variable is unset in TearDown, so no later test in the binary sees this test's
        // folder.
        qputenv("SIGNSUITE_WINDIR", m_dir.path().toUtf8());
    }
    void TearDown() override { qunsetenv("SIGNSUITE_WINDIR"); }
    QTemporaryDir m_dir;
};

} // namespace

TEST_F(UiTest, RemotePaneButtonsCarryTheSuitesOwnIcons) {
    for (const char* name : {"Delete", "Get", "Dimming", "Send", "Dir"}) {
        // The lower-cased name selects the icon, so "Delete" becomes "delete".
        const QIcon own = suiteIcon(QString::fromLatin1(name).toLower());
        ASSERT_FALSE(own.isNull()) << name; // drawn from the suite's SVG
        std::unique_ptr<QToolButton> b(glyphButton(QString::fromLatin1(name), "hint", "edit-delete",
                                                   int(QStyle::SP_TrashIcon)));
        // QIcon has no equality, so the two icons are compared as pixel images. The suite's icon
        // wins over the theme name and the standard pixmap that are also given.
        EXPECT_EQ(b->icon().pixmap(20, 20).toImage(), own.pixmap(20, 20).toImage()) << name;
    }
    // An unknown name gives a null icon.
    EXPECT_TRUE(suiteIcon("no-such-icon").isNull());
}

TEST_F(UiTest, ToolsMenuEntriesShortcutsAndMessages) {
    // disabled is the index of the owner's own entry, or -1 when no entry is disabled. boxCaption
    // is the caption of the not-found message.
    struct Case {
        toolswitch::Program owner;
        const char* caption;
        int disabled;
        const char* boxCaption;
    } cases[] = {
        {toolswitch::Program::Framix, "&Tools", 1, "Warning"},
        {toolswitch::Program::Trans, "&Tools", 6, "Warning..."},
        {toolswitch::Program::Gatex, "Tools", -1, "Warning..."},
    };
    for (const Case& c : cases) {
        QMainWindow window;
        ScriptedPrompter prompter;
        // The lambda counts each read of the Graphics Editor path and names a program that does
        // not exist, so starting it fails with a message.
        int pathReads = 0;
        QMenu* menu = buildToolsMenu(
            &window, c.owner, prompter,
            [&] {
                ++pathReads;
                return QStringLiteral("Nopixlet.exe");
            },
            m_dir.path());
        EXPECT_EQ(menu->title(), c.caption);
        const QList<QAction*> actions = menu->actions();
        ASSERT_EQ(actions.size(), 7);
        for (int i = 0; i < 7; ++i) {
            // Entries 0 to 6 carry F1 to F7.
            EXPECT_EQ(actions[i]->shortcut(), QKeySequence(QStringLiteral("F%1").arg(i + 1)));
            EXPECT_EQ(actions[i]->isEnabled(), i != c.disabled);
        }
        EXPECT_EQ(actions[0]->text(), "Graphics Editor");
        EXPECT_EQ(actions[6]->text(), "Sign Communication");

        // F1 asks for the Graphics Editor path at the moment of use.
        actions[0]->trigger();
        // A single read after a single trigger shows that building the menu never reads the path.
        EXPECT_EQ(pathReads, 1);
        ASSERT_EQ(prompter.asked().size(), 1);
        EXPECT_EQ(prompter.last().caption, c.boxCaption);
        EXPECT_EQ(prompter.last().text, "The specified file was not found.");
        EXPECT_EQ(prompter.last().buttons, Button::Ok);
    }
}

TEST_F(UiTest, FunctionKeysChooseTools) {
    QMainWindow window;
    ScriptedPrompter prompter;
    window.menuBar()->addMenu(buildToolsMenu(
        &window, toolswitch::Program::Cuedeck, prompter,
        [] { return QStringLiteral("Nopixlet.exe"); }, m_dir.path()));
    window.show();
    window.activateWindow();
    // Key presses reach the menu's shortcuts only once the window is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QTest::keyClick(&window, Qt::Key_F5); // the caller's own entry: disabled
    EXPECT_TRUE(prompter.asked().isEmpty());
    QTest::keyClick(&window, Qt::Key_F1);
    ASSERT_EQ(prompter.asked().size(), 1);
    EXPECT_EQ(prompter.last().text, "The specified file was not found.");
}

TEST_F(UiTest, ActivationRestoresAMinimisedWindow) {
    QWidget window;
    window.showMinimized();
    ASSERT_TRUE(window.isMinimized());
    bringToFront(&window);
    EXPECT_FALSE(window.isMinimized());
    EXPECT_TRUE(window.isVisible());

    window.showMinimized();
    // The channel listens as "Framix"; activating it as "FRAMIX" still reaches it.
    platform::InstanceChannel channel;
    ASSERT_TRUE(channel.listen("Framix"));
    bringToFrontOnActivation(channel, &window);
    ASSERT_TRUE(platform::activateRunningInstance("FRAMIX"));
    // Up to 100 waits of 100 ms each give the activation about ten seconds to arrive.
    for (int i = 0; i < 100 && window.isMinimized(); ++i)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    EXPECT_FALSE(window.isMinimized());
}

// Nothing runs until the virtual clock advances. At 250 ms the bar's callback adds 10; at 500 ms
// the label's callback adds 1, giving 11.
TEST_F(UiTest, StatusThenWaitRunsOnTheClock) {
    platform::VirtualClock clock;
    QLabel label;
    QStatusBar bar;
    int done = 0;
    showStatusThen(clock, &label, " Trans OK ", 500, [&] { ++done; });
    showStatusThen(clock, &bar, "Sending", 250, [&] { done += 10; });
    EXPECT_EQ(label.text(), " Trans OK ");
    EXPECT_EQ(bar.currentMessage(), "Sending");
    clock.advance(249);
    EXPECT_EQ(done, 0);
    clock.advance(1);
    EXPECT_EQ(done, 10);
    clock.advance(250);
    EXPECT_EQ(done, 11);

    // The window went away during the wait: nothing runs.
    auto* gone = new QLabel;
    showStatusThen(clock, gone, "x", 100, [&] { done = -1; });
    // The label is deleted before its wait ends, so its callback is dropped.
    delete gone;
    clock.advance(100);
    EXPECT_EQ(done, 11);

    // A cancelled wait does not continue.
    const platform::TimerId id = showStatusThen(
        clock, [](const QString&) {}, "y", 100, [&] { done = -2; });
    clock.cancel(id);
    clock.runUntilIdle();
    EXPECT_EQ(done, 11);
}

TEST_F(UiTest, TextViewerStandsInWhenTheDesktopCannotShowAFile) {
    const QString path = m_dir.filePath("DIR.TMP");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The file holds a Latin-1 é, CR LF and a NUL byte. The viewer shows é, turns CR LF into "\n"
    // and turns the NUL into a space.
    f.write(QByteArray("Caf\xe9\r\n", 6) + QByteArray("a\0b", 3));
    f.close();
    // An opener as the desktop's fails when it finds no program for the file.
    QDir(m_dir.path()).mkpath("bin");
    const QString noTerminal = m_dir.filePath("bin/xdg-open");
    QFile script(noTerminal);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // The script fails as an opener does when no terminal program is found, and exits with code 3.
    script.write("#!/bin/sh\necho 'x-terminal-emulator: not found' >&2\nexit 3\n");
    script.close();
    // Owner read and execute permissions make the script runnable.
    script.setPermissions(QFile::ReadOwner | QFile::ExeOwner);

    struct Case {
        QString opener;
        bool viewer;
        QString note;
    };
    // "true" succeeds, so no viewer appears. The other openers fail, either with an exit code or
    // by not starting at all. For the last one only the start of the note is compared.
    const Case cases[] = {
        {"true", false, ""},
        {noTerminal, true,
         "The desktop did not show the file (" + noTerminal +
             " ended with exit code 3: no program to show the file was found). It is shown here "
             "instead."},
        {"false", true,
         "The desktop did not show the file (false ended with exit code 1). It is shown here "
         "instead."},
        {m_dir.filePath("no-such-opener"), true, "The desktop's viewer could not be started ("},
    };
    for (const Case& c : cases) {
        bool heard = false;
        TextViewer* viewer = nullptr;
        openWithDesktop(path, nullptr, c.opener, [&](TextViewer* v) {
            heard = true;
            viewer = v;
        });
        // The callback may come late because the opener runs as a separate process; the wait is up
        // to 20 seconds.
        ASSERT_TRUE(QTest::qWaitFor([&] { return heard; }, 20000)) << c.opener.toStdString();
        ASSERT_EQ(viewer != nullptr, c.viewer) << c.opener.toStdString();
        if (!viewer)
            continue;
        EXPECT_TRUE(viewer->isVisible());
        EXPECT_EQ(viewer->windowTitle(), "DIR.TMP");
        EXPECT_EQ(viewer->text(), QString::fromUtf8("Caf\u00e9\na b"));
        EXPECT_TRUE(viewer->note().startsWith(c.note)) << viewer->note().toStdString();
        viewer->close(); // deletes itself
    }

    TextViewer missing;
    // A missing file makes openFile return false, and the viewer's text then starts with "Cannot
    // open".
    EXPECT_FALSE(missing.openFile(m_dir.filePath("none.txt")));
    EXPECT_TRUE(missing.text().startsWith("Cannot open"));
}
