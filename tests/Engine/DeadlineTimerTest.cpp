// SPDX-License-Identifier: MIT
#include "Engine/DeadlineTimer.h"
#include "Engine/RepeatingTimer.h"
#include "TestSupport.h"

#include <QDateTime>
#include <QTimeZone>
#include <gtest/gtest.h>
#include <limits>

using namespace std::chrono_literals;

namespace {
// Runs one-shot deadline timers and repeating timers in real time, and checks how a date is split
// into seconds and nanoseconds. Handlers bump local counters captured by reference; each test
// waits with test::waitUntil for an expected call, or with test::spin for a stretch in which no
// call may come, then reads the counters. Deadlines are UTC times relative to now, so a negative
// offset gives one that has already passed.
QDateTime nowPlus(int ms) {
    return QDateTime::currentDateTimeUtc().addMSecs(ms);
}
} // namespace

TEST(DeadlineTimerTest, PastDeadlineFiresOncePromptlyAndLeavesTheTimerIdle) {
    DeadlineTimer timer(0ms);
    int fired = 0;
    timer.schedule(nowPlus(-60'000), [&] { ++fired; });
    EXPECT_TRUE(timer.isPending());
    EXPECT_TRUE(test::waitUntil([&] { return fired == 1; }, 2000));
    EXPECT_FALSE(timer.isPending());
    test::spin(200);
    EXPECT_EQ(fired, 1);
}

TEST(DeadlineTimerTest, SecondScheduleReplacesTheFirst) {
    DeadlineTimer timer(0ms);
    int first = 0, second = 0;
    timer.schedule(nowPlus(50), [&] { ++first; });
    timer.schedule(nowPlus(150), [&] { ++second; });
    // The first deadline was due 100 ms before the second, so had it survived the replacement it
    // would have fired by now.
    EXPECT_TRUE(test::waitUntil([&] { return second == 1; }, 2000));
    test::spin(150);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
}

TEST(DeadlineTimerTest, HandlerThatSchedulesAgainStaysPending) {
    DeadlineTimer timer(0ms);
    int fired = 0;
    std::function<void()> again = [&] {
        ++fired;
        // Re-arms on the first call only, and a minute ahead, so the new deadline is still waiting
        // when the test looks.
        if (fired == 1) timer.schedule(nowPlus(60'000), again);
    };
    timer.schedule(nowPlus(10), again);
    EXPECT_TRUE(test::waitUntil([&] { return fired == 1; }, 2000));
    // Clearing the pending state after the handler returns, instead of before it runs, would wipe
    // the new deadline and fail here.
    EXPECT_TRUE(timer.isPending());
    timer.cancel();
    EXPECT_FALSE(timer.isPending());
}

TEST(DeadlineTimerTest, CancelIsHarmlessAndStopsAPendingDeadline) {
    DeadlineTimer timer(0ms);
    timer.cancel(); // idle: nothing happens
    int fired = 0;
    timer.schedule(nowPlus(30), [&] { ++fired; });
    timer.cancel();
    test::spin(150);
    EXPECT_EQ(fired, 0);
}

TEST(DeadlineTimerTest, WallTimeSplitsSecondsAndRoundsUpWithLeeway) {
    const QDateTime d = QDateTime::fromMSecsSinceEpoch(1'700'000'000'250, QTimeZone::utc());
    const auto exact = DeadlineTimer::wallTime(d);
    ASSERT_TRUE(exact);
    EXPECT_EQ(exact->tv_sec, 1'700'000'000);
    EXPECT_EQ(exact->tv_nsec, 250'000'000);
    // Leeway of 1 s rounds up to a whole second: ...000.250 becomes ...001.000, so the deadline is
    // never early.
    const auto coarse = DeadlineTimer::wallTime(d, 1s);
    EXPECT_EQ(coarse->tv_sec, 1'700'000'001);
    EXPECT_EQ(coarse->tv_nsec, 0);
    // Nanoseconds stay non-negative before 1970: -1.5 s is -2 s plus 500'000'000 ns, where plain
    // truncation would give -1 s and a negative remainder.
    const auto before1970 = DeadlineTimer::wallTime(QDateTime::fromMSecsSinceEpoch(-1500, QTimeZone::utc()));
    EXPECT_EQ(before1970->tv_sec, -2);
    EXPECT_EQ(before1970->tv_nsec, 500'000'000);
    EXPECT_FALSE(DeadlineTimer::wallTime(QDateTime()));
}

TEST(DeadlineTimerTest, InexpressibleDateNeverFires) {
    DeadlineTimer timer(1s);
    int fired = 0;
    timer.schedule(QDateTime(), [&] { ++fired; });
    EXPECT_FALSE(timer.isPending());
    test::spin(50);
    EXPECT_EQ(fired, 0);
}

TEST(RepeatingTimerTest, RestartFollowsTheNewIntervalAndStopIsIdempotent) {
    RepeatingTimer timer;
    timer.stop(); // stopped: nothing happens
    int slow = 0, fast = 0;
    timer.start(10.0, [&] { ++slow; });
    EXPECT_TRUE(timer.isRunning());
    timer.start(0.05, [&] { ++fast; });
    // Two ticks at the old 10 s interval would need 20 s, so passing within 2 s proves the new
    // interval applies.
    EXPECT_TRUE(test::waitUntil([&] { return fast >= 2; }, 2000));
    EXPECT_EQ(slow, 0);
    timer.stop();
    EXPECT_FALSE(timer.isRunning());
    const int ticks = fast;
    test::spin(150);
    EXPECT_EQ(fast, ticks);
}

TEST(RepeatingTimerTest, HandlerMayStopItsOwnTimer) {
    RepeatingTimer timer;
    int ticks = 0;
    timer.start(0.02, [&] {
        ++ticks;
        timer.stop();
    });
    EXPECT_TRUE(test::waitUntil([&] { return ticks == 1; }, 2000));
    test::spin(100);
    EXPECT_EQ(ticks, 1);
}
