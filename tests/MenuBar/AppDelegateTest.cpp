// SPDX-License-Identifier: MIT
#include "MenuBar/AppDelegate.h"

#include "Style/NonActivatingPanel.h"

#include <QApplication>
#include <QWidget>
#include <gtest/gtest.h>

// Reopening opens the popover only while none of the application's own windows is on screen; the
// toast and the popover itself are not such windows.
TEST(AppDelegateTest, OnlyTheApplicationsOwnWindowsCountAsVisible) {
    EXPECT_FALSE(AppDelegate::hasVisibleWindows());

    NonActivatingPanel toast;
    toast.resize(200, 40);
    toast.show();
    QWidget popover(nullptr, Qt::Popup | Qt::FramelessWindowHint);
    popover.resize(320, 400);
    popover.show();
    QApplication::processEvents();
    ASSERT_TRUE(toast.isVisible());
    EXPECT_FALSE(AppDelegate::hasVisibleWindows());

    QWidget settings;
    settings.resize(400, 300);
    settings.show();
    QApplication::processEvents();
    EXPECT_TRUE(AppDelegate::hasVisibleWindows());
    settings.hide();
    EXPECT_FALSE(AppDelegate::hasVisibleWindows());
}

TEST(AppDelegateTest, BeforeTheLaunchReopenAndQuitTouchNothing) {
    AppDelegate delegate;
    EXPECT_FALSE(delegate.applicationShouldHandleReopen(false));
    EXPECT_EQ(delegate.statusItem(), nullptr);
    // Without a status item the stop at quit does not build the application model.
    delegate.applicationWillTerminate();
    EXPECT_EQ(delegate.mainMenu(), nullptr);
}
