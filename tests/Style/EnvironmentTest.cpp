// SPDX-License-Identifier: MIT
#include "Style/Environment.h"
#include "Style/PopupWindow.h"
#include "Style/Theme.h"

#include <QApplication>
#include <gtest/gtest.h>

namespace {

TEST(EnvironmentTest, SettingsAreReadFromTheNearestCarrierAndTheAppearanceFromThePalette) {
    QWidget window;
    QWidget middle(&window);
    QWidget leaf(&middle);
    EXPECT_EQ(Environment::of(&leaf), Environment{});

    Environment app;
    app.increaseContrast = true;
    Environment::set(qApp, app);
    EXPECT_TRUE(Environment::of(&leaf).increaseContrast);

    Environment local;
    local.reduceMotion = true;
    Environment::set(&middle, local);
    EXPECT_TRUE(Environment::of(&leaf).reduceMotion);
    EXPECT_FALSE(Environment::of(&leaf).increaseContrast) << "the nearest carrier wins as a whole";
    EXPECT_FALSE(Environment::of(&window).reduceMotion);

    QPalette dark = window.palette();
    dark.setColor(QPalette::Window, Theme::windowBackground(Appearance::dark));
    window.setPalette(dark);
    EXPECT_EQ(Environment::of(&leaf).appearance, Appearance::dark);
    Environment::set(qApp, {});
}

TEST(EnvironmentTest, PopupsArePlacedUnderTheirAnchorAndKeptOnTheScreen) {
    const QRect screen(0, 0, 1280, 800);
    const QSize size(300, 400);
    struct Case {
        QPoint anchor;
        QPoint topLeft;
    } cases[] = {
        {{640, 24}, {490, 30}},   // centred under the anchor
        {{1270, 24}, {980, 30}},  // pushed in from the right edge
        {{5, 24}, {0, 30}},       // and from the left
        {{640, 700}, {490, 400}}, // lifted to fit above the bottom
    };
    for (const Case& c : cases)
        EXPECT_EQ(PopupWindow::placement(size, c.anchor, screen, 6).topLeft(), c.topLeft);
    // Bigger than the screen: pinned to its top left rather than off screen.
    EXPECT_EQ(PopupWindow::placement(QSize(2000, 2000), {640, 24}, screen, 6).topLeft(), QPoint(0, 0));
}

} // namespace
