// The real file dialogs of the widgets prompter, opened offscreen, read and answered as an
// operator would: what they propose, list and return, and what a save replaces.
#include "common/ui/localfilepane.h"
#include "common/ui/prompter.h"

#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "tests/ui/realdialog.h"
#include "tests/ui/uitestapp.h"

using namespace ui;

namespace {

// FolderTest supplies the temporary folder and its path, write and read helpers. SetUp makes the
// QApplication, then checks that the folder was created.
class RealDialogs : public FolderTest {
protected:
    void SetUp() override {
        ensureApp();
        ASSERT_TRUE(m_dir.isValid());
    }
    // Only files, sorted by name, so listings compare independently of directory order.
    QStringList files() const { return QDir(m_dir.path()).entryList(QDir::Files, QDir::Name); }

    WidgetsPrompter m_prompter;
};

// Two of the files differ only in case, and notes.txt is not a .seq file. The .seq filter lists
// three names. Key_Down switches to "All Files", after which notes.txt also appears. Upper case
// sorts before lower case, which gives the order OTHER.SEQ, Show.seq, notes.txt, show.seq.
TEST_F(RealDialogs, SaveKeepsTheProposedNameListsEveryCaseAndAsksBeforeReplacing) {
    for (const char* name : {"Show.seq", "show.seq", "OTHER.SEQ", "notes.txt"})
        write(name, name);
    FileDialogView first, afterType;
    QString question;
    onNextModal<QFileDialog>([&](QFileDialog* d) {
        first = readFileDialog(d);
        // Another type: the name stays as proposed.
        fileTypeBox(d)->setFocus();
        QTest::keyClick(fileTypeBox(d), Qt::Key_Down);
        afterType = readFileDialog(d);
        // The watcher for the message box is set up before Return is pressed: the box runs its own
        // modal loop, and only a timer that is already running can answer it.
        onNextModal<QMessageBox>([&](QMessageBox* box) {
            question = box->text();
            box->button(QMessageBox::Yes)->click();
        });
        QTest::keyClick(fileNameField(d), Qt::Key_Return);
    });
    // The proposed path is passed where a folder goes: the dialog opens in its folder with the
    // name in the field.
    const QString chosen =
        m_prompter.saveFileName(nullptr, "Save As Sequence File", path("show.seq"),
                                dialogFilter("Seq Files (*.seq)|*.seq|All Files (*.*)|*.*"), "seq");

    EXPECT_EQ(first.folder, m_dir.path());
    EXPECT_EQ(first.name, "show.seq");
    // The type list shows the document's labels, not the Qt strings with their added masks.
    EXPECT_EQ(first.types, (QStringList{"Seq Files (*.seq)", "All Files (*.*)"}));
    EXPECT_EQ(first.listed, (QStringList{"OTHER.SEQ", "Show.seq", "show.seq"}));
    EXPECT_EQ(afterType.name, "show.seq");
    EXPECT_EQ(afterType.listed, (QStringList{"OTHER.SEQ", "Show.seq", "notes.txt", "show.seq"}));
    // Of the two case variants on disk, the question names the file that was chosen.
    EXPECT_EQ(question, path("show.seq") + " already exists.\nDo you want to replace it?");
    EXPECT_EQ(chosen, path("show.seq"));
}

TEST_F(RealDialogs, NoToTheReplaceQuestionGoesBackToTheDialog) {
    write("LOGO.BMP", "old");
    int opened = 0;
    // The answer is held in a named std::function so that it can watch again for the dialog's
    // second opening; opened tells the two openings apart.
    const std::function<void(QFileDialog*)> answer = [&](QFileDialog* d) {
        ++opened;
        if (opened == 1) {
            // "logo.bmp" is LOGO.BMP on this disk: the question names the real file.
            onNextModal<QMessageBox>([&](QMessageBox* box) {
                EXPECT_EQ(box->text(),
                          path("LOGO.BMP") + " already exists.\nDo you want to replace it?");
                // This is registered before No is clicked, so the reopened dialog is caught.
                onNextModal<QFileDialog>(answer);
                box->button(QMessageBox::No)->click();
            });
            enterFileName(d, "logo.bmp");
        } else {
            // The reopened dialog proposes the real name on disk, not the lower-case name that was
            // typed.
            EXPECT_EQ(fileNameField(d)->text(), "LOGO.BMP"); // the file asked about
            enterFileName(d, "new");
        }
    };
    onNextModal<QFileDialog>(answer);
    const QString chosen = m_prompter.saveFileName(nullptr, "Save As", m_dir.path(),
                                                   dialogFilter("Bitmap File|*.bmp"), "bmp");
    EXPECT_EQ(opened, 2);
    // "new" gets the default suffix "bmp".
    EXPECT_EQ(chosen, path("new.bmp"));
}

TEST_F(RealDialogs, OpenStartsInTheRealFolderOfACaseChangedPath) {
    QDir(m_dir.path()).mkpath("Media");
    write("Media/SHOW.SCR", "[Frame]");
    FileDialogView seen;
    onNextModal<QFileDialog>([&](QFileDialog* d) {
        seen = readFileDialog(d);
        // Rejecting makes openFileName return an empty string.
        d->reject();
    });
    // The score editor keeps its names in upper case; the folder to browse is the real one.
    const QString upper = path("Media/SHOW.SCR").toUpper();
    EXPECT_EQ(m_prompter.openFileName(nullptr, "Open", QFileInfo(upper).path(),
                                      dialogFilter("Score files(*.scr)|*.scr|All files(*.*)|*.*")),
              QString());
    EXPECT_EQ(seen.folder, path("Media"));
    EXPECT_EQ(seen.types, (QStringList{"Score files(*.scr)", "All files(*.*)"}));
    EXPECT_EQ(seen.listed, QStringList{"SHOW.SCR"});
}

TEST_F(RealDialogs, CopyAndMoveOntoThemselvesChangeNothing) {
    write("LOGO.BMP", "logo");
    write("news.anx", "news");
    LocalPaneOptions o;
    o.moveReplacesTarget = true; // as the maintenance program: the target is deleted first
    LocalFilePane pane(m_prompter, o);
    pane.setFolder(m_dir.path());
    pane.selectFiles({"LOGO.BMP"});

    FileDialogView copy;
    int questions = 0;
    QPointer<QTimer> unexpected;
    // The nested watcher counts any replace question. It is a QPointer, so it reads null once the
    // timer has answered and deleted itself.
    onNextModal<QFileDialog>([&](QFileDialog* d) {
        copy = readFileDialog(d);
        unexpected = onNextModal<QMessageBox>([&](QMessageBox* box) {
            ++questions; // none is expected: the file would be copied onto itself
            box->reject();
        });
        QTest::keyClick(fileNameField(d), Qt::Key_Return);
    });
    pane.CopyToClick();
    // Deleting the watcher stops it from catching a message box in the later steps; deleting a
    // null pointer does nothing.
    delete unexpected.data();
    EXPECT_EQ(copy.name, "LOGO.BMP");
    EXPECT_EQ(copy.folder, m_dir.path());
    // The pane offers only "All files", whatever is selected.
    EXPECT_EQ(copy.types, QStringList{"All files (*.*)"});
    EXPECT_EQ(copy.listed, (QStringList{"LOGO.BMP", "news.anx"}));

    // Move To: " Are you sure ? ", Yes, the dialog proposing the file itself, Enter.
    FileDialogView move;
    // The file dialog watcher is registered before Yes is clicked, because the dialog opens from
    // inside the box's handling.
    onNextModal<QMessageBox>([&](QMessageBox* sure) {
        EXPECT_EQ(sure->text(), " Are you sure ? ");
        onNextModal<QFileDialog>([&](QFileDialog* d) {
            move = readFileDialog(d);
            QTest::keyClick(fileNameField(d), Qt::Key_Return);
        });
        sure->button(QMessageBox::Yes)->click();
    });
    pane.MoveToClick();
    EXPECT_EQ(move.name, "LOGO.BMP");
    EXPECT_EQ(questions, 0);
    EXPECT_EQ(files(), (QStringList{"LOGO.BMP", "news.anx"}));
    // The move onto itself leaves the content in place, even though moveReplacesTarget is set.
    EXPECT_EQ(read("LOGO.BMP"), "logo");

    // Copy To another name that exists: asked, then replaced.
    pane.selectFiles({"LOGO.BMP"});
    onNextModal<QFileDialog>([&](QFileDialog* d) {
        onNextModal<QMessageBox>([&](QMessageBox* box) {
            EXPECT_EQ(box->text(),
                      path("news.anx") + " already exists.\nDo you want to replace it?");
            box->button(QMessageBox::Yes)->click();
        });
        // "NEWS.ANX" matches news.anx ignoring case. The question names the real file, and the
        // copy overwrites it under its lower-case name, as the next checks show.
        enterFileName(d, "NEWS.ANX");
    });
    pane.CopyToClick();
    EXPECT_EQ(files(), (QStringList{"LOGO.BMP", "news.anx"}));
    EXPECT_EQ(read("news.anx"), "logo");
}

TEST_F(RealDialogs, AMessageBoxIsAsWideAsItsCaption) {
    int width = 0;
    onNextModal<QMessageBox>([&](QMessageBox* box) {
        width = box->width();
        box->button(QMessageBox::Ok)->click();
    });
    m_prompter.information(nullptr, "About Sign Suite", "Sign Suite\nVersion 4.3");
    const QFontMetrics title(QApplication::font("QMdiSubWindowTitleBar"));
    // The whole caption and the title bar's buttons.
    EXPECT_GE(width, title.horizontalAdvance("About Sign Suite") + 3 * title.height());
}

TEST_F(RealDialogs, FolderChooserStartsOnTheFolder) {
    QDir(m_dir.path()).mkpath("Clips/Old");
    QString seen;
    onNextModal<QFileDialog>([&](QFileDialog* d) {
        seen = d->directory().absolutePath();
        QTest::keyClick(fileNameField(d), Qt::Key_Return);
    });
    const QString chosen =
        m_prompter.existingFolder(nullptr, "Change Directory", path("clips").toUpper());
    EXPECT_EQ(seen, path("Clips"));
    EXPECT_EQ(chosen, path("Clips"));
}

} // namespace
