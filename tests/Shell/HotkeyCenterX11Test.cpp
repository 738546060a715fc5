// SPDX-License-Identifier: MIT
#include "Shell/HotkeyCenter.h"
#include "TestSupport.h"

#include <QGuiApplication>
#include <QLoggingCategory>
#include <QProcess>
#include <QWindow>
#include <cstdlib>
#include <gtest/gtest.h>
#include <linux/input-event-codes.h>
#include <memory>
#include <optional>
#include <vector>
#include <xcb/xcb.h>

namespace {

const Shortcut defaultShortcut(KEY_W, Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
const Shortcut quitLike(KEY_Q, Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier); // the Q position

// Control+Alt+Super on the W (25) and Q (24) keys, as another X client would grab them.
constexpr uint16_t ctrlAltSuper = XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_4;
constexpr uint8_t xKeyW = 25;

// A separate X connection, since the server refuses a grab only when a different client holds the
// same key and modifiers. Its grabs last as long as the object: disconnecting makes the server
// release them.
class OtherClient {
  public:
    OtherClient()
        : c(xcb_connect(nullptr, nullptr)), root(xcb_setup_roots_iterator(xcb_get_setup(c)).data->root) {}
    ~OtherClient() { xcb_disconnect(c); }
    // The checked request waits for the server's verdict. An error means the grab was refused, as
    // when another client holds this combination; null means it was granted.
    bool grab(uint8_t key = xKeyW, uint16_t mods = ctrlAltSuper) {
        xcb_generic_error_t* e = xcb_request_check(
            c, xcb_grab_key_checked(c, 1, root, mods, key, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
        std::free(e);
        return e == nullptr;
    }

  private:
    // Must stay declared before root, because members are initialised in declaration order and
    // root is read through this connection.
    xcb_connection_t* c;
    xcb_window_t root;
};

// Sets the server's modifier map (eight rows of keycodes); retried while a modifier key is down.
bool setModifierMapping(xcb_connection_t* c, int perModifier, const std::vector<xcb_keycode_t>& keys) {
    // Up to 20 tries with 50 ms between them, so about a second before giving up. A missing reply
    // counts as a failed try.
    for (int attempt = 0; attempt < 20; ++attempt) {
        auto* r = xcb_set_modifier_mapping_reply(
            c, xcb_set_modifier_mapping(c, uint8_t(perModifier), keys.data()), nullptr);
        const bool ok = r && r->status == XCB_MAPPING_STATUS_SUCCESS;
        std::free(r);
        if (ok) return true;
        test::spin(50);
    }
    return false;
}

// A failed assertion here leaves only this helper, and the calling test goes on. The wait gives
// the key event time to arrive and the action time to run before the count is read.
void press(const QString& keys) {
    ASSERT_EQ(QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), keys}), 0);
    test::spin(250);
}

class HotkeyCenterX11Test : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(QGuiApplication::platformName(), "xcb");
        QLoggingCategory::setFilterRules(QStringLiteral("hotkey.debug=true"));
    }
    void TearDown() override { QLoggingCategory::setFilterRules(QString()); }
    int runs = 0;
};

TEST_F(HotkeyCenterX11Test, DefaultShortcutRunsTheActionOncePerPress) {
    test::LogCapture log;
    HotkeyCenter center;
    ASSERT_TRUE(center.registerShortcut(defaultShortcut, "toggle", [&] { ++runs; }));
    EXPECT_TRUE(log.contains("hotkey", "Registered shortcut Ctrl+Alt+Super+KEY_W"));
    ASSERT_TRUE(center.entries().at(1).reference);
    press("ctrl+alt+super+w");
    EXPECT_EQ(runs, 1);
    press("ctrl+alt+super+w");
    EXPECT_EQ(runs, 2);
    press("ctrl+alt+w");
    press("super+w");
    EXPECT_EQ(runs, 2);
}

// While a window of ours has the focus the presses still reach the shortcut, each one, and none is lost
// once the window goes.
TEST_F(HotkeyCenterX11Test, PressesCountWhileAWindowOfOursIsInFront) {
    HotkeyCenter center;
    ASSERT_TRUE(center.registerShortcut(defaultShortcut, "toggle", [&] { ++runs; }));
    auto window = std::make_unique<QWindow>();
    window->resize(300, 200);
    window->show();
    window->requestActivate();
    ASSERT_TRUE(test::waitUntil([&] { return window->isActive(); }));
    for (int i = 1; i <= 3; ++i) {
        press("ctrl+alt+super+w");
        EXPECT_EQ(runs, i);
    }
    window.reset();
    test::spin(250);
    press("ctrl+alt+super+w");
    EXPECT_EQ(runs, 4);
}

TEST_F(HotkeyCenterX11Test, HeldKeyRunsTheActionOnce) {
    HotkeyCenter center;
    ASSERT_TRUE(center.registerShortcut(defaultShortcut, "toggle", [&] { ++runs; }));
    ASSERT_EQ(QProcess::execute("xdotool", {"keydown", "ctrl+alt+super+w"}), 0);
    // Auto-repeat produces further press events for a held key, and these must not count as new
    // presses.
    test::spin(1500); // the server repeats the held key meanwhile
    ASSERT_EQ(QProcess::execute("xdotool", {"keyup", "w", "keyup", "ctrl+alt+super"}), 0);
    test::spin(250);
    EXPECT_EQ(runs, 1);
}

TEST_F(HotkeyCenterX11Test, ShortcutHeldByAnotherClientIsInUse) {
    OtherClient other;
    ASSERT_TRUE(other.grab());
    test::LogCapture log;
    HotkeyCenter center;
    ASSERT_TRUE(center.registerShortcut(quitLike, "toggle", [&] { ++runs; }));
    // Re-registering the name with a taken shortcut leaves no registration at all.
    EXPECT_EQ(failureKind(center.registerShortcut(defaultShortcut, "toggle", [&] { ++runs; })),
              Error::Kind::inUse);
    EXPECT_TRUE(log.contains("hotkey", "Shortcut Ctrl+Alt+Super+KEY_W is taken"));
    EXPECT_TRUE(center.names().empty());
    EXPECT_TRUE(center.entries().empty());
    EXPECT_EQ(center.nextID(), 3u);
    press("ctrl+alt+super+q");
    EXPECT_EQ(runs, 0);
}

// A shortcut recorded while the keys are let go is refused at once when another client holds it, so the
// settings can say it is in use; one nobody holds takes no key until the keys are taken again.
TEST_F(HotkeyCenterX11Test, WhileSuspendedARegistrationIsCheckedWithoutHoldingTheKey) {
    HotkeyCenter center;
    center.suspend();
    OtherClient other;
    ASSERT_TRUE(other.grab());
    EXPECT_EQ(failureKind(center.registerShortcut(defaultShortcut, "toggle", [&] { ++runs; })),
              Error::Kind::inUse);
    EXPECT_FALSE(center.names().count("toggle"));

    const Shortcut free(KEY_E, defaultShortcut.modifiers);
    ASSERT_TRUE(center.registerShortcut(free, "toggle", [&] { ++runs; }));
    {
        OtherClient third; // the trial grab was let go: the key is free while suspended
        EXPECT_TRUE(third.grab(KEY_E + 8));
    }
    test::spin(100);
    center.resume();
    EXPECT_TRUE(center.entries().at(center.names().at("toggle")).reference);
    press("ctrl+alt+super+e");
    EXPECT_EQ(runs, 1);
}

TEST_F(HotkeyCenterX11Test, SuspendLetsTheKeyGoAndResumeTakesItBack) {
    HotkeyCenter center;
    ASSERT_TRUE(center.registerShortcut(defaultShortcut, "toggle", [&] { ++runs; }));
    center.suspend();
    EXPECT_FALSE(center.entries().at(1).reference);
    press("ctrl+alt+super+w");
    EXPECT_EQ(runs, 0);
    {
        // The inner scope ends the probe's connection, and with it the probe's grab, before resume
        // asks for the same key.
        OtherClient probe; // the key is free while suspended
        EXPECT_TRUE(probe.grab());
    }
    // Gives the server time to notice the disconnect; a grab still held by the probe would make
    // resume fail.
    test::spin(100);
    center.resume();
    EXPECT_TRUE(center.entries().at(1).reference);
    press("ctrl+alt+super+w");
    EXPECT_EQ(runs, 1);
}

TEST_F(HotkeyCenterX11Test, KeyTakenWhileSuspendedStaysSilentAfterResume) {
    HotkeyCenter center;
    center.suspend();
    ASSERT_TRUE(center.registerShortcut(defaultShortcut, "toggle", [&] { ++runs; }));
    OtherClient other;
    ASSERT_TRUE(other.grab());
    test::LogCapture log;
    center.resume();
    EXPECT_TRUE(log.contains("hotkey", "Shortcut Ctrl+Alt+Super+KEY_W is taken"));
    ASSERT_EQ(center.names().at("toggle"), 1u);
    EXPECT_FALSE(center.entries().at(1).reference);
    press("ctrl+alt+super+w");
    EXPECT_EQ(runs, 0);
}

TEST_F(HotkeyCenterX11Test, UnregisterReleasesTheKey) {
    HotkeyCenter center;
    ASSERT_TRUE(center.registerShortcut(defaultShortcut, "toggle", [&] { ++runs; }));
    center.unregister("toggle");
    press("ctrl+alt+super+w");
    EXPECT_EQ(runs, 0);
    OtherClient other;
    // The server grants this only if the center has really released the key, which a silent action
    // alone would not prove.
    EXPECT_TRUE(other.grab());
}

TEST_F(HotkeyCenterX11Test, InAWaylandSessionTheXServerIsNotUsed) {
    // The X server is then XWayland, whose grabs miss the keys of every Wayland window.
    qputenv("WAYLAND_DISPLAY", "wayland-0");
    test::LogCapture log;
    HotkeyCenter center;
    std::optional<HotkeyRegistering::Outcome::State> last;
    center.setOutcomeHandler([&](const QString&, const HotkeyRegistering::Outcome& o) { last = o.state; });
    // No shortcuts portal on this bus either: not available, which is not "taken". The portal is asked
    // without waiting, so that is the answer that follows the registration, and then a new one fails.
    EXPECT_TRUE(center.registerShortcut(defaultShortcut, "toggle", [&] { ++runs; }));
    ASSERT_TRUE(
        test::waitUntil([&] { return last == HotkeyRegistering::Outcome::State::unavailable; }, 10000));
    EXPECT_EQ(failureKind(center.registerShortcut(defaultShortcut, "toggle", [&] { ++runs; })),
              Error::Kind::unavailable);
    qunsetenv("WAYLAND_DISPLAY");
    EXPECT_EQ(log.countContaining("hotkey", "no X11 display and no shortcuts portal"), 1);
    EXPECT_EQ(log.countContaining("hotkey", "is taken"), 0);
    press("ctrl+alt+super+w");
    EXPECT_EQ(runs, 0);
    OtherClient other;
    EXPECT_TRUE(other.grab()); // nothing was grabbed
}

TEST_F(HotkeyCenterX11Test, WorksWithNumLockOnAfterNumLockMovesToAnotherModifier) {
    HotkeyCenter center;
    ASSERT_TRUE(center.registerShortcut(defaultShortcut, "toggle", [&] { ++runs; }));
    // Num Lock adds its modifier bit to the state of every key press, and an X grab matches
    // modifiers exactly, so the shortcut must be covered with and without that bit. The second
    // press switches the lock off again.
    press("Num_Lock");
    press("ctrl+alt+super+w");
    press("Num_Lock");
    EXPECT_EQ(runs, 1);

    // Swap the Mod2 and Mod3 rows (rows: Shift, Lock, Control, Mod1, Mod2, Mod3 …), so Num Lock is Mod3.
    xcb_connection_t* admin = xcb_connect(nullptr, nullptr);
    auto* map = xcb_get_modifier_mapping_reply(admin, xcb_get_modifier_mapping(admin), nullptr);
    ASSERT_TRUE(map);
    const int per = map->keycodes_per_modifier;
    // Copies all eight rows of per keycodes each, because the reply owns the memory and is freed
    // next.
    const std::vector<xcb_keycode_t> original(xcb_get_modifier_mapping_keycodes(map),
                                              xcb_get_modifier_mapping_keycodes(map) + 8 * per);
    std::free(map);
    std::vector<xcb_keycode_t> moved = original;
    // Row r starts at index r * per. With per at 4, for example, indices 16 to 19 (Mod2) trade
    // places with 20 to 23 (Mod3).
    for (int k = 0; k < per; ++k)
        std::swap(moved[4 * per + k], moved[5 * per + k]);
    ASSERT_TRUE(setModifierMapping(admin, per, moved));
    // Time for news of the changed map to reach the center, whose grabs must now allow for Num
    // Lock on Mod3.
    test::spin(300);

    press("Num_Lock");
    press("ctrl+alt+super+w");
    press("Num_Lock");
    // The modifier map is shared by every client of the server, so the saved one goes back before
    // later tests run.
    EXPECT_TRUE(setModifierMapping(admin, per, original));
    xcb_disconnect(admin);
    test::spin(300);
    // One run before the swap and one after it.
    EXPECT_EQ(runs, 2);
}

} // namespace
