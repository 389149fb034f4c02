#pragma once
// Bytes that another program hands to a held line (the score editor's direct port mode,
// while the communication program holds a modem line) go out one byte per millisecond, and
// never in the middle of an operation of the holder: handed over while an operation runs
// on the line, they wait for its end; an operation starts only after the bytes handed over
// before it have gone out.
#include "common/link/transport.h"
#include "common/platform/clock.h"

#include <QByteArray>

#include <functional>
#include <memory>

namespace signlink {

// The holder's replies to a hand-over (the request is kHeldLineRequest).
inline const QByteArray kHeldLineTaken = QByteArrayLiteral("ok");      // going out now
inline const QByteArray kHeldLineQueued = QByteArrayLiteral("queued"); // waits for a transfer
inline const QByteArray kHeldLineNone = QByteArrayLiteral("noline");   // no line is held

class HeldLineQueue {
public:
    explicit HeldLineQueue(platform::Clock& clock);
    ~HeldLineQueue();
    HeldLineQueue(const HeldLineQueue&) = delete;
    HeldLineQueue& operator=(const HeldLineQueue&) = delete;

    // The held line (not owned); nullptr when none is held: what waits is dropped.
    void setLine(Transport* line);
    // Takes bytes handed over and answers with one of the replies above.
    QByteArray handOver(const QByteArray& bytes);
    // An operation of the holder takes the line: bytes handed over from now on wait.
    // whenFree is called (at once, or when they have gone) once the bytes handed over before
    // have gone out: the operation starts then.
    void claim(std::function<void()> whenFree = {});
    // True while bytes handed over before the claim are still going out: the operation
    // starts when this turns false.
    bool draining() const { return !m_out.isEmpty(); }
    // The operation has ended: the bytes that waited go out.
    void release();
    bool claimed() const { return m_claimed; }
    // Bytes not yet written (going out and waiting).
    qsizetype pending() const { return m_out.size() + m_waiting.size(); }

private:
    void startPacing();
    void paceNext();

    platform::Clock& m_clock;
    Transport* m_line = nullptr;
    QByteArray m_out;     // going out now, one byte per millisecond
    QByteArray m_waiting; // handed over during an operation
    std::function<void()> m_whenFree;
    bool m_claimed = false;
    bool m_pacing = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace signlink
