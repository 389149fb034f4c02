#pragma once
// Time as the core sees it: a monotonic millisecond count, the local date and time, and
// one-shot callbacks. Production runs on Qt timers; tests run on a virtual clock that
// jumps, so a 5-second time-out costs no real time and never flakes.
#include <QDateTime>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

namespace platform {

using TimerId = std::uint64_t;

class Clock {
public:
    virtual ~Clock() = default;
    // Milliseconds since an arbitrary start; never goes backwards.
    virtual std::int64_t nowMs() const = 0;
    // The local date and time (what the PC's clock shows).
    virtual QDateTime localDateTime() const = 0;
    // Calls fn once, ms milliseconds from now (0 = as soon as control returns to the loop).
    virtual TimerId callAfter(std::int64_t ms, std::function<void()> fn) = 0;
    // Forgets a pending call; unknown or spent ids are ignored.
    virtual void cancel(TimerId id) = 0;
};

// Qt event-loop clock: precise timers, a steady elapsed timer, the real local time.
class QtClock : public Clock {
public:
    // How the timers wake the program. Relaxed: when the processor gets round to it, on an
    // idle machine often a tenth of a millisecond after the deadline. OnTime: shortly before
    // the deadline, the rest waited out on the processor, so a call runs within microseconds
    // of it; for a sign link, which pauses 30 ms before every packet it sends. How early is
    // learnt from how late this machine wakes, at most half a millisecond.
    enum class Wake { Relaxed, OnTime };
    explicit QtClock(Wake wake = Wake::Relaxed);
    ~QtClock() override;
    std::int64_t nowMs() const override;
    QDateTime localDateTime() const override;
    TimerId callAfter(std::int64_t ms, std::function<void()> fn) override;
    void cancel(TimerId id) override;

private:
    struct Impl;
    std::unique_ptr<Impl> m;
};

// Test clock: time moves only when advanced; due callbacks run in deadline order (ties in
// the order they were scheduled), including callbacks scheduled by callbacks.
class VirtualClock : public Clock {
public:
    explicit VirtualClock(QDateTime start = QDateTime(QDate(2026, 1, 1), QTime(12, 0, 0)));
    std::int64_t nowMs() const override { return m_now; }
    QDateTime localDateTime() const override { return m_start.addMSecs(m_now); }
    TimerId callAfter(std::int64_t ms, std::function<void()> fn) override;
    void cancel(TimerId id) override;

    // Moves time forward by ms, running every callback that falls due on the way.
    void advance(std::int64_t ms);
    // Runs pending callbacks, jumping time to each deadline, until none is left or
    // limitMs of virtual time has passed. Returns false when the limit was hit.
    bool runUntilIdle(std::int64_t limitMs = 24LL * 3600 * 1000);
    // Runs callbacks until pred() holds, or limitMs of virtual time has passed.
    bool runUntil(const std::function<bool()>& pred, std::int64_t limitMs = 3600 * 1000);
    bool hasPending() const { return !m_queue.empty(); }
    void setLocalDateTime(const QDateTime& dt) { m_start = dt.addMSecs(-m_now); }

private:
    bool runNext(std::int64_t until);
    struct Key {
        std::int64_t due;
        TimerId id;
        bool operator<(const Key& o) const { return due != o.due ? due < o.due : id < o.id; }
    };
    std::int64_t m_now = 0;
    TimerId m_next = 1;
    QDateTime m_start;
    std::map<Key, std::function<void()>> m_queue;
    std::map<TimerId, std::int64_t> m_dueOf;
};

} // namespace platform
