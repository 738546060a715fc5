// SPDX-License-Identifier: MIT
#include "Style/FittedLine.h"

#include "Style/TextStyle.h"

#include <QFontMetricsF>
#include <gtest/gtest.h>

namespace {

// Fits one text into three widths taken from its own measured width, so no number is tied to a
// particular font. Just over full width leaves it alone, 90 % shrinks the font, and 40 % lies
// below the 0.85 minimum scale, so the text is cut as well.
TEST(FittedLineTest, ALongLineShrinksToItsMinimumAndThenElides) {
    const QFont font = textFont(TextStyle::callout);
    const QString text = QStringLiteral("Until tomorrow morning at nine");
    const double full = QFontMetricsF(font).horizontalAdvance(text);

    const FittedLine fits = fitLine(text, font, full + 1, 0.85);
    EXPECT_EQ(fits.text, text);
    EXPECT_EQ(fits.font.pixelSize(), font.pixelSize());

    const FittedLine shrunk = fitLine(text, font, full * 0.9, 0.85);
    EXPECT_LT(shrunk.font.pixelSize(), font.pixelSize());
    // Pixel sizes are whole numbers, so the floor is cut down too: 15 × 0.85 = 12.75 allows 12.
    EXPECT_GE(shrunk.font.pixelSize(), int(font.pixelSize() * 0.85));

    const FittedLine elided = fitLine(text, font, full * 0.4, 0.85);
    EXPECT_TRUE(elided.text.endsWith(QChar(0x2026)));
    EXPECT_LE(QFontMetricsF(elided.font).horizontalAdvance(elided.text), full * 0.4);
    EXPECT_FALSE(elided.text.contains('\n'));
}

} // namespace
