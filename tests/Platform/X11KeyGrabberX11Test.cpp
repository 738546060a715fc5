// SPDX-License-Identifier: MIT
#include "Platform/X11KeyGrabber.h"
#include "TestSupport.h"

#include <QElapsedTimer>
#include <QList>
#include <QProcess>
#include <cstdlib>
#include <gtest/gtest.h>
#include <vector>
#include <xcb/xcb.h>

namespace {

// The W key of a standard keyboard and Control+Alt+Super, as the X server numbers them.
constexpr uint8_t keyW = 25;
// The masks are bits of one state field, here 4, 8 and 64. A grab matches that field exactly, so
// an active lock modifier makes a different combination.
constexpr uint16_t ctrlAltSuper = XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_4;

// One connection of its own to the X server, as a separate program would have. Key grabs belong to
// a connection and end with it, so two of these compete as two programs do. root stays 0 if
// connecting failed.
struct XClient {
    XClient() : c(xcb_connect(nullptr, nullptr)) {
        if (!xcb_connection_has_error(c)) root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    }
    ~XClient() { xcb_disconnect(c); }
    bool grab(uint16_t mods, uint8_t key = keyW) {
        // The checked request waits for the server's verdict. No error means the grab was granted;
        // a combination held by another client gives one.
        xcb_generic_error_t* e = xcb_request_check(
            c, xcb_grab_key_checked(c, 1, root, mods, key, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
        std::free(e);
        return e == nullptr;
    }
    xcb_connection_t* c;
    uint32_t root = 0;
};

void xdotool(const QStringList& args) {
    // ASSERT returns from this helper only, so a failed xdotool is recorded and the test goes on.
    ASSERT_EQ(QProcess::execute(QStringLiteral("xdotool"), args), 0) << args.join(' ').toStdString();
}

class X11KeyGrabberTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY"));
        ASSERT_FALSE(xcb_connection_has_error(own.c));
        grabber = std::make_unique<X11KeyGrabber>(own.c, own.root);
        QObject::connect(grabber.get(), &X11KeyGrabber::pressed, grabber.get(),
                         [this](uint32_t id) { pressed << id; });
    }

    // Hands the events of our connection to the grabber, as Qt does for its own connection.
    void pump(int ms = 300) {
        // Runs for the full time even when events come early, so a test can also show that nothing
        // more arrived.
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) {
            while (xcb_generic_event_t* e = xcb_poll_for_event(own.c)) {
                grabber->nativeEventFilter("xcb_generic_event_t", e, nullptr);
                // xcb hands over events allocated with malloc, and the caller must free them.
                std::free(e);
            }
            test::spin(5);
        }
    }

    // Declared before the grabber and so destroyed after it, which keeps the connection open for
    // as long as the grabber exists.
    XClient own;
    std::unique_ptr<X11KeyGrabber> grabber;
    QList<uint32_t> pressed;
};

TEST_F(X11KeyGrabberTest, PressRunsOnceInEveryLockState) {
    ASSERT_TRUE(grabber->grab(7, keyW, ctrlAltSuper));
    const QList<QStringList> locks{{}, {"Num_Lock"}, {"Caps_Lock"}};
    for (const QStringList& lock : locks) {
        SCOPED_TRACE(lock.join(' ').toStdString());
        pressed.clear();
        if (!lock.isEmpty()) xdotool(QStringList{"key"} + lock);
        xdotool({"key", "ctrl+alt+super+w"});
        pump();
        // Lock keys toggle, so a second press restores the state before the next round.
        if (!lock.isEmpty()) xdotool(QStringList{"key"} + lock);
        EXPECT_EQ(pressed, QList<uint32_t>{7});
    }
    pressed.clear();
    // One modifier too few, then one too many: neither may count as the grabbed combination.
    xdotool({"key", "ctrl+alt+w"});
    xdotool({"key", "ctrl+alt+super+shift+w"});
    pump();
    EXPECT_TRUE(pressed.isEmpty());
}

TEST_F(X11KeyGrabberTest, RepeatsAreIgnoredUntilRelease) {
    ASSERT_TRUE(grabber->grab(3, keyW, ctrlAltSuper));
    xdotool({"keydown", "ctrl+alt+super+w"});
    pump(1500); // past the server's auto-repeat delay, so the held key repeats
    xdotool({"keyup", "w"});
    pump(100);
    EXPECT_EQ(pressed, QList<uint32_t>{3});
    // Control, Alt and Super are still down from the first xdotool call, so W alone completes the
    // combination again and counts as a new press.
    xdotool({"key", "w"});
    xdotool({"keyup", "ctrl+alt+super"});
    pump();
    EXPECT_EQ(pressed, QList<uint32_t>({3, 3}));
}

TEST_F(X11KeyGrabberTest, KeyHeldByAnotherClientIsTakenAndNothingOfOursStays) {
    XClient other;
    // The other client holds only the Caps Lock variant; the plain one would have succeeded.
    ASSERT_TRUE(other.grab(ctrlAltSuper | XCB_MOD_MASK_LOCK));
    // One refused lock variant fails the whole grab, even though others were free.
    EXPECT_EQ(failureKind(grabber->grab(1, keyW, ctrlAltSuper)), Error::Kind::inUse);

    XClient third;
    EXPECT_TRUE(third.grab(ctrlAltSuper)); // we let go of the variants we had
    xdotool({"key", "ctrl+alt+super+w"});
    pump();
    EXPECT_TRUE(pressed.isEmpty());
}

TEST_F(X11KeyGrabberTest, UngrabReleasesTheKey) {
    ASSERT_TRUE(grabber->grab(5, keyW, ctrlAltSuper));
    XClient other;
    // Fails while our grab stands, which gives the success at the end its meaning.
    EXPECT_FALSE(other.grab(ctrlAltSuper));
    grabber->ungrab(5);
    grabber->ungrab(99); // unknown: nothing
    xdotool({"key", "ctrl+alt+super+w"});
    pump();
    EXPECT_TRUE(pressed.isEmpty());
    EXPECT_TRUE(other.grab(ctrlAltSuper));
}

TEST_F(X11KeyGrabberTest, KeymapChangeRegrabsUnderTheNewNumLockModifier) {
    ASSERT_TRUE(grabber->grab(2, keyW, ctrlAltSuper));
    // Move Num Lock from its modifier to Mod3.
    XClient admin;
    xcb_get_modifier_mapping_reply_t* map =
        xcb_get_modifier_mapping_reply(admin.c, xcb_get_modifier_mapping(admin.c), nullptr);
    ASSERT_TRUE(map);
    const int per = map->keycodes_per_modifier;
    // Copied out because the keycodes lie inside the reply, which is freed next. There are 8 rows
    // of per keycodes each.
    std::vector<xcb_keycode_t> original(xcb_get_modifier_mapping_keycodes(map),
                                        xcb_get_modifier_mapping_keycodes(map) + 8 * per);
    std::free(map);
    // Rows: Shift, Lock, Control, Mod1, Mod2, Mod3 …; swap the Mod2 and Mod3 rows.
    std::vector<xcb_keycode_t> moved = original;
    bool found = false;
    for (int k = 0; k < per; ++k) {
        // Row r starts at r * per: with 4 keycodes a row, Mod2 starts at 16 and Mod3 at 20.
        std::swap(moved[4 * per + k], moved[5 * per + k]);
        // Zero marks an unused slot, so this asks whether Mod2 has any key at all.
        found = found || original[4 * per + k] != 0;
    }
    ASSERT_TRUE(found) << "Num Lock is expected on Mod2";
    auto setMapping = [&](const std::vector<xcb_keycode_t>& keys) {
        // Up to 20 tries, 50 ms apart, so about one second before giving up.
        for (int attempt = 0; attempt < 20; ++attempt) {
            auto* r = xcb_set_modifier_mapping_reply(
                admin.c, xcb_set_modifier_mapping(admin.c, uint8_t(per), keys.data()), nullptr);
            const bool ok = r && r->status == XCB_MAPPING_STATUS_SUCCESS;
            std::free(r);
            if (ok) return true;
            test::spin(50); // busy while a mapped modifier key is down
        }
        return false;
    };
    ASSERT_TRUE(setMapping(moved));
    // Lets the grabber see the mapping change and grab again before any key is pressed.
    pump();

    xdotool({"key", "Num_Lock"});
    xdotool({"key", "ctrl+alt+super+w"});
    pump();
    xdotool({"key", "Num_Lock"});
    // The mapping belongs to the whole server, so it must be put back for the tests that follow.
    EXPECT_TRUE(setMapping(original));
    pump();
    EXPECT_EQ(pressed, QList<uint32_t>{2});
}

// Uses no fixture, since that one demands a display. With a null connection a grab must report the
// failure and ungrab must return without using it.
TEST(X11KeyGrabberWithoutDisplay, EveryGrabIsUnavailable) {
    X11KeyGrabber grabber(nullptr, 0);
    EXPECT_FALSE(grabber.isAvailable());
    EXPECT_EQ(failureKind(grabber.grab(1, keyW, ctrlAltSuper)), Error::Kind::unavailable);
    grabber.ungrab(1);
}

} // namespace
