// SPDX-License-Identifier: MIT
#include "Style/Toast.h"

#include "Style/Environment.h"
#include "Style/ToastView.h"
#include "Style/ToastWindow.h"

#include "TestSupport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScreen>
#include <gtest/gtest.h>

namespace {

// Drives a toast through showing, fading, hiding and popping in real time, letting the event loop
// run between steps. The toast creates its window at the first show and reuses it, and a later
// show replaces the message and restarts the wait before hiding. Values read straight after a show
// catch an animation at its start, because no events have run yet. Reduced motion is set on the
// application object, which the tests share, so it has to be put back after use.
TEST(ToastTest, HidesOnePointSixSecondsAfterTheLatestShow) {
    Toast toast;
    QElapsedTimer clock;
    clock.start();
    toast.show(QStringLiteral("Keeping your computer awake"), true);
    ToastWindow* panel = toast.panelWindow();
    ASSERT_TRUE(panel);
    test::spin(1000);
    toast.show(QStringLiteral("Your computer can sleep"), false);
    // Taken after the second show, so the delays below count from that one.
    const qint64 second = clock.elapsed();
    EXPECT_EQ(toast.panelWindow(), panel) << "one panel, reused";
    EXPECT_EQ(toast.view()->message(), "Your computer can sleep");
    EXPECT_FALSE(toast.view()->isAwake());

    // Past the first show's 1.6 s the toast is still up.
    test::waitUntil([&] { return clock.elapsed() >= second + 1300; }, 3000);
    // About 2300 ms after the first show, whose own wait would have ended at 1600, and still 300
    // short of the end of the second.
    EXPECT_TRUE(panel->isVisible());
    EXPECT_TRUE(toast.isHideScheduled());
    EXPECT_DOUBLE_EQ(panel->windowOpacity(), 1.0);

    ASSERT_TRUE(test::waitUntil([&] { return !panel->isVisible(); }, 4000));
    const qint64 hidden = clock.elapsed() - second;
    // The window stays visible through the fade as well, so the earliest accepted time is 1700 ms,
    // with 20 ms allowed for timers that fire early.
    EXPECT_GE(hidden, 1600 + 120 - 20);
    EXPECT_LT(hidden, 1600 + 120 + 1500); // generous: the machine may be busy
}

TEST(ToastTest, ShowFadesInFromZeroAndAHideWithoutAPanelDoesNothing) {
    Toast toast;
    // Nothing has been shown yet, so there is no window to hide, and hiding must not create one.
    toast.hide();
    EXPECT_FALSE(toast.panelWindow());
    toast.show(QStringLiteral("Keeping your computer awake"), true);
    EXPECT_LT(toast.panelWindow()->windowOpacity(), 0.5);
    ASSERT_TRUE(test::waitUntil([&] { return toast.panelWindow()->windowOpacity() == 1.0; }, 1000));
    // A show during the fade-out raises it again and the toast stays.
    toast.hide();
    // Long enough for the fade-out to be under way, but not finished, when the next show arrives.
    test::spin(40);
    toast.show(QStringLiteral("Keeping your computer awake"), true);
    // Well beyond the fade's length: had the interrupted hide still run to its end, the window
    // would be gone by now.
    test::spin(300);
    EXPECT_TRUE(toast.panelWindow()->isVisible());
    EXPECT_DOUBLE_EQ(toast.panelWindow()->windowOpacity(), 1.0);
}

TEST(ToastTest, PanelNeverTakesFocusOrClicksAndSitsUnderTheTopOfTheScreen) {
    Toast toast;
    toast.show(QStringLiteral("Keeping your computer awake"), true);
    ToastWindow* panel = toast.panelWindow();
    const Qt::WindowFlags flags = panel->windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::WindowTransparentForInput));
    EXPECT_TRUE(flags.testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_TRUE(flags.testFlag(Qt::WindowStaysOnTopHint));
    // Window types share bits, and SplashScreen for one contains all of Tool's, so the type is
    // masked out and compared whole instead of tested as a flag.
    EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Tool);
    EXPECT_TRUE(panel->testAttribute(Qt::WA_ShowWithoutActivating));

    const QRect area = QApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(panel->geometry().top(), area.top() + 14);
    // Centres are whole pixels, so odd and even widths may differ by one.
    EXPECT_LE(std::abs(panel->geometry().center().x() - area.center().x()), 1);
    EXPECT_EQ(panel->size(), toast.view()->sizeHint());
    EXPECT_NE(QApplication::focusWidget(), toast.view());
}

TEST(ToastTest, TheCapsulePopsUnlessReduceMotionIsOn) {
    Toast toast;
    toast.show(QStringLiteral("Keeping your computer awake"), true);
    EXPECT_TRUE(toast.view()->isShown());
    EXPECT_LT(toast.view()->scale(), 1.0);
    ASSERT_TRUE(test::waitUntil([&] { return toast.view()->scale() == 1.0; }, 1000));

    Environment reduced;
    reduced.reduceMotion = true;
    Environment::set(qApp, reduced);
    toast.show(QStringLiteral("Your computer can sleep"), false);
    // Read before any event runs: the capsule must start at full size. The second reading, 30 ms
    // on, shows that no animation begins late.
    EXPECT_DOUBLE_EQ(toast.view()->scale(), 1.0);
    test::spin(30);
    EXPECT_DOUBLE_EQ(toast.view()->scale(), 1.0);
    Environment::set(qApp, {});
}

} // namespace

namespace {

// The shared toast outlives the application object; leaving the process with it shown must be clean.
TEST(ToastTest, TheSharedToastIsOneInstanceForTheProcess) {
    Toast::shared().show(QStringLiteral("Keeping your computer awake"), true);
    // Compares addresses, so two calls must yield the same object. The toast is left showing on
    // purpose when the test ends.
    EXPECT_EQ(&Toast::shared(), &Toast::shared());
    EXPECT_TRUE(Toast::shared().panelWindow()->isVisible());
}

} // namespace
