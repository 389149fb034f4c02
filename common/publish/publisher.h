#pragma once
// Publishing to a group of signs: the same operations on every sign of a group, each sign
// over a link of its own with its own transfer engine, address and ID. Over TCP/IP the signs
// are served side by side (signs behind one IP address one after another), at most a given
// number of links at once; over the serial line (modem included) one after another. Every
// link keeps the bytes, pauses and time-outs of a single operation.
#include "common/link/transferengine.h"
#include "common/publish/group.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace publish {

// One operation of a group command, done on every sign.
struct Step {
    signlink::Operation op = signlink::Operation::SendFile;
    QString localFile; // SendFile: the file read
    QString signName;  // SendFile: its name on the sign
};

struct GroupJob {
    QString group;
    QString command; // what the record calls it: "send", "run", "date", "time", "dim"
    QList<Step> steps;
    bool verify = false;  // each sent file is fetched back and compared
    bool replace = false; // a file the sign already holds is deleted there and sent again
    std::optional<signlink::DateTimeEntry> dateTime; // date and time commands
    std::optional<std::uint8_t> dimLevel;            // dimming
    // Files the signs send (a listing, a fetched file) go to receiveFolder/N, N the sign's
    // row in the table; empty: the work folder.
    QString receiveFolder;
    // A TCP sign not connected after this many milliseconds is given up as "Cancel" gives
    // up connecting (0: the engine's eleven cycles).
    int connectLimitMs = 0;
    // A sign's first failure ends what it has still to do.
    bool stopAtFailure = false;
    // The sign names of the files the job sends, in order.
    QStringList files() const;
};

// Send steps by the rules of Send File: each file under its short upper-case name; with
// skipPlayLists, sequences and schedules are left out (they go only with Run).
QList<Step> sendFileSteps(const QStringList& localFiles, bool skipPlayLists);
// A short upper-case name whose extension makes it a play list (".SEQ", ".SCH").
bool isPlayListSignName(const QString& shortName);

// The media check asked once per file before anything goes to a sign: a file that is no
// media file is refused in Normal DIR mode (ask shows the message, question false) and in
// Debug mode sent only when ask, a question, returns true. Returns the steps kept.
QList<Step> mediaChecked(const QList<Step>& steps, bool debugDirMode,
                         const std::function<bool(const QString& text, bool question)>& ask);

enum class SignState { Waiting, Running, Done, Failed, NotBegun };

// What a group command did on one sign.
struct SignOutcome {
    SignTarget sign;
    SignState state = SignState::Waiting;
    signlink::Result result = signlink::Result::None; // the first failure, else success
    QString resultText;       // " Trans OK ", "Connect fail", "Time Out Error!!!", ... or why
    QString status;           // the engine's work label while it runs
    int percent = 0;          // of the sign's whole job
    QStringList took;         // sign names of the files it took
    qint64 bytes = 0;         // their bytes
    double seconds = 0;       // from its first operation to the end of its last
    QStringList linkMessages; // what the link said (a socket's error), never a box of its own
    QStringList playLog;      // ShowPlayLog: the lines of the sign's first answer
};

// The Part's text of a result, as a row shows it.
QString resultText(signlink::Result result);
// "18 of 20 signs took the files; 2 failed: Lobby 2 (Connect fail), Hall 3 (Time Out
// Error!!!)"; signs not begun are named; after a cancel, a line per sign names what it took.
QString summaryText(const GroupJob& job, const std::vector<SignOutcome>& outcomes, bool cancelled);

class GroupPublisher {
public:
    struct Links {
        // A TCP link to a sign (not yet open; the engine opens and closes it).
        std::function<std::unique_ptr<signlink::Transport>(const QString& host, quint16 port)>
            makeTcp;
        // RS232 kind: the one serial link, the caller's (a held modem line stays open).
        signlink::Transport* serial = nullptr;
        // A held line that another program may write to as well: each operation on it first
        // takes its turn with claimLine(ready), starts when ready() is called, and gives the
        // turn back with releaseLine() when it has ended. Empty: no turns.
        std::function<void(std::function<void()> ready)> claimLine;
        std::function<void()> releaseLine;
    };

    GroupPublisher(platform::Clock& clock, Links links);
    ~GroupPublisher();
    GroupPublisher(const GroupPublisher&) = delete;
    GroupPublisher& operator=(const GroupPublisher&) = delete;

    // Engine settings of every link; each sign's ID replaces signId.
    void setEngineSettings(const signlink::EngineSettings& base) { m_base = base; }
    // At most this many TCP links at once (1 to 50).
    void setMaxLinks(int links) { m_maxLinks = std::clamp(links, 1, 50); }
    // Where fetched copies are compared (verify); a folder of its own per sign inside it.
    void setWorkFolder(const QString& folder) { m_workFolder = folder; }

    // Starts the job on the signs. False when one runs or there is nothing to do.
    bool start(const GroupJob& job, const QList<SignTarget>& signs);
    // Runs again what the failed and not begun signs did not take. False when none.
    bool retryFailed();
    // Ends every running link as "Cancel" does; signs not yet begun are not begun.
    void cancel();
    bool isRunning() const { return m_running; }
    bool cancelled() const { return m_cancelled; }
    const GroupJob& job() const { return m_job; }
    const std::vector<SignOutcome>& outcomes() const { return m_outcomes; }
    // The indexes of the signs the last start or retry served.
    const QList<int>& served() const { return m_served; }
    // The serial port could not be opened: its message; the whole group ended.
    const QString& fatalError() const { return m_fatal; }
    // Links open now.
    int activeLinks() const { return m_activeLinks; }

    // A sign's row changed (status, progress, state); a sign ended; the whole job ended.
    std::function<void(int index)> onSignChanged;
    std::function<void(int index)> onSignFinished;
    std::function<void()> onFinished;

private:
    class SignRun;
    struct Lane {
        QList<int> signs;
        int next = 0;
        bool started = false;
        bool done = false;
    };
    void begin(const QList<int>& signs);
    void startLanes();
    void laneNext(int lane);
    void signEnded(int index);
    void portFailed(const QString& message);
    void changed(int index);
    void finishAll();

    platform::Clock& m_clock;
    Links m_links;
    signlink::EngineSettings m_base;
    int m_maxLinks = 16;
    QString m_workFolder;
    GroupJob m_job;
    std::vector<SignOutcome> m_outcomes;
    std::vector<std::unique_ptr<SignRun>> m_runs;
    std::vector<Lane> m_lanes;
    std::vector<int> m_laneOf;
    QList<int> m_served;
    int m_activeLinks = 0;
    bool m_running = false;
    bool m_cancelled = false;
    QString m_fatal;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace publish
