#pragma once
// Direct port mode: the modem line is held by the communication program, so the score
// editor hands its bytes over that program's instance channel instead of opening the port;
// the holder writes them to its line one byte per millisecond.
#include "common/link/transport.h"

#include <QByteArray>

#include <functional>
#include <optional>

namespace tallo {

inline const QString kNoHeldLine = QStringLiteral("No modem line is held by Sign Communication.");
inline const QString kHeldLineWaits = QStringLiteral(
    "Sign Communication is busy with a transfer: the data go to the sign when it has ended.");

class HeldLine : public signlink::Transport {
public:
    // Hands a request payload to the holder and returns its reply (nullopt: nobody
    // answered). By default the running communication program is asked.
    using HandOver = std::function<std::optional<QByteArray>(const QByteArray& bytes)>;
    explicit HeldLine(HandOver handOver = {});

    // The holder's line is never opened or closed from here.
    bool open() override { return true; }
    bool isOpen() const override { return true; }
    // True when the holder took the bytes; otherwise errorString() is kNoHeldLine.
    bool write(QByteArrayView bytes) override;
    void close() override {}
    // The holder took the last bytes to send after its own transfer has ended.
    bool waits() const { return m_waits; }

private:
    HandOver m_handOver;
    bool m_waits = false;
};

} // namespace tallo
