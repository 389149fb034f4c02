/*
 * Tests the transmitter Setup dialog as opened from the main form, against the simulated sign and
 * serial links that SignFixture records. runSetup queues the dialog's answer with the prompter and
 * only then calls ParaSetupClick, so the callback edits the live dialog before OK or Cancel. Each
 * test then checks four things: what reached the sign, the speed and device of each opened link,
 * what the ini file holds, and what the main form shows. linksWithSetBaud finds the links that
 * carried the set-baud-rate packet for a given rate.
 */
#include "signfixture.h"

#include "common/link/packet.h"
#include "trans/tcommform.h"
#include "trans/tsetupform.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>

namespace {

class SetupTest : public SignFixture {
protected:
    // Opens Setup, lets edit change the dialog, then presses OK (or Cancel).
    void runSetup(const std::function<void(TSetupForm&)>& edit, bool ok = true) {
        // The answer must be queued before ParaSetupClick opens the dialog. On Cancel the callback
        // only edits, and the queued Rejected result closes it.
        m_prompter.answerDialog(ok ? QDialog::Accepted : QDialog::Rejected, [=](QDialog& d) {
            auto& s = static_cast<TSetupForm&>(d);
            edit(s);
            if (ok)
                s.btOk->click();
        });
        m_form->ParaSetupClick();
    }
    // Serial links that carried a set-baud-rate packet.
    std::vector<OpenedLink> linksWithSetBaud(std::uint32_t rate) const {
        // The whole encoded packet is matched, so a set-baud command for any other rate does not
        // count.
        const QByteArray packet = signlink::buildPacket(6, 1, signlink::baudRatePayload(rate));
        std::vector<OpenedLink> out;
        // m_links holds every link opened during the test in opening order, and the result keeps
        // that order.
        for (const OpenedLink& l : m_links)
            if (l.received.contains(packet))
                out.push_back(l);
        return out;
    }
};

TEST_F(SetupTest, OnlyTheBaudRateChangedSendsItAtTheOldSpeed) {
    seedSerialSettings();
    TMainForm& f = createForm();
    runSetup([](TSetupForm& s) { s.cbBaudRate->setCurrentText("19200"); });
    const auto sent = linksWithSetBaud(19200);
    ASSERT_EQ(sent.size(), 1u);
    // The command goes out on the link still running at the seeded speed, 9600, since the sign
    // only understands the old rate until it switches.
    EXPECT_EQ(sent[0].speed, 9600);
    // Afterwards the port runs at the new speed.
    EXPECT_EQ(m_links.back().speed, 19200);
    EXPECT_EQ(f.current().baudRate, 19200);
    EXPECT_EQ(settings::TransIni(iniPath()).baudRate(), 19200);
    EXPECT_EQ(f.m_statusPanel->text(), "Com Port=COM1 , Baud Rate=19200 , Dir Mode=NORMAL");
}

// The sign runs at 28800 while the stored settings keep the seeded rate, so the probe has to
// search for it.
TEST_F(SetupTest, BaudRateAcquisitionFindsTheSignAndOkTellsItTheRate) {
    seedSerialSettings();
    m_sign->setBaudRate(28800);
    TMainForm& f = createForm();
    std::int64_t took = 0;
    QString found;
    m_prompter.answerDialog(QDialog::Accepted, [&](QDialog& d) {
        auto& s = static_cast<TSetupForm&>(d);
        s.sbGetBaud->click();
        ASSERT_NE(s.baudProbe(), nullptr);
        const std::int64_t start = m_clock.nowMs();
        // runUntil advances the fake clock until the probe ends, so the 4000 to 5000 ms window
        // below is measured in simulated time.
        ASSERT_TRUE(m_clock.runUntil([&] { return s.baudProbe()->finished(); }));
        took = m_clock.nowMs() - start;
        found = s.lbMsg1->text() + "|" + s.lbMsg2->text() + "|" + s.cbBaudRate->currentText();
        s.btOk->click();
    });
    // This is queued after the dialog's answer, for the question the form asks once the dialog is
    // accepted.
    m_prompter.answer(ui::Button::Yes); // "... Are you ready to continue?"
    f.ParaSetupClick();
    EXPECT_EQ(found,
              "The Sign's BAUD RATE = 28800 bps ,|press OK button to Setup BAUD RATE.|28800");
    EXPECT_GE(took, 4000);
    EXPECT_LT(took, 5000);
    // The set-baud-rate command already travels at the rate found, and the sign confirms it.
    const auto sent = linksWithSetBaud(28800);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].speed, 28800);
    EXPECT_EQ(f.commForm()->lastResult(), signlink::Result::TransOk);
}

TEST_F(SetupTest, PortAndSpeedChangedTogetherSendNothing) {
    seedSerialSettings();
    TMainForm& f = createForm();
    runSetup([](TSetupForm& s) {
        s.cbComPort->setCurrentText("COM2");
        s.cbBaudRate->setCurrentText("38400");
    });
    // Changing port and speed together sends no command. The new port is simply opened at the new
    // speed.
    EXPECT_TRUE(linksWithSetBaud(38400).empty());
    EXPECT_EQ(f.current().comPort, "COM2");
    EXPECT_EQ(m_links.back().device, "COM2");
    EXPECT_EQ(m_links.back().speed, 38400);
}

TEST_F(SetupTest, AChangedFormatIsSentWhileTheDialogIsOpen) {
    seedTcpSettings();
    createForm();
    QString signDateWhileOpen;
    QString savedWhileOpen;
    // OK is clicked inside the callback, and runSetup clicks it again afterwards. The values
    // captured in between show the state while the dialog is still open.
    runSetup([&](TSetupForm& s) {
        s.pcSetup->setCurrentWidget(s.tsDateFormat);
        s.cbDateStyle->setCurrentIndex(7);
        s.cbHourSystem->setCurrentIndex(1);
        s.btOk->click();
        signDateWhileOpen = m_sign->dateFormat() + " " + m_sign->timeFormat();
        savedWhileOpen =
            settings::TransIni(iniPath()).file().readString("System", "Date Format", "");
    });
    EXPECT_EQ(signDateWhileOpen, "YYYY-MM-DD!V40 h:mm!24!AM!V40");
    // At that point the ini still holds the seeded date code. It is only rewritten once the dialog
    // closes.
    EXPECT_EQ(savedWhileOpen, "M-D-YY!V40");
    EXPECT_EQ(settings::TransIni(iniPath()).file().readString("System", "Date Format", ""),
              "YYYY-MM-DD!V40");
}

TEST_F(SetupTest, CancelKeepsGridEditsUntilTheNextSave) {
    seedTcpSettings();
    TMainForm& f = createForm();
    runSetup(
        [](TSetupForm& s) {
            s.sgSignTable->item(1, 1)->setText("Second sign");
            s.sgSignTable->item(1, 4)->setText("Hall, Lobby");
        },
        /*ok=*/false);
    // The main form keeps the cancelled dialog, so its grid still holds the edits. They are
    // neither saved nor turned into locations until close() saves them.
    EXPECT_EQ(f.setupForm()->sgSignTable->item(1, 1)->text(), "Second sign");
    EXPECT_EQ(settings::TransIni(iniPath()).signTable()[1].name, "");
    EXPECT_EQ(f.cbLocation->count(), 1);
    f.close();
    EXPECT_EQ(settings::TransIni(iniPath()).signTable()[1].name, "Second sign");
    EXPECT_EQ(settings::TransIni(iniPath()).signTable()[1].groups, "Hall, Lobby");
    EXPECT_FALSE(QFile::exists(path("work/DIR.TMP")));
}

TEST_F(SetupTest, BadIdCellsAndPortsAreRefusedWithNothingStored) {
    seedTcpSettings();
    TMainForm& f = createForm();
    struct Case {
        int row;
        const char* id;
        const char* port;
        const char* message;
    };
    // The row number in each message is one-based, so row index 0 is reported as row 1. IDs must
    // lie in 1..255 and ports in 1..65535.
    const Case cases[] = {
        {0, "abc", "3001",
         "The ID 'abc' in row 1 of the sign table is not a number from 1 to 255."},
        {2, "300", "3001",
         "The ID '300' in row 3 of the sign table is not a number from 1 to 255."},
        {0, "1", "70000", "The TCP/IP port '70000' is not a number from 1 to 65535."},
        {0, "1", "x1", "The TCP/IP port 'x1' is not a number from 1 to 65535."},
    };
    for (const Case& c : cases) {
        // Clearing the prompter makes messages() hold only this case's refusal.
        m_prompter.clear();
        runSetup([&](TSetupForm& s) {
            s.sgSignTable->item(c.row, 1)->setText("Named");
            s.sgSignTable->item(c.row, 3)->setText(c.id);
            s.edTcpPort->setText(c.port);
            s.cbDirMode->setCurrentIndex(1);
        });
        EXPECT_EQ(m_prompter.messages(), QStringList{c.message});
        // The dir mode change made in the same dialog is refused too, along with the port and the
        // ID.
        EXPECT_EQ(f.current().dirMode, 0);
        EXPECT_EQ(f.current().tcpPort, 3001);
        EXPECT_EQ(settings::TransIni(iniPath()).signTable()[c.row].id, "1");
        // The form keeps the same dialog across runs, so the bad cells are reset by hand before
        // the next case.
        f.setupForm()->sgSignTable->item(c.row, 3)->setText("1");
        f.setupForm()->sgSignTable->item(c.row, 1)->setText(c.row == 0 ? "Virtual sign" : "");
    }
}

TEST_F(SetupTest, AcceptedIdCellsAreStoredAsNumbers) {
    seedTcpSettings();
    TMainForm& f = createForm();
    runSetup([](TSetupForm& s) {
        s.sgSignTable->item(1, 1)->setText("Hall");
        // The padding around 7 is trimmed before the ID is stored.
        s.sgSignTable->item(1, 3)->setText(" 7 ");
    });
    EXPECT_EQ(settings::TransIni(iniPath()).signTable()[1].id, "7");
    f.cbLocation->setCurrentIndex(1);
    f.cbLocationChange();
    EXPECT_EQ(f.current().signId, 7);
}

TEST_F(SetupTest, LocationsFollowTheTableAndPickTheSign) {
    seedTcpSettings();
    settings::TransIni ini(iniPath());
    ini.file().writeString("SIGN 2", "Name", "Hall");
    ini.file().writeString("SIGN 2", "IP Address", "10.0.0.2");
    ini.file().writeString("SIGN 2", "Sign ID", "300");
    ini.file().writeString("SIGN 4", "Name", "Gate");
    TMainForm& f = createForm();
    // SIGN 3 is never written, so at start the list stops after SIGN 2. SIGN 4 only appears once
    // saveSettings rebuilds the list, which also keeps index 1 selected.
    EXPECT_EQ(f.cbLocation->count(), 2); // the gap in row 3 ends the list at start

    f.cbLocation->setCurrentIndex(1);
    f.cbLocationChange();
    // The stored ID 300 lies outside 1..255, and the sign ID taken for this location is 44, not
    // 300.
    EXPECT_EQ(f.current().signId, 44);
    EXPECT_EQ(f.m_statusPanel->text(), "IP Address=10.0.0.2 , Port=3001 , Dir Mode=NORMAL");

    f.saveSettings();
    EXPECT_EQ(f.cbLocation->count(), 3);
    EXPECT_EQ(f.cbLocation->currentIndex(), 1);
}

TEST_F(SetupTest, DatePageShowsSamplesOfTheStoredCodes) {
    seedTcpSettings();
    settings::TransIni ini(iniPath());
    ini.file().writeString("System", "Date Format", "X-Y!V40");
    ini.file().writeString("System", "Time Format", "tt h:mm!12!AM!V40");
    // The clock's local time must be set before createForm, since the samples are drawn from it.
    m_clock.setLocalDateTime(QDateTime(QDate(2002, 11, 4), QTime(13, 5, 9)));
    createForm();
    QString dateSample, timeSample;
    int dateStyle = -1;
    runSetup(
        [&](TSetupForm& s) {
            dateStyle = s.cbDateStyle->currentIndex();
            dateSample = s.stDateSample->text();
            timeSample = s.stTimeSample->text();
        },
        /*ok=*/false);
    // The unknown stored date code falls back to style 0. Its sample for 4 Nov 2002 is 11-4-02,
    // and the stored time code puts the AM/PM marker first on a 12-hour clock: 13:05 becomes PM
    // 1:05.
    EXPECT_EQ(dateStyle, 0);
    EXPECT_EQ(dateSample, "11-4-02");
    EXPECT_EQ(timeSample, "PM 1:05");
}

} // namespace
