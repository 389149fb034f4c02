/*
 * Tests the toolswitch module: the Tools menu table, how a stored command becomes a switch title
 * in each family, application titles, and what switchToTool reports when a program is started,
 * activated, missing or refused. Most tests point SIGNSUITE_WINDIR at a temporary folder, so
 * instance names and settings files belong to that test alone, and unset it at the end. The
 * SwitchWithHelper fixture runs the toolhelper program and reads one word per connection from a
 * local server named in TOOLHELPER_REPORT. The last tests run two instance channels in one
 * process, and a forked listener under another user id.
 */
#include "common/toolswitch/toolswitch.h"

#include "common/platform/instance.h"
#include "common/platform/process.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>

#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace toolswitch;

TEST(ToolsMenu, SevenEntriesWithOwnEntryDisabled) {
    const QList<ToolEntry> m = toolsMenu(Program::Framix, "C:\\Tools\\Pixlet.exe");
    ASSERT_EQ(m.size(), 7);
    const char* captions[] = {"Graphics Editor",   "Message Editor",     "Multi-line Editor",
                              "Score Editor",      "Sequence/Scheduler", "Sign Maintenance",
                              "Sign Communication"};
    // The Graphics Editor's command is the path passed to toolsMenu, kept as given. The other six
    // entries are bare file names.
    const char* commands[] = {"C:\\Tools\\Pixlet.exe", "Framix.exe", "Linex.exe", "Tallo.exe",
                              "Cuedeck.exe",           "Mendo.exe",  "Trans.exe"};
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(m[i].caption, captions[i]);
        // Function keys count from 1, so entry i carries key i + 1.
        EXPECT_EQ(m[i].functionKey, i + 1);
        EXPECT_EQ(m[i].command, commands[i]);
    }
    // The index is the owner's own entry, which is the one disabled. Gatex has no entry of its
    // own, so -1 matches no entry and all seven stay enabled.
    const std::pair<Program, int> disabled[] = {{Program::Trans, 6},   {Program::Tallo, 3},
                                                {Program::Linex, 2},   {Program::Framix, 1},
                                                {Program::Cuedeck, 4}, {Program::Gatex, -1}};
    for (const auto& [owner, index] : disabled) {
        const QList<ToolEntry> entries = toolsMenu(owner, "Pixlet.exe");
        for (int i = 0; i < 7; ++i)
            EXPECT_EQ(entries[i].enabled, i != index) << int(owner) << " entry " << i;
    }
    // Only the caption differs between these programs: Gatex's has no "&", Trans's has one.
    EXPECT_EQ(toolsMenuCaption(Program::Gatex), "Tools");
    EXPECT_EQ(toolsMenuCaption(Program::Trans), "&Tools");
    EXPECT_EQ(familyOf(Program::Tallo), Family::Second);
    EXPECT_EQ(familyOf(Program::Cuedeck), Family::First);
}

TEST(ToolSwitch, TitlesOfBothFamilies) {
    struct Case {
        const char* command;
        Family family;
        const char* title;
    } cases[] = {
        {"Framix.exe", Family::First, "Framix"},
        {"C:\\Tools\\Pixlet.exe", Family::First, "C:\\Tools\\Pixlet"},
        {"C:\\My.Apps\\Pixlet.exe", Family::First, "C:\\My"},
        {"C:\\My.Apps\\Pixlet.exe", Family::Second, "C:\\My.Apps\\Pixlet"},
        {"Pixlet", Family::Second, "Pixlet"},
        {"archive.tar.exe", Family::Second, "archive.tar"},
        // Only a "." of the file name counts in the second family.
        {"~/.local/bin/pixlet", Family::Second, "~/.local/bin/pixlet"},
        {"/opt/sign.suite/bin/Pixlet.exe", Family::Second, "/opt/sign.suite/bin/Pixlet"},
        {"/home/op/.pixlet", Family::Second, "/home/op/.pixlet"},
        {"C:\\My.Apps\\Pixlet", Family::Second, "C:\\My.Apps\\Pixlet"},
        {"Pixlet.exe", Family::Second, "Pixlet"},
    };
    // The first family cuts at the first "." anywhere in the command, so "C:\My.Apps\Pixlet.exe"
    // gives "C:\My". The second family strips only an extension of the file name.
    for (const Case& c : cases)
        EXPECT_EQ(switchTitle(c.command, c.family).title, c.title) << c.command;

    // The path is 5 + 250 = 255 characters, the longest second-family title that is accepted. With
    // "x" added it is 256 and refused, while the first family does not check the length.
    const QString longPath = "/opt/" + QString(250, QLatin1Char('a'));
    EXPECT_TRUE(switchTitle(longPath, Family::Second).ok); // 255 characters fit
    const SwitchTitle refused = switchTitle(longPath + "x", Family::Second);
    EXPECT_FALSE(refused.ok);
    EXPECT_TRUE(refused.error.contains("too long"));
    EXPECT_TRUE(switchTitle(longPath + "x", Family::First).ok);
    // The title left after ".exe" is stripped is 256 characters, so the switch is refused before
    // any lookup and the caption is "Warning...".
    const SwitchOutcome out = switchToTool(longPath + "x.exe", Family::Second);
    EXPECT_EQ(out.kind, SwitchOutcome::Refused);
    EXPECT_EQ(out.caption, "Warning...");

    // The message shows the whole path, in lines short enough for a message box: after a
    // folder separator where one is near the line's end, else at the line's length.
    const QString folders =
        "/srv/" + QStringList(12, "signs-of-the-main-hall").join('/') + "/pixlet.exe";
    // The first line is the heading, and the remaining lines joined without separators rebuild the
    // path. The folders path, 5 + 12*22 + 11 + 11 = 291 characters, breaks after "/". The run of
    // 'a's has no separator near a line's end, so it breaks at line length.
    for (const QString& path : {longPath + "x.exe", folders}) {
        const QString message = switchToTool(path, Family::Second).message;
        QStringList lines = message.split('\n');
        ASSERT_GT(lines.size(), 2) << message.toStdString();
        EXPECT_TRUE(lines.takeFirst().startsWith("The program path is too long"));
        EXPECT_EQ(lines.join(QString()), path);
        for (const QString& line : lines)
            EXPECT_LE(line.size(), 64) << line.toStdString();
        if (path == folders)
            for (const QString& line : lines.mid(0, lines.size() - 1))
                EXPECT_TRUE(line.endsWith('/')) << line.toStdString();
    }
}

TEST(ToolSwitch, ApplicationTitles) {
    EXPECT_EQ(applicationTitle(Program::Trans), "TRANS");
    EXPECT_EQ(applicationTitle(Program::Tallo), "Scorix");
    EXPECT_EQ(applicationTitle(Program::Mendo), "Mendo");
    EXPECT_EQ(applicationTitle(Program::Gatex), "Gatex");
    EXPECT_EQ(applicationTitle(Program::Reelo), "Reelo");
    EXPECT_EQ(applicationTitle(Program::Framix), "Framix");
    // The second argument is an executable name, and it still gives "Cuedeck".
    EXPECT_EQ(applicationTitle(Program::Cuedeck, "CUEDECK.EXE"), "Cuedeck");
    EXPECT_EQ(titleFromExecutable("/usr/bin/pixlet"), "pixlet");
    EXPECT_TRUE(isSingleInstance(Program::Reelo));
    EXPECT_FALSE(isSingleInstance(Program::Linex));
}

class SwitchWithHelper : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_settings.isValid());
        // Instance names include the settings folder: this test sees only its own programs.
        qputenv("SIGNSUITE_WINDIR", m_settings.path().toUtf8());
        const QString reportName =
            QStringLiteral("toolhelper-report-%1").arg(QCoreApplication::applicationPid());
        // The name includes this process's pid. Removing the server first clears a socket file
        // left at that name by an earlier run.
        QLocalServer::removeServer(reportName);
        ASSERT_TRUE(m_reports.listen(reportName));
        qputenv("TOOLHELPER_REPORT", reportName.toUtf8());
    }
    void TearDown() override {
        // Every helper recorded in m_pids is stopped here. Otherwise it would keep running until
        // its own one-minute quit.
        for (qint64 pid : m_pids)
            ::kill(pid_t(pid), SIGTERM);
        qunsetenv("SIGNSUITE_WINDIR");
        qunsetenv("TOOLHELPER_REPORT");
    }
    // The next word a helper reports (waits for the helper, not for time to pass).
    QByteArray nextReport() {
        // Each report arrives on its own connection and carries one line. A connection that is
        // already pending is used without waiting. If no helper connects within 20 s, the word is
        // "timeout".
        if (!m_reports.hasPendingConnections() && !m_reports.waitForNewConnection(20000))
            return "timeout";
        QLocalSocket* s = m_reports.nextPendingConnection();
        // The loop waits until a full line is buffered or 20 s pass with no data. In the second
        // case readLine gives an empty word.
        while (!s->canReadLine() && s->waitForReadyRead(20000)) {
        }
        const QByteArray word = s->readLine().trimmed();
        delete s;
        return word;
    }

    QTemporaryDir m_settings;
    QLocalServer m_reports;
    QList<qint64> m_pids;
};

TEST_F(SwitchWithHelper, StartsThenActivatesTheRunningProgram) {
    // First use: nothing runs, so the program is started from the caller's folder, found
    // without regard to case and without ".exe".
    SwitchOutcome out = switchToTool("toolhelper.exe", Family::First, TOOLHELPER_DIR);
    // A Started outcome carries the child's pid, which TearDown uses to stop the helper.
    ASSERT_EQ(out.kind, SwitchOutcome::Started) << out.message.toStdString();
    m_pids << out.pid;
    EXPECT_FALSE(out.showsMessage());
    ASSERT_EQ(nextReport(), "ready");
    // The helper's title comes from its lower-case file name, so finding it as "TOOLHELPER" shows
    // that the lookup ignores case.
    EXPECT_TRUE(platform::isInstanceRunning("TOOLHELPER"));

    // Second use: the running program is brought forward and nothing new starts.
    out = switchToTool("TOOLHELPER.EXE", Family::Second, TOOLHELPER_DIR);
    EXPECT_EQ(out.kind, SwitchOutcome::Activated);
    EXPECT_EQ(nextReport(), "activated");

    // A second start of the program itself hands over to the first and ends.
    out = switchToTool("Toolhelper", Family::First, "/nonexistent");
    EXPECT_EQ(out.kind, SwitchOutcome::Activated);
    EXPECT_EQ(nextReport(), "activated");
    platform::StartResult direct = platform::startProgram("Toolhelper", {}, TOOLHELPER_DIR);
    ASSERT_TRUE(direct.ok());
    m_pids << direct.pid;
    // The new helper reports "handover" and the running one reports "activated". The two processes
    // report in no fixed order, so the words are sorted before they are compared.
    QList<QByteArray> words{nextReport(), nextReport()};
    std::sort(words.begin(), words.end());
    EXPECT_EQ(words, (QList<QByteArray>{"activated", "handover"}));
}

TEST(ToolSwitch, MissingProgramGivesTheStartMessages) {
    QTemporaryDir empty;
    qputenv("SIGNSUITE_WINDIR", empty.path().toUtf8());
    // The empty folder holds no match, so the start fails with code 2. The first family's caption
    // is "Warning", without the dots the second family uses.
    SwitchOutcome out = switchToTool("Nosuchtool.exe", Family::First, empty.path());
    EXPECT_EQ(out.kind, SwitchOutcome::Failed);
    EXPECT_EQ(out.code, 2);
    EXPECT_EQ(out.message, "The specified file was not found.");
    EXPECT_EQ(out.caption, "Warning");

    // The folder is missing, unlike the file-only miss above, so the code is 3.
    out = switchToTool(empty.path() + "/no/such/folder/Pixlet.exe", Family::Second);
    EXPECT_EQ(out.code, 3);
    EXPECT_EQ(out.message, "The specified path was not found.");
    EXPECT_EQ(out.caption, "Warning...");

    // "Broken" is found by "broken.exe" because the match ignores case and ".exe". It is not a
    // runnable program, so the start fails with code 11.
    QFile notExecutable(empty.filePath("Broken"));
    ASSERT_TRUE(notExecutable.open(QIODevice::WriteOnly));
    notExecutable.write("MZ not a program");
    notExecutable.close();
    out = switchToTool("broken.exe", Family::First, empty.path());
    EXPECT_EQ(out.code, 11);
    EXPECT_EQ(out.message, "The .EXE file is invalid (non-Win32 .EXE or error in .EXE image).");

    // A leading "~" is the home folder.
    const QByteArray home = qgetenv("HOME");
    // HOME is swapped so that "~/Broken" resolves to the same file in both families. It is
    // restored afterwards.
    qputenv("HOME", empty.path().toUtf8());
    EXPECT_EQ(switchToTool("~/Broken", Family::Second).code, 11);
    EXPECT_EQ(switchToTool("~/Broken", Family::First).code, 11);
    qputenv("HOME", home);
    qunsetenv("SIGNSUITE_WINDIR");
}

TEST(ToolSwitch, AnOldProgramPathStartsTheSuitesOwnProgram) {
    // "/usr/bin/pixlet" stored by an older install, whose links now carry the suite's prefix:
    // the program folder's pixlet starts. Another missing program still fails as before.
    QTemporaryDir dir;
    qputenv("SIGNSUITE_WINDIR", dir.path().toUtf8());
    const QString programs = dir.filePath("lib");
    ASSERT_TRUE(QDir().mkpath(programs));
    const QString pixlet = programs + "/pixlet";
    // A copy of /bin/true lets the start succeed and then exit at once.
    ASSERT_TRUE(QFile::copy("/bin/true", pixlet));
    // Neither stored path exists, yet both resolve to the pixlet in the programs folder.
    for (const QString& stored :
         {dir.filePath("bin/pixlet"), QStringLiteral("C:\\Tools\\Pixlet.exe")}) {
        const SwitchOutcome out = switchToTool(stored, Family::First, programs);
        EXPECT_EQ(out.kind, SwitchOutcome::Started) << stored.toStdString();
        EXPECT_EQ(out.executable, pixlet);
    }
    // No "paint" exists in the programs folder, so the missing-path code 3 stays.
    const SwitchOutcome other = switchToTool(dir.filePath("bin/paint"), Family::First, programs);
    EXPECT_EQ(other.kind, SwitchOutcome::Failed);
    EXPECT_EQ(other.code, 3);
    qunsetenv("SIGNSUITE_WINDIR");
}

TEST(ToolSwitch, GraphicsEditorPathCreatesTransIni) {
    QTemporaryDir dir;
    qputenv("SIGNSUITE_WINDIR", dir.path().toUtf8());
    QString error;
    // There is no settings file yet, so one is written with CRLF line ends, and the default is
    // returned.
    EXPECT_EQ(graphicsEditorPath(&error), "Pixlet.exe");
    EXPECT_TRUE(error.isEmpty());
    QFile f(dir.filePath("Trans.INI"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "[Main Menu]\r\nProgram Path=Pixlet.exe\r\n");
    f.close();

    // An existing file (any spelling) is only read.
    ASSERT_TRUE(QFile::remove(dir.filePath("Trans.INI")));
    // A file with this spelling that has no Program Path key still gives the default, and its
    // bytes are left unchanged.
    QFile t(dir.filePath("TRANS.INI"));
    ASSERT_TRUE(t.open(QIODevice::WriteOnly));
    t.write("[System]\r\nCom Port=COM2\r\n");
    t.close();
    EXPECT_EQ(graphicsEditorPath(), "Pixlet.exe");
    ASSERT_TRUE(t.open(QIODevice::ReadOnly));
    EXPECT_EQ(t.readAll(), "[System]\r\nCom Port=COM2\r\n");

    // A settings folder that cannot be made gives the default and says why.
    QFile plain(dir.filePath("plain"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    // "plain" is a regular file, so no folder can be made beneath it.
    qputenv("SIGNSUITE_WINDIR", dir.filePath("plain/sub").toUtf8());
    EXPECT_EQ(graphicsEditorPath(&error), "Pixlet.exe");
    EXPECT_FALSE(error.isEmpty());
    qunsetenv("SIGNSUITE_WINDIR");
}

TEST(ToolSwitch, SingleInstanceStartInProcess) {
    QTemporaryDir dir;
    qputenv("SIGNSUITE_WINDIR", dir.path().toUtf8());
    int argc = 0;
    // A QCoreApplication is created only when none exists, and only that one is deleted later.
    // Deleting nullptr does nothing.
    QCoreApplication* app =
        QCoreApplication::instance() ? nullptr : new QCoreApplication(argc, nullptr);
    platform::InstanceChannel first;
    EXPECT_EQ(singleInstanceStart(Program::Trans, first), StartDecision::Run);
    EXPECT_EQ(first.title(), "TRANS");
    int activations = 0;
    QObject::connect(&first, &platform::InstanceChannel::activationRequested,
                     [&] { ++activations; });
    platform::InstanceChannel second;
    // Titles compare without regard to case.
    EXPECT_EQ(singleInstanceStart("trans", second), StartDecision::HandOver);
    // A channel that handed over does not listen, so the first channel stays the only listener.
    EXPECT_FALSE(second.isListening());
    // The activation reaches the first channel through the event loop. Up to 100 rounds of at most
    // 100 ms each are allowed for it to arrive.
    for (int i = 0; i < 100 && activations == 0; ++i)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    EXPECT_EQ(activations, 1);
    delete app;
    qunsetenv("SIGNSUITE_WINDIR");
}

// Another local user listening at the channel's path, as a hostile listener would: it is
// handed nothing (no activation, no file path), and the program starts normally.
TEST(ToolSwitch, ChannelHeldByAnotherUserIsNotTrusted) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "listening as another user needs root";
    QTemporaryDir dir;
    qputenv("SIGNSUITE_WINDIR", dir.path().toUtf8());
    int argc = 0;
    QCoreApplication* app =
        QCoreApplication::instance() ? nullptr : new QCoreApplication(argc, nullptr);
    // This is the socket path that instances titled "Scorix" use. It must fit in sun_path for the
    // listener to bind it.
    const QByteArray path = QFile::encodeName(platform::instanceServerName("Scorix"));
    ASSERT_FALSE(path.isEmpty());
    ASSERT_LT(size_t(path.size()), sizeof(sockaddr_un::sun_path));
    // The ready pipe tells the parent that the listener is up. The received pipe carries every
    // byte any client sends to it.
    int ready[2], received[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(received), 0);
    const pid_t pid = ::fork();
    if (pid == 0) { // the listener: plain system calls only, as user nobody
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::memcpy(addr.sun_path, path.constData(), size_t(path.size()));
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        // The socket is bound while the process still has its starting ids, and listen runs only
        // after the group and user ids change. Any failure ends the child with status 1 before it
        // signals ready.
        if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
            ::setgid(65534) != 0 || ::setuid(65534) != 0 || ::listen(fd, 8) != 0)
            ::_exit(1);
        (void)!::write(ready[1], "r", 1);
        // The child never returns. It copies whatever each client sends into the pipe until
        // SIGKILL ends it.
        for (;;) {
            const int c = ::accept(fd, nullptr, nullptr);
            char buf[256];
            for (ssize_t n; (n = ::read(c, buf, sizeof buf)) > 0;)
                (void)!::write(received[1], buf, size_t(n));
            ::close(c);
        }
    }
    ::close(ready[1]);
    ::close(received[1]);
    char r = 0;
    // This blocks until the listener signals. If the child exits before writing, the read returns
    // 0 and the test stops here.
    ASSERT_EQ(::read(ready[0], &r, 1), 1);

    // All three lookups must treat the other user's listener as no instance.
    EXPECT_FALSE(platform::isInstanceRunning("Scorix"));
    EXPECT_FALSE(platform::activateRunningInstance("Scorix"));
    EXPECT_FALSE(platform::requestRunningInstance("Scorix", "open", "/home/me/GAME.SCR"));
    platform::InstanceChannel channel;
    // Tallo's title is "Scorix", so this start checks the same path, and it still runs and listens
    // for itself.
    EXPECT_EQ(singleInstanceStart(Program::Tallo, channel), StartDecision::Run);
    EXPECT_TRUE(channel.isListening());

    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    char got[64];
    // A read of 0 bytes means end of file: the listener received nothing.
    EXPECT_EQ(::read(received[0], got, sizeof got), 0) << "the other user was sent something";
    ::close(ready[0]);
    ::close(received[0]);
    delete app;
    qunsetenv("SIGNSUITE_WINDIR");
}
