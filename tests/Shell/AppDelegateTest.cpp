// SPDX-License-Identifier: MIT
#include "Shell/AppDelegate.h"

#include "Engine/Defaults.h"
#include "Engine/SettingsStore.h"
#include "Platform/SettingsFile.h"
#include "Shell/AppComposition.h"
#include "Style/ToastWindow.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>
#include <vector>

// Reopening opens the popover only while none of the application's own windows is on screen; the
// toast and the popover itself are not such windows.
TEST(AppDelegateTest, OnlyTheApplicationsOwnWindowsCountAsVisible) {
    EXPECT_FALSE(AppDelegate::hasVisibleWindows());

    ToastWindow toast;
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
    AppComposition composition;
    AppDelegate delegate(composition);
    delegate.reopen(false);
    EXPECT_EQ(delegate.statusItem(), nullptr);
    // Without a status item the stop at quit does not build the application model.
    delegate.shutdown();
}

// The walkthrough's end marks it completed and touches the login item only when the choice differs
// from whether it is enabled now.
TEST(AppDelegateTest, TheWalkthroughsChoiceChangesTheLoginItemOnlyWhenItDiffers) {
    struct Case {
        bool choice;
        AutostartStatus status;
        std::vector<bool> calls;
    };
    const std::vector<Case> cases{
        {true, AutostartStatus::enabled, {}},        {true, AutostartStatus::notRegistered, {true}},
        {true, AutostartStatus::notFound, {true}},   {false, AutostartStatus::enabled, {false}},
        {false, AutostartStatus::notRegistered, {}}, {false, AutostartStatus::notFound, {}},
    };
    for (const Case& c : cases) {
        QTemporaryDir dir;
        SettingsFile store(dir.filePath(QStringLiteral("defaults.json")));
        SettingsStore settings{Defaults(store)};
        ASSERT_FALSE(settings.hasCompletedOnboarding());
        std::vector<bool> calls;
        AppDelegate::completeOnboarding(settings, c.choice, c.status,
                                        [&](bool enabled) { calls.push_back(enabled); });
        EXPECT_TRUE(settings.hasCompletedOnboarding());
        EXPECT_EQ(calls, c.calls) << c.choice << " " << int(c.status);
    }
}
