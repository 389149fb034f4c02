// The Score Editor's window offscreen, with scripted answers, a virtual clock and in-memory
// lines: start-up, the save question, New, Open, Save, Import, Export, field setup, the sign
// commands and what closing writes.
#include "common/link/packet.h"
#include "common/link/scorecommand.h"
#include "common/link/transport.h"
#include "common/platform/clock.h"
#include "common/settings/framixini.h"
#include "common/settings/transini.h"
#include "common/ui/prompter.h"
#include "tallo/tmainform.h"
#include "tallo/tsettxtform.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QValidator>

#include <gtest/gtest.h>

#include "tests/ui/windowfitcheck.h"

#include "tests/ui/realdialog.h"

namespace {

// The same example board as the document test uses: sign ID 7, 90 s, a text field and a time
// field.
const QByteArray kExample = "@@@@@@@@@@@@@@@@@@@@@@{P,N=07,M=ZOR}\r\n{F,SCORE.TX2}\r\n{W}\r\n"
                            "{T,X=000,Y=000,^F2^CR^S0HOME 12}\r\n"
                            "{T,X=064,Y=000,^F0^CG^SB^T2}\r\n{K,00000130}\r\n{E}";

// Runs the main window with a scripted prompter, a virtual clock and in-memory serial lines. The
// window is built only when a test first asks for it, so settings files and environment changes
// made before that are what it reads.
class TalloGui : public ::testing::Test {
protected:
    // QApplication is created once per process. argc and argv are static because QApplication
    // keeps references to them after this call.
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "tallo_gui_test";
        static char* argv[] = {name, nullptr};
        if (!QApplication::instance())
            new QApplication(argc, argv);
    }
    void SetUp() override {
        ASSERT_TRUE(m_tmp.isValid());
        for (const char* d : {"cfg", "work", "docs", "other"})
            QDir(m_tmp.path()).mkpath(QString::fromLatin1(d));
        // Settings, work and program folders all point into the temporary folder, so nothing
        // outside it is read or written.
        qputenv("SIGNSUITE_WINDIR", path("cfg").toLocal8Bit());
        qputenv("SIGNSUITE_WORKDIR", path("work").toLocal8Bit());
        qputenv("SIGNSUITE_PROGDIR", path("work").toLocal8Bit());
        m_env.clock = &m_clock;
        m_env.prompter = &m_prompter;
        // The shipped fonts, so no font goes missing.
        m_env.programFolder = qEnvironmentVariable("SIGNSUITE_BIN_DIR");
        m_env.homeFolder = path("work");
        // Records which port and baud rate the window asked for and returns an in-memory line. The
        // window owns that line, and m_port only points at it.
        m_env.makeSerial = [this](const QString& port, int baud) {
            m_portAsked = QStringLiteral("%1 %2").arg(port).arg(baud);
            auto t = std::make_unique<signlink::MemoryTransport>();
            m_port = t.get();
            return t;
        };
    }
    // The window is destroyed at the end of each test, before the temporary folder goes away.
    void TearDown() override { m_form.reset(); }

    QString path(const char* rel) const {
        return m_tmp.path() + QLatin1Char('/') + QLatin1String(rel);
    }
    void writeFile(const char* rel, const QByteArray& bytes) {
        QFile f(path(rel));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QByteArray readFile(const char* rel) {
        QFile f(path(rel));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    TMainForm& form() {
        // The window is built on first use. After m_form.reset(), the next call builds a fresh
        // window that reads the settings again.
        if (!m_form)
            m_form = std::make_unique<TMainForm>(m_env);
        return *m_form;
    }
    // Types into a field's edit box as the operator would.
    void type(int index, const QString& text) {
        // Sets the text and then calls the change handler directly, so the document sees the edit
        // the way typing would report it.
        form().edField[index]->setText(text);
        form().edFieldChange(index, text);
    }

    QTemporaryDir m_tmp;
    platform::VirtualClock m_clock;
    ui::ScriptedPrompter m_prompter;
    TalloEnv m_env;
    signlink::MemoryTransport* m_port = nullptr;
    QString m_portAsked;
    std::unique_ptr<TMainForm> m_form;
};

TEST_F(TalloGui, StartsOnNonameInTheWorkFolderWithTheStatusPanels) {
    TMainForm& f = form();
    // A fresh start shows the defaults: NONAME.SCR in the work folder, a 128 x 48 sign, COM1 at
    // 9600 baud, captions "TEXT n", 127 characters per field, no questions asked and no direct
    // port.
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Score Editor 4.3, 2002/11/04"));
    EXPECT_EQ(f.document().fileName, path("work") + QStringLiteral("/NONAME.SCR"));
    EXPECT_EQ(f.stSize->text(), QStringLiteral("128 X 48"));
    EXPECT_EQ(f.stZoom->text(), QStringLiteral("100%"));
    EXPECT_EQ(f.stPort->text(), QStringLiteral("COM Port=COM1 , Baud Rate=9600"));
    EXPECT_EQ(f.btField[4]->text(), QStringLiteral("TEXT 5"));
    EXPECT_EQ(f.btField[4]->toolTip(), QStringLiteral("Setup Text 5 Parameters"));
    EXPECT_EQ(f.edField[0]->maxLength(), 127);
    EXPECT_TRUE(m_prompter.asked().isEmpty()) << m_prompter.messages().join('|').toStdString();
    EXPECT_FALSE(f.directPortMode());

    // Zoom: three steps show 250 % and a picture 3.375 times the sign.
    for (int i = 0; i < 3; ++i)
        f.btZoomInClick();
    // Three zoom steps multiply the picture by 3.375: 128 × 3.375 = 432 and 48 × 3.375 = 162.
    EXPECT_EQ(f.stZoom->text(), QStringLiteral("250%"));
    EXPECT_EQ(f.imPreview->size(), QSize(432, 162));
}

TEST_F(TalloGui, MainWindowAndDialogsFitTheScreen) {
    TMainForm& f = form();
    f.show();
    EXPECT_TRUE(fitsTheScreen(&f));
    EXPECT_TRUE(hasThePartSizeAt96Dpi(&f, QSize(650, 480)));
    // Each scripted dialog answer is queued before the click that opens the dialog. The callback
    // checks the dialog's size while it is shown, and then the dialog is rejected.
    m_prompter.answerDialog(QDialog::Rejected, [](QDialog& d) {
        d.show();
        EXPECT_TRUE(fitsTheScreen(&d));
        EXPECT_TRUE(hasThePartSizeAt96Dpi(&d, QSize(430, 400)));
    });
    f.btFieldClick(0);
    m_prompter.answerDialog(QDialog::Rejected, [](QDialog& d) {
        d.show();
        EXPECT_TRUE(fitsTheScreen(&d));
        EXPECT_TRUE(hasThePartSizeAt96Dpi(&d, QSize(395, 300)));
    });
    f.SetupClick();
}

TEST_F(TalloGui, StartsOnTheLastScoreFileUnlessItIsNone) {
    // The last file named in TransIni is loaded at start. Its name is kept in upper case, and its
    // Sign ID of 150 is held to 99.
    writeFile("docs/game.scr",
              "[Frame]\r\nSign ID=150\r\n[TEXT 0]\r\nString=GO\r\nText Type=1\r\n");
    settings::TransIni().setImageFile(path("docs/game.scr"));
    TMainForm& f = form();
    EXPECT_EQ(f.document().fileName, path("docs/game.scr").toUpper());
    EXPECT_EQ(f.seSignId->value(), 99);
    EXPECT_EQ(f.edField[0]->text(), QStringLiteral("GO"));
    // Only field 0 has Text Type 1, so only its up-down control is shown.
    EXPECT_TRUE(f.udField[0]->isVisibleTo(&f));
    EXPECT_FALSE(f.udField[1]->isVisibleTo(&f));
    EXPECT_FALSE(f.document().modified);
}

TEST_F(TalloGui, SaveQuestionAnswers) {
    const struct {
        ui::Button answer;
        bool cleared;
        bool saved;
    } cases[] = {{ui::Button::Cancel, false, false},
                 {ui::Button::No, true, false},
                 {ui::Button::Yes, true, true}};
    for (const auto& c : cases) {
        // Each case starts with a fresh window and no NONAME.SCR on disk, so the saved check sees
        // only this case's save.
        m_form.reset();
        QFile::remove(path("work/NONAME.SCR"));
        type(0, QStringLiteral("SCORE"));
        m_prompter.clear();
        m_prompter.answer(c.answer);
        form().NewClick();
        ASSERT_EQ(m_prompter.asked().size(), 1);
        EXPECT_EQ(m_prompter.last().caption, QStringLiteral("Confirm"));
        EXPECT_EQ(m_prompter.last().text,
                  QStringLiteral("Save Change to ") + path("work") + QStringLiteral("/NONAME.SCR"));
        // Cancel keeps the text and the modified mark. No clears without writing. Yes writes the
        // file and then clears.
        EXPECT_EQ(form().document().fields[0].text.isEmpty(), c.cleared);
        EXPECT_EQ(form().document().modified, !c.cleared);
        EXPECT_EQ(readFile("work/NONAME.SCR").contains("String=SCORE"), c.saved);
    }
}

TEST_F(TalloGui, NewThenSaveWritesNonameBesideThePreviousFile) {
    writeFile("docs/game.scr", "[Frame]\r\nSign ID=4\r\n");
    m_prompter.answerFile(path("docs/game.scr"));
    form().OpenClick();
    EXPECT_EQ(form().document().fileName, path("docs/game.scr").toUpper());
    EXPECT_EQ(form().seSignId->value(), 4);
    // New keeps the folder of the previous file, so the following Save writes docs/NONAME.SCR
    // without asking anything.
    form().NewClick();
    type(2, QStringLiteral("x"));
    ASSERT_TRUE(form().SaveClick());
    EXPECT_TRUE(readFile("docs/NONAME.SCR").contains("String=x"));
    EXPECT_TRUE(m_prompter.messages().isEmpty());
}

TEST_F(TalloGui, TheChosenFileAndItsRealFolderAreUsedThoughTheNameIsUpperCase) {
    // Two files that differ only in case. The name shown is upper-cased, but loading uses the file
    // that was chosen, so Sign ID 4 is read and not 9.
    writeFile("docs/Game.scr", "[Frame]\r\nSign ID=4\r\n");
    writeFile("docs/GAME.SCR", "[Frame]\r\nSign ID=9\r\n");
    m_prompter.answerFile(path("docs/Game.scr"));
    form().OpenClick();
    EXPECT_EQ(form().document().fileName, path("docs/Game.scr").toUpper());
    EXPECT_EQ(form().seSignId->value(), 4);

    // Every dialog starts in the file's real folder.
    m_prompter.clear();
    form().OpenClick();
    form().SaveAsClick();
    form().ImportClick();
    form().ExportClick();
    // Open, Save As, Import and Export each ask once, and each dialog starts in the docs folder.
    ASSERT_EQ(m_prompter.asked().size(), 4);
    for (const auto& a : m_prompter.asked())
        EXPECT_EQ(a.folder, path("docs")) << a.caption.toStdString();

    // Save writes the chosen file, not its upper-case twin.
    type(0, QStringLiteral("x"));
    ASSERT_TRUE(form().SaveClick());
    EXPECT_TRUE(readFile("docs/Game.scr").contains("String=x"));
    EXPECT_EQ(readFile("docs/GAME.SCR"), "[Frame]\r\nSign ID=9\r\n");
}

TEST_F(TalloGui, TheRealSaveDialogOpensInTheCurrentFilesFolder) {
    // The real widget prompter is used here. onNextModal reads the file dialog and rejects it, so
    // the rejected Save As leaves the document's name unchanged.
    ui::WidgetsPrompter widgets;
    m_env.prompter = &widgets;
    writeFile("docs/Game.scr", "[Frame]\r\nSign ID=4\r\n");
    form().openRequested(path("docs/Game.scr"));
    FileDialogView seen;
    onNextModal<QFileDialog>([&](QFileDialog* d) {
        seen = readFileDialog(d);
        d->reject();
    });
    form().SaveAsClick();
    EXPECT_EQ(seen.folder, path("docs"));
    EXPECT_EQ(seen.types, (QStringList{"Score files(*.scr)", "All files(*.*)"}));
    EXPECT_EQ(seen.listed, QStringList{"Game.scr"});
    EXPECT_EQ(form().document().fileName, path("docs/Game.scr").toUpper());
}

TEST_F(TalloGui, NonScoreFileLeavesDocumentAndName) {
    type(0, QStringLiteral("KEEP"));
    writeFile("docs/notes.txt", "[Other]\r\nx=1\r\n");
    // Field 0 was typed, so the save question comes first and is answered No. A file without score
    // sections then gives a format error, and the text and the name stay as they were.
    m_prompter.answer(ui::Button::No);
    m_prompter.answerFile(path("docs/notes.txt"));
    form().OpenClick();
    EXPECT_EQ(m_prompter.messages().last(), QStringLiteral("SCR File format error!!!"));
    EXPECT_EQ(form().document().fields[0].text, QStringLiteral("KEEP"));
    EXPECT_EQ(form().document().fileName, path("work") + QStringLiteral("/NONAME.SCR"));
}

TEST_F(TalloGui, FieldSetupRefreshesRedrawsAndMarksModified) {
    TMainForm& f = form();
    // Before any setup, the preview is black at (1,1).
    EXPECT_TRUE(f.previewPicture().pixel(1, 1) == 0xFF000000);
    m_prompter.answerDialog(QDialog::Accepted, [](QDialog& d) {
        auto& s = static_cast<TSetTxtForm&>(d);
        EXPECT_EQ(s.windowTitle(), QStringLiteral("Setup Text Parameters..."));
        EXPECT_EQ(s.edBtCaption->text(), QStringLiteral("TEXT 1"));
        EXPECT_EQ(s.cbTextType->itemText(3), QStringLiteral("Show date "));
        // The callback sets text type Show time, font 8, colour button 4 and the caption "Clock",
        // and the dialog is then accepted.
        s.cbTextType->setCurrentIndex(2); // Show time
        s.rgFont->button(8)->setChecked(true);
        s.rgFontColor->button(4)->setChecked(true);
        s.edBtCaption->setText(QStringLiteral("Clock"));
    });
    f.btFieldClick(0);
    EXPECT_EQ(f.btField[0]->text(), QStringLiteral("Clock"));
    EXPECT_EQ(f.edField[0]->text(), QStringLiteral("Show Time"));
    EXPECT_TRUE(f.edField[0]->isReadOnly());
    EXPECT_EQ(f.edField[0]->palette().color(QPalette::Text), QColor(Qt::red));
    EXPECT_TRUE(f.document().modified);
    EXPECT_EQ(f.document().fields[0].font, 8);
    // The time of the virtual clock is drawn in white.
    bool lit = false;
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 64; ++x)
            lit = lit || f.previewPicture().pixel(x, y) == 0xFFFFFFFF;
    EXPECT_TRUE(lit);

    // Cancel changes nothing.
    m_prompter.answerDialog(QDialog::Rejected);
    // The modified mark is cleared first, so any change made by the cancelled dialog would show.
    f.document().modified = false;
    f.btFieldClick(1);
    EXPECT_FALSE(f.document().modified);
}

TEST_F(TalloGui, ImportExportAndSaveAsThatCannotWrite) {
    writeFile("docs/board.tx2", kExample);
    m_prompter.answerFile(path("docs/board.tx2"));
    form().ImportClick();
    // Import takes the .tx2 path, upper-cases it and swaps in .SCR as the document's name. The
    // imported board is not marked as modified.
    EXPECT_EQ(form().document().fileName, path("docs/board.tx2").toUpper().replace(".TX2", ".SCR"));
    EXPECT_EQ(form().seSignId->value(), 7);
    EXPECT_EQ(form().seShowTime->value(), 90);
    EXPECT_EQ(form().edField[1]->text(), QStringLiteral("Show Time"));
    EXPECT_FALSE(form().document().modified);

    m_prompter.answerFile(path("other/out.tx2"));
    form().ExportClick();
    EXPECT_EQ(m_prompter.last().caption, QStringLiteral("Save as ...."));
    EXPECT_EQ(m_prompter.last().defaultSuffix, QStringLiteral("tx2"));
    // Export writes the chosen name in upper case, as OUT.TX2.
    EXPECT_EQ(readFile("other/OUT.TX2"), kExample); // names in upper case

    // Save As into a folder that is a file: said, and the name stays.
    writeFile("plain", "x");
    const QString before = form().document().fileName;
    // The folder part of this path is a regular file, so the write fails with a warning that names
    // the path, and the document keeps its earlier name.
    m_prompter.answerFile(path("plain") + QStringLiteral("/X.SCR"));
    form().SaveAsClick();
    EXPECT_EQ(m_prompter.last().caption, QStringLiteral("Warning...."));
    EXPECT_TRUE(m_prompter.last().text.startsWith(QStringLiteral("Cannot write the score file ") +
                                                  path("plain/X.SCR")))
        << m_prompter.last().text.toStdString();
    EXPECT_EQ(form().document().fileName, before);

    // A file without the family mark.
    writeFile("docs/bad.tx2", "{P,N=05,M=XOR}");
    m_prompter.answerFile(path("docs/bad.tx2"));
    form().ImportClick();
    EXPECT_EQ(m_prompter.messages().last(), QStringLiteral("TXT File format error!!!"));
    EXPECT_EQ(form().seSignId->value(), 1);
    EXPECT_EQ(form().edField[0]->text(), QStringLiteral("HOME 12"));
}

TEST_F(TalloGui, ClearDeleteAndSendOverTheSerialLine) {
    settings::TransIni ini;
    // The port and baud rate are written before the window is built, so the window reads them at
    // start.
    ini.file().writeString(QStringLiteral("System"), QStringLiteral("Com Port"),
                           QStringLiteral("COM2"));
    ini.file().writeString(QStringLiteral("System"), QStringLiteral("Baud Rate"),
                           QStringLiteral("19200"));
    TMainForm& f = form();
    f.seSignId->setValue(7);
    f.btClearClick();
    // The command runs on the virtual clock. Until the clock runs, Send is disabled, and it is
    // enabled again once the command is done.
    EXPECT_TRUE(f.commandRunning());
    EXPECT_FALSE(f.btSend->isEnabled());
    m_clock.runUntilIdle();
    EXPECT_EQ(m_portAsked, QStringLiteral("COM2 19200"));
    EXPECT_EQ(f.stPort->text(), QStringLiteral("COM Port=COM2 , Baud Rate=19200"));
    ASSERT_NE(m_port, nullptr);
    EXPECT_EQ(m_port->written(), signlink::scoreClearBytes(7));
    EXPECT_TRUE(f.btSend->isEnabled());

    f.btDeleteClick();
    m_clock.runUntilIdle();
    // After the Delete, the line's written bytes hold only the Delete packet.
    EXPECT_EQ(m_port->written(), "@@@@@{P,N=07,M=ZOR}{S,DEL,*.TX2}{E}");

    type(0, QStringLiteral("HOME 12"));
    f.btSendClick();
    // 200 ms into a Send, the gauge has moved. Once the Send ends, it is back at 0.
    m_clock.advance(200);
    EXPECT_GT(f.Gauge->value(), 0);
    m_clock.runUntilIdle();
    EXPECT_EQ(m_port->written(), signlink::scoreSendBytes(f.document().exportText()));
    EXPECT_EQ(f.Gauge->value(), 0);
    EXPECT_TRUE(m_prompter.messages().isEmpty());

    // A port that does not open: its message, nothing written.
    m_env.makeSerial = {};
    m_form.reset();
    ini.file().writeString(QStringLiteral("System"), QStringLiteral("Com Port"), path("no-tty"));
    form().btClearClick();
    m_clock.runUntilIdle();
    ASSERT_FALSE(m_prompter.messages().isEmpty());
    EXPECT_EQ(m_prompter.last().caption, QStringLiteral("Warning...."));
}

TEST_F(TalloGui, DirectPortModeHandsTheBytesToTheHolder) {
    // MODEM.SET with this text in the work folder makes the window start in direct port mode.
    writeFile("work/MODEM.SET", "Modem On Line");
    QByteArray handed;
    bool held = true;
    // Stands for a line held by another program. open fails but isOpen reports true, so the bytes
    // can only pass through write. While the flag is cleared, write fails and sets an error
    // string.
    class Holder : public signlink::Transport {
    public:
        Holder(QByteArray& out, bool& held) : m_out(out), m_held(held) {}
        bool open() override { return false; }
        bool isOpen() const override { return true; }
        bool write(QByteArrayView b) override {
            if (m_held)
                m_out += b.toByteArray();
            else
                setErrorString(QStringLiteral("No modem line is held by Sign Communication."));
            return m_held;
        }
        void close() override {}

    private:
        QByteArray& m_out;
        bool& m_held;
    };
    m_env.makeHeldLine = [&] {
        return std::make_unique<Holder>(handed, held);
    };
    TMainForm& f = form();
    EXPECT_TRUE(f.directPortMode());
    f.btClearClick();
    m_clock.runUntilIdle();
    EXPECT_EQ(handed, signlink::scoreClearBytes(1));
    // makeSerial was never called, so m_port stays null.
    EXPECT_EQ(m_port, nullptr); // no port of its own

    // Once the line is no longer held, the Delete fails, and the line's own error text is shown as
    // the message.
    held = false;
    f.btDeleteClick();
    m_clock.runUntilIdle();
    EXPECT_EQ(m_prompter.messages().last(),
              QStringLiteral("No modem line is held by Sign Communication."));
}

TEST_F(TalloGui, CloseWritesSignSizeAndTheCurrentFile) {
    // Closing writes the current file name to TransIni and the sign size to Framix.INI.
    form().close();
    EXPECT_EQ(settings::TransIni().imageFile(), path("work") + QStringLiteral("/NONAME.SCR"));
    settings::FramixIni framix;
    EXPECT_EQ(framix.file().readString(QStringLiteral("System"), QStringLiteral("Sign Width")),
              QStringLiteral("128"));
    EXPECT_EQ(framix.file().readString(QStringLiteral("System"), QStringLiteral("Sign Height")),
              QStringLiteral("48"));

    // Cancel in the save question keeps the window open and writes nothing.
    m_form.reset();
    // TransIni is removed first, so any write made by this close would show up.
    QFile::remove(settings::TransIni::defaultPath());
    type(0, QStringLiteral("x"));
    m_prompter.answer(ui::Button::Cancel);
    form().show();
    form().close();
    // Cancel in the save question keeps the window open and leaves TransIni without an image file.
    EXPECT_TRUE(form().isVisible());
    EXPECT_TRUE(settings::TransIni().imageFile().isEmpty());
}

// A file handed over by a second start while the field setup dialog is open waits for the
// dialog: OK writes into the document it was opened for, then the new file is offered.
TEST_F(TalloGui, HandOverWaitsForTheOpenDialog) {
    writeFile("docs/b.scr", "[Frame]\r\n[TEXT 0]\r\nString=AWAY\r\nX axis=3\r\n");
    type(0, QStringLiteral("HOME"));
    m_prompter.answerDialog(QDialog::Accepted, [this](QDialog& d) {
        // The file is handed over while the dialog is still open. The dialog's OK must apply x =
        // 40 to the document it was opened for, and the hand-over waits until then.
        form().openRequested(path("docs/b.scr"));
        static_cast<TSetTxtForm&>(d).seX->setValue(40);
    });
    form().btFieldClick(0);
    EXPECT_EQ(form().document().fileName, path("work") + QStringLiteral("/NONAME.SCR"));
    EXPECT_EQ(form().document().fields[0].x, 40);
    EXPECT_EQ(form().document().fields[0].text, QStringLiteral("HOME"));

    m_prompter.answer(ui::Button::No); // the save question for the first document
    // Running the clock lets the waiting hand-over proceed. Its save question for the first
    // document is answered No, and then b.scr is loaded unmodified.
    m_clock.runUntilIdle();
    EXPECT_EQ(m_prompter.last().caption, QStringLiteral("Confirm"));
    EXPECT_EQ(form().document().fileName, path("docs/b.scr").toUpper());
    EXPECT_EQ(form().document().fields[0].text, QStringLiteral("AWAY"));
    EXPECT_EQ(form().document().fields[0].x, 3);
    EXPECT_FALSE(form().document().modified);

    // With no dialog open it is taken at once.
    writeFile("docs/c.scr", "[Frame]\r\nSign ID=9\r\n");
    // With no dialog open, the hand-over loads the file at once.
    form().openRequested(path("docs/c.scr"));
    EXPECT_EQ(form().seSignId->value(), 9);
}

// Values out of range are read within range and said: a sign size from Framix.INI (the
// Setup's 16-512 x 8-128), a Text Type outside 0 to 6 (read as String, so preview and sign
// both show the text).
TEST_F(TalloGui, OutOfRangeValuesAreReadInRangeAndSaid) {
    // Both sides are far out of range. The sign is held to 512 × 128, the preview uses that size,
    // and a single message appears that names the height.
    settings::FramixIni framix;
    framix.file().writeString(QStringLiteral("System"), QStringLiteral("Sign Width"),
                              QStringLiteral("100000"));
    framix.file().writeString(QStringLiteral("System"), QStringLiteral("Sign Height"),
                              QStringLiteral("100000"));
    TMainForm& f = form();
    EXPECT_EQ(f.signSize(), QSize(512, 128));
    EXPECT_EQ(f.previewPicture().size(), QSize(512, 128));
    ASSERT_EQ(m_prompter.messages().size(), 1);
    EXPECT_TRUE(m_prompter.messages().first().contains("Sign Height=100000 is outside 8 to 128"));

    writeFile("docs/nine.scr", "[Frame]\r\n[TEXT 0]\r\nString=GOAL\r\nText Type=9\r\n");
    // Text Type 9 is read as String. The note counts fields from 1, so fields[0] is named "Text
    // 1".
    f.openFile(path("docs/nine.scr"));
    EXPECT_TRUE(m_prompter.last().text.contains(
        "Text 1: Text Type 9 is not one of 0 to 6; it is read as String (0)."))
        << m_prompter.last().text.toStdString();
    EXPECT_EQ(f.document().fields[0].textType, 0);
    EXPECT_TRUE(f.document().exportText().contains("GOAL}"));

    // Closing leaves the size the other editors read as it stands; Setup's OK writes it.
    const auto storedHeight = [] {
        return settings::FramixIni().file().readString(QStringLiteral("System"),
                                                       QStringLiteral("Sign Height"));
    };
    // Closing leaves the out-of-range height in Framix.INI. Only Setup's OK, in a fresh window,
    // writes the held value of 128.
    f.close();
    EXPECT_EQ(storedHeight(), QStringLiteral("100000"));
    m_form.reset();
    TMainForm& again = form();
    m_prompter.answerDialog(QDialog::Accepted);
    again.SetupClick();
    again.close();
    EXPECT_EQ(storedHeight(), QStringLiteral("128"));
}

// Characters a score file cannot keep are refused where typed; characters the sign lacks are
// named before Send, and Cancel sends nothing.
TEST_F(TalloGui, CharactersThatWouldBeLostAreRefusedOrNamed) {
    TMainForm& f = form();
    f.show();
    f.edField[0]->setFocus();
    // Typed one key at a time, as a keyboard layout delivers them.
    for (const QChar c : QString::fromUtf8("\u20ac\u0151\u2192\u00df\u00e9")) {
        // Each character is sent as its own key press carrying that text. ő and → are refused,
        // while €, ß and é are kept.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(f.edField[0], &press);
    }
    EXPECT_EQ(f.edField[0]->text(), QString::fromUtf8("\u20ac\u00df\u00e9"));
    EXPECT_EQ(f.document().fields[0].text, QString::fromUtf8("\u20ac\u00df\u00e9"));
    // Saving asks nothing, because everything left in the field fits in the score file.
    ASSERT_TRUE(f.SaveClick());
    EXPECT_TRUE(m_prompter.asked().isEmpty());
    QString caption = QString::fromUtf8("Gast \u0151");
    int at = 0;
    // The caption editor's validator refuses ő, which the score file could not keep.
    EXPECT_EQ(f.setTxtForm()->edBtCaption->validator()->validate(caption, at), QValidator::Invalid);

    m_prompter.answer(ui::Button::Cancel);
    // € is not on the sign, so Send names it first. Cancel then stops the command before any line
    // is opened.
    f.btSendClick();
    EXPECT_TRUE(m_prompter.last().text.contains(QString::fromUtf8(": \u20ac\n")))
        << m_prompter.last().text.toStdString();
    m_clock.runUntilIdle();
    EXPECT_EQ(m_port, nullptr); // no line opened

    // A field that came with such a character (an import) is said before Save.
    f.document().fields[1].text = QString::fromUtf8("\u03b1");
    m_prompter.answer(ui::Button::Cancel);
    EXPECT_FALSE(f.SaveClick());
    EXPECT_TRUE(m_prompter.last().text.contains(QString::fromUtf8("\u03b1")));
}

// What went out, where and when, in status panel 3 for five seconds; a Clear's answer within
// its wait is said, and a failed write with its reason.
TEST_F(TalloGui, StatusSaysWhatWasWrittenWhereAndWhen) {
    TMainForm& f = form();
    const QString portText = f.stPort->text();
    type(0, QStringLiteral("HOME 12"));
    f.btSendClick();
    // runUntilIdle is given 4000 ms, less than the 5000 ms the status is shown for, so the message
    // can still be read. The virtual clock's time shows as 12:00:00.
    m_clock.runUntilIdle(4000);
    const qsizetype sent = signlink::scoreSendBytes(f.document().exportText()).size();
    EXPECT_EQ(f.stPort->text(), QStringLiteral("Sent %1 bytes to COM1 at 12:00:00").arg(sent));
    // Five seconds later, the panel shows the port text again.
    m_clock.advance(5000);
    EXPECT_EQ(f.stPort->text(), portText);

    f.btClearClick();
    m_clock.advance(150);
    // The answer comes at 150 ms, inside the 100 to 200 ms wait after the write. The Clear packet
    // is 22 bytes: ten '@' plus a 12-byte frame.
    m_port->inject(signlink::shortPreamble() + signlink::buildAnswer(0x84, 1, 0));
    m_clock.advance(100);
    EXPECT_TRUE(f.stPort->text().startsWith("Sent 22 bytes to COM1 at 12:00:"));
    EXPECT_TRUE(f.stPort->text().endsWith(", the sign answered")) << f.stPort->text().toStdString();
    f.btClearClick();
    // A second Clear with no answer ends with "no answer seen".
    m_clock.advance(250);
    EXPECT_TRUE(f.stPort->text().endsWith(", no answer seen")) << f.stPort->text().toStdString();

    // Every line made from now on fails to open. The window is rebuilt so that it uses this maker.
    m_env.makeSerial = [](const QString&, int) {
        auto t = std::make_unique<signlink::MemoryTransport>();
        t->failOpenWith(QStringLiteral("Permission denied"));
        return t;
    };
    m_form.reset();
    form().btDeleteClick();
    m_clock.runUntilIdle(1000);
    // A failed open reports "Nothing sent", with the reason after it, and the same reason appears
    // as a message.
    EXPECT_TRUE(form().stPort->text().startsWith("Nothing sent to COM1 at 12:00:"));
    EXPECT_TRUE(form().stPort->text().endsWith(": Permission denied"));
    EXPECT_EQ(m_prompter.last().text, QStringLiteral("Permission denied"));
}

// The communication program may take or drop its modem line while the editor runs: each
// command looks for MODEM.SET again.
TEST_F(TalloGui, ModemLineIsLookedForAtEachCommand) {
    QByteArray handed;
    class Holder : public signlink::Transport {
    public:
        explicit Holder(QByteArray& out) : m_out(out) {}
        bool open() override { return false; }
        bool isOpen() const override { return true; }
        bool write(QByteArrayView b) override {
            m_out += b.toByteArray();
            return true;
        }
        void close() override {}

    private:
        QByteArray& m_out;
    };
    // The window starts before MODEM.SET exists, so it is not in direct mode. The file is then
    // written, and the next command uses the held line anyway.
    m_env.makeHeldLine = [&] {
        return std::make_unique<Holder>(handed);
    };
    TMainForm& f = form();
    EXPECT_FALSE(f.directPortMode());
    writeFile("work/MODEM.SET", "Modem On Line");
    f.btClearClick();
    m_clock.runUntilIdle(1000);
    EXPECT_TRUE(f.stPort->text().contains("to the modem line of Sign Communication at"))
        << f.stPort->text().toStdString();
    EXPECT_EQ(handed, signlink::scoreClearBytes(1));
    EXPECT_EQ(m_port, nullptr);

    // With MODEM.SET removed, the next Clear asks for its own serial line again and writes to it.
    QFile::remove(path("work/MODEM.SET"));
    f.btClearClick();
    m_clock.runUntilIdle();
    ASSERT_NE(m_port, nullptr);
    EXPECT_EQ(m_port->written(), signlink::scoreClearBytes(1));
}

} // namespace
