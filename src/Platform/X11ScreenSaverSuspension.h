// SPDX-License-Identifier: MIT
#pragma once

#include "Base/Result.h"

#include <memory>

struct xcb_connection_t;

// Suspends the X server's screen saver, and with it the DPMS timeouts the same server timer drives, for
// as long as this object lives. The suspension belongs to a connection of our own, so the server lifts
// it when that connection closes, also when the process dies.
class X11ScreenSaverSuspension {
  public:
    // Fails when there is no X display to suspend (none, or a Wayland session) or its server lacks the
    // ScreenSaver extension.
    static Result<std::unique_ptr<X11ScreenSaverSuspension>> begin();
    ~X11ScreenSaverSuspension();
    X11ScreenSaverSuspension(const X11ScreenSaverSuspension&) = delete;
    X11ScreenSaverSuspension& operator=(const X11ScreenSaverSuspension&) = delete;

  private:
    explicit X11ScreenSaverSuspension(xcb_connection_t* connection) : connection(connection) {}
    xcb_connection_t* connection;
};
