// SPDX-License-Identifier: MIT
#include "Settings/SafetySettingsPane.h"

#include "Blocks/PaneLabel.h"
#include "Blocks/PermissionCard.h"
#include "Blocks/SwitchToggle.h"
#include "PopoverFixture.h"
#include "Style/Theme.h"
#include "TestSupport.h"

#include <QCheckBox>
#include <QSlider>
#include <gtest/gtest.h>

using popover::Fixture;

namespace {

// The system's answers, counted.
class FakeAuthority : public PermissionAuthority {
  public:
    // Answers before it returns, so a test can check the count and the shown status directly after
    // the call that caused the read.
    void currentStatus(Permission p, QObject*, std::function<void(PermissionStatus)> done) override {
        ++reads;
        asked = p;
        done(status);
    }

    PermissionStatus status = PermissionStatus::unavailable;
    int reads = 0;
    // Empty until the first read, then the permission asked for last.
    std::optional<Permission> asked;
};

const QString message = QStringLiteral("Lets Vellmora warn you.");

} // namespace

TEST(PermissionCard, showsTheStatusItReadsAndPollsOnlyOnScreen) {
    FakeAuthority authority;
    PermissionCard card(Permission::notifications, message, authority);
    // Building the card reads nothing: the status is still empty and the authority has not been
    // asked.
    EXPECT_EQ(card.status(), std::nullopt);
    EXPECT_EQ(authority.reads, 0);
    EXPECT_FALSE(card.isPolling());

    card.show();
    // The first read at once, on coming on screen.
    EXPECT_EQ(authority.reads, 1);
    EXPECT_EQ(authority.asked, Permission::notifications);
    EXPECT_EQ(card.status(), PermissionStatus::unavailable);
    EXPECT_EQ(card.shownBadgeText(), QStringLiteral("No notification service running"));
    EXPECT_TRUE(card.isPolling());

    // A change in the system shows within about a second, without any action here.
    authority.status = PermissionStatus::granted;
    // The limit leaves room for two polls about a second apart, so one slow tick does not fail the
    // test.
    ASSERT_TRUE(test::waitUntil([&] { return card.status() == PermissionStatus::granted; }, 2500));
    EXPECT_EQ(card.shownBadgeText(), QStringLiteral("Allowed"));

    card.hide();
    EXPECT_FALSE(card.isPolling());
    const int readsWhenHidden = authority.reads;
    // Longer than one polling interval of about a second, so a timer left running would add a read
    // here.
    test::spin(1300);
    EXPECT_EQ(authority.reads, readsWhenHidden);
}

TEST(PermissionCard, badgeNamesTheStatus) {
    EXPECT_EQ(PermissionCard::badgeText(PermissionStatus::granted), QStringLiteral("Allowed"));
    // Without a notification server there is nothing to ask for.
    EXPECT_EQ(PermissionCard::badgeText(PermissionStatus::unavailable),
              QStringLiteral("No notification service running"));
}

TEST(SafetySettingsPane, eachControlWritesTheStoreAndShowsItBack) {
    Fixture f;
    FakeAuthority authority;
    SafetySettingsPane pane(*f.settings, authority);
    pane.show();
    // The rest of the test counts on these defaults, so it stops here if they differ.
    ASSERT_TRUE(f.settings->batteryGuardEnabled());
    ASSERT_EQ(f.settings->batteryThreshold(), 20);
    // The slider counts notches and not percent, so its value times the step gives the threshold.
    EXPECT_EQ(pane.thresholdSlider()->value() * SafetySettingsPane::step, 20);
    EXPECT_EQ(pane.thresholdLabel()->text(), QStringLiteral("20 %"));

    // One notch up stores 25 at once.
    pane.thresholdSlider()->triggerAction(QSlider::SliderSingleStepAdd);
    EXPECT_EQ(f.settings->batteryThreshold(), 25);
    // A second store reads the defaults again, which shows that the value was written out and not
    // only held in memory.
    EXPECT_EQ(f.reread().batteryThreshold(), 25);
    EXPECT_EQ(pane.thresholdLabel()->text(), QStringLiteral("25 %"));
    // The slider's ends are 5 and 50.
    pane.thresholdSlider()->triggerAction(QSlider::SliderToMinimum);
    EXPECT_EQ(f.settings->batteryThreshold(), 5);
    pane.thresholdSlider()->triggerAction(QSlider::SliderToMaximum);
    EXPECT_EQ(f.settings->batteryThreshold(), 50);
    // Fractions are cut off, not rounded: 24.9 gives 24, and the result is not snapped to a notch
    // either.
    EXPECT_EQ(SafetySettingsPane::thresholdFromSlider(24.9), 24);

    struct Case {
        const char* name;
        QAbstractButton* control;
        // Takes the store as an argument so that the same function can read both the live store
        // and the reread one.
        std::function<bool(const SettingsStore&)> read;
    };
    const Case cases[] = {
        {"battery guard", pane.batteryGuardSwitch(),
         [](const SettingsStore& s) { return s.batteryGuardEnabled(); }},
        {"low power", pane.lowPowerSwitch(), [](const SettingsStore& s) { return s.respectLowPowerMode(); }},
        {"warn", pane.warnSwitch(), [](const SettingsStore& s) { return s.warnBeforeEnd(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Taken from the store, so the loop works whether a setting starts on or off.
        const bool before = c.read(*f.settings);
        EXPECT_EQ(c.control->isChecked(), before);
        c.control->click();
        EXPECT_EQ(c.read(*f.settings), !before);
        EXPECT_EQ(c.read(f.reread()), !before);
        // The second click checks the way back and restores the setting, so the cases do not
        // affect each other or the checks after the loop.
        c.control->click();
        EXPECT_EQ(c.read(*f.settings), before);
    }

    // Guard off: only the "Below" row is disabled; a change made elsewhere shows at once.
    f.settings->setBatteryGuardEnabled(false);
    EXPECT_FALSE(pane.batteryGuardSwitch()->isChecked());
    EXPECT_FALSE(pane.belowRow()->isEnabled());
    EXPECT_FALSE(pane.thresholdSlider()->isEnabled());
    // Its words dim with the slider: "Below" and the percentage are drawn in a fainter ink.
    const QList<PaneLabel*> words = pane.belowRow()->findChildren<PaneLabel*>();
    // Without this count the loop below would pass on an empty list.
    EXPECT_GE(words.size(), 2);
    // Both colour groups are read straight from the palette, so the comparison does not depend on
    // the state the label is in.
    for (PaneLabel* label : words)
        EXPECT_LT(label->palette().color(QPalette::Disabled, QPalette::WindowText).alphaF(),
                  label->palette().color(QPalette::Active, QPalette::WindowText).alphaF())
            << label->text().toStdString();
    EXPECT_TRUE(pane.batteryGuardSwitch()->isEnabled());
    EXPECT_TRUE(pane.lowPowerSwitch()->isEnabled());
    EXPECT_TRUE(pane.warnSwitch()->isEnabled());
    // The guard is still off here: the disabled row has to follow the store all the same.
    f.settings->setBatteryThreshold(35);
    EXPECT_EQ(pane.thresholdLabel()->text(), QStringLiteral("35 %"));
    EXPECT_EQ(pane.thresholdSlider()->value() * SafetySettingsPane::step, 35);
    // The card inside the pane asks the same fake authority, whose status was left at its default.
    EXPECT_EQ(pane.permissionCard()->status(), PermissionStatus::unavailable);
}

TEST(SafetySettingsPane, theSwitchesAreThePaintedSwitchAndTheSliderIsInTheAccent) {
    Fixture f;
    FakeAuthority authority;
    SafetySettingsPane pane(*f.settings, authority);
    pane.show();
    for (QAbstractButton* control : {pane.batteryGuardSwitch(), pane.lowPowerSwitch(), pane.warnSwitch()}) {
        EXPECT_NE(dynamic_cast<SwitchToggle*>(control), nullptr);
        // The accessible name is what a screen reader announces for the switch.
        EXPECT_FALSE(control->accessibleName().isEmpty());
    }
    // Light comes twice, so the last pass also checks the way back from dark.
    for (Appearance appearance : {Appearance::light, Appearance::dark, Appearance::light}) {
        QPalette palette = pane.palette();
        palette.setColor(QPalette::Window, Theme::windowBackground(appearance));
        palette.setColor(QPalette::WindowText, Theme::labelColor(appearance));
        pane.setPalette(palette);
        // Only Window and WindowText were set above, so the pane itself has to work out the accent
        // from the new palette and pass it to the slider.
        EXPECT_EQ(pane.thresholdSlider()->palette().color(QPalette::Highlight), Theme::accent(appearance));
    }
}
