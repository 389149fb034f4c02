// The editor window with a virtual clock, scripted answers and in-memory links.
#include "common/link/transport.h"
#include "common/platform/clock.h"
#include "common/settings/inifile.h"
#include "common/signtext/pagedata.h"
#include "common/ui/prompter.h"
#include "linex/core/sendmsg.h"
#include "linex/dialogs.h"
#include "linex/tbilleditor.h"
#include "linex/tfrmmain.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include "tests/ui/windowfitcheck.h"

namespace {

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A page whose frame (from 1) holds text, with its font, colour and kind digits.
signtext::TPageData pageWith(const QString& name, int frame, const QByteArray& text,
                             const QByteArray& font, const QByteArray& colour,
                             const QByteArray& kind) {
    // Frame numbers start at 1 and are turned into an array index; every other frame keeps its
    // default empty values.
    signtext::TPageData p;
    p.name = name;
    const auto i = std::size_t(frame - 1);
    p.text[i] = text;
    p.font[i] = font;
    p.color[i] = colour;
    p.kind[i] = kind;
    return p;
}

class Editor : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tmp.isValid());
        for (const char* d : {"cfg", "work", "msg", "prog"})
            QDir(tmp.path()).mkpath(QString::fromLatin1(d));
        const QDir fonts(qEnvironmentVariable("SIGNSUITE_SOURCE_DIR") + "/fonts");
        for (const QString& f : fonts.entryList({"*A.PTN"}))
            ASSERT_TRUE(QFile::copy(fonts.filePath(f), path("prog/" + f)));
        qputenv("SIGNSUITE_WINDIR", path("cfg").toLocal8Bit());
        qputenv("SIGNSUITE_WORKDIR", path("work").toLocal8Bit());
        m_oldCwd = QDir::currentPath();
        QDir::setCurrent(path("msg"));
        env.clock = &clock;
        env.prompter = &prompter;
        env.programFolder = path("prog");
        // Records host:port and returns a transport that connects in the background, so a test
        // decides when the connection completes by calling completeConnect. The raw pointer is
        // kept after ownership passes to the form and is only valid while the form lives.
        env.makeTcp = [this](const QString& host, quint16 port) {
            tcpHost = host + ":" + QString::number(port);
            auto t = std::make_unique<signlink::MemoryTransport>();
            t->setConnectInBackground(true);
            tcp = t.get();
            return t;
        };
        // Records name@baud; unlike TCP, the serial transport is not set to connect in the
        // background.
        env.makeSerial = [this](const QString& name, int baud) {
            serialName = name + "@" + QString::number(baud);
            auto t = std::make_unique<signlink::MemoryTransport>();
            serial = t.get();
            return t;
        };
        // Records the player command line and folder instead of starting a process.
        env.startPlayer = [this](const QString& program, const QStringList& args,
                                 const QString& folder) {
            player = QStringList{program} + args;
            playerFolder = folder;
        };
    }
    void TearDown() override {
        // The form is destroyed before the current folder and variables are restored, so anything
        // it does on destruction still sees the test folders.
        form.reset();
        QDir::setCurrent(m_oldCwd);
        qunsetenv("SIGNSUITE_WINDIR");
        qunsetenv("SIGNSUITE_WORKDIR");
    }
    QString path(const QString& rel) const { return tmp.path() + "/" + rel; }
    void ini(const QString& s, const QString& k, const QString& v) {
        ASSERT_EQ(settings::IniFile(path("cfg/LINEX.INI")).writeString(s, k, v),
                  settings::WriteStatus::Ok);
    }
    QString iniValue(const QString& s, const QString& k) {
        return settings::IniFile(path("cfg/LINEX.INI")).readString(s, k);
    }
    // startUp must succeed; the prompter is then cleared so tests see only the prompts their own
    // actions cause.
    TfrmMain& start() {
        form = std::make_unique<TfrmMain>(env);
        EXPECT_TRUE(form->startUp());
        prompter.clear();
        return *form;
    }
    void type(int frame, const QByteArray& text) {
        // Each byte is passed as unsigned, so codes of 0x80 and above reach typeCode as 128 to
        // 255, not as negative values.
        for (char c : text)
            form->bill(frame)->typeCode(static_cast<unsigned char>(c));
    }
    // The next Insert Page / Rename Page answer.
    void answerName(const QString& name) {
        // Queues one accepted answer whose handler fills edtPageName before the dialog returns.
        prompter.answerDialog(QDialog::Accepted, [name](QDialog& d) {
            d.findChild<QLineEdit*>("edtPageName")->setText(name);
        });
    }

    QTemporaryDir tmp;
    platform::VirtualClock clock;
    ui::ScriptedPrompter prompter;
    LinexEnv env;
    std::unique_ptr<TfrmMain> form;
    signlink::MemoryTransport* tcp = nullptr;
    signlink::MemoryTransport* serial = nullptr;
    QString tcpHost, serialName;
    QStringList player;
    QString playerFolder;
    QString m_oldCwd;
};

TEST_F(Editor, MainWindowFitsTheScreen) {
    TfrmMain& w = start();
    w.show();
    EXPECT_TRUE(fitsTheScreen(&w));
    // The window must have its designed part size of 790 by 510 at 96 dpi.
    EXPECT_TRUE(hasThePartSizeAt96Dpi(&w, QSize(790, 510)));
}

TEST_F(Editor, StartUpShowsTheIdItSendsAndResetsSpeedAndCrc) {
    // ID 0 is shown and sent as 01, and start-up writes SPEED back as 6 and CRC Check as 0
    // whatever the file held.
    ini("Send", "SignID", "0");
    ini("Send", "SPEED", "3");
    ini("Connection", "CRC Check", "1");
    TfrmMain& w = start();
    EXPECT_EQ(w.windowTitle(), "Multi-line Editor 4.3");
    EXPECT_EQ(w.cboID->currentText(), "01");
    EXPECT_EQ(w.signId(), 1);
    EXPECT_EQ(iniValue("Send", "SPEED"), "6");
    EXPECT_EQ(iniValue("Connection", "CRC Check"), "0");
    EXPECT_EQ(w.message().pages.size(), 1);
    EXPECT_EQ(w.message().pages[0].name, "Page 1");
    EXPECT_FALSE(w.message().modified);
    EXPECT_EQ(w.lblPages->text(), "1/1");
    EXPECT_EQ(w.palSignInfo->text(), "16 x 288 x 4");
    EXPECT_EQ(w.frames(), 4);
    EXPECT_EQ(w.bill(2)->objectName(), "Bill2");
    // The bill size follows the 2 * n - 1 rule shown in the range test: width 288 gives 575 and
    // height 16 gives 31.
    EXPECT_EQ(w.bill(2)->size(), QSize(575, 31));

    form.reset();
    ini("Send", "SignID", "42");
    ini("Screen", "Frames", "300"); // clamped, never narrowed to 44
    TfrmMain& again = start();
    EXPECT_EQ(again.cboID->currentText(), "42");
    EXPECT_EQ(again.signId(), 42);
    EXPECT_EQ(again.frames(), 100);
}

TEST_F(Editor, MissingEditorFontsStopStartUp) {
    // Without this one editor font start-up fails, and the single message names the missing file.
    QFile::remove(path("prog/VOR1016A.PTN"));
    form = std::make_unique<TfrmMain>(env);
    EXPECT_FALSE(form->startUp());
    ASSERT_EQ(prompter.messages().size(), 1);
    EXPECT_TRUE(prompter.messages()[0].contains("VOR1016A.PTN"));
}

TEST_F(Editor, PagesAddDeleteAndRename) {
    TfrmMain& w = start();
    answerName("Two");
    w.spdAddClick();
    answerName("Three");
    w.spdAddClick();
    // With the second page selected, a new page is inserted after it at index 2 and becomes
    // current; an empty handler accepts the proposed name.
    w.lstPagesClick(1);
    // The proposal is the position the page will take.
    prompter.answerDialog(QDialog::Accepted, {});
    w.spdAddClick();
    EXPECT_EQ(w.message().pages.at(2).name, "Page 3");
    EXPECT_EQ(w.message().current, 2);
    EXPECT_EQ(w.lstPages->count(), 4);
    EXPECT_EQ(w.lblPages->text(), "3/4");

    // A rejected dialog adds nothing.
    prompter.answerDialog(QDialog::Rejected);
    w.spdAddClick();
    EXPECT_EQ(w.message().pages.size(), 4);

    answerName("Renamed");
    w.spdRenClick();
    EXPECT_EQ(w.lstPages->item(2)->text(), "Renamed");

    // Deleting the current page, Renamed at index 2, moves Three into its place.
    w.spdDelClick();
    EXPECT_EQ(w.message().pages.size(), 3);
    EXPECT_EQ(w.message().pages.at(2).name, "Three");
    // Five more deletes with three pages left stop at one page.
    for (int i = 0; i < 5; ++i)
        w.spdDelClick();
    EXPECT_EQ(w.message().pages.size(), 1); // the last page stays

    // Fills the message to 255 pages; the next add is refused with a message and changes nothing.
    while (w.message().pages.size() < 255) {
        prompter.answerDialog(QDialog::Accepted, {});
        w.spdAddClick();
    }
    prompter.clear();
    w.spdAddClick();
    EXPECT_EQ(prompter.messages(),
              QStringList{"You are not allowed to create more than 255 pages."});
    EXPECT_EQ(w.message().pages.size(), 255);
}

TEST_F(Editor, NameDialogsKeepAnEmptyNameOpen) {
    // Both dialogs share TPageNameForm: accepting an empty name leaves the dialog open, and the
    // name filter is the same for both.
    for (bool rename : {false, true}) {
        std::unique_ptr<TPageNameForm> d;
        if (rename)
            d = std::make_unique<TfrmRenPage>(nullptr, "Old");
        else
            d = std::make_unique<TfrmAddPage>(nullptr, "Page 1");
        d->show();
        d->edtPageName->clear();
        d->accept();
        EXPECT_TRUE(d->isVisible());
        // The page file keeps names in Windows-1252: other characters are refused as typed.
        for (const char32_t c : QString::fromUtf8("Café 标€").toUcs4()) {
            QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString::fromUcs4(&c, 1));
            QApplication::sendEvent(d->edtPageName, &key);
        }
        EXPECT_EQ(d->pageName(), QString::fromUtf8("Café €"));
        d->edtPageName->setText("X");
        d->accept();
        EXPECT_FALSE(d->isVisible());
        EXPECT_EQ(d->result(), QDialog::Accepted);
    }
}

TEST_F(Editor, EveryEditIsAStepAndTheModifiedFlagFollowsTheCleanState) {
    TfrmMain& w = start();
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    // Code 31 is refused by the editor, so no undo step is made and the flag stays clear.
    w.bill(1)->typeCode(31); // refused: no edit
    EXPECT_FALSE(w.message().modified);
    type(1, "AB"); // one run of typing, one step
    w.alignClick(1);
    // Row 7 of the function list is chosen, which later shows as "07" on the frame's function
    // button.
    prompter.answerDialog(QDialog::Accepted,
                          [](QDialog& d) { static_cast<TfrmMode&>(d).lstFunc->setCurrentRow(7); });
    w.modeClick(1);
    w.edtPause->setText("9");
    answerName("Two");
    // The edited pause is committed as its own step before the page is added, which is why the
    // steps below include Pause before Add Page.
    w.spdAddClick(); // takes the pause, then adds
    answerName("Renamed");
    w.spdRenClick();
    // Moves the current page, Renamed, up one place to the top.
    w.miMovePageClick(-1);
    // Seven steps: typing, alignment, mode, pause, add, rename and move.
    EXPECT_EQ(w.undoStack().count(), 7);
    EXPECT_TRUE(w.message().modified);
    EXPECT_EQ(w.lstPages->item(0)->text(), "Renamed");

    // Undone one by one, each showing where it was; back at the start nothing is modified.
    const QStringList steps = {"Move Page",      "Rename Page",    "Add Page", "Pause",
                               "Frame Settings", "Frame Settings", "Typing"};
    for (const QString& step : steps) {
        EXPECT_EQ(w.undoStack().undoText(), step);
        QTest::keyClick(&w, Qt::Key_Z, Qt::ControlModifier);
    }
    EXPECT_FALSE(w.undoStack().canUndo());
    EXPECT_FALSE(w.message().modified);
    EXPECT_EQ(w.lblFileState->text(), "File:");
    EXPECT_EQ(w.message().pages.size(), 1);
    EXPECT_TRUE(w.message().pages[0].text[0].isEmpty());
    EXPECT_EQ(w.spdAlign[0]->text(), "L");
    EXPECT_EQ(w.edtPause->text(), "5");

    // Redo by either key; the screen follows the record.
    QTest::keyClick(&w, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(w.bill(1)->line().count(), 2);
    EXPECT_EQ(w.bill(1)->line().caret(), 3);
    // Ctrl+Shift+Z redoes the alignment, then Ctrl+Y redoes the mode, restoring function 07.
    QTest::keyClick(&w, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QTest::keyClick(&w, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(w.spdFunc[0]->text(), "07");
    EXPECT_TRUE(w.message().modified);

    // Saved, the flag clears; undoing past the save sets it again, redoing clears it.
    w.miSaveClick();
    EXPECT_FALSE(w.message().modified);
    w.miUndoClick();
    EXPECT_TRUE(w.message().modified);
    EXPECT_EQ(w.lblFileState->text(), "*File:");
    w.miRedoClick();
    EXPECT_FALSE(w.message().modified);
}

TEST_F(Editor, AHundredAndMoreStepsAreKept) {
    TfrmMain& w = start();
    // Typing after the caret was put elsewhere is a step of its own.
    for (int i = 0; i < 150; ++i) {
        // Moving the caret before each character ends the running typing step, so each of the 150
        // characters is its own step; every step is kept and undone back to an empty, clean line.
        w.bill(1)->line().setCaret(1);
        type(1, "x");
    }
    EXPECT_EQ(w.undoStack().count(), 150);
    for (int i = 0; i < 150; ++i)
        w.miUndoClick();
    EXPECT_EQ(w.bill(1)->line().count(), 0);
    EXPECT_FALSE(w.message().modified);
}

TEST_F(Editor, SaveOfANewMessageWritesNewTxtAndNewLnxHere) {
    TfrmMain& w = start();
    // A new message is named NEW.TXT in the current folder; saving writes it and NEW.LNX with no
    // prompt.
    type(1, "HI");
    w.miSaveClick();
    EXPECT_TRUE(prompter.messages().isEmpty()) << prompter.messages().join("|").toStdString();
    EXPECT_TRUE(readAll(path("msg/NEW.TXT")).contains("{T,X=000,Y=000,^F5^CR^S0HI}\r\n"));
    EXPECT_TRUE(readAll(path("msg/NEW.LNX")).contains("TXT=HI"));
    EXPECT_FALSE(w.message().modified);
}

TEST_F(Editor, YesInTheSaveQuestionWritesBothFilesAndAFailureStopsNew) {
    TfrmMain& w = start();
    type(1, "AB");
    // Yes to the save question that New asks writes both files before the new message starts.
    prompter.answer(ui::Button::Yes);
    w.miNewClick();
    EXPECT_TRUE(readAll(path("msg/NEW.TXT")).contains("AB}"));
    EXPECT_TRUE(readAll(path("msg/NEW.LNX")).contains("TXT=AB"));

    // A message whose folder cannot be written: New stops, the text stays, still modified.
    type(1, "CD");
    // Reopening discards the unsaved CD, and Z typed at the caret's start position gives ZAB.
    w.openFile(path("msg/NEW.TXT")); // reopened: AB, not modified
    type(1, "Z");
    // The folder and both files are made read-only so the save that Yes asks for must fail.
    QFile::setPermissions(path("msg"), QFile::ReadOwner | QFile::ExeOwner);
    QFile::setPermissions(path("msg/NEW.TXT"), QFile::ReadOwner);
    QFile::setPermissions(path("msg/NEW.LNX"), QFile::ReadOwner);
    prompter.answer(ui::Button::Yes);
    w.miNewClick();
    // Write access is given back so the temporary folder can be removed afterwards.
    QFile::setPermissions(path("msg"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_TRUE(w.message().modified);
    EXPECT_EQ(w.message().pages[0].text[0], "ZAB");
    // The two questions, then the failed write in its own words.
    ASSERT_EQ(prompter.messages().size(), 3);
    EXPECT_TRUE(prompter.messages().last().startsWith("Cannot write"))
        << prompter.messages().last().toStdString();
}

TEST_F(Editor, CloseStoresThePageOnScreenBeforeTheQuestion) {
    TfrmMain& w = start();
    w.show();
    type(1, "KEEP");
    prompter.answer(ui::Button::Yes);
    // Index 6 of the ID list is written as SignID 7 when the window closes.
    w.cboID->setCurrentIndex(6);
    // Close asks the save question; Yes writes the page file with the text still on screen, then
    // the window closes.
    EXPECT_TRUE(w.close());
    EXPECT_TRUE(readAll(path("msg/NEW.LNX")).contains("TXT=KEEP"));
    EXPECT_EQ(iniValue("Send", "SignID"), "7");

    TfrmMain& again = start();
    again.show();
    type(1, "X");
    // Cancel in the save question keeps the window open, so close returns false.
    prompter.answer(ui::Button::Cancel);
    EXPECT_FALSE(again.close());
}

TEST_F(Editor, OpenRules) {
    TfrmMain& w = start();
    // HELLO.TXT without its page file: a new message.
    QFile hello(path("msg/HELLO.TXT"));
    ASSERT_TRUE(hello.open(QIODevice::WriteOnly));
    hello.close();
    prompter.answerFile(path("msg/HELLO.TXT"));
    w.miOpenClick();
    EXPECT_EQ(w.message().fileName, QDir::current().filePath("NEW.TXT"));
    // Page files are listed first; the missing one is said before the new message asks for
    // its first page.
    ASSERT_GE(prompter.asked().size(), 3);
    EXPECT_TRUE(prompter.asked()[0].filter.startsWith("Page Files (*.LNX)"))
        << prompter.asked()[0].filter.toStdString();
    EXPECT_TRUE(prompter.asked()[0].filter.contains("Text Files(*.TXT)"));
    EXPECT_EQ(prompter.asked()[1].text, "The page file " + path("msg/HELLO.LNX") +
                                            " was not found. A new message is started.");
    EXPECT_EQ(prompter.asked()[2].dialogClass, "TfrmAddPage");
    EXPECT_EQ(w.message().pages.size(), 1);

    // Refused and cancelled opens leave the modified flag alone.
    type(1, "Q");
    // No to the save question, then a name containing a space is refused with a message.
    prompter.answer(ui::Button::No);
    prompter.answerFile(path("msg/MY FILE.TXT"));
    w.miOpenClick();
    EXPECT_EQ(prompter.messages().last(), path("msg/MY FILE.TXT") + " is not a valid file name.");
    EXPECT_TRUE(w.message().modified);
    // No to the save question with no file queued, so the open dialog is cancelled.
    prompter.answer(ui::Button::No);
    w.miOpenClick(); // cancelled
    EXPECT_TRUE(w.message().modified);

    // An .LNX name opens the message beside it; saving writes both files.
    w.miSaveClick();
    QFile::rename(path("msg/NEW.LNX"), path("msg/SHOW.LNX"));
    prompter.answerFile(path("msg/SHOW.LNX"));
    // Opening the .LNX takes the pages from it and makes SHOW.TXT the message name; the next save
    // creates SHOW.TXT beginning with its '@' header.
    w.miOpenClick();
    EXPECT_EQ(w.message().fileName, path("msg/SHOW.TXT"));
    EXPECT_EQ(w.message().pages[0].text[0], "Q");
    w.miSaveClick();
    EXPECT_TRUE(readAll(path("msg/SHOW.TXT")).startsWith("@@@"));
    EXPECT_TRUE(readAll(path("msg/SHOW.LNX")).contains("TXT=Q"));
}

TEST_F(Editor, AMessageOnTheCommandLineOpensAtStartUp) {
    ASSERT_TRUE(signtext::writePageFile(path("msg/HELLO.LNX"),
                                        {pageWith("Only", 2, "XY", "12", "34", "01")}, 4));
    form = std::make_unique<TfrmMain>(env);
    // The start file is set before startUp, so start-up opens it instead of starting a new
    // message.
    form->setStartFile(path("msg/HELLO.LNX"));
    ASSERT_TRUE(form->startUp());
    EXPECT_EQ(prompter.asked().size(), 0); // no Insert Page dialog
    EXPECT_EQ(form->message().fileName, path("msg/HELLO.TXT"));
    EXPECT_EQ(form->lstPages->item(0)->text(), "Only");
    // Frame 2 holds XY with kind digits 01, so cell 2, the Y, has kind 1; cells are counted from
    // 1.
    EXPECT_EQ(form->bill(2)->line().count(), 2);
    EXPECT_EQ(form->bill(2)->line().cell(2).kind, 1);
}

TEST_F(Editor, SaveAsRefusesLongNames) {
    TfrmMain& w = start();
    // A base name of nine characters is refused even though a file of that name exists, and the
    // last prompt is a plain message, not a replace question.
    QFile existing(path("msg/LONGNAME1.TXT")); // refused without a question about replacing it
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.close();
    prompter.answerFile(path("msg/LONGNAME1.TXT"));
    w.miSaveAsClick();
    EXPECT_EQ(prompter.messages(),
              QStringList{path("msg/LONGNAME1.TXT") + " is not a valid file name."});
    EXPECT_EQ(prompter.last().kind, ui::ScriptedPrompter::Kind::Message);
    prompter.answerFile(path("msg/SHORT.TXT"));
    w.miSaveAsClick();
    EXPECT_EQ(w.message().fileName, path("msg/SHORT.TXT"));
    EXPECT_TRUE(QFile::exists(path("msg/SHORT.LNX")));
}

TEST_F(Editor, PreviewWritesRunTxtInTheWorkFolderAndStartsThePlayer) {
    TfrmMain& w = start();
    type(1, "P");
    // The preview writes RUN.TXT and RUN.LNX in the work folder, not beside the message, and
    // starts the player there.
    w.spdPreviewClick();
    EXPECT_EQ(player, (QStringList{"Reelo.EXE", "RUN.TXT", "288", "64", "0"}));
    EXPECT_EQ(playerFolder, path("work"));
    EXPECT_TRUE(readAll(path("work/RUN.TXT")).contains("{F,RUN.TXT}"));
    EXPECT_TRUE(QFile::exists(path("work/RUN.LNX")));
}

TEST_F(Editor, SetupRefusesBadFramesAndWarnsAboutReloading) {
    TfrmMain& w = start();
    {
        // The dialog is built directly, without the scripted prompter answering it, so accept runs
        // its checks on the real fields.
        TfrmParam d(&w, prompter, settings::Tsysinfo{}, settings::LinexSignTable{});
        d.show();
        struct Case {
            QLineEdit* field;
            const char* text;
            const char* message;
        };
        for (const Case& c : {Case{d.edtLines, "300", "Frames must be from 1 to 100."},
                              {d.edtLines, "0", "Frames must be from 1 to 100."},
                              {d.edtLines, "abc", "'abc' is not a valid integer value"},
                              {d.edtWidth, "15", "Width must be from 16 to 512."},
                              {d.edtWidth, "100000", "Width must be from 16 to 512."},
                              {d.edtHeight, "65535", "Height must be from 8 to 256."},
                              {d.edtHeight, "-1", "Height must be from 8 to 256."}}) {
            // Each case changes one field, expects the dialog to stay open with its message, then
            // restores the field so the next case checks only its own value.
            const QString was = c.field->text();
            c.field->setText(c.text);
            d.accept();
            EXPECT_TRUE(d.isVisible()) << c.text;
            EXPECT_EQ(prompter.messages().last(), c.message);
            c.field->setText(was);
        }
        d.edtLines->setText("6");
        d.accept();
        EXPECT_EQ(d.result(), QDialog::Accepted);
        EXPECT_EQ(d.info().frames, 6);
    }
    prompter.clear();
    prompter.answerDialog(QDialog::Accepted, [](QDialog& d) {
        auto& p = static_cast<TfrmParam&>(d);
        p.edtLines->setText("6");
        // setText does not emit textEdited, so the signal is sent by hand to make the dialog treat
        // the frame count as edited.
        emit p.edtLines->textEdited("6");
        // The sign name is stored trimmed, so " Hall " becomes Hall.
        p.tblIP->item(0, 0)->setText(" Hall ");
        p.tblIP->item(0, 1)->setText("10.1.1.1");
        p.accept();
    });
    w.ParametersSetup1Click();
    EXPECT_EQ(prompter.messages(),
              QStringList{"Screen setup parameters had been modified. You must reload system to "
                          "validate the changes!"});
    EXPECT_EQ(iniValue("Screen", "Frames"), "6");
    EXPECT_EQ(iniValue("SIGN 1", "Name"), "Hall");
    // The new frame count is written to the file but takes effect only at the next start; the sign
    // list is updated at once.
    EXPECT_EQ(w.frames(), 4); // until the next start
    EXPECT_EQ(w.cboSigns->currentText(), "Hall");
}

TEST_F(Editor, SendOverTcpWritesEveryRecordAndRefusesASecondSend) {
    ini("SIGN 1", "Name", "Lobby");
    ini("SIGN 1", "IP", "127.0.0.1:4001");
    TfrmMain& w = start();
    // The first click creates the TCP transport, whose connection stays pending until
    // completeConnect; the second click, while the first send is still going on, is refused as
    // busy.
    w.spdSendClick();
    EXPECT_EQ(tcpHost, "127.0.0.1:4001");
    w.spdSendClick();
    EXPECT_EQ(prompter.messages(), QStringList{"System is busy. Please try again later!"});
    tcp->completeConnect();
    // One second of virtual time after the connection completes brings up the sending dialog.
    clock.advance(1000);
    ASSERT_NE(w.sendingDialog(), nullptr);
    EXPECT_EQ(serial, nullptr); // a TCP send leaves the serial port alone
    clock.runUntil([&] { return !w.sendingDialog(); }, 10000);
    EXPECT_FALSE(w.sendController().sending());
    // SEND.MSG decodes to five records, and the transport must have received exactly those
    // records, in order, before being closed.
    const QList<QByteArray> sent = linex::decodeSendMsg(readAll(path("cfg/SEND.MSG")));
    EXPECT_EQ(sent.size(), 5);
    EXPECT_EQ(tcp->writes(), std::vector<QByteArray>(sent.begin(), sent.end()));
    EXPECT_FALSE(tcp->isOpen());
}

TEST_F(Editor, SerialSendStartsWithinATickAndCancelClosesThePort) {
    ini("Connection", "IS TCP", "0");
    TfrmMain& w = start();
    w.spdSendClick();
    // A serial send opens the default COM1 at 9600 within the first second.
    clock.advance(1000);
    ASSERT_NE(w.sendingDialog(), nullptr);
    ASSERT_NE(serial, nullptr);
    EXPECT_EQ(serialName, "COM1@9600");
    EXPECT_EQ(w.sendingDialog()->lblMsgFN->text(), path("cfg/SEND.MSG"));
    // After 200 ms only the header record is out; the status shows 51 of 75 and about one second
    // left for the four remaining records.
    clock.advance(200); // the header is out, the file record waits for its gap
    EXPECT_EQ(serial->writes().size(), 1u);
    EXPECT_EQ(w.sendingDialog()->lblStatus->text(), "[0051/0075]");
    EXPECT_EQ(w.sendingDialog()->lblTimeLeft->text(), "Time left: 0:01"); // 4 records to go
    // Cancelling does not cut off the file record: the port stays open until that record is
    // written, then closes after two writes.
    w.sendingDialog()->reject();
    EXPECT_TRUE(serial->isOpen()); // the file record is still to go out
    clock.runUntil([&] { return !w.sendController().sending(); }, 5000);
    EXPECT_EQ(serial->writes().size(), 2u);
    EXPECT_FALSE(serial->isOpen());
}

TEST_F(Editor, AFailedWriteIsReportedInTheLinksWords) {
    ini("Connection", "IS TCP", "0");
    TfrmMain& w = start();
    w.spdSendClick();
    clock.advance(1000);
    ASSERT_NE(serial, nullptr);
    // Closing the port under the sender ends the send, and the link's own error text is shown.
    serial->close();
    clock.runUntil([&] { return !w.sendController().sending(); }, 5000);
    ASSERT_FALSE(prompter.messages().isEmpty());
    EXPECT_EQ(prompter.messages().last(), "The link to the sign is closed.");
}

TEST_F(Editor, TheFrameButtonsStayInViewWhenTheLinesScrollSideways) {
    TfrmMain& w = start();
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    // The lines are wider than the box; a click far right, and the box scrolled to its end.
    TBillEditor* b = w.bill(2);
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(b->width() - 20, 10));
    QScrollBar* bar = w.ScrollBox->horizontalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    for (int x : {bar->maximum(), bar->maximum() / 2, 0}) {
        bar->setValue(x);
        for (QToolButton* button : {w.spdAlign[1], w.spdFunc[1], w.spdSpeed[1]}) {
            const QPoint at = button->mapTo(w.ScrollBox->viewport(), QPoint(0, 0));
            EXPECT_GE(at.x(), 0) << x;
            EXPECT_LE(at.x() + button->width(), w.ScrollBox->viewport()->width()) << x;
            EXPECT_FALSE(button->visibleRegion().isEmpty()) << x;
        }
    }
}

TEST_F(Editor, TheViewFollowsTheCaretPastTheEdgeOfTheBox) {
    TfrmMain& w = start();
    // A 500-pixel window is narrower than the line, so typing must scroll the box.
    w.resize(500, w.height());
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    TBillEditor* b = w.bill(1);
    QScrollBar* bar = w.ScrollBox->horizontalScrollBar();
    // The caret counts as in view when it is more than 25 pixels right of the speed button's left
    // edge, so not under the frame buttons, and left of the viewport's right edge.
    const auto caretInView = [&] {
        const int x = b->mapTo(w.ScrollBox->viewport(), QPoint(b->line().caretX(), 0)).x();
        return x > w.spdSpeed[0]->mapTo(w.ScrollBox->viewport(), QPoint(0, 0)).x() + 25 &&
               x < w.ScrollBox->viewport()->width();
    };
    b->setFocus();
    QTest::keyClicks(b, "THE VIEW FOLLOWS THE CARET");
    ASSERT_GT(bar->maximum(), 0);
    EXPECT_GT(bar->value(), 0);
    EXPECT_TRUE(caretInView());
    QTest::keyClick(b, Qt::Key_Home);
    EXPECT_EQ(bar->value(), 0);
    QTest::keyClick(b, Qt::Key_End);
    EXPECT_TRUE(caretInView());
}

TEST_F(Editor, ShiftSelectsAndTheClipboardCarriesCellsBetweenLines) {
    TfrmMain& w = start();
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    TBillEditor* one = w.bill(1);
    one->setFocus();
    QTest::keyClicks(one, "HELLO");
    QTest::keyClick(one, Qt::Key_Home);
    // Two Shift+Right presses from Home select HE, which Ctrl+X then cuts to the clipboard.
    QTest::keyClick(one, Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClick(one, Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClick(one, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(w.message().pages[0].text[0], "LLO");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "HE");

    // Pasted into another line with another font chosen: the cells keep their own.
    w.cboFont->setCurrentIndex(2);
    // setCurrentIndex does not emit activated, so the signal is sent by hand to choose the font as
    // a user would.
    emit w.cboFont->activated(2);
    TBillEditor* two = w.bill(2);
    two->setFocus();
    QTest::keyClick(two, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(w.message().pages[0].text[1], "HE");
    EXPECT_EQ(w.message().pages[0].font[1], "55");

    // Text from elsewhere: what typing refuses is refused.
    QGuiApplication::clipboard()->setText(QString::fromUtf8("€ö标\tZ"));
    QTest::keyClick(two, Qt::Key_V, Qt::ControlModifier);
    // Only € and Z are taken from the pasted text; € is stored as byte 0x80, and the new cells
    // take the chosen font, digit 2.
    EXPECT_EQ(w.message().pages[0].text[1], "HE\x80Z");
    EXPECT_EQ(w.message().pages[0].font[1], "5522");

    // Each cut and paste is a step; undone, the first line has its text back.
    for (int i = 0; i < 3; ++i)
        w.miUndoClick();
    EXPECT_EQ(w.message().pages[0].text[0], "HELLO");
    EXPECT_TRUE(w.message().pages[0].text[1].isEmpty());
}

TEST_F(Editor, SaveAsOverAnotherMessagesPageFileAsksNamingIt) {
    // other.lnx holds three pages of another message (its name differs only in case).
    signtext::TPageData page;
    page.name = "Theirs";
    // other.lnx differs from OTHER only in case, so it is the page file a save as OTHER.TXT would
    // overwrite.
    ASSERT_TRUE(signtext::writePageFile(path("msg/other.lnx"), {page, page, page}, 4));
    const QByteArray theirs = readAll(path("msg/other.lnx"));
    TfrmMain& w = start();
    type(1, "MINE");
    prompter.answerFile(path("msg/OTHER.TXT"));
    // No to the question that names other.lnx: nothing is written, and the message keeps its name
    // and stays modified.
    prompter.answer(ui::Button::No);
    w.miSaveAsClick();
    ASSERT_EQ(prompter.messages().size(), 1);
    EXPECT_TRUE(prompter.messages()[0].contains(path("msg/other.lnx")))
        << prompter.messages()[0].toStdString();
    EXPECT_EQ(readAll(path("msg/other.lnx")), theirs);
    EXPECT_FALSE(QFile::exists(path("msg/OTHER.TXT")));
    EXPECT_TRUE(w.message().modified);
    EXPECT_EQ(w.message().fileName, QDir::current().filePath("NEW.TXT"));

    prompter.answerFile(path("msg/OTHER.TXT"));
    // Yes overwrites other.lnx and makes OTHER.TXT the message name.
    prompter.answer(ui::Button::Yes);
    w.miSaveAsClick();
    EXPECT_TRUE(readAll(path("msg/other.lnx")).contains("TXT=MINE"));
    EXPECT_EQ(w.message().fileName, path("msg/OTHER.TXT"));

    // Onto itself: the one question names both files, as this disk spells them.
    prompter.clear();
    // Saving onto itself under lower-case spelling asks one question naming OTHER.TXT and
    // other.lnx as spelled on disk, and keeps OTHER.TXT as the name.
    prompter.answerFile(path("msg/other.txt"));
    prompter.answer(ui::Button::Yes);
    w.miSaveAsClick();
    ASSERT_EQ(prompter.messages().size(), 1);
    EXPECT_TRUE(prompter.messages()[0].contains(path("msg/OTHER.TXT")) &&
                prompter.messages()[0].contains(path("msg/other.lnx")))
        << prompter.messages()[0].toStdString();
    EXPECT_EQ(w.message().fileName, path("msg/OTHER.TXT"));
}

TEST_F(Editor, SettingsOutOfRangeAreCorrectedAndSaidOnce) {
    ini("Screen", "Height", "-1");
    ini("Screen", "Width", "100000");
    form = std::make_unique<TfrmMain>(env);
    ASSERT_TRUE(form->startUp());
    ASSERT_EQ(prompter.messages().size(), 1);
    // Both corrections are reported in one message, width first.
    EXPECT_EQ(prompter.messages()[0], "LINEX.INI: Width 100000 is outside 16 to 512; 512 is used.\n"
                                      "LINEX.INI: Height -1 is outside 8 to 256; 8 is used.");
    // Worked through the 2 * n - 1 rule: width 512 gives 1023 and height 8 gives 15.
    EXPECT_EQ(form->bill(1)->size(), QSize(2 * 512 - 1, 2 * 8 - 1));
    EXPECT_EQ(form->palSignInfo->text(), "8 x 512 x 4");
    // Kept in range in the file, so the next start has nothing to say.
    form = std::make_unique<TfrmMain>(env);
    prompter.clear();
    ASSERT_TRUE(form->startUp());
    EXPECT_TRUE(prompter.messages().isEmpty()) << prompter.messages().join("|").toStdString();
}

TEST_F(Editor, PageFileCodesOutOfRangeAreSaidAndPreviewAndEditorAgree) {
    ASSERT_TRUE(signtext::writePageFile(path("msg/CODES.LNX"),
                                        {pageWith("News", 1, "AB", "55", "09", "00")}, 4));
    // Function 300 is written straight into the page file, past the range the editor keeps.
    settings::IniFile(path("msg/CODES.LNX")).writeString("Page1Frame1", "Func", "300");
    TfrmMain& w = start();
    w.openFile(path("msg/CODES.LNX"));
    ASSERT_NE(w.notice(), nullptr);
    EXPECT_TRUE(w.notice()->txtLines->toPlainText().contains("function 300 is outside 0 to 9"));
    // Colour digits 09 give cell 2 colour 9, which is drawn as colour 3; the preview sends the
    // same yellow code.
    EXPECT_EQ(w.bill(1)->line().cell(2).color, 3); // drawn yellow...
    w.spdPreviewClick();
    const QByteArray run = readAll(path("work/RUN.TXT"));
    EXPECT_TRUE(run.contains("{T,X=000,Y=000,^F5^CR^S0A^CYB}")) << run.toStdString(); // ...sent so
    // Function 300 is sent as 09.
    EXPECT_TRUE(run.contains("{A,09,000,016,3}"));
    // Said again before a save, which then keeps the values in range.
    w.notice()->close();
    w.miSaveClick();
    ASSERT_NE(w.notice(), nullptr);
    EXPECT_TRUE(w.notice()->isVisible());
    EXPECT_TRUE(readAll(path("msg/CODES.LNX")).contains("Func=9"));
    EXPECT_TRUE(w.lastContentWarnings().join("").contains("function 300"));
    w.miSaveClick(); // the file holds them in range now
    EXPECT_FALSE(w.lastContentWarnings().join("").contains("function 300"));
}

TEST_F(Editor, TheContentWarningIsAShortScrollableSummary) {
    // 40 pages, each with a line wider than the sign.
    QList<signtext::TPageData> pages;
    // Each of the 40 pages has a 40-character line in frame 1, which is 440 pixels wide.
    for (int i = 0; i < 40; ++i)
        pages.append(pageWith(QStringLiteral("P%1").arg(i), 1, QByteArray(40, 'W'),
                              QByteArray(40, '5'), QByteArray(40, '0'), QByteArray(40, '0')));
    ASSERT_TRUE(signtext::writePageFile(path("msg/WIDE.LNX"), pages, 4));
    TfrmMain& w = start();
    w.openFile(path("msg/WIDE.LNX"));
    w.spdPreviewClick();
    ASSERT_NE(w.notice(), nullptr);
    const QStringList lines = w.notice()->txtLines->toPlainText().split('\n');
    // Ten warning lines are listed, then one line counting the other 30, giving 11 lines.
    ASSERT_EQ(lines.size(), 11);
    EXPECT_EQ(lines.first(), "Page 1 (P0), frame 1 is 440 pixels wide; the sign shows 288.");
    EXPECT_EQ(lines.last(), "and 30 more");
    // The notice stays at most 400 pixels high whatever the number of warnings.
    EXPECT_LE(w.notice()->sizeHint().height(), 400);
    EXPECT_LE(w.notice()->maximumHeight(), 400);
}

TEST_F(Editor, ANameTheSignCannotStoreIsRefusedBeforeSend) {
    ini("SIGN 1", "Name", "Lobby");
    ini("SIGN 1", "IP", "127.0.0.1");
    TfrmMain& w = start();
    // Save As accepts the name; the send is then refused with a message naming the characters,
    // before any connection is made or a send is requested.
    prompter.answerFile(path(QString::fromUtf8("msg/标语.TXT")));
    w.miSaveAsClick();
    prompter.clear();
    w.spdSendClick();
    ASSERT_EQ(prompter.messages().size(), 1);
    EXPECT_TRUE(prompter.messages()[0].contains(QString::fromUtf8("the characters 标语")));
    EXPECT_TRUE(tcpHost.isEmpty()); // no connection made
    EXPECT_FALSE(w.sendController().sendRequested());
}

TEST_F(Editor, UnsavedWorkOutlivesACrashAndANormalCloseLeavesNothing) {
    start();
    type(1, "KEPT");
    // 31 seconds of virtual time are enough for the recovery file to be written.
    clock.advance(31000);
    const QString kept = path("work/Linex.recovery");
    ASSERT_TRUE(QFile::exists(kept));
    // Destroying the form without close leaves the recovery file behind.
    form.reset(); // the process dies: no close

    // Yes to the restore question brings back the text, the NEW.TXT name and the modified flag.
    prompter.answer(ui::Button::Yes);
    form = std::make_unique<TfrmMain>(env);
    ASSERT_TRUE(form->startUp());
    EXPECT_EQ(prompter.asked().first().text,
              "The Multi-line Editor was not closed normally last time. Restore the message it "
              "was editing?");
    EXPECT_EQ(form->message().pages[0].text[0], "KEPT");
    EXPECT_EQ(form->bill(1)->line().count(), 4);
    EXPECT_EQ(form->message().fileName, QDir::current().filePath("NEW.TXT"));
    EXPECT_TRUE(form->message().modified); // saved nowhere yet

    // A normal close (the work let go on purpose) removes it.
    form->show();
    // No to the save question lets the window close, and a normal close removes the recovery file,
    // so the next start asks nothing.
    prompter.answer(ui::Button::No);
    EXPECT_TRUE(form->close());
    EXPECT_FALSE(QFile::exists(kept));
    prompter.clear();
    form = std::make_unique<TfrmMain>(env);
    ASSERT_TRUE(form->startUp());
    EXPECT_TRUE(prompter.messages().isEmpty());
}

} // namespace
