// SPDX-License-Identifier: MIT
#include "Style/Toast.h"
#include "Style/ToastView.h"
#include "Style/ToastWindow.h"

#include "Platform/X11Compositor.h"

#include "TestSupport.h"

#include <QApplication>
#include <QMouseEvent>
#include <QProcess>
#include <QScreen>
#include <QWindow>
#include <gtest/gtest.h>

namespace {

// Tests the toast against a live X display and window manager, with xdotool as the outside
// witness. The helper runs one command and returns its output, which tells which window the
// manager holds active and also sends real pointer input. The test first makes a plain window
// active, then shows the toast over it and checks that neither the activation nor a click goes to
// the toast.
QString xdotool(const QStringList& args) {
    QProcess p;
    p.start(QStringLiteral("xdotool"), args);
    // A timeout or a program that cannot start gives an empty string, which toULongLong reads as 0
    // and so matches no window.
    if (!p.waitForFinished(5000)) return {};
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// The pixel the X server shows at a point of the screen, read from the root window.
QRgb screenPixel(const QPoint& global) {
    return QGuiApplication::primaryScreen()
        ->grabWindow(0, global.x(), global.y(), 1, 1)
        .toImage()
        .pixel(0, 0);
}

class Beneath : public QWidget {
  public:
    int presses = 0;

  protected:
    void mousePressEvent(QMouseEvent*) override { ++presses; }
};

TEST(ToastX11Test, ShowingNeverActivatesTheToastAndClicksReachTheWindowBeneath) {
    ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY"));
    ASSERT_FALSE(xdotool({QStringLiteral("version")}).isEmpty()) << "xdotool is missing";

    Beneath beneath;
    beneath.setWindowTitle(QStringLiteral("beneath"));
    beneath.setGeometry(200, 0, 880, 300);
    beneath.show();
    beneath.activateWindow();
    // Qt takes the window as active on the focus event; the window manager names it in
    // _NET_ACTIVE_WINDOW, which xdotool reads, a moment later.
    const auto activeWindow = [] { return xdotool({QStringLiteral("getactivewindow")}); };
    ASSERT_TRUE(test::waitUntil(
        [&] { return beneath.isActiveWindow() && activeWindow().toULongLong() == beneath.winId(); }, 5000));
    const QString activeBefore = activeWindow();
    ASSERT_EQ(activeBefore.toULongLong(), beneath.winId());

    Toast toast;
    toast.show(QStringLiteral("Keeping your computer awake"), true);
    ToastWindow* panel = toast.panelWindow();
    ASSERT_TRUE(
        test::waitUntil([&] { return panel->windowHandle() && panel->windowHandle()->isExposed(); }, 3000));
    test::spin(300);

    EXPECT_FALSE(panel->isActiveWindow());
    EXPECT_NE(QGuiApplication::focusWindow(), panel->windowHandle());
    EXPECT_EQ(xdotool({QStringLiteral("getactivewindow")}), activeBefore);
    EXPECT_TRUE(beneath.isActiveWindow());

    // A click on the toast lands on the window beneath it.
    const QPoint centre = panel->geometry().center();
    xdotool({QStringLiteral("mousemove"), QString::number(centre.x()), QString::number(centre.y()),
             QStringLiteral("click"), QStringLiteral("1")});
    EXPECT_TRUE(test::waitUntil([&] { return beneath.presses > 0; }, 3000));
    EXPECT_FALSE(panel->isActiveWindow());

    // Showing again while visible still takes nothing.
    toast.show(QStringLiteral("Your computer can sleep"), false);
    test::spin(200);
    EXPECT_EQ(xdotool({QStringLiteral("getactivewindow")}), activeBefore);
}

TEST(ToastX11Test, WithoutACompositorOnlyTheCapsuleIsShown) {
    ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY"));
    ASSERT_FALSE(X11Compositor::isRunning()) << "the test display runs openbox alone";
    // A white desktop behind, so a black margin or corner would show.
    QWidget desktop;
    desktop.setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnBottomHint);
    desktop.setStyleSheet(QStringLiteral("background: white"));
    desktop.setGeometry(QGuiApplication::primaryScreen()->geometry());
    desktop.show();
    ASSERT_TRUE(
        test::waitUntil([&] { return desktop.windowHandle() && desktop.windowHandle()->isExposed(); }));
    test::spin(200);

    Toast toast;
    // A second show with a shorter text reuses the window: the shape follows the new capsule.
    for (const char* message : {"Keeping your computer awake", "Your computer can sleep"}) {
        SCOPED_TRACE(message);
        toast.show(QString::fromUtf8(message), true);
        ToastWindow* panel = toast.panelWindow();
        ASSERT_TRUE(test::waitUntil(
            [&] { return panel->windowHandle() && panel->windowHandle()->isExposed(); }, 3000));
        ASSERT_TRUE(test::waitUntil([&] { return toast.view()->scale() == 1.0; }, 3000)); // popped
        test::spin(300);

        const QRect frame = panel->geometry();
        const QRectF capsule = toast.view()->capsuleRect().translated(frame.topLeft());
        const QPoint inCapsule(int(capsule.left()) + 4, int(capsule.center().y()));
        // The margin and the capsule's rounded ends show the desktop; the capsule shows itself.
        const QPoint outside[] = {
            frame.topLeft(), frame.bottomRight(), capsule.topLeft().toPoint() + QPoint(2, 2),
            capsule.bottomRight().toPoint() - QPoint(3, 3), QPoint(frame.center().x(), frame.top() + 2)};
        for (const QPoint& p : outside)
            EXPECT_EQ(screenPixel(p), qRgb(255, 255, 255)) << p.x() << "," << p.y();
        const QRgb inside = screenPixel(inCapsule);
        EXPECT_NE(inside, qRgb(255, 255, 255));
        EXPECT_GT(qGray(inside), 160) << "the light capsule, not black";
    }
    toast.hide();
}

} // namespace
