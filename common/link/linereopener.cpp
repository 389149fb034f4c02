/*
 * The line's lost handler calls start(), which schedules attempt() every two seconds until the
 * line is open, then calls reopened(). stop() bumps the generation, so a pending attempt does
 * nothing and a later start() runs its own chain.
 */
#include "common/link/linereopener.h"

namespace signlink {

LineReopener::LineReopener(platform::Clock& clock, Transport& line, std::function<void()> reopened)
    : m_clock(clock), m_line(line), m_reopened(std::move(reopened)) {
    std::weak_ptr<bool> alive = m_alive;
    m_line.setLostHandler([this, alive] {
        if (!alive.expired())
            start();
    });
}

LineReopener::~LineReopener() {
    // Clearing the handler keeps the line from calling into a destroyed reopener.
    m_line.setLostHandler({});
}

void LineReopener::start() {
    if (m_trying)
        return;
    m_trying = true;
    const std::uint64_t gen = ++m_gen;
    std::weak_ptr<bool> alive = m_alive;
    m_clock.callAfter(kRetryMs, [this, alive, gen] {
        if (!alive.expired())
            attempt(gen);
    });
}

void LineReopener::stop() {
    m_trying = false;
    ++m_gen;
}

void LineReopener::attempt(std::uint64_t gen) {
    if (gen != m_gen || !m_trying)
        return;
    // A line already open again counts as success without a second open().
    if (m_line.isOpen() || m_line.open()) {
        m_trying = false;
        if (m_reopened)
            m_reopened();
        return;
    }
    std::weak_ptr<bool> alive = m_alive;
    m_clock.callAfter(kRetryMs, [this, alive, gen] {
        if (!alive.expired())
            attempt(gen);
    });
}

} // namespace signlink
