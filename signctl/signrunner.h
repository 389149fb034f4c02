#pragma once
// The console's sign commands, for both links (the communication program's and the
// maintenance program's): one exit table, one console host that prints what the transfer
// engine reports, one runner that drives the engine over a link, and the commands
// themselves (send, run, get, ...), parsed and run the same way for both.
#include "common/link/transferengine.h"
#include "common/link/transport.h"
#include "common/platform/clock.h"

#include <QStringList>
#include <QTextStream>

#include <functional>
#include <memory>
#include <optional>

class QSocketNotifier;

namespace signlink {
class LinkSupervisor;
}

namespace signctl {

// The exit table of every sign command. Results 1 to 10 exit with their code's absolute
// value; the rest:
inline constexpr int kNotDoneExit = 11;  // refused, cancelled, or a question left unanswered
inline constexpr int kVerifyExit = 12;   // --verify found the sign's copy different
inline constexpr int kLinkLostExit = 14; // the line went away during the operation
inline constexpr int kUsageExit = 64;    // a wrong command line or sign ID 0 (sysexits)

// 0 for the results of success (5, 15) and for the play log ended by the operator (0); 11
// for any other operation that ended without a message, which did not happen; 14 for a lost
// line; otherwise the result code's absolute value.
int exitCodeOf(signlink::Result r, signlink::Operation op);
// The exit table for --help.
QString exitTableText();
// "signctl: TEXT" and the pointer to --help on stderr; returns kUsageExit.
int usageError(const QString& text);

// Shows what the engine reports: status texts on stdout (one line each, or one redrawn line
// with a progress bar on a terminal), message boxes on stderr, questions on the terminal.
class ConsoleHost : public signlink::TransferHost {
public:
    ConsoleHost();

    signlink::TransferEngine* engine = nullptr;
    std::function<void()> onFinished;
    std::optional<signlink::DateTimeEntry> dateTime;
    bool followLog = false;
    bool answerYes = false; // --yes: questions are answered with OK
    bool printedLogLines() const { return m_printedLog; }

    // A question of the command itself (not of the engine), asked as the engine's are.
    bool confirm(const QString& text, const QString& caption) { return askQuestion(text, caption); }

    void showStatus(const QString& text) override;
    void setGauge(int percent) override;
    void showMessage(const QString& text, const QString& caption) override;
    bool askQuestion(const QString& text, const QString& caption) override;
    std::optional<signlink::DateTimeEntry> askDateTime(signlink::DateTimeGroup) override {
        return dateTime;
    }
    void clearPlayLog() override { m_logBatch.clear(); }
    void appendPlayLogLines(const QStringList& lines) override;
    void setPlayLogState(const QString& text) override;
    void finished(signlink::Result result) override;

    // A file transfer is running: draw its progress from the engine's counters until the
    // last byte has gone; the engine's own gauge steps (the sign copying) take over then.
    void trackProgress();

private:
    void printNewLogLines();
    void closeLogSoon();
    void redraw();
    void endLine();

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
};

// While it lives, SIGINT and SIGTERM call onInterrupt on the event loop (as "Cancel" would
// be pressed) instead of ending the process.
class InterruptHandler {
public:
    explicit InterruptHandler(std::function<void()> onInterrupt);
    ~InterruptHandler();
    InterruptHandler(const InterruptHandler&) = delete;
    InterruptHandler& operator=(const InterruptHandler&) = delete;

private:
    std::unique_ptr<QSocketNotifier> m_notifier;
};

// Runs operations one after another on one engine and link. The maintenance link holds its
// port open from the first operation to the end and hears the one-byte poll's answers.
class SignRunner {
public:
    SignRunner(std::unique_ptr<signlink::Transport> link, const QString& linkText,
               const signlink::EngineSettings& settings);
    ~SignRunner();
    SignRunner(const SignRunner&) = delete;
    SignRunner& operator=(const SignRunner&) = delete;

    signlink::EngineSettings& settings() { return m_settings; }
    ConsoleHost& host() { return m_host; }
    std::uint8_t signId() const { return m_settings.signId; }
    const QString& linkText() const { return m_linkText; }
    bool maintenance() const { return m_settings.variant == signlink::Variant::Maintenance; }

    // Runs op to its end. A time-out or a link that did not open names the link on stderr.
    signlink::Result run(signlink::Operation op, const signlink::OperationArgs& args = {});
    // True once an operation could not reach the sign at all (connect fail, lost line):
    // nothing after it can succeed.
    bool linkDown() const { return m_linkDown; }
    // Maintenance link: up to four polls; TransOk as soon as the sign answers one with "@",
    // TimeOut when none is answered, ConnectFail when the port does not open.
    signlink::Result poll();

private:
    bool openHeldPort();

    platform::QtClock m_clock{platform::QtClock::Wake::OnTime};
    ConsoleHost m_host;
    signlink::TransferEngine m_engine{m_clock, m_host};
    std::unique_ptr<signlink::Transport> m_transport;
    std::unique_ptr<signlink::LinkSupervisor> m_poll;
    std::unique_ptr<InterruptHandler> m_interrupts;
    signlink::EngineSettings m_settings;
    QString m_linkText;
    signlink::Operation m_op = signlink::Operation::Replay;
    bool m_linkDown = false;
};

// Which link a command line is for: the communication program's, or the maintenance
// program's (--maintenance).
enum class LinkFamily { Communication, Maintenance };

// A sign command as the command line gives it, checked before anything touches the link.
struct SignCommand {
    QString name;      // "send", "run", "dir", ...
    QStringList files; // local files or names on the sign
    QString toDir;     // get: the folder for fetched files (absolute)
    signlink::DateTimeEntry when;
    signlink::OperationArgs one; // dim: the level
    std::optional<std::uint32_t> newBaud;
    bool follow = false;  // log --follow
    bool verify = false;  // send --verify
    bool replace = false; // send/run --replace: the sign's older copy gives way
    bool yes = false;     // --yes after the command (restore)
};

// Parses the words after the link options. Empty on success, else what is wrong.
QString parseSignCommand(LinkFamily family, QStringList args, SignCommand& cmd);
// Whether the command needs no link at all ("short"); runs it and returns its exit code.
std::optional<int> runOffLineCommand(const SignCommand& cmd);
// Runs a parsed command over runner and returns the exit status. Several files go on after
// a failed one (the first failure is the status), but not after a link that could not be
// reached.
int runSignCommand(const SignCommand& cmd, SignRunner& runner);

// "TCP 127.0.0.1:3001, sign ID 1" / "COM1 = /dev/ttyS0 at 9600, sign ID 1": the link tried.
QString serialLinkText(const QString& portName, const QString& device, int baud);

} // namespace signctl
