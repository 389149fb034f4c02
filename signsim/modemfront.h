#pragma once
// The modem in front of the sign when the sign is reached by telephone: AT commands are
// answered ("OK", "CONNECT 9600") until a dial connects; then the bytes reach the sign until
// "+++" framed by a second of silence on both sides returns to command mode, where "ATH0"
// hangs up.
#include "common/platform/clock.h"

#include <QByteArray>
#include <QByteArrayView>

#include <functional>

namespace signsim {

class ModemFront {
public:
    using Writer = std::function<void(const QByteArray&)>;

    ModemFront(platform::Clock& clock, Writer write);
    ~ModemFront();
    ModemFront(const ModemFront&) = delete;
    ModemFront& operator=(const ModemFront&) = delete;

    bool online() const { return m_online; }
    // Takes received bytes; returns those that pass through to the sign (in data mode).
    QByteArray feed(QByteArrayView chunk);

    static constexpr std::int64_t guardMs = 1000;

private:
    void commandLine(QByteArray line);

    platform::Clock& m_clock;
    Writer m_write;
    bool m_online = false;
    QByteArray m_line;
    int m_plus = 0;
    std::int64_t m_lastByte = -guardMs;
    platform::TimerId m_escapeTimer = 0;
};

} // namespace signsim
