// SPDX-License-Identifier: MIT
#include "Platform/X11Connection.h"

#include <cstdlib>
#include <xcb/xcb.h>

Result<X11Connection> X11Connection::open(const QByteArray& displayName) {
    const QByteArray name = displayName.isEmpty() ? qgetenv("DISPLAY") : displayName;
    if (name.isEmpty()) return Error{QStringLiteral("no X11 display"), Error::Kind::unavailable};
    X11Connection x;
    xcb_connection_t* c = xcb_connect(name.constData(), &x.screen);
    if (!c || xcb_connection_has_error(c)) {
        if (c) xcb_disconnect(c);
        return Error{QStringLiteral("cannot connect to the X11 display %1").arg(QString::fromLocal8Bit(name)),
                     Error::Kind::unavailable};
    }
    x.connection = c;
    auto it = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < x.screen && it.rem; ++i)
        xcb_screen_next(&it);
    x.root = it.data->root;
    return x;
}

uint32_t X11Connection::atom(const QByteArray& name) const {
    auto cookie = xcb_intern_atom(connection, 0, static_cast<uint16_t>(name.size()), name.constData());
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    if (!reply) return XCB_ATOM_NONE;
    const uint32_t value = reply->atom;
    std::free(reply);
    return value;
}
