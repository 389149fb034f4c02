// The Sequence/Scheduler's windows driven as the operator would, the modal editors and
// dialogs answered through the scripted prompter.
#include "common/playlist/playlist.h"
#include "common/settings/framixini.h"
#include "common/ui/localfilepane.h"
#include "common/ui/prompter.h"
#include "cuedeck/core/cuedeckrules.h"
#include "cuedeck/tdlgftype.h"
#include "cuedeck/tdlgseldir.h"
#include "cuedeck/tfrmmain.h"
#include "cuedeck/tfrmsch.h"
#include "cuedeck/tfrmschsetup.h"
#include "cuedeck/tfrmseq.h"
#include "cuedeck/ttimelineform.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

#include "tests/ui/windowfitcheck.h"

#include "tests/ui/realdialog.h"

namespace {

using ui::Button;
using Kind = ui::ScriptedPrompter::Kind;

// Returns the text "<missing>" when the file cannot be opened, so a missing file never matches an
// expected empty content.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// A failed ASSERT here only leaves this helper; the calling test goes on, and its own checks on
// the file's contents then fail.
void writeAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Each test gets a fresh temporary tree holding win, prog, work, Media and start, with the three
// SIGNSUITE_* variables pointing into it and start as the current folder. TfrmMain is built last,
// after the environment, folders, prompter and date are in place.
class CuedeckGui : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_tmp.isValid());
        for (const char* d : {"win", "prog", "work", "Media", "start"})
            QDir(m_tmp.path()).mkpath(QString::fromLatin1(d));
        // These variables are process-wide, and each test overwrites them with its own temporary
        // paths.
        qputenv("SIGNSUITE_WINDIR", path("win").toLocal8Bit());
        qputenv("SIGNSUITE_PROGDIR", path("prog").toLocal8Bit());
        qputenv("SIGNSUITE_WORKDIR", path("work").toLocal8Bit());
        // The current folder is process-wide too, so it is saved here and restored in TearDown.
        // Without that, later tests would start in a folder the temporary directory has already
        // removed.
        m_cwd = QDir::currentPath();
        QDir::setCurrent(path("start"));
        // Four one-byte media files with mixed-case names. The tests pick them through the source
        // list and expect the stored names in lower case.
        for (const char* f : {"News.ANX", "clip.bmp", "loop.seq", "page.tx2"})
            writeAll(path(QStringLiteral("Media/") + QLatin1String(f)), "x");
        m_env.prompter = &m_prompter;
        // Pins the date the code under test sees, so a schedule line that carries a year, such as
        // 2002/2/29 in the setup test, always has the same text.
        m_env.today = [] {
            return QDate(2002, 6, 1);
        };
        m_main = std::make_unique<TfrmMain>(m_env);
    }
    // The window goes first, while the current folder still exists. m_tmp, destroyed after it as a
    // member, then removes the tree.
    void TearDown() override {
        m_main.reset();
        QDir::setCurrent(m_cwd);
    }

    QString path(const QString& rel) const { return m_tmp.path() + QLatin1Char('/') + rel; }

    // Runs check inside the next modal editor or dialog, then closes it with result.
    void whenShown(std::function<void(QDialog&)> check, int result = QDialog::Rejected) {
        // Answers queue in order: each call handles the next modal that opens, so a test queues
        // one answer per dialog it expects, in the order they appear.
        m_prompter.answerDialog(result, std::move(check));
    }

    // Members are destroyed in reverse order. m_prompter is declared before m_env, which holds its
    // address, so it outlives the environment and the window that use it.
    QTemporaryDir m_tmp;
    QString m_cwd;
    ui::ScriptedPrompter m_prompter;
    CuedeckEnv m_env;
    std::unique_ptr<TfrmMain> m_main;
};

// Framix.INI does not exist after construction, only after show, and starts with both last folders
// empty, each line ending in CRLF.
TEST_F(CuedeckGui, MainWindowAndFramixIni) {
    EXPECT_EQ(m_main->windowTitle(), "Sequence/Scheduler 4.3");
    const QString ini = path("win/Framix.INI");
    EXPECT_FALSE(QFile::exists(ini));
    m_main->show();
    EXPECT_TRUE(QFile::exists(ini));
    EXPECT_EQ(readAll(ini), "[Directory]\r\nSEQ Last DIR=\r\nSCH Last DIR=\r\n");

    // A schedule made from the media folder: closing leaves that folder in "SCH Last DIR".
    whenShown([&](QDialog& d) { static_cast<TdlgFType&>(d).rbSchedule->setChecked(true); },
              QDialog::Accepted);
    whenShown([&](QDialog&) { m_main->frmSch->setSourceFolder(path("Media")); });
    // Two modals follow: the file-type choice, answered as a schedule, then the schedule editor,
    // where the source folder is set to Media.
    m_main->New1Click();
    EXPECT_EQ(m_prompter.asked().size(), 2);
    // With no name chosen, the new schedule is called noname.sch in the current folder and kept in
    // lower case.
    EXPECT_EQ(m_main->frmSch->fileName(), (path("start") + "/noname.sch").toLower());
    // Closing the main window is what writes the folder that editor last used.
    m_main->close();
    const auto s = settings::FramixIni(ini).load(settings::FramixUser::Cuedeck);
    EXPECT_EQ(s.schLastDir, path("Media") + "/");
    EXPECT_EQ(s.seqLastDir, "");

    // The next editor of that kind opens on it.
    whenShown([&](QDialog&) {}, QDialog::Accepted);
    // A sequence is chosen here, and seqLastDir is still empty, so its editor opens on the current
    // folder, start.
    whenShown([&](QDialog&) { EXPECT_EQ(m_main->frmSeq->sourceFolder(), path("start") + "/"); });
    m_main->New1Click();
    writeAll(path("start/w.txt"), "a.anx;08:00;09:00;1;;;\r\n");
    whenShown([&](QDialog&) { EXPECT_EQ(m_main->frmSch->sourceFolder(), path("Media") + "/"); });
    // The .txt name is opened as a schedule, and that editor comes up on the Media folder stored
    // by the first part.
    EXPECT_TRUE(m_main->openFile(path("start/w.txt"))); // any other extension: a schedule
    // Zero means every queued answer was used, so no expected dialog was skipped.
    EXPECT_EQ(m_prompter.unanswered(), 0);
}

// Each editor is prepared and shown on its own, checked against the screen and against a fixed
// size at 96 dpi (715x508 for the sequence editor, 730x517 for the schedule editor), then hidden
// before the next.
TEST_F(CuedeckGui, WindowsFitTheScreen) {
    m_main->show();
    EXPECT_TRUE(fitsTheScreen(m_main.get()));
    for (TEditorBase* editor :
         {static_cast<TEditorBase*>(m_main->frmSeq), static_cast<TEditorBase*>(m_main->frmSch)}) {
        editor->prepareToShow(QString());
        editor->show();
        EXPECT_TRUE(fitsTheScreen(editor));
        EXPECT_TRUE(hasThePartSizeAt96Dpi(editor, editor == m_main->frmSeq ? QSize(715, 508)
                                                                           : QSize(730, 517)));
        editor->hide();
    }
    // The set-up dialog, with every day of the week set (a set day shows bold).
    TfrmSchsetup setup(m_prompter);
    // Kind index 3 is the one whose week grid the setup test later toggles; here all seven cells
    // are set with Space.
    setup.cboKind->setCurrentIndex(3);
    setup.show();
    for (int c = 0; c < 7; ++c) {
        setup.strgrdWeek->setCurrentCell(0, c);
        QTest::keyClick(setup.strgrdWeek, Qt::Key_Space);
    }
    EXPECT_TRUE(fitsTheScreen(&setup));
    // The font is built in a lambda that is called at once, so the metrics object can be const.
    // Each column must be at least as wide as its label drawn in bold.
    const QFontMetrics bold([&] {
        QFont f = setup.strgrdWeek->font();
        f.setBold(true);
        return f;
    }());
    for (int c = 0; c < 7; ++c)
        EXPECT_GE(setup.strgrdWeek->columnWidth(c),
                  bold.horizontalAdvance(setup.strgrdWeek->item(0, c)->text()))
            << setup.strgrdWeek->item(0, c)->text().toStdString();
}

// Both stored folders point at a path that is never created. The sequence editor falls back to the
// home folder and shows lblMissing naming the lost path.
TEST_F(CuedeckGui, AStoredSourceFolderThatIsGoneShowsHomeWithANote) {
    const QString ini = path("win/Framix.INI");
    const QString gone = path("gone") + "/";
    ASSERT_EQ(settings::FramixIni(ini).saveSequenceFolders(gone, gone), settings::WriteStatus::Ok);
    m_main->show();
    whenShown([&](QDialog&) {}, QDialog::Accepted); // "File Type": a sequence
    whenShown([&](QDialog&) {
        TfrmSeq& seq = *m_main->frmSeq;
        EXPECT_EQ(seq.sourceFolder(), QDir::homePath() + "/");
        EXPECT_TRUE(seq.lblMissing->isVisibleTo(&seq));
        EXPECT_TRUE(seq.lblMissing->text().contains(gone)) << seq.lblMissing->text().toStdString();
    });
    m_main->New1Click();
    // Closed without choosing another folder: the stored one stays.
    EXPECT_EQ(m_main->seqLastDir(), gone);

    whenShown([&](QDialog&) {}, QDialog::Accepted);
    whenShown([&](QDialog&) {
        TfrmSeq& seq = *m_main->frmSeq;
        // Queued from inside the editor's handler, so it answers the folder dialog that
        // btnDirectoryClick opens, which comes after the editor in the queue.
        whenShown([&](QDialog& d) { static_cast<TdlgSelDir&>(d).setFolder(path("Media")); },
                  QDialog::Accepted);
        seq.btnDirectoryClick();
        // Choosing an existing folder hides the note.
        EXPECT_FALSE(seq.lblMissing->isVisibleTo(&seq));
    });
    m_main->New1Click();
    m_main->close();
    const auto s = settings::FramixIni(ini).load(settings::FramixUser::Cuedeck);
    EXPECT_EQ(s.seqLastDir, path("Media") + "/");
    // Only the sequence folder changes; the schedule folder keeps the lost path it was given.
    EXPECT_EQ(s.schLastDir, gone) << "the schedule editor was not opened";
}

TEST_F(CuedeckGui, OpenDialog) {
    // On disk the name is Show.SEQ, while the answer is the bare "show".
    writeAll(path("Media/Show.SEQ"), "a.anx\r\n");
    // A name typed without an extension is taken as a sequence.
    m_prompter.answerFile(path("Media/show"));
    // Checks by class name that the editor opened is the sequence one.
    whenShown([&](QDialog& d) { EXPECT_STREQ(d.metaObject()->className(), "TfrmSeq"); });
    m_main->Open1Click();
    // The first prompt recorded is the open-file question, and its filter must match kOpenFilter
    // as dialogFilter renders it.
    EXPECT_EQ(m_prompter.asked().at(0).filter, ui::dialogFilter(cuedeck::kOpenFilter));
    // The editor keeps show.seq in lower case, yet the entries come from Show.SEQ on disk.
    EXPECT_EQ(m_main->frmSeq->fileName(), path("Media/show.seq").toLower());
    EXPECT_EQ(m_main->frmSeq->list().entries(), QStringList{"a.anx"});
    EXPECT_EQ(m_prompter.unanswered(), 0);
}

// The input has an empty middle line and no final line break. It still reads as three rows, and
// Save writes it back with a trailing CRLF added.
TEST_F(CuedeckGui, SequenceSaveRewritesAsRead) {
    const QByteArray bytes = "C:\\SIGNS\\A.ANX\r\n\r\nc:\\b.bmp";
    writeAll(path("Media/Show.seq"), bytes);
    whenShown([&](QDialog& d) {
        auto& seq = static_cast<TfrmSeq&>(d);
        EXPECT_EQ(seq.windowTitle(), "Sequence File - " + path("Media/show.seq").toLower());
        EXPECT_EQ(seq.lstSelected->count(), 3);
        EXPECT_EQ(seq.lstSelected->currentRow(), 0);
        // With the first row current and no source file picked, Remove is enabled and Insert is
        // not.
        EXPECT_TRUE(seq.spdRemove->isEnabled());
        EXPECT_FALSE(seq.spdInsert->isEnabled());
        seq.spdSave->click(); // unchanged, yet written
    });
    ASSERT_TRUE(m_main->openFile(path("Media/Show.seq")));
    EXPECT_EQ(readAll(path("Media/Show.seq")), bytes + "\r\n");
    // Saving writes to the spelling on disk and does not create a lower-case twin.
    EXPECT_FALSE(QFile::exists(path("Media/show.seq")));
}

TEST_F(CuedeckGui, TheChosenFileIsReadAndWrittenInItsRealSpelling) {
    // Show.seq beside show.seq: the one chosen (here from the command line) is the one
    // shown and saved; the caption keeps the name in lower case.
    writeAll(path("Media/Show.seq"), "upper.anx\r\n");
    writeAll(path("Media/show.seq"), "lower.anx\r\n");
    whenShown([&](QDialog& d) {
        auto& seq = static_cast<TfrmSeq&>(d);
        EXPECT_EQ(seq.list().entries(), QStringList{"upper.anx"});
        EXPECT_EQ(seq.windowTitle(), "Sequence File - " + path("Media/show.seq").toLower());
        EXPECT_EQ(seq.realFile(), path("Media/Show.seq"));
        seq.lstSource->setFolder(path("Media"));
        seq.lstSource->selectFiles({"clip.bmp"});
        seq.spdInsertClick();
        // After clip.bmp is inserted, the save goes to Show.seq, the file that was opened, and its
        // twin stays unchanged.
        seq.spdSave->click();
    });
    ASSERT_TRUE(m_main->openFile(path("Media/Show.seq")));
    EXPECT_EQ(readAll(path("Media/Show.seq")),
              "upper.anx\r\n" + (path("Media") + "/clip.bmp").toLower().toUtf8() + "\r\n");
    EXPECT_EQ(readAll(path("Media/show.seq")), "lower.anx\r\n");

    // Save As: a new name typed in capitals is written in lower case; onto an existing
    // file (after the question) that file in its own spelling.
    TfrmSeq seq(m_env);
    ASSERT_TRUE(seq.openFile(path("Media/show.seq"), cuedeck::kSeqSaveFilter));
    // A new name typed in capitals is created as new.seq.
    m_prompter.answerFile(path("Media/NEW.SEQ"));
    seq.spdSaveAsClick();
    EXPECT_EQ(seq.realFile(), path("Media/new.seq"));
    EXPECT_EQ(readAll(path("Media/new.seq")), "lower.anx\r\n");
    m_prompter.answerFile(path("Media/Show.seq"));
    // Yes answers the replace question that comes from saving onto an existing file, here Show.seq
    // in its own spelling.
    m_prompter.answer(Button::Yes);
    seq.spdSaveAsClick();
    EXPECT_EQ(m_prompter.last().text,
              path("Media/Show.seq") + " already exists.\nDo you want to replace it?");
    EXPECT_EQ(readAll(path("Media/Show.seq")), "lower.anx\r\n");
    EXPECT_EQ(m_prompter.unanswered(), 0);
}

// The first save must reproduce the mixed bytes exactly. A line added afterwards is written in
// Windows-1252, via toLatin1 in the expected value, because the file already holds a line in that
// encoding.
TEST_F(CuedeckGui, EditorsKeepEachLinesEncoding) {
    writeAll(path("Media/Müll.anx"), "x");
    const QByteArray added = (path("Media") + "/müll.anx").toLower().toUtf8();
    const QByteArray addedAnsi = QString::fromUtf8(added).toLatin1();
    const QByteArray utf8Line = QString::fromUtf8("/m/Grüße.anx").toUtf8();
    // One line from another system in UTF-8, one of the editor's own in Windows-1252.
    const QByteArray mixed = utf8Line + "\r\n/m/caf\xE9.bmp\r\n/m/\xE6\x97\xA5.bmp\r\n";
    writeAll(path("Media/mixed.seq"), mixed);
    TfrmSeq& seq = *m_main->frmSeq;
    ASSERT_TRUE(seq.openFile(path("Media/mixed.seq"), cuedeck::kSeqSaveFilter));
    ASSERT_TRUE(seq.save());
    EXPECT_EQ(readAll(path("Media/mixed.seq")), mixed) << "saved unchanged: the same bytes";
    seq.setSourceFolder(path("Media"));
    seq.lstSource->selectFiles({"Müll.anx"});
    seq.spdInsertClick();
    ASSERT_TRUE(seq.save());
    EXPECT_EQ(readAll(path("Media/mixed.seq")), mixed + addedAnsi + "\r\n");

    // A file of UTF-8 lines gets no Windows-1252 line, in either editor.
    writeAll(path("Media/utf8.seq"), utf8Line + "\r\n");
    ASSERT_TRUE(seq.openFile(path("Media/utf8.seq"), cuedeck::kSeqSaveFilter));
    seq.lstSource->selectFiles({"Müll.anx"});
    seq.spdInsertClick();
    ASSERT_TRUE(seq.save());
    EXPECT_EQ(readAll(path("Media/utf8.seq")), utf8Line + "\r\n" + added + "\r\n");

    // The schedule editor follows the same rule. It also writes the times 8 and 9 as 08:00 and
    // 09:00, and the added row is expected with the same times and kind as the row already there.
    writeAll(path("Media/utf8.sch"), utf8Line + ";8;9;1;;;\r\n");
    TfrmSch& sch = *m_main->frmSch;
    ASSERT_TRUE(sch.openFile(path("Media/utf8.sch")));
    sch.setSourceFolder(path("Media"));
    sch.lstSource->selectFiles({"Müll.anx"});
    sch.spdInsertClick();
    ASSERT_TRUE(sch.save());
    EXPECT_EQ(readAll(path("Media/utf8.sch")),
              utf8Line + ";08:00;09:00;1;;;\r\n" + added + ";08:00;09:00;1;;;\r\n");
}

TEST_F(CuedeckGui, SequenceEditing) {
    // An empty loop.INT is opened below as loop.int; the prompt's folder later shows that the real
    // spelling was kept.
    writeAll(path("Media/loop.INT"), "");
    whenShown([&](QDialog& d) {
        auto& seq = static_cast<TfrmSeq&>(d);
        seq.setSourceFolder(path("Media"));
        seq.lstSource->selectFiles({"News.ANX"});
        ASSERT_TRUE(seq.spdInsert->isEnabled());
        seq.spdInsertClick();
        seq.spdInsertClick();
        // The same file inserted twice gives two identical entries, both in lower case.
        EXPECT_EQ(seq.list().entries(), QStringList(2, (path("Media") + "/news.anx").toLower()));
        // Choosing a source folder also makes it the process's current folder.
        EXPECT_EQ(QDir::currentPath(), path("Media"));
        // An edited document shows " *" at the end of its title.
        EXPECT_TRUE(seq.windowTitle().endsWith(" *"));
        // Save As offers the .int filter with "seq" as the extension of a bare name.
        m_prompter.answerFile(path("Media/copy"));
        seq.spdSaveAsClick();
        EXPECT_EQ(m_prompter.last().filter, ui::dialogFilter(cuedeck::kIntSaveFilter));
        EXPECT_EQ(m_prompter.last().defaultSuffix, "seq");
        EXPECT_EQ(m_prompter.last().caption, "Save As Sequence File");
        // The name proposed for Save As is the real path, loop.INT.
        EXPECT_EQ(m_prompter.last().folder, path("Media/loop.INT"));
    });
    ASSERT_TRUE(m_main->openFile(path("Media/loop.int")));
    // The scripted dialog answers with the name as typed; the real dialog adds ".seq".
    EXPECT_EQ(readAll(path("Media/copy")).count("\r\n"), 2);
}

// The three answers to the close question, each paired with whether the editor should close and
// whether the file should appear.
TEST_F(CuedeckGui, ClosingAnEditedEditorAsks) {
    struct Case {
        Button answer;
        bool closed;
        bool written;
    };
    for (const Case c : {Case{Button::Cancel, false, false}, Case{Button::No, true, false},
                         Case{Button::Yes, true, true}}) {
        // Clears the prompt log so that messages() holds only this round's question.
        m_prompter.clear();
        const QString file = path("start/new.seq");
        // Removes the file a previous Yes round wrote, so the existence check reflects this round
        // only.
        QFile::remove(file);
        // The same editor object is reused in every round.
        TfrmSeq& seq = *m_main->frmSeq;
        seq.newFile(file, cuedeck::kSeqSaveFilter);
        seq.setSourceFolder(path("Media"));
        seq.lstSource->selectFiles({"clip.bmp"});
        seq.spdInsertClick();
        bool closed = false;
        // The connection is dropped after each round. Otherwise a later rejected signal would run
        // an old lambda that refers to a `closed` variable from a finished round.
        auto conn = QObject::connect(&seq, &QDialog::rejected, [&] { closed = true; });
        m_prompter.answer(c.answer);
        // Cancel keeps the editor open. No closes it without writing. Yes saves new.seq and then
        // closes.
        seq.reject();
        QObject::disconnect(conn);
        ASSERT_EQ(m_prompter.messages(), QStringList{cuedeck::kChangedQuestion});
        EXPECT_EQ(m_prompter.last().icon, ui::Icon::Information);
        EXPECT_EQ(m_prompter.last().buttons, Button::Yes | Button::No | Button::Cancel);
        EXPECT_EQ(closed, c.closed);
        EXPECT_EQ(QFile::exists(file), c.written);
    }
}

TEST_F(CuedeckGui, ScheduleSaveChecksAndSaveAs) {
    // The first row gives begin 8 and week field 1. The second leaves both times empty and lists
    // weeks 7,1.
    const QByteArray bytes = "c:\\a.anx;8;17:30;2;1;;\r\nc:\\b.anx;;;4;7,1;;\r\n";
    writeAll(path("Media/t.sch"), bytes);
    whenShown([&](QDialog& d) {
        auto& sch = static_cast<TfrmSch&>(d);
        EXPECT_EQ(sch.lblPosition->text(), "1/2");
        // Unlike the sequence editor, the schedule editor writes nothing when nothing has changed.
        sch.spdSave->click(); // unchanged: nothing written
        EXPECT_EQ(readAll(path("Media/t.sch")), bytes);

        m_prompter.answerFile(path("Media/Out.sch"));
        sch.spdSaveAsClick();
        EXPECT_EQ(m_prompter.last().caption, "Save As Schedule File");
        EXPECT_EQ(m_prompter.last().defaultSuffix, "sch");
        // After Save As, the title shows the new name in lower case.
        EXPECT_EQ(sch.windowTitle(), "Schedule File - " + path("Media/out.sch").toLower());
    });
    ASSERT_TRUE(m_main->openFile(path("Media/t.sch")));
    // Kept in lower case, as every name the editors keep.
    EXPECT_EQ(readAll(path("Media/out.sch")),
              "c:\\a.anx;08:00;17:30;2;;;\r\nc:\\b.anx;08:00;17:30;4;1,7;;\r\n");
}

TEST_F(CuedeckGui, ScheduleFaultsAndFailedFiles) {
    // A file that cannot be read: its reason, and no editor.
    EXPECT_FALSE(m_main->openFile(path("Media/none.sch")));
    EXPECT_EQ(m_prompter.asked().size(), 1);
    EXPECT_EQ(m_prompter.last().icon, ui::Icon::Warning);
    EXPECT_FALSE(m_prompter.last().text.isEmpty());

    TfrmSch& sch = *m_main->frmSch;
    sch.newFile(path("start/a.sch"));
    sch.setSourceFolder(path("Media"));
    sch.lstSource->selectFiles({"loop.seq"});
    sch.spdInsertClick();
    sch.spdInsertClick();
    m_prompter.clear();
    // Save is refused with the begin-time message, the grid moves to row 0 column 1, and nothing
    // is written.
    EXPECT_FALSE(sch.save());
    EXPECT_EQ(
        m_prompter.messages(),
        QStringList{"The format of the begin Time is invalid. (Correct format should be HH:MM)"});
    EXPECT_EQ(sch.strgrdSelected->currentIndex().row(), 0);
    EXPECT_EQ(sch.strgrdSelected->currentIndex().column(), 1);
    EXPECT_EQ(sch.lblPosition->text(), "1/2");
    EXPECT_FALSE(QFile::exists(path("start/a.sch")));

    // A write that fails keeps the mark.
    m_prompter.answerDialog(QDialog::Accepted); // setup with the dialog's defaults
    sch.spdSetupClick();
    // The folder for this path does not exist, so the write fails; exactly one prompt reports it
    // and the title keeps " *".
    sch.setFile(cuedeck::documentFile(path("start/no/such/a.sch")));
    m_prompter.clear();
    EXPECT_FALSE(sch.save());
    EXPECT_EQ(m_prompter.asked().size(), 1);
    EXPECT_TRUE(sch.windowTitle().endsWith(" *"));
}

TEST_F(CuedeckGui, ScheduleInsertRemoveAndRightButton) {
    TfrmSch& sch = *m_main->frmSch;
    sch.newFile(path("start/b.sch"));
    sch.setSourceFolder(path("Media"));
    // With no source file picked, neither Insert nor Remove is enabled; Replace stays off while
    // the table is empty.
    EXPECT_FALSE(sch.spdInsert->isEnabled());
    EXPECT_FALSE(sch.spdRemove->isEnabled());
    sch.lstSource->selectFiles({"clip.bmp"});
    EXPECT_TRUE(sch.spdInsert->isEnabled());
    EXPECT_FALSE(sch.spdReplace->isEnabled());
    sch.spdInsertClick();
    sch.lstSource->selectFiles({"News.ANX"});
    sch.spdInsertClick();
    sch.selectCell(0, 0);
    // The default filter does not list .tx2 files, so selecting this name leaves Insert disabled.
    sch.lstSource->selectFiles({"page.tx2"}); // not offered by "Supported Media Files"
    EXPECT_FALSE(sch.spdInsert->isEnabled());
    sch.lstSource->chooseFilter(6); // "TXT Files (*.txt, *.tx2)"
    sch.lstSource->selectFiles({"page.tx2"});
    // With row 0 current, the new row goes in at index 1, and lblPosition shows it as 2/3.
    sch.spdInsertClick(); // after row 1
    QStringList names;
    for (const auto& r : sch.table().rows())
        names << QFileInfo(r.cells[0]).fileName();
    EXPECT_EQ(names, (QStringList{"clip.bmp", "page.tx2", "news.anx"}));
    EXPECT_EQ(sch.lblPosition->text(), "2/3");
    EXPECT_TRUE(sch.spdReplace->isEnabled());

    // The right button picks a row on "End Time" only.
    sch.show();
    QAbstractItemModel* grid = sch.strgrdSelected->model();
    auto rightClick = [&](int row, int column) {
        const QRect cell = sch.strgrdSelected->visualRect(grid->index(row, column));
        QTest::mousePress(sch.strgrdSelected->viewport(), Qt::RightButton, {}, cell.center());
    };
    // A right click on FileName leaves the current row at 2; on EndTime it moves to row 1.
    rightClick(0, playlist::FileName);
    EXPECT_EQ(sch.lblPosition->text(), "2/3");
    rightClick(0, playlist::EndTime);
    EXPECT_EQ(sch.lblPosition->text(), "1/3");
    sch.hide();

    // The grid's current cell follows the view.
    sch.strgrdSelected->setCurrentIndex(grid->index(2, 3));
    EXPECT_EQ(sch.lblPosition->text(), "3/3");
    sch.spdRemoveClick();
    EXPECT_EQ(sch.lblPosition->text(), "2/2");
    sch.spdRemoveAllClick();
    EXPECT_EQ(sch.lblPosition->text(), "0/0");
    EXPECT_FALSE(sch.spdRemove->isEnabled());
}

TEST_F(CuedeckGui, SetupDialogStoresTheRow) {
    TfrmSch& sch = *m_main->frmSch;
    sch.newFile(path("start/c.sch"));
    sch.setSourceFolder(path("Media"));
    sch.lstSource->selectFiles({"clip.bmp"});
    sch.spdInsertClick();
    whenShown(
        [&](QDialog& d) {
            auto& setup = static_cast<TfrmSchsetup&>(d);
            EXPECT_EQ(setup.windowTitle(), "Setup - " + (path("Media") + "/clip.bmp").toLower());
            // The hour field starts at 0, and the date group stays hidden until kind index 5 is
            // chosen.
            EXPECT_EQ(setup.edtHour->text(), "0");
            EXPECT_FALSE(setup.grpDate->isVisibleTo(&setup));
            setup.edtHour->setText("8");
            setup.edtMinute2->setText("30");
            setup.cboKind->setCurrentIndex(5);
            EXPECT_TRUE(setup.grpDate->isVisibleTo(&setup));
            setup.edtMon->setText("2");
            setup.edtDay->setText("29");
        },
        QDialog::Accepted);
    sch.spdSetupClick();
    EXPECT_EQ(playlist::scheduleLine(sch.table().rows().at(0)),
              (path("Media") + "/clip.bmp").toLower() + ";08:00;00:30;6;;;2002/2/29");

    // Week grid: Sun and Mon read 1,7; OK refuses an empty month palette.
    whenShown(
        [&](QDialog& d) {
            auto& setup = static_cast<TfrmSchsetup&>(d);
            // Reopening shows the stored month and kind.
            EXPECT_EQ(setup.edtMon->text(), "2");
            EXPECT_EQ(setup.cboKind->currentIndex(), 5);
            setup.cboKind->setCurrentIndex(4);
            // Kind index 4 with an empty month palette: OK gives a message instead of accepting.
            setup.btnOKClick();
            EXPECT_EQ(m_prompter.messages().last(), "Month's palette empty, please enter again.");
            setup.cboKind->setCurrentIndex(3);
            for (int column : {0, 1}) {
                setup.strgrdWeek->setCurrentCell(0, column);
                // Toggling columns 0 and 1 fills edtWeek with "1,7".
                setup.toggleWeekCell();
            }
            EXPECT_EQ(setup.edtWeek->text(), "1,7");
        },
        QDialog::Accepted);
    sch.spdSetupClick();
    EXPECT_EQ(sch.table().rows().at(0).cells[playlist::Weeks], "1,7");
    // Accepting with the week kind stores the weeks and clears the date that the first setup
    // wrote.
    EXPECT_EQ(sch.table().rows().at(0).cells[playlist::Date], "");
}

TEST_F(CuedeckGui, TimelineListsRowsThatNeverPlayBesideTheWeek) {
    QByteArray lines;
    // Each of the 2000 night rows ends before it begins, so it never plays. Only the last row,
    // number 2001, covers 09:00 to 17:00.
    for (int i = 1; i <= 2000; ++i)
        lines += "c:\\signs\\night" + QByteArray::number(i) + ".anx;22:00;06:00;1;;;\r\n";
    lines += "c:\\signs\\day.anx;09:00;17:00;1;;;\r\n";
    writeAll(path("Media/busy.sch"), lines);
    TfrmSch& sch = *m_main->frmSch;
    ASSERT_TRUE(sch.openFile(path("Media/busy.sch")));
    whenShown([&](QDialog& d) {
        auto& form = static_cast<TTimelineForm&>(d);
        form.show();
        EXPECT_LE(form.width(), 800);
        EXPECT_LE(form.height(), 600);
        // Every row that never plays is listed with its file, and the list reaches the last.
        ASSERT_EQ(form.lstNever->count(), 2000);
        EXPECT_EQ(form.lstNever->item(0)->text(), "row 1: end before begin  night1.anx");
        EXPECT_EQ(form.lstNever->item(0)->toolTip(), "row 1: c:\\signs\\night1.anx 22:00-06:00");
        // After scrolling, the last item must lie fully inside the viewport.
        form.lstNever->scrollToBottom();
        QListWidgetItem* last = form.lstNever->item(1999);
        const QRect shown = form.lstNever->visualItemRect(last);
        EXPECT_GE(shown.top(), 0);
        EXPECT_LE(shown.bottom(), form.lstNever->viewport()->height());
        EXPECT_TRUE(last->text().endsWith("night2000.anx"));
        // The week, 00:00 to 24:00 of every day, stays uncovered.
        const QRect week(form.view->mapTo(&form, QPoint()), form.view->size());
        const QRect list(form.lstNever->mapTo(&form, QPoint()), form.lstNever->size());
        EXPECT_FALSE(week.intersects(list));
        EXPECT_EQ(form.view->visibleRegion(), QRegion(form.view->rect()));
        // Hovering over the day's stretch names its row, file and times; a gap names nothing.
        EXPECT_EQ(form.view->toolTipAt(form.view->pointOf(0, 10 * 60)),
                  "row 2001: c:\\signs\\day.anx 09:00-17:00");
        EXPECT_EQ(form.view->toolTipAt(form.view->pointOf(6, 20 * 60)), "");
    });
    sch.spdTimelineClick();
    // The timeline is answered through the prompter like the other dialogs, which records its
    // class name.
    EXPECT_EQ(m_prompter.asked().last().dialogClass, "TTimelineForm");
}

} // namespace

namespace {

// The real save dialog: Save As and Enter on the proposed name writes that file and no
// other, in each kind of file, also beside a twin whose name differs only in case.
TEST(CuedeckRealDialogs, SaveAsAndEnterUpdatesTheProposedFileOnly) {
    // The real file dialog and message box are shown here, driven through onNextModal instead of
    // scripted answers.
    QTemporaryDir dir;
    ui::WidgetsPrompter prompter;
    CuedeckEnv env;
    env.prompter = &prompter;
    const struct {
        const char* name;
        const char* twin;
        QStringList types;
        QByteArray bytes;
    } cases[] = {
        {"show.seq", "Show.seq", {"Seq Files (*.seq)", "All Files (*.*)"}, "a.anx\r\n"},
        {"loop.int", "LOOP.INT", {"Int Files (*.int)", "All Files (*.*)"}, "b.anx\r\n"},
        {"week.sch",
         "Week.sch",
         {"Sch Files (*.sch)", "All Files (*.*)"},
         "c.anx;08:00;09:00;1;;;\r\n"},
    };
    for (const auto& c : cases) {
        writeAll(dir.filePath(c.name), c.bytes);
        writeAll(dir.filePath(c.twin), "twin");
        // The listing taken before saving shows that Save As creates no extra file, for example a
        // lower-case or suffixed copy.
        const QStringList before = QDir(dir.path()).entryList(QDir::Files);
        FileDialogView seen;
        QString question;
        onNextModal<QFileDialog>([&](QFileDialog* d) {
            seen = readFileDialog(d);
            // Registered inside the file dialog's handler, because pressing Return on an existing
            // name is what brings up the replace question.
            onNextModal<QMessageBox>([&](QMessageBox* box) {
                question = box->text();
                box->button(QMessageBox::Yes)->click();
            });
            QTest::keyClick(fileNameField(d), Qt::Key_Return);
        });
        // Schedules open in TfrmSch. The other kinds use TfrmSeq with the save filter derived from
        // the name's document kind.
        if (QString(c.name).endsWith(".sch")) {
            TfrmSch sch(env);
            ASSERT_TRUE(sch.openFile(dir.filePath(c.name)));
            sch.spdSaveAsClick();
            EXPECT_EQ(sch.realFile(), dir.filePath(c.name));
        } else {
            TfrmSeq seq(env);
            ASSERT_TRUE(seq.openFile(dir.filePath(c.name),
                                     cuedeck::saveFilter(cuedeck::documentKind(c.name))));
            seq.spdSaveAsClick();
            EXPECT_EQ(seq.realFile(), dir.filePath(c.name));
        }
        EXPECT_EQ(seen.folder, dir.path()) << c.name;
        EXPECT_EQ(seen.name, c.name);
        EXPECT_EQ(seen.types, c.types);
        EXPECT_EQ(question, dir.filePath(c.name) + " already exists.\nDo you want to replace it?");
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), before) << c.name;
        // Saving an unchanged document must leave its bytes as written, and the twin must still
        // read "twin".
        EXPECT_EQ(readAll(dir.filePath(c.name)), c.bytes) << c.name;
        EXPECT_EQ(readAll(dir.filePath(c.twin)), "twin") << c.name;
    }
}

// "Select Directory" keeps the folder the operator highlights, while the tree goes on
// filling in folders on the way to the one it opened on.
TEST(CuedeckSelDir, TheHighlightedFolderStaysWhileTheTreeFillsIn) {
    QTemporaryDir dir;
    for (const char* d : {"Media/Old", "Media2", "Clips"})
        ASSERT_TRUE(QDir(dir.path()).mkpath(d));
    TdlgSelDir dialog;
    auto* files = dialog.findChild<QFileSystemModel*>();
    ASSERT_NE(files, nullptr);
    dialog.setFolder(dir.filePath("Media2"));
    dialog.show();
    // The loop waits for the temporary folder's own load. wait returns false after ten seconds
    // without a signal, which also ends the loop.
    QSignalSpy loaded(files, &QFileSystemModel::directoryLoaded);
    while (!loaded.contains(QVariantList{dir.path()}) && loaded.wait(10000)) {
    }
    // While the tree fills in, the folder stays the one passed to setFolder.
    EXPECT_EQ(dialog.folder(), dir.filePath("Media2"));

    // The operator highlights Clips, then opens Media (its path is a prefix of Media2's).
    dialog.tvDirectory->setCurrentIndex(files->index(dir.filePath("Clips")));
    loaded.clear();
    dialog.tvDirectory->expand(files->index(dir.filePath("Media")));
    loaded.wait(10000);
    EXPECT_TRUE(loaded.contains(QVariantList{dir.filePath("Media")}));
    // Loading Media, whose path is a prefix of Media2's, does not take the highlight away from
    // Clips.
    EXPECT_EQ(dialog.folder(), dir.filePath("Clips"));
}

TEST(CuedeckSelDir, OpensOnTheSourceFolder) {
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath("Clips/Week"));
    TdlgSelDir dialog;
    // The trailing slash given here is not part of the folder that is read back.
    dialog.setFolder(dir.filePath("Clips/Week/"));
    EXPECT_EQ(dialog.folder(), dir.filePath("Clips/Week"));
}

} // namespace
