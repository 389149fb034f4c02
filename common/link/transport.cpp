/*
 * Implements the in-memory link ends. pair() ties two ends by plain pointers, and write() records
 * each chunk, then hands it to the peer either at once or from a 0 ms clock callback. The
 * destructor detaches the peer and marks itself dead.
 */
#include "common/link/transport.h"

namespace signlink {

MemoryTransport::~MemoryTransport() {
    *m_alive = false;
    if (m_peer)
        m_peer->m_peer = nullptr;
}

bool MemoryTransport::open() {
    ++m_openCount;
    if (!m_failOpen.isEmpty()) {
        setErrorString(m_failOpen);
        return false;
    }
    // A background end stays closed until completeConnect(); any earlier loss is cleared either
    // way.
    m_open = !m_background;
    clearLost();
    return true;
}

bool MemoryTransport::write(QByteArrayView bytes) {
    if (!m_open)
        return false;
    m_writes.emplace_back(bytes.toByteArray());
    // With no peer, or a closed peer that must be open, the write still counts as done and stays
    // recorded.
    if (!m_peer || (m_peerMustBeOpen && !m_peer->m_open))
        return true;
    if (!m_clock) {
        m_peer->deliver(bytes);
        return true;
    }
    MemoryTransport* peer = m_peer;
    // The weak flag drops a queued delivery whose peer was destroyed before the callback ran.
    std::weak_ptr<bool> peerAlive = peer->m_alive;
    m_clock->callAfter(0, [peer, peerAlive, data = bytes.toByteArray()] {
        if (auto alive = peerAlive.lock(); alive && *alive)
            peer->deliver(data);
    });
    return true;
}

QByteArray MemoryTransport::written() const {
    QByteArray all;
    for (const QByteArray& w : m_writes)
        all += w;
    return all;
}

std::pair<std::unique_ptr<MemoryTransport>, std::unique_ptr<MemoryTransport>>
MemoryTransport::pair() {
    auto a = std::make_unique<MemoryTransport>();
    auto b = std::make_unique<MemoryTransport>();
    a->m_peer = b.get();
    b->m_peer = a.get();
    return {std::move(a), std::move(b)};
}

} // namespace signlink
