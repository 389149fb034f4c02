/*
 * Builds the bytes of the three score commands and runs one command at a time as a chain of clock
 * callbacks. start opens the line or waits for it, afterOpen waits, and writeAll writes everything
 * at once. After that, progress paces the gauge for a Send, while Clear and Delete get a short
 * wait, and then finish reports. Each step schedules the next through after, which keeps a single
 * timer id and ignores callbacks once the object is gone.
 */
#include "common/link/scorecommand.h"

#include "common/link/packet.h"

namespace signlink {

QByteArray scoreSendBytes(QByteArrayView signText) {
    QByteArray out;
    out.reserve(std::min<qsizetype>(signText.size(), kScoreSendMax));
    // CR and LF are skipped before the cap is checked, so the 16383 limit counts only the
    // characters that are kept.
    for (char c : signText) {
        if (c == '\r' || c == '\n')
            continue;
        if (out.size() >= kScoreSendMax)
            break;
        out.append(c);
    }
    return out;
}

QByteArray scoreClearBytes(std::uint8_t signId) {
    // The long preamble ends in "<", which serves as the packet's start byte, since buildCommand
    // output begins at LEN.
    return longPreamble() + buildCommand(signId, SubReplay);
}

QByteArray scoreDeleteBytes(int signId) {
    // rightJustified pads but does not cut, so ID 7 becomes "07" and ID 123 keeps three digits.
    return QByteArrayLiteral("@@@@@{P,N=") + QByteArray::number(signId).rightJustified(2, '0') +
           QByteArrayLiteral(",M=ZOR}{S,DEL,*.TX2}{E}");
}

ScoreCommand::ScoreCommand(platform::Clock& clock) : m_clock(clock) {}

// Setting alive to false first makes any callback reached during the rest of destruction return at
// once; later ones find the weak pointer expired. A direct line is left open for its holder.
ScoreCommand::~ScoreCommand() {
    *m_alive = false;
    if (m_timer)
        m_clock.cancel(m_timer);
    if (m_line && m_running) {
        m_line->setConnectedHandler({});
        m_line->setErrorHandler({});
        m_line->setReceiveHandler({});
        if (!m_direct)
            m_line->close();
    }
}

// Each call overwrites m_timer, so only the latest timer can be cancelled. The id is cleared
// before fn runs so that fn may schedule the next step.
void ScoreCommand::after(int ms, std::function<void()> fn) {
    std::weak_ptr<bool> alive = m_alive;
    m_timer = m_clock.callAfter(ms, [this, alive, fn = std::move(fn)] {
        if (auto a = alive.lock(); !a || !*a)
            return;
        m_timer = 0;
        fn();
    });
}

bool ScoreCommand::start(ScoreCommandKind kind, QByteArray bytes, Transport& line, bool direct,
                         Done done) {
    // Returns false only when busy; every other outcome, failures included, reaches done later
    // through a callback.
    if (m_running)
        return false;
    m_running = true;
    m_kind = kind;
    m_bytes = std::move(bytes);
    m_written = 0;
    m_listening = false;
    m_answerSeen = false;
    m_line = &line;
    m_direct = direct;
    m_done = std::move(done);
    if (direct) {
        after(kScoreOpenWaitMs, [this] { writeAll(); });
        return true;
    }
    if (!line.open()) {
        const QString error = line.errorString();
        // The zero wait keeps done from being called inside start.
        after(0, [this, error] { finish({false, error}); });
        return true;
    }
    if (line.isOpen()) {
        afterOpen();
        return true;
    }
    // A line that connects in the background: go on when it is up.
    m_waitingConnect = true;
    std::weak_ptr<bool> alive = m_alive;
    line.setConnectedHandler([this, alive] {
        if (auto a = alive.lock(); !a || !*a || !m_waitingConnect)
            return;
        m_waitingConnect = false;
        // Here m_timer is the connect timeout; cancelling it keeps "Connect fail" from firing
        // after the line came up.
        m_clock.cancel(m_timer);
        afterOpen();
    });
    line.setErrorHandler([this, alive](const QString& text) {
        if (auto a = alive.lock(); !a || !*a || !m_running)
            return;
        // An error once the line is connected is ignored here; only a failed connect ends the
        // command.
        if (m_waitingConnect) {
            m_waitingConnect = false;
            m_clock.cancel(m_timer);
            m_line->close();
            after(0, [this, text] { finish({false, text}); });
        }
    });
    after(m_connectTimeoutMs, [this] {
        m_waitingConnect = false;
        m_line->close();
        finish({false, QStringLiteral("Connect fail")});
    });
    return true;
}

void ScoreCommand::afterOpen() {
    after(kScoreOpenWaitMs, [this] { writeAll(); });
}

void ScoreCommand::writeAll() {
    if (m_kind == ScoreCommandKind::Clear && !m_direct) {
        // Listened to from before the write: a sign may answer at once.
        m_listening = true;
        // Drops any partial packet left from an earlier listen. Only a packet that passes its
        // checks counts as an answer; bad or dropped packets are ignored.
        m_receiver.reset();
        std::weak_ptr<bool> alive = m_alive;
        m_line->setReceiveHandler([this, alive](QByteArrayView chunk) {
            if (auto a = alive.lock(); !a || !*a || !m_listening)
                return;
            m_receiver.feed(chunk, [this](Receiver::Event e, const Packet&) {
                if (e == Receiver::Event::Packet)
                    m_answerSeen = true;
            });
        });
    }
    // A failed write finishes at once, inside the current clock callback, with written still 0.
    if (!m_line->write(m_bytes)) {
        QString error = m_line->errorString();
        if (error.isEmpty())
            error = QStringLiteral("The line did not take the bytes.");
        if (!m_direct)
            m_line->close();
        finish({false, error});
        return;
    }
    m_written = m_bytes.size();
    if (m_kind == ScoreCommandKind::Send) {
        // All the bytes are already written; the gauge that follows is paced by time alone.
        progress(0);
        return;
    }
    // For a Clear the receive handler stays in place during this wait, so an answer within 100 ms
    // is noted.
    after(kScoreAfterWriteMs, [this] {
        if (!m_direct)
            m_line->close();
        finish({});
    });
}

void ScoreCommand::progress(qsizetype k) {
    const qsizetype count = m_bytes.size();
    // Five characters per 5 ms step: with 12 bytes the gauge reads 1, 42 and 84, then the line
    // closes and 500 ms later the gauge drops to 0. An empty send skips both the gauge and the
    // division.
    if (k < count) {
        if (m_gauge)
            m_gauge(int(k * 100 / count + 1));
        after(kScoreStepWaitMs, [this, k] { progress(k + 5); });
        return;
    }
    if (!m_direct)
        m_line->close();
    after(kScoreSendEndWaitMs, [this] {
        if (m_gauge)
            m_gauge(0);
        finish({});
    });
}

void ScoreCommand::finish(const ScoreCommandResult& given) {
    ScoreCommandResult r = given;
    // written always comes from the command, whatever given carried. answer is set only for a
    // successful Clear over a line the command opened itself, and stays NotAwaited otherwise.
    r.written = m_written;
    if (m_listening && r.ok)
        r.answer = m_answerSeen ? ScoreAnswer::Seen : ScoreAnswer::None;
    m_running = false;
    m_listening = false;
    if (m_line) {
        m_line->setConnectedHandler({});
        m_line->setErrorHandler({});
        m_line->setReceiveHandler({});
    }
    m_line = nullptr;
    // done is moved out and m_running is already cleared, so done may start the next command.
    Done done = std::move(m_done);
    m_done = nullptr;
    if (done)
        done(r);
}

} // namespace signlink
