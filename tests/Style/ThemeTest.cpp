// SPDX-License-Identifier: MIT
#include "Style/Theme.h"
#include "Style/Motion.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

// Checks the theme's colours and animations by calculation instead of by rendering. The helpers
// form a chain: over flattens a translucent colour, channel and luminance turn the result into a
// brightness, and contrast makes a ratio of two of those. The animation tests cover which curve is
// chosen, the shape of the curves, and how Motion applies the choice.
double channel(double c) {
    // Undoes the sRGB encoding, which is linear near black and a power curve above; the luminance
    // weights hold only for linear values.
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}
double luminance(const QColor& c) {
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}
// Ordinary source-over blending that ignores the bottom's alpha, so the bottom colour must be
// opaque.
QColor over(const QColor& top, const QColor& bottom) {
    const double a = top.alphaF();
    return QColor::fromRgbF(top.redF() * a + bottom.redF() * (1 - a),
                            top.greenF() * a + bottom.greenF() * (1 - a),
                            top.blueF() * a + bottom.blueF() * (1 - a));
}
double contrast(const QColor& a, const QColor& b) {
    const double la = luminance(a), lb = luminance(b);
    // The lighter colour goes on top, so the order of the arguments does not matter. Black and
    // white give 1.05 / 0.05 = 21, and equal colours give 1.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

TEST(ThemeTest, TextOnTheAccentIsReadableInBothAppearances) {
    for (Appearance a : {Appearance::light, Appearance::dark}) {
        const QColor accent = Theme::accent(a);
        EXPECT_EQ(accent.alpha(), 255);
        // The text colour may be translucent, so what counts is its blend with the accent behind
        // it.
        EXPECT_GE(contrast(over(Theme::onAccent(), accent), accent), 4.5);
        EXPECT_GE(contrast(Qt::black, accent), 4.5);
        // Amber: red over green over blue.
        EXPECT_GT(accent.red(), accent.green());
        EXPECT_GT(accent.green(), accent.blue());
    }
}

TEST(ThemeTest, RaisedFillFollowsTheAppearance) {
    EXPECT_EQ(Theme::raisedFill(Appearance::light), QColor(Qt::white));
    const QColor dark = Theme::raisedFill(Appearance::dark);
    EXPECT_EQ(dark.rgb() & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_NEAR(dark.alphaF(), 0.2, 0.005);
    // 0.85 * 0.07 is 0.0595; the hairline below comes to 0.068.
    EXPECT_NEAR(Theme::subtleFill(Appearance::light).alphaF(), 0.85 * 0.07, 0.005);
    EXPECT_NEAR(Theme::hairline(Appearance::dark).alphaF(), 0.85 * 0.08, 0.005);
}

TEST(ThemeTest, MotionRuleReduceMotionFirstThenTheCallerThenTheDefaultSpring) {
    // The owl spring differs from both the quick ease and the default spring, so each result shows
    // which rule decided.
    const Animation caller = Theme::owlSpring();
    EXPECT_EQ(Motion::resolved(caller, true), Theme::quickEase());
    EXPECT_EQ(Motion::resolved(std::nullopt, true), Theme::quickEase());
    EXPECT_EQ(Motion::resolved(caller, false), caller);
    const Animation spring = Motion::resolved(std::nullopt, false);
    EXPECT_EQ(spring.curve, Animation::Curve::spring);
    EXPECT_DOUBLE_EQ(spring.response, 0.32);
    EXPECT_DOUBLE_EQ(spring.dampingFraction, 0.86);
    EXPECT_EQ(Theme::quickEase().durationMs(), 120);
    EXPECT_DOUBLE_EQ(Theme::owlSpring().response, 0.38);
    EXPECT_DOUBLE_EQ(Theme::owlSpring().dampingFraction, 0.78);
}

TEST(ThemeTest, CurvesStartAtZeroEndAtOneAndTheSpringSettles) {
    for (const Animation& a :
         {Theme::quickEase(), Animation::easeOut(0.12), Motion::defaultSpring(), Theme::owlSpring()}) {
        EXPECT_DOUBLE_EQ(a.progress(0), 0);
        EXPECT_DOUBLE_EQ(a.progress(1), 1);
        EXPECT_GT(a.progress(0.5), 0.3);
    }
    // An underdamped spring overshoots a little and is within a thousandth near its end.
    const Animation owl = Theme::owlSpring();
    double peak = 0;
    // Samples the run in steps of 0.01 to find the highest point of the overshoot.
    for (int i = 0; i <= 100; ++i)
        peak = std::max(peak, owl.progress(i / 100.0));
    EXPECT_GT(peak, 1.0);
    EXPECT_LT(peak, 1.1);
    // progress(1) is exactly 1, so a value this close just before it means the end brings no
    // visible jump.
    EXPECT_NEAR(owl.progress(0.99), 1, 0.002);
    EXPECT_GT(owl.durationMs(), 300);
    EXPECT_LT(owl.durationMs(), 800);
}

TEST(ThemeTest, MotionAnimatesWithTheQuickEaseUnderReduceMotion) {
    Motion motion(Theme::owlSpring());
    motion.animate(0.0, 1.0, true);
    EXPECT_EQ(motion.duration(), 120);
    EXPECT_EQ(motion.activeAnimation(), Theme::quickEase());
    motion.animate(0.0, 1.0, false);
    EXPECT_EQ(motion.activeAnimation(), Theme::owlSpring());
    // Moves the animation straight to its end, so the final value can be read without running the
    // event loop.
    motion.setCurrentTime(motion.duration());
    EXPECT_DOUBLE_EQ(motion.currentValue().toDouble(), 1.0);
}

} // namespace
