// SPDX-License-Identifier: MIT
#include "Engine/AppModel.h"
#include "Engine/SettingsStore.h"
#include "Onboarding/OnboardingWindow.h"
#include "Shell/AppComposition.h"
#include "Shell/AppDelegate.h"
#include "TestSupport.h"

#include <QWidget>
#include <gtest/gtest.h>

// "Reset All Settings" forgets the finished walkthrough and opens it again at once.
TEST(AppDelegateResetBusTest, ResetReopensTheWalkthrough) {
    ASSERT_TRUE(test::servicesRunning());
    AppComposition composition;
    AppDelegate delegate(composition);
    SettingsStore& settings = composition.model().settings();
    settings.setHasCompletedOnboarding(true);
    settings.setShowTimeInPanel(false);
    ASSERT_EQ(delegate.onboardingWindow(), nullptr);

    delegate.resetAll();
    EXPECT_FALSE(settings.hasCompletedOnboarding());
    EXPECT_TRUE(settings.showTimeInPanel());
    ASSERT_NE(delegate.onboardingWindow(), nullptr);
    EXPECT_TRUE(test::waitUntil([&] { return delegate.onboardingWindow()->window()->isVisible(); }));
}
