/*
 * Runs console commands against a sign over one transport. parseSignCommand turns the arguments
 * into a SignCommand, and runSignCommand sends it through SignRunner as one or more engine
 * operations. SignRunner runs each operation in a local event loop that the host's finished
 * callback quits. ConsoleHost shows status, the gauge, questions and play log lines on a terminal,
 * or as plain lines when output is not a terminal. CommandRun keeps the first failing exit status,
 * and once the link is unreachable no further files are tried. In maintenance mode the port stays
 * open and a LinkSupervisor sees its bytes before the engine does.
 */
#include "signctl/signrunner.h"

#include "common/link/linksupervisor.h"
#include "common/link/verify.h"
#include "common/platform/paths.h"
#include "common/playlist/playlistrun.h"

#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

namespace signctl {

using signlink::Operation;
using signlink::OperationArgs;
using signlink::Result;

namespace {

// A poll waits at most kPollMs × (kPolls + 1) = 500 × 5 = 2500 ms for the supervisor to report the
// line on line.
constexpr int kPolls = 4;
constexpr int kPollMs = 500;

// Asked through host.confirm before restore; a refusal ends the command with kNotDoneExit.
const QString kRestoreQuestion = QStringLiteral(
    "This command restores the sign to factory defaults. All messages files stored on the "
    "sign will be deleted. Do you want to continue?");

// SIGINT and SIGTERM during an operation act as "Cancel" (or close the play log window).
int g_sigFd[2] = {-1, -1};
// The handler only writes one byte into the socket pair, so the reaction itself runs later in the
// event loop through the notifier. The write's result is ignored; if the pair was never made, the
// descriptor is -1 and the call just fails.
void onSignal(int) {
    const char b = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_sigFd[0], &b, 1);
}

// Only ConnectFail and LinkLost mark the link unreachable for the rest of a command; a time out
// does not.
bool linkUnreached(Result r) {
    return r == Result::ConnectFail || r == Result::LinkLost;
}

} // namespace

// ---- exit table ------------------------------------------------------------------------

int exitCodeOf(Result r, Operation op) {
    // Both success results give 0. None means the operation did not happen, except for the play
    // log, where the operator closing it is the normal end. LinkLost has its own status, and every
    // other result is its value made positive: a value of -3 gives 3.
    switch (r) {
    case Result::TransOk:
    case Result::ReceiveOk:
        return 0;
    case Result::None:
        return op == Operation::ShowPlayLog ? 0 : kNotDoneExit;
    case Result::LinkLost:
        return kLinkLostExit;
    default:
        return std::abs(int(r));
    }
}

QString exitTableText() {
    return QStringLiteral(
        "Exit status of every sign command: 0 for \" Trans OK \", \" Receive OK \" and a play\n"
        "log ended by the operator; else the result code's absolute value (1 time out,\n"
        "2 CRC error, 3 packet type error, 4 user break, 5 file not found, 6 the sign has the\n"
        "file, 7 disk full, 8 file open error, 9 resend over 3 times, 10 connect fail);\n"
        "11 when the operation did not happen (refused, cancelled, question unanswered);\n"
        "12 when --verify found the sign's copy different; 14 when the line went away during\n"
        "an operation; 64 for a wrong command line or sign ID 0. Several files: the first\n"
        "failure's status; a link that cannot be reached ends the command there.\n");
}

// Same output as the score commands' usage error: the prefix, the message and a pointer to --help
// on stderr, returning kUsageExit.
int usageError(const QString& text) {
    QTextStream(stderr) << "signctl: " << text << "\n(see signctl --help)\n";
    return kUsageExit;
}

// The device is named once when the port name already is the device. Otherwise both appear, as in
// "COM1 = /dev/ttyS0 at 9600".
QString serialLinkText(const QString& portName, const QString& device, int baud) {
    return portName == device ? QStringLiteral("%1 at %2").arg(device).arg(baud)
                              : QStringLiteral("%1 = %2 at %3").arg(portName, device).arg(baud);
}

// ---- console host ----------------------------------------------------------------------

ConsoleHost::ConsoleHost()
    : m_out(stdout), m_err(stderr), m_tty(::isatty(STDOUT_FILENO)),
      m_inTty(::isatty(STDIN_FILENO)) {}

// An empty text is ignored, so the last status stays shown. On a terminal the status line is
// redrawn in place. Otherwise each status that differs from the last printed one goes out once on
// its own line, so repeated statuses do not pile up.
void ConsoleHost::showStatus(const QString& text) {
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

// When output is not a terminal, the gauge is only stored and never printed.
void ConsoleHost::setGauge(int percent) {
    m_gauge = percent;
    if (m_tty)
        redraw();
}

// endLine comes first so the message does not share the status line that redraw left open.
// Messages and questions go to stderr, caption first.
void ConsoleHost::showMessage(const QString& text, const QString& caption) {
    endLine();
    m_err << caption << " " << text << "\n";
    m_err.flush();
}

// --yes answers OK without reading anything. When stdin is not a terminal, the question counts as
// refused rather than waiting. Otherwise only y, yes or ok (any case, spaces trimmed) accept; an
// empty line or end of input refuses.
bool ConsoleHost::askQuestion(const QString& text, const QString& caption) {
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

void ConsoleHost::appendPlayLogLines(const QStringList& lines) {
    m_logBatch += lines;
    printNewLogLines();
}

// When the sign reports the log unchanged and --follow was not given, the play log is asked to
// close.
void ConsoleHost::setPlayLogState(const QString& text) {
    if (text.contains(QLatin1String("Unchanged")) && !followLog)
        closeLogSoon();
}

// Clearing m_progress stops a pending trackProgress timer. The open status line is then ended and
// the runner's loop is woken through onFinished.
void ConsoleHost::finished(Result) {
    m_progress = false;
    endLine();
    if (onFinished)
        onFinished();
}

// Works only on a terminal with an engine set. Every 200 ms it re-arms itself and redraws the
// gauge from the engine's counts: 300 of 1200 bytes gives 25%. It stops when finished clears
// m_progress or when the bytes reach the file size. While the size is 0 it keeps checking without
// drawing.
void ConsoleHost::trackProgress() {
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
            // The count is widened to qint64 before multiplying by 100, so large files do not
            // overflow int.
            m_gauge = int(qint64(engine->bytesTransferred()) * 100 / size);
            redraw();
        }
        trackProgress();
    });
}

// The sign sends its whole log each time; print only what the terminal has not shown.
void ConsoleHost::printNewLogLines() {
    // The last line shown before is searched for from the end of the new batch, and printing
    // resumes after it. If shown was [a, b] and the batch is [a, b, c], only c is printed. When
    // that line is not found, the whole batch is printed.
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
    // The whole batch becomes the reference for the next call.
    m_shown = m_logBatch;
    // Without --follow, a single batch is all that is shown.
    if (!followLog)
        closeLogSoon();
}

void ConsoleHost::closeLogSoon() {
    // The zero timer defers closePlayLog to the event loop, so it runs after the current engine
    // callback has returned rather than inside it.
    QTimer::singleShot(0, [this] {
        if (engine)
            engine->closePlayLog();
    });
}

void ConsoleHost::redraw() {
    QString line = m_status;
    // The bar shows while progress is tracked, or while the gauge is strictly between 0 and 100.
    // It is 30 cells wide: 50% gives 15 '#', 15 '.' and " 50%".
    if (m_progress || (m_gauge > 0 && m_gauge < 100)) {
        const int filled = std::clamp(m_gauge, 0, 100) * 30 / 100;
        line += QStringLiteral(" [%1%2] %3%")
                    .arg(QString(filled, QLatin1Char('#')))
                    .arg(QString(30 - filled, QLatin1Char('.')))
                    .arg(m_gauge, 3);
    }
    // "\r" and ESC[K go back to column 0 and clear the rest of the line, so the status is
    // rewritten in place. The line is then marked open for endLine.
    m_out << "\r\033[K" << line;
    m_out.flush();
    m_lineOpen = true;
}

void ConsoleHost::endLine() {
    // Ends a line that redraw left open, so later output starts on a fresh line; otherwise it does
    // nothing.
    if (m_lineOpen) {
        m_out << "\n";
        m_out.flush();
        m_lineOpen = false;
    }
}

// ---- runner ----------------------------------------------------------------------------

SignRunner::SignRunner(std::unique_ptr<signlink::Transport> link, const QString& linkText,
                       const signlink::EngineSettings& settings)
    : m_transport(std::move(link)), m_settings(settings), m_linkText(linkText) {
    // Lets the host read transfer progress and close the play log through the engine.
    m_host.engine = &m_engine;
    if (maintenance()) {
        // The port is held open; its bytes go to the poll first, then to the operation.
        m_poll = std::make_unique<signlink::LinkSupervisor>(m_clock, *m_transport,
                                                            std::function<void(bool)>{});
        // Here the engine only gets the transport and the runner installs the handlers. Bytes and
        // link errors therefore reach the engine only while it runs an operation, while the poll
        // sees every byte.
        m_engine.setTransport(m_transport.get());
        m_transport->setReceiveHandler([this](QByteArrayView chunk) {
            m_poll->onReceived(chunk);
            if (m_engine.isRunning())
                m_engine.onReceived(chunk);
        });
        m_transport->setErrorHandler([this](const QString& text) {
            if (m_engine.isRunning())
                m_engine.onLinkError(text);
        });
    } else {
        // In the other family, the engine is attached to the transport directly.
        m_engine.attach(m_transport.get());
    }

    // Ctrl-C or SIGTERM closes the play log during ShowPlayLog and cancels any other operation;
    // m_op is set by run.
    m_interrupts = std::make_unique<InterruptHandler>([this] {
        if (m_op == Operation::ShowPlayLog)
            m_engine.closePlayLog();
        else
            m_engine.cancel();
    });
}

InterruptHandler::InterruptHandler(std::function<void()> onInterrupt) {
    // If socketpair fails, nothing is installed and the signals keep their default action. Slot 0
    // is written by the handler; slot 1 is watched, and its byte is read back before onInterrupt
    // runs.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_sigFd) != 0)
        return;
    m_notifier = std::make_unique<QSocketNotifier>(g_sigFd[1], QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated,
                     [onInterrupt = std::move(onInterrupt)] {
                         char b;
                         [[maybe_unused]] const ssize_t n = ::read(g_sigFd[1], &b, 1);
                         onInterrupt();
                     });
    // The handlers are installed only after the notifier exists, so each byte written has a
    // reader.
    struct sigaction sa {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
}

InterruptHandler::~InterruptHandler() {
    // Default actions are restored before the pair is closed, so a late signal does not write to a
    // closed descriptor. Each slot is reset to -1 as it closes.
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    m_notifier.reset();
    for (int& fd : g_sigFd)
        if (fd >= 0)
            ::close(std::exchange(fd, -1));
}

SignRunner::~SignRunner() {
    // Interrupts go first so no signal reaches the engine during teardown, then the poll that
    // reads the port, and last the port itself.
    m_interrupts.reset();
    m_poll.reset();
    m_transport->close();
}

bool SignRunner::openHeldPort() {
    // Opened once; a port that went away is not opened again: the command ends.
    if (m_transport->isOpen() || m_transport->lost())
        return m_transport->isOpen();
    return m_transport->open();
}

Result SignRunner::run(Operation op, const OperationArgs& args) {
    // op is stored for the interrupt handler. In maintenance mode the held port is opened before
    // the engine starts.
    m_op = op;
    if (maintenance())
        openHeldPort(); // when it does not open, the engine reports why
    m_engine.setSettings(m_settings);
    QEventLoop loop;
    bool done = false;
    // The callback captures the local loop and flag by reference, so it is cleared after the loop.
    // done covers an operation that finishes before exec is reached.
    m_host.onFinished = [&] {
        done = true;
        loop.quit();
    };
    // A start the engine refuses returns ConnectFail at once.
    if (!m_engine.start(op, args))
        return Result::ConnectFail;
    // Only transfers have a byte count to show as a gauge.
    if (op == Operation::SendFile || op == Operation::GetFile || op == Operation::Listing)
        m_host.trackProgress();
    if (!done)
        loop.exec();
    m_host.onFinished = nullptr;
    const Result r = m_engine.lastResult();
    if (r == Result::TimeOut || r == Result::ConnectFail)
        QTextStream(stderr) << "signctl: no answer over " << m_linkText << "\n";
    // m_linkDown only ever turns on. Once the link is unreached, callers skip the remaining files
    // of the same command.
    m_linkDown = m_linkDown || linkUnreached(r);
    return r;
}

Result SignRunner::poll() {
    // A port that cannot be opened is reported with the transport's error text and marks the link
    // down. Otherwise a 20 ms timer checks onLine, and the loop ends at the first on-line report
    // or after 2500 ms. TransOk means the line was seen on line, TimeOut that it was not.
    if (!openHeldPort()) {
        m_host.showMessage(m_transport->errorString(), signlink::kErrorCaption);
        m_linkDown = true;
        return Result::ConnectFail;
    }
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (m_poll->onLine())
            loop.quit();
    });
    check.start(20);
    QTimer::singleShot(kPollMs * (kPolls + 1), &loop, &QEventLoop::quit);
    m_poll->start();
    loop.exec();
    m_poll->stop();
    return m_poll->onLine() ? Result::TransOk : Result::TimeOut;
}

// ---- commands --------------------------------------------------------------------------

namespace {

// "11-4-2002" / "9:5:0": three numbers; false when the text is not of that form.
bool threeNumbers(const QString& text, QChar sep, int* a, int* b, int* c) {
    // Split on sep, the text must give exactly three parts, each a valid integer: "11-4-2002"
    // gives 11, 4 and 2002. The outputs are written before the check, even when a part fails.
    const QStringList p = text.split(sep);
    bool ok1 = false, ok2 = false, ok3 = false;
    if (p.size() != 3)
        return false;
    *a = p[0].toInt(&ok1);
    *b = p[1].toInt(&ok2);
    *c = p[2].toInt(&ok3);
    return ok1 && ok2 && ok3;
}

// The name a local file has on the sign: its 8.3 name in upper case.
QString signNameOf(const QString& path) {
    const QFileInfo fi(path);
    // platform::shortName gives the file's 8.3 name within its own folder, and upper case matches
    // how the sign names files.
    return platform::shortName(fi.absolutePath(), fi.fileName()).toUpper();
}

// "signctl short PATH...": the short path each file has on the sign's side of the suite.
int printShortPaths(const QStringList& paths) {
    QTextStream out(stdout);
    int code = 0;
    for (const QString& p : paths) {
        const QString real = platform::resolvePath(QFileInfo(p).absoluteFilePath());
        // A missing path prints an error and sets the file-not-found status, but the remaining
        // paths are still printed.
        if (!QFileInfo::exists(real)) {
            QTextStream(stderr) << "signctl: no such file: " << p << "\n";
            code = std::abs(int(Result::FileNotFound));
            continue;
        }
        out << platform::shortPath(real).toUpper() << "\n";
    }
    return code;
}

// Fetches a file just sent back from the sign and compares it byte for byte: 0 when equal,
// else the fetch's exit code or kVerifyExit with the first differing offset on stderr.
int verifySent(SignRunner& runner, const QString& path, const QString& signName) {
    platform::ensureWorkFolder();
    // The fetched copy goes into a fresh folder under the work folder, which is removed when tmp
    // goes out of scope. The sign's copy is then found in it by the sign name.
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
        QTextStream(stderr) << "signctl: verify of " << signName
                            << ": the file could not be fetched back\n";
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

// Prints the listing fetched into folder, every line.
void printListing(const QString& folder) {
    QFile f(platform::resolvePath(signlink::kListingFileName, folder));
    // Latin-1 keeps each byte as one character, and carriage returns are dropped so each line
    // prints once on the terminal.
    if (f.open(QIODevice::ReadOnly))
        QTextStream(stdout) << QString::fromLatin1(f.readAll()).remove(QLatin1Char('\r'));
}

// One command's run over a runner: the first failure is the exit status.
class CommandRun {
public:
    CommandRun(const SignCommand& cmd, SignRunner& runner) : m_cmd(cmd), m_runner(runner) {}

    int exitCode() const { return m_exit; }
    // Only the first non-zero status sticks; later ones are dropped, so the exit status names the
    // first failure.
    void noteExit(int code) {
        if (m_exit == 0)
            m_exit = code;
    }
    // Returns r unchanged, so callers can test the result while it is being noted.
    Result note(Result r, Operation op) {
        noteExit(exitCodeOf(r, op));
        return r;
    }
    Result run(Operation op, const OperationArgs& args = {}) {
        return note(m_runner.run(op, args), op);
    }

    // Sends one file under signName. With --replace, a file the sign already holds is
    // deleted there and sent again. The files the sign kept are remembered.
    Result send(const QString& file, const QString& signName) {
        OperationArgs a;
        a.text = file;
        a.remoteName = signName;
        Result r = m_runner.run(Operation::SendFile, a);
        // When the delete fails, its result stands for the send's. A second SameFile after
        // resending is remembered as kept, just like a first one without --replace.
        if (r == Result::SameFile && m_cmd.replace) {
            QTextStream(stdout) << "Replacing " << signName << " on the sign\n";
            const Result deleted = m_runner.run(Operation::Delete, {.text = signName});
            r = deleted == Result::TransOk ? m_runner.run(Operation::SendFile, a) : deleted;
        }
        if (r == Result::SameFile)
            m_kept << signName;
        return note(r, Operation::SendFile);
    }
    // A file that does not exist is still sent, so its result is " File Not Found!!! ";
    // the console names it.
    void sendLocal(const QString& given) {
        const QString path = QFileInfo(given).absoluteFilePath();
        const bool exists = QFileInfo(path).isFile();
        if (!exists)
            QTextStream(stderr) << "signctl: no such file: " << path << "\n";
        const QString signName = exists ? signNameOf(path) : QString();
        // Verification runs only after TransOk and with --verify. Its failure counts only if
        // nothing has failed before.
        if (send(path, signName) == Result::TransOk && m_cmd.verify)
            noteExit(verifySent(m_runner, path, signName));
    }
    const QStringList& kept() const { return m_kept; }

private:
    // Held by reference, so the SignCommand must outlive this run.
    const SignCommand& m_cmd;
    SignRunner& m_runner;
    int m_exit = 0;
    QStringList m_kept;
};

int runPlayListCommand(const SignCommand& cmd, SignRunner& runner, CommandRun& c) {
    // The play list's own name on the sign. Its send result is kept apart as runResult for the
    // closing message.
    const QString runName = playlist::signPlayListNameFor(cmd.files[0]);
    Result runResult = Result::None;
    playlist::PlayListRunHooks hooks;
    // Each file the play list names is sent under its sign file name. An empty local path means it
    // was not found locally; the sign path is then sent so that the failure is reported.
    hooks.send = [&](const QString& signPath, const QString& local) {
        if (local.isEmpty())
            QTextStream(stderr) << "signctl: no such file: " << signPath << "\n";
        const Result r =
            c.send(local.isEmpty() ? signPath : local, signlink::fileNameOfPath(signPath));
        if (signPath == runName)
            runResult = r;
    };
    // A warning raises status 1 unless a failure is already noted.
    hooks.warn = [&](const QString& text) {
        QTextStream(stderr) << signlink::kWarningCaption << " " << text << "\n";
        c.noteExit(1);
    };
    // When the sign cannot be reached, nothing after it can succeed.
    hooks.stop = [&runner] {
        return runner.linkDown();
    };
    QString workError;
    // workError is only printed for RunFileError.
    platform::ensureWorkFolder(&workError);
    switch (playlist::runPlayList(QFileInfo(cmd.files[0]).absoluteFilePath(),
                                  platform::workFolder(), hooks)) {
    case playlist::PlayListRunStatus::Done:
    case playlist::PlayListRunStatus::NotPlayList:
        break;
    case playlist::PlayListRunStatus::Stopped:
        QTextStream(stderr) << "signctl: stopped: the sign cannot be reached; " << runName
                            << " was not sent\n";
        break;
    case playlist::PlayListRunStatus::RunFileError:
        QTextStream(stderr) << "Warning....  RUN.SEQ or RUN.SCH File open error !!! " << workError
                            << "\n";
        return std::abs(int(Result::FileOpenError));
    case playlist::PlayListRunStatus::PlayListMissing:
        QTextStream(stderr) << "Warning....  Sequence or Schedule File open error !!! \n";
        return std::abs(int(Result::FileNotFound));
    case playlist::PlayListRunStatus::NameClash: // told through the hooks; nothing was sent
        return kNotDoneExit;
    }
    // Older copies the sign kept may play instead of the new ones: say which (exit 6 stays).
    QStringList kept = c.kept();
    // The play list file itself is left out of the kept list.
    kept.removeAll(runName);
    if (!kept.isEmpty())
        QTextStream(stderr) << "signctl: the sign kept its older copy of "
                            << kept.join(QStringLiteral(", "))
                            << " (not replaced; run --replace sends them anew)\n";
    // The closing line appears only when the play list file itself was accepted.
    if (runResult == Result::TransOk)
        QTextStream(stdout) << "The sign accepted " << runName << " and plays it\n";
    return c.exitCode();
}

} // namespace

QString parseSignCommand(LinkFamily family, QStringList args, SignCommand& cmd) {
    if (args.isEmpty())
        return QStringLiteral("no command");
    // The first argument names the command; the rest are its values and flags.
    cmd.name = args.takeFirst();
    const QString& name = cmd.name;
    const bool maint = family == LinkFamily::Maintenance;
    // Defaults: get writes into the current folder, and date and time use the current local time
    // when no value is given.
    cmd.toDir = QDir::currentPath();
    const QDateTime now = QDateTime::currentDateTime();
    cmd.when = {now.date().month(), now.date().day(),    now.date().year(),
                now.time().hour(),  now.time().minute(), now.time().second()};
    // flag removes every copy of a flag and reports whether there was any, so flags may stand
    // anywhere among the arguments.
    const auto flag = [&args](const char* f) {
        return args.removeAll(QString::fromLatin1(f)) > 0;
    };

    // Commands that take no arguments; the set depends on the link family.
    static const QStringList bareLink = {QStringLiteral("dir"), QStringLiteral("replay"),
                                         QStringLiteral("restart"), QStringLiteral("formats")};
    static const QStringList bareMaint = {QStringLiteral("poll"),       QStringLiteral("comtest"),
                                          QStringLiteral("restart"),    QStringLiteral("restore"),
                                          QStringLiteral("disconnect"), QStringLiteral("dir")};
    // --yes is removed before the no-argument check, so "restore --yes" passes.
    if (maint && name == QLatin1String("restore"))
        cmd.yes = flag("--yes");
    if ((maint ? bareMaint : bareLink).contains(name)) {
        if (!args.isEmpty())
            return QStringLiteral("%1 takes no arguments").arg(name);
    } else if (name == QLatin1String("get")) {
        // Each --to takes the next argument as the folder, and the last one wins; every other
        // argument is a file name.
        for (qsizetype i = 0; i < args.size(); ++i) {
            if (args[i] != QLatin1String("--to"))
                cmd.files << args[i];
            else if (i + 1 < args.size())
                cmd.toDir = args[++i];
            else
                return QStringLiteral("--to needs a folder");
        }
        if (cmd.files.isEmpty())
            return QStringLiteral("get needs a file name");
        // The folder must exist, and it is made absolute so it stays valid for the whole run.
        if (!QFileInfo(cmd.toDir).isDir())
            return QStringLiteral("no such folder: %1").arg(cmd.toDir);
        cmd.toDir = QFileInfo(cmd.toDir).absoluteFilePath();
    } else if (name == QLatin1String("send")) {
        // --verify and --replace are taken only outside maintenance; a maintenance send keeps them
        // among its file names.
        if (!maint) {
            cmd.verify = flag("--verify");
            cmd.replace = flag("--replace");
        }
        cmd.files = args;
        if (cmd.files.isEmpty())
            return QStringLiteral("send needs a file name");
    } else if (name == QLatin1String("delete")) {
        cmd.files = args;
        // A maintenance delete takes exactly one name.
        if (cmd.files.isEmpty() || (maint && cmd.files.size() != 1))
            return maint ? QStringLiteral("delete needs one sign file name")
                         : QStringLiteral("delete needs a file name");
    } else if (name == QLatin1String("date") || name == QLatin1String("time")) {
        if (args.size() > 1)
            return QStringLiteral("%1 takes at most one value").arg(name);
        // A value replaces only the date fields or only the time fields: "9:5:0" sets 9, 5 and 0
        // if isValidTime accepts it. A bad value gets an error naming the expected form.
        if (!args.isEmpty()) {
            signlink::DateTimeEntry& w = cmd.when;
            const bool date = name == QLatin1String("date");
            const bool ok =
                date ? threeNumbers(args[0], QLatin1Char('-'), &w.month, &w.day, &w.year) &&
                           signlink::isValidDate(w.month, w.day, w.year)
                     : threeNumbers(args[0], QLatin1Char(':'), &w.hour, &w.minute, &w.second) &&
                           signlink::isValidTime(w.hour, w.minute, w.second);
            if (!ok)
                return QStringLiteral("not a %1: %2 (expected %3)")
                    .arg(name, args[0],
                         date ? QStringLiteral("M-D-YYYY") : QStringLiteral("H:M:S"));
        }
    } else if (maint) {
        return QStringLiteral("unknown maintenance command: %1").arg(name);
    } else if (name == QLatin1String("short")) {
        if (args.isEmpty())
            return QStringLiteral("short needs a path");
        cmd.files = args;
    } else if (name == QLatin1String("run")) {
        cmd.replace = flag("--replace");
        // run needs exactly one file whose play list name is not empty.
        if (args.size() != 1 || playlist::signPlayListNameFor(args[0]).isEmpty())
            return QStringLiteral("run needs one sequence (.SEQ) or schedule (.SCH)");
        cmd.files = args;
    } else if (name == QLatin1String("play")) {
        if (args.size() != 1)
            return QStringLiteral("play needs one file");
        cmd.files = args;
    } else if (name == QLatin1String("dim")) {
        static const QStringList levels = {QStringLiteral("auto"), QStringLiteral("low"),
                                           QStringLiteral("high")};
        // The position in levels becomes the dimming level, ignoring case: auto 0, low 1, high 2.
        const qsizetype level = args.size() == 1 ? levels.indexOf(args[0].toLower()) : -1;
        if (level < 0)
            return QStringLiteral("dim needs auto, low or high");
        cmd.one.dimLevel = std::uint8_t(level);
    } else if (name == QLatin1String("baud")) {
        bool ok = args.size() == 1;
        const uint rate = ok ? args[0].toUInt(&ok) : 0;
        // A rate that does not parse, or is not one of the five listed, is refused; newBaud is set
        // only for a valid rate.
        if (!ok || !QList<uint>{9600, 19200, 28800, 38400, 57600}.contains(rate))
            return QStringLiteral("baud needs 9600, 19200, 28800, 38400 or 57600");
        cmd.newBaud = rate;
    } else if (name == QLatin1String("log")) {
        // log accepts either nothing or exactly --follow.
        cmd.follow = args == QStringList{QStringLiteral("--follow")};
        if (!args.isEmpty() && !cmd.follow)
            return QStringLiteral("log takes only --follow");
    } else {
        return QStringLiteral("unknown command: %1").arg(name);
    }
    // An empty string means the command line was accepted.
    return QString();
}

std::optional<int> runOffLineCommand(const SignCommand& cmd) {
    // Only short runs without a sign; nullopt tells the caller to go on and use the link.
    if (cmd.name == QLatin1String("short"))
        return printShortPaths(cmd.files);
    return std::nullopt;
}

int runSignCommand(const SignCommand& cmd, SignRunner& runner) {
    // Sign ID 0 is refused before anything is sent.
    if (runner.signId() == 0) {
        QTextStream(stderr) << signlink::kWarningCaption
                            << " Sign ID can't equal 0,Please change it\n";
        return kUsageExit;
    }
    ConsoleHost& host = runner.host();
    host.dateTime = cmd.when;
    host.followLog = cmd.follow;
    // --yes only turns answerYes on; it never clears it.
    if (cmd.yes)
        host.answerYes = true;
    // A new baud rate goes into the runner's settings, which run hands to the engine.
    if (cmd.newBaud)
        runner.settings().baudRate = *cmd.newBaud;

    const QString& name = cmd.name;
    CommandRun c(cmd, runner);
    if (name == QLatin1String("poll")) {
        // The state is printed unless the port could not open, which poll has already shown. The
        // result maps like any Replay result: TransOk gives 0.
        const Result r = runner.poll();
        if (r != Result::ConnectFail)
            QTextStream(stdout) << signlink::LinkSupervisor::stateText(r == Result::TransOk)
                                << "\n";
        return exitCodeOf(r, Operation::Replay);
    }
    // restore asks first; a refusal sends nothing and exits with kNotDoneExit.
    if (name == QLatin1String("restore") &&
        !host.confirm(kRestoreQuestion, signlink::kWarningCaption))
        return kNotDoneExit;

    if (name == QLatin1String("send")) {
        QStringList existing;
        // Only files that exist are checked for clashing sign names. Missing ones are still sent
        // so their failure is reported, and the loop stops once the link is down.
        for (const QString& f : cmd.files)
            if (QFileInfo(f).isFile())
                existing << QFileInfo(f).absoluteFilePath();
        // Two files the sign would know by one name: neither is sent.
        if (const auto clashes = platform::signNameClashes(existing); !clashes.isEmpty()) {
            QTextStream(stderr) << signlink::kWarningCaption << " "
                                << platform::signNameClashMessage(clashes.first()) << "\n";
            return kNotDoneExit;
        }
        for (const QString& f : cmd.files) {
            c.sendLocal(f);
            if (runner.linkDown())
                break;
        }
    } else if (name == QLatin1String("run")) {
        return runPlayListCommand(cmd, runner, c);
    } else if (name == QLatin1String("play")) {
        const QString path = QFileInfo(cmd.files[0]).absoluteFilePath();
        const bool exists = QFileInfo(path).isFile();
        if (!exists)
            QTextStream(stderr) << "signctl: no such file: " << path << "\n";
        OperationArgs a;
        a.text = path;
        a.remoteName = exists ? signNameOf(path) : QString();
        // Like the main window's InsertPlay: the play follows whatever the send gave; a file
        // the sign already holds is still played.
        const Result sent = runner.run(Operation::SendFile, a);
        // SameFile is not counted as a failure here, and the play still goes ahead.
        if (sent != Result::SameFile)
            c.note(sent, Operation::SendFile);
        // The play is skipped once the link is down.
        if (!runner.linkDown())
            c.run(Operation::InsertPlay, a);
    } else if (name == QLatin1String("get")) {
        for (const QString& n : cmd.files) {
            // Names are upper-cased to match the sign's names, and each file is fetched into
            // toDir.
            c.run(Operation::GetFile, {.text = n.toUpper(), .targetFolder = cmd.toDir});
            if (runner.linkDown())
                break;
        }
    } else if (name == QLatin1String("delete")) {
        for (const QString& n : cmd.files) {
            c.run(Operation::Delete, {.text = n.toUpper()});
            if (runner.linkDown())
                break;
        }
    } else if (name == QLatin1String("dir")) {
        // The listing is fetched into a temporary folder that is removed on return; it is printed
        // only on ReceiveOk.
        QTemporaryDir tmp;
        if (!tmp.isValid()) {
            QTextStream(stderr) << "signctl: cannot create a temporary folder\n";
            return 1;
        }
        if (c.run(Operation::Listing, {.targetFolder = tmp.path()}) == Result::ReceiveOk)
            printListing(tmp.path());
    } else {
        // Each remaining command is one operation with cmd.one as its arguments; comtest runs as a
        // Replay.
        static const QHash<QString, Operation> simple = {
            {QStringLiteral("replay"), Operation::Replay},
            {QStringLiteral("comtest"), Operation::Replay},
            {QStringLiteral("restart"), Operation::Restart},
            {QStringLiteral("restore"), Operation::Restore},
            {QStringLiteral("disconnect"), Operation::Disconnect},
            {QStringLiteral("date"), Operation::SetDate},
            {QStringLiteral("time"), Operation::SetTime},
            {QStringLiteral("formats"), Operation::SetFormats},
            {QStringLiteral("dim"), Operation::SetDimming},
            {QStringLiteral("baud"), Operation::SetBaudRate},
            {QStringLiteral("log"), Operation::ShowPlayLog},
        };
        const Operation op = simple.value(name);
        c.run(op, cmd.one);
        // After a log read with no failure, a note says when nothing new was printed.
        if (op == Operation::ShowPlayLog && c.exitCode() == 0 && !host.printedLogLines())
            QTextStream(stderr) << "signctl: no new lines in the play log since the last read\n";
    }
    return c.exitCode();
}

} // namespace signctl
