// SPDX-License-Identifier: MIT
#include "Platform/X11ScreenSaverSuspension.h"

#include "Platform/GraphicalSession.h"

#include <xcb/screensaver.h>
#include <xcb/xcb.h>

#include <cstdlib>

Result<std::unique_ptr<X11ScreenSaverSuspension>> X11ScreenSaverSuspension::begin() {
    const auto fail = [](const char* why) { return Error{QString::fromLatin1(why)}; };
    // Under Wayland an X display is XWayland's, whose screen saver blanks nothing.
    if (!std::getenv("DISPLAY") || GraphicalSession::isWayland()) return fail("no X11 display");
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return fail("the X display cannot be reached");
    }
    const xcb_query_extension_reply_t* ext = xcb_get_extension_data(c, &xcb_screensaver_id);
    if (!ext || !ext->present) {
        xcb_disconnect(c);
        return fail("the X server has no ScreenSaver extension");
    }
    xcb_screensaver_suspend(c, 1);
    xcb_flush(c);
    return {std::unique_ptr<X11ScreenSaverSuspension>(new X11ScreenSaverSuspension(c))};
}

X11ScreenSaverSuspension::~X11ScreenSaverSuspension() {
    xcb_disconnect(connection); // the server ends the suspension with the connection
}
