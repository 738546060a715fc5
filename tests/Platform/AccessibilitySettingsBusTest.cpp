// SPDX-License-Identifier: MIT
#include "Platform/AccessibilitySettings.h"

#include "TestSupport.h"

#include <QDBusVariant>
#include <QJsonArray>
#include <gtest/gtest.h>

namespace {

// These tests drive AccessibilitySettings against a mock desktop portal on the session bus,
// checking the values it loads and the changes it announces. A test that needs a portal builds its
// rows with row() and settings() and starts the mock first; Loaded then creates the reader and
// blocks until it has loaded. Later edits go through set(), which asks the mock to change a value,
// and the test waits for the reader to catch up. Loaded counts the changed signals, so a test can
// tell one combined announcement from several.
const QString portal = QStringLiteral("org.freedesktop.portal.Desktop");
const QString path = QStringLiteral("/org/freedesktop/portal/desktop");

QJsonObject settings(std::initializer_list<QJsonArray> rows) {
    QJsonArray all;
    for (const QJsonArray& r : rows)
        all.append(r);
    return QJsonObject{{"settings", all}};
}
QJsonArray row(const char* ns, const char* key, const char* signature, const QJsonValue& value) {
    return QJsonArray{ns, key, signature, value};
}

// Counts every changed signal received since construction. The lambda captures this, so an
// instance must stay where it was built.
struct Loaded {
    AccessibilitySettings settings{test::connection(test::Bus::Session)};
    int changes = 0;
    Loaded() {
        // Connected before the wait, because the event loop runs during it and a signal sent while
        // loading must be counted.
        QObject::connect(&settings, &AccessibilitySettings::changed, [this] { ++changes; });
        test::waitUntil([this] { return settings.isLoaded(); });
    }
};

// The value is wrapped in a QDBusVariant so that it travels as a D-Bus variant and keeps its own
// type, such as unsigned 1u or a bool.
void set(const test::MockService& mock, const char* ns, const char* key, const QVariant& value) {
    mock.call(path, QStringLiteral("org.vellmora.Mock"), QStringLiteral("SetSetting"),
              {QString::fromLatin1(ns), QString::fromLatin1(key), QVariant::fromValue(QDBusVariant(value))});
}

TEST(AccessibilitySettingsBusTest, WithoutAPortalMotionIsAllowedAndContrastStandard) {
    ASSERT_TRUE(test::servicesRunning());
    Loaded s;
    // The wait in Loaded discards its result, so this proves that loading ends even without a
    // portal, and that the defaults below aren't just values read too early.
    ASSERT_TRUE(s.settings.isLoaded());
    EXPECT_FALSE(s.settings.reduceMotion());
    EXPECT_FALSE(s.settings.increaseContrast());
    EXPECT_FALSE(s.settings.reduceTransparency());
    EXPECT_EQ(s.changes, 0);
}

TEST(AccessibilitySettingsBusTest, ReadsTheStandardAppearanceKeys) {
    ASSERT_TRUE(test::servicesRunning());
    test::MockService mock(test::templatePath("portal_settings"), test::Bus::Session, portal,
                           settings({row("org.freedesktop.appearance", "reduced-motion", "u", 1),
                                     row("org.freedesktop.appearance", "contrast", "u", 1),
                                     // The standard keys win over the desktop's own.
                                     row("org.gnome.desktop.interface", "enable-animations", "b", true)}));
    ASSERT_TRUE(mock.isRunning());
    Loaded s;
    EXPECT_TRUE(s.settings.reduceMotion());
    EXPECT_TRUE(s.settings.increaseContrast());
    // No row mentions transparency: it follows from contrast being 1.
    EXPECT_TRUE(s.settings.reduceTransparency());
    // Three values moved away from their defaults during loading, yet they're announced together
    // as one change.
    EXPECT_EQ(s.changes, 1);
}

TEST(AccessibilitySettingsBusTest, FallsBackToGnomeAndKdeKeys) {
    ASSERT_TRUE(test::servicesRunning());
    {
        test::MockService mock(
            test::templatePath("portal_settings"), test::Bus::Session, portal,
            settings({row("org.gnome.desktop.interface", "enable-animations", "b", false),
                      row("org.gnome.desktop.a11y.interface", "high-contrast", "b", true)}));
        // Declared after the mock, so it's destroyed before it when the block ends. Each block has
        // its own pair, which keeps one desktop's keys out of the next case.
        Loaded s;
        EXPECT_TRUE(s.settings.reduceMotion());
        EXPECT_TRUE(s.settings.increaseContrast());
    }
    {
        test::MockService mock(
            test::templatePath("portal_settings"), test::Bus::Session, portal,
            settings({row("org.kde.kdeglobals.KDE", "AnimationDurationFactor", "d", 0.0)}));
        Loaded s;
        EXPECT_TRUE(s.settings.reduceMotion());
        EXPECT_FALSE(s.settings.increaseContrast());
    }
    {
        test::MockService mock(
            test::templatePath("portal_settings"), test::Bus::Session, portal,
            settings({row("org.kde.kdeglobals.KDE", "AnimationDurationFactor", "d", 0.5)}));
        Loaded s;
        // Only a factor of 0 means reduced motion; 0.5 merely shortens animations.
        EXPECT_FALSE(s.settings.reduceMotion());
    }
}

TEST(AccessibilitySettingsBusTest, ASettingChangedNoticeUpdatesTheValuesAndTellsOnce) {
    ASSERT_TRUE(test::servicesRunning());
    test::MockService mock(test::templatePath("portal_settings"), test::Bus::Session, portal,
                           settings({row("org.freedesktop.appearance", "contrast", "u", 0)}));
    Loaded s;
    EXPECT_FALSE(s.settings.increaseContrast());
    EXPECT_EQ(s.changes, 0);

    set(mock, "org.freedesktop.appearance", "contrast", QVariant::fromValue(1u));
    ASSERT_TRUE(test::waitUntil([&] { return s.settings.increaseContrast(); }));
    EXPECT_TRUE(s.settings.reduceTransparency());
    EXPECT_EQ(s.changes, 1);

    // A notice that leaves the values as they are tells nobody.
    set(mock, "org.freedesktop.appearance", "color-scheme", QVariant::fromValue(1u));
    set(mock, "org.gnome.desktop.interface", "enable-animations", true);
    // The absence of a signal can't be waited for by condition, so the loop runs for a fixed time
    // to let a wrong one arrive.
    test::spin(200);
    EXPECT_EQ(s.changes, 1);

    set(mock, "org.gnome.desktop.interface", "enable-animations", false);
    ASSERT_TRUE(test::waitUntil([&] { return s.settings.reduceMotion(); }));
    EXPECT_EQ(s.changes, 2);
}

} // namespace
