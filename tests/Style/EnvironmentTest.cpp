// SPDX-License-Identifier: MIT
#include "Style/Environment.h"
#include "Style/PopupWindow.h"
#include "Style/Theme.h"

#include <QApplication>
#include <gtest/gtest.h>

namespace {

// Checks how Environment::of resolves settings for a widget and where PopupWindow places a popup
// next to a panel. The first test adds carriers from the outside in, the application and then a
// middle widget, and reads them back through a leaf below both. The second test works on plain
// rectangles and points, so it needs no window and no real screen.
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
    // qApp outlives this test, so its settings go back to the defaults; otherwise increaseContrast
    // would leak into later tests of the same process.
    Environment::set(qApp, {});
}

TEST(EnvironmentTest, PopupsOpenBesideTheirPanelAndStayOnTheScreen) {
    const QRect screen(0, 0, 1280, 800);
    const QSize size(300, 400);
    struct Case {
        const char* what;
        QRect available; // the screen less the panel
        QPoint anchor;
        QRect frame;
    } cases[] = {
        {"top panel", {0, 30, 1280, 770}, {640, 15}, {{490, 36}, size}},
        {"top panel, item at the right end", {0, 30, 1280, 770}, {1270, 15}, {{980, 36}, size}},
        {"bottom panel", {0, 0, 1280, 770}, {640, 785}, {{490, 364}, size}},
        {"bottom panel, item at the left end", {0, 0, 1280, 770}, {5, 785}, {{0, 364}, size}},
        {"left panel", {40, 0, 1240, 800}, {20, 300}, {{46, 100}, size}},
        {"right panel", {0, 0, 1240, 800}, {1260, 790}, {{934, 400}, size}},
        // A panel that reserves no space: the nearest screen edge is where it is.
        {"bottom panel without a strut", screen, {640, 790}, {{490, 385}, size}},
        {"top panel without a strut", screen, {640, 10}, {{490, 16}, size}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PopupWindow::placement(size, c.anchor, screen, c.available, 6), c.frame) << c.what;
        EXPECT_TRUE(c.available.contains(PopupWindow::placement(size, c.anchor, screen, c.available, 6)))
            << c.what;
    }
    // Bigger than the screen: pinned to its top left rather than off screen.
    EXPECT_EQ(PopupWindow::placement(QSize(2000, 2000), {640, 24}, screen, screen, 6).topLeft(),
              QPoint(0, 0));

    // Nothing known of the item: the point of the panel nearest the pointer, on the panel.
    const QRect bottomPanel(0, 0, 1280, 770);
    EXPECT_EQ(PopupWindow::panelPoint({300, 500}, screen, bottomPanel), QPoint(300, 770));
    EXPECT_EQ(PopupWindow::panelPoint({300, 500}, screen, screen), QPoint(300, 799));
    EXPECT_EQ(PopupWindow::panelPoint({30, 100}, screen, QRect(40, 0, 1240, 800)), QPoint(39, 100));
    // A second launch with the pointer near the top: the panel is still the one that reserves space.
    EXPECT_EQ(PopupWindow::panelPoint({300, 100}, screen, bottomPanel), QPoint(300, 770));
}

} // namespace

// A tray icon whose frame is known (an XEmbed tray such as trayer, which reserves no space): the popup
// opens beside the icon and never covers it, on whichever edge the tray is.
TEST(EnvironmentTest, PopupsNeverCoverTheTrayIconTheyOpenFrom) {
    const QRect screen(0, 0, 1280, 800);
    const QSize size(320, 520);
    struct Case {
        const char* tray;
        QRect icon;
        QRect frame;
    } cases[] = {
        {"top right, no strut", {1230, 0, 24, 24}, {{960, 29}, size}},
        {"bottom right, no strut", {1230, 776, 24, 24}, {{960, 251}, size}},
        {"bottom middle, no strut", {628, 776, 24, 24}, {{479, 251}, size}},
        {"left edge, no strut", {0, 388, 24, 24}, {{29, 139}, size}},
    };
    for (const Case& c : cases) {
        const QRect frame = PopupWindow::placement(size, c.icon, screen, screen, 6);
        EXPECT_EQ(frame, c.frame) << c.tray;
        EXPECT_FALSE(frame.intersects(c.icon)) << c.tray;
        EXPECT_TRUE(screen.contains(frame)) << c.tray;
    }
}
