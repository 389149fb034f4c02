#pragma once
// The baud-rate acquisition of the Setup dialog: probes the sign with a presence packet at
// each rate of the list, two seconds per rate, until an answer starting "@@@@@<" arrives.
// The dialog shows the two message lines and the gauge this reports.
#include "common/link/transport.h"
#include "common/platform/clock.h"

#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

namespace signlink {

// The rates of the baud-rate list, in the order they are offered and probed.
inline constexpr std::array<std::int32_t, 5> kBaudRates = {9600, 19200, 28800, 38400, 57600};

class BaudProbeHost {
public:
    virtual ~BaudProbeHost() = default;
    // The progress panel's two lines (lbMsg1, lbMsg2).
    virtual void setMessages(const QString& line1, const QString& line2) = 0;
    // The pie gauge, 0 to 100.
    virtual void setGauge(int percent) = 0;
    // The acquisition ended: the rate found, or 0 when no rate answered.
    virtual void probeFinished(std::int32_t rate) = 0;
};

class BaudProbe {
public:
    // port is the dialog's own serial port; setRate gives it the speed for the next open().
    BaudProbe(platform::Clock& clock, Transport& port, std::function<void(std::int32_t)> setRate,
              BaudProbeHost& host);
    ~BaudProbe();

    // Starts probing at 9600 for the sign ID; false (nothing happens) for ID 0 or while
    // running. Routes the port's received chunks into the probe.
    bool start(std::uint8_t signId);
    // The dialog closes while probing: stop the timer and close the port.
    void stop();
    bool started() const { return m_started; }
    bool finished() const { return m_finished; }
    // The rate being probed (or found).
    std::int32_t currentRate() const { return kBaudRates[std::size_t(m_index)]; }

    // A received chunk (also reachable through the port's receive handler).
    void onReceived(QByteArrayView chunk);

private:
    void probe();
    void tick(std::uint64_t gen);
    void report(bool found);

    platform::Clock& m_clock;
    Transport& m_port;
    std::function<void(std::int32_t)> m_setRate;
    BaudProbeHost& m_host;
    std::uint8_t m_signId = 1;
    int m_index = 0;
    int m_ticks = 0;
    bool m_started = false;
    bool m_finished = false;
    bool m_running = false;
    std::uint64_t m_gen = 0;
    QByteArray m_tail; // the end of the previous chunk, for a marker split across chunks
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace signlink
