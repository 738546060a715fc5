// SPDX-License-Identifier: MIT
// The four pages of the walkthrough, light and dark, as pictures under the build folder's gallery.
#include "Blocks/PermissionAuthority.h"
#include "Onboarding/OnboardingState.h"
#include "Onboarding/OnboardingView.h"
#include "Onboarding/PanelIllustration.h"
#include "Onboarding/WakeIllustration.h"
#include "Style/Appearance.h"
#include "TestSupport.h"
#include "ThemePalette.h"

#include <QDir>
#include <QImage>
#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

namespace {

// A session without a notification server.
class NoNotificationServer : public PermissionAuthority {
  public:
    void currentStatus(Permission, QObject*, std::function<void(PermissionStatus)> done) override {
        done(PermissionStatus::unavailable);
    }
};

// Runs the page's pictures to their end and lets the last animations settle.
void settle(QWidget& view) {
    // The views carry no meta-object of their own, so they are told apart by their C++ type.
    for (QWidget* w : view.findChildren<QWidget*>()) {
        IllustrationTask* task = nullptr;
        if (auto* wake = dynamic_cast<WakeIllustration*>(w)) task = &wake->task();
        if (auto* strip = dynamic_cast<PanelIllustration*>(w)) task = &strip->task();
        while (task && task->isRunning())
            task->wakeNow();
    }
    test::spin(1300);
}

} // namespace

TEST(OnboardingGalleryTest, EveryPageLightAndDark) {
    const QString folder = QStringLiteral(VELLMORA_BINARY_DIR "/gallery");
    ASSERT_TRUE(QDir().mkpath(folder));
    NoNotificationServer authority;
    const Shortcut shortcut(KEY_SPACE, Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    for (const Appearance appearance : {Appearance::light, Appearance::dark}) {
        for (const OnboardingState::Step step : OnboardingState::allSteps) {
            OnboardingState state;
            state.reduceMotion = [] { return false; };
            OnboardingView view(state, shortcut, authority);
            view.setPalette(test::themePalette(appearance));
            view.setAutoFillBackground(true);
            view.show();
            while (state.step() != step)
                state.next();
            view.finishTransition();
            settle(view);
            const QImage image = view.grab().toImage();
            ASSERT_EQ(image.size() / image.devicePixelRatio(), QSize(560, 470));
            const QString name = QStringLiteral("%1/onboarding-%2-%3.png")
                                     .arg(folder)
                                     .arg(rawValue(step))
                                     .arg(appearance == Appearance::light ? "light" : "dark");
            EXPECT_TRUE(image.save(name)) << name.toStdString();
        }
    }
}
