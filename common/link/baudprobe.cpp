/*
 * Finds the sign's speed by stepping through kBaudRates. probe() reopens the port at one rate and
 * sends the presence packet. tick() counts twenty 100 ms ticks, two seconds, before moving to the
 * next rate. onReceived() ends the search as soon as the answer mark shows up. m_gen is bumped at
 * each new rate and at the end, which voids callbacks left from an earlier rate, and the shared
 * alive flag voids them once the probe is destroyed.
 */
#include "common/link/baudprobe.h"

#include "common/link/packet.h"

namespace signlink {

namespace {
constexpr int kProbeTickMs = 100;
constexpr int kTicksPerRate = 20;
constexpr int kOpenPauseMs = 30;
const QByteArray kAnswerMark = QByteArrayLiteral("@@@@@<");
} // namespace

BaudProbe::BaudProbe(platform::Clock& clock, Transport& port,
                     std::function<void(std::int32_t)> setRate, BaudProbeHost& host)
    : m_clock(clock), m_port(port), m_setRate(std::move(setRate)), m_host(host) {}

BaudProbe::~BaudProbe() {
    ++m_gen;
}

bool BaudProbe::start(std::uint8_t signId) {
    if (signId == 0 || m_running)
        return false;
    m_signId = signId;
    // The port may outlive the probe: the handler checks.
    std::weak_ptr<bool> alive = m_alive;
    // The handler stays installed after the probe ends; onReceived() drops chunks unless m_running
    // is set.
    m_port.setReceiveHandler([this, alive](QByteArrayView chunk) {
        if (!alive.expired())
            onReceived(chunk);
    });
    m_host.setMessages(QString(), QString());
    m_started = true;
    m_finished = false;
    m_running = true;
    m_ticks = 0;
    // Probing always begins at the first rate of the list.
    m_index = 0;
    probe();
    return true;
}

void BaudProbe::probe() {
    const std::int32_t rate = currentRate();
    m_host.setMessages(QStringLiteral(" Test Baud Rate : %1 bps").arg(rate), QString());
    // The port is closed before the rate is set, so the new speed takes effect at the open() that
    // follows.
    m_port.close();
    m_tail.clear();
    if (m_setRate)
        m_setRate(rate);
    // A port that does not open writes nothing; its two seconds pass and the next rate follows.
    m_port.open();
    const std::uint64_t gen = ++m_gen;
    std::weak_ptr<bool> alive = m_alive;
    // The packet goes out 30 ms after the open. It checks the generation, so a rate abandoned
    // meanwhile sends nothing.
    m_clock.callAfter(kOpenPauseMs, [this, gen, alive] {
        if (alive.expired() || gen != m_gen)
            return;
        m_port.write(longPreamble());
        m_port.write(buildCommand(m_signId, SubProbe));
    });
    m_clock.callAfter(kProbeTickMs, [this, gen, alive] {
        if (!alive.expired())
            tick(gen);
    });
}

void BaudProbe::tick(std::uint64_t gen) {
    if (gen != m_gen || !m_running)
        return;
    ++m_ticks;
    // Each tick adds 5 to the gauge: tick 10 shows 50, and after tick 20 the rate is given up.
    m_host.setGauge(m_ticks * 100 / kTicksPerRate);
    if (m_ticks < kTicksPerRate) {
        std::weak_ptr<bool> alive = m_alive;
        m_clock.callAfter(kProbeTickMs, [this, gen, alive] {
            if (!alive.expired())
                tick(gen);
        });
        return;
    }
    m_host.setGauge(0);
    m_ticks = 0;
    ++m_index;
    if (m_index < int(kBaudRates.size())) {
        probe();
        return;
    }
    // m_index goes back to 0 so currentRate() still indexes the array after a failed search.
    m_index = 0;
    report(false);
}

void BaudProbe::onReceived(QByteArrayView chunk) {
    if (!m_running)
        return;
    // The last five bytes of the previous chunk are put in front, so a mark split as "@@@" then
    // "@@<" is still found.
    const QByteArray seen = m_tail + chunk.toByteArray();
    if (seen.contains(kAnswerMark)) {
        report(true);
        return;
    }
    m_tail = seen.right(kAnswerMark.size() - 1);
}

void BaudProbe::report(bool found) {
    // Bumping the generation drops the pending tick and any pending write of this rate.
    ++m_gen;
    m_running = false;
    m_finished = true;
    m_host.setGauge(100);
    m_port.close();
    if (found)
        m_host.setMessages(QStringLiteral("The Sign's BAUD RATE = %1 bps ,").arg(currentRate()),
                           QStringLiteral("press OK button to Setup BAUD RATE."));
    else
        m_host.setMessages(QStringLiteral(" Can't find the Sign's BAUD RATE !"),
                           QStringLiteral(" Please check the ID number ."));
    m_host.probeFinished(found ? currentRate() : 0);
}

void BaudProbe::stop() {
    if (!m_running)
        return;
    ++m_gen;
    // Unlike report(), this leaves m_finished unchanged and does not call probeFinished().
    m_running = false;
    m_port.close();
}

} // namespace signlink
