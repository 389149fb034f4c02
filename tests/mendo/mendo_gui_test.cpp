// The maintenance console on virtual time, with scripted answers and the virtual sign's
// logic in-process behind its serial port (or a bare line the test answers itself).
#include "common/link/linksupervisor.h"
#include "common/link/modem.h"
#include "common/link/serialtransport.h"
#include "common/link/transport.h"
#include "common/platform/clock.h"
#include "common/settings/mendoini.h"
#include "common/ui/localfilepane.h"
#include "common/ui/prompter.h"
#include "common/ui/tdateform.h"
#include "mendo/tcommform.h"
#include "mendo/tmainform.h"
#include "mendo/tmodemform.h"
#include "mendo/tsetupform.h"
#include "signsim/signcore.h"
#include "signsim/signsession.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSocketNotifier>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include "tests/ui/readonlyfolder.h"
#include "tests/ui/uitestapp.h"
#include "tests/ui/windowfitcheck.h"

#include <memory>
#include <vector>

#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

namespace {

// The virtual sign on a pseudo-terminal linked at a fixed path, as the virtual sign's
// --pty LINK runs it: stop() ends it (the far end of the line closes), start() brings it
// back at the same path on a new pseudo-terminal.
class PtySign {
public:
    PtySign(signsim::SignCore& core, QString link) : m_core(core), m_link(std::move(link)) {}
    ~PtySign() { stop(); }

    bool start() {
        m_master = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (m_master < 0 || ::grantpt(m_master) != 0 || ::unlockpt(m_master) != 0)
            return false;
        ::fcntl(m_master, F_SETFL, ::fcntl(m_master, F_GETFL) | O_NONBLOCK);
        // Held open here too, so the master never sees the line hang up between programs.
        m_slave = ::open(::ptsname(m_master), O_RDWR | O_NOCTTY);
        termios tio{};
        ::tcgetattr(m_slave, &tio);
        ::cfmakeraw(&tio);
        ::tcsetattr(m_slave, TCSANOW, &tio);
        QFile::remove(m_link);
        if (!QFile::link(QString::fromLocal8Bit(::ptsname(m_master)), m_link))
            return false;
        m_session = std::make_unique<signsim::SignSession>(m_core, [this](const QByteArray& b) {
            [[maybe_unused]] const ssize_t n = ::write(m_master, b.data(), size_t(b.size()));
        });
        m_notifier = std::make_unique<QSocketNotifier>(m_master, QSocketNotifier::Read);
        QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [this] {
            char buf[4096];
            for (ssize_t n; (n = ::read(m_master, buf, sizeof buf)) > 0;)
                m_session->receive(QByteArray(buf, n));
        });
        return true;
    }
    void stop() {
        m_notifier.reset();
        m_session.reset();
        for (int* fd : {&m_slave, &m_master})
            if (*fd >= 0)
                ::close(std::exchange(*fd, -1));
    }

private:
    signsim::SignCore& m_core;
    QString m_link;
    int m_master = -1;
    int m_slave = -1;
    std::unique_ptr<signsim::SignSession> m_session;
    std::unique_ptr<QSocketNotifier> m_notifier;
};

// The real serial port, counting what the program asks of it.
struct CountingSerial : signlink::SerialTransport {
    int opens = 0;
    int writes = 0;
    bool open() override {
        ++opens;
        return SerialTransport::open();
    }
    bool write(QByteArrayView bytes) override {
        ++writes;
        return SerialTransport::write(bytes);
    }
};

// Scripted answers; while realDialogs is set, sub-dialogs run for real (answered from a timer
// through the widgets, as the operator would).
struct Prompter : ui::ScriptedPrompter {
    bool realDialogs = false;
    int exec(QDialog& dialog) override {
        return realDialogs ? dialog.exec() : ScriptedPrompter::exec(dialog);
    }
};

// Runs answer on the date dialog once it is up; any other modal window is closed, so that a
// test never waits.
void whenDateFormShown(std::function<void(TDateForm&)> answer) {
    QTimer::singleShot(0, [answer] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* form = qobject_cast<TDateForm*>(modal))
            answer(*form);
        else if (modal)
            modal->close();
    });
}

class MendoTest : public ::testing::Test {
protected:
    void SetUp() override {
        ensureApp();
        ASSERT_TRUE(m_tmp.isValid());
        for (const char* d : {"prog", "work", "sign", "media"})
            QDir(m_tmp.path()).mkpath(d);
        qputenv("SIGNSUITE_WORKDIR", path("work").toUtf8());
        qputenv("SIGNSUITE_PROGDIR", path("prog").toUtf8());
        signsim::SignConfig cfg;
        cfg.diskFolder = path("sign");
        m_sign = std::make_unique<signsim::SignCore>(m_clock, cfg);
        m_sign->setEventSink([this](const QString& e) { m_events << e; });
    }
    void TearDown() override {
        m_form.reset();
        m_sessions.clear();
        m_ends.clear();
        qunsetenv("SIGNSUITE_WORKDIR");
        qunsetenv("SIGNSUITE_PROGDIR");
    }

    QString path(const QString& rel) const { return QDir(m_tmp.path()).filePath(rel); }
    QString media(const QString& name) const { return path("media/" + name); }
    void writeFile(const QString& file, const QByteArray& bytes) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    QByteArray readFile(const QString& file) const {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QStringList signFiles() const {
        QStringList names;
        for (const auto& e : m_sign->disk().entries())
            names << e.name;
        return names;
    }
    QStringList remoteLines() const {
        QStringList lines;
        for (int i = 0; i < m_form->DirList->count(); ++i)
            lines << m_form->DirList->item(i)->text();
        return lines;
    }
    // Lets the polling run (every 500 ms).
    void poll(int ms = 600) { m_clock.advance(ms); }

    // A serial line: to the in-process sign, or (bare) to a peer the test answers itself.
    std::unique_ptr<signlink::Transport> connect(const QString& port) {
        auto [pc, far] = signlink::MemoryTransport::pair();
        signlink::MemoryTransport* end = far.get();
        end->open();
        m_ports << port;
        if (m_bare) {
            end->setReceiveHandler([this, end](QByteArrayView chunk) {
                m_bareReceived += chunk.toByteArray();
                if (m_answerPolls && chunk == "F")
                    end->write("@");
            });
        } else {
            auto session = std::make_unique<signsim::SignSession>(
                *m_sign, [end](const QByteArray& b) { end->write(b); });
            signsim::SignSession* s = session.get();
            end->setReceiveHandler([s](QByteArrayView chunk) { s->receive(chunk); });
            m_sessions.push_back(std::move(session));
        }
        m_bareEnd = end;
        m_ends.push_back(std::move(far));
        return std::move(pc);
    }

    TMainForm& createForm() {
        MendoEnv env;
        env.clock = &m_clock;
        env.prompter = &m_prompter;
        env.programFolder = path("prog") + "/";
        env.workFolder = m_workFolder.isEmpty() ? path("work") + "/" : m_workFolder;
        env.iniPath = iniPath();
        env.makeSerial = [this](const QString& port) {
            return connect(port);
        };
        env.waitUntil = [this](const std::function<bool()>& done) {
            if (m_realLine)
                ASSERT_TRUE(pump(done, 120000)) << "the transfer did not end";
            else
                ASSERT_TRUE(m_clock.runUntil(done)) << "the transfer did not end";
        };
        if (m_realLine)
            env.makeSerial = [this](const QString&) {
                auto port = std::make_unique<CountingSerial>();
                port->setPortName(path("ttysign"));
                m_serial = port.get();
                return port;
            };
        m_form = std::make_unique<TMainForm>(env);
        return *m_form;
    }
    // A real line with virtual time: its bytes move between the steps of the clock.
    bool pump(const std::function<bool()>& done, int maxMs) {
        for (int t = 0; t < maxMs; t += 2) {
            QCoreApplication::processEvents();
            if (done())
                return true;
            m_clock.advance(2);
        }
        return done();
    }
    QString iniPath() const { return path("work/MENDO.INI"); }
    void seedIni(const QString& port, int id, const QString& local) {
        settings::MendoIni ini(iniPath());
        ASSERT_EQ(ini.save({port, id, local}), settings::WriteStatus::Ok);
    }
    // A form whose local pane shows media/ and whose sign answers the polling.
    TMainForm& onLineForm() {
        seedIni("COM1", 1, path("media"));
        TMainForm& f = createForm();
        poll();
        EXPECT_TRUE(f.supervisor()->onLine());
        return f;
    }

    QTemporaryDir m_tmp;
    platform::VirtualClock m_clock;
    Prompter m_prompter;
    std::unique_ptr<signsim::SignCore> m_sign;
    std::vector<std::unique_ptr<signsim::SignSession>> m_sessions;
    std::vector<std::unique_ptr<signlink::MemoryTransport>> m_ends;
    QStringList m_ports;
    QStringList m_events;
    QString m_workFolder; // empty: work/
    bool m_bare = false;
    bool m_answerPolls = false;
    QByteArray m_bareReceived;
    signlink::MemoryTransport* m_bareEnd = nullptr;
    bool m_realLine = false; // the port is a real one, on a pseudo-terminal at ttysign
    CountingSerial* m_serial = nullptr;
    std::unique_ptr<TMainForm> m_form;
};

TEST_F(MendoTest, StartUpShowsTheWindowAndHoldsThePortOpen) {
    seedIni("COM2", 300, path("gone"));
    TMainForm& f = createForm();
    EXPECT_EQ(f.windowTitle(), "Sign Maintenance 4.3, 2002/11/04");
    EXPECT_EQ(f.m_panelPort->text(), "Com Port=COM2 , Baud Rate=9600 ");
    EXPECT_EQ(m_ports, QStringList{"COM2"});
    EXPECT_TRUE(f.commForm()->port()->isOpen());
    // A stored ID outside the sign's range is clamped; a gone folder falls back.
    EXPECT_EQ(f.CSpinEditID->value(), 255);
    EXPECT_EQ(f.localFolder(), path("prog") + "/");
    EXPECT_FALSE(f.sbSend->isEnabled());
    EXPECT_FALSE(f.sbGet->isEnabled());
    EXPECT_FALSE(f.btHangUp->isEnabled());
    // The panel shows the flag as it stood at each poll.
    poll(1000);
    EXPECT_EQ(f.m_panelLine->text(), "On Line");
    // The port stays open across operations.
    f.COMTestClick();
    EXPECT_TRUE(f.commForm()->port()->isOpen());
    EXPECT_EQ(m_ports.size(), 1);
}

TEST_F(MendoTest, LocalFolderIsHomeWhenTheProgramFolderCannotBeWritten) {
    // An installed program folder is read-only; a missing one cannot be written either (and
    // reads the same for root, who may write anywhere).
    QDir(path("prog")).removeRecursively();
    for (const bool stored : {false, true}) {
        SCOPED_TRACE(stored ? "stored folder gone" : "first start");
        QFile::remove(iniPath());
        if (stored)
            seedIni("COM1", 1, path("gone"));
        TMainForm& f = createForm();
        EXPECT_EQ(f.localFolder(), QDir::homePath() + "/");
    }
}

TEST_F(MendoTest, SilentLineGoesOffLineAndCommandsDoNothing) {
    m_bare = true;
    seedIni("COM1", 1, path("media"));
    TMainForm& f = createForm();
    m_answerPolls = true;
    poll();
    ASSERT_TRUE(f.supervisor()->onLine());
    m_answerPolls = false;
    // Four unanswered polls, two seconds.
    poll(2000);
    poll(500);
    EXPECT_EQ(f.m_panelLine->text(), "Off Line");
    m_bareReceived.clear();
    for (QAction* a :
         {f.COMTest, f.RestoreSign, f.RestartSign, f.Disconnect, f.SetupDate, f.SetupTime})
        a->trigger();
    f.sbDirClick();
    EXPECT_TRUE(m_prompter.asked().isEmpty());
    EXPECT_EQ(m_bareReceived.count('F'), m_bareReceived.size()) << "only polls went out";
    // No box, but the status line says why for three seconds.
    EXPECT_EQ(f.m_panelPort->text(), "Off Line: the sign does not answer on COM1");
    poll(2900);
    EXPECT_EQ(f.m_panelPort->text(), "Off Line: the sign does not answer on COM1");
    poll(200);
    EXPECT_EQ(f.m_panelPort->text(), "Com Port=COM1 , Baud Rate=9600 ");
}

TEST_F(MendoTest, OnLineFollowsTheFirstByteOfEachChunk) {
    m_bare = true;
    TMainForm& f = createForm();
    m_answerPolls = true;
    poll(1000);
    EXPECT_EQ(f.m_panelLine->text(), "On Line");
    m_answerPolls = false;
    m_bareEnd->write("X@");
    poll(500);
    EXPECT_EQ(f.m_panelLine->text(), "Off Line");
    m_bareEnd->write("@");
    poll(500);
    EXPECT_EQ(f.m_panelLine->text(), "On Line");
}

TEST_F(MendoTest, SilentSignEndsWithTheTimeOutAfterTenSeconds) {
    m_bare = true;
    m_answerPolls = true;
    TMainForm& f = onLineForm();
    const std::int64_t start = m_clock.nowMs();
    f.COMTestClick();
    EXPECT_EQ(m_prompter.messages(), QStringList{" Timer Out Error!!! "});
    EXPECT_NEAR(double(m_clock.nowMs() - start), 10000.0, 1000.0);
    // Polling runs again afterwards.
    poll(1000);
    EXPECT_TRUE(f.supervisor()->running());
    EXPECT_TRUE(f.supervisor()->onLine());
}

TEST_F(MendoTest, SendGoesAsPlainFilesThenTheListingShowsEveryFile) {
    writeFile(media("SHOW.SEQ"), "a.bmp\r\n");
    writeFile(media("NOTES.DAT"), "notes");
    writeFile(media("LongerName.anx"), "anx");
    TMainForm& f = onLineForm();
    f.selectLocalFiles({"SHOW.SEQ", "NOTES.DAT", "LongerName.anx"});
    ASSERT_TRUE(f.sbSend->isEnabled());
    f.sbSendClick();
    EXPECT_EQ(signFiles(), (QStringList{"LONGER~1.ANX", "NOTES.DAT", "SHOW.SEQ"}));
    EXPECT_EQ(readFile(m_sign->disk().pathOf("NOTES.DAT")), "notes");
    // The listing was fetched into the work folder and shows every file line.
    const QStringList lines = remoteLines();
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[1].startsWith("NOTES"));
    EXPECT_TRUE(f.lbFreeSpace->text().startsWith("3 file(s)   "));
    EXPECT_TRUE(QFile::exists(path("work/DIR.TMP")));
}

TEST_F(MendoTest, GetWritesIntoTheLocalPanesFolderAndDeleteDropsTheLineWhatever) {
    writeFile(path("sign/LOGO.BMP"), "logo");
    TMainForm& f = onLineForm();
    f.sbDirClick();
    ASSERT_EQ(remoteLines().size(), 1);
    poll();
    f.selectRemoteLines({0});
    f.sbGetClick();
    // Where the operator looks for it, and picked out there.
    EXPECT_EQ(readFile(media("LOGO.BMP")), "logo");
    EXPECT_FALSE(QFile::exists(path("work/LOGO.BMP")));
    EXPECT_EQ(f.localPane->selectedFiles(), QStringList{"LOGO.BMP"});
    EXPECT_TRUE(f.sbSend->isEnabled());
    EXPECT_EQ(remoteLines().size(), 1) << "no listing after Get";
    // The listing still goes into the work folder.
    poll();
    f.sbDirClick();
    EXPECT_TRUE(QFile::exists(path("work/DIR.TMP")));
    EXPECT_FALSE(QFile::exists(media("DIR.TMP")));

    // A line for a file the sign does not have: the sign refuses, the line goes anyway.
    f.DirList->addItem("GHOST    BMP         10 11-04-02  9:00a");
    poll();
    f.DirList->setCurrentRow(1);
    f.sbDelClick();
    EXPECT_EQ(remoteLines().size(), 1);
    EXPECT_FALSE(m_prompter.messages().isEmpty());
    EXPECT_FALSE(f.sbDel->isEnabled());
    poll();
    f.DirList->setCurrentRow(0);
    f.sbDelClick();
    EXPECT_TRUE(remoteLines().isEmpty());
    EXPECT_TRUE(signFiles().isEmpty());
}

TEST_F(MendoTest, RestoreAsksFirstAndDisconnectEndsTheSignsLink) {
    writeFile(media("LOGO.BMP"), "logo");
    TMainForm& f = onLineForm();
    f.selectLocalFiles({"LOGO.BMP"});
    f.sbSendClick();
    poll();

    const qsizetype events = m_events.size();
    m_prompter.answer(ui::Button::No);
    f.RestoreSignClick();
    EXPECT_TRUE(m_prompter.last().text.startsWith("This command restores the sign"));
    EXPECT_EQ(m_events.size(), events) << "nothing sent";
    EXPECT_EQ(signFiles(), QStringList{"LOGO.BMP"});
    poll();
    EXPECT_TRUE(f.supervisor()->onLine()) << "polling goes on after No";

    ASSERT_FALSE(remoteLines().isEmpty());
    m_prompter.answer(ui::Button::Yes);
    f.RestoreSignClick();
    EXPECT_TRUE(signFiles().isEmpty());
    // The deleted files are not listed on as if the sign still held them.
    EXPECT_TRUE(remoteLines().isEmpty());
    EXPECT_EQ(f.lbFreeSpace->text(), "");

    poll();
    f.sbDirClick();
    ASSERT_FALSE(f.lbFreeSpace->text().isEmpty());
    poll();
    f.DisconnectClick();
    EXPECT_TRUE(remoteLines().isEmpty());
    EXPECT_EQ(f.lbFreeSpace->text(), "");
    poll(2500);
    EXPECT_EQ(f.m_panelLine->text(), "Off Line");
}

TEST_F(MendoTest, SetupShowsTheListingAgainOnlyForTheSamePort) {
    writeFile(media("LOGO.BMP"), "logo");
    TMainForm& f = onLineForm();
    f.selectLocalFiles({"LOGO.BMP"});
    f.sbSendClick();
    ASSERT_EQ(remoteLines().size(), 1);
    f.DirList->clear();
    m_prompter.answerDialog(QDialog::Accepted); // the same port
    f.ParaSetupClick();
    EXPECT_EQ(remoteLines().size(), 1);
    EXPECT_TRUE(f.lbFreeSpace->text().startsWith("1 file(s)"));

    m_prompter.answerDialog(QDialog::Accepted, [](QDialog& d) {
        static_cast<TSetupForm&>(d).cbComPort->setCurrentIndex(1);
    });
    f.ParaSetupClick();
    // The listing was of the sign on COM1.
    EXPECT_TRUE(remoteLines().isEmpty());
    EXPECT_EQ(f.lbFreeSpace->text(), "");
    EXPECT_FALSE(QFile::exists(path("work/DIR.TMP")));
}

TEST_F(MendoTest, GetOrDirIntoAFolderThatCannotBeWrittenSendsNothing) {
    writeFile(path("sign/LOGO.BMP"), "logo");
    const ReadOnlyFolder readOnly(m_tmp);
    seedIni("COM1", 1, readOnly.folder);
    TMainForm& f = createForm();
    poll();
    f.sbDirClick();
    ASSERT_EQ(remoteLines().size(), 1);
    ASSERT_EQ(f.localFolder(), readOnly.folder + "/");
    poll();
    f.selectRemoteLines({0});
    const QStringList before = m_events;
    f.sbGetClick();
    EXPECT_EQ(m_events, before) << "nothing was asked of the sign";
    ASSERT_EQ(m_prompter.messages().size(), 1);
    const QString told = m_prompter.messages().first();
    EXPECT_TRUE(told.startsWith("Nothing was asked of the sign: the folder " + readOnly.folder +
                                "/ cannot be written ("))
        << told.toStdString();
    EXPECT_FALSE(told.contains("Sign File Open Error"));

    // The same for the listing, which goes into the work folder.
    m_form.reset();
    m_prompter.clear();
    m_workFolder = readOnly.folder + "/";
    TMainForm& g = createForm();
    poll();
    const QStringList beforeDir = m_events;
    g.sbDirClick();
    EXPECT_EQ(m_events, beforeDir);
    ASSERT_EQ(m_prompter.messages().size(), 1);
    EXPECT_TRUE(m_prompter.messages().first().contains(readOnly.folder + "/ cannot be written"));
}

TEST_F(MendoTest, DateDialogOpensOnItsFirstFieldAndEnterMeansOk) {
    TMainForm& f = onLineForm();
    TDateForm& form = *f.dateForm();
    m_prompter.realDialogs = true;
    // Where the focus may have stayed from the last time: on "Cancel", or in the time group
    // that is hidden now. Digits typed at once go into the month, and Enter sends the date.
    int month = 2;
    for (QWidget* last :
         {static_cast<QWidget*>(form.btCancel), static_cast<QWidget*>(form.seHour)}) {
        last->setFocus();
        QWidget* focused = nullptr;
        whenDateFormShown([&focused, month](TDateForm& d) {
            focused = d.focusWidget();
            QTest::keyClicks(focused, QString::number(month));
            QTest::keyClick(focused, Qt::Key_Return);
        });
        f.SetupDateClick();
        EXPECT_EQ(focused, form.seMonth);
        EXPECT_EQ(m_sign->signTime().date().month(), month);
        ++month;
        poll();
    }
}

TEST_F(MendoTest, CommandsReachTheSign) {
    TMainForm& f = onLineForm();
    f.COMTestClick();
    EXPECT_TRUE(m_events.filter("Replay").size() == 1) << m_events.join("\n").toStdString();
    poll();
    m_prompter.answerDialog(QDialog::Accepted, [](QDialog& d) {
        auto& form = static_cast<TDateForm&>(d);
        EXPECT_FALSE(form.gbDate->isVisibleTo(&form));
        form.seHour->setValue(7);
        form.seMinute->setValue(8);
        form.seSecond->setValue(9);
    });
    f.SetupTimeClick();
    EXPECT_EQ(m_sign->signTime().time().hour(), 7);
    poll();
    m_prompter.answer(ui::Button::No);
    f.RestartSignClick();
    EXPECT_EQ(m_prompter.last().text,
              "This command will reboot your sign. Do you want to continue?");
}

TEST_F(MendoTest, MenuShortcutsWinOverTheSignIdField) {
    TMainForm& f = createForm();
    // Ctrl+C is "COM Test", not Copy in the number field; plain keys stay the field's.
    QKeyEvent comTest(QEvent::ShortcutOverride, Qt::Key_C, Qt::ControlModifier);
    QApplication::sendEvent(f.CSpinEditID, &comTest);
    EXPECT_FALSE(comTest.isAccepted());
    QKeyEvent digit(QEvent::ShortcutOverride, Qt::Key_5, Qt::NoModifier);
    QApplication::sendEvent(f.CSpinEditID, &digit);
    EXPECT_TRUE(digit.isAccepted());
}

TEST_F(MendoTest, SetupSwitchesThePortAndSaves) {
    TMainForm& f = onLineForm();
    m_prompter.answerDialog(QDialog::Accepted, [](QDialog& d) {
        auto& s = static_cast<TSetupForm&>(d);
        EXPECT_EQ(s.cbComPort->currentText(), "COM1");
        s.cbComPort->setCurrentIndex(1);
    });
    f.ParaSetupClick();
    EXPECT_EQ(m_ports, (QStringList{"COM1", "COM2"}));
    EXPECT_EQ(f.m_panelPort->text(), "Com Port=COM2 , Baud Rate=9600 ");
    EXPECT_EQ(settings::MendoIni(iniPath()).load(path("prog")).comPort, "COM2");
    poll();
    EXPECT_TRUE(f.supervisor()->onLine()) << "the new port is polled";
}

TEST_F(MendoTest, ExitClosesThePortDeletesTheListingAndSaves) {
    TMainForm& f = onLineForm();
    f.sbDirClick();
    ASSERT_TRUE(QFile::exists(path("work/DIR.TMP")));
    f.CSpinEditID->setValue(7);
    f.close();
    EXPECT_FALSE(QFile::exists(path("work/DIR.TMP")));
    EXPECT_FALSE(f.commForm()->port()->isOpen());
    const settings::MendoSettings s = settings::MendoIni(iniPath()).load(path("prog"));
    EXPECT_EQ(s.comPort, "COM1");
    EXPECT_EQ(s.signId, 7);
    EXPECT_EQ(s.localPath, path("media") + "/");
}

TEST_F(MendoTest, DialAndHangUpOverTheOpenPort) {
    m_bare = true;
    m_answerPolls = true;
    TMainForm& f = onLineForm();
    m_bareReceived.clear();
    m_prompter.answerDialog(QDialog::Accepted, [this](QDialog& d) {
        auto& modem = static_cast<TModemForm&>(d);
        m_clock.advance(1200);
        modem.editPhoneNumber->setText("5551234");
        modem.btDial->click();
        m_clock.advance(200);
        m_bareEnd->write("CONNECT 9600\r\n");
        m_clock.advance(1000);
    });
    f.btDialClick();
    EXPECT_TRUE(m_bareReceived.startsWith("ATZ\rATM1\rATL1\r"));
    EXPECT_TRUE(m_bareReceived.contains("ATDT5551234\r"));
    EXPECT_FALSE(f.btDial->isEnabled());
    EXPECT_TRUE(f.btHangUp->isEnabled());
    m_bareReceived.clear();
    f.btHangUpClick();
    EXPECT_TRUE(m_bareReceived.startsWith("+++ATH0\r"));
    EXPECT_TRUE(f.btDial->isEnabled());
    EXPECT_FALSE(QFile::exists(path("work/MODEM.SET")));
}

TEST_F(MendoTest, ALostLineIsReportedOnceAndComesBackAtTheSamePath) {
    m_realLine = true;
    PtySign sign(*m_sign, path("ttysign"));
    ASSERT_TRUE(sign.start());
    seedIni("COM1", 1, path("media"));
    writeFile(media("BIG.ANX"), QByteArray(200 * 1024, 'x'));
    writeFile(media("NEXT.ANX"), "n");
    TMainForm& f = createForm();
    const auto onLine = [&] {
        return f.m_panelLine->text() == "On Line";
    };
    ASSERT_TRUE(pump(onLine, 3000));

    // Gone while polling: "Off Line", no message; back at the same path: "On Line".
    sign.stop();
    EXPECT_TRUE(pump([&] { return !onLine(); }, 3000));
    EXPECT_TRUE(f.commForm()->reopening());
    ASSERT_TRUE(sign.start());
    EXPECT_TRUE(pump(onLine, 5000));
    EXPECT_TRUE(m_prompter.messages().isEmpty()) << m_prompter.messages().join("|").toStdString();

    // Gone a second into a send: one message, the operation ends, nothing follows.
    f.selectLocalFiles({"BIG.ANX", "NEXT.ANX"});
    m_clock.callAfter(1000, [&] { sign.stop(); });
    f.sbSendClick();
    ASSERT_GT(m_serial->writes, 20); // blocks of the send went out (and the polls before)
    EXPECT_EQ(f.commForm()->lastResult(), signlink::Result::LinkLost);
    EXPECT_EQ(m_prompter.messages(),
              QStringList{"The serial line " + path("ttysign") + " was lost."});
    // While it is gone: a poll every 500 ms, an attempt to open every 2 s, nothing more.
    const int writes = m_serial->writes;
    const int opens = m_serial->opens;
    pump([] { return false; }, 10000);
    EXPECT_LE(m_serial->writes - writes, 21);
    EXPECT_LE(m_serial->opens - opens, 5);
    EXPECT_EQ(f.m_panelLine->text(), "Off Line");
    EXPECT_EQ(m_prompter.messages().size(), 1);

    ASSERT_TRUE(sign.start());
    EXPECT_TRUE(pump(onLine, 5000));
    f.COMTestClick();
    EXPECT_EQ(f.commForm()->lastResult(), signlink::Result::TransOk);
}

TEST_F(MendoTest, DialAtOnceAndHangUpAgainstTheModem) {
    signsim::SignConfig cfg = m_sign->config();
    cfg.modem = true;
    m_sign = std::make_unique<signsim::SignCore>(m_clock, cfg);
    seedIni("COM1", 1, path("media"));
    TMainForm& f = createForm();
    m_prompter.answerDialog(QDialog::Accepted, [this](QDialog& d) {
        auto& modem = static_cast<TModemForm&>(d);
        modem.editPhoneNumber->setText("5551234");
        modem.btDial->click(); // while the modem is still being set up
        EXPECT_EQ(modem.m_panelMessage->text(), signlink::kModemDialWhenReady);
        ASSERT_TRUE(m_clock.runUntil([&] { return modem.onLine(); }, 10000));
    });
    f.btDialClick();
    EXPECT_TRUE(f.btHangUp->isEnabled());
    poll(1000);
    EXPECT_EQ(f.m_panelLine->text(), "On Line"); // the polls reach the sign over the call

    // Hang Up ends the call: the polls after it no longer reach the sign.
    f.btHangUpClick();
    EXPECT_TRUE(f.btDial->isEnabled());
    poll(2600); // four polls and the one that shows it
    EXPECT_EQ(f.m_panelLine->text(), "Off Line");
}

TEST_F(MendoTest, MainWindowFitsTheScreen) {
    TMainForm& f = createForm();
    f.show();
    f.lbFreeSpace->setText("128 file(s)   1,234,567,890 bytes free");
    EXPECT_TRUE(fitsTheScreen(&f));
    EXPECT_TRUE(hasThePartSizeAt96Dpi(&f, QSize(640, 480)));
}

} // namespace
