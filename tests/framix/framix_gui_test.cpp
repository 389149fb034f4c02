// The message editor's window with scripted answers on the offscreen platform.
#include "common/settings/framixini.h"
#include "common/settings/inifile.h"
#include "common/ui/prompter.h"
#include "framix/core/editor.h"
#include "framix/dialogs.h"
#include "framix/tfrmmain.h"

#include "common/platform/clock.h"
#include "common/platform/recoveryfile.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "tests/ui/windowfitcheck.h"

using namespace framix;

namespace {

// The source tree comes from the environment; the tests use its fonts and samples folders.
QString sourceDir() {
    return qEnvironmentVariable("SIGNSUITE_SOURCE_DIR");
}

// Temporary settings, work and source folders; the window started as on first show.
class FramixWindow : public ::testing::Test {
protected:
    // Each test gets its own settings (win), work and media folders inside a fresh temporary dir.
    // These are exported through the environment before any window reads them. The current folder
    // becomes media, so the source list and relative names start there.
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        QDir(m_dir.path()).mkpath("win");
        QDir(m_dir.path()).mkpath("work");
        QDir(m_dir.path()).mkpath("media");
        qputenv("SIGNSUITE_WINDIR", m_dir.filePath("win").toLocal8Bit());
        qputenv("SIGNSUITE_WORKDIR", m_dir.filePath("work").toLocal8Bit());
        qputenv("SIGNSUITE_PROGDIR", (sourceDir() + "/fonts").toLocal8Bit());
        // Saved so TearDown can restore it; otherwise a changed current folder would leak into
        // later tests.
        m_saved = QDir::currentPath();
        QDir::setCurrent(m_dir.filePath("media"));
    }
    void TearDown() override {
        // The window is destroyed before the folder is restored, so it never outlives the test's
        // current folder.
        m_form.reset();
        QDir::setCurrent(m_saved);
    }
    // Builds the window from a FramixEnv. It uses the scripted prompter unless a real one was set,
    // and a clock that stays null unless a test sets one. Its start callback records "cmd args"
    // and the current folder instead of launching anything. Calling open again replaces, and so
    // destroys, the previous window.
    TfrmMain& open(const QString& onStart = {}) {
        FramixEnv env;
        env.prompter = m_real ? static_cast<ui::Prompter*>(m_real) : &m_prompter;
        env.clock = m_clock;
        env.programFolder = sourceDir() + "/fonts";
        env.workFolder = m_dir.filePath("work");
        env.openOnStart = onStart;
        env.start = [this](const QString& cmd, const QStringList& args, const QString&) {
            m_started << cmd + " " + args.join(' ');
            m_startFolder = QDir::currentPath();
            return platform::StartResult{};
        };
        m_form = std::make_unique<TfrmMain>(env);
        m_form->show();
        return *m_form;
    }
    // Returns the settings file's raw bytes as Latin-1, or empty when the file does not exist yet.
    // Tests can then look for exact "key=value\r\n" lines.
    QString iniText() {
        QFile f(m_dir.filePath("win/Framix.INI"));
        return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
    }
    QString media(const QString& name) { return m_dir.filePath("media/" + name); }

    QTemporaryDir m_dir;
    QString m_saved;
    // Holds the answers queued before each call and records every question asked. It is used
    // whenever m_real is null.
    ui::ScriptedPrompter m_prompter;
    ui::Prompter* m_real = nullptr;
    platform::Clock* m_clock = nullptr;
    std::unique_ptr<TfrmMain> m_form;
    QStringList m_started;
    QString m_startFolder;
};

} // namespace

TEST_F(FramixWindow, MainWindowFitsTheScreen) {
    TfrmMain& w = open();
    EXPECT_TRUE(fitsTheScreen(&w));
    // The window is expected to measure 750x517 at 96 dpi.
    EXPECT_TRUE(hasThePartSizeAt96Dpi(&w, QSize(750, 517)));
}

// With no settings file, the start writes the defaults of a 100x50 sign and zoom 2.
TEST_F(FramixWindow, FirstStartWritesSettingsAndClosingKeepsZoom) {
    TfrmMain& w = open();
    EXPECT_EQ(w.windowTitle(), "Message Editor 4.3");
    EXPECT_EQ(w.editor().signSize(), QSize(100, 50));
    EXPECT_EQ(w.zoom(), 2);
    EXPECT_EQ(w.lbZoom->text(), "200%");
    EXPECT_EQ(w.lbPosition->text(), "0/0");
    EXPECT_TRUE(iniText().contains("Sign Width=100\r\n"));
    EXPECT_TRUE(iniText().contains("Sign Height=50\r\n"));
    EXPECT_TRUE(iniText().contains("Last Zoom=2\r\n"));
    EXPECT_TRUE(w.editor().fileName().endsWith("/NONAME.ANX"));
    // The Tools menu: F2 (its own entry) disabled.
    const auto actions = w.toolsMenu->actions();
    // Seven Tools entries, where index 1 is this program's own entry.
    ASSERT_EQ(actions.size(), 7);
    EXPECT_EQ(actions[1]->text(), "Message Editor");
    EXPECT_FALSE(actions[1]->isEnabled());
    EXPECT_TRUE(actions[0]->isEnabled());
    // Three zoom-in steps take zoom 2 to 5, and closing writes that value back.
    for (int i = 0; i < 3; ++i)
        w.findChild<QPushButton*>("btZoomIn")->click();
    EXPECT_TRUE(w.close());
    EXPECT_TRUE(iniText().contains("Last Zoom=5\r\n"));
}

TEST_F(FramixWindow, SourceListEnablingAndQuestions) {
    // Sets up a picture larger than the default 100x50 sign, a .jpg that holds no picture, and a
    // sample message.
    QImage big(300, 200, QImage::Format_RGB32);
    big.fill(Qt::red);
    ASSERT_TRUE(big.save(media("BIG.BMP"), "BMP"));
    QFile broken(media("broken.jpg"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("no picture");
    broken.close();
    QFile::copy(sourceDir() + "/samples/NEWS.ANX", media("NEWS.ANX"));
    TfrmMain& w = open();
    // Masks match regardless of case.
    QStringList names;
    for (int i = 0; i < w.lbSource->count(); ++i)
        names << w.lbSource->item(i)->text();
    EXPECT_EQ(names, (QStringList{"BIG.BMP", "broken.jpg", "NEWS.ANX"}));

    EXPECT_FALSE(w.btInsert->isEnabled());
    EXPECT_FALSE(w.btDelete->isEnabled());
    w.selectSource("BIG.BMP");
    EXPECT_EQ(w.lbSize->text(), "Size: 300 X 200");
    EXPECT_TRUE(w.btInsert->isEnabled());
    EXPECT_FALSE(w.btReplace->isEnabled()); // no frame yet
    // A file that cannot be read as a picture disables Insert and clears the size label.
    w.selectSource("broken.jpg");
    EXPECT_FALSE(w.btInsert->isEnabled());
    EXPECT_TRUE(w.lbSize->text().isEmpty());

    // Insert asks the size question; No crops to the sign.
    w.selectSource("BIG.BMP");
    // Answers are queued before the call that asks. Afterwards last() holds the question that used
    // the answer.
    m_prompter.answer(ui::Button::No);
    w.btInsertClick();
    EXPECT_TRUE(m_prompter.last().text.startsWith("Your selected image size (300 X 200)"));
    ASSERT_EQ(w.editor().count(), 1);
    // Cropped to the sign, the new frame's width is the sign's 100, not the picture's 300.
    EXPECT_EQ(w.edW->text(), "100");
    EXPECT_EQ(w.lbPosition->text(), "1 of 1");
    EXPECT_TRUE(w.btReplace->isEnabled());
    EXPECT_EQ(w.sbModified->text(), "Modified");

    // Replace and Delete ask first; No changes nothing.
    m_prompter.answer(ui::Button::No);
    w.btReplaceClick();
    EXPECT_EQ(m_prompter.last().text, text::kAskReplace);
    m_prompter.answer(ui::Button::No);
    w.btDeleteClick();
    EXPECT_EQ(m_prompter.last().text, text::kAskDeleteFrame);
    EXPECT_EQ(w.editor().count(), 1);
    m_prompter.answer(ui::Button::Yes);
    w.btDeleteClick();
    EXPECT_EQ(w.lbPosition->text(), "0/0");

    // A travel frame: TEXT, Del, Del All and Functions off, the travel label on.
    w.btBlankClick(); // the dialog is rejected by the empty script
    EXPECT_EQ(w.editor().count(), 0);
    m_prompter.answerDialog(QDialog::Accepted, [](QDialog& d) {
        d.findChild<QLineEdit*>("edWidth")->setText("5000"); // too large: a beep, nothing
    });
    w.btBlankClick();
    EXPECT_EQ(w.editor().count(), 0);
    m_prompter.answerDialog(QDialog::Accepted);
    w.btBlankClick();
    // Turns a frame into a travel frame. Prev then goes to the plain blank frame, where Functions
    // are back on and the background reads "set".
    w.btTravelClick();
    EXPECT_FALSE(w.btText->isEnabled());
    EXPECT_FALSE(w.btDelText->isEnabled());
    EXPECT_FALSE(w.btDelAll->isEnabled());
    EXPECT_FALSE(w.btFunctions->isEnabled());
    EXPECT_TRUE(w.btTravelSpeed->isEnabled());
    EXPECT_EQ(w.btTravelSpeed->text(), "Travel(C)");
    EXPECT_EQ(w.btBackground->text(), "Background: 001");
    m_prompter.answerDialog(QDialog::Accepted, [](QDialog& d) {
        // Speed index 4 shows as the letter E; index 0 gives A in a later test.
        d.findChild<QComboBox*>("cbSpeed")->setCurrentIndex(4);
    });
    w.btTravelSpeedClick();
    EXPECT_EQ(w.btTravelSpeed->text(), "Travel(E)");
    w.btPrev->click();
    EXPECT_TRUE(w.btFunctions->isEnabled());
    EXPECT_EQ(w.btBackground->text(), "Background: set");

    // Go-To refusals come back as the dialog's messages.
    m_prompter.answerDialog(QDialog::Rejected, [](QDialog& d) {
        auto& g = static_cast<TfrmGoto&>(d);
        g.edGoto->setText("1");
        g.edLoop->setText("2");
        g.btSetClick();
    });
    w.btGotoClick();
    EXPECT_EQ(m_prompter.last().text, text::kIntersected);
    // Clear with no loop set is refused with kNoLoop.
    m_prompter.answerDialog(QDialog::Rejected,
                            [](QDialog& d) { static_cast<TfrmGoto&>(d).btClearClick(); });
    w.btGotoClick();
    EXPECT_EQ(m_prompter.last().text, text::kNoLoop);
}

TEST_F(FramixWindow, ClosingAsksAndSaveFailureStays) {
    TfrmMain& w = open();
    m_prompter.answerDialog(QDialog::Accepted);
    w.btBlankClick();
    ASSERT_TRUE(w.editor().modified());
    // Cancel keeps the window open.
    m_prompter.answer(ui::Button::Cancel);
    EXPECT_FALSE(w.close());
    EXPECT_EQ(m_prompter.last().text, text::kAskSave);
    // Yes with a save that fails (a folder in the file's place) keeps it open too.
    w.editor().setFileName(m_dir.filePath("media"));
    m_prompter.answer(ui::Button::Yes);
    EXPECT_FALSE(w.close());
    EXPECT_TRUE(w.editor().modified());
    // Yes with a good name saves and closes.
    w.editor().setFileName(media("DONE.ANX"));
    m_prompter.answer(ui::Button::Yes);
    EXPECT_TRUE(w.close());
    EXPECT_TRUE(QFile::exists(media("DONE.ANX")));
    // Saving also writes the .ANB companion next to the .ANX.
    EXPECT_TRUE(QFile::exists(media("DONE.ANB")));
}

TEST_F(FramixWindow, RunPreviewStartsThePlayerInTheWorkFolder) {
    {
        // Scoped so the file object is gone before the window reads the settings; the 160x48 sign
        // then shows up in the player command.
        settings::IniFile ini(m_dir.filePath("win/Framix.INI"));
        ini.writeString("System", "Sign Width", "160");
        ini.writeString("System", "Sign Height", "48");
    }
    TfrmMain& w = open();
    // With no frames, Run Preview starts nothing.
    w.btRunPreviewClick();
    EXPECT_TRUE(m_started.isEmpty()); // nothing to play
    m_prompter.answerDialog(QDialog::Accepted);
    w.btBlankClick();
    const QString name = w.editor().fileName();
    w.btRunPreviewClick();
    EXPECT_EQ(m_started, QStringList{"Reelo.EXE RUN.ANX 160 48 0"});
    // The player starts in the work folder, yet the program's own current folder is media again
    // afterwards. The message also keeps its name and modified state even though RUN.ANX was
    // written.
    EXPECT_EQ(QDir(m_startFolder).canonicalPath(), QDir(m_dir.filePath("work")).canonicalPath());
    EXPECT_EQ(QDir::current().canonicalPath(), QDir(media("")).canonicalPath());
    EXPECT_TRUE(QFile::exists(m_dir.filePath("work/RUN.ANX")));
    EXPECT_EQ(w.editor().fileName(), name);
    EXPECT_TRUE(w.editor().modified());
}

// Width is valid but bottom is not an integer. The error quotes the bad text, and the width is not
// taken either, so every value is checked before any is applied.
TEST_F(FramixWindow, SetupChecksEveryValueFirst) {
    TfrmMain& w = open();
    m_prompter.answerDialog(QDialog::Accepted, [](QDialog& d) {
        auto& s = static_cast<TfrmSetup&>(d);
        s.edWidth->setText("128");
        s.edBottom->setText("x1");
    });
    w.fileSetupClick();
    EXPECT_EQ(m_prompter.last().text, "'x1' is not a valid integer value");
    EXPECT_EQ(w.editor().signSize(), QSize(100, 50)); // nothing taken
    // A second Setup with valid values is applied and written to the settings file.
    m_prompter.answerDialog(QDialog::Accepted, [](QDialog& d) {
        auto& s = static_cast<TfrmSetup&>(d);
        s.edWidth->setText("128");
        s.edHeight->setText("32");
        s.cbAviStretch->setCurrentIndex(0);
        s.edDir1->setText("/tmp");
    });
    w.fileSetupClick();
    EXPECT_EQ(w.editor().signSize(), QSize(128, 32));
    EXPECT_EQ(w.sbSign->text(), "128 X 32");
    EXPECT_TRUE(iniText().contains("Sign Width=128\r\n"));
    EXPECT_TRUE(iniText().contains("AVI Stretch=0\r\n"));
    EXPECT_TRUE(iniText().contains("DIR1=/tmp\r\n"));
}

TEST_F(FramixWindow, TextObjectsFunctionsAndOpenOnStart) {
    TfrmMain& w = open();
    w.btTextClick(); // an empty message gets a black frame first
    ASSERT_EQ(w.editor().count(), 1);
    EXPECT_EQ(w.selectedText(), 0);
    w.edContent->setText("Hi");
    // setText does not emit textEdited, so the test emits it by hand, as typing would.
    emit w.edContent->textEdited("Hi");
    EXPECT_EQ(w.editor().frames()[0].texts[0].content, "Hi");
    w.edTextX->setText("7");
    w.edTextY->setText("abc");
    w.btUpdateClick(); // not a number: a beep, nothing moves
    EXPECT_EQ(w.editor().frames()[0].texts[0].x, 0);
    w.edTextY->setText("4");
    w.btUpdateClick();
    EXPECT_EQ(w.editor().frames()[0].texts[0].x, 7);
    // Pressing at (8,5) and dragging to (12,9) moves the text by (4,4): x goes from 7 to 11 and y
    // from 4 to 8.
    w.panelPress({8, 5});
    w.panelDrag({12, 9});
    EXPECT_EQ(w.editor().frames()[0].texts[0].x, 11);
    EXPECT_EQ(w.edTextY->text(), "8");

    m_prompter.answerDialog(QDialog::Accepted, [](QDialog& d) {
        auto& f = static_cast<TfrmFunctions&>(d);
        // The save and reopen below check that this functions string survives.
        f.edFunctions->setText("A500");
        f.cbSpeed->setCurrentIndex(3);
    });
    w.btFunctionsClick();
    EXPECT_EQ(w.lbFunctions->text(), "A500");
    EXPECT_EQ(w.lbSpeed->text(), "Fast");

    w.editor().setFileName(media("T.ANX"));
    ASSERT_TRUE(w.fileSaveClick());
    EXPECT_FALSE(w.editor().modified());
    // The first window is destroyed before a new one opens T.ANX on start, and the loaded message
    // is not marked modified.
    m_form.reset();
    TfrmMain& again = open(media("T.ANX"));
    ASSERT_EQ(again.editor().count(), 1);
    EXPECT_FALSE(again.editor().modified());
    EXPECT_EQ(again.edContent->text(), "Hi");
    EXPECT_EQ(again.lbFunctions->text(), "A500");
}

namespace {

// Answers a real modal dialog of class className as soon as it is shown (offscreen), by
// polling the application's modal widget from a timer of its own, so handlers nest.
void whenModal(const char* className, std::function<void(QWidget*)> act) {
    // The timer has no parent and deletes itself once the dialog shows. It fires from inside the
    // modal dialog's own event loop, so act runs while the dialog is still executing.
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, className, act] {
        QWidget* w = QApplication::activeModalWidget();
        // Any other modal widget, or none, leaves the timer polling.
        if (!w || !w->inherits(className))
            return;
        // Stopped before act, because act may open another modal loop in which this timer would
        // otherwise fire again.
        timer->stop();
        timer->deleteLater();
        act(w);
    });
    timer->start();
}

} // namespace

TEST_F(FramixWindow, NewAndOpenAskFirstAndAnUnnamedMessageIsSavedUnderAName) {
    TfrmMain& w = open();
    m_prompter.answerDialog(QDialog::Accepted);
    w.btBlankClick();
    // Cancel keeps the message; New after No discards it.
    m_prompter.answer(ui::Button::Cancel);
    w.fileNewClick();
    EXPECT_EQ(m_prompter.last().text, text::kAskSave);
    EXPECT_EQ(w.editor().count(), 1);
    m_prompter.answer(ui::Button::Cancel);
    w.fileOpenClick();
    // Cancel on the save question ends Open before any file dialog, so the last record is a
    // message.
    EXPECT_EQ(m_prompter.last().kind, ui::ScriptedPrompter::Kind::Message); // no file dialog
    EXPECT_EQ(w.editor().count(), 1);
    m_prompter.answer(ui::Button::No);
    w.fileNewClick();
    EXPECT_EQ(w.editor().count(), 0);
    EXPECT_FALSE(w.editor().modified());

    // Save of a message never named asks for a name in the source list's folder, not in
    // the folder the program runs in.
    QDir(m_dir.path()).mkpath("shows");
    w.setSourceFolder(m_dir.filePath("shows"));
    m_prompter.answerDialog(QDialog::Accepted);
    w.btBlankClick();
    // Queued for the Save As dialog that saving a message with no name brings up.
    m_prompter.answerFile(m_dir.filePath("shows/FIRST.ANX"));
    ASSERT_TRUE(w.fileSaveClick());
    EXPECT_EQ(m_prompter.last().kind, ui::ScriptedPrompter::Kind::SaveFile);
    EXPECT_EQ(QDir(m_prompter.last().folder).canonicalPath(),
              QDir(m_dir.filePath("shows")).canonicalPath());
    EXPECT_TRUE(QFile::exists(m_dir.filePath("shows/FIRST.ANX")));
    // The default NONAME.ANX is never written to the current folder.
    EXPECT_FALSE(QFile::exists(media("NONAME.ANX")));
    EXPECT_FALSE(w.editor().modified());
    // Yes to the closing question of an unnamed message, then Cancel in Save As: nothing
    // is lost and nothing is written.
    w.fileNewClick(); // saved: no question
    m_prompter.answerDialog(QDialog::Accepted);
    w.btBlankClick();
    // Yes to the close question opens Save As for the unnamed message. No file answer is queued
    // for it, so close fails and the frame stays.
    m_prompter.answer(ui::Button::Yes);
    EXPECT_FALSE(w.close());
    EXPECT_EQ(w.editor().count(), 1);
}

TEST_F(FramixWindow, UndoAndRedoFromTheKeyboard) {
    TfrmMain& w = open();
    // Key shortcuts reach the window only when it is the active one.
    QApplication::setActiveWindow(&w);
    m_prompter.answerDialog(QDialog::Accepted);
    w.btBlankClick();
    w.btTextClick();
    QTest::keyClicks(w.edContent, "AB"); // typing is one step
    ASSERT_EQ(w.editor().frames()[0].texts[0].content, "AB");
    EXPECT_TRUE(w.actUndo->isEnabled());
    EXPECT_FALSE(w.actRedo->isEnabled());
    // The first Ctrl+Z takes back the typing. The next two take back the text object and the blank
    // frame, which leaves the message empty and unmodified.
    QTest::keyClick(w.edContent, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(w.editor().frames()[0].texts[0].content, "");
    QTest::keyClick(&w, Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(&w, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(w.editor().count(), 0);
    EXPECT_FALSE(w.editor().modified());
    EXPECT_TRUE(w.sbModified->text().isEmpty());
    QTest::keyClick(&w, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(w.editor().count(), 1);
    EXPECT_EQ(w.lbPosition->text(), "1 of 1");
    // Ctrl+Shift+Z also redoes, bringing back the text object.
    QTest::keyClick(&w, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_EQ(w.editor().frames()[0].texts.size(), 1);
    EXPECT_EQ(w.sbModified->text(), "Modified");

    // A drag is one step, however many moves it takes.
    m_prompter.answerDialog(QDialog::Accepted, [](QDialog& d) {
        // A 20x10 frame leaves room for the drag.
        d.findChild<QLineEdit*>("edWidth")->setText("20");
        d.findChild<QLineEdit*>("edHeight")->setText("10");
    });
    w.btBlankClick();
    const int steps = w.editor().undoStack().count();
    w.panelPress({2, 2});
    for (int x = 3; x < 12; ++x)
        w.panelDrag({x, 2});
    w.panelRelease();
    // Nine one-pixel moves from x 2 end at 11, so edX shows 9. The whole drag adds a single undo
    // step, and undoing it puts edX back at 0.
    EXPECT_EQ(w.edX->text(), "9");
    EXPECT_EQ(w.editor().undoStack().count(), steps + 1);
    w.actUndo->trigger();
    EXPECT_EQ(w.edX->text(), "0");
}

namespace {

// The message a recovery file holds; empty when there is none.
Editor recoveredMessage(const QString& path) {
    // Returns an empty Editor when the file is missing or cannot be decoded.
    Editor e;
    QFile f(path);
    if (f.open(QIODevice::ReadOnly))
        if (const auto snapshot = platform::RecoveryFile::decode(f.readAll()))
            e.restoreState(snapshot->data);
    return e;
}

} // namespace

TEST_F(FramixWindow, RecoveryFileAfterAKillAndNoneAfterANormalClose) {
    // With a virtual clock, recovery timing moves only when advance() is called.
    platform::VirtualClock clock;
    m_clock = &clock;
    const QString recovery = m_dir.filePath("work/Framix.recovery");
    TfrmMain& w = open();
    m_prompter.answerDialog(QDialog::Accepted);
    w.btBlankClick();
    w.btTextClick();
    w.edContent->setText("Kept");
    emit w.edContent->textEdited("Kept");
    // Five seconds after the first change, the recovery file exists and holds the text.
    clock.advance(5000);
    ASSERT_TRUE(QFile::exists(recovery));
    EXPECT_EQ(recoveredMessage(recovery).frames()[0].texts[0].content, "Kept");
    // A later change waits for the half minute since the last write, then is on disk.
    w.btDelAllClick();
    clock.advance(20000);
    EXPECT_EQ(recoveredMessage(recovery).frames()[0].texts.size(), 1);
    clock.advance(15000);
    EXPECT_TRUE(recoveredMessage(recovery).frames()[0].texts.isEmpty());

    // Killed: nothing closes the window. The next start offers the message back.
    m_form.reset();
    ASSERT_TRUE(QFile::exists(recovery));
    // Answers Yes to the offer of the recovered message on the next start.
    m_prompter.answer(ui::Button::Yes);
    TfrmMain& again = open();
    EXPECT_TRUE(m_prompter.messages().last().startsWith("The Message Editor was not closed"));
    ASSERT_EQ(again.editor().count(), 1);
    EXPECT_TRUE(again.editor().frames()[0].texts.isEmpty());
    // The recovered message comes back modified and without a file name.
    EXPECT_TRUE(again.editor().modified());
    EXPECT_FALSE(again.editor().isNamed());
    // A normal close (the changes thrown away) leaves no recovery file.
    m_prompter.answer(ui::Button::No);
    EXPECT_TRUE(again.close());
    EXPECT_FALSE(QFile::exists(recovery));
}

TEST_F(FramixWindow, SetupStaysOpenOnARefusalThroughTheRealDialog) {
    // A real WidgetsPrompter shows actual QMessageBox windows, and whenModal answers them.
    ui::WidgetsPrompter real;
    m_real = &real;
    TfrmMain& w = open();
    QString message;
    bool stayedOpen = false;
    QString selected;
    whenModal("framix::TfrmSetup", [&](QWidget* d) {
        auto* s = static_cast<TfrmSetup*>(d);
        s->edWidth->setText("100000");
        s->edBottom->setText("3");
        // Registered before accept, so the refusal box is answered while accept is still running.
        whenModal("QMessageBox", [&](QWidget* box) {
            message = static_cast<QMessageBox*>(box)->text();
            static_cast<QMessageBox*>(box)->button(QMessageBox::Ok)->click();
        });
        // Width 100000 is refused, so the dialog stays visible with the bad width selected.
        s->accept();
        stayedOpen = s->isVisible();
        selected = s->edWidth->selectedText();
        s->edWidth->setText("160");
        // The second accept takes width 160 together with the bottom 3 typed the first time.
        s->accept();
    });
    w.fileSetupClick();
    EXPECT_EQ(message, "Width must be between 16 and 512.");
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(selected, "100000");
    // Taken as typed the second time, everything at once.
    EXPECT_EQ(w.editor().signSize(), QSize(160, 50));
    EXPECT_EQ(w.settings().tftB, 3);
}

TEST_F(FramixWindow, GotoAndVideoOptionsStayOpenOnARefusal) {
    TfrmMain& w = open();
    // Three frames, so that loop 12 is out of range and loop 2 is valid.
    for (int k = 0; k < 3; ++k) {
        m_prompter.answerDialog(QDialog::Accepted);
        w.btBlankClick();
    }
    bool openAfterRefusal = false;
    m_prompter.answerDialog(QDialog::Accepted, [&](QDialog& d) {
        auto& g = static_cast<TfrmGoto&>(d);
        g.edGoto->setText("1");
        g.edLoop->setText("12");
        g.btSetClick();
        openAfterRefusal = g.action() == TfrmGoto::None && g.edLoop->text() == "12" &&
                           g.edLoop->selectedText() == "12";
        g.edLoop->setText("2");
        g.btSetClick();
    });
    w.btGotoClick();
    EXPECT_TRUE(openAfterRefusal);
    EXPECT_TRUE(m_prompter.messages().contains(text::kLoopRange));
    // The caption shows the go-to frame as 001 and the loop as 2.
    EXPECT_EQ(w.btGoto->text(), "Go-To: 001, Loop: 2");

    // Built directly with 25 and the scripted prompter; no main window is involved.
    TfrmAviOptions avi(25, m_prompter);
    avi.edInterval->setText("1234567890");
    avi.accept();
    // 1234567890 is above 999999999, so the dialog stays with the bad text selected.
    EXPECT_NE(avi.result(), QDialog::Accepted);
    EXPECT_EQ(m_prompter.last().text,
              "The interval must be a whole number from 0 to 999999999 (ms).");
    EXPECT_EQ(avi.edInterval->selectedText(), "1234567890");
    avi.edInterval->setText("999999999");
    avi.accept();
    EXPECT_EQ(avi.result(), QDialog::Accepted);
}

TEST_F(FramixWindow, SourceFilesPreviewAndDeleteWithCompanions) {
    QFile::copy(sourceDir() + "/samples/NEWS.ANX", media("NEWS.ANX"));
    // Companion names that differ from the message only in letter case are still found and deleted
    // with it.
    for (const char* name : {"news.ana", "NEWS.Anb"}) {
        QFile f(media(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    QImage png(30, 20, QImage::Format_RGB32);
    png.fill(Qt::green);
    ASSERT_TRUE(png.save(media("LOGO.png"), "PNG"));
    TfrmMain& w = open();
    w.selectSource("LOGO.png");
    EXPECT_EQ(w.lbSize->text(), "Size: 30 X 20");
    EXPECT_TRUE(w.btInsert->isEnabled());
    // Preview shows a message's first frame.
    w.selectSource("NEWS.ANX");
    // The Rejected answer closes the preview at once; last() records its class.
    m_prompter.answerDialog(QDialog::Rejected);
    w.btPreviewClick();
    EXPECT_EQ(m_prompter.last().dialogClass, "framix::TfrmPreview");
    // Deleting it names its companions and takes them along.
    m_prompter.answer(ui::Button::Yes);
    w.deleteSourceFile();
    EXPECT_EQ(m_prompter.last().text,
              QString(text::kAskDeleteFile) + "\nnews.ana and NEWS.Anb will be deleted with it.");
    for (const char* name : {"NEWS.ANX", "news.ana", "NEWS.Anb"})
        EXPECT_FALSE(QFile::exists(media(name))) << name;
}

TEST_F(FramixWindow, SignSizeFromTheSettingsIsCorrectedAndSaidOnce) {
    {
        settings::IniFile ini(m_dir.filePath("win/Framix.INI"));
        // Both values are out of range, so they are corrected to 512x256. Exactly one message says
        // so, quoting the bad setting.
        ini.writeString("System", "Sign Width", "100000");
        ini.writeString("System", "Sign Height", "100000");
    }
    TfrmMain& w = open();
    EXPECT_EQ(w.editor().signSize(), QSize(512, 256));
    const QStringList said = m_prompter.messages();
    ASSERT_EQ(said.size(), 1);
    EXPECT_TRUE(said[0].contains("Sign Width=100000")) << said[0].toStdString();
}

TEST_F(FramixWindow, CaptionsFollowWhatIsShown) {
    TfrmMain& w = open();
    // Nothing to insert: the menu entries are off with the buttons.
    EXPECT_FALSE(w.btInsert->isEnabled());
    EXPECT_FALSE(w.actInsert->isEnabled());
    EXPECT_FALSE(w.actReplace->isEnabled());
    EXPECT_FALSE(w.actDelete->isEnabled());
    w.btTextClick();
    EXPECT_TRUE(w.actDelete->isEnabled());
    // The "B" square keeps a caption that shows on its colour once a text is selected.
    w.selectText(0);
    // On the B square the caption is white, and on F it is black.
    EXPECT_TRUE(w.btB->styleSheet().contains("color: white")) << w.btB->styleSheet().toStdString();
    EXPECT_TRUE(w.btF->styleSheet().contains("color: black"));
    // A frame that is no travel frame shows no speed letter on the travel label.
    EXPECT_EQ(w.btTravelSpeed->text(), "Travel()");
    w.btTravelClick();
    m_prompter.answerDialog(QDialog::Accepted, [](QDialog& d) {
        d.findChild<QComboBox*>("cbSpeed")->setCurrentIndex(0);
    });
    w.btTravelSpeedClick();
    EXPECT_EQ(w.btTravelSpeed->text(), "Travel(A)");
    EXPECT_EQ(w.lbSpeed->text(), "Slowest");
}

TEST_F(FramixWindow, PreviewOfALargePictureZoomedInDrawsWhatIsInView) {
    QImage big(4000, 3000, QImage::Format_RGB32);
    for (int y = 0; y < big.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(big.scanLine(y));
        for (int x = 0; x < big.width(); ++x)
            line[x] = qRgb(x % 256, y % 256, 90);
    }
    // Built directly, with no main window.
    TfrmPreview preview(media("big.bmp"), big);
    preview.resize(480, 360);
    auto* zoomIn = preview.findChild<QPushButton*>("btZoomIn");
    // Seven zoom steps from 100% reach 800%.
    for (int k = 0; k < 7; ++k)
        zoomIn->click();
    EXPECT_EQ(preview.findChild<QLabel*>("lbZoom")->text(), "800%");
    auto* view = preview.findChild<QWidget*>("ZoomView");
    ASSERT_NE(view, nullptr);
    // The view holds the whole 4000x3000 picture at eight times its size.
    EXPECT_EQ(view->size(), QSize(32000, 24000));
    // What is in view, eight screen pixels a picture pixel.
    const QImage shown = view->grab(QRect(0, 0, 64, 16)).toImage();
    // At 8x, screen pixel (43,10) lies inside picture pixel (5,1), and (56,0) is the first screen
    // pixel of picture pixel (7,0).
    EXPECT_EQ(shown.pixel(5 * 8 + 3, 1 * 8 + 2), big.pixel(5, 1));
    EXPECT_EQ(shown.pixel(7 * 8, 0), big.pixel(7, 0));
    // The zoom is kept for the next opening; back to 100 % for the tests after this one.
    for (int k = 0; k < 7; ++k)
        preview.findChild<QPushButton*>("btZoomOut")->click();
}
