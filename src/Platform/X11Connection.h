// SPDX-License-Identifier: MIT
#pragma once

#include "Base/Result.h"

#include <QByteArray>
#include <cstdint>

struct xcb_connection_t;

// A connection of its own to an X display, for a watcher that reads its events apart from Qt's. The
// owner disconnects it.
struct X11Connection {
    xcb_connection_t* connection = nullptr;
    uint32_t root = 0; // the root window of the display's screen
    int screen = 0;

    // Connects to the named display (DISPLAY when empty); unavailable without one.
    static Result<X11Connection> open(const QByteArray& displayName);
    // The atom of a name, or XCB_ATOM_NONE.
    uint32_t atom(const QByteArray& name) const;
};
