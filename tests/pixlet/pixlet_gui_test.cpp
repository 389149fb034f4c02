/*
 * Drives the main editor window through its actions, tool buttons, mouse and key events. A
 * ScriptedPrompter supplies the answers to its questions and file dialogs, and a VirtualClock is
 * advanced by hand to reach the recovery timer. The Window fixture copies the shipped ColorDef.INI
 * into a fresh program folder, clears the clipboard and opens one TfrmMain; start() makes another
 * to act as a later run, and TearDown queues an Ok so the quit question lets the window close.
 * Results are read back from the editor, the widgets, the prompter's record and the files left in
 * the temporary folders. The last test opens the real file dialogs through WidgetsPrompter.
 */
#include "common/platform/clock.h"
#include "common/platform/recoveryfile.h"
#include "common/ui/prompter.h"
#include "pixlet/core/files.h"
#include "pixlet/tfrmcolors.h"
#include "pixlet/tfrmmain.h"
#include "pixlet/tfrmparam.h"
#include "pixlet/widgets.h"
#include "pixlettest.h"

#include <gtest/gtest.h>

#include "tests/ui/windowfitcheck.h"

#include "tests/ui/realdialog.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace pixlet;

namespace {

struct Window : ::testing::Test {
    pixlettest::Folders folders;
    ui::ScriptedPrompter prompter;
    // Each window gets this clock, so a test can make the recovery file appear by advancing it
    // instead of waiting.
    platform::VirtualClock clock;
    std::unique_ptr<TfrmMain> form;

    void SetUp() override {
        // Each test works from a copy of the shipped ColorDef.INI, so the default palettes match
        // the ones the program ships with.
        QFile::copy(qEnvironmentVariable("SIGNSUITE_BIN_DIR") + "/ColorDef.INI",
                    folders.prog("ColorDef.INI"));
        // The clipboard is shared by the whole process; clearing it keeps Paste off at start, as
        // the first test expects.
        QApplication::clipboard()->clear();
        start();
    }
    // A new window, as a new start of the program makes it.
    void start() {
        form = std::make_unique<TfrmMain>(prompter, folders.prog(""), nullptr, &clock);
        form->show();
    }
    void TearDown() override {
        // A test may already have reset form; if not, an Ok is queued so the quit question lets
        // close() go through.
        if (form) {
            prompter.answer(ui::Button::Ok);
            form->close();
        }
    }
    // A press, one move and a release on the canvas widget, in widget coordinates, which the
    // drawing and marquee tools take as a single drag.
    void drag(QPoint from, QPoint to) {
        QTest::mousePress(form->Img, Qt::LeftButton, {}, from);
        QTest::mouseMove(form->Img, to);
        QTest::mouseRelease(form->Img, Qt::LeftButton, {}, to);
    }
    QByteArray ini() { return pixlettest::readFile(folders.win("Framix.INI")); }
};

// A first start with no settings file writes the missing keys and opens with tool 4 checked and
// every edit command off, since nothing is selected, nothing has changed and the clipboard is
// empty.
TEST_F(Window, StartsWithTheMarqueeAndWritesMissingSettings) {
    EXPECT_EQ(form->windowTitle(), "Graphics Editor 4.3");
    EXPECT_EQ(form->size(), QSize(750, 540));
    EXPECT_EQ(form->editor().canvas().size(), QSize(625, 415));
    EXPECT_EQ(form->editor().zoom().regionSize(), QSize(63, 42));
    EXPECT_TRUE(form->toolButtons[4]->isChecked());
    EXPECT_EQ(form->toolButtons[13]->toolTip(), "Customed Frame");
    EXPECT_TRUE(ini().contains("Kind=2"));
    EXPECT_TRUE(ini().contains("Color 16=255"));
    EXPECT_TRUE(ini().contains("TFT R=1"));
    for (QAction* a :
         {form->actCut, form->actCopy, form->actPaste, form->actUndo, form->actRedo, form->actSave})
        EXPECT_FALSE(a->isEnabled()) << a->text().toStdString();
    EXPECT_TRUE(form->actColorPallet->isEnabled());
    EXPECT_EQ(form->palZoomStatus->text(), "Normal");
}

TEST_F(Window, MainWindowFitsTheScreen) {
    EXPECT_TRUE(fitsTheScreen(form.get()));
    EXPECT_TRUE(hasThePartSizeAt96Dpi(form.get(), QSize(750, 540)));
}

TEST_F(Window, EnablingFollowsTheMarqueeUndoFramesAndClipboard) {
    // The drag from (10,10) to (20,15) leaves a selection, so Cut and Undo come on. The panel
    // shows the start and a 10 by 5 span, yet the copied image measures 8 by 3.
    drag({10, 10}, {20, 15});
    form->checkCutCopy();
    EXPECT_TRUE(form->actCut->isEnabled());
    EXPECT_TRUE(form->actUndo->isEnabled());
    EXPECT_TRUE(form->spdUNDO->isEnabled());
    EXPECT_EQ(form->panels[2]->text(), "10,10  (10,5)");
    form->actCopy->trigger();
    EXPECT_EQ(QApplication::clipboard()->image().size(), QSize(8, 3));
    EXPECT_TRUE(form->actPaste->isEnabled());

    // A drag with no width leaves an empty selection, so Cut and Copy go off again.
    drag({10, 10}, {10, 30});
    form->checkCutCopy();
    EXPECT_FALSE(form->actCut->isEnabled());
    EXPECT_FALSE(form->actCopy->isEnabled());

    // Tool 12 makes Save available and tool 0 takes it away, so Save follows the chosen tool.
    form->toolButtons[12]->click();
    EXPECT_TRUE(form->actSave->isEnabled());
    form->toolButtons[0]->click();
    EXPECT_FALSE(form->actSave->isEnabled());

    // Tool 10 with a click at (300,200) opens zoom on a 63 by 42 region around the click: 300 - 31
    // = 269 and 200 - 21 = 179, and adding 63 and 42 gives the far corner (332,221). While zoomed,
    // frame tools 12 and 13 are off and tool 0 is checked.
    form->toolButtons[10]->click();
    QTest::mouseClick(form->Img, Qt::LeftButton, {}, QPoint(300, 200));
    EXPECT_EQ(form->palZoomStatus->text(), "Zoom");
    EXPECT_EQ(form->panels[0]->text(), "Zoom: (269,179) - (332,221)");
    EXPECT_FALSE(form->toolButtons[12]->isEnabled());
    EXPECT_FALSE(form->toolButtons[13]->isEnabled());
    EXPECT_TRUE(form->toolButtons[0]->isChecked());
    EXPECT_TRUE(form->palZoomWin->isVisible());
    // Dragging the overview pans the region once released.
    QTest::mousePress(form->palZoomWin, Qt::LeftButton, {}, QPoint(30, 20));
    QTest::mouseMove(form->palZoomWin, QPoint(10, 30));
    QTest::mouseRelease(form->palZoomWin, Qt::LeftButton, {}, QPoint(10, 30));
    // The drag went 20 left and 10 down, and the region moved 20 right and 10 up, from (269,179)
    // to (289,169).
    EXPECT_EQ(form->panels[0]->text(), "Zoom: (289,169) - (352,211)");
    // Triggering the zoom tool's menu item again leaves zoom, turns tool 12 back on and hides the
    // overview.
    form->toolItems[10]->trigger();
    EXPECT_EQ(form->palZoomStatus->text(), "Normal");
    EXPECT_TRUE(form->toolButtons[12]->isEnabled());
    EXPECT_FALSE(form->palZoomWin->isVisible());
}

TEST_F(Window, QuitAsksAndWritesTheCanvasOnOk) {
    // Tool 5 clicked at (7,8) is expected to leave that pixel in the foreground colour
    // (224,224,192). Cancel keeps the window open and writes nothing; Ok closes it and stores the
    // whole canvas as SysCanvas.BMP in the work folder.
    form->toolButtons[5]->click();
    QTest::mouseClick(form->Img, Qt::LeftButton, {}, QPoint(7, 8));
    prompter.answer(ui::Button::Cancel);
    EXPECT_FALSE(form->close());
    EXPECT_EQ(prompter.last().text, "Are you sure you want to quit?");
    EXPECT_FALSE(QFile::exists(folders.work("SysCanvas.BMP")));
    prompter.answer(ui::Button::Ok);
    EXPECT_TRUE(form->close());
    const QImage stored(folders.work("SysCanvas.BMP"));
    ASSERT_EQ(stored.size(), QSize(625, 415));
    EXPECT_EQ(stored.pixel(7, 8), qRgb(224, 224, 192));
    form.reset();
    // The next start shows the stored canvas.
    TfrmMain next(prompter, folders.prog(""));
    EXPECT_EQ(next.editor().canvas().pixel(7, 8), qRgb(224, 224, 192));
    prompter.answer(ui::Button::Ok);
    next.close();
}

TEST_F(Window, SetupRefusesTextAndAppliesAKindChange) {
    const QByteArray before = ini();
    // The height typed here is "4x", so the refusal is shown and the file and the palette command
    // stay as before, even though kind 0 was chosen.
    prompter.answerDialog(QDialog::Accepted, [](QDialog& d) {
        auto& setup = dynamic_cast<TfrmParam&>(d);
        EXPECT_EQ(setup.edtSignW->text(), "100");
        setup.edtSignH->setText("4x");
        setup.cboColorKind->setCurrentIndex(0);
    });
    form->actSetup->trigger();
    EXPECT_EQ(prompter.last().text, "'4x' is not a valid integer value");
    EXPECT_EQ(ini(), before);
    EXPECT_TRUE(form->actColorPallet->isEnabled());

    // This input is valid: kind 0 turns the palette command off, shows only the first 8 swatches
    // and sets the foreground to (224,0,0).
    prompter.answerDialog(QDialog::Accepted, [](QDialog& d) {
        auto& setup = dynamic_cast<TfrmParam&>(d);
        setup.edtSignW->setText("128");
        setup.edtSignH->setText("32");
        setup.cboColorKind->setCurrentIndex(0);
    });
    form->actSetup->trigger();
    EXPECT_TRUE(ini().contains("Sign Width=128"));
    EXPECT_TRUE(ini().contains("Kind=0"));
    EXPECT_FALSE(form->actColorPallet->isEnabled());
    EXPECT_TRUE(form->swatches[7]->isVisibleTo(form.get()));
    EXPECT_FALSE(form->swatches[8]->isVisibleTo(form.get()));
    EXPECT_EQ(form->editor().foreground(), qRgb(224, 0, 0));
}

TEST_F(Window, PaletteDialogSavesSlotsAndSetsColours) {
    // Default asks a question, answered by the queued Yes, and turns Save on. Pressing supported
    // code 0x6D and then palSlots[2] puts that code at index 2, which the file keeps as Color
    // 3=109; Foreground then makes its colour, (96,96,64), the editor's.
    prompter.answerDialog(QDialog::Accepted, [](QDialog& d) {
        auto& colors = dynamic_cast<TfrmColors&>(d);
        EXPECT_EQ(colors.supported.size(), 256);
        EXPECT_FALSE(colors.btSave->isEnabled());
        colors.btDefault->click();
        EXPECT_TRUE(colors.btSave->isEnabled());
        emit colors.supported[0x6D]->pressed(Qt::LeftButton);
        emit colors.palSlots[2]->pressed(Qt::LeftButton);
        colors.btSave->click();
        EXPECT_FALSE(colors.btSave->isEnabled());
        colors.btForeground->click();
    });
    prompter.answer(ui::Button::Yes); // "Default", asked from inside the dialog
    form->actColorPallet->trigger();
    ASSERT_FALSE(prompter.messages().isEmpty());
    EXPECT_EQ(prompter.messages().first(), "Sure to use the default color pallet of system?");
    EXPECT_TRUE(ini().contains("Color 3=109"));
    EXPECT_TRUE(ini().contains("Color 2=128"));
    EXPECT_EQ(form->editor().foreground(), qRgb(96, 96, 64));
    EXPECT_EQ(form->swatches[2]->colour(), QColor(96, 96, 64));
}

TEST_F(Window, TypingWithTheTextToolAndOpeningFiles) {
    // SMALL.FNT offers no sizes, so the size box stays empty. With tool 9, a click places the text
    // at (15,15), "AA" and one Backspace leave a single character, and a click elsewhere ends the
    // typing; the checked pixels show that character in the foreground at (10,10) while (16,10)
    // stays black.
    ASSERT_TRUE(pixlettest::writeFile(folders.prog("SMALL.FNT"), pixlettest::smallVor()));
    form->cboFonts->clear();
    form->cboFonts->addItem("SMALL.FNT");
    form->cboFonts->setCurrentIndex(0);
    emit form->cboFonts->activated(0);
    EXPECT_EQ(form->cboFontSizes->count(), 0);
    form->toolButtons[9]->click();
    QTest::mouseClick(form->Img, Qt::LeftButton, {}, QPoint(15, 15));
    QTest::keyClicks(form->Img, "AA");
    QTest::keyClick(form->Img, Qt::Key_Backspace);
    QTest::mouseClick(form->Img, Qt::LeftButton, {}, QPoint(300, 300));
    EXPECT_EQ(form->editor().canvas().pixel(10, 10), qRgb(224, 224, 192));
    EXPECT_EQ(form->editor().canvas().pixel(16, 10), qRgb(0, 0, 0));

    // A file that is not a bitmap: the reader's text, the canvas unchanged.
    const QImage before = form->editor().canvas();
    ASSERT_TRUE(pixlettest::writeFile(folders.path("bad.bmp"), "nothing"));
    prompter.answerFile(folders.path("bad.bmp"));
    form->actLoadCanvas->trigger();
    EXPECT_TRUE(prompter.last().text.contains("bad.bmp"));
    EXPECT_EQ(form->editor().canvas(), before);

    // Opening a JPEG writes a bitmap beside it with the same base name and puts its 4 by 4 picture
    // up as a pending paste at the top left; byte 28 of the BMP header, the bits per pixel, must
    // be 8.
    QFile::copy(qEnvironmentVariable("SIGNSUITE_SOURCE_DIR") + "/tests/anx/data/grey.jpg",
                folders.path("grey.JPG"));
    form->openFile(folders.path("grey.JPG"));
    EXPECT_TRUE(form->editor().pastePending());
    EXPECT_EQ(form->editor().pasteBox(), QRect(0, 0, 4, 4));
    EXPECT_EQ(pixlettest::readFile(folders.path("grey.BMP"))[28], char(8));
}

// The canvas of a run that was killed comes back at the next start; a normal close leaves
// no recovery file.
TEST_F(Window, CanvasOfAKilledRunIsOfferedBack) {
    form->toolButtons[1]->click();
    drag({10, 10}, {40, 30});
    const QImage drawn = form->editor().canvas();
    // Advancing the clock by RecoveryFile's longest delay makes it write Pixlet.recovery without
    // any real wait.
    clock.advance(platform::RecoveryFile::kMaxDelayMs);
    ASSERT_TRUE(QFile::exists(folders.work("Pixlet.recovery")));
    form.reset(); // no quit question, no stored canvas: as after "kill -9"
    ASSERT_FALSE(QFile::exists(folders.work("SysCanvas.BMP")));

    start();
    // The new window asks its start questions only when startQuestions is called, and Yes takes
    // the recovered canvas back.
    prompter.answer(ui::Button::Yes);
    form->startQuestions();
    EXPECT_TRUE(prompter.last().text.contains("not closed normally"))
        << prompter.last().text.toStdString();
    EXPECT_EQ(form->editor().canvas(), drawn);
    form->startQuestions(); // asked once
    EXPECT_EQ(prompter.asked().size(), 1);

    // A normal quit leaves no recovery file of any name in the work folder.
    prompter.answer(ui::Button::Ok);
    EXPECT_TRUE(form->close());
    form.reset();
    EXPECT_TRUE(QDir(folders.work("")).entryList({"*.recovery*"}, QDir::Files).isEmpty());
}

// A sign size far out of range in Framix.INI is used in range and said once; Setup refuses
// one with the range.
TEST_F(Window, SignSizeOutOfRangeIsCorrectedAndRefused) {
    // The window is closed before the file is written, so the next start reads the out-of-range
    // sizes. Both are clamped to the top of their range and reported in one message, though
    // startQuestions runs twice.
    form.reset();
    ASSERT_TRUE(pixlettest::writeFile(folders.win("Framix.INI"),
                                      "[System]\r\nSign Width=100000\r\nSign Height=100000\r\n"));
    start();
    form->startQuestions();
    form->startQuestions();
    ASSERT_EQ(prompter.messages().size(), 1);
    EXPECT_EQ(prompter.messages().first(), "Framix.INI holds settings out of range:\n"
                                           "Sign Width=100000 is outside 16 to 512: 512 is used.\n"
                                           "Sign Height=100000 is outside 8 to 256: 256 is used.");
    EXPECT_EQ(form->editor().signSize(), QSize(512, 256));

    prompter.answerDialog(QDialog::Accepted,
                          [](QDialog& d) { dynamic_cast<TfrmParam&>(d).edtSignW->setText("0"); });
    // The refusal must leave the settings file byte for byte as it was.
    const QByteArray before = ini();
    form->actSetup->trigger();
    EXPECT_EQ(prompter.last().text, "Width must be between 16 and 512.");
    EXPECT_EQ(ini(), before);
}

// The sign fonts and the system families make one list in name order.
TEST_F(Window, FontListIsSortedAsOne) {
    if (QFontDatabase::families().isEmpty())
        GTEST_SKIP() << "no system font installed";
    form.reset();
    for (const char* name : {"ZED.FNT", "ABC.FNT"})
        ASSERT_TRUE(pixlettest::writeFile(folders.prog(name), pixlettest::smallVor()));
    // Windows Font=1 is set before the start so that system families join the two sign fonts; more
    // than 2 items shows both are present.
    ASSERT_TRUE(pixlettest::writeFile(folders.win("Framix.INI"), "[Font]\r\nWindows Font=1\r\n"));
    start();
    QStringList items;
    for (int i = 0; i < form->cboFonts->count(); ++i)
        items << form->cboFonts->itemText(i);
    EXPECT_TRUE(items.contains("ZED.FNT"));
    EXPECT_GT(items.size(), 2);
    QStringList sorted = items;
    // The list must already equal its case-insensitive stable sort, so sign fonts and families are
    // interleaved by name rather than grouped.
    std::stable_sort(sorted.begin(), sorted.end(), [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    EXPECT_EQ(items, sorted);
}

// A bitmap that ends before its pixels, or whose pixels would start past its end, is refused
// like any file that is no bitmap; the canvas stays as it was.
TEST_F(Window, TruncatedBitmapIsRefused) {
    // A valid 40 by 30 bitmap is written and then damaged three ways: 100 bytes cut off the end,
    // only the first 54 bytes kept, and the pixel offset in bytes 10 and 11 raised past the end of
    // the file.
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(qRgb(0, 255, 0));
    QString error;
    ASSERT_TRUE(writeBitmap(picture, folders.path("whole.bmp"), &error));
    const QByteArray whole = pixlettest::readFile(folders.path("whole.bmp"));
    QByteArray pastEnd = whole;
    pastEnd[10] = char(0x00);
    pastEnd[11] = char(0x40); // pixels said to start at 16384
    const std::pair<const char*, QByteArray> files[] = {
        {"cut.bmp", whole.left(whole.size() - 100)},
        {"header.bmp", whole.left(54)},
        {"offset.bmp", pastEnd},
    };
    const QImage before = form->editor().canvas();
    // Each damaged file is tried as a canvas, where a message must start with its name, and
    // through Open, which must leave no pending paste.
    for (const auto& [name, bytes] : files) {
        ASSERT_TRUE(pixlettest::writeFile(folders.path(name), bytes));
        prompter.answerFile(folders.path(name));
        form->actLoadCanvas->trigger();
        EXPECT_TRUE(prompter.last().text.startsWith(QString(name) + ": ")) << name;
        EXPECT_EQ(prompter.last().kind, ui::ScriptedPrompter::Kind::Message) << name;
        EXPECT_EQ(form->editor().canvas(), before) << name;
        prompter.answerFile(folders.path(name));
        form->actOpen->trigger();
        EXPECT_FALSE(form->editor().pastePending()) << name;
    }
    // The undamaged file still reads, so the refusals come from the damage alone.
    EXPECT_FALSE(readBitmap(folders.path("whole.bmp"), &error).isNull());
}

// A JPEG whose bitmap cannot go beside it asks where to write it, proposing the same name in
// the home folder; Cancel opens nothing.
TEST_F(Window, JpegInAFolderThatCannotTakeItsBitmapAsksWhere) {
    // HOME is pointed inside the test folders so the proposed path can be checked exactly; it is
    // restored at the end.
    const QByteArray home = qgetenv("HOME");
    qputenv("HOME", folders.path("home").toLocal8Bit());
    QDir().mkpath(folders.path("home"));
    QDir().mkpath(folders.path("pics/photo.BMP")); // stands where the bitmap would go
    QFile::copy(qEnvironmentVariable("SIGNSUITE_SOURCE_DIR") + "/tests/anx/data/grey.jpg",
                folders.path("pics/photo.jpg"));

    form->openFile(folders.path("pics/photo.jpg")); // no answer: the dialog is cancelled
    // The cancel shows no message; the only record is the save-file question with the home path
    // proposed.
    EXPECT_EQ(prompter.last().kind, ui::ScriptedPrompter::Kind::SaveFile);
    EXPECT_EQ(prompter.last().folder, folders.path("home/photo.BMP"));
    EXPECT_EQ(prompter.messages().size(), 0);
    EXPECT_FALSE(form->editor().pastePending());

    // With the path answered, the JPEG opens as in the earlier test and its bitmap lands in the
    // home folder.
    prompter.answerFile(folders.path("home/photo.BMP"));
    form->openFile(folders.path("pics/photo.jpg"));
    EXPECT_TRUE(form->editor().pastePending());
    EXPECT_EQ(form->editor().pasteBox(), QRect(0, 0, 4, 4));
    EXPECT_TRUE(QFile::exists(folders.path("home/photo.BMP")));
    qputenv("HOME", home);
}

// The real save dialog: after sign9.bmp the next Save proposes sign10.bmp, a bitmap.
TEST(PixletRealDialogs, TheNextSaveProposesTheNextNumberAsABitmap) {
    pixlettest::Folders folders;
    QFile::copy(qEnvironmentVariable("SIGNSUITE_BIN_DIR") + "/ColorDef.INI",
                folders.prog("ColorDef.INI"));
    // WidgetsPrompter opens the real QFileDialog, and the step given to onNextModal is handed the
    // next dialog of that type that opens.
    ui::WidgetsPrompter widgets;
    TfrmMain form(widgets, folders.prog(""));
    form.show();
    form.toolButtons[12]->click(); // the sign frame: "&Save..." saves it
    ASSERT_TRUE(form.actSave->isEnabled());

    // save records what the dialog showed, then enters either the given path or, when it is empty,
    // the name the dialog proposed.
    const auto save = [&](const QString& typed) {
        FileDialogView seen;
        onNextModal<QFileDialog>([&](QFileDialog* d) {
            seen = readFileDialog(d);
            enterFileName(d, typed.isEmpty() ? fileNameField(d)->text() : typed);
        });
        form.actSave->trigger();
        return seen;
    };
    // Saving as sign9 gives sign9.bmp, and the next dialog proposes sign10.bmp in the same folder,
    // raising the trailing number by one.
    save(folders.path("sign9"));
    const FileDialogView second = save(QString());
    EXPECT_EQ(second.folder, folders.path(""));
    EXPECT_EQ(second.name, "sign10.bmp");
    EXPECT_EQ(second.types, QStringList{"Bitmap File"});
    EXPECT_EQ(QDir(folders.path("")).entryList({"*.bmp"}, QDir::Files),
              (QStringList{"sign10.bmp", "sign9.bmp"}));

    // "Save Canvas..." proposes the name it showed last, as a bitmap too.
    onNextModal<QFileDialog>([&](QFileDialog* d) { enterFileName(d, folders.path("wall")); });
    form.actSaveCanvas->trigger();
    FileDialogView canvas;
    onNextModal<QFileDialog>([&](QFileDialog* d) {
        canvas = readFileDialog(d);
        d->reject();
    });
    form.actSaveCanvas->trigger();
    EXPECT_EQ(canvas.name, "wall.bmp");
    EXPECT_TRUE(QFile::exists(folders.path("wall.bmp")));

    // The real quit question is a QMessageBox, so Ok is clicked on it to let the window close.
    onNextModal<QMessageBox>([](QMessageBox* box) { box->button(QMessageBox::Ok)->click(); });
    form.close();
}

} // namespace
