// The console's sign operations: the transfer engine of the communication program driven by
// a console host on real time, over TCP or a serial line from the options or TRANS.INI.
#include "common/link/serialtransport.h"
#include "common/link/tcptransport.h"
#include "common/link/transferengine.h"
#include "common/link/verify.h"
#include "common/platform/clock.h"
#include "common/platform/paths.h"
#include "common/playlist/playlistrun.h"
#include "common/settings/transini.h"
#include "signctl/linkoptions.h"
#include "signctl/subcommands.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

namespace signctl {

namespace {

using signlink::Operation;
using signlink::OperationArgs;
using signlink::Result;

// Apart from the result codes 1 to 10 (EX_USAGE of sysexits).
constexpr int kUsageExit = 64;
// The operation did not happen: refused (a file that is no media file), cancelled, or a
// question that nobody could answer.
constexpr int kNotDoneExit = 11;
// The file sent differs from what the sign gives back.
constexpr int kVerifyExit = 12;

// 0 for the results of success (5, 15) and for the play log ended by the operator (0);
// 11 for any other operation that ended without a message, which did not happen; otherwise
// the result code's absolute value.
int exitCodeOf(Result r, Operation op) {
    switch (r) {
    case Result::TransOk:
    case Result::ReceiveOk:
        return 0;
    case Result::None:
        return op == Operation::ShowPlayLog ? 0 : kNotDoneExit;
    default:
        return std::abs(int(r));
    }
}

// Shows what the engine reports: status texts on stdout (one line each, or one redrawn line
// with a progress bar on a terminal), message boxes on stderr, questions on the terminal.
class ConsoleHost : public signlink::TransferHost {
public:
    ConsoleHost()
        : m_out(stdout), m_err(stderr), m_tty(::isatty(STDOUT_FILENO)),
          m_inTty(::isatty(STDIN_FILENO)) {}

    signlink::TransferEngine* engine = nullptr;
    std::function<void()> onFinished;
    std::optional<signlink::DateTimeEntry> dateTime;
    bool followLog = false;
    bool answerYes = false; // --yes: questions are answered with OK
    bool printedLogLines() const { return m_printedLog; }

    void showStatus(const QString& text) override {
        if (text.isEmpty())
            return;
        m_status = text;
        if (m_tty) {
            redraw();
        } else if (text != m_lastPrinted) {
            m_out << text << "\n";
            m_out.flush();
            m_lastPrinted = text;
        }
    }
    void setGauge(int percent) override {
        m_gauge = percent;
        if (m_tty)
            redraw();
    }
    void showMessage(const QString& text, const QString& caption) override {
        endLine();
        m_err << caption << " " << text << "\n";
        m_err.flush();
    }
    bool askQuestion(const QString& text, const QString& caption) override {
        endLine();
        m_err << caption << " " << text << "\n";
        if (answerYes) {
            m_err << "(answered OK: --yes)\n";
            return true;
        }
        if (!m_inTty) {
            m_err << "signctl: not done: this question needs an answer and standard input is "
                     "not a terminal (--yes answers it with OK)\n";
            m_err.flush();
            return false;
        }
        m_err << "OK? [y/N] ";
        m_err.flush();
        QTextStream in(stdin);
        const QString answer = in.readLine().trimmed().toLower();
        return answer == QLatin1String("y") || answer == QLatin1String("yes") ||
               answer == QLatin1String("ok");
    }
    std::optional<signlink::DateTimeEntry> askDateTime(signlink::DateTimeGroup) override {
        return dateTime;
    }
    void clearPlayLog() override { m_logBatch.clear(); }
    void appendPlayLogLines(const QStringList& lines) override {
        m_logBatch += lines;
        printNewLogLines();
    }
    void setPlayLogState(const QString& text) override {
        if (text.contains(QLatin1String("Unchanged")) && !followLog)
            closeLogSoon();
    }
    void finished(Result result) override {
        m_progress = false;
        endLine();
        m_result = result;
        if (onFinished)
            onFinished();
    }

    // A file transfer is running: draw its progress from the engine's counters until the
    // last byte has gone; the engine's own gauge steps (the sign copying) take over then.
    void trackProgress() {
        if (!m_tty || !engine)
            return;
        m_progress = true;
        QTimer::singleShot(200, [this] {
            if (!m_progress)
                return;
            const std::uint32_t size = engine->fileSize();
            if (size && engine->bytesTransferred() >= size)
                return;
            if (size) {
                m_gauge = int(qint64(engine->bytesTransferred()) * 100 / size);
                redraw();
            }
            trackProgress();
        });
    }

private:
    // The sign sends its whole log each time; print only what the terminal has not shown.
    void printNewLogLines() {
        qsizetype from = 0;
        if (!m_shown.isEmpty()) {
            const qsizetype at = m_logBatch.lastIndexOf(m_shown.last());
            from = at >= 0 ? at + 1 : 0;
        }
        endLine();
        for (qsizetype i = from; i < m_logBatch.size(); ++i) {
            m_out << m_logBatch[i] << "\n";
            m_printedLog = true;
        }
        m_out.flush();
        m_shown = m_logBatch;
        if (!followLog)
            closeLogSoon();
    }
    void closeLogSoon() {
        QTimer::singleShot(0, [this] {
            if (engine)
                engine->closePlayLog();
        });
    }
    void redraw() {
        QString line = m_status;
        if (m_progress || (m_gauge > 0 && m_gauge < 100)) {
            const int filled = std::clamp(m_gauge, 0, 100) * 30 / 100;
            line += QStringLiteral(" [%1%2] %3%")
                        .arg(QString(filled, QLatin1Char('#')))
                        .arg(QString(30 - filled, QLatin1Char('.')))
                        .arg(m_gauge, 3);
        }
        m_out << "\r\033[K" << line;
        m_out.flush();
        m_lineOpen = true;
    }
    void endLine() {
        if (m_lineOpen) {
            m_out << "\n";
            m_out.flush();
            m_lineOpen = false;
        }
    }

    QTextStream m_out;
    QTextStream m_err;
    const bool m_tty;
    const bool m_inTty;
    bool m_lineOpen = false;
    bool m_progress = false;
    QString m_status;
    QString m_lastPrinted;
    int m_gauge = 0;
    QStringList m_logBatch;
    QStringList m_shown;
    bool m_printedLog = false;
    Result m_result = Result::None;
};

// SIGINT and SIGTERM during an operation act as "Cancel" (or close the play log window).
int g_sigFd[2] = {-1, -1};
void onSignal(int) {
    const char b = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_sigFd[0], &b, 1);
}

// Runs operations one after another on one engine and link.
class Runner {
public:
    Runner(const LinkOptions& opt, const settings::TransSettings& s) {
        m_host.engine = &m_engine;
        signlink::EngineSettings es;
        es.signId = std::uint8_t(opt.signId >= 0 ? opt.signId : s.signId);
        es.debugDirMode = s.dirMode == 1;
        es.baudRate = std::uint32_t(s.baudRate);
        es.dateFormat = s.dateFormat;
        es.timeFormat = s.timeFormat;
        m_settings = es;
        const bool tcp = !opt.tcpHost.isEmpty() || (opt.serial.isEmpty() && s.commKind == 1);
        if (tcp) {
            auto t = std::make_unique<signlink::TcpTransport>();
            if (!opt.tcpHost.isEmpty())
                t->setAddress(opt.tcpHost, opt.tcpPort);
            else
                t->setAddress(s.ipAddress, quint16(s.tcpPort));
            m_linkText = QStringLiteral("TCP %1:%2, sign ID %3")
                             .arg(t->host())
                             .arg(t->port())
                             .arg(es.signId);
            m_transport = std::move(t);
        } else {
            auto t = std::make_unique<signlink::SerialTransport>();
            t->setPortName(opt.serial.isEmpty() ? s.comPort : opt.serial);
            t->setBaudRate(opt.baud > 0 ? opt.baud : s.baudRate);
            m_linkText = t->portName() == t->deviceName()
                             ? QStringLiteral("%1 at %2").arg(t->deviceName()).arg(t->baudRate())
                             : QStringLiteral("%1 = %2 at %3")
                                   .arg(t->portName(), t->deviceName())
                                   .arg(t->baudRate());
            m_linkText += QStringLiteral(", sign ID %1").arg(es.signId);
            m_transport = std::move(t);
        }
        m_engine.attach(m_transport.get());

        if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_sigFd) == 0) {
            m_sigNotifier = std::make_unique<QSocketNotifier>(g_sigFd[1], QSocketNotifier::Read);
            QObject::connect(m_sigNotifier.get(), &QSocketNotifier::activated, [this] {
                char b;
                [[maybe_unused]] const ssize_t n = ::read(g_sigFd[1], &b, 1);
                if (m_op == Operation::ShowPlayLog)
                    m_engine.closePlayLog();
                else
                    m_engine.cancel();
            });
            struct sigaction sa {};
            sa.sa_handler = onSignal;
            sigemptyset(&sa.sa_mask);
            sigaction(SIGINT, &sa, nullptr);
            sigaction(SIGTERM, &sa, nullptr);
        }
    }
    ~Runner() {
        std::signal(SIGINT, SIG_DFL);
        std::signal(SIGTERM, SIG_DFL);
        m_sigNotifier.reset();
        for (int& fd : g_sigFd)
            if (fd >= 0)
                ::close(std::exchange(fd, -1));
    }

    signlink::EngineSettings& settings() { return m_settings; }
    ConsoleHost& host() { return m_host; }
    std::uint8_t signId() const { return m_settings.signId; }
    const QString& linkText() const { return m_linkText; }

    Result run(Operation op, const OperationArgs& args = {}) {
        m_op = op;
        m_engine.setSettings(m_settings);
        QEventLoop loop;
        bool done = false;
        m_host.onFinished = [&] {
            done = true;
            loop.quit();
        };
        if (!m_engine.start(op, args))
            return Result::ConnectFail;
        if (op == Operation::SendFile || op == Operation::GetFile || op == Operation::Listing)
            m_host.trackProgress();
        if (!done)
            loop.exec();
        m_host.onFinished = nullptr;
        const Result r = m_engine.lastResult();
        if (r == Result::TimeOut || r == Result::ConnectFail)
            QTextStream(stderr) << "signctl: no answer over " << m_linkText << "\n";
        return r;
    }

private:
    platform::QtClock m_clock{platform::QtClock::Wake::OnTime};
    ConsoleHost m_host;
    signlink::TransferEngine m_engine{m_clock, m_host};
    std::unique_ptr<signlink::Transport> m_transport;
    std::unique_ptr<QSocketNotifier> m_sigNotifier;
    signlink::EngineSettings m_settings;
    QString m_linkText;
    Operation m_op = Operation::Replay;
};

int usageError(const QString& text) {
    QTextStream(stderr) << "signctl: " << text << "\n(see signctl --help)\n";
    return kUsageExit;
}

// The name a local file has on the sign: its 8.3 name in upper case.
QString signNameOf(const QString& path) {
    const QFileInfo fi(path);
    return platform::shortName(fi.absolutePath(), fi.fileName()).toUpper();
}

// "signctl short PATH...": the short path each file has on the sign's side of the suite.
int printShortPaths(const QStringList& paths) {
    QTextStream out(stdout);
    QTextStream err(stderr);
    int code = 0;
    for (const QString& p : paths) {
        const QString real = platform::resolvePath(QFileInfo(p).absoluteFilePath());
        if (!QFileInfo::exists(real)) {
            err << "signctl: no such file: " << p << "\n";
            code = std::abs(int(Result::FileNotFound));
            continue;
        }
        out << platform::shortPath(real).toUpper() << "\n";
    }
    return code;
}

// Fetches a file just sent back from the sign and compares it byte for byte: 0 when equal,
// else the fetch's exit code or kVerifyExit with the first differing offset on stderr.
int verifySent(Runner& runner, const QString& path, const QString& signName) {
    platform::ensureWorkFolder();
    QTemporaryDir tmp(platform::workFolder() + QStringLiteral("/verify-XXXXXX"));
    if (!tmp.isValid()) {
        QTextStream(stderr) << "signctl: cannot create a temporary folder to verify\n";
        return 1;
    }
    OperationArgs a;
    a.text = signName;
    a.targetFolder = tmp.path();
    const Result got = runner.run(Operation::GetFile, a);
    if (got != Result::ReceiveOk) {
        QTextStream(stderr) << "signctl: verify of " << signName << ": the file could not be "
                            << "fetched back\n";
        return exitCodeOf(got, Operation::GetFile);
    }
    const signlink::VerifyOutcome v =
        signlink::compareWithSignCopy(path, platform::resolvePath(signName, tmp.path()));
    if (v.same) {
        QTextStream(stdout) << "Verified " << signName << " (" << v.localSize << " bytes)\n";
        return 0;
    }
    QTextStream(stderr) << "signctl: " << signlink::verifyFailureText(signName, v) << "\n";
    return kVerifyExit;
}

// "11-4-2002" / "9:5:0": three numbers; false when the text is not of that form.
bool threeNumbers(const QString& text, QChar sep, int* a, int* b, int* c) {
    const QStringList p = text.split(sep);
    bool ok1 = false, ok2 = false, ok3 = false;
    if (p.size() != 3)
        return false;
    *a = p[0].toInt(&ok1);
    *b = p[1].toInt(&ok2);
    *c = p[2].toInt(&ok3);
    return ok1 && ok2 && ok3;
}

} // namespace

QString linkUsage() {
    return QStringLiteral(
        "Sign operations: signctl [--tcp HOST[:PORT] | --serial COMn|DEVICE] [--baud N]\n"
        "                         [--id N] [--yes] COMMAND ...\n"
        "  dir                    list the sign's files (the listing DIR.TMP)\n"
        "  send [--verify] FILE...  send files to the sign under their 8.3 names\n"
        "                         (--verify: fetch each back and compare byte for byte)\n"
        "  run FILE.SEQ|FILE.SCH  send a sequence or schedule with every file it names, as\n"
        "                         RUN.SEQ or RUN.SCH; the sign then plays it\n"
        "  short PATH...          print each file's short (8.3) path, as the sign knows it\n"
        "  get NAME... [--to DIR] fetch files from the sign (into DIR, default: here)\n"
        "  delete NAME...         delete files on the sign\n"
        "  play FILE              send a file, then make the sign play it at once\n"
        "  replay                 the sign starts its playing again\n"
        "  restart                reboot the sign\n"
        "  date [M-D-YYYY]        set the sign's date (default: today)\n"
        "  time [H:M:S]           set the sign's time (default: now)\n"
        "  formats                send the date and time format codes of TRANS.INI\n"
        "  dim auto|low|high      set the sign's dimming\n"
        "  baud RATE              set the sign's speed (9600, 19200, 28800, 38400, 57600);\n"
        "                         use --baud RATE for the operations after it\n"
        "  log [--follow]         print the sign's play log (--follow: keep polling until\n"
        "                         interrupted)\n"
        "  Without --tcp or --serial the link, speed and sign ID come from TRANS.INI as the\n"
        "  Sign Communication program uses them; PORT defaults to 3001.\n"
        "  Status texts go to stdout (a progress bar on a terminal), messages to stderr.\n"
        "  A question of the sign link (sending a file that is no media file in Debug mode)\n"
        "  is asked on the terminal; --yes (before the command) answers it with OK, and\n"
        "  without a terminal or --yes it is refused.\n"
        "  Exit status: 0 for \" Trans OK \", \" Receive OK \" and a play log ended by the\n"
        "  operator; else the result code's absolute value (1 time out, 2 CRC error,\n"
        "  3 packet type error, 4 user break, 5 file not found, 6 the sign has the file,\n"
        "  7 disk full, 8 file open error, 9 resend over 3 times, 10 connect fail);\n"
        "  11 when the operation did not happen (refused, cancelled, question unanswered);\n"
        "  12 when --verify found the sign's copy different; 64 for a wrong command line or\n"
        "  sign ID 0. Several files: the first failure's status.\n");
}

int runLinkCommand(const QStringList& argsIn) {
    QStringList args = argsIn;
    LinkOptions opt;
    if (const QString error = takeLinkOptions(args, opt); !error.isEmpty())
        return usageError(error);
    if (args.isEmpty())
        return usageError(QStringLiteral("no command"));
    const QString cmd = args.takeFirst();

    // Check the command line before anything touches the link.
    OperationArgs one;
    QString toDir = QDir::currentPath();
    signlink::DateTimeEntry when;
    std::optional<std::uint32_t> newBaud;
    bool follow = false;
    bool verify = false;
    QStringList names;
    if (cmd == QLatin1String("get")) {
        for (qsizetype i = 0; i < args.size(); ++i) {
            if (args[i] == QLatin1String("--to")) {
                if (i + 1 >= args.size())
                    return usageError(QStringLiteral("--to needs a folder"));
                toDir = args[++i];
            } else {
                names << args[i];
            }
        }
        if (names.isEmpty())
            return usageError(QStringLiteral("get needs a file name"));
        if (!QFileInfo(toDir).isDir())
            return usageError(QStringLiteral("no such folder: %1").arg(toDir));
        toDir = QFileInfo(toDir).absoluteFilePath();
    } else if (cmd == QLatin1String("send")) {
        verify = args.removeAll(QStringLiteral("--verify")) > 0;
        names = args;
        if (names.isEmpty())
            return usageError(QStringLiteral("send needs a file name"));
    } else if (cmd == QLatin1String("delete")) {
        names = args;
        if (names.isEmpty())
            return usageError(QStringLiteral("delete needs a file name"));
    } else if (cmd == QLatin1String("short")) {
        if (args.isEmpty())
            return usageError(QStringLiteral("short needs a path"));
        return printShortPaths(args);
    } else if (cmd == QLatin1String("run")) {
        if (args.size() != 1 || playlist::signPlayListNameFor(args[0]).isEmpty())
            return usageError(QStringLiteral("run needs one sequence (.SEQ) or schedule (.SCH)"));
        names = args;
    } else if (cmd == QLatin1String("play")) {
        if (args.size() != 1)
            return usageError(QStringLiteral("play needs one file"));
        names = args;
    } else if (cmd == QLatin1String("date") || cmd == QLatin1String("time")) {
        if (args.size() > 1)
            return usageError(QStringLiteral("%1 takes at most one value").arg(cmd));
        const QDateTime now = QDateTime::currentDateTime();
        when = {now.date().month(), now.date().day(),    now.date().year(),
                now.time().hour(),  now.time().minute(), now.time().second()};
        if (!args.isEmpty()) {
            const bool date = cmd == QLatin1String("date");
            const bool ok = date ? threeNumbers(args[0], QLatin1Char('-'), &when.month, &when.day,
                                                &when.year) &&
                                       signlink::isValidDate(when.month, when.day, when.year)
                                 : threeNumbers(args[0], QLatin1Char(':'), &when.hour, &when.minute,
                                                &when.second) &&
                                       signlink::isValidTime(when.hour, when.minute, when.second);
            if (!ok)
                return usageError(
                    QStringLiteral("not a %1: %2 (expected %3)")
                        .arg(cmd, args[0],
                             date ? QStringLiteral("M-D-YYYY") : QStringLiteral("H:M:S")));
        }
    } else if (cmd == QLatin1String("dim")) {
        static const QStringList levels = {QStringLiteral("auto"), QStringLiteral("low"),
                                           QStringLiteral("high")};
        const qsizetype level = args.size() == 1 ? levels.indexOf(args[0].toLower()) : -1;
        if (level < 0)
            return usageError(QStringLiteral("dim needs auto, low or high"));
        one.dimLevel = std::uint8_t(level);
    } else if (cmd == QLatin1String("baud")) {
        bool ok = args.size() == 1;
        const uint rate = ok ? args[0].toUInt(&ok) : 0;
        if (!ok || !QList<uint>{9600, 19200, 28800, 38400, 57600}.contains(rate))
            return usageError(QStringLiteral("baud needs 9600, 19200, 28800, 38400 or 57600"));
        newBaud = rate;
    } else if (cmd == QLatin1String("log")) {
        follow = args == QStringList{QStringLiteral("--follow")};
        if (!args.isEmpty() && !follow)
            return usageError(QStringLiteral("log takes only --follow"));
    } else if (cmd == QLatin1String("dir") || cmd == QLatin1String("replay") ||
               cmd == QLatin1String("restart") || cmd == QLatin1String("formats")) {
        if (!args.isEmpty())
            return usageError(QStringLiteral("%1 takes no arguments").arg(cmd));
    } else {
        return usageError(QStringLiteral("unknown command: %1").arg(cmd));
    }

    settings::TransIni ini;
    settings::TransSettings s = ini.load(platform::programFolder(), false);
    const settings::FormatCodes codes = ini.formatCodes();
    s.dateFormat = codes.date;
    s.timeFormat = codes.time;
    Runner runner(opt, s);
    if (runner.signId() == 0) {
        QTextStream(stderr) << "Warning.... Sign ID can't equal 0,Please change it\n";
        return kUsageExit;
    }
    runner.host().dateTime = when;
    runner.host().followLog = follow;
    runner.host().answerYes = opt.yes;
    if (newBaud)
        runner.settings().baudRate = *newBaud;

    // A multi-file action goes on after a failed file; the first failure is the exit status.
    int exitCode = 0;
    const auto noteExit = [&exitCode](int code) {
        if (exitCode == 0)
            exitCode = code;
    };
    const auto note = [&noteExit](Result r, Operation op) {
        noteExit(exitCodeOf(r, op));
        return r;
    };
    const auto sendOne = [&](const QString& file, const QString& signName) {
        OperationArgs a;
        a.text = file;
        a.remoteName = signName;
        return note(runner.run(Operation::SendFile, a), Operation::SendFile);
    };
    if (cmd == QLatin1String("send")) {
        for (const QString& f : names) {
            const QString path = QFileInfo(f).absoluteFilePath();
            const bool exists = QFileInfo(f).isFile();
            if (!exists)
                QTextStream(stderr) << "signctl: no such file: " << path << "\n";
            const QString signName = exists ? signNameOf(path) : QString();
            if (sendOne(path, signName) == Result::TransOk && verify)
                noteExit(verifySent(runner, path, signName));
        }
    } else if (cmd == QLatin1String("run")) {
        playlist::PlayListRunHooks hooks;
        hooks.send = [&](const QString& signPath, const QString& local) {
            if (local.isEmpty())
                QTextStream(stderr) << "signctl: no such file: " << signPath << "\n";
            sendOne(local.isEmpty() ? signPath : local, signlink::fileNameOfPath(signPath));
        };
        hooks.warn = [&](const QString& text) {
            QTextStream(stderr) << "Warning.... " << text << "\n";
            noteExit(1);
        };
        QString workError;
        platform::ensureWorkFolder(&workError);
        switch (playlist::runPlayList(QFileInfo(names[0]).absoluteFilePath(),
                                      platform::workFolder(), hooks)) {
        case playlist::PlayListRunStatus::Done:
        case playlist::PlayListRunStatus::NotPlayList:
            break;
        case playlist::PlayListRunStatus::RunFileError:
            QTextStream(stderr) << "Warning....  RUN.SEQ or RUN.SCH File open error !!! "
                                << workError << "\n";
            return std::abs(int(Result::FileOpenError));
        case playlist::PlayListRunStatus::PlayListMissing:
            QTextStream(stderr) << "Warning....  Sequence or Schedule File open error !!! \n";
            return std::abs(int(Result::FileNotFound));
        case playlist::PlayListRunStatus::NameClash: // told through the hooks
            return kNotDoneExit;
        }
    } else if (cmd == QLatin1String("play")) {
        const QString path = QFileInfo(names[0]).absoluteFilePath();
        const bool exists = QFileInfo(path).isFile();
        if (!exists)
            QTextStream(stderr) << "signctl: no such file: " << path << "\n";
        OperationArgs a;
        a.text = path;
        a.remoteName = exists ? signNameOf(path) : QString();
        // Like the main window's InsertPlay: the play follows whatever the send gave; a file
        // the sign already holds is still played.
        const Result sent = runner.run(Operation::SendFile, a);
        if (sent != Result::SameFile)
            note(sent, Operation::SendFile);
        note(runner.run(Operation::InsertPlay, a), Operation::InsertPlay);
    } else if (cmd == QLatin1String("get")) {
        for (const QString& n : names) {
            OperationArgs a;
            a.text = n.toUpper();
            a.targetFolder = toDir;
            note(runner.run(Operation::GetFile, a), Operation::GetFile);
        }
    } else if (cmd == QLatin1String("delete")) {
        for (const QString& n : names) {
            OperationArgs a;
            a.text = n.toUpper();
            note(runner.run(Operation::Delete, a), Operation::Delete);
        }
    } else if (cmd == QLatin1String("dir")) {
        QTemporaryDir tmp;
        if (!tmp.isValid()) {
            QTextStream(stderr) << "signctl: cannot create a temporary folder\n";
            return 1;
        }
        OperationArgs a;
        a.targetFolder = tmp.path();
        if (note(runner.run(Operation::Listing, a), Operation::Listing) == Result::ReceiveOk) {
            QFile f(platform::resolvePath(QStringLiteral("DIR.TMP"), tmp.path()));
            if (f.open(QIODevice::ReadOnly)) {
                QTextStream out(stdout);
                out << QString::fromLatin1(f.readAll()).remove(QLatin1Char('\r'));
            }
        }
    } else {
        static const QHash<QString, Operation> simple = {
            {QStringLiteral("replay"), Operation::Replay},
            {QStringLiteral("restart"), Operation::Restart},
            {QStringLiteral("date"), Operation::SetDate},
            {QStringLiteral("time"), Operation::SetTime},
            {QStringLiteral("formats"), Operation::SetFormats},
            {QStringLiteral("dim"), Operation::SetDimming},
            {QStringLiteral("baud"), Operation::SetBaudRate},
            {QStringLiteral("log"), Operation::ShowPlayLog},
        };
        const Operation op = simple.value(cmd);
        note(runner.run(op, one), op);
        if (op == Operation::ShowPlayLog && exitCode == 0 && !runner.host().printedLogLines())
            QTextStream(stderr) << "signctl: no new lines in the play log since the last read\n";
    }
    return exitCode;
}

} // namespace signctl
