// Send to Group and Run on Group: the group window against virtual signs in-process.
#include "signfixture.h"

#include "common/link/packet.h"
#include "trans/tcommform.h"
#include "trans/tgroupform.h"
#include "trans/tmodemform.h"
#include "trans/tsetupform.h"

#include <QAction>
#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>

namespace {

// Adds group seeding to SignFixture, plus readers for each host's sign disk, the group window's
// table and the publish log in the work folder.
class GroupTest : public SignFixture {
protected:
    // The current sign stays "Virtual sign" (127.0.0.1); Hall 1 to 3 and Office have signs of
    // their own.
    void seedGroups(const QString& hall3Host = "127.0.0.4") {
        seedTcpSettings();
        settings::TransIni ini(iniPath());
        settings::SignTable table = ini.signTable();
        // Table slots 1, 2, 4 and 5 are filled and slot 3 stays empty. A slot is stored as the
        // section one higher, so Hall 2 lives in "SIGN 3". The last field holds the groups. "Hall,
        // Lobby" puts Hall 2 in two groups, and the lower-case "hall" still puts Hall 3 in Hall.
        table[1] = {"Hall 1", "127.0.0.2", "1", "Hall"};
        table[2] = {"Hall 2", "127.0.0.3", "1", "Hall, Lobby"};
        table[4] = {"Hall 3", hall3Host, "1", "hall"};
        table[5] = {"Office", "127.0.0.5", "1", "Office"};
        // Saves the settings just loaded back unchanged, so only the table differs from what
        // seedTcpSettings wrote.
        ASSERT_EQ(ini.save(ini.load(path("prog")), table), settings::WriteStatus::Ok);
        for (const char* host : {"127.0.0.2", "127.0.0.3", "127.0.0.4", "127.0.0.5"})
            addSignAt(host);
    }
    // Opens the group window, picks group, presses Send (or Run) and waits for the end;
    // then more() acts on the window before it closes.
    void runGroup(bool run, const QString& group,
                  const std::function<void(TGroupForm&)>& more = {}) {
        // The handler runs while the group window is shown modally. It picks the group, starts the
        // transfer and drives virtual time until the window stops running. Then more() inspects or
        // acts on the window before the Accepted answer closes it.
        m_prompter.answerDialog(QDialog::Accepted, [=, this](QDialog& d) {
            auto& g = static_cast<TGroupForm&>(d);
            g.cbGroup->setCurrentText(group);
            g.cbGroupChange();
            g.btStart->click();
            ASSERT_TRUE(m_clock.runUntil([&] { return !g.running(); }));
            if (more)
                more(g);
        });
        if (run)
            m_form->RunOnGroupClick();
        else
            m_form->SendToGroupClick();
    }
    // pathOf gives an empty path when the host's sign has no such file, and that case reads as
    // empty bytes.
    QByteArray fileAt(const QString& host, const QString& name) {
        const QString file = m_hostSigns[host]->disk().pathOf(name);
        return file.isEmpty() ? QByteArray() : readFile(file);
    }
    // Column 0 holds the sign name, 1 the address text, 2 a progress bar cell widget and 3 the
    // result text, as the tests read them.
    QStringList column(TGroupForm& g, int col) {
        QStringList out;
        for (int r = 0; r < g.sgSigns->rowCount(); ++r)
            out << g.sgSigns->item(r, col)->text();
        return out;
    }
    // publish.log holds one JSON object per line. Blank lines are skipped, and a missing file
    // gives an empty list.
    QList<QJsonObject> records() {
        QList<QJsonObject> out;
        QFile f(path("work/publish.log"));
        if (f.open(QIODevice::ReadOnly))
            for (const QByteArray& line : f.readAll().split('\n'))
                if (!line.isEmpty())
                    out << QJsonDocument::fromJson(line).object();
        return out;
    }
};

} // namespace

TEST_F(GroupTest, SendToGroupReachesEverySignAndLeavesTheCurrentSignAlone) {
    seedGroups();
    writeFile(mediaFolder() + "LOGO.BMP", QByteArray(5000, 'L'));
    writeFile(mediaFolder() + "SHOW.SEQ", "x");
    TMainForm& f = createForm();
    f.cbLocation->setCurrentIndex(0);
    f.cbLocationChange();
    f.selectLocalFiles({"LOGO.BMP", "SHOW.SEQ"});
    // The mixed selection allows Send to Group but not Run on Group, in line with the local action
    // rules.
    EXPECT_TRUE(f.btSendGroup->isEnabled() && f.SendToGroup->isEnabled());
    EXPECT_FALSE(f.RunOnGroup->isEnabled());

    QStringList groups, names, results, summary;
    runGroup(false, "Hall", [&](TGroupForm& g) {
        for (int i = 0; i < g.cbGroup->count(); ++i)
            groups << g.cbGroup->itemText(i);
        names = column(g, 0);
        results = column(g, 3);
        summary << g.lbSummary->text();
        // The address column reads "host:3001, ID n" for each sign.
        EXPECT_TRUE(column(g, 1).contains("127.0.0.3:3001, ID 1"));
        EXPECT_EQ(static_cast<QProgressBar*>(g.sgSigns->cellWidget(0, 2))->value(), 100);
        EXPECT_FALSE(g.btRetry->isEnabled());
    });
    EXPECT_EQ(groups, (QStringList{"All signs", "Hall", "Lobby", "Office"}));
    EXPECT_EQ(names, (QStringList{"Hall 1", "Hall 2", "Hall 3"}));
    // The three Hall members come back in table order: slot 1, slot 2, then slot 4.
    EXPECT_EQ(results, (QStringList{" Trans OK ", " Trans OK ", " Trans OK "}));
    EXPECT_EQ(summary, QStringList{"3 of 3 signs took the files"});
    for (const char* host : {"127.0.0.2", "127.0.0.3", "127.0.0.4"}) {
        EXPECT_EQ(fileAt(host, "LOGO.BMP"), QByteArray(5000, 'L')) << host;
        // The play list in the selection is skipped by Send.
        EXPECT_TRUE(fileAt(host, "SHOW.SEQ").isEmpty()) << host; // play lists go with Run
    }
    // Nothing reached Office or the current sign; no listing was fetched; the current
    // address is what it was.
    EXPECT_TRUE(fileAt("127.0.0.5", "LOGO.BMP").isEmpty());
    EXPECT_TRUE(signFiles().isEmpty());
    for (const OpenedLink& l : m_links)
        EXPECT_FALSE(
            l.received.contains(signlink::buildCommand(1, signlink::SubListing, "         *.*")));
    EXPECT_EQ(f.current().ipAddress, "127.0.0.1");
    EXPECT_EQ(f.current().signId, 1);
    const QList<QJsonObject> rec = records();
    // One record per press of Start. It holds only the picture, not the play list, and the three
    // signs served.
    ASSERT_EQ(rec.size(), 1);
    EXPECT_EQ(rec[0]["group"].toString(), "Hall");
    EXPECT_EQ(rec[0]["files"].toArray().size(), 1);
    EXPECT_EQ(rec[0]["signs"].toArray().size(), 3);
}

TEST_F(GroupTest, FailedSignsAreNamedAndCanBeRetried) {
    seedGroups("127.0.0.9");
    m_deadHosts << "127.0.0.9";
    writeFile(mediaFolder() + "LOGO.BMP", "logo");
    TMainForm& f = createForm();
    f.selectLocalFiles({"LOGO.BMP"});
    QString first, second;
    runGroup(false, "Hall", [&](TGroupForm& g) {
        first = g.lbSummary->text();
        // Row 2 is Hall 3, the dead member.
        EXPECT_EQ(g.sgSigns->item(2, 3)->text(), "Connect fail");
        ASSERT_TRUE(g.btRetry->isEnabled());
        // The sign is switched on; only it is served again.
        m_deadHosts.clear();
        addSignAt("127.0.0.9");
        const size_t linksBefore = m_links.size();
        g.btRetry->click();
        ASSERT_TRUE(m_clock.runUntil([&] { return !g.running(); }));
        // Retry opens exactly one link, for the failed sign only.
        EXPECT_EQ(m_links.size(), linksBefore + 1);
        second = g.lbSummary->text();
    });
    EXPECT_EQ(first, "2 of 3 signs took the files; 1 failed: Hall 3 (Connect fail)");
    EXPECT_EQ(second, "3 of 3 signs took the files");
    EXPECT_EQ(fileAt("127.0.0.9", "LOGO.BMP"), "logo");
    // The first Start and the Retry each append a record, so there are two.
    EXPECT_EQ(records().size(), 2);
}

TEST_F(GroupTest, RunOnGroupSendsThePlayListBuiltOnce) {
    seedGroups();
    writeFile(mediaFolder() + "NEWS.ANX", "news");
    writeFile(mediaFolder() + "DAY.SCH",
              (mediaFolder() + "NEWS.ANX;08:00;17:30;2;;;\r\n").toUtf8());
    TMainForm& f = createForm();
    f.selectLocalFiles({"DAY.SCH"});
    ASSERT_TRUE(f.RunOnGroup->isEnabled());
    // Lobby has one member, Hall 2 at 127.0.0.3.
    runGroup(true, "Lobby");
    EXPECT_EQ(fileAt("127.0.0.3", "NEWS.ANX"), "news");
    // On the sign the schedule is stored as RUN.SCH with bare names.
    EXPECT_EQ(fileAt("127.0.0.3", "RUN.SCH"), "NEWS.ANX;08:00;17:30;2;;;\r\n");
    EXPECT_TRUE(fileAt("127.0.0.2", "RUN.SCH").isEmpty());
    // The RUN.SCH built in the work folder is gone after the run.
    EXPECT_FALSE(QFile::exists(path("work/RUN.SCH")));
}

TEST_F(GroupTest, AGroupThatCannotBeServedSendsNothing) {
    seedGroups();
    settings::TransIni ini(iniPath());
    // Section "SIGN 3" is table slot 2, Hall 2, so one member of Hall now has ID 0.
    ASSERT_EQ(ini.file().writeString("SIGN 3", "Sign ID", "0"), settings::WriteStatus::Ok);
    writeFile(mediaFolder() + "LOGO.BMP", "logo");
    TMainForm& f = createForm();
    f.selectLocalFiles({"LOGO.BMP"});
    const size_t links = m_links.size();
    m_prompter.answerDialog(QDialog::Rejected, [](QDialog& d) {
        auto& g = static_cast<TGroupForm&>(d);
        g.cbGroup->setCurrentText("Hall");
        g.btStart->click();
    });
    f.SendToGroupClick();
    // The check runs on Start, before any link, and names both the sign and the group. The dialog
    // then closes as Rejected.
    EXPECT_EQ(m_prompter.last().text,
              "The sign \"Hall 2\" of the group \"Hall\": Sign ID can't equal 0,Please change it");
    EXPECT_EQ(m_links.size(), links);
}

TEST_F(GroupTest, OnAHeldModemLineHandedOverBytesWaitForEachSign) {
    signsim::SignConfig cfg = m_sign->config();
    cfg.modem = true;
    // The sign is rebuilt as a modem sign before any window exists, so every link reaches the
    // modem variant.
    m_sign = std::make_unique<signsim::SignCore>(m_clock, cfg);
    seedSerialSettings();
    settings::TransIni ini(iniPath());
    // SIGN 1 is the current sign itself. Putting it in group "Line" makes the group send go over
    // the held modem line.
    ASSERT_EQ(ini.file().writeString("SIGN 1", "Groups", "Line"), settings::WriteStatus::Ok);
    writeFile(mediaFolder() + "LOGO.BMP", "logo");
    TMainForm& f = createForm();
    m_prompter.answerDialog(QDialog::Accepted, [&](QDialog& d) {
        auto& m = static_cast<TModemForm&>(d);
        m.btDial->click();
        ASSERT_TRUE(m_clock.runUntil([&] { return m.onLine(); }));
    });
    f.btDialClick();
    ASSERT_TRUE(f.modemForm()->onLine());
    TCommForm& comm = *f.commForm();
    // Bytes received so far, so only what follows the dial is checked.
    const qsizetype before = m_links.back().received.size();

    f.selectLocalFiles({"LOGO.BMP"});
    // With the line idle, the score bytes are taken at once.
    EXPECT_EQ(comm.handOverToHeldLine("{SCORE-1}"), signlink::kHeldLineTaken);
    QByteArray reply;
    // At 600 ms of virtual time the group transfer is under way, so these bytes must wait.
    m_clock.callAfter(600, [&] { reply = comm.handOverToHeldLine("{SCORE-2}"); });
    runGroup(false, "Line");
    EXPECT_EQ(reply, signlink::kHeldLineQueued);
    // A little more virtual time lets the queued bytes go out after the transfer.
    m_clock.advance(20);
    const QByteArray wire = m_links.back().received.mid(before);
    // The first score bytes precede the wake-up "@" run. The queued ones come last, right after a
    // '>'.
    EXPECT_TRUE(wire.startsWith("{SCORE-1}@@@@@@@@@@@")) << wire.left(40).toStdString();
    EXPECT_TRUE(wire.endsWith(">{SCORE-2}")) << wire.right(40).toStdString();
    EXPECT_EQ(signFile("LOGO.BMP"), "logo");
}
