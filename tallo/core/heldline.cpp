/*
 * Sends outgoing bytes to whoever holds the modem line rather than writing a port. The holder's
 * reply decides whether the write succeeded and whether the bytes wait until the holder's own
 * transfer has ended.
 */
#include "tallo/core/heldline.h"

#include "common/link/scorecommand.h"
#include "common/platform/instance.h"
#include "common/toolswitch/toolswitch.h"

namespace tallo {

HeldLine::HeldLine(HandOver handOver) : m_handOver(std::move(handOver)) {
    // With no hand-over given, the request goes to the running communication program through its
    // instance channel.
    if (!m_handOver)
        m_handOver = [](const QByteArray& bytes) {
            return platform::requestRunningInstance(
                toolswitch::applicationTitle(toolswitch::Program::Trans),
                signlink::kHeldLineRequest, bytes);
        };
}

bool HeldLine::write(QByteArrayView bytes) {
    const std::optional<QByteArray> reply = m_handOver(bytes.toByteArray());
    // Set on every write, so waits() describes only the last write; a failed or unanswered write
    // clears it.
    m_waits = reply && *reply == signlink::kHeldLineQueued;
    if (reply && (*reply == signlink::kHeldLineTaken || m_waits))
        return true;
    setErrorString(kNoHeldLine);
    return false;
}

} // namespace tallo
