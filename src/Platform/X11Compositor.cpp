// SPDX-License-Identifier: MIT
#include "Platform/X11Compositor.h"

#include <QByteArray>
#include <QGuiApplication>
#include <xcb/xcb.h>

#include <QtGui/qguiapplication_platform.h>

namespace X11Compositor {

// Builds the selection name from the screen number in $DISPLAY, looks up its atom without creating
// it, then asks the server who owns that selection. Any owner window counts as a running
// compositor, and a failed reply counts as none.
bool isRunning() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11) return true;
    xcb_connection_t* c = x11->connection();
    if (!c) return false;
    // ":1.2" names screen 2; ":1" the first.
    const QByteArray display = qgetenv("DISPLAY");
    // Only a dot after the last colon introduces a screen number: "host.lan:0" has its dot earlier
    // and yields "0", while "host.lan:0.1" yields "1".
    const qsizetype dot = display.lastIndexOf('.');
    const QByteArray screen = dot > display.lastIndexOf(':') ? display.mid(dot + 1) : QByteArray("0");
    const QByteArray name = "_NET_WM_CM_S" + screen;
    xcb_intern_atom_reply_t* atom =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, uint16_t(name.size()), name.constData()), nullptr);
    if (!atom) return false;
    const xcb_atom_t selection = atom->atom;
    free(atom);
    if (selection == XCB_ATOM_NONE) return false; // never interned: nobody ever claimed it
    xcb_get_selection_owner_reply_t* owner =
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), nullptr);
    const bool running = owner && owner->owner != XCB_WINDOW_NONE;
    free(owner);
    return running;
}

} // namespace X11Compositor
