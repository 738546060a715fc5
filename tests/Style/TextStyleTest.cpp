// SPDX-License-Identifier: MIT
#include "Style/TextStyle.h"

#include <QFontMetricsF>
#include <gtest/gtest.h>

namespace {

// Checks the fonts built for the text styles: sizes are mostly compared with one another, so they
// can shift together, while weights and the body's pixel size are fixed.
TEST(TextStyleTest, StylesHaveTheirSizesAndWeights) {
    EXPECT_GT(textPointSize(TextStyle::title), textPointSize(TextStyle::title2));
    EXPECT_GT(textPointSize(TextStyle::title2), textPointSize(TextStyle::title3));
    EXPECT_GT(textPointSize(TextStyle::body), textPointSize(TextStyle::callout));
    // The 0.01 of slack lets callout and caption2 be equal in size.
    EXPECT_GT(textPointSize(TextStyle::callout), textPointSize(TextStyle::caption2) - 0.01);
    EXPECT_EQ(textFont(TextStyle::headline).weight(), QFont::Bold);
    EXPECT_EQ(textFont(TextStyle::callout, {QFont::Medium}).weight(), QFont::Medium);
    EXPECT_EQ(textFont(TextStyle::body).pixelSize(), 13);
    // The rounded design falls back to the system family where no rounded family is installed.
    EXPECT_FALSE(textFont(TextStyle::title, {std::nullopt, true}).family().isEmpty());
}

TEST(TextStyleTest, MonospacedDigitsAllHaveOneWidth) {
    // The last option asks for digits of equal width, so that a changing number does not shift the
    // text around it; zero serves as the measure for the other nine.
    const QFontMetricsF m(textFont(TextStyle::callout, {QFont::DemiBold, false, true}));
    const double zero = m.horizontalAdvance(QLatin1Char('0'));
    for (char d = '1'; d <= '9'; ++d)
        EXPECT_DOUBLE_EQ(m.horizontalAdvance(QLatin1Char(d)), zero) << d;
}

} // namespace
