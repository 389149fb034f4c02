/*
 * Tests LocalFilePane, a list of files in one folder with filter, move, delete and view actions
 * that ask questions through a ScriptedPrompter. The fixture writes four files whose contents
 * equal their names. Reading a file back therefore shows which original ended up under which name.
 * make() builds a pane with the given options and points it at the temporary folder. Prompter
 * answers are queued in the order the pane will ask, before the action is triggered.
 */
#include "common/ui/localfilepane.h"
#include "common/ui/prompter.h"
#include "common/ui/textviewer.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "tests/ui/readonlyfolder.h"
#include "tests/ui/uitestapp.h"

using namespace ui;

namespace {

class PaneTest : public FolderTest {
protected:
    void SetUp() override {
        ensureApp();
        // Each file's content is its own name, so a moved file can be recognised by reading it.
        for (const char* name : {"LOGO.BMP", "news.anx", "README", "SHOW.SEQ"})
            write(name, name);
    }
    QStringList listed(const LocalFilePane& p) const {
        QStringList names;
        for (int i = 0; i < p.FileListBox->count(); ++i)
            names << p.FileListBox->item(i)->text();
        return names;
    }
    std::unique_ptr<LocalFilePane> make(LocalPaneOptions o) {
        auto p = std::make_unique<LocalFilePane>(m_prompter, std::move(o));
        p->setFolder(m_dir.path());
        return p;
    }
    ScriptedPrompter m_prompter;
};

// matchesMask takes semicolon-separated masks and ignores case. *.* also matches a name without a
// dot, such as README.
TEST(LocalPaneMask, MatchesWithoutRegardToCase) {
    struct Case {
        const char* name;
        const char* masks;
        bool match;
    } cases[] = {
        {"logo.bmp", "*.BMP", true},
        {"LOGO.BMP", "*.ANX;*.BMP", true},
        {"README", "*.*", true},
        {"README", "*.BMP", false},
        {"NEWS.ANX", "*.SEQ;*.SCH", false},
        {"show.tx2", "*.TXT;*.TX2", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(matchesMask(c.name, c.masks), c.match) << c.name << " " << c.masks;
}

TEST_F(PaneTest, FilterBoxChoosesTheMaskAndResetsTheSelection) {
    LocalPaneOptions o;
    // The string alternates label and mask. Entry 1 is the second pair, *.BMP;*.ANX, so README and
    // SHOW.SEQ drop out of the list.
    o.filter = "All files(*.*)|*.*|Supported Media Files|*.BMP;*.ANX|Sequence Files|*.SEQ";
    auto p = make(o);
    EXPECT_EQ(listed(*p), (QStringList{"LOGO.BMP", "news.anx", "README", "SHOW.SEQ"}));
    QSignalSpy reset(p.get(), &LocalFilePane::selectionReset);
    QSignalSpy selected(p.get(), &LocalFilePane::selectionChanged);
    p->selectFiles({"LOGO.BMP"});
    ASSERT_EQ(selected.count(), 1);
    EXPECT_EQ(selected.last().at(0).toStringList(), QStringList{"LOGO.BMP"});
    EXPECT_TRUE(p->MoveTo->isEnabled());

    emit p->FilterComboBox->activated(1);
    EXPECT_EQ(listed(*p), (QStringList{"LOGO.BMP", "news.anx"}));
    // Changing the filter emits selectionReset and disables MoveTo, which a selection had enabled.
    EXPECT_EQ(reset.count(), 1);
    EXPECT_FALSE(p->MoveTo->isEnabled());
}

TEST_F(PaneTest, MoveToReplacesOnlyWhenAskedAndNeverTheFileItself) {
    struct Case {
        bool replaces;
        const char* target;
        QByteArray logoAfter, targetAfter;
        bool warned;
        bool asked = false; // the overwrite question
    } cases[] = {
        // Confirming the proposed path (the file itself) keeps the file, unasked; so does a
        // name that differs from it only in case.
        {true, "LOGO.BMP", "LOGO.BMP", "LOGO.BMP", false},
        {false, "LOGO.BMP", "LOGO.BMP", "LOGO.BMP", false},
        {true, "./sub/../LOGO.BMP", "LOGO.BMP", "LOGO.BMP", false},
        {true, "logo.bmp", "LOGO.BMP", "", false},
        // An existing file of the chosen name: replaced after the question, or the move is
        // refused; a name differing only in case is that file.
        {true, "news.anx", "", "LOGO.BMP", false, true},
        {true, "NEWS.ANX", "", "", false, true},
        {false, "news.anx", "LOGO.BMP", "news.anx", true},
        {true, "NEW.BMP", "", "LOGO.BMP", false},
    };
    for (const Case& c : cases) {
        // SetUp is rerun to rewrite the four files before each case. NEW.BMP is not one of them,
        // so it is deleted at the end of the loop. The sub folder lets ./sub/../LOGO.BMP resolve
        // to the file itself.
        SetUp();
        QDir(m_dir.path()).mkpath("sub");
        m_prompter.clear();
        LocalPaneOptions o;
        o.moveReplacesTarget = c.replaces;
        auto p = make(o);
        QSignalSpy removed(p.get(), &LocalFilePane::filesRemoved);
        p->selectFiles({"LOGO.BMP"});
        // The answers are queued in order: Yes to the first question, the chosen path for the file
        // dialog, then Yes to the overwrite question and Ok to the warning when the case expects
        // them.
        m_prompter.answer(Button::Yes);
        m_prompter.answerFile(path(c.target));
        if (c.asked)
            m_prompter.answer(Button::Yes);
        if (c.warned)
            m_prompter.answer(Button::Ok);
        p->MoveToClick();
        // The file dialog proposes the selected file's own path.
        EXPECT_EQ(m_prompter.asked()[1].folder, path("LOGO.BMP"));
        EXPECT_EQ(m_prompter.asked().size(), 2 + int(c.asked) + int(c.warned)) << c.target;
        EXPECT_EQ(m_prompter.unanswered(), 0) << c.target;
        EXPECT_EQ(read("LOGO.BMP"), c.logoAfter) << c.target;
        EXPECT_EQ(read(c.target), c.targetAfter) << c.target;
        if (QString(c.target).toLower() == "news.anx" && c.replaces)
            EXPECT_EQ(read("news.anx"), "LOGO.BMP") << "written in its real spelling";
        EXPECT_EQ(!m_prompter.messages().filter("could not be moved").isEmpty(), c.warned);
        // filesRemoved fires once in every case, even when the file stays where it is or the move
        // is refused.
        EXPECT_EQ(removed.count(), 1);
        QFile::remove(path("NEW.BMP"));
    }
}

TEST_F(PaneTest, DelFileTellsWhichFileCouldNotBeDeletedAndWhy) {
    auto p = make({});
    p->selectFiles({"LOGO.BMP", "news.anx"});
    m_prompter.answer(Button::Yes);
    p->DelFileClick();
    EXPECT_EQ(listed(*p), (QStringList{"README", "SHOW.SEQ"}));
    // A single confirmation covers both selected files.
    EXPECT_EQ(m_prompter.messages(), QStringList{" Are you sure ? "});

    // In the read-only folder the delete fails. The file stays, and a second message gives its
    // full path followed by the reason.
    const ReadOnlyFolder readOnly(m_dir);
    p->setFolder(readOnly.folder);
    p->selectFiles({readOnly.file});
    m_prompter.clear();
    m_prompter.answer(Button::Yes);
    p->DelFileClick();
    const QString held = readOnly.folder + "/" + readOnly.file;
    EXPECT_TRUE(QFile::exists(held));
    ASSERT_EQ(m_prompter.messages().size(), 2);
    EXPECT_TRUE(
        m_prompter.messages()[1].startsWith("The file '" + held + "' could not be deleted: "))
        << m_prompter.messages()[1].toStdString();
    // The length check makes sure text follows the fixed prefix, not just the file name.
    EXPECT_GT(m_prompter.messages()[1].size(), 40) << "the reason is named";
    EXPECT_EQ(m_prompter.last().caption, "Warning....");
}

TEST_F(PaneTest, ViewFileFallsBackToTheSuitesViewerWhenTheDesktopFails) {
    LocalPaneOptions o;
    // false is a command that exits with code 1, which forces the fallback to the suite's
    // TextViewer. The viewer's note reports that exit code.
    o.opener = "false";
    auto p = make(o);
    p->selectFiles({"README"});
    p->ViewFileClick();
    TextViewer* viewer = nullptr;
    // Top-level widgets are polled for a visible viewer for up to 20000 ms.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* v = qobject_cast<TextViewer*>(w); v && v->isVisible())
                    viewer = v;
            return viewer != nullptr;
        },
        20000));
    EXPECT_EQ(viewer->text(), "README");
    EXPECT_TRUE(viewer->note().contains("exit code 1")) << viewer->note().toStdString();
    viewer->close();
}

TEST_F(PaneTest, WithoutPopupMenuTheListStillReportsItsFiles) {
    LocalPaneOptions o;
    o.popupMenu = false;
    o.refreshButton = false;
    o.multiSelect = false;
    o.filter = "Sequence Files|*.SEQ";
    auto p = make(o);
    // With popupMenu and refreshButton off, those widgets are not created at all and the members
    // stay null.
    EXPECT_EQ(p->PopupMenu, nullptr);
    EXPECT_EQ(p->sbRefreshLocalFile, nullptr);
    EXPECT_EQ(listed(*p), QStringList{"SHOW.SEQ"});
    QSignalSpy activated(p.get(), &LocalFilePane::fileActivated);
    p->FileListBox->setCurrentRow(0);
    // A double click still emits fileActivated, carrying the full path rather than the bare name.
    emit p->FileListBox->itemDoubleClicked(p->FileListBox->item(0));
    ASSERT_EQ(activated.count(), 1);
    EXPECT_EQ(activated.last().at(0).toString(), path("SHOW.SEQ"));
}

} // namespace
