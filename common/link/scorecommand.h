#pragma once
// The score editor's three sign commands, shared with the console: Send writes a score's
// sign text to the line in one piece, Clear makes the sign start its playing again (one
// replay packet; an answer arriving within the wait after it is noted, none is waited
// for), Delete has the sign drop its ".TX2" files. Each opens the line, waits, writes,
// waits and closes it again on the injected clock.
#include "common/link/heldlinequeue.h"
#include "common/link/packet.h"
#include "common/link/transport.h"
#include "common/platform/clock.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

namespace signlink {

enum class ScoreCommandKind { Send, Clear, Delete };

inline constexpr int kScoreSendMax = 16383; // characters a send carries

// The bytes of a send: the sign text without any CR or LF, cut to 16383 characters.
QByteArray scoreSendBytes(QByteArrayView signText);
// The long preamble and the type 4 replay packet (sub-command 0) for signId.
QByteArray scoreClearBytes(std::uint8_t signId);
// "@@@@@{P,N=%02d,M=ZOR}{S,DEL,*.TX2}{E}".
QByteArray scoreDeleteBytes(int signId);

// The request by which the score editor hands its bytes to the communication program
// holding a modem line (its instance channel); the answers are in heldlinequeue.h.
inline const QByteArray kHeldLineRequest = QByteArrayLiteral("line");

// The waits of the commands, in milliseconds.
inline constexpr int kScoreOpenWaitMs = 100;    // after opening the line
inline constexpr int kScoreStepWaitMs = 5;      // per five characters of a send's progress
inline constexpr int kScoreSendEndWaitMs = 500; // after a send closed the line
inline constexpr int kScoreAfterWriteMs = 100;  // Clear and Delete, before closing

// Whether the sign answered a Clear's packet within the wait after it (only a Clear over a
// line of one's own is listened to).
enum class ScoreAnswer { NotAwaited, Seen, None };

struct ScoreCommandResult {
    bool ok = true;
    QString error;         // the line's own message when it did not open or take the bytes
    qsizetype written = 0; // bytes the line took
    ScoreAnswer answer = ScoreAnswer::NotAwaited;
};

// Runs one command at a time. The line is opened before and closed after the writes,
// unless it is held by someone else (direct mode): then it is only written to.
class ScoreCommand {
public:
    using Done = std::function<void(const ScoreCommandResult&)>;
    using Gauge = std::function<void(int percent)>;

    explicit ScoreCommand(platform::Clock& clock);
    ~ScoreCommand();

    // The progress gauge of a send (k * 100 / count + 1 in steps of five characters, 0 at
    // the end).
    void setGaugeHandler(Gauge gauge) { m_gauge = std::move(gauge); }
    // A line that connects in the background (TCP) gets this long to come up.
    void setConnectTimeoutMs(int ms) { m_connectTimeoutMs = ms; }

    // Starts kind with bytes on line (which must outlive the command); done is called once,
    // from a clock callback. False when a command is already running.
    bool start(ScoreCommandKind kind, QByteArray bytes, Transport& line, bool direct, Done done);
    bool running() const { return m_running; }

private:
    void afterOpen();
    void writeAll();
    void progress(qsizetype k);
    void finish(const ScoreCommandResult& r);
    void after(int ms, std::function<void()> fn);

    platform::Clock& m_clock;
    Gauge m_gauge;
    Done m_done;
    Transport* m_line = nullptr;
    ScoreCommandKind m_kind = ScoreCommandKind::Send;
    QByteArray m_bytes;
    qsizetype m_written = 0;
    Receiver m_receiver;
    bool m_listening = false;
    bool m_answerSeen = false;
    bool m_direct = false;
    bool m_running = false;
    bool m_waitingConnect = false;
    int m_connectTimeoutMs = 5000;
    platform::TimerId m_timer = 0;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace signlink
