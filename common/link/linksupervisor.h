#pragma once
// Link supervision of the maintenance program: while no operation runs, a one-byte poll
// "F" goes out every 500 ms; a sign on the line answers each with "@". The on-line flag
// follows the first byte of every received chunk and drops after more than three
// unanswered polls.
#include "common/link/transport.h"
#include "common/platform/clock.h"

#include <functional>
#include <memory>

namespace signlink {

class LinkSupervisor {
public:
    // onState is called with the flag at every poll (the status panel's "On Line"/"Off Line").
    LinkSupervisor(platform::Clock& clock, Transport& port, std::function<void(bool)> onState);
    ~LinkSupervisor();

    // Starts or stops the polling timer (stopped while an operation or the modem runs).
    void start();
    void stop();
    bool running() const { return m_running; }
    // Every received chunk outside modem dialling, before it goes to the packet receiver.
    void onReceived(QByteArrayView chunk);
    bool onLine() const { return m_onLine; }
    int missedPolls() const { return m_missed; }

    static QString stateText(bool onLine) {
        return onLine ? QStringLiteral("On Line") : QStringLiteral("Off Line");
    }

private:
    void poll(std::uint64_t gen);

    platform::Clock& m_clock;
    Transport& m_port;
    std::function<void(bool)> m_onState;
    bool m_running = false;
    bool m_onLine = false;
    int m_missed = 0;
    std::uint64_t m_gen = 0;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace signlink
