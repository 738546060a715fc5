// SPDX-License-Identifier: MIT
// Panels on the test display (openbox lists them in _NET_CLIENT_LIST), each reserving an edge of one of
// two monitors side by side, as _NET_WORKAREA cannot say: each monitor loses only what its panels hold.
#include "Platform/X11Struts.h"

#include "TestSupport.h"

#include <QByteArray>
#include <QList>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <xcb/xcb.h>

namespace {

// A window that reserves space as a panel does, for as long as it lives.
class Panel {
  public:
    Panel(xcb_connection_t* c, const QRect& frame, const QList<uint32_t>& strut, bool partial) : c(c) {
        xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
        window = xcb_generate_id(c);
        xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, int16_t(frame.x()),
                          int16_t(frame.y()), uint16_t(frame.width()), uint16_t(frame.height()), 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
        const uint32_t type = atom("_NET_WM_WINDOW_TYPE"), dock = atom("_NET_WM_WINDOW_TYPE_DOCK");
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, type, XCB_ATOM_ATOM, 32, 1, &dock);
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, window,
                            atom(partial ? "_NET_WM_STRUT_PARTIAL" : "_NET_WM_STRUT"), XCB_ATOM_CARDINAL, 32,
                            uint32_t(strut.size()), strut.constData());
        xcb_map_window(c, window);
        xcb_flush(c);
    }
    ~Panel() {
        xcb_destroy_window(c, window);
        xcb_flush(c);
    }
    uint32_t atom(const char* name) {
        auto* reply = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(strlen(name)), name), nullptr);
        const uint32_t value = reply ? reply->atom : 0;
        free(reply);
        return value;
    }

    xcb_connection_t* c;
    uint32_t window = 0;
};

} // namespace

TEST(X11StrutsX11Test, EachMonitorLosesOnlyWhatItsPanelsReserve) {
    ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY"));
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    ASSERT_FALSE(xcb_connection_has_error(c));
    const QRect left(0, 0, 640, 800), right(640, 0, 640, 800);
    ASSERT_EQ(X11Struts::availableArea(right), right) << "no panel yet";
    {
        // A bottom panel along the right monitor only, a left one along the whole height, and an
        // old-style top strut, which holds the top edge of the whole desktop.
        Panel bottom(c, QRect(640, 770, 640, 30), {0, 0, 0, 30, 0, 0, 0, 0, 0, 0, 640, 1279}, true);
        Panel side(c, QRect(0, 0, 40, 800), {40, 0, 0, 0, 0, 799, 0, 0, 0, 0, 0, 0}, true);
        Panel top(c, QRect(0, 0, 1280, 20), {0, 0, 20, 0}, false);
        struct Case {
            const char* monitor;
            QRect geometry;
            QRect available;
        } cases[] = {
            {"left", left, QRect(40, 20, 600, 780)},
            {"right", right, QRect(640, 20, 640, 750)},
        };
        // The window manager lists each panel once it has taken it.
        test::waitUntil([&] {
            for (const Case& m : cases)
                if (X11Struts::availableArea(m.geometry) != m.available) return false;
            return true;
        });
        for (const Case& m : cases) {
            const auto area = X11Struts::availableArea(m.geometry);
            ASSERT_TRUE(area.has_value()) << m.monitor;
            EXPECT_EQ(*area, m.available) << m.monitor;
        }
    }
    EXPECT_TRUE(test::waitUntil([&] { return X11Struts::availableArea(right) == right; })) << "panels gone";
    xcb_disconnect(c);
}
