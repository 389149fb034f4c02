/*
 * Each poll() reports the current flag, writes "F", counts that poll as missed and reschedules
 * itself 500 ms later. onReceived() clears the count when a chunk starts with '@'. stop() bumps
 * the generation so a pending poll does nothing.
 */
#include "common/link/linksupervisor.h"

namespace signlink {

namespace {
constexpr int kPollMs = 500;
constexpr int kMaxMissed = 3;
} // namespace

LinkSupervisor::LinkSupervisor(platform::Clock& clock, Transport& port,
                               std::function<void(bool)> onState)
    : m_clock(clock), m_port(port), m_onState(std::move(onState)) {}

LinkSupervisor::~LinkSupervisor() = default;

void LinkSupervisor::start() {
    if (m_running)
        return;
    m_running = true;
    const std::uint64_t gen = ++m_gen;
    std::weak_ptr<bool> alive = m_alive;
    m_clock.callAfter(kPollMs, [this, gen, alive] {
        if (!alive.expired())
            poll(gen);
    });
}

void LinkSupervisor::stop() {
    m_running = false;
    ++m_gen;
}

void LinkSupervisor::poll(std::uint64_t gen) {
    if (gen != m_gen || !m_running)
        return;
    // The flag is reported before this poll is counted, so the host hears of a drop one poll
    // later.
    if (m_onState)
        m_onState(m_onLine);
    m_port.write("F");
    // With no answers, the polls at 500, 1000 and 1500 ms bring the count to 3 and the poll at
    // 2000 ms to 4, which drops the flag; the host is told at 2500 ms.
    if (++m_missed > kMaxMissed)
        m_onLine = false;
    std::weak_ptr<bool> alive = m_alive;
    m_clock.callAfter(kPollMs, [this, gen, alive] {
        if (!alive.expired())
            poll(gen);
    });
}

void LinkSupervisor::onReceived(QByteArrayView chunk) {
    if (chunk.isEmpty())
        return;
    if (chunk.front() == '@') {
        m_onLine = true;
        m_missed = 0;
    } else {
        // A chunk starting with any other byte drops the flag at once but leaves the missed count
        // as it was.
        m_onLine = false;
    }
}

} // namespace signlink
