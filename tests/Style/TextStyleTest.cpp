// SPDX-License-Identifier: MIT
#include "Style/TextStyle.h"

#include <QFontMetricsF>
#include <gtest/gtest.h>

namespace {

TEST(TextStyleTest, StylesHaveTheirSizesAndWeights) {
    EXPECT_GT(textPointSize(TextStyle::title), textPointSize(TextStyle::title2));
    EXPECT_GT(textPointSize(TextStyle::title2), textPointSize(TextStyle::title3));
    EXPECT_GT(textPointSize(TextStyle::body), textPointSize(TextStyle::callout));
    EXPECT_GT(textPointSize(TextStyle::callout), textPointSize(TextStyle::caption2) - 0.01);
    EXPECT_EQ(textFont(TextStyle::headline).weight(), QFont::Bold);
    EXPECT_EQ(textFont(TextStyle::callout, {QFont::Medium}).weight(), QFont::Medium);
    EXPECT_EQ(textFont(TextStyle::body).pixelSize(), 13);
    // The rounded design falls back to the system family where no rounded family is installed.
    EXPECT_FALSE(textFont(TextStyle::title, {std::nullopt, true}).family().isEmpty());
}

TEST(TextStyleTest, MonospacedDigitsAllHaveOneWidth) {
    const QFontMetricsF m(textFont(TextStyle::callout, {QFont::DemiBold, false, true}));
    const double zero = m.horizontalAdvance(QLatin1Char('0'));
    for (char d = '1'; d <= '9'; ++d)
        EXPECT_DOUBLE_EQ(m.horizontalAdvance(QLatin1Char(d)), zero) << d;
}

TEST(TextStyleTest, ALongLineShrinksToItsMinimumAndThenElides) {
    const QFont font = textFont(TextStyle::callout);
    const QString text = QStringLiteral("Until tomorrow morning at nine");
    const double full = QFontMetricsF(font).horizontalAdvance(text);

    const FittedLine fits = fitLine(text, font, full + 1, 0.85);
    EXPECT_EQ(fits.text, text);
    EXPECT_EQ(fits.font.pixelSize(), font.pixelSize());

    const FittedLine shrunk = fitLine(text, font, full * 0.9, 0.85);
    EXPECT_LT(shrunk.font.pixelSize(), font.pixelSize());
    EXPECT_GE(shrunk.font.pixelSize(), int(font.pixelSize() * 0.85));

    const FittedLine elided = fitLine(text, font, full * 0.4, 0.85);
    EXPECT_TRUE(elided.text.endsWith(QChar(0x2026)));
    EXPECT_LE(QFontMetricsF(elided.font).horizontalAdvance(elided.text), full * 0.4);
    EXPECT_FALSE(elided.text.contains('\n'));
}

} // namespace
