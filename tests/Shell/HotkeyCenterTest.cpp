// SPDX-License-Identifier: MIT
#include "Shell/HotkeyCenter.h"
#include "TestSupport.h"

#include <QGuiApplication>
#include <QLoggingCategory>
#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

namespace {

// Checks how HotkeyCenter keeps its books when there is neither an X grab nor a portal to carry a
// shortcut: names lead to ids, ids lead to entries, and dispatch runs the action of an id. A live
// registration is refused in this setting, so tests that need an entry suspend the centre before
// registering. Calling dispatch with an id stands in for the key press. Ids start at 1 in each new
// centre, which is why the tests can write them as plain numbers.
const Shortcut defaultShortcut(KEY_W, Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
const Shortcut otherShortcut(KEY_Q, Qt::ControlModifier | Qt::ShiftModifier);

class HotkeyCenterTest : public ::testing::Test {
  protected:
    // The tests look for messages of the hotkey category, including debug ones, which have to be
    // switched on to be logged at all.
    void SetUp() override { QLoggingCategory::setFilterRules(QStringLiteral("hotkey.debug=true")); }
    void TearDown() override { QLoggingCategory::setFilterRules(QString()); }
};

// This test runs without an X display and without a shortcuts portal, as on a Wayland desktop that
// offers apps no global shortcut.
TEST_F(HotkeyCenterTest, WithoutX11OrPortalNoShortcutIsAvailableAndTheReasonLoggedOnce) {
    ASSERT_NE(QGuiApplication::platformName(), "xcb");
    test::LogCapture log;
    HotkeyCenter center;
    int runs = 0;
    EXPECT_EQ(failureKind(center.registerShortcut(defaultShortcut, "toggle", [&] { ++runs; })),
              Error::Kind::unavailable);
    EXPECT_EQ(failureKind(center.registerShortcut(otherShortcut, "toggle", [&] { ++runs; })),
              Error::Kind::unavailable);
    // Two refusals, one message: the reason is not repeated for the second attempt.
    EXPECT_EQ(log.countContaining("hotkey", "no X11 display and no shortcuts portal"), 1);
    EXPECT_EQ(log.countContaining("hotkey", "is taken"), 0);
    EXPECT_TRUE(center.names().empty());
    EXPECT_TRUE(center.entries().empty());
    EXPECT_EQ(center.nextID(), 3u); // a refused registration still used its id
    // Id 1 went to the first refused attempt, whose action must not have been kept.
    center.dispatch(1);
    EXPECT_EQ(runs, 0);
}

TEST_F(HotkeyCenterTest, OneRegistrationPerNameAndIdsAreNeverReused) {
    HotkeyCenter center;
    center.suspend(); // registrations then need no grab
    QStringList ran;
    ASSERT_TRUE(center.registerShortcut(defaultShortcut, "toggle", [&] { ran << "first"; }));
    ASSERT_TRUE(center.registerShortcut(otherShortcut, "toggle", [&] { ran << "second"; }));
    ASSERT_EQ(center.names().size(), 1u);
    // The second registration under the same name takes id 2 and drops entry 1 instead of adding
    // to it.
    EXPECT_EQ(center.names().at("toggle"), 2u);
    ASSERT_EQ(center.entries().size(), 1u);
    EXPECT_EQ(center.entries().at(2).shortcut, otherShortcut);
    EXPECT_FALSE(center.entries().at(2).reference);
    center.unregister("toggle");
    // Unregistering a name twice, or one that was never registered, must do nothing.
    center.unregister("toggle");
    center.unregister("never");
    ASSERT_TRUE(center.registerShortcut(defaultShortcut, "toggle", [&] { ran << "third"; }));
    // Ids 1 and 2 are both free by now, yet the next one is 3, so a late press carrying an old id
    // can't run a newer action.
    EXPECT_EQ(center.names().at("toggle"), 3u);
    EXPECT_EQ(center.nextID(), 4u);
}

TEST_F(HotkeyCenterTest, DispatchRunsOnlyKnownIdsAndNothingWhileSuspended) {
    test::LogCapture log;
    HotkeyCenter center;
    center.suspend();
    int runs = 0;
    ASSERT_TRUE(center.registerShortcut(defaultShortcut, "toggle", [&] { ++runs; }));
    EXPECT_TRUE(log.contains("hotkey", "Registered shortcut Ctrl+Alt+Super+KEY_W"));
    center.dispatch(1);
    EXPECT_EQ(runs, 0);
    center.resume(); // refused here (no display, no portal): only logged, the entry stays without a grab
    EXPECT_EQ(log.countContaining("hotkey", "no X11 display and no shortcuts portal"), 1);
    ASSERT_EQ(center.entries().count(1), 1u);
    EXPECT_FALSE(center.entries().at(1).reference);
    // Dispatch goes by the id and the suspended state, not by the grab, so entry 1 runs without
    // one. Ids 0 and 77 were never handed out and are ignored, which leaves runs at 1.
    center.dispatch(1);
    center.dispatch(0);
    center.dispatch(77);
    EXPECT_EQ(runs, 1);

    // An action that unregisters itself.
    ASSERT_FALSE(center.isSuspended());
    center.suspend();
    center.suspend();
    // The action removes its own entry and then still uses its captures, so dispatch must keep the
    // callable alive until it returns. The first dispatch(2) takes runs from 1 to 2; the second
    // finds no entry.
    ASSERT_TRUE(center.registerShortcut(otherShortcut, "self", [&] {
        center.unregister("self");
        ++runs;
    }));
    center.resume();
    center.resume();
    center.dispatch(2);
    center.dispatch(2);
    EXPECT_EQ(runs, 2);
}

} // namespace
