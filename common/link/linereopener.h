#pragma once
// A serial line held open for a program's life (the maintenance program's port, a held
// modem line): when its device goes away, or was missing when the program started, it is
// opened again every two seconds until it is back, so a replugged adapter (a restarted
// virtual sign) at the same path works without a restart. Nothing else runs meanwhile.
#include "common/link/transport.h"
#include "common/platform/clock.h"

#include <functional>
#include <memory>

namespace signlink {

class LineReopener {
public:
    static constexpr int kRetryMs = 2000;

    // Takes the line's lost handler; reopened() is called when the line is open again.
    LineReopener(platform::Clock& clock, Transport& line, std::function<void()> reopened = {});
    ~LineReopener();
    LineReopener(const LineReopener&) = delete;
    LineReopener& operator=(const LineReopener&) = delete;

    // Starts trying (the line is gone or did not open); nothing when already trying.
    void start();
    void stop();
    bool trying() const { return m_trying; }

private:
    void attempt(std::uint64_t gen);

    platform::Clock& m_clock;
    Transport& m_line;
    std::function<void()> m_reopened;
    bool m_trying = false;
    std::uint64_t m_gen = 0;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace signlink
