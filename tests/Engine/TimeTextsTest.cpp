// SPDX-License-Identifier: MIT
#include "Engine/TimeTexts.h"

#include <gtest/gtest.h>
#include <limits>

namespace {

// One table row: the input in seconds and the exact text expected for it. Both tables stream the
// seconds into the failure message, since that is what identifies the failing row.
struct Case {
    double seconds;
    const char* text;
};

TEST(TimeTextsTest, PanelTextRoundsUpToMinutesAndSwitchesToHoursAtSixty) {
    // Rounding up comes before the choice of unit: 3540 s is exactly 59 minutes and stays "59m",
    // while 3541 s rounds up to 60 minutes and turns into "1:00". Negative input gives the zero
    // text.
    const Case cases[] = {{0, "0m"},       {1, "1m"},      {59.5, "1m"},   {60.5, "2m"},
                          {3540, "59m"},   {3541, "1:00"}, {3600, "1:00"}, {5400, "1:30"},
                          {14400, "4:00"}, {-30, "0m"},    {-3600, "0m"},  {36000, "10:00"}};
    for (const Case& c : cases)
        EXPECT_EQ(panelRemainingText(c.seconds), QString::fromUtf8(c.text)) << c.seconds;
}

TEST(TimeTextsTest, CountdownRoundsUpToSecondsAndShowsHoursFromOneHour) {
    // 3599.5 rounds up to 3600 before it is split, so the hour field appears. 7509 is 2 * 3600 + 5
    // * 60 + 9, with minutes and seconds padded to two digits.
    const Case cases[] = {{0, "0:00"},        {0.2, "0:01"},   {0.4, "0:01"},       {59.01, "1:00"},
                          {545, "9:05"},      {3599, "59:59"}, {3599.5, "1:00:00"}, {7509, "2:05:09"},
                          {14400, "4:00:00"}, {-5, "0:00"},    {-0.5, "0:00"}};
    for (const Case& c : cases)
        EXPECT_EQ(countdownText(c.seconds), QString::fromUtf8(c.text)) << c.seconds;
}

TEST(TimeTextsTest, ValuesThatAreNotFiniteOrDoNotFitGiveATextInsteadOfACrash) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // NaN fails every ordered comparison, so a check for values below zero does not catch it.
    EXPECT_EQ(panelRemainingText(nan), "0m");
    EXPECT_EQ(countdownText(nan), "0:00");
    EXPECT_EQ(panelRemainingText(-inf), "0m");
    EXPECT_EQ(countdownText(-inf), "0:00");
    EXPECT_EQ(countdownText(-1e300), "0:00");
    // Too large for a 64-bit count: the count saturates, so the text is long but well formed.
    for (double huge : {inf, 1e300}) {
        const QString menu = panelRemainingText(huge);
        const QString countdown = countdownText(huge);
        EXPECT_TRUE(menu.contains(':')) << menu.toStdString();
        EXPECT_EQ(countdown.count(':'), 2) << countdown.toStdString();
        EXPECT_FALSE(menu.startsWith('-'));
        EXPECT_FALSE(countdown.startsWith('-'));
    }
    // Both inputs must end at the same saturated count, hence the same text.
    EXPECT_EQ(countdownText(inf), countdownText(1e300));
}

} // namespace
