// SPDX-License-Identifier: MIT
// Display mode on an X11 desktop without any session service: the X screen saver stays off while the
// assertion holds, and runs again once it is released or its process dies.
#include "Platform/PowerInhibitor.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QProcess>
#include <gtest/gtest.h>
#include <xcb/screensaver.h>
#include <xcb/xcb.h>

namespace {

// Another X client watching the screen saver, with a timeout of 1 s.
struct ScreenSaverWatch {
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;

    ScreenSaverWatch() {
        xcb_set_screen_saver(c, 1, 1, XCB_BLANKING_PREFERRED, XCB_EXPOSURES_ALLOWED);
        xcb_flush(c);
    }
    ~ScreenSaverWatch() {
        xcb_force_screen_saver(c, XCB_SCREEN_SAVER_RESET);
        xcb_set_screen_saver(c, 600, 600, XCB_BLANKING_PREFERRED, XCB_EXPOSURES_ALLOWED);
        xcb_flush(c);
        xcb_disconnect(c);
    }
    struct Info {
        bool on = false;
        uint32_t idleMs = 0;
    };
    Info info() const {
        auto* r = xcb_screensaver_query_info_reply(c, xcb_screensaver_query_info(c, root), nullptr);
        Info i;
        if (r) i = {r->state == XCB_SCREENSAVER_STATE_ON, r->ms_since_user_input};
        free(r);
        return i;
    }
    // The server has been idle well past the timeout: a screen saver that may run would be on by now.
    bool idlePastTimeout() const {
        return test::waitUntil([&] { return info().idleMs > 2500; }, 6000);
    }
    bool comesOn() const {
        return test::waitUntil([&] { return info().on; }, 5000);
    }
    void reset() {
        xcb_force_screen_saver(c, XCB_SCREEN_SAVER_RESET);
        xcb_flush(c);
        test::waitUntil([&] { return !info().on; }, 2000);
    }
};

struct X11ScreenSaverX11Test : ::testing::Test {
    void SetUp() override {
        ASSERT_TRUE(test::servicesRunning());
        ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY"));
        ASSERT_FALSE(xcb_connection_has_error(watch.c));
    }
    ScreenSaverWatch watch;
};

} // namespace

TEST_F(X11ScreenSaverX11Test, DisplayModeKeepsTheScreenSaverOffUntilReleasedAndSystemModeNever) {
    PowerInhibitor inhibitor(QDBusConnection::systemBus(), QDBusConnection::sessionBus());

    const uint32_t display = inhibitor.create(true, "Vellmora: Manual");
    ASSERT_TRUE(test::waitUntil([&] { return inhibitor.isSettled(); }));
    EXPECT_TRUE(inhibitor.holding(display)->displayLock);
    EXPECT_FALSE(inhibitor.holding(display)->desktopLock);
    watch.reset();
    ASSERT_TRUE(watch.idlePastTimeout());
    EXPECT_FALSE(watch.info().on);

    inhibitor.release(display);
    EXPECT_TRUE(watch.comesOn());

    watch.reset();
    const uint32_t system = inhibitor.create(false, "Vellmora: Manual");
    ASSERT_TRUE(test::waitUntil([&] { return inhibitor.isSettled(); }));
    EXPECT_FALSE(inhibitor.holding(system)->displayLock);
    EXPECT_TRUE(watch.comesOn()); // the display may sleep
    inhibitor.release(system);
}

// Run as a child by the next test: holds display mode and waits to be killed.
TEST_F(X11ScreenSaverX11Test, DISABLED_HoldDisplayUntilKilled) {
    PowerInhibitor inhibitor(QDBusConnection::systemBus(), QDBusConnection::sessionBus());
    const uint32_t id = inhibitor.create(true, "Vellmora: Manual");
    ASSERT_TRUE(test::waitUntil([&] { return inhibitor.isSettled() && inhibitor.holding(id)->displayLock; }));
    std::printf("holding\n");
    std::fflush(stdout);
    test::spin(60'000);
}

TEST_F(X11ScreenSaverX11Test, TheSuspensionEndsWithTheProcess) {
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_also_run_disabled_tests", "--gtest_filter=*DISABLED_HoldDisplayUntilKilled"});
    ASSERT_TRUE(test::waitUntil([&] { return child.readAllStandardOutput().contains("holding"); }, 10000));
    watch.reset();
    ASSERT_TRUE(watch.idlePastTimeout());
    EXPECT_FALSE(watch.info().on);
    child.kill();
    child.waitForFinished(3000);
    EXPECT_TRUE(watch.comesOn());
}
