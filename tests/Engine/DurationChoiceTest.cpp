// SPDX-License-Identifier: MIT
#include "Engine/DurationChoice.h"

#include <QSet>
#include <gtest/gtest.h>

namespace {
// Checks how a duration choice (a preset, a custom number of minutes, or a time of day) turns into
// an end date, and how presets map to raw strings and lengths. Start times are built from Berlin
// wall-clock values in 2026 and handed over as UTC instants; endDate then reads the clock in the
// zone it is given. Most of the effort goes into the two nights when that clock jumps, where a
// time of day may be missing or occur twice.
const QTimeZone berlin("Europe/Berlin");

// Takes Berlin wall time and returns the instant in UTC: 1 June 10:00 becomes 08:00 UTC.
// Comparisons are between instants, so the zone a result carries does not matter.
QDateTime local(int month, int day, int hour, int minute, int second = 0, int ms = 0) {
    return QDateTime(QDate(2026, month, day), QTime(hour, minute, second, ms), berlin).toUTC();
}

std::string text(const std::optional<QDateTime>& date) {
    return date ? date->toTimeZone(berlin).toString(Qt::ISODateWithMs).toStdString() : "none";
}
} // namespace

TEST(DurationChoiceTest, Presets) {
    // Must stop the test on a mismatch: the loop indexes two six-entry arrays by this size and
    // would read past their ends if a preset were added.
    ASSERT_EQ(allDurationPresets.size(), 6u);
    const char* raws[] = {"minutes15", "minutes30", "hour1", "hours2", "hours4", "indefinite"};
    const qint64 lengths[] = {900, 1800, 3600, 7200, 14400, -1};
    for (size_t i = 0; i < allDurationPresets.size(); ++i) {
        EXPECT_EQ(rawValue(allDurationPresets[i]), raws[i]);
        EXPECT_EQ(durationPresetFromRaw(raws[i]), allDurationPresets[i]);
        // The -1 stands for a preset without a length, which only the indefinite one lacks.
        EXPECT_EQ(lengthInSeconds(allDurationPresets[i]).value_or(-1), lengths[i]);
    }
    EXPECT_EQ(durationPresetFromRaw("hours3"), std::nullopt);
    // Raw values match exactly, including case.
    EXPECT_EQ(durationPresetFromRaw("Hours2"), std::nullopt);
    EXPECT_EQ(durationPresetFromRaw(""), std::nullopt);
}

TEST(DurationChoiceTest, EndDates) {
    struct Case {
        DurationChoice choice;
        QDateTime from;
        std::optional<QDateTime> end;
    };
    // Custom lengths are minutes and are raised to at least one, so 0 and -5 both end at 10:01. A
    // time of day must lie strictly after the start: from 14:29:59.500 the end is half a second
    // away, but from exactly 14:30 it is the next day.
    const Case cases[] = {
        {DurationChoice::preset(DurationPreset::minutes15), local(6, 1, 10, 0), local(6, 1, 10, 15)},
        {DurationChoice::preset(DurationPreset::hours4), local(6, 1, 22, 30), local(6, 2, 2, 30)},
        {DurationChoice::preset(DurationPreset::indefinite), local(6, 1, 10, 0), std::nullopt},
        {DurationChoice::custom(90), local(6, 1, 10, 0), local(6, 1, 11, 30)},
        {DurationChoice::custom(0), local(6, 1, 10, 0), local(6, 1, 10, 1)},
        {DurationChoice::custom(-5), local(6, 1, 10, 0), local(6, 1, 10, 1)},
        {DurationChoice::until(14, 30), local(6, 1, 14, 29, 59, 500), local(6, 1, 14, 30)},
        {DurationChoice::until(14, 30), local(6, 1, 14, 30), local(6, 2, 14, 30)},
        {DurationChoice::until(14, 30), local(6, 1, 14, 30, 0, 1), local(6, 2, 14, 30)},
        {DurationChoice::until(14, 30), local(6, 1, 18, 0), local(6, 2, 14, 30)},
        {DurationChoice::until(0, 0), local(12, 31, 23, 59, 59),
         QDateTime(QDate(2027, 1, 1), QTime(0, 0), berlin)},
        // Spring forward on 29 March 2026: 02:00 becomes 03:00, so 02:30 does not exist that night.
        {DurationChoice::until(2, 30), local(3, 28, 23, 0), local(3, 29, 3, 0)},
        {DurationChoice::until(2, 0), local(3, 28, 23, 0), local(3, 29, 3, 0)},
        {DurationChoice::until(3, 0), local(3, 28, 23, 0), local(3, 29, 3, 0)},
        {DurationChoice::until(2, 30), local(3, 29, 3, 0), local(3, 30, 2, 30)},
        // Four hours across the gap are four real hours.
        {DurationChoice::preset(DurationPreset::hours4), local(3, 29, 0, 0), local(3, 29, 5, 0)},
        // Invalid times of day find nothing: the session runs until stopped.
        {DurationChoice::until(24, 0), local(6, 1, 10, 0), std::nullopt},
        {DurationChoice::until(10, -1), local(6, 1, 10, 0), std::nullopt},
    };
    for (const Case& c : cases) {
        // The start carries UTC, so the zone argument alone decides which clock the time of day is
        // read on.
        const auto end = c.choice.endDate(c.from, berlin);
        EXPECT_EQ(end, c.end) << text(c.from) << " gave " << text(end) << ", want " << text(c.end);
    }
}

TEST(DurationChoiceTest, RepeatedHourGivesTheFirstOccurrence) {
    // Fall back on 25 October 2026: 03:00 summer time becomes 02:00 winter time; 02:30 happens twice.
    const QDateTime firstOccurrence(QDate(2026, 10, 25), QTime(0, 30), QTimeZone::utc());  // 02:30 +02:00
    const QDateTime secondOccurrence(QDate(2026, 10, 25), QTime(1, 30), QTimeZone::utc()); // 02:30 +01:00
    EXPECT_EQ(DurationChoice::until(2, 30).endDate(local(10, 24, 23, 0), berlin), firstOccurrence);
    // Between the two: the next first occurrence is the next day's.
    EXPECT_EQ(DurationChoice::until(2, 30).endDate(firstOccurrence, berlin), local(10, 26, 2, 30));
    // Starting at 02:30 winter time, 02:45 comes round again 15 minutes later, but only the first
    // 02:45 (00:45 UTC) counts. That one has passed, so the answer moves to the next day.
    EXPECT_EQ(DurationChoice::until(2, 45).endDate(secondOccurrence, berlin), local(10, 26, 2, 45));
    // 03:00 occurs once that night, in winter time, which is 02:00 UTC and 90 minutes after the
    // start.
    EXPECT_EQ(DurationChoice::until(3, 0).endDate(firstOccurrence, berlin),
              QDateTime(QDate(2026, 10, 25), QTime(2, 0), QTimeZone::utc()));
}

TEST(DurationChoiceTest, TheDefaultCalendarIsTheSystemZone) {
    ASSERT_EQ(QTimeZone::systemTimeZoneId(), "Europe/Berlin") << "tests pin TZ=Europe/Berlin";
    EXPECT_EQ(DurationChoice::until(2, 30).endDate(local(3, 28, 23, 0)), local(3, 29, 3, 0));
    // Another calendar reads another clock.
    EXPECT_EQ(DurationChoice::until(2, 30).endDate(local(3, 28, 23, 0), QTimeZone::utc()),
              QDateTime(QDate(2026, 3, 29), QTime(2, 30), QTimeZone::utc()));
    // The start is 22:00 UTC, or 18:00 on 28 March in New York, already on summer time (-04:00).
    // The next 02:30 there is 06:30 UTC.
    EXPECT_EQ(DurationChoice::until(2, 30).endDate(local(3, 28, 23, 0), QTimeZone("America/New_York")),
              QDateTime(QDate(2026, 3, 29), QTime(6, 30), QTimeZone::utc()));
}

TEST(DurationChoiceTest, EqualityAndHashByCaseAndPayload) {
    EXPECT_EQ(DurationChoice::until(7, 0), DurationChoice::until(7, 0));
    EXPECT_EQ(qHash(DurationChoice::until(7, 0)), qHash(DurationChoice::until(7, 0)));
    // Both last an hour, yet they are different cases and so unequal.
    EXPECT_NE(DurationChoice::custom(60), DurationChoice::preset(DurationPreset::hour1));
    EXPECT_NE(DurationChoice::until(7, 0), DurationChoice::until(7, 1));
    EXPECT_NE(DurationChoice::custom(5), DurationChoice::custom(6));
    const QSet<DurationChoice> set{DurationChoice::custom(60), DurationChoice::preset(DurationPreset::hour1),
                                   DurationChoice::until(1, 0), DurationChoice::custom(60)};
    // Four entries go in and the repeated custom(60) collapses, which needs equal values to hash
    // equally.
    EXPECT_EQ(set.size(), 3);
}
