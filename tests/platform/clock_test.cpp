// The Qt clock on a real event loop: calls run in deadline order and never before their
// deadline, whether the clock wakes relaxed or on time (early, waiting out the rest).
#include "common/platform/clock.h"

#include <QCoreApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

namespace {

QCoreApplication& app() {
    static int argc = 1;
    static char name[] = "platform_clock_tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication instance(argc, argv);
    return instance;
}

using Steady = std::chrono::steady_clock;

class QtClockWake : public testing::TestWithParam<platform::QtClock::Wake> {};

TEST_P(QtClockWake, CallsRunInOrderAndNeverEarly) {
    app();
    platform::QtClock clock(GetParam());
    struct Call {
        int ms;
        Steady::time_point asked, ran;
    };
    // Twice over, so the on-time clock also runs with what it learnt from the first round.
    std::vector<Call> calls;
    std::vector<int> order;
    for (int round = 0; round < 2; ++round) {
        for (const int ms : {12, 0, 4, 8, 4}) {
            const std::size_t i = calls.size();
            calls.push_back({ms, Steady::now(), {}});
            clock.callAfter(ms, [&, i] {
                calls[i].ran = Steady::now();
                order.push_back(int(i));
            });
        }
        const std::size_t want = calls.size();
        ASSERT_TRUE(QTest::qWaitFor([&] { return order.size() == want; }, 5000));
    }
    for (const Call& c : calls)
        EXPECT_GE(c.ran, c.asked + std::chrono::milliseconds(c.ms)) << c.ms << " ms";
    EXPECT_EQ(order, (std::vector<int>{1, 2, 4, 3, 0, 6, 7, 9, 8, 5}));
}

INSTANTIATE_TEST_SUITE_P(Both, QtClockWake,
                         testing::Values(platform::QtClock::Wake::Relaxed,
                                         platform::QtClock::Wake::OnTime));

TEST(QtClock, CancelledCallNeverRuns) {
    app();
    platform::QtClock clock(platform::QtClock::Wake::OnTime);
    bool cancelledRan = false, laterRan = false;
    const platform::TimerId id = clock.callAfter(1, [&] { cancelledRan = true; });
    clock.callAfter(2, [&] { laterRan = true; });
    clock.cancel(id);
    ASSERT_TRUE(QTest::qWaitFor([&] { return laterRan; }, 5000));
    EXPECT_FALSE(cancelledRan);
}

} // namespace
