// SPDX-License-Identifier: MIT
#include "Platform/ClockSetWatcher.h"
#include "TestSupport.h"

#include <climits>
#include <gtest/gtest.h>

namespace {
// 2038-01-20 00:00 UTC: a day past the last second a signed 32-bit time holds.
constexpr time_t after2038 = 2'147'558'400;
} // namespace

TEST(ClockSetWatcherTest, TheArmedInstantLiesAfterEveryClockTheKernelCanHold) {
    const time_t clocks[] = {0,
                             ClockSetWatcher::realtimeNow().tv_sec,
                             time_t(INT32_MAX),
                             time_t(INT32_MAX) + 1,
                             after2038,
                             4'102'444'800, // 2100-01-01
                             9'223'372'034};
    for (const time_t now : clocks) {
        const auto instant = ClockSetWatcher::armInstant({now, 999'999'999});
        ASSERT_TRUE(instant.has_value()) << now;
        EXPECT_GT(instant->tv_sec, now) << now;
        EXPECT_EQ(instant->tv_nsec, 0) << now;
    }
    // Past what a timer holds there is nothing to arm: no instant rather than one in the past.
    EXPECT_FALSE(ClockSetWatcher::armInstant({9'223'372'035, 0}).has_value());
    EXPECT_FALSE(ClockSetWatcher::armInstant({LONG_MAX, 0}).has_value());
}

// An instant the clock has passed would make every read return at once: 100 % of a core.
TEST(ClockSetWatcherTest, AfterTheYear2038ItIsArmedInTheFutureAndStaysQuiet) {
    ClockSetWatcher watcher([] { return timespec{after2038, 0}; });
    int sets = 0;
    QObject::connect(&watcher, &ClockSetWatcher::clockSet, [&] { ++sets; });
    ASSERT_TRUE(watcher.start().hasValue());
    ASSERT_TRUE(watcher.armedAt().has_value());
    EXPECT_GT(watcher.armedAt()->tv_sec, after2038);
    test::spin(300);
    EXPECT_EQ(watcher.wakeups(), 0);
    EXPECT_EQ(sets, 0);

    ClockSetWatcher tooLate([] { return timespec{LONG_MAX, 0}; });
    EXPECT_FALSE(tooLate.start().hasValue());
    EXPECT_FALSE(tooLate.armedAt().has_value());
}
