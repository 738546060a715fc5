// SPDX-License-Identifier: MIT
#include "Style/Toast.h"
#include "Style/ToastView.h"
#include "Style/ToastWindow.h"

#include "TestSupport.h"

#include <QApplication>
#include <QMouseEvent>
#include <QProcess>
#include <QWindow>
#include <gtest/gtest.h>

namespace {

QString xdotool(const QStringList& args) {
    QProcess p;
    p.start(QStringLiteral("xdotool"), args);
    if (!p.waitForFinished(5000)) return {};
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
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

} // namespace
