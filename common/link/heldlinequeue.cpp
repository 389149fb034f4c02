/*
 * Bytes handed over enter m_out and are paced out one per millisecond, or enter m_waiting while an
 * operation has claimed the line. release() appends the waiting bytes behind whatever is still
 * going out. claim() defers its callback until m_out has drained, and paceNext() fires it when the
 * queue empties or the line is gone.
 */
#include "common/link/heldlinequeue.h"

#include <utility>

namespace signlink {

HeldLineQueue::HeldLineQueue(platform::Clock& clock) : m_clock(clock) {}

HeldLineQueue::~HeldLineQueue() = default;

void HeldLineQueue::setLine(Transport* line) {
    m_line = line;
    if (!line) {
        // Dropping the line clears both queues; a running pacing chain then finds m_out empty and
        // calls any stored whenFree.
        m_out.clear();
        m_waiting.clear();
    }
}

QByteArray HeldLineQueue::handOver(const QByteArray& bytes) {
    if (!m_line || !m_line->isOpen())
        return kHeldLineNone;
    if (m_claimed) {
        m_waiting += bytes;
        return kHeldLineQueued;
    }
    m_out += bytes;
    startPacing();
    return kHeldLineTaken;
}

void HeldLineQueue::claim(std::function<void()> whenFree) {
    m_claimed = true;
    if (!draining()) {
        if (whenFree)
            whenFree();
        return;
    }
    m_whenFree = std::move(whenFree);
}

void HeldLineQueue::release() {
    m_claimed = false;
    m_out += std::exchange(m_waiting, {});
    startPacing();
}

void HeldLineQueue::startPacing() {
    // m_pacing keeps a second chain from starting while one runs, which would double the byte
    // rate.
    if (m_pacing || m_out.isEmpty())
        return;
    m_pacing = true;
    paceNext();
}

void HeldLineQueue::paceNext() {
    if (m_out.isEmpty() || !m_line || !m_line->isOpen()) {
        // A line that went away takes nothing more: what was handed over is dropped.
        m_out.clear();
        m_pacing = false;
        // The callback is taken out before it is called, so it runs at most once.
        if (auto ready = std::exchange(m_whenFree, nullptr))
            ready();
        return;
    }
    m_line->write(m_out.left(1));
    m_out.remove(0, 1);
    std::weak_ptr<bool> alive = m_alive;
    m_clock.callAfter(1, [this, alive] {
        if (!alive.expired())
            paceNext();
    });
}

} // namespace signlink
