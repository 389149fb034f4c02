/*
 * Drives the launcher's main window and its setup dialog against settings files kept in a
 * temporary folder. Each test makes the folders win, prog and work and puts their paths in
 * environment variables before any form is built, so the form reads and writes its INI files in
 * win and runs programs from prog. createForm hands the form a scripted prompter and a Browse
 * callback, so message boxes, modal dialogs and the file chooser are answered from queues the test
 * fills. The checks read button positions, the dialog's controls and the INI files afterwards; an
 * empty win folder is how a test shows that nothing was written.
 */
#include "common/settings/framixini.h"
#include "common/settings/inifile.h"
#include "common/settings/transini.h"
#include "common/ui/prompter.h"
#include "gatex/tmainform.h"
#include "gatex/tsetupform.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "tests/ui/windowfitcheck.h"

#include "tests/ui/realdialog.h"

namespace {

using ui::ScriptedPrompter;

// argc and argv are static because QApplication keeps references to them for its whole life. The
// instance check means every test after the first reuses the same application object.
void ensureApp() {
    static int argc = 1;
    static char name[] = "gatex_test";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance())
        new QApplication(argc, argv);
}

class LauncherTest : public ::testing::Test {
protected:
    // The folders exist before their paths go into the environment, and both happen before
    // createForm, so the form built in the test body already sees them.
    void SetUp() override {
        ensureApp();
        ASSERT_TRUE(m_tmp.isValid());
        for (const char* d : {"win", "prog", "work"})
            QDir(m_tmp.path()).mkpath(QString::fromLatin1(d));
        // Every test gets fresh paths, because each fixture makes its own temporary directory.
        qputenv("SIGNSUITE_WINDIR", path("win").toUtf8());
        qputenv("SIGNSUITE_PROGDIR", path("prog").toUtf8());
        qputenv("SIGNSUITE_WORKDIR", path("work").toUtf8());
    }
    // The form goes first, while its folders still exist (m_tmp is destroyed only after TearDown).
    // The variables are then cleared so no later test inherits them.
    void TearDown() override {
        m_form.reset();
        qunsetenv("SIGNSUITE_WINDIR");
        qunsetenv("SIGNSUITE_PROGDIR");
        qunsetenv("SIGNSUITE_WORKDIR");
    }

    QString path(const QString& rel) const { return QDir(m_tmp.path()).filePath(rel); }
    // Only plain files in win are listed, so an empty list means neither TRANS.INI nor Framix.INI
    // was created.
    QStringList settingsFiles() const {
        return QDir(path("win")).entryList(QDir::Files | QDir::NoDotAndDotDot);
    }

    // A second call replaces m_form, and the unique_ptr destroys the earlier form.
    TMainForm& createForm() {
        GatexEnv env;
        env.prompter = &m_prompter;
        env.programFolder = path("prog");
        // Records the folder the chooser would open on, then hands out the next queued answer. An
        // empty queue gives an empty string, which the form treats as a cancelled Browse.
        env.chooseProgram = [this](QWidget*, const QString& folder) {
            m_browsedFrom << folder;
            return m_browseAnswers.isEmpty() ? QString() : m_browseAnswers.takeFirst();
        };
        // The form is shown because buttonTops uses isVisibleTo, and key clicks need a shown
        // window.
        m_form = std::make_unique<TMainForm>(env);
        m_form->show();
        return *m_form;
    }

    // Which buttons show, and the tops of those that do (-1 for hidden ones).
    std::vector<int> buttonTops() const {
        std::vector<int> out;
        // With the default button height the shown buttons sit 52 pixels apart from a first top of
        // 19: 19, 71, 123 and so on.
        for (QPushButton* b : m_form->programButtons())
            out.push_back(b->isVisibleTo(m_form.get()) ? b->y() : -1);
        return out;
    }

    QTemporaryDir m_tmp;
    ScriptedPrompter m_prompter;
    // Answers are taken from the front, one per Browse click.
    QStringList m_browseAnswers; // what the Browse dialog answers, in turn
    QStringList m_browsedFrom;   // the folders it opened on
    std::unique_ptr<TMainForm> m_form;
};

// With no INI files the defaults show four buttons: Graphics, Message, Sequence and the last one.
// All seven tool actions stay enabled.
TEST_F(LauncherTest, FirstStartShowsTheDefaultsAndWritesNothing) {
    TMainForm& f = createForm();
    EXPECT_EQ(f.windowTitle(), "Sign Suite");
    EXPECT_EQ(buttonTops(), (std::vector<int>{19, 71, -1, -1, 123, -1, 175}));
    EXPECT_EQ(f.programButtons()[6]->text(), "Sign Communication");
    EXPECT_EQ(f.setupForm()->programLocation(), "Pixlet.exe");
    EXPECT_EQ(f.lbVersion->text(), "Version 4.3");
    const QList<QAction*> tools = f.toolActions();
    ASSERT_EQ(tools.size(), 7);
    for (QAction* a : tools)
        EXPECT_TRUE(a->isEnabled()) << a->text().toStdString();
    EXPECT_EQ(f.Setup->shortcut(), QKeySequence("Ctrl+P"));
    // Building the form and showing About must read settings only; win stays empty before and
    // after.
    EXPECT_TRUE(settingsFiles().isEmpty());

    f.AboutClick();
    EXPECT_EQ(m_prompter.last().caption, "About Sign Suite");
    EXPECT_EQ(m_prompter.last().text, "Sign Suite\nVersion 4.3");
    EXPECT_TRUE(settingsFiles().isEmpty());
}

// All six flags on gives the tallest window, seven buttons, so that is the case checked against
// the screen.
TEST_F(LauncherTest, MainWindowFitsTheScreen) {
    settings::TransIni ini(path("win/TRANS.INI"));
    ASSERT_EQ(ini.setMainMenuFlags({true, true, true, true, true, true}),
              settings::WriteStatus::Ok);
    TMainForm& f = createForm();
    EXPECT_TRUE(fitsTheScreen(&f));
}

// Each form reads TRANS.INI when it is built, so the form is reset before every change to the
// file. The last button is shown in all three cases. With none selected only that button shows,
// three fewer than the default four, so the height drops by 3 × 52 = 156. With all selected seven
// show, so it grows by 156.
TEST_F(LauncherTest, StoredSelectionDecidesTheButtonsAndTheHeight) {
    createForm();
    const int defaultHeight = m_form->height();
    m_form.reset();

    settings::TransIni ini(path("win/TRANS.INI"));
    settings::MainMenuFlags none{false, false, false, false, false, false};
    ASSERT_EQ(ini.setMainMenuFlags(none), settings::WriteStatus::Ok);
    createForm();
    EXPECT_EQ(buttonTops(), (std::vector<int>{-1, -1, -1, -1, -1, -1, 19}));
    EXPECT_EQ(m_form->height(), defaultHeight - 3 * 52);
    m_form.reset();

    ASSERT_EQ(ini.setMainMenuFlags({true, true, true, true, true, true}),
              settings::WriteStatus::Ok);
    // The stored editor path replaces the default in the dialog's program box.
    ASSERT_EQ(ini.setGraphicsEditorPath("/opt/paint/bin/painter"), settings::WriteStatus::Ok);
    createForm();
    EXPECT_EQ(buttonTops(), (std::vector<int>{19, 71, 123, 175, 227, 279, 331}));
    EXPECT_EQ(m_form->height(), defaultHeight + 3 * 52);
    EXPECT_EQ(m_form->setupForm()->programLocation(), "/opt/paint/bin/painter");
}

// The callback runs while the setup dialog is modal. It reads the proposed sign size (128 × 48,
// since there is no Framix.INI), unchecks Graphics, checks Multi-line and presses OK.
TEST_F(LauncherTest, SetupOkWritesBothFilesThenRearranges) {
    TMainForm& f = createForm();
    int proposedWidth = 0, proposedHeight = 0;
    m_prompter.answerDialog(QDialog::Accepted, [&](QDialog& d) {
        auto& s = static_cast<TSetupForm&>(d);
        proposedWidth = s.seWidth->value();
        proposedHeight = s.seHeight->value();
        s.cbMultiLine->setChecked(true);
        s.cbGraphics->setChecked(false);
        s.btOK->click();
    });
    f.SetupClick();
    EXPECT_EQ(m_prompter.last().dialogClass, "TSetupForm");
    EXPECT_EQ(proposedWidth, 128);
    EXPECT_EQ(proposedHeight, 48);

    // OK writes the sign size to Framix.INI and the menu flags and program path to TRANS.INI. The
    // program path keeps its default because it was not touched.
    settings::IniFile framix(path("win/Framix.INI"));
    EXPECT_EQ(framix.readString("System", "Sign Width", ""), "128");
    EXPECT_EQ(framix.readString("System", "Sign Height", ""), "48");
    settings::IniFile trans(path("win/TRANS.INI"));
    const std::pair<const char*, const char*> keys[] = {{"Graphics", "0"},
                                                        {"ANX", "1"},
                                                        {"SEQ_SCH", "1"},
                                                        {"Multi-Line", "1"},
                                                        {"Score", "0"},
                                                        {"Mendo", "0"},
                                                        {"Program Path", "Pixlet.exe"}};
    for (const auto& [key, value] : keys)
        EXPECT_EQ(trans.readString("Main Menu", key, "?"), value) << key;
    // The window rearranges at once without being rebuilt. Graphics is hidden, Message moves up to
    // 19, and Multi-line now takes 71.
    EXPECT_EQ(buttonTops(), (std::vector<int>{-1, 19, 71, -1, 123, -1, 175}));
}

// Width must be 16 to 512 and height 8 to 256. Each case has one bad value and one in range; the
// third case uses width 16, the lower bound, to show that only the height is refused. The prompter
// is cleared before each case, so exactly one message per case is expected.
TEST_F(LauncherTest, SetupRefusesASignSizeOutOfRangeAndSaysWhy) {
    TMainForm& f = createForm();
    const struct {
        int width, height;
        const char* says;
    } cases[] = {{128, 7, "Height must be from 8 to 256 pixels; 7 was not taken."},
                 {513, 48, "Width must be from 16 to 512 pixels; 513 was not taken."},
                 {16, 257, "Height must be from 8 to 256 pixels; 257 was not taken."}};
    for (const auto& c : cases) {
        m_prompter.clear();
        // The dialog must not be accepted, yet the test still answers Rejected so that SetupClick
        // returns.
        m_prompter.answerDialog(QDialog::Rejected, [&](QDialog& d) {
            auto& s = static_cast<TSetupForm&>(d);
            s.seWidth->selectAll(); // typed as an operator would
            QTest::keyClicks(s.seWidth, QString::number(c.width));
            s.seHeight->selectAll();
            QTest::keyClicks(s.seHeight, QString::number(c.height));
            s.btOK->click();
            EXPECT_FALSE(s.result() == QDialog::Accepted);
        });
        f.SetupClick();
        ASSERT_EQ(m_prompter.messages().size(), 1);
        EXPECT_TRUE(m_prompter.messages().first().endsWith(c.says))
            << m_prompter.messages().first().toStdString();
        // A refused OK writes neither file.
        EXPECT_TRUE(settingsFiles().isEmpty());
    }
}

TEST_F(LauncherTest, SignSizeIsReadAtEachOpening) {
    settings::FramixIni framix(path("win/Framix.INI"));
    ASSERT_EQ(framix.saveSignSize(200, 64), settings::WriteStatus::Ok);
    TMainForm& f = createForm();
    std::vector<std::pair<int, int>> proposed;
    const auto look = [&](QDialog& d) {
        auto& s = static_cast<TSetupForm&>(d);
        proposed.emplace_back(s.seWidth->value(), s.seHeight->value());
        s.seWidth->setValue(300); // left behind by Cancel
    };
    m_prompter.answerDialog(QDialog::Rejected, look);
    f.SetupClick();
    // The size is changed on disk between the two openings. The second proposal is 96 × 16, not
    // the 300 left in the box, so the dialog reads Framix.INI each time it opens.
    ASSERT_EQ(framix.saveSignSize(96, 16), settings::WriteStatus::Ok);
    m_prompter.answerDialog(QDialog::Rejected, look);
    f.SetupClick();
    EXPECT_EQ(proposed, (std::vector<std::pair<int, int>>{{200, 64}, {96, 16}}));
}

// The same setup form object outlives each opening, so text and checks entered before Cancel stay
// in its controls. They are neither saved nor applied to the buttons.
TEST_F(LauncherTest, CancelWritesNothingAndTheBoxesKeepTheirText) {
    TMainForm& f = createForm();
    m_prompter.answerDialog(QDialog::Rejected, [](QDialog& d) {
        auto& s = static_cast<TSetupForm&>(d);
        s.cbScore->setChecked(true);
        s.edProgramLocation->setText("/opt/paint/painter");
        s.seHeight->setValue(32);
    });
    f.SetupClick();
    EXPECT_TRUE(settingsFiles().isEmpty());
    EXPECT_EQ(buttonTops(), (std::vector<int>{19, 71, -1, -1, 123, -1, 175}));
    // Unlike the sign size, which is re-read at every opening, the check boxes and the program box
    // keep whatever was typed.
    EXPECT_TRUE(f.setupForm()->cbScore->isChecked());
    EXPECT_EQ(f.setupForm()->programLocation(), "/opt/paint/painter");
}

// The first Browse starts from the bare default name and opens on the program folder. The second
// starts from the full path just chosen and opens on that file's own folder. Its empty answer
// leaves the box as it was.
TEST_F(LauncherTest, BrowseTakesTheFullPath) {
    TMainForm& f = createForm();
    TSetupForm& s = *f.setupForm();
    QDir().mkpath(path("opt/my.tools"));
    m_browseAnswers << path("opt/my.tools/painter") << QString();
    s.btBrowseClick();
    EXPECT_EQ(s.programLocation(), path("opt/my.tools/painter"));
    s.btBrowseClick(); // cancelled: the box keeps its text
    EXPECT_EQ(s.programLocation(), path("opt/my.tools/painter"));
    // A bare name opens on the program folder, a path on its own folder.
    EXPECT_EQ(m_browsedFrom, QStringList({path("prog"), path("opt/my.tools")}));
}

// No chooseProgram is set here, so the form opens its own QFileDialog; onNextModal inspects it and
// types the answer.
TEST_F(LauncherTest, TheRealBrowseDialogListsTheProgramsOfTheFolder) {
    // Programs here have no ".exe": whatever may be run is listed, beside folders and the
    // files the filter's text names.
    const QString prog = path("prog");
    for (const char* name : {"pixlet", "trans", "notes.txt", "Paint.EXE"}) {
        QFile f(prog + "/" + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // Only pixlet and trans get execute bits. Paint.EXE is listed through the filter text "*.exe",
    // matched regardless of case. notes.txt has neither and must not appear.
    for (const char* name : {"pixlet", "trans"})
        QFile::setPermissions(prog + "/" + name, QFile::ReadOwner | QFile::WriteOwner |
                                                     QFile::ExeOwner | QFile::ReadGroup |
                                                     QFile::ExeGroup);
    QDir(prog).mkpath("tools");
    GatexEnv env;
    env.prompter = &m_prompter;
    env.programFolder = prog;
    m_form = std::make_unique<TMainForm>(env);
    TSetupForm& s = *m_form->setupForm();
    FileDialogView seen;
    onNextModal<QFileDialog>([&](QFileDialog* d) {
        seen = readFileDialog(d);
        enterFileName(d, "pixlet");
    });
    s.btBrowseClick();
    EXPECT_EQ(seen.folder, prog);
    EXPECT_EQ(seen.types, QStringList{"EXE files (*.exe)"});
    // Folders are listed alongside files, here tools.
    EXPECT_EQ(seen.listed, (QStringList{"Paint.EXE", "pixlet", "tools", "trans"}));
    EXPECT_EQ(s.programLocation(), prog + "/pixlet");
}

// F3 must start the Multi-line editor even though the default flags hide its button (index 2). The
// script writes its arguments to the mark file when it runs.
TEST_F(LauncherTest, FunctionKeyStartsAProgramWhoseButtonIsHidden) {
    // A stand-in Multi-line Editor in the program folder leaves a mark when it runs.
    const QString mark = path("work/started");
    const QString stub = path("prog/linex");
    {
        QFile f(stub);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("#!/bin/sh\necho \"$@\" > '%1'\n").arg(mark).toUtf8());
    }
    // Without the owner's execute bit the script could not be started.
    QFile::setPermissions(stub, QFile::permissions(stub) | QFileDevice::ExeOwner);

    TMainForm& f = createForm();
    ASSERT_FALSE(f.programButtons()[2]->isVisibleTo(&f));
    f.activateWindow();
    // Key clicks reach the form only once its window is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    QTest::keyClick(&f, Qt::Key_F3);
    EXPECT_TRUE(m_prompter.asked().isEmpty()) << m_prompter.last().text.toStdString();
    // The program runs as a separate process, so the test polls for up to ten seconds for the mark
    // file instead of expecting it at once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(mark); }, 10000));

    // A missing program is reported in the second family's box.
    QTest::keyClick(&f, Qt::Key_F4);
    // prog holds no program for F4, so exactly one warning is asked.
    ASSERT_EQ(m_prompter.asked().size(), 1);
    EXPECT_EQ(m_prompter.last().caption, "Warning...");
    EXPECT_EQ(m_prompter.last().text, "The specified file was not found.");
}

// The program box is set directly and nothing is saved. The Graphics button (index 0) must run the
// text in the box at click time, here a path inside a folder whose name contains a dot.
TEST_F(LauncherTest, ButtonRunsTheCurrentProgramLocation) {
    const QString mark = path("work/painted");
    const QString stub = path("prog/my.tools/painter");
    QDir().mkpath(path("prog/my.tools"));
    {
        QFile f(stub);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("#!/bin/sh\ntouch '%1'\n").arg(mark).toUtf8());
    }
    QFile::setPermissions(stub, QFile::permissions(stub) | QFileDevice::ExeOwner);
    TMainForm& f = createForm();
    f.setupForm()->edProgramLocation->setText(stub);
    f.programButtons()[0]->click();
    EXPECT_TRUE(m_prompter.asked().isEmpty()) << m_prompter.last().text.toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(mark); }, 10000));
}

} // namespace
