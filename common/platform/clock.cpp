#include "common/platform/clock.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <unordered_map>

namespace platform {

struct QtClock::Impl {
    QElapsedTimer elapsed;
    TimerId next = 1;
    std::unordered_map<TimerId, QPointer<QTimer>> timers;
};

QtClock::QtClock() : m(std::make_unique<Impl>()) {
    m->elapsed.start();
}

QtClock::~QtClock() {
    for (auto& [id, t] : m->timers)
        delete t.data();
}

std::int64_t QtClock::nowMs() const {
    return m->elapsed.elapsed();
}

QDateTime QtClock::localDateTime() const {
    return QDateTime::currentDateTime();
}

TimerId QtClock::callAfter(std::int64_t ms, std::function<void()> fn) {
    const TimerId id = m->next++;
    auto* t = new QTimer;
    t->setSingleShot(true);
    t->setTimerType(Qt::PreciseTimer);
    QObject::connect(t, &QTimer::timeout, t, [this, id, t, fn = std::move(fn)]() {
        m->timers.erase(id);
        t->deleteLater();
        fn();
    });
    m->timers.emplace(id, t);
    t->start(static_cast<int>(std::max<std::int64_t>(0, ms)));
    return id;
}

void QtClock::cancel(TimerId id) {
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
