#include "common/platform/clock.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <ctime>
#include <unordered_map>

#include <sys/timerfd.h>
#include <unistd.h>

namespace platform {

// Qt clock timers: one timerfd armed for the earliest deadline and watched by a socket
// notifier. Deadlines are nanoseconds of the monotonic clock, so a 30 ms pause ends 30 ms
// after it was asked for: QTimer keeps whole milliseconds, and the glib dispatcher rounds its
// poll time-out up to the next millisecond once more. Without a timerfd, QTimer stands in.
struct QtClock::Impl {
    static constexpr std::int64_t kMaxLeadNs = 500000;
    bool onTime = false;
    std::int64_t wakeLateNs = 100000; // how late the processor wakes, averaged
    std::int64_t armedNs = 0;         // when the timerfd was set to fire, if in the future
    QElapsedTimer elapsed;
    TimerId next = 1;
    int fd = -1;
    bool triedFd = false;
    std::unique_ptr<QSocketNotifier> notifier;
    std::map<std::pair<std::int64_t, TimerId>, std::function<void()>> queue; // (due ns, id)
    std::unordered_map<TimerId, std::int64_t> dueOf;
    std::unordered_map<TimerId, QPointer<QTimer>> timers; // the QTimer stand-in

    ~Impl() {
        notifier.reset();
        if (fd >= 0)
            ::close(fd);
        for (auto& [id, t] : timers)
            delete t.data();
    }

    static std::int64_t nowNs() {
        timespec ts{};
        ::clock_gettime(CLOCK_MONOTONIC, &ts);
        return std::int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
    }

    bool useFd() {
        if (!triedFd && QCoreApplication::instance()) {
            triedFd = true;
            fd = ::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
            if (fd >= 0) {
                notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
                QObject::connect(notifier.get(), &QSocketNotifier::activated, notifier.get(),
                                 [this] { fire(); });
            }
        }
        return fd >= 0;
    }

    // How early an on-time clock wakes: most wake-ups come no later than this.
    std::int64_t leadNs() const { return onTime ? std::min(kMaxLeadNs, wakeLateNs * 3 / 2) : 0; }

    void arm() {
        itimerspec deadline{};
        armedNs = 0;
        if (!queue.empty()) {
            const std::int64_t at = queue.begin()->first.first - leadNs();
            if (at > nowNs())
                armedNs = at;
            // A deadline already past still needs a non-zero time to arm the timer.
            const std::int64_t due = std::max<std::int64_t>(1, at);
            deadline.it_value.tv_sec = time_t(due / 1000000000);
            deadline.it_value.tv_nsec = long(due % 1000000000);
        }
        ::timerfd_settime(fd, TFD_TIMER_ABSTIME, &deadline, nullptr);
    }

    // An on-time clock woke before the first deadline: learns how late the wake-up came and
    // waits out the rest of the lead.
    std::int64_t waitOutLead(std::int64_t now) {
        // A loop kept busy elsewhere says nothing of the processor: one such turn moves the
        // average little.
        if (armedNs > 0)
            wakeLateNs += (std::clamp<std::int64_t>(now - armedNs, 0, kMaxLeadNs) - wakeLateNs) / 8;
        if (queue.empty())
            return now;
        const std::int64_t due = queue.begin()->first.first;
        if (due <= now || due - now > kMaxLeadNs)
            return now;
        while (now < due)
            now = nowNs();
        return now;
    }

    void fire() {
        std::uint64_t expirations = 0;
        [[maybe_unused]] const ssize_t n = ::read(fd, &expirations, sizeof expirations);
        std::int64_t now = nowNs();
        if (onTime)
            now = waitOutLead(now);
        // What was due when the timer fired runs in deadline order; calls made meanwhile
        // wait for the next turn of the loop, as QTimer's would.
        const TimerId last = next - 1;
        while (!queue.empty() && queue.begin()->first.first <= now &&
               queue.begin()->first.second <= last) {
            auto node = queue.extract(queue.begin());
            dueOf.erase(node.key().second);
            arm(); // a modal loop inside the call still hears the rest
            node.mapped()();
        }
        arm();
    }
};

QtClock::QtClock(Wake wake) : m(std::make_unique<Impl>()) {
    m->onTime = wake == Wake::OnTime;
    m->elapsed.start();
}

QtClock::~QtClock() = default;

std::int64_t QtClock::nowMs() const {
    return m->elapsed.elapsed();
}

QDateTime QtClock::localDateTime() const {
    return QDateTime::currentDateTime();
}

TimerId QtClock::callAfter(std::int64_t ms, std::function<void()> fn) {
    const TimerId id = m->next++;
    ms = std::max<std::int64_t>(0, ms);
    if (m->useFd()) {
        const std::int64_t due = Impl::nowNs() + ms * 1000000;
        const bool first = m->queue.empty() || due < m->queue.begin()->first.first;
        m->queue.emplace(std::pair{due, id}, std::move(fn));
        m->dueOf.emplace(id, due);
        if (first)
            m->arm();
        return id;
    }
    auto* t = new QTimer;
    t->setSingleShot(true);
    t->setTimerType(Qt::PreciseTimer);
    QObject::connect(t, &QTimer::timeout, t, [this, id, t, fn = std::move(fn)]() {
        m->timers.erase(id);
        t->deleteLater();
        fn();
    });
    m->timers.emplace(id, t);
    t->start(static_cast<int>(ms));
    return id;
}

void QtClock::cancel(TimerId id) {
    if (auto d = m->dueOf.find(id); d != m->dueOf.end()) {
        m->queue.erase(std::pair{d->second, id});
        m->dueOf.erase(d);
        return; // a timer armed for it fires once more and finds nothing due
    }
    auto it = m->timers.find(id);
    if (it == m->timers.end())
        return;
    if (QTimer* t = it->second.data()) {
        t->stop();
        t->deleteLater();
    }
    m->timers.erase(it);
}

VirtualClock::VirtualClock(QDateTime start) : m_start(std::move(start)) {}

TimerId VirtualClock::callAfter(std::int64_t ms, std::function<void()> fn) {
    const TimerId id = m_next++;
    const std::int64_t due = m_now + std::max<std::int64_t>(0, ms);
    m_queue.emplace(Key{due, id}, std::move(fn));
    m_dueOf.emplace(id, due);
    return id;
}

void VirtualClock::cancel(TimerId id) {
    auto it = m_dueOf.find(id);
    if (it == m_dueOf.end())
        return;
    m_queue.erase(Key{it->second, id});
    m_dueOf.erase(it);
}

bool VirtualClock::runNext(std::int64_t until) {
    if (m_queue.empty() || m_queue.begin()->first.due > until)
        return false;
    auto node = m_queue.extract(m_queue.begin());
    m_dueOf.erase(node.key().id);
    m_now = std::max(m_now, node.key().due);
    node.mapped()();
    return true;
}

void VirtualClock::advance(std::int64_t ms) {
    const std::int64_t until = m_now + std::max<std::int64_t>(0, ms);
    while (runNext(until)) {
    }
    m_now = until;
}

bool VirtualClock::runUntilIdle(std::int64_t limitMs) {
    const std::int64_t until = m_now + limitMs;
    while (runNext(until)) {
    }
    return m_queue.empty();
}

bool VirtualClock::runUntil(const std::function<bool()>& pred, std::int64_t limitMs) {
    const std::int64_t until = m_now + limitMs;
    while (!pred()) {
        if (!runNext(until))
            return pred();
    }
    return true;
}

} // namespace platform
