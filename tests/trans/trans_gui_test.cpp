/*
 * Drives the Trans main window through SignFixture against the in-process virtual sign. Each test
 * seeds TRANS.INI, writes local files, creates the form and calls its click handlers directly.
 * Results are checked on the sign's disk, in the prompter's messages and in the links opened.
 * Scripted prompter answers and dialog handlers are queued before the call that shows them,
 * because the handler runs inside that call. Virtual-clock callbacks set before a click fire in
 * the middle of the transfer it starts.
 */
#include "signfixture.h"
#include "tests/ui/windowfitcheck.h"

#include "common/link/packet.h"
#include "common/platform/paths.h"
#include "common/ui/localfilepane.h"
#include "common/ui/tdateform.h"
#include "trans/tcommform.h"
#include "trans/tdimform.h"
#include "trans/tlogform.h"
#include "trans/tmodemform.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QToolButton>
#include <functional>
#include <utility>
#include <vector>

namespace {

using Kind = ui::ScriptedPrompter::Kind;

// The enabled state of the three local action buttons, read together so a test can check all are
// off.
struct Buttons {
    bool insert, send, run;
};
Buttons localButtons(const TMainForm& f) {
    return {f.btInsert->isEnabled(), f.btSend->isEnabled(), f.btRun->isEnabled()};
}

// With no TRANS.INI the window uses COM1 at 9600 in NORMAL mode, TCP port 3001, sign ID 1 and the
// program folder as its local folder. It lists no locations and has every file action off.
TEST_F(SignFixture, FirstStartWithoutSettingsUsesTheDefaults) {
    TMainForm& f = createForm();
    EXPECT_EQ(f.windowTitle(), "Sign Communication 4.3, 2002/11/04");
    EXPECT_EQ(f.m_statusPanel->text(), "Com Port=COM1 , Baud Rate=9600 , Dir Mode=NORMAL");
    EXPECT_EQ(f.cbLocation->count(), 0);
    EXPECT_EQ(f.current().tcpPort, 3001);
    EXPECT_EQ(f.current().signId, 1);
    EXPECT_EQ(f.localFolder(), path("prog") + "/");
    const Buttons b = localButtons(f);
    EXPECT_FALSE(b.insert || b.send || b.run);
    EXPECT_FALSE(f.sbDel->isEnabled() || f.sbGet->isEnabled());
    EXPECT_TRUE(f.btDial->isEnabled());
    EXPECT_FALSE(f.btHangUp->isEnabled());
    EXPECT_FALSE(f.DelFile->isEnabled());
    EXPECT_TRUE(f.lbFreeSpace->text().isEmpty());
}

TEST_F(SignFixture, StoredLocalFolderThatIsGoneFallsBackToTheProgramFolder) {
    seedTcpSettings();
    settings::TransIni ini(iniPath());
    // Stores a local folder that was never created.
    ASSERT_EQ(ini.file().writeString("System", "Local Path", path("gone") + "/"),
              settings::WriteStatus::Ok);
    EXPECT_EQ(createForm().localFolder(), path("prog") + "/");
}

// The selections show the action rules in the window. A picture allows insert and send, a play
// list allows run, and a play list with another file allows only send.
TEST_F(SignFixture, FileSelectionEnablesTheLocalActions) {
    seedTcpSettings();
    for (const char* n : {"LOGO.BMP", "SHOW.SEQ", "NEWS.ANX", "DAY.SCH"})
        writeFile(mediaFolder() + n, "x");
    TMainForm& f = createForm();
    ASSERT_EQ(f.FileListBox->count(), 4);

    f.selectLocalFiles({"LOGO.BMP"});
    EXPECT_TRUE(f.btInsert->isEnabled() && f.btSend->isEnabled() && !f.btRun->isEnabled());
    EXPECT_TRUE(f.DelFile->isEnabled());
    f.selectLocalFiles({"SHOW.SEQ"});
    EXPECT_TRUE(!f.btInsert->isEnabled() && !f.btSend->isEnabled() && f.btRun->isEnabled());
    f.selectLocalFiles({"SHOW.SEQ", "NEWS.ANX"});
    EXPECT_TRUE(!f.btInsert->isEnabled() && f.btSend->isEnabled() && !f.btRun->isEnabled());

    // Changing the filter switches everything off again.
    f.FilterComboBox->setCurrentIndex(1);
    emit f.FilterComboBox->activated(1);
    // Filter index 1 keeps one of the four files shown.
    EXPECT_EQ(f.FileListBox->count(), 1);
    const Buttons b = localButtons(f);
    EXPECT_FALSE(b.insert || b.send || b.run);
    EXPECT_FALSE(f.ViewFile->isEnabled());
}

TEST_F(SignFixture, SendFileSkipsPlayListsAndListsTheSign) {
    seedTcpSettings();
    writeFile(mediaFolder() + "LOGO.BMP", QByteArray(5000, 'L'));
    writeFile(mediaFolder() + "SHOW.SEQ", "x\r\n");
    TMainForm& f = createForm();
    f.selectLocalFiles({"LOGO.BMP", "SHOW.SEQ"});
    // The picture is sent and the play list skipped. A listing follows, filling the remote list
    // and the free-space label.
    f.btSendClick();

    EXPECT_EQ(signFiles(), QStringList{"LOGO.BMP"});
    EXPECT_EQ(signFile("LOGO.BMP"), QByteArray(5000, 'L'));
    ASSERT_EQ(remoteLines().size(), 1);
    EXPECT_TRUE(remoteLines()[0].startsWith("LOGO"));
    // The label reads "<count> file(s)", three spaces, then the free bytes.
    EXPECT_TRUE(f.lbFreeSpace->text().startsWith("1 file(s)   "));
    EXPECT_TRUE(f.lbFreeSpace->text().endsWith("bytes free"));
    EXPECT_TRUE(m_prompter.messages().isEmpty()) << m_prompter.messages().join('|').toStdString();
}

TEST_F(SignFixture, FilesTheSignWouldKnowByOneNameAreNamedAndNothingIsSent) {
    seedTcpSettings();
    // Logo.bmp and logo.bmp are distinct local files, but both would become LOGO.BMP on the sign.
    writeFile(mediaFolder() + "Logo.bmp", "upper");
    writeFile(mediaFolder() + "logo.bmp", "lower");
    writeFile(mediaFolder() + "NEWS.ANX", "N");
    TMainForm& f = createForm();
    const size_t before = m_links.size();
    f.selectLocalFiles({"Logo.bmp", "NEWS.ANX", "logo.bmp"});
    f.btSendClick();
    EXPECT_EQ(m_links.size(), before); // no link was opened
    EXPECT_TRUE(signFiles().isEmpty());
    // One message names both local paths and the sign's name for them, and the whole send is
    // refused before any link.
    ASSERT_EQ(m_prompter.messages().size(), 1);
    const QString said = m_prompter.messages().first();
    EXPECT_TRUE(said.contains(mediaFolder() + "Logo.bmp") &&
                said.contains(mediaFolder() + "logo.bmp") && said.contains("LOGO.BMP"))
        << said.toStdString();
}

TEST_F(SignFixture, VerifyAfterSendFetchesTheFileBackAndReportsADifference) {
    seedTcpSettings();
    settings::TransIni ini(iniPath());
    // Turns on verifying by fetching each sent file back.
    ASSERT_EQ(ini.file().writeBool("System", "Verify After Send", true), settings::WriteStatus::Ok);
    writeFile(mediaFolder() + "LOGO.BMP", QByteArray(5000, 'L'));
    TMainForm& f = createForm();
    const size_t before = m_links.size();
    f.selectLocalFiles({"LOGO.BMP"});
    f.btSendClick();
    EXPECT_TRUE(m_prompter.messages().isEmpty()) << m_prompter.messages().join('|').toStdString();
    // A verified send of one file opens three links: the send, the fetch back and the listing.
    EXPECT_EQ(m_links.size(), before + 3); // send, fetch back, listing

    // A sign that stores something else: the difference and its offset are reported.
    writeFile(mediaFolder() + "NEWS.ANX", QByteArray(3000, 'N'));
    f.refreshLocalLists();
    // The second send's link has index before+3 and its fetch back before+4. Just before that
    // fetch opens, the sign's copy is changed at byte 2100, so the compare must report that
    // offset.
    m_onLinkOpened = [this, fetch = before + 4](size_t index) {
        if (index == fetch) { // the fetch after the send
            QByteArray bad(3000, 'N');
            bad[2100] = 'x';
            writeFile(path("sign/NEWS.ANX"), bad);
        }
    };
    f.selectLocalFiles({"NEWS.ANX"});
    f.btSendClick();
    EXPECT_EQ(m_prompter.messages(),
              QStringList{"Verify of NEWS.ANX failed: the sign's copy (3000 bytes) differs from "
                          "the local file (3000 bytes) from offset 2100."});
    // The verify step leaves no "verify-*" folder in the work folder.
    EXPECT_TRUE(QDir(path("work")).entryList({"verify-*"}, QDir::Dirs).isEmpty());
}

TEST_F(SignFixture, LongNamesArriveUnderTheirShortNames) {
    seedTcpSettings();
    writeFile(mediaFolder() + "Summer Greeting.anx", "S");
    TMainForm& f = createForm();
    f.selectLocalFiles({"Summer Greeting.anx"});
    f.btSendClick();
    // A long name reaches the sign as the upper-cased short name that platform::shortName gives
    // for the media folder.
    const QString shortName = platform::shortName(path("media"), "Summer Greeting.anx").toUpper();
    EXPECT_EQ(signFiles(), QStringList{shortName});
}

TEST_F(SignFixture, InsertPlaySendsThenPlaysTheFile) {
    seedTcpSettings();
    writeFile(mediaFolder() + "Opening Night.bmp", "B");
    TMainForm& f = createForm();
    f.selectLocalFiles({"Opening Night.bmp"});
    ASSERT_TRUE(f.btInsert->isEnabled());
    // Insert sends the file and then plays it. The play log's last line names it, and a listing of
    // one line follows.
    f.btInsertClick();
    const QString shortName = platform::shortName(path("media"), "Opening Night.bmp").toUpper();
    EXPECT_EQ(signFiles(), QStringList{shortName});
    ASSERT_FALSE(m_sign->playLog().lines().isEmpty());
    EXPECT_TRUE(m_sign->playLog().lines().last().contains(shortName));
    EXPECT_EQ(remoteLines().size(), 1);
}

TEST_F(SignFixture, RunScheduleSendsItsFilesAndRunSch) {
    seedTcpSettings();
    QDir(m_tmp.path()).mkpath("data");
    writeFile(path("data/news.anx"), "NEWS");
    writeFile(path("data/xmas.bmp"), "XMAS");
    // Each schedule line starts with a full path into data/, with the times and flags after the
    // first ';'.
    writeFile(mediaFolder() + "day.sch", (path("data/news.anx") + ";08:00;17:30;2;;;\r\n" +
                                          path("data/xmas.bmp") + ";00:00;23:59;6;;;2002/12/25\r\n")
                                             .toUtf8());
    TMainForm& f = createForm();
    f.selectLocalFiles({"day.sch"});
    ASSERT_TRUE(f.btRun->isEnabled());
    f.btRunClick();

    // The schedule's files go under bare upper-case names, and the schedule itself as RUN.SCH with
    // its paths cut to those names.
    EXPECT_EQ(signFiles(), (QStringList{"NEWS.ANX", "RUN.SCH", "XMAS.BMP"}));
    EXPECT_EQ(signFile("RUN.SCH"),
              "NEWS.ANX;08:00;17:30;2;;;\r\nXMAS.BMP;00:00;23:59;6;;;2002/12/25\r\n");
    EXPECT_EQ(signFile("XMAS.BMP"), "XMAS");
    // The rewritten RUN.SCH is not left in the user's media folder.
    EXPECT_FALSE(QFile::exists(mediaFolder() + "RUN.SCH"));
    EXPECT_EQ(remoteLines().size(), 3);
}

TEST_F(SignFixture, TheWholeFlowWritesNothingIntoAReadOnlyProgramFolder) {
    seedTcpSettings();
    // The program folder is made read-only, so any write there would fail. The end of the test
    // checks it stays empty.
    ASSERT_TRUE(QFile::setPermissions(path("prog"), QFile::ReadOwner | QFile::ExeOwner |
                                                        QFile::ReadOther | QFile::ExeOther));
    writeFile(mediaFolder() + "christmas party.bmp", "PARTY");
    writeFile(mediaFolder() + "NEWS.ANX", "NEWS");
    const QByteArray seq = (mediaFolder() + "christmas party.bmp\r\n").toUtf8();
    writeFile(mediaFolder() + "show.seq", seq);
    writeFile(mediaFolder() + "day.sch", (mediaFolder() + "show.seq;00:00;23:59;1;;;\r\n" +
                                          mediaFolder() + "NEWS.ANX;08:00;17:30;2;;;\r\n")
                                             .toUtf8());
    TMainForm& f = createForm();
    f.btDirClick();
    EXPECT_TRUE(m_prompter.messages().isEmpty()) << m_prompter.messages().join('|').toStdString();

    f.selectLocalFiles({"NEWS.ANX"});
    f.btSendClick();
    EXPECT_EQ(signFile("NEWS.ANX"), "NEWS");

    f.selectLocalFiles({"day.sch"});
    f.btRunClick();
    EXPECT_EQ(signFile("RUN.SCH"), "SHOW.SEQ;00:00;23:59;1;;;\r\nNEWS.ANX;08:00;17:30;2;;;\r\n");
    const QByteArray signSeq = signFile("SHOW.SEQ");
    // The play list arrives rewritten so its entry ends in the short name CHRIST~1.BMP.
    EXPECT_TRUE(signSeq.endsWith("/CHRIST~1.BMP\r\n")) << signSeq.toStdString();
    EXPECT_EQ(signFile("CHRIST~1.BMP"), "PARTY");

    // A same-stem picture comes in between; the second Run gives the sign the same names.
    writeFile(mediaFolder() + "christmas carol.bmp", "CAROL");
    // Removing SHOW.SEQ makes the second Run send it again. Matching bytes then show the short
    // names were not recomputed around the new picture.
    m_sign->disk().remove("SHOW.SEQ");
    f.selectLocalFiles({"day.sch"});
    f.btRunClick();
    EXPECT_EQ(signFile("SHOW.SEQ"), signSeq);
    EXPECT_EQ(signFile("CHRIST~1.BMP"), "PARTY");
    EXPECT_EQ(readFile(mediaFolder() + "show.seq"), seq); // the user's file is untouched

    f.btDirClick();
    const QStringList lines = remoteLines();
    // Listing lines show name and extension apart, padded by spaces, so NEWS.ANX matches "NEWS
    // +ANX".
    const int news = int(lines.indexOf(QRegularExpression("^NEWS +ANX.*")));
    ASSERT_GE(news, 0) << lines.join('|').toStdString();
    // The local copy is removed so Get has to bring it back.
    QFile::remove(mediaFolder() + "NEWS.ANX");
    f.selectRemoteLines({news});
    f.sbGetClick();
    EXPECT_EQ(readFile(mediaFolder() + "NEWS.ANX"), "NEWS");
    f.btDirClick();
    // After a fresh listing of the same files NEWS.ANX keeps its line index.
    f.selectRemoteLines({news});
    f.sbDelClick();
    EXPECT_FALSE(signFiles().contains("NEWS.ANX"));

    EXPECT_TRUE(m_prompter.messages().isEmpty()) << m_prompter.messages().join('|').toStdString();
    EXPECT_TRUE(QDir(path("prog")).isEmpty());
    // The listing file lands in the work folder even here.
    EXPECT_TRUE(QFile::exists(path("work/DIR.TMP")));
    // Write permission comes back so QTemporaryDir can remove the folder.
    QFile::setPermissions(path("prog"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TEST_F(SignFixture, RunWithAMissingEntryReportsItAndGoesOn) {
    seedTcpSettings();
    writeFile(mediaFolder() + "LOGO.BMP", "L");
    // The first entry names a file that does not exist.
    writeFile(mediaFolder() + "show.seq",
              (path("media/gone.anx") + "\r\n" + path("media/LOGO.BMP") + "\r\n").toUtf8());
    TMainForm& f = createForm();
    f.selectLocalFiles({"show.seq"});
    f.btRunClick();
    // The missing entry gives one message, and the run goes on with the rest.
    EXPECT_EQ(m_prompter.messages(), QStringList{" File Not Found!!! "});
    // The run list reaches the sign as RUN.SEQ with an empty line where the missing entry stood.
    EXPECT_EQ(signFile("RUN.SEQ"), "\r\nLOGO.BMP\r\n");
}

// The serial device goes away a second into the first of two files (an adapter pulled):
// one message names the line, and the action ends there. The second file, the play list
// and the listing that would follow are not tried: each would only report the missing
// device again.
TEST_F(SignFixture, ALineLostDuringAnActionIsReportedOnceAndEndsIt) {
    // The one message expected per action. It names the port and the device path behind it.
    const QString lost = "The serial line COM1 (/dev/ttyUSB0) was lost.";
    seedSerialSettings();
    // A 1 MiB file keeps the first transfer going past the one-second mark.
    writeFile(mediaFolder() + "BIG.ANX", QByteArray(1024 * 1024, 'B'));
    writeFile(mediaFolder() + "NEXT.ANX", "N");
    writeFile(mediaFolder() + "show.seq",
              (path("media/BIG.ANX") + "\r\n" + path("media/NEXT.ANX") + "\r\n").toUtf8());
    TMainForm& f = createForm();
    const std::vector<std::pair<QStringList, std::function<void()>>> actions = {
        {{"BIG.ANX", "NEXT.ANX"},
         [&] {
             f.btSendClick();
         }},
        {{"show.seq"},
         [&] {
             f.btRunClick();
         }},
    };
    // Both actions run in turn on the same window. Each clears the messages first so it is judged
    // alone.
    for (const auto& [files, press] : actions) {
        SCOPED_TRACE(files.join(' ').toStdString());
        m_prompter.clear();
        f.selectLocalFiles(files);
        int opens = -1;
        // One virtual second in, the device stops opening and the link drops. The open count at
        // that moment is kept to show no reopen follows.
        m_clock.callAfter(1000, [&] {
            m_lastPc->failOpenWith("COM1: No such file or directory"); // the device is gone
            m_lastPc->loseLink(lost);
            opens = m_lastPc->openCount();
        });
        press();
        EXPECT_EQ(m_prompter.messages().join('|').toStdString(), lost.toStdString());
        // An unchanged open count means the action made no further attempt on the port.
        EXPECT_EQ(m_lastPc->openCount(), opens); // the port was not opened again
        EXPECT_TRUE(signFiles().isEmpty());
        m_lastPc->failOpenWith({}); // plugged in again
    }
}

TEST_F(SignFixture, ListingInNormalAndDebugModeAndDeletingASystemFile) {
    writeFile(path("sign/LOGO.BMP"), "L");
    writeFile(path("sign/CONFIG.SYS"), "C");
    // In NORMAL mode (0) the listing hides CONFIG.SYS.
    seedTcpSettings(/*dirMode=*/0);
    {
        TMainForm& f = createForm();
        f.btDirClick();
        ASSERT_EQ(remoteLines().size(), 1);
        EXPECT_TRUE(remoteLines()[0].startsWith("LOGO"));
        // The first window is destroyed before the settings are rewritten and a second window
        // reads them.
        m_form.reset();
    }
    // DEBUG mode (1) lists system files too.
    seedTcpSettings(/*dirMode=*/1);
    TMainForm& f = createForm();
    f.btDirClick();
    const QStringList lines = remoteLines();
    ASSERT_EQ(lines.size(), 2);
    // The order of the two lines is not assumed, so the CONFIG line is found by its start.
    const int config = lines[0].startsWith("CONFIG") ? 0 : 1;
    f.selectRemoteLines({config});
    EXPECT_TRUE(f.sbDel->isEnabled() && f.sbGet->isEnabled());

    // Cancel on the system-file warning keeps the file.
    m_prompter.answer(ui::Button::Cancel);
    f.sbDelClick();
    EXPECT_TRUE(m_prompter.last().text.startsWith("The file 'CONFIG.SYS' is a System File !!!"));
    EXPECT_EQ(m_prompter.last().caption, "Warning...");
    EXPECT_TRUE(signFiles().contains("CONFIG.SYS"));
    // The listing is rebuilt, which clears the selection and so the Delete button.
    EXPECT_FALSE(f.sbDel->isEnabled()); // the listing was rebuilt

    f.selectRemoteLines({config});
    // OK on the same warning deletes the file, and the new listing has one line.
    m_prompter.answer(ui::Button::Ok);
    f.sbDelClick();
    EXPECT_EQ(signFiles(), QStringList{"LOGO.BMP"});
    EXPECT_EQ(remoteLines().size(), 1);
}

TEST_F(SignFixture, GetFetchesIntoTheLocalFolder) {
    writeFile(path("sign/NEWS.ANX"), "fetched");
    seedTcpSettings();
    TMainForm& f = createForm();
    f.btDirClick();
    f.selectRemoteLines({0});
    f.sbGetClick();
    EXPECT_EQ(readFile(mediaFolder() + "NEWS.ANX"), "fetched");
    // The fetched file shows up in the local list at once.
    EXPECT_EQ(f.FileListBox->count(), 1);
    // The listing itself lands in the work folder.
    f.btDirClick();
    EXPECT_TRUE(QFile::exists(path("work/DIR.TMP")));
    EXPECT_FALSE(QFile::exists(mediaFolder() + "DIR.TMP"));
}

TEST_F(SignFixture, DimmingDialogAlwaysOpensOnAuto) {
    seedTcpSettings();
    TMainForm& f = createForm();
    m_prompter.answerDialog(QDialog::Accepted,
                            [](QDialog& d) { static_cast<TDimForm&>(d).rbHigh->setChecked(true); });
    f.sbDimClick();
    EXPECT_EQ(m_sign->dimming(), 2);

    bool openedOnAuto = false;
    // The handler only looks at the dialog and accepts it. Since the dialog opens on Auto, that
    // sends level 0.
    m_prompter.answerDialog(QDialog::Accepted, [&](QDialog& d) {
        openedOnAuto = static_cast<TDimForm&>(d).rbAuto->isChecked();
    });
    f.sbDimClick();
    EXPECT_TRUE(openedOnAuto);
    EXPECT_EQ(m_sign->dimming(), 0);

    // Cancel sends nothing.
    const size_t links = m_links.size();
    // Rejecting the dialog opens no link.
    m_prompter.answerDialog(QDialog::Rejected);
    f.sbDimClick();
    EXPECT_EQ(m_links.size(), links);
}

TEST_F(SignFixture, SetDateChecksTheCalendar) {
    seedTcpSettings();
    TMainForm& f = createForm();
    struct Case {
        int month, day, year;
        bool accepted;
    };
    // 2000 and 2004 take 29 February. 2100 does not, since it is a century year not divisible by
    // 400, and nor does 2003. April 31 is refused, and 11/4/2002 is an ordinary date.
    const Case cases[] = {{2, 29, 2000, true},  {2, 29, 2004, true},  {2, 29, 2100, false},
                          {2, 29, 2003, false}, {4, 31, 2002, false}, {11, 4, 2002, true}};
    for (const Case& c : cases) {
        m_prompter.clear();
        m_prompter.answerDialog(QDialog::Accepted, [&](QDialog& d) {
            auto& form = static_cast<TDateForm&>(d);
            // Opened above the transfer window, whatever was shown before.
            EXPECT_EQ(form.parentWidget(), f.commForm());
            EXPECT_TRUE(form.gbDate->isVisibleTo(&form));
            EXPECT_FALSE(form.gbTime->isVisibleTo(&form));
            form.seMonth->setValue(c.month);
            form.seDay->setValue(c.day);
            form.seYear->setValue(c.year);
        });
        const QDate before = m_sign->signTime().date();
        f.SetSignDateClick();
        if (c.accepted) {
            EXPECT_EQ(m_sign->signTime().date(), QDate(c.year, c.month, c.day));
            EXPECT_TRUE(m_prompter.messages().isEmpty());
        } else {
            // A refused date leaves the sign's clock unchanged and shows one error message.
            EXPECT_EQ(m_sign->signTime().date(), before);
            EXPECT_EQ(m_prompter.messages(), QStringList{" Date format error !!! "})
                << c.month << "/" << c.day << "/" << c.year;
        }
    }
    // Both groups are visible again after the dialog.
    EXPECT_TRUE(f.dateForm()->gbTime->isVisibleTo(f.dateForm()));
}

TEST_F(SignFixture, PlayLogShowsTheSignsLogUntilClosed) {
    seedTcpSettings();
    // The sign has a play log line before the window opens.
    m_sign->played("NEWS.ANX");
    TMainForm& f = createForm();
    // The operator closes the log window after a while; the polling then ends.
    m_clock.callAfter(12000, [&] {
        // Polling shows as a busy bar; the log window sits over the main window.
        EXPECT_EQ(f.commForm()->Gauge->maximum(), 0);
        // The log window's centre lies within 40 pixels, Manhattan distance, of the main window's
        // centre.
        EXPECT_LE(
            (f.logForm()->frameGeometry().center() - f.frameGeometry().center()).manhattanLength(),
            40);
        f.logForm()->btClose->click();
    });
    f.btLogClick();
    EXPECT_TRUE(f.logForm()->MemoLog->toPlainText().contains("NEWS.ANX"));
    // The poll label shows that the log did not change between polls.
    EXPECT_EQ(f.logForm()->m_poll->text(), "Unchanged Play Log");
    // Closing the log leaves no transfer result.
    EXPECT_EQ(f.commForm()->lastResult(), signlink::Result::None);
}

TEST_F(SignFixture, ZeroSignIdIsRefusedBeforeAnyLink) {
    seedTcpSettings();
    settings::TransIni ini(iniPath());
    // ID 0 is written both for the sign in "SIGN 1" and under System.
    ASSERT_EQ(ini.file().writeString("SIGN 1", "Sign ID", "0"), settings::WriteStatus::Ok);
    ASSERT_EQ(ini.file().writeString("System", "Sign ID", "0"), settings::WriteStatus::Ok);
    TMainForm& f = createForm();
    const size_t links = m_links.size();
    f.btDirClick();
    f.ReplaySignClick();
    // Dir and Replay each give the warning once, and neither opens a link.
    EXPECT_EQ(m_prompter.messages(), QStringList(2, "Sign ID can't equal 0,Please change it"));
    EXPECT_EQ(m_prompter.last().caption, "Warning....");
    EXPECT_EQ(m_links.size(), links);
}

TEST_F(SignFixture, RestartAsksFirst) {
    seedTcpSettings();
    TMainForm& f = createForm();
    const size_t links = m_links.size();
    // Answering No to the reboot question opens no link.
    m_prompter.answer(ui::Button::No);
    f.RestartSignClick();
    EXPECT_EQ(m_prompter.last().text,
              "This command will reboot your sign. Do you want to continue?");
    EXPECT_EQ(m_links.size(), links);
    m_prompter.answer(ui::Button::Yes);
    f.RestartSignClick();
    // Answering Yes sends the restart, which ends in TransOk.
    EXPECT_EQ(f.commForm()->lastResult(), signlink::Result::TransOk);
}

// A sign behind a modem, and a window that has dialled it (5551234).
class ModemFixture : public SignFixture {
protected:
    // Rebuilds the sign as a modem sign and stores serial settings. It then dials 5551234 from the
    // modem dialog, driving virtual time until the line is up.
    TMainForm& dialledForm() {
        signsim::SignConfig cfg = m_sign->config();
        cfg.modem = true;
        m_sign = std::make_unique<signsim::SignCore>(m_clock, cfg);
        seedSerialSettings();
        TMainForm& f = createForm();
        m_prompter.answerDialog(QDialog::Accepted, [&](QDialog& d) {
            auto& m = static_cast<TModemForm&>(d);
            m.editPhone->setText("5551234");
            m.btDial->click();
            ASSERT_TRUE(m_clock.runUntil([&] { return m.onLine(); }));
        });
        f.btDialClick();
        EXPECT_TRUE(f.modemForm()->onLine());
        return f;
    }
};

TEST_F(ModemFixture, ModemLineIsHeldFromDialUntilHangUp) {
    TMainForm& f = dialledForm();
    ASSERT_TRUE(f.modemForm()->onLine());
    EXPECT_FALSE(f.btDial->isEnabled());
    EXPECT_TRUE(f.btHangUp->isEnabled());
    // MODEM.SET in the work folder marks the held line while it lasts. The dialled number is saved
    // under [Modem].
    EXPECT_EQ(readFile(path("work/MODEM.SET")), "Modem On Line");
    EXPECT_EQ(settings::TransIni(iniPath()).file().readString("Modem", "Phone Number", ""),
              "5551234");

    // Operations run over the held port, each woken by ten "@".
    const size_t links = m_links.size();
    const qsizetype before = m_links.back().received.size();
    f.btDirClick();
    EXPECT_EQ(f.commForm()->lastResult(), signlink::Result::ReceiveOk);
    // No new link opens: Dir runs over the port held since dialling.
    EXPECT_EQ(m_links.size(), links);
    // The operation begins with the wake-up run of "@".
    EXPECT_TRUE(m_links.back().received.mid(before).startsWith("@@@@@@@@@@@"));

    f.btHangUpClick();
    // Hanging up sends the modem escape and ATH0, removes MODEM.SET and swaps the Dial and Hang Up
    // buttons back.
    EXPECT_TRUE(m_links.back().received.endsWith("+++ATH0\r"));
    EXPECT_FALSE(QFile::exists(path("work/MODEM.SET")));
    EXPECT_TRUE(f.btDial->isEnabled());
    EXPECT_FALSE(f.btHangUp->isEnabled());
}

TEST_F(ModemFixture, ScoreEditorBytesAndTransfersTakeTurnsOnTheHeldLine) {
    TMainForm& f = dialledForm();
    ASSERT_TRUE(f.modemForm()->onLine());
    TCommForm& comm = *f.commForm();
    const qsizetype before = m_links.back().received.size();

    // Handed over just before Dir: they go out first. Handed over during the transfer:
    // they wait for its end.
    EXPECT_EQ(comm.handOverToHeldLine("{SCORE-1}"), signlink::kHeldLineTaken);
    QByteArray reply;
    // At 600 ms the Dir transfer is under way, so these bytes are queued.
    m_clock.callAfter(600, [&] { reply = comm.handOverToHeldLine("{SCORE-2}"); });
    f.btDirClick();
    EXPECT_EQ(comm.lastResult(), signlink::Result::ReceiveOk);
    EXPECT_EQ(reply, signlink::kHeldLineQueued);
    // Twenty more virtual milliseconds let the queued bytes follow the transfer.
    m_clock.advance(20);
    const QByteArray wire = m_links.back().received.mid(before);
    EXPECT_TRUE(wire.startsWith("{SCORE-1}@@@@@@@@@@@")) << wire.left(40).toStdString();
    EXPECT_TRUE(wire.endsWith(">{SCORE-2}")) << wire.right(40).toStdString();
}

TEST_F(SignFixture, DialingNeedsTheSerialKind) {
    seedTcpSettings();
    TMainForm& f = createForm();
    f.btDialClick();
    // Dialling with TCP settings is refused with a message.
    EXPECT_EQ(m_prompter.messages(), QStringList{"Please active RS232 mode first"});
}

TEST_F(SignFixture, LocalFileCommands) {
    seedTcpSettings();
    writeFile(mediaFolder() + "LOGO.BMP", "L");
    writeFile(mediaFolder() + "NEWS.ANX", "N");
    TMainForm& f = createForm();
    f.selectLocalFiles({"LOGO.BMP"});
    f.localPane->ViewFileClick();
    // View goes through the env.viewFile hook, which records the full local path.
    EXPECT_EQ(m_viewed, QStringList{mediaFolder() + "LOGO.BMP"});

    // The copy target is queued as the answer to the file dialog captioned "Copy File To ....".
    m_prompter.answerFile(mediaFolder() + "COPY.BMP");
    f.localPane->CopyToClick();
    EXPECT_EQ(m_prompter.last().caption, "Copy File To ....");
    EXPECT_EQ(readFile(mediaFolder() + "COPY.BMP"), "L");

    // A move never replaces a file at the target.
    f.selectLocalFiles({"LOGO.BMP"});
    // Even with Yes queued, a move onto the existing NEWS.ANX leaves both files as they were.
    m_prompter.answer(ui::Button::Yes);
    m_prompter.answerFile(mediaFolder() + "NEWS.ANX");
    f.localPane->MoveToClick();
    EXPECT_EQ(readFile(mediaFolder() + "NEWS.ANX"), "N");
    EXPECT_TRUE(QFile::exists(mediaFolder() + "LOGO.BMP"));

    f.selectLocalFiles({"COPY.BMP", "NEWS.ANX"});
    m_prompter.answer(ui::Button::Yes);
    // Deleting both selected files after Yes also leaves nothing selected, so Send turns off.
    f.localPane->DelFileClick();
    EXPECT_FALSE(QFile::exists(mediaFolder() + "COPY.BMP"));
    EXPECT_FALSE(QFile::exists(mediaFolder() + "NEWS.ANX"));
    EXPECT_FALSE(f.btSend->isEnabled());
}

TEST_F(SignFixture, MainWindowFitsTheScreen) {
    seedTcpSettings();
    TMainForm& f = createForm();
    f.show();
    // A long free-space text is set first, so the check covers the widest label the window must
    // hold.
    f.lbFreeSpace->setText("128 file(s)   1,234,567,890 bytes free");
    EXPECT_TRUE(fitsTheScreen(&f));
}

} // namespace
