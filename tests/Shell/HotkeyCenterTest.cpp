// SPDX-License-Identifier: MIT
#include "Shell/HotkeyCenter.h"
#include "TestSupport.h"

#include <QGuiApplication>
#include <QLoggingCategory>
#include <gtest/gtest.h>

namespace {

// Checks HotkeyCenter's bookkeeping where neither X11 nor a portal can deliver keys. Most tests
// suspend the center first, because a suspended center accepts registrations without a grab;
// names, ids, entries and dispatch can then be examined directly. Names map to ids, ids map to
// entries, and ids count up from 1. A list of system hot keys passed in through the constructor
// decides which shortcuts are refused beforehand.
const Shortcut defaultShortcut(13, Shortcut::control | Shortcut::option | Shortcut::command); // 13:1835008
const Shortcut otherShortcut(12, Shortcut::control | Shortcut::shift);                        // Q

// An invalid QVariant leaves its key out of the dictionary, which is how the cases with a missing
// field are built.
QVariantMap hotKey(QVariant enabled, QVariant code, QVariant modifiers) {
    QVariantMap d;
    if (enabled.isValid()) d.insert(QStringLiteral("kHISymbolicHotKeyEnabled"), enabled);
    if (code.isValid()) d.insert(QStringLiteral("kHISymbolicHotKeyCode"), code);
    if (modifiers.isValid()) d.insert(QStringLiteral("kHISymbolicHotKeyModifiers"), modifiers);
    return d;
}

class HotkeyCenterTest : public ::testing::Test {
  protected:
    // The tests look for debug lines of this category. The rules are process-wide, so TearDown
    // clears them again.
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
    // Two refusals, one line: the second registration fails without repeating the reason.
    EXPECT_EQ(log.countContaining("hotkey", "no X11 display and no shortcuts portal"), 1);
    EXPECT_EQ(log.countContaining("hotkey", "is taken"), 0);
    EXPECT_TRUE(center.names().empty());
    EXPECT_TRUE(center.entries().empty());
    EXPECT_EQ(center.nextID(), 3u); // a refused registration still used its id
    // Id 1 went to the first refused registration, so dispatching it must find nothing to run.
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
    // The first registration took id 1; registering the same name again dropped it and took id 2.
    EXPECT_EQ(center.names().at("toggle"), 2u);
    ASSERT_EQ(center.entries().size(), 1u);
    EXPECT_EQ(center.entries().at(2).shortcut, otherShortcut);
    EXPECT_FALSE(center.entries().at(2).reference);
    center.unregister("toggle");
    // Removing a name twice, or one that was never registered, changes nothing: the next
    // registration still gets id 3.
    center.unregister("toggle");
    center.unregister("never");
    ASSERT_TRUE(center.registerShortcut(defaultShortcut, "toggle", [&] { ran << "third"; }));
    EXPECT_EQ(center.names().at("toggle"), 3u);
    EXPECT_EQ(center.nextID(), 4u);
}

TEST_F(HotkeyCenterTest, DispatchRunsOnlyKnownIdsAndNothingWhileSuspended) {
    test::LogCapture log;
    HotkeyCenter center;
    center.suspend();
    int runs = 0;
    ASSERT_TRUE(center.registerShortcut(defaultShortcut, "toggle", [&] { ++runs; }));
    // The line is written even though the center is suspended and holds no grab. It gives the key
    // code, a colon, then the modifier bits as one decimal number.
    EXPECT_TRUE(log.contains("hotkey", "Registered shortcut 13:1835008"));
    center.dispatch(1);
    EXPECT_EQ(runs, 0);
    center.resume(); // refused here (no display, no portal): only logged, the entry stays without a grab
    EXPECT_EQ(log.countContaining("hotkey", "no X11 display and no shortcuts portal"), 1);
    ASSERT_EQ(center.entries().count(1), 1u);
    EXPECT_FALSE(center.entries().at(1).reference);
    // Dispatch looks at the entry and the suspended state, not at the grab, so id 1 runs although
    // resume could not get its key. Ids 0 and 77 were never given out and are ignored.
    center.dispatch(1);
    center.dispatch(0);
    center.dispatch(77);
    EXPECT_EQ(runs, 1);

    // An action that unregisters itself.
    ASSERT_FALSE(center.isSuspended());
    // Without a display, a new registration only succeeds while suspended. The repeated suspend
    // and resume calls must leave the center dispatching normally.
    center.suspend();
    center.suspend();
    // The action removes its own entry and then still uses its captures, so dispatch has to keep
    // the callable alive until it returns.
    ASSERT_TRUE(center.registerShortcut(otherShortcut, "self", [&] {
        center.unregister("self");
        ++runs;
    }));
    center.resume();
    center.resume();
    // The first call raises runs from 1 to 2 and removes the entry; the second finds no id 2, so
    // the count stays at 2.
    center.dispatch(2);
    center.dispatch(2);
    EXPECT_EQ(runs, 2);
}

TEST_F(HotkeyCenterTest, SystemShortcutsBlockBeforeAnIdIsTaken) {
    // Control+Option+Command is 0x1900 in the hot-key mask.
    struct Case {
        const char* what;
        QVariantList hotKeys;
        bool blocked;
    };
    // Only control 0x1000, option 0x800, command 0x100 and shift 0x200 are compared. So 0x1900 |
    // 0x400 still matches 0x1900, while 0x1800 lacks command and does not. Types are strict:
    // 6400.0 equals 0x1900 in value but is a real, so the entry is skipped. A value above 32 bits
    // is skipped too, not cut down: 0x100001900 would otherwise turn into 0x1900.
    const Case cases[] = {
        {"enabled, same keys", {hotKey(true, 13, 0x1900)}, true},
        {"Caps Lock bit ignored", {hotKey(true, 13, 0x1900 | 0x400)}, true},
        {"bits outside the four ignored", {hotKey(true, 13, qint64(0x1900 | 0x10000))}, true},
        {"later in the list", {hotKey(true, 12, 0x1900), hotKey(true, 13, 0x1900)}, true},
        {"unsigned and 64-bit integers", {hotKey(true, quint64(13), quint32(0x1900))}, true},
        {"disabled", {hotKey(false, 13, 0x1900)}, false},
        {"other key", {hotKey(true, 14, 0x1900)}, false},
        {"other modifiers", {hotKey(true, 13, 0x1800)}, false},
        {"enabled as a number", {hotKey(1, 13, 0x1900)}, false},
        {"code as text", {hotKey(true, "13", 0x1900)}, false},
        {"modifiers as a real", {hotKey(true, 13, 6400.0)}, false},
        {"missing modifiers", {hotKey(true, 13, QVariant())}, false},
        {"missing enabled", {hotKey(QVariant(), 13, 0x1900)}, false},
        {"modifiers beyond 32 bits", {hotKey(true, 13, qint64(0x100001900))}, false},
        {"negative modifiers", {hotKey(true, 13, -1)}, false},
        {"not a dictionary", {QVariant(QStringList{"13", "6400"})}, false},
        {"empty list", {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::LogCapture log;
        log.clear();
        HotkeyCenter center([&] { return std::optional<QVariantList>(c.hotKeys); });
        center.suspend(); // past the check a registration needs no grab
        const auto registered = center.registerShortcut(defaultShortcut, "toggle", [] {});
        EXPECT_EQ(failureKind(registered), c.blocked ? std::optional(Error::Kind::inUse) : std::nullopt);
        // A system shortcut is refused before an id is handed out, so the counter stays at 1. A
        // refusal for lack of a display or portal does use up its id.
        EXPECT_EQ(center.nextID(), c.blocked ? 1u : 2u);
        if (c.blocked) {
            EXPECT_TRUE(log.lines().isEmpty());
            EXPECT_TRUE(center.names().empty());
        }
    }

    // A reader that returns no list at all blocks nothing, so an unreadable system setting does
    // not stop registration.
    HotkeyCenter unreadable([] { return std::optional<QVariantList>(); });
    unreadable.suspend();
    EXPECT_TRUE(unreadable.registerShortcut(defaultShortcut, "toggle", [] {}));
}

TEST_F(HotkeyCenterTest, SystemShortcutLeavesNoEarlierRegistration) {
    bool reserved = false;
    // The lambda reads reserved at call time, so flipping it between registrations shows that the
    // list is fetched anew for each one.
    HotkeyCenter center(
        [&] { return std::optional<QVariantList>(QVariantList{hotKey(reserved, 13, 0x1900)}); });
    center.suspend();
    ASSERT_TRUE(center.registerShortcut(defaultShortcut, "toggle", [] {}));
    reserved = true;
    EXPECT_EQ(failureKind(center.registerShortcut(defaultShortcut, "toggle", [] {})), Error::Kind::inUse);
    // Although the second attempt was refused before taking an id, the earlier registration under
    // that name is gone as well.
    EXPECT_TRUE(center.names().empty());
    EXPECT_TRUE(center.entries().empty());
}

} // namespace
